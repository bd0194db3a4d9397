// QaUpdate.exe itself, headless ("--png"): the real run against the update
// test server (the demo's peer, as a program, with its fault modes) in a
// program folder of its own. What it prints (its log lines too), what it
// leaves in the folder, its exit code and the window it draws.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "platform/IniFile.h"
#include "platform/Loop.h"
#include "platform/SingleInstance.h"
#include "platform/gfx/Edits.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Screen.h"
#include "platform/gfx/StdControls.h"
#include "tests/live/LiveTools.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/TempDir.h"
#include "tests/support/UpdateServer.h"
#include "updater/UpdaterFrm.h"
#include "updater/UpdaterGlobals.h"
#include "core/VersionNote.h"

namespace qa::updater {
namespace {

constexpr const char* kNewVersion = "1.0.0.5";
constexpr int32_t kPackedNewVersion = 0x01000005;
constexpr const char* kOldMainProgram = "old main program";

class QaUpdateProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    prog_ = dir_.Sub("prog");
    const std::string served = dir_.Sub("served");
    ASSERT_TRUE(ForceDirectories(prog_));
    ASSERT_TRUE(ForceDirectories(JoinPath(served, "Voice")));
    // The new main program: any of our programs carries a version note, so
    // a copy of the updater stands in for it, stamped 1.0.0.5. The server
    // signs it with the tests' key.
    const std::string new_main = JoinPath(served, "QaStock2.exe");
    std::filesystem::copy_file(QA_QAUPDATE_EXE, new_main);
    TVersionParts parts{};
    ASSERT_TRUE(ParseDottedVersion(kNewVersion, parts));
    ASSERT_TRUE(StampVersionNote(new_main, parts));
    dir_.Write("served/Help.txt", "新版帮助");
    dir_.Write("served/Voice/demo.wav", "RIFF demo");
    ResetProgramFolder("QaUpdate.ini");
  }

  // The folder as the main program leaves it: an older main program and
  // the updater's record (under the spelling given) that the server's
  // version is already there (so a run without "UpdateSoftware" asks
  // whether to go on).
  void ResetProgramFolder(const std::string& version_file) {
    ::chmod(prog_.c_str(), 0755);
    std::filesystem::remove_all(prog_);
    ASSERT_TRUE(ForceDirectories(prog_));
    dir_.Write("prog/QaStock.exe", kOldMainProgram);
    dir_.Write("prog/" + version_file, "[Setting]\nVersion=" + std::to_string(kPackedNewVersion) + "\n");
  }

  // Starts the update test server on the files of served (below the test's
  // folder) with its fault arguments and writes the settings that name it;
  // update_lines go to [Update].
  void StartServer(const std::vector<std::string>& faults = {}, const std::string& update_lines = "",
                   const std::string& served = "served") {
    server_.reset();
    std::vector<std::string> argv{QA_UPDATE_SERVER_EXE, "--dir", dir_.Sub(served), "--version",
                                  std::to_string(kPackedNewVersion)};
    argv.insert(argv.end(), faults.begin(), faults.end());
    server_ = std::make_unique<test::Child>(argv, std::map<std::string, std::string>{});
    ASSERT_TRUE(server_->Started());
    // "port P udp U" once the files are read and signed.
    const std::string ports = server_->WaitLine("port ", 60000);
    ASSERT_FALSE(ports.empty()) << "the update test server did not start";
    int port = 0, udp = 0;
    ASSERT_EQ(std::sscanf(ports.c_str(), "port %d udp %d", &port, &udp), 2) << ports;
    dir_.Write("prog/QaStock.ini", "[Servers]\nServer0=升级站\nIP0=127.0.0.1\nPort0=" + std::to_string(port) +
                                       "\n[Update]\nPublicKey=" + test::UpdateTestPublicKeyHex() +
                                       "\nPingPort=" + std::to_string(udp) + "\n" + update_lines);
  }

