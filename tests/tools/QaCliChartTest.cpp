// `qa-cli values` and `qa-cli chart` against the quote test server with a
// synthetic market, in a temporary program folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "chart/CreateStockCalculate.h"
#include "chart/DxSignalMath.h"
#include "chart/IndicatorArrays.h"
#include "chart/StockFunction.h"
#include "core/StockCode.h"
#include "platform/Conventions.h"
#include "platform/Files.h"
#include "platform/gfx/Image.h"
#include "tests/support/MarketScript.h"
#include "tests/support/MarketStatData.h"
#include "tests/support/OverlayScript.h"
#include "tests/support/ProcessMaps.h"
#include "tests/support/QuoteLoginScript.h"
#include "tests/support/QuoteServerCodec.h"
#include "tests/support/QuoteTestServer.h"
#include "tests/support/SyntheticQuotes.h"
#include "tests/support/SyntheticSections.h"
#include "tests/support/TempDir.h"
#include "tests/tools/CliRun.h"

namespace qa::cli {
namespace {

std::vector<std::string> Cells(const std::string& line) {
  std::vector<std::string> cells;
  std::istringstream in(line);
  for (std::string cell; std::getline(in, cell, '\t');) cells.push_back(cell);
  return cells;
}

test::SyntheticQuotes::Options Market() {
  test::SyntheticQuotes::Options o;
  o.stock_count = 20;
  o.day_count = 400;
  return o;
}

// With the market statistics (kinds 47, 70, 72-74 of "000000") and the
// call-auction volumes (79) the statistics panes read, and the day bars'
// sections (signal states, up-shares, levels, formations) the mark panes
// read.
test::MarketScript::Options Statistics() {
  test::MarketScript::Options o;
  o.market_statistics = true;
  o.section_values = true;
  return o;
}

class QaCliChartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.Start());
    for (const TSampleStock& s : market_.Stocks()) {
      if (!market_.IsIndex(s.code)) {
        code_ = s.code;
        code_text_ = s.code_text;
        break;
      }
    }
    dir_.Write("QaStock.ini", TestServerSettings(server_.tcp_port()));
  }
  void TearDown() override { server_.Stop(); }

  CliRun Run(std::vector<std::string> args) {
    args.insert(args.begin(), {"--home", dir_.path()});
    return RunArgs(args);
  }

  // The newest 300 bars the server sends, as day records.
  TDayList ServerBars() const { return test::DayListOfBars(market_.DayBars(code_, 0, 0, 300, script_.MarketTime())); }

  test::TempDir dir_{true};
  test::QuoteTestServer server_;
  test::QuoteLoginScript login_{server_};
  test::SyntheticQuotes market_{Market()};
  test::MarketScript script_{server_, market_, Statistics()};
  // The traffic lights of a stock (frame 218, subtype 12) among its answers.
  test::OverlayScript overlays_{server_, market_};
  int32_t code_ = 0;
  std::string code_text_;
};

TEST_F(QaCliChartTest, ValuesOfMacdAndVolumeFromTheServersBars) {
  const CliRun macd = Run({"values", code_text_, "--pane", "3"});
  ASSERT_EQ(macd.status, kExitOk) << macd.err;
  EXPECT_EQ(macd.err.find("no server"), std::string::npos) << macd.err;
  const std::vector<std::string> lines = Lines(macd.out);
  ASSERT_EQ(lines.size(), 301u);
  EXPECT_EQ(lines[0], "日期\tDIF\tMACD\tBAR");

  // The pane's numbers are the indicator math on the unadjusted server bars,
  // in the units of its titles (thousandths shown as yuan with 3 decimals).
  const TDayList bars = ServerBars();
  TOutputList want(bars.size());
  CalculateMACD(bars, 12, 26, 9, want);
  for (size_t b : {size_t{0}, size_t{40}, size_t{299}}) {
    const std::vector<std::string> cells = Cells(lines[b + 1]);
    ASSERT_EQ(cells.size(), 4u);
    EXPECT_EQ(cells[0], std::to_string(bars[b]->key_date));
    EXPECT_EQ(cells[1], conv::FormatFixed(want[b].MacdDif / 1000, 3)) << b;
    EXPECT_EQ(cells[2], conv::FormatFixed(want[b].MacdDea / 1000, 3)) << b;
    EXPECT_EQ(cells[3], conv::FormatFixed(want[b].MacdBar / 1000, 3)) << b;
  }

  const CliRun volume = Run({"values", code_text_, "--pane", "2"});
  ASSERT_EQ(volume.status, kExitOk) << volume.err;
  const std::vector<std::string> vl = Lines(volume.out);
  ASSERT_EQ(vl.size(), 301u);
  EXPECT_EQ(vl[0], "日期\t量\tMA5\tMA30\tMA120");
  const std::vector<std::string> last = Cells(vl[300]);
  ASSERT_EQ(last.size(), 5u);
  EXPECT_EQ(last[1], conv::FormatFixed(static_cast<double>(bars[299]->base.volume) / 100, 0));
}

