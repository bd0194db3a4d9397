// The high-point overlay through the program's own path: `qa-cli window
// main` logs in to the quote test server, shows a stock's K-line chart, and
// the chart popup's "碧波通宝之高点" replaces the candle pane. The served day
// sections decide the marks: a ring above the high of every visible bar
// whose high-point number is positive and whose low-point number is 0, its
// letter label above it. The labels are read from the paint's texts, the
// rings from the picture; three bars are placed by their date and high.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/gfx/GfxTypes.h"
#include "platform/gfx/Image.h"
#include "quote/outside/DywqDll.h"
#include "tests/support/MarketScript.h"
#include "tests/support/QuoteLoginScript.h"
#include "tests/support/QuoteTestServer.h"
#include "tests/support/SyntheticQuotes.h"
#include "tests/support/SyntheticSections.h"
#include "tests/support/TempDir.h"
#include "tests/tools/CliRun.h"
#include "tools/qa-cli/Cli.h"

namespace qa::cli {
namespace {

constexpr int32_t kCode = 600000;

test::SyntheticQuotes::Options Market() {
  test::SyntheticQuotes::Options o;
  o.stock_count = 20;
  o.day_count = 120;
  o.program_codes = true;
  return o;
}

test::MarketScript::Options Sections() {
  test::MarketScript::Options o;
  o.section_values = true;
  return o;
}

struct Label {
  int x = 0, y = 0;
  std::string text;
};

class QaCliWindowDywqOverlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.Start());
    dir_.Write("QaStock.ini", "[Server]\nServerName=Test\nUserID=user\nPassword=secret\nAutoConnect=1\nUdpPort=" +
                                  std::to_string(server_.udp_port()) +
                                  "\n[Servers]\nServer0=Test\nIP0=127.0.0.1\nPort0=" +
                                  std::to_string(server_.tcp_port()) + "\n[Setting]\nDisplayLicense=0\n");
  }
  void TearDown() override { server_.Stop(); }

  test::TempDir dir_{true};
  test::QuoteTestServer server_;
  test::QuoteLoginScript login_{server_};
  test::SyntheticQuotes market_{Market()};
  test::MarketScript script_{server_, market_, Sections()};
};

// Pixels drawn in a box (the ring under a label).
int DrawnPixels(const TBitmap& picture, int left, int top, int right, int bottom) {
  int n = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) n += picture.Pixel(x, y) != kColorBlack;
  }
  return n;
}

TEST_F(QaCliWindowDywqOverlayTest, HighPointRingsSitAboveTheServedHighs) {
  // The pane asks the server for its day sections; the window waits for
  // the answer and draws with it, however late it comes.
  const std::string png = dir_.Sub("gd.png");
  const CliRun r = RunArgs({"--home", dir_.path(), "window", "main", "--size", "1400x1100", "--code",
                            std::to_string(kCode), "--keys", "F5", "--settle", "800", "--popup",
                            "mImagePopupMenu/碧波通宝之高点", "--dump", "--png", png});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  EXPECT_EQ(r.err.find("no server answer"), std::string::npos) << r.err;
  const std::vector<std::string> lines = Lines(r.out);

  // Served numbers by date; the label of each high point, and whether that
  // label names one bar only (those can be placed).
  const std::vector<test::QuoteBar> bars = market_.DayBars(kCode, 0, 0, 0, 150000);
  ASSERT_GT(bars.size(), 60u);
  std::map<std::string, std::vector<size_t>> bars_of_label;
  std::vector<std::string> both_labels;
  for (size_t i = 0; i + 1 < bars.size(); ++i) {  // today's bar is still moving
    int32_t high = 0, low = 0;
    test::HighLowPointNumbers(bars[i], 6, high, low);
    if (high > 0 && low == 0) bars_of_label[IndexToLetterCode(high)].push_back(i);
    if (high > 0 && low > 0) both_labels.push_back(IndexToLetterCode(high));
  }
  ASSERT_FALSE(bars_of_label.empty());

  // The labels drawn: texts that name a served high point.
  std::vector<Label> labels;
  std::vector<std::string> texts;
  for (const std::string& l : lines) {
    Label got;
    char text[64] = {};
    if (std::sscanf(l.c_str(), "text %d %d %63s", &got.x, &got.y, text) != 3) continue;
    got.text = text;
    texts.push_back(got.text);
    if (bars_of_label.count(got.text) != 0) labels.push_back(got);
  }
  ASSERT_GE(labels.size(), 3u) << r.out;

  TBitmap picture;
  ASSERT_TRUE(picture.LoadFromFile(png)) << picture.Error();
  // Labels of single bars, of one text length (a label is centred on its
  // bar, so equal widths keep their left edges on the bar spacing). Each has
  // its ring under it.
  struct Probe {
    double index, high;
    int x, y;
  };
  std::vector<Probe> probes;
  for (const Label& label : labels) {
    const std::vector<size_t>& of = bars_of_label[label.text];
    if (of.size() != 1 || label.text.size() != 3) continue;
    EXPECT_GT(DrawnPixels(picture, label.x - 4, label.y + 17, label.x + 28, label.y + 50), 20) << label.text;
    probes.push_back({static_cast<double>(of[0]), static_cast<double>(bars[of[0]].high), label.x, label.y});
  }
  ASSERT_GE(probes.size(), 3u) << r.out;
  // Three bars: the lowest and the highest high give the lines of x over
  // the bar's place and of y over the high; a third lies on them.
  std::sort(probes.begin(), probes.end(), [](const Probe& a, const Probe& b) { return a.high < b.high; });
  const Probe& p0 = probes.front();
  const Probe& p1 = probes.back();
  const Probe& p2 = probes[probes.size() / 2];
  ASSERT_NE(p0.index, p1.index);
  const double px = (p1.x - p0.x) / (p1.index - p0.index);
  EXPECT_NEAR(p2.x, p0.x + px * (p2.index - p0.index), 2.0);
  ASSERT_GT(p1.high - p0.high, 0);
  const double py = (p1.y - p0.y) / (p1.high - p0.high);
  EXPECT_LT(py, 0);  // a higher price sits higher
  EXPECT_NEAR(p2.y, p0.y + py * (p2.high - p0.high), 2.0);
  // A bar with both numbers gets no mark: its label is drawn only when
  // another bar has the same number as a sole high point.
  for (const std::string& both : both_labels) {
    if (bars_of_label.count(both) != 0) continue;
    EXPECT_EQ(std::count(texts.begin(), texts.end(), both), 0) << both;
  }
}

}  // namespace
}  // namespace qa::cli
