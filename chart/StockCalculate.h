// The pane framework: TStockCalculate, the base of every indicator pane (the
// candle pane, the classic indicators, the signal panes), and
// TStockCalculateEx, the panes that keep one output record per bar.
//
// A pane belongs to one chart (TPaneHost) and draws into the chart's
// off-screen bitmap. It builds its input lists and computes once per data
// change (SetData -> Calculate, from the data level below), lays out once per
// change of size, margins or visible range (EnsureLayout: Layout and
// ComputeScale, positions cached in one TChartScale), and paints without
// computing (Paint): background, grid, title, curves, frame, date axis and
// period label. What follows the mouse (DrawCursorValues) goes straight onto
// the parent's surface, never into the bitmap.
//
// Subclasses supply Calculate, GetTitle, GetDataTitles and DrawCurves, and
// usually UpdateRange; calling one that a pane did not supply raises
// EAbstractError. A subclass that changes what its Layout or range depends on
// outside the setters of this class calls InvalidateLayout.
//
// The overlay items of a pane (marks, line-title strip, signal pictures) sit
// behind TPaneOverlays, made for every pane by the registered factory.
//
// Ownership: the chart owns the pane; the pane refers to the chart, never
// owns it, and owns its overlays, its flash timer and its lists. GUI thread
// only; the flash timer ticks on the GUI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "chart/ChartScale.h"
#include "chart/OutputRecord.h"
#include "chart/StockCalculateData.h"
#include "platform/gfx/Event.h"
#include "platform/gfx/GfxTypes.h"

namespace qa {

class Canvas;
class TPaneHost;
struct RDataRecord_STK_XX;
class TStockCalculate;
class TStockImageProperty;
class TDrawItem_TX_BTQY;
class TTimer;

// One coloured part of a title line.
struct TDataTitle {
  std::string Text;
  TColor Color = 0;
  bool operator==(const TDataTitle&) const = default;
};
using TDataTitles = std::vector<TDataTitle>;

// The longest head of a title that ends with a whole field and is at most
// `width` pixels wide in the canvas's font, without its trailing blanks; ""
// when not even the first field fits. The fields of a title row are padded
// to columns ("20240102    开:9.48      高:9.54"): two or more blanks part them,
// or one blank before a labelled field ("开:12138.09 高:12171.57").
// A narrow panel shows the fields that fit rather than half a number.
std::string TitleFieldsThatFit(Canvas& canvas, std::string_view text, int width);

// Raised by an operation that a pane class must supply but did not.
class EAbstractError : public std::logic_error {
 public:
  EAbstractError() : std::logic_error("Abstract Error") {}
};

// The overlay items of a pane: what they add to the layout and the paint.
// The default draws nothing and takes no room.
class TPaneOverlays {
 public:
  virtual ~TPaneOverlays();
  // Runs at the start of every SetData, before the lists are built (bar
  // annotations, the custom-period remainder, the DYWQ signals).
  virtual void BeforeSetData(const TDayList* /*bars*/) {}
  // Start of every paint: forgets the signal marks placed by the last one.
  virtual void ClearPlacedMarks() {}
  // Height of the line-title strip between the title strip and the pane; 0
  // while the chart does not show line titles.
  virtual int LineTitleStripHeight() const { return 0; }
  // Takes the strip's rectangle from the pane rectangle (every Layout).
  virtual void UpdateLineTitleRect(const TRect& /*pane_rect*/) {}
  virtual void DrawLineTitleFrame(Canvas& /*canvas*/) {}
  // Paint step after the curves: ex-rights marks, bar annotations and the
  // DYWQ items.
  virtual void DrawMarks(Canvas& /*canvas*/) {}
  // Prefix of the moving-average line captions.
  virtual std::string_view LineTitlePrefix() const { return "MA"; }
};

// Makes the overlays of a new pane; registered once at start-up by the unit
// that implements the overlay items. Without one, panes get TPaneOverlays.
using TPaneOverlaysFactory = std::unique_ptr<TPaneOverlays> (*)(TStockCalculate& pane);
void SetPaneOverlaysFactory(TPaneOverlaysFactory factory);

inline constexpr int kFlashIntervalMs = 500;
inline constexpr int kDateAxisBand = 20;
inline constexpr TColor kDateAxisTickColor = 3289855;

class TStockCalculate : public TStockCalculate_Data {
 public:
  // Sets the chart's canvas font to 宋体 9 points and measures the message
  // mark; disables the chart's indicator-switch button. The chart attaches
  // the pane next (Attach).
  explicit TStockCalculate(TPaneHost& chart);
  ~TStockCalculate() override;