  // One run of QaUpdate.exe in the folder: its exit code and what it printed
  // (standard output and its log lines on standard error, as they came).
  // read_only: the program folder cannot be written by the run (root runs
  // it without the right to override file modes).
  int Run(const std::vector<std::string>& args, std::string* out, bool read_only = false) {
    std::vector<std::string> argv{"/bin/sh", "-c", "exec \"$@\" 2>&1", "sh"};
    if (read_only) {
      EXPECT_EQ(::chmod(prog_.c_str(), 0555), 0);
      if (::geteuid() == 0) {
        argv.insert(argv.end(), {"setpriv", "--inh-caps=-dac_override", "--bounding-set=-dac_override", "--"});
      }
    }
    argv.push_back(QA_QAUPDATE_EXE);
    argv.insert(argv.end(), args.begin(), args.end());
    argv.insert(argv.end(), {"--png", dir_.Sub("steps.png")});
    test::Child run(argv, {{"QA_HOME", prog_}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""},
                           {"ASAN_OPTIONS", "detect_leaks=0"}});
    EXPECT_TRUE(run.Started());
    *out = run.ReadAll(120000);
    const int code = run.Wait(120000);
    ::chmod(prog_.c_str(), 0755);
    return code;
  }

  // The lines wanted, in this order among the lines printed; the first one
  // missing, or "" when all are there.
  static std::string MissingInOrder(const std::string& out, const std::vector<std::string>& want) {
    std::vector<std::string> lines;
    for (size_t from = 0; from < out.size();) {
      const size_t end = std::min(out.find('\n', from), out.size());
      lines.push_back(out.substr(from, end - from));
      from = end + 1;
    }
    auto at = lines.begin();
    for (const std::string& line : want) {
      at = std::find(at, lines.end(), line);
      if (at == lines.end()) return line;
      ++at;
    }
    return {};
  }

  // The window as the run lays it out, for the places of its controls in
  // the picture (the staging folder it makes goes to a folder of its own).
  struct TWindowModel {
    test::TempDir folder{true};
    MessageLoop loop;
    TScreen screen{1280, 800};
    TUpdaterGlobals globals{folder.path()};
    TMainFrm frm{&screen, loop, globals, TUpdaterEnv{}, false};
  };

  // Dark (enabled text) pixels of a control of the window in one band of
  // the picture.
  static int Ink(const TBitmap& png, int band, const TControl& c, const TMainFrm& frm) {
    const TPoint at = c.ClientOrigin();
    const TPoint origin = frm.ClientOrigin();
    int n = 0;
    for (int y = 0; y < c.Height(); ++y) {
      for (int x = 0; x < c.Width(); ++x) {
        const TColor p = png.Pixel(at.x - origin.x + x, band * frm.ClientHeight() + at.y - origin.y + y);
        if ((p & 0xFF) < 0x60 && ((p >> 8) & 0xFF) < 0x60 && ((p >> 16) & 0xFF) < 0x60) ++n;
      }
    }
    return n;
  }
  // Each band of the picture shows the steps reached[band] reached (the
  // first ones enabled, the others not yet).
  static void ExpectSteps(const TBitmap& png, const std::vector<int>& reached) {
    TWindowModel model;
    ASSERT_EQ(png.Width(), model.frm.ClientWidth());
    ASSERT_EQ(png.Height(), static_cast<int>(reached.size()) * model.frm.ClientHeight());
    for (size_t band = 0; band < reached.size(); ++band) {
      for (int step = 0; step < 4; ++step) {
        const int ink = Ink(png, static_cast<int>(band), *model.frm.StepLabel(step), model.frm);
        if (step < reached[band]) {
          EXPECT_GT(ink, 20) << "band " << band << ": step " << step << " reached";
        } else {
          EXPECT_EQ(ink, 0) << "band " << band << ": step " << step << " not reached";
        }
      }
    }
    const int last = static_cast<int>(reached.size()) - 1;
    EXPECT_GT(Ink(png, last, model.frm.Memo(), model.frm), Ink(png, 0, model.frm.Memo(), model.frm))
        << "the memo filled up";
  }

  test::TempDir dir_;
  std::string prog_;
  std::unique_ptr<test::Child> server_;
};

