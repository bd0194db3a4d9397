#include "quote/ResultWindows.h"

#include <utility>

namespace qa {
namespace {

TResultWindowHooks& WindowHooks() {
  static TResultWindowHooks hooks;
  return hooks;
}

}  // namespace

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
  const auto& hook = WindowHooks().signal_result_window;
  return hook ? hook(signal_type) : 0;
}

HWND VisibleMeridianPickWindow() {
  const auto& hook = WindowHooks().visible_meridian_pick_window;
  return hook ? hook() : 0;
}

}  // namespace qa
