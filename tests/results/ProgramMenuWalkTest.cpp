// The main window with everything the program installs at start-up (the
// signal folder, the searches, the result windows and the web services, as
// QaStock.exe's entry does): a walk over every menu entry, action, tool
// button and popup entry, none of which may answer with the not-available
// box; the good-news page of the window's timer.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <typeinfo>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/Features.h"
#include "app/Forms.h"
#include "app/MainFrm.h"
#include "app/MainMenuTable.h"
#include "app/Globals.h"
#include "app/GlobalsRun.h"
#include "app/MainViews.h"
#include "app/MyStocks.h"
#include "app/PopupMenus.h"
#include "app/Shutdown.h"
#include "app/Startup.h"
#include "chart/ResultWindowLaunchers.h"
#include "core/Globals.h"
#include "core/Log.h"
#include "core/StockManager.h"
#include "platform/Clock.h"
#include "platform/Conventions.h"
#include "platform/Loop.h"
#include "platform/Process.h"
#include "platform/Threads.h"
#include "platform/gfx/Actions.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Display.h"
#include "platform/gfx/Event.h"
#include "platform/gfx/Form.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/LayoutCheck.h"
#include "platform/gfx/Menus.h"
#include "platform/gfx/Screen.h"
#include "platform/gfx/ToolBars.h"
#include "platform/gfx/WebBrowser.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/SystemSections.h"
#include "core/settings/ViewSections.h"
#include "platform/IniFile.h"
#include "platform/gfx/StdControls.h"
#include "quote/DataManager.h"
#include "quote/GlobalAccessors.h"
#include "quote/QuoteStores.h"
#include "quote/ServerInfoList.h"
#include "results/MessageToast.h"
#include "results/ResultsInstall.h"
#include "search/SearchInstall.h"
#include "signals/SignalsInstall.h"
#include "tests/support/TempDir.h"
#include "views/GridStyles.h"
#include "views/NewInformationFrm.h"
#include "web/WebInstall.h"

namespace qa::results {
namespace program_menu_walk_test {
namespace {

int ProgramWalkStarter(const std::string&, const std::vector<std::string>&) { return 1; }

class InstalledProgramTest : public ::testing::Test {
 protected:
  // As the program's entry does, before any window and without a loop (the
  // web services' clean timer belongs to the program's loop, which a test
  // has not).
  static void SetUpTestSuite() {
    signals::InstallSignals();
    search::InstallSearches();
    InstallResultWindows();
    web::InstallWebServices();
  }

  InstalledProgramTest() {
    dir_.Write("QaStock.ini", "[Server]\nAutoConnect=0\n[Setting]\nCalculator=my-calc\n");
    saved_cwd_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
    app::StartUp(false);
    // The disclaimer was read at an earlier start.
    app::MutableStartupSettings().display_license = false;
    app::RegisterBuiltInMainViews();
    (void)LoadProcessGridStyles(dir_.path(), nullptr);
    SetProcessStarter(&ProgramWalkStarter);
    frm_ = std::make_unique<app::TMainFrm>(&screen_, nullptr, &servers_);
    frm_->SetBounds(0, 0, 1200, 760);
  }
  ~InstalledProgramTest() override {
    app::ShutdownHooks().confirm_exit = nullptr;
    ProgramStopEvent().Reset();
    frm_.reset();
    // As the program's end: the windows go while the settings are there.
    app::FreeScreenForms(screen_, loop_);
    SetProcessStarter(nullptr);
    for (int i = 0; i < app::kMainViewCount; ++i) {
      app::RegisterMainViewFactory(static_cast<app::TMainView>(i), nullptr);
    }
    FreeNewInformationFrm();
    app::MutableStartupSettings().display_license = true;
    app::ShutDown();
    FreeProcessGridStyles();
    FreeDataManager();
    FreeQuoteStores();
    std::filesystem::current_path(saved_cwd_);
  }

  // True when running `run` showed the not-available box.
  bool ShowsTheBox(const std::function<void()>& run) {
    const size_t shown = script_.Log().size();
    run();
    loop_.PumpUntilIdle();
    for (size_t i = shown; i < script_.Log().size(); ++i) {
      const auto& e = script_.Log()[i];
      if (e.kind == "box" && e.text.starts_with(app::kNotAvailableText)) return true;
    }
    return false;
  }

