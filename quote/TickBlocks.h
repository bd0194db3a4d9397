// The ticks of one stock's day in blocks of kBlock records. Every block but
// the last is full; the last grows by doubling up to kBlock. So a store
// growing through a day never copies its earlier ticks again and keeps at
// most one half-empty block beside them: about the records' own bytes a
// tick, where one array doubling would keep up to as much again in slack.
#pragma once

#include <cstddef>
#include <vector>

#include "quote/RealTimeData.h"

namespace qa {

class TTickBlocks {
 public:
  static constexpr size_t kBlock = 256;

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  THqDataRecord& operator[](size_t i) { return blocks_[i / kBlock][i % kBlock]; }
  const THqDataRecord& operator[](size_t i) const { return blocks_[i / kBlock][i % kBlock]; }
  THqDataRecord& back() { return (*this)[size_ - 1]; }
  const THqDataRecord& back() const { return (*this)[size_ - 1]; }

  void push_back(const THqDataRecord& tick) {
    if (blocks_.empty() || blocks_.back().size() == kBlock) blocks_.emplace_back();
    blocks_.back().push_back(tick);
    ++size_;
  }

  // Puts `tick` at place pos (0..size), the ticks from pos on one place later.
  void insert(size_t pos, const THqDataRecord& tick) {
    if (pos >= size_) {
      push_back(tick);
      return;
    }
    push_back(back());
    for (size_t k = size_ - 2; k > pos; --k) (*this)[k] = (*this)[k - 1];
    (*this)[pos] = tick;
  }

  void append(const THqDataRecordArray& ticks) {
    for (const THqDataRecord& t : ticks) push_back(t);
  }

  // Empties the store and gives its memory back.
  void clear() {
    std::vector<THqDataRecordArray>().swap(blocks_);
    size_ = 0;
  }

  void assign(const THqDataRecordArray& ticks) {
    clear();
    append(ticks);
  }

  // The ticks into one array (replacing its content).
  void CopyTo(THqDataRecordArray& out) const {
    out.clear();
    out.reserve(size_);
    for (const THqDataRecordArray& b : blocks_) out.insert(out.end(), b.begin(), b.end());
  }

  // The heap the store holds: its blocks and the list of them.
  size_t HeapBytes() const {
    size_t bytes = blocks_.capacity() * sizeof(THqDataRecordArray);
    for (const THqDataRecordArray& b : blocks_) bytes += b.capacity() * sizeof(THqDataRecord);
    return bytes;
  }

 private:
  std::vector<THqDataRecordArray> blocks_;
  size_t size_ = 0;
};

}  // namespace qa
