#include "platform/Heap.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <new>

namespace qa {

namespace {

constexpr size_t kMiB = size_t{1} << 20;
// Free space at the top of the heap is kept up to this size.
constexpr size_t kTrimThreshold = 256 * kMiB;
// Setting the trim threshold turns glibc's sliding mmap threshold off, which
// would leave every block above 128 KiB mapped and unmapped on each use; 32
// MiB is the ceiling glibc itself lets that threshold slide up to.
constexpr size_t kMmapThreshold = 32 * kMiB;

constexpr size_t kHugePage = 2 * kMiB;

size_t PageSize() {
  static const size_t page = [] {
    const long p = sysconf(_SC_PAGESIZE);
    return p > 0 ? static_cast<size_t>(p) : size_t{4096};
  }();
  return page;
}

uintptr_t RoundUp(uintptr_t n, size_t to) { return (n + to - 1) / to * to; }

}  // namespace

void TuneHeapForLongRun() {
  // mallopt reports failure with 0; a heap left at its defaults is slower,
  // not wrong, so there is nothing to do about it.
  (void)mallopt(M_TRIM_THRESHOLD, static_cast<int>(kTrimThreshold));
  (void)mallopt(M_MMAP_THRESHOLD, static_cast<int>(kMmapThreshold));
}

void* AllocateLargeBlock(size_t bytes, size_t alignment) {
  if (bytes < kHugePage) return ::operator new(bytes, std::align_val_t{alignment});
  if (bytes > SIZE_MAX / 2) throw std::bad_alloc();
  const size_t length = RoundUp(bytes, PageSize());
  // Mapped with a huge page to spare, then trimmed to start on a boundary.
  const size_t mapped = length + kHugePage;
  void* raw = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  const uintptr_t at = reinterpret_cast<uintptr_t>(raw);
  const uintptr_t start = RoundUp(at, kHugePage);
  if (start > at) (void)munmap(raw, start - at);
  const uintptr_t end = start + length;
  if (at + mapped > end) (void)munmap(reinterpret_cast<void*>(end), at + mapped - end);
  // Refused where the kernel has no transparent huge pages: the block then
  // simply keeps small pages.
  (void)madvise(reinterpret_cast<void*>(start), length / kHugePage * kHugePage, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(start);
}

void FreeLargeBlock(void* p, size_t bytes, size_t alignment) noexcept {
  if (p == nullptr) return;
  if (bytes < kHugePage) {
    ::operator delete(p, std::align_val_t{alignment});
  } else {
    (void)munmap(p, RoundUp(bytes, PageSize()));
  }
}

}  // namespace qa
