/*
 * Answers the personal-data frames of the quote test server from a map in memory, keyed by user
 * and kind. A frame passes length checks, then its mode picks between replacing an entry and
 * sending one back. The server thread and the tests share the map, the upload count and the answer
 * size, so one mutex guards them. A frame that fails a check or has another mode gets no reply and
 * changes nothing.
 */
#include "tests/support/SyncScript.h"

#include <vector>

#include "tests/support/QuoteLoginScript.h"
#include "tests/support/QuoteServerCodec.h"
#include "tests/support/WireBytes.h"

namespace qa::test {
namespace {

constexpr size_t kHeaderSize = 10;

uint16_t U16At(const std::string& s, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(s[at]) | (static_cast<uint8_t>(s[at + 1]) << 8));
}

std::string Header(uint16_t mode, uint16_t count, uint16_t size, uint16_t ext) {
  return Le16(1) + Le16(mode) + Le16(count) + Le16(size) + Le16(ext);
}

}  // namespace

SyncScript::SyncScript(QuoteTestServer& server, const QuoteLoginScript* login) : login_(login) {
  server.SetHandler(kFrame, [this](Session& s, const ReceivedFrame& f) { return OnFrame(s, f); });
}

std::string SyncScript::Stored(const std::string& user, int kind) const {
  std::lock_guard<std::mutex> g(mu_);
  const auto it = kept_.find({user, kind});
  return it == kept_.end() ? std::string() : it->second.records;
}

void SyncScript::Store(const std::string& user, int kind, size_t record_size, std::string records) {
  std::lock_guard<std::mutex> g(mu_);
  kept_[{user, kind}] = {record_size, std::move(records)};
}

int SyncScript::uploads() const {
  std::lock_guard<std::mutex> g(mu_);
  return uploads_;
}

void SyncScript::SetAnswerRecordSize(uint16_t size) {
  std::lock_guard<std::mutex> g(mu_);
  answer_record_size_ = size;
}

std::vector<std::string> SyncScript::OnFrame(Session& s, const ReceivedFrame& f) {
  const std::string& p = f.payload;
  if (!f.sum_ok || p.size() < kHeaderSize) return {};
  const uint16_t mode = U16At(p, 2), count = U16At(p, 4), size = U16At(p, 6), ext = U16At(p, 8);
  if (ext < 1 || p.size() < kHeaderSize + ext) return {};
  const uint8_t kind = static_cast<uint8_t>(p[kHeaderSize]);
  // Looked up before the lock is taken, so mu_ is not held during the call into the login script.
  const std::string user = login_ != nullptr ? login_->UserOfSession(s.id()) : std::string();
  std::lock_guard<std::mutex> g(mu_);
  if (mode == 2) {
    // Widened before multiplying, because two uint16 values promote to int and 65535 * 65535 would
    // overflow it.
    const size_t bytes = static_cast<size_t>(count) * size;
    // With ext 1, count 3 and size 20 the records start at byte 11 and the body needs 71 bytes; a
    // longer tail is accepted but not stored.
    if (p.size() < kHeaderSize + ext + bytes) return {};
    kept_[{user, kind}] = {size, p.substr(kHeaderSize + ext, bytes)};
    ++uploads_;
    return {EncodeFrame(kFrame, Header(2, 0, 0, 1) + std::string(1, static_cast<char>(kind)))};
  }
  if (mode != 1) return {};
  Kept kept;
  if (const auto it = kept_.find({user, kind}); it != kept_.end()) kept = it->second;
  const size_t n = kept.record_size > 0 ? kept.records.size() / kept.record_size : 0;
  std::string records = kept.records;
  size_t record_size = kept.record_size;
  if (answer_record_size_ > 0 && n > 0) {
    records.clear();
    for (size_t i = 0; i < n; ++i) {
      std::string r = kept.records.substr(i * kept.record_size, kept.record_size);
      // Cuts a longer record and fills a shorter one with zero bytes, so the declared count n
      // still matches the body.
      r.resize(answer_record_size_, '\0');
      records += r;
    }
    record_size = answer_record_size_;
  }
  return {EncodeFrame(kFrame, Header(1, static_cast<uint16_t>(n), static_cast<uint16_t>(record_size), 1) +
                                  std::string(1, static_cast<char>(kind)) + records)};
}

}  // namespace qa::test
