#include "core/files/HistoryFiles.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <map>
#include <mutex>
#include <tuple>

#include "core/Globals.h"
#include "core/Log.h"
#include "core/RecordTypes.h"
#include "core/Stock.h"
#include "core/StockCode.h"
#include "core/files/DataPaths.h"
#include "core/files/HistoryChecks.h"
#include "core/files/HistoryMerge.h"
#include "core/files/RecordFile.h"
#include "platform/Clock.h"
#include "platform/Coding.h"
#include "platform/Conventions.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "platform/Threads.h"

namespace qa {
namespace {

constexpr int kHistoryKinds[] = {1, 2, 3, 4, 5, 6, 8, 10, 11};
constexpr size_t kHeaderSize = 6;

// Header text of each record type's per-date files.
template <class R>
struct HistoryTraits;
template <>
struct HistoryTraits<RDataRecords_STK_ORG_K> {
  static constexpr std::string_view kHeader = "QABASE";
};
template <>
struct HistoryTraits<RDataRecords_STK_ZX_K> {
  static constexpr std::string_view kHeader = "QAZXSJ";
};
template <>
struct HistoryTraits<RDataRecords_STK_DX_K> {
  static constexpr std::string_view kHeader = "QADXSJ";
};
template <>
struct HistoryTraits<RDataRecords_STK_RSI_K> {
  static constexpr std::string_view kHeader = "QAFYSJ";
};
template <>
struct HistoryTraits<RDataRecords_STK_LEVEL_K> {
  static constexpr std::string_view kHeader = "QAYJJB";
};
template <>
struct HistoryTraits<RDataRecords_STK_DYWQ_GDD_K> {
  static constexpr std::string_view kHeader = "QAGDSJ";
};
template <>
struct HistoryTraits<RDataRecords_STK_BS_K> {
  static constexpr std::string_view kHeader = "QABSSJ";
};

template <class R>
auto KeyOf(const R& r) {
  return std::make_tuple(r.code, r.date);
}

template <class R>
bool StrictlyAscending(std::span<const R> recs) {
  for (size_t i = 1; i < recs.size(); ++i) {
    if (!(KeyOf(recs[i - 1]) < KeyOf(recs[i]))) return false;
  }
  return true;
}

// Sorts by code and date and keeps, of records with one key, the last given.
template <class R>
void Normalize(std::vector<R>& recs) {
  if (StrictlyAscending<R>(recs)) return;
  std::stable_sort(recs.begin(), recs.end(), [](const R& a, const R& b) { return KeyOf(a) < KeyOf(b); });
  size_t out = 0;
  for (size_t i = 0; i < recs.size(); ++i) {
    if (out > 0 && KeyOf(recs[out - 1]) == KeyOf(recs[i])) {
      recs[out - 1] = recs[i];
    } else {
      recs[out++] = recs[i];
    }
  }
  recs.resize(out);
}

// Two sorted, duplicate-free runs into one; on equal keys the new record wins.
template <class R>
void MergeRuns(std::span<const R> old_recs, std::span<const R> new_recs, std::vector<R>& out) {
  out.clear();
  out.reserve(old_recs.size() + new_recs.size());
  size_t i = 0;
  size_t j = 0;
  while (i < old_recs.size() && j < new_recs.size()) {
    const auto a = KeyOf(old_recs[i]);
    const auto b = KeyOf(new_recs[j]);
    if (a < b) {
      out.push_back(old_recs[i++]);
    } else {
      if (a == b) ++i;
      out.push_back(new_recs[j++]);
    }
  }
  out.insert(out.end(), old_recs.begin() + static_cast<std::ptrdiff_t>(i), old_recs.end());
  out.insert(out.end(), new_recs.begin() + static_cast<std::ptrdiff_t>(j), new_recs.end());
}

std::span<uint8_t> MutableBytes(std::string& s, size_t offset) {
  return {reinterpret_cast<uint8_t*>(s.data()) + offset, s.size() - offset};
}

// Unscrambles bytes[offset..] and decodes whole records from it.
template <class R>
bool DecodeScrambled(std::string& bytes, size_t offset, std::vector<R>& out) {
  std::span<uint8_t> area = MutableBytes(bytes, offset);
  XorRecords(area);
  out.resize(area.size() / R::kSize);
  ByteReader reader(area);
  for (R& rec : out) {
    if (!rec.DecodeFrom(reader)) {
      out.clear();
      return false;
    }
  }
  return true;
}

template <class R>
void EncodeScrambled(std::span<const R> records, std::string& out) {
  const size_t start = out.size();
  out.reserve(start + records.size() * R::kSize);
  ByteWriter writer(out);
  for (const R& rec : records) rec.EncodeTo(writer);
  XorRecords(MutableBytes(out, start));
}

// The merge of one record into a stock, by record type.
bool MergeOne(int, TStock& s, const RDataRecords_STK_ORG_K& r, uint8_t src, bool) {
  return s.MergeOrgRecord(r, src);
}
bool MergeOne(int, TStock& s, const RDataRecords_STK_ZX_K& r, uint8_t src, bool create) {
  return s.MergeZxRecord(r, src, create);
}
bool MergeOne(int, TStock& s, const RDataRecords_STK_DX_K& r, uint8_t src, bool create) {
  return s.MergeDxRecord(r, src, create);
}
bool MergeOne(int, TStock& s, const RDataRecords_STK_RSI_K& r, uint8_t src, bool create) {
  return s.MergeFyRecord(r, src, create);
}
bool MergeOne(int, TStock& s, const RDataRecords_STK_LEVEL_K& r, uint8_t src, bool create) {
  return s.MergeLevelRecord(r, src, create);
}
bool MergeOne(int kind, TStock& s, const RDataRecords_STK_DYWQ_GDD_K& r, uint8_t src, bool create) {
  return s.MergeHighLowRecord(r, src, kind, create);
}
bool MergeOne(int, TStock& s, const RDataRecords_STK_BS_K& r, uint8_t src, bool create) {
  return s.MergeBsRecord(r, src, create);
}

template <class R>
struct TypeTag {
  using Record = R;
};

// Calls f(TypeTag<R>{}) with the record type of the kind; false for kinds
// without history files.
template <class F>
bool VisitKind(int kind, F&& f) {
  switch (kind) {
    case day_kind::kRx: f(TypeTag<RDataRecords_STK_ORG_K>{}); return true;
    case day_kind::kZx: f(TypeTag<RDataRecords_STK_ZX_K>{}); return true;
    case day_kind::kDx: f(TypeTag<RDataRecords_STK_DX_K>{}); return true;
    case day_kind::kFy: f(TypeTag<RDataRecords_STK_RSI_K>{}); return true;
    case day_kind::kYjjb: f(TypeTag<RDataRecords_STK_LEVEL_K>{}); return true;
    case day_kind::kGddd:
    case day_kind::kGddw:
    case day_kind::kGddm: f(TypeTag<RDataRecords_STK_DYWQ_GDD_K>{}); return true;
    case day_kind::kZjlx: f(TypeTag<RDataRecords_STK_BS_K>{}); return true;
    default: return false;
  }
}

// The stock code a per-stock file's name gives (its name without extension,
// when that is all digits); 0 when the name gives none.
int32_t CodeOfStkFile(const std::string& path) {
  const std::string stem = ChangeFileExt(ExtractFileName(path), "");
  if (stem.empty() || stem.size() > 9 ||
      !std::all_of(stem.begin(), stem.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return 0;
  }
  return static_cast<int32_t>(std::stol(stem));
}

// Records logged one by one before the rest are only counted.
constexpr size_t kLoggedDamagedRecords = 10;

// The values of a record that damaged bytes give away: a base bar whose high
// lies below its low, or whose volume is negative. Other kinds hold no such
// pair.
template <class R>
bool PlausibleValues(const R&) {
  return true;
}
template <>
bool PlausibleValues(const RDataRecords_STK_ORG_K& r) {
  return r.base.high >= r.base.low && r.base.volume >= 0;
}

// A day bar's date must be a trading weekday of its exchange. Only the day
// line makes days; the other kinds fill days that exist (and the week and
// month kinds share their record with the day kind), so they keep theirs.
template <class R>
bool PlausibleDay(const R&) {
  return true;
}
template <>
bool PlausibleDay(const RDataRecords_STK_ORG_K& r) {
  return ExchangeTradesOn(r.code, r.date);
}

// A record that can belong to the file: a plausible date (below), (code !=
// 0) the file's stock and plausible values.
template <class R>
bool KeepRecord(const R& rec, int32_t code, const THistoryDateBounds& bounds) {
  return bounds.Holds(rec.code, rec.date) && PlausibleDay(rec) && (code == 0 || rec.code == code) &&
         PlausibleValues(rec);
}

// Drops the records that cannot belong to the file (KeepRecord). Each
// dropped record is logged with notify, the first few one by one, then a
// count. Such records come from damaged bytes; kept, they would live for
// ever beside the real ones, since a download never names them.
template <class R>
void DropDamagedRecords(const std::string& path, int32_t code, std::vector<R>& recs) {
  const THistoryDateBounds bounds = THistoryDateBounds::Today();
  size_t kept = 0;
  size_t dropped = 0;
  for (size_t i = 0; i < recs.size(); ++i) {
    const R& rec = recs[i];
    if (KeepRecord(rec, code, bounds)) {
      if (kept != i) recs[kept] = rec;
      ++kept;
      continue;
    }
    if (++dropped <= kLoggedDamagedRecords) {
      WriteLogNotify(ExtractFileName(path) + "文件记录错误:第" + std::to_string(i + 1) + "条,代码" +
                         std::to_string(rec.code) + ",日期" + std::to_string(rec.date) + ",已丢弃",
                     true);
    }
  }
  if (dropped == 0) return;
  recs.resize(kept);
  if (dropped > kLoggedDamagedRecords) {
    WriteLogNotify(ExtractFileName(path) + "文件共丢弃" + std::to_string(dropped) + "条错误记录", true);
  }
}

// ReadStkKFile with the reason of a failure: empty when the file is missing
// or empty, else what went wrong (with the path). True when the file was
// read, even when no valid record was left in it.
template <class R>
bool ReadStkKFileChecked(const std::string& path, std::vector<R>& out, std::string& error) {
  out.clear();
  std::string bytes;
  if (ReadRecordBytes(path, R::kSize, bytes, error) <= 0) return false;
  if (!DecodeScrambled(bytes, 0, out)) return false;
  DropDamagedRecords(path, CodeOfStkFile(path), out);
  return true;
}

// Scrambles and writes records, reporting the cause of a failure.
template <class R>
bool WriteStkKFileChecked(const std::string& path, std::span<const R> records, bool append, std::string& error) {
  std::string bytes;
  if (!ScrambleKRecords(records, bytes)) {
    error = "no records";
    return false;
  }
  std::lock_guard<CriticalSection> hold(GlobalDataLock());
  return WriteFileBuffer(path, AsBytes(bytes), append, error);
}

// Renames an unreadable file to "<path>.bad" (or .bad2, .bad3, ... when that
// is taken). Returns the new path, or "" when no rename succeeded.
std::string SetAside(const std::string& path) {
  for (int n = 1; n <= 100; ++n) {
    std::string aside = path + ".bad";
    if (n > 1) aside += std::to_string(n);
    if (FileExists(aside)) continue;
    return RenameFileAt(path, aside) ? aside : std::string();
  }
  return {};
}

}  // namespace

bool IsHistoryDate(int32_t ymd) {
  return ymd >= kFirstHistoryDate && ymd <= kLastHistoryDate &&
         conv::IsValidDate(ymd / 10000, ymd / 100 % 100, ymd % 100);
}

namespace {

std::mutex& LoadErrorsMu() {
  static std::mutex mu;
  return mu;
}
// (code, kind) -> "PATH: CAUSE"; only failed loads have an entry.
std::map<std::pair<int32_t, int>, std::string>& LoadErrors() {
  static std::map<std::pair<int32_t, int>, std::string> errors;
  return errors;
}

}  // namespace

std::string StkLoadError(int32_t code) {
  std::lock_guard<std::mutex> hold(LoadErrorsMu());
  auto& errors = LoadErrors();
  const auto it = errors.lower_bound({code, 0});
  return it != errors.end() && it->first.first == code ? it->second : std::string();
}

void SetStkLoadError(int32_t code, int kind, const std::string& error) {
  std::lock_guard<std::mutex> hold(LoadErrorsMu());
  auto& errors = LoadErrors();
  if (error.empty()) {
    if (!errors.empty()) errors.erase({code, kind});
  } else {
    errors[{code, kind}] = error;
  }
}

bool IsExchangeMarketCode(int32_t code) { return (code >= 1 && code <= 999999) || IsBjCode(code); }

bool ExchangeTradesOn(int32_t code, int32_t ymd) {
  if (!IsExchangeMarketCode(code)) return true;
  using namespace std::chrono;
  const year_month_day day{year{ymd / 10000}, month{static_cast<unsigned>(ymd / 100 % 100)},
                           std::chrono::day{static_cast<unsigned>(ymd % 100)}};
  const weekday wd{sys_days{day}};
  return wd != Sunday && (wd != Saturday || ymd < kFiveDayWeekDate);
}

THistoryDateBounds THistoryDateBounds::Today() {
  THistoryDateBounds b;
  b.last_date = DateToYmd(Now() + kFutureDays);
  return b;
}

bool THistoryDateBounds::Holds(int32_t code, int32_t ymd) const {
  if (!IsHistoryDate(ymd) || ymd > last_date) return false;
  return ymd >= kFirstExchangeDate || !IsExchangeMarketCode(code);
}

void XorRecords(std::span<uint8_t> bytes) {
  for (uint8_t& b : bytes) b ^= kScrambleByte;
}

std::string_view GetHistoryHeader(int kind) {
  std::string_view header;
  VisitKind(kind, [&](auto tag) { header = HistoryTraits<typename decltype(tag)::Record>::kHeader; });
  return header;
}

size_t HistoryRecordSize(int kind) {
  size_t size = 0;
  VisitKind(kind, [&](auto tag) { size = decltype(tag)::Record::kSize; });
  return size;
}

int KindOfHistoryFile(std::string_view file_name) {
  const std::string ext = LowerCase(ExtractFileExt(file_name));
  if (ext.empty()) return 0;
  for (int kind : kHistoryKinds) {
    if (GetHistoryExt(kind) == ext) return kind;
  }
  return 0;
}

// ---- per-kind operations ----------------------------------------------------

template <class R>
bool ReadStkKFile(const std::string& path, std::vector<R>& out) {
  std::string error;
  return ReadStkKFileChecked(path, out, error) && !out.empty();
}

template <class R>
bool ReadHistoryKFile(const std::string& path, std::vector<R>& out) {
  out.clear();
  uint8_t header[kHeaderSize];
  std::string bytes;
  const bool ok = ReadHeaderAndRecords(path, header, R::kSize, [&](int64_t count) -> uint8_t* {
    bytes.resize(static_cast<size_t>(count) * R::kSize);
    return reinterpret_cast<uint8_t*>(bytes.data());
  });
  if (!ok) return false;
  if (!DecodeScrambled(bytes, 0, out)) return false;
  DropDamagedRecords(path, 0, out);
  return true;
}

template <class R>
bool ScrambleKRecords(std::span<const R> records, std::string& out) {
  out.clear();
  if (records.empty()) return false;
  EncodeScrambled(records, out);
  return true;
}

template <class R>
bool WriteStkKFile(const std::string& path, std::span<const R> records, bool append) {
  std::string bytes;
  if (!ScrambleKRecords(records, bytes)) return false;
  std::lock_guard<CriticalSection> hold(GlobalDataLock());
  return WriteFileBuffer(path, AsBytes(bytes), append);
}

template <class R>
bool MergeSaveStkKFile(const std::string& path, std::span<const R> records, std::string* error) {
  std::string why;
  std::string& cause = error != nullptr ? *error : why;
  cause.clear();
  if (records.empty()) {
    cause = "no records";
    return false;
  }
  // The new records as one sorted run of valid records of the file's stock;
  // a copy only when they are not that already.
  std::vector<R> sorted;
  std::span<const R> fresh = records;
  const int32_t code = CodeOfStkFile(path);
  const THistoryDateBounds bounds = THistoryDateBounds::Today();
  const bool all_valid = std::all_of(records.begin(), records.end(),
                                     [code, &bounds](const R& r) { return KeepRecord(r, code, bounds); });
  if (!all_valid || !StrictlyAscending(records)) {
    sorted.assign(records.begin(), records.end());
    DropDamagedRecords(path, code, sorted);
    Normalize(sorted);
    fresh = sorted;
    if (fresh.empty()) {
      cause = "no valid records for " + path;
      return false;
    }
  }

  std::lock_guard<CriticalSection> hold(GlobalDataLock());
  const int64_t size = FileSize(path);
  // Missing: the new records become the file. Empty: appended, so the file
  // holds exactly them.
  if (size <= 0) return WriteStkKFileChecked(path, fresh, size == 0, cause);

  std::vector<R> old_recs;
  if (!ReadStkKFileChecked(path, old_recs, cause)) {
    if (!FileExists(path)) return WriteStkKFileChecked(path, fresh, false, cause);
    if (size % static_cast<int64_t>(R::kSize) != 0) {
      // Damaged beyond our reading: keep its bytes for inspection under
      // another name and start the file afresh with the new records.
      const std::string aside = SetAside(path);
      if (aside.empty()) {
        cause = "damaged file cannot be renamed aside (" + path + ")";
        WriteLogNotify(ExtractFileName(path) + "文件长度错误，无法改名，新数据未保存", true);
        return false;
      }
      WriteLogNotify(ExtractFileName(path) + "文件长度错误，已改名为" + ExtractFileName(aside), true);
      return WriteStkKFileChecked(path, fresh, false, cause);
    }
    // Locked or unreadable: overwriting it would lose what it holds.
    if (cause.empty()) cause = "cannot read " + path;
    WriteLogNotify(ExtractFileName(path) + "文件无法读取，新数据未合并:" + cause, true);
    return false;
  }
  // Rewritten even when nothing new is in it: damaged records dropped on
  // reading leave the file for good.
  Normalize(old_recs);
  std::vector<R> merged;
  MergeRuns<R>(old_recs, fresh, merged);
  return WriteStkKFileChecked<R>(path, merged, false, cause);
}

template <class R>
bool WriteHistoryKFile(const std::string& path, std::span<const R> records, bool append) {
  if (records.empty()) return false;
  std::string bytes;
  if (!append) bytes.assign(HistoryTraits<R>::kHeader);
  EncodeScrambled(records, bytes);
  // Header and records in one buffer: a new file is replaced whole.
  std::lock_guard<CriticalSection> hold(GlobalDataLock());
  return WriteFileBuffer(path, AsBytes(bytes), append);
}

template <class R>
void MergeKRecordsIntoStock(int kind, TStock* stock, std::span<const R> records, uint8_t source, bool create) {
  if (stock == nullptr) return;
  if constexpr (std::is_same_v<R, RDataRecords_STK_ORG_K>) {
    (void)kind;
    (void)create;
    stock->MergeOrgRecords(records, source);
  } else {
    for (const R& rec : records) (void)MergeOne(kind, *stock, rec, source, create);
  }
}

template <class R>
void MergeKRecordsIntoManager(int kind, const StockByCode& stocks, std::span<const R> records, uint8_t source,
                              bool create) {
  if (!stocks) return;
  TStock* last = nullptr;
  int32_t last_code = 0;
  for (const R& rec : records) {
    if (last == nullptr || rec.code != last_code) {
      last = stocks(rec.code);
      last_code = rec.code;
    }
    if (last != nullptr) (void)MergeOne(kind, *last, rec, source, create);
  }
}

template <class R>
bool KAllSameCode(std::span<const R> records) {
  if (records.empty()) return false;
  const int32_t code = records.front().code;
  return std::all_of(records.begin(), records.end(), [code](const R& r) { return r.code == code; });
}

template <class R>
bool KAllSameDate(std::span<const R> records) {
  if (records.empty()) return false;
  const int32_t date = records.front().date;
  return std::all_of(records.begin(), records.end(), [date](const R& r) { return r.date == date; });
}

template <class R>
THistoryRoute RouteHistoryReply(int kind, uint8_t mode, std::span<const R> records,
                                const THistoryReplyTargets& targets) {
  if (records.empty() || HistoryRecordSize(kind) != R::kSize) return THistoryRoute::kNothing;
  // A failed save is logged with its path and cause and told to the caller.
  const auto save_failed = [&targets](const std::string& path, const std::string& cause) {
    WriteLogNotify(ExtractFileName(path) + "文件保存失败:" + cause + " (" + path + ")", true);
    if (targets.save_failed) targets.save_failed(path, cause);
  };
  if (mode == 0 && KAllSameCode(records)) {
    const int32_t code = records.front().code;
    TStock* shown = targets.shown_stock ? targets.shown_stock(code) : nullptr;
    MergeKRecordsIntoStock(kind, shown, records, kSourceLocal, false);
    if (code > 0) {
      const std::string path = GetStkFileNameOfCode(kind, code);
      std::string cause;
      if (!MergeSaveStkKFile(path, records, &cause)) save_failed(path, cause);
    }
    return THistoryRoute::kOneStock;
  }
  if (mode == 1 && KAllSameDate(records) && records.front().date > 0) {
    const std::string date = std::to_string(records.front().date);
    const std::string path = GetHistoryFileName(kind, date);
    std::string bytes(HistoryTraits<R>::kHeader);
    EncodeScrambled(records, bytes);
    std::string cause;
    bool written = false;
    {
      std::lock_guard<CriticalSection> hold(GlobalDataLock());
      written = WriteFileBuffer(path, AsBytes(bytes), false, cause);
    }
    if (written) {
      // Without its line the file would never be folded into the stocks' files.
      if (!AppendDownDate(ExtractFileName(path))) save_failed(GetDownDateFileName(), "cannot append a line");
      return THistoryRoute::kDateFile;
    }
    save_failed(path, cause);
  }
  MergeKRecordsIntoManager(kind, targets.stocks, records, kSourceServer, false);
  return THistoryRoute::kStocks;
}

// ---- other operations -------------------------------------------------------

bool LoadStkFileIntoStock(TStock* stock, int kind) {
  if (stock == nullptr) return false;
  bool ok = false;
  VisitKind(kind, [&](auto tag) {
    using R = typename decltype(tag)::Record;
    std::vector<R> recs;
    const std::string path = GetStkFileName(kind, stock->CodeText());
    std::string cause;
    if (!ReadStkKFileChecked(path, recs, cause) || recs.empty()) {
      // A file of the wrong length is damage, logged and set aside by the
      // next merge-save; only a file that cannot be opened or read is an
      // error for the caller.
      const int64_t size = FileSize(path);
      const bool malformed = size > 0 && size % static_cast<int64_t>(R::kSize) != 0 && FileExists(path);
      std::string error;
      if (!cause.empty() && !malformed) {
        // The readers end their cause with " (PATH)"; the caller gets
        // "PATH: CAUSE".
        const std::string tail = " (" + path + ")";
        if (cause.size() > tail.size() && cause.compare(cause.size() - tail.size(), tail.size(), tail) == 0) {
          cause.resize(cause.size() - tail.size());
        }
        error = path + ": " + cause;
      }
      SetStkLoadError(stock->Code(), kind, error);
      return;
    }
    SetStkLoadError(stock->Code(), kind, {});
    MergeKRecordsIntoStock<R>(kind, stock, recs, kSourceLocal, false);
    ok = true;
  });
  return ok;
}

bool LoadHistoryFileIntoManager(const StockByCode& stocks, const std::string& path) {
  const int kind = KindOfHistoryFile(ExtractFileName(path));
  bool ok = false;
  VisitKind(kind, [&](auto tag) {
    using R = typename decltype(tag)::Record;
    std::vector<R> recs;
    if (!ReadHistoryKFile(path, recs)) return;
    MergeKRecordsIntoManager<R>(kind, stocks, recs, kSourceLocal, kind == day_kind::kRx);
    ok = true;
  });
  return ok;
}

void DeleteStkFile(int kind, std::string_view code_text) {
  const std::string path = GetStkFileName(kind, code_text);
  if (path.empty()) return;
  std::lock_guard<CriticalSection> hold(GlobalDataLock());
  if (FileExists(path)) (void)DeleteFileAt(path);
}

void DeleteStkFiles(const TStock* stock, int kind) {
  if (stock == nullptr) return;
  if (kind != 0) {
    DeleteStkFile(kind, stock->CodeText());
    return;
  }
  for (int k : kHistoryKinds) DeleteStkFile(k, stock->CodeText());
}

void ApplyFjxxRecords(const StockByCode& stocks, std::span<const RDataRecords_STK_FJXX_A> records) {
  if (!stocks) return;
  for (const RDataRecords_STK_FJXX_A& rec : records) {
    TStock* stock = stocks(rec.code);
    if (stock == nullptr) continue;
    RDataRecord_STK_DAY* day = stock->DayOfDate(rec.date);
    if (day == nullptr || day->time != 0) continue;
    day->after_hours_volume = rec.volume;
    day->after_hours_amount = rec.amount;
  }
}

void ApplyKplRecords(const StockByCode& stocks, std::span<const RDataRecords_KPL> records, uint8_t source) {
  if (!stocks) return;
  for (const RDataRecords_KPL& rec : records) {
    if (TStock* stock = stocks(rec.code)) (void)stock->MergeOpeningVolume(rec, source);
  }
}

bool JhjjAllSameCode(std::span<const RDataRecords_JHJJ> records) {
  if (records.empty()) return false;
  const int32_t code = records.front().code;
  return std::all_of(records.begin(), records.end(),
                     [code](const RDataRecords_JHJJ& r) { return int32_t{r.code} == code; });
}

bool ListHasCode(const std::vector<TStock*>* list, int32_t code) {
  if (list == nullptr) return false;
  const std::string text = FormatCode6(code);
  return std::any_of(list->begin(), list->end(),
                     [&](const TStock* s) { return s != nullptr && SameText(s->CodeText(), text); });
}

// ---- explicit instances -------------------------------------------------------

#define QA_HISTORY_INSTANCES(R)                                                                              \
  template bool ReadStkKFile<R>(const std::string&, std::vector<R>&);                                        \
  template bool ReadHistoryKFile<R>(const std::string&, std::vector<R>&);                                    \
  template bool ScrambleKRecords<R>(std::span<const R>, std::string&);                                       \
  template bool WriteStkKFile<R>(const std::string&, std::span<const R>, bool);                              \
  template bool MergeSaveStkKFile<R>(const std::string&, std::span<const R>, std::string*);                  \
  template bool WriteHistoryKFile<R>(const std::string&, std::span<const R>, bool);                          \
  template void MergeKRecordsIntoStock<R>(int, TStock*, std::span<const R>, uint8_t, bool);                  \
  template void MergeKRecordsIntoManager<R>(int, const StockByCode&, std::span<const R>, uint8_t, bool);     \
  template bool KAllSameCode<R>(std::span<const R>);                                                         \
  template bool KAllSameDate<R>(std::span<const R>);                                                         \
  template THistoryRoute RouteHistoryReply<R>(int, uint8_t, std::span<const R>, const THistoryReplyTargets&);

QA_HISTORY_INSTANCES(RDataRecords_STK_ORG_K)
QA_HISTORY_INSTANCES(RDataRecords_STK_ZX_K)
QA_HISTORY_INSTANCES(RDataRecords_STK_DX_K)
QA_HISTORY_INSTANCES(RDataRecords_STK_RSI_K)
QA_HISTORY_INSTANCES(RDataRecords_STK_LEVEL_K)
QA_HISTORY_INSTANCES(RDataRecords_STK_DYWQ_GDD_K)
QA_HISTORY_INSTANCES(RDataRecords_STK_BS_K)

#undef QA_HISTORY_INSTANCES

}  // namespace qa
