#include "quote/SaveThread.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/Globals.h"
#include "core/files/DataPaths.h"
#include "core/files/HistoryFiles.h"
#include "core/files/HistoryMerge.h"
#include "platform/Clock.h"
#include "platform/Conventions.h"
#include "platform/Files.h"
#include "tests/support/TempDir.h"

namespace qa {
namespace {

// Counts the passes of a save thread; a pass can be held at a gate.
struct Passes {
  std::mutex mu;
  std::condition_variable cv;
  int started = 0;
  int finished = 0;
  bool hold = false;

  std::function<void()> Body(std::function<void()> work = {}) {
    return [this, work] {
      std::unique_lock<std::mutex> lock(mu);
      ++started;
      cv.notify_all();
      cv.wait(lock, [this] { return !hold; });
      lock.unlock();
      if (work) work();
      lock.lock();
      ++finished;
      cv.notify_all();
    };
  }
  template <class Pred>
  bool WaitUntil(Pred pred) {
    std::unique_lock<std::mutex> lock(mu);
    return cv.wait_for(lock, std::chrono::seconds(60), pred);
  }
  void Release() {
    std::lock_guard<std::mutex> lock(mu);
    hold = false;
    cv.notify_all();
  }
  int Finished() {
    std::lock_guard<std::mutex> lock(mu);
    return finished;
  }
};

class SaveThreadTest : public ::testing::Test {
 protected:
  SaveThreadTest() {
    thread_.SetStopEvent(&stop_);
    thread_.SetStopPollMs(1);
    thread_.SetPassBody(passes_.Body());
  }

