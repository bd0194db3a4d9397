// The cell table of a grid: data rows of cells (header rows are not stored),
// in the order they are shown, and the sort of its rows.
//
// Every row has exactly ColCount cells. Rows are heap objects owned by the
// table, so a sort moves pointers only. GUI thread only.
//
// A big list may defer its rows (DeferRows): a deferred row is written by
// the table's filler when something first reads it (Row, Cell: painting,
// export), so a fill formats what is shown and readers see the same cells as
// if the fill had written every row. Cells of the columns written ahead (a
// list's code and name) are read without writing their row. A sort writes
// only its column into the rows still deferred, which then move with their
// filler's row; a column once written so counts as written ahead. A filler
// that also gives a column's sort keys (a number column) spares even that:
// the sort takes the keys of the rows still deferred and writes nothing.
// A refill
// (Resize) resets of a row still deferred only the cells written ahead: the
// rest are still as the last reset left them.
//
// A list whose rows change one by one (live quotes) keeps its rows written
// and marks a changed row out of date instead (KeepRowsWith, MarkOutOfDate):
// its part filler writes the row again when it is read, as a deferred row.
// WriteRowPart writes some columns of such a row at once (those on screen)
// and leaves the others out of date: a reader of one of those (a sort, an
// export, a column scrolled into view) gets them written first.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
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

// A set of data columns: bit c for column c. Columns from 64 on are never in
// a set, so a row part never covers them.
using TColumnSet = uint64_t;
constexpr TColumnSet kAllColumns = ~TColumnSet{0};
constexpr TColumnSet ColumnBit(int col) { return col >= 0 && col < 64 ? TColumnSet{1} << col : 0; }

