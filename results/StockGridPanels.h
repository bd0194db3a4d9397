// Small titled stock lists shown side by side in the cloud-search, cloud-
// stock and resonance windows.
//
//  TStockGrid_A       a two-column grid ("代码", "名称") over a list of
//                     stocks (the stocks are not owned); no border, no
//                     scroll bars; a row pick hands the six-digit code on.
//  TStockGrid_B       a panel: a 24-px title label on top and one inner
//                     TStockGrid_A (made by CreateGrid) filling the rest.
//  TStockGrids_B      rows x columns of TStockGrid_B.
//  TStockGrid_YSS     a TStockGrid_B for one signal code byte, titled with
//                     the code's sign (GetSignalSign_DYWQ); code 255 is an
//                     empty cell with a blank title.
//  TStockGrids_YSS    3 x 5 TStockGrid_YSS from 15 code bytes.
//  TStockGrid_ZFPM    a TStockGrid_A of name and change percent, sorted by
//                     the change percent (highest first, code as tie-break).
//  TStockGrid_DJGZ_ZFPM  a TStockGrid_B of one resonance level.
//
// The signal-sign table (code byte -> sign text) lives here and is
// installed into GetSignalSign_DYWQ at start-up (InstallSignalSignTable).
//
// Two-phase creation for the panels: construct, then Build() (the virtual
// CreateGrid runs there). The containers do both.
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/IndicatorBlocks.h"
#include "views/StockGraph.h"
#include "views/StockGrid.h"

namespace qa {
class TLabel;
class TStock;
}  // namespace qa

namespace qa::results {

// ---- signal signs -------------------------------------------------------------------------

// The empty cell of a code list.
inline constexpr uint8_t kEmptySignCode = 255;
// The background of shaded lists and odd resonance levels.
inline constexpr TColor kShadedListColor = 2302755;
// Row height of the small lists.
inline constexpr int kStockGridRowHeight = 24;
inline constexpr int kStockGridMinRows = 5;
// The title's height at least (the title font's line may need more).
inline constexpr int kStockGridTitleHeight = 24;

// The signal type of a code byte ('A', 'C', 'D', 'E' and the 40-row table),
// -1 for a byte without an entry.
int SignalTypeOfCodeByte(int code_byte);
// The sign text of every code byte with an entry.
std::map<int, std::string> SignalSignTable();
// SetSignalSignTable(SignalSignTable()).
void InstallSignalSignTable();

// The 15 code bytes of the cloud-search list panels "列表一", "列表二", "列表三".
extern const uint8_t kCloudListCodes[3][15];
inline constexpr const char* kCloudListCaptions[3] = {"列表一", "列表二", "列表三"};

// ---- TStockGrid_A -------------------------------------------------------------------------

class TStockGrid_A : public TStockGrid {
 public:
  using TRowSelectEvent = std::function<void(TStockGrid_A& sender, const std::string& code)>;

  TStockGrid_A();

  // The shown stocks (not owned); Fill after changing them.
  std::vector<TStock*>& Stocks() { return stocks_; }
  const std::vector<TStock*>& Stocks() const { return stocks_; }
  void SetOnRowSelect(TRowSelectEvent h) { on_row_select_ = std::move(h); }

  // The rows of the list: with as many stocks as rows or more the row count
  // becomes the stock count plus the header; a shorter list keeps the rows
  // the geometry set.
  void FillData() override;
  // Visible rows := height div 24 (at least 5), row height := height div
  // rows, column width := width div columns.
  void ApplyGeometry(int width, int height);
  int VisibleRows() const { return visible_rows_; }
  // The code cell's value when above 0, else its trimmed text as a number;
  // a code above 0 goes to the row-select handler as six digits.
  void RowSelected(int grid_row) override;

 protected:
  // Writes data row `row` of `stock`.
  virtual void FillRow(int row, TStock& stock);
  // The row count before the rows are written.
  void PrepareRows();

