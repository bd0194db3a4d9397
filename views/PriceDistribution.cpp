/*
 * Builds and paints the volume traded at each price, as a narrow side list or as a paged full
 * page. SetHqData refills the shared level list from a quote store, lets the subclass order it
 * through SortLevels and then redraws; the Paint methods just read that list with its largest and
 * total volume. Prices are integers in thousandths, and bars are scaled to the largest level while
 * percentages refer to the total. The full page's Paint also records the column and row counts
 * that PageDown and PageUp use, so paging follows the layout last painted.
 */
#include "views/PriceDistribution.h"

#include <algorithm>
#include <utility>

#include "core/Stock.h"
#include "core/StockCode.h"
#include "core/StockManager.h"
#include "platform/Conventions.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Image.h"
#include "quote/HqData.h"
#include "quote/PersonalData.h"
#include "views/GraphText.h"

namespace qa {

// The division rounds down: a width of 1250 gives 4 columns, while 500 would give 1 and is raised
// to 3.
int DistributionColumns(int width) { return std::max(3, width / kDistributionColumnWidth); }
// The count includes the header row, so the minimum of 2 leaves room for one level. A body of 600
// pixels gives 27 rows, 26 of them levels.
int DistributionRows(int body_height) { return std::max(2, body_height / kDistributionPageRowHeight); }

// ---------------------------------------------------------------------------
// Shared part

TStockGraph_FJTJ::TStockGraph_FJTJ(TSubjectData* subject1, TSubjectData* subject2)
    : THqStockGraph(subject1, subject2), distribution_(std::make_unique<TStockData_FJTJ>()) {
  // The handler is looked up at click time, so it can be set or replaced after construction.
  Image().SetOnDblClick([this](TControl&) {
    if (on_dbl_click_) on_dbl_click_(*this);
  });
}

TStockGraph_FJTJ::~TStockGraph_FJTJ() = default;

void TStockGraph_FJTJ::SetPopupMenu(TPopupMenu* menu) { Image().SetPopupMenu(menu); }

void TStockGraph_FJTJ::SetHqData(TStockHqData* store) {
  if (store != nullptr) {
    // Declared outside the branch because source may point into the clone until Build has
    // finished. If cloning yields nothing, the original store is used.
    std::unique_ptr<TStockHqData> clone;
    const TStockHqData* source = store;
    if (IsPrefixedCode(store->CodeText())) {
      clone = store->Clone(false);
      if (clone) source = clone.get();
    }
    stock_code_ = source->Code();
    price_format_ = std::string(source->PriceFormat());
    prev_close_ = source->PrevClose();
    distribution_->Build(*source);
  } else {
    stock_code_ = CodeOfText(Code());
    price_format_ = std::string(PriceFormatOfCodeText(Code()));
    prev_close_ = 0;
    // Building from no ticks replaces the previous stock's levels, so they are not shown under the
    // new code.
    distribution_->BuildFromTicks({});
  }
  // Must follow the build, which refills the list, and precede the redraw, which paints the levels
  // in list order.
  SortLevels();
  Redraw();
}

void TStockGraph_FJTJ::PaintFrame() {
  TStockGraph::Paint();
  Canvas& c = ImageCanvas();
  c.SetBrush(Brush{style_.ImageBackColor, BrushStyle::kSolid});
  c.SetPen(Pen{style_.MinGridLineColor, 1, PenStyle::kSolid, PenMode::kCopy});
  c.Rectangle(0, 0, Image().Width(), Image().Height());
}

std::string TStockGraph_FJTJ::PriceText(uint32_t price) const {
  // A price of 12340 becomes 12.34, printed as "12.34" with the format "%.2f".
  return conv::Format(price_format_, {static_cast<double>(price) / 1000.0});
}

void TStockGraph_FJTJ::DrawLevelBar(Canvas& c, const TRect& r, const RDataRecords_FJTJ& level,
                                    int32_t max_volume) const {
  // Also protects the divisions by max_volume below; narrow layouts can pass a rectangle with no
  // width.
  if (r.Width() <= 0 || r.Height() <= 0 || max_volume <= 0) return;
  c.SetBrush(Brush{style_.ImageBackColor, BrushStyle::kSolid});
  c.SetPen(Pen{style_.MinGridLineColor, 1, PenStyle::kSolid, PenMode::kCopy});
  c.Rectangle(r);
  const double total = static_cast<double>(level.volume1) + level.volume2;
  // The total is painted first and the bought part over it, so what stays visible of the first bar
  // is the sold part. With a 200 pixel bar, a maximum of 1000, volume1 300 and volume2 500, the
  // total covers 160 pixels and the bought part the first 60, leaving 100 in the fall colour. When
  // volume2 is 0 the first bar is skipped, as the second would cover it entirely.
  if (level.volume2 > 0) {
    const int len = static_cast<int>(conv::Trunc(total / max_volume * r.Width()));
    c.SetBrush(Brush{style_.DownFontColor, BrushStyle::kSolid});
    c.FillRect({r.left, r.top, r.left + std::min(len, r.Width()), r.bottom});
  }
  if (level.volume1 > 0) {
    const int len = static_cast<int>(conv::Trunc(static_cast<double>(level.volume1) / max_volume * r.Width()));
    c.SetBrush(Brush{style_.UpFontColor, BrushStyle::kSolid});
    c.FillRect({r.left, r.top, r.left + std::min(len, r.Width()), r.bottom});
  }
}

// ---------------------------------------------------------------------------
// Side form

void TStockGraph_FJTJ_XT::Paint() {
  PaintFrame();
  const TDataList_FJTJ& levels = Distribution().List();
  const int32_t max_volume = Distribution().MaxVolume();
  const int64_t total = Distribution().TotalVolume();
  // The frame is already painted, so an empty distribution shows as an empty box; the test also
  // keeps the divisions by total and max_volume valid.
  if (levels.Count() == 0 || max_volume == 0 || total <= 0) return;
  const int width = Image().Width();
  const int rows = std::max(1, (Image().Height() - 7) / RowHeight());
  const int shown = std::min(levels.Count(), rows);
  if (width < kDistributionMinWidth) return;
  Canvas& c = ImageCanvas();
  c.SetFontName("宋体");
  c.SetFontSize(12);
  const int q = width / 4;
  for (int i = 0; i < shown; ++i) {
    // The list ascends by price, so counting down from shown - 1 puts the highest of the shown
    // levels on top and the lowest at the bottom. With 10 levels and 6 rows, row 0 takes index 5
    // and row 5 takes index 0; indexes 6 to 9 are not drawn.
    const RDataRecords_FJTJ& level = *levels.Items(shown - 1 - i);
    const int top = 2 + i * RowHeight();
    const int bottom = top + RowHeight();
    const double volume = static_cast<double>(level.volume1) + level.volume2;
    // Set again for each row because DrawLevelBar leaves a solid brush behind.
    c.SetBrushStyle(BrushStyle::kClear);
    DrawAlignedText(c, {1, top, q, bottom}, PriceText(level.price), kTextAlignLeft,
                    GetUpDownColor(style_, static_cast<int32_t>(level.price), PrevClose()));
    DrawAlignedText(c, {q + 1, top, 2 * q - 1, bottom}, FormatVolumeOfCode(StockCode(), true, 0, volume),
                    kTextAlignRight, style_.ContentFontColor1);
    DrawAlignedText(c, {width - 34, top, width, bottom}, conv::Format("%.0f", {volume / total * 100}) + "%",
                    kTextAlignRight, style_.TitleFontColor1);
    // The bar takes what the texts leave: at width 200 it runs from 101 to 164. At the minimum
    // width of 70 it would run from 35 to 34, and DrawLevelBar skips it.
    DrawLevelBar(c, {2 * q + 1, top + 2, width - 36, bottom - 2}, level, max_volume);
  }
}

// ---------------------------------------------------------------------------
// Page

TStockGraph_FJTJ_DT::TStockGraph_FJTJ_DT(TSubjectData* subject1, TSubjectData* subject2)
    : TStockGraph_FJTJ(subject1, subject2) {
  SetRowHeight(kDistributionPageRowHeight);
}

void TStockGraph_FJTJ_DT::SortLevels() {
  // A sort kind other than 0 sorts by volume.
  if (sort_kind_ == 0) {
    MutableDistribution().SortByPrice();
  } else {
    MutableDistribution().SortByVolume();
  }
}

void TStockGraph_FJTJ_DT::SetSortKind(int kind) {
  if (kind == sort_kind_) return;
  sort_kind_ = kind;
  // Reorders the levels in place without repainting; first_level_ keeps its index.
  SortLevels();
}

void TStockGraph_FJTJ_DT::PageDown() {
  const int page = LevelsPerPage();
  const int last = Distribution().List().Count() - 1;
  // Moves on when at least one level lies beyond the current page. With 78 levels a page and 200
  // levels, the first level goes from 0 to 78 to 156 and then stays, as 156 + 77 is past the last
  // index, 199. An empty list has last = -1 and never moves.
  if (page > 0 && first_level_ + page - 1 < last) first_level_ += page;
}

// Stops at 0 when less than a full page lies before the first level, as can happen after a resize
// has changed the page size.
void TStockGraph_FJTJ_DT::PageUp() { first_level_ = std::max(0, first_level_ - LevelsPerPage()); }

void TStockGraph_FJTJ_DT::Paint() {
  PaintFrame();
  Canvas& c = ImageCanvas();
  const int width = Image().Width();
  const int height = Image().Height();

  // Title.
  c.SetBrush(Brush{style_.ImageBackColor, BrushStyle::kSolid});
  c.SetPen(Pen{style_.MinGridLineColor, 1, PenStyle::kSolid, PenMode::kCopy});
  c.Rectangle(0, 0, width, kDistributionTitleHeight);
  c.SetBrushStyle(BrushStyle::kClear);
  const std::string code_text = Code();
  const std::string& name = GetStockManager().GetStockName(code_text);
  int hint_left = 40;
  if (!name.empty()) {
    const bool mine = IsMyStock(GetStockManager().FindStockByCode(code_text));
    c.SetFontName("楷体_GB2312");
    c.SetFontSize(14);
    c.SetFontBold(true);
    const std::string title = code_text + " " + name;
    DrawAlignedText(c, {0, 0, width, kDistributionTitleHeight}, title, kTextAlignLeft,
                    mine ? style_.TitleColor_ZXG : style_.TitleColor);
    // Measured while the bold title font is still selected, so the hint starts 40 pixels after the
    // title as drawn.
    hint_left = c.TextWidth(title) + 40;
    c.SetFontBold(false);
  }
  c.SetFontName("宋体");
  c.SetFontSize(14);
  DrawAlignedText(c, {hint_left, 0, width, kDistributionTitleHeight}, kDistributionPageHint, kTextAlignLeft,
                  style_.TitleFontColor1);

  // Body.
  const int body_height = height - kDistributionTitleHeight;
  // Kept in members because LevelsPerPage computes the paging step from them.
  column_count_ = DistributionColumns(width);
  rows_per_column_ = DistributionRows(body_height);
  const int column_width = width / column_count_;
  const TDataList_FJTJ& levels = Distribution().List();
  const int32_t max_volume = Distribution().MaxVolume();
  const int64_t total = Distribution().TotalVolume();
  const bool data = levels.Count() > 0 && max_volume != 0 && total > 0;
  int next = first_level_;
  for (int col = 0; col < column_count_; ++col) {
    const int left = col * column_width;
    // The last column takes the pixels lost in rounding: a width of 1000 gives columns of 333, 333
    // and 334.
    const int right = col + 1 == column_count_ ? width : left + column_width;
    // Columns past the last level get no header, but with no data at all every column keeps its
    // header, so the page still shows its grid.
    if (data && next >= levels.Count()) break;
    DrawHeader(c, {left, kDistributionTitleHeight, right, kDistributionTitleHeight + kDistributionPageRowHeight});
    if (!data || width < kDistributionMinWidth) continue;
    // Row 0 is the header, hence rows_per_column_ - 1 levels a column, matching LevelsPerPage.
    // next is not reset between columns, so the list runs down one column and on into the
    // following one.
    for (int row = 1; row < rows_per_column_ && next < levels.Count(); ++row, ++next) {
      const int top = kDistributionTitleHeight + row * kDistributionPageRowHeight;
      DrawLevelRow(c, {left, top, right, top + kDistributionPageRowHeight}, *levels.Items(next), max_volume, total);
    }
  }
}

void TStockGraph_FJTJ_DT::DrawHeader(Canvas& c, const TRect& r) {
  c.SetBrush(Brush{style_.ImageBackColor, BrushStyle::kSolid});
  c.SetPen(Pen{style_.MinGridLineColor, 1, PenStyle::kSolid, PenMode::kCopy});
  c.Rectangle(r);
  c.SetBrushStyle(BrushStyle::kClear);
  c.SetFontName("宋体");
  c.SetFontSize(11);
  // These edges must stay in step with DrawLevelRow: two quarters for price and volume, and the
  // last 50 pixels for the rate. The ratio caption spans both the bar and the small percentage to
  // its right.
  const int q = r.Width() / 4;
  const TColor color = style_.TitleFontColor1;
  DrawAlignedText(c, {r.left, r.top, r.left + q, r.bottom}, "价格", kTextAlignRight, color);
  DrawAlignedText(c, {r.left + q, r.top, r.left + 2 * q, r.bottom}, show_volume_ ? "成交量" : "成交额",
                  kTextAlignRight, color);
  DrawAlignedText(c, {r.left + 2 * q, r.top, r.right - 50, r.bottom}, "比例", kTextAlignLeft, color);
  DrawAlignedText(c, {r.right - 50, r.top, r.right, r.bottom}, "竟买率", kTextAlignLeft, color);
}

void TStockGraph_FJTJ_DT::DrawLevelRow(Canvas& c, const TRect& r, const RDataRecords_FJTJ& level, int32_t max_volume,
                                       int64_t total) {
  // Resets brush and font, since the previous row ended with font size 9 and its bar may have left
  // a solid brush.
  c.SetBrushStyle(BrushStyle::kClear);
  c.SetFontName("宋体");
  c.SetFontSize(11);
  // In a 300 pixel column the price ends at 75, the volume or amount at 150, the bar at 230, the
  // share of the day's total at 250 and the rate at 300.
  const int q = r.Width() / 4;
  const double volume = static_cast<double>(level.volume1) + level.volume2;
  DrawAlignedText(c, {r.left, r.top, r.left + q, r.bottom}, PriceText(level.price), kTextAlignRight,
                  GetUpDownColor(style_, static_cast<int32_t>(level.price), PrevClose()));
  const std::string amount =
      show_volume_ ? FormatVolumeOfCode(StockCode(), true, 0, volume)
                   : FormatAmountFine(0, static_cast<double>(level.price) / 1000.0 * VolumeToShares(StockCode(), volume));
  DrawAlignedText(c, {r.left + q, r.top, r.left + 2 * q, r.bottom}, amount, kTextAlignRight, style_.ContentFontColor1);
  DrawAlignedText(c, {r.right - 50, r.top, r.right, r.bottom},
                  conv::Format("%.0f", {PercentOf(volume, level.volume1)}) + "%", kTextAlignRight,
                  style_.TitleFontColor1);
  // The share has just 20 pixels between bar and rate, hence the smaller font.
  c.SetFontSize(9);
  DrawAlignedText(c, {r.right - 70, r.top + 5, r.right - 50, r.bottom - 5},
                  conv::Format("%.0f", {volume / total * 100}) + "%", kTextAlignRight, style_.TitleFontColor1);
  DrawLevelBar(c, {r.left + 2 * q, r.top + 5, r.right - 70, r.bottom - 5}, level, max_volume);
}

}  // namespace qa