// The array and formula panes print their lines as their titles name them.
TEST_F(QaCliChartTest, ValuesOfTheArrayAndFormulaPanes) {
  const struct {
    const char* id;
    const char* header;
  } rows[] = {
      {"15", "日期\tTRIX\tTMA"},
      {"17", "日期\t开\t高\t低\t收\tEMA12\tEMA50"},
      {"19", "日期\tCCI"},
      {"24", "日期\tCR\tMA1\tMA2\tMA3\tMA4"},
      {"28", "日期\tWR\tMR\tSR\tWS\tMS\tSS"},
      {"30", "日期\tWR10\tWR6"},
      {"79", "日期\t持股\t分水岭\t参考线"},
      {"90", "日期\tMTR\tATR"},
  };
  for (const auto& r : rows) {
    const CliRun run = Run({"values", code_text_, "--pane", r.id});
    ASSERT_EQ(run.status, kExitOk) << r.id << " " << run.err;
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 301u) << r.id;
    EXPECT_EQ(lines[0], r.header) << r.id;
    if (std::string(r.id) == "19") {
      const TDayList bars = ServerBars();
      TDoubleArray cci;
      CalculateCCI(bars, 14, cci);
      for (size_t b : {size_t{5}, size_t{150}, size_t{299}}) {
        EXPECT_EQ(Cells(lines[b + 1])[1], conv::FormatFixed(cci[b], 2)) << b;
      }
    }
  }
  const std::string png = dir_.Sub("classic.png");
  const CliRun chart = Run({"chart", code_text_, "--panes", "15,17,19,21,24,28,79,90", "--size", "600x900", "--png", png});
  ASSERT_EQ(chart.status, kExitOk) << chart.err;
  TBitmap picture;
  EXPECT_TRUE(picture.LoadFromFile(png));
}

