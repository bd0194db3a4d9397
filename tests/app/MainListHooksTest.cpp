// The list commands' windows and the chart commands of other units as the
// product registers them: the short-line region submenus in the main menu
// and three popups, the newest message and the message list, the 方圆
// display settings, the forecast bars and the level visibility; against
// the quote test server the history download request, the message list's
// day list and the minute/day split of 更新数据.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "app/ListCommands.h"
#include "app/MainFrm.h"
#include "app/MainMenuTable.h"
#include "app/MainViews.h"
#include "app/OptionFrms.h"
#include "app/PopupMenus.h"
#include "app/SignalOptionFrms.h"
#include "app/Shutdown.h"
#include "app/Startup.h"
#include "app/DownloadFrms.h"
#include "chart/SearchServices.h"
#include "core/Globals.h"
#include "core/Period.h"
#include "core/Stock.h"
#include "core/StockManager.h"
#include "core/settings/ConfigFile.h"
#include "platform/Clock.h"
#include "platform/Conventions.h"
#include "platform/IniFile.h"
#include "platform/Loop.h"
#include "platform/gfx/ComCtrls.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Menus.h"
#include "platform/gfx/Screen.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/ListControls.h"
#include "platform/gfx/TreeView.h"
#include "quote/ChartRequests.h"
#include "quote/DataManager.h"
#include "quote/GlobalAccessors.h"
#include "quote/DataProcessing.h"
#include "quote/MessageManage.h"
#include "quote/QuoteStores.h"
#include "quote/ServerInfoList.h"
#include "quote/Socket.h"
#include "quote/StockServiceThread.h"
#include "tests/support/InfoScript.h"
#include "tests/support/QuoteTestFixture.h"
#include "tests/support/TempDir.h"
#include "views/ImageView.h"
#include "views/StockMessageFrm.h"
#include "views/StockMessageManageFrm.h"

namespace qa::app {
namespace {

// The day that stock records, messages and the fake clocks share. As a yyyymmdd integer it can be
// stepped back by plain subtraction only within the month: 20240628 - 1 gives 20240627, a real
// date, which the newest-message test relies on.
constexpr int32_t kMainListHooksDate = 20240628;

// Builds a message stamped 09:30 of the given day: the day number plus 9.5/24 of a day. The date
// conversion is dereferenced unchecked, so ymd must be a valid date. The title is repeated inside
// the content, which keeps messages distinguishable in the shown text.
RDataRecord_STK_XX MainListHooksMessage(int32_t id, int32_t ymd, int32_t kind, const char* title) {
  RDataRecord_STK_XX r;
  r.Id = id;
  r.StockCode = 600000;
  r.DateTime = *conv::YmdToDate(ymd) + 9.5 / 24;
  r.Kind = kind;
  r.Title = title;
  r.Content = std::string("内容") + title;
  r.Source = "来源";
  return r;
}

// Puts a message straight into a channel's day store, with no server involved. The store receives
// its own heap copy, so callers may pass a temporary.
void MainListHooksAdd(int channel, const RDataRecord_STK_XX& r) {
  TStockMessageManage& day = GetDayMessages(channel);
  // Only the first message dates the store; later ones leave the list date alone. A store first
  // filled with yesterday's message is therefore a store of yesterday.
  if (day.Count() == 0) day.SetListDate(r.DateTime);
  (void)day.AddMessage(std::make_unique<RDataRecord_STK_XX>(r));
}

// Fixture without a connection: the frame gets a null service thread, so its commands have to work
// from the local stores. The members are built before the constructor body runs, which is why the
// temp directory, clock, loop and screen are ready when the body starts the application up.
class MainListHooksTest : public ::testing::Test {
 protected:
  MainListHooksTest() {
    // Written before StartUp, so that the settings file is already in place when the start-up
    // runs.
    dir_.Write("QaStock.ini", "[Server]\nAutoConnect=0\n");
    StartUp(false);
    RegisterBuiltInMainViews();
    for (const char* code : {"000001", "600000", "600036"}) {
      TStock* s = GetStockManager().AddOrUpdate(code, std::string("S") + code, 0);
      RDataRecord_STK_DAY* d = s->AppendDay(s->Code(), kMainListHooksDate);
      // A flat day, with open, high, low and close all equal, is enough for a stock to have a
      // chart.
      d->base.close = d->base.open = d->base.high = d->base.low = 1000;
    }
    frm_ = std::make_unique<TMainFrm>(&screen_, nullptr, &servers_);
    frm_->SetBounds(0, 0, 1200, 760);
    frm_->ShowStockChart("600000");
    // A dialog for which no answer was scripted fails the test, so tests that expect no window
    // need no further guard.
    script_.SetOnUnscripted([](const std::string& what) { ADD_FAILURE() << "unscripted " << what; });
  }
  ~MainListHooksTest() override {
    // The frame goes first, while the screen, server list and global stores it works with still
    // exist. Left to the member destructors it would outlive the stores cleared below.
    frm_.reset();
    SetSearchServices({});
    // The view factories are registered process-wide, so they are taken back here and do not leak
    // into the next test.
    for (int i = 0; i < kMainViewCount; ++i) RegisterMainViewFactory(static_cast<TMainView>(i), nullptr);
    ShutDown();
    ClearMessageStores();
    FreeDataManager();
    FreeQuoteStores();
    GetStockManager().ClearStocks();
  }
  // Looks up a chart popup entry by its captions joined with "/", from the top level down; a
  // failed lookup reports the path.
  TMenuItem& PopupItem(const char* path) const {
    TMenuItem* item = frm_->ChartPopup("mImagePopupMenu")->Items().FindPath(path);
    EXPECT_NE(item, nullptr) << path;
    return *item;
  }

