// Tool bars (layout, run-time buttons, check groups, drop-down buttons) and
// the cool bar (rows, widths, minimum sizes, visibility, auto-size and
// alignment, moving bands, rows squeezed below their bands' minimum and the
// chevrons of bands that hide buttons).
#include "platform/gfx/ToolBars.h"

#include "platform/gfx/Image.h"
#include "platform/gfx/LayoutCheck.h"
#include "platform/gfx/Menus.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tests/platform/gfx/GuiFixture.h"

namespace qa {
namespace {

class ToolBarsTest : public test::GuiTest {
 protected:
  ToolBarsTest() {
    form_.SetBounds(0, 0, 400, 300);
    form_.Show();
  }
  TForm form_;
};

TEST_F(ToolBarsTest, ButtonsLineUpAndComeAndGoAtRunTime) {
  auto& bar = form_.Add<TToolBar>();
  EXPECT_EQ(bar.BoundsRect(), Bounds(0, 0, 400, 29));
  TToolButton& b1 = bar.AddButton(TToolButtonStyle::kButton, "one");
  TToolButton& sep = bar.AddButton(TToolButtonStyle::kSeparator);
  TToolButton& b2 = bar.AddButton(TToolButtonStyle::kDropDown, "two");
  TToolButton& b3 = bar.AddButton(TToolButtonStyle::kButton, "three");
  EXPECT_EQ(b1.BoundsRect(), Bounds(0, 0, 23, 22));
  EXPECT_EQ(sep.BoundsRect(), Bounds(23, 0, 8, 22));
  EXPECT_EQ(b2.BoundsRect(), Bounds(31, 0, 23 + 14, 22));
  EXPECT_EQ(b3.Left(), 68);
  bar.DeleteButton(&b2);
  loop_.PumpUntilIdle();
  EXPECT_EQ(bar.ButtonCount(), 3);
  EXPECT_EQ(b3.Left(), 31);
  b1.SetVisible(false);
  EXPECT_EQ(sep.Left(), 0);

  // Captions widen the buttons; a narrow wrapable bar breaks into rows.
  b1.SetVisible(true);
  bar.SetShowCaptions(true);
  EXPECT_EQ(b3.Width(), 5 * 6 + 8);
  bar.SetAutoSize(true);
  bar.SetAlign(TAlign::kNone);
  bar.SetWidth(50);
  EXPECT_EQ(b3.BoundsRect(), Bounds(0, 22, 38, 22));
  EXPECT_EQ(bar.Height(), 44);
}

TEST_F(ToolBarsTest, GroupedCheckButtonsAreExclusive) {
  auto& bar = form_.Add<TToolBar>();
  std::vector<TToolButton*> b;
  for (int i = 0; i < 3; ++i) {
    b.push_back(&bar.AddButton(TToolButtonStyle::kCheck));
    b.back()->SetGrouped(true);
  }
  TToolButton& lone = bar.AddButton(TToolButtonStyle::kCheck);
  int clicks = 0;
  b[1]->SetOnClick([&](TControl&) { ++clicks; });
  struct Step {
    TToolButton* click;
    const char* downs;  // b0 b1 b2 lone
  };
  const Step steps[] = {
      {b[0], "1000"}, {b[1], "0100"}, {b[1], "0100"},  // a grouped button stays down
      {&lone, "0101"}, {&lone, "0100"}, {b[2], "0010"},
  };
  for (const Step& s : steps) {
    screen_.Click(s.click->Left() + 5, 5);
    std::string downs;
    for (TToolButton* x : {b[0], b[1], b[2], &lone}) downs += x->Down() ? '1' : '0';
    EXPECT_EQ(downs, s.downs);
  }
  EXPECT_EQ(clicks, 2);
  b[2]->SetAllowAllUp(true);
  screen_.Click(b[2]->Left() + 5, 5);
  EXPECT_FALSE(b[2]->Down());
}

TEST_F(ToolBarsTest, DropDownArrowRaisesItsEventAndMenuNotAClick) {
  auto& bar = form_.Add<TToolBar>();
  bar.SetAlign(TAlign::kNone);
  bar.SetBounds(0, 100, 400, 29);
  TToolButton& dd = bar.AddButton(TToolButtonStyle::kDropDown, "dd");
  TPopupMenu real;
  real.Items().Add("项");
  auto* menu = &real;
  dd.SetDropdownMenu(menu);
  std::vector<std::string> log;
  dd.SetOnClick([&](TControl&) { log.push_back("click"); });
  dd.SetOnDropDown([&](TControl&) { log.push_back("dropdown"); });
  SetDropdownMenuHandler([&](TPopupMenu& m, TPoint p) {
    log.push_back(&m == menu ? "menu" : "other");
    log.push_back(std::to_string(p.x) + "," + std::to_string(p.y));
  });
  screen_.Click(dd.Left() + dd.Width() - 3, 105);  // the arrow
  screen_.Click(dd.Left() + 3, 105);               // the button part
  SetDropdownMenuHandler(nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"dropdown", "menu", "0,122", "click"}));
  // Without a handler the menu itself pops up under the button.
  screen_.Click(dd.Left() + dd.Width() - 3, 105);
  ASSERT_EQ(real.WindowCount(), 1);
  EXPECT_EQ(real.Windows(0)->BoundsRect().left, dd.ClientToScreen({0, 0}).x);
  EXPECT_EQ(real.PopupComponent(), &dd);
}

