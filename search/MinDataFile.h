// Minute data files of the life/death statistics: 48-byte minute records of
// the 5, 10, 15, 30 and 60 minute periods, either in per-date files of the
// minute folder ("Min/<date>.05m", every stock of that date) or, once split,
// in per-stock files ("Min/Stk/M05/<code>.05m", one stock, every date).
//
//   record: code, date yyyymmdd, time hhnnss, previous close, open, high,
//           low, close (int32; prices x1000), volume, amount (int64)
//
// A file whose size is no whole number of records is skipped and logged.
// The reader holds no state: any thread; the split writes files and is for
// one caller at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/StockType.h"

namespace qa::search {

struct RMinuteRecord {
  int32_t code = 0;
  int32_t date = 0;
  int32_t time = 0;
  int32_t prev_close = 0;
  int32_t open = 0;
  int32_t high = 0;
  int32_t low = 0;
  int32_t close = 0;
  int64_t volume = 0;
  int64_t amount = 0;
  bool operator==(const RMinuteRecord&) const = default;
};
inline constexpr size_t kMinuteRecordSize = 8 * 4 + 2 * 8;  // eight int32, volume, amount
static_assert(kMinuteRecordSize == 48);

void EncodeMinuteRecord(const RMinuteRecord& r, std::string& out);
// False on short input; `in` advances by one record on success.
[[nodiscard]] bool DecodeMinuteRecord(std::string_view& in, RMinuteRecord& r);
// The zero-filled day record of a minute record: code, key date, time and
// the base section.
void MinuteToDayRecord(const RMinuteRecord& m, RDataRecord_STK_DAY& d);

// The per-date names of the walk: the names (without extension) sorted as
// text, taken only when their number (0 when not a number) is above the
// last one taken.
std::vector<std::string> TakenDateNames(std::vector<std::string> names);

class TDataFile_Min_STK {
 public:
  // `root`: the program folder (tests give their own).
  explicit TDataFile_Min_STK(std::string root);
  TDataFile_Min_STK();

  std::string MinuteFolder() const;  // root + "Min/"
  std::string StockFolder() const;   // + "Stk/"
  // + "M05/" .. "M60/" for periods 4..8; "" for any other period.
  std::string PeriodFolder(uint8_t period) const;
  // ".05m" .. ".60m" for periods 4..8; "" for any other period.
  static std::string_view Extension(uint8_t period);

  // Appends to `out` the stock's records of the period: from its per-stock
  // file when the per-stock folder exists (the per-date files are then never
  // read), else from the per-date files in date order. The first fallback of
  // a reader logs once that the minute files are not split.
  void LoadStock(int32_t code, uint8_t period, TDayList& out) const;
  // Builds the per-stock files of the five periods from the per-date files:
  // a stock's file is recreated by its first date file and appended to from
  // the later ones; the records of one date file go to each stock's file
  // together, however they are ordered in it. False when the minute folder is missing or a file
  // could not be written (logged).
  bool SplitDateFiles() const;

 private:
  std::vector<std::string> DateFiles(uint8_t period) const;
  std::string root_;
  mutable bool fallback_logged_ = false;
};

}  // namespace qa::search
