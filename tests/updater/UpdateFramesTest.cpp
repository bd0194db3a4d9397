/*
 * Feeds hand-built byte strings to the frame parser, the payload decoders and the request
 * builders, then drives the client thread against a socket peer that the test itself plays. The
 * first group needs no thread or network: bytes go in, and the frames offered, the bytes left over
 * and the decoded fields are compared. In the second group the peer writes raw bytes, the client
 * posts messages to a window, and the test pumps the loop until the expected one is recorded. A
 * bad checksum costs just that frame, while a reply whose layout or length cannot be right ends
 * the connection.
 */
#include "updater/UpdateFrames.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "platform/Loop.h"
#include "platform/Net.h"
#include "tests/support/UpdateServer.h"
#include "tests/support/QuoteTestFixture.h"
#include "updater/UpdateThreads.h"

namespace qa::updater {
namespace {

using test::UpdateTestServer;

// Builds the payload of a file reply: the name blank-padded or cut to 255 bytes, four size bytes
// with the lowest first, then the content. The size is passed separately from the content so that
// a test can make the two disagree. The cast to unsigned keeps the shifts plain for negative
// sizes: -3 goes out as FD FF FF FF.
std::string Payload242(const std::string& name, const std::string& content, int32_t size_field) {
  std::string p = name;
  p.resize(255, ' ');
  for (int i = 0; i < 4; ++i) p.push_back(static_cast<char>((static_cast<uint32_t>(size_field) >> (8 * i)) & 0xFF));
  return p + content;
}

// Lowest byte first, as in the frame's length field: 1001 (0x3E9) becomes E9 03 00 00.
std::string Le32(uint32_t v) {
  std::string s;
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  return s;
}

// ---- the frame layer alone ------------------------------------------------------------------

struct Offer {
  uint8_t command;
  bool complete;
  // Also false while the frame is incomplete, so it means a bad sum only when complete is true.
  bool sum_good;
  // Counts the bytes held of this frame, not of the whole buffer: with two 14-byte frames in one
  // read, the first offer still says 14.
  size_t buffered;
};

TEST(UpdateFrameLayerTest, ParsePassesOfferHeadFramesAndDropWhatIsNoFrame) {
  const std::string good = UpdateTestServer::Frame(240, Le32(7));
  const std::string bad = UpdateTestServer::Frame(240, Le32(7), true);
  struct Case {
    const char* what;
    std::vector<std::string> reads;
    std::vector<Offer> offers;
    size_t left;  // bytes still buffered
  };
  // A good frame here is 14 bytes: six of head, four of payload, four of sum. Split after 3 and 7
  // bytes, it gives no offer on the first read, since the head is not whole, an incomplete one
  // with 7 buffered on the second, and a whole one on the third. The marker 0x77 is also the
  // letter w, so filler text meant to hold no marker must not contain one.
  const std::vector<Case> cases = {
      {"garbage before a frame is skipped", {"\x01\x02zz" + good}, {{240, true, true, good.size()}}, 0},
      {"a negative length drops one byte and the search goes on",
       {std::string("\x77\xF2\xF0\xFF\xFF\xFF", 6) + good},
       {{240, true, true, good.size()}},
       0},
      {"a bad sum is offered, removed, and the next frame is read",
       {bad + good},
       {{240, true, false, bad.size()}, {240, true, true, good.size()}},
       0},
      {"an incomplete frame is offered on every pass until it is whole",
       {good.substr(0, 3), good.substr(3, 4), good.substr(7)},
       {{240, false, false, 7}, {240, true, true, good.size()}},
       0},
      {"no marker at all empties the buffer", {"abcdef"}, {}, 0},
      {"fewer than six bytes wait", {good.substr(0, 5)}, {}, 5},
  };
  for (const Case& c : cases) {
    TFrameLayer layer(1 << 20);
    std::vector<Offer> got;
    for (const std::string& r : c.reads) {
      EXPECT_EQ(layer.Feed(r.data(), r.size(),
                           [&](const TFrameView& v) { got.push_back({v.command, v.complete, v.sum_good, v.buffered}); }),
                TFrameLayer::TPass::kWaiting)
          << c.what;
    }
    // Must stop the test on a mismatch, because the loop below indexes both lists by the size of
    // got.
    ASSERT_EQ(got.size(), c.offers.size()) << c.what;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].command, c.offers[i].command) << c.what;
      EXPECT_EQ(got[i].complete, c.offers[i].complete) << c.what << " #" << i;
      EXPECT_EQ(got[i].sum_good, c.offers[i].sum_good) << c.what << " #" << i;
      EXPECT_EQ(got[i].buffered, c.offers[i].buffered) << c.what << " #" << i;
    }
    EXPECT_EQ(layer.Buffered(), c.left) << c.what;
  }
}

