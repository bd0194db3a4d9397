// `qa-cli window main` waits for the quote server's answers after each step
// and before its picture, however slowly they come (without --settle): the
// same steps give the same paint and the same picture run after run, with
// the served quotes in them.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/SampleStockList.h"
#include "platform/Conventions.h"
#include "platform/gfx/GfxTypes.h"
#include "platform/gfx/Image.h"
#include "tests/support/DumpLines.h"
#include "tests/support/MarketScript.h"
#include "tests/support/SyntheticQuotes.h"
#include "tests/support/TempDir.h"
#include "tests/tools/CliRun.h"
#include "tests/tools/CliServerTest.h"
#include "tools/qa-cli/Cli.h"

namespace qa::cli {
namespace {

constexpr int32_t kRepliesCode = 600000;

test::SyntheticQuotes::Options RepliesMarket() {
  test::SyntheticQuotes::Options o;
  o.stock_count = 20;
  o.day_count = 120;
  o.program_codes = true;
  return o;
}

// The lines of --dump that tell what was drawn: the places and the paint's
// texts.
std::vector<std::string> RepliesDrawnLines(const std::string& out) {
  std::vector<std::string> drawn;
  for (const std::string& line : Lines(out)) {
    if (line.rfind("place ", 0) == 0 || line.rfind("text ", 0) == 0) drawn.push_back(line);
  }
  return drawn;
}

// The share of the columns of the upper half of the chart's place (its
// price pane) in which the price line's colour (white) shows: the minute
// trend drawn across the session covers most of them, the axes' labels
// alone few.
double RepliesPriceLineShare(const std::vector<std::string>& drawn, const TBitmap& picture) {
  test::DumpRect chart;
  (void)test::PlaceOf(drawn, "chart", chart);
  const int left = chart.left, top = chart.top, right = chart.right, bottom = chart.bottom;
  if (right <= left || right > picture.Width() || bottom > picture.Height()) return 0;
  int columns = 0;
  for (int x = left; x < right; ++x) {
    bool lit = false;
    for (int y = top; !lit && y < top + (bottom - top) / 2; ++y) lit = picture.Pixel(x, y) == kColorWhite;
    columns += lit;
  }
  return static_cast<double>(columns) / (right - left);
}

// The text drawn on the row of the label `label`, right of it ("" when
// none): the value beside a label of the quote panel.
std::string RepliesValueBeside(const std::vector<std::string>& drawn, const std::string& label) {
  int label_left = -1, label_top = -1;
  std::string value;
  int value_left = 0;
  for (const std::string& line : drawn) {
    test::DumpText t;
    if (!test::ParseTextLine(line, t)) continue;
    if (t.text == label && label_left < 0) {
      label_left = t.left;
      label_top = t.top;
    } else if (label_left >= 0 && t.top == label_top && t.left > label_left && (value.empty() || t.left < value_left)) {
      value = t.text;
      value_left = t.left;
    }
  }
  return value;
}

class QaCliWindowRepliesTest : public CliServerTest {
 protected:
  // A program folder of its own for each run, so that no run draws what an
  // earlier one stored: the server's settings and the market's stock list,
  // as an earlier login left it.
  std::unique_ptr<test::TempDir> NewFolder() {
    auto home = std::make_unique<test::TempDir>(true);
    home->Write("QaStock.ini", TestServerSettings(server_.tcp_port()));
    EXPECT_TRUE(WriteStockCodeFile(home->Sub("StockCode.dat"), market_.Stocks()));
    return home;
  }

  test::SyntheticQuotes market_{RepliesMarket()};
  test::MarketScript script_{server_, market_};
};

// Every answer longer than a chunk trickles in, a chunk each 15 ms: the
// minute chart's trend and ticks take a good part of a second, long after
// the program's own timers (the code's debounce, the chart's re-read) have
// run. Each run still draws the stock's quote and its day's trend, and all
// runs draw alike.
TEST_F(QaCliWindowRepliesTest, SlowAnswersAreAwaitedAndEveryRunDrawsTheSame) {
  server_.SetWritePlan({.chunk_bytes = 256, .delay_ms = 15});
  const std::vector<test::QuoteSnapshot> quote = market_.Snapshots(std::vector<int32_t>{kRepliesCode}, 150000);
  ASSERT_EQ(quote.size(), 1u);
  const std::string last = conv::FormatFixed(quote[0].last / 1000.0, 2);
  std::vector<std::string> first_drawn;
  TBitmap first;
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    const std::unique_ptr<test::TempDir> home = NewFolder();
    const std::string png = home->Sub("main.png");
    const CliRun r = RunArgs({"--home", home->path(), "window", "main", "--type", std::to_string(kRepliesCode),
                              "--keys", "Enter", "--dump", "--png", png});
    ASSERT_EQ(r.status, kExitOk) << r.err;
    EXPECT_EQ(r.err.find("still waiting"), std::string::npos) << r.err;
    ASSERT_NE(r.out.find("mode 6 分时图"), std::string::npos) << r.out;
    const std::vector<std::string> drawn = RepliesDrawnLines(r.out);
    // The quote panel's last price is the served one.
    EXPECT_EQ(RepliesValueBeside(drawn, "成交"), last);
    TBitmap picture;
    ASSERT_TRUE(picture.LoadFromFile(png)) << picture.Error();
    // The chart draws the day's trend, not the moment before it came.
    EXPECT_GT(RepliesPriceLineShare(drawn, picture), 0.5);
    if (run == 0) {
      first_drawn = drawn;
      first = std::move(picture);
      continue;
    }
    // The same places and texts: the first line that differs, if any.
    size_t same = 0;
    while (same < drawn.size() && same < first_drawn.size() && drawn[same] == first_drawn[same]) ++same;
    EXPECT_EQ(same < drawn.size() ? drawn[same] : "", same < first_drawn.size() ? first_drawn[same] : "");
    ASSERT_EQ(picture.Width(), first.Width());
    ASSERT_EQ(picture.Height(), first.Height());
    int differing = 0;
    for (int y = 0; y < picture.Height(); ++y) {
      for (int x = 0; x < picture.Width(); ++x) differing += picture.Pixel(x, y) != first.Pixel(x, y);
    }
    EXPECT_EQ(differing, 0);
  }
}

}  // namespace
}  // namespace qa::cli
