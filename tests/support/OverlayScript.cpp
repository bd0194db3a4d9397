/*
 * Answers the side-panel and chart-overlay requests of the test server from a synthetic market, in
 * a way a test can recompute. The constructor loads the type-114 signals into the DywqScript
 * member and then registers the request handlers. A handler checks its request, calls a const
 * query such as RangeCodes or HighsLows, and packs the rows into a record body or a GBK JSON text
 * before EncodeFrame. The random-looking choices come from Mix, a hash of the seed, the stock, a
 * salt and mostly the date, so no rows need to be stored. The market time can change while the
 * server runs, and the queries read it afresh.
 */
#include "tests/support/OverlayScript.h"

#include <algorithm>

#include "core/StockCode.h"
#include "platform/Text.h"
#include "tests/support/MarketStatData.h"
#include "tests/support/QuoteServerCodec.h"
#include "tests/support/SyntheticSections.h"
#include "tests/support/WireBytes.h"

namespace qa::test {

namespace {

using OverlayFrames = std::vector<std::string>;

// Each salt gives one feature its own hash stream, so a stock picked for minute signs is not
// thereby picked for level signals. Two equal salts would tie their features together, and
// changing one reshuffles that feature's data.
constexpr int32_t kOverlaySaltSuspend = 71;
constexpr int32_t kOverlaySaltSign = 72;
constexpr int32_t kOverlaySaltLevel = 73;
constexpr int32_t kOverlaySaltHighLow = 74;
constexpr int32_t kOverlaySaltType114 = 75;

// The hhnn00 time of a minute index of the trading day (0-239).
int32_t OverlayMinuteTime(int m) {
  // The index skips the lunch break: 119 is 570 + 119 = 689 minutes, giving 112900, while 120 is
  // 780 minutes, giving 130000. The last index, 239, gives 145900.
  const int minutes = m < 120 ? 9 * 60 + 30 + m : 13 * 60 + (m - 120);
  return (minutes / 60) * 10000 + (minutes % 60) * 100;
}

// The body of a text reply of the frame-218 kind: header, subtype, format
// 99, the GBK text.
std::string OverlayJsonBody(int32_t subtype, uint16_t mode, const std::string& utf8) {
  // The length field counts GBK bytes, so the conversion has to come before the header is built.
  // The header takes 12 bytes, which puts the subtype at offset 12 and the text at 20, the same
  // places Install reads in a request.
  const std::string text = Utf8ToGbk(utf8);
  return Le16(1) + Le16(mode) + Le32(static_cast<uint32_t>(text.size())) + Le16(1) + Le16(8) + LeI32(subtype) +
         LeI32(99) + text;
}

// Adds no escaping, so the text must hold no quote or backslash.
std::string OverlayQuoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// The parts are views into text and last no longer than its buffer. Empty fields are kept: "a,"
// gives "a" and an empty part, and an empty text gives one empty part, which is why the loop still
// runs when start equals the size.
std::vector<std::string_view> OverlaySplit(std::string_view text) {
  std::vector<std::string_view> out;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t comma = text.find(',', start);
    const size_t end = comma == std::string_view::npos ? text.size() : comma;
    out.push_back(text.substr(start, end - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return out;
}

// The limit of a stock in basis points.
int32_t OverlayLimitBp(int32_t code) {
  if (IsBjCode(code)) return 3000;
  if (IsStarMarketCode(code) || IsChiNextCode(code)) return 2000;
  return 1000;
}

// These stocks bypass the hash draws below: they are picked for each signal kind and kept out of
// the suspended list, so a test can count on their data.
bool OverlayWatched(int32_t code) { return code == 600000 || code == 688001 || code == 300001; }

// The level records of a stock's last 60 trading days as the region-level
// calculation's JSON text.
std::string RegionLevelJson(int32_t code, const std::vector<int32_t>& days) {
  std::string json =
      R"({"Field":["StockCode","ReportDate","StartDate","StartTime","StartPrice","MaxPrice","MinPrice",)"
      R"("RegionValue","LevelValue","StarValue"],"JsonStyle":1,"Data":[)";
  // The test guards the unsigned subtraction when the calendar is short. With 100 days the rows
  // run from index 40 to 99, and each row carries days[from] as its StartDate.
  const size_t from = days.size() > 60 ? days.size() - 60 : 0;
  for (size_t k = from; k < days.size(); ++k) {
    int32_t v[6];
    FixedLevelValues(code, days[k], v);
    json += std::string(k == from ? "" : ",") + "[\"" + std::to_string(code) + "\",\"" + std::to_string(days[k]) +
            "\",\"" + std::to_string(days[from]) + "\",\"0\",\"0\",\"0\",\"0\",\"" + std::to_string(v[0]) +
            "\",\"" + std::to_string(v[1]) + "\",\"" + std::to_string(v[2]) + "\"]";
  }
  return json + "]}";
}

}  // namespace

OverlayScript::OverlayScript(QuoteTestServer& server, const SyntheticQuotes& market)
    : OverlayScript(server, market, Options{}) {}

// The type-114 rows are computed once here, so a later SetMarketTime does not alter them. The
// handlers capture this, so the object must stay at its address while the server can call them.
OverlayScript::OverlayScript(QuoteTestServer& server, const SyntheticQuotes& market, const Options& options)
    : market_(market), market_time_(options.market_time), dywq_(server) {
  dywq_.SetSignals(kSignalType, Type114Signals());
  dywq_.SetItems(kSignalType, Type114Signals());
  // The hint numbers 1 to 3 cover the values Type114Signals draws; a wider draw there needs more
  // records here.
  dywq_.SetHintTable(1, {DywqHintRecord(kSignalType, 1, Utf8ToGbk("试盘信号：量能温和放大")),
                         DywqHintRecord(kSignalType, 2, Utf8ToGbk("洗盘信号：缩量回踩均线")),
                         DywqHintRecord(kSignalType, 3, Utf8ToGbk("拉升信号：放量突破前高"))});
  Install(server);
}

void OverlayScript::Install(QuoteTestServer& server) {
  server.SetHandler(kFrameRangeCounts, [this](Session&, const ReceivedFrame& f) {
    const uint16_t mode = LeU16At(f.payload, 2);
    if (f.payload.size() < 4 || mode > 1) return OverlayFrames{};
    // In mode 1 the wanted range is the byte at offset 10, the first one after the 10-byte record
    // header.
    return OverlayFrames{EncodeFrame(kFrameRangeCounts, mode == 0 ? RangeCountBody()
                                                                   : RangeCodesBody(LeU8At(f.payload, 10)))};
  });
  server.SetHandler(kFrameSuspended, [this](Session&, const ReceivedFrame&) {
    return OverlayFrames{EncodeFrame(kFrameSuspended, SuspendedBody())};
  });
  server.SetHandler(kFrameMinuteSignsAsk, [this](Session&, const ReceivedFrame&) {
    return OverlayFrames{EncodeFrame(kFrameMinuteSigns, InfoScript::MinSignBody(MinuteSigns()))};
  });
  server.SetHandler(kFrameLevelSignals, [this](Session&, const ReceivedFrame&) {
    return OverlayFrames{EncodeFrame(kFrameLevelSignals, InfoScript::LevelSignalBody(LevelSignals({})))};
  });
  server.SetHandler(kFrameLevelSignalsOf, [this](Session&, const ReceivedFrame& f) {
    // Text body: header (12), 4-byte extension, the codes joined by ",".
    if (f.payload.size() < 16) return OverlayFrames{};
    std::vector<int32_t> codes;
    for (std::string_view token : OverlaySplit(std::string_view(f.payload).substr(16))) {
      // A token may be a stock's code_text or its six-digit form. Tokens that match no stock are
      // dropped without failing the rest of the request.
      for (const TSampleStock& s : market_.Stocks()) {
        if (!token.empty() && (s.code_text == token || FormatCode6(s.code) == token)) codes.push_back(s.code);
      }
    }
    // This return has to come before LevelSignals, which takes an empty list to mean every stock;
    // without it a request for unknown codes would be answered with the whole market.
    if (codes.empty()) return OverlayFrames{};
    return OverlayFrames{EncodeFrame(kFrameLevelSignalsOf, InfoScript::LevelSignalBody(LevelSignals(codes)))};
  });
  server.SetHandler(kFrameJson, [this](Session&, const ReceivedFrame& f) {
    // Text body: header (12), subtype, format, the request text.
    if (f.payload.size() >= 20 && LeI32At(f.payload, 12) == kSubtypeTrafficLight) {
      // "code,first,second,third": the stock's traffic lights.
      const std::vector<std::string_view> parts = OverlaySplit(std::string_view(f.payload).substr(20));
      // Of the fields only the first is read, and HldJson is given the whole calendar. The reply
      // repeats the mode of the request.
      const int32_t code = parts.empty() ? 0 : CodeOfText(parts[0]);
      if (code <= 0 || market_.IsIndex(code)) return OverlayFrames{};
      return OverlayFrames{EncodeFrame(kFrameJson, OverlayJsonBody(kSubtypeTrafficLight, LeU16At(f.payload, 2),
                                                                   HldJson(code, market_.TradingDays())))};
    }
    if (f.payload.size() >= 20 && LeI32At(f.payload, 12) == kSubtypeRegionLevel) {
      // Here the whole text is the code, with no further fields to split off.
      const int32_t code = CodeOfText(std::string_view(f.payload).substr(20));
      if (code <= 0 || market_.IsIndex(code)) return OverlayFrames{};
      return OverlayFrames{EncodeFrame(kFrameJson, OverlayJsonBody(kSubtypeRegionLevel, LeU16At(f.payload, 2),
                                                                   RegionLevelJson(code, market_.TradingDays())))};
    }
    // Any subtype but the three handled here gets an empty list. The request text is passed on
    // whole, since HighLowBody does its own splitting and fills in a missing date.
    if (f.payload.size() < 20 || LeI32At(f.payload, 12) != kSubtypeHighLow) return OverlayFrames{};
    return OverlayFrames{
        EncodeFrame(kFrameJson, HighLowBody(LeU16At(f.payload, 2), std::string_view(f.payload).substr(20)))};
  });
}

// Folds the seed and then code, a and b into one value with the splitmix64 steps, so swapping two
// arguments gives another result. The cast through uint32_t keeps a negative argument from being
// sign-extended, and the unsigned arithmetic wraps by definition. Callers take different bit
// ranges of the result for separate draws; changing a constant or a shift changes all the data
// derived from it.
uint64_t OverlayScript::Mix(int32_t code, int32_t a, int32_t b) const {
  uint64_t z = market_.options().seed * 0x9E3779B97F4A7C15ull;
  for (int32_t v : {code, a, b}) {
    z += static_cast<uint64_t>(static_cast<uint32_t>(v)) + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
  }
  return z;
}

// A date outside the model's calendar does not count, and the market date counts only from 93000
// on. Before that the signal queries for the day are empty.
bool OverlayScript::TradedDay(int32_t date) const {
  if (market_.DayIndex(date) < 0) return false;
  return date != market_.MarketDate() || MarketTime() >= 93000;
}

int OverlayScript::RangeOf(int32_t code) const {
  QuoteSnapshot q;
  // The -1 keeps such a stock out of the counts and the code lists, and the test of prev_close
  // also protects the division below.
  if (market_.IsIndex(code) || !market_.Snapshot(code, MarketTime(), q) || q.prev_close <= 0 || q.last <= 0) {
    return -1;
  }
  // Widened to 64 bits before the multiplication by 10000. A close of 1000 and a last price of
  // 1070 give 700, which is not above 700 and so falls into range 4.
  const int64_t bp = (static_cast<int64_t>(q.last) - q.prev_close) * 10000 / q.prev_close;
  const int32_t limit = OverlayLimitBp(code);
  // The limits must be tested first, since a limit move also passes the 700 test. The 10 points of
  // slack absorb price rounding: from 1003 a 10 % limit price is 1103, which is 997 points and
  // still counts as limit up.
  if (bp >= limit - 10) return 0;
  if (bp <= -(limit - 10)) return 1;
  if (bp > 700) return 2;
  if (bp < -700) return 3;
  if (bp > 500) return 4;
  if (bp < -500) return 5;
  if (bp > 300) return 6;
  if (bp < -300) return 7;
  return bp >= 0 ? 8 : 9;
}

std::array<uint16_t, 10> OverlayScript::RangeCounts() const {
  std::array<uint16_t, 10> counts{};
  for (const TSampleStock& s : market_.Stocks()) {
    const int r = RangeOf(s.code);
    if (r >= 0) ++counts[static_cast<size_t>(r)];
  }
  return counts;
}

std::vector<int32_t> OverlayScript::RangeCodes(uint8_t range) const {
  std::vector<int32_t> out;
  for (const TSampleStock& s : market_.Stocks()) {
    // RangeOf's -1 cannot equal an unsigned range, so unquoted stocks stay out, and a range above
    // 9 gives an empty list.
    if (RangeOf(s.code) == range) out.push_back(s.code);
  }
  return out;
}

std::vector<int32_t> OverlayScript::SuspendedCodes() const {
  std::vector<int32_t> out;
  for (const TSampleStock& s : market_.Stocks()) {
    // No date goes into the hash, so the same stocks, about one in 40, are suspended whatever the
    // market date or time.
    if (!market_.IsIndex(s.code) && !OverlayWatched(s.code) && Mix(s.code, kOverlaySaltSuspend) % 40 == 0) {
      out.push_back(s.code);
    }
  }
  return out;
}

std::vector<std::array<int32_t, 4>> OverlayScript::MinuteSigns() const {
  std::vector<std::array<int32_t, 4>> out;
  const int32_t date = market_.MarketDate();
  if (!TradedDay(date)) return out;
  for (const TSampleStock& s : market_.Stocks()) {
    const uint64_t h = Mix(s.code, kOverlaySaltSign, date);
    // Besides the watched stocks, about one in four gets signs.
    if (market_.IsIndex(s.code) || (!OverlayWatched(s.code) && h % 4 != 0)) continue;
    for (int k = 0; k < 2; ++k) {
      // Each of the two signs takes its minute and its bit from other parts of the hash. The bit
      // is a single one, from 1 to 128. A sign appears once the market time reaches its minute,
      // and the rows follow the stock order, not the time.
      const int32_t time = OverlayMinuteTime(static_cast<int>((h >> (8 + 8 * k)) % 240));
      if (time <= MarketTime()) out.push_back({date, time, 1 << ((h >> (24 + 4 * k)) % 8), s.code});
    }
  }
  return out;
}

std::vector<std::array<int32_t, 5>> OverlayScript::LevelSignals(const std::vector<int32_t>& codes) const {
  std::vector<std::array<int32_t, 5>> out;
  const int32_t date = market_.MarketDate();
  if (!TradedDay(date)) return out;
  for (const TSampleStock& s : market_.Stocks()) {
    // The rows keep the market's stock order, not that of codes, and a requested stock the hash
    // does not pick has no row.
    if (!codes.empty() && std::find(codes.begin(), codes.end(), s.code) == codes.end()) continue;
    const uint64_t h = Mix(s.code, kOverlaySaltLevel, date);
    if (market_.IsIndex(s.code) || (!OverlayWatched(s.code) && h % 5 != 0)) continue;
    // On a five-minute boundary, as the server reports them.
    const int32_t time = OverlayMinuteTime(static_cast<int>((h >> 8) % 48) * 5);
    if (time > MarketTime()) continue;
    // Levels 4 to 10 and star grades 0 to 8, the ranges the real-time
    // level list filters on.
    out.push_back({date, time, s.code, static_cast<int32_t>(4 + (h >> 16) % 7), static_cast<int32_t>((h >> 24) % 9)});
  }
  return out;
}

std::vector<OverlayScript::HighLow> OverlayScript::HighsLows(int32_t code, int32_t date) const {
  std::vector<HighLow> out;
  if (market_.Find(code) == nullptr || market_.IsIndex(code) || !TradedDay(date)) return out;
  const uint64_t h = Mix(code, kOverlaySaltHighLow, date);
  // The high and the low of this minute test the case of both kinds on one bar.
  const int shared = static_cast<int>(h % 240);
  const int other_high = static_cast<int>((h >> 16) % 240);
  const int other_low = static_cast<int>((h >> 32) % 240);
  const HighLow points[] = {{code, date, OverlayMinuteTime(shared), true},
                            {code, date, OverlayMinuteTime(shared), false},
                            {code, date, OverlayMinuteTime(other_high), true},
                            {code, date, OverlayMinuteTime(other_low), false}};
  for (const HighLow& p : points) {
    if (date == market_.MarketDate() && p.time > MarketTime()) continue;
    // A further high or low can land on the shared minute and is then dropped, leaving fewer than
    // four points. With shared 10, other high 10 and other low 30 the day has a high and a low at
    // 094000 and a low at 100000.
    const bool seen = std::any_of(out.begin(), out.end(),
                                  [&p](const HighLow& q) { return q.time == p.time && q.high == p.high; });
    if (!seen) out.push_back(p);
  }
  std::stable_sort(out.begin(), out.end(), [](const HighLow& a, const HighLow& b) {
    return a.time != b.time ? a.time < b.time : (a.high && !b.high);
  });
  // Numbering comes after the filter and the sort. The filter removes just the latest points, so
  // the numbers already given stay the same as the market time moves on.
  for (size_t i = 0; i < out.size(); ++i) out[i].value = static_cast<int32_t>(i + 1);
  return out;
}

// Unlike the other signal queries, this one ignores the market time: rows of the market date are
// present even before their minute. Watched stocks have one row on each of the days, others on
// about one day in six.
std::vector<DywqScript::Row> OverlayScript::Type114Signals() const {
  std::vector<DywqScript::Row> out;
  const std::vector<int32_t>& days = market_.TradingDays();
  const size_t first = days.size() > kSignalDays ? days.size() - kSignalDays : 0;
  for (const TSampleStock& s : market_.Stocks()) {
    if (market_.IsIndex(s.code)) continue;
    for (size_t d = first; d < days.size(); ++d) {
      const uint64_t h = Mix(s.code, kOverlaySaltType114, days[d]);
      if (!OverlayWatched(s.code) && h % 6 != 0) continue;
      DywqScript::Row r;
      r.code = s.code;
      r.date = days[d];
      r.time = OverlayMinuteTime(static_cast<int>((h >> 8) % 240));
      r.sign = static_cast<uint8_t>(1 + (h >> 20) % 2);
      r.value = static_cast<int32_t>(1 + (h >> 24) % 3);  // a hint number
      out.push_back(r);
    }
  }
  return out;
}

// Takes at most four stocks, 600000 first if the market has it, and gives each two messages. Four
// stocks use the ids first_id to first_id + 7, so a caller must keep other messages clear of them.
std::vector<InfoMessage> OverlayScript::StockMessages(int32_t first_id) const {
  std::vector<InfoMessage> out;
  std::vector<int32_t> codes;
  if (market_.Find(600000) != nullptr) codes.push_back(600000);
  for (const TSampleStock& s : market_.Stocks()) {
    if (codes.size() >= 4) break;
    if (!market_.IsIndex(s.code) && s.code != 600000) codes.push_back(s.code);
  }
  const int32_t date = market_.MarketDate();
  int32_t id = first_id;
  for (int32_t code : codes) {
    const std::string name = market_.Find(code)->name;
    out.push_back({id++, code, date, 93500, 1, name + "：临时公告", "公告正文", "交易所"});
    out.push_back({id++, code, date, 103000, 2, name + "：盘中异动", "异动说明", "测试服务器"});
  }
  return out;
}

std::string OverlayScript::RangeCountBody() const {
  const std::array<uint16_t, 10> counts = RangeCounts();
  // The record is 4 + 10 * 2 = 24 bytes, and its size field is taken from the built string.
  std::string record = LeI32(market_.MarketDate());
  for (uint16_t c : counts) record += Le16(c);
  return RecordBodyOf(1, 0, 1, static_cast<uint16_t>(record.size()), LeI32(market_.MarketDate()), record);
}

std::string OverlayScript::RangeCodesBody(uint8_t range) const {
  const std::vector<int32_t> codes = RangeCodes(range);
  std::string records;
  for (int32_t c : codes) records += LeI32(c);
  // The extension is 25 bytes, with the range at offset 24.
  const std::string ext = LeI32(market_.MarketDate()) + std::string(20, '\0') + std::string(1, static_cast<char>(range));
  return RecordBodyOf(1, 1, static_cast<uint16_t>(codes.size()), 4, ext, records);
}

std::string OverlayScript::SuspendedBody() const {
  const std::vector<int32_t> codes = SuspendedCodes();
  std::string records;
  for (int32_t c : codes) records += LeI32(c);
  return RecordBodyOf(1, 0, static_cast<uint16_t>(codes.size()), 4, std::string(1, '\0'), records);
}

// Reads the first two request fields and ignores the rest, so a reply covers one day. A missing or
// zero date becomes the market date.
std::string OverlayScript::HighLowBody(uint16_t mode, std::string_view request_text) const {
  const std::vector<std::string_view> parts = OverlaySplit(request_text);
  const std::string_view kind = parts.empty() ? std::string_view() : parts[0];
  int32_t date = parts.size() > 1 ? CodeOfText(parts[1]) : 0;
  if (date <= 0) date = market_.MarketDate();
  int32_t code = 0;
  // A six-character kind that matches no stock, or names an index, leaves code at 0 and so selects
  // every stock.
  if (kind.size() == 6) {
    for (const TSampleStock& s : market_.Stocks()) {
      if (!market_.IsIndex(s.code) && FormatCode6(s.code) == kind) code = s.code;
    }
  }
  std::vector<HighLow> points;
  if (code != 0) {
    points = HighsLows(code, date);
  } else {
    // Indexes need no test here because HighsLows returns nothing for them.
    for (const TSampleStock& s : market_.Stocks()) {
      const std::vector<HighLow> some = HighsLows(s.code, date);
      points.insert(points.end(), some.begin(), some.end());
    }
  }
  std::string json =
      R"({"Field":["StockCode","DateType","ReportTime","SignalValue","ReportDate","SignalName"],"JsonStyle":1,)";
  json += R"("BeginDate":)" + std::to_string(date) + R"(,"EndDate":)" + std::to_string(date) + R"(,"StockCode":)" +
          std::to_string(code) + R"(,"Data":[)";
  for (size_t i = 0; i < points.size(); ++i) {
    const HighLow& p = points[i];
    json += (i ? ",[" : "[") + OverlayQuoted(FormatCode6(p.code)) + "," + OverlayQuoted("D") + "," +
            OverlayQuoted(std::to_string(p.time)) + "," + OverlayQuoted(std::to_string(p.value)) + "," +
            OverlayQuoted(std::to_string(p.date)) + "," + OverlayQuoted(p.high ? "HIGH" : "LOW") + "]";
  }
  json += "]}";
  return OverlayJsonBody(kSubtypeHighLow, mode, json);
}

}  // namespace qa::test
