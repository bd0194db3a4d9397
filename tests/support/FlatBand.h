// Pictures that show a band a form left unpainted.
#pragma once

#include <algorithm>

#include "platform/gfx/Image.h"

namespace qa::test {

// The longest run of rows that are each one flat colour, all the same and
// not the form's own face colour, as a share of the picture's rows (0 for
// none): a band the form left unpainted.
inline double FlatBandShare(const TBitmap& b, TColor face) {
  int best = 0, run = 0;
  TColor run_color = kColorNone;
  for (int y = 0; y < b.Height(); ++y) {
    const TColor c = b.Pixel(0, y);
    bool flat = c != face;
    for (int x = 1; x < b.Width() && flat; ++x) flat = b.Pixel(x, y) == c;
    if (flat && run > 0 && c == run_color) {
      ++run;
    } else {
      run = flat ? 1 : 0;
      run_color = c;
    }
    best = std::max(best, run);
  }
  return b.Height() > 0 ? double(best) / b.Height() : 0;
}

}  // namespace qa::test
