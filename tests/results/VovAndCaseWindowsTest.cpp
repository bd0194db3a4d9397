// The vov result window (two grids by side) and the classic-case window
// (case bars from the cache, the request of missing bars, the statuses).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "chart/StockImage.h"
#include "core/Period.h"
#include "core/StockCode.h"
#include "core/settings/ConfigFile.h"
#include "platform/IniFile.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/ComCtrls.h"
#include "platform/gfx/ListControls.h"
#include "platform/gfx/Event.h"
#include "platform/gfx/StdControls.h"
#include "quote/DataManager.h"
#include "quote/FileCaches.h"
#include "quote/HistoryProtocols.h"
#include "quote/ListHelpers.h"
#include "quote/LogicCaches.h"
#include "quote/ReplyCaches.h"
#include "results/FrmDYWQ_LSAN.h"
#include "results/FrmHNT.h"
#include "signals/DywqOverlayPanes.h"
#include "signals/SignalsInstall.h"
#include "tests/results/ResultTestKit.h"
#include "tests/support/DywqCaseData.h"
#include "tests/support/MarketBodies.h"
#include "views/StockGrid.h"

namespace qa::results::test {
namespace {

// Tests the two windows fed by signal data: the vov window with its buy and sell grids, and the
// classic-case window with its bar chart. The vov tests put records into the cache of signal 78
// and read the grids back. The served-body tests pass replies built by the test server's code
// through the client's own readers. The classic-case tests join both: a case table is merged
// first, ShowCase looks a case up and may send a request, and Reply answers it. The line's
// connected flag and request count show when the network is used.
RDataRecord_DYWQ_ZB VovRecord(int32_t code, int32_t date, int32_t time, uint8_t side, int32_t value,
                              uint8_t period = 0) {
  RDataRecord_DYWQ_ZB r;
  r.StockCode = code;
  r.DateType = period;
  r.ReportDate = date;
  r.ReportTime = time;
  r.SignalSign = side;
  r.SignalType = kVovSignalType;
  r.SignalValue = value;
  return r;
}

// Starts at row 1 because row 0 holds the headers. An empty result therefore means a grid without
// records.
std::vector<std::string> Column(TStockGrid& grid, int col) {
  std::vector<std::string> cells;
  for (int row = 1; row < grid.GetRowCount(); ++row) cells.push_back(grid.GetDataCellText(row, col));
  return cells;
}

TEST(VovRecordNoteTest, TemporaryOnlyForDayOrLongerBeforeTheClose) {
  const struct {
    uint8_t period;
    int32_t time;
    const char* note;
  } rows[] = {
      {kPeriodDay, 143000, kVovTemporaryNote}, {kPeriodDay, 150000, "无"},     {kPeriodDay, 0, kVovTemporaryNote},
      {kPeriodWeek, 145959, kVovTemporaryNote}, {kPeriodWeek, 153000, "无"}, {4, 103000, "无"},
      {9, 93100, "无"},
  };
  for (const auto& r : rows) EXPECT_STREQ(VovRecordNote(r.period, r.time), r.note) << int(r.period) << " " << r.time;
}

class VovWindowTest : public ResultWindowTest {
 protected:
  void SetUp() override {
    ResultWindowTest::SetUp();
    // Must come before GetSignalResultForm(78, true), which Window() relies on to make the form.
    RegisterVovWindow();
  }
  void Put(std::vector<RDataRecord_DYWQ_ZB> records) { DataManager().GetStockData_DYWQ_ZB(78)->Put(records); }
  // The cast to a reference throws if another kind of form is registered under 78, so a wrong
  // registration fails the test at once.
  TFrmHNT& Window() { return dynamic_cast<TFrmHNT&>(*GetSignalResultForm(78, true)); }
};

TEST_F(VovWindowTest, ShowsTheNewestDateSplitBySideWithAllColumns) {
  // 600000 is one day older and must drop out. Of the three left, 600002 is the only one on side
  // 2. 600001 is a daily signal before the close, while 600003 has period 4 and so gets no
  // temporary note at the same stage of the day.
  Put({VovRecord(600000, 20240627, 150000, 1, 3), VovRecord(600001, 20240628, 143000, 1, 5),
       VovRecord(600002, 20240628, 150000, 2, 9), VovRecord(600003, 20240628, 103000, 1, 2, 4)});
  TFrmHNT& form = Window();
  form.Show();
  EXPECT_EQ(form.Caption(), "vov");
  EXPECT_EQ(form.GetDateChoice(), kDateNewest);
  const std::vector<std::string> headers = {"序号", "代码", "名称", "日期", "时间", "周期", "标号", "备注"};
  for (TStockGrid* grid : {&form.BuyGrid(), &form.SellGrid()}) {
    ASSERT_EQ(grid->GetColCount(), 8);
    for (int col = 0; col < 8; ++col) EXPECT_EQ(grid->GetDataCellText(0, col), headers[col]) << col;
    EXPECT_EQ(grid->GetColWidth(7), 200);
  }
  // 最近: the newest date only; buys left, sells right.
  EXPECT_EQ(Column(form.BuyGrid(), 1), (std::vector<std::string>{"600001", "600003"}));
  EXPECT_EQ(Column(form.BuyGrid(), 4), (std::vector<std::string>{"143000", "103000"}));
  EXPECT_EQ(Column(form.BuyGrid(), 5), (std::vector<std::string>{"日", "5分钟"}));
  EXPECT_EQ(Column(form.BuyGrid(), 6), (std::vector<std::string>{"5", "2"}));
  EXPECT_EQ(Column(form.BuyGrid(), 7), (std::vector<std::string>{kVovTemporaryNote, "无"}));
  EXPECT_EQ(Column(form.SellGrid(), 1), (std::vector<std::string>{"600002"}));
  EXPECT_EQ(Column(form.SellGrid(), 7), (std::vector<std::string>{"无"}));
  EXPECT_TRUE(form.HasRows());
  EXPECT_FALSE(form.HintPanel().Visible());
  // Showing never asks the server.
  EXPECT_EQ(line_.Requests(), 0u);
}

TEST_F(VovWindowTest, RangeAndPeriodChoicesFilterBothGrids) {
  // 900901 is the B share that tells the ranges apart, and 600003 is the only record with a
  // 5-minute period.
  Put({VovRecord(600000, 20240628, 150000, 1, 3), VovRecord(900901, 20240628, 150000, 1, 4),
       VovRecord(600002, 20240628, 150000, 2, 9), VovRecord(600003, 20240628, 103000, 2, 2, 4)});
  TFrmHNT& form = Window();
  form.Show();
  // A股 is the window's starting range: the B share is left out.
  EXPECT_EQ(Column(form.BuyGrid(), 1), (std::vector<std::string>{"600000"}));
  // The test sets the index and then runs the click handler itself, as a user's click would. Index
  // 0 takes both markets and index 2 the B shares alone.
  form.RangeGroup().SetItemIndex(0);
  form.rgGPFWClick();
  EXPECT_EQ(Column(form.BuyGrid(), 1).size(), 2u);
  form.RangeGroup().SetItemIndex(2);
  form.rgGPFWClick();
  EXPECT_EQ(Column(form.BuyGrid(), 1), (std::vector<std::string>{"900901"}));
  EXPECT_TRUE(Column(form.SellGrid(), 1).empty());
  // The display periods keep the 5-minute record only.
  form.RangeGroup().SetItemIndex(0);
  // The periods come from the settings file, so the value must be written before LoadPeriods reads
  // it. RefillFromPicker then applies them, together with the range set above, to both grids.
  GetSysConfig().IniFile().WriteString("Setting", "HNT", "5分钟");
  form.LoadPeriods();
  ASSERT_EQ(form.DisplayPeriods(), (std::vector<std::string>{"5分钟"}));
  form.RefillFromPicker();
  EXPECT_TRUE(Column(form.BuyGrid(), 1).empty());
  EXPECT_EQ(Column(form.SellGrid(), 1), (std::vector<std::string>{"600003"}));
}

TEST_F(VovWindowTest, RequestsOnlyWhenConnectedAndTheCustomDateIsNotCached) {
  // This one record makes 20240627 a cached date; 20240626 stays unknown to the cache.
  Put({VovRecord(600000, 20240627, 150000, 1, 3)});
  TFrmHNT& form = Window();
  form.Show();
  // Not connected: nothing goes out.
  EXPECT_FALSE(form.RequestData());
  line_.host.connected = true;
  // 最近 asks every time.
  EXPECT_TRUE(form.RequestData());
  EXPECT_EQ(line_.Requests(), 1u);
  // 自定义 on a cached date asks nothing; on another date it asks.
  form.DateButton(kDateCustom).SetChecked(true);
  form.SetPickerDate(20240627);
  EXPECT_FALSE(form.RequestData());
  form.SetPickerDate(20240626);
  EXPECT_TRUE(form.RequestData());
  // Two in total: one for the newest date and one for the uncached custom date. The calls made
  // offline and for the cached date added nothing.
  EXPECT_EQ(line_.Requests(), 2u);
}

TEST_F(VovWindowTest, SignalListArrivalRefillsTheVisibleWindow) {
  TFrmHNT& form = Window();
  form.Show();
  EXPECT_TRUE(Column(form.BuyGrid(), 1).empty());
  EXPECT_TRUE(form.HintPanel().Visible() || !form.HasRows());
  Put({VovRecord(600000, 20240628, 150000, 1, 3)});
  // The message carries the signal number 78 and the date. The records must already be in the
  // cache, since the message itself holds none. The grid is checked straight afterwards, so the
  // refill has to finish before SendMessage returns.
  SendMessage(form.Handle(), 1703, 78, 20240628);
  EXPECT_EQ(Column(form.BuyGrid(), 1), (std::vector<std::string>{"600000"}));
  EXPECT_FALSE(form.HintPanel().Visible());
}

// ---- the test server's case table and period hints, through our readers ----

class ServedDywqBodiesTest : public ResultWindowTest {
 protected:
  // A failed ASSERT leaves only this helper; the calling test goes on with the failure recorded.
  // The span borrows the bytes of body, which stay alive for the length of the call.
  void Offer(const std::string& body) {
    ASSERT_FALSE(body.empty());
    ASSERT_TRUE(line_.host.registry().STKDATA().OfferBody(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(body.data()), body.size())));
  }
  std::vector<int32_t> stocks_ = {600000, 600001, 2};
  // The dates 20240601 to 20240628. The fixture functions are given the same stocks and days as
  // the body, so their expected values match what was served.
  std::vector<int32_t> days_ = [] {
    std::vector<int32_t> d;
    for (int i = 1; i <= 28; ++i) d.push_back(20240600 + i);
    return d;
  }();
};

TEST_F(ServedDywqBodiesTest, CaseTableOnlyForAnOlderVersion) {
  // The third item is the table version that the client holds: 0 brings the full table, while the
  // 1 used below brings no records.
  Offer(qa::test::DywqCaseBody(1, {"77", "", "0", "0", "0"}, stocks_, days_, nullptr));
  const TStockData_DYWQ_LSAN& cases = *DataManager().GetStockData_DYWQ_LSAN();
  EXPECT_EQ(cases.Version(), qa::test::kDywqCaseTableVersion);
  // The first and last codes of type 0 and one of type 1. Together with the check that code 200 is
  // absent, this pins the end of type 0 at 199.
  for (const auto& [type, code] : std::vector<std::pair<uint8_t, uint16_t>>{{0, 1}, {0, 199}, {1, 5}}) {
    uint8_t found[20];
    ASSERT_TRUE(cases.Find(type, code, found)) << int(type) << " " << code;
    const qa::test::DywqCaseFixture f = qa::test::DywqCaseOf(type, code, stocks_, days_);
    int32_t stock = 0, date = 0;
    // The stock lies at offset 3 and the date at offset 9 of the raw record. Neither is aligned,
    // hence the copies.
    std::memcpy(&stock, found + 3, 4);
    std::memcpy(&date, found + 9, 4);
    EXPECT_EQ(stock, f.stock);
    EXPECT_EQ(date, f.date);
  }
  EXPECT_FALSE(cases.Contains(0, 200));
  // The client holding the version gets no records.
  const std::string none = qa::test::DywqCaseBody(1, {"77", "", "1", "0", "0"}, stocks_, days_, nullptr);
  qa::test::BodyView view;
  ASSERT_TRUE(qa::test::DecodeRecordBody(none, view));
  EXPECT_EQ(view.count, 0);
}

TEST_F(ServedDywqBodiesTest, PeriodHintsArriveAsText) {
  Offer(qa::test::DywqCaseBody(1, {"76", "600001", "0", "0", "0", "1", "0"}, stocks_, days_, nullptr));
  const TDataList_DYWQ_ZQTS_B& list = DataManager().GetData_DYWQ_ZQTS()->List();
  EXPECT_EQ(list.StockCode, 600001);
  EXPECT_EQ(list.SignalType, 1);
  const auto expected = qa::test::DywqPeriodHints(600001, 1, days_);
  // Without this guard an empty expectation would match an empty list, and the loop below would
  // check nothing.
  ASSERT_FALSE(expected.empty());
  // Equal counts matter as well: the loop finds missing hints, but not extra ones.
  ASSERT_EQ(list.Count(), static_cast<int>(expected.size()));
  for (const auto& h : expected) {
    std::string text;
    EXPECT_TRUE(TData_DYWQ_ZQTS_TX::GetText(list, h.date, text)) << h.date;
    EXPECT_EQ(text, h.text) << h.date;
  }
}

// ---- classic case ----

constexpr int32_t kCaseStock = 600000;

class ClassicCaseWindowTest : public ResultWindowTest {
 protected:
  // A failed ASSERT in SetUp keeps the test body from running, so the tests can rely on the merged
  // table and on case_.
  void SetUp() override {
    ResultWindowTest::SetUp();
    signals::InstallSignals();
    // The table the test server serves (type 0, code 5 on our stock).
    stocks_ = {kCaseStock};
    for (int d = 1; d <= 28; ++d) days_.push_back(20240600 + d);
    // stocks_ and days_ must be filled by now, because the fixtures pick their stock and date from
    // them.
    table_ = qa::test::DywqCaseTable(stocks_, days_);
    std::vector<RDataRecords_DYWQ_ZB_C> records;
    for (const auto& f : table_) {
      RDataRecords_DYWQ_ZB_C r{};
      r.signal_type = f.type;
      r.signal_value = f.code;
      r.code = f.stock;
      r.period = f.period;
      r.days = f.days;
      r.date = f.date;
      r.time = f.time;
      records.push_back(r);
    }
    // Without the merged table ShowCase would find no case, and no test could reach the request
    // for bars.
    ASSERT_TRUE(DataManager().GetStockData_DYWQ_LSAN()->Merge(1, records));
    case_ = qa::test::DywqCaseOf(0, 5, stocks_, days_);
  }
  // The server's reply to the case-bar request, through the client's reader.
  void Reply(int bars) {
    // Has the same items as the request that the client sends for this case: signal, six-digit
    // code, the case date twice, and so on up to the time.
    const std::string text = "78," + FormatCode6(case_.stock) + "," + std::to_string(case_.date) + "," +
                             std::to_string(case_.date) + ",50,0,0," + std::to_string(case_.time) + ",1";
    std::vector<std::string> items;
    size_t start = 0;
    // Splits at each comma and keeps empty items; the piece after the last comma is added once the
    // loop ends.
    for (size_t comma; (comma = text.find(',', start)) != std::string::npos; start = comma + 1)
      items.push_back(text.substr(start, comma - start));
    items.push_back(text.substr(start));
    // The body builder calls back for the bars of a stock up to the day last. Passing 0 for bars
    // would give a reply without any.
    const std::string body = qa::test::DywqCaseBody(
        1, items, stocks_, days_, [bars](int32_t stock, int32_t last, int) {
          std::vector<qa::test::QuoteBar> out;
          for (int i = 0; i < bars; ++i) {
            qa::test::QuoteBar b;
            b.code = stock;
            // Counts back from last in plain whole numbers, so the final bar falls on last itself:
            // with i = bars - 1 the sum is last.
            b.date = last - bars + 1 + i;
            // Closes climb by 10 from 10000, and high and low lie 50 either side, so each bar
            // keeps low < open = close < high.
            b.open = b.close = b.prev_close = 10000 + i * 10;
            b.high = b.close + 50;
            b.low = b.close - 50;
            b.volume = 1000;
            out.push_back(b);
          }
          return out;
        });
    ASSERT_FALSE(body.empty());
    ASSERT_TRUE(line_.host.registry().STKDATA().OfferBody(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(body.data()), body.size())));
  }
  std::string Sent() const { return line_.host.sent; }

