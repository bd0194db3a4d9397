#include "quote/BodyReader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Coding.h"
#include "tests/support/WireBytes.h"

namespace qa {
namespace {

using test::Le16;
using test::Le32;

std::string Header(uint16_t version, uint16_t mode, uint16_t count, uint16_t size, uint16_t ext) {
  return Le16(version) + Le16(mode) + Le16(count) + Le16(size) + Le16(ext);
}
std::string HeaderEx(uint16_t version, uint16_t mode, uint32_t count, uint16_t size, uint16_t ext) {
  return Le16(version) + Le16(mode) + Le32(count) + Le16(size) + Le16(ext);
}
// The body in a heap block of exactly its size, so that AddressSanitizer
// reports any read past its end.
std::vector<uint8_t> Exact(const std::string& s) { return {s.begin(), s.end()}; }

TEST(BodyReaderTest, HeadersRoundTripWithTheirLayout) {
  RBodyHeader h{4, 1, 0x0302, 48, 5};
  std::string out;
  h.EncodeTo(out);
  EXPECT_EQ(out, Header(4, 1, 0x0302, 48, 5));
  ASSERT_EQ(out.size(), RBodyHeader::kSize);
  RBodyHeader back;
  ByteReader in(out);
  ASSERT_TRUE(back.DecodeFrom(in));
  EXPECT_EQ(back, h);

  RBodyHeaderEx x{1, 0, 0x01020304, 1, 8};
  out.clear();
  x.EncodeTo(out);
  EXPECT_EQ(out, HeaderEx(1, 0, 0x01020304, 1, 8));
  ASSERT_EQ(out.size(), RBodyHeaderEx::kSize);
  RBodyHeaderEx xback;
  ByteReader xin(out);
  ASSERT_TRUE(xback.DecodeFrom(xin));
  EXPECT_EQ(xback, x);

  // Every cut prefix fails.
  for (size_t n = 0; n < RBodyHeaderEx::kSize; ++n) {
    const auto cut = Exact(out.substr(0, n));
    ByteReader r(cut);
    EXPECT_FALSE(xback.DecodeFrom(r)) << n;
    if (n < RBodyHeader::kSize) {
      ByteReader r2(cut);
      EXPECT_FALSE(back.DecodeFrom(r2)) << n;
    }
  }
}

TEST(BodyReaderTest, RecordBodyParts) {
  // Extension "K" + 2 bytes; two 6-byte records; 3 trailing bytes ignored.
  const auto body = Exact(Header(4, 1, 2, 6, 3) + "Kxy" + "abcdXXefghYY" + "tail");
  RecordBody parsed;
  ASSERT_TRUE(ParseRecordBody(body, parsed));
  EXPECT_EQ(parsed.header.Mode, kBodyModeAnswer);
  EXPECT_EQ(AsChars(parsed.extension), "Kxy");
  ASSERT_EQ(parsed.records.count(), 2u);
  EXPECT_EQ(parsed.records.stride(), 6u);
  // A handler that knows 4 bytes reads the prefix and skips the rest.
  EXPECT_EQ(AsChars(parsed.records[1].first(4)), "efgh");
  EXPECT_TRUE(parsed.Passes(4, 4));
  EXPECT_FALSE(parsed.Passes(5, 4));  // version below the minimum
  EXPECT_FALSE(parsed.Passes(4, 7));  // records shorter than the handler knows

  // No records: structurally fine, but no handler takes it.
  const auto empty = Exact(Header(4, 0, 0, 6, 0));
  ASSERT_TRUE(ParseRecordBody(empty, parsed));
  EXPECT_TRUE(parsed.records.empty());
  EXPECT_FALSE(parsed.Passes(1, 1));
}

TEST(BodyReaderTest, MalformedRecordBodiesFail) {
  struct Case {
    const char* what;
    std::string body;
  };
  const Case cases[] = {
      {"empty", ""},
      {"short header", Header(4, 0, 1, 4, 0).substr(0, 9)},
      {"extension past the end", Header(4, 0, 0, 0, 5) + "abcd"},
      {"count larger than the payload", Header(4, 0, 3, 4, 0) + "abcdefgh"},
      {"largest count and size", Header(4, 0, 0xFFFF, 0xFFFF, 0) + "abcd"},
      {"records start past the end", Header(4, 0, 1, 1, 0xFFFF)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto body = Exact(c.body);
    RecordBody parsed;
    EXPECT_FALSE(ParseRecordBody(body, parsed));
  }
}

TEST(BodyReaderTest, TextBodiesAndTheirLimits) {
  const auto good = Exact(HeaderEx(4, 0, 5, 1, 4) + Le32(1) + "a,b,c");
  TextBody body;
  ASSERT_TRUE(ParseTextBody(good, body));
  EXPECT_EQ(body.text(), "a,b,c");
  ASSERT_TRUE(ReadTextBlock(good, 0, 4, body));
  EXPECT_FALSE(ReadTextBlock(good, good.size() + 1, 4, body));  // caller's minimum length
  EXPECT_FALSE(ReadTextBlock(good, 0, 5, body));                // version below the minimum

  struct Case {
    const char* what;
    std::string body;
  };
  const Case cases[] = {
      {"short header", HeaderEx(4, 0, 0, 1, 0).substr(0, 11)},
      {"text longer than the payload", HeaderEx(4, 0, 6, 1, 0) + "a,b,c"},
      // 0xFFFFFFFF x 0xFFFF does not fit any payload, nor wrap into one.
      {"count times size overflows 32 bits", HeaderEx(4, 0, 0xFFFFFFFF, 0xFFFF, 0) + "abcd"},
      {"extension past the end", HeaderEx(4, 0, 0, 1, 9) + "12345678"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto bytes = Exact(c.body);
    EXPECT_FALSE(ParseTextBody(bytes, body));
    EXPECT_FALSE(ReadTextBlock(bytes, 0, 0, body));
  }
}

TEST(BodyReaderTest, CountsLengthsAndOffsetsStayInsideThePayload) {
  {  // A negative int32 count or length fails and fails the reader.
    const auto bytes = Exact(Le32(0xFFFFFFFF) + "abcd");
    BodyReader r(bytes);
    size_t n = 0;
    EXPECT_FALSE(r.GetCount32(n));
    EXPECT_FALSE(r.ok());
    BodyReader r2(bytes);
    std::span<const uint8_t> s;
    EXPECT_FALSE(r2.GetSized32(s));
  }
  {  // A length one past the end fails; the exact length works.
    const auto over = Exact(Le32(5) + "abcd");
    std::span<const uint8_t> s;
    BodyReader r(over);
    EXPECT_FALSE(r.GetSized32(s));
    const auto exact = Exact(Le32(4) + "abcd");
    BodyReader r2(exact);
    ASSERT_TRUE(r2.GetSized32(s));
    EXPECT_EQ(AsChars(s), "abcd");
    EXPECT_TRUE(r2.empty());
  }
  {  // Records: count x size must fit what is left, without overflow.
    const auto bytes = Exact(Le32(3) + std::string(12, 'r'));
    BodyReader r(bytes);
    size_t n = 0;
    ASSERT_TRUE(r.GetCount32(n));
    RecordSpan records;
    BodyReader r2 = r;
    EXPECT_FALSE(r2.GetRecords(n, 5, records));
    BodyReader r3 = r;
    EXPECT_FALSE(r3.GetRecords(UINT64_MAX / 2 + 1, 2, records));  // wraps to 0 if multiplied
    ASSERT_TRUE(r.GetRecords(n, 4, records));
    EXPECT_EQ(records.count(), 3u);
  }
  {  // Absolute reads check the whole field.
    const auto bytes = Exact(std::string("\x01\x02\x03\x04\x05\x06", 6));
    BodyReader r(bytes);
    int32_t i = 0;
    uint16_t w = 0;
    uint8_t b = 0;
    std::span<const uint8_t> s;
    EXPECT_TRUE(r.I32At(2, i));
    EXPECT_EQ(i, 0x06050403);
    EXPECT_FALSE(r.I32At(3, i));
    EXPECT_TRUE(r.U16At(4, w));
    EXPECT_FALSE(r.U16At(5, w));
    EXPECT_TRUE(r.U8At(5, b));
    EXPECT_FALSE(r.U8At(6, b));
    EXPECT_FALSE(r.SpanAt(SIZE_MAX, 2, s));  // offset + n would wrap
    EXPECT_FALSE(r.SpanAt(2, SIZE_MAX, s));
    EXPECT_EQ(r.position(), 0u);  // the cursor never moved
  }
}

TEST(BodyReaderTest, JsonSubtypeNeedsItsBytes) {
  const std::string body = HeaderEx(1, 1, 2, 1, 8) + Le32(12) + Le32(99) + "{}";
  int32_t subtype = 0;
  ASSERT_TRUE(JsonSubtype(Exact(body), subtype));
  EXPECT_EQ(subtype, 12);
  EXPECT_FALSE(JsonSubtype(Exact(body.substr(0, 15)), subtype));
}

}  // namespace
}  // namespace qa
