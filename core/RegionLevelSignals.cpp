/*
 * Encodes region-level signals as five int32 values and stores them in memory grouped by stock.
 * The manager keeps its holders sorted by code, so lookups and inserts share one binary search,
 * LowerBound. A new signal goes to the holder of its code, which drops it if that date and time
 * are already stored.
 */
#include "core/RegionLevelSignals.h"

#include <algorithm>
#include <utility>

#include "platform/Coding.h"

namespace qa {

bool TRegionLevelSignal::DecodeFrom(ByteReader& r) {
  if (r.remaining() < kSize) {
    (void)r.Skip(kSize);  // fails the reader
    return false;
  }
  // Fields are read into a local, so a failed read leaves this object unchanged.
  TRegionLevelSignal v;
  const bool ok = r.GetI32(v.date) && r.GetI32(v.time) && r.GetI32(v.code) && r.GetI32(v.value1) &&
                  r.GetI32(v.value2);
  if (ok) *this = v;
  return ok;
}

// The order must match DecodeFrom.
void TRegionLevelSignal::EncodeTo(ByteWriter& w) const {
  w.PutI32(date);
  w.PutI32(time);
  w.PutI32(code);
  w.PutI32(value1);
  w.PutI32(value2);
}

// ---- TStockRegionLevelSignal ---------------------------------------------------

bool TStockRegionLevelSignal::AddSignal(const TRegionLevelSignal& signal) {
  // Only date and time are compared, so a repeat with different values is dropped too.
  const bool seen = std::any_of(signals_.begin(), signals_.end(), [&](const TRegionLevelSignal& s) {
    return s.date == signal.date && s.time == signal.time;
  });
  if (seen) return false;
  signals_.push_back(signal);
  return true;
}

bool TStockRegionLevelSignal::LastSignal(TRegionLevelSignal& out) const {
  if (signals_.empty()) return false;
  // Last means last to arrive: if 103000 arrives after 110000 on one date, 103000 is returned.
  out = signals_.back();
  return true;
}

// ---- TRegionLevelSignalManager ---------------------------------------------------

size_t TRegionLevelSignalManager::LowerBound(int32_t code) const {
  // With codes 5 and 9 held, 7 gives 1 and 10 gives 2, which equals the size, so callers check the
  // bound before indexing.
  auto it = std::lower_bound(holders_.begin(), holders_.end(), code,
                             [](const std::unique_ptr<TStockRegionLevelSignal>& h, int32_t c) {
                               return h->Code() < c;
                             });
  return static_cast<size_t>(it - holders_.begin());
}

TStockRegionLevelSignal* TRegionLevelSignalManager::FindHolder(int32_t code) const {
  const size_t i = LowerBound(code);
  return i < holders_.size() && holders_[i]->Code() == code ? holders_[i].get() : nullptr;
}

bool TRegionLevelSignalManager::AddHolder(std::unique_ptr<TStockRegionLevelSignal> holder) {
  if (!holder) return false;
  const size_t i = LowerBound(holder->Code());
  if (i < holders_.size() && holders_[i]->Code() == holder->Code()) return false;
  holders_.insert(holders_.begin() + static_cast<std::ptrdiff_t>(i), std::move(holder));
  return true;
}

void TRegionLevelSignalManager::AddSignal(const TRegionLevelSignal& signal) {
  const size_t i = LowerBound(signal.code);
  if (i == holders_.size() || holders_[i]->Code() != signal.code) {
    // Inserting at i keeps the order and puts the new holder where the call below expects it. Only
    // the owning pointers move, so holder addresses handed out earlier stay valid.
    holders_.insert(holders_.begin() + static_cast<std::ptrdiff_t>(i),
                    std::make_unique<TStockRegionLevelSignal>(signal.code));
  }
  holders_[i]->AddSignal(signal);
}

bool TRegionLevelSignalManager::LastSignalOfCode(int32_t code, TRegionLevelSignal& out) const {
  const TStockRegionLevelSignal* holder = FindHolder(code);
  return holder != nullptr && holder->LastSignal(out);
}

TRegionLevelSignalManager& GetRegionLevelSignalManager() {
  static TRegionLevelSignalManager manager;
  return manager;
}

}  // namespace qa
