// The market panels: the main indexes, advancers and decliners, industry
// with pivot levels, counts of stocks by change range.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "core/Stock.h"
#include "core/StockCode.h"
#include "core/StockManager.h"
#include "core/StockPlate.h"
#include "platform/Text.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/StdControls.h"
#include "quote/DataManager.h"
#include "quote/LogicCaches.h"
#include "quote/QuoteStores.h"
#include "quote/RankingStores.h"
#include "quote/RealTimeData.h"
#include "views/GraphText.h"
#include "views/SidePanel.h"

namespace qa {

namespace {

// The position in this array is the row in the index list. TZsListStockGraph::PaintQuote repeats
// the size 12 in its loop, so a code added here needs that bound changed too.
constexpr const char* kMainIndexes[12] = {"490001", "490010", "490002", "490003", "490011", "399001",
                                          "399002", "399003", "399005", "399006", "399106", "399300"};

// The first 8 bytes of a GBK name field, decoded.
std::string ShortName(const RRealTimeRecord& r) {
  // A name that fills the whole field has no terminator, so the scan is bounded by the field size.
  // Four two-byte GBK characters use all 8 bytes and give n = 8.
  size_t n = 0;
  while (n < sizeof(r.name) && r.name[n] != '\0') ++n;
  return GbkToUtf8(std::string_view(r.name, n));
}

// Null when there is no data manager yet. Paint calls this again when the panel was built without
// a subject, so a store that appears later is still found.
TStockData_SLTJ_ZDF* RangeCounts() {
  TDataManager* dm = DataManagerIfAny();
  return dm != nullptr ? dm->GetStockData_SLTJ_ZDF() : nullptr;
}

}  // namespace

// ---- index list ------------------------------------------------------------------------------------

TZsListStockGraph::TZsListStockGraph(TSubjectData* subject1) : TRealTimeGraph(subject1) {}

void TZsListStockGraph::PaintQuote() {
  SetRowHeight(25);
  const TRealTimeData& rt = GetRealTimeData();
  for (int row = 0; row < 12; ++row) {
    const RRealTimeRecord* r = rt.FindByCodeText(kMainIndexes[row]);
    // An index without a record leaves its row blank. The others keep their places because the row
    // comes from the array position.
    if (r == nullptr) continue;
    const TColor colour = GetUpDownColor(style_, r->last, r->prev_close);
    TripleRow(row, ShortName(*r), FormatFloatWith("%.2f", UnscaleBy1000(r->last)),
              FormatFloatWith("%.2f", UnscaleBy1000(static_cast<int64_t>(r->last) - r->prev_close)),
              style_.TitleFontColor1, colour);
  }
}

// ---- advancers and decliners --------------------------------------------------------------------------

TUpDownCountStockGraph::TUpDownCountStockGraph(TStockUpDownCount* subject)
    : TBorderLineStockGraph(subject != nullptr ? subject : &GetStockUpDownCount()),
      counts_(subject != nullptr ? subject : &GetStockUpDownCount()) {}

void TUpDownCountStockGraph::Paint() {
  TBorderLineStockGraph::Paint();
  // Integer division, so up to 5 pixels stay free at the bottom: a height of 125 gives rows of 20.
  SetRowHeight(GetHeight() / 6);
  static const char* const kLabels[6] = {"上证上涨股票", "上证下跌股票", "上证平盘股票",
                                         "深证上涨股票", "深证下跌股票", "深证平盘股票"};
  // Indexed by row % 3, so rows 0 and 3 are up, 1 and 4 down, 2 and 5 flat. The labels and the
  // stored counts must keep that order for both markets.
  const TColor colours[3] = {style_.UpFontColor, style_.DownFontColor, style_.LastCloseFontColor};
  const RStockUpDownCounts& c = counts_->Counts();
  for (int row = 0; row < 6; ++row) {
    PairRow(row, kLabels[row], "", "", std::to_string(c.counts[row]), style_.TitleFontColor1, colours[row % 3],
            style_.TitleFontColor1, colours[row % 3]);
  }
}

// ---- industry and pivot levels ---------------------------------------------------------------------

// No subject: it repaints when its code changes.
TStockGraph_XGSJ::TStockGraph_XGSJ() : TBorderLineStockGraph() {}

void TStockGraph_XGSJ::Paint() {
  TBorderLineStockGraph::Paint();
  SetRowHeight(18);
  const int32_t code = CodeOfText(Code());
  PairRow(0, "行业", "", "", GetStockPlateManager().SysPlates().GetIndustryName(code, kPanelDash), kPanelGreyLabel,
          kPanelYellowValue, kPanelGreyLabel, kPanelYellowValue);
  GridLine(RowHeight());
  static const char* const kLabels[5] = {"AH (最高价)", "NH (近高价)", "CDP(昨中价)", "NL (近低价)", "AL (最低价)"};
  // The last day before the quote date.
  const RDataRecord_STK_DAY* day = nullptr;
  if (const TStock* stock = GetStockManager().FindStockByCode(Code())) {
    const int32_t quote_date = GetRealTimeData().Date();
    // Walks back from the newest day and stops at the first one before the quote date, so a bar
    // already stored for the quote date itself is passed over. This relies on the days being in
    // rising date order.
    for (int i = stock->DayCount() - 1; i >= 0; --i) {
      const RDataRecord_STK_DAY* d = stock->Days(i);
      if (d != nullptr && d->key_date < quote_date) {
        day = d;
        break;
      }
    }
  }
  // Without an earlier day only the labels are drawn. The return also keeps the null pointer from
  // being read below.
  if (day == nullptr) {
    for (int i = 0; i < 5; ++i) PairRow(i + 1, kLabels[i], "", "", "", style_.TitleFontColor1, 0, 0, 0);
    return;
  }
  const double c = day->base.close, h = day->base.high, l = day->base.low;
  // In thousandths, with high 10500, low 10000 and close 10400: cdp is 10300, nh 10600, nl 10100,
  // the top level 11100 and the bottom one 9600. Working in double keeps the division by 3 from
  // cutting off the remainder.
  const double cdp = (h + l + c) / 3;
  const double nh = 2 * cdp - l, nl = 2 * cdp - h;
  const double values[5] = {nh + (h - l), nh, cdp, nl, nl - (h - l)};
  const std::string_view fmt = PriceFormatOfCodeText(Code());
  for (int i = 0; i < 5; ++i) {
    // The level is coloured against that day's close while both are still in thousandths; only the
    // text is divided by 1000.
    const TColor colour = GetUpDownColorF(style_, values[i], c);
    PairRow(i + 1, kLabels[i], "", "", FormatFloatWith(fmt, values[i] / 1000), style_.TitleFontColor1, colour,
            style_.TitleFontColor1, colour);
  }
}

// ---- counts by change range ---------------------------------------------------------------------------

TStockGraph_SLTJ_ZDF::TStockGraph_SLTJ_ZDF(TStockData_SLTJ_ZDF* subject)
    : TBorderLineStockGraph(subject != nullptr ? subject : RangeCounts()), subject_(subject) {
  // The double-click handler receives no coordinates, so it uses those saved by the mouse-down
  // before it.
  Image().SetOnDblClick([this](TControl&) { DoubleClick(last_x_, last_y_); });
  Image().SetOnMouseDown([this](TControl&, TMouseButton button, TShiftState shift, int x, int y) {
    last_x_ = x;
    last_y_ = y;
    if (ParentGraph() != nullptr) ParentGraph()->MouseDown(button, shift, x, y);
  });
}

void TStockGraph_SLTJ_ZDF::Paint() {
  TBorderLineStockGraph::Paint();
  // One rectangle for each row, reset on every paint, so a row that gets no bar keeps an empty
  // one.
  bars_.assign(10, TRect{});
  const int w = GetWidth(), h = GetHeight();
  GridLine(h / 2);
  SetRowHeight(h / 10);
  static const char* const kLabels[10] = {"沪深 涨停", "涨幅 > 7%", "涨幅 5-7%", "涨幅 3-5%", "涨幅 0-3%",
                                          "跌幅 0-3%", "跌幅 3-5%", "跌幅 5-7%", "跌幅 > 7%", "沪深 跌停"};
  const TStockData_SLTJ_ZDF* store = subject_ != nullptr ? subject_ : RangeCounts();
  RDataRecords_SLTJ_ZDF rec{};
  const bool have = store != nullptr && store->Get(GetRealTimeData().Date(), rec);
  // Stays all zero when the store has no record for the date; the rows then show 0 and get no
  // bars.
  uint16_t counts[10] = {};
  if (have) std::memcpy(counts, rec.values, sizeof(counts));  // ten 16-bit counts, little-endian
  int up = 0, down = 0;
  for (int r = 0; r < 5; ++r) up += counts[kRangeOfRow[r]];
  for (int r = 5; r < 10; ++r) down += counts[kRangeOfRow[r]];
  // The scale is the larger of the two side totals, not the largest single row. No row can exceed
  // its side's total, so no bar outgrows the space.
  const int most = std::max(up, down);
  Canvas& c = ImageCanvas();
  for (int r = 0; r < 10; ++r) {
    const TColor colour = r < 5 ? style_.UpFontColor : style_.DownFontColor;
    const int count = counts[kRangeOfRow[r]];
    const int top = r * RowHeight(), bottom = top + RowHeight();
    c.SetFontSize(12);
    c.SetFontBold(false);
    c.SetBrushStyle(BrushStyle::kClear);
    c.SetFontColor(style_.TitleFontColor1);
    constexpr uint32_t kFlags = kDtSingleLine | kDtVCenter | kDtNoPrefix;
    c.DrawText(kLabels[r], TRect{0, top, std::min(80, w), bottom}, kFlags | kDtLeft);
    const std::string text = std::to_string(count);
    if (w - 80 > 39) {
      c.SetFontColor(colour);
      c.DrawText(text, TRect{w - 39, top, w, bottom}, kFlags | kDtRight);
    }
    Remember({r, kLabels[r], "", "", text, style_.TitleFontColor1, colour, style_.TitleFontColor1, colour});
    if (have && most > 0 && w - 39 - 81 > 9) {
      // With w = 200 the longest bar is 78 pixels, so a count of 30 against 120 gives 19.5, cut to
      // 19. The longest bar ends 2 pixels before the number column, and a count of 0 still shows 1
      // pixel.
      const int len = std::max(1, static_cast<int>(std::trunc(static_cast<double>(count) / most * (w - 41 - 81))));
      TRect bar{81, top + 4, 81 + len, std::max(top + 5, bottom - 4)};
      c.SetBrush(Brush{colour, BrushStyle::kSolid});
      c.FillRect(bar);
      c.SetBrushStyle(BrushStyle::kClear);
      bars_[static_cast<size_t>(r)] = bar;
    }
  }
}

bool TStockGraph_SLTJ_ZDF::RangeAt(int y, uint8_t& range) const {
  // The row height is set in Paint, so this test also guards the division below.
  if (RowHeight() <= 0 || y < 0) return false;
  const int r = y / RowHeight();
  // Pixels left over under the tenth row belong to no range: with rows of 20, y = 65 is row 3 and
  // y = 203 is rejected.
  if (r >= 10) return false;
  range = kRangeOfRow[r];
  return true;
}

void TStockGraph_SLTJ_ZDF::DoubleClick(int x, int y) {
  (void)x;
  uint8_t range = 0;
  // Nothing happens when no handler is installed or the click lies outside the ten rows.
  const auto& request = SidePanelServices().RequestRange;
  if (request && RangeAt(y, range)) request(range);
}

}  // namespace qa
