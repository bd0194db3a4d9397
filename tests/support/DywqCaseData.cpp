/*
 * Builds reply bodies for three request kinds from the stock list, the trading days and a bar
 * source that the caller passes in. Cases and hints come from index arithmetic, so a test can call
 * the same fixture functions and know what the server sent. DywqCaseBody picks the branch by the
 * first item, turns fixtures into fixed-size records and closes a filled reply with one extra
 * record that holds the key or version and is counted like the rest.
 */
#include "tests/support/DywqCaseData.h"

#include "platform/Text.h"
#include "tests/support/MarketBodies.h"
#include "tests/support/WireBytes.h"

namespace qa::test {

namespace {

constexpr uint16_t kCaseBarMode = 500;
constexpr uint16_t kCaseCodeCount = 199;
// The bytes CaseRecord writes: 1 + 2 + 4 + 1 + 1 + 4 + 4.
constexpr size_t kCaseRecordSize = 17;
constexpr size_t kCaseBarSize = 44;
constexpr int kCaseBarsBefore = 30;
constexpr int kCaseBarsAfter = 10;
constexpr size_t kPeriodHintSize = 204;
constexpr size_t kPeriodHintDays = 60;

std::string CaseRecord(uint8_t type, uint16_t code, int32_t stock, uint8_t period, uint8_t days, int32_t date,
                       int32_t time) {
  return std::string(1, static_cast<char>(type)) + Le16(code) + LeI32(stock) + std::string(1, static_cast<char>(period)) +
         std::string(1, static_cast<char>(days)) + LeI32(date) + LeI32(time);
}

std::string PeriodHintRecord(int32_t value, const std::string& utf8) {
  std::string text = Utf8ToGbk(utf8);
  // Pads or cuts the text to 200 bytes, so that the record is 204 with its number; a text that
  // fills the field has no zero at its end.
  text.resize(kPeriodHintSize - 4, '\0');
  return LeI32(value) + text;
}

}  // namespace

std::vector<DywqPeriodHintFixture> DywqPeriodHints(int32_t stock, uint8_t type, const std::vector<int32_t>& days) {
  static const std::string kHigh[] = {"日周共振", "周线见顶", "日线高点"};
  static const std::string kLow[] = {"日周共振", "周线见底", "日线低点"};
  std::vector<DywqPeriodHintFixture> hints;
  const size_t from = days.size() > kPeriodHintDays ? days.size() - kPeriodHintDays : 0;
  for (size_t k = from; k < days.size(); ++k) {
    // k counts from the oldest day and not from the window's start, so a hint stays on its date
    // when newer days are appended. For stock 600000 and type 0, k = 0, 4 and 8 pass and pick
    // texts 0, 1 and 2.
    if ((k + static_cast<size_t>(stock) + type) % 4 != 0) continue;
    const size_t pick = (k / 4) % 3;
    DywqPeriodHintFixture hint;
    hint.date = days[k];
    hint.text = type == 0 ? kHigh[pick] : kLow[pick];
    hints.push_back(hint);
  }
  return hints;
}

DywqCaseFixture DywqCaseOf(uint8_t type, uint16_t code, const std::vector<int32_t>& stocks,
                           const std::vector<int32_t>& days) {
  DywqCaseFixture f;
  f.type = type;
  f.code = code;
  // At least eleven days are needed, so even the fallback to the first day below leaves ten days
  // after the case.
  if (stocks.empty() || days.size() <= static_cast<size_t>(kCaseBarsAfter)) return f;
  f.stock = stocks[(code * 7u + type) % stocks.size()];
  // A day with ten trading days after it, further back for larger codes.
  const size_t back = static_cast<size_t>(kCaseBarsAfter) + (code + type * 5u) % 20;
  // back runs from 10 to 29 and wraps as the code grows: with 100 days, code 1 of type 0 gives 11
  // and index 88.
  f.date = days[days.size() > back ? days.size() - 1 - back : 0];
  f.time = 150000;
  return f;
}

std::vector<DywqCaseFixture> DywqCaseTable(const std::vector<int32_t>& stocks, const std::vector<int32_t>& days) {
  std::vector<DywqCaseFixture> table;
  for (uint8_t type : {0, 1}) {
    for (uint16_t code = 1; code <= kCaseCodeCount; ++code) table.push_back(DywqCaseOf(type, code, stocks, days));
  }
  return table;
}

std::string DywqCaseBody(uint16_t mode, const std::vector<std::string>& items, const std::vector<int32_t>& stocks,
                         const std::vector<int32_t>& days, const DywqCaseBars& bars) {
  if (items.empty()) return {};
  // A missing item reads as 0, so a request without a signal type counts as type 0.
  auto value = [&](size_t i) { return i < items.size() ? ParseInt(items[i]) : 0; };
  const int32_t kind = ParseInt(items[0], -1);
  if (kind == 77) {
    // "77,,held version,0,0": the table when the client's is older.
    if (value(2) >= kDywqCaseTableVersion || stocks.empty()) {
      const char ext = static_cast<char>(kind);
      return EncodeRecordBody(kHistoryBodyVersion, mode, 0, 0, std::string_view(&ext, 1), {});
    }
    std::string records;
    uint16_t count = 0;
    for (const DywqCaseFixture& f : DywqCaseTable(stocks, days)) {
      records += CaseRecord(f.type, f.code, f.stock, f.period, f.days, f.date, f.time);
      ++count;
    }
    // The closing record has code 0 and carries the version in its date field; with it the table
    // is 399 records long.
    records += CaseRecord(0, 0, 0, 0, 0, kDywqCaseTableVersion, 0);
    ++count;
    const char ext = static_cast<char>(kind);
    return EncodeRecordBody(kHistoryBodyVersion, mode, count, kCaseRecordSize, std::string_view(&ext, 1), records);
  }
  if (kind == 76) {
    // "76,code,from,from,0,signal type,0": the period hints of the stock.
    const int32_t stock = ParseInt(items.size() > 1 ? items[1] : std::string());
    const int32_t type = value(5);
    const char ext = static_cast<char>(kind);
    if (stock <= 0 || (type != 0 && type != 1)) {
      return EncodeRecordBody(kHistoryBodyVersion, mode, 0, 0, std::string_view(&ext, 1), {});
    }
    std::string records;
    uint16_t count = 0;
    for (const DywqPeriodHintFixture& f : DywqPeriodHints(stock, static_cast<uint8_t>(type), days)) {
      records += PeriodHintRecord(f.date, f.text);
      ++count;
    }
    // Written even when no day has a hint, with the stock in the place of the date.
    records += PeriodHintRecord(stock, type == 0 ? "HIGH" : "LOW");
    ++count;
    return EncodeRecordBody(kHistoryBodyVersion, mode, count, kPeriodHintSize, std::string_view(&ext, 1), records);
  }
  if (kind == 78) {
    // "78,code,date,date,50,period,days,time,1"
    const int32_t stock = ParseInt(items.size() > 1 ? items[1] : std::string());
    const int32_t date = value(2);
    const int32_t period = value(5), day_count = value(6), time = value(7);
    const char ext = static_cast<char>(kind);
    std::vector<QuoteBar> found;
    if (stock > 0 && date > 0 && bars) {
      // The case day's index among the trading days, then ten days on.
      int32_t last = date;
      for (size_t k = 0; k < days.size(); ++k) {
        if (days[k] != date) continue;
        // Near the newest day the end is clipped to the last day, while the count asked for stays
        // 41, so the bars reach further back. A date that is not a trading day is itself the end.
        last = days[std::min(days.size() - 1, k + kCaseBarsAfter)];
        break;
      }
      found = bars(stock, last, kCaseBarsBefore + kCaseBarsAfter + 1);
    }
    if (found.empty()) return EncodeRecordBody(kHistoryBodyVersion, kCaseBarMode, 0, 0, std::string_view(&ext, 1), {});
    std::string records;
    for (const QuoteBar& b : found) {
      records += LeI32(b.date) + LeI32(b.time) + LeI32(b.prev_close) + LeI32(b.open) + LeI32(b.high) + LeI32(b.low) +
                 LeI32(b.close) + LeI64(b.volume) + LeI64(b.amount);
    }
    // The trailer keys the bars: date, time, code, period, day count.
    std::string trailer = LeI32(date) + LeI32(time) + LeI32(0) + LeI32(stock) +
                          std::string(1, static_cast<char>(period)) + std::string(3, '\0') + LeI32(day_count);
    // The fields take 24 bytes; the zeros bring the trailer to a full record of 44, so it can be
    // counted with the bars.
    trailer.resize(kCaseBarSize, '\0');
    records += trailer;
    return EncodeRecordBody(kHistoryBodyVersion, kCaseBarMode, static_cast<uint16_t>(found.size() + 1), kCaseBarSize,
                            std::string_view(&ext, 1), records);
  }
  return {};
}

}  // namespace qa::test
