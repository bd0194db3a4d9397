// Record converters and ordered operations shared by the windows, panes and
// caches: minute keys, bars without a code into day records, the sorted
// lists of DYWQ signal points, and the label-rectangle list of the intraday
// chart. No state; GUI thread for the lists, any thread otherwise.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "core/RecordTypes.h"
#include "core/StockType.h"
#include "platform/gfx/GfxTypes.h"

namespace qa {

class TDataList_STK_RX_B;
class TDataList_DYWQ_ZB_C;

// ---- minute bars ------------------------------------------------------------------

// (date mod 10000) * 10000 + time div 100: MMDDhhmm, the key date of a
// minute bar.
constexpr int32_t MinuteKey(int32_t date, int32_t time) { return (date % 10000) * 10000 + time / 100; }
// The time unchanged for the 1-minute period (code 9), else the five-minute
// store time (NormalizeFiveMinuteTime).
int32_t NormalizeBarTime(int period, int32_t time);

// Clears the list, then updates it with each bar converted by
// MinStkToDayRecord (StockType.h), in order. Nothing
// for a null list.
void FillDayListFromMinStk(TDataList_STK_RX_B* list, int32_t code, std::span<const RDataRecords_MIN_STK> bars);
// Every record whose time is above 0 gets NormalizeFiveMinuteTime of it.
void NormalizeListTimes(TDataList_STK_RX_B& list);

// ---- DYWQ signal points ---------------------------------------------------------------

// Orders of a point list: 1 date; 2 date, code; 3 signal type, signal value;
// any other value (4 is used) date, code, signal type, signal value, period
// code and, for period code 3, the custom day count. Ascending; codes and
// dates signed, bytes and words unsigned.
inline constexpr int kZbCOrderDate = 1;
inline constexpr int kZbCOrderDateCode = 2;
inline constexpr int kZbCOrderType = 3;
inline constexpr int kZbCOrderFull = 4;
// -1, 0 or 1 comparing a with b in the order.
int CompareDywqZbC(const RDataRecords_DYWQ_ZB_C& a, const RDataRecords_DYWQ_ZB_C& b, int order);

// Binary search of a list kept in the order: true and the index when found,
// else false and the insertion index.
bool FindDywqZbC(const TDataList_DYWQ_ZB_C& list, const RDataRecords_DYWQ_ZB_C& key, int& index, int order);
// FindDywqZbC in order 3; false for an empty list.
bool FindDywqZbCByTypeKey(const TDataList_DYWQ_ZB_C& list, uint8_t signal_type, uint16_t signal_value,
                          int& index);
// FindDywqZbC in order 1; false for an empty list.
bool FindDywqZbCByDate(const TDataList_DYWQ_ZB_C& list, int32_t date, int& index);
// The first and last index of the adjacent points of that code and date
// (list in order 2); false when there is none.
bool FindDywqZbCRange(const TDataList_DYWQ_ZB_C& list, int32_t code, int32_t date, int& first, int& last);
// Overwrites the point of equal key with the record, else inserts it at its
// sorted place.
void MergeDywqZbC(TDataList_DYWQ_ZB_C& list, const RDataRecords_DYWQ_ZB_C& record, int order);
// Clears the list when asked, then merges each record in order.
void MergeDywqZbCRecords(TDataList_DYWQ_ZB_C& list, std::span<const RDataRecords_DYWQ_ZB_C> records, int order,
                         bool clear);

// ---- label rectangles ---------------------------------------------------------------------

// The places of drawn labels: heap copies, so a rectangle handed out stays
// where it is while others are added.
using TRectList = std::vector<std::unique_ptr<TRect>>;
inline void AddRectCopy(TRectList& list, const TRect& rect) { list.push_back(std::make_unique<TRect>(rect)); }

}  // namespace qa