// Every pane type prints a table of its own through the pane the chart
// draws: a header naming its lines, one row per shown bar. A candle pane that
// marks bars names its marks after the candle columns.
TEST_F(QaCliChartTest, ValuesOfEveryPaneType) {
  const CliRun candle = Run({"values", code_text_, "--pane", "0"});
  ASSERT_EQ(candle.status, kExitOk) << candle.err;
  const std::string candle_header = Lines(candle.out)[0];
  // Panes of what the server computes for the market and the stock: each
  // prints its own columns, and a column's value on a day is what the server
  // served for that day (the trading day's index k in the market's days).
  const std::vector<int32_t>& days = market_.TradingDays();
  const struct DataPane {
    int id;
    const char* column;
    std::function<std::string(int32_t date, int k)> want;
  } data_panes[] = {
      {62, "股票", [](int32_t d, int k) { return std::to_string(test::ScrqOfDay(d, k).stocks); }},
      {80, "向上(<20)",
       [](int32_t d, int k) {
         const test::JztjFixture f = test::JztjOfDay(d, k);
         return FormatPercentOf(f.total, f.up[2]);
       }},
      {81, "买入信号股票数", [](int32_t d, int k) { return std::to_string(test::CountsOfDay(72, d, k).first); }},
      {82, "非安全区股票数", [](int32_t d, int k) { return std::to_string(test::CountsOfDay(73, d, k).second); }},
      {84, "2日低点数", [](int32_t d, int k) { return std::to_string(test::GddrqOfDay(d, k).counts[3]); }},
      {88, "量", [this](int32_t d, int k) { return std::to_string(test::JhjjOfDay(code_, d, k).open_volume); }},
      {89, "量", [this](int32_t d, int k) { return std::to_string(test::JhjjOfDay(code_, d, k).close_volume); }},
      {94, "卖出", [this](int32_t d, int k) { return std::to_string(test::HldOfDay(code_, d, k).sell); }},
  };
  // A day the statistics and the traffic lights all have, with signals of
  // both sides: the newest such day.
  auto lights = [&](int k) { return test::HldOfDay(code_, days[static_cast<size_t>(k)], k); };
  int day = static_cast<int>(days.size()) - 1;
  while (day > 0 && (day == test::MissingDayIndex(days.size()) || lights(day).buy == 0 || lights(day).sell == 0)) --day;
  ASSERT_GT(day, static_cast<int>(days.size()) - 60);
  const int32_t date = days[static_cast<size_t>(day)];
  std::set<int> checked;
  // Mark panes: the marks they computed for the drawing follow the candles.
  const std::set<int> mark_panes = {32, 33, 38, 39, 40, 43, 44, 45, 46, 47, 49, 50, 51, 73, 74, 76, 83, 85, 87, 91};
  // Candle panes whose marks come from the day bars' sections and the
  // server's labels: the mark columns follow the candles.
  const std::map<int, std::string> signal_marks = {
      {1, "信号\t图标"},       {4, "信号\t图标"},  {11, "信号\t图标"}, {12, "信号\t图标"},
      {48, "级别\t起点\t提示"}, {58, "八阵图"}, {86, "策略"},
  };
  for (int id = 0; id < kPaneTypeCount; ++id) {
    SCOPED_TRACE(id);
    const CliRun r = Run({"values", code_text_, "--pane", std::to_string(id)});
    EXPECT_EQ(r.err.find("not known"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("did not arrive"), std::string::npos) << r.err;
    ASSERT_EQ(r.status, kExitOk) << r.err;
    const std::vector<std::string> lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 301u);
    const std::vector<std::string> header = Cells(lines[0]);
    ASSERT_GE(header.size(), 2u) << lines[0];
    EXPECT_EQ(header[0], "日期");
    EXPECT_EQ(std::count(lines[300].begin(), lines[300].end(), '\t'), std::count(lines[0].begin(), lines[0].end(), '\t'))
        << lines[300];
    if (mark_panes.count(id)) {
      EXPECT_TRUE(lines[0].starts_with(candle_header + "\t")) << lines[0];
    }
    if (const auto marks = signal_marks.find(id); marks != signal_marks.end()) {
      EXPECT_TRUE(lines[0].starts_with(candle_header + "\t" + marks->second)) << lines[0];
    }
    for (const DataPane& p : data_panes) {
      if (p.id != id) continue;
      const auto column = std::find(header.begin(), header.end(), p.column);
      ASSERT_NE(column, header.end()) << lines[0];
      const auto row = std::find_if(lines.begin() + 1, lines.end(), [&](const std::string& l) {
        return l.starts_with(std::to_string(date) + "\t");
      });
      ASSERT_NE(row, lines.end()) << date;
      const std::vector<std::string> cells = Cells(*row);
      ASSERT_EQ(cells.size(), header.size()) << *row;
      EXPECT_EQ(cells[static_cast<size_t>(column - header.begin())], p.want(date, day))
          << lines[0] << '\n' << *row;
      checked.insert(id);
    }
  }
  EXPECT_EQ(checked.size(), std::size(data_panes));
  // The life/death pane's marks are those `qa-cli ssxh` lists.
  const CliRun list = Run({"ssxh", code_text_});
  ASSERT_EQ(list.status, kExitOk) << list.err;
  const std::vector<std::string> ssxh = Lines(Run({"values", code_text_, "--pane", "73"}).out);
  ASSERT_EQ(ssxh.size(), 301u);
  // The kind is the next-to-last column ("生", "死" or empty).
  std::string marked;
  for (size_t b = 1; b < ssxh.size(); ++b) {
    const std::string& row = ssxh[b];
    const size_t last = row.rfind('\t');
    const size_t kind = row.rfind('\t', last - 1);
    ASSERT_NE(kind, std::string::npos) << row;
    if (last > kind + 1) {
      marked += std::to_string(b - 1) + '\t' + row.substr(0, row.find('\t')) + "\t0\t" +
                row.substr(kind + 1, last - kind - 1) + '\n';
    }
  }
  std::string want;
  for (const std::string& line : Lines(list.out)) {
    const std::vector<std::string> cells = Cells(line);
    if (cells.size() == 6) want += cells[0] + '\t' + cells[1] + '\t' + cells[2] + '\t' + cells[3] + '\n';
  }
  EXPECT_FALSE(want.empty());
  EXPECT_EQ(marked, want);
}

