// The idle pass's rules over the cool bar and the charts: the navigation
// buttons by mode and dates, the user-plate band's auto-hide (stable from
// one idle turn to the next, so the loop gets to wait), the tool strips'
// band actions, the hide-mode marks, the full-screen K-line mark and the
// pane-type marks of the chart popups.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/MainFrm.h"
#include "app/MainMessages.h"
#include "app/MyStocks.h"
#include "app/PopupMenus.h"
#include "chart/StockImage.h"
#include "core/StockPlate.h"
#include "core/StockManager.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/ViewSections.h"
#include "platform/Clock.h"
#include "platform/Conventions.h"
#include "platform/IniFile.h"
#include "platform/Loop.h"
#include "platform/gfx/Actions.h"
#include "platform/gfx/Application.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Event.h"
#include "platform/gfx/StdControls.h"
#include "platform/gfx/Menus.h"
#include "platform/gfx/Screen.h"
#include "platform/gfx/ToolBars.h"
#include "quote/GlobalAccessors.h"
#include "quote/ServerInfoList.h"
#include "tests/support/TempDir.h"
#include "views/ImageView.h"

namespace qa::app {
namespace {

using Nav = TNavigationState;
using Img = TImageButtonState;

TEST(MainIdleNavigation, StatesByModeAndDates) {
  struct Case {
    int mode;
    int32_t shown;
    Nav want;
  } cases[] = {
      // first local date 20240102, newest 20240628
      {kModeKline, 0, {true, true, true, Img::kData}},
      {kModeList, 20240628, {true, false, false, Img::kKeep}},
      {kModeList, 20240102, {false, true, false, Img::kKeep}},
      {kModeList, 20240315, {true, true, false, Img::kKeep}},
      {kModeDayData, 20240315, {false, false, true, Img::kChart}},
      {kModeMinute, 20240315, {false, false, false, Img::kKeep}},
      {kModeF10, 20240315, {false, false, false, Img::kKeep}},
      {kModeFourCharts, 20240315, {false, false, false, Img::kKeep}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NavigationStateOf(c.mode, c.shown, 20240102, 20240628), c.want) << c.mode << " " << c.shown;
  }
}

class MainIdleTest : public ::testing::Test {
 protected:
  MainIdleTest() {
    dir_.Write("QaStock.ini", "[Server]\nAutoConnect=0\n");
    script_.SetOnUnscripted([](const std::string&) {});
    SetLocalDataDates(20240102, 20240628);
    frm_ = std::make_unique<TMainFrm>(&screen_, nullptr, &servers_);
    frm_->SetBounds(0, 0, 1200, 760);
  }
  ~MainIdleTest() override {
    frm_.reset();
    for (TMainView v : {TMainView::kKlineStock, TMainView::kKlineIndex}) RegisterMainViewFactory(v, nullptr);
    SetLocalDataDates(0, 0);
    FreeGlobalConfigs();
    // The user plates a test made (the plate band shows while there are any).
    FreeStockPlateManager();
  }
  TToolButton& Button(const char* name) const {
    TToolButton* b = frm_->ToolButtonByName(name);
    EXPECT_NE(b, nullptr) << name;
    return *b;
  }
  TCoolBand& PlateBand() const { return *frm_->CoolBar().FindBand(frm_->ToolBarByName("MyStockKindBar")); }
  TAction& Action(const char* name) const { return *frm_->Actions().Find(name); }
  std::vector<std::string> Boxes() const {
    std::vector<std::string> out;
    for (const DialogScript::Entry& e : script_.Log()) {
      if (e.kind == "box") out.push_back(e.text);
    }
    return out;
  }

