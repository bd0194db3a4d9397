/*
 * Lays out, draws and hit-tests tabs on a bitmap. A click on the picture is turned into an index
 * by TabAt and passed to SetTabIndex, which repaints and then raises the change event.
 * PaintPicture fills the background and hands the canvas to the painter, which reads sizes,
 * colours and selection back from the strip. The horizontal painter keeps the widths it measured
 * at its last paint, so its positions follow changed captions only after a repaint.
 */
#include "views/TabSet.h"

#include <algorithm>
#include <utility>

#include "platform/gfx/Canvas.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/StdControls.h"

namespace qa {
namespace {

constexpr int kDbTabWidth = 80;
constexpr int kDbTabHeight = 20;
constexpr int kZbTabWidth = 20;
constexpr int kZbTabHeight = 80;
// Pixels added to a caption's width per pixel of slant: Slant 15 adds 33, which leaves room for
// both slanted sides.
constexpr double kSlantWidthFactor = 2.2;
constexpr int kMinTabWidth = 6;

void UseStripFont(Canvas& c, const TTabSetEx& strip) {
  c.SetFontName("宋体");
  c.SetFontSize(strip.FontSize());
}

// UTF-8 characters of text, one string each.
std::vector<std::string> Characters(const std::string& text) {
  std::vector<std::string> out;
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    // The lead byte gives the length of the sequence. A stray or invalid byte counts as one
    // character so that the loop still advances, and the next line cuts a sequence that the text
    // ends in the middle of. "K线图" gives three strings of 1, 3 and 3 bytes.
    size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 1;
    n = std::min(n, text.size() - i);
    out.push_back(text.substr(i, n));
    i += n;
  }
  return out;
}

}  // namespace

// ---- TTabDraw ----------------------------------------------------------------------------------

bool TTabDraw::HitTest(int i, TPoint p) const {
  // Tests a rectangle, not the slanted outline, and points exactly on an edge belong to no tab.
  return TabLeft(i) < p.x && p.x < TabRight(i) && TabTop(i) < p.y && p.y < TabBottom(i);
}

void TTabDraw::UseTabColors(Canvas& c, int i) const {
  // The colours come from virtual methods of the strip, so a derived strip can colour single tabs
  // without a painter of its own.
  const bool selected = i == strip_.TabIndex();
  c.SetBrush(Brush{strip_.FillColor(i, selected), BrushStyle::kSolid});
  c.SetPen(Pen{strip_.BorderColor(i, selected), 1, PenStyle::kSolid, PenMode::kCopy});
  c.SetFontColor(strip_.FontColor(i, selected));
}

void TTabDraw::Paint(Canvas& c) {
  DrawFrame(c);
  const int count = static_cast<int>(strip_.Tabs().size());
  const int selected = strip_.TabIndex();
  if (strip_.Gap < 0) {
    for (int i = 0; i < count; ++i) {
      if (i != selected) DrawTab(c, i);
    }
    // The index may be -1 or beyond the captions; then no tab was held back above and nothing is
    // left to draw.
    if (selected >= 0 && selected < count) DrawTab(c, selected);
  } else {
    for (int i = 0; i < count; ++i) DrawTab(c, i);
  }
}

// ---- TTabDraw_ZB -------------------------------------------------------------------------------

int TTabDraw_ZB::TabTop(int i) const { return i * (strip_.TabHeight + strip_.Gap) + strip_.Offset; }
int TTabDraw_ZB::TabBottom(int i) const { return TabTop(i) + strip_.TabHeight - strip_.Slant; }
int TTabDraw_ZB::TabRight(int) const { return strip_.Image().Width(); }
int TTabDraw_ZB::TabLeft(int i) const { return TabRight(i) - strip_.TabWidth; }

void TTabDraw_ZB::DrawTab(Canvas& c, int i) {
  UseTabColors(c, i);
  const int l = TabLeft(i);
  const int t = TabTop(i);
  const int h = strip_.TabHeight;
  // The selected tab reaches one pixel further, over the frame line in the last column, so it
  // looks open towards the view beside it; the others end on that line. This needs the frame to be
  // drawn first, as Paint does.
  const int r = TabRight(i) - (i == strip_.TabIndex() ? 0 : 1);
  c.Polygon({{r, t}, {l + 2, t}, {l, t + 2}, {l, t + h - strip_.Slant}, {r, t + h}});
  UseStripFont(c, strip_);
  // Keeps the text output from painting a background over the tab's fill.
  c.SetBrushStyle(BrushStyle::kClear);
  const std::vector<std::string> chars = Characters(strip_.Tabs()[i]);
  // Every character gets the cell of a full-width one, so Latin letters and Chinese characters
  // advance equally. Four characters of height 14 in a tab of height 80 start 12 pixels below its
  // top.
  const TSize cell = c.TextExtent("中");
  const int block = cell.cy * static_cast<int>(chars.size());
  int y = t + (h - block) / 2;
  const int x = l + (strip_.TabWidth - cell.cx) / 2;
  for (const std::string& ch : chars) {
    c.TextOut(x, y, ch);
    y += cell.cy;
  }
}

