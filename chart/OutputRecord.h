// The per-bar output record of the indicator panes (RDataRecord_ZBZ) and the
// output lists that hold one record per bar.
//
// A pane keeps one list (two more when it asks for them) with one record per
// bar of its period bars, simulated bars included, index for index. Records
// are value-initialised, so a field no function wrote reads 0.
//
// Prices are integers in thousandths; the price-valued doubles (averages,
// MACD, bands) are in thousandths too. Plain values; GUI thread like the pane.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/Heap.h"

namespace qa {

inline constexpr int kMALineCount = 20;
inline constexpr int kRsiLineCount = 7;

// Records start on cache lines (640 bytes each) and the fields the chart's
// record-writing indicators write come first: MACD's three, BOLL's three and
// OBV's two fill the first line of a record, the RSI set (with WMS, which the
// analysis window writes beside it) the second, KDJ's four the third. A chart
// running MACD, BOLL, OBV and the RSI set over a list then touches two lines
// a bar, not four scattered over the record, and those stay in the core's
// caches from one pass to the next.
struct alignas(64) RDataRecord_ZBZ {
  double MacdDif;
  double MacdDea;
  double MacdBar;
  double BollMid;
  double BollUp;
  double BollDown;
  double Obv;
  double ObvAverage;
  double Rsi[kRsiLineCount];  // line i of the RSI set
  double Wms;
  double Rsv;
  double KdjK;
  double KdjD;
  double KdjJ;
  double Energy;
  double EnergyShare;  // decays as later bars are computed
  int32_t PriceMA[kMALineCount];   // close averages of the candle pane's lines
  int64_t VolumeMA[kMALineCount];  // volume averages, rounded
  int64_t AmountMA[kMALineCount];  // amount averages, rounded
  // Short-line signal of the maker's signal math.
  uint8_t DxMark;
  int32_t DxAverage1;
  int32_t DxAverage2;
  int32_t DxAverage3;
  int32_t DxPhaseDate;
  int32_t DxPhaseClose;
  int32_t DxUpperPrice;
  int32_t DxLowerPrice;
  int32_t DxState;
  int32_t DxCount;
  // The signal panes of the proprietary indicators add their per-bar fields
  // here.
};

// The grouping above, by offset: a field inserted among a group's fields
// pushes its last one past the line's end.
static_assert(alignof(RDataRecord_ZBZ) == 64 && sizeof(RDataRecord_ZBZ) == 640);
static_assert(offsetof(RDataRecord_ZBZ, MacdDif) == 0 && offsetof(RDataRecord_ZBZ, ObvAverage) + sizeof(double) == 64,
              "MACD, BOLL and OBV fill the first line");
static_assert(offsetof(RDataRecord_ZBZ, Rsi) == 64 && offsetof(RDataRecord_ZBZ, Wms) + sizeof(double) == 128,
              "the RSI set and WMS fill the second line");
static_assert(offsetof(RDataRecord_ZBZ, Rsv) == 128 && offsetof(RDataRecord_ZBZ, KdjJ) + sizeof(double) == 160,
              "KDJ with its RSV starts the third line");

// The memory of output lists: a pass writing one line of every record walks
// a list a page every six records, so a list of 2 MiB and more (about 3,300
// bars) is given pages of its own, huge where the system allows
// (AllocateLargeBlock).
template <typename T>
struct TOutputListAllocator {
  using value_type = T;
  TOutputListAllocator() noexcept = default;
  template <typename U>
  TOutputListAllocator(const TOutputListAllocator<U>&) noexcept {}
  T* allocate(size_t n) { return static_cast<T*>(AllocateLargeBlock(n * sizeof(T), alignof(T))); }
  void deallocate(T* p, size_t n) noexcept { FreeLargeBlock(p, n * sizeof(T), alignof(T)); }
  template <typename U>
  bool operator==(const TOutputListAllocator<U>&) const noexcept {
    return true;
  }
};

// One output list: a record per bar, contiguous.
using TOutputList = std::vector<RDataRecord_ZBZ, TOutputListAllocator<RDataRecord_ZBZ>>;

// The output lists of a pane that writes per-bar results. Output1 always;
// Output2 and Output3 only when UsesExtraOutput is set. Empty while the pane
// has no data.
class TOutputLists {
 public:
  explicit TOutputLists(bool uses_extra_output = false) : uses_extra_output_(uses_extra_output) {}

  bool UsesExtraOutput() const { return uses_extra_output_; }
  // Takes effect at the next Allocate.
  void SetUsesExtraOutput(bool on) { uses_extra_output_ = on; }

  // Frees every list.
  void Release();
  // `count` value-initialised records in Output1 (and in Output2 and Output3
  // when UsesExtraOutput), replacing what they held.
  void Allocate(int count);

  TOutputList& Output1() { return output1_; }
  TOutputList& Output2() { return output2_; }
  TOutputList& Output3() { return output3_; }
  const TOutputList& Output1() const { return output1_; }
  const TOutputList& Output2() const { return output2_; }
  const TOutputList& Output3() const { return output3_; }

 private:
  bool uses_extra_output_;
  TOutputList output1_;
  TOutputList output2_;
  TOutputList output3_;
};

}  // namespace qa
