/*
 * Runs one chart image: it holds the chart's settings, feeds them to the pane and keeps cursor,
 * crosshair and labels in step with the bars shown. A setter typically stores its value, hands it
 * to the pane, relocates the cursor if the bars changed and redraws. Redraw paints pane and lines
 * into the image's bitmap, and ShowPicture has that copied to a second picture, which takes the
 * cursor texts and is what Paint shows. The crosshair is in neither picture: PaintOverlay draws it
 * from cross_x_ and cross_y_, where -1 means no line. Column arithmetic goes through layout_,
 * which may belong to another chart.
 */
#include "chart/StockImage.h"

#include <algorithm>

#include "chart/ChartItems.h"
#include "chart/CreateStockCalculate.h"
#include "chart/DrawItemZB.h"
#include "chart/StockCalculate.h"
#include "chart/StockCalculateKLineBase.h"
#include "chart/StockImageProperty.h"
#include "platform/Conventions.h"
#include "platform/Loop.h"
#include "platform/gfx/CairoCanvas.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Screen.h"

namespace qa {
namespace {

// Nesting depth shared by all charts in the process. It is a plain int without a lock, so it
// belongs to one thread.
int g_redraw_suspensions = 0;

constexpr TColor kLabelBack = kColorBlue;

// The message is posted, not sent, so the owner handles it later from the loop and not inside the
// mouse or drawing call that caused it. Without an owner, a loop or a window handle it is dropped.
void PostToOwner(TWinControl* owner, uint32_t msg, int64_t wparam, int64_t lparam) {
  if (owner == nullptr || MessageLoop::Current() == nullptr) return;
  const HWND window = owner->Handle();
  if (window != 0) MessageLoop::Current()->PostMessage(window, msg, wparam, lparam);
}

}  // namespace

void BeginSuspendChartRedraws() { ++g_redraw_suspensions; }
// A surplus End is ignored: were the count to reach -1, the next Begin would only bring it to 0
// and suspend nothing. Ending does not repaint either, so the caller has to redraw the charts that
// changed meanwhile.
void EndSuspendChartRedraws() {
  if (g_redraw_suspensions > 0) --g_redraw_suspensions;
}
bool ChartRedrawsSuspended() { return g_redraw_suspensions > 0; }

// ---------------------------------------------------------------------------
// Cursor items

void TDrawItem_DTBT::Draw(int x) {
  TStockImage& chart = Chart();
  // BarAtX answers x = -1 with the last bar, so Draw(-1) writes the newest bar's values. An x that
  // meets no bar draws nothing and leaves the picture as it was.
  if (!Enabled || !chart.IsShowing() || chart.Pane() == nullptr || chart.BarAtX(x) == nullptr) return;
  Canvas* dc = chart.ParentCanvas();
  if (dc == nullptr) return;
  const RDataRecord_ZBCS& p = chart.Pane()->IndicatorParams();
  dc->SetBrushColor(p.ImageBackColor);
  dc->SetFontColor(p.DataColor);
  dc->SetFontName("宋体");
  dc->SetFontBold(p.FontBold);
  dc->SetFontHeight(p.FontBold ? 18 : 12);
  chart.Pane()->DrawCursorValues(x);
}

// The two reports differ when no bar is under x: the owner gets no message, while the callback
// still runs with date 0 and a null bar, so a listener can clear its display.
void TDrawItem_SJWZ::Update(int x) {
  TStockImage& chart = Chart();
  if (!chart.IsShowing()) return;
  const RDataRecord_STK_DAY* bar = nullptr;
  if (chart.CrossMode() && x >= chart.PlotLeft() && x < chart.PlotRight()) bar = chart.BarAtX(x);
  if (bar != nullptr && chart.Owner() != nullptr) PostToOwner(chart.Owner(), kMsgCursorBar, bar->key_date, 0);
  if (on_cursor_bar_) on_cursor_bar_(chart, bar != nullptr ? bar->key_date : 0, bar);
}

// The label is built hidden and held here because the chart may not have a parent yet; Show hands
// it over once there is one.
TCursorLabel::TCursorLabel() : parentless_(std::make_unique<TLabel>()) {
  TLabel& l = *parentless_;
  l.SetAutoSize(true);
  Font f;
  f.name = "宋体";
  f.SetSize(9);
  f.color = kColorWhite;
  l.SetFont(f);
  l.SetColor(kLabelBack);
  l.SetTransparent(false);
  l.SetVisible(false);
}

TCursorLabel::~TCursorLabel() = default;

// Asks the inserted label if there is one, else the one still held here. After Release both are
// gone and the answer is false.
bool TCursorLabel::Visible() const {
  const TLabel* l = label_ != nullptr ? label_ : parentless_.get();
  return l != nullptr && l->Visible();
}

void TCursorLabel::Show(TStockImage& chart, bool visible, std::string_view text, int top, int left,
                        bool keep_inside) {
  // The first call that finds a parent moves the label into it. From then on the parent owns the
  // label and label_ only points to it. After Release parentless_ is empty, so a late call ends
  // here.
  if (label_ == nullptr) {
    TWinControl* parent = chart.Parent();
    if (parent == nullptr || !parentless_) return;
    label_ = static_cast<TLabel*>(parent->InsertControl(std::move(parentless_)));
    if (label_ == nullptr) return;
  }
  TLabel& l = *label_;
  if (!visible) {
    l.SetVisible(false);
    return;
  }
  if (l.Caption() != text) l.SetCaption(std::string(text));
  // The caption has to be set before this, since the label sizes itself to its text. A label that
  // would cross the parent's right edge flips to the other side of the position: left 780 and
  // width 100 in a client width of 800 gives left 680.
  if (keep_inside && l.Parent() != nullptr && left + l.Width() > l.Parent()->ClientWidth()) left -= l.Width();
  if (l.Left() != left) l.SetLeft(left);
  if (l.Top() != top) l.SetTop(top);
  l.SetVisible(true);
  l.BringToFront();
  l.Invalidate();
}

void TCursorLabel::Release(TStockImage& chart) {
  // While the parent is being destroyed its child list is already empty and
  // the label dies with it; only a label still held by a live parent is
  // taken back here.
  if (label_ != nullptr && chart.Parent() != nullptr && chart.Parent()->ContainsControl(label_)) {
    // RemoveControl returns the ownership, so the label is destroyed at the end of this block.
    std::unique_ptr<TControl> own = chart.Parent()->RemoveControl(label_);
  }
  label_ = nullptr;
  parentless_.reset();
}

void TDrawItem_ZBZ_Y::Update(int y) {
  TStockImage& chart = Chart();
  if (Enabled && chart.IsShowing() && chart.CrosshairShown() && chart.CrossMode() && chart.HasCursor() &&
      chart.YInPlot(y) && chart.Pane() != nullptr) {
    // The label is a child of the chart's parent, hence Top() and Left() are added to chart
    // coordinates. Only the chart the mouse is on normally gets here: MoveCursorToX passes y = -1
    // to the others, which fails the YInPlot test.
    TStockCalculate& pane = *chart.Pane();
    label_.Show(chart, true, pane.FormatValue(pane.YToValue(y)), y + chart.Top(),
                pane.PaneRect().right + 1 + chart.Left(), false);
  } else {
    HideLabel();
  }
}

void TDrawItem_ZBZ_Y::HideLabel() {
  if (label_.Label() != nullptr) label_.Label()->SetVisible(false);
}

void TDrawItem_ZQS::Update(int x) {
  if (!enabled_) return;
  TStockImage& chart = Chart();
  const TDayList* bars = chart.PaneBars();
  if (chart.IsShowing() && chart.CrosshairShown() && chart.CrossMode() && chart.Pane() != nullptr &&
      bars != nullptr) {
    int b = chart.BarIndexAtX(x);
    // An x that meets no bar falls back to the column of the cursor.
    if (b < 0) b = chart.DataIndexOfColumn(chart.CursorColumn());
    if (b >= 0) {
      // Counts from the cursor's bar to the last one, both included: with 250 bars, index 249
      // gives 1 and index 240 gives 10.
      const int count = static_cast<int>(bars->size());
      label_.Show(chart, true, conv::Format(" 距当日%d天(含当日) ", {count - b}),
                  chart.Pane()->PaneRect().top + 1 + chart.Top(), x + chart.Left(), true);
      return;
    }
  }
  if (label_.Label() != nullptr) label_.Label()->SetVisible(false);
}

// ---------------------------------------------------------------------------
// TStockImage: creation

TStockImage::TStockImage(TWinControl* owner) : owner_(owner) {
  // Order matters: SetPaneType ends in RedrawIfVisible, and a redraw uses the layout, the cursor
  // items and the labels, so they must all exist first. The default parameters are installed
  // before it as well, because AttachSource hands out pointers to them.
  RegisterPaneDrawItems();
  interval_selection_ = std::make_unique<TDrawItem_KXQJTJ>(*this);
  param_icon_ = std::make_unique<TDrawItem_ZBCSSZ>(*this);
  switch_button_ = std::make_unique<TDrawItem_ZBQH>(*this);
  title_area_ = std::make_unique<TDrawItem_TX_BTQY>(this);
  layout_ = new TStockImageProperty(this);
  cursor_titles_ = std::make_unique<TDrawItem_DTBT>(*this);
  cursor_bar_report_ = std::make_unique<TDrawItem_SJWZ>(*this);
  value_label_ = std::make_unique<TDrawItem_ZBZ_Y>(*this);
  days_label_ = std::make_unique<TDrawItem_ZQS>(*this);
  InstallDefaultParams();
  SetPaneType(0);
  process_mouse_move_ = true;
}

TStockImage::~TStockImage() {
  // The labels are taken back first, while the parent can still be asked for them. The pane goes
  // before the layout, and SetLayout(nullptr) deletes the layout only if this chart owns it.
  value_label_->Label().Release(*this);
  days_label_->Label().Release(*this);
  lines_.clear();
  pane_.reset();
  SetLayout(nullptr);
  title_area_.reset();
}

// Both blocks are reset first, so a field not named here holds its record default. KdjDays 10 and
// BollDays 10 are the chart's own choice; the 9 and 20 of the indicator functions apply only to a
// day count below 1.
void TStockImage::InstallDefaultParams() {
  RDataRecord_ZBCS& p = indicator_params_;
  p = RDataRecord_ZBCS{};
  p.FlashSignals = true;
  p.KdjDays = 10;
  p.KdjKDays = 3;
  p.KdjDDays = 3;
  p.KdjKColor = 255;
  p.KdjDColor = 65280;
  p.KdjJColor = 16711680;
  p.RsiLines.Days[0] = 5;
  p.RsiLines.Days[1] = 9;
  const TColor rsi_colors[5] = {65535, 16711935, 16777215, 16711680, 8421504};
  for (int i = 0; i < 5; ++i) p.RsiLines.Colors[i] = rsi_colors[i];
  p.BollDays = 10;
  p.BollUpMultiple = 2.0;
  p.BollDownMultiple = 2.0;
  p.BollMBColor = 16777215;
  p.BollUpColor = 65535;
  p.BollDownColor = 16711935;
  p.MacdSignalDays = 20;
  p.KdjSignalDays = 20;
  p.SaleColor = 16711680;
  p.BuyColor = 255;
  p.UpKline = 255;
  p.DownKline = 65280;
  p.UpTrendLine = 65535;
  p.DownTrendLine = 16711680;

  RDataRecord_XHCS& s = signal_params_;
  s = RDataRecord_XHCS{};
  s.AverageDays[0] = 15;
  s.AverageDays[1] = 20;
  s.AverageDays[2] = 30;
  const int32_t qa_rsi_days[5] = {3, 5, 6, 7, 8};
  for (int i = 0; i < 5; ++i) {
    s.QaRsiDays[i] = qa_rsi_days[i];
    s.QaRsiVisible[i] = true;
    s.QaRsiColor[i] = 255;
  }
  s.UpLimit = 0.08;
  s.DownLimit = 0.1045;
}

// ---------------------------------------------------------------------------
// TPaneHost

const TDayList* TStockImage::PaneBars() const { return pane_ ? pane_->DisplayedBars() : nullptr; }

// Hands out the shown picture, not the image's bitmap, so cursor texts vanish with the next copy.
// The origin is shifted so that callers can draw in the parent's coordinates: with Left() 100,
// parent x 130 falls on picture x 30.
Canvas* TStockImage::ParentCanvas() {
  if (Parent() == nullptr) return nullptr;
  // A pending copy has to be made before drawing; made later, it would wipe out what the caller
  // drew.
  RefreshShown();
  Canvas& c = shown_.GetCanvas();
  c.SetOrigin({-Left(), -Top()});
  c.ResetClip();
  // Whatever is drawn there shows at the next paint of the form.
  Invalidate();
  return &c;
}

void TStockImage::ShowPaneHint(int /*x*/, int /*y*/, std::string_view text) {
  SetHint(std::string(text));
  SetShowHint(!text.empty());
}

// A skipped call is not remembered, so a chart that is shown or resumed later needs a redraw of
// its own.
void TStockImage::RedrawIfVisible() {
  if (Visible() && !ChartRedrawsSuspended()) Redraw();
}

// Collects the settings that must survive a change of pane, which is why the setters store each
// value in the chart as well as passing it on. The parameter blocks and lists go as pointers, so
// the result must not outlive the chart or those lists.
TPaneAttachSource TStockImage::AttachSource() const {
  TPaneAttachSource s;
  s.Data.StockCode = stock_code_;
  s.Data.IndicatorParams = &indicator_params_;
  s.Data.SignalParams = &signal_params_;
  s.Data.CustomDays = custom_days_;
  s.Data.Period = period_;
  s.Data.Adjust = adjust_;
  s.Data.RepairMarks = repair_marks_;
  s.Data.SimulationSpecs = simulation_specs_;
  s.Data.Bars = bars_;
  s.ShowDateAxis = show_date_axis_;
  s.ShowPeriodLabel = show_period_label_;
  s.DisplayMessageSign = display_message_sign_;
  return s;
}

int TStockImage::SwitchButtonWidth() const { return switch_button_->ButtonSpace(); }

void TStockImage::SetSwitchButtonEnabled(bool on) { switch_button_->Enabled = on; }

void TStockImage::DrawChartItems(std::string_view switch_caption, const TRect& strip) {
  Canvas& canvas = ImageCanvas();
  param_icon_->Draw(canvas);
  switch_button_->Draw(canvas, strip, switch_caption);
}

// The early return also keeps an owned layout from being deleted when it is set again. A layout
// owned by another chart is only let go. Null is for teardown: FirstIndex, BarPitch and the cursor
// methods use layout_ without a check.
void TStockImage::SetLayout(TStockImageProperty* layout) {
  if (layout_ == layout) return;
  if (layout_ != nullptr && layout_->IsOwner(*this)) delete layout_;
  layout_ = layout;
}

// ---------------------------------------------------------------------------
// Pane

void TStockImage::SetPaneType(uint8_t id) {
  pane_type_ = id;
  // An empty class name marks a pane chosen by id. SetPaneClass leaves pane_type_ as it was, so
  // the id says nothing about a pane chosen by name.
  pane_class_.clear();
  SetPane(CreateStockCalculate(*this, id));
}

void TStockImage::SetPaneClass(std::string_view class_name) {
  pane_class_ = std::string(class_name);
  SetPane(CreateStockCalculateByClass(*this, class_name));
}

// The new pane is in place before the old one is destroyed, so whatever runs during that
// destruction finds the new pane in the chart. A null pane is allowed; the geometry getters then
// return 0.
void TStockImage::SetPane(std::unique_ptr<TStockCalculate> pane) {
  std::unique_ptr<TStockCalculate> old = std::move(pane_);
  pane_ = std::move(pane);
  old.reset();
  RedrawIfVisible();
}

bool TStockImage::IsCandlePane() const { return dynamic_cast<TStockCalculateKLineBase*>(pane_.get()) != nullptr; }

void TStockImage::RequestData(std::string_view code, int mode) {
  if (pane_) pane_->RequestData(code, mode);
}

std::string TStockImage::FullTitle(std::string_view text) const {
  return pane_ ? pane_->FullTitle(text) : std::string();
}

// ---------------------------------------------------------------------------
// Geometry

#define QA_PANE_VALUE(expr) \
  if (!pane_) return 0;     \
  pane_->EnsureLayout();    \
  return pane_->expr

// These getters make the pane settle its layout first, so the values are current even before the
// next paint.
int TStockImage::PlotLeft() const { QA_PANE_VALUE(PlotLeft()); }
int TStockImage::PlotRight() const { QA_PANE_VALUE(PlotRight()); }
int TStockImage::PlotTop() const { QA_PANE_VALUE(PlotTop()); }
int TStockImage::PlotBottom() const { QA_PANE_VALUE(PlotBottom()); }
int TStockImage::PlotHeight() const { QA_PANE_VALUE(PlotHeight()); }
int TStockImage::PlotWidth() const { QA_PANE_VALUE(PlotWidth()); }
double TStockImage::MaxValue() const { QA_PANE_VALUE(MaxValue()); }
double TStockImage::MinValue() const { QA_PANE_VALUE(MinValue()); }
double TStockImage::Scale() const { QA_PANE_VALUE(Scale()); }

#undef QA_PANE_VALUE

int32_t TStockImage::VisibleCount() const { return layout_->VisibleCount(); }
double TStockImage::BarPitch() const { return layout_->BarPitch(); }
int32_t TStockImage::FirstIndex() const { return layout_->FirstIndex(); }
// Columns count from the first visible bar. The chart supplies its own PlotLeft(), so charts
// sharing one layout may have different left margins.
int TStockImage::BarCenterX(int column) const { return layout_->CenterX(PlotLeft(), column); }
int TStockImage::ColumnAtX(int x) const { return layout_->ColumnAtX(PlotLeft(), x); }

// Here the right and bottom edges lie outside, whereas XInPlot and YInPlot count them in. Without
// a pane all four edges are 0 and no point is inside.
bool TStockImage::PointInPlot(TPoint p) const {
  return p.x >= PlotLeft() && p.x < PlotRight() && p.y >= PlotTop() && p.y < PlotBottom();
}
bool TStockImage::XInPlot(int x) const { return x >= PlotLeft() && x <= PlotRight(); }
bool TStockImage::YInPlot(int y) const { return y >= PlotTop() && y <= PlotBottom(); }

const RDataRecord_STK_DAY* TStockImage::BarAtX(int x) const {
  const TDayList* bars = PaneBars();
  if (bars == nullptr || bars->empty()) return nullptr;
  // -1 stands for "no position" and gives the newest bar. The returned record belongs to the bar
  // list and is valid only as long as the list keeps it.
  if (x == -1) return bars->back().get();
  const int i = BarIndexAtX(x);
  return i >= 0 ? (*bars)[i].get() : nullptr;
}

// ---------------------------------------------------------------------------
// Stock, period and parameters

void TStockImage::SetStockCode(std::string_view code) {
  // Compared before the member is overwritten. The pane gets the code even when it is unchanged,
  // but only a change resets the cursor.
  const bool changed = code != stock_code_;
  stock_code_ = std::string(code);
  if (pane_) pane_->SetStockCode(code);
  if (changed) DataChanged(0);
}

void TStockImage::SetPeriod(uint8_t period) {
  if (period == period_) return;
  period_ = period;
  // The pane must have the new period before DataChanged, which relocates the cursor on the pane's
  // bars.
  if (pane_) pane_->SetPeriod(period);
  DataChanged(1);
  RedrawIfVisible();
}

// A custom day count implies period 3, so both fields are set together. The comparison comes first
// because it needs their old values.
void TStockImage::SetCustomDays(int32_t n) {
  const bool same = period_ == 3 && custom_days_ == n;
  period_ = 3;
  custom_days_ = n;
  if (pane_) pane_->SetCustomDays(n);
  if (!same) DataChanged(1);
  RedrawIfVisible();
}

void TStockImage::SetAdjust(bool on) {
  if (on == adjust_) return;
  adjust_ = on;
  if (pane_) pane_->SetAdjust(on);
  DataChanged(2);
  RedrawIfVisible();
}

void TStockImage::SetShowDateAxis(bool on) {
  show_date_axis_ = on;
  if (pane_) pane_->SetShowDateAxis(on);
}

void TStockImage::SetShowPeriodLabel(bool on) {
  show_period_label_ = on;
  if (pane_) pane_->SetShowPeriodLabel(on);
}

void TStockImage::SetRepairMarks(const TDataList_GJXF* marks) {
  // Only the pointer is kept: the list must stay alive until another one, or null, is set. The
  // same holds for the lists given to SetSimulation and SetBars.
  repair_marks_ = marks;
  if (pane_) pane_->SetRepairMarks(marks);
  RedrawIfVisible();
}

void TStockImage::SetSimulation(const TDataList_MNSJ* specs) {
  simulation_specs_ = specs;
  if (pane_) pane_->SimulatedBars().SetSpecs(specs);
  DataChanged(0);
  RedrawIfVisible();
}

void TStockImage::SetIndicatorParams(const RDataRecord_ZBCS& block) {
  indicator_params_ = block;
  if (pane_) pane_->SetIndicatorParams(block);
  RedrawIfVisible();
}

void TStockImage::SetSignalParams(const RDataRecord_XHCS& block) {
  signal_params_ = block;
  if (pane_) pane_->SetSignalParams(block);
  RedrawIfVisible();
}

// The pane takes the bars first, then the cursor is relocated on what the pane displays, and the
// redraw comes last. The cursor is not reset, so new data for the same stock can keep it.
void TStockImage::SetBars(const TDayList* bars) {
  bars_ = bars;
  if (pane_) pane_->SetData(bars);
  RelocateCursor(false);
  RedrawIfVisible();
}

// Kind 0 means different data (stock or simulation) and resets the cursor; 1 (period) and 2
// (adjustment) relocate it without a reset. The cap on the visible count takes effect only in the
// chart that owns the layout.
void TStockImage::DataChanged(int kind) {
  if (VisibleCount() > kMaxKLineNumber) SetVisibleCount(kMaxKLineNumber);
  RelocateCursor(kind == 0);
}

void TStockImage::RelocateCursor(bool reset) { layout_->RelocateCursor(*this, reset); }

// ---------------------------------------------------------------------------
// Redraw and paint

void TStockImage::Redraw() {
  const int w = Width();
  const int h = Height();
  TBitmap& bitmap = Bitmap();
  if (w > 0 && h > 0 && (bitmap.Width() != w || bitmap.Height() != h)) {
    // The pane paints its whole bitmap over, so a new size needs no clearing.
    if (pane_) bitmap.SetSizeUnset(w, h); else bitmap.SetSize(w, h);
  }
  // The visible range has to be settled before the pane paints from it. Drawn lines go over the
  // pane, and the frame goes over both.
  layout_->EnsureRange(*this, PaneBars());
  if (pane_) pane_->Paint();
  DrawLines();
  if (framed_) {
    Canvas& c = bitmap.GetCanvas();
    // Saved and restored so that the frame's brush does not carry over into later drawing on this
    // canvas.
    c.Save();
    c.SetBrushColor(indicator_params_.MinGridLineColor);
    c.FrameRect(ClientRect());
    c.Restore();
  }
  ShowPicture();
}

void TStockImage::CopyPicture() {
  // Without a parent nothing shows the picture or draws on it: the copy is
  // made when it is first needed.
  shown_stale_ = true;
  if (Parent() != nullptr) RefreshShown();
  Invalidate();
}

// Const because Paint and ShownPicture need it at any time; it only brings the copy up to date.
// Each copy starts from the image's bitmap, which never received the cursor texts drawn through
// ParentCanvas, so copying also erases them.
void TStockImage::RefreshShown() const {
  if (!shown_stale_) return;
  shown_ = Bitmap();  // the same size as before reuses the pixels
  shown_stale_ = false;
}

const TBitmap& TStockImage::ShownPicture() const {
  RefreshShown();
  return shown_;
}

void TStockImage::ShowPicture() {
  if (ChartRedrawsSuspended()) {
    CopyPicture();
    return;
  }
  if (cross_mode_ && CrossReady()) {
    // Saved here because EraseLines sets cross_y_ to -1.
    const int remembered_y = cross_y_;
    EraseLines();
    CopyPicture();
    if (HasCursor()) {
      // Recomputed from the column, since paging, zooming or resizing may have moved the bar to
      // another x.
      const int x = BarCenterX(CursorColumn());
      int y = remembered_y;
      // When the cursor was last moved by column, the horizontal line follows the close of its
      // bar, whose height may have changed with the scale. When the mouse moved it, the line stays
      // at the mouse's height.
      if (IsCandlePane() && remembered_y > 0 && !cursor_by_mouse_) y = CloseY();
      DrawCrosshair(x, y);
      UpdateLabels(x, y);
    } else {
      HideLabels();
    }
    return;
  }
  // The labels are left alone here because HideLabels follows once the new copy is made.
  HideCursor(false);
  CopyPicture();
  HideLabels();
}

void TStockImage::Paint(Canvas& canvas) {
  RefreshShown();
  if (!shown_.Empty()) canvas.Draw(0, 0, shown_);
  // A chart that comes into view may show a picture made earlier: its pane
  // starts the flash steps from here.
  if (pane_) pane_->WakeFlashSteps();
}

void TStockImage::PaintOverlay(Canvas& canvas) {
  PaintToolPreview(canvas);
  interval_selection_->PaintOverlay(canvas);
  if (cross_x_ == -1 && cross_y_ == -1) return;
  const TDrawItem_TX_BTQY& area = *title_area_;
  // XOR keeps the lines visible on any background. They exist only in this overlay, so erasing one
  // takes no more than repainting its strip.
  canvas.SetPenMode(PenMode::kXor);
  canvas.SetPenStyle(PenStyle::kSolid);
  canvas.SetPenWidth(1);
  if (cross_x_ != -1) {
    canvas.SetPenColor(indicator_params_.CurrentLineColor);
    canvas.MoveTo(cross_x_, area.TopBandHeight());
    canvas.LineTo(cross_x_, Height() - area.BottomBand);
  }
  if (cross_y_ != -1) {
    canvas.SetPenColor(kColorWhite);
    canvas.MoveTo(area.LeftMargin, cross_y_);
    canvas.LineTo(Width() - area.RightMargin, cross_y_);
  }
  // Put back so that later drawing on this canvas does not invert pixels.
  canvas.SetPenMode(PenMode::kCopy);
}

// A line is one pixel wide, so only its strip needs repainting, not the whole chart.
void TStockImage::InvalidateLines(int x, int y) {
  if (x != -1) InvalidateRect({x, 0, x + 1, Height()});
  if (y != -1) InvalidateRect({0, y, Width(), y + 1});
}

void TStockImage::DrawCrosshair(int x, int y) {
  cross_x_ = x;
  // A y outside the plot leaves cross_y_ as it is, so EraseLines has to come first: cross_y_ is
  // then -1 and only the vertical line appears.
  if (YInPlot(y)) cross_y_ = y;
  InvalidateLines(cross_x_, cross_y_);
}

// The strips are invalidated before the reset because the old coordinates say where they are.
void TStockImage::EraseLines() {
  InvalidateLines(cross_x_, cross_y_);
  cross_x_ = -1;
  cross_y_ = -1;
}

void TStockImage::UpdateLabels(int x, int y) {
  cursor_titles_->Draw(x);
  days_label_->Update(x);
  cursor_bar_report_->Update(x);
  value_label_->Update(y);
}

void TStockImage::Resize() {
  TImage::Resize();
  RedrawIfVisible();
}

// ---------------------------------------------------------------------------
// Paging and zoom

void TStockImage::ShowLastBars() {
  layout_->ShowLastOfOwner(*this);
  RedrawIfVisible();
}

void TStockImage::ShowFirstBars() {
  layout_->ShowFirst(*this);
  RedrawIfVisible();
}

void TStockImage::MoveRight(int32_t n) {
  layout_->MoveRight(*this, n);
  RedrawIfVisible();
}

void TStockImage::PageRight() {
  layout_->PageRight(*this);
  RedrawIfVisible();
}

void TStockImage::MoveLeft(int32_t n) {
  layout_->MoveLeft(*this, n);
  RedrawIfVisible();
}

void TStockImage::PageLeft() {
  layout_->PageLeft(*this);
  RedrawIfVisible();
}

void TStockImage::ZoomIn() { SetVisibleCount(layout_->ZoomInCount(*this)); }

void TStockImage::ZoomOut() { SetVisibleCount(layout_->ZoomOutCount(*this)); }

void TStockImage::SetVisibleCount(int32_t n) {
  const TDayList* bars = PaneBars();
  if (bars == nullptr) return;
  // Among charts sharing a layout only its owner may change the count; a call on another one does
  // nothing.
  if (!layout_->IsOwner(*this)) return;
  layout_->SetVisibleCount(*this, n);
  if (layout_->CountChanged()) {
    // Moves the anchor bar to the middle: with 60 visible bars, to column 30. ScrollTo does not
    // read the first argument; it finds the anchor itself.
    ScrollTo(static_cast<int32_t>(bars->size()), layout_->VisibleCount() / 2);
    RedrawIfVisible();
  }
}

void TStockImage::ScrollTo(int32_t /*index*/, int32_t column) {
  if (PaneBars() == nullptr) return;
  const bool cursor = HasCursor();
  // The anchor is the cursor's bar, or the last visible one without a cursor: first index 100 and
  // cursor column 20 give bar 120.
  const int32_t anchor = FirstIndex() + (cursor ? CursorColumn() : LastColumn());
  layout_->ScrollTo(*this, anchor, column);
  if (cursor) {
    const RDataRecord_STK_DAY* bar = pane_ ? pane_->GetBar(anchor, false) : nullptr;
    // The column is derived again from the first index the layout really chose, so the cursor
    // stays on the same bar: anchor 120 with first index 95 gives column 25.
    layout_->SetCursor(*this, anchor - FirstIndex(), bar);
  }
}

bool TStockImage::AtFirstBar() const { return FirstIndex() < 1; }

bool TStockImage::AtLastBar() const {
  const TDayList* bars = PaneBars();
  if (bars == nullptr) return true;
  return layout_->EndIndex() >= static_cast<int32_t>(bars->size());
}

bool TStockImage::AtLastColumn(int column) const { return column >= layout_->LastVisibleColumn(); }

// Turns a column into an index in the bar list, or -1 where there is no bar. With first index 100,
// column 20 is bar 120, but -1 if the list holds only 110 bars.
int TStockImage::DataIndexOfColumn(int column) const {
  const TDayList* bars = PaneBars();
  if (bars == nullptr || column < 0) return -1;
  const int i = FirstIndex() + column;
  return i < static_cast<int>(bars->size()) ? i : -1;
}

int TStockImage::BarIndexAtX(int x) const {
  if (x < PlotLeft()) return -1;
  return DataIndexOfColumn(ColumnAtX(x));
}

int TStockImage::CursorStep() const { return layout_->CursorStep(); }

// ---------------------------------------------------------------------------
// Cursor

bool TStockImage::HasCursor() const { return layout_->HasCursor(); }
int TStockImage::CursorColumn() const { return layout_->CursorColumn(); }
int TStockImage::CursorColumnOrLast() const { return HasCursor() ? CursorColumn() : LastColumn(); }
int TStockImage::CursorCenterX() const { return HasCursor() ? BarCenterX(CursorColumn()) : -1; }
int TStockImage::FirstColumn() const { return layout_->FirstColumn(); }
int TStockImage::LastColumn() const { return layout_->LastColumn(); }

void TStockImage::SetCursorColumn(int column) {
  // A negative column removes the cursor, so no bar goes with it.
  if (column < 0) {
    layout_->SetCursor(*this, column, nullptr);
    return;
  }
  const RDataRecord_STK_DAY* bar = pane_ ? pane_->GetBar(DataIndexOfColumn(column), false) : nullptr;
  layout_->SetCursor(*this, column, bar);
}

// ---------------------------------------------------------------------------
// Crosshair

void TStockImage::SetCrossMode(bool on) {
  // Switching on draws nothing by itself; the crosshair appears with the next cursor move or
  // redraw.
  if (on == cross_mode_) return;
  cross_mode_ = on;
  if (!on) HideCursor(true);
}

// Without a positive bar pitch there are no columns to place the cursor on.
bool TStockImage::CrossReady() const { return IsShowing() && BarPitch() > 0; }

void TStockImage::MoveCursor(int column, int x, int y) {
  MoveCrossCursor(column, x, y);
  if (hl_signal_mode_) RaiseHLSignal(x, 0);
}

void TStockImage::MoveCrossCursor(int column, int x, int y) {
  // Same spot, so nothing needs drawing. The column is still stored, because the bars may have
  // scrolled under an unmoved crosshair.
  if (x == cross_x_ && y == cross_y_) {
    SetCursorColumn(column);
    return;
  }
  const bool show = cross_mode_ && XInPlot(x);
  ClearCursor();
  EraseLines();
  if (!show) {
    HideLabels();
    return;
  }
  // The cursor must be set before the labels are updated: the value label asks HasCursor, and the
  // day count falls back to the cursor's column.
  SetCursorColumn(column);
  DrawCrosshair(x, y);
  UpdateLabels(x, y);
}

void TStockImage::MoveCursorToX(TStockImage& source, int x, int y) {
  // Set even if the move is then refused, since ShowPicture reads it to choose the height of the
  // horizontal line.
  cursor_by_mouse_ = true;
  if (!CrossReady()) return;
  if (cross_mode_ && XInPlot(x)) {
    const int column = ColumnAtX(x);
    // The vertical line snaps to the centre of the bar. Charts other than the source get y = -1
    // and so show the vertical line only.
    MoveCursor(column, BarCenterX(column), &source == this ? y : -1);
  } else {
    HideCursor(true);
  }
}

void TStockImage::MoveCursorToColumn(TStockImage& source, int column) {
  cursor_by_mouse_ = false;
  if (!CrossReady()) return;
  int y = -1;
  if (&source == this) {
    if (IsCandlePane()) {
      // The close of the bar the cursor goes to, not of the one it leaves.
      const RDataRecord_STK_DAY* bar = pane_->BarAtColumn(column);
      y = bar != nullptr ? pane_->ValueToY(bar->base.close) : -1;
    } else {
      // Other panes keep the horizontal line where it was. It is read here because MoveCrossCursor
      // erases the lines before drawing the new ones.
      y = cross_y_;
    }
  }
  MoveCursor(column, BarCenterX(column), y);
}

// Takes the last visible column when there is no cursor. The layout is settled first because
// ValueToY depends on the current scale; -1 means no line.
int TStockImage::CloseY() const {
  if (!pane_) return -1;
  pane_->EnsureLayout();
  const RDataRecord_STK_DAY* bar = pane_->BarAtColumn(CursorColumnOrLast());
  if (bar == nullptr) return -1;
  return pane_->ValueToY(bar->base.close);
}

void TStockImage::HideCursor(bool hide_labels) {
  if (!IsShowing()) return;
  ClearCursor();
  EraseLines();
  if (hide_labels) HideLabels();
}

void TStockImage::AssignSettings(const TStockImage& other) {
  process_mouse_move_ = other.process_mouse_move_;
  SetCrossMode(other.cross_mode_);
  // The position is not copied, as it is in pixels of the other chart; this one starts without
  // lines.
  cross_x_ = -1;
  cross_y_ = -1;
}

// Position as a share of the plot, independent of its size: with plot left 50 and width 400, x 150
// gives 0.25, and FractionToX(0.25) gives 150 again. It is not clamped, so an x outside the plot
// gives a value below 0 or above 1.
double TStockImage::XToFraction(int x) const {
  const int w = PlotWidth();
  return w == 0 ? 0 : static_cast<double>(x - PlotLeft()) / w;
}

double TStockImage::YToFraction(int y) const {
  const int h = PlotHeight();
  return h == 0 ? 0 : static_cast<double>(y - PlotTop()) / h;
}

int TStockImage::FractionToX(double f) const {
  return PlotLeft() + static_cast<int>(conv::Round(f * PlotWidth()));
}

int TStockImage::FractionToY(double f) const {
  return PlotTop() + static_cast<int>(conv::Round(f * PlotHeight()));
}

// ---------------------------------------------------------------------------
// Mouse

TRect TStockImage::SwitchButtonRect() const { return switch_button_->Rect(); }

void TStockImage::SetOnSwitchClick(TChartEvent handler) { switch_button_->SetOnClick(std::move(handler)); }

void TStockImage::ReportPoint(int x, int y) {
  PostToOwner(owner_, kMsgCrossClick, x, y);
  if (on_cross_click_) on_cross_click_(*this, x, y);
}

void TStockImage::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TImage::MouseDown(button, shift, x, y);
  if (!Visible() || Parent() == nullptr) return;
  // A press on the switch button must not move the crosshair or start a line or a selection; the
  // button acts on release, in MouseUp.
  if (button == TMouseButton::kLeft && switch_button_->HitTest(x, y)) return;
  DoMouseDown(button, shift, x, y);
  interval_selection_->MouseDown(button, x, y);
}

