/*
 * Computes trend sections, bar marks, a cost line and wash sums from a chart's own bars, and draws
 * the marks and the cost line. Each pane's Calculate runs its base class first, then hands bars or
 * averages to a free rule function and keeps the result per bar. The drawing methods later read
 * these vectors by absolute bar index, cut to the vector's size, so a Calculate that returns early
 * leaves nothing to draw. The two trend panes instead write their results back into the zx and dx
 * arrays of the bars.
 */
#include "signals/UserSignalPanes.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "chart/CreateStockCalculate.h"
#include "chart/DrawItemZB.h"
#include "chart/DxSignalMath.h"
#include "chart/PaneHost.h"
#include "chart/SignalSubsystem.h"
#include "chart/StockFunction.h"
#include "core/Period.h"
#include "core/StockCode.h"
#include "platform/Conventions.h"
#include "platform/gfx/Canvas.h"
#include "signals/MarkGeometry.h"
#include "signals/calc/StockCalc.h"

namespace qa {
namespace {

// TColor holds red in the low byte and blue in the third: 255 is 0x0000FF, 16711680 is 0xFF0000
// and 65535 is 0x00FFFF.
constexpr TColor kMarkRed = 255;
constexpr TColor kMarkBlue = 16711680;
constexpr TColor kMarkYellow = 65535;
// Covers the longest look-back in RecalcZxSection: the first computed bar has index 14, and its
// sum of 14 closes reaches back to index 1.
constexpr int kZxWarmUp = 15;

int32_t RoundI(double v) { return static_cast<int32_t>(std::lround(v)); }

// Strictly descending chain over the given positions.
bool ChainV(const double* v, std::initializer_list<int> at) {
  // Strict comparison: two equal neighbours break the chain, and so does a NaN, because the test
  // is negated rather than written as <=.
  const int* p = at.begin();
  for (size_t i = 0; i + 1 < at.size(); ++i) {
    if (!(v[p[i]] > v[p[i + 1]])) return false;
  }
  return true;
}
// An unchanged value does not count as rising.
bool Rising(const double* v, const double* prev, std::initializer_list<int> at) {
  for (int i : at) {
    if (!(v[i] > prev[i])) return false;
  }
  return true;
}

// One line that stays level is enough to fail, for example an RSI held at 100 on both bars.
bool AllLower(const TRsiSet& a, const TRsiSet& b) {
  for (size_t i = 0; i < a.size(); ++i) {
    if (!(a[i] < b[i])) return false;
  }
  return true;
}

template <class Pane>
TPaneClassMaker UserPaneMaker() {
  return [](TPaneHost& chart, int) -> std::unique_ptr<TStockCalculate> { return std::make_unique<Pane>(chart); };
}

}  // namespace

// ---- mid-line section from the bars ---------------------------------------------------

void RecalcZxSection(TDayList& bars) {
  const size_t n = bars.size();
  // Index 14 gets warm-up values too, but the main loop normally overwrites them; its state step
  // starts from bar 13, with day count 14.
  for (size_t i = 0; i < std::min<size_t>(kZxWarmUp, n); ++i) {
    // Slots: 0 start date, 1 start close, 2 upper band, 3 lower band, 4 state code, 5 day count.
    // An upper band of 0 tells the next bar that there is no band yet.
    int32_t* zx = bars[i]->zx;
    zx[0] = zx[1] = zx[2] = zx[3] = 0;
    zx[4] = 5000000;
    zx[5] = static_cast<int32_t>(i + 1);
  }
  // This also keeps an empty list from reaching bars[n - 1] below.
  if (n < kZxWarmUp) return;
  // Forward-adjusted closes and their factors, from the last bar back.
  std::vector<double> a(n, 0), f(n, 1);
  // The last bar keeps factor 1 and earlier bars are scaled to it. If a bar closes at 1000 and the
  // next one names 500 as its previous close, the factor becomes 0.5 for that bar and those before
  // it.
  double factor = 1.0, ref = bars[n - 1]->base.close;
  for (size_t k = n; k-- > 0;) {
    const RBaseSection& b = bars[k]->base;
    f[k] = factor;
    // A bar without a close stays 0 in a, takes the factor of the bar after it and leaves ref
    // alone, so the next older close is still compared with a real reference.
    if (b.close == 0) continue;
    // A missing reference (a bar after a close of 0) keeps the factor: the
    // ratio would be 0 and every earlier price would divide by it.
    if (b.close != ref && ref > 0) factor = factor * ref / b.close;
    ref = b.prev_close;
    a[k] = b.close * factor;
    f[k] = factor;
  }
  const TDoubleArray ma10 = MovingAverageD(a, 10);
  // Sum of the len adjusted closes ending at k; needs k + 1 >= len, which the loop's start at
  // index 14 guarantees.
  auto sum = [&](size_t k, size_t len) {
    double s = 0;
    for (size_t j = k + 1 - len; j <= k; ++j) s += a[j];
    return s;
  };
  // Must run in ascending order, since each bar continues from the zx the bar before has just
  // received.
  for (size_t k = kZxWarmUp - 1; k < n; ++k) {
    if (f[k] <= 0) continue;
    // Each sum leaves one place free for the next close x: 4 closes over 5, 9 over 10, 14 over 15.
    // Dividing by f[k] returns to the bar's own price scale.
    const double h = sum(k, 4) / 5 / f[k], l = sum(k, 9) / 10 / f[k], o = sum(k, 14) / 15 / f[k];
    // Next closes x at which, in turn, x equals its 5-bar mean, the 5- and 10-bar means meet, the
    // 10- and 15-bar means meet, and the 10-bar mean keeps the value ma10[k]. With every close at
    // 1000, h is 800, l 900 and o 933.33, and all four prices come to 1000.
    const double p[4] = {h * 5 / 4, (l - h) * 10, (o - l) * 30, (ma10[k] / f[k] - l) * 10};
    double upper = *std::max_element(p, p + 4), lower = *std::min_element(p, p + 4);
    // The differences can turn negative after steep moves, and a band price may not go below 0.
    if (lower < 0) lower = 0;
    if (upper < 0) upper = 0;
    const int32_t* prev = bars[k - 1]->zx;
    // The close is tested against the band left by the bar before; the bar's own band stands in
    // only when there is none. Both lines test prev[2], because a lower band of 0 is a valid
    // clamped value.
    const double band_upper = prev[2] != 0 ? prev[2] : upper;
    const double band_lower = prev[2] != 0 ? prev[3] : lower;
    signals::TSignalState before;
    before.code = prev[4];
    before.start_date = prev[0];
    before.start_close = prev[1];
    before.day_count = prev[5];
    RDataRecord_STK_DAY& bar = *bars[k];
    const signals::TSignalState next = signals::SignalStateStep(before, bar.base.close, band_upper, band_lower, bar.key_date);
    bar.zx[0] = next.start_date;
    bar.zx[1] = RoundI(next.start_close);
    // The bar stores its own band, not the one it was tested against, so that the next bar can use
    // it.
    bar.zx[2] = RoundI(upper);
    bar.zx[3] = RoundI(lower);
    bar.zx[4] = next.code;
    bar.zx[5] = next.day_count;
  }
}

// ---- rule tables ------------------------------------------------------------------------

TMixedMarks MixedSignalMarks(const TMixedInputs& in) {
  TMixedMarks m;
  const TRsiSet& r = in.rsi;  // RSI3, RSI5, RSI6, RSI7, RSI8
  // For RSI3, 5, 6, 7, 8: 100, 60, 65, 70, 75 gives 1; 90, 60, 65, 70, 75 gives 2; 20, 30, 40, 50,
  // 60 gives 3. Equal neighbours give 0.
  if (r[0] == 100 && r[4] > r[3] && r[3] > r[2] && r[2] > r[1]) m.upper = 1;
  else if (r[0] > r[4] && r[4] > r[3] && r[3] > r[2] && r[2] > r[1]) m.upper = 2;
  else if (r[0] < r[1] && r[1] < r[2] && r[2] < r[3] && r[3] < r[4]) m.upper = 3;
  // Without a bar before, only the rules that look at a single bar can be decided; the others stay
  // false.
  if (in.first) {
    m.lower_square = in.long_macd.dif >= in.long_macd.dea && r[0] <= 20;
    return m;
  }
  const bool lower = AllLower(r, in.rsi_prev);
  m.falling = m.upper == 3 && lower;
  // Divergence: the high rises while all five RSI lines, still above 80, fall.
  m.top = std::all_of(r.begin(), r.end(), [](double v) { return v > 80; }) && lower && in.high > in.high_prev;
  // A cross needs the previous bar strictly on the other side, while touching now is enough. The
  // two previous-bar tests exclude each other, so buy and sell cannot both be set.
  const bool golden = in.long_macd.dif >= in.long_macd.dea && in.long_prev.dif < in.long_prev.dea;
  const bool dead = in.long_macd.dif <= in.long_macd.dea && in.long_prev.dif > in.long_prev.dea;
  m.buy = golden && r[0] > 20;
  m.sell = dead && r[0] > 20;
  // Stricter than the long MACD's dead cross: meeting the dea line is not enough here, and all
  // five RSI lines must fall as well.
  m.short_dead = in.short_macd.dif < in.short_macd.dea && in.short_prev.dif > in.short_prev.dea && lower;
  // RSI5 and RSI6 are not compared with each other, so 100, 70, 65, 70, 75 can pass here although
  // it misses upper rule 1. One of the three longest lines must have fallen.
  m.lower_circle = r[0] == 100 && r[1] < r[0] && r[2] < r[3] && r[3] < r[4] &&
                   (r[2] < in.rsi_prev[2] || r[3] < in.rsi_prev[3] || r[4] < in.rsi_prev[4]);
  // Tests a position, not a cross, so it can hold for several bars in a row. Its RSI3 limit is the
  // opposite of the one for buy, so the two exclude each other.
  m.lower_square = in.long_macd.dif >= in.long_macd.dea && r[0] <= 20;
  return m;
}

// Rules run from the highest level down and the first match wins. The order matters: a bar that
// meets level 8 also meets the rules for 7 and 6, so moving a looser rule up would hide the
// stricter ones.
int ClassSignalLevel(const TClassMas& ma, const TClassMas& ma_prev, const TClassVolumes& v,
                     const TClassVolumes& v_prev) {
  const double* a = ma.data();
  const double* ap = ma_prev.data();
  const double* w = v.data();
  const double* wp = v_prev.data();
  // MA positions: 0 MA1, 1 MA3, 2 MA5, 3 MA10, 4 MA20, 5 MA30, 6 MA60, 7 MA120.
  if (ChainV(a, {0, 1, 2, 3, 4, 5, 6, 7}) && ChainV(w, {0, 1, 2, 3}) && Rising(a, ap, {0, 1, 2, 3, 4, 5, 6, 7}) &&
      Rising(w, wp, {0, 1, 2, 3}))
    return 8;
  // Level 8 without MA120: a full chain whose MA120 is not rising lands here.
  if (ChainV(a, {0, 1, 2, 3, 4, 5, 6}) && ChainV(w, {0, 1, 2, 3}) && Rising(a, ap, {0, 1, 2, 3, 4, 5, 6}) &&
      Rising(w, wp, {0, 1, 2, 3}))
    return 7;
  // MA3 and MA20 drop out of both tests, so they may lie anywhere.
  if (ChainV(a, {0, 2, 3, 5, 6}) && ChainV(w, {0, 1, 2, 3}) && Rising(a, ap, {0, 2, 3, 5, 6}) &&
      Rising(w, wp, {0, 1, 2, 3}))
    return 6;
  if (ChainV(a, {0, 2, 3, 5, 6}) && ChainV(w, {0, 1, 2}) && Rising(a, ap, {0, 2, 3, 5, 6}) && Rising(w, wp, {0, 1, 2}))
    return 5;
  // Second way to level 5, without volumes: MA1 above the next four averages, whose first three
  // may lie in any order, then MA20 down to MA120 in chain, with all eight rising.
  if (a[0] > a[1] && a[0] > a[2] && a[0] > a[3] && a[0] > a[4] && ChainV(a, {4, 5, 6, 7}) &&
      Rising(a, ap, {0, 1, 2, 3, 4, 5, 6, 7}))
    return 5;
  // Only the two slowest volume averages count here; the levels below look at the two fastest or
  // at none.
  if (ChainV(a, {0, 3, 4, 5, 6}) && ChainV(w, {2, 3}) && Rising(a, ap, {0, 3, 4, 5, 6}) && Rising(w, wp, {2, 3}))
    return 4;
  if (ChainV(a, {0, 1, 2, 3, 5}) && ChainV(w, {0, 1}) && Rising(a, ap, {0, 1, 2, 3, 5}) && Rising(w, wp, {0, 1}))
    return 3;
  if (ChainV(a, {0, 1, 2}) && ChainV(w, {0, 1}) && Rising(a, ap, {0, 1, 2}) && Rising(w, wp, {0, 1})) return 2;
  if (ChainV(a, {0, 1, 2}) && Rising(a, ap, {0, 1, 2})) return 1;
  // Last way to level 1: MA1 above MA3 to MA60 in whatever order those lie, all seven rising.
  bool above = true;
  for (int i = 1; i <= 6; ++i) above = above && a[0] > a[i];
  if (above && Rising(a, ap, {0, 1, 2, 3, 4, 5, 6})) return 1;
  return 0;
}

std::vector<std::optional<int32_t>> CostLineOf(const TDayList& bars) {
  std::vector<std::optional<int32_t>> out(bars.size());
  double a = 0, b = 0;  // reference amount and volume
  for (size_t i = 0; i < bars.size(); ++i) {
    const double v = static_cast<double>(bars[i]->base.volume), m = static_cast<double>(bars[i]->base.amount);
    // A volume at least as large as the reference becomes the new reference, so the reference
    // never shrinks. Smaller bars are filled up to it at the reference's average price: with
    // reference volume 1000 and amount 10000, a bar of 400 and 4400 costs (4400 + 600 * 10) / 1000
    // = 10.4, stored as 10400.
    if (v >= b) {
      if (v <= 0) continue;  // no volume and no reference yet: no cost
      out[i] = static_cast<int32_t>(std::lround(m / v * 1000));
      a = m;
      b = v;
    } else {
      out[i] = static_cast<int32_t>(std::lround((m + (b - v) * a / b) / b * 1000));
    }
  }
  return out;
}

std::vector<TWashBar> WashOf(const TDayList& bars) {
  std::vector<TWashBar> out(bars.size());
  int64_t s = 0, u = 0;
  for (size_t i = 0; i < bars.size(); ++i) {
    const RBaseSection& b = bars[i]->base;
    // Adds up the downward legs of the bar, and the next line the upward ones. Open 1000, high
    // 1050, low 980, close 1020 adds 0 + 20 + 30 = 50 to s and 20 + 40 + 50 = 110 to u.
    s += (b.close < b.open ? b.open - b.close : 0) + (b.open - b.low) + (b.high - b.close);
    u += (b.open < b.close ? b.close - b.open : 0) + (b.close - b.low) + (b.high - b.open);
    // Stored before the resets, so a marked bar still shows the sum that triggered it.
    out[i].fall = static_cast<double>(s);
    out[i].rise = static_cast<double>(u);
    // The limit follows each bar's own close: 1020 gives 510.
    const int64_t half = std::llround(b.close * 0.5);
    // A full fall sum ends the cycle and clears both sums; a full rise sum alone clears only
    // itself and sets no mark.
    if (s > half) {
      out[i].mark = true;
      s = u = 0;
    }
    if (u > half) u = 0;
  }
  return out;
}

// ---- user variants ----------------------------------------------------------------------

void TStockCalculateZx::Calculate() {
  TStockZxTrend::Calculate();
  // Comes after the base step so that the recomputed sections are what stays in the bars; with no
  // own bars there is nothing to write.
  if (TDayList* bars = OwnBars()) RecalcZxSection(*bars);
}

std::string TStockCalculateZx::GetTitle() { return NameTitle("我的澜岳中线信号"); }

void TStockCalculateDx::Calculate() {
  TStockDxTrend::Calculate();
  TDayList* shown = OwnBars();
  if (shown == nullptr || shown->empty()) return;
  // Records and shown bars are paired by index below, so the adjusted list serves only when its
  // length matches.
  const TDayList& source = AdjustedBars().size() == shown->size() ? AdjustedBars() : *shown;
  TOutputList& out = Output1();
  // Grows but never shrinks the output; the span must be taken after this, as resizing can move
  // the storage.
  if (out.size() < source.size()) out.resize(source.size());
  std::span<RDataRecord_ZBZ> records(out.data(), source.size());
  const RDataRecord_XHCS& p = SignalParams();
  CalculateRSIs(source, std::span<const int32_t, kRsiLineCount>(p.QaRsiDays), records, false);
  CalculateDxSignal(source, p, records);
  CalculateDxSignal2(source, p, records);
  // Must precede the copy below, which takes the start close and both band prices from these
  // records.
  if (!Adjust()) ReadjustSignalPrices(*shown, records, AdjustMethod() == 1);
  // The first bar's dx is left as it was.
  for (size_t i = 1; i < shown->size(); ++i) {
    RDataRecord_STK_DAY& b = *(*shown)[i];
    const RDataRecord_ZBZ& o = records[i];
    b.dx[signal_field::kStartDate] = o.DxPhaseDate;
    b.dx[signal_field::kStartClose] = o.DxPhaseClose;
    b.dx[signal_field::kUpper] = o.DxUpperPrice;
    b.dx[signal_field::kLower] = o.DxLowerPrice;
    b.dx[signal_field::kState] = o.DxState;
    b.dx[signal_field::kDays] = o.DxCount;
  }
}

std::string TStockCalculateDx::GetTitle() { return NameTitle("我的澜岳短线信号"); }

// ---- mark panes ----------------------------------------------------------------------------

TStockBarMarkPane::TStockBarMarkPane(TPaneHost& chart) : TStockCalculateKLineBase(chart) {
  SetUsesExtraOutput(true);
}

const TDayList* TStockBarMarkPane::RuleBars() const {
  const TDayList* shown = DisplayedBars();
  if (shown == nullptr) return nullptr;
  // Equal length keeps a bar index valid in both lists, since marks computed from this list are
  // drawn by displayed index. Callers must handle the null result above.
  return AdjustedBars().size() == shown->size() ? &AdjustedBars() : shown;
}

void TStockBarMarkPane::Marks(bool phase, bool on_parent) {
  DrawOnMarkSurface(*this, on_parent, [&](Canvas& c) { DrawMarks(c, phase, on_parent); });
}

void TStockBarMarkPane::DrawCurves() {
  TStockCalculateKLineBase::DrawCurves();
  // With FlashSignals on, the first drawing already goes to the parent surface, where DrawFlash
  // repaints it in alternating phases; with it off, the marks stay on the pane itself.
  Marks(false, IndicatorParams().FlashSignals);
}

void TStockBarMarkPane::DrawFlash(bool phase) {
  if (IndicatorParams().FlashSignals) Marks(phase, true);
}

TStockMixedSignal::TStockMixedSignal(TPaneHost& chart) : TStockBarMarkPane(chart) {}

void TStockMixedSignal::Calculate() {
  TStockBarMarkPane::Calculate();
  // Cleared before the early return, so marks of an earlier bar list cannot be drawn over a new
  // one.
  marks_.clear();
  const TDayList* bars = RuleBars();
  if (bars == nullptr || bars->empty()) return;
  const size_t n = bars->size();
  // The order must match the RSI positions that MixedSignalMarks reads.
  constexpr int32_t kDays[5] = {3, 5, 6, 7, 8};
  std::array<TDoubleArray, 5> rsi;
  for (int k = 0; k < 5; ++k) {
    // A line that cannot be computed becomes n zeros, which keeps the indexing below valid.
    if (!CalculateRSILine(*bars, kDays[k], rsi[k], false)) rsi[k].assign(n, 0);
  }
  TOutputList& o1 = Output1();
  if (o1.size() < n) o1.resize(n);
  for (size_t i = 0; i < n; ++i)
    for (int k = 0; k < 5; ++k) o1[i].Rsi[k] = rsi[k][i];
  TOutputList& o2 = Output2();
  TOutputList& o3 = Output3();
  if (o2.size() < n) o2.resize(n);
  if (o3.size() < n) o3.resize(n);
  // The two MACDs fill the same record fields, so each needs its own output list: 25/35/15 in the
  // second, 8/13/3 in the third.
  CalculateMACD(*bars, 25, 35, 15, std::span<RDataRecord_ZBZ>(o2.data(), n));
  CalculateMACD(*bars, 8, 13, 3, std::span<RDataRecord_ZBZ>(o3.data(), n));
  marks_.resize(n);
  for (size_t i = 0; i < n; ++i) {
    TMixedInputs in;
    // Bar 0 takes itself as predecessor to stay in range; in.first keeps the rules from comparing
    // it with itself.
    const size_t j = i == 0 ? 0 : i - 1;
    for (int k = 0; k < 5; ++k) {
      in.rsi[k] = rsi[k][i];
      in.rsi_prev[k] = rsi[k][j];
    }
    in.long_macd = {o2[i].MacdDif, o2[i].MacdDea};
    in.long_prev = {o2[j].MacdDif, o2[j].MacdDea};
    in.short_macd = {o3[i].MacdDif, o3[i].MacdDea};
    in.short_prev = {o3[j].MacdDif, o3[j].MacdDea};
    in.high = (*bars)[i]->base.high;
    in.high_prev = (*bars)[j]->base.high;
    in.first = i == 0;
    marks_[i] = MixedSignalMarks(in);
  }
}

std::string TStockMixedSignal::GetTitle() { return FullTitle(" 测试指标 "); }

void TStockMixedSignal::DrawMarks(Canvas& c, bool phase, bool) {
  const RDataRecord_ZBCS& p = IndicatorParams();
  const int32_t first = std::max(FirstIndex(), 0);
  const int32_t end = std::min({EndIndex(), DisplayedCount(), static_cast<int32_t>(marks_.size())});
  for (int32_t b = first; b < end; ++b) {
    const TMixedMarks& m = marks_[static_cast<size_t>(b)];
    TBarMark g;
    if (!BarMarkOf(*this, b, g)) continue;
    const int uy = g.UpperY(), ly = g.LowerY();
    if (m.upper != 0) {
      const TColor color = m.upper == 1 ? kMarkRed : m.upper == 2 ? kMarkBlue : kMarkYellow;
      DrawDoubleCircle(c, g.x, uy, g.r, MarkPhaseColor(color, phase));
    }
    if (m.falling) {
      c.SetPenColor(MarkPhaseColor(kMarkYellow, phase));
      c.MoveTo(g.x, uy - g.r);
      c.LineTo(g.x, uy + g.r + 1);
    }
    // Same centre and radius as the upper circle, so drawing it later lets yellow cover that
    // colour.
    if (m.top) DrawDoubleCircle(c, g.x, uy, g.r, MarkPhaseColor(kMarkYellow, phase));
    if (m.buy || m.sell) {
      c.SetPenColor(MarkPhaseColor(m.buy ? p.BuyColor : p.SaleColor, phase));
      c.SetBrushColor(MarkPhaseColor(m.buy ? p.BuyColor : p.SaleColor, phase));
      // Buy arrows start at the lower mark position and sell arrows at the upper one; with g.h at
      // 3 the length argument is 20.
      if (m.buy) DrawArrowUp(c, ly, g.x, -1, 5 * g.h + 5, g.h);
      else DrawArrowDown(c, uy, g.x, -1, 5 * g.h + 5, g.h);
      // Puts the background brush back, so the arrow colour does not carry over into the shapes
      // drawn next.
      c.SetBrushColor(p.ImageBackColor);
    }
    if (m.short_dead) {
      const TColor color = MarkPhaseColor(p.SaleColor, phase);
      c.SetPenColor(color);
      c.Polygon({TPoint{g.x, uy - g.r}, TPoint{g.x - g.r, uy + g.r}, TPoint{g.x + g.r, uy + g.r}});
      c.MoveTo(g.x, uy - g.r);
      c.LineTo(g.x, uy + g.r + 1);
    }
    // Shares its place with the square below without a clash: the circle needs RSI3 at 100, the
    // square at most 20.
    if (m.lower_circle) DrawDoubleCircle(c, g.x, ly, g.r, MarkPhaseColor(p.SaleColor, phase));
    if (m.lower_square) DrawDoubleSquare(c, g.x, ly, g.r, MarkPhaseColor(kMarkRed, phase));
  }
}

TStockClassSignal::TStockClassSignal(TPaneHost& chart) : TStockBarMarkPane(chart) {}

void TStockClassSignal::Calculate() {
  TStockBarMarkPane::Calculate();
  levels_.clear();
  const TDayList* bars = DisplayedBars();
  if (bars == nullptr || bars->empty()) return;
  const size_t n = bars->size();
  // The order is the position table of ClassSignalLevel; changing an entry changes the meaning of
  // its rules.
  constexpr int32_t kMaDays[8] = {1, 3, 5, 10, 20, 30, 60, 120};
  constexpr int32_t kVolDays[4] = {13, 17, 21, 34};
  const TBarColumns& columns = DisplayedColumns();
  std::array<TPriceArray, 8> ma;
  for (int k = 0; k < 8; ++k) CalculateCloseMA(columns, kMaDays[k], ma[k]);
  std::vector<double> volumes(n);
  for (size_t i = 0; i < n; ++i) volumes[i] = static_cast<double>(columns.volume[i]);
  std::array<TDoubleArray, 4> vol;
  for (int k = 0; k < 4; ++k) {
    vol[k] = MovingAverageD(volumes, kVolDays[k]);
    // Rounds to whole volumes, so averages such as 1000.2 and 1000.4 count as equal and fail the
    // strict chain and rising tests.
    for (double& v : vol[k]) v = static_cast<double>(std::llround(v));
  }
  TOutputList& o2 = Output2();
  if (o2.size() < n) o2.resize(n);
  CalculateMACD(columns, 8, 13, 3, std::span<RDataRecord_ZBZ>(o2.data(), n));
  levels_.assign(n, 0);
  for (size_t i = 1; i < n; ++i) {
    // No level while the short MACD lies below its dea line; equality passes.
    if (o2[i].MacdDif < o2[i].MacdDea) continue;
    TClassMas a{}, ap{};
    TClassVolumes w{}, wp{};
    for (int k = 0; k < 8; ++k) {
      a[k] = ma[k][i];
      ap[k] = ma[k][i - 1];
    }
    for (int k = 0; k < 4; ++k) {
      w[k] = vol[k][i];
      wp[k] = vol[k][i - 1];
    }
    levels_[i] = ClassSignalLevel(a, ap, w, wp);
  }
}

std::string TStockClassSignal::GetTitle() { return FullTitle(" 分级指标"); }

void TStockClassSignal::DrawMarks(Canvas& c, bool phase, bool on_parent) {
  const int32_t first = std::max(FirstIndex(), 0);
  const int32_t end = std::min({EndIndex(), DisplayedCount(), static_cast<int32_t>(levels_.size())});
  for (int32_t b = first; b < end; ++b) {
    const int level = levels_[static_cast<size_t>(b)];
    if (level <= 0) continue;
    TBarMark g;
    if (!BarMarkOf(*this, b, g)) continue;
    const TColor color = MarkPhaseColor(level == 8 ? kMarkRed : level == 7 ? kMarkBlue : kMarkYellow, phase);
    // On the parent chart the level appears as a digit above the bar's high; on the pane itself a
    // circle shows just the colour, where levels 1 to 6 share yellow.
    if (on_parent) {
      c.SetPenColor(color);
      c.TextOut(g.x - 4, g.y_high - g.r - 10, std::to_string(level));
    } else {
      DrawDoubleCircle(c, g.x, g.UpperY(), g.r, color);
    }
  }
}

// ---- cost line ---------------------------------------------------------------------------

TStockCostLine::TStockCostLine(TPaneHost& chart) : TStockCalculateKLineBase(chart) { SetUsesExtraOutput(true); }

void TStockCostLine::Calculate() {
  TStockCalculateKLineBase::Calculate();
  costs_.clear();
  if (const TDayList* bars = DisplayedBars()) costs_ = CostLineOf(*bars);
}

std::string TStockCostLine::GetTitle() { return FullTitle(" 成本线"); }

void TStockCostLine::DrawCurves() {
  TStockCalculateKLineBase::DrawCurves();
  Canvas& c = ImageCanvas();
  c.SetPen({kMarkYellow, IndicatorParams().LineBold ? 2 : 1, PenStyle::kSolid, PenMode::kCopy});
  const int32_t first = std::max(FirstIndex(), 0);
  const int32_t end = std::min({EndIndex(), DisplayedCount(), static_cast<int32_t>(costs_.size())});
  // Each step joins bar b to b + 1, so the last bar only ends a segment.
  for (int32_t b = first; b + 1 < end; ++b) {
    const auto& p = costs_[static_cast<size_t>(b)];
    const auto& q = costs_[static_cast<size_t>(b + 1)];
    if (!p || !q) continue;  // a bar without a cost breaks the line
    // Costs are indexed by absolute bar, x positions by slot from the first visible bar: with
    // FirstIndex at 100, bar 103 lies in slot 3.
    c.MoveTo(BarCenterX(b - FirstIndex()), ValueToY(*p));
    c.LineTo(BarCenterX(b + 1 - FirstIndex()), ValueToY(*q));
  }
  c.SetPenWidth(1);
}

// ---- wash cycle ---------------------------------------------------------------------------

void TStockCalculateWash::Calculate() {
  TStockCalculateKLineBase::Calculate();
  wash_.clear();
  const TDayList* bars = DisplayedBars();
  if (bars == nullptr || bars->empty()) return;
  TPriceArray ma3;
  CalculateCloseMA(*bars, 3, ma3);
  TOutputList& o1 = Output1();
  // The 3-bar close average goes into the first MA slot of the output, up to the shorter of the
  // two lists.
  for (size_t i = 0; i < std::min(o1.size(), ma3.size()); ++i) o1[i].PriceMA[0] = ma3[i];
  wash_ = WashOf(*bars);
}

std::string TStockCalculateWash::GetTitle() { return FullTitle(" 洗盘周期"); }

void TStockCalculateWash::DrawFlash(bool phase) {
  const RDataRecord_ZBCS& p = IndicatorParams();
  // Draws on the parent surface without asking FlashSignals, unlike the mark panes.
  DrawOnMarkSurface(*this, true, [&](Canvas& c) {
    const int32_t first = std::max(FirstIndex(), 0);
    const int32_t end = std::min({EndIndex(), DisplayedCount(), static_cast<int32_t>(wash_.size())});
    for (int32_t b = first; b < end; ++b) {
      if (!wash_[static_cast<size_t>(b)].mark) continue;
      TBarMark g;
      if (!BarMarkOf(*this, b, g)) continue;
      // Makes the radius odd, then applies a minimum of 3, or 8 with bold lines: a g.w of 4 gives
      // 5, or 8 when bold. The centre lies two radii below the low.
      int r2 = g.w | 1;
      r2 = std::max(r2, p.LineBold ? 8 : 3);
      DrawDoubleCircle(c, g.x, g.y_low + 2 * r2, r2, MarkPhaseColor(p.BuyColor, phase));
    }
  });
}

void TStockCalculateWash::GetDataTitles(int bar, TDataTitles& titles) {
  // Cleared first, so a bar without data or without a wash entry leaves the titles empty.
  titles.clear();
  const RDataRecord_STK_DAY* d = GetBar(bar, false);
  if (d == nullptr || bar >= static_cast<int>(wash_.size())) return;
  const RDataRecord_ZBCS& p = IndicatorParams();
  const RBaseSection& b = d->base;
  const std::string_view fmt = PriceFormat();
  std::string first = PadRight(conv::Format("%.8d", {d->key_date}), 12);
  first += PadRight("开:" + FormatScaledValue(fmt, b.open), 12);
  first += PadRight("高:" + FormatScaledValue(fmt, b.high), 12);
  first += PadRight("低:" + FormatScaledValue(fmt, b.low), 12);
  first += PadRight("收:" + FormatScaledValue(fmt, b.close), 12);
  // The factor 100.0 turns the division into floating point: 1020 after 1000 gives 2.00. A
  // previous close of 0 shows 0 instead of dividing.
  const double pct = b.prev_close != 0 ? (b.close - b.prev_close) * 100.0 / b.prev_close : 0;
  first += PadRight("涨:" + FormatScaledValue(fmt, b.close - b.prev_close) + "(" + conv::Format("%.2f", {pct}) + "%)",
                    20);
  titles.push_back({first, p.DataColor});
  const TWashBar& w = wash_[static_cast<size_t>(bar)];
  // Doubling lets the sums be read against the price, as the limit is half the close: at a close
  // of 1020 the limit of 510 reads 1.02.
  titles.push_back({PadRight("值: " + conv::Format("%.2f  %.2f", {w.fall * 2 / 1000, w.rise * 2 / 1000}), 16),
                    p.DataColor});
}

void InstallUserSignalPanes() {
  TSignalSubsystem s;
  // Panes are looked up by these names, each paired with a maker that builds a new pane for the
  // given chart.
  s.PaneClasses = {
      {"TStockCalculateZx", UserPaneMaker<TStockCalculateZx>()},
      {"TStockCalculateDx", UserPaneMaker<TStockCalculateDx>()},
      {"TStockMixedSignal", UserPaneMaker<TStockMixedSignal>()},
      {"TStockClassSignal", UserPaneMaker<TStockClassSignal>()},
      {"TStockCostLine", UserPaneMaker<TStockCostLine>()},
      {"TStockCalculateWash", UserPaneMaker<TStockCalculateWash>()},
  };
  InstallSignalSubsystem(std::move(s));
}

}  // namespace qa
