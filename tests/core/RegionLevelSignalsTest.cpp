/*
 * Checks a fixed-size signal record, the per-stock holder that collects such records, and the
 * manager that keeps the holders by code. A record is written to bytes and read back, then added
 * to a holder directly or through the manager, which picks the holder by the record's code.
 * Holders keep arrival order while the manager keeps code order, so the input comes unsorted at
 * both levels.
 */
#include "core/RegionLevelSignals.h"

#include <gtest/gtest.h>

#include "platform/Coding.h"

namespace qa {
namespace {

// The code comes first here, but the record is brace-initialised as date, time, code. All are
// int32_t, so a swapped pair would still compile.
TRegionLevelSignal Signal(int32_t code, int32_t date, int32_t time, int32_t v1 = 1, int32_t v2 = 2) {
  return TRegionLevelSignal{date, time, code, v1, v2};
}

TEST(RegionLevelSignalTest, RecordRoundTripAndByteOrder) {
  const TRegionLevelSignal s = Signal(600000, 20240102, 93500, -3, 70000);
  std::string bytes;
  ByteWriter w(bytes);
  s.EncodeTo(w);
  ASSERT_EQ(bytes.size(), kRegionLevelSignalSize);
  const uint8_t* p = reinterpret_cast<const uint8_t*>(bytes.data());
  EXPECT_EQ(DecodeInt32(p), 20240102);      // date
  EXPECT_EQ(DecodeInt32(p + 4), 93500);     // time
  EXPECT_EQ(DecodeInt32(p + 8), 600000);    // code
  EXPECT_EQ(DecodeInt32(p + 12), -3);
  EXPECT_EQ(DecodeInt32(p + 16), 70000);

  TRegionLevelSignal back;
  ByteReader r(bytes);
  ASSERT_TRUE(back.DecodeFrom(r));
  EXPECT_EQ(back, s);
  for (size_t n = 0; n < bytes.size(); ++n) {  // every truncated prefix fails, record untouched
    // DecodeFrom has to have every field before it changes any: 16 bytes hold four whole numbers,
    // yet t must stay as it was.
    TRegionLevelSignal t = Signal(1, 2, 3);
    ByteReader short_reader(std::string_view(bytes).substr(0, n));
    EXPECT_FALSE(t.DecodeFrom(short_reader));
    EXPECT_EQ(t, Signal(1, 2, 3));
  }
}

TEST(RegionLevelSignalTest, HolderKeepsFirstOfEachDateAndTimeInArrivalOrder) {
  TStockRegionLevelSignal holder(600000);
  TRegionLevelSignal last;
  EXPECT_FALSE(holder.LastSignal(last));
  EXPECT_TRUE(holder.AddSignal(Signal(600000, 20240105, 100000, 1)));
  EXPECT_FALSE(holder.AddSignal(Signal(600000, 20240105, 100000, 9)));  // same date and time
  EXPECT_TRUE(holder.AddSignal(Signal(600000, 20240105, 103000, 2)));   // same date, other time
  EXPECT_TRUE(holder.AddSignal(Signal(600000, 20240102, 100000, 3)));   // older date arrives later
  ASSERT_EQ(holder.GetSignals().size(), 3u);
  EXPECT_EQ(holder.GetSignals()[0].value1, 1);
  EXPECT_EQ(holder.GetSignals()[1].value1, 2);
  EXPECT_EQ(holder.GetSignals()[2].value1, 3);  // arrival order, not date order
  ASSERT_TRUE(holder.LastSignal(last));
  EXPECT_EQ(last.date, 20240102);
}

TEST(RegionLevelSignalTest, ManagerKeepsHoldersSortedByCode) {
  TRegionLevelSignalManager m;
  TRegionLevelSignal out;
  EXPECT_FALSE(m.LastSignalOfCode(1, out));
  EXPECT_EQ(m.FindHolder(1), nullptr);

  // Each value1 equals its code. The second 300750 record below joins the existing holder, so five
  // records end up in four holders and the last one for that code has value1 7.
  for (int32_t code : {300750, 1, 600000, 2}) m.AddSignal(Signal(code, 20240102, 93500, code));
  m.AddSignal(Signal(300750, 20240103, 93500, 7));
  ASSERT_EQ(m.Count(), 4u);
  EXPECT_EQ(m.Items(0).Code(), 1);
  EXPECT_EQ(m.Items(1).Code(), 2);
  EXPECT_EQ(m.Items(2).Code(), 300750);
  EXPECT_EQ(m.Items(3).Code(), 600000);
  ASSERT_NE(m.FindHolder(300750), nullptr);
  EXPECT_EQ(m.FindHolder(300750)->Count(), 2u);
  ASSERT_TRUE(m.LastSignalOfCode(300750, out));
  EXPECT_EQ(out.value1, 7);
  EXPECT_FALSE(m.LastSignalOfCode(300751, out));

  EXPECT_FALSE(m.AddHolder(std::make_unique<TStockRegionLevelSignal>(2)));  // code taken
  EXPECT_FALSE(m.AddHolder(nullptr));
  EXPECT_TRUE(m.AddHolder(std::make_unique<TStockRegionLevelSignal>(500)));
  // 500 belongs between 2 and 300750, so the new holder takes index 2.
  EXPECT_EQ(m.Items(2).Code(), 500);
  EXPECT_FALSE(m.LastSignalOfCode(500, out));  // a holder without signals

  m.Clear();
  EXPECT_EQ(m.Count(), 0u);
  EXPECT_EQ(m.FindHolder(1), nullptr);
  EXPECT_EQ(&GetRegionLevelSignalManager(), &GetRegionLevelSignalManager());
}

}  // namespace
}  // namespace qa
