// The signal-record windows (找涨停, 根搜索, viza) and the fixed windows
// (分时图高低点信号, 涨停宝, XY荐股 and its returns) as a user meets them:
// which date choices ask the server, the rows and counts a filled window
// shows, the level tab, the type tabs, the profit columns and their sort
// day, the export file, the period switch of a double click, the limit-up
// reasons and the XY returns.
#include "results/SignalRecordWindows.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "core/Period.h"
#include "core/RecordConverters.h"
#include "core/SignalTypeSets.h"
#include "core/SignalList.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/SystemSections.h"
#include "platform/IniFile.h"
#include "platform/Text.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/ComCtrls.h"
#include "platform/gfx/LayoutCheck.h"
#include "platform/gfx/Screen.h"
#include "platform/gfx/StdControls.h"
#include "quote/FileCaches.h"
#include "quote/PeriodButtons.h"
#include "quote/QuoteStores.h"
#include "quote/RealTimeData.h"
#include "views/GridData.h"
#include "quote/ReplyCaches.h"
#include "results/FrmJG_B.h"
#include "results/IntradayPointWindows.h"
#include "results/SignalRecordCells.h"
#include "results/XyPickWindows.h"
#include "views/StockGrid.h"
#include "views/TabSet.h"
#include "tests/results/ResultTestKit.h"

