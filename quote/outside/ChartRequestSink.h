// The chart-request sink of the program: the quote service thread, with the
// other-market router for day data, minute bars and trends.
// GUI thread only.
#pragma once

#include "quote/ChartRequests.h"

namespace qa {

class TStockServiceThread;

// The sink of the program: the quote service thread and the outside-market
// router.
class ServiceThreadRequestSink final : public IChartRequestSink {
 public:
  explicit ServiceThreadRequestSink(TStockServiceThread& thread) : thread_(thread) {}
  bool IsConnected() override;
  HWND MainWindow() override;
  void RequestDayData(HWND window, std::string_view code, int32_t kind, int32_t from, int32_t to,
                      int32_t count) override;
  void RequestMinuteBarsSince(HWND window, std::string_view code, bool need_more, uint8_t period) override;
  void RequestRealTime(HWND window, std::string_view codes) override;
  void RequestMinuteTrendIfStale(HWND window, std::string_view code) override;
  void RequestMinuteTrend(HWND window, std::string_view code) override;
  void RequestPastTicks(TPastTickTarget* view, int32_t code, int16_t days, int32_t date) override;
  void RequestStrategyList(HWND window, uint16_t kind, int32_t key, int32_t from, int32_t to) override;

 private:
  TStockServiceThread& thread_;
};

}  // namespace qa
