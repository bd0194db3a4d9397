/*
 * Decides what the search windows offer, which signals they list and when they must ask the
 * server, without touching a form. Button and drop-down builders produce values and captions whose
 * positions the filters depend on. The signal filters take records and a filter and return copies,
 * leaving the source as it was. The remaining functions turn settings and conditions into the text
 * or bytes that are stored or sent.
 */
#include "results/OnlineSearchRules.h"

#include <cstdio>
#include <cstring>

#include "core/Period.h"
#include "core/StockCode.h"
#include "platform/Coding.h"

namespace qa::results {
namespace {

// Day, week and month come first, then one custom period for each day count from 2 up. With
// last_days 20 that gives 3 + 19 = 22 buttons; below 2 only the first three remain.
std::vector<TSearchPeriodButton> SearchPeriodsUpTo(int32_t last_days) {
  std::vector<TSearchPeriodButton> out = {
      {kPeriodDay, 1, "日"}, {kPeriodWeek, 1, "周"}, {kPeriodMonth, 1, "月"}};
  for (int32_t n = 2; n <= last_days; ++n) out.push_back({kPeriodCustom, n, std::to_string(n) + "日"});
  return out;
}

// The previous slot of a slot index of kRegionLevelSlots (index >= 1).
int32_t RegionLevelSlotTime(int index) { return kRegionLevelSlots[index]; }

// The kind and mark sets of a filter.
bool SsxhKindChosen(const TSsxhFilter& f, uint8_t kind) {
  // An index other than 1 or 2 accepts both kinds, but still no kind beyond those two.
  switch (f.signal_index) {
    case 1: return kind == 1;
    case 2: return kind == 2;
    default: return kind == 1 || kind == 2;
  }
}
// Marks above 1 are refused either way.
bool SsxhMarkChosen(const TSsxhFilter& f, uint8_t mark) { return f.marked_only ? mark == 1 : mark <= 1; }

}  // namespace

const std::vector<TSearchPeriodButton>& StockSearchPeriods() {
  // Built on the first call and kept, so callers may hold the returned reference.
  static const std::vector<TSearchPeriodButton> periods = SearchPeriodsUpTo(20);
  return periods;
}

const std::vector<TSearchPeriodButton>& QueueSearchPeriods() {
  static const std::vector<TSearchPeriodButton> periods = [] {
    std::vector<TSearchPeriodButton> out = SearchPeriodsUpTo(30);
    // Minute periods carry a count of 1; their length lies in the period code alone.
    for (uint8_t p : {kPeriodMin30, kPeriodMin60, kPeriodMin80, kPeriodMin90, kPeriodMin120}) {
      out.push_back({p, 1, std::string(PeriodShortName(p))});
    }
    return out;
  }();
  return periods;
}

std::vector<TSearchDaysButton> StockSearchDayButtons(int search_type) {
  std::vector<TSearchDaysButton> out;
  char text[64];
  if (search_type == 0) {
    // "创前第N周期新高" with N 2..8 stands for the values 4..10.
    for (int n = 2; n <= 8; ++n) {
      std::snprintf(text, sizeof text, "创前第%d周期新高", n);
      out.push_back({n + 2, text});
    }
  } else {
    for (int n = 2; n <= 10; ++n) {
      std::snprintf(text, sizeof text, "%d周期", n);
      out.push_back({n, text});
    }
  }
  return out;
}

// Equals the first button's value: type 0 starts at 2 + 2 = 4, the others at 2.
int32_t StockSearchDefaultDays(int search_type) { return search_type == 0 ? 4 : 2; }

std::vector<TSearchDaysButton> LimitUpDayButtons() {
  std::vector<TSearchDaysButton> out;
  for (int n = 1; n <= 20; ++n) out.push_back({n, std::to_string(n) + "日内"});
  return out;
}

std::string StockSearchCaption(int search_type) {
  switch (search_type) {
    case 0: return "创新高";
    case 1: return "连续下跌";
    case 2: return "连续上涨";
    default: return "";
  }
}

// ---- region-level signals ----------------------------------------------------------------

std::vector<std::string> RegionLevelLevelItems() {
  // The position is the filter value: item 1 is level 5 and item 6 is level 10, which matches the
  // index + 4 in RegionLevelSignalPasses. Inserting an item would shift every level after it.
  std::vector<std::string> out = {"全部"};
  for (int n = 5; n <= 9; ++n) out.push_back(std::to_string(n) + "级以上");
  out.push_back("10级");
  return out;
}

std::vector<std::string> RegionLevelStarItems() {
  // Here the position is the lowest star grade itself, with 0 for no limit.
  std::vector<std::string> out = {"全部"};
  for (int n = 1; n <= 7; ++n) out.push_back(std::to_string(n) + "星以上");
  out.push_back("8星");
  return out;
}

std::vector<std::string> RegionLevelTimeItems() {
  // Items 1 to 8 stand at the same positions as their times in kRegionLevelSlots; item 0 replaces
  // the slot 93000, which serves only as a lower bound.
  return {"全部", "10:00:00", "10:30:00", "11:00:00", "11:30:00", "13:30:00", "14:00:00", "14:30:00", "15:00:00"};
}

bool RegionLevelSignalPasses(const TRegionLevelFilter& filter, const TRegionLevelSignal& signal) {
  // Index 0 still asks for level 4, so lower levels don't pass even under "全部".
  if (signal.value1 < filter.level_index + 4 || signal.value2 < filter.star_index) return false;
  // An index outside the table counts as no time limit, which also keeps the slot lookups below
  // within bounds.
  if (filter.time_index <= 0 || filter.time_index >= kRegionLevelSlotCount) return true;
  const int32_t t = RegionLevelSlotTime(filter.time_index);
  const int32_t p = RegionLevelSlotTime(filter.time_index - 1);
  // With the box on, only one slot passes, start included and end excluded. For index 2 that is
  // 100000 up to but not including 103000, so 101500 passes and 103000 does not.
  if (filter.equal_time) return signal.time >= p && signal.time < t;
  // The first slot without the box keeps everything; later ones what came
  // after the previous slot.
  return filter.time_index == 1 || signal.time > p;
}

std::vector<TRegionLevelSignal> FilterRegionLevelSignals(const TRegionLevelSignalManager& manager,
                                                         const TRegionLevelFilter& filter) {
  std::vector<TRegionLevelSignal> out;
  for (size_t i = 0; i < manager.Count(); ++i) {
    for (const TRegionLevelSignal& s : manager.Items(i).GetSignals()) {
      if (RegionLevelSignalPasses(filter, s)) out.push_back(s);
    }
  }
  return out;
}

// ---- life/death signals ------------------------------------------------------------------

std::string SsxhKindName(uint8_t kind) {
  static constexpr const char* kNames[] = {"无", "生命", "死亡", "无", "生命信号", "死亡信号", "无", "买入", "卖出"};
  // The bound check makes an unknown kind read as "无" instead of reading past the table.
  return kind < std::size(kNames) ? kNames[kind] : "无";
}

std::string SsxhSignalText(RSignalSlot slot) {
  if (slot.kind == 0) return "---";
  std::string text = SsxhKindName(slot.kind);
  if (slot.extra == 1) text += "+";
  return text;
}

std::string SsxhTimeText(RSignalSlot slot) {
  if (slot.time == 0) return "---";
  char text[16];
  // The time is packed as hours, minutes and seconds: 93500 / 10000 gives 9, 93500 / 100 % 100
  // gives 35, and the padding makes it "09:35". Seconds are dropped.
  std::snprintf(text, sizeof text, "%.2d:%.2d", slot.time / 10000 % 100, slot.time / 100 % 100);
  return text;
}

bool SsxhCodeOfTab(int32_t code, TSsxhTab tab) {
  switch (tab) {
    case TSsxhTab::kStocks: return IsAShareCode(code) || IsBShareCode(code);
    case TSsxhTab::kIndexes:
      return IsIndexCode(code, kIndexKindShanghai | kIndexKindShenzhen | kIndexKindPlate);
    case TSsxhTab::kMarket: return code == 490001 || code == 399001 || code == 399005 || code == 399006;
  }
  return false;
}

// Works in two steps: a record stays if one of its shown and ticked periods holds a chosen signal,
// then the signals outside the choice are blanked in the copy. With no period ticked, nothing
// stays.
std::vector<RDataRecords_SSXH_B> SsxhRows(std::span<const RDataRecords_SSXH_B> records, const TSsxhFilter& filter) {
  // With the widest choice nothing needs blanking, and the kept records are returned unchanged.
  const bool full_sets = filter.signal_index == 0 && !filter.marked_only;
  std::vector<RDataRecords_SSXH_B> out;
  for (const RDataRecords_SSXH_B& r : records) {
    if (!SsxhCodeOfTab(r.code, filter.tab)) continue;
    bool keep = false;
    for (int p = 0; p < kSsxhShownPeriods && !keep; ++p) {
      // Slots of the packed record are copied, never bound by reference.
      const RSignalSlot s = r.slots[p];
      keep = filter.periods[static_cast<size_t>(p)] && s.time > 0 && SsxhKindChosen(filter, s.kind) &&
             SsxhMarkChosen(filter, s.extra);
    }
    if (!keep) continue;
    RDataRecords_SSXH_B copy = r;
    if (!full_sets) {
      // Runs over every slot, not only the shown ones. With signal_index 1, a record with kind 1
      // in slot 0 and kind 2 in slot 1 keeps the first, while the second reads "---".
      for (int i = 0; i < kSignalSlotCount; ++i) {
        const RSignalSlot s = copy.slots[i];
        if (s.kind != 0 && (!SsxhKindChosen(filter, s.kind) || !SsxhMarkChosen(filter, s.extra))) {
          copy.slots[i].time = 0;
          copy.slots[i].kind = 0;
        }
      }
    }
    out.push_back(copy);
  }
  return out;
}

bool SsxhRequestNeeded(bool newest, int32_t picked, const TSsxhCacheState& s) {
  // The check for a positive quote date keeps two unset dates of 0 from passing as a match. All
  // conditions must hold, so a cache of the right date that has gone stale is asked for again.
  const bool current = s.quote_date > 0 && s.quote_date == s.cache_date && s.fresh && s.holds_quote_date;
  if (newest || picked == s.quote_date) return !current;
  // For a past date freshness plays no part: records once held are enough.
  if (picked < s.quote_date) return !s.holds_picked_date;
  // A date after the quote date has nothing to ask for.
  return false;
}

std::array<bool, kSsxhShownPeriods> SsxhPeriodFlags(const std::string& text) {
  std::array<bool, kSsxhShownPeriods> flags{};
  // Characters missing from a short text count as off, as does anything but "1"; "01" gives week
  // only.
  for (size_t i = 0; i < flags.size(); ++i) flags[i] = i < text.size() && text[i] == '1';
  // At least one period must be on, or SsxhRows would drop every record.
  if (!flags[0] && !flags[1] && !flags[2]) flags[0] = true;
  return flags;
}

// Reads back through SsxhPeriodFlags unchanged, except that "000" comes back with the day on.
std::string SsxhPeriodFlagsText(const std::array<bool, kSsxhShownPeriods>& flags) {
  std::string text;
  for (bool f : flags) text += f ? '1' : '0';
  return text;
}

// ---- queue search parameters -------------------------------------------------------------

TQueueParams PackQueueParams(std::span<const RDataRecord_ZWX_DLYSS_GD, kConditionGroupCount> days) {
  std::string bytes;
  bytes.reserve(kQueueParamsSize);
  ByteWriter w(bytes);
  for (const RDataRecord_ZWX_DLYSS_GD& day : days) {
    // The flag is written as exactly 1 or 0, so equal conditions give equal bytes here.
    w.PutU8(day.on ? 1 : 0);
    for (const RDataRecords_ZWX_DLYSS_A& line : day.lines) line.EncodeTo(w);
  }
  // Ties the layout to the block size: 4 * (1 + 23 * 21) = 1936. A changed line count or record
  // size stops the build instead of shifting the bytes.
  static_assert(kConditionGroupCount * (1 + kFixedConditionLines * RDataRecords_ZWX_DLYSS_A::kSize) ==
                kQueueParamsSize);
  TQueueParams out{};
  // Copies no more than both sides hold; the block starts zeroed, so a shorter encoding would
  // leave zeros at its end.
  std::memcpy(out.data(), bytes.data(), std::min(bytes.size(), out.size()));
  return out;
}

bool QueueParamsSet(std::span<const RDataRecord_ZWX_DLYSS_GD, kConditionGroupCount> days) {
  return AnyConditionGroupActive(days);
}

}  // namespace qa::results
