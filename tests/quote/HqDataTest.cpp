/*
 * Checks how the tick and quote stores take in, order, count and hand out market data, and the
 * byte layout of the records they keep. The tick tests build records with Tick, feed them to a
 * TStockHqData or THqData through Update, and read the outcome back through KeptOf or the inner
 * and outer sums. Volumes are cumulative over the day, so a tick's own trade is its volume less
 * that of the tick before it, and an insert or a refusal can alter the share of its neighbours.
 * The store tests also rely on observers running inside the updating call, so results can be
 * checked straight after it.
 */
#include "quote/HqData.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/TradeTime.h"
#include "platform/Coding.h"
#include "quote/RealTimeData.h"
#include "tests/support/TempDir.h"

namespace qa {
namespace {

constexpr int32_t kDate = 20240102;

// Bid and ask default to 0, which the classification cases treat as no book, so a case about the
// side of a trade has to pass both. The amount is computed in 64 bits because the volume operand
// is already that wide.
THqDataRecord Tick(int32_t time, int32_t price, int64_t volume, int32_t bid = 0, int32_t ask = 0,
                   int32_t code = 600000, int32_t date = kDate) {
  THqDataRecord t;
  t.code = code;
  t.date = date;
  t.time = time;
  t.price = price;
  t.volume = volume;
  t.amount = volume * price;
  t.bid = bid;
  t.ask = ask;
  return t;
}

// The fields run time, volume, price, while Tick takes time, price, volume: Tick(93000, 10, 100)
// is expected back as {93000, 100, 10}. Swapping the last two in a new case still compiles.
struct Kept {
  int32_t time;
  int64_t volume;
  int32_t price;
  bool operator==(const Kept&) const = default;
};

// Lists the ticks in the store's own order, which differs from the order of arrival once a late
// tick has been put in its place.
std::vector<Kept> KeptOf(const TStockHqData& store) {
  THqDataRecordArray ticks;
  store.GetTicks(ticks);
  std::vector<Kept> out;
  for (const auto& t : ticks) out.push_back({t.time, t.volume, t.price});
  return out;
}

class HqDataTest : public ::testing::Test {
 protected:
  test::TempDir dir_{/*as_program_dir=*/true};  // for log lines
};

// ---- records ------------------------------------------------------------------------

TEST_F(HqDataTest, TickRecordRoundTripsAndRefusesEveryShortPrefix) {
  // The volume is larger than 32 bits can hold, so a field cut to 32 bits on the way out or back
  // would show up in the comparison.
  THqDataRecord t = Tick(93001, 10500, 123456789012LL, 10490, 10510);
  std::string bytes;
  ByteWriter w(bytes);
  t.EncodeTo(w);
  // Six 32-bit fields and two 64-bit ones give 24 + 16 = 40 bytes. Code, date and time fill the
  // first 12, so the price sits at 12 and the volume at 16.
  ASSERT_EQ(bytes.size(), 40u);
  EXPECT_EQ(DecodeInt32(reinterpret_cast<const uint8_t*>(bytes.data()) + 12), 10500);
  EXPECT_EQ(DecodeInt64(reinterpret_cast<const uint8_t*>(bytes.data()) + 16), 123456789012LL);
  THqDataRecord back;
  ByteReader r(bytes);
  ASSERT_TRUE(back.DecodeFrom(r));
  EXPECT_EQ(back, t);
  // The lengths run from 0 to 39, one short of a whole record. Besides failing, the decoder must
  // leave the target at its default values, so a caller never sees a half-filled record.
  for (size_t n = 0; n < bytes.size(); ++n) {
    ByteReader shorter(std::string_view(bytes).substr(0, n));
    THqDataRecord x;
    EXPECT_FALSE(x.DecodeFrom(shorter)) << n;
    EXPECT_EQ(x, THqDataRecord{}) << n;
  }
}

TEST_F(HqDataTest, RealTimeRecordLayoutAndTick) {
  RDataRecords_RT_FJXX rt;
  rt.quote.code = 600000;
  rt.quote.prev_close = 10000;
  rt.quote.last = 10100;
  rt.quote.bids[0].price = 10090;
  rt.quote.asks[0].price = 10110;
  rt.quote.volume = 5000;
  rt.quote.amount = 50500000;
  rt.after_hours_volume = 7;
  std::string bytes;
  ByteWriter w(bytes);
  rt.EncodeTo(w);
  // Five bid levels of 8 bytes each start at 32, which puts the first ask at 32 + 40 = 72 and the
  // cumulative volume after the asks at 72 + 40 = 112. Distinct values in the fields make a
  // shifted offset visible.
  ASSERT_EQ(bytes.size(), 160u);
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
  EXPECT_EQ(DecodeInt32(p + 28), 10100);
  EXPECT_EQ(DecodeInt32(p + 32), 10090);
  EXPECT_EQ(DecodeInt32(p + 72), 10110);
  EXPECT_EQ(DecodeInt64(p + 112), 5000);
  EXPECT_EQ(DecodeInt64(p + 144), 7);
  RDataRecords_RT_FJXX back;
  ByteReader r(bytes);
  ASSERT_TRUE(back.DecodeFrom(r));
  EXPECT_EQ(back.quote.asks[0].price, 10110);
  EXPECT_EQ(back.after_hours_volume, 7);

  // The quote supplies no date or time here: both come from the arguments. The last price becomes
  // the tick's price and the first level of each side becomes its bid and ask.
  THqDataRecord t = RealTimeToTick(rt.quote, kDate, 100000);
  EXPECT_EQ(t, (THqDataRecord{600000, kDate, 100000, 10100, 5000, 50500000, 10090, 10110}));
}

// ---- tick order and duplicates ------------------------------------------------------------

struct OrderCase {
  const char* name;
  // The ticks in order of arrival, which need not be the order of their times.
  std::vector<THqDataRecord> in;
  std::vector<Kept> kept;
};

TEST_F(HqDataTest, TickOrderAndDuplicates) {
  // A tick is kept only if it adds something at its place in time. With 100 at 93000 and 300 at
  // 93200 stored, a tick of 200 at 93100 fits between them; with 300 at 93000 stored, the same
  // tick would make the cumulative volume fall, so it is dropped. A later report of the same
  // volume and price is a repeat, but an earlier one moves the kept trade back to the earlier
  // time.
  const std::vector<OrderCase> cases = {
      {"in order", {Tick(93000, 10, 100), Tick(93100, 11, 200)}, {{93000, 100, 10}, {93100, 200, 11}}},
      {"same volume and price again", {Tick(93000, 10, 100), Tick(93005, 10, 100)}, {{93000, 100, 10}}},
      {"lower volume", {Tick(93000, 10, 200), Tick(93100, 10, 150)}, {{93000, 200, 10}}},
      {"same volume, new price", {Tick(93000, 10, 100), Tick(93100, 11, 100)},
       {{93000, 100, 10}, {93100, 100, 11}}},
      {"late tick goes in its place",
       {Tick(93000, 10, 100), Tick(93200, 12, 300), Tick(93100, 11, 200)},
       {{93000, 100, 10}, {93100, 200, 11}, {93200, 300, 12}}},
      {"same trade seen earlier keeps the earlier time",
       {Tick(93000, 10, 100), Tick(93200, 12, 300), Tick(93100, 12, 300)},
       {{93000, 100, 10}, {93100, 300, 12}}},
      {"equal time and volume is there already",
       {Tick(93000, 10, 100), Tick(93100, 11, 200), Tick(93000, 12, 100)},
       {{93000, 100, 10}, {93100, 200, 11}}},
      {"late tick below the one before it",
       {Tick(93000, 10, 300), Tick(93200, 12, 400), Tick(93100, 11, 200)},
       {{93000, 300, 10}, {93200, 400, 12}}},
      {"zero price or zero volume", {Tick(93000, 0, 100), Tick(93000, 10, 0)}, {}},
  };
  for (const OrderCase& c : cases) {
    // A fresh store for each case, since kept ticks and sums would otherwise leak into the next
    // one.
    TStockHqData store;
    store.SetCode(600000);
    for (const auto& t : c.in) store.Update(t, true);
    EXPECT_EQ(KeptOf(store), c.kept) << c.name;
  }
}

TEST_F(HqDataTest, TickOfNewDateEmptiesTheStoreFirst) {
  TStockHqData store;
  store.SetCode(490001);
  store.Update(Tick(93000, 10, 100, 10, 11, 490001), true);
  store.Update(Tick(140000, 11, 900, 10, 11, 490001), true);
  EXPECT_EQ(store.TickCount(), 2);
  // The new day's volume of 50 is far below the 900 already stored and would be refused on the
  // same date. It is accepted because the change of date empties the store before the comparison,
  // and the sums restart too: they come to 50, not 950.
  store.Update(Tick(93000, 12, 50, 11, 12, 490001, kDate + 1), true);
  EXPECT_EQ(KeptOf(store), (std::vector<Kept>{{93000, 50, 12}}));
  EXPECT_EQ(store.Date(), kDate + 1);
  EXPECT_EQ(store.InnerVolume() + store.OuterVolume(), 50);
}

// ---- inner and outer volume ---------------------------------------------------------------

struct ClassCase {
  const char* name;
  std::vector<THqDataRecord> in;
  // Expected sums of the traded volumes, not of the cumulative ones: after 100 and then 160 the
  // second tick adds 60 to its side.
  double inner;
  double outer;
};

TEST_F(HqDataTest, InnerOuterClassification) {
  // The book of the previous tick decides where it can. If the ask is unchanged, a trade at it is
  // outer; if the bid is unchanged, a trade at it is inner; if both moved, the price is held
  // against the previous bid. In the last case the bid goes from 10 to 11 and the trade at 12 is
  // above 10, so its 40 joins the first 100 as outer. Without an earlier book the tick's own bid
  // is used.
  const std::vector<ClassCase> cases = {
      {"first at the bid is inner", {Tick(93000, 10, 100, 10, 11)}, 100, 0},
      {"first above the bid is outer", {Tick(93000, 11, 100, 10, 11)}, 0, 100},
      {"no book before: own bid decides",
       {Tick(93000, 11, 100, 0, 0), Tick(93100, 10, 160, 10, 11)}, 60, 100},
      {"same ask, at the ask is outer",
       {Tick(93000, 10, 100, 10, 11), Tick(93100, 11, 130, 9, 11)}, 100, 30},
      {"same bid, at the bid is inner",
       {Tick(93000, 11, 100, 10, 11), Tick(93100, 10, 150, 10, 12)}, 50, 100},
      {"book moved: at or below the previous bid is inner",
       {Tick(93000, 11, 100, 10, 11), Tick(93100, 10, 140, 11, 12)}, 40, 100},
      {"book moved: above the previous bid is outer",
       {Tick(93000, 11, 100, 10, 11), Tick(93100, 12, 140, 11, 13)}, 0, 140},
  };
  for (const ClassCase& c : cases) {
    TStockHqData store;
    store.SetCode(600000);
    for (const auto& t : c.in) store.Update(t, true);
    EXPECT_EQ(store.InnerVolume(), c.inner) << c.name;
    EXPECT_EQ(store.OuterVolume(), c.outer) << c.name;
  }
}

TEST_F(HqDataTest, LateTickRecountsAsIfReceivedInOrder) {
  // In order the four trades are 100 outer, 50 inner, 110 outer and 40 inner, which gives 90 inner
  // and 210 outer.
  const std::vector<THqDataRecord> ordered = {
      Tick(93000, 11, 100, 10, 11), Tick(93100, 10, 150, 10, 11), Tick(93200, 12, 260, 11, 12),
      Tick(93300, 11, 300, 11, 12)};
  TStockHqData in_order;
  for (const auto& t : ordered) in_order.Update(t, true);
  TStockHqData late;
  // The tick at 93100 arrives last. Until then the one at 93200 counts 260 - 100 = 160 as outer;
  // once the late tick is in, 50 of that belongs to it as inner and only 110 stays outer. Adding
  // the late tick's share alone, without correcting its successor, would count those 50 twice.
  for (size_t i : {0u, 2u, 3u, 1u}) late.Update(ordered[i], true);
  EXPECT_EQ(KeptOf(late), KeptOf(in_order));
  EXPECT_EQ(late.InnerVolume(), in_order.InnerVolume());
  EXPECT_EQ(late.OuterVolume(), in_order.OuterVolume());
  // Without counting nothing is classified.
  TStockHqData quiet;
  for (const auto& t : ordered) quiet.Update(t, false);
  EXPECT_EQ(quiet.InnerVolume() + quiet.OuterVolume(), 0);
}

// A pushed tick refused as not newer keeps the sums; when earlier ticks were
// stored without counting, the first counted tick still brings the sums to a
// recount of every tick. Each case ends with the sums of the kept ticks
// counted in order.
TEST_F(HqDataTest, SumsAfterARefusedTickAreThoseOfARecount) {
  const THqDataRecord a = Tick(93000, 11, 100, 10, 11), b = Tick(93100, 10, 150, 10, 11),
                      c = Tick(93200, 12, 260, 11, 12), d = Tick(93300, 11, 300, 11, 12);
  enum How { kCounted, kQuiet, kPoint };  // Update(count), Update(no count), AppendPoints
  struct Step {
    THqDataRecord tick;
    How how;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    bool stored_last;  // what the last Update answers
  };
  // The first has a later time than c but a volume of 200 against 260, so it is refused. The
  // second has the price and volume of c at an earlier time, so it replaces c and Update answers
  // true although the number of ticks stays the same.
  const THqDataRecord older = Tick(93300, 12, 200, 11, 12), earlier = Tick(93150, 12, 260, 11, 12);
  const std::vector<Case> cases = {
      {"counted, then the last tick again", {{a, kCounted}, {b, kCounted}, {c, kCounted}, {c, kCounted}}, false},
      {"counted, then an older volume", {{a, kCounted}, {b, kCounted}, {c, kCounted}, {older, kCounted}}, false},
      {"stored uncounted, then refused counted", {{a, kQuiet}, {b, kQuiet}, {c, kQuiet}, {c, kCounted}}, false},
      {"one uncounted among counted", {{a, kCounted}, {b, kQuiet}, {c, kCounted}, {c, kCounted}}, false},
      {"late insert uncounted, then refused", {{a, kCounted}, {c, kCounted}, {b, kQuiet}, {c, kCounted}}, false},
      {"points appended, then refused counted", {{a, kCounted}, {b, kPoint}, {c, kPoint}, {c, kCounted}}, false},
      {"the same trade seen earlier", {{a, kCounted}, {c, kCounted}, {d, kCounted}, {earlier, kCounted}}, true},
      {"late insert counted", {{a, kCounted}, {c, kCounted}, {d, kCounted}, {b, kCounted}}, true},
  };
  for (const Case& k : cases) {
    TStockHqData store;
    store.SetCode(600000);
    // Holds the answer of the latest Update only; AppendPoints leaves it alone. Each case
    // therefore has to end with an Update step for stored_last to mean anything.
    bool stored = false;
    for (const Step& s : k.steps) {
      if (s.how == kPoint) {
        // Goes round Update, so these ticks enter the store without being counted, and the next
        // counted Update has to make up for them even if it refuses its own tick.
        store.AppendPoints({s.tick});
      } else {
        stored = store.Update(s.tick, s.how == kCounted);
      }
    }
    EXPECT_EQ(stored, k.stored_last) << k.name;
    THqDataRecordArray kept;
    store.GetTicks(kept);
    // The expected sums are not written out but derived: the kept ticks are fed in order to an
    // empty store that counts each of them.
    TStockHqData recount;
    recount.SetCode(600000);
    for (const auto& t : kept) recount.Update(t, true);
    // The sums can be compared only if the second store kept the very same ticks, so a difference
    // here ends the test before they are looked at.
    ASSERT_EQ(KeptOf(recount), KeptOf(store)) << k.name;
    EXPECT_EQ(store.InnerVolume(), recount.InnerVolume()) << k.name;
    EXPECT_EQ(store.OuterVolume(), recount.OuterVolume()) << k.name;
    // Two stores that both counted nothing would also agree, so the sums must be above zero as
    // well.
    EXPECT_GT(store.InnerVolume() + store.OuterVolume(), 0) << k.name;
  }
}

// ---- the day's ticks in blocks ---------------------------------------------------------------

// Late ticks put in their places across the blocks' edges: the same ticks as
// when received in order.
TEST_F(HqDataTest, LateTicksAcrossBlockEdgesKeepTheOrder) {
  // Three full blocks and a partly filled fourth, so that inserts meet full blocks as well as one
  // with room.
  const int n = static_cast<int>(TTickBlocks::kBlock) * 3 + 17;
  std::vector<THqDataRecord> ordered;
  for (int i = 0; i < n; ++i) {
    // Sixty ticks to a minute: i = 59 gives 93059 and i = 60 gives 93100. Times and volumes both
    // rise with each i, so no tick is a repeat and all n must be kept.
    const int32_t time = 93000 + (i / 60) * 100 + i % 60;
    ordered.push_back(Tick(time, 1000 + i % 7, 100 + i, 1000, 1010));
  }
  TStockHqData in_order;
  for (const auto& t : ordered) in_order.Update(t, true);
  // Every third tick held back, then delivered from the last to the first:
  // each goes in before ticks already kept, some a block or more back.
  TStockHqData late;
  std::vector<size_t> held;
  for (size_t i = 0; i < ordered.size(); ++i) {
    if (i % 3 == 1) {
      held.push_back(i);
    } else {
      late.Update(ordered[i], true);
    }
  }
  // The highest index, 3 * kBlock + 16, leaves 1 when divided by 3 and so is itself held back. The
  // first delivery is thus an append at the end, and the ones after it are inserts working back
  // towards the front.
  for (auto it = held.rbegin(); it != held.rend(); ++it) late.Update(ordered[*it], true);
  ASSERT_EQ(late.TickCount(), n);
  EXPECT_EQ(KeptOf(late), KeptOf(in_order));
  EXPECT_EQ(late.InnerVolume(), in_order.InnerVolume());
  EXPECT_EQ(late.OuterVolume(), in_order.OuterVolume());
  THqDataRecord t;
  EXPECT_TRUE(late.GetTick(n - 1, t));
  EXPECT_EQ(t.volume, ordered.back().volume);
  // Valid indexes run from 0 to n - 1; one past the end answers false rather than raising.
  EXPECT_FALSE(late.GetTick(n, t));
}

// A simulated trading day (a tick every 3 s for 240 minutes, 4,800 ticks a
// stock) holds about its records' own bytes, and day after day (each new date
// empties the stores) the memory stays where the first day left it.
TEST_F(HqDataTest, TradingDayTickMemoryLevelsOff) {
  constexpr int kStocks = 20;
  constexpr int kTicks = 4800;
  const TTradeTime& clock = GetTradeTime(600000);
  THqData hq;
  std::vector<size_t> day_bytes;
  for (int day = 0; day < 3; ++day) {
    for (int n = 0; n < kTicks; ++n) {
      const int second = n * 3;
      // The seconds of trading are split into a minute index and a rest: n = 21 is second 63, so
      // minute index 1 and 3 seconds. Asking the clock for the minute carries the times over the
      // noon break. The last tick, n = 4799, is second 14397 and falls in minute index 239.
      const int32_t time = clock.MinuteIndexToTime(second / 60) + second % 60;
      for (int s = 0; s < kStocks; ++s) {
        // The volume grows by 100 with each tick so that none is refused, whatever the price does.
        // The stocks take turns, so their stores grow side by side. Adding the day to the date
        // makes the first tick of each new day empty what the day before left.
        hq.Update(Tick(time, 1000 + (n * 7 + s) % 300, 100 * (n + 1), 990, 1010, 600000 + s, kDate + day),
                  -1, false, true);
      }
    }
    size_t bytes = 0;
    for (int s = 0; s < kStocks; ++s) {
      const TStockHqData* store = hq.FindByCode(600000 + s);
      ASSERT_NE(store, nullptr);
      ASSERT_EQ(store->TickCount(), kTicks) << "day " << day;
      // At most one block's slack (half a block at most) and the block list.
      EXPECT_LE(store->TickHeapBytes(),
                kTicks * sizeof(THqDataRecord) + TTickBlocks::kBlock / 2 * sizeof(THqDataRecord) + 1024)
          << "day " << day;
      bytes += store->TickHeapBytes();
    }
    day_bytes.push_back(bytes);
  }
  // Exact equality is meant: any growth from one day to the next, however small, would add up in a
  // program left running.
  EXPECT_EQ(day_bytes[1], day_bytes[0]);
  EXPECT_EQ(day_bytes[2], day_bytes[0]);
  // Bytes a tick within 3 % of the records'.
  EXPECT_LE(static_cast<double>(day_bytes[0]) / (kStocks * kTicks), sizeof(THqDataRecord) * 1.03);
}

// ---- minute line ----------------------------------------------------------------------------

TEST_F(HqDataTest, NormalizedTicksAreMovedIntoTheSessions) {
  // Times outside the sessions are moved to an edge instead of being dropped: before the open to
  // 93000, in the noon break back to 113000, after the close to 150000.
  TStockHqData store;
  store.SetCode(600000);
  store.Update(Tick(92500, 10, 100), false);
  store.Update(Tick(120000, 11, 200), false);
  store.Update(Tick(150300, 12, 300), false);
  THqDataRecordArray ticks;
  store.GetNormalizedTicks(ticks);
  ASSERT_EQ(ticks.size(), 3u);
  EXPECT_EQ(ticks[0].time, 93000);
  EXPECT_EQ(ticks[1].time, 113000);
  EXPECT_EQ(ticks[2].time, 150000);
}

TEST_F(HqDataTest, MinutePointsOpenAtPrevCloseAndCarryThePriceForward) {
  TStockHqData store;
  store.SetCode(600000);
  store.SetPrevClose(10);
  store.Update(Tick(93512, 11, 100), false);
  store.Update(Tick(93540, 13, 150), false);  // the minute's last tick wins
  store.Update(Tick(93730, 12, 200), false);

  THqDataRecordArray points;
  // With false the line ends at the minute of the last tick, here 9:37, which makes eight points
  // from 9:30. Minutes before the first tick take the previous close, and an empty minute such as
  // 9:36 repeats the price before it. A minute with ticks keeps the exact time of its last one,
  // 93540, while a filled one has the full minute.
  store.GetMinutePoints(points, false);
  struct Row {
    int32_t time;
    int32_t price;
  };
  const std::vector<Row> want = {{93000, 10}, {93100, 10}, {93200, 10}, {93300, 10},
                                 {93400, 10}, {93540, 13}, {93600, 13}, {93730, 12}};
  ASSERT_EQ(points.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(points[i].time, want[i].time) << i;
    EXPECT_EQ(points[i].price, want[i].price) << i;
  }
  EXPECT_EQ(points[0].code, 600000);
  EXPECT_EQ(points[0].volume, 0);

  // With true the line goes on to the close at the last known price. The day has 121 points from
  // 9:30 to 11:30 and 121 from 13:00 to 15:00, both ends included, hence 242, with 113000 and
  // 130000 side by side at 120 and 121.
  store.GetMinutePoints(points, true);
  ASSERT_EQ(points.size(), 242u);
  EXPECT_EQ(points[120].time, 113000);
  EXPECT_EQ(points[121].time, 130000);
  EXPECT_EQ(points[241].time, 150000);
  EXPECT_EQ(points[241].price, 12);

  auto copy = store.MinuteCopy(false);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->TickCount(), 8);
  EXPECT_EQ(copy->PrevClose(), 10);
}

TEST_F(HqDataTest, MinutePointsWithoutTicks) {
  TStockHqData store;
  store.SetCode(600000);
  store.SetPrevClose(10);
  THqDataRecordArray points;
  // Without a tick there is no last minute to end at, so the short form is empty, while the full
  // form draws the previous close across the whole day.
  store.GetMinutePoints(points, false);
  EXPECT_TRUE(points.empty());
  store.GetMinutePoints(points, true);
  ASSERT_EQ(points.size(), 242u);
  EXPECT_EQ(points[241].price, 10);
}

TEST_F(HqDataTest, MinutePointsBeyondTheDayRaise) {
  // More minute changes than the day has points (only an unordered array
  // can have them).
  THqDataRecordArray ticks;
  // The minute changes at each step, so every tick asks for a point of its own, and 250 of them
  // exceed the 242 the day has.
  for (int i = 0; i < 250; ++i) ticks.push_back(Tick(i % 2 ? 93100 : 93000, 10, 100 + i));
  THqDataRecordArray points;
  try {
    TStockHqData::MinutePointsOf(TradeTimeShSz(), ticks, 600000, kDate, 10, false, points);
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "时间索引定位错误！");
  }
  // Exactly one point per minute of the day is fine.
  ticks.clear();
  for (int i = 0; i < 242; ++i) {
    // 11:30 and 13:00 share one minute index, so the 242 points map onto 241 indexes. From i = 121
    // on the index is one less, and i = 121 itself, which would give index 120 a second time, is
    // set to 130000 by hand.
    int t = TradeTimeShSz().MinuteIndexToTime(i < 121 ? i : i - 1);
    if (i == 121) t = 130000;
    ticks.push_back(Tick(t, 10, 100 + i));
  }
  TStockHqData::MinutePointsOf(TradeTimeShSz(), ticks, 600000, kDate, 10, false, points);
  EXPECT_EQ(points.size(), 242u);
}

