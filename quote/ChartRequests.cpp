/*
 * Works out which data a chart or strategy window lacks and hands matching requests to an
 * IChartRequestSink; no fetched data comes back from these calls. For charts, RequestPanesData
 * merges the panes' needs into one DataKindSet, then RequestKind compares each kind with the dates
 * noted on the shared TStock and drops what is already covered. The strategy routines ask the
 * DataManager caches instead, and send once NeedsRequest agrees. Past ticks depend on a hook kept
 * here, which has to be set before RequestPastDayTicks can skip stored days.
 */
#include "quote/ChartRequests.h"

#include <algorithm>
#include <bitset>
#include <optional>
#include <utility>
#include <vector>

#include "core/RecordTypes.h"
#include "core/Stock.h"
#include "core/StockCode.h"
#include "core/StockManager.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/SystemSections.h"
#include "platform/Clock.h"
#include "platform/Conventions.h"
#include "quote/DataManager.h"
#include "quote/GlobalAccessors.h"
#include "quote/ReplyCaches.h"
#include "core/HookCensus.h"

namespace qa {

// ---- pane kinds ---------------------------------------------------------------------------

int PaneDataKind(uint8_t pane_type, uint8_t period_class) {
  // Drops the flag bit so that flagged and plain panes share a case: 0x81 and 0x01 both give 1.
  const uint8_t x = pane_type & 0x7F;
  const uint8_t c = period_class;
  switch (x) {
    case 1: case 4:
      return c == 0 ? 2 : 1;
    case 11: case 12:
      return c == 0 ? 3 : 1;
    case 48:
      return 5;
    case 50: case 51: case 86:
      // Here week and month bars have kinds of their own (10 and 11); a period class above 2 falls
      // back to the day bars of kind 1.
      return c == 0 ? 6 : c == 1 ? 10 : c == 2 ? 11 : 1;
    case 55: case 56: case 57:
      return c == 0 ? 8 : 1;
    case 58:
      return c == 0 ? 9 : c == 1 ? 12 : c == 2 ? 13 : 1;
    case 63:
      return c == 0 ? 48 : 1;
    case 69: case 70: case 71:
      return c == 0 ? 64 : 1;
    default:
      return 1;
  }
}

DataKindSet PaneDataKinds(std::span<IChartPaneData* const> panes) {
  DataKindSet kinds;
  if (panes.empty()) return kinds;
  // Day bars are included for a non-empty list even if its entries are all null.
  kinds.set(1);
  for (const IChartPaneData* pane : panes) {
    if (pane == nullptr) continue;
    // The largest value PaneDataKind returns is 64, within the 80 bits; set() throws for a
    // position outside the set, so a new kind of 80 or more needs a wider DataKindSet.
    kinds.set(static_cast<size_t>(PaneDataKind(pane->PaneType(), pane->PeriodClass())));
    const uint8_t t = pane->PaneType();
    if (t == 1 || t == 4 || t == 11 || t == 12) kinds.set(4);
  }
  return kinds;
}

bool PaneNeedsMoreBars(const IChartPaneData* pane) {
  return pane != nullptr && pane->HasBars() && pane->BarCount() < pane->NeededBars();
}

// ---- history requests ------------------------------------------------------------------------

namespace {

bool PaneRequestsAllowed(IChartRequestSink& sink) {
  return sink.IsConnected() && GetSysConfig().GetSJGXSZ().GetGPSJBQ();
}

void RequestKind(IChartRequestSink& sink, int mode, TStock& stock, std::string_view code_text, int kind,
                 int32_t start_date, int32_t needed) {
  if (!sink.IsConnected()) return;
  const int32_t today = TodayYmd();
  // The first request of a new day discards yesterday's status. This must come before the status
  // is read below, or old dates would suppress today's refresh.
  if (stock.StatusDate() != today) {
    stock.SetStatusDate(today);
    stock.ResetKindStatus();
  }
  const TKindStatus status = stock.GetKindStatus(kind);
  const int32_t first = status.first_date, last = status.last_date;
  if (mode == 0) {
    // Both dates present means this kind already arrived today, so a refresh has nothing to ask.
    if (first > 0 && last > 0) return;
  } else if (!IsPrefixedCode(code_text)) {
    const auto& v = stock.ServerDataNotice().values;
    // Older history is worth asking for only if the server's notice starts before what is held:
    // v[0] = 20100104 with first = 20200102 passes, equal dates do not. Prefixed codes skip this
    // test.
    if (!(v[0] > 0 && v[1] > 0 && v[2] > 0 && last > 0 && v[0] < first)) return;
  }
  int32_t count = 0, from = 0, to = 0;
  switch (mode) {
    case 0:
      count = std::max(kMaxKLineNumber, needed);
      // Dates are compared as yyyymmdd numbers, so 1 lies before any real date and means "from the
      // beginning".
      from = 1;
      to = today;
      break;
    case 1: {
      if (kind != 1) return;
      count = kMaxKLineNumber;
      to = first;
      from = 1;
      const RDataRecord_STK_DAY* day = stock.FirstDay();
      // Stops when the stock already holds a day older than the status's first date, or holds no
      // days to extend.
      if (day == nullptr || first > day->key_date) return;
      break;
    }
    case 2: {
      count = 0;
      to = first;
      from = start_date;
      if (start_date >= first) return;
      bool any = false;
      // The visible start must be reached by a held day record. This also ends the -1 case of
      // FirstVisibleDate, since no record is dated that low.
      for (int i = stock.DayCount() - 1; i >= 0; --i) {
        if (stock.Days(i)->key_date <= start_date) {
          any = true;
          break;
        }
      }
      if (!any) return;
      break;
    }
    default:
      return;
  }
  sink.RequestDayData(sink.MainWindow(), code_text, kind, from, to, count);
}

// Returns the date one bar before the visible range, so with 100 bars and first visible 5 it is
// bar 4. At either end (0, or 99 and above) it takes the oldest bar, or the stock's first day if
// that is earlier; -1 without bars.
int32_t FirstVisibleDate(const IChartPaneData& pane, const TStock& stock) {
  if (!pane.HasBars() || pane.BarCount() == 0) return -1;
  const int n = pane.BarCount();
  const int v = pane.FirstVisibleBar();
  if (v >= 1 && v < n - 1) return pane.BarDate(v - 1);
  int32_t date = pane.BarDate(0);
  if (const RDataRecord_STK_DAY* day = stock.FirstDay(); day != nullptr && day->key_date < date) date = day->key_date;
  return date;
}

}  // namespace

void RequestPanesData(IChartRequestSink& sink, int mode, std::string_view code_text,
                      std::span<IChartPaneData* const> panes) {
  if (!PaneRequestsAllowed(sink) || panes.empty() || panes.front() == nullptr) return;
  TStock* stock = GetStockManager().FindStockByCode(code_text);
  if (stock == nullptr) return;
  const DataKindSet kinds = PaneDataKinds(panes);
  if (kinds.none()) return;
  const IChartPaneData& first_pane = *panes.front();
  // The first pane alone sets the bar count and the start date for the kinds of all panes.
  const int32_t needed = first_pane.NeededBars();
  const int32_t start_date = mode == 2 ? FirstVisibleDate(first_pane, *stock) : 0;
  for (size_t kind = 0; kind < kinds.size(); ++kind) {
    if (kinds.test(kind)) RequestKind(sink, mode, *stock, code_text, static_cast<int>(kind), start_date, needed);
  }
}

void RequestPaneData(IChartRequestSink& sink, int mode, std::string_view code_text, IChartPaneData* pane) {
  IChartPaneData* const one[] = {pane};
  RequestPanesData(sink, mode, code_text, one);
}

void RequestMinuteChart(IChartRequestSink& sink, std::string_view code_text, uint8_t period, bool need_more) {
  sink.RequestMinuteBarsSince(sink.MainWindow(), code_text, need_more, period);
}

void RequestSignalsForPanes(IChartRequestSink& sink, std::string_view code_text,
                            std::span<IChartPaneData* const> panes, bool need_more) {
  if (!sink.IsConnected() || panes.empty()) return;
  // Positions 0 to 103, matching the range test below, which keeps test() and set() from throwing.
  // The first pane of a type makes the request for the others.
  std::bitset<104> done;
  for (IChartPaneData* pane : panes) {
    if (pane == nullptr) continue;
    const uint8_t type = pane->PaneType();
    if (type <= 103) {
      if (done.test(type)) continue;
      done.set(type);
    }
    pane->RequestOwnData(code_text, need_more);
  }
}

// ---- past ticks ---------------------------------------------------------------------------------

namespace {
// A function-local static is built on first use, so the hook can be set or queried during static
// initialization whatever the file order.
std::function<bool(int32_t, int32_t)>& PastTicksHeld() {
  static std::function<bool(int32_t, int32_t)> hook;
  return hook;
}
}  // namespace

void SetPastTicksHeldHook(std::function<bool(int32_t code, int32_t date)> hook) { PastTicksHeld() = std::move(hook); }

void RequestPastDayTicks(IChartRequestSink& sink, TPastTickTarget* view, int32_t code, int32_t date, int32_t count) {
  if (!sink.IsConnected() || code <= 0 || date <= 0 || count <= 0) return;
  std::optional<TDateTime> day = conv::YmdToDate(date);
  if (!day) return;
  const auto& held = PastTicksHeld();
  int32_t n = 0;
  int32_t ymd = 0;
  do {
    // Steps back at least one day, then past Sunday (1) and Saturday (7), so n counts weekdays.
    do {
      *day = conv::IncDay(*day, -1);
    } while (conv::DayOfWeek(*day) == 1 || conv::DayOfWeek(*day) == 7);
    ymd = conv::DateToYmd(*day);
    // All count days are held, so nothing is sent.
    if (n >= count) return;
    ++n;
  } while (held && held(code, ymd));
  // Asks for the days left, starting at the newest one not held. With count 5 and the two newest
  // held, the loop stops at n = 3 and asks for 5 - 3 + 1 = 3 days back from that date.
  sink.RequestPastTicks(view, code, static_cast<int16_t>(count - n + 1), ymd);
}

// ---- quote with its index ---------------------------------------------------------------------

void RequestQuoteWithRelated(IChartRequestSink& sink, HWND window, std::string_view code_text, bool with_derived) {
  const std::string benchmark = BenchmarkIndexCodeText(code_text);
  if (benchmark.empty()) return;
  const std::string derived = DerivedIndexCodeText(benchmark);
  // A derived index equal to the stock itself is left out, or the same code would be requested
  // twice.
  const bool use_derived = with_derived && !derived.empty() && derived != code_text;
  if (use_derived) {
    const std::string a[] = {std::string(code_text)};
    const std::string b[] = {derived};
    sink.RequestRealTime(window, MergeUniqueStrings(a, b));
  }
  if (benchmark != code_text) sink.RequestMinuteTrendIfStale(window, benchmark);
  if (use_derived) sink.RequestMinuteTrend(window, derived);
}

// ---- strategy stock pools ---------------------------------------------------------------------

namespace {

// These values go to the sink as the request's kind, so they must keep their numbers.
enum : uint16_t { kListStrategies = 0, kListNetValues = 1, kListHoldings = 2, kListTrades = 3, kListIndexBars = 4 };
constexpr int32_t kTradesFrom = 20140101;

// yyyymmdd `years` earlier; 29 February falls back to the 28th.
int32_t YmdYearsBefore(int32_t ymd, int years) {
  const int32_t y = ymd / 10000 - years, md = ymd % 10000;
  const int32_t out = y * 10000 + md;
  if (conv::YmdToDate(out)) return out;
  // For 20240229 and one year, out is 20230229, which is no date; 229 / 100 * 100 + 28 gives 228,
  // hence 20230228.
  return y * 10000 + md / 100 * 100 + 28;
}

int32_t PlusDays(int32_t ymd, int days) {
  const std::optional<TDateTime> d = conv::YmdToDate(ymd);
  // An invalid date comes back unchanged.
  return d ? conv::DateToYmd(conv::IncDay(*d, days)) : ymd;
}

// The newest date of the strategy's information record, today when it is no
// valid date; nullopt without the record.
std::optional<int32_t> StrategyDate(int32_t key) {
  RDataRecords_CLGPC_XX record{};
  if (!DataManager().GetStockData_CLPGC_XX()->FindRecord(key, record)) return std::nullopt;
  const int32_t date = StrategyNewestDate(record);
  return conv::YmdToDate(date) ? date : TodayYmd();
}

}  // namespace

int32_t StrategyNewestDate(const RDataRecords_CLGPC_XX& record) {
  // Offset 34 counts from the start of the record, while data begins after id, so the size of id
  // is taken off.
  constexpr size_t kAt = 34 - sizeof(record.id);
  uint32_t v = 0;
  // Joins the bytes lowest first, independent of the host's byte order and alignment: E5 D6 34 01
  // gives 0x0134D6E5, which is 20240101.
  for (size_t i = 0; i < 4; ++i) v |= static_cast<uint32_t>(record.data[kAt + i]) << (8 * i);
  return static_cast<int32_t>(v);
}

void RequestStrategyPools(IChartRequestSink& sink, HWND window) {
  if (!sink.IsConnected()) return;
  TDataManager& manager = DataManager();
  if (manager.GetStockData_CLPGC_XX()->NeedsRequest()) {
    sink.RequestStrategyList(sink.MainWindow(), kListStrategies, 0, 0, 0);
  }
  if (manager.GetStockData_STK_RX_A()->NeedsRequest(kStrategyBenchmarkCode)) {
    const int32_t today = TodayYmd();
    sink.RequestStrategyList(window, kListIndexBars, kStrategyBenchmarkCode, YmdYearsBefore(today, 2), today);
  }
}

bool RequestStrategyHoldings(IChartRequestSink& sink, HWND window, int32_t key) {
  // The connection is tested first so that a call while offline does not use up the cache's one
  // request a second.
  if (!sink.IsConnected() || !DataManager().GetStockData_CLPGC_CG()->NeedsRequest(key)) return false;
  sink.RequestStrategyList(window, kListHoldings, key, 0, 0);
  return true;
}

bool RequestStrategyTrades(IChartRequestSink& sink, HWND window, int32_t key) {
  if (!sink.IsConnected()) return false;
  // The record is looked up first: a missing one must not use up the
  // cache's one request a second.
  const std::optional<int32_t> newest = StrategyDate(key);
  if (!newest || !DataManager().GetStockData_CLPGC_JY()->NeedsRequest(key)) return false;
  sink.RequestStrategyList(window, kListTrades, key, kTradesFrom, *newest);
  return true;
}

bool RequestStrategyNetValues(IChartRequestSink& sink, HWND window, int32_t key) {
  if (!sink.IsConnected()) return false;
  const std::optional<int32_t> newest = StrategyDate(key);
  if (!newest || !DataManager().GetStockData_CLPGC_JZ()->NeedsRequest(key)) return false;
  // Starts the day after the same date a year earlier, so the range is one year without an
  // overlapping day: newest 20240315 gives 20230316 to 20240315.
  sink.RequestStrategyList(window, kListNetValues, key, PlusDays(YmdYearsBefore(*newest, 1), 1), *newest);
  return true;
}

// ---- text helpers -------------------------------------------------------------------------------

std::string MergeUniqueStrings(std::span<const std::string> first, std::span<const std::string> second) {
  // Views into the callers' strings, which stay alive and unchanged for the whole call.
  std::vector<std::string_view> seen;
  std::string out;
  auto add = [&](const std::string& s) {
    if (s.empty() || std::find(seen.begin(), seen.end(), std::string_view(s)) != seen.end()) return;
    seen.push_back(s);
    // Empty texts were dropped above, so out is empty only before the first line and no stray
    // separator appears: {a, b} and {b, c} give a, b, c on three lines.
    if (!out.empty()) out += '\n';
    out += s;
  };
  for (const auto& s : first) add(s);
  for (const auto& s : second) add(s);
  return out;
}

std::string UniqueLines(std::span<const std::string> texts) { return MergeUniqueStrings(texts, {}); }

}  // namespace qa

// The hook slots of this file (see core/HookCensus.h).
namespace qa {
namespace {
// The variable exists so that its initializer registers the slot at program start; the lambda
// looks at the hook when called, so it reports the state at that moment.
[[maybe_unused]] const bool kHookSlotsOfChartRequests = RegisterHookSlots({
    {"PastTicksHeldHook", THookOwner::kStartUp, +[] { return static_cast<bool>(PastTicksHeld()); }, ""},
});
}  // namespace
}  // namespace qa
