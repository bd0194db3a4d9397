// The data box beside the intraday chart and the two tick lists.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/StockCode.h"
#include "core/TradeTime.h"
#include "platform/gfx/Event.h"
#include "quote/HqData.h"
#include "quote/QuoteStores.h"
#include "quote/RealTimeData.h"
#include "views/MinuteDataBox.h"
#include "views/MinuteGraphs.h"
#include "views/TickList.h"

namespace qa {
namespace {

constexpr int32_t kDay = 20240105;

// `n` ticks one minute apart from 09:30, each `lots` lots (of 100 shares).
void AddTicks(THqData& hq, int32_t code, int n, int64_t shares = 1000, int32_t first_time = 93000) {
  int t = first_time;
  int64_t volume = 0;
  for (int i = 0; i < n; ++i) {
    THqDataRecord tick;
    tick.code = code;
    tick.date = kDay;
    tick.time = t;
    tick.price = 10000 + (i % 5) * 10;
    volume += shares;
    tick.volume = volume;
    tick.amount = volume * 10;
    tick.bid = tick.price - 10;
    tick.ask = tick.price;
    (void)hq.Update(tick, 10000, false, false);
    TradeTimeShSz().NextMinute(t);
  }
}

class MinuteBoxTest : public ::testing::Test {
 protected:
  MinuteBoxTest() {
    GetRealTimeData().SetDate(kDay);
    GetRealTimeData().SetTime(101500);
  }
  ~MinuteBoxTest() override {
    GetRealTimeData().SetDate(0);
    GetRealTimeData().SetTime(0);
  }
  // A minute chart on a composite of 600 x 400 with its data box, both
  // showing 600000.
  struct ChartWithBox {
    explicit ChartWithBox(THqData* hq)
        : chart(std::make_unique<TMinuteLineStockGraph>(hq)), box(std::make_unique<TMinuteDataStockGraph>(hq)) {
      host.SetWidth(600);
      host.SetHeight(400);
      host.AddGraph(chart.get());
      chart->SetAlign(TAlign::kClient);
      box->SetParentGraph(&host);
      chart->DataBox = box.get();
      box->SetCode("600000");
      chart->SetCode("600000");
    }
    TCompositeStockGraph host;
    std::unique_ptr<TMinuteLineStockGraph> chart;
    std::unique_ptr<TMinuteDataStockGraph> box;
  };
  THqData hq_;
};

TEST_F(MinuteBoxTest, BoxSitsOnTheChartsCompositeAndFollowsTheCursor) {
  AddTicks(hq_, 600000, 46);
  ChartWithBox made(&hq_);
  TCompositeStockGraph& host = made.host;
  std::unique_ptr<TMinuteLineStockGraph>& chart = made.chart;
  std::unique_ptr<TMinuteDataStockGraph>& box = made.box;

  EXPECT_EQ(box->BoxPanel().Parent(), &host.Panel());
  EXPECT_EQ(box->BoxPanel().Left(), 2);
  EXPECT_EQ(box->BoxPanel().Top(), 2);
  EXPECT_EQ(box->BoxPanel().Width(), 66);
  EXPECT_EQ(box->BoxPanel().Height(), 290);
  EXPECT_EQ(box->Labels(), (std::vector<std::string>{"时间", "价位", "均价", "涨跌", "涨幅", "成交量", "成交额"}));

  // Hidden until the cursor comes (as the minute views make it); the first
  // key shows it whole, its picture the panel's size.
  box->SetVisible(false);
  chart->KeyDown(kVkEnd, 0);
  EXPECT_TRUE(box->GetVisible());
  EXPECT_EQ(box->Image().Width(), 66);
  EXPECT_EQ(box->Image().Height(), 290);
  EXPECT_EQ(box->Image().Bitmap().Width(), 66);
  EXPECT_EQ(box->Image().Bitmap().Height(), 290);
  EXPECT_EQ(box->CursorTime(), 101500);
  std::vector<std::string> v = box->Values();
  ASSERT_EQ(v.size(), 7u);
  EXPECT_EQ(v[0], "10:15");
  EXPECT_EQ(v[1], "10.00");  // tick 45 is at 10000 thousandths
  EXPECT_EQ(v[3], "0.00");
  EXPECT_EQ(v[4], "0.00%");
  chart->HideCursor();
  EXPECT_FALSE(box->GetVisible());

  // Hidden, it still follows its subject.
  AddTicks(hq_, 600000, 50);
  hq_.Notify();
  box->ShowMinute(kDay, 101900);
  EXPECT_EQ(box->Values().at(0), "10:19");

  box->SetDays(5);
  EXPECT_EQ(box->BoxPanel().Height(), 330);
  EXPECT_EQ(box->Labels().front(), "日期");
  chart->DataBox = nullptr;
  box.reset();
  EXPECT_EQ(host.Panel().ControlCount(), 2) << "the chart's picture and its time label";
}

// A hidden box follows its subject without painting its picture; the key
// that shows it shows the values of the last push, as a fresh paint does.
TEST_F(MinuteBoxTest, AHiddenBoxPaintsWhenTheCursorShowsIt) {
  AddTicks(hq_, 600000, 46);
  ChartWithBox made(&hq_);
  std::unique_ptr<TMinuteLineStockGraph>& chart = made.chart;
  std::unique_ptr<TMinuteDataStockGraph>& box = made.box;
  box->ShowMinute(kDay, 101900);  // a minute still to come
  box->SetVisible(false);
  auto pixels = [&] {
    const TBitmap& b = box->Image().Bitmap();
    return std::vector<uint32_t>(b.Bits(), b.Bits() + static_cast<size_t>(b.Width()) * b.Height());
  };
  const std::vector<uint32_t> hidden = pixels();

  AddTicks(hq_, 600000, 50);  // pushes while hidden: up to 10:19
  hq_.Notify();
  hq_.Notify();
  EXPECT_TRUE(pixels() == hidden) << "painted while hidden";

  chart->KeyDown(kVkEnd, 0);
  ASSERT_TRUE(box->GetVisible());
  EXPECT_EQ(box->Values().at(0), "10:19");
  const std::vector<uint32_t> shown = pixels();
  EXPECT_FALSE(shown == hidden);
  box->Redraw();
  EXPECT_TRUE(pixels() == shown);
  chart->DataBox = nullptr;
}

// Behind a hidden chart (another view shows) the box does not copy the
// ticks at each push; it catches up when the cursor comes to a minute.
TEST_F(MinuteBoxTest, ABoxUnderAHiddenChartCatchesUpWhenItShows) {
  AddTicks(hq_, 600000, 46);
  ChartWithBox made(&hq_);
  TMinuteDataStockGraph& box = *made.box;
  box.SetVisible(false);
  const int before = box.HqData().TickCount();
  made.host.SetVisible(false);
  AddTicks(hq_, 600000, 50);
  hq_.Notify();
  EXPECT_EQ(box.HqData().TickCount(), before) << "copied behind a hidden chart";

  made.host.SetVisible(true);
  box.ShowMinute(kDay, 101900);
  EXPECT_EQ(box.HqData().TickCount(), hq_.FindByCodeText("600000")->TickCount());
  EXPECT_EQ(box.Values().at(0), "10:19");
  // Shown by its chart's key, as the minute views show it.
  made.host.SetVisible(false);
  AddTicks(hq_, 600000, 52);
  hq_.Notify();
  made.host.SetVisible(true);
  box.SetVisible(true);
  EXPECT_EQ(box.HqData().TickCount(), hq_.FindByCodeText("600000")->TickCount());
  made.chart->DataBox = nullptr;
}

TEST_F(MinuteBoxTest, IndexLabelsAndNoRecord) {
  TMinuteDataStockGraph box(&hq_);
  box.SetCode("490001");
  const std::vector<std::string> labels = box.Labels();
  EXPECT_EQ(labels[1], "指数");
  EXPECT_EQ(labels[2], "不加权");
  box.ShowMinute(kDay, 93000);
  EXPECT_TRUE(box.Values().empty());
}

// Records the rows the list draws.
template <class Base>
class RecordingList : public Base {
 public:
  explicit RecordingList(THqData* hq) : Base(hq) {}
  struct Row {
    int row;
    std::string time, price, volume, mark;
    RTickRowColors colors;
    bool index;
  };
  void DrawTickRow(int row, const std::string& time, const std::string& price, const std::string& volume,
                   const std::string& mark, const RTickRowColors& colors) override {
    rows.push_back({row, time, price, volume, mark, colors, false});
  }
  void DrawIndexTickRow(int row, const std::string& time, const std::string& price, const std::string& amount,
                        const RTickRowColors& colors) override {
    rows.push_back({row, time, price, amount, "", colors, true});
  }
  std::vector<Row> rows;
};

std::string TimeOfTick(int i) {
  int t = 93000;
  for (int k = 0; k < i; ++k) TradeTimeShSz().NextMinute(t);
  return FormatHourMinute(t);
}

TEST_F(MinuteBoxTest, PagedListFollowsTheEndAndPagesByItsRows) {
  AddTicks(hq_, 600000, 100);
  RecordingList<TStockGraph_FBHQ_B> list(&hq_);
  list.SetWidth(200);
  // 20 rows of 18: a row is as high as its text (18 px for the 12-point
  // face) where that is more than the row height of 15.
  list.SetHeight(360);
  list.SetCode("600000");
  struct Step {
    uint16_t key;  // 0: none
    int first;
  };
  const Step steps[] = {{0, 80}, {kVkUp, 60}, {kVkDown, 80}, {kVkDown, 80}, {kVkUp, 60}, {kVkUp, 40}};
  for (const Step& s : steps) {
    list.rows.clear();
    if (s.key != 0) {
      list.KeyDown(s.key, 0);
    } else {
      list.Redraw();
    }
    ASSERT_EQ(list.rows.size(), 20u) << s.key;
    EXPECT_EQ(list.rows.front().time, TimeOfTick(s.first)) << s.key;
    EXPECT_EQ(list.rows.back().time, TimeOfTick(s.first + 19)) << s.key;
    EXPECT_DOUBLE_EQ(list.RowPitch(), 18.0);
  }
  EXPECT_EQ(list.PageStart(), 40);
  list.SetCode("600001");
  EXPECT_EQ(list.PageStart(), -1);
}

TEST_F(MinuteBoxTest, TickRowsColourLargeTicksAndMarkAfterHours) {
  RDataRecord_ZBCS style{};
  style.ContentFontColor1 = 0x808080;
  style.TitleFontColor1 = 0x101010;
  AddTicks(hq_, 600000, 3, 40000);  // 400 lots each
  THqDataRecord big;
  (void)hq_.FindByCode(600000)->GetTick(2, big);
  big.time = 93300;
  big.volume += 60000;  // 600 lots
  (void)hq_.Update(big, 10000, false, false);
  RecordingList<TExchangeDataStockGraph> latest(&hq_);
  latest.SetStyle(style);
  latest.SetWidth(200);
  latest.SetHeight(54);  // three rows of 18: the last three ticks
  latest.rows.clear();
  latest.SetCode("600000");
  ASSERT_EQ(latest.rows.size(), 3u);
  EXPECT_EQ(latest.rows[0].time, "09:31");
  EXPECT_EQ(latest.rows[1].colors.volume, style.ContentFontColor1);
  EXPECT_EQ(latest.rows[2].colors.volume, 0xC000C0u);
  EXPECT_TRUE(latest.rows[2].mark == "B" || latest.rows[2].mark == "S");

  // An after-hours tick of a STAR stock.
  AddTicks(hq_, 688001, 1, 1000, 150600);
  RecordingList<TStockGraph_FBHQ_B> star(&hq_);
  star.SetStyle(style);
  star.SetWidth(200);
  star.SetHeight(300);
  star.rows.clear();
  star.SetCode("688001");
  ASSERT_EQ(star.rows.size(), 1u);
  EXPECT_EQ(star.rows[0].mark, "P");
  EXPECT_EQ(star.rows[0].colors.mark, style.TitleFontColor1);

  // Index rows carry the amount.
  AddTicks(hq_, 490001, 2);
  RecordingList<TStockGraph_FBHQ_B> index(&hq_);
  index.SetWidth(200);
  index.SetHeight(300);
  index.rows.clear();
  index.SetCode("490001");
  ASSERT_EQ(index.rows.size(), 2u);
  EXPECT_TRUE(index.rows[0].index);
}

}  // namespace
}  // namespace qa
