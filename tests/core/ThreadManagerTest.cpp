#include "core/ThreadManager.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace qa {
namespace {

// Shared state of the items of one test: what ran, on which thread, and a
// gate that holds an item until the test opens it. Waits are bounded so that
// a fault fails the test instead of hanging it.
struct Board {
  std::mutex mu;
  std::condition_variable cv;
  std::vector<int> ran;
  std::vector<std::thread::id> threads;
  int destroyed = 0;
  int entered_gate = 0;
  bool gate_open = false;

  template <class Pred>
  bool WaitUntil(Pred pred) {
    std::unique_lock<std::mutex> lock(mu);
    return cv.wait_for(lock, std::chrono::seconds(30), pred);
  }
  void Open() {
    std::lock_guard<std::mutex> lock(mu);
    gate_open = true;
    cv.notify_all();
  }
};

class Item : public TThreadItem {
 public:
  Item(Board& board, int id, bool owned, bool gated = false)
      : board_(board), id_(id), owned_(owned), gated_(gated) {}
  ~Item() override {
    std::lock_guard<std::mutex> lock(board_.mu);
    ++board_.destroyed;
  }
  bool FreeAfterRun() const override { return owned_; }
  bool IsEqual(const TThreadItem& other) const override {
    const auto* o = dynamic_cast<const Item*>(&other);
    return o != nullptr && o->id_ == id_;
  }
  void Run() override {
    std::unique_lock<std::mutex> lock(board_.mu);
    if (gated_) {
      ++board_.entered_gate;
      board_.cv.notify_all();
      board_.cv.wait(lock, [this] { return board_.gate_open; });
    }
    board_.ran.push_back(id_);
    board_.threads.push_back(std::this_thread::get_id());
    board_.cv.notify_all();
    if (id_ < 0) throw std::runtime_error("item failure");
  }

