// The main window's list commands over its real list views: board lists,
// the my-stock list and its edits, import and export, stepping from a chart,
// the scans with their busy guard, stop and clean-up, and deleting a stock
// while its chart is shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/ListCommands.h"
#include "app/MainFrm.h"
#include "app/MainMenuTable.h"
#include "app/MainViews.h"
#include "app/MyStockFrms.h"
#include "app/MyStocks.h"
#include "app/OptionFrms.h"
#include "app/Shutdown.h"
#include "app/Startup.h"
#include "core/Globals.h"
#include "chart/SearchServices.h"
#include "core/Stock.h"
#include "platform/IniFile.h"
#include "core/settings/ConfigFile.h"
#include "core/StockManager.h"
#include "platform/Clock.h"
#include "platform/Conventions.h"
#include "platform/Loop.h"
#include "platform/gfx/Actions.h"
#include "platform/gfx/Application.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Event.h"
#include "platform/gfx/Menus.h"
#include "platform/gfx/ListView.h"
#include "platform/gfx/Screen.h"
#include "platform/gfx/Buttons.h"
#include "quote/DataManager.h"
#include "quote/QuoteStores.h"
#include "quote/RankingStores.h"
#include "core/StockPlate.h"
#include "quote/DywqStatLists.h"
#include "quote/FileCaches.h"
#include "quote/GlobalAccessors.h"
#include "quote/ServerInfoList.h"
#include "quote/outside/OtherMarket.h"
#include "tests/support/TempDir.h"
#include "views/ExchangeDataGrid.h"
#include "views/GridStyles.h"
#include "views/ImageView.h"
#include "platform/gfx/Control.h"
#include "chart/StockImage.h"
#include "core/settings/LevelSignalShow.h"
#include "views/StockGrid.h"
#include "views/StockGridView.h"

namespace qa::app {
namespace {

constexpr int32_t kMainListsDate = 20240628;

class MainListsTest : public ::testing::Test {
 protected:
  MainListsTest() {
    dir_.Write("QaStock.ini", "[Server]\nAutoConnect=0\n");
    StartUp(false);
    RegisterBuiltInMainViews();
    (void)LoadProcessGridStyles(dir_.path(), nullptr);
    TStockManager& m = GetStockManager();
    for (const char* code : {"000001", "000002", "600000", "600036"}) {
      TStock* s = m.AddOrUpdate(code, std::string("S") + code, 0);
      AddDays(*s, 3);
    }
    MyStocks() = {Find("600000"), Find("000001"), Find("600036")};
    EXPECT_TRUE(SaveMyStocks(MyStocks()));
    frm_ = std::make_unique<TMainFrm>(&screen_, nullptr, &servers_);
    frm_->SetBounds(0, 0, 1200, 760);
    script_.SetOnUnscripted([](const std::string& what) { ADD_FAILURE() << "unscripted " << what; });
  }
  ~MainListsTest() override {
    ShutdownHooks().confirm_exit = nullptr;
    ProgramStopEvent().Reset();
    frm_.reset();
    SetSearchServices({});
    SetListCommandHooks({});
    for (int i = 0; i < kMainViewCount; ++i) RegisterMainViewFactory(static_cast<TMainView>(i), nullptr);
    ShutDown();
    FreeProcessGridStyles();
    FreeDataManager();
    FreeQuoteStores();
    GetStockManager().ClearStocks();
  }

  static TStock* Find(const char* code) { return GetStockManager().FindStockByCode(code); }
  // Rising closes (MACD and BAR above 0 at the end).
  static void AddDays(TStock& s, int n) {
    for (int i = 0; i < n; ++i) {
      RDataRecord_STK_DAY* d = s.AppendDay(s.Code(), kMainListsDate - n + 1 + i);
      d->base.close = d->base.open = d->base.high = d->base.low = 1000 + 10 * i;
      d->base.volume = 100;
    }
  }
  std::vector<std::string> Codes() const { return frm_->GetListCodes(); }
  // Page Down (step 1) or Page Up (-1) pressed in the chart the window
  // shows, as the user presses it.
  void PageKey(int step) {
    ASSERT_TRUE(frm_->Visible());
    ASSERT_EQ(frm_->ViewMode(), kModeKline);
    const uint16_t key = step > 0 ? kVkNext : kVkPrior;
    (void)screen_.KeyDown(key);
    (void)screen_.KeyUp(key);
    loop_.PumpUntilIdle();
  }
  TStockGridView& ListView() const {
    return dynamic_cast<TStockGridView&>(*frm_->View(TMainView::kAnalysisList));
  }
  std::vector<std::string> ListViewCodes() const {
    std::vector<std::string> out;
    for (int r = 1; r < ListView().GetRowCount(); ++r) out.push_back(ListView().GetRowCode(r));
    return out;
  }

