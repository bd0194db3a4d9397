// QaStock's run without a display: the start-up behind the splash and its end.
#include "app/GlobalsRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/Features.h"
#include "app/Forms.h"
#include "app/Globals.h"
#include "app/StartFrm.h"
#include "core/StockManager.h"
#include "platform/Clock.h"
#include "platform/Loop.h"
#include "platform/gfx/Application.h"
#include "platform/gfx/Fonts.h"
#include "platform/gfx/ToolBars.h"
#include "quote/HintCommand.h"
#include "quote/DataManager.h"
#include "quote/GlobalAccessors.h"
#include "quote/PersonalData.h"
#include "quote/QuoteStores.h"
#include "tests/support/TempDir.h"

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

}  // namespace
}  // namespace qa::app
