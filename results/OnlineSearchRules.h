// The rules behind the online search windows, the real-time level signal
// list and the life/death signal window, kept apart from the forms so that
// each can be tested alone:
//  - the period buttons of the searches (period code, day count, caption)
//    and the search-day buttons of each search type;
//  - the filter of the real-time region-level signals (level, star grade,
//    time slot);
//  - the life/death signal rows of a date (stock kind tab, signal kinds,
//    "+" marks, shown periods) and when the window must ask the server;
//  - the queue search's parameter block as packed bytes.
//
// Pure functions over their arguments, except where a comment names the
// store it reads (GUI thread then).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/MeridianConditions.h"
#include "core/RecordTypes.h"
#include "core/RegionLevelSignals.h"
#include "platform/Conventions.h"

namespace qa::results {

// ---- search periods ----------------------------------------------------------------------

struct TSearchPeriodButton {
  uint8_t period = 0;  // core/Period.h code
  int32_t days = 0;    // the day count the request carries (1 for day, week, month and minutes)
  std::string caption;
};

// The period buttons after "全部" of the stock searches: 日, 周, 月, 2日 ... 20日.
const std::vector<TSearchPeriodButton>& StockSearchPeriods();
// The period buttons after "全部" of the queue search: 日, 周, 月, 2日 ... 30日,
// 30分钟, 60分钟, 80分钟, 90分钟, 120分钟.
const std::vector<TSearchPeriodButton>& QueueSearchPeriods();

struct TSearchDaysButton {
  int32_t value = 0;
  std::string caption;
};
// The "查询周期" buttons of a search type (0 创新高, 1 连续下跌, 2 连续上涨).
std::vector<TSearchDaysButton> StockSearchDayButtons(int search_type);
// The default value of a search type's "查询周期" bar.
int32_t StockSearchDefaultDays(int search_type);
// The limit-up count's day buttons: "1日内" ... "20日内".
std::vector<TSearchDaysButton> LimitUpDayButtons();
// The search type's window caption ("创新高", "连续下跌", "连续上涨"); empty
// outside 0..2.
std::string StockSearchCaption(int search_type);

// ---- real-time region-level signals ------------------------------------------------------

inline constexpr int kRegionLevelSlotCount = 9;
// The time slots: the first ("9:30:00") only stands before "10:00:00".
inline constexpr int32_t kRegionLevelSlots[kRegionLevelSlotCount] = {93000,  100000, 103000, 110000, 113000,
                                                                     133000, 140000, 143000, 150000};

struct TRegionLevelFilter {
  int level_index = 0;  // 0 "全部" .. 6 "10级"
  int star_index = 0;   // 0 "全部" .. 8 "8星"
  int time_index = 0;   // 0 "全部", then the slots from "10:00:00"
  bool equal_time = false;
};

// The drop-down items of the three filters, "全部" first.
std::vector<std::string> RegionLevelLevelItems();
std::vector<std::string> RegionLevelStarItems();
std::vector<std::string> RegionLevelTimeItems();

// Whether the signal passes: level >= index + 4, star grade >= index and
// the time slot (see the list window).
bool RegionLevelSignalPasses(const TRegionLevelFilter& filter, const TRegionLevelSignal& signal);
// Every signal of every holder that passes, in holder order.
std::vector<TRegionLevelSignal> FilterRegionLevelSignals(const TRegionLevelSignalManager& manager,
                                                         const TRegionLevelFilter& filter);

// ---- life/death signals ------------------------------------------------------------------

inline constexpr int kSsxhShownPeriods = 3;  // slots 0, 1, 2: day, week, month
enum class TSsxhTab : int { kStocks = 0, kIndexes = 1, kMarket = 2 };

struct TSsxhFilter {
  TSsxhTab tab = TSsxhTab::kStocks;
  bool marked_only = false;  // "+(红色)": mark 1 only; else marks 0 and 1
  int signal_index = 0;      // 0 全部 (kinds 1, 2), 1 生命 (1), 2 死亡 (2)
  std::array<bool, kSsxhShownPeriods> periods{true, true, true};
};

// The name of a signal kind ("无", "生命", ...); "无" outside the table.
std::string SsxhKindName(uint8_t kind);
// The cell texts of a slot: "---" for kind 0, else the name and "+" for
// mark 1; "---" for time 0, else "hh:mm". By value: the slots of the
// packed record are not aligned.
std::string SsxhSignalText(RSignalSlot slot);
std::string SsxhTimeText(RSignalSlot slot);
// Whether the code belongs to the tab's stocks.
bool SsxhCodeOfTab(int32_t code, TSsxhTab tab);
// The records of the list that pass the filter: the tab's stocks with a
// shown period holding a signal of the chosen kinds and marks; unless the
// sets are the full ones, every slot with a signal outside them is blanked.
std::vector<RDataRecords_SSXH_B> SsxhRows(std::span<const RDataRecords_SSXH_B> records, const TSsxhFilter& filter);

// When the window asks the server for a date: `newest` (最近) or the picked
// date `picked`, with the real-time quote date `quote_date`, the cache's
// date, whether it is fresh (less than 5 minutes since its answer) and
// whether it holds records of the dates in question.
struct TSsxhCacheState {
  int32_t quote_date = 0;
  int32_t cache_date = 0;
  bool fresh = false;             // fewer than 5 whole minutes since the answer
  bool holds_quote_date = false;  // records of quote_date
  bool holds_picked_date = false; // records of the picked date
};
bool SsxhRequestNeeded(bool newest, int32_t picked, const TSsxhCacheState& state);
// The period flags of the "SSXHBGZT" text (its first three characters,
// "1" on); the day flag is switched on when none is.
std::array<bool, kSsxhShownPeriods> SsxhPeriodFlags(const std::string& text);
std::string SsxhPeriodFlagsText(const std::array<bool, kSsxhShownPeriods>& flags);

// ---- queue search parameters -------------------------------------------------------------

inline constexpr size_t kQueueParamsSize = 1936;
using TQueueParams = std::array<uint8_t, kQueueParamsSize>;
// The four day conditions as the wire and the cache hold them: per day the
// on flag and 23 lines of 21 bytes, packed.
TQueueParams PackQueueParams(std::span<const RDataRecord_ZWX_DLYSS_GD, kConditionGroupCount> days);
// Some day is on and holds a line with a check order.
bool QueueParamsSet(std::span<const RDataRecord_ZWX_DLYSS_GD, kConditionGroupCount> days);

}  // namespace qa::results
