/*
 * Finds a code's list, or the sorted place to insert one.
 */
#include "core/KLineList.h"

namespace qa {

SearchResult TItemList_STK_K::Search(int32_t code) const {
  const auto& e = Entries();
  // A code above the last one appends without a binary search.
  if (e.empty() || code > e.back()->Code) return {false, static_cast<int>(e.size())};
  return BinarySearchIndex(static_cast<int>(e.size()),
                           [&](int i) { return Compare3(code, e[static_cast<size_t>(i)]->Code); });
}

}  // namespace qa
