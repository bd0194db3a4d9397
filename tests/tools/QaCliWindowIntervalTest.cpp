// The interval report through the program's own path: `qa-cli window main`
// logs in to the quote test server, opens 600000's K-line chart, drags the
// right button across it (--rdrag), and the interval menu the release opens
// picks 区间统计; the report's fields, as the window draws them, equal
// tests/tools/interval_expect.py over the served bars.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/support/DayBarFolder.h"
#include "tests/tools/ChartWindowFixture.h"

namespace qa::cli {
namespace {

// The window's fields: label (the script's name) and edit.
constexpr std::pair<const char*, const char*> kIntervalFields[] = {
    {"开始时间", "edtStartTime"}, {"结束时间", "edtEndTime"},      {"区间开盘", "edtOpenPrice"},
    {"区间收盘", "edtClosePrice"}, {"区间最高", "edtHighPrice"},   {"区间最低", "edtLowPrice"},
    {"区间总量", "edtVolume"},     {"区间金额", "edtMoney"},       {"区间均价", "edtAveragePrice"},
    {"区间天量", "edtMaxVolume"},  {"区间地量", "edtMinVolume"},   {"区间涨幅", "edtZhangFu"},
    {"区间振幅", "edtZhenFu"},     {"最大涨幅", "edtZDZF"},        {"最小涨幅", "edtZXZF"},
    {"周期个数", "edtZQGS"},       {"日线个数", "edtRXGS"},        {"自然日数", "edtZRRS"},
    {"阳线个数", "edtYangXian"},   {"阴线个数", "edtYinXian"},     {"平线个数", "edtPingXian"},
    {"上涨个数", "edtSZGS"},       {"下跌个数", "edtXDGS"},        {"平盘个数", "edtPPGS"},
};

class QaCliWindowIntervalTest : public test::ChartWindowFixture {
 protected:
  // The script's "NAME TEXT" lines as a map.
  std::map<std::string, std::string> Expected(const std::vector<test::QuoteBar>& bars, int32_t start, int32_t end) {
    const std::string file = dir_.Sub("bars.txt");
    {
      std::ofstream out(file);
      for (const test::QuoteBar& b : bars) {
        out << b.date << ' ' << b.prev_close << ' ' << b.open << ' ' << b.high << ' ' << b.low << ' ' << b.close
            << ' ' << b.volume << ' ' << b.amount << '\n';
      }
    }
    std::map<std::string, std::string> out;
    for (const std::string& l : test::ReferenceScriptLines("interval_expect.py",
                                                           {file, std::to_string(start), std::to_string(end)})) {
      const size_t blank = l.find(' ');
      out[l.substr(0, blank)] = blank == std::string::npos ? std::string() : l.substr(blank + 1);
    }
    return out;
  }
  // The texts the dialog drew inside its control `name` (places in the
  // dialog's coordinates, texts in the picture's), joined by blanks.
  static std::string Drawn(const test::WindowDump& d, const std::string& name) {
    const auto at = d.places.find("control/" + name);
    const auto dialog = d.places.find("dialog");
    if (at == d.places.end() || dialog == d.places.end()) return "(no " + name + ")";
    const test::DumpRect r{at->second.left + dialog->second.left, at->second.top + dialog->second.top,
                           at->second.right + dialog->second.left, at->second.bottom + dialog->second.top};
    std::string text;
    for (const test::DumpText& t : d.texts) {
      if (t.left < r.left || t.left >= r.right || t.top < r.top || t.top >= r.bottom) continue;
      text += (text.empty() ? "" : " ") + t.text;
    }
    return text;
  }
};

TEST_F(QaCliWindowIntervalTest, RightDragReportEqualsTheScriptOverTheServedBars) {
  const std::vector<test::QuoteBar> served = market_.DayBars(kCode, 0, 0, 0, kMarketTime);
  ASSERT_GT(served.size(), 100u);
  const int n = static_cast<int>(served.size());

  // Where the chart puts its bars.
  const test::WindowDump chart = Window({"--keys", "Enter,F5"});
  ASSERT_EQ(chart.places.count("pane/0"), 1u) << chart.out;
  test::PaneScale sc;
  ASSERT_TRUE(test::ParsePaneScale(chart.out, 0, sc)) << chart.out;
  ASSERT_EQ(sc.count, n) << "every served bar is shown";
  ASSERT_LT(sc.first, n - 31) << chart.out;
  const test::DumpRect pane = chart.places.at("pane/0");

  // From the 30th bar before the last to the 10th, both in view.
  const int first = n - 31, last = n - 11;
  const int y = pane.top + sc.plot_top + sc.plot_height / 2;
  const std::string drag = std::to_string(pane.left + sc.X(first)) + "," + std::to_string(y) + ":" +
                           std::to_string(pane.left + sc.X(last)) + "," + std::to_string(y);
  const test::WindowDump d = Window({"--keys", "Enter,F5", "--rdrag", drag, "--popup", "pmKXQJTJ/区间统计"});
  EXPECT_NE(d.out.find("popup-shown pmKXQJTJ\n"), std::string::npos) << d.out;
  EXPECT_NE(d.out.find("dialog FrmKXQJTJ \"区间统计 "), std::string::npos) << d.out;

  const auto want = Expected(served, served[static_cast<size_t>(first)].date, served[static_cast<size_t>(last)].date);
  ASSERT_EQ(want.size(), std::size(kIntervalFields)) << "the script ran";
  for (const auto& [label, edit] : kIntervalFields) {
    EXPECT_EQ(Drawn(d, edit), want.at(label)) << label;
  }
  // No floating shares are served: no turnover.
  EXPECT_EQ(Drawn(d, "edtHSL"), "");
}

}  // namespace
}  // namespace qa::cli
