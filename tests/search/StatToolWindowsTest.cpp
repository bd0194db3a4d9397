// The statistics tools' windows headless, over a market of stocks whose
// days a loader makes: the swing pass, the signal-yield run and the moving-
// average search each stopped mid-market while a fake-clock timer keeps
// firing (the window stays live), keeping the hits so far and writing no
// file; the calculator's keys, fallbacks and rate box; the moving-average
// dialog's modes and refusals; the moving-average statistics' batch.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/Stock.h"
#include "core/StockManager.h"
#include "platform/Clock.h"
#include "platform/Conventions.h"
#include "platform/Loop.h"
#include "platform/Text.h"
#include "platform/Threads.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/ComCtrls.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Edits.h"
#include "platform/gfx/ListControls.h"
#include "platform/gfx/ListView.h"
#include "platform/gfx/Screen.h"
#include "core/settings/ConfigFile.h"
#include "platform/IniFile.h"
#include "quote/GlobalAccessors.h"
#include "search/AverageLineSearch.h"
#include "search/AverageStatFrm.h"
#include "search/CalFrm.h"
#include "search/KKFFTFrm.h"
#include "platform/gfx/LineChart.h"
#include "search/ShouYiFrm.h"
#include "search/StockSwing.h"
#include "tests/support/TempDir.h"
#include "views/StockGrid.h"

namespace qa::search {
namespace {

constexpr int kToolStocks = 12;

TControl* FindNamed(const TWinControl& parent, const std::string& name) {
  for (int i = 0; i < parent.ControlCount(); ++i) {
    TControl* c = parent.Controls(i);
    if (c->Name() == name) return c;
    if (auto* w = dynamic_cast<TWinControl*>(c)) {
      if (TControl* found = FindNamed(*w, name)) return found;
    }
  }
  return nullptr;
}

// 30 rising weekdays from Monday 2026-11-02 on, a buy signal on the first.
bool ToolDays(const TSeekStockId& id, TDayList& out) {
  TDateTime d = *conv::YmdToDate(20261102);
  int32_t close = 10000 + id.code % 100 * 10;
  for (int i = 0; i < 30;) {
    const int dow = static_cast<int>(static_cast<int64_t>(d) % 7);
    if (dow != 0 && dow != 1) {
      auto r = std::make_unique<RDataRecord_STK_DAY>();
      r->code = id.code;
      r->key_date = conv::DateToYmd(d);
      r->base.prev_close = close;
      r->base.open = close;
      close += 100;
      r->base.close = close;
      r->base.high = close + 50;
      r->base.low = close - 150;
      r->base.volume = 1000 + i;
      if (i == 0) r->zx[4] = 1010101;
      out.push_back(std::move(r));
      ++i;
    }
    d += 1;
  }
  return true;
}

class StatToolWindowsTest : public ::testing::Test {
 protected:
  // The settings file goes before the program folder it lives in.
  ~StatToolWindowsTest() override { FreeGlobalConfigs(); }
  void SetUp() override {
    FreeGlobalConfigs();
    GetStockManager().ClearStocks();
    for (int i = 1; i <= kToolStocks; ++i) stocks_.push_back(GetStockManager().AddStockByCode(600000 + i, "股票", 0));
  }
  void TearDown() override {
    GetStockManager().ClearStocks();
    FreeStockSwingFrm();
    FreeShouYiFrm();
    loop_.PumpUntilIdle();
    FreeGlobalConfigs();
  }
  // A loader that holds the worker at stock `hold` (1-based) until released.
  TSeekDayLoader Holding(int hold) {
    return [this, hold](const TSeekStockId& id, TDayList& out) {
      if (id.code == 600000 + hold) {
        held_ = true;
        loop_.Wake();
        (void)release_.WaitFor(60000);
      }
      return ToolDays(id, out);
    };
  }
  // While the worker is held: the clock moves, the timer fires; then
  // the window's stop is pressed and the worker let go.
  void TickStopAndRelease(const std::function<void()>& stop) {
    ASSERT_TRUE(loop_.RunUntil([&] { return held_.load(); }));
    const int before = ticks_;
    loop_.AdvanceClock(1000);
    EXPECT_EQ(ticks_ - before, 10) << "the window's timers run while the pass works";
    stop();
    release_.Set();
  }

