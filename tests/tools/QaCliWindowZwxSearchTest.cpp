// The meridian and WR searches run from the main menu of the real main
// window (`qa-cli window main --menu ... --events FILE`) over a synthetic
// market's day files: the list holds exactly the stocks a reference finds
// with RSI and WR recomputed here from the served bars, and the custom
// queue search opens "子午线搜索结果" with its rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/DayList.h"
#include "core/Period.h"
#include "platform/gfx/Image.h"
#include "tests/search/ZwxReference.h"
#include "tests/support/SyntheticMarket.h"
#include "tests/support/SyntheticSections.h"
#include "tests/support/TempDir.h"
#include "tests/tools/CliRun.h"
#include "tools/qa-cli/Cli.h"

namespace qa::cli {
namespace {

using testing_zwx::ReferenceRsi;
using testing_zwx::ReferenceZwx;

// The line periods in days, by index: entries 0 to 4 are 1, 3, 5, 7 and 9, the five lines that the
// peak and valley cases test. The order is not ascending, and loops that skip Z1 start at index 1,
// so moving an entry changes which lines a case checks.
constexpr int32_t kDays[23] = {1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 200, 300, 21};

// WR over the n bars that end at bar i: how far the close lies below the highest high, in percent
// of the range. With a high of 1100, a low of 1000 and a close of 1025 it is 75; a close at the
// high gives 0, at the low 100.
double Wr(const TDayList& bars, int n, size_t i) {
  // Until n bars exist the value is 0. The test also keeps the unsigned start index i + 1 - n from
  // wrapping below zero.
  if (i + 1 < static_cast<size_t>(n)) return 0;
  int32_t hh = bars[i]->base.high;
  int32_t ll = bars[i]->base.low;
  for (size_t k = i + 1 - static_cast<size_t>(n); k <= i; ++k) {
    hh = std::max(hh, bars[k]->base.high);
    ll = std::min(ll, bars[k]->base.low);
  }
  // A window without any range would divide by zero, so it counts as 0. The cast keeps the
  // division from being cut to an integer.
  return hh == ll ? 0 : (hh - static_cast<double>(bars[i]->base.close)) / (hh - ll) * 100;
}

class QaCliWindowZwxSearchTest : public ::testing::Test {
 protected:
  // Runs once before the first test. The fixed seed and date give each test the same market; 150
  // days are asked for, fewer than the 200 and 300 day periods in kDays.
  static void SetUpTestSuite() {
    options_.seed = 5;
    options_.stock_count = 120;
    options_.last_date = 20240628;
    options_.day_count = 150;
    options_.end_runs = true;
  }
  // Writes the market into the program folder and builds the reference bars from the same
  // options_. Both sides must keep sharing these options, or the program would search other bars
  // than the reference does.
  void SetUp() override {
    const test::SyntheticMarket market(options_);
    ASSERT_FALSE(market.WriteStockCodeFile(dir_.path()).empty());
    ASSERT_GT(market.WriteDayHistory(dir_.path(), 1), 0);
    dir_.Write("QaStock.ini", "[Server]\nAutoConnect=0\n[Setting]\nDisplayLicense=0\n");
    const test::SyntheticQuotes quotes(options_);
    for (const TSampleStock& s : market.Stocks()) {
      const TDayList raw = test::DayListOfBars(quotes.DayBars(s.code, 0, 0, 0, 150000));
      stocks_.push_back({s.code_text, MakePeriodBars(raw, 0, 1, false, 0)});
      // Adds 1 for a stock with an end run and 0 otherwise, so runs_ counts stocks and not the
      // length of their runs.
      runs_ += quotes.EndRun(s.code) != 0;
    }
  }
  struct Stock {
    std::string code;
    TDayList bars;
  };
  // The codes whose bars pass, in list order.
  std::vector<std::string> Expected(const std::function<bool(const TDayList&, size_t)>& pass) const {
    std::vector<std::string> out;
    for (const Stock& s : stocks_) {
      // Only the last bar is tested. The check for empty bars comes first because size() - 1 would
      // wrap around for a stock without any.
      if (!s.bars.empty() && pass(s.bars, s.bars.size() - 1)) out.push_back(s.code);
    }
    return out;
  }
  // Runs one search from its menu entry, with the click on chkAllData put before the caller's
  // events. The events file has a fixed name, so each call replaces the steps of the one before.
  CliRun Search(const std::string& menu, const std::string& events, const std::string& extra = "") {
    const std::string file = dir_.Sub("events.txt");
    // The stream is a temporary that closes at the end of this statement, so the steps are on disk
    // before the run reads them.
    std::ofstream(file) << "click chkAllData\n" << events;
    std::vector<std::string> args = {"--home", dir_.path(), "window", "main", "--menu", menu, "--events", file};
    if (!extra.empty()) args.push_back(extra);
    args.insert(args.end(), {"--png", dir_.Sub("search.png")});
    return RunArgs(args);
  }
  // Takes the codes from the first line that starts with "list", split at white space: "list
  // 600000 000001" gives two codes, and "list" alone gives none.
  static std::vector<std::string> Listed(const std::vector<std::string>& lines) {
    for (const std::string& l : lines) {
      if (l.rfind("list", 0) == 0) {
        std::vector<std::string> codes;
        std::istringstream in(l.substr(4));
        for (std::string c; in >> c;) codes.push_back(c);
        return codes;
      }
    }
    // A text that is no stock code, so that output without a list line cannot pass for a search
    // that found nothing.
    return {"(no list line)"};
  }
  static void NoUnscripted(const std::vector<std::string>& lines) {
    for (const std::string& l : lines) EXPECT_EQ(l.find("UNSCRIPTED"), std::string::npos) << l;
  }

