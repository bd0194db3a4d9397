// The self-update hand-off at program start: a downloaded updater is moved
// into place, and a downloaded copy of the program (started by the updater
// under another name) puts itself in place of "QaStock.exe", starts it and
// ends. A staged program is moved into place and started only when the
// staged-program check passes; without a registered check never.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/UpdateNames.h"

namespace qa::app {

inline constexpr const char* kMainProgramName = kMainProgramFile;
inline constexpr const char* kStagedProgramName = kStagedMainProgramFile;
inline constexpr const char* kUpdaterName = kUpdaterProgramFile;
inline constexpr const char* kStagedUpdaterName = kStagedUpdaterProgramFile;

// Checks a program file before it is put in place or started (the update's
// signature check registers it): reads path once; true when those bytes
// pass, and bytes then hold exactly them. What is installed or started is
// always these bytes, never the file read again. Unset: nothing passes.
using TStagedProgramCheck = std::function<bool(const std::string& path, std::string& bytes)>;
void SetStagedProgramCheck(TStagedProgramCheck check);
const TStagedProgramCheck& StagedProgramCheck();

// Puts bytes at `to`: a temporary file beside it (mode 0755), synced and
// renamed into place. On failure the target is unchanged.
bool InstallProgramBytes(std::string_view bytes, const std::string& to);

// Starts the program at path by argument vector only when it passes the
// check: the checked bytes are first written back in its place, so a file
// swapped after the check is never the one started. A pid, or -1 (logged)
// when refused or not started; why then gets one of the texts below.
using TProgramStarter = std::function<int(const std::string& program, const std::vector<std::string>& args)>;
int StartCheckedProgram(const std::string& path, const std::vector<std::string>& args,
                        const TProgramStarter& start = {}, std::string* why = nullptr);
inline constexpr const char* kProgramMissing = "不存在";
inline constexpr const char* kProgramNotVerified = "没有通过签名校验";
inline constexpr const char* kProgramNotWritable = "不能写入";
inline constexpr const char* kProgramNotStarted = "不能启动";

// What the hand-off needs of the system (tests pass fakes).
struct TUpdateRestartEnv {
  std::string program_dir;  // the executable's folder (also the current folder)
  std::string own_name;     // the executable's own file name
  // Starts the program by argument vector; a pid >= 0 or -1.
  std::function<int(const std::string& program, const std::vector<std::string>& args)> start;
  std::function<void(int64_t ms)> wait;
  std::function<void(const std::string& text, const std::string& caption)> error_box;
};
// The running process: the program folder, ProgramFileName, StartProgram,
// the clock's wait and the message box.
TUpdateRestartEnv SystemUpdateRestartEnv(const std::string& own_name);

// Moves "QaUpdate$.exe" (any letter case) and its signature over
// "QaUpdate.exe" and "QaUpdate.exe.sig" (SwapStagedUpdater of
// core/UpdaterSwap.h) when it passes the check; the staged files are deleted
// only after a good move. A failed or refused move leaves them (logged). The
// staged updater may have swapped itself already: nothing to do then. True
// when a file was moved.
bool SwapUpdaterFile(const TUpdateRestartEnv& env);

// False: this process handed over (or could not) and must end at once.
bool CheckUpdateRestart(const TUpdateRestartEnv& env);

}  // namespace qa::app
