// The online stock searches, the opening volume-ratio window and the level
// signal list: what each asks for and when (22 requests for 全部, nothing
// while disconnected, an entry older than 10 minutes asked again), what the
// grids show ("显示ST股" changing rows and counts, the ratio at two
// decimals, the opening volumes in 手 or zeros, newest signals first) and
// the launchers' rules (a visible window is left alone, a push shows a
// hidden search window and the level list only with its option).
#include <cstring>

#include "core/RegionLevelSignals.h"
#include "core/Stock.h"
#include "core/StockCode.h"
#include "core/StockManager.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/ViewSections.h"
#include "platform/IniFile.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/ListControls.h"
#include "platform/gfx/StdControls.h"
#include "quote/LogicCaches.h"
#include "quote/QuoteStores.h"
#include "quote/RealTimeData.h"
#include "quote/ReplyCaches.h"
#include "results/FrmGPZT_CS.h"
#include "results/FrmKPL.h"
#include "results/FrmSSXH.h"
#include "results/FrmZWX_DLYSS_ZX.h"
#include "search/ZwxQueue.h"
#include "results/FrmZXSS.h"
#include "results/OnlineSearchInstall.h"
#include "results/OnlineSearchRules.h"
#include "results/RegionLevelSignalList.h"
#include "results/SearchButtonBar.h"
#include "core/settings/SignalSections.h"
#include "results/ResultsInstall.h"
#include "tests/results/ResultTestKit.h"
#include "views/StockGrid.h"

namespace qa::results::test {
namespace {

class OnlineSearchWindowsTest : public ResultWindowTest {
 protected:
  void SetUp() override {
    ResultWindowTest::SetUp();
    GetStockManager().AddStockByCode(600001, "浦发一号", 1);
    GetStockManager().AddStockByCode(600002, "*ST二号", 1);
    GetStockManager().AddStockByCode(600003, "三号股份", 1);
    GetRealTimeData().SetDate(kToday);
  }
  void TearDown() override {
    // The windows go before the settings: the life/death window writes its
    // period flags as it dies.
    FreeOnlineSearchWindows();
    loop_.PumpUntilIdle();
    GetRegionLevelSignalManager().Clear();
    GetRealTimeData().SetDate(0);
    GetStockManager().ClearStocks();
    ResultWindowTest::TearDown();
  }

  // The answer of one period of the search type's entry `days`.
  static void Answer(int type, int32_t days, const TSearchPeriodButton& p, std::vector<int32_t> codes) {
    RDataRecord_GPSSJG_A r;
    r.kind = p.period;
    r.value = p.days;
    r.codes = std::move(codes);
    DataManager().GetStockData_ZXSS(type)->Update(days, days, r);
  }

  static std::vector<std::string> Column(TStockGrid& grid, int col) {
    std::vector<std::string> out;
    for (int row = 1; row < grid.GetRowCount(); ++row) out.push_back(grid.GetDataCellText(row, col));
    return out;
  }
};

TEST_F(OnlineSearchWindowsTest, AllPeriodsAskTwentyTwoTimesAndLoadUntilTheLastAnswers) {
  line_.host.connected = true;
  TFrmZXSS* form = GetZXSSForm(2);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->Caption(), "连续上涨");
  LaunchOnlineSearch(nullptr, 2);
  ASSERT_TRUE(form->Visible());
  EXPECT_EQ(line_.Requests(), 22u);
  EXPECT_TRUE(form->HintPanel().Visible());
  EXPECT_EQ(form->HintPanel().Caption(), kHintLoading);
  // A second launch of the visible window asks nothing.
  LaunchOnlineSearch(nullptr, 2);
  EXPECT_EQ(line_.Requests(), 22u);

  const int32_t c = form->SearchDays();
  ASSERT_EQ(c, 2);
  const auto& periods = StockSearchPeriods();
  for (size_t i = 0; i < periods.size(); ++i) {
    // Picks in the day period and in 5日; the others answer empty.
    std::vector<int32_t> codes;
    if (i == 0) codes = {600001, 600002};
    if (periods[i].caption == "5日") codes = {600003};
    Answer(2, c, periods[i], codes);
    PushOnlineSearch(nullptr, 2);
    SCOPED_TRACE(periods[i].caption);
    EXPECT_EQ(form->HintPanel().Visible(), i + 1 < periods.size()) << "正在加载 until the last period answers";
  }
  EXPECT_EQ(Column(*form->Grid(), 1), (std::vector<std::string>{"600001", "600002", "600003"}));
  EXPECT_EQ(Column(*form->Grid(), 3), (std::vector<std::string>{"日", "日", "5日"}));
  EXPECT_EQ(form->PeriodBar().CountText(1), "2");
  EXPECT_EQ(form->PeriodBar().CountText(2), "0");