TEST_F(HqDataTest, CloneCopiesTheStore) {
  TStockHqData store;
  store.SetCode(600000);
  store.SetPrevClose(10);
  store.Update(Tick(93000, 11, 100, 10, 11), true);
  store.Update(Tick(93100, 11, 200, 10, 11), true);
  auto copy = store.Clone(false);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(KeptOf(*copy), KeptOf(store));
  EXPECT_EQ(copy->OuterVolume(), store.OuterVolume());
  EXPECT_EQ(copy->CodeText(), "600000");
}

class RecordingExtension : public TStockHqDataEx {
 public:
  int resets = 0;
  int last_kind = -1;
  void Reset() override { ++resets; }
  std::unique_ptr<TStockHqData> MakeCopy(int kind, bool clone_flag, bool extend) override {
    // The kind is noted and the base class still makes the copy, so the callers get a real store
    // back.
    last_kind = kind;
    return TStockHqDataEx::MakeCopy(kind, clone_flag, extend);
  }
};

TEST_F(HqDataTest, ExtensionIsResetAndMakesTheCopies) {
  TStockHqData store;
  auto ext = std::make_unique<RecordingExtension>();
  // Taken before the move, because afterwards the store owns the object. The pointer is good only
  // as long as the store keeps this extension.
  RecordingExtension* e = ext.get();
  store.SetExtension(std::move(ext));
  EXPECT_EQ(e->Store(), &store);
  store.Clear();
  EXPECT_EQ(e->resets, 1);
  (void)store.MinuteCopy(true);
  // A minute copy asks the extension for kind 1 and a full clone for kind 0.
  EXPECT_EQ(e->last_kind, 1);
  (void)store.Clone(true);
  EXPECT_EQ(e->last_kind, 0);
}

