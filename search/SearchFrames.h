// The common controls of the search dialogs, as panels a dialog places on
// its form: the stock range (TfrmStockPlate), the search date
// (TfrmStockDate) and the chart period (TFrmPeriod).
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/StdControls.h"

namespace qa {
class TCheckBox;
class TDateTimePicker;
class TEdit;
class TGroupBox;
class TLabel;
class TPageControl;
class TRadioButton;
class TRadioGroup;
class TComboBox;
class TStockPlateTreeView;
class TTreeView;
}  // namespace qa

namespace qa::search {

class TStockSeek_Plate;

// "选择股票板块": pages "固定板块" (eight board boxes and
// "上海深圳所有数据"), "系统板块" (the system plates as a check-box tree)
// and "其它" ("当前股票列表", "指定股票" with a code edit).
class TfrmStockPlate : public TPanel {
 public:
  TfrmStockPlate();
  ~TfrmStockPlate() override;

  // Once, from the dialog's create handler: the plate tree on the system
  // plates; "固定板块" active; "上海深圳所有数据" off (the board boxes
  // enabled and off), then "上海A股" and "深圳A股" on.
  void Init();
  // Writes the range of the active page into the engine.
  void ConfigureSeek(TStockSeek_Plate& engine) const;

  TPageControl& Pages() const { return *pages_; }
  TCheckBox& AllData() const { return *all_; }
  // The eight board boxes in page order.
  const std::vector<TCheckBox*>& Boards() const { return boards_; }
  TTreeView& PlateTree() const { return *tree_; }
  TCheckBox& CurrentList() const { return *current_list_; }
  TCheckBox& OneStock() const { return *one_stock_; }
  TEdit& CodeEdit() const { return *code_edit_; }

 protected:
  // The group fills the frame and the pages fill the group, whatever size
  // a dialog gives the frame.
  void Resize() override;

 private:
  void AllDataClicked();
  TPageControl* pages_ = nullptr;
  TCheckBox* all_ = nullptr;
  std::vector<TCheckBox*> boards_;
  TTreeView* tree_ = nullptr;
  TCheckBox* current_list_ = nullptr;
  TCheckBox* one_stock_ = nullptr;
  TEdit* code_edit_ = nullptr;
  std::unique_ptr<TStockPlateTreeView> tree_view_;
};

// "搜索日期": "最新数据" (checked) or "历史数据" with a date picker.
class TfrmStockDate : public TPanel {
 public:
  TfrmStockDate();

  // "最新数据" checked, the picker disabled; the picker shows the newest
  // local data date when it is a valid date (with the note
  // "说明：本地数据截至yyyy-mm-dd" when show_note), else today (no note).
  void Reset(bool show_note);
  bool IsNewest() const;
  // The newest local data date when IsNewest, else the picker's date.
  int32_t GetDate() const;

  TRadioButton& Newest() const { return *newest_; }
  TRadioButton& History() const { return *history_; }
  TDateTimePicker& Picker() const { return *picker_; }
  TLabel& Note() const { return *note_; }

 protected:
  // One row (the two choices, the picker) above the note when the frame is
  // wide enough, else the picker on a row of its own under the choices:
  // the dialogs give the frame from 230 to 370 px.
  void Resize() override;

 private:
  TRadioButton* newest_ = nullptr;
  TRadioButton* history_ = nullptr;
  TDateTimePicker* picker_ = nullptr;
  TLabel* note_ = nullptr;
};

// "周期": "日线", "周线", "月线", "自定义" and the day counts "2日".."10日".
class TFrmPeriod : public TPanel {
 public:
  TFrmPeriod();
  // 0 day, 1 week, 2 month, 3 custom.
  uint8_t GetPeriod() const;
  // 1 unless "自定义": then the count whose "%d日" text the drop-down shows,
  // else 1.
  int GetDays() const;

  TRadioGroup& Periods() const { return *periods_; }
  TComboBox& Days() const { return *days_; }

 protected:
  // Three columns with the day count beside them when the frame is wide
  // enough (318 px), else two columns: the dialogs give it 230 to 330 px.
  void Resize() override;

 private:
  TRadioGroup* periods_ = nullptr;
  TComboBox* days_ = nullptr;
};

// The note of the date frames: "说明：本地数据截至yyyy-mm-dd" for a valid
// date, else empty.
std::string LocalDataNote(int32_t ymd);

}  // namespace qa::search
