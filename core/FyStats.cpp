/*
 * Keeps the statistics tables in memory and mirrors them in files. Records from a file or a caller
 * enter through Merge, which places them by LowerBound in the order of period key, then date.
 * Loading decodes whole records and merges each by period, so the order and repeats in a file need
 * not match the table; saving writes the list as it stands. The tables sit in one static array
 * indexed by period, and their file paths come from ProgramPath, so the program folder must be
 * known before loading or saving.
 */
#include "core/FyStats.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>
#include <memory>

#include "core/Log.h"
#include "core/Period.h"
#include "platform/Coding.h"
#include "platform/Files.h"

namespace qa {
namespace {

// Indexed by the kFyPeriod constants, so the order must stay day, week, month.
constexpr std::string_view kFileNames[kFyPeriodCount] = {"RodoStat.dat", "RodoStatw.dat", "RodoStatm.dat"};

void LogLoadError(std::string_view reason, const std::string& path) {
  std::string text = "LoadData错误: ";
  text += reason;
  text += ' ';
  text += path;
  WriteLogNotify(text, true);
}

}  // namespace

bool TFyStatRecord::DecodeFrom(ByteReader& r) {
  if (r.remaining() < kSize) {
    (void)r.Skip(kSize);  // fails the reader
    return false;
  }
  // Decoded into a temporary, so a failed read leaves this record as it was.
  TFyStatRecord v;
  bool ok = r.GetI32(v.date) && r.GetU16(v.square_total) && r.GetU16(v.circle_total);
  for (uint16_t& n : v.squares) ok = ok && r.GetU16(n);
  for (uint16_t& n : v.circles) ok = ok && r.GetU16(n);
  if (ok) *this = v;
  return ok;
}

void TFyStatRecord::EncodeTo(ByteWriter& w) const {
  w.PutI32(date);
  w.PutU16(square_total);
  w.PutU16(circle_total);
  for (uint16_t n : squares) w.PutU16(n);
  for (uint16_t n : circles) w.PutU16(n);
}

std::string_view FyStatFileName(int period_index) {
  if (period_index < 0 || period_index >= kFyPeriodCount) return {};
  return kFileNames[period_index];
}

// ---- TFyStatistic -----------------------------------------------------------------

int32_t TFyStatistic::PeriodKey(int32_t date) const {
  switch (period_index_) {
    case kFyPeriodWeek: return WeekNumberOfYmd(date);
    // Dropping the two day digits turns yyyymmdd into yyyymm.
    case kFyPeriodMonth: return date / 100;
    default: return date;
  }
}

bool TFyStatistic::Less(const TFyStatRecord& a, int32_t key_b, int32_t date_b) const {
  const int32_t key_a = PeriodKey(a.date);
  return key_a != key_b ? key_a < key_b : a.date < date_b;
}

size_t TFyStatistic::LowerBound(int32_t key, int32_t date) const {
  // Only the date travels as the search value; the key comes in through the capture, which lets
  // Merge pair a key with a date that is not a real one.
  auto it = std::lower_bound(records_.begin(), records_.end(), date,
                             [&](const TFyStatRecord& r, int32_t d) { return Less(r, key, d); });
  return static_cast<size_t>(it - records_.begin());
}

const TFyStatRecord* TFyStatistic::FindByKey(int32_t date) const {
  const size_t i = LowerBound(PeriodKey(date), date);
  // LowerBound may land on a later record or the end, hence both tests.
  return i < records_.size() && records_[i].date == date ? &records_[i] : nullptr;
}

void TFyStatistic::InsertSorted(const TFyStatRecord& record) {
  const size_t i = LowerBound(PeriodKey(record.date), record.date);
  records_.insert(records_.begin() + static_cast<std::ptrdiff_t>(i), record);
}

void TFyStatistic::Merge(const TFyStatRecord& record, bool by_period) {
  const int32_t key = PeriodKey(record.date);
  if (by_period) {
    // The first record of the key: (key, INT32_MIN) sorts before all of them.
    const size_t i = LowerBound(key, std::numeric_limits<int32_t>::min());
    // Say the period holds one record dated 3: an incoming 5 replaces it, another 3 overwrites it
    // in place, and a 2 is dropped.
    if (i < records_.size() && PeriodKey(records_[i].date) == key) {
      if (record.date < records_[i].date) return;  // an earlier day never replaces a later one
      if (record.date == records_[i].date) {
        records_[i] = record;
        return;
      }
      // The new date may sort after other records of the key.
      records_.erase(records_.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // Searches again, because the erase shifted the indexes and `i` was found for the start of the
    // period, not for this date.
    InsertSorted(record);
    return;
  }
  const size_t i = LowerBound(key, record.date);
  if (i < records_.size() && records_[i].date == record.date) {
    records_[i] = record;
    return;
  }
  // `i` is already the sorted place for this key and date, so no second search is needed.
  records_.insert(records_.begin() + static_cast<std::ptrdiff_t>(i), record);
}

void TFyStatistic::MergeRecords(std::span<const TFyStatRecord> records, bool by_period) {
  for (const TFyStatRecord& r : records) Merge(r, by_period);
}

bool TFyStatistic::LoadFromFile(const std::string& path) {
  // Cleared before anything can fail, so after a read error the table is empty rather than holding
  // old records.
  Clear();
  if (!FileExists(path)) return true;
  std::string bytes;
  LockedFile file;
  if (!file.Open(path, OpenMode::kRead)) {
    LogLoadError(file.error(), path);
    return false;
  }
  const int64_t size = file.Size();
  // Tested before the cast below, which would turn a negative size into a huge one.
  if (size < 0) {
    LogLoadError("cannot size the file", path);
    return false;
  }
  bytes.resize(static_cast<size_t>(size));
  if (!file.ReadExact({reinterpret_cast<uint8_t*>(bytes.data()), bytes.size()})) {
    LogLoadError(file.error(), path);
    return false;
  }
  file.Close();
  // A file of 60 bytes holds two records of 28 and a tail of 4; only the first 56 bytes are
  // decoded.
  const size_t tail = bytes.size() % TFyStatRecord::kSize;
  if (tail != 0) {
    WriteLogNotify(ExtractFileName(path) + "文件末尾" + std::to_string(tail) + "字节不足一条记录,已忽略", true);
  }
  // The view points into `bytes`, which must stay unchanged until the loop ends.
  ByteReader r(std::string_view(bytes).substr(0, bytes.size() - tail));
  // An upper bound: records sharing a period leave fewer entries.
  records_.reserve(bytes.size() / TFyStatRecord::kSize);
  TFyStatRecord rec;
  while (!r.empty() && rec.DecodeFrom(r)) Merge(rec, true);
  return true;
}

bool TFyStatistic::SaveToFile(const std::string& path) const {
  // The whole content is built in memory first, so the file is replaced in one step.
  std::string bytes;
  bytes.reserve(records_.size() * TFyStatRecord::kSize);
  ByteWriter w(bytes);
  for (const TFyStatRecord& r : records_) r.EncodeTo(w);
  if (ReplaceFileAtomic(path, bytes)) return true;
  WriteLogNotify("SaveData错误: cannot replace the file " + path, true);
  return false;
}

// ---- process-wide tables ------------------------------------------------------------

namespace {

std::array<TFyStatistic, kFyPeriodCount>& Tables() {
  // Built on the first call, so use does not depend on the initialization order of other globals.
  // Each table's position must equal its period index.
  static std::array<TFyStatistic, kFyPeriodCount> tables = {
      TFyStatistic(kFyPeriodDay), TFyStatistic(kFyPeriodWeek), TFyStatistic(kFyPeriodMonth)};
  return tables;
}

}  // namespace

TFyStatistic* GetFyStatistic(int period_index) {
  if (period_index < 0 || period_index >= kFyPeriodCount) return nullptr;
  return &Tables()[static_cast<size_t>(period_index)];
}

TFyStatistic& DefaultFyStatistic() { return Tables()[kFyPeriodDay]; }

void LoadFyTables() {
  // A table that fails to load has logged the reason itself and does not keep the others from
  // loading.
  for (int i = 0; i < kFyPeriodCount; ++i) {
    (void)Tables()[static_cast<size_t>(i)].LoadFromFile(ProgramPath(FyStatFileName(i)));
  }
}

bool SaveFyTable(int period_index) {
  const TFyStatistic* table = GetFyStatistic(period_index);
  // Also guards the file name: a bad index would give an empty one.
  if (table == nullptr) return false;
  return table->SaveToFile(ProgramPath(FyStatFileName(period_index)));
}

}  // namespace qa
