// What a user sees right after QaStock's start and login, through `qa-cli
// window main` against the quote test server: the system plates the server
// announces are fetched once and listed under 系统板块; each list of the
// eight-list rankings 81-84 holds its own ranking of the served quotes; the
// intraday view of an index shows the served counts by change range when it
// is the first view to open; a stock's title carries its signal hint tag;
// and the quote overview's small price distribution leads to the price
// table by a double-click and by its "放大" popup.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/StockCode.h"
#include "platform/Coding.h"
#include "tests/support/DumpLines.h"
#include "tests/support/MarketScript.h"
#include "tests/support/OverlayScript.h"
#include "tests/support/PlateListScript.h"
#include "tests/support/QuoteServerCodec.h"
#include "tests/support/RankingScript.h"
#include "tests/support/SyntheticQuotes.h"
#include "tests/tools/CliRun.h"
#include "tests/tools/CliServerTest.h"
#include "tests/tools/MarketMoment.h"
#include "tools/qa-cli/Cli.h"

namespace qa::cli {
namespace {

constexpr int32_t kStartPlateVersion = 3;
constexpr uint8_t kFramePlateVersion = 34;

test::SyntheticQuotes::Options StartMarket() {
  test::SyntheticQuotes::Options o;
  o.stock_count = 60;
  o.day_count = 30;
  o.program_codes = true;
  o.view_index_codes = true;
  o.panel_codes = true;
  return o;
}

// The middle of "place NAME L T R B" as "X,Y"; empty when not there.
std::string StartPlaceMiddle(const std::vector<std::string>& lines, const std::string& name) {
  test::DumpRect r;
  if (!test::PlaceOf(lines, name, r)) return {};
  return std::to_string((r.left + r.right) / 2) + "," + std::to_string((r.top + r.bottom) / 2);
}

// The captions of the menu items right under the menu line `parent` (the
// --dump's "menu " lines, two blanks a level).
std::vector<std::string> StartMenuChildren(const std::vector<std::string>& lines, const std::string& parent) {
  std::vector<std::string> out;
  size_t depth = std::string::npos;
  for (const std::string& l : lines) {
    if (l.rfind("menu ", 0) != 0) continue;
    const std::string item = l.substr(5);
    const size_t indent = item.find_first_not_of(' ');
    if (depth == std::string::npos) {
      if (item == parent) depth = indent;
      continue;
    }
    if (indent <= depth) break;
    if (indent == depth + 2) out.push_back(item.substr(indent));
  }
  return out;
}

class QaCliWindowStartTest : public CliServerTest {
 protected:
  void SetUp() override {
    // The login's plate-version check: the list's version.
    server_.SetHandler(kFramePlateVersion, [](test::Session&, const test::ReceivedFrame&) {
      std::string body;
      ByteWriter(body).PutI32(kStartPlateVersion);
      return std::vector<std::string>{test::EncodeFrame(kFramePlateVersion, body)};
    });
    CliServerTest::SetUp();
    // The disclaimer read (else it opens on the tool bars' first tick).
    dir_.Write("QaStock.ini", TestServerSettings(server_.tcp_port()) + "[Setting]\nDisplayLicense=0\n");
  }

  std::vector<std::string> RunMain(std::vector<std::string> steps, const std::string& png_name) {
    std::vector<std::string> args{"window", "main", "--size", "1200x800"};
    args.insert(args.end(), steps.begin(), steps.end());
    args.insert(args.end(), {"--dump", "--png", dir_.Sub(png_name)});
    const CliRun r = Run(args);
    EXPECT_EQ(r.status, kExitOk) << r.err;
    return Lines(r.out);
  }

