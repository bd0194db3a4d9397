// The stock list as the user reaches it in the real main window: the menu
// entry 股票类别 › 全部股票, then a click on a column's caption. The rows
// read back from the window's paint hold the served quotes in the order
// of that column, numbered in the shown order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/SampleStockList.h"
#include "quote/outside/BaseDll.h"
#include "quote/outside/OtherMarketData.h"
#include "tests/support/ChartExpect.h"
#include "tests/tools/ChartWindowFixture.h"

namespace qa::test {
namespace {

class QaCliWindowListSortTest : public ChartWindowFixture {
 protected:
  QaCliWindowListSortTest() { type_code_ = false; }

  // The other markets' stocks stand in 全部股票 too, quoted by our
  // provider: it is made for the next run on a Saturday, so that each quote
  // is the Friday's close (its day bar), whatever the time of the test.
  // Gives the served change (percent) of each listed code.
  std::map<std::string, double> ProviderOnASaturday() {
    std::vector<std::string> codes;
    for (const char* m : {"HK", "USA", "QQ"}) {
      const cli::CliRun listed = cli::RunArgs({"--home", dir_.path(), "other-market", "list", m});
      EXPECT_EQ(listed.status, cli::kExitOk) << listed.err;
      for (const std::string& l : cli::Lines(listed.out)) codes.push_back(l.substr(0, l.find('\t')));
    }
    InitOtherMarketLibraries();
    EXPECT_NE(StockDataRoot(), 0);
    const TBaseDll& dll = GetStockDataDll();
    dll.SetInteger(StockDataRoot(), "marketdate", 20240106);
    dll.SetInteger(StockDataRoot(), "markettime", 120000);
    std::map<std::string, double> changes;
    for (const std::string& code : codes) {
      std::vector<RDataRecord_SSHQ_A> bars;
      const QaObject data = dll.NewObject("hq", "data");
      const QaObject param = dll.NewObject("hq", "param");
      dll.SetText(param, "operate", "read");
      dll.SetText(param, "datatype", "RXHQ");
      dll.SetText(param, "stockcode", code);
      dll.SetText(param, "datetype", "D");
      if (dll.HandleCall(StockDataRoot(), "hq", data, param)) (void)ReadAnswerRecords(data, bars, true);
      dll.FreeObject(data);
      dll.FreeObject(param);
      if (bars.empty() || bars.back().record.prev_close <= 0) continue;
      const RStockRecord_QTSC& day = bars.back().record;
      EXPECT_EQ(day.date, 20240105) << code;
      changes[code] = (std::nearbyint(day.last) - std::nearbyint(day.prev_close)) * 100.0 / std::nearbyint(day.prev_close);
    }
    return changes;
  }
};

std::vector<std::string> ListSortCells(const std::string& line) {
  std::vector<std::string> cells;
  std::istringstream in(line);
  for (std::string cell; std::getline(in, cell, '\t');) cells.push_back(cell);
  return cells;
}

std::string ListSortLine(const std::string& out, const std::string& head) {
  const size_t at = out.find("\n" + head + "\t");
  if (at == std::string::npos) return {};
  return out.substr(at + 1, out.find('\n', at + 1) - at - 1);
}

std::string ListSortPercent(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", v);
  return text;
}

TEST_F(QaCliWindowListSortTest, ACaptionClickSortsTheServedQuotes) {
  const std::map<std::string, double> other = ProviderOnASaturday();
  ASSERT_FALSE(other.empty());
  const WindowDump plain = Window({"--menu-step", "股票类别/全部股票"});
  ASSERT_EQ(plain.places.count("grid/header"), 1u) << plain.out;
  const DumpRect header = plain.places.at("grid/header");
  const std::vector<std::string> captions = ListSortCells(ListSortLine(plain.out, "header"));
  ASSERT_GT(captions.size(), 10u) << plain.out;
  // The caption texts of the header row, left to right.
  std::vector<DumpText> heads;
  for (const DumpText& t : plain.texts) {
    if (t.top >= header.top && t.top < header.bottom && t.left < header.right) heads.push_back(t);
  }
  std::sort(heads.begin(), heads.end(), [](const DumpText& a, const DumpText& b) { return a.left < b.left; });
  auto caption_at = [&](const std::string& name) {
    for (size_t i = 0; i < heads.size(); ++i) {
      if (heads[i].text == name) return static_cast<int>(i);
    }
    return -1;
  };
  const int change = caption_at("涨幅%"), number = caption_at("序号"), code = caption_at("代码"), last = caption_at("最新");
  ASSERT_TRUE(change > 0 && number >= 0 && code >= 0 && last >= 0) << plain.out;

  const std::string click = std::to_string(heads[static_cast<size_t>(change)].left + 8) + "," +
                            std::to_string((header.top + header.bottom) / 2);
  (void)ProviderOnASaturday();
  const WindowDump d = Window({"--menu-step", "股票类别/全部股票", "--click", click});
  ASSERT_EQ(d.places.count("grid"), 1u) << d.out;
  ASSERT_EQ(d.places.count("grid/header"), 1u) << d.out;
  // (The click leaves the pointer below the tool bars, which hide: the
  // grid moves up.)
  const DumpRect grid = d.places.at("grid"), sorted_header = d.places.at("grid/header");
  // The texts of a column below the header: from its caption's left (less
  // a margin for right-aligned numbers) to the next caption, top to bottom.
  auto column = [&](int i) {
    const int left = i == 0 ? grid.left : heads[static_cast<size_t>(i)].left - 20;
    const int right = static_cast<size_t>(i + 1) < heads.size() ? heads[static_cast<size_t>(i + 1)].left - 20 : grid.right;
    std::vector<DumpText> cells;
    for (DumpText t : d.texts) {
      if (t.top <= sorted_header.bottom - 3 || t.top >= grid.bottom - 12 || t.left < left || t.left >= right) continue;
      t.text.erase(t.text.find_last_not_of(' ') + 1);
      cells.push_back(t);
    }
    std::sort(cells.begin(), cells.end(), [](const DumpText& a, const DumpText& b) { return a.top < b.top; });
    return cells;
  };
  const std::vector<DumpText> numbers = column(number), codes = column(code), changes = column(change),
                              lasts = column(last);
  ASSERT_GT(changes.size(), 5u) << d.out;
  ASSERT_EQ(numbers.size(), changes.size());
  ASSERT_EQ(codes.size(), changes.size());
  ASSERT_EQ(lasts.size(), changes.size());
  // Each shown row: its number in the shown order, the served quote's last
  // price and change, in one direction of the change.
  std::vector<double> shown;
  for (size_t row = 0; row < changes.size(); ++row) {
    SCOPED_TRACE(codes[row].text);
    EXPECT_EQ(numbers[row].text, std::to_string(row + 1));
    const std::string text = codes[row].text.substr(0, codes[row].text.find(' '));
    // (a Beijing code is listed by its six digits, another market's code
    // without its prefix)
    int32_t c = 0;
    for (const TSampleStock& s : market_.Stocks()) {
      if (s.code_text == text) c = s.code;
    }
    const auto served = std::find_if(other.begin(), other.end(), [&](const auto& o) {
      return o.first.size() == text.size() + 2 && o.first.ends_with(text);
    });
    if (c == 0 && served != other.end()) {
      EXPECT_NEAR(std::strtod(changes[row].text.c_str(), nullptr), served->second, 0.00500001) << changes[row].text;
      shown.push_back(std::strtod(changes[row].text.c_str(), nullptr));
      continue;
    }
    for (const TSampleStock& s : market_.Stocks()) {
      if (c == 0 && s.code_text.ends_with(text)) c = s.code;
    }
    QuoteSnapshot q;
    ASSERT_TRUE(market_.Snapshot(c, kMarketTime, q)) << codes[row].text;
    // Prices in cents, half a cent up.
    EXPECT_EQ(lasts[row].text, ListSortPercent((q.last + 5) / 10 / 100.0));
    const double pct = (static_cast<double>(q.last) - q.prev_close) * 100.0 / q.prev_close;
    EXPECT_NEAR(std::strtod(changes[row].text.c_str(), nullptr), pct, 0.00500001) << changes[row].text;
    shown.push_back(std::strtod(changes[row].text.c_str(), nullptr));
  }
  const bool rising = std::is_sorted(shown.begin(), shown.end());
  const bool falling = std::is_sorted(shown.rbegin(), shown.rend());
  EXPECT_TRUE(rising || falling) << d.out;
  EXPECT_FALSE(rising && falling);
  // The first row holds the extreme change of the whole served list.
  double extreme = shown.front();
  for (const TSampleStock& s : market_.Stocks()) {
    QuoteSnapshot q;
    if (!market_.Snapshot(s.code, kMarketTime, q) || q.prev_close <= 0) continue;
    const double pct = (static_cast<double>(q.last) - q.prev_close) * 100.0 / q.prev_close;
    extreme = rising ? std::min(extreme, pct) : std::max(extreme, pct);
  }
  for (const auto& o : other) extreme = rising ? std::min(extreme, o.second) : std::max(extreme, o.second);
  EXPECT_NEAR(extreme, shown.front(), 0.00500001) << changes.front().text;
}

}  // namespace
}  // namespace qa::test
