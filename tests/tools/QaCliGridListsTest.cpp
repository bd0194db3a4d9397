// The list-grid view kinds of `qa-cli view` on local data: the main stock
// list, one stock's day records, a quote list, the empty rankings and news
// list; their exports and wrong arguments.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/StockListRecords.h"
#include "core/StockManager.h"
#include "core/files/DataPaths.h"
#include "core/files/HistoryFiles.h"
#include "core/StockCode.h"
#include "core/files/RecordFile.h"
#include "platform/gfx/Image.h"
#include "tests/support/ListGridScript.h"
#include "tests/support/MarketScript.h"
#include "tests/support/QuoteLoginScript.h"
#include "tests/support/QuoteTestServer.h"
#include "tests/support/RankingScript.h"
#include "tests/support/SyntheticQuotes.h"
#include "tests/support/TempDir.h"
#include "tests/tools/CliRun.h"

namespace qa::cli {
namespace qa_cli_grid_lists_test {
namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

RDataRecords_STK_ORG_K Org(int32_t code, int32_t date, int32_t close) {
  RDataRecords_STK_ORG_K r{};
  r.code = code;
  r.date = date;
  r.base.prev_close = 10000;
  r.base.open = r.base.high = r.base.low = r.base.close = close;
  r.base.volume = 1000;
  return r;
}

class QaCliGridListsTest : public ::testing::Test {
 protected:
  QaCliGridListsTest() {
    std::string list;
    ByteWriter w(list);
    RStockCodeRecord::Make(600000, "600000", "浦发银行").EncodeTo(w);
    RStockCodeRecord::Make(1, "000001", "平安银行").EncodeTo(w);
    dir_.Write("StockCode.dat", list);
    const RDataRecords_STK_ORG_K newest[] = {Org(600000, 20240627, 10500), Org(1, 20240627, 9800)};
    EXPECT_TRUE(WriteHistoryKFile<RDataRecords_STK_ORG_K>(GetNewestHistoryFileName(1), newest, false));
  }
  ~QaCliGridListsTest() override { GetStockManager().ClearStocks(); }

  CliRun View(std::vector<std::string> args) {
    std::vector<std::string> full = {"--home", dir_.path(), "view"};
    full.insert(full.end(), args.begin(), args.end());
    full.insert(full.end(), {"--size", "800x400", "--stable-fonts", "--settle", "50", "--png", dir_.Sub("v.png")});
    return RunArgs(full);
  }

  test::TempDir dir_{true};
};

TEST_F(QaCliGridListsTest, ListsOfLocalDataExport) {
  const std::string txt = dir_.Sub("list.txt");
  CliRun r = View({"stocklist", "--style", "1", "--export", txt});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  const std::string list = ReadFile(txt);
  EXPECT_NE(list.find("2\t600000  \t浦发银行\t"), std::string::npos) << list;
  EXPECT_NE(list.find("\t10.50\t"), std::string::npos) << list;
  EXPECT_NE(list.find("1\t000001  \t平安银行\t"), std::string::npos) << list;
  // The style file is made beside.
  EXPECT_FALSE(ReadFile(dir_.Sub("GridStyle.Xml")).empty());

  r = View({"daydata", "600000", "--export", txt});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  EXPECT_NE(ReadFile(txt).find("浦发银行\t20240627\t10.50\t"), std::string::npos) << ReadFile(txt);

  // No server: code, name, "---".
  r = View({"realtime", "600000,000001", "--export", txt});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  EXPECT_NE(ReadFile(txt).find("2\t000001  \t平安银行\t---\t"), std::string::npos) << ReadFile(txt);

  r = View({"ranking", "60", "--dump"});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  EXPECT_EQ(Lines(r.out).at(1), "rows 0");
  r = View({"multisort", "81", "0", "--dump"});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  EXPECT_EQ(Lines(r.out).at(1), "rows 10");  // 400 pixels: ten rows of "-"
  r = View({"news", "600000", "--dump"});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  EXPECT_EQ(Lines(r.out).at(0), "rows 0");
}

TEST_F(QaCliGridListsTest, WrongArgumentsAreRefused) {
  const std::vector<std::vector<std::string>> cases = {
      {"stocklist", "--style", "99"}, {"stocklist", "--date", "2024"}, {"stocklist", "--wide"},
      {"daydata"},                    {"daydata", "999999"},          {"realtime", "600000,999999"},
      {"ranking", "59"},              {"ranking"},                    {"ticks", "x"},
      {"multisort", "80", "0"},       {"multisort", "81", "9"},       {"news"},
  };
  for (const auto& args : cases) EXPECT_EQ(View(args).status, kExitUsage) << args[0] << " " << args.size();
}

test::SyntheticQuotes::Options SmallMarket() {
  test::SyntheticQuotes::Options q;
  q.stock_count = 5;
  q.day_count = 10;
  q.program_codes = true;
  return q;
}

test::MarketScript::Options WithSections() {
  test::MarketScript::Options m;
  m.section_values = true;
  return m;
}

std::vector<std::string> Cells(const std::string& line) {
  std::vector<std::string> cells;
  std::istringstream in(line);
  for (std::string cell; std::getline(in, cell, '\t');) cells.push_back(cell);
  return cells;
}

class QaCliGridListsServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.Start());
    dir_.Write("QaStock.ini", TestServerSettings(server_.tcp_port()));
  }
  ~QaCliGridListsServerTest() override { GetStockManager().ClearStocks(); }

  test::TempDir dir_{true};
  test::QuoteTestServer server_;
  test::QuoteLoginScript login_{server_};
  test::SyntheticQuotes market_{SmallMarket()};
  test::MarketScript script_{server_, market_, WithSections()};
  test::RankingScript rankings_{server_, market_};
  test::ListGridScript lists_{server_, market_};  // the news and company values
};