class CoolBarTest : public ToolBarsTest {
 protected:
  CoolBarTest() {
    cool_ = &form_.Add<TCoolBar>();
    for (int i = 0; i < 4; ++i) {
      auto& p = cool_->Add<TPanel>();
      p.SetName("p" + std::to_string(i));
      p.SetHeight(20);
      panels_.push_back(&p);
    }
  }
  TCoolBar* cool_ = nullptr;
  std::vector<TPanel*> panels_;
};

TEST_F(CoolBarTest, BandsFillRowsAndKeepTheirMinimumSizes) {
  cool_->SetAutoSize(true);
  struct BandSpec {
    bool brk;
    int min_w, min_h, width;
  };
  const BandSpec spec[] = {{true, 100, 25, 150}, {false, 50, 30, 80}, {true, 200, 20, 200}, {false, 40, 0, 500}};
  for (int i = 0; i < 4; ++i) {
    TCoolBand& band = cool_->AddBand(panels_[i]);
    band.SetBreak(spec[i].brk);
    band.SetMinWidth(spec[i].min_w);
    band.SetMinHeight(spec[i].min_h);
    band.SetWidth(spec[i].width);
  }
  // Row 0: bands 0 and 1, 30 + 4 high; band 1 takes the rest of the row.
  // Row 1: bands 2 and 3; band 3 asks 500 but the row is 400: the last
  // band gives way first, never below its minimum (40 + grip).
  EXPECT_EQ(cool_->RowCount(), 2);
  EXPECT_EQ(cool_->Band(0)->BandRect(), Bounds(0, 0, 150, 34));
  EXPECT_EQ(cool_->Band(1)->BandRect(), Bounds(150, 0, 250, 34));
  EXPECT_EQ(cool_->Band(2)->BandRect(), Bounds(0, 34, 210, 24));
  EXPECT_EQ(cool_->Band(3)->BandRect(), Bounds(210, 34, 190, 24));
  EXPECT_EQ(cool_->Height(), 58);
  // The control sits right of the grip, as wide as the band allows.
  EXPECT_EQ(panels_[0]->BoundsRect(), Bounds(10, 2, 138, 20));

  // Hiding a band hides its control and closes the gap.
  cool_->Band(1)->SetVisible(false);
  EXPECT_FALSE(panels_[1]->Visible());
  EXPECT_EQ(cool_->Band(0)->BandRect(), Bounds(0, 0, 400, 29));
  EXPECT_EQ(cool_->Height(), 53);

  // Moving a band: band 3 to the front starts row 0 (the first band always
  // breaks); band 0 follows it on the same row only if it has no Break.
  cool_->Band(3)->SetIndex(0);
  EXPECT_EQ(cool_->Band(0)->Control(), panels_[3]);
  EXPECT_EQ(cool_->FindBand(panels_[0])->Index(), 1);
  EXPECT_EQ(cool_->RowCount(), 3);
  cool_->FindBand(panels_[0])->SetBreak(false);
  EXPECT_EQ(cool_->RowCount(), 2);
  EXPECT_EQ(cool_->BandAtPos({5, 5}), cool_->Band(0));
}

