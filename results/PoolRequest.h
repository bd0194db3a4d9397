// The request threads of the stock-pool windows (TQaRequestS1Stock and
// TQaRequestS2Stock of each window). A request runs one blocking web-API
// call on a thread of its own and hands its outcome to the GUI thread,
// where the page that asked takes it, unless the page has detached the
// request (a newer search, a closing window): then only the filing of the
// picks as signal records happens, and the records are freed.
//
// The thread and the window share a state object (a shared pointer): the
// window's side is read and changed on the GUI thread only, the cancel flag
// from any thread. Every thread is kept in one registry; StopPoolRequests
// cuts the running transfers short (the HTTP pool's abort) and joins them
// before the loop, the pool and the calendar go.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "quote/StockPools.h"

namespace qa::results {

class TQaPoolRequest {
 public:
  // Runs on the request thread: fills the list or the error text.
  using TFetch = std::function<bool(TQaPoolObjects& list, std::string& error)>;
  // GUI thread: the outcome, for an attached request.
  using TOnData = std::function<void(TQaPoolRequest&, TQaPoolObjects& list)>;
  using TOnError = std::function<void(TQaPoolRequest&, const std::string& error)>;
  using TOnTerminate = std::function<void(TQaPoolRequest&)>;

  // file_signal: the signal index the picks are filed under after a good
  // list (RegionsToDywqRecords), -1 for none.
  TQaPoolRequest(TFetch fetch, int file_signal);
  ~TQaPoolRequest();
  TQaPoolRequest(const TQaPoolRequest&) = delete;
  TQaPoolRequest& operator=(const TQaPoolRequest&) = delete;

  void SetOnData(TOnData h) { on_data_ = std::move(h); }
  void SetOnError(TOnError h) { on_error_ = std::move(h); }
  void SetOnTerminate(TOnTerminate h) { on_terminate_ = std::move(h); }
  // Clears the data and error deliveries (the terminate one stays).
  void DetachResults();
  // Clears every delivery and asks the thread to end (it still finishes
  // its HTTP call).
  void Detach();
  bool Terminated() const { return terminated_.load(); }

  // Starts the thread. GUI thread, with a message loop.
  void Start();
  // The thread has ended and its outcome was handed over.
  bool Finished() const { return finished_; }

  int FileSignal() const { return file_signal_; }

  // The request thread's call.
  bool RunFetch(TQaPoolObjects& list, std::string& error) { return fetch_(list, error); }
  // GUI thread: hands the outcome over (data or error, then the filing,
  // then the end).
  void Deliver(bool ok, TQaPoolObjects list, const std::string& error);

 private:

  TFetch fetch_;
  int file_signal_;
  TOnData on_data_;
  TOnError on_error_;
  TOnTerminate on_terminate_;
  std::atomic<bool> terminated_{false};
  bool finished_ = false;
};

// Starts a request: the registry keeps it alive until its outcome was
// handed over on the GUI thread. Returns the shared handle.
std::shared_ptr<TQaPoolRequest> StartPoolRequest(TQaPoolRequest::TFetch fetch, int file_signal,
                                                 const std::function<void(TQaPoolRequest&)>& wire);
// Threads still running or with an outcome not yet handed over.
int PendingPoolRequests();
// Joins every finished thread (any outcome still queued stays queued).
void ReapPoolRequests();
// The program's end: aborts the running transfers (abort_transfers) and
// joins every request thread. Outcomes not yet handed over are dropped.
void StopPoolRequests(bool abort_transfers = true);

}  // namespace qa::results
