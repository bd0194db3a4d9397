/*
 * Feeds byte streams to a protocol thread object and compares what it delivers, what progress it
 * reports and how many bytes it keeps. The helpers build plain frames and compressed envelopes,
 * each with switches to break one field. Cases lists streams with their expected results, and the
 * parameterized test passes each one through ReceiveBytes on the test's own thread. The separate
 * tests cover the client's frame builder, the length limit and the growth of the receive buffer.
 */
#include "quote/SocketBaseStockProtocol.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Loop.h"
#include "tests/support/QuoteGolden.h"
#include "tests/support/QuoteServerCodec.h"
#include "tests/support/WireBytes.h"

namespace qa {
namespace {

// --- Frames from the test server's codec (written apart from the client's
// BuildFrame); envelopes here, with the knobs these tests need -------------

using test::Le16;
using test::Le32;
using test::PayloadSum;

// A frame is a 6-byte header, the payload and a 4-byte sum, so "hello" takes 15 bytes. A nonzero
// sum_delta spoils only the sum; the length stays right and the parser can still find the end of
// the frame.
std::string Frame(uint8_t command, const std::string& payload, int64_t sum_delta = 0) {
  return test::EncodeFrameWithSum(command, payload, static_cast<uint32_t>(PayloadSum(payload) + sum_delta));
}
std::string Header(uint8_t command, int32_t length) { return test::EncodeFrameHeader(command, length); }
std::string Deflate(const std::string& data) {
  uLongf n = compressBound(data.size());
  std::string out(n, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(data.data()),
            data.size(), 6);
  // compressBound gave the worst-case size; compress2 has set n to the bytes really written, and
  // the rest must not reach the frame.
  out.resize(n);
  return out;
}

// Envelope fields; the defaults make a good envelope of (inner, payload).
struct Env {
  uint16_t version = 1;
  uint16_t record_size = 1;
  // Nine bytes are the inner command (1), the inner length (4) and the sum of the unpacked payload
  // (4).
  uint16_t extension_length = 9;
  // Marks a length to be computed from the data. It lies far outside the values under test, so 0
  // and -2 can be passed as wrong lengths.
  static constexpr int64_t kReal = INT64_MIN;
  int64_t compressed_length = kReal;
  int64_t inner_length = kReal;
  int64_t sum_delta = 0;
  bool corrupt = false;
  bool cut_body = false;  // payload ends inside the body header
  std::string extension_tail = {};  // extension bytes after the first nine
};
// Lays out a 12-byte body header, the extension and the deflated payload, and wraps them in a
// frame with command 0xFE. The outer frame always gets a correct sum, so a rejected envelope was
// rejected for its own fields.
std::string Envelope(uint8_t inner, const std::string& payload, Env e = {}) {
  std::string z = Deflate(payload);
  if (e.corrupt) z[0] = 0x10;  // no zlib header
  std::string body = Le16(e.version) + Le16(0) +
                     Le32(static_cast<uint32_t>(e.compressed_length == Env::kReal ? z.size() : e.compressed_length)) +
                     Le16(e.record_size) + Le16(e.extension_length);
  // Ten of the twelve header bytes remain, so the extension length is missing.
  if (e.cut_body) return Frame(0xFE, body.substr(0, 10));
  std::string ext = std::string(1, static_cast<char>(inner)) +
                    Le32(static_cast<uint32_t>(e.inner_length == Env::kReal ? payload.size() : e.inner_length)) +
                    Le32(static_cast<uint32_t>(PayloadSum(payload) + e.sum_delta));
  if (!e.extension_tail.empty()) {
    // The tail is taken as it is; the caller must set extension_length to 9 plus its size, or the
    // compressed data will not start where the header says.
    ext += e.extension_tail;
  } else if (e.extension_length > 9) {
    ext.append(e.extension_length - 9, '\x77');
  }
  // Cuts the real bytes to the announced length, so a length of 8 loses the last byte of the sum.
  if (e.extension_length < 9) ext.resize(e.extension_length);
  return Frame(0xFE, body + ext + z);
}
std::string Bytes(std::string_view v) { return std::string(v); }

// --- A protocol thread that records what it is given ------------------------

class RecordingProtocol : public TStockProtocolThread {
 public:
  RecordingProtocol() : TStockProtocolThread(std::make_unique<TTcpSocket>()) {
    SetOnReceiveProgress([this](TSocketBaseStockProtocol&, int32_t buffered, int32_t length) {
      progress.push_back(std::to_string(buffered) + "/" + std::to_string(length));
    });
  }
  // Stops the thread while the lists and the DeliverFrame override still exist; the base
  // destructor runs only after they are gone.
  ~RecordingProtocol() override { StopAndJoin(); }

