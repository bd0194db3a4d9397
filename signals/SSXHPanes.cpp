/*
 * Connects the signal calculation, its pictures and the multi-period forecast to one pane class.
 * Calculate picks the mode for the last bar, and ComputeSignals lets the image object fill the
 * signals and records before a minute chart starts its forecast. The forecast calls back into the
 * pane for its state and bar lists, and asks for a redraw when results arrive. Painting then looks
 * up the mask of each signal, so the signals need no recalculation.
 */
#include "signals/SSXHPanes.h"

#include <mutex>

#include "chart/ChartServices.h"
#include "chart/CreateStockCalculate.h"
#include "chart/SignalSubsystem.h"
#include "core/DayList.h"
#include "core/Globals.h"
#include "core/Log.h"
#include "core/Period.h"
#include "core/Stock.h"
#include "core/StockManager.h"
#include "platform/Clock.h"
#include "platform/Threads.h"
#include "quote/FrmImage.h"
#include "quote/StockServiceThread.h"
#include "quote/outside/OtherMarket.h"
#include "quote/outside/OtherMarketData.h"
#include "signals/UserSignalPanes.h"

namespace qa {
namespace {

constexpr int kSSXHMargin = 20;
// Serves two tests: RequestData asks for minute bars at 50 or fewer, and PrepareForecast loads a
// stock's data when it has fewer than 50 day bars.
constexpr int kFewMinuteBars = 50;

// A copy of `source`, ex-rights adjusted when the pane adjusts.
std::unique_ptr<TDayList> AdjustedCopy(const TDayList& source, int32_t adjust_mode) {
  // The worker needs bars of its own: the source belongs either to a temporary minute stock or to
  // one held by the stock manager.
  auto out = std::make_unique<TDayList>();
  if (adjust_mode != 0) {
    AdjustExRights(source, *out, true, adjust_mode == 1);
  } else {
    CopyDayRecords(source, *out, -1);
  }
  return out;
}

}  // namespace

// ---- pictures ---------------------------------------------------------------------------

TSignalImage_SSXH::~TSignalImage_SSXH() = default;

void TSignalImage_SSXH::Compute(const TDayList& bars, TOutputList& work, SSXHMode mode, TSignalTypes_SSXH& kinds) {
  (void)CalcSSXH(kSSXHDifTest, bars, work, mode, -1, -1, SSXHDefaultParams, records_, kinds);
}

// Pictures are fetched once per key and stay owned by the cache, so callers must not free them.
// Only the lowest bit of divergence selects the picture: 0 gives 1u << 0 = 1, and 1 gives 1u << 1
// = 2.
const TBitmap* TSignalImage_SSXH::PictureOf(uint8_t code, uint16_t mask, uint8_t divergence) {
  const auto key = std::make_tuple(code, mask, divergence);
  auto it = pictures_.find(key);
  if (it == pictures_.end()) {
    it = pictures_.emplace(key, GetFrmImage().GetSignalPicture(code, mask, 1u << (divergence & 1))).first;
  }
  return it->second.get();
}

const TBitmap* TSignalImage_SSXH_BASE::Picture(int which, int bar, TSignalType_SSXH kind) {
  if (which != 0 || bar < 0 || bar >= static_cast<int>(Records().size())) return nullptr;
  const RDataRecords_SSXH_C r = Records()[static_cast<size_t>(bar)];
  return PictureOf(SSXHSignalCode(kind, r.level), 0, r.kind);
}

TSignalImage_SSXH_DZQYC::TSignalImage_SSXH_DZQYC(TStockCalculate_SSXH& pane) : TSignalImage_SSXH(pane) {
  TStockCalculate_SSXH* p = &pane;
  // The pane is still under construction here, so its pointer is only stored. It stays valid for
  // the callbacks because the pane resets the image, and the forecast with it, in its own
  // destructor.
  forecast_ = std::make_unique<TSignalCalc_SSXH_DZQYC>(
      [p](TCalcParam_SSXH_DZQ& fresh) { return p->PrepareForecast(fresh); },
      [p](TCalcParam_SSXH_DZQ& state) { p->ForecastState(state); }, [p] { p->RedrawImage(); });
}

TSignalImage_SSXH_DZQYC::~TSignalImage_SSXH_DZQYC() = default;

const TBitmap* TSignalImage_SSXH_DZQYC::Picture(int which, int bar, TSignalType_SSXH kind) {
  if (which != 0 || bar < 0 || bar >= static_cast<int>(Records().size())) return nullptr;
  const RDataRecords_SSXH_C r = Records()[static_cast<size_t>(bar)];
  // Read at paint time, so a published result shows at the next redraw. A signal without a result
  // yet gets mask 0.
  const uint16_t mask =
      IsMinutePeriod(Pane().Period()) ? forecast_->Shown().Results.Mask(r.date, r.time) : uint16_t{0};
  return PictureOf(SSXHSignalCode(kind, r.level), mask, r.kind);
}

// ---- the pane ---------------------------------------------------------------------------------

TStockCalculate_SSXH::TStockCalculate_SSXH(TPaneHost& chart, bool forecast)
    : TStockCalculate_MMXH(chart), forecast_(forecast) {
  SetTopMargin(kSSXHMargin);
  SetBottomMargin(kSSXHMargin);
  MarkStyle = TMarkStyle::kPicture;
  if (forecast_) image_ = std::make_unique<TSignalImage_SSXH_DZQYC>(*this);
  else image_ = std::make_unique<TSignalImage_SSXH_BASE>(*this);
}

// The forecast's token goes first: it waits for a running calculation step.
TStockCalculate_SSXH::~TStockCalculate_SSXH() { image_.reset(); }

// Null for a pane without the forecast, which is how ComputeSignals knows not to start one.
TSignalCalc_SSXH_DZQYC* TStockCalculate_SSXH::Forecast() const {
  auto* f = dynamic_cast<TSignalImage_SSXH_DZQYC*>(image_.get());
  return f ? &f->Forecast() : nullptr;
}

// 0 means no adjustment, 1 direction 1, and 2 any other direction. Compare checks this value too,
// so switching the adjustment invalidates shown forecasts.
int32_t TStockCalculate_SSXH::AdjustModeValue() const {
  if (!Adjust()) return 0;
  return AdjustDirection() == 1 ? 1 : 2;
}

void TStockCalculate_SSXH::Calculate() {
  TStockCalculate_MMXH::Calculate();
  // Cleared before the early returns, so a disabled pane or one without bars keeps no old signals.
  Signals().clear();
  if (!Enabled()) return;
  const TDayList* bars = SignalBars();
  if (bars == nullptr) return;
  ComputeSignals(GetSSXHLastBarMode(Period(), CustomDays(), ChartRealtimeDate(), NowHns(), *bars));
}

void TStockCalculate_SSXH::ComputeSignals(SSXHMode mode) {
  Signals().clear();
  mode_ = mode;
  const TDayList* bars = Enabled() ? SignalBars() : nullptr;
  if (bars == nullptr) return;
  TOutputList& work = Output1();
  // The work buffer only grows, so it can be longer than the bar list.
  if (work.size() < bars->size()) work.resize(bars->size());
  image_->Compute(*bars, work, mode, Signals());
  if (TSignalCalc_SSXH_DZQYC* f = Forecast(); f != nullptr && IsMinutePeriod(Period())) {
    f->StartForecast(AdjustModeValue());
  }
}

// Signals and records must come from the same Compute call, since the forecast pairs them by index
// and refuses lists of different length.
void TStockCalculate_SSXH::ForecastState(TCalcParam_SSXH_DZQ& state) const {
  state.Code = StockCode();
  state.Period = Period();
  state.AdjustMode = AdjustModeValue();
  state.Params = SSXHDefaultParams;
  state.Kinds = Signals();
  state.Records = image_->Records();
}

bool TStockCalculate_SSXH::PrepareForecast(TCalcParam_SSXH_DZQ& fresh) const {
  ForecastState(fresh);
  const int32_t adjust = fresh.AdjustMode;
  try {
    for (uint8_t p : LongerMinutePeriods(Period())) {
      std::unique_ptr<TStock> minute = BuildMinuteStock(p, StockCode(), false);
      // A period without bars keeps a null list, which MaskOf treats as not agreeing.
      if (minute && minute->DayCount() > 0) fresh.Lists[p] = AdjustedCopy(minute->DayList(), adjust);
    }
    if (TStock* stock = GetStockManager().FindStockByCode(StockCode())) {
      if (stock->DayCount() < kFewMinuteBars) {
        std::lock_guard<CriticalSection> hold(GlobalDataLock());
        (void)stock->LoadAllData();
      }
      if (stock->DayCount() > 0) fresh.Lists[kPeriodDay] = AdjustedCopy(stock->DayList(), adjust);
    }
  } catch (const std::exception& e) {
    WriteLog(std::string("TSignalCalc_SSXH_DZQYC.Prepare出现错误：") + e.what());
    // On false StartForecast queues nothing, so a half-filled snapshot never reaches the worker.
    return false;
  }
  return true;
}

void TStockCalculate_SSXH::RequestData(std::string_view code, int mode) {
  if (!forecast_) return;
  TStockServiceThread* thread = OtherMarketServiceThread();
  if (thread == nullptr) return;
  for (uint8_t p : LongerMinutePeriods(Period())) {
    // A nonzero mode requests every longer period outright; mode 0 first counts the bars already
    // there and requests only the periods that are short.
    bool need = mode != 0;
    if (!need) {
      std::unique_ptr<TStock> minute = BuildMinuteStock(p, code, false);
      need = !minute || minute->DayCount() <= kFewMinuteBars;
    }
    if (need) RequestMinuteBarsSince(*thread, thread->DefaultWindow(), code, mode != 0, p);
  }
}

std::string TStockCalculate_SSXH::GetTitle() {
  return FullTitle(forecast_ ? " 新生死信号(多周期预测) " : " 新生死信号 ");
}

const TBitmap* TStockCalculate_SSXH::MarkPicture(int which, int bar, TSignalType_SSXH kind) {
  return image_->Picture(which, bar, kind);
}

void InstallSSXHPanes() {
  InstallMarkPanes();
  InstallUserSignalPanes();
  TSignalSubsystem s;
  s.PaneClasses = {
      {"TStockCalculate_SSXH",
       [](TPaneHost& chart, int argument) -> std::unique_ptr<TStockCalculate> {
         // One class name serves both panes; an argument of 1 selects the forecasting one.
         return std::make_unique<TStockCalculate_SSXH>(chart, argument == 1);
       }},
  };
  InstallSignalSubsystem(std::move(s));
}

}  // namespace qa
