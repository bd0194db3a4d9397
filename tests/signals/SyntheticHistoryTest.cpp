// The synthetic market's local day history: every stock's per-stock files of
// kinds 1-5 and the per-date files of the newest days hold the served bars
// and the calculator's sections over them, so a program folder reads like a
// finished whole-market download.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/SignalHooks.h"
#include "core/Vocabulary.h"
#include "core/files/DataPaths.h"
#include "core/files/HistoryFiles.h"
#include "signals/calc/StockCalc.h"
#include "tests/support/SyntheticMarket.h"
#include "tests/support/SyntheticSections.h"
#include "tests/support/TempDir.h"

namespace qa::signals {
namespace {

// The kind selects both the folder under STK and the extension, so one stock has a separate file
// for each kind.
std::string StkPath(const std::string& home, int kind, const std::string& code) {
  return home + "/STK/" + std::string(DataKindCode(kind)) + "/" + code + std::string(GetHistoryExt(kind));
}

// The kinds share the History folder, and only the extension tells apart the files of one date.
std::string DatePath(const std::string& home, int kind, int32_t date) {
  return home + "/History/" + std::to_string(date) + std::string(GetHistoryExt(kind));
}

TEST(SyntheticHistoryTest, EveryStockHoldsItsBarsAndTheCalculatorsSections) {
  test::TempDir dir;
  test::SyntheticQuotes::Options o;
  o.seed = 3;
  o.stock_count = 12;
  o.last_date = 20240628;
  o.day_count = 80;
  o.program_codes = true;  // 490001, whose days give the program its newest date
  const test::SyntheticMarket market(o);
  // Built from the same options as the market, so it regenerates the bars that the files should
  // hold; the two must not be given different options.
  const test::SyntheticQuotes quotes(o);
  ASSERT_FALSE(market.WriteStockCodeFile(dir.path()).empty());
  // The 3 is the number of newest days that get per-date files, and the back <= 3 check below
  // depends on it.
  ASSERT_EQ(market.WriteDayHistory(dir.path(), 3), static_cast<int>(market.Stocks().size()));

  bool index_seen = false;
  for (const TSampleStock& s : market.Stocks()) {
    SCOPED_TRACE(s.code_text);
    index_seen = index_seen || s.code == 490001;
    TDayList want = test::DayListOfBars(quotes.DayBars(s.code, 0, 0, 0, 150000));
    // The expected sections are computed in memory from the served bars. They cover kinds 2 to 4
    // only: kind 1 is compared with the bar itself and kind 5 with FixedLevelValues.
    CalculateStockSections(s.code, &want, calc_flag::kFy | calc_flag::kZx | calc_flag::kDx, false);
    std::vector<RDataRecords_STK_ORG_K> org;
    std::vector<RDataRecords_STK_ZX_K> zx;
    std::vector<RDataRecords_STK_DX_K> dx;
    std::vector<RDataRecords_STK_RSI_K> fy;
    std::vector<RDataRecords_STK_LEVEL_K> level;
    ASSERT_TRUE(ReadStkKFile(StkPath(dir.path(), 1, s.code_text), org));
    ASSERT_TRUE(ReadStkKFile(StkPath(dir.path(), 2, s.code_text), zx));
    ASSERT_TRUE(ReadStkKFile(StkPath(dir.path(), 3, s.code_text), dx));
    ASSERT_TRUE(ReadStkKFile(StkPath(dir.path(), 4, s.code_text), fy));
    ASSERT_TRUE(ReadStkKFile(StkPath(dir.path(), 5, s.code_text), level));
    // The sizes are asserted, not just expected, because the loop below indexes all five vectors
    // with one i.
    ASSERT_EQ(org.size(), want.size());
    ASSERT_EQ(org.size(), quotes.TradingDays().size());
    ASSERT_EQ(zx.size(), want.size());
    ASSERT_EQ(dx.size(), want.size());
    ASSERT_EQ(fy.size(), want.size());
    ASSERT_EQ(level.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
      const RDataRecord_STK_DAY& w = *want[i];
      // A date mismatch stops the test, since a shifted row would make the later comparisons
      // pointless.
      ASSERT_EQ(org[i].date, w.key_date);
      EXPECT_EQ(org[i].base, w.base);
      EXPECT_EQ(0, std::memcmp(zx[i].values, w.zx, sizeof w.zx)) << i;
      EXPECT_EQ(0, std::memcmp(dx[i].values, w.dx, sizeof w.dx)) << i;
      EXPECT_EQ(0, std::memcmp(fy[i].status, w.fy_status, sizeof w.fy_status)) << i;
      int32_t fixed[6];
      test::FixedLevelValues(s.code, w.key_date, fixed);
      EXPECT_EQ(0, std::memcmp(level[i].values, fixed, sizeof fixed)) << i;
    }
  }
  EXPECT_TRUE(index_seen);

  // The per-date files of the three newest days hold every stock; older
  // days have none.
  const std::vector<int32_t>& days = quotes.TradingDays();
  for (size_t back = 1; back <= 4; ++back) {
    // back counts from the end: 1 is the newest day, 4 the first that must have no files. With
    // fewer than 4 trading days the unsigned subtraction would wrap.
    const int32_t date = days[days.size() - back];
    SCOPED_TRACE(date);
    for (int kind = 1; kind <= 5; ++kind) {
      // Kinds 2, 3 and 5 are all read through the ZX record; only the number of records is checked
      // here, not their values.
      std::vector<RDataRecords_STK_ZX_K> six;
      std::vector<RDataRecords_STK_ORG_K> org;
      std::vector<RDataRecords_STK_RSI_K> fy;
      const std::string path = DatePath(dir.path(), kind, date);
      const bool read = kind == 1   ? ReadHistoryKFile(path, org)
                        : kind == 4 ? ReadHistoryKFile(path, fy)
                                    : ReadHistoryKFile(path, six);
      EXPECT_EQ(read, back <= 3) << kind;
      if (!read) continue;
      const size_t count = kind == 1 ? org.size() : kind == 4 ? fy.size() : six.size();
      EXPECT_EQ(count, market.Stocks().size()) << kind;
    }
  }
}

}  // namespace
}  // namespace qa::signals
