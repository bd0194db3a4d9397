/*
 * Turns stored ticks and ranking entries into coloured cell text for two grids. In the trade grid,
 * SetCode leads through Update to FillData, which looks the code up again and rebuilds the rows
 * from its ticks. In the ranking grid, Redraw first fits the rows to the control and then fills
 * them, while Update refills the rows already there. Its FillData leaves the stock code in the
 * Value of column 0, and row selection reads it back from there. Both grids write through
 * WriteTickCell and take rise and fall colours from GetUpDownColor.
 */
#include "views/ExchangeDataGrid.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "chart/IndicatorParams.h"
#include "core/Stock.h"
#include "core/StockCode.h"
#include "core/StockManager.h"
#include "platform/Conventions.h"
#include "quote/HqData.h"
#include "quote/IntradayHelpers.h"
#include "quote/QuoteStores.h"
#include "quote/RankingStores.h"
#include "quote/RealTimeData.h"
#include "views/GraphText.h"
#include "views/StockGrid.h"

namespace qa {

namespace {

// Serves only to choose how many rows fit; FitRows then stretches the chosen rows over the
// control, so the drawn height can differ.
constexpr int kRankRowHeight = 20;
constexpr int kRankMinRows = 5;
constexpr int kRankMaxRows = 10;
constexpr int kRankColumns = 5;

// A null cell is skipped, so callers pass the result of GetGridCell unchecked. BackColor, Key and
// Flags keep what they held. The sort kind decides how SortRows compares the cell: 0 by its text,
// 1 by its text read as a number.
void WriteTickCell(TCellData* cell, std::string text, TColor color, int32_t align, uint8_t sort_kind, double value = 0) {
  if (cell == nullptr) return;
  cell->Text = std::move(text);
  cell->FontColor = color;
  cell->Alignment = align;
  cell->SortKind = sort_kind;
  cell->Value = value;
}

std::string PercentText(double x) { return FormatFloatWith("%.2f", x) + "%"; }

}  // namespace

// With the quote unchanged at bid 1000 and ask 1002, a price of 1002 is a buy and 1000 a sell.
// When the quote rises from 1000/1002 to 1001/1003, a price of 1001 is a buy, because a moved
// quote is judged against the previous bid.
bool TickIsActiveBuy(const THqDataRecord& tick, const THqDataRecord* previous) {
  if (previous == nullptr) return tick.bid < tick.price;
  const bool moved = tick.ask != previous->ask || tick.bid != previous->bid;
  return (tick.bid < tick.price || moved) && ((tick.price >= tick.ask && !moved) || previous->bid < tick.price);
}

// ---- TExchangeDataGrid ----------------------------------------------------------------------

TExchangeDataGrid::TExchangeDataGrid(THqData* ticks, TSubjectData* subject2) : TGrid(ticks, subject2), ticks_(ticks) {
  SetHeaderRows(1);
  SetHeader({"时间", "成交", "涨跌", "涨跌幅", "现量", "成交额(万)", "买入价", "卖出价"});
}

void TExchangeDataGrid::SetCode(const std::string& code) {
  code_ = code;
  Update();
}

void TExchangeDataGrid::Update() {
  FillData();
  Redraw();
}

void TExchangeDataGrid::FillData() {
  TStockHqData* store = ticks_ != nullptr ? ticks_->FindByCodeText(code_) : nullptr;
  if (store == nullptr) {
    // The row count includes the header, so an unknown code leaves the captions alone.
    SetRowCount(1);
    return;
  }
  // A copy to show: the full copy of a store with its own copier, or today's
  // live ticks appended for a code that trades after hours.
  std::unique_ptr<TStockHqData> copy;
  if (store->Extension() != nullptr) {
    copy = store->Clone(false);
  } else if (HasTodayTicks(store->Code())) {
    copy = MergeTodayTicks(*store, false);
  }
  // Refers into the copy when there is one, so the copy has to live until the cells are written.
  const TStockHqData& shown = copy != nullptr ? *copy : *store;
  THqDataRecordArray ticks;
  shown.GetTicks(ticks);
  const int count = static_cast<int>(ticks.size());
  SetRowCount(count + 1);
  const int32_t p0 = shown.PrevClose();
  const std::string format(shown.PriceFormat());
  const int32_t code = shown.Code();
  const TColor content = style_.GridContentColor;
  const RDataRecord_ZBCS& block = GlobalIndicatorParams();
  char time_text[16];
  for (int i = 0; i < count; ++i) {
    // Row 0 takes the last tick. With three ticks, row 0 shows ticks[2] against ticks[1], and row
    // 2 shows ticks[0] with no previous tick.
    const int t = count - 1 - i;
    const THqDataRecord& tick = ticks[static_cast<size_t>(t)];
    const THqDataRecord* prev = t > 0 ? &ticks[static_cast<size_t>(t - 1)] : nullptr;
    const TColor color = GetUpDownColor(tick.price, p0);
    // Pads with zeros to six digits: 93005 becomes "093005".
    std::snprintf(time_text, sizeof time_text, "%.6d", tick.time);
    WriteTickCell(GetGridCell(i, 0), time_text, content, kCellCentre, 0);
    WriteTickCell(GetGridCell(i, 1), FormatScaledValue(format, tick.price), color, kCellRight, 1);
    // Widened before the subtraction so that the difference cannot overflow 32 bits.
    WriteTickCell(GetGridCell(i, 2), FormatScaledValue(format, int64_t{tick.price} - p0), color, kCellRight, 1);
    // Without a positive previous close there is no base to divide by, and the cell stays empty. A
    // price of 1023 against 1000 gives 2.3 percent.
    WriteTickCell(GetGridCell(i, 3),
          p0 <= 0 ? std::string() : FormatFloatWith(format, (static_cast<double>(tick.price) - p0) / p0 * 100) + "%",
          color, kCellRight, 1);
    // Ticks carry running totals, so a trade's own volume is the difference from the tick before:
    // 1500 after 1200 is 300. The first tick shows its total as it stands. The amount below works
    // the same way.
    const int64_t volume = prev != nullptr ? tick.volume - prev->volume : tick.volume;
    const bool buy = TickIsActiveBuy(tick, prev);
    WriteTickCell(GetGridCell(i, 4), FormatVolumeOfCodeEx(code, true, 0, volume) + (buy ? " ▲" : " ▼"),
          buy ? block.UpFontColor : block.DownFontColor, kCellRight, 1);
    const double amount = static_cast<double>(prev != nullptr ? tick.amount - prev->amount : tick.amount);
    WriteTickCell(GetGridCell(i, 5), FormatFloatWith(format, amount / 10000), content, kCellRight, 1);
    WriteTickCell(GetGridCell(i, 6), FormatScaledValue(format, tick.bid), GetUpDownColor(tick.bid, p0), kCellRight, 1);
    WriteTickCell(GetGridCell(i, 7), FormatScaledValue(format, tick.ask), GetUpDownColor(tick.ask, p0), kCellRight, 1);
  }
}

// ---- TStockMultiSortGrid --------------------------------------------------------------------

std::string RankingValueText(int kind, int64_t value) {
  const double v = static_cast<double>(value);
  switch (kind) {
    // These kinds flip the sign for display: a stored -523 reads "5.23%".
    case 1:
    case 4:
    case 7:
      return PercentText(-v / 100);
    case 0:
    case 2:
    case 3:
    case 6:
      return PercentText(v / 100);
    case 5:
      return FormatFloatWith("%.2f", v / 100);
    case 8:
      return FormatFloatWith("%.0f", v / 10000);
    default:
      return {};
  }
}

int32_t ComparisonIndex(char market, int32_t code, const std::function<bool(int32_t)>& present) {
  switch (market) {
    case 'Q':
      // The narrower index is used only while it has a quote; otherwise the code falls back to the
      // market's general one. Market 'S' works alike: 300000 gives 399006 when present, else
      // 399001.
      return code >= 609000 && code <= 609999 && present(490046) ? 490046 : 490001;
    case 'R':
      return 490003;
    case 'S':
      return code >= 300000 && code <= 309999 && present(399006) ? 399006 : 399001;
    case 'T':
      return 399003;
    default:
      return 0;
  }
}

TStockMultiSortGrid::TStockMultiSortGrid(TStockSortData* store, TSubjectData* subject2)
    : TGrid(store, subject2), store_(store) {
  // With no header row the captions are not painted, though SaveToTextFile still writes them.
  SetHeaderRows(0);
  SetHeader({"股票代码", "名称", "收盘价", "自定义", "指数对比"});
}

void TStockMultiSortGrid::FitRows() {
  TDrawGridEx* g = GetGridControl();
  if (g == nullptr) return;
  const int height = g->Height();
  // A height of 130 gives 6 rows of 21 pixels; a height of 60 would fit 3, is raised to 5, and the
  // rows shrink to 12. The lower bound also keeps the division below from dividing by zero.
  const int rows = std::clamp(height / kRankRowHeight, kRankMinRows, kRankMaxRows);
  SetRowCount(rows);
  SetDefaultRowHeight(height / rows);
  SetDefaultColWidth(g->Width() / kRankColumns);
}

void TStockMultiSortGrid::Update() {
  FillData();
  if (TDrawGridEx* g = GetGridControl()) g->Invalidate();
}

void TStockMultiSortGrid::Redraw() {
  // Fitting comes first because it can change the number of rows that FillData has to write.
  FitRows();
  FillData();
  TGrid::Redraw();
}

void TStockMultiSortGrid::SetSubject(TSubjectData* subject) {
  TGrid::SetSubject(subject);
  // Keeps the typed pointer in step with the base's subject; it is null for a subject of another
  // type, and FillData then returns at once.
  store_ = dynamic_cast<TStockSortData*>(subject);
}

int32_t TStockMultiSortGrid::RowCodeValue(int grid_row) const {
  const TCellData* cell = GetCellData(grid_row, 0);
  if (cell == nullptr) return 0;
  // The bounds keep the cast within int32_t. A Value outside them falls back to the cell's text.
  if (cell->Value > 0 && cell->Value < 2147483648.0) return static_cast<int32_t>(cell->Value);
  return conv::StrToIntDef(cell->Text, 0);
}

std::string TStockMultiSortGrid::RowCode(int grid_row) const {
  const int32_t code = RowCodeValue(grid_row);
  return code > 0 ? FormatCode6(code) : std::string();
}

void TStockMultiSortGrid::RowSelected(int grid_row) {
  const int32_t code = RowCodeValue(grid_row);
  // A row without a code changes neither the selection nor calls the handler.
  if (code <= 0) return;
  selected_row_ = grid_row;
  TGrid::RowSelected(grid_row);
  if (on_stock_selected_) on_stock_selected_(*this, FormatCode6(code));
}

void TStockMultiSortGrid::FillData() {
  if (store_ == nullptr) return;
  const TColor content = style_.GridContentColor;
  const TRealTimeData& real_time = GetRealTimeData();
  auto present = [&](int32_t code) { return real_time.FindByCode(code) != nullptr; };
  const int rows = std::min(GetDataRowCount(), TStockSortData::kPositions);
  for (int i = 0; i < rows; ++i) {
    const TStockSortItem item = store_->GetEntry(i, ranking_kind_);
    // Code 0 marks an empty position. Writing Value 0 with the dash clears the code an earlier
    // fill left there, so the row can no longer be selected as that stock.
    if (item.code == 0) {
      for (int c = 0; c < kRankColumns; ++c) WriteTickCell(GetGridCell(i, c), "-", content, 0, 0);
      continue;
    }
    const std::string code_text = FormatCode6(item.code);
    const TStock* stock = GetStockManager().FindStockByIntCode(item.code);
    TColor name_color = content;
    if (IMyStocks* mine = MyStocks()) name_color = mine->GetMyStockColor(code_text, content);
    const TColor color = GetUpDownColor(item.price, item.ref_price);
    WriteTickCell(GetGridCell(i, 0), code_text, content, kCellCentre, 0, item.code);
    WriteTickCell(GetGridCell(i, 1), stock != nullptr ? stock->Name() : std::string(), name_color, kCellCentre, 0);
    WriteTickCell(GetGridCell(i, 2), FormatScaledValue(PriceFormatOfCode(item.code), item.price), color, kCellRight, 1);
    WriteTickCell(GetGridCell(i, 3), RankingValueText(ranking_kind_, item.value), color, kCellRight, 1);
    const double stock_change =
        item.ref_price > 0 ? (static_cast<double>(item.price) - item.ref_price) / item.ref_price : 0;
    // Stays 0 when no index applies or its quote is unusable, and the column then shows the
    // stock's own change.
    double index_change = 0;
    if (const int32_t index = ComparisonIndex(IndexMarket, item.code, present)) {
      const RRealTimeRecord* q = real_time.FindByCode(index);
      if (q != nullptr && q->prev_close != 0) {
        index_change = (static_cast<double>(q->last) - q->prev_close) / q->prev_close;
      }
    }
    // Both changes are fractions: 0.05 for the stock and 0.01 for the index give 4.00 percentage
    // points.
    const double d = (stock_change - index_change) * 100;
    // Cuts to hundredths of a point before taking the sign, so a difference of 0.004 gets the flat
    // colour while -0.5 gets the falling one.
    const double scaled = std::trunc(d * 100);
    const int32_t sign = scaled > 0 ? 1 : scaled < 0 ? -1 : 0;
    WriteTickCell(GetGridCell(i, 4), PercentText(d), GetUpDownColor(sign, 0), kCellRight, 1);
  }
}

}  // namespace qa
