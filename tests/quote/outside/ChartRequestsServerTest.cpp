// The chart-data requests and the request commands as they reach the quote
// test server: the program's sink (the service thread with the other-market
// router) and command host against a server that answers day bars from a
// synthetic market and records every frame.
// Time runs on a FakeClock, across midnight where the daily reset matters.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/RecordTypes.h"
#include "core/Stock.h"
#include "core/StockManager.h"
#include "core/files/DataPaths.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/SystemSections.h"
#include "platform/Clock.h"
#include "platform/Coding.h"
#include "platform/Conventions.h"
#include "quote/ChartRequests.h"
#include "quote/DataManager.h"
#include "quote/GlobalAccessors.h"
#include "quote/AllProtocols.h"
#include "quote/StockProtocols.h"
#include "quote/QuoteStores.h"
#include "quote/RealTimeProtocols.h"
#include "quote/RequestCommandSet.h"
#include "quote/ReplyCaches.h"
#include "quote/Socket.h"
#include "quote/StockServiceThread.h"
#include "quote/outside/ChartRequestSink.h"
#include "quote/outside/OtherMarket.h"
#include "tests/quote/outside/RecorderLib.h"
#include "tests/support/MarketScript.h"
#include "tests/support/QuoteTestFixture.h"
#include "tests/support/SyntheticQuotes.h"
#include "tests/support/TempDir.h"

namespace qa {
namespace {

using Frames = std::vector<std::string>;

// 2024-01-10 (a Wednesday) 14:24.
TDateTime Start() { return *conv::YmdToDate(20240110) + 0.6; }

test::SyntheticQuotes::Options Market() {
  test::SyntheticQuotes::Options o;
  o.stock_count = 8;
  o.day_count = 120;
  o.last_date = 20240110;
  return o;
}

int32_t I32At(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(s[at + i])) << (8 * i);
  return static_cast<int32_t>(v);
}
uint16_t U16At(const std::string& s, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(s[at]) | static_cast<uint8_t>(s[at + 1]) << 8);
}

// A frame as a line: "81 kind,code,first,last,count" for text bodies,
// "180 kind,code,first,last,count" for the record request of the signal
// kinds, "207 code,first,last,days" for past ticks, "204 kind,key,from,to"
// for the strategy lists, else the command.
std::string Describe(const test::ReceivedFrame& f) {
  const std::string& p = f.payload;
  std::string out = std::to_string(f.command);
  if (f.command == 180 && p.size() >= 25) {
    return out + ' ' + std::to_string(static_cast<uint8_t>(p[10])) + ',' + std::to_string(I32At(p, 11)) + ',' +
           std::to_string(I32At(p, 15)) + ',' + std::to_string(I32At(p, 19)) + ',' +
           std::to_string(static_cast<int16_t>(U16At(p, 23)));
  }
  if (f.command == 207 && p.size() >= 24) {
    return out + ' ' + std::to_string(I32At(p, 10)) + ',' + std::to_string(I32At(p, 14)) + ',' +
           std::to_string(I32At(p, 18)) + ',' + std::to_string(static_cast<int16_t>(U16At(p, 22)));
  }
  if (f.command == 204 && p.size() == 22) {
    return out + ' ' + std::to_string(U16At(p, 2)) + ',' + std::to_string(I32At(p, 10)) + ',' +
           std::to_string(I32At(p, 14)) + ',' + std::to_string(I32At(p, 18));
  }
  // A text body: record size 1 and a 4-byte extension.
  if (p.size() >= 16 && U16At(p, 8) == 1 && U16At(p, 10) == 4) return out + ' ' + p.substr(16);
  return out;
}

// A pane as the request routines see it.
class FakePane : public IChartPaneData {
 public:
  explicit FakePane(uint8_t type, uint8_t period_class = 0, int needed = 100)
      : type_(type), class_(period_class), needed_(needed) {}
  uint8_t PaneType() const override { return type_; }
  uint8_t PeriodClass() const override { return class_; }
  int NeededBars() const override { return needed_; }
  bool HasBars() const override { return true; }
  int BarCount() const override { return static_cast<int>(dates.size()); }
  int32_t BarDate(int i) const override { return dates.at(static_cast<size_t>(i)); }
  int FirstVisibleBar() const override { return first_visible; }
  void RequestOwnData(std::string_view, bool) override {}
  std::vector<int32_t> dates;
  int first_visible = 0;

 private:
  uint8_t type_, class_;
  int needed_;
};

