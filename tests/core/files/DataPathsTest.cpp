/*
 * Checks the functions that compose the program's file and folder names, and the lookup that turns
 * a name given from outside into a path under the program folder. The first test runs the builders
 * once into a table and compares each result with a name relative to that folder. The second
 * creates the top folders and then resolves outside names against what is on disk, so there the
 * order of calls matters. Both rely on a temporary directory acting as the program folder, whose
 * path begins every non-empty result.
 */
#include "core/files/DataPaths.h"

#include <gtest/gtest.h>

#include "platform/Files.h"
#include "tests/support/TempDir.h"

namespace qa {
namespace {

class DataPathsTest : public ::testing::Test {
 protected:
  // Built anew for each test, since gtest makes a new fixture object per test. It must exist
  // before a builder is called, because the builders return absolute paths below it.
  test::TempDir dir_{/*as_program_dir=*/true};
};

// Every builder, relative to the program folder ("" = empty result).
TEST_F(DataPathsTest, BuildersComposeCanonicalNames) {
  // Signal types as the name builders take them: 0 yields the part _HIGH and 47 yields _FXTS.
  constexpr int kHigh = 0, kFxts = 47;
  // Period codes: 0 yields _D, 1 yields _W and 4 yields _M5. Code 3 also uses the day count, so 12
  // days yield _C12.
  constexpr int kDay = 0, kWeek = 1, kCustom = 3, kMin5 = 4;
  struct Case {
    std::string actual;
    const char* expected;
  };
  // In the LSAN rows the last number is cut to six digits: 1234567 gives 234567, 42 gives 000042
  // and -5 wraps round to 999995. The minute period then appends the time as hours and minutes,
  // 93000 giving 0930, unless the time is 0; the day period leaves it out.
  const Case cases[] = {
      // history and per-stock files
      {GetStkFileNameOfCode(1, 600000), "STK/RX/600000.org"},
      {GetStkFileNameOfCode(10, 1), "STK/GDDW/000001.hlw"},
      {GetStkFileName(8, "000002"), "STK/ZJLX/000002.bs"},
      {GetStkFileNameOfCode(79, 1), ""},  // ".jhjj" is a per-stock extension only
      // code texts that would leave the folder name no file
      {GetStkFileName(1, "../x"), ""},
      {GetStkFileName(1, "a/b"), ""},
      {GetStkKindFileName(1, "a\\b", false, ""), ""},
      {GetDataFileName(0, kMarketDataDay, "..", 0), ""},
      {GetHistoryFileName(5, "20180819"), "History/20180819.l01"},
      {GetHistoryFileName(7, "20180819"), ""},
      {GetHistoryFileName(9, "20180819"), ""},
      {GetNewestHistoryFileName(6), "qazxsj.hl"},
      {GetNewestHistoryFileName(0), ""},
      {GetDownDateFileName(), "History/DownDate.txt"},
      {GetStkKindFileName(79, "600000", true, ""), "STK/JHJJL/sh600000.jhjj"},
      {GetStkKindFileName(79, "399001", true, ""), "STK/JHJJL/sz399001.jhjj"},
      {GetStkKindFileName(79, "hk00700", true, ""), "STK/JHJJL/szhk00700.jhjj"},  // no number: 0
      {GetStkKindFileName(79, "600000", false, ""), "STK/JHJJL/600000.jhjj"},
      {GetStkKindFileName(1, "600000", false, ""), "STK/RX/600000.org"},
      {GetStkKindFileName(1, "600000", true, dir_.Sub("X/")), "X/sh600000.org"},
      {GetStkKindFileName(7, "600000", true, ""), ""},
      // market-data files
      {GetDataFileName(3, kMarketDataDay, "830799", 0), "Data/BJ/830799.day"},
      {GetDataFileName(0, kMarketDataDay, "600000", 0), "Data/600000.day"},
      {GetDataFileName(1, kMarketDataDayF, "688001", 0), "Data/688001.dayf"},
      {GetDataFileName(3, kMarketDataDayF, "830799", 0), "Data/BJ/830799.dayf"},
      {GetDataFileName(4, kMarketDataMin, "00700", 5), "MIN/HK/00700.05m"},
      {GetDataFileName(0, kMarketDataMinStk, "600000", 15), "MINSTK/600000.15m"},
      {GetDataFileName(6, kMarketDataRt, "QQ1", 0), "RT/QQ/QQ1.rt"},
      {GetDataFileName(5, kMarketDataHq, "usAAPL", 0), "HQ/USA/usAAPL.hq"},
      {GetDataFileName(7, kMarketDataHq, "x", 0), "HQ/x.hq"},
      {GetDataFileName(0, 6, "x", 0), ""},
      // folders
      {GetTempFolder(), "Temp/"},
      {GetHisHqFolder(), "Temp/HISHQ/"},
      {GetLsanFolder(), "Temp/LSAN/"},
      {GetDywqFolder(), "Temp/DYWQ/"},
      {GetGddFsFolder(), "Temp/GDDFS/"},
      {GetStkFolder(), "STK/"},
      {GetKxbzFolder(), "STK/KXBZ/"},
      {GetOtherFolder(), "STK/OTHER/"},
      {GetRootSubFolder("ABC\\", true), "Temp/ABC/"},
      {GetZnjgFolder(false), "STK/ZNJG/"},
      {GetZqtsFolder(true), "Temp/ZQTS/"},
      {GetHldFolder(false), "STK/HLD/"},
      // feature files
      {GetKxbzFileName(600000), "STK/KXBZ/600000.kxbz"},
      {GetYjrqFileName(), "STK/OTHER/000000.yjrq"},
      {GetZxrqFileName(), "STK/OTHER/000000.zxrq"},
      {GetGddrqFileName(), "STK/OTHER/000000.gddrq"},
      {GetZnjgFileNameOfCode(1, kWeek, 0, false, false, kHigh), "STK/ZNJG/000001_HIGH_W.znjg"},
      {GetZnjgFileNameOfCode(1, kWeek, 0, true, true, kFxts), "Temp/ZNJG/000001_FXTS.znjg"},
      {GetZnjgFileNameOfCode(600000, kCustom, 12, false, true, kFxts), "Temp/ZNJG/600000_FXTS_C12.znjg"},
      {GetDywqZnjgFileName(kFxts, "600000", kMin5, 0), "Temp/DYWQ/600000_FXTS_M5.znjg"},
      {GetZqtsFileNameOfCode(2, kFxts, false), "STK/ZQTS/000002_FXTS_N.zqts"},
      {GetHldFileName("abc", true), "Temp/HLD/abc.hld"},
      {GetGddFileName(600000, 3), "Temp/GDDFS/600000_3.gdd"},
      {GetHisHqFileName(1, 20240102), "Temp/HISHQ/000001_20240102.hq"},
      {GetLsanFileName(600000, kDay, 0, 103000, 1234567), "Temp/LSAN/600000_D_234567.lsan"},
      {GetLsanFileName(600000, kMin5, 0, 103000, 42), "Temp/LSAN/600000_M5_0000421030.lsan"},
      {GetLsanFileName(600000, kMin5, 0, 0, 42), "Temp/LSAN/600000_M5_000042.lsan"},
      {GetLsanFileName(600000, kMin5, 0, 93000, -5), "Temp/LSAN/600000_M5_9999950930.lsan"},
      {GetDywqXxTextFileName(), "Qadywqxx.txt"},
      {GetDywqXxFileName(), "Qadywqxx.dat"},
      {GetDywqAlFileName(), "Qadywqal.dat"},
      {GetFyStatFileName(), "RodoStat.dat"},
  };
  for (const Case& c : cases) {
    // An empty expectation gets no folder prefix, otherwise a refused name would be compared with
    // the bare program folder.
    const std::string expected = *c.expected == '\0' ? std::string() : dir_.path() + "/" + c.expected;
    // The rows have no names of their own, so the expected text tells which one failed.
    EXPECT_EQ(c.actual, expected) << "expected " << c.expected;
  }
  EXPECT_EQ(GetExeFolder(), dir_.path() + "/");
  EXPECT_EQ(GetPeriodSuffix(kCustom, 30), "_C30");
  EXPECT_EQ(GetHistoryExt(79), "");
  EXPECT_EQ(GetStkKindExt(79), ".jhjj");
}

TEST_F(DataPathsTest, TopFoldersAndOutsideNames) {
  // Has to come first: the lookups below match letter case against folders that already exist.
  ASSERT_TRUE(ForceTopFolders());
  for (const char* name : {"Data", "History", "STK", "DAY"}) EXPECT_TRUE(DirectoryExists(dir_.Sub(name))) << name;

  // A name from outside finds the existing spelling of each component.
  dir_.Write("STK/RX/600000.org", "x");
  // Backslashes count as separators, and stk, rx and the .ORG extension each take the spelling
  // found on disk.
  EXPECT_EQ(ResolveProgramFile("stk\\rx\\600000.ORG"), dir_.Sub("STK/RX/600000.org"));
  EXPECT_EQ(ResolveProgramFile("DATA/BJ/830799.day"), dir_.Sub("Data/BJ/830799.day"));  // new parts as given
  EXPECT_EQ(ResolveProgramFile("./History//x.txt"), dir_.Sub("History/x.txt"));
  // Empty, rooted with either slash, with a drive letter, or with a .. part: each gives an empty
  // string instead of a path.
  for (const char* bad : {"", "/etc/passwd", "\\x", "C:x", "a/../../x", ".."}) {
    EXPECT_EQ(ResolveProgramFile(bad), "") << bad;
  }
}

}  // namespace
}  // namespace qa