namespace qa::results::test {
namespace {

// Drives the result windows in-process: a test puts records straight into the data caches, fetches
// a window, chooses a date, tab or level, and reads back grid cells, captions and visibility.
// Whether a window asks the server is judged twice, by what RequestData returns and by how far the
// request counter of line_ moves. The caches, the settings, the line, the clock and the message
// loop are shared with the windows, so records go in before the window is filled and the line is
// connected just where requests are counted. Rec builds the plain signal record most tests start
// from; profit, sale and first-time fields are added by the test that needs them.
RDataRecord_DYWQ_ZB Rec(uint8_t type, int32_t code, uint8_t period, int32_t days, int32_t date, int32_t time,
                        int32_t value) {
  RDataRecord_DYWQ_ZB r;
  r.SignalType = type;
  r.StockCode = code;
  r.DateType = period;
  r.DateDays = days;
  r.ReportDate = date;
  r.ReportTime = time;
  r.SignalValue = value;
  return r;
}

// Registers three families of windows for each test and gives the tests short ways to fill a cache
// and read a grid column. The base fixture must be set up first and torn down last, since freeing
// the windows still needs the loop and the settings.
class SignalRecordWindowsTest : public ResultWindowTest {
 protected:
  void SetUp() override {
    ResultWindowTest::SetUp();
    RegisterSignalRecordWindows();
    RegisterIntradayPointWindows();
    RegisterXyPickWindows();
  }
  void TearDown() override {
    FreeIntradayPointWindows();
    FreeXyPickWindows();
    // The windows go at the loop's next turn (the XY windows write their
    // display periods then): before the settings are freed.
    loop_.PumpUntilIdle();
    ResultWindowTest::TearDown();
  }
  // The cache is chosen by type, not by the records' own SignalType, so callers pass the same
  // number in both places.
  static void Put(uint8_t type, std::vector<RDataRecord_DYWQ_ZB> records) {
    DataManager().GetStockData_DYWQ_ZB(type)->Put(records);
  }
  // Row 0 is the header, so reading starts at 1 and a grid without records gives an empty vector.
  // The same offset applies to GetRowCount throughout: two records mean a count of 3.
  static std::vector<std::string> Column(TStockGrid& grid, int col) {
    std::vector<std::string> v;
    for (int row = 1; row < grid.GetRowCount(); ++row) v.push_back(grid.GetDataCellText(row, col));
    return v;
  }
  static std::vector<std::string> Header(TStockGrid& grid) { return grid.Captions(); }
};

TEST_F(SignalRecordWindowsTest, OnlyACachedCustomDateSkipsTheRequest) {
  // The one held date, 20240627, is what separates the two custom cases: the picker on that date
  // finds it in the cache, the picker on 20240626 does not.
  Put(76, {Rec(76, 600000, 0, 0, 20240627, 150000, 1)});
  TFrmJG_B* form = GetSignalResultForm(76, true);
  ASSERT_NE(form, nullptr);
  ASSERT_NE(dynamic_cast<TFrmDYWQ_ZB*>(form), nullptr);
  line_.host.connected = true;
  struct Case {
    int choice;
    int32_t picker;
    bool asks;
  };
  const Case cases[] = {
      {kDateNewest, 20240627, true},  // the newest date is held, 最近 asks all the same
      {kDateWeek1, 20240627, true},   {kDateMonth1, 20240627, true}, {kDateMonth3, 20240627, true},
      {kDateYear1, 20240627, true},   {kDateCustom, 20240627, false}, {kDateCustom, 20240626, true},
  };
  for (const Case& c : cases) {
    form->DateButton(c.choice).SetChecked(true);
    // The picker is set for the fixed choices too, on the held date, so a cached date is shown not
    // to hold back their request.
    form->SetPickerDate(c.picker);
    // The counter runs on over the whole loop, so each case compares it with its value just before
    // the call.
    const size_t before = line_.Requests();
    EXPECT_EQ(form->RequestData(), c.asks) << kDateChoiceCaptions[c.choice] << " " << c.picker;
    EXPECT_EQ(line_.Requests() - before, c.asks ? 1u : 0u);
  }
  line_.host.connected = false;
  // The same choice asked in the first case, so the refusal here comes from the line alone.
  form->DateButton(kDateNewest).SetChecked(true);
  EXPECT_FALSE(form->RequestData()) << "no line, no request";
}

// Follows one window through its filters in turn: level 3 at first, then all levels, then one
// period, then the reset. Each step starts from the state the previous one left, so their order
// matters.
TEST_F(SignalRecordWindowsTest, FilledWindowShowsCountsLevelsAndRemarks) {
  // Type 132 (财富球): labels are levels 1 to 3.
  Put(132, {Rec(132, 600000, kPeriodDay, 0, 20240628, 100000, 3), Rec(132, 600001, kPeriodCustom, 2, 20240628, 103000, 3),
            Rec(132, 600002, kPeriodMin120, 0, 20240628, 113000, 2), Rec(132, 600003, kPeriodDay, 0, 20240627, 150000, 1)});
  auto* form = dynamic_cast<TFrmDYWQ_ZB*>(GetSignalResultForm(132, true));
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->LevelTab().TabVisible());
  EXPECT_EQ(form->LevelGroup().ItemIndex(), 3) << "3级 at design";
  form->Show();
  form->DateButton(kDateWeek1).SetChecked(true);
  TStockGrid& grid = *form->Grid();
  EXPECT_EQ(Header(grid), (std::vector<std::string>{"序号", "代码", "名称", "日期", "时间", "周期", "标号", "备注"}));
  EXPECT_EQ(Column(grid, 6), (std::vector<std::string>{"3", "3"})) << "3级 keeps level-3 records";
  // The records were put in with 100000 first, so this order comes from the window's sorting and
  // not from the cache.
  EXPECT_EQ(Column(grid, 4), (std::vector<std::string>{"103000", "100000"})) << "newest first";
  EXPECT_EQ(Column(grid, 7), (std::vector<std::string>{kRemarkProvisional, kRemarkProvisional}));
  // The count labels: 全部 2, 日 1, 2日 1 (taken before any period filter).
  auto count_of = [&](uint8_t period, int32_t days) {
    const int i = FindPeriodEntry(form->PeriodBar(), period, days);
    return i < 0 ? -2 : form->PeriodBar().Items(i)->count;
  };
  // A day period with -1 days is the key of the 全部 entry, while the same period with 0 days is the
  // plain 日 button. The counts cover what the level filter lets through: two of the four records.
  EXPECT_EQ(count_of(kPeriodDay, -1), 2);
  EXPECT_EQ(count_of(kPeriodCustom, 2), 1);
  EXPECT_EQ(count_of(kPeriodDay, 0), 1);
  EXPECT_EQ(form->PeriodBar().Items(0)->label->Caption(), "2只");

  form->LevelGroup().SetItemIndex(0);
  // The handler is called by hand after the index is set, so the refill does not depend on
  // SetItemIndex raising a click.
  form->rgXSJBClick();
  EXPECT_EQ(form->LevelTab().Caption(), "标号范围");
  // The header plus all four records, now that levels 1 and 2 are let in as well.
  EXPECT_EQ(grid.GetRowCount(), 5);
  // The first row is now 600002: its 113000 on 20240628 is later than the 103000 and 100000 of the
  // two level-3 records.
  EXPECT_EQ(Column(grid, 7).front(), kRemarkNone) << "a 120-minute record never waits for the close";

