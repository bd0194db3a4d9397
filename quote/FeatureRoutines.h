// Shared routines over the quote stores: minute bars of the minute caches
// into base records and stocks, tick-time resets, and the call-auction
// volumes of a stock's ticks.
//
// GUI thread (the stores are read through their own locks; the stock made
// here belongs to the caller).
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "core/RecordTypes.h"
#include "core/StockType.h"
#include "quote/MinData.h"
#include "quote/RealTimeData.h"

namespace qa {

class TStock;
class TStockHqData;
class THqData;

// A zero-filled base record: code; date = MinuteKey(date, time); prices,
// volume and amount.
void MinuteBarToOrg(const RStockMinData& bar, RDataRecords_STK_ORG_K& out);
// A copy of the bar; with `normalize` its time is NormalizeBarTime(period, time).
void CopyMinuteBar(int period, const RStockMinData& bar, bool normalize, RStockMinData& out);
// A new stock of the code (nullptr when the text is not a positive integer)
// holding one day per bar of the code in the period's minute cache, in bar
// order: key date MinuteKey, the bar's date and time (normalized when asked),
// base section from the bar, source priority 2. Empty when the cache or the
// code has no bars. The caller owns the stock.
std::unique_ptr<TStock> StockFromMinuteBars(int period, std::string_view code_text, bool normalize);
// Sets every tick's time to 0.
void ResetHqRecordTimes(THqDataRecordArray& ticks);

// Opening call-auction volume: 0 without ticks or when the first tick is of
// another date; else the cumulative volume of the first tick before the open
// time whose volume is above 0 (0 when none).
int64_t OpeningAuctionVolume(const TStockHqData* ticks, int32_t date, int32_t open_time);
// Closing call-auction volume: 0 without ticks, for a first tick of another
// date, for codes of 400001 and above on 20180819 or earlier (no closing
// auction then), or when the last tick is before the close time or has no
// volume; else the last tick's volume less that of the last tick before the
// close time (0 when that is not smaller).
int64_t ClosingAuctionVolume(const TStockHqData* ticks, int32_t date, int32_t close_time);
// Zero-filled; with ticks: their code, the date, the opening volume (open
// 093000) and the closing volume (close 150000).
void MakeJhjjRecord(const TStockHqData* ticks, int32_t date, RDataRecords_JHJJ& out);
// MakeJhjjRecord of the code's tick store; true when a store exists.
bool JhjjRecordOfCode(const THqData& stores, int32_t code, int32_t date, RDataRecords_JHJJ& out);

}  // namespace qa