  test::TempDir dir_{true};
  FakeClock clock_{*conv::YmdToDate(kMainListsDate) + 10.0 / 24};
  ScopedClock scoped_{clock_};
  MessageLoop loop_;
  TScreen screen_{1280, 800};
  TApplication app_{&screen_, &loop_};
  TServerInfoList servers_;
  DialogScript script_;
  std::unique_ptr<TMainFrm> frm_;
};

TEST_F(MainListsTest, BoardListsSetTheListAndTheOtherMarketRequest) {
  TStock* hk = GetStockManager().AddOrUpdate("HK00700", "腾讯", 4);
  hk->AddOtherBoard(5);
  ASSERT_TRUE(frm_->RunCommand("BoardList100"));
  EXPECT_EQ(Codes().size(), static_cast<size_t>(GetStockManager().Count()));
  EXPECT_EQ(frm_->ListSource(), 0);
  EXPECT_EQ(frm_->ViewMode(), kModeList);
  EXPECT_EQ(ListViewCodes(), Codes());

  frm_->ShowBoardList(202);
  EXPECT_EQ(Codes(), std::vector<std::string>{"HK00700"});
  EXPECT_EQ(GetStockInfos().market_group, 4);
  EXPECT_EQ(GetStockInfos().board, 5);
  EXPECT_EQ(GetStockInfos().codes.Count(), 1u);

  frm_->ShowBoardList(1);
  EXPECT_EQ(Codes(), (std::vector<std::string>{"600000", "600036"}));
  EXPECT_EQ(GetStockInfos().codes.Count(), 0u);
  frm_->ShowBoardList(4242);
  EXPECT_TRUE(Codes().empty());

  // 融资融券: the margin codes the stock manager knows.
  const int32_t margin[] = {600036, 999999, 1};
  DataManager().GetStockData_GPDM_RZRQ()->Replace(margin);
  ASSERT_TRUE(frm_->RunCommand("mniStockList_RZRQ"));
  EXPECT_EQ(Codes(), (std::vector<std::string>{"000001", "600036"}));
  EXPECT_EQ(frm_->ListSource(), 0);
}

TEST_F(MainListsTest, MyStockListEditsReachMyStockDat) {
  ASSERT_TRUE(frm_->RunCommand("MyStock"));
  EXPECT_EQ(frm_->ListSource(), 1);
  EXPECT_EQ(ListViewCodes(), (std::vector<std::string>{"600000", "000001", "600036"}));
  EXPECT_TRUE(frm_->Actions().Find("actZXG_DEL")->Visible());

  // A row move reorders the file and the list.
  frm_->ListRowMoved(1, 3);
  EXPECT_EQ(dir_.Read("MyStock.dat"), "000001\r\n600036\r\n600000\r\n");
  EXPECT_EQ(ListViewCodes(), (std::vector<std::string>{"000001", "600036", "600000"}));
  EXPECT_EQ(ListView().GetCurrentRow(), 3);

  // Delete the selected row: asked, then gone from the file and the list.
  ListView().SetCurrentRow(1);
  script_.AnswerBox(kIdYes);
  ASSERT_TRUE(frm_->RunCommand("actZXG_DEL"));
  EXPECT_EQ(script_.Log().back().text, "是否从自选股中删除股票代码为000001的股票?");
  EXPECT_EQ(dir_.Read("MyStock.dat"), "600036\r\n600000\r\n");
  EXPECT_EQ(Codes(), (std::vector<std::string>{"600036", "600000"}));

  // Adding the current stock twice: the second time is refused.
  frm_->ShowStockChart("000002");
  script_.AnswerBox(kIdOk);
  frm_->AddCurrentToMyStocks();
  script_.AnswerBox(kIdOk);
  frm_->AddCurrentToMyStocks();
  EXPECT_EQ(dir_.Read("MyStock.dat"), "600036\r\n600000\r\n000002\r\n");
  EXPECT_EQ(frm_->Boxes().back().caption, "重复加入");
}

// 当前全部股票批量操作 over my stocks: the ticked stock, removed with
// "从版块中删除", leaves "MyStock.dat" and the window's list shows the rest.
TEST_F(MainListsTest, BatchWindowRemovalLeavesTheRestInTheWindowsList) {
  ASSERT_TRUE(frm_->RunCommand("MyStock"));
  ASSERT_EQ(ListViewCodes(), (std::vector<std::string>{"600000", "000001", "600036"}));
  bool answered = false;
  script_.AnswerForm([&](TCustomForm& f) {
    auto* batch = dynamic_cast<TFrmPLCZ*>(&f);
    ASSERT_NE(batch, nullptr) << f.Name();
    answered = true;
    batch->lvStock().Item(1)->SetChecked(true);
    TButton* remove = nullptr;
    for (int i = 0; i < batch->ControlCount(); ++i) {
      auto* b = dynamic_cast<TButton*>(batch->Controls(i));
      if (b != nullptr && b->Caption() == "从版块中删除") remove = b;
    }
    ASSERT_NE(remove, nullptr);
    script_.AnswerBox(kIdOk);  // "您是否从当前版块中删除?"
    remove->Press();
  });
  // The list's popup entry, as the user picks it.
  TMenuItem* entry = frm_->ListPopup(frm_->RealTimeState() != 0).Items().Find("当前全部股票批量操作");
  ASSERT_NE(entry, nullptr);
  entry->Click();
  loop_.PumpUntilIdle();
  EXPECT_TRUE(answered);
  EXPECT_EQ(dir_.Read("MyStock.dat"), "600000\r\n600036\r\n");
  EXPECT_EQ(ListViewCodes(), (std::vector<std::string>{"600000", "600036"}));
  EXPECT_EQ(frm_->ViewMode(), kModeList);
}

// 自定义板块 › a user plate, as the user picks it from the menu: the list
// shows the plate's stocks and the list kind is a user plate's.
TEST_F(MainListsTest, UserPlateMenuEntryShowsThePlatesStocks) {
  frm_->Show();
  loop_.PumpUntilIdle();
  TUserStockPlate& plate = GetStockPlateManager().UserPlates();
  for (const char* code : {"600036", "000002"}) ASSERT_TRUE(plate.AddStock("自选二", code, false));
  plate.Notify();  // the plate menu follows the set
  TMenuItem* menu = FindMenuItemByName(frm_->Menu(), "mMyStockKind");
  ASSERT_NE(menu, nullptr);
  TMenuItem* entry = menu->Find("自选二");
  ASSERT_NE(entry, nullptr);
  entry->Click();
  loop_.PumpUntilIdle();
  EXPECT_EQ(frm_->ViewMode(), kModeList);
  std::vector<std::string> listed = ListViewCodes();
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::string>{"000002", "600036"}));
  EXPECT_EQ(frm_->ListSource(), 2);
}

