// The multi-stock views: kinds, arrangement, list paging and watch, the
// 100 ms request merging, the comparison codes and the key routing, over
// plain panels that record what they are asked.
#include "views/MultiStockView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/RecordTypes.h"
#include "core/Stock.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/ViewSections.h"
#include "platform/Clock.h"
#include "platform/Conventions.h"
#include "platform/Loop.h"
#include "platform/gfx/Form.h"
#include "platform/gfx/Screen.h"
#include "quote/GlobalAccessors.h"
#include "tests/support/TempDir.h"
#include "tests/views/ViewRequestsFake.h"
#include "views/StockGraph.h"
#include "views/ViewWiring.h"

namespace qa {
namespace {

// Drives the multi-stock views the way a user would, by keys, code bindings and presses, and reads
// the outcome back from the panels and the recorded requests. The fixture supplies ten stocks,
// 600000 to 600009, one more than the nine panels can show at once. Views come from Make with the
// recorder attached, and time moves when a test advances the loop's clock, so the merging of
// requests can be checked step by step. Settings are global state, so they are freed after each
// test.
class MultiStockViewTest : public ::testing::Test {
 protected:
  MultiStockViewTest() {
    form.SetBounds(0, 0, 1000, 700);
    for (int i = 0; i < 10; ++i) stocks.push_back(std::make_unique<TStock>(std::to_string(600000 + i), 0));
    for (auto& s : stocks) list.push_back(s.get());
  }
  // The destructor body runs before the members are destroyed, so the settings go while the
  // temporary directory still exists. Codes saved by the comparison test would otherwise still be
  // loaded in a later one.
  ~MultiStockViewTest() override { FreeGlobalConfigs(); }

  template <class View>
  std::unique_ptr<View> Make(uint8_t kind) {
    auto view = std::make_unique<View>(&form);
    // The recorder goes in before the view is shown or given a kind, so requests from those two
    // steps are recorded too. The kind has to be one the view supports, since SetViewKind throws
    // for others.
    view->SetRequests(&requests);
    view->SetVisible(true);
    view->SetViewKind(kind);
    return view;
  }
  static TPlainMultiStockPanel& Plain(TStockView_DG& view, int i) {
    // A cast to a reference throws std::bad_cast when the panel is of another class, so a wrong
    // panel ends the test instead of being read through null.
    return dynamic_cast<TPlainMultiStockPanel&>(view.Panel(i));
  }
  static std::vector<std::string> Codes(TStockView_DG& view) {
    std::vector<std::string> out;
    // Runs to ChartCount, so hidden panels are left out: four charts give four codes even though
    // nine panels exist.
    for (int i = 0; i < view.ChartCount(); ++i) out.push_back(view.Panel(i).Code());
    return out;
  }
  static std::vector<std::string> ListCodes(int from, int n) {
    std::vector<std::string> out;
    // Places past the tenth stock are empty, as on a short last page: ListCodes(9, 9) is "600009"
    // followed by eight empty strings.
    for (int i = 0; i < n; ++i) out.push_back(from + i < 10 ? std::to_string(600000 + from + i) : "");
    return out;
  }

