/*
 * Turns stock figures into table cells and cells back into stock codes. SetStockList stores the
 * list and calls FillData, where a subclass calls the cell writers; they choose text, colour,
 * alignment and sort kind, and all end in WriteCell. Data column 1 identifies a row: SetCodeCell
 * leaves the plain code in its Key, and the selection event and RowCodes read it back. The static
 * Number functions share their conditions with the writers, so a sort agrees with the texts shown.
 * The registered IMyStocks provider is shared by all grids and is consulted both when a list is
 * set and when names are written.
 */
#include "views/StockGrid.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string_view>

#include "chart/IndicatorParams.h"
#include "core/BasicValues.h"
#include "core/Stock.h"
#include "core/StockCode.h"
#include "core/StockPlate.h"
#include "platform/Text.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/ControlDraw.h"
#include "core/files/RecordFile.h"
#include "quote/DataManager.h"
#include "quote/FileCaches.h"
#include "quote/ListHelpers.h"
#include "quote/outside/DywqDll.h"
#include "views/GraphText.h"
#include "core/HookCensus.h"

namespace qa {

namespace {

// The one sort kind for which WriteCell stores Value. Cells of kind 1 sort by the number in their
// text, so their writers pass no value.
constexpr uint8_t kSortByValue = 2;
IMyStocks* g_my_stocks = nullptr;

constexpr int32_t kAlignCenter = 1;
constexpr int32_t kAlignRight = 2;
// The "fixed by units" mode of the amount formats.
constexpr int kAmountUnits = 0;

std::string Percent2(double x) { return FormatFloatWith("%.2f", x); }

// What the change and level cells show, beside "---".
bool ShowsChange(int32_t value) { return value > 0; }
// The reference is the divisor in ChangePercentOf, so it must be positive before that function is
// called.
bool ShowsChangePercent(int32_t reference, int32_t value) { return reference > 0 && value > 0; }
double ChangePercentOf(int32_t reference, int32_t value) {
  // Widened to double before subtracting, so the difference cannot overflow int32_t. With
  // reference 10000 and value 10250 the result is 2.5.
  return (static_cast<double>(value) - reference) / reference * 100;
}
// The level a region level cell shows (1..10 in either colour), 0 for none.
int32_t ShownRegionLevel(int32_t level) {
  // Levels 11 to 20 fold onto 1 to 10, so 13 gives 3. Zero, negatives and anything above 20 give
  // 0, which the callers treat as no level.
  return level >= 1 && level <= 10 ? level : level >= 11 && level <= 20 ? level - 10 : 0;
}
// Must accept the same range as ShownRegionLevel, 1 to 20, so that the stars and the level of a
// stock show or dash together.
bool ShowsRegionStars(int32_t level) { return level > 0 && level <= 20; }
// A count of 0 is shown as 1, which keeps a sort number of 0 for rows that show "---".
int32_t ShownStars(int32_t stars) { return stars == 0 ? 1 : stars; }

// A missing data manager or a missing list counts as not margin trading, so code cells can be
// written before either exists.
bool IsMarginTradingCode(const std::string& code) {
  TDataManager* manager = DataManagerIfAny();
  if (manager == nullptr) return false;
  const TStockData_GPDM_RZRQ* list = manager->GetStockData_GPDM_RZRQ();
  return list != nullptr && list->List().Contains(std::string_view(code));
}

}  // namespace

double LatestDayPrice(const TStock& stock) {
  const RDataRecord_STK_DAY* last = stock.LastDay();
  if (last == nullptr) return 0;
  return last->base.close != 0 ? last->base.close : last->base.prev_close;
}

// Grids already showing a list keep their is_my_stock_list_ answer until their next SetStockList,
// so register the provider before lists are set.
void SetMyStocks(IMyStocks* provider) { g_my_stocks = provider; }
IMyStocks* MyStocks() { return g_my_stocks; }

TStockGrid::TStockGrid(TSubjectData* subject1, TSubjectData* subject2) : TGrid(subject1, subject2) {
  SetHeaderRows(1);
  RowNumbers = true;
}

// The pointer is kept, not the entries, so the list must outlive its use here. is_my_stock_list_
// has to be settled before FillData because SetNameCell reads it while the rows are written. It is
// not worked out again if the user's list changes later.
void TStockGrid::SetStockList(const TStockPtrList* list) {
  stock_list_ = list;
  sort_column_ = -1;
  is_my_stock_list_ = list != nullptr && g_my_stocks != nullptr && g_my_stocks->SameAsMyStocks(*list);
  FillData();
  Redraw();
}

void TStockGrid::RowSelected(int grid_row) {
  TGrid::RowSelected(grid_row);
  // Set before the event fires, so a handler that asks SelectedRow gets the new row. It is also
  // set for rows without a code, for which no event is sent.
  selected_row_ = grid_row;
  const std::string code = GetRowCode(grid_row);
  if (!code.empty() && on_stock_selected_) on_stock_selected_(*this, code);
}

namespace {

std::string CodeOfCell(const TCellData& cell) {
  std::string key(Trim(cell.Key));
  if (!key.empty()) return key;
  // The upper bound is 2 to the 31st, the first value that no longer fits int32_t, so the cast
  // stays defined. A Value of 1 becomes the code 000001; below 1 the Text is used instead.
  if (cell.Value >= 1 && cell.Value < 2147483648.0) return FormatCode6(static_cast<int32_t>(cell.Value));
  return std::string(Trim(cell.Text));
}

}  // namespace

// Takes a grid row, header included, and hands it to GetCellData unchanged, whereas the cell
// writers count data rows.
std::string TStockGrid::GetRowCode(int grid_row) const {
  if (grid_row < header_rows_) return {};
  const TCellData* cell = GetCellData(grid_row, 1);
  return cell != nullptr ? CodeOfCell(*cell) : std::string();
}

std::vector<std::string> TStockGrid::RowCodes() const {
  std::vector<std::string> codes;
  const int rows = GetRowCount();
  // Without the max, a grid with fewer rows than its header would give a negative count, which
  // turns into a huge size_t.
  codes.reserve(static_cast<size_t>(std::max(rows - header_rows_, 0)));
  Cells.ReadColumn(1, [&codes](const TCellData& cell) { codes.push_back(CodeOfCell(cell)); });
  // Grid rows beyond the table have no code; a table longer than the grid
  // gives the grid's rows only.
  codes.resize(static_cast<size_t>(std::max(rows - header_rows_, 0)));
  return codes;
}

// Measuring text is the costly part, so the texts are hashed first and measured only when the hash
// differs from the column's last one. The width check at the end still runs on a match, because
// the column may have been narrowed since.
void TStockGrid::AutoFitColumn(int col) {
  TDrawGridEx* g = GetGridControl();
  if (g == nullptr || col < 0 || col >= GetColCount()) return;
  const Font& font = g->GetFont();
  // Stored texts: a list that defers its rows writes the columns it fits
  // (code and name) when it fills.
  const std::hash<std::string_view> hash;
  // Everything besides the texts that affects the result goes into the key. FixedColWidth belongs
  // here because it is the lower limit of the measured width. The shift by 24 binds tighter than
  // the XOR, so it applies to FixedColWidth alone.
  uint64_t key = hash(font.name) ^ (static_cast<uint64_t>(font.height) << 1) ^ (font.bold ? 0x10000u : 0) ^
                 (font.italic ? 0x20000u : 0) ^ static_cast<uint64_t>(FixedColWidth) << 24;
  for (int r = 0; r < Cells.RowCount(); ++r) {
    const TCellData* cell = Cells.PeekCell(r, col);
    // The multiplication comes before the XOR, which makes the key depend on row order. A missing
    // cell mixes in a fixed constant, so it counts differently from a cell with empty text.
    key = key * 0x100000001B3ull ^ (cell != nullptr ? hash(cell->Text) : 0x9E3779B97F4A7C15ull);
  }
  // Grows before the reference below is taken, since a resize may move the elements.
  if (fit_memo_.size() <= static_cast<size_t>(col)) fit_memo_.resize(static_cast<size_t>(col) + 1);
  FitMemo& memo = fit_memo_[static_cast<size_t>(col)];
  if (!memo.valid || memo.key != key) {
    Canvas& canvas = MeasureCanvas(font);
    int width = FixedColWidth;
    for (int r = 0; r < Cells.RowCount(); ++r) {
      const TCellData* cell = Cells.PeekCell(r, col);
      if (cell != nullptr) width = std::max(width, canvas.TextExtent(cell->Text).cx);
    }
    memo = FitMemo{key, width, true};
  }
  const int width = memo.width;
  // The test uses the bare width and the margin is added only when widening. For a width of 60, a
  // column of 58 becomes 62, while 60 or 61 stays. Columns are never made narrower here.
  if (GetColWidth(col) < width) SetColWidth(col, width + 2);
}

// The common end of all cell writers. It leaves Key alone, which SetCodeCell relies on, and a
// position without a cell is skipped silently.
void TStockGrid::WriteCell(int row, int col, const std::string& text, TColor color, int32_t align, uint8_t sort_kind,
                           double value) {
  TCellData* cell = GetGridCell(row, col);
  if (cell == nullptr) return;
  cell->Text = text;
  cell->FontColor = color;
  cell->Alignment = align;
  cell->SortKind = sort_kind;
  // For the other sort kinds the cell keeps whatever Value it had, and the value argument is
  // ignored.
  if (sort_kind == kSortByValue) cell->Value = value;
}

// Sort kind 0, for texts without a numeric order. In these writers a trailing C in the name means
// the grid's content colour is used.
void TStockGrid::SetTextCell(int row, int col, int32_t align, TColor color, const std::string& text) {
  WriteCell(row, col, text, color, align, 0);
}
void TStockGrid::SetTextCellC(int row, int col, int32_t align, const std::string& text) {
  WriteCell(row, col, text, style_.GridContentColor, align, 0);
}
// Sort kind 1: the text itself must carry the number, so pass it already formatted.
void TStockGrid::SetNumberCell(int row, int col, int32_t align, TColor color, const std::string& text) {
  WriteCell(row, col, text, color, align, 1);
}
void TStockGrid::SetNumberCellC(int row, int col, int32_t align, const std::string& text) {
  WriteCell(row, col, text, style_.GridContentColor, align, 1);
}
// Sort kind 2: the order comes from value, so the text may be rounded or abbreviated freely.
void TStockGrid::SetValueCell(int row, int col, int32_t align, TColor color, double value, const std::string& text) {
  WriteCell(row, col, text, color, align, kSortByValue, value);
}
void TStockGrid::SetValueCellC(int row, int col, int32_t align, double value, const std::string& text) {
  WriteCell(row, col, text, style_.GridContentColor, align, kSortByValue, value);
}

void TStockGrid::SetPriceCell(int row, int col, const std::string& format, int32_t reference, int32_t value) {
  WriteCell(row, col, FormatScaledValue(format, value), GetUpDownColor(value, reference), kAlignRight, 1);
}

// A value of 0 or less shows "---" instead of a drop by the whole reference. The subtraction is
// done in 64 bits so it cannot overflow; reference 10000 and value 9850 pass -150 thousandths to
// the formatter.
void TStockGrid::SetChangeCell(int row, int col, const std::string& format, int32_t reference, int32_t value) {
  const std::string text =
      ShowsChange(value) ? FormatScaledValue(format, int64_t{value} - reference) : std::string(kNoValueText);
  WriteCell(row, col, text, GetUpDownColor(value, reference), kAlignRight, 1);
}

void TStockGrid::SetChangePercentCell(int row, int col, int32_t reference, int32_t value) {
  const std::string text = ShowsChangePercent(reference, value) ? Percent2(ChangePercentOf(reference, value))
                                                                 : std::string(kNoValueText);
  WriteCell(row, col, text, GetUpDownColor(value, reference), kAlignRight, 1);
}

double TStockGrid::PriceNumber(std::string_view format, int32_t value) { return ScaledValueNumber(format, value); }

double TStockGrid::ChangeNumber(std::string_view format, int32_t reference, int32_t value) {
  return ShowsChange(value) ? ScaledValueNumber(format, int64_t{value} - reference) : 0;
}

// The format has to stay the same as in Percent2, which writes the cell, or the sort would use
// digits that the user does not see.
double TStockGrid::ChangePercentNumber(int32_t reference, int32_t value) {
  return ShowsChangePercent(reference, value) ? FormattedFloatNumber("%.2f", ChangePercentOf(reference, value)) : 0;
}

double TStockGrid::RegionLevelNumber(int32_t level) { return ShownRegionLevel(level); }

double TStockGrid::RegionStarsNumber(int32_t stars, int32_t level) {
  return ShowsRegionStars(level) ? ShownStars(stars) : 0;
}

// The range of the day relative to the reference: reference 10000, low 9800 and high 10300 give
// 5.00. One figure at or below 0 is enough for "---", which also rules out a division by zero.
void TStockGrid::SetAmplitudeCell(int row, int col, int32_t reference, int32_t low, int32_t high) {
  const std::string text = reference <= 0 || low <= 0 || high <= 0
                               ? kNoValueText
                               : Percent2((static_cast<double>(high) - low) / reference * 100);
  WriteCell(row, col, text, style_.GridContentColor, kAlignRight, 1);
}

// The full value is stored beside the shortened text, so two amounts that read the same still sort
// correctly.
void TStockGrid::SetAmountShortCell(int row, int col, double value) {
  WriteCell(row, col, FormatAmountShortOrDash(kAmountUnits, value), style_.GridContentColor, kAlignRight,
            kSortByValue, value);
}

void TStockGrid::SetAmountFineCell(int row, int col, double value) {
  WriteCell(row, col, FormatAmountFineOrDash(kAmountUnits, value), style_.GridContentColor, kAlignRight,
            kSortByValue, value);
}

// The guard, not the value, decides whether there is something to show: below 1 gives "---", while
// a value of 0 with a guard of 1 is printed.
void TStockGrid::SetFloatCell(int row, int col, const std::string& format, double value, double guard) {
  if (guard < 1) {
    WriteCell(row, col, kNoValueText, style_.GridContentColor, kAlignRight, 1);
  } else {
    WriteCell(row, col, FormatFloatWith(format, value), GetUpDownColorF(value, 0), kAlignRight, 1);
  }
}

void TStockGrid::SetSignalCell(int row, int col, int32_t signal) {
  const RDataRecord_ZBCS& block = GlobalIndicatorParams();
  const TColor color = signal == kBuySignalValue    ? block.UpFontColor
                       : signal == kSellSignalValue ? block.DownFontColor
                                                    : style_.GridContentColor;
  WriteCell(row, col, std::to_string(signal), color, kAlignRight, 1);
}

void TStockGrid::SetFyLevelCell(int row, int col, int32_t level) {
  if (level == 0) {
    WriteCell(row, col, kNoValueText, style_.GridContentColor, kAlignCenter, 0);
    return;
  }
  const int32_t size = std::abs(level);
  const std::string text = (level < 0 ? "方" : "圆") + std::to_string(size);
  const TColor* colors = GlobalSignalParams().QaRsiColor;
  // Sizes 1 to 5 map to colour entries 0 to 4, so level -3 is drawn as "方3" in entry 2. The range
  // check keeps larger sizes from reading past those entries.
  const TColor color = size >= 1 && size <= 5 ? colors[size - 1] : style_.GridContentColor;
  WriteCell(row, col, text, color, kAlignCenter, 0);
}

void TStockGrid::SetLetterCodeCell(int row, int col, int32_t n) {
  WriteCell(row, col, n <= 0 ? std::string(kNoValueText) : IndexToLetterCode(n), style_.GridContentColor, kAlignRight, 0);
}

// Level 3 and level 13 both print "3" and differ only in colour, up for the first ten levels and
// down for the next ten. They therefore sort as equal.
void TStockGrid::SetRegionLevelCell(int row, int col, int32_t level) {
  const RDataRecord_ZBCS& block = GlobalIndicatorParams();
  const int32_t shown = ShownRegionLevel(level);
  if (shown == 0) {
    WriteCell(row, col, kNoValueText, style_.GridContentColor, kAlignRight, 1);
  } else {
    WriteCell(row, col, std::to_string(shown), level <= 10 ? block.UpFontColor : block.DownFontColor, kAlignRight, 1);
  }
}

// Whether stars appear depends on the level alone; outside 1 to 20 the star count is ignored.
void TStockGrid::SetRegionStarsCell(int row, int col, int32_t stars, int32_t level) {
  const std::string text = ShowsRegionStars(level) ? std::to_string(ShownStars(stars)) : std::string(kNoValueText);
  WriteCell(row, col, text, style_.GridContentColor, kAlignRight, 1);
}

// The sign is all that matters: 0 and every positive state write the same text.
void TStockGrid::SetRegionStateCell(int row, int col, int32_t state) {
  if (state < 0) {
    WriteCell(row, col, kNoValueText, style_.GridContentColor, kAlignCenter, 0);
  } else {
    WriteCell(row, col, "安全区", kColorRed, kAlignCenter, 0);
  }
}

void TStockGrid::SetCodeCell(int row, int col, const std::string& code) {
  TCellData* cell = GetGridCell(row, col);
  if (cell == nullptr) return;
  // The display text and its suffix are for reading only. Lookups depend on the Key set below,
  // which CodeOfCell prefers over Value and Text.
  std::string text = CodeDisplayText(code, true);
  text += IsMarginTradingCode(code) ? " R" : "  ";
  WriteCell(row, col, text, style_.GridContentColor, 0, 0);
  cell->Key = code;
}

void TStockGrid::SetNameCell(int row, int col, const std::string& name, const std::string& code) {
  TColor color = style_.GridContentColor;
  if (!is_my_stock_list_ && g_my_stocks != nullptr) color = g_my_stocks->GetMyStockColor(code, color);
  WriteCell(row, col, name, color, 0, 0);
}

// Without trades the reference is compared with itself, so the cell shows the reference price as
// unchanged.
void TStockGrid::SetAveragePriceCell(int row, int col, const std::string& format, double volume, double amount,
                                     int32_t reference, int32_t code) {
  int32_t price = reference;
  if (volume > 0 && amount > 0) {
    const int64_t scaled = ScaleBy1000(AveragePrice(code, volume, amount));
    // Clamped because a plain narrowing of an out-of-range average would wrap to an unrelated
    // price.
    price = static_cast<int32_t>(std::clamp<int64_t>(scaled, INT32_MIN, INT32_MAX));
  }
  SetPriceCell(row, col, format, reference, price);
}

void TStockGrid::SetVolumeCell(int row, int col, double lots) {
  WriteCell(row, col, FormatAmountFine(kAmountUnits, lots), style_.GridContentColor, kAlignRight, kSortByValue,
            lots);
}

// The colour follows the price against the reference, not the volume. The volume is not stored in
// Value, so the sort works from the formatted text.
void TStockGrid::SetVolumeOfCodeCell(int row, int col, int32_t reference, int32_t price, double volume,
                                     int32_t code) {
  WriteCell(row, col, FormatVolumeOfCode(code, true, kAmountUnits, volume), GetUpDownColor(price, reference),
            kAlignRight, 1);
}

void TStockGrid::SetAmountCell(int row, int col, double amount, int32_t code) {
  // Converted before it is stored, so amounts of different codes are sorted in one unit.
  const double yuan = AmountToYuan(code, amount);
  WriteCell(row, col, FormatAmountShortOrDash(kAmountUnits, yuan), style_.GridContentColor, kAlignRight,
            kSortByValue, yuan);
}

// A negative count keeps its minus sign and takes the down colour. A count of 0 is treated like a
// missing entry.
void TStockGrid::SetTrendDaysCell(int row, int col, const RShortTermEntry* entry) {
  if (entry == nullptr || entry->count == 0) {
    WriteCell(row, col, kNoValueText, style_.GridContentColor, kAlignRight, 1);
    return;
  }
  const RDataRecord_ZBCS& block = GlobalIndicatorParams();
  WriteCell(row, col, std::to_string(entry->count), entry->count > 0 ? block.UpFontColor : block.DownFontColor,
            kAlignRight, 1);
}

// Here only a missing entry gives "---"; a ratio of 0 is printed as a number.
void TStockGrid::SetStrengthCell(int row, int col, const RShortTermEntry* entry) {
  if (entry == nullptr) {
    WriteCell(row, col, kNoValueText, style_.GridContentColor, kAlignRight, 1);
    return;
  }
  WriteCell(row, col, FormatFloatWith("%.3f", entry->ratio), GetUpDownColorF(entry->ratio, 0), kAlignRight, 1);
}

// The indices into cols are fixed by the order given at kCompanyColumns, so a new value must be
// added in both places and in every caller's array. The market values and share counts sort by
// stored value, the figures from 4 to 13 by their text, and the industry as text.
void TStockGrid::WriteCompanyCells(int row, const TStock& stock, double price,
                                   const int (&cols)[kCompanyColumns]) {
  const TCompanyValues v = ReadCompanyValues(stock.BasicData());
  // Drops hidden columns, but its text argument is formatted before the check.
  auto number = [&](int i, const std::string& text) {
    if (cols[i] >= 0) SetNumberCellC(row, cols[i], kAlignRight, text);
  };
  if (cols[0] >= 0) SetAmountShortCell(row, cols[0], stock.FloatMarketValue(price));
  if (cols[1] >= 0) SetAmountShortCell(row, cols[1], stock.TotalMarketValue(price));
  if (cols[2] >= 0) SetAmountFineCell(row, cols[2], stock.FloatShares());
  if (cols[3] >= 0) SetAmountFineCell(row, cols[3], stock.TotalShares());
  number(4, Percent2(v.NetAssetsPerShare));
  number(5, FormatFloatWith("%.3f", v.EarningsPerShare));
  number(6, FormatFloatOrDash("%.2f", v.TotalAssets));
  number(7, Percent2(v.NetAssets));
  number(8, FormatFloatOrDash("%.2f", v.MainIncome));
  number(9, Percent2(v.InvestmentIncome));
  number(10, Percent2(v.NetProfit));
  number(11, Percent2(v.ReturnOnEquity));
  number(12, FormatFloatOrDash("%.2f", stock.DynamicPERatio(price)));
  number(13, FormatFloatOrDash("%.2f", stock.PERatio(price)));
  // Checked before the call so that the industry lookup is skipped when the column is hidden.
  if (cols[14] >= 0) {
    SetTextCellC(row, cols[14], kAlignCenter,
                 GetStockPlateManager().SysPlates().GetIndustryName(stock.Code(), kNoValueText));
  }
}

}  // namespace qa

// The hook slots of this file (see core/HookCensus.h).
namespace qa {
namespace {
// The constant exists for its initialiser, which registers the slot during static initialisation.
// The lambda reads g_my_stocks when it is called, so it reports the provider's state at that
// moment.
[[maybe_unused]] const bool kHookSlotsOfStockGrid = RegisterHookSlots({
    {"MyStocks", THookOwner::kStartUp, +[] { return (g_my_stocks) != nullptr; }, ""},
});
}  // namespace
}  // namespace qa
