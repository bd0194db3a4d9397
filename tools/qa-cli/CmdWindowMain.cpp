// window main [--code C] [--size WxH] [--dump [--boxes]] [--type TEXT] [--keys K,...]
//             [--menu-step PATH] [--click X,Y] [--dclick X,Y] [--hover X,Y] [--wheel X,Y:DELTA]
//             [--rdrag X1,Y1:X2,Y2]
//             [--settle MS] [--step-png PREFIX] [--step-dump PREFIX] (--png FILE | --live)
// Runs QaStock's main window in this process: one running copy per program
// folder, the main window on the quote service thread. When [Server]
// "AutoConnect" is set, the login dialog is answered with the stored account
// and the command waits (10 s at most) for the login answer; then --code's
// chart is shown, the window is rendered into the PNG and closed through
// its close path. Printed: the caption, the status text, the status panels,
// the view mode, the chart period, the current code, the other windows
// showing ("shown NAME "CAPTION""), every message box
// (caption, text, answer) and the PNG path; --dump adds the control tree, the
// menus and "place WHAT L T R B" lines (rectangles in the PNG's coordinates:
// the menu bar's items and their drop-down entries, the status bar's
// panels, the quote overview's tabs and shown graph ("overview/tab/CAPTION",
// "overview/graph"), an index column's rise/fall distribution
// ("distribution", with a line "distribution ROW COUNT LABEL" a row), the
// index strip's lines (with the parts they draw), a list's grid
// and first row (with its cells), the view, its chart area and its period
// bar's captions; with --menu the dialog and its named
// controls and tree nodes in the dialog's own coordinates) and the paint's
// texts ("text L T STRING"; with --boxes "textbox L T R B STRING", the
// whole extent of each text, to be held against the place it belongs to). --type and
// --keys run after the login, in the order given: --type types the
// characters of TEXT, --keys presses the keys named
// ("Enter", "Esc", "F5", "Alt+3", "Ctrl+F"...), --menu-step runs the main
// menu entry at PATH (as --menu's), --click X,Y clicks the left button at
// that point of the picture, --dclick X,Y double-clicks there, --hover X,Y
// rests the mouse there until a hint shows (at most the hint pause) and
// prints it ("hint CLASS L T R B TEXT", line ends as "|", or "hint none"),
// --wheel X,Y:DELTA turns the mouse wheel by DELTA at that point (120 a
// notch, below 0 towards the user; each wheel step is sent at least 150 ms
// after the one before, as a hand turns a wheel notch by notch, so that
// the program's one step per 150 ms takes each),
// --rdrag X1,Y1:X2,Y2 presses the right button at X1,Y1, moves to X2,Y2 with
// it held and releases it there (a chart's interval selection) and prints
// "popup-shown NAME" for a display-area popup menu the release opened (a
// --popup of that menu then picks its entry from the menu shown);
// after each "step" prints the
// view mode, the chart period, the current code and the code box (the mouse
// starts beside the window, so that the tool bars the settings auto-hide
// stay hidden until a step points at the menu bar). After the login, after
// each step but --type, after --popup's entry and before the picture the
// loop runs on until the program is quiet: the quote server's answers to the
// requests sent and the web services' answers (the login's token) are in and
// drawn, the views' pending reloads have run (WindowMainSettle; after
// --popup's entry a K-line chart first waits up to 8 s for the server's
// answers to every data kind its panes need, then reads its stock again).
// The wait has a limit computed from the requests' time-outs, after which a
// line on standard error names what had no answer and the picture shows what
// had come; --settle MS adds MS ms to that limit. --step-png PREFIX writes
// the window after each step as PREFIX-N.png, --step-dump PREFIX writes the
// state after each step as --dump prints it (the status panels, the view
// mode, the places and the paint's texts) into PREFIX-N.txt, with its
// picture PREFIX-N.png. A list's
// places add "rows N" and its header ("grid/header", a line "header" with
// the captions); the eight-list ranking's nine grids are "rank8/I" (their
// titles "rank8/I/title", lines "rank8 I rows N" ...). The close
// answers the exit confirmation with "继续退出". --popup MENU/PATH then picks
// an entry of one of the window's popup menus (the menu's name, then the
// captions without "&" down to the entry), as the user's pick would; with
// --dump the menu's entries are "place popup/CAPTION ..." in its window's
// coordinates, and those of each submenu on the path "place
// popup/SUBMENU/CAPTION ..." in the same coordinates.
// --menu PATH (captions without "&", joined by "/") runs that entry of the
// main menu last; a dialog it opens is rendered over the main window into
// the PNG and closed with Cancel; a window it shows (not modal) is drawn
// there once the program is quiet, with --dump its places and texts (and the
// rows of its owner-drawn lists, every column: "tree NAME row I ...", and its
// axis charts' plots: "chart NAME plot ..."). With --set
// NAME=TEXT and --click NAME|CAPTION (after --menu; a --click that is no
// "X,Y") the dialog takes
// them instead, in order, as the user's entries and clicks would (--events
// FILE adds such steps from a file, one "set NAME=TEXT" or "click
// NAME|CAPTION" a line, "move NAME X,Y" moving the mouse over the control
// at its own point, "file PATH" answering its next file dialog,
// "wait close" running until it has closed, "dialog NAME" after a step up to
// a line "end" answering the modal dialog that step opens (its name or
// caption NAME) with the steps between; an edit,
// combo box or date picker takes the text, a check box or radio button
// "1"/"0", a radio group an item's text or index; a click presses a button,
// toggles a check box or a tree node, or shows a page), is cancelled when
// they leave it open, and a search it starts runs to its end before the
// main window is drawn into the PNG; a line "list CODE ..." gives the codes
// of the list view's rows then. --live shows the window on the desktop
// instead, until the user closes it. When the entry opens no dialog but
// shows a window, that window takes the --set and --click steps once the
// program is quiet, before it is drawn.