TEST_F(MainListsTest, DeleteFromThePlateByListKind) {
  std::vector<std::string> removed;
  TListCommandHooks hooks;
  hooks.shown_plate_name = [] { return std::string("我的板块"); };
  hooks.remove_from_plate = [&](const std::string& plate, const std::string& code) {
    removed.push_back(plate + ":" + code);
    return true;
  };
  SetListCommandHooks(hooks);
  frm_->ShowBoardList(1);  // list kind 0: nothing asked, nothing removed
  ListView().SetCurrentRow(1);
  frm_->DeleteFromCurrentPlate();
  EXPECT_TRUE(script_.Log().empty());
  EXPECT_FALSE(frm_->Actions().Find("actZXG_DEL")->Visible());

  frm_->SetListSource(2);
  ListView().SetCurrentRow(2);
  script_.AnswerBox(kIdYes);
  frm_->DeleteFromCurrentPlate();
  EXPECT_EQ(script_.Log().back().text, "是否从“我的板块”板块中删除股票代码为600036的股票?");
  EXPECT_EQ(removed, std::vector<std::string>{"我的板块:600036"});
  EXPECT_EQ(Codes(), std::vector<std::string>{"600000"});
  EXPECT_EQ(dir_.Read("MyStock.dat"), "600000\r\n000001\r\n600036\r\n");
}

