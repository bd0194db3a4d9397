/*
 * Connects the pop-ups to the result-window launchers: one function registers the window classes
 * and a hook, and the launcher methods pass each request on to its form. The Get accessors make a
 * form on demand, while the summary window is just looked up, so asking about it does not create
 * it.
 */
#include "results/SignalPopupsInstall.h"

#include "core/settings/ConfigFile.h"
#include "core/settings/SystemSections.h"
#include "platform/gfx/Form.h"
#include "quote/GlobalAccessors.h"
#include "platform/gfx/Screen.h"
#include "quote/ResultWindows.h"
#include "results/FrmJGTJ.h"
#include "results/FrmZNJG.h"
#include "results/MessageToast.h"
#include "results/ResultLaunchers.h"
#include "results/SignalPopups.h"

namespace qa::results {
namespace {

TCustomForm* PopupsMainForm() {
  TScreen* screen = TScreen::Current();
  return screen != nullptr ? screen->MainForm() : nullptr;
}

// Holds the mode from SetNewestMessageMode until ShowNewestMessage reads it; it stays for later
// messages too.
int& PendingToastMode() {
  static int mode = 0;
  return mode;
}

}  // namespace

void RegisterSignalPopups() {
  RegisterSmartPopup();
  RegisterSummaryWindow();
  RegisterRadarWindows();
  RegisterMessageToast();
  // The present hooks are read, one is replaced and all are set again, so the others survive.
  TResultWindowHooks hooks = GetResultWindowHooks();
  hooks.visible_summary_window = []() -> HWND {
    TFrmJGTJ* form = FrmJGTJIfMade();
    return form != nullptr && form->Visible() ? form->Handle() : 0;
  };
  SetResultWindowHooks(std::move(hooks));
}

// ---- the launchers of these windows --------------------------------------------------------

void TResultLaunchers::ShowFrmSCLD(TPoint screen_point) {
  GetFrmSCLD().ShowAt(PopupsMainForm(), screen_point);
}

int TResultLaunchers::FrmSCLDWidth() { return GetFrmSCLD().Width(); }

void TResultLaunchers::RefreshRadars() {
  TFrmSCLD& scld = GetFrmSCLD();
  // Both radars are made here if needed and take their stored switch, which renews the market
  // radar's subscription.
  scld.LoadActive();
  TFrmZXGLD& zxgld = GetFrmZXGLD();
  zxgld.Attach();
  zxgld.SetActive(GetSysConfig().GetXTZT().GetZXGLD());
}

void TResultLaunchers::RadarTakesNewData() { GetFrmSCLD().DataArrived(PopupsMainForm()); }

void TResultLaunchers::SetNewSignalMark(bool on) { GetFrmJHJN().SetNewSignalMark(on); }

void TResultLaunchers::SetNewestMessageMode(int mode) { PendingToastMode() = mode; }

void TResultLaunchers::ShowNewestMessage(const RDataRecord_STK_XX& message) {
  GetNewestStockMessageFrm().ShowMessage(message, PendingToastMode());
}

void TResultLaunchers::ShowGoodNewsPage() { (void)results::ShowGoodNewsPage(); }

void TResultLaunchers::ShowDisplaySignFrm() {
  TDisplyaSignFrm& form = GetDisplyaSignFrm();
  if (form.Visible()) {
    form.Fill();
  } else {
    form.Show();
  }
}

bool TResultLaunchers::ForwardToFrmJGTJ(uint32_t msg, int64_t wparam, int64_t lparam) {
  TFrmJGTJ* form = FrmJGTJIfMade();
  // False tells the caller that the message was not delivered.
  if (form == nullptr || !form->Visible()) return false;
  (void)SendMessage(form->Handle(), msg, wparam, lparam);
  return true;
}

}  // namespace qa::results