#include "tools/qa-cli/CmdWindowMain.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/Globals.h"
#include "app/LoginFrm.h"
#include "app/MainFrm.h"
#include "app/MainRun.h"
#include "app/Shutdown.h"
#include "app/SingleRun.h"
#include "chart/StockCalculate.h"
#include "chart/StockImage.h"
#include "core/Log.h"
#include "core/Stock.h"
#include "core/StockManager.h"
#include "core/StockPlate.h"
#include "core/ThreadManager.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/SystemSections.h"
#include "platform/Clock.h"
#include "platform/Conventions.h"
#include "platform/Loop.h"
#include "platform/gfx/Application.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/CairoCanvas.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/ComCtrls.h"
#include "platform/gfx/Control.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Edits.h"
#include "platform/gfx/Form.h"
#include "platform/gfx/ListControls.h"
#include "platform/gfx/Menus.h"
#include "platform/gfx/Screen.h"
#include "platform/gfx/StdControls.h"
#include "platform/gfx/TreeView.h"
#include "platform/gfx/VirtualDrawTree.h"
#include "quote/ConnectionController.h"
#include "quote/GlobalAccessors.h"
#include "quote/HintCommand.h"
#include "quote/QuoteStores.h"
#include "quote/StockServiceThread.h"
#include "quote/outside/OtherMarketData.h"
#include "results/FrmDX_QS_RS.h"
#include "results/PoolRequest.h"
#include "tools/qa-cli/Cli.h"
#include "tools/qa-cli/GuiScript.h"
#include "views/BaseView.h"
#include "views/GridEngine.h"
#include "views/ImageView.h"
#include "views/KlinePanelSchedule.h"
#include "views/MinuteGraphs.h"
#include "views/MinuteOverlays.h"
#include "views/MinuteView.h"
#include "views/RealTimeGrid.h"
#include "views/SidePanel.h"
#include "views/StockGraph.h"
#include "views/StockGraphFxtx.h"
#include "views/StockGridView.h"
#include "views/TextListView.h"
#include "web/HttpPool.h"
#include "web/WebInstall.h"