 private:
  Board& board_;
  int id_;
  bool owned_;
  bool gated_;
};

TEST(ThreadManagerTest, ItemsRunInOrderOnOneWorkerThread) {
  Board board;
  {
    TThreadManager_XM manager;
    manager.CreateThreads(1);
    TThreadEx_XM* thread = manager.GetThread(0);
    ASSERT_NE(thread, nullptr);
    for (int i = 0; i < 50; ++i) ASSERT_TRUE(thread->AddItem(new Item(board, i % 7 == 3 ? -i : i, true), false));
    ASSERT_TRUE(board.WaitUntil([&] { return board.ran.size() == 50; }));
    ASSERT_TRUE(board.WaitUntil([&] { return board.destroyed == 50; }));  // owned items are freed
    for (int i = 0; i < 50; ++i) EXPECT_EQ(board.ran[static_cast<size_t>(i)], i % 7 == 3 ? -i : i);
    for (const auto& id : board.threads) EXPECT_EQ(id, board.threads.front());
    EXPECT_NE(board.threads.front(), std::this_thread::get_id());
  }
}

TEST(ThreadManagerTest, UniqueAddRefusesAnEqualQueuedItem) {
  Board board;
  TThreadManager_XM manager;
  manager.CreateThreads(1);
  TThreadEx_XM* thread = manager.GetThread(0);
  Item gate(board, 0, false, true);
  Item a(board, 1, false);
  Item a_again(board, 1, false);
  ASSERT_TRUE(thread->AddItem(&gate, true));
  ASSERT_TRUE(board.WaitUntil([&] { return board.entered_gate == 1; }));  // the worker is held
  EXPECT_TRUE(thread->AddItem(&a, true));
  EXPECT_FALSE(thread->AddItem(&a_again, true));
  EXPECT_EQ(thread->QueueCount(), 1);
  EXPECT_TRUE(thread->ContainsItem(a_again));
  EXPECT_TRUE(thread->Busy());
  EXPECT_TRUE(thread->AddItem(&a_again, false));
  EXPECT_FALSE(thread->AddItem(nullptr, false));
  board.Open();
  ASSERT_TRUE(board.WaitUntil([&] { return board.ran.size() == 3; }));
  EXPECT_EQ(board.ran, (std::vector<int>{0, 1, 1}));
  // Items kept by their maker are alive after running and can be queued again.
  EXPECT_EQ(board.destroyed, 0);
  EXPECT_TRUE(thread->AddItem(&a, true));
  ASSERT_TRUE(board.WaitUntil([&] { return board.ran.size() == 4; }));
  manager.StopAll();
  EXPECT_FALSE(thread->Busy());
}

TEST(ThreadManagerTest, GetThreadAnswersByIndexAndNoneAfterTheEnd) {
  TThreadManager_XM empty;
  empty.CreateThreads(0);
  EXPECT_EQ(empty.ThreadCount(), 0);
  EXPECT_EQ(empty.GetThread(0), nullptr);
  empty.StopAll();  // returns at once

  TThreadManager_XM manager;
  manager.CreateThreads(1);
  TThreadEx_XM* first = manager.GetThread(0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(manager.GetThread(5), first);
  EXPECT_EQ(manager.GetThread(-1), first);
  manager.StopAll();
  EXPECT_EQ(manager.GetThread(0), nullptr);
  TThreadEx other;
  manager.ThreadEnded(other);  // not ours: nothing
}

TEST(ThreadManagerTest, StopAllGivesUpOnAStuckItemAndLeavesTheQueueUnrun) {
  Board board;
  auto manager = std::make_unique<TThreadManager_XM>();
  manager->CreateThreads(1);
  manager->SetStopWait(3, 1);
  TThreadEx_XM* thread = manager->GetThread(0);
  ASSERT_TRUE(thread->AddItem(new Item(board, 1, true, true), false));
  ASSERT_TRUE(board.WaitUntil([&] { return board.entered_gate == 1; }));
  ASSERT_TRUE(thread->AddItem(new Item(board, 2, true), false));
  ASSERT_TRUE(thread->AddItem(new Item(board, 3, true), false));

  manager->StopAll();                        // returns after its limit
  EXPECT_EQ(manager->GetThread(0), thread);  // still running the stuck item
  board.Open();
  manager.reset();  // joins the thread once the item returns
  EXPECT_EQ(board.ran, std::vector<int>{1});  // the stop came before the queued items
  EXPECT_EQ(board.destroyed, 3);              // owned items are freed run or not
}

// A plain worker that counts its passes; the first pass waits at a gate.
class CountingThread : public TThreadEx {
 public:
  explicit CountingThread(Board& board) : board_(board) {}
  ~CountingThread() override { StopAndJoin(); }

 protected:
  void DoWork() override {
    TThreadEx::DoWork();
    std::unique_lock<std::mutex> lock(board_.mu);
    board_.ran.push_back(static_cast<int>(board_.ran.size()));
    ++board_.entered_gate;
    board_.cv.notify_all();
    board_.cv.wait(lock, [this] { return board_.gate_open; });
  }

 private:
  Board& board_;
};

TEST(ThreadManagerTest, WakeUpsDuringAPassMakeOneMorePass) {
  Board board;
  CountingThread thread(board);
  bool done = false;
  thread.SetOnDone([&](TThreadEx&) { done = true; });
  ASSERT_TRUE(thread.Start());
  thread.Wake(true);
  ASSERT_TRUE(board.WaitUntil([&] { return board.entered_gate == 1; }));
  thread.Wake(true);
  thread.Wake(true);
  board.Open();
  ASSERT_TRUE(board.WaitUntil([&] { return board.ran.size() == 2; }));
  thread.Stop();
  thread.Join();
  EXPECT_EQ(board.ran.size(), 2u);
  EXPECT_TRUE(done);
  EXPECT_GT(thread.LastWork(), 0.0);
}

}  // namespace
}  // namespace qa
