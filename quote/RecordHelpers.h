// Small helpers over the record arrays of the data kinds and their sorted
// lists: filters and counters, search groups and meridian picks, the records
// that align the popularity panes with their bars, the net-value list of the
// strategy chart, the hit list of indicator overlays and the grid cells of
// the result windows.
//
// Common rules of the array helpers: the result is a new array of the kept
// records, copied whole, in input order; an empty input gives an empty
// result; the input is never changed. GUI thread; no lock of their own.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/RecordTypes.h"

namespace qa {

class TDataList_TS;
class TStockList_ZTB;
class TStockList_SCLD;
class TDataList_GPSSJG_A;
class TDataList_ZXRQ;
class TDataList_DYWQ_GDDRQ;
class TDataList_CLGPC_JZ_B;

// ---- filters and counters -----------------------------------------------------------
// The stock-range test of the result lists (range byte: 1 A shares, 2 B
// shares, 3 indexes, 4 other securities, 5 the main window's stocks, 9 the
// my-stock list, others all): StockPassesRange of the signal records unless
// a test is set (tests replace it; an empty test restores the default).
using TStockRangeTest = std::function<bool(int32_t code, uint8_t range)>;
void SetStockRangeTest(TStockRangeTest test);
bool CodePassesRange(int32_t code, uint8_t range);
std::vector<RDataRecords_ZNM> FilterZnmByRange(uint8_t range, const std::vector<RDataRecords_ZNM>& records);
std::vector<RDataRecords_PZYG> FilterPzygByRange(uint8_t range, const std::vector<RDataRecords_PZYG>& records);
// The code of a ZTB record is the int32 at 4.
std::vector<RDataRecords_ZTB> FilterZtbByRange(uint8_t range, const std::vector<RDataRecords_ZTB>& records);
std::vector<RDataRecords_ZNM> FilterZnmByPeriodName(const std::vector<std::string>& names,
                                                    const std::vector<RDataRecords_ZNM>& records);
std::vector<RDataRecords_XYJG> FilterXyjgByPeriodName(const std::vector<std::string>& names,
                                                      const std::vector<RDataRecords_XYJG>& records);
std::vector<RDataRecords_DJGZ> FilterDjgzAtLeast(int32_t n, const std::vector<RDataRecords_DJGZ>& records);
std::vector<RDataRecords_DJGZ> FilterDjgzEqual(int32_t n, const std::vector<RDataRecords_DJGZ>& records);
// Items of the text split at commas (blanks do not split); 0 for an empty text.
int CountCommaItems(const std::string& text);
struct RCodeText {
  int32_t code = 0;
  int32_t value = 0;
  std::string text;
};
std::vector<RDataRecords_DJGZ> DjgzFromTextCounts(const std::vector<RCodeText>& records);
std::vector<RDataRecords_PZYG> FilterPzygByCode(int32_t code, const std::vector<RDataRecords_PZYG>& records);
// Records whose code occurs at least n times in the whole array.
std::vector<RDataRecords_PZYG> FilterPzygByRepeat(int n, const std::vector<RDataRecords_PZYG>& records);
bool HasPzygCode(const std::vector<RDataRecords_PZYG>& records, int32_t code);
int CountPzygCode(const std::vector<RDataRecords_PZYG>& records, int32_t code);
// (code, number of records of the code), ascending by code.
std::vector<RDataRecords_DJGZ> PzygCodeCounts(const std::vector<RDataRecords_PZYG>& records);
// Through the list's key order, one record per key, the later replacing.
std::vector<RDataRecords_PZYG> PzygRecordsSorted(const std::vector<RDataRecords_PZYG>& records);
// 9-byte raw records: int32, code int32, kind byte.
struct RRawPzyg {
  int32_t value = 0;
  int32_t code = 0;
  uint8_t kind = 0;
};
std::vector<RDataRecords_PZYG> ConvertPzygRecords(const std::vector<RRawPzyg>& raw);
std::vector<RDataRecords_TS> TsRecordsOfKey(const TDataList_TS& list, int32_t key);
int CountTsOfKey(const TDataList_TS& list, int32_t key);
void RemoveTsOfKey(TDataList_TS& list, int32_t key);
struct RTsPart {
  int32_t value = 0;
  uint8_t kind = 0;
};
void AddTsRecords(TDataList_TS& list, int32_t key, const std::vector<RTsPart>& parts);
// One record per kind and code, the latest at or after the limit, in (kind, code) order.
std::vector<RDataRecords_SCLD> LatestScldSince(const std::vector<RDataRecords_SCLD>& records, double date_time);
std::vector<RDataRecords_ZTB> ZtbRecordsInDates(const TStockList_ZTB& list, int32_t from, int32_t to);
bool HasZtbInDates(const TStockList_ZTB& list, int32_t from, int32_t to);
void RemoveZtbOfDate(TStockList_ZTB& list, int32_t date);
bool IntArrayContains(const std::vector<int32_t>& values, int32_t value);

// ---- search groups and meridian picks ---------------------------------------------------
bool FindSearchGroup(const TDataList_GPSSJG_A* list, uint8_t kind, int32_t value, int& index);
bool HasSearchGroup(const TDataList_GPSSJG_A* list, uint8_t kind, int32_t value);
// all: the length; else the codes that pass IsListedNonSt.
int CountGroupCodes(const std::vector<int32_t>& codes, bool all);
int CountAllGroupCodes(const TDataList_GPSSJG_A& list, bool all);
// -1 when there is no such group.
int CountGroupCodesOf(const TDataList_GPSSJG_A& list, uint8_t kind, int32_t value, bool all);
void GroupToZwxRecords(const RDataRecord_GPSSJG_A& group, bool all, std::vector<RDataRecords_ZWX_XG_A>& out);
bool ZwxRecordsOfGroup(const TDataList_GPSSJG_A& list, uint8_t kind, int32_t value,
                       std::vector<RDataRecords_ZWX_XG_A>& out, bool all);
bool ZwxRecordsOfAllGroups(const TDataList_GPSSJG_A& list, bool all, std::vector<RDataRecords_ZWX_XG_A>& out);
struct TGroupSelection {
  bool all_groups = false;
  uint8_t kind = 0;
  int32_t value = 0;
};
void ZwxRecordsOfSelection(const TDataList_GPSSJG_A& list, const TGroupSelection& selection, bool all,
                           std::vector<RDataRecords_ZWX_XG_A>& out);

// ---- records aligned with bars -----------------------------------------------------------
// One record per bar key date: the list's record of that date or a zero
// record holding only the date; empty when no bar found a record.
void BuildZxrqRecords(const std::vector<int32_t>& bar_dates, const TDataList_ZXRQ& list,
                      std::vector<RDataRecords_ZXRQ>& out);
void BuildGddrqRecords(const std::vector<int32_t>& bar_dates, const TDataList_DYWQ_GDDRQ& list,
                       std::vector<RDataRecords_DYWQ_GDDRQ>& out);
bool LoadGddrqFile(const std::string& path, TDataList_DYWQ_GDDRQ& list);
// One entry per record: date, the second int32 as a double, 0.0.
void FillNetValueList(TDataList_CLGPC_JZ_B& list, const std::vector<RDataRecords_CLGPC_JZ>& records);
// The third field of the entries dated like a row within the list's dates
// becomes the row's int32 at offset 12.
void SetIndexValues(TDataList_CLGPC_JZ_B& list, const std::vector<RDataRecords_STK_RX>& rows);
// Net-value entry fields (the double at 8 and the double at 16).
double NetValueOf(const RDataRecords_CLGPC_JZ_B& e);
double IndexValueOf(const RDataRecords_CLGPC_JZ_B& e);

// ---- overlay hits ----------------------------------------------------------------------
struct RHitEntry {
  int32_t position = 0;  // the bar's x key
  int32_t top = 0;
  int32_t bottom = 0;
  const void* item = nullptr;  // the overlay drawing item (not owned)
  int32_t value = 0;           // 0: takes no clicks
};
// Ordered by position alone; entries of one position in the order added.
class THitList {
 public:
  void Add(const RHitEntry& e);
  void Clear() { entries_.clear(); }
  int Count() const { return static_cast<int>(entries_.size()); }
  const RHitEntry& Items(int i) const { return entries_[static_cast<size_t>(i)]; }

 private:
  std::vector<RHitEntry> entries_;
};
void MakeDrawItemHit(int32_t position, int32_t top, int32_t bottom, const void* item, RHitEntry& out, int32_t value);
bool FindFirstHit(const THitList& list, int32_t position, int& index);
bool FindLastHit(const THitList& list, int32_t position, int& index);
bool HitTest(const THitList& list, int32_t position, int32_t y, const void* item);
int32_t MaxHitBottom(const THitList& list, int32_t position);
int32_t MinHitTop(const THitList& list, int32_t position);
// Back from the last entry of entry.position: the first of entry.item, copied in.
bool FindHitOfItem(const THitList& list, RHitEntry& entry);

}  // namespace qa
