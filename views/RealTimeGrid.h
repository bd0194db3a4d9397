// The real-time quote lists: one row of live quote values per stock, 37
// columns. TStockRealTimeGrid shows a given list of stocks and asks the
// quote service for all of them; TRealTimeUpSortGrid shows a server-side
// ranking at its full length and asks only for the rows in view.
//
// Requests are throttled: an ask goes out at once when the last ask is more
// than a second old; otherwise it is parked and the 500 ms timer sends it
// once a second has passed since the last ask, or once two seconds have
// passed since the last request sent (so a continuous burst of asks still
// sends a request every two seconds or so). The timer runs only while an
// ask is parked.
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

  // The writers below write only the columns of `cols` (every column by
  // default), each as the whole row's write writes it.
  // Code, name and "---" in every other column (the number columns sort
  // by value).
  void WriteBasics(int row, const TStock& stock, TColumnSet cols = kAllColumns);
  // Columns 3-21 from the quote.
  void WriteQuote(int row, const TStock& stock, const RDataRecord_RT_A& q, TColumnSet cols = kAllColumns);
  // The columns WriteQuote writes whole for the stock: what WriteBasics
  // writes there first is written over.
  static TColumnSet QuoteColumns(const TStock& stock);
  // An index, or a Hong Kong, US or world-index code: its quote fills no
  // average price, turnover or order-book columns (15, 19-21).
  static bool QuotesIndexColumnsOnly(const TStock& stock);
  // Columns 22-36 for A-share, B-share and ChiNext stocks; the price is the
  // quote's, else the stock's latest close.
  void WriteCompany(int row, const TStock& stock, const RDataRecord_RT_A* q, TColumnSet cols = kAllColumns);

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
//
// A notification of the store names the codes it wrote: while the table is
// still the one the last refill wrote (same list, same row order, same
// columns), only the rows of those codes are marked out of date in the
// table (TGridData::MarkOutOfDate); a row is written again when it is read
// (painted, sorted, exported), so a push of a hundred stocks into a list of
// thousands formats the hundred at most, and only those on screen. Of a row
// on screen the columns on screen are written at once (WriteRowPart) and
// only its cells whose look changed (text, colours, alignment) are
// repainted; its other columns (most of the 37) wait until read: a sort, an
// export, a column scrolled into view. Rows whose quotes come from
// elsewhere (prefixed codes of other markets) are marked on every
// notification. Anything else (a cleared store, another list, a sort, new
// columns) refills the whole table as before. The cells read are always
// those a whole refill would write.
class TStockRealTimeGrid : public TRealTimeBaseGrid {
 public:
  TStockRealTimeGrid();

  // The stock grid's behaviour, then a throttled request.
  void SetStockList(const TStockPtrList* list) override;
  // The codes of all rows, one a line.
  void RequestQuotes() override;
  void LoadLayout() override;
  void FillData() override;
  // While shown: the changed rows as above, else FillData and Redraw.
  void Update() override;
  // Writes every out-of-date row now (the table's readers do so by
  // themselves; for tests and tools that look at the cells as stored).
  void WriteOutOfDateRows();
  // Rows with cells out of date (a shown row's off-screen columns count).
  int OutOfDateRowCount() const { return Cells.DeferredRowCount(); }

 private:
  // Writes the data row's cells of `cols` as FillData does (FillData resets
  // the rows first).
  void WriteRow(int row, const TStock& stock, TColumnSet cols = kAllColumns);
  // The table's part filler: resets the cells of cols, then writes them.
  void WriteRowPart(int row, int source, TColumnSet cols);
  // The table is the one the last refill wrote.
  bool TableAsFilled() const;
  // The data columns with a cell on screen; notes where each grid column
  // and each row that may show are (col_spans_, row_spans_).
  TColumnSet ShownColumns(const TDrawGridEx& grid);
  void MarkOutOfDate(int row, TColumnSet shown);
  // Writes the shown columns of a shown row (its cells from top to bottom)
  // now and marks its changed cells for the form's next paint.
  void RewriteShownRow(TDrawGridEx& grid, int row, TColumnSet shown, int top, int bottom);

  // What a cell's paint reads.
  struct TCellLook {
    std::string text;
    TColor font_color = 0;
    TColor back_color = 0;
    int32_t alignment = 0;
    uint8_t flags = 0;
  };

  const TStockPtrList* filled_list_ = nullptr;
  std::vector<const TStock*> filled_stocks_;      // stock of each data row
  std::vector<const void*> filled_rows_;          // the table's row objects, in order
  std::vector<std::pair<int32_t, int>> code_rows_;  // (store code, data row), by code
  std::vector<int> other_rows_;                   // rows quoted from elsewhere
  std::vector<TCellLook> before_;  // a shown row's shown cells before they are written again
  // Each grid column's left and right edge on screen as CellRect gives them
  // (right <= left: not on screen), as the last ShownColumns found them.
  std::vector<std::pair<int, int>> col_spans_;
  // The top and bottom edges of grid rows rows_from_ on, likewise.
  std::vector<std::pair<int, int>> row_spans_;
  int rows_from_ = 0;
  int filled_cols_ = -1;
  TColor filled_color_ = 0;
};

// One ranking of kinds 31, 60-64: its store is the first subject, the
// real-time store (the rows' quotes) the second.
class TRealTimeUpSortGrid : public TRealTimeBaseGrid {
 public:
  explicit TRealTimeUpSortGrid(TStockUpSortData* store);

  // Binds the grid to another ranking's store (another subject is taken as
  // no store); the rows of the previous one go.
  void SetSubject(TSubjectData* subject) override;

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
