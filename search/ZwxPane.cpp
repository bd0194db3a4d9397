/*
 * Draws up to 23 RSI-based lines on a fixed scale, with shaded bands at both ends and a strip of
 * line titles. Calculate fills lines_ from the displayed bars; DrawCurves and GetLineTitles only
 * read it, so it must run again when the bars or day counts change.
 */
#include "search/ZwxPane.h"

#include <algorithm>
#include <vector>

#include "chart/CreateStockCalculate.h"
#include "chart/DrawItemZB.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/LineSections.h"
#include "platform/Conventions.h"
#include "platform/gfx/Canvas.h"
#include "quote/GlobalAccessors.h"

namespace qa::search {

TStockCalculateZWX::TStockCalculateZWX(TPaneHost& chart) : TStockCalculate(chart) {
  items_ = DrawItemsOf(*this);
  if (items_ != nullptr) {
    const bool two_rows = GetSysConfig().GetZWX().GetSHXSBT();
    items_->LineTitleStrip.StripHeight = two_rows ? 26 : 13;
    items_->LineTitleStrip.Rows = two_rows ? 2 : 1;
  }
  // Asked for after the strip has its size, 13 px a row, so the next layout can use it.
  InvalidateLayout();
}

int TStockCalculateZWX::PenWidth(int line_bold, int line) {
  const int base = line_bold == 1 ? 2 : line_bold == 2 ? 3 : 1;
  // Lines count from 0, so 1 and 5 are "Z2" and "Z6"; in mode 2 they get width 6, the others 3.
  return line == 1 || line == 5 ? base * 2 : base;
}

void TStockCalculateZWX::Calculate() {
  // Cleared before the early return, so neither a missing bar list nor a line switched off leaves
  // old values behind.
  for (TDoubleArray& l : lines_) l.clear();
  const TDayList* bars = DisplayedBars();
  if (bars == nullptr || bars->empty()) return;
  const RDataRecord_ZBCS& p = IndicatorParams();
  for (int i = 0; i < kZwxLines; ++i) {
    const int32_t days = p.ZwxLines.Days[i];
    if (days > 0) (void)ZwxLine(*bars, days, lines_[static_cast<size_t>(i)]);
  }
}

void TStockCalculateZWX::ComputeRange() {
  SetMaxValue(kZwxTop);
  SetMinValue(kZwxBottom);
}

void TStockCalculateZWX::Layout() {
  TStockCalculate::Layout();
  // A plot 200 high gives bands of 40; a negative height counts as 0.
  SetGridSpacing(std::max(PlotHeight(), 0) / 5.0);
}

void TStockCalculateZWX::DrawCurves() {
  Canvas& c = ImageCanvas();
  Overlays().DrawLineTitleFrame(c);
  if (!HasBars()) return;
  const RDataRecord_ZBCS& p = IndicatorParams();
  c.Save();
  auto band = [&](double top, double bottom, TColor color) {
    // Y grows downwards, so the upper value gives the smaller y. The band is cut to the plot, and
    // one that falls wholly outside is skipped.
    const int y1 = std::max(ValueToY(top), PlotTop());
    const int y2 = std::min(ValueToY(bottom), PlotBottom());
    if (y2 <= y1) return;
    c.SetBrushColor(color);
    c.FillRect(TRect{PlotLeft(), y1, PlotRight(), y2});
  };
  band(kZwxTop, 100, p.ZwxRectColorUp);
  band(0, kZwxBottom, p.ZwxRectColorDown);
  c.SetBrushStyle(BrushStyle::kClear);
  const int32_t first = std::max(FirstIndex(), 0);
  std::vector<TPoint> points;
  for (int line = 0; line < kZwxLines; ++line) {
    if (p.ZwxLines.Days[line] <= 0) continue;
    const TDoubleArray& v = lines_[static_cast<size_t>(line)];
    // A line may hold fewer values than there are visible bars, or none.
    const int32_t end = std::min<int32_t>(EndIndex(), static_cast<int32_t>(v.size()));
    if (end - first < 1) continue;
    points.clear();
    for (int32_t b = first; b < end; ++b) {
      // X goes by place in the view: with first at 100, bar 103 is drawn in slot 3.
      points.push_back({BarCenterX(b - first), ValueToY(v[static_cast<size_t>(b)])});
    }
    c.SetPen({p.ZwxLines.Colors[line], PenWidth(p.ZwxLineBold, line), PenStyle::kSolid, PenMode::kCopy});
    c.Polyline(points);
  }
  // The pen goes back to its width before the lines.
  c.Restore();
}

std::string TStockCalculateZWX::GetTitle() { return "子午线"; }

void TStockCalculateZWX::GetDataTitles(int /*bar*/, TDataTitles& titles) { titles.clear(); }

void TStockCalculateZWX::GetLineTitles(int bar, TDataTitles& titles) {
  titles.clear();
  if (!HasBars()) return;
  const RDataRecord_ZBCS& p = IndicatorParams();
  for (int line = 0; line < kZwxLines; ++line) {
    const std::string name(ZwxLineName(line));
    std::string text;
    const TDoubleArray& v = lines_[static_cast<size_t>(line)];
    // A line that is off still takes its slot, with its name alone, so the other titles keep their
    // places.
    if (p.ZwxLines.Days[line] < 1) {
      text = name;
    } else {
      // A bar outside the line shows 0.00.
      const double value = bar >= 0 && static_cast<size_t>(bar) < v.size() ? v[static_cast<size_t>(bar)] : 0.0;
      text = conv::Format("%s %.2f ", {name, value});
    }
    titles.push_back({PadRight(text, 14), p.ZwxLines.Colors[line]});
  }
}

void TStockCalculateZWX::DrawCursorValues(int x) {
  TStockCalculate::DrawCursorValues(x);
  if (items_ != nullptr) items_->LineTitleStrip.DrawTitles(x);
}

void InstallZwxPane() {
  (void)RegisterPaneClass("TStockCalculateZWX",
                          [](TPaneHost& chart, int) { return std::make_unique<TStockCalculateZWX>(chart); });
}

}  // namespace qa::search