  test::TempDir dir_{true};
  FakeClock clock_{*conv::YmdToDate(kMainListHooksDate) + 10.0 / 24};
  // Declared after the clock it refers to, so it is destroyed before that clock.
  ScopedClock scoped_{clock_};
  MessageLoop loop_;
  TScreen screen_{1280, 800};
  TServerInfoList servers_;
  DialogScript script_;
  std::unique_ptr<TMainFrm> frm_;
};

// Checks that four menus carry the same pair of submenus, then clicks through one of them to see
// the tag reach the search dialog and the dialog's result reach the window's list.
TEST_F(MainListHooksTest, ShortLineRegionSubmenusFillTheMainMenuAndThreePopups) {
  std::vector<std::string> asked;
  TSearchServices services;
  services.ShowDialog = [&](std::string_view name, int tag, TSearchResultList& list) {
    asked.push_back(std::string(name) + " " + std::to_string(tag));
    // The order is not that of the codes, so the last check also shows that the list keeps the
    // order the dialog gave.
    list = {GetStockManager().FindStockByCode("600036"), GetStockManager().FindStockByCode("000001")};
    return true;
  };
  // The callback refers to a local of this test; the fixture's destructor drops it after the test
  // body has ended, so nothing may run a search in between.
  SetSearchServices(services);
  (void)frm_->FormManager();  // the items fill the run-time submenus

  struct Place {
    const char* what;
    TMenuItem* strong;
    TMenuItem* weak;
  };
  TMenuItem& image = frm_->ChartPopup("mImagePopupMenu")->Items();
  const Place places[] = {
      {"main menu", frm_->MainMenuItem("mniStockSeek_DX_QS"), frm_->MainMenuItem("mniStockSeek_DX_RS")},
      {"chart popup", image.FindPath("股票搜索/短线强势区域股票搜索"), image.FindPath("股票搜索/短线超跌区域股票搜索")},
      {"analysis list popup", frm_->ListPopup(false).Items().FindPath("股票搜索/短线强势区域股票搜索"),
       frm_->ListPopup(false).Items().FindPath("股票搜索/短线超跌区域股票搜索")},
      {"real-time list popup", frm_->ListPopup(true).Items().FindPath("股票搜索/短线强势区域股票搜索"),
       frm_->ListPopup(true).Items().FindPath("股票搜索/短线超跌区域股票搜索")},
  };
  for (const Place& p : places) {
    SCOPED_TRACE(p.what);
    // The null and count checks are fatal because the lines after them dereference the entries and
    // index into them.
    ASSERT_NE(p.strong, nullptr);
    ASSERT_NE(p.weak, nullptr);
    ASSERT_EQ(p.strong->Count(), 2);
    ASSERT_EQ(p.weak->Count(), 2);
    EXPECT_EQ(p.strong->Items(0)->Caption(), "强势率");
    EXPECT_EQ(p.weak->Items(0)->Caption(), "弱势率");
    const TMenuItem& days = *p.weak->Items(1);
    EXPECT_EQ(days.Caption(), "天数");
    ASSERT_EQ(days.Count(), 4);
    EXPECT_EQ(days.Items(0)->Caption(), "全部");
    // Tags do not follow the position: the first entry carries 1003, while the fourth carries
    // 1002.
    EXPECT_EQ(days.Items(0)->Tag(), 1003);
    EXPECT_EQ(days.Items(3)->Tag(), 1002);
    EXPECT_EQ(p.strong->Items(0)->Items(1)->Tag(), 2000);
  }
  // 超跌 › 弱势率 › 周 of the real-time list's popup: the dialog's list shown.
  places[3].weak->Items(0)->Items(2)->Click();
  // Entry 2 of the weak rate submenu arrives as tag 3001, where entry 1 of the strong one carries
  // 2000. A single element also proves that one click asked once.
  EXPECT_EQ(asked, std::vector<std::string>{"TFrmDX_QS_RS 3001"});
  EXPECT_EQ(frm_->ViewMode(), kModeList);
  EXPECT_EQ(frm_->GetListCodes(), (std::vector<std::string>{"600036", "000001"}));
}

TEST_F(MainListHooksTest, NewestMessageShowsOnlyWhenDatedToday) {
  std::vector<std::string> shown;
  // Scripts the answer for one form. A window of another type is recorded by its caption, so a
  // wrong dialog shows up in the text comparison instead of passing unnoticed.
  auto record = [&] {
    script_.AnswerForm([&](TCustomForm& form) {
      auto* window = dynamic_cast<TStockMessageFrm*>(&form);
      shown.push_back(window != nullptr ? window->CopyText() : "other form " + form.Caption());
      form.SetModalResult(kMrCancel);
    });
  };
  // Nothing held, then only yesterday's: nothing opens.
  ASSERT_TRUE(frm_->RunCommand("ActionGetNewestStockMessage"));
  MainListHooksAdd(kMessageChannelInfo, MainListHooksMessage(1, kMainListHooksDate - 1, 3, "昨天"));
  ASSERT_TRUE(frm_->RunCommand("ActionGetNewestStockMessage"));
  // An empty log means that neither of the two commands above opened a dialog.
  EXPECT_TRUE(script_.Log().empty());

  // A hint of today in the other store: only the hint command shows it.
  MainListHooksAdd(kMessageChannelHints, MainListHooksMessage(5, kMainListHooksDate, 0, "提示"));
  // No answer is scripted yet, so a window opened here would be reported as well as fail the next
  // check.
  ASSERT_TRUE(frm_->RunCommand("ActionGetNewestStockMessage"));
  EXPECT_TRUE(shown.empty());
  record();
  ASSERT_TRUE(frm_->RunCommand("mNewestOperateRemind"));
  ASSERT_EQ(shown.size(), 1u);
  // Only the start is compared: the title followed by a line break. What comes after it is left
  // open.
  EXPECT_EQ(shown[0].substr(0, std::string("提示\r\n").size()), "提示\r\n");
  // The window still exists after it was closed with a cancel result.
  ASSERT_NE(NewestMessageWindowIfAny(), nullptr);
}

TEST_F(MainListHooksTest, MessageListOfflineShowsTheDayStoreOfItsKind) {
  MainListHooksAdd(kMessageChannelInfo, MainListHooksMessage(7, kMainListHooksDate, 3, "新闻一"));
  MainListHooksAdd(kMessageChannelHints, MainListHooksMessage(8, kMainListHooksDate, 0, "提示一"));
  // Both stores are filled before either command runs, so a command reading the wrong store would
  // select the other title.
  for (const auto& [command, kind, first] : {std::tuple{"ActionGetStockMessage", 0, "新闻一"},
                                             std::tuple{"mAllOperateRemind", 1, "提示一"}}) {
    SCOPED_TRACE(command);
    std::string selected;
    // Neither expected kind is -1. If the form never opens, or the callback returns early at its
    // ASSERT, which leaves only the callback, the comparison below still fails.
    int shown_kind = -1;
    script_.AnswerForm([&](TCustomForm& form) {
      auto* window = dynamic_cast<TStockMessageManageFrm*>(&form);
      ASSERT_NE(window, nullptr);
      shown_kind = window->MessageKind();
      selected = window->Tree().Selected() != nullptr ? window->Tree().Selected()->Text() : "";
      form.SetModalResult(kMrCancel);
    });
    ASSERT_TRUE(frm_->RunCommand(command));
    EXPECT_EQ(shown_kind, kind);
    EXPECT_EQ(selected, first);
  }
  EXPECT_NE(MessageListWindowIfAny(), nullptr);  // made once, kept
}

TEST_F(MainListHooksTest, ChartCommandsRunTheirDialogs) {
  // 设置dozu图 (menu, tool button): OK writes the five levels.
  script_.AnswerForm([](TCustomForm& form) {
    auto* dialog = dynamic_cast<TSetDisplayRsiFrm*>(&form);
    ASSERT_NE(dialog, nullptr);
    // The dialog counts from 0 and the settings keys from 1: box 0 is stored as QaRsiVisible1.
    dialog->Visible(0).SetChecked(false);
    form.SetModalResult(kMrOk);
  });
  ASSERT_TRUE(frm_->RunCommand("actRODO_SZ"));
  // The defaults are the opposite of the expected values, so a key that was never written fails
  // the check too.
  EXPECT_FALSE(GetSysConfig().IniFile().ReadBool("StockParamCondition", "QaRsiVisible1", true));
  EXPECT_TRUE(GetSysConfig().IniFile().ReadBool("StockParamCondition", "QaRsiVisible2", false));

  // 预测数据: the forecast dialog's entries go to the K-line view; 清除 drops them.
  auto& kline = dynamic_cast<TBaseImageView&>(*frm_->View(TMainView::kKlineStock));
  script_.AnswerForm([](TCustomForm& form) {
    EXPECT_NE(dynamic_cast<TFrmMNSJ*>(&form), nullptr) << form.Caption();
    form.SetModalResult(kMrOk);
  });
  PopupItem("预测数据/添加预测数据").Click();
  EXPECT_TRUE(kline.HasSimulation());
  PopupItem("预测数据/清除预测数据").Click();
  EXPECT_FALSE(kline.HasSimulation());

  // The hidden level entries open the level dialog of their side.
  for (const auto& [path, side] : {std::pair{"碧波通宝显示设置/设置高点可见", 1}, {"碧波通宝显示设置/设置低点可见", 2}}) {
    // Zero matches neither side, so a dialog that did not open is caught.
    int seen_side = 0;
    script_.AnswerForm([&](TCustomForm& form) {
      auto* dialog = dynamic_cast<TFrmDYWQ_SZJB*>(&form);
      ASSERT_NE(dialog, nullptr);
      seen_side = dialog->Side();
      form.SetModalResult(kMrCancel);
    });
    PopupItem(path).Click();
    EXPECT_EQ(seen_side, side) << path;
  }
  // No scripted answer is left over, so the expected dialogs all really came up.
  EXPECT_EQ(script_.Pending(), 0u);
}

// ---- against the quote test server ----

class RecordingUpdateSink final : public IChartRequestSink {
 public:
  bool IsConnected() override { return true; }
  HWND MainWindow() override { return 0; }
  void RequestDayData(HWND, std::string_view, int32_t kind, int32_t, int32_t, int32_t) override {
    // Kept in order of arrival, because the test looks at the kind of the first request.
    day_kinds.push_back(kind);
  }
  void RequestMinuteBarsSince(HWND, std::string_view, bool, uint8_t) override { ++minute_requests; }
  void RequestRealTime(HWND, std::string_view) override {}
  void RequestMinuteTrendIfStale(HWND, std::string_view) override {}
  void RequestMinuteTrend(HWND, std::string_view) override {}
  void RequestPastTicks(TPastTickTarget*, int32_t, int16_t, int32_t) override {}
  void RequestStrategyList(HWND, uint16_t, int32_t, int32_t, int32_t) override {}
  std::vector<int32_t> day_kinds;
  int minute_requests = 0;
};

class RecordingUpdateService final : public IImageViewService {
 public:
  bool Connected() override { return true; }
  void RequestQuote(const std::string&) override {}
  void RequestDistribution() override {}
  void RequestRealTimeList(const std::string&) override {}
  IChartRequestSink& Sink() override { return sink; }
  // Held by value: assigning a fresh sink clears the records while the reference handed out by
  // Sink() stays valid.
  RecordingUpdateSink sink;
};

// Fixture with a live connection to the local test server. The work is done in SetUp rather than
// the constructor because fatal assertions need a function they can return from.
class MainListHooksServerTest : public test::QuoteServerTest {
 protected:
  MainListHooksServerTest() : QuoteServerTest(*conv::YmdToDate(kMainListHooksDate) + 10.0 / 24) {}
  void SetUp() override {
    // A fatal failure in the base would otherwise only leave the base's own SetUp, and this one
    // would carry on.
    ASSERT_NO_FATAL_FAILURE(QuoteServerTest::SetUp());
    dir_.Write("QaStock.ini", "[Server]\nAutoConnect=0\n");
    StartUp(false);
    RegisterBuiltInMainViews();
    TStock* s = GetStockManager().AddOrUpdate("600000", "浦发银行", 0);
    RDataRecord_STK_DAY* d = s->AppendDay(s->Code(), kMainListHooksDate);
    d->base.close = d->base.open = d->base.high = d->base.low = 1000;
    // Window, host and port are set before the thread starts and connects.
    thread_.SetDefaultWindow(rec_.window);
    thread_.SetHost("127.0.0.1");
    thread_.SetPort(server_.tcp_port());
    ASSERT_TRUE(thread_.Start());
    thread_.Connect(rec_.window);
    // The connection is made asynchronously, so the loop is pumped until it stands; the frame is
    // created only then.
    ASSERT_TRUE(test::PumpUntil(loop_, [&] { return thread_.IsConnected(); }));
    frm_ = std::make_unique<TMainFrm>(&screen_, &thread_, &servers_);
    frm_->SetBounds(0, 0, 1200, 760);
  }
  void TearDown() override {
    // The frame holds a pointer to the thread, so it goes before the thread is stopped; the thread
    // is joined before its server stops. GoogleTest calls TearDown even after a failed SetUp, when
    // the frame may still be null, and resetting it is then harmless.
    frm_.reset();
    thread_.StopAndJoin();
    server_.Stop();
    for (int i = 0; i < kMainViewCount; ++i) RegisterMainViewFactory(static_cast<TMainView>(i), nullptr);
    ShutDown();
    ClearMessageStores();
    FreeDataManager();
    FreeQuoteStores();
    GetStockManager().ClearStocks();
  }

