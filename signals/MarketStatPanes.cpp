/*
 * Computes and draws the statistic panes of a chart: market-wide day counts, margin balances,
 * auction volumes and per-stock buy, sell and wait counts. Choosing a stock code may start a data
 * request. Calculate then lines up cached data with the bars, one record per bar at the same
 * index. The range methods set the value scale from those records, and DrawCurves and the title
 * methods read the same vectors, so Calculate and the range step must have run first. A refresher
 * held by a pane reselects and redraws it when its data source reports an update, and the install
 * functions at the end register the pane classes by name.
 */
#include "signals/MarketStatPanes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "chart/ChartServices.h"
#include "chart/DrawItemZB.h"
#include "chart/SignalSubsystem.h"
#include "core/DayList.h"
#include "core/Log.h"
#include "core/Period.h"
#include "core/StockCode.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/LineSections.h"
#include "core/settings/SignalSections.h"
#include "platform/Clock.h"
#include "platform/Conventions.h"
#include "platform/gfx/Canvas.h"
#include "quote/DataManager.h"
#include "quote/DywqRecords.h"
#include "quote/FileCaches.h"
#include "quote/GlobalAccessors.h"
#include "quote/HistoryProtocols.h"
#include "quote/LogicCaches.h"
#include "quote/RecordHelpers.h"
#include "quote/ReplyCaches.h"
#include "quote/RequestCommandSet.h"
#include "quote/StockProtocols.h"
#include "quote/VolumeEstimates.h"
#include "signals/DywqLabelPanes.h"

namespace qa {

namespace {

// Minimum gap between two market requests of the same pane, measured on the steady clock so that
// changes of the wall clock do not affect it.
constexpr int64_t kMarketAskIntervalMs = 20000;
constexpr const char* kMarketCode = "000000";
constexpr int kScrqKind = 47;
constexpr int kJztjKind = 70;
constexpr int kStatMargin = 10;
constexpr size_t kMarginTitleWidth = 12;
constexpr size_t kJztjTitleWidth = 14;
constexpr TColor kScrqColors[4] = {65535, 8421376, 8421504, 16711935};
// Entry 0 colours the date. Class c then uses entry 1 + 2c for its upward curve and 2 + 2c for its
// downward one, so class 2 takes entries 5 and 6. Adding a class means adding two colours here and
// one name below.
constexpr TColor kJztjColors[11] = {16777215, 16777088, 8421631, 65535, 32896, 16711935,
                                    16777215, 65280,    255,     8421376, 128};
constexpr const char* kJztjClassNames[5] = {"", "(<0)", "(<20)", "(>80)", "(>100)"};
constexpr const char* kGddrqPeriods[4] = {"1日", "2日", "3日", "120分钟"};

// Builds the value byte by byte, low byte first, so the result depends on neither the host's byte
// order nor the alignment of p: bytes 0x34 0x12 give 0x1234.
uint16_t StatU16At(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
void StatPutU16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v & 0xFF);
  p[1] = static_cast<uint8_t>(v >> 8);
}

// Returns the dates in bar order, so a vector filled from them has the same indices as the bars. A
// null list gives an empty vector, and loops over it do nothing.
std::vector<int32_t> StatKeyDates(const TDayList* bars) {
  std::vector<int32_t> dates;
  if (bars == nullptr) return dates;
  dates.reserve(bars->size());
  for (const auto& d : *bars) dates.push_back(d->key_date);
  return dates;
}

// Gives null for a missing list or an index outside it, so callers test the result instead of the
// bounds. The list keeps ownership of the bar.
const RDataRecord_STK_DAY* StatBarOf(const TDayList* bars, int index) {
  if (bars == nullptr || index < 0 || index >= static_cast<int>(bars->size())) return nullptr;
  return (*bars)[static_cast<size_t>(index)].get();
}

std::string StatFormat(std::string_view format, std::initializer_list<conv::FormatArg> args) {
  return conv::Format(format, args);
}

// The state caption when the bar's key date is the state's date.
void AddStatStateTitle(const RCalcStateText& state, int32_t key_date, TColor color, TDataTitles& titles) {
  if (!state.Text.empty() && state.Date == key_date) titles.push_back({state.Text, color});
}

// Null when no request command set exists, so callers must test the result before using it.
IRequestCommandHost* StatCommandHost() {
  TRequestCommandSet* set = GetRequestCommands();
  return set != nullptr ? &set->Host() : nullptr;
}

}  // namespace

// ---- records -----------------------------------------------------------------------------

TScrqDay DecodeScrqDay(const RStockDatas_SCRQ& r) {
  // The record's key carries the date, and the six counts follow in the data bytes as 16-bit
  // values at offsets 0, 2, 4, 6, 8 and 10.
  TScrqDay d;
  d.date = r.key;
  d.stocks = StatU16At(r.data);
  d.up = StatU16At(r.data + 2);
  d.down = StatU16At(r.data + 4);
  d.strength3 = StatU16At(r.data + 6);
  d.strength7 = StatU16At(r.data + 8);
  d.strength10 = StatU16At(r.data + 10);
  return d;
}

// Inverse of DecodeScrqDay. The order of the array below decides the offsets, so it has to change
// together with the decoder. Starting from r{} leaves bytes that are not written at zero.
RStockDatas_SCRQ EncodeScrqDay(const TScrqDay& d) {
  RStockDatas_SCRQ r{};
  r.key = d.date;
  const uint16_t v[6] = {d.stocks, d.up, d.down, d.strength3, d.strength7, d.strength10};
  for (int i = 0; i < 6; ++i) StatPutU16(r.data + 2 * i, v[i]);
  return r;
}

// Gives the four curve values: up per down, then strength3 in percent, and strength7 and
// strength10 in per mille of all stocks. A zero divisor yields 0 rather than infinity or NaN.
// Before rounding, 1200 up and 800 down give 1.5, and with 4000 stocks a strength3 of 50 gives
// 1.25 and a strength7 of 10 gives 2.5.
std::array<double, 4> ScrqLineValues(const TScrqDay& d) {
  auto ratio = [](double a, double b, double times) { return b == 0 ? 0.0 : RoundToDigits(a / b * times, -2); };
  return {ratio(d.up, d.down, 1), ratio(d.strength3, d.stocks, 100), ratio(d.strength7, d.stocks, 1000),
          ratio(d.strength10, d.stocks, 1000)};
}

