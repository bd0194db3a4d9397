/*
 * Builds text labels for the signals of one stock on one day, and supplies short names for signal
 * types and default texts for event marks. Small helpers each test a source and append a label on
 * a hit; CollectSignalLabels and SignalLabelTexts call them in different orders, and the call
 * order becomes the label order. The helpers read the stock's day record, the data manager's
 * caches, the region-level store or two callbacks kept in a static object, which have to be set
 * before their sources can contribute. The mark functions stand apart: they load marks from a file
 * and a cache, select those of a date and fill blank fields from a table.
 */
#include "quote/SignalLabels.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <utility>

#include "core/Globals.h"
#include "core/Period.h"
#include "core/RegionLevelSignals.h"
#include "core/SignalTypeSets.h"
#include "core/Stock.h"
#include "core/StockCode.h"
#include "core/StockManager.h"
#include "core/Vocabulary.h"
#include "core/files/DataPaths.h"
#include "core/files/FeatureFiles.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "platform/Threads.h"
#include "quote/DataManager.h"
#include "quote/DywqRecords.h"
#include "quote/ReplyCaches.h"
#include "core/HookCensus.h"

namespace qa {
namespace {

// Built on the first call, so it is ready for the setter and the hook tests whatever the order of
// static initialisation.
TSignalLabelCaches& Caches() {
  static TSignalLabelCaches caches;
  return caches;
}

// ---- short names ----

struct ShortName {
  int type;
  std::string_view name;
};
// Searched before the families. A short name does not identify a type: 55 and 141 share one.
constexpr ShortName kSingleNames[] = {
    {0, "高"},   {1, "低"},   {54, "智"},  {55, "激"},  {56, "出"},  {57, "红"},  {58, "潜"},
    {59, "万"},  {60, "芙"},  {62, "找"},  {63, "含"},  {64, "飞"},  {65, "花"},  {66, "十"},
    {67, "抓"},  {68, "曙"},  {69, "空"},  {70, "柱"},  {71, "矿"},  {73, "追"},  {74, "守"},
    {75, "绝"},  {77, "指"},  {78, "火"},  {79, "快"},  {114, "报"}, {123, "林"}, {128, "短"},
    {129, "百"}, {141, "激"}, {145, "AI"}, {149, "牛"}, {150, "稳"},
    // The NLTX family.
    {124, "林B"}, {125, "林C"}, {126, "林V"}, {146, "林D"}, {148, "林H"}, {151, "林G"}, {152, "林E"},
    {153, "林M"}, {154, "林Z"}, {155, "林Q"},
};

// The families whose short name is a character and the letters of the type's
// code after its '_' ("FYSS_W+" gives "W+", "FYSS" nothing).
std::string_view FamilyPrefix(int type) {
  // The families interleave, so the ranges cannot be merged: 86 goes with 80 to 84 while 85 does
  // not, and 109 sits between 108 and 110 of another family.
  if (type == 76 || (type >= 80 && type <= 84) || type == 86 || (type >= 111 && type <= 113)) return "丰";
  if (type == 85 || (type >= 87 && type <= 108) || type == 110) return "根";
  if (type == 109 || (type >= 115 && type <= 121)) return "牛";
  return {};
}

std::string CodeLetters(int type) {
  const std::string_view code = SignalTypeCode(type);
  const size_t bar = code.find('_');
  // The test for a missing '_' is needed because npos + 1 wraps to 0, and substr would then return
  // the whole code.
  return bar == std::string_view::npos ? std::string() : std::string(code.substr(bar + 1));
}

// ---- event marks ----

constexpr TKlineMarkDefault kMarkDefaults[kKlineMarkTypeCount] = {
    {"权", 0x0000FF, "除权除息", "%d权息变动"},
    {"名", 0xFF0000, "股票更名", "%d变更名称"},
    {"财", 0xFF0000, "股票财报", "%d财报"},
    {"停", 0xFF0000, "股票停牌", "%d开始停盘"},
    {"涨", 0x0000FF, "股票涨停", "%d涨停"},
    {"跌", 0x008000, "股票跌停", "%d跌停"},
    {"榜", 0x0000FF, "股票龙虎榜", "%d上龙虎榜"},
    {"增", 0x0000FF, "高管增持", "%d重要股东增持"},
    {"减", 0x008000, "高管减持", "%d重要股东减持"},
    {"股", 0x008000, "流通股变动", "%d实际流通股变动"},
};

template <size_t N>
bool FieldEmpty(const uint8_t (&field)[N]) {
  return FixedFieldLength(field) == 0;
}

// Replaces the first "%d" only and does no other formatting: "%d涨停" with 20240105 gives
// "20240105涨停". A format without "%d" comes back unchanged.
std::string WithDate(std::string_view format, int32_t date) {
  std::string out(format);
  const size_t at = out.find("%d");
  if (at != std::string::npos) out.replace(at, 2, std::to_string(date));
  return out;
}

// ---- labels ----

void AddLabel(TDataList_JGXH& labels, std::string_view group, std::string_view signal, uint8_t kind) {
  RDataRecord_JGXH r;
  r.group = group;
  r.signal = signal;
  r.kind = kind;
  labels.Add(r);
}

std::string SignalName(int type) { return std::string(GetSignalName(type, false)); }

// The date's run of a list ordered by the int32 at 11 (credit and smart-pick
// signals) holds the code.
template <class Cache>
bool SignalDateCacheHolds(const Cache& cache, int32_t date, int32_t code) {
  const auto& list = cache.ListRef();
  // The comparison never answers "equal", so the search cannot stop in the middle of a run of
  // equal dates. For dates 3, 5, 5, 7 and a wanted 5 it has to end at index 1, where the scan
  // starts. This needs the list sorted by date.
  int i = list.SearchWith([&](const auto& r) { return date <= r.date ? -1 : 1; }).index;
  for (; i < list.Count(); ++i) {
    const auto& r = *list.Items(i);
    if (r.date != date) break;
    if (r.code == code) return true;
  }
  return false;
}

// The level and star bytes at 21 and 22 of the region-level section: bytes
// 1 and 2 of its sixth value.
uint8_t LevelSectionByte(const RDataRecord_STK_DAY& day, int offset) {
  // The offset counts bytes from the low end of each 32-bit value. Offset 21 is value 5 shifted by
  // 8, and offset 22 the same value shifted by 16: 0x00030500 gives 5 and 3. The unsigned copy
  // keeps the sign out of the shift.
  const uint32_t v = static_cast<uint32_t>(day.level[offset / 4]);
  return static_cast<uint8_t>(v >> (8 * (offset % 4)));
}

// The sign selects the text and the number is shown without it: level -6 with 2 stars gives the
// down text and "(6级2星)". Level 0 also takes the down text.
std::string LevelText(std::string_view up, std::string_view down, int32_t level, int32_t stars) {
  std::string out(level > 0 ? up : down);
  out += '(';
  out += std::to_string(level > 0 ? level : -level);
  out += "级";
  out += std::to_string(stars);
  out += "星)";
  return out;
}

// The label of each source, by the shared tests; each returns whether it
// added one.
bool EightFormation(const RDataRecord_STK_DAY* day, TDataList_JGXH& labels) {
  if (day == nullptr) return false;
  // The mark is read as a signed byte, so 0xFF becomes -1 and not 255.
  const int mark = static_cast<int8_t>(day->bzt_day.first_mark);
  const std::string_view name = FormationName(mark);
  if (name.empty()) return false;
  // The two risk formations are recognised by their text, so these literals must stay equal to
  // what FormationName returns.
  AddLabel(labels, "dezav", name, (name == "止赢阵" || name == "风险阵") ? 2 : 1);
  return true;
}

bool DywqHighLow(const RDataRecord_STK_DAY* day, TDataList_JGXH& labels) {
  if (day == nullptr) return false;
  // The first value wins when both are positive, so a day record yields at most one of the two
  // labels.
  if (day->gdd_day[0] > 0) {
    AddLabel(labels, "碧波通宝高低点", SignalName(0), 2);
  } else if (day->gdd_day[1] > 0) {
    AddLabel(labels, "碧波通宝高低点", SignalName(1), 1);
  } else {
    return false;
  }
  return true;
}

// Only the fifth value of the section decides. The buy test comes first and would win if both
// tests accepted a value.
bool SectionSignal(const int32_t (&section)[6], std::string_view group, std::string_view buy,
                   std::string_view sell, TDataList_JGXH& labels) {
  if (IsBuySignalValue(section[4])) {
    AddLabel(labels, group, buy, 1);
  } else if (IsSellSignalValue(section[4])) {
    AddLabel(labels, group, sell, 2);
  } else {
    return false;
  }
  return true;
}

bool ShortTerm(const RDataRecord_STK_DAY* day, TDataList_JGXH& labels) {
  return day != nullptr && SectionSignal(day->dx, "短线", "短线买入信号", "短线卖出信号", labels);
}
bool MidTerm(const RDataRecord_STK_DAY* day, TDataList_JGXH& labels) {
  return day != nullptr && SectionSignal(day->zx, "中线", "中线买入信号", "中线卖出信号", labels);
}

bool RegionLevel(const RDataRecord_STK_DAY* day, TDataList_JGXH& labels) {
  // A zero source entry ends the test before the level bytes are looked at.
  if (day == nullptr || day->source[kSrcLevel] == 0) return false;
  const int32_t a = SignedLevel(LevelSectionByte(*day, 21));
  // Levels from -4 to 4 give no label: 4 is dropped, 5 becomes kind 1 and -5 kind 2. The false
  // result also lets CollectSignalLabels try the real-time hint instead.
  if (a >= -4 && a <= 4) return false;
  const std::string text =
      LevelText("域加上涨级别", "域加风险级别", a, LevelSectionByte(*day, 22));
  AddLabel(labels, "域加级别", text, a > 0 ? 1 : 2);
  return true;
}

bool RealTimeLevel(int32_t code, int32_t date, TDataList_JGXH& labels) {
  TRegionLevelSignal s;
  // Only the code's last signal counts. If that one belongs to another date there is no label,
  // even when an earlier signal falls on the wanted date.
  if (!GetRegionLevelSignalManager().LastSignalOfCode(code, s) || s.date != date) return false;
  const int32_t c = SignedLevel(s.value1);
  // No threshold applies here, unlike in RegionLevel: level 1 already gives a label, and level 0
  // is shown as a risk.
  AddLabel(labels, "实时级别提示(搜二)", LevelText("搜2上涨级别", "搜2风险级别", c, s.value2), c > 0 ? 1 : 2);
  return true;
}

// The type's name serves as both group and signal text. The cache pointer is used without a null
// test.
bool TsHint(TStockData_TS* cache, int32_t date, int32_t code, int type, uint8_t kind, TDataList_JGXH& labels) {
  if (!cache->Contains(date, code)) return false;
  const std::string name = SignalName(type);
  AddLabel(labels, name, name, kind);
  return true;
}

bool Forecast(int32_t date, int32_t code, TDataList_JGXH& labels) {
  const auto& tghd = Caches().tghd_contains;
  // The callback is tested first because calling an empty std::function throws.
  if (!tghd || !tghd(kTghdKindForecast, date, code)) return false;
  AddLabel(labels, "量化预测", "量化预测", 1);
  return true;
}

// The cache is asked by code alone, so the date plays no part, and the same holds for CloudSearch.
// CollectSignalLabels therefore asks both only with live data.
bool OpeningVolume(int32_t code, TDataList_JGXH& labels) {
  if (!DataManager().GetStockData_KPL()->Contains(code)) return false;
  AddLabel(labels, "开盘量比荐股", "开盘量比荐股", 3);
  return true;
}

bool CloudSearch(int32_t code, TDataList_JGXH& labels) {
  if (!DataManager().GetStockData_YSS_PZ()->Contains(code)) return false;
  AddLabel(labels, "盘中云搜索", "盘中云搜索", 1);
  return true;
}

bool LifeDeath(int32_t date, int32_t code, TDataList_JGXH& labels) {
  // Date and code form the search key; the loops below depend on Find filling in the slots of this
  // same record.
  RDataRecords_SSXH_B r{};
  r.date = date;
  r.code = code;
  if (!DataManager().GetStockData_SSXH()->Find(r)) return false;
  uint8_t v = 0;
  // The first non-zero slot sets the kind, and slots of other kinds are left out of the text.
  // Kinds 0, 2, 1, 2 give kind 2 with the periods of slots 1 and 3.
  for (const RSignalSlot& slot : r.slots) {
    if (slot.kind != 0) {
      v = slot.kind;
      break;
    }
  }
  if (v == 0) return false;
  std::string periods;
  for (int p = 0; p < static_cast<int>(kSignalSlotCount); ++p) {
    if (r.slots[p].kind != v) continue;
    if (!periods.empty()) periods += "、";
    periods += PeriodShortName(static_cast<uint8_t>(p));
  }
  // A kind beyond the table gets an empty name, so its label starts with the bracket and the index
  // stays in range.
  const std::string_view name = v < kNewLifeDeathSignals.size() ? kNewLifeDeathSignals[v] : std::string_view();
  AddLabel(labels, "新生死信号", std::string(name) + "(" + periods + ")", v == 1 ? 1 : 2);
  return true;
}

void IntradayPoints(int32_t code, int32_t date, TDataList_JGXH& labels) {
  const auto& points_of = Caches().intraday_points;
  if (!points_of) return;
  std::vector<RDataRecords_DYWQ_ZB_C> points;
  points_of(code, date, points);
  // Newest first; points of one time keep the cache's order.
  std::stable_sort(points.begin(), points.end(),
                   [](const auto& a, const auto& b) { return a.time > b.time; });
  // After the sort, the first point met of type 0 or 1 is its newest; later ones of that type are
  // skipped.
  bool used[2] = {false, false};
  for (const auto& p : points) {
    // The callback's points are checked again, so ones for another stock or date cannot add
    // labels.
    if (p.code != code || p.date != date) continue;
    if (p.signal_type <= 1) {
      if (used[p.signal_type]) continue;
      used[p.signal_type] = true;
    }
    RDataRecord_JGXH label;
    label.group = "碧波通宝高低点";
    label.signal = SignalName(p.signal_type);
    label.kind = p.signal_type == 1 ? 1 : 2;
    // DywqHighLow runs earlier and may have added a label with the same group, text and kind; this
    // keeps it from appearing twice.
    if (labels.IndexOf(label) < 0) labels.Add(label);
  }
}

const std::vector<int>& AutoShowSignalTypes() {
  // Computed once, on first use; later changes to the signal type set would not show here.
  static const std::vector<int> types = [] {
    SignalTypeSet set;
    GetSignalTypeSet(17, set);
    std::vector<int> out;
    for (int t = 0; t < kSignalTypeCount; ++t) {
      // Type 54 is left out because CollectSignalLabels labels it from a cache of its own and
      // would otherwise add it twice.
      if (set.Contains(t) && t != 54) out.push_back(t);
    }
    return out;
  }();
  return types;
}

}  // namespace

// A family type whose code has no '_' gets the family character alone.
std::string SignalShortName(int signal_type) {
  for (const ShortName& s : kSingleNames) {
    if (s.type == signal_type) return std::string(s.name);
  }
  const std::string_view prefix = FamilyPrefix(signal_type);
  if (prefix.empty()) return {};
  return std::string(prefix) + CodeLetters(signal_type);
}

const TKlineMarkDefault* KlineMarkDefault(int type) {
  return type >= 0 && type < kKlineMarkTypeCount ? &kMarkDefaults[type] : nullptr;
}

void LoadKlineMarks(int32_t code, TDataList_KXBZ& list) {
  list.Clear();
  const std::string path = GetKxbzFileName(code);
  std::vector<RDataRecords_KXBZ> marks;
  {
    // The lock covers just the file access; the list is filled from the local vector after its
    // release, which keeps the hold short.
    std::lock_guard<CriticalSection> hold(GlobalDataLock());
    // The read's result is dropped: marks it delivered are used, and those of the cache are merged
    // in any case.
    if (FileExists(path)) (void)ReadKxbzFile(path, marks);
  }
  for (const RDataRecords_KXBZ& m : marks) list.Add(m);
  DataManager().GetStockData_KXBZ()->GetForCode(code, list);
}

bool KlineMarksOfDate(const TDataList_KXBZ& list, int32_t date, bool with_texts,
                      std::vector<RDataRecords_KXBZ>& out) {
  out.clear();
  for (const RDataRecords_KXBZ* m : list.Entries()) {
    if (m->date == date) out.push_back(*m);
  }
  if (out.empty()) return false;
  // Works on the copies in out, so the defaults never get into the list itself.
  if (with_texts) FillKlineMarkTexts(out);
  return true;
}

void FillKlineMarkTexts(std::span<RDataRecords_KXBZ> marks) {
  for (RDataRecords_KXBZ& m : marks) {
    const TKlineMarkDefault* d = KlineMarkDefault(m.kind);
    if (d == nullptr) continue;
    if (FieldEmpty(m.short_text)) (void)WriteFixedField(d->short_text, m.short_text);
    // Zero means "not set", so a mark cannot ask for black. A blank mark of type 4 dated 20240105
    // gets 0x0000FF here and "20240105涨停" as its description below.
    if (m.color == 0) m.color = d->color;
    if (FieldEmpty(m.title)) (void)WriteFixedField(d->title, m.title);
    if (FieldEmpty(m.description)) (void)WriteFixedField(WithDate(d->text_format, m.date), m.description);
  }
}

// Replaces both callbacks together: passing only one clears the other.
void SetSignalLabelCaches(TSignalLabelCaches caches) { Caches() = std::move(caches); }

bool CollectSignalLabels(std::string_view code_text, int32_t date, bool with_live, bool with_intraday,
                         TDataList_JGXH& labels) {
  // Cleared before the stock is looked up, so an unknown code does not leave the labels of an
  // earlier call behind.
  labels.Clear();
  const TStock* stock = GetStockManager().FindStockByCode(code_text);
  if (stock == nullptr) return false;
  const int32_t code = stock->Code();
  // May be null when the stock has no record of the date; the helpers that take it test for that,
  // and the other sources are still asked.
  const RDataRecord_STK_DAY* day = stock->DayOfDate(date);
  TDataManager& dm = DataManager();

  if (SignalDateCacheHolds(*dm.GetStockData_ZNM(), date, code)) {
    const std::string name = SignalName(54);
    AddLabel(labels, name, name, 1);
  }
  for (int type : AutoShowSignalTypes()) {
    int index = 0;
    // Only the hit matters; the index is an output the search requires.
    if (FindDywqRecordByDateAndCode(dm.GetStockData_DYWQ_ZB(type)->List(), date, code, index)) {
      const std::string name = SignalName(type);
      AddLabel(labels, name, name, 1);
    }
  }
  if (SignalDateCacheHolds(*dm.GetStockData_XYJG(), date, code)) AddLabel(labels, "XY荐股", "XY荐股", 1);
  if (dm.GetStockData_PZYG()->Contains(date, code)) {
    const std::string name = SignalName(45);
    AddLabel(labels, name, name, 1);
  }
  (void)Forecast(date, code, labels);
  (void)TsHint(dm.GetStockData_TS_D(), date, code, 48, 1, labels);
  (void)TsHint(dm.GetStockData_TS_C(), date, code, 47, 2, labels);
  (void)TsHint(dm.GetStockData_TS_E(), date, code, 50, 1, labels);
  if (with_live) (void)OpeningVolume(code, labels);
  (void)LifeDeath(date, code, labels);
  if (with_live) (void)CloudSearch(code, labels);
  (void)MidTerm(day, labels);
  (void)ShortTerm(day, labels);
  const bool region = RegionLevel(day, labels);
  // The real-time hint stands in for a missing region label. A day level of 3 gives none, so the
  // hint may appear; a level of 6 shuts it out.
  if (with_live && !region) (void)RealTimeLevel(code, date, labels);
  (void)DywqHighLow(day, labels);
  // Must come after DywqHighLow, whose label the duplicate test inside has to see.
  if (with_live && with_intraday) IntradayPoints(code, date, labels);
  (void)EightFormation(day, labels);
  return labels.Count() > 0;
}

// Has no live switch: the opening-volume and cloud-search caches are asked for whatever date is
// given.
void SignalLabelTexts(const TStock* stock, std::vector<std::string>& out, int32_t date) {
  out.clear();
  if (stock == nullptr) return;
  const int32_t code = stock->Code();
  const RDataRecord_STK_DAY* day = stock->DayOfDate(date);
  TDataManager& dm = DataManager();
  TDataList_JGXH labels;
  (void)EightFormation(day, labels);
  (void)DywqHighLow(day, labels);
  (void)CloudSearch(code, labels);
  (void)OpeningVolume(code, labels);
  (void)Forecast(date, code, labels);
  (void)TsHint(dm.GetStockData_TS_D(), date, code, 48, 1, labels);
  (void)TsHint(dm.GetStockData_TS_C(), date, code, 47, 2, labels);
  (void)TsHint(dm.GetStockData_TS_E(), date, code, 50, 1, labels);
  (void)ShortTerm(day, labels);
  (void)MidTerm(day, labels);
  SignalLabelTextsOfKind(labels, 0, out);
}

void SignalLabelTextsOfKind(const TDataList_JGXH& labels, uint8_t kind, std::vector<std::string>& out) {
  out.clear();
  for (const RDataRecord_JGXH* r : labels.Entries()) {
    // Kind 0 acts as a wildcard, so labels that carry kind 0 themselves cannot be picked out
    // alone.
    if (kind == 0 || r->kind == kind) out.push_back(r->signal);
  }
}

void DaySignalTexts(std::string_view code_text, int32_t date, uint8_t kind, std::vector<std::string>& out) {
  TDataList_JGXH labels;
  if (!CollectSignalLabels(code_text, date, true, true, labels)) {
    // The call below, which would clear the output, is not reached on this path, so old texts in a
    // reused vector must be removed here.
    out.clear();
    return;
  }
  SignalLabelTextsOfKind(labels, kind, out);
}

}  // namespace qa

// The hook slots of this file (see core/HookCensus.h).
namespace qa {
namespace {
// Initialising this constant does the registration, with no call needed elsewhere. Each lambda
// looks at its callback when it is run, so one set later is still reported. The unary plus turns
// the lambda into a plain function pointer.
[[maybe_unused]] const bool kHookSlotsOfSignalLabels = RegisterHookSlots({
    {"SignalLabelCaches.tghd_contains", THookOwner::kStartUp, +[] { return static_cast<bool>(Caches().tghd_contains); }, ""},
    {"SignalLabelCaches.intraday_points", THookOwner::kStartUp, +[] { return static_cast<bool>(Caches().intraday_points); }, ""},
});
}  // namespace
}  // namespace qa
