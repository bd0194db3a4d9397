// The whole-market pass of a statistics tool, run off the window's thread:
// an engine over every stock of the manager whose per-stock work is a
// function, started through TSeekRun with progress by message 1274 to the
// tool's window (an answer below 0 stops the pass after the stock in hand).
// The stock manager is marked busy for the pass when no other scan holds
// it.
//
// GUI thread only (the work function runs on the run's worker and must not
// touch the manager's stocks: it gets a TSeekStock with its own history).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "search/StockSeek.h"

namespace qa::search {

class TSeekRun;

class TStatToolRun {
 public:
  // work: true keeps the stock among the hits.
  using TWork = std::function<bool(TSeekStock& stock)>;
  // stopped: the pass ended early (answer below 0); ok false after a failure.
  using TDone = std::function<void(std::vector<TStock*> hits, bool ok, bool stopped)>;

  TStatToolRun();
  ~TStatToolRun();  // cancels a pass still going
  TStatToolRun(const TStatToolRun&) = delete;
  TStatToolRun& operator=(const TStatToolRun&) = delete;

  // How the pass loads a stock's days (default: the local day files).
  void SetDayLoader(TSeekDayLoader loader) { loader_ = std::move(loader); }
  // The stocks of the pass (default: every stock of the manager).
  void SetStocks(std::vector<TStock*> stocks) {
    stocks_ = std::move(stocks);
    stocks_given_ = true;
  }

  // False when a pass runs already or cannot start.
  bool Start(HWND window, TWork work, TDone done);
  // Asks the pass to stop after the stock in hand (the next 1274 answer).
  void RequestStop() { stop_ = true; }
  bool StopRequested() const { return stop_; }
  // Ends a pass without calling done.
  void Cancel();
  bool Running() const;

  // The answer a tool's window gives to message 1274.
  int64_t ProgressAnswer(int64_t position) const { return stop_ ? -1 : position; }

 private:
  void Unmark();
  std::unique_ptr<TSeekRun> run_;
  TSeekDayLoader loader_;
  std::vector<TStock*> stocks_;
  bool stocks_given_ = false;
  bool stop_ = false;
  bool marked_ = false;
};

}  // namespace qa::search
