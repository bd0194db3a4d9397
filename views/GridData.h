// The cell table of a grid: data rows of cells (header rows are not stored),
// in the order they are shown, and the sort of its rows.
//
// Every row has exactly ColCount cells. Rows are heap objects owned by the
// table, so a sort moves pointers only. GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/GfxTypes.h"

namespace qa {

// One cell, copied by value. What a sort reads (Text, Value, SortKind) comes
// first, in the cell's first 41 bytes, so that a sort reading one cell of
// each row mostly touches one cache line of it.
struct TCellData {
  std::string Text;  // painted and exported
  double Value = 0;  // what sort kind 2 compares
  // 0: Text as strings; 1: Text as numbers (no number counts 0); 2: Value.
  uint8_t SortKind = 0;
  uint8_t Flags = 0;      // bit 0: paint the cell in BackColor
  int32_t Alignment = 0;  // 0 left, 1 centred, 2 right
  TColor BackColor = 0;   // own background, used only with bit 0 of Flags
  TColor FontColor = 0;
  std::string Key;  // hidden (a stock code text, for example)
};

constexpr uint8_t kCellOwnBackColor = 0x1;

using TRowData = std::vector<TCellData>;

// Sort directions of a grid.
constexpr uint8_t kSortNone = 0;
constexpr uint8_t kSortAscending = 1;
constexpr uint8_t kSortDescending = 2;

class TGridData {
 public:
  int ColCount() const { return col_count_; }
  // A changed count empties the table.
  void SetColCount(int n);
  int RowCount() const { return static_cast<int>(rows_.size()); }

  int32_t DefaultAlignment = 2;
  TColor DefaultFontColor = 0xFFFF;  // yellow until the grid sets its content colour

  // Resets every kept row and makes the table `rows` rows long.
  void Resize(int rows);
  // Appends one reset row; returns its index.
  int AddRow();
  void Clear() { rows_.clear(); }
  void ResetCell(TCellData& cell) const;

  // nullptr outside the table.
  TRowData* Row(int row) { return row >= 0 && row < RowCount() ? rows_[row].get() : nullptr; }
  const TRowData* Row(int row) const { return row >= 0 && row < RowCount() ? rows_[row].get() : nullptr; }
  TCellData* Cell(int row, int col);
  const TCellData* Cell(int row, int col) const;

  // Sorts the rows by data column col, direction kSortAscending or
  // kSortDescending, with the grid's quicksort: not stable, and rows with
  // equal keys end where that quicksort puts them (users see this order).
  // The sort kind of the first row of each comparison decides how the two
  // cells compare; a column mixing kinds still sorts without leaving the
  // table. Nothing happens for a column outside the table or fewer than
  // two rows.
  void SortRows(int col, uint8_t direction);

 private:
  int col_count_ = 0;
  std::vector<std::unique_ptr<TRowData>> rows_;
};

}  // namespace qa