// Only the six head bytes are fed, so the length 1001 is refused against the cap of 1000 before
// any payload arrives or is waited for.
TEST(UpdateFrameLayerTest, ALengthAboveTheCapIsReportedAndDropped) {
  TFrameLayer layer(1000);
  const std::string head = std::string("\x77\xF2", 2) + Le32(1001);
  int offers = 0;
  EXPECT_EQ(layer.Feed(head.data(), head.size(), [&](const TFrameView&) { ++offers; }), TFrameLayer::TPass::kOversized);
  EXPECT_EQ(offers, 0);
  EXPECT_EQ(layer.Buffered(), 0u);
}

TEST(UpdateFrameLayerTest, FileListLayoutsAreCheckedAgainstThePayload) {
  const std::vector<TFileVersionRecord> files = {{"QaStock2.exe", 5}, {"Voice\\a.wav", -1}};
  const std::string list = EncodeFileList(files, "说明");
  std::vector<TFileVersionRecord> got;
  std::string notes;
  // The span borrows the string's bytes. A temporary passed to it lives until the end of the full
  // expression, which covers the calls below, but the span must not be stored beyond that.
  auto span = [](const std::string& s) { return std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(s.data()), s.size()); };
  ASSERT_TRUE(DecodeFileList(span(list), got, notes));
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1].name, "Voice\\a.wav");
  EXPECT_EQ(got[1].version, -1);
  EXPECT_EQ(notes, "说明");
  // No records and no notes is a valid list. got and notes still hold the previous result here, so
  // this also checks that decoding clears them.
  const std::string empty = Le32(0) + Le32(0);
  ASSERT_TRUE(DecodeFileList(span(empty), got, notes));
  EXPECT_TRUE(got.empty());
  EXPECT_TRUE(notes.empty());
  struct Bad {
    const char* what;
    std::string payload;
  };
  // The counts are read from the payload itself, so each must be checked against the bytes really
  // present: L says 5 where 3 follow, or N says 1 where 100 bytes cannot hold the record.
  const std::vector<Bad> bad = {
      {"huge N", Le32(0x7FFFFFF0u) + Le32(0)},
      {"negative N", Le32(0xFFFFFFFFu) + Le32(0)},
      {"L beyond the payload", Le32(0) + Le32(5) + "abc"},
      {"negative L", Le32(0) + Le32(0xFFFFFFFEu)},
      {"a record cut short", Le32(1) + std::string(100, ' ') + Le32(0)},
      {"no L", Le32(0)},
      {"nothing", ""},
  };
  for (const Bad& b : bad) EXPECT_FALSE(DecodeFileList(span(b.payload), got, notes)) << b.what;
  // The name field: first zero byte, blanks around it off.
  EXPECT_EQ(FileReplyName(span(Payload242("QaStock2.exe", "", 0))), "QaStock2.exe");
  // A field of nothing but blanks is an empty name, not 255 spaces.
  EXPECT_EQ(FileReplyName(span(Payload242("", "", 0))), "");
  EXPECT_EQ(FileReplyName(span(Payload242(std::string(" a.txt\0junk", 11), "", 0))), "a.txt");
}

TEST(UpdateFrameLayerTest, RequestsHaveTheirFixedLayouts) {
  // The payload is 20 (0x14) bytes: a length byte of 14 (0x0e), the 14 letters of the name, a zero
  // byte and the four bytes of the number, lowest first.
  const std::string login = LoginRequest(0x01020304);
  ASSERT_EQ(login.size(), kHeadSize + 20 + kSumSize);
  EXPECT_EQ(login.substr(0, 7), std::string("\x77\x34\x14\x00\x00\x00\x0e", 7));
  EXPECT_EQ(login.substr(7, 14), "UpdateUserName");
  EXPECT_EQ(login.substr(21, 5), std::string("\x00\x04\x03\x02\x01", 5));
  const std::string file = FileRequest("QaStock2.exe");
  ASSERT_EQ(file.size(), kHeadSize + 255 + kSumSize);
  EXPECT_EQ(file.substr(6, 13), "QaStock2.exe ");
  // A name longer than the field is cut to 255 bytes, so the request keeps its size.
  EXPECT_EQ(FileRequest(std::string(300, 'x')).size(), kHeadSize + 255 + kSumSize);
  EXPECT_EQ(FileListRequest(), std::string("\x77\xF1\0\0\0\0\0\0\0\0", 10));
  EXPECT_EQ(VersionRequest(-1), UpdateTestServer::Frame(240, Le32(0xFFFFFFFFu)));
}

