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
// A copy of the registered hooks (to replace one of them).
TDywqRangeHooks GetDywqRangeHooks();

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

// Items are kept by date (one per date) in a day-or-longer list, by date and
// time in a minute list, and by date, time, sign, type, value and period in
// a multi-record list. An item whose key is stored replaces the stored one
// only when its time is later, or equal with a greater value.
void MergeDywqSignalRecords(TDataList_DYWQ_ZB_A& list, std::span<const RDataRecord_DYWQ_ZB_A> items, bool clear);
// Nothing when `source` is null.
void MergeDywqItemLists(TDataList_DYWQ_ZB_A& target, const TDataList_DYWQ_ZB_A* source, bool clear);
// The first item of (date, time); time 0 matches every time of the date.
bool FindFirstDywqItem(const TDataList_DYWQ_ZB_A& list, int32_t date, int32_t time, int& index);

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
