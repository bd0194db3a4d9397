// The tick lists beside the intraday chart: the latest ticks that fit
// (TExchangeDataStockGraph, newest at the bottom) and a pageable list of all
// ticks of the day (TStockGraph_FBHQ_B), on the common row painter
// TStockGraph_FBHQ.
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "quote/RealTimeData.h"
#include "views/MinuteGraphs.h"

namespace qa {

class TStockGraph_HQ_A : public THqStockGraph {
 public:
  using THqStockGraph::THqStockGraph;
  // The copy is CopyTicks of the store (an empty store without one); Redraw.
  void SetHqData(TStockHqData* store) override;
  // The copy to keep: a clone without repeated ticks.
  virtual std::unique_ptr<TStockHqData> CopyTicks(const TStockHqData& store);
};

// The colours of one tick row.
struct RTickRowColors {
  TColor time = 0, price = 0, volume = 0, mark = 0;
};

class TStockGraph_FBHQ : public TStockGraph_HQ_A {
 public:
  using TStockGraph_HQ_A::TStockGraph_HQ_A;

  // One four-column row: time, price, volume, mark.
  virtual void DrawTickRow(int row, const std::string& time, const std::string& price, const std::string& volume,
                           const std::string& mark, const RTickRowColors& colors);
  // One three-column row for indexes: time, price, amount.
  virtual void DrawIndexTickRow(int row, const std::string& time, const std::string& price,
                                const std::string& amount, const RTickRowColors& colors);
  // Draws tick i of the copy in `row` (index rows when `index_rows`).
  void DrawTick(int row, const THqDataRecordArray& ticks, int i, bool index_rows);

  double RowPitch() const { return row_pitch_; }

 protected:
  void PaintBackground();
  // The pitch the rows are counted by: RowHeight, or the height of the row
  // text when that is taller.
  int TickRowHeight();
  double row_pitch_ = 0;
};

class TExchangeDataStockGraph : public TStockGraph_FBHQ {
 public:
  using TStockGraph_FBHQ::TStockGraph_FBHQ;
  // With today's after-hours ticks joined for STAR and ChiNext stocks.
  std::unique_ptr<TStockHqData> CopyTicks(const TStockHqData& store) override;
  void Paint() override;
  // The first tick shown after the last paint.
  int FirstShown() const { return first_shown_; }

 private:
  int first_shown_ = 0;
};

class TStockGraph_FBHQ_B : public TStockGraph_FBHQ {
 public:
  using TStockGraph_FBHQ::TStockGraph_FBHQ;
  void Paint() override;
  // Up pages back, Down pages forward; then Redraw.
  void KeyDown(uint16_t key, TShiftState shift) override;
  void SetCode(const std::string& code) override;
  void FollowEnd() { page_start_ = -1; }
  void PageForward();
  void PageBack();

  int PageStart() const { return page_start_; }
  int PageRows() const { return page_rows_; }
  // The first tick shown (the last paint's rows).
  int FirstShown() const;

 private:
  int page_start_ = -1;
  int page_rows_ = 1;
};

}  // namespace qa
