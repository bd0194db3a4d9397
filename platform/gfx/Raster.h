// Direct access to the pixel rows of a canvas that draws on a bitmap, for
// per-pixel work that would be too slow through GetPixel/SetPixel (lightening
// a band of a chart). A vector or recording canvas has no pixels and gives
// no access: callers skip that work there.
//
// Pixels are 0xAARRGGBB words, rows of `width` words top to bottom, in
// device coordinates; the canvas's origin and clip are the caller's to
// apply. Valid until the canvas draws again or its bitmap is resized. Same
// thread as the canvas.
#pragma once

#include <cstdint>

namespace qa {

class Canvas;

struct TRasterAccess {
  uint32_t* bits = nullptr;
  int width = 0;
  int height = 0;
  uint32_t* Row(int y) const { return bits + static_cast<long>(y) * width; }
};

// True with the pixel rows of a bitmap canvas; false for any other canvas or
// a bitmap without pixels.
bool RasterOf(Canvas& canvas, TRasterAccess& out);

}  // namespace qa