  std::vector<int32_t> stocks_, days_;
  std::vector<qa::test::DywqCaseFixture> table_;
  qa::test::DywqCaseFixture case_;
};

TEST_F(ClassicCaseWindowTest, AWindowLikeTheUserSees) {
  TFrmDYWQ_LSAN& form = GetFrmDYWQ_LSAN();
  EXPECT_EQ(form.Caption(), "经典案例赏析");
  EXPECT_GE(form.Width(), 500);
  EXPECT_GE(form.Height(), 400);
  EXPECT_EQ(form.StatusBar().PanelCount(), 1);
  EXPECT_EQ(form.StatusBar().Panel(0).width, 150);
  EXPECT_EQ(form.Chart().PaneType(), 87);
  EXPECT_NE(dynamic_cast<TStockSignal_DYWQ_LSAN*>(form.Chart().Pane()), nullptr);
  EXPECT_FALSE(form.Chart().ShowDateAxis());
  // The second call must return the same form. The tests below, like the launcher, count on
  // meeting one shared window.
  EXPECT_EQ(&GetFrmDYWQ_LSAN(), &form) << "one instance";
}

TEST_F(ClassicCaseWindowTest, UnknownCaseGivesAnEmptyChartAndNoRequest) {
  // Connected on purpose: with the line up, the zero requests below can only come from the unknown
  // case.
  line_.host.connected = true;
  TFrmDYWQ_LSAN& form = GetFrmDYWQ_LSAN();
  form.ShowCase(0, 4000);
  // Code 4000 is not in the merged table, so the chart gets a null bar list rather than an empty
  // one.
  EXPECT_FALSE(form.CaseValid());
  EXPECT_TRUE(form.Bars().empty());
  EXPECT_EQ(form.Chart().Bars(), nullptr);
  EXPECT_EQ(line_.Requests(), 0u);
  EXPECT_EQ(form.StatusText(), "");
}

