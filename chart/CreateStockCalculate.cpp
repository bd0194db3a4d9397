/*
 * Turns a pane type id or a class name into a pane that is attached to its chart. An id passes
 * through two tables: the constant one gives a class name and an argument, and the registry gives
 * the maker stored under that name. Because they are separate, an id may name a class that has no
 * maker yet; creation then falls back to the candle pane. Both public create functions end in
 * Make, so the overlay set-up, the fallback and the attaching are the same for either. The
 * registry is shared and has no lock, and panes already made are not touched when it changes.
 */
#include "chart/CreateStockCalculate.h"

#include <map>
#include <string>

#include "chart/DrawItemZB.h"
#include "chart/PaneHost.h"
#include "chart/StockCalculateKLineBase.h"

namespace qa {
namespace {

// The row's position is the pane id, so rows must not be inserted or reordered. Ids may share a
// class and differ only in the argument: 69, 70 and 71 name one class with 0, 1 and 2.
struct PaneTypeEntry {
  const char* class_name;
  int argument;
};

// One constant serves as table entry, registry key and answer for ids outside the table, so the
// three cannot drift apart.
constexpr const char* kCandle = "TStockKLine";

// The class of every defined id, with its constructor argument.
constexpr PaneTypeEntry kPaneTypes[kPaneTypeCount] = {
    {kCandle, 0},                           // 0
    {"TStockZxTrend", 0},                   // 1
    {"TStockCalculateAmount", 0},           // 2
    {"TStockCalculateMacd", 0},             // 3
    {"TStockZxSignal", 0},                  // 4
    {"TStockCalculateWMS", 0},              // 5
    {"TStockCalculateKDJ1", 0},             // 6
    {"TStockCalculateKDJ2", 0},             // 7
    {"TStockCalculateRSI1", 0},             // 8
    {"TStockCalculateRSI2", 0},             // 9
    {"TStockCalculateBoll", 0},             // 10
    {"TStockDxSignal", 0},                  // 11
    {"TStockDxTrend", 0},                   // 12
    {"TStockCalculateOBV", 0},              // 13
    {"TStockCalculateMoney", 0},            // 14
    {"TStockCalculateTrix", 0},             // 15
    {"TStockCalculateDma", 0},              // 16
    {"TStockCalculateEXPMA", 0},            // 17
    {"TStockCalculateEMV", 0},              // 18
    {"TStockCalculateCCI", 0},              // 19
    {"TStockCalculateROC", 0},              // 20
    {"TStockCalculateSAR", 0},              // 21
    {"TStockCalculateDmi", 0},              // 22
    {"TStockCalculateVR", 0},               // 23
    {"TStockCalculateCR", 0},               // 24
    {"TStockCalculateASI", 0},              // 25
    {"TStockCalculateBIAS", 0},             // 26
    {"TStockCalculateWvad", 0},             // 27
    {"TStockCalculateMIKE", 0},             // 28
    {"TStockCalculateBRAR", 0},             // 29
    {"TStockCalculateWR", 0},               // 30
    {kCandle, 0},                           // 31
    {"TStockCalculateMacdSignal", 0},       // 32
    {"TStockCalculateKdjSignal", 0},        // 33
    {"TStockCalculateZx", 0},               // 34
    {"TStockCalculateDx", 0},               // 35
    {"TStockCalculateMyOBV", 0},            // 36
    {"TStockCalculateEnergy", 0},           // 37
    {"TStockMixedSignal", 0},               // 38
    {"TStockClassSignal", 0},               // 39
    {"TStockCostLine", 0},                  // 40
    {"TStockCalculateWash", 0},             // 41
    {"TStockCalculateWash", 0},             // 42
    {"TStockNewClassSignal", 0},            // 43
    {"TStockNewClassSignal_2", 0},          // 44
    {"TStockNewClassSignal_3", 0},          // 45
    {"TStockNewClassSignal_4", 0},          // 46
    {"TStockHighLowSignal", 0},             // 47
    {"TStockCalculateRegionLevel", 0},      // 48
    {"TStockHighSignal", 0},                // 49
    {"TStockSignal_DYWQ_GD", 0},            // 50
    {"TStockSignal_DYWQ_DD", 0},            // 51
    {"TStockCalculateRainbow", 0},          // 52
    {"TStockCalculateZhuLiSanHu", 0},       // 53
    {"TStockCalculateFy", 0},               // 54
    {"TStockCalculateBST", 0},              // 55
    {"TStockCalculateBSDD", 0},             // 56
    {"TStockCalculateBSLJ", 0},             // 57
    {"TStockCalculate8zhentu", 0},          // 58
    {"TStockCalculateZWX", 0},              // 59
    {"TStockCalculateAmount_V", 0},         // 60
    {"TStockCalculateMutiJ", 0},            // 61
    {"TStockCalculate_SCRQ", 0},            // 62
    {"TStockCalculate_RZRQ", 0},            // 63
    {kCandle, 0},                           // 64
    {kCandle, 0},                           // 65
    {kCandle, 0},                           // 66
    {kCandle, 0},                           // 67
    {kCandle, 0},                           // 68
    {"TStockCalculate_KPL", 0},             // 69
    {"TStockCalculate_KPL", 1},             // 70
    {"TStockCalculate_KPL", 2},             // 71
    {"TStockCalculate_BGX", 0},             // 72
    {"TStockCalculate_SSXH", 0},            // 73
    {"TStockCalculate_TBT", 0},             // 74
    {kCandle, 0},                           // 75
    {"TStockCalculate_SSXH", 1},            // 76
    {kCandle, 0},                           // 77
    {"TStockCalculate_QAQSTD", 0},          // 78
    {"TStockCalculate_NXFJ", 0},            // 79
    {"TStockCalculate_KDJ2_JZTJ", 0},       // 80
    {"TStockCalculate_ZXRQ", 0},            // 81
    {"TStockCalculate_YJJBRQ", 0},          // 82
    {"TStockCalculate_HNT", 0},             // 83
    {"TStockCalculate_DYWQ_GDDRQ", 0},      // 84
    {"TStockCalculate_FYSS", 0},            // 85
    {"TStockCalculate_DYWQ_ZNCL", 0},       // 86
    {"TStockSignal_DYWQ_LSAN", 0},          // 87
    {"TStockCalculate_JHJJ", 0},            // 88
    {"TStockCalculate_JHJJ", 1},            // 89
    {"TStockCalculate_ATR", 0},             // 90
    {"TStockSignal_DYWQ_CFQ", 0},           // 91
    {"TStockSignal_JJDB", 114},             // 92
    {"TStockSignal_QAAI", 0},               // 93
    {"TStockCalculate_HLD", 0},             // 94
    {"TStockSignal_JJDB", 150},             // 95
    {"TStockSignal_JJDB", 141},             // 96
    {"TStockSignal_JJDB", 149},             // 97
};

using Registry = std::map<std::string, TPaneClassMaker, std::less<>>;

// The map is built on the first call, so a registration made during static initialisation in
// another source file still finds it ready. The std::less<> comparator lets find and count take a
// string_view without building a std::string.
Registry& Makers() {
  static Registry makers = [] {
    Registry r;
    // The candle class takes no variant, so its maker ignores the argument.
    r.emplace(kCandle, [](TPaneHost& chart, int) { return std::make_unique<TStockKLine>(chart); });
    return r;
  }();
  return makers;
}

// Registers the overlay factory before any pane is constructed, looks the maker up, and attaches
// the result. The caller owns the returned pane.
std::unique_ptr<TStockCalculate> Make(TPaneHost& chart, std::string_view class_name, int argument) {
  // Every pane gets the overlay items; the candle pane switches some on.
  RegisterPaneDrawItems();
  const Registry& makers = Makers();
  auto it = makers.find(class_name);
  std::unique_ptr<TStockCalculate> pane;
  if (it != makers.end()) pane = it->second(chart, argument);
  // Covers both an unregistered class and a maker that returned null. The candle pane is
  // constructed directly here, so the fallback works even when the registry's candle entry has
  // been removed.
  if (!pane) pane = std::make_unique<TStockKLine>(chart);
  pane->Attach(chart);
  return pane;
}

}  // namespace

// The range test must come before the indexing: -1 and 98 both give the candle class. The view
// points at a string literal, so it stays valid for the whole run.
std::string_view PaneClassName(int id) {
  return id >= 0 && id < kPaneTypeCount ? kPaneTypes[id].class_name : kCandle;
}

// Uses the same range test as PaneClassName, so the name and the argument belong to the same row:
// 92 gives 114, and 98 gives 0.
int PaneClassArgument(int id) { return id >= 0 && id < kPaneTypeCount ? kPaneTypes[id].argument : 0; }

// The old maker is moved out before its entry is erased, and the erase is needed because emplace
// does not overwrite an existing key. Passing the returned maker back in restores the earlier
// state, including the case where there was none.
TPaneClassMaker RegisterPaneClass(std::string_view class_name, TPaneClassMaker maker) {
  Registry& makers = Makers();
  TPaneClassMaker old;
  auto it = makers.find(class_name);
  if (it != makers.end()) {
    old = std::move(it->second);
    makers.erase(it);
  }
  if (maker) makers.emplace(std::string(class_name), std::move(maker));
  return old;
}

bool IsPaneClassRegistered(std::string_view class_name) { return Makers().count(class_name) > 0; }

// The range test is needed here too: PaneClassName(98) answers with the candle class, which is
// normally registered, so the lookup alone would report an undefined id as installed.
bool IsPaneTypeInstalled(int id) {
  return id >= 0 && id < kPaneTypeCount && IsPaneClassRegistered(PaneClassName(id));
}

std::unique_ptr<TStockCalculate> CreateStockCalculate(TPaneHost& chart, int id) {
  return Make(chart, PaneClassName(id), PaneClassArgument(id));
}

// With the argument fixed at 0, a class that has several variants gives its first one; the
// variants of ids 70 and 71 are reached only through the id.
std::unique_ptr<TStockCalculate> CreateStockCalculateByClass(TPaneHost& chart, std::string_view class_name) {
  return Make(chart, class_name, 0);
}

}  // namespace qa
