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

namespace qa {

inline constexpr int kMALineCount = 20;
inline constexpr int kRsiLineCount = 7;

// Records start on cache lines (640 bytes each): the lines one indicator
// writes (MACD's three, the RSI set, BOLL's three, OBV's two) then sit in one
// line of every record, and a pass over a list fetches one line a bar, where
// records 616 bytes apart put a third of those groups across two lines.
struct alignas(64) RDataRecord_ZBZ {
  int32_t PriceMA[kMALineCount];   // close averages of the candle pane's lines
  int64_t VolumeMA[kMALineCount];  // volume averages, rounded
  int64_t AmountMA[kMALineCount];  // amount averages, rounded
  double MacdDif;
  double MacdDea;
  double MacdBar;
  double Rsv;
  double KdjK;
  double KdjD;
  double KdjJ;
  double Rsi[kRsiLineCount];  // line i of the RSI set
  double BollMid;
  double BollUp;
  double BollDown;
  double Wms;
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
  double Energy;
  double EnergyShare;  // decays as later bars are computed
  double Obv;
  double ObvAverage;
  // The signal panes of the proprietary indicators add their per-bar fields
  // here.
};

namespace output_record_detail {
// True when the bytes from offset `first` up to `last_end` (one past the last
// byte) lie in one 64-byte line of a record.
constexpr bool OneLine(size_t first, size_t last_end) { return first / 64 == (last_end - 1) / 64; }
}  // namespace output_record_detail
static_assert(output_record_detail::OneLine(offsetof(RDataRecord_ZBZ, MacdDif),
                                            offsetof(RDataRecord_ZBZ, MacdBar) + sizeof(double)));
static_assert(output_record_detail::OneLine(offsetof(RDataRecord_ZBZ, Rsi),
                                            offsetof(RDataRecord_ZBZ, Rsi) + sizeof(double) * kRsiLineCount));
static_assert(output_record_detail::OneLine(offsetof(RDataRecord_ZBZ, BollMid),
                                            offsetof(RDataRecord_ZBZ, BollDown) + sizeof(double)));
static_assert(output_record_detail::OneLine(offsetof(RDataRecord_ZBZ, Obv),
                                            offsetof(RDataRecord_ZBZ, ObvAverage) + sizeof(double)));

// One output list: a record per bar, contiguous.
using TOutputList = std::vector<RDataRecord_ZBZ>;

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
