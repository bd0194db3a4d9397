#include "tests/support/RankingScript.h"

#include <algorithm>
#include <map>
#include <utility>

#include "core/StockCode.h"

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
  // Each stock's change at the market time as a fraction (change, previous
  // close); a stock that has not traded ranks last.
  std::map<int32_t, std::pair<int64_t, int64_t>> change;
  for (const QuoteSnapshot& q : market_.Snapshots(rankable_, market_time_)) {
    change[q.code] = q.last > 0 && q.prev_close > 0 ? std::make_pair(int64_t{q.last} - q.prev_close, int64_t{q.prev_close})
                                                     : std::make_pair(int64_t{-1}, int64_t{0});
  }
  const auto larger = [&change](int32_t a, int32_t b) {
    const auto& [da, pa] = change[a];
    const auto& [db, pb] = change[b];
    if (pa == 0 || pb == 0) return pa != 0 && pb == 0;
    return da * pb > db * pa;
  };
  for (int32_t kind : {31, 60, 61, 62, 63, 64}) {
    std::vector<int32_t>& rows = rows_[kind];
    for (int32_t code : rankable_) {
      if (InRowKind(kind, code)) rows.push_back(code);
    }
    std::stable_sort(rows.begin(), rows.end(), larger);
  }
  server_.SetHandler(kFrameRowRanking, [this](Session&, const ReceivedFrame& f) {
    std::vector<std::string> frames;
    const std::string body = RowRankingBody(f.payload);
    if (body.empty()) return frames;
    frames.push_back(EncodeFrame(kFrameRowRanking, body));
    // The page's quotes follow, as a quote list's answer: the rows show
    // prices without a request of their own.
    const std::vector<int32_t> page = PageCodes(f.payload);
    if (!page.empty()) {
      frames.push_back(EncodeFrame(kFrameRealTime, EncodeRealTimeBody(kModeAnswer, market_.MarketDate(), market_time_,
                                                                       market_.Snapshots(page, market_time_))));
    }
    return frames;
  });
  server_.SetHandler(kFrameSortRanking, [this](Session&, const ReceivedFrame& f) {
    const std::string body = SortRankingBody(f.payload);
    return body.empty() ? std::vector<std::string>{} : std::vector<std::string>{EncodeFrame(kFrameSortRanking, body)};
  });
}

bool RankingScript::IsRowKind(int32_t kind) { return kind == 31 || (kind >= 60 && kind <= 64); }
bool RankingScript::IsSortKind(int32_t kind) { return kind >= 81 && kind <= 84; }

bool RankingScript::InRowKind(int32_t kind, int32_t code) {
  switch (kind) {
    case 31: return !IsIndexCode(code, kIndexKindAll);
    case 60: return IsAShareCode(code);
    case 61: return IsShanghaiACode(code);
    case 62: return IsShanghaiBCode(code);
    case 63: return IsShenzhenACode(code);
    case 64: return IsShenzhenBCode(code);
    default: return false;
  }
}

const std::vector<int32_t>& RankingScript::RowCodes(int32_t kind) const {
  static const std::vector<int32_t> kNone;
  const auto it = rows_.find(kind);
  return it == rows_.end() ? kNone : it->second;
}

int32_t RankingScript::RowCode(int32_t kind, int row) const {
  const std::vector<int32_t>& rows = RowCodes(kind);
  if (row < 0 || row >= static_cast<int>(rows.size())) return 0;
  return rows[static_cast<size_t>(row)];
}

int32_t RankingScript::SortCode(int32_t kind, int list, int position) const {
  if (rankable_.empty()) return 0;
  const size_t at = static_cast<size_t>(kind * 7 + list * kSortPositions + position) % rankable_.size();
  return rankable_[at];
}

std::vector<int32_t> RankingScript::PageCodes(std::string_view request) const {
  int32_t kind = 0, start = 0, count = 0;
  std::vector<int32_t> codes;
  if (!ReadRankingInt(request, 0, kind) || !ReadRankingInt(request, 4, start) || !ReadRankingInt(request, 8, count)) {
    return codes;
  }
  const int total = static_cast<int>(RowCodes(kind).size());
  const int first = std::max(start, 0);
  const int last = std::min(total, first + std::max(count, 0));
  for (int row = first; row < last; ++row) codes.push_back(RowCode(kind, row));
  return codes;
}

std::string RankingScript::RowRankingBody(std::string_view request) const {
  int32_t kind = 0, start = 0, count = 0;
  if (!ReadRankingInt(request, 0, kind) || !ReadRankingInt(request, 4, start) || !ReadRankingInt(request, 8, count)) {
    return {};
  }
  const int total = static_cast<int>(RowCodes(kind).size());
  const int first = std::max(start, 0);
  const int last = std::min(total, first + std::max(count, 0));
  std::string out;
  ByteWriter w(out);
  w.PutI32(kind);
  w.PutI32(total);
  w.PutI32(std::max(last - first, 0));
  for (int row = first; row < last; ++row) {
    w.PutI32(RowCode(kind, row));
    w.PutU16(static_cast<uint16_t>(row));  // the data row it fills, 0 the first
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
