#include "tests/support/RankingScript.h"

#include <algorithm>

#include "platform/Coding.h"
#include "tests/support/MarketBodies.h"
#include "tests/support/QuoteServerCodec.h"

namespace qa::test {
namespace {

bool ReadRankingInt(std::string_view bytes, size_t at, int32_t& out) {
  if (bytes.size() < at + 4) return false;
  out = DecodeInt32(reinterpret_cast<const uint8_t*>(bytes.data()) + at);
  return true;
}

}  // namespace

RankingScript::RankingScript(QuoteTestServer& server, const SyntheticQuotes& market, int32_t market_time)
    : server_(server), market_(market), market_time_(market_time) {
  for (const TSampleStock& s : market_.Stocks()) {
    if (!market_.IsIndex(s.code)) rankable_.push_back(s.code);
  }
  server_.SetHandler(kFrameRowRanking, [this](Session&, const ReceivedFrame& f) {
    const std::string body = RowRankingBody(f.payload);
    return body.empty() ? std::vector<std::string>{} : std::vector<std::string>{EncodeFrame(kFrameRowRanking, body)};
  });
  server_.SetHandler(kFrameSortRanking, [this](Session&, const ReceivedFrame& f) {
    const std::string body = SortRankingBody(f.payload);
    return body.empty() ? std::vector<std::string>{} : std::vector<std::string>{EncodeFrame(kFrameSortRanking, body)};
  });
}

bool RankingScript::IsRowKind(int32_t kind) { return kind == 31 || (kind >= 60 && kind <= 64); }
bool RankingScript::IsSortKind(int32_t kind) { return kind >= 81 && kind <= 84; }

int32_t RankingScript::RowCode(int32_t kind, int row) const {
  const int n = static_cast<int>(rankable_.size());
  if (row < 0 || row >= n) return 0;
  return rankable_[static_cast<size_t>((row + kind) % n)];
}

int32_t RankingScript::SortCode(int32_t kind, int list, int position) const {
  if (rankable_.empty()) return 0;
  const size_t at = static_cast<size_t>(kind * 7 + list * kSortPositions + position) % rankable_.size();
  return rankable_[at];
}

std::string RankingScript::RowRankingBody(std::string_view request) const {
  int32_t kind = 0, start = 0, count = 0;
  if (!ReadRankingInt(request, 0, kind) || !ReadRankingInt(request, 4, start) || !ReadRankingInt(request, 8, count)) {
    return {};
  }
  const int total = IsRowKind(kind) ? static_cast<int>(rankable_.size()) : 0;
  const int first = std::max(start, 0);
  const int last = std::min(total, first + std::max(count, 0));
  std::string out;
  ByteWriter w(out);
  w.PutI32(kind);
  w.PutI32(total);
  w.PutI32(std::max(last - first, 0));
  for (int row = first; row < last; ++row) {
    w.PutI32(RowCode(kind, row));
    w.PutU16(static_cast<uint16_t>(row + 1));
  }
  return out;
}

std::string RankingScript::SortRankingBody(std::string_view request) const {
  int32_t kind = 0;
  if (!ReadRankingInt(request, 0, kind) || !IsSortKind(kind)) return {};
  std::string extension;
  ByteWriter(extension).PutU16(static_cast<uint16_t>(kind));
  std::string records;
  ByteWriter w(records);
  for (int list = 0; list < kSortLists; ++list) {
    for (int position = 0; position < kSortPositions; ++position) {
      const int32_t code = SortCode(kind, list, position);
      QuoteSnapshot q;
      (void)market_.Snapshot(code, market_time_, q);
      w.PutU8(static_cast<uint8_t>(list));
      w.PutU8(static_cast<uint8_t>(position));
      w.PutI32(code);
      w.PutI32(q.prev_close);
      w.PutI32(q.last);
      w.PutI64(static_cast<int64_t>(kSortPositions - position) * 100 + list);
    }
  }
  return EncodeRecordBody(1, kModeAnswer, static_cast<uint16_t>(kSortLists * kSortPositions),
                          static_cast<uint16_t>(kSortRecordSize), extension, records);
}

}  // namespace qa::test