  // The 2日 button: only that period, its count unchanged.
  const int two_days = FindPeriodEntry(form->PeriodBar(), kPeriodCustom, 2);
  form->OnPeriodButton(*form->PeriodBar().Items(two_days)->button);
  EXPECT_EQ(form->PeriodTab().Caption(), "周期(2日)");
  // The right side holds exactly one text, the grid's own first code cell, so this passes only
  // when one data row is left.
  EXPECT_EQ(Column(grid, 1), (std::vector<std::string>{grid.GetDataCellText(1, 1)}));
  EXPECT_EQ(grid.GetDataCellText(1, 5), "2日");
  EXPECT_EQ(count_of(kPeriodCustom, 2), 1);

  // 恢复默认选项: 3级 and 全部 again.
  form->btnHFMRClick();
  EXPECT_EQ(form->LevelGroup().ItemIndex(), 3);
  EXPECT_EQ(form->CurrentPeriodButton(), AllPeriodsButtonIndex(form->PeriodBar()));
  EXPECT_EQ(form->PeriodTab().Caption(), "周期");

  // Another type of the window's kind hides the level tab and its filter.
  Put(76, {Rec(76, 600000, kPeriodDay, 0, 20240628, 100000, 9)});
  auto* fyss = dynamic_cast<TFrmDYWQ_ZB*>(GetSignalResultForm(76, true));
  ASSERT_NE(fyss, nullptr);
  EXPECT_FALSE(fyss->LevelTab().TabVisible());
  fyss->Show();
  EXPECT_EQ(Column(*fyss->Grid(), 6), (std::vector<std::string>{"9"}));
}

// The column set depends on the type: 建议 stands in place of 标号 for 114, 126 has 信息 besides 标号, and
// 122 has neither. Whole headers are compared, so a change of order fails as well.
TEST_F(SignalRecordWindowsTest, ColumnSetsPerType) {
  const std::pair<int, std::vector<std::string>> cases[] = {
      {114, {"序号", "代码", "名称", "日期", "时间", "周期", "建议", "备注"}},
      {126, {"序号", "代码", "名称", "日期", "时间", "周期", "标号", "信息", "备注"}},
      {122, {"序号", "代码", "名称", "日期", "时间", "周期", "备注"}},
      {86, {"序号", "代码", "名称", "日期", "时间", "周期", "标号", "备注"}},
  };
  for (const auto& [type, columns] : cases) {
    TFrmJG_B* form = GetSignalResultForm(type, true);
    ASSERT_NE(form, nullptr) << type;
    EXPECT_EQ(Header(*form->Grid()), columns) << type;
  }
  // 加急电报's bar offers 60, 80, 90 and 120 minutes; the others 120 only.
  auto* jjdb = dynamic_cast<TFrmDYWQ_ZB*>(GetSignalResultForm(114, false));
  auto* jyts = dynamic_cast<TFrmDYWQ_ZB*>(GetSignalResultForm(122, false));
  // FindPeriodEntry gives an index from 0 up when the bar has the period and a negative number
  // when it does not.
  EXPECT_GE(FindPeriodEntry(jjdb->PeriodBar(), kPeriodMin60, 0), 0);
  EXPECT_GE(FindPeriodEntry(jjdb->PeriodBar(), kPeriodMin90, 0), 0);
  EXPECT_LT(FindPeriodEntry(jyts->PeriodBar(), kPeriodMin60, 0), 0);
  EXPECT_GE(FindPeriodEntry(jyts->PeriodBar(), kPeriodMin120, 0), 0);
  EXPECT_EQ(jyts->PeriodBar().Count(), 1 + 3 + 9 + 1) << "全部, 日 周 月, 2日 to 10日, 120分钟";
}

// The three types hold one, two and one records with different values, so the row count or the
// value column tells which type the grid is showing.
TEST_F(SignalRecordWindowsTest, TypeTabsFollowTheTypeAndATypeWithoutATabSelectsNone) {
  Put(117, {Rec(117, 600000, 0, 0, 20240628, 100000, 1)});
  Put(120, {Rec(120, 600001, 0, 0, 20240628, 100000, 2), Rec(120, 600002, 0, 0, 20240628, 100000, 3)});
  Put(116, {Rec(116, 600003, 0, 0, 20240628, 100000, 4)});
  auto* form = dynamic_cast<TFrmGSS*>(GetSignalResultForm(117, true));
  ASSERT_NE(form, nullptr);
  form->Show();
  ASSERT_NE(form->TypeTabs(), nullptr);
  EXPECT_EQ(form->TypeTabs()->Tabs().size(), NgssTypes().size());
  EXPECT_EQ(form->TypeTabs()->TabIndex(), 0);
  EXPECT_EQ(form->Grid()->GetRowCount(), 2);
  // A click on the second tab switches to 120 and asks for it.
  line_.host.connected = true;
  form->TypeTabs()->SetTabIndex(1);
  EXPECT_EQ(form->SignalType(), 120);
  EXPECT_EQ(form->Grid()->GetRowCount(), 3);
  EXPECT_EQ(line_.Requests(), 1u);
  // 116 belongs to the window but has no tab.
  ASSERT_EQ(GetSignalResultForm(116, true), form);
  EXPECT_EQ(form->SignalType(), 116);
  EXPECT_EQ(form->TypeTabs()->TabIndex(), -1);
  EXPECT_EQ(form->Caption(), std::string(GetSignalName(116, false)));
  // The value 4 is in type 116's record alone, so the grid was refilled even though no tab could
  // be selected.
  EXPECT_EQ(Column(*form->Grid(), 6), (std::vector<std::string>{"4"}));
}

// Two records cover both sides of the profit columns: a is unsold with three daily values, b is
// sold with five. Column 10 holds the sale, 11 the total and 12 the daily list.
TEST_F(SignalRecordWindowsTest, ProfitColumnsSortDayAndExport) {
  RDataRecord_DYWQ_ZB a = Rec(127, 600000, 0, 0, 20240626, 100000, 1);
  a.DayProfit = "1.5,-0.8,0.00";
  a.TotalProfit = "0.70";
  // Stored as a number, 95500 has lost its leading zero; the cell has to bring it back as 095500.
  a.FirstTime = 95500;
  RDataRecord_DYWQ_ZB b = Rec(127, 600001, 0, 0, 20240626, 110000, 2);
  b.DayProfit = "0.5,2.5,3.0,1.0,4.25";
  b.TotalProfit = "11.25";
  b.SellDate = 20240628;
  b.SellTime = 150000;
  b.SellProfit = "11.25";
  Put(127, {a, b});
  auto* form = dynamic_cast<TFrmBWSS*>(GetSignalResultForm(127, true));
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->Caption(), "ziza");
  form->Show();
  form->DateButton(kDateWeek1).SetChecked(true);
  TStockGrid& grid = *form->Grid();
  ASSERT_EQ(grid.GetRowCount(), 3);
  EXPECT_EQ(Header(grid).back(), "每日累计收益");
  EXPECT_EQ(form->FirstProfitColumn(), 10);
  // Row of a (the older time sorts second).
  EXPECT_EQ(grid.GetDataCellText(2, 9), "095500") << "six digits";
  EXPECT_EQ(grid.GetDataCellText(2, 10), "");
  // The day count is the length of the daily list: a has three values, hence 3日 before its total
  // of 0.70.
  EXPECT_EQ(grid.GetDataCellText(2, 11), " 3日   0.70%");
  EXPECT_EQ(grid.GetDataCellText(2, 12), "当日    1.5%; 2日   -0.8%; 3日   0.00%");
  EXPECT_EQ(grid.GetDataCellText(1, 10), "20240628 150000  11.25%");