TEST_F(ClassicCaseWindowTest, MissingBarsAreAskedForOnlyWhileConnected) {
  TFrmDYWQ_LSAN& form = GetFrmDYWQ_LSAN();
  // The case itself is found in the local table without a connection; only its bars are missing.
  // No status appears, since nothing was asked for.
  form.ShowCase(0, 5);
  ASSERT_TRUE(form.CaseValid());
  const int32_t stock = form.Case().code;
  EXPECT_EQ(stock, case_.stock);
  EXPECT_TRUE(form.Bars().empty());
  EXPECT_EQ(line_.Requests(), 0u);
  EXPECT_EQ(form.StatusText(), "");

  line_.host.connected = true;
  // Connecting alone sends nothing in this test; showing the case again is what starts the
  // request.
  form.ShowCase(0, 5);
  EXPECT_EQ(form.StatusText(), kCaseStatusRequesting);
  ASSERT_EQ(line_.Requests(), 1u);
  // The request is counted at once, but its text is looked up only after the queue has run.
  line_.host.RunQueue();
  const std::string expected = "78," + FormatCode6(case_.stock) + "," + std::to_string(case_.date) + "," +
                               std::to_string(case_.date) + ",50,0,0,150000,1";
  // Searches for the items as a part of what was sent, so the check does not depend on whatever
  // stands around them.
  EXPECT_NE(Sent().find(expected), std::string::npos) << expected;
}

