/*
 * Keeps file-backed market data in memory and converts it for the tick stores and day lists. The
 * past-tick and past-minute holders keep the one set last given to them and go to the file for any
 * other request. The list holders fill themselves from their files when constructed; some write
 * back at once, some on destruction and some when Save is called. The two holders with a version
 * number refuse data older than what they hold.
 */
#include "quote/FileCaches.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/Log.h"
#include "core/RecordConverters.h"
#include "core/StockManager.h"
#include "core/files/DataPaths.h"
#include "core/files/FeatureFiles.h"
#include "core/files/RecordFile.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/SignalSections.h"
#include "platform/Coding.h"
#include "platform/Conventions.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "quote/GlobalAccessors.h"
#include "quote/HqData.h"

namespace qa {

// ---- the past-tick record -----------------------------------------------------------

bool RDataRecords_HQ_STK::DecodeFrom(ByteReader& r) {
  // Packed fields are read into locals first (no references to them).
  int32_t t = 0, p = 0, b = 0, a = 0;
  uint32_t v = 0, amount_bits = 0;
  uint8_t k = 0;
  // The field order is the stored layout: six 4-byte values and one byte, 25 in all. The members
  // are assigned after the whole read has succeeded, so short input leaves the record as it was,
  // though the reader may have moved on.
  if (!(r.GetI32(t) && r.GetI32(p) && r.GetU32(v) && r.GetU32(amount_bits) && r.GetI32(b) && r.GetI32(a) &&
        r.GetU8(k))) {
    return false;
  }
  float f = 0;
  // The amount is stored as the raw bits of a 4-byte float; copying the bytes keeps the value
  // exact, where a cast from the integer would convert it.
  std::memcpy(&f, &amount_bits, 4);
  time = t;
  price = p;
  volume = v;
  amount = f;
  bid = b;
  ask = a;
  scale = k;
  return true;
}

void RDataRecords_HQ_STK::EncodeTo(ByteWriter& w) const {
  // Works on a local copy because the packed member may be unaligned; the fields below must be put
  // in the order DecodeFrom reads them.
  const float f = amount;
  uint32_t amount_bits = 0;
  std::memcpy(&amount_bits, &f, 4);
  w.PutI32(time);
  w.PutI32(price);
  w.PutU32(volume);
  w.PutU32(amount_bits);
  w.PutI32(bid);
  w.PutI32(ask);
  w.PutU8(scale);
}

// The last decimal digit of the scale is a power of ten for the volume, used from 1 to 5. Scale 12
// with volume 345 gives 34500; a last digit of 0 or 6 to 9 leaves 345. The largest result, a full
// 32-bit volume times 100000, still fits 64 bits.
int64_t HqStkVolume(const RDataRecords_HQ_STK& record) {
  const int k = record.scale % 10;
  int64_t v = record.volume;
  if (k >= 1 && k <= 5) {
    for (int i = 0; i < k; ++i) v *= 10;
  }
  return v;
}

// The record carries neither code nor date, so the caller must pass those it was stored under.
THqDataRecord HqStkToTick(int32_t code, int32_t date, const RDataRecords_HQ_STK& record) {
  THqDataRecord tick;
  tick.code = code;
  tick.date = date;
  tick.time = record.time;
  tick.price = record.price;
  tick.volume = HqStkVolume(record);
  const double amount = record.amount;
  // A float far outside the 64-bit range (a damaged record) becomes 0.
  tick.amount = std::isfinite(amount) && std::fabs(amount) < 9.0e18 ? conv::Round(amount) : 0;
  tick.bid = record.bid;
  tick.ask = record.ask;
  return tick;
}

namespace {

bool ReadHqStkFile(const std::string& path, std::vector<RDataRecords_HQ_STK>& out) {
  return ReadRecordArray(path, out);
}

bool ReadMinStkFile(const std::string& path, std::vector<RDataRecords_MIN_STK>& out) {
  return ReadRecordArray(path, out);
}

}  // namespace

// ---- TStockData_GPDM_RZRQ -------------------------------------------------------------

TStockData_GPDM_RZRQ::TStockData_GPDM_RZRQ() {
  std::string bytes;
  const int64_t n = ReadRecordBytes(FileName(), 4, bytes);
  for (int64_t i = 0; i < n; ++i) list_.AddValue(DecodeInt32(AsBytes(bytes).data() + i * 4));
}

std::string TStockData_GPDM_RZRQ::FileName() { return GetTempFolder() + "StockCode_RZRQ.dat"; }

void TStockData_GPDM_RZRQ::Replace(std::span<const int32_t> codes) {
  // An empty set is ignored, so it can wipe neither the list nor the file.
  if (codes.empty()) return;
  list_.Clear();
  list_.AddValues(codes);
  // The file is written from the list's own values, not from the argument, so that it matches what
  // the list holds after adding them.
  const std::vector<int32_t>& values = list_.Values();
  (void)WriteRecordsByCallback(
      FileName(), 4, false,
      [&](int64_t i, std::span<uint8_t> rec) { EncodeFixed32(rec.data(), static_cast<uint32_t>(values[static_cast<size_t>(i)])); },
      static_cast<int64_t>(values.size()));
}

// Codes the stock manager does not know are skipped, so the result can be shorter than the list;
// the order is the list's.
void TStockData_GPDM_RZRQ::FillStocks(std::vector<TStock*>& out) const {
  out.clear();
  const TStockManager& manager = GetStockManager();
  for (int32_t code : list_.Values()) {
    if (TStock* stock = manager.FindStockByIntCode(code)) out.push_back(stock);
  }
}

// ---- TStockData_CQCX --------------------------------------------------------------------

TStockData_CQCX::TStockData_CQCX() {
  std::vector<RDataRecords_CQCX> records;
  if (ReadRecordArray(FileName(), records)) list_.LoadFromArray(records);
}

TStockData_CQCX::~TStockData_CQCX() {
  // An empty list writes nothing, which leaves an existing file as it is.
  if (list_.Count() == 0) return;
  std::vector<RDataRecords_CQCX> records;
  list_.SaveToArray(records);
  if (!WriteRecordArray<RDataRecords_CQCX>(FileName(), records, false)) {
    WriteLog(ExtractFileName(FileName()) + "文件保存错误");
  }
}

std::string TStockData_CQCX::FileName() { return GetTempFolder() + "StockData_CQCX.dat"; }

// ---- TStockData_HQ_STK ------------------------------------------------------------------

void TStockData_HQ_STK::Set(int32_t code, int32_t date, std::span<const RDataRecords_HQ_STK> records) {
  code_ = code;
  date_ = date;
  records_.assign(records.begin(), records.end());
}

bool TStockData_HQ_STK::GetRecords(int32_t code, int32_t date, std::vector<RDataRecords_HQ_STK>& out) const {
  // The records in memory win over the file. An empty set in memory does not count as an answer,
  // and records read from the file are not kept, so each such request reads it again.
  if (code == code_ && date == date_ && !records_.empty()) {
    out = records_;
    return true;
  }
  out.clear();
  return ReadHqStkFile(GetHisHqFileName(code, date), out);
}

bool TStockData_HQ_STK::Available(int32_t code, int32_t date) const {
  if (code == code_ && date == date_ && !records_.empty()) return true;
  // Tests just for the file's presence, so GetRecords can still fail or yield no records after a
  // true result.
  return FileExists(GetHisHqFileName(code, date));
}

bool TStockData_HQ_STK::LoadInto(TStockHqData& store) const {
  return LoadInto(store.Code(), store.DisplayDate(), store);
}

bool TStockData_HQ_STK::LoadInto(int32_t code, int32_t date, TStockHqData& store) const {
  std::vector<RDataRecords_HQ_STK> records;
  if (!GetRecords(code, date, records)) return false;
  THqDataRecordArray ticks;
  ticks.reserve(records.size());
  for (const RDataRecords_HQ_STK& r : records) ticks.push_back(HqStkToTick(code, date, r));
  // The ticks are added in one batch after all are converted. A successful read without records
  // adds none and returns false.
  store.AppendPoints(ticks);
  return !ticks.empty();
}

// ---- TStockData_HQ_LSAN -----------------------------------------------------------------

void TStockData_HQ_LSAN::Set(int32_t code, uint8_t kind, int32_t a, int32_t b, int32_t c,
                             std::span<const RDataRecords_MIN_STK> records) {
  code_ = code;
  kind_ = kind;
  a_ = a;
  b_ = b;
  c_ = c;
  records_.assign(records.begin(), records.end());
}

bool TStockData_HQ_LSAN::Matches(int32_t code, uint8_t kind, int32_t a, int32_t b, int32_t c) const {
  // Which arguments must agree depends on the kind: a for kind 3, b for kinds 4 to 12, neither for
  // others, while code, kind and c must agree for each. So a set stored for kind 5 with a 1 and b
  // 20 also answers a request with a 9 and b 20.
  if (code != code_ || kind != kind_ || c != c_) return false;
  if (kind == 3) return a == a_;
  if (kind >= 4 && kind <= 12) return b == b_;
  return true;
}

bool TStockData_HQ_LSAN::GetRecords(int32_t code, uint8_t kind, int32_t a, int32_t b, int32_t c,
                                    std::vector<RDataRecords_MIN_STK>& out) const {
  // The emptiness test matters after Clear, when all-zero arguments would match the reset keys.
  if (Matches(code, kind, a, b, c) && !records_.empty()) {
    out = records_;
    return true;
  }
  out.clear();
  return ReadMinStkFile(GetLsanFileName(code, kind, a, b, c), out);
}

bool TStockData_HQ_LSAN::Available(int32_t code, uint8_t kind, int32_t a, int32_t b, int32_t c) const {
  if (Matches(code, kind, a, b, c) && !records_.empty()) return true;
  return FileExists(GetLsanFileName(code, kind, a, b, c));
}

bool TStockData_HQ_LSAN::LoadInto(int32_t code, TDataList_STK_RX_B& out, uint8_t kind, int32_t a, int32_t b,
                                  int32_t c) const {
  std::vector<RDataRecords_MIN_STK> records;
  if (!GetRecords(code, kind, a, b, c, records)) {
    // Emptied on failure so that the caller does not go on showing days from an earlier load.
    out.Clear();
    return false;
  }
  FillDayListFromMinStk(&out, code, records);
  return true;
}

void TStockData_HQ_LSAN::Clear() {
  code_ = 0;
  kind_ = 0;
  a_ = b_ = c_ = 0;
  records_.clear();
}

// ---- TStockData_DYWQ_XX -----------------------------------------------------------------

TStockData_DYWQ_XX::TStockData_DYWQ_XX() {
  const int32_t version = GetSysConfig().GetDYWQ_XX().GetVersion();
  std::vector<RDataRecords_DYWQ_XX> records;
  // The version is taken over only when the data file was really loaded; otherwise version_ keeps
  // its initial value and does not hold back a later Update.
  if (version >= 1 && LoadDywqXxDat(records)) {
    version_ = version;
    list_.UpdateArray(records);
  }
  int32_t text_version = 0;
  // The text records are applied last, on top of those from the data file. Their own version is
  // read but not kept, so it has no effect on what Update accepts.
  if (LoadDywqXxText(text_version, records)) list_.UpdateArray(records);
}

bool TStockData_DYWQ_XX::Update(int32_t version, std::span<const RDataRecords_DYWQ_XX> records) {
  // An equal version is accepted: with 5 held, 5 and 6 are taken and 4 is refused.
  if (version < version_) return false;
  version_ = version;
  list_.UpdateArray(records);
  return true;
}

bool TStockData_DYWQ_XX::GetHintText(uint8_t type, uint16_t value, int mode, std::string& out) const {
  out.clear();
  RDataRecords_DYWQ_XX key{};
  key.kind = type;
  key.number = value;
  const RDataRecords_DYWQ_XX* found = list_.FindRecord(key);
  if (found == nullptr) return false;
  // Trimming comes first because PunctuateHint looks at the last character alone, and a trailing
  // blank would hide the mark before it.
  out = PunctuateHint(std::string(Trim(DywqXxText(*found))), mode);
  return true;
}

namespace {

// The byte length of the last UTF-8 character of a non-empty text.
size_t LastCharLength(const std::string& s) {
  // Steps back over continuation bytes (binary 10xxxxxx) to the lead byte. For "。", bytes E3 80
  // 82, n goes from 1 to 3 and stops at E3. The bounds of 4 and the text's size keep malformed
  // text from running on.
  size_t n = 1;
  while (n < s.size() && n < 4 && (static_cast<uint8_t>(s[s.size() - n]) & 0xC0) == 0x80) ++n;
  return n;
}

}  // namespace

// Mode 1 makes the text end in a full-width mark, mode 2 removes one closing mark, and other modes
// change nothing. In mode 1 "涨," and "涨" both become "涨。"; in mode 2 "涨!!" becomes "涨!", since a
// single mark is taken off.
std::string PunctuateHint(std::string text, int mode) {
  if (text.empty() || mode == 0) return text;
  const size_t last = LastCharLength(text);
  const std::string tail = text.substr(text.size() - last);
  if (mode == 1) {
    if (tail == "。" || tail == "！" || tail == "；") return text;
    // The last character is cut off before its kind is known, so the final return has to put an
    // ordinary one back ahead of the full stop.
    text.resize(text.size() - last);
    if (tail == "!") return text + "！";
    if (tail == ";") return text + "；";
    if (tail == "." || tail == "，" || tail == ",") return text + "。";
    return text + tail + "。";
  }
  if (mode == 2) {
    for (std::string_view mark : {"。", ".", "！", "!", "；", ";", "，", ","}) {
      if (tail == mark) {
        text.resize(text.size() - last);
        break;
      }
    }
  }
  return text;
}

// ---- TData_DYWQ_ZB_C / TStockData_DYWQ_LSAN -----------------------------------------------

int32_t TData_DYWQ_ZB_C::LastDate() const {
  return list_.Count() > 0 ? list_.Items(list_.Count() - 1)->date : 0;
}

bool TData_DYWQ_ZB_C::HasDateInRange(int32_t from, int32_t to, bool exact) const {
  if (list_.Count() == 0) return false;
  // The lookup by date serves a single exact day; a range, or a call without exact, scans the list
  // and assumes no date order.
  if (exact && from == to) {
    int index = 0;
    return FindDywqZbCByDate(list_, from, index);
  }
  for (const RDataRecords_DYWQ_ZB_C* p : list_) {
    const int32_t d = p->date;
    if (d >= from && d <= to) return true;
  }
  return false;
}

TStockData_DYWQ_LSAN::TStockData_DYWQ_LSAN() {
  const int32_t version = GetSysConfig().GetDYWQ_LSAN().GetVersion();
  std::vector<RDataRecords_DYWQ_ZB_C> records;
  if (version >= 1 && ReadDywqZbCFile(GetDywqAlFileName(), records)) (void)Merge(version, records);
}

bool TStockData_DYWQ_LSAN::Merge(int32_t version, std::span<const RDataRecords_DYWQ_ZB_C> records) {
  // As in the hint list, an equal version passes. The version is raised even when the records are
  // empty.
  if (version < version_) return false;
  version_ = version;
  MergeDywqZbCRecords(list_, records, kZbCOrderType, true);
  return true;
}

bool TStockData_DYWQ_LSAN::Find(uint8_t type, uint16_t key, uint8_t (&out)[20]) const {
  int index = 0;
  if (!FindDywqZbCByTypeKey(list_, type, key, index)) return false;
  std::string bytes;
  ByteWriter w(bytes);
  list_.Items(index)->EncodeTo(w);
  // The caller's 20 bytes are cleared first, so a shorter encoding ends in zeros and a longer one
  // is cut. When nothing is found the buffer is left untouched.
  std::memset(out, 0, sizeof(out));
  std::memcpy(out, bytes.data(), std::min(bytes.size(), sizeof(out)));
  return true;
}

bool TStockData_DYWQ_LSAN::Contains(uint8_t type, uint16_t key) const {
  int index = 0;
  return FindDywqZbCByTypeKey(list_, type, key, index);
}

// ---- date lists ---------------------------------------------------------------------------

TStockData_ZXRQ::TStockData_ZXRQ(std::string path) : path_(std::move(path)) { Load(); }

void TStockData_ZXRQ::Load() {
  // Cleared before reading, so a failed read leaves an empty list, not the former dates.
  list_.Clear();
  std::vector<RDataRecords_ZXRQ> records;
  if (ReadDateRecordFile(path_, records)) list_.UpdateArray(records);
}

// Writes to the path given at construction, the one Load reads, so a later Load drops changes not
// saved here.
bool TStockData_ZXRQ::Save() const {
  std::vector<RDataRecords_ZXRQ> records;
  list_.SaveToArray(records);
  return WriteDateRecordFile(path_, records);
}

TStockData_DYWQ_GDDRQ::TStockData_DYWQ_GDDRQ(std::string path) : path_(std::move(path)) { Load(); }

void TStockData_DYWQ_GDDRQ::Load() {
  // As with the other date list, a failed reload ends empty; unsaved changes are lost either way.
  list_.Clear();
  std::vector<RDataRecords_DYWQ_GDDRQ> records;
  if (ReadGddrqFile(path_, records)) list_.UpdateArray(records);
}

bool TStockData_DYWQ_GDDRQ::Save() const {
  std::vector<RDataRecords_DYWQ_GDDRQ> records;
  list_.SaveToArray(records);
  return WriteGddrqFile(path_, records);
}

}  // namespace qa
