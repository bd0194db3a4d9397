// Region-level signals pushed by the quote server: per stock, dated and timed
// signals with two values, kept since the last reset in one process-wide
// store grouped by stock, so that charts, result windows and signal panes can
// ask for a stock's signals or its latest one.
//
// The store belongs to the GUI thread (no locks). The region-level reply
// handler clears it when a block answers the full request and adds every
// received record; the main window may clear it too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/StockType.h"

namespace qa {

class ByteReader;
class ByteWriter;

// One element of TRegionLevelSignals: five int32 in this order.
struct TRegionLevelSignal {
  int32_t date = 0;  // yyyymmdd
  int32_t time = 0;  // hhnnss
  int32_t code = 0;
  int32_t value1 = 0;
  int32_t value2 = 0;

  static constexpr size_t kSize = 5 * 4;
  [[nodiscard]] bool DecodeFrom(ByteReader& r);
  void EncodeTo(ByteWriter& w) const;
  bool operator==(const TRegionLevelSignal&) const = default;
};
static_assert(TRegionLevelSignal::kSize == kRegionLevelSignalSize, "region-level signal size");

using TRegionLevelSignals = std::vector<TRegionLevelSignal>;

// The signals of one stock, in arrival order, at most one per date and time.
class TStockRegionLevelSignal {
 public:
  explicit TStockRegionLevelSignal(int32_t code) : code_(code) {}

  int32_t Code() const { return code_; }
  size_t Count() const { return signals_.size(); }
  // Appends a copy unless a stored signal has the same date and time (the
  // first one stays). True when added.
  bool AddSignal(const TRegionLevelSignal& signal);
  // The last stored signal; false when there is none.
  bool LastSignal(TRegionLevelSignal& out) const;
  // All stored signals in arrival order (not sorted by date).
  const TRegionLevelSignals& GetSignals() const { return signals_; }

 private:
  TRegionLevelSignals signals_;
  int32_t code_;
};

// The holders of all stocks, in ascending order of code, one per code.
class TRegionLevelSignalManager {
 public:
  size_t Count() const { return holders_.size(); }
  // REQUIRES: index < Count().
  TStockRegionLevelSignal& Items(size_t index) const { return *holders_[index]; }
  // The holder of the code (binary search), or nullptr.
  TStockRegionLevelSignal* FindHolder(int32_t code) const;
  // Inserts the holder at its sorted place; false (and the holder is freed)
  // when a holder of that code exists already or holder is null.
  bool AddHolder(std::unique_ptr<TStockRegionLevelSignal> holder);
  // Adds the signal to the holder of its code, made when missing.
  void AddSignal(const TRegionLevelSignal& signal);
  // The holder's last signal; false when the code has no holder or signal.
  bool LastSignalOfCode(int32_t code, TRegionLevelSignal& out) const;
  // Frees all holders.
  void Clear() { holders_.clear(); }

 private:
  // Index of the first holder whose code is not below `code`.
  size_t LowerBound(int32_t code) const;

  std::vector<std::unique_ptr<TStockRegionLevelSignal>> holders_;
};

// The process-wide store, made on first use, alive until the program ends.
// GUI thread only.
TRegionLevelSignalManager& GetRegionLevelSignalManager();

}  // namespace qa
