// The events the main window connects on its views while it lives, in the
// hook census (core/HookCensus.h) as slots of the main window: each view's
// select-stock event; Page Up / Page Down's step event of the chart and
// minute views; the minute views' switch-view and mode events; the K-line
// views' pane-title parameter icon, volume switch button, interval menu and
// pane zoom, and the stock view's quote overview; the popup menus of the
// chart, minute and day-data views; the index strip's stock click. A view
// event built and tested but left unconnected by the window (no key or
// click of the user reaches it) shows as an empty slot while the window
// lives: the program's start-up test fails on it.
#include <string>
#include <string_view>
#include <vector>

#include "app/MainFrm.h"
#include "chart/ChartItems.h"
#include "chart/StockImage.h"
#include "core/HookCensus.h"
#include "views/BaseView.h"
#include "views/DpPanel.h"
#include "views/ImageView.h"
#include "views/MinuteView.h"
#include "views/Overview.h"
#include "views/StockGraph.h"

namespace qa::app {
namespace {

// Each value picks one test in MainEventConnected and is bound to a view at compile time through
// MainEventSet, so a table row is only a name and a function address. A new value needs its own
// case in that switch; without one its slot reads as empty.
enum class TMainEvent : uint8_t {
  kSelectStock,
  kStepStock,
  kSwitchView,
  kPopupMenu,
  kModeChanged,
  kTitleClick,
  kIndicatorSwitch,
  kIntervalMenu,
  kPaneZoom,
  kOverviewGraphChanged,
};

// The quote overview among a column's graphs, or null.
const TStockGraph_HQYQ* MainEventsOverviewIn(const TCompositeStockGraph* graph) {
  // This also ends the recursion: a child that is not a composite is cast to null by the call
  // below and comes back here, as does a view without side content.
  if (graph == nullptr) return nullptr;
  for (const TBaseStockGraph* child : graph->Children()) {
    // The child itself is tested before its own children, so the search goes depth first and the
    // first match wins. A null child fails both casts and is passed over.
    if (const auto* overview = dynamic_cast<const TStockGraph_HQYQ*>(child)) return overview;
    if (const TStockGraph_HQYQ* found = MainEventsOverviewIn(dynamic_cast<const TCompositeStockGraph*>(child))) {
      return found;
    }
  }
  return nullptr;
}

// Reads the view without changing it. An event that belongs to a derived class is reached by
// dynamic_cast, so asking it of a view of another class gives false, not an error.
bool MainEventConnected(const TBaseView& view, TMainEvent event) {
  const auto* chart = dynamic_cast<const TBaseImageView*>(&view);
  switch (event) {
    case TMainEvent::kSelectStock: return static_cast<bool>(view.GetOnSelectStock());
    case TMainEvent::kStepStock: return static_cast<bool>(view.OnStepStock());
    case TMainEvent::kSwitchView: return static_cast<bool>(view.OnSwitchView());
    // Only the presence of a menu counts here; its items are not looked at.
    case TMainEvent::kPopupMenu: return view.GetPopupMenu() != nullptr;
    case TMainEvent::kModeChanged: {
      const auto* minute = dynamic_cast<const TStockView_FS*>(&view);
      return minute != nullptr && static_cast<bool>(minute->OnModeChanged());
    }
    case TMainEvent::kTitleClick:
    case TMainEvent::kIndicatorSwitch:
      // Every one of the five charts: a pane count change shows the others.
      if (chart == nullptr || !chart->HasCharts()) return false;
      // For example, a ViewType of 2 makes the window show 3 panes, yet the loop runs on to
      // kMaxImagePanes and one unwired hidden chart makes the whole slot empty.
      for (int i = 0; i < kMaxImagePanes; ++i) {
        TStockImage& c = chart->Chart(i);
        // The title icon must be enabled as well as have a handler, since a handler on a disabled
        // icon does not count; the switch button needs only the handler.
        const bool set = event == TMainEvent::kTitleClick ? c.ParamIcon().Enabled && c.ParamIcon().HasOnClick()
                                                          : c.SwitchButton().HasOnClick();
        if (!set) return false;
      }
      return true;
    case TMainEvent::kIntervalMenu: return chart != nullptr && chart->IntervalMenu() != nullptr;
    case TMainEvent::kPaneZoom: return chart != nullptr && static_cast<bool>(chart->OnPaneZoom());
    case TMainEvent::kOverviewGraphChanged: {
      const auto* display = dynamic_cast<const TImageDisplayBaseView*>(&view);
      const TStockGraph_HQYQ* overview = display != nullptr ? MainEventsOverviewIn(display->SideContent()) : nullptr;
      return overview != nullptr && static_cast<bool>(overview->OnGraphChanged());
    }
  }
  // Every case above returns, so this is reached only by a value that has no case.
  return false;
}

// The census calls its test without arguments, so view and event are template parameters and each
// pair becomes a function of its own. Form and view are looked up again on each call; no pointer
// is kept that could outlive the window.
template <TMainView kView, TMainEvent kEvent>
bool MainEventSet() {
  // The TMainFrm constructor sets this pointer after the views are made and wired, and the
  // destructor clears it before they are freed. Outside that span every slot reads as empty.
  const TMainFrm* frm = MainForm();
  // CreateMainViews leaves a view absent when its factory is missing, throws or returns null; all
  // slots of that view then read as empty.
  const TBaseView* view = frm != nullptr ? frm->View(kView) : nullptr;
  return view != nullptr && MainEventConnected(*view, kEvent);
}

// The strip is not one of the window's views and so needs its own test. It is null when its
// creation threw in CreateMainViews.
bool MainEventsIndexStripSet() {
  const TMainFrm* frm = MainForm();
  return frm != nullptr && frm->IndexStrip() != nullptr && static_cast<bool>(frm->IndexStrip()->OnSelectIndex());
}

using V = TMainView;
using E = TMainEvent;
constexpr THookOwner kWindow = THookOwner::kMainWindow;

// The rows are registered by this constant's initialiser, which stores function addresses and runs
// none of the tests. A row's name must begin with "MainWindow.", or UnconnectedMainWindowEvents
// passes it over.
[[maybe_unused]] const bool kHookSlotsOfMainEvents = RegisterHookSlots({
    {"MainWindow.IndexStrip.OnSelectIndex", kWindow, &MainEventsIndexStripSet, ""},
    {"MainWindow.KlineStock.OnSelectStock", kWindow, &MainEventSet<V::kKlineStock, E::kSelectStock>, ""},
    {"MainWindow.KlineStock.OnStepStock", kWindow, &MainEventSet<V::kKlineStock, E::kStepStock>, ""},
    {"MainWindow.KlineStock.PopupMenu", kWindow, &MainEventSet<V::kKlineStock, E::kPopupMenu>, ""},
    {"MainWindow.KlineStock.TitleClick", kWindow, &MainEventSet<V::kKlineStock, E::kTitleClick>, ""},
    {"MainWindow.KlineStock.IndicatorSwitch", kWindow, &MainEventSet<V::kKlineStock, E::kIndicatorSwitch>, ""},
    {"MainWindow.KlineStock.IntervalMenu", kWindow, &MainEventSet<V::kKlineStock, E::kIntervalMenu>, ""},
    {"MainWindow.KlineStock.OnPaneZoom", kWindow, &MainEventSet<V::kKlineStock, E::kPaneZoom>, ""},
    {"MainWindow.KlineStock.Overview.OnGraphChanged", kWindow,
     &MainEventSet<V::kKlineStock, E::kOverviewGraphChanged>, ""},
    {"MainWindow.KlineIndex.OnSelectStock", kWindow, &MainEventSet<V::kKlineIndex, E::kSelectStock>, ""},
    {"MainWindow.KlineIndex.OnStepStock", kWindow, &MainEventSet<V::kKlineIndex, E::kStepStock>, ""},
    {"MainWindow.KlineIndex.OnSwitchView", kWindow, &MainEventSet<V::kKlineIndex, E::kSwitchView>, ""},
    {"MainWindow.KlineIndex.PopupMenu", kWindow, &MainEventSet<V::kKlineIndex, E::kPopupMenu>, ""},
    {"MainWindow.KlineIndex.TitleClick", kWindow, &MainEventSet<V::kKlineIndex, E::kTitleClick>, ""},
    {"MainWindow.KlineIndex.IndicatorSwitch", kWindow, &MainEventSet<V::kKlineIndex, E::kIndicatorSwitch>, ""},
    {"MainWindow.KlineIndex.IntervalMenu", kWindow, &MainEventSet<V::kKlineIndex, E::kIntervalMenu>, ""},
    {"MainWindow.KlineIndex.OnPaneZoom", kWindow, &MainEventSet<V::kKlineIndex, E::kPaneZoom>, ""},
    {"MainWindow.MinuteStock.OnSelectStock", kWindow, &MainEventSet<V::kMinuteStock, E::kSelectStock>, ""},
    {"MainWindow.MinuteStock.OnStepStock", kWindow, &MainEventSet<V::kMinuteStock, E::kStepStock>, ""},
    {"MainWindow.MinuteStock.OnSwitchView", kWindow, &MainEventSet<V::kMinuteStock, E::kSwitchView>, ""},
    {"MainWindow.MinuteStock.OnModeChanged", kWindow, &MainEventSet<V::kMinuteStock, E::kModeChanged>, ""},
    {"MainWindow.MinuteStock.PopupMenu", kWindow, &MainEventSet<V::kMinuteStock, E::kPopupMenu>, ""},
    {"MainWindow.MinuteIndex.OnSelectStock", kWindow, &MainEventSet<V::kMinuteIndex, E::kSelectStock>, ""},
    {"MainWindow.MinuteIndex.OnStepStock", kWindow, &MainEventSet<V::kMinuteIndex, E::kStepStock>, ""},
    {"MainWindow.MinuteIndex.OnSwitchView", kWindow, &MainEventSet<V::kMinuteIndex, E::kSwitchView>, ""},
    {"MainWindow.MinuteIndex.OnModeChanged", kWindow, &MainEventSet<V::kMinuteIndex, E::kModeChanged>, ""},
    {"MainWindow.MinuteIndex.PopupMenu", kWindow, &MainEventSet<V::kMinuteIndex, E::kPopupMenu>, ""},
    {"MainWindow.AnalysisList.OnSelectStock", kWindow, &MainEventSet<V::kAnalysisList, E::kSelectStock>, ""},
    {"MainWindow.RealTimeList.OnSelectStock", kWindow, &MainEventSet<V::kRealTimeList, E::kSelectStock>, ""},
    {"MainWindow.DayData.OnSelectStock", kWindow, &MainEventSet<V::kDayData, E::kSelectStock>, ""},
    {"MainWindow.DayData.PopupMenu", kWindow, &MainEventSet<V::kDayData, E::kPopupMenu>, ""},
    {"MainWindow.BZT.OnSelectStock", kWindow, &MainEventSet<V::kBZT, E::kSelectStock>, ""},
    {"MainWindow.Ranking8X.OnSelectStock", kWindow, &MainEventSet<V::kRanking8X, E::kSelectStock>, ""},
    {"MainWindow.Ranking6X.OnSelectStock", kWindow, &MainEventSet<V::kRanking6X, E::kSelectStock>, ""},
    {"MainWindow.MultiChart.OnSelectStock", kWindow, &MainEventSet<V::kMultiChart, E::kSelectStock>, ""},
    {"MainWindow.Compare.OnSelectStock", kWindow, &MainEventSet<V::kCompare, E::kSelectStock>, ""},
});

}  // namespace

// Ask this while the main window lives, as FormShow does at the first show to log each name;
// without a window every row of the table comes back.
std::vector<std::string> UnconnectedMainWindowEvents() {
  std::vector<std::string> out;
  if (!kHookSlotsOfMainEvents) return out;
  for (const THookSlot& slot : HookSlots()) {
    // The prefix keeps out slots that other code registered. A slot without a test function counts
    // as unconnected, and checking for null first avoids calling through it.
    if (slot.name.starts_with("MainWindow.") && (slot.is_set == nullptr || !slot.is_set())) out.emplace_back(slot.name);
  }
  return out;
}

}  // namespace qa::app