// `ranking` asks for the first page and its quotes; the list has the
// ranking's full length.
TEST_F(QaCliGridListsServerTest, RankingShowsTheFirstPage) {
  const std::string txt = dir_.Sub("rank.txt");
  const CliRun r = RunArgs({"--home", dir_.path(), "view", "ranking", "61", "--size", "800x400", "--settle", "50",
                            "--dump", "--export", txt, "--png", dir_.Sub("r.png")});
  server_.Stop();
  ASSERT_EQ(r.status, kExitOk) << r.err;
  const std::vector<int32_t>& codes = rankings_.RowCodes(61);
  EXPECT_EQ(Lines(r.out).at(1), "rows " + std::to_string(codes.size()));
  const std::vector<std::string> lines = Lines(ReadFile(txt));
  ASSERT_EQ(lines.size(), codes.size() + 1);
  const std::vector<std::string> first = Cells(lines[1]);
  ASSERT_GE(first.size(), 7u);
  EXPECT_EQ(first[1], FormatCode6(codes[0]) + "  ");
  EXPECT_NE(first[6], "---");  // its latest price
}

// The six-list rankings as the view shows them: each kind only its own
// market's stocks, in the order of their change, the largest first.
class QaCliRankingMarketsTest : public ::testing::Test {
 protected:
  static test::SyntheticQuotes::Options Market() {
    test::SyntheticQuotes::Options q;
    q.stock_count = 120;
    q.day_count = 10;
    q.program_codes = true;
    q.panel_codes = true;  // a B share of each market
    return q;
  }
  void SetUp() override {
    ASSERT_TRUE(server_.Start());
    dir_.Write("QaStock.ini", TestServerSettings(server_.tcp_port()));
  }
  ~QaCliRankingMarketsTest() override { GetStockManager().ClearStocks(); }

  test::TempDir dir_{true};
  test::QuoteTestServer server_;
  test::QuoteLoginScript login_{server_};
  test::SyntheticQuotes market_{Market()};
  test::MarketScript script_{server_, market_};
  test::RankingScript rankings_{server_, market_};
};