namespace qa::cli {
namespace {

constexpr int64_t kWindowMainLoginWaitMs = 10000;
constexpr int64_t kWindowMainPollMs = 20;
// The longest wait for the window's own first ticks (the tool bars' first
// tick, a code's debounce, a chart's re-read): far above their intervals,
// reached only if a tick never comes.
constexpr int64_t kWindowMainTickWaitMs = 5000;
// The settle's limits (WindowMainSettle): how long the quote server may go
// without answering any of the requests that wait for it (as long as the
// login's answer may take), and the longest settle while no web request runs.
constexpr int64_t kWindowMainAnswerWaitMs = 10000;
constexpr int64_t kWindowMainSettleCapMs = 60000;
// The quote line's request of the signal hint table.
constexpr int kFrameHintTable = 208;

bool ParseWindowMainSize(const std::string& text, int& w, int& h) {
  const size_t x = text.find('x');
  if (x == std::string::npos) return false;
  const char* b = text.data();
  auto r1 = std::from_chars(b, b + x, w);
  auto r2 = std::from_chars(b + x + 1, b + text.size(), h);
  return r1.ec == std::errc() && r1.ptr == b + x && r2.ec == std::errc() && r2.ptr == b + text.size() && w >= 900 &&
         w <= 10000 && h >= 700 && h <= 10000;
}

// "X,Y" with two numbers not below 0.
bool ParsePoint(const std::string& v, int& x, int& y) {
  const size_t comma = v.find(',');
  if (comma == std::string::npos) return false;
  const char* b = v.data();
  const char* e = b + v.size();
  const auto rx = std::from_chars(b, b + comma, x);
  const auto ry = std::from_chars(b + comma + 1, e, y);
  return rx.ec == std::errc() && rx.ptr == b + comma && ry.ec == std::errc() && ry.ptr == e && x >= 0 && y >= 0;
}

// --type TEXT / --keys K,... at args[i]; false when args[i] is neither. A
// key list with an unknown name sets ok to false.
bool ParseWindowMainKeyOption(CliArgs args, size_t& i, std::vector<WindowMainKeyStep>& steps, bool& ok) {
  const std::string& a = args[i];
  if ((a != "--type" && a != "--keys" && a != "--menu-step" && a != "--click" && a != "--hover" && a != "--dclick" &&
       a != "--rdrag" && a != "--wheel") ||
      i + 1 >= args.size())
    return false;
  const std::string& value = args[++i];
  if (a == "--wheel") {
    // X,Y:DELTA
    WindowMainKeyStep step;
    step.click = true;
    step.wheel = true;
    step.text = value;
    const size_t colon = value.find(':');
    const char* e = value.data() + value.size();
    const char* d = colon == std::string::npos ? e : value.data() + colon + 1;
    const auto rd = std::from_chars(d, e, step.wheel_delta);
    ok = colon != std::string::npos && ParsePoint(value.substr(0, colon), step.x, step.y) && rd.ec == std::errc() &&
         rd.ptr == e && step.wheel_delta != 0;
    steps.push_back(step);
    return true;
  }
  if (a == "--rdrag") {
    // X1,Y1:X2,Y2
    WindowMainKeyStep step;
    step.click = true;
    step.right_drag = true;
    step.text = value;
    const size_t colon = value.find(':');
    ok = colon != std::string::npos && ParsePoint(value.substr(0, colon), step.x, step.y) &&
         ParsePoint(value.substr(colon + 1), step.x2, step.y2);
    steps.push_back(step);
    return true;
  }
  if (a == "--click" || a == "--hover" || a == "--dclick") {
    WindowMainKeyStep step;
    step.click = true;
    step.hover = a == "--hover";
    step.double_click = a == "--dclick";
    step.text = value;
    const size_t comma = value.find(',');
    const char* b = value.data();
    const char* e = b + value.size();
    const auto rx = std::from_chars(b, comma == std::string::npos ? e : b + comma, step.x);
    const auto ry =
        comma == std::string::npos ? std::from_chars(e, e, step.y) : std::from_chars(b + comma + 1, e, step.y);
    ok = comma != std::string::npos && rx.ec == std::errc() && rx.ptr == b + comma && ry.ec == std::errc() &&
         ry.ptr == e && step.x >= 0 && step.y >= 0;
    steps.push_back(step);
    return true;
  }
  if (a == "--type") {
    steps.push_back({true, false, value});
    return true;
  }
  if (a == "--menu-step") {
    steps.push_back({false, true, value});
    return true;
  }
  size_t start = 0;
  while (start <= value.size()) {
    const size_t comma = value.find(',', start);
    const std::string name = value.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    uint16_t key = 0;
    uint8_t shift = 0;
    char32_t ch = 0;
    if (name.empty() || !ParseKeyName(name, &key, &shift, &ch)) {
      ok = false;
      return true;
    }
    steps.push_back({false, false, name});
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return true;
}

// The quote server's count of the requests it left unanswered (Cli.h).
RequestsLeftUnanswered g_requests_left_unanswered = nullptr;

// Whether a shown multi-pane K-line panel under the control (a multi-stock
// view's, the quote overview's) waits for one of its one-shot timers: the
// re-read of a stock with few local bars, merged requests, the reload after
// arrivals or after quote changes.
bool FxtxTimerPending(TControl& c) {
  if (!c.Visible()) return false;
  if (auto* panel = dynamic_cast<TStockGraph_FXTX*>(&c)) {
    return panel->FileReadItem().Timer().Enabled() || panel->RequestItem().Timer().Enabled() ||
           panel->QuoteRefreshItem().ArrivalRefresh().Timer().Enabled() ||
           panel->QuoteRefreshItem().Timer().Enabled();
  }
  auto* host = dynamic_cast<TWinControl*>(&c);
  for (int i = 0; host != nullptr && i < host->ControlCount(); ++i) {
    if (FxtxTimerPending(*host->Controls(i))) return true;
  }
  return false;
}

// Whether a side-panel title under the graph holds back a refill of its
// signal hints (it comes, with a repaint, when its 500 ms are over).
bool TitleHintsPending(const TBaseStockGraph* graph) {
  if (const auto* title = dynamic_cast<const TStockGraph_Title_TS*>(graph)) return title->HintsRefreshPending();
  const auto* composite = dynamic_cast<const TCompositeStockGraph*>(graph);
  if (composite == nullptr) return false;
  for (const TBaseStockGraph* child : composite->Children()) {
    if (TitleHintsPending(child)) return true;
  }
  return false;
}

// The settle: after the login, after each step but --type, after --popup's
// entry and before the picture, the loop runs until the program is quiet:
// nothing is posted or queued to the loop; the quote line has acted on every
// queued command and has the answer to every request the step sent (but
// those the server left unanswered, when it can tell, the heartbeat and
// the real-time list's clear, which are never answered, and the signal hint
// table's while the program holds one, which only a newer table answers; a
// request left unanswered before the step holds no later step), and so has the
// other-market provider; no token or stock-pool request of the web services
// is running or has its answer unhandled; no shown region list is loading;
// and no view's one-shot timer whose tick changes the picture is pending (a
// code's debounce, a list's held-back quote request, a chart's re-read, its
// merged requests, its reload after arrivals and after quote changes, a
// side-panel title's held-back refill of its signal hints). The
// condition must still hold after the loop has pumped until idle, so that an
// answer that asks for more is seen.
// The wait is bounded (WindowMainSettle::Expired): a server that has
// stopped answering costs the settle 10 s, then a line on standard error
// names what was still awaited and the picture shows what had come.
// --settle MS adds MS to every limit. With QA_CLI_SETTLE_TRACE set, each
// settle prints its time to standard error.
// The system clock that a settle moves on: while the program waits for
// nothing but its own timers (a chart's reload two seconds after a quote, a
// code's debounce, a data request's second of delay), the settle moves the
// clock, steady and market time alike, to the next tick instead of waiting
// for it.
// A system clock set to another moment (SystemClock's shift) keeps its shift.
class WindowMainSettleClock final : public Clock {
 public:
  explicit WindowMainSettleClock(TDateTime shift_days) : system_(shift_days) {}
  TDateTime MarketNow() const override {
    return system_.MarketNow() + static_cast<double>(skipped_.load(std::memory_order_relaxed)) / 86400000.0;
  }
  int64_t SteadyMs() const override { return system_.SteadyMs() + skipped_.load(std::memory_order_relaxed); }
  void SleepMs(int64_t ms) override { system_.SleepMs(ms); }
  void Skip(int64_t ms) { skipped_.fetch_add(ms, std::memory_order_relaxed); }

 private:
  SystemClock system_;
  std::atomic<int64_t> skipped_{0};
};

class WindowMainSettle {
 public:
  using Counts = std::array<uint64_t, 256>;

  // left_at_start, provider_at_start: LeftUnanswered() and
  // ProviderOutstanding() before the program's first request.
  // clock: the installed clock when the settle may move it on (nullptr:
  // the settle waits in real time). extra_ms: --settle's MS. err: where
  // a settle that reached its limit says so.
  WindowMainSettle(MessageLoop& loop, app::TMainFrm& frm, int64_t extra_ms, const Counts& left_at_start,
                   int64_t provider_at_start, WindowMainSettleClock* clock, std::ostream& err)
      : loop_(loop),
        frm_(frm),
        clock_(clock),
        err_(err),
        extra_ms_(extra_ms),
        trace_(std::getenv("QA_CLI_SETTLE_TRACE") != nullptr),
        left_(left_at_start),
        provider_(provider_at_start) {}

  // The server's count of the requests it left unanswered, by command byte
  // (zeros when it cannot tell).
  static Counts LeftUnanswered() {
    Counts counts{};
    for (int f = 0; f < 256 && g_requests_left_unanswered != nullptr; ++f) {
      counts[static_cast<size_t>(f)] = g_requests_left_unanswered(static_cast<uint8_t>(f));
    }
    return counts;
  }

  // The other-market provider's requests not yet answered through its
  // callback.
  static int64_t ProviderOutstanding() {
    const TOtherMarketCallbackCounts c = OtherMarketCallbackCounts();
    return c.requested - c.received;
  }

  // Work items queued or running on the program's worker threads (the
  // life/death pane's forecast, a region list's caches): their results come
  // back as messages.
  static bool WorkersBusy() {
    const TThreadManager_XM& workers = GetThreadManager();
    for (int i = 0; i < workers.ThreadCount(); ++i) {
      const TThreadEx_XM* worker = workers.GetThread(i);
      // Queued, then running: an item taken between the two looks is running.
      if (worker != nullptr && (worker->QueueCount() > 0 || worker->Busy())) return true;
    }
    return false;
  }

  // The web services' requests whose answers are not handled yet: the
  // login's token request and the stock-pool requests.
  static bool WebPending() { return web::PendingTokenRequests() != 0 || results::PendingPoolRequests() != 0; }

  // Whether the wait has reached its limit after `spent` ms, the last
  // `silent` of them without an answer from the quote server to any request
  // waiting for one (on the settle clock; --settle's MS added to each
  // limit). While a web request runs: not before its own time-outs have
  // passed (the pool's connect and then read time-out, and a second; it ends
  // by then with its answer or its failure). Else after 60 s in all, or
  // after 10 s in which the quote server answered none of the requests
  // waiting for it: the program has no time-out of its own for them, and a
  // server that goes on answering, however slowly, is waited for. A server
  // that tells which requests it leaves unanswered (a test's, in this
  // process) is waited for without the 10 s: its silence is its work, on a
  // machine as loaded as may be.
  bool Expired(int64_t spent, int64_t silent) const {
    if (WebPending()) {
      const web::TQaHttpPoolOptions& http = web::HttpPool().Options();
      if (spent < http.connect_timeout_ms + http.read_timeout_ms + 1000 + extra_ms_) return false;
    }
    if (spent >= kWindowMainSettleCapMs + extra_ms_) return true;
    return g_requests_left_unanswered == nullptr && silent >= kWindowMainAnswerWaitMs + extra_ms_;
  }

  void Run() {
    const int64_t start = GetClock().SteadyMs();
    // The last moment the quote server answered a request that waited for
    // it, or had none waiting.
    int64_t heard = start;
    std::array<int64_t, 256> waiting_before{}, waiting_now{};
    (void)QuoteWaiting(waiting_before);
    const auto expired = [&] {
      const int64_t now = GetClock().SteadyMs();
      const int64_t waiting = QuoteWaiting(waiting_now);
      bool answered = waiting == 0;
      for (size_t f = 0; f < waiting_now.size() && !answered; ++f) answered = waiting_now[f] < waiting_before[f];
      if (answered) heard = now;
      waiting_before = waiting_now;
      return Expired(now - start, now - heard);
    };
    bool quiet = false;
    std::string traced;  // the reasons last traced
    while (!quiet && !expired()) {
      (void)WindowMainRunUntil(loop_, kWindowMainSettleCapMs, [&] {
        if (trace_) {
          std::string why = Busy();
          if (why != traced) {
            std::fprintf(stderr, "settle %lld ms: waiting for%s\n",
                         static_cast<long long>(GetClock().SteadyMs() - start), why.empty() ? " nothing" : why.c_str());
            traced = std::move(why);
          }
        }
        if (Quiet() || expired()) return true;
        SkipToTheNextTick();
        return false;
      });
      loop_.PumpUntilIdle();
      quiet = Quiet();
    }
    const int64_t took = GetClock().SteadyMs() - start;
    if (trace_) std::fprintf(stderr, "settle %lld ms\n", static_cast<long long>(took));
    if (!quiet) {
      err_ << "qa-cli: still waiting after " << took << " ms for:" << Busy()
           << " (drawn with what had come)\n";
    }
    Snapshot();
  }

 private:
  // Requests no server answers: the line's heartbeat and the real-time
  // list's clear.
  static bool NeverAnswered(int frame) { return frame == kFrameHeartbeat || frame == 23; }

  // Whether an answer to a request with the byte is owed. The signal hint
  // table's request (208) asks for a table newer than the one held: the
  // server answers only when it has a newer one, and a server without a
  // table answers a program without one nothing either.
  static bool Owed(int frame) { return !NeverAnswered(frame) && frame != kFrameHintTable; }

  // Which reasons Busy gives: the first, every one, or the first that is
  // not a view's timer.
  enum class Reasons { kFirst, kAll, kNotViewTimers };

  bool Quiet() const { return Busy(Reasons::kFirst).empty(); }

  // With nothing queued and only the views' timers keeping the program
  // busy (no request unanswered, no worker computing), the clock moves on
  // to the loop's next tick, which the loop then runs at once.
  void SkipToTheNextTick() {
    if (clock_ == nullptr || !Busy(Reasons::kNotViewTimers).empty()) return;
    const int64_t due = loop_.NextTimerDueMs(), now = GetClock().SteadyMs();
    if (due > now) clock_->Skip(due - now);
  }

  // Requests with the byte sent since the last settle and not answered,
  // less those the server has left unanswered since.
  int64_t Outstanding(const TStockServiceThread& line, int f) const {
    const size_t i = static_cast<size_t>(f);
    int64_t n = static_cast<int64_t>(line.UnansweredFrames(static_cast<uint8_t>(f))) - sent_[i];
    if (g_requests_left_unanswered != nullptr) {
      n -= static_cast<int64_t>(g_requests_left_unanswered(static_cast<uint8_t>(f)) - left_[i]);
    }
    return n;
  }

  // The quote line's requests that wait for an answer (Outstanding, by
  // command byte, into by_frame), with its commands not yet sent: their sum.
  int64_t QuoteWaiting(std::array<int64_t, 256>& by_frame) const {
    by_frame.fill(0);
    const TStockServiceThread* line = frm_.ServiceThread();
    if (line == nullptr) return 0;
    int64_t total = static_cast<int64_t>(line->OpenCommandCount());
    for (int f = 0; f < 256; ++f) {
      if (!Owed(f)) continue;
      const int64_t n = std::max<int64_t>(0, Outstanding(*line, f));
      by_frame[static_cast<size_t>(f)] = n;
      total += n;
    }
    return total;
  }

  // What keeps the program busy ("" when nothing), as `which` asks.
  std::string Busy(Reasons which = Reasons::kAll) const {
    std::string why;
    // True when the search ends with this reason.
    auto add = [&](const std::string& reason, bool view_timer = false) {
      if (view_timer && which == Reasons::kNotViewTimers) return false;
      why += ' ';
      why += reason;
      return which != Reasons::kAll;
    };
    // The workers before the loop: an item that ends between the two looks
    // has posted its result by then.
    if (WorkersBusy() && add("workers")) return why;
    if (loop_.PendingCount() != 0 && add("loop")) return why;
    if (web::PendingTokenRequests() != 0 && add("web-token")) return why;
    if (results::PendingPoolRequests() != 0 && add("pool")) return why;
    if (ProviderOutstanding() > provider_ && add("provider")) return why;
    if (const TStockServiceThread* line = frm_.ServiceThread()) {
      if (line->OpenCommandCount() != 0 && add("commands")) return why;
      for (int f = 0; f < 256; ++f) {
        if (Owed(f) && Outstanding(*line, f) > 0 && add("frame" + std::to_string(f))) return why;
      }
    }
    // A shown region list loads a moment after it shows, computing its
    // caches on a worker first when needed.
    for (int i = 0; frm_.Screen() != nullptr && i < frm_.Screen()->FormCount(); ++i) {
      const auto* region = dynamic_cast<const results::TFrmDX_QS_RS*>(frm_.Screen()->Forms(i));
      if (region != nullptr && region->Visible() && (region->Timer().Enabled() || region->Computing()) &&
          add("region-list")) {
        return why;
      }
    }
    if (FxtxTimerPending(frm_) && add("panels", true)) return why;
    for (int v = 0; v < app::kMainViewCount; ++v) {
      const TBaseView* view = frm_.View(static_cast<app::TMainView>(v));
      const auto* stock = dynamic_cast<const TStockView_GP_SJ*>(view);
      if (stock != nullptr && stock->DebounceTimer().Enabled() && add("debounce" + std::to_string(v), true)) return why;
      const auto* panelled = dynamic_cast<const TStockView_GP_BM*>(view);
      if (panelled != nullptr && TitleHintsPending(panelled->SidePanel()) && add("hints" + std::to_string(v), true)) {
        return why;
      }
      if (const auto* list = dynamic_cast<const TStockGridView*>(view)) {
        const auto* grid = dynamic_cast<const TRealTimeBaseGrid*>(&list->Grid());
        if (grid != nullptr && grid->RequestPending() && add("list" + std::to_string(v), true)) return why;
      }
      const auto* chart = dynamic_cast<const TImageDisplayBaseView*>(view);
      if (chart == nullptr) continue;
      if ((chart->RereadTimer().Enabled() || chart->Scheduler().Timer().Enabled() ||
           chart->ArrivalRefresh().Timer().Enabled() || chart->QuoteRefresh().Timer().Enabled()) &&
          add("chart" + std::to_string(v), true)) {
        return why;
      }
    }
    return why;
  }

  // Requests still unanswered now hold no later step.
  void Snapshot() {
    const TStockServiceThread* line = frm_.ServiceThread();
    for (int f = 0; f < 256 && line != nullptr; ++f) {
      const size_t i = static_cast<size_t>(f);
      sent_[i] = line->UnansweredFrames(static_cast<uint8_t>(f));
    }
    left_ = LeftUnanswered();
    provider_ = ProviderOutstanding();
  }

  MessageLoop& loop_;
  app::TMainFrm& frm_;
  WindowMainSettleClock* clock_;
  std::ostream& err_;
  int64_t extra_ms_;
  bool trace_;
  // At the end of the last settle (at first, the program's start): the
  // line's unanswered requests and the server's count of those it left
  // unanswered.
  std::array<uint32_t, 256> sent_{};
  Counts left_;
  int64_t provider_;
};

}  // namespace

// Runs the loop until done() holds or limit_ms have passed, looking again
// every kWindowMainPollMs as well as after each message; returns done().
bool WindowMainRunUntil(MessageLoop& loop, int64_t limit_ms, const std::function<bool()>& done) {
  bool expired = false;
  TTimer poll(&loop), limit(&loop);
  poll.SetInterval(kWindowMainPollMs);
  poll.SetOnTimer([] {});
  limit.SetInterval(limit_ms);
  limit.SetOnTimer([&] { expired = true; });
  (void)loop.RunUntil([&] { return expired || done(); });
  return done();
}

// An --events FILE: the dialog steps of --set and --click, one a line
// ("set NAME=TEXT", "click NAME|CAPTION", "wait NAME|CAPTION", "draw"; '#'
// starts a comment), "file PATH" (the next file dialog of the dialog chooses
// PATH) and "wait close" (the loop runs until the dialog has closed, as a run
// it started ends: at most the search wait), in order
// after those of the command line before it. "dialog NAME" after a step
// starts the steps of the modal dialog that step opens (NAME: its name or
// caption), up to a line "end"; such blocks nest. False (with a line on
// err) when the file cannot be read, a line is none of these or a block is
// not closed.
static bool ReadWindowMainEvents(CliContext& ctx, const std::string& path, std::vector<WindowMainDialogStep>& root) {
  std::ifstream in(path);
  if (!in) {
    ctx.err << "qa-cli: cannot read " << path << '\n';
    return false;
  }
  // The step lists being filled: the file's, then each open block's. Only
  // the last grows, so the steps holding the others stay where they are.
  std::vector<std::vector<WindowMainDialogStep>*> open{&root};
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    std::vector<WindowMainDialogStep>& steps = *open.back();
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    line = line.substr(first);
    if (line.rfind("dialog ", 0) == 0 && line.size() > 7) {
      if (steps.empty() || !steps.back().inner_name.empty()) {
        ctx.err << "qa-cli: " << path << ":" << number << ": no step before " << line << '\n';
        return false;
      }
      steps.back().inner_name = line.substr(7);
      open.push_back(&steps.back().inner);
      continue;
    }
    if (line == "end" && open.size() > 1) {
      open.pop_back();
      continue;
    }
    if (line.rfind("set ", 0) == 0) {
      const std::string v = line.substr(4);
      const size_t eq = v.find('=');
      if (eq != std::string::npos && eq > 0) {
        steps.push_back({true, v.substr(0, eq), v.substr(eq + 1)});
        continue;
      }
    } else if (line.rfind("click ", 0) == 0 && line.size() > 6) {
      steps.push_back({false, line.substr(6), {}});
      continue;
    } else if (line.rfind("move ", 0) == 0 && line.size() > 5) {
      // "move NAME X,Y": the mouse over the control at its own X,Y.
      const std::string v = line.substr(5);
      const size_t blank = v.rfind(' ');
      if (blank != std::string::npos && blank > 0) {
        steps.push_back({false, v.substr(0, blank), v.substr(blank + 1), "move"});
        continue;
      }
    } else if (line.rfind("file ", 0) == 0 && line.size() > 5) {
      steps.push_back({false, {}, line.substr(5), "file"});
      continue;
    } else if (line == "wait close") {
      steps.push_back({false, {}, {}, "wait close"});
      continue;
    } else if (line.rfind("wait ", 0) == 0 && line.size() > 5) {
      steps.push_back({false, line.substr(5), {}, "wait"});
      continue;
    } else if (line == "draw") {
      steps.push_back({false, {}, {}, "draw"});
      continue;
    }
    ctx.err << "qa-cli: " << path << ":" << number << ": not a step: " << line << '\n';
    return false;
  }
  if (open.size() > 1) {
    ctx.err << "qa-cli: " << path << ": no \"end\" after \"dialog " << (*(open.end() - 2))->back().inner_name << "\"\n";
    return false;
  }
  return true;
}

void SetRequestsLeftUnanswered(RequestsLeftUnanswered count) { g_requests_left_unanswered = count; }

int CmdWindowMain(CliContext& ctx, CliArgs args) {
  WindowMainOptions o;
  bool ok = true;
  for (size_t i = 0; ok && i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool has_value = i + 1 < args.size();
    if (a == "--set" && has_value) {
      const std::string& v = args[++i];
      const size_t eq = v.find('=');
      ok = eq != std::string::npos && eq > 0;
      if (ok) o.dialog_steps.push_back({true, v.substr(0, eq), v.substr(eq + 1)});
    } else if (a == "--click" && has_value && !WindowMainIsPoint(args[i + 1])) {
      o.dialog_steps.push_back({false, args[++i], {}});
    } else if (a == "--events" && has_value) {
      ok = ReadWindowMainEvents(ctx, args[++i], o.dialog_steps);
    } else if (ParseWindowMainKeyOption(args, i, o.key_steps, ok)) {
      // a --type or --keys step
    } else if (a == "--code" && has_value) {
      o.code = args[++i];
    } else if (a == "--size" && has_value) {
      ok = ParseWindowMainSize(args[++i], o.width, o.height);
    } else if (a == "--dump") {
      o.dump = true;
    } else if (a == "--boxes") {
      o.boxes = true;
    } else if (a == "--png" && has_value) {
      o.png = args[++i];
    } else if (a == "--popup" && has_value) {
      o.popup = args[++i];
    } else if (a == "--menu" && has_value) {
      o.menu = args[++i];
    } else if (a == "--live") {
      o.live = true;
    } else if (a == "--step-png" && has_value) {
      o.step_png = args[++i];
    } else if (a == "--step-dump" && has_value) {
      o.step_dump = args[++i];
    } else if (a == "--settle" && has_value) {
      const std::string& v = args[++i];
      const auto r = std::from_chars(v.data(), v.data() + v.size(), o.settle_ms);
      ok = r.ec == std::errc() && r.ptr == v.data() + v.size() && o.settle_ms >= 0 && o.settle_ms <= 30000;
    } else {
      ok = false;
    }
  }
  if (!ok || o.png.empty() == !o.live) {
    ctx.err << "usage: qa-cli [--home DIR] window main [--code C] [--size WxH] [--dump [--boxes]] [--type TEXT] "
               "[--keys K,...] [--menu-step PATH] [--click X,Y] [--dclick X,Y] [--hover X,Y] [--rdrag X1,Y1:X2,Y2] "
               "[--settle MS] [--step-png PREFIX] "
               "[--step-dump PREFIX] [--popup MENU/PATH] [--menu PATH [--set NAME=TEXT] [--click NAME|CAPTION] "
               "[--events FILE]] "
               "(--png FILE | --live)\n";
    return kExitUsage;
  }
  if (MessageLoop::Current() != nullptr || TScreen::Current() != nullptr) {
    ctx.err << "qa-cli: window needs a process without a GUI loop\n";
    return kExitFailure;
  }

  // The texts of the paint are kept from the first paint on, so that the
  // views' own pictures know theirs when the window is painted for --dump.
  SetKeepTextMarks(o.dump || !o.step_dump.empty());
  // This command's texts only (later commands of the process print lines).
  struct TextBoxes {
    explicit TextBoxes(bool on) { SetPrintTextBoxes(on); }
    ~TextBoxes() { SetPrintTextBoxes(false); }
  } text_boxes(o.boxes);
  // The settles' clock, unless a test runs the command on a clock of its
  // own; installed before the program's threads start.
  std::unique_ptr<WindowMainSettleClock> settle_clock;
  std::optional<ScopedClock> settle_clock_installed;
  if (const auto* system = dynamic_cast<SystemClock*>(&GetClock()); system != nullptr) {
    settle_clock = std::make_unique<WindowMainSettleClock>(system->Shift());
    settle_clock_installed.emplace(*settle_clock);
  }
  // Before the program's first request (the settles' starting point).
  const WindowMainSettle::Counts left_at_start = WindowMainSettle::LeftUnanswered();
  const int64_t provider_at_start = WindowMainSettle::ProviderOutstanding();
  MessageLoop loop;
  // A handler that raises is stopped at the dispatch, as the program's loop
  // does: the program log and the error output get its text.
  loop.SetExceptionHandler([&ctx](const std::string& text) {
    WriteLog(text);
    ctx.err << "qa-cli: " << text << '\n';
  });
  app::TSingleRun single;
  if (!single.Begin([] { return false; })) {
    ctx.err << "qa-cli: QaStock is running in this program folder\n";
    return kExitFailure;
  }
  const bool auto_connect = GetSysConfig().GetWLSZ().GetAutoConnect();
  // The start-up settings as the program reads them at its start (the
  // disclaimer switch, K-line length, cross mode ...).
  app::ReadStartupSettings(GetSysConfig(), GetSysConfig().IniFile(), nullptr, app::MutableStartupSettings());
  // The other markets' stock lists, as the program's start reads them
  // after the stock list.
  LoadOtherMarketLists(GetStockManager());
  // The plates and their version from this folder, as the program's start
  // reads them: a fresh manager, so that a command in another folder
  // before this one leaves no plates (nor their file names) behind.
  FreeStockPlateManager();
  GetStockPlateManager().LoadAtStartup(GetSysConfig().IniFile());
  // The level statistics from their files, as the program's start reads
  // them (the high/low views and the level searches read them); freed with
  // the command, so that a later command sees only its own folder's.
  (void)app::LoadLevelStatistics(GetSysConfig(), GetSysConfig().IniFile());
  struct LevelStatistics {
    ~LevelStatistics() { app::FreeLevelStatistics(); }
  } level_statistics;
  int status = kExitOk;
  std::unique_ptr<DialogScript> script;
  if (!o.live) {
    script = std::make_unique<DialogScript>();
    // The login dialog: the stored account, as the user's OK would take it.
    if (auto_connect) {
      script->AnswerForm([](TCustomForm& f) {
        if (auto* login = dynamic_cast<app::TLoginFrm*>(&f)) login->OkClicked();
      });
    }
    // Every other box is answered with its first button and printed.
    script->SetOnUnscripted([](const std::string&) {});
  }

  app::TMainRunOptions run;
  run.live = o.live;
  // The program's hint handler (its classes and colours by tag), as its
  // start makes it.
  std::unique_ptr<THintCommand_A> hint_command;
  run.on_created = [&](app::TMainFrm& frm) {
    hint_command = std::make_unique<THintCommand_A>(TApplication::Current());
    hint_command->SetSignalToolButtonTest(&app::IsSignalToolButton);
    (void)single.ListenForCloseRequests(frm.Handle());
    if (o.width > 0) frm.SetBounds(0, 0, o.width, o.height);
  };
  if (!o.live) {
    run.on_shown = [&](app::TMainFrm& frm) {
      if (o.width > 0) frm.SetBounds(0, 0, o.width, o.height);
      // Nobody's pointer rests on the menu bar (where the screen's origin
      // lies), which would call the auto-hidden tool bars back over the
      // display: it starts beside the window, until a step moves it.
      if (TScreen* screen = frm.Screen()) (void)screen->MouseMove(frm.Left() + frm.Width() + 40, frm.Top() + 100);
      auto wait = [&](const std::function<bool()>& done, int64_t limit_ms) {
        return WindowMainRunUntil(loop, limit_ms, done);
      };
      loop.ProcessMessages();
      if (auto_connect && frm.Connection() != nullptr) {
        const bool answered = wait(
            [&] {
              const TConnectionController& c = *frm.Connection();
              return c.LastOutcome() != TLoginOutcome::kNone || c.StatusText() == kTextLineBroken;
            },
            kWindowMainLoginWaitMs);
        if (!answered) ctx.err << "qa-cli: no login answer within 10 s\n";
      }
      // The tool bars' first tick (the disclaimer when the settings ask for
      // it) comes a moment after the window shows; a user's first step comes
      // after it, however fast the steps run here.
      if (!wait([&] { return frm.LicenseShown(); }, kWindowMainTickWaitMs)) {
        ctx.err << "qa-cli: the tool bars' first tick did not come\n";
      }
      // A shown code is asked for once it has rested (the views' debounce),
      // and a chart reads the stock's local history a moment after the code
      // came (its re-read tick): the picture and the steps see the stock, not
      // the moment before, however fast they run here.
      const auto codes_rest = [&] {
        for (int v = 0; v < app::kMainViewCount; ++v) {
          TBaseView* view = frm.View(static_cast<app::TMainView>(v));
          const auto* stock = dynamic_cast<const TStockView_GP_SJ*>(view);
          if (stock != nullptr && stock->DebounceTimer().Enabled()) return false;
          const auto* chart = dynamic_cast<const TImageDisplayBaseView*>(view);
          if (chart != nullptr && chart->RereadTimer().Enabled()) return false;
        }
        return true;
      };
      if (!o.code.empty()) {
        frm.ShowStockChart(o.code);
        (void)wait(codes_rest, kWindowMainTickWaitMs);
      }
      loop.PumpUntilIdle();
      // The loop runs on after the login and each step until the program is
      // quiet (WindowMainSettle), so that the server's answers to the
      // requests made so far are drawn, whatever their speed.
      WindowMainSettle settler(loop, frm, o.settle_ms, left_at_start, provider_at_start, settle_clock.get(),
                               ctx.err);
      const auto settle = [&] { settler.Run(); };
      settle();
      RunWindowMainKeySteps(ctx, loop, frm, o, settle);
      (void)wait(codes_rest, kWindowMainTickWaitMs);
      // What the last step or the codes' rest asked is answered before the
      // picture.
      settle();
      // The popup entry, after the code and the keys.
      bool popup_png = false;
      if (!o.popup.empty() && !RunWindowMainPopup(ctx, loop, frm, *script, o.popup, o.png, o.dump, popup_png)) {
        status = kExitFailure;
      }
      // The entry's requests (a pane's data) are answered and drawn too.
      if (!o.popup.empty()) settle();
      loop.PumpUntilIdle();
      const bool menu_png = (!o.menu.empty() && RunWindowMainMenuStep(ctx, loop, frm, *script, o.menu, o.png, o.dump,
                                                                      status, settle, o.dialog_steps)) ||
                            popup_png;
      // The main window is the picture: what the menu entry asked is
      // answered first.
      if (!o.menu.empty() && !menu_png) settle();
      if (TScreen* screen = frm.Screen()) screen->UpdateAll();
      frm.UpdateSurface();
      ctx.out << "caption " << frm.Caption() << '\n';
      ctx.out << "status " << (frm.Connection() ? frm.Connection()->StatusText() : std::string()) << '\n';
      for (int i = 0; i < 5; ++i) ctx.out << "panel " << i << ' ' << frm.StatusPanelText(i) << '\n';
      ctx.out << "mode " << frm.ViewMode() << ' ' << app::ViewModeName(frm.ViewMode()) << '\n';
      ctx.out << "period " << static_cast<int>(frm.ChartPeriod()) << '\n';
      ctx.out << "code " << frm.CurrentCode() << '\n';
      // The other windows showing now (not modal): "shown NAME "CAPTION"".
      if (TScreen* screen = frm.Screen()) {
        for (int i = 0; i < screen->FormCount(); ++i) {
          const TCustomForm* form = screen->Forms(i);
          if (form != nullptr && form != &frm && form->Visible()) {
            ctx.out << "shown " << form->Name() << " \"" << form->Caption() << "\"\n";
          }
        }
      }
      if (o.dump) {
        DumpWindowMainTree(ctx.out, frm, 0);
        DumpWindowMainMenu(ctx.out, frm.Menu().Items(), 0);
        PrintWindowMainPlaces(ctx.out, loop, frm);
        if (TScreen* screen = frm.Screen()) screen->UpdateAll();
        frm.UpdateSurface();
        PrintFormTexts(ctx.out, frm);
      }
      if (menu_png) {
        // The dialog's picture is the PNG.
      } else if (!frm.Surface().SaveToPng(o.png)) {
        ctx.err << "qa-cli: cannot write " << o.png << '\n';
        status = kExitFailure;
      } else {
        ctx.out << "png " << o.png << '\n';
      }
      // The exit confirmation is answered as the user's "继续退出"; the exit
      // picture the close shows closes as its timer would.
      script->AnswerForm([](TCustomForm& f) { f.SetModalResult(kMrOk); });
      app::ShutdownHooks().confirm_exit = [] { return true; };
      frm.Close();
      app::ShutdownHooks().confirm_exit = nullptr;
      loop.PumpUntilIdle();
      hint_command.reset();
    };
  }
  (void)app::RunMainWindow(loop, run);
  hint_command.reset();
  // The provider's thread calls back through the loop: it is joined while
  // the loop still serves it, as the program's end does.
  FreeOtherMarketLibraries();
  // The stores' other-market companions hold objects of those libraries:
  // the stores go with them, so that a later command of this process starts
  // without them, as a new program does.
  FreeQuoteStores();
  // Stock-pool requests still running end before the loop goes (the
  // transfers are not cut: later commands of this process use the pool).
  results::StopPoolRequests(false);
  web::StopWebServices();
  if (script) {
    for (const DialogScript::Entry& e : script->Log()) {
      ctx.out << e.kind << " \"" << e.caption << "\" \"" << e.text << "\" " << e.answer << '\n';
    }
  }
  single.End();
  return status;
}

}  // namespace qa::cli
