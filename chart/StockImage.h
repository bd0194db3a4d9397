// TStockImage: the chart control. It shows one pane (TStockCalculate) over
// the day (or minute) bars of one stock, pages and zooms through them,
// keeps a cursor bar by date and time, and draws a crosshair with the cursor
// bar's values.
//
// Pictures: the pane paints into the control's off-screen bitmap (Bitmap()).
// What follows the cursor and belongs on the parent's surface (the cursor
// values in the title strips) goes into a second picture, the shown
// picture: a copy of the bitmap made after every redraw (for a chart without
// a parent, when it is first needed), on which the cursor values are drawn
// (ParentCanvas), so a redraw rubs them out as it should. Paint shows the shown picture; the
// crosshair is drawn over it in PaintOverlay with an XOR pen, so moving it
// never touches either picture. Value and day-count labels are separate
// labels on the parent, as the views expect.
//
// Layout object: a chart makes its own; a stacked panel hands the first
// chart's object to the others (SetLayout). Paging, zoom and cursor changes
// act only through the object's Owner; every chart reads the result.
//
// Messages to the Owner window (given at construction): kMsgCrossClick on a
// left press or drag in crosshair mode (wParam x, lParam y, chart
// coordinates), kMsgCursorBar with the key date of the bar under the
// crosshair (wParam).
//
// Upper levels (chart/StockImageLevels.cpp): stock-message marks over the
// bars, a click handing their messages to OnDisplayMessage; region hints of
// the region-level pane (OnRegionHint, OnRegionHintHide); drawing tools,
// whose finished lines are kept as fractions of the plot and drawn into the
// bitmap at every redraw while their previews, like the crosshair, go over
// the shown picture (PaintOverlay); and the high/low signal of the cursor
// bar (OnHLSignal). The interval selection, the indicator-parameter icon
// and the switch button take clicks and drags (chart/ChartItems.h).
//
// Ownership: the chart owns its pane, its title area, its own layout object
// (while it is that object's Owner) and its cursor items; the bars, repair
// marks and simulation specs belong to the view. GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "chart/IndicatorParams.h"
#include "chart/PaneHost.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/StdControls.h"

namespace qa {

class TStockCalculate;
class TStockImageProperty;
class TDrawItem_TX_BTQY;
class TDataList_GJXF;
class TDataList_MNSJ;
class TStockImage;
class TDrawItem_KXQJTJ;
class TDrawItem_ZBCSSZ;
class TDrawItem_ZBQH;
struct RDataRecord_STK_XX;

inline constexpr uint32_t kMsgCrossClick = 1126;
inline constexpr uint32_t kMsgCursorBar = 1141;

// Redraws of every chart are suspended while a batch of view updates runs
// (the deferred-task manager brackets it); nests.
void BeginSuspendChartRedraws();
void EndSuspendChartRedraws();
bool ChartRedrawsSuspended();

// ---- cursor items (owned by the chart) ----

// Base of the chart's cursor items: the chart that owns the item.
class TDrawItem_GPTX {
 public:
  explicit TDrawItem_GPTX(TStockImage& chart) : chart_(chart) {}
  virtual ~TDrawItem_GPTX() = default;
  TDrawItem_GPTX(const TDrawItem_GPTX&) = delete;
  TDrawItem_GPTX& operator=(const TDrawItem_GPTX&) = delete;
  TStockImage& Chart() const { return chart_; }

 private:
  TStockImage& chart_;
};

// The cursor bar's values in the title strip (the pane's DrawCursorValues).
class TDrawItem_DTBT : public TDrawItem_GPTX {
 public:
  using TDrawItem_GPTX::TDrawItem_GPTX;
  bool Enabled = true;
  void Draw(int x);
};

// Reports the bar under the crosshair: message kMsgCursorBar to the Owner,
// then OnCursorBar (key date, or 0 and null).
class TDrawItem_SJWZ : public TDrawItem_GPTX {
 public:
  using TCursorBarEvent = std::function<void(TStockImage& sender, int32_t key_date, const RDataRecord_STK_DAY* bar)>;
  using TDrawItem_GPTX::TDrawItem_GPTX;
  void SetOnCursorBar(TCursorBarEvent handler) { on_cursor_bar_ = std::move(handler); }
  void Update(int x);