  // Sorting by 每日累计收益 follows the spin's day; past a's list it counts 0.
  grid.SortBy(12, kSortDescending);
  // Day 1 compares 1.5 of a with 0.5 of b, so a leads. Day 2 compares -0.8 with 2.5 and day 5
  // compares 0 with 4.25, so b leads both times.
  const std::pair<int, const char*> days[] = {{1, "600000"}, {2, "600001"}, {5, "600001"}};
  for (auto [day, first] : days) {
    form->DayProfitSpin().SetValue(day);
    // The code is searched for within the cell, so other text around it does not matter.
    EXPECT_NE(grid.GetDataCellText(1, 1).find(first), std::string::npos) << "day " << day;
  }
  form->DayProfitSpin().SetValue(5);
  // With day 5 sorted downwards b is first, which puts a in row 2. Value is the number the sort
  // uses, apart from the text the cell shows.
  const TCellData* a_cell = grid.GetCellData(2, 12);
  ASSERT_NE(a_cell, nullptr);
  EXPECT_DOUBLE_EQ(a_cell->Value, 0) << "a's list has three days";

  const std::string path = dir_.path() + "/list.xls";
  ASSERT_TRUE(form->ExportList(path));
  std::ifstream in(path);
  std::string header_line, row_line;
  std::getline(in, header_line);
  std::getline(in, row_line);
  // The .xls file is read as plain text here: the header on the first line, the rows after it,
  // cells parted by tabs.
  EXPECT_EQ(header_line.substr(0, std::string("序号\t代码\t名称\t").size()), "序号\t代码\t名称\t");
  EXPECT_NE(header_line.find("每日累计收益"), std::string::npos);
  EXPECT_NE(row_line.find('\t'), std::string::npos);
  EXPECT_FALSE(form->ExportList(dir_.path() + "/no/such/dir/list.xls")) << "an unwritable path is refused";
}

