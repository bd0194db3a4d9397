// Plain value types of the drawing layer: Windows colour values, points,
// sizes and rectangles. Light on purpose: every control and chart header
// includes it.
//
// A TColor is a Windows colour value, 0x00BBGGRR (red in the low byte), as
// settings files and parameter blocks store them. Values with the high byte
// 0xFF name system colours (button face, window text...), resolved to fixed
// RGB values by ResolveColor. Rectangles exclude their right and bottom edge,
// as GDI's do: TRect{0, 0, 10, 10} covers pixels 0..9 in both directions.
#pragma once

#include <cstdint>

namespace qa {

using TColor = uint32_t;

constexpr TColor Rgb(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<TColor>(r) | (static_cast<TColor>(g) << 8) | (static_cast<TColor>(b) << 16);
}
constexpr uint8_t GetRValue(TColor c) { return static_cast<uint8_t>(c & 0xFF); }
constexpr uint8_t GetGValue(TColor c) { return static_cast<uint8_t>((c >> 8) & 0xFF); }
constexpr uint8_t GetBValue(TColor c) { return static_cast<uint8_t>((c >> 16) & 0xFF); }

// The named colours of the GUI library.
constexpr TColor kColorBlack = 0x000000;
constexpr TColor kColorMaroon = 0x000080;
constexpr TColor kColorGreen = 0x008000;
constexpr TColor kColorOlive = 0x008080;
constexpr TColor kColorNavy = 0x800000;
constexpr TColor kColorPurple = 0x800080;
constexpr TColor kColorTeal = 0x808000;
constexpr TColor kColorGray = 0x808080;
constexpr TColor kColorSilver = 0xC0C0C0;
constexpr TColor kColorRed = 0x0000FF;
constexpr TColor kColorLime = 0x00FF00;
constexpr TColor kColorYellow = 0x00FFFF;
constexpr TColor kColorBlue = 0xFF0000;
constexpr TColor kColorFuchsia = 0xFF00FF;
constexpr TColor kColorAqua = 0xFFFF00;
constexpr TColor kColorWhite = 0xFFFFFF;

// System colours (0xFF000000 | system colour index).
constexpr TColor kColorScrollBar = 0xFF000000;
constexpr TColor kColorBackground = 0xFF000001;
constexpr TColor kColorActiveCaption = 0xFF000002;
constexpr TColor kColorInactiveCaption = 0xFF000003;
constexpr TColor kColorMenu = 0xFF000004;
constexpr TColor kColorWindow = 0xFF000005;
constexpr TColor kColorWindowFrame = 0xFF000006;
constexpr TColor kColorMenuText = 0xFF000007;
constexpr TColor kColorWindowText = 0xFF000008;
constexpr TColor kColorCaptionText = 0xFF000009;
constexpr TColor kColorActiveBorder = 0xFF00000A;
constexpr TColor kColorInactiveBorder = 0xFF00000B;
constexpr TColor kColorAppWorkSpace = 0xFF00000C;
constexpr TColor kColorHighlight = 0xFF00000D;
constexpr TColor kColorHighlightText = 0xFF00000E;
constexpr TColor kColorBtnFace = 0xFF00000F;
constexpr TColor kColorBtnShadow = 0xFF000010;
constexpr TColor kColorGrayText = 0xFF000011;
constexpr TColor kColorBtnText = 0xFF000012;
constexpr TColor kColorInactiveCaptionText = 0xFF000013;
constexpr TColor kColorBtnHighlight = 0xFF000014;
constexpr TColor kColor3DDkShadow = 0xFF000015;
constexpr TColor kColor3DLight = 0xFF000016;
constexpr TColor kColorInfoText = 0xFF000017;
constexpr TColor kColorInfoBk = 0xFF000018;
// "No colour" and "default colour" of the GUI library; drawn as black.
constexpr TColor kColorNone = 0x1FFFFFFF;
constexpr TColor kColorDefault = 0x20000000;

// A plain 0x00BBGGRR value: system colours become the fixed RGB values of a
// classic desktop theme; any other high byte is dropped.
TColor ResolveColor(TColor c);

struct TPoint {
  int x = 0;
  int y = 0;
  bool operator==(const TPoint&) const = default;
};

struct TSize {
  int cx = 0;
  int cy = 0;
  bool operator==(const TSize&) const = default;
};

struct TRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  constexpr int Width() const { return right - left; }
  constexpr int Height() const { return bottom - top; }
  constexpr bool IsEmpty() const { return right <= left || bottom <= top; }
  // Right and bottom edge excluded.
  constexpr bool Contains(TPoint p) const {
    return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
  }
  constexpr TRect Offset(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
  constexpr TRect Inflate(int dx, int dy) const { return {left - dx, top - dy, right + dx, bottom + dy}; }
  // The common part; an empty result is normalised to {0, 0, 0, 0}.
  constexpr TRect Intersect(const TRect& o) const {
    TRect r{left > o.left ? left : o.left, top > o.top ? top : o.top, right < o.right ? right : o.right,
            bottom < o.bottom ? bottom : o.bottom};
    return r.IsEmpty() ? TRect{} : r;
  }
  bool operator==(const TRect&) const = default;
};

constexpr TRect Bounds(int left, int top, int width, int height) {
  return {left, top, left + width, top + height};
}

// The smallest rectangle holding both; an empty one adds nothing.
constexpr TRect Union(const TRect& a, const TRect& b) {
  if (a.IsEmpty()) return b;
  if (b.IsEmpty()) return a;
  return {a.left < b.left ? a.left : b.left, a.top < b.top ? a.top : b.top, a.right > b.right ? a.right : b.right,
          a.bottom > b.bottom ? a.bottom : b.bottom};
}

// Whether inner lies wholly inside outer.
constexpr bool Covers(const TRect& outer, const TRect& inner) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

}  // namespace qa