TEST_F(CoolBarTest, AutoSizeFollowsTheVisibleBandsAndTheAlignDecidesTheSpaceBelow) {
  auto& client = form_.Add<TPanel>();
  client.SetAlign(TAlign::kClient);
  cool_->SetAutoSize(true);
  for (int i = 0; i < 3; ++i) cool_->AddBand(panels_[i]).SetBreak(i != 1);  // rows {0, 1} and {2}
  struct Step {
    const char* what;
    std::function<void()> change;
    int height;
  };
  const Step steps[] = {
      {"two rows of the 25 minimum", [] {}, 29 + 29},
      {"a taller control on the first row", [&] { panels_[1]->SetHeight(40); }, 44 + 29},
      {"the second row hidden", [&] { cool_->Band(2)->SetVisible(false); }, 44},
      {"every band hidden", [&] { cool_->Band(0)->SetVisible(false); cool_->Band(1)->SetVisible(false); }, 0},
      {"all back", [&] { for (int i = 0; i < 3; ++i) cool_->Band(i)->SetVisible(true); }, 44 + 29},
      // A tool bar hidden on its own takes its band, and so its row, along.
      {"the second row's control hidden", [&] { panels_[2]->SetVisible(false); }, 44},
      {"and shown again", [&] { panels_[2]->SetVisible(true); }, 44 + 29},
  };
  for (const Step& step : steps) {
    step.change();
    EXPECT_EQ(cool_->Height(), step.height) << step.what;
    // Aligned to the top: as wide as the form, the client area below it.
    EXPECT_EQ(cool_->BoundsRect(), Bounds(0, 0, 400, step.height)) << step.what;
    EXPECT_EQ(client.Top(), step.height) << step.what;
  }
  // Aligned to nothing (the main window's hidden mode): the bar keeps its
  // place and width over the client area, which takes the whole form, and
  // still sizes itself by its bands.
  cool_->SetAlign(TAlign::kNone);
  cool_->SetBounds(0, 0, 300, cool_->Height());
  EXPECT_EQ(client.Top(), 0);
  EXPECT_EQ(client.Height(), form_.ClientHeight());
  form_.SetBounds(0, 0, 500, 300);
  EXPECT_EQ(cool_->Width(), 300);
  cool_->Band(2)->SetVisible(false);
  EXPECT_EQ(cool_->Height(), 44);
  EXPECT_EQ(cool_->Band(1)->BandRect().right, 300);  // the last band ends at the bar's own width
  cool_->SetAlign(TAlign::kTop);
  EXPECT_EQ(cool_->BoundsRect(), Bounds(0, 0, 500, 44));
  EXPECT_EQ(client.Top(), 44);
}

TEST_F(CoolBarTest, UserDragsBandsByTheirGrips) {
  cool_->SetAutoSize(true);
  const int widths[] = {150, 80, 200, 100};
  for (int i = 0; i < 4; ++i) {
    TCoolBand& band = cool_->AddBand(panels_[i]);
    band.SetBreak(i % 2 == 0);
    band.SetMinWidth(40);
    band.SetWidth(widths[i]);
  }
  // Rows (y 0..28 and 29..57): p0 p1 | p2 p3. The grip is the band's first 10 pixels.
  int changes = 0;
  cool_->SetOnChange([&](TControl&) { ++changes; });
  auto order = [&] {
    std::string s;
    for (int i = 0; i < cool_->BandCount(); ++i) {
      s += (cool_->Band(i)->Break() && i > 0 ? "| " : "") + cool_->Band(i)->Control()->Name() + " ";
    }
    return s;
  };
  struct Step {
    TPoint from, to;
    const char* order;
  };
  const Step steps[] = {
      {{155, 10}, {300, 40}, "p0 | p2 p3 p1 "},  // down, right of p3's start: after it
      {{5, 10}, {5, -5}, "p0 | p2 p3 p1 "},      // p0 alone on its row: above is the same row
      {{205, 40}, {-3, 10}, "p3 p0 | p2 p1 "},   // up, left of p0: takes the row's start
      {{5, 40}, {5, 200}, "p3 p0 | p1 | p2 "},   // below the last row: a row of its own
  };
  for (const Step& s : steps) {
    screen_.Drag(s.from, s.to, 1);
    EXPECT_EQ(order(), s.order) << s.from.x << "," << s.from.y;
  }
  EXPECT_EQ(changes, 4);
  // Sideways: the band before gives width.
  TCoolBand* p0 = cool_->FindBand(panels_[0]);
  TCoolBand* p3 = cool_->FindBand(panels_[3]);
  EXPECT_EQ(p0->BandRect().left, 100);
  screen_.Drag({105, 5}, {65, 5}, 1);
  EXPECT_EQ(p3->Width(), 60);
  EXPECT_EQ(p0->BandRect().left, 60);
  screen_.Drag({65, 5}, {0, 5}, 1);  // never below the minimum (40 + grip)
  EXPECT_EQ(p3->Width(), 50);
}

