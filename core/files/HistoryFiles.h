// History files: the local day-line history of every stock and its signal
// sections, in two kinds of file.
//
// - Per-date file, History/<yyyymmdd><ext>: the kind's 6-byte header text,
//   plain ASCII, then the records of many stocks for one trading date in the
//   order the server sent them. Written by the whole-market history replies;
//   folded into the per-stock files later by the save thread
//   (HistoryMerge.h). The newest copy, qazxsj<ext> in the program folder,
//   has the same framing.
// - Per-stock file, STK/<kind folder>/<code6><ext>: all records of one stock
//   for one kind, no header. After a merge-save it is sorted by code and then
//   date, each (code, date) once.
//
// Kinds, record types and sizes: 1 ".org" RDataRecords_STK_ORG_K (48),
// 2 ".zx" RDataRecords_STK_ZX_K (32), 3 ".dx" RDataRecords_STK_DX_K (32),
// 4 ".fy" RDataRecords_STK_RSI_K (16), 5 ".l01" RDataRecords_STK_LEVEL_K
// (32), 6 ".hl", 10 ".hlw" and 11 ".hlm" RDataRecords_STK_DYWQ_GDD_K (16),
// 8 ".bs" RDataRecords_STK_BS_K (88). Other kinds have no history files.
//
// Scrambling: every record byte of these files and of the block stores is
// XOR-ed with kScrambleByte; headers never are. XOR is its own inverse, so one
// routine scrambles and unscrambles.
//
// The operations "K" of each kind are templates over the record type, with
// explicit instances for the seven types above (HistoryFiles.cpp).
//
// Threads: any thread. Every write of a per-stock or per-date file (write,
// merge-save, delete) holds the global data lock (core/Globals.h) for its
// whole run, so a reply's merge-save on the GUI thread and the save thread's
// merge-save of the same file never interleave. Readers take no lock (files
// are replaced atomically); loading into a stock touches the stock, so it is
// GUI-thread work, done with the global data lock held by the caller.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/StockType.h"

