/*
 * Draws traded volume, traded amount or opening volume as bars under moving averages, and
 * estimates where a still-running bar's volume will end. Calculate builds a series with one value
 * per displayed bar and CalculateLines stores its averages in the output records; titles, range
 * and curves read those records afterwards, so Calculate has to come first. The volume and amount
 * panes share one set of Flow helpers, steered by a bool that picks the record fields. The
 * projecting pane swaps one element of the series before it is averaged. Quote data comes through
 * file-level hooks, which are tested before they are called.
 */
#include "chart/VolumePanes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "chart/ChartServices.h"
#include "chart/CreateStockCalculate.h"
#include "chart/DrawItemZB.h"
#include "chart/PaneHost.h"
#include "core/StockCode.h"
#include "core/TradeTime.h"
#include "core/Vocabulary.h"
#include "platform/Clock.h"
#include "platform/Conventions.h"
#include "platform/gfx/Canvas.h"
#include "quote/VolumeEstimates.h"
#include "core/HookCensus.h"

namespace qa {

namespace {

bool g_volume_titles_two_rows = false;
// Its two std::function members are empty until installed and then test false, which is how
// Project and the slot table at the end detect a missing hook.
TVirtualVolumeSource g_virtual_source;
TOpeningVolumeRequester g_opening_requester;

constexpr int kMaxDrawnDays = 999;
constexpr int kLineTitleWidth = 14;
constexpr int64_t kOpeningRequestIntervalMs = 30000;
// Bars before the running one whose highest volume caps a projection.
constexpr int kCapLookback = 90;
constexpr TColor kProjectionColor = 0xFFFF;  // yellow

// Falls back to key_date when date is zero or negative, so Project and the data titles compare the
// same day for a bar.
int32_t BarDate(const RDataRecord_STK_DAY& d) { return d.date > 0 ? d.date : d.key_date; }

// Null for a null list or an index outside it, so callers may pass a cursor position unchecked.
// The pointer is borrowed: the list's element keeps owning the bar.
const RDataRecord_STK_DAY* BarOf(const TDayList* bars, int index) {
  if (bars == nullptr || index < 0 || index >= static_cast<int>(bars->size())) return nullptr;
  return (*bars)[static_cast<size_t>(index)].get();
}

// The result points into the list itself, so it must not be kept across a resize of the output
// records.
const RDataRecord_ZBZ* RecordOf(const TOutputList& list, int index) {
  if (index < 0 || index >= static_cast<int>(list.size())) return nullptr;
  return &list[static_cast<size_t>(index)];
}

// "MA<N> <text> " padded to the line-title width.
std::string LineTitle(int32_t days, const std::string& value) {
  return PadRight(conv::Format("MA%d %s ", {days, value}), kLineTitleWidth);
}

}  // namespace

void SetVolumeLineTitlesTwoRows(bool on) { g_volume_titles_two_rows = on; }
bool VolumeLineTitlesTwoRows() { return g_volume_titles_two_rows; }

void SetVirtualVolumeSource(TVirtualVolumeSource source) { g_virtual_source = std::move(source); }
const TVirtualVolumeSource& VirtualVolumeSource() { return g_virtual_source; }

void SetOpeningVolumeRequester(TOpeningVolumeRequester requester) { g_opening_requester = std::move(requester); }

int64_t OpeningVolumeOf(const RDataRecord_STK_DAY& day, int kind) {
  if (kind < 0 || kind > 2) return 0;
  // Three little-endian 64-bit volumes: auction, 5 minutes, 30 minutes.
  const uint8_t* p = day.kpl + kind * 8;
  // Starts at the highest byte and shifts down to the lowest, which gives the same value on any
  // host byte order and needs no alignment. Bytes 01 02 followed by six zeros give 0x0201 = 513.
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return static_cast<int64_t>(v);
}

// ---- projection ------------------------------------------------------------------

int64_t ProjectVolume(const TVolumeProjectionInput& in, const TTradeTime& clock) {
  // The estimates are the quote side's (quote/VolumeEstimates.h); the pane
  // only chooses one by period and hands over what its sources know.
  int64_t estimate = 0;
  // Quarter, year and one-minute bars match no estimating branch, so their estimate stays 0 and
  // the cap step reports no projection.
  switch (in.period) {
    case kPeriodDay:
      estimate = EstimateDayVolumeOf(clock, in.time, in.volume, in.auction_volume);
      break;
    case kPeriodWeek:
      estimate = EstimateWeekVolumeOf(clock, in.time, in.date, in.volume);
      break;
    case kPeriodMonth:
      estimate = EstimateMonthVolumeOf(clock, in.time, in.date, in.volume);
      break;
    case kPeriodCustom:
      // A custom period of one day or less is the same as a day bar, so it uses the day estimate,
      // which also takes the auction volume.
      estimate = in.custom_days <= 1
                     ? EstimateDayVolumeOf(clock, in.time, in.volume, in.auction_volume)
                     : EstimateMultiDayVolumeOf(clock, in.time, in.custom_days, in.days_in_group, in.volume);
      break;
    default:
      if (IsMinutePeriod(in.period) && in.period != kPeriodMin1) {
        // The auction belongs to the bar that opens the day; later minute bars pass 0 so that it
        // is not counted into them.
        estimate = EstimateMinuteBarVolumeOf(clock, in.time, in.period, in.volume,
                                             in.first_bar_of_day ? in.auction_volume : 0);
      }
      break;
  }
  // With volume 400, highest 1001 and an estimate of 2000, the limit is trunc(1501.5) = 1501,
  // which still exceeds 400 and becomes the result.
  return CapVolumeEstimateOf(in.volume, in.highest_volume, estimate);
}

// ---- TStockCalculate_LT ----------------------------------------------------------

TStockCalculate_LT::TStockCalculate_LT(TPaneHost& chart) : TStockCalculateEx(chart) {
  // Can be null on a pane made without draw items, hence the null tests wherever the items are
  // used.
  items_ = DrawItemsOf(*this);
  chart.SetSwitchButtonEnabled(true);
}

void TStockCalculate_LT::SizeLineTitleStrip() {
  if (items_ == nullptr) return;
  const bool two_rows = VolumeLineTitlesTwoRows();
  items_->LineTitleStrip.StripHeight = two_rows ? 26 : 13;
  items_->LineTitleStrip.Rows = two_rows ? 2 : 1;
  // The strip's height takes part in the pane's layout, so a layout worked out before the change
  // can't be kept.
  InvalidateLayout();
}

void TStockCalculate_LT::CalculateLines(const TDoubleArray& series, bool amount) {
  TOutputList& out = Output1();
  // The series and the output records can differ in length; the shorter one bounds the loop, so
  // neither is read or written past its end.
  const size_t n = std::min(series.size(), out.size());
  const TLineSet<20>& lines = IndicatorParams().VolumeMALines;
  for (int i = 0; i < kMALineCount; ++i) {
    const int32_t days = lines.Days[i];
    // A line that is switched off is skipped, not cleared: its slot in the records keeps whatever
    // it held, and readers have to test the day count first.
    if (days <= 0) continue;
    const TDoubleArray avg = MovingAverageD(series, days);
    for (size_t k = 0; k < n; ++k) {
      // Records hold whole numbers. Halves go to the even neighbour, so 2.5 is stored as 2 and 3.5
      // as 4.
      const int64_t v = conv::Round(avg[k]);
      if (amount) {
        out[k].AmountMA[i] = v;
      } else {
        out[k].VolumeMA[i] = v;
      }
    }
  }
}

template <typename ValueFn>
void TStockCalculate_LT::DrawBars(ValueFn value, int base_y) {
  const TDayList* bars = DisplayedBars();
  if (bars == nullptr) return;
  const RDataRecord_ZBCS& p = IndicatorParams();
  Canvas& c = ImageCanvas();
  c.SetPenWidth(1);
  c.SetPenStyle(PenStyle::kSolid);
  // The visible window may begin before bar 0 or end after the last bar; clamping both ends keeps
  // the list access below in range.
  const int32_t first = std::max(FirstIndex(), 0);
  const int32_t end = std::min(EndIndex(), DisplayedCount());
  for (int32_t b = first; b < end; ++b) {
    const RDataRecord_STK_DAY& d = *(*bars)[static_cast<size_t>(b)];
    // A bar that closes exactly at its open counts as up.
    const TColor color = d.base.close < d.base.open ? p.DownKline : p.UpKline;
    // Counted from the unclamped FirstIndex, so bars keep their place when the window starts
    // early: with FirstIndex -3, bar 0 lands in column 3.
    const int column = b - FirstIndex();
    const int y = ValueToY(value(b));
    if (y == base_y) continue;  // nothing to fill
    c.SetPenColor(color);
    c.SetBrushColor(color);
    // Ordering the two y values keeps the rectangle upright whether the value lies above or below
    // the base.
    c.Rectangle(BarBodyLeft(column), std::min(y, base_y), BarBodyRight(column), std::max(y, base_y));
  }
}

void TStockCalculate_LT::DrawVolumeLines() {
  const TLineSet<20>& lines = IndicatorParams().VolumeMALines;
  for (int i = 0; i < kMALineCount; ++i) {
    const int32_t days = lines.Days[i];
    // A count above 999 still gets its average, title and share of the range; just the curve is
    // left out.
    if (days >= 1 && days <= kMaxDrawnDays) DrawLineSeries(i, lines.Colors[i], false, 1);
  }
}

namespace {

// The bar's volume, or its amount with `amount`.
double BarFlow(const RDataRecord_STK_DAY& d, bool amount) {
  return static_cast<double>(amount ? d.base.amount : d.base.volume);
}

// Titles and axis labels of the volume and amount panes both go through here, which keeps their
// units and scaling alike.
std::string FormatFlow(int32_t code, double value, bool amount) {
  return amount ? FormatAmountOfCode(code, true, 0, value) : FormatVolumeOfCode(code, true, 0, value);
}

// Average i of the record: VolumeMA[i], or AmountMA[i] with `amount`.
double FlowAverage(const RDataRecord_ZBZ& r, int i, bool amount) {
  return static_cast<double>(amount ? r.AmountMA[i] : r.VolumeMA[i]);
}

}  // namespace

void TStockCalculate_LT::GetFlowDataTitles(int bar, bool amount, TDataTitles& titles) {
  // Cleared before the lookup, so a cursor outside the bars leaves an empty list and not the
  // titles of the previous bar.
  titles.clear();
  const RDataRecord_STK_DAY* d = BarOf(DisplayedBars(), bar);
  if (d == nullptr) return;
  const std::string value = FormatFlow(d->code, BarFlow(*d, amount), amount);
  titles.push_back({conv::Format(amount ? "金额: %s " : "量: %s ", {value}), IndicatorParams().DataColor});
}

void TStockCalculate_LT::GetFlowLineTitles(int bar, bool amount, TDataTitles& titles) {
  titles.clear();
  const RDataRecord_STK_DAY* d = BarOf(DisplayedBars(), bar);
  const RDataRecord_ZBZ* r = RecordOf(Output1(), bar);
  if (d == nullptr || r == nullptr) return;
  const TLineSet<20>& lines = IndicatorParams().VolumeMALines;
  for (int i = 0; i < kMALineCount; ++i) {
    // i stays the index into both the day counts and the record's averages, so skipping an unused
    // line does not shift the values of the lines after it.
    if (lines.Days[i] == 0) continue;
    titles.push_back({LineTitle(lines.Days[i], FormatFlow(d->code, FlowAverage(*r, i, amount), amount)),
                      lines.Colors[i]});
  }
}

double TStockCalculate_LT::GetFlowLineValue(int bar, int line, bool amount) {
  const RDataRecord_ZBZ* r = RecordOf(Output1(), bar);
  // The line number is checked before it indexes the fixed-size average array; an invalid bar or
  // line reads as 0.
  if (r == nullptr || line < 0 || line >= kMALineCount) return 0;
  return FlowAverage(*r, line, amount);
}

void TStockCalculate_LT::DrawFlowBars(bool amount) {
  const TDayList* bars = DisplayedBars();
  // The lambda dereferences bars without a test because DrawBars returns on a null list before
  // calling it and passes only clamped indexes. The bars stand on the plot's bottom edge.
  DrawBars([bars, amount](int b) { return BarFlow(*(*bars)[static_cast<size_t>(b)], amount); }, PlotBottom());
}

void TStockCalculate_LT::UpdateFlowRange(int bar, bool amount) {
  const RDataRecord_STK_DAY* d = BarOf(DisplayedBars(), bar);
  if (d == nullptr) return;
  // Passing 0 as the low end keeps the foot of the bars in the range, so heights stay proportional
  // to the values.
  WidenRange(0, BarFlow(*d, amount));
  const RDataRecord_ZBZ* r = RecordOf(Output1(), bar);
  if (r == nullptr) return;
  const TLineSet<20>& lines = IndicatorParams().VolumeMALines;
  for (int i = 0; i < kMALineCount; ++i) {
    // The averages count too: after a sharp drop in volume they can lie well above the visible
    // bars and would otherwise run out of the plot.
    if (lines.Days[i] > 0) WidenRange(0, FlowAverage(*r, i, amount));
  }
}

// ---- TStockCalculateAmount -------------------------------------------------------

TStockCalculateAmount::TStockCalculateAmount(TPaneHost& chart) : TStockCalculate_LT(chart) {
  SetDivisor(1000);
  SizeLineTitleStrip();
}

// Virtual so that a derived pane can alter the averaged values without touching the day records.
// Overrides must keep one value per displayed bar, since CalculateLines matches series and records
// by index.
void TStockCalculateAmount::GetVolumeSeries(TDoubleArray& series) {
  series.clear();
  const TDayList* bars = DisplayedBars();
  if (bars == nullptr) return;
  series.reserve(bars->size());
  for (const auto& d : *bars) series.push_back(static_cast<double>(d->base.volume));
}

void TStockCalculateAmount::Calculate() {
  if (DisplayedBars() == nullptr) return;
  TDoubleArray series;
  GetVolumeSeries(series);
  CalculateLines(series, false);
}

std::string TStockCalculateAmount::GetTitle() { return NameTitle("成交量"); }
std::string TStockCalculateAmount::GetSwitchCaption() { return "成交量"; }

void TStockCalculateAmount::GetDataTitles(int bar, TDataTitles& titles) { GetFlowDataTitles(bar, false, titles); }

std::string TStockCalculateAmount::FormatValue(double v) const {
  return FormatFlow(CodeOfText(StockCode()), v, false);
}

void TStockCalculateAmount::GetLineTitles(int bar, TDataTitles& titles) { GetFlowLineTitles(bar, false, titles); }

double TStockCalculateAmount::GetLineValue(int bar, int line) { return GetFlowLineValue(bar, line, false); }

void TStockCalculateAmount::DrawVolumeBars() { DrawFlowBars(false); }

void TStockCalculateAmount::DrawCurves() {
  // Bars go first so that the average lines are painted over them and stay visible.
  DrawVolumeBars();
  DrawVolumeLines();
  Overlays().DrawLineTitleFrame(ImageCanvas());
}

void TStockCalculateAmount::UpdateRange(int bar) { UpdateFlowRange(bar, false); }

void TStockCalculateAmount::DrawCursorValues(int x) {
  TStockCalculate::DrawCursorValues(x);
  if (Items() != nullptr) Items()->LineTitleStrip.DrawTitles(x);
}

// ---- TStockCalculateAmount_V -----------------------------------------------------

TStockCalculateAmount_V::TStockCalculateAmount_V(TPaneHost& chart) : TStockCalculateAmount(chart) {}

void TStockCalculateAmount_V::SetStockCode(std::string_view code) {
  TStockCalculateAmount::SetStockCode(code);
  // Kept as a pointer, so the clock GetTradeTime returns must outlive its use here.
  clock_ = &GetTradeTime(CodeOfText(code));
  // Without this reset, the former stock's projection could be drawn on the new stock's bars until
  // the next Calculate.
  virtual_volume_ = 0;
  virtual_bar_ = -1;
  virtual_date_ = 0;
}

// Recomputes the projection from scratch. The three fields are cleared first, so each early return
// below leaves the state "no projection": volume 0, bar -1, date 0.
void TStockCalculateAmount_V::Project() {
  virtual_volume_ = 0;
  virtual_bar_ = -1;
  virtual_date_ = 0;
  const TDayList* bars = DisplayedBars();
  // The candidate is the last real bar reported by the simulated-bar helper, not simply the end of
  // the displayed list.
  const int32_t index = SimulatedBars().LastRealIndex();
  const RDataRecord_STK_DAY* d = BarOf(bars, index);
  const TVirtualVolumeSource& source = VirtualVolumeSource();
  if (d == nullptr || !source.TradeMoment) return;
  int32_t date = 0;
  int32_t time = 0;
  // The bar has to carry the current trading date. Otherwise a finished bar from an earlier day
  // would be projected as if it were still growing.
  if (!source.TradeMoment(date, time) || BarDate(*d) != date) return;
  // Covers a Calculate that runs before SetStockCode has picked a clock.
  const TTradeTime& clock = clock_ != nullptr ? *clock_ : GetTradeTime(d->code);

  const uint8_t period = Period();
  // Periods longer than a day skip the trading-time test below, so a week bar is still projected
  // outside trading hours. Quarter and year pass as well but get no estimate from ProjectVolume.
  const bool multi_day = period == kPeriodWeek || period == kPeriodMonth || period == kPeriodQuarter ||
                         period == kPeriodYear || (period == kPeriodCustom && CustomDays() > 1);
  if (!multi_day) {
    const std::optional<TDateTime> day = conv::YmdToDate(date);
    // Splits hhnnss: 93015 gives h 9, n 30, s 15, that is 34215 seconds or about 0.396 of a day,
    // which is added to the date as its fraction.
    const int h = time / 10000, n = time / 100 % 100, s = time % 100;
    if (!day || !clock.IsTradingTime(*day + (h * 3600 + n * 60 + s) / 86400.0)) return;
  }

  TVolumeProjectionInput in;
  in.period = period;
  in.custom_days = CustomDays();
  if (period == kPeriodCustom && Items() != nullptr) {
    int n = 0;
    // When the hint knows no group size, days_in_group keeps its default 0, meaning unknown.
    if (Items()->CustomPeriodHint.LastGroupSize(n)) in.days_in_group = n;
  }
  in.date = date;
  in.time = time;
  in.volume = d->base.volume;
  // This hook is optional: without it the auction volume stays 0 and the projection still runs.
  if (source.AuctionVolume) in.auction_volume = source.AuctionVolume(StockCode());
  if (IsMinutePeriod(period)) in.first_bar_of_day = IsFirstBarOfDay(*bars, index);
  in.highest_volume = MaxVolumeOfLast(*bars, index, kCapLookback);
  virtual_volume_ = ProjectVolume(in, clock);
  // Bar and date are set just for a positive result, so testing virtual_volume_ > 0 is enough to
  // know that the other two belong to it.
  if (virtual_volume_ > 0) {
    virtual_bar_ = index;
    virtual_date_ = date;
  }
}

void TStockCalculateAmount_V::Calculate() {
  if (DisplayedBars() == nullptr) return;
  // Must precede the base call, which reaches GetVolumeSeries of this class; in the other order
  // the averages would use the previous projection.
  Project();
  TStockCalculateAmount::Calculate();
}

std::string TStockCalculateAmount_V::GetTitle() { return NameTitle("虚拟成交量"); }
std::string TStockCalculateAmount_V::GetSwitchCaption() { return "虚拟成交量"; }

void TStockCalculateAmount_V::GetVolumeSeries(TDoubleArray& series) {
  TStockCalculateAmount::GetVolumeSeries(series);
  if (virtual_volume_ > 0 && virtual_bar_ >= 0 && virtual_bar_ < static_cast<int32_t>(series.size())) {
    // Replaces a single value, so each average whose window covers this bar follows the
    // projection. Volumes 100, 120, 60 with the last projected to 150 give a three-day average of
    // 123 instead of 93.
    series[static_cast<size_t>(virtual_bar_)] = static_cast<double>(virtual_volume_);
  }
}

void TStockCalculateAmount_V::GetDataTitles(int bar, TDataTitles& titles) {
  titles.clear();
  const RDataRecord_STK_DAY* d = BarOf(DisplayedBars(), bar);
  if (d == nullptr) return;
  const TColor color = IndicatorParams().DataColor;
  std::string projected = "-";
  // The stored date is compared as well as the index, because the list may have changed since
  // Calculate and another day's bar may now sit at that position. Other bars show "-".
  if (bar == virtual_bar_ && virtual_volume_ > 0 && BarDate(*d) == virtual_date_) {
    projected = FormatVolumeOfCode(d->code, true, 0, static_cast<double>(virtual_volume_));
  }
  titles.push_back({conv::Format("量(虚): %s ", {projected}), color});
  titles.push_back(
      {conv::Format("量: %s ", {FormatVolumeOfCode(d->code, true, 0, static_cast<double>(d->base.volume))}), color});
}

void TStockCalculateAmount_V::ScanRange() {
  TStockCalculateAmount::ScanRange();
  // The base scan sees the actual volumes, and the projection is larger than its bar's volume, so
  // without this step the outline could rise past the top. It counts only while its bar is
  // visible.
  if (virtual_volume_ > 0 && virtual_bar_ >= FirstIndex() && virtual_bar_ < EndIndex()) {
    WidenRange(0, static_cast<double>(virtual_volume_));
  }
}

void TStockCalculateAmount_V::DrawVolumeBars() {
  // The outline is drawn before the solid bars, so the actual volume covers its lower part and the
  // dotted remainder shows what is still expected.
  if (virtual_volume_ > 0 && virtual_bar_ >= FirstIndex() && virtual_bar_ < EndIndex()) {
    Canvas& c = ImageCanvas();
    const int column = virtual_bar_ - FirstIndex();
    c.SetPen({kProjectionColor, 1, PenStyle::kDot, PenMode::kCopy});
    c.SetBrushStyle(BrushStyle::kClear);
    c.Rectangle(BarBodyLeft(column), ValueToY(static_cast<double>(virtual_volume_)), BarBodyRight(column), ValueToY(0));
    c.SetPenStyle(PenStyle::kSolid);
  }
  TStockCalculateAmount::DrawVolumeBars();
}

// ---- TStockCalculate_VOL ---------------------------------------------------------

TStockCalculate_VOL::TStockCalculate_VOL(TPaneHost& chart) : TStockCalculate_LT(chart) { SetDivisor(1000); }

// Virtual on purpose: the methods of this class call it, so a derived pane that adds a condition
// switches off calculation, titles, curves and range together.
bool TStockCalculate_VOL::IsValid() const { return HasBars() && !series_.empty(); }

// Expects series_ to be filled already; a derived pane does that before calling this.
void TStockCalculate_VOL::Calculate() {
  if (IsValid()) CalculateLines(series_, false);
}

void TStockCalculate_VOL::GetDataTitles(int bar, TDataTitles& titles) {
  titles.clear();
  if (!IsValid() || bar < 0 || bar >= static_cast<int>(series_.size())) return;
  const RDataRecord_ZBCS& p = IndicatorParams();
  // Printed as a plain number without unit scaling. The averages follow in the same list, as this
  // class supplies no separate line titles.
  titles.push_back({conv::Format("量: %.0f ", {series_[static_cast<size_t>(bar)]}), p.DataColor});
  const RDataRecord_ZBZ* r = RecordOf(Output1(), bar);
  if (r == nullptr) return;
  for (int i = 0; i < kMALineCount; ++i) {
    const int32_t days = p.VolumeMALines.Days[i];
    if (days == 0) continue;
    titles.push_back({conv::Format("MA%d %d ", {days, r->VolumeMA[i]}), p.VolumeMALines.Colors[i]});
  }
}

double TStockCalculate_VOL::GetLineValue(int bar, int line) {
  const RDataRecord_ZBZ* r = RecordOf(Output1(), bar);
  if (r == nullptr || line < 0 || line >= kMALineCount) return 0;
  return static_cast<double>(r->VolumeMA[line]);
}

void TStockCalculate_VOL::DrawCurves() {
  if (!IsValid()) return;
  const TDoubleArray& series = series_;
  // A bar beyond the end of the series yields 0, whose y equals the base passed here, so DrawBars
  // skips it.
  DrawBars([&series](int b) { return b < static_cast<int>(series.size()) ? series[static_cast<size_t>(b)] : 0.0; },
           ValueToY(0));
  DrawVolumeLines();
}

void TStockCalculate_VOL::ScanRange() {
  if (!IsValid()) return;  // ComputeRange turns the untouched range into 0..0
  TStockCalculate_LT::ScanRange();
}

void TStockCalculate_VOL::UpdateRange(int bar) {
  // The series can be shorter than the displayed bars; those without a value leave the range
  // alone.
  if (bar < 0 || bar >= static_cast<int>(series_.size())) return;
  WidenRange(0, series_[static_cast<size_t>(bar)]);
  const RDataRecord_ZBZ* r = RecordOf(Output1(), bar);
  if (r == nullptr) return;
  const TLineSet<20>& lines = IndicatorParams().VolumeMALines;
  for (int i = 0; i < kMALineCount; ++i) {
    if (lines.Days[i] > 0) WidenRange(0, static_cast<double>(r->VolumeMA[i]));
  }
}

// ---- TStockCalculate_KPL ---------------------------------------------------------

TStockCalculate_KPL::TStockCalculate_KPL(TPaneHost& chart, int kind)
    : TStockCalculate_VOL(chart), kind_(std::clamp(kind, 0, 2)) {}

void TStockCalculate_KPL::SetStockCode(std::string_view code) {
  // Compared before the base call replaces the stored code. A new code may ask at the next tick,
  // while setting the same code again does not shorten the wait.
  if (code != StockCode()) last_request_ms_ = -1;
  TStockCalculate_VOL::SetStockCode(code);
}

bool TStockCalculate_KPL::IsValid() const { return Period() == kPeriodDay && TStockCalculate_VOL::IsValid(); }

void TStockCalculate_KPL::Calculate() {
  // Emptied for other periods too: the series then stays empty, IsValid is false and the base
  // Calculate does nothing.
  series_.clear();
  const TDayList* bars = DisplayedBars();
  if (bars != nullptr && Period() == kPeriodDay) {
    series_.reserve(bars->size());
    for (const auto& d : *bars) series_.push_back(static_cast<double>(OpeningVolumeOf(*d, kind_)));
  }
  TStockCalculate_VOL::Calculate();
}

// Sends a request without waiting for an answer; the series changes when Calculate next reads the
// updated day records.
void TStockCalculate_KPL::FlashTick() {
  TStockCalculate_VOL::FlashTick();
  const TChartServices& services = ChartServices();
  if (!g_opening_requester || !services.QuoteConnected || !services.QuoteConnected() || !IsValid()) return;
  const int64_t now = TickCountMs();
  // More than 30 whole seconds since the last request.
  if (last_request_ms_ >= 0 && (now - last_request_ms_) / 1000 <= kOpeningRequestIntervalMs / 1000) return;
  // Stored before the call, so a request that brings no reply also waits out the interval.
  last_request_ms_ = now;
  g_opening_requester(StockCode());
}

// Leaves out the connection state that FlashTick tests, so ticks are still wanted while
// disconnected and the request can go out once the connection is back.
bool TStockCalculate_KPL::WantsFlashSteps() const {
  return TStockCalculate_VOL::WantsFlashSteps() || (g_opening_requester && IsValid());
}

std::string TStockCalculate_KPL::GetTitle() {
  // The constructor clamps kind_ to 0..2, so it can index the name table without a check here.
  return NameTitle(conv::Format("开盘%s成交量", {kOpeningVolumeKinds[static_cast<size_t>(kind_)]}));
}

std::string TStockCalculate_KPL::GetSwitchCaption() {
  return std::string(kOpeningVolumeKinds[static_cast<size_t>(kind_)]);
}

// ---- TStockCalculateMoney --------------------------------------------------------

TStockCalculateMoney::TStockCalculateMoney(TPaneHost& chart) : TStockCalculate_LT(chart) {
  SetDivisor(1000);
  SizeLineTitleStrip();
}

void TStockCalculateMoney::Calculate() {
  const TDayList* bars = DisplayedBars();
  if (bars == nullptr) return;
  TDoubleArray series;
  series.reserve(bars->size());
  for (const auto& d : *bars) series.push_back(static_cast<double>(d->base.amount));
  // The flag sends the averages to AmountMA. The titles, line values and range of this pane pass
  // true as well; a mismatch would make them read the volume fields.
  CalculateLines(series, true);
}

std::string TStockCalculateMoney::GetTitle() { return NameTitle("成交额"); }
std::string TStockCalculateMoney::GetSwitchCaption() { return "成交额"; }

void TStockCalculateMoney::GetDataTitles(int bar, TDataTitles& titles) { GetFlowDataTitles(bar, true, titles); }

std::string TStockCalculateMoney::FormatValue(double v) const {
  return FormatFlow(CodeOfText(StockCode()), v, true);
}

void TStockCalculateMoney::GetLineTitles(int bar, TDataTitles& titles) { GetFlowLineTitles(bar, true, titles); }

double TStockCalculateMoney::GetLineValue(int bar, int line) { return GetFlowLineValue(bar, line, true); }

void TStockCalculateMoney::DrawCurves() {
  DrawFlowBars(true);
  // The amount pane has no line set of its own: day counts and colours come from the volume
  // averages, and the values from this class's GetLineValue.
  DrawVolumeLines();
  Overlays().DrawLineTitleFrame(ImageCanvas());
}

void TStockCalculateMoney::UpdateRange(int bar) { UpdateFlowRange(bar, true); }

void TStockCalculateMoney::DrawCursorValues(int x) {
  TStockCalculate::DrawCursorValues(x);
  if (Items() != nullptr) Items()->LineTitleStrip.DrawTitles(x);
}

// ---- registration ----------------------------------------------------------------

void RegisterVolumePanes() {
  RegisterPaneClass("TStockCalculateAmount",
                    [](TPaneHost& chart, int) { return std::make_unique<TStockCalculateAmount>(chart); });
  RegisterPaneClass("TStockCalculateAmount_V",
                    [](TPaneHost& chart, int) { return std::make_unique<TStockCalculateAmount_V>(chart); });
  // One class name serves three pane types, told apart by kind; the other factories ignore that
  // argument. The two base classes are not registered because they are not panes in themselves.
  RegisterPaneClass("TStockCalculate_KPL",
                    [](TPaneHost& chart, int kind) { return std::make_unique<TStockCalculate_KPL>(chart, kind); });
  RegisterPaneClass("TStockCalculateMoney",
                    [](TPaneHost& chart, int) { return std::make_unique<TStockCalculateMoney>(chart); });
}

}  // namespace qa

// The hook slots of this file (see core/HookCensus.h).
namespace qa {
namespace {
// The constant exists so that its initializer registers the slots during static initialization.
// Its probes read the globals when they are called, so they report hooks installed later; the plus
// sign turns each lambda into a plain function pointer.
[[maybe_unused]] const bool kHookSlotsOfVolumePanes = RegisterHookSlots({
    {"VirtualVolumeSource.TradeMoment", THookOwner::kStartUp, +[] { return static_cast<bool>(g_virtual_source.TradeMoment); }, ""},
    {"VirtualVolumeSource.AuctionVolume", THookOwner::kStartUp, +[] { return static_cast<bool>(g_virtual_source.AuctionVolume); }, ""},
    {"OpeningVolumeRequester", THookOwner::kMainWindow, +[] { return static_cast<bool>(g_opening_requester); }, ""},
});
}  // namespace
}  // namespace qa