void TTabDraw_ZB::DrawFrame(Canvas& c) {
  const int x = strip_.Image().Width() - 1;
  c.SetPen(Pen{strip_.Border, 1, PenStyle::kSolid, PenMode::kCopy});
  c.MoveTo(x, 0);
  c.LineTo(x, strip_.Image().Height());
}

// ---- TTabDraw_DB -------------------------------------------------------------------------------

int TTabDraw_DB::Width(int i) const {
  // Before the first paint, or for a tab added since the last one, no measured width exists and
  // TabWidth stands in.
  if (i >= 0 && i < static_cast<int>(widths_.size())) return widths_[i];
  return strip_.TabWidth;
}

// Measures with the font set on the canvas, so the strip font has to be selected first. Equal
// widths are whole pixels: three tabs on 200 pixels get 66 each and 2 remain. Otherwise a caption
// of 48 pixels with Slant 15 gets 48 + 33 = 81, and an empty caption without slant gets the
// minimum of 6.
void TTabDraw_DB::ComputeWidths(Canvas& c) {
  const int count = static_cast<int>(strip_.Tabs().size());
  widths_.assign(count, 0);
  for (int i = 0; i < count; ++i) {
    if (strip_.EqualWidth) {
      widths_[i] = strip_.Image().Width() / count;
    } else {
      widths_[i] = static_cast<int>(c.TextWidth(strip_.Tabs()[i]) + strip_.Slant * kSlantWidthFactor);
      if (widths_[i] == 0) widths_[i] = kMinTabWidth;
    }
  }
}

int TTabDraw_DB::TabTop(int) const { return strip_.FixedTop; }
int TTabDraw_DB::TabBottom(int i) const { return TabTop(i) + strip_.TabHeight; }

int TTabDraw_DB::TabLeft(int i) const {
  const int count = static_cast<int>(strip_.Tabs().size());
  if (strip_.TabAlignment(i) == kTabAlignRight) {
    // Counts from the right edge and adds up all later tabs whatever their alignment. With image
    // width 400, no margin, Gap -8 and two tabs of 80, the last starts at 320 and the one before
    // at 400 - 72 - 80 = 248.
    int after = 0;
    for (int j = i + 1; j < count; ++j) after += Width(j) + strip_.Gap;
    return strip_.Image().Width() - strip_.RightMargin - after - Width(i);
  }
  int x = strip_.Offset;
  for (int j = 0; j < i; ++j) x += Width(j) + strip_.Gap;
  return x;
}

// Leaves out the slanted right side: a tab of width 80 at 5 ends at 70 for hit tests, but is drawn
// to 85.
int TTabDraw_DB::TabRight(int i) const { return TabLeft(i) + Width(i) - strip_.Slant; }

void TTabDraw_DB::DrawTab(Canvas& c, int i) {
  UseTabColors(c, i);
  const int l = TabLeft(i);
  const int t = TabTop(i);
  const int h = strip_.TabHeight;
  const int s = strip_.Slant;
  int r = l + Width(i);
  // Tabs that fill the whole width would put the last right outline just outside the bitmap; it is
  // pulled back to the last visible column.
  if (strip_.EqualWidth && s == 0) r = std::min(r, strip_.Image().Width() - 1);
  c.Polygon({{l, t}, {l + s, t + h}, {r - s, t + h}, {r, t}});
  UseStripFont(c, strip_);
  c.SetBrushStyle(BrushStyle::kClear);
  const TSize ext = c.TextExtent(strip_.Tabs()[i]);
  c.TextOut(l + (Width(i) - ext.cx) / 2, t + (h - ext.cy) / 2, strip_.Tabs()[i]);
}

void TTabDraw_DB::DrawFrame(Canvas& c) {
  c.SetPen(Pen{strip_.Border, 1, PenStyle::kSolid, PenMode::kCopy});
  c.MoveTo(0, 0);
  c.LineTo(strip_.Image().Width(), 0);
}

