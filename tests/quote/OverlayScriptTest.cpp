// The overlay answers of the quote test server, end to end on loopback: the
// client's own requests go out through the service thread, and what its
// decoders stored is compared with the script's model.
#include "tests/support/OverlayScript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/RegionLevelSignals.h"
#include "core/StockManager.h"
#include "core/files/DataPaths.h"
#include "core/files/FeatureFiles.h"
#include "tests/support/SyntheticSections.h"
#include "platform/Files.h"
#include "platform/Conventions.h"
#include "quote/DataManager.h"
#include "quote/DataProcessing.h"
#include "quote/DywqProtocols.h"
#include "quote/FileCaches.h"
#include "quote/JsonProtocols.h"
#include "quote/StockProtocols.h"
#include "quote/GlobalAccessors.h"
#include "quote/ListProtocols.h"
#include "quote/LogicCaches.h"
#include "quote/AllProtocols.h"
#include "quote/QuoteStores.h"
#include "quote/RankingStores.h"
#include "quote/ReplyCaches.h"
#include "quote/Socket.h"
#include "quote/StockServiceThread.h"
#include "quote/MessageManage.h"
#include "quote/RealTimeProtocols.h"
#include "tests/support/MarketScript.h"
#include "tests/support/QuoteServerCodec.h"
#include "tests/support/QuoteTestFixture.h"
#include "tests/support/TempDir.h"
#include "tests/support/WireBytes.h"

namespace qa {
namespace {

constexpr int32_t kOverlayMarketDate = 20240628;  // a Friday

test::SyntheticQuotes::Options OverlayMarketOptions() {
  test::SyntheticQuotes::Options o;
  o.seed = 7;
  o.stock_count = 80;
  o.day_count = 30;
  o.program_codes = true;
  o.last_date = kOverlayMarketDate;
  return o;
}

class OverlayScriptTest : public test::QuoteServerTest {
 protected:
  OverlayScriptTest()
      : QuoteServerTest(*conv::YmdToDate(kOverlayMarketDate) + 15.5 / 24, {.tcp = true, .udp = false}) {}
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(QuoteServerTest::SetUp());
    thread_.SetHost("127.0.0.1");
    thread_.SetPort(server_.tcp_port());
    thread_.SetDefaultWindow(rec_.window);
    ASSERT_TRUE(thread_.Start());
    thread_.Connect(rec_.window);
    ASSERT_TRUE(test::PumpUntil(loop_, [&] { return rec_.Count(kMsgSocketState, 0) == 1; }));
    ASSERT_TRUE(server_.WaitForConnections(1, test::kQuoteWaitMs));
  }
  void TearDown() override {
    thread_.StopAndJoin();
    server_.Stop();
    FreeDataManager();
    FreeQuoteStores();
    FreeGlobalConfigs();
    GetStockManager().ClearStocks();
    GetStockMessages(0).Clear();
  }
  TStockProtocols_V1& Protocols() { return thread_.Protocols(); }
  // Waits until the server has answered the n-th frame of the command.
  void WaitForRequests(uint8_t command, size_t n) {
    ASSERT_TRUE(test::PumpUntil(loop_, [&] { return server_.FramesWithCommand(command).size() >= n; }));
  }

