// RDataRecords_JSZT: the 28-byte state record of one server calculation, as
// the calculation-state lists keep it: the kind byte, five 32-bit values and
// a closing state byte (with the padding of the stored layout). Which values
// a source fills is the source's business; the saved task state keeps
// value2 and state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "core/StockType.h"

namespace qa {

struct RDataRecords_JSZT {
  uint8_t kind;
  uint8_t pad1[3];
  int32_t value1;
  int32_t value2;
  int32_t value3;
  int32_t value4;
  int32_t value5;
  uint8_t state;
  uint8_t pad2[3];
  static constexpr size_t kSize = 1 + 3 + 5 * 4 + 1 + 3;
  bool operator==(const RDataRecords_JSZT&) const = default;
};
static_assert(sizeof(RDataRecords_JSZT) == RDataRecords_JSZT::kSize &&
              RDataRecords_JSZT::kSize == kJsztRecordSize);
static_assert(offsetof(RDataRecords_JSZT, value1) == 4 && offsetof(RDataRecords_JSZT, state) == 24);
static_assert(std::is_trivially_copyable_v<RDataRecords_JSZT>);

}  // namespace qa
