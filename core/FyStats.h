// 方圆 statistics tables: for every trading day, week and month, how many
// stocks show a square (方) or a circle (圆) figure and at which level.
//
// Three process-wide tables, one per period (0 day, 1 week, 2 month), each
// mirrored in a file of the program folder: "RodoStat.dat", "RodoStatw.dat",
// "RodoStatm.dat" (the table's records in list order, 28 bytes each, no
// header, not scrambled). A table keeps its records in ascending order of
// their period key, one record per key: the day table keys by date, the week
// table by the week number (WeekNumberOfYmd of core/Period.h), the month table by
// yyyymm. A later record of the same period replaces an earlier one.
//
// GUI thread only (start-up, reply handlers, windows): no locks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/StockType.h"

namespace qa {

class ByteReader;
class ByteWriter;

inline constexpr int kFyPeriodDay = 0;
inline constexpr int kFyPeriodWeek = 1;
inline constexpr int kFyPeriodMonth = 2;
inline constexpr int kFyPeriodCount = 3;

// One element of TFyStats; the same layout in the statistics reply body and
// in the table files.
struct TFyStatRecord {
  int32_t date = 0;             // yyyymmdd: the day, or a day of the week or month
  uint16_t square_total = 0;
  uint16_t circle_total = 0;
  uint16_t squares[5] = {};     // squares of level 1 to 5
  uint16_t circles[5] = {};     // circles of level 1 to 5

  static constexpr size_t kSize = 4 + 2 + 2 + 5 * 2 + 5 * 2;
  [[nodiscard]] bool DecodeFrom(ByteReader& r);
  void EncodeTo(ByteWriter& w) const;
  bool operator==(const TFyStatRecord&) const = default;
};
static_assert(TFyStatRecord::kSize == kFyStatsRecordSize, "statistics record size");

using TFyStats = std::vector<TFyStatRecord>;

// The file name of a period's table, relative to the program folder; "" for
// an index outside 0..2.
std::string_view FyStatFileName(int period_index);

class TFyStatistic {
 public:
  explicit TFyStatistic(int period_index) : period_index_(period_index) {}

  int PeriodIndex() const { return period_index_; }
  // The record's key in this table (see the file comment).
  int32_t PeriodKey(int32_t date) const;

  size_t Count() const { return records_.size(); }
  // REQUIRES: index < Count(). The reference lives until the next change.
  const TFyStatRecord& Items(size_t index) const { return records_[index]; }
  const TFyStats& Records() const { return records_; }

  // The record whose date equals `date` exactly (not another day of the same
  // period); nullptr when there is none. Valid until the next change.
  const TFyStatRecord* FindByKey(int32_t date) const;

  // Merges each record in order. With by_period a record replaces the stored
  // one of the same period key when its date is not earlier; without it, the
  // stored record of the same date. A record with no match is inserted at its
  // sorted place.
  void MergeRecords(std::span<const TFyStatRecord> records, bool by_period);
  void Merge(const TFyStatRecord& record, bool by_period);
  void Clear() { records_.clear(); }

  // Clears the table and merges (by period) the whole records of the file in
  // file order; a trailing part shorter than a record is ignored and logged.
  // A missing file leaves the table empty (true). A read error is logged
  // ("LoadData错误: <reason> <path>") and gives false.
  bool LoadFromFile(const std::string& path);
  // Replaces the file (atomically) by the table's records. A failure is
  // logged ("SaveData错误: <reason> <path>") and gives false; the table and
  // the old file stay as they were.
  bool SaveToFile(const std::string& path) const;

 private:
  // Sorted by (period key, date): with one record per key this is the key
  // order; the date breaks ties left by merges without by_period.
  bool Less(const TFyStatRecord& a, int32_t key_b, int32_t date_b) const;
  // Index of the first record not before (key, date).
  size_t LowerBound(int32_t key, int32_t date) const;
  void InsertSorted(const TFyStatRecord& record);

  int period_index_;
  TFyStats records_;
};

// The process-wide table of a period; nullptr for an index outside 0..2.
// The tables are made on first use and live until the program ends.
TFyStatistic* GetFyStatistic(int period_index);
// The day table.
TFyStatistic& DefaultFyStatistic();
// Loads the three tables (day, week, month) from their files in the program
// folder. Called at start-up once the program folder is set.
void LoadFyTables();
// Writes the table of the period to its file; false for a bad index or a
// failure (logged).
bool SaveFyTable(int period_index);

}  // namespace qa
