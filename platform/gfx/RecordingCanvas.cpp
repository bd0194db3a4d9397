/*
 * Turns drawing requests into DrawCall entries appended to one list in call order, and turns those
 * entries back into text for comparison. The overrides that record go through Add, which stores
 * the pen, brush, font, origin and clip in force, and then fill in the fields their operation
 * needs. Requests that only measure text or read a pixel leave the list as it was, so a control
 * may measure as often as it likes without changing what a test sees.
 */
#include "platform/gfx/RecordingCanvas.h"

#include <algorithm>
#include <cstdio>

#include "platform/gfx/Fonts.h"
#include "platform/gfx/Image.h"

namespace qa {
namespace {

const char* OpName(DrawCall::Op op) {
  switch (op) {
    case DrawCall::Op::kLine: return "Line";
    case DrawCall::Op::kPolyline: return "Polyline";
    case DrawCall::Op::kPolygon: return "Polygon";
    case DrawCall::Op::kFillRect: return "FillRect";
    case DrawCall::Op::kRectangle: return "Rectangle";
    case DrawCall::Op::kFrameRect: return "FrameRect";
    case DrawCall::Op::kEllipse: return "Ellipse";
    case DrawCall::Op::kAlphaFill: return "AlphaFill";
    case DrawCall::Op::kSetPixel: return "SetPixel";
    case DrawCall::Op::kTextOut: return "TextOut";
    case DrawCall::Op::kTextRect: return "TextRect";
    case DrawCall::Op::kDrawText: return "DrawText";
    case DrawCall::Op::kPicture: return "Picture";
  }
  // Reached only for a value outside the enumerators. The switch has no default label, so a
  // compiler can warn when a new Op is added without a name.
  return "?";
}

// Pads to at least six hex digits, so 255 gives 0x0000FF. A wider value is printed in full and
// still fits the buffer. ToString uses it for DrawText flags as well as colours.
std::string Hex(TColor c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%06X", static_cast<unsigned>(c));
  return buf;
}

// Four ints of up to 11 characters, the punctuation and the terminator need at most 50 bytes, so
// 64 cannot truncate.
std::string RectText(const TRect& r) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "(%d,%d,%d,%d)", r.left, r.top, r.right, r.bottom);
  return buf;
}

std::string PointText(TPoint p) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "(%d,%d)", p.x, p.y);
  return buf;
}

}  // namespace

// Builds the line in three parts: the position, the quoted text if there is some, and then the
// attributes that matter for the operation. A changed font therefore does not alter the line of a
// rectangle. Origin and clip are never printed; a test that depends on them has to read the
// fields.
std::string DrawCall::ToString() const {
  std::string s = OpName(op);
  switch (op) {
    case Op::kLine:
    case Op::kPolyline:
    case Op::kPolygon:
      for (size_t i = 0; i < points.size(); ++i) {
        // The first point follows a space and later ones a dash, which gives "Line (0,0)-(10,0)".
        s += i == 0 ? " " : "-";
        s += PointText(points[i]);
      }
      break;
    case Op::kTextOut:
    case Op::kSetPixel:
      // The measured rectangle that DoTextOut stores is left out here. The check covers an entry
      // built by hand without points.
      if (!points.empty()) s += " " + PointText(points[0]);
      break;
    // kTextRect also lands here, so its rectangle is printed but its text position is not.
    default:
      s += " " + RectText(rect);
      break;
  }
  if (!text.empty()) s += " \"" + text + "\"";
  switch (op) {
    case Op::kLine:
    case Op::kPolyline:
      // Style and mode appear as the numeric values of their enumerators, so reordering those
      // enums changes the dumped text.
      s += " pen " + Hex(pen.color) + " w" + std::to_string(pen.width) + " style" +
           std::to_string(static_cast<int>(pen.style)) + " mode" + std::to_string(static_cast<int>(pen.mode));
      break;
    case Op::kPolygon:
    case Op::kRectangle:
    case Op::kEllipse:
      // The brush colour is printed even for a clear brush, with " clear" after it.
      s += " pen " + Hex(pen.color) + " brush " + Hex(brush.color) +
           (brush.style == BrushStyle::kClear ? " clear" : "");
      break;
    case Op::kFillRect:
    case Op::kFrameRect:
      s += " brush " + Hex(brush.color);
      break;
    case Op::kAlphaFill:
      s += " color " + Hex(color) + " alpha " + std::to_string(alpha);
      break;
    case Op::kSetPixel:
      s += " color " + Hex(color);
      break;
    case Op::kTextOut:
    case Op::kTextRect:
    case Op::kDrawText:
      s += " font " + font.name + " " + std::to_string(font.height) + "px" + (font.bold ? " bold" : "") + " " +
           Hex(font.color);
      if (op == Op::kDrawText) s += " flags " + Hex(flags);
      break;
    case Op::kPicture:
      s += " from " + RectText(src) + " opacity " + std::to_string(alpha);
      break;
  }
  return s;
}

RecordingCanvas::RecordingCanvas(TSize size) { SetSurfaceSize(size); }

size_t RecordingCanvas::Count(DrawCall::Op op) const {
  return static_cast<size_t>(std::count_if(calls_.begin(), calls_.end(), [op](const DrawCall& c) { return c.op == op; }));
}

