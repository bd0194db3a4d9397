/*
 * Fills two stock tables: one stock's day records, newest first, and a stock list whose columns
 * come from the active grid style. In the list, a style record's kind number is mapped to a data
 * column through kind_col_, and the fill, sort-key and hint code looks columns up there. FillData
 * of the list writes only code and name at once and hands the other cells to callbacks, which read
 * the stocks saved by that fill. Sort keys can be computed straight from the day records, so they
 * have to agree with what the cell writers show. Mouse handlers open and close a small hint over
 * one column.
 */
#include "views/StockDataGrid.h"

#include <algorithm>
#include <exception>
#include <numeric>
#include <string>

#include "chart/DrawItemZB.h"
#include "chart/IndicatorParams.h"
#include "core/Log.h"
#include "core/Stock.h"
#include "core/StockCode.h"
#include "platform/Loop.h"
#include "platform/gfx/Dialogs.h"
#include "quote/DataManager.h"
#include "quote/ListHelpers.h"
#include "quote/LogicCaches.h"
#include "views/GraphText.h"
#include "views/TextListView.h"

namespace qa {

namespace {


// Kinds of the style columns.
constexpr int kKindRegionHint = 3;
// Kinds are the ColIndex values of the style's records and serve as indexes into kind_col_. They
// are not column positions: kind 10 may stand in any data column, or in none when the style hides
// it.
constexpr int kKindVolume = 10;
constexpr int kKindRegionState = 29;
constexpr int kKindAmount = 56;
constexpr int kKindIndustry = 57;
// Both sections have eight kinds in the same order, which the key and cell code uses: kind 21 is
// (21 - 11) / 8 = section 1 and (21 - 11) % 8 = place 2. Adding a kind inside either block would
// shift all that follow.
constexpr int kFirstMidTerm = 11;    // 11-18, then 19-26 short-term
constexpr int kFirstHighLow = 30;    // 30-35
constexpr int kFirstCompany = 36;    // 36-49
constexpr int kFirstShortStats = 50; // 50-55
constexpr int kHintWidth = 200;

std::string Fixed2(double x) { return FormatFloatWith("%.2f", x); }

// Gate for the company cells in FillRow; for other stocks these columns keep the placeholders
// written before.
bool HasCompanyColumns(const TStock& stock) { return stock.IsAShare() || stock.IsBShare() || stock.IsChiNext(); }

}  // namespace

// These three readers are the one place that knows the slots of level[]. Sort keys, cells and the
// hint go through them, so a change of slot stays consistent.
int32_t RegionStateOf(const RDataRecord_STK_DAY& day) { return day.level[0]; }
int32_t RegionLevelOf(const RDataRecord_STK_DAY& day) { return day.level[1]; }
int32_t RegionStarsOf(const RDataRecord_STK_DAY& day) { return day.level[2]; }

// An empty result means that there is nothing to show, and GridMouseUp relies on it to hide the
// hint. For a level above 0, stars = 3 gives three star characters and stars = 0 still gives one;
// the advice follows on the next line.
std::string RegionHintText(int32_t level, int32_t stars) {
  std::string advice;
  LevelAdviceText(level, stars, advice);
  if (advice.empty()) return {};
  if (level <= 0) return advice;
  std::string text;
  for (int i = 0; i < std::max(stars, 1); ++i) text += "★";
  return text + "\r\n" + advice;
}

// ---- TStockDataGrid -------------------------------------------------------------------------

TStockDataGrid::TStockDataGrid(TSubjectData* subject1, TSubjectData* subject2) : TStockGrid(subject1, subject2) {
  // The 17 captions stand in the order of the column numbers 0 to 16 that FillData uses; moving
  // one means renumbering the cells there, and GetRowDateText counts on the date staying at 2.
  SetHeader({"序号", "名称", "日期", "开盘价", "最高价", "最低价", "收盘价", "涨跌", "涨跌幅", "成交量", "当前趋势",
             "起始日期", "起始价", "持续", "上升价", "下降价", "澜岳涨跌"});
  RowNumbers = true;
}

// A null stock leaves the previous one on show. The cells are written first, and only then is the
// control resized and repainted, so it never paints the new row count over old cells.
void TStockDataGrid::SetStock(TStock* stock) {
  if (stock == nullptr) return;
  stock_ = stock;
  FillData();
  if (TDrawGridEx* g = GetGridControl()) {
    g->SetRowCount(stock->DayCount() + 1);
    // One fixed row for the captions, set only when at least one day follows it; for a stock
    // without days the setting is left as it was.
    if (stock->DayCount() + 1 > 1) g->SetFixedRows(1);
    g->Invalidate();
  }
}

std::string TStockDataGrid::GetRowDateText(int grid_row) const { return GetDataCellText(grid_row, 2); }

// Rewrites all rows from the stock's records. Colours of the prices come from comparing each with
// the previous close of the same record, not with the row below.
void TStockDataGrid::FillData() {
  if (stock_ == nullptr) return;
  const int count = stock_->DayCount();
  SetRowCount(count + header_rows_);
  const std::string format(stock_->PriceFormat());
  const TColor content = style_.GridContentColor;
  for (int r = 0; r < count; ++r) {
    // Records are stored oldest first, so the index is turned round: with 5 days, row 0 reads
    // Days(4) and row 4 reads Days(0).
    const RDataRecord_STK_DAY& d = *stock_->Days(count - 1 - r);
    const int32_t pc = d.base.prev_close;
    const int32_t close = d.base.close;
    const TColor close_color = GetUpDownColor(close, pc);
    SetTextCell(r, 0, kCellRight, content, std::to_string(r + 1) + " ");
    SetTextCell(r, 1, kCellCentre, content, stock_->Name());
    SetTextCell(r, 2, kCellCentre, content, std::to_string(d.key_date));
    SetNumberCell(r, 3, kCellRight, GetUpDownColor(d.base.open, pc), FormatScaledValue(format, d.base.open));
    SetNumberCell(r, 4, kCellRight, GetUpDownColor(d.base.high, pc), FormatScaledValue(format, d.base.high));
    SetNumberCell(r, 5, kCellRight, GetUpDownColor(d.base.low, pc), FormatScaledValue(format, d.base.low));
    SetNumberCell(r, 6, kCellRight, close_color, FormatScaledValue(format, close));
    // Widened to 64 bits before subtracting, as the difference of two 32-bit prices may not fit
    // into 32 bits.
    SetNumberCell(r, 7, kCellRight, close_color, FormatScaledValue(format, int64_t{close} - pc));
    // Without a positive previous close there is no base to divide by, and the cell stays empty.
    // Else close 1100 against 1000 gives (1100 - 1000) / 1000 * 100, shown as 10.00.
    SetNumberCell(r, 8, kCellRight, close_color,
                  pc <= 0 ? std::string() : Fixed2((static_cast<double>(close) - pc) / pc * 100));
    SetNumberCell(r, 9, kCellRight, content, std::to_string(d.base.volume));
    // The columns do not follow the array order: 10 to 15 take zx[4], [0], [1], [5], [2] and [3].
    // The stock list reads the same slots in the same order for its mid-term section.
    SetSignalCell(r, 10, d.zx[4]);
    SetNumberCell(r, 11, kCellRight, content, std::to_string(d.zx[0]));
    SetNumberCell(r, 12, kCellRight, content, std::to_string(d.zx[1]));
    SetNumberCell(r, 13, kCellRight, content, std::to_string(d.zx[5]));
    SetNumberCell(r, 14, kCellRight, content, std::to_string(d.zx[2]));
    SetNumberCell(r, 15, kCellRight, content, std::to_string(d.zx[3]));
    // The last column measures the close against zx[1], the price in column 12, instead of the
    // previous close; a start of 0 or less leaves it empty.
    const int32_t start = d.zx[1];
    SetNumberCell(r, 16, kCellRight, content,
                  start <= 0 ? std::string() : Fixed2((static_cast<double>(close) - start) / start * 100));
  }
}

// ---- TStockColligateGrid --------------------------------------------------------------------

TStockColligateGrid::TStockColligateGrid(TSubjectData* subject1, TSubjectData* subject2)
    : TStockGrid_GPSJ(subject1, subject2) {
  // Has to come before any lookup: the array's own initial value is 0, which would read as "shown
  // in column 0", while -1 means hidden.
  kind_col_.fill(-1);
  SetGridStyle(0);
  if (TDrawGridEx* g = GetGridControl()) {
    hint_window_ = std::make_unique<TTextListView>(g);
    hint_window_->Width = kHintWidth;
  }
}

// Defined here and not in the header, since the unique_ptr needs the full TTextListView type to
// delete it and the header only declares the class.
TStockColligateGrid::~TStockColligateGrid() = default;

// Resetting hint_row_ makes GridMouseMove return early, and the empty pointer is what HideHint and
// GridMouseUp test before touching the window.
void TStockColligateGrid::ControlGone() {
  hint_row_ = -1;
  hint_window_.reset();
}

int TStockColligateGrid::ColumnOfKind(int kind) const {
  return kind >= 0 && kind < kGridColumnKinds ? kind_col_[kind] : -1;
}

void TStockColligateGrid::SetGridStyle(int index) {
  // The save must precede the next lines, because SaveLayout writes columns_ to the style at
  // style_index_ and both are about to be replaced. On the first call columns_ is empty and
  // nothing is saved. Passing the current index skips the save and reads the stored records again.
  if (index != style_index_) SaveLayout();
  style_index_ = std::max(index, 0);
  columns_.clear();
  if (TXMLGridStyleDataSet* doc = ProcessGridStyles()) {
    if (TXMLGridStyleNode style = doc->GetStyle(style_index_)) columns_ = style.GetRecords();
  }
  // The captions of the visible records, in record order.
  kind_col_.fill(-1);
  // captions.size() before the push is the data column of the record. With visible kind 3, hidden
  // kind 4 and visible kind 10, kind 3 maps to 0 and kind 10 to 1. A repeated or out-of-range kind
  // still gets its caption, so later columns keep their numbers, but only the first record of a
  // kind is mapped and filled.
  std::vector<std::string> captions;
  for (const TGridHeadRecord& r : columns_) {
    if (!r.Visable) continue;
    if (r.ColIndex >= 0 && r.ColIndex < kGridColumnKinds && kind_col_[r.ColIndex] < 0) {
      kind_col_[r.ColIndex] = static_cast<int>(captions.size());
    }
    captions.push_back(r.Name);
  }
  SetHeader(captions);
  // Loading follows SetHeader because it works on the new column count and column_map_. The save
  // after it stores the widths and order that loading settled on, including a fallback to the
  // default order.
  LoadLayout();
  SaveLayout();
}

// Builds kind_col_ by the same rule as SetGridStyle, the first visible record of a kind winning.
// It does not refill the cells, so FillData has to follow before rows match the new columns.
void TStockColligateGrid::SetHeadRecords(TGridHeadRecords records) {
  columns_ = std::move(records);
  kind_col_.fill(-1);
  std::vector<std::string> captions;
  for (const TGridHeadRecord& r : columns_) {
    if (!r.Visable) continue;
    if (r.ColIndex >= 0 && r.ColIndex < kGridColumnKinds && kind_col_[r.ColIndex] < 0) {
      kind_col_[r.ColIndex] = static_cast<int>(captions.size());
    }
    captions.push_back(r.Name);
  }
  SetHeader(captions);
}

void TStockColligateGrid::SetDate(int32_t date) {
  // Set before FillData, since the deferred rows and keys read date_ when they run, through
  // RecordOf.
  date_ = date;
  FillData();
  if (TDrawGridEx* g = GetGridControl()) g->Invalidate();
}

// Applies the records' widths and turns their saved places into column_map_, the reverse of what
// SaveLayout stores. Does nothing without records.
void TStockColligateGrid::LoadLayout() {
  if (columns_.empty()) return;
  std::vector<const TGridHeadRecord*> visible;
  for (const TGridHeadRecord& r : columns_) {
    if (r.Visable) visible.push_back(&r);
  }
  const int n = static_cast<int>(visible.size());
  for (int i = 0; i < n && i < GetColCount(); ++i) SetColWidth(i, visible[i]->ColWidth);
  // Each column at its saved place; a broken set of places gives record order.
  std::vector<int> map(n, -1);
  bool valid = n == static_cast<int>(column_map_.size());
  for (int j = 0; j < n && valid; ++j) {
    const int place = visible[j]->DataColIndex;
    // A place out of range or already taken rejects the whole set. Since there are n columns and n
    // places, passing this test for each column also proves that no entry of map is left at -1.
    if (place < 0 || place >= n || map[place] >= 0) {
      valid = false;
    } else {
      map[place] = j;
    }
  }
  if (valid) {
    column_map_ = std::move(map);
  } else {
    WriteLog("表格样式的列位置无效，使用默认顺序");
    ResetColumnMap();
  }
  // These widths come after the saved ones and override them for column 0 and the other fixed
  // columns; the fitting of code and name comes last and so has the final word.
  const int fixed = GetGridControl() != nullptr ? GetGridControl()->FixedCols() : 0;
  if (GetColCount() > 0) SetColWidth(0, FirstColWidth);
  for (int i = 1; i < fixed; ++i) SetColWidth(i, FixedColWidth);
  AutoFitColumn(1);
  AutoFitColumn(2);
}

// Copies the control's present widths and order into columns_ and stores the records in the style.
// Leaves quietly when there are no styles, no records or no style at the index.
void TStockColligateGrid::SaveLayout() {
  TXMLGridStyleDataSet* doc = ProcessGridStyles();
  if (doc == nullptr || columns_.empty()) return;
  TXMLGridStyleNode style = doc->GetStyle(style_index_);
  if (!style) return;
  // Pointers into columns_, so the writes below change the records themselves. Hidden records are
  // not touched and go back with their old width and place, ready for when they are shown again.
  std::vector<TGridHeadRecord*> visible;
  for (TGridHeadRecord& r : columns_) {
    if (r.Visable) visible.push_back(&r);
  }
  const int n = static_cast<int>(visible.size());
  for (int i = 0; i < n && i < GetColCount(); ++i) visible[i]->ColWidth = GetColWidth(i);
  for (int i = 0; i < n && i < static_cast<int>(column_map_.size()); ++i) {
    // The inverse of the loop in LoadLayout: the map {1, 2, 0} gives column 1 place 0, column 2
    // place 1 and column 0 place 2.
    const int data_col = column_map_[i];
    if (data_col >= 0 && data_col < n) visible[data_col]->DataColIndex = i;
  }
  style.SetRecords(columns_);
  (void)doc->Save();
}

// Column 0 and an unset sort column are not sorted, nor is the region state column; the rest goes
// to the base class.
void TStockColligateGrid::Sort() {
  if (sort_column_ <= 0) return;
  const int state_col = kind_col_[kKindRegionState];
  if (state_col >= 0 && sort_column_ == state_col) return;
  TStockGrid_GPSJ::Sort();
}

// May be null, for a stock without records or without one on the chosen date; callers must test
// it. FillRow and DayColumnKeys both use it, so cells and keys come from the same day.
const RDataRecord_STK_DAY* TStockColligateGrid::RecordOf(const TStock& stock) const {
  return date_ == 0 ? stock.LastDay() : stock.DayOfDate(date_);
}

// Prepares the list without reading day records. The callbacks passed to DeferRows do that later,
// so what they need is kept in members and not in locals.
void TStockColligateGrid::FillData() {
  if (stock_list_ == nullptr) return;
  SetRowCount(static_cast<int>(stock_list_->size()) + header_rows_);
  // True when at least one of kinds 50 to 55 is shown; otherwise FillRow skips the short-term
  // step, with its cache lookups, for every row.
  bool short_term = false;
  for (int k = kFirstShortStats; k < kFirstShortStats + 6; ++k) short_term = short_term || kind_col_[k] >= 0;
  // The rows are written as they are read: the shown page when it paints,
  // every row before a sort (TGridData::DeferRows). Code and name, which
  // the layout fits its columns to, are written now.
  fill_stocks_.assign(stock_list_->begin(), stock_list_->end());
  for (size_t i = 0; i < fill_stocks_.size(); ++i) {
    if (const TStock* stock = fill_stocks_[i]) {
      SetCodeCell(static_cast<int>(i), 1, stock->CodeText());
      SetNameCell(static_cast<int>(i), 2, stock->Name(), stock->CodeText());
    }
  }
  fill_short_term_ = short_term;
  fill_error_shown_ = false;
  Cells.DeferRows([this](int row, int source, int col) { FillDeferredRow(row, source, col); }, {1, 2},
                  [this](int col, std::span<const int> sources, std::span<TSortKey> keys) {
                    return DeferredKeys(col, sources, keys);
                  });
}

bool TStockColligateGrid::DeferredKeys(int col, std::span<const int> sources, std::span<TSortKey> keys) const {
  // Columns 0 to 2 have no key here. For the others the data column is turned back into its kind
  // by a search through kind_col_; a column without a mapped kind gives false as well.
  if (col < 3 || col >= GetColCount()) return false;
  int kind = -1;
  for (int k = 3; k < kGridColumnKinds && kind < 0; ++k) {
    if (kind_col_[k] == col) kind = k;
  }
  if (kind < 0) return false;
  try {
    return DayColumnKeys(kind, sources, keys);
  } catch (const std::exception& e) {
    // The column is written instead, and its fill reports the fault.
    WriteLog(std::string("排序键: ") + e.what());
    return false;
  }
}

bool TStockColligateGrid::DayColumnKeys(int kind, std::span<const int> sources, std::span<TSortKey> keys) const {
  // The columns of the day record whose cells are numbers. FillRow writes
  // "---" (kind 1) into every column first, a value 0 (kind 2) into the
  // volume and amount columns, then the day's cells.
  const bool by_value = kind == kKindVolume || kind == kKindAmount;
  // Kinds 11 to 18 give section 0 and 19 to 26 section 1; others give -1. The place within the
  // section then picks the slot, in the order WriteDayColumns writes the cells.
  const int section = kind >= kFirstMidTerm && kind < kFirstMidTerm + 16 ? (kind - kFirstMidTerm) / 8 : -1;
  const int in_section = section >= 0 ? (kind - kFirstMidTerm) % 8 : -1;
  const bool known = (kind >= 4 && kind <= kKindVolume) || kind == kKindAmount || kind == 27 || kind == 28 ||
                     (section >= 0 && in_section != 6);  // the square/circle level is a text
  if (!known) return false;
  const size_t n = sources.size();
  // Null for an index outside the saved fill as well as for a null entry, so the loop treats both
  // alike.
  auto stock_of = [this, sources](size_t i) -> const TStock* {
    const int source = sources[i];
    return source >= 0 && source < static_cast<int>(fill_stocks_.size()) ? fill_stocks_[static_cast<size_t>(source)]
                                                                          : nullptr;
  };
  // The stocks and their records lie apart in memory, and reading them is
  // most of the work: the stock of the row 24 ahead, the place of its
  // latest record 16 ahead and that record 8 ahead are fetched early.
  constexpr size_t kAhead = 8;
  for (size_t i = 0; i < n; ++i) {
    // Only for the latest record, whose place is known at the end of the list; for a chosen date
    // it has to be looked up. The prefetches change no result, and the range tests keep them
    // inside sources near its end.
    if (date_ == 0) {
      if (const TStock* s = i + 3 * kAhead < n ? stock_of(i + 3 * kAhead) : nullptr) {
        __builtin_prefetch(s);
        __builtin_prefetch(&s->DayList());
      }
      if (const TStock* s = i + 2 * kAhead < n ? stock_of(i + 2 * kAhead) : nullptr) {
        if (!s->DayList().empty()) __builtin_prefetch(&s->DayList().back());
      }
      if (const TStock* s = i + kAhead < n ? stock_of(i + kAhead) : nullptr) {
        if (const RDataRecord_STK_DAY* d = s->LastDay()) {
          __builtin_prefetch(d);
          __builtin_prefetch(reinterpret_cast<const char*>(d) + 64);
        }
      }
    }
    const TStock* stock = stock_of(i);
    TSortKey& key = keys[i];
    if (stock == nullptr) {
      key = {0, 0};  // the row stays as its reset left it
      continue;
    }
    // The key of a row without a day: number 0, with the kind of the placeholder that FillRow
    // writes. Later branches replace the number only, so the kind holds for rows with a day too.
    key = {0, static_cast<uint8_t>(by_value ? 2 : 1)};
    const RDataRecord_STK_DAY* day = RecordOf(*stock);
    if (day == nullptr) continue;
    const RDataRecord_STK_DAY& d = *day;
    const int32_t pc = d.base.prev_close;
    if (kind >= 4 && kind <= 7) {
      // Order open, high, low, close, matching kinds 4 to 7: kind 6 takes prices[2], the low.
      const int32_t prices[4] = {d.base.open, d.base.high, d.base.low, d.base.close};
      key.number = PriceNumber(stock->PriceFormat(), prices[kind - 4]);
    } else if (kind == 8) {
      key.number = ChangeNumber(stock->PriceFormat(), pc, d.base.close);
    } else if (kind == 9) {
      key.number = ChangePercentNumber(pc, d.base.close);
    } else if (kind == kKindVolume) {
      key.number = VolumeToLots(stock->Code(), static_cast<double>(d.base.volume));
    } else if (kind == kKindAmount) {
      key.number = AmountToYuan(stock->Code(), static_cast<double>(d.base.amount));
    } else if (kind == 27) {
      key.number = RegionLevelNumber(RegionLevelOf(d));
    } else if (kind == 28) {
      key.number = RegionStarsNumber(RegionStarsOf(d), RegionLevelOf(d));
    } else {
      const int32_t* v = section == 0 ? d.zx : d.dx;
      switch (in_section) {
        case 0: key.number = v[4]; break;
        case 1: key.number = v[0]; break;
        case 2: key.number = PriceNumber(stock->PriceFormat(), v[1]); break;
        case 3: key.number = v[5]; break;
        case 4: key.number = PriceNumber(stock->PriceFormat(), v[2]); break;
        case 5: key.number = PriceNumber(stock->PriceFormat(), v[3]); break;
        // Only place 7 gets here, as place 6 was refused above: the change of the close against
        // the start price v[1].
        default: key.number = ChangePercentNumber(v[1], d.base.close); break;
      }
    }
  }
  return true;
}

// row is where the cells go and source is whose they are; after a sort the two differ, so the
// stock is taken by source.
void TStockColligateGrid::FillDeferredRow(int row, int source, int only_col) {
  if (source < 0 || source >= static_cast<int>(fill_stocks_.size())) return;
  TStock* stock = fill_stocks_[static_cast<size_t>(source)];
  if (stock == nullptr) return;
  std::string first_error;
  try {
    FillRow(row, *stock, fill_short_term_, first_error, only_col);
  } catch (const std::exception& e) {
    const std::string text = "Row=" + std::to_string(row) + "---" + e.what();
    WriteLog(text);
    if (first_error.empty()) first_error = text;
  }
  // One box for the fill, after the row: rows are written inside paints
  // and notifications.
  if (!first_error.empty() && !fill_error_shown_) {
    // Set before posting, so later failing rows of this fill are logged but open no further box.
    // The task captures its own copy of the text, because the local is gone by the time it runs.
    fill_error_shown_ = true;
    if (MessageLoop* loop = MessageLoop::Current()) {
      loop->PostThreadTask([first_error] { (void)MessageBox(first_error, "", kMbOk); });
    }
  }
}

// Works in layers: placeholders first, then the values that exist. A stock without a day, or a
// column that does not apply to it, thus shows the placeholder and not the previous content of the
// row.
void TStockColligateGrid::FillRow(int row, TStock& stock, bool short_term, std::string& first_error, int only_col) {
  // only_col >= 0 writes that column alone (a sort's key), as the whole row
  // would write it.
  auto wanted = [only_col](int col) { return col >= 0 && (only_col < 0 || col == only_col); };
  if (wanted(1)) SetCodeCell(row, 1, stock.CodeText());
  if (wanted(2)) SetNameCell(row, 2, stock.Name(), stock.CodeText());
  // For a single column the loop runs once: only_col 5 starts at 5 and stops at 6, which is not
  // wanted. only_col 1 starts at 3 and stops at once. The try stands inside the loop so that one
  // failing column does not keep the others from being reset.
  for (int col = only_col < 0 ? 3 : std::max(3, only_col); col < GetColCount() && wanted(col); ++col) {
    try {
      SetNumberCellC(row, col, kCellRight, kNoValueText);
    } catch (const std::exception& e) {
      const std::string text = "Col=" + std::to_string(col) + "---" + e.what();
      WriteLog(text);
      if (first_error.empty()) first_error = text;
    }
  }
  // These numeric columns replace the plain placeholder with a value of 0 under the same text.
  // DayColumnKeys mirrors this for volume and amount with key kind 2, so the two must change
  // together.
  for (int kind : {kKindVolume, 36, 37, 38, 39, kKindAmount}) {
    if (wanted(kind_col_[kind])) SetValueCellC(row, kind_col_[kind], kCellRight, 0, kNoValueText);
  }
  const RDataRecord_STK_DAY* day = RecordOf(stock);
  if (day != nullptr) WriteDayColumns(row, stock, *day, only_col);
  // Slots 0 to 13 stand for kinds 36 to 49 and what follows for the industry. A slot of -1 is a
  // column that is hidden or not asked for.
  int cols[kCompanyColumns];
  bool company = false;
  for (int i = 0; i < kCompanyColumns; ++i) {
    const int c = kind_col_[i < 14 ? kFirstCompany + i : kKindIndustry];
    cols[i] = wanted(c) ? c : -1;
    company = company || cols[i] >= 0;
  }
  if (company && HasCompanyColumns(stock)) WriteCompanyCells(row, stock, LatestDayPrice(stock), cols);
  if (short_term && day != nullptr) WriteShortTermColumns(row, stock, *day, only_col);
}

void TStockColligateGrid::WriteDayColumns(int row, const TStock& stock, const RDataRecord_STK_DAY& d,
                                          int only_col) {
  const std::string format(stock.PriceFormat());
  const int32_t pc = d.base.prev_close;
  // Gives -1 both for a hidden kind and for a column other than only_col, so each cell below needs
  // just one test.
  auto col = [&](int kind) {
    const int c = kind_col_[kind];
    return only_col < 0 || c == only_col ? c : -1;
  };
  if (col(kKindRegionHint) >= 0) SetTextCellC(row, col(kKindRegionHint), kCellLeft, "※");
  const int32_t prices[4] = {d.base.open, d.base.high, d.base.low, d.base.close};
  for (int k = 0; k < 4; ++k) {
    if (col(4 + k) >= 0) SetPriceCell(row, col(4 + k), format, pc, prices[k]);
  }
  if (col(8) >= 0) SetChangeCell(row, col(8), format, pc, d.base.close);
  if (col(9) >= 0) SetChangePercentCell(row, col(9), pc, d.base.close);
  if (col(kKindVolume) >= 0) {
    SetVolumeCell(row, col(kKindVolume), VolumeToLots(stock.Code(), static_cast<double>(d.base.volume)));
  }
  // The mid-term section at 11-18, the short-term one at 19-26.
  const int32_t* sections[2] = {d.zx, d.dx};
  for (int s = 0; s < 2; ++s) {
    const int32_t* v = sections[s];
    const int first = kFirstMidTerm + 8 * s;
    // Passes the whole fy_status array as raw bytes, with the section's own v[4], so the two
    // sections can get different levels from the same bytes.
    const int level = LastDMarkLevel(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(d.fy_status), sizeof d.fy_status), v[4]);
    if (col(first) >= 0) SetSignalCell(row, col(first), v[4]);
    if (col(first + 1) >= 0) SetNumberCellC(row, col(first + 1), kCellRight, std::to_string(v[0]));
    if (col(first + 2) >= 0) SetNumberCellC(row, col(first + 2), kCellRight, FormatScaledValue(format, v[1]));
    if (col(first + 3) >= 0) SetNumberCellC(row, col(first + 3), kCellRight, std::to_string(v[5]));
    if (col(first + 4) >= 0) SetNumberCellC(row, col(first + 4), kCellRight, FormatScaledValue(format, v[2]));
    if (col(first + 5) >= 0) SetNumberCellC(row, col(first + 5), kCellRight, FormatScaledValue(format, v[3]));
    if (col(first + 6) >= 0) SetFyLevelCell(row, col(first + 6), level);
    if (col(first + 7) >= 0) SetChangePercentCell(row, col(first + 7), v[1], d.base.close);
  }
  if (col(27) >= 0) SetRegionLevelCell(row, col(27), RegionLevelOf(d));
  if (col(28) >= 0) SetRegionStarsCell(row, col(28), RegionStarsOf(d), RegionLevelOf(d));
  if (col(kKindRegionState) >= 0) SetRegionStateCell(row, col(kKindRegionState), RegionStateOf(d));
  // First the [0] values of day, week and month for kinds 30 to 32, then the [1] values for 33 to
  // 35; kind 34 is gdd_week[1].
  const int32_t points[6] = {d.gdd_day[0], d.gdd_week[0], d.gdd_month[0], d.gdd_day[1], d.gdd_week[1], d.gdd_month[1]};
  for (int k = 0; k < 6; ++k) {
    if (col(kFirstHighLow + k) >= 0) SetLetterCodeCell(row, col(kFirstHighLow + k), points[k]);
  }
  if (col(kKindAmount) >= 0) SetAmountCell(row, col(kKindAmount), static_cast<double>(d.base.amount), stock.Code());
}

