/*
 * Ties the plate sets of the stock plate manager to two menus and two tool bars, and turns a
 * choice in any of them into the current stock list. A choice reaches PlateChosen through one of
 * two chooser objects, which add whether the plate belongs to the user or the system set. System
 * plates are requested over the host connection and arrive later through PlatesReceived. The edits
 * change either the shared my-stock list or the user plates. Those that need a dialog get it from
 * the hook table, and do nothing while the hook is empty.
 */
#include "app/FeatureItemsPlates.h"

#include <algorithm>

#include "app/Features.h"
#include "app/MyStocks.h"
#include "core/Log.h"
#include "core/Stock.h"
#include "core/StockManager.h"
#include "core/StockPlate.h"
#include "core/settings/ConfigFile.h"
#include "platform/IniFile.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Menus.h"
#include "platform/gfx/ToolBars.h"
#include "quote/GlobalAccessors.h"
#include "quote/StockServiceThread.h"
#include "core/HookCensus.h"

namespace qa::app {
namespace {

// A function-local static is built at its first use, so the table exists even when other static
// initialisers reach it first. The public accessors and the slot registration at the end share
// this one object.
TPlateDialogHooks& FeatureItemsPlatesDialogs() {
  static TPlateDialogHooks hooks;
  return hooks;
}

// The position of the stock with that code text in list (-1 when none).
int FeatureItemsPlatesIndexOf(const std::vector<TStock*>& list, const std::string& code) {
  // Null entries are skipped but still counted: in {null, A} the result for A is 1. With
  // duplicates the first one wins.
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i] != nullptr && list[i]->CodeText() == code) return static_cast<int>(i);
  }
  return -1;
}

// A failed save is only logged; the list in memory keeps the change.
void FeatureItemsPlatesSaveMyStocks() {
  if (!SaveMyStocks(MyStocks())) WriteLog("MyStock.dat could not be saved");
}

}  // namespace

void SetPlateDialogHooks(TPlateDialogHooks hooks) { FeatureItemsPlatesDialogs() = std::move(hooks); }
TPlateDialogHooks& PlateDialogHooks() { return FeatureItemsPlatesDialogs(); }

// The choosers are members declared before the menus and bars, so they already exist here and
// outlive what points to them. Menu and bar of one set share a chooser, hence both lead to the
// same PlateChosen call.
TMainFormItem_StockPlate::TMainFormItem_StockPlate(IMainFormHost& host) : TMainFormItem(host) {
  TStockPlateManager& plates = GetStockPlateManager();
  sys_menu_ = std::make_unique<TStockPlateGroupMenu>(&plates.SysPlates());
  user_menu_ = std::make_unique<TStockPlateMenu>(&plates.UserPlates());
  user_bar_ = std::make_unique<TStockPlateTool_AN>(&plates.UserPlates());
  sys_bar_ = std::make_unique<TStockPlateTool_XLAN>(&plates.SysPlates());
  sys_menu_->SetChooser(&sys_chooser_);
  sys_bar_->SetChooser(&sys_chooser_);
  user_menu_->SetChooser(&user_chooser_);
  user_bar_->SetChooser(&user_chooser_);
}

TMainFormItem_StockPlate::~TMainFormItem_StockPlate() {
  // The menus and bars empty what they filled before the entries go.
  sys_bar_.reset();
  user_bar_.reset();
  user_menu_.reset();
  sys_menu_.reset();
}

// Needs the window's entries and bars to exist already, as they are looked up by name once. One
// that is not found is left unfilled, and the others still work.
void TMainFormItem_StockPlate::Initialise() {
  TStockPlateManager& plates = GetStockPlateManager();
  sys_menu_->SetMenuItem(Host().FindMenuItem("mSysStockKind"));
  user_menu_->SetMenuItem(Host().FindMenuItem("mMyStockKind"));
  TToolBar* user_bar = Host().FindToolBar("MyStockKindBar");
  TToolBar* sys_bar = Host().FindToolBar("tlbXTBK");
  if (user_bar != nullptr) user_bar->SetFlat(true);
  if (sys_bar != nullptr) sys_bar->SetFlat(true);
  user_bar_->SetToolBar(user_bar);
  sys_bar_->SetToolBar(sys_bar);
  // Filled from the sets as they are now; later changes come as notices.
  if (sys_menu_->MenuItem() != nullptr) sys_menu_->Rebuild(plates.SysPlates().Root());
  if (user_menu_->MenuItem() != nullptr) user_menu_->Rebuild(plates.UserPlates().Root());
  if (user_bar != nullptr) user_bar_->Rebuild(plates.UserPlates().Root());
  if (sys_bar != nullptr) sys_bar_->Rebuild(plates.SysPlates().Root());
}

void TMainFormItem_StockPlate::PlateChosen(const std::string& name, bool user_set) {
  TStockPlateManager& plates = GetStockPlateManager();
  const std::string names[] = {name};
  TPlateStockList stocks;
  if (user_set) {
    plates.UserPlates().GetStocks(names, stocks);
    shown_plate_ = name;
  } else {
    plates.SysPlates().GetStocks(names, stocks);
  }
  Host().ShowList(std::move(stocks), -1);
  Host().SetListKind(2);
}

void TMainFormItem_StockPlate::CheckPlateVersion(int32_t server_version) {
  if (!Host().HostConnected()) return;
  // An equal version counts as current: with 7 held, a server version of 7 asks for nothing and 8
  // starts a request.
  if (GetStockPlateManager().KindVersion() >= server_version) return;
  Host().Request(TItemRequest::kStockPlates);
  Host().SetHostStatus(kStatusDownloadPanel, kPlateUpdatingText, true);
}

