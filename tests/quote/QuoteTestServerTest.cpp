/*
 * Checks the scripted quote server that other tests lean on, first its codec, then the server
 * itself over loopback sockets. The codec tests compare encoded bytes with golden frames, break
 * envelopes one field at a time, and feed the stream decoder in pieces. The server tests start a
 * fresh server, talk to it through a plain blocking client, and compare the bytes received with
 * the server's record of frames and sessions. Because client and server run independently, a test
 * waits for a recorded frame, a connection or an answer before it looks at server state.
 */
#include "tests/support/QuoteTestServer.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/Coding.h"
#include "tests/support/QuoteGolden.h"
#include "tests/support/QuoteServerCodec.h"

namespace qa::test {
namespace {

constexpr int64_t kWaitMs = 5000;  // bound on waits for real events; never elapses in a passing run

// Goes through ByteWriter so that scripted replies use the same integer encoding as the codec; the
// result is a bare four-byte payload that still needs EncodeFrame around it.
std::string Int32Payload(int32_t v) {
  std::string s;
  ByteWriter(s).PutI32(v);
  return s;
}

// ---------------------------------------------------------------- codec

TEST(QuoteServerCodec, BuildsTheGoldenFrames) {
  auto short_payload = GoldenView(kGoldenShortPayload);
  EXPECT_EQ(PayloadSum(short_payload), kGoldenShortSum);
  EXPECT_EQ(EncodeFrame(kGoldenEmptyCommand, ""), GoldenView(kGoldenEmptyFrame));
  EXPECT_EQ(EncodeFrame(kGoldenShortCommand, short_payload), GoldenView(kGoldenShortFrame));
  EXPECT_EQ(EncodeBadSumFrame(kGoldenShortCommand, short_payload), GoldenView(kGoldenBadSumFrame));
  EXPECT_EQ(EncodeFrame(kGoldenEnvelopeInnerCommand, kGoldenEnvelopeInnerPayload),
            GoldenView(kGoldenEnvelopeInnerFrame));
  // Four bytes of 0xFF must give 1020; read as signed chars they would add -1 each and give -4.
  EXPECT_EQ(PayloadSum(std::string(4, '\xFF')), 4u * 255u);  // bytes count unsigned
}

TEST(QuoteServerCodec, EnvelopeLayoutMatchesTheGoldenEnvelope) {
  std::string payload = EncodeEnvelopePayload(kGoldenEnvelopeInnerCommand, kGoldenEnvelopeInnerPayload);
  // Cuts off the outer frame header and, below, the four bytes after the payload, leaving just the
  // envelope payload that EncodeEnvelopePayload produces.
  auto golden = GoldenView(kGoldenEnvelopeFrame).substr(kQuoteFrameHeader);
  golden.remove_suffix(4);
  // Body header and extension agree field by field; the deflate bytes may
  // differ between zlib builds, so only C is checked against our own stream.
  ByteReader rd(payload);
  uint16_t version, mode, record_size, ext;
  uint32_t c, sum;
  int32_t r;
  uint8_t inner;
  // Each read advances the reader, so the order here is the layout: version at 0, mode at 2, C at
  // 4, record size at 8, extension length at 10, then inner command at 12, inner length at 13 and
  // inner sum at 17. The last three take 1 + 4 + 4 = 9 bytes, which is the extension length
  // expected below.
  ASSERT_TRUE(rd.GetU16(version) && rd.GetU16(mode) && rd.GetU32(c) && rd.GetU16(record_size) &&
              rd.GetU16(ext) && rd.GetU8(inner) && rd.GetI32(r) && rd.GetU32(sum));
  EXPECT_EQ(version, 1);
  EXPECT_EQ(mode, 0);
  EXPECT_EQ(c, payload.size() - kEnvelopeHeader - kEnvelopeInnerFields);
  EXPECT_EQ(record_size, 1);
  EXPECT_EQ(ext, 9);
  // Bytes 4 to 7 hold C, the compressed length, which follows the deflate output; the two
  // comparisons go around them.
  EXPECT_EQ(payload.substr(0, 4), golden.substr(0, 4));
  EXPECT_EQ(payload.substr(8, kEnvelopeHeader - 8 + kEnvelopeInnerFields),
            golden.substr(8, kEnvelopeHeader - 8 + kEnvelopeInnerFields));
  EXPECT_EQ(golden.size(), kEnvelopeHeader + kEnvelopeInnerFields + kGoldenEnvelopeStreamSize);

  // Decoding both shows that the decoder accepts the golden stream as well as one compressed by
  // the zlib in use.
  for (std::string_view envelope : {std::string_view(payload), golden}) {
    uint8_t command = 0;
    std::string inner_payload;
    ASSERT_EQ(DecodeEnvelope(envelope, command, inner_payload), EnvelopeStatus::kOk);
    EXPECT_EQ(command, kGoldenEnvelopeInnerCommand);
    EXPECT_EQ(inner_payload, kGoldenEnvelopeInnerPayload);
  }
}

TEST(QuoteServerCodec, EachBrokenEnvelopeFailsItsOwnCheck) {
  struct Case {
    EnvelopeFault fault;
    EnvelopeStatus status;
  };
  // Several faults share a status: a zero and a negative inner length are both bad lengths, while
  // one that is too long shows up as short data, once the stream has ended early.
  const Case cases[] = {
      {EnvelopeFault::kVersionZero, EnvelopeStatus::kBadVersion},
      {EnvelopeFault::kCompressedLengthZero, EnvelopeStatus::kBadCompressedLength},
      {EnvelopeFault::kRecordSizeZero, EnvelopeStatus::kBadRecordSize},
      {EnvelopeFault::kExtensionTooShort, EnvelopeStatus::kBadExtensionLength},
      {EnvelopeFault::kInnerLengthZero, EnvelopeStatus::kBadInnerLength},
      {EnvelopeFault::kInnerLengthNegative, EnvelopeStatus::kBadInnerLength},
      {EnvelopeFault::kInnerLengthTooLong, EnvelopeStatus::kShortData},
      {EnvelopeFault::kInnerSumMismatch, EnvelopeStatus::kSumMismatch},
      {EnvelopeFault::kCorruptStream, EnvelopeStatus::kInflateError},
      {EnvelopeFault::kTruncatedStream, EnvelopeStatus::kShortData},
      {EnvelopeFault::kCompressedLengthPastPayload, EnvelopeStatus::kBadCompressedLength},
  };
  // A new fault without a row here stops the build. Just the counts are compared, so a row listed
  // twice would hide a missing one.
  static_assert(std::size(cases) == std::size(kAllEnvelopeFaults));
  for (const Case& c : cases) {
    SCOPED_TRACE(EnvelopeFaultName(c.fault));
    // The outer frame is always sound: only the envelope is broken.
    std::string frame = EncodeEnvelopeFrame(kGoldenEnvelopeInnerCommand, kGoldenEnvelopeInnerPayload, c.fault);
    ServerFrameDecoder decoder;
    decoder.Append(frame);
    DecodedFrame f;
    ASSERT_TRUE(decoder.Next(f));
    // Holds because the outer sum is taken over the payload after it was broken; a failure here
    // would mean the case tests the frame and not the envelope.
    EXPECT_TRUE(f.sum_ok);
    uint8_t command = 0;
    std::string inner;
    EXPECT_EQ(DecodeEnvelope(f.payload, command, inner), c.status) << EnvelopeStatusName(c.status);
  }

  // A longer extension is skipped; an envelope inside an envelope is one
  // level of unpacking only.
  EnvelopeSpec long_ext;
  // Four bytes more than the nine in use, so the stream starts at 12 + 13 = 25 and not at 21; a
  // decoder with a fixed offset would inflate the padding.
  long_ext.extension_length = 13;
  std::string inner_envelope = EncodeEnvelopePayload(7, "abc");
  std::string outer = EncodeEnvelopePayload(kEnvelopeCommand, inner_envelope, long_ext);
  uint8_t command = 0;
  std::string inner;
  ASSERT_EQ(DecodeEnvelope(outer, command, inner), EnvelopeStatus::kOk);
  EXPECT_EQ(command, kEnvelopeCommand);
  EXPECT_EQ(inner, inner_envelope);
  // Eleven bytes are one short of the 12-byte body header, the largest input that must still fail
  // as a short header.
  EXPECT_EQ(DecodeEnvelope(outer.substr(0, 11), command, inner), EnvelopeStatus::kShortHeader);
}

TEST(QuoteServerCodec, DecoderFindsFramesInAnySplitAndSkipsGarbage) {
  // The check below pins the shape of the garbage: the first 20 bytes hold no 0x77 and the second
  // run starts with one.
  std::string garbage = MakeGarbage(20) + MakeGarbage(25, true);
  EXPECT_EQ(garbage.find('\x77', 0), 20u);
  const std::string stream = garbage + std::string(GoldenView(kGoldenEmptyFrame)) +
                             EncodeFrameHeader(9, -1) + std::string(GoldenView(kGoldenShortFrame)) +
                             std::string(GoldenView(kGoldenBadSumFrame)) + std::string(GoldenView(kGoldenEnvelopeFrame));
  const size_t skipped = garbage.size() + kQuoteFrameHeader;  // and the header with a negative length
  // Steps of 1, 3 and 7 cut inside headers, payloads and sums; the last step delivers the whole
  // stream at once, so one Append can complete several frames and Next has to be called until it
  // returns false.
  for (size_t step : {size_t{1}, size_t{3}, size_t{7}, stream.size()}) {
    SCOPED_TRACE(step);
    ServerFrameDecoder decoder;
    std::vector<DecodedFrame> got;
    for (size_t off = 0; off < stream.size(); off += step) {
      decoder.Append(std::string_view(stream).substr(off, step));
      DecodedFrame f;
      while (decoder.Next(f)) got.push_back(f);
    }
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].command, kGoldenEmptyCommand);
    EXPECT_TRUE(got[0].payload.empty());
    EXPECT_TRUE(got[0].sum_ok);
    EXPECT_EQ(got[1].payload, GoldenView(kGoldenShortPayload));
    EXPECT_TRUE(got[1].sum_ok);
    EXPECT_EQ(got[2].command, kGoldenShortCommand);
    EXPECT_FALSE(got[2].sum_ok);
    // A bad sum does not make a frame garbage: it is handed out with the sum as it stood on the
    // wire, one too high here, and its bytes stay out of skipped().
    EXPECT_EQ(got[2].stored_sum, kGoldenShortSum + 1);
    EXPECT_EQ(got[3].command, kEnvelopeCommand);
    EXPECT_EQ(decoder.skipped(), skipped);
    EXPECT_EQ(decoder.buffered(), 0u);
  }