 private:
  TCursorBarEvent on_cursor_bar_;
};

// A white-on-blue label on the chart's parent.
class TCursorLabel {
 public:
  TCursorLabel();
  ~TCursorLabel();
  TCursorLabel(const TCursorLabel&) = delete;
  TCursorLabel& operator=(const TCursorLabel&) = delete;
  // Gives the label the chart's parent when it has none (nothing without
  // one); shows it with the text at (left, top) or hides it. keep_inside
  // moves a label that would pass its parent's right edge left by its width.
  void Show(TStockImage& chart, bool visible, std::string_view text, int top, int left, bool keep_inside);
  bool Visible() const;
  // Null until the label has a parent.
  TLabel* Label() const { return label_; }
  // Takes the label off its parent and frees it (chart destruction).
  void Release(TStockImage& chart);

 private:
  std::unique_ptr<TLabel> parentless_;
  TLabel* label_ = nullptr;
};

// The value under the mouse, in a label right of the pane.
class TDrawItem_ZBZ_Y : public TDrawItem_GPTX {
 public:
  using TDrawItem_GPTX::TDrawItem_GPTX;
  void Update(int y);
  void HideLabel();
  TCursorLabel& Label() { return label_; }

 private:
  TCursorLabel label_;

 public:
  // Off: the label stays hidden (stacked panels).
  bool Enabled = true;
};

// The number of bars from the bar under the crosshair up to the newest one,
// in a label at the top of the pane (off until enabled).
class TDrawItem_ZQS : public TDrawItem_GPTX {
 public:
  using TDrawItem_GPTX::TDrawItem_GPTX;
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool on) { enabled_ = on; }
  void Update(int x);
  TCursorLabel& Label() { return label_; }

 private:
  bool enabled_ = false;
  TCursorLabel label_;
};

// A line the user drew with a drawing tool: the tool and its two points as
// fractions of the plot (0 at PlotLeft / PlotTop, 1 at PlotRight / the
// plot's bottom), so it keeps its place when the chart is resized, paged
// or zoomed.
struct TDrawnLine {
  uint8_t Tool = 0;
  double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  bool operator==(const TDrawnLine&) const = default;
};

// Drawing tools (SetDrawTool).
inline constexpr int kToolNone = 0;
inline constexpr int kToolLine = 1;
inline constexpr int kToolHorizontal = 2;
inline constexpr int kToolPercent = 3;
inline constexpr int kToolGolden = 4;
inline constexpr int kToolClearAll = 5;
// A press-drag-release longer than this (in x or y) finishes a line in one
// gesture; a shorter one waits for a second click.
inline constexpr int kLineDragFinish = 80;

// The pane types whose high/low signal the chart reports with a pane kind.
inline constexpr uint8_t kRegionLevelPaneType = 48;
inline constexpr uint8_t kHighSignalPaneType = 50;
inline constexpr uint8_t kLowSignalPaneType = 51;

// ---- the chart control ----

class TStockImage : public TImage, public TPaneHost {
 public:
  using TCrossClickEvent = std::function<void(TStockImage& sender, int x, int y)>;
  using TChartEvent = std::function<void(TStockImage& sender)>;
  using TMessageList = std::vector<const RDataRecord_STK_XX*>;
  using TDisplayMessageEvent = std::function<void(TStockImage& sender, const TMessageList& messages)>;
  using TRegionHintEvent =
      std::function<void(TStockImage& sender, TPoint screen_point, int kind, const std::string& text)>;
  using THLSignalEvent = std::function<void(TStockImage& sender, int x, int signal, int pane_kind, int flag)>;

  // `owner` receives the chart's messages (may be null). Installs the
  // candle pane (pane type 0) with the default parameter blocks.
  explicit TStockImage(TWinControl* owner = nullptr);
  ~TStockImage() override;

  TWinControl* Owner() const { return owner_; }

  // ---- TPaneHost ----
  TStockImageProperty& LayoutObject() override { return *layout_; }
  TDrawItem_TX_BTQY& TitleArea() override { return *title_area_; }
  const RDataRecord_ZBCS& ChartIndicatorParams() const override { return indicator_params_; }
  const TDayList* PaneBars() const override;
  Canvas& ImageCanvas() override { return Bitmap().GetCanvas(); }
  int ImageWidth() const override { return Width(); }
  int ImageHeight() const override { return Height(); }
  void ImageChanged() override {}
  bool HasParent() const override { return Parent() != nullptr; }
  bool IsShowing() const override { return Visible() && Parent() != nullptr; }
  bool IsOnScreen() const override { return Showing(); }
  TPoint ImageOrigin() const override { return {Left(), Top()}; }
  Canvas* ParentCanvas() override;
  void SetHintKind(int64_t kind) override { SetTag(kind); }
  void ShowPaneHint(int x, int y, std::string_view text) override;
  void RedrawIfVisible() override;
  TPaneAttachSource AttachSource() const override;
  bool ShowLineTitles() const override { return show_line_titles_; }
  int SwitchButtonWidth() const override;
  void SetSwitchButtonEnabled(bool on) override;
  void DrawChartItems(std::string_view switch_caption, const TRect& strip) override;