void TMainFormItem_StockPlate::UpdateSystemPlates() {
  if (!Host().HostConnected()) return;
  Host().Request(TItemRequest::kStockPlates);
  Host().SetHostStatus(kStatusDownloadPanel, kPlateUpdatingText, true);
  // With version 0 held, any positive server version passed to CheckPlateVersion counts as newer,
  // so the plates are requested again if this reply has not been applied by then.
  GetStockPlateManager().SetKindVersion(0);
}

void TMainFormItem_StockPlate::PlatesReceived(int32_t server_version, std::span<const uint8_t> records) {
  Host().SetHostStatus(kStatusDownloadPanel, kPlateUpdatedText, true);
  (void)GetStockPlateManager().ApplyServerPlates(server_version, records, GetSysConfig().IniFile());
}

// ---- user-plate edits ---------------------------------------------------------------------

void TMainFormItem_StockPlate::RemoveFromMyStocks(const std::string& code) {
  std::vector<TStock*>& list = MyStocks();
  const int i = FeatureItemsPlatesIndexOf(list, code);
  if (i < 0) return;
  list.erase(list.begin() + i);
  FeatureItemsPlatesSaveMyStocks();
}

void TMainFormItem_StockPlate::MoveInMyStocks(const std::string& code, const std::string& target_code) {
  std::vector<TStock*>& list = MyStocks();
  const int from = FeatureItemsPlatesIndexOf(list, code);
  const int to = FeatureItemsPlatesIndexOf(list, target_code);
  // An unknown code on either side, or a stock dropped on itself, ends here without a save.
  if (from < 0 || to < 0 || from == to) return;
  TStock* moved = list[static_cast<size_t>(from)];
  list.erase(list.begin() + from);
  // The index `to` was taken before the erase, so the stock ends up at the place the target had.
  // In {A, B, C, D}, moving D to B gives {A, D, B, C}, and moving A to C gives {B, C, A, D}. Even
  // for the last place the index stays valid, as it then equals the shortened list's size.
  list.insert(list.begin() + to, moved);
  FeatureItemsPlatesSaveMyStocks();
}

void TMainFormItem_StockPlate::RemoveFromUserPlate(const std::string& plate, const std::string& code) {
  GetStockPlateManager().UserPlates().RemoveStock(plate, code, true);
}

void TMainFormItem_StockPlate::MoveInUserPlate(const std::string& plate, const std::string& code,
                                               const std::string& target_code) {
  (void)GetStockPlateManager().UserPlates().MoveStock(plate, code, true, target_code);
}

void TMainFormItem_StockPlate::AddCodeToChosenPlate(const std::string& code) {
  const auto& choose = PlateDialogHooks().choose_plate;
  // Calling an empty std::function would throw, so an unregistered dialog ends the edit here.
  if (!choose) return;
  const std::optional<std::string> plate = choose();
  if (!plate) return;
  TStock* stock = GetStockManager().FindStockByCode(code);
  // A code the stock manager does not know is shown as the code itself in the message.
  const std::string name = stock != nullptr ? stock->Name() : code;
  char text[512];
  if (GetStockPlateManager().UserPlates().AddStock(*plate, code, true)) {
    std::snprintf(text, sizeof(text), "%s加入板块“%s”中成功。", name.c_str(), plate->c_str());
  } else {
    std::snprintf(text, sizeof(text), "%s已经在板块“%s”中存在。", name.c_str(), plate->c_str());
  }
  (void)MessageBox(text, kProgramTitle, kMbOk | kMbIconInformation);
}

void TMainFormItem_StockPlate::AddListToChosenPlate(const std::vector<std::string>& codes) {
  const auto& choose = PlateDialogHooks().choose_plate;
  // An empty list returns before the dialog opens, so the user is not asked for a plate to no
  // effect.
  if (!choose || codes.empty()) return;
  const std::optional<std::string> plate = choose();
  if (!plate) return;
  if (!GetStockPlateManager().UserPlates().AddStocks(*plate, codes, true)) return;
  char text[512];
  std::snprintf(text, sizeof(text), "当前全部股票加入“%s”板块中成功。", plate->c_str());
  (void)MessageBox(text, kProgramTitle, kMbOk | kMbIconInformation);
}

void TMainFormItem_StockPlate::RemoveCodesFromUserPlate(const std::string& plate,
                                                        const std::vector<std::string>& codes) {
  const auto& pick = PlateDialogHooks().pick_codes;
  if (!pick) return;
  const auto picked = pick(plate, codes);
  // Cancelling and picking nothing both leave the plate and its file untouched.
  if (!picked || picked->empty()) return;
  TUserStockPlate& user = GetStockPlateManager().UserPlates();
  // Each removal passes false, unlike the single edits, and one Save after the loop writes the
  // whole batch.
  for (const std::string& code : *picked) user.RemoveStock(plate, code, false);
  if (!user.Save()) WriteLog("MyKS.dat could not be saved");
}

}  // namespace qa::app

// The hook slots of this file (see core/HookCensus.h).
namespace qa::app {
namespace {
// Each slot is registered with a function that tests its hook when called, so hooks set after
// static initialisation are seen too.
[[maybe_unused]] const bool kHookSlotsOfFeatureItemsPlates = RegisterHookSlots({
    {"PlateDialogHooks.choose_plate", THookOwner::kStartUp, +[] { return static_cast<bool>(FeatureItemsPlatesDialogs().choose_plate); }, ""},
    {"PlateDialogHooks.pick_codes", THookOwner::kStartUp, +[] { return static_cast<bool>(FeatureItemsPlatesDialogs().pick_codes); }, ""},
});
}  // namespace
}  // namespace qa::app
