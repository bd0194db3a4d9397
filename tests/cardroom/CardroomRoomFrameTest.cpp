/*
 * Checks the binary protocol of the game room at byte level. Frames made by BuildRoomFrame are
 * compared with stored bytes and then fed to TRoomFrameReader in pieces, with garbage between
 * them, with wrong sums and with impossible lengths. The parsers for table states, results and
 * users get payloads whose counts and lengths promise more than is there, and have to keep the
 * whole entries read so far and no more. The rest covers the payloads the client sends, built from
 * a TKuoUserRecord.
 */
#include "cardroom/RoomFrame.h"

#include <gtest/gtest.h>

#include "platform/Coding.h"
#include "platform/Text.h"
#include "tests/support/KuoRoomGolden.h"

namespace qa::cardroom {
namespace {

// A frame as the test keeps it. The payload is copied into a string of its own, so it can be
// compared after the reader has moved on; the defaulted comparison lets whole lists be checked at
// once.
struct Seen {
  uint8_t type, subtype;
  std::string payload;
  bool operator==(const Seen&) const = default;
};

// One read from the connection: appends the bytes, then collects the frames that are complete by
// now. The reader belongs to the caller, so a frame begun in one call can be finished in the next.
// ok receives the result of ProcessBuffer, which is false once the reader gives up on the stream.
std::vector<Seen> Feed(TRoomFrameReader& r, std::string_view bytes, bool* ok = nullptr) {
  std::vector<Seen> out;
  r.Append(bytes.data(), bytes.size());
  const bool good = r.ProcessBuffer([&](const TRoomFrame& f) {
    out.push_back({f.type, f.subtype, std::string(reinterpret_cast<const char*>(f.payload.data()), f.payload.size())});
  });
  if (ok) *ok = good;
  return out;
}

std::string I32(int32_t v) {
  std::string s;
  ByteWriter(s).PutI32(v);
  return s;
}

TEST(CardroomRoomFrameTest, BuiltFramesMatchTheGoldenBytes) {
  struct Case {
    const char* what;
    std::string built, golden;
  };
  TKuoUserRecord abc;
  abc.SetText(TKuoUserRecord::kUserName, 21, "abc");
  abc.SetByte(TKuoUserRecord::kSex, '0');
  // The built bytes have to equal the stored ones exactly, so a change to head, sum or payload
  // layout shows here even if the client could still read its own frames.
  const std::vector<Case> cases = {
      {"player record of abc", BuildRoomFrame('!', '0', PlayerRecordPayload(abc, test::kGoldenRoomAddend)),
       test::GoldenPlayerRecordAbc()},
      {"seat request", BuildRoomFrame('!', '1', SeatRequestPayload(1, 2, 5, false)), test::GoldenSeatRequest()},
      {"heartbeat", BuildRoomFrame('!', kHeartbeatSubtype, ""), test::GoldenHeartbeat()},
      {"leave game", BuildRoomFrame('!', '3', "1"), test::GoldenLeaveGame()},
      {"chat with bytes above 0x7F", BuildRoomFrame('%', 'r', RoomChatPayload("你好")), test::GoldenChatNiHao()},
  };
  for (const Case& c : cases) EXPECT_EQ(c.built, c.golden) << c.what;
}

TEST(CardroomRoomFrameTest, ThePlayerRecordOfAbcByteForByte) {
  TKuoUserRecord abc;
  abc.SetText(TKuoUserRecord::kUserName, 21, "abc");
  abc.SetByte(TKuoUserRecord::kSex, '0');
  const std::string p = PlayerRecordPayload(abc, test::kGoldenRoomAddend);
  ASSERT_GE(p.size(), 5u);
  EXPECT_EQ(p.substr(0, 4), std::string("\x03" "abc"));
  // The record's first byte is the empty nickname's length 0, scrambled with the key's second byte.
  EXPECT_EQ(static_cast<uint8_t>(p[4]), static_cast<uint8_t>(0 + 'b' + test::kGoldenRoomAddend));
  // Unscrambled, the items read back.
  const std::string text = PlayerRecordText(abc);
  ASSERT_EQ(text.size(), p.size() - 4);
  for (size_t i = 0; i < text.size(); ++i) {
    // Undoes the scrambling: byte i has the addend and the key byte at (i + 1) % 3 added to it, so
    // the first byte uses 'b', the second 'c' and the third 'a'. The cast brings the difference
    // back into the range of a byte.
    EXPECT_EQ(static_cast<uint8_t>(p[4 + i] - "abc"[(i + 1) % 3] - test::kGoldenRoomAddend), static_cast<uint8_t>(text[i])) << i;
  }
  // In order: nickname length 0, the sex '0', three numbers "0" each with length 1, three empty
  // texts, the seat value "0", one raw byte and the cash "0". That makes 16 bytes, and the length
  // has to be given because of the zero bytes among them. The literals are split so that the "0"
  // is not read as part of the escape.
  EXPECT_EQ(text, std::string("\x00" "0" "\x01" "0" "\x01" "0" "\x01" "0" "\x00\x00\x00" "\x01" "0" "\x00" "\x01" "0", 16));
}

TEST(CardroomRoomFrameTest, ThePlayerRecordCarriesEveryField) {
  TKuoUserRecord r;
  r.SetText(TKuoUserRecord::kUserName, 21, "张三");
  r.SetText(TKuoUserRecord::kNickName, 21, "小张");
  r.SetByte(TKuoUserRecord::kSex, '1');
  r.SetInt(TKuoUserRecord::kGames, 7);
  r.SetInt(TKuoUserRecord::kTotal, -120);
  r.SetInt(TKuoUserRecord::kLastResult, 15);
  r.SetText(TKuoUserRecord::kTitle, 4, "新手");
  r.SetText(TKuoUserRecord::kLevel, 4, "一级");
  r.SetText(TKuoUserRecord::kCredit, 4, "good");  // a full field has no zero byte
  r.SetInt(TKuoUserRecord::kSeatValue, 3);
  // Only the low byte of this value is sent, so 0x1209 appears as the single byte 0x09 below.
  r.SetInt(TKuoUserRecord::kLoginValue, 0x1209);
  r.SetCash(1500.25);
  const std::string g = [](std::string_view u) { return Utf8ToGbk(u); }("");
  std::string expected;
  // Appends a text with its length in front, in one byte. The sex and the login value are pushed
  // without a length, because they are single bytes.
  auto item = [&](std::string_view bytes) {
    expected.push_back(static_cast<char>(bytes.size()));
    expected.append(bytes);
  };
  item(Utf8ToGbk("小张"));
  expected.push_back('1');
  item("7");
  item("-120");
  item("15");
  item(Utf8ToGbk("新手"));
  item(Utf8ToGbk("一级"));
  item("good");
  item("3");
  expected.push_back('\x09');
  item("1500.25");
  EXPECT_EQ(PlayerRecordText(r), expected + g);
  const std::string key = Utf8ToGbk("张三");
  const std::string p = PlayerRecordPayload(r, 0x11);
  // The name travels in the clear, with its length, ahead of the scrambled part, because it is the
  // key for the rest.
  EXPECT_EQ(p, std::string(1, static_cast<char>(key.size())) + key + ScrambleText(expected, key, 0x11));
  EXPECT_EQ(ScrambleText("xyz", "", 0x11), "xyz") << "an empty key leaves the text";
}

TEST(CardroomRoomFrameTest, TheReaderHandsOnEachFrameOnceInOrder) {
  const std::string a = BuildRoomFrame('!', '7', I32(4));
  const std::string b = BuildRoomFrame('%', 'r', RoomChatPayload("hi"));
  std::string bad = BuildRoomFrame('!', '6', I32(9));
  // One flipped bit near the end is enough to make content and sum disagree.
  bad[bad.size() - 4] ^= 1;
  struct Case {
    const char* what;
    std::vector<std::string> reads;
    std::vector<Seen> expected;
  };
  const Seen sa{'!', '7', I32(4)}, sb{'%', 'r', std::string("\x02hi")};
  // The mark 0x77 is the letter "w", so none of the garbage texts may contain it, or the reader
  // would take it for the start of a frame and keep the rest.
  const std::vector<Case> cases = {
      {"one frame", {a}, {sa}},
      {"split after the mark", {a.substr(0, 1), a.substr(1)}, {sa}},
      {"split inside the head", {a.substr(0, 5), a.substr(5)}, {sa}},
      {"split inside the sum", {a.substr(0, a.size() - 2), a.substr(a.size() - 2)}, {sa}},
      {"byte by byte", [&] {
         std::vector<std::string> v;
         for (char c : a) v.push_back(std::string(1, c));
         return v;
       }(), {sa}},
      {"two frames in one read", {a + b}, {sa, sb}},
      {"a bad sum dropped, the next read", {bad + b}, {sb}},
      {"garbage skipped", {"garbage" + a + "xx" + b}, {sa, sb}},
      {"garbage only", {"no mark here"}, {}},
  };
  for (const Case& c : cases) {
    // A new reader per case, but one for all reads of a case, since the split frames depend on
    // what it has kept.
    TRoomFrameReader r;
    std::vector<Seen> all;
    for (const std::string& read : c.reads) {
      for (Seen& s : Feed(r, read)) all.push_back(std::move(s));
    }
    EXPECT_EQ(all, c.expected) << c.what;
    // Nothing may stay behind, neither skipped garbage nor a frame with a bad sum.
    EXPECT_EQ(r.Buffered(), 0u) << c.what;
  }
  TRoomFrameReader r;
  (void)Feed(r, bad);
  EXPECT_EQ(r.BadSums(), 1);
}

TEST(CardroomRoomFrameTest, ChecksAndLengthLimits) {
  const std::string a = BuildRoomFrame('!', '7', I32(4));
  const auto* p = reinterpret_cast<const uint8_t*>(a.data());
  EXPECT_EQ(CheckFrame(p, a.size()), kFrameOk);
  // Any shorter part of the frame, even no bytes at all, is incomplete rather than wrong, so the
  // reader waits for more instead of dropping it.
  for (size_t n = 0; n < a.size(); ++n) EXPECT_EQ(CheckFrame(p, n), kFrameIncomplete) << n;
  std::string bad = a;
  // The head takes 7 bytes, mark, type, subtype and length, so index 8 is the second byte of the
  // payload. It is 0 in the number 4, and setting it to 1 breaks the sum.
  bad[8] = 1;
  EXPECT_EQ(CheckFrame(reinterpret_cast<const uint8_t*>(bad.data()), bad.size()), kFrameBadSum);
  // The result is the number of bytes to skip: 2 with the mark in third place, and the full 3 when
  // there is none.
  EXPECT_EQ(SkipToFrameStart(reinterpret_cast<const uint8_t*>("ab\x77"), 3), 2u);
  EXPECT_EQ(SkipToFrameStart(reinterpret_cast<const uint8_t*>("abc"), 3), 3u);

  struct Case {
    const char* what;
    int32_t length;
  };
  for (const Case& c : {Case{"above the limit", 1 << 20}, Case{"negative", -5}, Case{"the largest", 0x7FFFFFFF}}) {
    // The limit is 65536 bytes, far below the first length, 1 << 20 = 1048576. Such a length is
    // refused on the head alone.
    TRoomFrameReader r(64 * 1024);
    std::string head = std::string("\x77!8", 3) + I32(c.length);
    bool ok = true;
    // The good frame behind the head is not delivered either: with a false length nobody knows
    // where the next frame starts. The reader stays broken until Clear.
    EXPECT_TRUE(Feed(r, head + a, &ok).empty()) << c.what;
    EXPECT_FALSE(ok) << c.what;
    EXPECT_TRUE(r.Broken()) << c.what;
    EXPECT_EQ(r.Buffered(), 0u) << c.what << ": nothing is kept for the oversized frame";
    r.Clear();
    EXPECT_EQ(Feed(r, a, &ok).size(), 1u) << c.what << ": a new connection reads again";
  }
}

// Writes one player as a table state carries it: user and nickname, seat, face, level, score, cash
// and wealth. Texts are GBK with a one-byte length, so they have to stay below 256 bytes.
std::string PlayerEntry(const std::string& user, const std::string& nick, int32_t seat, int32_t face,
                        const std::string& level, int32_t score, double cash, int32_t wealth) {
  std::string s;
  ByteWriter w(s);
  for (const std::string* t : {&user, &nick}) {
    const std::string g = Utf8ToGbk(*t);
    w.PutU8(static_cast<uint8_t>(g.size()));
    w.PutBytes(g.data(), g.size());
  }
  w.PutI32(seat);
  w.PutI32(face);
  const std::string gl = Utf8ToGbk(level);
  w.PutU8(static_cast<uint8_t>(gl.size()));
  w.PutBytes(gl.data(), gl.size());
  w.PutI32(score);
  w.PutDouble(cash);
  w.PutI32(wealth);
  return s;
}

TEST(CardroomRoomFrameTest, TableStateListsStopAtTheirEndOrTheirDamage) {
  // After the table number come the digits for locked and started, then the player count in one
  // byte. "10" is a locked table that has not started; t2 has "01" and no players.
  const std::string t1 = I32(1) + "10" + std::string(1, 2) + PlayerEntry(" 棋友 ", "老王", 0, 0, "一级", 50, 12.5, 3) +
                         PlayerEntry("abc", "", 2, 7, "", -1, 0, 0);
  const std::string t2 = I32(2) + "01" + std::string(1, 0);
  struct Case {
    const char* what;
    std::string payload;
    size_t tables;
    bool complete;
  };
  // A negative number and reaching N are regular ends and count as complete. Damage is not: the
  // tables before it are kept, the one it lies in is dropped. The length \x30 promises 48 bytes
  // where two follow.
  const std::vector<Case> cases = {
      {"two tables", I32(2) + t1 + t2, 2, true},
      {"a negative number ends the list", I32(3) + t1 + I32(-1) + t2, 1, true},
      {"read at most N", I32(1) + t1 + t2, 1, true},
      {"a lock byte that is no digit", I32(2) + t1 + I32(2) + "x1" + std::string(1, 0), 1, false},
      {"N beyond the payload", I32(1000) + t1, 1, false},
      {"a player count beyond the payload", I32(1) + I32(3) + "00" + std::string(1, 9), 0, false},
      {"a text length beyond the payload", I32(1) + I32(3) + "00" + std::string(1, 1) + "\x30" "ab", 0, false},
      {"empty", "", 0, false},
  };
  for (const Case& c : cases) {
    bool complete = false;
    const auto v = ParseTableStates(AsBytes(c.payload), &complete);
    EXPECT_EQ(v.size(), c.tables) << c.what;
    EXPECT_EQ(complete, c.complete) << c.what;
  }
  const auto v = ParseTableStates(AsBytes(I32(2) + t1 + t2));
  ASSERT_EQ(v.size(), 2u);
  EXPECT_TRUE(v[0].locked);
  EXPECT_FALSE(v[0].started);
  ASSERT_EQ(v[0].players.size(), 2u);
  EXPECT_EQ(v[0].players[0].user, "棋友") << "trimmed";
  EXPECT_EQ(v[0].players[0].nick, "老王");
  EXPECT_EQ(v[0].players[0].face, 1) << "a face below 1 stands for 1";
  EXPECT_EQ(v[0].players[0].cash, 12.5);
  EXPECT_EQ(v[0].players[1].seat, 2);
  EXPECT_EQ(v[0].players[1].face, 7);
  EXPECT_TRUE(v[1].started);
}

TEST(CardroomRoomFrameTest, ResultListsReadOnlyWhatThePayloadHolds) {
  // Builds one result entry. Behind the user stands a count k, followed by k blocks of 17 bytes
  // that the parser has to step over: 34 bytes for k = 2.
  auto entry = [](int32_t seat, int32_t gain, int32_t ded, double cash, const std::string& user, int32_t k) {
    std::string s = I32(seat) + I32(gain) + I32(ded);
    ByteWriter(s).PutDouble(cash);
    s += std::string(1, static_cast<char>(user.size())) + user + I32(k) + std::string(static_cast<size_t>(k) * 17, 'x');
    return s;
  };
  struct Case {
    const char* what;
    std::string payload;
    size_t entries;
  };
  const std::string e1 = entry(0, 30, 10, 99.5, "abc", 2), e2 = entry(1, 0, 20, 0, "xyz", 0);
  // The entry with one block has 43 bytes; cut to 30 it keeps 4 of the 17 bytes to skip and is
  // dropped. In the case after it, 0x7FFFFFFF blocks of 17 bytes come to more than 32 bits can
  // hold, and the entry must still be refused.
  const std::vector<Case> cases = {
      {"two", I32(2) + e1 + e2, 2},
      {"count beyond the payload", I32(50) + e1, 1},
      {"a skip count beyond the payload", I32(1) + entry(0, 1, 0, 0, "a", 1).substr(0, 30), 0},
      {"a huge skip count", I32(1) + I32(0) + I32(0) + I32(0) + std::string(8, '\0') + "\x01" "a" + I32(0x7FFFFFFF), 0},
      {"empty", "", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseResultList(AsBytes(c.payload)).size(), c.entries) << c.what;
  const auto v = ParseResultList(AsBytes(I32(2) + e1 + e2));
  ASSERT_EQ(v.size(), 2u);
  // The result is the second number minus the third: 30 - 10 = 20, and 0 - 20 = -20 for the other
  // player.
  EXPECT_EQ(v[0].result, 20);
  EXPECT_EQ(v[0].cash, 99.5);
  EXPECT_EQ(v[1].result, -20);
  EXPECT_EQ(v[1].user, "xyz");
}

TEST(CardroomRoomFrameTest, UserListsTakeWholeRecordsOnly) {
  TKuoUserRecord u;
  u.SetText(TKuoUserRecord::kUserName, 21, "abc");
  const std::string rec(reinterpret_cast<const char*>(u.Bytes().data()), TKuoUserRecord::kSize);
  struct Case {
    const char* what;
    std::string payload;
    bool ok;
    size_t users;
  };
  // The head is three integers, the last of them the user count. A count of 9 with one whole
  // record and 40 bytes of another gives one user and still succeeds; only a missing head makes
  // the call fail.
  const std::vector<Case> cases = {
      {"two users", I32(1) + I32(2) + I32(2) + rec + rec, true, 2},
      {"count beyond the payload", I32(1) + I32(2) + I32(9) + rec + rec.substr(0, 40), true, 1},
      {"no head", I32(1), false, 0},
  };
  for (const Case& c : cases) {
    TRoomUsers users;
    EXPECT_EQ(ParseRoomUsers(AsBytes(c.payload), users), c.ok) << c.what;
    EXPECT_EQ(users.users.size(), c.users) << c.what;
  }
}

TEST(CardroomRoomFrameTest, ClientPayloads) {
  TKuoUserRecord me;
  me.SetText(TKuoUserRecord::kUserName, 21, "abc");
  me.SetInt(TKuoUserRecord::kLastResult, -40);
  const std::string expel = ExpelAnswerPayload(me);
  // The answer '1', the length byte 21, the name field and an integer: 1 + 1 + 21 + 4 = 27. The
  // name is sent at its full field width, so the last result starts at 23 for short names too.
  ASSERT_EQ(expel.size(), 27u);
  EXPECT_EQ(expel.substr(0, 5), std::string("1\x15" "abc", 5));
  EXPECT_EQ(expel.substr(23), I32(-40));
  const std::string pm = PrivateMessagePayload("棋友", me, "你好");
  // The receiver and the text have their real lengths, here 4 bytes each for two characters, while
  // the sender is the fixed field of 21 bytes taken from the expel answer.
  EXPECT_EQ(pm, "\x04" + Utf8ToGbk("棋友") + "\x15" + expel.substr(2, 21) + "\x04" + Utf8ToGbk("你好") + I32(9));
  EXPECT_EQ(InvitePayload("xy", 3, 1), std::string("\x02xy", 3) + I32(3) + I32(1));
  // Room chat is cut to 240 characters.
  std::string long_text;
  for (int i = 0; i < 300; ++i) long_text += "好";
  const std::string chat = RoomChatPayload(long_text);
  // 300 characters are cut to 240, which are 480 bytes, but the length byte ends at 255. Half a
  // character must not be sent, so 127 * 2 = 254 bytes remain.
  EXPECT_EQ(static_cast<uint8_t>(chat[0]), 254) << "480 GBK bytes: the item holds 127 whole characters";
  // With one byte per character the limit of 240 applies first, and the length byte makes it 241.
  EXPECT_EQ(RoomChatPayload(std::string(300, 'a')).size(), 241u);
}

}  // namespace
}  // namespace qa::cardroom
