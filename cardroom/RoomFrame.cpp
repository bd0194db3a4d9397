/*
 * Builds and reads the frames of the room protocol: a mark byte, type, subtype, 32-bit payload
 * length, the payload and a 32-bit sum of its bytes. For sending, the payload functions pack
 * integers and length-prefixed items, and BuildRoomFrame wraps a payload. For receiving,
 * TRoomFrameReader cuts buffered bytes into checked frames for a handler, and the Parse functions
 * decode table, result and user lists. Text is GBK on the wire; it is converted from and to UTF-8
 * here, except for fields copied straight from a user record. The reader's buffer and its head_
 * offset are the state kept between calls.
 */
#include "cardroom/RoomFrame.h"

#include <cstring>

#include "platform/Coding.h"
#include "platform/Conventions.h"
#include "platform/Text.h"

namespace qa::cardroom {
namespace {

// Offset 3 skips mark, type and subtype. The caller must hold a whole frame head, and the result
// may be negative.
int32_t RoomFrameLength(const uint8_t* p) { return DecodeInt32(p + 3); }

// A text of blanks alone returns early, because substr would throw if given npos as its start.
std::string TrimRoomText(std::string s) {
  const size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  const size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

// GBK bytes of a fixed field up to its first zero byte (the field may be
// full, without one).
std::string_view RoomFieldBytes(const TKuoUserRecord& rec, size_t offset, size_t width) {
  // The view points into rec, so it must not outlive the record.
  const auto* p = reinterpret_cast<const char*>(rec.Bytes().data() + offset);
  size_t n = 0;
  while (n < width && p[n] != '\0') ++n;
  return {p, n};
}

// The length goes out as one byte, hence the cut at 255; "12" becomes 02 31 32. The cut counts
// bytes and could split a GBK character, so longer texts pass through RoomGbk first.
void PutRoomItem(std::string& out, std::string_view bytes) {
  if (bytes.size() > 255) bytes = bytes.substr(0, 255);
  out.push_back(static_cast<char>(bytes.size()));
  out.append(bytes);
}

// GBK of a UTF-8 text, cut to max bytes on a character boundary.
std::string RoomGbk(std::string_view utf8, size_t max) {
  std::string g = Utf8ToGbk(utf8);
  if (g.size() > max) g = std::string(CutGbk(g, max));
  return g;
}

// The first max characters of a UTF-8 text.
std::string RoomUtf8Left(std::string_view s, size_t max) {
  size_t chars = 0, i = 0;
  while (i < s.size()) {
    // Bytes of the form 10xxxxxx continue a character and are not counted. The loop stops only at
    // the start of the next character, so the last one kept is whole.
    if ((static_cast<uint8_t>(s[i]) & 0xC0) != 0x80) {
      if (chars == max) break;
      ++chars;
    }
    ++i;
  }
  return std::string(s.substr(0, i));
}

void PutInt(std::string& out, int32_t v) {
  ByteWriter w(out);
  w.PutI32(v);
}

}  // namespace

// Printable subtypes come out as a quoted character, others as a number: 0x31 gives "1" with its
// quotes, 0x0A gives 10.
std::string RoomSubtypeName(uint8_t subtype) {
  if (subtype > ' ' && subtype < 0x7F) return std::string("\"") + static_cast<char>(subtype) + "\"";
  return std::to_string(subtype);
}

// Adds the bytes modulo 2^32; 01 02 FF gives 258. Callers pass the payload alone, so the sum does
// not cover the head.
uint32_t RoomFrameSum(const uint8_t* p, size_t n) {
  uint32_t s = 0;
  for (size_t i = 0; i < n; ++i) s += p[i];
  return s;
}

// An empty payload still makes a full frame of 11 bytes, with length 0 and sum 0.
std::string BuildRoomFrame(uint8_t type, uint8_t subtype, std::string_view payload) {
  std::string out;
  out.reserve(kRoomFrameOverhead + payload.size());
  out.push_back(static_cast<char>(kRoomFrameMark));
  out.push_back(static_cast<char>(type));
  out.push_back(static_cast<char>(subtype));
  PutInt(out, static_cast<int32_t>(payload.size()));
  out.append(payload);
  ByteWriter w(out);
  w.PutU32(RoomFrameSum(reinterpret_cast<const uint8_t*>(payload.data()), payload.size()));
  return out;
}

int CheckFrame(const uint8_t* p, size_t n) {
  if (n < kRoomFrameHead) return kFrameIncomplete;
  const int32_t len = RoomFrameLength(p);
  // n is compared with the overhead before the subtraction, which would otherwise wrap round. With
  // len 5 a frame needs 16 bytes. A negative length also counts as incomplete here, so
  // ProcessBuffer tests for it beforehand.
  if (len < 0 || n < kRoomFrameOverhead || n - kRoomFrameOverhead < static_cast<size_t>(len)) return kFrameIncomplete;
  const uint32_t sum = DecodeFixed32(p + kRoomFrameHead + static_cast<size_t>(len));
  return sum == RoomFrameSum(p + kRoomFrameHead, static_cast<size_t>(len)) ? kFrameOk : kFrameBadSum;
}

// Returns n when there is no mark, so the caller then skips all it has.
size_t SkipToFrameStart(const uint8_t* p, size_t n) {
  const void* at = std::memchr(p, kRoomFrameMark, n);
  return at ? static_cast<size_t>(static_cast<const uint8_t*>(at) - p) : n;
}

// Hands over each complete frame and keeps an unfinished tail for the next call. False means the
// stream is broken, and it stays so until Clear; a bad sum alone does not break it.
bool TRoomFrameReader::ProcessBuffer(const Handler& handler) {
  if (broken_) return false;
  for (;;) {
    // Taken anew in each round, because a handler that feeds the reader may have moved the storage
    // of buf_.
    const auto* base = reinterpret_cast<const uint8_t*>(buf_.data());
    size_t n = buf_.size() - head_;
    const size_t skip = SkipToFrameStart(base + head_, n);
    skipped_ += skip;
    head_ += skip;
    n -= skip;
    if (n < kRoomFrameHead) break;
    const uint8_t* p = base + head_;
    const int32_t len = RoomFrameLength(p);
    // Tested before completeness; otherwise an absurd length would leave the reader waiting and
    // buffering for a frame that does not end.
    if (len < 0 || static_cast<size_t>(len) > max_payload_) {
      broken_ = true;
      buf_.clear();
      head_ = 0;
      return false;
    }
    const int check = CheckFrame(p, n);
    if (check == kFrameIncomplete) break;
    const size_t total = kRoomFrameOverhead + static_cast<size_t>(len);
    // The frame leaves the buffer whatever its check: a handler that feeds
    // the reader again must not see it twice.
    head_ += total;
    if (check == kFrameOk) {
      TRoomFrame f;
      f.type = p[1];
      f.subtype = p[2];
      // These are views, not copies: a handler that needs the bytes after it returns must copy
      // them.
      f.payload = {p + kRoomFrameHead, static_cast<size_t>(len)};
      f.bytes = {p, total};
      // The bytes live in buf_, which is only compacted below.
      handler(f);
      // The handler may have re-entered the reader and broken it, in which case the buffer is
      // already empty and the loop must not go on.
      if (broken_) return false;
    } else {
      // A frame with a wrong sum is dropped whole and reading goes on behind it.
      ++bad_sums_;
    }
  }
  // Compacted once after the loop, not per frame. After frames of 11 and 16 bytes and 3 bytes of a
  // third, head_ is 27 and those 3 bytes move to the front.
  if (head_ > 0) {
    buf_.erase(0, head_);
    head_ = 0;
  }
  return true;
}

// The counts of skipped bytes and bad sums are kept.
void TRoomFrameReader::Clear() {
  buf_.clear();
  head_ = 0;
  broken_ = false;
}

// Adds a key byte and addend to each byte, modulo 256. The key is used from its second byte on and
// wraps round: with key "ab" and addend 1, a leading "A" becomes 65 + 98 + 1 = 164, and the next
// byte uses "a". An empty key returns the text unchanged, which also avoids a remainder by zero.
std::string ScrambleText(std::string_view text, std::string_view key, uint8_t addend) {
  if (key.empty()) return std::string(text);
  std::string out(text.size(), '\0');
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned v = static_cast<uint8_t>(text[i]) + static_cast<uint8_t>(key[(i + 1) % key.size()]) + addend;
    out[i] = static_cast<char>(v & 0xFF);
  }
  return out;
}

// The order of the items is the wire format. Sex and login value are bare single bytes; the rest
// carry a length byte, with numbers as decimal text.
std::string PlayerRecordText(const TKuoUserRecord& rec) {
  std::string t;
  PutRoomItem(t, RoomFieldBytes(rec, TKuoUserRecord::kNickName, 21));
  t.push_back(static_cast<char>(rec.Byte(TKuoUserRecord::kSex)));
  for (size_t off : {TKuoUserRecord::kGames, TKuoUserRecord::kTotal, TKuoUserRecord::kLastResult}) {
    PutRoomItem(t, std::to_string(rec.Int(off)));
  }
  for (size_t off : {TKuoUserRecord::kTitle, TKuoUserRecord::kLevel, TKuoUserRecord::kCredit}) {
    PutRoomItem(t, RoomFieldBytes(rec, off, 4));
  }
  PutRoomItem(t, std::to_string(rec.Int(TKuoUserRecord::kSeatValue)));
  // Only the low byte goes out: 300 is sent as 44.
  t.push_back(static_cast<char>(rec.Int(TKuoUserRecord::kLoginValue) & 0xFF));
  PutRoomItem(t, conv::FloatToStr(rec.Cash()));
  return t;
}

std::string PlayerRecordPayload(const TKuoUserRecord& rec, uint8_t addend) {
  const std::string_view user = RoomFieldBytes(rec, TKuoUserRecord::kUserName, 21);
  std::string out;
  // The user name stays unscrambled because it is the key for what follows.
  PutRoomItem(out, user);
  out += ScrambleText(PlayerRecordText(rec), user, addend);
  return out;
}

std::string SeatRequestPayload(int32_t table, int32_t seat, int32_t own_value, bool resume) {
  std::string out;
  PutInt(out, table);
  PutInt(out, seat);
  PutInt(out, own_value);
  // The flag is the character '1' or '0', not a byte of value 1 or 0.
  out.push_back(resume ? '1' : '0');
  return out;
}

std::string InvitePayload(std::string_view invitee_utf8, int32_t table, int32_t seat) {
  std::string out;
  PutRoomItem(out, RoomGbk(invitee_utf8, 255));
  PutInt(out, table);
  PutInt(out, seat);
  return out;
}

std::string ExpelAnswerPayload(const TKuoUserRecord& rec) {
  std::string out = "1";
  out.push_back(21);
  // The name field goes out at its full width of 21, zero bytes included, unlike in
  // PlayerRecordText, so this payload is 27 bytes long.
  out.append(reinterpret_cast<const char*>(rec.Bytes().data() + TKuoUserRecord::kUserName), 21);
  PutInt(out, rec.Int(TKuoUserRecord::kLastResult));
  return out;
}

std::string RoomChatPayload(std::string_view text_utf8) {
  std::string text(text_utf8);
  // Two limits apply in turn: first the number of characters, then 255 bytes of GBK for the length
  // byte.
  if (Utf8Length(text) > kMaxRoomChatChars) text = RoomUtf8Left(text, kMaxRoomChatChars);
  std::string out;
  PutRoomItem(out, RoomGbk(text, 255));
  return out;
}

std::string PrivateMessagePayload(std::string_view target_utf8, const TKuoUserRecord& rec, std::string_view text_utf8) {
  std::string out;
  PutRoomItem(out, RoomGbk(target_utf8, 255));
  out.push_back(21);
  out.append(reinterpret_cast<const char*>(rec.Bytes().data() + TKuoUserRecord::kUserName), 21);
  PutRoomItem(out, RoomGbk(text_utf8, 255));
  PutInt(out, 9);
  return out;
}

// Reads one length byte and that many GBK bytes: 03 61 62 63 gives "abc" and moves pos by 4. On
// failure pos and out are unchanged.
bool ReadRoomText(std::span<const uint8_t> data, size_t& pos, std::string& out) {
  if (pos >= data.size()) return false;
  const size_t n = data[pos];
  if (data.size() - pos - 1 < n) return false;
  out = GbkToUtf8(std::string_view(reinterpret_cast<const char*>(data.data() + pos + 1), n));
  pos += 1 + n;
  return true;
}

// On malformed input the tables finished so far are returned and *complete stays false; the table
// being read is dropped with its players.
std::vector<TTableState> ParseTableStates(std::span<const uint8_t> payload, bool* complete) {
  std::vector<TTableState> out;
  if (complete) *complete = false;
  ByteReader r(payload);
  int32_t count = 0;
  if (!r.GetI32(count)) return out;
  auto digit = [](uint8_t c) { return c >= '0' && c <= '9'; };
  for (int32_t i = 0; i < count; ++i) {
    TTableState t;
    if (!r.GetI32(t.table)) return out;
    // A negative table number ends the list early and still counts as complete.
    if (t.table < 0) break;
    uint8_t locked = 0, started = 0, players = 0;
    if (!r.GetU8(locked) || !r.GetU8(started)) return out;
    if (!digit(locked) || !digit(started)) return out;
    t.locked = locked != '0';
    t.started = started != '0';
    if (!r.GetU8(players)) return out;
    for (int k = 0; k < players; ++k) {
      TSeatPlayer p;
      // Texts are read through pos and numbers through short-lived readers, so pos must be
      // advanced by hand: 8 for two integers, 16 for integer, double and integer.
      size_t pos = r.position();
      if (!ReadRoomText(payload, pos, p.user) || !ReadRoomText(payload, pos, p.nick)) return out;
      ByteReader q(payload.subspan(pos));
      if (!q.GetI32(p.seat) || !q.GetI32(p.face)) return out;
      pos += 8;
      if (!ReadRoomText(payload, pos, p.level)) return out;
      ByteReader s(payload.subspan(pos));
      if (!s.GetI32(p.score) || !s.GetDouble(p.cash) || !s.GetI32(p.wealth)) return out;
      pos += 16;
      p.user = TrimRoomText(p.user);
      p.nick = TrimRoomText(p.nick);
      p.level = TrimRoomText(p.level);
      if (p.face < 1) p.face = 1;
      t.players.push_back(std::move(p));
      // Brings r back in step with pos; without this the next player would be read from the start
      // of this one.
      r = ByteReader(payload);
      if (!r.Skip(pos)) return out;
    }
    out.push_back(std::move(t));
  }
  if (complete) *complete = true;
  return out;
}

// *count receives the announced number even when fewer entries can be read, so a caller can
// compare it with the size of the result.
std::vector<TResultEntry> ParseResultList(std::span<const uint8_t> payload, int32_t* count) {
  std::vector<TResultEntry> out;
  ByteReader r(payload);
  int32_t m = 0;
  if (count) *count = 0;
  if (!r.GetI32(m)) return out;
  if (count) *count = m;
  for (int32_t i = 0; i < m; ++i) {
    TResultEntry e;
    int32_t gain = 0, deduction = 0, k = 0;
    if (!r.GetI32(e.seat) || !r.GetI32(gain) || !r.GetI32(deduction) || !r.GetDouble(e.cash)) break;
    size_t pos = r.position();
    if (!ReadRoomText(payload, pos, e.user)) break;
    ByteReader q(payload.subspan(pos));
    // Skips k items of 17 bytes. Dividing the remainder avoids a product that could overflow: with
    // 40 bytes left k may be at most 2.
    if (!q.GetI32(k) || k < 0 || static_cast<size_t>(k) > q.remaining() / 17) break;
    pos += 4 + static_cast<size_t>(k) * 17;
    // Subtracted as unsigned so that overflow wraps instead of being undefined; 50 and 80 give
    // -30.
    e.result = static_cast<int32_t>(static_cast<uint32_t>(gain) - static_cast<uint32_t>(deduction));
    out.push_back(std::move(e));
    r = ByteReader(payload);
    if (!r.Skip(pos)) break;
  }
  return out;
}

// False means the three leading integers were cut short, and out.users is then untouched. A short
// list still returns true with the whole records read before the cut.
bool ParseRoomUsers(std::span<const uint8_t> payload, TRoomUsers& out) {
  ByteReader r(payload);
  int32_t count = 0;
  if (!r.GetI32(out.a) || !r.GetI32(out.b) || !r.GetI32(count)) return false;
  out.users.clear();
  for (int32_t i = 0; i < count; ++i) {
    std::span<const uint8_t> rec;
    if (!r.GetSpan(TKuoUserRecord::kSize, rec)) break;
    TKuoUserRecord u;
    for (size_t k = 0; k < TKuoUserRecord::kSize; ++k) u.SetByte(k, rec[k]);
    out.users.push_back(u);
  }
  return true;
}

}  // namespace qa::cardroom
