// A recording IViewRequests for the view tests: every request becomes one
// line "what args".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "views/ViewRequests.h"

namespace qa::test {

// Stands in for the quote server's request interface and sends nothing: the request methods format
// their arguments into text and pass it to Add, which appends it to lines in call order. A test
// clears lines, triggers a view, then searches lines directly or through With. Window handles are
// left out of the text except in RequestRealTimeList.
class RecordingViewRequests final : public IViewRequests {
 public:
  bool IsConnected() override { return connected; }
  HWND MainWindow() override { return 77; }
  // Only code and kind are kept, so a test cannot tell apart requests that differ in the other
  // numbers.
  void RequestDayData(HWND, std::string_view code, int32_t kind, int32_t, int32_t, int32_t) override {
    Add("day " + std::string(code) + " " + std::to_string(kind));
  }
  void RequestMinuteBarsSince(HWND, std::string_view code, bool, uint8_t) override {
    Add("minutebars " + std::string(code));
  }
  void RequestRealTime(HWND, std::string_view codes) override { Add("realtime " + std::string(codes)); }
  // Shares its beginning with the plain trend request; With("trend ") including the blank matches
  // only the latter.
  void RequestMinuteTrendIfStale(HWND, std::string_view code) override { Add("trend-if-stale " + std::string(code)); }
  void RequestMinuteTrend(HWND, std::string_view code) override { Add("trend " + std::string(code)); }
  // The line puts the date before the days, the reverse of the parameter order.
  void RequestPastTicks(TPastTickTarget*, int32_t code, int16_t days, int32_t date) override {
    Add("past " + std::to_string(code) + " " + std::to_string(date) + " " + std::to_string(days));
  }
  void RequestStrategyList(HWND, uint16_t, int32_t, int32_t, int32_t) override { Add("strategy"); }
  void RequestStockQuote(HWND, std::string_view code, bool with_trend) override {
    Add("quote " + std::string(code) + (with_trend ? " trend" : ""));
  }
  void RequestTickDetail(HWND, std::string_view code, int32_t count) override {
    Add("ticks " + std::string(code) + " " + std::to_string(count));
  }
  void RequestDistribution(HWND) override { Add("distribution"); }
  void ClearRealTime(HWND) override { Add("clear-realtime"); }
  void RequestRealTimeList(HWND w, std::string_view codes) override {
    std::string one(codes);
    // Line breaks between codes become commas to keep one request on one line: "600000\n000001"
    // for window 77 is recorded as "list 77 600000,000001".
    for (char& c : one) {
      if (c == '\n') c = ',';
    }
    Add("list " + std::to_string(w) + " " + one);
  }
  void Request6XRanking(HWND, int32_t kind, int32_t start, int32_t count) override {
    Add("rank6 " + std::to_string(kind) + " " + std::to_string(start) + " " + std::to_string(count));
  }
  void Request8XRanking(HWND, int32_t kind) override { Add("rank8 " + std::to_string(kind)); }

  // The lines starting with prefix.
  std::vector<std::string> With(std::string_view prefix) const {
    std::vector<std::string> out;
    for (const std::string& l : lines) {
      // Searching backwards from position 0 can match only at the start, so text further inside a
      // line does not count.
      if (l.rfind(prefix, 0) == 0) out.push_back(l);
    }
    return out;
  }

  // Tests set this to false to play an offline client; requests made anyway are still recorded.
  bool connected = true;
  std::vector<std::string> lines;

 private:
  void Add(std::string line) { lines.push_back(std::move(line)); }
};

}  // namespace qa::test