TEST_F(ClassicCaseWindowTest, ReplyShowsTheWholeCaseAndTheStatus) {
  line_.host.connected = true;
  TFrmDYWQ_LSAN& form = GetFrmDYWQ_LSAN();
  form.ShowCase(0, 5);
  // The window has to be visible before the reply, because a hidden one leaves the notice alone.
  form.Show();
  Reply(41);
  EXPECT_EQ(form.StatusText(), kCaseStatusArrived);
  ASSERT_EQ(form.Bars().size(), 41u);
  // Compares addresses: the chart reads the form's own list, so that list must live as long as the
  // chart uses it.
  EXPECT_EQ(form.Chart().Bars(), &form.Bars());
  EXPECT_EQ(form.Chart().VisibleCount(), 41);
  EXPECT_EQ(form.Chart().StockCode(), FormatCode6(case_.stock));

  // Shown again: the bars are held, so no second request.
  const size_t before = line_.Requests();
  form.ShowCase(0, 5);
  EXPECT_EQ(line_.Requests(), before);
  EXPECT_EQ(form.Bars().size(), 41u);
  // With the bars already held there is nothing to wait for, so the status is cleared instead of
  // repeating the arrival text.
  EXPECT_EQ(form.StatusText(), "");
}

TEST_F(ClassicCaseWindowTest, AnEmptyReplyTellsThereIsNoCase) {
  line_.host.connected = true;
  TFrmDYWQ_LSAN& form = GetFrmDYWQ_LSAN();
  form.ShowCase(0, 5);
  form.Show();
  // Announces a change while no bars are in the cache, which is how a reply without bars looks to
  // the window.
  DataManager().GetStockData_HQ_LSAN()->NotifyChanged();
  EXPECT_EQ(form.StatusText(), kCaseStatusNone);
  EXPECT_TRUE(form.Bars().empty());
}

