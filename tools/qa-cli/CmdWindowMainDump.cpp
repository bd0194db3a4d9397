// What `qa-cli window main` prints of the window: the control tree and the
// menus, the "place WHAT L T R B" lines of the main window's parts, the hint
// a hover raised, a dialog's pages and the rows of a window's owner-drawn
// lists.

#include "tools/qa-cli/CmdWindowMain.h"

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "app/MainFrm.h"
#include "chart/DrawItemZB.h"
#include "chart/ChartItems.h"
#include "chart/StockCalculate.h"
#include "chart/StockImage.h"
#include "chart/StockImageProperty.h"
#include "core/Stock.h"
#include "core/StockManager.h"
#include "core/StockPlate.h"
#include "core/StockPlateTreeView.h"
#include "platform/Loop.h"
#include "platform/gfx/Application.h"
#include "platform/gfx/Buttons.h"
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
#include "platform/gfx/ToolBars.h"
#include "platform/gfx/TreeView.h"
#include "platform/gfx/VirtualDrawTree.h"
#include "quote/FileCaches.h"
#include "results/FrmDX_QS_RS.h"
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
#include "views/MultiStockView.h"
#include "views/NavBar.h"
#include "views/Overview.h"
#include "views/SidePanel.h"
#include "views/StockGrid.h"
#include "views/StockGraph.h"
#include "views/StockGraphFxtx.h"
#include "views/StockGridView.h"
#include "views/TabSetZb.h"
#include "views/TextListView.h"
#include "web/HttpPool.h"

