#include "chart/OutputRecord.h"

#include <algorithm>

namespace qa {

// The lists keep their capacity: a pane rebuilds them on every data change,
// usually with about as many bars as before.
void TOutputLists::Release() {
  output1_.clear();
  output2_.clear();
  output3_.clear();
}

void TOutputLists::Allocate(int count) {
  const size_t n = static_cast<size_t>(std::max(count, 0));
  output1_.assign(n, RDataRecord_ZBZ{});
  if (uses_extra_output_) {
    output2_.assign(n, RDataRecord_ZBZ{});
    output3_.assign(n, RDataRecord_ZBZ{});
  } else {
    output2_.clear();
    output3_.clear();
  }
}

}  // namespace qa