TEST_F(MainListsTest, ImportKeepsRepeatsAndExportUsesTheAnalysisList) {
  const std::string in = dir_.Write("in.txt", "600000\r\n\r\n  000001 \r\nBAD\r\n600000\r\n");
  script_.AnswerFile(in);
  ASSERT_TRUE(frm_->RunCommand("ActionImportStockList"));
  EXPECT_EQ(Codes(), (std::vector<std::string>{"600000", "000001", "600000"}));
  EXPECT_EQ(ListViewCodes(), Codes());

  frm_->SetRealTimeState(1);
  const std::string out = dir_.path() + "/out.txt";
  script_.AnswerFile(out);
  ASSERT_TRUE(frm_->RunCommand("ActionExportStockList"));
  EXPECT_EQ(dir_.Read("out.txt"), "600000\r\n000001\r\n600000\r\n");
}

TEST_F(MainListsTest, SteppingThroughTheListFromAChart) {
  frm_->Show();
  loop_.PumpUntilIdle();
  frm_->ShowBoardList(1);  // 600000, 600036
  frm_->StockPicked("600036");
  PageKey(1);  // past the end: stays on the last row
  EXPECT_EQ(frm_->CurrentCode(), "600036");
  EXPECT_EQ(ListView().GetCurrentRow(), 2);
  PageKey(-1);
  EXPECT_EQ(frm_->CurrentCode(), "600000");
  EXPECT_FALSE(frm_->PagingFlag());

  // A stock not in the list walks the stock-manager order.
  frm_->ShowStockChart("000001");
  PageKey(1);
  EXPECT_TRUE(frm_->PagingFlag());
  EXPECT_EQ(frm_->CurrentCode(), "000002");
  PageKey(1);
  EXPECT_EQ(frm_->CurrentCode(), "600000");
  frm_->StockPicked("600036");
  EXPECT_FALSE(frm_->PagingFlag());

  // From the rankings (previous modes 8 and 7): their lists do not hold the
  // stock, so the stock-manager order is walked.
  for (int mode : {kMode6XRanking, kMode8XRanking}) {
    SCOPED_TRACE(mode);
    frm_->SetViewMode(mode);
    frm_->StockPicked("000001");
    PageKey(1);
    EXPECT_EQ(frm_->CurrentCode(), "000002");
    EXPECT_TRUE(frm_->PagingFlag());
  }
  frm_->ShowBoardList(1);
  frm_->SetRealTimeState(2);
  EXPECT_THROW(frm_->StepStock(1), std::runtime_error);  // the guard itself
  frm_->SetRealTimeState(0);
}

TEST_F(MainListsTest, SteppingFromThe8XRankingWalksTheRankingsOwnList) {
  frm_->Show();
  loop_.PumpUntilIdle();
  frm_->SetViewMode(kMode8XRanking);
  auto& ranking = dynamic_cast<TStockMultiSortView&>(*frm_->View(TMainView::kRanking8X));
  // One ranking of three stocks from the ranking store, 000002 picked.
  TStockSortData* store = GetStockSortData(ranking.RankKind());
  ASSERT_NE(store, nullptr);
  const int32_t ranked[] = {1, 2, 600000};
  for (int p = 0; p < 3; ++p) store->SetEntry(p, 0, TStockSortItem{ranked[p], 1000, 1100, 1000});
  TStockMultiSortGrid& grid = ranking.SortGrid(0);
  ASSERT_EQ(grid.RowCode(grid.GetHeaderRows() + 1), "000002");
  grid.RowSelected(grid.GetHeaderRows() + 1);  // the chart of the picked stock
  ASSERT_EQ(frm_->ViewMode(), kModeKline);
  ASSERT_EQ(frm_->CurrentCode(), "000002");

  // The analysis list takes over the ranking's stocks; the step goes from
  // the stock's row.
  PageKey(1);
  EXPECT_EQ(frm_->CurrentCode(), "600000");
  EXPECT_FALSE(frm_->PagingFlag());
  EXPECT_EQ(Codes(), (std::vector<std::string>{"000001", "000002", "600000"}));
  EXPECT_EQ(ListView().GetCurrentRow(), 3);
  PageKey(-1);
  EXPECT_EQ(frm_->CurrentCode(), "000002");
  PageKey(-1);
  EXPECT_EQ(frm_->CurrentCode(), "000001");
  PageKey(-1);  // clamped at the first row
  EXPECT_EQ(frm_->CurrentCode(), "000001");
  EXPECT_FALSE(frm_->PagingFlag());
}