// The trend channel's UP and DOWN are formatted once from the channel's
// thousandths (a value rounded to whole thousandths first came out a cent
// high now and then), and the signal panes print the 天使组合 (1) and 魔鬼组合
// (2) pictures their charts draw, whether or not a chart shows them.
TEST_F(QaCliChartTest, ValuesOfTheChannelAndOfThePictureMarks) {
  const CliRun channel = Run({"values", code_text_, "--pane", "78"});
  ASSERT_EQ(channel.status, kExitOk) << channel.err;
  const std::vector<std::string> lines = Lines(channel.out);
  ASSERT_EQ(lines.size(), 301u);
  const std::vector<std::string> header = Cells(lines[0]);
  const auto up = std::find(header.begin(), header.end(), "UP");
  const auto down = std::find(header.begin(), header.end(), "DOWN");
  ASSERT_NE(up, header.end()) << lines[0];
  ASSERT_NE(down, header.end()) << lines[0];
  const TDayList bars = ServerBars();
  RDataRecords_QAQSTD want;
  CalculateQAQSTD(bars, 20, want);
  ASSERT_EQ(want.size(), bars.size());
  int differ = 0;
  for (size_t b = 0; b < bars.size(); ++b) {
    std::vector<std::string> cells = Cells(lines[b + 1]);
    cells.resize(header.size());
    const std::string up_text = FormatFloatWith("%.2f", want[b].Upper / 1000);
    const std::string down_text = FormatFloatWith("%.2f", want[b].Lower / 1000);
    differ += cells[static_cast<size_t>(up - header.begin())] != up_text;
    differ += cells[static_cast<size_t>(down - header.begin())] != down_text;
    EXPECT_EQ(cells[static_cast<size_t>(up - header.begin())], up_text) << "bar " << b;
    EXPECT_EQ(cells[static_cast<size_t>(down - header.begin())], down_text) << "bar " << b;
    if (differ > 5) break;
  }
  // Each pane's first run in the folder: the sections it marks from (kinds
  // 2 and 3) are the server's answers of this run.
  for (const char* id : {"1", "11", "4", "12", "34", "35"}) {
    SCOPED_TRACE(id);
    const CliRun r = Run({"values", code_text_, "--pane", id});
    ASSERT_EQ(r.status, kExitOk) << r.err;
    const std::vector<std::string> rows = Lines(r.out);
    ASSERT_EQ(rows.size(), 301u);
    const std::vector<std::string> names = Cells(rows[0]);
    const auto column = std::find(names.begin(), names.end(), "图标");
    ASSERT_NE(column, names.end()) << rows[0];
    std::set<std::string> seen;
    for (size_t b = 1; b < rows.size(); ++b) {
      const std::vector<std::string> cells = Cells(rows[b]);
      const size_t at = static_cast<size_t>(column - names.begin());
      if (at < cells.size()) seen.insert(cells[at]);  // a row's empty last cells have no tab after them
    }
    seen.erase("");
    EXPECT_FALSE(seen.empty()) << "no picture mark in 300 bars";
    for (const std::string& v : seen) EXPECT_TRUE(v == "1" || v == "2") << v;
  }
}

