// The maker's line panes through the program's own path: `qa-cli window
// main` logs in to the quote test server, a stock is typed, F5 shows its
// K-line chart and the chart popup's entries switch the chart's first pane.
// Probes read the picture at the coordinates of values this file computes
// from the served bars on its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/IndicatorBlocks.h"
#include "tests/tools/ChartWindowFixture.h"

namespace qa::cli {
namespace {

// The mean of the up-to-n values ending at i (the rainbow's averages).
double MeanTo(const std::vector<double>& v, size_t i, size_t n) {
  const size_t from = i + 1 >= n ? i + 1 - n : 0;
  double s = 0;
  for (size_t j = from; j <= i; ++j) s += v[j];
  return s / static_cast<double>(i + 1 - from);
}

class QaCliWindowLinePaneTest : public test::ChartWindowFixture {
 protected:
  test::WindowDump Window(const std::string& entry) {
    return ChartWindowFixture::Window({"--keys", "Enter,F5", "--popup", "mImagePopupMenu/" + entry});
  }
};

// The rainbow: at three bars the UP line in UpColor and the DOWN line in
// DownColor sit at the y of the averages computed here, and the background
// between them, in the gap between two candles, is raised by 80.
TEST_F(QaCliWindowLinePaneTest, RainbowLinesAndTheLightenedBand) {
  const std::vector<test::QuoteBar> served = market_.DayBars(kCode, 0, 0, 0, kMarketTime);
  ASSERT_GT(served.size(), 100u);
  // Forward factors over the gaps, then the six averages of highs and lows.
  const size_t n = served.size();
  std::vector<double> factor(n, 1.0), highs(n), lows(n);
  double f = 1, ref = served[n - 1].close;
  for (size_t k = n; k-- > 0;) {
    if (served[k].close != 0 && served[k].close != ref) f = f * ref / served[k].close;
    factor[k] = f;
    ref = served[k].prev_close;
  }
  for (size_t i = 0; i < n; ++i) {
    highs[i] = served[i].high * factor[i];
    lows[i] = served[i].low * factor[i];
  }
  auto up = [&](size_t i) {
    double s = 0;
    for (size_t w : {5, 8, 13, 21, 34, 55}) s += MeanTo(highs, i, w);
    return s / 6 / factor[i];
  };
  auto down = [&](size_t i) {
    double s = 0;
    for (size_t w : {5, 8, 13, 21, 34, 55}) s += MeanTo(lows, i, w);
    return s / 6 / factor[i];
  };

  const test::WindowDump d = Window("特色指标/彩虹线");
  ASSERT_NE(d.out.find("栎氏-彩虹线"), std::string::npos) << d.out;
  ASSERT_EQ(d.places.count("pane/0"), 1u) << d.out;
  const test::DumpRect pane = d.places.at("pane/0");
  test::PaneScale sc;
  ASSERT_TRUE(test::ParsePaneScale(d.out, 0, sc)) << d.out;
  ASSERT_EQ(sc.count, static_cast<int>(n));
  const RDataRecord_ZBCS colours = DefaultIndicatorParams();
  auto at = [&](int x, int y) { return d.picture.Pixel(pane.left + x, pane.top + y) & 0xFFFFFF; };
  auto near = [&](int x, int y, TColor colour) {
    for (int dy = -1; dy <= 1; ++dy)
      if (at(x, y + dy) == colour) return true;
    return false;
  };
  const TColor back = colours.ImageBackColor & 0xFFFFFF;
  const TColor raised = (std::min(255u, (back & 0xFF) + 80)) | (std::min(255u, (back >> 8 & 0xFF) + 80)) << 8 |
                        (std::min(255u, (back >> 16 & 0xFF) + 80)) << 16;
  int probed = 0;
  for (int i = std::max(sc.first, 60); i + 1 < std::min(sc.end, sc.count) && probed < 3; i += 5) {
    const size_t k = static_cast<size_t>(i);
    const int x = sc.X(i);
    if (sc.Y(down(k)) - sc.Y(up(k)) < 6) continue;  // too thin a band to look into
    SCOPED_TRACE("bar " + std::to_string(i));
    EXPECT_TRUE(near(x, sc.Y(up(k)), colours.BollUpColor));
    EXPECT_TRUE(near(x, sc.Y(down(k)), colours.BollDownColor));
    // In the gap after the candle, halfway between the lines.
    const int gx = (sc.BodyRight(i) + sc.BodyLeft(i + 1)) / 2;
    const int gy = (sc.Y((up(k) + up(k + 1)) / 2) + sc.Y((down(k) + down(k + 1)) / 2)) / 2;
    EXPECT_TRUE(near(gx, gy, raised)) << std::hex << at(gx, gy);
    ++probed;
  }
  EXPECT_EQ(probed, 3);
}

// The eight-trigram lines: the P5 line passes through the close minus the
// close four bars back, in its colour, and the titles name P5.
TEST_F(QaCliWindowLinePaneTest, EightTrigramP5LineIsTheCloseMinusTheCloseFourBarsBack) {
  const std::vector<test::QuoteBar> served = market_.DayBars(kCode, 0, 0, 0, kMarketTime);
  const test::WindowDump d = Window("特色指标/八卦线");
  ASSERT_NE(d.out.find("八卦线"), std::string::npos) << d.out;
  ASSERT_EQ(d.places.count("pane/0"), 1u) << d.out;
  const test::DumpRect pane = d.places.at("pane/0");
  test::PaneScale sc;
  ASSERT_TRUE(test::ParsePaneScale(d.out, 0, sc)) << d.out;
  ASSERT_EQ(sc.count, static_cast<int>(served.size()));
  const TColor p5 = DefaultIndicatorParams().BgxLines.Colors[0];
  int probed = 0;
  // Every ninth bar, or the next one where the lines cover P5.
  for (int i = std::max(sc.first, 10), step = 9; i + 1 < std::min(sc.end, sc.count) && probed < 4; i += step) {
    const size_t k = static_cast<size_t>(i);
    step = 1;
    const double v = served[k].close - served[k - 4].close;
    // The later lines are drawn over P5: look only where none passes near.
    bool covered = false;
    for (int days : {13, 21, 34, 55, 89})
      if (k + 1 >= static_cast<size_t>(days) &&
          std::abs(sc.Y(served[k].close - served[k + 1 - static_cast<size_t>(days)].close) - sc.Y(v)) <= 2)
        covered = true;
    if (covered || std::abs(sc.Y(v) - sc.Y(0)) <= 1) continue;
    bool found = false;
    for (int dy = -1; dy <= 1 && !found; ++dy)
      found = (d.picture.Pixel(pane.left + sc.X(i), pane.top + sc.Y(v) + dy) & 0xFFFFFF) == p5;
    EXPECT_TRUE(found) << "bar " << i << " value " << v;
    ++probed;
    step = 9;
  }
  EXPECT_EQ(probed, 4);
  EXPECT_NE(d.out.find("P5 "), std::string::npos);
}

}  // namespace
}  // namespace qa::cli
