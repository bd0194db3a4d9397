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

bool TRealTimeBaseGrid::SecondPassed(int64_t now) const { return !asked_ || now - last_ask_ms_ > kGapMs; }

void TRealTimeBaseGrid::RequestThrottled() {
  if (service_thread_ == nullptr) return;
  const int64_t now = TickCountMs();
  if (SecondPassed(now)) {
    RequestQuotes();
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
  const bool long_wait = sent_ && now - last_sent_ms_ > kLongGapMs;
  if (!SecondPassed(now) && !long_wait) return;
  if (service_thread_ != nullptr) {
    RequestQuotes();
    sent_ = true;
    last_sent_ms_ = now;
  }
  request_pending_ = false;
  timer_->SetEnabled(false);
}

void TRealTimeBaseGrid::TopLeftChanged() {
  if (const TDrawGridEx* g = GetGridControl()) last_top_row_ = g->TopRow();
  Redraw();
}

void TRealTimeBaseGrid::WriteBasics(int row, const TStock& stock) {
  SetCodeCell(row, 1, stock.CodeText());
  SetNameCell(row, 2, stock.Name(), stock.CodeText());
  for (int col = 3; col < GetColCount(); ++col) SetNumberCellC(row, col, kCellRight, kNoValueText);
  for (int col : {10, 22, 23, 24, 25}) SetValueCellC(row, col, kCellRight, 0, kNoValueText);
}

void TRealTimeBaseGrid::WriteQuote(int row, const TStock& stock, const RDataRecord_RT_A& q) {
  const int32_t code = stock.Code();
  const std::string format(PriceFormatOfCode(code));
  const int32_t pc = q.prev_close;
  SetPriceCell(row, 3, format, pc, q.open);
  SetPriceCell(row, 4, format, pc, q.high);
  SetPriceCell(row, 5, format, pc, q.low);
  SetPriceCell(row, 6, format, pc, q.last);
  SetChangeCell(row, 7, format, pc, q.last);
  SetChangePercentCell(row, 8, pc, q.last);
  SetVolumeCell(row, 10, VolumeToLots(code, static_cast<double>(q.volume)));
  SetPriceCell(row, 11, format, pc, q.bids[0].price);
  SetPriceCell(row, 12, format, pc, q.asks[0].price);
  SetVolumeOfCodeCell(row, 13, pc, q.bids[0].price, q.bids[0].volume, code);
  SetVolumeOfCodeCell(row, 14, pc, q.asks[0].price, q.asks[0].volume, code);
  SetPriceCell(row, 16, format, pc, pc);
  SetAmountCell(row, 17, static_cast<double>(q.amount), code);
  SetAmplitudeCell(row, 18, pc, q.low, q.high);
  const uint8_t group = stock.MarketGroup();
  if (stock.IsIndexKind(1) || group == 4 || group == 5 || group == 6) return;
  SetAveragePriceCell(row, 15, format, static_cast<double>(q.volume), static_cast<double>(q.amount), pc, code);
  SetNumberCellC(row, 19, kCellRight, FormatFloatOrDash("%.2f", stock.TurnoverRate(static_cast<double>(q.volume))));
  SetFloatCell(row, 20, "%.2f", BidAskRatio(Levels(q.bids), Levels(q.asks)), q.last);
  SetFloatCell(row, 21, "", static_cast<double>(BidAskDifference(code, Levels(q.bids), Levels(q.asks))), q.last);
}

void TRealTimeBaseGrid::WriteCompany(int row, const TStock& stock, const RDataRecord_RT_A* q) {
  if (!(stock.IsAShare() || stock.IsBShare() || stock.IsChiNext())) return;
  double price = LatestDayPrice(stock);
  if (q != nullptr) price = q->last != 0 ? q->last : q->prev_close;
  static constexpr int kCols[kCompanyColumns] = {22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36};
  WriteCompanyCells(row, stock, price, kCols);
}

// ---- TStockRealTimeGrid ---------------------------------------------------------------------

TStockRealTimeGrid::TStockRealTimeGrid() : TRealTimeBaseGrid(&GetRealTimeData()) {
  SetHeader(RealTimeGridCaptions());
}

void TStockRealTimeGrid::SetStockList(const TStockPtrList* list) {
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
  AutoFitColumn(1);
  AutoFitColumn(2);
}

void TStockRealTimeGrid::WriteRow(int row, const TStock& stock) {
  WriteBasics(row, stock);
  RDataRecord_RT_A q;
  if (GetRealTimeQuote(GetRealTimeData(), stock.CodeText(), q)) WriteQuote(row, stock, q);
  WriteCompany(row, stock, q.code != 0 ? &q : nullptr);
}

void TStockRealTimeGrid::FillData() {
  filled_list_ = nullptr;
  if (stock_list_ == nullptr) return;
  SetRowCount(static_cast<int>(stock_list_->size()) + header_rows_);
  const size_t n = stock_list_->size();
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
    if (key >= 0 && !IsPrefixedCode(stock->CodeText())) {
      code_rows_.emplace_back(key, row);
    } else {
      other_rows_.push_back(row);
    }
  }
  std::sort(code_rows_.begin(), code_rows_.end());
  out_of_date_.assign(n, 0);
  out_of_date_count_ = 0;
  filled_list_ = stock_list_;
  filled_cols_ = Cells.ColCount();
  filled_color_ = style_.GridContentColor;
  Redraw();
}