// ---- the stores -------------------------------------------------------------------------------

TEST_F(HqDataTest, StoreKeepsStocksSortedAndWritesPrevClose) {
  THqData hq;
  // Added out of order on purpose; the store must list them as 1, 399001, 600000. The numeric code
  // 1 reads as "000001" in text.
  for (int32_t code : {600000, 1, 399001}) {
    EXPECT_TRUE(hq.Update(Tick(93000, 10, 100, 0, 0, code), 9, false, true));
  }
  ASSERT_EQ(hq.Count(), 3);
  EXPECT_EQ(hq.Items(0)->CodeText(), "000001");
  EXPECT_EQ(hq.Items(2)->CodeText(), "600000");
  ASSERT_NE(hq.FindByCode(399001), nullptr);
  EXPECT_EQ(hq.FindByCodeText("399001"), hq.FindByCode(399001));
  EXPECT_EQ(hq.FindByCode(2), nullptr);
  // A previous close of -1 means none is given, and the 9 written earlier has to survive it.
  hq.Update(Tick(93100, 11, 200, 0, 0, 1), -1, false, true);
  EXPECT_EQ(hq.FindByCode(1)->PrevClose(), 9);
  // Date or time 0 is ignored.
  EXPECT_FALSE(hq.Update(Tick(0, 11, 300, 0, 0, 1), 9, false, true));
  EXPECT_FALSE(hq.Update(Tick(93200, 11, 300, 0, 0, 1, 0), 9, false, true));
  // Prefixed codes live under their text.
  TStockHqData* hk = hq.GetOrCreate("hk00700");
  EXPECT_EQ(hq.FindByCodeText("HK00700"), hk);
  EXPECT_EQ(hk->Code(), 0);
}

