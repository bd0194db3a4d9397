/*
 * Draws a strategy's growth chart against an index, and a summary of its figures. Each frame takes
 * a key through SetStrategy, and Reload fetches the data from the data manager. For the chart,
 * LoadSeries turns net values and index values into growth percents, feeds both series and fits
 * the left axis; the mouse handlers then read the same rows for the caption. Since SetStrategy
 * ignores an unchanged key, data that arrives later is shown only after a call to Reload.
 */
#include "results/StrategyChartFrames.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/StockCode.h"
#include "platform/Conventions.h"
#include "platform/Text.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/LineChart.h"
#include "quote/DataManager.h"
#include "quote/RecordHelpers.h"
#include "quote/ChartRequests.h"
#include "quote/ReplyCaches.h"

namespace qa::results {
namespace {

constexpr const char* kNetChartFont = "微软雅黑";
constexpr TColor kNetChartAxisColor = Rgb(107, 94, 99);
constexpr TColor kNetChartLineColor = Rgb(44, 44, 44);
constexpr int kNetChartTitleHeight = 44;

Font NetChartFont(int points, TColor color, bool bold) {
  Font f;
  f.name = kNetChartFont;
  f.SetSize(points);
  f.color = color;
  f.bold = bold;
  return f;
}

// Copied bytewise because the offsets used, such as 38, need not be aligned for a float.
float NetChartF32(const uint8_t* p) {
  float v = 0;
  std::memcpy(&v, p, 4);
  return v;
}

// Whole percents toward zero of a rounded hundredth count.
int NetChartDivToward(double hundredths) { return static_cast<int>(static_cast<int64_t>(hundredths) / 100); }

}  // namespace

// Growth is measured from the first value, which is why an empty input or a leading zero gives an
// empty result. Otherwise the output has one entry per input.
std::vector<double> GrowthPercents(std::span<const double> values) {
  std::vector<double> out;
  if (values.empty() || values.front() == 0) return out;
  const double base = values.front();
  out.reserve(values.size());
  out.push_back(0);
  for (size_t i = 1; i < values.size(); ++i) {
    // Rounded to hundredths of a percent: 12345 over a base of 10000 is 0.2345, giving 23.45.
    out.push_back(std::round((values[i] - base) / base * 10000) / 10000 * 100);
  }
  return out;
}

// Widens both ends by five percent, then cuts to whole percents toward zero: 30 becomes 3150
// hundredths and then 31, -10 becomes -1050 and then -10. A zero end moves to 1 or -1, so data
// that is all zero still gets an axis from -1 to 1.
void FitGrowthAxis(double low, double high, int& axis_low, int& axis_high) {
  axis_high = NetChartDivToward(std::ceil(high * 1.05 * 100));
  if (axis_high == 0) axis_high = 1;
  axis_low = NetChartDivToward(std::floor(low * 1.05 * 100));
  if (axis_low == 0) axis_low = -1;
}

// The pivot itself counts as red; callers pass 1 for a net value and 0 for a growth.
TColor ClgpcValueColor(double v, double pivot) { return v >= pivot ? kColorRed : kColorLime; }

// Reads by byte offset, so the record layout and these numbers must change together: key at 0, 30
// name bytes from 4, net value at 38, growth at 42, and eight returns from 46 up to byte 77.
RDataRecord_CLGPC_XX_A StrategyInfoOf(const RDataRecords_CLGPC_XX& record) {
  const auto* p = reinterpret_cast<const uint8_t*>(&record);
  RDataRecord_CLGPC_XX_A out;
  std::memcpy(&out.key, p, 4);
  out.name = ReadFixedField(std::span<const uint8_t>(p + 4, 30));
  out.date = StrategyNewestDate(record);
  out.net_value = NetChartF32(p + 38);
  out.growth = NetChartF32(p + 42);
  for (int i = 0; i < 8; ++i) out.returns[i] = NetChartF32(p + 46 + 4 * i);
  return out;
}

bool FindStrategyInfo(int32_t key, RDataRecord_CLGPC_XX_A& out) {
  // Reset first, so on failure out holds defaults; both Reload methods ignore the result and rely
  // on that.
  out = RDataRecord_CLGPC_XX_A{};
  RDataRecords_CLGPC_XX record{};
  if (!DataManager().GetStockData_CLPGC_XX()->FindRecord(key, record)) return false;
  out = StrategyInfoOf(record);
  return true;
}

// ---- net-value chart ---------------------------------------------------------------------

TFrmCLGPC_SYT::TFrmCLGPC_SYT() {
  SetName("FrmCLGPC_SYT");
  SetCaption("");
  SetBevelOuter(TBevelCut::kNone);
  SetColor(kColorBlack);
  SetBounds(0, 0, 560, 300);

  lbl_cljz_ = &Add<TLabel>();
  lbl_cljz_->SetName("lblCLJZ");
  lbl_cljz_->SetCaption("");
  lbl_cljz_->SetAutoSize(false);
  lbl_cljz_->SetParentFont(false);
  lbl_cljz_->SetFont(NetChartFont(9, kColorWhite, false));
  lbl_cljz_->SetColor(kColorBlack);
  lbl_cljz_->SetTransparent(false);
  lbl_cljz_->SetBounds(0, 0, Width(), 20);
  lbl_cljz_->SetAlign(TAlign::kTop);

  img_title_ = &Add<TPaintBox>();
  img_title_->SetName("imgTitle");
  img_title_->SetBounds(0, Height() - kNetChartTitleHeight, Width(), kNetChartTitleHeight);
  img_title_->SetAlign(TAlign::kBottom);
  img_title_->SetOnPaint([this](TPaintBox&, Canvas& canvas) { PaintTitle(canvas); });

  chart_ = &Add<TLineChart>();
  chart_->SetName("chtValue");
  // Takes what the label and title strip leave: 300 - 20 - 44 gives 236 pixels at the starting
  // size.
  chart_->SetBounds(0, 20, Width(), Height() - 20 - kNetChartTitleHeight);
  chart_->SetAlign(TAlign::kClient);
  chart_->SetColor(kColorBlack);
  chart_->SetAxisMode(true);
  chart_->SetMargins({16, 0, 16, 8});
  for (TLineChart::Axis* axis : {&chart_->LeftAxis(), &chart_->BottomAxis()}) {
    axis->line_color = kNetChartAxisColor;
    axis->line_width = 2;
    axis->tick_length = 6;
    axis->minor_tick_length = 4;
    axis->label_color = kColorWhite;
    axis->font_name = kNetChartFont;
    axis->font_size = 9;
  }
  chart_->LeftAxis().format = "#0.0%";
  chart_->SetLeftRange(0, 1);
  chart_->BottomAxis().format = "#####0";
  // The order matters: later code addresses the strategy as series 0 and the index as series 1.
  const int strategy = chart_->AddSeries(kClgpcStrategyColor);
  const int index = chart_->AddSeries(kClgpcIndexColor);
  chart_->MutableSeries(strategy).pen_width = 2;
  chart_->MutableSeries(index).pen_width = 2;
  chart_->MutableSeries(index).title = kClgpcIndexTitle;
  chart_->SetHoverPen(kColorWhite, 2);
  chart_->SetOnMouseMove([this](TControl&, TShiftState, int x, int y) { ChartMouseMove(x, y); });
  chart_->SetOnMouseLeave([this](TControl&) { ChartMouseLeave(); });
  ClearChart();
}

TFrmCLGPC_SYT::~TFrmCLGPC_SYT() = default;

void TFrmCLGPC_SYT::SetStrategy(int32_t key) {
  if (key == key_) return;
  key_ = key;
  Reload();
}

void TFrmCLGPC_SYT::Reload() {
  RDataRecord_CLGPC_XX_A info;
  (void)FindStrategyInfo(key_, info);
  chart_->MutableSeries(0).title = info.name;
  LoadSeries();
  // The legend is painted by this box from the series titles, so a new name needs its own repaint.
  img_title_->Invalidate();
}

void TFrmCLGPC_SYT::ClearChart() {
  chart_->Clear(0);
  chart_->Clear(1);
  chart_->SetBottomRange(0, 100);
  chart_->SetHoverX(-1);
}

void TFrmCLGPC_SYT::LoadSeries() {
  ClearChart();
  rows_.Clear();
  lbl_cljz_->SetCaption("");
  std::vector<RDataRecords_CLGPC_JZ> records;
  if (key_ > 0) DataManager().GetStockData_CLPGC_JZ()->GetRecords(key_, records);
  if (!records.empty()) {
    FillNetValueList(rows_, records);
    std::vector<RDataRecords_STK_RX> bars;
    DataManager().GetStockData_STK_RX_A()->GetRecords(kStrategyBenchmarkCode, bars);
    SetIndexValues(rows_, bars);
    // Each series is rebased to its own first row, which puts net value and index on one scale. If
    // that first value is 0, no growth comes back and the series stays empty.
    for (int k = 0; k < 2; ++k) {
      std::vector<double> values;
      values.reserve(static_cast<size_t>(rows_.Count()));
      for (int i = 0; i < rows_.Count(); ++i) {
        values.push_back(k == 0 ? NetValueOf(*rows_.Items(i)) : IndexValueOf(*rows_.Items(i)));
      }
      const std::vector<double> growth = GrowthPercents(values);
      for (size_t i = 0; i < growth.size(); ++i) {
        const std::string date = std::to_string(rows_.Items(static_cast<int>(i))->key);
        // Keeps the last six digits: 20240315 becomes 240315.
        chart_->Add(k, growth[i], date.size() > 6 ? date.substr(date.size() - 6) : date);
      }
    }
  }
  double low = 0, high = 0;
  chart_->Range(low, high);
  int axis_low = 0, axis_high = 0;
  FitGrowthAxis(low, high, axis_low, axis_high);
  chart_->SetLeftRange(axis_low, axis_high);
  chart_->BottomAxis().automatic = true;
  chart_->Invalidate();
}

std::string TFrmCLGPC_SYT::RowText(int i) const {
  if (i < 0 || i >= rows_.Count()) return {};
  const double value = NetValueOf(*rows_.Items(i));
  double growth = 0;
  // Growth here is against the row before, unlike the chart, which measures from the first row.
  // The first row and a row after a zero value show 0.
  if (i > 0) {
    const double previous = NetValueOf(*rows_.Items(i - 1));
    if (previous != 0) growth = value / previous - 1;
  }
  return "            日期 " + FormatYmdDash(rows_.Items(i)->key) + " 单位净值 " +
         conv::FormatFloat("#0.0000", value / kClgpcNetValueScale) + " 增长率 " +
         conv::FormatFloat("#0.00%", growth * 100);
}

void TFrmCLGPC_SYT::ChartMouseMove(int x, int y) {
  if (rows_.Count() == 0) {
    lbl_cljz_->SetCaption("");
    return;
  }
  const TRect plot = chart_->PlotRect();
  if (x < plot.left || x >= plot.right || y < plot.top || y >= plot.bottom) {
    chart_->SetHoverX(-1);
    lbl_cljz_->SetCaption("");
    return;
  }
  chart_->SetHoverX(x);
  // Points were added one per row, so a point index is also a row index; the range test covers an
  // index with no row.
  const int i = chart_->PointAtX(x);
  lbl_cljz_->SetCaption(i >= 0 && i < rows_.Count() ? RowText(i) : std::string());
}

void TFrmCLGPC_SYT::ChartMouseLeave() {
  chart_->SetHoverX(-1);
  lbl_cljz_->SetCaption("");
}

void TFrmCLGPC_SYT::PaintTitle(Canvas& canvas) {
  const int w = img_title_->Width();
  canvas.SetBrushColor(kColorBlack);
  canvas.FillRect({0, 0, w, img_title_->Height()});
  canvas.SetFont(NetChartFont(9, kColorWhite, true));
  canvas.SetBrushStyle(BrushStyle::kClear);
  // Entries: a 32 x 4 bar, the title 40 pixels after the bar's start, the
  // next entry 64 pixels after the title's end.
  std::vector<int> series;
  // Widths are summed first so the entries can be centred as a group. Titles 80 and 60 wide give
  // 120 + 64 + 100 = 284; in 560 pixels the first entry starts at 138 and the second at 322.
  int total = 0;
  for (int k = 0; k < chart_->SeriesCount(); ++k) {
    if (!chart_->GetSeries(k).visible) continue;
    if (!series.empty()) total += 64;
    total += 40 + canvas.TextWidth(chart_->GetSeries(k).title);
    series.push_back(k);
  }
  int x = (w - total) / 2;
  const int y = 4;
  const int th = canvas.TextHeight("国");
  for (int k : series) {
    const TLineChart::Series& s = chart_->GetSeries(k);
    canvas.SetBrushColor(s.color);
    canvas.FillRect({x, y + th / 2 - 2, x + 32, y + th / 2 + 2});
    // Cleared again after the bar, so the title is drawn without a filled background.
    canvas.SetBrushStyle(BrushStyle::kClear);
    canvas.TextOut(x + 40, y, s.title);
    x += 40 + canvas.TextWidth(s.title) + 64;
  }
  canvas.SetFont(NetChartFont(8, kColorYellow, false));
  const int nw = canvas.TextWidth(kClgpcChartNote);
  canvas.TextOut((w - nw) / 2, y + th + 6, kClgpcChartNote);
}

// ---- summary -------------------------------------------------------------------------------

TStockGraph_CLJZ::TStockGraph_CLJZ() {
  SetName("StockGraph_CLJZ");
  SetColor(kColorBlack);
  SetBounds(0, 0, 560, 140);
}

void TStockGraph_CLJZ::SetRecord(const RDataRecord_CLGPC_XX_A* record) {
  // Only the pointer is kept, so the record must stay alive until it is replaced; null leaves just
  // the background, the band and the closing line.
  record_ = record;
  Invalidate();
}

void TStockGraph_CLJZ::Paint(Canvas& canvas) {
  const int w = Width();
  canvas.SetBrushColor(kColorBlack);
  canvas.FillRect(ClientRect());
  canvas.SetBrushColor(kClgpcBandColor);
  canvas.FillRect({0, 5, w, 35});
  canvas.SetBrushStyle(BrushStyle::kClear);
  auto text = [&](const TRect& r, const std::string& s, const Font& f, uint32_t flags) {
    canvas.SetFont(f);
    canvas.SetBrushStyle(BrushStyle::kClear);
    TRect rr = r;
    canvas.DrawText(s, rr, flags | kDtSingleLine | kDtNoPrefix);
  };
  if (record_ != nullptr) {
    text({16, 5, w, 35}, record_->name, NetChartFont(15, kColorWhite, false), kDtVCenter);
    const RDataRecord_CLGPC_XX_A& r = *record_;
    text({16, 40, 296, 56}, "单位净值(2014-01-01 ~ " + FormatYmdDash(r.date) + ")", NetChartFont(10, kColorWhite, false),
         kDtLeft);
    text({16, 56, 296, 88}, conv::FormatFloat("#0.0000", r.net_value),
         NetChartFont(16, ClgpcValueColor(r.net_value, 1), true), kDtVCenter);
    const Font plain = NetChartFont(10, kColorWhite, false);
    canvas.SetFont(plain);
    // Measured in the label's font, which must be selected first, so the figure begins where the
    // label ends.
    const int gx = 16 + canvas.TextWidth("净值增长率:");
    text({16, 88, 296, 104}, "净值增长率:", plain, kDtLeft);
    text({gx, 88, 296, 104}, conv::FormatFloat("#0.00%", r.growth * 100),
         NetChartFont(10, ClgpcValueColor(r.growth, 0), true), kDtLeft);
    text({16, 104, 296, 120}, "(与上一交易日的净值对比)", plain, kDtLeft);

    text({200, 60, w, 76}, "盈利状况：", plain, kDtLeft);
    static constexpr const char* kLabels[6] = {"近1周", "近1月", "近3月", "近1年", "近2年", "近3年"};
    // returns[3] and returns[7] are not shown, so labels and elements pair through this table: 近1年
    // reads element 4.
    static constexpr int kElements[6] = {0, 1, 2, 4, 5, 6};
    const int column_width = (w - 200) / 3;
    for (int i = 0; i < 6; ++i) {
      // Three cells per row: at a width of 560 a column is 120, so i = 4 lands at left 320, top
      // 108.
      const int left = 200 + (i % 3) * column_width, top = i < 3 ? 84 : 108;
      const TRect cell{left, top, left + column_width, top + 18};
      text(cell, kLabels[i], plain, kDtLeft | kDtVCenter);
      const double v = r.returns[kElements[i]];
      text({cell.left, cell.top, cell.right - 8, cell.bottom}, conv::FormatFloat("#0.00%", v * 100),
           NetChartFont(10, ClgpcValueColor(v, 0), true), kDtRight | kDtVCenter);
    }
  }
  canvas.SetPenColor(kNetChartLineColor);
  canvas.SetPenWidth(1);
  canvas.MoveTo(w / 8, Height() - 5);
  canvas.LineTo(w * 7 / 8, Height() - 5);
}

TFrmCLGPC_JZ::TFrmCLGPC_JZ() {
  SetName("FrmCLGPC_JZ");
  SetCaption("");
  SetBevelOuter(TBevelCut::kNone);
  SetColor(kColorBlack);
  SetBounds(0, 0, 560, 140);
  graph_ = &Add<TStockGraph_CLJZ>();
  graph_->SetBounds(0, 0, Width(), Height());
  graph_->SetAlign(TAlign::kClient);
}

void TFrmCLGPC_JZ::SetStrategy(int32_t key) {
  if (key == key_) return;
  key_ = key;
  Reload();
}

void TFrmCLGPC_JZ::Reload() {
  (void)FindStrategyInfo(key_, summary_);
  // summary_ is refilled in place, so this call is what triggers the repaint. A positive key with
  // no record still draws the summary, with default values.
  graph_->SetRecord(key_ > 0 ? &summary_ : nullptr);
}

}  // namespace qa::results
