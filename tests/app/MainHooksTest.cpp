// What the main window answers for the lower layers, against the quote test
// server on loopback: the login dialog asks for a password the settings do
// not hold, a personal-data download changes the shown my-stock list, and a
// downloaded history that cannot be saved shows in the status bar.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/LoginFrm.h"
#include "app/MainFrm.h"
#include "app/MainViews.h"
#include "app/Startup.h"
#include "chart/StockImage.h"
#include "chart/VolumePanes.h"
#include "app/MyStocks.h"
#include "core/Stock.h"
#include "core/StockCode.h"
#include "core/StockManager.h"
#include "core/files/DataPaths.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/SystemSections.h"
#include "platform/Coding.h"
#include "platform/Conventions.h"
#include "platform/Files.h"
#include "platform/Loop.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Edits.h"
#include "platform/gfx/Screen.h"
#include "quote/ConnectionController.h"
#include "quote/GlobalAccessors.h"
#include "quote/DataManager.h"
#include "quote/HqData.h"
#include "quote/PersonalDataProtocol.h"
#include "quote/QuoteStores.h"
#include "quote/RealTimeData.h"
#include "quote/ServerInfoList.h"
#include "quote/Socket.h"
#include "quote/StockProtocols.h"
#include "quote/StockServiceThread.h"
#include "tests/support/MarketScript.h"
#include "tests/support/QuoteLoginScript.h"
#include "tests/support/MarketBodies.h"
#include "tests/support/QuoteTestFixture.h"
#include "tests/support/SyncScript.h"
#include "tests/support/SyntheticQuotes.h"
#include "tests/support/TempDir.h"
#include "views/ImageView.h"
#include "views/MinuteOverlays.h"
#include "views/MinuteView.h"
#include "views/KlinePanelSchedule.h"

namespace qa::app {
namespace {

using test::PumpUntil;

test::SyntheticQuotes::Options Market() {
  test::SyntheticQuotes::Options o;
  o.seed = 7;
  o.stock_count = 12;
  o.day_count = 60;
  return o;
}

class MainHooksTest : public test::QuoteServerTest {
 protected:
  MainHooksTest() : QuoteServerTest(conv::EncodeDate(2024, 6, 28) + 10.0 / 24) {}

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(QuoteServerTest::SetUp());
    WriteIni("secret");
  }
  void TearDown() override {
    frm_.reset();
    if (thread_) {
      thread_->SetAutoReconnect(false);
      thread_->StopAndJoin();
    }
    server_.Stop();
    UnregisterMyStockHooks();
    GetStockManager().ClearStocks();
    FreeGlobalConfigs();
  }
  void WriteIni(const std::string& password) {
    dir_.Write("QaStock.ini", "[Server]\nServerName=A\nUserID=user\nPassword=" + password +
                                  "\nAutoConnect=1\nUdpPort=" + std::to_string(server_.udp_port()) +
                                  "\n[Servers]\nServer0=A\nIP0=127.0.0.1\nPort0=" +
                                  std::to_string(server_.tcp_port()) + "\n");
    FreeGlobalConfigs();
    (void)ReadServerList(GetSysConfig().IniFile(), servers_, nullptr);
  }
  void MakeWindow() {
    thread_ = std::make_unique<TStockServiceThread>(std::make_unique<TTcpSocket>());
    ASSERT_TRUE(thread_->Start());
    frm_ = std::make_unique<TMainFrm>(&screen_, thread_.get(), &servers_);
  }
  // Shows the window, answers the login dialog with OK and waits for the login.
  void LogIn() {
    script_.AnswerForm([](TCustomForm& f) {
      if (auto* login = dynamic_cast<TLoginFrm*>(&f)) login->OkClicked();
    });
    frm_->Show();
    ASSERT_TRUE(PumpUntil(loop_, [&] { return frm_->Connection()->Online(); }));
  }

  // The first stock of the market that is no index.
  std::string FirstStockCode() const {
    for (const TSampleStock& s : market_.Stocks()) {
      if (!market_.IsIndex(s.code)) return s.code_text;
    }
    return "";
  }