void TStockImage::MouseMove(TShiftState shift, int x, int y) {
  // The stacked panel clears the flag after rearranging its charts, so the
  // move the rearrangement causes is not taken for the user's.
  if (!process_mouse_move_) {
    process_mouse_move_ = true;
    return;
  }
  TImage::MouseMove(shift, x, y);
  if (!Visible() || Parent() == nullptr || switch_button_->HitTest(x, y)) return;
  DoMouseMove(shift, x, y);
  interval_selection_->MouseMove(shift, x, y);
}

void TStockImage::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  // Told before any of the checks below, so the selection learns of the release even when the
  // chart has been hidden or the button takes the click.
  interval_selection_->MouseUp(button, x, y);
  TImage::MouseUp(button, shift, x, y);
  if (!Visible() || Parent() == nullptr) return;
  if (switch_button_->Click(button, x, y)) return;
  DoMouseUp(button, shift, x, y);
  (void)param_icon_->Click(button, x, y);
}

void TStockImage::CrossMouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (cross_mode_ && button == TMouseButton::kLeft) {
    if (TScreen* screen = TScreen::Current()) {
      // Kept for CrossMouseUp, which restores it when the left button is released.
      saved_cursor_ = screen->Cursor();
      screen->SetCursor(kCrHandPoint);
    }
    ReportPoint(x, y);
  }
  MessageMouseDown(button, x, y);
  if (cross_mode_ && button == TMouseButton::kLeft) CheckRegion(shift, x, y);
}