namespace qa {

class TStock;
struct RDataRecords_JHJJ;

// The scramble byte of history files, per-stock files and block stores.
// 0x5A: an arbitrary fixed value; it must never change, or every stored file
// becomes unreadable.
inline constexpr uint8_t kScrambleByte = 0x5A;

// Dates a history record may carry: a valid calendar date yyyymmdd between
// these bounds. Records with other dates come from damaged bytes.
inline constexpr int32_t kFirstHistoryDate = 19000101;
inline constexpr int32_t kLastHistoryDate = 29991231;
bool IsHistoryDate(int32_t ymd);

// XORs every byte with kScrambleByte, in place (scrambles and unscrambles).
void XorRecords(std::span<uint8_t> bytes);

// Header text of the kind's per-date files ("QABASE", ...); "" for kinds
// without history files.
std::string_view GetHistoryHeader(int kind);
// Record size of the kind's history records; 0 for kinds without files.
size_t HistoryRecordSize(int kind);
// The kind (1-6, 8, 10, 11) whose extension equals the file name's
// extension, ignoring letter case; 0 for no extension or an unknown one.
int KindOfHistoryFile(std::string_view file_name);

// The stock of a code, or nullptr. Stands for the stock manager (an empty
// function is a nil manager).
using StockByCode = std::function<TStock*(int32_t code)>;

// ---- per-kind operations (R: one of the seven record types) ----------------

// Reads a per-stock file whole and unscrambles it. False and an empty array
// when missing, empty, unreadable, no whole number of records, or when no
// valid record is left in it. Records
// that cannot belong to the file are dropped and logged: a date that is no
// valid yyyymmdd, or a code other than the one the file's name gives (when
// its name, without extension, is a number).
template <class R>
bool ReadStkKFile(const std::string& path, std::vector<R>& out);
// Reads a per-date file: skips the header (by length, not compared) and
// unscrambles the records. False and an empty array when unreadable; a file
// of the header alone is true with no records. Records whose date is no
// valid yyyymmdd are dropped and logged.
template <class R>
bool ReadHistoryKFile(const std::string& path, std::vector<R>& out);
// A scrambled copy of the records; false for no records.
template <class R>
bool ScrambleKRecords(std::span<const R> records, std::string& out);
// Scrambles and writes the records (replacing the file, or appending). False
// for no records or on failure. Holds the global data lock.
template <class R>
bool WriteStkKFile(const std::string& path, std::span<const R> records, bool append);
// Folds the records into the per-stock file: a record replaces a stored one
// of the same code and date (of two new ones the later wins); the file ends
// sorted by code and date. A missing or empty file ends holding exactly the
// new records (sorted). Damaged records (see ReadStkKFile), stored or new,
// are dropped and logged, so the rewritten file is clean. A file that is no
// whole number of records is renamed aside ("<name>.bad", numbered when
// taken), logged, and replaced by the new records; a file that cannot be
// opened or read is left as it is, logged, and the result is false. The
// result is that of the final write; on failure *error (when given) says
// what failed and why, with the path. Holds the global data lock for the
// whole read-merge-write.
template <class R>
bool MergeSaveStkKFile(const std::string& path, std::span<const R> records, std::string* error = nullptr);
// Writes the header text of R's kind and the scrambled records (the header
// only when not appending; the three high/low kinds share one header). False
// for no records or on failure. Holds the global data lock.
template <class R>
bool WriteHistoryKFile(const std::string& path, std::span<const R> records, bool append);
// Passes every record, in order, to the stock's merge of the kind (kind picks
// the high/low section of RDataRecords_STK_DYWQ_GDD_K; base records always
// create missing days). Nothing for a nil stock.
template <class R>
void MergeKRecordsIntoStock(int kind, TStock* stock, std::span<const R> records, uint8_t source, bool create);
// As MergeKRecordsIntoStock, each record into the stock of its code; records
// of unknown stocks are skipped. Nothing for a nil manager.
template <class R>
void MergeKRecordsIntoManager(int kind, const StockByCode& stocks, std::span<const R> records, uint8_t source,
                              bool create);
// False for no records; true when every record has the first one's code.
template <class R>
bool KAllSameCode(std::span<const R> records);
// False for no records; true when every record has the first one's date.
template <class R>
bool KAllSameDate(std::span<const R> records);

// ---- other operations -------------------------------------------------------

// Reads the stock's per-stock file of the kind and merges it into the stock
// with source priority 2 (base records create missing days; other kinds only
// fill existing days). False for a nil stock, a kind without files or an
// unreadable file. REQUIRES: the global data lock is held; GUI thread.
bool LoadStkFileIntoStock(TStock* stock, int kind);
// Reads a per-date (or newest-copy) file, kind from its extension, and
// merges it into the stocks with source priority 2 (base records create
// days, other kinds do not). False for an unknown extension or an unreadable
// file.
bool LoadHistoryFileIntoManager(const StockByCode& stocks, const std::string& path);
// Deletes the per-stock file of the kind when it exists.
void DeleteStkFile(int kind, std::string_view code_text);
// Kind 0: the stock's per-stock files of all nine kinds; another kind: that
// kind's file only. Nothing for a nil stock.
void DeleteStkFiles(const TStock* stock, int kind);
// For each record whose stock has a day of the record's date with time 0:
// copies the after-hours volume and amount into that day.
void ApplyFjxxRecords(const StockByCode& stocks, std::span<const RDataRecords_STK_FJXX_A> records);
// Merges each opening-volume record into the stock of its code.
void ApplyKplRecords(const StockByCode& stocks, std::span<const RDataRecords_KPL> records, uint8_t source);
bool JhjjAllSameCode(std::span<const RDataRecords_JHJJ> records);
// True when a stock's code text equals the six-digit text of the code,
// ignoring case; false for a nil list.
bool ListHasCode(const std::vector<TStock*>* list, int32_t code);

// ---- where a history reply goes --------------------------------------------

enum class THistoryRoute : uint8_t {
  kNothing,   // no records or a kind without files
  kOneStock,  // merged into the shown stock (if any) and its per-stock file
  kDateFile,  // per-date file written and listed in "DownDate.txt"
  kStocks,    // merged into the stock manager's stocks, nothing written
};

struct THistoryReplyTargets {
  // The stock of the code when an open view shows it, else nullptr.
  std::function<TStock*(int32_t code)> shown_stock;
  StockByCode stocks;
  // Told of every save that failed (the file's path and the cause); may be
  // empty. The failure is logged either way.
  std::function<void(const std::string& path, const std::string& cause)> save_failed;
};

// The rule for a history reply of `kind` with body mode `mode`:
// mode 0 with one code: merged into the shown stock (source 2) and merge-saved
// into its per-stock file; mode 1 with one date: written as the per-date file
// of that date (replacing an older one) and its name appended to
// "DownDate.txt"; anything else: merged into the stocks with source 4, create
// clear. A per-date file that cannot be written is reported and its records
// go to the stocks instead, so that they are not lost for this run. Every
// failed save (per-stock file, per-date file, its "DownDate.txt" line) is
// logged with notify, with its path and cause, and given to save_failed.
// GUI thread (it touches stocks).
template <class R>
THistoryRoute RouteHistoryReply(int kind, uint8_t mode, std::span<const R> records,
                                const THistoryReplyTargets& targets);

}  // namespace qa
