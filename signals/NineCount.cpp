/*
 * Keeps two run counters, of which at most one is above zero, and marks each bar where a counter
 * stands at nine or more.
 */
#include "signals/NineCount.h"

namespace qa {

bool CountNineSequence(const TDayList* bars, int32_t first, int32_t last, TSignalTypes_SSXH& marks) {
  if (bars == nullptr || bars->empty()) {
    marks.clear();
    return false;
  }
  const int32_t count = static_cast<int32_t>(bars->size());
  marks.assign(bars->size(), stmNONE);
  if (first < 12) first = 12;
  if (last < 0 || last >= count) last = count - 1;
  if (last < first) return true;
  auto close = [&](int32_t i) { return (*bars)[static_cast<size_t>(i)]->base.close; };
  int32_t up = 0, down = 0;
  auto step = [&](int32_t i) {
    const int32_t now = close(i), before = close(i - 4);
    if (now > before) {
      ++up;
      down = 0;
    } else if (now < before) {
      ++down;
      up = 0;
    } else {
      up = down = 0;
    }
    return up >= 9 ? stmYUAN : down >= 9 ? stmFANG : stmNONE;
  };
  TSignalType_SSXH mark = stmNONE;
  // Nine warm-up steps are just enough for a run to reach nine at first: with first = 12 they
  // cover bars 4..12, and bar 4 reads close 0.
  for (int32_t i = first - 8; i <= first; ++i) mark = step(i);
  marks[static_cast<size_t>(first)] = mark;
  for (int32_t i = first + 1; i <= last; ++i) marks[static_cast<size_t>(i)] = step(i);
  return true;
}

}  // namespace qa