// viza is 1300 px wide where the screen's work area holds that, and as wide
// as the work area on a narrower screen (1024 x 768): shown, it lies on the
// screen whole, the note beside its buttons included, and its controls fit.
TEST_F(SignalRecordWindowsTest, VizaWindowFitsTheScreen) {
  struct Case {
    int width, height;
    int form_width;  // 0: 1300 of client area
  };
  // 1280 falls just 20 pixels short of the wanted 1300, so the middle case tests the switch from
  // fixed width to screen width closely.
  const Case cases[] = {{1920, 1080, 0}, {1280, 800, 1280}, {1024, 768, 1024}};
  for (const Case& c : cases) {
    // Each case has a screen and a window of its own. The screen is declared first, so it is
    // destroyed after the window that points to it.
    TScreen screen(c.width, c.height);
    TFrmBWSS form(&screen);
    if (c.form_width == 0) {
      EXPECT_EQ(form.ClientWidth(), 1300) << c.width;
    } else {
      // On narrow screens the outer width is compared, borders included, whereas the wide case
      // compares the client area.
      EXPECT_EQ(form.Width(), c.form_width);
    }
    form.Show();
    loop_.PumpUntilIdle();
    EXPECT_GE(form.Left(), 0) << c.width;
    EXPECT_LE(form.Left() + form.Width(), c.width);
    EXPECT_LE(form.Top() + form.Height(), c.height);
    // Compared with an empty list rather than by size, so a failure prints the faults themselves.
    EXPECT_EQ(LayoutFaults(form), std::vector<std::string>{}) << c.width;
    form.Hide();
  }
}

// 加急电报 has no strategy description: its description line goes, and
// no blank band is left between the grid, the options and the window's
// edge; a type with a description shows it.
TEST_F(SignalRecordWindowsTest, AWindowWithoutADescriptionLeavesNoBlankBand) {
  auto* form = dynamic_cast<TFrmJG_B*>(GetSignalResultForm(114, true));
  ASSERT_NE(form, nullptr);
  form->Show();
  loop_.PumpUntilIdle();
  EXPECT_FALSE(form->HintLabel().Visible());
  // What comes under the options starts where they end.
  const TPanel& options = form->OptionPanel();
  const int options_end = options.Top() + options.Height();
  // Starts at the panel's bottom edge. If no control lies below the options, the options
  // themselves must reach that edge for the check to hold.
  int next = form->ViewPanel().ClientHeight();
  for (int i = 0; i < form->ViewPanel().ControlCount(); ++i) {
    const TControl& c = *form->ViewPanel().Controls(i);
    // Hidden controls are passed over, because the hidden description line would otherwise count
    // as the neighbour. With options ending at 500 and visible controls at 500 and 530, next
    // becomes 500 and no band is found.
    if (c.Visible() && c.Top() >= options_end) next = std::min(next, c.Top());
  }
  EXPECT_EQ(next, options_end) << "a band under the options";
  EXPECT_EQ(LayoutFaults(*form), std::vector<std::string>{});
  form->Hide();
  auto* described = dynamic_cast<TFrmJG_B*>(GetSignalResultForm(54, true));
  ASSERT_NE(described, nullptr);
  described->Show();
  loop_.PumpUntilIdle();
  EXPECT_TRUE(described->HintLabel().Visible());
  EXPECT_FALSE(described->HintLabel().Caption().empty());
  described->Hide();
}

