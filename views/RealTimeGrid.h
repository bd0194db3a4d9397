// The real-time quote lists: one row of live quote values per stock, 37
// columns. TStockRealTimeGrid shows a given list of stocks and asks the
// quote service for all of them; TRealTimeUpSortGrid shows a server-side
// ranking at its full length and asks only for the rows in view.
//
// Requests are throttled: an ask goes out at once when the last ask is more
// than a second old; otherwise it is parked and the 500 ms timer sends it
// once a second has passed since the last ask, or once two seconds have
// passed since the last request sent (so a continuous burst of asks still
// sends a request every two seconds or so).
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "views/StockGrid.h"

namespace qa {

class TStockServiceThread;
class TStockUpSortData;
class TTimer;
struct RDataRecord_RT_A;

inline constexpr int kRealTimeColumns = 37;
// The captions of the 37 columns.
const std::vector<std::string>& RealTimeGridCaptions();

class TRealTimeBaseGrid : public TStockGrid_GPSJ {
 public:
  explicit TRealTimeBaseGrid(TSubjectData* subject1 = nullptr, TSubjectData* subject2 = nullptr);
  ~TRealTimeBaseGrid() override;

  // Not owned; null sends nothing.
  void SetServiceThread(TStockServiceThread* thread) { service_thread_ = thread; }
  TStockServiceThread* ServiceThread() const { return service_thread_; }

  // The request itself (subclasses).
  virtual void RequestQuotes() {}
  virtual void TimerTick();
  virtual void RequestThrottled();
  bool RequestPending() const { return request_pending_; }
  TTimer& RequestTimer() const { return *timer_; }

  void TopLeftChanged() override;

  // Code, name and "---" in every other column (the number columns sort
  // by value).
  void WriteBasics(int row, const TStock& stock);
  // Columns 3-21 from the quote.
  void WriteQuote(int row, const TStock& stock, const RDataRecord_RT_A& q);
  // Columns 22-36 for A-share, B-share and ChiNext stocks; the price is the
  // quote's, else the stock's latest close.
  void WriteCompany(int row, const TStock& stock, const RDataRecord_RT_A* q);

 protected:
  int last_top_row_ = 0;

 private:
  bool SecondPassed(int64_t now) const;

  TStockServiceThread* service_thread_ = nullptr;
  std::unique_ptr<TTimer> timer_;
  bool asked_ = false;      // an ask was made
  int64_t last_ask_ms_ = 0; // LastRequest: the last ask
  bool sent_ = false;
  int64_t last_sent_ms_ = 0;
  bool request_pending_ = false;
};

// A list of stocks with their quotes (the global real-time store).
class TStockRealTimeGrid : public TRealTimeBaseGrid {
 public:
  TStockRealTimeGrid();

  // The stock grid's behaviour, then a throttled request.
  void SetStockList(const TStockPtrList* list) override;
  // The codes of all rows, one a line.
  void RequestQuotes() override;
  void LoadLayout() override;
  void FillData() override;
};

// One ranking of kinds 31, 60-64 (its store is the subject).
class TRealTimeUpSortGrid : public TRealTimeBaseGrid {
 public:
  explicit TRealTimeUpSortGrid(TStockUpSortData* store);

  void SetRankingKind(int32_t kind) { ranking_kind_ = kind; }
  int32_t RankingKind() const { return ranking_kind_; }

  // Refills; repaints only while shown.
  void Update() override;
  // A data row selects; the header does not sort.
  void CellClick(int col, int grid_row) override;
  // A new top row asks for the page in view.
  void TopLeftChanged() override;
  // The visible rows + 1 from the first visible data row.
  void RequestQuotes() override;
  void FillData() override;

 private:
  TStockUpSortData* store_;
  int32_t ranking_kind_ = 0;
};

}  // namespace qa