class ChartRequestsServerTest : public test::QuoteServerTest {
 protected:
  ChartRequestsServerTest() : QuoteServerTest(Start(), {.tcp = true, .udp = false}) {}

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(QuoteServerTest::SetUp());
    ASSERT_TRUE(provider_.Ok());
    InitOtherMarketLibraries(0, provider_.Path(), provider_.Path(), true);
    for (const TSampleStock& s : market_.Stocks()) {
      if (!market_.IsIndex(s.code)) {
        code_ = s.code_text;
        break;
      }
    }
    ASSERT_FALSE(code_.empty());
    stock_ = GetStockManager().AddOrUpdate(code_, "S", 0);
    thread_.SetDefaultWindow(rec_.window);
    thread_.SetHost("127.0.0.1");
    thread_.SetPort(server_.tcp_port());
    ASSERT_TRUE(thread_.Start());
    thread_.Connect(rec_.window);
    ASSERT_TRUE(test::PumpUntil(loop_, [&] { return rec_.Count(1224) > 0 && thread_.IsConnected(); }));
    (void)Sent();
    provider_.Reset();
  }
  void TearDown() override {
    thread_.StopAndJoin();
    server_.Stop();
    FreeOtherMarketLibraries();
    FreeDataManager();
    FreeQuoteStores();
    GetStockManager().ClearStocks();
    FreeGlobalConfigs();
  }

  // What reached the server since the last call: everything sent before a
  // closing marker (frame 134), which the service thread sends after them.
  // Heartbeats (sent whenever the fake clock jumps) are left out.
  Frames Sent(std::vector<std::string>* payloads = nullptr) {
    thread_.RequestNewestData(0);
    EXPECT_TRUE(test::PumpUntil(loop_, [&] {
      const auto f = server_.frames();
      return !f.empty() && f.back().command == 134;
    }));
    Frames out;
    for (const auto& f : server_.frames()) {
      if (f.command == 134) break;
      if (f.command == kFrameHeartbeat) continue;
      out.push_back(Describe(f));
      if (payloads != nullptr) payloads->push_back(f.payload);
    }
    server_.ClearFrames();
    return out;
  }
  // The day-bar request line of the stock.
  std::string Day(int kind, int32_t from, int32_t to, int32_t count) const {
    const int frame = kind == 9 || kind == 12 || kind == 13 ? 180 : 81;
    const std::string code = frame == 180 ? std::to_string(std::stoi(code_)) : code_;
    return std::to_string(frame) + ' ' + std::to_string(kind) + ',' + code + ',' + std::to_string(from) + ',' +
           std::to_string(to) + ',' + std::to_string(count);
  }
  void Refresh(std::vector<FakePane>& panes, int mode = 0, const std::string& code = "") {
    std::vector<IChartPaneData*> ptrs;
    for (auto& p : panes) ptrs.push_back(&p);
    RequestPanesData(sink_, mode, code.empty() ? code_ : code, ptrs);
  }

  test::TempDir dir_{true};
  test::RecorderLib provider_;
  test::SyntheticQuotes market_{Market()};
  test::MarketScript script_{server_, market_};
  TStockServiceThread thread_{std::make_unique<TTcpSocket>()};
  ServiceThreadRequestSink sink_{thread_};
  std::string code_;
  TStock* stock_ = nullptr;
};

TEST_F(ChartRequestsServerTest, PanesAskForTheKindsTheyNeed) {
  struct Case {
    const char* name;
    std::vector<uint8_t> types;
    uint8_t period_class;
    std::vector<int> kinds;
  };
  const Case cases[] = {
      {"KLineAndMacd", {0, 3}, 0, {1}},
      {"MidTermSignalAddsZxAndFy", {0, 3, 4}, 0, {1, 2, 4}},
      {"HighPointWeekBars", {0, 50}, 1, {1, 10}},
      {"HighPointMonthBars", {0, 50}, 2, {1, 11}},
      {"HighPointCustomPeriod", {0, 50}, 3, {1}},
      {"EightFormationsDayBars", {58}, 0, {1, 9}},
  };
  for (const Case& c : cases) {
    std::vector<FakePane> panes;
    for (uint8_t t : c.types) panes.emplace_back(t, c.period_class);
    stock_->SetStatusDate(0);  // every kind counts as not yet received
    Refresh(panes);
    Frames want;
    for (int k : c.kinds) want.push_back(Day(k, 1, 20240110, kMaxKLineNumber));
    EXPECT_EQ(Sent(), want) << c.name;
  }
}

