/*
 * Draws one chart pane on its host's image and offers hooks that derived panes override. Paint
 * drives the work: EnsureLayout compares keys of the layout's and the scale's inputs with those of
 * the last pass and redoes only what changed, then the drawing steps run in a fixed order. Setters
 * of data and parameters call InvalidateLayout before they pass the change on. The panes share one
 * flash timer, started by a paint and stopped by a tick after which no pane wants steps.
 * Calculate, DrawCurves, GetTitle and GetDataTitles throw EAbstractError until a derived pane
 * supplies them.
 */
#include "chart/StockCalculate.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "chart/PaneHost.h"
#include "chart/StockImageProperty.h"
#include "core/Period.h"
#include "platform/Conventions.h"
#include "platform/Loop.h"
#include "platform/QuietTimer.h"
#include "platform/gfx/Canvas.h"
#include "core/HookCensus.h"

namespace qa {

namespace {

// Stored with release and loaded with acquire, so a pane under construction sees everything the
// installing thread wrote before it set the factory. While this is null, the constructor uses a
// plain TPaneOverlays.
std::atomic<TPaneOverlaysFactory> g_overlays_factory{nullptr};

constexpr std::string_view kChartFont = "宋体";
constexpr std::string_view kMessageMark = "◆";
constexpr std::string_view kUnknownPeriod = "未知";

int32_t Count(const TDayList* bars) { return bars == nullptr ? 0 : static_cast<int32_t>(bars->size()); }

// The index is 64 bits wide so that a first index plus a column cannot overflow before the range
// check. A null list and an index outside the list both give null.
const RDataRecord_STK_DAY* At(const TDayList* bars, int64_t index) {
  if (bars == nullptr || index < 0 || index >= static_cast<int64_t>(bars->size())) return nullptr;
  return (*bars)[static_cast<size_t>(index)].get();
}

// Restores a canvas's state when a drawing step ends, also by an error.
class SavedState {
 public:
  explicit SavedState(Canvas& c) : canvas_(c) { canvas_.Save(); }
  ~SavedState() { canvas_.Restore(); }
  SavedState(const SavedState&) = delete;
  SavedState& operator=(const SavedState&) = delete;