  // An oversized length is garbage too; an incomplete frame waits.
  ServerFrameDecoder decoder(1000);
  // 1001 is one past the decoder's limit of 1000, so that header is dropped at once. The nine
  // bytes after it begin a valid frame and must stay buffered, uncounted as skipped, until the
  // rest arrives.
  decoder.Append(EncodeFrameHeader(1, 1001) + EncodeFrame(2, "xy").substr(0, 9));
  DecodedFrame f;
  EXPECT_FALSE(decoder.Next(f));
  EXPECT_EQ(decoder.skipped(), kQuoteFrameHeader);
  decoder.Append(EncodeFrame(2, "xy").substr(9));
  ASSERT_TRUE(decoder.Next(f));
  EXPECT_EQ(f.payload, "xy");
}

// ---------------------------------------------------------------- server over loopback

// A plain blocking client socket; reads give up after kWaitMs so a broken
// server fails the test instead of hanging it.
class RawClient {
 public:
  // Keeps the outcome of connect instead of asserting it, since a refused connection is an
  // expected result in one test. For UDP, connect merely fixes the peer address, so success there
  // does not show that a server is listening.
  RawClient(int type, uint16_t port) : fd_(socket(AF_INET, type, 0)) {
    // Whole seconds only: 5000 ms becomes 5 s. A bound under 1000 ms would become zero, which the
    // socket option takes as no timeout at all.
    timeval tv{kWaitMs / 1000, 0};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    if (type == SOCK_STREAM) {
      int one = 1;  // each Send its own segment, without waiting for acks
      setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    // Has to follow connect directly, because a later call may overwrite errno.
    connect_errno_ = connected_ ? 0 : errno;
  }
  ~RawClient() { close(fd_); }
  bool connected() const { return connected_; }
  int connect_errno() const { return connect_errno_; }

  bool Send(std::string_view bytes) {
    // Without MSG_NOSIGNAL, sending to a connection the server has closed would raise SIGPIPE and
    // end the test process. A partial send counts as failure and is not retried.
    return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }
  // Reads exactly n bytes (TCP) or one datagram (UDP, n is its buffer size).
  std::string Read(size_t n) {
    // On a timeout or a close it returns what came so far, so callers compare the whole string and
    // a short read shows as a mismatch.
    std::string out;
    char buf[4096];
    while (out.size() < n) {
      // Never asks for more than is still missing, so bytes of a later reply stay in the socket
      // for the next Read.
      ssize_t got = recv(fd_, buf, std::min(sizeof buf, n - out.size()), 0);
      if (got <= 0) {
        last_errno_ = got < 0 ? errno : 0;
        break;
      }
      out.append(buf, static_cast<size_t>(got));
      // One recv takes one datagram; going round again would wait out the timeout for a second
      // one.
      if (datagram()) break;
    }
    return out;
  }
  // After the server closed: 0 for an orderly end, the errno otherwise.
  int ReadEnd() {
    char c;
    ssize_t got = recv(fd_, &c, 1, 0);
    // -1 means a byte arrived where the end was expected; it equals no errno, so it cannot pass
    // for a close or a reset.
    return got == 0 ? 0 : got < 0 ? errno : -1;
  }
  int last_errno() const { return last_errno_; }

 private:
  bool datagram() const {
    int type = 0;
    socklen_t len = sizeof type;
    getsockopt(fd_, SOL_SOCKET, SO_TYPE, &type, &len);
    return type == SOCK_DGRAM;
  }
  int fd_;
  bool connected_ = false;
  int connect_errno_ = 0;
  int last_errno_ = 0;
};

// GoogleTest builds a new fixture for each test, so handlers, recorded frames and sessions do not
// carry over. A failed Start is fatal in SetUp and keeps the test body from running.
class QuoteTestServerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server_.Start()); }
  QuoteTestServer server_;
};

