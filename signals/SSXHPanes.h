// The life/death signal panes (73 " 新生死信号 ", 76 with "(多周期预测)"):
// candles with a picture under the first bar of each life signal and over
// the first bar of each death signal, chosen by the signal's code (kind and
// level), its divergence kind and, on a minute chart of pane 76, the forecast
// mask of the longer periods (signals/SSXHForecast.h). The pane asks for the
// longer periods' minute bars when its chart asks for data.
//
// GUI thread only, like every pane; the forecast's work item runs on the
// program's worker thread and touches nothing of the pane.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "signals/CalcSSXH.h"
#include "platform/gfx/Image.h"
#include "signals/MarkPanes.h"
#include "signals/SSXHForecast.h"

namespace qa {

class TStockCalculate_SSXH;

// The picture side of the pane: the per-bar records and the pictures.
class TSignalImage_SSXH {
 public:
  explicit TSignalImage_SSXH(TStockCalculate_SSXH& pane) : pane_(pane) {}
  virtual ~TSignalImage_SSXH();
  // CalcSSXH (DIF test, the default MACD) into the records and `kinds`.
  virtual void Compute(const TDayList& bars, TOutputList& work, SSXHMode mode, TSignalTypes_SSXH& kinds);
  virtual const TBitmap* Picture(int which, int bar, TSignalType_SSXH kind) = 0;
  const TDataRecords_SSXH_C& Records() const { return records_; }

 protected:
  TStockCalculate_SSXH& Pane() const { return pane_; }
  // The picture of a code, period mask and divergence kind (kept here).
  const TBitmap* PictureOf(uint8_t code, uint16_t mask, uint8_t divergence);

 private:
  TStockCalculate_SSXH& pane_;
  TDataRecords_SSXH_C records_;
  std::map<std::tuple<uint8_t, uint16_t, uint8_t>, std::unique_ptr<TBitmap>> pictures_;
};

class TSignalImage_SSXH_BASE : public TSignalImage_SSXH {
 public:
  using TSignalImage_SSXH::TSignalImage_SSXH;
  const TBitmap* Picture(int which, int bar, TSignalType_SSXH kind) override;
};

class TSignalImage_SSXH_DZQYC : public TSignalImage_SSXH {
 public:
  explicit TSignalImage_SSXH_DZQYC(TStockCalculate_SSXH& pane);
  ~TSignalImage_SSXH_DZQYC() override;
  const TBitmap* Picture(int which, int bar, TSignalType_SSXH kind) override;
  TSignalCalc_SSXH_DZQYC& Forecast() { return *forecast_; }

 private:
  std::unique_ptr<TSignalCalc_SSXH_DZQYC> forecast_;
};

class TStockCalculate_SSXH : public TStockCalculate_MMXH {
 public:
  TStockCalculate_SSXH(TPaneHost& chart, bool forecast);
  ~TStockCalculate_SSXH() override;

  // The candle pane's Calculate, then ComputeSignals with the chart's
  // last-bar mode (GetSSXHLastBarMode over the signal list).
  void Calculate() override;
  void RequestData(std::string_view code, int mode) override;
  std::string GetTitle() override;
  const TBitmap* MarkPicture(int which, int bar, TSignalType_SSXH kind) override;

  // The signals and records over the signal list (the ex-rights adjusted
  // period list) in last-bar mode `mode`; then the forecast on a minute
  // chart of pane 76. Calculate runs it; the ssxh command runs it with a
  // mode of its own. Nothing while the pane is not Enabled.
  void ComputeSignals(SSXHMode mode);
  // The list the signals are computed over (null without bars) and the
  // mode of the last ComputeSignals.
  const TDayList* SignalList() const { return SignalBars(); }
  SSXHMode LastBarMode() const { return mode_; }

  bool IsForecast() const { return forecast_; }
  TSignalImage_SSXH& Image() const { return *image_; }
  // The forecast, or null (pane 73).
  TSignalCalc_SSXH_DZQYC* Forecast() const;
  // The pane's state as the forecast compares it (no lists).
  void ForecastState(TCalcParam_SSXH_DZQ& state) const;
  // The state with the bar lists of the longer periods and the day list.
  bool PrepareForecast(TCalcParam_SSXH_DZQ& fresh) const;
  int32_t AdjustModeValue() const;

 private:
  bool forecast_;
  SSXHMode mode_ = kSSXHFinal;
  std::unique_ptr<TSignalImage_SSXH> image_;
};

// Registers the two panes, the mark panes of signals/MarkPanes.h and the
// panes of signals/UserSignalPanes.h (start-up).
void InstallSSXHPanes();

}  // namespace qa
