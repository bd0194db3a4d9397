// window main [--code C] [--size WxH] [--dump [--boxes]] [--type TEXT] [--keys K,...]
//             [--menu-step PATH] [--click X,Y] [--dclick X,Y] [--hover X,Y] [--rdrag X1,Y1:X2,Y2]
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
// "overview/graph"), the index strip's lines (with the parts they draw), a list's grid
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
#include <sstream>
#include <string>
#include <vector>

#include "app/Globals.h"
#include "app/LoginFrm.h"
#include "app/MainFrm.h"
#include "app/MainRun.h"
#include "app/PopupMenus.h"
#include "app/Shutdown.h"
#include "app/SingleRun.h"
#include "chart/ChartPaneData.h"
#include "chart/StockCalculate.h"
#include "chart/StockImage.h"
#include "core/Globals.h"
#include "core/Period.h"
#include "core/Stock.h"
#include "core/StockManager.h"
#include "core/StockPlate.h"
#include "core/StockPlateTreeView.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/SystemSections.h"
#include "platform/Clock.h"
#include "platform/Delphi.h"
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
#include "platform/gfx/LineChart.h"
#include "platform/gfx/ListControls.h"
#include "platform/gfx/Menus.h"
#include "platform/gfx/Screen.h"
#include "platform/gfx/StdControls.h"
#include "platform/gfx/TreeView.h"
#include "platform/gfx/VirtualDrawTree.h"
#include "quote/ChartRequests.h"
#include "quote/ConnectionController.h"
#include "quote/DataManager.h"
#include "quote/FileCaches.h"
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
#include "views/DpPanel.h"
#include "views/ExchangeDataGrid.h"
#include "views/GridEngine.h"
#include "views/ImageView.h"
#include "views/KlinePanelSchedule.h"
#include "views/MinuteGraphs.h"
#include "views/MinuteOverlays.h"
#include "views/MinuteView.h"
#include "views/NavBar.h"
#include "views/Overview.h"
#include "views/RealTimeGrid.h"
#include "views/StockGrid.h"
#include "views/StockGraph.h"
#include "views/StockGridView.h"
#include "views/TabSetZb.h"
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
constexpr int64_t kWindowMainSearchWaitMs = 300000;
// How long a step waits for the server's answers to its chart's data kinds.
constexpr int64_t kWindowMainPaneDataWaitMs = 8000;
// The settle's limits (WindowMainSettle): how long the quote server may go
// without answering any of the requests that wait for it (as long as the
// login's answer may take), and the longest settle while no web request runs.
constexpr int64_t kWindowMainAnswerWaitMs = 10000;
constexpr int64_t kWindowMainSettleCapMs = 60000;
// The quote line's request of the signal hint table.
constexpr int kFrameHintTable = 208;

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

// One --type, --keys, --menu-step or --click step: typed text, one named
// key, a main menu entry's path, or a click of the left button at a point
// of the window's picture.
struct WindowMainKeyStep {
  bool typed = false;
  bool menu = false;
  std::string text;
  bool click = false;
  int x = 0, y = 0;
  // With click: the mouse only moves there (--hover), or clicks twice
  // (--dclick).
  bool hover = false;
  bool double_click = false;
  // With click: a right-button drag from x,y to x2,y2 (--rdrag).
  bool right_drag = false;
  int x2 = 0, y2 = 0;
};

// One --set NAME=TEXT or --click NAME|CAPTION for the dialog --menu opens;
// from an --events file also "wait NAME|CAPTION" (the loop runs until that
// control shows and takes input: a dialog's own background work has ended)
// and "draw" (the dialog as it stands, over the main window, into the PNG).
struct WindowMainDialogStep {
  bool set = false;
  std::string target;
  std::string text;
  // "", "wait" (for a control), "draw", "file" (the next file dialog's
  // answer, in text) or "wait close" (the loop runs until the dialog has
  // closed: a run it started has ended).
  std::string op;
  // From an --events file's "dialog NAME" ... "end" block after the step:
  // the modal dialog the step opens (its name or caption NAME) takes these
  // steps, as the outer one takes its own; `inner_name` empty: no block.
  std::string inner_name;
  std::vector<WindowMainDialogStep> inner;
};

struct WindowMainOptions {
  std::vector<WindowMainKeyStep> key_steps;
  std::vector<WindowMainDialogStep> dialog_steps;
  std::string code;
  int width = 0, height = 0;
  bool dump = false;
  bool boxes = false;
  bool live = false;
  std::string png;
  std::string popup;
  std::string menu;
  int64_t settle_ms = 0;
  std::string step_png;
  std::string step_dump;
};

bool ParseWindowMainSize(const std::string& text, int& w, int& h) {
  const size_t x = text.find('x');
  if (x == std::string::npos) return false;
  const char* b = text.data();
  auto r1 = std::from_chars(b, b + x, w);
  auto r2 = std::from_chars(b + x + 1, b + text.size(), h);
  return r1.ec == std::errc() && r1.ptr == b + x && r2.ec == std::errc() && r2.ptr == b + text.size() && w >= 900 &&
         w <= 10000 && h >= 700 && h <= 10000;
}

void DumpWindowMainTree(std::ostream& out, const TControl& c, int depth) {
  out << std::string(static_cast<size_t>(depth * 2), ' ') << (c.Name().empty() ? "-" : c.Name());
  if (!c.Caption().empty()) out << " \"" << c.Caption() << '"';
  out << ' ' << c.Left() << ',' << c.Top() << ' ' << c.Width() << 'x' << c.Height() << (c.Visible() ? "" : " hidden")
      << '\n';
  if (const auto* w = dynamic_cast<const TWinControl*>(&c)) {
    for (int i = 0; i < w->ControlCount(); ++i) DumpWindowMainTree(out, *w->Controls(i), depth + 1);
  }
}

void DumpWindowMainMenu(std::ostream& out, const TMenuItem& item, int depth) {
  for (int i = 0; i < item.Count(); ++i) {
    const TMenuItem& child = *item.Items(i);
    out << "menu " << std::string(static_cast<size_t>(depth * 2), ' ') << child.Caption()
        << (child.Visible() ? "" : " hidden") << (child.Checked() ? " checked" : "") << '\n';
    DumpWindowMainMenu(out, child, depth + 1);
  }
}

