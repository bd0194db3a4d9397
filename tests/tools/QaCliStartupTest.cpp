// The start-up every qa-cli command runs: the hooks it registers and what it
// loads from the program folder.
#include "tools/qa-cli/Startup.h"

#include "app/Forms.h"
#include "app/MainMessages.h"
#include "app/Shutdown.h"
#include "app/UpdateRestart.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/Forms.h"
#include "app/Shutdown.h"
#include "chart/ChartServices.h"
#include "chart/CreateStockCalculate.h"
#include "core/HookCensus.h"
#include "core/Log.h"
#include "core/Period.h"
#include "core/Stock.h"
#include "core/StockDataStore.h"
#include "core/StockListRecords.h"
#include "core/StockManager.h"
#include "core/files/DataPaths.h"
#include "core/settings/LevelSignalShow.h"
#include "core/files/FeatureFiles.h"
#include "core/files/HistoryFiles.h"
#include "core/files/RecordFile.h"
#include "platform/Clock.h"
#include "platform/Coding.h"
#include "platform/Conventions.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "platform/Loop.h"
#include "platform/gfx/Form.h"
#include "platform/gfx/HintWindow.h"
#include "platform/gfx/Screen.h"
#include "quote/MessageManage.h"
#include "quote/DataManager.h"
#include "quote/IntradayHelpers.h"
#include "quote/MinData.h"
#include "quote/DywqRecords.h"
#include "quote/PersonalData.h"
#include "views/StockGrid.h"
#include "quote/QuoteStores.h"
#include "quote/SignalTextSource.h"
#include "quote/RealTimeData.h"
#include "tests/support/TempDir.h"
#include "tests/tools/CliRun.h"
#include "views/BaseView.h"
#include "views/ImageView.h"
#include "views/NavBarHost.h"
#include "views/NavBar.h"
#include "views/StockGrid.h"
#include "views/StockMessageFrm.h"
#include "views/MinuteView.h"
#include "views/MultiStockView.h"
#include "views/Overview.h"
#include "views/SidePanel.h"
#include "views/StockGridView.h"

