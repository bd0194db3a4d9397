/*
 * Opens the stock-pool windows and hands the web services two callbacks that do so. Pool windows
 * are built anew per call and given to the screen, which then owns them, while the AI window comes
 * from its own getter and is shown again.
 */
#include "results/PoolLaunchers.h"

#include <memory>

#include "core/Log.h"
#include "platform/gfx/Screen.h"
#include "results/FrmQaAITS.h"
#include "results/FrmQaGPCA.h"
#include "results/FrmQaGPCC.h"
#include "web/WebInstall.h"

namespace qa::results {

TfrmQaPoolBase* ShowStockPoolWindow(TWinControl* main, int pool) {
  TScreen* screen = PoolScreen(main);
  std::unique_ptr<TfrmQaPoolBase> form;
  switch (pool) {
    case 0: form = std::make_unique<TfrmQaGPCA>(screen); break;
    case 1: form = std::make_unique<TfrmQaGPCB>(screen); break;
    case 2: form = std::make_unique<TfrmQaGPCC>(screen); break;
    default:
      WriteLog("ShowStockPool: no pool window " + std::to_string(pool));
      return nullptr;
  }
  // The form already exists here; returning lets the unique_ptr destroy it.
  if (screen == nullptr) {
    WriteLog("ShowStockPool: no screen");
    return nullptr;
  }
  // The plain pointer is taken before the move empties `form`. It is good only until the window is
  // closed and freed.
  TfrmQaPoolBase* raw = form.get();
  screen->Adopt(std::move(form));
  raw->Show();
  return raw;
}

TfrmQaPoolBase& ShowAITSWindow() {
  TfrmQaAITS& form = GetAITSForm();
  form.Show();
  return form;
}

void RegisterStockPoolWindows() {
  web::TStockPoolWindowHooks hooks;
  hooks.show_pool = [](TWinControl* main, int pool) { (void)ShowStockPoolWindow(main, pool); };
  hooks.show_ai = [] { (void)ShowAITSWindow(); };
  web::SetStockPoolWindowHooks(std::move(hooks));
}

}  // namespace qa::results
