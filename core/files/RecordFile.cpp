#include "core/files/RecordFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <filesystem>
#include <new>
#include <system_error>
#include <utility>

#include "core/Log.h"
#include "core/StockCode.h"
#include "platform/Text.h"
#include "core/HookCensus.h"

namespace qa {
namespace {

// Largest chunk ReadRecordsFrom reads at once.
constexpr int64_t kChunkBytes = 10 * 1024 * 1024;

enum class Probe { kMissing, kOpenFailed, kEmpty, kMalformed, kOk };

// Logs a file whose size does not fit its layout. The file is then ignored:
// reading part of it would hand out records cut in the wrong places.
void LogMalformed(const std::string& path, int64_t size, int64_t header, size_t record_size) {
  std::string text = ExtractFileName(path);
  text += "文件长度错误:";
  text += std::to_string(size);
  text += "字节";
  if (header > 0) {
    text += "(文件头";
    text += std::to_string(header);
    text += "字节)";
  }
  text += "不是记录长度";
  text += std::to_string(record_size);
  text += "的整数倍";
  WriteLogNotify(text, true);
}

void LogReadError(const std::string& path, std::string_view reason) {
  std::string text = ExtractFileName(path);
  text += "文件读取错误:";
  text += reason;
  WriteLogNotify(text, true);
}

// An existing file that could not be opened (held by another writer through
// every attempt, no permission, or no regular file at all, which is never
// opened: a FIFO would block the reader for ever).
std::string OpenFailure(const std::string& path, const LockedFile& file) {
  std::string reason = file.error().empty() ? std::string("cannot open") : file.error();
  reason += " (";
  reason += path;
  reason += ')';
  return reason;
}

// Something, of any type, is at path, or the path cannot be looked at: a
// folder on the way that cannot be searched, or a file in a folder's place.
// Only a name that is not there (ENOENT) means "no data"; the rest would
// hide an unreadable history folder behind an empty chart.
bool PathTaken(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 || errno != ENOENT;
}

void LogSaveError(const std::string& path, std::string_view reason) {
  std::string text = ExtractFileName(path);
  text += "文件保存错误:";
  text += reason;
  WriteLogNotify(text, true);
}

// Opens path for reading and checks that it holds `header` bytes followed by
// a whole number of records, at least one unless allow_header_only. On kOk
// the file is open at its start and count holds the records. An existing
// file that cannot be opened and a malformed one are logged (with notify);
// `error` (when given) then says why.
Probe OpenRecords(const std::string& path, int64_t header, size_t record_size, bool allow_header_only,
                  LockedFile& file, int64_t& count, std::string* error = nullptr) {
  count = 0;
  if (record_size == 0 || Trim(path).empty()) return Probe::kMissing;
  file = OpenFileForRead(path);
  if (!file.is_open()) {
    if (!PathTaken(path)) return Probe::kMissing;
    const std::string reason = OpenFailure(path, file);
    LogReadError(path, reason);
    if (error != nullptr) *error = reason;
    return Probe::kOpenFailed;
  }
  const int64_t size = file.Size();
  if (size <= 0) return size == 0 ? Probe::kEmpty : Probe::kOpenFailed;
  const int64_t r = static_cast<int64_t>(record_size);
  const int64_t data = size - header;
  if (data < 0 || data % r != 0 || (data == 0 && !allow_header_only)) {
    LogMalformed(path, size, header, record_size);
    if (error != nullptr) {
      *error = "size " + std::to_string(size) + " is no whole number of " + std::to_string(record_size) +
               "-byte records (" + path + ")";
    }
    return Probe::kMalformed;
  }
  count = data / r;
  return Probe::kOk;
}

std::span<uint8_t> Bytes(std::string& s) {
  return {reinterpret_cast<uint8_t*>(s.data()), s.size()};
}

// Replaces the whole file through a temporary file and a rename. The old file
// is held exclusively meanwhile, so an appender or in-place writer of the
// same file is not lost behind the rename, and a reader that opened the old
// file finishes it before the new one appears to the next open.
bool RewriteWholeFile(const std::string& path, std::span<const uint8_t> data, std::string* error) {
  LockedFile hold;
  if (FileExists(path) && !hold.Open(path, OpenMode::kReadWrite)) {
    if (error != nullptr) *error = hold.error();
    return false;
  }
  std::string why;
  if (!ReplaceFileChecked(path, data, why)) {
    if (error != nullptr) *error = why;
    return false;
  }
  return true;
}

// Appends under an exclusive lock; a failed write is cut off again so that
// the file never ends in a partial record.
bool AppendWhole(const std::string& path, std::span<const uint8_t> data, std::string* error) {
  LockedFile f = OpenFileForWrite(path, true);
  if (!f.is_open()) {
    if (error != nullptr) *error = f.error();
    return false;
  }
  const int64_t old_size = f.Size();
  if (old_size < 0 || !f.WriteAll(data)) {
    if (error != nullptr) *error = f.error();
    if (old_size >= 0) (void)f.Truncate(old_size);
    return false;
  }
  return true;
}

bool WriteWhole(const std::string& path, std::span<const uint8_t> data, bool append, std::string* error) {
  if (Trim(path).empty()) {
    if (error != nullptr) *error = "empty path";
    return false;
  }
  return append ? AppendWhole(path, data, error) : RewriteWholeFile(path, data, error);
}

RealTimeNameLookup& RealTimeLookup() {
  static RealTimeNameLookup lookup;
  return lookup;
}

StockListNameLookup& StockListLookup() {
  static StockListNameLookup lookup;
  return lookup;
}

std::string NormalFolder(const std::string& folder) { return JoinPath(folder, ""); }

}  // namespace

// ---- opening ----------------------------------------------------------------

LockedFile OpenDataFile(const std::string& path, int mode, bool append) {
  if (Trim(path).empty()) return {};
  if (mode == kOpenForWrite || mode == kOpenForReadWrite) return OpenFileForWrite(path, append);
  return OpenFileForRead(path);
}

LockedFile OpenFileForRead(const std::string& path) {
  LockedFile f;
  if (!f.Open(path, OpenMode::kRead)) f.Close();
  return f;
}

LockedFile OpenFileForWrite(const std::string& path, bool append) {
  LockedFile f;
  if (!f.Open(path, append ? OpenMode::kAppend : OpenMode::kCreate)) f.Close();
  return f;
}

// ---- reading ------------------------------------------------------------------

int64_t ReadRecordFile(const std::string& path, std::span<uint8_t> buffer, int64_t max_count,
                       size_t record_size) {
  LockedFile f;
  int64_t count = 0;
  const Probe probe = OpenRecords(path, 0, record_size, false, f, count);
  if (probe == Probe::kOpenFailed) GetDebugLog().Log3("ReadRecordFile", "文件打开失败", path);
  if (probe != Probe::kOk) return 0;
  const int64_t room = static_cast<int64_t>(buffer.size() / record_size);
  const int64_t n = std::min({count, max_count, room});
  if (n <= 0) return 0;
  if (!f.ReadExact(buffer.first(static_cast<size_t>(n) * record_size))) {
    GetDebugLog().Log3("ReadRecordFile", f.error(), path);
    return 0;
  }
  return n;
}

int64_t GetRecordCountEx(const std::string& path, size_t record_size) {
  LockedFile f;
  int64_t count = 0;
  const Probe probe = OpenRecords(path, 0, record_size, false, f, count);
  if (probe == Probe::kOpenFailed) GetDebugLog().Log3("GetRecordCountEx", "文件打开失败", path);
  return probe == Probe::kOk ? count : 0;
}

bool ReadRecordFileAlloc(const std::string& path, size_t record_size, const RecordAllocator& alloc) {
  if (!alloc) return false;
  LockedFile f;
  int64_t count = 0;
  if (OpenRecords(path, 0, record_size, false, f, count) != Probe::kOk) return false;
  try {
    uint8_t* buffer = alloc(count);
    if (buffer == nullptr) return true;
    if (!f.ReadExact({buffer, static_cast<size_t>(count) * record_size})) {
      LogReadError(path, f.error());
      return false;
    }
  } catch (const std::exception& e) {
    LogReadError(path, e.what());
    return false;
  }
  return true;
}

bool ReadHeaderAndRecords(const std::string& path, std::span<uint8_t> header, size_t record_size,
                          const RecordAllocator& alloc) {
  if (!alloc) return false;
  LockedFile f;
  int64_t count = 0;
  if (OpenRecords(path, static_cast<int64_t>(header.size()), record_size, true, f, count) != Probe::kOk) {
    return false;
  }
  try {
    if (!f.ReadExact(header)) {
      LogReadError(path, f.error());
      return false;
    }
    uint8_t* buffer = alloc(count);
    if (buffer == nullptr || count == 0) return true;
    if (!f.ReadExact({buffer, static_cast<size_t>(count) * record_size})) {
      LogReadError(path, f.error());
      return false;
    }
  } catch (const std::exception& e) {
    LogReadError(path, e.what());
    return false;
  }
  return true;
}

bool ReadRecordsFrom(const std::string& path, size_t record_size, int64_t start, const RecordVisitor& visit) {
  if (!visit) return false;
  LockedFile f;
  int64_t count = 0;
  if (OpenRecords(path, 0, record_size, false, f, count) != Probe::kOk) return false;
  start = std::max<int64_t>(start, 0);
  if (start >= count) return true;
  if (start > 0 && !f.Seek(start * static_cast<int64_t>(record_size))) {
    LogReadError(path, f.error());
    return false;
  }
  int64_t remaining = count - start;
  // At least one record per chunk, even for records above the chunk size.
  const int64_t per_chunk =
      std::min(remaining, std::max<int64_t>(1, kChunkBytes / static_cast<int64_t>(record_size)));
  try {
    std::vector<uint8_t> chunk;
    try {
      chunk.resize(static_cast<size_t>(per_chunk) * record_size);
    } catch (const std::bad_alloc&) {
      chunk.assign(record_size, 0);  // one record at a time
    }
    const int64_t chunk_records = static_cast<int64_t>(chunk.size() / record_size);
    while (remaining > 0) {
      const int64_t n = std::min(remaining, chunk_records);
      std::span<uint8_t> part(chunk.data(), static_cast<size_t>(n) * record_size);
      if (!f.ReadExact(part)) {
        LogReadError(path, f.error());
        return false;
      }
      for (int64_t i = 0; i < n; ++i) visit(part.subspan(static_cast<size_t>(i) * record_size, record_size));
      remaining -= n;
    }
  } catch (const std::exception& e) {
    LogReadError(path, e.what());
    return false;
  }
  return true;
}

int64_t ReadRecordBytes(const std::string& path, size_t record_size, std::string& bytes) {
  std::string error;
  return ReadRecordBytes(path, record_size, bytes, error);
}

int64_t ReadRecordBytes(const std::string& path, size_t record_size, std::string& bytes, std::string& error) {
  bytes.clear();
  error.clear();
  LockedFile f;
  int64_t count = 0;
  if (OpenRecords(path, 0, record_size, false, f, count, &error) != Probe::kOk) return 0;
  try {
    bytes.resize(static_cast<size_t>(count) * record_size);
  } catch (const std::exception& e) {
    LogReadError(path, e.what());
    error = e.what();
    return 0;
  }
  if (!f.ReadExact(Bytes(bytes))) {
    error = f.error() + " (" + path + ")";
    LogReadError(path, error);
    bytes.clear();
    return 0;
  }
  return count;
}

int64_t GetFileSizeEx(const std::string& path) { return FileSize(path); }

bool GetFileDateTime(const std::string& path, TDateTime& out) {
  if (!FileExists(path)) return false;
  out = FileAge(path);
  return true;
}

// ---- writing ------------------------------------------------------------------

bool WriteFileBuffer(const std::string& path, std::span<const uint8_t> data, bool append) {
  if (data.empty()) return false;
  return WriteWhole(path, data, append, nullptr);
}

bool WriteFileBuffer(const std::string& path, std::span<const uint8_t> data, bool append, std::string& error) {
  error.clear();
  if (data.empty()) {
    error = "nothing to write";
    return false;
  }
  return WriteWhole(path, data, append, &error);
}

bool WriteFileHeaderAndBuffer(const std::string& path, std::span<const uint8_t> header, bool append,
                              std::span<const uint8_t> data) {
  if (data.empty()) return false;
  if (append || header.empty()) return WriteWhole(path, data, append, nullptr);
  std::string whole;
  try {
    whole.reserve(header.size() + data.size());
  } catch (const std::exception&) {
    return false;
  }
  whole.append(AsChars(header));
  whole.append(AsChars(data));
  return WriteWhole(path, AsBytes(whole), false, nullptr);
}

bool WriteRecordsByCallback(const std::string& path, size_t record_size, bool append,
                            const RecordFiller& fill, int64_t count) {
  if (count <= 0 || !fill || record_size == 0) return false;
  std::string error;
  try {
    // Every record is filled before the file is touched: a throwing callback
    // leaves the old file whole.
    std::string bytes(static_cast<size_t>(count) * record_size, '\0');
    std::span<uint8_t> all = Bytes(bytes);
    for (int64_t i = 0; i < count; ++i) fill(i, all.subspan(static_cast<size_t>(i) * record_size, record_size));
    if (WriteWhole(path, all, append, &error)) return true;
  } catch (const std::exception& e) {
    error = e.what();
  }
  LogSaveError(path, error);
  return false;
}

bool CreateEmptyFile(const std::string& path) {
  if (Trim(path).empty()) return false;
  if (!RewriteWholeFile(path, {}, nullptr)) return false;
  return FileSize(path) == 0;
}

bool ForceFileFolder(const std::string& path) {
  const std::string dir = ExtractFileDir(path);
  if (dir.empty()) return true;  // the current folder
  return DirectoryExists(dir) || ForceDirectories(dir);
}

// ---- folders --------------------------------------------------------------------

void DeleteFolderFiles(const std::string& folder, std::string_view mask) {
  namespace fs = std::filesystem;
  const std::string dir = NormalFolder(folder);
  std::error_code ec;
  fs::directory_iterator it(dir.empty() ? "." : dir, ec);
  if (ec) return;
  std::vector<fs::path> doomed;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    std::error_code type_ec;
    if (!it->is_regular_file(type_ec)) continue;
    if (MatchesMask(it->path().filename().string(), mask)) doomed.push_back(it->path());
  }
  for (const fs::path& p : doomed) fs::remove(p, ec);
}

