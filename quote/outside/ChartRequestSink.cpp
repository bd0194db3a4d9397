/*
 * Passes chart requests on to the service thread, keeping no state beyond a reference to it, so
 * the thread object must outlive the sink. Some calls go to the thread's own methods, some to free
 * functions that take the thread, and some to protocol objects reached through Protocols().
 */
#include "quote/outside/ChartRequestSink.h"

#include "quote/AllProtocols.h"
#include "quote/RealTimeProtocols.h"
#include "quote/StockProtocols.h"
#include "quote/StockServiceThread.h"
#include "quote/outside/OtherMarket.h"

namespace qa {

bool ServiceThreadRequestSink::IsConnected() { return thread_.IsConnected(); }
HWND ServiceThreadRequestSink::MainWindow() { return thread_.DefaultWindow(); }
void ServiceThreadRequestSink::RequestDayData(HWND window, std::string_view code, int32_t kind, int32_t from,
                                              int32_t to, int32_t count) {
  // The qa:: prefix is needed: inside the class the plain name finds this member, which hides the
  // free function of the same name.
  qa::RequestDayData(thread_, window, code, kind, from, to, count, false);
}
void ServiceThreadRequestSink::RequestMinuteBarsSince(HWND window, std::string_view code, bool need_more,
                                                      uint8_t period) {
  qa::RequestMinuteBarsSince(thread_, window, code, need_more, period);
}
void ServiceThreadRequestSink::RequestRealTime(HWND window, std::string_view codes) {
  thread_.RequestRealTime(window, codes);
}
void ServiceThreadRequestSink::RequestMinuteTrendIfStale(HWND window, std::string_view code) {
  thread_.SendTrendRequestIfStale(window, code);
}
void ServiceThreadRequestSink::RequestMinuteTrend(HWND window, std::string_view code) {
  qa::RequestMinuteTrend(thread_, window, code);
}
// Takes a view where the other requests take a window.
void ServiceThreadRequestSink::RequestPastTicks(TPastTickTarget* view, int32_t code, int16_t days, int32_t date) {
  thread_.Protocols().HQ_STK().RequestForView(view, code, days, date);
}
void ServiceThreadRequestSink::RequestStrategyList(HWND window, uint16_t kind, int32_t key, int32_t from,
                                                   int32_t to) {
  (void)thread_.Protocols().CLGPC().Request(window, kind, key, from, to);
}

}  // namespace qa
