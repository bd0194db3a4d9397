// The common controls: TProgressBar, TPageControl with TTabSheet pages,
// TScrollBar (with thumb tracking), TScrollBox (a container whose children
// scroll), TDateTimePicker (a date or a time edited field by field: Left and
// Right pick the field, Up and Down step it, digits type it), TStatusBar
// (simple text or panels; a double-click tells which panel it hit) and
// TSpinEdit (a number edit with up and down buttons). GUI thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/Conventions.h"
#include "platform/gfx/Control.h"
#include "platform/gfx/Edits.h"
#include "platform/gfx/StdControls.h"

namespace qa {

class TProgressBar : public TCustomControl {
 public:
  TProgressBar();
  int Min() const { return min_; }
  int Max() const { return max_; }
  void SetRange(int min, int max);
  int Position() const { return position_; }
  // Clamped to Min..Max.
  void SetPosition(int p);
  int Step() const { return step_; }
  void SetStep(int s) { step_ = s; }
  // Position += Step, wrapping to Min past Max.
  void StepIt();

 protected:
  void Paint(Canvas& canvas) override;

 private:
  int min_ = 0;
  int max_ = 100;
  int position_ = 0;
  int step_ = 10;
};

class TPageControl;

class TTabSheet : public TCustomControl {
 public:
  TTabSheet();
  TPageControl* PageControl() const;
  int PageIndex() const;
  // A sheet without a visible tab can still be the active page.
  bool TabVisible() const { return tab_visible_; }
  void SetTabVisible(bool on);

 private:
  bool tab_visible_ = true;
};

class TPageControl : public TCustomControl {
 public:
  TPageControl();

  // A new last page.
  TTabSheet& AddPage(std::string caption);
  int PageCount() const;
  TTabSheet* Pages(int i) const;
  TTabSheet* ActivePage() const { return active_; }
  // Shows the page (hides the others); OnChange when it changed.
  void SetActivePage(TTabSheet* page);
  int ActivePageIndex() const { return active_ != nullptr ? active_->PageIndex() : -1; }
  void SetActivePageIndex(int i) { SetActivePage(Pages(i)); }
  // The tab's rectangle (empty when the tab is hidden or scrolled off to
  // the left; a tab under or past the scroll arrows is cut there).
  TRect TabRect(int page) const;
  // The page whose tab is at p, -1 when none.
  int IndexOfTabAt(TPoint p) const;
  // Tabs that do not fit in one row scroll: two arrow buttons at the
  // strip's right end move the first shown tab (-1 left, 1 right); the
  // active page's tab is scrolled into view. Empty when all tabs fit.
  TRect ScrollArrowsRect() const;
  int FirstShownTab() const { return first_tab_; }
  void ScrollTabs(int delta);
  TRect AlignRect() const override;
  // Ctrl+Tab (Ctrl+Shift+Tab) shows the next (previous) page with a tab
  // while the focus is inside the control.
  bool DialogKey(uint16_t key, TShiftState shift) override;

  void SetOnChange(TNotifyEvent h) { on_change_ = std::move(h); }
  // Before the user switches pages; clearing allow keeps the page.
  void SetOnChanging(std::function<void(TPageControl&, bool& allow)> h) { on_changing_ = std::move(h); }

  static constexpr int kTabHeight = 20;

 protected:
  void Paint(Canvas& canvas) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void KeyDown(uint16_t& key, TShiftState shift) override;

 private:
  friend class TTabSheet;
  void SelectByUser(TTabSheet* page);
  int TabWidth(int page) const;
  // Right end of the tabs' room: the arrows' left edge, or the strip's end.
  int TabsRight() const;
  // The first page to show so that the strip's last tab ends in view.
  int LastFirstTab() const;
  void ScrollIntoView(int page);
  TTabSheet* active_ = nullptr;
  int first_tab_ = 0;  // the first page whose tab shows
  TNotifyEvent on_change_;
  std::function<void(TPageControl&, bool&)> on_changing_;
};

enum class TScrollBarKind : uint8_t { kHorizontal, kVertical };
enum class TScrollCode : uint8_t {
  kLineUp, kLineDown, kPageUp, kPageDown, kPosition, kTrack, kTop, kBottom, kEndScroll
};

class TScrollBar : public TCustomControl {
 public:
  using ScrollEvent = std::function<void(TScrollBar& sender, TScrollCode code, int& pos)>;

  TScrollBar();
  TScrollBarKind Kind() const { return kind_; }
  void SetKind(TScrollBarKind k);
  int Min() const { return min_; }
  int Max() const { return max_; }
  void SetRange(int min, int max);
  int Position() const { return position_; }
  // Clamped to Min..Max - PageSize + 1 (Max with no page); OnChange.
  void SetPosition(int p);
  int PageSize() const { return page_size_; }
  void SetPageSize(int p);
  int SmallChange() const { return small_change_; }
  void SetSmallChange(int v) { small_change_ = std::max(v, 1); }
  int LargeChange() const { return large_change_; }
  void SetLargeChange(int v) { large_change_ = std::max(v, 1); }
  void SetOnChange(TNotifyEvent h) { on_change_ = std::move(h); }
  // Every user scroll; the handler may change the position it is given.
  void SetOnScroll(ScrollEvent h) { on_scroll_ = std::move(h); }
  // The thumb's span along the bar (pixels from the start).
  void ThumbSpan(int* start, int* end) const;

