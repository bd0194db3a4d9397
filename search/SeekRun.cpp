/*
 * Walks a search engine over its stocks on a worker thread and brings the result back to the
 * thread that called Start. Both sides share one State: Start fills it, the worker adds hits and
 * any error, and the deliver task empties it into the callback. The cancelled flag is checked on
 * both sides, and the worker is joined before its results or the iterator are touched again.
 */
#include "search/SeekRun.h"

#include <atomic>
#include <exception>
#include <stdexcept>
#include <utility>

#include "core/Log.h"
#include "platform/Loop.h"
#include "platform/Threads.h"
#include "search/StockSeek.h"

namespace qa::search {

struct TSeekRun::State {
  MessageLoop* loop = nullptr;
  TCustomStockSeek* engine = nullptr;
  std::vector<std::unique_ptr<TSeekStock>> stocks;  // by iterator index
  std::vector<TStock*> hits;
  TDone done;
  Thread worker{"seek-run"};
  std::atomic<bool> cancelled{false};
  std::atomic<bool> running{false};
  bool ok = true;
  std::string error;
};

TSeekRun::TSeekRun(std::unique_ptr<TCustomStockSeek> engine) : engine_(std::move(engine)) {}

TSeekRun::~TSeekRun() { Cancel(); }

bool TSeekRun::Running() const { return state_ != nullptr && state_->running.load(); }

void TSeekRun::Cancel() {
  // No state means that Start was never called, so there is no worker to stop.
  if (state_ == nullptr) return;
  // Set before the join, so that the worker sees it at its next check and the wait can end.
  state_->cancelled = true;
  if (state_->loop != nullptr) {
    state_->loop->JoinThread(state_->worker);
  } else {
    state_->worker.Join();
  }
  state_->running = false;
  // The worker walks this iterator, so it may go only after the join.
  engine_->iterator_.reset();
}

bool TSeekRun::Start(TDone done) {
  // state_ is not cleared after a run or a cancel, so one object serves for a single run.
  if (state_ != nullptr) return false;
  auto state = std::make_shared<State>();
  state->loop = MessageLoop::Current();
  state->engine = engine_.get();
  state->done = std::move(done);
  state_ = state;

  // The range and the stocks' identities, on the GUI thread.
  engine_->iterator_ = engine_->CreateIterator();
  TStockIterator* it = engine_->iterator_.get();
  if (it != nullptr) {
    for (it->First(); !it->IsDone(); it->Next()) {
      TStock* stock = it->Current();
      // A null stock still takes a slot; otherwise the later ones would no longer match the
      // CurrentIndex by which the worker looks them up.
      state->stocks.push_back(stock != nullptr ? std::make_unique<TSeekStock>(*stock, engine_->loader_) : nullptr);
    }
    engine_->BeforeRun();
  }
  state->running = true;

  // Hands the outcome over from the loop's queue, unless the run was
  // cancelled (the owner is gone or going).
  auto deliver = [weak = std::weak_ptr<State>(state)] {
    std::shared_ptr<State> s = weak.lock();
    if (s == nullptr || s->cancelled) return;
    // The worker posts this task as its last step, so the join is short, and after it hits and
    // error can be read without a lock.
    s->worker.Join();
    s->running = false;
    s->engine->iterator_.reset();
    s->stocks.clear();
    // The callback is moved to a local and s holds the state, so both outlast the call even if it
    // drops the run object.
    TDone call = std::move(s->done);
    if (call) call(std::move(s->hits), s->ok, s->error);
  };
  if (it == nullptr) {
    state->loop->PostThreadTask(deliver);
    return true;
  }

  // The body takes a plain pointer because the state owns the worker and the worker its body; a
  // shared pointer would keep the state alive for good. Cancel's join keeps the pointer valid.
  State* s = state.get();
  state->worker.SetBody([s, deliver](Thread&) {
    TStockIterator* iter = s->engine->iterator_.get();
    try {
      for (iter->First(); !iter->IsDone(); iter->Next()) {
        const int32_t index = iter->CurrentIndex();
        TSeekStock* item = s->stocks[static_cast<size_t>(index)].get();
        std::string failure;
        const bool ran = s->loop->Synchronize([&] {
          if (s->cancelled) return;
          try {
            s->engine->Progress(item != nullptr ? item->Stock() : nullptr);
          } catch (const std::exception& e) {
            // The exception is carried over as text and thrown again on the worker, so it does not
            // escape into the message loop.
            failure = e.what();
          } catch (...) {
            failure = "progress failed";
          }
        });
        if (!ran || s->cancelled) return;  // shutting down or cancelled: nothing more
        if (!failure.empty()) throw std::runtime_error(failure);
        if (item != nullptr) {
          const bool passed = s->engine->Test(*item);
          if (passed) s->hits.push_back(item->Stock());
          // The copy of the history goes as soon as the stock is done.
          s->stocks[static_cast<size_t>(index)].reset();
        }
      }
      std::string failure;
      (void)s->loop->Synchronize([&] {
        if (s->cancelled) return;
        try {
          s->engine->AfterRun();
        } catch (const std::exception& e) {
          failure = e.what();
        }
      });
      if (!failure.empty()) {
        s->ok = false;
        s->error = failure;
      }
    } catch (const std::exception& e) {
      s->ok = false;
      s->error = e.what();
    } catch (...) {
      s->ok = false;
      s->error = "search failed";
    }
    if (!s->cancelled) s->loop->PostThreadTask(deliver);
  });
  if (!state->worker.Start()) {
    // No deliver task will come to reset this flag.
    state->running = false;
    throw std::runtime_error("cannot start the search thread");
  }
  return true;
}

}  // namespace qa::search
