// The real-time side panels: the quote table's rules, the order book's
// changes, the title marks and hint tag, the change-range bars.
#include "views/SidePanel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/StockCode.h"
#include "platform/Clock.h"
#include "platform/Loop.h"
#include "platform/Text.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Screen.h"
#include "quote/DataManager.h"
#include "quote/FileCaches.h"
#include "quote/LogicCaches.h"
#include "quote/QuoteStores.h"
#include "quote/RealTimeData.h"
#include "tests/support/TempDir.h"

namespace qa {
namespace {

constexpr int32_t kDay = 20240105;  // a Friday

// Builds a one-price quote: open, high and low all follow last. Prices are in thousandths, so
// 10000 is shown as "10.00". A last of 0 stands for a stock that has not traded, and then volume
// and amount are not set either.
RRealTimeRecord Quote(int32_t code, const char* name, int32_t prev_close, int32_t last) {
  RRealTimeRecord q;
  q.code = code;
  const std::string gbk = Utf8ToGbk(name);
  // The copy stops at the size of the field, so a longer name is cut rather than written past the
  // record. The length is counted in GBK bytes, two for each Chinese character.
  std::memcpy(q.name, gbk.data(), std::min(gbk.size(), sizeof(q.name)));
  q.prev_close = prev_close;
  q.last = last;
  q.open = last;
  q.high = last;
  q.low = last;
  if (last != 0) {
    q.volume = 1000;
    q.amount = 1000 * static_cast<int64_t>(last);
  }
  return q;
}

class SidePanelTest : public ::testing::Test {
 protected:
  SidePanelTest() {
    GetRealTimeData().Clear();
    GetRealTimeData().SetDate(kDay);
    GetRealTimeData().SetTime(100000);
    style_.TitleFontColor1 = 0xC0C0C0;
    style_.ContentFontColor1 = 0x00FFFF;
    style_.UpFontColor = 0x0000FF;
    style_.DownFontColor = 0x00FF00;
    style_.LastCloseFontColor = 0xFFFFFF;
    style_.ImageBackColor = 0x000000;
    style_.MinGridLineColor = 0x0000A0;
  }
  // The services go first: tests install lambdas that hold references to their own locals, which
  // are already gone when this runs. The quote store is global, so its quotes, date and time are
  // reset for the next test.
  ~SidePanelTest() override {
    SetSidePanelServices({});
    FreeDataManager();
    GetRealTimeData().Clear();
    GetRealTimeData().SetDate(0);
    GetRealTimeData().SetTime(0);
  }
  // Gives the panel its style and size before the code and the drawing, so the rows and pixels a
  // test reads come from the final geometry. Services a panel needs while it is being set up must
  // be installed before this call.
  template <typename Panel>
  std::unique_ptr<Panel> Make(const std::string& code, int w = 250, int h = 200) {
    auto p = std::make_unique<Panel>();
    p->SetStyle(style_);
    p->SetWidth(w);
    p->SetHeight(h);
    p->SetCode(code);
    p->Redraw();
    return p;
  }
  // Looks a row up by its row number, not by its position in the list. A missing row is recorded
  // as a failure and an empty row is returned, static so that the reference stays valid and the
  // test can run on.
  static const TSidePanelRow& Row(const TBorderLineStockGraph& p, int row) {
    for (const TSidePanelRow& r : p.Rows()) {
      if (r.row == row) return r;
    }
    static const TSidePanelRow none;
    ADD_FAILURE() << "no row " << row;
    return none;
  }

