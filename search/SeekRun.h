// A search engine run off the GUI thread, so that the window stays live
// through a whole-market search.
//
// On the GUI thread Start takes the engine's range (CreateIterator) and
// notes each stock of it (TSeekStock), then calls BeforeRun (Prepare and
// the status-bar progress). A worker thread then walks the stocks: before
// each one it calls the engine's Progress on the GUI thread and waits for
// it (as Synchronize: the message 1274 protocol and the status-bar step
// keep their signed answers; a negative one stops the run after the stock
// in hand); it tests each stock on its own copy of the history. At the end
// AfterRun (Finish, progress end) runs on the GUI thread, and `done` gets
// the hits on the GUI thread from the loop's ordinary queue.
//
// A failure in a test or in Progress ends the run at once: AfterRun is not
// called and `done` gets the hits so far with ok false. Cancel (closing the
// window) stops the worker at its next step, waits for it while serving its
// pending call, and `done` is never called. The engine lives as long as the
// run object.
//
// GUI thread only (the worker is internal). REQUIRES: a current message loop.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qa {
class TStock;
}

namespace qa::search {

class TCustomStockSeek;

class TSeekRun {
 public:
  // hits: the passing stocks in iterator order; ok false after a failure
  // (error holds its text).
  using TDone = std::function<void(std::vector<TStock*> hits, bool ok, const std::string& error)>;

  explicit TSeekRun(std::unique_ptr<TCustomStockSeek> engine);
  // Cancels a run still going.
  ~TSeekRun();
  TSeekRun(const TSeekRun&) = delete;
  TSeekRun& operator=(const TSeekRun&) = delete;

  // Starts the run; false when one was started already. A range of no stock
  // ends at once (done is still called from the queue). A failure in
  // CreateIterator or BeforeRun reaches the caller.
  bool Start(TDone done);
  // Stops a running run without calling done; nothing when none runs.
  void Cancel();
  bool Running() const;

  TCustomStockSeek& Engine() const { return *engine_; }

 private:
  struct State;
  std::unique_ptr<TCustomStockSeek> engine_;
  std::shared_ptr<State> state_;
};

}  // namespace qa::search