  test::TempDir dir_{true};
  TScreen screen_{1280, 800};
  TServerInfoList servers_;
  DialogScript script_;
  test::SyntheticQuotes market_{Market()};
  test::QuoteLoginScript login_script_{server_};
  test::MarketScript market_script_{server_, market_};
  test::SyncScript sync_script_{server_, &login_script_};
  std::unique_ptr<TStockServiceThread> thread_;
  std::unique_ptr<TMainFrm> frm_;
};

// What a started program leaves behind, undone at the end of a test.
struct StartedProgram {
  std::unique_ptr<TMainFrm>& frm;
  ~StartedProgram() {
    frm.reset();
    for (int i = 0; i < kMainViewCount; ++i) RegisterMainViewFactory(static_cast<TMainView>(i), nullptr);
    ShutDown();
    FreeDataManager();
    FreeQuoteStores();
  }
};

// Without a stored password the line comes up and the login dialog asks for
// it; the login goes out with what the user typed, never with an empty one.
TEST_F(MainHooksTest, ALoginWithoutAPasswordAsksForItInTheLoginDialog) {
  WriteIni("");
  MakeWindow();
  std::vector<std::string> asked;
  // The connect dialog: OK with the empty password it shows.
  script_.AnswerForm([&](TCustomForm& f) {
    auto* login = dynamic_cast<TLoginFrm*>(&f);
    ASSERT_NE(login, nullptr);
    asked.push_back("connect:" + login->PasswordEdit().Text());
    login->OkClicked();
  });
  // The password question: the user types it.
  script_.AnswerForm([&](TCustomForm& f) {
    auto* login = dynamic_cast<TLoginFrm*>(&f);
    ASSERT_NE(login, nullptr);
    asked.push_back("password:" + login->PasswordEdit().Text());
    EXPECT_TRUE(server_.FramesWithCommand(test::QuoteLoginScript::kFrameLogin).empty());
    login->PasswordEdit().SetText("secret");
    login->OkClicked();
  });
  frm_->Show();
  ASSERT_TRUE(PumpUntil(loop_, [&] { return frm_->Connection()->Online(); }));
  EXPECT_EQ(asked, (std::vector<std::string>{"connect:", "password:"}));
  const auto logins = server_.FramesWithCommand(test::QuoteLoginScript::kFrameLogin);
  ASSERT_EQ(logins.size(), 1u);
  EXPECT_EQ(test::QuoteLoginScript::PasswordOf(logins[0].payload), "secret");
  EXPECT_EQ(GetSysConfig().GetZH().GetPassword(), "secret");
}

// The my-stock list the main window shows follows a personal-data download.
TEST_F(MainHooksTest, ASyncDownloadChangesTheShownMyStockList) {
  for (const TSampleStock& s : market_.Stocks()) (void)GetStockManager().AddOrUpdate(FormatCode6(s.code), s.name, 1);
  std::vector<int32_t> codes;
  for (const TSampleStock& s : market_.Stocks()) {
    if (!market_.IsIndex(s.code) && codes.size() < 3) codes.push_back(s.code);
  }
  ASSERT_EQ(codes.size(), 3u);
  dir_.Write("MyStock.dat", FormatCode6(codes[0]) + "\r\n");
  RegisterMyStockHooks();
  MakeWindow();
  ASSERT_NO_FATAL_FAILURE(LogIn());
  ASSERT_TRUE(frm_->RunCommand("MyStock"));
  ASSERT_EQ(frm_->GetListCodes(), std::vector<std::string>{FormatCode6(codes[0])});

  // The server holds two other codes for the user.
  std::string records;
  for (int32_t c : {codes[2], codes[1]}) {
    char b[4];
    EncodeFixed32(reinterpret_cast<uint8_t*>(b), static_cast<uint32_t>(c));
    records.append(b, 4);
  }
  sync_script_.Store("user", 1, 4, records);
  thread_->Protocols().GXHSJTB().Request(frm_->Handle(), 1);
  const std::vector<std::string> expected = {FormatCode6(codes[2]), FormatCode6(codes[1])};
  ASSERT_TRUE(PumpUntil(loop_, [&] { return frm_->GetListCodes() == expected; })) << frm_->GetListCodes().size();
  EXPECT_EQ(dir_.Read("MyStock.dat"), expected[0] + "\r\n" + expected[1] + "\r\n");
}

// A downloaded history that cannot be saved: the status bar says which file
// and why, and so does the log.
TEST_F(MainHooksTest, AFailedSaveOfADownloadShowsInTheStatusBar) {
  int32_t code = 0;
  for (const TSampleStock& s : market_.Stocks()) {
    if (!market_.IsIndex(s.code)) {
      code = s.code;
      break;
    }
  }
  const std::string code_text = FormatCode6(code);
  (void)GetStockManager().AddOrUpdate(code_text, "", 1);
  const std::string day_file = GetStkFileNameOfCode(1, code);
  const std::string folder = ExtractFileDir(day_file);
  struct Case {
    const char* name;
    std::function<void()> arrange;
  };
  std::vector<Case> cases = {{"folder in place of the day file", [&] { (void)ForceDirectories(day_file); }}};
  if (geteuid() != 0) {  // permissions do not stop root
    cases.push_back({"read-only folder", [&] {
                       (void)ForceDirectories(folder);
                       ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
                     }});
  }
  MakeWindow();
  ASSERT_NO_FATAL_FAILURE(LogIn());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    frm_->SetStatusText(3, "");
    c.arrange();
    thread_->RequestHistoryData(frm_->Handle(), code_text, 1, 0, 0, 20);
    ASSERT_TRUE(PumpUntil(loop_, [&] { return !frm_->StatusPanelText(3).empty(); }));
    const std::string text = frm_->StatusPanelText(3);
    EXPECT_EQ(text.rfind("下载数据保存失败：" + day_file + "（", 0), 0u) << text;
    EXPECT_NE(frm_->DownloadStatusLines().back().find(day_file), std::string::npos);
    chmod(folder.c_str(), 0755);
    std::filesystem::remove_all(folder);
  }
}