// ---- the client thread over a socket ----------------------------------------------------------

struct Seen {
  uint32_t msg = 0;
  int64_t wparam = 0;
  int64_t lparam = 0;
  std::string name;
  int32_t size = 0;
  int32_t received = 0;
  bool has_data = false;
  std::string data;
  size_t files = 0;
  std::string notes;
};

// Connects a real client thread to a listener on the loopback address and records each message its
// window gets. seen_ has no lock, so the handler has to run on the thread that pumps the loop and
// reads the list.
class UpdateClientThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = loop_.RegisterWindow([this](Message& m) {
      Seen s;
      s.msg = m.msg;
      s.wparam = m.wparam;
      s.lparam = m.lparam;
      // The payload belongs to the message, so its fields are copied for checks made later.
      // Messages without this payload keep the defaults of Seen.
      if (auto* f = PayloadAs<TFileDownloadMsg>(m)) {
        s.name = f->name;
        s.size = f->size;
        s.received = f->received;
        s.has_data = f->has_data;
        s.data = f->data;
      }
      if (auto* l = PayloadAs<TFileListMsg>(m)) {
        s.files = l->files.size();
        s.notes = l->notes;
      }
      seen_.push_back(std::move(s));
      return 0;
    });
    std::string error;
    // Port 0 lets the system choose a free port, so the client can be given its address only after
    // this call.
    ASSERT_TRUE(listener_.Listen("127.0.0.1", 0, &error)) << error;
    client_.SetServer("127.0.0.1", listener_.port());
    client_.Start();
    client_.QueueConnect(window_);
    ASSERT_TRUE(listener_.Accept(&peer_, 10000));
    // The connect itself leaves one state message with wparam 0 in seen_. Tests for a dropped line
    // therefore wait for a count of 2.
    ASSERT_TRUE(PumpUntil([&] { return Count(kMsgConnectState) == 1; }));
    ASSERT_EQ(seen_[0].wparam, 0);
  }
  void TearDown() override { client_.Stop(); }

  // Serves the loop until done; a guard wakes it so that done is looked at
  // even when nothing arrives (bounded: a lost reply fails, never hangs).
  bool PumpUntil(const std::function<bool()>& done) { return test::PumpUntil(loop_, done, 20000); }
  // Counts since SetUp, not since the last pump.
  size_t Count(uint32_t msg) const {
    size_t n = 0;
    for (const Seen& s : seen_) n += s.msg == msg;
    return n;
  }
  // A failed ASSERT here leaves only this helper; the calling test runs on.
  void Write(const std::string& bytes) {
    std::string error;
    ASSERT_TRUE(peer_.SendAll(bytes.data(), bytes.size(), 5000, &error)) << error;
  }

  MessageLoop loop_;
  HWND window_ = 0;
  std::vector<Seen> seen_;
  TcpListener listener_;
  TcpClient peer_;
  // Takes a reference to loop_, so it is declared after it and destroyed before it. The cap is
  // 1048576 bytes.
  TUpdateClientThread client_{loop_, 1 << 20};
};

TEST_F(UpdateClientThreadTest, AFileInTenChunksGivesAtMostTenProgressMessagesAndOneDone) {
  const std::string content(5000, 'q');
  const std::string reply = UpdateTestServer::Frame(242, Payload242("QaStock2.exe", content, 5000));
  // Rounded up so that ten pieces cover the reply: 5269 bytes give nine pieces of 527 and one of
  // 526.
  const size_t piece = (reply.size() + 9) / 10;
  for (size_t at = 0; at < reply.size(); at += piece) {
    const size_t before = Count(kMsgFileProgress);
    Write(reply.substr(at, piece));
    // Progress can be known only once head, name and size (6 + 255 + 4 = 265 bytes) are in.
    // Waiting for it before the next write keeps pieces from merging into one read.
    if (at + piece >= kFileHeadSize) {
      ASSERT_TRUE(PumpUntil([&] { return Count(kMsgFileProgress) > before; }));
    }
  }
  ASSERT_TRUE(PumpUntil([&] { return Count(kMsgFileDone) == 1; }));
  EXPECT_LE(Count(kMsgFileProgress), 10u);
  EXPECT_GE(Count(kMsgFileProgress), 1u);
  int32_t last = -1;
  for (const Seen& s : seen_) {
    if (s.msg != kMsgFileProgress) continue;
    EXPECT_EQ(s.name, "QaStock2.exe");
    EXPECT_EQ(s.size, 5000);
    EXPECT_GT(s.received, last);
    EXPECT_LE(s.received, 5000);
    last = s.received;
  }
  EXPECT_EQ(last, 5000) << "the whole reply ends with a last progress message";
  const Seen& done = seen_.back();
  EXPECT_EQ(done.msg, kMsgFileDone);
  EXPECT_EQ(done.wparam, 0);
  EXPECT_TRUE(done.has_data);
  EXPECT_EQ(done.data, content);
}

