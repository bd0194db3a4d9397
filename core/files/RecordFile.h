// Record files: the one place that opens, reads, counts, writes, deletes and
// lists the program's local data files.
//
// A record file is N packed records of R bytes each, nothing between them and
// no count field; a header file has H header bytes in front (H given by the
// caller). A file whose size is no whole number of records is unreadable:
// every reader yields nothing for it and the program log says why.
//
// Opening retries 21 times, 50 ms apart on the current Clock, so that the GUI
// thread and the save thread (or another process) ride out each other's brief
// exclusive holds. Readers hold a shared flock, writers an exclusive one.
// Whole-file rewrites never write in place: the new bytes go to a hidden
// temporary file that is renamed over the target while the old file is held
// exclusively, so a crash leaves the old or the new file and a concurrent
// reader sees one of them whole, never a torn mixture.
//
// Reading a missing file is not an error: nothing is logged. Only regular
// files are opened: a FIFO, device or folder where a data file should be is
// a read error naming its path, never a reader that hangs. Failures never
// throw to the caller; they are reported by the result (and logged where the
// function says so). Stateless apart from the name lookups registered at
// start-up; every function may be called from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Coding.h"
#include "platform/Conventions.h"
#include "platform/Files.h"

namespace qa {

// ---- opening ----------------------------------------------------------------

// Open modes of OpenDataFile: 0 read, 1 write, 2 read and write; any other
// value reads.
inline constexpr int kOpenForRead = 0;
inline constexpr int kOpenForWrite = 1;
inline constexpr int kOpenForReadWrite = 2;

// An open file, or one that is not open (is_open() false) when the path is
// empty after trimming blanks or the file cannot be opened. The path itself
// is used untrimmed.
LockedFile OpenDataFile(const std::string& path, int mode, bool append);
// Not open when the file does not exist (at once, no retry); else the file
// under a shared lock, after up to 21 attempts.
LockedFile OpenFileForRead(const std::string& path);
// A missing file is created with its folder chain. An existing file is opened
// at its end (append) or emptied; both under an exclusive lock. Prefer the
// writers below: they never leave a half-written file behind.
LockedFile OpenFileForWrite(const std::string& path, bool append);

// ---- reading ------------------------------------------------------------------

// Allocation callback: returns a buffer for `count` records (count × record
// size bytes), or nullptr to take nothing.
using RecordAllocator = std::function<uint8_t*(int64_t count)>;
// Record callback: one record's bytes, valid only during the call.
using RecordVisitor = std::function<void(std::span<const uint8_t> record)>;

// Reads min(file records, max_count, buffer records) records into buffer and
// returns how many; 0 when the file is missing, empty or no whole number of
// records. A file that exists but cannot be opened or read goes to the debug
// log ("ReadRecordFile", "文件打开失败", path).
int64_t ReadRecordFile(const std::string& path, std::span<uint8_t> buffer, int64_t max_count,
                       size_t record_size);
// File size / record size; 0 when the file cannot be opened, is empty or is no
// whole number of records (then logged).
int64_t GetRecordCountEx(const std::string& path, size_t record_size);
// Asks alloc for the file's record count and reads the whole file into the
// buffer it returns. True when the file was opened and read, also when alloc
// returned nullptr; false without alloc, for a missing, empty or unreadable
// file, or one that is no whole number of records.
bool ReadRecordFileAlloc(const std::string& path, size_t record_size, const RecordAllocator& alloc);
// As ReadRecordFileAlloc for a header file: the first header.size() bytes go
// into header (not checked), the records after them into alloc's buffer. A
// file of the header alone is success with zero records (alloc is then
// asked for 0); a file shorter than its header is failure.
bool ReadHeaderAndRecords(const std::string& path, std::span<uint8_t> header, size_t record_size,
                          const RecordAllocator& alloc);
// Calls visit with every record from index `start` on, in file order, reading
// at most 10 MB at a time. A start at or beyond the record count delivers
// nothing (still true); a negative start counts as 0. False for a missing,
// empty or malformed file or a read error. The file stays under its shared
// lock while visit runs: visit must not rewrite the same file.
bool ReadRecordsFrom(const std::string& path, size_t record_size, int64_t start,
                     const RecordVisitor& visit);
// The whole file as bytes when it is a non-empty whole number of records;
// returns the record count (0: nothing, bytes emptied).
int64_t ReadRecordBytes(const std::string& path, size_t record_size, std::string& bytes);
// As above; when an existing file could not be read (or is malformed) error
// says why, with the path; it is empty for a missing or empty file.
int64_t ReadRecordBytes(const std::string& path, size_t record_size, std::string& bytes, std::string& error);

// Size in bytes; -1 when the file does not exist or is no regular file.
int64_t GetFileSizeEx(const std::string& path);
// The last-write time in market time; false when the file does not exist.
bool GetFileDateTime(const std::string& path, TDateTime& out);

// ---- writing ------------------------------------------------------------------

// Fill callback: fills the buffer of record `index`.
using RecordFiller = std::function<void(int64_t index, std::span<uint8_t> record)>;

// Replaces the file by data (atomically) or appends data to it. False for
// empty data (the file is left untouched) and on any failure, which is not
// logged. Missing folders are created.
bool WriteFileBuffer(const std::string& path, std::span<const uint8_t> data, bool append);
// As above; on failure error says what failed and why.
bool WriteFileBuffer(const std::string& path, std::span<const uint8_t> data, bool append, std::string& error);
// As WriteFileBuffer; the header goes first, and only when not appending.
bool WriteFileHeaderAndBuffer(const std::string& path, std::span<const uint8_t> header, bool append,
                              std::span<const uint8_t> data);
// Writes `count` records of record_size bytes, each filled by fill(index).
// False for count <= 0, no callback, or failure; a failure or a throwing
// callback is logged ("<name>文件保存错误:<reason>") and leaves the file as it was.
bool WriteRecordsByCallback(const std::string& path, size_t record_size, bool append,
                            const RecordFiller& fill, int64_t count);
// True when the file now exists with length 0 (an existing file is emptied).
bool CreateEmptyFile(const std::string& path);
// Creates the folder of the file at path, with every missing parent. True when
// the folder exists afterwards.
bool ForceFileFolder(const std::string& path);

// ---- typed records --------------------------------------------------------------
// T has kSize, DecodeFrom(ByteReader&) and EncodeTo(ByteWriter&) const.

// The whole file decoded into out; true when at least one record was read.
template <typename T>
bool ReadRecordArray(const std::string& path, std::vector<T>& out) {
  out.clear();
  std::string bytes;
  const int64_t count = ReadRecordBytes(path, T::kSize, bytes);
  if (count <= 0) return false;
  out.resize(static_cast<size_t>(count));
  ByteReader r(bytes);
  for (T& rec : out) {
    if (!rec.DecodeFrom(r)) break;  // cannot happen: the size was checked
  }
  return r.ok();
}

template <typename T>
bool WriteRecordArray(const std::string& path, std::span<const T> records, bool append) {
  std::string bytes;
  bytes.reserve(records.size() * T::kSize);
  ByteWriter w(bytes);
  for (const T& rec : records) rec.EncodeTo(w);
  return WriteFileBuffer(path, AsBytes(bytes), append);
}

// ---- folders --------------------------------------------------------------------

// Deletes every file of the folder that matches the mask (hidden files too);
// sub-folders and their contents stay. Nothing when the folder is missing.
void DeleteFolderFiles(const std::string& folder, std::string_view mask);
// DeleteFolderFiles with "*.*", then removes the folder itself, which fails
// silently while it still holds sub-folders.
void DeleteFolder(const std::string& folder);
// Appends the names (without folder, sorted) of the folder's plain files that
// match the mask; hidden files and folders are left out; without their
// extensions when strip_ext is set. Nothing when the folder is missing.
void ListFolderFiles(std::vector<std::string>& list, const std::string& folder, std::string_view mask,
                     bool strip_ext);

// ---- code texts and names -------------------------------------------------------

// The stock name held by the real-time store for a code text: true and the
// record's name field (blanks around it are trimmed by the caller) when the
// store has a record of the code.
using RealTimeNameLookup = std::function<bool(std::string_view code_text, std::string& name)>;
// The stock list's name of a code text ("" when unknown).
using StockListNameLookup = std::function<std::string(std::string_view code_text)>;
// Registers the lookups (an empty function removes one). Set them at start-up
// before other threads use GetCodeTextAndName; until then names are empty.
void SetRealTimeNameLookup(RealTimeNameLookup lookup);
void SetStockListNameLookup(StockListNameLookup lookup);

// The code text unchanged, or its display form (digits without market offset,
// other-market codes without their prefix) when display is set.
std::string CodeDisplayText(std::string_view code_text, bool display);
// The six-digit text of the code, plain or in display form; "" for codes <= 0.
std::string IntCodeDisplayText(int32_t code, bool display);
// False and both outputs empty for an empty code text. Else true, the display
// code from CodeDisplayText and the name: for a code that carries no market
// prefix the real-time record's name, trimmed; when that is empty the stock
// list's name.
bool GetCodeTextAndName(std::string_view code_text, std::string& name, std::string& display_code,
                        bool display);
// False and empty outputs for codes < 1; else GetCodeTextAndName of the
// six-digit text.
bool GetCodeTextAndNameOfInt(int32_t code, std::string& name, std::string& display_code, bool display);

}  // namespace qa
