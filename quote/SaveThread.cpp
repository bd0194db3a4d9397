#include "quote/SaveThread.h"

#include <chrono>
#include <exception>
#include <string>

#include "core/Globals.h"
#include "core/Log.h"
#include "core/files/HistoryMerge.h"
#include "platform/Clock.h"

namespace qa {
namespace {

constexpr int64_t kPauseAfterPassMs = 500;

}  // namespace

TSaveStockData::TSaveStockData() : Thread("SaveStockData") {}

TSaveStockData::~TSaveStockData() {
  SetStopEvent(nullptr);
  Stop();
  Join();
}

void TSaveStockData::SetStopEvent(SyncEvent* event) {
  if (SyncEvent* old = stop_event_.load(std::memory_order_acquire); old != nullptr && stop_hook_ != 0) {
    old->RemoveSetHook(stop_hook_);
  }
  stop_hook_ = 0;
  stop_event_.store(event, std::memory_order_release);
  // The event wakes the idle thread: it needs no timed look at it (a wait
  // of 100 ms woke the program ten times a second for nothing).
  if (event != nullptr) {
    stop_hook_ = event->AddSetHook([this] {
      { std::lock_guard<std::mutex> lock(mu_); }
      cv_.notify_all();
    });
  }
}

void TSaveStockData::SetSignal(bool on) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    signalled_ = on;
  }
  if (on) cv_.notify_all();
}

bool TSaveStockData::IsSignalled() const {
  std::lock_guard<std::mutex> lock(mu_);
  return signalled_;
}

bool TSaveStockData::WorkPending() const {
  std::lock_guard<std::mutex> lock(mu_);
  return signalled_ || busy_.load(std::memory_order_acquire);
}

void TSaveStockData::Stop() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    RequestStop();
  }
  cv_.notify_all();
}

bool TSaveStockData::WaitForWork() {
  std::unique_lock<std::mutex> lock(mu_);
  for (;;) {
    // The stop event wins over a pending signal.
    SyncEvent* stop = stop_event_.load(std::memory_order_acquire);
    if (StopRequested() || (stop != nullptr && stop->IsSet())) return false;
    if (signalled_) return true;
    if (stop == nullptr || stop_poll_ms_ <= 0) {
      cv_.wait(lock);  // the stop event's hook wakes it too
    } else {
      cv_.wait_for(lock, std::chrono::milliseconds(stop_poll_ms_));
    }
  }
}

void TSaveStockData::Execute() {
  busy_.store(false, std::memory_order_release);
  while (WaitForWork()) {
    {
      // Signals up to here fold into this pass; later ones make another.
      // Taking the signal and becoming busy are one step under the lock, so
      // WorkPending never sees neither while a pass is due.
      std::lock_guard<std::mutex> lock(mu_);
      signalled_ = false;
      busy_.store(true, std::memory_order_release);
    }
    try {
      if (pass_) {
        pass_();
      } else {
        (void)MergeDownloadedHistory(GlobalDataLock());
      }
    } catch (const std::exception& e) {
      WriteLog(std::string("TSaveStockData: ") + e.what());
    } catch (...) {
      WriteLog("TSaveStockData: unknown error");
    }
    busy_.store(false, std::memory_order_release);
    GetClock().SleepMs(kPauseAfterPassMs);
  }
}

}  // namespace qa
