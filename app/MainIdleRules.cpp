// The idle pass's rules that look at the cool bar, the tool strips and the
// chart views: the navigation buttons (one routine for the idle pass and the
// bars), the user-plate band, the tool strips' band actions, the hide-mode
// check marks, the full-screen K-line mark and the pane-type marks.
//
// Every rule only writes a state that differs from the one it finds, and
// no two rules write one state from different sources, so an idle turn
// after the first changes nothing and the loop gets to wait.
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "app/MainFrm.h"
#include "app/MainMessages.h"
#include "app/MyStocks.h"
#include "app/PopupMenus.h"
#include "chart/StockImage.h"
#include "platform/gfx/Actions.h"
#include "platform/gfx/Menus.h"
#include "platform/gfx/ToolBars.h"
#include "views/BaseView.h"
#include "views/ImageView.h"

namespace qa::app {
namespace {

// The tool strips whose band action shows while the strip has a visible
// command; the strip shows while its action is visible and checked.
constexpr std::pair<std::string_view, std::string_view> kMainIdleRulesStrips[] = {
    {"actRODO", "tlbRODO"}, {"actZWX", "tlbZWX"}, {"actYSS", "tlbYSS"}, {"actGPTJ", "tlbGPTJ"}, {"actXTBK", "tlbXTBK"}};

// The popups whose pane-type entries carry the active pane's mark.
constexpr std::string_view kMainIdleRulesPaneMenus[] = {"mImagePopupMenu", "pmZBQH_KXT"};

// The pane type of each pane-type entry, by the entry's name.
const std::unordered_map<std::string_view, int>& MainIdleRulesPaneEntries() {
  static const std::unordered_map<std::string_view, int> entries = [] {
    std::unordered_map<std::string_view, int> m;
    for (std::string_view menu : kMainIdleRulesPaneMenus) {
      for (const TPopupEntry& e : PopupMenuTable(menu)) {
        if (e.command == TPopupCommand::kPane && !e.name.empty()) m.emplace(e.name, e.tag);
      }
    }
    return m;
  }();
  return entries;
}

void MainIdleRulesMarkPanes(TMenuItem& parent, int type) {
  const auto& entries = MainIdleRulesPaneEntries();
  for (int i = 0; i < parent.Count(); ++i) {
    TMenuItem* item = parent.Items(i);
    if (item->Count() > 0) {
      MainIdleRulesMarkPanes(*item, type);
    } else if (auto it = entries.find(item->Name()); it != entries.end()) {
      item->SetChecked(it->second == type);
    }
  }
}

TMenuItem* MainIdleRulesFindItem(TMenuItem& parent, std::string_view name) {
  for (int i = 0; i < parent.Count(); ++i) {
    TMenuItem* item = parent.Items(i);
    if (item->Name() == name) return item;
    if (TMenuItem* found = MainIdleRulesFindItem(*item, name)) return found;
  }
  return nullptr;
}

}  // namespace

TNavigationState NavigationStateOf(int mode, int32_t shown_date, int32_t first_date, int32_t newest_date) {
  TNavigationState s;
  s.previous = mode == kModeKline || (mode == kModeList && shown_date > first_date);
  s.next = mode == kModeKline || (mode == kModeList && shown_date < newest_date);
  s.back = mode == kModeKline || mode == kModeDayData;
  s.image = mode == kModeDayData ? TImageButtonState::kChart
            : mode == kModeKline ? TImageButtonState::kData
                                 : TImageButtonState::kKeep;
  return s;
}

// The buttons, not their commands, take the state: 返回 is also Backspace's
// command in the minute chart and the F10 page, and a disabled command
// would answer it with the not-available box.
void TMainFrm::UpdateNavigationButtons() {
  const TNavigationState s = NavigationStateOf(view_mode_, analysis_date_, FirstDataDate(), newest_date_);
  const std::pair<std::string_view, bool> buttons[] = {
      {"tbtn_ActionPageBack", s.previous}, {"tbtn_ActionPageForward", s.next}, {"tbtn_Back", s.back}};
  for (const auto& [name, on] : buttons) {
    if (TToolButton* b = ToolButtonByName(name)) b->SetEnabled(on);
  }
  if (s.image == TImageButtonState::kKeep) return;
  TToolButton* image = ToolButtonByName("tbtn_ActionStockData");
  if (image == nullptr) return;
  const bool chart = s.image == TImageButtonState::kChart;
  TAction* a = actions_->Find(chart ? "StockImage" : "ActionStockData");
  if (image->Action() != a) image->SetAction(a);
  image->SetCaption(chart ? "图形" : "数据");
}

// The auto-hide and the band toggle share the band's shown-flag: the
// auto-hide clears it only when it hides the band itself, and gives it back
// when buttons come, unless the user toggled the band in between.
void TMainFrm::HideEmptyPlateBand() {
  TToolBar* plates = ToolBarByName("MyStockKindBar");
  if (plates == nullptr) return;
  TCoolBand* band = cool_bar_->FindBand(plates);
  bool* flag = nullptr;
  for (auto& [name, shown] : band_shown_) {
    if (name == "MyStockKindBar") flag = &shown;
  }
  if (plates->ButtonCount() == 0) {
    if (flag != nullptr && *flag) {
      *flag = false;
      plate_band_auto_hidden_ = true;
    }
    if (band != nullptr) band->SetVisible(false);
    return;
  }
  // The band keeps room for its first button: on a full row (the system
  // plates before it) the bands before it give way, not the user's plates.
  if (band != nullptr) {
    const int first = plates->Buttons().front()->Width();
    if (band->MinWidth() != first) band->SetMinWidth(first);
  }
  if (!plate_band_auto_hidden_) return;
  plate_band_auto_hidden_ = false;
  if (flag != nullptr) *flag = true;
  if (band != nullptr) band->SetVisible(true);
}

void TMainFrm::IdleToolStrips() {
  for (const auto& [action, strip] : kMainIdleRulesStrips) {
    TToolBar* bar = ToolBarByName(strip);
    if (bar == nullptr) continue;
    bool has_command = false;
    for (const TToolButton* b : bar->Buttons()) {
      if (b->Visible()) {
        has_command = true;
        break;
      }
    }
    IdleSet(action, 1, has_command);
    if (const TAction* a = actions_->Find(std::string(action))) bar->SetVisible(a->Visible() && a->Checked());
  }
}

void TMainFrm::IdlePopupSet(std::string_view name, int what, bool on) {
  TPopupMenu* menu = ChartPopup("mImagePopupMenu");
  if (menu == nullptr) return;
  TMenuItem* item = MainIdleRulesFindItem(menu->Items(), name);
  if (item == nullptr) return;
  if (what == 1) item->SetVisible(on);
  if (what == 2) item->SetChecked(on);
}

void TMainFrm::IdleChartChecks() {
  auto* stock = dynamic_cast<TBaseImageView*>(View(TMainView::kKlineStock));
  auto* index = dynamic_cast<TBaseImageView*>(View(TMainView::kKlineIndex));
  // 全屏K线: the stock chart without its right real-time panel.
  IdlePopupSet("yDisplayRealTime", 2, stock != nullptr && !stock->SidePanelVisible());
  // The active pane's type in the K-line view shown (the index view when
  // it is, else the stock view).
  TBaseImageView* chart = index != nullptr && index->IsVisible() ? index : stock;
  if (chart == nullptr || chart->PaneCount() <= 0) return;
  const int type = chart->ActiveChart().PaneType();
  for (std::string_view name : kMainIdleRulesPaneMenus) {
    if (TPopupMenu* menu = ChartPopup(name)) MainIdleRulesMarkPanes(menu->Items(), type);
  }
}

}  // namespace qa::app