  // Without ST stocks both the rows and the counts change.
  form->StBox().SetChecked(false);
  EXPECT_EQ(Column(*form->Grid(), 1), (std::vector<std::string>{"600001", "600003"}));
  EXPECT_EQ(form->PeriodBar().CountText(1), "1");
}

TEST_F(OnlineSearchWindowsTest, OnePeriodAsksOnceAndAnEntryOlderThanTenMinutesIsAskedAgain) {
  line_.host.connected = true;
  TFrmZXSS* form = GetZXSSForm(0);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->SearchDays(), 4);
  form->Show();
  EXPECT_EQ(line_.Requests(), 0u) << "showing asks nothing";
  form->PeriodBar().Click(1);  // 日
  EXPECT_EQ(line_.Requests(), 1u);
  ASSERT_TRUE(loop_.AdvanceClock(500));
  Answer(0, 4, StockSearchPeriods()[0], {600001});
  PushOnlineSearch(nullptr, 0);
  EXPECT_FALSE(form->HintPanel().Visible());
  ASSERT_TRUE(loop_.AdvanceClock(250));
  struct Case {
    const char* what;
    double minutes;
    size_t requests;  // after the click
  };
  // Whole minutes since the answer: 10 still holds, 11 asks again.
  const Case cases[] = {{"10 minutes", 10.0, 1}, {"11 minutes", 1.0, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(loop_.AdvanceClock(static_cast<int64_t>(c.minutes * 60000)));
    form->PeriodBar().Click(1);
    ASSERT_TRUE(loop_.AdvanceClock(250));
    EXPECT_EQ(line_.Requests(), c.requests);
  }
  // Showing again drops the stale entry too.
  form->Hide();
  ASSERT_TRUE(loop_.AdvanceClock(11 * 60000));
  Answer(0, 4, StockSearchPeriods()[0], {600001});
  ASSERT_TRUE(loop_.AdvanceClock(11 * 60000));
  form->Show();
  EXPECT_EQ(DataManager().GetStockData_ZXSS(0)->GroupCount(4), 0);
}

TEST_F(OnlineSearchWindowsTest, SearchesAskNothingWhileDisconnected) {
  TFrmZXSS* form = GetZXSSForm(1);
  LaunchOnlineSearch(nullptr, 1);
  EXPECT_EQ(line_.Requests(), 0u);
  EXPECT_FALSE(form->HintPanel().Visible());
  EXPECT_EQ(form->Caption(), "连续下跌");
  EXPECT_EQ(GetZXSSForm(3), nullptr);
}

TEST_F(OnlineSearchWindowsTest, KplShowsRatiosAndOpeningVolumesInLots) {
  TStock* stock = GetStockManager().FindStockByIntCode(600001);
  ASSERT_NE(stock, nullptr);
  RDataRecord_STK_DAY* day = stock->AppendDay(600001, kToday);
  ASSERT_NE(day, nullptr);
  const int64_t volumes[3] = {123400, 5678900, 98765400};
  std::memcpy(day->kpl, volumes, sizeof volumes);
  // 600003 has no day record of the quote date.
  auto record = [](int32_t code, float ratio) {
    RDataRecords_KPL_3 r{};
    r.values[0] = code;
    std::memcpy(&r.values[1], &ratio, sizeof ratio);
    return r;
  };
  const RDataRecords_KPL_3 records[] = {record(600001, 2.345f), record(600003, 11.0f)};
  DataManager().GetStockData_KPL()->Put(records);

  TFrmKPL& form = GetFrmKPL();
  form.Show();
  TStockGrid& grid = *form.Grid();
  ASSERT_EQ(grid.GetRowCount(), 3);
  EXPECT_EQ(Column(grid, 6), (std::vector<std::string>{"2.35", "11.00"}));
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(grid.GetDataCellText(1, 3 + k),
              FormatVolumeOfCode(600001, true, 0, static_cast<double>(volumes[k])));
    EXPECT_EQ(grid.GetDataCellText(2, 3 + k), "0");
  }
  EXPECT_EQ(grid.GetDataCellText(1, 3), "1234");

