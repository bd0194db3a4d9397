// PNG writing for screen pictures (charts, windows, grids): large flat
// areas, few colours, rows that repeat the row above.
//
// A picture of at most 256 colours (screen pictures nearly always) goes out
// as a palette picture, one byte a pixel; others as RGB or RGBA. Every row
// goes out with the "up" filter; the filtered row is coded as runs of equal
// pixels (a pixel's bytes as literals, the rest of the run as one copy of
// the pixel before) in a single deflate block with the fixed codes. A flat
// area costs a few bits per row, text and gradients about 9 bits a byte. On
// the 1920x1080 chart that is about 18 times faster than libpng at zlib's
// fastest level with the same filter (1.0 ms against 19 ms), for a file
// 1.2 times as large (153 KB against 124 KB; 314 KB as RGB):
// bench/ChartPaint.cpp, BM_EncodePngOnly and BM_PngSettings,
// docs/benchmarks.md.
//
// The pixels are exact: the palette holds the colours as they are (straight,
// with their alphas in tRNS when one is not opaque); opaque pictures of more
// colours as 8-bit RGB, others as 8-bit RGBA with the premultiplied colours
// made straight, as libpng was given them before. Any thread; no state.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace qa {

class TBitmap;

// Appends the PNG file of the bands stacked top to bottom (all `width`
// wide, `height` rows in all; empty bands skipped) to out. REQUIRES: the
// shape checked by the caller (width > 0, height > 0, equal widths).
void EncodeScreenPng(std::span<const TBitmap* const> bands, int width, int height, std::vector<uint8_t>& out);

}  // namespace qa