TEST_F(QaUpdateProgramTest, UpdateSoftwareInstallsTheFilesPrintsEveryStepAndDrawsEachStep) {
  StartServer();
  std::string out;
  ASSERT_EQ(Run({"UpdateSoftware"}, &out), 0) << out;

  const std::string version = std::to_string(kPackedNewVersion);
  const std::string success = std::string(kSuccess) + kNewVersion + "." + version;
  EXPECT_EQ(MissingInOrder(out, {"检测网络配置", "连接服务器 : 升级站  127.0.0.1", "获取版本信息", "1、新版本",
                                 "获取升级程序", "开始下载升级文件QaStock.exe文件", "下载QaStock.exe完成。", success,
                                 "QaUpdate.exe: box \"澜岳软件在线升级\": " + success + " [确定]",
                                 "QaUpdate.exe: headless, not started: " + JoinPath(prog_, "QaStock.exe"),
                                 "QaUpdate.exe: the window is in " + dir_.Sub("steps.png")}),
            "")
      << out;
  EXPECT_NE(out.find("\n下载Help.txt完成。\n"), std::string::npos) << out;
  EXPECT_EQ(out.find(kAlreadyNewest), std::string::npos) << "the main program's arguments after a Yes ask nothing";

  // The files in place, the new main program with its note, the versions
  // recorded, the staging folder gone.
  EXPECT_EQ(dir_.Read("prog/QaStock.exe"), dir_.Read("served/QaStock2.exe"));
  TVersionParts parts{};
  ASSERT_TRUE(ReadVersionNote(JoinPath(prog_, "QaStock.exe"), parts));
  EXPECT_EQ(DottedVersion(parts), kNewVersion);
  EXPECT_EQ(dir_.Read("prog/Help.txt"), "新版帮助");
  EXPECT_EQ(dir_.Read("prog/Voice/demo.wav"), "RIFF demo");
  EXPECT_FALSE(DirectoryExists(JoinPath(prog_, "Update")));
  TIniFile versions(JoinPath(prog_, "QaUpdate.ini"));
  EXPECT_EQ(versions.ReadInteger("Setting", "Version", 0), kPackedNewVersion);
  for (const char* name : {"QaStock2.exe", "QaStock2.exe.sig", "Help.txt", "Voice\\demo.wav"}) {
    EXPECT_EQ(versions.ReadInteger("Files", name, 0), kPackedNewVersion) << name;
  }
  // The demo's check reads the same note.
  test::Child note({QA_UPDATE_SERVER_EXE, "--note", JoinPath(prog_, "QaStock.exe")}, {});
  EXPECT_EQ(note.WaitLine(""), kNewVersion);
  EXPECT_EQ(note.Wait(30000), 0);

  // The picture: the window at each of the four steps and as it closed.
  TBitmap png;
  ASSERT_TRUE(png.LoadFromFile(dir_.Sub("steps.png")));
  ExpectSteps(png, {1, 2, 3, 4, 4});
}

TEST_F(QaUpdateProgramTest, WithoutArgumentsTheAlreadyNewestQuestionIsAnsweredNoAndNothingChanges) {
  StartServer();
  std::string out;
  EXPECT_EQ(Run({}, &out), 1) << out;
  EXPECT_EQ(MissingInOrder(out, {"检测网络配置", "连接服务器 : 升级站  127.0.0.1", kAlreadyNewest,
                                 std::string("QaUpdate.exe: box \"澜岳软件在线升级\": ") + kAlreadyNewest + " [否]",
                                 "QaUpdate.exe: the window is in " + dir_.Sub("steps.png")}),
            "")
      << out;
  EXPECT_EQ(out.find("获取升级程序"), std::string::npos) << out;
  EXPECT_EQ(out.find(kSuccess), std::string::npos) << out;
  EXPECT_EQ(dir_.Read("prog/QaStock.exe"), kOldMainProgram);
  EXPECT_FALSE(FileExists(JoinPath(prog_, "Help.txt")));
  TIniFile versions(JoinPath(prog_, "QaUpdate.ini"));
  EXPECT_TRUE(versions.ReadSectionValues("Files").empty());
  // Two steps reached, then the window as it closed.
  TBitmap png;
  ASSERT_TRUE(png.LoadFromFile(dir_.Sub("steps.png")));
  ExpectSteps(png, {1, 2, 2});
}

