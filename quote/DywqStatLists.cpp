/*
 * Keeps two lists of signal statistics, one for high and one for low signals, each meant to stand
 * in ascending Level order, and moves them between memory and disk. On disk a list is an image of
 * 32-bit integers, either plain or prefixed with a magic word and XORed with a key text. SaveData
 * and LoadData settle the file name first, then turn records into bytes or back, and go through
 * the codec functions where these are set, so the codec has to be in place before the first load
 * or save. The pair object saves both lists as one file set when their files share a folder.
 */
#include "quote/DywqStatLists.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>
#include <vector>

#include "core/Log.h"
#include "core/HookCensus.h"
#include "core/TextLines.h"
#include "core/files/FileSet.h"
#include "platform/Text.h"
#include "platform/Conventions.h"
#include "platform/Coding.h"
#include "platform/Files.h"

namespace qa {
namespace {

// The codec lives in a function static, so it exists by the first call, even one made while other
// globals are still being initialised. Import and Save are tested separately at their call sites;
// one left unset falls back to the built-in routine here.
TDywqStatCodec& Codec() {
  static TDywqStatCodec codec;
  return codec;
}

constexpr std::string_view kEnvelopeMagic = "QAHighLowLevel:1.0";
constexpr size_t kImageHeader = 3 * 4;  // spans, ranges, records
constexpr size_t kCellSize = 3 * 4;     // range, rise, fall

void LogStatError(std::string_view operation, std::string_view what) {
  WriteLogNotify("TDataList_DYWQ_GLTJ_N." + std::string(operation) + "出现错误：" + std::string(what), true);
}

// A name of blanks only counts as no name. The result can still be empty, because FileName gives a
// name for the high and low kinds only, so callers test for that.
std::string FileOrOwn(const std::string& file, const TDataList_DYWQ_GLTJ_N& list) {
  return Trim(file).empty() ? list.FileName() : file;
}

// Whether bytes have the size a plain image of their own counts has (no
// log: a scrambled file is asked this too).
bool PlainImageSized(std::string_view bytes) {
  ByteReader in(bytes);
  int32_t spans = 0, ranges = 0, count = 0;
  if (!in.GetI32(spans) || !in.GetI32(ranges) || !in.GetI32(count)) return false;
  if (spans <= 0 || ranges <= 0 || count <= 0 || bytes.size() > kDywqStatImageLimit) return false;
  // Each factor is bounded by the bytes present before it is multiplied.
  const uint64_t size = bytes.size();
  // A span is the day count, its cells, then risk and profit: 12 bytes per range plus 12. With 3
  // ranges that is 48 bytes, so 2 spans make a record of 8 + 96 = 104 bytes, and 5 such records
  // need a file of 520 + 12 = 532 bytes.
  const uint64_t span_size = kCellSize * static_cast<uint64_t>(ranges) + 12;
  if (span_size > size || static_cast<uint64_t>(spans) > size / span_size) return false;
  const uint64_t record = 8 + static_cast<uint64_t>(spans) * span_size;
  if (static_cast<uint64_t>(count) > size / record) return false;
  return static_cast<uint64_t>(count) * record == size - kImageHeader;
}



// Byte 0 with key character 0, byte j >= 1 with key character (j - 1) mod K.
void Scramble(std::string& bytes, std::string_view key) {
  // XOR undoes itself, so the same call scrambles and unscrambles. With a key of three characters,
  // bytes 0 to 4 take key characters 0, 0, 1, 2, 0. The key must not be empty, since its length is
  // the divisor.
  for (size_t j = 0; j < bytes.size(); ++j) {
    const size_t k = j == 0 ? 0 : (j - 1) % key.size();
    bytes[j] = static_cast<char>(bytes[j] ^ key[k]);
  }
}

}  // namespace

void SetDywqStatCodec(TDywqStatCodec codec) { Codec() = std::move(codec); }

std::string ExportDywqStatImage(const TDataList_DYWQ_GLTJ_N& list) {
  // The first record sets the shape of the whole image, so without a first span and a first range
  // there is nothing to lay out. The empty string is the failure signal that ExportData turns into
  // a log line.
  if (list.Count() == 0 || list.Items(0).Rows.empty() || list.Items(0).Rows[0].Cells.empty()) return {};
  const size_t spans = list.Items(0).Rows.size(), ranges = list.Items(0).Rows[0].Cells.size();
  std::string out;
  ByteWriter w(out);
  w.PutI32(static_cast<int32_t>(spans));
  w.PutI32(static_cast<int32_t>(ranges));
  w.PutI32(list.Count());
  for (int i = 0; i < list.Count(); ++i) {
    const RSignalRecord_DYWQ_GLTJ_N& r = list.Items(i);
    w.PutI32(r.Level);
    w.PutI32(r.Reliability);
    for (size_t s = 0; s < spans; ++s) {
      // Records are fitted to the first one's shape: missing spans and ranges are written as zeros
      // and surplus ones are dropped. If the first record has 2 spans of 3 ranges, a record with 1
      // span gets a second one of zeros, and a fourth range is not written. The importer relies on
      // this equal record size.
      const RSignalRecord_DYWQ_GLTJ_1* row = s < r.Rows.size() ? &r.Rows[s] : nullptr;
      w.PutI32(row != nullptr ? row->DayCount : 0);
      for (size_t c = 0; c < ranges; ++c) {
        const bool have = row != nullptr && c < row->Cells.size();
        w.PutI32(have ? row->Cells[c].RangePercent : 0);
        w.PutI32(have ? row->Cells[c].RiseProbability : 0);
        w.PutI32(have ? row->Cells[c].FallProbability : 0);
      }
      w.PutI32(row != nullptr ? row->RiskLevel : 0);
      w.PutI32(row != nullptr ? row->ProfitLevel : 0);
    }
  }
  return out;
}

bool ImportDywqStatImage(TDataList_DYWQ_GLTJ_N& list, std::string_view image) {
  ByteReader in(image);
  int32_t spans = 0, ranges = 0, count = 0;
  // Reading three integers here also proves that the image holds the 12 header bytes, so the later
  // subtraction of kImageHeader cannot wrap below zero.
  if (!in.GetI32(spans) || !in.GetI32(ranges) || !in.GetI32(count)) {
    LogStatError("ImportData", "image of " + std::to_string(image.size()) + " bytes");
    return false;
  }
  if (image.size() > kDywqStatImageLimit) {
    LogStatError("ImportData", "an image of " + std::to_string(image.size()) + " bytes does not fit 32 bits");
    return false;
  }
  // Every count is bounded by the bytes present before anything is sized by
  // it: a damaged file or frame names counts whose products wrap 64 bits.
  const uint64_t body = image.size() - kImageHeader;
  // A span: days, the ranges, risk and profit.
  const uint64_t span_size = kCellSize * static_cast<uint64_t>(ranges > 0 ? ranges : 0) + 12;
  // The order of the tests matters: body >= 8 comes before body - 8, which would wrap otherwise.
  // Dividing instead of multiplying keeps a huge span count from overflowing the product computed
  // on the next line.
  const bool fits = spans > 0 && ranges > 0 && count > 0 && body >= 8 &&
                    static_cast<uint64_t>(spans) <= (body - 8) / span_size;
  const uint64_t record = fits ? 8 + static_cast<uint64_t>(spans) * span_size : 0;
  // When the counts do not fit, record is 0, and the leading !fits ends the test before it is used
  // as a divisor. The last part demands an exact match, so trailing bytes are refused as well as
  // missing ones.
  if (!fits || static_cast<uint64_t>(count) > body / record || static_cast<uint64_t>(count) * record != body) {
    LogStatError("ImportData", "bad image size " + std::to_string(image.size()) + " for " + std::to_string(spans) +
                                   " spans, " + std::to_string(ranges) + " ranges, " + std::to_string(count) +
                                   " records");
    return false;
  }
  // Read whole before the list changes: a refused image leaves it as it was.
  std::vector<RSignalRecord_DYWQ_GLTJ_N> records;
  records.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    RSignalRecord_DYWQ_GLTJ_N r;
    // Once a read fails, ok stays false and the && chains skip the remaining reads of the record.
    // The resizes below still run, but their counts were already bounded by the image size.
    bool ok = in.GetI32(r.Level) && in.GetI32(r.Reliability);
    r.Rows.resize(static_cast<size_t>(spans));
    for (RSignalRecord_DYWQ_GLTJ_1& row : r.Rows) {
      ok = ok && in.GetI32(row.DayCount);
      row.Cells.resize(static_cast<size_t>(ranges));
      for (RSignalRecord_DYWQ_GLTJ_Cell& cell : row.Cells) {
        ok = ok && in.GetI32(cell.RangePercent) && in.GetI32(cell.RiseProbability) && in.GetI32(cell.FallProbability);
      }
      ok = ok && in.GetI32(row.RiskLevel) && in.GetI32(row.ProfitLevel);
    }
    if (!ok) {
      LogStatError("ImportData", "record " + std::to_string(i) + " cut short");
      return false;
    }
    records.push_back(std::move(r));
  }
  // By level, and a level that comes twice keeps its first record.
  std::vector<std::pair<int32_t, size_t>> order;
  order.reserve(records.size());
  for (size_t i = 0; i < records.size(); ++i) order.emplace_back(records[i].Level, i);
  // Pairs sort by level and then by position, which puts the earliest record of a level first.
  // Levels 5, 3, 5 give (3,1), (5,0), (5,2); the loop below keeps records 1 and 0 and skips record
  // 2.
  std::sort(order.begin(), order.end());
  list.Clear();
  for (size_t k = 0; k < order.size(); ++k) {
    if (k > 0 && order[k].first == order[k - 1].first) continue;
    list.Put(std::move(records[order[k].second]));  // in level order: each goes last
  }
  return true;
}

