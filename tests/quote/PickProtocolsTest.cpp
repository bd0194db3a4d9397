/*
 * Checks the pick handlers from request to notification: the frames they send, the caches their
 * replies fill, and the window that is told. Most tests use no network: requests are collected in
 * host_.sent, reply bodies go straight to OfferBody, and messages end up in posted_ for the main
 * window or asked_ for the asking one. The last test runs the service thread against a local TCP
 * server instead. Both fixtures fix the clock, because replies for today and for an earlier day
 * are treated differently.
 */
#include "quote/PickProtocols.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/StockManager.h"
#include "platform/Clock.h"
#include "platform/Conventions.h"
#include "platform/Text.h"
#include "quote/DataManager.h"
#include "quote/GlobalAccessors.h"
#include "quote/LogicCaches.h"
#include "quote/AllProtocols.h"
#include "quote/QuoteStores.h"
#include "quote/RealTimeData.h"
#include "quote/ReplyCaches.h"
#include "quote/Socket.h"
#include "quote/StockServiceThread.h"
#include "tests/support/MarketBodies.h"
#include "tests/support/PickScript.h"
#include "tests/support/QuoteServerCodec.h"
#include "tests/support/QuoteTestFixture.h"
#include "tests/support/ReplyTestKit.h"

namespace qa {
namespace {

using namespace std::string_literals;
using test::Le16;
using test::LeI32;
using test::RecordBodyOf;

constexpr int32_t kToday = 20240103;
constexpr int32_t kYesterday = 20240102;

// Builds the nine extra bytes that several of the protocols share: one kind byte, then a start and
// an end date of four bytes each.
std::string Ext(uint8_t kind, int32_t d1, int32_t d2) { return std::string(1, static_cast<char>(kind)) + LeI32(d1) + LeI32(d2); }

// Adds a second window to the reply fixture, so that a message sent to whoever asked can be told
// from one sent to the main window.
class PickProtocolsTest : public test::ReplyFixture {
 protected:
  PickProtocolsTest() {
    asker_ = loop_.RegisterWindow([this](Message& m) {
      asked_.push_back({m.window, m.msg, m.wparam, m.lparam});
      return int64_t{0};
    });
    // The real-time date is set to the same day as the fake clock, so both agree on what today is.
    GetRealTimeData().SetDate(kToday);
  }
  // Messages of the number at the main window and at the asking window.
  std::pair<std::vector<test::PostedMessage>, std::vector<test::PostedMessage>> Told(uint32_t msg) {
    std::vector<test::PostedMessage> main = MessagesOf(msg), asked;
    // asked_ collects every message number that reaches the asking window, so it has to be
    // filtered here.
    for (const auto& m : asked_) {
      if (m.msg == msg) asked.push_back(m);
    }
    return {main, asked};
  }
  void Forget() {
    // Pumping comes first so that messages still queued arrive before the lists are emptied;
    // otherwise they would be counted in the next case.
    Pump();
    posted_.clear();
    asked_.clear();
  }

