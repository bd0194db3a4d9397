/*
 * Fills the style, list and search menus of the main window and turns clicks into requests,
 * dialogs or grid changes. Menu builders store the choice in each entry's Tag, and the click
 * handlers read it back from the sender. Server lists go out through the host's Request, an empty
 * list is shown at once, and a protocol callback later fills it from the received codes. Style
 * changes all pass through SetStyleIndex, which checks, applies and stores the index. The idle
 * updates set visibility and check marks anew from the window's present state.
 */
#include "app/FeatureItemsMenus.h"

#include <exception>

#include "app/Features.h"
#include "app/MyStocks.h"
#include "chart/ResultWindowLaunchers.h"
#include "chart/IndicatorParams.h"
#include "chart/SearchServices.h"
#include "core/Log.h"
#include "core/settings/LevelSignalShow.h"
#include "core/files/DataPaths.h"
#include "core/settings/ConfigFile.h"
#include "platform/IniFile.h"
#include "platform/gfx/Actions.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Menus.h"
#include "quote/GlobalAccessors.h"
#include "quote/HistoryProtocols.h"
#include "quote/ListProtocols.h"
#include "quote/StockProtocols.h"
#include "quote/StockServiceThread.h"
#include "views/GridStyles.h"
#include "core/HookCensus.h"

namespace qa::app {
namespace {

// Built on first use, so the hooks can be set or tested during static initialisation. Each handler
// reads them at the click and so sees hooks registered after the menus were built.
TGridStyleDialogHooks& FeatureItemsMenusGridDialogs() {
  static TGridStyleDialogHooks hooks;
  return hooks;
}

constexpr const char* kFeatureItemsMenusStyleMenus[] = {"mGridStyle", "pGridStyle", "pGridStyle2"};

// Entries of the three style menus before the first style entry: none in
// the main menu, the two fixed ones in each popup.
int FeatureItemsMenusStyleOffset(int menu) { return menu == 0 ? 0 : 2; }

// A name may belong to several menu items and to an action as well, so both are set.
void FeatureItemsMenusSetVisible(IMainFormHost& host, std::initializer_list<const char*> names, bool visible) {
  for (const char* name : names) {
    for (TMenuItem* item : host.FindMenuItems(name)) item->SetVisible(visible);
    host.SetActionVisible(name, visible);
  }
}

}  // namespace

// ---- grid styles ----------------------------------------------------------------------------

void SetGridStyleDialogHooks(TGridStyleDialogHooks hooks) { FeatureItemsMenusGridDialogs() = std::move(hooks); }
TGridStyleDialogHooks& GridStyleDialogHooks() { return FeatureItemsMenusGridDialogs(); }

void TMainFormItem_GridStyle::BuildMenus() {
  for (const char* name : kFeatureItemsMenusStyleMenus) {
    if (TMenuItem* menu = Host().FindMenuItem(name)) BuildStyleMenu(*menu);
  }
}

void TMainFormItem_GridStyle::BuildStyleMenu(TMenuItem& menu) {
  // Brings the menu into line with the loaded styles without rebuilding it, so it can run again
  // after each edit or reload. Without a style set the count is 0 and the style entries are all
  // removed.
  const TXMLGridStyleDataSet* styles = ProcessGridStyles();
  const int count = styles != nullptr ? styles->StyleCount() : 0;
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) names.push_back(styles->GetStyle(i).Name());
  for (int i = 0; i < count; ++i) {
    // Entries are matched by caption. One that is already there keeps its handler and only gets
    // its new index, since a style may have moved.
    if (TMenuItem* existing = menu.Find(names[static_cast<size_t>(i)])) {
      existing->SetTag(i);
      continue;
    }
    TMenuItem& entry = menu.Add(names[static_cast<size_t>(i)], [this](TMenuItem& sender) { SelectStyle(sender); });
    entry.SetChecked(false);
    entry.SetTag(i);
  }
  // Entries of styles gone from the file go; the fixed entries (Tag -1) stay.
  for (int i = menu.Count() - 1; i >= 0; --i) {
    const TMenuItem& entry = *menu.Items(i);
    if (entry.Tag() == -1) continue;
    bool named = false;
    for (const std::string& n : names) named = named || n == entry.Caption();
    if (!named) menu.Delete(i);
  }
}

void TMainFormItem_GridStyle::SelectStyle(const TMenuItem& entry) {
  Host().SetHostRealTimeState(0);
  SetStyleIndex(static_cast<int>(entry.Tag()));
  Host().ShowCurrentList(-1);
}

