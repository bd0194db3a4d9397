/*
 * Holds the one set of hooks through which the chart engine reaches other layers. Readers get a
 * reference to the live set, so a later installation shows through it. Every hook is also
 * registered with the census, along with a probe for whether it is filled.
 */
#include "chart/ChartServices.h"

#include <utility>
#include "core/HookCensus.h"

namespace qa {
namespace {

// A function-local static is built on first use, so the set exists even if something asks for it
// during static initialisation.
TChartServices& Installed() {
  static TChartServices services;
  return services;
}

}  // namespace

const TChartServices& ChartServices() { return Installed(); }

int32_t ChartRealtimeDate() {
  const auto& date = Installed().RealtimeDate;
  return date ? date() : 0;
}

// Replaces the whole set: hooks left empty in the argument are lost, so changing one means
// starting from a copy of the current set.
void SetChartServices(TChartServices services) { Installed() = std::move(services); }

}  // namespace qa

// The hook slots of this file (see core/HookCensus.h).
namespace qa {
namespace {
[[maybe_unused]] const bool kHookSlotsOfChartServices = RegisterHookSlots({
    {"ChartServices.LoadBarAnnotations", THookOwner::kStartUp, +[] { return static_cast<bool>(Installed().LoadBarAnnotations); }, ""},
    {"ChartServices.FindDywqSignal", THookOwner::kStartUp, +[] { return static_cast<bool>(Installed().FindDywqSignal); }, ""},
    {"ChartServices.DywqSignalHintText", THookOwner::kStartUp, +[] { return static_cast<bool>(Installed().DywqSignalHintText); }, ""},
    {"ChartServices.SignalPicture", THookOwner::kStartUp, +[] { return static_cast<bool>(Installed().SignalPicture); }, ""},
    {"ChartServices.RealtimeDate", THookOwner::kStartUp, +[] { return static_cast<bool>(Installed().RealtimeDate); }, ""},
    {"ChartServices.CalcState", THookOwner::kStartUp, +[] { return static_cast<bool>(Installed().CalcState); }, ""},
    {"ChartServices.QuoteConnected", THookOwner::kMainWindow, +[] { return static_cast<bool>(Installed().QuoteConnected); }, ""},
});
}  // namespace
}  // namespace qa
