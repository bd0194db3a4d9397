/*
 * Keeps one process-wide set of main-window callbacks and forwards each Host call to its slot,
 * answering with a neutral value when that slot is empty. The set sits in a function-local static,
 * so it exists from its first use, even during another file's static initialisation. SetSearchHost
 * replaces the whole set at once, and the census lambdas at the end read the live set when they
 * are called.
 */
#include "chart/SearchHost.h"

#include <utility>

#include "core/HookCensus.h"

namespace qa {
namespace {

TSearchHost& InstalledHost() {
  static TSearchHost host;
  return host;
}

}  // namespace

const TSearchHost& SearchHost() { return InstalledHost(); }
void SetSearchHost(TSearchHost host) { InstalledHost() = std::move(host); }

void HostBeginProgress(int max) {
  if (InstalledHost().begin_progress) InstalledHost().begin_progress(max);
}

// Without a callback the position comes back unchanged, so a search that passes 0 or more is not
// told to stop.
int HostStepProgress(int position, int total) {
  return InstalledHost().step_progress ? InstalledHost().step_progress(position, total) : position;
}

void HostEndProgress() {
  if (InstalledHost().end_progress) InstalledHost().end_progress();
}

std::vector<std::string> HostListCodes() {
  return InstalledHost().list_codes ? InstalledHost().list_codes() : std::vector<std::string>{};
}

int32_t HostNewestDataDate() { return InstalledHost().newest_data_date ? InstalledHost().newest_data_date() : 0; }

}  // namespace qa

// The hook slots of this file (see core/HookCensus.h).
namespace qa {
namespace {
[[maybe_unused]] const bool kHookSlotsOfSearchHost = RegisterHookSlots({
    {"SearchHost.begin_progress", THookOwner::kMainWindow, +[] { return static_cast<bool>(InstalledHost().begin_progress); }, ""},
    {"SearchHost.step_progress", THookOwner::kMainWindow, +[] { return static_cast<bool>(InstalledHost().step_progress); }, ""},
    {"SearchHost.end_progress", THookOwner::kMainWindow, +[] { return static_cast<bool>(InstalledHost().end_progress); }, ""},
    {"SearchHost.list_codes", THookOwner::kMainWindow, +[] { return static_cast<bool>(InstalledHost().list_codes); }, ""},
    {"SearchHost.newest_data_date", THookOwner::kMainWindow, +[] { return static_cast<bool>(InstalledHost().newest_data_date); }, ""},
});
}  // namespace
}  // namespace qa
