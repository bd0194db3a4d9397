#include "platform/Heap.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstddef>
#include <cstdint>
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

// Blocks around the 2 MiB line: small ones keep the alignment asked for,
// large ones start on a 2 MiB boundary; every byte is there to be written
// (a mapping cut short faults) and each block goes back by its own path.
TEST(HeapTest, LargeBlocksStartOnHugePageBoundariesAndHoldAllTheirBytes) {
  constexpr size_t kTwoMiB = size_t{2} << 20;
  const struct {
    size_t bytes;
    size_t alignment;
  } cases[] = {
      {64, 64}, {640 * 3276, 64}, {kTwoMiB - 1, 4096}, {kTwoMiB, 64}, {kTwoMiB + 640, 64}, {640 * 10000, 64},
      {4 * kTwoMiB + 1, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    auto* p = static_cast<unsigned char*>(AllocateLargeBlock(c.bytes, c.alignment));
    const uintptr_t at = reinterpret_cast<uintptr_t>(p);
    EXPECT_EQ(at % c.alignment, 0u);
    if (c.bytes >= kTwoMiB) {
      EXPECT_EQ(at % kTwoMiB, 0u);
    }
    std::memset(p, 0xA5, c.bytes);
    EXPECT_EQ(p[0], 0xA5);
    EXPECT_EQ(p[c.bytes - 1], 0xA5);
    FreeLargeBlock(p, c.bytes, c.alignment);
  }
  FreeLargeBlock(nullptr, kTwoMiB, 64);
}

}  // namespace
}  // namespace qa