  // "good C:payload", "bad C" or "part C n" per delivery.
  std::vector<std::string> deliveries;
  std::vector<std::string> progress;

 protected:
  void DeliverFrame() override {
    TStockProtocolThread::DeliverFrame();
    // Incomplete frames are delivered too, so there are three outcomes; whatever is neither good
    // nor a bad sum is recorded as a part with the bytes buffered so far.
    const int check = CheckFrame();
    const std::string cmd = std::to_string(FrameCommand());
    if (check == kFrameGood) {
      deliveries.push_back("good " + cmd + ":" +
                           std::string(reinterpret_cast<const char*>(Payload()), PayloadLength()));
    } else if (check == kFrameBadSum) {
      deliveries.push_back("bad " + cmd);
    } else {
      deliveries.push_back("part " + cmd + " " + std::to_string(BufferedBytes()));
    }
  }
};

struct ParseCase {
  const char* name;
  // Each string is one ReceiveBytes call, so the place of the cuts is part of the case.
  std::vector<std::string> reads;
  std::vector<std::string> deliveries;
  std::vector<std::string> progress = {};  // empty: not checked
  size_t left = 0;                    // bytes still buffered at the end
};

const std::string kHundred(100, 'p');
// This text has 28 characters, which is why the case announcing an inner length of 29 inflates
// short.
const std::string kInner = "600000,1,20240102,20240131,0";

// Progress entries read buffered/frame length, and the buffered count includes frames waiting
// behind the current one: frames of 11 and 12 bytes in one read give 23/11, then 12/12. Garbage is
// dropped before the report, hence 12/12 for a 12-byte frame behind five stray bytes. Taking
// substr(6, size - 10) of a frame strips header and sum, leaving its payload.
std::vector<ParseCase> Cases() {
  const std::string f9 = Frame(9, "hello");
  std::vector<ParseCase> cases = {
      {"GarbageBeforeAFrame", {"abc\x01\x02" + Frame(5, "xy")}, {"good 5:xy"}, {"12/12"}},
      {"NoMarkerAtAll", {"no marker in here at all"}, {}, {}, 0},
      {"NegativeLength", {Header(16, -1) + Frame(6, "a")}, {"good 6:a"}},
      {"BadSumThenGoodFrame", {Frame(7, "zz", 1) + Frame(8, "ok")}, {"bad 7", "good 8:ok"}},
      {"FrameSplitOverReads",
       {f9.substr(0, 7), f9.substr(7, 4), f9.substr(11)},
       {"part 9 7", "part 9 11", "good 9:hello"},
       {"7/15", "11/15", "15/15"}},
      {"ShortHeaderWaitsSilently", {f9.substr(0, 5), f9.substr(5)}, {"good 9:hello"}, {"15/15"}},
      {"TwoFramesInOneRead", {Frame(1, "a") + Frame(2, "bb")}, {"good 1:a", "good 2:bb"}, {"23/11", "12/12"}},
      {"BytesBehindAnIncompleteFrameWait",
       {Frame(3, kHundred).substr(0, 50) + "", Frame(3, kHundred).substr(50) + Frame(4, "x")},
       {"part 3 50", "good 3:" + kHundred, "good 4:x"}},
      {"EmptyPayload", {Bytes(test::GoldenView(test::kGoldenEmptyFrame))}, {"good 255:"}},
      {"MarkerInsidePayload",
       {Bytes(test::GoldenView(test::kGoldenShortFrame))},
       {"good 133:" + Bytes(test::GoldenView(test::kGoldenShortPayload))}},
      // One byte dropped, then the marker inside the payload heads a frame
      // whose length has not arrived: it waits like any other.
      {"GoldenBadSum", {Bytes(test::GoldenView(test::kGoldenBadSumFrame))}, {"bad 133", "part 255 7"}, {}, 7},
      {"GoldenEnvelope",
       {Bytes(test::GoldenView(test::kGoldenEnvelopeFrame))},
       {"good 81:" + Bytes(test::kGoldenEnvelopeInnerPayload)},
       {"130/130"}},
      {"EnvelopeWithLongerExtension", {Envelope(81, kInner, {.extension_length = 12})}, {"good 81:" + kInner}},
      {"EnvelopeSplitShowsProgressThenInner",
       {Envelope(81, kInner).substr(0, 20), Envelope(81, kInner).substr(20)},
       {"part 254 20", "good 81:" + kInner}},
      {"NestedEnvelopeIsNotUnpackedTwice",
       {Envelope(0xFE, Envelope(81, kInner).substr(6, Envelope(81, kInner).size() - 10))},
       {"good 254:" + Envelope(81, kInner).substr(6, Envelope(81, kInner).size() - 10)}},
      {"EnvelopeSumMismatch", {Envelope(81, kInner, {.sum_delta = 1}) + Frame(3, "z")}, {"good 3:z"}},
      {"OversizedLength", {Header(5, 64 * 1024 * 1024 + 1) + Frame(4, "x")}, {"good 4:x"}},
  };
  // Each envelope rule broken: the envelope goes silently, the next frame
  // still arrives.
  const std::pair<const char*, Env> broken[] = {
      {"EnvelopeVersionZero", {.version = 0}},
      {"EnvelopeRecordSizeZero", {.record_size = 0}},
      {"EnvelopeExtensionTooShort", {.extension_length = 8}},
      {"EnvelopeCompressedLengthZero", {.compressed_length = 0}},
      {"EnvelopeCompressedLengthPastPayload", {.compressed_length = 200}},
      {"EnvelopeInnerLengthZero", {.inner_length = 0}},
      {"EnvelopeInnerLengthNegative", {.inner_length = -2}},
      {"EnvelopeInflatesShort", {.inner_length = 29}},
      {"EnvelopeCorruptStream", {.corrupt = true}},
      {"EnvelopeBodyCut", {.cut_body = true}},
  };
  for (const auto& [name, env] : broken) {
    cases.push_back({name, {Envelope(81, kInner, env) + Frame(3, "z")}, {"good 3:z"}});
  }
  return cases;
}

// The loop belongs to the fixture and so outlives the protocol object made inside the test body.
class FrameParserTest : public ::testing::TestWithParam<ParseCase> {
 protected:
  MessageLoop loop_;  // this thread is the GUI thread: progress runs inline
};

TEST_P(FrameParserTest, DeliversWhatTheStreamHolds) {
  const ParseCase& c = GetParam();
  RecordingProtocol p;
  for (const std::string& read : c.reads) p.ReceiveBytes(read.data(), read.size());
  EXPECT_EQ(p.deliveries, c.deliveries);
  if (!c.progress.empty()) {
    EXPECT_EQ(p.progress, c.progress);
  }
  // The default of 0 makes each case also prove that nothing is left behind, unless it names a
  // remainder.
  EXPECT_EQ(p.BufferedBytes(), c.left);
}

// The case names become part of the test names, so they must be unique and hold no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Streams, FrameParserTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FrameCodecTest, BuildFrameMatchesTheGoldenBytes) {
  EXPECT_EQ(TSocketBaseStockProtocol::BuildFrame(0xFF, nullptr, 0), test::GoldenView(test::kGoldenEmptyFrame));
  EXPECT_EQ(TSocketBaseStockProtocol::BuildFrame(test::kGoldenShortCommand, test::kGoldenShortPayload,
                                                 sizeof(test::kGoldenShortPayload)),
            test::GoldenView(test::kGoldenShortFrame));
}

TEST(FrameCodecTest, OversizedLengthIsDroppedAtOnceAndTheBufferStaysSmall) {
  MessageLoop loop;
  RecordingProtocol p;
  p.SetMaxFrameLength(1000);
  const std::string head = Header(5, 1001);
  p.ReceiveBytes(head.data(), head.size());
  EXPECT_EQ(p.BufferedBytes(), 0u);  // not waiting for 1001 bytes
  // A frame of exactly the maximum is still a frame.
  const std::string max_frame = Frame(6, std::string(1000, 'm'));
  // The limit counts the payload alone: this frame has 1010 bytes in all and still passes.
  p.ReceiveBytes(max_frame.data(), max_frame.size());
  ASSERT_EQ(p.deliveries.size(), 1u);
  EXPECT_EQ(p.deliveries[0].substr(0, 7), "good 6:");
}

// An envelope announcing more than the maximum is garbage: one byte goes and
// the scan resumes inside it (here it meets a frame hidden in the extension),
// where a merely broken envelope would go whole.
TEST(FrameCodecTest, OversizedEnvelopeCostsOneByteAndARescan) {
  MessageLoop loop;
  const std::string hidden = Frame(1, "hid");
  // The hidden frame has 13 bytes, so the extension is 22 bytes long, with the frame starting
  // right after the first nine.
  Env env{.extension_length = static_cast<uint16_t>(9 + hidden.size()), .extension_tail = hidden};
  RecordingProtocol whole;
  // Changes a copy, since env is used again below with its good version.
  const std::string bad_version = Envelope(81, kInner, [&] { Env e = env; e.version = 0; return e; }());
  whole.ReceiveBytes(bad_version.data(), bad_version.size());
  EXPECT_TRUE(whole.deliveries.empty());

  RecordingProtocol rescanned;
  env.inner_length = 64 * 1024 * 1024 + 1;
  const std::string oversized = Envelope(81, kInner, env) + Frame(4, "x");
  rescanned.ReceiveBytes(oversized.data(), oversized.size());
  // Scanning through the envelope's remains may yield further deliveries, so only the first and
  // the last are fixed.
  ASSERT_GE(rescanned.deliveries.size(), 2u);
  EXPECT_EQ(rescanned.deliveries.front(), "good 1:hid");
  EXPECT_EQ(rescanned.deliveries.back(), "good 4:x");
}

TEST(FrameCodecTest, ManyFramesInOneReadConsumeWithoutGrowingTheBuffer) {
  MessageLoop loop;
  RecordingProtocol p;
  p.SetOnReceiveProgress(nullptr);
  std::string stream;
  for (int i = 0; i < 1000; ++i) stream += Frame(1, "abcdef");
  stream += Frame(2, "tail").substr(0, 8);
  p.ReceiveBytes(stream.data(), stream.size());
  EXPECT_EQ(p.deliveries.size(), 1001u);  // 1000 good and the partial tail
  EXPECT_EQ(p.BufferedBytes(), 8u);
  // Taken after one read of 16008 bytes (1000 frames of 16 and a tail of 8). Fifty more such reads
  // must fit into the same buffer, which fails if consumed bytes pile up.
  const size_t capacity = p.ReceiveBufferCapacity();
  for (int i = 0; i < 50; ++i) p.ReceiveBytes(stream.data(), stream.size());
  EXPECT_EQ(p.ReceiveBufferCapacity(), capacity);
}

}  // namespace
}  // namespace qa
