// The chart option dialogs and the multi-chart quick menu.
#include "app/OptionFrms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/QuickMenuFrm.h"
#include "chart/CreateStockCalculate.h"
#include "chart/StockCalculate.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/LevelSignalShow.h"
#include "core/settings/SystemSections.h"
#include "core/settings/ViewSections.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Edits.h"
#include "platform/gfx/Event.h"
#include "platform/gfx/Menus.h"
#include "platform/gfx/StdControls.h"
#include "platform/gfx/TreeView.h"
#include "quote/GlobalAccessors.h"
#include "tests/platform/gfx/GuiFixture.h"
#include "tests/support/TempDir.h"
#include "views/MultiStockView.h"

namespace qa::app {
namespace {

class OptionFrmsTest : public test::GuiTest {
 protected:
  OptionFrmsTest() {
    // The configurations are process-wide and may hold values from an earlier test. Freeing them
    // makes the next access read from this test's own folder.
    FreeGlobalConfigs();
    ShowAllLevelSignals();
  }
  ~OptionFrmsTest() override {
    // Both dialogs are single instances that would otherwise carry their state into the next test.
    TFrmMNSJ::Free();
    TFrmDYWQ_SZJB::Free();
    ShowAllLevelSignals();
    FreeGlobalConfigs();
  }
  test::TempDir dir_{true};
};

TEST_F(OptionFrmsTest, ForecastDialogChecksCountsAndStoresRows) {
  DialogScript script;
  TFrmMNSJ& form = TFrmMNSJ::Instance();
  EXPECT_EQ(&TFrmMNSJ::Instance(), &form);
  form.Show();
  // Nothing stored: the built-in entry, then "0" rows.
  EXPECT_EQ(form.edtDays(0).Text(), "10");
  EXPECT_EQ(form.edtDays(1).Text(), "0");
  // 31 is refused and 30 is accepted further down, which puts the upper limit for the days at 30.
  form.edtDays(0).SetText("31");
  script.AnswerBox(kIdOk);
  form.OkClicked();
  EXPECT_EQ(form.ModalResult(), kMrNone);
  EXPECT_EQ(script.Log().back().text, "请设置正确的周期数！");
  form.edtDays(0).SetText("5");
  form.edtZDF(0).SetText("12.5");
  form.edtDays(1).SetText("ab");  // counts as 0: dropped
  form.edtDays(2).SetText("30");
  form.edtZDF(2).SetText("-3");
  // Three rows were filled in but two are kept: row 1 counts as 0 days and is left out, so row 2
  // becomes the second entry.
  form.OkClicked();
  EXPECT_EQ(form.ModalResult(), kMrOk);
  const std::vector<RDataRecords_MNSJ> want{{5, 0, 12.5}, {30, 0, -3.0}};
  EXPECT_EQ(form.Entries(), want);
  // The same rows must be in the settings, not just in the form.
  EXPECT_EQ(GetSysConfig().GetMNSJ().GetEntries(false), want);
  form.Close();
  // Fixed mode: the built-in entry, greyed; nothing stored.
  form.SetFixedMode(true);
  form.Show();
  // The stored first row has 5 days by now, so seeing 10 shows that fixed mode ignores the stored
  // rows.
  EXPECT_EQ(form.edtDays(0).Text(), "10");
  EXPECT_EQ(form.edtZDF(0).Text(), "0");
  EXPECT_FALSE(form.edtDays(0).Enabled());
  EXPECT_FALSE(form.edtZDF(2).Enabled());
  form.OkClicked();
  // OK in fixed mode must leave the stored rows alone, so the list from the first half is still
  // there.
  EXPECT_EQ(GetSysConfig().GetMNSJ().GetEntries(false), want);
}

TEST_F(OptionFrmsTest, BarCountAcceptsFiftyToThousandAndReadsBackAtMostThreeHundred) {
  DialogScript script;
  struct Case {
    const char* text;
    // The cases sit on both sides of each limit, and an empty field is refused like a number out
    // of range.
    bool ok;
  } cases[] = {{"49", false}, {"50", true}, {"1000", true}, {"1001", false}, {"", false}};
  for (const Case& c : cases) {
    TSetKLineNumberFrm form(100, &screen_);
    form.yDays().SetText(c.text);
    // A box is expected for refused values only, so an answer is queued just for those.
    if (!c.ok) script.AnswerBox(kIdOk);
    form.OkClicked();
    EXPECT_EQ(form.ModalResult() == kMrOk, c.ok) << c.text;
  }
  // AskKLineNumber opens its own form, so the value is typed from a handler queued before the
  // call.
  script.AnswerForm([](TCustomForm& f) {
    auto& form = dynamic_cast<TSetKLineNumberFrm&>(f);
    form.yDays().SetText("1000");
    form.OkClicked();
  });
  int count = 100;
  ASSERT_TRUE(AskKLineNumber(count));
  // The variable goes in as 100 and comes back with the number typed in the dialog.
  EXPECT_EQ(count, 1000);
  FreeGlobalConfigs();  // the next start
  // The 1000 was accepted and returned in full. The limit of 300 shows when the setting is read
  // again from a freshly loaded configuration.
  EXPECT_EQ(GetSysConfig().GetKXS().GetKLineNumber(), 300);
}

TEST_F(OptionFrmsTest, ColourPanelsShowTheirCaptionsInverted) {
  RDataRecord_ZBCS params{};
  params.UpKline = 0x0000FF;
  params.ImageBackColor = 0x000000;
  params.LineBold = true;
  TColorOptionFrm form(&screen_);
  form.SetFrom(params);
  // The caption colour is the panel colour with all 24 bits flipped: 0x0000FF becomes 0xFFFF00,
  // and black on panel 6 becomes 0xFFFFFF.
  EXPECT_EQ(form.ColorPanel(0).GetFont().color, 0xFFFF00);
  EXPECT_EQ(form.ColorPanel(6).GetFont().color, 0xFFFFFF);
  DialogScript script;
  // The colour dialog opens inside PanelClicked, so its answer has to be queued first.
  script.AnswerColor(0x123456);
  form.PanelClicked(9);
  EXPECT_EQ(form.ColorPanel(9).GetFont().color, 0x123456 ^ 0xFFFFFF);
  // Starts as a copy, so fields without a change in the form can be seen to come through TakeInto
  // intact.
  RDataRecord_ZBCS out = params;
  form.TakeInto(out);
  EXPECT_EQ(out.DataColor, 0x123456);
  EXPECT_EQ(out.UpKline, 0x0000FFu);
  EXPECT_TRUE(out.LineBold);
  EXPECT_FALSE(out.FontBold);
}

TEST_F(OptionFrmsTest, LevelGroupsAreLettered) {
  // After Z a second letter is added, as in spreadsheet columns. Group 164 is 6 * 26 + 8: the
  // sixth letter F, then I, which is the letter at index 8.
  struct Case {
    int group;
    const char* caption;
  } cases[] = {{0, "A"}, {25, "Z"}, {26, "AA"}, {27, "AB"}, {52, "BA"}, {164, "FI"}};
  for (const Case& c : cases) EXPECT_EQ(LevelGroupCaption(c.group), c.caption);
}

TEST_F(OptionFrmsTest, LevelTreeFollowsTheSideAndWritesFlagsInTreeOrder) {
  TFrmDYWQ_SZJB form(&screen_);
  form.SetSide(1);
  EXPECT_EQ(form.Caption(), "设置级别信号可见——高点");
  TTreeNode* root = form.TreeView1().Items().GetFirstNode();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->Text(), "全部");
  // Asserted, because the lines below index straight into child 164.
  ASSERT_EQ(root->Count(), 165);
  EXPECT_EQ(root->Item(164)->Count(), 10);
  EXPECT_EQ(root->Item(164)->Item(9)->Text(), "FI10");
  EXPECT_EQ(root->Item(1)->Item(0)->Text(), "B1");
  // The same side keeps the tree; another side rebuilds it.
  form.SetSide(1);
  EXPECT_EQ(form.Builds(), 1);
  form.SetSide(2);
  form.SetSide(1);
  // The first SetSide built once and its repeat built nothing. Going to side 2 and back adds two
  // builds, which makes three.
  EXPECT_EQ(form.Builds(), 3);

