/*
 * Serves the list requests of the test server from records that a test sets beforehand. The record
 * builders make fixed-size byte strings, and the setters store them, most under a key of frame,
 * sub and date. Answer picks the stored records a request's extension asks for and wraps them in
 * that frame's body; Push builds the same kind of frame for one date without a request. The
 * setters, Answer and Push each take the mutex, so a test may change records while the server
 * thread answers.
 */
#include "tests/support/PickScript.h"

#include "platform/Text.h"

#include <cstring>

#include "tests/support/WireBytes.h"

namespace qa::test {
namespace {

// Copying the bits with memcpy gets the double's pattern without breaking the aliasing rules.
std::string F64(double v) {
  uint64_t bits = 0;
  std::memcpy(&bits, &v, 8);
  return LeBytes(bits, 8);
}

struct ListShape {
  uint16_t version;
  uint16_t record_size;
};
// The lists with a body header.
bool ShapeOf(uint8_t frame, ListShape& out) {
  // Each size must equal the length of the records stored for that frame, since nothing checks
  // them: a PzygRecord, for instance, is 1 + 2 + 2 + 4 = 9 bytes. Frames that return false have
  // bodies of their own in Answer and Push.
  switch (frame) {
    case 188: out = {3, 9}; return true;
    case 193: out = {3, 11}; return true;
    case 217: out = {1, 1008}; return true;
    case 190: out = {3, 5}; return true;
    case 192: out = {2, 4}; return true;
    case 196: out = {2, 15}; return true;
    case 199: out = {1, 35}; return true;
    case 201: out = {1, 15}; return true;
    default: return false;
  }
}

// Records are joined without separators, so a reader can split them only by the record size.
std::string Join(const std::vector<std::string>& records) {
  std::string all;
  for (const std::string& r : records) all += r;
  return all;
}

// The list body of records with the frame's version and record size.
std::string ListBody(uint8_t frame, uint16_t mode, const std::string& ext, const std::vector<std::string>& records) {
  ListShape shape{};
  (void)ShapeOf(frame, shape);
  // An empty list announces a record size of 0 instead of the frame's own size.
  return RecordBodyOf(shape.version, mode, static_cast<uint16_t>(records.size()),
                      records.empty() ? 0 : shape.record_size, ext, Join(records));
}

}  // namespace

std::string PzygRecord(uint8_t kind, uint16_t number, int32_t code) {
  return std::string(1, static_cast<char>(kind)) + Le16(number) + std::string(2, '\0') + LeI32(code);
}
std::string SsxhRecord(uint8_t slot, uint8_t kind, int32_t code, int32_t time) {
  return std::string(1, static_cast<char>(slot)) + std::string(1, static_cast<char>(kind)) + LeI32(code) +
         LeI32(time) + std::string(1, '\0');
}
// Filler text for tests that do not look at the reason; the record has the same 1008 bytes as in
// the overload below.
std::string ZtbRecord(int32_t date, int32_t code) { return LeI32(date) + LeI32(code) + std::string(1000, 'z'); }
std::string ZtbRecord(int32_t date, int32_t code, std::string_view reason) {
  // The cut and the zero padding work on GBK bytes, after the conversion, so the record stays 1008
  // bytes long for any reason text.
  std::string text = Utf8ToGbk(reason).substr(0, 1000);
  text.resize(1000, '\0');
  return LeI32(date) + LeI32(code) + text;
}
std::string TsRecord(int32_t code, uint8_t value) { return LeI32(code) + std::string(1, static_cast<char>(value)); }
std::string CodeRecord(int32_t code) { return LeI32(code); }
// Both overloads make 15 bytes. This one leaves the byte at offset 10 zero, where the other puts
// profit_period.
std::string XyjgRecord(int32_t code, uint8_t kind1, uint8_t kind2, int32_t time, int32_t date) {
  return LeI32(code) + std::string(1, static_cast<char>(kind1)) + std::string(1, static_cast<char>(kind2)) +
         LeI32(time) + std::string(1, '\0') + LeI32(date);
}
// The short form fills 3 bytes with zeros and the last 20 with 'r', reaching the same 35 bytes as
// the form with all fields.
std::string XyjgSyRecord(int32_t code, int32_t date, int32_t time) {
  return LeI32(code) + std::string(3, '\0') + LeI32(date) + LeI32(time) + std::string(20, 'r');
}
std::string XyjgRecord(int32_t code, uint8_t period, uint8_t days, int32_t time, uint8_t profit_period, int32_t date) {
  return LeI32(code) + std::string(1, static_cast<char>(period)) + std::string(1, static_cast<char>(days)) +
         LeI32(time) + std::string(1, static_cast<char>(profit_period)) + LeI32(date);
}
std::string XyjgSyRecord(const XyReturnFields& f) {
  // The rate travels as the bit pattern of a float, not as a rounded integer.
  uint32_t rate_bits = 0;
  std::memcpy(&rate_bits, &f.rate, sizeof rate_bits);
  return LeI32(f.code) + std::string(1, static_cast<char>(f.period)) + std::string(1, static_cast<char>(f.days)) +
         std::string(1, static_cast<char>(f.profit_period)) + LeI32(f.buy_date) + LeI32(f.buy_time) +
         LeI32(f.buy_price) + LeI32(f.sell_date) + LeI32(f.sell_time) + LeI32(f.sell_price) +
         LeI32(static_cast<int32_t>(rate_bits));
}
std::string SzxmRecord(int32_t code, uint8_t value) { return LeI32(code) + std::string(1, static_cast<char>(value)); }
// 8 + 1 + 4 + 16 = 29 bytes, the last 16 of them filler.
std::string ScldRecord(double date_time, uint8_t kind, int32_t code) {
  return F64(date_time) + std::string(1, static_cast<char>(kind)) + LeI32(code) + std::string(16, 's');
}

// These 9 bytes are the record size that the answer to 197 states.
std::string JsztRecord(uint8_t kind, int32_t time, int32_t value) {
  return std::string(1, static_cast<char>(kind)) + LeI32(time) + LeI32(value);
}

// One lambda per command, each with its own copy of the number, leads to the shared Answer. The
// lambdas keep this, so the script must outlive their use. Command 189 is registered too, but
// Answer returns no frame for it; its text goes out through Push.
PickScript::PickScript(QuoteTestServer& server) {
  for (uint8_t command : {188, 189, 190, 191, 192, 193, 195, 196, 197, 199, 201, 217}) {
    server.SetHandler(command,
                      [this, command](Session&, const ReceivedFrame& f) { return Answer(command, f.payload); });
  }
}

// Replaces what was stored under the same frame, sub and date; other dates stay.
void PickScript::SetRecords(uint8_t frame, uint8_t sub, int32_t date, std::vector<std::string> records) {
  std::lock_guard lock(mu_);
  records_[{frame, sub, date}] = std::move(records);
}

// Holds one text at a time, which must already be GBK.
void PickScript::SetTghdText(uint8_t kind, std::string gbk_text) {
  std::lock_guard lock(mu_);
  tghd_kind_ = kind;
  tghd_text_ = std::move(gbk_text);
}

void PickScript::SetRadar(double date_time, std::vector<std::string> records) {
  std::lock_guard lock(mu_);
  radar_time_ = date_time;
  radar_ = std::move(records);
}

void PickScript::SetStates(std::vector<std::string> records) {
  std::lock_guard lock(mu_);
  states_ = std::move(records);
}

// Takes no lock itself: Answer and Push already hold mu_ when they call it. Both ends of the date
// range are included, and a range with from after to gives nothing.
std::vector<std::string> PickScript::RecordsOf(uint8_t frame, uint8_t sub, int32_t from, int32_t to) const {
  std::vector<std::string> out;
  for (const auto& [key, records] : records_) {
    const auto& [f, s, date] = key;
    if (f == frame && s == sub && date >= from && date <= to) out.insert(out.end(), records.begin(), records.end());
  }
  return out;
}

std::vector<std::string> PickScript::Answer(uint8_t command, std::string_view p) const {
  std::lock_guard lock(mu_);
  ListShape shape{};
  if (ShapeOf(command, shape)) {
    // Request: version, mode, count, size, extension length, extension.
    const uint16_t mode = LeU16At(p, 2);
    const uint16_t ext_len = LeU16At(p, 8);
    if (p.size() < 10u + ext_len) return {};
    // The extension is sent back unchanged in the reply, along with the request's mode.
    const std::string ext(p.substr(10, ext_len));
    std::vector<std::string> records;
    switch (command) {
      case 188:
      case 193:
      case 217:
      case 196:
        // These extensions start with one byte that is skipped here, so the two dates sit at 1 and
        // 5. The sub is fixed at 0, and records stored under another sub are not found.
        records = RecordsOf(command, 0, LeI32At(ext, 1), LeI32At(ext, 5));
        break;
      case 190:
      case 192:
        // The first byte selects the sub and the second is skipped, which moves the dates to 2 and
        // 6.
        records = RecordsOf(command, LeU8At(ext, 0), LeI32At(ext, 2), LeI32At(ext, 6));
        break;
      case 199:
        // A single date serves as both ends of the range.
        records = RecordsOf(command, 0, LeI32At(ext, 0), LeI32At(ext, 0));
        break;
      case 201:
        records = RecordsOf(command, 0, LeI32At(ext, 0), LeI32At(ext, 4));
        break;
      default:
        break;
    }
    return {EncodeFrame(command, ListBody(command, mode, ext, records))};
  }
  switch (command) {
    case 195: {  // 2, 0, date, 0
      const int32_t date = LeI32At(p, 8);
      const std::vector<std::string> records = RecordsOf(195, 0, date, date);
      // The second number tells an answer from a push: 1 here and 0 in Push. For 191 the pair is 2
      // and 1.
      return {EncodeFrame(195, LeI32(2) + LeI32(1) + LeI32(date) + LeI32(static_cast<int32_t>(records.size())) +
                                   Join(records))};
    }
    case 197:  // version 1, then zeros: every state, answered (mode 1)
      return {EncodeFrame(197, RecordBodyOf(1, 1, static_cast<uint16_t>(states_.size()), states_.empty() ? 0 : 9,
                                            std::string(), Join(states_)))};
    case 191:  // 3, value, kind
      return {EncodeFrame(191, LeI32(3) + LeI32(2) + F64(radar_time_) + LeI32(static_cast<int32_t>(radar_.size())) +
                                   Join(radar_))};
    default:
      return {};
  }
}

std::string PickScript::Push(uint8_t frame, uint8_t sub, int32_t date) const {
  std::lock_guard lock(mu_);
  switch (frame) {
    case 189:
      return EncodeFrame(189, LeI32(2) + LeI32(0) + std::string(1, static_cast<char>(tghd_kind_)) +
                                  LeI32(static_cast<int32_t>(tghd_text_.size())) + tghd_text_);
    case 191:
      return EncodeFrame(191, LeI32(3) + LeI32(1) + F64(radar_time_) + LeI32(static_cast<int32_t>(radar_.size())) +
                                  Join(radar_));
    case 195: {
      const std::vector<std::string> records = RecordsOf(195, 0, date, date);
      return EncodeFrame(195, LeI32(2) + LeI32(0) + LeI32(date) + LeI32(static_cast<int32_t>(records.size())) +
                                  Join(records));
    }
    default:
      break;
  }
  // The extension must have the layout Answer reads for the same frame, with the one date as both
  // ends of the range. A change of offsets in one place needs the same change in the other.
  std::string ext;
  switch (frame) {
    case 190:
    case 192:
      ext = std::string(1, static_cast<char>(sub)) + std::string(1, '\0') + LeI32(date) + LeI32(date);
      break;
    case 199:
      ext = LeI32(date);
      break;
    case 201:
      ext = LeI32(date) + LeI32(date) + std::string(1, '\0');
      break;
    default:
      ext = std::string(1, '\0') + LeI32(date) + LeI32(date);
      break;
  }
  return EncodeFrame(frame, ListBody(frame, 0, ext, RecordsOf(frame, sub, date, date)));
}

}  // namespace qa::test
