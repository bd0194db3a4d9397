/*
 * Ranks the stocks of a quote model at a fixed market time and serves the results to a client. The
 * constructor sorts the row rankings and the eight-list rankings once, then registers two handlers
 * that cut a reply out of these tables for each request. After construction the tables do not
 * change, so a test can look up expected rows on its own thread while the server thread answers.
 * The handlers hold a pointer to this object, so it must live as long as the server may call them.
 */
#include "tests/support/RankingScript.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "core/StockCode.h"

#include "platform/Coding.h"
#include "tests/support/MarketBodies.h"
#include "tests/support/QuoteServerCodec.h"

namespace qa::test {
namespace {

// Leaves out untouched and returns false when fewer than four bytes remain at the offset; a row
// request of three ints therefore needs 12 bytes.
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
    // A zero in the second place marks a stock without a usable price; 1050 after a close of 1000
    // is kept as (50, 1000).
    change[q.code] = q.last > 0 && q.prev_close > 0 ? std::make_pair(int64_t{q.last} - q.prev_close, int64_t{q.prev_close})
                                                     : std::make_pair(int64_t{-1}, int64_t{0});
  }
  // Cross-multiplying avoids rounding and holds because both denominators are positive by then:
  // 30/500 goes before 50/1000, as 30 * 1000 exceeds 50 * 500. Two untraded stocks compare equal,
  // which the sort needs. A code without a snapshot gets (0, 0) from the map lookup and so counts
  // as untraded.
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
    // Stable, so stocks with equal changes keep their order in rankable_.
    std::stable_sort(rows.begin(), rows.end(), larger);
  }
  // The eight lists of each eight-list kind.
  std::vector<QuoteSnapshot> quotes = market_.Snapshots(rankable_, market_time_);
  // The mean covers the traded stocks of every market together, so list 5 has the same divisor in
  // all four kinds.
  double mean_volume = 0;
  int traded = 0;
  for (const QuoteSnapshot& q : quotes) {
    if (q.last <= 0 || q.prev_close <= 0) continue;
    mean_volume += static_cast<double>(q.volume);
    ++traded;
  }
  if (traded > 0) mean_volume /= traded;
  // Rounds to the nearest hundredth of a percent, 50 of 1000 giving 500; a zero whole, such as an
  // empty order book, gives 0 instead of a division by zero.
  const auto per_ten_thousand = [](int64_t part, int64_t whole) {
    return whole == 0 ? int64_t{0} : static_cast<int64_t>(std::llround(10000.0 * static_cast<double>(part) / whole));
  };
  for (int32_t kind : {81, 82, 83, 84}) {
    std::vector<std::vector<SortEntry>>& lists = sorts_[kind];
    lists.resize(kSortLists);
    for (const QuoteSnapshot& q : quotes) {
      const bool in_market = kind == 81 ? IsShanghaiACode(q.code)
                             : kind == 82 ? IsShanghaiBCode(q.code)
                             : kind == 83 ? IsShenzhenACode(q.code)
                                          : IsShenzhenBCode(q.code);
      // Untraded stocks are left out here, while the row rankings keep them at the end.
      if (!in_market || q.last <= 0 || q.prev_close <= 0) continue;
      int64_t bids = 0, asks = 0;
      for (int i = 0; i < 5; ++i) {
        bids += q.bid[i].volume;
        asks += q.ask[i].volume;
      }
      const int64_t change = per_ten_thousand(q.last - q.prev_close, q.prev_close);
      const int64_t since_open = per_ten_thousand(q.last - q.open, q.open);
      const int64_t ratio = per_ten_thousand(bids - asks, bids + asks);
      // The index of a value is its list number on the wire. A figure ranked from both ends is
      // stored again with its sign turned, so one descending sort serves every list: a change of
      // -300 becomes 300 in list 1. A volume of 3000 against a mean of 2000 gives 150.
      const int64_t values[kSortLists] = {
          change,
          -change,
          per_ten_thousand(q.high - q.low, q.prev_close),
          since_open,
          -since_open,
          mean_volume > 0 ? static_cast<int64_t>(std::llround(100.0 * static_cast<double>(q.volume) / mean_volume)) : 0,
          ratio,
          -ratio,
          q.amount};
      for (int list = 0; list < kSortLists; ++list) lists[list].push_back({q.code, values[list]});
    }
    for (std::vector<SortEntry>& list : lists) {
      std::stable_sort(list.begin(), list.end(),
                       [](const SortEntry& a, const SortEntry& b) { return a.value > b.value; });
      // Cutting must follow the sort to keep the largest values; a small market leaves a shorter
      // list, without padding.
      if (list.size() > static_cast<size_t>(kSortPositions)) list.resize(kSortPositions);
    }
  }
  server_.SetHandler(kFrameRowRanking, [this](Session&, const ReceivedFrame& f) {
    std::vector<std::string> frames;
    const std::string body = RowRankingBody(f.payload);
    // Empty means the request was too short; an unknown kind still gets a body, with no rows.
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
  const auto it = sorts_.find(kind);
  if (it == sorts_.end() || list < 0 || list >= kSortLists || position < 0) return 0;
  const std::vector<SortEntry>& entries = it->second[static_cast<size_t>(list)];
  return static_cast<size_t>(position) < entries.size() ? entries[static_cast<size_t>(position)].code : 0;
}

int64_t RankingScript::SortValue(int32_t kind, int list, int position) const {
  const auto it = sorts_.find(kind);
  if (it == sorts_.end() || list < 0 || list >= kSortLists || position < 0) return 0;
  const std::vector<SortEntry>& entries = it->second[static_cast<size_t>(list)];
  return static_cast<size_t>(position) < entries.size() ? entries[static_cast<size_t>(position)].value : 0;
}

std::vector<int32_t> RankingScript::PageCodes(std::string_view request) const {
  int32_t kind = 0, start = 0, count = 0;
  std::vector<int32_t> codes;
  if (!ReadRankingInt(request, 0, kind) || !ReadRankingInt(request, 4, start) || !ReadRankingInt(request, 8, count)) {
    return codes;
  }
  const int total = static_cast<int>(RowCodes(kind).size());
  // A negative start counts as 0 without shortening the page. With 25 rows, start 20 and count 10
  // give rows 20 to 24; start 30 puts last before first and the loop does not run.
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
  // The same clamping as in PageCodes; the two must stay alike, or the quotes that follow would
  // not match the rows sent.
  const int total = static_cast<int>(RowCodes(kind).size());
  const int first = std::max(start, 0);
  const int last = std::min(total, first + std::max(count, 0));
  std::string out;
  ByteWriter w(out);
  w.PutI32(kind);
  w.PutI32(total);
  // Past the end last - first is negative, 25 - 30 for example, and is sent as 0.
  w.PutI32(std::max(last - first, 0));
  for (int row = first; row < last; ++row) {
    w.PutI32(RowCode(kind, row));
    w.PutU16(static_cast<uint16_t>(row));  // the data row it fills, 0 the first
  }
  return out;
}

std::string RankingScript::SortRankingBody(std::string_view request) const {
  int32_t kind = 0;
  // The kind check also guards sorts_.at below, which would throw for a kind the constructor did
  // not fill.
  if (!ReadRankingInt(request, 0, kind) || !IsSortKind(kind)) return {};
  std::string extension;
  ByteWriter(extension).PutU16(static_cast<uint16_t>(kind));
  std::string records;
  ByteWriter w(records);
  uint16_t count = 0;
  const std::vector<std::vector<SortEntry>>& lists = sorts_.at(kind);
  for (int list = 0; list < kSortLists; ++list) {
    const std::vector<SortEntry>& entries = lists[static_cast<size_t>(list)];
    for (size_t position = 0; position < entries.size(); ++position) {
      QuoteSnapshot q;
      (void)market_.Snapshot(entries[position].code, market_time_, q);
      // The fields written here must add up to kSortRecordSize, 1 + 1 + 4 + 4 + 4 + 8 = 22 bytes.
      w.PutU8(static_cast<uint8_t>(list));
      w.PutU8(static_cast<uint8_t>(position));
      w.PutI32(entries[position].code);
      w.PutI32(q.prev_close);
      w.PutI32(q.last);
      w.PutI64(entries[position].value);
      ++count;
    }
  }
  return EncodeRecordBody(1, kModeAnswer, count, static_cast<uint16_t>(kSortRecordSize), extension, records);
}

}  // namespace qa::test
