// The input blocks of the data-processing handlers (quote/DataProcessing.h),
// built from the payloads of the service and UDP threads' own frames.
//
// Every block begins with a 20-byte header, then the extension, then the
// records one record size apart:
//   0 i32 | 0 i32 | record count i32 | record size i32 | extension length X i32
//   | X extension bytes | records
// A message block (frames 97 to 105) carries one message: count = the text
// bytes T, size 1, X = 41; extension: mode u8, n i32, index i32, id i32,
// code i32, date-time f64, kind i32, three text lengths i32; then the texts.
//
// The payload comes from a peer: a builder checks every count against the
// payload and refuses (returns false or no block) what does not fit, with a
// line in the debug log. Pure functions; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/StockType.h"  // kServerRecordSize
#include "platform/Loop.h"

namespace qa {

struct RDataRecord_STK_XX;

// The bytes of one block.
using TDataBlock = std::string;

// 0, 0, count, record size, extension length.
inline constexpr size_t kBlockHeaderSize = 4 + 4 + 4 + 4 + 4;
// mode, n, index, id, code, date-time, kind, three text lengths.
inline constexpr size_t kMessageExtensionSize = 1 + 4 + 4 + 4 + 4 + 8 + 4 + 3 * 4;
static_assert(kMessageExtensionSize == 41);
inline constexpr size_t kRankingRecordSize = 4 + 2;        // code, value
inline constexpr size_t kMinSignRecordSize = 4 * 4;
inline constexpr size_t kLevelSignalRecordSize = 5 * 4;
inline constexpr size_t kUpDownCountSize = 6 * 4;

// A block taken apart. Records past the block's end are not counted.
struct TBlockView {
  int32_t count = 0;
  int32_t record_size = 0;
  std::span<const uint8_t> extension;
  std::span<const uint8_t> data;  // everything after the extension

  // The number of whole records of `record_size` that the data hold, at
  // most count (0 when count or the size is below 1).
  size_t RecordCount() const;
  std::span<const uint8_t> Record(size_t i) const {
    return data.subspan(i * static_cast<size_t>(record_size), static_cast<size_t>(record_size));
  }
};
// False for a block shorter than its header or its extension.
[[nodiscard]] bool ReadBlock(std::span<const uint8_t> block, TBlockView& out);

// A block with the header, the extension and the data.
TDataBlock MakeBlock(int32_t count, int32_t record_size, std::span<const uint8_t> extension,
                     std::span<const uint8_t> data);

// Frame 8: 24 bytes, the version at 20. False for a payload under 4 bytes.
[[nodiscard]] bool BuildVersionBlock(std::span<const uint8_t> payload, TDataBlock& out);
// Frame 24: X = 24, the 24 bytes as the extension.
[[nodiscard]] bool BuildUpDownCountBlock(std::span<const uint8_t> payload, TDataBlock& out);
// Frame 26: count n, size 6, X = 8 (kind, total); the records at 28. A count
// of 0 gives a block without records; a negative count, or more records
// than the payload holds, gives none.
[[nodiscard]] bool BuildRankingBlock(std::span<const uint8_t> payload, TDataBlock& out);
// Frames 137 (16-byte records), 244 (152-byte records): count n, X = 0.
// None for a count of 0 or less or more records than the payload holds.
[[nodiscard]] bool BuildRecordBlock(std::span<const uint8_t> payload, size_t record_size, TDataBlock& out);
// Frames 139 and 140: 20-byte records, X = 5: the requester window (0 for
// 139) and 1 for an answer to 140, else 0. None as for BuildRecordBlock.
[[nodiscard]] bool BuildLevelSignalBlock(std::span<const uint8_t> payload, bool full_answer, HWND requester,
                                         TDataBlock& out);

// The mode of a message frame: 0 for 97 to 101, 1 for 102 to 105.
int MessageFrameMode(uint8_t frame);
// True for 99 and 104, whose records carry the title only.
bool MessageFrameTitlesOnly(uint8_t frame);
// Frames 97 to 105: one block per message record, in order. A count of 0
// gives one all-zero block of 62 bytes. A negative count, or one that more
// records than the payload could hold, gives none. A text whose length
// reaches past the payload reads as empty and ends the frame there: the
// records read so far are delivered, n counting them.
std::vector<TDataBlock> BuildMessageBlocks(uint8_t frame, std::span<const uint8_t> payload);
// The fields of a message block. A text is read only when it lies wholly
// inside the T text bytes (and the block); otherwise it is empty with length 0.
struct TMessageBlock {
  uint8_t mode = 0;
  int32_t n = 0;
  int32_t index = 0;
  bool IsLast() const { return index == n - 1; }
};
[[nodiscard]] bool ReadMessageBlock(std::span<const uint8_t> block, TMessageBlock& head, RDataRecord_STK_XX& record);

// The wire date and time of a message as a date-time: month taken mod 13,
// day mod 32, minute and second mod 61; a date or time that still does not
// exist gives 0 for its part.
double MessageDateTime(int32_t ymd, int32_t hms);

}  // namespace qa
