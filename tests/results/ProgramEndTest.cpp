// The program's end with result windows still open: what they write when
// they go reaches "QaStock.ini" before the settings are freed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/GlobalsRun.h"
#include "app/Globals.h"
#include "core/StockManager.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "platform/Loop.h"
#include "platform/gfx/Fonts.h"
#include "quote/DataManager.h"
#include "quote/GlobalAccessors.h"
#include "quote/QuoteStores.h"
#include "quote/SysConfigPresence.h"
#include "results/XyPickWindows.h"
#include "tests/support/TempDir.h"

namespace qa::results {
namespace program_end_test {
namespace {

// Runs a whole session in an inner block, from Start to Finish, with two result windows given
// periods and left open. The checks on the ini file come after that block, when the session object
// is gone too, so they see only what reached the disk.
TEST(ProgramEndTest, XyWindowsOpenAtTheEndWriteTheirPeriods) {
  ::setenv("QA_HEADLESS", "1", 1);
  GetStockManager().ClearStocks();
  qa::test::TempDir dir(true);
  FakeClock clock(0, 1000);
  ScopedClock scoped(clock);
  ScopedStableFontMetrics fonts;
  MessageLoop loop;
  {
    app::TQaStockSession session(loop);
    app::TGlobalsEnv env;
    env.make_service_thread = false;
    env.box = [](const std::string&, const std::string&) {};
    ASSERT_TRUE(session.Start(env));
    TFrmXYJG& picks = GetFrmXYJG();
    // Two periods here test the joining: they must come back as "日,周", while the single one below
    // comes back without a comma.
    picks.Periods() = {"日", "周"};
    picks.Show();
    TFrmXYJG_SY& returns = GetFrmXYJG_SY();
    returns.Periods() = {"5分钟"};
    returns.Show();
    // Neither window is hidden or closed before this call, so Finish itself has to deal with them.
    session.Finish();
    EXPECT_EQ(FrmXYJG_SYIfMade(), nullptr) << "the windows went with the program's end";
  }
  // Read straight from the file, not through the settings object, whose absence is checked below.
  TIniFile ini(dir.Sub("QaStock.ini"));
  EXPECT_EQ(ini.ReadString("Setting", "XYJG", "-"), "日,周");
  EXPECT_EQ(ini.ReadString("Setting", "XYJG_SY", "-"), "5分钟");
  EXPECT_EQ(SysConfigIfMade(), nullptr) << "nothing made the settings again";
  FreeDataManager();
  FreeQuoteStores();
  FreeGlobalConfigs();
  GetStockManager().ClearStocks();
  ::unsetenv("QA_HEADLESS");
}

}  // namespace
}  // namespace program_end_test
}  // namespace qa::results