void DeleteFolder(const std::string& folder) {
  DeleteFolderFiles(folder, "*.*");
  std::error_code ec;
  std::filesystem::remove(NormalFolder(folder), ec);  // only when empty
}

void ListFolderFiles(std::vector<std::string>& list, const std::string& folder, std::string_view mask,
                     bool strip_ext) {
  for (std::string& name : ListFiles(NormalFolder(folder), mask)) {
    list.push_back(strip_ext ? ChangeFileExt(name, "") : std::move(name));
  }
}

// ---- code texts and names -------------------------------------------------------

void SetRealTimeNameLookup(RealTimeNameLookup lookup) { RealTimeLookup() = std::move(lookup); }

void SetStockListNameLookup(StockListNameLookup lookup) { StockListLookup() = std::move(lookup); }

std::string CodeDisplayText(std::string_view code_text, bool display) {
  return display ? DisplayCodeText(code_text, false) : std::string(code_text);
}

std::string IntCodeDisplayText(int32_t code, bool display) {
  if (code <= 0) return {};
  return display ? DisplayCodeOfInt(code, false) : FormatCode6(code);
}

bool GetCodeTextAndName(std::string_view code_text, std::string& name, std::string& display_code,
                        bool display) {
  name.clear();
  display_code.clear();
  if (code_text.empty()) return false;
  display_code = CodeDisplayText(code_text, display);
  if (!IsPrefixedCode(code_text)) {
    std::string raw;
    if (const RealTimeNameLookup& lookup = RealTimeLookup(); lookup && lookup(code_text, raw)) {
      name = Trim(raw);
    }
  }
  if (name.empty()) {
    if (const StockListNameLookup& lookup = StockListLookup(); lookup) name = lookup(code_text);
  }
  return true;
}

bool GetCodeTextAndNameOfInt(int32_t code, std::string& name, std::string& display_code, bool display) {
  if (code < 1) {
    name.clear();
    display_code.clear();
    return false;
  }
  return GetCodeTextAndName(FormatCode6(code), name, display_code, display);
}

}  // namespace qa

// The hook slots of this file (see core/HookCensus.h).
namespace qa {
namespace {
[[maybe_unused]] const bool kHookSlotsOfRecordFile = RegisterHookSlots({
    {"RealTimeNameLookup", THookOwner::kStartUp, +[] { return static_cast<bool>(RealTimeLookup()); }, ""},
    {"StockListNameLookup", THookOwner::kStartUp, +[] { return static_cast<bool>(StockListLookup()); }, ""},
});
}  // namespace
}  // namespace qa
