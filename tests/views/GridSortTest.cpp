// The cell table's sort: the three sort kinds both ways, the order the
// quicksort gives equal keys, and columns that mix sort kinds.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "views/GridData.h"

namespace qa {
namespace {

// One column of cells; the row's Key names it so the order can be read back.
TGridData Table(const std::vector<TCellData>& cells) {
  TGridData t;
  t.SetColCount(1);
  for (size_t i = 0; i < cells.size(); ++i) {
    t.AddRow();
    TCellData& c = *t.Cell(static_cast<int>(i), 0);
    c = cells[i];
    if (c.Key.empty()) c.Key = c.Text;
  }
  return t;
}

std::vector<std::string> Keys(const TGridData& t) {
  std::vector<std::string> out;
  for (int r = 0; r < t.RowCount(); ++r) out.push_back(t.Cell(r, 0)->Key);
  return out;
}

TCellData Text(std::string text, uint8_t kind) {
  TCellData c;
  c.Text = std::move(text);
  c.SortKind = kind;
  return c;
}

TCellData Number(std::string key, double value) {
  TCellData c;
  c.Key = std::move(key);
  c.Value = value;
  c.SortKind = 2;
  return c;
}

TEST(GridSortTest, KindsAndDirections) {
  struct Case {
    const char* name;
    std::vector<TCellData> cells;
    uint8_t direction;
    std::vector<std::string> want;
  };
  const std::vector<Case> cases = {
      {"numbers: no number counts 0", {Text("10.5", 1), Text("abc", 1), Text("-3", 1)}, kSortAscending, {"-3", "abc", "10.5"}},
      {"numbers descending", {Text("10.5", 1), Text("abc", 1), Text("-3", 1)}, kSortDescending, {"10.5", "abc", "-3"}},
      {"numbers are no texts", {Text("9", 1), Text("10", 1), Text("100", 1)}, kSortAscending, {"9", "10", "100"}},
      {"texts ordinal", {Text("10.5", 0), Text("abc", 0), Text("-3", 0)}, kSortAscending, {"-3", "10.5", "abc"}},
      {"texts case-sensitive", {Text("b", 0), Text("B", 0), Text("a", 0)}, kSortAscending, {"B", "a", "b"}},
      {"texts descending", {Text("9", 0), Text("10", 0), Text("100", 0)}, kSortDescending, {"9", "100", "10"}},
      {"values", {Number("x", 2.5), Number("y", -1), Number("z", 0)}, kSortAscending, {"y", "z", "x"}},
      {"values descending", {Number("x", 2.5), Number("y", -1), Number("z", 0)}, kSortDescending, {"x", "z", "y"}},
      {"other kinds compare equal", {Text("b", 7), Text("a", 7)}, kSortAscending, {"a", "b"}},
      {"no direction: no sort", {Text("b", 0), Text("a", 0)}, kSortNone, {"b", "a"}},
  };
  for (const Case& c : cases) {
    TGridData t = Table(c.cells);
    t.SortRows(0, c.direction);
    EXPECT_EQ(Keys(t), c.want) << c.name;
  }
}

// Users see the quicksort's order of equal keys, not a stable one.
TEST(GridSortTest, EqualKeysTakeTheQuicksortOrder) {
  TGridData t = Table({Number("A", 1), Number("B", 1), Number("C", 1)});
  t.SortRows(0, kSortAscending);
  EXPECT_EQ(Keys(t), (std::vector<std::string>{"C", "B", "A"}));
  TGridData u = Table({Number("A", 2), Number("B", 1), Number("C", 2), Number("D", 1), Number("E", 2)});
  u.SortRows(0, kSortAscending);
  EXPECT_EQ(Keys(u), (std::vector<std::string>{"D", "B", "E", "A", "C"}));
}

TEST(GridSortTest, ColumnOutsideTheTableLeavesTheRows) {
  TGridData t = Table({Text("b", 0), Text("a", 0)});
  t.SortRows(1, kSortAscending);
  t.SortRows(-1, kSortAscending);
  EXPECT_EQ(Keys(t), (std::vector<std::string>{"b", "a"}));
}

// A consistent column ends in key order, both ways, at every size.
TEST(GridSortTest, ConsistentColumnsEndInOrder) {
  std::mt19937 rng(7);
  for (uint8_t kind : {1, 2}) {
    for (int n : {2, 3, 17, 200}) {
      for (uint8_t dir : {kSortAscending, kSortDescending}) {
        std::vector<TCellData> cells;
        for (int i = 0; i < n; ++i) {
          double v = static_cast<int>(rng() % 50) - 25;
          TCellData c = kind == 1 ? Text(std::to_string(v), 1) : Number(std::to_string(i), v);
          c.Value = v;
          c.Key = std::to_string(i);
          cells.push_back(c);
        }
        TGridData t = Table(cells);
        t.SortRows(0, dir);
        for (int r = 1; r < n; ++r) {
          double a = t.Cell(r - 1, 0)->Value, b = t.Cell(r, 0)->Value;
          EXPECT_TRUE(dir == kSortAscending ? a <= b : a >= b) << int(kind) << " n=" << n << " row " << r;
        }
      }
    }
  }
}

// The previous sort, kept as the reference: one comparison that switches on
// the kind of its first cell, and the same quicksort.
int ReferenceCompare(const TCellData& a, const TCellData& b) {
  auto sign = [](double x, double y) { return x > y ? 1 : x < y ? -1 : 0; };
  switch (a.SortKind) {
    case 0: {
      const int c = a.Text.compare(b.Text);
      return c > 0 ? 1 : c < 0 ? -1 : 0;
    }
    case 1: return sign(std::stod("0" + a.Text), std::stod("0" + b.Text));
    case 2: return sign(a.Value, b.Value);
    default: return 0;
  }
}

void ReferenceSort(std::vector<TCellData>& v, int left, int right, bool descending) {
  auto cmp = [descending](const TCellData& a, const TCellData& b) {
    const int c = ReferenceCompare(a, b);
    return descending ? -c : c;
  };
  int i;
  do {
    i = left;
    int j = right;
    const TCellData pivot = v[left + (right - left) / 2];
    do {
      while (i < right && cmp(v[i], pivot) < 0) ++i;
      while (j > left && cmp(v[j], pivot) > 0) --j;
      if (i <= j) {
        std::swap(v[i], v[j]);
        ++i;
        --j;
      }
    } while (i <= j);
    if (left < j) ReferenceSort(v, left, j, descending);
    left = i;
  } while (i < right);
}

// A column of one kind sorts typed keys; the rows must end exactly where the
// previous per-comparison switch put them, equal keys included: texts that
// share their first eight bytes, differ past them or only in length, hold
// bytes above 127 or a zero byte; numbers with many repeats.
TEST(GridSortTest, OneKindColumnsEndWhereThePreviousSortPutThem) {
  std::mt19937 rng(11);
  const std::vector<std::string> stems = {"", "a", "ab", "abcdefgh", "abcdefghi", "abcdefgh\x01", "abcdefg",
                                          "\xe8\x82\xa1\xe7\xa5\xa8", std::string("ab\0c", 4), "B", "abcdefgh\xff"};
  for (uint8_t kind : {0, 1, 2}) {
    for (int n : {2, 5, 64, 500}) {
      for (uint8_t dir : {kSortAscending, kSortDescending}) {
        std::vector<TCellData> cells;
        for (int i = 0; i < n; ++i) {
          TCellData c;
          c.SortKind = kind;
          const int v = static_cast<int>(rng() % 9);
          if (kind == 0) c.Text = stems[rng() % stems.size()] + (rng() % 2 ? std::string(1, char('0' + v)) : "");
          if (kind == 1) c.Text = std::to_string(v) + "." + std::to_string(rng() % 3);
          if (kind == 2) c.Value = v;
          c.Key = std::to_string(i);
          cells.push_back(c);
        }
        TGridData t = Table(cells);
        t.SortRows(0, dir);
        std::vector<TCellData> want = cells;
        ReferenceSort(want, 0, n - 1, dir == kSortDescending);
        std::vector<std::string> want_keys;
        for (const TCellData& c : want) want_keys.push_back(c.Key);
        EXPECT_EQ(Keys(t), want_keys) << "kind " << int(kind) << " n=" << n << " direction " << int(dir);
      }
    }
  }
}

// Each comparison uses the kind of its first row's cell, so a column mixing
// kinds compares inconsistently; the sort must stay inside the table (ASan)
// and keep every row.
TEST(GridSortTest, MixedColumnStaysInsideTheTable) {
  std::mt19937 rng(11);
  const char* texts[] = {"", "abc", "-3", "10.5", "9", "ZZ", "0", "1e3", "  7 ", "中文"};
  for (int n = 2; n <= 80; n += 3) {
    for (uint8_t dir : {kSortAscending, kSortDescending}) {
      std::vector<TCellData> cells;
      for (int i = 0; i < n; ++i) {
        TCellData c = Text(texts[rng() % 10], static_cast<uint8_t>(rng() % 4));
        c.Value = static_cast<double>(rng() % 7) - 3;
        c.Key = std::to_string(i);
        cells.push_back(c);
      }
      TGridData t = Table(cells);
      t.SortRows(0, dir);
      std::vector<std::string> keys = Keys(t);
      std::sort(keys.begin(), keys.end());
      std::vector<std::string> all;
      for (int i = 0; i < n; ++i) all.push_back(std::to_string(i));
      std::sort(all.begin(), all.end());
      EXPECT_EQ(keys, all) << "n=" << n;
    }
  }
}

TEST(GridSortTest, ResizeResetsEveryCellAndColumnChangeEmpties) {
  TGridData t;
  t.SetColCount(2);
  t.DefaultFontColor = 0x123456;
  t.Resize(3);
  TCellData& c = *t.Cell(1, 1);
  c = Number("k", 5);
  c.Text = "x";
  c.Flags = 1;
  c.BackColor = 0xFF;
  t.Resize(2);
  EXPECT_EQ(t.RowCount(), 2);
  const TCellData& r = *t.Cell(1, 1);
  EXPECT_EQ(r.Text, "");
  EXPECT_EQ(r.Key, "");
  EXPECT_EQ(r.Value, 0);
  EXPECT_EQ(r.SortKind, 0);
  EXPECT_EQ(r.Flags, 0);
  EXPECT_EQ(r.BackColor, kColorBlack);
  EXPECT_EQ(r.FontColor, 0x123456u);
  EXPECT_EQ(r.Alignment, 2);
  EXPECT_EQ(t.Cell(2, 0), nullptr);
  EXPECT_EQ(t.Cell(0, 2), nullptr);
  EXPECT_EQ(t.Cell(-1, 0), nullptr);
  t.SetColCount(3);
  EXPECT_EQ(t.RowCount(), 0);
}

// Every field of a cell, as one text.
std::string CellDump(const TCellData& c) {
  return c.Text + "|" + std::to_string(c.Value) + "|" + std::to_string(c.SortKind) + "|" + std::to_string(c.Flags) +
         "|" + std::to_string(c.Alignment) + "|" + std::to_string(c.BackColor) + "|" + std::to_string(c.FontColor) +
         "|" + c.Key;
}

// Sets every field of a cell to something no reset leaves.
void Scribble(TCellData& c, int seed) {
  c.Text = "t" + std::to_string(seed);
  c.Value = seed + 0.5;
  c.SortKind = 2;
  c.Flags = kCellOwnBackColor;
  c.Alignment = 1;
  c.BackColor = 0x010101u * static_cast<TColor>(seed % 200 + 1);
  c.FontColor = 0x00FF00;
  c.Key = "k" + std::to_string(seed);
}

// A refill resets of a row its deferred fill never wrote only the columns
// written ahead. Over a table of what happened between the fill and the
// refill, every cell afterwards is as a reset with the refill's defaults
// leaves it.
TEST(GridSortTest, ResizeAfterADeferredFillResetsEveryWrittenCell) {
  constexpr TColor kColor = 0x123456;
  struct Case {
    const char* name;
    std::vector<int> read;  // rows read (their fill runs) before the refill
    bool sorted;            // every row written by a sort before the refill
    TColor font_color;      // the defaults at the refill
    int32_t alignment;
    int added;              // rows appended, with other defaults, before the deferral
    int rows;               // rows after the refill
  };
  const Case cases[] = {
      {"no row read", {}, false, kColor, 2, 0, 6},
      {"rows read", {0, 3, 5}, false, kColor, 2, 0, 6},
      {"sorted", {}, true, kColor, 2, 0, 6},
      {"another font colour", {1}, false, 0xABCDEF, 2, 0, 6},
      {"another alignment", {}, false, kColor, 0, 0, 6},
      {"fewer rows", {4}, false, kColor, 2, 0, 3},
      {"more rows", {}, false, kColor, 2, 0, 9},
      {"rows added with other defaults", {}, false, kColor, 2, 2, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TGridData t;
    t.SetColCount(4);
    t.DefaultFontColor = kColor;
    t.Resize(6);
    t.DefaultFontColor = 0x777777;
    for (int i = 0; i < c.added; ++i) t.AddRow();
    t.DefaultFontColor = kColor;
    // Column 1 written ahead of the deferral, the others by the fill.
    for (int r = 0; r < t.RowCount(); ++r) Scribble(*t.Cell(r, 1), r);
    t.DeferRows(
        [&t](int r, int source, int only) {
          for (int col : {0, 2, 3}) {
            if (only < 0 || col == only) Scribble(*t.Cell(r, col), 100 + source * 4 + col);
          }
        },
        {1});
    for (int r : c.read) ASSERT_NE(t.Row(r), nullptr);
    if (c.sorted) t.SortRows(2, kSortDescending);
    t.DefaultFontColor = c.font_color;
    t.DefaultAlignment = c.alignment;
    t.Resize(c.rows);
    EXPECT_EQ(t.DeferredRowCount(), 0);
    ASSERT_EQ(t.RowCount(), c.rows);
    TCellData reset;
    t.ResetCell(reset);
    for (int r = 0; r < t.RowCount(); ++r) {
      for (int col = 0; col < t.ColCount(); ++col) {
        EXPECT_EQ(CellDump(*t.Cell(r, col)), CellDump(reset)) << "row " << r << " column " << col;
      }
    }
  }
}

// Rows kept by a part filler and marked out of date: whatever reads a cell
// gets what the filler writes now, and only what a reader needs is written.
// Rows 1 and 3 change after the fill and are marked; row 1's columns 0 and 1
// are written at once (as the shown part of a shown row). Each case reads
// the table one way and says how many cells that wrote.
TEST(GridSortTest, RowsMarkedOutOfDateReadAsTheirFillerWritesThemNow) {
  struct Case {
    const char* name;
    std::function<void(TGridData&)> read;
    int writes;  // cells the filler wrote for the read
  };
  const std::vector<Case> cases = {
      {"a column written since the mark", [](TGridData& t) { (void)std::as_const(t).Cell(1, 1); }, 0},
      {"another column of that row", [](TGridData& t) { (void)std::as_const(t).Cell(1, 2); }, 2},
      {"a marked row read whole", [](TGridData& t) { (void)t.Row(3); }, 4},
      {"a column read down the table", [](TGridData& t) { t.ReadColumn(0, [](const TCellData&) {}); }, 4},
      {"every row written", [](const TGridData& t) { t.WriteDeferredRows(); }, 6},
      {"a sort", [](TGridData& t) { t.SortRows(2, kSortDescending); }, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int> version(5, 0);
    int writes = 0;
    TGridData t;
    t.SetColCount(4);
    t.Resize(5);
    t.KeepRowsWith([&](int row, int source, TColumnSet cols) {
      for (int col = 0; col < 4; ++col) {
        if ((cols & ColumnBit(col)) == 0) continue;
        TCellData& cell = *t.Cell(row, col);
        t.ResetCell(cell);
        cell.Text = std::to_string(source) + "/" + std::to_string(version[static_cast<size_t>(source)]) + "/" +
                    std::to_string(col);
        cell.SortKind = 1;
        if (col == 2) cell.Text = std::to_string(source * 10 + version[static_cast<size_t>(source)]);
        ++writes;
      }
    });
    for (int r = 0; r < 5; ++r) t.WriteRowPart(r, kAllColumns);
    ++version[1];
    ++version[3];
    t.MarkOutOfDate(1);
    t.MarkOutOfDate(3);
    t.WriteRowPart(1, ColumnBit(0) | ColumnBit(1));
    writes = 0;
    c.read(t);
    EXPECT_EQ(writes, c.writes);
    // Every cell as the filler writes it now, wherever a sort put the row.
    for (int r = 0; r < t.RowCount(); ++r) {
      const std::string code = std::as_const(t).Cell(r, 0)->Text;
      const int source = code[0] - '0';
      for (int col = 0; col < 4; ++col) {
        const std::string want = col == 2 ? std::to_string(source * 10 + version[static_cast<size_t>(source)])
                                          : std::to_string(source) + "/" +
                                                std::to_string(version[static_cast<size_t>(source)]) + "/" +
                                                std::to_string(col);
        EXPECT_EQ(std::as_const(t).Cell(r, col)->Text, want) << "row " << r << " column " << col;
      }
    }
    // A mark after a sort writes the row of the filler's row that moved there.
    const int top = t.RowCount() - 1;
    const int source = t.PeekCell(top, 0)->Text[0] - '0';
    ++version[static_cast<size_t>(source)];
    t.MarkOutOfDate(top);
    EXPECT_EQ(t.Cell(top, 3)->Text, std::to_string(source) + "/" + std::to_string(version[static_cast<size_t>(source)]) + "/3");
    // A refill resets every cell of a marked row, not only some.
    t.MarkOutOfDate(0);
    t.Resize(5);
    TCellData reset;
    t.ResetCell(reset);
    EXPECT_EQ(t.DeferredRowCount(), 0);
    for (int r = 0; r < 5; ++r) {
      for (int col = 0; col < 4; ++col) EXPECT_EQ(CellDump(*t.Cell(r, col)), CellDump(reset));
    }
  }
}

}  // namespace
}  // namespace qa
