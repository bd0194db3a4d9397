// RecordingCanvas: a Canvas that draws nothing and records every drawing
// call with the state it was made in, for tests that check what a control
// or chart drew ("a dotted line from (70, 20) to (1890, 20) in the grid
// colour"). Text is measured with the stable metrics of Fonts.h whatever the
// process-wide switch says, so recorded geometry is the same on every machine.
// Pixels read back as kColorNone. One thread at a time.
#pragma once

#include <string>
#include <vector>

#include "platform/gfx/Canvas.h"

namespace qa {

struct DrawCall {
  enum class Op : uint8_t {
    kLine,
    kPolyline,
    kPolygon,
    kFillRect,
    kRectangle,
    kFrameRect,
    kEllipse,
    kAlphaFill,
    kSetPixel,
    kTextOut,
    kTextRect,
    kDrawText,
    kPicture,
  };
  Op op = Op::kLine;
  TRect rect;                  // shapes, text rectangles, picture destination
  std::vector<TPoint> points;  // line ends, polyline and polygon points, text or pixel position
  std::string text;
  uint32_t flags = 0;          // DrawText flags
  TColor color = 0;            // alpha fill and pixel colour
  uint8_t alpha = 0;           // alpha fill alpha, picture opacity
  TRect src;                   // picture source part
  TSize picture_size;          // picture size
  // State at the time of the call (coordinates above are logical).
  Pen pen;
  Brush brush;
  Font font;
  TPoint origin;
  TRect clip;                  // logical

  // One line for failure messages: "Line (0,0)-(10,0) pen 0x0000FF w1 solid copy".
  std::string ToString() const;
};

class RecordingCanvas final : public Canvas {
 public:
  explicit RecordingCanvas(TSize size = {800, 600});

  const std::vector<DrawCall>& Calls() const { return calls_; }
  size_t Count(DrawCall::Op op) const;
  void Clear() { calls_.clear(); }
  // Every call's ToString, one per line.
  std::string Dump() const;

 protected:
  void DoLine(TPoint from, TPoint to) override;
  void DoPolyline(std::span<const TPoint> points) override;
  void DoPolygon(std::span<const TPoint> points) override;
  void DoFillRect(const TRect& r) override;
  void DoRectangle(const TRect& r) override;
  void DoFrameRect(const TRect& r) override;
  void DoEllipse(const TRect& r) override;
  void DoAlphaFill(const TRect& r, TColor color, uint8_t alpha) override;
  TColor DoGetPixel(int x, int y) const override;
  void DoSetPixel(int x, int y, TColor c) override;
  int DoTextOut(int x, int y, std::string_view text) override;
  void DoTextRect(const TRect& r, int x, int y, std::string_view text) override;
  int DoDrawText(std::string_view text, TRect& r, uint32_t flags) override;
  TSize DoTextExtent(std::string_view text) const override;
  void DoDrawBitmap(const TRect& dest, const TBitmap& picture, const TRect& src, uint8_t opacity) override;

 private:
  DrawCall& Add(DrawCall::Op op);
  std::vector<DrawCall> calls_;
};

}  // namespace qa
