// The fang-yuan statistics table: rows of the tab's table newest first, the
// level columns in the levels' colours, the first row selected, a tab click
// refilling; "更新" without a connection, with the three tables arriving,
// and with none for 60 s on the fake clock.
#include "results/FyStatFrm.h"

#include <gtest/gtest.h>

#include "chart/IndicatorParams.h"
#include "core/FyStats.h"
#include "platform/Coding.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/ComCtrls.h"
#include "quote/StockListProtocols.h"
#include "tests/results/ResultTestKit.h"
#include "tests/support/WireBytes.h"
#include "views/StockGrid.h"

namespace qa::results {
namespace {

// The counts are spread out from base so that a swapped column shows up: base 3 gives totals 3 and
// 4, squares 13 to 17 and circles 23 to 27.
TFyStatRecord Record(int32_t date, uint16_t base) {
  TFyStatRecord r;
  r.date = date;
  r.square_total = base;
  r.circle_total = static_cast<uint16_t>(base + 1);
  for (uint16_t k = 0; k < 5; ++k) {
    r.squares[k] = static_cast<uint16_t>(base + 10 + k);
    r.circles[k] = static_cast<uint16_t>(base + 20 + k);
  }
  return r;
}

class FyStatFrmTest : public test::ResultWindowTest {
 protected:
  // The three tables are shared by the whole process, so records left by another test would appear
  // as extra rows. They are cleared before and after each test.
  void SetUp() override {
    ResultWindowTest::SetUp();
    for (int p = 0; p < 3; ++p) GetFyStatistic(p)->Clear();
  }
  void TearDown() override {
    for (int p = 0; p < 3; ++p) GetFyStatistic(p)->Clear();
    ResultWindowTest::TearDown();
  }
  // The 13 columns are the date, two totals, five squares and five circles. Texts builds its list
  // in the same order, so the two can be compared directly.
  static std::vector<std::string> Row(const TStockGrid& g, int grid_row) {
    std::vector<std::string> out;
    for (int c = 0; c < 13; ++c) out.push_back(g.GetDataCellText(grid_row, c));
    return out;
  }
  static std::vector<std::string> Texts(const TFyStatRecord& r) {
    std::vector<std::string> out = {std::to_string(r.date), std::to_string(r.square_total),
                                    std::to_string(r.circle_total)};
    for (uint16_t v : r.squares) out.push_back(std::to_string(v));
    for (uint16_t v : r.circles) out.push_back(std::to_string(v));
    return out;
  }
  // The body carries the record count, the record size and the table number as a single byte. The
  // size 28 is 4 bytes for the date and 2 for each of the twelve counts, so a new field in the
  // record would change it.
  std::string Reply(int table, const std::vector<TFyStatRecord>& records) {
    std::string bytes;
    ByteWriter w(bytes);
    for (const auto& r : records) r.EncodeTo(w);
    return qa::test::RecordBodyOf(1, 1, static_cast<uint16_t>(records.size()), 28, std::string(1, static_cast<char>(table)),
                                  bytes);
  }
};

// The records are merged oldest first and must be shown the other way round, so the record of
// 20240628 is in row 1 and that of 20240626 in row 3.
TEST_F(FyStatFrmTest, RowsNewestFirstInTheLevelColours) {
  GetFyStatistic(0)->MergeRecords(std::vector<TFyStatRecord>{Record(20240626, 1), Record(20240627, 2), Record(20240628, 3)}, true);
  GetFyStatistic(1)->MergeRecords(std::vector<TFyStatRecord>{Record(20240621, 7)}, true);
  TFyStatFrm frm(&screen_);
  TStockGrid& g = frm.Grid();
  EXPECT_EQ(g.Captions(), TFyStatFrm::Columns());
  ASSERT_EQ(g.GetRowCount(), 4);
  EXPECT_EQ(Row(g, 1), Texts(Record(20240628, 3)));
  EXPECT_EQ(Row(g, 3), Texts(Record(20240626, 1)));
  EXPECT_EQ(g.GetCurrentRow(), 1);
  const std::array<TColor, 5> colors = FyLevelColors();
  // Squares start at column 3 and circles at column 8, and level k has the same colour in both
  // groups.
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(g.GetGridCell(0, 3 + k)->FontColor, colors[static_cast<size_t>(k)]) << k;
    EXPECT_EQ(g.GetGridCell(0, 8 + k)->FontColor, colors[static_cast<size_t>(k)]) << k;
  }
  // Each tab index reads the table of the same number, so the grid must drop the three rows of
  // table 0 and show the single one of table 1.
  frm.Tabs().SetActivePageIndex(1);
  ASSERT_EQ(g.GetRowCount(), 2);
  EXPECT_EQ(Row(g, 1), Texts(Record(20240621, 7)));
  frm.Tabs().SetActivePageIndex(2);
  EXPECT_EQ(g.GetRowCount(), 1);  // no month records
}

// The fixture's line is not connected unless a test says so. The click must stop at the box,
// before it queues a request or disables the panel.
TEST_F(FyStatFrmTest, UpdateWithoutConnection) {
  TFyStatFrm frm(&screen_);
  script_.AnswerBox(kIdOk);
  frm.btnUpdateClick();
  ASSERT_EQ(script_.Log().size(), 1u);
  EXPECT_EQ(script_.Log()[0].text, "请先连接服务器，再更新数据！");
  EXPECT_EQ(line_.Requests(), 0u);
  EXPECT_TRUE(frm.ButtonPanel().Enabled());
}

// One request goes out for each table. The update ends with the third reply and not with the first
// data, so the panel stays disabled after two.
TEST_F(FyStatFrmTest, UpdateCompletesWhenTheThreeTablesArrive) {
  line_.host.connected = true;
  TFyStatFrm frm(&screen_);
  frm.btnUpdateClick();
  EXPECT_EQ(line_.Requests(), 3u);
  EXPECT_FALSE(frm.ButtonPanel().Enabled());
  EXPECT_TRUE(frm.Updating());
  TStockProtocol_FYTJ& fytj = line_.host.registry().FYTJ();
  ASSERT_TRUE(fytj.OfferBody(AsBytes(Reply(0, {Record(20240627, 4), Record(20240628, 5)}))));
  ASSERT_TRUE(fytj.OfferBody(AsBytes(Reply(1, {Record(20240628, 6)}))));
  EXPECT_TRUE(frm.Updating());
  ASSERT_TRUE(fytj.OfferBody(AsBytes(Reply(2, {Record(20240628, 8)}))));
  EXPECT_FALSE(frm.Updating());
  EXPECT_TRUE(frm.ButtonPanel().Enabled());
  // The first tab is still selected, so its two records and the caption row make 3, without a tab
  // click.
  ASSERT_EQ(frm.Grid().GetRowCount(), 3);
  EXPECT_EQ(Row(frm.Grid(), 1), Texts(Record(20240628, 5)));
  // No box, and nothing when the clock passes the time-out afterwards.
  (void)loop_.AdvanceClock(TFyStatFrm::kUpdateTimeoutMs + 1000);
  // AnswerBox was never called here, so the log also proves that the finished update stopped its
  // time-out.
  EXPECT_TRUE(script_.Log().empty());
}

// The clock first stops 1 s short of the limit, where the update must still run, and then goes 1 s
// past it.
TEST_F(FyStatFrmTest, UpdateTimesOutAfterSixtySeconds) {
  line_.host.connected = true;
  TFyStatFrm frm(&screen_);
  frm.btnUpdateClick();
  (void)loop_.AdvanceClock(TFyStatFrm::kUpdateTimeoutMs - 1000);
  EXPECT_TRUE(frm.Updating());
  // The box opens while the clock is being advanced, so its answer must be ready before that call.
  script_.AnswerBox(kIdOk);
  (void)loop_.AdvanceClock(2000);
  ASSERT_EQ(script_.Log().size(), 1u);
  EXPECT_EQ(script_.Log()[0].text, "更新dozu数据失败，请检查网络是否通畅！");
  EXPECT_FALSE(frm.Updating());
  EXPECT_TRUE(frm.ButtonPanel().Enabled());
  // A late reply fills the table but shows no box.
  TStockProtocol_FYTJ& fytj = line_.host.registry().FYTJ();
  // The time-out ends the waiting but not the handling of replies: the protocol still accepts the
  // body, and the log stays at the one box already shown.
  ASSERT_TRUE(fytj.OfferBody(AsBytes(Reply(0, {Record(20240628, 5)}))));
  EXPECT_EQ(script_.Log().size(), 1u);
}

}  // namespace
}  // namespace qa::results