namespace qa::cli {
namespace {

class ChartStyleView : public TStockView_GP_BM {
 public:
  using TStockView_GP_BM::TStockView_GP_BM;
  void RequestData(int, const std::string&) override {}
};

// A chart-style view made now gets the period bar with captions from x = 28.
// The views' parts the start-up wires: the K-line and minute side columns,
// the list grids' operations, the K-line panels of the multi-stock views and
// the overview's industry graph; each true when the real part is in place.
std::vector<bool> ViewPartsWired() {
  MessageLoop loop;
  TScreen screen{800, 600};
  TForm form{&screen};
  auto kline = CreateView<TImageDisplayView>(&form, 3);
  auto minute = CreateView<TStockView_FS_GPZS>(&form);
  TStockGraph_HQYQ overview(true);
  overview.Tabs().SetTabIndex(kOverviewTabPivot);
  return {kline->SideContent() != nullptr && kline->SideContent()->ChildCount() > 0,
          minute->SidePanel()->ChildCount() > 0,
          dynamic_cast<IListGridOps*>(MakeListGrid(ListGridKind::kRealTime).get()) != nullptr,
          dynamic_cast<TPlainMultiStockPanel*>(MakeMultiStockPanel(2).get()) == nullptr,
          dynamic_cast<TStockGraph_XGSJ*>(overview.PivotGraph()) != nullptr};
}

bool ChartViewsGetThePeriodBar() {
  MessageLoop loop;
  TScreen screen{800, 600};
  TForm form{&screen};
  auto view = CreateView<ChartStyleView>(&form);
  const auto* bar = dynamic_cast<const TNavBarStockGraph*>(view->PeriodBar());
  return bar != nullptr && bar->CaptionLeft() == kPeriodBarCaptionLeft;
}

constexpr int32_t kListed = 600000;  // in "StockCode.dat"
constexpr int32_t kNew = 2;          // only in the history files

RDataRecords_STK_ORG_K Org(int32_t code, int32_t date, int32_t close) {
  RDataRecords_STK_ORG_K r{};
  r.code = code;
  r.date = date;
  r.base.open = close - 10;
  r.base.close = close;
  r.base.high = close + 5;
  r.base.low = close - 20;
  r.base.volume = 1000;
  r.base.amount = 99;
  return r;
}

// Key dates of the rows `values` printed (the header line left out).
std::vector<std::string> RowDates(const std::string& out) {
  std::vector<std::string> dates;
  const std::vector<std::string> lines = Lines(out);
  for (size_t i = 1; i < lines.size(); ++i) dates.push_back(lines[i].substr(0, lines[i].find('\t')));
  return dates;
}

// A program folder as a user leaves it: a stock list of one stock, the
// newest whole-market files and per-date files under "History". Today is
// Friday 2024-06-28.
class QaCliStartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string list;
    ByteWriter w(list);
    RStockCodeRecord::Make(kListed, "600000", "浦发银行").EncodeTo(w);
    dir_.Write("StockCode.dat", list);
    const RDataRecords_STK_ORG_K newest[] = {Org(kListed, 20240627, 1100), Org(kNew, 20240627, 2100)};
    ASSERT_TRUE(WriteHistoryKFile<RDataRecords_STK_ORG_K>(GetNewestHistoryFileName(1), newest, false));
    const RDataRecords_STK_ORG_K last_week[] = {Org(kListed, 20240621, 1000), Org(kNew, 20240621, 2000)};
    ASSERT_TRUE(
        WriteHistoryKFile<RDataRecords_STK_ORG_K>(GetHistoryFileName(1, "20240621"), last_week, false));
    // Older than the start-up reads.
    const RDataRecords_STK_ORG_K old[] = {Org(kListed, 20240102, 900)};
    ASSERT_TRUE(WriteHistoryKFile<RDataRecords_STK_ORG_K>(GetHistoryFileName(1, "20240102"), old, false));
  }
  void TearDown() override {
    FreeDataManager();
    FreeQuoteStores();
    GetStockManager().ClearStocks();
  }

  test::TempDir dir_{true};
  FakeClock clock_{*conv::YmdToDate(20240628) + 10.0 / 24};
  ScopedClock scoped_{clock_};
};

