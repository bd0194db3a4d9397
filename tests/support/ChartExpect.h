// What the chart views must draw for a served market, computed here from the
// served values and the rules of the charts, apart from the charts' own code:
// where the intraday chart puts its price and average lines, and the moving
// averages of the candle pane's title. The headless and the live chart tours
// both read their pictures against these. Header only.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/SyntheticQuotes.h"

namespace qa::test {

// Half to even, as the charts round.
inline int RoundEven(double v) { return static_cast<int>(std::nearbyint(v)); }

// The intraday chart of one Shanghai or Shenzhen day in a chart control of
// width x height: its price area and value range (thousandths).
struct MinutePlot {
  int left = 0, top = 0, right = 0, bottom = 0;  // the price area
  double high = 0, low = 0, step = 0, point_width = 0;

  // The x of point i (09:30 is point 0, 13:00 point 121).
  int IndexToX(int i) const { return std::min(left + static_cast<int>((i + 1) * point_width), right - 1); }
  int PriceToY(double v) const { return step > 0 ? bottom - RoundEven((v - low) / step) : (top + bottom) / 2; }
};

// The average price (thousandths) of a tick: the day's amount over its volume.
inline double AveragePrice(const QuoteTick& t) {
  return t.volume > 0 ? static_cast<double>(t.amount) * 1000.0 / static_cast<double>(t.volume) : 0.0;
}

// The point index of a served minute m (0..239, its ticks at 09:30:xx for
// m = 0): the morning's minutes from point 0, the afternoon's from 13:00's
// point 121.
inline int PointOfMinute(int m) { return m < 120 ? m : m + 1; }

// The day's shape: its sections (vertical grid columns) and points, the
// range's first margin round the previous close, and the least range a
// grid row keeps (thousandths). Shanghai and Shenzhen by default; a code of
// another market has its sessions' sections and points and a thousandth a
// row.
struct MinuteDayShape {
  int sections = 8;
  int points = 242;
  double margin = 0.0005;
  double row_unit = 10.0;
};

// The benchmark index's line over a stock's minute chart: each index price
// as the stock's price of the same change from its previous close.
inline std::vector<double> BenchmarkLine(int32_t stock_prev_close, int32_t index_prev_close,
                                         const std::vector<QuoteTick>& index_trend) {
  std::vector<double> line;
  if (index_prev_close <= 0) return line;
  for (const QuoteTick& t : index_trend) {
    if (t.price <= 0) continue;
    const double pc = index_prev_close;
    line.push_back(((t.price - pc) / pc + 1) * stock_prev_close);
  }
  return line;
}

// `also`: the values of other lines drawn in the price area (the benchmark
// index's: BenchmarkLine), which widen the range as the prices do.
inline MinutePlot ExpectedMinutePlot(int width, int height, int32_t prev_close, const std::vector<QuoteTick>& trend,
                                     const MinuteDayShape& shape = {}, const std::vector<double>& also = {}) {
  constexpr int kTop = 20, kBottom = 22, kLeft = 70, kRight = 50;
  const int kSections = shape.sections, kPoints = shape.points;
  MinutePlot p;
  const int plot_height = std::max(0, height - kTop - kBottom);
  const int plot_width = std::max(0, width - kLeft - kRight) / kSections * kSections;
  const int share = plot_height * 2 / 3;
  int row = 60;
  int rows = RoundEven(static_cast<double>(share) / row);
  if (rows % 2 != 0) ++rows;
  if (rows > 0) row = RoundEven(static_cast<double>(share) / rows);
  rows = RoundEven(static_cast<double>(share) / row);
  if (rows % 2 != 0) ++rows;
  p.left = kLeft;
  p.top = kTop;
  p.right = kLeft + plot_width;
  p.bottom = kTop + row * rows;
  p.point_width = static_cast<double>(plot_width) / kPoints;
  // The range: the previous close with the shape's margin, widened to every
  // price and average, at least the row unit a grid row, symmetrical round
  // the previous close; a narrow one set again from the next margin up.
  const double pc = prev_close;
  double high = std::nearbyint(pc * (1 + shape.margin)), low = std::nearbyint(pc * (1 - shape.margin));
  for (const QuoteTick& t : trend) {
    for (double v : {static_cast<double>(t.price), AveragePrice(t)}) {
      if (v <= 0) continue;
      high = std::max(high, v);
      low = std::min(low, v);
    }
  }
  for (double v : also) {
    if (v <= 0) continue;
    high = std::max(high, v);
    low = std::min(low, v);
  }
  const int half_rows = RoundEven(static_cast<double>(p.bottom - p.top) / row) / 2;
  low = std::min(low, pc - shape.row_unit * half_rows);
  double e = std::max(std::fabs(high - pc), std::fabs(pc - low));
  high = pc + e;
  low = pc - e;
  const double r = high / pc - 1;
  if (r < 0.01) {
    const double m = r < 0.001 ? 0.001 : r < 0.002 ? 0.002 : r < 0.005 ? 0.005 : 0.01;
    high = std::nearbyint(pc * (1 + m));
    low = std::nearbyint(pc * (1 - m));
    e = std::max(std::fabs(high - pc), std::fabs(pc - low));
    high = pc + e;
    low = pc - e;
  }
  p.high = high;
  p.low = low;
  p.step = p.bottom > p.top ? (high - low) / (p.bottom - p.top) : 0;
  return p;
}

// The moving average of the closes of `n` bars ending at bar `last`
// (thousandths); 0 when there are fewer bars.
inline double MovingAverage(const std::vector<QuoteBar>& bars, size_t last, int n) {
  if (n <= 0 || last + 1 < static_cast<size_t>(n) || last >= bars.size()) return 0;
  double sum = 0;
  for (size_t i = last + 1 - static_cast<size_t>(n); i <= last; ++i) sum += bars[i].close;
  return sum / n;
}

// A price of thousandths as the charts write it ("%.2f").
inline std::string PriceText(double thousandths) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", thousandths / 1000.0);
  return text;
}

}  // namespace qa::test
