#include "quote/RealTimeProtocols.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Stock.h"
#include "core/StockManager.h"
#include "core/files/DataPaths.h"
#include "core/settings/ConfigFile.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/IniFile.h"
#include "quote/DataManager.h"
#include "quote/GlobalAccessors.h"
#include "quote/HqData.h"
#include "quote/AllProtocols.h"
#include "quote/QuoteStores.h"
#include "quote/RankingStores.h"
#include "quote/RealTimeData.h"
#include "quote/ReplyCaches.h"
#include "tests/support/QuoteServerCodec.h"
#include "tests/support/ReplyTestKit.h"

namespace qa {
namespace {

using test::Le16;
using test::LeI32;
using test::LeI64;
using test::RecordBodyOf;

// Friday 2024-06-28 at hh:mm market time.
TDateTime MarketAt(int hh, int mm) { return *conv::YmdToDate(20240628) + (hh * 60 + mm) / 1440.0; }

// A 160-byte real-time record built by offsets.
std::string RtRecord(int32_t code, int32_t last, int64_t volume, int64_t after_volume = 0, int32_t bid1 = 0) {
  std::string r = LeI32(code) + std::string("NAME    ") + LeI32(10000) /*prev close*/ + LeI32(10100) /*open*/ +
                  LeI32(last + 50) /*high*/ + LeI32(last > 0 ? last - 50 : 0) /*low*/ + LeI32(last);
  r += LeI32(bid1) + LeI32(bid1 != 0 ? 100 : 0) + std::string(32, '\0');  // bids
  r += std::string(40, '\0');                                               // asks
  r += LeI64(volume) + LeI64(volume * 10) + LeI64(volume / 2) + LeI64(volume / 2);
  r += LeI64(after_volume) + LeI64(after_volume * 10);
  EXPECT_EQ(r.size(), 160u);
  return r;
}
std::string RtBody(int32_t date, int32_t time, const std::vector<std::string>& records, uint16_t version = 4) {
  std::string all;
  for (const std::string& r : records) all += r;
  return RecordBodyOf(version, 0, static_cast<uint16_t>(records.size()), 160, LeI32(date) + LeI32(time), all);
}
std::string Tick(int32_t code, int32_t date, int32_t time, int32_t price, int64_t volume) {
  return LeI32(code) + LeI32(date) + LeI32(time) + LeI32(price) + LeI64(volume) + LeI64(volume * price) +
         LeI32(price - 10) + LeI32(price + 10);
}

class RealTimeProtocolsTest : public test::ReplyFixture {
 protected:
  RealTimeProtocolsTest() {
    (void)GetStockManager().AddStockByCode(600000, "A", 0);
    (void)GetStockManager().AddStockByCode(300001, "B", 0);
  }
  FakeClock clock_{MarketAt(10, 0)};
  ScopedClock scoped_{clock_};
};

TEST_F(RealTimeProtocolsTest, RealTimeRecordsFillEveryStore) {
  const std::string body = RtBody(20240628, 100000,
                                  {RtRecord(600000, 10200, 5000), RtRecord(300001, 0, 0), RtRecord(300002, 9990, 0, 70)});
  ASSERT_TRUE(Registry().RT().OfferBody(Bytes(body)));

  const TRealTimeData& rt = GetRealTimeData();
  EXPECT_EQ(rt.Date(), 20240628);
  EXPECT_EQ(rt.Time(), 100000);
  EXPECT_EQ(rt.Count(), 3);
  ASSERT_NE(rt.FindByCode(600000), nullptr);
  EXPECT_EQ(rt.FindByCode(600000)->last, 10200);

  // Today's bar, priority 1, for the stocks with quotes only.
  const TStock* a = GetStockManager().FindStockByIntCode(600000);
  ASSERT_EQ(a->DayCount(), 1);
  EXPECT_EQ(a->LastDay()->key_date, 20240628);
  EXPECT_EQ(a->LastDay()->base.close, 10200);
  EXPECT_EQ(a->LastDay()->base.volume, 5000);
  EXPECT_EQ(a->LastDay()->source[kSrcBase], kSourceRealTime);
  EXPECT_EQ(GetStockManager().FindStockByIntCode(300001)->DayCount(), 0);
  const TStock* c = GetStockManager().FindStockByIntCode(300002);
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(c->DayCount(), 1);
  EXPECT_EQ(c->LastDay()->after_hours_volume, 70);

  // After-hours cache (every record), after-hours ticks (volume above 0 only),
  // and the global tick store (every record).
  EXPECT_EQ(DataManager().GetData_STK_FJXX()->ListRef().Count(), 3);
  THqData& after = *DataManager().GetHqData();
  ASSERT_NE(after.FindByCode(300002), nullptr);
  THqDataRecord tick;
  ASSERT_TRUE(after.FindByCode(300002)->GetTick(0, tick));
  EXPECT_EQ(tick.volume, 70);
  EXPECT_EQ(after.FindByCode(600000), nullptr);
  EXPECT_NE(GetHqDataStore().FindByCode(600000), nullptr);

  // A new date empties the real-time store first.
  ASSERT_TRUE(Registry().RT_A().OfferBody(Bytes(RtBody(20240701, 93000, {RtRecord(600000, 10300, 10)}))));
  EXPECT_EQ(rt.Date(), 20240701);
  EXPECT_EQ(rt.Count(), 1);
}

// The after-hours tick store tells its observers once per push that stored a
// tick: not for the new date alone, not for a push repeating stored ticks,
// not for a push without after-hours volume.
TEST_F(RealTimeProtocolsTest, AfterHoursTicksNotifyOncePerPushThatStoredOne) {
  THqData& after = *DataManager().GetHqData();
  int told = 0;
  TObserver watcher(&after);
  watcher.on_update_ = [&](TObserver*) { ++told; };
  const std::string push = RtBody(20240628, 153000, {RtRecord(300001, 9990, 10, 70), RtRecord(300002, 9990, 10, 80)});
  struct Step {
    std::string body;
    int told_after;
  } steps[] = {
      {push, 1},
      {push, 1},  // identical: nothing new stored
      {RtBody(20240628, 153000, {RtRecord(600000, 10200, 5000)}), 1},  // no after-hours volume
      {RtBody(20240701, 153000, {RtRecord(600000, 10200, 5000)}), 1},  // a new date alone
      {RtBody(20240701, 153100, {RtRecord(300001, 9990, 10, 90)}), 2},
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(Registry().RT().OfferBody(Bytes(steps[i].body)));
    EXPECT_EQ(told, steps[i].told_after);
  }
  ASSERT_NE(after.FindByCode(300001), nullptr);
  EXPECT_EQ(after.FindByCode(300001)->TickCount(), 1);
}

TEST_F(RealTimeProtocolsTest, RealTimeBodiesFailingTheTestAreIgnored) {
  for (const std::string& body :
       {RtBody(20240628, 100000, {RtRecord(600000, 1, 1)}, 3),
        RecordBodyOf(4, 0, 1, 159, LeI32(20240628) + LeI32(100000), RtRecord(600000, 1, 1).substr(0, 159)),
        RecordBodyOf(4, 0, 0, 160, LeI32(20240628) + LeI32(100000), ""),
        RecordBodyOf(4, 0, 1, 160, LeI32(20240628), RtRecord(600000, 1, 1))}) {
    ASSERT_TRUE(Registry().RT().OfferBody(Bytes(body)));
  }
  EXPECT_EQ(GetRealTimeData().Count(), 0);
}

TEST_F(RealTimeProtocolsTest, StallIsReportedOnceAfterThirtySecondsWithoutPush) {
  const std::string push = RtBody(20240628, 100000, {RtRecord(600000, 10200, 5000)});
  struct Case {
    bool remind;
    bool connected;
    int stalls;
  };
  for (const Case c : {Case{false, true, 0}, Case{true, false, 0}, Case{true, true, 1}}) {
    SCOPED_TRACE(testing::Message() << c.remind << c.connected);
    GetSysConfig().IniFile().WriteBool("Server", "TimeRemind", c.remind);
    host_.connected = c.connected;
    posted_.clear();
    ASSERT_TRUE(Registry().RT().OfferBody(Bytes(push)));
    ASSERT_TRUE(loop_.AdvanceClock(29000));
    // A push before the 30 s are up starts them again.
    ASSERT_TRUE(Registry().RT().OfferBody(Bytes(push)));
    ASSERT_TRUE(loop_.AdvanceClock(29000));
    EXPECT_TRUE(MessagesOf(kMsgQuotesStalled).empty());
    ASSERT_TRUE(loop_.AdvanceClock(120000));
    const auto got = MessagesOf(kMsgQuotesStalled);
    ASSERT_EQ(got.size(), static_cast<size_t>(c.stalls));
    if (c.stalls > 0) {
      EXPECT_EQ(got[0].window, main_window_);
      EXPECT_EQ(got[0].wparam, 0);
    }
    EXPECT_FALSE(Registry().RT().StallTimerRunning());
  }
  // Outside trading hours the watch does not start.
  clock_.SetMarketNow(MarketAt(12, 0));
  ASSERT_TRUE(Registry().RT().OfferBody(Bytes(push)));
  EXPECT_FALSE(Registry().RT().StallTimerRunning());
}

// The watch's setting is looked at again on a push kRemindReadMs after it
// was last read, not before: switching it on or off takes effect while
// pushes come.
TEST_F(RealTimeProtocolsTest, StallWatchFollowsItsSettingAtItsNextLook) {
  const std::string push = RtBody(20240628, 100000, {RtRecord(600000, 10200, 5000)});
  host_.connected = true;
  GetSysConfig().IniFile().WriteBool("Server", "TimeRemind", false);
  ASSERT_TRUE(Registry().RT().OfferBody(Bytes(push)));
  EXPECT_FALSE(Registry().RT().StallTimerRunning());
  GetSysConfig().IniFile().WriteBool("Server", "TimeRemind", true);
  ASSERT_TRUE(loop_.AdvanceClock(TStockProtocol_RT::kRemindReadMs - 1));
  ASSERT_TRUE(Registry().RT().OfferBody(Bytes(push)));
  EXPECT_FALSE(Registry().RT().StallTimerRunning()) << "looked at the file again before its time";
  ASSERT_TRUE(loop_.AdvanceClock(1));
  ASSERT_TRUE(Registry().RT().OfferBody(Bytes(push)));
  EXPECT_TRUE(Registry().RT().StallTimerRunning());
  GetSysConfig().IniFile().WriteBool("Server", "TimeRemind", false);
  ASSERT_TRUE(loop_.AdvanceClock(TStockProtocol_RT::kRemindReadMs));
  posted_.clear();
  ASSERT_TRUE(Registry().RT().OfferBody(Bytes(push)));
  // Switched off, a push no longer starts the 30 s again: they run out
  // counted from the last push before.
  ASSERT_TRUE(loop_.AdvanceClock(TStockProtocol_RT::kStallMs - TStockProtocol_RT::kRemindReadMs));
  EXPECT_EQ(MessagesOf(kMsgQuotesStalled).size(), 1u);
  ASSERT_TRUE(Registry().RT().OfferBody(Bytes(push)));
  EXPECT_FALSE(Registry().RT().StallTimerRunning());
}

TEST_F(RealTimeProtocolsTest, TicksGoToTheStoreOfTheirKind) {
  const std::string ticks = Tick(600000, 20240628, 93000, 10000, 100) + Tick(600000, 20240628, 93100, 10010, 200) +
                            Tick(300001, 20240628, 93000, 5000, 50);
  // Kind 1: the data manager's store only.
  ASSERT_TRUE(Registry().HQ_MX().OfferBody(Bytes(RecordBodyOf(1, 0, 3, 40, "\x01", ticks))));
  EXPECT_EQ(DataManager().GetHqData()->FindByCode(600000)->TickCount(), 2);
  EXPECT_EQ(GetHqDataStore().Count(), 0);
  // Kind 0: the global store; the data manager's store takes its date.
  DataManager().GetHqData()->UpdateDateByHq(20240101, false);
  ASSERT_TRUE(Registry().HQ_MIN().OfferBody(Bytes(RecordBodyOf(1, 0, 3, 40, std::string(1, '\0'), ticks))));
  EXPECT_EQ(GetHqDataStore().FindByCode(600000)->TickCount(), 2);
  EXPECT_EQ(DataManager().GetHqData()->Date(), GetHqDataStore().Date());
  // Minute ticks stamp each stock with the time of arrival.
  EXPECT_EQ(GetHqDataStore().FindByCode(300001)->MinuteStamp(), Now());
  // A record size below 40 is refused.
  ASSERT_TRUE(Registry().HQ_MX().OfferBody(Bytes(RecordBodyOf(1, 0, 1, 39, "\x05", ticks.substr(0, 39)))));
  EXPECT_EQ(GetHqDataStore().FindByCode(600000)->TickCount(), 2);
}

TEST_F(RealTimeProtocolsTest, RankingsFillTheirKindsStore) {
  auto record = [](uint8_t list, uint8_t position, int32_t code) {
    return std::string(1, static_cast<char>(list)) + std::string(1, static_cast<char>(position)) + LeI32(code) +
           LeI32(1000) + LeI32(1100) + LeI64(77);
  };
  const std::string records = record(2, 3, 600000) + record(1, 12, 600001) + record(0, 0, 600002);
  ASSERT_TRUE(Registry().X8().OfferBody(Bytes(RecordBodyOf(1, 1, 3, 22, Le16(82), records))));
  TStockSortData& store = *GetStockSortData(82);
  EXPECT_EQ(store.GetEntry(3, 2).code, 600000);
  const int64_t value = store.GetEntry(3, 2).value;  // a packed field: copy it
  EXPECT_EQ(value, 77);
  EXPECT_EQ(store.GetEntry(0, 0).code, 600002);  // the record after the refused one is kept
  // Kind 85 changes no store.
  ASSERT_TRUE(Registry().X8().OfferBody(Bytes(RecordBodyOf(1, 1, 1, 22, Le16(85), record(4, 4, 600009)))));
  for (int kind = 81; kind <= 84; ++kind) EXPECT_NE(GetStockSortData(kind)->GetEntry(4, 4).code, 600009);
}

class RecordingView : public TPastTickTarget {
 public:
  void OnPastTicks(uint32_t msg, int64_t code, int64_t date) override { calls.push_back({0, msg, code, date}); }
  std::vector<test::PostedMessage> calls;
};

TEST_F(RealTimeProtocolsTest, PastTicksReachTheirWindowOrViewAndAreNotAskedTwice) {
  host_.connected = true;
  TStockProtocol_HQ_STK& h = Registry().HQ_STK();
  RecordingView view;
  h.RequestForView(&view, 600000, 5, 20240628);
  h.RequestForView(nullptr, 600000, 5, 20240628);  // nothing
  h.RequestForView(&view, 600000, 5, 20240231);    // no such date
  host_.RunQueue();
  // Five days reach back max(100, 50) calendar days.
  const std::string ask = Le16(1) + Le16(0) + Le16(0) + Le16(0) + Le16(14) + LeI32(600000) + LeI32(20240320) +
                          LeI32(20240628) + Le16(5);
  EXPECT_EQ(host_.sent, test::EncodeFrame(207, ask));

  const std::string records = std::string(25, 'a') + std::string(25, 'b');
  const std::string body =
      RecordBodyOf(1, 0, 2, 25, LeI32(600000) + LeI32(20240320) + LeI32(20240628), records);
  ASSERT_TRUE(h.OfferBody(Bytes(body)));
  ASSERT_EQ(view.calls.size(), 1u);
  EXPECT_EQ(view.calls[0].msg, kMsgPastTicks);
  EXPECT_EQ(view.calls[0].wparam, 600000);
  EXPECT_EQ(view.calls[0].lparam, 20240320);
  std::string file;
  ASSERT_TRUE(ReadWholeFile(GetHisHqFileName(600000, 20240320), file));
  EXPECT_EQ(file, records);

  // A date inside the held range is not asked again; another code is.
  host_.sent.clear();
  h.RequestForWindow(main_window_, 600000, 20240601);
  host_.RunQueue();
  EXPECT_TRUE(host_.sent.empty());
  h.RequestForWindow(main_window_, 600001, 20240601);
  host_.RunQueue();
  EXPECT_FALSE(host_.sent.empty());
  ASSERT_TRUE(h.OfferBody(Bytes(RecordBodyOf(1, 0, 0, 25, LeI32(600001) + LeI32(20240601) + LeI32(20240601), ""))));
  const auto got = MessagesOf(kMsgPastTicks);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].wparam, 600001);
  EXPECT_EQ(view.calls.size(), 1u);  // the window asked last