TEST_F(QuoteTestServerTest, ScriptedRepliesArriveByteExactAndRequestsAreRecorded) {
  std::string login(106, '\0');
  login[0] = 20;
  server_.SetHandler(52, [](Session& s, const ReceivedFrame& f) {
    EXPECT_EQ(f.session, s.id());
    return std::vector<std::string>{EncodeFrame(52, Int32Payload(0)),
                                    std::string(GoldenView(kGoldenShortFrame))};
  });
  RawClient client(SOCK_STREAM, server_.tcp_port());
  ASSERT_TRUE(client.connected());
  ASSERT_TRUE(client.Send(EncodeFrame(52, login)));
  std::string expected = EncodeFrame(52, Int32Payload(0)) + std::string(GoldenView(kGoldenShortFrame));
  EXPECT_EQ(client.Read(expected.size()), expected);

  // Unscripted commands are only recorded; garbage and bad sums are recorded
  // as such, in the order the client sent them.
  std::string garbage = MakeGarbage(13, true);
  std::string second = garbage + std::string(GoldenView(kGoldenEmptyFrame)) +
                       std::string(GoldenView(kGoldenBadSumFrame));
  // The garbage is 13 bytes, so the cut at 15 falls two bytes into the empty frame, and the server
  // has to carry a partial frame from one read to the next.
  ASSERT_TRUE(client.Send(second.substr(0, 15)));
  ASSERT_TRUE(client.Send(second.substr(15)));
  // These frames get no answer the client could wait for, so the record is the signal. The count
  // of 3 includes the login frame.
  ASSERT_TRUE(server_.WaitForFrames(3, kWaitMs));
  auto frames = server_.frames();
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0].command, 52);
  EXPECT_EQ(frames[0].payload, login);
  EXPECT_TRUE(frames[0].sum_ok);
  EXPECT_EQ(frames[0].transport, Transport::kTcp);
  EXPECT_EQ(frames[1].command, kGoldenEmptyCommand);
  EXPECT_TRUE(frames[1].sum_ok);
  EXPECT_FALSE(frames[2].sum_ok);
  EXPECT_EQ(frames[2].payload, GoldenView(kGoldenShortPayload));
  EXPECT_EQ(server_.skipped_bytes(), garbage.size());
  EXPECT_EQ(server_.FramesWithCommand(52).size(), 1u);
  ASSERT_EQ(server_.sessions().size(), 1u);
  EXPECT_EQ(server_.sessions()[0], frames[0].session);
}

