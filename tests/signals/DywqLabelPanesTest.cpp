// The DYWQ label panes: the vov numbers and their runs, the smart-strategy
// labels with and without letter codes, and the 丰盈搜索 pictures, over
// signal items in the data manager's live list.
#include "signals/DywqLabelPanes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "chart/CreateStockCalculate.h"
#include "platform/gfx/Fonts.h"
#include "platform/gfx/RecordingCanvas.h"
#include "quote/DataManager.h"
#include "quote/DywqRecords.h"
#include "quote/GlobalAccessors.h"
#include "quote/ReplyCaches.h"
#include "signals/MarketStatPanes.h"
#include "tests/chart/ChartTestBars.h"
#include "tests/chart/PaneTestHost.h"
#include "tests/support/TempDir.h"

namespace qa {
namespace {

using testing_bars::Bar;
using testing_bars::MakeBars;
using testing_pane::TestHost;

TDayList TenBars() {
  std::vector<Bar> rows;
  for (int i = 0; i < 10; ++i) rows.push_back({20240102 + i, 10000, 10100, 10400, 9800, 10200, 5000});
  return MakeBars(rows);
}

RDataRecord_DYWQ_ZB_A Item(uint8_t type, int32_t date, uint8_t sign, int32_t value) {
  RDataRecord_DYWQ_ZB_A r;
  r.ReportDate = date;
  r.ReportTime = 150000;
  r.SignalSign = sign;
  r.SignalValue = value;
  r.SignalType = type;
  r.DateType = 0;
  return r;
}

// The live list of the data manager holds these items of one type.
void Serve(uint8_t type, std::vector<RDataRecord_DYWQ_ZB_A> items) {
  TDataList_DYWQ_ZB_A& list = DataManager().GetStockData_DYWQ_ZB_A()->ListRef();
  list.Clear();
  list.SignalType = type;
  list.StockCode = 600000;
  list.MultiRecord = true;
  MergeDywqSignalRecords(list, items, false);
}

struct LabelRun {
  LabelRun(const TDayList* bars, int id) : host(600, 400, true) {
    InstallStatisticsPanes();
    SetStableFontMetrics(true);
    host.source_.Data.Bars = bars;
    host.source_.Data.StockCode = "600000";
    made = CreateStockCalculate(host, id);
    host.pane_ = made.get();
  }
  void Paint() {
    host.LayoutObject().EnsureRange(host, made->DisplayedBars());
    made->Paint();
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const DrawCall& c : host.Recorder()->Calls()) {
      if (c.op == DrawCall::Op::kTextOut) out.push_back(c.text);
    }
    return out;
  }
  size_t Pictures() const {
    size_t n = 0;
    for (const DrawCall& c : host.Recorder()->Calls()) n += c.op == DrawCall::Op::kPicture;
    return n;
  }
  mutable TestHost host;
  std::unique_ptr<TStockCalculate> made;
};

class DywqLabelPanesTest : public ::testing::Test {
 protected:
  // Settings made for another program folder go first.
  DywqLabelPanesTest() { FreeGlobalConfigs(); }
  ~DywqLabelPanesTest() override {
    FreeDataManager();
    FreeGlobalConfigs();
  }
  test::TempDir dir_{true};
  TDayList bars_ = TenBars();
};

TEST(DywqLabelTexts, NumbersJoinIntoRunsPastFour) {
  const int32_t d = 20240105;
  struct Case {
    std::vector<int32_t> values;
    std::vector<std::string> texts;
  };
  const Case cases[] = {
      {{6, 1, 3, 2, 5}, {"1~3", "5~6"}},
      {{5, 1, 3, 2}, {"1", "2", "3", "5"}},  // four: single numbers
      {{2, 2, 7}, {"2", "7"}},               // each value once
      {{}, {}},
  };
  for (const Case& c : cases) {
    std::vector<RDataRecord_DYWQ_ZB_A> items;
    for (int32_t v : c.values) items.push_back(Item(78, d, 1, v));
    items.push_back(Item(78, d, 2, 4));        // the other side
    items.push_back(Item(78, d + 1, 1, 8));    // another day
    EXPECT_EQ(HntNumberTexts(items, d, 0, 1), c.texts);
  }
}

TEST(DywqLabelTexts, StrategyLabelsWithAndWithoutLetterCodes) {
  EXPECT_EQ(ZnclLabel(54, 12, true), "智(A12)");
  EXPECT_EQ(ZnclLabel(54, 12, false), "智");
  EXPECT_EQ(ZnclLabel(129, 101, true), "百(B1)");
  EXPECT_EQ(ZnclLabel(79, 3, false), "快");
}

// The smart-strategy group is the 24 types of flags 5.
TEST_F(DywqLabelPanesTest, StrategyPaneLabelsTheBars) {
  LabelRun run(&bars_, 86);
  auto& pane = dynamic_cast<TStockCalculate_DYWQ_ZNCL&>(*run.made);
  EXPECT_EQ(pane.Types(), (std::vector<uint8_t>{54, 55, 56, 57, 58, 59, 60, 62, 63, 64, 65, 66,
                                                67, 68, 69, 70, 71, 73, 74, 75, 77, 79, 128, 129}));
  EXPECT_NE(pane.GetTitle().find(" 智能策略"), std::string::npos);
  Serve(54, {Item(54, bars_[4]->date, 1, 12)});
  run.host.params_.DywqShowFlags[1] = true;
  run.host.params_.DywqTextColor = 0x00FF00;
  pane.SetIndicatorParams(run.host.params_);
  EXPECT_EQ(pane.LabelsAt(4), (std::vector<std::string>{"智(A12)"}));
  EXPECT_TRUE(pane.LabelsAt(5).empty());
  run.Paint();
  const std::vector<std::string> texts = run.Texts();
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "智(A12)"), 1);
  EXPECT_EQ(pane.TextColor(), 0x00FF00u);
  run.host.params_.DywqShowFlags[1] = false;
  pane.SetIndicatorParams(run.host.params_);
  EXPECT_EQ(pane.LabelsAt(4), (std::vector<std::string>{"智"}));
}