// Each period fills two columns from one lookup: period 1 has its days at kind 51 and its strength
// at kind 54.
void TStockColligateGrid::WriteShortTermColumns(int row, const TStock& stock, const RDataRecord_STK_DAY& d,
                                                int only_col) {
  TDataManager* manager = DataManagerIfAny();
  for (int period = 0; period < 3; ++period) {
    int days_col = kind_col_[kFirstShortStats + period];
    int strength_col = kind_col_[kFirstShortStats + 3 + period];
    if (only_col >= 0) {
      if (days_col != only_col) days_col = -1;
      if (strength_col != only_col) strength_col = -1;
      // Skips the lookup for periods that the asked column does not belong to: for the column of
      // kind 54 only period 1 is read.
      if (days_col < 0 && strength_col < 0) continue;
    }
    RShortTermEntry entry;
    const RShortTermEntry* found = nullptr;
    if (manager != nullptr) {
      RDataRecords_DX_QS record;
      const TStockData_DX_QS* cache = manager->GetStockData_DX_QS(period);
      // Searched with the date of the shown record and not with date_, which may be 0. Without a
      // manager, cache or record, found stays null and is passed on as such to the cell writers.
      if (cache != nullptr && cache->FindRecord(stock.Code(), d.key_date, record)) {
        entry = FromRecord(record);
        found = &entry;
      }
    }
    if (days_col >= 0) SetTrendDaysCell(row, days_col, found);
    if (strength_col >= 0) SetStrengthCell(row, strength_col, found);
  }
}