TEST_F(MainListsTest, RowMovesInAUserPlateReorderThePlate) {
  TUserStockPlate& plate = GetStockPlateManager().UserPlates();
  for (const char* code : {"600000", "000001", "600036"}) ASSERT_TRUE(plate.AddStock("自选一", code, false));
  // The product's plate edits; the shown plate is the test's.
  TListCommandHooks hooks = ListCommandHooks();
  ASSERT_TRUE(static_cast<bool>(hooks.move_in_plate));
  hooks.shown_plate_name = [] { return std::string("自选一"); };
  SetListCommandHooks(hooks);
  frm_->ShowCodeList({"600000", "000001", "600036", "000002"});
  frm_->SetListSource(2);
  ASSERT_EQ(ListViewCodes(), (std::vector<std::string>{"600000", "000001", "600036", "000002"}));

  frm_->ListRowMoved(1, 3);
  EXPECT_LT(plate.IndexOf("自选一", "000001"), plate.IndexOf("自选一", "600036"));
  EXPECT_LT(plate.IndexOf("自选一", "600036"), plate.IndexOf("自选一", "600000"));
  EXPECT_EQ(ListViewCodes(), (std::vector<std::string>{"000001", "600036", "600000", "000002"}));
  EXPECT_EQ(ListView().GetCurrentRow(), 3);
  EXPECT_EQ(dir_.Read("MyStock.dat"), "600000\r\n000001\r\n600036\r\n");  // not the my-stock list

  // A code the plate does not hold: nothing moves.
  frm_->ListRowMoved(4, 1);
  EXPECT_EQ(ListViewCodes(), (std::vector<std::string>{"000001", "600036", "600000", "000002"}));
  EXPECT_LT(plate.IndexOf("自选一", "000001"), plate.IndexOf("自选一", "600000"));
  (void)plate.DeletePlate("自选一", false);
}

TEST_F(MainListsTest, SignalListTakesTheRecordOfTheDate) {
  Find("600000")->LastDay()->zx[4] = 1010101;
  Find("000001")->LastDay()->zx[4] = 9010901;
  // A record of the date is missing; later ones exist.
  TStock* gap = Find("600036");
  gap->DeleteDay(kMainListsDate);
  gap->AppendDay(gap->Code(), kMainListsDate + 1)->base.close = 5;
  frm_->ShowListInMode(kModeList, kMainListsDate);
  frm_->RunSignalList(0);
  EXPECT_EQ(Codes(), std::vector<std::string>{"600000"});
  frm_->RunSignalList(3);
  EXPECT_EQ(Codes(), std::vector<std::string>{"000001"});
  EXPECT_EQ(frm_->ViewMode(), kModeList);
}

// 智能选股 passes over the other markets' entries: they have no code to list.
TEST_F(MainListsTest, MacdSelectionListsOnlyStocksWithACode) {
  TSearchServices services;
  services.SmartSelectStock = [] { return TSmartSelectConditions{1, 1, 1}; };
  SetSearchServices(services);
  (void)GetStockManager().AddOrUpdate("hk00700", "外盘", 5);
  for (const auto& s : GetStockManager().Stocks()) {
    s->ClearAllData();
    AddDays(*s, 60);
  }
  frm_->RunMacdSelection();
  EXPECT_EQ(Codes(), (std::vector<std::string>{"000001", "000002", "600000", "600036"}));
}

TEST_F(MainListsTest, MacdSelectionStopsAndKeepsItsHits) {
  TSearchServices services;
  services.SmartSelectStock = [] { return TSmartSelectConditions{1, 1, 1}; };
  SetSearchServices(services);
  auto refill = [] {
    for (const auto& s : GetStockManager().Stocks()) {
      s->ClearAllData();
      AddDays(*s, 60);
    }
  };
  refill();
  frm_->ShowStockChart("000001");
  // The stop button is pressed while the scan runs; the question answered Yes.
  PostThreadTask([this] {
    script_.AnswerBox(kIdYes);
    frm_->AskStopSearch();
  });
  frm_->RunMacdSelection();
  const auto hits = Codes();
  ASSERT_FALSE(hits.empty());
  EXPECT_LT(hits.size(), static_cast<size_t>(GetStockManager().Count()));
  EXPECT_EQ(hits.front(), GetStockManager().Items(0)->CodeText());
  EXPECT_FALSE(frm_->ScanRunning());

  // Unstopped: every rising stock passes; each but the current one keeps
  // one record.
  refill();
  frm_->RunMacdSelection();
  EXPECT_EQ(Codes().size(), 4u);
  for (const auto& s : GetStockManager().Stocks()) {
    if (s->CodeText() != "000001") {
      EXPECT_LE(s->DayCount(), 1) << s->CodeText();
    }
  }
  EXPECT_GT(Find("000001")->DayCount(), 1);
}