bool TMainFormItem_GridStyle::SelectStyleByName(std::string_view name) {
  const TXMLGridStyleDataSet* styles = ProcessGridStyles();
  const int index = styles != nullptr ? styles->IndexOfStyle(name) : -1;
  // An unknown name returns before the real-time state, the style or the list is touched.
  if (index < 0) return false;
  Host().SetHostRealTimeState(0);
  SetStyleIndex(index);
  Host().ShowCurrentList(1);
  return true;
}

void TMainFormItem_GridStyle::SetStyleIndex(int index) {
  const TXMLGridStyleDataSet* styles = ProcessGridStyles();
  const int count = styles != nullptr ? styles->StyleCount() : 0;
  // Indexes from menus, dialogs and reloads may no longer fit the loaded set. With 4 styles, both
  // -1 and 4 become 0; with none, 0 is stored as well.
  if (index < 0 || index >= count) index = 0;
  SetGridStyleIndex(index);
  Host().ApplyListGridStyle(index);
  GetSysConfig().IniFile().WriteInteger("Setting", "GridStyleIndex", index);
}

int TMainFormItem_GridStyle::StyleIndex() const { return GridStyleIndex(); }

void TMainFormItem_GridStyle::EditStyles() {
  const TGridStyleDialogHooks& hooks = GridStyleDialogHooks();
  if (!hooks.field_dialog) {
    ShowFeatureNotAvailable("版面设置", TFeatureCaller::kUser);
    return;
  }
  // Optional, unlike the dialog itself. It runs first, so whatever it stores is in place when the
  // dialog opens.
  if (hooks.save_list_layout) hooks.save_list_layout();
  // No value leaves the style and menus as they were. Otherwise the menus are rebuilt too, as the
  // dialog may have changed the set of styles.
  if (const std::optional<int> index = hooks.field_dialog(StyleIndex())) {
    SetStyleIndex(*index);
    BuildMenus();
  }
}

void TMainFormItem_GridStyle::ManageStyles() {
  const TGridStyleDialogHooks& hooks = GridStyleDialogHooks();
  if (!hooks.manage_dialog) {
    ShowFeatureNotAvailable("版面管理", TFeatureCaller::kUser);
    return;
  }
  // This hook gives a plain index with no cancel value. If it no longer fits after a deletion,
  // SetStyleIndex falls back to 0.
  SetStyleIndex(hooks.manage_dialog(StyleIndex()));
  BuildMenus();
}

void TMainFormItem_GridStyle::Reload() {
  // Read before loading and set again afterwards, so it is checked against the new set: index 5
  // becomes 0 if only 3 styles remain.
  const int index = StyleIndex();
  (void)LoadProcessGridStyles(GetExeFolder(), nullptr);
  BuildMenus();
  // Also redraws the list with the reloaded definition when the number itself stays the same.
  SetStyleIndex(index);
}

void TMainFormItem_GridStyle::CheckStyleMenus() {
  const int index = StyleIndex();
  const bool analysis = Host().HostRealTimeState() == 0;
  for (int m = 0; m < 3; ++m) {
    TMenuItem* menu = Host().FindMenuItem(kFeatureItemsMenusStyleMenus[m]);
    if (menu == nullptr) continue;
    const int offset = FeatureItemsMenusStyleOffset(m);
    for (int i = offset; i < menu->Count(); ++i) {
      // Entries are counted from the first style: style 1 is item 1 in the main menu but item 3 in
      // a popup. Outside state 0 no style is marked, and the popups' fixed entries are never
      // touched.
      menu->Items(i)->SetChecked(analysis && i - offset == index);
    }
  }
}

void TMainFormItem_GridStyle::IdleUpdate() {
  CheckStyleMenus();
  const TXMLGridStyleDataSet* styles = ProcessGridStyles();
  const int current = Host().ListGridStyle();
  for (const char* name : {"短线", "中线", "域加级别"}) {
    TAction* action = Host().FindHostAction(name);
    if (action == nullptr) continue;
    action->SetVisible(true);
    // Compares with the style the list shows, not the stored index. The test for current >= 0
    // keeps an unknown style name (-1) from matching a list without a style (-1).
    action->SetChecked(styles != nullptr && current >= 0 && styles->IndexOfStyle(name) == current);
  }
}

// ---- 八阵图 lists ----------------------------------------------------------------------------

