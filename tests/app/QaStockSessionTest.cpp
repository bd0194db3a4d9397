// QaStock's run without a display: the start-up behind the splash and its end.
#include "app/GlobalsRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/Features.h"
#include "app/Forms.h"
#include "app/Globals.h"
#include "app/MainFrm.h"
#include "app/MainRun.h"
#include "app/Shutdown.h"
#include "app/StartFrm.h"
#include "core/Globals.h"
#include "core/StockManager.h"
#include "platform/Clock.h"
#include "platform/Loop.h"
#include "platform/Threads.h"
#include "platform/gfx/Application.h"
#include "platform/gfx/Fonts.h"
#include "platform/gfx/ToolBars.h"
#include "quote/HintCommand.h"
#include "quote/DataManager.h"
#include "quote/GlobalAccessors.h"
#include "quote/PersonalData.h"
#include "quote/QuoteStores.h"
#include "tests/support/TempDir.h"
#include "views/StockGridView.h"

namespace qa::app {
namespace {

TEST(QaStockSessionTest, StartsBehindTheSplashAndEndsClean) {
  ::setenv("QA_HEADLESS", "1", 1);
  GetStockManager().ClearStocks();
  test::TempDir dir(true);
  FakeClock clock(0, 1000);
  ScopedClock scoped(clock);
  ScopedStableFontMetrics fonts;
  MessageLoop loop;
  std::vector<std::string> boxes;
  {
    TQaStockSession session(loop);
    EXPECT_FALSE(session.Live());
    TGlobalsEnv env;
    env.make_service_thread = false;
    env.box = [&](const std::string& text, const std::string&) { boxes.push_back(text); };
    ASSERT_TRUE(session.Start(env));
    // The splash stayed its 4 s on the clock and is gone; the globals are
    // there; the form list holds the program's own forms.
    EXPECT_GE(clock.SteadyMs() - 1000, kStartFormMs);
    EXPECT_EQ(StartForm(), nullptr);
    EXPECT_EQ(boxes, std::vector<std::string>{kStockListBrokenText});
    EXPECT_NE(MainIniFile(), nullptr);
    EXPECT_EQ(session.Application().Title(), kProgramTitle);
    EXPECT_NE(session.HintCommand(), nullptr);
    {
      // The main window's signal tool buttons show no hint.
      TToolBar signals;
      signals.SetName("tlbZNJG");
      THintInfo info;
      info.hint_control = &signals.AddButton(TToolButtonStyle::kButton, "智能马");
      std::string hint = "智能马";
      bool can_show = true;
      session.HintCommand()->ShowHint(hint, can_show, info);
      EXPECT_EQ(hint, "");
    }
    EXPECT_TRUE(FormClassRegistered("TfrmQaAdClose"));
    EXPECT_TRUE(PersonalDataHooks().save_my_stocks);
    session.Finish();
    EXPECT_EQ(MainIniFile(), nullptr);
    EXPECT_FALSE(PersonalDataHooks().save_my_stocks);
  }
  FreeDataManager();
  FreeQuoteStores();
  FreeGlobalConfigs();
  GetStockManager().ClearStocks();
  ::unsetenv("QA_HEADLESS");
}

// The program's road: the main window and the run's other forms are made
// while the splash shows, with the list and size of the first show; the
// splash still keeps its 4 s, and its end shows the window made, painted.
TEST(QaStockSessionTest, MakesTheMainWindowBehindTheSplash) {
  ::setenv("QA_HEADLESS", "1", 1);
  GetStockManager().ClearStocks();
  test::TempDir dir(true);
  dir.Write("QaStock.ini", "[Server]\nAutoConnect=0\n[Setting]\nwidth=1100\nheight=760\n");
  FakeClock clock(0, 1000);
  ScopedClock scoped(clock);
  ScopedStableFontMetrics fonts;
  MessageLoop loop;
  {
    TQaStockSession session(loop);
    TGlobalsEnv env;
    env.make_service_thread = false;
    env.box = [](const std::string&, const std::string&) {};
    TMainRunOptions run;
    run.screen = &session.Screen();
    bool shown = false;
    run.on_shown = [&](TMainFrm& frm) {
      shown = true;
      EXPECT_TRUE(frm.Visible());
      EXPECT_EQ(frm.ViewMode(), kModeList);
      EXPECT_EQ(frm.Width(), 1100);
      loop.ProcessMessages();
      // The window's paint drew the list it showed first.
      ASSERT_EQ(frm.Surface().Width(), 1100);
      const auto* list = dynamic_cast<const TStockGridView*>(frm.CurrentView());
      ASSERT_NE(list, nullptr);
      EXPECT_EQ(frm.StatusPanelText(0).rfind("总共", 0), 0u) << frm.StatusPanelText(0);
      // The exit confirmed; the exit picture (a timed window) left out.
      ShutdownHooks().confirm_exit = [] { return true; };
      ShutdownHooks().show_exit_picture = nullptr;
      frm.Close();
    };
    std::unique_ptr<TMainRun> main_run;
    bool splash_up = false;
    int64_t made_at = -1;
    ASSERT_TRUE(session.Start(env, [&] {
      splash_up = StartForm() != nullptr && StartForm()->Visible();
      made_at = clock.SteadyMs();
      main_run = std::make_unique<TMainRun>(loop, run);
      // Made hidden, its first view and size already taken.
      EXPECT_FALSE(main_run->Frm().Visible());
      EXPECT_EQ(main_run->Frm().ViewMode(), kModeList);
      EXPECT_NE(dynamic_cast<const TStockGridView*>(main_run->Frm().CurrentView()), nullptr);
      EXPECT_EQ(main_run->Frm().Width(), 1100);
    }));
    EXPECT_TRUE(splash_up);
    ASSERT_NE(main_run, nullptr);
    // The splash went after its own time, not before the window was made.
    EXPECT_EQ(StartForm(), nullptr);
    EXPECT_GE(clock.SteadyMs() - 1000, kStartFormMs);
    EXPECT_LT(made_at - 1000, kStartFormMs);
    EXPECT_FALSE(main_run->Frm().Visible());
    (void)main_run->Run();
    EXPECT_TRUE(shown);
    main_run.reset();
    session.Finish();
  }
  ShutdownHooks().confirm_exit = nullptr;
  ProgramStopEvent().Reset();
  for (int i = 0; i < kMainViewCount; ++i) RegisterMainViewFactory(static_cast<TMainView>(i), nullptr);
  FreeDataManager();
  FreeQuoteStores();
  FreeGlobalConfigs();
  GetStockManager().ClearStocks();
  ::unsetenv("QA_HEADLESS");
}

}  // namespace
}  // namespace qa::app