class MainListsFakeSelect : public TQaSelectFrm {
 public:
  std::function<void(TSearchResultList&)> run;
  bool AskConditions() override { return true; }
  bool Search(TSearchResultList& list, int) override {
    run(list);
    return true;
  }
  void SetOnProgress(TSearchProgressEvent h) override { progress = std::move(h); }
  bool NewestChosen() const override { return false; }
  int32_t DataDate() const override { return kMainListsDate; }
  TSearchProgressEvent progress;
};

TEST_F(MainListsTest, ScansAreGuardedAndAlwaysCleanUp) {
  MainListsFakeSelect select;
  TSearchServices services;
  services.QaSelectFrm = [&] { return &select; };
  SetSearchServices(services);
  frm_->ShowStockChart("600000");

  // A second producer during a scan is refused; the progress callback runs.
  select.run = [&](TSearchResultList& list) {
    list.push_back(Find("000002"));
    frm_->ShowBoardList(100);
    frm_->RunSignalList(2);
    int pos = 3;
    select.progress(10, pos);
    EXPECT_EQ(pos, 3);
    EXPECT_EQ(frm_->StatusPanelText(3), "30%");
  };
  frm_->RunTrendCombination(0);
  EXPECT_EQ(Codes(), std::vector<std::string>{"000002"});
  EXPECT_EQ(frm_->StatusPanelText(3), "") << "the percentage goes with the bar";
  // The memory of every stock but the current one is released.
  for (const auto& s : GetStockManager().Stocks()) {
    if (s->CodeText() == "600000") {
      EXPECT_EQ(s->DayCount(), 3);
    } else {
      EXPECT_LE(s->DayCount(), 1) << s->CodeText();
    }
  }

  // A throwing search still ends the progress and shows the list.
  // Closing the window meanwhile stops the scan and closes after it (the
  // exit question answered yes, the timed exit picture left out).
  ShutdownHooks().confirm_exit = [] { return true; };
  ShutdownHooks().show_exit_picture = nullptr;
  frm_->Show();
  select.run = [&](TSearchResultList&) {
    frm_->Close();
    EXPECT_TRUE(frm_->Visible());
    EXPECT_TRUE(frm_->StopRequested());
    throw std::runtime_error("broken");
  };
  frm_->ShowStockChart("600000");
  frm_->RunTrendCombination(1);
  EXPECT_FALSE(frm_->ScanRunning());
  EXPECT_FALSE(frm_->Visible());
  EXPECT_EQ(frm_->ViewMode(), kModeList);
  EXPECT_TRUE(Codes().empty());

  // A missing search is the not-available path; the list stays.
  SetSearchServices({});
  frm_->ShowBoardList(1);
  script_.AnswerBox(kIdOk);
  frm_->RunRsiSearch();
  EXPECT_EQ(script_.Log().back().text.rfind("该功能暂未提供：", 0), 0u);
  EXPECT_EQ(Codes().size(), 2u);
}

TEST_F(MainListsTest, DeletingTheShownStockLetsEveryViewGo) {
  frm_->Show();
  frm_->ShowStockChart("600000");
  frm_->SetViewMode(kModeDayData);
  frm_->SetViewMode(kModeKline);
  screen_.UpdateAll();
  script_.AnswerBox(kIdYes);
  frm_->DeleteCurrentStockData();
  EXPECT_EQ(Find("600000"), nullptr);
  EXPECT_NE(frm_->CurrentCode(), "600000");
  EXPECT_EQ(dir_.Read("MyStock.dat"), "000001\r\n600036\r\n");
  // Every view is shown and painted again without the freed stock.
  for (int mode : {kModeKline, kModeDayData, kModeList, kModeFourCharts, kModeKline}) {
    frm_->SetViewMode(mode);
    screen_.UpdateAll();
  }
  // No answer: nothing deleted.
  script_.AnswerBox(kIdNo);
  const std::string code = frm_->CurrentCode();
  frm_->DeleteCurrentStockData();
  EXPECT_NE(Find(code.c_str()), nullptr);
}

