// Chart-data and quote requests: which data kinds the panes of a chart need,
// whether the stock already received each kind today, and the history
// requests that follow; the intraday helpers (past days' ticks, a stock with
// its benchmark index) and the strategy stock-pool lists of the result
// windows. Requests only queue work: replies come through the
// handlers and the charts re-read their stock later.
//
// The chart's panes are seen through IChartPaneData (chart/ChartPaneData.h
// wraps a chart control); requests leave through IChartRequestSink, which
// the service thread answers in the program (quote/outside/ChartRequestSink.h).
//
// GUI thread only.
#pragma once

#include <bitset>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "core/StockType.h"
#include "platform/Loop.h"

namespace qa {

class TPastTickTarget;
struct RDataRecords_CLGPC_XX;

// What a chart pane tells the request routines.
class IChartPaneData {
 public:
  virtual ~IChartPaneData() = default;
  // The pane factory's type code (the top bit is a flag).
  virtual uint8_t PaneType() const = 0;
  // 0 day, 1 week, 2 month bars; others.
  virtual uint8_t PeriodClass() const = 0;
  // Bars the pane's calculation needs.
  virtual int NeededBars() const = 0;
  // False when the pane has no bar list.
  virtual bool HasBars() const = 0;
  virtual int BarCount() const = 0;
  virtual int32_t BarDate(int index) const = 0;
  virtual int FirstVisibleBar() const = 0;
  // The pane's calculation asks for its own server data (minute charts).
  virtual void RequestOwnData(std::string_view code_text, bool need_more) = 0;
};

// Where the requests go.
class IChartRequestSink {
 public:
  virtual ~IChartRequestSink() = default;
  virtual bool IsConnected() = 0;
  virtual HWND MainWindow() = 0;
  // The day-data router: domestic codes to the history request, prefixed
  // codes (kinds 0 and 1 only) to the outside data library.
  virtual void RequestDayData(HWND window, std::string_view code, int32_t kind, int32_t from, int32_t to,
                              int32_t count) = 0;
  virtual void RequestMinuteBarsSince(HWND window, std::string_view code, bool need_more, uint8_t period) = 0;
  virtual void RequestRealTime(HWND window, std::string_view codes) = 0;
  virtual void RequestMinuteTrendIfStale(HWND window, std::string_view code) = 0;
  virtual void RequestMinuteTrend(HWND window, std::string_view code) = 0;
  virtual void RequestPastTicks(TPastTickTarget* view, int32_t code, int16_t days, int32_t date) = 0;
  // A strategy stock-pool list (frame 204): kind 0 the strategies, 1 net
  // values, 2 holdings, 3 trades, 4 index day bars; key, from-date, to-date.
  virtual void RequestStrategyList(HWND window, uint16_t kind, int32_t key, int32_t from, int32_t to) = 0;
};

using DataKindSet = std::bitset<80>;

// A mode-0 request asks at least kMaxKLineNumber bars (core/StockType.h).

// The data kind a pane of that type and period class needs.
int PaneDataKind(uint8_t pane_type, uint8_t period_class);
// {1} plus each pane's kind (and kind 4 for types 1, 4, 11, 12); empty for
// no panes.
DataKindSet PaneDataKinds(std::span<IChartPaneData* const> panes);

bool PaneNeedsMoreBars(const IChartPaneData* pane);

// mode 0 refresh, 1 more history (kind 1 only), 2 history back to the first
// visible bar. Nothing without a connection, with the "GPSJBQ" setting off,
// for an unknown stock or no panes.
void RequestPanesData(IChartRequestSink& sink, int mode, std::string_view code_text,
                      std::span<IChartPaneData* const> panes);
void RequestPaneData(IChartRequestSink& sink, int mode, std::string_view code_text, IChartPaneData* pane);

void RequestMinuteChart(IChartRequestSink& sink, std::string_view code_text, uint8_t period, bool need_more);
// Each pane type (up to 103) asks once; types above 103 always ask.
void RequestSignalsForPanes(IChartRequestSink& sink, std::string_view code_text,
                            std::span<IChartPaneData* const> panes, bool need_more);

// Whether the past-days tick store holds the ticks of (code, date); the
// tick-history cache registers it. Unregistered: nothing is held.
void SetPastTicksHeldHook(std::function<bool(int32_t code, int32_t date)> hook);
// Asks for the ticks of up to `count` trading days before `date` that the
// store does not hold yet.
void RequestPastDayTicks(IChartRequestSink& sink, TPastTickTarget* view, int32_t code, int32_t date, int32_t count);

void RequestQuoteWithRelated(IChartRequestSink& sink, HWND window, std::string_view code_text, bool with_derived);

// Strategy stock-pool lists. Each is asked only while the cache it fills is
// empty, at most once a second per cache and key, and only when connected.
// The strategies to the main window (all values 0), and the day bars of the
// index 399300 of the last two years to `window`.
void RequestStrategyPools(IChartRequestSink& sink, HWND window);
inline constexpr int32_t kStrategyBenchmarkCode = 399300;
// The holdings of the strategy `key`. True when asked.
bool RequestStrategyHoldings(IChartRequestSink& sink, HWND window, int32_t key);
// Its trades from 20140101 to the newest date of its information record
// (today when that is no valid date); nothing without the record.
bool RequestStrategyTrades(IChartRequestSink& sink, HWND window, int32_t key);
// Its net values of the year up to that newest date; nothing without the
// record.
bool RequestStrategyNetValues(IChartRequestSink& sink, HWND window, int32_t key);
// The newest net-value date of a strategy information record (bytes 34..37).
int32_t StrategyNewestDate(const RDataRecords_CLGPC_XX& record);

// One line per distinct non-empty text, first-seen order, "\n"-separated.
std::string MergeUniqueStrings(std::span<const std::string> first, std::span<const std::string> second);
std::string UniqueLines(std::span<const std::string> texts);

}  // namespace qa
