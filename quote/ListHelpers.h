// Helpers over the record lists and stock lists that the result windows,
// chart items, caches and reply handlers share.
//
// GUI thread; no lock of their own.
#pragma once

#include <algorithm>
#include <cstddef>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/RecordTypes.h"
#include "core/StockType.h"
#include "platform/Conventions.h"

namespace qa {

class TDataList_JHJJ;
class TDataList_DYWQ_ZQTS_B;
class TStock;
class TStockList_DX_QS;
class TStockManager;
class TData_STK_FJXX;

// ---- record arrays ---------------------------------------------------------------------
// True for a missing or empty list, or when the base section is all zero in
// the first, the middle (count div 2) and the last record.
bool RecordListIsBlank(const TDayList* days);
// The 1-based place of the record among its code's records by date-time:
// the records of its code whose date-time is not after its own.
int CountSameKeyUpTo(const std::vector<RDataRecords_SCLD>& records, const RDataRecords_SCLD& record);
// a + b x c.
int32_t ScaledOffset(int32_t a, int32_t b, int8_t c);
// Choices 0 "日期" (both the given date), 1 "最近" (both the number), 2..6
// the real-time date and that date less 7, 30, 90, 360 or 180 calendar days.
void GetDateRangeBounds(int choice, int32_t number, int32_t date, int32_t& newest, int32_t& oldest);
inline constexpr const char* kDateRangeNames[7] = {"日期", "最近", "1周内", "1个月内", "3个月内", "1年内", "半年内"};

// ---- stocks ----------------------------------------------------------------------------
// The stock's name is not empty and begins with none of "ST", "*ST", "SST", "S*ST".
bool IsListedNonSt(int32_t code);
// LoadAllData of the stock while holding the global data lock.
bool ReloadStockLocked(TStock& stock);
int CountUnnamedStocks(const TStockManager& manager);
// The real-time store has no quote of the code, or its open and high are 0.
bool IsUntradedToday(int32_t code);
// The after-hours record of (code, date) in the after-hours cache.
bool FindFjxx(const TData_STK_FJXX& store, int32_t code, int32_t date, RDataRecords_STK_FJXX_A& out);
bool FjxxVolumeAmount(const TData_STK_FJXX& store, int32_t code, int32_t date, int64_t& volume, int64_t& amount);
// Key date and volume of the last day of the Shanghai benchmark index in the
// whole-market history files (loaded under the global data lock); 0 and 0
// when anything is missing.
void ReadBenchmarkLastDay(int32_t& date, int64_t& volume);

// Clears the list, then adds the stock of each code text that the stock
// manager knows (repeats kept).
void StocksFromStrings(const std::vector<std::string>& texts, std::vector<TStock*>& list);
// Clears the list, then adds the stock of each known code text / integer
// code once.
void StocksFromCodeTexts(std::vector<TStock*>& list, const std::vector<std::string>& texts);
void FillStockListFromCodes(std::vector<TStock*>& list, const std::vector<int32_t>& codes);
// Clears the target, then appends every item of the source.
template <class T>
void CopyList(const std::vector<T>& source, std::vector<T>& target) {
  target.assign(source.begin(), source.end());
}
// Deletes (from the end) every item whose `name` equals one of
// names[0..last]; returns how many went.
template <class Item>
int RemoveItemsNamed(std::vector<Item>& list, const std::vector<std::string>& names, int last) {
  int removed = 0;
  const int top = std::min(last, static_cast<int>(names.size()) - 1);
  for (size_t i = list.size(); i-- > 0;) {
    for (int k = 0; k <= top; ++k) {
      if (list[i].name == names[static_cast<size_t>(k)]) {
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        ++removed;
        break;
      }
    }
  }
  return removed;
}
// Index of the first item with that name; -1.
template <class Item>
int FindListItemByName(const std::vector<Item>& list, const std::string& name) {
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].name == name) return static_cast<int>(i);
  }
  return -1;
}
// The list is there and holds at least n items.
template <class List>
bool ListHasAtLeast(const List* list, int n) {
  return list != nullptr && list->Count() > 0 && list->Count() >= n;
}
// Binary search of a list ordered by the first int32 of its records.
template <class List>
bool FindIntKey(const List& list, int32_t value, int& index) {
  int lo = 0, hi = list.Count();
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    int32_t key = 0;
    std::memcpy(&key, list.Items(mid), sizeof(key));
    if (key < value) lo = mid + 1; else hi = mid;
  }
  index = lo;
  if (lo >= list.Count()) return false;
  int32_t key = 0;
  std::memcpy(&key, list.Items(lo), sizeof(key));
  return key == value;
}
// Checks the stock names when the main window closes: with unnamed stocks
// the cached stock-list date is reset (through `reset_list_date`) so that the
// next login asks for a new list; then the list is written to `path`.
bool CheckStockNames(const TStockManager& manager, const std::function<void()>& reset_list_date,
                     const std::string& path);

