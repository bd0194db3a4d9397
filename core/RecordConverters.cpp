/*
 * Turns minute bars into day records and keeps lists of signal points sorted under a selectable
 * order. The point functions are layered: CompareDywqZbC defines the orders, FindDywqZbC searches
 * with it, and the narrower lookups and the merges go through that search. The order is passed on
 * each call and not stored in the list, so a caller must name the one the list is sorted by.
 */
#include "core/RecordConverters.h"

#include <cstring>

#include "core/RecordList.h"
#include "core/SignalList.h"
#include "core/TradeTime.h"

namespace qa {

int32_t NormalizeBarTime(int period, int32_t time) {
  return period == 9 ? time : NormalizeFiveMinuteTime(time);
}

void FillDayListFromMinStk(TDataList_STK_RX_B* list, int32_t code, std::span<const RDataRecords_MIN_STK> bars) {
  if (list == nullptr) return;
  list->Clear();
  RDataRecord_STK_DAY day;
  for (const RDataRecords_MIN_STK& bar : bars) {
    // One day record is reused for every bar; Update stores a copy, so the next conversion does
    // not disturb records already in the list.
    MinStkToDayRecord(code, bar, day);
    list->Update(day);
  }
}

void NormalizeListTimes(TDataList_STK_RX_B& list) {
  for (RDataRecord_STK_DAY* d : list.Entries()) {
    // Entries holds pointers to the stored records, so this changes the list itself.
    if (d->time > 0) d->time = NormalizeFiveMinuteTime(d->time);
  }
}

// ---- DYWQ signal points ----------------------------------------------------------------

int CompareDywqZbC(const RDataRecords_DYWQ_ZB_C& a, const RDataRecords_DYWQ_ZB_C& b, int order) {
  int c = 0;
  // Does nothing once a field has differed, so the first difference decides and later steps cannot
  // overwrite it.
  auto step = [&c](auto x, auto y) {
    if (c == 0) c = Compare3(x, y);
  };
  switch (order) {
    case kZbCOrderDate:
      step(int32_t{a.date}, int32_t{b.date});
      break;
    case kZbCOrderDateCode:
      step(int32_t{a.date}, int32_t{b.date});
      step(int32_t{a.code}, int32_t{b.code});
      break;
    case kZbCOrderType:
      step(uint8_t{a.signal_type}, uint8_t{b.signal_type});
      step(uint16_t{a.signal_value}, uint16_t{b.signal_value});
      break;
    default:
      step(int32_t{a.date}, int32_t{b.date});
      step(int32_t{a.code}, int32_t{b.code});
      step(uint8_t{a.signal_type}, uint8_t{b.signal_type});
      step(uint16_t{a.signal_value}, uint16_t{b.signal_value});
      step(uint8_t{a.period}, uint8_t{b.period});
      // Reached with equal periods, so testing a.period covers b as well; for other periods,
      // points that differ only in days count as equal.
      if (c == 0 && a.period == 3) step(uint8_t{a.days}, uint8_t{b.days});
      break;
  }
  return c;
}

bool FindDywqZbC(const TDataList_DYWQ_ZB_C& list, const RDataRecords_DYWQ_ZB_C& key, int& index, int order) {
  // The key goes first, because SearchWith expects a negative result when the searched key sorts
  // before the stored record.
  SearchResult s = list.SearchWith([&](const RDataRecords_DYWQ_ZB_C& stored) {
    return CompareDywqZbC(key, stored, order);
  });
  index = s.index;
  return s.found;
}

bool FindDywqZbCByTypeKey(const TDataList_DYWQ_ZB_C& list, uint8_t signal_type, uint16_t signal_value,
                          int& index) {
  if (list.Count() == 0) return false;
  // Fields left at zero play no part, since order 3 compares just the two set here.
  RDataRecords_DYWQ_ZB_C key{};
  key.signal_type = signal_type;
  key.signal_value = signal_value;
  return FindDywqZbC(list, key, index, kZbCOrderType);
}

bool FindDywqZbCByDate(const TDataList_DYWQ_ZB_C& list, int32_t date, int& index) {
  if (list.Count() == 0) return false;
  RDataRecords_DYWQ_ZB_C key{};
  key.date = date;
  return FindDywqZbC(list, key, index, kZbCOrderDate);
}

bool FindDywqZbCRange(const TDataList_DYWQ_ZB_C& list, int32_t code, int32_t date, int& first, int& last) {
  RDataRecords_DYWQ_ZB_C key{};
  key.code = code;
  key.date = date;
  int i = 0;
  if (!FindDywqZbC(list, key, i, kZbCOrderDateCode)) return false;
  auto same = [&](int k) { return CompareDywqZbC(key, *list.Items(k), kZbCOrderDateCode) == 0; };
  // The search may land anywhere in a run of equal points, so both ends are widened from there:
  // with matches at 4 to 6 and a hit at 5, first becomes 4 and last 6.
  first = i;
  last = i;
  while (first > 0 && same(first - 1)) --first;
  while (last + 1 < list.Count() && same(last + 1)) ++last;
  return true;
}

// The order also decides what counts as the same point: under order 1 a record replaces a stored
// one of equal date even if the codes differ.
void MergeDywqZbC(TDataList_DYWQ_ZB_C& list, const RDataRecords_DYWQ_ZB_C& record, int order) {
  int i = 0;
  if (FindDywqZbC(list, record, i, order)) {
    *list.Items(i) = record;
  } else {
    list.Insert(i, record);
  }
}

void MergeDywqZbCRecords(TDataList_DYWQ_ZB_C& list, std::span<const RDataRecords_DYWQ_ZB_C> records, int order,
                         bool clear) {
  if (clear) list.Clear();
  // Among records with equal keys the last one wins, as each merge overwrites the one before.
  for (const RDataRecords_DYWQ_ZB_C& r : records) MergeDywqZbC(list, r, order);
}

}  // namespace qa
