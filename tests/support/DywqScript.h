// The DYWQ signal answers of the quote test server: signal lists of a type
// (frame 202, fixed rows, or JSON text in GBK when the request asks for it),
// the signal items of a stock (frame 212, fixed 11-byte rows, or JSON for
// the all-periods form), the hint table newer than the client's (frame 208),
// and the statistics version and data (frames 247, 248: one data frame per
// kind, 1 then 2). Answers echo the request's mode and extension, but for
// the signal lists, which always come back as answers (mode 1). Bodies are
// built here, independently of the client's encoders.
//
// Threads: the setters take a lock; handlers run on the server thread. The
// script must outlive the server's use of its handlers.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/QuoteTestServer.h"

namespace qa::test {

class DywqScript {
 public:
  struct Row {
    int32_t code = 0;
    uint8_t date_type = 0;
    int32_t date_days = 0;
    int32_t date = 0;
    int32_t time = 0;
    uint8_t sign = 1;
    int32_t value = 1;
    // The trade outcome and label columns of the JSON lists (sent only
    // when some row of the list sets one).
    int32_t first_time = 0;
    int32_t sell_date = 0;
    int32_t sell_time = 0;
    std::string sell_profit{};
    std::string total_profit{};
    std::string day_profit{};
    std::string label_text{};
    bool HasOutcome() const {
      return first_time != 0 || sell_date != 0 || !sell_profit.empty() || !total_profit.empty() ||
             !day_profit.empty() || !label_text.empty();
    }
  };
  struct Options {
    bool fixed_lists = false;  // frame 202 in fixed rows even when JSON is asked for
  };

  DywqScript() = default;
  // Installs the handlers of the five frames on server. Does not start it.
  explicit DywqScript(QuoteTestServer& server);
  DywqScript(QuoteTestServer& server, Options options);

  void SetSignals(uint8_t type, std::vector<Row> rows);
  // The items of a stock: Row.code is the stock, date_type/date_days the
  // period (the all-periods form answers every period).
  void SetItems(uint8_t type, std::vector<Row> rows);
  // Records of 403 bytes: type, entry number, 400 text bytes (GBK).
  void SetHintTable(int32_t version, std::vector<std::string> records);
  // Adds records to the table (same version).
  void AddHintRecords(std::vector<std::string> records);
  void SetStatistics(int32_t version, std::string high_image, std::string low_image);

  // The encoded reply frames to one request payload of a command.
  std::vector<std::string> Answer(uint8_t command, std::string_view payload) const;

 private:
  std::vector<std::string> AnswerList(std::string_view payload) const;
  std::vector<std::string> AnswerItems(std::string_view payload) const;
  std::vector<std::string> AnswerHints(std::string_view payload) const;

  Options options_;
  mutable std::mutex mu_;
  std::map<uint8_t, std::vector<Row>> signals_;
  std::map<uint8_t, std::vector<Row>> items_;
  int32_t hint_version_ = 0;
  std::vector<std::string> hints_;
  int32_t stat_version_ = 0;
  std::string high_image_, low_image_;
};

// A statistics image of one signal kind: levels 1..levels, each with five
// day spans (1-5 days) of four ranges (0, 2, 5 and 8 percent); the values
// follow from the kind, the level and the span. Built here, independently of
// the client's reader.
std::string DywqStatisticsImage(int kind, int levels);

// A 403-byte hint record.
std::string DywqHintRecord(uint8_t type, uint16_t number, std::string_view gbk_text);

}  // namespace qa::test