 private:
  Canvas& canvas_;
};

void SetChartFont(Canvas& c, int height, bool bold, TColor color) {
  c.SetFontName(kChartFont);
  c.SetFontHeight(height);
  c.SetFontBold(bold);
  c.SetFontColor(color);
}

// The panes' flash steps: one timer ticks every pane there is, quiet (its
// ticks alone run no idle pass). A timer of each pane woke the program some
// 30 times a second once the views had made their panes, most of them never
// on screen. The timer runs only while some pane wants its steps (a shown
// pane that draws a flash, with flashing signals asked for): a paint starts
// it (WakeFlashSteps), the first step no pane wants stops it. It lives while
// there are panes. Panes belong to the GUI thread; the list is locked all the
// same, so that a pane made elsewhere cannot tear it.
struct FlashClock {
  std::mutex mu;
  std::vector<TStockCalculate*> panes;
  std::unique_ptr<TTimer> timer;
  uint64_t leaves = 0;  // panes that left so far
  // Takes the lock itself, so the caller must not hold mu: a std::mutex cannot be locked twice by
  // one thread.
  bool Has(TStockCalculate* pane) {
    std::lock_guard<std::mutex> lock(mu);
    return std::find(panes.begin(), panes.end(), pane) != panes.end();
  }
};

FlashClock& Flashes() {
  static FlashClock* clock = new FlashClock;  // never destroyed: panes may outlive statics
  return *clock;
}

// Steps through a copy of the list, because pane code runs in between and may make or free panes,
// and both of these need the lock. A pane that joins during a round gets its first step in a later
// one.
void FlashAll() {
  FlashClock& c = Flashes();
  std::vector<TStockCalculate*> panes;
  uint64_t leaves = 0;
  {
    std::lock_guard<std::mutex> lock(c.mu);
    panes = c.panes;
    leaves = c.leaves;
  }
  bool wanted = false;
  for (TStockCalculate* pane : panes) {
    // An earlier step may have freed it: looked up only once a pane left.
    bool left = false;
    {
      std::lock_guard<std::mutex> lock(c.mu);
      left = c.leaves != leaves;
    }
    // The counter saves a linear search per pane: with 60 panes and no departure, a round makes no
    // lookup at all.
    if (left && !c.Has(pane)) continue;
    pane->FlashTick();
    // Asked after the step, so the answer reflects the state that the step left behind.
    wanted = wanted || pane->WantsFlashSteps();
  }
  if (wanted) return;
  std::lock_guard<std::mutex> lock(c.mu);
  // The timer is tested again under the lock, since the last pane may have left during the round
  // and taken it along.
  if (c.timer) c.timer->SetEnabled(false);
}

// Does not look for duplicates; the constructor is the one caller and runs once per pane. The
// timer is made for the first pane, and made anew when a pane joins after the list had run empty.
void JoinFlashes(TStockCalculate* pane) {
  FlashClock& c = Flashes();
  std::lock_guard<std::mutex> lock(c.mu);
  c.panes.push_back(pane);
  if (!c.timer) {
    c.timer = std::make_unique<TTimer>();
    c.timer->SetEnabled(false);  // until a pane wants the steps
    c.timer->SetInterval(kFlashIntervalMs);
    SetTimerQuiet(*c.timer, true);
    c.timer->SetOnTimer(FlashAll);
  }
}

void LeaveFlashes(TStockCalculate* pane) {
  FlashClock& c = Flashes();
  std::unique_ptr<TTimer> ended;  // freed after the lock
  // Locals are destroyed in reverse order, so this guard unlocks before `ended` frees the timer.
  // With the two declarations swapped, the timer's destructor would run under the lock.
  std::lock_guard<std::mutex> lock(c.mu);
  c.panes.erase(std::remove(c.panes.begin(), c.panes.end(), pane), c.panes.end());
  // Tells a FlashAll round in progress that its copied pointers can no longer be used without a
  // lookup.
  ++c.leaves;
  if (c.panes.empty()) ended = std::move(c.timer);
}

}  // namespace

TPaneOverlays::~TPaneOverlays() = default;

void SetPaneOverlaysFactory(TPaneOverlaysFactory factory) {
  g_overlays_factory.store(factory, std::memory_order_release);
}

// ---- construction -------------------------------------------------------------

TStockCalculate::TStockCalculate(TPaneHost& chart) : chart_(chart), timer_(std::make_unique<TTimer>()) {
  // The factory gets the pane while its constructor still runs, so a virtual call made from there
  // reaches the base version and not a derived pane's.
  if (TPaneOverlaysFactory factory = g_overlays_factory.load(std::memory_order_acquire)) {
    overlays_ = factory(*this);
  }
  // A factory may answer null. From here on overlays_ points to an object, and the other methods
  // use it without a test.
  if (!overlays_) overlays_ = std::make_unique<TPaneOverlays>();

  // The steps come from the timer every pane shares (JoinFlashes); the
  // pane's own stays off.
  timer_->SetInterval(kFlashIntervalMs);
  timer_->SetEnabled(false);

  Canvas& canvas = chart_.ImageCanvas();
  canvas.SetFontName(kChartFont);
  canvas.SetFontSize(9);
  canvas.SetPenWidth(1);
  // Measured with the font set just above, so the font calls must come first. TopMargin later uses
  // the height to make room for the marks.
  const TSize mark = canvas.TextExtent(kMessageMark);
  mark_width_ = mark.cx;
  mark_height_ = mark.cy;

  chart_.SetSwitchButtonEnabled(false);
  JoinFlashes(this);  // last: a constructor that throws leaves no pane behind
}

TStockCalculate::~TStockCalculate() {
  // Leaves the shared list first, so that no later step starts on a pane whose members are being
  // destroyed.
  LeaveFlashes(this);
  timer_->SetEnabled(false);
}

TStockImageProperty& TStockCalculate::LayoutObject() const { return chart_.LayoutObject(); }
TDrawItem_TX_BTQY& TStockCalculate::TitleArea() const { return chart_.TitleArea(); }
Canvas& TStockCalculate::ImageCanvas() const { return chart_.ImageCanvas(); }

// Moves the parent canvas's origin by the image's offset, so `draw` can work in image coordinates:
// with the image at (10, 40), the point (5, 5) lands at (15, 45). The offset is added to the
// origin already set, and the old state comes back also when `draw` throws. Without a parent
// canvas `draw` is not called.
void TStockCalculate::DrawOnParentCanvas(const std::function<void(Canvas&)>& draw) const {
  Canvas* canvas = chart_.ParentCanvas();
  if (canvas == nullptr) return;
  const TPoint o = chart_.ImageOrigin();
  canvas->Save();
  canvas->SetOrigin({canvas->Origin().x + o.x, canvas->Origin().y + o.y});
  try {
    draw(*canvas);
  } catch (...) {
    canvas->Restore();
    throw;
  }
  canvas->Restore();
}

// ---- virtual operations ---------------------------------------------------------

std::string TStockCalculate::GetHint(int /*x*/, int /*y*/) {
  chart_.SetHintKind(kHintKindOrdinary);
  return {};
}

void TStockCalculate::MouseMove(TShiftState /*shift*/, int x, int y) {
  if (!IsShowing()) return;
  // The base GetHint also sets the chart's hint kind, so it has to run before ShowPaneHint.
  const std::string text = GetHint(x, y);
  chart_.ShowPaneHint(x, y, text);
}

void TStockCalculate::MouseUp(TMouseButton /*button*/, TShiftState /*shift*/, int /*x*/, int /*y*/) {}

// Goes through the setters and not the fields, because SetShowDateAxis also has to change the
// bottom band that Layout reads.
void TStockCalculate::Attach(TPaneHost& chart) {
  const TPaneAttachSource source = chart.AttachSource();
  TStockCalculate_Data::Attach(source.Data);
  SetShowDateAxis(source.ShowDateAxis);
  SetShowPeriodLabel(source.ShowPeriodLabel);
  SetDisplayMessageSign(source.DisplayMessageSign);
}

// With the message signs on, one mark's height and 3 pixels are added: a margin of 10 and a mark
// 12 high give 25.
int TStockCalculate::TopMargin() const {
  return display_message_sign_ ? top_margin_ + mark_height_ + 3 : top_margin_;
}

// The overlays are told before the data part takes the list, so during BeforeSetData the pane
// still holds its old one.
void TStockCalculate::SetData(const TDayList* list) {
  InvalidateLayout();
  overlays_->BeforeSetData(list);
  TStockCalculate_Data::SetData(list);
}

void TStockCalculate::ParamsChanged() { InvalidateLayout(); }

void TStockCalculate::Calculate() { throw EAbstractError(); }

// Column 5 with a first index of 100 gives bar 105. A negative column stands for EndIndex, the
// bound at which the drawing loops stop, and gives null when that equals the list's size.
const RDataRecord_STK_DAY* TStockCalculate::BarAtColumn(int column) const {
  const TStockImageProperty& layout = LayoutObject();
  const int64_t index = column < 0 ? layout.EndIndex() : int64_t{layout.FirstIndex()} + column;
  return At(DisplayedBars(), index);
}

const RDataRecord_STK_DAY* TStockCalculate::GetBar(int index, bool unadjusted) const {
  if (unadjusted) return At(&PeriodBars(), index);
  return At(DisplayedBars(), index);
}

void TStockCalculate::RequestData(std::string_view /*code*/, int /*mode*/) {}

// busy_ keeps a step from starting inside another step of the same pane; it is cleared also when
// DrawFlash throws, or the pane would never flash again. The count rises before its parity is
// taken, so from 0 the first step passes false and the second true. A skipped step leaves the
// count alone, and the alternation goes on where it stopped.
void TStockCalculate::FlashTick() {
  if (!IndicatorParams().FlashSignals || busy_ || DisplayedBars() == nullptr || !IsOnScreen() ||
      PlotHeight() < 0) {
    return;
  }
  busy_ = true;
  ++flash_count_;
  try {
    DrawFlash(flash_count_ % 2 == 0);
  } catch (...) {
    busy_ = false;
    throw;
  }
  busy_ = false;
}

void TStockCalculate::DrawFlash(bool /*phase*/) {}

// Asks what FlashTick asks, and DrawsFlash as well, but leaves busy_ out: a pane in the middle of
// a step still wants the next one.
bool TStockCalculate::WantsFlashSteps() const {
  return DrawsFlash() && IndicatorParams().FlashSignals && DisplayedBars() != nullptr && IsOnScreen() &&
         PlotHeight() >= 0;
}

void TStockCalculate::WakeFlashSteps() {
  // The timer ticks on the GUI thread: a pane painted elsewhere (a picture
  // made off screen) starts nothing.
  MessageLoop* loop = MessageLoop::Current();
  // Evaluated left to right, so a paint on another thread returns before it asks the pane's state
  // or touches the shared clock.
  if (loop == nullptr || !loop->IsGuiThread() || !WantsFlashSteps()) return;
  FlashClock& c = Flashes();
  std::lock_guard<std::mutex> lock(c.mu);
  if (c.timer && !c.timer->Enabled()) c.timer->SetEnabled(true);
}

bool TStockCalculate::HitRegionMark(int /*x*/, int /*y*/, int& bar) {
  bar = -1;
  return false;
}


std::string TStockCalculate::GetTitle() { throw EAbstractError(); }

void TStockCalculate::GetDataTitles(int /*bar*/, TDataTitles& /*titles*/) { throw EAbstractError(); }

void TStockCalculate::GetLineTitles(int /*bar*/, TDataTitles& titles) { titles.clear(); }

// A prefix of "MA" and 20 days give "MA20". An index outside the line set gives the prefix alone,
// which keeps Days from being read out of bounds.
std::string TStockCalculate::GetLineCaption(int line) {
  std::string caption(overlays_->LineTitlePrefix());
  if (line >= 0 && line < TMALineSet::kLines) caption += std::to_string(IndicatorParams().MALines.Days[line]);
  return caption;
}

double TStockCalculate::GetLineValue(int /*bar*/, int /*line*/) { return 0; }

void TStockCalculate::DrawGrid() {
  const RDataRecord_ZBCS& p = IndicatorParams();
  Canvas& c = ImageCanvas();
  c.SetPen({p.TableLineColor, 1, PenStyle::kDot, PenMode::kCopy});
  c.SetBrushColor(p.ImageBackColor);
  SetChartFont(c, p.FontBold ? 16 : 12, p.FontBold, p.TitleColor);

  const int plot_height = scale_.PlotHeight();
  // The spacing is stretched or shrunk until whole rows fill the plot: a height of 205 and a
  // spacing of 20 give 10 rows (10.25 rounded) and a step of 20.5. A spacing that rounds to 0
  // gives no rows and is not divided by.
  const int n = conv::Round(grid_spacing_) != 0 ? static_cast<int>(conv::Round(plot_height / grid_spacing_)) : 0;
  const double step = n > 0 ? static_cast<double>(plot_height) / n : grid_spacing_;
  // The fall in value from one line to the next: a range of 10 to 30 on 200 pixels with a step of
  // 20 gives 2, so the labels read 30, 28, 26 downwards.
  const double value_step = plot_height > 0 ? (MaxValue() - MinValue()) / plot_height * step : 0;
  // A grid line whose value reads like the one above (a narrow range in a
  // short format) keeps no label: the axis never shows a value twice.
  std::string above;
  // Starts on the plot's top edge and stops at n - 1, so the bottom edge gets neither line nor
  // label from here.
  for (int k = 0; k < n; ++k) {
    const int y = static_cast<int>(conv::Round(scale_.PlotTop() + k * step));
    std::string label = FormatValue(MaxValue() - k * value_step);
    // Subtracting the text width makes labels of different lengths end at the same place, 2 pixels
    // left of the pane.
    if (label != above) c.TextOut(pane_rect_.left - 2 - c.TextWidth(label), y - 12, label);
    above = std::move(label);
    c.MoveTo(pane_rect_.left, y);
    c.LineTo(pane_rect_.right, y);
  }
  c.SetPenStyle(PenStyle::kSolid);
}

void TStockCalculate::DrawCurves() { throw EAbstractError(); }

// The marks follow the candles so that they lie on top, and are drawn for day bars alone.
void TStockCalculate::DrawPriceBars() {
  DrawCandles();
  if (display_message_sign_ && Period() == kPeriodDay) DrawMessageMarks();
}

void TStockCalculate::Layout() {
  const TDrawItem_TX_BTQY& area = TitleArea();
  const int width = chart_.ImageWidth();
  const int height = chart_.ImageHeight();
  const int top_band = area.TopBandHeight();

  // An image 600 wide with margins of 50 and 10 gives a title width of 540. With a switch button
  // 40 wide the title ends at 540 + 50 - 40 = 550, which leaves the button free.
  title_width_ = width - area.LeftMargin - area.RightMargin;
  title_left_ = 0;
  title_top_ = 0;
  title_bottom_ = top_band;
  title_right_ = title_width_ + area.LeftMargin - chart_.SwitchButtonWidth();

  const int strip = overlays_->LineTitleStripHeight();
  TRect r;
  r.left = area.LeftMargin;
  r.top = top_band + strip;
  r.right = area.LeftMargin + title_width_;
  const int pane_height = height - top_band - area.BottomBand - strip;
  // A height of 300 with a top band of 20, a strip of 12 and a bottom band of 18 gives a pane from
  // y 32 to 282. An image too low for its bands gets a pane of no height, so the bottom never lies
  // above the top.
  r.bottom = pane_height > 0 ? r.top + pane_height : r.top;
  pane_rect_ = r;

  overlays_->UpdateLineTitleRect(pane_rect_);
  LayoutObject().UpdatePitch(chart_, PlotWidth());
}

// The range goes back to 0..0 first. A pane without a list, or with one the layout object does not
// cover, keeps that range, and Paint then leaves its curves out.
void TStockCalculate::ComputeScale() {
  scale_.SetMaxValue(0);
  scale_.SetMinValue(0);
  if (DisplayedBars() == nullptr) {
    scale_.UpdateScale();  // empty range: Scale 0
    return;
  }
  if (LayoutObject().CoversList(DisplayedBars())) ComputeRange();
  scale_.UpdateScale();
}

// Starts with an inverted range, so that the first value passed to WidenRange replaces both ends.
// An end that no bar set returns to 0. Should the maximum then lie below the minimum, it is raised
// to it: a maximum left unset and a minimum of 5 end as 5..5.
void TStockCalculate::ComputeRange() {
  constexpr double kUnset = 1e20;
  scale_.SetMaxValue(-kUnset);
  scale_.SetMinValue(kUnset);
  ScanRange();
  if (MaxValue() == -kUnset) scale_.SetMaxValue(0);
  if (MinValue() == kUnset) scale_.SetMinValue(0);
  if (MaxValue() < MinValue()) scale_.SetMaxValue(MinValue());
}

// Both bounds are clamped to the displayed list: a first index of -3 and an end index of 120 with
// 100 bars visit bars 0 to 99.
void TStockCalculate::ScanRange() {
  const int32_t end = std::min(EndIndex(), DisplayedCount());
  for (int32_t i = std::max(FirstIndex(), 0); i < end; ++i) UpdateRange(i);
}

void TStockCalculate::UpdateRange(int /*bar*/) {}

// Writes the values of the bar at x straight onto the parent canvas, so the image itself need not
// be painted again. The row starts behind the pane title, where DrawTitle left title_left_, and is
// kept within title_right_; both are shifted by the image's origin because the parent's
// coordinates apply here.
void TStockCalculate::DrawCursorValues(int x) {
  if (!chart_.HasParent()) return;
  Canvas* dc = chart_.ParentCanvas();
  if (dc == nullptr) return;
  const int bar = BarIndexAtX(x);
  if (bar < 0) return;
  TDataTitles titles;
  GetDataTitles(bar, titles);
  if (titles.empty()) return;

  const RDataRecord_ZBCS& p = IndicatorParams();
  const TPoint origin = chart_.ImageOrigin();
  const int top = origin.y + title_top_ + 5;
  const int bottom = origin.y + title_bottom_ + 5;
  const int limit = origin.x + title_right_;
  SavedState saved(*dc);
  SetChartFont(*dc, 12, p.FontBold, p.TitleColor);
  dc->SetPen({p.ImageBackColor, 1, PenStyle::kSolid, PenMode::kCopy});
  dc->SetBrushColor(p.ImageBackColor);
  constexpr uint32_t kFlags = kDtLeft | kDtVCenter | kDtSingleLine | kDtNoPrefix;
  int left = origin.x + title_left_ + 5;
  for (size_t i = 0; i < titles.size(); ++i) {
    const int w = dc->TextWidth(titles[i].Text);
    dc->SetFontColor(titles[i].Color);
    if (left + w <= limit) {
      dc->DrawText(titles[i].Text, TRect{left, top, left + w, bottom}, kFlags);
      left += w;
      continue;
    }
    // The fields that fit; a first title without one is cut at the limit.
    const std::string head = TitleFieldsThatFit(*dc, titles[i].Text, limit - left);
    if (!head.empty()) {
      const int head_right = left + dc->TextWidth(head);
      dc->DrawText(head, TRect{left, top, head_right, bottom}, kFlags);
      // Has to move although the loop is about to end, since the clearing below starts at `left`.
      left = head_right;
    } else if (i == 0) {
      dc->DrawText(titles[i].Text, TRect{left, top, limit, bottom}, kFlags);
      left = limit;
    }
    // The row ends at the first title that does not fit whole, so a shorter one after it cannot
    // slip into the wrong place.
    break;
  }
  // Rub out what a longer row of the last call left behind.
  if (left < limit - 1) dc->FillRect({left, top, limit - 1, bottom});
}

void TStockCalculate::GetRegionHint(int /*bar*/, int& kind, std::string& text) {
  kind = 0;
  text.clear();
}

void TStockCalculate::GetRegionText(int /*x*/, int& kind, std::string& text, int& /*bar*/) {
  kind = 0;
  text.clear();
}

int TStockCalculate::SignalAtX(int x) { return SignalAt(BarIndexAtX(x)); }

int TStockCalculate::SignalAt(int /*bar*/) { return 0; }

std::string TStockCalculate::GetSwitchCaption() { return {}; }

// ---- paint ---------------------------------------------------------------------------

TStockCalculate::GeometryKey TStockCalculate::CurrentGeometryKey() const {
  // Whatever Layout reads has to be part of this key; a value missing here could change and leave
  // the old rectangles in use.
  const TDrawItem_TX_BTQY& area = TitleArea();
  return GeometryKey{chart_.ImageWidth(),
                     chart_.ImageHeight(),
                     area.BottomBand,
                     area.LeftMargin,
                     area.RightMargin,
                     area.TopBandHeight(),
                     overlays_->LineTitleStripHeight(),
                     TopMargin(),
                     bottom_margin_,
                     left_inset_,
                     right_inset_,
                     chart_.SwitchButtonWidth(),
                     LayoutObject().VisibleCount(),
                     layout_serial_};
}

TStockCalculate::RangeKey TStockCalculate::CurrentRangeKey() const {
  // The list is compared by address and count. Values changed in place leave both alike, so such a
  // change needs a new layout_serial_ or a cleared range_valid_ to bring a new scan.
  return RangeKey{FirstIndex(), EndIndex(), DisplayedBars(), DisplayedCount(),
                  PlotTop(),    PlotHeight(), layout_serial_};
}

// Works in two stages, because the scale needs the plot position that the layout yields. Scrolling
// from bar 100 to 120 with the same number of visible bars changes the range key alone, so the
// values are scanned again without a new layout; a new image size redoes both.
void TStockCalculate::EnsureLayout() {
  if (!geometry_valid_ || CurrentGeometryKey() != geometry_key_) {
    Layout();
    // Read again after Layout, which updates the shared layout object through UpdatePitch. Storing
    // the key compared above could cost a needless layout at the next paint.
    geometry_key_ = CurrentGeometryKey();
    geometry_valid_ = true;
    range_valid_ = false;
  }
  // The pitch and the first bar come from the layout object, which the
  // first chart of a panel may change without this pane laying out.
  scale_.SetColumns(PlotLeft(), BarPitch(), FirstIndex());
  if (!range_valid_ || CurrentRangeKey() != range_key_) {
    scale_.SetPlot(PlotTop(), PlotHeight());
    ComputeScale();
    range_key_ = CurrentRangeKey();
    range_valid_ = true;
  }
}

// Later steps draw over earlier ones, so the background comes first and the frame follows the
// curves. DrawCurves runs only with a positive plot height, a positive Scale and a list that the
// layout object covers; an overriding pane may rely on all three.
void TStockCalculate::Paint() {
  TStockImageProperty& layout = LayoutObject();
  // Comes before EnsureLayout, which takes the first and end index from the same layout object.
  layout.RepairRange(chart_);
  {
    // The chart shows the new picture once, when the steps end by success
    // or by error.
    struct Notify {
      TPaneHost& chart;
      ~Notify() { chart.ImageChanged(); }
    } notify{chart_};

    overlays_->ClearPlacedMarks();
    EnsureLayout();
    PaintBackground();
    DrawGrid();
    DrawTitle();
    Canvas& c = ImageCanvas();
    if (scale_.PlotHeight() > 0 && Scale() > 0 && layout.CoversList(DisplayedBars())) {
      DrawCurves();
      overlays_->DrawMarks(c);
    } else {
      overlays_->DrawLineTitleFrame(c);
    }
    DrawFrame();
    DrawDateAxis();
    DrawPeriodLabel();
  }
  // The inner block has ended, so the chart has already heard of the new picture. When a drawing
  // step throws, the chart items and the flash wake-up are skipped.
  const TDrawItem_TX_BTQY& area = TitleArea();
  chart_.DrawChartItems(GetSwitchCaption(),
                        {area.LeftMargin, 0, chart_.ImageWidth() - area.RightMargin, area.TopBandHeight()});
  WakeFlashSteps();
}

void TStockCalculate::PaintBackground() {
  const TColor back = IndicatorParams().ImageBackColor;
  Canvas& c = ImageCanvas();
  c.SetFontName(kChartFont);
  c.SetBrush({back, BrushStyle::kSolid});
  c.SetPen({back, 1, PenStyle::kSolid, PenMode::kCopy});
  c.FillRect({0, 0, chart_.ImageWidth(), chart_.ImageHeight()});
}

void TStockCalculate::DrawTitle() {
  if (TitleArea().TopBandHeight() <= 0) return;
  const RDataRecord_ZBCS& p = IndicatorParams();
  Canvas& c = ImageCanvas();
  SetChartFont(c, p.FontBold ? 18 : 12, true, p.TitleColor);
  c.SetBrushColor(p.ImageBackColor);
  const std::string text = GetTitle();
  const TSize extent = c.TextExtent(text);
  const int left = TitleArea().LeftMargin;
  // Layout puts title_top_ at 0, so half of the spare height is itself the y position: a band of
  // 24 and a text 16 high give 4.
  const int top = (title_bottom_ - title_top_ - extent.cy) / 2;
  if (left + extent.cx <= title_right_) {
    c.TextOut(left, top, text);
    // Leaves the place where DrawCursorValues begins its row. It is set anew with each title
    // drawn, since the text's width can change while the layout is kept.
    title_left_ = left + extent.cx + 2;
  } else {
    // A narrow pane: the title stops short of the frame's right side.
    const int right = std::max(left, title_right_);
    c.DrawText(text, TRect{left, top, right, top + extent.cy}, kDtSingleLine | kDtNoPrefix);
    title_left_ = right + 2;
  }
}

void TStockCalculate::DrawFrame() {
  const RDataRecord_ZBCS& p = IndicatorParams();
  Canvas& c = ImageCanvas();
  c.SetBrushColor(p.TableLineColor);
  c.FrameRect(pane_rect_);
  // Puts the background colour back, so that the frame's colour does not stay in the brush for the
  // steps that follow.
  c.SetBrushColor(p.ImageBackColor);
}

void TStockCalculate::DrawDateAxis() {
  const TDayList* bars = DisplayedBars();
  const int32_t first = FirstIndex();
  if (!show_date_axis_ || bars == nullptr || first < 0 || first >= Count(bars)) return;
  const RDataRecord_ZBCS& p = IndicatorParams();
  Canvas& c = ImageCanvas();
  SetChartFont(c, 12, p.FontBold, kColorSilver);
  c.SetBrushColor(p.ImageBackColor);
  c.SetPen({kDateAxisTickColor, 1, PenStyle::kSolid, PenMode::kCopy});

  const int y = pane_rect_.bottom + 2;
  const int32_t first_key = (*bars)[static_cast<size_t>(first)]->key_date;
  // A key of 20240315 gives 2024 here, written left of the axis, and 3 in the month computation
  // below.
  const std::string head = std::to_string(first_key / 10000);
  c.TextOut(PlotLeft() - 5 - c.TextWidth(head), y, head);
  // Seeded with the first bar's month, so the first tick stands at the first later bar whose month
  // differs.
  int32_t last_label = first_key % 10000 / 100;
  const int32_t end = std::min(EndIndex(), Count(bars));
  // A label that would run into the one before it is left out (its tick
  // stays): dense bars, as minute periods give, keep readable labels.
  int free_x = PlotLeft();
  for (int32_t i = first + 1; i < end; ++i) {
    const int32_t label = (*bars)[static_cast<size_t>(i)]->key_date % 10000 / 100;
    if (label == last_label) continue;
    last_label = label;
    const int x = BarCenterX(i - first);
    if (x + 2 >= free_x) {
      const std::string text = std::to_string(label);
      c.TextOut(x + 2, y, text);
      // A label at x 100 that is 12 wide sets this to 118, so the next one is written only from x
      // 116 on.
      free_x = x + 2 + c.TextWidth(text) + 4;
    }
    c.MoveTo(x, pane_rect_.bottom);
    c.LineTo(x, pane_rect_.bottom + 5);
  }
}

// A custom period shows its day count, so 5 days read "5天". Values from kPeriodCount upwards get
// the text for unknown, and PeriodLineName is not asked about them.
std::string TStockCalculate::PeriodLabelText() const {
  const uint8_t period = Period();
  if (period == kPeriodCustom) return conv::Format("%d%s", {CustomDays(), "天"});
  if (period >= kPeriodCount) return std::string(kUnknownPeriod);
  return std::string(PeriodLineName(period));
}

void TStockCalculate::DrawPeriodLabel() {
  if (!show_period_label_) return;
  const RDataRecord_ZBCS& p = IndicatorParams();
  Canvas& c = ImageCanvas();
  SetChartFont(c, p.FontBold ? 28 : 16, true, kColorRed);
  c.SetBrushColor(p.ImageBackColor);
  c.TextOut(2, 2, PeriodLabelText());
}

// ---- helpers --------------------------------------------------------------------------

bool TStockCalculate::IsShowing() const { return chart_.IsShowing(); }
bool TStockCalculate::IsOnScreen() const { return chart_.IsOnScreen(); }
void TStockCalculate::RedrawImage() { chart_.RedrawIfVisible(); }
int32_t TStockCalculate::FirstIndex() const { return LayoutObject().FirstIndex(); }
int32_t TStockCalculate::EndIndex() const { return LayoutObject().EndIndex(); }
double TStockCalculate::BarPitch() const { return LayoutObject().BarPitch(); }

// Two separate tests and no else, because from the inverted range of ComputeRange one call must be
// able to set both ends: (9, 12) gives 9..12, and (8, 11) after it gives 8..12.
void TStockCalculate::WidenRange(double low, double high) {
  if (high > MaxValue()) scale_.SetMaxValue(high);
  if (low < MinValue()) scale_.SetMinValue(low);
}

// With a format the value is divided first: 1250000 and a divisor of 10000 are formatted as 125,
// and a divisor of 0 means no division. Without a format the divisor is not used.
std::string TStockCalculate::FormatValue(double v) const {
  if (value_format_.empty()) return conv::FloatToStr(v);
  return conv::Format(value_format_, {divisor_ != 0 ? v / divisor_ : v});
}

TPoint TStockCalculate::ToImagePoint(TPoint p) const {
  const TPoint origin = chart_.ImageOrigin();
  return {p.x + origin.x, p.y + origin.y};
}

int32_t TStockCalculate::BarIndexAtX(int32_t x) const {
  return BarIndexAtX(x, TBarColumnLayout{TitleArea().LeftMargin, PlotLeft(), BarPitch(), FirstIndex()});
}

// With a 24-bit bitmap and under_drawing set, only pixels that still show the background are
// recoloured, so lines already drawn stay visible. Otherwise a filled rectangle covers the column,
// and it has to come before whatever should be seen on it. The background colour itself needs no
// work.
void TStockCalculate::ShadeColumn(int column, TColor color, bool under_drawing) {
  const TColor back = IndicatorParams().ImageBackColor;
  if (color == back) return;
  Canvas& c = ImageCanvas();
  const int x1 = ColumnX(column);
  const int x2 = ColumnX(column + 1);
  if (use_24bit_bitmap_ && under_drawing) {
    const TColor back_pixel = ResolveColor(back);
    for (int x = x1; x <= x2; ++x) {
      for (int y = pane_rect_.top; y < pane_rect_.bottom; ++y) {
        if (c.GetPixel(x, y) == back_pixel) c.SetPixel(x, y, color);
      }
    }
    return;
  }
  c.SetPen({color, 1, PenStyle::kSolid, PenMode::kCopy});
  c.SetBrushColor(color);
  c.Rectangle(x1, pane_rect_.top, x2, pane_rect_.bottom);
}

// Each segment joins bar b to b + 1, so a single visible bar draws nothing. The pen turns dotted
// at the first segment that ends on a simulated bar and stays so to the end of the line.
// positive_only goes by the value at the segment's start.
void TStockCalculate::DrawLineSeries(int line, TColor color, bool positive_only, int width) {
  const TDayList* bars = DisplayedBars();
  if (bars == nullptr) return;
  width = std::clamp(width, 1, 10);
  Canvas& c = ImageCanvas();
  // LineBold makes the pen 2 wide whatever width was asked for.
  c.SetPen({color, IndicatorParams().LineBold ? 2 : width, PenStyle::kSolid, PenMode::kCopy});
  c.SetBrushStyle(BrushStyle::kClear);
  const int32_t first = FirstIndex();
  const int32_t end = std::min(EndIndex(), Count(bars));
  bool dotted = false;
  for (int32_t b = std::max(first, 0); b + 1 < end; ++b) {
    bool shown = false;
    if (!dotted && SimulatedBars().IsSimulated(b + 1, shown)) {
      dotted = true;
      c.SetPenStyle(PenStyle::kDot);
    }
    const double p = GetLineValue(b, line);
    if (positive_only && p <= 0) continue;
    const double q = GetLineValue(b + 1, line);
    c.MoveTo(BarCenterX(b - first), ValueToY(p));
    c.LineTo(BarCenterX(b + 1 - first), ValueToY(q));
  }
  // Keeps a dotted or thick pen from carrying over into the next drawing step.
  c.SetPen({color, 1, PenStyle::kSolid, PenMode::kCopy});
}

void TStockCalculate::DrawCandles() {
  // DrawCandle sets the pen's colour and style but not its width, so the width is chosen here for
  // the whole row.
  ImageCanvas().SetPenWidth(IndicatorParams().LineBold ? 3 : 1);
  const int32_t first = FirstIndex();
  const int32_t end = std::min(EndIndex(), DisplayedCount());
  for (int32_t i = std::max(first, 0); i < end; ++i) DrawCandle(i, i - first, false, 0);
}

void TStockCalculate::DrawCandle(int bar, int column, bool under_drawing, TColor column_color) {
  const RDataRecord_STK_DAY* d = At(DisplayedBars(), bar);
  if (d == nullptr) return;
  bool shown = false;
  const bool simulated = SimulatedBars().IsSimulated(bar, shown);
  // A simulated bar that is not to be shown leaves its column empty, without shading.
  if (simulated && !shown) return;
  const RDataRecord_ZBCS& p = IndicatorParams();
  if (column_color != 0 && column_color != p.ImageBackColor) ShadeColumn(column, column_color, under_drawing);

  const int x1 = BarBodyLeft(column);
  const int x2 = BarBodyRight(column);
  const int xc = BarCenterX(column);
  const RBaseSection& b = d->base;
  int y1, y2;
  TColor color;
  // Both branches put the higher price into y1 and the lower one into y2: open 12 and close 10
  // give the same edges as open 10 and close 12. The line and rectangle code below needs no
  // direction for that reason.
  if (b.close < b.open) {
    y1 = ValueToY(b.open);
    y2 = ValueToY(b.close);
    color = p.DownKline;
  } else {
    y1 = ValueToY(b.close);
    // An open of 0 counts as absent, and the body shrinks to a line at the close.
    y2 = b.open == 0 ? y1 : ValueToY(b.open);
    // A bar that closes where it opened is judged against the previous close: at 10 it takes the
    // down colour after 10.5 and the up colour after 9.8.
    color = b.close == b.open && b.close < b.prev_close ? p.DownKline : p.UpKline;
  }
  // A high of 0 counts as absent and falls back to y1, so no upper wick is drawn.
  const int y_high = b.high == 0 ? y1 : ValueToY(b.high);
  const int y_low = b.low == 0 ? y1 : ValueToY(b.low);
  // Comes after the direction was decided, so a simulated bar has DataColor whichever way it
  // moved.
  if (simulated) color = p.DataColor;

  Canvas& c = ImageCanvas();
  c.SetPenColor(color);
  c.SetPenStyle(PenStyle::kSolid);
  c.SetBrushColor(color);
  // Compares pixels, not prices: an open and a close that differ slightly can fall on the same
  // row, and a line then stands for the body.
  if (y1 == y2) {
    c.MoveTo(x1, y1);
    c.LineTo(x2, y2);
  } else if (p.LineBold || b.close < b.open) {
    c.Rectangle(x1, y1, x2, y2);
  } else {
    // Reached when the close is not below the open and LineBold is off; the body is then drawn
    // hollow.
    c.SetBrushStyle(BrushStyle::kClear);
    c.Rectangle(x1, y1, x2, y2);
  }
  if (y_high != y1) {
    c.MoveTo(xc, y_high);
    c.LineTo(xc, y1);
  }
  if (y_low != y2) {
    c.MoveTo(xc, y2);
    c.LineTo(xc, y_low);
  }
}

// The band is part of the geometry key, so a change of it brings a new layout at the next paint
// without InvalidateLayout.
void TStockCalculate::SetShowDateAxis(bool on) {
  show_date_axis_ = on;
  TitleArea().BottomBand = on ? kDateAxisBand : 0;
}

// The parameter values themselves are in neither key, so without InvalidateLayout a changed block
// could leave the old scale in use.
void TStockCalculate::SetIndicatorParams(const RDataRecord_ZBCS& block) {
  InvalidateLayout();
  TStockCalculate_Data::SetIndicatorParams(block);
}

void TStockCalculate::SetSignalParams(const RDataRecord_XHCS& block) {
  InvalidateLayout();
  TStockCalculate_Data::SetSignalParams(block);
}

void TStockCalculate::SelectDisplayed() {
  InvalidateLayout();
  TStockCalculate_Data::SelectDisplayed();
}

// Margins and insets are in the geometry key, and so is the effect of the message-sign switch
// through TopMargin. These setters therefore only store the value, and EnsureLayout notices the
// change.
void TStockCalculate::SetTopMargin(int v) { top_margin_ = v; }
void TStockCalculate::SetBottomMargin(int v) { bottom_margin_ = v; }

void TStockCalculate::SetInsets(int left, int right) {
  left_inset_ = left;
  right_inset_ = right;
}

void TStockCalculate::SetDisplayMessageSign(bool on) { display_message_sign_ = on; }

void TStockCalculate::SetGridSpacing(double s) { grid_spacing_ = s; }

// Holds until the next Layout, which writes all four edges again.
void TStockCalculate::SetTitleRect(int left, int top, int right, int bottom) {
  title_left_ = left;
  title_top_ = top;
  title_right_ = right;
  title_bottom_ = bottom;
}

// ---- TStockCalculateEx ------------------------------------------------------------------

void TStockCalculateEx::PrepareOutput(bool release) {
  // Releasing frees both forms of output. Otherwise a positive flat_line_count_ picks one flat
  // array, where 250 bars and 4 lines give 1000 values, all set to 0 even if an earlier run left
  // results there; without it outputs_ is allocated. The size follows the period bars and not the
  // displayed ones.
  if (release) {
    outputs_.Release();
    flat_bars_ = 0;
    flat_.clear();
  } else if (flat_line_count_ > 0) {
    flat_bars_ = PeriodBars().size();
    flat_.assign(flat_bars_ * static_cast<size_t>(flat_line_count_), 0.0);
  } else {
    outputs_.Allocate(static_cast<int>(PeriodBars().size()));
  }
}

// Collects the possible cuts from left to right, then tries them from the longest head to the
// shortest and returns the first that fits. An empty answer means that not even the first field
// fits.
std::string TitleFieldsThatFit(Canvas& canvas, std::string_view text, int width) {
  // Where each field ends: before a run of two or more blanks, before one
  // blank that a labelled field follows (a long value fills its column:
  // "开:12138.09 高:12171.57"), or at the last character that is no blank.
  std::vector<size_t> ends;
  for (size_t i = 1; i + 1 < text.size(); ++i) {
    // Only the first blank of a run can end a field. In "a:1 b:2  c" the cuts are 3 (a labelled
    // field follows), 7 (two blanks) and 10 (the end of the text).
    if (text[i] != ' ' || text[i - 1] == ' ') continue;
    const size_t next = text.find_first_not_of(' ', i);
    // Nothing but blanks follows; the end of the last field is added after the loop.
    if (next == std::string_view::npos) break;
    const size_t token_end = std::min(text.find(' ', next), text.size());
    const bool labelled = text.substr(next, token_end - next).find(':') != std::string_view::npos;
    if (next - i >= 2 || labelled) ends.push_back(i);
  }
  const size_t last = text.find_last_not_of(' ');
  // Trailing blanks are left out of the longest head, and a text of blanks alone gets no cut and
  // gives an empty answer.
  if (last != std::string_view::npos && (ends.empty() || ends.back() < last + 1)) ends.push_back(last + 1);
  for (auto it = ends.rbegin(); it != ends.rend(); ++it) {
    const std::string head(text.substr(0, *it));
    if (canvas.TextWidth(head) <= width) return head;
  }
  return {};
}

}  // namespace qa

// The hook slots of this file (see core/HookCensus.h).
namespace qa {
namespace {
// The pointer is loaded when the lambda is called, so a factory set after this registration is
// reported too.
[[maybe_unused]] const bool kHookSlotsOfStockCalculate = RegisterHookSlots({
    {"PaneOverlaysFactory", THookOwner::kStartUp, +[] { return (g_overlays_factory.load()) != nullptr; }, ""},
});
}  // namespace
}  // namespace qa