  test::TempDir dir_{true};
  FakeClock clock_{*conv::YmdToDate(20261211) + 10.0 / 24};
  ScopedClock scoped_{clock_};
  MessageLoop loop_;
  TScreen screen_{1280, 800};
  DialogScript script_;
  std::vector<TStock*> stocks_;
  std::atomic<bool> held_{false};
  SyncEvent release_{false, false};
  int ticks_ = 0;
  TTimer timer_{&loop_};
  void StartTimer() {
    timer_.SetInterval(100);
    timer_.SetOnTimer([this] { ++ticks_; });
    timer_.SetEnabled(true);
  }
};

TEST_F(StatToolWindowsTest, SwingPassStopsMidMarketKeepingItsRows) {
  StartTimer();
  TStockSwingFrm frm(&screen_);
  frm.SetDayLoader(Holding(5));
  frm.Show();
  // The pickers show today's week, which the days cover.
  ASSERT_TRUE(frm.Analyse());
  TickStopAndRelease([&] { frm.Stop(); });
  ASSERT_TRUE(loop_.RunUntil([&] { return !frm.Running(); }));
  // Held at the fifth stock: the stop answers the sixth's progress, which
  // is the last one tested; the rows so far stay.
  std::vector<TStock*> listed;
  frm.GetStocks(listed);
  EXPECT_EQ(listed, std::vector<TStock*>(stocks_.begin(), stocks_.begin() + 6));
  EXPECT_TRUE(frm.Visible());
  EXPECT_EQ(script_.Unscripted(), 0);
}

TEST_F(StatToolWindowsTest, SwingPassOverTheRangeListsEveryStockInOrder) {
  TStockSwingFrm frm(&screen_);
  frm.SetDayLoader(&ToolDays);
  frm.Show();
  auto* start = dynamic_cast<TDateTimePicker*>(FindNamed(frm, "dtpStart"));
  auto* end = dynamic_cast<TDateTimePicker*>(FindNamed(frm, "dtpEnd"));
  ASSERT_NE(start, nullptr);
  ASSERT_NE(end, nullptr);
  start->SetDateTime(*conv::YmdToDate(20261109));
  end->SetDateTime(*conv::YmdToDate(20261115));  // a Sunday: Friday's bar ends it
  auto* swing = dynamic_cast<TEdit*>(FindNamed(frm, "edtSwing"));
  ASSERT_NE(swing, nullptr);
  swing->SetText("abc");  // no number: the threshold stays 6
  ASSERT_TRUE(frm.Analyse());
  ASSERT_TRUE(loop_.RunUntil([&] { return !frm.Running(); }));
  EXPECT_EQ(swing->Text(), "6");
  std::vector<TStock*> listed;
  frm.GetStocks(listed);
  EXPECT_EQ(listed, stocks_);
  TStockGrid& g = frm.SwingGrid().Grid();
  EXPECT_EQ(g.GetDataCellText(1, 5), "5");  // five bars, Monday to Friday
  EXPECT_EQ(g.GetDataCellText(1, 6), "5");  // all rising
  // Export to the main list: mode 2, the event gets the rows.
  std::vector<TStock*> exported;
  frm.SetOnExport([&](TStockSwingFrm& f) {
    EXPECT_EQ(f.ExportMode(), 2);
    f.GetStocks(exported);
  });
  auto* to_main = dynamic_cast<TButton*>(FindNamed(frm, "btnToMain"));
  ASSERT_NE(to_main, nullptr);
  to_main->Press();
  EXPECT_EQ(exported, stocks_);
  frm.SetOnExport(nullptr);
}

// The other markets' entries (no code of their own) are no rows of the
// table and nothing the main list gets.
TEST_F(StatToolWindowsTest, SwingTableListsOnlyStocksWithACode) {
  for (const char* code : {"hk00700", "usAAPL"}) (void)GetStockManager().AddOrUpdate(code, "外盘", 5);
  TStockSwingFrm frm(&screen_);
  frm.SetDayLoader(&ToolDays);
  frm.Show();
  ASSERT_TRUE(frm.Analyse());
  ASSERT_TRUE(loop_.RunUntil([&] { return !frm.Running(); }));
  TStockGrid& g = frm.SwingGrid().Grid();
  ASSERT_EQ(g.GetRowCount(), 1 + kToolStocks);
  for (int r = 1; r < g.GetRowCount(); ++r) EXPECT_FALSE(g.GetRowCode(r).empty()) << r;
  std::vector<TStock*> listed;
  frm.GetStocks(listed);
  EXPECT_EQ(listed, stocks_);
}

TEST_F(StatToolWindowsTest, YieldRunStopsMidMarketAndWritesNoFileWhileRunning) {
  StartTimer();
  TShouYiFrm frm(&screen_);
  frm.SetDayLoader(Holding(4));
  frm.Show();
  auto* start = dynamic_cast<TDateTimePicker*>(FindNamed(frm, "dtpStart"));
  ASSERT_NE(start, nullptr);
  start->SetDateTime(*conv::YmdToDate(20261102));
  ASSERT_TRUE(frm.Calculate());
  ASSERT_TRUE(loop_.RunUntil([&] { return held_.load(); }));
  const std::string path = dir_.Sub("yield");
  EXPECT_FALSE(frm.ExportTo(path)) << "no export while the run goes on";
  TickStopAndRelease([&] { frm.Stop(); });
  ASSERT_TRUE(loop_.RunUntil([&] { return !frm.Running(); }));
  EXPECT_FALSE(std::filesystem::exists(dir_.Sub("YIELD.TXT")));
  // Held at the fourth stock, stopped at the fifth's progress: stocks 1-5
  // were worked, each bought on day 2 and closed on the last.
  ASSERT_EQ(frm.Rows().size(), 5u);
  EXPECT_EQ(frm.List().ItemCount(), 5);
  EXPECT_EQ(frm.CountText(0), "5");
  EXPECT_EQ(frm.CountText(3), "1");
  // The manager's stocks keep no history loaded by the run.
  for (TStock* s : stocks_) EXPECT_EQ(s->DayCount(), 0);
  // After the run the export writes the upper-cased name in its folder.
  ASSERT_TRUE(frm.ExportTo(path));
  std::ifstream in(dir_.Sub("YIELD.TXT"), std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(GbkToUtf8(text).find("准确率：1\r\n"), std::string::npos) << GbkToUtf8(text);
}

TEST_F(StatToolWindowsTest, YieldRunOfOneCodeAndABadCode) {
  TShouYiFrm frm(&screen_);
  frm.SetDayLoader(&ToolDays);
  frm.Show();
  auto* code = dynamic_cast<TEdit*>(FindNamed(frm, "eStockCode"));
  auto* start = dynamic_cast<TDateTimePicker*>(FindNamed(frm, "dtpStart"));
  auto* type = dynamic_cast<TComboBox*>(FindNamed(frm, "cbType"));
  ASSERT_TRUE(code && start && type);
  code->SetText("abc");
  script_.AnswerBox(kIdOk);
  EXPECT_FALSE(frm.Calculate());
  ASSERT_FALSE(script_.Log().empty());
  EXPECT_EQ(script_.Log().back().text, "请输入有效的股票代码");
  EXPECT_EQ(script_.Log().back().caption, "澜岳丰盈大趋势炒股软件 V1.0 2026 ");
  // 时间段 from a start after the last day: entry and exit on the last day.
  code->SetText("600003");
  type->SetItemIndex(3);
  start->SetDateTime(*conv::YmdToDate(20261212));
  ASSERT_TRUE(frm.Calculate());
  ASSERT_TRUE(loop_.RunUntil([&] { return !frm.Running(); }));
  ASSERT_EQ(frm.Rows().size(), 1u);
  EXPECT_EQ(frm.Rows()[0].row.yield, "0.00");
  EXPECT_EQ(frm.Rows()[0].row.groups, "1");
  EXPECT_EQ(frm.CountText(2), "1");
  EXPECT_EQ(frm.CountText(3), "0") << "a one-stock run shows no accuracy";
}

TEST_F(StatToolWindowsTest, MovingAverageSearchStopsMidMarketAndKeepsTheWindowLive) {
  StartTimer();
  TAverageLineSearchFrm frm(&screen_);
  frm.SetDayLoader(&ToolDays);
  frm.SetMode(1);
  EXPECT_EQ(frm.Caption(), "均线搜索-日");
  // 30 bars: the averages 5, 10 and 20.
  auto* fourth = dynamic_cast<TEdit*>(FindNamed(frm, "edtDay4"));
  ASSERT_NE(fourth, nullptr);
  fourth->SetText("0");
  std::vector<TStock*> list;
  int calls = 0;
  frm.Run(list, [&](int position) {
    ++calls;
    // The search's loop serves the window: the clock's timers fire.
    const int before = ticks_;
    loop_.AdvanceClock(100);
    EXPECT_EQ(ticks_ - before, 1);
    return position < 3;
  });
  EXPECT_EQ(calls, 3);
  // Rising closes: the first three stocks pass, the rest were never tested.
  EXPECT_EQ(list, (std::vector<TStock*>{stocks_[0], stocks_[1], stocks_[2]}));
  list.clear();
  frm.Run(list, [](int) { return true; });
  EXPECT_EQ(list, stocks_);
}

TEST_F(StatToolWindowsTest, MovingAverageDialogModesAndRefusals) {
  TAverageLineSearchFrm frm(&screen_);
  struct ModeCase {
    uint16_t mode;
    const char* caption;
  };
  for (const ModeCase& c : {ModeCase{1, "均线搜索-日"}, ModeCase{2, "均线搜索-周"}, ModeCase{4, "均线搜索-月"},
                            ModeCase{8, "均线搜索"}, ModeCase{3, "均线搜索-日"}}) {
    frm.SetMode(c.mode);
    EXPECT_EQ(frm.Caption(), c.caption) << c.mode;
  }
  frm.SetMode(8);
  EXPECT_EQ(frm.Counts()[0], (TAvgLineCounts{5, 10, 20, 30, 60}));
  auto* second = dynamic_cast<TEdit*>(FindNamed(frm, "edtDay2"));
  ASSERT_NE(second, nullptr);
  second->SetText("5");
  script_.AnswerBox(kIdOk);
  EXPECT_FALSE(frm.Confirm());
  ASSERT_FALSE(script_.Log().empty());
  EXPECT_EQ(script_.Log().back().text, "日均线设置必须由小到大，均线1不能大于或等于均线2。");
  second->SetText("x");  // no number: the count stays
  EXPECT_EQ(frm.Counts()[0][1], 5);
  second->SetText("12");
  EXPECT_TRUE(frm.Confirm());
  EXPECT_EQ(frm.Mode(), 1);
  // Saved: a new dialog reads 12.
  TAverageLineSearchFrm again(&screen_);
  again.SetMode(1);
  EXPECT_EQ(again.Counts()[0][1], 12);
}

TEST_F(StatToolWindowsTest, CalculatorKeysFallbacksAndRateBox) {
  TCalFrm frm(&screen_);
  frm.Show();
  TEdit& code = frm.Edit("yStockCode");
  EXPECT_EQ(frm.Edit("yAPreFee").Text(), "0.35");
  EXPECT_EQ(frm.Edit("yBTax").Text(), "0.20");
  // Keys: letters dropped, Enter moves code -> buy price -> count -> sale.
  ASSERT_TRUE(code.SetFocus());
  for (char32_t ch : std::u32string(U"90a0901\r")) (void)screen_.KeyPress(ch);
  EXPECT_EQ(code.Text(), "900901");
  EXPECT_TRUE(frm.Edit("yBuyPrice").Focused());
  for (char32_t ch : std::u32string(U"1.x5\r\r")) (void)screen_.KeyPress(ch);
  EXPECT_EQ(frm.Edit("yBuyPrice").Text(), "1.5");
  EXPECT_TRUE(frm.Edit("ySalePrice").Focused());
  // A B-share code with an empty count: 1000 shares at the B rates; no
  // sale price and no stock price: the break-even price.
  EXPECT_EQ(frm.Edit("yBalancePrice").Text(), "1.52");
  EXPECT_EQ(frm.Edit("yBuyAmount").Text(), "1508.25");  // 1500 + 3 tax + 5.25 commission
  // A lone point leaves the outputs as they were.
  frm.Edit("yBuyPrice").SetText(".");
  EXPECT_EQ(frm.Edit("yBuyAmount").Text(), "1508.25");
  // The rate box.
  frm.Edit("yAPreFee").SetText("0.25");
  script_.AnswerBox(kIdOk);
  auto* save = dynamic_cast<TButton*>(FindNamed(frm, "BitBtn2"));
  ASSERT_NE(save, nullptr);
  save->Press();
  ASSERT_FALSE(script_.Log().empty());
  EXPECT_EQ(script_.Log().back().text, "费用参数保存成功!");
  EXPECT_EQ(script_.Log().back().caption, "参数保存");
  EXPECT_DOUBLE_EQ(GetSysConfig().IniFile().ReadFloat("Calculate", "APreFee", 0), 0.25);
}

TEST_F(StatToolWindowsTest, AverageStatisticsBatchCountsAndRefusesABadPeriod) {
  TAverageStatFrm frm(&screen_);
  frm.SetDayLoader(&ToolDays);
  frm.Field("Edit1").SetText("600001");
  EXPECT_TRUE(frm.CalculateClick());
  EXPECT_EQ(frm.DayGrid().GetDataRowCount(), 30);
  EXPECT_EQ(frm.DayGrid().GetDataCellText(1, 1), "600001");
  struct Case {
    const char* count;
    int stocks;
  };
  for (const Case& c : {Case{"0", 0}, Case{"1", 1}, Case{"5", 5}, Case{"x", kToolStocks}}) {
    TAverageStatFrm batch(&screen_);
    batch.SetDayLoader(&ToolDays);
    batch.Field("Edit2").SetText(c.count);
    ASSERT_TRUE(batch.MultiStatClick());
    // Every day counts once for each of its three state codes.
    int counted = 0;
    for (const TAverageStatRecord& r : batch.Stats()) counted += r.rise_count + r.fall_count;
    EXPECT_EQ(counted, 3 * 30 * c.stocks) << c.count;
  }
  frm.Field("yDay2").SetText("4.5");
  script_.AnswerBox(kIdOk);
  EXPECT_FALSE(frm.MultiStatClick());
  ASSERT_FALSE(script_.Log().empty());
  EXPECT_EQ(script_.Log().back().kind, "box");
  // The statistics grid as a text table.
  frm.StatClick();
  ASSERT_TRUE(frm.ExportTo(dir_.Sub("stat.xls")));
  std::ifstream in(dir_.Sub("stat.xls"));
  std::string header;
  std::getline(in, header);
  EXPECT_EQ(header.rfind("状态码\t涨0-2%\t", 0), 0u) << header;
}

}  // namespace
}  // namespace qa::search

namespace qa::search {
namespace {

// n rising closes, one a day.
TSeekDayLoader LongHistory(size_t n) {
  return [n](const TSeekStockId& id, TDayList& out) {
    TDateTime d = *conv::YmdToDate(20150105);
    for (size_t i = 0; i < n; ++i) {
      auto r = std::make_unique<RDataRecord_STK_DAY>();
      r->code = id.code;
      r->key_date = conv::DateToYmd(d + static_cast<double>(i));
      r->base.close = 10000 + static_cast<int32_t>(i % 40) * 25;
      out.push_back(std::move(r));
    }
    return true;
  };
}

TEST_F(StatToolWindowsTest, FftToolFillsItsGridAndChartOrNothingWhenShort) {
  TKKFFTFrm frm(&screen_);
  frm.CodeEdit().SetText("999999");
  EXPECT_FALSE(frm.Run()) << "no stock of that code";
  frm.CodeEdit().SetText("600001");
  frm.SetDayLoader(LongHistory(2047));
  ASSERT_TRUE(frm.Run());
  EXPECT_EQ(frm.GridRows(), 2050);
  EXPECT_EQ(frm.Cell(0, 0), "no");
  EXPECT_EQ(frm.Cell(7, 0), "result");
  EXPECT_EQ(frm.Cell(0, 1), "") << "fewer than 2048 bars: the grid stays empty";
  EXPECT_TRUE(frm.Chart().GetSeries(0).values.empty());
  frm.SetDayLoader(LongHistory(2100));
  ASSERT_TRUE(frm.Run());
  // The last 2048 closes: bar 52 of the history is row 1.
  EXPECT_EQ(frm.Cell(0, 1), "0");
  EXPECT_EQ(frm.Cell(1, 1), conv::FormatFixed((10000 + 52 % 40 * 25) / 1000.0, 2));
  EXPECT_EQ(frm.Cell(2, 1), "0.00");
  EXPECT_NE(frm.Cell(7, 2048), "");
  EXPECT_EQ(frm.Chart().GetSeries(0).values.size(), 2048u);
  EXPECT_EQ(frm.Chart().GetSeries(1).values.size(), 2048u);
  // Row 1's modulus is the sum of the closes (frequency 0).
  double sum = 0;
  for (double v : frm.Chart().GetSeries(0).values) sum += v;
  EXPECT_EQ(frm.Cell(3, 1), conv::FormatFixed(sum, 2));
}

}  // namespace
}  // namespace qa::search