  test::TempDir dir_{true};
  test::SyntheticQuotes market_{OverlayMarketOptions()};
  test::OverlayScript script_{server_, market_};
  test::MarketScript market_script_{server_, market_};
  test::InfoScript info_{server_, {.messages = script_.StockMessages(1)}};
  TStockServiceThread thread_{std::make_unique<TTcpSocket>(), std::make_unique<TStockProtocols_CLIENT_A>()};
};

TEST_F(OverlayScriptTest, ChangeRangeCountsAndTheCodesOfOneRange) {
  const int32_t date = market_.MarketDate();
  const auto counts = script_.RangeCounts();
  int total = 0;
  for (uint16_t c : counts) total += c;
  int stocks = 0;
  for (const auto& s : market_.Stocks()) stocks += market_.IsIndex(s.code) ? 0 : 1;
  EXPECT_EQ(total, stocks);  // every stock that is no index in exactly one range

  Protocols().SLTJ_ZDF().RequestAll(rec_.window);
  RDataRecords_SLTJ_ZDF got{};
  ASSERT_TRUE(test::PumpUntil(loop_, [&] { return DataManager().GetStockData_SLTJ_ZDF()->Get(date, got); }));
  uint16_t decoded[10] = {};
  std::memcpy(decoded, got.values, sizeof(decoded));
  EXPECT_TRUE(std::equal(counts.begin(), counts.end(), decoded));

  // The fullest range, so that the codes are not trivially empty.
  const uint8_t range = static_cast<uint8_t>(std::max_element(counts.begin(), counts.end()) - counts.begin());
  Protocols().SLTJ_ZDF().RequestRange(rec_.window, range);
  std::vector<int32_t> codes;
  ASSERT_TRUE(test::PumpUntil(loop_, [&] { return DataManager().GetStockData_SLTJ_ZDF_A()->Get(date, range, codes); }));
  EXPECT_EQ(codes, script_.RangeCodes(range));
  EXPECT_EQ(codes.size(), counts[range]);
}

TEST_F(OverlayScriptTest, SuspendedStocksPushedAndMinuteSigns) {
  const std::vector<int32_t> suspended = script_.SuspendedCodes();
  ASSERT_FALSE(suspended.empty());
  ASSERT_TRUE(server_.Push(server_.sessions().at(0), {test::EncodeFrame(205, script_.SuspendedBody())}));
  ASSERT_TRUE(test::PumpUntil(loop_, [&] {
    return DataManager().GetStockData_TPGP()->List().Count() == static_cast<int>(suspended.size());
  }));
  for (int32_t code : suspended) EXPECT_TRUE(DataManager().GetStockData_TPGP()->List().Contains(code)) << code;

  const auto signs = script_.MinuteSigns();
  ASSERT_FALSE(signs.empty());
  thread_.RequestAllIntradaySignals(rec_.window);
  WaitForRequests(138, 1);
  auto held = [&](const std::array<int32_t, 4>& s) {
    const TMinSign& store = GetMinSign();
    for (int i = 0; i < store.Count(); ++i) {
      const TMinSignItem& it = store.Items(i);
      if (it.date == s[0] && it.code == s[3] && it.time / 500 == s[1] / 500 && (it.bits & s[2]) == s[2]) return true;
    }
    return false;
  };
  ASSERT_TRUE(test::PumpUntil(loop_, [&] { return std::all_of(signs.begin(), signs.end(), held); }));
}

TEST_F(OverlayScriptTest, LevelSignalsOfAllThenOfOneCode) {
  const auto all = script_.LevelSignals({});
  ASSERT_GT(all.size(), 1u);
  thread_.RequestYJJBSignals(rec_.window, "");
  ASSERT_TRUE(test::PumpUntil(loop_, [&] { return rec_.Count(kMsgLevelSignals) == 1; }));
  TRegionLevelSignalManager& store = GetRegionLevelSignalManager();
  for (const auto& s : all) {
    TRegionLevelSignal last;
    ASSERT_TRUE(store.LastSignalOfCode(s[2], last)) << s[2];
    EXPECT_EQ(last.date, s[0]);
    EXPECT_EQ(last.value1, s[3]);
    EXPECT_EQ(last.value2, s[4]);
  }
  size_t held = 0;
  for (size_t i = 0; i < store.Count(); ++i) held += store.Items(i).Count();
  EXPECT_EQ(held, all.size());

  // The codes form adds 600000's signal again (the same time: kept once)
  // and tells nobody.
  store.Clear();
  thread_.RequestYJJBSignals(rec_.window, "600000");
  ASSERT_TRUE(test::PumpUntil(loop_, [&] { return store.Count() == 1; }));
  EXPECT_EQ(store.Items(0).Code(), 600000);
  EXPECT_EQ(rec_.Count(kMsgLevelSignals), 1);
}

TEST_F(OverlayScriptTest, TypeSignalsItemsOfADateAndHintTexts) {
  const std::vector<int32_t>& days = market_.TradingDays();
  const int32_t first = days[days.size() - test::OverlayScript::kSignalDays];
  Protocols().DYWQ_ZB().Request(rec_.window, 114, false, first, market_.MarketDate());
  size_t expected = 0;
  for (const auto& r : script_.Type114Signals()) expected += r.date >= first ? 1 : 0;
  ASSERT_TRUE(test::PumpUntil(
      loop_, [&] { return DataManager().GetStockData_DYWQ_ZB(114)->List().Count() == static_cast<int>(expected); }));

  Protocols().DYWQ_XX().Request(0);
  ASSERT_TRUE(test::PumpUntil(loop_, [&] { return DataManager().GetStockData_DYWQ_XX()->Version() == 1; }));
  EXPECT_EQ(DataManager().GetStockData_DYWQ_XX()->List().Count(), 3);

  // One past day of 600000 (it has a signal every day), as the history
  // window asks for it.
  const int32_t day = days[days.size() - 3];
  Protocols().DYWQ_ZB_A().Request(rec_.window, 114, 0, 0, 600000, day, day, 0, false, 1);
  ASSERT_TRUE(test::PumpUntil(loop_, [&] { return rec_.Count(kMsgSignalItems, 600000) == 1; }));
  const auto& items = DataManager().GetStockData_DYWQ_ZB_B(114)->List();
  ASSERT_EQ(items.Count(), 1);
  EXPECT_EQ(items.Items(0)->ReportDate, day);
}

// Highs and lows: one stock's day goes to its point file (empty for a day
// without trading), the whole market's into the points cache.
TEST_F(OverlayScriptTest, IntradayHighsAndLows) {
  const std::vector<int32_t>& days = market_.TradingDays();
  const int32_t day = days[days.size() - 2];
  const auto points = script_.HighsLows(600000, day);
  ASSERT_GE(points.size(), 3u);
  bool shared_minute = false;  // a high and a low in one minute
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    shared_minute |= points[i].time == points[i + 1].time && points[i].high && !points[i + 1].high;
  }
  EXPECT_TRUE(shared_minute);

