/*
 * Converts quote and tick records to and from their wire bytes, and keeps the newest quote per
 * code in a list that is binary searched. Lookups and writes go through Locate, whose return value
 * is either an index or a coded insert place. Update also notes which codes were written and which
 * of them really changed. Observers read those notes while Notify runs, and they are wiped when it
 * ends. Clear, or too many writes without a notification, raises a flag meaning that everything
 * changed.
 */
#include "quote/RealTimeData.h"

#include <cstring>
#include <exception>
#include <mutex>
#include <string>

#include "core/Log.h"
#include "platform/Coding.h"
#include "platform/Conventions.h"

namespace qa {

using conv::StrToIntDef;

// Decodes into a local record and assigns it on full success, so a failed read leaves the caller's
// record as it was.
bool THqDataRecord::DecodeFrom(ByteReader& r) {
  if (r.remaining() < kSize) {
    (void)r.Skip(kSize);  // fails the reader
    return false;
  }
  THqDataRecord t;
  bool ok = r.GetI32(t.code) && r.GetI32(t.date) && r.GetI32(t.time) && r.GetI32(t.price) &&
            r.GetI64(t.volume) && r.GetI64(t.amount) && r.GetI32(t.bid) && r.GetI32(t.ask);
  if (ok) *this = t;
  return ok;
}

void THqDataRecord::EncodeTo(ByteWriter& w) const {
  w.PutI32(code);
  w.PutI32(date);
  w.PutI32(time);
  w.PutI32(price);
  w.PutI64(volume);
  w.PutI64(amount);
  w.PutI32(bid);
  w.PutI32(ask);
}

bool RRealTimeRecord::DecodeFrom(ByteReader& r) {
  if (r.remaining() < kSize) {
    (void)r.Skip(kSize);
    return false;
  }
  RRealTimeRecord t;
  bool ok = r.GetI32(t.code) && r.GetBytes(t.name, sizeof t.name) && r.GetI32(t.prev_close) &&
            r.GetI32(t.open) && r.GetI32(t.high) && r.GetI32(t.low) && r.GetI32(t.last);
  // Bids precede asks on the wire, price before volume. The braces yield pointers to the arrays,
  // so the reads land in t; after a failed read, ok stops both loops.
  for (auto* side : {t.bids, t.asks}) {
    for (int i = 0; ok && i < 5; ++i) ok = r.GetI32(side[i].price) && r.GetI32(side[i].volume);
  }
  ok = ok && r.GetI64(t.volume) && r.GetI64(t.amount) && r.GetI64(t.inner_volume) &&
       r.GetI64(t.outer_volume);
  if (ok) *this = t;
  return ok;
}

void RRealTimeRecord::EncodeTo(ByteWriter& w) const {
  w.PutI32(code);
  w.PutBytes(name, sizeof name);
  w.PutI32(prev_close);
  w.PutI32(open);
  w.PutI32(high);
  w.PutI32(low);
  w.PutI32(last);
  for (const auto* side : {bids, asks}) {
    for (int i = 0; i < 5; ++i) {
      w.PutI32(side[i].price);
      w.PutI32(side[i].volume);
    }
  }
  w.PutI64(volume);
  w.PutI64(amount);
  w.PutI64(inner_volume);
  w.PutI64(outer_volume);
}

// Reads straight into the members, so the size test comes first: a body cut inside the after-hours
// values is refused before quote is touched.
bool RDataRecords_RT_FJXX::DecodeFrom(ByteReader& r) {
  if (r.remaining() < kSize) {
    (void)r.Skip(kSize);
    return false;
  }
  return quote.DecodeFrom(r) && r.GetI64(after_hours_volume) && r.GetI64(after_hours_amount);
}

void RDataRecords_RT_FJXX::EncodeTo(ByteWriter& w) const {
  quote.EncodeTo(w);
  w.PutI64(after_hours_volume);
  w.PutI64(after_hours_amount);
}

THqDataRecord RealTimeToTick(const RRealTimeRecord& record, int32_t date, int32_t time) {
  THqDataRecord t;
  t.code = record.code;
  t.date = date;
  t.time = time;
  t.price = record.last;
  t.volume = record.volume;
  t.amount = record.amount;
  t.bid = record.bids[0].price;
  t.ask = record.asks[0].price;
  return t;
}

// ---- TRealTimeData ------------------------------------------------------------

TRealTimeData::~TRealTimeData() = default;

// A miss returns -place - 1, which is negative even for place 0. With codes 10, 20, 30, looking
// for 25 moves lo to 2, then hi to 1, and returns -2 - 1 = -3. Code 40 is past the last one and
// returns -3 - 1 = -4, place 3.
int TRealTimeData::Locate(uint32_t code) const {
  // Batches arrive in code order: try the end first.
  const int n = static_cast<int>(list_.size());
  if (n == 0) return -1;
  uint32_t last = static_cast<uint32_t>(list_.back()->code);
  if (code > last) return -n - 1;
  if (code == last) return n - 1;
  int lo = 0;
  int hi = n - 1;
  while (lo <= hi) {
    int mid = lo + (hi - lo) / 2;
    uint32_t c = static_cast<uint32_t>(list_[static_cast<size_t>(mid)]->code);
    if (c == code) return mid;
    if (c < code) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  return -lo - 1;
}

void TRealTimeData::Update(const RRealTimeRecord& record, bool notify) {
  {
    std::lock_guard<CriticalSection> guard(lock_);
    try {
      int i = Locate(static_cast<uint32_t>(record.code));
      // The record has no padding: alike bytes are alike fields.
      const bool differs = next_written_changed_ || i < 0 ||
                           std::memcmp(list_[static_cast<size_t>(i)].get(), &record, sizeof record) != 0;
      // Writes that no notification follows must not pile up: past a
      // whole market's worth, everything counts as changed.
      if (!changed_all_) {
        // The cap is 65536 writes. The next one raises changed_all_ and drops both lists, and no
        // code is noted again until Notify lowers the flag.
        if (changed_codes_.size() < kMaxChangedCodes) {
          changed_codes_.push_back(record.code);
          if (differs) changed_record_codes_.push_back(record.code);
        } else {
          changed_all_ = true;
          changed_codes_.clear();
          changed_record_codes_.clear();
        }
      }
      if (i >= 0) {
        // Overwritten in place, so pointers handed out by FindByCode go on showing the current
        // quote.
        if (differs) *list_[static_cast<size_t>(i)] = record;
      } else {
        // Undoes Locate's coding: -3 gives place 2. Insertion shifts the owning pointers, not the
        // records, so record addresses given out earlier still hold.
        list_.insert(list_.begin() + (-i - 1), std::make_unique<RRealTimeRecord>(record));
      }
    } catch (const std::exception& e) {
      WriteLog(std::string("TRealTimeData.Update出现错误：") + e.what());
    }
  }
  if (notify) Changed();
}

const RRealTimeRecord* TRealTimeData::FindByCode(int32_t code) const {
  std::lock_guard<CriticalSection> guard(lock_);
  int i = Locate(static_cast<uint32_t>(code));
  return i >= 0 ? list_[static_cast<size_t>(i)].get() : nullptr;
}

const RRealTimeRecord* TRealTimeData::FindByCodeText(std::string_view text) const {
  return FindByCode(StrToIntDef(text, -1));
}

bool TRealTimeData::GetRecord(int32_t code, RRealTimeRecord& dest) const {
  std::lock_guard<CriticalSection> guard(lock_);
  int i = Locate(static_cast<uint32_t>(code));
  if (i < 0) return false;
  dest = *list_[static_cast<size_t>(i)];
  return true;
}

bool TRealTimeData::GetRecordByText(std::string_view text, RRealTimeRecord& dest) const {
  return GetRecord(StrToIntDef(text, -1), dest);
}

int TRealTimeData::Count() const {
  std::lock_guard<CriticalSection> guard(lock_);
  return static_cast<int>(list_.size());
}

void TRealTimeData::Clear() {
  std::lock_guard<CriticalSection> guard(lock_);
  // Update notes no codes while this is set, so a batch written after a clear is announced as a
  // change of everything.
  changed_all_ = true;
  try {
    list_.clear();
  } catch (const std::exception& e) {
    WriteLog(std::string("TRealTimeData.Clear出现错误：") + e.what());
  }
}

void TRealTimeData::MarkNextWrittenChanged() {
  std::lock_guard<CriticalSection> guard(lock_);
  next_written_changed_ = true;
}

void TRealTimeData::Notify() {
  // Reset after the observers ran, also when one throws.
  struct Reset {
    TRealTimeData& self;
    ~Reset() {
      // Tested before the lists are emptied. A notification with no write or clear behind it
      // leaves the mark standing for the next batch.
      if (!self.changed_codes_.empty() || self.changed_all_) self.next_written_changed_ = false;
      self.changed_codes_.clear();
      self.changed_record_codes_.clear();
      self.changed_all_ = false;
    }
  } reset{*this};
  TSubjectData::Notify();
}

}  // namespace qa
