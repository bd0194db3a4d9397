// DYWQ signal records: making them from the server's rows (JSON or fixed
// layout), the display rows of the result windows, stock ranges, filters,
// queries on the whole-market signal lists, the per-stock signal items and
// their files, and the newest-first sort of the result windows.
//
// GUI thread (the reply handlers, the caches, the result windows and the
// request commands call these); nothing here locks.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/RecordTypes.h"
#include "core/SignalList.h"

namespace qa {

class TQaPoolObject;

// ---- records ------------------------------------------------------------------------

// Every number 0, every text empty, SignalType and SignalTypeA 1.
void InitDywqSignalRecord(RDataRecord_DYWQ_ZB& record);
// Every number 0, SignalType 1, empty text.
void InitDywqSignalItem(RDataRecord_DYWQ_ZB_A& item);

// The JSON rows of a signal reply (UTF-8 text): "Field" names the columns
// (case ignored), "Data" holds one array of texts per row. The columns
// StockCode, DateType, DateDays, ReportDate, ReportTime, SignalSign and
// SignalValue are required; a row counts when it reaches them and its
// StockCode, SignalValue and ReportDate are above 0. Rows are appended to
// `out`. False (with a log line, no rows) on a parse error or a missing
// required column.
bool DywqRecordsFromJson(std::string_view json, uint8_t signal_type, std::vector<RDataRecord_DYWQ_ZB>& out);
// The same for the items of one stock: ReportDate, ReportTime and SignalValue
// are required, a row needs ReportDate and SignalValue >= 1, and a row whose
// non-empty SignalNameA names no known signal code is dropped (a known one
// gives the item's SignalType; else `signal_type`).
bool DywqItemsFromJson(std::string_view json, uint8_t signal_type, std::vector<RDataRecord_DYWQ_ZB_A>& out);
// The same with every item starting as `fresh` (its SignalType standing for
// `signal_type`): a column the reply does not name leaves that field alone.
bool DywqItemsFromJson(std::string_view json, const RDataRecord_DYWQ_ZB_A& fresh,
                       std::vector<RDataRecord_DYWQ_ZB_A>& out);

// The fixed-layout row: int32 StockCode, uint8 DateType, uint8 DateDays,
// int32 ReportTime, uint8 SignalSign, a spare byte, int32 ReportDate, uint16
// SignalValue (little-endian). SignalType 0.
inline constexpr size_t kDywqFixedRowSize = 18;
// REQUIRES: row.size() >= kDywqFixedRowSize.
RDataRecord_DYWQ_ZB DywqRecordFromFixedRow(std::span<const uint8_t> row);
// The fixed row of a record (DateDays and SignalValue cut to their widths).
void DywqRecordToFixedRow(const RDataRecord_DYWQ_ZB& record, uint8_t* row);

// Packed display row of two result windows.
#pragma pack(push, 1)
struct RDataRecords_DYWQ_ZB_B {
  int32_t StockCode;
  uint8_t DateType;
  uint8_t DateDays;
  int32_t ReportDate;
  int32_t ReportTime;
  uint8_t LevelKind;  // index into kSignalLevelNames; ZNM rows only
  uint8_t SignalSign;
  uint16_t SignalValue;
};
#pragma pack(pop)
static_assert(sizeof(RDataRecords_DYWQ_ZB_B) == 18);

std::vector<RDataRecords_DYWQ_ZB_B> DywqRecordsToDisplay(std::span<const RDataRecord_DYWQ_ZB> records);
std::vector<RDataRecords_DYWQ_ZB_B> ZnmRecordsToDisplay(std::span<const RDataRecords_ZNM> records);
std::vector<RDataRecord_DYWQ_ZB> DywqListToArray(const TStockList_DYWQ_ZB& list);

// ---- stock ranges ---------------------------------------------------------------------

// The two user lists of ranges 5 and 9, answered by their owners (the main
// window's shown list, the my-stock list). Unregistered: no code is in them.
struct TDywqRangeHooks {
  std::function<bool(int32_t code)> in_shown_list;
  std::function<bool(int32_t code)> in_my_stocks;
};
void SetDywqRangeHooks(TDywqRangeHooks hooks);
// The hooks set now (each owner changes its own member and sets them back).
const TDywqRangeHooks& DywqRangeHooks();

// 1 A shares (and Beijing stocks), 2 B shares, 3 market and plate indexes,
// 4 everything else, 5 the shown list, 9 my stocks; any other range passes.
bool StockPassesRange(int range, int32_t code);
bool StockTextPassesRange(int range, std::string_view code_text);

// ---- filters (copies of the passing records, input order) ------------------------------

std::vector<RDataRecord_DYWQ_ZB> FilterDywqRecordsByStock(int range, std::span<const RDataRecord_DYWQ_ZB> records);
std::vector<RDataRecord_DYWQ_ZB> FilterDywqRecordsBySign(uint8_t sign, std::span<const RDataRecord_DYWQ_ZB> records);
std::vector<RDataRecord_DYWQ_ZB> FilterDywqRecordsByPeriodName(std::span<const std::string> names,
                                                              std::span<const RDataRecord_DYWQ_ZB> records);
std::vector<RDataRecord_DYWQ_ZB> FilterDywqRecordsByPeriod(uint8_t date_type, int32_t date_days,
                                                          std::span<const RDataRecord_DYWQ_ZB> records);

// ---- queries on a whole-market list (kept in ReportDate order) -----------------------------

bool DywqListHasDateInRange(const TStockList_DYWQ_ZB& list, int32_t from, int32_t to);
// Found and the first index of the date, or the insertion index.
bool FindDywqRecordByDate(const TStockList_DYWQ_ZB& list, int32_t date, int& index);
bool FindDywqRecordByDateAndCode(const TStockList_DYWQ_ZB& list, int32_t date, int32_t code, int& index);
std::vector<RDataRecord_DYWQ_ZB> DywqRecordsInDateRange(const TStockList_DYWQ_ZB& list, int32_t from, int32_t to);
std::vector<RDataRecord_DYWQ_ZB> DywqRecordsOfDateInTimeRange(const TStockList_DYWQ_ZB& list, int32_t date,
                                                             int32_t from_time, int32_t to_time);
std::vector<RDataRecord_DYWQ_ZB> DywqRecordsOfDateAndTime(const TStockList_DYWQ_ZB& list, int32_t date,
                                                         int32_t time);
std::vector<RDataRecord_DYWQ_ZB> DywqRecordsOfDateAndCode(const TStockList_DYWQ_ZB& list, int32_t date,
                                                         int32_t code);
// The latest record of (date, code, period): the greatest ReportTime, then
// the greatest SignalValue. DateDays counts for the custom period (3) only.
bool FindLatestDywqRecord(const TStockList_DYWQ_ZB& list, int32_t date, int32_t code, uint8_t date_type,
                          int32_t date_days, RDataRecord_DYWQ_ZB& out);
int CountDywqRecordsOfPeriod(uint8_t date_type, int32_t date_days, std::span<const RDataRecord_DYWQ_ZB> records);

// ---- per-stock signal items ------------------------------------------------------------

// Items are kept by the list's key mode (TDataList_DYWQ_ZB_A::KeyMode): by
// date (one per date) in a day-or-longer list, by date and time in a minute
// list, and by date, time, sign, type, value and period in a multi-record
// list.

// Binary search with the key mode of (multi_record, the list's period):
// found and the index of an equal item, or the insertion index.
bool FindDywqRecord(const TDataList_DYWQ_ZB_A& list, const RDataRecord_DYWQ_ZB_A& record, bool multi_record,
                    int& index);
// Merges one item: a stored item of equal key is replaced only when the new
// time is later, or equal with a greater value; else the item is inserted
// at its place.
void InsertOrUpdateDywqRecord(TDataList_DYWQ_ZB_A& list, const RDataRecord_DYWQ_ZB_A& record);
// Clears the list first when asked, then merges the items in order.
void MergeDywqSignalRecords(TDataList_DYWQ_ZB_A& list, std::span<const RDataRecord_DYWQ_ZB_A> items, bool clear);
// The same with the items of `source`; nothing when `source` is null.
void MergeDywqSignalList(TDataList_DYWQ_ZB_A& target, const TDataList_DYWQ_ZB_A* source, bool clear);
inline void MergeDywqItemLists(TDataList_DYWQ_ZB_A& target, const TDataList_DYWQ_ZB_A* source, bool clear) {
  MergeDywqSignalList(target, source, clear);
}
// An item of (date, time) by CompareDywqDateTime: time 0 matches every time
// of the date.
bool FindDywqDateTime(const TDataList_DYWQ_ZB_A& list, int32_t date, int32_t time, int& index);
// The first item of (date, time); time 0 matches every time of the date.
bool FindFirstDywqDateTime(const TDataList_DYWQ_ZB_A& list, int32_t date, int32_t time, int& index);
inline bool FindFirstDywqItem(const TDataList_DYWQ_ZB_A& list, int32_t date, int32_t time, int& index) {
  return FindFirstDywqDateTime(list, date, time, index);
}
// SignalValue of the item FindDywqDateTime finds; 0 when none.
int32_t DywqSignalValueAt(const TDataList_DYWQ_ZB_A& list, int32_t date, int32_t time);
// The items of one date for the chart overlays: those whose time lies in
// (time_from, time_to] (every time of the date when time_to <= 0). The
// period names of the matches join `period_names` (when given, each once),
// bit DateType of `period_set` is set for each, and `out` gets the last
// match. False (out untouched) when nothing matched.
bool CollectDywqDateSignals(const TDataList_DYWQ_ZB_A& list, int32_t date, int32_t time_from,
                            std::vector<std::string>* period_names, uint16_t& period_set,
                            RDataRecord_DYWQ_ZB_A& out, int32_t time_to);

// The level 1, 2 or 3 of a signal code (codes above 1899 are level 1).
int DywqSignalLevel(uint32_t code);

// ---- traffic lights ---------------------------------------------------------------------

int CompareHldKey(const RDataRecords_HLD& key, const RDataRecords_HLD& r);
bool FindHldRecord(const TDataList_HLD& list, const RDataRecords_HLD& record, int& index);
// Equal date: the stored record takes the four fields; else inserted at its
// place.
void InsertOrUpdateHldRecord(TDataList_HLD& list, const RDataRecords_HLD& record);

// File stamps are last-write times in nanoseconds since 1970; 0 is none.
// Loads one item file: false when it is missing or skipped (with `replace`
// when the stamp equals the file's time; without, when the stamp is at or
// after it) or unreadable. On success the stamp takes the file's time.
bool LoadDywqItemFile(const std::string& file_name, TDataList_DYWQ_ZB_A& list, bool replace, int64_t& stamp);
// Brings the list up to date with the stock's persistent file (stamp A), its
// file downloaded today (stamp B) and the live reply list of the data manager.
// A list that held another key is cleared and both stamps reset first.
void RefreshDywqItemList(TDataList_DYWQ_ZB_A& list, std::string_view code_text, uint8_t date_type, bool by_code_only,
                         int64_t& stamp_a, int64_t& stamp_b, int32_t date_days);
// The distinct SignalValue texts of the items of (date, time) with that sign.
bool DywqItemValuesOnDate(const TDataList_DYWQ_ZB_A& list, int32_t date, int32_t time,
                          std::vector<std::string>& values, uint8_t sign);

// Stores the stock-pool result objects as records of the signal type in the
// data manager's cache of that type. Returns the number stored.
int RegionsToDywqRecords(uint8_t signal_type, std::span<const std::unique_ptr<TQaPoolObject>> objects);

// ---- sorting ----------------------------------------------------------------------------------

// Period length in days: day 1, week 5, month 20, minute periods minutes /
// 1000, quarter 60, year 240, the custom period its day count.
double PeriodLengthDays(uint8_t date_type, int32_t date_days);
// By date, time (both descending when newest_first), then period length,
// code and value ascending. Stable.
void SortDywqRecords(std::vector<RDataRecord_DYWQ_ZB>& records, bool newest_first);
// -1, 0, 1 in that order.
int CompareDywqForSort(const RDataRecord_DYWQ_ZB& a, const RDataRecord_DYWQ_ZB& b, bool newest_first);

}  // namespace qa