  TPaneHost& Chart() const { return chart_; }
  TStockImageProperty& LayoutObject() const;
  TDrawItem_TX_BTQY& TitleArea() const;
  Canvas& ImageCanvas() const;
  // Runs `draw` on the parent's canvas with its origin moved to this chart's
  // picture (the flash step draws over what the parent shows); the canvas's
  // state is restored afterwards, also when `draw` throws. Nothing without a
  // parent canvas.
  void DrawOnParentCanvas(const std::function<void(Canvas&)>& draw) const;
  TPaneOverlays& Overlays() const { return *overlays_; }

  // ---- virtual operations ----
  // Hint text at (x, y); the default is empty and sets the chart's hint kind
  // to the ordinary one.
  virtual std::string GetHint(int x, int y);
  // While the chart is showing: GetHint, shown at once (empty hides it).
  virtual void MouseMove(TShiftState shift, int x, int y);
  virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
  // The data level's Attach with the chart's settings and bars, then the
  // date-axis, period-label and message-sign flags.
  virtual void Attach(TPaneHost& chart);
  // Pixels between the pane's top edge and the plot; MarkHeight + 3 more
  // while message marks are shown.
  virtual int TopMargin() const;
  // Refreshes the overlays, then rebuilds the lists (and calculates).
  void SetData(const TDayList* list) override;
  void ParamsChanged() override;
  // Abstract.
  void Calculate() override;
  // The displayed bar at FirstIndex + column (a negative column: the bar at
  // EndIndex); null outside the list.
  virtual const RDataRecord_STK_DAY* BarAtColumn(int column) const;
  // Bar `index` of the displayed list, or of the unadjusted period list;
  // null outside.
  virtual const RDataRecord_STK_DAY* GetBar(int index, bool unadjusted) const;
  virtual void RequestData(std::string_view code, int mode);
  // Timer tick: one flash step (DrawFlash) while the indicator block asks
  // for flashing signals, the pane has bars and is on screen, and no step
  // runs.
  virtual void FlashTick();
  virtual void DrawFlash(bool phase);
  // Whether a flash step draws anything in this pane (the panes whose
  // DrawFlash draws say so).
  virtual bool DrawsFlash() const { return false; }
  // Whether the flash steps matter to this pane now: it draws a flash, the
  // indicator block asks for flashing signals, it has bars and shows.
  virtual bool WantsFlashSteps() const;
  // Starts the shared flash timer when this pane wants its steps. A paint
  // of the pane or of its chart calls it; the timer stops itself at the
  // first step no pane wants, so an idle program without flashing signals
  // is not woken.
  void WakeFlashSteps();
  virtual bool HitRegionMark(int x, int y, int& bar);
  // The bar under a message mark at (x, y), trying the bar under x first,
  // then its neighbours as far as a mark is wide.
  virtual bool HitMessageMark(int x, int y, int& bar);
  // Abstract.
  virtual std::string GetTitle();
  // Abstract. `titles` is cleared first.
  virtual void GetDataTitles(int bar, TDataTitles& titles);
  // No titles by default.
  virtual void GetLineTitles(int bar, TDataTitles& titles);
  // The strip prefix ("MA") and the day count of moving-average line `line`.
  virtual std::string GetLineCaption(int line);
  virtual double GetLineValue(int bar, int line);
  // Horizontal dotted lines every ~GridSpacing pixels with value labels
  // left of the pane.
  virtual void DrawGrid();
  // Abstract.
  virtual void DrawCurves();
  // Candles of the visible bars, then the message marks (day period).
  virtual void DrawPriceBars();
  // Title strip, pane rectangle, line-title strip and bar pitch from the
  // chart's size and title area.
  virtual void Layout();
  // Value range of the visible bars and Scale.
  virtual void ComputeScale();
  virtual void ComputeRange();
  virtual void ScanRange();
  // Widens the range by bar `bar`'s values; nothing by default.
  virtual void UpdateRange(int bar);
  // The data titles of the bar under x, onto the parent's surface in the
  // title strip, rubbing out what the last call left there.
  virtual void DrawCursorValues(int x);
  virtual void GetRegionHint(int bar, int& kind, std::string& text);
  virtual void GetRegionText(int x, int& kind, std::string& text, int& bar);
  virtual int SignalAtX(int x);
  virtual int SignalAt(int bar);
  // Empty: the indicator-switch button is not drawn.
  virtual std::string GetSwitchCaption();