  test::TempDir home{true};
  FakeClock clock;
  ScopedClock scoped{clock};
  MessageLoop loop;
  TScreen screen{1280, 800};
  TForm form{&screen};
  test::RecordingViewRequests requests;
  std::vector<std::unique_ptr<TStock>> stocks;
  // Plain pointers into stocks, which owns the objects; an entry must not outlive its owner there.
  std::vector<TStock*> list;
};

TEST_F(MultiStockViewTest, PagingThroughTenStocksInNineCharts) {
  auto view = Make<TStockView_DGTL>(4);
  view->SetStockList(&list);
  EXPECT_EQ(Codes(*view), ListCodes(0, 9));
  struct Step {
    uint16_t key;
    int first;
  };
  // With ten stocks and nine charts, Page Down goes from 0 to 9 and then stays, because 18 is past
  // the end. End goes to 10 - 9 = 1, the last full page, and Page Up at 0 stays at 0.
  const Step steps[] = {{kVkNext, 9}, {kVkNext, 9}, {kVkEnd, 1}, {kVkHome, 0}, {kVkPrior, 0}, {kVkNext, 9},
                        {kVkPrior, 0}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.key);
    view->KeyDown(s.key, 0);
    EXPECT_EQ(view->First(), s.first);
    EXPECT_EQ(Codes(*view), ListCodes(s.first, 9));
  }
  view->KeyDown(kVkNext, 0);
  // The same list again keeps the page; a different middle entry restarts.
  view->SetStockList(&list);
  EXPECT_EQ(view->First(), 9);
  std::vector<TStock*> changed = list;
  // Size, first and last entry stay the same, so a comparison of just those would miss the change.
  changed[5] = stocks[0].get();
  view->SetStockList(&changed);
  EXPECT_EQ(view->First(), 0);
  // Another chart count restarts too.
  view->KeyDown(kVkNext, 0);
  view->SetViewKind(3);
  EXPECT_EQ(view->First(), 0);
  EXPECT_EQ(Codes(*view), (std::vector<std::string>{"600000", "600001", "600002", "600003"}));
}

TEST_F(MultiStockViewTest, UnsupportedKindsRaiseTheirTextAndKeepTheKind) {
  auto list_view = Make<TStockView_DGTL>(4);
  auto compare = Make<TStockView_GPDB>(10);
  struct Case {
    TStockView_DG* view;
    uint8_t kind;
    const char* text;
    uint8_t kept;
  };
  // Kind 3 is valid for the list view and 10 for the comparison view, so the check has to be made
  // per view.
  const Case cases[] = {{list_view.get(), 10, kMultiListKindErrorText, 4},
                        {list_view.get(), 0, kMultiListKindErrorText, 4},
                        {compare.get(), 3, kCompareKindErrorText, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.kind));
    try {
      c.view->SetViewKind(c.kind);
      // Reached when SetViewKind returns normally; without it a missing exception would pass
      // unnoticed.
      ADD_FAILURE() << "no error";
    } catch (const EViewKindError& e) {
      EXPECT_STREQ(e.what(), c.text);
    }
    EXPECT_EQ(c.view->ViewKind(), c.kept);
  }
  EXPECT_EQ(list_view->ChartCount(), 9);
  EXPECT_EQ(compare->ChartCount(), 4);
}

TEST_F(MultiStockViewTest, ArrangementGivesTheRemainderToTheLastRowAndColumn) {
  form.SetBounds(0, 0, 1003, 701);
  auto view = Make<TStockView_DGTL>(4);
  view->Refresh();
  const int w = view->DisplayPanel().Width();
  const int h = view->DisplayPanel().Height();
  for (int i = 0; i < 9; ++i) {
    SCOPED_TRACE(i);
    const TRect r = view->Panel(i).Bounds();
    const int c = i % 3;
    const int row = i / 3;
    EXPECT_EQ(r.left, (w / 3) * c);
    EXPECT_EQ(r.top, (h / 3) * row);
    // The last column takes what the division leaves: a width of 1003 would give 334, 334 and 335.
    // Rows follow the same rule, so a height of 701 would give 233, 233 and 235.
    EXPECT_EQ(r.right - r.left, c == 2 ? w - 2 * (w / 3) : w / 3);
    EXPECT_EQ(r.bottom - r.top, row == 2 ? h - 2 * (h / 3) : h / 3);
    EXPECT_TRUE(view->Panel(i).Visible());
  }
  view->SetViewKind(3);
  // Fewer charts hide the surplus panels but keep them, so Panel(4) to Panel(8) can still be used.
  for (int i = 4; i < 9; ++i) EXPECT_FALSE(view->Panel(i).Visible());
  EXPECT_EQ(view->Panel(3).Bounds().right, w);
}

