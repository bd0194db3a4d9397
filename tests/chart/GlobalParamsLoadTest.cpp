#include "chart/GlobalParamsLoad.h"

#include <gtest/gtest.h>

#include "chart/IndicatorParams.h"
#include "core/settings/ConfigFile.h"
#include "tests/support/TempDir.h"

namespace qa {
namespace {

// The start-up fill replaces the global blocks with the settings' values and
// hands them to every chart that follows them.
TEST(GlobalParamsLoad, FillsTheGlobalBlocksAndPushesThem) {
  test::TempDir dir(/*as_program_dir=*/true);
  dir.Write("QaStock.ini", "[MACD]\nFastDays=5\n[RSI]\nDays1=8\n[PARAM]\nWMS=13\n[StockParamCondition]\nKDJDays=4\n");
  RDataRecord_ZBCS seen{};
  RDataRecord_XHCS seen_signal{};
  int pushes = 0;
  TGlobalParamsFollower chart([&](const RDataRecord_ZBCS& p, const RDataRecord_XHCS& s) {
    seen = p;
    seen_signal = s;
    ++pushes;
  });
  {
    TConfigFile_Sys settings(dir.Sub("QaStock.ini"));
    LoadGlobalParams(settings);
  }
  EXPECT_EQ(pushes, 1);
  EXPECT_EQ(seen.MacdFastDays, 5);
  EXPECT_EQ(seen, GlobalIndicatorParams());
  EXPECT_EQ(seen_signal.RsiDays, 8);
  EXPECT_EQ(seen_signal.WmsDays, 13);
  EXPECT_EQ(seen_signal.KdjDays, 4);
  GlobalIndicatorParams() = DefaultIndicatorParams();
  GlobalSignalParams() = DefaultSignalParams();
}

}  // namespace
}  // namespace qa
