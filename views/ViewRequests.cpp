/*
 * Carries out the views' data requests on the stock service thread. Some calls are passed
 * unchanged to a request sink built on that thread, while the others go to free request functions
 * or to the thread and its protocols. Nothing is returned to the view for a request; the window
 * handle or target it passes goes along with the call.
 */
#include "views/ViewRequests.h"

#include "quote/ListProtocols.h"
#include "quote/RealTimeProtocols.h"
#include "quote/StockProtocols.h"
#include "quote/StockServiceThread.h"
#include "quote/outside/ChartRequestSink.h"
#include "quote/outside/OtherMarket.h"

namespace qa {
namespace {

class ServiceViewRequests final : public IViewRequests {
 public:
  explicit ServiceViewRequests(TStockServiceThread& thread) : thread_(thread), sink_(thread) {}

  bool IsConnected() override { return sink_.IsConnected(); }
  HWND MainWindow() override { return sink_.MainWindow(); }
  void RequestDayData(HWND w, std::string_view code, int32_t kind, int32_t from, int32_t to, int32_t n) override {
    sink_.RequestDayData(w, code, kind, from, to, n);
  }
  void RequestMinuteBarsSince(HWND w, std::string_view code, bool more, uint8_t period) override {
    sink_.RequestMinuteBarsSince(w, code, more, period);
  }
  void RequestRealTime(HWND w, std::string_view codes) override { sink_.RequestRealTime(w, codes); }
  void RequestMinuteTrendIfStale(HWND w, std::string_view code) override { sink_.RequestMinuteTrendIfStale(w, code); }
  void RequestMinuteTrend(HWND w, std::string_view code) override { sink_.RequestMinuteTrend(w, code); }
  void RequestPastTicks(TPastTickTarget* view, int32_t code, int16_t days, int32_t date) override {
    sink_.RequestPastTicks(view, code, days, date);
  }
  void RequestStrategyList(HWND w, uint16_t kind, int32_t key, int32_t from, int32_t to) override {
    sink_.RequestStrategyList(w, kind, key, from, to);
  }
  void RequestStockQuote(HWND w, std::string_view code, bool with_trend) override {
    // The qa:: prefix is needed: inside the class the plain name finds the member function, which
    // hides the free function of the same name.
    qa::RequestStockQuote(thread_, w, code, with_trend);
  }
  void RequestTickDetail(HWND w, std::string_view code, int32_t count) override {
    qa::RequestTickDetail(thread_, w, code, count);
  }
  void RequestDistribution(HWND w) override {
    // Without a connection the request is dropped silently and not kept for later, so the view
    // must ask again.
    if (thread_.IsConnected()) thread_.Protocols().SLTJ_ZDF().RequestAll(w);
  }
  void ClearRealTime(HWND w) override {
    if (thread_.IsConnected()) thread_.ClearRealTime(w);
  }
  void RequestRealTimeList(HWND w, std::string_view codes) override { qa::RequestRealTimeList(thread_, w, codes); }
  void Request6XRanking(HWND w, int32_t kind, int32_t start, int32_t count) override {
    if (thread_.IsConnected()) thread_.Request6XRanking(w, kind, start, count);
  }
  void Request8XRanking(HWND w, int32_t kind) override {
    if (thread_.IsConnected()) thread_.Protocols().X8().Request(w, kind);
  }
  // Not tied to the connection, unlike the ranking requests: a view has to be forgotten even while
  // the thread is disconnected.
  void ForgetPastTickTarget(const TPastTickTarget* view) override { thread_.Protocols().HQ_STK().ForgetView(view); }

 private:
  TStockServiceThread& thread_;
  ServiceThreadRequestSink sink_;
};

}  // namespace

// The result holds a reference to the thread and does not own it, so the thread must outlive the
// returned object.
std::unique_ptr<IViewRequests> MakeServiceViewRequests(TStockServiceThread& thread) {
  return std::make_unique<ServiceViewRequests>(thread);
}

}  // namespace qa