// A pane that computes on day charts only says so at once on a week chart,
// instead of waiting for answers that cannot give it values.
TEST_F(QaCliChartTest, DayOnlyPanesHaveNoDataOnAWeekChart) {
  for (const char* id : {"62", "63", "55", "94"}) {
    SCOPED_TRACE(id);
    const CliRun r = Run({"values", code_text_, "--pane", id, "--period", "1"});
    EXPECT_EQ(r.status, kExitFailure);
    EXPECT_NE(r.err.find("pane " + std::string(id) + " has no data for the period"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("did not arrive"), std::string::npos) << r.err;
  }
}

// The margin pane's answer (kind 48) coming half a second after the rest
// is still the one its table prints: the command waits for every history
// answer the panes asked for (a loaded server made it print "0元" for
// every bar now and then).
TEST_F(QaCliChartTest, ValuesWaitForALateAnswerOfTheirKind) {
  const CliRun prompt = Run({"values", code_text_, "--pane", "63"});
  ASSERT_EQ(prompt.status, kExitOk) << prompt.err;
  ASSERT_NE(Lines(prompt.out).back().find("万元"), std::string::npos) << prompt.out;
  server_.SetHandler(81, [this](test::Session& s, const test::ReceivedFrame& f) -> std::vector<std::string> {
    const std::string body = script_.AnswerBody(81, f.payload);
    if (body.empty()) return {};
    std::string frame = test::EncodeFrame(test::MarketScript::ReplyCommand(81), body);
    // The request text ("kind,code,first,last,count") follows 16 bytes.
    if (f.payload.size() <= 16 || f.payload.compare(16, 3, "48,") != 0) return {frame};
    const size_t half = frame.size() / 2 + 1;
    s.Send(std::move(frame), test::WritePlan{half, 500, false});
    return {};
  });
  const CliRun late = Run({"values", code_text_, "--pane", "63"});
  ASSERT_EQ(late.status, kExitOk) << late.err;
  EXPECT_EQ(late.out, prompt.out);
}

TEST_F(QaCliChartTest, ChartWritesThePngAndPrintsItsPath) {
  const std::string png = dir_.Sub("chart.png");
  const CliRun r =
      Run({"chart", code_text_, "--panes", "0,2,3,37", "--size", "800x600", "--days", "120", "--png", png});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  EXPECT_EQ(Lines(r.out), (std::vector<std::string>{png}));
  TBitmap picture;
  ASSERT_TRUE(picture.LoadFromFile(png));
  EXPECT_EQ(picture.Width(), 800);
  EXPECT_EQ(picture.Height(), 600);
}

// The charts' panes ask for the data kinds they need: the day-bar history
// requests (frame 81, "kind,code,first,last,count") of the stock, in kind order.
TEST_F(QaCliChartTest, PanesAskForTheDataKindsTheyNeed) {
  struct Case {
    std::vector<std::string> args;
    std::vector<int> kinds;
  };
  const std::string png = dir_.Sub("kinds.png");
  const Case cases[] = {
      {{"values", code_text_, "--pane", "3"}, {1}},
      {{"values", code_text_, "--pane", "4"}, {1, 2, 4}},  // mid-term signals add ZX and FY
      {{"chart", code_text_, "--panes", "0,50", "--period", "W", "--png", png}, {1, 10}},
      {{"chart", code_text_, "--panes", "0,50", "--period", "M", "--png", png}, {1, 11}},
  };
  for (const Case& c : cases) {
    server_.ClearFrames();
    const CliRun r = Run(c.args);
    ASSERT_EQ(r.status, kExitOk) << r.err;
    std::vector<int> kinds;
    for (const test::ReceivedFrame& f : server_.FramesWithCommand(81)) {
      if (f.payload.size() <= 16) continue;
      const std::string text = f.payload.substr(16);
      const size_t comma = text.find(',');
      if (text.compare(comma + 1, code_text_.size() + 1, code_text_ + ",") == 0) kinds.push_back(std::stoi(text));
    }
    EXPECT_EQ(kinds, c.kinds) << c.args[0] << " " << c.args[3];
  }
}

TEST_F(QaCliChartTest, EventScriptDrawsLinesAndTakesTheIntervalSelection) {
  const std::string png = dir_.Sub("events.png");
  dir_.Write("events.txt",
             "tool 2\nclick 300 200\n"                     // a horizontal line at y 200
             "tool 0\ndrag 200 150 500 150 right\n"         // an interval selection
             "zoom 1\npage -1\n");                        // lines keep their place
  const CliRun r = Run({"chart", code_text_, "--panes", "0", "--size", "800x600", "--days", "100", "--events",
                        dir_.Sub("events.txt"), "--png", png});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  const std::vector<std::string> lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 2u) << r.out;
  EXPECT_EQ(lines[0].rfind("interval " + code_text_ + " ", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1], png);
  TBitmap picture;
  ASSERT_TRUE(picture.LoadFromFile(png));
  for (int x : {100, 400, 700}) EXPECT_EQ(picture.Pixel(x, 200), 0x00FFFFu) << x;

  dir_.Write("bad.txt", "tool 9\n");
  EXPECT_EQ(Run({"chart", code_text_, "--events", dir_.Sub("bad.txt"), "--png", png}).status, kExitFailure);
}