// Every hook whose provider exists is set by the start-up itself; each check
// fails when its registration is removed.
TEST_F(QaCliStartupTest, StartUpRegistersEveryHookWhoseProviderExists) {
  GetStockManager().ClearStocks();
  FreeQuoteStores();
  dir_.Write("MyStock.dat", "600000\r\n999999\r\n");
  RDataRecords_KXBZ mark{};
  mark.date = 20240627;
  mark.kind = 4;
  ASSERT_TRUE(WriteKxbzFile(GetKxbzFileName(kListed), std::span(&mark, 1)));
  // The level visibility the level dialog stored (the first level hidden).
  dir_.Write("SkyLedger.dat", "[Signal]\nSignalShow_High_0=10\n");
  StartUp();

  // The small windows: the form list, the shutdown windows and the stored
  // level visibility.
  EXPECT_TRUE(app::FormClassRegistered("TFrmDYWQ_SZJB"));
  EXPECT_TRUE(app::FormClassRegistered("TDownLoadStatusFrm"));
  EXPECT_TRUE(static_cast<bool>(app::ShutdownHooks().show_wait_window));
  EXPECT_TRUE(static_cast<bool>(app::ShutdownHooks().show_exit_picture));
  // The main window makes the save thread (and its hooks) at its show.
  EXPECT_TRUE(app::MainSaveThreadSetup().enabled);
  EXPECT_EQ(LevelSignalShowFlags(1)[0], 0);
  EXPECT_EQ(LevelSignalShowFlags(1)[1], 1);

  // The charts' K-line annotations: the stock's event marks with their
  // default texts (chart and quote).
  TBarAnnotations annotations;
  ASSERT_TRUE(ChartServices().LoadBarAnnotations);
  ChartServices().LoadBarAnnotations("600000", annotations);
  ASSERT_EQ(annotations.size(), 1u);
  EXPECT_EQ(annotations[0].Tag, "涨");
  EXPECT_EQ(annotations[0].Text, "20240627涨停");

  // The my-stock list of "MyStock.dat" behind the personal-data hooks
  // (known codes only), and the indicator parameters reloaded into the
  // charts.
  std::vector<RDataRecords_GXHSJTB_ZXG> mine;
  ExportMyStockCodes(mine);
  ASSERT_EQ(mine.size(), 1u);
  EXPECT_EQ(mine[0].code, kListed);
  EXPECT_TRUE(PersonalDataHooks().save_my_stocks);
  EXPECT_TRUE(PersonalDataHooks().load_indicator_params);
  EXPECT_TRUE(PersonalDataHooks().reload_setting_values);
  // The my-stock range of the DYWQ filters.
  EXPECT_TRUE(StockPassesRange(9, kListed));
  EXPECT_FALSE(StockPassesRange(9, 999999));
  // The stock grids' my-stock list.
  ASSERT_NE(MyStocks(), nullptr);
  EXPECT_NE(MyStocks()->GetMyStockColor("600000", 7), 7u);
  EXPECT_TRUE(MyStocks()->SameAsMyStocks({GetStockManager().FindStockByIntCode(kListed)}));

  // The local data store and the history-file loader (core/files).
  EXPECT_NE(GetStockDataStore(), nullptr);
  const TStock* made = GetStockManager().FindStockByIntCode(kNew);
  ASSERT_NE(made, nullptr) << "history files not loaded";
  EXPECT_EQ(made->Name(), "");

  // Names: the stock list's (core/files), then the real-time store's (quote).
  std::string name, code;
  ASSERT_TRUE(GetCodeTextAndNameOfInt(kListed, name, code, false));
  EXPECT_EQ(name, "浦发银行");
  RRealTimeRecord rt;
  rt.code = kListed;
  const std::string gbk = Utf8ToGbk("浦发");
  std::copy(gbk.begin(), gbk.end(), rt.name);
  GetRealTimeData().Update(rt, false);
  ASSERT_TRUE(GetCodeTextAndNameOfInt(kListed, name, code, false));
  EXPECT_EQ(name, "浦发");

  // Minute-bar counts of the minute caches (quote).
  RStockMinData bar;
  bar.code = kListed;
  bar.date = 20240628;
  bar.time = 93500;
  bar.open = bar.high = bar.low = bar.close = 1000;
  bar.volume = 10;
  GetMinDataByMinutes(5)->MergeBar(bar, false);
  EXPECT_EQ(MinuteBarCount(kPeriodMin5, "600000"), 1);

  // The chart library's RSI calculation (chart).
  TDoubleArray rsi;
  EXPECT_TRUE(CalculateRSIArray(made->DayList(), 6, rsi, true, false));
  // The array and formula panes of the pane factory (chart).
  EXPECT_TRUE(IsPaneClassRegistered("TStockCalculateTrix"));
  EXPECT_TRUE(IsPaneClassRegistered("TStockCalculate_ATR"));
  // The chart's pictures of signal types (quote's built-in pictures).
  ASSERT_TRUE(ChartServices().SignalPicture);
  EXPECT_NE(ChartServices().SignalPicture(0), nullptr);
  EXPECT_EQ(ChartServices().SignalPicture(2), nullptr);
  // The chart hint windows (views).
  EXPECT_TRUE(HintWindowClassRegistered("THintWindow_DYWQ_TSXX_A"));
  // The chart-style views' period bar (views).
  EXPECT_TRUE(ChartViewsGetThePeriodBar());
  EXPECT_EQ(ViewPartsWired(), std::vector<bool>(5, true));
  // The K-line views' windows: custom days, bar detail, history day (views).
  EXPECT_TRUE(AskCustomDays());
  EXPECT_NE(BarDetailWindow(), nullptr);
  EXPECT_TRUE(OpenHistoryDay());
  // The views' stock-message window: a view's message reply opens it.
  {
    TCustomForm::SetModalHook([](TCustomForm& f) { f.SetModalResult(kMrCancel); });
    MessageLoop loop;
    TScreen screen(800, 600);
    TForm main(&screen);
    TBaseView view(&main);
    RDataRecord_STK_XX record;
    record.Title = "标题";
    view.ShowStockMessage({record});
    TCustomForm::SetModalHook(nullptr);
    ASSERT_NE(StockMessageWindowIfAny(), nullptr);
    EXPECT_EQ(StockMessageWindowIfAny()->CopyText().substr(0, 8), "标题\r\n");
    UnregisterStockMessageWindow();
  }

  // The data manager's tick-history cache is the source of past ticks (quote).
  ASSERT_NE(DataManagerIfAny(), nullptr);
  EXPECT_TRUE(static_cast<bool>(TickHistorySource().Available));
  EXPECT_TRUE(static_cast<bool>(TickHistorySource().LoadInto));
  EXPECT_FALSE(TickHistorySource().Available(kListed, 20240627));
  // The signal labels answer the alert list and the result windows' texts.
  EXPECT_TRUE(static_cast<bool>(DaySignalTextsSource()));
  EXPECT_TRUE(static_cast<bool>(SignalLabelsSource()));

  // The update's staged-program check and update-ready flag, the alarm's
  // SMS sender and the update and alarm forms (app).
  EXPECT_TRUE(static_cast<bool>(app::StagedProgramCheck()));
  EXPECT_TRUE(static_cast<bool>(app::ShutdownHooks().update_ready));
  EXPECT_NE(GetStatusTaskHooks().sms, nullptr);
  EXPECT_TRUE(static_cast<bool>(GetStatusTaskHooks().state_of));
  EXPECT_TRUE(app::FormClassRegistered("TUpdateFileFrm"));
  EXPECT_TRUE(app::FormClassRegistered("TFrmJSZT_BJ"));

  // The lookups go with the quote stores.
  FreeQuoteStores();
  EXPECT_EQ(MinuteBarCount(kPeriodMin5, "600000"), 0);
  ASSERT_TRUE(GetCodeTextAndNameOfInt(kListed, name, code, false));
  EXPECT_EQ(name, "浦发银行");
  ShutDown();
  EXPECT_FALSE(app::FormClassRegistered("TFrmDYWQ_SZJB"));
  EXPECT_FALSE(static_cast<bool>(app::ShutdownHooks().show_exit_picture));
  ShowAllLevelSignals();
  EXPECT_FALSE(PersonalDataHooks().my_stocks);
  EXPECT_EQ(MyStocks(), nullptr);
  EXPECT_EQ(GetStatusTaskHooks().sms, nullptr);
  EXPECT_FALSE(static_cast<bool>(app::StagedProgramCheck()));
  EXPECT_FALSE(ChartViewsGetThePeriodBar());
  EXPECT_EQ(ViewPartsWired(), std::vector<bool>(5, false));
  SetChartServices({});
  // The source goes with the data manager.
  EXPECT_FALSE(static_cast<bool>(TickHistorySource().Available));
  EXPECT_FALSE(static_cast<bool>(DaySignalTextsSource()));
  EXPECT_FALSE(static_cast<bool>(SignalLabelsSource()));
}

