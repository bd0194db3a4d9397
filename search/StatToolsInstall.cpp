/*
 * Puts the statistics tools behind the chart services. ShowDialog becomes a wrapper that tries the
 * names known to ShowStatTool first and hands the others to the ShowDialog found at installation.
 * Some tools run modally inside the call, while others are just shown and report false.
 */
#include "search/StatToolsInstall.h"

#include <string_view>
#include <utility>

#include "chart/SearchServices.h"
#include "core/StockManager.h"
#include "platform/gfx/Form.h"
#include "platform/gfx/Screen.h"
#include "search/AverageLineSearch.h"
#include "search/AverageStatFrm.h"
#include "search/CalFrm.h"
#include "search/FrmKXQJTJ.h"
#include "search/KKFFTFrm.h"
#include "search/ShouYiFrm.h"
#include "search/StockSwing.h"
#include "views/MainWindowServices.h"

namespace qa::search {
namespace {

// The tools the main menu shows by class name; false for any other name.
bool ShowStatTool(std::string_view name, TSearchResultList& list, bool& handled) {
  // Kept apart from the result, since false also means that a known tool ran and left no stocks
  // for the caller.
  handled = true;
  if (name == "TCalFrm") {
    TCalFrm frm(TScreen::Current());
    (void)frm.ShowModal();
    return false;
  }
  if (name == "TStockSwingFrm") {
    TStockSwingFrm& frm = GetStockSwingFrm();
    // The handler holds a reference to this call's list and the form outlives the call, so it must
    // be cleared before returning.
    frm.SetOnExport([&list](TStockSwingFrm& sender) {
      if (sender.ExportMode() == 2) {
        sender.GetStocks(list);
      } else if (sender.ExportMode() == 3) {
        if (IMainWindowServices* main = MainWindowServices()) main->OnViewSelectStock(nullptr, sender.PickedCode());
      }
    });
    // Mode 3 picks a stock in the main window instead of filling the list, so it gives false.
    const bool to_main = frm.ShowModal() == kMrOk && frm.ExportMode() == 2;
    frm.SetOnExport(nullptr);
    return to_main;
  }
  if (name == "TAverageStatFrm") {
    TAverageStatFrm frm(TScreen::Current());
    (void)frm.ShowModal();
    return false;
  }
  if (name == "TKKFFTFrm") {
    GetKKFFTFrm().Show();
    return false;
  }
  if (name == "TShouYiFrm") {
    GetShouYiFrm().Show();
    return false;
  }
  handled = false;
  return false;
}

}  // namespace

void InstallStatTools() {
  TSearchServices services = SearchServices();
  TShowSearchDialog before = std::move(services.ShowDialog);
  services.ShowDialog = [before](std::string_view name, int tag, TSearchResultList& list) {
    bool handled = false;
    const bool result = ShowStatTool(name, list, handled);
    if (handled) return result;
    return before ? before(name, tag, list) : false;
  };
  // Unlike ShowDialog, these four replace the earlier entries without a fallback.
  services.GetFrmKXQJTJ = [] { return GetFrmKXQJTJService(); };
  services.MakeAverageLineSearchFrm = [] { return MakeAverageLineSearchService(); };
  services.SmartSelectStock = [] { return AskSmartSelectStock(); };
  services.DownPriceDays = [] { return AskDownPriceDays(); };
  SetSearchServices(std::move(services));
}

}  // namespace qa::search
