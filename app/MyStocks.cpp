/*
 * Holds the user's my-stock list in memory, loads and saves it as a text file of one code per
 * line, and answers questions about it for the grids and the quote code. RegisterMyStockHooks
 * loads the list and then hands out callbacks that read MyStocks() when called, so later changes
 * are seen without registering again. Callers get the list by mutable reference, which is why the
 * colour look-up checks for changes itself. The local data dates are kept here too and feed
 * LatestDataDate.
 */
#include "app/MyStocks.h"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

#include "app/Settings.h"
#include "chart/GlobalParamsLoad.h"
#include "chart/IndicatorParams.h"
#include "core/Log.h"
#include "core/Stock.h"
#include "core/StockCode.h"
#include "core/StockManager.h"
#include "core/TextLines.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "quote/DywqRecords.h"
#include "quote/PersonalData.h"
#include "quote/QuoteStores.h"
#include "quote/RealTimeData.h"
#include "quote/RequestCommands.h"
#include "quote/SignalTextSource.h"
#include "views/StockGrid.h"

namespace qa::app {
namespace {

int32_t g_first_date = 0;
int32_t g_newest_date = 0;
// Bumped when the list is loaded afresh (its stocks may then be new objects
// at the addresses of freed ones).
uint64_t g_my_stock_loads = 0;

}  // namespace

std::vector<TStock*>& MyStocks() {
  static std::vector<TStock*> list;
  return list;
}

std::vector<TStock*>& CurrentStockList() {
  static std::vector<TStock*> list;
  return list;
}

// The list is emptied first, so an unreadable file leaves it empty. Codes are resolved through the
// stock manager, which must be filled before this runs: a line with an unknown code is dropped.
void LoadMyStocks() {
  MyStocks().clear();
  ++g_my_stock_loads;
  std::vector<std::string> lines;
  if (!ReadTextLines(ProgramPath(kMyStockFile), lines)) return;
  for (const std::string& line : lines) {
    if (TStock* s = GetStockManager().FindStockByCode(Trim(line))) MyStocks().push_back(s);
  }
}

// Takes the list as an argument so that a caller can write a changed copy and adopt it only on
// true. The entries must not be null.
bool SaveMyStocks(const std::vector<TStock*>& list) {
  std::vector<std::string> codes;
  codes.reserve(list.size());
  for (const TStock* s : list) codes.push_back(s->CodeText());
  if (WriteTextLines(ProgramPath(kMyStockFile), codes)) return true;
  WriteLog("自选股保存失败：" + std::string(kMyStockFile));
  return false;
}

bool IsInMyStocks(const TStock* stock) {
  const std::vector<TStock*>& mine = MyStocks();
  return stock != nullptr && std::find(mine.begin(), mine.end(), stock) != mine.end();
}

bool SameAsMyStocks(const std::vector<TStock*>& list) {
  if (list.size() != MyStocks().size()) return false;
  // Order does not matter, only size and membership: A, B equals B, A. Stocks are compared as
  // objects, not by code.
  return std::all_of(list.begin(), list.end(), [](const TStock* s) { return IsInMyStocks(s); });
}

namespace {

std::string UpperCodeOfMyStocks(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // Changes ASCII letters only, so the other bytes of a text stay as they are.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// The my-stock code texts (upper case) for the colour look-ups of the grids,
// rebuilt whenever the list differs from the one it was made of (anyone may
// change the list; comparing the pointers is far cheaper than a walk that
// compares texts).
const std::unordered_set<std::string>& MyStockCodeIndex() {
  static std::vector<TStock*> made_of;
  static uint64_t made_at_load = 0;
  static std::unordered_set<std::string> codes;
  const std::vector<TStock*>& mine = MyStocks();
  // The pointer comparison alone could miss a reload that puts new stocks at the old addresses, so
  // the load count is checked as well.
  if (made_at_load != g_my_stock_loads || made_of != mine) {
    made_of = mine;
    made_at_load = g_my_stock_loads;
    codes.clear();
    for (const TStock* s : mine) {
      if (s != nullptr) codes.insert(UpperCodeOfMyStocks(s->CodeText()));
    }
  }
  return codes;
}

}  // namespace

TColor GetMyStockColor(std::string_view code_text, TColor colour) {
  const std::unordered_set<std::string>& codes = MyStockCodeIndex();
  // With an empty list the code text need not be converted at all.
  if (codes.empty()) return colour;
  return codes.count(UpperCodeOfMyStocks(code_text)) != 0 ? GlobalIndicatorParams().TitleColor_ZXG : colour;
}

TColor GetMyStockColor(int32_t code, TColor colour) { return GetMyStockColor(FormatCode6(code), colour); }

int32_t NewestDataDate() { return g_newest_date; }
int32_t FirstDataDate() { return g_first_date; }
void SetLocalDataDates(int32_t first, int32_t newest) {
  g_first_date = first;
  g_newest_date = newest;
}

// Never lowers the date, unlike SetLocalDataDates, which overwrites both.
void RaiseNewestDataDate(int32_t date) { g_newest_date = std::max(g_newest_date, date); }

void FillStockListFromCodes(std::vector<TStock*>& list, const std::vector<int32_t>& codes) {
  list.clear();
  std::unordered_set<const TStock*> seen;
  for (const int32_t code : codes) {
    TStock* s = GetStockManager().FindStockByIntCode(code);
    // The insert tells whether the stock is new, so the first occurrence sets the order: codes 1,
    // 2, 1 give the stocks of 1 and 2.
    if (s != nullptr && seen.insert(s).second) list.push_back(s);
  }
}

// The largest of the three wins: with 5 passed in, 7 stored and 6 from the quotes, the result is
// 7.
int32_t LatestDataDate(int32_t date) {
  const int32_t quotes = GetRealTimeData().Date();
  return std::max({date, g_newest_date, quotes});
}

namespace {

// The grids' view of the list.
class TGridMyStocksOfApp final : public IMyStocks {
 public:
  bool SameAsMyStocks(const TStockPtrList& list) const override { return app::SameAsMyStocks(list); }
  TColor GetMyStockColor(const std::string& code, TColor def) const override {
    return app::GetMyStockColor(code, def);
  }
};
TGridMyStocksOfApp g_grid_my_stocks;

}  // namespace

// The stock manager must be filled before this call, since the list is loaded first.
void RegisterMyStockHooks() {
  LoadMyStocks();
  SetMyStocks(&g_grid_my_stocks);
  TPersonalDataHooks hooks;
  hooks.my_stocks = [] { return MyStocks(); };
  // Changes memory only; writing the file is left to save_my_stocks.
  hooks.set_my_stocks = [](const std::vector<TStock*>& stocks) { MyStocks() = stocks; };
  hooks.save_my_stocks = [] { return SaveMyStocks(MyStocks()); };
  hooks.load_indicator_params = [](TConfigFile_XM& file) { LoadGlobalParams(file); };
  hooks.reload_setting_values = [] { LoadSettings(); };
  SetPersonalDataHooks(std::move(hooks));
  // Starts from the hooks already set, so replacing this one keeps the others.
  TDywqRangeHooks ranges = DywqRangeHooks();
  ranges.in_my_stocks = [](int32_t code) {
    for (const TStock* s : MyStocks()) {
      if (s->Code() == code) return true;
    }
    return false;
  };
  SetDywqRangeHooks(std::move(ranges));
  SetWatchListSource([](std::vector<int32_t>& out) {
    out.clear();
    for (const TStock* s : MyStocks()) out.push_back(s->Code());
  });
  SetLatestDataDateHook([](int32_t today) { return LatestDataDate(today); });
}

// Undoes the registering with empty hooks and clears both lists without saving, so changes must be
// saved before.
void UnregisterMyStockHooks() {
  SetMyStocks(nullptr);
  SetPersonalDataHooks({});
  TDywqRangeHooks ranges = DywqRangeHooks();
  ranges.in_my_stocks = nullptr;
  SetDywqRangeHooks(std::move(ranges));
  SetWatchListSource({});
  SetLatestDataDateHook({});
  MyStocks().clear();
  CurrentStockList().clear();
}

}  // namespace qa::app
