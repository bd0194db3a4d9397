#include "platform/gfx/Canvas.h"

#include <array>

#include "platform/gfx/Image.h"

namespace qa {

TColor ResolveColor(TColor c) {
  // The colours of the desktop theme the program was designed on; a headless
  // program has no theme of its own, so these stay fixed.
  static constexpr std::array<TColor, 31> kSystem = {
      Rgb(200, 200, 200),  // scroll bar
      Rgb(0, 0, 0),        // desktop
      Rgb(153, 180, 209),  // active caption
      Rgb(191, 205, 219),  // inactive caption
      Rgb(240, 240, 240),  // menu
      Rgb(255, 255, 255),  // window
      Rgb(100, 100, 100),  // window frame
      Rgb(0, 0, 0),        // menu text
      Rgb(0, 0, 0),        // window text
      Rgb(0, 0, 0),        // caption text
      Rgb(180, 180, 180),  // active border
      Rgb(244, 247, 252),  // inactive border
      Rgb(171, 171, 171),  // application work space
      Rgb(51, 153, 255),   // highlight
      Rgb(255, 255, 255),  // highlight text
      Rgb(240, 240, 240),  // button face
      Rgb(160, 160, 160),  // button shadow
      Rgb(109, 109, 109),  // grey text
      Rgb(0, 0, 0),        // button text
      Rgb(67, 78, 84),     // inactive caption text
      Rgb(255, 255, 255),  // button highlight
      Rgb(105, 105, 105),  // 3D dark shadow
      Rgb(227, 227, 227),  // 3D light
      Rgb(0, 0, 0),        // info text
      Rgb(255, 255, 225),  // info background
      Rgb(0, 0, 0),        // (unused)
      Rgb(0, 102, 204),    // hot light
      Rgb(185, 209, 234),  // gradient active caption
      Rgb(215, 228, 242),  // gradient inactive caption
      Rgb(51, 153, 255),   // menu highlight
      Rgb(240, 240, 240),  // menu bar
  };
  if ((c & 0xFF000000u) == 0xFF000000u) {
    uint32_t index = c & 0xFFFFFFu;
    return index < kSystem.size() ? kSystem[index] : kColorBlack;
  }
  if (c == kColorNone || c == kColorDefault) return kColorBlack;
  return c & 0xFFFFFFu;
}

void Font::SetSize(int points) {
  // Rounded like MulDiv(points, 96, 72).
  int num = points * 96;
  height = num >= 0 ? (num + 36) / 72 : -((-num + 36) / 72);
}

int Font::Size() const {
  int num = height * 72;
  return num >= 0 ? (num + 48) / 96 : -((-num + 48) / 96);
}

namespace {

// The face: what the text engine's font depends on (the colour is not).
bool SameFace(const Font& a, const Font& b) {
  return a.height == b.height && a.bold == b.bold && a.italic == b.italic && a.underline == b.underline &&
         a.name == b.name;
}

}  // namespace

Canvas::Canvas() = default;
Canvas::~Canvas() = default;

void Canvas::SetFont(const Font& font) {
  // Painters set their whole font for every cell or label; a font that
  // differs only in colour keeps the face (and the text engine's font).
  if (SameFace(font, state_.font)) {
    state_.font.color = font.color;
    return;
  }
  state_.font = font;
  ++font_serial_;
}

void Canvas::SetFontName(std::string_view name) {
  if (name == state_.font.name) return;
  state_.font.name.assign(name);
  ++font_serial_;
}

void Canvas::SetFontHeight(int pixels) {
  if (pixels == state_.font.height) return;
  state_.font.height = pixels;
  ++font_serial_;
}

void Canvas::SetFontSize(int points) {
  Font f = state_.font;
  f.SetSize(points);
  SetFontHeight(f.height);
}

void Canvas::SetFontBold(bool on) {
  if (on == state_.font.bold) return;
  state_.font.bold = on;
  ++font_serial_;
}

void Canvas::SetFontItalic(bool on) {
  if (on == state_.font.italic) return;
  state_.font.italic = on;
  ++font_serial_;
}

void Canvas::SetFontUnderline(bool on) {
  if (on == state_.font.underline) return;
  state_.font.underline = on;
  ++font_serial_;
}

void Canvas::SetOrigin(TPoint device_origin) {
  state_.origin = device_origin;
  StateRestored();
}

void Canvas::IntersectClipRect(const TRect& logical) {
  state_.clip = state_.clip.Intersect(logical.Offset(state_.origin.x, state_.origin.y));
  ++clip_serial_;
  StateRestored();
}

void Canvas::ResetClip() {
  state_.clip = {0, 0, surface_.cx, surface_.cy};
  ++clip_serial_;
  StateRestored();
}

TRect Canvas::ClipRect() const {
  return state_.clip.Offset(-state_.origin.x, -state_.origin.y);
}

void Canvas::SetPaintParts(std::span<const TRect> device_parts) {
  paint_parts_ = device_parts;
  band_parts_.clear();
  band_top_ = band_bottom_ = 0;
}

bool Canvas::RectVisible(const TRect& logical) const {
  const TRect d = logical.Offset(state_.origin.x, state_.origin.y).Intersect(state_.clip);
  if (d.IsEmpty()) return false;
  if (paint_parts_.empty()) return true;
  if (d.top != band_top_ || d.bottom != band_bottom_) {
    band_parts_.clear();
    for (const TRect& p : paint_parts_) {
      if (p.top < d.bottom && d.top < p.bottom) band_parts_.push_back(p);
    }
    band_top_ = d.top;
    band_bottom_ = d.bottom;
  }
  for (const TRect& p : band_parts_) {
    if (p.left < d.right && d.left < p.right) return true;
  }
  return false;
}

int Canvas::Save() {
  saved_.push_back(state_);
  return static_cast<int>(saved_.size());
}

void Canvas::Restore() {
  if (saved_.empty()) return;
  if (!SameFace(saved_.back().font, state_.font)) ++font_serial_;
  if (saved_.back().clip != state_.clip) ++clip_serial_;
  state_ = std::move(saved_.back());
  saved_.pop_back();
  StateRestored();
}

void Canvas::SetSurfaceSize(TSize size) {
  surface_ = size;
  // A clip narrowed on the old surface is dropped, like a new device context.
  state_.clip = {0, 0, size.cx, size.cy};
  for (State& s : saved_) s.clip = state_.clip;
  ++clip_serial_;
}

void Canvas::LineTo(int x, int y) {
  TPoint to{x, y};
  DoLine(state_.pen_pos, to);
  state_.pen_pos = to;
}

int Canvas::DrawText(std::string_view text, const TRect& r, uint32_t flags) {
  TRect copy = r;
  return DoDrawText(text, copy, flags);
}

void Canvas::Draw(int x, int y, const TBitmap& picture, uint8_t opacity) {
  TRect src{0, 0, picture.Width(), picture.Height()};
  DoDrawBitmap(src.Offset(x, y), picture, src, opacity);
}

void Canvas::StretchDraw(const TRect& dest, const TBitmap& picture, uint8_t opacity) {
  DoDrawBitmap(dest, picture, {0, 0, picture.Width(), picture.Height()}, opacity);
}

bool Canvas::SaveToPng(const std::string&) const { return false; }

}  // namespace qa