// The virtual-volume pane of a started program: during the session (10:00
// on the fake clock) the running day's bar is drawn at its projection, above
// the volume traded so far, with the bars and the moment from the server.
TEST_F(MainHooksTest, TheVirtualVolumePaneProjectsTheRunningDayAboveItsVolume) {
  StartUp(false);
  RegisterBuiltInMainViews();
  struct Stop {
    std::unique_ptr<TMainFrm>& frm;
    ~Stop() {
      frm.reset();
      for (int i = 0; i < kMainViewCount; ++i) RegisterMainViewFactory(static_cast<TMainView>(i), nullptr);
      ShutDown();
      FreeDataManager();
      FreeQuoteStores();
    }
  } stop{frm_};
  std::string code;
  for (const TSampleStock& s : market_.Stocks()) {
    if (!market_.IsIndex(s.code) && code.empty()) code = s.code_text;
  }
  ASSERT_FALSE(code.empty());
  market_script_.SetMarketTime(100000);
  ASSERT_NO_FATAL_FAILURE(MakeWindow());
  ASSERT_NO_FATAL_FAILURE(LogIn());
  const int32_t today = 20240628;
  TStock* stock = nullptr;
  // The stock as the program's list holds it; its bars come from the server.
  ASSERT_NE(GetStockManager().AddOrUpdate(code, "test", 1), nullptr);
  frm_->SetViewMode(kModeKline);
  frm_->ShowStockChart(code);
  // The view's requests go out from its timers.
  ASSERT_TRUE(loop_.AdvanceClock(1000));
  ASSERT_TRUE(PumpUntil(loop_, [&] {
    stock = GetStockManager().FindStockByCode(code);
    return stock != nullptr && stock->DayCount() > 0 && stock->DayList().back()->key_date == today &&
           GetRealTimeData().Date() == today && GetRealTimeData().Time() > 0;
  })) << "bars " << (stock != nullptr ? stock->DayCount() : -1) << ", last "
         << (stock != nullptr && stock->DayCount() > 0 ? stock->DayList().back()->key_date : 0) << ", real-time "
         << GetRealTimeData().Date() << " " << GetRealTimeData().Time();
  auto* view = dynamic_cast<TImageDisplayView*>(frm_->CurrentView());
  ASSERT_NE(view, nullptr);
  // The second pane becomes the virtual-volume pane; it takes its bars at
  // the view's next reload, which the next real-time notification brings.
  TStockImage& chart = view->Chart(1);
  chart.SetPaneType(60);
  RRealTimeRecord quote;
  quote.code = CodeOfText(code);
  GetRealTimeData().Update(quote, true);
  ASSERT_TRUE(loop_.AdvanceClock(kViewQuoteRefreshMs));
  auto* pane = dynamic_cast<TStockCalculateAmount_V*>(chart.Pane());
  ASSERT_NE(pane, nullptr);
  const int64_t traded = stock->DayList().back()->base.volume;
  ASSERT_GT(traded, 0);
  EXPECT_GT(pane->VirtualVolume(), traded);
  EXPECT_EQ(pane->VirtualBar(), stock->DayCount() - 1);
}


