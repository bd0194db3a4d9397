// TStockManager: the single owner of every TStock of the run, and the stock
// lists it is filled from.
//
// Stocks are kept in one list sorted by code text, ASCII letter case ignored
// ("hk00700" and "HK00700" are one code text, "600000 " another than
// "600000"); each code text once. Lookups go through two hash indexes beside
// the list: stocks whose code text is the plain decimal form of a positive
// code ("600000", "80830799") by that integer, all others by their code text
// with letter case folded; so a lookup by code or code text costs one probe
// and never allocates.
//
// Files: "StockCode.dat" (20-byte records of code, code text and GBK name,
// no header), "StockData.10f" in the program folder (76-byte basic-data
// records) and the dates of the per-date history files under "History".
// Whole files are replaced through a temporary file and a rename, so a crash
// leaves the old or the new file, never half of one, and a reader sees either
// whole. The whole-market history files are merged through the loader that
// the history-file layer registers (SetHistoryFileLoader).
//
// Threads: GUI thread only; the manager has no lock. The history loads and
// the file deletion of RemoveStock / DeleteDataOfStock touch local data files:
// REQUIRES the caller holds the global data lock for them.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/StockListRecords.h"
#include "core/StockType.h"

namespace qa {

class TStock;

// The stocks, sorted by code text ignoring letter case; owning.
using TStockList = std::vector<std::unique_ptr<TStock>>;

class TStockManager {
 public:
  // The two stocks a stock list without records yields.
  static constexpr int32_t kDefaultShIndex = 490001;  // "上证指数"
  static constexpr int32_t kDefaultSzIndex = 399001;  // "深圳成指"
  // Kinds of the history files, in the order they are merged.
  static constexpr int kHistoryKindOrder[] = {1, 2, 3, 4, 5, 6, 10, 11, 8};

  TStockManager();
  ~TStockManager();
  TStockManager(const TStockManager&) = delete;
  TStockManager& operator=(const TStockManager&) = delete;

  // ---- lookup and listing ----
  int Count() const { return static_cast<int>(stocks_.size()); }
  // nullptr outside 0..Count()-1.
  TStock* Items(int index) const;
  const TStockList& Stocks() const { return stocks_; }
  // The stock of that code text (ASCII letter case ignored), or nullptr.
  TStock* FindStockByCode(std::string_view code_text) const;
  // FindStockByCode of FormatCode6(code).
  TStock* FindStockByIntCode(int32_t code) const;
  // The name; empty when no stock has that code. The reference stays valid
  // until the stock is renamed or removed.
  const std::string& GetStockName(std::string_view code_text) const;
  const std::string& GetStockNameByIntCode(int32_t code) const;
  // The close of the stock's last day record; 0 without stock or days.
  int32_t LastClose(std::string_view code_text) const;

  // ---- adding and removing ----
  // nullptr for an empty code text; else the stock of that code text, made
  // and inserted at its sorted place when missing. The trimmed name is then
  // given to SetName (an empty name keeps the current one). For market
  // groups 4, 5 and 6 the stock's kind text becomes the group's code.
  TStock* AddOrUpdate(std::string_view code_text, std::string_view name, uint8_t market_group);
  // nullptr for a code <= 0, else AddOrUpdate of FormatCode6(code).
  TStock* AddStockByCode(int32_t code, std::string_view name, uint8_t market_group);
  // AddStockByCode with the entry's code and name.
  TStock* AddStockFromRecord(const RDataRecords_GPDM_A& entry, uint8_t market_group);
  // AddStockByCode with the entry's code and name; then a non-empty trimmed
  // short name or kind text that differs replaces the stock's, the list
  // value becomes the entry's value when that is larger, and the list flags
  // become the entry's flags.
  TStock* AddStockFromListEntry(const RDataRecord_GPDM& entry, uint8_t market_group);
  // False when no stock has that code text. Unless keep_files, first deletes
  // the stock's stored data (DeleteData(0)); then removes and frees the
  // stock; unless keep_files, rewrites "StockCode.dat" in the program folder.
  bool RemoveStock(std::string_view code_text, bool keep_files);
  // Frees every stock.
  void ClearStocks();
  // The stock's DeleteDay / DeleteData; false when no stock has that code.
  bool DeleteDayOfStock(std::string_view code_text, int32_t key_date);
  bool DeleteDataOfStock(std::string_view code_text, int kind);

  // ---- merging by the record's code (false when no stock has it) ----
  // A code without a stock first gets one (empty name, market group 0).
  bool MergeOrgRecord(const RDataRecords_STK_ORG_K& rec, uint8_t source);
  bool MergeZxRecord(const RDataRecords_STK_ZX_K& rec, uint8_t source, bool create);
  bool MergeDxRecord(const RDataRecords_STK_DX_K& rec, uint8_t source, bool create);
  bool MergeFyRecord(const RDataRecords_STK_RSI_K& rec, uint8_t source, bool create);
  bool MergeLevelRecord(const RDataRecords_STK_LEVEL_K& rec, uint8_t source, bool create);
  bool MergeBsRecord(const RDataRecords_STK_BS_K& rec, uint8_t source, bool create);
  bool MergeHighLowRecord(const RDataRecords_STK_DYWQ_GDD_K& rec, uint8_t source, int kind, bool create);
  bool MergeOpeningVolume(const RDataRecords_KPL& rec, uint8_t source);