// The total sits at offset 0, the five upward counts at 2 to 11 and the five downward counts at 12
// to 21. Class 3, for example, is read from offsets 8 and 18.
TJztjDay DecodeJztjDay(const RDataRecords_KDJ2_JZTJ& r) {
  TJztjDay d;
  d.date = r.code;
  d.total = StatU16At(r.data);
  for (int c = 0; c < 5; ++c) {
    d.up[c] = StatU16At(r.data + 2 + 2 * c);
    d.down[c] = StatU16At(r.data + 12 + 2 * c);
  }
  return d;
}

// Inverse of DecodeJztjDay; both use the same offset formulas and must be changed together.
RDataRecords_KDJ2_JZTJ EncodeJztjDay(const TJztjDay& d) {
  RDataRecords_KDJ2_JZTJ r{};
  r.code = d.date;
  StatPutU16(r.data, d.total);
  for (int c = 0; c < 5; ++c) {
    StatPutU16(r.data + 2 + 2 * c, d.up[c]);
    StatPutU16(r.data + 12 + 2 * c, d.down[c]);
  }
  return r;
}

// Turns the stored pair into amounts. The close is held in thousandths, so a close of 12500 is a
// price of 12.5, and a lending quantity of 2000 is worth 25000. With financing of 100000 the net
// is 75000.
RStockDatas_RZRQ_Calc MarginOfBar(const RDataRecord_STK_DAY& bar) {
  // The section keeps the received bytes: two little-endian doubles.
  double financing = 0, quantity = 0;
  std::memcpy(&financing, bar.rzrq, sizeof financing);
  std::memcpy(&quantity, reinterpret_cast<const uint8_t*>(bar.rzrq) + 8, sizeof quantity);
  // A NaN or infinity here would spread through Net into the moving averages and the value scale,
  // so such figures count as 0.
  if (!std::isfinite(financing)) financing = 0;
  if (!std::isfinite(quantity)) quantity = 0;
  RStockDatas_RZRQ_Calc c;
  c.Financing = financing;
  c.Lending = bar.base.close / 1000.0 * quantity;
  c.Net = c.Financing - c.Lending;
  return c;
}

// Writes the layout that MarginOfBar reads. The second figure is a quantity, not an amount,
// because the close price is applied on reading.
void SetMarginOfBar(RDataRecord_STK_DAY& bar, double financing, double lending_quantity) {
  std::memcpy(bar.rzrq, &financing, sizeof financing);
  std::memcpy(reinterpret_cast<uint8_t*>(bar.rzrq) + 8, &lending_quantity, sizeof lending_quantity);
}

// Picks one divisor from the larger magnitude of the two limits, so a large negative balance
// counts as much as a positive one: -3e8 and 5e6 give 100000000. The limits are exclusive, so
// exactly 1e8 still gives 10000.
double MarginUnit(double low, double high) {
  const double m = std::max(std::fabs(low), std::fabs(high));
  if (m > 1e8) return 100000000;
  if (m > 1e4) return 10000;
  return 1;
}

// A unit below 2 means no scaling, which covers the unit of 1 from MarginUnit. 250000000 with a
// unit of 100000000 becomes 2.5.
double ScaleByUnit(double v, double unit) { return RoundToDigits(unit >= 2 ? v / unit : v, -2); }

// Requests one kind of statistic for the market code, and returns true if the request was issued.
// It refuses when there is no host, no connection, the cache already has records, or the last
// request is 20000 ms old or less. A negative last_ms skips the interval test, which lets a first
// request through at once.
bool AskMarketStatistics(int kind, bool cache_empty, int64_t& last_ms) {
  IRequestCommandHost* host = StatCommandHost();
  if (host == nullptr || !host->IsConnected() || !cache_empty) return false;
  const int64_t now = GetClock().SteadyMs();
  if (last_ms >= 0 && now - last_ms <= kMarketAskIntervalMs) return false;
  // The time is stored only when a request goes out, so a refused call does not lengthen the wait.
  last_ms = now;
  host->Protocols().STKDATA().Request(0, kMarketCode, kind, 0, 0, 0, false);
  return true;
}

void TPaneRefresher::Update(TDataSourceE* /*source*/) {
  // The reaction is the same whichever source reports the update, so the source argument is not
  // needed. The pane is held by reference and has to outlive its refresher.
  pane_.SelectDisplayed();
  pane_.RedrawImage();
}

// ---- TStockCalculate_DayStat ---------------------------------------------------------------

void TStockCalculate_DayStat::Layout() {
  TStockCalculate::Layout();
  // Divides the plot into five grid rows, so a height of 250 gives a spacing of 50. The clamp
  // keeps the spacing from turning negative when the pane is too low to leave any plot area.
  SetGridSpacing(std::max(PlotHeight(), 0) / 5.0);
}

// These statistics are matched to bars by calendar date, which fits only bars that each stand for
// one day. For other periods Calculate leaves the records empty.
bool TStockCalculate_DayStat::Ready() const { return Period() == kPeriodDay && HasBars(); }

// Requires one record per displayed bar. If the bars have changed since the last Calculate, say
// 121 bars against 120 records, indices no longer correspond and the pane draws and titles nothing
// until it is recalculated.
bool TStockCalculate_DayStat::DrawReady(size_t records) const {
  return Ready() && records == static_cast<size_t>(DisplayedCount());
}

// Yields the half-open range [first, end) of bar indices, cut to the displayed bars. Once
// DrawReady has passed, every index in it is also valid for the records. The range can be empty.
void TStockCalculate_DayStat::VisibleRange(int32_t& first, int32_t& end) const {
  first = std::max(FirstIndex(), 0);
  end = std::min(EndIndex(), DisplayedCount());
}

// Draws one curve as separate segments, each from bar b - 1 to bar b, so that a segment can be
// dropped without disturbing its neighbours. value and joined receive bar indices, while
// BarCenterX takes a column counted from FirstIndex(). If FirstIndex() is -5, bar 0 lands in
// column 5.
template <class Value, class Joined>
void TStockCalculate_DayStat::DrawSegments(TColor color, Value value, Joined joined) {
  int32_t first = 0, end = 0;
  VisibleRange(first, end);
  Canvas& c = ImageCanvas();
  c.SetPen({color, 1, PenStyle::kSolid, PenMode::kCopy});
  for (int32_t b = first + 1; b < end; ++b) {
    // A refused pair leaves a gap, and the next accepted pair starts with its own MoveTo.
    if (!joined(b - 1, b)) continue;
    c.MoveTo(BarCenterX(b - 1 - FirstIndex()), ValueToY(value(b - 1)));
    c.LineTo(BarCenterX(b - FirstIndex()), ValueToY(value(b)));
  }
}