  test::TempDir dir_{true};
  FakeClock clock_{*conv::YmdToDate(20240628) + 10.0 / 24};
  ScopedClock scoped_{clock_};
  MessageLoop loop_;
  TScreen screen_{1280, 800};
  // The application's idle event runs the window's idle pass, as in the
  // program.
  TApplication application_{&screen_, &loop_};
  DialogScript script_;
  TServerInfoList servers_;
  std::unique_ptr<TMainFrm> frm_;
};

TEST_F(MainIdleTest, NavigationButtonsFollowTheModeAndTheListDate) {
  struct Case {
    int mode;
    int32_t date;  // the list's date (mode 1)
    bool previous, next, back;
    const char* image;
  } cases[] = {
      {kModeKline, 0, true, true, true, "数据"},
      {kModeList, 20240628, true, false, false, "数据"},  // keeps its last state
      {kModeList, 20240102, false, true, false, "数据"},
      {kModeDayData, 0, false, false, true, "图形"},
      {kModeMinute, 0, false, false, false, "图形"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.date));
    if (c.mode == kModeList) {
      frm_->ShowListInMode(kModeList, c.date);
    } else {
      frm_->SetViewMode(c.mode);
    }
    frm_->IdlePass();
    EXPECT_EQ(Button("tbtn_ActionPageBack").Enabled(), c.previous);
    EXPECT_EQ(Button("tbtn_ActionPageForward").Enabled(), c.next);
    EXPECT_EQ(Button("tbtn_Back").Enabled(), c.back);
    TToolButton& image = Button("tbtn_ActionStockData");
    EXPECT_EQ(image.Caption(), c.image);
    EXPECT_EQ(image.Action(), &Action(std::string(c.image) == "图形" ? "StockImage" : "ActionStockData"));
  }
  // The buttons take the state, not the commands: Backspace in the minute
  // chart still goes back to the list.
  ASSERT_EQ(frm_->ViewMode(), kModeMinute);
  EXPECT_TRUE(Action("Back").Enabled());
  char32_t key = kVkBack;
  frm_->FormKeyPress(key);
  EXPECT_EQ(frm_->ViewMode(), kModeList);
  EXPECT_TRUE(Boxes().empty());
}

// The band toggle and the auto-hide agree on the band's shown-flag, so the
// idle turns after the first change nothing: nothing is repainted and the
// loop gets to wait.
TEST_F(MainIdleTest, PlateBandHidesWhileEmptyWithoutFlipping) {
  frm_->Show();
  ASSERT_TRUE(GetSysConfig().IniFile().ReadBool("Setting", "DisplayMyStockKindBar", true));
  ASSERT_EQ(frm_->ToolBarByName("MyStockKindBar")->ButtonCount(), 0);
  auto settle_and_check = [&](bool shown) {
    for (int turn = 0; turn < 3; ++turn) {
      loop_.PumpUntilIdle();
      EXPECT_EQ(PlateBand().Visible(), shown) << "turn " << turn;
      EXPECT_EQ(frm_->BandShown("MyStockKindBar"), shown) << "turn " << turn;
      EXPECT_EQ(Action("ActionDisplayMyStockKindBar").Checked(), shown) << "turn " << turn;
    }
    EXPECT_EQ(loop_.PumpUntilIdle(), 0u) << "an idle turn that changes nothing posts nothing";
  };
  settle_and_check(false);
  // The key keeps the user's choice; only the flag follows the empty bar.
  EXPECT_TRUE(GetSysConfig().IniFile().ReadBool("Setting", "DisplayMyStockKindBar", true));

  // A user plate comes (served by the loop, as the program gets it): the
  // band is back.
  loop_.PostThreadTask([&] { frm_->AddPlateButton(true, "我的板块", 1, [] {}); });
  settle_and_check(true);

  // The user hides it: it stays hidden with its buttons.
  ASSERT_TRUE(frm_->RunCommand("ActionDisplayMyStockKindBar"));
  settle_and_check(false);
  EXPECT_FALSE(GetSysConfig().IniFile().ReadBool("Setting", "DisplayMyStockKindBar", true));
  ASSERT_TRUE(frm_->RunCommand("ActionDisplayMyStockKindBar"));
  settle_and_check(true);
}

// A user plate made in the plate dialog (stored, then the set's notice) gets
// its button; the band, hidden while empty, shows it on the cool bar's row,
// inside the window.
TEST_F(MainIdleTest, AUserPlateFromTheDialogGetsItsButtonOnTheShownBand) {
  GetStockManager().AddStockByCode(22, "广银国湖", 0);
  // The tool bars pinned (auto-hidden they leave the window when it opens).
  ASSERT_TRUE(frm_->RunCommand("actAutoHideToolBar"));
  frm_->SetBounds(0, 0, 1024, 740);
  frm_->Show();
  frm_->FeatureItemsIdle();
  frm_->IdlePass();
  loop_.PumpUntilIdle();
  ASSERT_FALSE(PlateBand().Visible());
  TUserStockPlate& plates = GetStockPlateManager().UserPlates();
  ASSERT_TRUE(plates.AddStock("AB1", "000022", false));
  plates.Notify();
  frm_->FeatureItemsIdle();
  frm_->IdlePass();
  loop_.PumpUntilIdle();
  TToolBar* bar = frm_->ToolBarByName("MyStockKindBar");
  ASSERT_EQ(bar->ButtonCount(), 1);
  EXPECT_EQ(bar->Buttons()[0]->Caption(), "AB1");
  if (!frm_->BandShown("MyStockKindBar")) {
    ASSERT_TRUE(frm_->RunCommand("ActionDisplayMyStockKindBar"));
  }
  frm_->FeatureItemsIdle();
  frm_->IdlePass();
  loop_.PumpUntilIdle();
  EXPECT_TRUE(PlateBand().Visible());
  const TRect band = PlateBand().BandRect();
  const TToolButton& button = *bar->Buttons()[0];
  const TPoint at = button.ClientToParent({0, 0}, &frm_->CoolBar());
  EXPECT_GT(bar->Width(), 0);
  EXPECT_GE(at.x, band.left);
  EXPECT_LE(at.x + button.Width(), std::min(band.right, frm_->CoolBar().ClientWidth()));
  EXPECT_TRUE(button.Showing());
}

TEST_F(MainIdleTest, ToolStripsFollowTheirCommandsAndChecks) {
  struct Case {
    const char* action;
    const char* strip;
    bool hide_buttons;  // every button of the strip hidden
    bool checked;
    bool action_visible, strip_visible;
  } cases[] = {
      {"actRODO", "tlbRODO", false, true, true, true},
      {"actRODO", "tlbRODO", false, false, true, false},
      {"actZWX", "tlbZWX", true, true, false, false},
      {"actYSS", "tlbYSS", false, true, true, true},
      {"actGPTJ", "tlbGPTJ", false, false, true, false},
      {"actXTBK", "tlbXTBK", false, true, false, false},  // no system plate button yet
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action + std::string(c.checked ? " checked" : ""));
    TToolBar* strip = frm_->ToolBarByName(c.strip);
    ASSERT_NE(strip, nullptr);
    if (c.hide_buttons) {
      for (TToolButton* b : strip->Buttons()) b->SetVisible(false);
    }
    Action(c.action).SetChecked(c.checked);
    frm_->IdlePass();
    EXPECT_EQ(Action(c.action).Visible(), c.action_visible);
    EXPECT_EQ(strip->Visible(), c.strip_visible);
  }
  // A system plate button gives tlbXTBK its command.
  frm_->AddPlateButton(false, "银行", 7, [] {});
  frm_->IdlePass();
  EXPECT_TRUE(Action("actXTBK").Visible());
  EXPECT_TRUE(frm_->ToolBarByName("tlbXTBK")->Visible());

