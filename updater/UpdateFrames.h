// The update protocol's frames and the updater's own frame layer.
//
// Frame (little-endian): marker 0x77 | command u8 | payload length L i32 |
// payload | sum u32 (the payload bytes added with wrap-around).
//
// Frame layer, one parse pass per read: bytes before the first marker are
// dropped; with at least 6 bytes the head frame is offered to the reply step
// complete or not; a complete frame is removed whether its sum is good or
// not and the next one is looked at; an incomplete one waits. A negative
// length is no frame (one byte dropped, the search goes on); a length above
// the cap is a broken peer (the layer reports it; the thread drops the
// buffer and disconnects). No compressed envelope.
//
// Requests: 52 login ("UpdateUserName" and the updater's version), 240 the
// main program's version, 241 the file list, 242 one file (255-byte name).
// Replies: 52 (not read), 240 server version, 241 N × 259-byte records then
// L bytes of release notes, 242 name (255) | size S | S bytes, 6 (UDP ping).
// One object per connection, used by its worker thread alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "updater/UpdaterGlobals.h"

namespace qa::updater {

inline constexpr uint8_t kMarker = 0x77;
inline constexpr size_t kHeadSize = 1 + 1 + 4;  // marker, command, length
inline constexpr size_t kSumSize = 4;
inline constexpr uint8_t kFramePing = 6;
inline constexpr uint8_t kFrameLogin = 52;
inline constexpr uint8_t kFrameVersion = 240;
inline constexpr uint8_t kFrameFileList = 241;
inline constexpr uint8_t kFrameFile = 242;
inline constexpr uint8_t kFrameHeartbeat = 255;
inline constexpr size_t kLoginPayloadSize = 1 + 14 + 1 + 4;  // name length, name, zero, version
inline constexpr const char* kLoginName = "UpdateUserName";
inline constexpr size_t kFileHeadSize = kHeadSize + TFileVersionRecord::kNameBytes + 4;  // 265
static_assert(kLoginPayloadSize == 20);
static_assert(kFileHeadSize == 265);
// Longest payload the layer accepts (a setting of the program).
inline constexpr int64_t kDefaultMaxFrameBytes = int64_t{64} << 20;

uint32_t FrameSum(const uint8_t* p, size_t n);
std::string EncodeFrame(uint8_t command, std::string_view payload);
std::string LoginRequest(int32_t updater_version);
std::string VersionRequest(int32_t main_version);
std::string FileListRequest();
std::string FileRequest(std::string_view name);

// The head frame as the layer offers it.
struct TFrameView {
  uint8_t command = 0;
  int32_t length = 0;     // payload length
  size_t buffered = 0;    // bytes of the frame there (head included), capped at its size
  bool complete = false;
  bool sum_good = false;  // complete only
  std::span<const uint8_t> payload;  // what has arrived of it
};

class TFrameLayer {
 public:
  explicit TFrameLayer(int64_t max_payload = kDefaultMaxFrameBytes) : max_payload_(max_payload) {}
  enum class TPass { kWaiting, kOversized };
  // Appends bytes and runs a parse pass, offering each head frame to step.
  TPass Feed(const void* data, size_t n, const std::function<void(const TFrameView&)>& step);
  void Clear();
  size_t Buffered() const { return buf_.size() - head_; }

 private:
  std::vector<uint8_t> buf_;
  size_t head_ = 0;
  int64_t max_payload_;
};

// Reply 241: false when N, the records and L do not fit the payload.
bool DecodeFileList(std::span<const uint8_t> payload, std::vector<TFileVersionRecord>& files, std::string& notes);
std::string EncodeFileList(const std::vector<TFileVersionRecord>& files, std::string_view notes);
// The name field of a reply 242 (first zero byte, surrounding blanks off).
std::string FileReplyName(std::span<const uint8_t> payload);
// The size field of a reply 242 (payload has at least 259 bytes).
int32_t FileReplySize(std::span<const uint8_t> payload);

}  // namespace qa::updater
