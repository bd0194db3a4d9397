/*
 * Repacks counted binary payloads into blocks that describe themselves, and takes such blocks
 * apart again. The single-block builders first test the payload by size or through
 * ReadCountedRecords, then MakeBlock copies header, extension and records into a new string.
 * BuildMessageBlocks parses its records in one pass and emits a block for each in a second.
 * ReadBlock gives views into the caller's block, so that block must outlive them. No state is kept
 * between calls.
 */
#include "quote/DataBlocks.h"

#include <algorithm>

#include "core/Log.h"
#include "platform/Coding.h"
#include "platform/Conventions.h"
#include "platform/Text.h"
#include "quote/BodyReader.h"
#include "quote/MessageManage.h"

namespace qa {
namespace {

// Message record on the wire: id, code, date, time, kind, title length.
constexpr size_t kMessageHead = 6 * 4;
// The smallest records: title only (99, 104), or with the two more lengths.
constexpr size_t kMessageMinTitles = kMessageHead;
constexpr size_t kMessageMin = kMessageHead + 2 * 4;
constexpr size_t kZeroMessageBlock = kBlockHeaderSize + kMessageExtensionSize + 1;  // 62

void Refused(const char* what) { GetDebugLog().LogValue("DataBlock", what); }

std::span<const uint8_t> Bytes(const std::string& s) { return AsBytes(std::string_view(s)); }

// An int32 count n followed by n records of `size` bytes; false (logged)
// for a short payload, a negative count or records past the payload.
bool ReadCountedRecords(std::span<const uint8_t> payload, size_t size, int32_t& n,
                        std::span<const uint8_t>& records) {
  // The records come back as a view into payload, so a caller has to copy them, as MakeBlock does,
  // before the payload goes away. n and records are written only on success.
  BodyReader r(payload);
  size_t count = 0;
  RecordSpan span;
  if (payload.size() < 4) return false;
  if (!r.GetCount32(count) || !r.GetRecords(count, size, span)) {
    Refused("record count beyond the payload");
    return false;
  }
  n = static_cast<int32_t>(count);
  records = span.bytes();
  return true;
}

}  // namespace

size_t TBlockView::RecordCount() const {
  // Keeps a negative count from becoming a huge size_t and a size of 0 from being a divisor. With
  // count 5, size 6 and 20 data bytes the result is min(5, 20 / 6) = 3.
  if (count < 1 || record_size < 1) return 0;
  return std::min(static_cast<size_t>(count), data.size() / static_cast<size_t>(record_size));
}

bool ReadBlock(std::span<const uint8_t> block, TBlockView& out) {
  ByteReader r(block);
  int32_t zero1, zero2, ext;
  // ext is tested for a negative value before the cast, since -1 would turn into an enormous
  // length. The count is not compared with the data here; RecordCount() does that.
  if (!r.GetI32(zero1) || !r.GetI32(zero2) || !r.GetI32(out.count) || !r.GetI32(out.record_size) ||
      !r.GetI32(ext) || ext < 0 || !r.GetSpan(static_cast<size_t>(ext), out.extension)) {
    return false;
  }
  out.data = r.Rest();
  return true;
}

TDataBlock MakeBlock(int32_t count, int32_t record_size, std::span<const uint8_t> extension,
                     std::span<const uint8_t> data) {
  TDataBlock out;
  out.reserve(kBlockHeaderSize + extension.size() + data.size());
  ByteWriter w(out);
  w.PutI32(0);
  w.PutI32(0);
  w.PutI32(count);
  w.PutI32(record_size);
  w.PutI32(static_cast<int32_t>(extension.size()));
  w.PutBytes(extension);
  w.PutBytes(data);
  return out;
}

bool BuildVersionBlock(std::span<const uint8_t> payload, TDataBlock& out) {
  if (payload.size() < 4) return false;
  out = MakeBlock(0, 0, {}, payload.first(4));
  return true;
}

bool BuildUpDownCountBlock(std::span<const uint8_t> payload, TDataBlock& out) {
  if (payload.size() < kUpDownCountSize) return false;
  out = MakeBlock(0, 0, payload.first(kUpDownCountSize), {});
  return true;
}

bool BuildRankingBlock(std::span<const uint8_t> payload, TDataBlock& out) {
  if (payload.size() < 8) return false;
  int32_t n = 0;
  std::span<const uint8_t> records;
  // The count follows the 8 leading bytes, so n = 2 needs 8 + 4 + 12 = 24 payload bytes and gives
  // a block of 20 + 8 + 12 = 40.
  if (!ReadCountedRecords(payload.subspan(8), kRankingRecordSize, n, records)) return false;
  out = MakeBlock(n, static_cast<int32_t>(kRankingRecordSize), payload.first(8), records);
  return true;
}

bool BuildRecordBlock(std::span<const uint8_t> payload, size_t record_size, TDataBlock& out) {
  int32_t n = 0;
  std::span<const uint8_t> records;
  if (!ReadCountedRecords(payload, record_size, n, records) || n <= 0) return false;
  out = MakeBlock(n, static_cast<int32_t>(record_size), {}, records);
  return true;
}

bool BuildLevelSignalBlock(std::span<const uint8_t> payload, bool full_answer, HWND requester,
                           TDataBlock& out) {
  int32_t n = 0;
  std::span<const uint8_t> records;
  if (!ReadCountedRecords(payload, kLevelSignalRecordSize, n, records) || n <= 0) return false;
  std::string ext;
  ByteWriter w(ext);
  // These 4 bytes and the flag byte make X = 5, so the records start at offset 25, not on a 4-byte
  // boundary.
  w.PutI32(full_answer ? requester : 0);
  w.PutU8(full_answer ? 1 : 0);
  out = MakeBlock(n, static_cast<int32_t>(kLevelSignalRecordSize), Bytes(ext), records);
  return true;
}

int MessageFrameMode(uint8_t frame) { return frame >= 102 ? 1 : 0; }
bool MessageFrameTitlesOnly(uint8_t frame) { return frame == 99 || frame == 104; }

double MessageDateTime(int32_t ymd, int32_t hms) {
  const int year = ymd / 10000;
  // 20240315 splits into 2024, 3 and 15. The remainder folds a month of 14 to 1, while 13 becomes
  // 0, which is no month, so the whole date part falls to 0.
  const int month = (ymd % 10000) / 100 % 13;
  const int day = ymd % 100 % 32;
  const int hour = hms / 10000;
  const int minute = (hms % 10000) / 100 % 61;
  const int second = hms % 100 % 61;
  const double date = conv::TryEncodeDate(year, month, day).value_or(0);
  const double time = conv::TryEncodeTime(hour, minute, second, 0).value_or(0);
  return date + time;
}

std::vector<TDataBlock> BuildMessageBlocks(uint8_t frame, std::span<const uint8_t> payload) {
  std::vector<TDataBlock> out;
  BodyReader r(payload);
  int32_t n = 0;
  if (!r.I32At(0, n)) return out;
  if (n < 0) {
    Refused("negative message count");
    return out;
  }
  (void)r.Skip(4);
  if (n == 0) {
    // ReadMessageBlock reads this block as n = 0 and index = 0, so IsLast() is false for it.
    out.emplace_back(kZeroMessageBlock, '\0');
    return out;
  }
  const bool titles_only = MessageFrameTitlesOnly(frame);
  const size_t min_record = titles_only ? kMessageMinTitles : kMessageMin;
  // The product is taken in 64 bits, so a huge n cannot wrap past the test. It also bounds the
  // reserve below by the payload's size: 3 full records need at least 3 * 32 = 96 bytes.
  if (static_cast<uint64_t>(n) * min_record > r.remaining()) {
    Refused("message count beyond the payload");
    return out;
  }
  struct Parsed {
    int32_t id, code, date, time, kind;
    std::span<const uint8_t> texts[3];
  };
  std::vector<Parsed> records;
  records.reserve(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    Parsed p{};
    if (!r.GetI32(p.id) || !r.GetI32(p.code) || !r.GetI32(p.date) || !r.GetI32(p.time) || !r.GetI32(p.kind)) {
      Refused("message record cut short");
      break;
    }
    bool broken = false;
    for (int t = 0; t < (titles_only ? 1 : 3) && !broken; ++t) broken = !r.GetSized32(p.texts[t]);
    // Pushed before the test of broken, so a record with a bad text is still delivered with its
    // numbers.
    records.push_back(p);
    if (broken) {
      // The text and those after it cannot be found: they read as empty,
      // and the records after this one are lost.
      Refused("message text beyond the payload");
      break;
    }
  }
  // Each block carries the number of records really read, which is known only now; hence the
  // second pass. If 5 are announced and the third has a bad text, three blocks go out with n = 3
  // and index 0 to 2.
  const int32_t count = static_cast<int32_t>(records.size());
  const int32_t mode = MessageFrameMode(frame);
  out.reserve(records.size());
  for (int32_t i = 0; i < count; ++i) {
    const Parsed& p = records[static_cast<size_t>(i)];
    const size_t total = p.texts[0].size() + p.texts[1].size() + p.texts[2].size();
    std::string ext;
    ext.reserve(kMessageExtensionSize);
    ByteWriter w(ext);
    w.PutU8(static_cast<uint8_t>(mode));
    w.PutI32(count);
    w.PutI32(i);
    w.PutI32(p.id);
    w.PutI32(p.code);
    w.PutDouble(MessageDateTime(p.date, p.time));
    w.PutI32(p.kind);
    for (const auto& t : p.texts) w.PutI32(static_cast<int32_t>(t.size()));
    TDataBlock block = MakeBlock(static_cast<int32_t>(total), 1, Bytes(ext), {});
    for (const auto& t : p.texts) block.append(reinterpret_cast<const char*>(t.data()), t.size());
    out.push_back(std::move(block));
  }
  return out;
}

bool ReadMessageBlock(std::span<const uint8_t> block, TMessageBlock& head, RDataRecord_STK_XX& record) {
  // The fields lie at fixed offsets (an empty reply's all-zero block has
  // X = 0 and still carries them); the texts begin at 61.
  TBlockView v;
  if (!ReadBlock(block, v) || block.size() < kBlockHeaderSize + kMessageExtensionSize) return false;
  ByteReader e(block.subspan(kBlockHeaderSize));
  int32_t lengths[3] = {};
  double date_time = 0;
  if (!e.GetU8(head.mode) || !e.GetI32(head.n) || !e.GetI32(head.index) || !e.GetI32(record.Id) ||
      !e.GetI32(record.StockCode) || !e.GetDouble(date_time) || !e.GetI32(record.Kind) ||
      !e.GetI32(lengths[0]) || !e.GetI32(lengths[1]) || !e.GetI32(lengths[2])) {
    return false;
  }
  // ReadBlock placed the data by X, which is 0 in an all-zero block and would put the start at 20.
  // The reader has passed the 41 fixed bytes, so the start is now 61.
  v.data = e.Rest();
  record.DateTime = date_time;
  // The text bytes: T of them, and never past the block.
  const size_t text_bytes = v.count > 0 ? std::min(static_cast<size_t>(v.count), v.data.size()) : 0;
  size_t pos = 0;
  int32_t* const length_fields[3] = {&record.TitleLength, &record.ContentLength, &record.SourceLength};
  std::string* const texts[3] = {&record.Title, &record.Content, &record.Source};
  for (int t = 0; t < 3; ++t) {
    const int32_t len = lengths[t];
    // pos never exceeds text_bytes, so the subtraction cannot wrap. With 10 text bytes and lengths
    // 4, 8 and 3, the title takes bytes 0 to 3, the content is refused as 8 > 6, and the source is
    // read from bytes 4 to 6.
    if (len < 0 || static_cast<size_t>(len) > text_bytes - pos) {
      *length_fields[t] = 0;
      texts[t]->clear();
      continue;  // the next text is looked for where this one would begin
    }
    *length_fields[t] = len;
    *texts[t] = GbkToUtf8(AsChars(v.data.subspan(pos, static_cast<size_t>(len))));
    // pos counts GBK bytes in the block. The length fields hold that count too, which can differ
    // from the size of the UTF-8 string.
    pos += static_cast<size_t>(len);
  }
  return true;
}

}  // namespace qa