TMainFormItem_BZT::~TMainFormItem_BZT() {
  // bound_ is true only once both callbacks were set; they capture this and must not outlive the
  // item.
  if (!bound_) return;
  if (TStockServiceThread* t = Host().HostThread()) {
    t->Protocols().BZT_LB().SetCallback(nullptr);
    t->Protocols().STKDATA2().SetOnStored(nullptr);
  }
}

// Builds a two-level menu: the array's id goes into the outer entry's Tag and the period's
// position into the inner one. The menu is built even when there is no service thread to bind.
void TMainFormItem_BZT::Initialise() {
  if (TMenuItem* root = Host().FindMenuItem("mStockList_BZT_2")) {
    for (const TBztArray& a : kBztArrays) {
      TMenuItem& entry = root->Add(a.caption);
      entry.SetTag(a.id);
      for (int p = 0; p < static_cast<int>(kBztPeriods.size()); ++p) {
        TMenuItem& period = entry.Add(kBztPeriods[static_cast<size_t>(p)],
                                      [this](TMenuItem& sender) { RequestList(sender); });
        period.SetTag(p);
      }
    }
  }
  if (TStockServiceThread* t = Host().HostThread()) {
    t->Protocols().BZT_LB().SetCallback([this](const std::vector<int32_t>& codes) { ListReceived(codes); });
    // Newly stored stock data redraw the list in whatever view mode is current at that moment.
    t->Protocols().STKDATA2().SetOnStored([this] { Host().ShowCurrentList(Host().HostViewMode()); });
    bound_ = true;
  }
}

void TMainFormItem_BZT::RequestList(const TMenuItem& period_entry) {
  const TMenuItem* parent = period_entry.Parent();
  // The array id is held by the parent, so an entry without one cannot form a request.
  if (parent == nullptr) return;
  const int32_t date = LatestDataDate(0);
  // Position 1 under an array with id 4 sends 4, 1 and the date.
  Host().Request(TItemRequest::kBztList, static_cast<int32_t>(parent->Tag()), static_cast<int32_t>(period_entry.Tag()),
                 date);
  // Empties the list at once, so the previous result is not taken for the new one while the answer
  // is on its way.
  Host().ShowList({}, 1);
}

void TMainFormItem_BZT::ListReceived(const std::vector<int32_t>& codes) {
  std::vector<TStock*> stocks;
  FillStockListFromCodes(stocks, codes);
  Host().ShowList(std::move(stocks), 1);
}

void TMainFormItem_BZT::IdleUpdate() {
  FeatureItemsMenusSetVisible(Host(), {"mStockList_BZT_2", "mniBZT"}, true);
  if (TMenuItem* root = Host().FindMenuItem("mStockList_BZT_2")) {
    // Enables the period entries again on each idle pass, undoing any disabling done elsewhere.
    for (int i = 0; i < root->Count(); ++i) {
      TMenuItem& entry = *root->Items(i);
      for (int p = 0; p < entry.Count(); ++p) entry.Items(p)->SetEnabled(true);
    }
  }
  const bool on = Host().ActivePaneType() == kBztPaneType;
  for (TMenuItem* item : Host().FindMenuItems("mniBZT")) item->SetChecked(on);
}

// ---- cloud searches --------------------------------------------------------------------------

TMainFormItem_YSS::~TMainFormItem_YSS() {
  // Stays false if no search was ever started, because RequestList does the binding.
  if (!bound_) return;
  if (TStockServiceThread* t = Host().HostThread()) t->Protocols().YSS_LB().SetCallback(nullptr);
}

void TMainFormItem_YSS::Initialise() {
  FeatureItemsMenusSetVisible(Host(), {"云搜索B"}, false);
  TMenuItem* root = Host().FindMenuItem("mStockList_YSS");
  if (root == nullptr) return;
  for (const int kind : kYssKinds) {
    // A 0 in the table is a separator, so it cannot serve as a search kind.
    if (kind == 0) {
      root->AddSeparator();
      continue;
    }
    // The handler takes the kind from the Tag, so the caption can change without affecting the
    // request.
    TMenuItem& entry = root->Add("云搜索 - " + GetSignalSign_DYWQ(kind, false),
                                 [this](TMenuItem& sender) { RequestList(static_cast<int>(sender.Tag())); });
    entry.SetTag(kind);
    entry.SetGroupIndex(1);
  }
}