TEST_F(MultiStockViewTest, BurstOfBindingsMergesIntoTwoListRequests) {
  auto view = Make<TStockView_DGTL>(4);
  // Lets requests started by creating the view run out, so the burst begins with no merge pending.
  loop.AdvanceClock(1000);
  requests.lines.clear();
  for (int i = 0; i < 9; ++i) Plain(*view, i).scheduled.clear();
  for (int i = 0; i < 5; ++i) {
    // BindActive acts on the active panel, so the panel has to be chosen first.
    view->SetActivePanel(&view->Panel(i));
    view->BindActive(std::to_string(600100 + i));
    loop.AdvanceClock(10);
  }
  // The first binding is sent at once; the four that follow at 10 to 40 ms wait and leave
  // together, in a list that names all five codes.
  EXPECT_EQ(requests.With("list").size(), 1u);
  loop.AdvanceClock(200);
  const auto lists = requests.With("list");
  ASSERT_EQ(lists.size(), 2u);
  EXPECT_EQ(lists[0], "list 77 600100");
  EXPECT_EQ(lists[1], "list 77 600100,600101,600102,600103,600104");
  EXPECT_EQ(Plain(*view, 0).scheduled, std::vector<int>{0});
  // The panels' own loads merge as well: the first and last bindings of the burst schedule one,
  // those between do not.
  for (int i = 1; i < 4; ++i) EXPECT_TRUE(Plain(*view, i).scheduled.empty());
  EXPECT_EQ(Plain(*view, 4).scheduled, std::vector<int>{0});

  // A hidden view waits with its run until it shows again.
  view->SetVisible(false);
  loop.AdvanceClock(1000);
  requests.lines.clear();
  view->BindActive("600200");
  view->BindActive("600201");
  loop.AdvanceClock(500);
  EXPECT_TRUE(requests.With("list").empty());
  // The enabled timer shows that the run is held, not dropped; showing the view then sends one
  // list for both bindings.
  EXPECT_TRUE(view->RequestItem().Timer().Enabled());
  view->SetVisible(true);
  loop.AdvanceClock(200);
  EXPECT_EQ(requests.With("list").size(), 1u);
}

TEST_F(MultiStockViewTest, ComparisonCodesComeFromTheSettingsAndFollowTheActivePanel) {
  auto view = Make<TStockView_GPDB>(10);
  EXPECT_EQ(Codes(*view), (std::vector<std::string>{"600000", "490001", "399001", "399006"}));
  view->SetStockCode("000001");
  EXPECT_EQ(view->Panel(0).Code(), "000001");
  view->SetActivePanel(&view->Panel(2));
  view->BindActive("600036");
  EXPECT_EQ(GetSysConfig().GetGPDB().GetStockCode(2), "600036");
  // Panel 0 stays the current stock: its code is never saved.
  view->SetActivePanel(&view->Panel(0));
  view->BindActive("600519");
  // Panel 0 has shown 000001 and 600519 by now, yet the stored entry is still the default.
  EXPECT_EQ(GetSysConfig().GetGPDB().GetStockCode(0), "600000");
}