// ---- the region hint ------------------------------------------------------------------------

int TStockColligateGrid::RegionCellRow(int x, int y) const {
  const int region_col = kind_col_[kKindRegionHint];
  const TDrawGridEx* g = GetGridControl();
  if (region_col < 0 || g == nullptr) return -1;
  int col = -1, row = -1;
  g->MouseToCell(x, y, col, row);
  // The mouse gives the column as displayed, which the user may have moved, so it is turned into a
  // data column before comparing. The header rows count as no hit.
  if (row < header_rows_ || DataColumn(col) != region_col) return -1;
  return row;
}

void TStockColligateGrid::HideHint() {
  hint_row_ = -1;
  if (hint_window_ != nullptr) hint_window_->Hide();
}

// Shows the hint for a click on a region cell; a click elsewhere, or on a row without advice,
// closes it.
void TStockColligateGrid::GridMouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TStockGrid_GPSJ::GridMouseUp(button, shift, x, y);
  const int row = RegionCellRow(x, y);
  const int data_row = row - header_rows_;
  const TStock* stock = row >= 0 && stock_list_ != nullptr && data_row < static_cast<int>(stock_list_->size())
                            ? (*stock_list_)[static_cast<size_t>(data_row)]
                            : nullptr;
  // The day is looked up only for a chosen date, so with date_ 0 the text is empty and no hint
  // opens.
  const RDataRecord_STK_DAY* day = stock != nullptr && date_ != 0 ? stock->DayOfDate(date_) : nullptr;
  const std::string text = day != nullptr ? RegionHintText(RegionLevelOf(*day), RegionStarsOf(*day)) : "";
  if (text.empty()) {
    HideHint();
    return;
  }
  // A second click on the same row leaves the open hint alone.
  if (row == hint_row_ || hint_window_ == nullptr) return;
  const int32_t level = RegionLevelOf(*day);
  // Levels 1 to 10 are red, 11 to 20 blue and others black: level 12 gives blue.
  const TColor color = level >= 1 && level <= 10 ? kColorRed : level >= 11 && level <= 20 ? kColorBlue : kColorBlack;
  hint_window_->Items().Clear();
  TTextListItem& item = hint_window_->Items().Add(text);
  item.UseViewColors = false;
  item.TextColor = color;
  item.BackColor = kColorWhite;
  // Not null here: a text exists only if RegionCellRow found a row, and that needs the control.
  const TDrawGridEx* g = GetGridControl();
  int col = -1, cell_row = -1;
  g->MouseToCell(x, y, col, cell_row);
  const TRect rect = g->CellRect(col, cell_row);
  // The window is placed in screen coordinates, at the mouse's x and half the height of the cell.
  const TPoint at = g->ClientToScreen({x, (rect.top + rect.bottom) / 2});
  hint_window_->Left = at.x;
  hint_window_->Top = at.y;
  hint_window_->Show();
  hint_row_ = row;
}

void TStockColligateGrid::GridMouseMove(TShiftState shift, int x, int y) {
  TStockGrid_GPSJ::GridMouseMove(shift, x, y);
  if (hint_row_ < 0) return;
  // Moving within the cell keeps the hint. Leaving it for another row, column or the header gives
  // a different row or -1, and the hint closes.
  if (RegionCellRow(x, y) != hint_row_) HideHint();
}

}  // namespace qa
