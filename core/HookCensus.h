// The hook census: one table of every hook slot the layers leave for the
// program to fill (a hook function, a provider, a host pointer). Each slot
// enters the table where it is defined, with a test whether it is set now,
// who fills it (the start-up every program shares, or the main window while
// it lives) and, where a folder above the slot's own fills it, that part in
// the program's own words. The programs' start-up tests list the table after
// start-up and fail on any empty slot, so a new hook cannot be left
// unregistered unnoticed.
//
// Registration runs during static initialisation (QA_HOOK_SLOTS); the table
// is read on the GUI thread afterwards.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace qa {

enum class THookOwner : uint8_t {
  kStartUp,     // set by the shared start-up (QaStock and qa-cli)
  kMainWindow,  // set while the main window (with its quote thread) lives
  kOverride,    // a seam with a built-in behaviour that tests may replace: never required
};

struct THookSlot {
  std::string_view name;   // "ChartServices.FindDywqSignal"
  THookOwner owner = THookOwner::kStartUp;
  bool (*is_set)() = nullptr;
  // The part above that fills it (empty: the owner's own code), for the
  // reader of the table; it never excuses an empty slot.
  std::string_view filled_by;
};

// Adds slots to the table (a name already there is replaced); returns true
// so that a file can register from a static initialiser.
bool RegisterHookSlots(std::initializer_list<THookSlot> slots);
// The table, by name.
const std::vector<THookSlot>& HookSlots();

// The slots that must be set and are not: owner kStartUp always, kMainWindow
// only with `main_window`; kOverride slots never count.
std::vector<std::string> UnfilledHookSlots(bool main_window);
// The table as text, one line a slot: "name<TAB>set|empty<TAB>owner[<TAB>by: part]".
std::string HookTableText();

}  // namespace qa
