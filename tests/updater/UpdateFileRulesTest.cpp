// What an update may write (core/UpdateFileRules.h), what the updater checks
// before it installs (NeedsSignature), and the swap of a downloaded updater
// that two processes race for (core/UpdaterSwap.h).
#include "core/UpdateFileRules.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <thread>
#include <vector>

#include "core/UpdaterSwap.h"
#include "platform/Files.h"
#include "tests/support/TempDir.h"
#include "updater/UpdaterGlobals.h"

namespace qa::updater {
namespace {

using test::TempDir;

TEST(UpdateFileRulesTest, TheUsersSettingsKeyFileAndTheProgramsLocksAreNeverAnUpdatesToReplace) {
  struct Case {
    const char* name;
    bool protected_name;
  };
  const Case cases[] = {
      {"QaStock.ini", true},         {"qastock.INI", true},        {" QaStockDefault.ini ", true},
      {"QASTOCKDEFAULT.INI", true},  {"QaUpdate.ini", true},       {"qaupdate.Ini", true},
      {"QaStock.key", true},         {"QAStock.KEY", true},
      // The files by which the programs know each other: single-run locks,
      // their sockets, the hand-over copies and their signatures.
      {"QaUpdate.lock", true},       {"qaupdate.LOCK", true},      {"QA_STOCKCLIENT_EXE", true},
      {"qa_stockclient_exe.sock", true}, {"KuoClient.lock", true}, {"KuoClient.sock", true},
      {"QaUpdate$.exe", true},       {"QaUpdate$.exe.sig", true},  {"qastock$.EXE", true},
      {"QaStock$.exe.SIG", true},
      // Not the program folder's settings: other files that merely look alike.
      {"Voice/QaStock.ini", false},  {"QaStock.ini.txt", false},   {"QaStock.ini.sig", false},
      {"Help.txt", false},           {"QaStock.exe", false},       {"QaUpdate.Exe", false},
      {"QaUpdate.lock.txt", false},  {"Voice/QaUpdate.lock", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsProtectedSettingsName(c.name), c.protected_name) << c.name;
}

TEST(UpdateFileRulesTest, ProgramsLibrariesOfAnyVersionScriptsAndRunnableBytesNeedASignature) {
  struct Case {
    const char* name;
    std::string bytes;
    bool needs;
  };
  const std::vector<Case> cases = {
      {"QaStock.exe", "", true},
      {"KuoClient.EXE", "", true},
      {"libQaDywq.SO", "", true},
      {"Qadywq.dll", "", true},
      {"libx.so.1", "", true},
      {"lib/libx.so.1.2.3", "", true},
      {"LIBX.SO.12", "", true},
      {"run.sh", "", true},
      {"Tools/Start.SH", "", true},
      // Runnable bytes under any name.
      {"tool", "\x7f" "ELF\x02\x01", true},
      {"Help.txt", "#!/bin/sh\necho help\n", true},
      {"data.bin", "#!", true},
      // Plain data, including names that only contain a library's ending.
      {"Voice/alert.wav", "RIFF", false},
      {"Help.txt", "帮助 #! ELF", false},
      {"notes.so.txt", "", false},
      {"libx.so.", "", false},
      {"libx.so.1a", "", false},
      {"x.sig", "", false},
      {"shell.sha", "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NeedsSignature(c.name, c.bytes), c.needs) << c.name << " with " << c.bytes.size() << " bytes";
    EXPECT_EQ(IsProgramFileName(c.name) || IsExecutableContent(c.bytes), c.needs) << c.name;
  }
}

int Mode(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
}

bool ReadsAll(const std::string& path, std::string& bytes) { return ReadWholeFile(path, bytes); }

// The updater's own copy (started as "QaUpdate$.exe") and the main program's
// start both swap it at once: one does, the other finds nothing left, and
// the folder ends with the new updater beside its own signature.
TEST(UpdaterSwapTest, OfTwoProcessesRacingOneSwapsAndTheOtherFindsNothingLeft) {
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    TempDir dir;
    dir.Write("QaUpdate.exe", "old updater");
    dir.Write("QaUpdate.exe.sig", "old sig");
    dir.Write("QaUpdate$.exe", "new updater");
    dir.Write("QaUpdate$.exe.sig", "new sig");
    TUpdaterSwap a = TUpdaterSwap::kFailed, b = TUpdaterSwap::kFailed;
    std::thread other([&] { a = SwapStagedUpdater(dir.path(), ReadsAll); });
    b = SwapStagedUpdater(dir.path(), ReadsAll);
    other.join();
    EXPECT_TRUE((a == TUpdaterSwap::kSwapped) != (b == TUpdaterSwap::kSwapped)) << int(a) << " " << int(b);
    EXPECT_TRUE(a == TUpdaterSwap::kNothingStaged || b == TUpdaterSwap::kNothingStaged);
    EXPECT_EQ(dir.Read("QaUpdate.exe"), "new updater");
    EXPECT_EQ(dir.Read("QaUpdate.exe.sig"), "new sig");
    EXPECT_EQ(Mode(dir.Sub("QaUpdate.exe")), 0755);
    EXPECT_FALSE(FileExists(dir.Sub("QaUpdate$.exe")));
    EXPECT_FALSE(FileExists(dir.Sub("QaUpdate$.exe.sig")));
  }
}

TEST(UpdaterSwapTest, AnUpdaterThatIsRefusedOrCannotBeWrittenStaysStagedAndTheOldOneStays) {
  struct Case {
    const char* what;
    bool check_set;
    bool passes;
    bool blocked;  // a folder holds the name "QaUpdate.exe"
    TUpdaterSwap result;
  };
  const Case cases[] = {
      {"no check: nothing passes", false, true, false, TUpdaterSwap::kRefused},
      {"refused", true, false, false, TUpdaterSwap::kRefused},
      {"cannot be written", true, true, true, TUpdaterSwap::kFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    if (c.blocked) {
      ASSERT_TRUE(ForceDirectories(dir.Sub("QaUpdate.exe/x")));
    } else {
      dir.Write("QaUpdate.exe", "old updater");
    }
    dir.Write("qaupdate$.EXE", "new updater");
    dir.Write("qaupdate$.EXE.sig", "new sig");
    TProgramFileCheck check;
    if (c.check_set) {
      check = [&](const std::string& path, std::string& bytes) { return ReadWholeFile(path, bytes) && c.passes; };
    }
    std::string why;
    EXPECT_EQ(SwapStagedUpdater(dir.path(), check, &why), c.result);
    EXPECT_FALSE(why.empty());
    if (!c.blocked) {
      EXPECT_EQ(dir.Read("QaUpdate.exe"), "old updater");
    }
    EXPECT_EQ(dir.Read("qaupdate$.EXE"), "new updater");
    EXPECT_EQ(dir.Read("qaupdate$.EXE.sig"), "new sig");
  }
  TempDir empty;
  EXPECT_EQ(SwapStagedUpdater(empty.path(), ReadsAll), TUpdaterSwap::kNothingStaged);
}

}  // namespace
}  // namespace qa::updater
