// The program's my-stock list ("MyStock.dat" in the program folder: one code
// text a line, list order, CR LF) and the current stock list that the list
// views show, with the small services other windows ask of them, and the
// hooks the lower folders read them through.
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/GfxTypes.h"

namespace qa {
class TStock;
}

namespace qa::app {

inline constexpr const char* kMyStockFile = "MyStock.dat";

// The lists hold stocks owned by the stock manager.
std::vector<TStock*>& MyStocks();
std::vector<TStock*>& CurrentStockList();

// Replaces the my-stock list by the stocks of "MyStock.dat" that the stock
// manager holds, in file order (other lines are skipped). A missing or
// unreadable file leaves the list empty.
void LoadMyStocks();
// Rewrites "MyStock.dat" atomically from the list. False (logged, the old
// file whole) when it could not be written.
[[nodiscard]] bool SaveMyStocks(const std::vector<TStock*>& list);

bool IsInMyStocks(const TStock* stock);
// Clears list and adds the stock of each code, skipping unknown and
// repeated codes (the pool windows fill the current list with it).
void FillStockListFromCodes(std::vector<TStock*>& list, const std::vector<int32_t>& codes);
// False for an empty-handed my-stock list; true when list has as many
// entries as the my-stock list and each of them is in it.
bool SameAsMyStocks(const std::vector<TStock*>& list);
// "TitleColor_ZXG" of the indicator block when a stock of the my-stock list
// has the code text (letter case ignored), else colour.
TColor GetMyStockColor(std::string_view code_text, TColor colour);
TColor GetMyStockColor(int32_t code, TColor colour);

// The newest and first local data dates (the marker stock's day records,
// 0 when none), set by the start-up.
int32_t NewestDataDate();
int32_t FirstDataDate();
void SetLocalDataDates(int32_t first, int32_t newest);
// A whole-market download that completed up to date: the newest local data
// date becomes date when that is later.
void RaiseNewestDataDate(int32_t date);
// The largest of date, the newest local data date and the real-time store's
// date.
int32_t LatestDataDate(int32_t date);

// Loads the list and registers the hooks the lower folders read it through:
// the personal-data hooks (list, save, indicator parameters, settings
// reload), the watch list of the signal texts, the my-stock range of the
// DYWQ filters, the stock grids' my-stock list and the newest-data-date
// hook.
void RegisterMyStockHooks();
// Unregisters them and forgets both lists.
void UnregisterMyStockHooks();

}  // namespace qa::app
