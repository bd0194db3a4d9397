// The upper levels of the chart control: stock-message marks, region hints,
// the drawing tools and the high/low signal of the cursor bar.
#include <cstdlib>

#include "chart/CreateStockCalculate.h"
#include "chart/StockCalculate.h"
#include "chart/StockImage.h"
#include "core/Period.h"
#include "platform/Conventions.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Screen.h"

namespace qa {
namespace {

// The golden-ratio multiples of the tool-4 lines, in drawing order.
constexpr double kGoldenRatios[] = {0.809, 0.618, 0.382, 0.191, 1.191, 1.382, 1.618, 1.809};
// The fractions of the tool-3 lines between the two points.
constexpr double kPercentSteps[] = {0.0, 0.125, 0.25, 0.33, 0.375, 0.5, 0.625, 0.67, 0.75, 0.875, 1.0};

}  // namespace

// ---------------------------------------------------------------------------
// Stock-message marks

void TStockImage::SetDisplayMessageSign(bool on) {
  // Returning when nothing changes spares a redraw. Without a pane only the chart's own flag is
  // set.
  if (on == display_message_sign_) return;
  display_message_sign_ = on;
  if (pane_) pane_->SetDisplayMessageSign(on);
  RedrawIfVisible();
}

// Both message mouse handlers test this before they touch pane_, so the null check here is the one
// they rely on.
bool TStockImage::MessageMarksActive() const {
  return display_message_sign_ && period_ == kPeriodDay && pane_ != nullptr;
}

void TStockImage::MessageMouseDown(TMouseButton button, int x, int y) {
  if (button != TMouseButton::kLeft || !MessageMarksActive() || !on_display_message_) return;
  int bar = -1;
  if (!pane_->HitMessageMark(x, y, bar)) return;
  const TMessageList list = pane_->MessagesOfBar(bar);
  if (list.empty()) return;
  TScreen* screen = TScreen::Current();
  const TCursor saved = screen != nullptr ? screen->Cursor() : kCrDefault;
  // The current cursor is read before this line, since it may be the hand set by MessageMouseMove.
  // Restore then puts that one back.
  if (screen != nullptr) screen->SetCursor(kCrDefault);
  // The handler may show a modal window; the cursor comes back however it
  // ends.
  struct Restore {
    TScreen* screen;
    TCursor cursor;
    ~Restore() {
      if (screen != nullptr) screen->SetCursor(cursor);
    }
  } restore{screen, saved};
  on_display_message_(*this, list);
}

void TStockImage::MessageMouseMove(TShiftState shift, int x, int y) {
  // While a mouse button is held the cursor is left alone, so a drag across a mark does not change
  // its shape.
  if ((shift & kSsButtons) != 0 || !MessageMarksActive()) return;
  TScreen* screen = TScreen::Current();
  if (screen == nullptr) return;
  int bar = -1;
  screen->SetCursor(pane_->HitMessageMark(x, y, bar) ? kCrHandPoint : kCrDefault);
}

// ---------------------------------------------------------------------------
// Region hints

void TStockImage::CheckRegion(TShiftState shift, int x, int y) {
  // The region-level pane, asked for by its type or by its class.
  const std::string_view pane_class = pane_class_.empty() ? PaneClassName(pane_type_) : pane_class_;
  // The tests run left to right, so the plot and bar lookups happen only for the region-level
  // pane. A point over no bar hides the hint, just as leaving the plot does.
  if (pane_ && pane_class == PaneClassName(kRegionLevelPaneType) && x < PlotRight() && YInPlot(y) && BarAtX(x) != nullptr) {
    ShowRegionAt(shift, x, y);
  } else {
    HideRegionHint();
  }
}

// With the left button held the text is looked up by x alone, anywhere in the column. Without it
// the pointer must hit a mark, so y counts too. Left wins when both buttons are down; right alone
// leaves the current hint as it is.
void TStockImage::ShowRegionAt(TShiftState shift, int x, int y) {
  if (!pane_) return;
  if ((shift & kSsLeft) != 0) {
    int kind = 0;
    int bar = -1;
    std::string text;
    pane_->GetRegionText(x, kind, text, bar);
    if (!text.empty()) {
      ShowRegionHint(x, y, kind, std::move(text), bar);
    } else {
      HideRegionHint();
    }
    return;
  }
  if ((shift & kSsRight) != 0) return;
  int bar = -1;
  if (pane_->HitRegionMark(x, y, bar)) {
    // The empty text makes ShowRegionHint fetch the text itself from the bar index.
    ShowRegionHint(x, y, 0, {}, bar);
  } else {
    HideRegionHint();
  }
}

void TStockImage::ShowRegionHint(int x, int y, int kind, std::string text, int bar) {
  // Mouse moves within one bar stop here, so the event is not raised again for each pixel. Without
  // a handler the bar is not remembered either.
  if (!on_region_hint_ || bar < 0 || bar == last_region_bar_) return;
  last_region_bar_ = bar;
  const TPoint point = ClientToScreen({x, y});
  if (text.empty() && pane_) pane_->GetRegionHint(bar, kind, text);
  if (!text.empty()) on_region_hint_(*this, point, kind, text);
}

void TStockImage::HideRegionHint() {
  // Forgetting the bar lets the same bar show its hint again later. The hide event is raised on
  // each call, even with no hint on screen, so a handler must accept repeats.
  last_region_bar_ = -1;
  if (on_region_hint_hide_) on_region_hint_hide_(*this);
}

// ---------------------------------------------------------------------------
// Drawing tools

void TStockImage::SetDrawTool(int tool) {
  // This must be read before last_x_ is reset below, otherwise the repaint that removes the old
  // preview would not be requested.
  const bool had_preview = last_x_ != -1;
  // Clearing is a command rather than a tool: it is not stored, and the chart ends up with no tool
  // selected.
  if (tool == kToolClearAll) {
    tool_ = kToolNone;
    const bool had_lines = !lines_.empty();
    lines_.clear();
    if (had_lines) RedrawIfVisible();
  } else {
    tool_ = static_cast<uint8_t>(tool);
  }
  // Stage 1 waits for the first point, stage 2 for the second. Choosing a tool drops a half-drawn
  // line.
  stage_ = 1;
  last_x_ = -1;
  last_y_ = -1;
  if (had_preview) Invalidate();
}

// A horizontal line needs one point and is only previewed here; releasing the button finishes it.
// The other tools take the first point in stage 1 and finish on a second press, unless LineMouseUp
// has already ended them as a drag.
void TStockImage::LineMouseDown(int x, int y) {
  switch (tool_) {
    case kToolHorizontal:
      last_x_ = x;
      last_y_ = y;
      Invalidate();
      break;
    case kToolLine:
    case kToolPercent:
    case kToolGolden:
      if (stage_ == 1) {
        start_x_ = x;
        start_y_ = y;
        last_x_ = -1;
        last_y_ = -1;
        stage_ = 2;
      } else {
        FinishLine(x, y);
      }
      break;
    default:
      break;
  }
}

void TStockImage::LineMouseMove(TShiftState shift, int x, int y) {
  // Outside the plot the preview stays at its last point inside.
  if (!PointInPlot({x, y})) return;
  if (tool_ == kToolHorizontal) {
    // The preview follows only while the button is held.
    if ((shift & kSsLeft) == 0) return;
  } else if (stage_ != 2 || (tool_ != kToolLine && tool_ != kToolPercent && tool_ != kToolGolden)) {
    return;
  }
  last_x_ = x;
  last_y_ = y;
  Invalidate();
}

// A two-point tool can be used by dragging or by two clicks. Moving more than kLineDragFinish on
// either axis before release counts as a drag and finishes the line; a shorter move leaves stage 2
// waiting for the second press.
void TStockImage::LineMouseUp(int x, int y) {
  if (tool_ == kToolHorizontal) {
    FinishLine(x, y);
    return;
  }
  if ((tool_ == kToolLine || tool_ == kToolPercent || tool_ == kToolGolden) && stage_ == 2 &&
      (std::abs(start_x_ - x) > kLineDragFinish || std::abs(start_y_ - y) > kLineDragFinish)) {
    FinishLine(x, y);
  }
}

void TStockImage::FinishLine(int x, int y) {
  Canvas& canvas = ImageCanvas();
  canvas.Save();
  canvas.SetPenMode(PenMode::kCopy);
  DrawShape(canvas, tool_, {start_x_, start_y_}, {x, y});
  canvas.Restore();
  if (tool_ != kToolNone && PlotWidth() != 0 && PlotHeight() != 0) {
    // Points are kept as fractions so that DrawLines can map them to the plot's size at that time.
    // For a horizontal line the start point may be left from an earlier tool, which is harmless
    // because DrawShape reads only the second point.
    lines_.push_back(TDrawnLine{tool_, XToFraction(start_x_), YToFraction(start_y_), XToFraction(x), YToFraction(y)});
  }
  // The preview state is cleared before the picture is copied, so any paint that follows finds no
  // preview to draw over the finished line.
  stage_ = 1;
  last_x_ = -1;
  last_y_ = -1;
  CopyPicture();
  cursor_titles_->Draw(-1);
}

// The caller sets the pen mode and restores the canvas: finished lines use copy, previews use XOR.
// The horizontal and golden tools ignore p1.
void TStockImage::DrawShape(Canvas& canvas, int tool, TPoint p1, TPoint p2) const {
  canvas.SetPenColor(indicator_params_.DrawLineColor);
  canvas.SetPenWidth(1);
  canvas.SetPenStyle(PenStyle::kSolid);
  const int left = PlotLeft();
  const int right = PlotRight();
  auto horizontal = [&](int y) {
    canvas.MoveTo(left, y);
    canvas.LineTo(right, y);
  };
  switch (tool) {
    case kToolLine:
      canvas.MoveTo(p1.x, p1.y);
      canvas.LineTo(p2.x, p2.y);
      break;
    case kToolHorizontal:
      horizontal(p2.y);
      break;
    case kToolPercent: {
      const int a = std::min(p1.y, p2.y);
      const int b = std::max(p1.y, p2.y);
      // Sorting the two y values makes the fractions run downwards whichever point came first. For
      // y 180 and 100, the 0.25 line lies at 100 + 20 = 120 and the 0.33 line at 100 + 26 = 126.
      for (double f : kPercentSteps) horizontal(a + static_cast<int>(conv::Round((b - a) * f)));
      break;
    }
    case kToolGolden: {
      if (!pane_) break;
      const double v = pane_->YToValue(p2.y);
      horizontal(p2.y);
      const double low = MinValue();
      const double high = MaxValue();
      for (double r : kGoldenRatios) {
        const double w = v * r;
        // The ratios multiply the value under the second point, and levels on or beyond the
        // scale's ends are skipped. With a value of 10 on a scale from 7 to 13, only 8.09 and
        // 11.91 are drawn beside the line at 10.
        if (low < w && w < high) horizontal(pane_->ValueToY(w));
      }
      break;
    }
    default:
      break;
  }
}

void TStockImage::DrawLines() {
  if (lines_.empty() || !pane_) return;
  Canvas& canvas = ImageCanvas();
  canvas.Save();
  canvas.SetPenMode(PenMode::kCopy);
  for (const TDrawnLine& l : lines_) {
    // A golden shape reads its base value from the pane again on each drawing, so its levels
    // follow the current scale.
    DrawShape(canvas, l.Tool, {FractionToX(l.X1), FractionToY(l.Y1)}, {FractionToX(l.X2), FractionToY(l.Y2)});
  }
  canvas.Restore();
}

void TStockImage::PaintToolPreview(Canvas& canvas) const {
  if (last_x_ == -1) return;
  canvas.Save();
  canvas.SetPenMode(PenMode::kXor);
  if (tool_ == kToolHorizontal) {
    DrawShape(canvas, kToolHorizontal, {last_x_, last_y_}, {last_x_, last_y_});
  } else if (stage_ == 2) {
    // The percent and golden tools are previewed as a plain line between the points; their full
    // set of levels appears only in FinishLine.
    DrawShape(canvas, kToolLine, {start_x_, start_y_}, {last_x_, last_y_});
  }
  canvas.Restore();
}

// ---------------------------------------------------------------------------
// High/low signal

void TStockImage::RaiseHLSignal(int x, int flag) {
  if (!pane_ || !on_hl_signal_) return;
  // A pane chosen by class name counts as type 0, whatever pane_type_ holds. The kind passed on is
  // 1 for the high-signal pane, 2 for the low-signal pane and 0 otherwise.
  const uint8_t type = pane_class_.empty() ? pane_type_ : 0;
  const int kind = type == kHighSignalPaneType ? 1 : type == kLowSignalPaneType ? 2 : 0;
  on_hl_signal_(*this, x, pane_->SignalAtX(x), kind, flag);
}

}  // namespace qa
