// What the minute, multi-stock and list views ask of the quote server, as one
// interface: the chart requests (IChartRequestSink) plus the quote, tick,
// ranking and subscription requests of the views. The program's form goes
// through the quote service thread (MakeServiceViewRequests); tests record.
//
// Every request does nothing while the service thread is not connected.
// GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/Loop.h"
#include "quote/ChartRequests.h"

namespace qa {

class TStockServiceThread;

// What the views' wired panels (views/ViewWiring.h) ask on their own: the
// chart requests of the overview's tabs and of the multi-stock panels, and
// the overview's ticks.
class TViewWiringHost : public IChartRequestSink {
 public:
  // Ticks of the day; count -1 asks every tick.
  virtual void RequestTickDetail(HWND window, std::string_view code, int32_t count) = 0;
  // The market's stock counts by change range (the index views'
  // distribution panel reads the shared store the answer fills).
  virtual void RequestDistribution(HWND window) = 0;
};

class IViewRequests : public TViewWiringHost {
 public:
  // The real-time quote, the minute trend when asked, and the latest ticks.
  virtual void RequestStockQuote(HWND window, std::string_view code, bool with_trend) = 0;
  // Ends the real-time subscription (command 1631).
  virtual void ClearRealTime(HWND window) = 0;
  // One real-time list: codes one per line.
  virtual void RequestRealTimeList(HWND window, std::string_view codes) = 0;
  virtual void Request6XRanking(HWND window, int32_t kind, int32_t start, int32_t count) = 0;
  virtual void Request8XRanking(HWND window, int32_t kind) = 0;
  // A view that asked past days' ticks goes away: no answer may reach it.
  virtual void ForgetPastTickTarget(const TPastTickTarget* view) { (void)view; }
};

// The program's requests over a service thread (which must outlive them).
std::unique_ptr<IViewRequests> MakeServiceViewRequests(TStockServiceThread& thread);

}  // namespace qa