TEST_F(QaCliRankingMarketsTest, EachKindShowsItsMarketSortedByChange) {
  const struct {
    int32_t kind;
    bool (*in)(int32_t);
  } kinds[] = {{60, IsAShareCode}, {61, IsShanghaiACode}, {62, IsShanghaiBCode}, {63, IsShenzhenACode},
               {64, IsShenzhenBCode}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.kind);
    const std::string txt = dir_.Sub("rank" + std::to_string(k.kind) + ".txt");
    const CliRun r = RunArgs({"--home", dir_.path(), "view", "ranking", std::to_string(k.kind), "--size", "900x1400",
                              "--settle", "100", "--export", txt, "--png", dir_.Sub("r.png")});
    ASSERT_EQ(r.status, kExitOk) << r.err;
    const std::vector<std::string> lines = Lines(ReadFile(txt));
    ASSERT_EQ(lines.size(), rankings_.RowCodes(k.kind).size() + 1);
    const std::vector<std::string> header = Cells(lines[0]);
    size_t change_at = header.size();
    for (size_t i = 0; i < header.size(); ++i) {
      if (header[i].find("涨幅%") != std::string::npos) change_at = i;
    }
    ASSERT_LT(change_at, header.size()) << lines[0];
    double before = 1e9;
    int shown = 0;
    for (size_t row = 1; row < lines.size(); ++row) {
      const std::vector<std::string> cells = Cells(lines[row]);
      ASSERT_GT(cells.size(), change_at) << lines[row];
      std::string code_text = cells[1];
      while (!code_text.empty() && code_text.back() == ' ') code_text.pop_back();
      if (code_text.empty()) continue;  // a row past the page the view asked for
      const int32_t code = CodeOfText(code_text);
      EXPECT_TRUE(k.in(code)) << lines[row];
      EXPECT_EQ(code, rankings_.RowCode(k.kind, static_cast<int>(row - 1))) << lines[row];
      ASSERT_NE(cells[change_at].find_first_of("0123456789"), std::string::npos) << lines[row];  // its quote came
      const double change = std::stod(cells[change_at]);
      EXPECT_LE(change, before) << lines[row];
      before = change;
      ++shown;
    }
    EXPECT_GT(shown, 0) << ReadFile(txt);
  }
  server_.Stop();
}

// The company data hold every stock but the indexes: an index has no float
// shares, so its chart title shows no turnover.
TEST_F(QaCliGridListsServerTest, CompanyDataLeaveTheIndexesOut) {
  const std::string body = lists_.CompanyDataAnswer();
  ByteReader r(body);
  int32_t n = 0;
  ASSERT_TRUE(r.GetI32(n));
  std::vector<int32_t> codes;
  for (int32_t i = 0; i < n; ++i) {
    int32_t code = 0;
    ASSERT_TRUE(r.GetI32(code));
    ASSERT_TRUE(r.Skip(72));
    codes.push_back(code);
  }
  EXPECT_TRUE(r.empty());
  std::vector<int32_t> want;
  for (const TSampleStock& st : market_.Stocks()) {
    if (!market_.IsIndex(st.code)) want.push_back(st.code);
  }
  EXPECT_EQ(codes, want);
  EXPECT_LT(want.size(), market_.Stocks().size());
  server_.Stop();
}

// `multisort` asks for the kind's rankings; the list shows the served
// entries of its own list in their order, each with its value.
TEST_F(QaCliGridListsServerTest, MultiSortShowsTheList) {
  const std::string txt = dir_.Sub("multi.txt");
  const CliRun r = RunArgs({"--home", dir_.path(), "view", "multisort", "81", "3", "--size", "500x400", "--settle",
                            "50", "--export", txt, "--png", dir_.Sub("m.png")});
  server_.Stop();
  ASSERT_EQ(r.status, kExitOk) << r.err;
  const std::vector<std::string> lines = Lines(ReadFile(txt));
  ASSERT_NE(rankings_.SortCode(81, 3, 0), 0);
  for (int position = 0; position < test::RankingScript::kSortPositions; ++position) {
    const int32_t code = rankings_.SortCode(81, 3, position);
    if (code == 0) break;
    SCOPED_TRACE(position);
    ASSERT_GT(lines.size(), static_cast<size_t>(position + 1)) << ReadFile(txt);
    const std::vector<std::string> row = Cells(lines[static_cast<size_t>(position + 1)]);
    ASSERT_GE(row.size(), 5u) << lines[static_cast<size_t>(position + 1)];
    EXPECT_EQ(row[0], FormatCode6(code));
    // List 3 (rise since the open) in hundredths of a percent.
    char value[32];
    std::snprintf(value, sizeof value, "%.2f%%", static_cast<double>(rankings_.SortValue(81, 3, position)) / 100);
    EXPECT_EQ(row[3], value);
    EXPECT_TRUE(row[4].ends_with("%")) << lines[static_cast<size_t>(position + 1)];
  }
}

