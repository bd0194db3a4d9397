// Three line-indicator panes of the maker's own:
//   - TStockCalculateRainbow (type 52): candles with the rainbow's UP and
//     DOWN lines (the means of six averages of the adjusted highs and lows,
//     windows 5, 8, 13, 21, 34, 55) and the band between them lightened in
//     the chart's bitmap;
//   - TStockCalculateZhuLiSanHu (type 53): main-force and hot-money columns
//     with the total and its average as lines;
//   - TStockCalculate_BGX (type 72): up to seven lines of the close minus
//     the close d - 1 bars before, with a zero line;
//   - TStockCalculateFy (type 54): the market's square and circle counts of
//     each bar's date from the day table of the square/circle statistics
//     (core/FyStats.h), which it asks the server to bring up to date.
// The first three compute from the displayed bars alone. GUI thread only, like every
// pane.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "chart/StockCalculate.h"
#include "core/FyStats.h"
#include "platform/gfx/Raster.h"

namespace qa {

// Lightens the pixels strictly between the segments (x0, up0)-(x1, up1) and
// (x0, down0)-(x1, down1), for the columns x0 .. x1 - 1 inside `clip`
// (device coordinates): each colour byte + 80, or 255 from 176 on. The
// segments' y are interpolated and rounded per column. The pixels are those
// of an opaque bitmap (an alpha byte of 255 stays 255).
void LightenBand(const TRasterAccess& raster, const TRect& clip, int x0, int up0, int down0, int x1, int up1,
                 int down1);
// One colour byte lightened.
constexpr uint8_t LightenByte(uint8_t b) { return b >= 176 ? 255 : static_cast<uint8_t>(b + 80); }

class TStockCalculateRainbow : public TStockCalculateEx {
 public:
  explicit TStockCalculateRainbow(TPaneHost& chart);
  void Calculate() override;
  std::string GetTitle() override;
  void GetDataTitles(int bar, TDataTitles& titles) override;
  void DrawCurves() override;
  void UpdateRange(int bar) override;
};

class TStockCalculateZhuLiSanHu : public TStockCalculateEx {
 public:
  explicit TStockCalculateZhuLiSanHu(TPaneHost& chart);
  void Calculate() override;
  std::string GetTitle() override;
  void GetDataTitles(int bar, TDataTitles& titles) override;
  void DrawCurves() override;
  void UpdateRange(int bar) override;
};

class TStockCalculate_BGX : public TStockCalculate {
 public:
  explicit TStockCalculate_BGX(TPaneHost& chart);
  void Calculate() override;
  std::string GetTitle() override;
  void GetDataTitles(int bar, TDataTitles& titles) override;
  void DrawCurves() override;
  void Layout() override;
  void UpdateRange(int bar) override;

  // Line n (0..6) at displayed bar i; 0 outside.
  double LineValue(int line, int bar) const;

  // The lines of closes `close` with the day counts `days` (a count of 0 or
  // less leaves its line empty).
  static void ComputeLines(const std::vector<int32_t>& close, const int32_t (&days)[7],
                           std::array<std::vector<double>, 7>& lines);

 private:
  std::array<std::vector<double>, 7> lines_;
};

class TStockCalculateFy : public TStockCalculateEx {
 public:
  explicit TStockCalculateFy(TPaneHost& chart);
  // The framework's, then a refresh of the statistics from the server when
  // one is due (at most one in five minutes, when connected).
  void SetStockCode(std::string_view code) override;
  void Calculate() override;
  std::string GetTitle() override;
  void GetDataTitles(int bar, TDataTitles& titles) override;
  void DrawCurves() override;
  void UpdateRange(int bar) override;

  // The statistics of displayed bar i (a zero record, date 0, when the
  // table has none for its date or i is outside).
  TFyStatRecord RecordAt(int bar) const;
  // Count n of a record: 1-5 the squares of levels 1-5, 6-10 the circles.
  static int CountOf(const TFyStatRecord& r, int n);

 private:
  std::vector<TFyStatRecord> records_;
};

// Registers the four pane classes with the signal subsystem (start-up).
void InstallLinePanes();

}  // namespace qa