// ---- TStockCalculate_SCRQ ------------------------------------------------------------------

TStockCalculate_SCRQ::TStockCalculate_SCRQ(TPaneHost& chart)
    : TStockCalculate_DayStat(chart), refresher_(*this, *DataManager().GetStockData_SCRQ()) {}

// The request goes out for the whole market, not for the given code, so switching stocks with a
// filled cache sends nothing. A refused request needs no handling here: a later call tries again.
void TStockCalculate_SCRQ::SetStockCode(std::string_view code) {
  TStockCalculate::SetStockCode(code);
  (void)AskMarketStatistics(kScrqKind, DataManager().GetStockData_SCRQ()->List().Count() == 0, last_ask_ms_);
}

void TStockCalculate_SCRQ::Calculate() {
  // Captions, records and lines are emptied before the early return, so a change of period or an
  // empty cache leaves nothing of the previous result behind.
  ClearCalcStateText(CalcStateText());
  records_.clear();
  for (auto& line : lines_) line.clear();
  const TStockList_SCRQ& cache = DataManager().GetStockData_SCRQ()->List();
  if (!Ready() || cache.Count() == 0) return;
  // A date without a cached record still adds a zero day, because DrawReady and the drawing code
  // depend on one entry per bar. Skipping it would shift later days onto the wrong bars.
  for (int32_t date : StatKeyDates(DisplayedBars())) {
    const RStockDatas_SCRQ* r = cache.FindRecord(date);
    TScrqDay day = r != nullptr ? DecodeScrqDay(*r) : TScrqDay{};
    // Set for found and missing records alike, so the title can show the date even when the day
    // has no data.
    day.date = date;
    records_.push_back(day);
    const std::array<double, 4> v = ScrqLineValues(day);
    for (int i = 0; i < 4; ++i) lines_[static_cast<size_t>(i)].push_back(v[static_cast<size_t>(i)]);
  }
  CalcStateTextOfKind(kStateKind, CalcStateText());
}

// Line numbers follow the order of ScrqLineValues. Bars or lines outside the stored values read as
// 0, so callers need no bounds check of their own.
double TStockCalculate_SCRQ::LineValue(int bar, int line) const {
  if (line < 0 || line >= 4 || bar < 0) return 0;
  const auto& values = lines_[static_cast<size_t>(line)];
  return static_cast<size_t>(bar) < values.size() ? values[static_cast<size_t>(bar)] : 0;
}

void TStockCalculate_SCRQ::UpdateRange(int bar) {
  if (!DrawReady(records_.size())) {
    SetMinValue(-10);
    SetMaxValue(10);
    return;
  }
  SetMinValue(-10);
  if (MaxValue() < 10) SetMaxValue(10);
  for (int line = 0; line < 4; ++line) {
    const double v = LineValue(bar, line);
    if (v > MaxValue()) SetMaxValue(v);
  }
}

void TStockCalculate_SCRQ::DrawCurves() {
  if (!DrawReady(records_.size())) return;
  for (int line = 0; line < 4; ++line) {
    // A day with zero stocks holds no data, and its ratios of 0 would pull the curve down to the
    // zero level. Both segments touching it are left out: stock counts of 4000, 0 and 4100 on
    // three bars draw no segment at all.
    DrawSegments(
        kScrqColors[line], [&](int b) { return LineValue(b, line); },
        [&](int a, int b) {
          return records_[static_cast<size_t>(a)].stocks != 0 && records_[static_cast<size_t>(b)].stocks != 0;
        });
  }
}

void TStockCalculate_SCRQ::GetDataTitles(int bar, TDataTitles& titles) {
  titles.clear();
  if (!DrawReady(records_.size()) || bar < 0 || bar >= static_cast<int>(records_.size())) return;
  const TScrqDay& d = records_[static_cast<size_t>(bar)];
  // Taken from the stored lines rather than computed again, so the titles show the values the
  // curves were drawn from.
  const std::array<double, 4> v = {LineValue(bar, 0), LineValue(bar, 1), LineValue(bar, 2), LineValue(bar, 3)};
  auto add = [&](std::string text, TColor color) { titles.push_back({text + "  ", color}); };
  add(StatFormat("%d", {d.date}), 16777215);
  add(StatFormat("股票 %d", {int32_t{d.stocks}}), 16777215);
  add(StatFormat("上涨 %d", {int32_t{d.up}}), 255);
  add(StatFormat("下跌 %d", {int32_t{d.down}}), 32768);
  // The percent and per mille signs have to agree with the factors 100 and 1000 in ScrqLineValues.
  // A doubled percent sign in a format prints as one.
  add(StatFormat("多空 %.2f", {v[0]}), kScrqColors[0]);
  add(StatFormat("力道3 %.2f%%", {v[1]}), kScrqColors[1]);
  add(StatFormat("力道7 %.2f‰", {v[2]}), kScrqColors[2]);
  add(StatFormat("力道10 %.2f‰", {v[3]}), kScrqColors[3]);
  AddStatStateTitle(CalcStateText(), d.date, IndicatorParams().DataColor, titles);
}

// ---- TStockCalculate_RZRQ ------------------------------------------------------------------

void TStockCalculate_RZRQ::Calculate() {
  records_.clear();
  averages_.clear();
  // The margin figures are stored in the bars themselves, so there is no cache to search, and
  // record i belongs to bar i of this list.
  const TDayList& bars = PeriodBars();
  if (Period() != kPeriodDay || bars.empty()) return;
  records_.reserve(bars.size());
  std::vector<double> nets;
  nets.reserve(bars.size());
  for (const auto& d : bars) {
    records_.push_back(MarginOfBar(*d));
    nets.push_back(records_.back().Net);
  }
  const TMALineSet& lines = IndicatorParams().MALines;
  // Lines with a day count of zero or less are skipped, which closes up the indices: day counts of
  // 5, 0 and 20 give averages_[0] for 5 and averages_[1] for 20. Line numbers used elsewhere in
  // this class are positions in averages_, not in the settings. At most ten averages are kept.
  for (int i = 0; i < TMALineSet::kLines && averages_.size() < 10; ++i) {
    if (lines.Days[i] <= 0) continue;
    RDataRecords_RZRQ_Avg avg;
    avg.Days = lines.Days[i];
    avg.Color = lines.Colors[i];
    avg.Values = MovingAverageD(nets, lines.Days[i]);
    averages_.push_back(std::move(avg));
  }
}