// ---- short-term rankings ------------------------------------------------------------------
// One entry of a short-term ranking (the 20-byte record of TStockList_DX_QS).
struct RShortTermEntry {
  int32_t code = 0;
  int32_t date = 0;
  int32_t count = 0;  // > 0 buy signal, < 0 sell signal
  double ratio = 0;   // close / short-term third value - 1
};
RDataRecords_DX_QS ToRecord(const RShortTermEntry& e);
RShortTermEntry FromRecord(const RDataRecords_DX_QS& r);
// q = v div 100, r = v mod 100: q 10101 gives r, q 90109 gives -r, else 0.
int32_t ShortTermSignalCount(int32_t v);
double RatioMinusOne(double a, double b);
void AddShortTermStat(TStockList_DX_QS& list, const RDataRecord_STK_DAY* day);
// Period 0 day, 1 week, 2 month: the entry of every listed A share, B share,
// ChiNext stock and index (index kinds 22) on that date, from the local files
// (read under the global data lock).
void CollectShortTermStats(TStockList_DX_QS& list, int period, int32_t date);
// The stocks CollectShortTermStats looks at, noted on the GUI thread, so
// that the statistics can be collected on another thread.
struct TShortTermStock {
  std::string code_text;
  uint8_t market_group = 0;
};
std::vector<TShortTermStock> ShortTermStocks();
// CollectShortTermStats over noted stocks; any thread.
void CollectShortTermStatsOf(TStockList_DX_QS& list, int period, int32_t date,
                             const std::vector<TShortTermStock>& stocks);
// The day, week and month lists of CollectShortTermStatsOf at once: each
// stock's files are read once for the three (not three times); any thread.
void CollectShortTermStatsAll(std::array<TStockList_DX_QS, 3>& lists, int32_t date,
                              const std::vector<TShortTermStock>& stocks);
// Kinds 0 buy counts, 1 sell counts, 2 rising ratio, 3 falling ratio.
bool TopCodes(const TStockList_DX_QS& list, int kind, int n, std::vector<int32_t>& out);
// The top codes of the day (0), week (1) or month (2) ranking.
using TShortTermTopFn = std::function<bool(int cache, int kind, int n, std::vector<int32_t>& out)>;
// n = 20 for kinds 0 and 1, 30 for 2 and 3 (50 for choice above 2). Choices 0..2:
// that cache's top stocks; above 2: the day list's stocks also in the week and month lists.
void ShortTermTopStocks(int kind, int choice, std::vector<TStock*>& list, const TShortTermTopFn& top);

// ---- cycle hints (ZQTS) -----------------------------------------------------------------
void CopyZqtsList(const TDataList_DYWQ_ZQTS_B& source, TDataList_DYWQ_ZQTS_B& target, bool clear);
RDataRecord_DYWQ_ZQTS_B ZqtsRecordToItem(const RDataRecords_DYWQ_ZQTS& record);
void LoadZqtsRecords(TDataList_DYWQ_ZQTS_B& list, const std::vector<RDataRecords_DYWQ_ZQTS>& records, bool clear);
void SetZqtsList(TDataList_DYWQ_ZQTS_B& list, uint8_t type, int32_t code, bool clear,
                 const std::vector<RDataRecords_DYWQ_ZQTS>& records);
// add mode: replace = false. The stamp is the file's write time when loaded.
bool LoadZqtsFile(const std::string& path, TDataList_DYWQ_ZQTS_B& list, bool replace, TDateTime& stamp);
// The list of (code text, list's type) from "STK" then "Temp"; `shared` (the
// data manager's list) is added when it is of the same type and code.
void RefreshZqtsList(TDataList_DYWQ_ZQTS_B& list, const std::string& code_text, TDateTime& stamp1,
                     TDateTime& stamp2, const TDataList_DYWQ_ZQTS_B* shared = nullptr);
// Period names of the comma-separated period codes other than `own`, comma-joined.
std::string OtherPeriodNames(const std::string& text, const std::string& own);
void SortNumericStrings(std::vector<std::string>& texts);
// Runs of consecutive integers become "a~b"; unchanged unless ascending.
void CompactNumberRanges(std::vector<std::string>& texts);

// Copies the records of the source into the target (emptied first when
// `clear`).
void CopyJhjjList(const TDataList_JHJJ& source, TDataList_JHJJ& target, bool clear);
// The call-auction records of a code: the data manager's call-auction cache
// when it holds that code, else the code's ".jhjj" file; then, when the
// real-time date is that of the tick store, today's record from the ticks.
// True when the cache or the file gave records.
bool LoadJhjjOfCode(int32_t code, TDataList_JHJJ& list);

}  // namespace qa
