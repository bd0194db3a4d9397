// TStockGrid: the grid under every list of stocks. It shows a list of
// stocks (not owned), tells its owner the code of a selected row, and
// writes prices, changes, signals and levels into cells the same way in
// every list. Subclasses fill the rows in FillData.
//
// The user's own stock list lives in the main program; the grid asks it
// through IMyStocks (registered by the program at start-up; without one no
// list counts as the user's and names keep the content colour).
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "views/GridEngine.h"

namespace qa {

class TStock;
struct RShortTermEntry;

using TStockPtrList = std::vector<TStock*>;

// The user's own stock list, as the grids need it.
class IMyStocks {
 public:
  virtual ~IMyStocks() = default;
  // Same number of entries as the user's list and every entry in it.
  virtual bool SameAsMyStocks(const TStockPtrList& list) const = 0;
  // The colour a name of the user's list is drawn in; def for others.
  virtual TColor GetMyStockColor(const std::string& code, TColor def) const = 0;
};
// Cell alignments and the text of a missing value, as the list grids write them.
inline constexpr int32_t kCellLeft = 0;
inline constexpr int32_t kCellCentre = 1;
inline constexpr int32_t kCellRight = 2;
inline constexpr const char* kNoValueText = "---";
// The price the market values of a stock use without a quote: the close of
// its latest day record, or that record's previous close when the close is
// 0; 0 without records.
double LatestDayPrice(const TStock& stock);

// Not owned; null unregisters.
void SetMyStocks(IMyStocks* provider);
IMyStocks* MyStocks();

class TStockGrid : public TGrid {
 public:
  using TStockSelectedEvent = std::function<void(TStockGrid& sender, const std::string& code)>;

  // One header row, row numbers.
  explicit TStockGrid(TSubjectData* subject1 = nullptr, TSubjectData* subject2 = nullptr);

  // Shows the list: the sort column is forgotten (the direction stays),
  // then FillData and Redraw.
  virtual void SetStockList(const TStockPtrList* list);
  const TStockPtrList* StockList() const { return stock_list_; }
  bool IsMyStockList() const { return is_my_stock_list_; }

  // The grid's selection, then SelectedRow and OnStockSelected with the
  // row's code (when it has one).
  void RowSelected(int grid_row) override;
  int SelectedRow() const { return selected_row_; }
  void SetOnStockSelected(TStockSelectedEvent h) { on_stock_selected_ = std::move(h); }

  // The code of a grid row, from data column 1: its Key, else its Value as
  // six digits when at least 1, else its Text (trimmed); empty for a header
  // row or a row outside the table.
  std::string GetRowCode(int grid_row) const;
  // GetRowCode of every grid row after the header, in order, read in one
  // walk over the table (a sort's new order for the program's list).
  std::vector<std::string> RowCodes() const;
  // Widens display column col to the widest text of data column col (at
  // least FixedColWidth) plus 2 when it is narrower. Reads the stored texts
  // (TGridData::PeekCell): a grid that defers its rows writes the columns it
  // fits when it fills.
  void AutoFitColumn(int col);

  void FillData() override {}

  // ---- cell writers (data row, data column) ------------------------------------------
  void SetTextCell(int row, int col, int32_t align, TColor color, const std::string& text);
  void SetTextCellC(int row, int col, int32_t align, const std::string& text);
  void SetNumberCell(int row, int col, int32_t align, TColor color, const std::string& text);
  void SetNumberCellC(int row, int col, int32_t align, const std::string& text);
  void SetValueCell(int row, int col, int32_t align, TColor color, double value, const std::string& text);
  void SetValueCellC(int row, int col, int32_t align, double value, const std::string& text);
  // Prices are integers in thousandths; format is the price format.
  void SetPriceCell(int row, int col, const std::string& format, int32_t reference, int32_t value);
  void SetChangeCell(int row, int col, const std::string& format, int32_t reference, int32_t value);
  void SetChangePercentCell(int row, int col, int32_t reference, int32_t value);
  void SetAmplitudeCell(int row, int col, int32_t reference, int32_t low, int32_t high);
  void SetAmountShortCell(int row, int col, double value);
  void SetAmountFineCell(int row, int col, double value);
  void SetFloatCell(int row, int col, const std::string& format, double value, double guard);
  void SetSignalCell(int row, int col, int32_t signal);
  // -5..5: "方"/"圆" and the size in the signal colours; "---" for 0.
  void SetFyLevelCell(int row, int col, int32_t level);
  void SetLetterCodeCell(int row, int col, int32_t n);
  void SetRegionLevelCell(int row, int col, int32_t level);
  void SetRegionStarsCell(int row, int col, int32_t stars, int32_t level);
  void SetRegionStateCell(int row, int col, int32_t state);
  // The numbers a sort reads from the texts the writers above write (0 for
  // "---"), found without writing the texts.
  static double PriceNumber(std::string_view format, int32_t value);
  static double ChangeNumber(std::string_view format, int32_t reference, int32_t value);
  static double ChangePercentNumber(int32_t reference, int32_t value);
  static double RegionLevelNumber(int32_t level);
  static double RegionStarsNumber(int32_t stars, int32_t level);
  // The code in display form, then " R" for a margin-trading code (else two
  // blanks); Key := code.
  void SetCodeCell(int row, int col, const std::string& code);
  // In the user's-list colour unless the whole list is the user's list.
  void SetNameCell(int row, int col, const std::string& name, const std::string& code);
  // The average trade price when volume and amount are positive, else the
  // reference, as SetPriceCell.
  void SetAveragePriceCell(int row, int col, const std::string& format, double volume, double amount,
                           int32_t reference, int32_t code);
  void SetVolumeCell(int row, int col, double lots);
  void SetVolumeOfCodeCell(int row, int col, int32_t reference, int32_t price, double volume, int32_t code);
  // The stored amount of the code in yuan.
  void SetAmountCell(int row, int col, double amount, int32_t code);
  // Short-term statistics of the stock (null: none).
  void SetTrendDaysCell(int row, int col, const RShortTermEntry* entry);
  void SetStrengthCell(int row, int col, const RShortTermEntry* entry);

 protected:
  // The company columns in this order: floating and total market value at
  // `price` (thousandths), floating and total shares, net assets per share,
  // earnings per share, total assets, net assets, main business income,
  // investment income, net profit, return on equity, dynamic P/E, P/E and
  // the industry; cols[i] is the data column of value i (-1: not shown).
  static constexpr int kCompanyColumns = 15;
  void WriteCompanyCells(int row, const TStock& stock, double price, const int (&cols)[kCompanyColumns]);
  // Writes one cell; nothing outside the table.
  void WriteCell(int row, int col, const std::string& text, TColor color, int32_t align, uint8_t sort_kind,
                 double value = 0);

  const TStockPtrList* stock_list_ = nullptr;
  bool is_my_stock_list_ = false;
  // The last AutoFitColumn of each column: a hash of the font and of the
  // texts it measured, and the widest text's width; a refill with the same
  // texts (F1 again, a quote refresh) measures nothing.
  struct FitMemo {
    uint64_t key = 0;
    int width = 0;
    bool valid = false;
  };
  std::vector<FitMemo> fit_memo_;
  int selected_row_ = 0;
  TStockSelectedEvent on_stock_selected_;
};

// A named level of the real-time and composite grids.
class TStockGrid_GPSJ : public TStockGrid {
 public:
  using TStockGrid::TStockGrid;
};

}  // namespace qa
