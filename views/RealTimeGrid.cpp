/*
 * Fills quote grids from the real-time store and asks the quote service for fresh values at a
 * limited rate. The base class holds the throttle and the cell writers, and each grid supplies its
 * own request. A row is built in layers: placeholders, then quote values, then company figures.
 * The list grid remembers the stock and row object of each data row at its last refill; an update
 * checks that memory and either marks single rows or refills everything. The ranking grid refills
 * from the entries its store holds on every update.
 */
#include "views/RealTimeGrid.h"

#include <algorithm>
#include <span>

#include "core/Stock.h"
#include "core/StockCode.h"
#include "core/StockManager.h"
#include "platform/Clock.h"
#include "platform/Conventions.h"
#include "platform/Loop.h"
#include "quote/QuoteStores.h"
#include "quote/RankingStores.h"
#include "quote/RealTimeData.h"
#include "quote/StockServiceThread.h"
#include "quote/outside/OtherMarket.h"

namespace qa {

namespace {

constexpr int64_t kTimerMs = 500;
constexpr int64_t kGapMs = 1000;
constexpr int64_t kLongGapMs = 2000;

TFiveLevels Levels(const RBookLevel (&side)[5]) {
  // Five levels of 8 bytes are 40 bytes, exactly the ten 32-bit values passed on, so a level of
  // another size must not compile.
  static_assert(sizeof(RBookLevel) == 8);
  return TFiveLevels(reinterpret_cast<const int32_t*>(side), 10);
}

}  // namespace

const std::vector<std::string>& RealTimeGridCaptions() {
  static const std::vector<std::string> captions = {
      "序号",     "代码",     "名称",     "开盘价",   "最高价",     "最低价",   "最新",     "涨跌",
      "涨幅%",    "现手",     "总手",     "委买",     "委卖",       "买量",     "卖量",     "均价",
      "昨收",     "总金额",   "振幅%",    "换手%",    "委比%",      "委差",     "流通市值", "总市值",
      "流通股本", "总股本",   "每股净资", "每股收益", "总资产(万)", "净资产",   "主营收入", "投资收益",
      "净利润",   "净益率%",  "市盈(动)", "市净率",   "所属行业"};
  return captions;
}

// ---- TRealTimeBaseGrid ----------------------------------------------------------------------

TRealTimeBaseGrid::TRealTimeBaseGrid(TSubjectData* subject1, TSubjectData* subject2)
    : TStockGrid_GPSJ(subject1, subject2), timer_(std::make_unique<TTimer>()) {
  timer_->SetInterval(kTimerMs);
  timer_->SetOnTimer([this] { TimerTick(); });
  // The timer runs only while a request waits: an idle list ticks nothing
  // (every tick would wake the program and run its idle pass).
  timer_->SetEnabled(false);
}

TRealTimeBaseGrid::~TRealTimeBaseGrid() = default;

// The gap must be more than 1000 ms; at exactly 1000 the ask still waits. Until the first ask
// asked_ is false, so that one goes out at once whatever the clock reads.
bool TRealTimeBaseGrid::SecondPassed(int64_t now) const { return !asked_ || now - last_ask_ms_ > kGapMs; }

// A parked ask also moves last_ask_ms_, so a burst keeps pushing the quiet second ahead. With asks
// at 0, 600 and 1200 ms the first is sent and the others are parked. The timer, started at 600,
// ticks at 1100 and 1600 without result and sends at 2100, because more than 2000 ms have passed
// since the last send. Without a service thread the ask is not even recorded.
void TRealTimeBaseGrid::RequestThrottled() {
  if (service_thread_ == nullptr) return;
  const int64_t now = TickCountMs();
  if (SecondPassed(now)) {
    RequestQuotes();
    // This request covers a parked ask as well. A timer still running finds nothing pending at its
    // next tick and stops itself.
    request_pending_ = false;
    sent_ = true;
    last_sent_ms_ = now;
  } else {
    request_pending_ = true;
    timer_->SetEnabled(true);  // a running timer keeps its beat
  }
  asked_ = true;
  last_ask_ms_ = now;
}

void TRealTimeBaseGrid::TimerTick() {
  if (!request_pending_) {
    timer_->SetEnabled(false);
    return;
  }
  const int64_t now = TickCountMs();
  // Counts from the last request sent, not the last ask, so steady asking cannot hold the parked
  // one back for good.
  const bool long_wait = sent_ && now - last_sent_ms_ > kLongGapMs;
  if (!SecondPassed(now) && !long_wait) return;
  if (service_thread_ != nullptr) {
    RequestQuotes();
    sent_ = true;
    last_sent_ms_ = now;
  }
  // The parked ask ends here even when the service thread has been taken away meanwhile; it is not
  // kept for a later thread.
  request_pending_ = false;
  timer_->SetEnabled(false);
}

void TRealTimeBaseGrid::TopLeftChanged() {
  if (const TDrawGridEx* g = GetGridControl()) last_top_row_ = g->TopRow();
  Redraw();
}

// Column 0 is not touched here. The loop puts the placeholder in all columns from 3 on, and the
// five columns after it are then written again as value cells.
void TRealTimeBaseGrid::WriteBasics(int row, const TStock& stock, TColumnSet cols) {
  auto in = [cols](int col) { return (cols & ColumnBit(col)) != 0; };
  if (in(1)) SetCodeCell(row, 1, stock.CodeText());
  if (in(2)) SetNameCell(row, 2, stock.Name(), stock.CodeText());
  for (int col = 3; col < GetColCount(); ++col) {
    if (in(col)) SetNumberCellC(row, col, kCellRight, kNoValueText);
  }
  for (int col : {10, 22, 23, 24, 25}) {
    if (in(col)) SetValueCellC(row, col, kCellRight, 0, kNoValueText);
  }
}

// Must list exactly the columns WriteQuote fills, since WriteRow leaves them out of the
// placeholder pass. Column 9 is missing because WriteQuote does not write it, so it still needs
// its placeholder.
TColumnSet TRealTimeBaseGrid::QuoteColumns(const TStock& stock) {
  TColumnSet cols = 0;
  for (int col : {3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 16, 17, 18}) cols |= ColumnBit(col);
  if (!QuotesIndexColumnsOnly(stock)) {
    for (int col : {15, 19, 20, 21}) cols |= ColumnBit(col);
  }
  return cols;
}

bool TRealTimeBaseGrid::QuotesIndexColumnsOnly(const TStock& stock) {
  const uint8_t group = stock.MarketGroup();
  return stock.IsIndexKind(1) || group == 4 || group == 5 || group == 6;
}

void TRealTimeBaseGrid::WriteQuote(int row, const TStock& stock, const RDataRecord_RT_A& q, TColumnSet cols) {
  auto in = [cols](int col) { return (cols & ColumnBit(col)) != 0; };
  const int32_t code = stock.Code();
  const std::string format(PriceFormatOfCode(code));
  // The previous close is the reference handed to the price, change and amplitude cells. Column 16
  // shows it measured against itself.
  const int32_t pc = q.prev_close;
  if (in(3)) SetPriceCell(row, 3, format, pc, q.open);
  if (in(4)) SetPriceCell(row, 4, format, pc, q.high);
  if (in(5)) SetPriceCell(row, 5, format, pc, q.low);
  if (in(6)) SetPriceCell(row, 6, format, pc, q.last);
  if (in(7)) SetChangeCell(row, 7, format, pc, q.last);
  if (in(8)) SetChangePercentCell(row, 8, pc, q.last);
  if (in(10)) SetVolumeCell(row, 10, VolumeToLots(code, static_cast<double>(q.volume)));
  if (in(11)) SetPriceCell(row, 11, format, pc, q.bids[0].price);
  if (in(12)) SetPriceCell(row, 12, format, pc, q.asks[0].price);
  if (in(13)) SetVolumeOfCodeCell(row, 13, pc, q.bids[0].price, q.bids[0].volume, code);
  if (in(14)) SetVolumeOfCodeCell(row, 14, pc, q.asks[0].price, q.asks[0].volume, code);
  if (in(16)) SetPriceCell(row, 16, format, pc, pc);
  if (in(17)) SetAmountCell(row, 17, static_cast<double>(q.amount), code);
  if (in(18)) SetAmplitudeCell(row, 18, pc, q.low, q.high);
  // The columns above are common to all stocks. For an index-like code, 15 and 19 to 21 keep what
  // WriteBasics put there.
  if (QuotesIndexColumnsOnly(stock)) return;
  if (in(15)) {
    SetAveragePriceCell(row, 15, format, static_cast<double>(q.volume), static_cast<double>(q.amount), pc, code);
  }
  if (in(19)) {
    SetNumberCellC(row, 19, kCellRight, FormatFloatOrDash("%.2f", stock.TurnoverRate(static_cast<double>(q.volume))));
  }
  if (in(20)) SetFloatCell(row, 20, "%.2f", BidAskRatio(Levels(q.bids), Levels(q.asks)), q.last);
  if (in(21)) {
    SetFloatCell(row, 21, "", static_cast<double>(BidAskDifference(code, Levels(q.bids), Levels(q.asks))), q.last);
  }
}

void TRealTimeBaseGrid::WriteCompany(int row, const TStock& stock, const RDataRecord_RT_A* q, TColumnSet cols) {
  constexpr int kFirst = 22;
  // A run of kCompanyColumns one bits moved up to column 22; with 15 columns it covers bits 22 to
  // 36. A partial write that touches none of them returns before any price is looked up.
  constexpr TColumnSet kCompany = ((TColumnSet{1} << kCompanyColumns) - 1) << kFirst;
  if ((cols & kCompany) == 0 || !(stock.IsAShare() || stock.IsBShare() || stock.IsChiNext())) return;
  double price = LatestDayPrice(stock);
  // A last price of 0 gives way to the previous close, so the figures that depend on price are not
  // worked out from zero.
  if (q != nullptr) price = q->last != 0 ? q->last : q->prev_close;
  int at[kCompanyColumns];
  // Slot i holds the grid column of company figure i, or -1 when that column was not asked for.
  for (int i = 0; i < kCompanyColumns; ++i) at[i] = (cols & ColumnBit(kFirst + i)) != 0 ? kFirst + i : -1;
  WriteCompanyCells(row, stock, price, at);
}

// ---- TStockRealTimeGrid ---------------------------------------------------------------------

TStockRealTimeGrid::TStockRealTimeGrid() : TRealTimeBaseGrid(&GetRealTimeData()) {
  SetHeader(RealTimeGridCaptions());
}

void TStockRealTimeGrid::SetStockList(const TStockPtrList* list) {
  // The list goes in before the ask, because RequestQuotes collects its codes from the grid's
  // rows.
  TRealTimeBaseGrid::SetStockList(list);
  RequestThrottled();
}

void TStockRealTimeGrid::RequestQuotes() {
  std::string codes;
  for (int r = header_rows_; r < GetRowCount(); ++r) {
    const std::string code = GetRowCode(r);
    if (code.empty()) continue;
    codes += code;
    codes += '\n';
  }
  if (ServiceThread() != nullptr) RequestRealTimeList(*ServiceThread(), 0, codes);
}

void TStockRealTimeGrid::LoadLayout() {
  TRealTimeBaseGrid::LoadLayout();
  // The code and name columns are fitted after the base has loaded the layout, so the fit has the
  // last word on their widths.
  AutoFitColumn(1);
  AutoFitColumn(2);
}

void TStockRealTimeGrid::WriteRow(int row, const TStock& stock, TColumnSet cols) {
  RDataRecord_RT_A q;
  const bool quoted = GetRealTimeQuote(GetRealTimeData(), stock.CodeText(), q);
  // With a quote at hand, the columns it will fill are left out here and formatted only once;
  // without one, they all get placeholders.
  WriteBasics(row, stock, quoted ? cols & ~QuoteColumns(stock) : cols);
  if (quoted) WriteQuote(row, stock, q, cols);
  WriteCompany(row, stock, q.code != 0 ? &q : nullptr, cols);
}

void TStockRealTimeGrid::WriteRowPart(int row, int source, TColumnSet cols) {
  // The row object still sits where the refill put it (a sort writes these
  // rows first and makes the next notification refill).
  const size_t i = static_cast<size_t>(source);
  if (i >= filled_stocks_.size() || filled_stocks_[i] == nullptr) return;
  TRowData* cells = Cells.Row(row);
  // The object now at this row must be the one the refill stored under source. Otherwise nothing
  // is written, which keeps one stock's values out of another's row.
  if (cells == nullptr || cells != filled_rows_[i]) return;
  Cells.DefaultFontColor = style_.GridContentColor;
  const int n = static_cast<int>(cells->size());
  for (int c = 0; c < n; ++c) {
    // Cells are reset first, so a column that WriteRow leaves alone does not keep an old value.
    if ((cols & ColumnBit(c)) != 0) Cells.ResetCell((*cells)[static_cast<size_t>(c)]);
  }
  WriteRow(row, *filled_stocks_[i], cols);
}

void TStockRealTimeGrid::FillData() {
  // Cleared first and set again only at the end, so a refill that returns early leaves
  // TableAsFilled false and the next shown update tries again.
  filled_list_ = nullptr;
  if (stock_list_ == nullptr) return;
  SetRowCount(static_cast<int>(stock_list_->size()) + header_rows_);
  const size_t n = stock_list_->size();
  // The stock pointers are copied, not just the list's address, so a list whose contents change in
  // place is noticed later.
  filled_stocks_.assign(stock_list_->begin(), stock_list_->end());
  filled_rows_.resize(n);
  code_rows_.clear();
  other_rows_.clear();
  for (size_t i = 0; i < n; ++i) {
    const int row = static_cast<int>(i);
    filled_rows_[i] = Cells.Row(row);
    const TStock* stock = (*stock_list_)[i];
    if (stock == nullptr) continue;
    WriteRow(row, *stock);
    // The store is looked up by the code text read as a number.
    const int32_t key = conv::StrToIntDef(stock->CodeText(), -1);
    // Text that is not a number reads as -1 and joins the prefixed codes in other_rows_. Leading
    // zeros drop out: "000001" is kept under key 1.
    if (key >= 0 && !IsPrefixedCode(stock->CodeText())) {
      code_rows_.emplace_back(key, row);
    } else {
      other_rows_.push_back(row);
    }
  }
  // Update searches these pairs by binary search, which needs them in order. A stock listed twice
  // ends up as neighbouring pairs.
  std::sort(code_rows_.begin(), code_rows_.end());
  Cells.KeepRowsWith([this](int row, int source, TColumnSet cols) { WriteRowPart(row, source, cols); });
  filled_list_ = stock_list_;
  filled_cols_ = Cells.ColCount();
  filled_color_ = style_.GridContentColor;
  Redraw();
}

// Checks the cheap conditions first, then compares each row's stock and row object with the
// refill's. A sort keeps all the counts but moves row objects, so only the loop detects it.
bool TStockRealTimeGrid::TableAsFilled() const {
  if (filled_list_ == nullptr || stock_list_ != filled_list_) return false;
  const size_t n = filled_stocks_.size();
  if (stock_list_->size() != n || static_cast<size_t>(Cells.RowCount()) != n) return false;
  if (Cells.ColCount() != filled_cols_ || GetColCount() != filled_cols_ || style_.GridContentColor != filled_color_) {
    return false;
  }
  if (GetRowCount() != static_cast<int>(n) + header_rows_) return false;
  for (size_t i = 0; i < n; ++i) {
    if ((*stock_list_)[i] != filled_stocks_[i] || Cells.PeekRow(static_cast<int>(i)) != filled_rows_[i]) return false;
  }
  return true;
}

TColumnSet TStockRealTimeGrid::ShownColumns(const TDrawGridEx& grid) {
  // A column is on screen when its header cell is (the fixed ones and the
  // scrolled part, a partly shown one included), as the grid paints them.
  // A cell's left and right edges are its column's in every row.
  grid.LineEdges(0, 0, 0, grid.ColCount(), col_spans_);
  TColumnSet shown = 0;
  for (int col = 0; col < static_cast<int>(col_spans_.size()); ++col) {
    const auto [left, right] = col_spans_[static_cast<size_t>(col)];
    if (right > left) shown |= ColumnBit(DataColumn(col));  // the user may have moved columns
  }
  // The rows that may show: from the top row in view to the one partly
  // shown below the whole ones.
  rows_from_ = grid.TopRow();
  // The end is exclusive. With top row 10 and 20 whole rows, the spans cover rows 10 to 31,
  // including the partly shown row 30.
  grid.LineEdges(1, 0, rows_from_, rows_from_ + grid.VisibleRowCount() + 2, row_spans_);
  return shown;
}

void TStockRealTimeGrid::MarkOutOfDate(int row, TColumnSet shown) {
  // The mark comes first and holds for hidden rows too; the returns below only skip the immediate
  // rewrite, and the cells wait until they are read.
  Cells.MarkOutOfDate(row);
  TDrawGridEx* g = GetGridControl();
  if (g == nullptr) return;
  // Turns a data row into an index into row_spans_: with one header row and rows_from_ 10, data
  // row 12 is grid row 13 and has index 3. A row above the view would wrap to a huge index, and
  // the first test below turns it away.
  const size_t k = static_cast<size_t>(row + header_rows_ - rows_from_);
  if (row + header_rows_ < rows_from_ || k >= row_spans_.size()) return;
  const auto [top, bottom] = row_spans_[k];
  // As the row's first cell shows (a row out of view has none).
  if (bottom <= top || col_spans_.empty() || col_spans_[0].second <= col_spans_[0].first) return;
  RewriteShownRow(*g, row, shown, top, bottom);
}

void TStockRealTimeGrid::RewriteShownRow(TDrawGridEx& grid, int row, TColumnSet shown, int top, int bottom) {
  // The shown cells as stored are what the screen shows: every write of
  // them marks what changed, and a column scrolled into view is damaged
  // whole.
  const int n = Cells.ColCount();
  before_.resize(static_cast<size_t>(n));
  for (int c = 0; c < n; ++c) {
    if ((shown & ColumnBit(c)) == 0) continue;
    const TCellData& cell = *Cells.PeekCell(row, c);
    TCellLook& look = before_[static_cast<size_t>(c)];
    look.text = cell.Text;  // keeps its room
    look.font_color = cell.FontColor;
    look.back_color = cell.BackColor;
    look.alignment = cell.Alignment;
    look.flags = cell.Flags;
  }
  // Overwrites the stored cells, so the old looks must be saved before this call.
  Cells.WriteRowPart(row, shown);
  // Changed cells side by side are damaged as one run, lines included.
  TRect run;
  const int cols = std::min(grid.ColCount(), static_cast<int>(col_spans_.size()));
  for (int col = 0; col < cols; ++col) {
    // Runs are built in screen order, since columns the user has moved can be neighbours on screen
    // but far apart in the data.
    const int c = DataColumn(col);
    if (c < 0 || c >= n || (shown & ColumnBit(c)) == 0) continue;
    const auto [left, right] = col_spans_[static_cast<size_t>(col)];
    if (right <= left) continue;
    const TCellLook& was = before_[static_cast<size_t>(c)];
    const TCellData& now = *Cells.PeekCell(row, c);
    if (was.text == now.Text && was.font_color == now.FontColor && was.flags == now.Flags &&
        was.back_color == now.BackColor && was.alignment == now.Alignment) {
      continue;
    }
    // The extra pixel takes in the grid line. A cell with edges 0 and 50 gives a run ending at 51;
    // a changed cell starting at 51 joins it, while one starting at 102 has the first run sent off
    // on its own.
    const TRect cell{left, top, right + 1, bottom + 1};
    if (!run.IsEmpty() && cell.left > run.right) {
      grid.InvalidateRect(run);
      run = {};
    }
    run = Union(run, cell);
  }
  if (!run.IsEmpty()) grid.InvalidateRect(run);
}

void TStockRealTimeGrid::WriteOutOfDateRows() { Cells.WriteDeferredRows(); }

void TStockRealTimeGrid::Update() {
  if (!IsShowing()) return;
  const TRealTimeData& store = GetRealTimeData();
  if (store.ChangedAll() || !TableAsFilled()) {
    TRealTimeBaseGrid::Update();
    return;
  }
  const TDrawGridEx* g = GetGridControl();
  // Without a grid control all columns count as shown, but MarkOutOfDate then stops after the mark
  // and nothing is painted.
  const TColumnSet shown = g != nullptr ? ShownColumns(*g) : kAllColumns;
  for (int32_t code : store.ChangedRecordCodes()) {
    // Row -1 sorts before every real row, so the search lands on the code's first pair. With
    // (1,4), (600000,2) and (600000,7), code 600000 starts at row 2 and the loop goes on to row 7.
    // A code not in the list marks nothing.
    auto it = std::lower_bound(code_rows_.begin(), code_rows_.end(), std::pair<int32_t, int>(code, -1));
    for (; it != code_rows_.end() && it->first == code; ++it) MarkOutOfDate(it->second, shown);
  }
  for (int row : other_rows_) MarkOutOfDate(row, shown);
}

// ---- TRealTimeUpSortGrid --------------------------------------------------------------------

TRealTimeUpSortGrid::TRealTimeUpSortGrid(TStockUpSortData* store)
    : TRealTimeBaseGrid(store, &GetRealTimeData()), store_(store) {
  SetHeader(RealTimeGridCaptions());
}

void TRealTimeUpSortGrid::SetSubject(TSubjectData* subject) {
  TRealTimeBaseGrid::SetSubject(subject);
  TStockUpSortData* store = dynamic_cast<TStockUpSortData*>(subject);
  if (store == store_) return;
  store_ = store;
  // Shrinking to the header drops the old ranking's rows before the new store fills in. With no
  // store, FillData returns at once and only the header is left.
  SetRowCount(header_rows_);
  FillData();
  if (IsShowing()) Redraw();
}

void TRealTimeUpSortGrid::Update() {
  FillData();
  if (IsShowing()) Redraw();
}

void TRealTimeUpSortGrid::CellClick(int col, int grid_row) {
  if (IsValidCell(col, grid_row) && grid_row > 0) RowSelected(grid_row);
}

void TRealTimeUpSortGrid::TopLeftChanged() {
  const TDrawGridEx* g = GetGridControl();
  // The comparison must come before the base call, which stores the new top row; afterwards the
  // two would be equal. Scrolling sideways leaves the top row as it was and asks for nothing.
  if (g != nullptr && g->TopRow() != last_top_row_) RequestThrottled();
  TRealTimeBaseGrid::TopLeftChanged();
}

void TRealTimeUpSortGrid::RequestQuotes() {
  const TDrawGridEx* g = GetGridControl();
  if (ServiceThread() == nullptr || g == nullptr) return;
  // Grid row 1 is the first data row, hence the minus one. With top row 21 and 30 visible rows, 31
  // entries are asked for from position 20.
  ServiceThread()->Request6XRanking(0, ranking_kind_, g->TopRow() - 1, g->VisibleRowCount() + 1);
}

void TRealTimeUpSortGrid::FillData() {
  if (store_ == nullptr) return;
  // The grid is as long as the whole ranking, while the store may hold fewer entries. Each entry
  // names its own row, so rows without an entry are not written here.
  const int rows = store_->total_ + header_rows_;
  if (GetRowCount() != rows) SetRowCount(rows);
  const TRealTimeData& real_time = GetRealTimeData();
  for (int i = 0; i < store_->Count(); ++i) {
    TStockData6x entry;
    if (!store_->GetEntry(i, entry)) continue;
    const TStock* stock = GetStockManager().FindStockByIntCode(entry.code);
    // An unknown code or a row past the end of the table is skipped, and the other entries are
    // still written.
    if (stock == nullptr || entry.row >= GetDataRowCount()) continue;
    WriteBasics(entry.row, *stock);
    RDataRecord_RT_A q;
    if (GetRealTimeQuote(real_time, stock->CodeText(), q)) {
      WriteQuote(entry.row, *stock, q);
      // Company figures are written only along with a quote; a row without one keeps its
      // placeholders there.
      if (q.code != 0) WriteCompany(entry.row, *stock, &q);
    }
  }
}

}  // namespace qa