  // Group A covers flags 0 to 99, so flag 150 is child 50 of the second group. It is changed after
  // the tree was built, so Show has to read the flags again.
  LevelSignalShowFlags(1)[150] = 0;  // B51 hidden
  form.Show();
  // The root is fetched again, because the earlier pointer belongs to a tree that has since been
  // rebuilt.
  root = form.TreeView1().Items().GetFirstNode();
  EXPECT_FALSE(root->Item(1)->Item(50)->Checked());
  // One hidden level unticks its group and the root but leaves the neighbouring group A ticked.
  EXPECT_FALSE(root->Item(1)->Checked());
  EXPECT_FALSE(root->Checked());
  EXPECT_TRUE(root->Item(0)->Checked());
  form.SetAll(false);
  EXPECT_FALSE(root->Item(3)->Item(7)->Checked());
  // Ticks the group and its children after everything was cleared, so A is the one visible group
  // when OK is pressed.
  root->Item(0)->SetCheckedSubtree(true);
  // This index has no node in the tree. It is set by hand to show that OK writes the whole flag
  // array and not just the part the tree covers.
  LevelSignalShowFlags(1)[20000] = 1;
  form.OkClicked();
  EXPECT_EQ(form.ModalResult(), kMrOk);
  const TLevelSignalFlags& flags = LevelSignalShowFlags(1);
  EXPECT_EQ(flags[0], 1);
  EXPECT_EQ(flags[99], 1);
  // Flag 100 is B1, the first level after group A, so the order of the tree decides the index.
  EXPECT_EQ(flags[100], 0);
  EXPECT_EQ(flags[20000], 0);  // past the levels: cleared
  // Stored and read back at the next start.
  ShowAllLevelSignals();
  FreeGlobalConfigs();
  // All flags were set to visible just before, so a 0 found afterwards can only come from the
  // stored settings.
  LoadLevelSignalShowFlags(GetHLConfig());
  EXPECT_EQ(LevelSignalShowFlags(1)[99], 1);
  EXPECT_EQ(LevelSignalShowFlags(1)[100], 0);
  // Side 2 was never edited and must not pick up what was stored for side 1.
  EXPECT_EQ(LevelSignalShowFlags(2)[100], 1);
}

TEST_F(OptionFrmsTest, ClickingAChildTicksItsGroupWhenAllAreTicked) {
  TFrmDYWQ_SZJB form(&screen_);
  form.SetSide(2);
  // Only A1 is hidden, so ticking that single child is enough to complete both its group and the
  // root.
  LevelSignalShowFlags(2)[0] = 0;
  form.Show();
  TTreeNode* root = form.TreeView1().Items().GetFirstNode();
  TTreeNode* a1 = root->Item(0)->Item(0);
  ASSERT_FALSE(root->Item(0)->Checked());
  // The user's click on the box (space on the selected node).
  form.TreeView1().SetSelected(a1);
  // The key press goes to the focused control, so the tree needs the focus as well as a selected
  // node.
  ASSERT_TRUE(form.TreeView1().SetFocus());
  screen_.PressKey(kVkSpace);
  EXPECT_TRUE(a1->Checked());
  EXPECT_TRUE(root->Item(0)->Checked());
  EXPECT_TRUE(root->Checked());
}

// ---- the quick menu ------------------------------------------------------------------------

class QuickMenuTest : public OptionFrmsTest {
 protected:
  QuickMenuTest() {
    view_.SetViewKind(3);
    // The flag is read at the time of the call, so a test can take the view away after the menu
    // has been built.
    host_.current_multi_view = [this] { return current_ ? &view_ : nullptr; };
    host_.multi_views = [this] { return std::vector<TStockView_DGTX*>{&view_}; };
    host_.set_period = [this](uint8_t p) { log_.push_back("period " + std::to_string(p)); };
    host_.set_custom_period = [this](int d) { log_.push_back("days " + std::to_string(d)); };
    host_.run_menu_item = [this](const std::string& c) { log_.push_back("item " + c); };
    host_.set_view_type = [this](int t) { log_.push_back("type " + std::to_string(t)); };
    host_.connected = [this] { return connected_; };
    // Stands in for a forecast dialog closed with OK: it logs which mode was asked for, hands back
    // one row and returns true.
    host_.ask_forecast = [this](bool fixed, std::vector<RDataRecords_MNSJ>& e) {
      log_.push_back(fixed ? "forecast fixed" : "forecast");
      e = {{3, 0, 10.0}};
      return true;
    };
  }
  // Declared before view_, which takes its address, so the owner is built first and destroyed
  // last.
  TForm owner_{&screen_};
  TStockView_DGTL view_{&owner_};
  TQuickMenuHost host_;
  std::vector<std::string> log_;
  bool current_ = true;
  bool connected_ = false;
};

TEST_F(QuickMenuTest, ItemsActOnTheMultiChartViewsThroughTheHost) {
  {
    TFrmPopupMenu first(host_, &screen_);
    ASSERT_GT(view_.PanelCount(), 0);
    // The menu hooks itself into the panels by pointer. The block ends its life early to show that
    // the pointer is taken back and not left dangling.
    EXPECT_EQ(dynamic_cast<TPlainMultiStockPanel&>(view_.Panel(0)).popup, &first.pmDZTL());
  }
  EXPECT_EQ(dynamic_cast<TPlainMultiStockPanel&>(view_.Panel(0)).popup, nullptr);
  TFrmPopupMenu menu(host_, &screen_);
  ASSERT_NE(menu.FindItem("mniGXSJ"), nullptr);
  EXPECT_FALSE(menu.FindItem("mniBGX")->Visible());
  EXPECT_FALSE(menu.FindItem("mniZB")->Visible());
  EXPECT_FALSE(menu.FindItem("mniGXSJ")->Enabled());
  connected_ = true;
  // The connection state is asked for again in the idle update, so the item stays greyed until
  // this runs.
  menu.IdleUpdate();
  EXPECT_TRUE(menu.FindItem("mniGXSJ")->Enabled());

  struct Case {
    const char* item;
    std::string logged;
  } cases[] = {{"mniPeriod_Min80", "period 12"}, {"mniPeriod_Season", "period 13"}, {"mniPeriod_Day7", "days 7"},
               {"mniPeriod_ZDY", "item 自定义周期线"}, {"mniFuQuan", "item 股票复权"}, {"mniTwoImage", "type 2"},
               {"mniMNSJ_Add", "forecast"}};
  for (const Case& c : cases) {
    log_.clear();
    TMenuItem* item = menu.FindItem(c.item);
    ASSERT_NE(item, nullptr) << c.item;
    item->Click();
    // Comparing the whole log also proves that a click triggers no second host call.
    EXPECT_EQ(log_, std::vector<std::string>{c.logged}) << c.item;
  }
  // 13 is the last standard period clicked. The seven-day item after it reports to the host and
  // leaves the view's own period alone.
  EXPECT_EQ(view_.GetPeriod(), 13);
  ASSERT_GT(view_.PanelCount(), 0);
  // The row that the host's forecast handler returned has been turned into bars on the panel.
  EXPECT_TRUE(view_.Panel(0).HasSimulatedBars());
  menu.FindItem("mniMNSJ_Del")->Click();
  EXPECT_FALSE(view_.Panel(0).HasSimulatedBars());
  // Without a multi-chart view the forecast items do nothing.
  current_ = false;
  log_.clear();
  menu.FindItem("mniMNSJ_Add")->Click();
  // Even the forecast question is not asked, so the view is looked up before the dialog would
  // open.
  EXPECT_TRUE(log_.empty());
}

TEST_F(QuickMenuTest, AnIndicatorWithoutItsPaneShowsTheNotAvailableBox) {
  TFrmPopupMenu menu(host_, &screen_);
  DialogScript script;
  script.AnswerBox(kIdOk);
  menu.FindItem("mniRODO")->Click();
  ASSERT_EQ(script.Log().size(), 1u);
  // Only the indicator's name is looked for, so the rest of the wording may change.
  EXPECT_NE(script.Log()[0].text.find("澜岳dozu图"), std::string::npos);
}

TEST_F(QuickMenuTest, ParameterItemOpensOnThePaneTheMenuWasOpenedOn) {
  std::vector<int> asked;
  // Set before the menu is built from host_. Returning true stands for a dialog closed with OK,
  // after which the panel is expected to reload.
  host_.indicator_params = [&](int pane_type) {
    asked.push_back(pane_type);
    return true;
  };
  // The panes 6 and 8 have their classes here; 50's is not installed.
  struct InstalledPane {
    // Registers a class for the pane's lifetime in the test and keeps the maker that was there
    // before. The destructor puts it back, so the shared registry is unchanged for later tests.
    // The maker returns an empty pointer, because the class only has to be known here.
    explicit InstalledPane(int id) : name(PaneClassName(id)) {
      old = RegisterPaneClass(name, [](TPaneHost&, int) { return std::unique_ptr<TStockCalculate>(); });
    }
    ~InstalledPane() { (void)RegisterPaneClass(name, std::move(old)); }
    std::string name;
    TPaneClassMaker old;
  } kdj{6}, rsi{8};
  TFrmPopupMenu menu(host_, &screen_);
  ASSERT_GE(view_.PanelCount(), 2);
  auto& first = dynamic_cast<TPlainMultiStockPanel&>(view_.Panel(0));
  auto& second = dynamic_cast<TPlainMultiStockPanel&>(view_.Panel(1));
  struct Case {
    TPlainMultiStockPanel* pressed;
    int pane_type;  // of the pressed panel's active chart
    std::vector<int> asked;
    int reloads;  // of the pressed panel
    size_t boxes;
  } cases[] = {
      {&first, 6, {6}, 1, 0},
      {&second, 8, {8}, 1, 0},
      // A pane of a class that is not installed: the box, and the pane stays.
      {&second, 50, {}, 0, 1},
  };
  DialogScript script;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pane_type);
    // The front entry is the pane type the parameter item is expected to ask for.
    c.pressed->pane_types = {c.pane_type, 0};
    view_.SetActivePanel(c.pressed);
    asked.clear();
    if (c.boxes > 0) script.AnswerBox(kIdOk);
    // The second panel is used by two cases and the log keeps growing, so both are compared as
    // differences from these starting values.
    const int reloads = c.pressed->reloads;
    const size_t boxes = script.Log().size();
    menu.FindItem("mniZBCS")->Click();
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(c.pressed->reloads - reloads, c.reloads);
    ASSERT_EQ(script.Log().size() - boxes, c.boxes);
    if (c.boxes > 0) {
      EXPECT_NE(script.Log().back().text.find("调整指标参数"), std::string::npos);
    }
  }
  // The refused case ran last on this panel, and its pane type must not have been replaced.
  EXPECT_EQ(second.pane_types.front(), 50);
  // Without a multi-chart view nothing opens.
  current_ = false;
  asked.clear();
  menu.FindItem("mniZBCS")->Click();
  EXPECT_TRUE(asked.empty());
}

}  // namespace
}  // namespace qa::app