// The averages are stored unscaled and divided on reading by unit_, so ScanRange must have chosen
// the unit before these values are drawn.
double TStockCalculate_RZRQ::GetLineValue(int bar, int line) {
  if (line < 0 || line >= static_cast<int>(averages_.size()) || bar < 0) return 0;
  const auto& values = averages_[static_cast<size_t>(line)].Values;
  return static_cast<size_t>(bar) < values.size() ? ScaleByUnit(values[static_cast<size_t>(bar)], unit_) : 0;
}

// Works in three steps: find the extremes of the raw values, choose the unit from them, then scale
// the limits. Extremes of -2e7 and 3.5e8 give a unit of 100000000 and a range of -0.2 to 3.5. The
// curves must be scaled with the same unit_, or they would not fit this range.
void TStockCalculate_RZRQ::ScanRange() {
  unit_ = 1;
  SetMinValue(0);
  SetMaxValue(0);
  if (records_.empty()) return;
  const int32_t first = std::max(FirstIndex(), 0);
  const int32_t end = std::min<int32_t>(EndIndex(), static_cast<int32_t>(records_.size()));
  // Starting both at 0 keeps the zero level inside the range even when all balances have the same
  // sign.
  double low = 0, high = 0;
  for (int32_t b = first; b < end; ++b) {
    const double net = records_[static_cast<size_t>(b)].Net;
    low = std::min(low, net);
    high = std::max(high, net);
    for (const auto& avg : averages_) {
      // An average is checked against its own length, since it is a separate vector from the
      // records.
      if (static_cast<size_t>(b) < avg.Values.size()) {
        low = std::min(low, avg.Values[static_cast<size_t>(b)]);
        high = std::max(high, avg.Values[static_cast<size_t>(b)]);
      }
    }
  }
  unit_ = MarginUnit(low, high);
  SetMinValue(ScaleByUnit(low, unit_));
  SetMaxValue(ScaleByUnit(high, unit_));
}

void TStockCalculate_RZRQ::DrawCurves() {
  if (records_.empty()) return;
  const int32_t first = std::max(FirstIndex(), 0);
  const int32_t end = std::min<int32_t>(EndIndex(), static_cast<int32_t>(records_.size()));
  Canvas& c = ImageCanvas();
  c.SetPen({IndicatorParams().DrawLineColor, 1, PenStyle::kSolid, PenMode::kCopy});
  // Begins at the second visible bar because each step draws back to the one before. Net is scaled
  // here exactly as the range limits were.
  for (int32_t b = first + 1; b < end; ++b) {
    c.MoveTo(BarCenterX(b - 1 - FirstIndex()), ValueToY(ScaleByUnit(records_[static_cast<size_t>(b - 1)].Net, unit_)));
    c.LineTo(BarCenterX(b - FirstIndex()), ValueToY(ScaleByUnit(records_[static_cast<size_t>(b)].Net, unit_)));
  }
  // The position in averages_ serves as the line number, matching the index that GetLineValue
  // expects.
  for (size_t i = 0; i < averages_.size(); ++i) DrawLineSeries(static_cast<int>(i), averages_[i].Color, false, 1);
  Overlays().DrawLineTitleFrame(c);
}

void TStockCalculate_RZRQ::GetDataTitles(int bar, TDataTitles& titles) {
  titles.clear();
  if (records_.empty() || bar < 0 || bar >= static_cast<int>(records_.size())) return;
  // The records come from the period bars but the date from the displayed ones, so the lookup may
  // find no bar. The date then shows as 0 while the amounts are still listed.
  const RDataRecord_STK_DAY* d = StatBarOf(DisplayedBars(), bar);
  const RStockDatas_RZRQ_Calc& r = records_[static_cast<size_t>(bar)];
  const RDataRecord_ZBCS& p = IndicatorParams();
  titles.push_back({PadRight(StatFormat("%d", {d != nullptr ? d->key_date : 0}), kMarginTitleWidth), p.DataColor});
  const std::pair<const char*, double> parts[3] = {
      {"融资融券净额", r.Net}, {"融资余额", r.Financing}, {"融券余额", r.Lending}};
  // The amounts are passed unscaled, because FormatAmountShort produces the shortened text;
  // dividing by unit_ first would shrink them twice.
  for (const auto& [name, value] : parts) {
    titles.push_back({PadRight(StatFormat("%s %s元 ", {name, FormatAmountShort(0, value)}), kMarginTitleWidth),
                      p.DrawLineColor});
  }
}

void TStockCalculate_RZRQ::GetLineTitles(int bar, TDataTitles& titles) {
  titles.clear();
  if (bar < 0) return;
  // Shows the raw average, not the scaled value of GetLineValue, for the same reason as the
  // amounts in GetDataTitles. A bar beyond the end of an average shows 0.
  for (const auto& avg : averages_) {
    const double v = static_cast<size_t>(bar) < avg.Values.size() ? avg.Values[static_cast<size_t>(bar)] : 0;
    titles.push_back({PadRight(StatFormat("MA%d %s元 ", {avg.Days, FormatAmountShort(0, v)}), kMarginTitleWidth), avg.Color});
  }
}

// ---- TStockCalculate_KDJ2_JZTJ -------------------------------------------------------------

TStockCalculate_KDJ2_JZTJ::TStockCalculate_KDJ2_JZTJ(TPaneHost& chart)
    : TStockCalculate_DayStat(chart), refresher_(*this, *DataManager().GetStockData_KDJ2_JZTJ()) {
  SetTopMargin(kStatMargin);
  SetBottomMargin(kStatMargin);
}

// Like the SCRQ pane, this asks for the whole market whatever the code. The pane has its own
// last_ask_ms_, so the two kinds of request do not hold each other back.
void TStockCalculate_KDJ2_JZTJ::SetStockCode(std::string_view code) {
  TStockCalculate::SetStockCode(code);
  (void)AskMarketStatistics(kJztjKind, DataManager().GetStockData_KDJ2_JZTJ()->List().Count() == 0, last_ask_ms_);
}

