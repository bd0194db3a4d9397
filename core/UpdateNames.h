// The names the main program and its updater share: the program files, the
// staged copies a download leaves beside them, the updater's settings file
// and version key, the argument that asks the updater for a software update,
// and how the updater asks a running main program to close.
#pragma once

#include <cstdint>

namespace qa {

inline constexpr const char* kMainProgramFile = "QaStock.exe";
// A downloaded main program waiting to take the place of "QaStock.exe".
inline constexpr const char* kStagedMainProgramFile = "QaStock$.exe";
inline constexpr const char* kUpdaterProgramFile = "QaUpdate.exe";
// A downloaded updater waiting to take the place of "QaUpdate.exe".
inline constexpr const char* kStagedUpdaterProgramFile = "QaUpdate$.exe";
// A detached signature of a downloaded program: "<file>" + this.
inline constexpr const char* kSignatureSuffix = ".sig";

// The updater's settings: [Setting] "Version" is the updater's version.
inline constexpr const char* kUpdaterIniFile = "QaUpdate.ini";
inline constexpr const char* kUpdaterIniSection = "Setting";
inline constexpr const char* kUpdaterVersionKey = "Version";
// The main program starts the updater with this argument for a software
// update, or with none.
inline constexpr const char* kUpdateSoftwareArgument = "UpdateSoftware";
// The main program adds this argument when it ends for the updater it
// starts (the user's Yes): an update that does not install starts the main
// program again. It does not count as a request for a software update.
inline constexpr const char* kMainEndedArgument = "MainEnded";

// The updater finds the running main program by its top-level window, whose
// title is exactly this (trailing blank included), and closes it with the
// close message (as the user's own close does).
inline constexpr const char* kMainProgramWindowTitle = "澜岳丰盈大趋势炒股软件 V1.0 2026 ";
inline constexpr uint32_t kMainProgramCloseMessage = 0x0010;  // the window-close request

// One running main program per program folder: it holds the lock file while
// it runs and listens for close requests on the socket beside it.
inline constexpr const char* kInstanceLockFileName = "QA_STOCKCLIENT_EXE";
inline constexpr const char* kCloseRequestSocketName = "QA_STOCKCLIENT_EXE.sock";
// One updater per program folder holds this lock file while it runs.
inline constexpr const char* kUpdaterLockFileName = "QaUpdate.lock";
// The card room's single-run lock and the socket a second start asks the
// running one to come forward on.
inline constexpr const char* kCardRoomLockFileName = "KuoClient.lock";
inline constexpr const char* kCardRoomActivateSocketName = "KuoClient.sock";

}  // namespace qa