// A grid's place (`name`), its header rows ("NAME/header") and its first
// data row ("NAME/row1"); the lines "LINErows N" (its data rows), "LINEheader"
// with the header's captions and "LINErow1" with the first row's cells, each
// after a tab.
void PrintWindowMainGrid(std::ostream& out, app::TMainFrm& frm, const std::string& name, const std::string& line,
                         TGrid& g) {
  TDrawGridEx* grid = g.GetGridControl();
  if (grid == nullptr) return;
  PrintControlPlace(out, frm, name, *grid);
  const int row = g.GetHeaderRows();
  out << line << "rows " << std::max(0, g.GetRowCount() - row) << '\n';
  if (g.GetColCount() == 0) return;
  // A row's band: from its first cell to the right end of its last shown one.
  auto band = [&](int r) {
    TRect b = grid->CellRect(0, r);
    for (int col = 1; col < g.GetColCount(); ++col) b.right = std::max(b.right, grid->CellRect(col, r).right);
    return b;
  };
  if (row > 0) {
    const TRect top = band(0), bottom = band(row - 1);
    PrintPlace(out, frm, name + "/header", *grid, TRect{top.left, top.top, top.right, bottom.bottom});
    out << line << "header";
    for (int col = 0; col < g.GetColCount(); ++col) out << '\t' << g.GetCellText(0, col);
    out << '\n';
  }
  if (row >= g.GetRowCount()) return;
  PrintPlace(out, frm, name + "/row1", *grid, band(row));
  out << line << "row1";
  for (int col = 0; col < g.GetColCount(); ++col) out << '\t' << g.GetCellText(row, col);
  out << '\n';
}

// The status bar's panels ("status/0".."status/4"); the index strip's lines
// ("strip/0".."strip/3", and a line "strip N CODE" with the parts it draws,
// each after " | "); a list view's grid ("grid") with its first data row
// ("grid/row1", and a line "row1" with that row's cells, each after a tab).
void PrintWindowMainBars(std::ostream& out, app::TMainFrm& frm) {
  if (TStatusBar* bar = frm.StatusBar()) {
    for (int i = 0; i < bar->PanelCount(); ++i)
      PrintPlace(out, frm, "status/" + std::to_string(i), *bar, bar->PanelRect(i));
  }
  if (TDpPanel* strip = frm.IndexStrip(); strip != nullptr && strip->Strip().GetControl() != nullptr) {
    for (int i = 0; i < strip->LineCount(); ++i) {
      const TStockGraph_ZSHQ& line = strip->Line(i);
      const TRect r{line.GetLeft(), line.GetTop(), line.GetLeft() + line.GetWidth(), line.GetTop() + line.GetHeight()};
      PrintPlace(out, frm, "strip/" + std::to_string(i), *strip->Strip().GetControl(), r);
      out << "strip " << i << ' ' << line.Code();
      for (const RDpTextPart& part : line.Parts()) out << " | " << part.text;
      out << '\n';
    }
  }
  if (auto* list = dynamic_cast<TStockGridView*>(frm.CurrentView()); list != nullptr && list->IsVisible()) {
    PrintWindowMainGrid(out, frm, "grid", "", list->Grid());
  }
  if (auto* rank8 = dynamic_cast<TStockMultiSortView*>(frm.CurrentView()); rank8 != nullptr && rank8->IsVisible()) {
    for (int i = 0; i < kSortGridCount; ++i) {
      const std::string name = "rank8/" + std::to_string(i);
      PrintControlPlace(out, frm, name + "/title", rank8->TitleLabel(i));
      PrintWindowMainGrid(out, frm, name, "rank8 " + std::to_string(i) + ' ', rank8->SortGrid(i));
    }
  }
}

// The places of the main window: every menu bar item ("menu/系统"), the
// entries of its drop-down ("menu/系统/退出系统", captions without "&") and
// of their submenus ("menu/工具/澜岳荐股/开盘量比荐股"),
// the bars and the list of PrintWindowMainBars, the display area's view
// ("view"), its chart area ("chart"), its right-hand panel ("side") and the period bar's captions
// ("period/周线"); a minute view's chart ("minute") and tick list
// ("ticks"); a K-line view's panes ("pane/0"...) with their scales
// ("pane-scale I FIRST END COUNT PLOTLEFT PLOTTOP PLOTHEIGHT PITCH MIN
// SCALE") and titles ("pane-title I TEXT"), a line "active-pane N", and its
// indicator tabs ("tab/VOL").
// The quote overview panel in a side column, or nullptr.
TStockGraph_HQYQ* WindowMainOverviewIn(TCompositeStockGraph* graph) {
  if (graph == nullptr) return nullptr;
  for (TBaseStockGraph* child : graph->Children()) {
    if (auto* overview = dynamic_cast<TStockGraph_HQYQ*>(child)) return overview;
    if (TStockGraph_HQYQ* found = WindowMainOverviewIn(dynamic_cast<TCompositeStockGraph*>(child))) return found;
  }
  return nullptr;
}