void TTabDraw_DB::Paint(Canvas& c) {
  UseStripFont(c, strip_);
  // Must come before the base Paint, because TabLeft and DrawTab take their positions from these
  // widths.
  if (!strip_.Tabs().empty()) ComputeWidths(c);
  TTabDraw::Paint(c);
}

// ---- TTabSetEx ---------------------------------------------------------------------------------

TTabSetEx::TTabSetEx() {
  auto image = std::make_unique<TImage>();
  // The plain pointer is taken before ownership moves to the control list below; the painters
  // reach the picture through it.
  image_ = image.get();
  image_->SetAlign(TAlign::kClient);
  image_->SetOnMouseDown(
      [this](TControl&, TMouseButton button, TShiftState, int x, int y) { PictureMouseDown(button, x, y); });
  InsertControl(std::move(image));
  SetPainter(kTabPainterZB);
}

TTabSetEx::~TTabSetEx() = default;

// The index is stored and painted before the event, so a handler sees the new state, and a nested
// call with the same index ends at once. The range is not checked; -1 means no selection.
void TTabSetEx::SetTabIndex(int index) {
  if (index == tab_index_) return;
  tab_index_ = index;
  Repaint();
  Change();
}

void TTabSetEx::Change() {
  if (on_change_) on_change_(*this);
}

int TTabSetEx::TabAlignment(int) const { return 0; }
TColor TTabSetEx::FontColor(int, bool selected) const { return selected ? SelectedFont : NormalFont; }
TColor TTabSetEx::FillColor(int, bool selected) const { return selected ? SelectedFill : NormalFill; }
TColor TTabSetEx::BorderColor(int, bool) const { return Border; }

// Overwrites TabWidth and TabHeight for both known kinds, so own sizes must be set afterwards.
// With another kind there is no painter: only the background is drawn and TabAt finds nothing.
void TTabSetEx::SetPainter(uint8_t kind) {
  painter_kind_ = kind;
  painter_.reset();
  if (kind == kTabPainterDB) {
    painter_ = std::make_unique<TTabDraw_DB>(*this);
    TabWidth = kDbTabWidth;
    TabHeight = kDbTabHeight;
  } else if (kind == kTabPainterZB) {
    painter_ = std::make_unique<TTabDraw_ZB>(*this);
    TabWidth = kZbTabWidth;
    TabHeight = kZbTabHeight;
  }
  Repaint();
}

// Changing captions, colours or layout fields does not repaint by itself; the caller has to call
// this afterwards.
void TTabSetEx::Repaint() {
  if (!Visible() || Parent() == nullptr || !Parent()->Visible()) return;
  PaintPicture();
}

void TTabSetEx::PaintPicture() {
  TBitmap& bmp = image_->Bitmap();
  if (bmp.Width() != image_->Width() || bmp.Height() != image_->Height()) {
    bmp.SetSize(image_->Width(), image_->Height());
  }
  Canvas& c = bmp.GetCanvas();
  c.SetBrush(Brush{BackColor, BrushStyle::kSolid});
  c.FillRect({0, 0, bmp.Width(), bmp.Height()});
  if (painter_) painter_->Paint(c);
  image_->Invalidate();
}

int TTabSetEx::TabRightOf(int i) const { return painter_ ? painter_->TabRight(i) : 0; }
int TTabSetEx::TabTopOf(int i) const { return painter_ ? painter_->TabTop(i) : 0; }

int TTabSetEx::TabAt(int x, int y) const {
  if (!painter_) return -1;
  // With Slant 15 and Gap -8 the boxes of neighbouring tabs are 7 pixels apart, and a click
  // between them gives -1. They overlap only when Gap is below -Slant, and then the lower index
  // wins.
  for (int i = 0; i < static_cast<int>(tabs_.size()); ++i) {
    if (painter_->HitTest(i, {x, y})) return i;
  }
  return -1;
}

void TTabSetEx::PictureMouseDown(TMouseButton button, int x, int y) {
  if (button != TMouseButton::kLeft) return;
  const int i = TabAt(x, y);
  if (i >= 0) SetTabIndex(i);
}

void TTabSetEx::Resize() {
  // The base class handles the new size first; PaintPicture then fits the bitmap to the size the
  // picture has at that point.
  TStockGraphPanel::Resize();
  Repaint();
}

}  // namespace qa
