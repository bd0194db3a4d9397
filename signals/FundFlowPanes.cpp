/*
 * Turns the fund-flow section of the day records into chart panes. Calculate reads the pairs of
 * the displayed bars through FlowPairOf and fills the member vectors; ScanRange, DrawCurves and
 * the title methods work from those vectors, so a change in the bars shows after the next
 * Calculate. TStockCalculateBS does the shared work of the column panes, and its subclasses supply
 * the title and, through FillFlowData, the choice of order sizes. TStockCalculateBSLJ stands apart
 * with four running sums. Stored values stay in yuan and pass through ToTenThousands on their way
 * to the axis.
 */
#include "signals/FundFlowPanes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "chart/CreateStockCalculate.h"
#include "chart/DrawItemZB.h"
#include "chart/FormulaPanes.h"
#include "chart/SignalSubsystem.h"
#include "core/Period.h"
#include "core/StockCode.h"
#include "platform/Conventions.h"
#include "platform/gfx/Canvas.h"

namespace qa {
namespace {

constexpr TColor kFlowRed = 255;
constexpr TColor kFlowLime = 65280;
constexpr TColor kFlowZeroLine = 9079551;
constexpr int kFlowStripHeight = 13;
// Indexed like kSizeNames and the lines of TStockCalculateBSLJ, which follow the stored order of
// TFlowSize; reordering one of them alone would mislabel the curves.
constexpr TColor kSizeLineColors[4] = {65535, 16711935, 16777215, 255};
constexpr const char* kSizeNames[4] = {"小单", "中单", "大单", "特大"};

std::string FlowAmountText(double x) { return FormatAmountShort(0, x); }

std::string FlowDateText(int32_t date) { return conv::Format("%d", {date}) + "  "; }

}  // namespace

TStockBSDatas FlowPairOf(const RDataRecord_STK_DAY& day, TFlowSize size) {
  // The offsets below assume five pairs of doubles, 80 bytes in all; a section of another size
  // stops the build here instead of shifting the pairs silently.
  static_assert(sizeof(day.zjlx) == 5 * 2 * sizeof(double));
  double v[2];
  // A pair takes 16 bytes, so kFlowLarge (2) is read from bytes 32 to 47. Copying bytes works
  // whatever the declared element type and alignment of the section.
  std::memcpy(v, reinterpret_cast<const unsigned char*>(day.zjlx) + static_cast<size_t>(size) * sizeof v, sizeof v);
  return {v[0], v[1]};
}

void SetFlowPair(RDataRecord_STK_DAY& day, TFlowSize size, const TStockBSDatas& pair) {
  const double v[2] = {pair.inflow, pair.outflow};
  // The offset is the one FlowPairOf uses, so a pair written here reads back unchanged and the
  // other four stay as they were.
  std::memcpy(reinterpret_cast<unsigned char*>(day.zjlx) + static_cast<size_t>(size) * sizeof v, v, sizeof v);
}

// Keeps a sliding window sum, so the cost per bar does not grow with the number of days. Net flows
// 1, 2, 3, 4 with days 2 give 0, 1.5, 2.5, 3.5.
std::vector<double> NetFlowMA(const std::vector<TStockBSDatas>& flows, int32_t days) {
  const size_t n = flows.size();
  std::vector<double> out(n, 0.0);
  // Testing days < 1 first keeps a negative count away from the cast and a zero away from the
  // division. A count equal to n also yields only zeros.
  if (days < 1 || static_cast<size_t>(days) >= n) return out;
  const size_t d = static_cast<size_t>(days);
  double sum = 0;
  for (size_t i = 0; i < n; ++i) {
    sum += flows[i].NetFlow();
    // From bar d on, the value d bars back has to leave the sum before the mean is taken.
    if (i >= d) sum -= flows[i - d].NetFlow();
    if (i + 1 >= d) out[i] = sum / days;
  }
  return out;
}

// ---- TStockCalculateBS ---------------------------------------------------------------------

TStockCalculateBS::TStockCalculateBS(TPaneHost& chart) : TStockCalculate(chart) {
  SetValueFormat("%.2f");
  items_ = DrawItemsOf(*this);
  // Without draw items the pane goes on with its base layout, and DrawCursorValues skips the
  // strip.
  if (items_ != nullptr) {
    items_->LineTitleStrip.StripHeight = kFlowStripHeight;
    items_->LineTitleStrip.Rows = 1;
    InvalidateLayout();
  }
}

bool TStockCalculateBS::Computes() const { return Period() == kPeriodDay && DisplayedBars() != nullptr; }

// Results are cleared before the period test, so a switch away from the day period leaves no old
// flows or lines behind.
void TStockCalculateBS::Calculate() {
  ClearCalcStateText(CalcStateText());
  flows_.clear();
  for (auto& l : lines_) l.clear();
  if (!Computes()) return;
  const TDayList& bars = *DisplayedBars();
  // Every bar starts as a zero pair, because FillFlowData only overwrites the bars it reaches.
  flows_.assign(bars.size(), {});
  FillFlowData(bars, flows_);
  std::vector<double>& sum = lines_[0];
  sum.resize(flows_.size());
  double running = 0;
  // The sum starts at the first displayed bar, not the first visible one, so scrolling does not
  // change it. Net flows 5, -2, 4 give 5, 3, 7.
  for (size_t i = 0; i < flows_.size(); ++i) sum[i] = running += flows_[i].NetFlow();
  const TLineSet<20>& set = IndicatorParams().ZjlxLines;
  for (int i = 0; i < 20; ++i) {
    if (IsValidLineDays(set.Days[i])) lines_[static_cast<size_t>(i + 1)] = NetFlowMA(flows_, set.Days[i]);
  }
  CalcStateTextOfStock(StockCode(), 106, CalcStateText());
}

void TStockCalculateBS::GetDataTitles(int bar, TDataTitles& titles) {
  titles.clear();
  // After Calculate, flows_ and lines_[0] have the same length, so this one bound covers both
  // reads below.
  if (!Computes() || bar < 0 || bar >= static_cast<int>(flows_.size())) return;
  const RDataRecord_STK_DAY* d = GetBar(bar, false);
  if (d == nullptr) return;
  const RDataRecord_ZBCS& p = IndicatorParams();
  // The total is taken over all orders in both subclasses, while inflow and outflow come from
  // flows_. In the large-order pane the two therefore need not add up to the total.
  const TStockBSDatas all = FlowPairOf(*d, kFlowAll);
  const TStockBSDatas& f = flows_[static_cast<size_t>(bar)];
  const double net = f.NetFlow(), sum = lines_[0][static_cast<size_t>(bar)];
  titles.push_back({FlowDateText(d->key_date), p.DataColor});
  titles.push_back({conv::Format("总额: %s", {FlowAmountText(all.inflow + all.outflow)}) + "  ", p.DataColor});
  titles.push_back({conv::Format("流入: %s", {FlowAmountText(f.inflow)}) + "  ", kFlowRed});
  titles.push_back({conv::Format("流出: %s", {FlowAmountText(f.outflow)}) + "  ", kFlowLime});
  // A net flow of exactly 0 takes the outflow colour; the running sum below follows the same rule.
  titles.push_back({conv::Format("净流入: %s", {FlowAmountText(net)}) + "  ", net > 0 ? kFlowRed : kFlowLime});
  titles.push_back({conv::Format("累计流入: %s", {FlowAmountText(sum)}) + "  ", sum > 0 ? kFlowRed : kFlowLime});
  const RCalcStateText& state = CalcStateText();
  // The state text belongs to a single date and is shown only when the cursor's bar has that date.
  if (d->key_date == state.Date && !state.Text.empty()) titles.push_back({state.Text + "  ", p.DataColor});
}

void TStockCalculateBS::GetLineTitles(int bar, TDataTitles& titles) {
  titles.clear();
  if (!Computes() || bar < 0 || bar >= static_cast<int>(flows_.size())) return;
  const TLineSet<20>& set = IndicatorParams().ZjlxLines;
  for (int i = 0; i < 20; ++i) {
    if (!IsValidLineDays(set.Days[i])) continue;
    const std::string text = conv::Format("MA%d %s", {set.Days[i], FlowAmountText(GetLineValue(bar, i + 1))});
    titles.push_back({PadRight(text, 15), set.Colors[i]});
  }
}

// Answers 0 for a bar or line out of range and for an unset line, whose vector is empty, so
// GetLineTitles can call it without checks of its own.
double TStockCalculateBS::GetLineValue(int bar, int line) {
  if (line < 0 || line >= kLineCount) return 0;
  const std::vector<double>& l = lines_[static_cast<size_t>(line)];
  if (bar < 0 || bar >= static_cast<int>(l.size())) return 0;
  return l[static_cast<size_t>(bar)];
}

// Sets a range symmetric about 0, which puts inflow and outflow on the same scale. A largest
// magnitude of 200 ten-thousands gives -210 to 210; if everything visible is zero, both limits are
// 0.
void TStockCalculateBS::ScanRange() {
  if (!Computes()) return;
  const int32_t first = std::max(FirstIndex(), 0);
  const int32_t end = std::min({EndIndex(), DisplayedCount(), static_cast<int32_t>(flows_.size())});
  if (first >= end) return;
  double m = 0;
  for (int32_t i = first; i < end; ++i) {
    const TStockBSDatas& f = flows_[static_cast<size_t>(i)];
    // Outflow is held as a positive amount and drawn downwards, so one maximum serves both sides
    // of the zero line.
    m = std::max({m, f.inflow, f.outflow});
  }
  const TLineSet<20>& set = IndicatorParams().ZjlxLines;
  // Starts at 1 because the running sum is not drawn; including it would flatten the columns.
  for (int k = 1; k < kLineCount; ++k) {
    if (!IsValidLineDays(set.Days[k - 1])) continue;
    const std::vector<double>& l = lines_[static_cast<size_t>(k)];
    for (int32_t i = first; i < end && i < static_cast<int32_t>(l.size()); ++i)
      m = std::max(m, std::fabs(l[static_cast<size_t>(i)]));
  }
  const double top = ToTenThousands(m) * 1.05;
  SetMaxValue(top);
  SetMinValue(-top);
}

void TStockCalculateBS::DrawCurves() {
  Canvas& c = ImageCanvas();
  if (Computes() && !flows_.empty()) {
    const int zero = ValueToY(0);
    c.SetPen({kFlowZeroLine, 1, PenStyle::kSolid, PenMode::kCopy});
    c.MoveTo(PlotLeft(), zero);
    c.LineTo(PlotRight(), zero);
    const int32_t first = std::max(FirstIndex(), 0);
    const int32_t end = std::min({EndIndex(), DisplayedCount(), static_cast<int32_t>(flows_.size())});
    for (int32_t i = first; i < end; ++i) {
      // Columns count from FirstIndex, not from the clamped `first`: with FirstIndex at -3, bar 0
      // belongs in column 3.
      const int col = i - FirstIndex();
      const TStockBSDatas& f = flows_[static_cast<size_t>(i)];
      const int yin = ValueToY(ToTenThousands(f.inflow));
      const int yout = ValueToY(-ToTenThousands(f.outflow));
      const int left = BarBodyLeft(col), right = BarBodyRight(col);
      // A body one pixel wide or less is drawn as a vertical line instead of a rectangle: left 10
      // and right 11 give a line, 10 and 12 a rectangle.
      if (right - left > 1) {
        c.SetBrushColor(kFlowRed);
        c.FillRect({left, std::min(yin, zero), right, std::max(yin, zero)});
        c.SetBrushColor(kFlowLime);
        // Shifted down by one row so that the outflow column starts below the zero line and does
        // not paint over it. The min and max keep top and bottom in order.
        c.FillRect({left, std::min(yout, zero) + 1, right, std::max(yout, zero) + 1});
      } else {
        const int x = BarCenterX(col);
        c.SetPenColor(kFlowRed);
        c.MoveTo(x, zero);
        c.LineTo(x, yin);
        c.SetPenColor(kFlowLime);
        c.MoveTo(x, zero + 1);
        c.LineTo(x, yout + 1);
      }
    }
    const RDataRecord_ZBCS& p = IndicatorParams();
    const TLineSet<20>& set = p.ZjlxLines;
    for (int k = 1; k < kLineCount; ++k) {
      if (!IsValidLineDays(set.Days[k - 1])) continue;
      const std::vector<double>& l = lines_[static_cast<size_t>(k)];
      c.SetPen({set.Colors[k - 1], p.LineBold ? 2 : 1, PenStyle::kSolid, PenMode::kCopy});
      // Each step joins bar i to bar i + 1, so both must lie in the visible range and within the
      // line; a single visible bar draws no segment.
      for (int32_t i = first; i + 1 < end && i + 1 < static_cast<int32_t>(l.size()); ++i) {
        c.MoveTo(BarCenterX(i - FirstIndex()), ValueToY(ToTenThousands(l[static_cast<size_t>(i)])));
        c.LineTo(BarCenterX(i + 1 - FirstIndex()), ValueToY(ToTenThousands(l[static_cast<size_t>(i + 1)])));
      }
    }
    // Puts the pen back to width 1, as bold averages leave it at 2 on the shared canvas.
    c.SetPenWidth(1);
  }
  // Stands outside the test above, so the frame is drawn on other periods too.
  Overlays().DrawLineTitleFrame(c);
}

void TStockCalculateBS::DrawCursorValues(int x) {
  TStockCalculate::DrawCursorValues(x);
  if (items_ != nullptr && Computes()) items_->LineTitleStrip.DrawTitles(x);
}

std::string TStockCalculateBST::GetTitle() { return NameTitle("ＢＳＴ总资金流向"); }

void TStockCalculateBST::FillFlowData(const TDayList& bars, std::vector<TStockBSDatas>& flows) {
  // Both sizes are checked, so a shorter target is never overrun and leftover entries keep their
  // zeros.
  for (size_t i = 0; i < bars.size() && i < flows.size(); ++i) flows[i] = FlowPairOf(*bars[i], kFlowAll);
}

std::string TStockCalculateBSDD::GetTitle() { return NameTitle("ＢＳＤ大单资金流向"); }

void TStockCalculateBSDD::FillFlowData(const TDayList& bars, std::vector<TStockBSDatas>& flows) {
  for (size_t i = 0; i < bars.size() && i < flows.size(); ++i) {
    // Sums the sides separately rather than netting them, since the columns need inflow and
    // outflow each on its own.
    const TStockBSDatas a = FlowPairOf(*bars[i], kFlowLarge), b = FlowPairOf(*bars[i], kFlowExtraLarge);
    flows[i] = {a.inflow + b.inflow, a.outflow + b.outflow};
  }
}

// ---- TStockCalculateBSLJ --------------------------------------------------------------------

TStockCalculateBSLJ::TStockCalculateBSLJ(TPaneHost& chart) : TStockCalculate(chart) { SetValueFormat("%.2f"); }

bool TStockCalculateBSLJ::Computes() const { return Period() == kPeriodDay && DisplayedBars() != nullptr; }

void TStockCalculateBSLJ::Calculate() {
  ClearCalcStateText(CalcStateText());
  // Emptied lines are also the sign for ScanRange and DrawCurves to do nothing.
  for (auto& l : lines_) l.clear();
  if (!Computes()) return;
  const TDayList& bars = *DisplayedBars();
  if (bars.empty()) return;
  for (int k = 0; k < 4; ++k) {
    std::vector<double>& l = lines_[static_cast<size_t>(k)];
    l.resize(bars.size());
    double running = 0;
    for (size_t i = 0; i < bars.size(); ++i) l[i] = running += FlowPairOf(*bars[i], static_cast<TFlowSize>(k)).NetFlow();
  }
  CalcStateTextOfStock(StockCode(), 106, CalcStateText());
}

std::string TStockCalculateBSLJ::GetTitle() { return NameTitle("ＢＳＬＪ资金累计流入"); }

void TStockCalculateBSLJ::GetDataTitles(int bar, TDataTitles& titles) {
  titles.clear();
  if (!Computes() || bar < 0 || bar >= static_cast<int>(lines_[0].size())) return;
  const RDataRecord_STK_DAY* d = GetBar(bar, false);
  if (d == nullptr) return;
  const RDataRecord_ZBCS& p = IndicatorParams();
  titles.push_back({FlowDateText(d->key_date), p.DataColor});
  for (int k = 0; k < 4; ++k) {
    const double v = lines_[static_cast<size_t>(k)][static_cast<size_t>(bar)];
    titles.push_back({conv::Format("%s: %s", {kSizeNames[k], FlowAmountText(v)}) + "  ", kSizeLineColors[k]});
  }
  const RCalcStateText& state = CalcStateText();
  if (d->key_date == state.Date && !state.Text.empty()) titles.push_back({state.Text + "  ", p.DataColor});
}

void TStockCalculateBSLJ::ScanRange() {
  if (!Computes() || lines_[0].empty()) return;
  const int32_t first = std::max(FirstIndex(), 0);
  const int32_t end = std::min({EndIndex(), DisplayedCount(), static_cast<int32_t>(lines_[0].size())});
  if (first >= end) return;
  // Seeded from a visible value, not from 0, so curves lying far above or below zero still use the
  // full height.
  double hi = lines_[0][static_cast<size_t>(first)], lo = hi;
  for (const auto& l : lines_) {
    // The four lines are resized together in Calculate, which is why the bound taken from
    // lines_[0] holds for each of them.
    for (int32_t i = first; i < end; ++i) {
      hi = std::max(hi, l[static_cast<size_t>(i)]);
      lo = std::min(lo, l[static_cast<size_t>(i)]);
    }
  }
  hi = ToTenThousands(hi);
  lo = ToTenThousands(lo);
  // The factor depends on the sign so that the margin always points outwards: a top of 100 becomes
  // 110 and one of -100 becomes -90, while a bottom of 50 becomes 45 and one of -50 becomes -55.
  hi *= hi > 0 ? 1.1 : 0.9;
  lo *= lo > 0 ? 0.9 : 1.1;
  SetMaxValue(hi);
  SetMinValue(lo);
}

void TStockCalculateBSLJ::DrawCurves() {
  if (!Computes() || lines_[0].empty()) return;
  Canvas& c = ImageCanvas();
  const bool bold = IndicatorParams().LineBold;
  const int32_t first = std::max(FirstIndex(), 0);
  const int32_t end = std::min({EndIndex(), DisplayedCount(), static_cast<int32_t>(lines_[0].size())});
  for (int k = 0; k < 4; ++k) {
    const std::vector<double>& l = lines_[static_cast<size_t>(k)];
    c.SetPen({kSizeLineColors[k], bold ? 2 : 1, PenStyle::kSolid, PenMode::kCopy});
    for (int32_t i = first; i + 1 < end; ++i) {
      c.MoveTo(BarCenterX(i - FirstIndex()), ValueToY(ToTenThousands(l[static_cast<size_t>(i)])));
      c.LineTo(BarCenterX(i + 1 - FirstIndex()), ValueToY(ToTenThousands(l[static_cast<size_t>(i + 1)])));
    }
  }
  c.SetPenWidth(1);
}

void InstallFundFlowPanes() {
  TSignalSubsystem s;
  // The class names are the keys under which the factories are registered. The factories ignore
  // their second argument.
  s.PaneClasses = {
      {"TStockCalculateBST",
       [](TPaneHost& chart, int) -> std::unique_ptr<TStockCalculate> { return std::make_unique<TStockCalculateBST>(chart); }},
      {"TStockCalculateBSDD",
       [](TPaneHost& chart, int) -> std::unique_ptr<TStockCalculate> { return std::make_unique<TStockCalculateBSDD>(chart); }},
      {"TStockCalculateBSLJ",
       [](TPaneHost& chart, int) -> std::unique_ptr<TStockCalculate> { return std::make_unique<TStockCalculateBSLJ>(chart); }},
  };
  InstallSignalSubsystem(std::move(s));
}

}  // namespace qa