TEST_F(UpdateClientThreadTest, ABadSumReportsWparamOneAndTheNextFrameIsRead) {
  Write(UpdateTestServer::Frame(242, Payload242("a.txt", "abc", 3), true) + UpdateTestServer::Frame(240, Le32(9)));
  // The version frame follows the bad one in the same write, so its message shows that the bad one
  // was already dealt with.
  ASSERT_TRUE(PumpUntil([&] { return Count(kMsgServerVersion) == 1; }));
  ASSERT_EQ(Count(kMsgFileDone), 1u);
  for (const Seen& s : seen_) {
    if (s.msg == kMsgFileDone) {
      EXPECT_EQ(s.wparam, 1);
      EXPECT_FALSE(s.has_data);
      EXPECT_TRUE(s.data.empty());
    }
    if (s.msg == kMsgServerVersion) {
      EXPECT_EQ(s.lparam, 9);
    }
  }
  EXPECT_TRUE(client_.Connected());
}

TEST_F(UpdateClientThreadTest, GarbageNegativeLengthsAndSplitLoginsGiveOneAnswer) {
  const std::string login = UpdateTestServer::Frame(52, "");
  // The false head claims length -1, and the real login is split inside its length field. Whether
  // the two writes arrive apart or together, one login must come out.
  Write("junk" + std::string("\x77\x34\xFF\xFF\xFF\xFF", 6) + login.substr(0, 4));
  Write(login.substr(4) + UpdateTestServer::Frame(241, Le32(0) + Le32(0)));
  ASSERT_TRUE(PumpUntil([&] { return Count(kMsgFileList) == 1; }));
  EXPECT_EQ(Count(kMsgLoggedIn), 1u);
  EXPECT_EQ(seen_.back().files, 0u);
  EXPECT_EQ(seen_.back().notes, "");
}

TEST_F(UpdateClientThreadTest, RepliesThatBreakTheLayoutDropTheLine) {
  // The frame's sum is right; it is the record count that the eight-byte payload cannot hold.
  Write(UpdateTestServer::Frame(241, Le32(0x7FFFFFF0u) + Le32(0)));
  ASSERT_TRUE(PumpUntil([&] { return Count(kMsgConnectState) == 2; }));
  EXPECT_EQ(seen_.back().wparam, 1);
  EXPECT_EQ(Count(kMsgFileList), 0u);
  EXPECT_FALSE(client_.Connected());
}

class UpdateClientBrokenReplyTest : public UpdateClientThreadTest,
                                    public ::testing::WithParamInterface<std::pair<const char*, std::string>> {};

TEST_P(UpdateClientBrokenReplyTest, DropsAndDisconnects) {
  // A case without bytes stands for the peer closing the line.
  if (GetParam().second.empty()) {
    peer_.Close();
  } else {
    Write(GetParam().second);
  }
  ASSERT_TRUE(PumpUntil([&] { return Count(kMsgConnectState) == 2; })) << GetParam().first;
  EXPECT_EQ(seen_.back().wparam, 1);
  // Unlike a bad sum, a broken layout reports no finished file, just the lost connection.
  EXPECT_EQ(Count(kMsgFileDone), 0u);
  EXPECT_FALSE(client_.Connected());
}

// The first two frames carry correct sums, so only the size field can give them away: 1000 or -3
// against three bytes of content. The third sends a bare head whose length is one above the
// client's cap.
INSTANTIATE_TEST_SUITE_P(
    Layouts, UpdateClientBrokenReplyTest,
    ::testing::Values(
        std::make_pair("size beyond the payload", UpdateTestServer::Frame(242, Payload242("a", "abc", 1000))),
        std::make_pair("negative size", UpdateTestServer::Frame(242, Payload242("a", "abc", -3))),
        std::make_pair("length above the cap", std::string("\x77\xF2", 2) + Le32((1 << 20) + 1)),
        std::make_pair("peer closes", std::string())));

}  // namespace
}  // namespace qa::updater
