// The day-data list of one stock (newest day first) and the main stock list
// whose columns follow the active grid style (views/GridStyles.h).
//
// GUI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "views/GridStyles.h"
#include "views/StockGrid.h"

namespace qa {

class TTextListView;
struct RDataRecord_STK_DAY;

// The 17 columns of one stock's day records.
class TStockDataGrid : public TStockGrid {
 public:
  explicit TStockDataGrid(TSubjectData* subject1 = nullptr, TSubjectData* subject2 = nullptr);

  // Nothing for null; else shows the stock's days and repaints.
  void SetStock(TStock* stock);
  TStock* Stock() const { return stock_; }
  // The date text (data column 2) of a grid row.
  std::string GetRowDateText(int grid_row) const;
  void FillData() override;

 private:
  TStock* stock_ = nullptr;
};

// The main stock list. Data column j is the j-th visible column of the
// style; the style keeps the user's widths and column order.
class TStockColligateGrid : public TStockGrid_GPSJ {
 public:
  explicit TStockColligateGrid(TSubjectData* subject1 = nullptr, TSubjectData* subject2 = nullptr);
  ~TStockColligateGrid() override;

  // A different index saves the old style's layout first; a negative index
  // becomes 0. Then the style's columns, captions and layout.
  void SetGridStyle(int index);
  // A column set of the caller's own (a window that is no styled list):
  // the visible records' captions in record order; no style is read or
  // saved.
  void SetHeadRecords(TGridHeadRecords records);
  int StyleIndex() const { return style_index_; }
  // 0 shows each stock's latest day record.
  void SetDate(int32_t date);
  int32_t Date() const { return date_; }
  const TGridHeadRecords& Columns() const { return columns_; }
  // The data column that shows a kind; -1 when the style hides it.
  int ColumnOfKind(int kind) const;
  int HintRow() const { return hint_row_; }
  TTextListView* HintWindow() const { return hint_window_.get(); }

  void FillData() override;
  void LoadLayout() override;
  void SaveLayout() override;
  void Sort() override;
  void GridMouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void GridMouseMove(TShiftState shift, int x, int y) override;

 protected:
  // The hint window sits on the control: it goes with it.
  void ControlGone() override;

 private:
  // only_col >= 0: that column alone.
  void FillRow(int row, TStock& stock, bool short_term, std::string& first_error, int only_col = -1);
  // Writes a deferred row (or its column only_col) with the stock of row
  // `source` of the last FillData; the first error of the fill is shown in
  // a box once.
  void FillDeferredRow(int row, int source, int only_col);
  // The sort keys of data column col for the stocks of rows `sources` of
  // the last FillData, as FillRow would write the column; false for a
  // column whose keys need its texts.
  bool DeferredKeys(int col, std::span<const int> sources, std::span<TSortKey> keys) const;
  bool DayColumnKeys(int kind, std::span<const int> sources, std::span<TSortKey> keys) const;
  void WriteDayColumns(int row, const TStock& stock, const RDataRecord_STK_DAY& day, int only_col);
  void WriteShortTermColumns(int row, const TStock& stock, const RDataRecord_STK_DAY& day, int only_col);
  const RDataRecord_STK_DAY* RecordOf(const TStock& stock) const;
  // The grid row of a data row under the mouse in the "域评价" column; -1
  // elsewhere.
  int RegionCellRow(int x, int y) const;
  void HideHint();

  int style_index_ = -1;
  int32_t date_ = 0;
  int hint_row_ = -1;
  std::unique_ptr<TTextListView> hint_window_;
  TGridHeadRecords columns_;
  std::array<int, kGridColumnKinds> kind_col_{};
  // The last FillData's stocks by row and short-term flag, for its deferred
  // rows, and whether one of them has shown its error.
  std::vector<TStock*> fill_stocks_;
  bool fill_short_term_ = false;
  bool fill_error_shown_ = false;
};

// The day record's region section: state, level (1..20) and stars.
int32_t RegionStateOf(const RDataRecord_STK_DAY& day);
int32_t RegionLevelOf(const RDataRecord_STK_DAY& day);
int32_t RegionStarsOf(const RDataRecord_STK_DAY& day);
// The hint of a region level: a line of stars (one at least) and the
// advice for a level above 0, else the advice alone; empty without advice.
std::string RegionHintText(int32_t level, int32_t stars);

}  // namespace qa
