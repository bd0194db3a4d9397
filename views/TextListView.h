// `TTextListView`: a small list of wrapped text entries drawn on a picture
// that sits on a borderless panel, with an optional vertical scroll bar
// (17 pixels, right). Two uses: the floating hint box a view shows beside
// the mouse (placed from screen coordinates, opening left or up where the
// owner's edge is near), and the read-only text pane of the information
// windows (filling its host, scrolling; hosts call Refit on resize).
//
// Entries (`TTextListItem`) are wrapped character by character at the pane's
// width: a CR LF pair breaks the line (the CR stays at the end of the line),
// and a character that would overflow the line starts the next one. A line
// always takes at least one character, so wrapping ends for any width.
//
// Ownership: the view owns its items, and the panel, scroll bar and picture
// it puts on the owner window; the destructor takes the panel off the owner
// and frees it. REQUIRES: the owner outlives the view.
//
// GUI thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/gfx/Canvas.h"
#include "platform/gfx/Control.h"

namespace qa {

class TPanel;
class TImage;
class TScrollBar;
class TTextListView;

inline constexpr int kTextListScrollBarWidth = 17;
inline constexpr int kTextListAlignFill = 5;  // Alignment: fill the owner

class TTextListItem {
 public:
  TTextListView* View = nullptr;
  std::string Text;
  bool Selected = false;
  TColor TextColor = kColorBlack;
  TColor BackColor = kColorWhite;
  bool UseViewColors = true;
  bool YellowWhenSelected = true;
  int TextAlign = 0;  // 0 left, 1 centred, 2 right
  TRect Rect;         // on the picture, after Show
  std::vector<std::string> Lines;
  // A first line equal to this (after trimming) is drawn as a title.
  std::string TitleText;
};

// The view's entries; owns them.
class TTextListItems {
 public:
  explicit TTextListItems(TTextListView* view) : view_(view) {}
  // Sets the item's view and appends it; returns it.
  TTextListItem& Add(std::unique_ptr<TTextListItem> item);
  // A new item with the text.
  TTextListItem& Add(std::string text);
  void Delete(int index);
  void Clear();
  int Count() const { return static_cast<int>(items_.size()); }
  TTextListItem& Items(int index) const { return *items_[static_cast<size_t>(index)]; }
  bool Changed() const { return changed_; }
  void SetChanged(bool on) { changed_ = on; }

 private:
  TTextListView* view_;
  std::vector<std::unique_ptr<TTextListItem>> items_;
  bool changed_ = false;
};

class TTextListView {
 public:
  // Makes the panel (hidden), the scroll bar (hidden) and the picture on owner.
  explicit TTextListView(TWinControl* owner);
  ~TTextListView();
  TTextListView(const TTextListView&) = delete;
  TTextListView& operator=(const TTextListView&) = delete;

  TWinControl* Owner() const { return owner_; }
  TPanel& Panel() const { return *panel_; }
  TScrollBar& ScrollBar() const { return *scroll_bar_; }
  TImage& Picture() const { return *picture_; }
  TTextListItems& Items() { return items_; }
  Font& ListFont() { return font_; }

  // Lays the entries out, draws them and shows the panel on top.
  void Show();
  void Hide();
  // A shown floating box placed again at its screen point (Left, Top), by
  // the same rule as Show: after its owner moved (the bars above it came or
  // went), the box stays where the mouse rests. Nothing while hidden or
  // filling the owner.
  void KeepAtPoint();
  bool Shown() const { return shown_; }

  // Where the box goes (screen coordinates when a view sets it) and its size.
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  TColor TextColor = kColorBlack;
  TColor BackColor = kColorWhite;
  TColor SelTextColor = kColorBlack;
  TColor SelBackColor = kColorWhite;

  int Alignment() const { return alignment_; }
  // kTextListAlignFill also takes the owner's client size.
  void SetAlignment(int a);
  bool Scrolling() const { return scrolling_; }
  void SetScrolling(bool on);
  // Fill the owner, keep Scrolling, Show. Hosts call it on resize.
  void Refit();
  // Panel border, size and place on the owner; picture and scroll bar on the
  // panel. Hides the panel.
  void Place();

  // The width lines wrap at now (never below one pixel).
  int WrapWidth();
  // Wraps the item at width w (see the file comment); returns the item's
  // height, (line height + 2) per line.
  int WrapItem(TTextListItem& item, int w);
  int LineHeight();

 private:
  Canvas& MeasureCanvas();
  int CharWidth(char32_t c);
  void Layout();
  void PlaceEntries(int picture_height);
  void DrawEntries();
  void DrawEntry(Canvas& canvas, const TTextListItem& item);
  void PositionPanel();

  TWinControl* owner_;
  TPanel* panel_ = nullptr;  // a child of owner_
  TScrollBar* scroll_bar_ = nullptr;
  TImage* picture_ = nullptr;
  TTextListItems items_;
  Font font_;
  int alignment_ = 0;
  bool shown_ = false;
  bool scrolling_ = false;
  // Character widths of the current font, measured once each.
  Font measured_font_;
  std::vector<int> ascii_widths_;
  std::unordered_map<char32_t, int> wide_widths_;
  int line_height_ = 1;
  bool measured_stable_ = false;
};

}  // namespace qa