// What a sort reads of a cell: its SortKind and, for kind 1, the number its
// Text reads as (0 when none), for kind 2 its Value.
struct TSortKey {
  double number = 0;
  uint8_t kind = 0;
};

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

  // Resets every kept row and makes the table `rows` rows long; deferred
  // rows are forgotten. A row still deferred is reset by its columns
  // written ahead (DeferRows), when the defaults are those of its reset.
  void Resize(int rows);
  // Appends one reset row; returns its index.
  int AddRow();
  void Clear();
  void ResetCell(TCellData& cell) const;

  // Writes table row `row` as the fill's row `source` (the row's index when
  // the rows were deferred; they differ once a sort moved it): every cell
  // for col < 0, else only cell col. Writes through the table (a reading of
  // the row it writes does not call it again), and writing a row twice
  // gives the same cells.
  using TRowFiller = std::function<void(int row, int source, int col)>;
  // Every row of the table (reset, as Resize leaves them) is written by
  // fill when it is first read or WriteDeferredRows runs; a sort writes its
  // column of each with fill. Resize, Clear and SetColCount forget the
  // filler. written_ahead: the columns the caller wrote since the Resize
  // (every other cell of a deferred row must be as Resize left it).
  // keys, when given: the sort keys of column col of the fill's rows
  // `sources` into keys (as long), each what the cell would hold once its
  // row is written; false when it cannot give them (the column sorts by
  // text, or keys it does not know), and the sort writes the column.
  using TKeyFiller = std::function<bool(int col, std::span<const int> sources, std::span<TSortKey> keys)>;
  void DeferRows(TRowFiller fill, std::vector<int> written_ahead = {}, TKeyFiller keys = {});
  // Writes every row still deferred or out of date, in row order.
  void WriteDeferredRows() const;
  // Rows deferred or out of date, partly or wholly.
  int DeferredRowCount() const { return deferred_count_; }

  // Writes the columns `cols` of table row `row` as the fill's row `source`
  // (as TRowFiller): each of those cells reset first, then written as the
  // whole row's write writes it; through the table.
  using TPartFiller = std::function<void(int row, int source, TColumnSet cols)>;
  // The rows as they are now are written; from now on MarkOutOfDate and
  // WriteRowPart rewrite them with fill. Forgets DeferRows's filler and
  // deferred rows; Resize, Clear and SetColCount forget fill.
  void KeepRowsWith(TPartFiller fill);
  // Row `row` no longer holds what the filler writes: it is written again
  // when read (Row, Cell, ReadColumn, a sort, WriteDeferredRows). Nothing
  // without a part filler or outside the table.
  void MarkOutOfDate(int row);
  // Writes the columns `cols` of row `row` now; a row out of date stays so
  // in its other columns, which are written when one of them is read.
  void WriteRowPart(int row, TColumnSet cols);

  // nullptr outside the table. Reading a deferred row writes it, but for
  // the const Cell of a column written ahead or written by WriteRowPart.
  TRowData* Row(int row) {
    if (row < 0 || row >= RowCount()) return nullptr;
    if (deferred_count_ > 0 && deferred_[row] != 0) WriteDeferredRow(row);
    return rows_[row].get();
  }
  const TRowData* Row(int row) const { return const_cast<TGridData*>(this)->Row(row); }
  TCellData* Cell(int row, int col);
  const TCellData* Cell(int row, int col) const;
  // Hands visit each row's cell of column col (as the const Cell reads it),
  // in table order: a column's walk that fetches the rows ahead. Nothing
  // for a column outside the table.
  void ReadColumn(int col, const std::function<void(const TCellData&)>& visit) const;
  // The cell as stored, without writing a deferred row: for columns a
  // deferring fill writes at once (a list's code and name). nullptr outside
  // the table.
  const TCellData* PeekCell(int row, int col) const {
    return row >= 0 && row < RowCount() && col >= 0 && col < static_cast<int>(rows_[row]->size())
               ? &(*rows_[row])[col]
               : nullptr;
  }
  // The row object as stored (its identity: rows move in a sort), without
  // writing it; nullptr outside the table.
  const TRowData* PeekRow(int row) const { return row >= 0 && row < RowCount() ? rows_[row].get() : nullptr; }

  // Sorts the rows by data column col, direction kSortAscending or
  // kSortDescending, with the grid's quicksort: not stable, and rows with
  // equal keys end where that quicksort puts them (users see this order).
  // Rows still deferred sort by their filler's keys when it gives them,
  // into the order their written cells would give.
  // The sort kind of the first row of each comparison decides how the two
  // cells compare; a column mixing kinds still sorts without leaving the
  // table. Nothing happens for a column outside the table or fewer than
  // two rows.
  void SortRows(int col, uint8_t direction);

 private:
  void WriteDeferredRow(int row) const;
  void ForgetDeferredRows();
  int SourceOf(int row) const { return deferred_source_.empty() ? row : deferred_source_[row]; }
  bool WrittenAhead(int col) const;
  // A cell a const read takes as stored: a column written ahead, or one an
  // out-of-date row has fresh.
  bool ReadsAsStored(int row, int col) const {
    return WrittenAhead(col) ||
           (deferred_[row] == kOutOfDate && (fresh_[static_cast<size_t>(row)] & ColumnBit(col)) != 0);
  }
  // Writes column col of every row still deferred (it stays deferred).
  void WriteDeferredColumn(int col);
  // The keys of column col by table row, from the cells of the written rows
  // and the key filler for the deferred ones; false unless every row gives
  // the same sort kind 1 or 2 (the sort then writes the column).
  bool KeysOfColumn(int col, uint8_t& kind, std::vector<double>& keys) const;

  int col_count_ = 0;
  std::vector<std::unique_ptr<TRowData>> rows_;
  // Deferred rows: a flag per row, by index, and their filler; once a sort
  // moved rows, the filler's row of each (empty: the row's own index).
  // kDeferred: never written (DeferRows); kOutOfDate: written, then marked,
  // with fresh_ the columns written since (the part filler writes the rest).
  static constexpr uint8_t kDeferred = 1;
  static constexpr uint8_t kOutOfDate = 2;
  mutable std::vector<uint8_t> deferred_;
  std::vector<TColumnSet> fresh_;
  TPartFiller part_fill_;
  mutable int deferred_count_ = 0;
  std::vector<int> deferred_source_;
  TRowFiller fill_;
  TKeyFiller keys_;
  std::vector<int> written_ahead_;
  // The defaults every row was last reset with (false: rows differ).
  bool reset_alike_ = true;
  TColor reset_font_color_ = 0;
  int32_t reset_alignment_ = 0;
};

}  // namespace qa