  // ---- layout object and title area ----
  // Frees the current layout object when this chart owns it, then uses
  // `layout` (null only at destruction). Nothing is redrawn.
  void SetLayout(TStockImageProperty* layout);
  void SetShowLineTitles(bool on) { show_line_titles_ = on; }

  // ---- pane ----
  TStockCalculate* Pane() const { return pane_.get(); }
  uint8_t PaneType() const { return pane_type_; }
  const std::string& PaneClass() const { return pane_class_; }
  // Makes the pane of the id through the factory and installs it.
  virtual void SetPaneType(uint8_t id);
  // Makes a pane of a registered class and installs it.
  virtual void SetPaneClass(std::string_view class_name);
  // The new pane replaces the old one, which is freed.
  void SetPane(std::unique_ptr<TStockCalculate> pane);
  bool IsCandlePane() const;
  void RequestData(std::string_view code, int mode);
  std::string FullTitle(std::string_view text) const;

  // ---- geometry (0 without a pane) ----
  int PlotLeft() const;
  int PlotRight() const;
  int PlotTop() const;
  int PlotBottom() const;
  int PlotHeight() const;
  int PlotWidth() const;
  double MaxValue() const;
  double MinValue() const;
  double Scale() const;
  int32_t VisibleCount() const;
  double BarPitch() const;
  int32_t FirstIndex() const;
  int BarCenterX(int column) const;
  int ColumnAtX(int x) const;
  bool PointInPlot(TPoint p) const;
  bool XInPlot(int x) const;
  bool YInPlot(int y) const;
  // x = -1: the last bar; else the bar at BarIndexAtX(x); null outside.
  const RDataRecord_STK_DAY* BarAtX(int x) const;

  // ---- stock, period and parameters ----
  const std::string& StockCode() const { return stock_code_; }
  uint8_t Period() const { return period_; }
  int32_t CustomDays() const { return custom_days_; }
  bool Adjust() const { return adjust_; }
  bool ShowDateAxis() const { return show_date_axis_; }
  bool ShowPeriodLabel() const { return show_period_label_; }
  int32_t Decimals() const { return decimals_; }
  const RDataRecord_ZBCS& IndicatorParams() const { return indicator_params_; }
  const RDataRecord_XHCS& SignalParams() const { return signal_params_; }
  const TDayList* Bars() const { return bars_; }
  bool DisplayMessageSign() const { return display_message_sign_; }

  // Another code clears the cursor and resets paging (no redraw: the view
  // hands over the new bars next).
  void SetStockCode(std::string_view code);
  // Another period keeps the cursor on the same bar or the first one after.
  void SetPeriod(uint8_t period);
  // The custom period of n days.
  void SetCustomDays(int32_t n);
  void SetAdjust(bool on);
  void SetShowDateAxis(bool on);
  void SetShowPeriodLabel(bool on);
  void SetDecimals(int32_t n) { decimals_ = n; }
  void SetRepairMarks(const TDataList_GJXF* marks);
  void SetSimulation(const TDataList_MNSJ* specs);
  void SetIndicatorParams(const RDataRecord_ZBCS& block);
  void SetSignalParams(const RDataRecord_XHCS& block);
  // The bars (not owned; null or empty: nothing to show). Keeps the cursor
  // on its bar and redraws.
  virtual void SetBars(const TDayList* bars);
  // kind 0 another stock or simulation, 1 another period, 2 adjustment:
  // limits the visible count to 300 and keeps (or, for 0, clears) the
  // cursor.
  virtual void DataChanged(int kind);

  // ---- redraw ----
  // Sizes the bitmap to the control, makes the range valid, paints the pane
  // and the frame, and shows the picture with the crosshair and labels.
  virtual void Redraw();
  bool Framed() const { return framed_; }
  void SetFramed(bool on) { framed_ = on; }

