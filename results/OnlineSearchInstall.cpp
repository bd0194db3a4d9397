/*
 * Connects the search and signal windows with the code that launches them and the code that
 * delivers server answers. Four windows are described to the result-window registry as sets of
 * callbacks, while the stock searches and the level signal list have launch and push functions of
 * their own. A launch shows the window and asks for data; a push refreshes a visible window or may
 * bring up a hidden one beside the main window. Push callbacks look up existing forms without
 * making them, so an answer for a window nobody opened costs nothing there.
 */
#include "results/OnlineSearchInstall.h"

#include "app/Globals.h"
#include "app/MainFrm.h"
#include "core/RegionLevelSignals.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/ViewSections.h"
#include "quote/GlobalAccessors.h"
#include "quote/ListProtocols.h"
#include "quote/StockProtocols.h"
#include "quote/StockServiceThread.h"
#include "results/FrmGPZT_CS.h"
#include "results/FrmKPL.h"
#include "results/FrmSSXH.h"
#include "results/FrmZWX_DLYSS_ZX.h"
#include "results/FrmZXSS.h"
#include "results/RegionLevelSignalList.h"
#include "results/ResultLaunchers.h"

namespace qa::results {
namespace {

// Picks the window that server answers are addressed to: the given control, else the program's
// main form, else 0 when neither exists.
HWND OnlineSearchMainHandle(TWinControl* main) {
  if (main != nullptr) return main->Handle();
  app::TMainFrm* form = app::MainForm();
  return form != nullptr ? form->Handle() : 0;
}

}  // namespace

void RegisterOnlineSearchWindows() {
  TResultWindowClass kpl;
  kpl.get_form = []() -> TForm& { return GetFrmKPL(); };
  kpl.made_form = []() -> TForm* { return FrmKPLIfMade(); };
  kpl.auto_show = [] { return GetSysConfig().GetZDXS().GetKPL(); };
  // False tells the registry that nothing was sent, which happens while the quote line is not
  // connected.
  kpl.request = [] {
    IResultQuoteLine& line = ResultQuoteLine();
    if (!line.IsConnected()) return false;
    line.Protocols().KPL_LB().Request(OnlineSearchMainHandle(nullptr), 2, 100, 0);
    return true;
  };
  // A visible window refills from the cache the answer filled.
  kpl.on_push = [] {
    if (TFrmKPL* form = FrmKPLIfMade(); form != nullptr && form->Visible()) form->Refill();
  };
  RegisterResultWindowClass("TFrmKPL", std::move(kpl));

  TResultWindowClass ssxh;
  ssxh.get_form = []() -> TForm& { return GetFrmSSXH(); };
  ssxh.made_form = []() -> TForm* { return FrmSSXHIfMade(); };
  ssxh.auto_show = [] { return GetSysConfig().GetZDXS().GetSSXH(); };
  // Makes the window if needed, as the query belongs to the form. The true result says that the
  // query was called, not that data arrived.
  ssxh.request = [] {
    GetFrmSSXH().Query();
    return true;
  };
  // The form gets the arrival as a message and does its own refresh; a hidden or unmade form is
  // skipped.
  ssxh.on_push = [] {
    if (TFrmSSXH* form = FrmSSXHIfMade(); form != nullptr && form->Visible()) (void)form->Perform(kMsgSsxhArrived);
  };
  RegisterResultWindowClass("TFrmSSXH", std::move(ssxh));

  // The limit-up counts: a launch starts the window's query; an answer
  // shows a hidden window (no option) or reaches a visible one.
  TResultWindowClass gpzt;
  gpzt.get_form = []() -> TForm& { return GetFrmGPZT_CS(); };
  gpzt.made_form = []() -> TForm* { return FrmGPZT_CSIfMade(); };
  gpzt.auto_show = [] { return true; };
  gpzt.request = [] {
    GetFrmGPZT_CS().StartQuery();
    return true;
  };
  gpzt.on_push = [] {
    if (TFrmGPZT_CS* form = FrmGPZT_CSIfMade(); form != nullptr && form->Visible()) {
      (void)form->Perform(kMsgLimitUpCountsArrived);
    }
  };
  RegisterResultWindowClass("TFrmGPZT_CS", std::move(gpzt));

  // The queue search: as the limit-up counts, its answer message 1718.
  TResultWindowClass queue;
  queue.get_form = []() -> TForm& { return GetFrmZWX_DLYSS_ZX(); };
  queue.made_form = []() -> TForm* { return FrmZWX_DLYSS_ZXIfMade(); };
  queue.auto_show = [] { return true; };
  queue.request = [] {
    GetFrmZWX_DLYSS_ZX().StartQuery();
    return true;
  };
  queue.on_push = [] {
    if (TFrmZWX_DLYSS_ZX* form = FrmZWX_DLYSS_ZXIfMade(); form != nullptr && form->Visible()) {
      (void)form->Perform(kMsgQueueSearchArrived);
    }
  };
  RegisterResultWindowClass("TFrmZWX_DLYSS_ZX", std::move(queue));
}

// Covers more than the registered classes: the stock search forms and the level signal list are
// freed here too.
void FreeOnlineSearchWindows() {
  FreeZXSSForms();
  FreeFrmKPL();
  FreeFrmSSXH();
  FreeFrmGPZT_CS();
  FreeFrmZWX_DLYSS_ZX();
  FreeRegionLevelSignalListFrm();
}

// The window shows before the query starts, so that the answer finds it visible and
// PushOnlineSearch hands it over as a message. A search type without a form is ignored.
void LaunchOnlineSearch(TWinControl*, int search_type) {
  TFrmZXSS* form = GetZXSSForm(search_type);
  if (form == nullptr || form->Visible()) return;
  form->Show();
  form->StartQuery();
}

void PushOnlineSearch(TWinControl* main, int search_type) {
  TFrmZXSS* form = GetZXSSForm(search_type);
  if (form == nullptr) return;
  if (form->Visible()) {
    (void)form->Perform(kMsgStockSearchArrived, search_type, 0);
    return;
  }
  ShowBesideMain(*form, main, true);
}

// Styling is applied only on the way from hidden to visible, but a request goes out for a visible
// list as well.
void LaunchRegionLevelList(TWinControl* main, bool request) {
  TRegionLevelSignalListFrm& form = GetRegionLevelSignalListFrm();
  if (!form.Visible()) {
    form.ApplyStyle();
    form.Show();
  }
  if (!request) return;
  TStockServiceThread* thread = app::ServiceThread();
  // The main form's own service thread wins over the program-wide one; with neither, the list
  // stays open and nothing is asked.
  if (app::TMainFrm* m = app::MainForm(); m != nullptr && m->ServiceThread() != nullptr) thread = m->ServiceThread();
  if (thread != nullptr) thread->RequestYJJBSignals(OnlineSearchMainHandle(main), "");
}

// The order of the checks matters: a visible list is refilled even when the "S2" option is off,
// since that option only decides whether a hidden list may pop up.
void PushRegionLevelList(TWinControl* main) {
  if (GetRegionLevelSignalManager().Count() == 0) return;
  if (TRegionLevelSignalListFrm* form = RegionLevelSignalListFrmIfMade(); form != nullptr && form->Visible()) {
    form->Refill();
    return;
  }
  if (!GetSysConfig().GetZDXS().GetS2()) return;
  TRegionLevelSignalListFrm& form = GetRegionLevelSignalListFrm();
  // Styled before it is shown, as in LaunchRegionLevelList.
  form.ApplyStyle();
  ShowBesideMain(form, main, true);
}

HWND OnlineSearchKplWindow() { return GetFrmKPL().Handle(); }

}  // namespace qa::results
