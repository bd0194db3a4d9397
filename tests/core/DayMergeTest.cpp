/*
 * Table-driven tests of merging single records into one stock's sorted list of days. A case is a
 * series of steps; Apply turns a step into the record type its kind needs and calls the matching
 * merge function on the same list. The loop at the end checks the result of the last step, the key
 * dates of the final list and, where a case asks for it, the section that step wrote. View reads a
 * section back as plain integers, so stored data and expected data compare directly.
 */
#include "core/DayMerge.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace qa {
namespace {

namespace dk = day_kind;

constexpr int32_t kCode = 600519;
// Merges of base bars receive this as the current day instead of the clock's date, so the cases
// for today's bar give the same result whenever they run.
constexpr int32_t kToday = 20240110;
constexpr int32_t kD1 = 20240108;
constexpr int32_t kD2 = 20240109;
constexpr int32_t kD3 = kToday;
constexpr int kRxWj = -100;    // a ".day" bar, merged as a local base record
constexpr int kSetTime = -101;  // not a merge: gives the existing day of `date` the time v[0]

// One merge: `v` holds the record's values in the order the kind reads them
// (see Apply).
struct Step {
  int kind;
  int32_t date;
  std::vector<int64_t> v;
  // Source of the record as the cases use it: 1 real-time, 2 local, 3 hand entry, 4 server. Kinds
  // whose merge takes no source ignore it.
  uint8_t s = 0;
  // Lets a section merge add a missing day. Base bars add one without it, and several other kinds
  // never read it.
  bool create = false;
  int32_t code = kCode;
  // Read by the two base merges alone; the section merges do not depend on the current day.
  int32_t today = kToday;
};

// base: prev close, open, close, high, low, volume
Step Org(int32_t date, std::vector<int64_t> v, uint8_t s, int32_t today = kToday) {
  // The create flag stays false because MergeOrgRecord takes none: a usable base bar adds its day
  // by itself.
  return {dk::kRx, date, std::move(v), s, false, kCode, today};
}
Step Sec(int kind, int32_t date, std::vector<int64_t> v, uint8_t s, bool create = false) {
  return {kind, date, std::move(v), s, create};
}
Step Bzt(int kind, int32_t date, int value, int mark, uint8_t s) {
  return {kind, date, {value, mark}, s};
}
// Code 1 differs from kCode, the stock Apply merges for, so a merge that compares codes has to
// refuse the record.
Step Other(Step st) {
  st.code = 1;
  return st;
}

// A missing value counts as 0, so a step may list just the leading ones: {k} fills the first of
// six and leaves five zeros.
int32_t I32(const std::vector<int64_t>& v, size_t i) {
  return i < v.size() ? static_cast<int32_t>(v[i]) : 0;
}

template <typename R>
R SixValues(const Step& st) {
  R r{};
  r.code = st.code;
  r.date = st.date;
  for (size_t i = 0; i < 6; ++i) r.values[i] = I32(st.v, i);
  return r;
}

TMergeResult Apply(TDayList& days, const Step& st) {
  const auto& v = st.v;
  switch (st.kind) {
    case kSetTime:
      // The day must already be in the list, since the result of FindDay is used without a check.
      // The empty result returned here is overwritten by the next step, so this kind must not come
      // last in a case.
      FindDay(days, st.date)->time = I32(v, 0);
      return {};
    case dk::kRx: {
      RDataRecords_STK_ORG_K r{};
      r.code = st.code;
      r.date = st.date;
      // The sixth base field is not taken from v and stays 0, and v[5] goes to volume. The fixed
      // amount of 77 is why the stored forms kPv and kQv have one value more than kP and kQ.
      r.base = {I32(v, 0), I32(v, 1), I32(v, 2), I32(v, 3), I32(v, 4), 0,
                v.size() > 5 ? v[5] : 0, 77};
      return MergeOrgRecord(days, kCode, r, st.s, st.today);
    }
    case kRxWj: {
      // The step's source is not passed on. This merge sets the source itself, and the cases
      // expect 2, the same as for a local base record.
      RDataRecords_STK_RX_WJ r{};
      r.date = st.date;
      r.prev_close = I32(v, 0);
      r.open = I32(v, 1);
      r.close = I32(v, 2);
      r.high = I32(v, 3);
      r.low = I32(v, 4);
      r.volume = v.size() > 5 ? v[5] : 0;
      r.amount = 77;
      return MergeRxWjRecord(days, kCode, r, st.today);
    }
    case dk::kZx:
      return MergeZxRecord(days, kCode, SixValues<RDataRecords_STK_ZX_K>(st), st.s, st.create);
    case dk::kDx:
      return MergeDxRecord(days, kCode, SixValues<RDataRecords_STK_DX_K>(st), st.s, st.create);
    case dk::kYjjb:
      return MergeLevelRecord(days, kCode, SixValues<RDataRecords_STK_LEVEL_K>(st), st.s,
                              st.create);
    case dk::kFy: {
      RDataRecords_STK_RSI_K r{};
      r.code = st.code;
      r.date = st.date;
      // The first five values are status characters and the next two signed levels; the cast to
      // int8_t keeps a level such as -2 intact.
      for (size_t i = 0; i < 5; ++i) r.status[i] = static_cast<char>(I32(v, i));
      for (size_t i = 0; i < 2; ++i) r.level[i] = static_cast<int8_t>(I32(v, 5 + i));
      return MergeFyRecord(days, kCode, r, st.s, st.create);
    }
    case dk::kZjlx: {
      RDataRecords_STK_BS_K r{};
      r.code = st.code;
      r.date = st.date;
      for (size_t i = 0; i < 20; ++i) r.values[i] = I32(v, i);
      return MergeBsRecord(days, kCode, r, st.s, st.create);
    }
    // Kind 14 is listed so that it reaches MergeBztRecord, which must refuse a slot kind it does
    // not know. Without this label it would fall to the default branch and be merged as a high/low
    // record.
    case dk::kBztd: case dk::kBztw: case dk::kBztm: case 14: {
      RStockDatas_BZT r{};
      r.date = st.date;
      r.value = I32(v, 0);
      r.mark = static_cast<uint8_t>(I32(v, 1));
      return MergeBztRecord(days, st.kind, r, st.s);
    }
    case dk::kRzrq: {
      RStockDatas_RZRQ r{};
      r.date = st.date;
      for (size_t i = 0; i < 4; ++i) r.values[i] = I32(v, i);
      return MergeMarginRecord(days, r, st.s);
    }
    case dk::kKpl: {
      RDataRecords_KPL r{};
      r.code = st.code;
      r.date = st.date;
      // The loop runs over v and not over the array, so a step must not hold more values than data
      // has room for. Bytes not given stay 0.
      for (size_t i = 0; i < v.size(); ++i) r.data[i] = static_cast<uint8_t>(v[i]);
      return MergeOpeningVolume(days, kCode, r, st.s);
    }
    case dk::kFjxx: {
      RDataRecords_STK_FJXX_A r{};
      r.code = st.code;
      r.date = st.date;
      // Unlike the other kinds, at() demands both values and throws when a step leaves one out.
      r.volume = v.at(0);
      r.amount = v.at(1);
      return MergeAfterHours(days, kCode, r);
    }
    default: {  // every other kind is a high/low record of that kind
      RDataRecords_STK_DYWQ_GDD_K r{};
      r.code = st.code;
      r.date = st.date;
      r.values[0] = I32(v, 0);
      r.values[1] = I32(v, 1);
      return MergeHighLowRecord(days, kCode, r, st.s, st.kind, st.create);
    }
  }
}

// The values of a day's section of `kind`, in the order Apply takes them.
std::vector<int64_t> View(const RDataRecord_STK_DAY& d, int kind) {
  auto ints = [](const int32_t* p, size_t n) { return std::vector<int64_t>(p, p + n); };
  switch (kind) {
    case dk::kRx: case kRxWj:
      return {d.base.prev_close, d.base.open, d.base.close, d.base.high, d.base.low,
              d.base.volume, d.base.amount};
    case dk::kZx: return ints(d.zx, 6);
    case dk::kDx: return ints(d.dx, 6);
    case dk::kYjjb: return ints(d.level, 6);
    case dk::kFy: {
      std::vector<int64_t> r(d.fy_status, d.fy_status + 5);
      r.insert(r.end(), d.fy_level, d.fy_level + 2);
      return r;
    }
    case dk::kGddd: return ints(d.gdd_day, 2);
    case dk::kGddw: return ints(d.gdd_week, 2);
    case dk::kGddm: return ints(d.gdd_month, 2);
    case dk::kZjlx: return ints(d.zjlx, 20);
    // Three values come back although a step gives two: the merge decides whether the step's mark
    // lands in the first or the second mark. For example, {50, 1} followed by {50, 2} reads as 50,
    // 1, 2.
    case dk::kBztd: return {d.bzt_day.value, d.bzt_day.first_mark, d.bzt_day.second_mark};
    case dk::kBztw: return {d.bzt_week.value, d.bzt_week.first_mark, d.bzt_week.second_mark};
    case dk::kBztm:
      return {d.bzt_month.value, d.bzt_month.first_mark, d.bzt_month.second_mark};
    case dk::kRzrq: return ints(d.rzrq, 4);
    case dk::kKpl: return std::vector<int64_t>(d.kpl, d.kpl + 24);
    case dk::kFjxx: return {d.after_hours_volume, d.after_hours_amount};
  }
  // A kind without a section reads as empty, so a case that expects values for it fails instead of
  // passing unnoticed.
  return {};
}

// The enum holds bit positions, not masks, so a flag has to be shifted before it is compared with
// changed_flags.
uint16_t Bit(TChangedFlag f) { return static_cast<uint16_t>(1u << f); }

const std::vector<int64_t> kP = {1000, 1010, 1020, 1030, 990, 500};  // a base bar
const std::vector<int64_t> kQ = {1020, 1025, 1040, 1050, 1015, 800};  // another one
const std::vector<int64_t> kPv = {1000, 1010, 1020, 1030, 990, 500, 77};  // kP as stored
const std::vector<int64_t> kQv = {1020, 1025, 1040, 1050, 1015, 800, 77};
const std::vector<int64_t> kZ = {1, 2, 3, 4, 1010101, 6};
// Differs from kZ in the fifth value alone, so a merge has to compare beyond the first fields to
// notice the change.
const std::vector<int64_t> kZ2 = {1, 2, 3, 4, 9010901, 6};

// Many bars arriving in a random order, some dates twice, some first as a
// section with the create flag.
std::vector<Step> ShuffledArrivals() {
  std::vector<Step> steps;
  for (int32_t k = 1; k <= 30; ++k) {
    // The close is 1000 + k, while open, high and low are 0 and get filled from it. These thirty
    // steps give the keys 20230101 to 20230130.
    steps.push_back(Org(20230100 + k, {1000, 0, 1000 + k, 0, 0, 10}, 2));
    if (k % 3 == 0) steps.push_back(Org(20230100 + k, {1000, 0, 2000 + k, 0, 0, 10}, 4));
    // Every fifth k adds a day in a second block of keys through a section merge. The dates serve
    // as ordered numbers here, not as calendar days: k = 30 gives 20230230.
    if (k % 5 == 0) steps.push_back(Sec(dk::kZx, 20230200 + k, {k}, 2, true));
  }
  std::mt19937 rng(12345);
  // The expected keys do not depend on the order drawn, so a library that shuffles differently
  // still gets the same result.
  std::shuffle(steps.begin(), steps.end(), rng);
  // This step is added after the shuffle for two reasons: its key is below all others, which
  // forces an insertion at the front, and as the last step it is the one whose values are compared
  // with kPv.
  steps.push_back(Org(20230100, kP, 2));  // finally a new first day
  return steps;
}
std::vector<int32_t> ShuffledKeys() {
  std::vector<int32_t> keys;
  for (int32_t k = 0; k <= 30; ++k) keys.push_back(20230100 + k);
  for (int32_t k = 5; k <= 30; k += 5) keys.push_back(20230200 + k);
  return keys;
}

struct Case {
  const char* name;
  std::vector<Step> steps;  // applied in order; the expectations are about the last
  // False means the record was refused, for example because it belongs to another stock. A record
  // that loses to a higher source is still accepted and merely leaves changed false.
  bool accepted;
  bool changed;
  // A raised flag does not mean that data changed: a server bar equal to the stored server bar
  // gives changed = false with the base flag set. Where the last step has source 1 or 2, these
  // cases expect 0.
  uint16_t flags;
  std::vector<int32_t> keys;   // key dates of the list afterwards
  // A prefix is enough: {1000, 1050, 1050, 1050, 1050} checks the five prices of a base bar and
  // leaves its volume and amount open.
  std::vector<int64_t> want = {};  // leading values of the last step's section (empty: none)
  int want_src = -1;           // the section's source byte (-1: not checked)
  int view_kind = 0;           // section to look at, when not the last step's kind
};

TEST(DayMergeTest, MergeRule) {
  // Many base cases put a bar on kD2 behind the tested day because the list's last day follows
  // other rules. Alone in the list, a server bar on kD1 takes the values of a later real-time bar
  // and keeps source 4; with kD2 behind it, a real-time bar does not even replace a local one.
  // Equal data are a case of their own: a server record over the same local values leaves source 2
  // in place.
  const Case cases[] = {
      // Base section.
      {"base creates a day", {Org(kD1, kP, 2)}, true, true, 0, {kD1}, kPv, 2},
      {"server base sets the base flag", {Org(kD1, kP, 4)}, true, true, Bit(kChangedBase), {kD1}, kPv, 4},
      {"another stock's base is refused", {Other(Org(kD1, kP, 4))}, false, false, 0, {}},
      {"close 0 and volume 0 creates nothing", {Org(kD1, {1000, 0, 0, 0, 0, 0}, 4)}, false, false, 0, {}},
      {"close 0 and volume 0 changes nothing",
       {Org(kD1, kP, 2), Org(kD1, {1000, 0, 0, 0, 0, 0}, 4)}, false, false, 0, {kD1}, kPv, 2},
      {"close 0 with a volume takes the previous close",
       {Org(kD1, {1000, 0, 0, 0, 0, 300}, 2)}, true, true, 0, {kD1}, {1000, 1000, 1000, 1000, 1000, 300}, 2},
      {"open, high and low of 0 take the close",
       {Org(kD1, {1000, 0, 1050, 0, 0, 300}, 2)}, true, true, 0, {kD1}, {1000, 1050, 1050, 1050, 1050}, 2},
      {"non-last day: local below server", {Org(kD1, kP, 4), Org(kD2, kP, 2), Org(kD1, kQ, 2)},
       true, false, 0, {kD1, kD2}, kPv, 4},
      {"non-last day: local below hand entry", {Org(kD1, kP, 3), Org(kD2, kP, 2), Org(kD1, kQ, 2)},
       true, false, 0, {kD1, kD2}, kPv, 3},
      {"non-last day: hand entry below server", {Org(kD1, kP, 4), Org(kD2, kP, 2), Org(kD1, kQ, 3)},
       true, false, 0, {kD1, kD2}, kPv, 4},
      {"non-last day: real-time below local", {Org(kD1, kP, 2), Org(kD2, kP, 2), Org(kD1, kQ, 1)},
       true, false, 0, {kD1, kD2}, kPv, 2},
      {"non-last day: local over real-time", {Org(kD1, kP, 1), Org(kD2, kP, 2), Org(kD1, kQ, 2)},
       true, true, 0, {kD1, kD2}, kQv, 2},
      {"non-last day: hand entry over local", {Org(kD1, kP, 2), Org(kD2, kP, 2), Org(kD1, kQ, 3)},
       true, true, Bit(kChangedBase), {kD1, kD2}, kQv, 3},
      {"server over hand entry keeps source 3", {Org(kD1, kP, 3), Org(kD2, kP, 2), Org(kD1, kQ, 4)},
       true, true, Bit(kChangedBase), {kD1, kD2}, kQv, 3},
      {"server over server", {Org(kD1, kP, 4), Org(kD2, kP, 2), Org(kD1, kQ, 4)},
       true, true, Bit(kChangedBase), {kD1, kD2}, kQv, 4},
      {"equal server data: copied, flag set, nothing changes", {Org(kD1, kP, 4), Org(kD1, kP, 4)},
       true, false, Bit(kChangedBase), {kD1}, kPv, 4},
      {"equal local data change nothing", {Org(kD1, kP, 2), Org(kD1, kP, 2)}, true, false, 0, {kD1}, kPv, 2},
      {"server leaves equal local data alone", {Org(kD1, kP, 2), Org(kD1, kP, 4)},
       true, false, 0, {kD1}, kPv, 2},
      {"server replaces differing local data", {Org(kD1, kP, 2), Org(kD1, kQ, 4)},
       true, true, Bit(kChangedBase), {kD1}, kQv, 4},
      {"local replaces differing local data", {Org(kD1, kP, 2), Org(kD1, kQ, 2)},
       true, true, 0, {kD1}, kQv, 2},
      {"last day: today's real-time bar stays against local data",
       {Org(kD3, kP, 1), Org(kD3, kQ, 2, kToday)}, true, false, 0, {kD3}, kPv, 1},
      {"last day: on a later day the file bar wins",
       {Org(kD3, kP, 1), Org(kD3, kQ, 2, kToday + 1)}, true, true, 0, {kD3}, kQv, 2},
      {"today's rule holds for the last day only",
       {Org(kD3, kP, 1), Org(kD3 + 1, kP, 1), Org(kD3, kQ, 2, kD3)}, true, true, 0, {kD3, kD3 + 1}, kQv, 2},
      {"last day: real-time bar updates a server bar, source stays",
       {Org(kD1, kP, 4), Org(kD1, kQ, 1)}, true, true, 0, {kD1}, kQv, 4},
      {"last day: real-time bar updates a local bar", {Org(kD1, kP, 2), Org(kD1, kQ, 1)},
       true, true, 0, {kD1}, kQv, 1},
      {"last day: local below hand entry", {Org(kD1, kP, 3), Org(kD1, kQ, 2)}, true, false, 0, {kD1}, kPv, 3},
      {"a .day bar merges as local base", {Sec(kRxWj, kD1, kP, 0)}, true, true, 0, {kD1}, kPv, 2},
      {"a .day bar never replaces server data", {Org(kD1, kP, 4), Org(kD2, kP, 4), Sec(kRxWj, kD1, kQ, 0)},
       true, false, 0, {kD1, kD2}, kPv, 4},

      // Sections with a source priority.
      {"section without create adds no day", {Sec(dk::kZx, kD1, kZ, 4)}, true, false, 0, {}},
      {"section with create makes a zero day", {Sec(dk::kZx, kD1, kZ, 2, true)},
       true, true, 0, {kD1}, kZ, 2},
      {"created day has an empty base", {Sec(dk::kDx, kD1, kZ, 4, true)},
       true, true, Bit(kChangedDx), {kD1}, {0, 0, 0, 0, 0, 0}, 0, dk::kRx},
      {"another stock's section is refused", {Other(Sec(dk::kZx, kD1, kZ, 2, true))},
       false, false, 0, {}},
      {"local never replaces server", {Sec(dk::kZx, kD1, kZ, 4, true), Sec(dk::kZx, kD1, kZ2, 2)},
       true, false, 0, {kD1}, kZ, 4},
      {"local never replaces hand entry", {Sec(dk::kDx, kD1, kZ, 3, true), Sec(dk::kDx, kD1, kZ2, 2)},
       true, false, 0, {kD1}, kZ, 3},
      {"hand entry never replaces server", {Sec(dk::kZjlx, kD1, kZ, 4, true), Sec(dk::kZjlx, kD1, kZ2, 3)},
       true, false, 0, {kD1}, kZ, 4},
      {"real-time never replaces local", {Sec(dk::kZx, kD1, kZ, 2, true), Sec(dk::kZx, kD1, kZ2, 1)},
       true, false, 0, {kD1}, kZ, 2},
      {"server replaces differing local", {Sec(dk::kYjjb, kD1, kZ, 2, true), Sec(dk::kYjjb, kD1, kZ2, 4)},
       true, true, Bit(kChangedLevel), {kD1}, kZ2, 4},
      {"server leaves equal local alone", {Sec(dk::kYjjb, kD1, kZ, 2, true), Sec(dk::kYjjb, kD1, kZ, 4)},
       true, false, 0, {kD1}, kZ, 2},
      {"equal local reload changes nothing", {Sec(dk::kZx, kD1, kZ, 2, true), Sec(dk::kZx, kD1, kZ, 2)},
       true, false, 0, {kD1}, kZ, 2},
      {"local replaces differing local", {Sec(dk::kZx, kD1, kZ, 2, true), Sec(dk::kZx, kD1, kZ2, 2)},
       true, true, 0, {kD1}, kZ2, 2},
      {"server replaces hand entry",
       {Sec(dk::kZjlx, kD1, kZ, 3, true), Sec(dk::kZjlx, kD1, kZ2, 4)},
       true, true, Bit(kChangedZjlx), {kD1}, kZ2, 4},
      {"equal server data: flag set, nothing changes",
       {Sec(dk::kFy, kD1, {'A', 'B', 'C', 'D', 'E', -2, 3}, 4, true),
        Sec(dk::kFy, kD1, {'A', 'B', 'C', 'D', 'E', -2, 3}, 4)},
       true, false, Bit(kChangedFy), {kD1}, {'A', 'B', 'C', 'D', 'E', -2, 3}, 4},
      {"priority 0 never replaces stored data",
       {Sec(dk::kZx, kD1, kZ, 1, true), Sec(dk::kZx, kD1, kZ2, 0)}, true, false, 0, {kD1}, kZ, 1},
      {"real-time over an empty section", {Org(kD1, kP, 2), Sec(dk::kZx, kD1, kZ, 1)},
       true, true, 0, {kD1}, kZ, 1},
      {"high/low with both values is refused", {Org(kD1, kP, 2), Sec(dk::kGddd, kD1, {5, 6}, 4)},
       false, false, 0, {kD1}, {0, 0}, 0},
      {"high/low with one value is accepted", {Org(kD1, kP, 2), Sec(dk::kGddd, kD1, {5, 0}, 4)},
       true, true, Bit(kChangedGddDay), {kD1}, {5, 0}, 4},
      {"high/low week", {Org(kD1, kP, 2), Sec(dk::kGddw, kD1, {0, 7}, 4)},
       true, true, Bit(kChangedGddWeek), {kD1}, {0, 7}, 4},
      {"high/low month", {Org(kD1, kP, 2), Sec(dk::kGddm, kD1, {8, 0}, 2)},
       true, true, 0, {kD1}, {8, 0}, 2},
      {"high/low of another kind goes to the day section", {Org(kD1, kP, 2), Sec(7, kD1, {9, 0}, 4)},
       true, true, Bit(kChangedGddDay), {kD1}, {9, 0}, 4, dk::kGddd},

      // Eight-array slots: by value and marks, no priorities, existing days only.
      {"eight-array: no day, no slot", {Bzt(dk::kBztd, kD1, 50, 1, 4)}, true, false, 0, {}},
      {"eight-array: a new value takes the first mark, clears the second",
       {Org(kD1, kP, 2), Bzt(dk::kBztd, kD1, 50, 1, 4), Bzt(dk::kBztd, kD1, 50, 2, 4),
        Bzt(dk::kBztd, kD1, 60, 3, 2)},
       true, true, 0, {kD1}, {60, 3, 0}, 2},
      {"eight-array: priorities are not compared",
       {Org(kD1, kP, 2), Bzt(dk::kBztw, kD1, 50, 1, 4), Bzt(dk::kBztw, kD1, 70, 2, 1)},
       true, true, 0, {kD1}, {70, 2, 0}, 1},
      {"eight-array: a held first mark changes nothing",
       {Org(kD1, kP, 2), Bzt(dk::kBztw, kD1, 50, 1, 4), Bzt(dk::kBztw, kD1, 50, 1, 2)},
       true, false, 0, {kD1}, {50, 1, 0}, 4},
      {"eight-array: a second mark",
       {Org(kD1, kP, 2), Bzt(dk::kBztm, kD1, 50, 1, 4), Bzt(dk::kBztm, kD1, 50, 2, 4)},
       true, true, 0, {kD1}, {50, 1, 2}, 4},
      {"eight-array: a held second mark changes nothing",
       {Org(kD1, kP, 2), Bzt(dk::kBztm, kD1, 50, 1, 4), Bzt(dk::kBztm, kD1, 50, 2, 4),
        Bzt(dk::kBztm, kD1, 50, 2, 2)},
       true, false, 0, {kD1}, {50, 1, 2}, 4},
      {"eight-array: three marks end with the third first and no second",
       {Org(kD1, kP, 2), Bzt(dk::kBztd, kD1, 50, 1, 4), Bzt(dk::kBztd, kD1, 50, 2, 4),
        Bzt(dk::kBztd, kD1, 50, 3, 4)},
       true, true, 0, {kD1}, {50, 3, 0}, 4},
      {"eight-array: a mark fills an empty first mark",
       {Org(kD1, kP, 2), Bzt(dk::kBztd, kD1, 0, 7, 4)}, true, true, 0, {kD1}, {0, 7, 0}, 4},
      {"eight-array: unknown slot kind is refused", {Org(kD1, kP, 2), Bzt(14, kD1, 50, 1, 4)},
       false, false, 0, {kD1}},

      // Margin trading, opening volume, after-hours data.
      {"margin: no day, nothing", {Sec(dk::kRzrq, kD1, {1, 2, 3, 4}, 4)}, true, false, 0, {}},
      {"margin is copied without comparison",
       {Org(kD1, kP, 2), Sec(dk::kRzrq, kD1, {1, 2, 3, 4}, 4), Sec(dk::kRzrq, kD1, {5, 6, 7, 8}, 1)},
       true, true, 0, {kD1}, {5, 6, 7, 8}, 1},
      {"opening volume is copied without comparison",
       {Org(kD1, kP, 2), Sec(dk::kKpl, kD1, {9, 8}, 4), Sec(dk::kKpl, kD1, {7}, 1)},
       true, true, 0, {kD1}, {7, 0}, 1},
      {"another stock's opening volume is refused",
       {Org(kD1, kP, 2), Other(Sec(dk::kKpl, kD1, {9}, 4))}, false, false, 0, {kD1}, {0}, 0},
      {"after-hours data fill an existing day", {Org(kD1, kP, 2), Sec(dk::kFjxx, kD1, {100, 200}, 0)},
       true, true, 0, {kD1}, {100, 200}},
      {"after-hours data skip a timed bar",
       {Org(kD1, kP, 2), Sec(kSetTime, kD1, {93000}, 0), Sec(dk::kFjxx, kD1, {100, 200}, 0)},
       true, false, 0, {kD1}, {0, 0}},
      {"after-hours data make no day", {Sec(dk::kFjxx, kD1, {100, 200}, 0)}, true, false, 0, {}},

      // Order of the list.
      {"a day between two days is inserted between", {Org(kD3, kP, 2), Org(kD1, kP, 2), Org(kD2, kQ, 2)},
       true, true, 0, {kD1, kD2, kD3}, kQv, 2},
      {"random arrival order keeps the list sorted, each key once", ShuffledArrivals(), true, true, 0,
       ShuffledKeys(), kPv, 2},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TDayList days;
    TMergeResult r;
    // The list carries over from step to step, but r is overwritten, so just the last step's
    // result is checked. Earlier steps only prepare the list.
    for (const Step& st : c.steps) r = Apply(days, st);
    EXPECT_EQ(r.accepted, c.accepted);
    EXPECT_EQ(r.changed, c.changed);
    EXPECT_EQ(r.changed_flags, c.flags);
    std::vector<int32_t> keys;
    for (const auto& d : days) {
      keys.push_back(d->key_date);
      // Days made by a section merge with the create flag must carry the stock's code too, not
      // just those made from a base bar.
      EXPECT_EQ(d->code, kCode);
    }
    EXPECT_EQ(keys, c.keys);

    const Step& last = c.steps.back();
    const int kind = c.view_kind ? c.view_kind : last.kind;
    // Without this skip, cases that end with no day in the list would fail at the lookup below.
    // Giving either want or want_src is enough to have the section checked.
    if (c.want.empty() && c.want_src < 0) continue;
    const RDataRecord_STK_DAY* day = FindDay(days, last.date);
    // A missing day stops the whole test here, so the cases after it do not run; the checks above
    // let the loop go on.
    ASSERT_NE(day, nullptr);
    std::vector<int64_t> got = View(*day, kind);
    // Cuts the section to the length of the expectation. It is not padded, so expecting more
    // values than the section has is a failure.
    got.resize(std::min(got.size(), c.want.size()));
    EXPECT_EQ(got, c.want);
    if (c.want_src >= 0) {
      // A ".day" bar has no section of its own: it is stored in the base section, so its source
      // byte is looked up under kRx.
      const TDaySection* sec = DaySectionOfKind(kind == kRxWj ? dk::kRx : kind);
      ASSERT_NE(sec, nullptr);
      EXPECT_EQ(day->source[sec->source], c.want_src);
    }
  }
}

}  // namespace
}  // namespace qa
