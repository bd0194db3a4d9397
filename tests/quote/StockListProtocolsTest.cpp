/*
 * Server bodies are built byte by byte, offered straight to the handlers in the registry, and
 * judged by what changes: the stock manager, the settings, the statistics, the annotation cache
 * and file, and the messages posted to windows. OfferBody returns true even for a body whose
 * content is refused, so a refusal shows only as an absent change, callback or message. The last
 * test goes the other way and compares the bytes of queued requests.
 */
#include "quote/StockListProtocols.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/FyStats.h"
#include "core/Stock.h"
#include "core/StockManager.h"
#include "core/files/DataPaths.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/SystemSections.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "quote/DataManager.h"
#include "quote/GlobalAccessors.h"
#include "quote/AllProtocols.h"
#include "quote/ReplyCaches.h"
#include "tests/support/QuoteServerCodec.h"
#include "tests/support/ReplyTestKit.h"

namespace qa {
namespace {

using test::Le16;
using test::LeI32;
using test::RecordBodyOf;

// 2024-06-28 10:00 market time.
TDateTime MarketMorning() { return *conv::YmdToDate(20240628) + 10.0 / 24; }

// The body is a 4-byte count followed by 12 bytes for each stock: a 4-byte code and an 8-byte name
// padded with spaces. Codes run upwards from first_code.
std::string StockList(int n, int first_code = 600000) {
  std::string body = LeI32(n);
  for (int i = 0; i < n; ++i) {
    body += LeI32(first_code + i);
    body += std::string("ABC") + std::string(5, ' ');
  }
  return body;
}

class StockListProtocolsTest : public test::ReplyFixture {
 protected:
  // Must stay declared before scoped_, which refers to it: members are built in this order and
  // destroyed in reverse.
  FakeClock clock_{MarketMorning()};
  ScopedClock scoped_{clock_};
};

TEST_F(StockListProtocolsTest, StockListAnnouncesLongListsAndStoresTheDownloadDate) {
  struct Case {
    int n;
    bool announced;
    bool dated;
  };
  // The list of 800 is long enough to store the date but not to be announced, so the two limits
  // differ; one stock does neither and 1200 do both.
  for (const Case c : {Case{800, false, true}, Case{1, false, false}, Case{1200, true, true}}) {
    SCOPED_TRACE(c.n);
    posted_.clear();
    GetStockManager().ClearStocks();
    // An old date is put back for each case, so a list that must not store one can be told from a
    // list that does.
    GetSysConfig().GetQT().SetGPDMXZRQ(20200101);
    ASSERT_TRUE(Registry().STKCODE().OfferBody(Bytes(StockList(c.n))));
    EXPECT_EQ(GetStockManager().Count(), c.n);
    EXPECT_EQ(GetStockManager().GetStockNameByIntCode(600000), "ABC");
    EXPECT_EQ(GetSysConfig().GetQT().GetGPDMXZRQ(), c.dated ? 20240628 : 20200101);
    const auto got = MessagesOf(kMsgStockListProgress);
    if (!c.announced) {
      EXPECT_TRUE(got.empty());
      continue;
    }
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].window, main_window_);
    EXPECT_EQ(got[0].wparam, 4);
    EXPECT_EQ(got[0].lparam, 0);
    // Progress comes as a pair: 4 with no count, then 5 with the number of stocks.
    EXPECT_EQ(got[1].wparam, 5);
    EXPECT_EQ(got[1].lparam, c.n);
  }
}

TEST_F(StockListProtocolsTest, StockListShorterThanItsCountIsDropped) {
  std::string body = StockList(3);
  // Three stocks need 4 + 3 * 12 = 40 bytes and only 39 are left. The two whole entries are not
  // kept either.
  body.resize(body.size() - 1);
  ASSERT_TRUE(Registry().STKCODE().OfferBody(Bytes(body)));
  EXPECT_EQ(GetStockManager().Count(), 0);
  ASSERT_TRUE(Registry().STKCODE().OfferBody(Bytes(LeI32(-5))));
  EXPECT_EQ(GetStockManager().Count(), 0);
}

TEST_F(StockListProtocolsTest, CompanyDataNeedsTheExactLength) {
  // The stock is added first because the test looks it up by code to read the basic data back.
  ASSERT_NE(GetStockManager().AddStockByCode(600000, "A", 0), nullptr);
  int called = 0;
  Registry().F10().SetOnReceived([&] { ++called; });
  std::string record = LeI32(600000);
  std::string basic(72, '\0');
  basic[0] = 7;
  record += basic;
  std::string good = LeI32(1) + record;
  // One stock takes 4 + 4 + 72 = 80 bytes. A single extra byte refuses the whole body, so neither
  // the data nor the callback is touched.
  ASSERT_TRUE(Registry().F10().OfferBody(Bytes(good + "x")));
  EXPECT_EQ(called, 0);
  EXPECT_EQ(GetStockManager().FindStockByIntCode(600000)->BasicData()[0], 0);
  ASSERT_TRUE(Registry().F10().OfferBody(Bytes(good)));
  EXPECT_EQ(called, 1);
  EXPECT_EQ(GetStockManager().FindStockByIntCode(600000)->BasicData()[0], 7);

  int32_t version = 0;
  Registry().F10_Version().SetOnVersion([&](int32_t v) { version = v; });
  ASSERT_TRUE(Registry().F10_Version().OfferBody(Bytes(LeI32(42))));
  EXPECT_EQ(version, 42);
}