  // Runs every menu entry, action, tool button and popup entry of the main
  // window through `visit` (a name for messages and the run).
  void WalkEveryEntry(const std::function<void(const std::string&, const std::function<void()>&)>& visit) {
    for (const app::TMainMenuRow& r : app::MainMenuRows()) {
      const std::string name = r.name;
      if (r.cmd == app::TMenuCmd::kSubmenu || name == "mExitSystem") continue;
      TMenuItem* item = frm_->MainMenuItem(r.name);
      ASSERT_NE(item, nullptr) << name;
      visit("menu " + name, [&] { item->Click(); });
    }
    for (int i = 0; i < frm_->Actions().Count(); ++i) {
      TAction& a = frm_->Actions().Actions(i);
      // Hidden actions (with every entry and button bound to them) are out
      // of the user's reach.
      if (a.Name() == "ActionExit" || app::MainActionHidden(a.Name())) continue;
      visit("action " + a.Name(), [&] { (void)frm_->RunCommand(a.Name()); });
    }
    TCoolBar& bar = frm_->CoolBar();
    for (int b = 0; b < bar.BandCount(); ++b) {
      auto* tools = dynamic_cast<TToolBar*>(bar.Band(b)->Control());
      if (tools == nullptr) continue;
      // Every button a user can click, as the user clicks it (bound to an
      // action or running its own command with its Tag).
      for (TToolButton* button : tools->Buttons()) {
        if (!button->Visible() || !button->Enabled()) continue;
        visit("button " + tools->Name() + "/" + button->Caption(), [&] { ClickButton(*button); });
      }
    }
    std::vector<std::pair<std::string, TPopupMenu*>> popups = {
        {"list", &frm_->ListPopup(false)}, {"realtime-list", &frm_->ListPopup(true)}, {"toolbar", &frm_->ToolbarPopup()}};
    for (std::string_view name : app::PopupMenuNames()) {
      if (TPopupMenu* p = frm_->ChartPopup(name)) popups.emplace_back(std::string(name), p);
    }
    std::function<void(const std::string&, TMenuItem&)> walk = [&](const std::string& where, TMenuItem& parent) {
      for (int i = 0; i < parent.Count(); ++i) {
        TMenuItem& item = *parent.Items(i);
        if (item.Count() > 0) {
          walk(where, item);
          continue;
        }
        if (!item.Visible() || item.Caption() == "-") continue;
        visit("popup " + where + "/" + item.Name(), [&] { item.Click(); });
      }
    };
    for (auto& [where, popup] : popups) walk(where, popup->Items());
  }

  // A tool button's click as the tool bar gives it (the press and the
  // release on the button; the window need not be on the screen).
  static void ClickButton(TToolButton& button) {
    Event down{EventType::kMouseDown, button.Width() / 2, button.Height() / 2};
    Event up = down;
    up.type = EventType::kMouseUp;
    (void)button.HandleEvent(down);
    (void)button.HandleEvent(up);
  }

