// The classic oscillator panes: MACD, KDJ, RSI, WMS%, BOLL, OBV, price OBV
// and the energy value.
//
//   type  3  TStockCalculateMacd    DIF, DEA and the MACD histogram
//   type  6  TStockCalculateKDJ1    K, D, J with J = 3D - 2K
//   type  7  TStockCalculateKDJ2    K, D, J with J = 3K - 2D
//   type  8  TStockCalculateRSI1    RSI lines, plain form
//   type  9  TStockCalculateRSI2    RSI lines, smoothed form
//   type  5  TStockCalculateWMS     the raw stochastic value (0..100)
//   type 10  TStockCalculateBoll    price candles with the three bands
//   type 13  TStockCalculateOBV     on-balance volume
//   type 36  TStockCalculateMyOBV   price-weighted OBV
//   type 37  TStockCalculateEnergy  energy bars round a zero middle
//
// Each pane computes with the indicator math of chart/StockFunction.h in
// Calculate, from the parameters and colours of its indicator block copy:
// all but the energy pane run the kernels over the pane's bar columns
// (DisplayedColumns, taken once per data change) into flat lines
// (TStockCalculateEx::UseFlatLines); the energy pane keeps output records,
// whose shares decay as later bars are computed. Each pane draws lines as
// segments between the centres of neighbouring visible bars (the framework's
// DrawLineSeries, line numbers as GetLineValue takes them). Prices and price-valued results are in thousandths.
//
// GUI thread only, like every pane.
#pragma once

#include <string>

#include "chart/StockCalculate.h"

namespace qa {

// Colours fixed by the MACD pane.
inline constexpr TColor kMacdZeroLineColor = 0x8A8AFF;
inline constexpr TColor kMacdDifColor = 0xFFFFFF;  // white
inline constexpr TColor kMacdDeaColor = 0xFFFF;    // yellow
inline constexpr TColor kMacdUpBarColor = 0xFF;    // red
inline constexpr TColor kMacdDownBarColor = 0xFF00;
inline constexpr TColor kWmsLineColor = 0xFFFFFF;
inline constexpr TColor kObvLineColor = 0xFFFF;

// MACD (type 3): lines 0 DIF, 1 DEA, 2 BAR.
class TStockCalculateMacd : public TStockCalculateEx {
 public:
  explicit TStockCalculateMacd(TPaneHost& chart);
  void Calculate() override;
  std::string GetTitle() override;
  // Key date, "DIF  ", "MACD  " (the DEA) and "BAR  " with values / 1000.
  void GetDataTitles(int bar, TDataTitles& titles) override;
  double GetLineValue(int bar, int line) override;
  // Zero line, histogram, DIF, then DEA.
  void DrawCurves() override;
  void UpdateRange(int bar) override;
};

// What the two KDJ variants share: lines 0 K, 1 D, 2 J.
class TStockCalculateKDJ : public TStockCalculateEx {
 public:
  TStockCalculateKDJ(TPaneHost& chart, int variant);
  void Calculate() override;
  // Key date, then "K ", "D ", "J " with "%.2f" values.
  void GetDataTitles(int bar, TDataTitles& titles) override;
  double GetLineValue(int bar, int line) override;
  void DrawCurves() override;
  void UpdateRange(int bar) override;
  int Variant() const { return variant_; }

 private:
  int variant_;
};

class TStockCalculateKDJ1 : public TStockCalculateKDJ {
 public:
  explicit TStockCalculateKDJ1(TPaneHost& chart) : TStockCalculateKDJ(chart, 0) {}
  std::string GetTitle() override;
};

class TStockCalculateKDJ2 : public TStockCalculateKDJ {
 public:
  explicit TStockCalculateKDJ2(TPaneHost& chart) : TStockCalculateKDJ(chart, 1) {}
  std::string GetTitle() override;
};

// A pane with the fixed range 0..100 and grid lines at every fifth of the
// plot (20, 40, 60, 80).
class TStockCalculatePercentPane : public TStockCalculateEx {
 public:
  using TStockCalculateEx::TStockCalculateEx;
  void Layout() override;
  void ComputeRange() override;
};

// What the two RSI variants share: line i is Rsi[i] of the RsiLines set.
class TStockCalculateRSI : public TStockCalculatePercentPane {
 public:
  TStockCalculateRSI(TPaneHost& chart, bool smoothed);
  void Calculate() override;
  // "RSI<N> <value>" per line with a day count.
  void GetDataTitles(int bar, TDataTitles& titles) override;
  double GetLineValue(int bar, int line) override;
  void DrawCurves() override;
  bool Smoothed() const { return smoothed_; }