  // 查 询 while disconnected: the grid empties to its header, no hint.
  form.btnHistoryClick();
  EXPECT_EQ(grid.GetRowCount(), 1);
  EXPECT_FALSE(form.HintShown());
  EXPECT_EQ(line_.Requests(), 0u);
  EXPECT_FALSE(form.HistoryButton().Enabled());
  ASSERT_TRUE(loop_.AdvanceClock(250));
  EXPECT_TRUE(form.HistoryButton().Enabled());
  // Connected: the chosen kind goes out and the window waits.
  line_.host.connected = true;
  form.KindBox().SetItemIndex(1);
  form.btnHistoryClick();
  EXPECT_EQ(line_.Requests(), 1u);
  EXPECT_TRUE(form.HintShown());
  EXPECT_EQ(form.Hint().Caption(), kHintLoading);
}

TEST_F(OnlineSearchWindowsTest, LevelListIsNewestFirstAndPushesFollowTheOption) {
  TRegionLevelSignalManager& store = GetRegionLevelSignalManager();
  PushRegionLevelList(nullptr);
  EXPECT_EQ(RegionLevelSignalListFrmIfMade(), nullptr) << "an empty store shows nothing";
  store.AddSignal({kToday, 100500, 600003, 6, 2});
  store.AddSignal({kToday, 93500, 600001, 3, 1});
  store.AddSignal({kToday, 103000, 600001, 8, 5});
  GetSysConfig().GetZDXS().SetS2(false);
  PushRegionLevelList(nullptr);
  EXPECT_EQ(RegionLevelSignalListFrmIfMade(), nullptr) << "option off";
  GetSysConfig().GetZDXS().SetS2(true);
  PushRegionLevelList(nullptr);
  TRegionLevelSignalListFrm* form = RegionLevelSignalListFrmIfMade();
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(form->Visible());
  TStockGrid& grid = *form->Grid();
  EXPECT_EQ(Column(grid, 4), (std::vector<std::string>{"103000", "100500"}));
  EXPECT_EQ(Column(grid, 5), (std::vector<std::string>{"8", "6"}));
  // 8级以上 (a pick refills: the test refills after setting the index).
  form->LevelBox().SetItemIndex(4);
  form->Refill();
  EXPECT_EQ(Column(grid, 1), (std::vector<std::string>{"600001"}));
  // A visible list rebuilds on the next push.
  store.AddSignal({kToday, 140000, 600002, 9, 1});
  PushRegionLevelList(nullptr);
  EXPECT_EQ(Column(grid, 4), (std::vector<std::string>{"140000", "103000"}));
}

TEST_F(OnlineSearchWindowsTest, LimitUpDayClicksAlwaysAskAgain) {
  line_.host.connected = true;
  TFrmGPZT_CS& form = GetFrmGPZT_CS();
  form.Show();
  form.StartQuery();
  EXPECT_EQ(line_.Requests(), 1u);
  const RDataRecords_GPZT_CS records[] = {{600001, 3}, {600002, 1}};
  DataManager().GetStockData_GPZT_CS()->Set(1, records);
  (void)form.Perform(kMsgLimitUpCountsArrived);
  EXPECT_EQ(Column(*form.Grid(), 3), (std::vector<std::string>{"3", "1"}));
  EXPECT_EQ(form.DaysBar().CountText(0), "2");
  form.StBox().SetChecked(false);
  EXPECT_EQ(Column(*form.Grid(), 1), (std::vector<std::string>{"600001"}));
  EXPECT_EQ(form.DaysBar().CountText(0), "1");
  // 5日内, then back to 1日内: each click empties the cache and asks.
  form.DaysBar().Click(4);
  EXPECT_EQ(line_.Requests(), 2u);
  EXPECT_EQ(form.Grid()->GetRowCount(), 1);
  ASSERT_TRUE(loop_.AdvanceClock(250));
  form.DaysBar().Click(0);
  EXPECT_EQ(line_.Requests(), 3u);
}

