// Never opened by itself: its windows (智能马, 丰盈搜索, 根搜索, vov, XY荐股, ...) open from 工具 › 澜岳荐股, 工具 › 大搜索 and 工具 › 丰盈搜索.
// TFrmJG_B: the result window of one signal type at a time (one window per
// group of types; the result-window factory switches it). Beside the base's
// grid and history tab the user sees a row of date-range choices (自定义,
// 最近, 近1周, 近1月, 近3月, 近1年), a "股票范围" tab (全部, A股, B股, 指数,
// 其它), "恢复默认选项", "显示周期设置" (the display-period dialog) and the
// strategy's description. The caption is the type's display name; the
// auto-show option ([AutoShow] <code name>) and the display periods
// ([Setting] <code name>) are kept per type in "QaStock.ini".
//
// Members read the type, the date range and the stock range in their
// GetRecords and RequestData.
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "results/FrmJG.h"

namespace qa {
class TRadioButton;
class TRadioGroup;
}  // namespace qa

namespace qa::results {

// No signal type yet: a new window loads whatever type it is switched to.
inline constexpr int kNoSignalType = -1;

// Date-range choices.
enum TDateChoice : int { kDateCustom = 0, kDateNewest = 1, kDateWeek1 = 2, kDateMonth1 = 3, kDateMonth3 = 4, kDateYear1 = 5 };
inline constexpr const char* kDateChoiceCaptions[6] = {"自定义", "最近", "近1周", "近1月", "近3月", "近1年"};
inline constexpr const char* kStockRangeCaptions[5] = {"全部", "A股", "B股", "指数", "其它"};

// The display periods in canonical order: the minute periods, 日, 周, 月, 年,
// then the custom periods of 2 to 30 days (42 names).
const std::vector<std::string>& DisplayPeriodNames();

// The width a check box or radio button needs for its whole caption in its
// font (the box, the gap and the focus frame included).
int CheckControlWidth(const TControl& box);

class TFrmJG_B : public TFrmJG {
 public:
  explicit TFrmJG_B(TScreen* screen = nullptr);
  ~TFrmJG_B() override;

  void Create() override;

  // ---- overrides of the base ----
  bool GetAutoShow() override;
  void SetAutoShow(bool on) override;
  std::string GetGridStyleName() override;

  // ---- new virtual operations, in slot order ----
  // Nothing when `type` is the current one or outside 0..155.
  virtual void SetSignalType(int type);
  virtual void ResetDate();
  virtual void UpdateHint();
  virtual void LoadPeriods();
  virtual void SavePeriods(bool clear);
  virtual void ResetOptions() {}

  int SignalType() const { return signal_type_; }
  std::string CodeName() const;
  // 0 when none is checked.
  int GetDateChoice() const;
  // begin and end (yyyymmdd) by the date choice; `newest` stands for 最近.
  void GetDateRange(int32_t newest, int32_t& begin, int32_t& end) const;
  // 0 全部, 1 A股, 2 B股, 3 指数, 4 其它.
  int StockRange() const;
  const std::vector<std::string>& DisplayPeriods() const { return periods_; }
  bool OptionsReady() const { return options_ready_; }
  void UpdateRangeCaption();

  // ---- handlers ----
  void rbDateClick();
  void rgGPFWClick();
  void btnHFMRClick();
  void btnXSZQSZClick();

  // ---- controls ----
  TRadioButton& DateButton(int choice) const { return *rb_[choice]; }
  TRadioGroup& RangeGroup() const { return *rg_gpfw_; }
  TTabSheet& RangeTab() const { return *ts_gpfw_; }
  TButton& DefaultsButton() const { return *btn_hfmr_; }
  TButton& PeriodsButton() const { return *btn_xszqsz_; }
  TLabel& HintLabel() const { return *lbl_hint_; }

 protected:
  void DoShow() override;

 private:
  void CheckDate(int choice);

  int signal_type_ = kNoSignalType;
  std::vector<std::string> periods_;
  bool options_ready_ = false;
  TRadioButton* rb_[6] = {};
  TTabSheet* ts_gpfw_ = nullptr;
  TRadioGroup* rg_gpfw_ = nullptr;
  TButton* btn_hfmr_ = nullptr;
  TButton* btn_xszqsz_ = nullptr;
  TLabel* lbl_hint_ = nullptr;
};

}  // namespace qa::results