  // ---- paging and zoom (Owner chart) ----
  void ShowLastBars();
  void ShowFirstBars();
  void MoveRight(int32_t n);
  void PageRight();
  void MoveLeft(int32_t n);
  void PageLeft();
  void ZoomIn();
  void ZoomOut();
  // n clamped into 20..10000; after a change the cursor bar (or the newest
  // visible bar) is put into the middle column. Nothing without bars.
  virtual void SetVisibleCount(int32_t n);
  // Scrolls so that the cursor bar (or the last visible bar) lands in
  // `column`; `index` is ignored. The cursor stays on its bar.
  virtual void ScrollTo(int32_t index, int32_t column);
  bool AtFirstBar() const;
  bool AtLastBar() const;
  bool AtFirstColumn(int column) const { return column <= 0; }
  bool AtLastColumn(int column) const;
  int DataIndexOfColumn(int column) const;
  int BarIndexAtX(int x) const;
  int CursorStep() const;

  // ---- cursor ----
  bool HasCursor() const;
  int CursorColumn() const;
  int CursorColumnOrLast() const;
  int CursorCenterX() const;
  int FirstColumn() const;
  int LastColumn() const;
  void SetCursorColumn(int column);
  void ClearCursor() { SetCursorColumn(-1); }

  // ---- crosshair ----
  bool CrossMode() const { return cross_mode_; }
  void SetCrossMode(bool on);
  bool ProcessMouseMove() const { return process_mouse_move_; }
  void SetProcessMouseMove(bool on) { process_mouse_move_ = on; }
  bool CursorByMouse() const { return cursor_by_mouse_; }
  int CrossX() const { return cross_x_; }
  int CrossY() const { return cross_y_; }
  bool CrosshairShown() const { return cross_x_ != -1; }
  bool CrossReady() const;
  virtual void MoveCursor(int column, int x, int y);
  // Mouse moves: the cursor to the column under x; the horizontal line only
  // when `source` is this chart.
  void MoveCursorToX(TStockImage& source, int x, int y);
  // Keys: the horizontal line on the close of a candle pane's cursor bar.
  void MoveCursorToColumn(TStockImage& source, int column);
  int CloseY() const;
  void HideCursor(bool hide_labels);
  virtual void AssignSettings(const TStockImage& other);
  double XToFraction(int x) const;
  double YToFraction(int y) const;
  int FractionToX(double f) const;
  int FractionToY(double f) const;
  void SetOnCrossClick(TCrossClickEvent handler) { on_cross_click_ = std::move(handler); }

  TDrawItem_DTBT& CursorTitles() { return *cursor_titles_; }
  TDrawItem_SJWZ& CursorBarReport() { return *cursor_bar_report_; }
  TDrawItem_ZBZ_Y& ValueLabel() { return *value_label_; }
  TDrawItem_ZQS& DaysLabel() { return *days_label_; }

  // ---- clickable and dragged items ----
  TDrawItem_KXQJTJ& IntervalSelection() { return *interval_selection_; }
  TDrawItem_ZBCSSZ& ParamIcon() { return *param_icon_; }
  TDrawItem_ZBQH& SwitchButton() { return *switch_button_; }
  // Where the switch button was last drawn (empty while it is not shown).
  TRect SwitchButtonRect() const;
  void SetOnSwitchClick(TChartEvent handler);

  // ---- stock-message marks ----
  // Also sets the pane's flag (the pane keeps room for the marks).
  void SetDisplayMessageSign(bool on);
  // A left click on a mark hands the messages of its bar to the handler.
  void SetOnDisplayMessage(TDisplayMessageEvent handler) { on_display_message_ = std::move(handler); }

  // ---- region hints (region-level pane only) ----
  void SetOnRegionHint(TRegionHintEvent handler) { on_region_hint_ = std::move(handler); }
  void SetOnRegionHintHide(TChartEvent handler) { on_region_hint_hide_ = std::move(handler); }
  int32_t LastRegionBar() const { return last_region_bar_; }
  void CheckRegion(TShiftState shift, int x, int y);
  void ShowRegionAt(TShiftState shift, int x, int y);
  void ShowRegionHint(int x, int y, int kind, std::string text, int bar);
  void HideRegionHint();

  // ---- drawing tools ----
  uint8_t Tool() const { return tool_; }
  int32_t Stage() const { return stage_; }
  // Chooses a tool (stage 1); kToolClearAll chooses none and removes every
  // drawn line.
  void SetDrawTool(int tool);
  const std::vector<TDrawnLine>& Lines() const { return lines_; }
  // Draws a tool's shape between two points in chart coordinates.
  void DrawShape(Canvas& canvas, int tool, TPoint p1, TPoint p2) const;