TEST_F(MainListsTest, DialogListsRunOnOkOnly) {
  std::optional<double> percent;
  TListCommandHooks hooks;
  hooks.forecast_percent = [&](bool) { return percent; };
  SetListCommandHooks(hooks);
  std::optional<int> days;
  TSearchServices services;
  services.DownPriceDays = [&] { return days; };
  SetSearchServices(services);
  TStock* a = Find("600000");
  a->LastDay()->zx[4] = 9000000;
  a->LastDay()->zx[2] = a->LastDay()->base.close - 1;
  frm_->ShowBoardList(3);
  const auto before = Codes();
  frm_->RunForecastList(0);  // cancelled
  frm_->RunDownDaysList();
  EXPECT_EQ(Codes(), before);

  percent = 0.0;
  frm_->RunForecastList(0);
  EXPECT_EQ(Codes(), std::vector<std::string>{"600000"});
  // Down days: three records without a sell level pass, four are too many.
  frm_->ShowStockChart("600000");
  days = 3;
  frm_->RunDownDaysList();
  EXPECT_EQ(Codes().size(), 4u);
  days = 4;
  frm_->RunDownDaysList();
  EXPECT_TRUE(Codes().empty());
}

// The 碧波通宝 entries reach the search subsystem's flows with their kind
// and period set ("自定义" the periods the user ticks); a filled list shows,
// a cancelled dialog leaves the list as it was.
TEST_F(MainListsTest, DywqEntriesReachTheHighLowFlows) {
  const TSearchServices saved = SearchServices();
  std::vector<std::string> calls;
  bool fill = true;
  TSearchServices services = saved;
  const auto put = [&](const std::string& call, TSearchResultList& list) {
    calls.push_back(call);
    if (!fill) return false;
    list.assign(1, GetStockManager().FindStockByIntCode(600000));
    return true;
  };
  services.HLSignalFlows.BaseSearch = [&](int kind, int set, TSearchResultList& list) {
    return put("base " + std::to_string(kind) + " " + std::to_string(set), list);
  };
  services.HLSignalFlows.List = [&](int kind, TSearchResultList& list) { return put("list " + std::to_string(kind), list); };
  services.HLSignalFlows.AdvancedSearch = [&](int kind, TSearchResultList& list) {
    return put("advanced " + std::to_string(kind), list);
  };
  services.HLSignalFlows.AdvancedExport = [&](int kind) {
    calls.push_back("export " + std::to_string(kind));
    return true;
  };
  services.HLSignalFlows.LevelCounts = [&](int kind) {
    calls.push_back("counts " + std::to_string(kind));
    return true;
  };
  SetSearchServices(services);
  for (const char* entry : {"mBaseSearch_H_ZDY", "mBaseSearch_L_ZDY", "mBaseSearch_H_W", "mStockList_L",
                            "mAdvanceSearch_H", "mAdvanceSearch_L_R", "mStockStat_UD_H"}) {
    ASSERT_TRUE(frm_->RunCommand(entry)) << entry;
  }
  EXPECT_EQ(calls, (std::vector<std::string>{"base 1 0", "base 2 0", "base 1 2", "list 2", "advanced 1", "export 2",
                                             "counts 1"}));
  EXPECT_EQ(Codes(), std::vector<std::string>{"600000"});
  fill = false;
  frm_->ShowBoardList(1);
  const std::vector<std::string> before = Codes();
  ASSERT_TRUE(frm_->RunCommand("mAdvanceSearch_L"));  // cancelled: the list stays
  EXPECT_EQ(Codes(), before);
  SetSearchServices(saved);
}

