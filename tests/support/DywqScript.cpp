/*
 * Plays the server side of five request commands from data that a test sets. The constructor hooks
 * Answer to the server, and Answer picks a branch by command that reads the stored data and wraps
 * it in frames. Setters and answers share one mutex, so data can be replaced between requests and
 * later answers use it. Signal lists and items are separate stores, and a type without data gets
 * an empty list and not silence. The handlers hold the script's address, so it must outlive the
 * server's use of them.
 */
#include "tests/support/DywqScript.h"

#include "platform/Text.h"
#include "tests/support/WireBytes.h"

namespace qa::test {

namespace {

// A bound of 0 or less is open, so 0, 0 lets any date pass; both ends are inclusive.
bool InRange(int32_t date, int32_t first, int32_t last) {
  return (first <= 0 || date >= first) && (last <= 0 || date <= last);
}
std::string ExBody(uint16_t version, uint16_t mode, uint32_t count, uint16_t size, std::string_view ext,
                   std::string_view data) {
  // The header is 12 bytes and its count has 32 bits, so it can also hold a JSON text's byte
  // length.
  return Le16(version) + Le16(mode) + Le32(count) + Le16(size) + Le16(static_cast<uint16_t>(ext.size())) +
         std::string(ext) + std::string(data);
}
std::string Q(int64_t v) { return "\"" + std::to_string(v) + "\""; }

}  // namespace

std::string DywqHintRecord(uint8_t type, uint16_t number, std::string_view gbk_text) {
  std::string text(gbk_text.substr(0, 400));
  text.resize(400, '\0');
  return std::string(1, static_cast<char>(type)) + Le16(number) + text;
}

std::string DywqStatisticsImage(int kind, int levels) {
  constexpr int kSpans = 5;
  constexpr int32_t kRanges[] = {0, 2, 5, 8};
  // Three counts lead the image, then each level takes 8 bytes and five spans of 60, so the size
  // is 12 + 308 * levels.
  std::string out = LeI32(kSpans) + LeI32(4) + LeI32(levels);
  for (int level = 1; level <= levels; ++level) {
    out += LeI32(level) + LeI32(50 + (level * 7 + kind * 13) % 50);
    for (int span = 1; span <= kSpans; ++span) {
      out += LeI32(span);
      for (int32_t range : kRanges) {
        // Stays within 0..999: level 1, span 1, range 0 and kind 0 give 390, and the number
        // written after it is half the rest, 305.
        const int32_t rise = (300 + level * 37 + span * 53 + range * 11 + kind * 17) % 1000;
        out += LeI32(range) + LeI32(rise) + LeI32((1000 - rise) / 2);
      }
      out += LeI32((level + span) % 9) + LeI32((level * 2 + span) % 9);
    }
  }
  return out;
}

DywqScript::DywqScript(QuoteTestServer& server) : DywqScript(server, Options{}) {}

DywqScript::DywqScript(QuoteTestServer& server, Options options) : options_(options) {
  for (uint8_t command : {uint8_t{202}, uint8_t{212}, uint8_t{208}, uint8_t{247}, uint8_t{248}}) {
    server.SetHandler(command,
                      [this, command](Session&, const ReceivedFrame& f) { return Answer(command, f.payload); });
  }
}

void DywqScript::SetSignals(uint8_t type, std::vector<Row> rows) {
  std::lock_guard lock(mu_);
  signals_[type] = std::move(rows);
}
void DywqScript::SetItems(uint8_t type, std::vector<Row> rows) {
  std::lock_guard lock(mu_);
  items_[type] = std::move(rows);
}
void DywqScript::SetHintTable(int32_t version, std::vector<std::string> records) {
  std::lock_guard lock(mu_);
  hint_version_ = version;
  hints_ = std::move(records);
}
// Leaves the version alone, so a client that already holds it gets no answer even though the table
// grew.
void DywqScript::AddHintRecords(std::vector<std::string> records) {
  std::lock_guard lock(mu_);
  for (std::string& r : records) hints_.push_back(std::move(r));
}
void DywqScript::SetStatistics(int32_t version, std::string high_image, std::string low_image) {
  std::lock_guard lock(mu_);
  stat_version_ = version;
  high_image_ = std::move(high_image);
  low_image_ = std::move(low_image);
}

std::vector<std::string> DywqScript::Answer(uint8_t command, std::string_view payload) const {
  switch (command) {
    case 202:
      return AnswerList(payload);
    case 212:
      return AnswerItems(payload);
    case 208:
      return AnswerHints(payload);
    case 247: {
      std::lock_guard lock(mu_);
      return {EncodeFrame(247, LeI32(stat_version_))};
    }
    case 248: {
      std::lock_guard lock(mu_);
      // The explicit length 4 keeps the zero bytes, where a plain C string would end after its
      // first byte.
      return {EncodeFrame(248, std::string("\x01\0\0\0", 4) + LeI32(static_cast<int32_t>(high_image_.size())) +
                                   high_image_),
              EncodeFrame(248, std::string("\x02\0\0\0", 4) + LeI32(static_cast<int32_t>(low_image_.size())) +
                                   low_image_)};
    }
    default:
      return {};
  }
}

// Request: ex header (12), type u8, first i32, last i32, force u8, mark i32.
std::vector<std::string> DywqScript::AnswerList(std::string_view p) const {
  if (p.size() < 26) return {};
  // The client asks in mode 0; the list comes back as an answer (mode 1),
  // which the client gives the type's result window (mode 0 is what the
  // server pushes, for the main window).
  const uint16_t mode = 1;
  const uint8_t type = LeU8At(p, 12);
  const int32_t first = LeI32At(p, 13), last = LeI32At(p, 17), mark = LeI32At(p, 22);
  const std::string_view ext = p.substr(12, 14);
  std::vector<Row> rows;
  {
    // Rows are copied under the lock, so the encoding below runs without holding it.
    std::lock_guard lock(mu_);
    auto it = signals_.find(type);
    if (it != signals_.end()) {
      for (const Row& r : it->second)
        if (InRange(r.date, first, last)) rows.push_back(r);
    }
  }
  if (mark == 99 && !options_.fixed_lists) {
    bool outcome = false;
    // One row with an outcome widens the table for the whole reply, since the JSON names its
    // fields once for the rows together.
    for (const Row& r : rows) outcome = outcome || r.HasOutcome();
    std::string json = outcome
                           ? R"({"Field":["StockCode","DateType","DateDays","ReportDate","ReportTime","SignalSign",)"
                             R"("SignalValue","FirstTime","SellDate","SellTime","SellProfit","TotalProfit","DayProfit",)"
                             R"("ShowSignalValue"],"Data":[)"
                           : R"({"Field":["StockCode","DateType","DateDays","ReportDate","ReportTime","SignalSign",)"
                             R"("SignalValue"],"Data":[)";
    // Texts go in unescaped, so a row's strings must hold no quote or backslash.
    auto text = [](const std::string& t) { return "\"" + t + "\""; };
    for (size_t i = 0; i < rows.size(); ++i) {
      const Row& r = rows[i];
      json += (i ? "," : "") + ("[" + Q(r.code) + "," + Q(r.date_type) + "," + Q(r.date_days) + "," + Q(r.date) +
                                "," + Q(r.time) + "," + Q(r.sign) + "," + Q(r.value));
      if (outcome) {
        json += "," + Q(r.first_time) + "," + Q(r.sell_date) + "," + Q(r.sell_time) + "," + text(r.sell_profit) + "," +
                text(r.total_profit) + "," + text(r.day_profit) + "," + text(r.label_text);
      }
      json += "]";
    }
    json += "]}";
    // Converted before the length is taken: the count below is in bytes of the GBK text, which
    // differs from the UTF-8 length once a label holds Chinese.
    std::string gbk = Utf8ToGbk(json);
    std::string reply_ext(ext);
    return {EncodeFrame(202, ExBody(2, mode, static_cast<uint32_t>(gbk.size()), 1, reply_ext, gbk))};
  }
  std::string data;
  for (const Row& r : rows) {
    // A row is 4 + 1 + 1 + 4 + 1 + 1 + 4 + 2 = 18 bytes. Outcomes and label texts have no place
    // here, and the day count is cut to one byte.
    data += LeI32(r.code) + std::string(1, static_cast<char>(r.date_type)) +
            std::string(1, static_cast<char>(r.date_days)) + LeI32(r.time) + std::string(1, static_cast<char>(r.sign)) +
            std::string(1, '\0') + LeI32(r.date) + Le16(static_cast<uint16_t>(r.value));
  }
  std::string reply_ext(ext);
  // Offset 10 of the extension is the mark, at offset 22 of the request. Zero in its place sets
  // this reply apart from the JSON one, which keeps 99.
  reply_ext.replace(10, 4, LeI32(0));
  return {EncodeFrame(202, ExBody(2, mode, static_cast<uint32_t>(rows.size()), 18, reply_ext, data))};
}

// Request: ex header (12), type, period, days, code, first, second, third
// i16, mark i32, all-periods u8, form u8.
std::vector<std::string> DywqScript::AnswerItems(std::string_view p) const {
  if (p.size() < 38) return {};
  const uint16_t mode = LeU16At(p, 2);
  const uint8_t type = LeU8At(p, 12), period = LeU8At(p, 13);
  const int32_t days = LeI32At(p, 14), code = LeI32At(p, 18), first = LeI32At(p, 22), second = LeI32At(p, 26);
  const bool all = LeU8At(p, 36) != 0;
  const std::string_view ext = p.substr(12, 26);
  std::vector<Row> rows;
  {
    std::lock_guard lock(mu_);
    auto it = items_.find(type);
    if (it != items_.end()) {
      for (const Row& r : it->second) {
        if (r.code != code || !InRange(r.date, first, second)) continue;
        // With all-periods set, the period and day count of the request are ignored, and the JSON
        // rows below name their own.
        if (!all && (r.date_type != period || r.date_days != days)) continue;
        rows.push_back(r);
      }
    }
  }
  if (all) {
    std::string json = R"({"Field":["ReportDate","ReportTime","SignalSign","SignalValue","DateType","DateDays"],"Data":[)";
    for (size_t i = 0; i < rows.size(); ++i) {
      const Row& r = rows[i];
      json += (i ? "," : "") + ("[" + Q(r.date) + "," + Q(r.time) + "," + Q(r.sign) + "," + Q(r.value) + "," +
                                Q(r.date_type) + "," + Q(r.date_days) + "]");
    }
    json += "]}";
    return {EncodeFrame(212, ExBody(3, mode, static_cast<uint32_t>(json.size()), 1, ext, json))};
  }
  std::string data;
  for (const Row& r : rows) {
    // A row is 4 + 4 + 1 + 2 = 11 bytes; the period is left out because it equals the one asked
    // for.
    data += LeI32(r.date) + LeI32(r.time) + std::string(1, static_cast<char>(r.sign)) +
            Le16(static_cast<uint16_t>(r.value));
  }
  return {EncodeFrame(212, ExBody(3, mode, static_cast<uint32_t>(rows.size()), 11, ext, data))};
}

// Request: record header (10) with a 4-byte extension: the held version.
std::vector<std::string> DywqScript::AnswerHints(std::string_view p) const {
  const int32_t held = LeI32At(p, 10);
  std::lock_guard lock(mu_);
  // No frame is sent when the client holds this version or a newer one, so a changed table needs a
  // higher version to reach it.
  if (hint_version_ <= held || hints_.empty()) return {};
  std::string data;
  for (const std::string& r : hints_) data += r;
  // The body states one record size, so the stored records must be exactly 403 bytes long, and
  // their count must fit 16 bits.
  return {EncodeFrame(208, RecordBodyOf(1, 0, static_cast<uint16_t>(hints_.size()), 403, LeI32(hint_version_), data))};
}

}  // namespace qa::test
