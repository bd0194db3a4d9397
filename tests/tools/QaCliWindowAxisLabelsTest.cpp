// Labels and dialog faces as the user reaches them in the real main window:
// the custom-days dialog of the chart's period menu, the side overview's
// trend tabs (势, 联) and the minute-period K-lines' time and MACD axes.
// What the window drew is read back from `qa-cli window main --dump`.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "tests/tools/ChartWindowFixture.h"

namespace qa::test {
namespace {

// Ten days of minute bars, as the program's test server has: the minute
// periods' axes span several days.
class QaCliWindowAxisLabelsTest : public ChartWindowFixture {
 protected:
  QaCliWindowAxisLabelsTest() : ChartWindowFixture(10) {}
};

// The pixel advance of an axis label's digit: a label's box is its length
// times this wide.
constexpr int kAxisDigitWidth = 6;

std::string At(const DumpRect& r) {
  return std::to_string((r.left + r.right) / 2) + "," + std::to_string((r.top + r.bottom) / 2);
}

// A value label ("8975", "1.79%", "156.9万", "-0.03") as a number, its unit
// after it; false for another text.
bool Label(const std::string& text, double& value, std::string& unit) {
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  if (end == text.c_str()) return false;
  unit = end;
  return unit.empty() || unit == "%" || unit == "万" || unit == "亿";
}

std::string Joined(const std::vector<DumpText>& texts) {
  std::string s;
  for (const DumpText& t : texts) s += t.text + "@" + std::to_string(t.left) + "," + std::to_string(t.top) + " ";
  return s;
}

// 周期天数定义 from the chart's period menu opens the custom-days dialog:
// the dialog is its face colour everywhere around its controls, below the
// buttons to its bottom edge too (no band left unpainted).
TEST_F(QaCliWindowAxisLabelsTest, CustomDaysDialogIsItsFaceBelowTheButtons) {
  const WindowDump d = Window({"--keys", "Enter,F5", "--popup", "mImagePopupMenu/K线周期/自定义/周期天数定义"});
  ASSERT_NE(d.out.find("dialog  \"自定义周期天数\""), std::string::npos) << d.out;
  for (const char* what : {"dialog", "caption/确定", "caption/取消"}) ASSERT_EQ(d.places.count(what), 1u) << what << d.out;
  const DumpRect dialog = d.places.at("dialog");
  const DumpRect ok = d.places.at("caption/确定"), cancel = d.places.at("caption/取消");
  ASSERT_LT(ok.bottom, dialog.bottom - dialog.top);
  // The face: between the two buttons.
  const TColor face = d.picture.Pixel(dialog.left + (ok.right + cancel.left) / 2, dialog.top + (ok.top + ok.bottom) / 2);
  EXPECT_NE(face & 0xFFFFFF, 0u) << "the dialog's face is black";
  int other = 0;
  for (int y = dialog.top + std::max(ok.bottom, cancel.bottom) + 2; y < dialog.bottom; ++y) {
    for (int x = dialog.left; x < dialog.right; ++x) other += d.picture.Pixel(x, y) != face;
  }
  EXPECT_EQ(other, 0) << "pixels below the buttons that are not the dialog's face";
}

// The side overview's 势 (the stock's trend, under the K-line chart) and 联
// (its index's trend, under the intraday chart) tabs: the right axis's
// labels end in "%", the left ones (prices, then volumes) stand whole inside
// the side column, none with a leading zero of a cut digit ("03.2万"), and
// differ from each other.
TEST_F(QaCliWindowAxisLabelsTest, OverviewTrendTabsShowWholeLabels) {
  size_ = "1200x1300";
  struct Case {
    const char* tab;
    const char* keys;
    const char* chart;  // the place of the view's chart, left of the side column
    const char* third;  // the overview's third tab: the other view's chart
  };
  for (const Case& c : {Case{"势", "Enter,F5", "chart", "势"}, Case{"联", "Enter", "minute", "日"}}) {
    const char* tab = c.tab;
    SCOPED_TRACE(tab);
    const WindowDump first = Window({"--keys", c.keys});
    ASSERT_EQ(first.places.count(c.chart), 1u) << first.out;
    EXPECT_EQ(first.places.count(std::string("overview/tab/") + c.third), 1u) << first.out;
    EXPECT_EQ(first.places.count(std::string("overview/tab/") + (c.third == std::string("势") ? "日" : "势")), 0u);
    const DumpRect chart = first.places.at(c.chart);
    const auto it = std::find_if(first.texts.begin(), first.texts.end(),
                                 [&](const DumpText& t) { return t.text == tab && t.left >= chart.right; });
    ASSERT_NE(it, first.texts.end()) << first.out;
    const std::string click = std::to_string(it->left + 5) + "," + std::to_string(it->top + 6);
    const WindowDump d = Window({"--keys", c.keys, "--click", click});
    ASSERT_EQ(d.places.count("view"), 1u) << d.out;
    const DumpRect view = d.places.at("view");
    // The overview lies under the quote table's last row ("总量").
    int table_bottom = -1;
    for (const DumpText& t : d.texts) {
      if (t.left >= chart.right && t.text == "总量") table_bottom = std::max(table_bottom, t.top + 12);
    }
    ASSERT_GT(table_bottom, 0) << d.out;
    const int middle = (chart.right + view.right) / 2;
    std::vector<DumpText> left, right;
    for (const DumpText& t : d.texts) {
      double v = 0;
      std::string unit;
      if (t.left < chart.right - 4 || t.top < table_bottom || t.top >= it->top - 2 || !Label(t.text, v, unit)) continue;
      (t.left < middle ? left : right).push_back(t);
    }
    ASSERT_GE(right.size(), 3u) << Joined(right);
    ASSERT_GE(left.size(), 6u) << Joined(left);
    for (const DumpText& t : right) EXPECT_EQ(t.text.back(), '%') << t.text;
    std::set<std::string> seen;
    for (const DumpText& t : left) {
      EXPECT_GE(t.left, chart.right) << t.text << " cut at the side column's left edge";
      EXPECT_FALSE(t.text.size() > 1 && t.text[0] == '0' && t.text[1] != '.') << t.text << " lost its first digit";
      EXPECT_TRUE(seen.insert(t.text).second) << t.text << " twice: " << Joined(left);
    }
  }
}

// Minute-period K-lines hold every bar the server has, of all its minute
// days, not only today's (the chart's store already holds today's bars the
// quotes made when it asks); the time axis's labels stand apart (their boxes
// disjoint, none twice) and the MACD pane's value labels differ and fall
// from top to bottom.
TEST_F(QaCliWindowAxisLabelsTest, MinutePeriodTimeAndMacdLabelsFitAndDiffer) {
  const WindowDump day = Window({"--keys", "Enter,F5"});
  const std::pair<const char*, int> periods[] = {{"1分钟", 1}, {"5分钟", 5}, {"15分钟", 15}, {"60分钟", 60}};
  for (const auto& [period, minutes] : periods) {
    SCOPED_TRACE(period);
    ASSERT_EQ(day.places.count(std::string("period/") + period), 1u) << day.out;
    const WindowDump d = Window({"--keys", "Enter,F5", "--click", At(day.places.at(std::string("period/") + period))});
    const std::vector<QuoteBar> served = market_.MinuteBars(kCode, minutes, 0, 0, kMarketTime);
    ASSERT_FALSE(served.empty());
    ASSERT_EQ(served.front().date, market_.TradingDays()[market_.TradingDays().size() - 10]);
    PaneScale scale;
    ASSERT_TRUE(ParsePaneScale(d.out, 0, scale)) << d.out;
    EXPECT_EQ(scale.count, static_cast<int>(served.size())) << "the chart holds the served bars of ten days";
    ASSERT_EQ(d.places.count("pane/2"), 1u) << d.out;
    const DumpRect macd = d.places.at("pane/2");
    ASSERT_NE(d.out.find("ＭＡＣＤ"), std::string::npos) << "the third pane is no MACD pane";
    // The time labels: the digit texts of the lowest pane's bottom row.
    std::vector<DumpText> times;
    for (const DumpText& t : d.texts) {
      if (t.left < macd.left || t.left >= macd.right || t.top < macd.bottom - 22 || t.top >= macd.bottom) continue;
      if (!t.text.empty() && std::all_of(t.text.begin(), t.text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        times.push_back(t);
    }
    std::sort(times.begin(), times.end(), [](const DumpText& a, const DumpText& b) { return a.left < b.left; });
    ASSERT_GE(times.size(), 2u) << Joined(times);
    for (size_t i = 1; i < times.size(); ++i) {
      EXPECT_GT(times[i].left, times[i - 1].left + kAxisDigitWidth * static_cast<int>(times[i - 1].text.size()))
          << "overlapping: " << Joined(times);
      EXPECT_NE(times[i].text, times[i - 1].text) << Joined(times);
    }
    // Shown bars of several days: the hours start again at a new day.
    if (scale.first >= 0 && served[static_cast<size_t>(scale.first)].date != served.back().date) {
      bool again = false;
      for (size_t i = 2; i < times.size(); ++i) again = again || std::atoi(times[i].text.c_str()) < std::atoi(times[i - 1].text.c_str());
      EXPECT_TRUE(again) << "one day's hours only: " << Joined(times);
    }
    // The MACD axis: the labels left of the plot, above the time row.
    std::vector<DumpText> axis;
    for (const DumpText& t : d.texts) {
      double v = 0;
      std::string unit;
      if (t.left >= macd.left && t.left < macd.left + 72 && t.top >= macd.top && t.top < macd.bottom - 22 &&
          Label(t.text, v, unit) && unit.empty())
        axis.push_back(t);
    }
    std::sort(axis.begin(), axis.end(), [](const DumpText& a, const DumpText& b) { return a.top < b.top; });
    ASSERT_GE(axis.size(), 2u) << Joined(axis);
    for (size_t i = 1; i < axis.size(); ++i) {
      EXPECT_NE(axis[i].text, axis[i - 1].text) << Joined(axis);
      EXPECT_LT(std::strtod(axis[i].text.c_str(), nullptr), std::strtod(axis[i - 1].text.c_str(), nullptr))
          << Joined(axis);
    }
  }
}

}  // namespace
}  // namespace qa::test