TEST_F(SignalRecordWindowsTest, DiduTabsAndCaseCells) {
  GetSysConfig();
  RDataRecord_DYWQ_ZB r = Rec(124, 600000, 0, 0, 20240628, 100000, 2);
  r.DayProfit = "1";
  Put(124, {r});
  // The hint carries the record's type as kind, 124, and its signal value as number, 2, which ties
  // the text to the row checked below.
  RDataRecords_DYWQ_XX hint{};
  hint.kind = 124;
  hint.number = 2;
  // The cache holds the text in GBK, so it is converted before the bytes are copied. The struct
  // was zeroed above, and the bytes of data after the copy stay zero.
  const std::string gbk = Utf8ToGbk("双底 放量 突破 次日高开");
  std::memcpy(hint.data, gbk.data(), gbk.size());
  (void)DataManager().GetStockData_DYWQ_XX()->Update(DataManager().GetStockData_DYWQ_XX()->Version(), {&hint, 1});
  auto* form = dynamic_cast<TFrmBWSS*>(GetSignalResultForm(124, true));
  ASSERT_NE(form, nullptr);
  // Asking for 123 with false returns the shared window without changing its type: the tab index
  // below is still that of 124.
  EXPECT_EQ(form, GetSignalResultForm(123, false)) << "one window for the didu group";
  form->Show();
  EXPECT_EQ(form->TypeTabs()->TabIndex(), 1) << "124 is the second tab";
  TStockGrid& grid = *form->Grid();
  EXPECT_EQ(form->FirstProfitColumn(), 11);
  ASSERT_EQ(grid.GetRowCount(), 2);
  // One hint text fills two cells: the words before the last space go to column 7 and the last
  // word, 次日高开, to column 8.
  EXPECT_EQ(grid.GetDataCellText(1, 7), "双底 放量 突破");
  EXPECT_EQ(grid.GetDataCellText(1, 8), "次日高开");
}

TEST_F(SignalRecordWindowsTest, HighLowPointsAndTheirPeriodSwitch) {
  // A reference to the store's own list, so the merges below change what the window reads.
  TDataList_DYWQ_ZB_C& list = DataManager().GetData_DYWQ_ZB_C()->List();
  RDataRecords_DYWQ_ZB_C p{};
  p.signal_type = 0;
  // Signal value 101 is what the window shows as B1 in column 7.
  p.signal_value = 101;
  p.code = 600000;
  p.period = kPeriodMin30;
  p.date = 20240628;
  p.time = 103000;
  MergeDywqZbCRecords(list, {&p, 1}, kZbCOrderFull, false);
  TFrmGDD_FST& form = GetFrmGDD_FST();
  form.Show();
  TStockGrid& grid = *form.Grid();
  ASSERT_EQ(grid.GetRowCount(), 2);
  EXPECT_EQ(grid.GetDataCellText(1, 5), "30分钟");
  EXPECT_EQ(grid.GetDataCellText(1, 7), "B1");
  EXPECT_FALSE(form.RangeTab().TabVisible());
  EXPECT_FALSE(form.DateButton(kDateMonth1).Visible());

  // Box unticked, the chart goes to the day period; box ticked, it goes to the period of the point
  // itself, 30 minutes here.
  const std::pair<bool, std::pair<uint8_t, int32_t>> cases[] = {{false, {kPeriodDay, 1}},
                                                                {true, {kPeriodMin30, 0}}};
  for (const auto& [checked, period] : cases) {
    form.SwitchPeriodBox().SetChecked(checked);
    EXPECT_EQ(GetSysConfig().GetXTZT().GetZDZQ_GDD_FS(), checked) << "written on every click";
    // Emptied before each selection, so an entry found afterwards was made by this one and not by
    // the case before.
    main_.periods.clear();
    grid.RowSelected(1);
    ASSERT_FALSE(main_.periods.empty());
    EXPECT_EQ(main_.periods.back().first, period.first) << checked;
  }

  // A point arriving while hidden changes nothing.
  form.Hide();
  p.time = 140000;
  MergeDywqZbCRecords(list, {&p, 1}, kZbCOrderFull, false);
  // The message is delivered directly after a second point has joined the list, so the unchanged
  // row count is due to the window being hidden and not to missing data.
  form.Perform(kMsgGddPointsArrived, 0, 0);
  EXPECT_EQ(grid.GetRowCount(), 2);
}