// The hook census of qa-cli's start-up (the program's installers and its
// shared start-up): every slot but the main window's is set; none is
// excused.
TEST_F(QaCliStartupTest, StartupHooksListsTheCensusWithoutAnUnfilledSlot) {
  const CliRun r = RunArgs({"--home", dir_.path(), "startup", "--hooks"});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  EXPECT_EQ(r.out.find("unfilled "), std::string::npos) << r.out;
  const std::vector<std::string> lines = Lines(r.out);
  auto line_of = [&](const std::string& name) {
    for (const std::string& l : lines) {
      if (l.rfind(name + "\t", 0) == 0) return l;
    }
    return std::string();
  };
  EXPECT_EQ(line_of("ChartServices.FindDywqSignal"), "ChartServices.FindDywqSignal\tset\tstart-up");
  EXPECT_EQ(line_of("VirtualVolumeSource.TradeMoment"), "VirtualVolumeSource.TradeMoment\tset\tstart-up");
  EXPECT_EQ(line_of("ChartServices.QuoteConnected"), "ChartServices.QuoteConnected\tempty\tmain window");
  EXPECT_EQ(line_of("ReplyHooks.save_failed"), "ReplyHooks.save_failed\tempty\tmain window");
  // The signal calculator behind the stock model's section hooks.
  EXPECT_EQ(line_of("CalculateStockSectionsHook"), "CalculateStockSectionsHook\tset\tstart-up");
  EXPECT_EQ(line_of("StockCalcHook"), "StockCalcHook\tset\tstart-up");
  EXPECT_EQ(line_of("SearchServices.ShowDialog").rfind("SearchServices.ShowDialog\tset\tstart-up", 0), 0u);
  // Every slot line: name, state, owner and at most the part that fills it.
  size_t slots = 0;
  for (const std::string& l : lines) {
    if (l.find('\t') == std::string::npos) continue;
    ++slots;
    EXPECT_TRUE(l.find("\tset\t") != std::string::npos || l.find("\tempty\t") != std::string::npos) << l;
  }
  EXPECT_EQ(slots, HookSlots().size());
}

