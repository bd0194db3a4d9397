/*
 * Makes room behind the unconsumed bytes by sliding them to the front and, when that is not
 * enough, copying them into a larger block.
 */
#include "quote/ReceiveBuffer.h"

#include <cstring>

namespace qa {

uint8_t* ReceiveBuffer::PrepareAppend(size_t n) {
  const size_t live = tail_ - head_;
  if (head_ > 0) {
    // memmove, not memcpy: the old and new places of the bytes can overlap.
    if (live > 0) std::memmove(bytes_.get(), bytes_.get() + head_, live);
    head_ = 0;
    tail_ = live;
  }
  const size_t needed = live + n;
  if (needed > capacity_) {
    const size_t new_capacity = needed + kGrowStep;
    std::unique_ptr<uint8_t[]> grown(new uint8_t[new_capacity]);
    if (live > 0) std::memcpy(grown.get(), bytes_.get(), live);
    bytes_ = std::move(grown);
    capacity_ = new_capacity;
  }
  return bytes_.get() + tail_;
}

void ReceiveBuffer::Append(const void* src, size_t n) {
  if (n == 0) return;
  uint8_t* dst = PrepareAppend(n);
  std::memcpy(dst, src, n);
  Commit(n);
}

}  // namespace qa