std::string RecordingCanvas::Dump() const {
  std::string out;
  for (const DrawCall& c : calls_) out += c.ToString() + "\n";
  return out;
}

// Appends an entry with the current drawing state and returns it for the caller to complete. The
// reference points into calls_, so it holds only until the next Add or Clear: finish one entry
// before starting another.
DrawCall& RecordingCanvas::Add(DrawCall::Op op) {
  DrawCall& c = calls_.emplace_back();
  c.op = op;
  c.pen = GetPen();
  c.brush = GetBrush();
  c.font = GetFont();
  c.origin = Origin();
  c.clip = ClipRect();
  return c;
}

void RecordingCanvas::DoLine(TPoint from, TPoint to) { Add(DrawCall::Op::kLine).points = {from, to}; }

void RecordingCanvas::DoPolyline(std::span<const TPoint> points) {
  Add(DrawCall::Op::kPolyline).points.assign(points.begin(), points.end());
}

void RecordingCanvas::DoPolygon(std::span<const TPoint> points) {
  Add(DrawCall::Op::kPolygon).points.assign(points.begin(), points.end());
}

void RecordingCanvas::DoFillRect(const TRect& r) { Add(DrawCall::Op::kFillRect).rect = r; }
void RecordingCanvas::DoRectangle(const TRect& r) { Add(DrawCall::Op::kRectangle).rect = r; }
void RecordingCanvas::DoFrameRect(const TRect& r) { Add(DrawCall::Op::kFrameRect).rect = r; }
void RecordingCanvas::DoEllipse(const TRect& r) { Add(DrawCall::Op::kEllipse).rect = r; }

void RecordingCanvas::DoAlphaFill(const TRect& r, TColor color, uint8_t alpha) {
  DrawCall& c = Add(DrawCall::Op::kAlphaFill);
  c.rect = r;
  c.color = color;
  c.alpha = alpha;
}

TColor RecordingCanvas::DoGetPixel(int, int) const { return kColorNone; }

void RecordingCanvas::DoSetPixel(int x, int y, TColor color) {
  DrawCall& c = Add(DrawCall::Op::kSetPixel);
  c.points = {{x, y}};
  c.color = color;
}

// Records the position and also the rectangle the text covers, and returns the text's width.
// DoTextExtent adds no entry, so c is still valid after that call.
int RecordingCanvas::DoTextOut(int x, int y, std::string_view text) {
  DrawCall& c = Add(DrawCall::Op::kTextOut);
  c.points = {{x, y}};
  c.text.assign(text);
  TSize ext = DoTextExtent(text);
  c.rect = Bounds(x, y, ext.cx, ext.cy);
  return ext.cx;
}

void RecordingCanvas::DoTextRect(const TRect& r, int x, int y, std::string_view text) {
  DrawCall& c = Add(DrawCall::Op::kTextRect);
  c.rect = r;
  c.points = {{x, y}};
  c.text.assign(text);
}

// Lays the text out into lines first, because both the measuring and the recording path need the
// total height. The entry keeps the text as passed in, not the wrapped or shortened lines.
int RecordingCanvas::DoDrawText(std::string_view text, TRect& r, uint32_t flags) {
  const Font& f = GetFont();
  // A rectangle with right before left counts as width 0 for wrapping and ellipsis.
  std::vector<std::string> lines = StableTextLines(text, flags & kDtSingleLine, flags & kDtWordBreak,
                                                   flags & kDtEndEllipsis, std::max(0, r.Width()), f.height);
  int lw = 0;
  for (const std::string& l : lines) lw = std::max(lw, StableTextExtent(l, f.height).cx);
  int lh = static_cast<int>(lines.size()) * StableLineHeight(f.height);
  // A measuring request resizes r from its top left corner and records nothing. With left 10 and a
  // widest line of 50, right becomes 60.
  if (flags & kDtCalcRect) {
    r.right = r.left + lw;
    r.bottom = r.top + lh;
    return lh;
  }
  DrawCall& c = Add(DrawCall::Op::kDrawText);
  c.rect = r;
  c.text.assign(text);
  c.flags = flags;
  // The result is the distance from the top of r to the bottom of the text. With a height of 40
  // and a line of 16, centred text gives (40 - 16) / 2 + 16 = 28 and bottom-aligned text gives 40.
  // Centring wins when both flags are set, and neither counts without kDtSingleLine.
  if ((flags & kDtSingleLine) && (flags & kDtVCenter)) return (r.Height() - lh) / 2 + lh;
  if ((flags & kDtSingleLine) && (flags & kDtBottom)) return r.Height();
  return lh;
}

TSize RecordingCanvas::DoTextExtent(std::string_view text) const { return StableTextExtent(text, GetFont().height); }

// Keeps the picture's size but not its pixels or a pointer to it, so the entry does not depend on
// how long the picture lives. The opacity goes into the alpha field.
void RecordingCanvas::DoDrawBitmap(const TRect& dest, const TBitmap& picture, const TRect& src, uint8_t opacity) {
  DrawCall& c = Add(DrawCall::Op::kPicture);
  c.rect = dest;
  c.src = src;
  c.alpha = opacity;
  c.picture_size = {picture.Width(), picture.Height()};
}

}  // namespace qa