// vov: the buy picture under the low with the runs below it; the sell
// number over the high.
TEST_F(DywqLabelPanesTest, VovPaneDrawsPicturesAndNumbers) {
  // A bar in the middle of the range: room for the numbers on both sides.
  bars_[6]->base.high = 10150;
  bars_[6]->base.low = 10050;
  const int32_t d = bars_[6]->date;
  Serve(78, {Item(78, d, 1, 1), Item(78, d, 1, 2), Item(78, d, 1, 3), Item(78, d, 1, 5), Item(78, d, 1, 6),
             Item(78, d, 2, 9)});
  LabelRun run(&bars_, 83);
  EXPECT_NE(run.made->GetTitle().find(" vov"), std::string::npos);
  EXPECT_EQ(run.made->BottomMargin(), 45);
  run.Paint();
  const std::vector<std::string> texts = run.Texts();
  auto& hnt = dynamic_cast<TStockCalculate_HNT&>(*run.made);
  ASSERT_EQ(hnt.Items().size(), 6u);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "1~3"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "5~6"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "9"), texts.end());
}

// 丰盈搜索: a value above 0 gives the picture and the value; a value of 0
// gives neither.
TEST_F(DywqLabelPanesTest, FyssPaneSkipsAZeroValue) {
  Serve(76, {Item(76, bars_[3]->date, 1, 42), Item(76, bars_[5]->date, 1, 0)});
  LabelRun run(&bars_, 85);
  auto& pane = dynamic_cast<TStockCalculate_FYSS&>(*run.made);
  EXPECT_NE(pane.GetTitle().find(" 丰盈搜索"), std::string::npos);
  EXPECT_EQ(pane.ValueAtBar(3), 42);
  EXPECT_EQ(pane.ValueAtBar(5), 0);
  run.Paint();
  const std::vector<std::string> texts = run.Texts();
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "42"), 1);
  EXPECT_EQ(run.Pictures(), 1u);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "0"), 0);
}

}  // namespace
}  // namespace qa
