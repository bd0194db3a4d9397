// The section merge rule: how data of one kind for one stock and one date
// enter a day list, section by section, under the source priorities of
// TDataSource.
//
// Free functions over a TDayList that the caller owns (a TStock keeps one);
// they keep the list sorted by key date with each key date once. The caller
// passes its own stock code (records of another stock are refused) and, for
// the base section, today's market date, so nothing here reads a clock.
// The stock's per-section "changed" flags are not stored here: each result
// says which flags to set. Same thread as the list's owner (the GUI thread).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/StockType.h"

namespace qa {

struct TMergeResult {
  // false when the record is refused: another stock's code, a base record
  // with close 0 and volume 0, a high/low record with both values set, or a
  // kind with no section. Losing on priority is not a refusal.
  bool accepted = true;
  // The list changed: a day record was made, or a section's bytes or source
  // byte now differ from before.
  bool changed = false;
  // Bit TChangedFlag of each section that data of a priority above
  // kSourceLocal entered; the stock sets those flags.
  uint16_t changed_flags = 0;

  bool HasChangedFlag(TChangedFlag f) const { return f >= 0 && (changed_flags >> f) & 1u; }
};

// Binary search by key date: true and its index when found, else false and
// the insertion index.
bool FindDayIndex(const TDayList& days, int32_t key_date, size_t& index);
// The day record with that key date, or nullptr.
RDataRecord_STK_DAY* FindDay(const TDayList& days, int32_t key_date);

// Base section (data kind 1). Creates a missing day. Of an existing day the
// last one also takes today's real-time bar (source 1) whatever its source
// byte, and a local bar replaces a real-time last bar only when that bar's key
// date is not `today` (yyyymmdd); other days take data of a priority at least
// their own. After copying, a close of 0 takes the previous close and an open,
// high or low of 0 takes the close. A source byte of 3 or 4 is kept.
TMergeResult MergeOrgRecord(TDayList& days, int32_t stock_code, const RDataRecords_STK_ORG_K& rec,
                            uint8_t source, int32_t today);

// A ".day" bar converted to a base record of the stock, merged with source 2.
TMergeResult MergeRxWjRecord(TDayList& days, int32_t stock_code, const RDataRecords_STK_RX_WJ& bar,
                             int32_t today);

// Any other section with a source priority (kinds 2, 3, 4, 5, 6, 8, 10, 11):
// `bytes` are the section's bytes as stored (DaySectionOfKind(kind)->size of
// them). Copied when source >= the section's source byte and, when that byte
// is 2, the bytes differ. A missing day is made only when `create` is set
// (loading from the block stores); otherwise the data are dropped (accepted).
TMergeResult MergeSectionBytes(TDayList& days, int32_t stock_code, int kind, int32_t rec_code,
                               int32_t date, std::span<const uint8_t> bytes, uint8_t source,
                               bool create);

TMergeResult MergeZxRecord(TDayList& days, int32_t stock_code, const RDataRecords_STK_ZX_K& rec,
                           uint8_t source, bool create);
TMergeResult MergeDxRecord(TDayList& days, int32_t stock_code, const RDataRecords_STK_DX_K& rec,
                           uint8_t source, bool create);
TMergeResult MergeFyRecord(TDayList& days, int32_t stock_code, const RDataRecords_STK_RSI_K& rec,
                           uint8_t source, bool create);
TMergeResult MergeLevelRecord(TDayList& days, int32_t stock_code,
                              const RDataRecords_STK_LEVEL_K& rec, uint8_t source, bool create);
// kind 6 (day), 10 (week) or 11 (month); any other kind goes to the day
// section. Refused when both values are non-zero.
TMergeResult MergeHighLowRecord(TDayList& days, int32_t stock_code,
                                const RDataRecords_STK_DYWQ_GDD_K& rec, uint8_t source, int kind,
                                bool create);
TMergeResult MergeBsRecord(TDayList& days, int32_t stock_code, const RDataRecords_STK_BS_K& rec,
                           uint8_t source, bool create);

// Eight-array slot of kind 9 (day), 12 (week) or 13 (month; other kinds are
// refused), into an existing day only, by value and marks without comparing
// priorities: a new value replaces value and first mark and clears the second;
// with the same value a mark not yet held goes into the first mark when that
// is 0, replaces the first and clears the second when both are set, and goes
// into the second otherwise. The source byte takes `source` when the slot
// changed.
TMergeResult MergeBztRecord(TDayList& days, int kind, const RStockDatas_BZT& rec, uint8_t source);

// Margin trading and opening volume: copied into an existing day without
// comparison; the source byte takes `source`.
TMergeResult MergeMarginRecord(TDayList& days, const RStockDatas_RZRQ& rec, uint8_t source);
TMergeResult MergeOpeningVolume(TDayList& days, int32_t stock_code, const RDataRecords_KPL& rec,
                                uint8_t source);

// After-hours volume and amount: copied into the existing day of that key
// date whose time is 0; no source byte.
TMergeResult MergeAfterHours(TDayList& days, int32_t stock_code,
                             const RDataRecords_STK_FJXX_A& rec);

}  // namespace qa