  // ---- stock lists ----
  // False, with nothing changed, when the file cannot be opened. Otherwise
  // adds a stock for every record whose code is above 0 (the code text is
  // made from the code; the stored code text is not read) and returns true.
  // A file of 0 bytes, or one whose size is no multiple of 20 (logged), has
  // no records and yields the two default index stocks.
  [[nodiscard]] bool LoadStockCodeFile(const std::string& path);
  // Replaces the file by one record per stock with a code above 0, in list
  // order (no stock: an empty file). False when the file could not be
  // written; the old file then stays whole.
  [[nodiscard]] bool SaveStockCodeFile(const std::string& path) const;
  // With at least one stock, gives each record of "StockData.10f" to the
  // stock of its code (others are skipped). False without stocks, for a
  // missing, empty, unreadable or malformed (logged) file.
  [[nodiscard]] bool LoadBasicDataFile();
  // With at least one stock, replaces "StockData.10f" by one record per stock
  // in list order. False without stocks or when the write failed.
  [[nodiscard]] bool SaveBasicDataFile() const;
  // Gives each record to the stock of its code.
  void ApplyBasicDataRecords(std::span<const RDatarecords_F10> records);
  // "StockData.10f" in the program folder.
  static std::string BasicDataPath();

  // ---- history files (REQUIRES: the global data lock is held) ----
  // Merges the newest whole-market file of each kind (in kHistoryKindOrder)
  // through the registered loader, then DropEmptyLastDays.
  void LoadMarketHistoryFiles();
  // The same for the per-date files of that date, then DropEmptyDaysOfDate.
  void LoadDateHistoryFiles(int32_t date);
  // Every stock's DropEmptyDays(date).
  void DropEmptyDaysOfDate(int32_t date);
  // When stock 490001 has days: DropEmptyDaysOfDate of its last key date.
  void DropEmptyLastDays();

  // ---- history dates ----
  // Adds the date of every "History/yyyymmdd.org" file (names of exactly 12
  // characters whose first eight are decimal digits of a positive number).
  // Always true.
  bool ScanHistoryDates();
  // Inserts the date at its sorted place unless present.
  void AddHistoryDate(int32_t date);
  // The smallest listed date above `date` / the largest below it; 0 for none.
  int32_t NextHistoryDate(int32_t date) const;
  int32_t PrevHistoryDate(int32_t date) const;
  const std::vector<int32_t>& HistoryDates() const { return history_dates_; }

  // Marks the start (true) and the end (false) of a whole-market scan: one
  // at a time. Starting while a scan is marked is refused (false, nothing
  // changes); ending always succeeds.
  [[nodiscard]] bool SetBusy(bool busy) {
    if (busy && busy_) return false;
    busy_ = busy;
    return true;
  }
  bool Busy() const { return busy_; }

 private:
  // Open addressing with linear probing; the table size is a power of two
  // and at most half of it is used.
  struct IndexSlot {
    uint32_t key = 0;
    TStock* stock = nullptr;
  };
  struct HashIndex {
    std::vector<IndexSlot> slots;
    size_t used = 0;
    void Insert(uint32_t key, TStock* stock);
    void Clear();
  };

  // Index of the first stock whose code text is not below `code_text`.
  size_t LowerBound(std::string_view code_text) const;
  TStock* FindByIndexedCode(int32_t code) const;
  TStock* FindByHashedText(std::string_view code_text) const;
  void AddToIndex(TStock* stock);
  void RebuildIndexes();

  TStockList stocks_;
  // Key: a positive code; the stock whose code text is its plain decimal form.
  HashIndex code_index_;
  // Key: hash of the code text with ASCII letters folded; every other stock.
  HashIndex text_index_;
  std::vector<int32_t> history_dates_;
  bool busy_ = false;
};

// The process-wide manager: made on first use, freed when the program ends.
// GUI thread only.
TStockManager& GetStockManager();

// The working directory when the program started (recorded before main).
const std::string& StartupDirectory();

// The history-file layer's loader: merges the history file of `kind` into the
// manager's stocks with source priority 2 and the create flag clear; date 0
// means the newest whole-market file of the kind, other dates the per-date
// file. True when the file was read. Registered at start-up (nullptr
// unregisters); without a loader the history loads merge nothing.
using THistoryFileLoader = bool (*)(TStockManager& manager, int kind, int32_t date);
void SetHistoryFileLoader(THistoryFileLoader loader);

}  // namespace qa
