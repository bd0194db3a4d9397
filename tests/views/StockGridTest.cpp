// The stock grid: the cell writers' texts, colours and sort kinds, the code
// of a row, the stock-selected event and the user's-list check.
#include "views/StockGrid.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "chart/IndicatorParams.h"
#include "quote/DataManager.h"
#include "quote/FileCaches.h"
#include "quote/ListHelpers.h"
#include "tests/support/TempDir.h"
#include "tests/views/GridFixture.h"

namespace qa {
namespace {

// Holds one grid with four headed columns, in which column 1 carries the code. The cell calls
// count data rows from 0, while row codes and selection count grid rows with the header as row 0.
// Data row 1 is therefore grid row 2, and both tests here depend on that shift.
class StockGridTest : public test::GuiTest {
 protected:
  StockGridTest() {
    grid_.SetHeader({"序号", "代码", "名称", "最新"});
    grid_.SetStyle(test::GridColours());
    grid_.SetRowCount(4);
  }
  TStockGrid grid_;
};

// Takes a list of exactly one entry for the user's own and recolours only 600000. Any other code
// gets the caller's default back, so a test can tell a recoloured name from an untouched one.
class ColourMyStocks : public IMyStocks {
 public:
  bool SameAsMyStocks(const TStockPtrList& list) const override { return list.size() == 1; }
  TColor GetMyStockColor(const std::string& code, TColor def) const override {
    return code == "600000" ? 0xABCDEF : def;
  }
};

TEST_F(StockGridTest, WritersFormatColourAndKind) {
  test::TempDir dir(true);
  // With 600000 in the margin list its code cell reads "600000 R". A code that is not listed gets
  // two blanks instead, which keeps both texts equally long.
  const int32_t margin[] = {600000};
  DataManager().GetStockData_GPDM_RZRQ()->Replace(margin);
  ColourMyStocks mine;
  // The grid reaches this object through a global pointer, so it has to be unset again before the
  // local goes out of scope.
  SetMyStocks(&mine);
  // Only the length of these lists matters to ColourMyStocks: one entry counts as the user's list,
  // two do not. The entries can therefore be null.
  const TStockPtrList one(1, nullptr), two(2, nullptr);
  // The sign of the third field picks the colour of the days cell. Zero days print dashes, the
  // same as a null entry.
  const RShortTermEntry up{600000, 20240628, 3, 0.1234}, down{600000, 20240628, -2, -0.05},
      none{600000, 20240628, 0, 0};
  const RDataRecord_ZBCS& g = GlobalIndicatorParams();
  const TColor content = test::GridColours().GridContentColor;
  const TColor* rsi = GlobalSignalParams().QaRsiColor;
  struct Case {
    const char* what;
    // Runs in the loop, not while the table is built. A list set by one case therefore stays set
    // for the cases after it, so their order matters.
    std::function<void()> write;
    std::string text;
    TColor color;
    int32_t align;
    // In this table 0 goes with texts and codes, 1 with plainly printed numbers, and 2 with
    // amounts, volumes and the raw value cell, whose text may be shortened.
    uint8_t kind;
  };
  // Prices are in thousandths: 10500 prints 10.50, and 9500 against a close of 10000 gives -0.50.
  // The amplitude is (11000 - 9000) / 10000, so 20.00 percent. Dashes do not always mean the
  // neutral colour: a price of 0 still compares below the close and is coloured as a fall. A
  // volume of 1234500 for a stock code prints as 12345, a hundredth. For index code 490001 an
  // amount of 250000 counts in thousands, so it reads the same as 250000000 for a stock.
  const std::vector<Case> cases = {
      {"square", [&] { grid_.SetFyLevelCell(0, 3, -3); }, "方3", rsi[2], 1, 0},
      {"circle", [&] { grid_.SetFyLevelCell(0, 3, 2); }, "圆2", rsi[1], 1, 0},
      {"no level", [&] { grid_.SetFyLevelCell(0, 3, 0); }, "---", content, 1, 0},
      {"region up", [&] { grid_.SetRegionLevelCell(0, 3, 7); }, "7", g.UpFontColor, 2, 1},
      {"region down", [&] { grid_.SetRegionLevelCell(0, 3, 15); }, "5", g.DownFontColor, 2, 1},
      {"region none", [&] { grid_.SetRegionLevelCell(0, 3, 21); }, "---", content, 2, 1},
      {"no stars", [&] { grid_.SetRegionStarsCell(0, 3, 0, 7); }, "1", content, 2, 1},
      {"stars", [&] { grid_.SetRegionStarsCell(0, 3, 4, 20); }, "4", content, 2, 1},
      {"stars no level", [&] { grid_.SetRegionStarsCell(0, 3, 4, 0); }, "---", content, 2, 1},
      {"safe", [&] { grid_.SetRegionStateCell(0, 3, 0); }, "安全区", kColorRed, 1, 0},
      {"no state", [&] { grid_.SetRegionStateCell(0, 3, -1); }, "---", content, 1, 0},
      {"price", [&] { grid_.SetPriceCell(0, 3, "%.2f", 10000, 10500); }, "10.50", g.UpFontColor, 2, 1},
      {"change", [&] { grid_.SetChangeCell(0, 3, "%.2f", 10000, 9500); }, "-0.50", g.DownFontColor, 2, 1},
      {"no change", [&] { grid_.SetChangeCell(0, 3, "%.2f", 10000, 0); }, "---", g.DownFontColor, 2, 1},
      {"percent", [&] { grid_.SetChangePercentCell(0, 3, 10000, 10000); }, "0.00", g.LastCloseFontColor, 2, 1},
      {"no percent", [&] { grid_.SetChangePercentCell(0, 3, 0, 10000); }, "---", g.UpFontColor, 2, 1},
      {"amplitude", [&] { grid_.SetAmplitudeCell(0, 3, 10000, 9000, 11000); }, "20.00", content, 2, 1},
      {"no amplitude", [&] { grid_.SetAmplitudeCell(0, 3, 10000, 0, 11000); }, "---", content, 2, 1},
      {"float", [&] { grid_.SetFloatCell(0, 3, "%.2f", -1.5, 1); }, "-1.50", g.DownFontColor, 2, 1},
      {"float guard", [&] { grid_.SetFloatCell(0, 3, "%.2f", -1.5, 0); }, "---", content, 2, 1},
      {"buy", [&] { grid_.SetSignalCell(0, 3, 1010101); }, "1010101", g.UpFontColor, 2, 1},
      {"sell", [&] { grid_.SetSignalCell(0, 3, 9010901); }, "9010901", g.DownFontColor, 2, 1},
      {"letters", [&] { grid_.SetLetterCodeCell(0, 3, 101); }, "B1", content, 2, 0},
      {"no letters", [&] { grid_.SetLetterCodeCell(0, 3, 0); }, "---", content, 2, 0},
      {"no amount", [&] { grid_.SetAmountShortCell(0, 3, 0); }, "---", content, 2, 2},
      {"text", [&] { grid_.SetTextCell(0, 3, 1, 0x123456, "x"); }, "x", 0x123456, 1, 0},
      {"margin code", [&] { grid_.SetCodeCell(0, 3, "600000"); }, "600000 R", content, 0, 0},
      {"code", [&] { grid_.SetCodeCell(0, 3, "000001"); }, "000001  ", content, 0, 0},
      {"my name", [&] { grid_.SetNameCell(0, 3, "浦发银行", "600000"); }, "浦发银行", 0xABCDEF, 0, 0},
      {"other name", [&] { grid_.SetNameCell(0, 3, "平安银行", "000001"); }, "平安银行", content, 0, 0},
      {"name in my list", [&] { grid_.SetStockList(&one); grid_.SetNameCell(0, 3, "浦发银行", "600000"); },
       "浦发银行", content, 0, 0},
      {"average", [&] { grid_.SetStockList(&two); grid_.SetAveragePriceCell(0, 3, "%.2f", 1000, 10500, 10000, 600000); },
       "10.50", g.UpFontColor, 2, 1},
      {"no average", [&] { grid_.SetAveragePriceCell(0, 3, "%.2f", 0, 10500, 10000, 600000); }, "10.00",
       g.LastCloseFontColor, 2, 1},
      {"volume", [&] { grid_.SetVolumeCell(0, 3, 123456); }, "12.3万", content, 2, 2},
      {"volume of code", [&] { grid_.SetVolumeOfCodeCell(0, 3, 10000, 9000, 1234500, 600000); }, "12345",
       g.DownFontColor, 2, 1},
      {"amount", [&] { grid_.SetAmountCell(0, 3, 250000000, 600000); }, "2.50亿", content, 2, 2},
      {"index amount", [&] { grid_.SetAmountCell(0, 3, 250000, 490001); }, "2.50亿", content, 2, 2},
      {"no amount of code", [&] { grid_.SetAmountCell(0, 3, 0, 600000); }, "---", content, 2, 2},
      {"days up", [&] { grid_.SetTrendDaysCell(0, 3, &up); }, "3", g.UpFontColor, 2, 1},
      {"days down", [&] { grid_.SetTrendDaysCell(0, 3, &down); }, "-2", g.DownFontColor, 2, 1},
      {"no days", [&] { grid_.SetTrendDaysCell(0, 3, &none); }, "---", content, 2, 1},
      {"no entry", [&] { grid_.SetTrendDaysCell(0, 3, nullptr); }, "---", content, 2, 1},
      {"strength", [&] { grid_.SetStrengthCell(0, 3, &up); }, "0.123", g.UpFontColor, 2, 1},
      {"weakness", [&] { grid_.SetStrengthCell(0, 3, &down); }, "-0.050", g.DownFontColor, 2, 1},
      {"no strength", [&] { grid_.SetStrengthCell(0, 3, nullptr); }, "---", content, 2, 1},
      {"value", [&] { grid_.SetValueCellC(0, 3, 2, 4.5, "y"); }, "y", content, 2, 2},
  };
  for (const Case& c : cases) {
    *grid_.GetGridCell(0, 3) = TCellData{};
    c.write();
    const TCellData& cell = *grid_.GetGridCell(0, 3);
    EXPECT_EQ(cell.Text, c.text) << c.what;
    EXPECT_EQ(cell.FontColor, c.color) << c.what;
    EXPECT_EQ(cell.Alignment, c.align) << c.what;
    EXPECT_EQ(cell.SortKind, c.kind) << c.what;
  }
  // Reads what the last case of the table left behind, so the case that writes 4.5 has to stay
  // last.
  EXPECT_EQ(grid_.GetGridCell(0, 3)->Value, 4.5);
  grid_.SetTextCellC(9, 3, 0, "outside the table");  // nothing happens
  grid_.SetCodeCell(1, 1, "600000");
  // The bare code comes back although the cell shows it with the margin mark, so the row's code
  // does not depend on the displayed text.
  EXPECT_EQ(grid_.GetRowCode(2), "600000");
  grid_.SetAmountCell(1, 2, 250000, 490001);
  // The stored value is already scaled by 1000, so index and stock amounts sort on the same scale.
  EXPECT_EQ(grid_.GetGridCell(1, 2)->Value, 250000000);
  SetMyStocks(nullptr);
  // The margin list lives in the global data manager, and freeing it keeps 600000 from being
  // marked in later tests.
  FreeDataManager();
}

// Counts a list of two entries as the user's, the opposite of ColourMyStocks, and leaves colours
// alone.
class FakeMyStocks : public IMyStocks {
 public:
  bool SameAsMyStocks(const TStockPtrList& list) const override { return list.size() == 2; }
  TColor GetMyStockColor(const std::string&, TColor def) const override { return def; }
};

TEST_F(StockGridTest, RowCodesSelectionAndTheUsersList) {
  // The three rows cover the sources of a code in order of precedence: the key, then the numeric
  // value, then the text. Key and text are trimmed, and row 2 shows that a value wins over a text.
  grid_.GetGridCell(0, 1)->Key = " 000001 ";
  grid_.GetGridCell(1, 1)->Value = 600000;
  grid_.GetGridCell(1, 1)->Text = "ignored";
  grid_.GetGridCell(2, 1)->Text = " 399001";
  EXPECT_EQ(grid_.GetRowCode(1), "000001");
  EXPECT_EQ(grid_.GetRowCode(2), "600000");
  EXPECT_EQ(grid_.GetRowCode(3), "399001");
  // The header row and a row past the three filled ones yield an empty code, not an error.
  EXPECT_EQ(grid_.GetRowCode(0), "");
  EXPECT_EQ(grid_.GetRowCode(4), "");

  std::vector<std::string> codes;
  grid_.SetOnStockSelected([&](TStockGrid& sender, const std::string& code) {
    EXPECT_EQ(&sender, &grid_);
    codes.push_back(code);
  });
  grid_.RowSelected(2);
  // A row without a code raises no event, which is why the header adds nothing to the list.
  grid_.RowSelected(0);
  // Removing the text takes away the only source of row 3's code. Selecting it then stays silent,
  // yet it still becomes the selected row.
  grid_.GetGridCell(2, 1)->Text.clear();
  grid_.RowSelected(3);
  EXPECT_EQ(codes, (std::vector<std::string>{"600000"}));
  EXPECT_EQ(grid_.SelectedRow(), 3);

  // A new list forgets the sort column but keeps the direction.
  grid_.SortBy(3, kSortDescending);
  FakeMyStocks mine;
  SetMyStocks(&mine);
  const TStockPtrList two(2, nullptr), three(3, nullptr);
  grid_.SetStockList(&two);
  EXPECT_TRUE(grid_.IsMyStockList());
  EXPECT_EQ(grid_.SortColumn(), -1);
  EXPECT_EQ(grid_.SortDirection(), kSortDescending);
  grid_.SetStockList(&three);
  EXPECT_FALSE(grid_.IsMyStockList());
  SetMyStocks(nullptr);
  // This is the same list that was accepted above. With no user's list registered, the answer has
  // to be false.
  grid_.SetStockList(&two);
  EXPECT_FALSE(grid_.IsMyStockList());
}

// Enter on the current row and a double-click on a data row choose that
// row's stock; the header row (a double-click there sorts) and the space
// under the last row choose nothing.
class StockGridChoiceTest : public test::GridTestOf<TStockGrid> {};

TEST_F(StockGridChoiceTest, EnterAndDoubleClickChooseDataRowsOnly) {
  Fill({{"600000"}, {"000001"}, {"300750"}});
  std::vector<std::string> chosen;
  grid_.SetOnStockSelected([&](TStockGrid&, const std::string& code) { chosen.push_back(code); });
  // The key press goes to the screen, not to the grid, so the grid needs the focus to receive
  // Enter.
  grid_.SetFocus();
  grid_.SetCurrentRow(2);
  screen_.PressKey(kVkReturn);
  // The second argument is the grid row, so this hits the third filled row, 300750. It comes
  // before the header double-click because sorting could move the rows.
  DoubleClickCell(1, 3);
  DoubleClickCell(1, 0);  // the header sorts, chooses nothing
  TPoint below = At(100, 280);  // under the last row: no cell
  screen_.DoubleClick(below.x, below.y);
  // Four actions leave two codes, in the order they were chosen: Enter on row 2, then the
  // double-click on row 3.
  EXPECT_EQ(chosen, (std::vector<std::string>{"000001", "300750"}));
}

}  // namespace
}  // namespace qa
