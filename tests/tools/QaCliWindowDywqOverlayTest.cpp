// The high-point overlay through the program's own path: `qa-cli window
// main` logs in to the quote test server, shows a stock's K-line chart, and
// the chart popup's "碧波通宝之高点" replaces the candle pane. The served day
// sections decide the marks: a ring above the high of every visible bar
// whose high-point number is positive and whose low-point number is 0, its
// letter label above it. The labels are read from the paint's text boxes,
// the rings from the picture; three bars are placed by their date and high.
// A mark that would overprint a neighbour's is moved further from its bar
// (never nearer, never onto another mark): the placement is checked on the
// bars without a marked neighbour within reach, the rule on the others.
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
  int x = 0, y = 0, right = 0, bottom = 0;  // the text's box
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
                            "mImagePopupMenu/碧波通宝之高点", "--dump", "--boxes", "--png", png});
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
    if (std::sscanf(l.c_str(), "textbox %d %d %d %d %63s", &got.x, &got.y, &got.right, &got.bottom, text) != 5) {
      continue;
    }
    got.text = text;
    texts.push_back(got.text);
    if (bars_of_label.count(got.text) != 0) labels.push_back(got);
  }
  ASSERT_GE(labels.size(), 3u) << r.out;
  // No label overprints another.
  for (size_t i = 0; i < labels.size(); ++i) {
    for (size_t j = i + 1; j < labels.size(); ++j) {
      const Label& a = labels[i];
      const Label& b = labels[j];
      EXPECT_TRUE(a.right <= b.x || b.right <= a.x || a.bottom <= b.y || b.bottom <= a.y)
          << a.text << " and " << b.text << " overlap";
    }
  }

  TBitmap picture;
  ASSERT_TRUE(picture.LoadFromFile(png)) << picture.Error();
  // Labels of single bars, of one text length (a label is centred on its
  // bar, so equal widths keep their left edges on the bar spacing).
  struct Probe {
    double index, high;
    int x, y;
    const Label* label;
  };
  std::vector<Probe> probes;
  int widest = 0;
  for (const Label& label : labels) {
    widest = std::max(widest, label.right - label.x);
    const std::vector<size_t>& of = bars_of_label[label.text];
    if (of.size() != 1 || label.text.size() != 3) continue;
    probes.push_back({static_cast<double>(of[0]), static_cast<double>(bars[of[0]].high), label.x, label.y, &label});
  }
  ASSERT_GE(probes.size(), 3u) << r.out;
  // Marks move only up or down: the first and the last bar give the line of
  // x over the bar's place, every other lies on it.
  std::sort(probes.begin(), probes.end(), [](const Probe& a, const Probe& b) { return a.index < b.index; });
  const double px = (probes.back().x - probes.front().x) / (probes.back().index - probes.front().index);
  ASSERT_GT(px, 0);
  for (const Probe& p : probes) {
    EXPECT_NEAR(p.x, probes.front().x + px * (p.index - probes.front().index), 2.0) << p.label->text;
  }
  // Two bars' marks (a ring, a label no wider than the widest label's box)
  // can meet only when the bars lie closer than that width: those bars'
  // marks may have been moved.
  auto alone = [&](const Probe& p) {
    for (const auto& [text, of] : bars_of_label) {
      for (const size_t i : of) {
        if (static_cast<double>(i) != p.index && std::abs(static_cast<double>(i) - p.index) * px < widest) {
          return false;
        }
      }
    }
    return true;
  };
  std::vector<Probe> fixed, near;
  for (const Probe& p : probes) (alone(p) ? fixed : near).push_back(p);
  ASSERT_GE(fixed.size(), 3u) << r.out;
  // The marks of lone bars: each label has its ring under it. The lowest and
  // the highest high give the line of y over the high; a third lies on it.
  for (const Probe& p : fixed) {
    EXPECT_GT(DrawnPixels(picture, p.x - 4, p.y + 17, p.x + 28, p.y + 50), 20) << p.label->text;
  }
  std::sort(fixed.begin(), fixed.end(), [](const Probe& a, const Probe& b) { return a.high < b.high; });
  const Probe& p0 = fixed.front();
  const Probe& p1 = fixed.back();
  const Probe& p2 = fixed[fixed.size() / 2];
  ASSERT_GT(p1.high - p0.high, 0);
  const double py = (p1.y - p0.y) / (p1.high - p0.high);
  EXPECT_LT(py, 0);  // a higher price sits higher
  EXPECT_NEAR(p2.y, p0.y + py * (p2.high - p0.high), 2.0);
  // The marks of crowded bars sit where the line puts them or further up,
  // never nearer their bar.
  for (const Probe& p : near) EXPECT_LE(p.y, p0.y + py * (p.high - p0.high) + 2.0) << p.label->text;
  // A bar with both numbers gets no mark: its label is drawn only when
  // another bar has the same number as a sole high point.
  for (const std::string& both : both_labels) {
    if (bars_of_label.count(both) != 0) continue;
    EXPECT_EQ(std::count(texts.begin(), texts.end(), both), 0) << both;
  }
}

}  // namespace
}  // namespace qa::cli