TEST_F(ChartRequestsServerTest, RefreshAsksEachKindOncePerDayAndAgainAfterMidnight) {
  std::vector<FakePane> panes{FakePane(0, 0, 500)};
  Refresh(panes);
  EXPECT_EQ(Sent(), Frames{Day(1, 1, 20240110, 500)});
  // The server's bars arrive and mark kind 1 as received today.
  ASSERT_TRUE(test::PumpUntil(loop_, [&] { return stock_->GetKindStatus(1).last_date > 0; }));
  Refresh(panes);
  clock_->SetMarketNow(*conv::YmdToDate(20240110) + 0.9999);  // 23:59:51
  Refresh(panes);
  EXPECT_EQ(Sent(), Frames{});

  clock_->SetMarketNow(*conv::YmdToDate(20240111) + 0.0001);  // just past midnight
  Refresh(panes);
  EXPECT_EQ(Sent(), Frames{Day(1, 1, 20240111, 500)});
  EXPECT_EQ(stock_->StatusDate(), 20240111);

  std::vector<FakePane> small{FakePane(0, 0, 120)};
  stock_->SetStatusDate(0);
  Refresh(small);
  EXPECT_EQ(Sent(), Frames{Day(1, 1, 20240111, kMaxKLineNumber)});
}

TEST_F(ChartRequestsServerTest, MoreBarsAndOlderHistory) {
  server_.SetSilent(true);  // no answer changes the statuses between cases
  for (int32_t d : {20231201, 20231204, 20231205}) (void)stock_->AppendDay(std::stoi(code_), d);
  struct Case {
    const char* name;
    int mode;
    uint8_t pane_type;
    std::array<int32_t, 3> notice;
    int first_visible;
    Frames frames;
  };
  const std::vector<Case> cases = {
      {"MoreBars", 1, 0, {20000101, 1, 1}, 0, {Day(1, 1, 20231201, kMaxKLineNumber)}},
      {"MoreBarsWithoutNotice", 1, 0, {0, 0, 0}, 0, {}},
      {"MoreBarsServerNotOlder", 1, 0, {20231201, 1, 1}, 0, {}},
      // Kinds 2 and 4 of the pane are not asked in mode 1.
      {"MoreBarsOfAMidTermPane", 1, 4, {20000101, 1, 1}, 0, {Day(1, 1, 20231201, kMaxKLineNumber)}},
      {"OlderHistoryAlreadyHeld", 2, 0, {20000101, 1, 1}, 2, {}},
      {"OlderHistoryWithoutNotice", 2, 0, {0, 0, 0}, 1, {}},
  };
  for (const auto& c : cases) {
    stock_->SetStatusDate(20240110);
    stock_->ResetKindStatus();
    for (int kind : {1, 2, 4}) stock_->SetDataRange(kind, 20231201, 20240110);
    stock_->SetServerDataNotice({c.notice, 0});
    std::vector<FakePane> panes{FakePane(c.pane_type)};
    panes[0].dates = {20231201, 20231204, 20231205};
    panes[0].first_visible = c.first_visible;
    Refresh(panes, c.mode);
    EXPECT_EQ(Sent(), c.frames) << c.name;
  }
  // Back to the bar before the first visible one, older than the kind's
  // first date and held by the stock.
  (void)stock_->InsertDay(0, std::stoi(code_), 20231120);
  stock_->SetServerDataNotice({{20000101, 1, 1}, 0});
  std::vector<FakePane> panes{FakePane(0)};
  panes[0].dates = {20231120, 20231201, 20231204, 20231205};
  panes[0].first_visible = 1;
  Refresh(panes, 2);
  EXPECT_EQ(Sent(), Frames{Day(1, 20231120, 20231201, 0)});
}

TEST_F(ChartRequestsServerTest, PrefixedCodesGoToTheProviderWithoutTheirOtherKinds) {
  ASSERT_NE(GetStockManager().AddOrUpdate("hk00001", "n", 4), nullptr);
  // A region-level pane needs kinds 1 and 5; the provider serves kind 1 only.
  std::vector<FakePane> panes{FakePane(48)};
  Refresh(panes, 0, "hk00001");
  EXPECT_EQ(Sent(), Frames{});
  EXPECT_EQ(provider_.LogStartingWith("set param.days[0] ").size(), 1u);
}

