// The MA-level section of the signal calculator (flag 8).
#include <cstring>

#include "core/Period.h"
#include "signals/calc/StockCalc.h"

namespace qa::signals {
namespace {

// The state bytes from the start of the region-level section.
constexpr size_t kCrossByte = kLevelStateByteOffset;
// Counts in bytes from the start of bar.level, like kCrossByte, so both offsets must go through
// LevelBytes and not through the array's own index.
constexpr size_t kMaLevelByte = kLevelStateByteOffset + 1;

uint8_t* LevelBytes(RDataRecord_STK_DAY& bar) { return reinterpret_cast<uint8_t*>(bar.level); }
const uint8_t* LevelBytes(const RDataRecord_STK_DAY& bar) { return reinterpret_cast<const uint8_t*>(bar.level); }

// Ties pass, so a flat stretch counts as descending.
bool NotIncreasing(int32_t a, int32_t b, int32_t c) { return a >= b && b >= c; }

// The averages of one bar, by window: 1, 2, 3, 5, 10, 20, 30, 60, 120, 250,
// 360, 480.
constexpr int32_t kMaWindows[12] = {1, 2, 3, 5, 10, 20, 30, 60, 120, 250, 360, 480};
// The order must match kMaWindows, since each name is used as an index into the averages of a bar:
// kMa10 is 4, the slot of window 10.
enum : int { kMa1, kMa2, kMa3, kMa5, kMa10, kMa20, kMa30, kMa60, kMa120, kMa250, kMa360, kMa480 };

// The level of a bar whose MACD is up (DIF above DEA); 0 for none.
uint8_t UpLevel(const int32_t (&m)[12]) {
  // Strict between neighbours, so one tie breaks the chain. The list must not be empty, because
  // the loop forms begin() + 1 before its first test.
  auto gt = [](std::initializer_list<int32_t> v) {
    for (auto it = v.begin(); it + 1 != v.end(); ++it)
      if (!(*it > *(it + 1))) return false;
    return true;
  };
  uint8_t s = 0;
  // Set first so that a chain below can replace it. With all four long averages equal, both order
  // tests hold, and a 2, 3, 5 chain turns the 5 into 1.
  if (m[kMa60] <= m[kMa120] && IsMostlyDescending(m[kMa120], m[kMa250], m[kMa360], m[kMa480])) s = 5;
  // The arguments run from the longest window to the shortest, so this asks for long averages that
  // rise towards 120. The chains below go from weak to strong and the last match wins: a full 5 to
  // 60 chain also meets the shorter ones, but ends as 4.
  if (IsMostlyDescending(m[kMa480], m[kMa360], m[kMa250], m[kMa120])) {
    if (gt({m[kMa2], m[kMa3], m[kMa5]})) s = 1;
    if (gt({m[kMa3], m[kMa5], m[kMa10]})) s = 2;
    if (gt({m[kMa5], m[kMa10], m[kMa20]})) s = 2;
    if (gt({m[kMa5], m[kMa10], m[kMa20], m[kMa30]})) s = 3;
    if (gt({m[kMa5], m[kMa10], m[kMa20], m[kMa30], m[kMa60]})) s = 4;
  }
  // A fallback for when the long averages have no such order; with it, the same chain would
  // already have given 4. One long average below the 60 is enough.
  if (s == 0 && gt({m[kMa5], m[kMa10], m[kMa20], m[kMa30], m[kMa60]}) &&
      (m[kMa60] > m[kMa120] || m[kMa60] > m[kMa250] || m[kMa60] > m[kMa360] || m[kMa60] > m[kMa480]))
    s = 6;
  return s;
}

// The level of a bar whose MACD is down (DIF at or below DEA); 0 for none.
uint8_t DownLevel(const int32_t (&m)[12]) {
  auto lt = [](std::initializer_list<int32_t> v) {
    for (auto it = v.begin(); it + 1 != v.end(); ++it)
      if (!(*it < *(it + 1))) return false;
    return true;
  };
  uint8_t s = 0;
  // Mirrors UpLevel with levels ten higher; here too a later match replaces an earlier one.
  if (m[kMa60] >= m[kMa120] && IsMostlyDescending(m[kMa480], m[kMa360], m[kMa250], m[kMa120])) s = 15;
  if (IsMostlyDescending(m[kMa120], m[kMa250], m[kMa360], m[kMa480])) {
    // This chain and the next both give 11; 12 starts with the 5, 10, 20 chain.
    if (lt({m[kMa2], m[kMa3], m[kMa5]})) s = 11;
    if (lt({m[kMa3], m[kMa5], m[kMa10]})) s = 11;
    if (lt({m[kMa5], m[kMa10], m[kMa20]})) s = 12;
    if (lt({m[kMa5], m[kMa10], m[kMa20], m[kMa30]})) s = 13;
    if (lt({m[kMa5], m[kMa10], m[kMa20], m[kMa30], m[kMa60]})) s = 14;
  }
  if (s == 0 && lt({m[kMa5], m[kMa10], m[kMa20], m[kMa30], m[kMa60]}) &&
      (m[kMa60] < m[kMa120] || m[kMa60] < m[kMa250] || m[kMa60] < m[kMa360] || m[kMa60] < m[kMa480]))
    s = 16;
  return s;
}

}  // namespace

// Three of the four values in order are enough, so one may be out of place: 10, 8, 9, 7 passes
// through 10, 8, 7.
bool IsMostlyDescending(int32_t a, int32_t b, int32_t c, int32_t d) {
  return NotIncreasing(a, b, c) || NotIncreasing(a, b, d) || NotIncreasing(a, c, d) || NotIncreasing(b, c, d);
}

uint8_t MaLevelRule(bool macd_up, const int32_t (&ma)[12]) { return macd_up ? UpLevel(ma) : DownLevel(ma); }

int8_t CrossState(const RDataRecord_STK_DAY& bar) { return static_cast<int8_t>(LevelBytes(bar)[kCrossByte]); }
// The sign survives the byte: -1 is stored as 255 and CrossState casts it back to -1.
void SetCrossState(RDataRecord_STK_DAY& bar, int8_t value) { LevelBytes(bar)[kCrossByte] = static_cast<uint8_t>(value); }
uint8_t MaLevel(const RDataRecord_STK_DAY& bar) { return LevelBytes(bar)[kMaLevelByte]; }
void SetMaLevel(RDataRecord_STK_DAY& bar, uint8_t value) { LevelBytes(bar)[kMaLevelByte] = value; }

void TStockCalc::CalculateMaLevel() {
  const size_t n = list_.size();
  if (n == 0) return;
  const std::vector<int32_t> close = BuildPriceSeries(kFieldClose, kAdjustScale);
  std::vector<TIntArray> ma;
  ma.reserve(12);
  for (int32_t w : kMaWindows) ma.push_back(MovingAverageI(close, w));
  CalculateUpShares(kUpShareWindows, kAdjustNone);
  CalculateMACDWork(49, 50, kAdjustScale, 13);

  // Clears old results first. Bar 0 keeps these values because the loop below needs a previous
  // bar, and so do bars that match no level.
  for (size_t i = 0; i < n; ++i) {
    SetMaLevel(*list_[i], kMaLevelNone);
    SetCrossState(*list_[i], 0);
  }
  int32_t m[12];
  for (size_t i = 1; i < n; ++i) {
    RDataRecord_STK_DAY& bar = *list_[i];
    const double dif = bar.macd[0], dea = bar.macd[1];
    const double dif0 = list_[i - 1]->macd[0], dea0 = list_[i - 1]->macd[1];
    // Takes one bar's value from each series, in the order of kMaWindows that the rules index by.
    for (size_t k = 0; k < 12; ++k) m[k] = ma[k][i];
    uint8_t s = 0;
    if (dif > dea) {
      // A cross needs a strict change of side. If the two were equal on the previous bar, the
      // level is still worked out but the cross state stays 0.
      if (dif0 < dea0) SetCrossState(bar, 1);
      s = UpLevel(m);
    } else {
      if (dif0 > dea0) SetCrossState(bar, -1);
      s = DownLevel(m);
    }
    if (s > 0) SetMaLevel(bar, s);
  }
}

}  // namespace qa::signals
