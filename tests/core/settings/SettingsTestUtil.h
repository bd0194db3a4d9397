// Helpers of the settings-section tests: a program folder with a
// "QaStock.ini" to fill, and the (section, key) list of a record array.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/settings/SyncRecords.h"
#include "tests/support/TempDir.h"

namespace qa::test {

using TKeyList = std::vector<std::pair<std::string, std::string>>;

inline TKeyList KeysOf(const TSyncRecords& records) {
  TKeyList out;
  for (const auto& r : records) out.emplace_back(SyncRecordSection(r), SyncRecordKey(r));
  return out;
}

// Appends (section, key) for each key.
inline void AddKeys(TKeyList& list, const std::string& section, std::initializer_list<const char*> keys) {
  for (const char* k : keys) list.emplace_back(section, k);
}

// Appends Days<i>, Color<i> (and LineWidth<i>) for i = first .. first+count-1.
inline void AddLines(TKeyList& list, const std::string& section, int first, int count, bool widths = false) {
  for (int i = first; i < first + count; ++i) {
    list.emplace_back(section, "Days" + std::to_string(i));
    list.emplace_back(section, "Color" + std::to_string(i));
    if (widths) list.emplace_back(section, "LineWidth" + std::to_string(i));
  }
}

}  // namespace qa::test
