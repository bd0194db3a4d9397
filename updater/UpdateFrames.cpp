/*
 * Builds the update protocol's request frames and cuts the received byte stream back into frames,
 * with the codecs for the file list and file reply payloads. Requests lay out a payload and leave
 * marker, length and sum to EncodeFrame. Received bytes collect in buf_, where head_ marks the
 * first byte not yet consumed, and Feed hands the frame there to a callback as a view into that
 * buffer. The view must not be kept after the callback, since later calls may move or drop the
 * bytes.
 */
#include "updater/UpdateFrames.h"

#include <algorithm>
#include <cstring>

#include "platform/Coding.h"
#include "platform/Text.h"

namespace qa::updater {

uint32_t FrameSum(const uint8_t* p, size_t n) {
  uint32_t sum = 0;
  for (size_t i = 0; i < n; ++i) sum += p[i];
  return sum;
}

std::string EncodeFrame(uint8_t command, std::string_view payload) {
  std::string out(kHeadSize + payload.size() + kSumSize, '\0');
  auto* p = reinterpret_cast<uint8_t*>(out.data());
  p[0] = kMarker;
  p[1] = command;
  EncodeFixed32(p + 2, static_cast<uint32_t>(payload.size()));
  if (!payload.empty()) std::memcpy(p + kHeadSize, payload.data(), payload.size());
  EncodeFixed32(p + kHeadSize + payload.size(),
                FrameSum(reinterpret_cast<const uint8_t*>(payload.data()), payload.size()));
  return out;
}

std::string LoginRequest(int32_t updater_version) {
  std::string payload(kLoginPayloadSize, '\0');
  // The name's length goes in front of its 14 characters; byte 15 stays zero from the fill, so the
  // version starts at 16.
  payload[0] = 14;
  std::memcpy(payload.data() + 1, kLoginName, 14);
  EncodeFixed32(reinterpret_cast<uint8_t*>(payload.data()) + 16, static_cast<uint32_t>(updater_version));
  return EncodeFrame(kFrameLogin, payload);
}

std::string VersionRequest(int32_t main_version) {
  std::string payload(4, '\0');
  EncodeFixed32(reinterpret_cast<uint8_t*>(payload.data()), static_cast<uint32_t>(main_version));
  return EncodeFrame(kFrameVersion, payload);
}

std::string FileListRequest() { return EncodeFrame(kFrameFileList, {}); }

std::string FileRequest(std::string_view name) {
  // Short names are padded with blanks to the fixed field and longer ones are cut at its end.
  std::string payload(TFileVersionRecord::kNameBytes, ' ');
  std::memcpy(payload.data(), name.data(), std::min(name.size(), TFileVersionRecord::kNameBytes));
  return EncodeFrame(kFrameFile, payload);
}

TFrameLayer::TPass TFrameLayer::Feed(const void* data, size_t n,
                                     const std::function<void(const TFrameView&)>& step) {
  // Consumed bytes are dropped from the front once they are half the
  // buffer, so a long reply is never moved more than about twice.
  if (head_ > 0 && head_ >= buf_.size() / 2) {
    // With 1000 bytes held and 600 consumed, 400 move to the front; doing this before the insert
    // keeps the new bytes out of the move.
    buf_.erase(buf_.begin(), buf_.begin() + static_cast<std::ptrdiff_t>(head_));
    head_ = 0;
  }
  const auto* bytes = static_cast<const uint8_t*>(data);
  buf_.insert(buf_.end(), bytes, bytes + n);
  while (true) {
    const uint8_t* begin = buf_.data() + head_;
    const size_t have = buf_.size() - head_;
    const void* marker = have ? std::memchr(begin, kMarker, have) : nullptr;
    if (marker == nullptr) {
      Clear();
      return TPass::kWaiting;
    }
    head_ += static_cast<size_t>(static_cast<const uint8_t*>(marker) - begin);
    const uint8_t* p = buf_.data() + head_;
    const size_t avail = buf_.size() - head_;
    if (avail < kHeadSize) return TPass::kWaiting;
    const int32_t length = DecodeInt32(p + 2);
    if (length < 0) {
      // Skip just this marker byte, as the true marker may be among the bytes after it.
      ++head_;
      continue;
    }
    // Checked before the reserve below, so a length from the peer can't ask for more memory than
    // the cap allows.
    if (length > max_payload_) {
      Clear();
      return TPass::kOversized;
    }
    const size_t total = kHeadSize + static_cast<size_t>(length) + kSumSize;
    // A long reply is collected in one buffer of its size, never regrown.
    if (avail < total && buf_.capacity() < head_ + total) {
      buf_.reserve(head_ + total);
      // The reserve may have moved the bytes, which leaves the old p dangling.
      p = buf_.data() + head_;
    }
    TFrameView v;
    v.command = p[1];
    v.length = length;
    v.buffered = std::min(avail, total);
    v.complete = avail >= total;
    // avail can already include part of the sum: with length 10 and 18 bytes there, 12 follow the
    // head but the payload ends after 10.
    const size_t payload_there = std::min(avail - kHeadSize, static_cast<size_t>(length));
    v.payload = std::span<const uint8_t>(p + kHeadSize, payload_there);
    if (v.complete) v.sum_good = FrameSum(p + kHeadSize, static_cast<size_t>(length)) ==
                                 DecodeFixed32(p + kHeadSize + length);
    // An incomplete frame is offered again on later Feeds until it is whole, so step must stand
    // repeats. It must not call Feed or Clear on this layer, because head_ and the buffer are
    // still in use here.
    step(v);
    if (!v.complete) return TPass::kWaiting;
    head_ += total;
  }
}

void TFrameLayer::Clear() {
  buf_.clear();
  head_ = 0;
}

bool DecodeFileList(std::span<const uint8_t> payload, std::vector<TFileVersionRecord>& files, std::string& notes) {
  files.clear();
  notes.clear();
  if (payload.size() < 4) return false;
  const int64_t n = DecodeInt32(payload.data());
  const int64_t size = static_cast<int64_t>(payload.size());
  // Dividing the room left after the two counts avoids multiplying an unchecked n. For 5 bytes, -3
  // / 259 truncates to 0, so n = 0 passes here and the check on at + 4 rejects it.
  if (n < 0 || n > (size - 8) / static_cast<int64_t>(TFileVersionRecord::kSize)) return false;
  const size_t at = 4 + static_cast<size_t>(n) * TFileVersionRecord::kSize;
  if (at + 4 > payload.size()) return false;
  const int64_t l = DecodeInt32(payload.data() + at);
  if (l < 0 || l > size - static_cast<int64_t>(at) - 4) return false;
  files.reserve(static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i) {
    files.push_back(TFileVersionRecord::DecodeFrom(payload.data() + 4 + i * TFileVersionRecord::kSize));
  }
  notes.assign(reinterpret_cast<const char*>(payload.data() + at + 4), static_cast<size_t>(l));
  return true;
}

std::string EncodeFileList(const std::vector<TFileVersionRecord>& files, std::string_view notes) {
  std::string out(4 + files.size() * TFileVersionRecord::kSize + 4 + notes.size(), '\0');
  auto* p = reinterpret_cast<uint8_t*>(out.data());
  EncodeFixed32(p, static_cast<uint32_t>(files.size()));
  for (size_t i = 0; i < files.size(); ++i) files[i].EncodeTo(p + 4 + i * TFileVersionRecord::kSize);
  const size_t at = 4 + files.size() * TFileVersionRecord::kSize;
  EncodeFixed32(p + at, static_cast<uint32_t>(notes.size()));
  if (!notes.empty()) std::memcpy(p + at + 4, notes.data(), notes.size());
  return out;
}

std::string FileReplyName(std::span<const uint8_t> payload) {
  const size_t n = std::min(payload.size(), TFileVersionRecord::kNameBytes);
  std::string_view name(reinterpret_cast<const char*>(payload.data()), n);
  const size_t zero = name.find('\0');
  if (zero != std::string_view::npos) name = name.substr(0, zero);
  return std::string(Trim(name));
}

// Needs just the first 259 payload bytes, so it works on a reply whose file bytes are still
// arriving.
int32_t FileReplySize(std::span<const uint8_t> payload) {
  return DecodeInt32(payload.data() + TFileVersionRecord::kNameBytes);
}

}  // namespace qa::updater
