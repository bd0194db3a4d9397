// Heap settings for the programs' start-up.
#pragma once

#include <cstddef>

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

// Blocks for large arrays whose passes read or write one field of every
// element: a pass over 640-byte records touches a new 4 KiB page every six
// records, more pages than the processor's address cache holds, and waits on
// a page-table walk for each. A block of 2 MiB or more is therefore mapped on
// its own, starts on a 2 MiB boundary and offers its whole 2 MiB spans to
// the kernel as huge pages (taken where transparent huge pages are enabled,
// ignored elsewhere); what lies beyond the last whole span keeps small
// pages, so no more is resident than the block's bytes. Smaller blocks come
// from operator new. `alignment` is a power of two up to 4 KiB. Throws
// std::bad_alloc; free with FreeLargeBlock and the same bytes and alignment.
void* AllocateLargeBlock(size_t bytes, size_t alignment);
void FreeLargeBlock(void* p, size_t bytes, size_t alignment) noexcept;

}  // namespace qa
