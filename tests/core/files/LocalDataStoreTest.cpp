#include "core/files/LocalDataStore.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Globals.h"
#include "core/Stock.h"
#include "core/StockManager.h"
#include "core/files/BlockStore.h"
#include "core/files/DataPaths.h"
#include "core/files/HistoryFiles.h"
#include "core/files/RecordFile.h"
#include "platform/Clock.h"
#include "platform/Coding.h"
#include "platform/Files.h"
#include "platform/Threads.h"
#include "tests/support/TempDir.h"

namespace qa {
namespace local_data_store_test {
namespace {

// A valid date of January 2024: day n.
constexpr int32_t D(int n) { return 20240100 + n; }

RDataRecords_STK_ORG_K Org(int32_t code, int32_t date, int32_t close) {
  RDataRecords_STK_ORG_K r{};
  r.code = code;
  r.date = date;
  r.base.close = close;
  r.base.volume = 10;
  return r;
}

// A base store holding `recs` of one stock in block 0.
void WriteBaseStore(const test::TempDir& dir, const std::vector<RDataRecords_STK_ORG_K>& recs) {
  std::string data;
  ByteWriter w(data);
  for (const auto& r : recs) r.EncodeTo(w);
  data.resize(200 * RDataRecords_STK_ORG_K::kSize, '\0');
  for (char& c : data) c = static_cast<char>(static_cast<uint8_t>(c) ^ kScrambleByte);
  dir.Write("Data/Base.dat", data);
  std::string index;
  ByteWriter iw(index);
  iw.PutI32(recs.front().code);
  iw.PutI32(static_cast<int32_t>(recs.size()));
  iw.PutI32(1);
  iw.PutI32(0);
  dir.Write("Data/Base.idx", index);
}

class LocalDataStoreTest : public ::testing::Test {
 protected:
  ~LocalDataStoreTest() override {
    SetStockDataStore(nullptr);
    FreeBlockStores();
  }

