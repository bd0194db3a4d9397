// The region-level pane TStockCalculateRegionLevel (48, " 域加级别"):
// candles over region bands (RegionColor inside a region, NotRegionColor
// outside), a triangle at the top of the plot where a high-safety rise
// (UpFontColor) or a high-risk fall (DownFontColor) begins, and an advice
// hint per bar shown through the chart's region-hint path. The levels come
// from the server: the level sections of the day records (history kind 5),
// and the region-level calculation request armed at every stock change.
// On minute periods the pane is a plain candle pane. GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "chart/StockCalculateKLineBase.h"

namespace qa {

// What the pane reads of a bar's level section.
struct TRegionLevelOfBar {
  bool has_data = false;  // the section's source byte is set
  int32_t flag = -1;      // at least 0 inside a region
  int32_t level = 0;      // 1..20
  int32_t stars = 0;
};
TRegionLevelOfBar RegionLevelOfBar(const RDataRecord_STK_DAY& day);

// The range of the region a bar belongs to, as FillRegionRanges carries it.
struct TRegionRange {
  int32_t start_date = 0;
  int32_t start_close = 0;
  int32_t highest = 0;
  int32_t lowest = 0;
  bool operator==(const TRegionRange&) const = default;
};
// One range per bar: each bar starts its own (its close and date); from the
// second bar on a rise kind (1, 2) takes the bar's high, a fall kind (3, 4)
// its low, and a bar of the same kind as the bar before carries the start
// over and widens the extremes.
std::vector<TRegionRange> FillRegionRanges(const TDayList& bars);

// The advice hint of a bar of level `level` with `stars`, whose bar before
// has level `prev_level`; `close` the bar's close (thousandths). `color`
// gets BuyColor for the rise kinds, SaleColor for the fall kinds, else 0.
std::string RegionHintText(int32_t level, int32_t prev_level, int32_t stars, const TRegionRange& range,
                           int32_t close, TColor buy, TColor sale, TColor& color);

class TStockCalculateRegionLevel : public TStockCalculateKLineBase {
 public:
  static constexpr int kMarkBand = 13;  // pixels kept free at the top of the plot
  explicit TStockCalculateRegionLevel(TPaneHost& chart);

  void SetStockCode(std::string_view code) override;
  void Calculate() override;
  bool HitRegionMark(int x, int y, int& bar) override;
  std::string GetTitle() override;
  void GetDataTitles(int bar, TDataTitles& titles) override;
  void DrawPriceBars() override;
  void ComputeScale() override;
  void GetRegionHint(int bar, int& kind, std::string& text) override;
  void GetRegionText(int x, int& kind, std::string& text, int& bar) override;
  // Levels are shown on every period but the minute ones.
  virtual bool RegionLevelsShown() const;
  // Runs before the ranges are filled; nothing here.
  virtual void PrepareRegionLevels() {}

  const std::vector<TRegionRange>& Ranges() const { return ranges_; }
  // Whether the last ComputeScale left room for the marks.
  bool MarksFit() const { return marks_fit_; }
  // Whether displayed bar `bar` starts a region mark (HighLevelKind changes).
  bool StartsRegion(int bar) const;

 private:
  std::vector<TRegionRange> ranges_;
  bool marks_fit_ = false;
};

void InstallRegionLevelPane();

}  // namespace qa
