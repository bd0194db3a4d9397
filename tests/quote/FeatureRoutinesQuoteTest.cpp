/*
 * Checks the volumes of the opening and closing call auctions, worked out from a day's ticks, and
 * the conversion of minute bars into stocks and records. Ticks go into a stock's tick store, the
 * auction functions read them back for one date, and the record builder must agree with those
 * functions. The minute-bar test fills the store from GetMinData first, because
 * StockFromMinuteBars reads its bars there, and the fixture frees the stores afterwards.
 */
#include "quote/FeatureRoutines.h"

#include <gtest/gtest.h>

#include "core/RecordConverters.h"
#include "core/Stock.h"
#include "core/TradeTime.h"
#include "quote/HqData.h"
#include "quote/MinData.h"
#include "quote/QuoteStores.h"

namespace qa {
namespace {

THqDataRecord Tick(int32_t code, int32_t date, int32_t time, int64_t volume) {
  THqDataRecord t;
  t.code = code;
  t.date = date;
  t.time = time;
  t.price = 1000;
  t.volume = volume;
  t.amount = volume * 10;
  return t;
}

TEST(CallAuctionTest, OpeningAndClosingVolumes) {
  struct Case {
    const char* name;
    int32_t code, date, asked_date;
    std::vector<std::pair<int32_t, int64_t>> ticks;
    int64_t open, close;
  };
  // Tick volumes are running totals. With both auctions, the opening volume is the total of the
  // last tick before 93000, here 300, and the closing volume is the total at 150001 less that of
  // the last tick before 150000: 1000 - 900 = 100. With no earlier tick nothing is subtracted,
  // which gives 1000; with no tick after the close the result is 0.
  const Case cases[] = {
      {"both auctions", 600000, 20240102, 20240102, {{91500, 0}, {92500, 300}, {93100, 500}, {145900, 900},
                                                     {150001, 1000}}, 300, 100},
      {"another date", 600000, 20240102, 20240103, {{92500, 300}, {150001, 1000}}, 0, 0},
      {"no closing auction up to 20180819", 600000, 20180819, 20180819, {{92500, 300}, {145900, 900},
                                                                          {150001, 1000}}, 300, 0},
      {"small codes have it then", 1, 20180819, 20180819, {{145900, 900}, {150001, 1000}}, 0, 100},
      {"last tick before the close", 600000, 20240102, 20240102, {{93100, 500}, {145900, 900}}, 0, 0},
      {"no tick before the close", 600000, 20240102, 20240102, {{150001, 1000}}, 0, 1000},
      {"opening volume only before the open", 600000, 20240102, 20240102, {{93000, 400}}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TStockHqData s;
    s.SetCode(c.code);
    for (auto [time, volume] : c.ticks) s.Update(Tick(c.code, c.date, time, volume), false);
    EXPECT_EQ(OpeningAuctionVolume(&s, c.asked_date, 93000), c.open);
    EXPECT_EQ(ClosingAuctionVolume(&s, c.asked_date, 150000), c.close);
    RDataRecords_JHJJ rec;
    MakeJhjjRecord(&s, c.asked_date, rec);
    // The braces copy the field into a temporary, so EXPECT_EQ binds its reference to that and not
    // to the record's field.
    EXPECT_EQ(int64_t{rec.open_volume}, c.open);
    EXPECT_EQ(int64_t{rec.close_volume}, c.close);
    EXPECT_EQ(int32_t{rec.code}, c.code);
  }
  EXPECT_EQ(OpeningAuctionVolume(nullptr, 1, 93000), 0);
  TStockHqData empty;
  EXPECT_EQ(ClosingAuctionVolume(&empty, 0, 150000), 0);
  RDataRecords_JHJJ rec;
  MakeJhjjRecord(nullptr, 20240102, rec);
  EXPECT_EQ(int32_t{rec.date}, 0);
}

TEST(CallAuctionTest, RecordOfCodeNeedsATickStore) {
  THqData stores;
  RDataRecords_JHJJ rec;
  EXPECT_FALSE(JhjjRecordOfCode(stores, 600000, 20240102, rec));
  ASSERT_TRUE(stores.Update(Tick(600000, 20240102, 92500, 300), -1, false, false));
  ASSERT_TRUE(JhjjRecordOfCode(stores, 600000, 20240102, rec));
  EXPECT_EQ(int64_t{rec.open_volume}, 300);
}

class MinuteBarsTest : public ::testing::Test {
 protected:
  ~MinuteBarsTest() override { FreeQuoteStores(); }
};

TEST_F(MinuteBarsTest, StockFromMinuteBarsOwnsItsDays) {
  EXPECT_EQ(StockFromMinuteBars(4, "abc", false), nullptr);
  EXPECT_EQ(StockFromMinuteBars(4, "0", false), nullptr);
  // A valid code without bars still gives a stock, one with no days; null is kept for text that is
  // no usable code.
  std::unique_ptr<TStock> none = StockFromMinuteBars(4, "600000", false);
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->DayCount(), 0);

  TMinData* five = GetMinData(4);
  ASSERT_NE(five, nullptr);
  RStockMinData bar{600000, 20240102, 93459, 10, 11, 13, 9, 12, 500, 5000};
  five->MergeBar(bar, false);
  bar.time = 94459;
  bar.close = 14;
  five->MergeBar(bar, false);
  std::unique_ptr<TStock> s = StockFromMinuteBars(4, "600000", true);
  ASSERT_EQ(s->DayCount(), 2);
  const RDataRecord_STK_DAY& d = *s->Days(1);
  EXPECT_EQ(d.time, NormalizeFiveMinuteTime(94459));
  // Several bars share one date, so the key joins date and time, while the date field keeps the
  // plain day.
  EXPECT_EQ(d.key_date, MinuteKey(20240102, d.time));
  EXPECT_EQ(d.date, 20240102);
  EXPECT_EQ(d.base.close, 14);
  EXPECT_EQ(d.source[kSrcBase], kSourceLocal);

  RDataRecords_STK_ORG_K org;
  MinuteBarToOrg(bar, org);
  // This key takes the bar's time as it stands, 94459, without the five-minute normalizing.
  EXPECT_EQ(org.date, MinuteKey(20240102, 94459));
  EXPECT_EQ(org.base.high, 13);
  RStockMinData copy;
  CopyMinuteBar(9, bar, true, copy);
  EXPECT_EQ(copy.time, 94459);  // one-minute bars keep their time
  CopyMinuteBar(4, bar, false, copy);
  EXPECT_EQ(copy, bar);

  THqDataRecordArray ticks{Tick(1, 2, 93000, 1), Tick(1, 2, 93100, 2)};
  ResetHqRecordTimes(ticks);
  // Both times started positive, so the sum is 0 only if each was reset.
  EXPECT_EQ(ticks[0].time + ticks[1].time, 0);
}

}  // namespace
}  // namespace qa
