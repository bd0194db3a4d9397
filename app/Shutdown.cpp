#include "app/Shutdown.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "app/Globals.h"
#include "app/ItemManager.h"
#include "app/UpdateRestart.h"
#include "core/Globals.h"
#include "core/Log.h"
#include "core/Stock.h"
#include "core/StockManager.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/SystemSections.h"
#include "platform/Files.h"
#include "platform/IniFile.h"
#include "platform/Process.h"
#include "platform/Text.h"
#include "platform/Threads.h"
#include "platform/gfx/Form.h"
#include "platform/gfx/Screen.h"
#include "platform/gfx/StdControls.h"
#include "app/ShutdownFrms.h"
#include "quote/GlobalAccessors.h"
#include "core/HookCensus.h"

namespace qa::app {
namespace {

TShutdownHooks& ShutdownHooksOfApp() {
  static TShutdownHooks hooks;
  return hooks;
}

// Where the program's end stands. A close request that comes while the exit
// confirmation is open, or while the close runs its own modal windows (the
// wait window, the exit picture), is not asked again: the updater asks the
// running program to close (message 16) while the user still looks at the
// confirmation, and a second "提示" over the first was one exit asked twice.
enum class TExitStage : uint8_t { kRunning, kConfirming, kClosing };
TExitStage g_exit_stage = TExitStage::kRunning;
// A close the user already agreed to runs (ShutdownCloseAgreed).
bool g_exit_agreed = false;
// The exit confirmation while it is open.
const TCustomForm* g_exit_question = nullptr;

// Sets the stage for one scope and puts the old one back.
class TExitStageScope {
 public:
  explicit TExitStageScope(TExitStage stage) : before_(std::exchange(g_exit_stage, stage)) {}
  ~TExitStageScope() { g_exit_stage = before_; }
  TExitStageScope(const TExitStageScope&) = delete;
  TExitStageScope& operator=(const TExitStageScope&) = delete;

