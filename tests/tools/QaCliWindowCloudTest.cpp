// 盘中云股 through the program's own path: `qa-cli window main` logs in to
// the quote test server, runs 工具(T)/澜岳荐股/盘中云股, and the window is
// read back from the paint: five period lists with their headers, the
// codes and names the server picked in each list, a stock of two lists
// drawn white on blue (pixel probes at its cells, placed by the 723-px
// layout: lists of 144, 144, 144, 144 and 147 px), and no "无 数 据".
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/SampleStockList.h"
#include "platform/gfx/Image.h"
#include "tests/support/DumpLines.h"
#include "tests/support/MarketScript.h"
#include "tests/support/PickScript.h"
#include "tests/support/QuoteLoginScript.h"
#include "tests/support/QuoteTestServer.h"
#include "tests/support/SyntheticQuotes.h"
#include "tests/support/TempDir.h"
#include "tests/tools/CliRun.h"
#include "tools/qa-cli/Cli.h"

namespace qa::cli {
namespace {

test::SyntheticQuotes::Options CloudMarket() {
  test::SyntheticQuotes::Options o;
  o.stock_count = 20;
  o.day_count = 30;
  o.program_codes = true;
  return o;
}

// The texts of the paint ("text L T STRING") inside the shown window
// ("place window L T R B").
std::vector<std::string> CloudTexts(const std::vector<std::string>& lines) {
  test::DumpRect w;
  (void)test::PlaceOf(lines, "window", w);
  std::vector<std::string> out;
  for (const std::string& l : lines) {
    test::DumpText t;
    if (!test::ParseTextLine(l, t)) continue;
    // A text's line starts above its box.
    if (t.left < w.left || t.left >= w.right || t.top < w.top - 8 || t.top >= w.bottom) continue;
    out.push_back(t.text);
  }
  return out;
}

class QaCliWindowCloudTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.Start());
    dir_.Write("QaStock.ini", "[Server]\nServerName=Test\nUserID=user\nPassword=secret\nUdpPort=" +
                                  std::to_string(server_.udp_port()) +
                                  "\n[Servers]\nServer0=Test\nIP0=127.0.0.1\nPort0=" +
                                  std::to_string(server_.tcp_port()) + "\n[Setting]\nDisplayLicense=0\n");
    ASSERT_TRUE(WriteStockCodeFile(dir_.Sub("StockCode.dat"), market_.Stocks()));
    last_ = market_.TradingDays().back();
    for (const auto& st : market_.Stocks()) {
      if (!market_.IsIndex(st.code) && st.code >= 600000 && st.code < 700000) stocks_.push_back(st.code);
    }
    ASSERT_GE(stocks_.size(), 4u);
    // stocks_[0] in 日 and 2日 (resonance), stocks_[1] in 日 only,
    // stocks_[2] in 3日, 周 and 月, stocks_[3] in 周 only.
    picks_.SetRecords(188, 0, last_,
                      {test::PzygRecord(0, 0, stocks_[0]), test::PzygRecord(3, 2, stocks_[0]),
                       test::PzygRecord(0, 0, stocks_[1]), test::PzygRecord(3, 3, stocks_[2]),
                       test::PzygRecord(1, 0, stocks_[2]), test::PzygRecord(2, 0, stocks_[2]),
                       test::PzygRecord(1, 0, stocks_[3])});
  }
  void TearDown() override { server_.Stop(); }

  std::string NameOf(int32_t code) const { return market_.Find(code)->name; }

  CliRun Open(const std::vector<std::string>& extra, const std::string& png) {
    std::vector<std::string> args = {"--home", dir_.path(), "window", "main", "--size", "1200x800", "--settle", "800",
                                     "--menu", "工具(T)/澜岳荐股/盘中云股"};
    args.insert(args.end(), extra.begin(), extra.end());
    for (const char* a : {"--dump", "--png"}) args.push_back(a);
    args.push_back(png);
    return RunArgs(args);
  }

  test::TempDir dir_{true};
  test::QuoteTestServer server_;
  test::QuoteLoginScript login_{server_};
  test::SyntheticQuotes market_{CloudMarket()};
  test::MarketScript script_{server_, market_};
  test::PickScript picks_{server_};
  int32_t last_ = 0;
  std::vector<int32_t> stocks_;
};