void TStockCalculate_KDJ2_JZTJ::Calculate() {
  records_.clear();
  const TStockList_KDJ2_JZTJ& cache = DataManager().GetStockData_KDJ2_JZTJ()->List();
  if (!Ready() || cache.Count() == 0) return;
  for (int32_t date : StatKeyDates(DisplayedBars())) {
    // The search key is a zeroed record with just the date filled in. Find reports the position
    // through index, which is used only when it returns true; otherwise a zero day keeps the
    // records level with the bars.
    RDataRecords_KDJ2_JZTJ key{};
    key.code = date;
    int index = 0;
    TJztjDay day = cache.Find(key, index) ? DecodeJztjDay(*cache.Items(index)) : TJztjDay{};
    day.date = date;
    records_.push_back(day);
  }
}

// Side 0 selects the upward count and any other value the downward one, each as a share of the
// day's total. With a total of 4000, a count of 300 is 7.5 percent. An invalid bar or class reads
// as 0.
double TStockCalculate_KDJ2_JZTJ::LineValue(int bar, int c, int side) const {
  if (bar < 0 || bar >= static_cast<int>(records_.size()) || c < 0 || c >= 5) return 0;
  const TJztjDay& d = records_[static_cast<size_t>(bar)];
  return PercentOf(d.total, side == 0 ? d.up[c] : d.down[c]);
}

// The curves are percentages, so the scale is fixed and does not move as the chart is scrolled.
void TStockCalculate_KDJ2_JZTJ::ScanRange() {
  SetMinValue(0);
  SetMaxValue(100);
}

void TStockCalculate_KDJ2_JZTJ::DrawCurves() {
  if (!DrawReady(records_.size())) return;
  for (int c = 0; c < 5; ++c) {
    for (int side = 0; side < 2; ++side) {
      // The colour index follows the layout of kJztjColors: class 2, side 1 gives 6. All
      // neighbouring bars are joined, so a day without a record does not interrupt the curve here,
      // unlike in the SCRQ pane.
      DrawSegments(
          kJztjColors[1 + 2 * c + side], [&](int b) { return LineValue(b, c, side); },
          [](int, int) { return true; });
    }
  }
}

void TStockCalculate_KDJ2_JZTJ::GetDataTitles(int bar, TDataTitles& titles) {
  titles.clear();
  if (!DrawReady(records_.size()) || bar < 0 || bar >= static_cast<int>(records_.size())) return;
  const TJztjDay& d = records_[static_cast<size_t>(bar)];
  titles.push_back({PadRight(StatFormat("%d ", {d.date}), kJztjTitleWidth), kJztjColors[0]});
  for (int c = 0; c < 5; ++c) {
    // The class name becomes part of the format string, so a percent sign in kJztjClassNames would
    // be read as the start of a conversion.
    const std::string up = std::string("向上") + kJztjClassNames[c] + " %s ";
    const std::string down = std::string("向下") + kJztjClassNames[c] + " %s ";
    titles.push_back(
        {PadRight(StatFormat(up, {FormatPercentOf(d.total, d.up[c])}), kJztjTitleWidth), kJztjColors[1 + 2 * c]});
    titles.push_back(
        {PadRight(StatFormat(down, {FormatPercentOf(d.total, d.down[c])}), kJztjTitleWidth), kJztjColors[2 + 2 * c]});
  }
}

// ---- TStockCalculate_RQTJ ------------------------------------------------------------------

TStockCalculate_RQTJ::TStockCalculate_RQTJ(TPaneHost& chart, std::string first_caption, std::string second_caption)
    : TStockCalculate_DayStat(chart),
      first_caption_(std::move(first_caption)),
      second_caption_(std::move(second_caption)),
      refresher_(*this, MarketStatisticsSource()) {
  SetTopMargin(kStatMargin);
  SetBottomMargin(kStatMargin);
}

// Shared by the two panes that differ in cache, captions and state text. Kind 37 selects the ZXRQ
// cache and any other value the YJRQ cache; the callers pass 37 and 42. The same number picks the
// state caption, which is cleared first so that an early return leaves no old text.
void TStockCalculate_RQTJ::CalculateFrom(int kind) {
  ClearCalcStateText(CalcStateText());
  records_.clear();
  if (!Ready()) return;
  TStockData_ZXRQ* cache = kind == 37 ? DataManager().GetStockData_ZXRQ_ZXRQ() : DataManager().GetStockData_ZXRQ_YJRQ();
  BuildZxrqRecords(StatKeyDates(DisplayedBars()), cache->List(), records_);
  CalcStateTextOfKind(kind, CalcStateText());
}

void TStockCalculate_RQTJ::ScanRange() {
  SetMinValue(0);
  SetMaxValue(0);
  if (!DrawReady(records_.size())) return;
  int32_t first = 0, end = 0;
  VisibleRange(first, end);
  if (first >= end) return;
  // The range grows from a visible value instead of from 0, so the curves fill the pane even when
  // the counts are far from zero. Pairs of 800/750 and 900/700 give a range of 700 to 900. With no
  // usable or visible records the range stays 0 to 0.
  const double start = records_[static_cast<size_t>(first)].first;
  SetMinValue(start);
  SetMaxValue(start);
  for (int32_t b = first; b < end; ++b) {
    const RDataRecords_ZXRQ& r = records_[static_cast<size_t>(b)];
    WidenRange(std::min(r.first, r.second), std::max(r.first, r.second));
  }
}

void TStockCalculate_RQTJ::DrawCurves() {
  if (!DrawReady(records_.size())) return;
  const RDataRecord_ZBCS& p = IndicatorParams();
  // A day with a total of 0 has no data, so the curves break on both sides of it instead of
  // running through its counts.
  auto joined = [&](int a, int b) {
    return records_[static_cast<size_t>(a)].total != 0 && records_[static_cast<size_t>(b)].total != 0;
  };
  DrawSegments(p.BuyColor, [&](int b) { return static_cast<double>(records_[static_cast<size_t>(b)].first); }, joined);
  DrawSegments(p.SaleColor, [&](int b) { return static_cast<double>(records_[static_cast<size_t>(b)].second); }, joined);
}

void TStockCalculate_RQTJ::GetDataTitles(int bar, TDataTitles& titles) {
  titles.clear();
  if (!DrawReady(records_.size()) || bar < 0 || bar >= static_cast<int>(records_.size())) return;
  const RDataRecords_ZXRQ& r = records_[static_cast<size_t>(bar)];
  const RDataRecord_ZBCS& p = IndicatorParams();
  titles.push_back({StatFormat("%d", {r.date}) + "  ", p.DataColor});
  titles.push_back({StatFormat("股票总数 %d", {int32_t{r.total}}) + "  ", p.DataColor});
  titles.push_back({StatFormat("%s %d", {first_caption_, int32_t{r.first}}) + "  ", p.BuyColor});
  titles.push_back({StatFormat("%s %d", {second_caption_, int32_t{r.second}}) + "  ", p.SaleColor});
  AddStatStateTitle(CalcStateText(), r.date, p.DataColor, titles);
}

