// `qa-cli window main` starts as the program does: the level statistics
// ("HighSignalData.sld", "LowSignalData.sld") are read from the program
// folder at the start. Files that read keep the stored statistics version;
// missing files, or a file that is no statistics file (renamed ".bad"),
// write the version back as -1, so that the next connection fetches them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Files.h"
#include "platform/IniFile.h"
#include "quote/DywqStatLists.h"
#include "signals/SignalsInstall.h"
#include "tests/support/SyntheticMarket.h"
#include "tests/support/SyntheticQuotes.h"
#include "tests/support/TempDir.h"
#include "tests/tools/CliRun.h"
#include "tools/qa-cli/Cli.h"

namespace qa::cli {
namespace {

RSignalRecord_DYWQ_GLTJ_N LevelStatRecord(int32_t level) {
  RSignalRecord_DYWQ_GLTJ_N r;
  r.Level = level;
  r.Reliability = 80;
  for (int span : {1, 2}) {
    RSignalRecord_DYWQ_GLTJ_1 row;
    row.DayCount = span;
    row.Cells = {{0, 700, 300}, {2, 500, 200}};
    row.RiskLevel = 2;
    row.ProfitLevel = 3;
    r.Rows.push_back(row);
  }
  return r;
}

TEST(QaCliWindowLevelStatsTest, TheStartReadsTheLevelStatisticsOfTheProgramFolder) {
  enum class Files { kWhole, kNone, kBroken };
  struct Case {
    const char* what;
    Files files;
    const char* version;  // [Setting] HighLowDataVersion after the run
  };
  const Case cases[] = {
      {"both files read: the stored version stays", Files::kWhole, "7"},
      {"no files: the version is written back as -1", Files::kNone, "-1"},
      {"no statistics file: renamed .bad, version -1", Files::kBroken, "-1"},
  };
  // The client's codec, as the program installs it before its start.
  signals::InstallSignals();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir{true};
    test::SyntheticQuotes::Options o;
    o.stock_count = 4;
    o.day_count = 20;
    o.last_date = 20240628;
    const test::SyntheticMarket market(o);
    ASSERT_FALSE(market.WriteStockCodeFile(dir.path()).empty());
    dir.Write("QaStock.ini", "[Server]\nAutoConnect=0\n[Setting]\nDisplayLicense=0\nHighLowDataVersion=7\n");
    if (c.files == Files::kWhole) {
      TItemList_DYWQ_GLTJ lists;
      lists.FindByKind(kDywqStatKindHigh)->Put(LevelStatRecord(21));
      lists.FindByKind(kDywqStatKindLow)->Put(LevelStatRecord(3));
      ASSERT_TRUE(lists.SaveToFiles(dir.Sub("HighSignalData.sld"), dir.Sub("LowSignalData.sld"), kDywqStatKeyText));
    } else if (c.files == Files::kBroken) {
      dir.Write("HighSignalData.sld", "no statistics here");
      dir.Write("LowSignalData.sld", "nor here");
    }
    const CliRun r = RunArgs({"--home", dir.path(), "window", "main", "--png", dir.Sub("main.png")});
    ASSERT_EQ(r.status, kExitOk) << r.err;
    TIniFile ini(dir.Sub("QaStock.ini"));
    EXPECT_EQ(ini.ReadString("Setting", "HighLowDataVersion", ""), c.version);
    EXPECT_EQ(FileExists(dir.Sub("HighSignalData.sld.bad")), c.files == Files::kBroken);
    // The statistics go with the command that read them.
    EXPECT_EQ(GetDywqStatList().FindByKind(kDywqStatKindHigh)->Count(), 0);
  }
}

}  // namespace
}  // namespace qa::cli
