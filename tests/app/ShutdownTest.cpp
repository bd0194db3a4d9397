// The program's end with fakes for the windows that own its gates.
#include "app/Shutdown.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ShutdownFrms.h"
#include "app/UpdateRestart.h"
#include "core/Globals.h"
#include "core/StockManager.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/SystemSections.h"
#include "platform/Files.h"
#include "platform/IniFile.h"
#include "platform/Threads.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Event.h"
#include "platform/gfx/WebBrowser.h"
#include "quote/GlobalAccessors.h"
#include "tests/platform/gfx/GuiFixture.h"
#include "tests/support/TempDir.h"

namespace qa::app {
namespace {

class ShutdownTest : public test::GuiTest {
 protected:
  // The stock list and the stop event outlive a test. A test that closes the program leaves the
  // event set, so both are put back before and after each one.
  ShutdownTest() {
    GetStockManager().ClearStocks();
    ProgramStopEvent().Reset();
  }
  // The hooks and the staged check are lambdas that refer to locals of the test body, which are
  // gone by now, so they are replaced with empty ones first. The configs are freed while dir_
  // still exists.
  ~ShutdownTest() override {
    SetShutdownHooks({});
    SetStagedProgramCheck({});
    ProgramStopEvent().Reset();
    FreeGlobalConfigs();
    GetStockManager().ClearStocks();
  }
  test::TempDir dir_{true};
  TCustomForm main_{&screen_};
};

TEST_F(ShutdownTest, OnlyTheExitButtonLetsTheCloseGoOn) {
  // Answered by the window's own button, by closing it, or skipped on the
  // second close the data-download item starts.
  struct Case {
    bool check_started;
    bool press_button;
    bool goes_on;
    size_t asked;
  } cases[] = {{false, true, true, 1}, {false, false, false, 1}, {true, false, true, 0}};
  // The site is stored with a trailing slash, but the page expected below is the site without it
  // plus kAdClosePage, so the join must drop that slash.
  GetSysConfig().IniFile().WriteString("Web", "SoftwareSite", "https://site.test/");
  for (const Case& c : cases) {
    TShutdownHooks hooks;
    hooks.exit_check_started = [&] { return c.check_started; };
    SetShutdownHooks(hooks);
    DialogScript script;
    std::string page;
    // The answer is queued before the query and runs when the window is shown. In the third case
    // no window comes, so page stays empty and the script's log has no entry.
    script.AnswerForm([&](TCustomForm& form) {
      auto& ad = dynamic_cast<TfrmQaAdClose&>(form);
      page = ad.Browser().LocationURL();
      if (c.press_button) ad.ExitButton().Press();
      else form.Close();
    });
    EXPECT_EQ(ShutdownCloseQuery(), c.goes_on);
    EXPECT_EQ(script.Log().size(), c.asked);
    if (c.asked == 1) {
      EXPECT_EQ(script.Log()[0].caption, "提示");
      EXPECT_EQ(page, std::string("https://site.test") + kAdClosePage);
    }
  }
}

// Enter answers the window as its button does, before any click in it; with
// a page or without one (no site, or a page that cannot be opened, which
// leaves the window the button panel alone, never an empty area).
TEST_F(ShutdownTest, EnterPressesTheExitButtonWithOrWithoutAPage) {
  // The three cases are a page that loads, no site at all, and a site whose page fails. The last
  // two must end up with the same window.
  struct Case {
    const char* site;
    bool page_fails;
    bool page_shown;
  } cases[] = {{"https://site.test/", false, true}, {"", false, false}, {"https://site.test/", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.site) + (c.page_fails ? " failing" : ""));
    GetSysConfig().IniFile().WriteString("Web", "SoftwareSite", c.site);
    DialogScript script;
    // This starts as true and height as 0, so the no-page cases pass only if the handler really
    // ran and read the window.
    bool page_shown = true;
    int height = 0;
    script.AnswerForm([&](TCustomForm& form) {
      auto& ad = dynamic_cast<TfrmQaAdClose&>(form);
      // The error is fired while the window is open, before visibility and height are read, so the
      // window has to shrink at once.
      if (c.page_fails) ad.Browser().FireNavigateError(ad.Browser().LocationURL(), 404);
      page_shown = ad.Browser().Visible();
      height = ad.Height();
      // The button must have the focus from the start, since a key press goes to the focused
      // control.
      EXPECT_TRUE(ad.ExitButton().Focused());
      EXPECT_TRUE(screen_.PressKey(kVkReturn));
    });
    EXPECT_TRUE(ShutdownCloseQuery());
    ASSERT_EQ(script.Log().size(), 1u);
    EXPECT_EQ(page_shown, c.page_shown);
    // The window is 335 high with the page and 48 with the button panel alone.
    EXPECT_EQ(height, c.page_shown ? 335 : 48);
  }
}

TEST_F(ShutdownTest, TheDataDownloadItemHoldsTheCloseBack) {
  TShutdownHooks hooks;
  // The refusal must come before any other step of the close: the stop event stays unset and no
  // placement is written, so the program can go on running.
  hooks.may_close_now = [] { return false; };
  SetShutdownHooks(hooks);
  TIniFile ini(dir_.Sub("QaStock.ini"));
  EXPECT_FALSE(ShutdownFormClose(main_, &ini));
  EXPECT_FALSE(ProgramStopEvent().IsSet());
  EXPECT_FALSE(ini.ValueExists("Setting", "WindowState"));
}

TEST_F(ShutdownTest, ABusySaveThreadShowsTheWaitWindowUntilIdle) {
  int asks = 0;
  TShutdownHooks hooks;
  // The count goes up before the comparison, so questions 1 to 3 answer busy and question 4
  // answers idle.
  hooks.save_thread_busy = [&] { return ++asks < 4; };  // idle at the fourth question
  SetShutdownHooks(hooks);
  DialogScript script;
  int64_t shown_at = 0;
  script.AnswerForm([&](TCustomForm& form) {
    shown_at = clock_.SteadyMs();
    EXPECT_EQ(form.Caption(), "提示");
    EXPECT_FALSE(ProgramStopEvent().IsSet());  // the workers still run meanwhile
    // The window's own timer: a first tick at 500 ms, then one a second.
    loop_.AdvanceClock(TfrmInfo_DS::kFirstTickMs + 2 * TfrmInfo_DS::kWaitTickMs);
  });
  TIniFile ini(dir_.Sub("QaStock.ini"));
  EXPECT_TRUE(ShutdownFormClose(main_, &ini));
  ASSERT_EQ(script.Log().size(), 1u);
  EXPECT_GE(clock_.SteadyMs() - shown_at, TfrmInfo_DS::kFirstTickMs + 2 * TfrmInfo_DS::kWaitTickMs);
  EXPECT_EQ(asks, 4);
  // The stop event is set only after the save thread is idle. The handler above saw it still
  // unset.
  EXPECT_TRUE(ProgramStopEvent().IsSet());
}

TEST_F(ShutdownTest, PlacementKeysByWindowState) {
  struct Case {
    TWindowState state;
    int code;
    bool bounds;
  } cases[] = {{TWindowState::kNormal, 0, true}, {TWindowState::kMaximized, 2, false},
               {TWindowState::kMinimized, 1, false}};
  for (const Case& c : cases) {
    // Each case needs a fresh file. The bounds written by the normal case would otherwise still be
    // there when the maximized case checks that "top" is absent.
    DeleteFileAt(dir_.Sub("place.ini"));
    TIniFile ini(dir_.Sub("place.ini"));
    // The arguments are left, top, width and height, so 10 is read back as "left" and 20 as "top".
    main_.SetBounds(10, 20, 640, 480);
    main_.SetWindowState(c.state);
    EXPECT_TRUE(ShutdownFormClose(main_, &ini));
    EXPECT_EQ(ini.ReadInteger("Setting", "WindowState", -1), c.code);
    EXPECT_EQ(ini.ValueExists("Setting", "top"), c.bounds);
    if (c.bounds) {
      EXPECT_EQ(ini.ReadInteger("Setting", "top", 0), 20);
      EXPECT_EQ(ini.ReadInteger("Setting", "left", 0), 10);
      EXPECT_EQ(ini.ReadInteger("Setting", "width", 0), 640);
      EXPECT_EQ(ini.ReadInteger("Setting", "height", 0), 480);
    }
    // The window goes back to normal so that the next case sets its bounds on a normal window.
    main_.SetWindowState(TWindowState::kNormal);
  }
}

TEST_F(ShutdownTest, ABlankStockNameClearsTheStockListDate) {
  struct Case {
    const char* name;
    int32_t date_after;
  } cases[] = {{"浦发银行", 20240601}, {"  ", 0}};
  // One stock is held in each case. A real name keeps the date 20240601, while a name of two
  // spaces counts as blank and sets it to 0.
  for (const Case& c : cases) {
    FreeGlobalConfigs();
    GetStockManager().ClearStocks();
    // The file starts empty, so the 20 bytes found afterwards are the record of the single stock.
    dir_.Write("StockCode.dat", "");
    GetSysConfig().GetQT().SetGPDMXZRQ(20240601);
    (void)GetStockManager().AddStockByCode(600000, c.name, 0);
    TIniFile ini(dir_.Sub("QaStock.ini"));
    EXPECT_TRUE(ShutdownFormClose(main_, &ini));
    EXPECT_EQ(GetSysConfig().GetQT().GetGPDMXZRQ(), c.date_after) << c.name;
    EXPECT_EQ(FileSize(dir_.Sub("StockCode.dat")), 20);  // the list written
  }
  // No stock loaded: the file is kept, not emptied.
  GetStockManager().ClearStocks();
  // 40 bytes differ from both an emptied file and a one-stock list, so an unchanged size shows
  // that nothing was written.
  dir_.Write("StockCode.dat", std::string(40, 'x'));
  TIniFile ini(dir_.Sub("QaStock.ini"));
  EXPECT_TRUE(ShutdownFormClose(main_, &ini));
  EXPECT_EQ(FileSize(dir_.Sub("StockCode.dat")), 40);
}

TEST_F(ShutdownTest, AStagedUpdateStartsOnlyWhenVerified) {
  // The staged file exists in every case, so a refusal comes from the hook or the check and not
  // from a missing file.
  dir_.Write("QaStock$.exe", "#!/bin/sh\nexit 0\n");
  struct Case {
    bool ready;
    int check;  // 0 none, 1 refuses, 2 passes
    // No case here starts the program: the first has a passing check but is not ready, the second
    // has no check set, and in the third the check refuses. The views are freed each time all the
    // same.
    bool started;
  } cases[] = {{false, 2, false}, {true, 0, false}, {true, 1, false}};
  for (const Case& c : cases) {
    TShutdownHooks hooks;
    bool freed = false;
    hooks.update_ready = [&] { return c.ready; };
    hooks.free_views = [&] { freed = true; };
    SetShutdownHooks(hooks);
    std::vector<std::string> checked;
    if (c.check == 0) SetStagedProgramCheck({});
    else SetStagedProgramCheck([&](const std::string& path, std::string& bytes) {
      checked.push_back(path);
      if (!ReadWholeFile(path, bytes)) return false;
      return c.check == 2;
    });
    EXPECT_EQ(ShutdownFormDestroy(), c.started);
    EXPECT_TRUE(freed);
    if (c.check == 1) {
      // The comparison with a one-element list also proves that the check ran exactly once.
      EXPECT_EQ(checked, std::vector<std::string>{dir_.Sub("QaStock$.exe")});
    }
  }
}

}  // namespace
}  // namespace qa::app
