// Putting a downloaded updater in place. The updater cannot write over its
// own running file, so a new one waits beside it as "QaUpdate$.exe" with its
// signature "QaUpdate$.exe.sig". Two processes then try to put it in place:
// the copy itself, started under that name at the end of the update, and the
// main program, which the update starts at the same time and which makes the
// same swap at its start. Whichever comes first swaps, under an exclusive
// lock on the program folder; the other finds the staged file gone and has
// nothing left to do, which is no failure.
//
// Any thread; the lock is between processes (flock).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace qa {

// Checks a program file before it is put in place: reads path once; true
// when those bytes pass (bytes then hold exactly them).
using TProgramFileCheck = std::function<bool(const std::string& path, std::string& bytes)>;

enum class TUpdaterSwap : uint8_t {
  kSwapped,        // "QaUpdate.exe" and its signature are the staged ones now
  kNothingStaged,  // no staged updater (none came, or the other process swapped it)
  kRefused,        // the staged updater failed the check: both files left as they are
  kFailed,         // it could not be written (or the folder not locked): the staged files kept
};

// Moves "QaUpdate$.exe" (any letter case) of folder over "QaUpdate.exe"
// (mode 0755) and "QaUpdate$.exe.sig" over "QaUpdate.exe.sig", each replaced
// atomically, when check passes (an unset check passes nothing); the staged
// files are removed only after both are in place. error: why, for kRefused
// and kFailed.
TUpdaterSwap SwapStagedUpdater(const std::string& folder, const TProgramFileCheck& check,
                               std::string* error = nullptr);

// The first half of InstallFileBytes: bytes written and synced to a
// temporary file beside path (temp gets its name), so that several files
// can be put in place together by renames that do not fail for want of
// room. False with the system's cause in why (its text, no path) (the target untouched, no
// temporary left) when it cannot be written or path is a folder.
[[nodiscard]] bool PrepareFileBytes(const std::string& path, std::string_view bytes, uint32_t mode, std::string* temp,
                                    std::string* why = nullptr);

// bytes to path through a temporary file beside it, synced and renamed into
// place, with mode; the target is unchanged on failure.
[[nodiscard]] bool InstallFileBytes(const std::string& path, std::string_view bytes, uint32_t mode);

}  // namespace qa