TEST_F(SignalRecordWindowsTest, LimitUpReasonsAndTheFiveMinuteRule) {
  // Zeroed, so the second stock keeps an empty reason; the window shows that as 无 instead of a
  // blank cell.
  RDataRecords_ZTB z[2] = {};
  z[0].key1 = kToday;
  z[0].key2 = 600000;
  const std::string reason = Utf8ToGbk("连板龙头");
  std::memcpy(z[0].data, reason.data(), reason.size());
  z[1].key1 = kToday;
  z[1].key2 = 600001;
  // The real-time store is on today's date (the cache takes no later one).
  GetRealTimeData().SetDate(kToday);
  TStockData_ZTB& cache = *DataManager().GetStockData_ZTB();
  cache.Put(kToday, {z, 2}, true);
  cache.SetDate(kToday);
  TFrmZTB& form = GetFrmZTB();
  form.Show();
  TStockGrid& grid = *form.Grid();
  EXPECT_EQ(Header(grid), (std::vector<std::string>{"序号", "代码", "名称", "日期", "推荐理由"}));
  EXPECT_EQ(Column(grid, 4), (std::vector<std::string>{"连板龙头", "无"}));

  line_.host.connected = true;
  form.DateButton(kDateNewest).SetChecked(true);
  const size_t before = line_.Requests();
  EXPECT_FALSE(form.RequestData()) << "today's list is current for 5 minutes";
  // The clock is a test clock: five minutes and one second pass at once, 301000 ms, just beyond
  // the limit.
  clock_.Advance(5 * 60 * 1000 + 1000);
  EXPECT_TRUE(form.RequestData());
  EXPECT_EQ(line_.Requests() - before, 1u);
  // The real-time store is shared, so its date is put back to 0 before the next test.
  GetRealTimeData().SetDate(0);
}

// Covers the picks and, opened from them, the returns. The window is freed within the test because
// writing the display periods at destruction is part of what is checked.
TEST_F(SignalRecordWindowsTest, XyPicksAndReturns) {
  RDataRecords_XYJG picks[3] = {};
  // Each row is code, period, day count and best selling period. The day count is set for the
  // custom period alone, 3 days here.
  const std::tuple<int32_t, uint8_t, uint8_t, uint8_t> rows[] = {
      {600000, kPeriodMin5, 0, 2}, {600001, kPeriodDay, 0, 3}, {600002, kPeriodCustom, 3, 1}};
  for (int i = 0; i < 3; ++i) {
    auto [code, period, days, profit] = rows[i];
    picks[i].code = code;
    picks[i].kind1 = period;
    picks[i].kind2 = days;
    picks[i].flag = profit;
    picks[i].time = 100000;
    picks[i].date = kToday;
  }
  DataManager().GetStockData_XYJG()->Put({picks, 3});
  TFrmXYJG& form = GetFrmXYJG();
  form.Show();
  TStockGrid& grid = *form.Grid();
  EXPECT_EQ(Column(grid, 5), (std::vector<std::string>{XyPeriodDescription(kPeriodMin5, 0),
                                                       XyPeriodDescription(kPeriodDay, 0),
                                                       XyPeriodDescription(kPeriodCustom, 3)}));
  EXPECT_EQ(grid.GetDataCellText(1, 6), "在第2个周期卖出获得最大收益的概率最大");
  // Display periods change nothing in the file until the window goes.
  form.Periods() = {"日"};
  // Assigning the periods does not redraw the grid in this test; the refill applies them, and of
  // the three picks only the daily one stays.
  form.RefillFromPicker();
  EXPECT_EQ(Column(grid, 5), (std::vector<std::string>{XyPeriodDescription(kPeriodDay, 0)}))
      << "only the listed period";
  EXPECT_FALSE(GetSysConfig().IniFile().ValueExists("Setting", "XYJG"));

  // The returns: three sold (1.5, -2.0, 0.5) and an unsold one.
  std::vector<RDataRecords_XYJG_SY> wire(4);
  const std::tuple<int32_t, int32_t, float> returns[] = {
      {600000, kToday, 1.5f}, {600001, kToday, -2.0f}, {600002, 0, 9.0f}, {600003, kToday, 0.5f}};
  for (size_t i = 0; i < 4; ++i) {
    auto [code, sold, rate] = returns[i];
    TXyReturn r;
    r.code = code;
    r.buy_date = kToday;
    r.buy_time = 93000 + static_cast<int32_t>(i);
    r.buy_price = 10000;
    r.sell_date = sold;
    r.sell_price = 10150;
    r.rate = rate;
    XyReturnToRecord(r, wire[i]);
  }
  DataManager().GetStockData_XYJG_SY()->Put(kToday, wire);
  form.btnHistoryReturnsClick();
  // Fetched with the call that does not create the window, so a non-null result shows that the
  // button click made it.
  TFrmXYJG_SY* sy = FrmXYJG_SYIfMade();
  ASSERT_NE(sy, nullptr);
  EXPECT_TRUE(sy->Visible());
  sy->SetPickerDate(kToday);
  sy->RefillFromPicker();
  TStockGrid& sg = *sy->Grid();
  ASSERT_EQ(sg.GetRowCount(), 5);
  int unsold = 0;
  for (int row = 1; row < sg.GetRowCount(); ++row) {
    // An unsold row has dashes for both the sale column and column 11, so the 9.0 given in the
    // record does not appear there.
    if (sg.GetDataCellText(row, 8) == "---") {
      ++unsold;
      EXPECT_EQ(sg.GetDataCellText(row, 11), "---");
    }
  }
  EXPECT_EQ(unsold, 1);
  EXPECT_EQ(sy->MeanLabel().Caption(), "平均收益率：0.000%");
  EXPECT_EQ(sy->HighLabel().Caption(), "最高收益率：1.500%");
  EXPECT_EQ(sy->LowLabel().Caption(), "最低收益率：-2.000%");
  sy->ShowGroup().SetItemIndex(2);
  sy->rgGPSZClick();
  EXPECT_EQ(sg.GetRowCount(), 4) << "当日卖出股票 leaves the unsold one out";

  FreeXyPickWindows();
  // Freeing is completed on the loop's next turn, so the setting can be read only after pumping.
  // TearDown calls the free function again, which therefore has to accept windows already gone.
  loop_.PumpUntilIdle();
  EXPECT_EQ(GetSysConfig().IniFile().ReadString("Setting", "XYJG", ""), "日") << "written when destroyed";
}


