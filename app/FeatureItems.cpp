/*
 * Creates the main window's feature items on demand, drives their start-up and idle work, and
 * frees them in a fixed order. Accessors fill an empty slot with an item bound to the host, so
 * whichever pass or caller asks first makes the item. Initialise and IdleUpdate go through the
 * same accessors and isolate each step, logging a failure and moving on. The host helpers here
 * turn an item's request into a call on the service thread and apply visibility to menu entries
 * and actions by name.
 */
#include "app/FeatureItems.h"

#include <exception>

#include "app/FeatureItemsData.h"
#include "app/FeatureItemsMenus.h"
#include "app/FeatureItemsPlates.h"
#include "app/FeatureItemsUpdate.h"
#include "core/Log.h"
#include "quote/DywqProtocols.h"
#include "quote/ListProtocols.h"
#include "quote/StockListProtocols.h"
#include "quote/StockProtocols.h"
#include "quote/StockServiceThread.h"
#include "platform/gfx/Actions.h"
#include "platform/gfx/Menus.h"
#include "views/BaseView.h"

namespace qa::app {
namespace {

// The slot owns the item, so the reference stays good until the manager is destroyed. If the
// constructor throws, the slot stays empty and the next call tries again.
template <class T>
T& FeatureItemsMake(std::unique_ptr<T>& slot, IMainFormHost& host) {
  if (!slot) slot = std::make_unique<T>(host);
  return *slot;
}

// Runs one step of the initialisation or idle pass; a failing item does not
// stop the others.
template <class F>
void FeatureItemsStep(const char* what, F&& step) {
  // The accessor is called inside `step`, so a failure to construct the item is caught here as
  // well as a failure of its work.
  try {
    step();
  } catch (const std::exception& e) {
    WriteLog(std::string(what) + ": " + e.what());
  }
}

}  // namespace

void IMainFormHost::Request(TItemRequest what, int32_t a, int32_t b, int32_t c) {
  // Without a service thread the request is dropped and the caller is not told.
  TStockServiceThread* t = HostThread();
  if (t == nullptr) return;
  const HWND w = HostWindow();
  TStockProtocols_V1& p = t->Protocols();
  // The meaning of a, b and c depends on the request, and most requests ignore them. The two list
  // requests pass c twice, as begin and end, so they cover a single date.
  switch (what) {
    case TItemRequest::kProgramVersion: t->RequestProgramVersion(w, a); break;
    case TItemRequest::kDataState: p.GPSJZT().Request(w); break;
    case TItemRequest::kNewestData: t->RequestNewestData(w); break;
    case TItemRequest::kStockPlates: t->RequestStockPlates(w); break;
    case TItemRequest::kBztList:
      // The negative array ids travel as their byte (-31: 0xE1).
      p.BZT_LB().Request(w, static_cast<uint8_t>(a), static_cast<uint8_t>(b), c, c);
      break;
    case TItemRequest::kYssList: p.YSS_LB().Request(w, static_cast<uint8_t>(a), c, c); break;
    case TItemRequest::kDywqStatVersion: p.DYWQ_GLTJ_Version().Request(w); break;
    case TItemRequest::kDywqStatData: p.DYWQ_GLTJ().Request(w); break;
    case TItemRequest::kF10Data: p.F10().Request(w); break;
  }
}

TMenuItem* IMainFormHost::FindMenuItem(std::string_view name) {
  const std::vector<TMenuItem*> items = FindMenuItems(name);
  return items.empty() ? nullptr : items.front();
}

void IMainFormHost::SetMenuVisible(std::string_view name, bool visible) {
  // Changes every entry of that name, as one command can appear in several menus; FindMenuItem
  // gives only the first.
  for (TMenuItem* item : FindMenuItems(name)) item->SetVisible(visible);
}

void IMainFormHost::SetActionVisible(std::string_view name, bool visible) {
  if (TAction* a = FindHostAction(name)) a->SetVisible(visible);
}

// Defined here, where the item classes are complete, as the unique_ptr members need that and the
// header only declares the classes.
TMainFormManager::TMainFormManager(IMainFormHost& host) : TBaseMainFormManager(host) {}

TMainFormManager::~TMainFormManager() {
  auto free = [this](auto& slot) {
    if (!slot) return;
    // The name is copied before the reset because the view may point into the item. When the
    // callback runs the slot is already empty, so HasExitDownload and its like answer false.
    const std::string name(slot->ClassName());
    slot.reset();
    if (on_item_freed_) on_item_freed_(name);
  };
  // This sequence decides the order of destruction; left to the members it would be the reverse of
  // their declaration. A new slot needs a line here, or its item is freed later without a report
  // to on_item_freed_.
  free(mnsj_);
  free(zwx_);
  free(dgtl_);
  free(gpdb_);
  free(szmrlj_);
  free(tzwyjd_);
  free(bzt_);
  free(dx_qs_rs_);
  free(f10_);
  free(plates_);
  free(dywq_gdd_);
  free(dywq_gltj_);
  free(jxss_);
  free(yss_);
  free(ssgp_);
  free(sjxz_);
  free(grid_style_);
  free(rjsj_);
}

// Makes the nine items named here, in this order, even if no other code has asked for them.
void TMainFormManager::Initialise() {
  FeatureItemsStep("RJSJ", [this] { SoftwareUpdate().Initialise(); });
  FeatureItemsStep("F10", [this] { F10Data().Initialise(); });
  FeatureItemsStep("YSS", [this] { CloudSearches().Initialise(); });
  FeatureItemsStep("BZT", [this] { BZTLists().Initialise(); });
  FeatureItemsStep("SSGP", [this] { Searches().Initialise(); });
  FeatureItemsStep("DYWQ_GDD", [this] { DywqLevels().Initialise(); });
  FeatureItemsStep("DYWQ_GLTJ", [this] { DywqStatistics().Initialise(); });
  FeatureItemsStep("StockPlate", [this] { Plates().Initialise(); });
  FeatureItemsStep("DX_QS_RS", [this] { ShortLineRegions().Initialise(); });
}

// The first pass also makes the five items that Initialise does not touch. The multi-chart list,
// stock comparison, browser focus and exit download are in neither pass and exist only once their
// accessor is called.
void TMainFormManager::IdleUpdate() {
  FeatureItemsStep("SZMRLJ", [this] { WorkingFolder().IdleUpdate(); });
  FeatureItemsStep("GridStyle", [this] { GridStyles().IdleUpdate(); });
  FeatureItemsStep("YSS", [this] { CloudSearches().IdleUpdate(); });
  FeatureItemsStep("BZT", [this] { BZTLists().IdleUpdate(); });
  FeatureItemsStep("JXSS", [this] { LargeSearches().IdleUpdate(); });
  FeatureItemsStep("DYWQ_GDD", [this] { DywqLevels().IdleUpdate(); });
  FeatureItemsStep("ZWX", [this] { Meridian().IdleUpdate(); });
  FeatureItemsStep("DX_QS_RS", [this] { ShortLineRegions().IdleUpdate(); });
  FeatureItemsStep("MNSJ", [this] { ForecastData().IdleUpdate(); });
}

void TMainFormManager::CloseMainForm() { Host().CloseHost(); }

TMainFormItem_GridStyle& TMainFormManager::GridStyles() { return FeatureItemsMake(grid_style_, Host()); }
TMainFormItem_BZT& TMainFormManager::BZTLists() { return FeatureItemsMake(bzt_, Host()); }
TMainFormItem_DGTL& TMainFormManager::MultiChartList() { return FeatureItemsMake(dgtl_, Host()); }
TMainFormItem_DX_QS_RS& TMainFormManager::ShortLineRegions() { return FeatureItemsMake(dx_qs_rs_, Host()); }
TMainFormItem_F10& TMainFormManager::F10Data() { return FeatureItemsMake(f10_, Host()); }
TMainFormItem_StockPlate& TMainFormManager::Plates() { return FeatureItemsMake(plates_, Host()); }
TMainFormItem_GPDB& TMainFormManager::StockComparison() { return FeatureItemsMake(gpdb_, Host()); }
TMainFormItem_DYWQ_GDD& TMainFormManager::DywqLevels() { return FeatureItemsMake(dywq_gdd_, Host()); }
TMainFormItem_DYWQ_GLTJ& TMainFormManager::DywqStatistics() { return FeatureItemsMake(dywq_gltj_, Host()); }
TMainFormItem_JXSS& TMainFormManager::LargeSearches() { return FeatureItemsMake(jxss_, Host()); }
TMainFormItem_MNSJ& TMainFormManager::ForecastData() { return FeatureItemsMake(mnsj_, Host()); }
TMainFormItem_SSGP& TMainFormManager::Searches() { return FeatureItemsMake(ssgp_, Host()); }
TMainFormItem_SZMRLJ& TMainFormManager::WorkingFolder() { return FeatureItemsMake(szmrlj_, Host()); }
TMainFormItem_TZWYJD& TMainFormManager::BrowserFocus() { return FeatureItemsMake(tzwyjd_, Host()); }
TMainFormItem_YSS& TMainFormManager::CloudSearches() { return FeatureItemsMake(yss_, Host()); }
TMainFormItem_ZWX& TMainFormManager::Meridian() { return FeatureItemsMake(zwx_, Host()); }

TMainFormItem_RJSJ& TMainFormManager::SoftwareUpdate() {
  TMainFormItem_RJSJ& item = FeatureItemsMake(rjsj_, Host());
  // Set again on each access, which only replaces an equal callback. Capturing `this` is sound
  // because the manager owns the item and outlives it.
  item.SetCloseCallback([this] { CloseMainForm(); });
  return item;
}

TMainFormItem_SJXZ& TMainFormManager::ExitDownload() {
  TMainFormItem_SJXZ& item = FeatureItemsMake(sjxz_, Host());
  // Lets the item close the main window through the manager, by the same route as the software
  // update.
  item.SetCloseCallback([this] { CloseMainForm(); });
  return item;
}

}  // namespace qa::app
