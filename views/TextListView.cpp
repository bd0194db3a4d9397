/*
 * Wraps text entries into lines, paints them onto one bitmap and shows it as a picture on a panel,
 * scrolling by moving the picture. Show runs Layout, which wraps the entries, places the panel,
 * sizes the bitmap, gives the entries their rectangles and draws them. The scroll bar's visibility
 * feeds into the wrap width, so Layout may wrap twice. Changes to entries, font or colours appear
 * at the next Show or Refit, since nothing here redraws on an edit.
 */
#include "views/TextListView.h"

#include <algorithm>

#include "platform/Text.h"
#include "platform/gfx/ComCtrls.h"
#include "platform/gfx/Fonts.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/StdControls.h"

namespace qa {
namespace {

// Writes one code point as one to four UTF-8 bytes, six bits in each byte after the first. U+8BBE
// takes three: E8 holds its top four bits, AE the middle six and BE the low six.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// A line as drawn: the CR kept at the end of a broken line is not shown.
std::string_view Drawn(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// One bitmap for measuring text outside a paint.
TBitmap& MeasureBitmap() {
  // Made on first use and shared by all views, so its canvas holds the font of whichever view
  // measured last. MeasureCanvas sets the view's own font again before any measuring.
  static TBitmap bitmap(1, 1);
  return bitmap;
}

}  // namespace

// ---- TTextListItems -------------------------------------------------------------------------

TTextListItem& TTextListItems::Add(std::unique_ptr<TTextListItem> item) {
  item->View = view_;
  items_.push_back(std::move(item));
  changed_ = true;
  return *items_.back();
}

TTextListItem& TTextListItems::Add(std::string text) {
  auto item = std::make_unique<TTextListItem>();
  item->Text = std::move(text);
  return Add(std::move(item));
}

// An index out of range is ignored. Later entries move down by one, and a reference to the deleted
// entry is no longer valid.
void TTextListItems::Delete(int index) {
  if (index < 0 || index >= Count()) return;
  items_.erase(items_.begin() + index);
  changed_ = true;
}

void TTextListItems::Clear() {
  items_.clear();
  changed_ = true;
}

// ---- TTextListView --------------------------------------------------------------------------

TTextListView::TTextListView(TWinControl* owner) : owner_(owner), items_(this) {
  font_.name = "宋体";
  font_.SetSize(9);
  auto panel = std::make_unique<TPanel>();
  panel_ = panel.get();
  panel_->SetVisible(false);
  panel_->SetCaption("");
  TScrollBar& bar = panel_->Add<TScrollBar>();
  scroll_bar_ = &bar;
  bar.SetKind(TScrollBarKind::kVertical);
  bar.SetVisible(false);
  // The handler reads picture_ when the bar changes, so it can be set before the picture exists.
  // Position 40 puts the picture's top at -40.
  bar.SetOnChange([this](TControl&) { picture_->SetTop(-scroll_bar_->Position()); });
  picture_ = &panel_->Add<TImage>();
  if (owner_ != nullptr) owner_->InsertControl(std::move(panel));
  else panel.release();  // never: the view needs an owner
  Place();
}

TTextListView::~TTextListView() {
  if (owner_ != nullptr) owner_->RemoveControl(panel_).reset();
}

void TTextListView::SetAlignment(int a) {
  alignment_ = a;
  if (a == kTextListAlignFill && owner_ != nullptr) {
    Width = owner_->ClientWidth();
    Height = owner_->ClientHeight();
  }
}

void TTextListView::SetScrolling(bool on) {
  scrolling_ = on;
  // Shown at once, before any layout, because WrapWidth and Place go by the bar's visibility.
  // Layout hides it again if the text fits.
  scroll_bar_->SetVisible(on);
}

void TTextListView::Refit() {
  SetAlignment(kTextListAlignFill);
  // Needed before Show: an earlier Layout may have hidden the bar because the text fitted, and
  // Layout itself does not turn it back on.
  SetScrolling(scrolling_);
  Show();
}

// Leaves the panel hidden and the bar at position 0, so a new layout starts at the top of the
// text. Width, Height and the bar's visibility must be settled before the call.
void TTextListView::Place() {
  panel_->SetBevelOuter(TBevelCut::kNone);
  panel_->SetBevelInner(TBevelCut::kNone);
  panel_->SetBorderWidth(0);
  panel_->SetVisible(false);
  if (alignment_ == kTextListAlignFill) {
    panel_->SetBounds(0, 0, Width, Height);
    panel_->SetAlign(TAlign::kClient);
  } else {
    panel_->SetAlign(TAlign::kNone);
    panel_->SetBounds(Left, Top, Width, Height);
  }
  scroll_bar_->SetAlign(TAlign::kRight);
  scroll_bar_->SetWidth(kTextListScrollBarWidth);
  scroll_bar_->SetPosition(0);
  // With a bar the picture must be free to be taller than the panel and to move, so it is not
  // aligned. Without one it fills the panel.
  if (scroll_bar_->Visible()) {
    picture_->SetAlign(TAlign::kNone);
    picture_->SetAutoSize(false);
    picture_->SetBounds(0, 0, picture_->Width(), picture_->Height());
  } else {
    picture_->SetAlign(TAlign::kClient);
    picture_->SetAutoSize(true);
  }
}

Canvas& TTextListView::MeasureCanvas() {
  Canvas& canvas = MeasureBitmap().GetCanvas();
  canvas.SetFont(font_);
  // The cached widths hold for one font and one state of StableFontMetrics. If either changes,
  // both caches are emptied and the line height is measured again; -1 marks an ASCII character not
  // yet measured. The line height is kept at 1 or more so that WrapWidth can fall back on it.
  if (ascii_widths_.empty() || !(measured_font_ == font_) || measured_stable_ != StableFontMetrics()) {
    measured_font_ = font_;
    measured_stable_ = StableFontMetrics();
    ascii_widths_.assign(128, -1);
    wide_widths_.clear();
    line_height_ = std::max(1, canvas.TextHeight("A"));
  }
  return canvas;
}

int TTextListView::LineHeight() {
  MeasureCanvas();
  return line_height_;
}

// REQUIRES: MeasureCanvas was called since the font last changed.
int TTextListView::CharWidth(char32_t c) {
  if (c < 128) {
    int& w = ascii_widths_[c];
    if (w < 0) {
      const char s[1] = {static_cast<char>(c)};
      w = MeasureBitmap().GetCanvas().TextWidth(std::string_view(s, 1));
    }
    return w;
  }
  auto it = wide_widths_.find(c);
  if (it != wide_widths_.end()) return it->second;
  std::string s;
  AppendUtf8(s, c);
  const int w = MeasureBitmap().GetCanvas().TextWidth(s);
  wide_widths_.emplace(c, w);
  return w;
}

int TTextListView::WrapWidth() {
  // The 20 pixels are the margins of 10 on the left and right that DrawEntry uses. A width of 200
  // wraps at 180, or at 163 beside the bar; a width of 30 beside the bar would give -7, so the
  // line height is used instead.
  int w = Width - 20;
  if (scroll_bar_->Visible()) w -= kTextListScrollBarWidth;
  if (w <= 0) w = LineHeight();
  return std::max(w, 1);
}

// Adds up character widths until the next one would pass w: with w 100 and characters 12 wide,
// eight fit (96) and the ninth opens a new line. "ab", CR LF, "cd" gives two lines, the first
// still ending in CR. A line feed without a CR before it is kept as an ordinary character.
int TTextListView::WrapItem(TTextListItem& item, int w) {
  MeasureCanvas();
  item.Lines.clear();
  std::string line;
  int line_width = 0;
  bool have_line = false;  // a line is open (perhaps still empty after a break)
  char32_t prev = 0;
  const std::string_view text = item.Text;
  size_t i = 0;
  while (i < text.size()) {
    const char32_t c = NextUtf8Char(text, i);
    if (c == '\n' && prev == '\r') {
      item.Lines.push_back(std::move(line));
      line.clear();
      line_width = 0;
      have_line = true;
      prev = c;
      continue;
    }
    const int cw = CharWidth(c);
    // A line always takes its first character, however narrow the pane.
    if (!line.empty() && line_width + cw > w) {
      item.Lines.push_back(std::move(line));
      line.clear();
      line_width = 0;
    }
    AppendUtf8(line, c);
    line_width += cw;
    have_line = true;
    prev = c;
  }
  // Text ending in CR LF gets an empty last line, and empty text gets one empty line, so an entry
  // has at least one line to draw.
  if (!line.empty() || have_line || item.Lines.empty()) item.Lines.push_back(std::move(line));
  return (line_height_ + 2) * static_cast<int>(item.Lines.size());
}

void TTextListView::Show() {
  shown_ = true;
  panel_->BringToFront();
  Layout();
  // Comes after Layout, because Place hides the panel on the way.
  panel_->SetVisible(true);
}

void TTextListView::KeepAtPoint() {
  if (shown_) PositionPanel();
}

void TTextListView::Hide() {
  shown_ = false;
  panel_->SetVisible(false);
}

void TTextListView::Layout() {
  TBitmap& bitmap = picture_->Bitmap();
  // An empty list is handled apart, since PlaceEntries reads the last entry. It leaves a blank
  // picture in the background colour.
  if (items_.Count() == 0) {
    scroll_bar_->SetVisible(false);
    Place();
    PositionPanel();
    const int w = std::max(panel_->ClientWidth(), 1);
    const int h = std::max(panel_->ClientHeight(), 1);
    bitmap.SetSize(w, h);
    bitmap.Clear(BackColor);
    picture_->PictureChanged();
    return;
  }
  auto wrap_all = [this] {
    const int w = WrapWidth();
    int sum = 0;
    for (int i = 0; i < items_.Count(); ++i) sum += WrapItem(items_.Items(i), w);
    return sum;
  };
  int sum = wrap_all();
  // Set before Place, which takes the panel's height from it. A filling pane keeps the height of
  // its owner.
  if (alignment_ != kTextListAlignFill) Height = sum + 20;
  Place();
  PositionPanel();
  int picture_height = std::max(panel_->ClientHeight(), 1);
  int picture_width = std::max(panel_->ClientWidth(), 1);
  if (scrolling_) {
    // PlaceEntries starts at 10 and adds 5 below each entry; 5 more are spare. With a line height
    // of 12, two one-line entries give a sum of 28 and a content of 53, while the last entry ends
    // at 48.
    const int content = sum + 5 * items_.Count() + 15;
    if (content <= panel_->ClientHeight()) {
      // Fits: no bar, wrap again at the wider width, draw unscrolled.
      scroll_bar_->SetVisible(false);
      sum = wrap_all();
      // Placed again because the picture's alignment depends on whether the bar is visible.
      Place();
      PositionPanel();
      picture_width = std::max(panel_->ClientWidth(), 1);
      picture_height = std::max(panel_->ClientHeight(), 1);
    } else {
      picture_width = WrapWidth();
      picture_height = content;
      // At the end of the range the picture's last row meets the panel's bottom: content 500 in a
      // panel of 300 gives a range of 200, and a top of -200.
      scroll_bar_->SetRange(0, content - panel_->ClientHeight());
      picture_->SetBounds(0, -scroll_bar_->Position(), picture_width, picture_height);
    }
  }
  bitmap.SetSize(picture_width, picture_height);
  bitmap.Clear(BackColor);
  // Needs the bitmap at its final size, as the entries take its width, and must come before
  // DrawEntries, which paints into the rectangles set here.
  PlaceEntries(picture_height);
  DrawEntries();
  if (scroll_bar_->Visible()) picture_->Invalidate();
  else picture_->PictureChanged();
  items_.SetChanged(false);
}

// Runs after Place, which sets a floating panel at the raw Left and Top; here they are turned from
// screen into owner coordinates. In an owner 800 wide, a box 200 wide at x 600 would end at 800,
// not below 790, so it opens left from 400. A box 80 high at y 120 goes above the point, at 40; at
// y 50 there is no room above, so it starts at 50.
void TTextListView::PositionPanel() {
  if (alignment_ == kTextListAlignFill || owner_ == nullptr) return;
  const TPoint p = owner_->ScreenToClient({Left, Top});
  const int w = panel_->Width();
  const int h = panel_->Height();
  const int x = p.x + w < owner_->ClientWidth() - 10 ? p.x : p.x - w;
  const int y = p.y < h ? p.y : p.y - h;
  panel_->SetBounds(x, y, w, h);
}

void TTextListView::PlaceEntries(int picture_height) {
  const int lh = LineHeight();
  const int width = picture_->Bitmap().Width();
  int y = 10;
  for (int i = 0; i < items_.Count(); ++i) {
    TTextListItem& item = items_.Items(i);
    const int lines = static_cast<int>(item.Lines.size());
    const int bottom = y + lines * lh + 2 * lines + 5;
    item.Rect = {0, y, width, bottom};
    y = bottom;
  }
  // Requires at least one entry. The last one is stretched to the picture's bottom so that its
  // fill covers the space left under the text.
  TTextListItem& last = items_.Items(items_.Count() - 1);
  last.Rect.bottom = std::max(last.Rect.bottom, picture_height);
}

void TTextListView::DrawEntries() {
  Canvas& canvas = picture_->ImageCanvas();
  for (int i = 0; i < items_.Count(); ++i) DrawEntry(canvas, items_.Items(i));
}

void TTextListView::DrawEntry(Canvas& canvas, const TTextListItem& item) {
  TColor back;
  TColor text;
  // Selection wins over the other colours, then the view's colours, and the entry's own colours
  // count only when UseViewColors is off.
  if (item.Selected) {
    back = item.YellowWhenSelected ? kColorYellow : SelBackColor;
    text = SelTextColor;
  } else if (item.UseViewColors) {
    back = BackColor;
    text = TextColor;
  } else {
    back = item.BackColor;
    text = item.TextColor;
  }
  TRect fill = item.Rect;
  if (&item == &items_.Items(0)) fill.top = 0;  // the first entry's fill reaches the top
  canvas.SetBrushColor(back);
  canvas.FillRect(fill);
  // A clear brush keeps the text from painting its own background over the fill; the solid style
  // is put back at the end.
  canvas.SetBrushStyle(BrushStyle::kClear);
  const int lh = LineHeight();
  const int top = item.Rect.top;
  for (size_t i = 0; i < item.Lines.size(); ++i) {
    Font f = font_;
    f.color = text;
    int y = top + static_cast<int>(i) * (lh + 2) + 2;
    // A title too long for one line no longer equals its first line and is drawn as plain text. A
    // matching one is larger, so it moves up 5 pixels: with the entry's top at 10, from 12 to 7.
    if (i == 0 && !item.TitleText.empty() && Trim(item.Lines[0]) == item.TitleText) {
      f.SetSize(font_.Size() + 2);
      f.bold = true;
      y = std::max(y - 5, 0);
    }
    // Set before the text is measured below, so that a centred or right-aligned title is placed by
    // its larger font.
    canvas.SetFont(f);
    const std::string_view line = Drawn(item.Lines[i]);
    int x = 10;
    if (item.TextAlign == 1) x = item.Rect.left + (item.Rect.Width() - canvas.TextWidth(line)) / 2;
    else if (item.TextAlign == 2) x = item.Rect.right - canvas.TextWidth(line) - 10;
    canvas.TextOut(x, y, line);
  }
  canvas.SetBrushStyle(BrushStyle::kSolid);
}

}  // namespace qa