  test::TempDir dir_{/*as_program_dir=*/true};
  FakeClock clock_{45474.5};  // 2024-07-01: the test's bars are not in the future
  ScopedClock scoped_{clock_};
};

TEST_F(LocalDataStoreTest, StartUpMakesFoldersAndRegistersTheStore) {
  InitLocalDataGlobals();
  for (const char* folder : {"Data", "History", "STK", "DAY"}) EXPECT_TRUE(DirectoryExists(ProgramPath(folder)));
  EXPECT_NE(GetStockDataStore(), nullptr);
  EXPECT_NE(GetBlockStore(1), nullptr);
  EXPECT_FALSE(ProgramStopEvent().IsSet());
  EXPECT_EQ(&GlobalDataLock(), &GlobalDataLock());
}

// The history-file loader registered at start-up: the newest whole-market
// files and the per-date files reach the manager's stocks; base records of a
// code without a stock add it first (empty name, market group 0), records of
// the other kinds only reach stocks that exist.
TEST_F(LocalDataStoreTest, StartUpRegistersTheHistoryLoaderThatAddsNewCodes) {
  InitLocalDataGlobals();
  TStockManager manager;
  ASSERT_NE(manager.AddStockByCode(600000, "A", 0), nullptr);
  const RDataRecords_STK_ORG_K newest[] = {Org(600000, 20240627, 1100), Org(2, 20240627, 2100)};
  ASSERT_TRUE(WriteHistoryKFile<RDataRecords_STK_ORG_K>(GetNewestHistoryFileName(1), newest, false));
  const RDataRecords_STK_ORG_K dated[] = {Org(3, 20240621, 3000)};
  ASSERT_TRUE(WriteHistoryKFile<RDataRecords_STK_ORG_K>(GetHistoryFileName(1, "20240621"), dated, false));
  RDataRecords_STK_ZX_K zx{};
  zx.code = 4;
  zx.date = 20240621;
  ASSERT_TRUE(WriteHistoryKFile<RDataRecords_STK_ZX_K>(GetHistoryFileName(2, "20240621"), {&zx, 1}, false));

  std::lock_guard<CriticalSection> hold(GlobalDataLock());
  manager.LoadMarketHistoryFiles();
  manager.LoadDateHistoryFiles(20240621);
  struct Case {
    int32_t code;
    int32_t date;  // 0: no stock
  } cases[] = {{600000, 20240627}, {2, 20240627}, {3, 20240621}, {4, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const TStock* stock = manager.FindStockByIntCode(c.code);
    if (c.date == 0) {
      EXPECT_EQ(stock, nullptr);
      continue;
    }
    ASSERT_NE(stock, nullptr);
    ASSERT_EQ(stock->DayCount(), 1);
    EXPECT_EQ(stock->LastDay()->key_date, c.date);
  }
  EXPECT_EQ(manager.FindStockByIntCode(2)->Name(), "");
  SetHistoryFileLoader(nullptr);
}

// A process killed in the middle of whole-file rewrites leaves their
// temporary files (one of "QaStock.ini" holds the account); the next start
// removes them.
TEST_F(LocalDataStoreTest, StartUpRemovesTemporariesOfAKilledRun) {
  const std::vector<std::string> targets = {ProgramPath("QaStock.ini"), GetStkFileNameOfCode(1, 600000)};
  ASSERT_TRUE(ForceFileFolder(targets[1]));
  const pid_t child = fork();
  if (child == 0) {
    // What a rewrite has done when the kill comes: its temporary file is
    // written, the rename is not done yet.
    for (const std::string& target : targets) {
      const std::string temp = JoinPath(ExtractFileDir(target), OwnTempFileName(ExtractFileName(target)));
      const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
      if (fd < 0 || write(fd, "Password=x\n", 11) != 11) _exit(1);
    }
    raise(SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  const auto temporaries = [&] {
    size_t n = 0;
    for (const std::string& target : targets) {
      for (const auto& e : std::filesystem::directory_iterator(ExtractFileDir(target))) {
        n += OwnTempFileProcess(e.path().filename().string()) == child;
      }
    }
    return n;
  };
  ASSERT_EQ(temporaries(), 2u);
  InitLocalDataGlobals();
  EXPECT_EQ(temporaries(), 0u);
  EXPECT_NE(dir_.Read("QaStock.log").find("已删除遗留的临时文件"), std::string::npos);
}

TEST_F(LocalDataStoreTest, StockLoadsBlocksThenItsFileAndDeletesBoth) {
  WriteBaseStore(dir_, {Org(600000, D(1), 10), Org(600000, D(2), 20)});
  ASSERT_TRUE(MergeSaveStkKFile<RDataRecords_STK_ORG_K>(GetStkFileNameOfCode(1, 600000),
                                                       std::vector{Org(600000, D(2), 21), Org(600000, D(3), 30)}));
  InitLocalDataGlobals();

  TStock stock("600000", 0);
  {
    std::lock_guard<CriticalSection> hold(GlobalDataLock());
    EXPECT_TRUE(stock.LoadData(1));
  }
  ASSERT_EQ(stock.DayCount(), 3);
  EXPECT_EQ(stock.DayOfDate(D(1))->base.close, 10);
  EXPECT_EQ(stock.DayOfDate(D(2))->base.close, 21);  // same priority: the file, read second, wins
  EXPECT_EQ(stock.DayOfDate(D(3))->base.close, 30);

  {
    std::lock_guard<CriticalSection> hold(GlobalDataLock());
    stock.DeleteData(0);
  }
  EXPECT_FALSE(FileExists(GetStkFileNameOfCode(1, 600000)));
  std::vector<uint8_t> out;
  EXPECT_EQ(GetBlockStore(1)->ReadRecords(600000, out), 0);
  TStock again("600000", 0);
  std::lock_guard<CriticalSection> hold(GlobalDataLock());
  EXPECT_FALSE(again.LoadAllData());
}

}  // namespace
}  // namespace local_data_store_test
}  // namespace qa
