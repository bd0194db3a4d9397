/*
 * Tests a store that keeps each stock's records in fixed-size blocks of one data file, with an
 * index file listing the blocks of each code. The helpers build both files byte by byte, so
 * damaged or inconsistent ones can be made as easily as good ones. A store opened on them is then
 * read, cleared or reloaded, and the tests compare records, file bytes, log text and errors. The
 * fixture makes its temporary directory the program directory, where the store looks for its Data
 * files.
 */
#include "core/files/BlockStore.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Log.h"
#include "core/files/HistoryFiles.h"
#include "platform/Clock.h"
#include "platform/Coding.h"
#include "platform/Files.h"
#include "tests/support/TempDir.h"

namespace qa {
namespace {

constexpr int32_t kR = 48;  // base records
constexpr int32_t kBlock = TBlockFileDataManager::kRecordsPerBlock;

// The order of blocks matters: record j lies in entry j / kBlock of this list, not in the block
// with that number.
struct Entry {
  int32_t code;
  int32_t count;
  std::vector<int32_t> blocks;
};

// An entry is three int32 values, code, record count and block count, followed by one int32 per
// block. An entry without blocks is thus 12 bytes.
std::string IndexBytes(const std::vector<Entry>& entries) {
  std::string s;
  ByteWriter w(s);
  for (const Entry& e : entries) {
    w.PutI32(e.code);
    w.PutI32(e.count);
    w.PutI32(static_cast<int32_t>(e.blocks.size()));
    for (int32_t b : e.blocks) w.PutI32(b);
  }
  return s;
}

// Record j of a stock: its code, then the int32 j, then bytes of j; stored scrambled.
void PutRecord(std::string& data, int32_t block, int32_t slot, int32_t code, int32_t j) {
  // The filler changes with j, so a record read from the wrong slot differs in its later bytes
  // too.
  std::string rec(kR, static_cast<char>(j & 0x7f));
  std::memcpy(rec.data(), &code, 4);
  std::memcpy(rec.data() + 4, &j, 4);
  // XOR with one fixed byte undoes itself, so the same step turns the stored bytes back.
  for (char& c : rec) c = static_cast<char>(static_cast<uint8_t>(c) ^ kScrambleByte);
  const size_t at = static_cast<size_t>((block * kBlock + slot) * kR);
  if (at >= data.size()) return;  // a block past the end of the data file
  data.replace(static_cast<size_t>((block * kBlock + slot) * kR), kR, rec);
}

// Writes Data/Base.idx and Data/Base.dat of `blocks` blocks (empty slots
// scrambled zeros) with each entry's records laid into its blocks.
void WriteStore(const test::TempDir& dir, const std::vector<Entry>& entries, int32_t blocks) {
  // A zero byte XORed with the scramble byte is the scramble byte itself, so this fill stands for
  // empty records.
  std::string data(static_cast<size_t>(blocks * kBlock * kR), static_cast<char>(kScrambleByte));
  for (const Entry& e : entries) {
    // Also stops at the end of the block list, since some entries claim far more records than
    // their blocks can hold.
    for (int32_t j = 0; j < e.count && j / kBlock < static_cast<int32_t>(e.blocks.size()); ++j) {
      PutRecord(data, e.blocks[static_cast<size_t>(j / kBlock)], j % kBlock, e.code, j);
    }
  }
  dir.Write("Data/Base.dat", data);
  dir.Write("Data/Base.idx", IndexBytes(entries));
}

class BlockStoreTest : public ::testing::Test {
 protected:
  std::string LogText() const { return dir_.Read(ExtractFileName(ProgramLogPath())); }

