// The nine-count sequence: marks every bar that completes a run of nine bars
// closing above (2) or below (1) the close four bars earlier. Only closes are
// read. Keeps nothing between calls; any thread.
#pragma once

#include <cstdint>

#include "core/StockType.h"
#include "core/Vocabulary.h"  // TSignalTypes_SSXH

namespace qa {

// Sizes `marks` to the list and fills it: 2 (stmYUAN) while the up-run is at
// least nine bars, else 1 (stmFANG) while the down-run is. `first` is raised
// to 12 (the first bar with a nine-bar warm-up behind it); `last` below 0 or
// past the list means the last bar. An equal close breaks both runs. False
// for a missing or empty list.
bool CountNineSequence(const TDayList* bars, int32_t first, int32_t last, TSignalTypes_SSXH& marks);

}  // namespace qa
