/*
 * Keeps the hook slots in one vector sorted by name: registration finds the place by binary
 * search, and the reports walk the vector in that order. A report calls a slot's test while it
 * runs, so its answer holds for that moment and is not stored.
 */
#include "core/HookCensus.h"

#include <algorithm>

namespace qa {
namespace {

// Built on first use, because static initialisers in other source files may register slots before
// a namespace-level vector here would exist.
std::vector<THookSlot>& Table() {
  static std::vector<THookSlot> table;
  return table;
}

std::string_view OwnerName(THookOwner owner) {
  switch (owner) {
    case THookOwner::kMainWindow: return "main window";
    case THookOwner::kOverride: return "override";
    default: return "start-up";
  }
}

}  // namespace

bool RegisterHookSlots(std::initializer_list<THookSlot> slots) {
  std::vector<THookSlot>& table = Table();
  for (const THookSlot& slot : slots) {
    // Gives the first entry not less than the name: either the one to replace, or the place where
    // an insert keeps the order.
    const auto at = std::lower_bound(table.begin(), table.end(), slot.name,
                                     [](const THookSlot& s, std::string_view n) { return s.name < n; });
    if (at != table.end() && at->name == slot.name) {
      *at = slot;
    } else {
      table.insert(at, slot);
    }
  }
  return true;
}

const std::vector<THookSlot>& HookSlots() { return Table(); }

std::vector<std::string> UnfilledHookSlots(bool main_window) {
  std::vector<std::string> out;
  for (const THookSlot& slot : Table()) {
    if (slot.owner == THookOwner::kOverride) continue;
    if (slot.owner == THookOwner::kMainWindow && !main_window) continue;
    if (slot.is_set == nullptr || !slot.is_set()) out.emplace_back(slot.name);
  }
  return out;
}

std::string HookTableText() {
  std::string text;
  for (const THookSlot& slot : Table()) {
    text.append(slot.name);
    text += '\t';
    text += slot.is_set != nullptr && slot.is_set() ? "set" : "empty";
    text += '\t';
    text.append(OwnerName(slot.owner));
    if (!slot.filled_by.empty()) {
      text += "\tby: ";
      text.append(slot.filled_by);
    }
    text += '\n';
  }
  return text;
}

}  // namespace qa