  // Members are built in this order and destroyed in reverse: the directory exists before the
  // clock is installed, and clock_ outlives scoped_, which refers to it.
  test::TempDir dir_{/*as_program_dir=*/true};
  FakeClock clock_;
  ScopedClock scoped_{clock_};
};

TEST_F(BlockStoreTest, RecordsAreReadBlockByBlockInListOrder) {
  // The blocks 7, 2, 9 are deliberately unsorted: reading them in file order would return the
  // records of block 2 first and fail the check on j.
  WriteStore(dir_, {{1, 150, {0}}, {600000, 450, {7, 2, 9}}}, 10);
  TOrgFileDataManager store;
  EXPECT_EQ(store.NextFreeBlock(), 4);
  std::vector<uint8_t> out;
  ASSERT_EQ(store.ReadRecords(600000, out), 450);
  ASSERT_EQ(out.size(), 450u * kR);
  for (int32_t j = 0; j < 450; ++j) {
    ASSERT_EQ(DecodeInt32(&out[static_cast<size_t>(j * kR)]), 600000) << j;
    // The second int32 is the record's own number, so it proves the order across block borders as
    // well as the offset.
    ASSERT_EQ(DecodeInt32(&out[static_cast<size_t>(j * kR + 4)]), j) << j;
  }
  ASSERT_EQ(store.ReadRecords(1, out), 150);
  EXPECT_EQ(store.ReadRecords(2, out), 0);  // not in the index
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(store.FindCode(2, false), -1);
}

TEST_F(BlockStoreTest, ClearingACodeZeroesItsBlocksAndKeepsThem) {
  WriteStore(dir_, {{1, 150, {0}}, {600000, 450, {7, 2, 9}}}, 10);
  const std::string data_before = dir_.Read("Data/Base.dat");
  {
    // The store is gone at the end of this block, so the comparison below sees the files in their
    // final state.
    TOrgFileDataManager store;
    store.ClearCode(600000);
    std::vector<uint8_t> out;
    EXPECT_EQ(store.ReadRecords(600000, out), 0);
    EXPECT_EQ(store.ReadRecords(1, out), 150);
    store.ClearCode(12345);  // absent: nothing
  }
  const std::string data = dir_.Read("Data/Base.dat");
  ASSERT_EQ(data.size(), data_before.size());
  const size_t block_bytes = static_cast<size_t>(kBlock * kR);
  for (int32_t b = 0; b < 10; ++b) {
    const std::string block = data.substr(static_cast<size_t>(b) * block_bytes, block_bytes);
    if (b == 7 || b == 2 || b == 9) {
      // The whole block is blanked, including the slots beyond the last record in block 9.
      EXPECT_EQ(block, std::string(block_bytes, static_cast<char>(kScrambleByte))) << b;
    } else {
      EXPECT_EQ(block, data_before.substr(static_cast<size_t>(b) * block_bytes, block_bytes)) << b;
    }
  }
  // The saved index keeps the blocks with a count of 0.
  EXPECT_EQ(dir_.Read("Data/Base.idx"), IndexBytes({{1, 150, {0}}, {600000, 0, {7, 2, 9}}}));
}

TEST_F(BlockStoreTest, ClearingNeverGrowsTheDataFile) {
  // The index names block 500000 while the data file has just one, so blanking it at its offset
  // would stretch the file enormously.
  WriteStore(dir_, {{1, 10, {0, 500000}}}, 1);
  const int64_t size = FileSize(ProgramPath("Data/Base.dat"));
  TOrgFileDataManager store;
  store.ClearCode(1);
  EXPECT_EQ(FileSize(ProgramPath("Data/Base.dat")), size);
}

TEST_F(BlockStoreTest, CountsBeyondTheBlocksRaiseTheStoreError) {
  const std::string error = "索引块数小于记录数：" + ProgramPath("Data/Base.idx");
  struct Case {
    const char* name;
    Entry entry;
  };
  // In the third case the index agrees with itself, but block 3 lies beyond a data file of two
  // blocks; the same error is expected.
  const Case cases[] = {
      {"450 records in two blocks", {5, 450, {0, 1}}},
      {"count far beyond the blocks", {5, 0x7fffffff, {0}}},
      {"blocks past the end of the data file", {5, 300, {0, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteStore(dir_, {c.entry}, 2);
    // Opening succeeds with such an entry: the mismatch comes to light only when its records are
    // read.
    TOrgFileDataManager store;
    std::vector<uint8_t> out;
    try {
      (void)store.ReadRecords(5, out);
      ADD_FAILURE() << "no error";
    } catch (const TFileDataError& e) {
      EXPECT_EQ(e.what(), error);
    }
    // A failed read must leave no partial records behind, even though the first block could be
    // read.
    EXPECT_TRUE(out.empty());
  }
}

TEST_F(BlockStoreTest, SmallAndMissingFiles) {
  {
    TOrgFileDataManager store;  // no files: an empty store
    std::vector<uint8_t> out;
    EXPECT_EQ(store.ReadRecords(1, out), 0);
    EXPECT_TRUE(store.IndexCopy().empty());
  }
  // One entry of 12 bytes, no blocks, no records; a torn tail is ignored.
  dir_.Write("Data/Base.idx", IndexBytes({{7, 0, {}}}) + "xyz");
  TOrgFileDataManager store;
  ASSERT_EQ(store.IndexCopy().size(), 1u);
  EXPECT_EQ(store.FindCode(7, false), 0);
  std::vector<uint8_t> out;
  EXPECT_EQ(store.ReadRecords(7, out), 0);
  // Insert keeps the order.
  EXPECT_EQ(store.FindCode(3, true), 0);
  EXPECT_EQ(store.FindCode(9, true), 2);
  // Code 7 moved from 0 to 1 when 3 went in ahead of it, so a position is good only until the next
  // insertion.
  EXPECT_EQ(store.FindCode(7, false), 1);
}

TEST_F(BlockStoreTest, DamagedIndexIsLoggedAndTheStoreStartsEmpty) {
  const std::string error = "索引文件错误：" + ProgramPath("Data/Base.idx");
  struct Case {
    const char* name;
    std::string index;
  };
  // The header promises three blocks; cutting the last four bytes leaves two.
  const std::string short_list = IndexBytes({{1, 10, {0, 1, 2}}});
  // Offset 8 is the third int32 of the entry, its block count, overwritten with 0x7fffffff in
  // little-endian order. Trusting that number before checking the file's size would ask for
  // gigabytes.
  const Case cases[] = {
      {"block list cut short", short_list.substr(0, short_list.size() - 4)},
      {"block count far beyond the file", IndexBytes({{1, 10, {}}}).replace(8, 4, "\xff\xff\xff\x7f")},
      {"negative count", IndexBytes({{1, -1, {0}}})},
      {"negative block", IndexBytes({{1, 10, {-3}}})},
      {"codes out of order", IndexBytes({{5, 1, {0}}, {4, 1, {1}}})},
      {"a block listed twice", IndexBytes({{4, 1, {0}}, {5, 1, {0}}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir_.Write("Data/Base.idx", c.index);
    TOrgFileDataManager store;  // start-up goes on
    EXPECT_TRUE(store.IndexCopy().empty());
    EXPECT_NE(LogText().find(error), std::string::npos);
    try {
      // An explicit load throws the error that the constructor only logs, and the store stays
      // empty afterwards.
      store.LoadIndex();
      ADD_FAILURE() << "no error";
    } catch (const TFileDataError& e) {
      EXPECT_EQ(e.what(), error);
    }
    EXPECT_TRUE(store.IndexCopy().empty());
  }
}

TEST_F(BlockStoreTest, ProcessWideStoresByKind) {
  InitBlockStores();
  const std::pair<int, std::string> stores[] = {{1, "Data/Base.dat"}, {2, "Data/Zx.dat"},   {3, "Data/Dx.dat"},
                                                {4, "Data/Fy.dat"},   {5, "Data/Yj.dat"},   {6, "Data/Dywq.dat"},
                                                {10, "Data/Dywqw.dat"}, {11, "Data/Dywqm.dat"}, {8, "Data/Bs.dat"}};
  for (const auto& [kind, path] : stores) {
    ASSERT_NE(GetBlockStore(kind), nullptr) << kind;
    EXPECT_EQ(GetBlockStore(kind)->DataPath(), ProgramPath(path));
    // Ties the store's record size to the history files' size for the same kind, since both
    // describe the same records.
    EXPECT_EQ(static_cast<size_t>(GetBlockStore(kind)->RecordSize()), HistoryRecordSize(kind));
  }
  // A kind without a store gives a null pointer, and so does any kind asked for here after
  // FreeBlockStores.
  EXPECT_EQ(GetBlockStore(7), nullptr);
  FreeBlockStores();
  EXPECT_EQ(GetBlockStore(1), nullptr);
}

}  // namespace
}  // namespace qa