TEST_F(HqDataTest, NewDateFreesEveryStockAndNotifiesOnce) {
  THqData hq;
  int notified = 0;
  // Declared after the store it watches, so it is destroyed first and never outlives it.
  TObserver observer(&hq);
  observer.on_update_ = [&](TObserver*) { ++notified; };
  hq.Update(Tick(93000, 10, 100, 0, 0, 1), 9, true, true);
  hq.Update(Tick(93000, 10, 100, 0, 0, 2), 9, true, true);
  EXPECT_EQ(notified, 2);
  hq.UpdateDateByHq(kDate, true);  // same date: nothing
  EXPECT_EQ(notified, 2);
  EXPECT_EQ(hq.Count(), 2);
  // Two stocks are freed but the observer hears of it once, so the count goes from 2 to 3.
  hq.UpdateDateByHq(kDate + 1, true);
  EXPECT_EQ(notified, 3);
  EXPECT_EQ(hq.Count(), 0);
  hq.Update(Tick(93000, 10, 100, 0, 0, 1), 9, false, true);
  // A tick can bring the new date as well: stock 1 is freed before stock 2 is stored, which leaves
  // a count of 1.
  hq.Update(Tick(93000, 10, 100, 0, 0, 2, kDate + 2), 9, false, true);
  EXPECT_EQ(hq.Count(), 1);
  EXPECT_EQ(hq.Date(), kDate + 2);
}

