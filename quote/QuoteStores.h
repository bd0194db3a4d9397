// The process-wide quote stores, made together on first use in this order:
// the real-time store, the tick store, the up/down counts, the five-minute
// store (observing the real-time store), the ranking stores of the kinds 81,
// 83, 82 and 84, the row rankings of the kinds 31, 60, 61, 63, 62 and 64, the
// nine minute caches (observing the real-time store) of 1, 5, 10, 15, 30, 60,
// 80, 90 and 120 minutes, and the minute signs. They live until
// FreeQuoteStores (program end; tests), which frees them in reverse order.
// While they exist, the stock model's lookups into them are registered: the
// real-time names (SetRealTimeNameLookup, core/files/RecordFile.h) and the
// minute-bar counts (SetMinuteBarCountProvider, core/Stock.h).
//
// Make them on the GUI thread before other threads read them; the accessors
// themselves are then safe from any thread (the stores have their own rules).
#pragma once

#include <cstdint>

namespace qa {

class TRealTimeData;
class THqData;
class TStockUpDownCount;
class TLastFiveMinuteHqData;
class TStockSortData;
class TStockUpSortData;
class TMinData;
class TMinSign;

TRealTimeData& GetRealTimeData();
THqData& GetHqDataStore();
TStockUpDownCount& GetStockUpDownCount();
TLastFiveMinuteHqData& GetLastFiveMinuteHqData();
// Kinds 81 to 84; nullptr for any other kind.
TStockSortData* GetStockSortData(int32_t kind);
// Kinds 31, 60 to 64; nullptr for any other kind.
TStockUpSortData* GetStockUpSortData(int32_t kind);
TMinSign& GetMinSign();

// The minute cache of a period code, taken modulo 128: 4 -> 5 minutes,
// 5 -> 10, 6 -> 15, 7 -> 30, 8 -> 60, 9 -> 1, 10 -> 90, 11 -> 120, 12 -> 80;
// nullptr for any other code.
TMinData* GetMinData(int period_code);
// The cache of 1, 5, 10, 15, 30, 60, 80, 90 or 120 minutes; nullptr otherwise.
TMinData* GetMinDataByMinutes(int minutes);
// The bar lengths of the nine caches, in the order they are made.
inline constexpr int kMinDataMinutes[9] = {1, 5, 10, 15, 30, 60, 80, 90, 120};

// Drops what the program held from a connection that broke, after the
// service thread reconnected by itself: empties the real-time store (and its
// date), the tick store and the nine minute caches, the region-level
// signals and the four message stores; resets the data manager's caches
// (when one exists); frees every stock's day records and kind status and
// reads the newest whole-market history files again (under the global data
// lock). A failing step is logged and the others still run. GUI thread.
void ResetQuoteData();

// Makes the stores now (start-up) unless they exist.
void MakeQuoteStores();
// Unregisters the lookups, then frees every store (observers first). The
// next accessor call makes a new set.
void FreeQuoteStores();

}  // namespace qa
