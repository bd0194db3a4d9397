/*
 * Draws per-bar marks, seven J lines and a shaded trend channel as chart panes. The concrete panes
 * compute in Calculate into a per-bar store (the signal array, the first output list or channel_),
 * and their drawing, titles and range read that store by displayed bar index, so Calculate must
 * run again when the bars change. The mark base class draws whatever kinds a derived class has put
 * into Signals(). InstallMarkPanes registers the concrete panes by class name, each with a
 * function that builds it for a chart.
 */
#include "signals/MarkPanes.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "chart/CreateStockCalculate.h"
#include "chart/DrawItemZB.h"
#include "chart/PaneHost.h"
#include "chart/SignalSubsystem.h"
#include "chart/StockFunction.h"
#include "core/StockCode.h"
#include "platform/Conventions.h"
#include "platform/gfx/Canvas.h"
#include "signals/NineCount.h"
#include "signals/SignalPanes.h"

namespace qa {
namespace {

constexpr int kMarkMargin = 15;
constexpr int kChannelDays = 20;
constexpr int kBandAlpha = 80;

// Gives the visible bars as a half-open range, first included and end not, clamped to the bars
// that exist. With nothing visible first is not below end, and the callers' loops do not run.
void MarkVisible(const TStockCalculate& pane, int32_t& first, int32_t& end) {
  first = std::max(pane.FirstIndex(), 0);
  end = std::min(pane.EndIndex(), pane.DisplayedCount());
}

// Accepts any index, negative ones included, and returns null outside the list, so callers need
// one null test in place of their own lower bound check.
const RDataRecord_STK_DAY* MarkBarOf(const TDayList* bars, int index) {
  if (bars == nullptr || index < 0 || index >= static_cast<int>(bars->size())) return nullptr;
  return (*bars)[static_cast<size_t>(index)].get();
}

// The maker ignores its int argument; Maker must be constructible from a TPaneHost& alone.
template <class Maker>
TPaneClassMaker MarkPaneMaker() {
  return [](TPaneHost& chart, int) -> std::unique_ptr<TStockCalculate> { return std::make_unique<Maker>(chart); };
}

}  // namespace

// ---- mark panes ----------------------------------------------------------------------

TStockCalculate_MMXH::TStockCalculate_MMXH(TPaneHost& chart) : TStockCalculateKLineBase(chart) {
  // Room above the highest and below the lowest bar, since the marks sit outside the candles.
  SetTopMargin(kMarkMargin);
  SetBottomMargin(kMarkMargin);
}

bool TStockCalculate_MMXH::Enabled() const { return HasBars(); }

TColor TStockCalculate_MMXH::MarkColor(int, TSignalType_SSXH kind) const {
  return kind == stmYUAN ? IndicatorParams().SaleColor : IndicatorParams().BuyColor;
}

const TBitmap* TStockCalculate_MMXH::MarkPicture(int, int, TSignalType_SSXH) { return nullptr; }

const TDayList* TStockCalculate_MMXH::SignalBars() const {
  const TDayList* shown = DisplayedBars();
  if (shown == nullptr) return nullptr;
  // The adjusted list is used only when it is as long as the displayed one. Signals are looked up
  // by displayed bar index, so a list of another length would put marks on the wrong bars.
  return AdjustedBars().size() == shown->size() ? &AdjustedBars() : shown;
}

void TStockCalculate_MMXH::DrawCurves() {
  TStockCalculateKLineBase::DrawCurves();
  if (!Enabled() || !Chart().IsShowing()) return;
  TPaneDrawItems* items = Items();
  if (items == nullptr) return;
  int32_t first = 0, end = 0;
  MarkVisible(*this, first, end);
  Canvas& c = ImageCanvas();
  c.Save();
  // The margins above and below the plot are there for the marks.
  c.IntersectClipRect(PaneRect());
  // The second bound covers a signal array shorter than the bar list, such as an empty one before
  // the first Calculate.
  for (int32_t b = first; b < end && b < static_cast<int32_t>(signals_.size()); ++b) {
    const TSignalType_SSXH k = signals_[static_cast<size_t>(b)];
    if (k != stmFANG && k != stmYUAN) continue;
    const RDataRecord_STK_DAY* bar = GetBar(b, false);
    if (bar == nullptr) continue;
    const bool below = k == stmFANG;
    const int32_t value = below ? bar->base.low : bar->base.high;
    // A price of 0 counts as missing; a mark placed there would land at the scale position of
    // zero, away from the candle.
    if (value == 0) continue;
    const TColor color = MarkColor(b, k);
    switch (MarkStyle) {
      case TMarkStyle::kSquareCircle:
        items->SquareCircleMarks.Draw(c, b, color, below, value);
        break;
      case TMarkStyle::kArrow:
        items->ArrowMarks.DrawArrow(c, b, color, below, value);
        break;
      case TMarkStyle::kPicture:
        // A null first picture leaves the bar unmarked. MarkPicture returns null in this class, so
        // the picture style shows nothing until a derived class overrides it.
        if (const TBitmap* picture = MarkPicture(0, b, k)) {
          items->PictureMarks.DrawPictures(c, b, picture, 2, below, MarkPicture(1, b, k), value);
        }
        break;
    }
  }
  c.Restore();
}

TStockCalculate_TBT::TStockCalculate_TBT(TPaneHost& chart) : TStockCalculate_MMXH(chart) {
  MarkStyle = TMarkStyle::kArrow;
}

void TStockCalculate_TBT::Calculate() {
  TStockCalculate_MMXH::Calculate();
  // Emptied even when there are no bars, so marks of the previous data cannot remain.
  Signals().clear();
  if (HasBars()) (void)CountNineSequence(SignalBars(), -1, -1, Signals());
}

std::string TStockCalculate_TBT::GetTitle() { return NameTitle("推背神图"); }

// ---- qian-kun lines --------------------------------------------------------------------

TStockCalculateMutiJ::TStockCalculateMutiJ(TPaneHost& chart) : TStockCalculateEx(chart) {}

// Runs KDJ once per day count over the same records. Each pass overwrites KdjJ, so its result is
// copied into Rsi[i] before the next one starts; in this pane Rsi therefore holds J values, with
// Rsi[0] for N = 5 and Rsi[6] for N = 73. Nothing is computed while the output list is shorter
// than the bar list.
void TStockCalculateMutiJ::Calculate() {
  const TDayList* bars = DisplayedBars();
  TOutputList& out = Output1();
  if (bars == nullptr || out.size() < bars->size()) return;
  const std::span<RDataRecord_ZBZ> records(out.data(), bars->size());
  const TBarColumns& columns = DisplayedColumns();
  for (size_t i = 0; i < kQkxDays.size(); ++i) {
    CalculateKDJ(columns, kQkxDays[i], 3, 3, records, 1);
    for (RDataRecord_ZBZ& r : records) r.Rsi[i] = r.KdjJ;
  }
}

std::string TStockCalculateMutiJ::GetTitle() { return NameTitle("乾坤线"); }

// Checks the output list as well as the bar count, because Calculate can return without filling
// it. An invalid bar or line yields 0, which callers cannot tell from a real value of 0.
double TStockCalculateMutiJ::GetLineValue(int bar, int line) {
  const TOutputList& out = Output1();
  if (bar < 0 || bar >= DisplayedCount() || bar >= static_cast<int>(out.size()) || line < 0 || line >= 7) return 0;
  return out[static_cast<size_t>(bar)].Rsi[line];
}

void TStockCalculateMutiJ::GetDataTitles(int bar, TDataTitles& titles) {
  titles.clear();
  if (bar < 0 || bar >= DisplayedCount() || bar >= static_cast<int>(Output1().size())) return;
  const RDataRecord_ZBCS& p = IndicatorParams();
  for (int i = 0; i < 7; ++i) {
    titles.push_back({PadRight(conv::Format("Q%d %.3f", {i + 1, GetLineValue(bar, i)}), 12), p.QkxLines.Colors[i]});
  }
}

void TStockCalculateMutiJ::DrawCurves() {
  const RDataRecord_ZBCS& p = IndicatorParams();
  Canvas& c = ImageCanvas();
  const int old_width = c.GetPen().width;
  int32_t first = 0, end = 0;
  MarkVisible(*this, first, end);
  for (int line = 0; line < 7; ++line) {
    c.SetPen({p.QkxLines.Colors[line], p.QkxLineBold ? 3 : 1, PenStyle::kSolid, PenMode::kCopy});
    // Each step joins a bar to its right neighbour, so the loop ends one bar early and a single
    // visible bar draws no line.
    for (int32_t b = first; b + 1 < end; ++b) {
      c.MoveTo(BarCenterX(b - FirstIndex()), ValueToY(GetLineValue(b, line)));
      c.LineTo(BarCenterX(b + 1 - FirstIndex()), ValueToY(GetLineValue(b + 1, line)));
    }
  }
  // Only the width is put back; the pen keeps the last line's colour.
  c.SetPenWidth(old_width);
}

void TStockCalculateMutiJ::UpdateRange(int bar) {
  if (bar < 0 || bar >= DisplayedCount() || bar >= static_cast<int>(Output1().size())) return;
  // J is not confined to 0..100: K = 90 and D = 60 give 3 * 90 - 2 * 60 = 150. All seven values
  // therefore widen the range.
  for (int i = 0; i < 7; ++i) WidenRange(GetLineValue(bar, i), GetLineValue(bar, i));
}

// ---- trend channel ----------------------------------------------------------------------

TColor BlendWhite80(TColor back) {
  // Each channel moves 80/255 of the way to 255: 0 becomes 80, 100 becomes 149 and 255 stays 255.
  // Red is the low byte when the colour is put together again.
  auto mix = [](int v) { return static_cast<int>(std::lround((255.0 * kBandAlpha + v * (255.0 - kBandAlpha)) / 255.0)); };
  const int r = mix(GetRValue(back)), g = mix(GetGValue(back)), b = mix(GetBValue(back));
  return static_cast<TColor>(r | (g << 8) | (b << 16));
}

TStockCalculate_QAQSTD::TStockCalculate_QAQSTD(TPaneHost& chart) : TStockCalculate(chart) {
  SetValueFormat("%.2f");
  SetDivisor(1000);
  if (TPaneDrawItems* items = DrawItemsOf(*this)) items->ExRightsMarks.SetVisible(true);
}

void TStockCalculate_QAQSTD::Calculate() {
  channel_.clear();
  const TDayList* bars = DisplayedBars();
  if (bars == nullptr || bars->empty()) return;
  CalculateQAQSTD(*bars, kChannelDays, channel_);
}

std::string TStockCalculate_QAQSTD::GetTitle() { return FullTitle(" 澜岳趋势通道 "); }

double TStockCalculate_QAQSTD::GetLineValue(int bar, int line) {
  if (bar < 0 || bar >= static_cast<int>(channel_.size())) return 0;
  return line == 0 ? channel_[static_cast<size_t>(bar)].Upper : channel_[static_cast<size_t>(bar)].Lower;
}

void TStockCalculate_QAQSTD::GetDataTitles(int bar, TDataTitles& titles) {
  titles.clear();
  const RDataRecord_STK_DAY* d = MarkBarOf(DisplayedBars(), bar);
  if (d == nullptr || bar >= static_cast<int>(channel_.size())) return;
  const RDataRecord_ZBCS& p = IndicatorParams();
  const RDataRecord_QAQSTD& v = channel_[static_cast<size_t>(bar)];
  titles.push_back({PadRight(conv::Format("%.8d", {d->key_date}), 12), p.DataColor});
  // The channel is in thousandths of a yuan with fractions: formatted once,
  // never rounded to a whole thousandth first (that moved a value ending in
  // ...x.4995 up a cent).
  titles.push_back({PadRight("UP " + FormatFloatWith(PriceFormat(), v.Upper / 1000), 14), p.BollUpColor});
  titles.push_back({PadRight("DOWN " + FormatFloatWith(PriceFormat(), v.Lower / 1000), 16), p.BollDownColor});
}

void TStockCalculate_QAQSTD::DrawCurves() {
  const TDayList* bars = DisplayedBars();
  // Equal sizes are required because the band loop below indexes channel_ by bar without a further
  // check.
  if (bars == nullptr || bars->empty() || channel_.size() != bars->size()) return;
  if (FirstIndex() < 0 || FirstIndex() >= static_cast<int32_t>(bars->size())) return;
  // Candles and lines must be drawn before the band, which reads back the pixels already there and
  // lightens them.
  DrawCandles();
  const RDataRecord_ZBCS& p = IndicatorParams();
  Canvas& c = ImageCanvas();
  int32_t first = 0, end = 0;
  MarkVisible(*this, first, end);
  auto x_of = [&](int32_t b) { return BarCenterX(b - FirstIndex()); };
  for (int line = 0; line < 2; ++line) {
    c.SetPen({line == 0 ? p.BollUpColor : p.BollDownColor, 1, PenStyle::kSolid, PenMode::kCopy});
    for (int32_t b = first; b + 1 < end; ++b) {
      c.MoveTo(x_of(b), ValueToY(GetLineValue(b, line)));
      c.LineTo(x_of(b + 1), ValueToY(GetLineValue(b + 1, line)));
    }
  }
  // The band: every pixel column from a bar's centre to one before the next
  // one's, the rows from the interpolated UP to the interpolated DOWN.
  const TRect clip = PlotClip(*this);
  for (int32_t b = first; b + 1 < end; ++b) {
    const int x0 = x_of(b), x1 = x_of(b + 1);
    const double up0 = ValueToY(channel_[static_cast<size_t>(b)].Upper);
    const double up1 = ValueToY(channel_[static_cast<size_t>(b + 1)].Upper);
    const double dn0 = ValueToY(channel_[static_cast<size_t>(b)].Lower);
    const double dn1 = ValueToY(channel_[static_cast<size_t>(b + 1)].Lower);
    // The right end is left out because the next pair of bars starts on it; including it would
    // lighten that column twice and show a brighter stripe.
    for (int x = x0; x < x1; ++x) {
      if (x < clip.left || x >= clip.right) continue;
      // t runs from 0 at the left bar towards 1 at the right. With x0 = 10, x1 = 18 and UP going
      // from y 100 to 108, column 12 has t = 0.25 and top = 102.
      const double t = x1 > x0 ? double(x - x0) / double(x1 - x0) : 0;
      int top = static_cast<int>(std::lround(up0 + (up1 - up0) * t));
      int bottom = static_cast<int>(std::lround(dn0 + (dn1 - dn0) * t));
      // Ordering comes before clamping, so a crossed channel is still filled. Both rows are
      // inclusive, hence clip.bottom - 1; a span wholly outside the clip ends with top above
      // bottom and draws nothing.
      if (top > bottom) std::swap(top, bottom);
      top = std::max(top, clip.top);
      bottom = std::min(bottom, clip.bottom - 1);
      for (int y = top; y <= bottom; ++y) c.SetPixel(x, y, BlendWhite80(c.GetPixel(x, y)));
    }
  }
}

void TStockCalculate_QAQSTD::UpdateRange(int bar) {
  const RDataRecord_STK_DAY* d = MarkBarOf(DisplayedBars(), bar);
  if (d == nullptr || bar >= static_cast<int>(channel_.size())) return;
  const RDataRecord_QAQSTD& v = channel_[static_cast<size_t>(bar)];
  // The range takes in both channel edges and the candle. A low of 0 is left out, as it would
  // stretch the scale down to zero: edges 12000 and 10000 with high 12500 and low 0 give
  // 10000..12500.
  double lo = std::min(v.Upper, v.Lower), hi = std::max({v.Upper, v.Lower, double(d->base.high)});
  if (d->base.low != 0) lo = std::min(lo, double(d->base.low));
  WidenRange(lo, hi);
}

void InstallMarkPanes() {
  TSignalSubsystem s;
  s.PaneClasses = {
      {"TStockCalculateMutiJ", MarkPaneMaker<TStockCalculateMutiJ>()},
      {"TStockCalculate_TBT", MarkPaneMaker<TStockCalculate_TBT>()},
      {"TStockCalculate_QAQSTD", MarkPaneMaker<TStockCalculate_QAQSTD>()},
  };
  InstallSignalSubsystem(std::move(s));
}

}  // namespace qa