TEST_F(ChartRequestsServerTest, NothingWithoutConnectionSettingStockOrPanes) {
  std::vector<FakePane> panes{FakePane(0)};
  {
    TStockServiceThread idle(std::make_unique<TTcpSocket>());
    ServiceThreadRequestSink idle_sink(idle);
    IChartPaneData* const ptrs[] = {&panes[0]};
    RequestPanesData(idle_sink, 0, code_, ptrs);
  }
  Refresh(panes, 0, "688999");  // no such stock
  std::vector<FakePane> none;
  Refresh(none);
  GetSysConfig().GetSJGXSZ().SetGPSJBQ(false);
  Refresh(panes);
  GetSysConfig().GetSJGXSZ().SetGPSJBQ(true);
  EXPECT_EQ(Sent(), Frames{});
}

TEST_F(ChartRequestsServerTest, PastDayTicksAskOnlyForTheDaysNotHeld) {
  struct View : TPastTickTarget {
    void OnPastTicks(uint32_t, int64_t, int64_t) override {}
  } view;
  const int32_t code = std::stoi(code_);
  // Trading days before Wednesday 2024-01-10: 9, 8, then Friday the 5th.
  SetPastTicksHeldHook([](int32_t, int32_t day) { return day == 20240109 || day == 20240108; });
  RequestPastDayTicks(sink_, &view, code, 20240110, 3);
  EXPECT_EQ(Sent(), Frames{"207 " + code_.substr(code_.find_first_not_of('0')) + ",20240105,20240105,0"});
  SetPastTicksHeldHook([](int32_t, int32_t) { return true; });
  RequestPastDayTicks(sink_, &view, code, 20240110, 3);  // all held
  RequestPastDayTicks(sink_, &view, code, 20240231, 3);  // no date
  EXPECT_EQ(Sent(), Frames{});
  SetPastTicksHeldHook(nullptr);
  // The answer may still come while the thread stops; the view goes now.
  thread_.Protocols().HQ_STK().ForgetView(&view);
}

TEST_F(ChartRequestsServerTest, QuoteWithItsBenchmarkIndex) {
  server_.SetSilent(true);  // the index's trend stays stale
  RequestQuoteWithRelated(sink_, rec_.window, "399001", false);
  EXPECT_EQ(Sent(), Frames{});
  // A Shenzhen stock: the real-time data of the stock and the derived
  // series of its index, the index's trend (none held yet), the series' trend.
  RequestQuoteWithRelated(sink_, rec_.window, "000001", true);
  EXPECT_EQ(Sent(), (Frames{"16 000001,92399001", "17 399001", "17 92399001"}));
  RequestQuoteWithRelated(sink_, rec_.window, "000001", false);
  EXPECT_EQ(Sent(), Frames{"17 399001"});
}

TEST_F(ChartRequestsServerTest, StrategyListRequestBody) {
  auto& clgpc = thread_.Protocols().CLGPC();
  EXPECT_TRUE(clgpc.Request(rec_.window, 3, 7, 20140101, -2));
  EXPECT_TRUE(clgpc.RequestFor(rec_.window, 2, 9));
  EXPECT_FALSE(clgpc.RequestKind(rec_.window, 128));
  std::vector<std::string> payloads;
  EXPECT_EQ(Sent(&payloads).size(), 2u);
  ASSERT_EQ(payloads.size(), 2u);
  EXPECT_EQ(payloads[0], std::string("\x01\x00\x03\x00\x00\x00\x00\x00\x00\x00"
                                     "\x07\x00\x00\x00\x45\x50\x33\x01\xfe\xff\xff\xff",
                                     22));
  EXPECT_EQ(payloads[1].substr(2, 2), std::string("\x02\x00", 2));
  EXPECT_EQ(payloads[1].substr(10), std::string("\x09\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00", 12));
}

