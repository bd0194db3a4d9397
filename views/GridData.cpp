#include "views/GridData.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "platform/Conventions.h"

namespace qa {

void TGridData::SetColCount(int n) {
  if (n < 0) n = 0;
  if (n == col_count_) return;
  col_count_ = n;
  Clear();
}

void TGridData::Clear() {
  ForgetDeferredRows();
  rows_.clear();
}

void TGridData::ForgetDeferredRows() {
  if (deferred_count_ == 0 && !fill_ && !part_fill_) return;
  deferred_.clear();
  deferred_count_ = 0;
  deferred_source_.clear();
  fill_ = nullptr;
  keys_ = nullptr;
  written_ahead_.clear();
  part_fill_ = nullptr;
  fresh_.clear();
}

void TGridData::KeepRowsWith(TPartFiller fill) {
  ForgetDeferredRows();
  // A set holds 64 columns: a wider table keeps no part filler.
  if (!fill || col_count_ > 64) return;
  part_fill_ = std::move(fill);
  fresh_.assign(rows_.size(), 0);
}

void TGridData::MarkOutOfDate(int row) {
  if (!part_fill_ || row < 0 || row >= RowCount()) return;
  if (deferred_count_ == 0) deferred_.assign(rows_.size(), 0);
  if (deferred_[row] == 0) {
    deferred_[row] = kOutOfDate;
    ++deferred_count_;
  }
  fresh_[static_cast<size_t>(row)] = 0;
}

void TGridData::WriteRowPart(int row, TColumnSet cols) {
  if (!part_fill_ || row < 0 || row >= RowCount()) return;
  if (deferred_count_ == 0 || deferred_[row] == 0) {
    part_fill_(row, SourceOf(row), cols);
    return;
  }
  // Unflagged while the filler writes through the table; still out of date
  // in the columns it did not write.
  deferred_[row] = 0;
  part_fill_(row, SourceOf(row), cols);
  deferred_[row] = kOutOfDate;
  fresh_[static_cast<size_t>(row)] |= cols;
}

void TGridData::DeferRows(TRowFiller fill, std::vector<int> written_ahead, TKeyFiller keys) {
  ForgetDeferredRows();
  if (!fill || rows_.empty()) return;
  fill_ = std::move(fill);
  keys_ = std::move(keys);
  deferred_.assign(rows_.size(), kDeferred);
  deferred_count_ = RowCount();
  std::erase_if(written_ahead, [this](int c) { return c < 0 || c >= col_count_; });
  written_ahead_ = std::move(written_ahead);
}

void TGridData::WriteDeferredRow(int row) const {
  // Cleared first: the filler reads and writes the row through the table.
  const int source = SourceOf(row);
  const uint8_t kind = deferred_[row];
  deferred_[row] = 0;
  if (--deferred_count_ == 0) deferred_.clear();
  if (kind == kOutOfDate) {
    // The columns written since the mark stay as they are.
    part_fill_(row, source, ~fresh_[static_cast<size_t>(row)]);
  } else {
    fill_(row, source, -1);
  }
}

bool TGridData::WrittenAhead(int col) const {
  return std::find(written_ahead_.begin(), written_ahead_.end(), col) != written_ahead_.end();
}

void TGridData::WriteDeferredColumn(int col) {
  if (deferred_count_ == 0 || WrittenAhead(col)) return;
  for (int row = 0; row < static_cast<int>(deferred_.size()); ++row) {
    if (deferred_[row] == 0) continue;
    // Unflagged while the filler writes through the table, and still
    // deferred after: its other cells are as the reset left them.
    deferred_[row] = 0;
    fill_(row, SourceOf(row), col);
    deferred_[row] = kDeferred;
  }
  written_ahead_.push_back(col);
}

bool TGridData::KeysOfColumn(int col, uint8_t& kind, std::vector<double>& keys) const {
  const int n = RowCount();
  std::vector<int> sources;
  sources.reserve(static_cast<size_t>(deferred_count_));
  for (int row = 0; row < n; ++row) {
    if (deferred_[row] != 0) sources.push_back(SourceOf(row));
  }
  std::vector<TSortKey> deferred_keys(sources.size());
  if (!keys_(col, sources, deferred_keys)) return false;
  // The kind of the first row decides, as for written cells; any other
  // kind in the column sorts it as mixed, by its written cells.
  kind = deferred_[0] != 0 ? deferred_keys[0].kind : (*rows_[0])[col].SortKind;
  if (kind != 1 && kind != 2) return false;
  keys.resize(static_cast<size_t>(n));
  size_t next = 0;
  for (int row = 0; row < n; ++row) {
    if (deferred_[row] != 0) {
      const TSortKey& key = deferred_keys[next++];
      if (key.kind != kind) return false;
      keys[row] = key.number;
      continue;
    }
    const TCellData& cell = (*rows_[row])[col];
    if (cell.SortKind != kind) return false;
    keys[row] = kind == 1 ? conv::StrToFloatDef(cell.Text, 0) : cell.Value;
  }
  return true;
}

void TGridData::WriteDeferredRows() const {
  for (int row = 0; deferred_count_ > 0 && row < static_cast<int>(deferred_.size()); ++row) {
    if (deferred_[row] != 0) WriteDeferredRow(row);
  }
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
  // A row still deferred holds its last reset but for the cells written
  // ahead: a list shown and left again (most rows never read) is reset by
  // a few columns instead of every cell.
  const bool keep_deferred = deferred_count_ > 0 && reset_alike_ && reset_font_color_ == DefaultFontColor &&
                             reset_alignment_ == DefaultAlignment;
  std::vector<uint8_t> untouched;
  std::vector<int> ahead;
  if (keep_deferred) {
    untouched.swap(deferred_);
    ahead.swap(written_ahead_);
  }
  ForgetDeferredRows();
  if (rows < RowCount()) rows_.resize(rows);
  for (size_t r = 0; r < rows_.size(); ++r) {
    TRowData& row = *rows_[r];
    if (r < untouched.size() && untouched[r] == kDeferred) {
      for (int c : ahead) ResetCell(row[static_cast<size_t>(c)]);
      continue;
    }
    row.resize(col_count_);
    for (TCellData& cell : row) ResetCell(cell);
  }
  reset_alike_ = true;
  reset_font_color_ = DefaultFontColor;
  reset_alignment_ = DefaultAlignment;
  // The flags' room serves the next DeferRows.
  untouched.clear();
  if (deferred_.capacity() < untouched.capacity()) deferred_.swap(untouched);
  while (RowCount() < rows) AddRow();
}

int TGridData::AddRow() {
  if (DefaultFontColor != reset_font_color_ || DefaultAlignment != reset_alignment_) reset_alike_ = false;
  auto row = std::make_unique<TRowData>(col_count_);
  for (TCellData& cell : *row) ResetCell(cell);
  rows_.push_back(std::move(row));
  if (deferred_count_ > 0) deferred_.push_back(0);
  if (!deferred_source_.empty()) deferred_source_.push_back(RowCount() - 1);
  if (part_fill_) fresh_.push_back(0);
  return RowCount() - 1;
}

TCellData* TGridData::Cell(int row, int col) {
  TRowData* r = Row(row);
  return r != nullptr && col >= 0 && col < static_cast<int>(r->size()) ? &(*r)[col] : nullptr;
}

const TCellData* TGridData::Cell(int row, int col) const {
  // A column written ahead holds what the row's fill would write there, as
  // does a column of an out-of-date row written since its mark.
  if (deferred_count_ > 0 && row >= 0 && row < RowCount() && ReadsAsStored(row, col)) return PeekCell(row, col);
  const TRowData* r = Row(row);
  return r != nullptr && col >= 0 && col < static_cast<int>(r->size()) ? &(*r)[col] : nullptr;
}

// ---- sorting ------------------------------------------------------------------------------

namespace {

// One row's sort key, copied out of its cell so the comparisons read one
// small array instead of chasing row pointers. Used when a column mixes
// sort kinds: the kind of the first cell of each comparison decides.
struct SortEntry {
  double number;            // the cell's Text as a number (kind 1), 0 when none
  double value;             // the cell's Value
  const std::string* text;  // the cell's Text
  int row;                  // index into the table before the sort
  uint8_t kind;             // the cell's SortKind
};

int GridSign(double a, double b) { return a > b ? 1 : a < b ? -1 : 0; }

// How row a compares with row b, by the sort kind of a's cell.
int CompareCells(const SortEntry& a, const SortEntry& b) {
  switch (a.kind) {
    case 0: {
      int c = a.text->compare(*b.text);  // ordinal, case-sensitive
      return c > 0 ? 1 : c < 0 ? -1 : 0;
    }
    case 1:
      return GridSign(a.number, b.number);
    case 2:
      return GridSign(a.value, b.value);
    default:
      return 0;
  }
}

struct CompareMixed {
  int operator()(const SortEntry& a, const SortEntry& b) const { return CompareCells(a, b); }
};

// A column of one kind (the usual case) sorts typed keys instead: kind 1
// and 2 a number, kind 0 the text with its first eight bytes as a
// big-endian integer (different prefixes order as the texts do; equal ones
// fall back to the texts). The comparisons give what CompareCells gives, so
// the rows end in the same order.
struct NumberEntry {
  double key;
  int row;
};

struct CompareNumbers {
  int operator()(const NumberEntry& a, const NumberEntry& b) const { return GridSign(a.key, b.key); }
};

struct TextEntry {
  uint64_t prefix;
  const std::string* text;
  int row;
};

uint64_t TextPrefix(const std::string& s) {
  uint64_t p = 0;
  const size_t n = s.size() < 8 ? s.size() : 8;
  for (size_t i = 0; i < n; ++i) p |= uint64_t{static_cast<unsigned char>(s[i])} << (56 - 8 * i);
  return p;
}

struct CompareTexts {
  int operator()(const TextEntry& a, const TextEntry& b) const {
    if (a.prefix != b.prefix) return a.prefix > b.prefix ? 1 : -1;
    const int c = a.text->compare(*b.text);  // ordinal, case-sensitive
    return c > 0 ? 1 : c < 0 ? -1 : 0;
  }
};

// The grid's quicksort (middle pivot, Hoare partition, recursion on the
// left part and a loop on the right part). The partition loops stop at the
// range's ends: with a column that mixes sort kinds, comparisons need not be
// consistent, and an unbounded loop would walk out of the table. With a
// consistent order the bounds never cut a loop, so the result is the plain
// quicksort's.
template <bool kDescending, typename Entry, typename Compare>
void QuickSort(std::vector<Entry>& v, int left, int right, Compare compare) {
  auto cmp = [compare](const Entry& a, const Entry& b) {
    const int c = compare(a, b);
    return kDescending ? -c : c;
  };
  int i;
  do {
    i = left;
    int j = right;
    const Entry pivot = v[left + (right - left) / 2];
    do {
      while (i < right && cmp(v[i], pivot) < 0) ++i;
      while (j > left && cmp(v[j], pivot) > 0) --j;
      if (i <= j) {
        std::swap(v[i], v[j]);
        ++i;
        --j;
      }
    } while (i <= j);
    if (left < j) QuickSort<kDescending>(v, left, j, compare);
    left = i;
  } while (i < right);
}

template <typename Entry, typename Compare>
void SortEntries(std::vector<Entry>& entries, uint8_t direction, Compare compare) {
  const int n = static_cast<int>(entries.size());
  if (direction == kSortDescending) {
    QuickSort<true>(entries, 0, n - 1, compare);
  } else {
    QuickSort<false>(entries, 0, n - 1, compare);
  }
}

using TRows = std::vector<std::unique_ptr<TRowData>>;

// Hands visit(cell, row) the column's cell of every row in table order until
// it returns false; true when every row was visited. The rows are scattered
// heap objects and reading them is most of a sort's time, so the rows ahead
// are fetched early: the cell vector of the row sixteen ahead, the cell of
// the row eight ahead (whose vector was fetched eight rows before).
template <typename Visit>
bool VisitColumn(const TRows& rows, int col, Visit visit) {
  constexpr int kAhead = 8;
  const int n = static_cast<int>(rows.size());
  for (int r = 0; r < n; ++r) {
    if (r + 2 * kAhead < n) __builtin_prefetch(rows[r + 2 * kAhead].get());
    if (r + kAhead < n) __builtin_prefetch(rows[r + kAhead]->data() + col);
    if (!visit((*rows[r])[col], r)) return false;
  }
  return true;
}

// Puts the rows in the order of the sorted entries.
template <typename Entry>
void TakeOrder(TRows& rows, const std::vector<Entry>& entries) {
  TRows sorted(entries.size());
  for (size_t k = 0; k < entries.size(); ++k) sorted[k] = std::move(rows[entries[k].row]);
  rows = std::move(sorted);
}

// The same order for a list kept beside the rows.
template <typename T, typename Entry>
void TakeOrder(std::vector<T>& values, const std::vector<Entry>& entries) {
  std::vector<T> sorted(entries.size());
  for (size_t k = 0; k < entries.size(); ++k) sorted[k] = values[static_cast<size_t>(entries[k].row)];
  values = std::move(sorted);
}

}  // namespace

void TGridData::SortRows(int col, uint8_t direction) {
  const int n = RowCount();
  if (n < 2 || col < 0 || col >= col_count_) return;
  if (direction != kSortAscending && direction != kSortDescending) return;
  // Rows kept by a part filler are written first: they sort by their cells.
  if (part_fill_) WriteDeferredRows();
  auto take_order = [this, n](const auto& entries) {
    if (deferred_count_ > 0 || part_fill_) {
      if (deferred_source_.empty()) {
        deferred_source_.resize(static_cast<size_t>(n));
        std::iota(deferred_source_.begin(), deferred_source_.end(), 0);
      }
      if (deferred_count_ > 0) TakeOrder(deferred_, entries);
      TakeOrder(deferred_source_, entries);
    }
    TakeOrder(rows_, entries);
  };
  // A row still deferred moves with its filler's row, to be written whole
  // when read. It sorts by its key when the filler gives the column's keys,
  // else by its cell of the column, written now.
  if (deferred_count_ > 0 && keys_ && !WrittenAhead(col)) {
    uint8_t kind = 0;
    std::vector<double> keys;
    if (KeysOfColumn(col, kind, keys)) {
      std::vector<NumberEntry> entries(static_cast<size_t>(n));
      for (int r = 0; r < n; ++r) entries[r] = {keys[r], r};
      SortEntries(entries, direction, CompareNumbers{});
      take_order(entries);
      return;
    }
  }
  WriteDeferredColumn(col);
  // A column of one kind is read once, its keys typed as they are read; a
  // cell of another kind ends that read and the column sorts as mixed.
  const uint8_t kind = (*rows_[0])[col].SortKind;
  if (kind == 0) {
    std::vector<TextEntry> entries(n);
    if (VisitColumn(rows_, col, [&entries](const TCellData& cell, int r) {
          entries[r] = {TextPrefix(cell.Text), &cell.Text, r};
          return cell.SortKind == 0;
        })) {
      SortEntries(entries, direction, CompareTexts{});
      take_order(entries);
      return;
    }
  } else if (kind <= 2) {
    std::vector<NumberEntry> entries(n);
    if (VisitColumn(rows_, col, [&entries, kind](const TCellData& cell, int r) {
          if (cell.SortKind != kind) return false;
          // Kind 1 compares both texts as numbers: each text converted once.
          entries[r] = {kind == 1 ? conv::StrToFloatDef(cell.Text, 0) : cell.Value, r};
          return true;
        })) {
      SortEntries(entries, direction, CompareNumbers{});
      take_order(entries);
      return;
    }
  }
  std::vector<SortEntry> entries(n);
  bool numbers = false;
  VisitColumn(rows_, col, [&entries, &numbers](const TCellData& cell, int r) {
    entries[r] = {0, cell.Value, &cell.Text, r, cell.SortKind};
    numbers = numbers || cell.SortKind == 1;
    return true;
  });
  // Kind 1 compares both texts as numbers: convert each text once.
  if (numbers) {
    for (SortEntry& e : entries) e.number = conv::StrToFloatDef(*e.text, 0);
  }
  SortEntries(entries, direction, CompareMixed{});
  take_order(entries);
}

void TGridData::ReadColumn(int col, const std::function<void(const TCellData&)>& visit) const {
  if (col < 0 || col >= col_count_) return;
  if (deferred_count_ > 0 && !WrittenAhead(col)) {
    for (int row = 0; row < RowCount(); ++row) visit(*Cell(row, col));
    return;
  }
  VisitColumn(rows_, col, [&visit](const TCellData& cell, int) {
    visit(cell);
    return true;
  });
}

}  // namespace qa
