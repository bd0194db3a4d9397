// The self-update hand-off at start, on fake files and a fake launcher.
#include "app/UpdateRestart.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/Files.h"
#include "tests/support/TempDir.h"

namespace qa::app {
namespace {

int Mode(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
}

TEST(UpdateRestartTest, HandsOverOnlyFromAStagedCopyThatPassesTheCheck) {
  struct Case {
    const char* own;
    bool staged_updater;
    bool check_passes;
    bool go_on;            // CheckUpdateRestart's result
    bool started;          // "QaStock.exe" started by argument vector
    const char* program;   // "QaStock.exe" afterwards
    const char* updater;   // "QaUpdate.exe" afterwards
  } cases[] = {
      {"QaStock.exe", false, true, true, false, "old", "old-up"},
      {"QaStock.exe", true, true, true, false, "old", "new-up"},
      {"QaStock.exe", true, false, true, false, "old", "old-up"},
      {"qastock.exe", false, true, true, false, "old", "old-up"},
      {"qastock.exe", true, true, true, false, "old", "new-up"},
      {"QaStock$.exe", false, true, false, true, "new", "old-up"},
      {"QaStock$.exe", true, true, false, true, "new", "new-up"},
      {"QaStock$.exe", true, false, false, false, "old", "old-up"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.own) + (c.staged_updater ? " +QaUpdate$" : "") + (c.check_passes ? "" : " unchecked"));
    test::TempDir dir{true};
    dir.Write("QaStock.exe", "old");
    dir.Write("QaUpdate.exe", "old-up");
    dir.Write("QaUpdate.exe.sig", "old-up-sig");
    dir.Write("QaStock.tmp", "tmp");
    if (c.staged_updater) {
      dir.Write("QaUpdate$.exe", "new-up");
      dir.Write("QaUpdate$.exe.sig", "new-up-sig");
    }
    // The copy the updater downloaded; the main name's runs find it left over.
    dir.Write("QaStock$.exe", "new");
    if (std::string(c.own) == "qastock.exe") dir.Write("qastock.exe", "old");

    std::vector<std::string> started;
    int64_t waited = 0;
    std::vector<std::string> boxes;
    TUpdateRestartEnv env;
    env.program_dir = dir.path();
    env.own_name = c.own;
    env.start = [&](const std::string& program, const std::vector<std::string>& args) {
      EXPECT_TRUE(args.empty());
      started.push_back(program);
      return 42;
    };
    env.wait = [&](int64_t ms) { waited += ms; };
    env.error_box = [&](const std::string& text, const std::string&) { boxes.push_back(text); };
    SetStagedProgramCheck(
        [&](const std::string& path, std::string& bytes) { return ReadWholeFile(path, bytes) && c.check_passes; });

    EXPECT_EQ(CheckUpdateRestart(env), c.go_on);
    EXPECT_EQ(started, c.started ? std::vector<std::string>{dir.Sub("QaStock.exe")} : std::vector<std::string>{});
    EXPECT_EQ(dir.Read("QaStock.exe"), c.program);
    EXPECT_EQ(dir.Read("QaUpdate.exe"), c.updater);
    // The signature goes with its updater: never a new one beside an old one.
    EXPECT_EQ(dir.Read("QaUpdate.exe.sig"), std::string(c.updater) == "new-up" ? "new-up-sig" : "old-up-sig");
    EXPECT_EQ(FileExists(dir.Sub("QaUpdate$.exe.sig")), c.staged_updater && !c.check_passes);
    EXPECT_FALSE(FileExists(dir.Sub("QaStock.tmp")));
    // A moved updater's staged file goes; a refused one stays.
    EXPECT_EQ(FileExists(dir.Sub("QaUpdate$.exe")), c.staged_updater && !c.check_passes);
    // The main program removes the staged copy; the staged copy keeps itself.
    EXPECT_EQ(FileExists(dir.Sub("QaStock$.exe")), !c.go_on);
    EXPECT_EQ(waited, c.go_on ? 0 : 2000);
    if (c.started) {
      EXPECT_EQ(Mode(dir.Sub("QaStock.exe")), 0755);
    }
    EXPECT_TRUE(boxes.empty());
  }
  SetStagedProgramCheck({});
}

// Without a registered check nothing staged is put in place or started; a
// copy that cannot be put in place shows the failure box and starts nothing.
TEST(UpdateRestartTest, RefusesUncheckedFilesAndReportsAFailedCopy) {
  test::TempDir dir{true};
  dir.Write("QaStock$.exe", "new");
  dir.Write("QaUpdate$.exe", "new-up");
  std::vector<std::string> started, boxes;
  TUpdateRestartEnv env;
  env.program_dir = dir.path();
  env.own_name = "QaStock$.exe";
  env.start = [&](const std::string& p, const std::vector<std::string>&) {
    started.push_back(p);
    return 1;
  };
  env.error_box = [&](const std::string& text, const std::string& caption) { boxes.push_back(caption + text); };
  SetStagedProgramCheck({});
  EXPECT_FALSE(CheckUpdateRestart(env));
  EXPECT_TRUE(started.empty());
  EXPECT_FALSE(FileExists(dir.Sub("QaStock.exe")));
  EXPECT_FALSE(FileExists(dir.Sub("QaUpdate.exe")));

  // Checked, but the folder holds a directory where the program belongs.
  SetStagedProgramCheck([](const std::string& path, std::string& bytes) { return ReadWholeFile(path, bytes); });
  ASSERT_TRUE(ForceDirectories(dir.Sub("QaStock.exe")));
  EXPECT_FALSE(CheckUpdateRestart(env));
  EXPECT_TRUE(started.empty());
  EXPECT_EQ(boxes, std::vector<std::string>{"升级错误升级失败，请重启计算机后重新升级或直接从网上升级。"});
  SetStagedProgramCheck({});
}

// A file swapped right after its check (another process writes the folder)
// is never what is installed or started: the checked bytes are.
TEST(UpdateRestartTest, AFileSwappedAfterItsCheckIsNeverInstalledOrStarted) {
  test::TempDir dir{true};
  // The check passes the good bytes, then the file is swapped at once.
  SetStagedProgramCheck([&](const std::string& path, std::string& bytes) {
    if (!ReadWholeFile(path, bytes) || bytes.rfind("good", 0) != 0) return false;
    dir.Write(ExtractFileName(path), "evil");
    return true;
  });
  std::vector<std::string> started;
  TUpdateRestartEnv env;
  env.program_dir = dir.path();
  env.start = [&](const std::string& program, const std::vector<std::string>&) {
    started.push_back(program + "=" + dir.Read(ExtractFileName(program)));
    return 7;
  };
  env.wait = [](int64_t) {};

  // The updater swapped at start-up.
  dir.Write("QaUpdate.exe", "old-up");
  dir.Write("QaUpdate$.exe", "good-up");
  ASSERT_TRUE(SwapUpdaterFile(env));
  EXPECT_EQ(dir.Read("QaUpdate.exe"), "good-up");

  // A downloaded copy putting itself in place of the program.
  dir.Write("QaStock.exe", "old");
  dir.Write("QaStock$.exe", "good-new");
  env.own_name = "QaStock$.exe";
  EXPECT_FALSE(CheckUpdateRestart(env));
  EXPECT_EQ(dir.Read("QaStock.exe"), "good-new");
  EXPECT_EQ(started, std::vector<std::string>{dir.Sub("QaStock.exe") + "=good-new"});

  // A program started after its check (the staged program at the end, the
  // updater from the menu).
  started.clear();
  dir.Write("QaUpdate.exe", "good-up");
  EXPECT_EQ(StartCheckedProgram(dir.Sub("QaUpdate.exe"), {"UpdateSoftware"}, env.start), 7);
  EXPECT_EQ(started, std::vector<std::string>{dir.Sub("QaUpdate.exe") + "=good-up"});
  EXPECT_EQ(Mode(dir.Sub("QaUpdate.exe")), 0755);
  // One that does not pass is not started, and left as it is.
  started.clear();
  dir.Write("QaUpdate.exe", "unsigned");
  EXPECT_EQ(StartCheckedProgram(dir.Sub("QaUpdate.exe"), {}, env.start), -1);
  EXPECT_TRUE(started.empty());
  EXPECT_EQ(dir.Read("QaUpdate.exe"), "unsigned");
  SetStagedProgramCheck({});
}

}  // namespace
}  // namespace qa::app
