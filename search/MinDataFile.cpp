/*
 * Reads minute bars from files of fixed-size records, stored either per date or per stock.
 * LoadStock takes the stock's own file if the stock folder exists and otherwise scans every date
 * file; SplitDateFiles produces the stock files from the date files. Both get the date files in
 * the order set by TakenDateNames and read them through ReadMinuteFile, which rejects a size that
 * is not a whole number of records.
 */
#include "search/MinDataFile.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <map>
#include <set>

#include "core/Log.h"
#include "platform/Coding.h"
#include "platform/Files.h"

namespace qa::search {

// Eight 32-bit and two 64-bit fields make 8 * 4 + 2 * 8 = 48 bytes. The order must match
// DecodeMinuteRecord, and the code must stay first because SplitDateFiles reads it from the first
// four bytes.
void EncodeMinuteRecord(const RMinuteRecord& r, std::string& out) {
  ByteWriter w(out);
  for (int32_t v : {r.code, r.date, r.time, r.prev_close, r.open, r.high, r.low, r.close}) w.PutI32(v);
  w.PutI64(r.volume);
  w.PutI64(r.amount);
}

// Takes one record off the front of the view, and only on success, so a loop can call it until it
// returns false. After a failure the view is unmoved, but r may be partly filled.
bool DecodeMinuteRecord(std::string_view& in, RMinuteRecord& r) {
  if (in.size() < kMinuteRecordSize) return false;
  ByteReader rd(in.substr(0, kMinuteRecordSize));
  const bool ok = rd.GetI32(r.code) && rd.GetI32(r.date) && rd.GetI32(r.time) && rd.GetI32(r.prev_close) &&
                  rd.GetI32(r.open) && rd.GetI32(r.high) && rd.GetI32(r.low) && rd.GetI32(r.close) &&
                  rd.GetI64(r.volume) && rd.GetI64(r.amount);
  if (ok) in.remove_prefix(kMinuteRecordSize);
  return ok;
}

// The target is reset first, so fields that a minute record does not supply hold their defaults
// instead of leftovers.
void MinuteToDayRecord(const RMinuteRecord& m, RDataRecord_STK_DAY& d) {
  d = RDataRecord_STK_DAY{};
  d.code = m.code;
  d.key_date = m.date;
  d.time = m.time;
  d.base.prev_close = m.prev_close;
  d.base.open = m.open;
  d.base.close = m.close;
  d.base.high = m.high;
  d.base.low = m.low;
  d.base.volume = m.volume;
  d.base.amount = m.amount;
}

namespace {

// The whole name has to be a number: 20240105 is accepted, while 20240105a or a value too large
// for 64 bits gives 0, which TakenDateNames drops.
int64_t MinFileNameNumber(const std::string& name) {
  int64_t v = 0;
  const auto r = std::from_chars(name.data(), name.data() + name.size(), v);
  return r.ec == std::errc() && r.ptr == name.data() + name.size() ? v : 0;
}

// The whole records of a file; false (logged) for a missing or unreadable
// file or one of a wrong size.
bool ReadMinuteFile(const std::string& path, std::string& bytes) {
  bytes.clear();
  if (!FileExists(path)) return false;
  if (!ReadWholeFile(path, bytes)) {
    WriteLog("分钟数据文件读取失败：" + path);
    return false;
  }
  if (bytes.size() % kMinuteRecordSize != 0) {
    WriteLog("分钟数据文件大小错误，已跳过：" + path);
    bytes.clear();
    return false;
  }
  return true;
}

// Matching records are added after whatever out already holds, in file order. The code is compared
// for each record because a date file mixes stocks.
void AppendStockRecords(std::string_view bytes, int32_t code, TDayList& out) {
  RMinuteRecord m;
  while (DecodeMinuteRecord(bytes, m)) {
    if (m.code != code) continue;
    auto d = std::make_unique<RDataRecord_STK_DAY>();
    MinuteToDayRecord(m, *d);
    out.push_back(std::move(d));
  }
}

std::string SixDigits(int32_t code) {
  char text[16];
  std::snprintf(text, sizeof text, "%.6d", code);
  return text;
}

}  // namespace

// Names are sorted as text but kept only while their numbers strictly rise, which removes
// duplicates and names without a valid number. Eight-digit dates sort alike both ways; with mixed
// lengths, 10, 20, 9 keeps 10 and 20 and drops 9.
std::vector<std::string> TakenDateNames(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  std::vector<std::string> out;
  int64_t last = 0;
  for (std::string& n : names) {
    const int64_t v = MinFileNameNumber(n);
    if (v <= last) continue;
    last = v;
    out.push_back(std::move(n));
  }
  return out;
}

TDataFile_Min_STK::TDataFile_Min_STK(std::string root) : root_(std::move(root)) {}
TDataFile_Min_STK::TDataFile_Min_STK() : root_(ProgramDir()) {}

std::string TDataFile_Min_STK::MinuteFolder() const { return JoinPath(root_, "Min") + "/"; }
std::string TDataFile_Min_STK::StockFolder() const { return MinuteFolder() + "Stk/"; }

// Periods 4 to 8 map to entries 0 to 4, so 5 selects M10. Any other period gives an empty string,
// and the range test must come before the subtraction is used as an index.
std::string TDataFile_Min_STK::PeriodFolder(uint8_t period) const {
  static constexpr const char* kFolders[] = {"M05", "M10", "M15", "M30", "M60"};
  if (period < 4 || period > 8) return {};
  return StockFolder() + kFolders[period - 4] + "/";
}

std::string_view TDataFile_Min_STK::Extension(uint8_t period) {
  static constexpr std::string_view kExt[] = {".05m", ".10m", ".15m", ".30m", ".60m"};
  if (period < 4 || period > 8) return {};
  return kExt[period - 4];
}

std::vector<std::string> TDataFile_Min_STK::DateFiles(uint8_t period) const {
  const std::string_view ext = Extension(period);
  if (ext.empty() || !DirectoryExists(MinuteFolder())) return {};
  std::vector<std::string> names;
  for (const std::string& f : ListFiles(MinuteFolder(), "*" + std::string(ext))) {
    const std::string name = ExtractFileName(f);
    // A file name made up of the extension alone has no date part and is left out.
    if (name.size() > ext.size()) names.push_back(name.substr(0, name.size() - ext.size()));
  }
  return TakenDateNames(std::move(names));
}

// The presence of the stock folder decides the source, not that of the stock's file. Once the
// folder exists, a stock without a file there adds no records and the date files are not
// consulted.
void TDataFile_Min_STK::LoadStock(int32_t code, uint8_t period, TDayList& out) const {
  const std::string_view ext = Extension(period);
  if (ext.empty()) return;
  std::string bytes;
  if (DirectoryExists(StockFolder())) {
    if (ReadMinuteFile(PeriodFolder(period) + SixDigits(code) + std::string(ext), bytes)) {
      AppendStockRecords(bytes, code, out);
    }
    return;
  }
  const std::vector<std::string> names = DateFiles(period);
  // The flag limits this message to once per object, however many stocks are loaded.
  if (!names.empty() && !fallback_logged_) {
    fallback_logged_ = true;
    WriteLog("分钟数据文件未按股票拆分（" + StockFolder() + " 不存在），按日期文件逐个读取");
  }
  for (const std::string& name : names) {
    if (ReadMinuteFile(MinuteFolder() + name + std::string(ext), bytes)) AppendStockRecords(bytes, code, out);
  }
}

// Works through one period at a time. A failed write ends the whole split with false, and stock
// files written up to then remain.
bool TDataFile_Min_STK::SplitDateFiles() const {
  if (!DirectoryExists(MinuteFolder())) return false;
  bool ok = ForceDirectories(StockFolder());
  for (uint8_t period = 4; ok && period <= 8; ++period) {
    const std::string folder = PeriodFolder(period);
    const std::string ext(Extension(period));
    const std::vector<std::string> names = DateFiles(period);
    if (names.empty()) continue;
    if (!ForceDirectories(folder)) {
      WriteLog("生成分钟数据文件失败：" + folder);
      return false;
    }
    std::string bytes;
    // A stock's file is recreated by its first write of this split (an old
    // file from an earlier split never gets the same dates twice) and
    // appended to by the later ones.
    std::set<int32_t> written_codes;
    for (size_t i = 0; ok && i < names.size(); ++i) {
      // A date file that cannot be used is passed over and does not turn the result false.
      if (!ReadMinuteFile(MinuteFolder() + names[i] + ext, bytes)) continue;
      // Runs of equal code, in file order.
      std::map<int32_t, std::string> runs;
      std::vector<int32_t> order;
      std::string_view in(bytes);
      while (in.size() >= kMinuteRecordSize) {
        int32_t code = 0;
        // Only the code is decoded; the record itself is copied as raw bytes, so the stock file
        // keeps the same layout.
        std::string_view head = in.substr(0, 4);
        ByteReader rd(head);
        (void)rd.GetI32(code);
        // Records of one stock are gathered even when they are scattered through the file, so each
        // stock needs one write per date file. Codes 1, 2, 1 give two writes, the first with both
        // records of code 1 in their file order.
        auto [it, added] = runs.try_emplace(code);
        if (added) order.push_back(code);
        it->second.append(in.substr(0, kMinuteRecordSize));
        in.remove_prefix(kMinuteRecordSize);
      }
      for (int32_t code : order) {
        const std::string target = folder + SixDigits(code) + ext;
        const std::string& run = runs[code];
        // The insertion succeeds only the first time a code turns up in this period. A stock
        // present in the first and third date files has its file replaced at the first and
        // extended at the third.
        const bool first = written_codes.insert(code).second;
        const bool written = first ? ReplaceFileAtomic(target, std::string_view(run)) : AppendToFile(target, run);
        if (!written) {
          WriteLog("生成分钟数据文件失败：" + target);
          ok = false;
          break;
        }
      }
    }
  }
  return ok;
}

}  // namespace qa::search