// Type 147 departs from its sibling types: no period tab, and the history page is in front as soon
// as it is shown.
TEST_F(SignalRecordWindowsTest, AggressivePoolOpensOnItsHistoryWithoutPeriods) {
  // 91500 is 09:15:00, ahead of the 09:30 start of continuous trading, and the remark column has
  // to say so.
  RDataRecord_DYWQ_ZB early = Rec(147, 600000, kPeriodDay, 0, 20240628, 91500, 1);
  early.DayProfit = "0.5";
  Put(147, {early});
  auto* form = dynamic_cast<TFrmBWSS*>(GetSignalResultForm(147, true));
  ASSERT_NE(form, nullptr);
  form->Show();
  EXPECT_FALSE(form->PeriodTab().TabVisible());
  EXPECT_EQ(form->Pages().ActivePage(), &form->HistoryTab());
  ASSERT_EQ(form->Grid()->GetRowCount(), 2);
  EXPECT_EQ(form->Grid()->GetDataCellText(1, 8), kRemarkBeforeOpen);
}

TEST_F(SignalRecordWindowsTest, ReturnsOfTodayAskOnceInFiveSecondsAndAHeldPastDateNever) {
  std::vector<RDataRecords_XYJG_SY> wire(2);
  for (size_t i = 0; i < 2; ++i) {
    TXyReturn r;
    r.code = 600000;
    r.buy_date = i == 0 ? kToday : 20240620;
    r.buy_time = 93000;
    XyReturnToRecord(r, wire[i]);
  }
  // The two dates are put in separately, so both today and 20240620 count as held while 20240619
  // does not.
  DataManager().GetStockData_XYJG_SY()->Put(kToday, {&wire[0], 1});
  DataManager().GetStockData_XYJG_SY()->Put(20240620, {&wire[1], 1});
  line_.host.connected = true;
  TFrmXYJG_SY& form = GetFrmXYJG_SY();
  struct Step {
    int32_t date;
    int64_t wait_ms;
    bool asks;
  };
  // Waits add up: today is asked at 0, refused at 2000 and asked again at 6000 ms. That is only
  // 4000 ms after the refusal, so the five seconds run from the last request sent, not from the
  // last attempt. The missing 20240619 is asked with no wait, so the interval does not hold back
  // other dates.
  const Step steps[] = {
      {kToday, 0, true}, {kToday, 2000, false}, {kToday, 4000, true}, {20240620, 0, false}, {20240619, 0, true}};
  for (const Step& step : steps) {
    clock_.Advance(step.wait_ms);
    form.SetPickerDate(step.date);
    const size_t before = line_.Requests();
    EXPECT_EQ(form.RequestData(), step.asks) << step.date << " after " << step.wait_ms << " ms";
    EXPECT_EQ(line_.Requests() - before, step.asks ? 1u : 0u);
  }
}

}  // namespace
}  // namespace qa::results::test
