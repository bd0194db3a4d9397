/*
 * Puts checked program files in place at start-up and starts them, working from memory: the
 * registered check fills a buffer, and that buffer, not the path, is what gets written.
 * CheckUpdateRestart drives the sequence: it swaps a staged updater first, then either lets the
 * main program go on or installs this copy as the main program and ends. The check sits in one
 * process-wide slot, and while the slot is empty each file is refused.
 */
#include "app/UpdateRestart.h"

#include <string>
#include <utility>

#include "core/Log.h"
#include "core/UpdaterSwap.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Process.h"
#include "platform/Text.h"
#include "platform/gfx/Dialogs.h"
#include "core/HookCensus.h"

namespace qa::app {
namespace {

constexpr const char* kUpdateFailed = "升级失败，请重启计算机后重新升级或直接从网上升级。";
constexpr const char* kUpdateFailedCaption = "升级错误";

// A function-local static is built on first call, so the slot can be used from other static
// initialisers whatever their order.
TStagedProgramCheck& Check() {
  static TStagedProgramCheck check;
  return check;
}

// Reads and checks path once; bytes then hold what passed.
bool Verified(const std::string& path, std::string& bytes) {
  bytes.clear();
  if (Check() && Check()(path, bytes)) return true;
  // The check may have filled bytes before refusing; clearing them keeps refused content from
  // reaching an install.
  bytes.clear();
  WriteLog("未通过校验的升级程序不启用：" + ExtractFileName(path));
  return false;
}

}  // namespace

void SetStagedProgramCheck(TStagedProgramCheck check) { Check() = std::move(check); }
const TStagedProgramCheck& StagedProgramCheck() { return Check(); }

bool InstallProgramBytes(std::string_view bytes, const std::string& to) {
  return !to.empty() && InstallFileBytes(to, bytes, 0755);
}

int StartCheckedProgram(const std::string& path, const std::vector<std::string>& args, const TProgramStarter& start,
                        std::string* why) {
  auto refuse = [why](const char* text) {
    if (why) *why = text;
    return -1;
  };
  std::string bytes;
  if (path.empty() || !FileExists(path)) return refuse(kProgramMissing);
  if (!Verified(path, bytes)) return refuse(kProgramNotVerified);
  if (!InstallProgramBytes(bytes, path)) {
    WriteLog("升级程序不能写入：" + ExtractFileName(path));
    return refuse(kProgramNotWritable);
  }
  // Only a negative result counts as a failure. On success why is left untouched.
  const int pid = start ? start(path, args) : StartProgram(path, args);
  if (pid < 0) {
    WriteLog(ExtractFileName(path) + " 不能启动");
    return refuse(kProgramNotStarted);
  }
  return pid;
}

TUpdateRestartEnv SystemUpdateRestartEnv(const std::string& own_name) {
  TUpdateRestartEnv env;
  env.program_dir = ProgramDir();
  env.own_name = own_name;
  env.start = [](const std::string& program, const std::vector<std::string>& args) {
    return StartProgram(program, args);
  };
  env.wait = [](int64_t ms) { GetClock().SleepMs(ms); };
  env.error_box = [](const std::string& text, const std::string& caption) {
    (void)MessageBox(text, caption, kMbOk | kMbIconError);
  };
  return env;
}

bool SwapUpdaterFile(const TUpdateRestartEnv& env) {
  // The staged updater, started at the end of the update, makes the same
  // swap: whichever of the two comes first does it.
  std::string why;
  const TUpdaterSwap swap = SwapStagedUpdater(env.program_dir, Verified, &why);
  if (swap == TUpdaterSwap::kFailed) WriteLog(std::string("升级程序替换失败：") + kUpdaterName + " " + why);
  return swap == TUpdaterSwap::kSwapped;
}

// The swap's result is dropped on purpose: a failed updater swap is logged but does not keep the
// program from starting.
bool CheckUpdateRestart(const TUpdateRestartEnv& env) {
  (void)SwapUpdaterFile(env);
  (void)DeleteFileAt(FindCaseInsensitive(env.program_dir, "QaStock.tmp"));
  // Only the main program deletes the staged copy. Under another name this process still needs its
  // own file, which is read below as the bytes to install.
  if (SameText(env.own_name, kMainProgramName)) {
    (void)DeleteFileAt(FindCaseInsensitive(env.program_dir, kStagedProgramName));
    return true;
  }
  // A downloaded copy: let the copy that started it end first.
  if (env.wait) env.wait(2000);
  const std::string own = JoinPath(env.program_dir, env.own_name);
  std::string bytes;
  if (!Verified(own, bytes)) return false;
  const std::string target = FindCaseInsensitive(env.program_dir, kMainProgramName);
  // Install and start must both succeed; if either fails, control falls through to the log and the
  // error box. The result is false both ways, because this copy must not go on running.
  if (InstallProgramBytes(bytes, target) && env.start && env.start(target, {}) >= 0) return false;
  WriteLog(kUpdateFailed);
  if (env.error_box) env.error_box(kUpdateFailed, kUpdateFailedCaption);
  return false;
}

}  // namespace qa::app

// The hook slots of this file (see core/HookCensus.h).
namespace qa::app {
namespace {
[[maybe_unused]] const bool kHookSlotsOfUpdateRestart = RegisterHookSlots({
    {"StagedProgramCheck", THookOwner::kStartUp, +[] { return static_cast<bool>(Check()); }, ""},
});
}  // namespace
}  // namespace qa::app
