// The room server's frames and the records they carry.
//
// A frame is 0x77, type, subtype, int32 payload length L, the payload, and
// the int32 sum of the payload bytes (each unsigned, wrapping); integers are
// little-endian. Texts on the wire are GBK; the parsers here hand UTF-8 out.
//
// `TRoomFrameReader` is the receiving side: bytes are appended as they
// arrive and `ProcessBuffer` offers every complete frame once, in order.
// Garbage before a frame start is skipped, a frame with a bad sum is
// dropped, and a length above the reader's limit marks the stream broken
// (the owner then drops the connection: no honest server sends one).
//
// Pure functions and value types; a reader belongs to one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cardroom/KuoProtocol.h"

namespace qa::cardroom {

inline constexpr uint8_t kRoomFrameMark = 0x77;
inline constexpr size_t kRoomFrameHead = 1 + 1 + 1 + 4;             // mark, type, subtype, length
inline constexpr size_t kRoomFrameOverhead = kRoomFrameHead + 4;     // + sum
// The longest payload the client takes; a longer head ends the connection.
inline constexpr size_t kMaxRoomPayload = 4u * 1024 * 1024;
// The agreed addend of the player record's scrambling (config.ini [Site]
// RoomAddend may change it to match another server).
inline constexpr uint8_t kDefaultScrambleAddend = 0x2B;
// Frames of the room.
inline constexpr uint8_t kRoomType = '!';      // 33: room frames
inline constexpr uint8_t kScoreType = 0x22;    // 34: game frames and the score report
inline constexpr uint8_t kGameType = '$';      // 36: game frames
inline constexpr uint8_t kChatType = '%';      // 37: chat
inline constexpr uint8_t kHeartbeatSubtype = 20;
inline constexpr size_t kMaxRoomChatChars = 240;
inline constexpr int kRoomTables = 30;
inline constexpr int kTableSeats = 6;

// A subtype as the log names it: a printable one in quotes ("8"), any
// other as its number (16).
std::string RoomSubtypeName(uint8_t subtype);
// Sum of the bytes, each unsigned, wrapping at 32 bits.
uint32_t RoomFrameSum(const uint8_t* p, size_t n);
// The whole frame's bytes.
std::string BuildRoomFrame(uint8_t type, uint8_t subtype, std::string_view payload);

enum : int { kFrameOk = 0, kFrameBadSum = 1, kFrameIncomplete = 2 };
// 2 while fewer than 7 bytes or fewer than L + 11 bytes are there, 1 when
// the sum differs, else 0. REQUIRES: p[0] is the frame mark.
int CheckFrame(const uint8_t* p, size_t n);
// Offset of the first frame mark (n when there is none).
size_t SkipToFrameStart(const uint8_t* p, size_t n);

// One frame as it is handed on: the whole frame's bytes stay valid during
// the call only.
struct TRoomFrame {
  uint8_t type = 0;
  uint8_t subtype = 0;
  std::span<const uint8_t> payload;
  std::span<const uint8_t> bytes;  // head, payload and sum
};

class TRoomFrameReader {
 public:
  using Handler = std::function<void(const TRoomFrame&)>;
  explicit TRoomFrameReader(size_t max_payload = kMaxRoomPayload) : max_payload_(max_payload) {}

  void Append(const void* p, size_t n) { buf_.append(static_cast<const char*>(p), n); }
  // Offers each complete frame with a good sum to the handler, in order;
  // keeps an incomplete tail. False once a head announced more than the
  // limit (or a negative length): the buffer is emptied and stays broken
  // until Clear.
  [[nodiscard]] bool ProcessBuffer(const Handler& handler);
  void Clear();
  bool Broken() const { return broken_; }
  size_t Buffered() const { return buf_.size() - head_; }
  int BadSums() const { return bad_sums_; }
  size_t SkippedBytes() const { return skipped_; }

 private:
  std::string buf_;
  size_t head_ = 0;
  size_t max_payload_;
  bool broken_ = false;
  int bad_sums_ = 0;
  size_t skipped_ = 0;
};

// `ScrambleText`: out[i] = text[i] + key[(i + 1) mod key length] + addend
// (mod 256); an empty key leaves the text as it is.
std::string ScrambleText(std::string_view text, std::string_view key, uint8_t addend);
// The text items of the player record, before scrambling.
std::string PlayerRecordText(const TKuoUserRecord& rec);
// The payload of (33, "0"): length and user name, then the scrambled text.
std::string PlayerRecordPayload(const TKuoUserRecord& rec, uint8_t addend);

// ---- payloads the client sends ----------------------------------------------------------------
std::string SeatRequestPayload(int32_t table, int32_t seat, int32_t own_value, bool resume);
std::string InvitePayload(std::string_view invitee_utf8, int32_t table, int32_t seat);
std::string ExpelAnswerPayload(const TKuoUserRecord& rec);
// The text is cut to 240 characters.
std::string RoomChatPayload(std::string_view text_utf8);
std::string PrivateMessagePayload(std::string_view target_utf8, const TKuoUserRecord& rec, std::string_view text_utf8);

// ---- records the server sends ----------------------------------------------------------------

struct TSeatPlayer {
  std::string user, nick, level;  // trimmed UTF-8
  int32_t seat = 0;
  int32_t face = 1;               // at least 1
  int32_t score = 0;
  double cash = 0;
  int32_t wealth = 0;
};

struct TTableState {
  int32_t table = 0;
  bool locked = false;
  bool started = false;
  std::vector<TSeatPlayer> players;
};

// A table-state list; reading ends at a negative table number, after N
// entries, at a lock or start byte that is no digit, or at the first entry
// the payload cannot hold. The entries read before stay. *complete says
// whether the list read to its regular end.
std::vector<TTableState> ParseTableStates(std::span<const uint8_t> payload, bool* complete = nullptr);

struct TResultEntry {
  int32_t seat = 0;
  int32_t result = 0;  // gain - deduction
  double cash = 0;
  std::string user;
};
// A result list; *count is the count the list announced (the entries the
// payload holds may be fewer: reading stops at the first short one).
std::vector<TResultEntry> ParseResultList(std::span<const uint8_t> payload, int32_t* count = nullptr);

struct TRoomUsers {
  int32_t a = 0, b = 0;
  std::vector<TKuoUserRecord> users;  // at most as many as the payload holds
};
// Subtype "9": two room values, a count and 132-byte records. False when
// even the 12-byte head is missing.
[[nodiscard]] bool ParseRoomUsers(std::span<const uint8_t> payload, TRoomUsers& out);

// A length-prefixed GBK text as UTF-8; false when it runs past the data.
[[nodiscard]] bool ReadRoomText(std::span<const uint8_t> data, size_t& pos, std::string& out);

}  // namespace qa::cardroom