// `news` asks for the stock's latest ten messages, newest first.
TEST_F(QaCliGridListsServerTest, NewsShowsTheLatestTen) {
  const CliRun r = RunArgs({"--home", dir_.path(), "view", "news", "600000", "--size", "800x400", "--settle", "50",
                            "--dump", "--png", dir_.Sub("n.png")});
  const std::vector<test::ReceivedFrame> asked = server_.FramesWithCommand(test::ListGridScript::kFrameStockNews);
  server_.Stop();
  ASSERT_EQ(r.status, kExitOk) << r.err;
  ASSERT_EQ(asked.size(), 1u);
  const std::vector<std::string> lines = Lines(r.out);
  ASSERT_GE(lines.size(), 11u) << r.out;
  EXPECT_EQ(lines[0], "rows 10");
  EXPECT_TRUE(lines[1].ends_with("\t60000025")) << lines[1];
  EXPECT_TRUE(lines[10].ends_with("\t60000016")) << lines[10];
  EXPECT_NE(lines[1].find("[公告]"), std::string::npos) << lines[1];  // category 25 mod 7
  // Message 21 has no title: the category stands for it.
  EXPECT_NE(lines[5].find("股票最新传闻"), std::string::npos) << lines[5];
  // The list fills the form in its own black.
  TBitmap picture;
  ASSERT_TRUE(picture.LoadFromFile(dir_.Sub("n.png"))) << picture.Error();
  EXPECT_EQ(picture.Pixel(400, 390), kColorBlack);
}

// `stocklist` asks for the newest market day of each kind its style shows;
// the list shows that day with its sections.
TEST_F(QaCliGridListsServerTest, StockListShowsTheNewestMarketDay) {
  // The program holds the stock list (the company values go to its stocks).
  ASSERT_EQ(RunArgs({"--home", dir_.path(), "stocks"}).status, kExitOk);
  const std::string txt = dir_.Sub("list.txt");
  const CliRun r = RunArgs({"--home", dir_.path(), "view", "stocklist", "--style", "1", "--size", "800x400",
                            "--settle", "50", "--export", txt, "--png", dir_.Sub("l.png")});
  const size_t asked = server_.FramesWithCommand(test::MarketScript::kFrameMarketDay).size();
  server_.Stop();
  ASSERT_EQ(r.status, kExitOk) << r.err;
  EXPECT_EQ(r.err.find("no server"), std::string::npos) << r.err;
  EXPECT_GE(asked, 2u);
  const std::vector<std::string> lines = Lines(ReadFile(txt));
  ASSERT_GE(lines.size(), 2u);
  const std::vector<std::string> head = Cells(lines[0]);
  const auto close_col = std::find(head.begin(), head.end(), "收盘价") - head.begin();
  bool found = false;
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::vector<std::string> cells = Cells(lines[i]);
    if (cells.size() <= static_cast<size_t>(close_col) || cells[1] != "600000  ") continue;
    found = true;
    test::QuoteBar bar;
    ASSERT_TRUE(market_.DayBar(600000, market_.MarketDate(), script_.MarketTime(), bar));
    char close[32];
    std::snprintf(close, sizeof close, "%.2f", bar.close / 1000.0);
    EXPECT_EQ(cells[close_col], close) << lines[i];
    // The company values of the server (style 1 shows the earnings per share).
    const auto eps_col = std::find(head.begin(), head.end(), "每股收益") - head.begin();
    if (eps_col < static_cast<long>(head.size())) {
      EXPECT_NE(cells[eps_col], "0.000") << lines[i];
    }
  }
  EXPECT_TRUE(found) << ReadFile(txt);
}

// `daydata` asks the server for every kind of the stock's day records, and
// the indicator sections reach the list.
TEST_F(QaCliGridListsServerTest, DayDataHasTheSections) {
  test::TempDir& dir = dir_;
  test::QuoteTestServer& server = server_;
  const std::string txt = dir.Sub("days.txt");
  const CliRun r = RunArgs({"--home", dir.path(), "view", "daydata", "600000", "--size", "800x400", "--settle", "50",
                            "--export", txt, "--png", dir.Sub("d.png")});
  const size_t asked = server.FramesWithCommand(test::MarketScript::kFrameHistory).size();
  server.Stop();
  ASSERT_EQ(r.status, kExitOk) << r.err;
  EXPECT_EQ(r.err.find("no server"), std::string::npos) << r.err;
  EXPECT_EQ(asked, 8u);  // kinds 1-6, 10 and 11
  // Every day row: a trend signal other than 0 and a start price.
  const std::vector<std::string> lines = Lines(ReadFile(txt));
  ASSERT_EQ(lines.size(), 11u) << ReadFile(txt);
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::vector<std::string> cells = Cells(lines[i]);
    ASSERT_GE(cells.size(), 17u) << lines[i];
    EXPECT_NE(cells[10], "0") << lines[i];
    EXPECT_NE(cells[12], "0") << lines[i];
  }
}

}  // namespace
}  // namespace qa_cli_grid_lists_test
}  // namespace qa::cli