TEST_F(OnlineSearchWindowsTest, QueueSearchNeedsConditionsAndMatchesTheirBytes) {
  line_.host.connected = true;
  TFrmZWX_DLYSS_ZX& form = GetFrmZWX_DLYSS_ZX();
  form.Show();
  script_.AnswerBox(kIdOk);
  form.btnQueryClick();
  ASSERT_EQ(script_.Log().size(), 1u);
  EXPECT_EQ(script_.Log()[0].text, "请设置子午线选项后在进行查询！");
  EXPECT_EQ(script_.Log()[0].caption, "错误");
  EXPECT_EQ(line_.Requests(), 0u);

  // The options dialog: 确定 takes the shown day's conditions.
  script_.AnswerForm([](TCustomForm& f) {
    auto& dialog = dynamic_cast<TFrmZWX_DLYSS_CS_A&>(f);
    dialog.Frame().DayCheck().SetChecked(true);
    dialog.Frame().Box(0).SetChecked(true);
    dialog.btnOKClick();
  });
  form.btnOptionsClick();
  ASSERT_TRUE(form.HasParameters());
  EXPECT_EQ(line_.Requests(), 1u) << "全部 asks once for every period";
  // An answer for other conditions does not count; one for these does.
  TQueueParams other = form.Params();
  other[0] ^= 1;
  RDataRecord_GPSSJG_A answer;
  answer.kind = kPeriodDay;
  answer.value = 1;
  answer.codes = {600001};
  DataManager().GetStockData_ZWX_DLYSS()->Store(other, answer);
  (void)form.Perform(kMsgQueueSearchArrived);
  EXPECT_EQ(form.Grid()->GetRowCount(), 1);
  DataManager().GetStockData_ZWX_DLYSS()->Store(form.Params(), answer);
  (void)form.Perform(kMsgQueueSearchArrived);
  EXPECT_EQ(Column(*form.Grid(), 1), (std::vector<std::string>{"600001"}));
  EXPECT_EQ(form.HintPanel().Caption(), kHintLoading) << "the other periods have not answered";
}

RDataRecords_SSXH SsxhSignal(uint8_t slot, uint8_t kind, int32_t code, int32_t time) {
  RDataRecords_SSXH s{};
  s.slot = slot;
  s.kind = kind;
  s.code = code;
  s.time = time;
  return s;
}

TEST_F(OnlineSearchWindowsTest, SsxhKeepsOnePeriodAndRebuildsItsColumns) {
  const RDataRecords_SSXH signals[] = {SsxhSignal(0, 1, 600001, 93500), SsxhSignal(1, 2, 600001, 100000)};
  DataManager().GetStockData_SSXH()->Put(kToday, signals, true);
  TFrmSSXH& form = GetFrmSSXH();
  form.Show();
  TStockGrid& grid = *form.Grid();
  ASSERT_EQ(grid.GetRowCount(), 2);
  EXPECT_EQ(grid.GetColCount(), 10);
  EXPECT_EQ(grid.GetDataCellText(1, 4), "生命");
  EXPECT_EQ(grid.GetDataCellText(1, 5), "09:35");
  EXPECT_EQ(grid.GetDataCellText(1, 6), "死亡");
  // 生命 only: the week cells show "---".
  form.SignalGroup().SetItemIndex(1);
  EXPECT_EQ(grid.GetDataCellText(1, 6), "---");
  EXPECT_EQ(grid.GetDataCellText(1, 7), "---");
  // Clearing 日, 周 and 月 in turn leaves 月.
  form.PeriodBox(0).SetChecked(false);
  EXPECT_EQ(grid.GetColCount(), 8);
  form.PeriodBox(1).SetChecked(false);
  EXPECT_EQ(grid.GetColCount(), 6);
  EXPECT_EQ(grid.GetRowCount(), 1) << "no life signal in the month slot";
  form.PeriodBox(2).SetChecked(false);
  EXPECT_TRUE(form.PeriodBox(2).Checked());
  EXPECT_EQ(grid.GetColCount(), 6);
  EXPECT_EQ((form.PeriodFlags()), (std::array<bool, 3>{false, false, true}));
  // The flags go to [Setting] "SSXHBGZT" when the window goes.
  FreeFrmSSXH();
  loop_.PumpUntilIdle();
  ASSERT_EQ(FrmSSXHIfMade(), nullptr);
  EXPECT_EQ(GetSysConfig().GetSSXH_JG().GetFlags(3), (std::vector<bool>{false, false, true}));
}

TEST_F(OnlineSearchWindowsTest, SsxhAsksNothingForADateAfterTheQuoteDate) {
  line_.host.connected = true;
  TFrmSSXH& form = GetFrmSSXH();
  form.Show();
  form.CustomDate().SetChecked(true);
  const size_t before = line_.Requests();
  form.SetPickerDate(20240701);
  form.btnHistoryClick();
  EXPECT_EQ(line_.Requests(), before);
  EXPECT_FALSE(form.HintShown());
  form.SetPickerDate(20240627);
  ASSERT_TRUE(loop_.AdvanceClock(250));
  form.btnHistoryClick();
  EXPECT_EQ(line_.Requests(), before + 1);
  EXPECT_TRUE(form.HintShown());
}

}  // namespace
}  // namespace qa::results::test