  std::vector<TStock*> stocks_;
  TRowSelectEvent on_row_select_;
  int visible_rows_ = kStockGridMinRows;
};

// ---- TStockGrid_B -------------------------------------------------------------------------

class TStockGrid_B : public TStockGraphPanel {
 public:
  TStockGrid_B();
  ~TStockGrid_B() override;

  // Makes the title and the inner grid (CreateGrid). Runs once.
  void Build();

  // ---- virtual operations, in slot order ----
  virtual TColor TitleColor() const;
  virtual void ApplyStyle(const RDataRecord_ZBCS& block);
  virtual std::unique_ptr<TStockGrid_A> CreateGrid();

  void SetTitle(const std::string& title);
  std::string Title() const;
  void SetOnRowSelect(TStockGrid_A::TRowSelectEvent h);
  std::vector<TStock*>& Stocks() { return grid_->Stocks(); }
  // Title colour, then the inner grid fills and redraws.
  void Refresh();
  // Empties the list, then Refresh.
  void Clear();
  TStockGrid_A& Grid() const { return *grid_; }
  TLabel& TitleLabel() const { return *title_; }

 protected:
  void Resize() override;

 private:
  TLabel* title_ = nullptr;
  std::unique_ptr<TStockGrid_A> grid_;
};

// ---- TStockGrids_B ------------------------------------------------------------------------

class TStockGrids_B : public TStockGraphPanel {
 public:
  TStockGrids_B(int rows, int cols);
  ~TStockGrids_B() override;

  // Cells of width div cols and height div rows; the last column and row
  // take what is left; each grid refreshes once placed.
  void Layout();
  void ApplyStyleAll(const RDataRecord_ZBCS& block);
  void ClearAll();
  int Count() const { return static_cast<int>(grids_.size()); }
  TStockGrid_B& Grid(int i) const { return *grids_[static_cast<size_t>(i)]; }
  int Rows() const { return rows_; }
  int Cols() const { return cols_; }

 protected:
  void Resize() override;
  // Adds a built grid as the next cell.
  void AddGrid(TStockGrid_B& grid) { grids_.push_back(&grid); }

 private:
  int rows_;
  int cols_;
  std::vector<TStockGrid_B*> grids_;  // children of the panel
};

// ---- cloud-search panels ------------------------------------------------------------------

class TStockGrid_YSS : public TStockGrid_B {
 public:
  explicit TStockGrid_YSS(uint8_t code_byte);
  uint8_t CodeByte() const { return code_byte_; }

 private:
  uint8_t code_byte_;
};

class TStockGrids_YSS : public TStockGrids_B {
 public:
  explicit TStockGrids_YSS(const uint8_t (&codes)[15]);
  // The grid of a code byte, null when none.
  TStockGrid_YSS* GridOfCode(uint8_t code_byte) const;
  TStockGrid_YSS& YssGrid(int i) const { return static_cast<TStockGrid_YSS&>(Grid(i)); }
  void SetOnRowSelect(TStockGrid_A::TRowSelectEvent h);
};

// ---- resonance ranking grids --------------------------------------------------------------

// The change percent of a stock from the real-time store: previous close
// (offset 12) against the last price (offset 28); 0 without a record.
double RealTimeChangePercent(int32_t code);

class TStockGrid_ZFPM : public TStockGrid_A {
 public:
  TStockGrid_ZFPM();
  // Sorts the stocks by change percent (highest first, then by code), then
  // the rows as TStockGrid_A.
  void FillData() override;

 protected:
  void FillRow(int row, TStock& stock) override;
};

class TStockGrid_DJGZ_ZFPM : public TStockGrid_B {
 public:
  explicit TStockGrid_DJGZ_ZFPM(int level);
  int Level() const { return level_; }
  void ApplyStyle(const RDataRecord_ZBCS& block) override;
  std::unique_ptr<TStockGrid_A> CreateGrid() override;

 private:
  int level_;
};

}  // namespace qa::results
