// The volume-type panes: traded volume or amount drawn as bars, with up to
// twenty moving averages of the same series (the VolumeMALines set of the
// pane's indicator block).
//
//   type  2  TStockCalculateAmount    volume of each bar
//   type 60  TStockCalculateAmount_V  volume, the running bar's volume
//                                     replaced by its projection
//   type 69, 70, 71  TStockCalculate_KPL  opening volume of each day
//                                     (auction, first 5 and 30 minutes)
//   type 14  TStockCalculateMoney     amount of each bar
//
// Line i (0-based) of the set keeps its rounded average in VolumeMA[i] of
// the output records (AmountMA[i] for the amount pane). Every pane here
// shows the chart's indicator-switch button (TStockCalculate_LT) and
// divides its grid labels by 1000.
//
// What the panes need from the quote side comes through hooks installed at
// start-up (SetVirtualVolumeSource, SetOpeningVolumeRequester); without them
// no volume is projected and no opening volume is requested.
//
// GUI thread only, like every pane.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "chart/StockCalculate.h"
#include "core/Period.h"

namespace qa {

class TPaneDrawItems;
class TTradeTime;

// Whether the volume moving-average titles take two rows (the "SHXSBT" flag
// of the volume-average settings). Read when a volume or amount pane is
// made; start-up sets it from the settings. GUI thread only.
void SetVolumeLineTitlesTwoRows(bool on);
bool VolumeLineTitlesTwoRows();

// What the virtual-volume pane asks of the real-time side.
struct TVirtualVolumeSource {
  // The real-time store's current trading date (yyyymmdd) and time
  // (hhnnss); false while the time is not valid.
  std::function<bool(int32_t& date, int32_t& time)> TradeMoment;
  // The stock's opening-auction volume of the current day (from its ticks);
  // 0 when unknown.
  std::function<int64_t(std::string_view code)> AuctionVolume;
};
void SetVirtualVolumeSource(TVirtualVolumeSource source);
const TVirtualVolumeSource& VirtualVolumeSource();

// Asks the quote service for the opening volumes of one stock (the reply
// updates the stock's day records). Start-up installs it; null: no request.
using TOpeningVolumeRequester = std::function<void(std::string_view code)>;
void SetOpeningVolumeRequester(TOpeningVolumeRequester requester);

// One projection of the running bar's volume.
struct TVolumeProjectionInput {
  uint8_t period = kPeriodDay;
  int32_t custom_days = 1;    // N of the custom period
  int32_t days_in_group = 0;  // days already in the running custom group; 0 unknown
  int32_t date = 0;           // current trading date, yyyymmdd
  int32_t time = 0;           // current time, hhnnss
  int64_t volume = 0;         // the bar's actual volume
  int64_t auction_volume = 0; // the day's opening-auction volume
  bool first_bar_of_day = false;  // minute periods: the bar opens the day
  int64_t highest_volume = 0; // highest volume of the bar and the 90 bars before it
};
// The projected volume of the running bar, capped: 0 when there is none or
// it does not exceed the actual volume; above 1.5 x highest_volume it is cut
// to trunc(1.5 x highest_volume) while that still exceeds the actual volume.
int64_t ProjectVolume(const TVolumeProjectionInput& in, const TTradeTime& clock);

// The volume-type pane base: shows the chart's indicator-switch button, and
// holds what the volume and amount panes share: the line-title strip, the
// averages of a series and the drawing of bars and average lines.
class TStockCalculate_LT : public TStockCalculateEx {
 public:
  explicit TStockCalculate_LT(TPaneHost& chart);

 protected:
  // Sizes the line-title strip: 26 pixels in two rows with the two-row
  // setting, else 13 in one.
  void SizeLineTitleStrip();
  // For every line with a positive day count, the average of `series` over
  // that many bars, rounded half to even, into VolumeMA[i] (AmountMA[i]
  // with `amount`) of every output record.
  void CalculateLines(const TDoubleArray& series, bool amount);
  // A filled bar per visible bar over the candle body's columns, from the
  // y of value(bar) to base_y, in DownKline when the bar closed below its
  // open, else UpKline.
  template <typename ValueFn>
  void DrawBars(ValueFn value, int base_y);
  // The lines of VolumeMALines with a day count of 1..999 (GetLineValue).
  void DrawVolumeLines();
  // What the volume pane and, with `amount`, the amount pane share: "量: <volume> "
  // ("金额: <amount> ") of the bar; the line titles, values and range of
  // VolumeMA (AmountMA); the bars of volume (amount).
  void GetFlowDataTitles(int bar, bool amount, TDataTitles& titles);
  void GetFlowLineTitles(int bar, bool amount, TDataTitles& titles);
  double GetFlowLineValue(int bar, int line, bool amount);
  void DrawFlowBars(bool amount);
  void UpdateFlowRange(int bar, bool amount);
  // The pane's draw items; null on a pane made without them.
  TPaneDrawItems* Items() const { return items_; }

 private:
  TPaneDrawItems* items_ = nullptr;
};

// Volume bars with their moving averages (type 2).
class TStockCalculateAmount : public TStockCalculate_LT {
 public:
  explicit TStockCalculateAmount(TPaneHost& chart);

