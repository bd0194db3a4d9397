// Heap settings for the programs' start-up.
#pragma once

namespace qa {

// A long-running program keeps freed memory instead of returning and faulting
// it in again: the stock list, the day records of a view and the reply
// buffers are freed and rebuilt again and again, and handing their pages back
// to the system on every free makes each rebuild pay the page faults anew.
// Freed memory at the top of the heap is returned only beyond 256 MiB, and
// blocks up to 32 MiB come from the heap (larger ones are mapped and
// unmapped on their own, so a rare huge buffer is still given back).
//
// Call first thing in main, before any thread starts. Harmless to call again;
// does nothing where glibc's allocator is not in use (sanitizer builds).
void TuneHeapForLongRun();

}  // namespace qa
