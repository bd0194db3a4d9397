// The real-time meridian pick window (request bytes, replies while shown
// and hidden, one row per stock, the period boxes, the query button's
// pause), the short-term region list (caption, columns, list) and the free
// stock-picking page (its address, refused new windows, no host).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/Period.h"
#include "core/StockManager.h"
#include "platform/Text.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/StdControls.h"
#include "platform/gfx/WebBrowser.h"
#include "quote/ListHelpers.h"
#include "quote/LogicCaches.h"
#include "quote/ReplyCaches.h"
#include "quote/ResultWindows.h"
#include "core/Stock.h"
#include "results/FrmDX_QS_RS.h"
#include "results/FrmMFSG.h"
#include "results/FrmZWX_SSXG.h"
#include "tests/results/ResultTestKit.h"

namespace qa::results {
namespace {

using test::ResultWindowTest;

// Drives three result windows through their global getters and checks what a user or the server
// would notice. Pick records go into the shared reply cache, and the meridian window turns them
// into one grid row per stock, either on show or on a posted message. The region list gets its
// numbers from an injected calculation, and the web page runs on a fake browser engine. Time moves
// only when a test advances the loop's clock, so delays are checked to the millisecond.
RDataRecords_ZWX_XG_A Pick(int32_t code, uint8_t period, uint8_t days) { return {code, period, days}; }

class PickingWindowsTest : public ResultWindowTest {
 protected:
  // The windows go first, while the loop and the base fixture still stand; the pump then runs
  // whatever they left queued. The calculation is reset because one test installs a lambda that
  // holds a reference to its own local counter, which must not be called after that test.
  void TearDown() override {
    FreeFrmZWX_SSXG();
    FreeFrmDX_QS_RS();
    FreeFrmMFSG();
    SetShortTermCalc(nullptr);
    loop_.PumpUntilIdle();
    ResultWindowTest::TearDown();
  }
  // Replaces the cached picks instead of adding to them: serving two stocks and then one leaves
  // one row after the next reply.
  void Serve(const std::vector<RDataRecords_ZWX_XG_A>& picks) {
    DataManager().GetStockData_ZWX_XG_A()->ListRef().LoadFromArray(picks);
  }
  // Row 0 holds the captions, so reading starts at 1, and a grid with only its header gives an
  // empty vector.
  static std::vector<std::string> Column(TStockGrid& grid, int col) {
    std::vector<std::string> out;
    for (int row = 1; row < grid.GetRowCount(); ++row) out.push_back(grid.GetDataCellText(row, col));
    return out;
  }
};

// Rows come out in code order whatever the order of the picks. Period 3 takes its name from the
// day count, so (3, 5) reads "5日". An empty choice means no filter; otherwise unchosen periods
// drop out, and a stock left with none loses its row, as 600002 does in the second case.
TEST_F(PickingWindowsTest, PickRowsMergePeriodsPerStockAndFilter) {
  const std::vector<RDataRecords_ZWX_XG_A> picks = {Pick(600001, 0, 1), Pick(600000, 3, 5), Pick(600001, 3, 5),
                                                    Pick(600000, 11, 1), Pick(600002, 7, 1)};
  struct Case {
    const char* what;
    std::vector<std::string> chosen;
    std::vector<TPickRow> rows;
  };
  const Case cases[] = {
      {"all periods", {}, {{600000, "5日,120分钟"}, {600001, "日,5日"}, {600002, "30分钟"}}},
      {"day and 5 days", {"日", "5日"}, {{600000, "5日"}, {600001, "日,5日"}}},
      {"a period nobody picked", {"9日"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(PickRows(picks, c.chosen), c.rows);
  }
  ASSERT_EQ(PickPeriodNames().size(), 25u);
  EXPECT_EQ(PickPeriodNames()[4], "120分钟");
  // Day periods follow the minute ones: n days sit at index 4 + n, so 日 is 5 and 20日 is 24. The
  // period box test relies on the same positions.
  EXPECT_EQ(PickPeriodNames()[5], "日");
  EXPECT_EQ(PickPeriodNames()[24], "20日");
}

TEST_F(PickingWindowsTest, QuerySendsTheChosenNamesInGbkAndComesBackAfterThePause) {
  line_.host.connected = true;
  TFrmZWX_SSXG& frm = GetFrmZWX_SSXG();
  frm.Show();
  struct Case {
    const char* what;
    std::vector<std::string> chosen;
    std::string names;  // the name bytes as sent
  };
  // Each name takes exactly eight bytes, padded with zeros. In GBK "120分钟" is 3 + 2 * 2 = 7 bytes
  // and gets one zero, "日" is 2 bytes and gets six.
  const auto fixed = [](const char* utf8) {
    std::string g = Utf8ToGbk(utf8);
    g.resize(8, '\0');
    return g;
  };
  const Case cases[] = {
      {"120分钟 fits eight bytes", {"120分钟", "日"}, fixed("120分钟") + fixed("日")},
      {"全部查询周期 sends no names", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    frm.Chosen() = c.chosen;
    // Emptied for each case, so the search below cannot match the frame of the case before.
    line_.host.sent.clear();
    frm.QueryClicked();
    EXPECT_FALSE(frm.QueryButton().Enabled());
    EXPECT_EQ(frm.StateLabel().Caption(), "状态：正在查询……");
    line_.host.RunQueue();
    const std::string& sent = line_.host.sent;
    // Frame 200: count of names, name size 8, user id size 20, the id, the names.
    const std::string head = std::string(1, static_cast<char>(c.chosen.size())) + std::string(1, '\0') +
                             std::string("\x08\x00\x14\x00", 4);
    ASSERT_NE(sent.find(head), std::string::npos);
    // Skips the six head bytes and the 20-byte user id to reach the first name. With nothing
    // chosen, it is the zero count in the head that shows no names were sent.
    const size_t at = sent.find(head) + head.size() + 20;
    EXPECT_EQ(sent.substr(at, c.names.size()), c.names);
    // The pause is 500 ms: still disabled at 499, enabled one millisecond later, which also
    // readies the button for the next case.
    ASSERT_TRUE(loop_.AdvanceClock(499));
    EXPECT_FALSE(frm.QueryButton().Enabled());
    ASSERT_TRUE(loop_.AdvanceClock(1));
    EXPECT_TRUE(frm.QueryButton().Enabled());
  }
}

TEST_F(PickingWindowsTest, RepliesFillTheGridOnlyWhileShown) {
  TFrmZWX_SSXG& frm = GetFrmZWX_SSXG();
  Serve({Pick(600001, 0, 1), Pick(600001, 3, 5), Pick(600000, 8, 1)});
  // Hidden: the reply is ignored.
  (void)PostMessage(frm.Handle(), kMsgMeridianPickData, 0, 0);
  loop_.PumpUntilIdle();
  // At most the header row may exist.
  EXPECT_LE(frm.Grid()->GetRowCount(), 1);
  // The next show fills from the cache, one row per stock.
  frm.Show();
  // 600000 was served last but is listed first, and the two picks of 600001 share one row.
  EXPECT_EQ(Column(*frm.Grid(), 4), (std::vector<std::string>{"60分钟", "日,5日"}));
  EXPECT_EQ(Column(*frm.Grid(), 3), (std::vector<std::string>{"20240628", "20240628"}));
  Serve({Pick(600002, 0, 1)});
  (void)PostMessage(frm.Handle(), kMsgMeridianPickData, 0, 0);
  loop_.PumpUntilIdle();
  EXPECT_EQ(frm.StateLabel().Caption(), "状态：查询完成");
  EXPECT_EQ(Column(*frm.Grid(), 4), (std::vector<std::string>{"日"}));
  EXPECT_EQ(frm.Grid()->GetColWidth(4), 400);
  // The reply handlers find the shown window through the hook.
  const TResultWindowHooks before = GetResultWindowHooks();
  RegisterZwxPickWindow();
  EXPECT_EQ(VisibleMeridianPickWindow(), frm.Handle());
  frm.Hide();
  EXPECT_EQ(VisibleMeridianPickWindow(), 0);
  // The hooks are global, so the set saved before registering is put back for later tests.
  SetResultWindowHooks(before);
}

TEST_F(PickingWindowsTest, PeriodBoxesKeepOnePeriodAndTheDefault) {
  TFrmZWX_SSXG& frm = GetFrmZWX_SSXG();
  frm.Show();
  EXPECT_TRUE(frm.AllBox().Checked());
  EXPECT_FALSE(frm.DefaultLabel().Enabled());
  for (TCheckBox* b : frm.PeriodBoxes()) EXPECT_FALSE(b->Enabled());
  frm.AllBox().SetChecked(false);
  EXPECT_TRUE(frm.DefaultLabel().Enabled());
  frm.Periods().DefaultClicked();
  // The default replaces the choice with the day period alone.
  EXPECT_EQ(frm.Chosen(), std::vector<std::string>{"日"});
  TCheckBox& day = *frm.PeriodBoxes()[5];
  EXPECT_TRUE(day.Checked());
  // Unticking the last ticked box leaves it ticked.
  day.SetChecked(false);
  EXPECT_TRUE(day.Checked());
  EXPECT_EQ(frm.Chosen(), std::vector<std::string>{"日"});
  frm.PeriodBoxes()[6]->SetChecked(true);
  EXPECT_EQ(frm.Chosen(), (std::vector<std::string>{"日", "2日"}));
  // The toggle hides the group and changes the button's caption. Shown again, the group must
  // return to its place between the option panel and the disclaimer.
  frm.TogglePeriods();
  EXPECT_FALSE(frm.PeriodGroup().Visible());
  EXPECT_EQ(frm.PeriodsButton().Caption(), "显示查询周期");
  frm.TogglePeriods();
  EXPECT_TRUE(frm.PeriodGroup().Visible());
  EXPECT_LT(frm.PeriodGroup().Top(), frm.DisclaimerFrame().Top());
  EXPECT_GT(frm.PeriodGroup().Top(), frm.OptionPanel().Top());
}

TEST_F(PickingWindowsTest, ExportHandsTheCodesToTheMainList) {
  TFrmZWX_SSXG& frm = GetFrmZWX_SSXG();
  Serve({Pick(600001, 0, 1), Pick(600000, 0, 1)});
  frm.Show();
  frm.ExportButton().Press();
  ASSERT_EQ(main_.lists.size(), 1u);
  EXPECT_EQ(main_.lists[0].size(), 2u);
  EXPECT_FALSE(frm.Visible());
}

// Kind carries two choices: odd kinds search the weak region and even ones the strong, while 0 and
// 1 go by days and 2 and 3 by rate. Kind 3 with period 1 therefore gives 弱势率 and 周. The columns
// show all three periods and change only their wording with the kind.
TEST_F(PickingWindowsTest, RegionListCaptionsAndColumns) {
  struct Case {
    uint8_t kind, period;
    const char* caption;
  };
  const Case cases[] = {{3, 1, "短线超跌区域股票搜索_弱势率_周"},
                        {0, 0, "短线强势区域股票搜索_天数_日"},
                        {2, 2, "短线强势区域股票搜索_强势率_月"},
                        {1, 3, "短线超跌区域股票搜索_天数_全部"}};
  for (const Case& c : cases) EXPECT_EQ(RegionListCaption(c.kind, c.period), c.caption);
  TFrmDX_QS_RS& frm = GetFrmDX_QS_RS();
  frm.SetKind(3);
  frm.SetPeriod(1);
  EXPECT_EQ(frm.Caption(), "短线超跌区域股票搜索_弱势率_周");
  EXPECT_EQ(frm.Grid().Captions(), (std::vector<std::string>{"序号", "代码", "名称", "收盘价", "涨跌幅", "短线弱势率(日)",
                                             "短线弱势率(周)", "短线弱势率(月)"}));
  frm.SetKind(0);
  EXPECT_EQ(frm.Grid().Captions()[5], "短线趋势天数(日)");
}

TEST_F(PickingWindowsTest, RegionListComputesTheCachesOnceThenLists) {
  GetStockManager().ClearStocks();
  for (int32_t code : {600000, 600001, 600002}) (void)GetStockManager().AddStockByCode(code, "股票", 0);
  int computed = 0;
  SetShortTermCalc([&](int32_t) {
    ++computed;
    // One call fills the day, week and month caches. 600000 gets no entry, and 600002 has a
    // positive rate, so the weak list by rate keeps only 600001.
    for (int k = 0; k < 3; ++k) {
      TStockData_DX_QS* data = DataManager().GetStockData_DX_QS(k);
      data->Put(ToRecord(RShortTermEntry{600001, 20240627, -3, -0.20}));
      data->Put(ToRecord(RShortTermEntry{600002, 20240627, 2, 0.10}));
    }
  });
  TFrmDX_QS_RS& frm = GetFrmDX_QS_RS();
  frm.SetKind(3);
  frm.SetPeriod(0);
  frm.Show();
  // Show does not fill the list at once; the work waits for the 200 ms step below.
  EXPECT_TRUE(frm.Stocks().empty());
  ASSERT_TRUE(loop_.AdvanceClock(200));
  EXPECT_EQ(computed, 1);
  ASSERT_EQ(frm.Stocks().size(), 1u);
  EXPECT_EQ(frm.Stocks()[0]->Code(), 600001);
  frm.LoadList();
  EXPECT_EQ(computed, 1) << "filled caches are not computed again";
  frm.ExportButton().Press();
  ASSERT_EQ(main_.lists.size(), 1u);
  EXPECT_EQ(main_.lists[0], std::vector<std::string>{"600001"});
  GetStockManager().ClearStocks();
}

TEST_F(PickingWindowsTest, FreePickPageNavigatesToTheSiteAndRefusesNewWindows) {
  dir_.Write("QaStock.ini", "[Web]\nSoftwareSite=http://127.0.0.1:8080\n");
  // Drops the loaded settings so that the next read takes the site from the file just written.
  FreeGlobalConfigs();
  TFrmMFSG& frm = GetFrmMFSG();
  frm.Show();
  FakeWebEngine* fake = frm.Browser().Fake();
  ASSERT_NE(fake, nullptr);
  EXPECT_EQ(fake->Navigations(), std::vector<std::string>{"http://127.0.0.1:8080/freegetstock/index.asp"});
  frm.Browser().FireNewWindow("http://127.0.0.1:8080/popup.asp");
  EXPECT_EQ(fake->Navigations().size(), 1u) << "a new window is refused, nothing loads";
  frm.Browser().FireNavigateComplete("http://127.0.0.1:8080/freegetstock/index.asp");
  EXPECT_TRUE(frm.Browser().Silent());
}

// An empty host yields an empty address, not the bare page path, and showing the window then
// starts no navigation.
TEST_F(PickingWindowsTest, FreePickPageWithoutAHostLoadsNothing) {
  TFrmMFSG& frm = GetFrmMFSG();
  frm.Show();
  EXPECT_TRUE(frm.Browser().Fake()->Navigations().empty());
  EXPECT_EQ(FreePickUrl(""), "");
}

}  // namespace
}  // namespace qa::results