void TMainFormItem_YSS::RequestList(int kind) {
  // Checked before anything else, so without a connection the list on screen is kept.
  if (!Host().HostConnected()) {
    (void)MessageBox("请连接服务器后,再执行云搜索!", "通知", kMbOk | kMbIconInformation);
    return;
  }
  TStockServiceThread* t = Host().HostThread();
  // Binds at the first search and not in Initialise; bound_ prevents a second binding and tells
  // the destructor to clear the callback.
  if (t != nullptr && !bound_) {
    t->Protocols().YSS_LB().SetCallback(
        [this](uint8_t, const std::vector<int32_t>& codes) { ListReceived(codes); });
    bound_ = true;
  }
  const int32_t date = LatestDataDate(0);
  Host().Request(TItemRequest::kYssList, kind, 0, date);
  Host().ShowList({}, 1);
}

void TMainFormItem_YSS::ListReceived(const std::vector<int32_t>& codes) {
  std::vector<TStock*> stocks;
  FillStockListFromCodes(stocks, codes);
  Host().ShowList(std::move(stocks), 1);
}

void TMainFormItem_YSS::IdleUpdate() {
  FeatureItemsMenusSetVisible(Host(), {"高级云搜索A", "云搜索列表", "mStockList_YSS", "高级云搜索", "云搜索 - 盘后",
                                       "云搜索 - 盘中"},
                              true);
  if (TMenuItem* root = Host().FindMenuItem("mStockList_YSS")) {
    for (int i = 0; i < root->Count(); ++i) {
      // Separators are skipped and keep their own visibility.
      if (!root->Items(i)->IsLine()) root->Items(i)->SetVisible(true);
    }
  }
}

void TMainFormItem_JXSS::IdleUpdate() { FeatureItemsMenusSetVisible(Host(), {"均线搜索"}, true); }

// The menu entries by their captions: the entries hide, while the tool
// buttons of tlbZWX and tlbGPTJ stay (子午线实时选股's button is how a user
// opens that window once its entry is hidden).
void TMainFormItem_ZWX::IdleUpdate() {
  FeatureItemsMenusSetVisible(Host(), {"子午线云搜索", "子午线渐次抬高云搜索", "子午线队列云搜索", "子午线数据输出", "子午线"},
                              true);
  FeatureItemsMenusSetVisible(Host(), {"子午线基准值搜索", "子午线实时选股", "子午线自定义队列云搜索"}, false);
}

void TMainFormItem_SSGP::Initialise() {
  FeatureItemsMenusSetVisible(Host(), {"股票指标多选查询", "股票强势搜索"}, false);
}

// ---- short-line regions ----------------------------------------------------------------------

namespace {

// One submenu: mode becomes the thousands part of the Tag in each of its period entries.
struct FeatureItemsMenusRegionSub {
  const char* caption;
  int mode;
};

void FeatureItemsMenusAddRegionSubs(TMainFormItem_DX_QS_RS& item, TMenuItem& parent,
                                    std::initializer_list<FeatureItemsMenusRegionSub> subs) {
  // The menu order differs from the numbers: "全部" comes first but carries 3.
  static constexpr std::pair<const char*, int> kPeriods[] = {{"全部", 3}, {"日", 0}, {"周", 1}, {"月", 2}};
  for (const FeatureItemsMenusRegionSub& s : subs) {
    TMenuItem& sub = parent.Add(s.caption);
    for (const auto& [caption, period] : kPeriods) {
      // The handler keeps a reference to the item, which must therefore outlive these menu
      // entries.
      TMenuItem& entry = sub.Add(caption, [&item](TMenuItem& sender) { item.RunEntry(sender.Tag()); });
      // Packs both choices into one number: mode 2 with "周" (1) gives 2001. Periods must stay
      // below 1000 for the dialog to split it again.
      entry.SetTag(static_cast<int64_t>(s.mode) * 1000 + period);
    }
  }
}

}  // namespace

void TMainFormItem_DX_QS_RS::Initialise() {
  // Strong regions use modes 2 and 0, weak ones 3 and 1. The four never overlap, so one dialog can
  // tell them apart by Tag alone.
  for (TMenuItem* strong : Host().FindMenuItems("短线强势区域股票搜索")) {
    FeatureItemsMenusAddRegionSubs(*this, *strong, {{"强势率", 2}, {"天数", 0}});
  }
  for (TMenuItem* weak : Host().FindMenuItems("短线超跌区域股票搜索")) {
    FeatureItemsMenusAddRegionSubs(*this, *weak, {{"弱势率", 3}, {"天数", 1}});
  }
}