  FakeClock clock_{45000.5};  // the pause after a pass advances it
  ScopedClock scoped_{clock_};
  SyncEvent stop_{/*manual_reset=*/true, /*initially_set=*/false};
  Passes passes_;
  TSaveStockData thread_;
};

TEST_F(SaveThreadTest, SignalWhileIdleRunsOnePass) {
  ASSERT_TRUE(thread_.Start());
  thread_.SetSignal(true);
  ASSERT_TRUE(passes_.WaitUntil([&] { return passes_.finished == 1; }));
  stop_.Set();
  thread_.Join();
  EXPECT_EQ(passes_.Finished(), 1);
  EXPECT_FALSE(thread_.IsSignalled());
  EXPECT_FALSE(thread_.Busy());
}

TEST_F(SaveThreadTest, SignalsDuringAPassMakeExactlyOneMore) {
  passes_.hold = true;
  ASSERT_TRUE(thread_.Start());
  thread_.SetSignal(true);
  ASSERT_TRUE(passes_.WaitUntil([&] { return passes_.started == 1; }));
  EXPECT_TRUE(thread_.Busy());
  EXPECT_FALSE(thread_.IsSignalled());  // reset at the start of the pass
  thread_.SetSignal(true);
  thread_.SetSignal(true);
  EXPECT_TRUE(thread_.IsSignalled());
  passes_.Release();
  ASSERT_TRUE(passes_.WaitUntil([&] { return passes_.finished == 2; }));
  thread_.Stop();
  thread_.Join();
  EXPECT_EQ(passes_.Finished(), 2);
}

// The wait window's question: from the signal until its pass has ended the
// thread reports pending work, also in the moment it takes the signal.
TEST_F(SaveThreadTest, WorkStaysPendingFromTheSignalToTheEndOfItsPass) {
  ASSERT_TRUE(thread_.Start());
  for (int i = 1; i <= 300; ++i) {
    thread_.SetSignal(true);
    while (thread_.WorkPending()) std::this_thread::yield();
    ASSERT_EQ(passes_.Finished(), i) << "no work pending before the pass of signal " << i << " ended";
  }
  thread_.Stop();
  thread_.Join();
}

TEST_F(SaveThreadTest, SignalBeforeStartIsNotLost) {
  thread_.SetSignal(true);
  ASSERT_TRUE(thread_.Start());
  ASSERT_TRUE(passes_.WaitUntil([&] { return passes_.finished == 1; }));
}

TEST_F(SaveThreadTest, StopEventWhileIdleEndsWithoutAPass) {
  ASSERT_TRUE(thread_.Start());
  stop_.Set();
  thread_.Join();
  EXPECT_TRUE(thread_.Finished());
  EXPECT_EQ(passes_.Finished(), 0);
}

TEST_F(SaveThreadTest, StopEventDuringAPassLetsItFinish) {
  passes_.hold = true;
  ASSERT_TRUE(thread_.Start());
  thread_.SetSignal(true);
  ASSERT_TRUE(passes_.WaitUntil([&] { return passes_.started == 1; }));
  stop_.Set();
  thread_.SetSignal(true);  // the stop event wins over this signal
  passes_.Release();
  thread_.Join();
  EXPECT_EQ(passes_.Finished(), 1);
}

// The save thread merges downloads while the GUI thread merge-saves single
// replies of the same stock and appends new downloads: nothing is lost.
TEST(SaveThreadConcurrencyTest, MergingBesideGuiMergeSavesLosesNothing) {
  using Org = RDataRecords_STK_ORG_K;
  test::TempDir dir(/*as_program_dir=*/true);
  FakeClock clock(conv::EncodeDate(2024, 6, 15));
  ScopedClock scoped(clock);
  const auto org = [](int32_t code, int32_t date) {
    Org r{};
    r.code = code;
    r.date = date;
    r.base.close = date % 100000 + code % 1000;
    r.base.volume = 1;
    return r;
  };
  // Small enough to stay quick: every whole-file write is synced to disk.
  constexpr int kStocks = 8;
  constexpr int32_t kShared = 600000;
  const auto codes = [&] {
    std::vector<int32_t> c = {kShared};
    for (int i = 1; i < kStocks; ++i) c.push_back(i);
    return c;
  }();
  const auto download = [&](int32_t date) {
    std::vector<Org> recs;
    for (int32_t code : codes) recs.push_back(org(code, date));
    return recs;
  };
  // Weekday i counted from the year's first Monday (the exchanges' bars
  // never fall on a weekend).
  const auto day_of = [](int year, int i) {
    TDateTime monday = conv::EncodeDate(year, 1, 1);
    while (conv::DayOfWeek(monday) != 2) monday += 1;
    return conv::DateToYmd(monday + i / 5 * 7 + i % 5);
  };
  // Downloads waiting before the thread starts: 520 dates (two batches),
  // written as plain files.
  std::vector<int32_t> download_dates;
  std::string list;
  for (int i = 0; i < 520; ++i) {
    const int32_t date = day_of(2000, i);
    download_dates.push_back(date);
    std::string bytes;
    ASSERT_TRUE(ScrambleKRecords<Org>(download(date), bytes));
    dir.Write("History/" + std::to_string(date) + ".org", "QABASE" + bytes);
    list += std::to_string(date) + ".org\n";
  }
  dir.Write("History/DownDate.txt", list);

  Passes passes;
  TSaveStockData thread;
  thread.SetPassBody(passes.Body([] { (void)MergeDownloadedHistory(GlobalDataLock()); }));
  ASSERT_TRUE(thread.Start());
  thread.SetSignal(true);

  // Meanwhile the GUI thread saves single replies of the shared stock and
  // receives more downloads, signalling the thread after each.
  std::vector<int32_t> gui_dates;
  THistoryReplyTargets targets;  // no view open, no stocks loaded
  for (int i = 0; i < 60; ++i) {
    const int32_t date = day_of(1991, i);
    gui_dates.push_back(date);
    ASSERT_EQ(RouteHistoryReply<Org>(1, 0, std::vector{org(kShared, date)}, targets), THistoryRoute::kOneStock);
    if (i % 10 == 0) {
      const int32_t late = day_of(2010, i);
      download_dates.push_back(late);
      ASSERT_EQ(RouteHistoryReply<Org>(1, 1, download(late), targets), THistoryRoute::kDateFile);
      thread.SetSignal(true);
    }
  }
  // Wait for the pending list to be consumed (each signal makes a pass).
  ASSERT_TRUE(passes.WaitUntil([&] {
    return !FileExists(GetDownDateFileName()) && !thread.IsSignalled() && passes.started == passes.finished;
  }));
  thread.Stop();
  thread.Join();

  std::vector<Org> recs;
  ASSERT_TRUE(ReadStkKFile(GetStkFileNameOfCode(1, kShared), recs));
  EXPECT_EQ(recs.size(), download_dates.size() + gui_dates.size());
  for (const Org& r : recs) EXPECT_EQ(r.base.close, org(kShared, r.date).base.close);
  for (int i = 1; i < kStocks; ++i) {
    ASSERT_TRUE(ReadStkKFile(GetStkFileNameOfCode(1, i), recs));
    EXPECT_EQ(recs.size(), download_dates.size()) << i;
  }
}

}  // namespace
}  // namespace qa