  // ---- high/low signal of the cursor bar ----
  bool HLSignalMode() const { return hl_signal_mode_; }
  void SetHLSignalMode(bool on) { hl_signal_mode_ = on; }
  void SetOnHLSignal(THLSignalEvent handler) { on_hl_signal_ = std::move(handler); }
  // x = -1: the last displayed bar.
  void RaiseHLSignal(int x, int flag);

  // The picture as shown (bitmap plus cursor values, without the
  // crosshair).
  const TBitmap& ShownPicture() const;

 protected:
  void Paint(Canvas& canvas) override;
  void PaintOverlay(Canvas& canvas) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void Resize() override;

  virtual void DoMouseDown(TMouseButton button, TShiftState shift, int x, int y);
  virtual void DoMouseMove(TShiftState shift, int x, int y);
  virtual void DoMouseUp(TMouseButton button, TShiftState shift, int x, int y);

 private:
  void InstallDefaultParams();
  // Shows the new bitmap with the crosshair and labels (the control's paint).
  void ShowPicture();
  void CopyPicture();
  // Copies the bitmap into the shown picture when it is out of date.
  void RefreshShown() const;
  void DrawCrosshair(int x, int y);
  void EraseLines();
  void UpdateLabels(int x, int y);
  void HideLabels() { UpdateLabels(-1, -1); }
  void InvalidateLines(int x, int y);
  void ReportPoint(int x, int y);
  void RelocateCursor(bool reset);
  // The crosshair level of MoveCursor.
  void MoveCrossCursor(int column, int x, int y);
  // The mouse handling below the drawing tools (crosshair, message marks,
  // region hints).
  void CrossMouseDown(TMouseButton button, TShiftState shift, int x, int y);
  void CrossMouseMove(TShiftState shift, int x, int y);
  void CrossMouseUp(TMouseButton button, TShiftState shift, int x, int y);
  void MessageMouseDown(TMouseButton button, int x, int y);
  void MessageMouseMove(TShiftState shift, int x, int y);
  bool MessageMarksActive() const;
  // Drawing tools.
  void LineMouseDown(int x, int y);
  void LineMouseMove(TShiftState shift, int x, int y);
  void LineMouseUp(int x, int y);
  void FinishLine(int x, int y);
  void DrawLines();
  void PaintToolPreview(Canvas& canvas) const;

  TWinControl* owner_;
  TStockImageProperty* layout_ = nullptr;
  std::unique_ptr<TDrawItem_TX_BTQY> title_area_;
  bool show_line_titles_ = true;

  std::unique_ptr<TStockCalculate> pane_;
  std::string pane_class_;
  uint8_t pane_type_ = 0;

  std::string stock_code_;
  uint8_t period_ = 0;
  int32_t custom_days_ = 10;
  bool show_date_axis_ = false;
  bool show_period_label_ = false;
  bool adjust_ = false;
  int32_t decimals_ = 2;
  const TDataList_GJXF* repair_marks_ = nullptr;
  const TDataList_MNSJ* simulation_specs_ = nullptr;
  RDataRecord_ZBCS indicator_params_{};
  RDataRecord_XHCS signal_params_{};
  const TDayList* bars_ = nullptr;
  bool display_message_sign_ = false;

  bool cross_mode_ = false;
  bool process_mouse_move_ = true;
  bool cursor_by_mouse_ = false;
  int cross_x_ = -1;
  int cross_y_ = -1;
  TCursor saved_cursor_ = kCrDefault;
  TCrossClickEvent on_cross_click_;
  std::unique_ptr<TDrawItem_DTBT> cursor_titles_;
  std::unique_ptr<TDrawItem_SJWZ> cursor_bar_report_;
  std::unique_ptr<TDrawItem_ZBZ_Y> value_label_;
  std::unique_ptr<TDrawItem_ZQS> days_label_;

  std::unique_ptr<TDrawItem_KXQJTJ> interval_selection_;
  std::unique_ptr<TDrawItem_ZBCSSZ> param_icon_;
  std::unique_ptr<TDrawItem_ZBQH> switch_button_;

  TDisplayMessageEvent on_display_message_;
  TRegionHintEvent on_region_hint_;
  TChartEvent on_region_hint_hide_;
  int32_t last_region_bar_ = -1;

  uint8_t tool_ = 0;
  int32_t stage_ = 1;
  int start_x_ = 0;
  int start_y_ = 0;
  int last_x_ = -1;
  int last_y_ = -1;
  std::vector<TDrawnLine> lines_;

  bool hl_signal_mode_ = false;
  THLSignalEvent on_hl_signal_;
  bool framed_ = false;
  mutable TBitmap shown_;
  mutable bool shown_stale_ = false;
};

}  // namespace qa