void TMainFormItem_DX_QS_RS::RunEntry(int64_t tag) {
  const TShowSearchDialog& show = SearchServices().ShowDialog;
  if (!show) {
    ShowFeatureNotAvailable("TFrmDX_QS_RS", TFeatureCaller::kUser);
    return;
  }
  // The dialog reads its mode (tag div 1000) and period (tag mod 1000).
  TSearchResultList list;
  // The dialog fills list by reference. It is shown only on true; otherwise the present list
  // stays.
  if (show("TFrmDX_QS_RS", static_cast<int>(tag), list)) Host().ShowList(std::move(list), 1);
}

void TMainFormItem_DX_QS_RS::IdleUpdate() {
  for (const char* name : {"短线强势区域股票搜索", "短线超跌区域股票搜索"}) {
    for (TMenuItem* parent : Host().FindMenuItems(name)) {
      for (int i = 0; i < parent->Count(); ++i) parent->Items(i)->SetVisible(true);
    }
  }
}

// ---- DYWQ levels -----------------------------------------------------------------------------

TMainFormItem_DYWQ_GDD::TMainFormItem_DYWQ_GDD(IMainFormHost& host) : TMainFormItem(host) {
  try {
    // A failure here must not stop the item from being built: it is logged and all level signals
    // are switched on instead.
    LoadLevelSignalShowFlags(GetHLConfig());
  } catch (const std::exception& e) {
    WriteLog(std::string("SkyLedger.dat: ") + e.what());
    ShowAllLevelSignals();
  }
}

void TMainFormItem_DYWQ_GDD::Initialise() { FeatureItemsMenusSetVisible(Host(), {"mHighLow", "mHighSignal"}, false); }

void TMainFormItem_DYWQ_GDD::IdleUpdate() {
  FeatureItemsMenusSetVisible(Host(),
                              {"碧波通宝之高点", "碧波通宝之低点", "碧波通宝显示设置", "级别显示", "信息显示", "历史案例",
                               "周期提示", "碧波通宝之高低点人气", "智能策略", "actDYWQ_GDD_FS", "碧波通宝"},
                              true);
  FeatureItemsMenusSetVisible(Host(), {"mniDYWQ_JYTS", "设置高点可见", "设置低点可见"}, false);
  // Read once for all four entries. Their pane types differ, so at most one kind is marked: pane
  // 84 marks only "碧波通宝之高低点人气".
  const int pane = Host().ActivePaneType();
  static constexpr std::pair<const char*, int> kPanes[] = {
      {"碧波通宝之高点", 50}, {"碧波通宝之低点", 51}, {"碧波通宝之高低点人气", 84}, {"智能策略", 86}};
  for (const auto& [name, type] : kPanes) {
    for (TMenuItem* item : Host().FindMenuItems(name)) item->SetChecked(pane == type);
  }
  // The display entries show the signal-hint flags 1 to 5.
  static constexpr std::pair<const char*, int> kShows[] = {
      {"级别显示", 1}, {"信息显示", 2}, {"历史案例", 3}, {"周期提示", 4}, {"mniDYWQ_JYTS", 5}};
  const RDataRecord_ZBCS& params = GlobalIndicatorParams();
  for (const auto& [name, flag] : kShows) {
    // The number in the table is used directly as the array index, so a new entry must name a flag
    // that exists in DywqShowFlags.
    for (TMenuItem* item : Host().FindMenuItems(name)) item->SetChecked(params.DywqShowFlags[flag]);
  }
}

}  // namespace qa::app

// The hook slots of this file (see core/HookCensus.h).
namespace qa::app {
namespace {
// Each hook has its own slot because they are set and tested separately: a missing dialog is
// reported to the user, while a missing save_list_layout is passed over silently.
[[maybe_unused]] const bool kHookSlotsOfFeatureItemsMenus = RegisterHookSlots({
    {"GridStyleDialogHooks.save_list_layout", THookOwner::kStartUp, +[] { return static_cast<bool>(FeatureItemsMenusGridDialogs().save_list_layout); }, ""},
    {"GridStyleDialogHooks.field_dialog", THookOwner::kStartUp, +[] { return static_cast<bool>(FeatureItemsMenusGridDialogs().field_dialog); }, ""},
    {"GridStyleDialogHooks.manage_dialog", THookOwner::kStartUp, +[] { return static_cast<bool>(FeatureItemsMenusGridDialogs().manage_dialog); }, ""},
});
}  // namespace
}  // namespace qa::app
