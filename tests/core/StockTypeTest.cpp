/*
 * Checks how stock records are turned into stored bytes and back, and how day-record sections are
 * looked up and filled. Two typed tests run over a list of record types, decoding patterned bytes
 * through a ByteReader and encoding them again through a ByteWriter. The plain tests then pin
 * literal offsets, the kind-to-section table and two conversions into other record types. Literal
 * numbers stand beside the named offsets, so a layout change that moves both code and constants
 * together still fails here.
 */
#include "core/StockType.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "platform/Coding.h"

namespace qa {
namespace {

// Distinct bytes, so a field read from the wrong offset shows.
std::string Pattern(size_t n) {
  // The step 37 is odd, so the values run through all 256 bytes before repeating: byte 0 is 11,
  // byte 1 is 48, and byte 256 is 11 again.
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 37 + 11);
  return s;
}

// Carries only the type parameter; the tests keep their state in locals.
template <typename T>
class RecordCodingTest : public ::testing::Test {};

using RecordTypes =
    ::testing::Types<RDataRecord_STK_DAY, RDataRecords_STK_ORG_K, RDataRecords_STK_ZX_K,
                     RDataRecords_STK_DX_K, RDataRecords_STK_RSI_K, RDataRecords_STK_LEVEL_K,
                     RDataRecords_STK_DYWQ_GDD_K, RDataRecords_STK_BS_K, RStockDatas_BZT,
                     RStockDatas_RZRQ, RDataRecords_KPL, RDataRecords_STK_FJXX_A,
                     RDataRecords_STK_RX_WJ, RDataRecords_MIN_STK, RDatarecords_F10,
                     RDataRecords_CQCX, RDataRecords_HLD, RDataRecords_GXHSJTB_XMCS>;
// A type in this list must offer kSize, DecodeFrom and EncodeTo, and adding one gives it both
// typed tests.
TYPED_TEST_SUITE(RecordCodingTest, RecordTypes);

TYPED_TEST(RecordCodingTest, RoundTripsAndMatchesStoredLayout) {
  using T = TypeParam;
  // One whole record plus three bytes, so the same reader can first succeed and then run short.
  const std::string bytes = Pattern(T::kSize) + Pattern(T::kSize).substr(0, 3);
  T rec;
  ByteReader r(bytes);
  ASSERT_TRUE(rec.DecodeFrom(r));
  EXPECT_EQ(r.position(), T::kSize);
  // Field order and byte order: the decoded struct (whose offsets are checked
  // at compile time) holds the stored bytes in place.
  EXPECT_EQ(0, std::memcmp(&rec, bytes.data(), T::kSize));

  // The leading "x" shows that encoding appends to the string and keeps what was there.
  std::string out = "x";
  ByteWriter w(out);
  rec.EncodeTo(w);
  EXPECT_EQ(out, "x" + bytes.substr(0, T::kSize));

  // The three bytes left over are a torn record: it fails and changes nothing.
  T copy = rec;
  EXPECT_FALSE(copy.DecodeFrom(r));
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(0, std::memcmp(&copy, &rec, sizeof rec));
}

TYPED_TEST(RecordCodingTest, EveryTruncatedPrefixFails) {
  using T = TypeParam;
  const std::string bytes = Pattern(T::kSize);
  // One zeroed record serves all the lengths, so a partial write by any failed decode would still
  // show in the comparison after the loop.
  T rec{};
  for (size_t n = 0; n < T::kSize; ++n) {
    ByteReader r(std::string_view(bytes).substr(0, n));
    EXPECT_FALSE(rec.DecodeFrom(r)) << n;
    EXPECT_FALSE(r.ok()) << n;
  }
  const T zero{};
  EXPECT_EQ(0, std::memcmp(&rec, &zero, sizeof rec));
}

TEST(StockTypeTest, EncodesLittleEndianAtTheStoredOffsets) {
  RDataRecords_STK_ORG_K org{};
  org.code = 600000;
  org.date = 20240105;
  // Each byte differs, so order is visible: the base section starts at 8 and close lies 8 into it,
  // which puts the low byte 0x04 at 16 and the high byte 0x01 at 19.
  org.base.close = 0x01020304;
  org.base.volume = 0x1122334455667788LL;
  std::string out;
  ByteWriter w(out);
  org.EncodeTo(w);
  ASSERT_EQ(out.size(), 48u);
  const auto* p = reinterpret_cast<const uint8_t*>(out.data());
  EXPECT_EQ(DecodeInt32(p + 0), 600000);
  EXPECT_EQ(DecodeInt32(p + 4), 20240105);
  EXPECT_EQ(p[16], 0x04);
  EXPECT_EQ(p[19], 0x01);
  EXPECT_EQ(p[32], 0x88);
  EXPECT_EQ(p[39], 0x11);

  RDataRecord_STK_DAY day{};
  day.base.close = 777;
  day.zx[4] = 1010101;
  day.source[kSrcZjlx] = 4;
  day.source[kSrcKpl] = 1;
  day.bzt_month.second_mark = 9;
  day.after_hours_amount = -5;
  // The writer still refers to this string, so emptying it makes the day record start at offset 0.
  out.clear();
  day.EncodeTo(w);
  ASSERT_EQ(out.size(), 424u);
  // Growing from 48 to 424 bytes may move the string's buffer, so the old pointer can't be reused.
  p = reinterpret_cast<const uint8_t*>(out.data());
  EXPECT_EQ(DecodeInt32(p + kDayOffsetBase + 8), 777);
  // Element 4 of four-byte values lies 16 bytes into the section.
  EXPECT_EQ(DecodeInt32(p + kDayOffsetZx + 16), 1010101);
  EXPECT_EQ(p[DaySourceOffset(kSrcZjlx)], 4);
  EXPECT_EQ(p[315], 4);
  EXPECT_EQ(p[317], 1);
  EXPECT_EQ(p[kDayOffsetBztMonth + 5], 9);
  EXPECT_EQ(DecodeInt64(p + 416), -5);
}

TEST(StockTypeTest, SectionOfKind) {
  struct Row {
    int kind;
    size_t offset, size;
    TSourceIndex source;
    TChangedFlag changed;
  };
  // Rows follow offset order, not kind order: kind 8 comes after 11. Sections adjoin except after
  // kind 4, which ends at 104 + 7 = 111 while the next starts at 112.
  const Row rows[] = {
      {1, 16, 40, kSrcBase, kChangedBase},       {2, 56, 24, kSrcZx, kChangedZx},
      {3, 80, 24, kSrcDx, kChangedDx},           {4, 104, 7, kSrcFy, kChangedFy},
      {5, 112, 24, kSrcLevel, kChangedLevel},    {6, 136, 8, kSrcGddDay, kChangedGddDay},
      {10, 144, 8, kSrcGddWeek, kChangedGddWeek}, {11, 152, 8, kSrcGddMonth, kChangedGddMonth},
      {8, 160, 80, kSrcZjlx, kChangedZjlx},      {9, 240, 8, kSrcBztDay, kNoChangedFlag},
      {12, 248, 8, kSrcBztWeek, kNoChangedFlag}, {13, 256, 8, kSrcBztMonth, kNoChangedFlag},
      {48, 264, 16, kSrcRzrq, kNoChangedFlag},   {64, 280, 24, kSrcKpl, kNoChangedFlag},
  };
  for (const Row& row : rows) {
    const TDaySection* s = DaySectionOfKind(row.kind);
    // Must stop the test on null, since the next checks dereference the pointer.
    ASSERT_NE(s, nullptr) << row.kind;
    EXPECT_EQ(s->offset, row.offset) << row.kind;
    EXPECT_EQ(s->size, row.size) << row.kind;
    EXPECT_EQ(s->source, row.source) << row.kind;
    EXPECT_EQ(s->changed, row.changed) << row.kind;
  }
  // Kind 7 is a gap inside the used range and 14 lies just past 13, so a plain range check would
  // not pass.
  for (int kind : {-1, 0, 7, 14, 75, 79}) EXPECT_EQ(DaySectionOfKind(kind), nullptr) << kind;
}

TEST(StockTypeTest, Conversions) {
  RDataRecords_STK_RX_WJ bar{};
  bar.date = 20240105;
  bar.open = 1;
  bar.high = 2;
  bar.low = 3;
  bar.close = 4;
  bar.volume = 5;
  bar.amount = 6;
  bar.prev_close = 7;
  const RDataRecords_STK_ORG_K org = RxWjToOrgRecord(1700, bar);
  EXPECT_EQ(org.code, 1700);
  EXPECT_EQ(org.date, 20240105);
  // The section's order is previous close, open, close, high, low, so the bar's 1, 2, 3, 4 come
  // out as 1, 4, 2, 3 after the 7. The sixth member has no source in the bar and stays 0.
  EXPECT_EQ(org.base, (RBaseSection{7, 1, 4, 2, 3, 0, 5, 6}));

  RDataRecords_MIN_STK min{};
  min.date = 20240105;
  min.time = 93100;
  min.prev_close = 10;
  min.open = 11;
  min.high = 12;
  min.low = 13;
  min.close = 14;
  min.volume = 15;
  min.amount = 16;
  RDataRecord_STK_DAY day;
  std::memset(&day, 0xEE, sizeof day);  // every other byte must come out zero
  MinStkToDayRecord(600000, min, day);
  RDataRecord_STK_DAY want{};
  want.code = 600000;
  // The minute bar's one date fills both key_date and date.
  want.key_date = 20240105;
  want.date = 20240105;
  want.time = 93100;
  want.base = RBaseSection{10, 11, 14, 12, 13, 0, 15, 16};
  EXPECT_EQ(0, std::memcmp(&day, &want, sizeof day));
}

}  // namespace
}  // namespace qa
