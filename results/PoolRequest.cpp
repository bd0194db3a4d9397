/*
 * Runs each request on a thread of its own and brings its outcome back to the message loop of the
 * thread that started it. StartPoolRequest enters a run in the registry and starts the thread; the
 * thread fetches, posts a task to the loop and marks itself ended, and that task calls Deliver,
 * which files the picks and calls the handlers still attached. Joins are made without the
 * registry's lock, because a finishing thread needs that lock to post.
 */
#include "results/PoolRequest.h"

#include <list>
#include <mutex>
#include <thread>

#include "core/Log.h"
#include "platform/Loop.h"
#include "quote/DywqRecords.h"
#include "web/HttpPool.h"

namespace qa::results {

struct TQaPoolRequestRun {
  std::thread thread;
  std::shared_ptr<TQaPoolRequest> request;
  // Set as the thread's last step, after its post, so joining a run marked ended hardly waits.
  std::atomic<bool> ended{false};
};

namespace {

// Every request thread of the run. The lock also orders a thread's post to
// the loop against StopPoolRequests: once stopped, nothing more is posted.
struct PoolRequestRegistry {
  std::mutex mu;
  std::list<std::unique_ptr<TQaPoolRequestRun>> runs;
  bool stopped = false;
  MessageLoop* loop = nullptr;
  int pending = 0;  // outcomes not yet handed over (GUI thread's count)

  ~PoolRequestRegistry() {
    // A program that did not stop its requests: cut them short now.
    std::list<std::unique_ptr<TQaPoolRequestRun>> left;
    {
      std::lock_guard lock(mu);
      stopped = true;
      left.swap(runs);
    }
    if (left.empty()) return;
    web::HttpPool().Abort();
    for (auto& run : left) {
      if (run->thread.joinable()) run->thread.join();
    }
  }
};

PoolRequestRegistry& Registry() {
  // The pool and the calendar are made first, so they outlive the registry.
  (void)web::HttpPool();
  static PoolRequestRegistry registry;
  return registry;
}

// Moves the chosen runs out under the lock and joins them after releasing it; joining with it held
// would deadlock with a thread waiting to post. With three runs of which one has ended, all =
// false joins that one and leaves two, while all = true waits for the three.
void JoinEnded(PoolRequestRegistry& reg, bool all) {
  std::list<std::unique_ptr<TQaPoolRequestRun>> done;
  {
    std::lock_guard lock(reg.mu);
    for (auto it = reg.runs.begin(); it != reg.runs.end();) {
      if (all || (*it)->ended.load()) {
        done.push_back(std::move(*it));
        it = reg.runs.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto& run : done) {
    if (run->thread.joinable()) run->thread.join();
  }
}

}  // namespace

TQaPoolRequest::TQaPoolRequest(TFetch fetch, int file_signal) : fetch_(std::move(fetch)), file_signal_(file_signal) {}

TQaPoolRequest::~TQaPoolRequest() = default;

void TQaPoolRequest::DetachResults() {
  on_data_ = nullptr;
  on_error_ = nullptr;
}

void TQaPoolRequest::Detach() {
  DetachResults();
  on_terminate_ = nullptr;
  terminated_.store(true);
}

void TQaPoolRequest::Deliver(bool ok, TQaPoolObjects list, const std::string& error) {
  if (ok) {
    // The picks are filed whether or not a window still listens (before the
    // window takes the records over).
    if (file_signal_ >= 0 && !list.empty()) {
      (void)RegionsToDywqRecords(static_cast<uint8_t>(file_signal_), list);
    }
    // The handler may move the records out of the list; what it leaves is freed when Deliver
    // returns.
    if (on_data_) on_data_(*this, list);
  } else if (on_error_) {
    on_error_(*this, error);
  }
  // Set before the terminate handler runs, so the handler already sees Finished() as true.
  finished_ = true;
  if (on_terminate_) on_terminate_(*this);
}

std::shared_ptr<TQaPoolRequest> StartPoolRequest(TQaPoolRequest::TFetch fetch, int file_signal,
                                                 const std::function<void(TQaPoolRequest&)>& wire) {
  auto request = std::make_shared<TQaPoolRequest>(std::move(fetch), file_signal);
  if (wire) wire(*request);
  PoolRequestRegistry& reg = Registry();
  ReapPoolRequests();
  auto run = std::make_unique<TQaPoolRequestRun>();
  TQaPoolRequestRun* raw = run.get();
  raw->request = request;
  {
    std::lock_guard lock(reg.mu);
    if (reg.stopped) {
      WriteLog("TQaRequestStock: the program is ending, no request");
      return request;
    }
    reg.loop = MessageLoop::Current();
    ++reg.pending;
    reg.runs.push_back(std::move(run));
  }
  raw->thread = std::thread([raw, &reg] {
    // The run may be reaped while its posted task still waits in the loop; the task's copy of this
    // pointer then keeps the request alive.
    auto req = raw->request;
    TQaPoolObjects list;
    std::string error;
    bool ok = false;
    try {
      ok = req->RunFetch(list, error);
    } catch (const std::exception& e) {
      error = e.what();
      WriteLog(std::string("TQaRequestStock.Execute出现错误：") + e.what());
    }
    {
      std::lock_guard lock(reg.mu);
      if (!reg.stopped && reg.loop != nullptr) {
        // Behind a shared pointer the task can be copied without copying the records.
        auto shared_list = std::make_shared<TQaPoolObjects>(std::move(list));
        reg.loop->PostThreadTask([req, ok, shared_list, error, &reg] {
          --reg.pending;
          req->Deliver(ok, std::move(*shared_list), error);
        });
      }
    }
    raw->ended.store(true);
  });
  return request;
}

int PendingPoolRequests() {
  PoolRequestRegistry& reg = Registry();
  std::lock_guard lock(reg.mu);
  return reg.pending;
}

void ReapPoolRequests() { JoinEnded(Registry(), false); }

void StopPoolRequests(bool abort_transfers) {
  PoolRequestRegistry& reg = Registry();
  {
    std::lock_guard lock(reg.mu);
    if (reg.runs.empty() && reg.pending == 0) return;
    reg.stopped = abort_transfers;
  }
  // Has to come before the join, so that threads blocked in a transfer can return; without the
  // abort the join lasts as long as the slowest transfer.
  if (abort_transfers) web::HttpPool().Abort();
  JoinEnded(reg, true);
  std::lock_guard lock(reg.mu);
  reg.pending = 0;
}

}  // namespace qa::results
