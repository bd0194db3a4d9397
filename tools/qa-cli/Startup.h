// What every qa-cli command runs before and after its own work, as the main
// program starts and ends: the program log, the hooks that connect the
// layers, the local data and the stock list with the history files.
#pragma once

#include <cstdint>

namespace qa::cli {

// Per-date history files of dates within this many days before today are
// read at start-up: younger files are kept beside the per-stock files (the
// background merge deletes only older ones), and those not merged yet hold
// days the per-stock files lack.
inline constexpr int32_t kStartupHistoryDays = 100;

// After the program folder is set, in this order: the program log (an empty
// file when none exists); the stock list's names for the code-text helpers;
// the local data (folders, global data lock, block stores, the stock data
// store and the history-file loader); the chart library's hooks and the
// charts' K-line annotations (the stocks' event marks); the
// chart's signal pictures; the
// settings store of the program folder (stores opened for another folder by
// an earlier command of the process are freed first), from which the
// indicator and signal parameter blocks are filled and pushed to the charts;
// the quote
// stores (with the real-time name and minute-bar lookups); the chart hint
// windows; the views' stock-message window ("信息"); the data manager (which registers its tick-history cache for past
// ticks) and the sources of its signal texts and hint texts. Then, holding the
// global data lock: "StockCode.dat" when it exists, the newest whole-market
// history files ("qazxsj.*"), the dates of the per-date files, the per-date
// files of the last kStartupHistoryDays days, and all local data of the
// marker stock 490001. Last, the my-stock list of "MyStock.dat" with the
// personal-data hooks over it (MyStocks.h).
void StartUp();
// Drops the personal-data hooks and the stock-message window, frees the data manager and the settings
// stores, then "程序正常关闭." in the program log.
void ShutDown();

}  // namespace qa::cli