namespace {
// Does nothing when the host or the command is missing, so the panes can pass on whatever the data
// manager returns without testing it.
void RunStatDateCommand(TDataCommand_RQTJ* command) {
  IRequestCommandHost* host = StatCommandHost();
  if (host != nullptr && command != nullptr) RunDateStatCommand(*host, *command);
}
}  // namespace

void TStockCalculate_ZXRQ::SetStockCode(std::string_view code) {
  TStockCalculate::SetStockCode(code);
  // Runs the date command belonging to the cache that CalculateFrom(37) reads. The command and the
  // kind have to stay paired, or the pane would request one data set and show another.
  RunStatDateCommand(DataManager().GetDataCommand_RQTJ_ZXRQ());
}

void TStockCalculate_ZXRQ::Calculate() { CalculateFrom(37); }

void TStockCalculate_YJJBRQ::SetStockCode(std::string_view code) {
  TStockCalculate::SetStockCode(code);
  RunStatDateCommand(DataManager().GetDataCommand_RQTJ_YJRQ());
}

// 42 takes the second branch in CalculateFrom, the cache paired with the command run above.
void TStockCalculate_YJJBRQ::Calculate() { CalculateFrom(42); }

// ---- TStockCalculate_DYWQ_GDDRQ ------------------------------------------------------------

TStockCalculate_DYWQ_GDDRQ::TStockCalculate_DYWQ_GDDRQ(TPaneHost& chart)
    : TStockCalculate_DayStat(chart), refresher_(*this, MarketStatisticsSource()) {
  SetTopMargin(kStatMargin);
  SetBottomMargin(kStatMargin);
}

void TStockCalculate_DYWQ_GDDRQ::SetStockCode(std::string_view code) {
  TStockCalculate::SetStockCode(code);
  RunStatDateCommand(DataManager().GetDataCommand_RQTJ_GDDRQ());
}

void TStockCalculate_DYWQ_GDDRQ::Calculate() {
  ClearCalcStateText(CalcStateText());
  records_.clear();
  if (!Ready()) return;
  // The builder receives the bar dates in display order, and DrawReady later checks that it
  // delivered exactly one record per bar.
  BuildGddrqRecords(StatKeyDates(DisplayedBars()), DataManager().GetStockData_DYWQ_GDDRQ()->List(), records_);
  CalcStateTextOfKind(43, CalcStateText());
}

void TStockCalculate_DYWQ_GDDRQ::ScanRange() {
  SetMinValue(0);
  SetMaxValue(0);
  if (!DrawReady(records_.size())) return;
  int32_t first = 0, end = 0;
  VisibleRange(first, end);
  if (first >= end) return;
  // Seeded from a visible count, as in the RQTJ pane, and then widened by all counts of each
  // visible record, since every curve shares one scale.
  SetMinValue(records_[static_cast<size_t>(first)].counts[0]);
  SetMaxValue(records_[static_cast<size_t>(first)].counts[0]);
  for (int32_t b = first; b < end; ++b) {
    for (int16_t v : records_[static_cast<size_t>(b)].counts) WidenRange(v, v);
  }
}

void TStockCalculate_DYWQ_GDDRQ::DrawCurves() {
  if (!DrawReady(records_.size())) return;
  const auto& colors = GetSysConfig().GetDYWQ_GDDRQ().GetColors();
  auto joined = [&](int a, int b) {
    return records_[static_cast<size_t>(a)].total != 0 && records_[static_cast<size_t>(b)].total != 0;
  };
  for (int period = 0; period < 4; ++period) {
    for (int side = 0; side < 2; ++side) {
      // High and low counts alternate within each period: period 2 has its high count at index 4
      // and its low count at 5. GetDataTitles uses the same layout, so titles and curves keep
      // matching colours.
      const int k = 2 * period + side;
      DrawSegments(side == 0 ? colors[period].high : colors[period].low,
                   [&](int b) { return static_cast<double>(records_[static_cast<size_t>(b)].counts[k]); }, joined);
    }
  }
}

void TStockCalculate_DYWQ_GDDRQ::GetDataTitles(int bar, TDataTitles& titles) {
  titles.clear();
  if (!DrawReady(records_.size()) || bar < 0 || bar >= static_cast<int>(records_.size())) return;
  const RDataRecords_DYWQ_GDDRQ& r = records_[static_cast<size_t>(bar)];
  const RDataRecord_ZBCS& p = IndicatorParams();
  const auto& colors = GetSysConfig().GetDYWQ_GDDRQ().GetColors();
  titles.push_back({StatFormat("%d", {r.date}) + "  ", p.DataColor});
  titles.push_back({StatFormat("股票总数 %d", {int32_t{r.total}}) + "  ", p.DataColor});
  for (int period = 0; period < 4; ++period) {
    titles.push_back({StatFormat("%s高点数 %d", {kGddrqPeriods[period], int32_t{r.counts[2 * period]}}) + "  ",
                      colors[period].high});
    titles.push_back({StatFormat("%s低点数 %d", {kGddrqPeriods[period], int32_t{r.counts[2 * period + 1]}}) + "  ",
                      colors[period].low});
  }
  AddStatStateTitle(CalcStateText(), r.date, p.DataColor, titles);
}

// ---- TStockCalculate_JHJJ ------------------------------------------------------------------

TStockCalculate_JHJJ::TStockCalculate_JHJJ(TPaneHost& chart, int mode)
    : TStockCalculate(chart), mode_(mode == 1 ? 1 : 0), refresher_(*this, MarketStatisticsSource()) {
  SetDivisor(1000);
}

// Limits the configured number to 1 to 20: a setting of 0 gives one curve and 50 gives twenty. The
// range, the curves and the titles all take the count from here, so they agree on how many earlier
// bars are involved.
int TStockCalculate_JHJJ::LineCount() { return std::clamp<int>(GetSysConfig().GetJHJJ().GetLineCount(), 1, 20); }

