/*
 * Paints buy and sell signals on candle panes from the ZX and DX sections and up-share bytes held
 * in day records. Calculation runs first: the candle pane's own Calculate, then a refresh of
 * today's section or a local one for weeks and months, then the last bar's cleanup, and last the
 * picture marks, which read the finished records. Painting sends the same mark routines to two
 * surfaces: DrawCurves and DrawFlash point target_ at a canvas, and the mark routines do nothing
 * while it is null. The trend panes inherit all of this, widen the value range by the two levels
 * and draw these as lines.
 */
#include "signals/SignalPanes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>

#include "chart/ChartServices.h"
#include "chart/CreateStockCalculate.h"
#include "chart/DxSignalMath.h"
#include "chart/PaneHost.h"
#include "chart/SignalSubsystem.h"
#include "chart/StockFunction.h"
#include "core/DayList.h"
#include "core/Log.h"
#include "core/Period.h"
#include "core/SignalHooks.h"
#include "core/StockCode.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/SystemSections.h"
#include "platform/Conventions.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/StdControls.h"
#include "quote/FrmImage.h"
#include "quote/GlobalAccessors.h"

namespace qa {
namespace {

constexpr TColor kWhite = 16777215;

// A picture without width counts as missing, so callers need only a null test. The result points
// into the found image and is not theirs to delete.
const TBitmap* FramePicture(std::string_view name) {
  TImage* image = GetFrmImage().FindPicture(name);
  if (image == nullptr || image->Bitmap().Width() <= 0) return nullptr;
  return &image->Bitmap();
}

// The bar's value for a mark above (the high) or below (the low); the larger
// of open and close when that price is 0.
double MarkValue(const RDataRecord_STK_DAY& bar, bool above) {
  // With high 0, open 10200 and close 10350 a mark above is placed at 10350; with low 0 the mark
  // below takes the same 10350, so a missing price never pulls a mark down to zero.
  const int32_t v = above ? bar.base.high : bar.base.low;
  return v != 0 ? v : std::max(bar.base.open, bar.base.close);
}

}  // namespace

TRect PlotClip(const TStockCalculate& pane) {
  // The lowest value maps onto PlotBottom itself: that row belongs to the plot.
  return {pane.PlotLeft(), pane.PlotTop(), pane.PlotRight() + 1, pane.PlotBottom() + 1};
}

TRect MarkClip(const TStockCalculate& pane) { return MarkArea(pane); }

namespace {

// Shared body of UpdateTodayZx and UpdateTodayDx; `zx` picks the section, the calculator flag and
// the name in the log. The displayed list is written only in the last step, so each false return
// leaves it as it was.
bool UpdateToday(std::string_view code, const TCalcStateRecord& state, const TDayList* source,
                 TDayList* displayed, bool zx) {
  if (source == nullptr || source->empty() || displayed == nullptr || displayed->empty()) return false;
  const RDataRecord_STK_DAY& last = *source->back();
  const int32_t today = ChartRealtimeDate();
  // The test for a positive date comes first, since an unset date of 0 would otherwise match a
  // record dated 0.
  if (today <= 0 || DayRecordDate(last) != today) return false;
  const int32_t state_code = (zx ? last.zx : last.dx)[signal_field::kState];
  // Both halves are needed: a state code of 0 is computed even after the close, and a nonzero code
  // is computed again until the close state arrives.
  if (state_code != 0 && IsTodayCloseState(state)) return false;
  TDayList copy;
  CopyDayRecords(*source, copy, -1);
  const uint8_t flags = (zx ? calc_flag::kZx : calc_flag::kDx) | calc_flag::kFy;
  // A standard exception is logged and becomes false, after which CalculateSignals shows the
  // server's state as the caption.
  try {
    if (!CalculateStockSections(CodeOfText(code), &copy, flags, 0)) return false;
  } catch (const std::exception& e) {
    WriteLog(conv::Format("%s出现错误：%s", {zx ? "UpdateTodayZx" : "UpdateTodayDx", e.what()}));
    return false;
  }
  if (copy.empty()) return false;
  const RDataRecord_STK_DAY& computed = *copy.back();
  RDataRecord_STK_DAY& target = *displayed->back();
  // The displayed list may end on another day than the source; without this test today's section
  // would land on the wrong bar.
  if (DayRecordDate(target) != DayRecordDate(computed)) return false;
  // Only the integers of the chosen section go over. Prices, the other section and the up-share
  // bytes of the displayed bar stay as they are.
  if (zx) {
    std::memcpy(target.zx, computed.zx, sizeof target.zx);
  } else {
    std::memcpy(target.dx, computed.dx, sizeof target.dx);
  }
  return true;
}

// L of the mark rule for one bar.
int MarkLevel(int32_t state, const std::array<uint8_t, 7>& shares) {
  // Only the first five of the seven bytes belong to windows, so the last two are kept out of the
  // level.
  return LastDMarkLevel(std::span<const uint8_t>(shares.data(), 5), state);
}

}  // namespace

std::span<const uint8_t, 7> UpShareBytes(const RDataRecord_STK_DAY& bar) {
  // The span of seven runs past the five status bytes into fy_level. A layout change that parts
  // the two fields stops the build here instead of giving wrong bytes.
  static_assert(offsetof(RDataRecord_STK_DAY, fy_level) == offsetof(RDataRecord_STK_DAY, fy_status) + 5);
  return std::span<const uint8_t, 7>(reinterpret_cast<const uint8_t*>(bar.fy_status), 7);
}

// ---------------------------------------------------------------------------
// TDrawItem_TSMG

TDrawItem_TSMG::TDrawItem_TSMG(TStockSignal& pane)
    : TDrawItem_ZB(pane), Setting(GetSysConfig().GetZDX().GetTSMG()) {
  if (const TBitmap* picture = FramePicture("imgTSZH")) height_ = picture->Height();
}

TDrawItem_TSMG::~TDrawItem_TSMG() = default;

// The cast holds because the constructor accepts nothing but a TStockSignal.
TStockSignal& TDrawItem_TSMG::Owner() const { return static_cast<TStockSignal&>(Pane()); }

bool TDrawItem_TSMG::Computes() const { return Setting && Pane().HasBars(); }

bool TDrawItem_TSMG::IsActive() const { return Computes() && Pane().IsShowing(); }

// Works in two passes: a level for each bar, then a walk back from each bar of level -1 or 3. Say
// bar 0 is a buy and bars 2 and 3 have level -1: bar 2 walks back to the buy and gets 1, while bar
// 3 meets bar 2 first and gets 0. After a sell, level 3 gives 2 in the same way.
std::vector<uint8_t> TDrawItem_TSMG::MarksOf(std::span<const int32_t> states,
                                            std::span<const std::array<uint8_t, 7>> shares) {
  const size_t n = std::min(states.size(), shares.size());
  std::vector<uint8_t> marks(n, 0);
  std::vector<int> level(n);
  for (size_t i = 0; i < n; ++i) level[i] = MarkLevel(states[i], shares[i]);
  // Walking back from bar i (the bar itself counts as a signal bar): true
  // when `wanted` comes before `other` or before another bar of level `l`.
  auto met_first = [&](size_t i, int32_t wanted, int32_t other, int l) {
    // The index is unsigned, so it is tested before it is lowered: the walk visits i down to 0 and
    // stops without wrapping round.
    for (size_t j = i + 1; j-- > 0;) {
      // The signal tests come before the level test, so a signal bar that has level `l` itself
      // still ends the walk as a signal.
      if (states[j] == wanted) return true;
      if (states[j] == other) return false;
      // Bar i has level `l` by definition; without `j != i` the walk would end on its own starting
      // bar.
      if (j != i && level[j] == l) return false;
    }
    // The list began before any signal was met, so the bar stays unmarked.
    return false;
  };
  for (size_t i = 0; i < n; ++i) {
    if (level[i] == -1 && met_first(i, kSignalStateBuy, kSignalStateSell, -1)) {
      marks[i] = 1;
    } else if (level[i] == 3 && met_first(i, kSignalStateSell, kSignalStateBuy, 3)) {
      marks[i] = 2;
    }
  }
  return marks;
}

void TDrawItem_TSMG::Compute() {
  marks_.clear();
  const TDayList* bars = Pane().DisplayedBars();
  if (bars == nullptr) return;
  if (!Computes()) {
    // Zeros, not an empty list, keep one byte for each displayed bar. Clear leaves the list empty
    // instead, which Draw then rejects by its size as soon as there are bars.
    marks_.assign(bars->size(), 0);
    return;
  }
  std::vector<int32_t> states;
  std::vector<std::array<uint8_t, 7>> shares;
  states.reserve(bars->size());
  shares.reserve(bars->size());
  for (const auto& b : *bars) {
    states.push_back(StateCode(*b));
    std::array<uint8_t, 7> s{};
    const auto bytes = UpShareBytes(*b);
    std::copy(bytes.begin(), bytes.end(), s.begin());
    shares.push_back(s);
  }
  marks_ = MarksOf(states, shares);
}

void TDrawItem_TSMG::Draw(Canvas& canvas) {
  const TDayList* bars = Pane().DisplayedBars();
  // Marks are found by bar index, so after a change in the number of bars they must not be drawn
  // until Compute has run again.
  if (!IsActive() || !Drawing || bars == nullptr || marks_.size() != bars->size()) return;
  TPaneDrawItems* items = DrawItemsOf(Pane());
  if (items == nullptr) return;
  const TBitmap* under = FramePicture("imgTSZH");
  const TBitmap* over = FramePicture("imgMGZH");
  int first = 0, end = 0;
  if (!VisibleRange(first, end)) return;
  TStockCalculate& pane = Pane();
  canvas.Save();
  canvas.IntersectClipRect(MarkClip(pane));
  for (int i = first; i < end; ++i) {
    const RDataRecord_STK_DAY& b = *(*bars)[static_cast<size_t>(i)];
    const uint8_t m = marks_[static_cast<size_t>(i)];
    // A bar without a low gets no picture; unlike the arrows there is no fallback to open and
    // close. A missing picture file drops only its own side.
    if (m == 1 && b.base.low != 0 && under != nullptr) {
      items->PictureMarks.DrawSinglePicture(canvas, i, under, 0, true, b.base.low);
    } else if (m == 2 && b.base.high != 0 && over != nullptr) {
      items->PictureMarks.DrawSinglePicture(canvas, i, over, 0, false, b.base.high);
    }
  }
  canvas.Restore();
}

bool TDrawItem_TSMG_ZX::Computes() const {
  // The trend pane passes this type test too, because it derives from the signal pane.
  return dynamic_cast<const TStockZxSignal*>(&Owner()) != nullptr && Owner().ShowsSignals() &&
         TDrawItem_TSMG::Computes();
}

int32_t TDrawItem_TSMG_ZX::StateCode(const RDataRecord_STK_DAY& bar) const { return bar.zx[signal_field::kState]; }

bool TDrawItem_TSMG_DX::Computes() const {
  return dynamic_cast<const TStockDxSignal*>(&Owner()) != nullptr && Owner().ShowsSignals() &&
         TDrawItem_TSMG::Computes();
}

int32_t TDrawItem_TSMG_DX::StateCode(const RDataRecord_STK_DAY& bar) const { return bar.dx[signal_field::kState]; }

// ---------------------------------------------------------------------------
// TStockSignal

TStockSignal::TStockSignal(TPaneHost& chart) : TStockCalculateKLineBase(chart) {
  // These margins keep room for the marks of the highest and lowest bars. Layout takes them away
  // again when the pane is too low.
  SetTopMargin(kSignalPaneMargin);
  SetBottomMargin(kSignalPaneMargin);
}

TStockSignal::~TStockSignal() = default;

void TStockSignal::DrawFlash(bool phase) {
  // The canvas is lent for the length of the callback, so target_ is reset on a throw as well; a
  // later mark call must find null and not an old pointer. The flash repeats arrows, squares and
  // circles but not the picture marks.
  DrawOnParentCanvas([&](Canvas& c) {
    target_ = &c;
    on_parent_ = true;
    try {
      DrawSignals(phase);
    } catch (...) {
      target_ = nullptr;
      on_parent_ = false;
      throw;
    }
    target_ = nullptr;
    on_parent_ = false;
  });
}

void TStockSignal::GetDataTitles(int bar, TDataTitles& titles) {
  TStockCalculateKLineBase::GetDataTitles(bar, titles);
  AppendCalcState(bar, titles);
}

void TStockSignal::DrawCurves() {
  TStockCalculateKLineBase::DrawCurves();
  Canvas& canvas = ImageCanvas();
  target_ = &canvas;
  on_parent_ = false;
  // Phase false gives the colours, so the bitmap always holds the coloured marks and white appears
  // only in a flash. The picture marks follow and lie on top.
  DrawSignals(false);
  target_ = nullptr;
  if (tsmg_) tsmg_->Draw(canvas);
}

void TStockSignal::Layout() {
  // The first pass brings the title strips up to date, which the height test below relies on.
  TStockCalculateKLineBase::Layout();
  // What the title strips leave; the message strip sits inside the top
  // margin (TopMargin above the field).
  const int message_strip = TopMargin() - TopMarginField();
  // With a message strip of 20, a pane of height 60 leaves 40 and keeps its margins of 15; a
  // height of 50 leaves 30, which is not more than 30, so the margins become 0 and the picture
  // marks are switched off.
  const bool room = PaneRect().Height() - message_strip > kSignalPaneMinPlot;
  const int margin = room ? kSignalPaneMargin : 0;
  if (tsmg_) tsmg_->Drawing = room;
  // Lay out again only when a margin really changed; at a steady size one pass is enough.
  if (TopMarginField() != margin || BottomMargin() != margin) {
    SetTopMargin(margin);
    SetBottomMargin(margin);
    TStockCalculateKLineBase::Layout();
  }
}

void TStockSignal::DrawSignals(bool phase) {
  if (target_ == nullptr) return;
  const int32_t first = std::max(FirstIndex(), 0);
  const int32_t end = std::min(EndIndex(), DisplayedCount());
  if (first >= end) return;
  Canvas& canvas = *target_;
  canvas.Save();
  canvas.IntersectClipRect(MarkClip(*this));
  for (int32_t i = first; i < end; ++i) {
    DrawSignalArrow(i, phase);
    DrawSquareCircle(i, phase);
  }
  canvas.Restore();
}

void TStockSignal::DrawArrowOf(int bar, bool phase) {
  if (target_ == nullptr || !ShowsSignals() || !Chart().IsShowing()) return;
  const RDataRecord_STK_DAY* b = GetBar(bar, false);
  if (b == nullptr) return;
  const int32_t s = Section(*b)[signal_field::kState];
  // Only the two codes that open a trend draw an arrow. Other nonzero codes can still draw squares
  // and circles.
  if (s != kSignalStateBuy && s != kSignalStateSell) return;
  TPaneDrawItems* items = Items();
  if (items == nullptr) return;
  const bool up = s == kSignalStateBuy;
  const RDataRecord_ZBCS& p = IndicatorParams();
  const TColor color = phase ? kWhite : (up ? p.BuyColor : p.SaleColor);
  // A buy arrow is placed at the low and a sell arrow at the high, hence the negated `up`.
  items->ArrowMarks.DrawArrow(*target_, bar, color, up, MarkValue(*b, !up));
}

void TStockSignal::DrawSquareCircleOf(int bar, bool phase) {
  if (target_ == nullptr || !ShowsSignals() || !Chart().IsShowing()) return;
  const RDataRecord_STK_DAY* b = GetBar(bar, false);
  if (b == nullptr) return;
  const int32_t s = Section(*b)[signal_field::kState];
  if (s == 0) return;
  const auto bytes = UpShareBytes(*b);
  // A single zero byte means a square, so a bar whose seven bytes are all zero has to be taken as
  // one without data; otherwise it could show squares for windows that were never computed.
  if (std::all_of(bytes.begin(), bytes.end(), [](uint8_t v) { return v == 0; })) return;
  TPaneDrawItems* items = Items();
  if (items == nullptr) return;
  const int r = items->SquareCircleMarks.Size();
  const int x = BarCenterX(bar - FirstIndex());
  const int y_top = ValueToY(MarkValue(*b, true));
  const int y_bottom = ValueToY(MarkValue(*b, false));
  const RDataRecord_ZBCS& p = IndicatorParams();
  const RDataRecord_XHCS& sp = SignalParams();
  // Which of the five windows draw a circle over the bar and which a square
  // under it: the circles of all windows share one place, the squares
  // another; each place is fitted once.
  bool circle = false, square = false;
  // A byte of 100 or more asks for a circle and 0 for a square. Window 0 must also agree with the
  // state: at 9010901, above the undecided 5000000, it can give a circle but no square, and at
  // 1010101 the reverse.
  for (int i = 0; i < 5; ++i) {
    if (!sp.QaRsiVisible[i]) continue;
    const uint8_t v = bytes[static_cast<size_t>(i)];
    circle = circle || (v >= 100 && (i != 0 || s > kSignalStateUndecided));
    square = square || (v == 0 && (i != 0 || s < kSignalStateUndecided));
  }
  // Size() serves as the radius. With r 4, x 50 and y_top 100 the circle spans 46 to 54 across and
  // 87 to 95 down, five pixels clear of the price; the square mirrors this below the low.
  TRect over{x - r, y_top - 2 * r - 5, x + r, y_top - 5};
  TRect under{x - r, y_bottom + 5, x + r, y_bottom + 2 * r + 5};
  const void* item = &items->SquareCircleMarks;
  // A place is requested only when some window needs it. A refusal clears the flag, and the loop
  // below then draws nothing there.
  circle = circle && items->SignalMarks.Fit(bar, over, false, item);
  square = square && items->SignalMarks.Fit(bar, under, true, item);
  Canvas& c = *target_;
  c.Save();
  c.SetBrushColor(p.ImageBackColor);
  // The windows are tested again because each has its own colour. All use the same rectangle, so
  // the last visible window that qualifies is the one seen.
  for (int i = 0; i < 5; ++i) {
    if (!sp.QaRsiVisible[i]) continue;
    const uint8_t v = bytes[static_cast<size_t>(i)];
    const TColor color = phase ? kWhite : sp.QaRsiColor[i];
    c.SetPen(Pen{color, 1});
    if (circle && v >= 100 && (i != 0 || s > kSignalStateUndecided)) {
      c.Ellipse(over);
      // The second shape, one pixel further in, makes the outline two pixels thick with a pen of
      // width 1.
      c.Ellipse(TRect{over.left + 1, over.top + 1, over.right - 1, over.bottom - 1});
    }
    if (square && v == 0 && (i != 0 || s < kSignalStateUndecided)) {
      c.Rectangle(under.left, under.top, under.right, under.bottom);
      c.Rectangle(under.left + 1, under.top + 1, under.right - 1, under.bottom - 1);
    }
  }
  c.Restore();
}

void TStockSignal::CalculateSignals(int kind,
                                    bool (*update_today)(std::string_view, const TCalcStateRecord&, const TDayList*,
                                                         TDayList*),
                                    bool compute_today) {
  // Cleared before the first return, so that a pane without bars does not keep its former caption.
  ClearCalcStateText(CalcStateText());
  TDayList* bars = OwnBars();
  if (bars == nullptr) {
    if (tsmg_) tsmg_->Clear();
    return;
  }
  if (compute_today) {
    TCalcStateRecord state;
    const auto& lookup = ChartServices().CalcState;
    // The lookup may not be installed; `state` then keeps its default value and the update still
    // runs.
    if (lookup) lookup(kind, CodeOfText(StockCode()), state);
    // Reads the raw bars and writes only into the pane's own list. Success means the values were
    // computed here, so the caption comes from the real-time side, otherwise from the server's
    // state.
    if (update_today(StockCode(), state, RawBars(), bars)) {
      RealtimeStateText(bars, CalcStateText());
    } else {
      ::qa::CalcStateText(state, CalcStateText());
    }
  }
  // Must come after today's update and before the marks, which are built from the cleaned last
  // bar.
  ClearLastBarSignals(*bars);
  if (ShowsSignals()) {
    if (tsmg_) tsmg_->Compute();
  } else {
    if (tsmg_) tsmg_->Clear();
    ClearDayRecordsKeepBase(*bars);
  }
}

// ---------------------------------------------------------------------------
// The mid-line and short-line panes

TStockZxSignal::TStockZxSignal(TPaneHost& chart) : TStockSignal(chart) {
  // PictureMarks dereferences the item without a test, so each concrete pane has to install one in
  // its constructor.
  SetPictureMarks(std::make_unique<TDrawItem_TSMG_ZX>(*this));
}

bool TStockZxSignal::ShowsSignals() const { return Period() == kPeriodDay; }

void TStockZxSignal::Calculate() {
  TStockCalculateKLineBase::Calculate();
  CalculateSignals(kCalcKindZx, &UpdateTodayZx, Period() == kPeriodDay);
}

std::string TStockZxSignal::GetTitle() { return FullTitle(" 澜岳中线信号"); }

TStockDxSignal::TStockDxSignal(TPaneHost& chart) : TStockSignal(chart) {
  SetPictureMarks(std::make_unique<TDrawItem_TSMG_DX>(*this));
}

bool TStockDxSignal::ShowsSignals() const {
  const uint8_t p = Period();
  return p == kPeriodDay || p == kPeriodWeek || p == kPeriodMonth || IsMinutePeriod(p);
}

void TStockDxSignal::Calculate() {
  const uint8_t p = Period();
  TStockCalculateKLineBase::Calculate();
  // The local sections need the bars that the candle pane has just prepared, and they must be in
  // place before CalculateSignals cleans the last bar and builds the marks. Minute bars take
  // neither this step nor today's update.
  if (p == kPeriodWeek || p == kPeriodMonth) {
    if (TDayList* bars = OwnBars()) ComputeLocalDxSections(*bars, SignalParams(), Output1());
  }
  CalculateSignals(kCalcKindDx, &UpdateTodayDx, p == kPeriodDay);
}

std::string TStockDxSignal::GetTitle() { return FullTitle(" 澜岳短线信号"); }

void ComputeLocalDxSections(TDayList& bars, const RDataRecord_XHCS& params, TOutputList& outputs) {
  if (bars.empty()) return;
  // The output list only grows, so it may hold more rows than there are bars; the span below
  // limits the work to the rows in use.
  if (outputs.size() < bars.size()) outputs.resize(bars.size());
  std::span<RDataRecord_ZBZ> out(outputs.data(), bars.size());
  CalculateRSIs(bars, std::span<const int32_t, kRsiLineCount>(params.QaRsiDays), out, false);
  CalculateDxSignal(bars, params, out);
  CalculateDxSignal2(bars, params, out);
  for (size_t i = 1; i < bars.size(); ++i) {
    RDataRecord_STK_DAY& b = *bars[i];
    const RDataRecord_ZBZ& o = out[i];
    b.dx[signal_field::kStartDate] = o.DxPhaseDate;
    b.dx[signal_field::kStartClose] = o.DxPhaseClose;
    b.dx[signal_field::kUpper] = o.DxUpperPrice;
    b.dx[signal_field::kLower] = o.DxLowerPrice;
    b.dx[signal_field::kState] = o.DxState;
    b.dx[signal_field::kDays] = o.DxCount;
    for (int k = 0; k < 5; ++k) {
      // The rescaled lines leave 0..100 (below -18 seen): held to a byte.
      const double v = std::trunc(o.Rsi[k]);
      // Examples: 63.9 becomes 63, -18.4 becomes 0 and 300 becomes 255. The finite test is needed
      // because clamp lets NaN through, and turning NaN into a byte is undefined. A held 0 can
      // later show as a square, 100 and more as a circle.
      const double held = std::isfinite(v) ? std::clamp(v, 0.0, 255.0) : 0.0;
      b.fy_status[k] = static_cast<char>(static_cast<uint8_t>(held));
    }
  }
}

// ---------------------------------------------------------------------------
// Trend panes

template <class Base>
TStockTrendPane<Base>::TStockTrendPane(TPaneHost& chart) : Base(chart) {
  if (TPaneDrawItems* items = this->Items()) items->LineTitleStrip.StripHeight = 0;
}

// Replaces the inherited range instead of adding to it. Zero stands for a missing price or level
// and is left out, since it would stretch the scale down to zero and flatten the candles.
template <class Base>
void TStockTrendPane<Base>::UpdateRange(int bar) {
  const RDataRecord_STK_DAY* b = this->GetBar(bar, false);
  if (b == nullptr) return;
  auto widen = [this](double v) { this->WidenRange(v, v); };
  if (b->base.high != 0) widen(b->base.high);
  if (b->base.low != 0) widen(b->base.low);
  if (!this->ShowsSignals()) return;
  const int32_t* s = this->Section(*b);
  if (s[signal_field::kUpper] != 0) widen(s[signal_field::kUpper]);
  if (s[signal_field::kLower] != 0) widen(s[signal_field::kLower]);
}

template <class Base>
void TStockTrendPane<Base>::DrawCurves() {
  Base::DrawCurves();
  if (!this->ShowsSignals()) return;
  const int32_t first = std::max(this->FirstIndex(), 0);
  const int32_t end = std::min(this->EndIndex(), this->DisplayedCount());
  if (end - first < 2) return;
  const RDataRecord_ZBCS& p = this->IndicatorParams();
  Canvas& c = this->ImageCanvas();
  c.Save();
  // Level lines are values on the plot's scale, so they stay inside the plot and do not use the
  // margins kept for the marks.
  c.IntersectClipRect(PlotClip(*this));
  const int width = p.LineBold ? 2 : 1;
  for (int line = 0; line < 2; ++line) {
    const int field = line == 0 ? signal_field::kUpper : signal_field::kLower;
    c.SetPen(Pen{line == 0 ? p.UpTrendLine : p.DownTrendLine, width});
    for (int32_t i = first; i + 1 < end; ++i) {
      const RDataRecord_STK_DAY* a = this->GetBar(i, false);
      const RDataRecord_STK_DAY* b = this->GetBar(i + 1, false);
      // Each segment is drawn by itself and needs both ends. If bars 0, 1, 3 and 4 qualify, the
      // line runs from 0 to 1 and from 3 to 4 with a gap at bar 2.
      if (a == nullptr || b == nullptr || !Qualifies(*a) || !Qualifies(*b)) continue;
      c.MoveTo(this->BarCenterX(i - this->FirstIndex()), this->ValueToY(this->Section(*a)[field]));
      c.LineTo(this->BarCenterX(i + 1 - this->FirstIndex()), this->ValueToY(this->Section(*b)[field]));
    }
  }
  c.Restore();
}

template <class Base>
void TStockTrendPane<Base>::GetDataTitles(int bar, TDataTitles& titles) {
  // The candle titles are dropped and one line is built in their place; the calculation-state
  // caption is still added at the end.
  titles.clear();
  const RDataRecord_STK_DAY* b = this->GetBar(bar, false);
  if (b == nullptr) return;
  const std::string_view format = this->PriceFormat();
  // Prices are whole thousandths: 10350 is formatted as 10.35, with the digits set by the pane's
  // price format.
  auto price = [&](int32_t v) { return conv::Format(format, {v / 1000.0}); };
  std::string text = PadRight(conv::Format("%.8d", {b->key_date}), 10);
  const int32_t* s = this->Section(*b);
  if (this->ShowsSignals() && s[signal_field::kState] != 0) {
    text += PadRight("状态:" + std::to_string(s[signal_field::kState]), 14);
    text += PadRight("收:" + price(b->base.close), 13);
    text += PadRight("上升:" + price(s[signal_field::kUpper]), 14);
    text += PadRight("下降:" + price(s[signal_field::kLower]), 14);
    text += PadRight("起:" + std::to_string(s[signal_field::kStartDate]) + " " + price(s[signal_field::kStartClose]),
                     22);
    text += PadRight("持续:" + std::to_string(s[signal_field::kDays]), 10);
  } else {
    text += PadRight("收:" + price(b->base.close), 13);
  }
  titles.push_back({text, this->IndicatorParams().DataColor});
  this->AppendCalcState(bar, titles);
}

// The template's bodies are in this source file, so both uses are instantiated here for other
// units to link; a further base class needs its own line.
template class TStockTrendPane<TStockZxSignal>;
template class TStockTrendPane<TStockDxSignal>;

std::string TStockZxTrend::GetTitle() { return FullTitle(" 澜岳中线趋势"); }

// The mid-line pane tests the upper level and the short-line pane its state code; this decides
// where the two level lines break.
bool TStockZxTrend::Qualifies(const RDataRecord_STK_DAY& bar) const { return bar.zx[signal_field::kUpper] != 0; }

std::string TStockDxTrend::GetTitle() { return FullTitle(" 澜岳短线趋势"); }

bool TStockDxTrend::Qualifies(const RDataRecord_STK_DAY& bar) const { return bar.dx[signal_field::kState] != 0; }

// ---------------------------------------------------------------------------

bool UpdateTodayZx(std::string_view code, const TCalcStateRecord& state, const TDayList* source,
                   TDayList* displayed) {
  // Fixing the flag gives both functions the one signature that CalculateSignals takes as a
  // pointer.
  return UpdateToday(code, state, source, displayed, true);
}

bool UpdateTodayDx(std::string_view code, const TCalcStateRecord& state, const TDayList* source,
                   TDayList* displayed) {
  return UpdateToday(code, state, source, displayed, false);
}

namespace {

// The maker ignores its integer argument and hands ownership to the caller. A pane class used here
// must be constructible from the chart alone.
template <class Pane>
TPaneClassMaker MakerOf() {
  return [](TPaneHost& chart, int) -> std::unique_ptr<TStockCalculate> { return std::make_unique<Pane>(chart); };
}

}  // namespace

void InstallSignalPanes() {
  TSignalSubsystem s;
  s.PaneClasses = {
      {"TStockZxTrend", MakerOf<TStockZxTrend>()},
      {"TStockZxSignal", MakerOf<TStockZxSignal>()},
      {"TStockDxSignal", MakerOf<TStockDxSignal>()},
      {"TStockDxTrend", MakerOf<TStockDxTrend>()},
  };
  InstallSignalSubsystem(std::move(s));
}

}  // namespace qa
