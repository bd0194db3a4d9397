// The day-row export over real local files with the program's RSI
// calculation, against a golden file; and the qa-cli commands that show a
// stock's labels of a day and write the export.
#include "quote/DayRowExport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "chart/ChartLibrary.h"
#include "core/IndicatorBlocks.h"
#include "core/Period.h"
#include "core/Stock.h"
#include "core/StockListRecords.h"
#include "core/StockManager.h"
#include "core/TextLines.h"
#include "core/files/DataPaths.h"
#include "core/files/HistoryFiles.h"
#include "core/files/LocalDataStore.h"
#include "platform/Coding.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "platform/gfx/Screen.h"
#include "tests/support/TempDir.h"
#include "tests/tools/CliRun.h"

namespace qa {
namespace {

constexpr int32_t kDate = 20240628;
const int32_t kDates[] = {20240614, 20240617, 20240618, 20240619, 20240620,
                          20240621, 20240624, 20240625, 20240626, 20240627, 20240628};

// Bars of a stock on `dates`: closes rising by 0.12 a day from `first`,
// with an ex-rights gap (previous close 10% under the last close) on the
// sixth day, and the given volume on the last day.
std::vector<RDataRecords_STK_ORG_K> Bars(int32_t code, std::span<const int32_t> dates, int32_t first,
                                         int64_t last_volume) {
  std::vector<RDataRecords_STK_ORG_K> out;
  int32_t close = first;
  for (size_t i = 0; i < dates.size(); ++i) {
    RDataRecords_STK_ORG_K r{};
    r.code = code;
    r.date = dates[i];
    r.base.prev_close = i == 5 ? close * 9 / 10 : close;
    close = (i == 5 ? r.base.prev_close : close) + 120 - static_cast<int32_t>(i % 3) * 70;
    r.base.open = r.base.prev_close + 10;
    r.base.close = close;
    r.base.high = close + 50;
    r.base.low = r.base.prev_close - 40;
    r.base.volume = i + 1 == dates.size() ? last_volume : 100000 + static_cast<int64_t>(i) * 1000;
    r.base.amount = r.base.volume * close / 1000;
    out.push_back(r);
  }
  return out;
}

std::string Golden() {
  std::ifstream in(std::string(QA_TEST_DATA_DIR) + "/export/day_rows.txt", std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class DayRowExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitLocalDataGlobals();
    InitChartLibrary();
    std::string list;
    ByteWriter w(list);
    RStockCodeRecord::Make(600000, "600000", "浦发银行").EncodeTo(w);
    RStockCodeRecord::Make(2, "000002", "万科A").EncodeTo(w);
    dir_.Write("StockCode.dat", list);
    // 600000: eleven bars up to the date (fewer than 13), a volume above
    // 2^31 - 1 on the date; 000002: no bar on the date.
    const auto a = Bars(600000, kDates, 10000, 3000000000LL);
    const auto b = Bars(2, std::span(kDates).first(10), 20000, 5000);
    ASSERT_TRUE(WriteStkKFile<RDataRecords_STK_ORG_K>(GetStkFileNameOfCode(1, 600000), a, false));
    ASSERT_TRUE(WriteStkKFile<RDataRecords_STK_ORG_K>(GetStkFileNameOfCode(1, 2), b, false));
  }
  void TearDown() override { GetStockManager().ClearStocks(); }

  test::TempDir dir_{true};
};

TEST_F(DayRowExportTest, GoldenFile) {
  TStockManager& m = GetStockManager();
  const std::vector<const TStock*> stocks = {m.AddStockByCode(600000, "浦发银行", 0), m.AddStockByCode(2, "万科A", 0)};
  RDataRecord_ZBCS params = DefaultIndicatorParams();
  params.ZwxLines.Days[4] = 0;  // line 5 off: its column stays, empty
  const std::string path = dir_.Sub("out/days.txt");
  ASSERT_TRUE(ExportDayRows(&stocks, kDate, path, params));
  const std::string got = dir_.Read("out/days.txt");
  if (std::getenv("QA_UPDATE_GOLDEN") != nullptr) {
    std::ofstream(std::string(QA_TEST_DATA_DIR) + "/export/day_rows.txt", std::ios::binary) << got;
  }
  EXPECT_EQ(got, Golden());

  // Two lines, CR LF, GBK; the row has 23 RSI fields, the fifth empty.
  std::vector<std::string> lines;
  SplitTextLines(GbkToUtf8(got), lines);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(got.find("\r\n", got.find("\r\n") + 2), got.size() - 2);
  std::vector<std::string> header, row;
  for (auto f : SplitFields(lines[0], '\t')) header.emplace_back(f);
  for (auto f : SplitFields(lines[1], '\t')) row.emplace_back(f);
  ASSERT_EQ(header.size(), row.size());
  ASSERT_EQ(header.size(), 2u + 9 + 4 + 1 + 23);
  EXPECT_EQ(header[18], "Z3");
  EXPECT_EQ(row[0], "600000");
  EXPECT_EQ(row[9], "3000000000");
  EXPECT_EQ(row[20], "");  // Z5
  EXPECT_NE(row[21], "");

  // Without a list nothing is written; an empty list writes the header.
  EXPECT_FALSE(ExportDayRows(nullptr, kDate, dir_.Sub("none.txt"), params));
  EXPECT_FALSE(FileExists(dir_.Sub("none.txt")));
  const std::vector<const TStock*> none;
  ASSERT_TRUE(ExportDayRows(&none, kDate, dir_.Sub("empty.txt"), params));
  EXPECT_EQ(dir_.Read("empty.txt"), Utf8ToGbk(DayRowsHeader()) + "\r\n");
}

// The hourglass shows while rows are computed and the default cursor comes
// back also when the file cannot be written.
// A Beijing stock's row carries its six digits, as every other export
// writes codes (no market prefix).
TEST_F(DayRowExportTest, BeijingCodesAreSixDigits) {
  constexpr int32_t kBeijing = 80000000 + 830001;
  ASSERT_TRUE(WriteStkKFile<RDataRecords_STK_ORG_K>(GetStkFileNameOfCode(1, kBeijing), Bars(kBeijing, kDates, 900, 7000),
                                                    false));
  const std::vector<const TStock*> stocks = {GetStockManager().AddStockByCode(kBeijing, "北证股", 0)};
  ASSERT_NE(stocks[0], nullptr);
  ASSERT_TRUE(ExportDayRows(&stocks, kDate, dir_.Sub("bj.txt"), DefaultIndicatorParams()));
  std::vector<std::string> lines;
  SplitTextLines(GbkToUtf8(dir_.Read("bj.txt")), lines);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[1].starts_with("830001\t北证股\t20240628\t")) << lines[1];
}

TEST_F(DayRowExportTest, HourglassWhileWorkingDefaultAfterFailure) {
  TScreen screen;
  static TCursor seen = kCrDefault;
  SetRsiArrayFunction([](const TDayList& bars, int32_t, TDoubleArray& out, bool) {
    seen = TScreen::Current()->Cursor();
    out.assign(bars.size(), 50.0);
    return true;
  });
  const std::vector<const TStock*> stocks = {GetStockManager().AddStockByCode(600000, "浦发银行", 0)};
  dir_.Write("taken/x", "");
  EXPECT_FALSE(ExportDayRows(&stocks, kDate, dir_.Sub("taken"), DefaultIndicatorParams()));
  EXPECT_EQ(seen, kCrHourGlass);
  EXPECT_EQ(screen.Cursor(), kCrDefault);
  InitChartLibrary();
}

TEST_F(DayRowExportTest, CliExportAndLabels) {
  using cli::RunArgs;
  const std::string path = dir_.Sub("cli.txt");
  cli::CliRun r = RunArgs({"--home", dir_.path(), "export-days", "20240628", path, "600000", "000002"});
  ASSERT_EQ(r.status, cli::kExitOk) << r.err;
  std::vector<std::string> lines;
  SplitTextLines(GbkToUtf8(dir_.Read("cli.txt")), lines);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[1].starts_with("600000\t浦发银行\t20240628\t")) << lines[1];
  EXPECT_EQ(RunArgs({"--home", dir_.path(), "export-days", "20240628", path, "123456"}).status, cli::kExitFailure);

  r = RunArgs({"--home", dir_.path(), "labels", "600000", "20240628"});
  ASSERT_EQ(r.status, cli::kExitOk) << r.err;
  EXPECT_NE(r.out.find("labels 600000 20240628 0\n"), std::string::npos) << r.out;
  EXPECT_EQ(RunArgs({"--home", dir_.path(), "labels", "600000"}).status, cli::kExitUsage);
}

}  // namespace
}  // namespace qa
