// Candle panes that mark single bars from a per-bar signal array, and two
// line panes drawn over or beside them:
// - TStockCalculate_MMXH: the base of the mark panes. One mark per bar with a
//   signal (1 under the low, 2 over the high), as squares/circles (style 0),
//   arrows (style 1) or pictures (style 2). Marks are clipped to the pane
//   (its margins hold them).
// - TStockCalculate_TBT (pane 74, "推背神图"): arrows where the nine-count
//   sequence completes a run.
// - TStockCalculateMutiJ (pane 61, "乾坤线"): seven J lines of KDJ(N, 3, 3)
//   with J = 3K - 2D, N = 5, 9, 19, 36, 45, 51, 73, in the [QKX] colours.
// - TStockCalculate_QAQSTD (pane 78, " 澜岳趋势通道 "): candles with the
//   20-day trend channel, the rows between its UP and DOWN lines lightened
//   by white at constant alpha 80/255.
//
// GUI thread only, like every pane.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "chart/DxSignalMath.h"
#include "chart/StockCalculateKLineBase.h"
#include "core/Vocabulary.h"

namespace qa {

class TBitmap;

// How the mark panes draw a mark.
enum class TMarkStyle : uint8_t { kSquareCircle = 0, kArrow = 1, kPicture = 2 };

class TStockCalculate_MMXH : public TStockCalculateKLineBase {
 public:
  explicit TStockCalculate_MMXH(TPaneHost& chart);

  // Candles, then the marks of the visible bars while Enabled and showing.
  void DrawCurves() override;

  // The pane has bars.
  virtual bool Enabled() const;
  // SaleColor for kind 2, else BuyColor.
  virtual TColor MarkColor(int bar, TSignalType_SSXH kind) const;
  // The picture of a mark (which 0 the first, 1 the second); none here.
  virtual const TBitmap* MarkPicture(int which, int bar, TSignalType_SSXH kind);

  TMarkStyle MarkStyle = TMarkStyle::kSquareCircle;
  // One kind per displayed bar.
  TSignalTypes_SSXH& Signals() { return signals_; }
  const TSignalTypes_SSXH& Signals() const { return signals_; }

 protected:
  // The adjusted period list the signals are computed on (the displayed list
  // when the pane keeps no separate adjusted list).
  const TDayList* SignalBars() const;

 private:
  TSignalTypes_SSXH signals_;
};

class TStockCalculate_TBT : public TStockCalculate_MMXH {
 public:
  explicit TStockCalculate_TBT(TPaneHost& chart);
  void Calculate() override;
  std::string GetTitle() override;
};

// The day counts of the seven qian-kun lines.
inline constexpr std::array<int32_t, 7> kQkxDays = {5, 9, 19, 36, 45, 51, 73};

class TStockCalculateMutiJ : public TStockCalculateEx {
 public:
  explicit TStockCalculateMutiJ(TPaneHost& chart);
  void Calculate() override;
  std::string GetTitle() override;
  void GetDataTitles(int bar, TDataTitles& titles) override;
  double GetLineValue(int bar, int line) override;
  void DrawCurves() override;
  void UpdateRange(int bar) override;
};

class TStockCalculate_QAQSTD : public TStockCalculate {
 public:
  explicit TStockCalculate_QAQSTD(TPaneHost& chart);
  void Calculate() override;
  std::string GetTitle() override;
  void GetDataTitles(int bar, TDataTitles& titles) override;
  double GetLineValue(int bar, int line) override;
  void DrawCurves() override;
  void UpdateRange(int bar) override;

  const RDataRecords_QAQSTD& Channel() const { return channel_; }

 private:
  RDataRecords_QAQSTD channel_;
};

// One colour channel of white blended over `back` at alpha 80/255, rounded.
TColor BlendWhite80(TColor back);

// Registers the three panes (start-up).
void InstallMarkPanes();

}  // namespace qa