TEST_F(ClassicCaseWindowTest, HiddenWindowIgnoresTheNoticeAndEscCloses) {
  line_.host.connected = true;
  TFrmDYWQ_LSAN& form = GetFrmDYWQ_LSAN();
  form.ShowCase(0, 5);
  DataManager().GetStockData_HQ_LSAN()->NotifyChanged();
  // The notice came while the window was hidden, so the status stays at requesting and does not
  // change to the no-case text.
  EXPECT_EQ(form.StatusText(), kCaseStatusRequesting);
  form.Show();
  // KeyDown takes the key by reference, so it needs a variable and not a constant.
  uint16_t key = kVkEscape;
  form.KeyDown(key, {});
  EXPECT_FALSE(form.Visible());
}

TEST_F(ClassicCaseWindowTest, LauncherShowsTheWindowModal) {
  // The program's launchers (installed once a process; left in place).
  InstallResultLaunchers();
  bool modal = false;
  // The answer must be set up before the launcher runs, because ShowClassicCase returns only when
  // the modal form closes. Setting the modal result in the callback is what closes it; modal is
  // captured by reference to carry the finding out.
  script_.AnswerForm([&](TCustomForm& f) {
    modal = f.Modal() && f.Caption() == "经典案例赏析";
    f.SetModalResult(kMrCancel);
  });
  SignalResultLaunchers().ShowClassicCase(0, 5);
  EXPECT_TRUE(modal);
  // Asks for the window only if it exists, so the check cannot create it and hide a launcher that
  // did nothing.
  ASSERT_NE(FrmDYWQ_LSANIfMade(), nullptr);
  const uint16_t code = FrmDYWQ_LSANIfMade()->Case().signal_value;
  EXPECT_EQ(code, 5);
}

}  // namespace
}  // namespace qa::results::test
