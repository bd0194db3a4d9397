// The main window's cool bar: the bands and their rows, the band and
// tool-bar toggles with their keys, hide-all and auto-hide with fake pointer
// positions, the disclaimer's first tick, the navigation buttons and the
// band layout kept across windows.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/Forms.h"
#include "app/Globals.h"
#include "app/MainFrm.h"
#include "app/Shutdown.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/ViewSections.h"
#include "platform/Clock.h"
#include "platform/Conventions.h"
#include "platform/IniFile.h"
#include "platform/Loop.h"
#include "platform/gfx/Actions.h"
#include "platform/gfx/Form.h"
#include "platform/gfx/Menus.h"
#include "platform/gfx/Screen.h"
#include "platform/gfx/ToolBars.h"
#include "quote/GlobalAccessors.h"
#include "quote/ServerInfoList.h"
#include "tests/support/TempDir.h"

namespace qa::app {
namespace {

TControl* FindNamed(const TWinControl& parent, std::string_view name) {
  for (int i = 0; i < parent.ControlCount(); ++i) {
    TControl* c = parent.Controls(i);
    if (c->Name() == name) return c;
    if (const auto* w = dynamic_cast<const TWinControl*>(c)) {
      if (TControl* found = FindNamed(*w, name)) return found;
    }
  }
  return nullptr;
}

class MainBarsTest : public ::testing::Test {
 protected:
  MainBarsTest() {
    dir_.Write("QaStock.ini", "[Server]\nAutoConnect=0\n");
    Make();
  }
  ~MainBarsTest() override {
    frm_.reset();
    UnregisterFormClass("TLicenseFrm");
    ShutdownHooks().save_tool_bars = nullptr;
    MutableStartupSettings().display_license = true;
    FreeGlobalConfigs();
  }
  void Make() {
    frm_.reset();
    frm_ = std::make_unique<TMainFrm>(&screen_, nullptr, &servers_);
    frm_->SetBounds(0, 0, 1200, 760);
  }
  TCoolBand* BandOf(const char* control) const {
    return frm_->CoolBar().FindBand(frm_->ToolBarByName(control));
  }
  TIniFile& Ini() const { return GetSysConfig().IniFile(); }
  bool Run(const char* action) const { return frm_->Actions().Find(action)->Execute(); }

