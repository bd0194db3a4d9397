/*
 * Holds the main-view host pointer and the custom-days dialog function for the period bar, and
 * registers both slots with the hook census.
 */
#include "views/NavBarHost.h"

#include <utility>
#include "core/HookCensus.h"

namespace qa {
namespace {

IMainViewHost* g_host = nullptr;

// The function-local static is built on first use, so access during static initialisation is
// valid.
AskCustomDaysFn& AskHook() {
  static AskCustomDaysFn f;
  return f;
}

}  // namespace

void SetMainViewHost(IMainViewHost* host) { g_host = host; }
IMainViewHost* MainViewHost() { return g_host; }

void SetAskCustomDays(AskCustomDaysFn ask) { AskHook() = std::move(ask); }
const AskCustomDaysFn& AskCustomDays() { return AskHook(); }

}  // namespace qa

// The hook slots of this file (see core/HookCensus.h).
namespace qa {
namespace {
[[maybe_unused]] const bool kHookSlotsOfNavBarHost = RegisterHookSlots({
    {"MainViewHost", THookOwner::kMainWindow, +[] { return (g_host) != nullptr; }, ""},
    {"AskCustomDays", THookOwner::kStartUp, +[] { return static_cast<bool>(AskHook()); }, ""},
});
}  // namespace
}  // namespace qa