TEST_F(QaCliWindowCloudTest, FiveListsFilledWithResonanceHighlighted) {
  const std::string png = dir_.Sub("pzyg.png");
  const CliRun r = Open({}, png);
  ASSERT_EQ(r.status, kExitOk) << r.err;
  const std::vector<std::string> lines = Lines(r.out);
  if (std::getenv("CLOUD_DUMP") != nullptr) std::fprintf(stderr, "%s", r.out.c_str());
  ASSERT_NE(std::find(lines.begin(), lines.end(), "window FrmPZYG \"盘中云股\""), lines.end()) << r.out;
  for (const std::string& l : lines) EXPECT_EQ(l.find("该功能暂未提供"), std::string::npos) << l;
  const std::vector<std::string> texts = CloudTexts(lines);
  auto count = [&](const std::string& t) { return std::count(texts.begin(), texts.end(), t); };
  for (const char* title : {"日", "2日", "3日", "周", "月"}) EXPECT_EQ(count(title), 1) << title << "\n" << r.out;
  EXPECT_EQ(count("代码"), 5) << "a header row in each list";
  EXPECT_EQ(count("名称"), 5);
  // Each stock once per list it stands in.
  const size_t lists_of[] = {2, 1, 3, 1};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(count(std::to_string(stocks_[i])), static_cast<long>(lists_of[i])) << stocks_[i];
    EXPECT_EQ(count(NameOf(stocks_[i])), static_cast<long>(lists_of[i])) << NameOf(stocks_[i]);
  }
  EXPECT_EQ(count("无 数 据"), 0);
  EXPECT_EQ(count("正在加载"), 0);

  // Pixel probes: the view is 723 px wide (lists at 0, 144, 288, 432, 576);
  // each list has a 24-px title, then rows of (284 - 24) div 10 = 26 px
  // (the view is 439 - 16 - 82 - 37 - 20 = 284 px high), the header first.
  // The window's place in the PNG.
  test::DumpRect window;
  ASSERT_TRUE(test::PlaceOf(lines, "window", window)) << r.out;
  const int ox = window.left, oy = window.top;
  TBitmap picture;
  ASSERT_TRUE(picture.LoadFromFile(png));
  const int list_left[] = {0, 144, 288, 432, 576};
  const int row_top = 24 + 26;  // first data row
  auto cell = [&](int list, int data_row, int col) {
    return picture.Pixel(ox + list_left[list] + col * 72 + 3, oy + row_top + data_row * 26 + 3);
  };
  // stocks_[0]: row 0 of 日 and of 2日, both cells blue; stocks_[2] in 周
  // and 月 and 3日; stocks_[1] (日 row 1) and stocks_[3] (周 row 1) not.
  struct Probe {
    int list, row, col;
    bool blue;
  };
  const Probe probes[] = {{0, 0, 0, true},  {0, 0, 1, true},  {1, 0, 0, true}, {2, 0, 1, true},
                          {3, 0, 0, true},  {4, 0, 1, true},  {0, 1, 0, false}, {3, 1, 1, false},
                          {0, 2, 0, false}};
  for (const Probe& p : probes) {
    SCOPED_TRACE(std::to_string(p.list) + "/" + std::to_string(p.row) + "/" + std::to_string(p.col));
    EXPECT_EQ(cell(p.list, p.row, p.col) == kColorBlue, p.blue) << std::hex << cell(p.list, p.row, p.col);
  }
  // The shaded lists (2日, 周) below their rows.
  EXPECT_EQ(picture.Pixel(ox + 144 + 3, oy + row_top + 8 * 26 + 3), TColor{2302755});
  EXPECT_EQ(picture.Pixel(ox + 432 + 3, oy + row_top + 8 * 26 + 3), TColor{2302755});
}

TEST_F(QaCliWindowCloudTest, SecondLevelKeepsOnlyResonantStocksUnhighlighted) {
  const std::string png = dir_.Sub("pzyg2.png");
  const CliRun r = Open({"--click", "多级共振", "--set", "rgDJGZ=二级"}, png);
  ASSERT_EQ(r.status, kExitOk) << r.err;
  const std::vector<std::string> lines = Lines(r.out);
  const std::vector<std::string> texts = CloudTexts(lines);
  auto count = [&](const std::string& t) { return std::count(texts.begin(), texts.end(), t); };
  EXPECT_EQ(count(std::to_string(stocks_[0])), 2) << r.out;
  EXPECT_EQ(count(std::to_string(stocks_[2])), 3);
  EXPECT_EQ(count(std::to_string(stocks_[1])), 0);
  EXPECT_EQ(count(std::to_string(stocks_[3])), 0);
  EXPECT_EQ(count("多级共振(二级)"), 1);
  test::DumpRect window;
  ASSERT_TRUE(test::PlaceOf(lines, "window", window));
  const int ox = window.left, oy = window.top;
  TBitmap picture;
  ASSERT_TRUE(picture.LoadFromFile(png));
  EXPECT_NE(picture.Pixel(ox + 3, oy + 24 + 26 + 3), kColorBlue) << "no highlight under 二级";
  EXPECT_NE(picture.Pixel(ox + 576 + 3, oy + 24 + 26 + 3), kColorBlue);
}

}  // namespace
}  // namespace qa::cli
