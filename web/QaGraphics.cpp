#include "web/QaGraphics.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "core/files/RecordFile.h"
#include "platform/Conventions.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/ControlDraw.h"
#include "platform/gfx/Image.h"
#include "quote/DataManager.h"
#include "quote/FileCaches.h"

namespace qa::web {
namespace {

constexpr int kQaMinNameBlock = 60;
constexpr size_t kQaLayoutCacheLimit = 20000;

struct QaLayoutKey {
  std::string text;
  std::string font;
  int height_px;
  int width;
  bool operator==(const QaLayoutKey&) const = default;
};
struct QaLayoutKeyHash {
  size_t operator()(const QaLayoutKey& k) const {
    size_t h = std::hash<std::string>()(k.text);
    h ^= std::hash<std::string>()(k.font) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    h ^= static_cast<size_t>(k.height_px) * 1000003u + static_cast<size_t>(k.width);
    return h;
  }
};

struct QaLayoutCache {
  std::unordered_map<QaLayoutKey, int, QaLayoutKeyHash> heights;
  int64_t made = 0;
};
QaLayoutCache& LayoutCache() {
  static QaLayoutCache cache;
  return cache;
}

int PointsToPixels(double points) {
  return std::max(static_cast<int>(std::nearbyint(points * 96.0 / 72.0)), 1);
}

uint32_t AlignFlags(THAlign h, TVAlign v, bool single_line) {
  uint32_t f = kDtNoPrefix;
  f |= h == kQaRight ? kDtRight : h == kQaHCenter ? kDtCenter : kDtLeft;
  if (single_line) {
    f |= kDtSingleLine;
    f |= v == kQaBottom ? kDtBottom : v == kQaVCenter ? kDtVCenter : kDtTop;
  } else {
    f |= kDtWordBreak;
  }
  return f;
}

void QaDrawPicture(Canvas& canvas, int x, int y, const TBitmap& pic) {
  if (!pic.Empty()) canvas.Draw(x, y, pic);
}

}  // namespace

Font QaFont(std::string_view name, double points, bool bold, bool italic) {
  Font f;
  f.name = std::string(name);
  f.height = PointsToPixels(points);
  f.bold = bold;
  f.italic = italic;
  return f;
}

TSize QaMeasureText(std::string_view text, std::string_view font, double points, bool bold, bool italic) {
  return MeasureText(QaFont(font, points, bold, italic), text);
}

int QaWrappedHeight(std::string_view text, std::string_view font, double points, int width) {
  if (text.empty()) return 0;
  QaLayoutCache& cache = LayoutCache();
  QaLayoutKey key{std::string(text), std::string(font), PointsToPixels(points), std::max(width, 1)};
  if (auto it = cache.heights.find(key); it != cache.heights.end()) return it->second;
  if (cache.heights.size() >= kQaLayoutCacheLimit) cache.heights.clear();
  Canvas& c = MeasureCanvas(QaFont(font, points));
  TRect r{0, 0, key.width, 0};
  c.DrawText(text, r, kDtCalcRect | kDtWordBreak | kDtNoPrefix);
  ++cache.made;
  const int h = r.Height();
  cache.heights.emplace(std::move(key), h);
  return h;
}

int64_t QaLayoutsMade() { return LayoutCache().made; }

void QaClearLayoutCache() { LayoutCache().heights.clear(); }

void QaDrawText(Canvas& canvas, std::string_view text, const TRect& r, THAlign h, TVAlign v, double points,
                std::string_view font, TColor color) {
  if (text.empty() || r.IsEmpty()) return;
  Font f = QaFont(font, points);
  f.color = color;
  canvas.SetFont(f);
  canvas.SetBrushStyle(BrushStyle::kClear);
  const bool multi = text.find('\n') != std::string_view::npos ||
                     QaMeasureText(text, font, points).cx > r.Width();
  if (!multi) {
    canvas.DrawText(text, r, AlignFlags(h, v, true));
    return;
  }
  // Several lines: placed vertically by their wrapped height.
  const int th = QaWrappedHeight(text, font, points, r.Width());
  TRect box = r;
  if (v == kQaBottom) box.top = r.bottom - th;
  if (v == kQaVCenter) box.top = r.top + (r.Height() - th) / 2;
  box.bottom = box.top + th;
  canvas.DrawText(text, box, AlignFlags(h, v, false));
}

void QaDrawLine(Canvas& canvas, TPoint from, TPoint to, uint8_t alpha, int width, TColor color) {
  width = std::max(width, 1);
  if (from.y == to.y || from.x == to.x) {
    // Straight lines blend exactly.
    TRect r = from.y == to.y ? TRect{std::min(from.x, to.x), from.y - (width - 1) / 2, std::max(from.x, to.x),
                                     from.y - (width - 1) / 2 + width}
                             : TRect{from.x - (width - 1) / 2, std::min(from.y, to.y),
                                     from.x - (width - 1) / 2 + width, std::max(from.y, to.y)};
    if (alpha == 255) {
      canvas.SetBrushColor(color);
      canvas.FillRect(r);
    } else {
      canvas.AlphaFill(r, color, alpha);
    }
    return;
  }
  canvas.SetPenColor(color);
  canvas.SetPenWidth(width);
  canvas.SetPenStyle(PenStyle::kSolid);
  canvas.MoveTo(from.x, from.y);
  canvas.LineTo(to.x, to.y);
}

void QaGradientFill(Canvas& canvas, const TRect& r, TColor start, TColor end) {
  const int w = r.Width();
  if (w <= 0 || r.Height() <= 0) return;
  start = ResolveColor(start);
  end = ResolveColor(end);
  for (int i = 0; i < w; ++i) {
    const double t = w == 1 ? 0.0 : static_cast<double>(i) / (w - 1);
    auto mix = [t](uint8_t a, uint8_t b) { return static_cast<uint8_t>(std::lround(a + (b - a) * t)); };
    canvas.SetBrushColor(Rgb(mix(GetRValue(start), GetRValue(end)), mix(GetGValue(start), GetGValue(end)),
                             mix(GetBValue(start), GetBValue(end))));
    canvas.FillRect({r.left + i, r.top, r.left + i + 1, r.bottom});
  }
}

void QaDrawRowNumberCell(Canvas& canvas, const TRect& r, int index, const TBitmap& unchecked, const TBitmap& checked,
                         bool is_checked, bool has_check_box, TColor color, double points, std::string_view font) {
  const std::string number = std::to_string(index + 1);
  if (!has_check_box) {
    QaDrawText(canvas, number, r, kQaHCenter, kQaVCenter, points, font, color);
    return;
  }
  const TBitmap& pic = is_checked ? checked : unchecked;
  const int x = r.left + 8;
  QaDrawPicture(canvas, x, r.top + (r.Height() - pic.Height()) / 2, pic);
  const TRect text{x + pic.Width() + 4, r.top, r.right, r.bottom};
  QaDrawText(canvas, number, text, kQaLeft, kQaVCenter, points, font, color);
}

bool QaIsMarginStock(int32_t code) {
  TDataManager* dm = DataManagerIfAny();
  const TStockData_GPDM_RZRQ* list = dm != nullptr ? dm->GetStockData_GPDM_RZRQ() : nullptr;
  return list != nullptr && list->List().Contains(code);
}

void QaDrawNameCell(Canvas& canvas, int32_t code, std::string_view name, TColor color, double points,
                    std::string_view font, const TRect& r, const TBitmap& badge, TColor code_color) {
  const std::string code_text = IntCodeDisplayText(code, true);
  const TSize ns = QaMeasureText(name, font, points);
  const TSize cs = QaMeasureText(code_text, font, points - 1);
  const int block_w = std::max({ns.cx, cs.cx, kQaMinNameBlock});
  const int block_h = ns.cy + cs.cy;
  const int left = r.left + (r.Width() - block_w) / 2;
  const int top = r.top + (r.Height() - block_h) / 2;
  const TRect name_r{left, top, left + block_w, top + ns.cy};
  const TRect code_r{left, top + ns.cy, left + block_w, top + block_h};
  QaDrawText(canvas, name, name_r, kQaLeft, kQaTop, points, font, color);
  QaDrawText(canvas, code_text, code_r, kQaLeft, kQaTop, points - 1, font, code_color);
  if (QaIsMarginStock(code) && !badge.Empty()) {
    QaDrawPicture(canvas, left - 2 - badge.Width(), code_r.top + (code_r.Height() - badge.Height()) / 2, badge);
  }
}

void QaDrawNameCellText(Canvas& canvas, std::string_view code_text, std::string_view name, TColor color,
                        double points, std::string_view font, const TRect& r, const TBitmap& badge,
                        TColor code_color) {
  int32_t code = 0;
  for (char c : code_text) {
    if (c < '0' || c > '9' || code > 99999999) return;
    code = code * 10 + (c - '0');
  }
  if (code_text.empty() || code <= 0) return;
  QaDrawNameCell(canvas, code, name, color, points, font, r, badge, code_color);
}

std::string QaChangeText(double change) {
  std::string s = "(";
  if (change >= 0) s += "+";
  s += conv::FormatFixed(change * 100, 2);
  s += "%)";
  return s;
}

void QaDrawPlateCell(Canvas& canvas, std::string_view name, TColor down, TColor up, TColor name_color, double points,
                     std::string_view font, const TRect& r, double change, double price) {
  (void)price;
  const int mid = r.top + r.Height() / 2;
  QaDrawText(canvas, name, {r.left, r.top, r.right, mid}, kQaHCenter, kQaBottom, points, font, name_color);
  QaDrawText(canvas, QaChangeText(change), {r.left, mid, r.right, r.bottom}, kQaHCenter, kQaTop, points - 0.5, font,
             change >= 0 ? up : down);
}

void QaDrawPriceCell(Canvas& canvas, const TRect& r, std::string_view font, TColor down, TColor up, double points,
                     double change, double price) {
  const TColor c = change >= 0 ? up : down;
  const int mid = r.top + r.Height() / 2;
  QaDrawText(canvas, conv::FormatFixed(price, 2), {r.left, r.top, r.right, mid}, kQaHCenter, kQaBottom, points, font, c);
  QaDrawText(canvas, QaChangeText(change), {r.left, mid, r.right, r.bottom}, kQaHCenter, kQaTop, points, font, c);
}

void QaDrawHeaderCell(Canvas& canvas, const TRect& r, const TQaHeaderCell& cell, TColor background, TColor text,
                      TColor line, double points) {
  canvas.SetBrushColor(background);
  canvas.FillRect(r);
  QaDrawLine(canvas, {r.left, r.bottom - 1}, {r.right, r.bottom - 1}, 255, 1, line);
  if (cell.filler) return;
  if (!cell.last_column) QaDrawLine(canvas, {r.right - 1, r.top}, {r.right - 1, r.bottom - 1}, 255, 1, line);
  const TRect inner{r.left, r.top, r.right, r.bottom - 1};
  int caption_right = 0;
  if (cell.first_column && cell.has_check_box && cell.check_picture != nullptr) {
    const TBitmap& pic = *cell.check_picture;
    const int x = r.left + 8;
    QaDrawPicture(canvas, x, inner.top + (inner.Height() - pic.Height()) / 2, pic);
    const TRect tr{x + pic.Width() + 4, inner.top, inner.right, inner.bottom};
    QaDrawText(canvas, cell.caption, tr, kQaLeft, kQaVCenter, points, kQaFontName, text);
    caption_right = tr.left + QaMeasureText(cell.caption, kQaFontName, points).cx;
  } else {
    Font f = QaFont(kQaFontName, points);
    f.color = text;
    canvas.SetFont(f);
    canvas.SetBrushStyle(BrushStyle::kClear);
    canvas.DrawText(cell.caption, inner, kDtCenter | kDtVCenter | kDtSingleLine | kDtEndEllipsis | kDtNoPrefix);
    const int w = std::min(QaMeasureText(cell.caption, kQaFontName, points).cx, inner.Width());
    caption_right = inner.left + (inner.Width() + w) / 2;
  }
  if (cell.sorted && cell.sort_picture != nullptr && !cell.sort_picture->Empty()) {
    const TBitmap& s = *cell.sort_picture;
    QaDrawPicture(canvas, std::min(caption_right + 3, inner.right - s.Width() - 1),
                  inner.top + (inner.Height() - s.Height()) / 2, s);
  }
}

TColor QaRowBackground(bool selected, int index) {
  if (selected) return kQaSelectedRowColor;
  return index % 2 == 0 ? kColorWhite : kQaOddRowColor;
}

void QaDrawLastRowLine(Canvas& canvas, const TRect& row) {
  QaDrawLine(canvas, {row.left, row.bottom - 1}, {row.right, row.bottom - 1}, 255, 1, kQaLineColor);
}

void QaDrawEmptyBackground(Canvas& canvas, const TRect& r, int gap, int lift, double points, std::string_view font,
                           TColor color, std::string_view text, const TBitmap& picture) {
  if (text.empty()) {
    QaDrawPicture(canvas, r.left + (r.Width() - picture.Width()) / 2, r.top + (r.Height() - picture.Height()) / 2,
                  picture);
    return;
  }
  const TSize ts = QaMeasureText(text, font, points);
  const int block = picture.Height() + gap + ts.cy;
  const int top = r.top + (r.Height() - block) / 2 - lift;
  QaDrawPicture(canvas, r.left + (r.Width() - picture.Width()) / 2, top, picture);
  const int ty = top + picture.Height() + gap;
  QaDrawText(canvas, text, {r.left, ty, r.right, ty + ts.cy}, kQaHCenter, kQaTop, points, font, color);
}

}  // namespace qa::web
