// Block stores: the history of one data kind for every stock in one pair of
// large files under Data/.
//
// Index file (".idx"), no header: entries in ascending code order, each
//   code (int32), record count N (int32), block count K (int32), then K block
//   numbers (int32) in the order the stock's records fill them.
// Data file (".dat"): blocks of 200 records of R bytes; block b starts at
//   byte b × 200 × R (64-bit offsets). Record j of a stock lies in its list's
//   block j / 200 at slot j % 200. Every byte is scrambled (kScrambleByte of
//   HistoryFiles.h), empty slots included.
//
// The program only reads the stores and clears a stock's records in them;
// nothing writes new records. The nine process-wide stores (kinds 1, 2, 3,
// 4, 5, 6, 10, 11 and 8) are made by InitBlockStores at start-up.
//
// Damaged input: an index whose block list is shorter than its count, with a
// negative count or block number, codes out of order or a block listed twice
// is damaged; LoadIndex raises "索引文件错误：" + index path and leaves the
// index empty, and the constructor logs that text and goes on with an empty
// store. Counts are checked against what is present before anything is
// allocated. A stock whose blocks hold fewer records than its count raises
// "索引块数小于记录数：" + index path out of ReadRecords.
//
// Threads: each store has its own lock, held by every operation, so a store
// may be used from any thread. Lock order: the global data lock first, then
// a store's lock; a store never takes the global data lock.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qa {

class CriticalSection;

// The error a store raises for a damaged index or data file; what() is the
// program's message text.
class TFileDataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// XORs every byte with the scramble byte (the twin of XorRecords).
void ScrambleBytes(uint8_t* bytes, size_t size);

// Index entry of a block store.
struct TFileIndexBlock {
  int32_t code = 0;
  int32_t count = 0;            // records
  std::vector<int32_t> blocks;  // block numbers, in fill order
};
using TFileIndexBlockArray = std::vector<TFileIndexBlock>;

class TBaseFileDataManager {
 public:
  virtual ~TBaseFileDataManager();
  TBaseFileDataManager(const TBaseFileDataManager&) = delete;
  TBaseFileDataManager& operator=(const TBaseFileDataManager&) = delete;

  virtual void SaveIndex() = 0;
  virtual void LoadIndex() = 0;
  // The number of records of the code; `out` holds them unscrambled
  // (count × RecordSize() bytes). 0 and an empty `out` when the code is not
  // in the index or the data file cannot be opened.
  virtual int32_t ReadRecords(int32_t code, std::vector<uint8_t>& out) = 0;

  const std::string& DataPath() const { return data_path_; }
  const std::string& IndexPath() const { return index_path_; }
  int32_t RecordSize() const { return record_size_; }

 protected:
  // Paths relative to the program folder.
  TBaseFileDataManager(std::string_view index_path, int32_t record_size, std::string_view data_path);

  std::unique_ptr<CriticalSection> lock_;
  std::string data_path_;
  std::string index_path_;
  int32_t record_size_;
};

class TBlockFileDataManager : public TBaseFileDataManager {
 public:
  static constexpr int32_t kRecordsPerBlock = 200;

  // Loads the index; a damaged one is logged and leaves the store empty.
  TBlockFileDataManager(std::string_view index_path, int32_t record_size, std::string_view data_path);
  ~TBlockFileDataManager() override;

  // Replaces the index by the index file's contents. Nothing when the file
  // does not exist or cannot be opened. Raises TFileDataError for a damaged
  // file (the index is then empty).
  void LoadIndex() override;
  // Rewrites the index file (atomically) from the index. Failures go to the
  // debug log.
  void SaveIndex() override;
  // Raises TFileDataError when the count exceeds what the blocks hold, or the
  // data file ends before the count is read.
  int32_t ReadRecords(int32_t code, std::vector<uint8_t>& out) override;
  // When the code is in the index: overwrites its blocks with empty records
  // (only blocks that lie inside the data file: clearing never grows it),
  // sets its count to 0 (the blocks stay assigned) and saves the index.
  // Nothing when the data file cannot be opened for writing.
  void ClearCode(int32_t code);
  // Position of the code's entry; when absent -1, or with `insert` a new
  // empty entry at its sorted place and its position.
  int FindCode(int32_t code, bool insert);

  // A copy of the index (tests, diagnostics).
  TFileIndexBlockArray IndexCopy() const;
  int32_t NextFreeBlock() const;
  int32_t BlockBytes() const { return record_size_ * kRecordsPerBlock; }

 private:
  TFileIndexBlockArray index_;
  int32_t next_free_block_ = 0;  // where a new block would go: the sum of all block counts
};

class TOrgFileDataManager final : public TBlockFileDataManager {
 public:
  TOrgFileDataManager();
};
class TZxFileDataManager final : public TBlockFileDataManager {
 public:
  TZxFileDataManager();
};
class TDxFileDataManager final : public TBlockFileDataManager {
 public:
  TDxFileDataManager();
};
class TFyFileDataManager final : public TBlockFileDataManager {
 public:
  TFyFileDataManager();
};
class TLevelFileDataManager final : public TBlockFileDataManager {
 public:
  TLevelFileDataManager();
};
// The three high/low stores share one class; the caller names the files.
class TDywqFileDataManager final : public TBlockFileDataManager {
 public:
  TDywqFileDataManager(std::string_view index_path, std::string_view data_path);
};
class TBsFileDataManager final : public TBlockFileDataManager {
 public:
  TBsFileDataManager();
};

// Makes the nine process-wide stores for the current program folder, in the
// order Base, Zx, Dx, Fy, Yj, Dywq, Dywqw, Dywqm, Bs, replacing any made
// before. REQUIRES: no other thread uses the stores meanwhile (start-up;
// tests that change the program folder).
void InitBlockStores();
// Frees the process-wide stores.
void FreeBlockStores();
// The store of a data kind (1, 2, 3, 4, 5, 6, 8, 10, 11); nullptr for other
// kinds or before InitBlockStores.
TBlockFileDataManager* GetBlockStore(int kind);

}  // namespace qa