TEST_F(QuoteTestServerTest, SplitAndCoalescedWritesArriveComplete) {
  RawClient client(SOCK_STREAM, server_.tcp_port());
  // connect can return before the server has accepted, and sessions().at(0) would throw on an
  // empty list.
  ASSERT_TRUE(server_.WaitForConnections(1, kWaitMs));
  int id = server_.sessions().at(0);
  std::string big = EncodeFrame(81, std::string(600, 'k'));
  std::vector<std::string> frames = {big, std::string(GoldenView(kGoldenEnvelopeFrame)),
                                     std::string(GoldenView(kGoldenEmptyFrame))};
  std::string all = big + std::string(GoldenView(kGoldenEnvelopeFrame)) + std::string(GoldenView(kGoldenEmptyFrame));

  // The fields are bytes per chunk, milliseconds between chunks, and whether frames are joined
  // first; a chunk size of 0 means no cutting.
  const WritePlan plans[] = {
      {1, 0, false},    // one byte per send
      {7, 0, true},     // frames joined, then cut across frame bounds
      {0, 0, true},     // several frames in one write
      {1000, 1, false}, // chunks a millisecond apart
  };
  for (const WritePlan& plan : plans) {
    SCOPED_TRACE(plan.chunk_bytes);
    ASSERT_TRUE(server_.Push(id, frames, plan));
    // TCP may regroup segments, so the test checks the bytes and their order, not how they were
    // cut. Reading exactly one round leaves nothing over for the next plan.
    EXPECT_EQ(client.Read(all.size()), all);
    EXPECT_TRUE(server_.WaitForSent(kWaitMs));
  }
  // The server-wide plan applies to pushes that name none.
  server_.SetWritePlan({3, 0, false});
  EXPECT_EQ(server_.PushToAll({std::string(GoldenView(kGoldenShortFrame))}), 1u);
  EXPECT_EQ(client.Read(sizeof kGoldenShortFrame), GoldenView(kGoldenShortFrame));
  EXPECT_FALSE(server_.Push(id + 100, frames));
}

