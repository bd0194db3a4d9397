// Canvas: the one drawing interface of the program, our stand-in for a GDI
// device context. Stateful like GDI: a pen draws lines and outlines, a brush
// fills, a font writes text; the current clip rectangle, the origin and the
// pen position belong to the state too, and Save/Restore stack it.
//
// Pixel rules are GDI's: rectangles exclude their right and bottom edge
// (FillRect({0, 0, 10, 10}) fills pixels 0..9), a line leaves out its end
// pixel, and one-pixel lines are crisp (no anti-aliasing). Coordinates are
// logical: device = logical + Origin(). Colours are Windows values (TColor)
// converted at the canvas.
//
// Implementations: CairoCanvas (pixels of a TBitmap) and RecordingCanvas (a
// list of calls, for tests). A canvas is used by one thread at a time (the
// GUI thread for every window).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/GfxTypes.h"

namespace qa {

class TBitmap;

enum class PenStyle : uint8_t {
  kSolid,
  kDash,   // 18 on, 6 off
  kDot,    // 3 on, 3 off
  kClear,  // draws nothing
};

// How a pen's pixels combine with what is there (the raster operations of
// the pen). Text, fills and pictures always copy.
enum class PenMode : uint8_t {
  kCopy,    // pen colour
  kXor,     // pen colour XOR screen: drawing twice restores the picture
  kNotXor,  // NOT (pen colour XOR screen)
  kNot,     // NOT screen
};

enum class BrushStyle : uint8_t {
  kSolid,
  kClear,  // no fill; text is drawn without a background
};

struct Pen {
  TColor color = kColorBlack;
  int width = 1;  // pixels; 0 counts as 1
  PenStyle style = PenStyle::kSolid;
  PenMode mode = PenMode::kCopy;
  bool operator==(const Pen&) const = default;
};

struct Brush {
  TColor color = kColorWhite;
  BrushStyle style = BrushStyle::kSolid;
  bool operator==(const Brush&) const = default;
};

// A font by the program's face name ("宋体", "Tahoma"...); Fonts.h maps the
// name to an installed font. height is the character (em) height in pixels
// at 96 DPI, the negative Height of the GUI library: 9 points = 12 pixels.
struct Font {
  std::string name = "宋体";
  int height = 12;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  TColor color = kColorBlack;

  // Point size at 96 DPI, rounded to the nearest pixel (9 -> 12, 10 -> 13).
  void SetSize(int points);
  int Size() const;  // height in points, rounded
  bool operator==(const Font&) const = default;
};

// DrawText format flags, with the values Windows gives them.
constexpr uint32_t kDtTop = 0x0;
constexpr uint32_t kDtLeft = 0x0;
constexpr uint32_t kDtCenter = 0x1;
constexpr uint32_t kDtRight = 0x2;
constexpr uint32_t kDtVCenter = 0x4;      // with kDtSingleLine only
constexpr uint32_t kDtBottom = 0x8;       // with kDtSingleLine only
constexpr uint32_t kDtWordBreak = 0x10;
constexpr uint32_t kDtSingleLine = 0x20;
constexpr uint32_t kDtExpandTabs = 0x40;
constexpr uint32_t kDtNoClip = 0x100;
constexpr uint32_t kDtCalcRect = 0x400;   // measure only: rect gets right and bottom
constexpr uint32_t kDtNoPrefix = 0x800;   // '&' is a plain character
constexpr uint32_t kDtEndEllipsis = 0x8000;

class Canvas {
 public:
  virtual ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  // ---- state ---------------------------------------------------------------
  const Pen& GetPen() const { return state_.pen; }
  void SetPen(const Pen& pen) { state_.pen = pen; }
  void SetPenColor(TColor c) { state_.pen.color = c; }
  void SetPenWidth(int w) { state_.pen.width = w; }
  void SetPenStyle(PenStyle s) { state_.pen.style = s; }
  void SetPenMode(PenMode m) { state_.pen.mode = m; }

  const Brush& GetBrush() const { return state_.brush; }
  void SetBrush(const Brush& brush) { state_.brush = brush; }
  // A colour makes a clear brush solid again, as in the GUI library.
  void SetBrushColor(TColor c) { state_.brush.color = c; state_.brush.style = BrushStyle::kSolid; }
  void SetBrushStyle(BrushStyle s) { state_.brush.style = s; }