// From a started program on the quote test server: showing the K-line view
// of a stock asks the server for that stock's day bars (the frame the server
// received), and the bars it sent are the ones the view shows.
TEST_F(MainHooksTest, TheKlineViewAsksTheServerForItsStocksBars) {
  StartUp(false);
  RegisterBuiltInMainViews();
  StartedProgram stop{frm_};
  const std::string code = FirstStockCode();
  ASSERT_FALSE(code.empty());
  market_script_.SetMarketTime(100000);
  ASSERT_NO_FATAL_FAILURE(MakeWindow());
  ASSERT_NO_FATAL_FAILURE(LogIn());
  ASSERT_NE(GetStockManager().AddOrUpdate(code, "test", 1), nullptr);
  server_.ClearFrames();
  frm_->SetViewMode(kModeKline);
  frm_->ShowStockChart(code);
  ASSERT_TRUE(loop_.AdvanceClock(1000));
  auto asked = [&] {
    for (const test::ReceivedFrame& f : server_.FramesWithCommand(test::MarketScript::kFrameHistory)) {
      test::TextBody text;
      if (!test::DecodeTextBody(f.payload, text)) continue;
      const std::vector<std::string> items = test::SplitDelimited(text.text);
      if (items.size() >= 2 && (items[0] == "0" || items[0] == "1") && items[1] == code) return true;
    }
    return false;
  };
  TStock* stock = nullptr;
  ASSERT_TRUE(PumpUntil(loop_, [&] {
    stock = GetStockManager().FindStockByCode(code);
    return asked() && stock != nullptr && stock->DayCount() > 0 && stock->DayList().back()->key_date == 20240628;
  })) << "the server got no bar request for " << code;
  auto* view = dynamic_cast<TImageDisplayView*>(frm_->CurrentView());
  ASSERT_NE(view, nullptr);
  ASSERT_FALSE(view->ModesRun().empty());
  EXPECT_EQ(view->ModesRun().front(), 0);
  ASSERT_TRUE(loop_.AdvanceClock(kViewQuoteRefreshMs));
  const TDayList* shown = view->Chart(0).Pane()->DisplayedBars();
  ASSERT_NE(shown, nullptr);
  ASSERT_FALSE(shown->empty());
  const std::vector<test::QuoteBar> served = market_.DayBars(CodeOfText(code), 0, 0, 0, 100000);
  ASSERT_FALSE(served.empty());
  EXPECT_EQ(shown->back()->key_date, served.back().date);
  EXPECT_EQ(shown->back()->base.close, served.back().close);
}

