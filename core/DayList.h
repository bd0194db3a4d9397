// Operations on day lists (TDayList: heap day records in ascending order of
// key date; for minute bars, of their minute key): lookup by date and time,
// copying, building a list of another period (week, month, quarter, year,
// groups of N days) and ex-rights adjustment of prices.
//
// A TStock keeps one day list; charts, panes and searches make working copies
// with these functions. Everything runs on the caller's thread over lists the
// caller owns; a target list owns the records these functions put into it.
// Indexes are int32 as the callers keep them; an index outside a list is
// refused (false / nothing done), never read.
#pragma once

#include <cstdint>
#include <vector>

#include "core/StockType.h"

namespace qa {

// The date of a day record: its date field when positive, else its key date.
inline int32_t DayRecordDate(const RDataRecord_STK_DAY& d) { return d.date > 0 ? d.date : d.key_date; }

// Period keys of a yyyymmdd date (weeks: WeekNumberOfYmd of core/Period.h).
inline int32_t MonthKey(int32_t ymd) { return ymd / 100; }
// year * 100 + quarter (1..4; 0 for a month outside 1..12).
int32_t QuarterKey(int32_t ymd);
inline int32_t YearKey(int32_t ymd) { return ymd / 10000; }
// The week (1), month (2), quarter (13) or year (14) key of a date; 0 for
// every other period.
int32_t PeriodKeyOfDate(uint8_t period, int32_t ymd);

// ---- Lookup ----

// Binary search on the key date. Found: its index. Not found: the insertion
// index; an empty list gives false and -1.
bool FindDayByDate(const TDayList& days, int32_t key_date, int32_t& index);
// Binary search by (DayRecordDate, time), where a record whose time is 0
// equals any time of its date. Not found: the insertion index (0 for an empty
// list).
bool FindDayByDateTime(const TDayList& days, int32_t date, int32_t time, int32_t& index);
// FindDayByDateTime; when not found, the first record of that date whose time
// is 0 or at least `time`, scanning from one before the insertion index and
// stopping at the first later date. Not found: the insertion index.
bool FindDayAtOrAfter(const TDayList& days, int32_t date, int32_t time, int32_t& index);
// The first index in from..to (clamped to the list) of a record of that date
// whose time is at least `time`; the scan stops at the first later date.
// Not found: -1.
bool FindDayInRange(const TDayList& days, int32_t from, int32_t to, int32_t date, int32_t time,
                    int32_t& index);
// DayRecordDate and time of the record at index; false outside the list.
bool GetDayDateTime(const TDayList& days, int32_t index, int32_t& date, int32_t& time);
// Index of the last record whose close is not 0; 0 when there is none.
int32_t LastIndexWithClose(const TDayList& days);
// The records at index in both lists have the same code, key date, date,
// time and base section. False when either list has no such index.
bool SameDayRecord(const TDayList& a, const TDayList& b, int32_t index);

// ---- Building and copying ----

// Replaces the target's records by copies of the first n records of the
// source (all of them when n < 0 or n exceeds the source's count).
void CopyDayRecords(const TDayList& source, TDayList& target, int32_t n);
// Appends n zero-filled records.
void AddZeroDays(TDayList& days, int32_t n);
// Copies the source's records from index `from` to its end over the target's
// records at the same indexes. False (and only the indexes the target holds
// copied) when the target is shorter than the source.
bool CopyDaysFrom(const TDayList& source, TDayList& target, int32_t from);
// Appends a copy of `tmpl` whose base section is `base`.
void AddDayWithBase(TDayList& days, const RDataRecord_STK_DAY& tmpl, const RBaseSection& base);
// Zero-fills every record except its code, key date, date, time and base.
void ClearDayRecordsKeepBase(TDayList& days);

// Ex-rights adjustment of the prices (previous close, open, close, high, low
// and values 2-4 of the mid-term and short-term sections) into `target`,
// which is resized to the source's count (source and target may be the same
// list). forward: the last day with a close keeps its prices and earlier days
// are scaled (always proportionally); otherwise the first day keeps its
// prices and later days are scaled (proportional) or shifted (additive) by
// every gap between a close and the next day's previous close.
void AdjustExRights(const TDayList& source, TDayList& target, bool proportional, bool forward);

// Replaces the target's records by the source merged into `period` bars:
// week (1), month (2), quarter (13), year (14), and custom (3) groups of n
// days (n >= 2) counted back from the last day with from_end (the last bar is
// always a full group), else forward from index `offset`. Every other period,
// and custom with n < 2, copies the records. A merged bar has the key date,
// date, time and sections of its last day, the previous close, open and
// carried value of its first day, the highest high, the lowest low, the last
// close and the summed volume and amount.
void MergeDaysToPeriod(const TDayList& source, TDayList& target, uint8_t period, int32_t offset,
                       bool from_end, int32_t n);
// The other grouping: a new bar starts when the week, month, quarter or year
// key changes, or (custom) at every index that is a multiple of n (n < 2:
// every record is a bar). Bars as above except that the carried value is the
// last day's. Period 0 copies; other periods leave the target empty.
void MergeDaysToPeriodFromStart(const TDayList& source, TDayList& target, uint8_t period,
                                int32_t n);

// A new list of the source in `period`: proportional ex-rights adjustment
// (forward or backward), then for week, month, quarter, year and custom with
// n > 1 the merge of MergeDaysToPeriod (offset 0), with keep_base_only
// zero-filling everything but each bar's identity and base section. Other
// periods give the adjusted copy.
TDayList BuildPeriodList(const TDayList& source, uint8_t period, int32_t n, bool forward,
                         bool from_end, bool keep_base_only);
// BuildPeriodList without forward adjustment; the chart services' entry.
TDayList MakePeriodBars(const TDayList& source, uint8_t period, int32_t n, bool from_end,
                        uint8_t keep_base_only);

// The closes and key dates of MakePeriodBars(source, period, 1, false, 0),
// worked out without making the bars (scans that read only the closes of
// thousands of stocks).
struct TPeriodCloses {
  std::vector<int32_t> close;
  std::vector<int32_t> key_date;
  size_t size() const { return close.size(); }
};
void MakePeriodCloses(const TDayList& source, uint8_t period, TPeriodCloses& out);
// The closes and key dates of bars as they are.
void TakePeriodCloses(const TDayList& bars, TPeriodCloses& out);

}  // namespace qa