TEST_F(HqDataTest, ObserversRunAfterTheLocksAreReleased) {
  THqData hq;
  TRealTimeData rt;
  // An observer that reads from another thread would wait forever if the
  // store still held its lock.
  bool ran = false;
  TObserver observer(&hq, &rt);
  observer.on_update_ = [&](TObserver*) {
    auto other = std::async(std::launch::async, [&] {
      THqDataRecordArray ticks;
      RRealTimeRecord r;
      return hq.CopyTicks(1, ticks) && rt.GetRecord(1, r);
    });
    ASSERT_EQ(other.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    // get comes first in the expression, so the result is collected on each call, and one
    // successful read is enough to keep the flag set.
    ran = other.get() || ran;
  };
  RRealTimeRecord r;
  r.code = 1;
  // Stored without a notification, so that the first one, raised by the tick below, finds both a
  // tick and a quote for code 1.
  rt.Update(r, false);
  hq.Update(Tick(93000, 10, 100, 0, 0, 1), 9, true, true);
  EXPECT_TRUE(ran);
  ran = false;
  rt.Update(r, true);
  EXPECT_TRUE(ran);
}

TEST_F(HqDataTest, RealTimeStoreSortsByUnsignedCodeAndCopiesOut) {
  TRealTimeData rt;
  // Compared as an unsigned number, -5 is 4294967291 and sorts after 600000, at the end of the
  // list.
  for (int32_t code : {600000, -5, 1, 399001}) {
    RRealTimeRecord r;
    r.code = code;
    r.last = code;
    rt.Update(r, false);
  }
  ASSERT_EQ(rt.Count(), 4);
  EXPECT_EQ(rt.Items(0)->code, 1);
  EXPECT_EQ(rt.Items(2)->code, 600000);
  EXPECT_EQ(rt.Items(3)->code, -5);
  RRealTimeRecord r;
  r.code = 399001;
  r.last = 77;
  // A record with a known code overwrites the old one in place, so the count stays at 4.
  rt.Update(r, false);
  EXPECT_EQ(rt.Count(), 4);
  RRealTimeRecord out;
  ASSERT_TRUE(rt.GetRecordByText("399001", out));
  EXPECT_EQ(out.last, 77);
  EXPECT_FALSE(rt.GetRecordByText("abc", out));
  EXPECT_EQ(rt.FindByCodeText("000001"), rt.Items(0));
  rt.Clear();
  EXPECT_EQ(rt.Count(), 0);
}

// A notification tells what was written and which of it changed: a quote
// sent again alike is written (the minute data takes it as a tick at the
// reply's time) but changes no record a view shows.
TEST_F(HqDataTest, RealTimeStoreTellsWrittenCodesFromChangedRecords) {
  TRealTimeData rt;
  std::vector<int32_t> written, changed;
  bool all = false;
  TObserver observer(&rt);
  // Copies the lists during the notification, so the checks below see what that notification
  // reported.
  observer.on_update_ = [&](TObserver*) {
    written = rt.ChangedCodes();
    changed = rt.ChangedRecordCodes();
    all = rt.ChangedAll();
  };
  auto record = [](int32_t code, int32_t last) {
    RRealTimeRecord r;
    r.code = code;
    r.last = last;
    return r;
  };
  rt.Update(record(1, 10), false);
  // The lists gather what was written since the last notification, so the silent write of code 1
  // is reported together with code 2.
  rt.Update(record(2, 20), true);
  EXPECT_EQ(written, (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(changed, (std::vector<int32_t>{1, 2})) << "new records";
  EXPECT_FALSE(all);
  RRealTimeRecord bid = record(2, 20);
  bid.bids[4].volume = 1;  // the last field of the book
  rt.Update(record(1, 10), false);
  rt.Update(bid, true);
  EXPECT_EQ(written, (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(changed, (std::vector<int32_t>{2}));
  EXPECT_EQ(rt.FindByCode(2)->bids[4].volume, 1);
  // Everything alike: nothing changed, and that is not "everything".
  rt.Update(record(1, 10), false);
  rt.Update(bid, true);
  EXPECT_EQ(written, (std::vector<int32_t>{1, 2}));
  EXPECT_TRUE(changed.empty());
  EXPECT_FALSE(all);
  // Figures shown beside the quotes changed: the next push's records count
  // as changed, alike or not, and the one after that is compared again.
  rt.MarkNextWrittenChanged();
  rt.Notify();  // a notification that wrote nothing keeps the mark
  rt.Update(record(1, 10), true);
  EXPECT_EQ(changed, (std::vector<int32_t>{1}));
  rt.Update(record(1, 10), true);
  EXPECT_TRUE(changed.empty());
}

}  // namespace
}  // namespace qa
