// The main window's chart commands and the popup menus of its display area:
// pane selection, periods, drawing tools, ex-rights, chart count, zoom and
// paging, the side-panel, sound and signal-hint toggles, the wheel, the
// minute chart's overlay and day count, data repair and the analysis state.
#include <exception>
#include <string>

#include "app/Features.h"
#include "app/MainFrm.h"
#include "app/ParamSetupFrm.h"
#include "app/PopupMenus.h"
#include "chart/ChartItems.h"
#include "chart/CreateStockCalculate.h"
#include "chart/IndicatorParams.h"
#include "chart/SearchServices.h"
#include "chart/StockImage.h"
#include "core/IndicatorBlocks.h"
#include "core/Log.h"
#include "core/Period.h"
#include "core/settings/ColorSections.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/SignalSections.h"
#include "core/settings/SystemSections.h"
#include "core/settings/ViewSections.h"
#include "app/Globals.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "platform/gfx/Actions.h"
#include "platform/gfx/Event.h"
#include "platform/gfx/Menus.h"
#include "platform/gfx/Screen.h"
#include "quote/ChartRequests.h"
#include "quote/GlobalAccessors.h"
#include "quote/StockServiceThread.h"
#include "views/BaseView.h"
#include "views/DpPanel.h"
#include "views/CustomDaysFrm.h"
#include "views/ImageView.h"
#include "views/MinuteView.h"
#include "views/Overview.h"
#include "views/PriceTableView.h"
#include "views/StockGraph.h"

