// 生命信号频率统计 (工具 › 数据统计 › 生命信号频率统计) and 子午线数据输出 (工具 › 子午线 › 子午线数据输出).
// "生命信号频率统计" (TFrmSSXH_PLTJ): N and M (1-1000), the skip box, a red
// note, "保  存" and "关  闭". "保  存" asks for the file (save dialog named
// "生命信号频率统计", Excel files "*.xls", the program folder), then runs
// the collection (LifeSignalStats.h) off the GUI thread with the progress
// on the main window's status bar while this dialog's loop keeps every
// window live, writes the file and closes with OK. A stop on the status bar
// writes nothing.
//
// "子午线数据输出" (TFrmZWX_SJSC): a date (the newest local data date, else
// today), a red note and "保存", which writes the day-row table of the main
// window's current list for that date (quote/DayRowExport.h) to the file
// the save dialog confirms ("<yyyymmdd>.xls" proposed).
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/Form.h"

namespace qa {
class TButton;
class TCheckBox;
class TDateTimePicker;
class TLabel;
class TSpinEdit;
class TStock;
}  // namespace qa

namespace qa::search {

class TFrmSSXH_PLTJ : public TForm {
 public:
  explicit TFrmSSXH_PLTJ(TScreen* screen = nullptr);

  void btnSaveClick();
  // Collects over every stock of the manager and writes the file; false
  // when nothing was written (no row, a stop, a failed write).
  bool SaveStatistics(const std::string& file_name, int32_t n, bool skip_zero, int32_t m);

  TSpinEdit& Day1() const { return *se_day1_; }
  TSpinEdit& Day2() const { return *se_day2_; }
  TCheckBox& SkipZero() const { return *chk_btjwl_; }

 private:
  TSpinEdit* se_day1_ = nullptr;
  TSpinEdit* se_day2_ = nullptr;
  TCheckBox* chk_btjwl_ = nullptr;
};

// Shows the dialog modally with the choices of its last use; true on OK.
bool ShowFrmSSXH_PLTJ();

class TFrmZWX_SJSC : public TForm {
 public:
  // The stocks are the main window's current list (not owned).
  explicit TFrmZWX_SJSC(std::vector<const TStock*> stocks, TScreen* screen = nullptr);
  void btnSaveClick();
  TDateTimePicker& Picker() const { return *picker_; }

 private:
  std::vector<const TStock*> stocks_;
  TDateTimePicker* picker_ = nullptr;
};

// The two dialogs behind the menu (class names "TFrmSSXH_PLTJ",
// "TFrmZWX_SJSC").
void RegisterLifeSignalDialogs();

}  // namespace qa::search