 private:
  TExitStage before_;
};

bool AnyStockWithoutName() {
  const TStockManager& manager = GetStockManager();
  for (int i = 0; i < manager.Count(); ++i) {
    const TStock* s = manager.Items(i);
    if (s != nullptr && Trim(s->Name()).empty()) return true;
  }
  return false;
}

}  // namespace

void SetShutdownHooks(TShutdownHooks hooks) { ShutdownHooksOfApp() = std::move(hooks); }
TShutdownHooks& ShutdownHooks() { return ShutdownHooksOfApp(); }

bool ShutdownExitUnderWay() { return g_exit_stage != TExitStage::kRunning; }
bool ShutdownClosing() { return g_exit_stage == TExitStage::kClosing; }

bool ShutdownCloseQuery() {
  if (g_exit_stage != TExitStage::kRunning) {
    // The exit under way decides; this request adds nothing to it.
    WriteLog(g_exit_stage == TExitStage::kConfirming ? "退出提示已打开，关闭请求不再询问"
                                                     : "程序正在退出，关闭请求已忽略");
    return false;
  }
  if (g_exit_agreed) return true;
  const TShutdownHooks& h = ShutdownHooksOfApp();
  if (h.exit_check_started && h.exit_check_started()) return true;
  const TExitStageScope confirming(TExitStage::kConfirming);
  if (h.confirm_exit) return h.confirm_exit();
  TfrmQaAdClose confirm;
  const TCustomForm* const before = std::exchange(g_exit_question, &confirm);
  TModalResult answer = kMrNone;
  try {
    answer = confirm.ShowModal();
  } catch (...) {
    g_exit_question = before;
    throw;
  }
  g_exit_question = before;
  return answer == kMrOk;
}

void ShutdownCloseAgreed(const std::function<void()>& close) {
  if (!close) return;
  const bool before = std::exchange(g_exit_agreed, true);
  try {
    close();
  } catch (...) {
    g_exit_agreed = before;
    throw;
  }
  g_exit_agreed = before;
}

namespace {

void CloseVisibleFormsBut(TCustomForm& main_form, const TCustomForm* kept) {
  TScreen* screen = main_form.Screen();
  if (screen == nullptr) return;
  std::vector<TCustomForm*> others;
  for (int i = 0; i < screen->FormCount(); ++i) {
    TCustomForm* f = screen->Forms(i);
    if (f != nullptr && f != &main_form && f != kept && f->Visible()) others.push_back(f);
  }
  for (TCustomForm* f : others) {
    try {
      f->Close();
    } catch (const std::exception& e) {
      WriteLog(std::string("窗口关闭出错：") + e.what());
    }
  }
}

}  // namespace

void CloseOtherVisibleForms(TCustomForm& main_form) { CloseVisibleFormsBut(main_form, nullptr); }

void CloseOtherVisibleFormsButTheExit(TCustomForm& main_form) {
  if (g_exit_stage == TExitStage::kClosing) return;
  CloseVisibleFormsBut(main_form, g_exit_question);
}

bool ShutdownFormClose(TCustomForm& main_form, TIniFile* ini) {
  // A close started from a modal window of this close (a request that
  // passed no query) does not run the sequence a second time.
  if (g_exit_stage == TExitStage::kClosing) return false;
  const TExitStageScope closing(TExitStage::kClosing);
  const TShutdownHooks& h = ShutdownHooksOfApp();
  // 1. The data-download item may hold the close back; it closes the window
  // again itself later.
  if (h.may_close_now && !h.may_close_now()) return false;
  // 2. No more deferred work.
  GetItemManagerYSCL().SetTimerActive(false);
  // 3. Wait for the save thread.
  if (h.save_thread_busy && h.save_thread_busy()) {
    if (h.show_wait_window) h.show_wait_window();
    else {
      TfrmInfo_DS wait(h.save_thread_busy);
      (void)wait.ShowModal();
    }
  }
  // 4. The workers end.
  ProgramStopEvent().Set();
  // 5. The window placement.
  if (ini == nullptr) ini = MainIniFile();
  try {
    if (ini != nullptr) {
      const TWindowState state = main_form.WindowState();
      const int code = state == TWindowState::kMinimized ? 1 : state == TWindowState::kMaximized ? 2 : 0;
      ini->WriteInteger("Setting", "WindowState", code);
      if (code == 0) {
        ini->WriteInteger("Setting", "top", main_form.Top());
        ini->WriteInteger("Setting", "left", main_form.Left());
        ini->WriteInteger("Setting", "width", main_form.Width());
        ini->WriteInteger("Setting", "height", main_form.Height());
      }
    }
  } catch (const EIniFileException& e) {
    WriteLog(std::string("窗口位置不能保存：") + e.what());
  }
  // 6. A stock without a name makes the stored list date stale, so the next
  // login asks for the whole list again.
  if (AnyStockWithoutName()) GetSysConfig().GetQT().SetGPDMXZRQ(0);
  // With no stock loaded (an unreadable list) the file is left as it is
  // rather than replaced by an empty one.
  if (GetStockManager().Count() > 0 && !GetStockManager().SaveStockCodeFile(ProgramPath("StockCode.dat"))) {
    WriteLog("StockCode.dat 不能保存");
  }
  // 7. The tool-bar layout.
  if (h.save_tool_bars && ini != nullptr) {
    try {
      h.save_tool_bars(*ini);
    } catch (const std::exception& e) {
      WriteLog(std::string("工具栏不能保存：") + e.what());
    }
  }
  // 8. The other visible forms close.
  CloseOtherVisibleForms(main_form);
  // 9. The exit picture.
  main_form.SetVisible(false);
  if (h.show_exit_picture) h.show_exit_picture();
  return true;
}

bool ShutdownFormDestroy() {
  const TShutdownHooks& h = ShutdownHooksOfApp();
  if (h.free_views) h.free_views();
  if (!h.update_ready || !h.update_ready()) return false;
  const std::string staged = FindCaseInsensitive(ProgramDir(), kStagedProgramName);
  if (staged.empty() || !FileExists(staged)) {
    WriteLog(std::string(kStagedProgramName) + " 不存在");
    return false;
  }
  // Started from the checked bytes only (written back in place first).
  if (StartCheckedProgram(staged, {}) < 0) {
    WriteLog(std::string(kStagedProgramName) + " 未通过校验或不能启动");
    return false;
  }
  return true;
}

}  // namespace qa::app

// The hook slots of this file (see core/HookCensus.h).
namespace qa::app {
namespace {
[[maybe_unused]] const bool kHookSlotsOfShutdown = RegisterHookSlots({
    {"ShutdownHooks.exit_check_started", THookOwner::kStartUp, +[] { return static_cast<bool>(ShutdownHooksOfApp().exit_check_started); }, ""},
    {"ShutdownHooks.confirm_exit", THookOwner::kOverride, +[] { return static_cast<bool>(ShutdownHooksOfApp().confirm_exit); }, ""},
    {"ShutdownHooks.may_close_now", THookOwner::kStartUp, +[] { return static_cast<bool>(ShutdownHooksOfApp().may_close_now); }, ""},
    {"ShutdownHooks.show_wait_window", THookOwner::kStartUp, +[] { return static_cast<bool>(ShutdownHooksOfApp().show_wait_window); }, ""},
    {"ShutdownHooks.save_tool_bars", THookOwner::kMainWindow, +[] { return static_cast<bool>(ShutdownHooksOfApp().save_tool_bars); }, ""},
    {"ShutdownHooks.show_exit_picture", THookOwner::kStartUp, +[] { return static_cast<bool>(ShutdownHooksOfApp().show_exit_picture); }, ""},
    {"ShutdownHooks.update_ready", THookOwner::kStartUp, +[] { return static_cast<bool>(ShutdownHooksOfApp().update_ready); }, ""},
    {"ShutdownHooks.free_views", THookOwner::kOverride, +[] { return static_cast<bool>(ShutdownHooksOfApp().free_views); }, ""},
    {"ShutdownHooks.save_thread_busy", THookOwner::kMainWindow, +[] { return static_cast<bool>(ShutdownHooksOfApp().save_thread_busy); }, ""},
});
}  // namespace
}  // namespace qa::app