  void Calculate() override;
  std::string GetTitle() override;
  std::string GetSwitchCaption() override;
  // "量: <volume> ".
  // The axis in the titles' unit: lots (with 万/亿) as FormatVolumeOfCode.
  std::string FormatValue(double v) const override;
  void GetDataTitles(int bar, TDataTitles& titles) override;
  // "MA<N> <average> " padded to 14 bytes per line with a day count.
  void GetLineTitles(int bar, TDataTitles& titles) override;
  double GetLineValue(int bar, int line) override;
  // Bars, lines of day counts 1..999, the line-title strip's frame.
  void DrawCurves() override;
  void UpdateRange(int bar) override;
  // The data titles, then the line titles.
  void DrawCursorValues(int x) override;

  // The series that feeds the averages (one value per displayed bar).
  virtual void GetVolumeSeries(TDoubleArray& series);
  virtual void DrawVolumeBars();
};

// Volume with the projected volume of the running period (type 60).
class TStockCalculateAmount_V : public TStockCalculateAmount {
 public:
  explicit TStockCalculateAmount_V(TPaneHost& chart);

  // Also picks the trading clock of the code's market; forgets the
  // projection.
  void SetStockCode(std::string_view code) override;
  // The projection, then the averages (which include it).
  void Calculate() override;
  std::string GetTitle() override;
  std::string GetSwitchCaption() override;
  // "量(虚): <projection or ->", then "量: <volume> ".
  void GetDataTitles(int bar, TDataTitles& titles) override;
  void ScanRange() override;
  void GetVolumeSeries(TDoubleArray& series) override;
  // The projection as a dotted yellow outline, then the solid bars.
  void DrawVolumeBars() override;

  int64_t VirtualVolume() const { return virtual_volume_; }
  // The displayed bar the projection belongs to; -1 without one.
  int32_t VirtualBar() const { return virtual_bar_; }

 private:
  void Project();

  const TTradeTime* clock_ = nullptr;
  int64_t virtual_volume_ = 0;
  int32_t virtual_bar_ = -1;
  int32_t virtual_date_ = 0;
};

// Base of the opening-volume panes: bars and averages of a series of its
// own, shown only while the series is valid.
class TStockCalculate_VOL : public TStockCalculate_LT {
 public:
  explicit TStockCalculate_VOL(TPaneHost& chart);

  // The averages of the series when valid.
  void Calculate() override;
  // "量: %.0f ", then "MA<N> <average> " per line with a day count (only
  // when valid).
  void GetDataTitles(int bar, TDataTitles& titles) override;
  double GetLineValue(int bar, int line) override;
  // Bars from the y of 0 and the lines, when valid.
  void DrawCurves() override;
  // Range 0..0 when not valid.
  void ScanRange() override;
  void UpdateRange(int bar) override;

  virtual bool IsValid() const;
  const TDoubleArray& Series() const { return series_; }

 protected:
  TDoubleArray series_;
};

// Opening volume of each day (types 69, 70, 71): kind 0 the auction, 1 the
// first five minutes, 2 the first thirty minutes.
class TStockCalculate_KPL : public TStockCalculate_VOL {
 public:
  TStockCalculate_KPL(TPaneHost& chart, int kind);

  int Kind() const { return kind_; }
  // A different code clears the time of the last request.
  void SetStockCode(std::string_view code) override;
  // The series from the day records, then the averages.
  void Calculate() override;
  // Day period, bars and a series.
  bool IsValid() const override;
  // While connected and valid, asks for the opening volumes every 30 s.
  void FlashTick() override;
  // The steps matter while it is valid and someone answers the requests.
  bool WantsFlashSteps() const override;
  std::string GetTitle() override;
  std::string GetSwitchCaption() override;

  // Steady milliseconds of the last request; -1 for none.
  int64_t LastRequestMs() const { return last_request_ms_; }

 private:
  int kind_;
  int64_t last_request_ms_ = -1;
};

// Amount bars with their moving averages (type 14).
class TStockCalculateMoney : public TStockCalculate_LT {
 public:
  explicit TStockCalculateMoney(TPaneHost& chart);

  void Calculate() override;
  std::string GetTitle() override;
  std::string GetSwitchCaption() override;
  // "金额: <amount> ".
  // The axis in the titles' unit: yuan (with 万/亿) as FormatAmountOfCode.
  std::string FormatValue(double v) const override;
  void GetDataTitles(int bar, TDataTitles& titles) override;
  // "MA<N> <average> " padded to 14 bytes per line with a day count.
  void GetLineTitles(int bar, TDataTitles& titles) override;
  double GetLineValue(int bar, int line) override;
  // Bars, lines of day counts 1..999, the line-title strip's frame.
  void DrawCurves() override;
  void UpdateRange(int bar) override;
  // The data titles, then the line titles.
  void DrawCursorValues(int x) override;
};

// Registers the volume-type panes with the pane factory
// (chart/CreateStockCalculate.h). Start-up calls it once; idempotent.
void RegisterVolumePanes();

// The opening volume of `kind` (0..2) kept in a day record; 0 for another
// kind.
int64_t OpeningVolumeOf(const RDataRecord_STK_DAY& day, int kind);

}  // namespace qa