TEST_F(ChartRequestsServerTest, StrategyListsAskOncePerSecondWhileTheirCacheIsEmpty) {
  const HWND w = rec_.window;
  server_.SetSilent(true);
  RequestStrategyPools(sink_, w);
  EXPECT_EQ(Sent(), (Frames{"204 0,0,0,0", "204 4,399300,20220110,20240110"}));
  RequestStrategyPools(sink_, w);
  EXPECT_EQ(Sent(), Frames{});
  clock_->Advance(1000);
  RequestStrategyPools(sink_, w);
  EXPECT_EQ(Sent().size(), 2u);

  // Trades and net values need the strategy's information record.
  EXPECT_FALSE(RequestStrategyTrades(sink_, w, 7));
  EXPECT_FALSE(RequestStrategyNetValues(sink_, w, 7));
  RDataRecords_CLGPC_XX info{};
  info.id = 7;
  const int32_t newest = 20240229;
  std::memcpy(info.data + 30, &newest, 4);
  RDataRecords_CLGPC_XX undated{};
  undated.id = 8;
  const RDataRecords_CLGPC_XX records[] = {info, undated};
  DataManager().GetStockData_CLPGC_XX()->Update(records);
  EXPECT_TRUE(RequestStrategyTrades(sink_, w, 7));
  EXPECT_TRUE(RequestStrategyNetValues(sink_, w, 7));
  EXPECT_TRUE(RequestStrategyHoldings(sink_, w, 7));
  EXPECT_TRUE(RequestStrategyTrades(sink_, w, 8));
  EXPECT_FALSE(RequestStrategyHoldings(sink_, w, 7));  // within the second
  EXPECT_EQ(Sent(), (Frames{"204 3,7,20140101,20240229", "204 1,7,20230301,20240229", "204 2,7,0,0",
                            "204 3,8,20140101,20240110"}));
  // A filled cache is not asked again.
  clock_->Advance(1000);
  const RDataRecords_CLGPC_CG holding{};
  DataManager().GetStockData_CLPGC_CG()->Put(7, std::span(&holding, 1));
  EXPECT_FALSE(RequestStrategyHoldings(sink_, w, 7));
  EXPECT_TRUE(RequestStrategyHoldings(sink_, w, 9));
  EXPECT_EQ(Sent(), Frames{"204 2,9,0,0"});
}

class Arg : public IRequestArgument {
 public:
  explicit Arg(std::string code) : code_(std::move(code)) {}
  std::string CodeText() const override { return code_; }
  uint8_t PeriodCode() const override { return 0; }
  int32_t CustomDays() const override { return 0; }

 private:
  std::string code_;
};

size_t CountOf(const Frames& frames, const std::string& command) {
  size_t n = 0;
  for (const std::string& f : frames) n += f == command || f.rfind(command + ' ', 0) == 0;
  return n;
}

// The commands of the program's set over the service thread: armings
// debounced to one frame a second after the last, the stock-pool types
// handed to the worker and never to the server, the date statistics at most
// every five minutes.
TEST_F(ChartRequestsServerTest, RequestCommandsReachTheServerThroughTheServiceThread) {
  server_.SetSilent(true);
  TServiceCommandHost host(thread_);
  TRequestCommandSet set(host);
  const Arg arg(code_);
  for (int i = 0; i < 10; ++i) {
    set.DYWQ_ZB_A(47).Arm(&arg, false);
    ASSERT_TRUE(loop_.AdvanceClock(90));
  }
  ASSERT_TRUE(loop_.AdvanceClock(1000));  // the first tick falls short of a second since the last arming
  EXPECT_EQ(CountOf(Sent(), "212"), 0u);
  ASSERT_TRUE(loop_.AdvanceClock(1000));
  EXPECT_EQ(CountOf(Sent(), "212"), 1u);
  set.DYWQ_ZB_A(47).Arm(&arg, false);  // the same request within two minutes
  ASSERT_TRUE(loop_.AdvanceClock(2000));
  EXPECT_EQ(CountOf(Sent(), "212"), 0u);

  for (uint8_t type : {141, 149, 150}) set.DYWQ_ZB_A(type).Arm(&arg, false);
  ASSERT_TRUE(loop_.AdvanceClock(2000));
  EXPECT_EQ(Sent(), Frames{});

  TDataCommand_RQTJ& stats = *set.RQTJ(72);
  RunDateStatCommand(host, stats);
  clock_->Advance(200 * 1000);
  RunDateStatCommand(host, stats);
  EXPECT_EQ(Sent(), Frames{"81 72,0,0,0,0"});
  clock_->Advance(101 * 1000);  // 301 seconds after the first
  RunDateStatCommand(host, stats);
  EXPECT_EQ(Sent(), Frames{"81 72,0,0,0,0"});

  // The call auction: nothing while today's file exists, however often armed.
  // Files are dated by the real clock, so the fake one moves to today, at
  // noon: the minutes advanced below never cross midnight.
  clock_->SetMarketNow(std::floor(SystemClock().MarketNow()) + 0.5);
  set.JHJJ().Arm(&arg, false);
  ASSERT_TRUE(loop_.AdvanceClock(2000));
  EXPECT_EQ(Sent(), Frames{"81 79," + code_ + ",0,0,0"});
  const std::string path = GetStkKindFileName(79, code_, false, "");
  (void)dir_.Write(path.substr(dir_.path().size() + 1), "x");
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(loop_.AdvanceClock(61 * 1000));
    set.JHJJ().Arm(&arg, false);
    ASSERT_TRUE(loop_.AdvanceClock(2000));
  }
  EXPECT_EQ(Sent(), Frames{});
}

}  // namespace
}  // namespace qa
