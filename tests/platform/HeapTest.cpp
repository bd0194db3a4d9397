#include "platform/Heap.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstddef>
#include <cstring>
#include <vector>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QA_HEAP_REPLACED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QA_HEAP_REPLACED 1
#endif
#endif

namespace qa {
namespace {

#ifndef QA_HEAP_REPLACED
constexpr size_t kMiB = size_t{1} << 20;

// Keeps the compiler from dropping an allocation it can see is unused.
void* volatile g_sink = nullptr;

void* Allocate(size_t size) {
  void* p = std::malloc(size);
  std::memset(p, 1, 64);
  g_sink = p;
  return p;
}
#endif

TEST(HeapTest, KeepsFreedMemoryAndServesMidSizedBlocksFromTheHeap) {
#ifdef QA_HEAP_REPLACED
  GTEST_SKIP() << "the sanitizer's allocator ignores the heap settings";
#else
  TuneHeapForLongRun();

  // An 8 MiB block comes from the heap; a 64 MiB block is mapped on its own.
  const size_t mapped = mallinfo2().hblkhd;
  void* mid = Allocate(8 * kMiB);
  EXPECT_EQ(mallinfo2().hblkhd, mapped);
  void* huge = Allocate(64 * kMiB);
  EXPECT_GE(mallinfo2().hblkhd, mapped + 64 * kMiB);
  std::free(huge);
  std::free(mid);
  EXPECT_EQ(mallinfo2().hblkhd, mapped);

  // 16 MiB of small blocks, all freed: the heap keeps them.
  std::vector<void*> blocks;
  for (int i = 0; i < 256; ++i) blocks.push_back(Allocate(64 * 1024));
  ASSERT_GE(mallinfo2().arena, 16 * kMiB);
  for (void* p : blocks) std::free(p);
  EXPECT_GE(mallinfo2().arena, 16 * kMiB);
#endif
}

}  // namespace
}  // namespace qa
