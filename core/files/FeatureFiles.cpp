/*
 * Reads and writes the feature files, code lists and day files, and hands some of them on to
 * stocks and lists. Binary files pass through shared record-array helpers; text files are split
 * into lines and fields, and a line that does not parse is skipped so that it does not cost the
 * rest. Writers refuse an empty list unless the caller asks for an empty file where that is
 * offered. The DYWQ texts take a longer path: sections become records, a fill list then adds
 * missing entries, and lookups search the result by type and number. Stock data is changed after
 * its source file has been read.
 */
#include "core/files/FeatureFiles.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "core/Log.h"
#include "core/RecordList.h"
#include "core/Stock.h"
#include "core/StockManager.h"
#include "core/Vocabulary.h"
#include "core/files/DataPaths.h"
#include "core/files/RecordFile.h"
#include "core/TextLines.h"
#include "platform/Clock.h"
#include "platform/Conventions.h"
#include "platform/Files.h"
#include "platform/Text.h"

namespace qa {
namespace {

// An empty list is refused before the file is touched, so an existing file keeps its content and
// cannot be cleared this way.
template <typename T>
bool WriteRecords(const std::string& path, std::span<const T> records) {
  if (records.empty()) return false;
  return WriteRecordArray<T>(path, records, false);
}

// A trimmed field read as an integer; false when it is none.
bool FieldInt(std::string_view field, int64_t& v) {
  auto r = conv::TryStrToInt64(Trim(field));
  if (!r) return false;
  // Assigned on success alone; a failed field leaves the caller's value as it was.
  v = *r;
  return true;
}

// For fields where a bad value may count as def; FieldInt is for those where it must reject the
// line.
int32_t FieldInt32Def(std::string_view field, int32_t def) { return conv::StrToIntDef(Trim(field), def); }

}  // namespace

// ---- record files ---------------------------------------------------------------

bool ReadKxbzFile(const std::string& path, std::vector<RDataRecords_KXBZ>& out) {
  return ReadRecordArray(path, out);
}
bool WriteKxbzFile(const std::string& path, std::span<const RDataRecords_KXBZ> records) {
  return WriteRecords(path, records);
}
bool ReadDateRecordFile(const std::string& path, std::vector<RDataRecords_ZXRQ>& out) {
  return ReadRecordArray(path, out);
}
bool WriteDateRecordFile(const std::string& path, std::span<const RDataRecords_ZXRQ> records) {
  return WriteRecords(path, records);
}
bool ReadGddrqFile(const std::string& path, std::vector<RDataRecords_DYWQ_GDDRQ>& out) {
  return ReadRecordArray(path, out);
}
bool WriteGddrqFile(const std::string& path, std::span<const RDataRecords_DYWQ_GDDRQ> records) {
  return WriteRecords(path, records);
}
bool ReadZqtsFile(const std::string& path, std::vector<RDataRecords_DYWQ_ZQTS>& out) {
  return ReadRecordArray(path, out);
}
bool WriteZqtsFile(const std::string& path, std::span<const RDataRecords_DYWQ_ZQTS> records) {
  return WriteRecords(path, records);
}
bool ReadJhjjFile(const std::string& path, std::vector<RDataRecords_JHJJ>& out) {
  return ReadRecordArray(path, out);
}
bool WriteJhjjFile(const std::string& path, std::span<const RDataRecords_JHJJ> records) {
  return WriteRecords(path, records);
}
bool ReadDywqZbCFile(const std::string& path, std::vector<RDataRecords_DYWQ_ZB_C>& out) {
  return ReadRecordArray(path, out);
}
bool WriteDywqZbCFile(const std::string& path, std::span<const RDataRecords_DYWQ_ZB_C> records,
                      bool create_empty) {
  // With create_empty an empty list replaces the file by one of length zero. Without it the answer
  // is false and nothing is written.
  if (records.empty()) return create_empty && ReplaceFileAtomic(path, std::string_view());
  return WriteRecords(path, records);
}
bool ReadDywqXxFile(const std::string& path, std::vector<RDataRecords_DYWQ_XX>& out) {
  return ReadRecordArray(path, out);
}
bool WriteDywqXxFile(const std::string& path, std::span<const RDataRecords_DYWQ_XX> records) {
  return WriteRecords(path, records);
}
bool LoadDywqXxDat(std::vector<RDataRecords_DYWQ_XX>& out) { return ReadDywqXxFile(GetDywqXxFileName(), out); }
bool SaveDywqXxDat(std::span<const RDataRecords_DYWQ_XX> records) {
  return WriteDywqXxFile(GetDywqXxFileName(), records);
}
bool ReadDayFile(const std::string& path, std::vector<RDataRecords_STK_RX_WJ>& out) {
  return ReadRecordArray(path, out);
}
bool ReadCodeListBinary(const std::string& path, std::vector<RDataRecords_GPDM_A>& out) {
  return ReadRecordArray(path, out);
}

// ---- other operations ------------------------------------------------------------

std::string PickFeatureFile(const std::string& stk_path, const std::string& temp_path) {
  // The STK file wins when both exist. The Temp path is returned unchecked, so the caller still
  // has to cope with a missing file.
  return FileExists(stk_path) ? stk_path : temp_path;
}

bool IsFileOfToday(const std::string& path) {
  TDateTime written = 0;
  if (!GetFileDateTime(path, written)) return false;
  // Whole days are compared, so the hour of writing does not matter. ">=" also accepts a file
  // stamped later than today, as happens after the clock was set back.
  return conv::DateToYmd(written) >= TodayYmd();
}

bool LoadJhjjFile(const std::string& path, TDataList_JHJJ& list, bool replace) {
  std::vector<RDataRecords_JHJJ> records;
  // The file is read into a local array first, so a failed read leaves the list unchanged in both
  // modes.
  if (!ReadJhjjFile(path, records)) return false;
  if (replace) {
    list.LoadFromArray(records, true);
  } else {
    list.AddArray(records);
  }
  return true;
}

// Accepts two line forms: from four to nine fields the signal type, period and days come from the
// arguments, from ten fields on they come from the line. The result is built in a local item and
// moved to out at the end, so a rejected line leaves out as it was.
bool ParseZnjgLine(std::string_view line, uint8_t signal_type, uint8_t period, char delimiter,
                   RDataRecord_DYWQ_ZB_A& out, int32_t days) {
  if (line.empty()) return false;
  // The fields are views into line. The text offset computed from f[9] below depends on that and
  // would be meaningless with copied fields.
  std::vector<std::string_view> f = SplitFields(line, delimiter);
  if (f.size() < 4) return false;
  RDataRecord_DYWQ_ZB_A item;
  item.ReportDate = FieldInt32Def(f[0], 0);
  if (item.ReportDate <= 0) return false;
  int64_t v = 0;
  // The range is checked on the 64-bit value because the cast that follows would silently change a
  // larger one.
  if (!FieldInt(f[1], v) || v < 0 || v > INT32_MAX) return false;
  item.ReportTime = static_cast<int32_t>(v);
  if (!FieldInt(f[2], v)) return false;
  // The cast keeps the low eight bits, so -1 in the file arrives as 255.
  item.SignalSign = static_cast<uint8_t>(v);
  if (!FieldInt(f[3], v) || v < 0 || v > INT32_MAX) return false;
  item.SignalValue = static_cast<int32_t>(v);
  // With five to nine fields the extra ones are ignored and the line is treated like one with
  // four.
  if (f.size() < 10) {
    item.SignalType = signal_type;
    item.SellDate = 0;
    item.SellTime = 0;
    item.DateType = period;
    item.DateDays = days;
  } else {
    // The order is signal type, sell date, sell time, period, days, the same in which
    // SaveDywqZbAText writes them.
    int64_t n[5];
    for (int i = 0; i < 5; ++i) {
      if (!FieldInt(f[4 + i], n[i])) return false;
    }
    item.SignalType = static_cast<uint8_t>(n[0]);
    item.SellDate = static_cast<int32_t>(n[1]);
    item.SellTime = static_cast<int32_t>(n[2]);
    item.DateType = static_cast<uint8_t>(n[3]);
    item.DateDays = static_cast<int32_t>(n[4]);
    // The text is the last field: a delimiter inside it belongs to it.
    const size_t text_start = static_cast<size_t>(f[9].data() - line.data());
    // For a text "a|b" the split yields "a" and "b" as separate fields; the substring from the
    // start of f[9] restores "a|b".
    item.ShowSignalValue = std::string(Trim(line.substr(text_start)));
  }
  out = std::move(item);
  return true;
}

bool ReadZnjgFile(const std::string& path, uint8_t signal_type, uint8_t period,
                  std::vector<RDataRecord_DYWQ_ZB_A>& out, int32_t days) {
  // Cleared before reading, so a failure never leaves records of an earlier file behind.
  out.clear();
  std::vector<std::string> lines;
  if (!ReadTextLines(path, lines)) return false;
  RDataRecord_DYWQ_ZB_A item;
  for (const std::string& line : lines) {
    // The item can be reused after the move because a successful parse assigns it anew as a whole.
    // Lines that fail are passed over.
    if (ParseZnjgLine(line, signal_type, period, '|', item, days)) out.push_back(std::move(item));
  }
  return !out.empty();
}

// Writes the two forms ParseZnjgLine reads. Without by_code the signal type, sell data and period
// are not stored, so whoever reads the file back must supply type, period and days.
bool SaveDywqZbAText(const std::string& path, std::span<const RDataRecord_DYWQ_ZB_A> items, bool by_code) {
  if (items.empty()) return false;
  std::vector<std::string> lines;
  lines.reserve(items.size());
  for (const RDataRecord_DYWQ_ZB_A& a : items) {
    std::string l = std::to_string(a.ReportDate) + '|' + std::to_string(a.ReportTime) + '|' +
                    std::to_string(a.SignalSign) + '|' + std::to_string(a.SignalValue);
    if (by_code) {
      // The closing '|' is written even when the text is empty, so the line has its tenth field
      // and is read as the long form. A '|' inside the text needs no escaping, since the reader
      // takes the rest of the line.
      l += '|' + std::to_string(a.SignalType) + '|' + std::to_string(a.SellDate) + '|' +
           std::to_string(a.SellTime) + '|' + std::to_string(a.DateType) + '|' + std::to_string(a.DateDays) +
           '|';
      // A line break in the text would start a new line: it becomes a blank.
      for (char ch : a.ShowSignalValue) l += ch == '\r' || ch == '\n' ? ' ' : ch;
    }
    lines.push_back(std::move(l));
  }
  return WriteTextLines(path, lines);
}

// Keeps lines whose first four fields are integers within range and ignores further fields. True
// means that at least one record was kept.
bool ReadHldFile(const std::string& path, std::vector<RDataRecords_HLD>& out) {
  out.clear();
  std::vector<std::string> lines;
  if (!ReadTextLines(path, lines)) return false;
  for (const std::string& line : lines) {
    std::vector<std::string_view> f = SplitFields(line, ',');
    if (f.size() <= 3) continue;
    int64_t v[4];
    bool ok = true;
    // The loop stops at the first bad field and leaves the later v entries unset; the test below
    // checks ok first, so they are not read.
    for (int i = 0; i < 4 && ok; ++i) ok = FieldInt(f[i], v[i]) && v[i] >= INT32_MIN && v[i] <= INT32_MAX;
    // The date must be positive while the three values may be 0: "0,1,2,3" is dropped, and a line
    // with a valid date and three zeros is kept.
    if (!ok || v[0] <= 0 || v[1] < 0 || v[2] < 0 || v[3] < 0) continue;
    out.push_back({static_cast<int32_t>(v[0]), static_cast<int32_t>(v[1]), static_cast<int32_t>(v[2]),
                   static_cast<int32_t>(v[3])});
  }
  return !out.empty();
}

bool SaveHldFile(const std::string& path, std::span<const RDataRecords_HLD> records) {
  if (records.empty()) return false;
  std::vector<std::string> lines;
  lines.reserve(records.size());
  for (const RDataRecords_HLD& r : records) {
    lines.push_back(std::to_string(r.report_date) + ',' + std::to_string(r.value1) + ',' +
                    std::to_string(r.value2) + ',' + std::to_string(r.value3));
  }
  return WriteTextLines(path, lines);
}

// ---- DYWQ information texts ---------------------------------------------------------

namespace {

// The signal sections of "Qadywqxx.txt", in reading order.
constexpr uint8_t kDywqXxTypes[] = {0, 1, 114, 123, 124, 125, 126, 145, 146, 148, 151, 152, 153, 154, 155};

// The value of key `key` in section `section` (names compared ignoring case,
// as INI files do); false when absent.
bool IniValue(const std::vector<std::string>& lines, std::string_view section, std::string_view key,
              std::string& value) {
  // Set while the current line belongs to the wanted section. A header without ']' switches it
  // off, and if the section name occurs again the search goes on there, so the first matching key
  // wins.
  bool in = false;
  for (const std::string& raw : lines) {
    std::string_view line = Trim(raw);
    if (line.empty() || line[0] == ';') continue;
    if (line.front() == '[') {
      size_t close = line.find(']');
      in = close != std::string_view::npos && SameText(Trim(line.substr(1, close - 1)), section);
      continue;
    }
    if (!in) continue;
    // The first '=' divides the line, so "a=b=c" gives key "a" and value "b=c".
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    if (SameText(Trim(line.substr(0, eq)), key)) {
      value = std::string(Trim(line.substr(eq + 1)));
      return true;
    }
  }
  return false;
}

RDataRecords_DYWQ_XX MakeXx(uint8_t type, uint16_t number, std::string_view utf8_text) {
  RDataRecords_DYWQ_XX r;
  // Clears the whole record, padding included, so that no byte is left indeterminate before the
  // fields are set.
  std::memset(&r, 0, sizeof r);
  r.kind = type;
  r.number = number;
  (void)WriteFixedField(utf8_text, std::span<uint8_t>(r.data, sizeof r.data));
  return r;
}

}  // namespace

// Reads the version without building any records. A missing or non-numeric version gives 0 and
// still answers true; false means the file could not be read, and version then keeps its old
// value.
bool ReadDywqXxVersion(const std::string& path, int32_t& version) {
  std::vector<std::string> lines;
  if (!ReadTextLines(path, lines)) return false;
  std::string v;
  version = IniValue(lines, "DYWQ", "Version", v) ? conv::StrToIntDef(v, 0) : 0;
  return true;
}

bool ReadDywqXxText(const std::string& path, int32_t& version, std::vector<RDataRecords_DYWQ_XX>& out) {
  // -1 stays in place when the file cannot be read, which tells that case from 0, a file read
  // without a usable version.
  version = -1;
  out.clear();
  std::vector<std::string> lines;
  if (!ReadTextLines(path, lines)) return false;
  std::string v;
  version = IniValue(lines, "DYWQ", "Version", v) ? conv::StrToIntDef(v, 0) : 0;
  // A text without a positive version is refused as a whole, with out still empty.
  if (version <= 0 || lines.empty()) return false;
  // Records come out in the order of the type table, not of the file. Each type searches from the
  // top for its header, matching letter case exactly, unlike IniValue; if a header is repeated,
  // its first occurrence is used.
  for (uint8_t type : kDywqXxTypes) {
    const std::string head = "[" + std::string(SignalTypeCode(type)) + "]";
    size_t i = 0;
    while (i < lines.size() && Trim(lines[i]) != head) ++i;
    if (i == lines.size()) continue;
    // The section ends at the next line with '[' in its first column. The line is not trimmed for
    // this test, so an indented '[' does not end it.
    for (++i; i < lines.size() && (lines[i].empty() || lines[i][0] != '['); ++i) {
      std::string_view line = lines[i];
      if (Trim(line).empty()) continue;
      size_t eq = line.find('=');
      // Without '=' eq is npos and the whole line becomes the key; the value is then empty and the
      // line is skipped below.
      std::string_view key = Trim(line.substr(0, eq));
      std::string_view value = eq == std::string_view::npos ? std::string_view() : Trim(line.substr(eq + 1));
      if (key.empty() || value.empty()) continue;
      // A key that is no number becomes 0 and is dropped by the range test, which also removes
      // lines such as "; x=1".
      const int32_t number = conv::StrToIntDef(key, 0);
      // Entry numbers are 16-bit in the record; larger keys cannot be stored.
      if (number <= 0 || number > 0xFFFF) continue;
      out.push_back(MakeXx(type, static_cast<uint16_t>(number), value));
    }
  }
  return true;
}

std::string GetDywqXxFillFileName() { return GetExeFolder() + "Qadywqxx_fill.txt"; }

bool ReadDywqXxFillFile(const std::string& path, std::vector<DywqXxFill>& out) {
  out.clear();
  std::vector<std::string> lines;
  if (!ReadTextLines(path, lines)) return false;
  for (const std::string& raw : lines) {
    std::string_view line = Trim(raw);
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string_view> f = SplitFields(line, ',');
    if (f.size() != 3) continue;
    int64_t v[3];
    if (!FieldInt(f[0], v[0]) || !FieldInt(f[1], v[1]) || !FieldInt(f[2], v[2])) continue;
    // The bounds make the casts below lossless: the first number must fit 8 bits, the other two 16
    // bits and be at least 1.
    if (v[0] < 0 || v[0] > 255 || v[1] <= 0 || v[1] > 0xFFFF || v[2] <= 0 || v[2] > 0xFFFF) continue;
    out.push_back({static_cast<uint8_t>(v[0]), static_cast<uint16_t>(v[1]), static_cast<uint16_t>(v[2])});
  }
  return !out.empty();
}

// Gives type 127 the missing entries by copying type 1 records. With number 5 and source 12, the
// type 1 record 12 is copied and stored as type 127, number 5. An entry that exists already is
// kept, so a second run with the same list adds nothing.
size_t ApplyDywqXxFill(std::vector<RDataRecords_DYWQ_XX>& records, std::span<const DywqXxFill> fill) {
  size_t added = 0;
  int index = 0;
  for (const DywqXxFill& t : fill) {
    if (t.signal_type != 127) continue;
    if (FindDywqXxRecord(records, 127, t.number, index)) continue;
    if (!FindDywqXxRecord(records, 1, t.source, index)) continue;
    // Copied by value because push_back may move the array and would invalidate a reference into
    // it.
    RDataRecords_DYWQ_XX r = records[static_cast<size_t>(index)];
    r.kind = 127;
    r.number = t.number;
    records.push_back(r);
    ++added;
  }
  return added;
}

bool LoadDywqXxText(int32_t& version, std::vector<RDataRecords_DYWQ_XX>& out) {
  const bool ok = ReadDywqXxText(GetDywqXxTextFileName(), version, out);
  std::vector<DywqXxFill> fill;
  // Runs even when the text was refused; out is empty then, no source record is found and nothing
  // is added. The answer reflects the text alone, so a missing fill file is no failure.
  if (ReadDywqXxFillFile(GetDywqXxFillFileName(), fill)) ApplyDywqXxFill(out, fill);
  return ok;
}

// Searches linearly and returns the first match. index is written on success only, so callers must
// check the answer before using it.
bool FindDywqXxRecord(std::span<const RDataRecords_DYWQ_XX> records, uint8_t signal_type, uint16_t number,
                      int& index) {
  for (size_t i = 0; i < records.size(); ++i) {
    if (records[i].kind == signal_type && records[i].number == number) {
      index = static_cast<int>(i);
      return true;
    }
  }
  return false;
}

std::string DywqXxText(const RDataRecords_DYWQ_XX& record) {
  return ReadFixedField(std::span<const uint8_t>(record.data, sizeof record.data));
}

// ---- code lists -----------------------------------------------------------------------

uint8_t CodeListFlags(std::string_view field) {
  if (field.empty()) return 0;
  std::vector<std::string_view> items;
  bool split = false;
  // The first delimiter in this order that occurs decides how the whole field is split. The search
  // starts at position 1, so a delimiter as the very first character does not count.
  for (char d : {'\t', ',', ';', '|'}) {
    if (field.find(d, 1) != std::string_view::npos) {
      items = SplitFields(field, d);
      split = true;
      break;
    }
  }
  if (!split) {
    size_t i = 0;
    // Without such a delimiter, blanks separate the items and a run of them yields no empty item:
    // "A  Z" gives "A" and "Z", hence flags 2.
    while (i < field.size()) {
      while (i < field.size() && field[i] == ' ') ++i;
      if (i == field.size()) break;
      size_t j = field.find(' ', i);
      if (j == std::string_view::npos) j = field.size();
      items.push_back(field.substr(i, j - i));
      i = j;
    }
  }
  uint8_t flags = 0;
  for (std::string_view item : items) {
    std::string_view t = Trim(item);
    // Bit 2 stands for an item that is exactly "Z" in upper case, bit 1 for an empty item. Both
    // can be set together, giving 3.
    if (t == "Z") flags |= 2;
    if (t.empty()) flags |= 1;
  }
  return flags;
}

bool ReadCodeListText(const std::string& path, std::vector<RDataRecord_GPDM>& out, char delimiter) {
  out.clear();
  std::vector<std::string> lines;
  if (!ReadTextLines(path, lines) || lines.empty()) return false;
  for (const std::string& raw : lines) {
    std::vector<std::string_view> f = SplitFields(Trim(raw), delimiter);
    if (f.size() < 2) continue;
    // Answers an empty view for a field the line does not have, so a line with just kind and code
    // is still accepted with empty names, value 0 and flags 0.
    auto field = [&](size_t i) { return i < f.size() ? f[i] : std::string_view(); };
    RDataRecord_GPDM e;
    e.kind_text = std::string(Trim(field(0)));
    e.code = FieldInt32Def(field(1), 0);
    // A code that is no number reads as 0, so a heading line is dropped here too.
    if (e.code <= 0) continue;
    e.name = std::string(Trim(field(2)));
    e.short_name = std::string(Trim(field(3)));
    e.value = FieldInt32Def(field(4), 0);
    e.flags = CodeListFlags(field(5));
    out.push_back(std::move(e));
  }
  return !out.empty();
}

// The extension, in any letter case, selects the text or the binary form. The list is read
// completely before the manager is touched. Results of the single additions are ignored, so true
// means that the file was read, not that each stock was added.
bool LoadCodeListFile(TStockManager& manager, uint8_t market, const std::string& path) {
  if (LowerCase(ExtractFileExt(path)) == ".txt") {
    std::vector<RDataRecord_GPDM> entries;
    if (!ReadCodeListText(path, entries, '|')) return false;
    for (const RDataRecord_GPDM& e : entries) (void)manager.AddStockFromListEntry(e, market);
    return true;
  }
  std::vector<RDataRecords_GPDM_A> records;
  if (!ReadCodeListBinary(path, records)) return false;
  for (const RDataRecords_GPDM_A& r : records) (void)manager.AddStockFromRecord(r, market);
  return true;
}

// ---- day files of other markets ----------------------------------------------------------

bool LoadDataFromDayFile(TStock& stock) {
  try {
    // The bar length 0 is a filler, since the ".day" name does not use it.
    const std::string path = GetDataFileName(stock.MarketGroup(), kMarketDataDay, stock.CodeText(), 0);
    std::vector<RDataRecords_STK_RX_WJ> bars;
    if (!ReadDayFile(path, bars)) {
      // A missing file is an ordinary case and is not logged; a message is written when the file
      // exists but could not be read as records.
      if (FileExists(path)) WriteLog("LoadDataFromDayFile文件数据错误: " + stock.CodeText());
      return false;
    }
    const int32_t code = stock.Code();
    std::vector<RDataRecords_STK_ORG_K> recs;
    recs.reserve(bars.size());
    // All bars are converted before the stock is cleared, so an exception up to this point leaves
    // its present days in place.
    for (const RDataRecords_STK_RX_WJ& b : bars) recs.push_back(RxWjToOrgRecord(code, b));
    // The days are replaced only once the file was read whole.
    stock.ClearAllData();
    (void)stock.MergeOrgRecords(recs, kSourceLocal);
    return true;
  } catch (const std::exception& e) {
    // Standard exceptions, such as running out of memory, end here as a log entry and false, so
    // they do not reach the caller.
    WriteLog(std::string("LoadDataFromDayFile错误,") + e.what());
    return false;
  }
}

}  // namespace qa