namespace qa::cli {
namespace {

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
// ("grid/row1", and a line "row1" with that row's cells, each after a tab);
// the cool bar's shown buttons ("bar/TOOLBAR/CAPTION") and the chevrons of
// the bands that hide some ("chevron/TOOLBAR").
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
  // The shown cool-bar buttons ("bar/ZxListBar/买入信号", the button's name
  // where it has no caption), in band order.
  if (TCoolBar& cool = frm.CoolBar(); cool.Visible()) {
    for (int b = 0; b < cool.BandCount(); ++b) {
      auto* tools = dynamic_cast<TToolBar*>(cool.Band(b)->Control());
      if (tools == nullptr || !cool.Band(b)->Visible() || !tools->Visible()) continue;
      for (TToolButton* button : tools->Buttons()) {
        if (!button->Visible() || button->Width() <= 0 || button->Style() == TToolButtonStyle::kSeparator ||
            button->Style() == TToolButtonStyle::kDivider) {
          continue;
        }
        const std::string& caption = button->Caption().empty() ? button->Name() : button->Caption();
        PrintControlPlace(out, frm, "bar/" + tools->Name() + "/" + caption, *button);
      }
      if (const TRect& chevron = cool.Band(b)->ChevronRect(); !chevron.IsEmpty()) {
        PrintPlace(out, frm, "chevron/" + tools->Name(), cool, chevron);
      }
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

// The shown K-line panels of a multi-stock view, in the order of the
// control tree (the view's panel order).
void WindowMainFxtxPanels(const TControl& c, std::vector<TStockGraph_FXTX*>& out) {
  const auto* host = dynamic_cast<const TWinControl*>(&c);
  if (host == nullptr || !c.Visible()) return;
  for (int i = 0; i < host->ControlCount(); ++i) {
    TControl* child = host->Controls(i);
    if (auto* panel = dynamic_cast<TStockGraph_FXTX*>(child)) {
      if (panel->Visible() && panel->Width() > 0 && panel->Height() > 0) out.push_back(panel);
      continue;
    }
    WindowMainFxtxPanels(*child, out);
  }
}

// A multi-stock view's panels: "place multi/P/pane/I ..." for each shown
// chart and "multi-scale P I FIRST END COUNT VISIBLE PLOTLEFT PLOTRIGHT
// PLOTTOP PLOTHEIGHT PITCH" (chart coordinates), so that a probe knows where
// each pane maps its bars.
void PrintWindowMainMultiPanels(std::ostream& out, app::TMainFrm& frm) {
  if (dynamic_cast<TStockView_DG*>(frm.CurrentView()) == nullptr) return;
  std::vector<TStockGraph_FXTX*> panels;
  WindowMainFxtxPanels(frm, panels);
  for (size_t p = 0; p < panels.size(); ++p) {
    const std::vector<TStockImage*> charts = panels[p]->ShownCharts();
    for (size_t i = 0; i < charts.size(); ++i) {
      TStockImage& chart = *charts[i];
      TStockCalculate* pane = chart.Pane();
      if (pane == nullptr || !chart.Visible()) continue;
      const std::string name = "multi/" + std::to_string(p) + "/pane/" + std::to_string(i);
      PrintControlPlace(out, frm, name, chart);
      pane->EnsureLayout();
      out << "multi-scale " << p << ' ' << i << ' ' << pane->FirstIndex() << ' ' << pane->EndIndex() << ' '
          << pane->DisplayedCount() << ' ' << pane->LayoutObject().VisibleCount() << ' ' << pane->PlotLeft() << ' '
          << pane->PlotRight() << ' ' << pane->PlotTop() << ' ' << pane->PlotHeight() << ' ' << pane->BarPitch()
          << '\n';
    }
  }
}

// The quote overview panel in a side column, or nullptr.
TStockGraph_HQYQ* WindowMainOverviewIn(TCompositeStockGraph* graph) {
  if (graph == nullptr) return nullptr;
  for (TBaseStockGraph* child : graph->Children()) {
    if (auto* overview = dynamic_cast<TStockGraph_HQYQ*>(child)) return overview;
    if (TStockGraph_HQYQ* found = WindowMainOverviewIn(dynamic_cast<TCompositeStockGraph*>(child))) return found;
  }
  return nullptr;
}

// The shown rise/fall distribution in a side column, or nullptr.
TStockGraph_SLTJ_ZDF* WindowMainDistributionIn(TCompositeStockGraph* graph) {
  if (graph == nullptr) return nullptr;
  for (TBaseStockGraph* child : graph->Children()) {
    if (!child->GetVisible()) continue;
    if (auto* distribution = dynamic_cast<TStockGraph_SLTJ_ZDF*>(child)) return distribution;
    if (TStockGraph_SLTJ_ZDF* found = WindowMainDistributionIn(dynamic_cast<TCompositeStockGraph*>(child))) {
      return found;
    }
  }
  return nullptr;
}

}  // namespace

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

// The places of the main window: every menu bar item ("menu/系统"), the
// entries of its drop-down ("menu/系统/退出系统", captions without "&") and
// of their submenus ("menu/工具/澜岳荐股/开盘量比荐股"),
// the bars and the list of PrintWindowMainBars, the display area's view
// ("view"), its chart area ("chart"), its right-hand panel ("side") and the period bar's captions
// ("period/周线"); a minute view's chart ("minute") and tick list
// ("ticks"); a K-line view's panes ("pane/0"...), their parameter icons
// ("pane/0/param"...) and the volume pane's switch button ("pane/I/switch"),
// with their scales
// ("pane-scale I FIRST END COUNT PLOTLEFT PLOTTOP PLOTHEIGHT PITCH MIN
// SCALE"), titles ("pane-title I TEXT"), the room of their marks
// ("pane-area I L T R B") and the marks placed there ("pane-mark I BAR L T R
// B"), a line "active-pane N", and its
// indicator tabs ("tab/VOL").
void PrintWindowMainPlaces(std::ostream& out, MessageLoop& loop, app::TMainFrm& frm) {
  PrintWindowMainBars(out, frm);
  PrintWindowMainMultiPanels(out, frm);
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
    // An index's rise/fall distribution ("place distribution") and the
    // rows its last paint drew: "distribution ROW COUNT LABEL", top down.
    if (TStockGraph_SLTJ_ZDF* distribution = WindowMainDistributionIn(side)) {
      PrintControlPlace(out, frm, "distribution", distribution->Image());
      for (const TSidePanelRow& row : distribution->Rows()) {
        out << "distribution " << row.row << ' ' << row.value2 << ' ' << row.label1 << '\n';
      }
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
    if (shown(&kline->Chart(i))) {
      PrintControlPlace(out, frm, "pane/" + std::to_string(i), kline->Chart(i));
      // The parameter icon and the indicator switch button, where drawn.
      const TRect icon = kline->Chart(i).ParamIcon().Rect();
      if (!icon.IsEmpty()) PrintPlace(out, frm, "pane/" + std::to_string(i) + "/param", kline->Chart(i), icon);
      const TRect button = kline->Chart(i).SwitchButtonRect();
      if (!button.IsEmpty()) PrintPlace(out, frm, "pane/" + std::to_string(i) + "/switch", kline->Chart(i), button);
    }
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
      // The room of the pane's marks and every mark its paint placed there
      // (chart coordinates; the overlay items' hidden places left out).
      const TRect area = MarkArea(*p);
      out << "pane-area " << i << ' ' << area.left << ' ' << area.top << ' ' << area.right << ' ' << area.bottom
          << '\n';
      if (TPaneDrawItems* items = DrawItemsOf(*p)) {
        for (const TPlacedMark& m : items->SignalMarks.Placed()) {
          if (m.Value > 1) continue;
          out << "pane-mark " << i << ' ' << m.Bar << ' ' << m.Left << ' ' << m.Top << ' ' << m.Right << ' '
              << m.Bottom << '\n';
        }
      }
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

}  // namespace qa::cli
