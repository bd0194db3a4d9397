/*
 * Passes questions about windows to callbacks kept in one function-local static and returns the
 * handle they give, or 0 for an empty slot.
 */
#include "quote/ResultWindows.h"

#include <utility>
#include "core/HookCensus.h"

namespace qa {
namespace {

TResultWindowHooks& WindowHooks() {
  static TResultWindowHooks hooks;
  return hooks;
}

}  // namespace

// Overwrites all four slots, so a caller that sets one hook must start from a copy of
// GetResultWindowHooks() or it empties the others.
void SetResultWindowHooks(TResultWindowHooks hooks) { WindowHooks() = std::move(hooks); }

const TResultWindowHooks& GetResultWindowHooks() { return WindowHooks(); }

HWND VisibleSummaryWindow() {
  const auto& hook = WindowHooks().visible_summary_window;
  return hook ? hook() : 0;
}

HWND KplWindow() {
  const auto& hook = WindowHooks().kpl_window;
  return hook ? hook() : 0;
}

HWND SignalResultWindow(int signal_type) {
  // The hook is called through a reference into the static, not a copy, so it must not call
  // SetResultWindowHooks while it runs.
  const auto& hook = WindowHooks().signal_result_window;
  return hook ? hook(signal_type) : 0;
}

HWND VisibleMeridianPickWindow() {
  const auto& hook = WindowHooks().visible_meridian_pick_window;
  return hook ? hook() : 0;
}

}  // namespace qa

// The hook slots of this file (see core/HookCensus.h).
namespace qa {
namespace {
// The variable exists for its initialiser, which registers the slots at program start. Each probe
// looks at its hook when called, so hooks set later are seen.
[[maybe_unused]] const bool kHookSlotsOfResultWindows = RegisterHookSlots({
    {"ResultWindowHooks.visible_summary_window", THookOwner::kStartUp, +[] { return static_cast<bool>(WindowHooks().visible_summary_window); }, "信号结果窗口（结果窗口）"},
    {"ResultWindowHooks.kpl_window", THookOwner::kStartUp, +[] { return static_cast<bool>(WindowHooks().kpl_window); }, "信号结果窗口（结果窗口）"},
    {"ResultWindowHooks.signal_result_window", THookOwner::kStartUp, +[] { return static_cast<bool>(WindowHooks().signal_result_window); }, "信号结果窗口（结果窗口）"},
    {"ResultWindowHooks.visible_meridian_pick_window", THookOwner::kStartUp, +[] { return static_cast<bool>(WindowHooks().visible_meridian_pick_window); }, "信号结果窗口（结果窗口）"},
});
}  // namespace
}  // namespace qa