void TStockImage::CrossMouseMove(TShiftState shift, int x, int y) {
  if (pane_) pane_->MouseMove(shift, x, y);
  if (cross_mode_ && (shift & kSsLeft) != 0) ReportPoint(x, y);
  MessageMouseMove(shift, x, y);
  if (cross_mode_) CheckRegion(shift, x, y);
}

void TStockImage::CrossMouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (pane_) pane_->MouseUp(button, shift, x, y);
  if (cross_mode_ && button == TMouseButton::kLeft) {
    if (TScreen* screen = TScreen::Current()) screen->SetCursor(saved_cursor_);
  }
  HideRegionHint();
}

void TStockImage::DoMouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  // Drawing tools use the left button only; the others take the crosshair path even while a tool
  // is chosen, as in DoMouseUp.
  if (button != TMouseButton::kLeft) {
    CrossMouseDown(button, shift, x, y);
    return;
  }
  // The view shows the cross cursor while a tool is chosen; any other
  // cursor means the user went on to something else.
  if (TScreen* screen = TScreen::Current(); screen != nullptr && screen->Cursor() != kCrCross) SetDrawTool(kToolNone);
  // Tested only now because the line above may just have dropped the tool, in which case this same
  // press already counts for the crosshair.
  if (tool_ == kToolNone) {
    CrossMouseDown(button, shift, x, y);
    return;
  }
  LineMouseDown(x, y);
}

void TStockImage::DoMouseMove(TShiftState shift, int x, int y) {
  // While a tool is chosen, moves go to the line being drawn; neither the pane nor the crosshair
  // sees them.
  if (tool_ == kToolNone) {
    CrossMouseMove(shift, x, y);
    return;
  }
  LineMouseMove(shift, x, y);
}

void TStockImage::DoMouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (button != TMouseButton::kLeft || tool_ == kToolNone) {
    CrossMouseUp(button, shift, x, y);
    return;
  }
  LineMouseUp(x, y);
}

}  // namespace qa
