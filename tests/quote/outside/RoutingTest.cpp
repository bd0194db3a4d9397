// The routing functions: plain codes to the quote test server, prefixed
// codes to the provider (the recording library here).
#include <gtest/gtest.h>

#include "core/Period.h"
#include "core/Stock.h"
#include "core/StockManager.h"
#include "platform/Loop.h"
#include "platform/Net.h"
#include "quote/QuoteStores.h"
#include "quote/Socket.h"
#include "quote/StockServiceThread.h"
#include "quote/outside/OtherMarket.h"
#include "quote/outside/OtherMarketData.h"
#include "tests/quote/outside/RecorderLib.h"
#include "tests/support/QuoteTestFixture.h"

namespace qa {
namespace {

class RoutingTest : public test::QuoteServerTest {
 protected:
  void SetUp() override {
    // A fatal failure inside the base SetUp would only leave that function; the macro makes this
    // one stop too.
    ASSERT_NO_FATAL_FAILURE(QuoteServerTest::SetUp());
    ASSERT_TRUE(rec_.Ok());
    InitOtherMarketLibraries(0, rec_.Path(), rec_.Path(), true);
    thread_.SetDefaultWindow(rec_window_.window);
    thread_.SetHost("127.0.0.1");
    thread_.SetPort(server_.tcp_port());
    ASSERT_TRUE(thread_.Start());
    thread_.Connect(rec_window_.window);
    // The routing functions send nothing without a connection, so the tests may start only once
    // the window has its message and the thread says it is connected.
    ASSERT_TRUE(test::PumpUntil(loop_, [&] { return rec_window_.Count(1224) > 0 && thread_.IsConnected(); }));
    rec_.Reset();
  }
  void TearDown() override {
    // The outside code must let go of thread_ before it is stopped and destroyed.
    SetOtherMarketServiceThread(nullptr);
    thread_.StopAndJoin();
    server_.Stop();
    FreeOtherMarketLibraries();
    FreeQuoteStores();
  }
  // The commands the server got, after a closing marker (frame 134).
  std::vector<uint8_t> ServerCommands(std::vector<std::string>* payloads = nullptr) {
    // This request is sent last, so once its frame has arrived the earlier commands have arrived
    // too. That lets a test prove that a command was not sent, without waiting for a timeout.
    thread_.RequestNewestData(0);
    EXPECT_TRUE(test::PumpUntil(loop_, [&] {
      const auto f = server_.frames();
      return !f.empty() && f.back().command == 134;
    }));
    std::vector<uint8_t> out;
    for (const auto& f : server_.frames()) {
      if (f.command == 134) break;
      out.push_back(f.command);
      if (payloads != nullptr) payloads->push_back(f.payload);
    }
    // Each call therefore reports only the commands since the previous one.
    server_.ClearFrames();
    return out;
  }
  std::vector<std::string> Provider(const std::string& field) {
    std::vector<std::string> out;
    // Takes the last word of a line: "set param.days[0] integer 30" gives "30". A value with a
    // space in it would be cut.
    for (const std::string& l : rec_.LogStartingWith("set param." + field + "[0] "))
      out.push_back(l.substr(l.rfind(' ') + 1));
    return out;
  }