  // The hide-mode marks follow the tool-bar settings.
  TConfigItem_GJL& gjl = GetSysConfig().GetGJL();
  gjl.SetAllHide(true);
  gjl.SetAutoHideToolBar(false);
  frm_->IdlePass();
  EXPECT_TRUE(Action("actAllHideToolBar").Checked());
  EXPECT_FALSE(Action("actAutoHideToolBar").Checked());
}

// The main menu's items of a name, in tree order.
void CollectItemsNamed(TMenuItem& parent, const std::string& name, std::vector<TMenuItem*>& out) {
  for (int i = 0; i < parent.Count(); ++i) {
    if (parent.Items(i)->Name() == name) out.push_back(parent.Items(i));
    CollectItemsNamed(*parent.Items(i), name, out);
  }
}

// A name the pass sets reaches its action and the main menu's first item of
// that name, and a control of that name only when neither exists; holders
// added between passes are found by the next pass.
TEST_F(MainIdleTest, PassSetsTheHoldersOfEachName) {
  TMenuItem& top = frm_->Menu().Items();
  frm_->IdlePass();
  for (const std::string name : {"mDisconnectServer", "mUpdateOnStockDayData"}) {
    SCOPED_TRACE(name);
    TAction* action = frm_->Actions().Find(name);
    if (action == nullptr) action = &frm_->Actions().Add(name);
    action->SetEnabled(true);
    TMenuItem& a = top.Add("a");
    a.SetName(name);
    TMenuItem& b = top.Add("b");
    b.SetName(name);
    std::vector<TMenuItem*> items;
    CollectItemsNamed(top, name, items);
    for (TMenuItem* item : items) item->SetEnabled(true);
    frm_->IdlePass();  // not connected: disabled
    EXPECT_FALSE(action->Enabled());
    ASSERT_GE(items.size(), 2u);
    EXPECT_FALSE(items[0]->Enabled());
    for (size_t i = 1; i < items.size(); ++i) EXPECT_TRUE(items[i]->Enabled()) << i;
    (void)top.Remove(&b);
    (void)top.Remove(&a);
  }
  // "mInnerTools" is hidden by the pass; with no action or item of that
  // name, a control of that name is.
  std::vector<TMenuItem*> items;
  CollectItemsNamed(top, "mInnerTools", items);
  if (frm_->Actions().Find("mInnerTools") == nullptr && items.empty()) {
    TPanel& panel = frm_->Add<TPanel>();
    panel.SetName("mInnerTools");
    EXPECT_TRUE(panel.Visible());
    frm_->IdlePass();
    EXPECT_FALSE(panel.Visible());
  }
}

