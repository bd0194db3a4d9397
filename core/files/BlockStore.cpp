/*
 * Keeps fixed-size stock records in block-structured data files, with a sorted in-memory index
 * that says which blocks belong to which code. Constructing a store loads its index; reads then
 * look the code up, gather its blocks in list order and unscramble the result, while clearing
 * overwrites the blocks and writes the index back. The index, its free-block number and the file
 * work are guarded by one lock per store, which a method may take again when it calls another. A
 * process-wide table holds the stores, and it must be filled before lookups by kind return
 * anything.
 */
#include "core/files/BlockStore.h"

#include <algorithm>
#include <array>
#include <exception>
#include <limits>
#include <mutex>

#include "core/Log.h"
#include "core/files/HistoryFiles.h"
#include "platform/Coding.h"
#include "platform/Files.h"
#include "platform/Threads.h"

namespace qa {
namespace {

// Also the smallest possible entry, one with no blocks, so it bounds how many entries a file of a
// given size can hold.
constexpr size_t kEntryHeadSize = 4 + 4 + 4;  // code, record count, block count
// An index larger than this is no index of ours (the whole market with
// decades of history stays far below it).
constexpr int64_t kMaxIndexBytes = int64_t{1} << 30;

// Process-wide stores in table order: Base, Zx, Dx, Fy, Yj, Dywq, Dywqw, Dywqm, Bs.
constexpr int kStoreKinds[] = {1, 2, 3, 4, 5, 6, 10, 11, 8};
// The slots are null until InitBlockStores fills them and null again after FreeBlockStores. Slot i
// belongs to kStoreKinds[i], so both orders must change together.
std::array<std::unique_ptr<TBlockFileDataManager>, 9>& Stores() {
  static std::array<std::unique_ptr<TBlockFileDataManager>, 9> stores;
  return stores;
}

}  // namespace

// XOR with a fixed byte is its own inverse, so the same call scrambles and unscrambles.
void ScrambleBytes(uint8_t* bytes, size_t size) { XorRecords({bytes, size}); }

// ---- TBaseFileDataManager ----------------------------------------------------------

TBaseFileDataManager::TBaseFileDataManager(std::string_view index_path, int32_t record_size,
                                           std::string_view data_path)
    : lock_(std::make_unique<CriticalSection>()),
      data_path_(ProgramPath(data_path)),
      index_path_(ProgramPath(index_path)),
      record_size_(record_size) {}

// Defined here, where CriticalSection is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete the lock.
TBaseFileDataManager::~TBaseFileDataManager() = default;

// ---- TBlockFileDataManager ---------------------------------------------------------

TBlockFileDataManager::TBlockFileDataManager(std::string_view index_path, int32_t record_size,
                                             std::string_view data_path)
    : TBaseFileDataManager(index_path, record_size, data_path) {
  // Stores are made during start-up: a damaged index must not stop it. The
  // store then starts empty and its files are left for inspection.
  try {
    // During construction this virtual call runs this class's LoadIndex, even if a derived class
    // were to override it.
    LoadIndex();
  } catch (const std::exception& e) {
    WriteLogNotify(e.what(), true);
  }
}

TBlockFileDataManager::~TBlockFileDataManager() = default;

// Parses into local variables and moves the result into index_ only after every check has passed.
// A missing or unopenable file leaves the present index as it is, whereas a failed read or a
// damaged file leaves it empty.
void TBlockFileDataManager::LoadIndex() {
  if (!FileExists(index_path_)) return;
  std::lock_guard<CriticalSection> hold(*lock_);
  std::string bytes;
  {
    LockedFile file;
    if (!file.Open(index_path_, OpenMode::kRead)) return;
    const int64_t size = file.Size();
    if (size < 0) return;
    // Cleared before any check, so that each later early return or throw leaves an empty index
    // rather than a stale one.
    index_.clear();
    next_free_block_ = 0;
    if (size > kMaxIndexBytes) throw TFileDataError("索引文件错误：" + index_path_);
    bytes.resize(static_cast<size_t>(size));
    if (!file.ReadExact({reinterpret_cast<uint8_t*>(bytes.data()), bytes.size()})) return;
  }

  const auto damaged = [this]() { return TFileDataError("索引文件错误：" + index_path_); };
  TFileIndexBlockArray parsed;
  parsed.reserve(bytes.size() / kEntryHeadSize);
  std::vector<int32_t> all_blocks;
  ByteReader reader(bytes);
  // Entries follow one another until fewer than 12 bytes remain.
  while (reader.remaining() >= kEntryHeadSize) {
    TFileIndexBlock entry;
    // The three reads below cannot run short, because the loop condition guarantees 12 bytes.
    int32_t block_count = 0;
    (void)reader.GetI32(entry.code);
    (void)reader.GetI32(entry.count);
    (void)reader.GetI32(block_count);
    // Checked before the block list is allocated: it must fit in the file.
    if (entry.count < 0 || block_count < 0 ||
        static_cast<size_t>(block_count) > reader.remaining() / sizeof(int32_t)) {
      throw damaged();
    }
    // Codes must rise strictly, which also rejects duplicates; the binary search in FindCode
    // depends on this order.
    if (!parsed.empty() && entry.code <= parsed.back().code) throw damaged();
    entry.blocks.resize(static_cast<size_t>(block_count));
    for (int32_t& block : entry.blocks) {
      (void)reader.GetI32(block);
      if (block < 0) throw damaged();
    }
    all_blocks.insert(all_blocks.end(), entry.blocks.begin(), entry.blocks.end());
    parsed.push_back(std::move(entry));
  }
  // A block belongs to one stock: clearing one stock must never touch another.
  std::sort(all_blocks.begin(), all_blocks.end());
  if (std::adjacent_find(all_blocks.begin(), all_blocks.end()) != all_blocks.end()) throw damaged();

  index_ = std::move(parsed);
  next_free_block_ = static_cast<int32_t>(
      std::min<size_t>(all_blocks.size(), static_cast<size_t>(std::numeric_limits<int32_t>::max())));
}

// Writes the layout LoadIndex parses. The free-block number is not stored, since loading derives
// it from the block lists. A failed save is only logged, and the index in memory stays in force.
void TBlockFileDataManager::SaveIndex() {
  std::lock_guard<CriticalSection> hold(*lock_);
  std::string bytes;
  ByteWriter writer(bytes);
  for (const TFileIndexBlock& e : index_) {
    writer.PutI32(e.code);
    writer.PutI32(e.count);
    writer.PutI32(static_cast<int32_t>(e.blocks.size()));
    for (int32_t block : e.blocks) writer.PutI32(block);
  }
  if (!ReplaceFileAtomic(index_path_, bytes)) GetDebugLog().Log3("SaveIndex", "文件保存失败", index_path_);
}

// Works in 64 bits so that block offsets and byte totals do not overflow. With 450 records of 32
// bytes, the entry needs at least 3 blocks, the buffer takes 14400 bytes, and the blocks supply
// 200, 200 and 50 records; block 7 would start at byte 44800.
int32_t TBlockFileDataManager::ReadRecords(int32_t code, std::vector<uint8_t>& out) {
  out.clear();
  std::lock_guard<CriticalSection> hold(*lock_);
  const int pos = FindCode(code, false);
  if (pos < 0) return 0;
  const TFileIndexBlock& entry = index_[static_cast<size_t>(pos)];
  const int64_t count = entry.count;
  const int64_t record_size = record_size_;
  const auto short_blocks = [this]() { return TFileDataError("索引块数小于记录数：" + index_path_); };
  if (count > static_cast<int64_t>(entry.blocks.size()) * kRecordsPerBlock) throw short_blocks();
  if (count == 0) return 0;

  LockedFile file;
  if (!file.Open(data_path_, OpenMode::kRead)) return 0;
  // The records cannot be more than the data file holds: checked before the
  // buffer is allocated.
  if (count * record_size > file.Size()) throw short_blocks();
  out.resize(static_cast<size_t>(count * record_size));

  const int64_t block_bytes = record_size * kRecordsPerBlock;
  int64_t done = 0;
  for (int32_t block : entry.blocks) {
    // An entry may own more blocks than its count fills, for instance after ClearCode; the surplus
    // is not read.
    if (done >= count) break;
    const int64_t want = std::min<int64_t>(kRecordsPerBlock, count - done);
    if (!file.Seek(static_cast<int64_t>(block) * block_bytes)) break;
    uint8_t* dst = out.data() + done * record_size;
    int64_t got = 0;
    // One read may deliver less than was asked for, so it repeats until the block's share is
    // complete or nothing more comes.
    while (got < want * record_size) {
      const int64_t n = file.ReadSome({dst + got, static_cast<size_t>(want * record_size - got)});
      if (n <= 0) break;
      got += n;
    }
    done += got / record_size;
    if (got < want * record_size) break;  // the data file ends inside this block
  }
  // A partial history is never handed out: the buffer is emptied before the error is raised.
  if (done < count) {
    out.clear();
    throw short_blocks();
  }
  ScrambleBytes(out.data(), out.size());
  return static_cast<int32_t>(count);
}

void TBlockFileDataManager::ClearCode(int32_t code) {
  std::lock_guard<CriticalSection> hold(*lock_);
  const int pos = FindCode(code, false);
  if (pos < 0) return;
  LockedFile file;
  if (!file.Open(data_path_, OpenMode::kReadWrite)) return;
  TFileIndexBlock& entry = index_[static_cast<size_t>(pos)];
  // Changed only once the data file is open, so a failed open leaves both the entry and the files
  // untouched.
  entry.count = 0;
  const int64_t size = file.Size();
  const int64_t block_bytes = BlockBytes();
  // Empty records, scrambled.
  const std::vector<uint8_t> empty(static_cast<size_t>(block_bytes), kScrambleByte);
  for (int32_t block : entry.blocks) {
    const int64_t offset = static_cast<int64_t>(block) * block_bytes;
    if (offset >= size) continue;  // nothing stored there; never grow the file
    // A failed block is logged and the loop goes on to the remaining ones.
    if (!file.Seek(offset) || !file.WriteAll(empty)) {
      GetDebugLog().Log3("ClearCode", file.error(), data_path_);
    }
  }
  file.Close();
  SaveIndex();
}

// Binary search over the sorted index. With codes 1, 5 and 9, looking for 7 stops at position 2
// and gives -1, or inserts there and gives 2. A position holds only until the next insertion or
// reload, so callers keep the lock while they use it. An inserted entry reaches the file only
// through SaveIndex.
int TBlockFileDataManager::FindCode(int32_t code, bool insert) {
  std::lock_guard<CriticalSection> hold(*lock_);
  auto it = std::lower_bound(index_.begin(), index_.end(), code,
                             [](const TFileIndexBlock& e, int32_t c) { return e.code < c; });
  // Taken before the insertion, which invalidates the iterator.
  const int pos = static_cast<int>(it - index_.begin());
  if (it != index_.end() && it->code == code) return pos;
  if (!insert) return -1;
  TFileIndexBlock entry;
  entry.code = code;
  index_.insert(it, std::move(entry));
  return pos;
}

TFileIndexBlockArray TBlockFileDataManager::IndexCopy() const {
  std::lock_guard<CriticalSection> hold(*lock_);
  return index_;
}

int32_t TBlockFileDataManager::NextFreeBlock() const {
  std::lock_guard<CriticalSection> hold(*lock_);
  return next_free_block_;
}

// ---- the nine stores ---------------------------------------------------------------

TOrgFileDataManager::TOrgFileDataManager() : TBlockFileDataManager("Data/Base.idx", 48, "Data/Base.dat") {}
// The record size fixes where each block lies: 32 bytes give blocks of 6400 bytes. It must match
// the existing data file, as neither file records it.
TZxFileDataManager::TZxFileDataManager() : TBlockFileDataManager("Data/Zx.idx", 32, "Data/Zx.dat") {}
TDxFileDataManager::TDxFileDataManager() : TBlockFileDataManager("Data/Dx.idx", 32, "Data/Dx.dat") {}
TFyFileDataManager::TFyFileDataManager() : TBlockFileDataManager("Data/Fy.idx", 16, "Data/Fy.dat") {}
TLevelFileDataManager::TLevelFileDataManager() : TBlockFileDataManager("Data/Yj.idx", 32, "Data/Yj.dat") {}
TDywqFileDataManager::TDywqFileDataManager(std::string_view index_path, std::string_view data_path)
    : TBlockFileDataManager(index_path, 16, data_path) {}
TBsFileDataManager::TBsFileDataManager() : TBlockFileDataManager("Data/Bs.idx", 88, "Data/Bs.dat") {}

// Replacing a slot destroys the store it held, so pointers obtained earlier from GetBlockStore
// become invalid.
void InitBlockStores() {
  auto& s = Stores();
  s[0] = std::make_unique<TOrgFileDataManager>();
  s[1] = std::make_unique<TZxFileDataManager>();
  s[2] = std::make_unique<TDxFileDataManager>();
  s[3] = std::make_unique<TFyFileDataManager>();
  s[4] = std::make_unique<TLevelFileDataManager>();
  s[5] = std::make_unique<TDywqFileDataManager>("Data/Dywq.idx", "Data/Dywq.dat");
  s[6] = std::make_unique<TDywqFileDataManager>("Data/Dywqw.idx", "Data/Dywqw.dat");
  s[7] = std::make_unique<TDywqFileDataManager>("Data/Dywqm.idx", "Data/Dywqm.dat");
  s[8] = std::make_unique<TBsFileDataManager>();
}

void FreeBlockStores() {
  for (auto& store : Stores()) store.reset();
}

// The table keeps ownership of the returned store. Kinds are matched by search because they are
// not slot numbers: kind 10 is found in slot 6, kind 8 in slot 8.
TBlockFileDataManager* GetBlockStore(int kind) {
  const auto& s = Stores();
  for (size_t i = 0; i < std::size(kStoreKinds); ++i) {
    if (kStoreKinds[i] == kind) return s[i].get();
  }
  return nullptr;
}

}  // namespace qa
