/*
 * Draws a clickable row of chart-period captions and passes the choice to the registered main-view
 * host. Painting lays out the captions and stores their rectangles, which the mouse handlers then
 * search, so hits follow the last paint. A click goes either to the minute view, to the
 * custom-days menu or to Choose, which records the highlight and calls the host. The highlight is
 * the pair period_ and custom_days_, shared by the painting, the clicks and the menu check marks.
 */
#include "views/NavBar.h"

#include <string>
#include <utility>

#include "platform/gfx/Canvas.h"
#include "platform/gfx/Menus.h"
#include "platform/gfx/StdControls.h"
#include "views/BaseView.h"
#include "views/NavBarHost.h"

namespace qa {
namespace {

struct ButtonDef {
  const char* caption;
  uint8_t period;
  int32_t value;
};

// Index 0 must stay the minute caption, since the click and colour code test for
// kNavBarMinuteButton. With period 3 the value decides the meaning: 2 and 3 are day counts, -1
// opens the menu, 0 belongs to the minute caption.
constexpr ButtonDef kButtons[kNavBarButtonCount] = {
    {"分时", 3, 0},    {"1分钟", 9, 0},   {"5分钟", 4, 0},  {"10分钟", 5, 0}, {"15分钟", 6, 0}, {"30分钟", 7, 0},
    {"60分钟", 8, 0},  {"80分钟", 12, 0}, {"90分钟", 10, 0}, {"120分钟", 11, 0}, {"日线", 0, 1}, {"2日线", 3, 2},
    {"3日线", 3, 3},   {"周线", 1, 0},    {"月线", 2, 0},   {"季线", 13, 0},  {"年线", 14, 0}, {"更多>>", 3, -1},
};

constexpr int kDialogTag = 0;
constexpr int kMenuFirstDays = 2;
constexpr int kMenuLastDays = 15;

// Right and bottom edges are excluded, so a rectangle not yet painted (all zeros) holds no point.
bool Inside(const TRect& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

}  // namespace

TNavBarStockGraph::TNavBarStockGraph() : menu_(std::make_unique<TPopupMenu>()) {
  for (int i = 0; i < kNavBarButtonCount; ++i) {
    buttons_[i].caption = kButtons[i].caption;
    buttons_[i].period = kButtons[i].period;
    buttons_[i].value = kButtons[i].value;
  }
  auto box = std::make_unique<TPaintBox>();
  box_ = box.get();
  box_->SetAlign(TAlign::kClient);
  box_->SetOnPaint([this](TPaintBox& b, Canvas& c) { PaintTo(c, b.Width(), b.Height()); });
  box_->SetOnMouseMove([this](TControl&, TShiftState, int x, int y) { BarMouseMove(x, y); });
  box_->SetOnMouseLeave([this](TControl&) { box_->SetCursor(kCrDefault); });
  box_->SetOnMouseUp([this](TControl& c, TMouseButton, TShiftState, int x, int y) {
    // The menu opens at screen coordinates, while the hit test needs those of the box, so both are
    // passed on.
    BarMouseUp(x, y, c.ClientToScreen({x, y}));
  });
  Panel().InsertControl(std::move(box));

  TMenuItem& ask = menu_->Items().Add("周期天数定义", [this](TMenuItem&) { CustomDaysPicked(kDialogTag); });
  ask.SetTag(kDialogTag);
  menu_->Items().AddSeparator();
  for (int d = kMenuFirstDays; d <= kMenuLastDays; ++d) {
    TMenuItem& item = menu_->Items().Add(std::to_string(d) + "天", [this, d](TMenuItem&) { CustomDaysPicked(d); });
    // The tag equals the day count, which lets UpdateMenuChecks compare it with custom_days_
    // directly.
    item.SetTag(d);
  }
  menu_->SetOnPopup([this](TPopupMenu&) { UpdateMenuChecks(); });
}

TNavBarStockGraph::~TNavBarStockGraph() = default;

void TNavBarStockGraph::SetPeriod(uint8_t period) {
  period_ = period;
  custom_days_ = 0;
  Redraw();
}

void TNavBarStockGraph::SetCustomDays(int days) {
  custom_days_ = days;
  period_ = kPeriodCustomDays;
  Redraw();
}

void TNavBarStockGraph::SetCaptionLeft(int x) {
  caption_left_ = x;
  Redraw();
}

void TNavBarStockGraph::Redraw() {
  TCompositeStockGraph::Redraw();
  // The captions are drawn by the paint box, so it has to be invalidated along with the graph.
  box_->Invalidate();
}

TColor TNavBarStockGraph::ButtonColor(int i) const {
  const IMainViewHost* host = MainViewHost();
  const int mode = host != nullptr ? host->ViewMode() : -1;
  if (mode == kViewModeMinute) return i == kNavBarMinuteButton ? kColorAqua : kColorWhite;
  if (mode != kViewModeKline) return kColorWindowText;
  const TNavBarBTRec& b = buttons_[i];
  if (b.period == kPeriodCustomDays) {
    // The value > 0 test keeps the minute caption white on a K-line chart: its period is also 3
    // and its value 0 equals custom_days_ after SetPeriod(3).
    return (b.value > 0 && b.value == custom_days_) ? kColorAqua : kColorWhite;
  }
  return b.period == period_ ? kColorAqua : kColorWhite;
}

void TNavBarStockGraph::PaintTo(Canvas& c, int width, int height) {
  c.SetBrush(Brush{style_.ImageBackColor, BrushStyle::kSolid});
  c.FillRect({0, 0, width, height});
  c.SetPen(Pen{style_.TableLineColor, 1, PenStyle::kSolid, PenMode::kCopy});
  c.MoveTo(0, height - 1);
  c.LineTo(width, height - 1);
  c.SetFontName("宋体");
  c.SetFontSize(9);
  c.SetFontColor(kColorWindowText);
  c.SetBrushStyle(BrushStyle::kClear);
  const int top = (height - c.TextHeight("T")) / 2;
  int x = caption_left_;
  for (int i = 0; i < kNavBarButtonCount; ++i) {
    TNavBarBTRec& b = buttons_[i];
    const TSize size = c.TextExtent(b.caption);
    // Captions are placed by measured width: starting at 28, a caption 24 wide puts the next one
    // at 28 + 24 + 12 = 64. The 12 pixel gap belongs to no button.
    b.rect = {x, top, x + size.cx, top + size.cy};
    c.SetFontColor(ButtonColor(i));
    c.TextOut(x, top, b.caption);
    x += size.cx + kNavBarCaptionGap;
  }
}

int TNavBarStockGraph::HitTest(int x, int y) const {
  for (int i = 0; i < kNavBarButtonCount; ++i) {
    if (Inside(buttons_[i].rect, x, y)) return i;
  }
  return -1;
}

void TNavBarStockGraph::BarMouseMove(int x, int y) {
  box_->SetCursor(HitTest(x, y) >= 0 ? kCrHandPoint : kCrDefault);
}

void TNavBarStockGraph::BarMouseUp(int x, int y, TPoint screen) {
  const int i = HitTest(x, y);
  if (i < 0) return;
  IMainViewHost* host = MainViewHost();
  if (i == kNavBarMinuteButton) {
    // Only a K-line view is switched to the minute view; in other modes the click is ignored.
    if (host != nullptr && host->ViewMode() == kViewModeKline) host->SetViewMode(kViewModeMinute);
    return;
  }
  const TNavBarBTRec& b = buttons_[i];
  if (b.period == kPeriodCustomDays && b.value < 0) {
    menu_->Popup(screen.x, screen.y);
    return;
  }
  Choose(b.period, b.value);
}

// The mode switch comes first, so a period set on the bar while the view changes is overwritten by
// the choice below. Without a host the fields still change, but ButtonColor then ignores them.
void TNavBarStockGraph::Choose(uint8_t period, int value) {
  IMainViewHost* host = MainViewHost();
  if (host != nullptr && host->ViewMode() == kViewModeMinute) host->SetViewMode(kViewModeKline);
  custom_days_ = value;
  period_ = period;
  if (host != nullptr) {
    if (period == kPeriodCustomDays) {
      host->ApplyCustomDays(value);
    } else {
      host->ApplyPeriod(period);
    }
  }
  Redraw();
}

void TNavBarStockGraph::CustomDaysPicked(int tag) {
  if (tag != kDialogTag) {
    Choose(kPeriodCustomDays, tag);
    return;
  }
  const AskCustomDaysFn& ask = AskCustomDays();
  if (!ask) return;
  // The dialog starts from the current count, or from 16 when there is none to reuse: after a
  // click on the daily caption custom_days_ is 1, so 16 is offered.
  int days = custom_days_ < 2 ? kCustomDaysDefault : custom_days_;
  if (ask(days)) Choose(kPeriodCustomDays, days);
}

// Runs each time the menu pops up. The dialog entry has tag 0 and stays unchecked because a custom
// count must be above 0; a count of 20 from the dialog matches no entry.
void TNavBarStockGraph::UpdateMenuChecks() {
  const bool custom = period_ == kPeriodCustomDays && custom_days_ > 0;
  TMenuItem& items = menu_->Items();
  for (int i = 0; i < items.Count(); ++i) {
    TMenuItem* item = items.Items(i);
    if (item->IsLine()) continue;
    item->SetChecked(custom && item->Tag() == custom_days_);
  }
}

void RegisterPeriodBar() {
  SetPeriodBarFactory([]() -> std::unique_ptr<TBaseStockGraph> {
    auto bar = std::make_unique<TNavBarStockGraph>();
    bar->SetCaptionLeft(kPeriodBarCaptionLeft);
    return bar;
  });
}

void UnregisterPeriodBar() { SetPeriodBarFactory({}); }

}  // namespace qa
