/*
 * Shows picked stocks in lists side by side, one per period, with chosen stocks marked white on
 * blue. The style object fixes the number of lists and the period, day count and caption of each.
 * AfterConstruction builds them; SetRecords then hands the same array to each list, which keeps
 * its own records. The highlight test lives in the view and reaches lists and grids by reference,
 * so a new test counts from the next fill.
 */
#include "results/StockView_PZYG.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "app/MyStocks.h"
#include "chart/IndicatorParams.h"
#include "core/Stock.h"
#include "core/StockCode.h"
#include "core/StockManager.h"
#include "core/files/RecordFile.h"
#include "views/GridData.h"

namespace qa::results {
namespace {

struct PzygStyleRow {
  const char* caption;
  uint8_t period;
  int32_t days;
};
constexpr PzygStyleRow kPzygStyleA[] = {{"日", 0, 0}, {"周", 1, 0}, {"月", 2, 0}};
// The row count must agree with GetCount() of style B. 2日 and 3日 share period code 3 and differ
// only in days.
constexpr PzygStyleRow kPzygStyleB[] = {{"日", 0, 0}, {"2日", 3, 2}, {"3日", 3, 3}, {"周", 1, 0}, {"月", 2, 0}};

// Clamps the index: in the five-row table -1 gives 日 and 9 gives 月, so no index reads outside the
// array.
template <size_t N>
const PzygStyleRow& PzygStyleAt(const PzygStyleRow (&rows)[N], int index) {
  return rows[static_cast<size_t>(std::clamp(index, 0, static_cast<int>(N) - 1))];
}

constexpr uint8_t kPzygSortAsText = 0;

}  // namespace

// The count lies across two fields, two bytes in number and two in data, and is joined bytewise.
// In little-endian order 3 is held as 03 00 in number and 00 00 in data.
int32_t PzygRecordDays(const RDataRecords_PZYG& r) {
  uint8_t bytes[4];
  std::memcpy(bytes, &r.number, 2);
  std::memcpy(bytes + 2, r.data, 2);
  int32_t days = 0;
  std::memcpy(&days, bytes, 4);
  return days;
}

// Splits days exactly as PzygRecordDays joins it, so the two must change together.
RDataRecords_PZYG MakePzygRecord(uint8_t period, int32_t days, int32_t code) {
  RDataRecords_PZYG r{};
  r.kind = period;
  uint8_t bytes[4];
  std::memcpy(bytes, &days, 4);
  std::memcpy(&r.number, bytes, 2);
  std::memcpy(r.data, bytes + 2, 2);
  r.value = code;
  return r;
}

// Counts the whole array before filtering, since a later record can still lift a code to the
// minimum. Codes 5, 7, 5 with min_count 2 give 5, 5. The period is not looked at, so two records
// of one period also count as two.
std::vector<RDataRecords_PZYG> KeepCodesInAtLeast(const std::vector<RDataRecords_PZYG>& records, int min_count) {
  std::unordered_map<int32_t, int> counts;
  counts.reserve(records.size());
  // Packed records: the code is copied out before use as a key.
  for (const RDataRecords_PZYG& r : records) {
    const int32_t code = r.value;
    ++counts[code];
  }
  std::vector<RDataRecords_PZYG> out;
  out.reserve(records.size());
  for (const RDataRecords_PZYG& r : records) {
    const int32_t code = r.value;
    if (counts[code] >= min_count) out.push_back(r);
  }
  return out;
}

// ---- styles ---------------------------------------------------------------------------------

int32_t TGridStyle_PZYG_A::GetDays(int index) const { return PzygStyleAt(kPzygStyleA, index).days; }
std::string TGridStyle_PZYG_A::GetCaption(int index) const { return PzygStyleAt(kPzygStyleA, index).caption; }
uint8_t TGridStyle_PZYG_A::GetPeriod(int index) const { return PzygStyleAt(kPzygStyleA, index).period; }
bool TGridStyle_PZYG_A::IsShaded(uint8_t period, int32_t) const { return period == kPzygPeriodWeek; }

int32_t TGridStyle_PZYG_B::GetDays(int index) const { return PzygStyleAt(kPzygStyleB, index).days; }
std::string TGridStyle_PZYG_B::GetCaption(int index) const { return PzygStyleAt(kPzygStyleB, index).caption; }
uint8_t TGridStyle_PZYG_B::GetPeriod(int index) const { return PzygStyleAt(kPzygStyleB, index).period; }
bool TGridStyle_PZYG_B::IsShaded(uint8_t period, int32_t days) const {
  return period == kPzygPeriodWeek || (period == kPzygPeriodDays && days == 2);
}

// ---- TStockGrid_PZYG ------------------------------------------------------------------------

TStockGrid_PZYG::TStockGrid_PZYG(const int32_t& date, const TPzygHighlightTest& highlight)
    : date_(date), highlight_(highlight) {}

void TStockGrid_PZYG::FillRow(int row, TStock& stock) {
  // The test may be unset, and calling an empty std::function throws, so it is checked first.
  const bool lit = highlight_ && highlight_(date_, stock.Code());
  const TColor code_color = lit ? kColorWhite : style_.GridContentColor;
  const TColor name_color = lit ? kColorWhite : app::GetMyStockColor(stock.Code(), style_.GridContentColor);
  WriteCell(row, 0, IntCodeDisplayText(stock.Code(), true), code_color, kCellCentre, kPzygSortAsText);
  WriteCell(row, 1, stock.Name(), name_color, kCellCentre, kPzygSortAsText);
  for (int col = 0; col < 2; ++col) {
    TCellData* cell = GetGridCell(row, col);
    if (cell == nullptr) continue;
    if (col == 0) cell->Value = stock.Code();
    if (lit) {
      cell->BackColor = kColorBlue;
      cell->Flags |= kCellOwnBackColor;
    } else {
      // Undoes the blue of an earlier fill of this cell. The ~ yields an int, hence the cast back
      // to eight bits.
      cell->Flags &= static_cast<uint8_t>(~kCellOwnBackColor);
    }
  }
}

// ---- TStockGridP_PZYG -----------------------------------------------------------------------

TStockGridP_PZYG::TStockGridP_PZYG(uint8_t period, int32_t days, const TGridStyle_PZYG& style,
                                   const TPzygHighlightTest& highlight)
    : period_(period), days_(days), style_(style), highlight_(highlight) {}

// date_ must be set before Refresh, as the inner grid reads it by reference for the highlight
// test. Codes unknown to the stock manager are dropped.
void TStockGridP_PZYG::SetRecords(int32_t date, const std::vector<RDataRecords_PZYG>& records) {
  std::vector<TStock*>& stocks = Stocks();
  stocks.clear();
  date_ = date;
  for (const RDataRecords_PZYG& r : records) {
    if (r.kind != period_ || PzygRecordDays(r) != days_) continue;
    if (TStock* s = GetStockManager().FindStockByIntCode(r.value)) stocks.push_back(s);
  }
  Refresh();
}

void TStockGridP_PZYG::ApplyStyle(const RDataRecord_ZBCS& block) {
  RDataRecord_ZBCS copy = block;
  // Written to a copy, since the same block goes to the other lists too.
  if (style_.IsShaded(period_, days_)) copy.GridBackColor = kShadedListColor;
  TStockGrid_B::ApplyStyle(copy);
}

// The grid refers to this list's date_ and the view's test, so it must not outlive either.
std::unique_ptr<TStockGrid_A> TStockGridP_PZYG::CreateGrid() {
  return std::make_unique<TStockGrid_PZYG>(date_, highlight_);
}

// ---- TStockView_PZYG ------------------------------------------------------------------------

TStockView_PZYG::TStockView_PZYG(TWinControl* owner, std::unique_ptr<TGridStyle_PZYG> style)
    : TBaseView(owner), style_(style ? std::move(style) : std::make_unique<TGridStyle_PZYG_B>()) {}

TStockView_PZYG::~TStockView_PZYG() = default;

void TStockView_PZYG::AfterConstruction() {
  TStockGraphPanel& host = DisplayPanel();
  for (int i = 0; i < style_->GetCount(); ++i) {
    TStockGridP_PZYG& list = host.Add<TStockGridP_PZYG>(style_->GetPeriod(i), style_->GetDays(i), *style_, highlight_);
    list.SetName(std::string("lstPeriod") + std::to_string(i + 1));
    list.Build();
    list.SetTitle(style_->GetCaption(i));
    list.SetOnRowSelect([this](TStockGrid_A&, const std::string& code) {
      // Looked up at the moment of the pick, so a handler set after construction is reached too.
      if (GetOnSelectStock()) GetOnSelectStock()(*this, code);
    });
    lists_.push_back(&list);
  }
  ApplyStyle();
}

void TStockView_PZYG::Refresh() {
  TBaseView::Refresh();
  LayoutLists();
}

void TStockView_PZYG::ApplyStyle() {
  TBaseView::ApplyStyle();
  for (TStockGridP_PZYG* l : lists_) l->ApplyStyle(GlobalIndicatorParams());
}

// The last list absorbs the remainder: 503 pixels over five lists give four of 100 and one of 103
// at x 400.
void TStockView_PZYG::LayoutLists() {
  const int n = ListCount();
  if (n == 0) return;
  const TStockGraphPanel& host = DisplayPanel();
  const int w = host.ClientWidth();
  const int each = w / n;
  for (int i = 0; i < n; ++i) {
    const int width = i == n - 1 ? w - each * (n - 1) : each;
    lists_[static_cast<size_t>(i)]->SetBounds(each * i, 0, std::max(0, width), host.ClientHeight());
    lists_[static_cast<size_t>(i)]->Refresh();
  }
}

void TStockView_PZYG::SetRecords(int32_t date, const std::vector<RDataRecords_PZYG>& records) {
  for (TStockGridP_PZYG* l : lists_) l->SetRecords(date, records);
}

void TStockView_PZYG::GetListCodes(uint8_t period, int32_t days, std::vector<std::string>& codes) const {
  codes.clear();
  for (const TStockGridP_PZYG* l : lists_) {
    if (l->Period() != period || l->Days() != days) continue;
    // The const_cast only reaches the non-const accessor; the list is read, not changed.
    for (const TStock* s : const_cast<TStockGridP_PZYG*>(l)->Stocks()) codes.push_back(FormatCode6(s->Code()));
    return;
  }
}

bool TStockView_PZYG::HasStocks() const {
  for (TStockGridP_PZYG* l : lists_) {
    if (!l->Stocks().empty()) return true;
  }
  return false;
}

}  // namespace qa::results
