#include "views/GridData.h"

#include <utility>

#include "platform/Delphi.h"

namespace qa {

void TGridData::SetColCount(int n) {
  if (n < 0) n = 0;
  if (n == col_count_) return;
  col_count_ = n;
  rows_.clear();
}

void TGridData::ResetCell(TCellData& cell) const {
  cell.Text.clear();
  cell.Key.clear();
  cell.Value = 0;
  cell.SortKind = 0;
  cell.BackColor = kColorBlack;
  cell.FontColor = DefaultFontColor;
  cell.Alignment = DefaultAlignment;
  cell.Flags = 0;
}

void TGridData::Resize(int rows) {
  if (rows < 0) rows = 0;
  if (rows < RowCount()) rows_.resize(rows);
  for (auto& row : rows_) {
    row->resize(col_count_);
    for (TCellData& cell : *row) ResetCell(cell);
  }
  while (RowCount() < rows) AddRow();
}

int TGridData::AddRow() {
  auto row = std::make_unique<TRowData>(col_count_);
  for (TCellData& cell : *row) ResetCell(cell);
  rows_.push_back(std::move(row));
  return RowCount() - 1;
}

TCellData* TGridData::Cell(int row, int col) {
  TRowData* r = Row(row);
  return r != nullptr && col >= 0 && col < static_cast<int>(r->size()) ? &(*r)[col] : nullptr;
}

const TCellData* TGridData::Cell(int row, int col) const {
  const TRowData* r = Row(row);
  return r != nullptr && col >= 0 && col < static_cast<int>(r->size()) ? &(*r)[col] : nullptr;
}

// ---- sorting ------------------------------------------------------------------------------

namespace {

// One row's sort key, copied out of its cell so the comparisons read one
// small array instead of chasing row pointers.
struct SortEntry {
  double number;             // the cell's Text as a number (kind 1), 0 when none
  double value;              // the cell's Value
  const std::string* text;   // the cell's Text
  int row;                   // index into the table before the sort
  uint8_t kind;              // the cell's SortKind
};

int GridSign(double a, double b) { return a > b ? 1 : a < b ? -1 : 0; }

// How row a compares with row b, by the sort kind of a's cell.
int CompareCells(const SortEntry& a, const SortEntry& b) {
  switch (a.kind) {
    case 0: {
      int c = a.text->compare(*b.text);  // ordinal, case-sensitive
      return c > 0 ? 1 : c < 0 ? -1 : 0;
    }
    case 1: return GridSign(a.number, b.number);
    case 2: return GridSign(a.value, b.value);
    default: return 0;
  }
}

// The grid's quicksort (middle pivot, Hoare partition, recursion on the
// left part and a loop on the right part). The partition loops stop at the
// range's ends: with a column that mixes sort kinds, comparisons need not be
// consistent, and an unbounded loop would walk out of the table. With a
// consistent order the bounds never cut a loop, so the result is the plain
// quicksort's.
template <bool kDescending>
void QuickSort(std::vector<SortEntry>& v, int left, int right) {
  auto cmp = [](const SortEntry& a, const SortEntry& b) {
    int c = CompareCells(a, b);
    return kDescending ? -c : c;
  };
  int i;
  do {
    i = left;
    int j = right;
    const SortEntry pivot = v[left + (right - left) / 2];
    do {
      while (i < right && cmp(v[i], pivot) < 0) ++i;
      while (j > left && cmp(v[j], pivot) > 0) --j;
      if (i <= j) {
        std::swap(v[i], v[j]);
        ++i;
        --j;
      }
    } while (i <= j);
    if (left < j) QuickSort<kDescending>(v, left, j);
    left = i;
  } while (i < right);
}

}  // namespace

void TGridData::SortRows(int col, uint8_t direction) {
  const int n = RowCount();
  if (n < 2 || col < 0 || col >= col_count_) return;
  if (direction != kSortAscending && direction != kSortDescending) return;
  std::vector<SortEntry> entries(n);
  bool numbers = false;
  for (int r = 0; r < n; ++r) {
    const TCellData& cell = (*rows_[r])[col];
    entries[r] = {0, cell.Value, &cell.Text, r, cell.SortKind};
    numbers = numbers || cell.SortKind == 1;
  }
  // Kind 1 compares both texts as numbers: convert each text once.
  if (numbers) {
    for (SortEntry& e : entries) e.number = delphi::StrToFloatDef(*e.text, 0);
  }
  if (direction == kSortDescending) {
    QuickSort<true>(entries, 0, n - 1);
  } else {
    QuickSort<false>(entries, 0, n - 1);
  }
  std::vector<std::unique_ptr<TRowData>> sorted(n);
  for (int k = 0; k < n; ++k) sorted[k] = std::move(rows_[entries[k].row]);
  rows_ = std::move(sorted);
}

}  // namespace qa
