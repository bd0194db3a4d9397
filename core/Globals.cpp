#include "core/Globals.h"

#include "platform/Threads.h"

namespace qa {

// Heap objects that are never freed: a worker that is still ending while
// static destructors run must not find them gone.
CriticalSection& GlobalDataLock() {
  static CriticalSection* lock = new CriticalSection;
  return *lock;
}

SyncEvent& ProgramStopEvent() {
  static SyncEvent* event = new SyncEvent(/*manual_reset=*/true, /*initially_set=*/false);
  return *event;
}

}  // namespace qa
