// The tests behind the main window's list producers, free of any window:
// which stocks a signal list, a forecast list, the down-days list, the MACD
// smart selection, the wash-cycle search and a board list take; the rows a
// step through the list lands on; the codes of an imported list; and the
// check that a code text may name a data file.
//
// Day records: the mid-line (zx) and short-line (dx) sections hold start
// date, start price, up price (the buy level), down price (the sell level),
// the signal value and the day count. Signal values: 1010101 buy, 9010901
// sell, below 5000000 up trend, above 5000000 down trend; value / 1000000 is
// the state digit (1 up, 9 down).
//
// GUI thread only (the stocks have no lock).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/StockType.h"

namespace qa {
class TStock;
class TStockManager;
struct RDataRecord_ZBZ;
}  // namespace qa

namespace qa::app {

inline constexpr int32_t kSignalBuyValue = 1010101;
inline constexpr int32_t kSignalSellValue = 9010901;

// Slots of a signal section.
inline constexpr int kSectionBuyLevel = 2;
inline constexpr int kSectionSellLevel = 3;
inline constexpr int kSectionSignal = 4;

// ---- signal lists (kinds 0..11) ----
// The test of kind k on the mid-line value z and the short-line value d;
// false for kinds outside 0..11.
bool SignalListPasses(int kind, int32_t z, int32_t d);
// The record a signal list reads for `date`: the last one when its key date
// matches, else the record of that date; null when the stock has none.
const RDataRecord_STK_DAY* DayForSignalList(const TStock& stock, int32_t date);

// ---- forecast lists ----
enum class TForecastKind : uint8_t { kMidBuy, kMidSell, kShortBuy, kShortSell };
// The forecast test of the last day record with percentage p.
bool ForecastPasses(TForecastKind kind, const RDataRecord_STK_DAY& last, double p);

// ---- down-days list ----
// At least n records and none of the last n has a mid-line sell level above 0.
bool DownDaysPasses(const TDayList& days, int n);

// ---- wash-cycle search ----
// The wash value of the days in date order (0 for a flat stock).
int64_t WashValue(const TDayList& days);

// ---- MACD smart selection ----
struct TMacdSelectConditions {
  int macd = 0;  // 1: MACD > 0, -1: MACD < 0, 0: any
  int diff = 0;  // likewise for DIFF
  int bar = 1;   // 1 BAR > 0, 2 BAR < 0, 3 negative to positive, 4 positive to negative
};
// Computes the MACD of the days with the global MACD parameters into
// `scratch` (reused between stocks) and tests the last record.
bool MacdSelectPasses(const TDayList& days, const TMacdSelectConditions& c, std::vector<RDataRecord_ZBZ>& scratch);
// The test on the last record's values (previous BAR when there is one).
bool MacdValuesPass(const TMacdSelectConditions& c, double macd, double dif, double bar,
                    std::optional<double> previous_bar);

// The whole scan over the manager's stocks in order: each stock's data are
// loaded (under the global data lock), tested, and released to the last
// record unless it is `keep`. `step` gets the 1-based position after each
// stock and answers false to stop; the hits found so far are returned.
std::vector<TStock*> RunMacdScan(TStockManager& manager, const TMacdSelectConditions& c, const TStock* keep,
                                 const std::function<bool(int position)>& step);

// ---- board lists ----
// True when the stock belongs to the board of the menu Tag (100: every
// stock; unknown Tags: none).
bool BoardTagPasses(int tag, const TStock& stock);
// The other-market stock-information request (market group, board) of an
// other-market Tag; nullopt for the others.
std::optional<std::pair<uint8_t, uint8_t>> OtherMarketRequestOfTag(int tag);

// ---- stepping through a list ----
// The row a step lands on: selected + step clamped to 1 .. row_count - 1
// (row 0 is the header); -1 when the list has no data rows.
int SteppedRow(int selected, int step, int row_count);

// ---- import ----
// The stocks of an imported code list: each line trimmed, blank lines and
// unknown codes skipped, repeats kept.
std::vector<TStock*> StocksOfCodeLines(std::string_view text, const std::function<TStock*(std::string_view)>& find);

// ---- file names ----
// True when the code text may be part of a data file name: not empty, no
// "/", "\\", NUL, and not "." or "..".
bool IsSafeFileCode(std::string_view code);

}  // namespace qa::app
