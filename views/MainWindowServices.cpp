#include "views/MainWindowServices.h"
#include "core/HookCensus.h"

namespace qa {
namespace {

IMainWindowServices* g_services = nullptr;

}  // namespace

void SetMainWindowServices(IMainWindowServices* services) { g_services = services; }
IMainWindowServices* MainWindowServices() { return g_services; }

}  // namespace qa

// The hook slots of this file (see core/HookCensus.h).
namespace qa {
namespace {
[[maybe_unused]] const bool kHookSlotsOfMainWindowServices = RegisterHookSlots({
    {"MainWindowServices", THookOwner::kMainWindow, +[] { return (g_services) != nullptr; }, ""},
});
}  // namespace
}  // namespace qa