namespace qa::app {
namespace {

// Minimum gap between two accepted wheel steps, measured from the last accepted one. With notches
// at 0, 100 and 160 ms, the first pages, the second is refused and the third pages, because 160 -
// 0 is at least 150.
constexpr int64_t kMainCommandsWheelStepMs = 150;
// The signal-hint flags 1..5 are the display switches "ZBXH", "ZBWB",
// "LSAN", "ZQTS" and "JYTS" (switch 0 is "ZBFH").
constexpr int kMainCommandsDywqFlagCount = 5;
// The day bars' data kind.
constexpr int32_t kMainCommandsDayKind = 1;

// A null view gives null, as does a view of another class, so callers can pass the result of
// View() or current_view_ unchecked and test once.
TBaseImageView* MainCommandsChartView(TBaseView* view) { return dynamic_cast<TBaseImageView*>(view); }

bool MainCommandsIsMinuteChart(TBaseView* view) { return dynamic_cast<TStockView_FS*>(view) != nullptr; }

// The quote overview panel in a view's side column (a stock's column has
// one; an index's none).
TStockGraph_HQYQ* MainCommandsOverviewIn(TCompositeStockGraph* graph) {
  // The null test also ends the recursion: the cast in the loop yields null for a child that is
  // not a composite. The search is depth first and stops at the first overview found.
  if (graph == nullptr) return nullptr;
  for (TBaseStockGraph* child : graph->Children()) {
    if (auto* overview = dynamic_cast<TStockGraph_HQYQ*>(child)) return overview;
    if (TStockGraph_HQYQ* found = MainCommandsOverviewIn(dynamic_cast<TCompositeStockGraph*>(child))) return found;
  }
  return nullptr;
}

}  // namespace

// ---- building ------------------------------------------------------------------------------

void TMainFrm::BuildChartCommands() {
  // An action already registered under the name is reused and gets a new handler, but keeps its
  // old caption. That is why 数据 and 图形 set their captions again on the returned reference.
  auto add = [this](const char* name, const char* caption, std::function<void(TAction&)> run) -> TAction& {
    TAction* a = actions_->Find(name);
    if (a == nullptr) a = &actions_->Add(name, caption);
    a->SetOnExecute(std::move(run));
    return *a;
  };
  TAction& fuquan = add("ActionFuQuan", "复权", [this](TAction&) { ToggleFuQuan(); });
  // The check mark starts from the stored setting because ToggleFuQuan works out the new state by
  // inverting this mark, not by reading the setting.
  fuquan.SetChecked(GetSysConfig().GetFXST().GetFuQuan());
  add("ActionZoomout", "放大", [this](TAction&) { ZoomCharts(true); });
  add("ActionZommin", "缩小", [this](TAction&) { ZoomCharts(false); });
  add("ActionPageBack", "向前", [this](TAction&) { PageCharts(true); });
  add("ActionPageForward", "向后", [this](TAction&) { PageCharts(false); });
  add("Back", "返回", [this](TAction&) { ReturnToPreviousMode(); });
  // 数据: the current stock's day data as a list (view mode 2).
  add("ActionStockData", "数据", [this](TAction&) { SetViewMode(kModeDayData); }).SetCaption("数据");
  add("StockImage", "图形", [this](TAction&) { ShowStockChart(current_code_); }).SetCaption("图形");
  add("ActionViewAnalyse", "盘后", [this](TAction&) { SetAnalysisState(0); });
  add("ActionViewRealTime", "实时", [this](TAction&) { SetAnalysisState(1); });
  static constexpr const char* kCountCaptions[5] = {"一图", "二图", "三图", "四图", "五图"};
  for (int n = 1; n <= 5; ++n) {
    // n is captured by value, so each action keeps its own count after the loop has moved on.
    TAction& a = add(("ActionChartCount" + std::to_string(n)).c_str(), kCountCaptions[n - 1],
                     [this, n](TAction&) { SetChartCount(n); });
    // '0' + n gives the digit's key code, so the five actions answer to Alt+1 up to Alt+5.
    a.SetShortCut(ShortCut(static_cast<uint16_t>('0' + n), kSsAlt));
  }

  // The popup menus of the display area, one per table; PopupMenu5 is the
  // window's minute popup.
  auto run = [this](const TPopupEntry& entry, TMenuItem& item) { RunPopupEntry(entry, item); };
  // The popup handler below keeps name as a string_view, so the characters behind PopupMenuNames()
  // must live as long as the menus do.
  for (std::string_view name : PopupMenuNames()) {
    std::unique_ptr<TPopupMenu> own;
    TPopupMenu* menu = nullptr;
    if (name == "PopupMenu5") {
      // The window already owns this menu, so it is filled in place and own stays empty. It must
      // have been created before, since the pointer is dereferenced below.
      menu = popup5_.get();
    } else {
      own = std::make_unique<TPopupMenu>();
      own->SetName(std::string(name));
      menu = own.get();
    }
    BuildPopupMenu(*menu, PopupMenuTable(name), run);
    menu->SetOnPopup([this, name](TPopupMenu& m) {
      // The position is taken as the menu opens, because the cursor has moved on by the time an
      // entry is chosen. RepairAtPopupPoint uses it to find the spot that was clicked.
      if (TScreen* screen = Screen()) popup_point_ = screen->CursorPos();
      TMenuItem& items = m.Items();
      if (name == "PopupMenu5") {
        const int32_t days = GetSysConfig().GetDRFS().GetDays();
        // The check marks act as a radio group: days equals at most one n. For n = 1 the path is
        // 多日分时/当日分时, for n = 3 it is 多日分时/最近3日, so the texts must match the captions in the menu
        // table.
        for (int n = 1; n <= 10; ++n) {
          if (TMenuItem* i = items.FindPath("多日分时/" + std::string(n == 1 ? "当日分时" : "最近" + std::to_string(n) + "日"))) {
            i->SetChecked(days == n);
          }
        }
        if (TMenuItem* i = items.Find("叠加大盘")) i->SetChecked(GetSysConfig().GetQT().GetDJDP());
      } else if (name == "mImagePopupMenu") {
        if (TMenuItem* i = items.Find("声音提示")) i->SetChecked(StartupSettings().hint_sound);
        // The search text ends in a space. Keep it in step with the caption in the menu table, or
        // the item may not be found and its mark would not be updated.
        if (TMenuItem* i = items.Find("股票复权 ")) {
          if (TAction* a = actions_->Find("ActionFuQuan")) i->SetChecked(a->Checked());
        }
        if (auto* chart = MainCommandsChartView(current_view_)) {
          // Full screen means that the side panel is hidden, hence the negation.
          if (TMenuItem* i = items.Find("全屏K线")) i->SetChecked(!chart->SidePanelVisible());
        }
        const RDataRecord_ZBCS& zb = GlobalIndicatorParams();
        // The order of these paths is the order of the flags: entry f belongs to DywqShowFlags[f +
        // 1], so 级别显示 at f = 0 shows flag 1. Flag 0 has no entry here.
        static constexpr const char* kFlagPaths[kMainCommandsDywqFlagCount] = {
            "碧波通宝显示设置/级别显示", "碧波通宝显示设置/信息显示", "碧波通宝显示设置/历史案例",
            "碧波通宝显示设置/周期提示", "碧波通宝显示设置/交易提示"};
        for (int f = 0; f < kMainCommandsDywqFlagCount; ++f) {
          if (TMenuItem* i = items.FindPath(kFlagPaths[f])) i->SetChecked(zb.DywqShowFlags[f + 1]);
        }
      }
    });
    // Moving the unique_ptr leaves the menu itself at the same address, so pointers to it stay
    // valid. PopupMenu5 is not stored here, which is why ChartPopup treats that name apart.
    if (own) chart_popups_.emplace_back(std::string(name), std::move(own));
  }
}

// Needs the menus from BuildChartCommands, since ChartPopup gives null for a menu not yet stored,
// and needs the views to exist, since absent ones are skipped. The views receive plain pointers;
// popup5_ and chart_popups_ keep the ownership.
void TMainFrm::AttachChartPopups() {
  for (TMainView v : {TMainView::kKlineStock, TMainView::kKlineIndex}) {
    if (TBaseView* view = View(v)) view->SetPopupMenu(ChartPopup("mImagePopupMenu"));
    auto* chart = MainCommandsChartView(View(v));
    if (chart == nullptr) continue;
    chart->SetIntervalMenu(ChartPopup("pmKXQJTJ"));
    // A pane's parameter icon opens the parameter dialog of its pane type;
    // the volume pane's switch button pops up the volume menu under the
    // button. Either makes its chart the active one first, so that the
    // dialog and the menu's entries act on the pane clicked.
    chart->SetTitleClick([this, chart](TStockImage& pane) {
      // A pane's Tag serves as its index in the chart.
      chart->SetActiveChart(static_cast<int>(pane.Tag()));
      // The dialog's pane type is read from current_view_, not from the captured chart, so this
      // relies on the clicked chart being the current view.
      AdjustActivePaneParams();
    });
    chart->SetIndicatorSwitch([this, chart](TStockImage& pane) {
      chart->SetActiveChart(static_cast<int>(pane.Tag()));
      if (TPopupMenu* menu = ChartPopup("pmZBQH_KXT")) {
        const TPoint at = pane.SwitchButton().ScreenPoint;
        menu->Popup(at.x, at.y, Screen());
      }
    });
  }
  for (TMainView v : {TMainView::kMinuteStock, TMainView::kMinuteIndex}) {
    if (TBaseView* view = View(v)) view->SetPopupMenu(popup5_.get());
  }
  if (TBaseView* view = View(TMainView::kDayData)) view->SetPopupMenu(ChartPopup("PopupMenu2"));
  // The overview panels' small price distribution: "放大" and a double-click
  // show the price table of the stock.
  for (TMainView v : {TMainView::kKlineStock, TMainView::kKlineIndex, TMainView::kMinuteStock, TMainView::kMinuteIndex}) {
    // An absent view, a view of another class or a side panel without an overview all end in a
    // null overview and are passed over.
    auto* view = dynamic_cast<TStockView_GP_BM*>(View(v));
    if (TStockGraph_HQYQ* overview = view != nullptr ? MainCommandsOverviewIn(view->SidePanel()) : nullptr) {
      overview->SetDistributionMenu(ChartPopup("pmSmallGraph_FJTJ"));
      overview->SetDistributionEvent([this](TStockGraph_FJTJ&) { EnlargePriceTable(); });
    }
  }
  // The wheel over a chart reaches the window when the chart leaves it.
  SetOnMouseWheel([this](TControl&, TShiftState, int delta, TPoint, bool& handled) {
    // The flag is only ever raised here. A refused step leaves it as it came, so a value set
    // earlier is not cleared.
    if (WheelStep(delta)) handled = true;
  });
}

// Gives null for an unknown name. The pointer stays owned by the window and must not be deleted by
// the caller.
TPopupMenu* TMainFrm::ChartPopup(std::string_view name) const {
  if (name == "PopupMenu5") return popup5_.get();
  for (const auto& [n, menu] : chart_popups_) {
    if (n == name) return menu.get();
  }
  return nullptr;
}

// A missing action and one whose Execute returns false end the same way: the user is told that the
// feature is not available and the result is false.
bool TMainFrm::RunActionOrNotAvailable(std::string_view action, const std::string& caption) {
  TAction* a = actions_->Find(std::string(action));
  if (a != nullptr && a->Execute()) return true;
  ShowFeatureNotAvailable(caption, TFeatureCaller::kUser);
  return false;
}

// ---- the popup rows ------------------------------------------------------------------------------

void TMainFrm::RunPopupEntry(const TPopupEntry& entry, TMenuItem& item) {
  const std::string caption = MenuPathText(item.Caption());
  using C = TPopupCommand;
  // A std::exception from any command stops here and is logged under the entry's name, so it does
  // not travel on into the menu code that called the handler.
  try {
    switch (entry.command) {
      case C::kNone:
      case C::kSubmenu: break;
      case C::kBack: ReturnToPreviousMode(); break;
      case C::kAction: (void)RunActionOrNotAvailable(entry.action, caption); break;
      case C::kNamed:
        // A command registered for the entry's name, else the action.
        if (!MainMenuRunByName(std::string(entry.name), entry.tag)) (void)RunActionOrNotAvailable(entry.name, caption);
        break;
      case C::kViewMode: SetViewMode(entry.tag); break;
      case C::kPane: SelectPaneType(entry.tag, entry.chart_views_only, caption); break;
      case C::kPeriod: SetChartPeriod(static_cast<uint8_t>(entry.tag)); break;
      case C::kMinutePeriod:
        // A negative code means that the item's minutes match no period, and the click then
        // changes nothing.
        if (const int p = MinutePeriodCode(static_cast<int>(item.Tag())); p >= 0) {
          SetChartPeriod(static_cast<uint8_t>(p));
        }
        break;
      // Uses the stored day count without asking; the dialog entry below is the one that changes
      // it.
      case C::kCustomPeriod: SetCustomPeriod(StartupSettings().custom_period); break;
      case C::kCustomDaysDialog: AskCustomPeriodDays(); break;
      case C::kCustomDays: SetCustomPeriod(static_cast<int>(item.Tag())); break;
      case C::kDrawTool: SetDrawTool(entry.tag); break;
      case C::kClearLines: ClearDrawnLines(); break;
      case C::kF5Switch: SwitchChartAndMinute(); break;
      case C::kFullScreenKline: ToggleFullScreenKline(); break;
      case C::kHintSound: ToggleHintSound(); break;
      case C::kDywqFlag: ToggleDywqFlag(entry.tag); break;
      case C::kRepair: RepairAtPopupPoint(entry.tag); break;
      case C::kIndexOverlay:
        // The item's mark was set from the stored setting when the menu opened, so its inverse is
        // the new value. Outside the minute mode the click has no effect.
        if (view_mode_ == kModeMinute) SetIndexOverlay(!item.Checked());
        break;
      case C::kMinuteDays:
        if (view_mode_ == kModeMinute) ShowMinuteDays(static_cast<int>(item.Tag()));
        break;
      case C::kUpdateData: UpdateStockData(); break;
      case C::kPriceTable:
      {
        // Enlarging is handled before the lookup below because it does not need the price table
        // view to be there already.
        if (entry.tag == 5) {
          EnlargePriceTable();
          break;
        }
        auto* table = dynamic_cast<TStockView_FJTJ*>(View(TMainView::kPriceTable));
        if (table == nullptr) break;
        switch (entry.tag) {
          case 0: ShrinkPriceTable(); break;
          case 1:
            // For this item and the next the check mark is itself the state: it is flipped first
            // and then passed to the table. The popup handler does not set these marks again when
            // the menu opens.
            item.SetChecked(!item.Checked());
            table->SetSortByVolume(item.Checked());
            break;
          case 2:
            item.SetChecked(!item.Checked());
            table->SetShowAmount(item.Checked() ? 2 : 1);
            break;
          // Paging goes through the table's own key handling, so the menu entries act as Page Up
          // and Page Down do.
          case 3: table->KeyDown(kVkPrior, {}); break;
          case 4: table->KeyDown(kVkNext, {}); break;
          default: break;
        }
        break;
      }
      case C::kRangeStatistics:
        (void)RunFeature(TFeature::kStockSearch, caption, TFeatureCaller::kUser, [] {
          const TSearchServices& services = SearchServices();
          // Both the service function and the form it returns may be absent; in either case
          // nothing is shown.
          if (TFrmKXQJTJ* frm = services.GetFrmKXQJTJ ? services.GetFrmKXQJTJ() : nullptr) frm->Show();
        });
        break;
    }
  } catch (const std::exception& e) {
    WriteLog(std::string(entry.name) + " " + e.what());
  }
}

// ---- panes and periods ----------------------------------------------------------------------------

void TMainFrm::SelectPaneType(int type, bool chart_views_only, const std::string& caption) {
  TBaseImageView* chart = MainCommandsChartView(current_view_);
  // Pane commands act on a chart view only; the entries of the chart views'
  // popup reach no other view.
  (void)chart_views_only;
  // The range test comes first, so that IsPaneTypeInstalled gets a valid type and the narrowing to
  // uint8_t below loses nothing.
  if (chart == nullptr || type < 0 || type >= kPaneTypeCount) return;
  if (!IsPaneTypeInstalled(type)) {
    ShowFeatureNotAvailable(caption, TFeatureCaller::kUser);
    return;
  }
  chart->SetChartType(chart->ActiveIndex(), static_cast<uint8_t>(type));
  // The new pane's sections (a signal pane's) are asked for as a code
  // change would.
  chart->RequestActivePaneData();
  chart->Refresh();
}

// Returns -1 when there is no K-line pane to speak of: another view mode, a current view that is
// no chart, or a chart without panes. SetKlineType ignores a negative type, so the result can be
// handed back to it as it is.
int TMainFrm::ActiveKlineType() {
  TBaseImageView* chart = MainCommandsChartView(current_view_);
  if (view_mode_ != kModeKline || chart == nullptr || !chart->HasCharts()) return -1;
  return chart->GetIndicatorType();
}

// Unlike SelectPaneType this ignores an uninstalled type silently, works in the K-line mode only
// and asks for no pane data.
void TMainFrm::SetKlineType(int type) {
  TBaseImageView* chart = MainCommandsChartView(current_view_);
  if (view_mode_ != kModeKline || chart == nullptr || !chart->HasCharts()) return;
  if (type < 0 || type >= kPaneTypeCount || !IsPaneTypeInstalled(type)) return;
  chart->SetImageType(static_cast<uint8_t>(type));
  chart->Refresh();
}

void TMainFrm::AdjustActivePaneParams() {
  TBaseImageView* chart = MainCommandsChartView(current_view_);
  if (chart == nullptr || !chart->HasCharts()) return;
  const int type = chart->GetIndicatorType();
  if (!IsPaneTypeInstalled(type)) {
    ShowFeatureNotAvailable("调整指标参数", TFeatureCaller::kUser);
    return;
  }
  // The parameters are global, not per view, so an accepted dialog restyles all views. A false
  // result leaves them untouched.
  if (RunParamSetupDialog(type, Screen())) RefreshAllViewStyles();
}

void TMainFrm::ApplyResultPeriod(uint8_t period, int days) { SetChartPeriod(period, days); }

// Returns false when nothing was changed: no current view, a view whose kind is not 0, or a period
// with no successor in the cycle.
bool TMainFrm::NextChartPeriod() {
  if (current_view_ == nullptr || current_view_->ViewKind() != 0) return false;
  const int next = NextPeriodInCycle(chart_period_);
  if (next < 0) return false;
  // The custom period goes by its own route because it also needs a day count, which is taken from
  // the stored setting.
  if (next == kPeriodCustom) {
    SetCustomPeriod(StartupSettings().custom_period);
  } else {
    SetChartPeriod(static_cast<uint8_t>(next));
  }
  return true;
}

void TMainFrm::AskCustomPeriodDays() {
  int days = StartupSettings().custom_period;
  // days goes in as the dialog's starting value and comes back as the answer. On refusal neither
  // the setting in memory nor the ini file has been touched.
  if (!AskCustomDaysDialog(days)) return;
  MutableStartupSettings().custom_period = days;
  GetSysConfig().IniFile().WriteInteger("Setting", "CustomPeriod", days);
  SetCustomPeriod(days);
}

// ---- drawing, ex-rights, chart count, zoom, paging -------------------------------------------------

void TMainFrm::SetDrawTool(int tool) {
  // Tools run from 0 to 4, with 0 meaning no tool. ClearDrawnLines hands kToolClearAll to the
  // charts directly and so does not pass through this test.
  if (tool < 0 || tool > 4) return;
  draw_tool_ = tool;
  // The stock chart and the index chart both get the tool, so it stays in hand when the window
  // changes from one to the other.
  for (TMainView v : {TMainView::kKlineStock, TMainView::kKlineIndex}) {
    if (auto* chart = MainCommandsChartView(View(v))) chart->SetDrawTool(tool);
  }
  if (TScreen* screen = Screen()) screen->SetCursor(tool != 0 ? kCrCross : kCrDefault);
}

void TMainFrm::ClearDrawnLines() {
  for (TMainView v : {TMainView::kKlineStock, TMainView::kKlineIndex}) {
    if (auto* chart = MainCommandsChartView(View(v))) {
      chart->SetDrawTool(kToolClearAll);
      chart->Refresh();
    }
  }
  // After the clearing no tool is left in hand, and the cursor returns to the default to show it.
  draw_tool_ = 0;
  if (TScreen* screen = Screen()) screen->SetCursor(kCrDefault);
}

void TMainFrm::ToggleFuQuan() {
  TAction* a = actions_->Find("ActionFuQuan");
  // The new state is the inverse of the action's check mark; the stored setting is the source only
  // when the action does not exist. The mark, the three chart views and the setting are then
  // brought to the same value.
  const bool on = a != nullptr ? !a->Checked() : !GetSysConfig().GetFXST().GetFuQuan();
  if (a != nullptr) a->SetChecked(on);
  for (TMainView v : {TMainView::kKlineStock, TMainView::kKlineIndex, TMainView::kMultiChart}) {
    if (auto* chart = MainCommandsChartView(View(v))) chart->SetAdjust(on);
  }
  GetSysConfig().GetFXST().SetFuQuan(on);
}

void TMainFrm::SetChartCount(int count) {
  if (count < 1 || count > 5) return;
  // The file holds the count less one: three charts are stored as 2. Code that reads ViewType has
  // to add the one back.
  GetSysConfig().IniFile().WriteInteger("Setting", "ViewType", count - 1);
  for (TMainView v : {TMainView::kKlineStock, TMainView::kKlineIndex}) {
    if (auto* chart = MainCommandsChartView(View(v))) chart->SetPaneCount(count);
  }
}

void TMainFrm::ZoomCharts(bool fewer_bars) {
  // Both charts are zoomed, including the one not on show, so that they move by the same steps.
  for (TMainView v : {TMainView::kKlineStock, TMainView::kKlineIndex}) {
    auto* chart = MainCommandsChartView(View(v));
    if (chart == nullptr) continue;
    if (fewer_bars) {
      chart->ShowFewerBars();
    } else {
      chart->ShowMoreBars();
    }
  }
}

void TMainFrm::PageCharts(bool back) {
  if (view_mode_ == kModeList) {
    // The list of the next older or newer history date.
    StepHistoryDate(back ? -1 : 1);
    return;
  }
  // In modes other than the list and the K-line chart, paging does nothing.
  if (view_mode_ != kModeKline) return;
  for (TMainView v : {TMainView::kKlineStock, TMainView::kKlineIndex}) {
    auto* chart = MainCommandsChartView(View(v));
    if (chart == nullptr) continue;
    if (back) {
      chart->PageBack();
    } else {
      chart->PageForward();
    }
  }
}

// ---- toggles -------------------------------------------------------------------------------------

void TMainFrm::ToggleHintSound() {
  TStartupSettings& s = MutableStartupSettings();
  s.hint_sound = !s.hint_sound;
  // The value is written after the flip, so the file, the settings in memory and the views below
  // agree.
  GetSysConfig().IniFile().WriteBool("Setting", "HintSound", s.hint_sound);
  for (TMainView v : {TMainView::kMinuteStock, TMainView::kMinuteIndex, TMainView::kKlineStock,
                      TMainView::kKlineIndex}) {
    if (TBaseView* view = View(v)) view->SetSoundPrompts(s.hint_sound);
  }
}

void TMainFrm::ToggleFullScreenKline() {
  auto* stock = MainCommandsChartView(View(TMainView::kKlineStock));
  auto* index = MainCommandsChartView(View(TMainView::kKlineIndex));
  if (stock != nullptr) stock->SetSidePanelVisible(!stock->SidePanelVisible());
  if (index != nullptr) index->SetSidePanelVisible(!index->SidePanelVisible());
  // One stored value stands for both charts and is taken from the stock chart after its flip: true
  // means that the side panel is shown, which is the opposite of full screen.
  if (stock != nullptr) GetSysConfig().IniFile().WriteBool("Setting", "DisplayRealTime", stock->SidePanelVisible());
}

void TMainFrm::ToggleDywqFlag(int flag) {
  // Flag 0 is refused along with numbers above 5, so this command cannot change the "ZBFH" switch.
  if (flag < 1 || flag > kMainCommandsDywqFlagCount) return;
  RDataRecord_ZBCS& zb = GlobalIndicatorParams();
  zb.DywqShowFlags[flag] = !zb.DywqShowFlags[flag];
  // The views are refreshed from the changed block in memory; the file is written last and plays
  // no part in the redraw.
  RefreshAllViewStyles();
  GetSysConfig().GetDYWQ_XX().SaveFromZBCS(zb);
}

void TMainFrm::RefreshAllViewStyles() {
  // Each view takes the global blocks; a failing one is logged and the
  // others still refresh.
  try {
    // The global blocks are handed out before the views restyle. If that fails, the strip and the
    // views are still redrawn.
    PushGlobalParams();
  } catch (const std::exception& e) {
    WriteLog(std::string("刷新指标参数失败: ") + e.what());
  }
  if (index_strip_ != nullptr) {
    index_strip_->ApplyStyle();
    index_strip_->Repaint();
  }
  for (int i = 0; i < kMainViewCount; ++i) {
    // The cast needs the TMainView values to run from 0 to kMainViewCount - 1 without gaps.
    const auto v = static_cast<TMainView>(i);
    TBaseView* view = View(v);
    if (view == nullptr) continue;
    try {
      view->ApplyStyle();
      view->Refresh();
    } catch (const std::exception& e) {
      WriteLog(std::string(MainViewName(v)) + " 刷新风格失败: " + e.what());
    }
  }
}

void TMainFrm::SetMarkingConditions() {
  const TSearchServices& services = SearchServices();
  if (!services.MakeSelectStockConditionFrm) {
    ShowFeatureNotAvailable("设置指标标记参数", TFeatureCaller::kUser);
    return;
  }
  std::unique_ptr<TSelectStockConditionFrm> frm = services.MakeSelectStockConditionFrm();
  // Leaving the dialog without accepting returns before the first assignment, so neither the
  // global records nor the file is half changed.
  if (!frm || !frm->ShowModal()) return;
  const TMarkingConditions c = frm->Conditions();
  RDataRecord_XHCS& xh = GlobalSignalParams();
  RDataRecord_ZBCS& zb = GlobalIndicatorParams();
  xh.MaxWMS = c.MaxWMS;
  xh.MinWMS = c.MinWMS;
  xh.MaxRSI = c.MaxRSI;
  xh.MinRSI = c.MinRSI;
  // The RSI and WMS day counts live in both records, the signal one and the indicator one. They
  // must be set together, or the marks would be computed over other days than the lines.
  xh.RsiDays = c.RsiDays;
  xh.WmsDays = c.WmsDays;
  zb.RsiLines.Days[0] = c.RsiDays;
  zb.WmsDays = c.WmsDays;
  xh.MaxWMSChecked = c.MaxWMSChecked;
  xh.MinWMSChecked = c.MinWMSChecked;
  xh.MaxRSIChecked = c.MaxRSIChecked;
  xh.MinRSIChecked = c.MinRSIChecked;
  xh.ConditionRelation = c.AndRelation ? 1 : 0;
  for (int i = 0; i < 5; ++i) {
    xh.DeviationRSI[i] = c.DeviationRSI[i];
    xh.DeviationWMS[i] = c.DeviationWMS[i];
  }
  TIniFile& ini = GetSysConfig().IniFile();
  constexpr const char* kSection = "StockParamCondition";
  // The two day counts belong to the indicator parameters and go to the sections "RSI" and
  // "PARAM"; the rest of the conditions go to kSection.
  ini.WriteInteger("RSI", "Day1", c.RsiDays);
  ini.WriteInteger("PARAM", "WMS", c.WmsDays);
  ini.WriteInteger(kSection, "MaxWMS", c.MaxWMS);
  ini.WriteInteger(kSection, "MinWMS", c.MinWMS);
  ini.WriteInteger(kSection, "MaxRSI", c.MaxRSI);
  ini.WriteInteger(kSection, "MinRSI", c.MinRSI);
  ini.WriteBool(kSection, "MaxWMSChecked", c.MaxWMSChecked);
  ini.WriteBool(kSection, "MinWMSChecked", c.MinWMSChecked);
  ini.WriteBool(kSection, "MaxRSIChecked", c.MaxRSIChecked);
  ini.WriteBool(kSection, "MinRSIChecked", c.MinRSIChecked);
  for (int i = 0; i < 5; ++i) {
    // Keys count from 1 while the arrays count from 0, so DeviationRSI[0] is stored as
    // "DeviationRSI1" and DeviationRSI[4] as "DeviationRSI5".
    ini.WriteInteger(kSection, "DeviationRSI" + std::to_string(i + 1), c.DeviationRSI[i]);
    ini.WriteInteger(kSection, "DeviationWMS" + std::to_string(i + 1), c.DeviationWMS[i]);
  }
  ini.WriteInteger(kSection, "ConditionRelation", c.AndRelation ? 1 : 0);
  // Must follow the assignments above, since it passes on the global records as they stand, and
  // precede the restyling of the two charts.
  PushGlobalParams();
  for (TMainView v : {TMainView::kKlineStock, TMainView::kKlineIndex}) {
    if (TBaseView* view = View(v)) view->ApplyStyle();
  }
}

// ---- wheel, minute chart, repair, data, state ---------------------------------------------------------

bool TMainFrm::WheelStep(int delta) {
  // Passing this test also proves that current_view_ is not null, since both casts fail on null;
  // the KeyDown call below depends on it.
  if (MainCommandsChartView(current_view_) == nullptr && !MainCommandsIsMinuteChart(current_view_)) return false;
  const int64_t now = TickCountMs();
  // wheel_seen_ lets the first notch through whatever the clock shows. A refused notch does not
  // restart the interval, so steady fast turning still pages about once per interval.
  if (wheel_seen_ && now - last_wheel_ms_ < kMainCommandsWheelStepMs) return false;
  wheel_seen_ = true;
  last_wheel_ms_ = now;
  // A positive delta pages up; zero or a negative one pages down.
  current_view_->KeyDown(delta <= 0 ? kVkNext : kVkPrior, {});
  return true;
}

void TMainFrm::SetIndexOverlay(bool on) {
  // The setting is stored even when the minute chart is not on show. When it is, entering the
  // minute mode again makes the change visible.
  GetSysConfig().GetQT().SetDJDP(on);
  if (TBaseView* minute = View(TMainView::kMinuteStock); minute != nullptr && minute->IsVisible()) {
    SetViewMode(kModeMinute);
  }
}

void TMainFrm::ShowMinuteDays(int days) {
  // The range matches the ten entries that the minute popup marks. SetViewMode receives no day
  // count, so the number travels through the setting and has to be stored before the call.
  if (days < 1 || days > 10) return;
  GetSysConfig().GetDRFS().SetDays(days);
  SetViewMode(kModeMinute);
}

void TMainFrm::RepairAtPopupPoint(int kind) {
  auto* chart = MainCommandsChartView(current_view_);
  if (chart == nullptr) return;
  // Kinds 0 and 1 add a mark of that kind at the point where the menu was opened, 2 removes the
  // mark there, and 3 removes them all wherever the click was.
  switch (kind) {
    case 0:
    case 1: chart->AddRepairMark(popup_point_, static_cast<uint8_t>(kind)); break;
    case 2: chart->RemoveRepairMark(popup_point_); break;
    case 3: chart->RemoveAllRepairMarks(); break;
    default: break;
  }
}

void TMainFrm::UpdateStockData() {
  if (thread_ == nullptr || !thread_->IsConnected()) return;
  TScreen* screen = Screen();
  // The cursor in use is remembered and put back at the end, so a drawing tool's cross is not lost
  // to the hourglass.
  const TCursor saved = screen != nullptr ? screen->Cursor() : kCrDefault;
  if (screen != nullptr) screen->SetCursor(kCrHourGlass);
  // Asked again from the start: in view mode 0 the shown chart's data (the
  // minute bars of a minute period, else the day data of its panes); in any
  // other mode the day data, whatever period the hidden chart has.
  auto* shown = view_mode_ == kModeKline ? dynamic_cast<TImageDisplayBaseView*>(current_view_) : nullptr;
  auto* chart = shown != nullptr ? shown : dynamic_cast<TImageDisplayBaseView*>(View(TMainView::kKlineStock));
  if (chart != nullptr) {
    // A hidden chart left on a minute period would ask for minute bars through RequestData. In
    // that case the day bars are requested from the service directly, provided it is connected.
    if (shown != nullptr || IsDayBasedPeriod(chart->Period())) {
      chart->RequestData(0, current_code_);
    } else if (IImageViewService* svc = chart->Service(); svc != nullptr && svc->Connected()) {
      svc->Sink().RequestDayData(Handle(), current_code_, kMainCommandsDayKind, 0, 0, kMaxKLineNumber);
    }
  }
  if (screen != nullptr) screen->SetCursor(saved);
}

void TMainFrm::SetAnalysisState(int state) {
  // Any nonzero state counts as real time. The value is recorded in every mode, before the mode is
  // chosen below.
  real_time_state_ = static_cast<uint8_t>(state != 0 ? 1 : 0);
  if (view_mode_ == kModeKline || view_mode_ == kModeMinute) {
    SetViewMode(real_time_state_ != 0 ? kModeMinute : kModeKline);
  } else if (view_mode_ != kMode6XRanking) {
    // Entering the same mode again lets it take up the new state. The 6X ranking is left as it is.
    SetViewMode(view_mode_);
  }
}

void TMainFrm::ReturnToPreviousMode() {
  if (view_mode_ == kModeKline || view_mode_ == kModeDayData || view_mode_ == kModeMinute) {
    // Returns to the list mode last used. From any other mode the view stays, and just the code
    // box is emptied.
    SetViewMode(last_list_mode_);
  }
  SetCodeBoxText("");
}

void TMainFrm::SwitchChartAndMinute() {
  // Any mode other than the minute chart leads to the minute chart, so from a list the first press
  // shows it and the second shows the K-line chart.
  SetViewMode(view_mode_ == kModeMinute ? kModeKline : kModeMinute);
}

}  // namespace qa::app
