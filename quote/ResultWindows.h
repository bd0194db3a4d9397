// What the reply handlers need of the signal result windows, which are built
// above the quote client. The result-window code registers its answers here
// at start-up; the handlers ask through these functions and never link to any
// window code. A hook that is not registered answers "no such window".
//
// GUI thread only: registration at start-up, questions from handlers whose
// delivery runs on the GUI thread.
#pragma once

#include <functional>

#include "platform/Loop.h"

namespace qa {

struct TResultWindowHooks {
  // The recommendation signal summary window (`TFrmJGTJ`): its handle when
  // the process-wide instance exists and is visible, else 0.
  std::function<HWND()> visible_summary_window;
  // The opening volume-ratio pick window (`GetKplForm`), made on first use;
  // its handle, 0 when it cannot be made.
  std::function<HWND()> kpl_window;
  // The signal result window of a signal type (`GetSignalResultForm`), made
  // when missing; its handle, 0 when it cannot be made.
  std::function<HWND(int signal_type)> signal_result_window{};
  // The meridian-line real-time pick window (`TFrmZWX_SSXG`): its handle
  // when the process-wide instance exists and is visible, else 0.
  std::function<HWND()> visible_meridian_pick_window{};
};

// Replaces the registered hooks (an empty hook unregisters that answer).
void SetResultWindowHooks(TResultWindowHooks hooks);
const TResultWindowHooks& GetResultWindowHooks();

// The visible summary window, or 0.
HWND VisibleSummaryWindow();
// The pick window, or 0.
HWND KplWindow();
// The result window of the signal type, or 0.
HWND SignalResultWindow(int signal_type);
// The visible meridian pick window, or 0.
HWND VisibleMeridianPickWindow();

}  // namespace qa