 protected:
  void Paint(Canvas& canvas) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void KeyDown(uint16_t& key, TShiftState shift) override;

 private:
  int Length() const;     // along the bar
  int Thickness() const;  // across
  int MaxPos() const;
  void Scroll(TScrollCode code, int pos);
  TScrollBarKind kind_ = TScrollBarKind::kHorizontal;
  int min_ = 0;
  int max_ = 100;
  int position_ = 0;
  int page_size_ = 0;
  int small_change_ = 1;
  int large_change_ = 1;
  bool tracking_ = false;
  int track_offset_ = 0;  // mouse position within the thumb
  TNotifyEvent on_change_;
  ScrollEvent on_scroll_;
};

// Children scroll vertically inside the box; the range is their extent.
class TScrollBox : public TCustomControl {
 public:
  TScrollBox();
  int VertPosition() const { return position_; }
  void SetVertPosition(int p);
  // Height of the children's extent.
  int VertRange() const;
  // Scrolls so that c (a child) is fully shown.
  void ScrollInView(const TControl* c);
  TRect AlignRect() const override;

 protected:
  void Paint(Canvas& canvas) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  bool MouseWheel(TShiftState shift, int delta, TPoint pos) override;

 private:
  bool NeedsBar() const { return VertRange() > Height() - 4; }
  int position_ = 0;
};

enum class TDateTimeKind : uint8_t { kDate, kTime };

class TDateTimePicker : public TCustomControl {
 public:
  TDateTimePicker();
  TDateTimeKind Kind() const { return kind_; }
  void SetKind(TDateTimeKind k);
  TDateTime DateTime() const { return value_; }
  void SetDateTime(TDateTime v);
  // The field the keys change: 0..2 (year, month, day or hour, minute, second).
  int Field() const { return field_; }
  void SetField(int f);
  // "yyyy-mm-dd" or "hh:nn:ss".
  std::string DisplayText() const;
  void SetOnChange(TNotifyEvent h) { on_change_ = std::move(h); }

 protected:
  void Paint(Canvas& canvas) override;
  void KeyDown(uint16_t& key, TShiftState shift) override;
  void KeyPress(char32_t& key) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void DoEnter() override { typed_ = 0; Invalidate(); TCustomControl::DoEnter(); }
  void DoExit() override { Invalidate(); TCustomControl::DoExit(); }

 private:
  void StepField(int delta);
  void SetFields(int a, int b, int c);
  void Fields(int* a, int* b, int* c) const;
  TRect FieldRect(int f, Canvas* canvas) const;
  TDateTimeKind kind_ = TDateTimeKind::kDate;
  TDateTime value_ = 0;
  int field_ = 0;
  int typed_ = 0;  // digits typed into the field so far
  int typed_value_ = 0;
  TNotifyEvent on_change_;
};

struct TStatusPanel {
  std::string text;
  int width = 50;
  TAlignment alignment = TAlignment::kLeftJustify;
};

class TStatusBar : public TCustomControl {
 public:
  TStatusBar();
  bool SimplePanel() const { return simple_panel_; }
  void SetSimplePanel(bool on);
  const std::string& SimpleText() const { return simple_text_; }
  void SetSimpleText(std::string text);
  int PanelCount() const { return static_cast<int>(panels_.size()); }
  TStatusPanel& AddPanel(std::string text = {}, int width = 50);
  TStatusPanel& Panel(int i) { return panels_[i]; }
  void SetPanelText(int i, std::string text);
  void ClearPanels();
  // The panel at client x (the last one reaches the end), -1 when none.
  int PanelAtPos(int x) const;
  TRect PanelRect(int i) const;
  // A double-click, with the panel it hit (-1 for the simple panel).
  void SetOnPanelDblClick(std::function<void(TStatusBar&, int panel)> h) { on_panel_dbl_click_ = std::move(h); }

 protected:
  void Paint(Canvas& canvas) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void DblClick() override;

 private:
  std::vector<TStatusPanel> panels_;
  std::string simple_text_;
  bool simple_panel_ = false;
  int last_x_ = 0;
  std::function<void(TStatusBar&, int)> on_panel_dbl_click_;
};

class TSpinEdit : public TCustomEdit {
 public:
  TSpinEdit();
  int MinValue() const { return min_; }
  int MaxValue() const { return max_; }
  // Both 0: no limits.
  void SetRange(int min, int max);
  int Increment() const { return increment_; }
  void SetIncrement(int v) { increment_ = v; }
  // The number shown (clamped); text that is no number reads as MinValue.
  int Value() const;
  void SetValue(int v);

 protected:
  TRect TextArea() const override;
  void Paint(Canvas& canvas) override;
  void KeyDown(uint16_t& key, TShiftState shift) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void DoExit() override;

 private:
  int Clamp(int v) const;
  int min_ = 0;
  int max_ = 0;
  int increment_ = 1;
};

}  // namespace qa