TEST_F(CoolBarTest, BandTakesAControlFromAnotherParent) {
  auto& outside = form_.Add<TPanel>();
  TCoolBand& band = cool_->AddBand();
  band.SetControl(&outside);
  EXPECT_EQ(outside.Parent(), cool_);
  EXPECT_EQ(cool_->FindBand(&outside), &band);
  TCoolBand& other = cool_->AddBand(&outside);  // a control shows on one band only
  EXPECT_EQ(band.Control(), nullptr);
  EXPECT_EQ(other.Control(), &outside);
  cool_->DeleteBand(other.Index());
  EXPECT_EQ(cool_->FindBand(&outside), nullptr);
}

// Two tool bars of six 30-px buttons on one row, each band asking for its
// whole bar as MinWidth: a window too narrow for them squeezes the right
// band first, down to the floor that keeps its first button and chevron,
// then the left one; narrower still, both keep their grips inside the bar.
// Every button stays in reach: shown whole inside the bar, or an entry of
// its band's chevron menu, which the user opens with a click.
TEST_F(ToolBarsTest, ASqueezedRowKeepsItsBandsInsideAndChevronsOfferTheHiddenButtons) {
  auto& cool = form_.Add<TCoolBar>();
  cool.SetAutoSize(true);
  std::vector<std::string> clicks;
  std::vector<TToolBar*> bars;
  for (const char* side : {"l", "r"}) {
    auto& bar = cool.Add<TToolBar>();
    bar.SetName(side);
    bar.SetWrapable(false);
    bar.SetButtonSize(30, 22);
    for (int i = 0; i < 6; ++i) {
      const std::string name = side + std::to_string(i);
      TToolButton& b = bar.AddButton(i == 4 ? TToolButtonStyle::kCheck : TToolButtonStyle::kButton, name);
      b.SetName(name);
      b.SetOnClick([&clicks, name](TControl&) { clicks.push_back(name); });
    }
    TCoolBand& band = cool.AddBand(&bar);
    band.SetBreak(bars.empty());
    band.SetMinWidth(190);
    bars.push_back(&bar);
  }
  // What the user reaches of a bar: the buttons shown whole inside the
  // cool bar, and the entries of its chevron's menu (opened by a click).
  std::vector<TPopupMenu*> shown_menus;
  SetDropdownMenuHandler([&](TPopupMenu& m, TPoint) { shown_menus.push_back(&m); });
  auto reach = [&](TToolBar& bar, std::string* entries) {
    std::set<std::string> out;
    const int bar_right = cool.ClientToScreen({cool.Width(), 0}).x;
    for (TToolButton* b : bar.Buttons()) {
      if (b->Width() > 0 && b->Left() + b->Width() <= bar.Width() &&
          b->ClientToScreen({b->Width(), 0}).x <= bar_right) {
        out.insert(b->Caption());
      }
    }
    const TRect chevron = cool.FindBand(&bar)->ChevronRect();
    if (!chevron.IsEmpty()) {
      shown_menus.clear();
      const TPoint at = cool.ClientToScreen({chevron.left + chevron.Width() / 2, chevron.top + chevron.Height() / 2});
      screen_.Click(at.x, at.y);
      EXPECT_EQ(shown_menus.size(), 1u) << bar.Name() << ": the chevron shows no menu";
      if (shown_menus.size() == 1) {
        for (int i = 0; i < shown_menus[0]->Items().Count(); ++i) {
          const TMenuItem& item = *shown_menus[0]->Items().Items(i);
          *entries += item.Caption() + (item.Checked() ? "+" : "") + (item.Enabled() ? "" : "-") + " ";
          EXPECT_TRUE(out.insert(item.Caption()).second) << item.Caption() << " is shown and in the menu";
        }
      }
    }
    return out;
  };
  bars[1]->Buttons()[4]->SetDown(true);
  bars[1]->Buttons()[3]->SetEnabled(false);
  struct Case {
    int width;
    const char* left_entries;
    const char* right_entries;
  };
  const Case cases[] = {
      {400, "", ""},                                  // both at their MinWidth
      {300, "", "r2 r3- r4+ r5 "},                    // the right band gives way first
      {120, "l1 l2 l3 l4 l5 ", "r1 r2 r3- r4+ r5 "},  // both at their floor: first button and chevron
      {40, "", ""},                                   // grips only, inside the bar
      {15, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    form_.SetBounds(0, 0, c.width, 300);
    loop_.PumpUntilIdle();
    std::string entries[2];
    for (int t = 0; t < 2; ++t) {
      const TRect band = cool.FindBand(bars[t])->BandRect();
      EXPECT_GE(band.left, 0);
      EXPECT_LT(band.left, cool.Width()) << "band " << t << " starts past the bar";
      EXPECT_LE(band.right, cool.Width());
      const std::set<std::string> reached = reach(*bars[t], &entries[t]);
      if (c.width >= 120) {
        EXPECT_EQ(reached.size(), 6u) << bars[t]->Name() << " has buttons out of reach: " << entries[t];
        EXPECT_GT(bars[t]->Buttons()[0]->Width(), 0) << "the first button is kept";
      }
    }
    if (c.width >= 120) {
      EXPECT_EQ(entries[0], c.left_entries);
      EXPECT_EQ(entries[1], c.right_entries);
    }
    EXPECT_EQ(LayoutFaults(form_), std::vector<std::string>{});
  }

  // The menu's entries click their buttons as the user's click would: a
  // check button flips, a disabled one does nothing; the real menu pops up
  // under the chevron.
  form_.SetBounds(0, 0, 300, 300);
  loop_.PumpUntilIdle();
  std::string entries;
  (void)reach(*bars[1], &entries);
  ASSERT_EQ(shown_menus.size(), 1u);
  TMenuItem& root = shown_menus[0]->Items();
  const TRect chevron = cool.FindBand(bars[1])->ChevronRect();
  TBitmap picture;
  RenderControl(cool, picture);
  bool mark = false;
  for (int y = chevron.top; y < chevron.bottom; ++y) {
    for (int x = chevron.left; x < chevron.right; ++x) mark = mark || picture.Pixel(x, y) == ResolveColor(kColorBtnText);
  }
  EXPECT_TRUE(mark) << "no chevron drawn";
  clicks.clear();
  root.Find("r5")->Click();
  root.Find("r3")->Click();
  root.Find("r4")->Click();
  EXPECT_EQ(clicks, (std::vector<std::string>{"r5", "r4"}));
  EXPECT_FALSE(bars[1]->Buttons()[4]->Down());
  SetDropdownMenuHandler(nullptr);
  const TPoint at = cool.ClientToScreen({chevron.left + 3, chevron.top + 3});
  screen_.Click(at.x, at.y);
  TPopupMenu* menu = cool.ChevronMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->WindowCount(), 1);
  TMenuWindow& window = *menu->Windows(0);
  EXPECT_EQ(window.BoundsRect().left, cool.ClientToScreen({chevron.left, 0}).x);
  EXPECT_EQ(window.BoundsRect().top, cool.ClientToScreen({0, cool.FindBand(bars[1])->BandRect().bottom}).y);
  clicks.clear();
  for (const TMenuWindow::Entry& e : window.Entries()) {
    if (e.item->Caption() != "r4") continue;
    const TPoint p = window.ClientToScreen({e.rect.left + 5, e.rect.top + e.rect.Height() / 2});
    screen_.Click(p.x, p.y);
  }
  EXPECT_EQ(clicks, std::vector<std::string>{"r4"});
  EXPECT_TRUE(bars[1]->Buttons()[4]->Down());
  EXPECT_EQ(menu->WindowCount(), 0);

  // A button added at run time to a bar that just fitted brings the
  // chevron, which takes the room of the button before it too.
  form_.SetBounds(0, 0, 400, 300);
  loop_.PumpUntilIdle();
  EXPECT_TRUE(cool.FindBand(bars[1])->ChevronRect().IsEmpty());
  bars[1]->AddButton(TToolButtonStyle::kButton, "r6").SetOnClick([&](TControl&) { clicks.push_back("r6"); });
  EXPECT_FALSE(cool.FindBand(bars[1])->ChevronRect().IsEmpty());
  EXPECT_TRUE(bars[1]->Buttons().back()->Clipped());
  SetDropdownMenuHandler([&](TPopupMenu& m, TPoint) { shown_menus.assign(1, &m); });
  entries.clear();
  (void)reach(*bars[1], &entries);
  SetDropdownMenuHandler(nullptr);
  EXPECT_EQ(entries, "r5 r6 ");

  // A band short of room for its buttons takes what another band of its
  // row does not need: the left band asks 250 px for its 180 px of
  // buttons, the right one (seven buttons now) has a smaller minimum.
  bars[1]->DeleteButton(bars[1]->Buttons().back());
  loop_.PumpUntilIdle();
  cool.FindBand(bars[0])->SetWidth(250);
  cool.FindBand(bars[1])->SetMinWidth(150);
  // 250 squeezed to 240 first (the row is 410 px), then 32 px lent: the
  // left band keeps its 200 px minimum.
  EXPECT_EQ(cool.FindBand(bars[0])->BandRect().Width(), 208);
  EXPECT_EQ(cool.FindBand(bars[1])->BandRect().left, 208);
  EXPECT_EQ(cool.FindBand(bars[1])->BandRect().Width(), 10 + 180 + 2);
  EXPECT_TRUE(cool.FindBand(bars[0])->ChevronRect().IsEmpty());
  EXPECT_TRUE(cool.FindBand(bars[1])->ChevronRect().IsEmpty());
}