void PrintWindowMainPlaces(std::ostream& out, MessageLoop& loop, app::TMainFrm& frm) {
  PrintWindowMainBars(out, frm);
  TMainMenu& menu = frm.Menu();
  if (TMenuBar* bar = menu.Bar()) {
    for (auto& [item, r] : bar->ItemRects()) {
      const std::string top = "menu/" + MenuPathText(item->Caption());
      PrintPlace(out, frm, top, *bar, r);
      if (!menu.OpenTopItem(*item)) continue;
      loop.PumpUntilIdle();
      if (menu.WindowCount() > 0) {
        const TMenuWindow& w = *menu.Windows(0);
        for (const TMenuWindow::Entry& e : w.Entries()) {
          if (e.item->IsLine()) continue;
          const std::string entry = top + "/" + MenuPathText(e.item->Caption());
          PrintPlace(out, frm, entry, w, e.rect);
          // A submenu's entries, where hovering its entry opens it.
          if (!e.item->Enabled() || !e.item->HasVisibleItems()) continue;
          const TRect r = e.rect.Offset(w.Left(), w.Top());
          TMenuWindow* sub = menu.OpenSubMenu(*e.item, {r.right - 2, r.top - TMenuWindow::kBorder}, frm.Screen());
          if (sub == nullptr) continue;
          loop.PumpUntilIdle();
          for (const TMenuWindow::Entry& s : sub->Entries()) {
            if (!s.item->IsLine()) PrintPlace(out, frm, entry + "/" + MenuPathText(s.item->Caption()), *sub, s.rect);
          }
        }
      }
      menu.CloseMenu();
      loop.PumpUntilIdle();
    }
  }
  TBaseView* view = frm.CurrentView();
  auto* stock_view = dynamic_cast<TStockView_GP_BM*>(view);
  if (stock_view == nullptr) return;
  if (TCompositeStockGraph* frame = stock_view->Frame(); frame != nullptr && frame->GetControl() != nullptr) {
    PrintControlPlace(out, frm, "view", *frame->GetControl());
  }
  if (TCompositeStockGraph* area = stock_view->ChartArea(); area != nullptr && area->GetControl() != nullptr) {
    PrintControlPlace(out, frm, "chart", *area->GetControl());
  }
  if (TCompositeStockGraph* side = stock_view->SidePanel();
      side != nullptr && stock_view->SidePanelVisible() && side->GetControl() != nullptr) {
    PrintControlPlace(out, frm, "side", *side->GetControl());
    // The quote overview's tabs ("place overview/tab/CAPTION", the columns
    // its hit test takes on the strip's middle row) and its shown graph.
    if (TStockGraph_HQYQ* overview = WindowMainOverviewIn(side)) {
      TTabSet_HQYQ& tabs = overview->Tabs();
      const TControl& strip = tabs.Image();
      const int middle = strip.Height() / 2;
      for (int i = 0; i < static_cast<int>(tabs.Tabs().size()); ++i) {
        int left = -1, right = -1;
        for (int x = 0; x < strip.Width(); ++x) {
          if (tabs.TabAt(x, middle) != i) continue;
          if (left < 0) left = x;
          right = x + 1;
        }
        if (left >= 0) {
          PrintPlace(out, frm, "overview/tab/" + tabs.Tabs()[static_cast<size_t>(i)], strip,
                     TRect{left, 0, right, strip.Height()});
        }
      }
      // A leaf graph draws on its picture, a composite on its panel.
      const TControl* graph = nullptr;
      if (auto* leaf = dynamic_cast<TStockGraph*>(overview->Shown())) {
        graph = &leaf->Image();
      } else if (auto* composite = dynamic_cast<TCompositeStockGraph*>(overview->Shown())) {
        graph = composite->GetControl();
      }
      if (graph != nullptr) PrintControlPlace(out, frm, "overview/graph", *graph);
    }
  }
  if (auto* bar = dynamic_cast<TNavBarStockGraph*>(stock_view->PeriodBar())) {
    for (const TNavBarBTRec& b : bar->Buttons()) {
      if (!b.rect.IsEmpty()) PrintPlace(out, frm, "period/" + b.caption, bar->PaintBox(), b.rect);
    }
  }
  auto shown = [](const TControl* c) { return c != nullptr && c->Visible() && c->Width() > 0 && c->Height() > 0; };
  if (auto* minute = dynamic_cast<TStockView_FS*>(view)) {
    if (minute->IsMinuteChart() && shown(minute->Chart().Control())) {
      PrintControlPlace(out, frm, "minute", *minute->Chart().Control());
      // The signal pictures drawn: "place mark/I ..." with a line "mark I
      // SIGNALCODE HHNNSS" naming each.
      if (auto* marks = dynamic_cast<const TMinuteSignalMarks*>(&minute->Chart().SignalMarks())) {
        for (int i = 0; i < marks->Marks().Count() && i < static_cast<int>(marks->PictureRects().size()); ++i) {
          const TRect& r = marks->PictureRects()[static_cast<size_t>(i)];
          if (r.Width() <= 0) continue;
          out << "mark " << i << ' ' << marks->Marks().Items(i)->signal_code << ' ' << marks->Marks().Items(i)->time
              << '\n';
          PrintPlace(out, frm, "mark/" + std::to_string(i), minute->Chart().Image(), r);
        }
      }
    }
    if (minute->IsTradeList() && shown(minute->TradeList().Control()))
      PrintControlPlace(out, frm, "ticks", *minute->TradeList().Control());
  }
  auto* kline = dynamic_cast<TBaseImageView*>(view);
  if (kline == nullptr || !kline->HasCharts()) return;
  for (int i = 0; i < kline->PaneCount(); ++i) {
    if (shown(&kline->Chart(i))) PrintControlPlace(out, frm, "pane/" + std::to_string(i), kline->Chart(i));
    // Where the pane maps bars and prices (chart coordinates): the probes
    // of what it drew are computed from these.
    if (TStockCalculate* p = kline->Chart(i).Pane(); p != nullptr && shown(&kline->Chart(i))) {
      p->EnsureLayout();
      const TChartScale& sc = p->ChartScale();
      const std::streamsize precision = out.precision(17);
      out << "pane-scale " << i << ' ' << p->FirstIndex() << ' ' << p->EndIndex() << ' ' << p->DisplayedCount() << ' '
          << sc.PlotLeft() << ' ' << sc.PlotTop() << ' ' << sc.PlotHeight() << ' ' << sc.BarPitch() << ' '
          << sc.MinValue() << ' ' << sc.Scale() << '\n';
      out.precision(precision);
      out << "pane-title " << i << ' ' << p->GetTitle() << '\n';
    }
  }
  out << "active-pane " << kline->ActiveIndex() << '\n';
  // A tab's place: the columns its hit test takes on the strip's middle row.
  TTabSet_ZB& tabs = kline->IndicatorTabs();
  const TControl& strip = tabs.Image();
  if (!shown(&strip)) return;
  const int middle = strip.Height() / 2;
  for (int i = 0; i < static_cast<int>(tabs.Tabs().size()); ++i) {
    int left = -1, right = -1;
    for (int x = 0; x < strip.Width(); ++x) {
      if (tabs.TabAt(x, middle) != i) continue;
      if (left < 0) left = x;
      right = x + 1;
    }
    if (left >= 0)
      PrintPlace(out, frm, "tab/" + tabs.Tabs()[static_cast<size_t>(i)], strip, TRect{left, 0, right, strip.Height()});
  }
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
       a != "--rdrag") ||
      i + 1 >= args.size())
    return false;
  const std::string& value = args[++i];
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
// merged requests, its reload after arrivals and after quote changes). The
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
    while (!quiet && !expired()) {
      (void)WindowMainRunUntil(loop_, kWindowMainSettleCapMs, [&] {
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
    for (int v = 0; v < app::kMainViewCount; ++v) {
      const TBaseView* view = frm_.View(static_cast<app::TMainView>(v));
      const auto* stock = dynamic_cast<const TStockView_GP_SJ*>(view);
      if (stock != nullptr && stock->DebounceTimer().Enabled() && add("debounce" + std::to_string(v), true)) return why;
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

// Runs the steps through the screen as the user's keys, printing the state
// after each.
// Moves the mouse to the screen point and runs the loop until a hint shows
// there or the application's hint pause (and a little) has passed.
void WindowMainHover(MessageLoop& loop, TScreen& screen, int x, int y) {
  TApplication* app = TApplication::Current();
  if (app != nullptr) app->ClearHintLog();
  (void)screen.MouseMove(x, y);
  loop.PumpUntilIdle();
  if (app == nullptr) return;
  (void)WindowMainRunUntil(loop, app->HintPause() + 200, [&] { return app->HintWindow() != nullptr; });
  loop.PumpUntilIdle();
}

// The hint the last hover raised: "hint CLASS L T R B TEXT" (the rectangle in
// the picture's coordinates, the text's line ends as "|"), or "hint none".
void PrintWindowMainHint(std::ostream& out, app::TMainFrm& frm) {
  auto flat = [](const std::string& t) {
    std::string text;
    for (const char c : t) {
      if (c != '\r') text += c == '\n' ? '|' : c;
    }
    return text;
  };
  // A view's own hint box: "hint-view L T R B TITLE|TEXT".
  if (TBaseView* view = frm.CurrentView(); view != nullptr && view->HintList().Shown()) {
    TTextListView& list = view->HintList();
    const TPanel& panel = list.Panel();
    const TPoint at = panel.ClientToScreen(TPoint{0, 0});
    out << "hint-view " << at.x - frm.Left() << ' ' << at.y - frm.Top() << ' ' << at.x - frm.Left() + panel.Width()
        << ' ' << at.y - frm.Top() + panel.Height();
    for (int i = 0; i < list.Items().Count(); ++i) {
      const TTextListItem& item = list.Items().Items(i);
      out << ' ' << flat(item.TitleText.empty() ? item.Text : item.TitleText + "\n" + item.Text);
    }
    out << '\n';
  }
  TApplication* app = TApplication::Current();
  if (app == nullptr || app->HintWindow() == nullptr || app->HintLog().empty()) {
    out << "hint none\n";
    return;
  }
  const auto& shown = app->HintLog().back();
  const TRect& r = shown.rect;
  out << "hint " << shown.window_class << ' ' << r.left - frm.Left() << ' ' << r.top - frm.Top() << ' '
      << r.right - frm.Left() << ' ' << r.bottom - frm.Top() << ' ' << flat(shown.text) << '\n';
}

void RunWindowMainKeySteps(CliContext& ctx, MessageLoop& loop, app::TMainFrm& frm, const WindowMainOptions& o,
                           const std::function<void()>& settle) {
  TScreen* screen = frm.Screen();
  if (screen == nullptr) return;
  int number = 0;
  for (const WindowMainKeyStep& step : o.key_steps) {
    if (step.right_drag) {
      // Pressed, moved in steps with the button held, released: as the
      // user's right-drag across a chart.
      (void)screen->Drag({frm.Left() + step.x, frm.Top() + step.y}, {frm.Left() + step.x2, frm.Top() + step.y2}, 4,
                         TMouseButton::kRight);
      loop.PumpUntilIdle();
    } else if (step.click && step.hover) {
      // The mouse rests at the point; a hint it raises shows after the
      // application's pause, as the user's resting mouse sees it.
      WindowMainHover(loop, *screen, frm.Left() + step.x, frm.Top() + step.y);
    } else if (step.click) {
      // The point is in the picture's coordinates: the window's own.
      if (step.double_click) {
        (void)screen->DoubleClick(frm.Left() + step.x, frm.Top() + step.y);
      } else {
        (void)screen->Click(frm.Left() + step.x, frm.Top() + step.y);
      }
      loop.PumpUntilIdle();
    } else if (step.menu) {
      TMenuItem* item = frm.Menu().Items().FindPath(step.text);
      if (item == nullptr || item->Count() > 0) {
        ctx.err << "qa-cli: no menu entry " << step.text << '\n';
      } else {
        item->Click();
      }
      loop.PumpUntilIdle();
    } else if (step.typed) {
      // Each character as a key stroke (its key down first, as a keyboard
      // sends it), or as the character alone when no key names it.
      for (char c : step.text) {
        uint16_t key = 0;
        uint8_t shift = 0;
        char32_t ch = 0;
        const bool has_key = ParseKeyName(std::string(1, c), &key, &shift, &ch);
        if (has_key) (void)screen->KeyDown(key, shift);
        (void)screen->KeyPress(static_cast<unsigned char>(c));
        if (has_key) (void)screen->KeyUp(key, shift);
        loop.PumpUntilIdle();
      }
    } else {
      uint16_t key = 0;
      uint8_t shift = 0;
      char32_t ch = 0;
      (void)ParseKeyName(step.text, &key, &shift, &ch);
      (void)screen->KeyDown(key, shift);
      if (ch != 0) (void)screen->KeyPress(ch);
      (void)screen->KeyUp(key, shift);
      loop.PumpUntilIdle();
    }
    const char* kind = step.right_drag     ? "rdrag "
                       : step.hover        ? "hover "
                       : step.double_click ? "dclick "
                       : step.click        ? "click "
                       : step.menu         ? "menu "
                       : step.typed        ? "type "
                                           : "key ";
    ctx.out << "step " << kind << step.text << ": mode " << frm.ViewMode() << " period "
            << static_cast<int>(frm.ChartPeriod()) << " code " << frm.CurrentCode() << " box \"" << frm.CodeBoxText()
            << "\"\n";
    // A display-area popup menu the step opened.
    for (const std::string_view name : app::PopupMenuNames()) {
      const TPopupMenu* menu = frm.ChartPopup(name);
      if (menu != nullptr && menu->WindowCount() > 0) ctx.out << "popup-shown " << name << '\n';
    }
    if (step.hover) PrintWindowMainHint(ctx.out, frm);
    // Typed text is answered by the program alone (the code box's list).
    if (!step.typed) settle();
    ++number;
    if (!o.step_png.empty()) {
      screen->UpdateAll();
      frm.UpdateSurface();
      const std::string file = o.step_png + "-" + std::to_string(number) + ".png";
      if (frm.Surface().SaveToPng(file)) ctx.out << "step-png " << file << '\n';
    }
    if (!o.step_dump.empty()) {
      // The state after the step as --dump prints it at the end: the status
      // panels, the places and the paint's texts, with the picture.
      std::ostringstream dump;
      for (int i = 0; i < 5; ++i) dump << "panel " << i << ' ' << frm.StatusPanelText(i) << '\n';
      dump << "mode " << frm.ViewMode() << ' ' << app::ViewModeName(frm.ViewMode()) << '\n';
      PrintWindowMainPlaces(dump, loop, frm);
      screen->UpdateAll();
      frm.UpdateSurface();
      PrintFormTexts(dump, frm);
      const std::string base = o.step_dump + "-" + std::to_string(number);
      std::ofstream text(base + ".txt", std::ios::binary);
      text << dump.str();
      text.close();
      if (!text || !SaveFormPicture(*screen, frm, base + ".png")) {
        ctx.err << "qa-cli: cannot write " << base << '\n';
      } else {
        ctx.out << "step-dump " << base << '\n';
      }
    }
  }
}

// The pages a dialog shows: one "dialog-page CAPTION" line for each page
// control's active page.
void PrintDialogPages(std::ostream& out, const TControl& c) {
  if (const auto* pages = dynamic_cast<const TPageControl*>(&c); pages != nullptr && pages->ActivePage() != nullptr) {
    out << "dialog-page " << pages->ActivePage()->Caption() << '\n';
  }
  if (const auto* w = dynamic_cast<const TWinControl*>(&c)) {
    for (int i = 0; i < w->ControlCount(); ++i) PrintDialogPages(out, *w->Controls(i));
  }
}

// "X,Y" with two decimal numbers: a click at a point of the picture.
bool WindowMainIsPoint(const std::string& v) {
  const size_t comma = v.find(',');
  if (comma == std::string::npos || comma == 0 || comma + 1 == v.size()) return false;
  return std::all_of(v.begin(), v.begin() + static_cast<long>(comma), [](char c) { return c >= '0' && c <= '9'; }) &&
         std::all_of(v.begin() + static_cast<long>(comma) + 1, v.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string WindowMainPlainCaption(std::string c) {
  c.erase(std::remove(c.begin(), c.end(), '&'), c.end());
  return c;
}

// The dialog's control named `target`, else the first whose caption (without
// "&") is `target`, in tree order.
TControl* FindDialogControl(TControl& c, const std::string& target, bool by_caption) {
  if (by_caption ? WindowMainPlainCaption(c.Caption()) == target : c.Name() == target) return &c;
  if (auto* w = dynamic_cast<TWinControl*>(&c)) {
    for (int i = 0; i < w->ControlCount(); ++i) {
      if (TControl* found = FindDialogControl(*w->Controls(i), target, by_caption)) return found;
    }
  }
  return nullptr;
}

// A tree node of the dialog whose text is `target`.
TTreeNode* FindDialogTreeNode(TControl& c, const std::string& target) {
  if (auto* tree = dynamic_cast<TTreeView*>(&c)) {
    for (int i = 0; i < tree->Items().Count(); ++i) {
      if (tree->Items().Item(i)->Text() == target) return tree->Items().Item(i);
    }
  }
  if (auto* w = dynamic_cast<TWinControl*>(&c)) {
    for (int i = 0; i < w->ControlCount(); ++i) {
      if (TTreeNode* found = FindDialogTreeNode(*w->Controls(i), target)) return found;
    }
  }
  return nullptr;
}

bool WindowMainOnText(const std::string& t) { return t == "1" || t == "true" || t == "on" || t == "yes"; }

// Runs one --set or --click on the dialog as the user's typing or click
// would; false (with a line on err) when the dialog has no such control or
// the text does not fit it.
bool RunDialogStep(CliContext& ctx, TCustomForm& dialog, const WindowMainDialogStep& step) {
  TControl* c = FindDialogControl(dialog, step.target, false);
  if (c == nullptr) c = FindDialogControl(dialog, step.target, true);
  if (step.op == "move") {
    const size_t comma = step.text.find(',');
    int x = 0, y = 0;
    const bool point =
        comma != std::string::npos &&
        std::from_chars(step.text.data(), step.text.data() + comma, x).ec == std::errc() &&
        std::from_chars(step.text.data() + comma + 1, step.text.data() + step.text.size(), y).ec == std::errc();
    if (c == nullptr || !point || dialog.Screen() == nullptr) {
      ctx.err << "qa-cli: cannot move over " << step.target << '\n';
      return false;
    }
    const TPoint at = c->ClientToScreen({x, y});
    (void)dialog.Screen()->MouseMove(at.x, at.y);
    ctx.out << "dialog-move " << step.target << ' ' << x << ',' << y << '\n';
    return true;
  }
  if (c == nullptr) {
    if (TTreeNode* node = FindDialogTreeNode(dialog, step.target)) {
      const bool on = step.set ? WindowMainOnText(step.text) : !IsTreeNodeChecked(node);
      SetTreeNodeCheckedDeep(node, on);
      ctx.out << "dialog-" << (step.set ? "set " : "click ") << step.target << '\n';
      return true;
    }
    ctx.err << "qa-cli: the dialog has no control " << step.target << '\n';
    return false;
  }
  bool done = true;
  if (auto* sheet = dynamic_cast<TTabSheet*>(c)) {
    if (sheet->PageControl() != nullptr) sheet->PageControl()->SetActivePage(sheet);
  } else if (auto* check = dynamic_cast<TCheckBox*>(c)) {
    check->SetChecked(step.set ? WindowMainOnText(step.text) : !check->Checked());
  } else if (auto* radio = dynamic_cast<TRadioButton*>(c)) {
    radio->SetChecked(step.set ? WindowMainOnText(step.text) : true);
  } else if (auto* button = dynamic_cast<TButton*>(c); button != nullptr && !step.set) {
    button->Press();
  } else if (auto* group = dynamic_cast<TRadioGroup*>(c); group != nullptr && step.set) {
    const auto& items = group->Items();
    const auto it = std::find(items.begin(), items.end(), step.text);
    int index = -1;
    if (it != items.end()) {
      index = static_cast<int>(it - items.begin());
    } else {
      const auto r = std::from_chars(step.text.data(), step.text.data() + step.text.size(), index);
      if (r.ec != std::errc() || index < 0 || index >= static_cast<int>(items.size())) index = -1;
    }
    done = index >= 0;
    if (done) group->SetItemIndex(index);
  } else if (auto* combo = dynamic_cast<TComboBox*>(c); combo != nullptr && step.set) {
    const int index = combo->Items().IndexOf(step.text);
    if (index >= 0) {
      combo->SetItemIndex(index);
    } else {
      combo->SetText(step.text);
    }
  } else if (auto* picker = dynamic_cast<TDateTimePicker*>(c); picker != nullptr && step.set) {
    std::string digits;
    for (char ch : step.text) {
      if (ch >= '0' && ch <= '9') digits += ch;
    }
    int ymd = 0;
    (void)std::from_chars(digits.data(), digits.data() + digits.size(), ymd);
    const auto date = delphi::YmdToDate(ymd);
    done = digits.size() == 8 && date.has_value();
    if (done) picker->SetDateTime(*date);
  } else if (auto* edit = dynamic_cast<TCustomEdit*>(c); edit != nullptr && step.set) {
    edit->SetText(step.text);
  } else {
    done = false;
  }
  if (!done) {
    ctx.err << "qa-cli: cannot " << (step.set ? "set " : "click ") << step.target << '\n';
    return false;
  }
  ctx.out << "dialog-" << (step.set ? "set " : "click ") << step.target << '\n';
  return true;
}

// A modal dialog a step opens while `running` is set is drawn over the main
// window into `png` (with --dump its places, texts and pages printed) and
// cancelled; `written` tells whether the PNG was written. Once the step has
// run, its answer is withdrawn: a later form (a dialog of a later step, the
// exit confirmation) gets its own answer, not this one.
struct StepDialog {
  bool running = true;
  bool written = false;
  uint64_t answer = 0;  // the script's answer, withdrawn once the step has run
};

// The dialog drawn over the main window into `png`, with --dump its places
// and texts; true when the PNG was written.
bool DrawDialogOver(CliContext& ctx, MessageLoop& loop, app::TMainFrm& frm, TCustomForm& dialog, const std::string& png,
                    bool dump) {
  loop.PumpUntilIdle();
  frm.UpdateSurface();
  dialog.UpdateSurface();
  TBitmap picture;
  RenderControl(frm, picture);
  TBitmap over;
  RenderControl(dialog, over);
  picture.GetCanvas().Draw(dialog.Left() - frm.Left(), dialog.Top() - frm.Top(), over);
  const bool written = picture.SaveToPng(png);
  if (dump) {
    ctx.out << "place dialog " << dialog.Left() - frm.Left() << ' ' << dialog.Top() - frm.Top() << ' '
            << dialog.Left() - frm.Left() + dialog.Width() << ' ' << dialog.Top() - frm.Top() + dialog.Height() << '\n';
    PrintFormPlaces(ctx.out, dialog);
    PrintFormTexts(ctx.out, dialog, dialog.Left() - frm.Left(), dialog.Top() - frm.Top());
  }
  return written;
}

// Runs the loop until the dialog's control of that name or caption shows
// and takes input; false (with a line on err) after kWindowMainSearchWaitMs.
bool WaitForDialogControl(CliContext& ctx, MessageLoop& loop, TCustomForm& dialog, const std::string& target) {
  auto ready = [&] {
    TControl* c = FindDialogControl(dialog, target, false);
    if (c == nullptr) c = FindDialogControl(dialog, target, true);
    return c != nullptr && c->Visible() && c->Enabled();
  };
  if (!WindowMainRunUntil(loop, kWindowMainSearchWaitMs, ready)) {
    ctx.err << "qa-cli: the dialog's " << target << " did not come back\n";
    return false;
  }
  loop.PumpUntilIdle();
  ctx.out << "dialog-wait " << target << '\n';
  return true;
}

std::shared_ptr<StepDialog> AnswerStepDialog(CliContext& ctx, MessageLoop& loop, app::TMainFrm& frm,
                                             DialogScript& script, const std::string& png, bool dump) {
  auto state = std::make_shared<StepDialog>();
  state->answer = script.AnswerForm([&ctx, &loop, &frm, png, dump, state](TCustomForm& dialog) {
    if (!state->running) {
      dialog.SetModalResult(kMrOk);
      return;
    }
    loop.PumpUntilIdle();
    frm.UpdateSurface();
    dialog.UpdateSurface();
    TBitmap picture;
    RenderControl(frm, picture);
    TBitmap over;
    RenderControl(dialog, over);
    picture.GetCanvas().Draw(dialog.Left() - frm.Left(), dialog.Top() - frm.Top(), over);
    state->written = picture.SaveToPng(png);
    ctx.out << "dialog " << dialog.Name() << " \"" << dialog.Caption() << "\"\n";
    PrintDialogPages(ctx.out, dialog);
    if (dump) {
      // The dialog's places, and where its picture lies in the PNG.
      ctx.out << "place dialog " << dialog.Left() - frm.Left() << ' ' << dialog.Top() - frm.Top() << ' '
              << dialog.Left() - frm.Left() + dialog.Width() << ' ' << dialog.Top() - frm.Top() + dialog.Height()
              << '\n';
      PrintFormPlaces(ctx.out, dialog);
      PrintFormTexts(ctx.out, dialog, dialog.Left() - frm.Left(), dialog.Top() - frm.Top());
    }
    dialog.SetModalResult(kMrCancel);
  });
  return state;
}

// The owner-drawn lists of a window that tell their cells' texts: "tree
// NAME rows N", "tree NAME header" with every column's caption (hidden ones
// too) and one "tree NAME row I" line a row, each cell after a tab.
void PrintWindowTrees(std::ostream& out, const TControl& c) {
  // An axis chart: "chart NAME plot L T R B left LOW HIGH points N" (the
  // plot in the chart's own coordinates, the left axis's range, the most
  // points of a series).
  if (const auto* chart = dynamic_cast<const TLineChart*>(&c); chart != nullptr && chart->AxisMode()) {
    const TRect plot = chart->PlotRect();
    double low = 0, high = 0;
    chart->LeftRange(low, high);
    size_t points = 0;
    for (int i = 0; i < chart->SeriesCount(); ++i) points = std::max(points, chart->GetSeries(i).values.size());
    out << "chart " << chart->Name() << " plot " << plot.left << ' ' << plot.top << ' ' << plot.right << ' '
        << plot.bottom << " left " << low << ' ' << high << " points " << points << '\n';
  }
  if (const auto* tree = dynamic_cast<const TVirtualDrawTree*>(&c); tree != nullptr && tree->HasGetText()) {
    const TVTHeader& header = tree->Header();
    out << "tree " << tree->Name() << " rows " << tree->RootNodeCount() << '\n';
    out << "tree " << tree->Name() << " header";
    for (int col = 0; col < header.ColumnCount(); ++col) out << '\t' << header.Column(col).caption;
    out << '\n';
    for (int i = 0; i < tree->RootNodeCount(); ++i) {
      out << "tree " << tree->Name() << " row " << i + 1;
      for (int col = 0; col < header.ColumnCount(); ++col) out << '\t' << tree->CellText(*tree->Node(i), col);
      out << '\n';
    }
  }
  if (const auto* w = dynamic_cast<const TWinControl*>(&c)) {
    for (int i = 0; i < w->ControlCount(); ++i) PrintWindowTrees(out, *w->Controls(i));
  }
}

// A window (not modal) that a menu entry showed: drawn over the main window
// into `png` as a dialog is, with --dump its places and texts; it is left
// open (the close of the main window closes it). True when the PNG was
// written.
bool DrawShownWindow(CliContext& ctx, MessageLoop& loop, app::TMainFrm& frm, TCustomForm& window,
                     const std::string& png, bool dump) {
  loop.PumpUntilIdle();
  frm.UpdateSurface();
  window.UpdateSurface();
  TBitmap picture;
  RenderControl(frm, picture);
  TBitmap over;
  RenderControl(window, over);
  const int dx = window.Left() - frm.Left(), dy = window.Top() - frm.Top();
  picture.GetCanvas().Draw(dx, dy, over);
  const bool written = picture.SaveToPng(png);
  ctx.out << "window " << window.Name() << " \"" << window.Caption() << "\"\n";
  if (dump) {
    ctx.out << "place window " << dx << ' ' << dy << ' ' << dx + window.Width() << ' ' << dy + window.Height() << '\n';
    PrintFormPlaces(ctx.out, window);
    PrintFormTexts(ctx.out, window, dx, dy);
    PrintWindowTrees(ctx.out, window);
  }
  return written;
}

// Picks the popup entry "MENU/PATH"; false (with a line on err) when the
// menu or the entry is not there. A dialog the entry opens is handled as
// AnswerStepDialog says; `png_written` tells whether it wrote the PNG.
// The data kinds the K-line chart's panes ask of the server that the
// current stock has no answer to yet (day-based periods only; empty when no
// K-line chart is shown).
DataKindSet UnansweredPaneKinds(app::TMainFrm& frm) {
  auto* kline = dynamic_cast<TImageDisplayBaseView*>(frm.CurrentView());
  if (kline == nullptr || !kline->HasCharts() || !kline->IsVisible() || !IsDayBasedPeriod(kline->Period())) return {};
  TStock* stock = GetStockManager().FindStockByCode(kline->StockCode());
  if (stock == nullptr) return {};
  TChartPaneList panes;
  for (int i = 0; i < kline->PaneCount(); ++i) panes.Add(kline->Chart(i));
  DataKindSet kinds = PaneDataKinds(panes.Panes());
  std::lock_guard lock(GlobalDataLock());
  for (size_t k = 0; k < kinds.size(); ++k) {
    if (kinds.test(k) && stock->GetKindStatus(static_cast<int>(k)).update_time != 0) kinds.reset(k);
  }
  return kinds;
}

// Waits until the server has answered every data kind the shown chart's
// panes need, then until the chart has read them (its own reload after the
// replies), so that what is drawn next holds the answers. Gives up after
// kWindowMainPaneDataWaitMs (a kind the server answers with no records
// leaves no mark), naming the kinds still missing.
void WaitForPaneData(CliContext& ctx, MessageLoop& loop, app::TMainFrm& frm) {
  if (frm.Connection() == nullptr) return;
  const TLoginOutcome login = frm.Connection()->LastOutcome();
  if (login != TLoginOutcome::kFirstOk && login != TLoginOutcome::kReloginOk) return;
  if (UnansweredPaneKinds(frm).none()) {
    // Already answered before the step: the chart read them as it opened.
  } else {
    (void)WindowMainRunUntil(loop, kWindowMainPaneDataWaitMs, [&] { return UnansweredPaneKinds(frm).none(); });
    const DataKindSet missing = UnansweredPaneKinds(frm);
    if (missing.any()) {
      ctx.err << "qa-cli: no server answer for the chart's data kinds";
      for (size_t k = 0; k < missing.size(); ++k) {
        if (missing.test(k)) ctx.err << ' ' << k;
      }
      ctx.err << '\n';
    }
  }
  // The chart reads the answers itself, a moment after the last of them.
  if (auto* kline = dynamic_cast<TImageDisplayBaseView*>(frm.CurrentView())) {
    bool expired = false;
    TTimer limit(&loop);
    limit.SetInterval(kWindowMainPaneDataWaitMs);
    limit.SetOnTimer([&] { expired = true; });
    (void)loop.RunUntil([&] { return expired || !kline->ArrivalRefresh().Timer().Enabled(); });
  }
  loop.PumpUntilIdle();
}

bool RunWindowMainPopup(CliContext& ctx, MessageLoop& loop, app::TMainFrm& frm, DialogScript& script,
                        const std::string& spec, const std::string& png, bool dump, bool& png_written) {
  const size_t slash = spec.find('/');
  const std::string menu_name = spec.substr(0, slash);
  TPopupMenu* menu = menu_name == "ToolbarPopupMenu" ? &frm.ToolbarPopup() : frm.ChartPopup(menu_name);
  if (menu == nullptr || slash == std::string::npos) {
    ctx.err << "qa-cli: no popup menu " << menu_name << '\n';
    return false;
  }
  TMenuItem* item = menu->Items().FindPath(spec.substr(slash + 1));
  if (item == nullptr || item->Count() > 0) {
    ctx.err << "qa-cli: no entry " << spec << '\n';
    return false;
  }
  const auto state = AnswerStepDialog(ctx, loop, frm, script, png, dump);
  // As the user opens it: the menu's popup handler runs first; a menu an
  // earlier step opened (a right-drag's release) is picked from as it
  // shows. With --dump the shown menu's entries are printed in its
  // window's own coordinates ("place popup/CAPTION ...", captions without
  // "&").
  if (menu->WindowCount() == 0) menu->Popup(frm.Left() + frm.Width() / 2, frm.Top() + frm.Height() / 2, frm.Screen());
  loop.PumpUntilIdle();
  if (dump && menu->WindowCount() > 0) {
    const TMenuWindow* top = menu->Windows(0);
    for (const TMenuWindow::Entry& e : top->Entries()) {
      if (e.item->IsLine()) continue;
      ctx.out << "place popup/" << MenuPathText(e.item->Caption()) << ' ' << e.rect.left << ' ' << e.rect.top << ' '
              << e.rect.right << ' ' << e.rect.bottom << '\n';
    }
    // A path through submenus: each one opened as a click on its entry
    // opens it, its entries printed in the first window's coordinates
    // ("place popup/SUBMENU/CAPTION ...") where the submenu opens when the
    // screen has room for it (this window's screen may have moved it).
    const std::string path = spec.substr(slash + 1);
    const TMenuWindow* level = top;
    int base_x = 0, base_y = 0;  // the level's place in the first window's coordinates
    for (size_t cut = path.find('/'); cut != std::string::npos && level != nullptr; cut = path.find('/', cut + 1)) {
      TMenuItem* parent = menu->Items().FindPath(path.substr(0, cut));
      const auto entry = std::find_if(level->Entries().begin(), level->Entries().end(),
                                      [&](const TMenuWindow::Entry& e) { return e.item == parent; });
      if (parent == nullptr || entry == level->Entries().end()) break;
      const TRect r = entry->rect.Offset(level->Left(), level->Top());
      base_x += entry->rect.right - 2;
      base_y += entry->rect.top - TMenuWindow::kBorder;
      level = menu->OpenSubMenu(*parent, {r.right - 2, r.top - TMenuWindow::kBorder}, frm.Screen());
      loop.PumpUntilIdle();
      if (level == nullptr) break;
      for (const TMenuWindow::Entry& e : level->Entries()) {
        if (e.item->IsLine()) continue;
        ctx.out << "place popup/" << path.substr(0, cut) << '/' << MenuPathText(e.item->Caption()) << ' '
                << e.rect.left + base_x << ' ' << e.rect.top + base_y << ' ' << e.rect.right + base_x << ' '
                << e.rect.bottom + base_y << '\n';
      }
    }
  }
  menu->CloseMenu();
  item->Click();
  loop.PumpUntilIdle();
  // An entry that opened no dialog leaves no answer behind for the next one.
  (void)script.Withdraw(state->answer);
  state->running = false;
  png_written = state->written;
  // A pane switched by the entry asks for its data: drawn with it.
  if (!png_written) WaitForPaneData(ctx, loop, frm);
  ctx.out << "popup " << spec << '\n';
  if (png_written) ctx.out << "png " << png << '\n';
  return true;
}

// What the dialog steps of one --menu entry share: where they report, the
// script answering the forms, the PNG a "draw" step writes.
struct DialogStepRun {
  CliContext& ctx;
  MessageLoop& loop;
  app::TMainFrm& frm;
  DialogScript& script;
  const std::string& png;
  bool dump = false;
  int& status;
  bool drawn = false;
};

bool DialogNamed(const TCustomForm& dialog, const std::string& name) {
  return dialog.Name() == name || WindowMainPlainCaption(dialog.Caption()) == name;
}

// Runs the steps on `dialog` (a modal dialog, or a window shown not
// modally) in order, until the dialog closes. A step with a "dialog NAME"
// block answers the modal dialog the step opens with the block's steps (a
// dialog that a dialog opens: an analysis window's condition dialog); a
// dialog the block leaves open is cancelled, and a step that opened no
// dialog, or another than NAME, fails the run.
void RunDialogSteps(DialogStepRun& run, TCustomForm& dialog, const std::vector<WindowMainDialogStep>& steps) {
  CliContext& ctx = run.ctx;
  MessageLoop& loop = run.loop;
  for (const WindowMainDialogStep& step : steps) {
    if (dialog.ModalResult() != kMrNone) break;
    if (step.op == "file") {
      run.script.AnswerFile(step.text);
      ctx.out << "dialog-file " << step.text << '\n';
      continue;
    }
    if (step.op == "wait close") {
      bool expired = false;
      TTimer limit(&loop);
      limit.SetInterval(kWindowMainSearchWaitMs);
      limit.SetOnTimer([&] { expired = true; });
      (void)loop.RunUntil([&] { return dialog.ModalResult() != kMrNone || expired; });
      ctx.out << "dialog-wait " << (expired ? "expired" : "closed") << '\n';
      if (expired) run.status = kExitFailure;
      continue;
    }
    uint64_t inner_answer = 0;
    if (!step.inner_name.empty()) {
      inner_answer = run.script.AnswerForm([&run, &step](TCustomForm& inner) {
        run.loop.PumpUntilIdle();
        run.ctx.out << "dialog " << inner.Name() << " \"" << inner.Caption() << "\"\n";
        if (!DialogNamed(inner, step.inner_name)) {
          run.ctx.err << "qa-cli: " << step.target << " opened " << inner.Name() << ", not " << step.inner_name << '\n';
          run.status = kExitFailure;
        } else {
          RunDialogSteps(run, inner, step.inner);
        }
        if (inner.ModalResult() == kMrNone) inner.SetModalResult(kMrCancel);
        run.ctx.out << "dialog-end " << inner.Name() << '\n';
      });
    }
    if (step.op == "wait") {
      if (!WaitForDialogControl(ctx, loop, dialog, step.target)) run.status = kExitFailure;
    } else if (step.op == "draw") {
      run.drawn = DrawDialogOver(ctx, loop, run.frm, dialog, run.png, run.dump);
      if (!run.drawn) run.status = kExitFailure;
    } else if (!RunDialogStep(ctx, dialog, step)) {
      run.status = kExitFailure;
    }
    loop.PumpUntilIdle();
    if (inner_answer != 0 && run.script.Withdraw(inner_answer)) {
      ctx.err << "qa-cli: " << step.target << " opened no dialog " << step.inner_name << '\n';
      run.status = kExitFailure;
    }
  }
}

// Runs the menu entry at `path`. A modal dialog it opens is drawn over the
// main window into `png` and cancelled; a window it shows (not modal) is
// drawn there after `settle` (the server's answers to its requests);
// true when that PNG was written.
bool RunWindowMainMenuStep(CliContext& ctx, MessageLoop& loop, app::TMainFrm& frm, DialogScript& script,
                           const std::string& path, const std::string& png, bool dump, int& status,
                           const std::function<void()>& settle, const std::vector<WindowMainDialogStep>& dialog_steps) {
  TMenuItem* item = frm.Menu().Items().FindPath(path);
  if (item == nullptr) {
    ctx.err << "qa-cli: no menu entry " << path << '\n';
    status = kExitFailure;
    return false;
  }
  if (!dialog_steps.empty()) {
    // The dialog the entry opens takes the steps as the user's; one that the
    // steps leave open is cancelled. Then a search it started runs to its
    // end (the window's loop running meanwhile) and the window is the PNG.
    auto running = std::make_shared<bool>(true);
    auto taken = std::make_shared<bool>(false);
    DialogStepRun run{ctx, loop, frm, script, png, dump, status};
    script.AnswerForm([&run, &dialog_steps, running, taken](TCustomForm& dialog) {
      if (!*running) {
        dialog.SetModalResult(kMrOk);
        return;
      }
      *running = false;
      *taken = true;
      run.loop.PumpUntilIdle();
      run.ctx.out << "dialog " << dialog.Name() << " \"" << dialog.Caption() << "\"\n";
      RunDialogSteps(run, dialog, dialog_steps);
      if (dialog.ModalResult() == kMrNone) dialog.SetModalResult(kMrCancel);
    });
    ctx.out << "menu " << path << '\n';
    std::vector<TCustomForm*> visible_before;
    TScreen* forms = frm.Screen();
    for (int i = 0; forms != nullptr && i < forms->FormCount(); ++i) {
      if (forms->Forms(i)->Visible()) visible_before.push_back(forms->Forms(i));
    }
    item->Click();
    *running = false;
    bool expired = false;
    TTimer limit(&loop);
    limit.SetInterval(kWindowMainSearchWaitMs);
    limit.SetOnTimer([&] { expired = true; });
    (void)loop.RunUntil([&] { return (frm.BackgroundSearch() == nullptr && !frm.ScanRunning()) || expired; });
    if (expired) {
      ctx.err << "qa-cli: the search did not end within " << kWindowMainSearchWaitMs / 1000 << " s\n";
      status = kExitFailure;
    }
    loop.PumpUntilIdle();
    // The codes of the list view's rows, in order.
    ctx.out << "list";
    for (const std::string& code : frm.GetListCodes()) ctx.out << ' ' << code;
    ctx.out << '\n';
    // A window the dialog's search showed (a result window) is the PNG.
    for (int i = 0; forms != nullptr && i < forms->FormCount(); ++i) {
      TCustomForm* f = forms->Forms(i);
      if (f == &frm || !f->Visible() ||
          std::find(visible_before.begin(), visible_before.end(), f) != visible_before.end()) {
        continue;
      }
      // No dialog took the steps: the window the entry showed (not modal)
      // takes them, once its data is in.
      if (!*taken) {
        if (settle) settle();
        ctx.out << "window-steps " << f->Name() << '\n';
        RunDialogSteps(run, *f, dialog_steps);
      }
      if (!DrawShownWindow(ctx, loop, frm, *f, png, dump)) return false;
      ctx.out << "png " << png << '\n';
      return true;
    }
    // The dialog drawn by a "draw" step is the PNG.
    if (run.drawn) ctx.out << "png " << png << '\n';
    return run.drawn;
  }
  // The answer is the entry's only while the entry runs: an entry that opens
  // no dialog takes it back, so that no later form is answered with it.
  const auto state = AnswerStepDialog(ctx, loop, frm, script, png, dump);
  ctx.out << "menu " << path << '\n';
  std::vector<TCustomForm*> shown_before;
  TScreen* screen = frm.Screen();
  for (int i = 0; screen != nullptr && i < screen->FormCount(); ++i) {
    if (screen->Forms(i)->Visible()) shown_before.push_back(screen->Forms(i));
  }
  item->Click();
  loop.PumpUntilIdle();
  (void)script.Withdraw(state->answer);
  state->running = false;
  if (!state->written && screen != nullptr) {
    for (int i = 0; i < screen->FormCount(); ++i) {
      TCustomForm* f = screen->Forms(i);
      if (f == &frm || !f->Visible() || std::find(shown_before.begin(), shown_before.end(), f) != shown_before.end()) {
        continue;
      }
      if (settle) settle();
      state->written = f->Visible() && DrawShownWindow(ctx, loop, frm, *f, png, dump);
      break;
    }
  }
  if (state->written) ctx.out << "png " << png << '\n';
  return state->written;
}

}  // namespace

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