TEST_F(QuoteTestServerTest, PushedEnvelopeInflatesToItsInnerFrame) {
  RawClient client(SOCK_STREAM, server_.tcp_port());
  ASSERT_TRUE(server_.WaitForConnections(1, kWaitMs));
  std::string inner_payload;
  // 200 records of 40 bytes make 8000 bytes, repetitive enough for the compressed size to stay
  // under the 800 that the last check demands.
  for (int i = 0; i < 200; ++i) inner_payload += "600000,20240102,10.50,10.80,10.20,10.70;";
  std::string frame = EncodeEnvelopeFrame(81, inner_payload);
  ASSERT_TRUE(server_.Push(server_.sessions().at(0), {frame}));
  std::string got = client.Read(frame.size());
  ASSERT_EQ(got, frame);

  // Unpack by hand with zlib, by the offsets of the wire format.
  const uint8_t* p = reinterpret_cast<const uint8_t*>(got.data());
  ASSERT_EQ(p[0], kQuoteMarker);
  ASSERT_EQ(p[1], kEnvelopeCommand);
  const uint8_t* body = p + kQuoteFrameHeader;
  uint32_t c = DecodeFixed32(body + 4);
  uint16_t ext = DecodeFixed16(body + 10);
  EXPECT_EQ(body[12], 81);
  int32_t r = DecodeInt32(body + 13);
  // Must be fatal: r sizes the output buffer below, and a negative value would turn into a huge
  // size_t.
  ASSERT_EQ(r, static_cast<int32_t>(inner_payload.size()));
  EXPECT_EQ(DecodeFixed32(body + 17), PayloadSum(inner_payload));
  std::string inflated(static_cast<size_t>(r), '\0');
  uLongf out_len = static_cast<uLongf>(r);
  // out_len goes in as the buffer's capacity and comes back as the bytes produced. The stream
  // starts after the 12 header bytes and the extension.
  ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(inflated.data()), &out_len, body + 12 + ext, c), Z_OK);
  EXPECT_EQ(out_len, static_cast<uLongf>(r));
  EXPECT_EQ(inflated, inner_payload);
  EXPECT_LT(c, inner_payload.size() / 10);  // it really is compressed
}