TEST_F(StockListProtocolsTest, DataStateAndUpdatedNotices) {
  struct Case {
    int32_t version;
    uint8_t status;
    int expect;  // wParam, -1 for no message
  };
  // With version 1, status 0 gives wParam 0 and status 9 gives 1; version 2 posts nothing.
  for (const Case c : {Case{1, 0, 0}, Case{1, 9, 1}, Case{2, 1, -1}}) {
    posted_.clear();
    ASSERT_TRUE(Registry().GPSJZT().OfferBody(Bytes(LeI32(c.version) + std::string(1, static_cast<char>(c.status)))));
    const auto got = MessagesOf(kMsgDataState);
    if (c.expect < 0) {
      EXPECT_TRUE(got.empty());
    } else {
      ASSERT_EQ(got.size(), 1u);
      EXPECT_EQ(got[0].wparam, c.expect);
    }
  }
  posted_.clear();
  // The notice needs no content: an empty body is enough to post the message.
  ASSERT_TRUE(Registry().GPGX().OfferBody({}));
  EXPECT_EQ(MessagesOf(kMsgStockDataUpdated).size(), 1u);
}

TEST_F(StockListProtocolsTest, StatisticsMergeKnownTablesAndAlwaysCallBack) {
  int called = 0;
  Registry().FYTJ().SetOnReceived([&] { ++called; });
  // Adds up to the smallest accepted record: 4 + 2 + 2 + 20 = 28 bytes, with the date as key and
  // square_total as the first 16-bit number.
  std::string record = LeI32(20240627) + Le16(3) + Le16(4) + std::string(20, '\0');
  // Table 3 does not exist: no table changes, the callback still runs.
  ASSERT_TRUE(Registry().FYTJ().OfferBody(Bytes(RecordBodyOf(1, 0, 1, 28, "\x03", record))));
  EXPECT_EQ(called, 1);
  // A record size below 28 is refused.
  ASSERT_TRUE(Registry().FYTJ().OfferBody(Bytes(RecordBodyOf(1, 0, 1, 27, std::string(1, '\0'), record.substr(0, 27)))));
  EXPECT_EQ(called, 1);
  ASSERT_TRUE(Registry().FYTJ().OfferBody(Bytes(RecordBodyOf(1, 0, 1, 28, std::string(1, '\0'), record))));
  EXPECT_EQ(called, 2);
  const TFyStatRecord* stored = DefaultFyStatistic().FindByKey(20240627);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->square_total, 3);
  EXPECT_TRUE(FileExists(ProgramPath(std::string(FyStatFileName(0)))));
  // The merged record is in a store reached by a free function, not held by the fixture, so it is
  // removed here.
  DefaultFyStatistic().Clear();
}

TEST_F(StockListProtocolsTest, AnnotationsGoToTheCacheOrTheFileThenNotify) {
  // A mark is 4 + 1 + 188 = 193 bytes. It holds no stock code; that travels in front of the
  // records.
  std::string mark = LeI32(20240627) + std::string(1, '\x02') + std::string(188, 'm');
  for (uint16_t mode : {0, 1}) {
    posted_.clear();
    ASSERT_TRUE(Registry().KXBZ().OfferBody(Bytes(RecordBodyOf(1, mode, 1, 193, LeI32(600000), mark))));
    EXPECT_EQ(MessagesOf(kMsgStockDataUpdated).size(), 1u);
  }
  TDataList_KXBZ marks;
  DataManager().GetStockData_KXBZ()->GetForCode(600000, marks);
  EXPECT_EQ(marks.Count(), 1);
  std::string file;
  ASSERT_TRUE(ReadWholeFile(GetKxbzFileName(600000), file));
  EXPECT_EQ(file, mark);
  // Short records are refused and notify nobody.
  posted_.clear();
  ASSERT_TRUE(Registry().KXBZ().OfferBody(Bytes(RecordBodyOf(1, 0, 1, 192, LeI32(1), mark.substr(0, 192)))));
  EXPECT_TRUE(MessagesOf(kMsgStockDataUpdated).empty());
}

TEST_F(StockListProtocolsTest, RequestBodies) {
  // Set before the queue runs, as requests are queued first and sent from RunQueue.
  host_.connected = true;
  Registry().FYTJ().Request(7, 2, 1, 20240601, 20240628);
  Registry().F10().Request(7);
  Registry().GPSJZT().Request(7);
  host_.RunQueue();
  // The 14 equals the bytes that follow it: two single bytes and three 4-byte numbers. The window
  // passed as 7 is not sent, only remembered by the handler.
  const std::string fytj = Le16(1) + Le16(0) + Le16(0) + Le16(0) + Le16(14) + "\x02\x01" + LeI32(0) +
                           LeI32(20240601) + LeI32(20240628);
  ASSERT_EQ(fytj.size(), TStockProtocol_FYTJ::kRequestSize);
  EXPECT_EQ(host_.sent,
            test::EncodeFrame(112, fytj) + test::EncodeFrame(249, LeI32(1)) + test::EncodeFrame(194, LeI32(1)));
  EXPECT_EQ(Registry().FYTJ().RequesterWindow(), 7);
}

}  // namespace
}  // namespace qa
