// The bytes a socket worker has received and not yet consumed.
//
// Consuming advances a read offset (no bytes move per frame); the unconsumed
// tail moves to the front only before new bytes are appended, so a read of a
// thousand small frames costs one small move, not a thousand. The capacity
// grows in steps of one million bytes (so that large downloads do not
// reallocate on every read) and never shrinks while the buffer lives.
// Not thread-safe: owned and used by one worker thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace qa {

class ReceiveBuffer {
 public:
  // Extra room added whenever the buffer grows.
  static constexpr size_t kGrowStep = 1000000;

  ReceiveBuffer() = default;
  ReceiveBuffer(const ReceiveBuffer&) = delete;
  ReceiveBuffer& operator=(const ReceiveBuffer&) = delete;

  // The unconsumed bytes, oldest first.
  const uint8_t* data() const { return bytes_.get() + head_; }
  size_t size() const { return tail_ - head_; }
  bool empty() const { return head_ == tail_; }
  size_t capacity() const { return capacity_; }

  // Drops the first n unconsumed bytes (n <= size()).
  void Consume(size_t n) {
    head_ += n;
    if (head_ >= tail_) head_ = tail_ = 0;
  }
  void Clear() { head_ = tail_ = 0; }

  // Room for at least n more bytes behind the unconsumed ones; write into it
  // and Commit what was written. May move the unconsumed bytes and so
  // invalidates data(). Throws std::bad_alloc when memory runs out.
  uint8_t* PrepareAppend(size_t n);
  void Commit(size_t n) { tail_ += n; }
  // PrepareAppend + copy + Commit.
  void Append(const void* src, size_t n);

 private:
  std::unique_ptr<uint8_t[]> bytes_;
  size_t capacity_ = 0;
  size_t head_ = 0;  // first unconsumed byte
  size_t tail_ = 0;  // one past the last valid byte
};

}  // namespace qa