  // ---- paint ----
  // Paints the whole pane into the chart's bitmap (after the chart made the
  // range valid). The chart is told once at the end, also on an error, which
  // then propagates to the chart.
  void Paint();
  // Runs Layout and ComputeScale when what they depend on changed since the
  // last run; Paint calls it. Chart accessors of the plot call it too.
  void EnsureLayout();
  // Forces Layout and ComputeScale at the next EnsureLayout.
  void InvalidateLayout() { ++layout_serial_; }

  // ---- helpers ----
  bool IsShowing() const;
  bool IsOnScreen() const;
  void RedrawImage();
  // Scale from the current range and plot height (ComputeScale's last
  // steps), for panes that set their own range.
  void UpdateScale() { scale_.UpdateScale(); }
  int32_t FirstIndex() const;
  int32_t EndIndex() const;
  double BarPitch() const;

  // The one mapping between bars, values and pixels; valid after
  // EnsureLayout.
  const TChartScale& ChartScale() const { return scale_; }
  double MaxValue() const { return scale_.MaxValue(); }
  double MinValue() const { return scale_.MinValue(); }
  double Scale() const { return scale_.Scale(); }
  void SetMaxValue(double v) { scale_.SetMaxValue(v); }
  void SetMinValue(double v) { scale_.SetMinValue(v); }
  // Widens MaxValue and MinValue to take in low..high.
  void WidenRange(double low, double high);

  const TRect& PaneRect() const { return pane_rect_; }
  int PlotLeft() const { return pane_rect_.left + left_inset_; }
  int PlotRight() const { return pane_rect_.right - right_inset_; }
  int PlotWidth() const { return PlotRight() - PlotLeft(); }
  int PlotTop() const { return pane_rect_.top + TopMargin(); }
  int PlotHeight() const { return pane_rect_.Height() - TopMargin() - bottom_margin_; }
  int PlotBottom() const { return pane_rect_.bottom - bottom_margin_; }

  int ColumnX(int column) const { return scale_.ColumnX(column); }
  int BarBodyLeft(int column) const { return scale_.BodyLeft(column); }
  int BarBodyRight(int column) const { return scale_.BodyRight(column); }
  int BarCenterX(int column) const { return scale_.CenterX(column); }
  int ValueToY(double v) const { return scale_.ValueToY(v); }
  double YToValue(int y) const { return scale_.YToValue(y); }
  // The text of a value on the axis and at the mouse height:
  // Format(ValueFormat, v / Divisor) (v itself when Divisor is 0);
  // FloatToStr(v) when ValueFormat is empty. Panes whose titles give their
  // values in units of their own label the axis in those units.
  virtual std::string FormatValue(double v) const;
  // A point of the chart in its parent's coordinates.
  TPoint ToImagePoint(TPoint p) const;
  // The displayed bar under x (see the data level), with this chart's
  // geometry.
  using TStockCalculate_Data::BarIndexAtX;
  int32_t BarIndexAtX(int32_t x) const;