  static test::SyntheticQuotes::Options options_;
  test::TempDir dir_{true};
  std::vector<Stock> stocks_;
  int runs_ = 0;
};

// The static member needs this one definition outside the class; SetUpTestSuite fills it before
// the first SetUp reads it.
test::SyntheticQuotes::Options QaCliWindowZwxSearchTest::options_;

// Each case pairs a menu entry and its dialog steps with a predicate on a stock's last bar. The
// list must equal the reference in content and in order.
TEST_F(QaCliWindowZwxSearchTest, EachSearchFromItsMenuListsTheReferenceStocks) {
  ASSERT_GT(runs_, 3) << "the market has stocks that end in runs";
  struct Case {
    const char* what;
    std::string menu;
    std::string events;
    std::function<bool(const TDayList&, size_t)> pass;
    // False where an empty result is acceptable, as in the case that must not run at all.
    bool some;  // the reference must find stocks
  };
  // Compares with a small tolerance, because the line values are computed in floating point.
  auto at = [](double v, double target) { return std::fabs(v - target) <= 1e-9; };
  const Case cases[] = {
      {"peak of Z1..Z5", "工具(T)/子午线/子午线云搜索",
       "click chkZW100\nclick chkZW101\nclick chkZW102\nclick chkZW103\nclick chkZW104\nclick 确定\n",
       [&](const TDayList& b, size_t t) {
         // All five lines must stand at the rescaled 100 on the last bar; one line off it rejects
         // the stock.
         for (int k = 0; k < 5; ++k) {
           if (!at(ReferenceZwx(b, kDays[k], t), RescaleRsi(100))) return false;
         }
         return true;
       },
       true},
      {"valley of Z1..Z5", "工具(T)/子午线/子午线云搜索",
       "set rgCondition=谷值\nclick chkZW100\nclick chkZW101\nclick chkZW102\nclick chkZW103\nclick chkZW104\n"
       "click 确定\n",
       [&](const TDayList& b, size_t t) {
         for (int k = 0; k < 5; ++k) {
           if (!at(ReferenceZwx(b, kDays[k], t), RescaleRsi(0))) return false;
         }
         return true;
       },
       true},
      {"staircase Z1, Z2", "工具(T)/子午线/子午线渐次抬高云搜索", "click chkZW1\nclick chkZW2\nclick 确定\n",
       [](const TDayList& b, size_t t) {
         // Compares the 3-day line on the last bar with the 1-day line one bar earlier. t > 2
         // leaves out stocks with fewer than four bars.
         return t > 2 && ReferenceZwx(b, 3, t) - ReferenceZwx(b, 1, t - 1) > 1e-9;
       },
       false},
      {"staircase Z1 alone does not run", "工具(T)/子午线/子午线渐次抬高云搜索", "click chkZW1\nclick 确定\n",
       [](const TDayList&, size_t) { return false; }, false},
      {"queue: Z1 the lowest on the day", "工具(T)/子午线/子午线队列云搜索",
       "click chkSX1\nclick chkCheck\nclick 确定\n",
       [](const TDayList& b, size_t t) {
         const double z1 = ReferenceZwx(b, 1, t);
         for (int k = 1; k < 23; ++k) {
           // A tie rejects the stock too, since Z1 has to be strictly below the 22 other lines.
           if (ReferenceZwx(b, kDays[k], t) <= z1) return false;
         }
         return true;
       },
       false},
      {"WR(2) above WR(7)", "工具(T)/股票搜索/WR自定义搜索", "click chkCheck\nset cbbGX=大于\nclick 查询\n",
       [](const TDayList& b, size_t t) { return Wr(b, 2, t) > Wr(b, 7, t); }, true},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> expected = Expected(c.pass);
    // Without this check a case could pass with both lists empty and prove nothing about the
    // search.
    if (c.some) {
      EXPECT_FALSE(expected.empty()) << c.what;
    }
    const CliRun r = Search(c.menu, c.events);
    ASSERT_EQ(r.status, kExitOk) << c.what << "\n" << r.err;
    const std::vector<std::string> lines = Lines(r.out);
    EXPECT_EQ(Listed(lines), expected) << c.what << "\n" << r.out;
    NoUnscripted(lines);
  }
}

// The edit is emptied before the search, and the expected list then takes 50, rescaled like the
// line values, as the base.
TEST_F(QaCliWindowZwxSearchTest, BaseValueSearchWithAnEmptyEditUsesRsi50) {
  const std::vector<std::string> expected = Expected([](const TDayList& b, size_t t) {
    for (int32_t d : kDays) {
      // Each of the 23 lines must lie above the base by more than the tolerance; a line equal to
      // it rejects the stock.
      if (!(ReferenceZwx(b, d, t) - RescaleRsi(50) > 1e-9)) return false;
    }
    return true;
  });
  // No plate frame here: the dialog always walks every stock.
  const std::string file = dir_.Sub("events.txt");
  std::ofstream(file) << "set edtBase=\nclick 确定\n";
  const CliRun r = RunArgs({"--home", dir_.path(), "window", "main", "--menu", "工具(T)/子午线/子午线基准值搜索",
                            "--events", file, "--png", dir_.Sub("jzz.png")});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  EXPECT_EQ(Listed(Lines(r.out)), expected) << r.out;
}

TEST_F(QaCliWindowZwxSearchTest, CustomQueueOpensTheResultWindowWithTheReferenceRows) {
  // Z1 (raw 1-day RSI) strictly the lowest of the 30 default lines (1..30
  // days), over the last five bars.
  const Stock& any = stocks_.front();
  const size_t n = any.bars.size();
  // The last five bars of the first stock set the date range for all stocks, so that stock must
  // have at least five bars.
  const int32_t begin = any.bars[n - 5]->key_date;
  const int32_t end = any.bars[n - 1]->key_date;
  std::vector<std::string> expected;  // "code date"
  for (const Stock& s : stocks_) {
    // Bar 0 is left out because an RSI needs the change from a previous bar.
    for (size_t i = 1; i < s.bars.size(); ++i) {
      const int32_t date = s.bars[i]->key_date;
      // Both ends of the range are included.
      if (date < begin || date > end) continue;
      const double z1 = ReferenceRsi(s.bars, 1, i);
      bool lowest = true;
      for (int d = 2; d <= 30 && lowest; ++d) lowest = ReferenceRsi(s.bars, d, i) > z1;
      // A stock adds one row for each day that passes, so the same code can occur several times
      // with different dates.
      if (lowest) expected.push_back(s.code + " " + std::to_string(date));
    }
  }
  const std::string file = dir_.Sub("events.txt");
  // The dates are set before the search button is clicked, so the search runs with this range.
  std::ofstream(file) << "click chkAllData\nclick chkSX1\nclick chkCheck\n"
                      << "set dtpBegin=" << begin << "\nset dtpEnd=" << end << "\nclick 搜  索\n";
  const CliRun r = RunArgs({"--home", dir_.path(), "window", "main", "--menu",
                            "工具(T)/子午线/子午线自定义队列云搜索", "--events", file, "--dump", "--png",
                            dir_.Sub("zdy.png")});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  EXPECT_NE(r.out.find("子午线搜索结果"), std::string::npos) << r.out;
  for (const char* header : {"序号", "代码", "名称", "日期", "周期"}) {
    EXPECT_NE(r.out.find(header), std::string::npos) << header;
  }
  ASSERT_FALSE(expected.empty());
  // The first rows as the grid shows them.
  const std::vector<std::string> lines = Lines(r.out);
  // Splits an entry such as "600000 20240627" at the space. Code and date are looked up separately
  // in the whole output, so this does not prove that they share a row.
  for (size_t k = 0; k < std::min<size_t>(expected.size(), 3); ++k) {
    const std::string code = expected[k].substr(0, expected[k].find(' '));
    const std::string date = expected[k].substr(expected[k].find(' ') + 1);
    EXPECT_NE(r.out.find(date), std::string::npos) << expected[k];
    EXPECT_NE(r.out.find(code), std::string::npos) << expected[k];
  }
  NoUnscripted(lines);
}

}  // namespace
}  // namespace qa::cli