TEST_F(MultiStockViewTest, KeysReachTheItems) {
  auto view = Make<TStockView_DGTL>(3);
  view->SetStockList(&list);
  for (int i = 0; i < 9; ++i) Plain(*view, i).scheduled.clear();
  // Down zooms every panel and asks more bars of the shown ones.
  view->KeyDown(kVkDown, 0);
  // Panel 8 is hidden with four charts but still takes the zoom key, while loading more bars stops
  // at panel 3.
  EXPECT_EQ(Plain(*view, 8).zoom_keys, std::vector<uint16_t>{kVkDown});
  EXPECT_EQ(Plain(*view, 3).scheduled, std::vector<int>{1});
  EXPECT_TRUE(Plain(*view, 4).scheduled.empty());
  // Other keys go to the active panel only.
  view->SetActivePanel(&view->Panel(1));
  view->KeyDown(kVkLeft, 0);
  EXPECT_EQ(Plain(*view, 1).zoom_keys.back(), kVkLeft);
  // The single entry is the earlier Down, so Left did not reach panel 0.
  EXPECT_EQ(Plain(*view, 0).zoom_keys.size(), 1u);

  // Ctrl+F: defaults everywhere (the pane-78 panel too), then cleared.
  Plain(*view, 2).pane_types = {78, 0};
  view->KeyDown('F', kSsCtrl);
  for (int i = 0; i < 9; ++i) EXPECT_TRUE(Plain(*view, i).HasSimulatedBars());
  // The first value, 30, differs from the default 10, so panel 2 reading 10 below proves that it
  // kept the defaults while panel 1 took both bars.
  std::vector<RDataRecords_MNSJ> mine{{30, 0, 0.0}, {60, 0, 0.0}};
  view->SetSimulatedBars(mine);
  EXPECT_EQ(Plain(*view, 1).simulated_count, 2);
  EXPECT_EQ(Plain(*view, 2).simulated_first_value, 10);  // the settings' default entry
  view->KeyDown('F', kSsCtrl);
  for (int i = 0; i < 9; ++i) EXPECT_FALSE(Plain(*view, i).HasSimulatedBars());

  // Enter and the double-click choose the stock.
  std::vector<std::string> chosen;
  view->SetOnSelectStock([&](TBaseView&, const std::string& code) { chosen.push_back(code); });
  // Enter reports the code of the active panel, here panel 1; the double-click passes its own
  // code.
  EXPECT_TRUE(view->KeyPress(U'\r'));
  view->Panel(3).FireStockSelected("600003");
  EXPECT_EQ(chosen, (std::vector<std::string>{"600001", "600003"}));

  // A saved layout reloads every panel's.
  view->Panel(0).FireAfterSave();
  EXPECT_EQ(Plain(*view, 8).layout_reloads, 1);
  // Pressing a panel makes it active.
  view->Panel(2).FirePanelSelected();
  EXPECT_EQ(view->GetActivePanel(), &view->Panel(2));
}

// With the multi-pane K-line panels: the pane under the context menu is the
// chart last pressed, in the panel last pressed.
TEST_F(MultiStockViewTest, MenuPaneIsTheChartLastPressed) {
  RegisterViewFactories();
  struct Unregister {
    // Registration is global, so the destructor undoes it even when an assertion leaves the test
    // early. Being declared before the view, it runs after the view is destroyed.
    ~Unregister() { UnregisterViewFactories(); }
  } unregister;
  form.Show();
  auto view = Make<TStockView_DGTL>(3);
  view->Refresh();
  // Mouse positions are in screen coordinates and panel bounds are relative to the display panel,
  // hence the added origin.
  const TPoint origin = view->DisplayPanel().ClientToScreen({0, 0});
  auto press = [&](int panel, bool lower, TMouseButton button) {
    const TRect r = view->Panel(panel).Bounds();
    const int x = origin.x + (r.left + r.right) / 2;
    const int y = origin.y + (lower ? r.bottom - 8 : r.top + 8);
    // A failed assertion here returns from the lambda alone; the test itself goes on.
    ASSERT_TRUE(screen.MouseDown(x, y, button));
    (void)screen.MouseUp(x, y, button);
  };
  press(1, true, TMouseButton::kLeft);
  view->Panel(1).SetImageType(12);  // the lower chart of panel 1
  press(2, false, TMouseButton::kLeft);
  view->Panel(2).SetImageType(14);
  struct Case {
    int panel;
    bool lower;
    int pane_type;
  } cases[] = {{1, true, 12}, {2, false, 14}, {1, true, 12}};
  // Going back to panel 1 must give 12 again, which shows that the pane follows the press and not
  // the last type set.
  for (const Case& c : cases) {
    press(c.panel, c.lower, TMouseButton::kRight);
    EXPECT_EQ(view->MenuPaneType(), c.pane_type) << c.panel;
  }
}

}  // namespace
}  // namespace qa