  test::TempDir dir_{true};
  TScreen screen_{1280, 800};
  TServerInfoList servers_;
  TStockServiceThread thread_{std::make_unique<TTcpSocket>(), std::make_unique<TStockProtocols_CLIENT_A>()};
  // One message and one hint with different titles, so a test can tell which of the two replies a
  // window was opened with.
  test::InfoScript info_{server_,
                         {.servers = {},
                          .messages = {{31, 600000, kMainListHooksDate, 93000, 3, "新闻", "正文", "来源"}},
                          .hints = {{41, 0, kMainListHooksDate, 94000, 0, "提示", "正文", "来源"}},
                          .news = {}}};
  DialogScript script_;
  std::unique_ptr<TMainFrm> frm_;
};

// Replaces the K-line view's service with a recorder and runs 更新数据 over combinations of view mode
// and chart period. With the 5-minute period set, the chart mode must ask for minute bars, but the
// minute view must ask for day data of kind 1.
TEST_F(MainListHooksServerTest, UpdateDataAsksMinuteBarsOnlyForAMinuteChartInModeZero) {
  auto& kline = dynamic_cast<TImageDisplayBaseView&>(*frm_->View(TMainView::kKlineStock));
  RecordingUpdateService service;
  kline.SetService(&service);
  const uint8_t five_minutes = static_cast<uint8_t>(MinutePeriodCode(5));
  struct Case {
    const char* what;
    int mode;
    uint8_t period;
    bool minute_bars;
  };
  const Case cases[] = {
      {"day chart", kModeKline, 0, false},
      {"5-minute chart", kModeKline, five_minutes, true},
      {"minute view, 5-minute chart behind", kModeMinute, five_minutes, false},
      {"minute view, day chart behind", kModeMinute, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    frm_->ShowStockChart("600000");
    frm_->SetChartPeriod(c.period);
    // Set last, so that the mode of the case is the one in force when the update runs, whatever
    // showing the stock and changing the period did to it.
    frm_->SetViewMode(c.mode);
    // Showing the chart and switching period or mode may send requests of their own; starting
    // afresh here leaves only those of the update.
    service.sink = RecordingUpdateSink{};
    frm_->UpdateStockData();
    EXPECT_EQ(service.sink.minute_requests > 0, c.minute_bars);
    // Together with the line above this demands one sort of request and excludes the other.
    EXPECT_EQ(!service.sink.day_kinds.empty(), !c.minute_bars);
    // front() on an empty vector is undefined, and the check above does not stop the test.
    if (!c.minute_bars && !service.sink.day_kinds.empty()) {
      EXPECT_EQ(service.sink.day_kinds.front(), 1);
    }
  }
  // The recorder is a local, while the view lives on until TearDown, so it must be unhooked before
  // the test returns.
  kline.SetService(nullptr);
}

TEST_F(MainListHooksServerTest, HistoryDownloadAsksTheWholeMarketOfTheChosenKindAndDates) {
  script_.AnswerForm([](TCustomForm& form) {
    auto* dialog = dynamic_cast<TFrmGPSJXZRQ*>(&form);
    ASSERT_NE(dialog, nullptr);
    // The chosen index becomes the first field of the request: 3 with the two dates below gives
    // "3,0,20240603,20240628,0".
    dialog->cbbDataType().SetItemIndex(3);  // 短线
    dialog->dtpStartDate().SetDateTime(*conv::YmdToDate(20240603));
    dialog->dtpEndDate().SetDateTime(*conv::YmdToDate(20240628));
    form.SetModalResult(kMrOk);
  });
  // As the user picks it: 数据 › 下载历史数据.
  TMenuItem* entry = frm_->Menu().Items().FindPath("数据/下载历史数据");
  ASSERT_NE(entry, nullptr);
  entry->Click();
  // The request travels through the service thread to the server, so it is waited for rather than
  // checked at once.
  ASSERT_TRUE(test::PumpUntil(loop_, [&] {
    for (const test::ReceivedFrame& f : server_.frames()) {
      if (f.payload.find("3,0,20240603,20240628,0") != std::string::npos) return true;
    }
    return false;
  }));

  // Cancelled: nothing more is asked.
  const size_t before = server_.frame_count();
  script_.AnswerForm([](TCustomForm& form) { form.SetModalResult(kMrCancel); });
  ASSERT_TRUE(frm_->RunCommand("mDownLoadHistoryData"));
  EXPECT_EQ(server_.frame_count(), before);
}

TEST_F(MainListHooksServerTest, MessageListAsksTheDayListAndOpensWithTheReply) {
  std::vector<std::string> selected;
  // Both answers are queued up front, one for each command run below, and are used up in order.
  for (int i = 0; i < 2; ++i) {
    script_.AnswerForm([&](TCustomForm& form) {
      auto* window = dynamic_cast<TStockMessageManageFrm*>(&form);
      ASSERT_NE(window, nullptr);
      selected.push_back(window->Tree().Selected() != nullptr ? window->Tree().Selected()->Text() : "");
      form.SetModalResult(kMrCancel);
    });
  }
  ASSERT_TRUE(frm_->RunCommand("ActionGetStockMessage"));
  EXPECT_TRUE(selected.empty());  // opens with the reply, not before
  // Pumping delivers the server's reply, and with it the window; the scripted answer then closes
  // it and records the selected title.
  ASSERT_TRUE(test::PumpUntil(loop_, [&] { return selected.size() == 1; }));
  EXPECT_EQ(selected[0], "新闻");
  ASSERT_TRUE(frm_->RunCommand("mAllOperateRemind"));
  ASSERT_TRUE(test::PumpUntil(loop_, [&] { return selected.size() == 2; }));
  EXPECT_EQ(selected[1], "提示");
  // One frame for each of the two commands: opening the two lists sent two different requests and
  // repeated neither.
  EXPECT_EQ(server_.FramesWithCommand(97).size(), 1u);
  EXPECT_EQ(server_.FramesWithCommand(102).size(), 1u);
}

}  // namespace
}  // namespace qa::app