TEST_F(QuoteTestServerTest, UdpFramesAreRecordedAndAnsweredToTheirPeer) {
  server_.SetHandler(161, [](Session& s, const ReceivedFrame& f) {
    EXPECT_EQ(s.transport(), Transport::kUdp);
    return std::vector<std::string>{EncodeFrame(161, f.payload)};
  });
  RawClient client(SOCK_DGRAM, server_.udp_port());
  ASSERT_TRUE(client.connected());
  ASSERT_TRUE(client.Send(EncodeFrame(161, "ping")));
  EXPECT_EQ(client.Read(4096), EncodeFrame(161, "ping"));
  // No wait comes before this, so the test relies on the server recording a frame before its
  // answer goes out.
  auto frames = server_.frames();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].transport, Transport::kUdp);
  EXPECT_EQ(server_.sessions(Transport::kUdp).size(), 1u);
  EXPECT_TRUE(server_.sessions(Transport::kTcp).empty());
}

TEST_F(QuoteTestServerTest, SilentServerRecordsButNeverAnswers) {
  server_.SetDefaultHandler([](Session&, const ReceivedFrame& f) {
    return std::vector<std::string>{EncodeFrame(f.command, f.payload)};
  });
  RawClient client(SOCK_STREAM, server_.tcp_port());
  server_.SetSilent(true);
  ASSERT_TRUE(client.Send(EncodeFrame(1, "first")));
  // Silence may be lifted only after the first frame was taken in; otherwise it could be handled
  // late and echoed, and the read below would see it first.
  ASSERT_TRUE(server_.WaitForFrames(1, kWaitMs));
  server_.SetSilent(false);
  ASSERT_TRUE(client.Send(EncodeFrame(2, "second")));
  // The first answer the client ever gets is the one to the second frame.
  std::string echo = EncodeFrame(2, "second");
  EXPECT_EQ(client.Read(echo.size()), echo);
}