// From a started program on the quote test server: a real-time push for the
// shown stock reloads its K-line view after the quote refresh delay, not
// before, and the running day's bar then shows the pushed price.
TEST_F(MainHooksTest, AQuotePushReloadsTheShownKlineAfterTheRefreshDelay) {
  StartUp(false);
  RegisterBuiltInMainViews();
  StartedProgram stop{frm_};
  market_script_.SetMarketTime(100000);
  // A stock whose running day moves between 10:00 and 14:00.
  std::string code;
  int32_t early_close = 0, late_close = 0;
  for (const TSampleStock& s : market_.Stocks()) {
    if (market_.IsIndex(s.code)) continue;
    early_close = market_.DayBars(s.code, 0, 0, 0, 100000).back().close;
    late_close = market_.DayBars(s.code, 0, 0, 0, 140000).back().close;
    if (early_close != late_close) {
      code = s.code_text;
      break;
    }
  }
  ASSERT_FALSE(code.empty()) << "no stock moves after 10:00";
  ASSERT_NO_FATAL_FAILURE(MakeWindow());
  ASSERT_NO_FATAL_FAILURE(LogIn());
  ASSERT_NE(GetStockManager().AddOrUpdate(code, "test", 1), nullptr);
  frm_->SetViewMode(kModeKline);
  frm_->ShowStockChart(code);
  auto* view = dynamic_cast<TImageDisplayView*>(frm_->CurrentView());
  ASSERT_NE(view, nullptr);
  auto last_close = [&] {
    const TDayList* bars = view->Chart(0).Pane()->DisplayedBars();
    return bars == nullptr || bars->empty() ? -1 : bars->back()->base.close;
  };
  ASSERT_TRUE(loop_.AdvanceClock(1000));
  ASSERT_TRUE(PumpUntil(loop_, [&] {
    (void)loop_.AdvanceClock(kViewQuoteRefreshMs);
    return last_close() == early_close;
  })) << "the view never showed the served running day";

  // The push: the store learns the new price at once, the view after the delay.
  market_script_.SetMarketTime(140000);
  ASSERT_GT(market_script_.PushRealTime(), 0u);
  TStock* stock = GetStockManager().FindStockByCode(code);
  ASSERT_NE(stock, nullptr);
  ASSERT_TRUE(PumpUntil(loop_, [&] { return stock->DayCount() > 0 && stock->DayList().back()->base.close == late_close; }))
      << "the push never reached the stock's running day";
  EXPECT_EQ(last_close(), early_close) << "reloaded before the refresh delay";
  ASSERT_TRUE(loop_.AdvanceClock(kViewQuoteRefreshMs));
  EXPECT_EQ(last_close(), late_close);
}

// The intraday data check from a started program: back on a stock whose
// ticks went stale while another was shown, the minute chart holds its data
// lines back (the connection is up: the program's own hook says so) until
// fresh ticks come or the wait ends.
TEST_F(MainHooksTest, TheIntradayDataCheckHoldsStaleMinutesBackInAStartedProgram) {
  StartUp(false);
  RegisterBuiltInMainViews();
  StartedProgram stop{frm_};
  std::vector<std::string> codes;
  for (const TSampleStock& s : market_.Stocks()) {
    if (!market_.IsIndex(s.code) && codes.size() < 2) codes.push_back(s.code_text);
  }
  ASSERT_EQ(codes.size(), 2u);
  market_script_.SetMarketTime(100000);
  ASSERT_NO_FATAL_FAILURE(MakeWindow());
  ASSERT_NO_FATAL_FAILURE(LogIn());
  for (const std::string& c : codes) ASSERT_NE(GetStockManager().AddOrUpdate(c, "test", 1), nullptr);
  frm_->SetViewMode(kModeMinute);
  auto show = [&](const std::string& code) {
    frm_->ShowStockChart(code);
    ASSERT_TRUE(loop_.AdvanceClock(1000));
    ASSERT_TRUE(PumpUntil(loop_, [&] {
      const TStockHqData* store = GetHqDataStore().FindByCodeText(code);
      return store != nullptr && store->TickCount() > 0 && GetRealTimeData().Time() > 0;
    })) << "no minutes of " << code;
  };
  ASSERT_NO_FATAL_FAILURE(show(codes[0]));
  auto* view = dynamic_cast<TStockView_FS*>(frm_->CurrentView());
  ASSERT_NE(view, nullptr);
  auto& check = dynamic_cast<TMinuteDataCheck&>(view->Chart().DataCheck());
  // A stock without ticks yet waits for them; the server's ticks end the
  // wait at the next paint, before the wait's own time.
  screen_.UpdateAll();
  EXPECT_TRUE(PumpUntil(loop_, [&] {
    screen_.UpdateAll();
    return !check.Waiting();
  })) << "fresh ticks did not end the wait";
  ASSERT_NO_FATAL_FAILURE(show(codes[1]));
  // The first stock's ticks grow stale meanwhile.
  ASSERT_TRUE(loop_.AdvanceClock(11000));
  frm_->ShowStockChart(codes[0]);
  ASSERT_EQ(dynamic_cast<TStockView_FS*>(frm_->CurrentView()), view);
  EXPECT_TRUE(check.Waiting()) << "stale ticks on a live line";
  EXPECT_FALSE(check.MayDrawData());
  ASSERT_TRUE(loop_.AdvanceClock(TMinuteDataCheck::kWaitMs));
  EXPECT_FALSE(check.Waiting());
}

}  // namespace
}  // namespace qa::app
