// Quiet timers. A timer that only looks whether something needs doing (where
// the pointer is, whether a pane is to flash) ticks whether or not anything
// happens; marked quiet, its tick alone runs no idle pass after it. What its
// handler posts or wakes still brings the pass. GUI thread, as the timer.
#pragma once

#include <cstdint>

namespace qa {

class TTimer;

void SetTimerQuiet(TTimer& timer, bool quiet);
bool TimerQuiet(const TTimer& timer);

// A waiting loop lets a quiet tick due at `due` come late, at the next
// multiple of kQuietSlackMs of the steady clock, so that the quiet timers of
// an idle program wake it together (each wake-up costs CPU whatever it
// does). A tick already due comes at once; MessageLoop::AdvanceClock keeps
// every timer's time.
inline constexpr int64_t kQuietSlackMs = 500;
int64_t QuietWakeMs(int64_t due, int64_t now);

}  // namespace qa
