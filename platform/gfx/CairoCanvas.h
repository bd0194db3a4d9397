// CairoCanvas: the Canvas over the pixels of a TBitmap. Lines, rectangles,
// fills and pixel operations write the pixels directly (exact GDI pixel
// rules, XOR modes, fast); polygons, ellipses and stretched pictures go
// through Cairo with anti-aliasing off; text is shaped and drawn by Pango
// (or drawn as blocks in the stable-metrics mode of Fonts.h).
//
// The canvas draws on the bitmap it was made for and lives no longer than
// it; TBitmap::GetCanvas() makes one per bitmap. Not thread-safe: one thread
// draws at a time.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/Canvas.h"

namespace qa {

// Text marks, for qa-cli's dumps: while the process-wide switch is on, every
// canvas made after it keeps the texts it shows (device rectangle from where
// the string is drawn, and the string as shown). A text goes when an opaque
// fill or picture covers its centre; a picture drawn onto a canvas brings
// its own canvas's marks along. So a form painted onto a fresh picture knows
// every text of that paint, also those its views drew into their own
// pictures first. Off (the default), the cost is one test per call.
struct TextMark {
  TRect rect;
  std::string text;
};
void SetKeepTextMarks(bool on);
bool KeepTextMarks();
// The texts the picture shows, as its canvas kept them (empty when none).
std::vector<TextMark> BitmapTextMarks(const TBitmap& picture);

class CairoCanvas final : public Canvas {
 public:
  explicit CairoCanvas(TBitmap& target);
  ~CairoCanvas() override;

  TBitmap& Target() { return target_; }
  // The bitmap's pixel buffer moved or was resized: rebuild the surface
  // (TBitmap::SetSize calls this). The clip is reset to the whole surface.
  void Rebind();

  bool SaveToPng(const std::string& path) const override;

  const std::vector<TextMark>& TextMarks() const { return marks_; }
  void ClearTextMarks() { marks_.clear(); }
  // The bitmap's pixels were replaced by `source`'s (a copy or a move):
  // its texts are now source's. Nothing while text marks are not kept.
  void TakeTextMarksOf(const TBitmap& source);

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
  struct Impl;
  void MarkText(const TRect& device, const TRect& device_clip, std::string_view text);
  void CoverTextMarks(const TRect& device);
  void MarkPicture(const TRect& device_dest, const TBitmap& picture, const TRect& src, bool opaque);

  TBitmap& target_;
  std::unique_ptr<Impl> impl_;
  bool registered_ = false;  // in the text marks' registry
  std::vector<TextMark> marks_;
};

}  // namespace qa
