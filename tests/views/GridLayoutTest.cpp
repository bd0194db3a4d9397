// Column widths and order kept in the grid's section of a settings file.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/Log.h"
#include "platform/Files.h"
#include "platform/IniFile.h"
#include "platform/gfx/ControlDraw.h"
#include "tests/support/TempDir.h"
#include "tests/views/GridFixture.h"

namespace qa {
namespace {

class GridLayoutTest : public test::GridTest {
 protected:
  GridLayoutTest() {
    grid_.SetIniFile(&ini_);
    Fill({{"600000"}, {"000001"}});  // a header row to size and move columns in
  }
  int Key(const std::string& name) { return ini_.ReadInteger("TestGrid", name, -1); }
  std::vector<int> Keys(const std::string& prefix) {
    std::vector<int> out;
    for (int i = 0; i < 5; ++i) out.push_back(Key(prefix + std::to_string(i)));
    return out;
  }

  test::TempDir dir_{true};  // program folder: the log of a bad column order lands here
  TIniFile ini_{dir_.Sub("QaStock.ini")};
};

TEST_F(GridLayoutTest, MouseResizeSavesWidthsCodeDoesNot) {
  grid_.SetIniSection("TestGrid");
  grid_.SetColWidth(3, 90);
  EXPECT_FALSE(ini_.SectionExists("TestGrid")) << "a width set in code saves nothing";
  TDrawGridEx& g = *grid_.GetGridControl();
  // Border of display column 3 (40 + 60 + 60 + 90 = 250) dragged 20 pixels right.
  ASSERT_EQ(g.CellRect(3, 0).right, 250);
  screen_.Drag(At(249, 10), At(269, 10));
  EXPECT_EQ(Keys("Colomn"), (std::vector<int>{40, 60, 60, 110, 64}));
  EXPECT_EQ(Keys("Index"), (std::vector<int>{0, 1, 2, 3, 4}));
  // A release at the same width still saves.
  ini_.EraseSection("TestGrid");
  screen_.Drag(At(269, 10), At(269, 10));
  EXPECT_EQ(Key("Colomn3"), 110);
}

TEST_F(GridLayoutTest, ColumnMovesSaveTheMapAndWidthsByDisplayPosition) {
  grid_.SetIniSection("TestGrid");
  grid_.SetColWidth(4, 100);
  // The mouse cannot move fixed columns; the grid's own move of 2 to 0:
  grid_.ColumnMoved(2, 0);
  EXPECT_EQ(Keys("Index"), (std::vector<int>{2, 0, 1, 3, 4}));
  EXPECT_EQ(grid_.GetGridControl()->Col(), 4) << "the last column becomes current";
  // The user drags the header of display column 4 onto column 3: the width
  // goes with it.
  TRect r4 = grid_.GetGridControl()->CellRect(4, 0);
  TRect r3 = grid_.GetGridControl()->CellRect(3, 0);
  screen_.Drag(At(r4.left + 30, 10), At(r3.left + 10, 10));
  EXPECT_EQ(Keys("Index"), (std::vector<int>{2, 0, 1, 4, 3}));
  EXPECT_EQ(Keys("Colomn"), (std::vector<int>{40, 60, 60, 100, 64}));
}

// Columns fitted to their texts: each as wide as its widest text (caption
// with room for the sort mark, or cell) and its margins, narrower or wider
// than before; the number column and a width the user saved stay.
TEST_F(GridLayoutTest, ColumnsFitTheirTextsExceptTheUsersWidths) {
  Fill({{"600000", "样本", "1234567.89", "1.5"}, {"000001", "深圳发展银行", "3.10", "-10.25"}});
  grid_.SetIniSection("TestGrid");
  ini_.WriteInteger("TestGrid", "Colomn4", 75);
  grid_.LoadLayout();
  grid_.FitColumnsToTexts();
  Canvas& canvas = MeasureCanvas(TGrid_Cell::CellFont());
  auto widest = [&](std::initializer_list<const char*> texts) {
    int w = 0;
    for (const char* t : texts) w = std::max(w, canvas.TextExtent(t).cx);
    return w;
  };
  EXPECT_EQ(grid_.GetColWidth(0), 40);
  EXPECT_EQ(grid_.GetColWidth(4), 75);
  struct Case {
    int col;
    int text;  // the widest text's width
  } cases[] = {
      {1, widest({"代码▲", "600000", "000001"})},
      {2, widest({"名称▲", "样本", "深圳发展银行"})},
      {3, widest({"最新▲", "1234567.89", "3.10"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.col);
    // Whole (the text's 2-pixel margin and the grid line inside the
    // column) and not much more.
    EXPECT_GT(grid_.GetColWidth(c.col), c.text + 3);
    EXPECT_LE(grid_.GetColWidth(c.col), c.text + 10);
  }
}

TEST_F(GridLayoutTest, ReloadForcesFixedWidthsAndChecksTheMap) {
  struct Case {
    const char* name;
    std::vector<int> index;  // "Index" 0..4 in the file (-2: missing)
    std::vector<int> want;
  };
  const Case cases[] = {
      {"saved order", {4, 3, 2, 1, 0}, {4, 3, 2, 1, 0}},
      {"missing keys give their own column", {-2, -2, -2, -2, -2}, {0, 1, 2, 3, 4}},
      {"a repeated column", {0, 0, 1, 2, 3}, {0, 1, 2, 3, 4}},
      {"a column outside", {0, 1, 2, 3, 5}, {0, 1, 2, 3, 4}},
      {"a negative column", {-1, 1, 2, 3, 4}, {0, 1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    ini_.EraseSection("TestGrid");
    for (int i = 0; i < 5; ++i) {
      ini_.WriteInteger("TestGrid", "Colomn" + std::to_string(i), 99 + i);
      if (c.index[i] != -2) ini_.WriteInteger("TestGrid", "Index" + std::to_string(i), c.index[i]);
    }
    grid_.SetIniSection("TestGrid");
    EXPECT_EQ(grid_.ColumnMap(), c.want) << c.name;
    std::vector<int> widths;
    for (int i = 0; i < 5; ++i) widths.push_back(grid_.GetColWidth(i));
    EXPECT_EQ(widths, (std::vector<int>{40, 60, 60, 102, 103})) << c.name;
  }
  EXPECT_NE(dir_.Read(ExtractFileName(ProgramLogPath())).find("表格列顺序无效[TestGrid]"), std::string::npos);
  // A new header is the identity again.
  grid_.SetHeader({"a", "b", "c", "d", "e"});
  EXPECT_EQ(grid_.ColumnMap(), (std::vector<int>{0, 1, 2, 3, 4}));
}

}  // namespace
}  // namespace qa