// The result is a 4-byte magic length left in the clear, followed by the magic word and the image,
// scrambled together. key_text must not be empty; SaveDywqStatFile writes the plain image in that
// case instead of calling this.
std::string WrapDywqStatImage(std::string_view image, std::string_view key_text) {
  std::string plain = std::string(kEnvelopeMagic) + std::string(image);
  Scramble(plain, key_text);
  std::string out;
  ByteWriter(out).PutI32(static_cast<int32_t>(kEnvelopeMagic.size()));
  return out + plain;
}

// The empty key is refused first because Scramble divides by its length, and a successful GetI32
// means the file has the 4 bytes that are cut off next. A wrong key shows up as a magic word that
// does not match. `image` is written only on success.
bool UnwrapDywqStatImage(std::string_view file, std::string_view key_text, std::string& image) {
  ByteReader in(file);
  int32_t magic = 0;
  if (key_text.empty() || !in.GetI32(magic) || magic <= 0) return false;
  std::string plain(file.substr(4));
  Scramble(plain, key_text);
  if (static_cast<size_t>(magic) != kEnvelopeMagic.size() || !plain.starts_with(kEnvelopeMagic)) return false;
  image = plain.substr(kEnvelopeMagic.size());
  return true;
}

// The built-in save, used when the codec has no Save. An empty key gives a plain image, which
// LoadData can read with or without a key. ExportData logs its own failure, so nothing is added
// here.
bool SaveDywqStatFile(const TDataList_DYWQ_GLTJ_N& list, const std::string& path, std::string_view key_text) {
  std::string image;
  if (!list.ExportData(image)) return false;
  const std::string bytes = key_text.empty() ? image : WrapDywqStatImage(image, key_text);
  std::string error;
  if (!ReplaceFileChecked(path, AsBytes(bytes), error)) {
    LogStatError("SaveData", path + ": " + error);
    return false;
  }
  return true;
}

