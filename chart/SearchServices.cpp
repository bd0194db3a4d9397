/*
 * Holds the one process-wide table of makers through which callers reach the search windows.
 * Readers get a const reference to the live table, and SetSearchServices moves a whole new table
 * over it, so a slot left empty in the new one becomes empty here too. No slot is tested on the
 * way out: the caller has to check it first, since calling an empty std::function throws
 * std::bad_function_call.
 */
#include "chart/SearchServices.h"

#include <utility>
#include "core/HookCensus.h"

namespace qa {
namespace {

// Built on first use, so the table is ready even when another file's static initialiser asks for
// it first.
TSearchServices& Installed() {
  static TSearchServices services;
  return services;
}

}  // namespace

const TSearchServices& SearchServices() { return Installed(); }

void SetSearchServices(TSearchServices services) { Installed() = std::move(services); }

}  // namespace qa

// The hook slots of this file (see core/HookCensus.h).
namespace qa {
namespace {
// The HLSignalFlows entry looks at BaseSearch alone; the group's other four callbacks can be empty
// while it reports the slot as filled.
[[maybe_unused]] const bool kHookSlotsOfSearchServices = RegisterHookSlots({
    {"SearchServices.GetFrmKXQJTJ", THookOwner::kStartUp, +[] { return static_cast<bool>(Installed().GetFrmKXQJTJ); }, "股票搜索（选股与搜索窗口）"},
    {"SearchServices.QaSelectFrm", THookOwner::kStartUp, +[] { return static_cast<bool>(Installed().QaSelectFrm); }, "股票搜索（选股与搜索窗口）"},
    {"SearchServices.RegionLevelSeekFrm", THookOwner::kStartUp, +[] { return static_cast<bool>(Installed().RegionLevelSeekFrm); }, "股票搜索（选股与搜索窗口）"},
    {"SearchServices.QaRsiSelectConditionFrm", THookOwner::kStartUp, +[] { return static_cast<bool>(Installed().QaRsiSelectConditionFrm); }, "股票搜索（选股与搜索窗口）"},
    {"SearchServices.FyStatFrm", THookOwner::kStartUp, +[] { return static_cast<bool>(Installed().FyStatFrm); }, "股票搜索（选股与搜索窗口）"},
    {"SearchServices.MakeResultSearchFrm", THookOwner::kStartUp, +[] { return static_cast<bool>(Installed().MakeResultSearchFrm); }, "股票搜索（选股与搜索窗口）"},
    {"SearchServices.MakeAverageLineSearchFrm", THookOwner::kStartUp, +[] { return static_cast<bool>(Installed().MakeAverageLineSearchFrm); }, "股票搜索（选股与搜索窗口）"},
    {"SearchServices.MakeSelectStockConditionFrm", THookOwner::kStartUp, +[] { return static_cast<bool>(Installed().MakeSelectStockConditionFrm); }, "股票搜索（选股与搜索窗口）"},
    {"SearchServices.ShowDialog", THookOwner::kStartUp, +[] { return static_cast<bool>(Installed().ShowDialog); }, "股票搜索（选股与搜索窗口）"},
    {"SearchServices.HLSignalFlows", THookOwner::kStartUp, +[] { return static_cast<bool>(Installed().HLSignalFlows.BaseSearch); }, "股票搜索（选股与搜索窗口）"},
    {"SearchServices.SmartSelectStock", THookOwner::kStartUp, +[] { return static_cast<bool>(Installed().SmartSelectStock); }, "股票搜索（选股与搜索窗口）"},
    {"SearchServices.DownPriceDays", THookOwner::kStartUp, +[] { return static_cast<bool>(Installed().DownPriceDays); }, "股票搜索（选股与搜索窗口）"},
});
}  // namespace
}  // namespace qa
