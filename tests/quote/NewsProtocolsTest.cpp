#include "quote/NewsProtocols.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/RecordTypes.h"
#include "quote/ReplyCaches.h"
#include "quote/StockProtocols.h"
#include "tests/support/QuoteServerCodec.h"
#include "tests/support/ReplyTestKit.h"

namespace qa {
namespace {

using test::LeI32;

// A 62-byte news record (66 with the stock tail): id, 50 bytes, date-time.
std::string News(int32_t id, double when, char fill, bool stock = false) {
  uint64_t bits;
  std::memcpy(&bits, &when, 8);
  return LeI32(id) + std::string(50, fill) + test::LeBytes(bits, 8) + (stock ? std::string("TAIL") : std::string());
}

class NewsProtocolsTest : public test::ReplyFixture {
 protected:
  void Offer(TStockProtocol& handler, const std::string& body) { (void)handler.OfferBody(Bytes(body)); }
};

TEST_F(NewsProtocolsTest, NewsListsGoToTheirCachesByKind) {
  TStockProtocol_XWZX& h = Registry().XWZX();
  int notes = 0;
  TStockData_XWZX& cache1 = *DataManager().GetStockData_XWZX(1);
  TDataSourceE panel;
  panel.on_update_ = [&](TDataSourceE*) { ++notes; };
  panel.AddSource(&cache1);

  Offer(h, LeI32(3) + LeI32(2) + News(7, 2.0, 'b') + News(5, 1.0, 'a'));
  ASSERT_EQ(cache1.List().Count(), 2);
  EXPECT_EQ(cache1.List().Items(0)->id, 5);  // date-time order
  EXPECT_EQ(notes, 1);                      // one notification for the reply

  // A known id is not taken again, even with other fields.
  Offer(h, LeI32(3) + LeI32(1) + News(7, 3.0, 'z'));
  ASSERT_EQ(cache1.List().Count(), 2);
  EXPECT_EQ(cache1.List().Items(1)->data[0], 'b');

  // Kind 6, an empty list, a negative or oversized count: nothing changes.
  for (const std::string& body : {LeI32(6) + LeI32(1) + News(9, 4.0, 'c'), LeI32(3) + LeI32(0),
                                  LeI32(3) + LeI32(-1), LeI32(3) + LeI32(2) + News(9, 4.0, 'c')}) {
    Offer(h, body);
  }
  EXPECT_EQ(cache1.List().Count(), 2);
  for (int k : {0, 2, 3}) EXPECT_EQ(DataManager().GetStockData_XWZX(k)->List().Count(), 0);
  Offer(h, LeI32(5) + LeI32(1) + News(9, 4.0, 'c'));
  EXPECT_EQ(DataManager().GetStockData_XWZX(3)->List().Count(), 1);
}

TEST_F(NewsProtocolsTest, StockInformationIsTakenOnlyForTheCodeShown) {
  TStockProtocol_STKZX& h = Registry().STKZX();
  TStockData_STKZX& c0 = *DataManager().GetStockData_STKZX(0);
  TStockData_STKZX& c1 = *DataManager().GetStockData_STKZX(1);
  c0.SetCode(600000);
  c1.SetCode(1);
  Offer(h, LeI32(600000) + LeI32(3) + LeI32(1) + News(4, 1.0, 'x', true));
  ASSERT_EQ(c0.List().Count(), 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(c0.List().Items(0)->tail), 4), "TAIL");
  // The user moved on: a reply for the old code is dropped.
  c0.SetCode(600001);
  Offer(h, LeI32(600000) + LeI32(3) + LeI32(1) + News(5, 2.0, 'x', true));
  EXPECT_EQ(c0.List().Count(), 0);
  // Kind 4 goes to the second cache; other kinds nowhere.
  Offer(h, LeI32(1) + LeI32(4) + LeI32(1) + News(6, 2.0, 'y', true));
  Offer(h, LeI32(1) + LeI32(5) + LeI32(1) + News(7, 2.0, 'y', true));
  EXPECT_EQ(c1.List().Count(), 1);
}

// The request's five values travel as code, value2, value4, value3, value5.
TEST_F(NewsProtocolsTest, StockInformationRequestKeepsItsWireOrder) {
  host_.connected = true;
  Registry().STKZX().Request(main_window_, 600000, 2, 3, 4, 5);
  host_.RunQueue();
  const std::string body = LeI32(600000) + LeI32(2) + LeI32(4) + LeI32(3) + LeI32(5);
  EXPECT_EQ(host_.sent, test::EncodeFrame(178, body));
}

}  // namespace
}  // namespace qa