  const std::string path = GetGddFileName(600000, day);
  Protocols().GDD_FST().Request(rec_.window, "600000", day, true, 0);
  ASSERT_TRUE(test::PumpUntil(loop_, [&] { return FileExists(path); }));
  std::vector<RDataRecords_DYWQ_ZB_C> file;
  ASSERT_TRUE(ReadDywqZbCFile(path, file));
  ASSERT_EQ(file.size(), points.size());
  for (size_t i = 0; i < points.size(); ++i) {
    const int32_t time = file[i].time, date = file[i].date;  // a packed record
    const int type = file[i].signal_type, value = file[i].signal_value;
    EXPECT_EQ(value, points[i].value);
    EXPECT_EQ(time, points[i].time);
    EXPECT_EQ(date, day);
    EXPECT_EQ(type, points[i].high ? 0 : 1);
  }

  // A Saturday: the answer has no rows, so the file is empty.
  const int32_t saturday = conv::DateToYmd(*conv::YmdToDate(market_.MarketDate()) + 1);
  EXPECT_TRUE(script_.HighsLows(600000, saturday).empty());
  const std::string empty_path = GetGddFileName(600000, saturday);
  Protocols().GDD_FST().Request(rec_.window, "600000", saturday, true, 0);
  ASSERT_TRUE(test::PumpUntil(loop_, [&] { return FileExists(empty_path); }));
  std::string bytes = "x";
  ASSERT_TRUE(ReadWholeFile(empty_path, bytes));
  EXPECT_TRUE(bytes.empty());

  size_t market_points = 0;
  for (const auto& s : market_.Stocks()) market_points += script_.HighsLows(s.code, market_.MarketDate()).size();
  Protocols().GDD_FST().Request(rec_.window, "1", 0, false, 0);
  ASSERT_TRUE(test::PumpUntil(loop_, [&] { return rec_.Count(1723) == 2; }));  // after the one stock's answer
  EXPECT_EQ(DataManager().GetData_DYWQ_ZB_C()->List().Count(), static_cast<int>(market_points));
}

// The region-level calculation of one stock: the level records of its last
// 60 trading days, with the values its history sections carry.
TEST_F(OverlayScriptTest, RegionLevelCalculationOfOneStock) {
  TStock* stock = GetStockManager().AddStockByCode(600000, "", 0);
  ASSERT_NE(stock, nullptr);
  Protocols().YJJB_CALC().Request(rec_.window, "600000");
  ASSERT_TRUE(test::PumpUntil(loop_, [&] { return Protocols().YJJB_CALC().HasResult(); }));
  const std::vector<int32_t>& days = market_.TradingDays();
  const std::vector<TStockLevelDataKs>& got = stock->ServerLevels();
  ASSERT_EQ(got.size(), std::min<size_t>(days.size(), 60));
  for (size_t k = 0; k < got.size(); ++k) {
    const int32_t day = days[days.size() - got.size() + k];
    int32_t want[6];
    test::FixedLevelValues(600000, day, want);
    EXPECT_EQ(got[k].report_date, day);
    EXPECT_EQ(got[k].region_value, static_cast<uint8_t>(want[0]));
    EXPECT_EQ(got[k].level_value, want[1]);
    EXPECT_EQ(got[k].star_value, want[2]);
  }
}