TEST_F(QaCliChartTest, WithoutAServerTheLocalDataAlone) {
  // A first run stores the server's bars in the program folder, as the
  // program does for a shown stock; the second finds no server.
  const CliRun online = Run({"values", code_text_, "--pane", "8"});
  ASSERT_EQ(online.status, kExitOk) << online.err;
  server_.StopListening();
  const CliRun offline = Run({"values", code_text_, "--pane", "8"});
  ASSERT_EQ(offline.status, kExitOk) << offline.err;
  EXPECT_NE(offline.err.find("no server answered"), std::string::npos) << offline.err;
  EXPECT_EQ(offline.out, online.out);
  EXPECT_EQ(Lines(offline.out)[0], "日期\tRSI6\tRSI12");

  const CliRun bad = Run({"values", code_text_});
  EXPECT_EQ(bad.status, kExitUsage);
  const CliRun no_png = Run({"chart", code_text_, "--size", "5x5", "--png", dir_.Sub("x.png")});
  EXPECT_EQ(no_png.status, kExitUsage);
}

}  // namespace
}  // namespace qa::cli

namespace qa::cli {
namespace {

// The program folder's indicator settings reach the charts at start-up: the
// MACD days of [MACD] and the rising-candle colour of [Color].
TEST_F(QaCliChartTest, SettingsOfTheProgramFolderReachValuesAndPicture) {
  constexpr TColor kRising = 0x4080FF;  // BGR: no other default colour of the chart
  const std::string png_default = dir_.Sub("default.png");
  const CliRun plain =
      Run({"chart", code_text_, "--panes", "0", "--size", "600x400", "--days", "60", "--png", png_default});
  ASSERT_EQ(plain.status, kExitOk) << plain.err;

  dir_.Write("QaStock.ini", TestServerSettings(server_.tcp_port()) + "[MACD]\nFastDays=5\n[Color]\nUpKline=$4080FF\n");
  const CliRun macd = Run({"values", code_text_, "--pane", "3"});
  ASSERT_EQ(macd.status, kExitOk) << macd.err;
  const std::vector<std::string> lines = Lines(macd.out);
  ASSERT_EQ(lines.size(), 301u);
  const TDayList bars = ServerBars();
  TOutputList want(bars.size()), old(bars.size());
  CalculateMACD(bars, 5, 26, 9, want);
  CalculateMACD(bars, 12, 26, 9, old);
  for (size_t b : {size_t{40}, size_t{299}}) {
    const std::vector<std::string> cells = Cells(lines[b + 1]);
    ASSERT_EQ(cells.size(), 4u);
    EXPECT_EQ(cells[1], conv::FormatFixed(want[b].MacdDif / 1000, 3)) << b;
    EXPECT_NE(cells[1], conv::FormatFixed(old[b].MacdDif / 1000, 3)) << b;
  }

  const std::string png = dir_.Sub("settings.png");
  const CliRun chart = Run({"chart", code_text_, "--panes", "0", "--size", "600x400", "--days", "60", "--png", png});
  ASSERT_EQ(chart.status, kExitOk) << chart.err;
  auto count = [&](const std::string& path) {
    TBitmap picture;
    EXPECT_TRUE(picture.LoadFromFile(path));
    int n = 0;
    for (int y = 0; y < picture.Height(); ++y) {
      for (int x = 0; x < picture.Width(); ++x) n += picture.Pixel(x, y) == kRising;
    }
    return n;
  };
  EXPECT_GT(count(png), 100);
  EXPECT_EQ(count(png_default), 0);
}

// The headless commands draw through Cairo alone: none of them loads the
// GUI toolkit or the web engine (the live display's module is loaded only
// when a live window is opened; no test of this program opens one).
TEST_F(QaCliChartTest, HeadlessCommandsLoadNoDesktopLibraries) {
  const std::string png = dir_.Sub("headless.png");
  const std::vector<std::vector<std::string>> commands = {
      {"values", code_text_, "--pane", "3"},
      {"chart", code_text_, "--panes", "0,2,3", "--size", "800x600", "--png", png},
      {"view", "kline", code_text_, "--png", png},
      {"window", "main", "--code", code_text_, "--png", png},
  };
  for (const std::vector<std::string>& args : commands) {
    const CliRun r = Run(args);
    EXPECT_EQ(r.status, kExitOk) << args[0] << ": " << r.err;
    const std::set<std::string> desktop = test::MappedDesktopLibraries();
    EXPECT_TRUE(desktop.empty()) << args[0] << " loaded " << *desktop.begin();
  }
  // The check sees libraries at all (the drawing library is mapped).
  const std::set<std::string> all = test::MappedLibraries();
  EXPECT_TRUE(std::any_of(all.begin(), all.end(), [](const std::string& p) { return p.find("libcairo") != p.npos; }));
}

}  // namespace
}  // namespace qa::cli
