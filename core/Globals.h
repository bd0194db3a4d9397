// Process-wide synchronisation objects that start-up makes and that live for
// the whole run.
//
// The global data lock is one recursive critical section that guards the
// local history stores: the per-stock and per-date history files and the
// loading of a stock's local data. Whoever rewrites such a file or loads a
// stock's files holds it; it is taken before a block store's own lock, never
// after. The program-wide stop event (manual reset, not set at start) tells
// worker threads that the program is ending.
//
// Both are made on first use (thread-safe) and never destroyed before the
// program ends; start-up touches them before any worker starts. Any thread.
#pragma once

namespace qa {

class CriticalSection;
class SyncEvent;

CriticalSection& GlobalDataLock();
SyncEvent& ProgramStopEvent();

}  // namespace qa