  // Tints one bar column: with Use24BitBitmap and under_drawing only the
  // background pixels (what is drawn stays visible), else the whole column.
  void ShadeColumn(int column, TColor color, bool under_drawing);
  // Line `line` (GetLineValue) through the visible bars; dotted from the
  // first simulated bar on; positive_only skips segments from values <= 0.
  void DrawLineSeries(int line, TColor color, bool positive_only, int width);
  // Candles of the visible bars.
  void DrawCandles();
  // One candle of displayed bar `bar` in `column`, on a shaded column unless
  // column_color is 0 or the background.
  void DrawCandle(int bar, int column, bool under_drawing, TColor column_color);

  void SetShowDateAxis(bool on);
  bool ShowDateAxis() const { return show_date_axis_; }
  void SetShowPeriodLabel(bool on) { show_period_label_ = on; }
  bool ShowPeriodLabel() const { return show_period_label_; }
  // "日线", "周线", ..., the custom period as N followed by "天", "未知" for
  // an unknown code.
  std::string PeriodLabelText() const;

  // The data level's setters that recalculate without a new SetData, hidden
  // here so that the cached range follows the new values.
  void SetIndicatorParams(const RDataRecord_ZBCS& block);
  void SetSignalParams(const RDataRecord_XHCS& block);
  void SelectDisplayed();

  // ---- fields ----
  int TopMarginField() const { return top_margin_; }
  void SetTopMargin(int v);
  int BottomMargin() const { return bottom_margin_; }
  void SetBottomMargin(int v);
  int LeftInset() const { return left_inset_; }
  int RightInset() const { return right_inset_; }
  void SetInsets(int left, int right);

  bool Busy() const { return busy_; }
  int32_t FlashCount() const { return flash_count_; }
  TTimer& FlashTimer() const { return *timer_; }

  bool DisplayMessageSign() const { return display_message_sign_; }
  void SetDisplayMessageSign(bool on);

  // ---- stock-message marks ("◆" over the bars that have information
  // messages in the process-wide store; day bars of codes of this market)
  // The mark's rectangle over `column`; `grow` widens it to the right and
  // up and down (the hit test uses 1).
  TRect MarkRect(int column, int grow) const;
  void DrawMessageMark(int column);
  // Marks every visible bar that has messages: from DrawPriceBars.
  void DrawMessageMarks();
  // The messages of displayed bar `index`: those dated on or after its
  // date for the last displayed bar (news of the days after it belongs to
  // it), else those of that very date. Empty without a store entry.
  std::vector<const RDataRecord_STK_XX*> MessagesOfBar(int index) const;
  bool BarHasMessages(int index) const;
  int MarkWidth() const { return mark_width_; }
  int MarkHeight() const { return mark_height_; }

  bool Use24BitBitmap() const { return use_24bit_bitmap_; }
  void SetUse24BitBitmap(bool on) { use_24bit_bitmap_ = on; }
  int MarkSizeOverride() const { return mark_size_override_; }
  void SetMarkSizeOverride(int v) { mark_size_override_ = v; }

  int TitleLeft() const { return title_left_; }
  int TitleTop() const { return title_top_; }
  int TitleRight() const { return title_right_; }
  int TitleBottom() const { return title_bottom_; }
  int TitleWidth() const { return title_width_; }

  const std::string& ValueFormat() const { return value_format_; }
  void SetValueFormat(std::string f) { value_format_ = std::move(f); }
  int32_t Divisor() const { return divisor_; }
  void SetDivisor(int32_t d) { divisor_ = d; }
  double GridSpacing() const { return grid_spacing_; }
  void SetGridSpacing(double s);

 protected:
  // Layout's own fields, for subclasses that override it.
  void SetPaneRect(const TRect& r) { pane_rect_ = r; }
  void SetTitleRect(int left, int top, int right, int bottom);
  void SetTitleWidth(int w) { title_width_ = w; }