  test::MessageRecorder rec_window_{loop_};
  test::RecorderLib rec_;
  TStockServiceThread thread_{std::make_unique<TTcpSocket>()};
};

TEST_F(RoutingTest, DayAndMinuteRequestsOfPrefixedCodesGoToTheProvider) {
  const HWND w = rec_window_.window;
  ASSERT_TRUE(thread_.IsConnected());
  // A day request of kind 2 is not passed on for a prefixed code, and the command check further
  // down shows that the server does not get it either.
  RequestDayData(thread_, w, "hk00001", 2, 20240101, 20240105, 0, false);
  EXPECT_TRUE(rec_.Log().empty());
  RequestDayData(thread_, w, "hk00001", 1, 20240101, 20240105, 30, true);
  EXPECT_EQ(Provider("datetype"), (std::vector<std::string>{"日"}));
  EXPECT_EQ(Provider("dellocaldata"), (std::vector<std::string>{"1"}));
  EXPECT_EQ(Provider("days"), (std::vector<std::string>{"30"}));
  rec_.Reset();
  RequestMinuteBars(thread_, w, "hk00001", kPeriodMin1, 0, 0, 0, false);
  EXPECT_EQ(Provider("datetype"), (std::vector<std::string>{"1分钟"}));
  rec_.Reset();
  RequestMinuteBars(thread_, w, "hk00001", kPeriodMin5, 1, 2, 3, true);
  // A period other than one minute brings a second request for the one-minute bars. Only the first
  // carries the flag to delete local data, so the second goes out with 0 although true was passed.
  EXPECT_EQ(Provider("datetype"), (std::vector<std::string>{"5分钟", "1分钟"}));
  EXPECT_EQ(Provider("dellocaldata"), (std::vector<std::string>{"1", "0"}));
  rec_.Reset();
  RequestMinuteBarsSince(thread_, w, "usABC", false, kPeriodMin30);
  EXPECT_EQ(Provider("datetype"), (std::vector<std::string>{"30分钟", "1分钟"}));
  rec_.Reset();
  RequestTickDetail(thread_, w, "usABC", 25);
  RequestMinuteTrend(thread_, w, "usABC");
  EXPECT_EQ(Provider("datatype"), (std::vector<std::string>{"FBHQ", "FSHQ"}));
  EXPECT_EQ(Provider("dellocaldata"), (std::vector<std::string>{"1", "1"}));
  rec_.Reset();
  RequestStockQuote(thread_, w, "usABC", true);
  // One quote request with the flag set turns into three, for the quote, the trend and the ticks.
  EXPECT_EQ(Provider("datatype"), (std::vector<std::string>{"SSHQ", "FSHQ", "FBHQ"}));
  EXPECT_EQ(ServerCommands(), (std::vector<uint8_t>{23}));  // ClearRealTime only
  // Plain codes go to the quote server.
  rec_.Reset();
  RequestDayData(thread_, w, "600000", 1, 20240101, 20240105, 0, false);
  RequestTickDetail(thread_, w, "600000", 25);
  RequestMinuteTrend(thread_, w, "600000");
  EXPECT_TRUE(rec_.Log().empty());
  // The commands follow the order of the three calls: day data 81, tick detail 20, minute trend
  // 17.
  EXPECT_EQ(ServerCommands(), (std::vector<uint8_t>{81, 20, 17}));
}

TEST_F(RoutingTest, RealTimeListsAreSplitBetweenServerAndProvider) {
  const HWND w = rec_window_.window;
  std::vector<std::string> payloads;
  // Plain codes keep their order on the way to the server, while the prefixed ones reach the
  // provider in reverse, usABC before hk00001.
  RequestRealTimeList(thread_, w, "600000\r\nhk00001\r\n000001\r\nusABC\r\n");
  EXPECT_EQ(ServerCommands(&payloads), (std::vector<uint8_t>{16}));
  ASSERT_EQ(payloads.size(), 1u);
  EXPECT_NE(payloads[0].find("600000,000001"), std::string::npos);
  EXPECT_EQ(Provider("stockcode"), (std::vector<std::string>{"usABC,hk00001"}));
  // Only prefixed codes: the server's real-time list is cleared.
  rec_.Reset();
  RequestRealTimeList(thread_, w, "hk00001\nusABC");
  EXPECT_EQ(ServerCommands(), (std::vector<uint8_t>{23}));
  EXPECT_EQ(Provider("stockcode").size(), 1u);
  // Only plain codes: the provider is asked with "Simple" alone.
  rec_.Reset();
  RequestRealTimeList(thread_, w, "600000");
  EXPECT_TRUE(Provider("stockcode").empty());
  EXPECT_EQ(Provider("datastyle"), (std::vector<std::string>{"Simple"}));
  // The whole selection of the main window's list: the board is asked for.
  TStock a("hk00001", 4), b("hk00700", 4);
  std::vector<TStock*> stocks = {&a, &b};
  // Records the selection as market 4 and kind 5 with its two stocks. A list that matches it can
  // then be asked for as a board and not code by code.
  SetStockInfosRequest(4, 5, &stocks);
  EXPECT_EQ(GetStockInfos().codes.Count(), 2u);
  rec_.Reset();
  // Neither the order nor the case of the letters may matter when the list is compared with the
  // selection.
  RequestRealTimeList(thread_, w, "HK00700\nhk00001");
  EXPECT_EQ(Provider("market"), (std::vector<std::string>{"HK"}));
  EXPECT_EQ(Provider("stockkind"), (std::vector<std::string>{"ZB"}));
  EXPECT_TRUE(Provider("stockcode").empty());
  rec_.Reset();
  // One code differs, so the board would bring the wrong stocks and the codes are sent instead.
  RequestRealTimeList(thread_, w, "hk00001\nusABC");  // not the selection
  EXPECT_EQ(Provider("stockcode"), (std::vector<std::string>{"usABC,hk00001"}));
  // The selection is shared by the whole process and would change how later tests route their
  // lists.
  SetStockInfosRequest(0, 0, nullptr);
  EXPECT_EQ(GetStockInfos().codes.Count(), 0u);
  // Called only to wait for the outstanding commands and clear them; the result is not needed.
  ServerCommands();
}

TEST_F(RoutingTest, NothingIsRequestedWithoutAConnection) {
  // Never started or connected. Prefixed codes do not need this connection to reach the provider,
  // yet they are held back as well.
  TStockServiceThread idle(std::make_unique<TTcpSocket>());
  RequestRealTimeList(idle, 0, "600000\nhk00001");
  RequestStockQuote(idle, 0, "hk00001", true);
  RequestDayData(idle, 0, "hk00001", 1, 0, 0, 0, false);
  RequestMinuteBars(idle, 0, "hk00001", kPeriodMin5, 0, 0, 0, false);
  RequestMinuteBarsSince(idle, 0, "hk00001", false, kPeriodMin5);
  RequestTickDetail(idle, 0, "hk00001", 5);
  RequestMinuteTrend(idle, 0, "hk00001");
  EXPECT_TRUE(rec_.Log().empty());
}

TEST_F(RoutingTest, AnswersDoNotAskAgainWhileTheServerIsConnected) {
  // The connection state is read from this thread. While it is connected, an answer is accepted
  // with 1 and no new request follows.
  SetOtherMarketServiceThread(&thread_);
  TBaseDll& provider = GetStockDataDll();
  const QaObject data = provider.NewObject("hq", "data");
  provider.SetText(data, "datatype", "SSHQ");
  rec_.Reset();
  EXPECT_EQ(OnHandleData(0, 0, 0, data, 0), 1);
  EXPECT_TRUE(Provider("datatype").empty());
  // Without a service thread the same answer counts as disconnected and its own type, SSHQ, is
  // asked for again.
  SetOtherMarketServiceThread(nullptr);
  EXPECT_EQ(OnHandleData(0, 0, 0, data, 0), 1);
  EXPECT_EQ(Provider("datatype"), (std::vector<std::string>{"SSHQ"}));
  provider.FreeObject(data);
}

TEST_F(RoutingTest, BarAnswersAreAnnouncedToTheDefaultWindow) {
  // Gives the handler the thread whose default window, set in SetUp, receives the messages.
  SetOtherMarketServiceThread(&thread_);
  TStock* stock = GetStockManager().AddOrUpdate("hk00001", "n", 4);
  TBaseDll& provider = GetStockDataDll();
  RStockRecord_QTSC bar;
  bar.date = 20240105;
  bar.time = 93500;
  bar.last = 1000;
  bar.volume = 10;
  // The day counts build up over the cases: the M5 bar adds none, the D bar adds the first day and
  // the W bar leaves it at 1. A msg of 0 means that no message is expected.
  struct Case {
    const char* period;
    uint32_t msg;
    int days;
  } cases[] = {{"M5", 1695, 0}, {"D", 1624, 1}, {"W", 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.period);
    const QaObject data = provider.NewObject("hq", "data");
    provider.SetText(data, "datatype", "RXHQ");
    provider.SetText(data, "datetype", c.period);
    provider.SetText(data, "stockcode", "hk00001");
    provider.SetInteger(data, "datacount", 1);
    provider.SetField(data, "stockrecord", "a", &bar, sizeof bar, 0);
    rec_.Reset();
    const int before1695 = rec_window_.Count(1695), before1624 = rec_window_.Count(1624);
    HandleOtherMarketData(data);
    // Freed before the loop is pumped, so messages delivered later must not depend on the answer
    // object.
    provider.FreeObject(data);
    // Only the minute bars go to the store.
    EXPECT_EQ(rec_.LogStartingWith("new hq FZXHQ_TEMP").size(), c.msg == 1695 ? 1u : 0u);
    EXPECT_EQ(stock->DayCount(), c.days);
    if (c.msg != 0) {
      EXPECT_TRUE(test::PumpUntil(loop_, [&] { return rec_window_.Count(c.msg) > 0; }));
    }
    // Delivers what is still queued, so that an unexpected message would be counted below as well.
    loop_.PumpUntilIdle();
    EXPECT_EQ(rec_window_.Count(1695) - before1695, c.msg == 1695 ? 1 : 0);
    EXPECT_EQ(rec_window_.Count(1624) - before1624, c.msg == 1624 ? 1 : 0);
  }
  // The manager is shared by the whole process, and stock is not to be used after this.
  GetStockManager().ClearStocks();
}

}  // namespace
}  // namespace qa