std::string TStockCalculate_JHJJ::GetSwitchCaption() {
  // mode_ is reduced to 0 or 1 in the constructor, so these two captions cover every case: 0 for
  // the opening auction and 1 for the closing one.
  return mode_ == 0 ? "集合竞价成交量(开盘)" : "集合竞价成交量(收盘)";
}

// Accepts any period that is not a minute period, so unlike the day panes it also works on bars
// longer than a day.
bool TStockCalculate_JHJJ::Ready() const { return !IsMinutePeriod(Period()) && HasBars(); }

void TStockCalculate_JHJJ::SetStockCode(std::string_view code) {
  TStockCalculate::SetStockCode(code);
  if (TRequestCommand_JHJJ* command = DataManager().GetRequestCommand_JHJJ()) {
    // An adapter that lets the command read code, period and custom days straight from the pane.
    // It holds a reference and lives on the stack of this block, so Arm has to take what it needs
    // during the call and must not keep the pointer.
    struct Arg final : IRequestArgument {
      const TStockCalculate_JHJJ& pane;
      explicit Arg(const TStockCalculate_JHJJ& p) : pane(p) {}
      std::string CodeText() const override { return pane.StockCode(); }
      uint8_t PeriodCode() const override { return pane.Period(); }
      int32_t CustomDays() const override { return pane.TStockCalculate_Data::CustomDays(); }
    } arg(*this);
    command->Arm(&arg, false);
  }
}

void TStockCalculate_JHJJ::Calculate() {
  values_.clear();
  if (!Ready()) return;
  // mode_ chooses between the opening and the closing volumes, and values_ is emptied beforehand
  // so that an unsuitable period shows nothing.
  JhjjValuesOfBars(CodeOfText(StockCode()), Period(), TStockCalculate_Data::CustomDays(), values_, mode_,
                   DisplayedBars());
}

void TStockCalculate_JHJJ::ScanRange() {
  SetMinValue(0);
  SetMaxValue(0);
  if (!Ready() || values_.empty()) return;
  const int lines = LineCount();
  const int32_t end = std::min<int32_t>(EndIndex(), static_cast<int32_t>(values_.size()));
  // Curve i shows the value from i bars earlier, so values left of the visible area are drawn too
  // and must count towards the range. With FirstIndex() at 100 and 5 curves the scan starts at 95,
  // while the furthest value drawn is at 96.
  const int32_t first = std::max(FirstIndex() - lines, 0);
  if (first >= end) return;
  SetMinValue(values_[static_cast<size_t>(first)]);
  SetMaxValue(values_[static_cast<size_t>(first)]);
  for (int32_t b = first; b < end; ++b) WidenRange(values_[static_cast<size_t>(b)], values_[static_cast<size_t>(b)]);
  // Both limits move by a fifth of the minimum, which is read once before either changes. A range
  // of 500 to 2000 becomes 400 to 2100. A minimum of 0 adds no padding.
  const double m = MinValue();
  SetMaxValue(MaxValue() + m * 0.2);
  SetMinValue(MinValue() - m * 0.2);
}

void TStockCalculate_JHJJ::DrawCurves() {
  if (!Ready() || values_.empty()) return;
  const int lines = LineCount();
  const int32_t first = std::max(FirstIndex(), 0);
  const int32_t end = std::min<int32_t>(EndIndex(), static_cast<int32_t>(values_.size()));
  TConfigItem_JHJJ& settings = GetSysConfig().GetJHJJ();
  Canvas& c = ImageCanvas();
  // Each pass draws the same series moved i bars to the right, so a day can be compared with the
  // days before it at one position. At bar 10, curve 2 shows the value of bar 8.
  for (int i = 0; i < lines; ++i) {
    c.SetPen({settings.GetLineColor(i), 1, PenStyle::kSolid, PenMode::kCopy});
    for (int32_t b = first; b + 1 < end; ++b) {
      // The first i bars have no value that far back, so curve i starts at bar i.
      if (b - i < 0) continue;
      c.MoveTo(BarCenterX(b - FirstIndex()), ValueToY(values_[static_cast<size_t>(b - i)]));
      c.LineTo(BarCenterX(b + 1 - FirstIndex()), ValueToY(values_[static_cast<size_t>(b + 1 - i)]));
    }
  }
}

void TStockCalculate_JHJJ::GetDataTitles(int bar, TDataTitles& titles) {
  titles.clear();
  if (!Ready() || values_.empty() || bar < 0 || bar >= static_cast<int>(values_.size())) return;
  TConfigItem_JHJJ& settings = GetSysConfig().GetJHJJ();
  titles.push_back({StatFormat("量:%.0f ", {values_[static_cast<size_t>(bar)]}), settings.GetLineColor(0)});
  // Entry i is the volume i bars before the chosen one, matching curve i in colour. Where that
  // would fall before the first bar, a plain 0 is shown.
  for (int i = 1; i < LineCount(); ++i) {
    const std::string value = bar - i >= 0 ? StatFormat("%.0f", {values_[static_cast<size_t>(bar - i)]}) : "0";
    titles.push_back({StatFormat("前%d日量:%s ", {i, value}), settings.GetLineColor(i)});
  }
}

// ---- TStockCalculate_HLD -------------------------------------------------------------------

TStockCalculate_HLD::TStockCalculate_HLD(TPaneHost& chart)
    : TStockCalculate(chart), refresher_(*this, MarketStatisticsSource()) {}

bool TStockCalculate_HLD::Ready() const { return Period() == kPeriodDay && HasBars(); }

void TStockCalculate_HLD::SetStockCode(std::string_view code) {
  TStockCalculate::SetStockCode(code);
  // Arms the command through a stack adapter, under the same rule as in the JHJJ pane: the
  // argument is gone once this block ends.
  if (TRequestCommand_HLD* command = DataManager().GetRequestCommand_HLD()) {
    struct Arg final : IRequestArgument {
      const TStockCalculate_HLD& pane;
      explicit Arg(const TStockCalculate_HLD& p) : pane(p) {}
      std::string CodeText() const override { return pane.StockCode(); }
      uint8_t PeriodCode() const override { return pane.Period(); }
      int32_t CustomDays() const override { return pane.TStockCalculate_Data::CustomDays(); }
    } arg(*this);
    command->Arm(&arg, false);
  }
}

