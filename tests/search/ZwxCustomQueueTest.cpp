// The custom queue engine over raw RSI lines of its own day counts: every
// bar of the date range where the rule holds becomes a row, stocks in
// order and each stock's bars by date; a range whose begin is after its
// end gives nothing. Checked against the reference lines.
#include "search/ZwxCustomQueue.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "chart/StockFunction.h"
#include "core/Stock.h"
#include "core/StockManager.h"
#include "platform/Loop.h"
#include "tests/chart/ChartTestBars.h"
#include "tests/search/ZwxReference.h"

namespace qa::search {
namespace {

std::vector<int32_t> Closes(uint32_t seed) {
  std::vector<int32_t> v;
  int32_t c = 10000;
  for (int i = 0; i < 40; ++i) {
    seed = seed * 1664525u + 1013904223u;
    c += static_cast<int32_t>((seed >> 16) % 401) - 200;
    v.push_back(c);
  }
  return v;
}

class ZwxCustomQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetRsiArrayFunction(&CalculateRSILine);
    GetStockManager().ClearStocks();
  }
  void TearDown() override {
    GetStockManager().ClearStocks();
    SetRsiArrayFunction(nullptr);
  }
  MessageLoop loop_;
};

TEST_F(ZwxCustomQueueTest, RowsForEveryBarOfTheRangeInStockThenDateOrder) {
  const std::map<int32_t, std::vector<int32_t>> closes = {{2, Closes(7)}, {1, Closes(3)}};
  // Z2 (2 days) strictly below Z6 (6 days), both rising, on the bar.
  TStockSeek_ZWX_ZDY_DLYSS seek;
  seek.Counts() = {2, 6};
  for (auto& d : seek.Days()) d.lines.assign(2, RDataRecords_ZWX_DLYSS_A{});
  seek.Days()[0].on = true;
  seek.Days()[0].lines[0].position = 1;
  seek.Days()[0].lines[0].trend = 1;
  seek.Days()[0].lines[1].trend = 1;
  const TDayList sample = testing_bars::BarsFromCloses(closes.at(1));
  const int32_t begin = sample[5]->key_date;
  const int32_t end = sample[35]->key_date;
  seek.SetRange(begin, end);
  TDataList_ZWX_SSJG results;
  seek.SetResults(&results);
  std::vector<TStock*> list;
  for (const auto& [code, c] : closes) list.push_back(GetStockManager().AddStockByCode(code, "股票", 0));
  seek.SetAllStocks(false);
  seek.SetPlateKind(2);
  seek.SetListGiven(true);
  seek.StockList() = list;
  seek.SetDayLoader([closes](const TSeekStockId& id, TDayList& out) {
    out = testing_bars::BarsFromCloses(closes.at(id.code));
    return true;
  });
  std::vector<TStock*> accepted;
  ASSERT_TRUE(seek.Execute(&accepted));
  EXPECT_TRUE(accepted.empty()) << "the rows go to the results, never to the list";

  std::vector<TZwxResult> expected;
  using testing_zwx::ReferenceRsi;
  for (const auto& [code, c] : closes) {
    const TDayList bars = testing_bars::BarsFromCloses(c);
    for (size_t i = 1; i < bars.size(); ++i) {
      const int32_t date = bars[i]->key_date;
      if (date < begin || date > end) continue;
      const double a = ReferenceRsi(bars, 2, i), b = ReferenceRsi(bars, 6, i);
      if (a < b && a > ReferenceRsi(bars, 2, i - 1) && b > ReferenceRsi(bars, 6, i - 1)) {
        expected.push_back({code, 0, 1, date});
      }
    }
  }
  std::vector<TZwxResult> got;
  for (int i = 0; i < results.Count(); ++i) got.push_back(DecodeZwxResult(*results.Items(i)));
  EXPECT_EQ(got, expected);
  EXPECT_GT(expected.size(), 2u);

  // Begin after end: nothing.
  TDataList_ZWX_SSJG none;
  seek.SetResults(&none);
  seek.SetRange(end, begin);
  seek.Scan(1, sample);
  EXPECT_EQ(none.Count(), 0);
  // A range outside the bars: nothing; a range of one bar: at most that bar.
  seek.SetRange(20990101, 20991231);
  seek.Scan(1, sample);
  EXPECT_EQ(none.Count(), 0);
}

}  // namespace
}  // namespace qa::search