// The newest whole-market file and last week's per-date file reach the
// stocks at start-up, the stock the list lacks included; `values` shows
// their days without a server.
TEST_F(QaCliStartupTest, ValuesShowTheDaysOfTheHistoryFilesWithoutAServer) {
  struct Case {
    const char* code;
    std::vector<std::string> dates;
  } cases[] = {
      {"600000", {"20240621", "20240627"}},
      {"000002", {"20240621", "20240627"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const CliRun r = RunArgs({"--home", dir_.path(), "values", c.code, "--pane", "0"});
    ASSERT_EQ(r.status, kExitOk) << r.err;
    EXPECT_EQ(RowDates(r.out), c.dates);
  }

  // A fresh program log has no header; every run ends with the closing line.
  const std::string log = dir_.Read(ExtractFileName(ProgramLogPath()));
  EXPECT_EQ(log.find("澜岳丰盈软件日志文件"), std::string::npos);
  const std::vector<std::string> lines = Lines(log);
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find("【程序正常关闭.】"), std::string::npos) << log;
}

// Minute bars exist only on the server: without one a minute period fails
// rather than drawing the local day bars under a minute title.
TEST_F(QaCliStartupTest, MinutePeriodsNeedTheServerAndAdjustIsTaken) {
  const std::string png = dir_.Sub("c.png");
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* err_part;
  } cases[] = {
      {{"chart", "600000", "--period", "4", "--png", png}, kExitFailure, "minute bars come from the server"},
      {{"values", "600000", "--pane", "0", "--period", "M5"}, kExitFailure, "minute bars come from the server"},
      {{"chart", "600000", "--period", "0", "--adjust", "--png", png}, kExitOk, ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--home", dir_.path()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliRun r = RunArgs(args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.err_part), std::string::npos) << r.err;
    EXPECT_EQ(FileExists(png), c.status == kExitOk);
  }
}

}  // namespace
}  // namespace qa::cli