void TStockCalculate_HLD::Calculate() {
  records_.clear();
  if (!Ready()) return;
  TData_HLD_TX* holder = DataManager().GetData_HLD_TX();
  std::vector<RDataRecords_HLD> items;
  // The null test has to stand first because the other two use holder. GetItems must succeed for
  // the current stock before the list is searched; otherwise the pane stays empty.
  if (holder == nullptr || !holder->GetItems(StockCode(), items) || holder->List().Count() == 0) return;
  for (int32_t date : StatKeyDates(DisplayedBars())) {
    RDataRecords_HLD key{};
    key.report_date = date;
    int index = 0;
    // Starts from the key, so a date without a record keeps its date and zero counts, which leaves
    // the records level with the bars.
    RDataRecords_HLD r = key;
    if (FindHldRecord(holder->List(), key, index)) r = *holder->List().Items(index);
    r.report_date = date;
    records_.push_back(r);
  }
}

void TStockCalculate_HLD::ScanRange() {
  SetMinValue(0);
  SetMaxValue(0);
  if (!Ready() || records_.empty()) return;
  const int32_t first = std::max(FirstIndex(), 0);
  const int32_t end = std::min<int32_t>(EndIndex(), static_cast<int32_t>(records_.size()));
  // The larger of the buy and sell counts sets both limits, with 5 percent of headroom, so the
  // zero line lies in the middle and both directions share one scale. A largest count of 40 gives
  // -42 to 42. If all counts are zero the range is 0 to 0.
  double m = 0;
  for (int32_t b = first; b < end; ++b) {
    const RDataRecords_HLD& r = records_[static_cast<size_t>(b)];
    m = std::max({m, static_cast<double>(r.value1), static_cast<double>(r.value2)});
  }
  SetMinValue(-1.05 * m);
  SetMaxValue(1.05 * m);
}

void TStockCalculate_HLD::DrawCurves() {
  if (!Ready() || records_.empty()) return;
  Canvas& c = ImageCanvas();
  const int y0 = ValueToY(0);
  c.SetPen({kZeroLineColor, 1, PenStyle::kSolid, PenMode::kCopy});
  c.MoveTo(PlotLeft(), y0);
  c.LineTo(PlotRight(), y0);
  const int32_t first = std::max(FirstIndex(), 0);
  const int32_t end = std::min<int32_t>(EndIndex(), static_cast<int32_t>(records_.size()));
  for (int32_t b = first; b < end; ++b) {
    const RDataRecords_HLD& r = records_[static_cast<size_t>(b)];
    const int column = b - FirstIndex();
    const int left = BarBodyLeft(column), right = BarBodyRight(column);
    // Buy counts rise from the zero line, sell counts fall from it.
    auto column_bar = [&](double value, TColor color) {
      // y may lie above or below the zero line depending on the sign of value, so the rectangle
      // orders the two with min and max. One lambda thus serves both directions.
      const int y = ValueToY(value);
      // When bars are squeezed to a body of one pixel or less there is no width to fill, so a
      // vertical line at the bar's centre stands in for the column.
      if (right - left > 1) {
        c.SetBrushColor(color);
        c.FillRect({left, std::min(y, y0), right, std::max(y, y0) + 1});
      } else {
        c.SetPen({color, 1, PenStyle::kSolid, PenMode::kCopy});
        c.MoveTo(BarCenterX(column), y0);
        c.LineTo(BarCenterX(column), y);
      }
    };
    if (r.value1 > 0) column_bar(r.value1, kBuyColor);
    // The sell count is stored as a positive number and negated here for drawing. It is converted
    // to double before the minus sign is applied, so the negation happens in floating point.
    if (r.value2 > 0) column_bar(-static_cast<double>(r.value2), kSellColor);
  }
}

void TStockCalculate_HLD::GetDataTitles(int bar, TDataTitles& titles) {
  titles.clear();
  if (!Ready() || records_.empty() || bar < 0 || bar >= static_cast<int>(records_.size())) return;
  const RDataRecords_HLD& r = records_[static_cast<size_t>(bar)];
  titles.push_back({StatFormat("%d  ", {r.report_date}), IndicatorParams().DataColor});
  titles.push_back({StatFormat("%s:%d  ", {"买入", r.value1}), kBuyColor});
  titles.push_back({StatFormat("%s:%d  ", {"卖出", r.value2}), kSellColor});
  // The wait count appears only in the titles; it is neither drawn nor included in the range.
  titles.push_back({StatFormat("%s:%d  ", {"观望", r.value3}), kWaitColor});
}

// ---- installation --------------------------------------------------------------------------

namespace {
// Builds the factory for panes that have no modes, dropping the integer argument. It captures
// nothing, so the result has no lifetime to manage, and Pane must be constructible from the chart
// alone.
template <class Pane>
TPaneClassMaker StatPaneMaker() {
  return [](TPaneHost& chart, int) -> std::unique_ptr<TStockCalculate> { return std::make_unique<Pane>(chart); };
}
}  // namespace

// Registers each pane class under its name with a function that creates it. JHJJ has its own
// lambda because it needs the mode to choose between opening and closing volumes.
// TStockCalculate_RQTJ is not listed: it holds the shared code of the ZXRQ and YJJBRQ panes.
void InstallMarketStatPanes() {
  TSignalSubsystem s;
  s.PaneClasses = {
      {"TStockCalculate_SCRQ", StatPaneMaker<TStockCalculate_SCRQ>()},
      {"TStockCalculate_RZRQ", StatPaneMaker<TStockCalculate_RZRQ>()},
      {"TStockCalculate_KDJ2_JZTJ", StatPaneMaker<TStockCalculate_KDJ2_JZTJ>()},
      {"TStockCalculate_ZXRQ", StatPaneMaker<TStockCalculate_ZXRQ>()},
      {"TStockCalculate_YJJBRQ", StatPaneMaker<TStockCalculate_YJJBRQ>()},
      {"TStockCalculate_DYWQ_GDDRQ", StatPaneMaker<TStockCalculate_DYWQ_GDDRQ>()},
      {"TStockCalculate_JHJJ",
       [](TPaneHost& chart, int mode) -> std::unique_ptr<TStockCalculate> {
         return std::make_unique<TStockCalculate_JHJJ>(chart, mode);
       }},
      {"TStockCalculate_HLD", StatPaneMaker<TStockCalculate_HLD>()},
  };
  InstallSignalSubsystem(std::move(s));
}

// Single entry point for setup that installs the panes above together with the label panes, whose
// installer is declared in another header.
void InstallStatisticsPanes() {
  InstallMarketStatPanes();
  InstallDywqLabelPanes();
}

}  // namespace qa
