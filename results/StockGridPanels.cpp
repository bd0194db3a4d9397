/*
 * Maps signal code bytes to signal types and sign texts, and builds the small titled stock lists
 * that are laid out side by side. A panel is constructed first and then built, which creates its
 * title label and inner grid. Callers then change the stock list in place and call Refresh, which
 * sets the geometry, fills the rows and redraws. The containers divide their area into cells and
 * refresh each list as they place it. The ranking variant reorders its own stock list by live
 * change percent before the rows are written.
 */
#include "results/StockGridPanels.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "app/MyStocks.h"
#include "chart/IndicatorParams.h"
#include "chart/ResultWindowLaunchers.h"
#include "core/Stock.h"
#include "core/StockCode.h"
#include "core/StockManager.h"
#include "core/Vocabulary.h"
#include "core/files/RecordFile.h"
#include "platform/Text.h"
#include "platform/gfx/ControlDraw.h"
#include "platform/gfx/Grids.h"
#include "platform/gfx/StdControls.h"
#include "quote/QuoteStores.h"
#include "quote/RealTimeData.h"
#include "views/GraphText.h"

namespace qa::results {
namespace {

// Cells sorted by their numeric value.
constexpr uint8_t kGridPanelsSortByValue = 2;

// One table row ties a code byte to a signal type and its sign. Lookups run in both directions, by
// code and by type, and take the first match, so both values must stay unique in the table.
struct GridPanelsSignRow {
  uint8_t code;
  uint8_t type;
  const char* sign;
};

// Code byte -> signal type -> sign.
constexpr GridPanelsSignRow kGridPanelsSignRows[] = {
    {17, 5, "B"},   {18, 6, "C"},   {19, 7, "D"},   {20, 8, "E"},   {21, 9, "F"},   {22, 10, "G"},
    {30, 15, "H"},  {31, 16, "K"},  {34, 19, "P"},  {35, 20, "R"},  {36, 21, "S"},  {37, 22, "U"},
    {29, 14, "W"},  {38, 23, "X"},  {39, 24, "Y"},  {33, 18, "Z"},  {55, 35, "L"},  {53, 33, "T2"},
    {63, 43, "T4"}, {28, 13, "V"},  {56, 36, "L1"}, {57, 37, "L2"}, {58, 38, "L3"}, {59, 39, "L4"},
    {60, 40, "L5"}, {61, 41, "L6"}, {62, 42, "L7"}, {26, 11, "M"},  {43, 28, "M1"}, {44, 29, "M2"},
    {27, 12, "N"},  {42, 27, "N1"}, {32, 17, "Q"},  {40, 25, "Q1"}, {46, 30, "Q2"}, {51, 31, "T"},
    {52, 32, "T1"}, {54, 34, "T3"}, {66, 46, "T6"}, {41, 26, "V1"},
};

// The four letter bytes stand for whole signal types.
constexpr std::pair<uint8_t, uint8_t> kGridPanelsLetterTypes[] = {{'A', 45}, {'C', 47}, {'D', 48}, {'E', 50}};

// The four letter types (45, 47, 48, 50) have no row in the table, so their sign comes from the
// SignalTypeCode fallback.
std::string GridPanelsSignOfType(int type) {
  for (const GridPanelsSignRow& r : kGridPanelsSignRows) {
    if (r.type == type) return r.sign;
  }
  return std::string(SignalTypeCode(type));
}

}  // namespace

// Each list must hold exactly 15 codes because it fills a 3 x 5 panel row by row: index 7 lands in
// the second row, third column. Shorter lists are padded with 255, which gives blank cells.
const uint8_t kCloudListCodes[3][15] = {
    {17, 30, 31, 26, 27, 34, 32, 35, 36, 37, 28, 29, 38, 39, 33},
    {43, 44, 42, 40, 46, 51, 52, 53, 54, 63, 66, 41, 255, 255, 255},
    {55, 56, 57, 58, 59, 60, 61, 62, 255, 255, 255, 255, 255, 255, 255},
};

// Letters are tried before the table. The two sets share no byte: 67 ('C') gives type 47 from the
// letters, while 66 gives type 46 from the table. The padding byte 255 gives -1.
int SignalTypeOfCodeByte(int code_byte) {
  for (const auto& [letter, type] : kGridPanelsLetterTypes) {
    if (letter == code_byte) return type;
  }
  for (const GridPanelsSignRow& r : kGridPanelsSignRows) {
    if (r.code == code_byte) return r.type;
  }
  return -1;
}

std::map<int, std::string> SignalSignTable() {
  std::map<int, std::string> table;
  for (const auto& [letter, type] : kGridPanelsLetterTypes) table[letter] = GridPanelsSignOfType(type);
  for (const GridPanelsSignRow& r : kGridPanelsSignRows) table[r.code] = r.sign;
  return table;
}

// Must run before any TStockGrids_YSS is constructed, since those panels read their titles once,
// in the constructor.
void InstallSignalSignTable() { SetSignalSignTable(SignalSignTable()); }

// ---- TStockGrid_A -------------------------------------------------------------------------

TStockGrid_A::TStockGrid_A() {
  RowNumbers = false;
  SetHeader({"代码", "名称"});
  if (TDrawGridEx* g = GetGridControl()) {
    g->SetFixedCols(0);
    g->SetScrollBars(TScrollStyle::kNone);
  }
  SetStockList(&stocks_);
}

void TStockGrid_A::PrepareRows() {
  const int count = static_cast<int>(stocks_.size());
  // The extra row is for the header. With 10 visible rows, 9 stocks fit under the header and the
  // count stays 10, while 10 stocks need 11.
  const int rows = count >= visible_rows_ ? count + 1 : visible_rows_;
  SetRowCount(rows);
}

void TStockGrid_A::FillData() {
  PrepareRows();
  for (size_t i = 0; i < stocks_.size(); ++i) {
    // A null entry is skipped but still uses up its index, so the stocks after it keep the row
    // that matches their list position.
    if (stocks_[i] != nullptr) FillRow(static_cast<int>(i), *stocks_[i]);
  }
}

void TStockGrid_A::FillRow(int row, TStock& stock) {
  // The numeric code goes in as the cell value as well as the text; RowSelected reads that value
  // back to identify the stock.
  WriteCell(row, 0, IntCodeDisplayText(stock.Code(), true), style_.GridContentColor, kCellCentre, kGridPanelsSortByValue,
            stock.Code());
  WriteCell(row, 1, stock.Name(), app::GetMyStockColor(stock.Code(), style_.GridContentColor), kCellCentre, 0);
}

// A height of 250 gives 10 rows of 25 pixels; a height of 60 is held at 5 rows of 12. The row
// count is only raised here, and PrepareRows sets the exact count at the next fill.
void TStockGrid_A::ApplyGeometry(int width, int height) {
  visible_rows_ = std::max(kStockGridMinRows, height / kStockGridRowHeight);
  const int row_height = std::max(1, height / visible_rows_);
  const int cols = std::max(1, GetColCount());
  SetDefaultRowHeight(row_height);
  for (int c = 0; c < cols; ++c) SetColWidth(c, std::max(1, width / cols));
  if (GetRowCount() < visible_rows_) SetRowCount(visible_rows_);
}

void TStockGrid_A::RowSelected(int grid_row) {
  TGrid::RowSelected(grid_row);
  selected_row_ = grid_row;
  const TCellData* cell = GetCellData(grid_row, 0);
  if (cell == nullptr) return;
  int32_t code = cell->Value > 0 ? static_cast<int32_t>(cell->Value) : 0;
  // Text that isn't a number parses as 0, so picking a blank row calls no handler.
  if (code <= 0) code = static_cast<int32_t>(std::strtol(std::string(Trim(cell->Text)).c_str(), nullptr, 10));
  if (code > 0 && on_row_select_) on_row_select_(*this, FormatCode6(code));
}

// ---- TStockGrid_B -------------------------------------------------------------------------

TStockGrid_B::TStockGrid_B() {
  SetBevelOuter(TBevelCut::kNone);
  SetCaption("");
  SetEraseBackground(true);
}

TStockGrid_B::~TStockGrid_B() {
  // The grid's control lives on this panel: the grid goes first.
  grid_.reset();
}

void TStockGrid_B::Build() {
  if (grid_) return;
  title_ = &Add<TLabel>();
  title_->SetName("lblTitle");
  title_->SetAutoSize(false);
  title_->SetAlignment(TAlignment::kCenter);
  title_->SetLayout(TTextLayout::kCenter);
  title_->SetTransparent(false);
  Font f;
  f.name = "楷体_GB2312";
  f.SetSize(18);
  title_->SetParentFont(false);
  title_->SetFont(f);
  // 24 pixels, or the line height of the title font when that is taller
  // (楷体 at 18 points needs 28 here), so that the title is not cut.
  title_->SetBounds(0, 0, Width(), std::max(kStockGridTitleHeight, MeasureText(f, "日").cy));
  title_->SetAlign(TAlign::kTop);
  grid_ = CreateGrid();
  grid_->PlaceOn(this);
  grid_->SetAlign(TAlign::kClient);
  // Has to come last, because ApplyStyle does nothing until the inner grid exists. The call is
  // virtual, so a derived panel's own background applies from the start.
  ApplyStyle(GlobalIndicatorParams());
}

TColor TStockGrid_B::TitleColor() const { return grid_ ? grid_->Style().GridTitleColor : kColorWhite; }

// The title label is opaque, so it needs the background colour as well. The title's font colour
// and the cell colours follow only at the next Refresh.
void TStockGrid_B::ApplyStyle(const RDataRecord_ZBCS& block) {
  if (!grid_) return;
  grid_->SetStyle(block);
  SetColor(block.GridBackColor);
  title_->SetColor(block.GridBackColor);
}

std::unique_ptr<TStockGrid_A> TStockGrid_B::CreateGrid() { return std::make_unique<TStockGrid_A>(); }

void TStockGrid_B::SetTitle(const std::string& title) {
  if (title_ != nullptr) title_->SetCaption(title);
}

std::string TStockGrid_B::Title() const { return title_ != nullptr ? title_->Caption() : std::string(); }

// Needs a built panel, as there is no inner grid to take the handler before Build.
void TStockGrid_B::SetOnRowSelect(TStockGrid_A::TRowSelectEvent h) { grid_->SetOnRowSelect(std::move(h)); }

void TStockGrid_B::Refresh() {
  if (!grid_) return;
  Font f = title_->GetFont();
  f.color = TitleColor();
  title_->SetFont(f);
  // Geometry comes before the fill because FillData sizes the grid from the visible row count
  // computed here.
  grid_->ApplyGeometry(std::max(0, ClientWidth()), std::max(0, ClientHeight() - title_->Height()));
  grid_->FillData();
  grid_->Redraw();
}

void TStockGrid_B::Clear() {
  if (!grid_) return;
  grid_->Stocks().clear();
  Refresh();
}

// Only the geometry is adapted; the rows are not written again until Refresh.
void TStockGrid_B::Resize() {
  TStockGraphPanel::Resize();
  if (grid_) grid_->ApplyGeometry(std::max(0, ClientWidth()), std::max(0, ClientHeight() - title_->Height()));
}

// ---- TStockGrids_B ------------------------------------------------------------------------

TStockGrids_B::TStockGrids_B(int rows, int cols) : rows_(std::max(1, rows)), cols_(std::max(1, cols)) {
  SetBevelOuter(TBevelCut::kNone);
  SetCaption("");
  SetEraseBackground(true);
}

TStockGrids_B::~TStockGrids_B() = default;

void TStockGrids_B::Layout() {
  const int w = ClientWidth() / cols_;
  const int h = ClientHeight() / rows_;
  for (size_t i = 0; i < grids_.size(); ++i) {
    const int r = static_cast<int>(i) / cols_;
    const int c = static_cast<int>(i) % cols_;
    // Grids beyond rows x columns are left unplaced and are not refreshed.
    if (r >= rows_) break;
    // With a width of 503 and 5 columns, the first four cells are 100 wide and the last takes 103,
    // so no strip stays uncovered.
    const int gw = c == cols_ - 1 ? ClientWidth() - w * c : w;
    const int gh = r == rows_ - 1 ? ClientHeight() - h * r : h;
    grids_[i]->SetBounds(c * w, r * h, std::max(0, gw), std::max(0, gh));
    grids_[i]->Refresh();
  }
}

void TStockGrids_B::ApplyStyleAll(const RDataRecord_ZBCS& block) {
  SetColor(block.GridBackColor);
  for (TStockGrid_B* g : grids_) g->ApplyStyle(block);
}

void TStockGrids_B::ClearAll() {
  for (TStockGrid_B* g : grids_) g->Clear();
}

void TStockGrids_B::Resize() {
  TStockGraphPanel::Resize();
  Layout();
}

// ---- cloud-search panels ------------------------------------------------------------------

TStockGrid_YSS::TStockGrid_YSS(uint8_t code_byte) : code_byte_(code_byte) {}

TStockGrids_YSS::TStockGrids_YSS(const uint8_t (&codes)[15]) : TStockGrids_B(3, 5) {
  for (uint8_t code : codes) {
    TStockGrid_YSS& g = Add<TStockGrid_YSS>(code);
    // Build comes before SetTitle, which is ignored while there is no label.
    g.Build();
    // 255 and bytes without an entry get a blank title.
    g.SetTitle(GetSignalSign_DYWQ(code, false));
    AddGrid(g);
  }
}

TStockGrid_YSS* TStockGrids_YSS::GridOfCode(uint8_t code_byte) const {
  // Several padding cells can share 255, so it never identifies a single grid.
  if (code_byte == kEmptySignCode) return nullptr;
  for (int i = 0; i < Count(); ++i) {
    if (YssGrid(i).CodeByte() == code_byte) return &YssGrid(i);
  }
  return nullptr;
}

void TStockGrids_YSS::SetOnRowSelect(TStockGrid_A::TRowSelectEvent h) {
  // Every list gets its own copy of the handler; the sender argument tells which list was picked.
  for (int i = 0; i < Count(); ++i) Grid(i).SetOnRowSelect(h);
}

// ---- resonance ranking grids --------------------------------------------------------------

double RealTimeChangePercent(int32_t code) {
  const RRealTimeRecord* r = GetRealTimeData().FindByCode(code);
  // A stock without a record counts as unchanged, so it ranks between the risers and the fallers
  // instead of at the end.
  if (r == nullptr) return 0;
  return ChangePercentOf(r->prev_close, r->last);
}

TStockGrid_ZFPM::TStockGrid_ZFPM() { SetHeader({"名称", "涨幅"}); }

// Percents are read once per stock before sorting, so the comparison works on fixed keys. The
// sorted order is written back to the list itself: callers of Stocks() see it changed, with null
// entries dropped.
void TStockGrid_ZFPM::FillData() {
  std::vector<std::pair<double, TStock*>> keyed;
  keyed.reserve(stocks_.size());
  for (TStock* s : stocks_) {
    if (s != nullptr) keyed.emplace_back(RealTimeChangePercent(s->Code()), s);
  }
  // Equal change percents fall back to the code, so every fill gives the
  // same order.
  std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first > b.first;
    return a.second->Code() < b.second->Code();
  });
  stocks_.clear();
  for (const auto& [pct, s] : keyed) stocks_.push_back(s);
  TStockGrid_A::FillData();
}