 private:
  bool smoothed_;
};

class TStockCalculateRSI1 : public TStockCalculateRSI {
 public:
  explicit TStockCalculateRSI1(TPaneHost& chart) : TStockCalculateRSI(chart, false) {}
  std::string GetTitle() override;
};

class TStockCalculateRSI2 : public TStockCalculateRSI {
 public:
  explicit TStockCalculateRSI2(TPaneHost& chart) : TStockCalculateRSI(chart, true) {}
  std::string GetTitle() override;
};

// WMS% (type 5): line 0 the raw stochastic value over WmsDays bars.
class TStockCalculateWMS : public TStockCalculatePercentPane {
 public:
  explicit TStockCalculateWMS(TPaneHost& chart) : TStockCalculatePercentPane(chart) { UseFlatLines(1); }
  void Calculate() override;
  std::string GetTitle() override;
  void GetDataTitles(int bar, TDataTitles& titles) override;
  double GetLineValue(int bar, int line) override;
  void DrawCurves() override;
};

// BOLL (type 10): candles with lines 0 MB, 1 UP, 2 DOWN.
class TStockCalculateBoll : public TStockCalculateEx {
 public:
  explicit TStockCalculateBoll(TPaneHost& chart);
  void Calculate() override;
  // The stock's name with period and adjustment.
  std::string GetTitle() override;
  // "MB ", "UP ", "DOWN " with the bands in the stock's price format.
  void GetDataTitles(int bar, TDataTitles& titles) override;
  double GetLineValue(int bar, int line) override;
  // Each visible bar's candle and the band segments from the bar before.
  void DrawCurves() override;
  void UpdateRange(int bar) override;
};

// OBV (type 13): line 0 Obv (the smoothed ObvAverage is computed, not drawn).
class TStockCalculateOBV : public TStockCalculateEx {
 public:
  explicit TStockCalculateOBV(TPaneHost& chart) : TStockCalculateEx(chart) { UseFlatLines(2); }
  void Calculate() override;
  std::string GetTitle() override;
  // Key date, then "值: " with Obv.
  void GetDataTitles(int bar, TDataTitles& titles) override;
  double GetLineValue(int bar, int line) override;
  void DrawCurves() override;
  void UpdateRange(int bar) override;
};

// Price OBV (type 36).
class TStockCalculateMyOBV : public TStockCalculateOBV {
 public:
  explicit TStockCalculateMyOBV(TPaneHost& chart) : TStockCalculateOBV(chart) {}
  void Calculate() override;
  std::string GetTitle() override;
};

// Energy (type 37): bars of Energy from the plot's middle; the range is
// symmetric round 0. Line 0 is Energy.
class TStockCalculateEnergy : public TStockCalculateEx {
 public:
  explicit TStockCalculateEnergy(TPaneHost& chart);
  void Calculate() override;
  std::string GetTitle() override;
  void GetDataTitles(int bar, TDataTitles& titles) override;
  double GetLineValue(int bar, int line) override;
  void DrawCurves() override;
  void UpdateRange(int bar) override;
  // The scanned range made symmetric: -m..m with m the larger of |max|
  // and |min|.
  void ComputeRange() override;
};

// Registers the panes above with the pane factory
// (chart/CreateStockCalculate.h). Start-up calls it once; idempotent.
void RegisterOscillatorPanes();

}  // namespace qa