namespace {

// Reads the whole file: 11 attempts 10 ms apart.
bool ReadStatFile(const std::string& path, std::string& bytes) {
  // The retries are for a file that exists but cannot be read at the moment; one that is gone ends
  // the loop at once. The waits add up to about 110 ms on the calling thread.
  for (int attempt = 0; attempt < 11; ++attempt) {
    if (ReadWholeFile(path, bytes, RetryPolicy{1, 0})) return true;
    if (!FileExists(path)) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

}  // namespace

// ---- TDataList_DYWQ_GLTJ_N ----------------------------------------------------------

const RSignalRecord_DYWQ_GLTJ_N* TDataList_DYWQ_GLTJ_N::FindRecord(int32_t level) const {
  // A binary search, so it finds a level reliably only while records_ is ascending by Level. Put
  // and FindData keep that order by inserting at the lower bound.
  const auto it = std::lower_bound(records_.begin(), records_.end(), level,
                                   [](const RSignalRecord_DYWQ_GLTJ_N& r, int32_t l) { return r.Level < l; });
  return it != records_.end() && it->Level == level ? &*it : nullptr;
}

// Replaces the record of an equal level, so a level is not doubled in an ordered list.
// ImportDywqStatImage feeds it in level order, which makes each insertion an append with no
// records to shift.
void TDataList_DYWQ_GLTJ_N::Put(RSignalRecord_DYWQ_GLTJ_N record) {
  const auto it = std::lower_bound(records_.begin(), records_.end(), record.Level,
                                   [](const RSignalRecord_DYWQ_GLTJ_N& r, int32_t l) { return r.Level < l; });
  if (it != records_.end() && it->Level == record.Level) {
    *it = std::move(record);
  } else {
    records_.insert(it, std::move(record));
  }
}

// Reports a null source, or an exception from copying the nested rows (such as running out of
// memory), as false with a log line instead of letting it reach the caller.
bool TDataList_DYWQ_GLTJ_N::CopyData(const RSignalRecord_DYWQ_GLTJ_N* source, RSignalRecord_DYWQ_GLTJ_N& target) {
  if (source == nullptr) {
    WriteLog("TDataList_DYWQ_GLTJ_N.CopyData出现错误：no record");
    return false;
  }
  try {
    target = *source;
  } catch (const std::exception& e) {
    WriteLog(std::string("TDataList_DYWQ_GLTJ_N.CopyData出现错误：") + e.what());
    return false;
  }
  return true;
}

bool TDataList_DYWQ_GLTJ_N::ImportData(std::string_view image) {
  const TDywqStatCodec& codec = Codec();
  return codec.Import ? codec.Import(*this, image) : ImportDywqStatImage(*this, image);
}

std::string TDataList_DYWQ_GLTJ_N::FileName() const {
  return kind_ == kDywqStatKindHigh  ? ProgramPath("HighSignalData.sld")
         : kind_ == kDywqStatKindLow ? ProgramPath("LowSignalData.sld")
                                     : std::string();
}

// On false, index is the place where the level belongs, which may be Count(). For levels 2, 4, 6 a
// search for 5 gives false and index 2, ready to be used for an insertion.
bool TDataList_DYWQ_GLTJ_N::FindIndex(int32_t level, int& index) const {
  const auto it = std::lower_bound(records_.begin(), records_.end(), level,
                                   [](const RSignalRecord_DYWQ_GLTJ_N& r, int32_t l) { return r.Level < l; });
  index = static_cast<int>(it - records_.begin());
  return it != records_.end() && it->Level == level;
}

// Finds the record of the level or makes one from the template. The copy's Level is overwritten
// before the insertion, so the template's own level cannot break the order. The returned pointer
// refers into records_ and can go stale when the list next grows or shrinks.
RSignalRecord_DYWQ_GLTJ_N* TDataList_DYWQ_GLTJ_N::FindData(int32_t level, const RSignalRecord_DYWQ_GLTJ_N& templ) {
  int index = 0;
  if (FindIndex(level, index)) return &records_[static_cast<size_t>(index)];
  try {
    RSignalRecord_DYWQ_GLTJ_N copy = templ;
    copy.Level = level;
    return &*records_.insert(records_.begin() + index, std::move(copy));
  } catch (const std::exception& e) {
    LogStatError("FindData", e.what());
    return nullptr;
  }
}

// Only the range of the index is checked. The caller must pass a position that keeps the levels
// ascending, such as the one FindIndex returns, or the binary searches miss records.
bool TDataList_DYWQ_GLTJ_N::InsertData(int index, const RSignalRecord_DYWQ_GLTJ_N& record) {
  if (index < 0 || index > Count()) {
    LogStatError("InsertData", "index " + std::to_string(index) + " outside 0.." + std::to_string(Count()));
    return false;
  }
  records_.insert(records_.begin() + index, record);
  return true;
}

// Appends without looking at the level, so the record's level has to be above the last one for the
// lookups to keep working.
RSignalRecord_DYWQ_GLTJ_N* TDataList_DYWQ_GLTJ_N::Add(const RSignalRecord_DYWQ_GLTJ_N& record) {
  records_.push_back(record);
  return &records_.back();
}

bool TDataList_DYWQ_GLTJ_N::UpdateData(const RSignalRecord_DYWQ_GLTJ_N& record) {
  int index = 0;
  if (FindIndex(record.Level, index)) return true;
  return InsertData(index, record);
}

bool TDataList_DYWQ_GLTJ_N::ExportData(std::string& image) const {
  image = ExportDywqStatImage(*this);
  if (image.empty()) {
    LogStatError("ExportData", Count() == 0 ? "the list is empty" : "the first record has no day span or no range");
    return false;
  }
  return true;
}

// A missing file or one of zero bytes returns false quietly and stays where it is. A file whose
// content cannot be used is renamed with the ending .bad. On a failed load the built-in import
// leaves the list as it was.
bool TDataList_DYWQ_GLTJ_N::LoadData(const std::string& file_name, std::string_view key_text) {
  const std::string path = FileOrOwn(file_name, *this);
  if (path.empty() || !FileExists(path)) return false;
  std::string bytes;
  if (!ReadStatFile(path, bytes)) {
    LogStatError("LoadData", path + " cannot be opened");
    return false;
  }
  if (bytes.empty()) return false;
  std::string image;
  bool unwrapped = true;
  if (key_text.empty()) {
    image = std::move(bytes);
  } else {
    unwrapped = UnwrapDywqStatImage(bytes, key_text, image);
    // The statistics dialog's default output ("非加密数据") is the plain
    // image in the program folder: the program's own file, read as such.
    if (!unwrapped && PlainImageSized(bytes) && ImportData(bytes)) {
      WriteLog("TDataList_DYWQ_GLTJ_N.LoadData: " + path + " is a plain statistics image; read as such");
      return true;
    }
  }
  // The flag is tested first: after a failed unwrap `image` is still empty and must not be offered
  // to the import.
  if (unwrapped && ImportData(image)) return true;
  // Kept beside for a look; the next load does not meet it again, so the
  // program goes on without it and the server's copy takes its place.
  const std::string bad = path + ".bad";
  (void)DeleteFileAt(bad);
  const bool moved = RenameFileAt(path, bad);
  const char* cause = unwrapped ? " holds no whole statistics image; " : " does not unwrap with the key text; ";
  LogStatError("LoadData", path + cause + (moved ? "renamed " + bad : std::string("could not be renamed")));
  return false;
}

// Returns true for an empty list although no file is written, so true does not prove that the file
// exists. SaveToFiles takes this into account when it builds its set.
bool TDataList_DYWQ_GLTJ_N::SaveData(const std::string& file_name, std::string_view key_text) const {
  if (Count() == 0) return true;  // an empty list writes nothing
  const std::string path = FileOrOwn(file_name, *this);
  if (path.empty()) {
    LogStatError("SaveData", "no file name");
    return false;
  }
  const TDywqStatCodec& codec = Codec();
  return codec.Save ? codec.Save(*this, path, key_text) : SaveDywqStatFile(*this, path, key_text);
}

// Writes one tab-separated line per cell, repeating the level and span values on each, so a record
// without cells leaves no line. Reliability and the two probabilities are held in tenths: 655 is
// written as 65.5 with two decimals. Unlike SaveData, it has no default file name and treats an
// empty list as a failure.
bool TDataList_DYWQ_GLTJ_N::SaveData_Excel(const std::string& file_name) const {
  if (Trim(file_name).empty() || Count() == 0) return false;
  std::vector<std::string> lines;
  lines.push_back("级别\t可信度\t天数\t风险\t收益\t涨跌范围\t涨幅\t跌幅");
  for (const RSignalRecord_DYWQ_GLTJ_N& r : records_) {
    for (const RSignalRecord_DYWQ_GLTJ_1& row : r.Rows) {
      for (const RSignalRecord_DYWQ_GLTJ_Cell& c : row.Cells) {
        lines.push_back(std::to_string(r.Level) + '\t' + conv::FormatFixed(r.Reliability / 10.0, 2) + '\t' +
                        std::to_string(row.DayCount) + '\t' + std::to_string(row.RiskLevel) + '\t' +
                        std::to_string(row.ProfitLevel) + '\t' + std::to_string(c.RangePercent) + '\t' +
                        conv::FormatFixed(c.RiseProbability / 10.0, 2) + '\t' + conv::FormatFixed(c.FallProbability / 10.0, 2));
      }
    }
  }
  if (!WriteTextLines(file_name, lines)) {
    WriteLog("TDataList_DYWQ_GLTJ_N.SaveData_Excel出现错误：" + file_name + " cannot be written");
    return false;
  }
  return true;
}

// ---- TItemList_DYWQ_GLTJ ------------------------------------------------------------

TItemList_DYWQ_GLTJ::TItemList_DYWQ_GLTJ() = default;

// Positions are fixed, 0 for low and 1 for high, and differ from the kind values FindByKind takes.
// Both return pointers to members of this object, not to be deleted, or null for another argument.
TDataList_DYWQ_GLTJ_N* TItemList_DYWQ_GLTJ::GetList(int index) {
  return index == 0 ? &low_ : index == 1 ? &high_ : nullptr;
}

TDataList_DYWQ_GLTJ_N* TItemList_DYWQ_GLTJ::FindByKind(int kind) {
  return kind == kDywqStatKindLow ? &low_ : kind == kDywqStatKindHigh ? &high_ : nullptr;
}

void TItemList_DYWQ_GLTJ::SetDataVersion(int32_t version) {
  data_version_ = version;
  RestoreListVersions();
}

// Puts the pair's version back on both lists, for use after one of them has been given a version
// of its own.
void TItemList_DYWQ_GLTJ::RestoreListVersions() {
  low_.SetDataVersion(data_version_);
  high_.SetDataVersion(data_version_);
}

// Asks the two lists themselves and not data_version_, so it is false as soon as either one
// differs.
bool TItemList_DYWQ_GLTJ::HasVersion(int32_t version) const {
  return low_.DataVersion() == version && high_.DataVersion() == version;
}

bool TItemList_DYWQ_GLTJ::SaveToFiles(const std::string& high_file, const std::string& low_file,
                                      std::string_view key_text) {
  // The pair is replaced as one set (an empty list keeps its file).
  const std::string high = FileOrOwn(high_file, high_);
  const std::string low = FileOrOwn(low_file, low_);
  // Without two names in one folder the files cannot go through the set, so they are saved one
  // after the other; if the high file fails, the low one is not attempted.
  if (high.empty() || low.empty() || ExtractFileDir(high) != ExtractFileDir(low)) {
    return high_.SaveData(high_file, key_text) && low_.SaveData(low_file, key_text);
  }
  std::vector<TFileSetMember> set;
  // An empty list is left out because its SaveData would report success without producing the file
  // the set expects. The lambdas capture by reference, so they must not outlive this call.
  if (high_.Count() > 0) set.push_back({high, [&](const std::string& f) { return high_.SaveData(f, key_text); }});
  if (low_.Count() > 0) set.push_back({low, [&](const std::string& f) { return low_.SaveData(f, key_text); }});
  std::string error;
  if (ReplaceFileSet(set, error)) return true;
  LogStatError("SaveData", error);
  return false;
}

bool TItemList_DYWQ_GLTJ::LoadFromFiles(const std::string& high_file, const std::string& low_file,
                                        std::string_view key_text) {
  // A replacing of the pair cut off by a kill is finished first, so the
  // two tables read are of one write.
  const std::string high = FileOrOwn(high_file, high_);
  if (!high.empty()) (void)CompleteFileSet(high);
  // The low file is not read when the high one fails. When only the low one fails, the high list
  // already holds its new records although the result is false.
  return high_.LoadData(high_file, key_text) && low_.LoadData(low_file, key_text);
}

bool TItemList_DYWQ_GLTJ::SaveToTextFiles(const std::string& high_file, const std::string& low_file) const {
  // Both results are taken before they are combined, so a failed high file does not keep the low
  // one from being written.
  const bool high = high_.SaveData_Excel(high_file);
  const bool low = low_.SaveData_Excel(low_file);
  return high && low;
}

void TItemList_DYWQ_GLTJ::ClearAll() {
  low_.Clear();
  high_.Clear();
}

// The one shared pair, created on the first call. Callers get a reference to the same object, so a
// change made through it is seen by the others.
TItemList_DYWQ_GLTJ& GetDywqStatList() {
  static TItemList_DYWQ_GLTJ lists;
  return lists;
}

}  // namespace qa

// The hook slots of this file (see core/HookCensus.h).
namespace qa {
namespace {
// Registration happens during static initialisation, when the codec may still be unset. The
// entries are therefore functions that look at the codec when they are called, not values taken
// now.
[[maybe_unused]] const bool kHookSlotsOfDywqStatLists = RegisterHookSlots({
    {"DywqStatCodec.Import", THookOwner::kStartUp, +[] { return static_cast<bool>(Codec().Import); }, "the level statistics"},
    {"DywqStatCodec.Save", THookOwner::kStartUp, +[] { return static_cast<bool>(Codec().Save); }, "the level statistics"},
});
}  // namespace
}  // namespace qa