  // A view that went away is never reached.
  h.RequestForView(&view, 600002, 0, 20240601);
  h.ForgetView(&view);
  ASSERT_TRUE(h.OfferBody(Bytes(RecordBodyOf(1, 0, 0, 25, LeI32(600002) + LeI32(20240601) + LeI32(20240601), ""))));
  EXPECT_EQ(view.calls.size(), 1u);
  // Nor one destroyed without forgetting itself (ASan would catch the call).
  {
    auto gone = std::make_unique<RecordingView>();
    h.RequestForView(gone.get(), 600003, 0, 20240601);
  }
  ASSERT_TRUE(h.OfferBody(Bytes(RecordBodyOf(1, 0, 0, 25, LeI32(600003) + LeI32(20240601) + LeI32(20240601), ""))));
}

TEST(RealTimeToDayBarTest, TakesThePricesAndDayTotals) {
  RRealTimeRecord r;
  r.code = 600000;
  r.prev_close = 1;
  r.open = 2;
  r.high = 3;
  r.low = 4;
  r.last = 5;
  r.volume = 6;
  r.amount = 7;
  RDataRecords_STK_ORG_K bar;
  RealTimeToDayBar(20240628, r, bar);
  EXPECT_EQ(bar.code, 600000);
  EXPECT_EQ(bar.date, 20240628);
  EXPECT_EQ((RBaseSection{1, 2, 5, 3, 4, 0, 6, 7}), bar.base);
}

}  // namespace
}  // namespace qa
