// The start-up every program of the folder shares (QaStock and qa-cli): the
// program log, the hooks that connect the layers, the local data, the stock
// list with the history files, and the my-stock list. Call after the program
// folder is set, on the GUI thread.
#pragma once

#include <cstdint>

namespace qa {
class TStockManager;
}  // namespace qa

namespace qa::app {

// Per-date history files of dates within this many days before today are
// read at start-up: younger files are kept beside the per-stock files (the
// background merge deletes only older ones), and those not merged yet hold
// days the per-stock files lack.
inline constexpr int32_t kStartupHistoryDays = 100;

// In this order: the program log (an empty file when none exists); the stock
// list's names for the code-text helpers; the local data (folders, global
// data lock, block stores, the stock data store and the history-file
// loader); the chart library's hooks and the charts' K-line annotations; the
// chart's signal pictures; the settings store of the program folder (stores
// opened for another folder earlier in the process are freed first), from
// which the indicator and signal parameter blocks are filled and pushed to
// the charts; the quote stores; the chart hint windows; the data manager and
// its text sources. Then, holding the global data lock: "StockCode.dat" when
// it exists, the newest whole-market history files, the dates of the
// per-date files, the per-date files of the last kStartupHistoryDays days,
// and all local data of the marker stock 490001, whose first and last day
// give the local data dates. Last, the my-stock list with its hooks
// (MyStocks.h); the current stock list starts as a copy of it.
// Without load_local_data the stock list, history files and dates are left
// to the caller (QaStock loads them in InitApplicationGlobals, Globals.h).
void StartUp(bool load_local_data = true);
// The local data part of the start-up, under the global data lock held by
// the caller: the newest whole-market history files, the dates of the
// per-date files, the per-date files of the last kStartupHistoryDays days,
// and the marker stock's data, whose first and last day become the local
// data dates.
void LoadRecentLocalData(TStockManager& manager);
// The charts' services that the program's stores answer (signal pictures,
// the real-time date, computation states, DYWQ signals and their hints),
// the virtual-volume pane's source and the side panels' title hints (the
// stock's signal texts of the latest data date); the main window adds the
// connection state and the opening-volume request. Part of StartUp;
// ShutDown removes them.
void InstallChartServices();
void UninstallChartServices();
// The two-row line titles of the price and volume panes from the settings
// ("双行显示标题"); read when a pane is made. StartUp and the parameter
// dialog's OK.
void ApplyLineTitleRows();
// Drops the my-stock hooks, frees the data manager and the settings stores,
// then "程序正常关闭." in the program log (the log is closed last).
void ShutDown();

}  // namespace qa::app