  const Font& GetFont() const { return state_.font; }
  void SetFont(const Font& font);
  void SetFontName(std::string_view name);
  void SetFontHeight(int pixels);
  void SetFontSize(int points);
  void SetFontBold(bool on);
  void SetFontItalic(bool on);
  void SetFontUnderline(bool on);
  void SetFontColor(TColor c) { state_.font.color = c; }  // colour is not part of the face
  // Changes whenever the face (name, height, style) may have changed.
  uint32_t FontSerial() const { return font_serial_; }

  // Logical (0, 0) lands on device point Origin().
  TPoint Origin() const { return state_.origin; }
  void SetOrigin(TPoint device_origin);

  // Clip: only a rectangle, as IntersectClipRect can only narrow it.
  void IntersectClipRect(const TRect& logical);
  void ResetClip();                            // the whole surface
  TRect ClipRect() const;                      // logical coordinates
  const TRect& DeviceClip() const { return state_.clip; }
  uint32_t ClipSerial() const { return clip_serial_; }

  // The damaged parts of the clip, device coordinates, while a control
  // paints (empty: all of the clip is damaged). The rest of the clip holds
  // the right pixels already, so a paint may leave out what meets no part.
  // The parts must outlive the paint; SetPaintParts({}) ends them.
  void SetPaintParts(std::span<const TRect> device_parts);
  // Whether the logical rectangle meets the clip and a damaged part.
  bool RectVisible(const TRect& logical) const;

  // Pushes pen, brush, font, clip, origin and pen position; Restore pops
  // them. Restore without a matching Save does nothing. Returns the depth.
  int Save();
  void Restore();

  TSize SurfaceSize() const { return surface_; }

  // ---- lines and shapes ------------------------------------------------------
  TPoint PenPos() const { return state_.pen_pos; }
  void MoveTo(int x, int y) { state_.pen_pos = {x, y}; }
  // A line from the pen position to (x, y), end pixel excluded; the pen
  // position moves there.
  void LineTo(int x, int y);
  // Lines through the points; the last point's pixel is not drawn.
  void Polyline(std::span<const TPoint> points) { DoPolyline(points); }
  void Polyline(std::initializer_list<TPoint> points) { DoPolyline({points.begin(), points.size()}); }
  // Filled with the brush (even-odd rule), outlined with the pen.
  void Polygon(std::span<const TPoint> points) { DoPolygon(points); }
  void Polygon(std::initializer_list<TPoint> points) { DoPolygon({points.begin(), points.size()}); }

  void FillRect(const TRect& r) { DoFillRect(r); }           // brush, no outline
  void Rectangle(const TRect& r) { DoRectangle(r); }         // pen outline, brush inside
  void Rectangle(int l, int t, int r, int b) { DoRectangle({l, t, r, b}); }
  void FrameRect(const TRect& r) { DoFrameRect(r); }         // one-pixel border in the brush colour
  void Ellipse(const TRect& r) { DoEllipse(r); }             // inside r, pen outline, brush inside
  // A rectangle filled with colour at alpha 0 (nothing) .. 255 (opaque):
  // each channel becomes (colour * alpha + screen * (255 - alpha) + 127) / 255.
  void AlphaFill(const TRect& r, TColor color, uint8_t alpha) { DoAlphaFill(r, color, alpha); }

  // Pixels, logical coordinates; outside the surface GetPixel gives kColorNone
  // and SetPixel does nothing. SetPixel honours the clip.
  TColor GetPixel(int x, int y) const { return DoGetPixel(x, y); }
  void SetPixel(int x, int y, TColor c) { DoSetPixel(x, y, c); }