  test::TempDir dir_{true};
  FakeClock clock_{*conv::YmdToDate(20240628) + 10.0 / 24};
  ScopedClock scoped_{clock_};
  MessageLoop loop_;
  TScreen screen_{1280, 800};
  TServerInfoList servers_;
  std::unique_ptr<TMainFrm> frm_;
};

TEST_F(MainBarsTest, BandsInDesignOrderWithTheirRowsAndSizes) {
  struct Case {
    const char* control;
    bool new_row;
    int min_height, min_width;
  } cases[] = {
      {"ToolBar1", true, 53, 1200},     {"FuQuanBar", false, 53, 43}, {"tlbZNJG", true, 53, 600},
      {"tlbTSLM", true, 53, 275},       {"ToolBar2", true, 25, 397},  {"ZxListBar", true, 21, 449},
      {"DxListBar", false, 21, 449},    {"StockClassBar", true, 21, 505}, {"ViewBar", false, 21, 170},
      {"tlbJBGJ", true, 20, 110},       {"tlbRODO", false, 20, 280},  {"tlbJXSS", false, 20, 300},
      {"tlbZWX", true, 20, 530},        {"tlbYSS", false, 20, 340},   {"tlbGPSS", true, 20, 450},
      {"tlbGPTJ", true, 20, 700},       {"tlbXTBK", true, 20, 0},     {"MyStockKindBar", false, 20, 0},
  };
  TCoolBar& bar = frm_->CoolBar();
  ASSERT_EQ(bar.BandCount(), static_cast<int>(std::size(cases)));
  for (int i = 0; i < bar.BandCount(); ++i) {
    const Case& c = cases[i];
    TCoolBand& band = *bar.Band(i);
    SCOPED_TRACE(c.control);
    EXPECT_EQ(band.Control()->Name(), c.control);
    EXPECT_EQ(band.Break(), c.new_row || i == 0);
    EXPECT_EQ(band.MinHeight(), c.min_height);
    EXPECT_EQ(band.MinWidth(), c.min_width);
    // A shown band's row is at least as high as the table asks.
    if (band.Visible()) {
      EXPECT_GE(band.BandRect().Height(), c.min_height);
    }
  }
  // The date button and the hotline sit on ToolBar2; large buttons carry
  // pictures of our own.
  EXPECT_EQ(FindNamed(*frm_, "DatePanel")->Parent(), frm_->ToolBarByName("ToolBar2"));
  EXPECT_TRUE(SaveControlToPng(bar, dir_.Sub("coolbar.png")));
  // Without a number the hotline is left out.
  EXPECT_FALSE(FindNamed(*frm_, "btnTel")->Visible());
  Ini().WriteString("Setting", "ServiceTel", "400-000-0000");
  Make();
  EXPECT_TRUE(FindNamed(*frm_, "btnTel")->Visible());
  EXPECT_EQ(FindNamed(*frm_, "btnTel")->Caption(), "客服热线：400-000-0000");
}

TEST_F(MainBarsTest, BandTogglesWriteTheirKeysAndAMissingBandWritesTheFlagUnchanged) {
  struct Case {
    const char* action;
    const char* control;
    const char* key;
  } cases[] = {
      {"ActionDisplayStockClass", "StockClassBar", "DisplayStockClass"},
      {"ActionDisplayDateTitle", "ToolBar2", "DisplayDateTitle"},
      {"ActionDisplayFuQuan", "FuQuanBar", "DisplayFuQuanBar"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Run(c.action)) << c.action;
    EXPECT_FALSE(BandOf(c.control)->Visible()) << c.control;
    EXPECT_FALSE(Ini().ReadBool("Setting", c.key, true)) << c.key;
    ASSERT_TRUE(Run(c.action));
    EXPECT_TRUE(BandOf(c.control)->Visible()) << c.control;
    EXPECT_TRUE(Ini().ReadBool("Setting", c.key, false)) << c.key;
  }
  // Without its band the toggle changes nothing and writes the flag as it is.
  frm_->CoolBar().DeleteBand(BandOf("ViewBar")->Index());
  Ini().WriteBool("Setting", "DisplayViewBar", false);
  ASSERT_TRUE(Run("ActionDisplayViewBar"));
  EXPECT_TRUE(Ini().ReadBool("Setting", "DisplayViewBar", false));
  EXPECT_TRUE(frm_->BandShown("ViewBar"));
}

TEST_F(MainBarsTest, AToolBarToggleInAHiddenBandChangesOnlyTheToolBarAndItsKey) {
  BandOf("tlbZWX")->SetVisible(false);
  ASSERT_TRUE(Run("actZWX"));
  EXPECT_FALSE(frm_->ToolBarByName("tlbZWX")->Visible());
  EXPECT_FALSE(Ini().ReadBool("ToolBar", "ZWX", true));
  EXPECT_FALSE(BandOf("tlbZWX")->Visible());
  ASSERT_TRUE(Run("actZWX"));
  EXPECT_TRUE(frm_->ToolBarByName("tlbZWX")->Visible());
  EXPECT_TRUE(Ini().ReadBool("ToolBar", "ZWX", false));
  EXPECT_FALSE(BandOf("tlbZWX")->Visible());
}

TEST_F(MainBarsTest, AutoHideByThePointerAndHideAll) {
  TCoolBar& bar = frm_->CoolBar();
  frm_->CoolBarTimerTick({2000, 2000});  // the first tick: the disclaimer step
  ASSERT_TRUE(GetSysConfig().GetGJL().GetAutoHideToolBar());
  const TPoint bottom = bar.ClientToScreen({10, bar.Height()});
  const TPoint menu = frm_->Menu().Bar()->ClientToScreen({5, 5});
  struct Case {
    const char* what;
    TPoint pointer;
    bool start_visible, want_visible;
  } cases[] = {
      {"outside the window", {1250, 100}, true, false},
      {"6 px below the bar", {bottom.x, bottom.y + 6}, true, false},
      {"5 px below the bar", {bottom.x, bottom.y + 5}, true, true},
      {"over the bar", {bottom.x, bottom.y - 3}, true, true},
      {"over the menu bar", menu, false, true},
      {"above the window's top", {100, -10}, false, true},
  };
  for (const Case& c : cases) {
    bar.SetVisible(c.start_visible);
    frm_->CoolBarTimerTick(c.pointer);
    EXPECT_EQ(bar.Visible(), c.want_visible) << c.what;
  }
  // Hide-all: hidden at once, and the menu bar does not bring it back.
  ASSERT_TRUE(Run("actAllHideToolBar"));
  EXPECT_TRUE(Ini().ReadBool("ToolBar", "AllHide", false));
  EXPECT_FALSE(bar.Visible());
  frm_->CoolBarTimerTick(menu);
  frm_->CoolBarCursorRule(menu, true);
  EXPECT_FALSE(bar.Visible());
  // Neither mode: shown and aligned again.
  ASSERT_TRUE(Run("actAllHideToolBar"));
  ASSERT_TRUE(Run("actAutoHideToolBar"));
  EXPECT_FALSE(Ini().ReadBool("Setting", "AutoHideToolBar", true));
  EXPECT_TRUE(bar.Visible());
  EXPECT_EQ(bar.Align(), TAlign::kTop);
  frm_->CoolBarTimerTick({1250, 100});
  EXPECT_TRUE(bar.Visible());
}

// With the default auto-hide the window opens without its tool bars: the
// display area takes the top, and a resize hides a bar the pointer called
// back. Pinned bars stay across a resize and keep the top.
TEST_F(MainBarsTest, AutoHiddenBarsLeaveTheTopWhenTheWindowOpensOrResizes) {
  ASSERT_TRUE(GetSysConfig().GetGJL().GetAutoHideToolBar());
  TCoolBar& bar = frm_->CoolBar();
  auto* display = FindNamed(*frm_, "pnlDisplay");
  ASSERT_NE(display, nullptr);
  const int below_menu = frm_->Menu().Bar()->Top() + frm_->Menu().Bar()->Height();
  frm_->Show();
  EXPECT_FALSE(bar.Visible());
  EXPECT_EQ(bar.Align(), TAlign::kNone);
  EXPECT_EQ(display->Top(), below_menu);
  // Called back over the menu bar, it lies over the display; a resize hides it.
  frm_->CoolBarTimerTick(frm_->Menu().Bar()->ClientToScreen({5, 5}));
  ASSERT_TRUE(bar.Visible());
  EXPECT_EQ(display->Top(), below_menu);
  frm_->SetBounds(0, 0, 1100, 740);
  EXPECT_FALSE(bar.Visible());
  EXPECT_EQ(display->Top(), below_menu);
  // Pinned: shown on top of the display area, also after a resize.
  ASSERT_TRUE(Run("actAutoHideToolBar"));
  frm_->SetBounds(0, 0, 1200, 800);
  EXPECT_TRUE(bar.Visible());
  EXPECT_EQ(bar.Align(), TAlign::kTop);
  EXPECT_EQ(display->Top(), below_menu + bar.Height());
}

TEST_F(MainBarsTest, AutoHiddenBarComesBackOverTheDisplayAtTheClientWidth) {
  TCoolBar& bar = frm_->CoolBar();
  frm_->CoolBarTimerTick({2000, 2000});  // the first tick: the disclaimer step
  ASSERT_TRUE(GetSysConfig().GetGJL().GetAutoHideToolBar());
  auto* display = FindNamed(*frm_, "pnlDisplay");
  ASSERT_NE(display, nullptr);
  const TPoint menu = frm_->Menu().Bar()->ClientToScreen({5, 5});
  frm_->CoolBarTimerTick({1250, 100});  // outside: hidden
  ASSERT_FALSE(bar.Visible());
  const int display_top = display->Top();
  for (int width : {1000, 1180, 900}) {
    SCOPED_TRACE(width);
    frm_->SetBounds(0, 0, width, 760);
    frm_->CoolBarTimerTick(menu);
    EXPECT_TRUE(bar.Visible());
    EXPECT_EQ(bar.Align(), TAlign::kNone);
    EXPECT_EQ(bar.Width(), frm_->ClientWidth());
    EXPECT_GT(bar.Height(), 0);
    // Over the display area, which keeps its place, and on top of it.
    EXPECT_EQ(display->Top(), display_top);
    EXPECT_EQ(frm_->ControlAtPos(bar.ClientToParent({20, bar.Height() - 2}, frm_.get())), &bar);
    const TPoint below = bar.ClientToScreen({10, bar.Height() + 6});
    frm_->CoolBarTimerTick(below);
    EXPECT_FALSE(bar.Visible());
  }
}

TEST_F(MainBarsTest, TheFirstTickShowsTheDisclaimerOnlyWhenAsked) {
  int asked = 0;
  RegisterFormClass("TLicenseFrm", [&asked](const std::string&) -> std::unique_ptr<TCustomForm> {
    ++asked;
    return nullptr;
  });
  for (bool display : {false, true}) {
    MutableStartupSettings().display_license = display;
    Make();
    EXPECT_FALSE(frm_->LicenseShown());
    frm_->CoolBarTimerTick({10, 10});
    EXPECT_TRUE(frm_->LicenseShown());
    frm_->CoolBarTimerTick({10, 10});  // once per run
    EXPECT_EQ(asked, display ? 1 : 0);
    EXPECT_TRUE(frm_->Timer("yHideCoolBarTimer").Enabled());
  }
}

// The pointer look runs only while the pointer may matter: in a hiding mode
// while the bar shows or the pointer is over the caption. Elsewhere input
// runs the idle pass, which starts the look again when the pointer moved;
// an idle program with the bar hidden is not woken by it.
TEST_F(MainBarsTest, ThePointerLookRunsOnlyWhileThePointerMayMatter) {
  MutableStartupSettings().display_license = false;
  Make();
  TCoolBar& bar = frm_->CoolBar();
  TTimer& look = frm_->Timer("yHideCoolBarTimer");
  ASSERT_TRUE(GetSysConfig().GetGJL().GetAutoHideToolBar());
  const TPoint menu = frm_->Menu().Bar()->ClientToScreen({5, 5});
  const TPoint client = {600, 600};
  struct Step {
    const char* what;
    TPoint pointer;
    bool input;  // the pointer came through the window: an idle pass
    bool want_bar, want_look;
  } steps[] = {
      {"the first tick, the pointer outside: hidden, the look stops", {1250, 700}, false, false, false},
      {"no input: nothing looks", menu, false, false, false},
      {"moved over the menu bar: shown, looking on", menu, true, true, true},
      {"down into the window: hidden, stopped", client, true, false, false},
      {"an idle pass after a message, the pointer where it was: nothing looks", client, true, false, false},
      {"up over the caption: shown, looking on", {100, -10}, true, true, true},
      {"away from the window: hidden, stopped", {1250, 700}, false, false, false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    (void)screen_.MouseMove(s.pointer.x, s.pointer.y);
    if (s.input) frm_->IdlePass();
    loop_.AdvanceClock(look.Interval());
    EXPECT_EQ(bar.Visible(), s.want_bar);
    EXPECT_EQ(look.Enabled(), s.want_look);
  }
  // Without a hiding mode input starts no look.
  ASSERT_TRUE(Run("actAutoHideToolBar"));
  frm_->IdlePass();
  loop_.AdvanceClock(look.Interval());
  EXPECT_TRUE(bar.Visible());
  EXPECT_FALSE(look.Enabled());
  (void)screen_.MouseMove(menu.x, menu.y);
  frm_->IdlePass();
  EXPECT_FALSE(look.Enabled());
}

TEST_F(MainBarsTest, NavigationButtonsFollowTheViewMode) {
  struct Case {
    int mode;
    bool back, forward, ret;
    const char* image_caption;
  } cases[] = {
      {kModeKline, true, true, true, "数据"},
      {kModeDayData, false, false, true, "图形"},
      {kModeMinute, false, false, false, "图形"},  // keeps its last state
      {kModeKline, true, true, true, "数据"},
      {kModeF10, false, false, false, "数据"},
  };
  for (const Case& c : cases) {
    frm_->SetViewMode(c.mode);
    frm_->UpdateNavigationButtons();
    EXPECT_EQ(frm_->ToolButtonByName("tbtn_ActionPageBack")->Enabled(), c.back) << c.mode;
    EXPECT_EQ(frm_->ToolButtonByName("tbtn_ActionPageForward")->Enabled(), c.forward) << c.mode;
    EXPECT_EQ(frm_->ToolButtonByName("tbtn_Back")->Enabled(), c.ret) << c.mode;
    EXPECT_EQ(frm_->ToolButtonByName("tbtn_ActionStockData")->Caption(), c.image_caption) << c.mode;
  }
}

TEST_F(MainBarsTest, TheBandLayoutIsKeptByControlNameAcrossWindows) {
  TCoolBar& bar = frm_->CoolBar();
  BandOf("ViewBar")->SetIndex(2);
  BandOf("ViewBar")->SetBreak(true);
  // Saved through the program's end.
  ASSERT_TRUE(ShutdownHooks().save_tool_bars);
  ShutdownHooks().save_tool_bars(Ini());
  EXPECT_EQ(Ini().ReadString("CoolBar2", "Name", ""), "ViewBar");
  EXPECT_EQ(bar.BandCount(), 18);
  Make();
  EXPECT_EQ(BandOf("ViewBar")->Index(), 2);
  EXPECT_TRUE(BandOf("ViewBar")->Break());
  EXPECT_EQ(frm_->CoolBar().Band(0)->Control()->Name(), "ToolBar1");
}

TEST_F(MainBarsTest, ButtonsRunTheirActionsAndTheSignalButtonsAreNamed) {
  // A button whose action is missing takes the not-available path.
  TToolButton* kkw = frm_->ToolButtonByName("tbtn_actKKW");
  ASSERT_NE(kkw, nullptr);
  EXPECT_FALSE(kkw->Visible());
  TToolButton* fuquan = frm_->ToolButtonByName("tbtn_ActionFuQuan");
  ASSERT_NE(fuquan, nullptr);
  EXPECT_EQ(fuquan->Action(), frm_->Actions().Find("ActionFuQuan"));
  EXPECT_TRUE(IsSignalToolButton(frm_->ToolButtonByName("tbtn_actZNM")));
  EXPECT_FALSE(IsSignalToolButton(fuquan));
  EXPECT_EQ(frm_->ToolButtonByName("tbtn_IndexChart_399001")->Tag(), 399001);
  // The cool bar's popup lists the toggles in order.
  TPopupMenu& popup = frm_->ToolbarPopup();
  EXPECT_EQ(popup.Items().Items(0)->Caption(), "常用工具");
  EXPECT_EQ(popup.Items().Items(popup.Items().Count() - 1)->Caption(), "全部隐藏");
  EXPECT_NE(popup.Items().Find("股票资讯"), nullptr);
  // The user-plate band goes while it holds no button.
  frm_->HideEmptyPlateBand();
  EXPECT_FALSE(BandOf("MyStockKindBar")->Visible());
  EXPECT_FALSE(frm_->BandShown("MyStockKindBar"));
  TToolButton& plate = frm_->AddPlateButton(false, "银行", 7, [] {});
  EXPECT_EQ(plate.Parent(), frm_->ToolBarByName("tlbXTBK"));
  EXPECT_EQ(plate.Tag(), 7);
}

}  // namespace
}  // namespace qa::app