// A past day for the history window: its ticks; a day without trading
// answers no ticks, and the window still hears of it.
TEST_F(OverlayScriptTest, PastDayAndADayWithoutData) {
  const std::vector<int32_t>& days = market_.TradingDays();
  const int32_t day = days[days.size() - 4];
  Protocols().HQ_STK().RequestForWindow(rec_.window, 600000, day);
  ASSERT_TRUE(test::PumpUntil(loop_, [&] { return rec_.Count(kMsgPastTicks, 600000) == 1; }));
  std::vector<RDataRecords_HQ_STK> ticks;
  ASSERT_TRUE(DataManager().GetStockData_HQ_STK()->GetRecords(600000, day, ticks));
  EXPECT_EQ(ticks.size(), market_.DayTicks(600000, day, 150000).size());

  int32_t sunday = day;  // the weekend day before it
  while (market_.DayIndex(sunday) >= 0) sunday = conv::DateToYmd(*conv::YmdToDate(sunday) - 1);
  Protocols().HQ_STK().RequestForWindow(rec_.window, 600000, sunday);
  ASSERT_TRUE(test::PumpUntil(loop_, [&] { return rec_.Count(kMsgPastTicks, 600000) == 2; }));
  ticks.clear();
  (void)DataManager().GetStockData_HQ_STK()->GetRecords(600000, sunday, ticks);
  EXPECT_TRUE(ticks.empty());
}

// The message titles of the listed stocks reach the per-stock store.
TEST_F(OverlayScriptTest, StockMessageTitles) {
  const std::vector<test::InfoMessage> messages = script_.StockMessages(1);
  ASSERT_GE(messages.size(), 2u);
  thread_.RequestMessageTitles(rec_.window, 0);
  auto held = [](const test::InfoMessage& m) {
    const TStockMessageManage* list = GetStockMessages(0).Find(m.code);
    if (list == nullptr) return false;
    for (int i = 0; i < list->Count(); ++i) {
      if (list->Items(i).Id == m.id) return true;
    }
    return false;
  };
  EXPECT_TRUE(test::PumpUntil(loop_, [&] { return std::all_of(messages.begin(), messages.end(), held); }));
}

// What the script answers without a client: the market time bounds the
// market date, and dates without data answer empty.
TEST(OverlayScriptModel, MarketTimeAndDatesWithoutData) {
  test::SyntheticQuotes market(OverlayMarketOptions());
  test::QuoteTestServer server;
  test::OverlayScript script(server, market, {.market_time = 110000});
  EXPECT_FALSE(script.MinuteSigns().empty());
  for (const auto& s : script.MinuteSigns()) EXPECT_LE(s[1], 110000);
  for (const auto& s : script.LevelSignals({})) EXPECT_LE(s[1], 110000);
  for (const auto& p : script.HighsLows(600000, market.MarketDate())) EXPECT_LE(p.time, 110000);
  script.SetMarketTime(92500);  // before the opening: nothing of today yet
  EXPECT_TRUE(script.MinuteSigns().empty());
  EXPECT_TRUE(script.LevelSignals({}).empty());
  EXPECT_TRUE(script.HighsLows(600000, market.MarketDate()).empty());

  // Frame 212 for a date without signals: a body with no items.
  const int32_t saturday = conv::DateToYmd(*conv::YmdToDate(market.MarketDate()) + 1);
  const std::string ask = test::Le16(1) + test::Le16(1) + test::Le32(0) + test::Le16(0) + test::Le16(26) +
                          std::string(1, '\x72') + std::string(1, '\0') + test::LeI32(0) + test::LeI32(600000) +
                          test::LeI32(saturday) + test::LeI32(saturday) + test::Le16(0) + test::LeI32(0) +
                          std::string(2, '\0');
  const auto replies = script.dywq().Answer(212, ask);
  ASSERT_EQ(replies.size(), 1u);
  test::ServerFrameDecoder decoder;
  decoder.Append(replies[0]);
  test::DecodedFrame frame;
  ASSERT_TRUE(decoder.Next(frame));
  EXPECT_EQ(frame.command, 212);
  EXPECT_EQ(test::LeI32At(frame.payload, 4), 0);  // the item count
}

// The panel codes: a Beijing stock listed, 600000 on the margin list, both
// whatever the seed picks.
TEST(OverlayScriptModel, PanelCodesAlwaysListed) {
  for (uint64_t seed : {1u, 2u, 3u}) {
    test::SyntheticQuotes::Options o;
    o.seed = seed;
    o.stock_count = 5;
    o.day_count = 5;
    o.panel_codes = true;
    test::SyntheticQuotes market(o);
    EXPECT_NE(market.Find(80830001), nullptr) << seed;
    const std::vector<int32_t> margin = market.MarginCodes();
    EXPECT_TRUE(std::binary_search(margin.begin(), margin.end(), 600000)) << seed;
    EXPECT_TRUE(std::is_sorted(market.Stocks().begin(), market.Stocks().end(),
                               [](const TSampleStock& a, const TSampleStock& b) { return a.code_text < b.code_text; }));
  }
}

}  // namespace
}  // namespace qa