  // The market's moment for the server and the program alike, whatever the
  // day and hour of the run (first: the members after it read the clock).
  test::MarketMoment moment_;
  test::SyntheticQuotes market_{StartMarket()};
  test::MarketScript script_{server_, market_, {}};
  test::RankingScript rankings_{server_, market_, 150000};
  test::PlateListScript plates_{server_, kStartPlateVersion, rankings_.Rankable()};
  test::OverlayScript overlays_{server_, market_, test::OverlayScript::Options{150000}};
};

// A new program (plate version 0) asks for the list right after its login
// and lists them in its groups under 系统板块; the next start holds that version and
// asks no more.
TEST_F(QaCliWindowStartTest, SystemPlatesAreListedAfterTheFirstLoginAndAskedOnce) {
  struct Case {
    const char* run;
    size_t asked_so_far;
  } cases[] = {{"first start", 1}, {"second start", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.run);
    const std::vector<std::string> lines = RunMain({}, "plates.png");
    EXPECT_EQ(server_.FramesWithCommand(test::PlateListScript::kFramePlates).size(), c.asked_so_far);
    EXPECT_EQ(StartMenuChildren(lines, "  系统板块"),
              (std::vector<std::string>{"上海指数板块", "深圳指数板块", "行业板块", "地区板块", "其他板块",
                                        "沪深300板块"}))
        << test::JoinLines(lines);
    // The list's industries in their group, the rest among the others.
    EXPECT_EQ(StartMenuChildren(lines, "    其他板块"), (std::vector<std::string>{"概念", "自选"}));
    const std::vector<std::string> industry = StartMenuChildren(lines, "    行业板块");
    ASSERT_EQ(industry.size(), static_cast<size_t>(test::PlateListScript::kIndustryPlates)) << test::JoinLines(lines);
    EXPECT_EQ(industry.front(), "行业01");
    EXPECT_EQ(industry.back(), "行业31");
  }
  EXPECT_NE(dir_.Read("QaStock.ini").find("KindVersion=" + std::to_string(kStartPlateVersion)), std::string::npos);
  EXPECT_FALSE(dir_.Read("SysKS.dat").empty());
}

// Typed 81-84: each of the nine lists shows the first entry of its own
// ranking of the kind's market, so the lists differ from one another.
TEST_F(QaCliWindowStartTest, EightListRankingsEachShowTheirOwnOrder) {
  for (const int32_t kind : {81, 82, 83, 84}) {
    SCOPED_TRACE(kind);
    const std::vector<std::string> lines = RunMain({"--type", std::to_string(kind), "--keys", "Enter"}, "rank8.png");
    ASSERT_TRUE(HasLine(lines, "mode 7 8X排名")) << test::JoinLines(lines);
    std::set<int32_t> firsts;
    int lists = 0;
    for (int i = 0; i < test::RankingScript::kSortLists; ++i) {
      const int32_t code = rankings_.SortCode(kind, i, 0);
      const std::string row = test::LineStarting(lines, "rank8 " + std::to_string(i) + " row1\t");
      if (code == 0) {
        EXPECT_TRUE(row.empty()) << row;
        continue;
      }
      ++lists;
      firsts.insert(code);
      std::vector<std::string> cells;
      for (size_t at = 0, tab = 0; tab != std::string::npos; at = tab + 1) {
        tab = row.find('\t', at);
        cells.push_back(row.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
      }
      EXPECT_NE(std::find(cells.begin(), cells.end(), FormatCode6(code)), cells.end())
          << "list " << i << ": " << row << "\n" << test::JoinLines(lines);
    }
    ASSERT_GT(lists, 0);
    // Nine lists of one ranking would all start with one stock; with two
    // traded stocks or more at least the rise and the fall lists differ.
    if (rankings_.SortCode(kind, 0, 1) != 0) {
      EXPECT_GT(firsts.size(), 1u);
    }
  }
}

// 490001 right after the login opens its intraday view first: the panel
// of counts by change range shows the served counts, row by row.
TEST_F(QaCliWindowStartTest, IndexIntradayViewShowsTheCountsOnFirstOpen) {
  const std::vector<std::string> lines = RunMain({"--code", "490001"}, "index.png");
  ASSERT_TRUE(HasLine(lines, "mode 6 分时图")) << test::JoinLines(lines);
  EXPECT_FALSE(test::LineStarting(lines, "place minute ").empty());
  // The paint's texts by their top: the label at the left, the count at
  // the right of the same row.
  std::map<int, std::vector<std::string>> rows;
  for (const std::string& l : lines) {
    int left = 0, top = 0, n = 0;
    if (std::sscanf(l.c_str(), "text %d %d %n", &left, &top, &n) == 2 && n > 0) rows[top].push_back(l.substr(n));
  }
  // Label of each row, the index of its count in the served record.
  static constexpr std::array<std::pair<const char*, int>, 10> kRows = {{{"沪深 涨停", 0},
                                                                         {"涨幅 > 7%", 2},
                                                                         {"涨幅 5-7%", 4},
                                                                         {"涨幅 3-5%", 6},
                                                                         {"涨幅 0-3%", 8},
                                                                         {"跌幅 0-3%", 9},
                                                                         {"跌幅 3-5%", 7},
                                                                         {"跌幅 5-7%", 5},
                                                                         {"跌幅 > 7%", 3},
                                                                         {"沪深 跌停", 1}}};
  const std::array<uint16_t, 10> served = overlays_.RangeCounts();
  int total = 0;
  for (uint16_t n : served) total += n;
  ASSERT_GT(total, 0);
  for (const auto& [label, range] : kRows) {
    SCOPED_TRACE(label);
    bool found = false;
    for (const auto& [top, texts] : rows) {
      if (std::find(texts.begin(), texts.end(), label) == texts.end()) continue;
      found = true;
      const std::string count = std::to_string(served[static_cast<size_t>(range)]);
      EXPECT_NE(std::find(texts.begin(), texts.end(), count), texts.end()) << "row at " << top;
    }
    EXPECT_TRUE(found) << test::JoinLines(lines);
  }
  // The dump's own account of the panel: its place and one line a row,
  // top down, with the count the row drew.
  EXPECT_FALSE(test::LineStarting(lines, "place distribution ").empty()) << test::JoinLines(lines);
  std::vector<std::string> listed;
  for (const std::string& l : lines) {
    if (l.rfind("distribution ", 0) == 0) listed.push_back(l);
  }
  ASSERT_EQ(listed.size(), kRows.size()) << test::JoinLines(lines);
  for (size_t r = 0; r < kRows.size(); ++r) {
    EXPECT_EQ(listed[r], "distribution " + std::to_string(r) + " " +
                             std::to_string(served[static_cast<size_t>(kRows[r].second)]) + " " + kRows[r].first);
  }
}

// The side panel's title of a stock that signals list carries the red
// "提示" tag at its right end (its hints come from the day's signals).
TEST_F(QaCliWindowStartTest, StockTitleCarriesTheHintTag) {
  const std::vector<std::string> lines = RunMain({"--code", "600000"}, "title.png");
  int l = 0, t = 0, r = 0, b = 0;
  ASSERT_EQ(std::sscanf(test::LineStarting(lines, "place side ").c_str(), "place side %d %d %d %d", &l, &t, &r, &b), 4)
      << test::JoinLines(lines);
  // The title is the column's first 40 pixels; the tag's two characters
  // stand one above the other at its right end.
  int tag = 0;
  for (const std::string& line : lines) {
    int x = 0, y = 0, n = 0;
    if (std::sscanf(line.c_str(), "text %d %d %n", &x, &y, &n) != 2 || n == 0) continue;
    const std::string text = line.substr(static_cast<size_t>(n));
    if ((text == "提" || text == "示") && x > (l + r) / 2 && y >= t && y < t + 40) ++tag;
  }
  EXPECT_EQ(tag, 2) << test::JoinLines(lines);
}

// The overview's "价" tab shows the small price distribution; a
// double-click on it, or its popup's "放大", shows the price table (mode 11).
TEST_F(QaCliWindowStartTest, SmallPriceDistributionLeadsToThePriceTable) {
  const std::vector<std::string> first = RunMain({"--code", "600000"}, "overview.png");
  const std::string tab = StartPlaceMiddle(first, "overview/tab/价");
  ASSERT_FALSE(tab.empty()) << test::JoinLines(first);
  const std::vector<std::string> shown = RunMain({"--code", "600000", "--click", tab}, "distribution.png");
  const std::string graph = StartPlaceMiddle(shown, "overview/graph");
  ASSERT_FALSE(graph.empty()) << test::JoinLines(shown);
  EXPECT_FALSE(HasLine(shown, "mode 11 分价表"));

  struct Case {
    const char* how;
    std::vector<std::string> steps;
  } cases[] = {
      {"double-click", {"--code", "600000", "--click", tab, "--dclick", graph}},
      {"popup", {"--code", "600000", "--click", tab, "--rdrag", graph + ":" + graph, "--popup",
                 "pmSmallGraph_FJTJ/放大"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    const std::vector<std::string> lines = RunMain(c.steps, "table.png");
    EXPECT_TRUE(HasLine(lines, "mode 11 分价表")) << test::JoinLines(lines);
    EXPECT_TRUE(HasLine(lines, "code 600000")) << test::JoinLines(lines);
    if (std::string(c.how) == "popup") {
      EXPECT_TRUE(HasLine(lines, "popup-shown pmSmallGraph_FJTJ"));
    }
  }
}

}  // namespace
}  // namespace qa::cli