// What goes wrong in a run ends it with a word (a box's text, a log line)
// and an exit code, never a window that waits for good; the program folder
// keeps what it had unless the new files are in place. The version file is
// found under any letter case (an older build left "QaUpdate.Ini"): the
// recorded version is seen and the question asked.
TEST_F(QaUpdateProgramTest, EachFaultEndsTheRunWithAWordAndLosesNothing) {
  const std::string box = "QaUpdate.exe: box \"澜岳软件在线升级\": ";
  struct Case {
    const char* what;
    std::vector<std::string> faults;  // the update test server's
    std::string update_lines;         // more [Update] settings
    std::string version_file = "QaUpdate.ini";
    std::vector<std::string> args = {"UpdateSoftware"};
    bool read_only = false;           // the program folder cannot be written
    bool second = false;              // another updater holds the folder
    int exit = 1;
    std::vector<std::string> lines = {};   // printed, in this order
    std::vector<std::string> absent = {};  // never printed
    bool new_main = false;                 // the new QaStock.exe is in place afterwards
    bool lock_folder = false;              // a folder holds the lock file's name
  };
  const std::string prog = prog_;
  // Small files: what is checked here does not need a real program.
  dir_.Write("small/QaStock2.exe", "\x7f" "ELF the new main program");
  dir_.Write("small/Help.txt", "新版帮助");
  dir_.Write("small/Voice/demo.wav", "RIFF demo");
  const std::vector<Case> cases = {
      {"a file the server stalls in", {"--stall-in", "QaStock2.exe"}, "ReplyTimeoutMs=3000\n", "QaUpdate.ini",
       {"UpdateSoftware"}, false, false, 1,
       {"开始下载升级文件QaStock.exe文件", "QaUpdate: 升级失败:服务器3秒没有回应，正在等待文件QaStock.exe",
        box + kConnectionLost + " [确定]"},
       {"下载QaStock.exe完成。", kSuccess}},
      {"a reply under a name not asked for", {"--reply-name", "Help.txt=Other.txt"}, "", "QaUpdate.ini",
       {"UpdateSoftware"}, false, false, 1,
       {"QaUpdate: 升级失败:收到未请求的文件，已拒绝：Other.txt", kDownloadFailed, "Help.txt：服务器发来的文件名不符"},
       {kSuccess}, true},
      {"a program folder that cannot be written", {}, "", "QaUpdate.ini", {"UpdateSoftware"}, true, false, 1,
       {box + kFolderNotWritable + prog + " [确定]"}, {"检测网络配置"}},
      {"a second updater in the folder", {}, "", "QaUpdate.ini", {"UpdateSoftware"}, false, true, 1,
       {"QaUpdate: 升级程序已经在此目录运行，本次不再启动：" + prog, box + kAlreadyRunning + " [确定]"},
       {"检测网络配置", "QaUpdate.exe: the window is in"}},
      {"a lock that is a folder", {}, "", "QaUpdate.ini", {"UpdateSoftware"}, false, false, 1,
       {box + kLockUnusable + JoinPath(prog, "QaUpdate.lock") + ": Is a directory [确定]"},
       {"检测网络配置", "QaUpdate.exe: the window is in", "not started"}, false, true},
      {"a lock that is a folder, after the main program ended for the update", {}, "", "QaUpdate.ini",
       {"UpdateSoftware", "MainEnded"}, false, false, 1,
       {box + kLockUnusable + JoinPath(prog, "QaUpdate.lock") + ": Is a directory [确定]",
        "QaUpdate.exe: headless, not started: " + JoinPath(prog, "QaStock.exe")},
       {"检测网络配置", "QaUpdate.exe: the window is in"}, false, true},
      {"release notes in GBK", {"--notes", "本次更新：修正分时图的成交量"}, "", "QaUpdate.ini", {"UpdateSoftware"},
       false, false, 0, {"获取版本信息", "本次更新：修正分时图的成交量", "获取升级程序", std::string(kSuccess) + "0.0.0.0." + std::to_string(kPackedNewVersion)},
       {}, true},
      {"the version file as an older build spelled it", {}, "", "QaUpdate.Ini", {}, false, false, 1,
       {box + kAlreadyNewest + " [否]"}, {"获取升级程序"}},
      {"the version file in capitals", {}, "", "QAUPDATE.INI", {}, false, false, 1,
       {box + kAlreadyNewest + " [否]"}, {"获取升级程序"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetProgramFolder(c.version_file);
    StartServer(c.faults, c.update_lines, "small");
    // The first updater's work, which a second must leave alone.
    dir_.Write("prog/Update/Help.txt", "staged by the first");
    dir_.Write("prog/QaUpdate$.exe", "staged by the first");
    std::unique_ptr<TSingleInstanceLock> first;
    if (c.second) {
      first = std::make_unique<TSingleInstanceLock>(JoinPath(prog_, kUpdaterLockFile));
      ASSERT_TRUE(first->Owned());
    }
    if (c.lock_folder) {
      ASSERT_TRUE(ForceDirectories(JoinPath(prog_, "QaUpdate.lock/x")));
    }
    std::string out;
    EXPECT_EQ(Run(c.args, &out, c.read_only), c.exit) << out;
    EXPECT_EQ(MissingInOrder(out, c.lines), "") << out;
    for (const std::string& line : c.absent) EXPECT_EQ(out.find(line), std::string::npos) << line << "\n" << out;
    if (c.new_main) {
      EXPECT_EQ(dir_.Read("prog/QaStock.exe"), dir_.Read("small/QaStock2.exe"));
    } else {
      EXPECT_EQ(dir_.Read("prog/QaStock.exe"), kOldMainProgram);
    }
    if (c.second || c.lock_folder) {
      EXPECT_EQ(dir_.Read("prog/Update/Help.txt"), "staged by the first");
      EXPECT_EQ(dir_.Read("prog/QaUpdate$.exe"), "staged by the first");
    }
    // One version file, under the updater's spelling, holding the record.
    EXPECT_EQ(ListFiles(prog_, "qaupdate.ini"), std::vector<std::string>{"QaUpdate.ini"});
    EXPECT_EQ(TIniFile(JoinPath(prog_, "QaUpdate.ini")).ReadInteger("Setting", "Version", 0), kPackedNewVersion);
  }
}

}  // namespace
}  // namespace qa::updater