TEST_F(MainIdleTest, ChartMarksFollowTheKlineViews) {
  frm_.reset();
  RegisterMainViewFactory(TMainView::kKlineStock, [](TMainFrm&, TWinControl* owner) -> std::unique_ptr<TBaseView> {
    return CreateView<TImageDisplayView>(owner, 3);
  });
  RegisterMainViewFactory(TMainView::kKlineIndex, [](TMainFrm&, TWinControl* owner) -> std::unique_ptr<TBaseView> {
    return CreateView<TImageDisplayZsView>(owner, 3);
  });
  frm_ = std::make_unique<TMainFrm>(&screen_, nullptr, &servers_);
  auto* stock = dynamic_cast<TBaseImageView*>(frm_->View(TMainView::kKlineStock));
  auto* index = dynamic_cast<TBaseImageView*>(frm_->View(TMainView::kKlineIndex));
  ASSERT_NE(stock, nullptr);
  ASSERT_NE(index, nullptr);
  TMenuItem& image_items = frm_->ChartPopup("mImagePopupMenu")->Items();
  TMenuItem& volume_items = frm_->ChartPopup("pmZBQH_KXT")->Items();
  // The entry of that name in either popup.
  auto item = [&](const char* name) -> TMenuItem& {
    std::vector<TMenuItem*> todo{&image_items, &volume_items};
    while (!todo.empty()) {
      TMenuItem* m = todo.back();
      todo.pop_back();
      if (m->Name() == name) return *m;
      for (int i = 0; i < m->Count(); ++i) todo.push_back(m->Items(i));
    }
    ADD_FAILURE() << name;
    return image_items;
  };

  // 全屏K线: the stock chart without its real-time panel.
  stock->SetSidePanelVisible(false);
  frm_->IdlePass();
  EXPECT_TRUE(item("yDisplayRealTime").Checked());
  stock->SetSidePanelVisible(true);
  frm_->IdlePass();
  EXPECT_FALSE(item("yDisplayRealTime").Checked());

  // The pane-type entries of both popups mark the active pane's type of the
  // K-line view shown.
  struct Case {
    const char* code;  // shown in mode 0
    int stock_type, index_type;
    std::vector<const char*> checked, unchecked;
  } cases[] = {
      {"600000", 59, 14, {"mniZWLine"}, {"mniMoneyLine", "mniAmountLine"}},
      {"600000", 2, 14, {"mniAmountLine"}, {"mniZWLine", "mniMoneyLine"}},
      {"490001", 2, 14, {"mniMoneyLine"}, {"mniAmountLine", "mniZWLine"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " " + std::to_string(c.stock_type));
    frm_->ShowStockChart(c.code);
    ASSERT_EQ(index->IsVisible(), std::string(c.code) == "490001");
    stock->SetChartType(stock->ActiveIndex(), static_cast<uint8_t>(c.stock_type));
    index->SetChartType(index->ActiveIndex(), static_cast<uint8_t>(c.index_type));
    frm_->IdlePass();
    for (const char* name : c.checked) {
      EXPECT_TRUE(item(name).Checked()) << name;
    }
    for (const char* name : c.unchecked) {
      EXPECT_FALSE(item(name).Checked()) << name;
    }
  }
}

// The pass's index of names is kept while the menus and controls stay as
// they are, and made again when an entry is replaced: the new entry of the
// same name gets the state (a kept index would reach the freed one).
TEST_F(MainIdleTest, NameIndexIsKeptUntilTheMenusChange) {
  frm_->IdlePass();
  const size_t builds = MainIdleIndexBuilds();
  for (int i = 0; i < 5; ++i) frm_->IdlePass();
  EXPECT_EQ(MainIdleIndexBuilds(), builds);

  TMenuItem* old = nullptr;
  std::vector<TMenuItem*> todo{&frm_->Menu().Items()};
  while (!todo.empty() && old == nullptr) {
    TMenuItem* m = todo.back();
    todo.pop_back();
    for (int i = 0; i < m->Count(); ++i) {
      if (m->Items(i)->Name() == "mOneImage") old = m->Items(i);
      todo.push_back(m->Items(i));
    }
  }
  ASSERT_NE(old, nullptr);
  const bool checked = old->Checked();
  TMenuItem* parent = old->Parent();
  const int place = old->MenuIndex();
  parent->Delete(place);
  auto fresh = std::make_unique<TMenuItem>("一图");
  fresh->SetName("mOneImage");
  fresh->SetChecked(!checked);
  TMenuItem& added = parent->Insert(place, std::move(fresh));
  frm_->IdlePass();
  EXPECT_EQ(added.Checked(), checked);
  EXPECT_EQ(MainIdleIndexBuilds(), builds + 1);
  frm_->IdlePass();
  EXPECT_EQ(MainIdleIndexBuilds(), builds + 1);
}

// The rules run when the loop served anything but paints and pushed quotes:
// a key's change shows in the menus in the same turn, also between pushes,
// while a turn after paints and pushes alone leaves them be. The settings
// file, which another program may change, is read again once a second of
// the clock has passed.
TEST_F(MainIdleTest, RulesFollowTheUsersKeyAtOnceAndTheSettingsFileWithinASecond) {
  frm_->Show();
  loop_.PumpUntilIdle();
  std::vector<TMenuItem*> one, two, three, sound;
  CollectItemsNamed(frm_->Menu().Items(), "mOneImage", one);
  CollectItemsNamed(frm_->Menu().Items(), "mTwoImage", two);
  CollectItemsNamed(frm_->Menu().Items(), "mThreeImage", three);
  ASSERT_FALSE(one.empty() || two.empty() || three.empty());
  ASSERT_NE(frm_->ChartPopup("mImagePopupMenu"), nullptr);
  CollectItemsNamed(frm_->ChartPopup("mImagePopupMenu")->Items(), "yHintSound", sound);
  ASSERT_FALSE(sound.empty());
  auto hint_checked = [&] { return sound.front()->Checked(); };
  ASSERT_FALSE(hint_checked());

  // Alt+2: two chart images, marked in the same turn.
  ASSERT_TRUE(screen_.PressKey('2', kSsAlt));
  loop_.PumpUntilIdle();
  EXPECT_TRUE(two.front()->Checked());
  EXPECT_FALSE(one.front()->Checked());

  // Pushed quotes and the paints they bring run no rule: a mark set behind
  // the rules' back stays through them.
  one.front()->SetChecked(true);
  for (int push = 0; push < 3; ++push) {
    loop_.PostThreadTask([&] {
      MessageLoop::Current()->NoteViewOnlyWork();
      frm_->Invalidate();
    });
    loop_.PumpUntilIdle();
  }
  EXPECT_TRUE(one.front()->Checked());
  // The next key, between two pushes, runs them all again.
  loop_.PostThreadTask([] { MessageLoop::Current()->NoteViewOnlyWork(); });
  ASSERT_TRUE(screen_.PressKey('3', kSsAlt));
  loop_.PostThreadTask([] { MessageLoop::Current()->NoteViewOnlyWork(); });
  loop_.PumpUntilIdle();
  EXPECT_TRUE(three.front()->Checked());
  EXPECT_FALSE(two.front()->Checked());
  EXPECT_FALSE(one.front()->Checked());

  // Another program turns the sound on in the file: read at the first turn
  // kIdleSettingsMs after the last read, pushes or not.
  const std::string ini = GetSysConfig().IniFile().FileName();
  std::string text;
  {
    std::ifstream in(ini, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_EQ(text.find("HintSound"), std::string::npos);
  const size_t section = text.find("[Setting]");
  if (section == std::string::npos) {
    text += "\n[Setting]\nHintSound=1\n";
  } else {
    text.insert(text.find('\n', section) + 1, "HintSound=1\n");
  }
  {
    std::ofstream out(ini, std::ios::binary | std::ios::trunc);
    out << text;
    ASSERT_TRUE(out.good());
  }
  auto push = [&] {
    loop_.PostThreadTask([&] {
      MessageLoop::Current()->NoteViewOnlyWork();
      frm_->Invalidate();
    });
    loop_.PumpUntilIdle();
  };
  clock_.Advance(TMainFrm::kIdleSettingsMs - 1);
  push();
  EXPECT_FALSE(hint_checked());
  clock_.Advance(1);
  push();
  EXPECT_TRUE(hint_checked());
}

}  // namespace
}  // namespace qa::app
