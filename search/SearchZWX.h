// 子午线云搜索, 子午线渐次抬高云搜索 (工具 › 子午线 › the entry), 子午线基准值搜索 (entry kept hidden: the 子午线 bar's button).
// The three meridian searches over all stocks or a plate, each with its
// dialog: 子午线云搜索 (lines at their peak or valley on the search bar, per
// period), 子午线渐次抬高云搜索 (a staircase of the first m lines rising from
// day to day, with directions and lowest/second-lowest positions) and
// 子午线基准值搜索 (every line above a base value on the last bar, always
// over all stocks). Lines and comparisons are those of ZwxLines.h.
//
// The engines' tests run on the search's worker (StockSeek.h); the rest on
// the GUI thread.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/gfx/Form.h"
#include "search/StockSeek.h"
#include "search/ZwxLines.h"

namespace qa {
class TCheckBox;
class TComboBox;
class TEdit;
class TPanel;
class TRadioButton;
class TRadioGroup;
}  // namespace qa

namespace qa::search {

class TfrmStockDate;
class TfrmStockPlate;
class TStockSeek_ZWX_YSS;

// ---- engines ----------------------------------------------------------------------------------

class TStockSeekItem_ZWX_YSS {
 public:
  TStockSeekItem_ZWX_YSS(TStockSeek_ZWX_YSS* owner, uint8_t period, const TZwxDays& days)
      : owner_(owner), period_(period), days_(days) {}
  uint8_t Period() const { return period_; }
  const TZwxDays& Days() const { return days_; }
  // Every line with a day count is at the target on the search bar (and at
  // least one line is tested).
  bool Passes(const TDayList& stock_days) const;

 private:
  TStockSeek_ZWX_YSS* owner_;
  uint8_t period_;  // 0 day, 1 week, 2 month
  TZwxDays days_;   // 0: line not tested
};

class TStockSeek_ZWX_YSS : public TStockSeek_Progress_ZCT {
 public:
  bool Test(TSeekStock& stock) override;
  void AddCondition(uint8_t period, const TZwxDays& days);
  const std::vector<std::unique_ptr<TStockSeekItem_ZWX_YSS>>& Conditions() const { return conditions_; }
  // ZwxPeak() or ZwxValley().
  double Target() const { return target_; }
  void SetTarget(double v) { target_ = v; }

 private:
  std::vector<std::unique_ptr<TStockSeekItem_ZWX_YSS>> conditions_;
  double target_ = ZwxPeak();
};

// Position codes of the staircase search.
inline constexpr int kZwxLowest = 3;
inline constexpr int kZwxSecondLowest = 4;

class TStockSeek_ZWX_JCTG : public TStockSeek_Progress_ZCT {
 public:
  bool Test(TSeekStock& stock) override;
  // The test on period bars with t the search bar.
  bool Passes(const TDayList& bars, int32_t t) const;

  int32_t CustomDays() const { return custom_days_; }
  void SetCustomDays(int32_t n) { custom_days_ = n; }
  uint8_t Period() const { return period_; }
  void SetPeriod(uint8_t p) { period_ = p; }
  TZwxDays& Selected() { return selected_; }        // 0: not selected
  std::array<int32_t, kZwxLines>& Directions() { return directions_; }  // 1 up, 2 down, 0 any
  std::array<int32_t, kZwxLines>& Positions() { return positions_; }    // 3 lowest, 4 second, 0 any

 private:
  int32_t custom_days_ = 1;
  uint8_t period_ = 0;
  TZwxDays selected_{};
  std::array<int32_t, kZwxLines> directions_{};
  std::array<int32_t, kZwxLines> positions_{};
};

class TStockSeek_ZWX_JZZ : public TStockSeek_Progress_ZCT {
 public:
  // Over all stocks.
  TStockSeek_ZWX_JZZ();
  bool Test(TSeekStock& stock) override;
  bool Passes(const TDayList& bars) const;
  TZwxDays& Days() { return days_; }
  double Base() const { return base_; }
  void SetBase(double v) { base_ = v; }
  uint8_t Period() const { return period_; }
  void SetPeriod(uint8_t p) { period_ = p; }

 private:
  TZwxDays days_{};
  double base_ = ZwxMiddle();
  uint8_t period_ = 0;
};

// The lowest of the values and the smallest value strictly above it; both
// start at 242.68, which no line reaches.
void ZwxLowestPair(std::span<const double> values, double& lowest, double& second);

// m when exactly the first m >= 2 of the ticks are set, else 0.
int ZwxLeadingSelection(const std::array<bool, kZwxLines>& ticks);

// ---- dialogs ----------------------------------------------------------------------------------

// "子午线云搜索".
class TFrmZWX_YSS : public TForm {
 public:
  explicit TFrmZWX_YSS(TScreen* screen = nullptr);
  // nullptr when no box is checked.
  std::unique_ptr<TStockSeek_ZWX_YSS> MakeSeek() const;
  void RunSearch(std::vector<TStock*>& list);
  // Row 0 day, 1 week, 2 month.
  TCheckBox& Box(int row, int line) const { return *boxes_[static_cast<size_t>(row)][static_cast<size_t>(line)]; }
  TRadioGroup& Condition() const { return *condition_; }
  TfrmStockPlate& Plate() const { return *plate_; }
  TfrmStockDate& Date() const { return *date_; }

 protected:
  void DoShow() override;

 private:
  std::array<std::array<TCheckBox*, kZwxLines>, 3> boxes_{};
  TRadioGroup* condition_ = nullptr;
  TfrmStockPlate* plate_ = nullptr;
  TfrmStockDate* date_ = nullptr;
};

// "子午线渐次抬高云搜索".
class TFrmZWX_JCTG : public TForm {
 public:
  explicit TFrmZWX_JCTG(TScreen* screen = nullptr);
  // nullptr when the ticked lines are not the first m >= 2.
  std::unique_ptr<TStockSeek_ZWX_JCTG> MakeSeek() const;
  void RunSearch(std::vector<TStock*>& list);
  TCheckBox& Box(int line) const { return *boxes_[static_cast<size_t>(line)]; }
  // panel 0 direction, 1 position; row 0..2 as the panel's row labels.
  TRadioButton& Radio(int panel, int line, int row) const;
  TRadioGroup& Periods() const { return *periods_; }
  TComboBox& Days() const { return *days_; }

 protected:
  void DoShow() override;

 private:
  std::array<TCheckBox*, kZwxLines> boxes_{};
  std::array<std::array<TPanel*, kZwxLines>, 2> columns_{};
  TRadioGroup* periods_ = nullptr;
  TComboBox* days_ = nullptr;
  TfrmStockPlate* plate_ = nullptr;
  TfrmStockDate* date_ = nullptr;
};

// "子午线基准值搜索".
class TFrmZWX_JZZ : public TForm {
 public:
  explicit TFrmZWX_JZZ(TScreen* screen = nullptr);
  std::unique_ptr<TStockSeek_ZWX_JZZ> MakeSeek() const;
  void RunSearch(std::vector<TStock*>& list);
  TEdit& BaseEdit() const { return *base_; }
  TRadioGroup& Periods() const { return *periods_; }

 private:
  TEdit* base_ = nullptr;
  TRadioGroup* periods_ = nullptr;
};

// Registers the three dialogs as result-search makers.
void InstallZwxSearches();

}  // namespace qa::search