TEST_F(MainListsTest, StyleEntriesApplyTheStyleToTheAnalysisList) {
  frm_->FeatureItemsIdle();  // the items start: "版面列表" gets its entries
  const TXMLGridStyleDataSet* styles = ProcessGridStyles();
  ASSERT_NE(styles, nullptr);
  const int count = styles->StyleCount();
  ASSERT_GE(count, 3);
  TMenuItem* list_menu = frm_->MainMenuItem("mGridStyle");
  ASSERT_NE(list_menu, nullptr);
  ASSERT_EQ(list_menu->Count(), count);
  frm_->SetRealTimeState(1);
  frm_->ShowBoardList(1);
  auto& analysis = dynamic_cast<TStockAnalyseDataListView&>(ListView());

  // The main menu's entry and the real-time popup's (after its two fixed
  // entries) select the style of the analysis list.
  TPopupMenu& popup = frm_->ListPopup(true);
  popup.Popup(10, 10, &screen_);
  TMenuItem* entries = popup.Items().Find("版面风格");
  ASSERT_NE(entries, nullptr);
  ASSERT_EQ(entries->Count(), 2 + count);
  EXPECT_EQ(entries->Items(0)->Tag(), -1);
  EXPECT_EQ(entries->Items(1)->Tag(), -1);
  EXPECT_EQ(entries->Items(2)->Caption(), styles->GetStyle(0).Name());
  struct Case {
    TMenuItem* entry;
    int style;
  } cases[] = {{list_menu->Items(2), 2}, {entries->Items(2 + 1), 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    frm_->SetRealTimeState(1);
    c.entry->Click();
    EXPECT_EQ(frm_->RealTimeState(), 0);
    EXPECT_EQ(analysis.GetGridStyle(), c.style);
    EXPECT_EQ(GetSysConfig().IniFile().ReadInteger("Setting", "GridStyleIndex", -1), c.style);
  }
  // The check marks follow the analysis state and the index.
  frm_->FeatureItemsIdle();
  EXPECT_TRUE(list_menu->Items(1)->Checked());
  EXPECT_FALSE(list_menu->Items(2)->Checked());
}

TEST_F(MainListsTest, AStockPickedInTheMultiChartListEndsPaging) {
  frm_->FeatureItemsIdle();
  frm_->ShowStockChart("000001");
  frm_->StepStock(1);  // not in the list: the stock-manager order
  ASSERT_TRUE(frm_->PagingFlag());
  TBaseView* multi = frm_->View(TMainView::kMultiChart);
  ASSERT_NE(multi, nullptr);
  ASSERT_TRUE(multi->GetOnSelectStock());
  multi->GetOnSelectStock()(*multi, "600036");
  EXPECT_FALSE(frm_->PagingFlag());
  EXPECT_EQ(frm_->CurrentCode(), "600036");
}

TEST_F(MainListsTest, LevelDialogOkRedrawsBothChartViews) {
  frm_->Show();
  frm_->SetViewMode(kModeKline);
  auto* chart_view = dynamic_cast<TBaseImageView*>(frm_->View(TMainView::kKlineStock));
  ASSERT_NE(chart_view, nullptr);
  ASSERT_TRUE(chart_view->HasCharts());
  TStockImage& chart = chart_view->ActiveChart();
  ASSERT_GT(chart.Width(), 20);
  ASSERT_GT(chart.Height(), 20);
  // A mark in the chart's picture: a redraw paints the picture over.
  const int x = chart.Width() / 2;
  const int y = chart.Height() / 2;
  constexpr TColor kMark = 0x00FF00FF;
  struct Case {
    const char* command;
    bool ok;
  } cases[] = {{"mShowHigh", true}, {"mShowLow", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    chart.Bitmap().SetPixel(x, y, kMark);
    script_.AnswerForm([&c](TCustomForm& form) {
      auto& dialog = dynamic_cast<TFrmDYWQ_SZJB&>(form);
      if (c.ok) {
        dialog.SetAll(false);
        dialog.OkClicked();
      } else {
        form.SetModalResult(kMrCancel);
      }
    });
    const TMainCommand* command = FindMainCommand(c.command);
    ASSERT_NE(command, nullptr);
    (*command)(*frm_, 0);
    EXPECT_EQ(chart.Bitmap().Pixel(x, y) != kMark, c.ok);
  }
  EXPECT_EQ(LevelSignalShowFlags(1)[0], 0);
  EXPECT_EQ(LevelSignalShowFlags(2)[0], 1);
  ShowAllLevelSignals();
  TFrmDYWQ_SZJB::Free();
}

TEST_F(MainListsTest, ListPopupsFollowTheState) {
  frm_->ShowBoardList(1);
  TPopupMenu& analysis = frm_->ListPopup(false);
  EXPECT_EQ(analysis.Name(), "PopupMenu3");
  EXPECT_NE(analysis.Items().Find("显示最新数据"), nullptr);
  EXPECT_EQ(frm_->ListPopup(true).Items().Find("显示最新数据"), nullptr);
  EXPECT_EQ(analysis.Items().Find("删除选中股票从当前板块")->Action(), frm_->Actions().Find("actZXG_DEL"));
  analysis.Popup(10, 10, &screen_);
  const TMenuItem* styles = analysis.Items().Find("版面风格");
  ASSERT_GE(styles->Count(), 3);
  EXPECT_EQ(styles->Items(0)->Caption(), "实时");
  EXPECT_EQ(styles->Items(1)->Tag(), -1);
  EXPECT_TRUE(styles->Items(2)->Checked());
}

}  // namespace
}  // namespace qa::app