  // Dates count in days, so 10.0 / 24 is ten in the morning. clock_ must be declared before
  // scoped_, which is built from it.
  FakeClock clock_{*conv::YmdToDate(kToday) + 10.0 / 24};
  ScopedClock scoped_{clock_};
  HWND asker_ = 0;
  std::vector<test::PostedMessage> asked_;
};

TEST_F(PickProtocolsTest, RequestBodies) {
  host_.connected = true;
  TStockProtocols_V1& r = Registry();
  // A request for one day sends that date as both start and end.
  r.PZYG().Request(5, 2, kToday);
  r.SSXH().Request(5, 1, kYesterday, kToday);
  r.ZTB().Request(5, 3, false, kYesterday, kToday);
  r.TS().Request(5, 'D', 1, kToday);
  r.TGHD_SJ().Request(5, 4, 0, kToday);
  r.XYJG().Request(5, 1, kYesterday, kToday);
  r.ZNM().Request(5, 6, kYesterday, kToday);
  r.XYJG_SY().Request(5, kToday);
  r.SZXM().Request(5, kToday);
  r.SCLD().RequestDay(5, 30);
  host_.RunQueue();
  // Requests carry no records, so count and record size are both zero.
  auto header = [](uint16_t v, uint16_t mode, const std::string& ext) { return RecordBodyOf(v, mode, 0, 0, ext, ""); };
  // The frames are joined in the order of the calls, so a request sent out of turn fails as well.
  // The layouts differ: 201 puts its kind byte after the two dates, while 195 and 191 use 32-bit
  // fields in place of the common header. The s suffix keeps the zero bytes inside the literals.
  const std::string expect =
      test::EncodeFrame(188, header(3, 1, Ext(2, kToday, kToday))) +
      test::EncodeFrame(193, header(3, 1, Ext(1, kYesterday, kToday))) +
      test::EncodeFrame(217, header(1, 0, Ext(3, kYesterday, kToday))) +
      test::EncodeFrame(190, header(3, 1, "D\x01"s + LeI32(kToday) + LeI32(kToday))) +
      test::EncodeFrame(192, header(2, 1, "\x04\x00"s + LeI32(kToday) + LeI32(kToday))) +
      test::EncodeFrame(196, header(2, 0, Ext(1, kYesterday, kToday))) +
      test::EncodeFrame(201, header(1, 0, LeI32(kYesterday) + LeI32(kToday) + "\x06"s)) +
      test::EncodeFrame(199, header(1, 0, LeI32(kToday))) +
      test::EncodeFrame(195, LeI32(2) + LeI32(0) + LeI32(kToday) + LeI32(0)) +
      test::EncodeFrame(191, LeI32(3) + LeI32(30) + "\x02"s);
  EXPECT_EQ(host_.sent, expect);
}

// Who is told of each reply (main window: pushes; the asking window:
// answers), with what, and which bodies are dropped.
TEST_F(PickProtocolsTest, DeliverRules) {
  TStockProtocols_V1& r = Registry();
  const std::string pzyg = test::PzygRecord(1, 2, 600000);
  const std::string ztb = test::ZtbRecord(kToday, 600000);
  // The text travels as GBK with its length in bytes: the two characters take four bytes there,
  // against six in UTF-8.
  const std::string tghd_text = Utf8ToGbk("题材");
  // wparam and lparam are compared only when a message arrived, so in the rows with both counts at
  // zero they are placeholders. Where a row has a start and an end date, lparam is the end date,
  // as the XYJG and ZNM rows show. An empty answer is still reported for ZTB and XYJG, but not for
  // PZYG.
  struct Case {
    const char* name;
    TStockProtocol_JX* handler;
    std::string body;
    uint32_t msg;
    int main_count;
    int asked_count;
    int64_t wparam;
    int64_t lparam;
  } cases[] = {
      {"PZYG push", &r.PZYG(), RecordBodyOf(3, 0, 1, 9, Ext(0, kToday, kToday), pzyg), 1687, 1, 0, 0, kToday},
      {"PZYG answer", &r.PZYG(), RecordBodyOf(3, 1, 1, 9, Ext(0, kToday, kToday), pzyg), 1687, 0, 1, 0, kToday},
      {"PZYG empty answer", &r.PZYG(), RecordBodyOf(3, 1, 0, 9, Ext(0, kToday, kToday), ""), 1687, 0, 0, 0, 0},
      {"PZYG version 2", &r.PZYG(), RecordBodyOf(2, 0, 1, 9, Ext(0, kToday, kToday), pzyg), 1687, 0, 0, 0, 0},
      {"ZTB empty answer", &r.ZTB(), RecordBodyOf(1, 1, 0, 1008, Ext(0, kToday, kToday), ""), 1719, 0, 1, 0, kToday},
      {"ZTB empty push", &r.ZTB(), RecordBodyOf(1, 0, 0, 1008, Ext(0, kToday, kToday), ""), 1719, 0, 0, 0, 0},
      {"ZTB push", &r.ZTB(), RecordBodyOf(1, 0, 1, 1008, Ext(0, kToday, kToday), ztb), 1719, 1, 0, 0, kToday},
      {"TS D", &r.TS(), RecordBodyOf(3, 1, 1, 5, "D\x00"s + LeI32(kToday) + LeI32(kToday), test::TsRecord(600000, 1)),
       1689, 0, 1, 'D', kToday},
      {"TS F", &r.TS(), RecordBodyOf(3, 1, 1, 5, "F\x00"s + LeI32(kToday) + LeI32(kToday), test::TsRecord(600000, 1)),
       1689, 0, 0, 0, 0},
      {"TGHD", &r.TGHD(), LeI32(2) + LeI32(0) + "\x01"s + LeI32(static_cast<int32_t>(tghd_text.size())) + tghd_text,
       1688, 1, 0, 0, 0},
      {"TGHD version 3", &r.TGHD(), LeI32(3) + LeI32(0) + "\x01"s + LeI32(2) + "ab", 1688, 0, 0, 0, 0},
      {"TGHD_SJ", &r.TGHD_SJ(), RecordBodyOf(2, 1, 1, 4, "\x04\x00"s + LeI32(kToday) + LeI32(kToday), LeI32(600000)),
       1693, 0, 1, 4, kToday},
      {"XYJG empty answer", &r.XYJG(), RecordBodyOf(2, 1, 0, 15, Ext(0, kYesterday, kToday), ""), 1696, 0, 1, 0, kToday},
      {"XYJG empty push", &r.XYJG(), RecordBodyOf(2, 0, 0, 15, Ext(0, kYesterday, kToday), ""), 1696, 0, 0, 0, 0},
      {"XYJG_SY answer", &r.XYJG_SY(), RecordBodyOf(1, 1, 1, 35, LeI32(kToday), test::XyjgSyRecord(600000, kToday, 1)),
       1699, 0, 1, 0, 0},
      {"ZNM push", &r.ZNM(), RecordBodyOf(1, 0, 1, 15, LeI32(kYesterday) + LeI32(kToday) + "\x00"s,
                                          test::XyjgRecord(600000, 1, 1, 100000, kToday)),
       1702, 1, 0, 0, kToday},
      {"SZXM answer", &r.SZXM(), LeI32(2) + LeI32(1) + LeI32(kToday) + LeI32(1) + test::SzxmRecord(600000, 3), 1694, 0,
       1, 0, 0},
      {"SZXM version 1", &r.SZXM(), LeI32(1) + LeI32(0) + LeI32(kToday) + LeI32(1) + test::SzxmRecord(600000, 3), 1694,
       0, 0, 0, 0},
      {"SCLD push", &r.SCLD(), LeI32(3) + LeI32(1) + test::LeBytes(0, 8) + LeI32(1) + test::ScldRecord(45294.4, 1, 600000),
       1690, 1, 0, 0, 0},
      {"SCLD answer", &r.SCLD(), LeI32(3) + LeI32(2) + test::LeBytes(0, 8) + LeI32(1) + test::ScldRecord(45294.4, 1, 600000),
       1690, 0, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Forget();
    // The asking window is registered again for each case, because every case needs a requester of
    // its own handler.
    c.handler->SetRequesterWindow(asker_);
    // Dropped bodies are accepted too, so the return value does not tell them apart; the message
    // counts do.
    ASSERT_TRUE(c.handler->OfferBody(Bytes(c.body)));
    const auto [main, asked] = Told(c.msg);
    ASSERT_EQ(static_cast<int>(main.size()), c.main_count);
    ASSERT_EQ(static_cast<int>(asked.size()), c.asked_count);
    // A window that received nothing is represented by a null pointer and skipped.
    for (const auto* got : {main.empty() ? nullptr : &main[0], asked.empty() ? nullptr : &asked[0]}) {
      if (got == nullptr) continue;
      EXPECT_EQ(got->wparam, c.wparam);
      EXPECT_EQ(got->lparam, c.lparam);
    }
  }
  TDataManager& dm = DataManager();
  EXPECT_TRUE(dm.GetStockData_PZYG()->Contains(kToday, 600000));
  EXPECT_TRUE(dm.GetStockData_TS_D()->Contains(kToday, 600000));
  EXPECT_EQ(dm.GetStockData_TGHD()->Text(), "题材");
  // The stock list of TGHD_SJ lands in the same store as the TGHD text, under the 4 from its extra
  // bytes.
  EXPECT_TRUE(dm.GetStockData_TGHD()->Contains(4, kToday, 600000));
  EXPECT_TRUE(dm.GetStockData_SZXM()->HasDate(kToday));
  // The push and the answer carried the same record, which is held once, not twice.
  EXPECT_EQ(dm.GetStockData_SCLD()->List().Count(), 1);
}

// An empty life/death answer for yesterday clears yesterday; for today it
// only marks the list as fresh.
TEST_F(PickProtocolsTest, EmptyLifeDeathAnswersByDay) {
  TStockData_SSXH& cache = *DataManager().GetStockData_SSXH();
  // Both days are filled first, so that clearing one can be seen to leave the other.
  for (int32_t day : {kYesterday, kToday}) {
    const std::string rec = test::SsxhRecord(1, 1, 600000, 93000);
    ASSERT_TRUE(Registry().SSXH().OfferBody(Bytes(RecordBodyOf(3, 0, 1, 11, Ext(0, day, day), rec))));
  }
  ASSERT_TRUE(cache.HasDate(kYesterday));
  ASSERT_TRUE(Registry().SSXH().OfferBody(Bytes(RecordBodyOf(3, 1, 0, 11, Ext(0, kYesterday, kYesterday), ""))));
  EXPECT_FALSE(cache.HasDate(kYesterday));
  // Clearing yesterday also resets the cache's current date to 0, although today's records remain.
  EXPECT_EQ(cache.Date(), 0);
  ASSERT_TRUE(Registry().SSXH().OfferBody(Bytes(RecordBodyOf(3, 1, 0, 11, Ext(0, kToday, kToday), ""))));
  // The empty answer for today removes nothing: the records stay, the current date is today again
  // and the list counts as fresh.
  EXPECT_TRUE(cache.HasDate(kToday));
  EXPECT_EQ(cache.Date(), kToday);
  EXPECT_TRUE(cache.IsFresh());
}

// The computation-state reply fills the first state cache.
TEST_F(PickProtocolsTest, ComputationStatesFillTheFirstCache) {
  Registry().JSZT().SetRequesterWindow(asker_);
  // A nine-byte record: the key byte 5, which Find looks up, and two 32-bit values.
  const std::string rec = "\x05"s + LeI32(93000) + LeI32(7);
  ASSERT_TRUE(Registry().JSZT().OfferBody(Bytes(RecordBodyOf(1, 1, 1, 9, "", rec))));
  RDataRecords_JSZT out{};
  ASSERT_TRUE(DataManager().GetStockData_JSZT()->Find(5, out));
  EXPECT_EQ(out.value3, 93000);
  EXPECT_EQ(out.value5, 7);
  EXPECT_EQ(Told(1697).second.size(), 1u);
}

// The radar of yesterday goes at the first real-time push of a new day,
// end to end: the test server pushes the radar and the quotes, the clock
// is the fake one.
class RadarEndToEndTest : public test::QuoteServerTest {
 protected:
  RadarEndToEndTest() : QuoteServerTest(*conv::YmdToDate(kYesterday) + 10.0 / 24, {.tcp = true, .udp = false}) {}
  void SetUp() override {
    // A fatal failure in the base SetUp only leaves that function, so the macro is needed to stop
    // here as well.
    ASSERT_NO_FATAL_FAILURE(QuoteServerTest::SetUp());
    thread_.SetHost("127.0.0.1");
    thread_.SetPort(server_.tcp_port());
    thread_.SetDefaultWindow(rec_.window);
    ASSERT_TRUE(thread_.Start());
    thread_.Connect(rec_.window);
    // Both ends are awaited: the client's state message here, then the accepted connection on the
    // server, without which sessions().at(0) in the pushes would have no element.
    ASSERT_TRUE(test::PumpUntil(loop_, [&] { return rec_.Count(kMsgSocketState, 0) == 1; }));
    ASSERT_TRUE(server_.WaitForConnections(1, test::kQuoteWaitMs));
  }
  void TearDown() override {
    // The thread is stopped before the server and the shared stores go, so that it cannot use them
    // while they are being freed.
    thread_.StopAndJoin();
    server_.Stop();
    FreeDataManager();
    FreeQuoteStores();
    FreeGlobalConfigs();
    GetStockManager().ClearStocks();
  }
  void PushQuotes(int32_t date) {
    test::QuoteSnapshot q;
    q.code = 600000;
    q.last = 1000;
    const test::QuoteSnapshot qs[] = {q};
    ASSERT_TRUE(server_.Push(server_.sessions().at(0), {test::EncodeFrame(18, test::EncodeRealTimeBody(0, date, 93000, qs))}));
    // When the date is a new one, this returns only after the message loop has taken the quotes
    // in.
    ASSERT_TRUE(test::PumpUntil(loop_, [&] { return GetRealTimeData().Date() == date; }));
  }

  test::TempDir dir_{true};
  // Built from server_, a member of the base class and therefore already constructed.
  test::PickScript script_{server_};
  TStockServiceThread thread_{std::make_unique<TTcpSocket>(), std::make_unique<TStockProtocols_CLIENT_A>()};
};

TEST_F(RadarEndToEndTest, YesterdaysRadarDroppedAtTheFirstQuotesOfANewDay) {
  // Gives the real-time data a date to change from; the radar is dropped by the change of day, not
  // by the quotes alone.
  PushQuotes(kYesterday);
  const TDateTime at = *conv::YmdToDate(kYesterday) + 10.0 / 24;
  script_.SetRadar(at, {test::ScldRecord(at, 1, 600000), test::ScldRecord(at, 2, 600001)});
  ASSERT_TRUE(server_.Push(server_.sessions().at(0), {script_.Push(191)}));
  ASSERT_TRUE(test::PumpUntil(loop_, [&] { return rec_.Count(1690) == 1; }));
  const TStockData_SCLD& radar = *DataManager().GetStockData_SCLD();
  EXPECT_EQ(radar.List().Count(), 2);

  PushQuotes(kYesterday);  // the same day: the radar stays
  EXPECT_EQ(radar.List().Count(), 2);
  // No further radar message either: the count is still the one from the radar push itself.
  EXPECT_EQ(rec_.Count(1690), 1);

  // The clock moves to 9:30 of the next day before the push, so clock and quote date agree when
  // the new day is noticed.
  clock_->SetMarketNow(*conv::YmdToDate(kToday) + 9.5 / 24);  // the next morning
  PushQuotes(kToday);
  // The windows are told of the emptied radar with the same message number as for a radar push,
  // which makes it the second one.
  ASSERT_TRUE(test::PumpUntil(loop_, [&] { return rec_.Count(1690) == 2; }));
  EXPECT_EQ(radar.List().Count(), 0);
}

}  // namespace
}  // namespace qa