  test::TempDir dir_{true};
  std::filesystem::path saved_cwd_;
  FakeClock clock_{*conv::YmdToDate(20240628) + 10.0 / 24};
  ScopedClock scoped_{clock_};
  MessageLoop loop_;
  TScreen screen_{1280, 800};
  TServerInfoList servers_;
  DialogScript script_;
  std::unique_ptr<app::TMainFrm> frm_;
};

std::string Joined(const std::set<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out += " " + n;
  return out;
}

TEST_F(InstalledProgramTest, NoEntryOfTheInstalledProgramShowsTheBox) {
  std::set<std::string> boxes;
  WalkEveryEntry([&](const std::string& what, const std::function<void()>& run) {
    if (ShowsTheBox(run)) boxes.insert(what);
  });
  EXPECT_TRUE(boxes.empty()) << "entries on the not-available box:" << Joined(boxes);
}

// Every command a tool button, a main-menu entry or a key names is one the
// installed program runs.
TEST_F(InstalledProgramTest, EveryCommandNamedByAButtonEntryOrKeyIsRegistered) {
  std::string missing;
  for (const std::string& m : frm_->CommandsNotRegistered()) missing += "\n  " + m;
  EXPECT_TRUE(missing.empty()) << "commands nothing runs:" << missing;
}

TControl* FindControl(const TWinControl& parent, const std::function<bool(const TControl&)>& is) {
  for (int i = 0; i < parent.ControlCount(); ++i) {
    TControl* c = parent.Controls(i);
    if (is(*c)) return c;
    if (const auto* w = dynamic_cast<const TWinControl*>(c)) {
      if (TControl* found = FindControl(*w, is)) return found;
    }
  }
  return nullptr;
}

// 取消 or Escape on the three search dialogs whose hits become the list
// keeps the user's list, and nothing of a running search shows meanwhile.
TEST_F(InstalledProgramTest, CancelOrEscapeOnASearchDialogKeepsTheList) {
  for (const char* code : {"600000", "000001", "600036"}) {
    (void)GetStockManager().AddOrUpdate(code, std::string("S") + code, 0);
  }
  frm_->Show();
  frm_->ShowBoardList(100);
  const std::vector<std::string> list = frm_->GetListCodes();
  ASSERT_EQ(list.size(), 3u);
  struct Case {
    const char* command;
    const char* dialog;
  } cases[] = {{"mZxTrendQuery", "澜岳趋势状态组合列表"},
               {"mDxTrendQuery", "澜岳趋势状态组合列表"},
               {"actRODO_SS", "搜索dozu图条件"},
               {"ActionSearch1", "域加级别搜索"}};
  for (const Case& c : cases) {
    for (const bool escape : {false, true}) {
      SCOPED_TRACE(std::string(c.command) + (escape ? " Escape" : " 取消"));
      const uint64_t answer = script_.AnswerForm([&](TCustomForm& form) {
        EXPECT_EQ(form.Caption(), c.dialog);
        TControl* stop = FindControl(*frm_, [](const TControl& x) { return x.Name() == "yStopSearch"; });
        ASSERT_NE(stop, nullptr);
        EXPECT_FALSE(stop->Visible()) << "停止 shows before OK";
        EXPECT_EQ(frm_->GetListCodes(), list);
        if (escape) {
          EXPECT_TRUE(screen_.PressKey(kVkEscape));
        } else {
          auto* cancel = dynamic_cast<TButton*>(FindControl(form, [](const TControl& x) {
            const auto* b = dynamic_cast<const TButton*>(&x);
            return b != nullptr && b->Visible() && b->Cancel();
          }));
          ASSERT_NE(cancel, nullptr) << "a cancel button";
          EXPECT_EQ(cancel->Caption(), "取消");
          const TPoint at = cancel->ClientToScreen({cancel->Width() / 2, cancel->Height() / 2});
          EXPECT_TRUE(screen_.Click(at.x, at.y));
        }
        EXPECT_EQ(form.ModalResult(), kMrCancel);
      });
      EXPECT_TRUE(frm_->RunCommand(c.command));
      loop_.PumpUntilIdle();
      EXPECT_FALSE(script_.Withdraw(answer)) << "the dialog came";
      EXPECT_EQ(frm_->GetListCodes(), list);
      EXPECT_FALSE(frm_->ScanRunning());
    }
  }
  EXPECT_EQ(script_.Unscripted(), 0);
  frm_->Hide();
  GetStockManager().ClearStocks();
}

// Escape is each dialog's cancel button and Enter its default button, with
// the focus where the dialog puts it.
TEST_F(InstalledProgramTest, DialogsTakeEscapeAsCancelAndEnterAsTheirDefault) {
  struct Case {
    const char* cls;
    const char* caption;
    bool enter;            // Enter closes it with OK
    int escape = kMrCancel;  // what Escape closes it with
  } cases[] = {
      {"TColorOptionFrm", "颜色设置", true},        {"TSetKLineNumberFrm", "K线数量设定", true},
      {"TFrmGXHSJTB", "个性化数据同步", false},      {"TFrmGPSJXZRQ", "下载历史数据", true},
      {"TDownLoadHistoryFrm", "下载历史数据", true}, {"TSelectDataDateFrm", "选择股票历史数据日期", true},
      {"TSetStockDataFrm", "添加数据", false},
      // Its one button, 关闭, is both: it closes having read the check box.
      {"TLicenseFrm", "澜岳公司免责声明", true, kMrOk},
  };
  for (const Case& c : cases) {
    for (const uint16_t key : {kVkEscape, kVkReturn}) {
      if (key == kVkReturn && !c.enter) continue;
      SCOPED_TRACE(std::string(c.cls) + (key == kVkEscape ? " Escape" : " Enter"));
      std::unique_ptr<TCustomForm> form = app::MakeForm(c.cls);
      ASSERT_NE(form, nullptr);
      EXPECT_EQ(form->Caption(), c.caption);
      const uint64_t answer = script_.AnswerForm([&](TCustomForm&) { EXPECT_TRUE(screen_.PressKey(key)); });
      EXPECT_EQ(form->ShowModal(), key == kVkEscape ? c.escape : kMrOk);
      EXPECT_FALSE(script_.Withdraw(answer));
    }
  }
  // 盈亏计算 (Enter steps through its fields): Escape closes it.
  frm_->Show();
  const uint64_t calc = script_.AnswerForm([&](TCustomForm& f) {
    EXPECT_EQ(f.Caption(), "盈亏计算");
    EXPECT_TRUE(screen_.PressKey(kVkEscape));
    EXPECT_NE(f.ModalResult(), kMrNone);
  });
  ASSERT_TRUE(frm_->RunCommand("actYKJS"));
  loop_.PumpUntilIdle();
  EXPECT_FALSE(script_.Withdraw(calc)) << "盈亏计算 came";
  EXPECT_EQ(script_.Unscripted(), 0);
  frm_->Hide();
}

// Every form the installed program opens from an entry (its dialogs, result
// windows and boxes, each at the size it opens with) and every form of its
// form list: no control cut off by its parent, over a group's caption or
// over a sibling, no caption cut (LayoutFaults). Every modal one has an
// owner, shown, and stays shown above it after a click on the owner beside
// it (on a desktop: a window of its owner, never loose under it).
TEST_F(InstalledProgramTest, EveryFormItOpensFitsItsControls) {
  std::map<std::string, std::vector<std::string>> faults;  // by form
  std::set<std::string> checked;
  std::set<std::string> modal_checked, unowned;
  auto owned = [&](TCustomForm& form) {
    const std::string key = form.Name() + " \"" + form.Caption() + "\"";
    if (!modal_checked.insert(key).second) return;
    TCustomForm* owner = form.Owner();
    if (owner == nullptr || !owner->Visible()) {
      unowned.insert(key + (owner == nullptr ? " (none)" : " (hidden owner)"));
      return;
    }
    // A point of the owner the form leaves free: a corner.
    const TRect o = owner->BoundsRect(), f = form.BoundsRect();
    for (const TPoint p : {TPoint{o.left + 2, o.bottom - 3}, TPoint{o.right - 3, o.bottom - 3},
                           TPoint{o.left + 2, o.top + 2}, TPoint{o.right - 3, o.top + 2}}) {
      if (f.Contains(p)) continue;
      (void)screen_.Click(p.x, p.y);
      int at_form = -1, at_owner = -1;
      for (int i = 0; i < screen_.FormCount(); ++i) {
        if (screen_.Forms(i) == &form) at_form = i;
        if (screen_.Forms(i) == owner) at_owner = i;
      }
      if (!form.Visible() || at_form < 0 || at_form > at_owner) unowned.insert(key + " (under its owner after a click)");
      return;
    }
  };
  auto check = [&](TCustomForm& form) {
    if (!form.Visible()) return;
    const std::string key = form.Name() + " \"" + form.Caption() + "\"";
    if (!checked.insert(key).second) return;
    for (std::string& f : LayoutFaults(form)) faults[key].push_back(std::move(f));
  };
  const TCustomForm::ModalHook answer = TCustomForm::GetModalHook();
  TCustomForm::SetModalHook([&](TCustomForm& form) {
    check(form);
    owned(form);
    if (answer) answer(form);
  });
  frm_->Show();
  WalkEveryEntry([&](const std::string&, const std::function<void()>& run) {
    run();
    loop_.PumpUntilIdle();
    // The windows an entry leaves open (result windows, tool windows).
    for (int i = 0; i < screen_.FormCount(); ++i) {
      TCustomForm* form = screen_.Forms(i);
      if (form == frm_.get() || !form->Visible()) continue;
      check(*form);
      form->Hide();
    }
  });
  for (const std::string& name : app::FormClassNames()) {
    if (name == "TMainFrm") continue;  // the window the walk runs on
    std::unique_ptr<TCustomForm> form = app::MakeForm(name);
    if (!form) continue;
    form->Show();
    loop_.PumpUntilIdle();
    check(*form);
    form->Hide();
  }
  TCustomForm::SetModalHook(answer);
  frm_->Hide();
  EXPECT_GT(checked.size(), 50u) << "the walk reached the program's forms";
  std::string text;
  for (const auto& [form, lines] : faults) {
    text += "\n" + form + ":";
    for (const std::string& l : lines) text += "\n  " + l;
  }
  EXPECT_TRUE(text.empty()) << "forms that do not fit:" << text;
  EXPECT_GT(modal_checked.size(), 20u) << "the walk reached the program's dialogs";
  EXPECT_TRUE(unowned.empty()) << "modal forms without an owner above which they stay:" << Joined(unowned);
}


// The windows whose layout was mended, opened from their menu entries with
// the main window at the small sizes users run it at: each of them and the
// main window (its bars and the index strip) fit their controls.
TEST_F(InstalledProgramTest, MendedWindowsFitAtSmallWindowSizes) {
  const char* const kEntries[] = {"mniSSXH_GLTJ", "mniJSZT_CK", "mniJJDB", "N57"};
  std::vector<std::string> faults;
  std::set<std::string> opened;
  std::string where;
  auto check = [&](TCustomForm& form) {
    opened.insert(form.Name());
    for (std::string& f : LayoutFaults(form)) faults.push_back(where + " " + form.Name() + ": " + f);
  };
  const TCustomForm::ModalHook answer = TCustomForm::GetModalHook();
  TCustomForm::SetModalHook([&](TCustomForm& form) {
    check(form);
    if (answer) answer(form);
  });
  frm_->Show();
  for (const auto& [width, height] : {std::pair{900, 700}, std::pair{1024, 768}}) {
    where = std::to_string(width) + "x" + std::to_string(height);
    frm_->SetBounds(0, 0, width, height);
    loop_.PumpUntilIdle();
    for (std::string& f : LayoutFaults(*frm_)) faults.push_back(where + " main: " + f);
    for (const char* entry : kEntries) {
      TMenuItem* item = frm_->MainMenuItem(entry);
      ASSERT_NE(item, nullptr) << entry;
      const size_t before = opened.size();
      item->Click();
      loop_.PumpUntilIdle();
      for (int i = 0; i < screen_.FormCount(); ++i) {
        TCustomForm* form = screen_.Forms(i);
        if (form == frm_.get() || !form->Visible()) continue;
        check(*form);
        form->Hide();
      }
      if (width == 900) {
        EXPECT_GT(opened.size(), before) << entry << " opened no window";
      }
    }
  }
  TCustomForm::SetModalHook(answer);
  frm_->Hide();
  std::string text;
  for (const std::string& f : faults) text += "\n  " + f;
  EXPECT_TRUE(faults.empty()) << "windows that do not fit:" << text;
}

// The cool bar pinned (自动隐藏 switched off in its menu) at the window
// widths users run the program at: every band lies inside the bar, nothing
// is drawn past its right edge, and every shown tool button is in the
// user's reach: drawn whole in the bar, or an entry of its band's chevron
// menu. A hidden ToolBar1 button and 复权, clicked or picked from the
// chevron's menu as the user does, run their commands. At 1440 px only
// 智能荐股, a row of 26 buttons wider than the window, hides one.
TEST_F(InstalledProgramTest, PinnedCoolBarKeepsEveryButtonInReachAtSmallWidths) {
  frm_->Show();
  ASSERT_TRUE(GetSysConfig().GetGJL().GetAutoHideToolBar());
  frm_->MainMenuItem("N49")->Click();  // 自动隐藏
  loop_.PumpUntilIdle();
  TCoolBar& bar = frm_->CoolBar();
  ASSERT_TRUE(bar.Visible());
  auto click_at = [&](const TControl& c, TPoint p) {
    const TPoint at = c.ClientToScreen(p);
    EXPECT_TRUE(screen_.Click(at.x, at.y));
  };
  // The chevron's menu as it pops up on the screen.
  auto open_chevron = [&](const TCoolBand& band) -> TMenuWindow* {
    const TRect r = band.ChevronRect();
    click_at(bar, {r.left + r.Width() / 2, r.top + r.Height() / 2});
    TPopupMenu* menu = bar.ChevronMenu();
    return menu != nullptr && menu->WindowCount() == 1 ? menu->Windows(0) : nullptr;
  };
  auto shown_whole = [&](const TToolBar& tools, const TToolButton& b) {
    return b.Width() > 0 && b.BoundsRect().right <= tools.Width() &&
           b.ClientToScreen({b.Width(), 0}).x <= bar.ClientToScreen({bar.ClientWidth(), 0}).x;
  };
  // A button clicked where it shows, else picked from its band's chevron.
  auto reach_and_click = [&](const char* tools_name, const char* caption) {
    TToolBar* tools = frm_->ToolBarByName(tools_name);
    ASSERT_NE(tools, nullptr);
    for (TToolButton* b : tools->Buttons()) {
      if (b->Caption() != caption) continue;
      if (shown_whole(*tools, *b)) {
        click_at(*b, {b->Width() / 2, b->Height() / 2});
        return;
      }
      TCoolBand* band = bar.FindBand(tools);
      ASSERT_FALSE(band->ChevronRect().IsEmpty()) << caption << " is neither shown nor behind a chevron";
      TMenuWindow* menu = open_chevron(*band);
      ASSERT_NE(menu, nullptr) << "no chevron menu";
      for (const TMenuWindow::Entry& e : menu->Entries()) {
        if (e.item->Caption() == caption) {
          click_at(*menu, {e.rect.left + 8, e.rect.top + e.rect.Height() / 2});
          return;
        }
      }
      ADD_FAILURE() << caption << " is not in the chevron's menu";
      (void)screen_.PressKey(kVkEscape);
      return;
    }
    ADD_FAILURE() << "no button " << caption;
  };
  std::vector<std::string> faults, chevrons;
  for (const auto& [width, height] : {std::pair{900, 700}, std::pair{1024, 768}, std::pair{1440, 900}}) {
    const std::string where = std::to_string(width) + "x" + std::to_string(height);
    SCOPED_TRACE(where);
    frm_->SetBounds(0, 0, width, height);
    loop_.PumpUntilIdle();
    for (std::string& f : LayoutFaults(*frm_)) faults.push_back(where + " " + f);
    for (int i = 0; i < bar.BandCount(); ++i) {
      TCoolBand& band = *bar.Band(i);
      auto* tools = dynamic_cast<TToolBar*>(band.Control());
      if (tools == nullptr || !band.Visible() || !tools->Visible()) continue;
      SCOPED_TRACE(tools->Name());
      const TRect r = band.BandRect();
      EXPECT_TRUE(r.left >= 0 && r.left < r.right && r.right <= bar.ClientWidth())
          << "band " << r.left << ".." << r.right << " in a bar " << bar.ClientWidth() << " wide";
      std::set<std::string> want, reached;
      for (TToolButton* b : tools->Buttons()) {
        if (!b->Visible() || b->Style() == TToolButtonStyle::kSeparator || b->Style() == TToolButtonStyle::kDivider) {
          continue;
        }
        want.insert(b->Caption());
        if (shown_whole(*tools, *b)) reached.insert(b->Caption());
      }
      if (!band.ChevronRect().IsEmpty()) {
        chevrons.push_back(where + " " + tools->Name() + ":");
        EXPECT_LE(band.ChevronRect().right, r.right) << "the chevron lies outside its band";
        TMenuWindow* menu = open_chevron(band);
        ASSERT_NE(menu, nullptr) << "the chevron shows no menu";
        for (const TMenuWindow::Entry& e : menu->Entries()) {
          chevrons.back() += " " + e.item->Caption();
          EXPECT_TRUE(reached.insert(e.item->Caption()).second) << e.item->Caption() << " is shown and listed";
        }
        EXPECT_TRUE(screen_.PressKey(kVkEscape));
        EXPECT_EQ(bar.ChevronMenu()->WindowCount(), 0);
      }
      EXPECT_EQ(reached, want) << "buttons out of the user's reach";
    }
    if (width == 1440) continue;
    // 复权 flips the charts' ex-rights setting.
    const bool fuquan = GetSysConfig().GetFXST().GetFuQuan();
    reach_and_click("FuQuanBar", "复权");
    loop_.PumpUntilIdle();
    EXPECT_NE(GetSysConfig().GetFXST().GetFuQuan(), fuquan) << "复权 did not run";
    // 强势股, the last of ToolBar1's buttons but 使用技巧, opens its window.
    std::set<const TCustomForm*> shown;
    for (int i = 0; i < screen_.FormCount(); ++i) {
      if (screen_.Forms(i)->Visible()) shown.insert(screen_.Forms(i));
    }
    EXPECT_FALSE(ShowsTheBox([&] { reach_and_click("ToolBar1", "强势股"); }));
    int opened = 0;
    for (int i = 0; i < screen_.FormCount(); ++i) {
      TCustomForm* form = screen_.Forms(i);
      if (!form->Visible() || shown.count(form) != 0 || screen_.IsPopup(form)) continue;
      ++opened;
      form->Hide();
    }
    EXPECT_EQ(opened, 1) << "强势股 opened no window";
  }
  frm_->Hide();
  std::string text;
  for (const std::string& f : faults) text += "\n  " + f;
  EXPECT_TRUE(faults.empty()) << "controls that do not fit:" << text;
  std::string bands;
  for (const std::string& c : chevrons) bands += "\n  " + c;
  EXPECT_NE(bands.find("\n  1024x768 ToolBar1: 强势股 使用技巧"), std::string::npos) << "bands with a chevron:" << bands;
  // At 1440 px only 智能荐股's 26 buttons (1451 px) are more than a row.
  EXPECT_EQ(bands.substr(bands.find("1440") - 3), "\n  1440x900 tlbZNJG: 牛根搜索") << "bands with a chevron:" << bands;
}

// The desktop of the next test: the pointer where the test puts it, with no
// event to the program (as while a modal dialog holds the pointer's grab).
class PointerDesk : public FormDisplay {
 public:
  PointerDesk() { SetFormDisplay(this); }
  ~PointerDesk() override { SetFormDisplay(nullptr); }
  PointerDesk(const PointerDesk&) = delete;
  PointerDesk& operator=(const PointerDesk&) = delete;
  void FormShown(TCustomForm&) override {}
  void FormHidden(TCustomForm&) override {}
  void FormBoundsChanged(TCustomForm&) override {}
  void FormPainted(TCustomForm&, const std::vector<TRect>&) override {}
  void FormDestroyed(TCustomForm&) override {}
  bool PointerPosition(TPoint* screen_pos) const override {
    *screen_pos = pointer;
    return true;
  }
  TPoint pointer;
};

// The auto-hidden bar, called back over the menu bar, stays while the user
// clicks its 买入预览; while the dialog that opens is up the pointer moves
// down over the main window, whose motion the dialog's grab keeps from it:
// the bar goes all the same, and the main window's picture is repainted
// where it lay.
TEST_F(InstalledProgramTest, AutoHiddenBarGoesWhileADialogIsUpWhenThePointerLeavesIt) {
  PointerDesk desk;
  frm_->Show();
  loop_.PumpUntilIdle();
  ASSERT_TRUE(GetSysConfig().GetGJL().GetAutoHideToolBar());
  TCoolBar& bar = frm_->CoolBar();
  TTimer& look = frm_->Timer("yHideCoolBarTimer");
  auto move = [&](TPoint p) {
    desk.pointer = p;
    (void)screen_.MouseMove(p.x, p.y);
    loop_.PumpUntilIdle();
    loop_.AdvanceClock(look.Interval());
  };
  move(frm_->Menu().Bar()->ClientToScreen({5, 5}));
  ASSERT_TRUE(bar.Visible());
  TToolButton* preview = frm_->ToolButtonByName("tbtn_mZxForecastBuySignal");
  ASSERT_NE(preview, nullptr);
  const TPoint on = preview->ClientToScreen({preview->Width() / 2, preview->Height() / 2});
  move(on);
  ASSERT_TRUE(bar.Visible());
  bool asked = false;
  const uint64_t answer = script_.AnswerForm([&](TCustomForm& dialog) {
    asked = true;
    EXPECT_EQ(dialog.Caption(), "澜岳趋势买入信号预览条件");
    desk.pointer = frm_->ClientToScreen({20, frm_->ClientHeight() - 60});
    loop_.AdvanceClock(look.Interval());
    loop_.PumpUntilIdle();
    EXPECT_FALSE(bar.Visible()) << "the bar stays while the dialog is up";
    // The window's picture is the window as it stands: no bar pixels left.
    TBitmap now;
    RenderControl(*frm_, now);
    const TBitmap& shown = frm_->Surface();
    const TRect area = Bounds(0, bar.Top(), bar.Width(), bar.Height());
    int stale = 0;
    for (int y = area.top; y < area.bottom; y += 2) {
      for (int x = area.left; x < area.right; x += 2) stale += shown.Pixel(x, y) != now.Pixel(x, y) ? 1 : 0;
    }
    EXPECT_EQ(stale, 0) << "pixels of the hidden bar still drawn";
    EXPECT_TRUE(screen_.PressKey(kVkEscape));
  });
  EXPECT_TRUE(screen_.Click(on.x, on.y));
  loop_.PumpUntilIdle();
  EXPECT_TRUE(asked) << "no dialog came";
  EXPECT_FALSE(script_.Withdraw(answer));
  EXPECT_EQ(script_.Unscripted(), 0);
  frm_->Hide();
}

// tmrHXX, on from the window's show: the page of the maker's site a minute
// after the start; switched off for the day it stays away until the next.
TEST_F(InstalledProgramTest, GoodNewsPageComesAMinuteAfterTheShowAndAgainTheNextDay) {
  GetSysConfig().IniFile().WriteString("Web", "SoftwareSite", "https://site.test");
  std::vector<std::string> pages;
  auto answer = [&](bool stop_for_today) {
    return script_.AnswerForm([&pages, stop_for_today](TCustomForm& form) {
      auto* page = dynamic_cast<TFrmHXX*>(&form);
      ASSERT_NE(page, nullptr) << form.Name() << " " << form.Caption() << " " << typeid(form).name();
      pages.push_back(page->Browser().LocationURL());
      page->StopShowBox().SetChecked(stop_for_today);
      form.SetModalResult(kMrCancel);
    });
  };
  const uint64_t first = answer(true);
  frm_->Show();
  (void)loop_.AdvanceClock(app::TMainFrm::kGoodNewsTickMs - 1000);
  EXPECT_TRUE(pages.empty()) << "not before a minute";
  (void)loop_.AdvanceClock(1000);
  ASSERT_EQ(pages, std::vector<std::string>{"https://site.test/show/"});
  EXPECT_FALSE(script_.Withdraw(first));
  EXPECT_EQ(GetSysConfig().GetXTZT().GetHXX(), "20240628");
  (void)loop_.AdvanceClock(3 * app::TMainFrm::kGoodNewsTickMs);
  EXPECT_EQ(pages.size(), 1u) << "switched off for today";
  // The next day it comes again (the clock jumps to the next morning, the
  // timer's next tick sees it); closed without the box it still comes
  // once a day only.
  const uint64_t second = answer(false);
  clock_.Advance(24 * 3600 * 1000);
  (void)loop_.AdvanceClock(app::TMainFrm::kGoodNewsTickMs);
  EXPECT_EQ(pages.size(), 2u);
  EXPECT_FALSE(script_.Withdraw(second));
  (void)loop_.AdvanceClock(3 * app::TMainFrm::kGoodNewsTickMs);
  EXPECT_EQ(pages.size(), 2u);
  EXPECT_EQ(script_.Unscripted(), 0);
  frm_->Hide();
  FreeFrmHXX();
}

// Without the maker's site there is no page: a log line, no window.
TEST_F(InstalledProgramTest, NoGoodNewsPageWithoutTheSite) {
  frm_->Show();
  (void)loop_.AdvanceClock(2 * app::TMainFrm::kGoodNewsTickMs);
  EXPECT_EQ(FrmHXXIfMade(), nullptr);
  EXPECT_EQ(script_.Unscripted(), 0);
  frm_->Hide();
}

}  // namespace
}  // namespace program_menu_walk_test
}  // namespace qa::results