TEST_F(QuoteTestServerTest, RefusedDroppedAndUnacceptedConnections) {
  uint16_t port = server_.tcp_port();
  server_.StopListening();
  {
    RawClient refused(SOCK_STREAM, port);
    EXPECT_FALSE(refused.connected());
    EXPECT_EQ(refused.connect_errno(), ECONNREFUSED);
  }
  ASSERT_TRUE(server_.ResumeListening());
  EXPECT_EQ(server_.tcp_port(), port);

  RawClient a(SOCK_STREAM, port);
  ASSERT_TRUE(a.connected());
  RawClient b(SOCK_STREAM, port);
  // The connects finish one after the other, a before b, and the code below relies on sessions()
  // listing them in that order.
  ASSERT_TRUE(server_.WaitForConnections(2, kWaitMs));
  auto ids = server_.sessions();
  ASSERT_EQ(ids.size(), 2u);
  EXPECT_TRUE(server_.Drop(ids[0]));
  EXPECT_EQ(a.ReadEnd(), 0);
  // A reset makes the client's recv fail with ECONNRESET, whereas the plain drop above reads as an
  // orderly end of 0.
  EXPECT_TRUE(server_.Drop(ids[1], /*reset=*/true));
  EXPECT_EQ(b.ReadEnd(), ECONNRESET);
  EXPECT_FALSE(server_.Drop(ids[0]));
  EXPECT_TRUE(server_.WaitForDisconnections(2, kWaitMs));

  // A handler can answer and hang up, or hang up at once.
  server_.SetHandler(5, [](Session& s, const ReceivedFrame&) {
    // Called before the answer is even returned, so the close has to wait until the returned
    // frames are sent.
    s.CloseAfterSend();
    return std::vector<std::string>{EncodeFrame(5, Int32Payload(3))};
  });
  server_.SetHandler(6, [](Session& s, const ReceivedFrame&) {
    s.Drop();
    return std::vector<std::string>{EncodeFrame(6, "never sent")};
  });
  RawClient c(SOCK_STREAM, port);
  ASSERT_TRUE(c.Send(EncodeFrame(5, "")));
  std::string answer = EncodeFrame(5, Int32Payload(3));
  EXPECT_EQ(c.Read(answer.size()), answer);
  EXPECT_EQ(c.ReadEnd(), 0);
  RawClient d(SOCK_STREAM, port);
  ASSERT_TRUE(d.Send(EncodeFrame(6, "")));
  // 0 rather than -1 shows that the frame returned after Drop was discarded.
  EXPECT_EQ(d.ReadEnd(), 0);

  // Not accepting: the connect completes in the backlog, yet no session opens
  // until accepting resumes. A UDP round trip orders the check after the
  // server has polled with the connection pending.
  server_.SetHandler(161, [](Session&, const ReceivedFrame& f) {
    return std::vector<std::string>{EncodeFrame(161, f.payload)};
  });
  server_.SetAccepting(false);
  // Two more frames are due from here: the UDP probe now, and the queued TCP frame once accepting
  // resumes. That order is why the queued one is at the back at the end.
  size_t before = server_.frame_count();
  RawClient e(SOCK_STREAM, port);
  ASSERT_TRUE(e.connected());
  // The kernel holds these bytes for the connection that is not yet accepted, so they are there to
  // be read as soon as the session opens.
  ASSERT_TRUE(e.Send(EncodeFrame(1, "queued")));
  RawClient probe(SOCK_DGRAM, server_.udp_port());
  ASSERT_TRUE(probe.Send(EncodeFrame(161, "")));
  ASSERT_EQ(probe.Read(4096), EncodeFrame(161, ""));
  EXPECT_TRUE(server_.sessions(Transport::kTcp).empty());
  server_.SetAccepting(true);
  ASSERT_TRUE(server_.WaitForFrames(before + 2, kWaitMs));
  EXPECT_EQ(server_.frames().back().payload, "queued");
}

}  // namespace
}  // namespace qa::test