bool TStockRealTimeGrid::TableAsFilled() const {
  if (filled_list_ == nullptr || stock_list_ != filled_list_) return false;
  const size_t n = filled_stocks_.size();
  if (stock_list_->size() != n || static_cast<size_t>(Cells.RowCount()) != n) return false;
  if (Cells.ColCount() != filled_cols_ || GetColCount() != filled_cols_ || style_.GridContentColor != filled_color_) {
    return false;
  }
  if (GetRowCount() != static_cast<int>(n) + header_rows_) return false;
  for (size_t i = 0; i < n; ++i) {
    if ((*stock_list_)[i] != filled_stocks_[i] || Cells.Row(static_cast<int>(i)) != filled_rows_[i]) return false;
  }
  return true;
}

void TStockRealTimeGrid::MarkOutOfDate(int row) {
  if (out_of_date_[static_cast<size_t>(row)] == 0) {
    out_of_date_[static_cast<size_t>(row)] = 1;
    ++out_of_date_count_;
  }
  // Only the row's shown cells are repainted.
  if (TDrawGridEx* g = GetGridControl()) {
    const TRect cell = g->CellRect(0, row + header_rows_);
    if (cell.IsEmpty() || RewriteShownRow(*g, row)) return;
    g->InvalidateRect(TRect{0, cell.top, g->ClientWidth(), cell.bottom + 1});
  }
}

namespace {

// What a cell's paint reads.
bool SameLook(const TCellData& a, const TCellData& b) {
  return a.Text == b.Text && a.FontColor == b.FontColor && a.Flags == b.Flags && a.BackColor == b.BackColor &&
         a.Alignment == b.Alignment;
}

}  // namespace

bool TStockRealTimeGrid::RewriteShownRow(TDrawGridEx& grid, int row) {
  const size_t i = static_cast<size_t>(row);
  const TRowData* cells = Cells.Row(row);
  if (cells == nullptr || cells != filled_rows_[i] || filled_stocks_[i] == nullptr) return false;
  before_.resize(cells->size());
  std::copy(cells->begin(), cells->end(), before_.begin());  // strings keep their room
  RefreshRow(row);
  const int grid_row = row + header_rows_;
  const int n = static_cast<int>(cells->size());
  for (int col = 0; col < grid.ColCount(); ++col) {
    const int c = DataColumn(col);  // the user may have moved columns
    if (c < 0 || c >= n || SameLook(before_[static_cast<size_t>(c)], (*cells)[static_cast<size_t>(c)])) continue;
    const TRect r = grid.CellRect(col, grid_row);
    if (!r.IsEmpty()) grid.InvalidateRect(TRect{r.left, r.top, r.right + 1, r.bottom + 1});
  }
  return true;
}

void TStockRealTimeGrid::RefreshRow(int row) {
  const size_t i = static_cast<size_t>(row);
  if (out_of_date_[i] == 0) return;
  out_of_date_[i] = 0;
  --out_of_date_count_;
  // The row object still sits where the refill put it (a sort writes these
  // rows first; anything else makes the next notification refill).
  TRowData* cells = Cells.Row(row);
  if (cells == nullptr || cells != filled_rows_[i] || filled_stocks_[i] == nullptr) return;
  Cells.DefaultFontColor = style_.GridContentColor;
  for (TCellData& cell : *cells) Cells.ResetCell(cell);
  WriteRow(row, *filled_stocks_[i]);
}

void TStockRealTimeGrid::WriteOutOfDateRows() {
  for (int row = 0; out_of_date_count_ > 0 && row < static_cast<int>(out_of_date_.size()); ++row) RefreshRow(row);
}

void TStockRealTimeGrid::Update() {
  if (!IsShowing()) return;
  const TRealTimeData& store = GetRealTimeData();
  if (store.ChangedAll() || !TableAsFilled()) {
    TRealTimeBaseGrid::Update();
    return;
  }
  for (int32_t code : store.ChangedCodes()) {
    auto it = std::lower_bound(code_rows_.begin(), code_rows_.end(), std::pair<int32_t, int>(code, -1));
    for (; it != code_rows_.end() && it->first == code; ++it) MarkOutOfDate(it->second);
  }
  for (int row : other_rows_) MarkOutOfDate(row);
}

void TStockRealTimeGrid::DrawCell(Canvas& canvas, int col, int grid_row, const TRect& rect, TGridDrawState state) {
  const int row = grid_row - header_rows_;
  if (out_of_date_count_ > 0 && row >= 0 && row < static_cast<int>(out_of_date_.size())) RefreshRow(row);
  TRealTimeBaseGrid::DrawCell(canvas, col, grid_row, rect, state);
}

void TStockRealTimeGrid::Sort() {
  WriteOutOfDateRows();
  TRealTimeBaseGrid::Sort();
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
  if (g != nullptr && g->TopRow() != last_top_row_) RequestThrottled();
  TRealTimeBaseGrid::TopLeftChanged();
}

void TRealTimeUpSortGrid::RequestQuotes() {
  const TDrawGridEx* g = GetGridControl();
  if (ServiceThread() == nullptr || g == nullptr) return;
  ServiceThread()->Request6XRanking(0, ranking_kind_, g->TopRow() - 1, g->VisibleRowCount() + 1);
}

void TRealTimeUpSortGrid::FillData() {
  if (store_ == nullptr) return;
  const int rows = store_->total_ + header_rows_;
  if (GetRowCount() != rows) SetRowCount(rows);
  const TRealTimeData& real_time = GetRealTimeData();
  for (int i = 0; i < store_->Count(); ++i) {
    TStockData6x entry;
    if (!store_->GetEntry(i, entry)) continue;
    const TStock* stock = GetStockManager().FindStockByIntCode(entry.code);
    if (stock == nullptr || entry.row >= GetDataRowCount()) continue;
    WriteBasics(entry.row, *stock);
    RDataRecord_RT_A q;
    if (GetRealTimeQuote(real_time, stock->CodeText(), q)) {
      WriteQuote(entry.row, *stock, q);
      if (q.code != 0) WriteCompany(entry.row, *stock, &q);
    }
  }
}

}  // namespace qa
