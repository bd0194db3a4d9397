/*
 * Answers five search and volume commands on a test server with data computed from the stock list
 * given at construction. Attach routes them all to Answer, which reads the payload, takes values
 * from SearchCodes, RatioList or OpeningVolumes where needed, and encodes the reply frames. The
 * same request brings the same data each time; only the request counter in the log line changes.
 * The handlers keep a pointer to this object, so it must outlive the server's use of them.
 */
#include "tests/support/OnlineSearchScript.h"

#include <cstring>

#include "tests/support/QuoteServerCodec.h"
#include "tests/support/WireBytes.h"

namespace qa::test {
namespace {

std::string OnlineU8(uint8_t v) { return std::string(1, static_cast<char>(v)); }

std::string OnlineF32(float v) {
  uint32_t bits = 0;
  std::memcpy(&bits, &v, 4);
  return Le32(bits);
}

// The queue search's periods: day, week, month, 2..30 days, then 30, 60,
// 80, 90 and 120 minutes (period code, day count).
std::vector<std::pair<uint8_t, int32_t>> QueuePeriods() {
  std::vector<std::pair<uint8_t, int32_t>> out = {{0, 1}, {1, 1}, {2, 1}};
  for (int32_t n = 2; n <= 30; ++n) out.push_back({3, n});
  // Code 12 comes before 10 because the list follows bar length, not code. With these five there
  // are 3 + 29 + 5 = 37 entries.
  for (uint8_t p : {7, 8, 12, 10, 11}) out.push_back({p, 1});
  return out;
}

}  // namespace

OnlineSearchScript::OnlineSearchScript(std::vector<int32_t> codes, int32_t market_date, Log log)
    : codes_(std::move(codes)), market_date_(market_date), log_(std::move(log)) {}

void OnlineSearchScript::Attach(QuoteTestServer& server) {
  for (uint8_t command : {186, 187, 213, 214, 216}) {
    server.SetHandler(command, [this, command](Session&, const ReceivedFrame& f) { return Answer(command, f.payload); });
  }
}

std::vector<int32_t> OnlineSearchScript::SearchCodes(int type, int days, int32_t period_days, int period) const {
  std::vector<int32_t> out;
  if (codes_.empty()) return out;
  // Every third period finds nothing; the others one to three stocks.
  const int seed = type * 31 + days * 7 + period * 5 + period_days * 3;
  // period_days adds a multiple of three, so it changes which codes are found, not how many.
  if (seed % 3 == 0) return out;
  // seed % 3 is 1 or 2 here for a positive seed, so n is 2 or 3. Type 3, days 0, period 1 and
  // period_days 1 give seed 101 and n 3, which with 12 codes picks indexes 5, 10 and 3.
  const int n = 1 + seed % 3;
  for (int k = 0; k < n; ++k) out.push_back(codes_[static_cast<size_t>(seed + k * 5) % codes_.size()]);
  return out;
}

std::vector<std::pair<int32_t, float>> OnlineSearchScript::RatioList(int kind) const {
  std::vector<std::pair<int32_t, float>> out;
  for (size_t k = 0; k < codes_.size() && k < 6; ++k) {
    // The kind rotates the list and nudges the ratio: with 12 codes, kind 2 starts at codes_[2]
    // with 1.276.
    out.push_back({codes_[(k + static_cast<size_t>(kind)) % codes_.size()], 1.25f + 0.5f * static_cast<float>(k) + 0.013f * static_cast<float>(kind)});
  }
  return out;
}

// In every kind's ratio list.
int32_t OnlineSearchScript::CodeWithoutVolumes() const { return codes_.size() > 3 ? codes_[3] : 0; }

bool OnlineSearchScript::OpeningVolumes(int32_t code, std::array<int64_t, 3>& out) const {
  // With three codes or fewer CodeWithoutVolumes gives 0, so just code 0 is refused. A refusal
  // leaves out untouched.
  if (code == CodeWithoutVolumes()) return false;
  const int64_t base = (code % 997 + 3) * 1000;
  // For code 600000 the remainder is 803, so the volumes are 806000, 3224500 and 12091200.
  out = {base, base * 4 + 500, base * 15 + 1200};
  return true;
}

std::vector<std::string> OnlineSearchScript::Answer(uint8_t command, std::string_view p) {
  switch (command) {
    case 214: {
      // Request: body header (10 bytes), then type, search days, day
      // count, period.
      const std::string ext(p.substr(std::min<size_t>(p.size(), 10), 10));
      const int type = LeU8At(ext, 0), days = LeU8At(ext, 1);
      const int32_t period_days = LeI32At(ext, 2), period = LeI32At(ext, 6);
      std::string records;
      const std::vector<int32_t> codes = SearchCodes(type, days, period_days, period);
      for (int32_t c : codes) records += LeI32(c);
      const int n = ++searches_;
      if (log_) {
        log_("zxss type " + std::to_string(type) + " days " + std::to_string(days) + " period " +
             std::to_string(period) + "/" + std::to_string(period_days) + " -> " + std::to_string(codes.size()) +
             " codes (request " + std::to_string(n) + ")");
      }
      // The request's extension goes back unchanged, and an empty result still sends a frame, with
      // record size 0.
      return {EncodeFrame(214, RecordBodyOf(1, 1, static_cast<uint16_t>(codes.size()), codes.empty() ? 0 : 4, ext,
                                            records))};
    }
    case 216: {
      // Request extension: period, all flag, day count, block offset 8,
      // then the block (count, size, conditions).
      const std::string_view ext = p.substr(std::min<size_t>(p.size(), 10));
      const uint8_t period = LeU8At(ext, 0), all = LeU8At(ext, 1);
      const int32_t period_days = LeI32At(ext, 2);
      const std::string block(ext.substr(std::min<size_t>(ext.size(), 8)));
      std::vector<std::pair<uint8_t, int32_t>> periods;
      if (all != 0) {
        // One request then brings 37 frames. Those whose period code is a multiple of three carry
        // no codes, because SearchCodes finds nothing for them.
        periods = QueuePeriods();
      } else {
        periods = {{period, period_days}};
      }
      std::vector<std::string> frames;
      for (const auto& [pc, pd] : periods) {
        const std::vector<int32_t> codes = SearchCodes(3, 0, pd, pc);
        std::string records;
        for (int32_t c : codes) records += LeI32(c);
        // Reply extension: period, day count, the block's offset (7), the block.
        const std::string reply_ext = OnlineU8(pc) + LeI32(pd) + Le16(7) + block;
        frames.push_back(EncodeFrame(216, RecordBodyOf(1, 1, static_cast<uint16_t>(codes.size()),
                                                       codes.empty() ? 0 : 4, reply_ext, records)));
      }
      if (log_) log_("zwx_dlyss " + std::to_string(frames.size()) + " answers");
      return frames;
    }
    case 213: {
      const int32_t days = LeI32At(p, 10);
      std::string records;
      uint16_t n = 0;
      for (size_t k = 0; k < codes_.size() && k < 8; ++k) {
        const int32_t count = static_cast<int32_t>((codes_[k] + days) % 4);
        if (count == 0) continue;
        // The count is capped at the days asked for: code 600001 with days 1 gives 600002 % 4 = 2,
        // written as 1.
        records += LeI32(codes_[k]) + LeI32(std::min(count, days));
        ++n;
      }
      return {EncodeFrame(213, RecordBodyOf(1, 1, n, n > 0 ? 8 : 0, LeI32(days), records))};
    }
    case 187: {
      // Request: version, kind, count, start.
      const uint8_t kind = LeU8At(p, 2);
      const auto list = RatioList(kind);
      // The requested count and start are echoed but do not cut the list, which is sent whole.
      std::string body = Le16(1) + OnlineU8(kind) + Le16(LeU16At(p, 3)) + Le16(LeU16At(p, 5)) +
                         Le16(static_cast<uint16_t>(list.size()));
      for (const auto& [code, ratio] : list) body += LeI32(code) + OnlineF32(ratio);
      return {EncodeFrame(187, body)};
    }
    case 186: {
      // Request: the text header (12 bytes), then the codes joined by ",".
      const std::string text(p.substr(std::min<size_t>(p.size(), 12)));
      std::string records;
      int32_t n = 0;
      size_t at = 0;
      while (at <= text.size()) {
        // Without a further comma find gives npos, which min turns into the text's end; at then
        // passes the size and ends the loop.
        const size_t end = std::min(text.find(',', at), text.size());
        const std::string item = text.substr(at, end - at);
        at = end + 1;
        if (item.empty()) continue;
        const int32_t code = std::atoi(item.c_str());
        std::array<int64_t, 3> v{};
        if (!OpeningVolumes(code, v)) continue;
        records += LeI32(code);
        for (int64_t x : v) records += LeBytes(static_cast<uint64_t>(x), 8);
        ++n;
      }
      // Unlike the searches above, no record here means no frame at all.
      if (n == 0) return {};
      return {EncodeFrame(186, LeI32(market_date_) + LeI32(n) + records)};
    }
    default:
      return {};
  }
}

}  // namespace qa::test