// Buttons added one by one to a band too narrow for them (the program
// builds its bars so) keep their order: shown in it once the band is wide
// enough, and listed in it by the chevron meanwhile.
TEST_F(ToolBarsTest, ButtonsAddedToANarrowBandKeepTheirOrder) {
  form_.SetBounds(0, 0, 200, 300);
  auto& cool = form_.Add<TCoolBar>();
  auto& bar = cool.Add<TToolBar>();
  bar.SetWrapable(false);
  bar.SetShowCaptions(true);
  bar.SetButtonSize(55, 51);
  cool.AddBand(&bar).SetMinWidth(100);
  std::string order;
  for (int i = 0; i < 12; ++i) {
    bar.AddButton(TToolButtonStyle::kButton, "b" + std::to_string(i));
    order += "b" + std::to_string(i) + " ";
  }
  auto captions = [&] {
    std::string s;
    for (TToolButton* b : bar.Buttons()) s += b->Caption() + " ";
    return s;
  };
  EXPECT_EQ(captions(), order);
  std::vector<std::string> shown_menu;
  SetDropdownMenuHandler([&](TPopupMenu& m, TPoint) {
    for (int i = 0; i < m.Items().Count(); ++i) shown_menu.push_back(m.Items().Items(i)->Caption());
  });
  const TRect chevron = cool.Band(0)->ChevronRect();
  ASSERT_FALSE(chevron.IsEmpty());
  const TPoint at = cool.ClientToScreen({chevron.left + 2, chevron.top + 2});
  screen_.Click(at.x, at.y);
  SetDropdownMenuHandler(nullptr);
  EXPECT_EQ(shown_menu, (std::vector<std::string>{"b3", "b4", "b5", "b6", "b7", "b8", "b9", "b10", "b11"}));
  form_.SetBounds(0, 0, 800, 300);
  EXPECT_EQ(captions(), order);
  int left = -1;
  for (TToolButton* b : bar.Buttons()) {
    EXPECT_GT(b->Left(), left) << b->Caption();
    EXPECT_EQ(b->Width(), 55) << b->Caption();
    left = b->Left();
  }
  EXPECT_TRUE(cool.Band(0)->ChevronRect().IsEmpty());
}

}  // namespace
}  // namespace qa
