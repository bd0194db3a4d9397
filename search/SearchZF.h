// 股价连续上涨云搜索 and 股票涨跌排行: searches over day bars; 工具 › 股票搜索 › 股价连续上涨云搜索 / 涨跌排行.
// Two searches over the stocks' own day bars: the continuous-rise search
// ("股价连续上涨云搜索": above the 60-day average and two strict rises below a
// limit per ticked period) and the rise ranking ("股票涨跌排行": one rise
// per stock for a date and period, the stocks ordered from the largest
// rise down). Both report on the main window's status bar.
//
// Prices are integers in thousandths. Week and month bars, and day bars
// unless said otherwise, are MakePeriodBars copies (ex-rights adjusted).
// The bar of the search date is the last bar with the newest flag, else the
// bar of exactly that date (a period bar matches only the date it carries);
// without one the stock fails.
//
// GUI thread, except Test (see StockSeek.h).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/DayList.h"
#include "core/SignalList.h"
#include "platform/gfx/Form.h"
#include "search/StockSeek.h"

namespace qa {
class TButton;
class TCheckBox;
class TDateTimePicker;
class TEdit;
class TLabel;
class TRadioGroup;
}  // namespace qa

namespace qa::search {

class TfrmStockDate;
class TfrmStockPlate;
class TStockSeek_ZF;

// The index of the search-date bar in `bars`; -1 when there is none.
int32_t SeekDateIndex(const TDayList& bars, bool newest, int32_t date);
int32_t SeekDateIndex(const TPeriodCloses& bars, bool newest, int32_t date);

class TStockSeekItem_ZF {
 public:
  TStockSeekItem_ZF(TStockSeek_ZF* owner, uint8_t period, double limit)
      : owner_(owner), period_(period), limit_(limit) {}
  TStockSeek_ZF* Owner() const { return owner_; }
  uint8_t Period() const { return period_; }
  double Limit() const { return limit_; }
  // close(i-2) < close(i-1) < close(i) at the search-date bar i, each rise
  // strictly below the limit over a positive previous close.
  bool Passes(const TDayList& bars) const;
  bool Passes(const TPeriodCloses& bars) const;

 private:
  TStockSeek_ZF* owner_;
  uint8_t period_;  // 0 day, 1 week, 2 month
  double limit_;    // the percent / 100
};

class TStockSeek_ZF : public TStockSeek_Progress_ZCT {
 public:
  bool Test(TSeekStock& stock) override;
  // A condition with the limit percent / 100.
  void AddCondition(uint8_t period, double percent);
  const std::vector<std::unique_ptr<TStockSeekItem_ZF>>& Conditions() const { return conditions_; }
  // The day-bar trend filter: at the search-date bar i (i >= 1), the closes
  // of bars i and i-1 are non-negative and above their 60-bar average.
  bool TrendPasses(const TDayList& day_bars) const;
  bool TrendPasses(const TPeriodCloses& day_bars) const;
  static constexpr int32_t kTrendDays = 60;

 private:
  std::vector<std::unique_ptr<TStockSeekItem_ZF>> conditions_;
  // The closes of the stock in hand, kept between stocks for their room.
  TPeriodCloses day_closes_;
  TPeriodCloses period_closes_;
};

class TStockSeek_ZFPH : public TStockSeek_Progress_ZCT {
 public:
  // Adds the stock's rise to the ranking; never accepts a stock.
  bool Test(TSeekStock& stock) override;
  int32_t CustomDays() const { return custom_days_; }
  void SetCustomDays(int32_t n) { custom_days_ = n; }
  uint8_t Period() const { return period_; }
  void SetPeriod(uint8_t p) { period_ = p; }
  TDataList_GPPX& Ranking() { return ranking_; }
  // The ranking sorted by rise (largest first) as the manager's stocks.
  // GUI thread.
  std::vector<TStock*> RankedStocks();

 private:
  int32_t custom_days_ = 1;
  TDataList_GPPX ranking_;
  uint8_t period_ = 0;  // 0 day, 1 week, 2 month, 3 custom day count
};

// The number in an edit; nullopt when the text is no number.
std::optional<double> EditNumber(const std::string& text);

// "股价连续上涨云搜索".
class TSearchFrm_ZF : public TForm {
 public:
  explicit TSearchFrm_ZF(TScreen* screen = nullptr);
  // The engine the dialog's settings make; nullptr when no period is ticked.
  std::unique_ptr<TStockSeek_ZF> MakeSeek() const;
  // The whole run on this thread: the list gets the hits (cleared when no
  // period is ticked).
  void RunSearch(std::vector<TStock*>& list);

  TCheckBox& Rise(int period) const { return *rise_[period]; }
  TEdit& Limit(int period) const { return *limit_[period]; }
  TfrmStockPlate& Plate() const { return *plate_; }
  TfrmStockDate& Date() const { return *date_; }

 protected:
  void DoShow() override;

 private:
  TCheckBox* rise_[3] = {};
  TEdit* limit_[3] = {};
  TfrmStockPlate* plate_ = nullptr;
  TfrmStockDate* date_ = nullptr;
};

// "股票涨跌排行".
class TFrmSearch_ZFPH : public TForm {
 public:
  explicit TFrmSearch_ZFPH(TScreen* screen = nullptr);
  std::unique_ptr<TStockSeek_ZFPH> MakeSeek() const;
  // The whole run on this thread: the list gets the ranked stocks.
  void RunSearch(std::vector<TStock*>& list);

  TDateTimePicker& Picker() const { return *picker_; }
  TLabel& Note() const { return *note_; }
  TRadioGroup& Periods() const { return *periods_; }
  TEdit& DaysEdit() const { return *days_; }
  TfrmStockPlate& Plate() const { return *plate_; }

 protected:
  void DoShow() override;

 private:
  TDateTimePicker* picker_ = nullptr;
  TLabel* note_ = nullptr;
  TRadioGroup* periods_ = nullptr;
  TEdit* days_ = nullptr;
  TfrmStockPlate* plate_ = nullptr;
};

// Registers both dialogs as result-search makers.
void InstallRiseSearches();

}  // namespace qa::search