  test::TempDir home_{true};
  FakeClock clock_{0, 1000};
  // Must be declared after clock_, which it refers to: members are destroyed in reverse, so it is
  // gone before the clock is.
  ScopedClock scoped_{clock_};
  RDataRecord_ZBCS style_{};
};

TEST_F(SidePanelTest, QuoteTableRules) {
  struct Case {
    const char* what;
    int32_t code;
    const char* name;
    int32_t prev_close, last, bid1;
    std::string last_text, change, up_limit, down_limit;
  };
  // Without a trade the price cell falls back to the previous close, and the change is taken from
  // the first bid if there is one: 10100 - 10000 gives 0.10. Beijing moves 30 %: 3.33 * 1.3 =
  // 4.329 is cut to 4.32 and 3.33 * 0.7 = 2.331 is raised to 2.34, both inside the limit. At 0.01
  // a 10 % move rounds back to the close itself, so each limit is pushed one cent away, to 0.02
  // and 0.00.
  const Case cases[] = {
      {"no trade yet", 600000, "浦发银行", 10000, 0, 0, "10.00", "---", "11.00", "9.00"},
      {"call auction", 600000, "浦发银行", 10000, 0, 10100, "10.00", "0.10", "11.00", "9.00"},
      {"Beijing, rounding held inside the limit", 80430047, "北交股份", 3330, 3400, 0, "3.40", "0.07", "4.32", "2.34"},
      {"STAR stock in its first days", 688001, "科创股份", 10000, 10500, 0, "10.50", "0.50", "---", "---"},
      {"limit equal to the previous close", 600001, "低价股份", 10, 10, 0, "0.01", "0.00", "0.02", "0.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GetRealTimeData().Clear();
    RRealTimeRecord q = Quote(c.code, c.name, c.prev_close, c.last);
    q.bids[0] = {c.bid1, c.bid1 != 0 ? 100 : 0};
    GetRealTimeData().Update(q, false);
    // The quote is stored under a number and the panel asks by text, so the formatted code has to
    // lead back to the same record.
    auto p = Make<TDetailRealStockGraph>(FormatCode6(c.code));
    ASSERT_EQ(p->Rows().size(), 10u);
    EXPECT_EQ(Row(*p, 0).label1, "成交");
    EXPECT_EQ(Row(*p, 0).value1, c.last_text);
    EXPECT_EQ(Row(*p, 1).value1, c.change);
    EXPECT_EQ(Row(*p, 4).value1, c.up_limit);
    EXPECT_EQ(Row(*p, 4).value2, c.down_limit);
    if (c.up_limit != "---") {
      EXPECT_EQ(Row(*p, 4).value1_color, style_.UpFontColor);
      EXPECT_EQ(Row(*p, 4).value2_color, style_.DownFontColor);
    }
  }
}

// The constructor has emptied the store, so the panel knows a code but finds no quote. Labels must
// still be there.
TEST_F(SidePanelTest, WithoutAQuoteEveryRowIsGreyAndDashed) {
  auto p = Make<TDetailRealStockGraph>("600000");
  ASSERT_EQ(p->Rows().size(), 10u);
  for (const TSidePanelRow& r : p->Rows()) {
    if (r.row == 8) continue;  // the after-hours heading
    EXPECT_EQ(r.value1, "---") << r.row;
    EXPECT_EQ(r.label1_color, kPanelGreyLabel);
    EXPECT_EQ(r.value1_color, kPanelYellowValue);
  }
  EXPECT_EQ(Row(*p, 7).label1, "内盘");
  EXPECT_EQ(Row(*p, 7).label2, "外盘");
  EXPECT_EQ(Row(*p, 8).label1, "盘后");
}

// Changes are matched by price, not by level, and shown in lots of 100 shares. 9990 goes from
// 50000 to 30000 shares, hence -200. 9985 was not in the first book, so its whole 25000 counts as
// +250. 9980 only slips from level two to three with the same 40000, so it stays blank. The sell
// panel runs upside down, with level one in the bottom row.
TEST_F(SidePanelTest, OrderBookShowsChangesSinceThePreviousBook) {
  RRealTimeRecord q = Quote(600000, "浦发银行", 10000, 10000);
  q.bids[0] = {9990, 50000};  // shares: 500 lots
  q.bids[1] = {9980, 40000};
  q.asks[0] = {10000, 30000};
  q.asks[4] = {10040, 70000};
  GetRealTimeData().Update(q, false);
  auto buy = Make<TBuyRealStockGraph>("600000", 250, 100);
  auto sell = Make<TSellRealStockGraph>("600000", 250, 100);
  EXPECT_EQ(Row(*buy, 0).label1, "买一");
  EXPECT_EQ(Row(*sell, 4).label1, "卖一");
  EXPECT_EQ(Row(*sell, 0).label1, "卖五");
  EXPECT_EQ(Row(*buy, 0).label2, "500") << "live: the volume column";
  EXPECT_EQ(Row(*buy, 0).value2, "") << "no change before a second book";

  // Three seconds later: level one fell by 200; level two is a new price.
  clock_.Advance(3000);
  GetRealTimeData().SetTime(100003);
  q.bids[0] = {9990, 30000};
  q.bids[1] = {9985, 25000};
  q.bids[2] = {9980, 40000};
  GetRealTimeData().Update(q, false);
  // The second pass draws the same book again. If a repaint took the current book as the previous
  // one, the changes would vanish here.
  for (int repaint = 0; repaint < 2; ++repaint) {
    SCOPED_TRACE(repaint == 0 ? "new book" : "repaint without data");
    buy->Redraw();
    EXPECT_EQ(Row(*buy, 0).value2, "-200");
    EXPECT_EQ(Row(*buy, 0).value2_color, style_.DownFontColor);
    EXPECT_EQ(Row(*buy, 1).value2, "+250");
    EXPECT_EQ(Row(*buy, 1).value2_color, style_.UpFontColor);
    EXPECT_EQ(Row(*buy, 2).value2, "");
  }
}

TEST_F(SidePanelTest, TitleMarksAndTheHintTag) {
  const int32_t margin[] = {600000};
  DataManager().GetStockData_GPDM_RZRQ()->Replace(margin);
  struct Case {
    const char* code;
    const char* mark;
  };
  const Case cases[] = {{"600000", "R"}, {"688001", "K"}, {"600001", ""}};
  for (const Case& c : cases) {
    auto p = Make<TTitleRealStockGraph>(c.code);
    EXPECT_EQ(p->Mark(), c.mark) << c.code;
  }

  TSidePanelServices s;
  // The repeated name is there to be dropped: three names give two hints, and the message lists 放量
  // first although the service names it second.
  s.StockHintNames = [](std::string_view) { return std::vector<std::string>{"突破", "放量", "突破"}; };
  SetSidePanelServices(s);
  auto p = Make<TStockGraph_Title_TS>("600000", 250, 40);
  ASSERT_EQ(p->Hints().size(), 2u);
  EXPECT_EQ(p->TagWidth(), 15);
  TScreen screen{800, 600};
  DialogScript script;
  // The answer is queued before the click, because the message box opens inside ImageMouseUp.
  script.AnswerBox(kIdOk);
  // The tag is the right-hand 15 pixels of the 250, from 235 on, so x = 245 hits it and x = 100
  // below does not.
  p->ImageMouseUp(TMouseButton::kLeft, 0, 250 - 5, 20);
  ASSERT_EQ(script.Log().size(), 1u);
  EXPECT_EQ(script.Log()[0].caption, "股票提示");
  EXPECT_EQ(script.Log()[0].text, "该股在下列提示中出现：放量,突破");
  p->ImageMouseUp(TMouseButton::kLeft, 0, 100, 20);
  EXPECT_EQ(script.Log().size(), 1u) << "outside the tag";
}

TEST_F(SidePanelTest, HintsRefreshAtMostEveryHalfSecond) {
  int calls = 0;
  TSidePanelServices s;
  s.StockHintNames = [&](std::string_view) {
    ++calls;
    return std::vector<std::string>{"突破"};
  };
  SetSidePanelServices(s);
  auto p = Make<TStockGraph_Title_TS>("600000", 250, 40);
  // Counted from here because setting the panel up may already ask the service; the checks below
  // look at the difference only.
  const int after_set = calls;
  p->Redraw();
  EXPECT_EQ(calls, after_set) << "within 500 ms";
  // Exactly the interval, so the limit itself already allows a refresh.
  clock_.Advance(TStockGraph_Title_TS::kRefreshMs);
  p->Redraw();
  EXPECT_EQ(calls, after_set + 1);
  p->SetCode("600001");
  EXPECT_EQ(calls, after_set + 2) << "a new code refreshes at once";
}

// Hints that arrive within the 500 ms after a refill (the answers of a
// stock's first requests) show when the 500 ms are over, though no
// notification follows them.
TEST_F(SidePanelTest, HintsHeldBackWithinHalfASecondShowWhenItIsOver) {
  // Declared before the panel so that it outlives it, since the panel leaves a delayed refresh
  // waiting on the loop.
  MessageLoop loop;
  std::vector<std::string> served;
  TSidePanelServices s;
  s.StockHintNames = [&](std::string_view) { return served; };
  SetSidePanelServices(s);
  auto p = Make<TStockGraph_Title_TS>("600000", 250, 40);
  EXPECT_TRUE(p->Hints().empty());
  served = {"突破"};
  loop.AdvanceClock(100);
  p->Redraw();  // their arrival's notification
  EXPECT_TRUE(p->Hints().empty()) << "within 500 ms";
  EXPECT_TRUE(p->HintsRefreshPending());
  // Brings the time since the refill to 499 ms, the last moment at which the hints are still held
  // back. The next millisecond shows them without another Redraw from the test.
  loop.AdvanceClock(TStockGraph_Title_TS::kRefreshMs - 100 - 1);
  EXPECT_TRUE(p->Hints().empty());
  loop.AdvanceClock(1);
  EXPECT_EQ(p->Hints(), std::vector<std::string>{"突破"});
  EXPECT_EQ(p->TagWidth(), 15) << "the tag is painted";
  EXPECT_FALSE(p->HintsRefreshPending());
}

TEST_F(SidePanelTest, RangeCountBarsScaleToTheLargerSide) {
  RDataRecords_SLTJ_ZDF rec{};
  rec.date = kDay;
  // The index is the range's number, not its row: range 8 is drawn in row 4 and range 9 in row 5.
  uint16_t counts[10] = {};
  counts[0] = 5;   // limit-up
  counts[8] = 15;  // 0-3 % up   (row 4)
  counts[2] = 10;  // > 7 % up
  counts[9] = 10;  // 0-3 % down (row 5)
  std::memcpy(rec.values, counts, sizeof(counts));
  TStockData_SLTJ_ZDF store;
  store.Set(rec);
  auto p = std::make_unique<TStockGraph_SLTJ_ZDF>(&store);
  p->SetStyle(style_);
  p->SetWidth(250);
  p->SetHeight(200);
  p->Redraw();
  // 30 rising, 10 falling: 15 of 30 is half the full length.
  const int full = 250 - 41 - 81;
  // The full length is 128 pixels and belongs to the larger side's total, 30. Range 8 gets 128 *
  // 15 / 30 = 64 and range 0 gets 128 * 5 / 30, cut to 21.
  EXPECT_EQ(p->Bars()[4].Width(), full / 2);
  EXPECT_EQ(p->Bars()[0].Width(), full / 6);
  EXPECT_EQ(Row(*p, 4).value2, "15");
  const TRect bar = p->Bars()[4];
  EXPECT_EQ(p->ImageCanvas().GetPixel(bar.left + full / 2 - 1, bar.top + 1), style_.UpFontColor);
  EXPECT_NE(p->ImageCanvas().GetPixel(bar.left + full / 2 + 1, bar.top + 1), style_.UpFontColor);
  EXPECT_EQ(p->ImageCanvas().GetPixel(p->Bars()[5].left, p->Bars()[5].top + 1), style_.DownFontColor);

  std::vector<int> asked;
  TSidePanelServices s;
  s.RequestRange = [&](uint8_t range) { asked.push_back(range); };
  // Installed after the panel was built, so the panel must look the service up at the time of the
  // double click.
  SetSidePanelServices(s);
  // Two pixels below the top of row 4. The request carries the range number, 8, and row 9 likewise
  // asks for range 1.
  p->DoubleClick(100, 4 * p->RowHeight() + 2);
  p->DoubleClick(100, 9 * p->RowHeight() + 2);
  EXPECT_EQ(asked, (std::vector<int>{8, 1}));
}

// Imbalance is bids less asks over their sum: 300 and 100 lots give 200 / 400 = 50 %, with the
// difference of 200 beside it. A positive result takes the rising colour. The index has no quote
// in the store, so its value is dashed while its labels remain.
TEST_F(SidePanelTest, OrderImbalanceAndIndexTable) {
  RRealTimeRecord q = Quote(600000, "浦发银行", 10000, 10000);
  q.bids[0] = {9990, 30000};
  q.asks[0] = {10000, 10000};
  GetRealTimeData().Update(q, false);
  auto e = Make<TEntrustRealStockGraph>("600000", 250, 20);
  EXPECT_EQ(Row(*e, 0).value1, "50.00%");
  EXPECT_EQ(Row(*e, 0).value2, "200");
  EXPECT_EQ(Row(*e, 0).value1_color, style_.UpFontColor);

  auto z = Make<TZsDetailRealStockGraph>("399001", 250, 100);
  EXPECT_EQ(Row(*z, 1).value1, "---");
  EXPECT_EQ(Row(*z, 3).label1, "总手");
}

}  // namespace
}  // namespace qa
