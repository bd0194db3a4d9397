#include "platform/Heap.h"

#include <malloc.h>

#include <cstddef>

namespace qa {

namespace {

constexpr size_t kMiB = size_t{1} << 20;
// Free space at the top of the heap is kept up to this size.
constexpr size_t kTrimThreshold = 256 * kMiB;
// Setting the trim threshold turns glibc's sliding mmap threshold off, which
// would leave every block above 128 KiB mapped and unmapped on each use; 32
// MiB is the ceiling glibc itself lets that threshold slide up to.
constexpr size_t kMmapThreshold = 32 * kMiB;

}  // namespace

void TuneHeapForLongRun() {
  // mallopt reports failure with 0; a heap left at its defaults is slower,
  // not wrong, so there is nothing to do about it.
  (void)mallopt(M_TRIM_THRESHOLD, static_cast<int>(kTrimThreshold));
  (void)mallopt(M_MMAP_THRESHOLD, static_cast<int>(kMmapThreshold));
}

}  // namespace qa