 private:
  // What Layout reads; a change runs it again.
  struct GeometryKey {
    int width, height, bottom_band, left_margin, right_margin, top_band_height, strip_height, top_margin,
        bottom_margin, left_inset, right_inset, switch_width, visible_count;
    uint64_t serial;
    bool operator==(const GeometryKey&) const = default;
  };
  // What ComputeScale reads.
  struct RangeKey {
    int32_t first_index, end_index;
    const TDayList* bars;
    int32_t count;
    int plot_top, plot_height;
    uint64_t serial;
    bool operator==(const RangeKey&) const = default;
  };
  GeometryKey CurrentGeometryKey() const;
  RangeKey CurrentRangeKey() const;

  void PaintBackground();
  void DrawTitle();
  void DrawFrame();
  void DrawDateAxis();
  void DrawPeriodLabel();

  TPaneHost& chart_;
  // Margins and insets of the plot inside the pane rectangle.
  int top_margin_ = 0;
  int bottom_margin_ = 0;
  int left_inset_ = 0;
  int right_inset_ = 0;
  TRect pane_rect_;
  TChartScale scale_;
  // Flash.
  std::unique_ptr<TTimer> timer_;
  bool busy_ = false;
  int32_t flash_count_ = 0;
  // Message marks.
  bool display_message_sign_ = false;
  int mark_width_ = 0;
  int mark_height_ = 0;
  std::unique_ptr<TPaneOverlays> overlays_;
  bool use_24bit_bitmap_ = false;
  int mark_size_override_ = 0;
  bool show_date_axis_ = false;
  bool show_period_label_ = false;
  int title_left_ = 0;
  int title_top_ = 0;
  int title_right_ = 0;
  int title_bottom_ = 0;
  int title_width_ = 0;
  std::string value_format_ = "%.0f";
  int32_t divisor_ = 1;
  double grid_spacing_ = 50.0;
  // Layout cache.
  uint64_t layout_serial_ = 1;
  bool geometry_valid_ = false;
  bool range_valid_ = false;
  GeometryKey geometry_key_{};
  RangeKey range_key_{};
};

// A pane that keeps per-bar results: one output record per period bar
// (simulated bars included) in Output1, and in Output2 and Output3 when
// UsesExtraOutput is set.
class TStockCalculateEx : public TStockCalculate {
 public:
  explicit TStockCalculateEx(TPaneHost& chart) : TStockCalculate(chart) {}

  bool UsesExtraOutput() const { return outputs_.UsesExtraOutput(); }
  // Takes effect at the next SetData.
  void SetUsesExtraOutput(bool on) { outputs_.SetUsesExtraOutput(on); }

  // release: frees the records; else one value-initialised record per
  // period bar in each list in use.
  void PrepareOutput(bool release) override;

  // A pane whose kernels write flat arrays: `count` lines of one value per
  // period bar, zeros at each SetData, take the place of the output records
  // (the lists stay empty). Set by the pane's constructor.
  void UseFlatLines(int count) { flat_line_count_ = count; }
  // Line `line` (< the count), one value per period bar.
  std::span<double> FlatLine(int line) {
    return {flat_.data() + static_cast<size_t>(line) * flat_bars_, flat_bars_};
  }
  // Line `line` at `bar`; 0 outside the lines or bars.
  double FlatValue(int bar, int line) const {
    if (bar < 0 || line < 0 || line >= flat_line_count_ || static_cast<size_t>(bar) >= flat_bars_) return 0;
    return flat_[static_cast<size_t>(line) * flat_bars_ + static_cast<size_t>(bar)];
  }

  TOutputLists& Outputs() { return outputs_; }
  const TOutputLists& Outputs() const { return outputs_; }
  TOutputList& Output1() { return outputs_.Output1(); }
  TOutputList& Output2() { return outputs_.Output2(); }
  TOutputList& Output3() { return outputs_.Output3(); }
  const TOutputList& Output1() const { return outputs_.Output1(); }
  const TOutputList& Output2() const { return outputs_.Output2(); }
  const TOutputList& Output3() const { return outputs_.Output3(); }

 private:
  TOutputLists outputs_;
  int flat_line_count_ = 0;
  size_t flat_bars_ = 0;
  std::vector<double> flat_;  // line after line
};

}  // namespace qa
