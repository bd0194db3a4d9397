// The signal-yield back-test of one stock: entries and exits placed on the
// day after each mid-line, short-line or region signal (or the start day of
// a plain date range), traded at the day's open, and the compounded yield
// of the signal groups.
//
// Pure; any thread. The day list is the stock's backward, proportionally
// adjusted history.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/StockType.h"

namespace qa::search {

// "中线", "短线", "域", "时间段".
enum TYieldKind : int { kYieldMidLine = 0, kYieldShortLine = 1, kYieldRegion = 2, kYieldPeriod = 3 };

// The first day on or after the date; the last day when none is that late;
// -1 for an empty list.
int32_t YieldDayIndex(const TDayList& days, int32_t ymd);

// The signed region flag of a day (the LEVEL section's flag byte).
int8_t YieldRegionFlag(const RDataRecord_STK_DAY& day);

// Indexes of the entries and exits (even positions entries, odd exits),
// closed on the end day when odd.
std::vector<int32_t> BuildYieldTrades(const TDayList& days, TYieldKind kind, int32_t first, int32_t last);

struct TYieldResult {
  double factor = 1;     // compounded exit open / entry open
  int32_t groups = 0;    // trades / 2
};

// The yield of a trade list. A group whose entry open is 0 is skipped and
// `log` gets "出错：" + code text + "日期:" + the entry's date.
TYieldResult YieldOfTrades(const TDayList& days, const std::vector<int32_t>& trades, const std::string& code_text,
                           const std::function<void(const std::string&)>& log);

// The fixed-width export text of the result rows and the four counts.
struct TYieldRow {
  std::string code;
  std::string name;
  std::string yield;   // "%.2f" percent
  std::string groups;
};
std::string YieldExportText(const std::vector<TYieldRow>& rows, const std::string& up, const std::string& down,
                            const std::string& flat, const std::string& accuracy);

// The export's file name: the name part upper-cased, ".TXT" appended unless
// it already holds ".TXT"; the folders stay as chosen.
std::string YieldExportPath(const std::string& chosen);

}  // namespace qa::search
