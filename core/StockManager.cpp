/*
 * Keeps the stocks in one sorted, owning vector and mirrors raw pointers to them in two hash
 * tables, which serve the lookups. The form of a code text decides which table holds its stock,
 * and adding and finding apply the same test. New stocks enter through AddOrUpdate, and list
 * records, merges and basic data all reach their stock by code. List and basic-data files are read
 * and written whole, and stocks must be loaded before basic data, whose records only fill stocks
 * that exist. History files come in through a registered function pointer, after which empty days
 * are dropped.
 */
#include "core/StockManager.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <exception>
#include <filesystem>

#include "core/Log.h"
#include "core/Stock.h"
#include "core/StockCode.h"
#include "core/Vocabulary.h"
#include "platform/Coding.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "core/HookCensus.h"

namespace qa {
namespace {

constexpr std::string_view kStockCodeFileName = "StockCode.dat";
constexpr std::string_view kBasicDataFileName = "StockData.10f";
constexpr std::string_view kHistoryFolderName = "History";
// SlotOf shifts by 32 minus the bit count of the size, so a table of one slot would shift a 32-bit
// value by 32, which is undefined. The first insert asks for only 4 slots and is raised to 16
// here.
constexpr size_t kMinIndexSlots = 16;

// The name getters return a reference, so a miss needs a string that outlives the call.
const std::string kNoName;

// Constant-initialized, so a loader registered by another file's static initializer is not
// overwritten later.
std::atomic<THistoryFileLoader> g_history_loader{nullptr};

// True with the code when the text is the plain decimal form of a positive
// code, exactly as FormatCode6 writes it: six digits, or seven to nine
// without a leading zero. Those texts are found through the code index; a
// text equal to one of them ignoring case is equal byte for byte, so every
// stock that could match such a query is in the index.
bool IndexableCodeText(std::string_view text, int32_t& code) {
  // At most nine digits keeps the sum below within 999999999, so the int32_t cannot overflow.
  if (text.size() < 6 || text.size() > 9) return false;
  // "0600000" would yield the integer of "600000" although it is another code text; it belongs in
  // the text index. Six digits may start with zeros, as in "000001" for code 1.
  if (text.size() > 6 && text[0] == '0') return false;
  int32_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  // Only "000000" gets here with 0; it is looked up by text.
  if (v <= 0) return false;
  code = v;
  return true;
}

// Fibonacci hashing (the top bits of key × 2^32/φ): consecutive codes
// spread over the table. REQUIRES: slots is a power of two, 16 to 2^31.
size_t SlotOf(uint32_t key, size_t slots) {
  // With 16 slots the shift is 28 and the top four bits remain: keys 1, 2 and 3 land in slots 9, 3
  // and 13. The product wraps modulo 2^32 by design of the unsigned type.
  const int bits = std::countr_zero(slots);
  return static_cast<size_t>((key * 0x9E3779B1u) >> (32 - bits));
}

// FNV-1a over the text with ASCII letters folded to lower case: texts that
// SameText calls equal hash equal.
uint32_t FoldedHash(std::string_view text) {
  uint32_t h = 2166136261u;
  for (char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    // 'K' (75) is mixed in as 107, the value of 'k'. Bytes outside A to Z, including those of
    // UTF-8 sequences, go in unchanged.
    h = (h ^ ((u >= 'A' && u <= 'Z') ? u + 32u : u)) * 16777619u;
  }
  return h;
}

// The "%.6d" text of a positive code, without the formatting machinery.
std::string_view PositiveCodeText(int32_t code, char (&buf)[12]) {
  // Digits are written backwards from the end of the buffer: 1234 gives "1234" and is then padded
  // to "001234". Twelve characters hold the ten digits of the largest int32_t.
  char* end = buf + sizeof buf;
  char* p = end;
  uint32_t v = static_cast<uint32_t>(code);
  do {
    *--p = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  while (end - p < 6) *--p = '0';
  // The view points into the caller's buf and has no terminating zero, so buf must live as long as
  // the view is used.
  return {p, static_cast<size_t>(end - p)};
}

void LogMalformed(const std::string& path, size_t size, size_t record_size) {
  std::string text = ExtractFileName(path);
  text += "文件长度错误:";
  text += std::to_string(size);
  text += "字节不是记录长度";
  text += std::to_string(record_size);
  text += "的整数倍";
  WriteLogNotify(text, true);
}

// Reads the whole file and checks that it is a whole number of records.
// False when it cannot be read (logged, with the path and the cause, when
// something is there); an empty or malformed (logged) file reads as no
// records. The whole file is read under one shared lock, and writers replace
// the file by a rename, so the bytes are one version of the file. Only a
// regular file is opened: a FIFO in its place is an error, not a hang.
bool ReadRecords(const std::string& path, size_t record_size, std::string& bytes, size_t& count) {
  count = 0;
  bytes.clear();
  LockedFile file;
  if (!file.Open(path, OpenMode::kRead)) {
    std::error_code ec;
    // A file that is not there fails silently. symlink_status does not follow links, so a dangling
    // link still counts as something there and is logged.
    if (std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found && !ec) {
      WriteLogNotify(ExtractFileName(path) + "文件读取错误:" + file.error() + " (" + path + ")", true);
    }
    return false;
  }
  const int64_t size = file.Size();
  // Cast to size_t, a negative size would ask resize for an enormous buffer.
  if (size < 0) return false;
  bytes.resize(static_cast<size_t>(size));
  if (!file.ReadExact(std::span<uint8_t>(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size()))) {
    WriteLogNotify(ExtractFileName(path) + "文件读取错误:" + file.error() + " (" + path + ")", true);
    bytes.clear();
    return false;
  }
  // Only count tells that there are no records: bytes stays filled on this path, so callers must
  // go by count. With 20-byte records a file of 50 bytes leaves a remainder of 10 and is logged,
  // while 0 bytes passes as a valid file with count 0.
  if (bytes.size() % record_size != 0) {
    LogMalformed(path, bytes.size(), record_size);
    return true;
  }
  count = bytes.size() / record_size;
  return true;
}

std::string CurrentDirectory() {
  // The error_code overload reports a missing working directory without throwing. This runs during
  // static initialization, where an escaping exception would end the program; failure gives an
  // empty string.
  std::error_code ec;
  std::filesystem::path p = std::filesystem::current_path(ec);
  return ec ? std::string() : p.string();
}

// Records the start-up directory before main runs.
[[maybe_unused]] const bool g_startup_recorded = !StartupDirectory().empty();

}  // namespace

// Constructor and destructor are defined here because the header only declares TStock, and
// destroying the unique_ptr list needs the complete type.
TStockManager::TStockManager() = default;
TStockManager::~TStockManager() = default;

// ---- lookup -----------------------------------------------------------------------

TStock* TStockManager::Items(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return stocks_[static_cast<size_t>(index)].get();
}

// Binary search that relies on the list being ordered by CompareText. Everything before lo
// compares below the text and everything from hi on does not, so both meet at the insertion place,
// which is the list size when all stocks are below.
size_t TStockManager::LowerBound(std::string_view code_text) const {
  size_t lo = 0;
  size_t hi = stocks_.size();
  while (lo < hi) {
    const size_t mid = lo + (hi - lo) / 2;
    if (CompareText(stocks_[mid]->CodeText(), code_text) < 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo;
}

// Does not look for an existing entry, so callers insert a stock only after a failed lookup or
// into cleared tables. The table grows before it would be more than half full: 16 slots take eight
// entries, and the ninth gives 18 > 16 and a new size of bit_ceil(36) = 64. An empty table grows
// on its first insert.
void TStockManager::HashIndex::Insert(uint32_t key, TStock* stock) {
  if ((used + 1) * 2 > slots.size()) {
    std::vector<IndexSlot> old;
    old.swap(slots);
    slots.assign(std::max(kMinIndexSlots, std::bit_ceil((used + 1) * 4)), IndexSlot{});
    // The recursive inserts count the entries again. They cannot trigger another growth, because
    // the new table has at least four slots for each entry.
    used = 0;
    for (const IndexSlot& s : old) {
      if (s.stock != nullptr) Insert(s.key, s.stock);
    }
  }
  // The size is a power of two, so the mask wraps a probe from the last slot to the first.
  const size_t mask = slots.size() - 1;
  size_t i = SlotOf(key, slots.size());
  while (slots[i].stock != nullptr) i = (i + 1) & mask;
  slots[i] = {key, stock};
  ++used;
}

void TStockManager::HashIndex::Clear() {
  slots.clear();
  used = 0;
}

TStock* TStockManager::FindByIndexedCode(int32_t code) const {
  const std::vector<IndexSlot>& slots = code_index_.slots;
  // An empty table breaks SlotOf's precondition and has no usable mask.
  if (slots.empty()) return nullptr;
  const uint32_t key = static_cast<uint32_t>(code);
  const size_t mask = slots.size() - 1;
  // The loop needs no bound: at least half of the slots are empty, so a probe reaches one.
  for (size_t i = SlotOf(key, slots.size());; i = (i + 1) & mask) {
    const IndexSlot& slot = slots[i];
    // An empty slot proves the key absent only because entries are never taken out singly; removal
    // rebuilds both tables.
    if (slot.stock == nullptr) return nullptr;
    if (slot.key == key) return slot.stock;  // codes are unique in this index
  }
}

TStock* TStockManager::FindByHashedText(std::string_view code_text) const {
  const std::vector<IndexSlot>& slots = text_index_.slots;
  if (slots.empty()) return nullptr;
  const uint32_t key = FoldedHash(code_text);
  const size_t mask = slots.size() - 1;
  for (size_t i = SlotOf(key, slots.size());; i = (i + 1) & mask) {
    const IndexSlot& slot = slots[i];
    if (slot.stock == nullptr) return nullptr;
    // Different texts can share a 32-bit hash, so a matching key still needs the text comparison.
    // The key test spares that comparison for most other entries.
    if (slot.key == key && SameText(slot.stock->CodeText(), code_text)) return slot.stock;
  }
}

// Puts the stock into exactly one table, chosen by the same test as in FindStockByCode; changing
// one without the other would make stocks unfindable. The pointers stay valid when the list shifts
// its elements, since each stock lives in its own allocation.
void TStockManager::AddToIndex(TStock* stock) {
  int32_t code = 0;
  if (IndexableCodeText(stock->CodeText(), code)) {
    code_index_.Insert(static_cast<uint32_t>(code), stock);
  } else {
    text_index_.Insert(FoldedHash(stock->CodeText()), stock);
  }
}

// Emptying a single slot could cut the probe path to entries stored behind it, so a removal
// refills both tables from the list.
void TStockManager::RebuildIndexes() {
  code_index_.Clear();
  text_index_.Clear();
  for (const auto& s : stocks_) AddToIndex(s.get());
}

// "600000" is searched by integer, while "hk00700" and "0600000" go through the folded text hash.
TStock* TStockManager::FindStockByCode(std::string_view code_text) const {
  int32_t code = 0;
  if (IndexableCodeText(code_text, code)) return FindByIndexedCode(code);
  return FindByHashedText(code_text);
}

TStock* TStockManager::FindStockByIntCode(int32_t code) const {
  // FormatCode6 of a code 1..999999999 is exactly an indexable text.
  if (code > 0 && code <= 999999999) return FindByIndexedCode(code);
  // Codes from 1000000000 up have ten digits, too many for the code index, so they are searched by
  // text.
  if (code > 0) {
    char buf[12];
    return FindStockByCode(PositiveCodeText(code, buf));
  }
  // AddStockByCode refuses codes of 0 and below, but AddOrUpdate takes any text that is not empty,
  // so a stock such as "000000" can exist.
  return FindStockByCode(FormatCode6(code));
}

const std::string& TStockManager::GetStockName(std::string_view code_text) const {
  const TStock* s = FindStockByCode(code_text);
  return s != nullptr ? s->Name() : kNoName;
}

const std::string& TStockManager::GetStockNameByIntCode(int32_t code) const {
  const TStock* s = FindStockByIntCode(code);
  return s != nullptr ? s->Name() : kNoName;
}

int32_t TStockManager::LastClose(std::string_view code_text) const {
  const TStock* s = FindStockByCode(code_text);
  if (s == nullptr) return 0;
  const RDataRecord_STK_DAY* day = s->LastDay();
  return day != nullptr ? day->base.close : 0;
}

// ---- adding and removing ------------------------------------------------------------

TStock* TStockManager::AddOrUpdate(std::string_view code_text, std::string_view name, uint8_t market_group) {
  if (code_text.empty()) return nullptr;
  TStock* stock = FindStockByCode(code_text);
  if (stock == nullptr) {
    // Lists are mostly loaded in sorted order: appending needs no search.
    const size_t at = (stocks_.empty() || CompareText(stocks_.back()->CodeText(), code_text) < 0)
                          ? stocks_.size()
                          : LowerBound(code_text);
    // The market group reaches the stock only through this constructor; calling again for an
    // existing stock does not pass it on.
    auto owned = std::make_unique<TStock>(code_text, market_group);
    stock = owned.get();
    stocks_.insert(stocks_.begin() + static_cast<std::ptrdiff_t>(at), std::move(owned));
    AddToIndex(stock);
  }
  stock->SetName(Trim(name));
  // This also runs for a stock that was found, so a later call with group 4, 5 or 6 replaces its
  // kind text.
  if (market_group >= 4 && market_group <= 6) stock->SetKindText(MarketGroupCode(market_group));
  return stock;
}

TStock* TStockManager::AddStockByCode(int32_t code, std::string_view name, uint8_t market_group) {
  // PositiveCodeText converts to unsigned, so -1 would come out as "4294967295".
  if (code <= 0) return nullptr;
  char buf[12];
  return AddOrUpdate(PositiveCodeText(code, buf), name, market_group);
}

TStock* TStockManager::AddStockFromRecord(const RDataRecords_GPDM_A& entry, uint8_t market_group) {
  // The string returned by Name() lives until the full call ends, which covers the view made from
  // it.
  return AddStockByCode(entry.code, entry.Name(), market_group);
}

// The entry's kind text is applied after AddStockByCode, so when not empty it wins over the
// group's code set there. The list value only rises (5 stays 5 against an entry of 3), while the
// flags are overwritten each time.
TStock* TStockManager::AddStockFromListEntry(const RDataRecord_GPDM& entry, uint8_t market_group) {
  TStock* stock = AddStockByCode(entry.code, entry.name, market_group);
  if (stock == nullptr) return nullptr;
  const std::string_view short_name = Trim(entry.short_name);
  if (!short_name.empty() && short_name != stock->ShortName()) stock->SetShortName(short_name);
  const std::string_view kind_text = Trim(entry.kind_text);
  if (!kind_text.empty() && kind_text != stock->KindText()) stock->SetKindText(kind_text);
  if (entry.value > stock->ListValue()) stock->SetListValue(entry.value);
  stock->SetListFlags(entry.flags);
  return stock;
}

bool TStockManager::RemoveStock(std::string_view code_text, bool keep_files) {
  TStock* stock = FindStockByCode(code_text);
  if (stock == nullptr) return false;
  // Must come before the erase, since the stock deletes its own data.
  if (!keep_files) stock->DeleteData(0);
  // Indexed stocks are always in the list, so the search finds one and erase never receives end().
  const auto it = std::find_if(stocks_.begin(), stocks_.end(),
                               [stock](const std::unique_ptr<TStock>& s) { return s.get() == stock; });
  // This frees the stock and leaves a dangling pointer in one index until RebuildIndexes has run,
  // so no lookup may come between the two.
  stocks_.erase(it);
  RebuildIndexes();
  // Saved after the erase so that the file no longer lists the stock. A failed save is only
  // logged; the removal still counts as done.
  if (!keep_files && !SaveStockCodeFile(ProgramPath(kStockCodeFileName))) {
    WriteLogNotify(std::string(kStockCodeFileName) + "文件保存错误", true);
  }
  return true;
}

// The indexes go first so that they never point to freed stocks. History dates and the busy mark
// are kept.
void TStockManager::ClearStocks() {
  code_index_.Clear();
  text_index_.Clear();
  stocks_.clear();
}

bool TStockManager::DeleteDayOfStock(std::string_view code_text, int32_t key_date) {
  TStock* stock = FindStockByCode(code_text);
  return stock != nullptr && stock->DeleteDay(key_date);
}

// True means that the stock exists; unlike DeleteDayOfStock, it does not pass on a result of the
// deletion.
bool TStockManager::DeleteDataOfStock(std::string_view code_text, int kind) {
  TStock* stock = FindStockByCode(code_text);
  if (stock == nullptr) return false;
  stock->DeleteData(kind);
  return true;
}

// ---- merging ------------------------------------------------------------------------

bool TStockManager::MergeOrgRecord(const RDataRecords_STK_ORG_K& rec, uint8_t source) {
  TStock* stock = FindStockByIntCode(rec.code);
  // The other merges return false for an unknown code. A code of 0 or below still ends without a
  // stock, and a stock made here stays even when its own merge returns false.
  if (stock == nullptr) stock = AddStockByCode(rec.code, {}, 0);
  return stock != nullptr && stock->MergeOrgRecord(rec, source);
}

// The create flag is only handed on to the stock; it never makes a missing stock here. The same
// holds for the merges below that take it.
bool TStockManager::MergeZxRecord(const RDataRecords_STK_ZX_K& rec, uint8_t source, bool create) {
  TStock* stock = FindStockByIntCode(rec.code);
  return stock != nullptr && stock->MergeZxRecord(rec, source, create);
}

bool TStockManager::MergeDxRecord(const RDataRecords_STK_DX_K& rec, uint8_t source, bool create) {
  TStock* stock = FindStockByIntCode(rec.code);
  return stock != nullptr && stock->MergeDxRecord(rec, source, create);
}

bool TStockManager::MergeFyRecord(const RDataRecords_STK_RSI_K& rec, uint8_t source, bool create) {
  TStock* stock = FindStockByIntCode(rec.code);
  return stock != nullptr && stock->MergeFyRecord(rec, source, create);
}

bool TStockManager::MergeLevelRecord(const RDataRecords_STK_LEVEL_K& rec, uint8_t source, bool create) {
  TStock* stock = FindStockByIntCode(rec.code);
  return stock != nullptr && stock->MergeLevelRecord(rec, source, create);
}

bool TStockManager::MergeBsRecord(const RDataRecords_STK_BS_K& rec, uint8_t source, bool create) {
  TStock* stock = FindStockByIntCode(rec.code);
  return stock != nullptr && stock->MergeBsRecord(rec, source, create);
}

bool TStockManager::MergeHighLowRecord(const RDataRecords_STK_DYWQ_GDD_K& rec, uint8_t source, int kind,
                                       bool create) {
  TStock* stock = FindStockByIntCode(rec.code);
  return stock != nullptr && stock->MergeHighLowRecord(rec, source, kind, create);
}

bool TStockManager::MergeOpeningVolume(const RDataRecords_KPL& rec, uint8_t source) {
  TStock* stock = FindStockByIntCode(rec.code);
  return stock != nullptr && stock->MergeOpeningVolume(rec, source);
}

// ---- stock lists --------------------------------------------------------------------

bool TStockManager::LoadStockCodeFile(const std::string& path) {
  try {
    std::string bytes;
    size_t count = 0;
    if (!ReadRecords(path, RStockCodeRecord::kSize, bytes, count)) return false;
    ByteReader r(bytes);
    RStockCodeRecord rec;
    RDataRecords_GPDM_A entry;
    for (size_t i = 0; i < count && rec.DecodeFrom(r); ++i) {
      if (rec.code <= 0) continue;
      entry.code = rec.code;
      // Both name arrays are 8 bytes of GBK, so the record can take the same path as a binary list
      // entry, which decodes the name.
      std::copy(std::begin(rec.name), std::end(rec.name), std::begin(entry.name));
      AddStockFromRecord(entry, 0);
    }
    // Tests the records in the file, not the stocks added: a file whose records all have codes of
    // 0 or below does not yield the default stocks.
    if (count == 0) {
      AddStockByCode(kDefaultShIndex, "上证指数", 0);
      AddStockByCode(kDefaultSzIndex, "深圳成指", 0);
    }
    return true;
  } catch (const std::exception& e) {
    // Stocks added before the exception stay in the list.
    WriteLogNotify(ExtractFileName(path) + "文件读取错误:" + e.what(), true);
    return false;
  }
}

bool TStockManager::SaveStockCodeFile(const std::string& path) const {
  try {
    std::string bytes;
    bytes.reserve(stocks_.size() * RStockCodeRecord::kSize);
    ByteWriter w(bytes);
    for (const auto& s : stocks_) {
      // Loading skips such codes and rebuilds the code text from the integer, so a record of this
      // kind could not be restored.
      if (s->Code() <= 0) continue;
      RStockCodeRecord::Make(s->Code(), s->CodeText(), s->Name()).EncodeTo(w);
    }
    return ReplaceFileAtomic(path, bytes);
  } catch (const std::exception&) {
    return false;
  }
}

std::string TStockManager::BasicDataPath() { return ProgramPath(kBasicDataFileName); }

bool TStockManager::LoadBasicDataFile() {
  if (stocks_.empty()) return false;
  const std::string path = BasicDataPath();
  try {
    std::string bytes;
    size_t count = 0;
    // A file without records is a failure here, whereas LoadStockCodeFile accepts it and supplies
    // defaults.
    if (!ReadRecords(path, RDatarecords_F10::kSize, bytes, count) || count == 0) return false;
    ByteReader r(bytes);
    RDatarecords_F10 rec;
    for (size_t i = 0; i < count && rec.DecodeFrom(r); ++i) {
      if (TStock* stock = FindStockByIntCode(rec.code)) stock->SetBasicData(rec);
    }
    return true;
  } catch (const std::exception& e) {
    WriteLogNotify(ExtractFileName(path) + "文件读取错误:" + e.what(), true);
    return false;
  }
}

bool TStockManager::SaveBasicDataFile() const {
  // Without this test an empty list would replace the existing file with an empty one.
  if (stocks_.empty()) return false;
  try {
    std::string bytes;
    bytes.reserve(stocks_.size() * RDatarecords_F10::kSize);
    ByteWriter w(bytes);
    RDatarecords_F10 rec;
    for (const auto& s : stocks_) {
      // The record object is reused, so its code and data are both overwritten for each stock.
      // Unlike in SaveStockCodeFile, no stock is left out because of its code.
      rec.code = s->Code();
      std::copy(s->BasicData().begin(), s->BasicData().end(), std::begin(rec.basic));
      rec.EncodeTo(w);
    }
    return ReplaceFileAtomic(BasicDataPath(), bytes);
  } catch (const std::exception&) {
    return false;
  }
}

void TStockManager::ApplyBasicDataRecords(std::span<const RDatarecords_F10> records) {
  for (const RDatarecords_F10& rec : records) {
    if (TStock* stock = FindStockByIntCode(rec.code)) stock->SetBasicData(rec);
  }
}

// ---- history files ------------------------------------------------------------------

void TStockManager::LoadMarketHistoryFiles() {
  // The pointer is read once, so the test and all calls below use the same loader even if it is
  // unregistered meanwhile.
  if (THistoryFileLoader load = g_history_loader.load()) {
    // The loader's result is ignored, so a kind that fails does not keep the later ones from being
    // merged.
    for (int kind : kHistoryKindOrder) load(*this, kind, 0);
  }
  DropEmptyLastDays();
}

void TStockManager::LoadDateHistoryFiles(int32_t date) {
  if (THistoryFileLoader load = g_history_loader.load()) {
    for (int kind : kHistoryKindOrder) load(*this, kind, date);
  }
  // Runs without a loader too, on the days the stocks already have.
  DropEmptyDaysOfDate(date);
}

void TStockManager::DropEmptyDaysOfDate(int32_t date) {
  for (const auto& s : stocks_) s->DropEmptyDays(date);
}

void TStockManager::DropEmptyLastDays() {
  const TStock* index = FindStockByIntCode(kDefaultShIndex);
  if (index == nullptr || index->DayCount() == 0) return;
  // LastDay() is read only after the day count was found not to be 0. The date is passed by value,
  // so it stays usable even if that day record is itself dropped.
  DropEmptyDaysOfDate(index->LastDay()->key_date);
}

// ---- history dates ------------------------------------------------------------------

bool TStockManager::ScanHistoryDates() {
  for (const std::string& name : ListFiles(ProgramPath(kHistoryFolderName), "*.org")) {
    // Eight digits plus ".org" make 12 characters.
    if (name.size() != 12) continue;
    int32_t date = 0;
    bool digits = true;
    for (size_t i = 0; i < 8 && digits; ++i) {
      const char c = name[i];
      digits = c >= '0' && c <= '9';
      // "20240105.org" gives 20240105. Eight digits stay below 100000000 and fit; a character that
      // is no digit spoils the sum, but the flag then discards it. Month and day are not checked,
      // and "00000000" falls to the test for a positive date.
      date = date * 10 + (c - '0');
    }
    if (digits && date > 0) AddHistoryDate(date);
  }
  return true;
}

// Keeps the dates ascending and unique, which the binary searches of NextHistoryDate and
// PrevHistoryDate depend on.
void TStockManager::AddHistoryDate(int32_t date) {
  const auto it = std::lower_bound(history_dates_.begin(), history_dates_.end(), date);
  if (it == history_dates_.end() || *it != date) history_dates_.insert(it, date);
}

int32_t TStockManager::NextHistoryDate(int32_t date) const {
  // upper_bound steps past the date itself. With 20240102 and 20240105 listed, 20240102 and the
  // unlisted 20240103 both give 20240105, and 20240105 gives 0.
  const auto it = std::upper_bound(history_dates_.begin(), history_dates_.end(), date);
  return it != history_dates_.end() ? *it : 0;
}

int32_t TStockManager::PrevHistoryDate(int32_t date) const {
  // lower_bound stops at the date or the first one above it, so the element before is strictly
  // smaller: with the same two dates, 20240105 gives 20240102. At begin() there is no such
  // element, hence the test.
  const auto it = std::lower_bound(history_dates_.begin(), history_dates_.end(), date);
  return it != history_dates_.begin() ? *(it - 1) : 0;
}

// ---- process-wide ---------------------------------------------------------------------

TStockManager& GetStockManager() {
  static TStockManager manager;
  return manager;
}

const std::string& StartupDirectory() {
  // A local static is set on the first call, so static initializers in other files can use it
  // whatever their order. Later changes of the working directory do not alter it.
  static const std::string dir = CurrentDirectory();
  return dir;
}

void SetHistoryFileLoader(THistoryFileLoader loader) { g_history_loader.store(loader); }

}  // namespace qa

// The hook slots of this file (see core/HookCensus.h).
namespace qa {
namespace {
// The lambda reads the pointer when it is called, so it reports whether a loader is registered at
// that moment, not at registration of the slot.
[[maybe_unused]] const bool kHookSlotsOfStockManager = RegisterHookSlots({
    {"HistoryFileLoader", THookOwner::kStartUp, +[] { return (g_history_loader.load()) != nullptr; }, ""},
});
}  // namespace
}  // namespace qa