void TStockGrid_ZFPM::FillRow(int row, TStock& stock) {
  // Column 0 shows the name but carries the code as its value. The inherited RowSelected depends
  // on this, since a name can't be parsed as a code.
  WriteCell(row, 0, stock.Name(), app::GetMyStockColor(stock.Code(), style_.GridContentColor), kCellCentre, kGridPanelsSortByValue,
            stock.Code());
  const double pct = RealTimeChangePercent(stock.Code());
  WriteCell(row, 1, FormatPercent(pct), GetUpDownColorF(style_, pct, 0), kCellCentre, kGridPanelsSortByValue, pct);
}

TStockGrid_DJGZ_ZFPM::TStockGrid_DJGZ_ZFPM(int level) : level_(level) {}

// Works on a copy because the caller's block is shared with other lists. Level 3 gets the shaded
// background and level 4 keeps the block's own; the base then applies that colour to grid, panel
// and title alike.
void TStockGrid_DJGZ_ZFPM::ApplyStyle(const RDataRecord_ZBCS& block) {
  RDataRecord_ZBCS copy = block;
  if (level_ % 2 == 1) copy.GridBackColor = kShadedListColor;
  TStockGrid_B::ApplyStyle(copy);
}

std::unique_ptr<TStockGrid_A> TStockGrid_DJGZ_ZFPM::CreateGrid() { return std::make_unique<TStockGrid_ZFPM>(); }

}  // namespace qa::results