namespace qa::cli {
namespace {

// The meridian pane from the chart's popup menu: the two bands in the
// colours of the settings, their heights in the ratio of the fixed range
// (121.34 - 100 over 0 - -18.13), and the pane's title in the paint.
TEST_F(QaCliWindowZwxSearchTest, PaneFromThePopupMenuDrawsTheBands) {
  constexpr TColor kUp = 0x00B000;    // BGR: green
  constexpr TColor kDown = 0xB00000;  // BGR: blue
  // Writes the whole ini again, repeating the settings from SetUp, with the colours as decimal
  // numbers: 0x00B000 becomes 45056.
  dir_.Write("QaStock.ini", "[Server]\nAutoConnect=0\n[Setting]\nDisplayLicense=0\n[ZWX]\nRectColorA_Up=" +
                                std::to_string(kUp) + "\nRectColorA_Down=" + std::to_string(kDown) + "\n");
  const std::string png = dir_.Sub("pane.png");
  std::string code;
  for (const Stock& s : stocks_) {
    if (code.empty() && s.code.size() == 6 && s.code[0] == '6' && s.bars.size() > 100) code = s.code;
  }
  ASSERT_FALSE(code.empty());
  const CliRun r = RunArgs({"--home", dir_.path(), "window", "main", "--size", "1200x900", "--code", code, "--popup", "mImagePopupMenu/子午线", "--dump", "--png", png});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  EXPECT_NE(r.out.find("popup mImagePopupMenu/子午线"), std::string::npos) << r.out;
  bool titled = false;
  // Only "text" lines count, because the popup line checked above contains the same word and would
  // match without any title drawn.
  for (const std::string& l : Lines(r.out)) titled = titled || (l.rfind("text ", 0) == 0 && l.find("子午线") != std::string::npos);
  EXPECT_TRUE(titled) << r.out;
  TBitmap picture;
  ASSERT_TRUE(picture.LoadFromFile(png)) << picture.Error();
  // The column with the most band pixels: its runs of each colour.
  int best_x = -1, best = 0;
  // Samples every seventh column; on a tie the leftmost one stays.
  for (int x = 0; x < picture.Width(); x += 7) {
    int n = 0;
    for (int y = 0; y < picture.Height(); ++y) n += picture.Pixel(x, y) == kUp || picture.Pixel(x, y) == kDown;
    if (n > best) {
      best = n;
      best_x = x;
    }
  }
  ASSERT_GT(best, 20) << "no band drawn";
  int up = 0, down = 0;
  for (int y = 0; y < picture.Height(); ++y) {
    up += picture.Pixel(best_x, y) == kUp;
    down += picture.Pixel(best_x, y) == kDown;
  }
  // Keeps the ratio below from dividing by zero or resting on a few stray pixels.
  ASSERT_GT(down, 5);
  // The expected ratio is about 1.18: with 50 rows of the lower band, 49 to 68 rows of the upper
  // one pass.
  EXPECT_NEAR(static_cast<double>(up) / down, 21.34 / 18.13, 0.2) << up << " " << down;
}

}  // namespace
}  // namespace qa::cli