  // ---- text -----------------------------------------------------------------
  // Text in the font colour with its cell's top-left at (x, y); with a solid
  // brush the cell is filled with the brush colour first. The pen position
  // moves to the end of the text, (x + text width, y).
  void TextOut(int x, int y, std::string_view text) { state_.pen_pos = {x + DoTextOut(x, y, text), y}; }
  // TextOut clipped to r; with a solid brush r is filled first.
  void TextRect(const TRect& r, int x, int y, std::string_view text) { DoTextRect(r, x, y, text); }
  // Formatted text in r (flags kDt...), clipped to r unless kDtNoClip; with
  // a solid brush the text's own cell is filled first. Returns the height of
  // the text (with kDtVCenter or kDtBottom: from r.top to the text's bottom).
  // With kDtCalcRect nothing is drawn and r's right and bottom are set to fit
  // the text (lines are broken at r's width with kDtWordBreak).
  int DrawText(std::string_view text, TRect& r, uint32_t flags) { return DoDrawText(text, r, flags); }
  int DrawText(std::string_view text, const TRect& r, uint32_t flags);
  TSize TextExtent(std::string_view text) const { return DoTextExtent(text); }
  int TextWidth(std::string_view text) const { return DoTextExtent(text).cx; }
  int TextHeight(std::string_view text) const { return DoTextExtent(text).cy; }

  // ---- pictures ---------------------------------------------------------------
  // The picture at (x, y), unscaled; its alpha channel blends, opacity
  // scales it (255 = as it is).
  void Draw(int x, int y, const TBitmap& picture, uint8_t opacity = 255);
  // The picture stretched to dest (nearest pixel).
  void StretchDraw(const TRect& dest, const TBitmap& picture, uint8_t opacity = 255);
  // The part src of the picture stretched to dest.
  void CopyRect(const TRect& dest, const TBitmap& picture, const TRect& src, uint8_t opacity = 255) {
    DoDrawBitmap(dest, picture, src, opacity);
  }

  // Writes the surface as a PNG file; false when this canvas has no pixels
  // or the file cannot be written.
  virtual bool SaveToPng(const std::string& path) const;

 protected:
  Canvas();
  // Implementations call this when their surface (re)appears; resets the clip.
  void SetSurfaceSize(TSize size);

  // Coordinates are logical; implementations add Origin() and honour
  // DeviceClip(), pen, brush and font as the public functions describe.
  virtual void DoLine(TPoint from, TPoint to) = 0;
  virtual void DoPolyline(std::span<const TPoint> points) = 0;
  virtual void DoPolygon(std::span<const TPoint> points) = 0;
  virtual void DoFillRect(const TRect& r) = 0;
  virtual void DoRectangle(const TRect& r) = 0;
  virtual void DoFrameRect(const TRect& r) = 0;
  virtual void DoEllipse(const TRect& r) = 0;
  virtual void DoAlphaFill(const TRect& r, TColor color, uint8_t alpha) = 0;
  virtual TColor DoGetPixel(int x, int y) const = 0;
  virtual void DoSetPixel(int x, int y, TColor c) = 0;
  virtual int DoTextOut(int x, int y, std::string_view text) = 0;  // returns the text width
  virtual void DoTextRect(const TRect& r, int x, int y, std::string_view text) = 0;
  virtual int DoDrawText(std::string_view text, TRect& r, uint32_t flags) = 0;
  virtual TSize DoTextExtent(std::string_view text) const = 0;
  virtual void DoDrawBitmap(const TRect& dest, const TBitmap& picture, const TRect& src, uint8_t opacity) = 0;
  // Called after Restore() and SetOrigin/clip changes (nothing by default).
  virtual void StateRestored() {}

 private:
  struct State {
    Pen pen;
    Brush brush;
    Font font;
    TRect clip;      // device coordinates, always inside the surface
    TPoint origin;
    TPoint pen_pos;
  };
  State state_;
  std::vector<State> saved_;
  TSize surface_;
  uint32_t font_serial_ = 1;
  uint32_t clip_serial_ = 1;
  std::span<const TRect> paint_parts_;
  // The parts across the last band of rows RectVisible asked about: a grid
  // asks row by row, cell by cell.
  mutable std::vector<TRect> band_parts_;
  mutable int band_top_ = 0;
  mutable int band_bottom_ = 0;
};

// Windows colour to the opaque 0xFFRRGGBB pixel of a 32-bit surface.
constexpr uint32_t ColorToPixel(TColor c) {
  return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}
// An opaque 0xAARRGGBB pixel back to a Windows colour (alpha dropped).
constexpr TColor PixelToColor(uint32_t p) {
  return ((p >> 16) & 0xFFu) | (p & 0xFF00u) | ((p & 0xFFu) << 16);
}

}  // namespace qa
