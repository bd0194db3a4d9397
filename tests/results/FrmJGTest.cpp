// The result window base through its plainest member (四只小猫): the
// request contract (show never asks, a cached date needs no request, a
// broken line queues nothing, hidden windows ignore the data messages),
// the five-second pacing of today's requests, the pauses after a query on
// the fake clock, the period a double-clicked row switches the chart to,
// the export to the main list and the hint's place.
#include "results/FrmJG.h"

#include <cstring>

#include "core/Period.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/ComCtrls.h"
#include "platform/gfx/StdControls.h"
#include "quote/ReplyCaches.h"
#include "quote/RequestCommands.h"
#include "results/FrmSZXM.h"
#include "tests/results/ResultTestKit.h"
#include "views/StockGrid.h"

namespace qa::results::test {
namespace {

// Byte 0 to 3 of a record hold the code and byte 4 the period, which BaseRowsFillTheFiveColumns
// shows by putting kPeriodMonth there. memcpy writes the code into the byte array without asking
// for int32_t alignment. The records go into the cache under the given date, and no window is
// told, so a test must show, refill or message the window itself.
void PutKittens(int32_t date, std::initializer_list<int32_t> codes) {
  std::vector<RDataRecords_SZXM> records;
  for (int32_t code : codes) {
    RDataRecords_SZXM r{};
    std::memcpy(r.data, &code, 4);
    r.data[4] = 0;
    records.push_back(r);
  }
  DataManager().GetStockData_SZXM()->Put(date, records);
}

using FrmJGTest = ResultWindowTest;

// Each row runs one act on a new window and then compares the requests, rows and hint it left
// behind. Only a query on a connected line without a cached date may ask, so the disconnected row
// expects neither a request nor the loading hint.
TEST_F(FrmJGTest, RequestContract) {
  enum class Act { kShow, kQuery, kHiddenNotice, kQueryThenReply, kQueryThenEmptyReply };
  struct Case {
    const char* name;
    bool connected;
    bool cached;  // the cache holds the picker's date before the act
    Act act;
    size_t requests;
    int data_rows;
    bool hint;
    const char* hint_text;
  };
  const Case cases[] = {
      {"show never requests", true, false, Act::kShow, 0, 0, false, ""},
      {"query on a cached date", true, true, Act::kQuery, 0, 2, false, ""},
      {"query while disconnected", false, false, Act::kQuery, 0, 0, false, ""},
      {"query that asks", true, false, Act::kQuery, 1, 0, true, kHintLoading},
      {"the reply fills the grid", true, false, Act::kQueryThenReply, 1, 2, false, ""},
      {"an empty reply says so", true, false, Act::kQueryThenEmptyReply, 1, 0, true, kHintNoData},
      {"a hidden window ignores 1704", true, false, Act::kHiddenNotice, 0, 0, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    line_.host.connected = c.connected;
    TFrmSZXM& form = GetFrmSZXM();
    const int32_t date = kToday;
    if (c.cached) PutKittens(date, {600001, 600002});
    // The counter of the line runs on over the cases, so only the difference from this point
    // belongs to the current one.
    const size_t before = line_.Requests();
    // The window exists here but was never shown. A record is cached before the message is sent,
    // so a window that did react would have a row to draw and fail the expected 0.
    if (c.act == Act::kHiddenNotice) {
      PutKittens(date, {600003});
      SendMessage(form.Handle(), kMsgResultDataChanged);
    } else {
      form.Show();
      ASSERT_EQ(form.PickerDate(), date);
      if (c.act != Act::kShow) form.btnHistoryClick();
      if (c.act == Act::kQueryThenReply) PutKittens(date, {600004, 600005});
      // The empty reply sends the same message with nothing put into the cache, so the window can
      // tell the two outcomes apart only by what the cache holds. The message is posted, not sent,
      // and is handled only once the loop is pumped.
      if (c.act == Act::kQueryThenReply || c.act == Act::kQueryThenEmptyReply) {
        PostMessage(form.Handle(), kMsgSzxmArrived);
        loop_.PumpUntilIdle();
      }
    }
    EXPECT_EQ(line_.Requests() - before, c.requests);
    // GetRowCount includes the caption row, so two records give 3 and an empty grid gives 1.
    EXPECT_EQ(form.Grid()->GetRowCount() - 1, c.data_rows);
    EXPECT_EQ(form.HintPanel().Visible(), c.hint);
    if (c.hint) {
      EXPECT_EQ(form.HintPanel().Caption(), c.hint_text);
    }
    // Every case uses the same date, so rows left in the cache or a hint left on the window would
    // decide the next case. Both are freed for that reason.
    FreePickWindows();
    FreeDataManager();
  }
}

// A window that asks for today at most every five seconds.
class PacedWindow : public TFrmJG {
 public:
  bool RequestData() override { return false; }
  // The pacing itself is TodayRequestDue's; this override counts the requests it lets through and
  // puts nothing on a line, so the test needs no connection.
  bool RequestForQuery() override {
    if (!TodayRequestDue()) return false;
    ++requests;
    return true;
  }
  int requests = 0;
};

// The clicks fall at 0, 4200 and 6200 ms of the fake clock. The second is refused, and the third
// passes although it comes only 2 s after the refused one, so a refused click must not restart the
// five seconds.
TEST_F(FrmJGTest, TodaysRequestsFiveSecondsApartAndTheButtonPause) {
  PacedWindow form;
  form.Create();
  form.Show();
  ASSERT_EQ(form.PickerDate(), kToday);
  form.btnHistoryClick();
  EXPECT_FALSE(form.HistoryButton().Enabled()) << "disabled during the pause";
  // Stepping 199 ms and then 1 ms pins the pause at exactly 200 ms: the button is still off at 199
  // and on again at 200.
  ASSERT_TRUE(loop_.AdvanceClock(199));
  EXPECT_FALSE(form.HistoryButton().Enabled());
  ASSERT_TRUE(loop_.AdvanceClock(1));
  EXPECT_TRUE(form.HistoryButton().Enabled());
  ASSERT_TRUE(loop_.AdvanceClock(4000));
  form.btnHistoryClick();
  EXPECT_EQ(form.requests, 1) << "the second within 5 s";
  ASSERT_TRUE(loop_.AdvanceClock(2000));
  form.btnHistoryClick();
  EXPECT_EQ(form.requests, 2) << "the third after 6 s";
  // Another day never passes.
  form.SetPickerDate(20240627);
  // Ten seconds are more than the pacing asks for, so the unchanged count of 2 comes from the
  // picked date alone.
  ASSERT_TRUE(loop_.AdvanceClock(10000));
  form.btnHistoryClick();
  EXPECT_EQ(form.requests, 2);
}

// The handler is called by hand after the picker is set. With the box off it must leave the date
// unremembered; otherwise the same date would no longer count as new once the box is checked, and
// the first request would be lost.
TEST_F(FrmJGTest, AutoQueryOnlyWithTheBoxAndOnlyForANewDate) {
  PacedWindow form;
  form.Create();
  form.Show();
  form.AutoQueryBox().SetChecked(false);
  form.SetPickerDate(kToday);
  form.dtpDateChange();
  EXPECT_EQ(form.requests, 0) << "box unchecked: the date is not remembered";
  form.AutoQueryBox().SetChecked(true);
  form.dtpDateChange();
  EXPECT_EQ(form.requests, 1);
  // The wait rules out the five-second pacing as the reason, so the missing request shows that the
  // date was remembered.
  ASSERT_TRUE(loop_.AdvanceClock(10000));
  form.dtpDateChange();
  EXPECT_EQ(form.requests, 1) << "the same date again";
}

// A plain period name gives days 0 and "7日" gives kPeriodCustom with 7. Text that names no period,
// an empty cell and "0日" all fall back to kPeriodDay with days 1, which keeps the fallback apart
// from a real "日" with days 0.
TEST_F(FrmJGTest, DoubleClickedRowShowsTheStockInItsPeriod) {
  struct Case {
    const char* cell;
    uint8_t period;
    int32_t days;
  };
  const Case cases[] = {
      {"7日", kPeriodCustom, 7}, {"周", kPeriodWeek, 0}, {"60分钟", kPeriodMin60, 0},
      {"日", kPeriodDay, 0},     {"abc", kPeriodDay, 1}, {"", kPeriodDay, 1},
      {"0日", kPeriodDay, 1},
  };
  TFrmSZXM& form = GetFrmSZXM();
  PutKittens(kToday, {600001});
  form.Show();
  ASSERT_EQ(form.Grid()->GetRowCount(), 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cell);
    main_.charts.clear();
    main_.periods.clear();
    // SetTextCellC counts data rows from 0, while RowSelected counts the caption row too, so both
    // calls mean the same stock row. Column 4 is the period column.
    form.Grid()->SetTextCellC(0, 4, kCellCentre, c.cell);
    form.Grid()->RowSelected(1);
    ASSERT_EQ(main_.charts.size(), 1u);
    EXPECT_EQ(main_.charts[0], "600001");
    ASSERT_EQ(main_.periods.size(), 1u);
    EXPECT_EQ(main_.periods[0].first, c.period);
    EXPECT_EQ(main_.periods[0].second, c.days);
  }
}

TEST_F(FrmJGTest, ExportHandsTheCodesInGridOrderAndCloses) {
  TFrmSZXM& form = GetFrmSZXM();
  form.Show();
  form.btnExportListClick();
  ASSERT_EQ(main_.lists.size(), 1u);
  EXPECT_TRUE(main_.lists[0].empty()) << "an empty grid hands an empty list";
  EXPECT_FALSE(form.Visible());

  PutKittens(kToday, {600002, 600001});
  // The first export hid the window, so it has to be shown again, which also brings in the rows
  // cached in between.
  form.Show();
  form.Grid()->SortBy(1, 2);  // descending by code
  form.btnExportListClick();
  ASSERT_EQ(main_.lists.size(), 2u);
  EXPECT_EQ(main_.lists[1], (std::vector<std::string>{"600002", "600001"}));
  EXPECT_FALSE(form.Visible());
}

// The window is resized after it is shown, so the hint has to be placed again on a resize and not
// just on creation. The offsets are measured from the grid panel, with integer division for odd
// remainders.
TEST_F(FrmJGTest, HintSitsInTheMiddleOfTheGridAndCoversOnlyAnEmptyGrid) {
  TFrmSZXM& form = GetFrmSZXM();
  form.Show();
  form.SetBounds(form.Left(), form.Top(), 701, 413);
  const TPanel& grid = form.GridPanel();
  const TPanel& hint = form.HintPanel();
  EXPECT_EQ(hint.Left() - grid.Left(), (grid.Width() - hint.Width()) / 2);
  EXPECT_EQ(hint.Top() - grid.Top(), (grid.Height() - hint.Height()) / 2);
  form.ShowHint(kHintNoData);
  EXPECT_TRUE(hint.Visible());
  PutKittens(kToday, {600001});
  // The grid must hold a row before ShowHint is called again, because that call then leaves the
  // hint hidden instead of covering the data.
  form.RefillFromPicker();
  form.ShowHint(kHintNoData);
  EXPECT_FALSE(hint.Visible());
}

// The record carries just the code and the period. The date column is therefore filled from the
// date the record was cached under.
TEST_F(FrmJGTest, BaseRowsFillTheFiveColumns) {
  TFrmSZXM& form = GetFrmSZXM();
  RDataRecords_SZXM r{};
  const int32_t code = 600003;
  std::memcpy(r.data, &code, 4);
  r.data[4] = kPeriodMonth;
  const RDataRecords_SZXM records[] = {r};
  DataManager().GetStockData_SZXM()->Put(kToday, records);
  form.Show();
  const TStockGrid& grid = *form.Grid();
  EXPECT_EQ(grid.Captions(), (std::vector<std::string>{"序号", "股票代码", "股票名称", "日期", "周期"}));
  ASSERT_EQ(grid.GetRowCount(), 2);
  EXPECT_EQ(grid.GetDataCellText(1, 1), "600003");
  EXPECT_EQ(grid.GetDataCellText(1, 3), std::to_string(kToday));
  EXPECT_EQ(grid.GetDataCellText(1, 4), "月");
}

}  // namespace
}  // namespace qa::results::test
