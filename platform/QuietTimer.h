// Quiet timers. A timer that only looks whether something needs doing (where
// the pointer is, whether a pane is to flash) ticks whether or not anything
// happens; marked quiet, its tick alone runs no idle pass after it. What its
// handler posts or wakes still brings the pass. GUI thread, as the timer.
#pragma once

namespace qa {

class TTimer;

void SetTimerQuiet(TTimer& timer, bool quiet);
bool TimerQuiet(const TTimer& timer);

}  // namespace qa
