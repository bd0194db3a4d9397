#include "core/ThreadManager.h"

#include <exception>

#include "platform/Clock.h"

namespace qa {

// ---- TThreadEx ---------------------------------------------------------------------

TThreadEx::TThreadEx() = default;

TThreadEx::~TThreadEx() {
  StopAndJoin();
  if (on_destroy_) on_destroy_(*this);
}

void TThreadEx::Wake(bool signal) {
  if (signal) {
    wake_.Set();
  } else {
    wake_.Reset();
  }
}

void TThreadEx::Stop() {
  RequestStop();
  wake_.Set();
}

void TThreadEx::StopAndJoin() {
  Stop();
  Join();
}

void TThreadEx::Execute() {
  while (!StopRequested()) {
    if (!wake_.WaitFor(-1)) break;
    // Reset before the pass: a wake-up that arrives during it leaves the
    // event set, and one more pass follows.
    wake_.Reset();
    if (StopRequested()) break;
    DoWork();
  }
  if (on_done_) on_done_(*this);
}

void TThreadEx::DoWork() { last_work_.store(Now(), std::memory_order_release); }

// ---- TThreadEx_XM ------------------------------------------------------------------

TThreadEx_XM::~TThreadEx_XM() {
  StopAndJoin();
  std::deque<TThreadItem*> rest;
  {
    std::lock_guard<std::mutex> lock(mu_);
    rest.swap(queue_);
  }
  for (TThreadItem* item : rest) Release(item, item->FreeAfterRun());
}

void TThreadEx_XM::Release(TThreadItem* item, bool owned) {
  if (!owned) return;
  try {
    delete item;
  } catch (...) {
    // A failing destructor must not end the worker.
  }
}

bool TThreadEx_XM::AddItem(TThreadItem* item, bool unique) {
  if (item == nullptr) return false;
  try {
    std::lock_guard<std::mutex> lock(mu_);
    if (unique) {
      for (const TThreadItem* queued : queue_) {
        if (queued->IsEqual(*item)) return false;
      }
    }
    queue_.push_back(item);
  } catch (...) {
    return false;
  }
  Wake(true);
  return true;
}

bool TThreadEx_XM::ContainsItem(const TThreadItem& item) const {
  std::lock_guard<std::mutex> lock(mu_);
  for (const TThreadItem* queued : queue_) {
    if (queued->IsEqual(item)) return true;
  }
  return false;
}

int TThreadEx_XM::QueueCount() const {
  std::lock_guard<std::mutex> lock(mu_);
  return static_cast<int>(queue_.size());
}

void TThreadEx_XM::DoWork() {
  struct ClearBusy {
    std::atomic<bool>& busy;
    ~ClearBusy() { busy.store(false, std::memory_order_release); }
  } clear_busy{busy_};

  while (!StopRequested()) {
    TThreadItem* item = nullptr;
    {
      // Taking an item and becoming busy (or finding none and becoming idle)
      // are one step under the lock: an item is always either queued or
      // running while Busy() says so.
      std::lock_guard<std::mutex> lock(mu_);
      if (queue_.empty()) {
        busy_.store(false, std::memory_order_release);
        break;
      }
      item = queue_.front();
      queue_.pop_front();
      busy_.store(true, std::memory_order_release);
    }
    // Asked before the run: an item its maker keeps may be gone right after.
    bool owned = false;
    try {
      owned = item->FreeAfterRun();
      item->Run();
    } catch (...) {
      // An item's failure is its own; the queue goes on.
    }
    Release(item, owned);
  }
}

// ---- TThreadManager_XM -------------------------------------------------------------

TThreadManager_XM::~TThreadManager_XM() {
  StopAll();
  std::vector<std::unique_ptr<Slot>> slots;
  {
    std::lock_guard<std::mutex> lock(mu_);
    slots.swap(slots_);
  }
  // A thread that outlived StopAll's limit is still waited for: it runs an
  // item that uses objects we must not free under it.
  for (auto& slot : slots) slot->thread->Join();
}

void TThreadManager_XM::CreateThreads(int n) {
  for (int i = 0; i < n; ++i) {
    auto slot = std::make_unique<Slot>();
    slot->thread = std::make_unique<TThreadEx_XM>();
    Slot* s = slot.get();
    slot->thread->SetOnDone([s](TThreadEx&) {
      s->finished.store(true, std::memory_order_release);
      s->ended.Set();
    });
    TThreadEx_XM* thread = slot->thread.get();
    {
      std::lock_guard<std::mutex> lock(mu_);
      slots_.push_back(std::move(slot));
    }
    if (!thread->Start()) {
      s->finished.store(true, std::memory_order_release);
      s->ended.Set();
    }
  }
}

TThreadEx_XM* TThreadManager_XM::GetThread(int index) const {
  std::lock_guard<std::mutex> lock(mu_);
  if (slots_.empty()) return nullptr;
  if (index < 0 || index >= static_cast<int>(slots_.size())) index = 0;
  const Slot& slot = *slots_[static_cast<size_t>(index)];
  return slot.finished.load(std::memory_order_acquire) ? nullptr : slot.thread.get();
}

int TThreadManager_XM::ThreadCount() const {
  std::lock_guard<std::mutex> lock(mu_);
  return static_cast<int>(slots_.size());
}

void TThreadManager_XM::StopAll() {
  std::vector<Slot*> slots;
  {
    std::lock_guard<std::mutex> lock(mu_);
    for (const auto& s : slots_) slots.push_back(s.get());
  }
  for (Slot* s : slots) {
    if (!s->finished.load(std::memory_order_acquire)) s->thread->Stop();
  }
  for (Slot* s : slots) {
    for (int i = 0; i < stop_polls_ && !s->finished.load(std::memory_order_acquire); ++i) {
      (void)s->ended.WaitFor(stop_poll_ms_);
    }
    if (s->finished.load(std::memory_order_acquire)) s->thread->Join();
  }
}

void TThreadManager_XM::ThreadEnded(const TThreadEx& thread) {
  Slot* s = FindSlot(thread);
  if (s == nullptr) return;
  s->finished.store(true, std::memory_order_release);
  s->ended.Set();
}

void TThreadManager_XM::SetStopWait(int polls, int poll_ms) {
  stop_polls_ = polls;
  stop_poll_ms_ = poll_ms;
}

TThreadManager_XM::Slot* TThreadManager_XM::FindSlot(const TThreadEx& thread) const {
  std::lock_guard<std::mutex> lock(mu_);
  for (const auto& s : slots_) {
    if (s->thread.get() == &thread) return s.get();
  }
  return nullptr;
}

TThreadManager_XM& GetThreadManager() {
  static TThreadManager_XM manager;
  static std::once_flag made;
  std::call_once(made, [] { manager.CreateThreads(1); });
  return manager;
}

}  // namespace qa
