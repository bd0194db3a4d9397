// QaUpdate.exe itself, headless ("--png"), against the update test server's
// fault modes: what a hostile or failed update leaves in the user's program
// folder (byte for byte), the one outcome it reports, the version it
// records, and that the main program closed for the update runs again. And a
// good update that also brings a new updater, which the new updater and the
// restarted main program then race to put in place.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/UpdateNames.h"
#include "core/UpdaterSwap.h"
#include "platform/Files.h"
#include "platform/IniFile.h"
#include "platform/Signature.h"
#include "tests/live/LiveTools.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/FakeMainProgram.h"
#include "tests/support/TempDir.h"
#include "tests/support/UpdateServer.h"
#include "updater/UpdaterFrm.h"
#include "updater/UpdaterGlobals.h"
#include "core/VersionNote.h"

namespace qa::updater {
namespace qa_update_outcome_test {

constexpr int32_t kOldVersion = 0x01000004;
constexpr int32_t kNewVersion = 0x01000005;
constexpr const char* kBoxLine = "QaUpdate.exe: box \"澜岳软件在线升级\": ";
constexpr const char* kNotStarted = "QaUpdate.exe: headless, not started: ";

std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

// A key that is not the user's: the one a hostile server signs with.
std::string ServerOwnKey() { return std::string(32, '\x5a'); }

// Every regular file under dir (relative names) with its bytes; the staging
// folder and the lock files of the running programs left out.
std::map<std::string, std::string> Contents(const std::string& dir, const std::string& rel = "") {
  std::map<std::string, std::string> out;
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return out;
  while (dirent* e = ::readdir(d)) {
    const std::string n = e->d_name;
    if (n == "." || n == ".." || (rel.empty() && (n == "Update" || n == kInstanceLockFileName || n == "QaUpdate.lock"))) {
      continue;
    }
    const std::string path = JoinPath(dir, n);
    const std::string name = rel.empty() ? n : rel + "/" + n;
    if (DirectoryExists(path)) {
      for (auto& [k, v] : Contents(path, name)) out[k] = v;
    } else if (FileExists(path)) {
      std::string bytes;
      EXPECT_TRUE(ReadWholeFile(path, bytes)) << path;
      out[name] = bytes;
    }
  }
  ::closedir(d);
  return out;
}

std::string Printed(const std::string& text) {
  std::string out = text;
  for (size_t at = out.find("\r\n"); at != std::string::npos; at = out.find("\r\n", at)) out.erase(at, 1);
  return out;
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class QaUpdateOutcomeTest : public ::testing::Test {
 protected:
  // The user's folder before the update: the old programs beside their
  // signatures, the settings, the password key and the installed version.
  void MakeProgramFolder(bool with_key) {
    prog_ = dir_.Sub("prog");
    std::filesystem::remove_all(prog_);
    ASSERT_TRUE(ForceDirectories(prog_));
    dir_.Write("prog/QaStock.exe", "\x7f" "ELF old main program");
    dir_.Write("prog/QaStock.exe.sig", "old main program's signature");
    dir_.Write("prog/QaUpdate.exe", "\x7f" "ELF old updater");
    dir_.Write("prog/QaUpdate.exe.sig", "old updater's signature");
    dir_.Write("prog/QaStockDefault.ini", "[Servers]\nServer0=用户站\n");
    dir_.Write("prog/QaStock.key", std::string("user's sealing key\0\x01", 20));
    dir_.Write("prog/QaUpdate.ini", "[Setting]\nVersion=" + std::to_string(kOldVersion) + "\n");
    dir_.Write("prog/QaStock.ini", "[Servers]\nServer0=升级站\nIP0=127.0.0.1\nPort0=" + std::to_string(port_) +
                                       "\n[Update]\n" +
                                       (with_key ? "PublicKey=" + test::UpdateTestPublicKeyHex() + "\n" : "") +
                                       "PingPort=" + std::to_string(udp_) + "\n[Login]\nPassword=sealed:abc\n");
  }

  // Serves the folder "served" with the fault arguments.
  void StartServer(const std::vector<std::string>& faults) {
    std::vector<std::string> argv{QA_UPDATE_SERVER_EXE, "--dir", dir_.Sub("served"), "--version",
                                  std::to_string(kNewVersion)};
    argv.insert(argv.end(), faults.begin(), faults.end());
    server_ = std::make_unique<test::Child>(argv, std::map<std::string, std::string>{});
    ASSERT_TRUE(server_->Started());
    const std::string ports = server_->WaitLine("port ", 60000);
    ASSERT_FALSE(ports.empty()) << "the update test server did not start";
    ASSERT_EQ(std::sscanf(ports.c_str(), "port %d udp %d", &port_, &udp_), 2) << ports;
  }

  // One run of the program at path (QaUpdate.exe or a copy) in the folder:
  // its exit code and what it printed.
  int Run(const std::string& program, const std::vector<std::string>& args, std::string* out) {
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    argv.insert(argv.end(), {"--png", dir_.Sub("run.png")});
    test::Child run(argv, {{"QA_HOME", prog_}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""},
                           {"ASAN_OPTIONS", "detect_leaks=0"}});
    EXPECT_TRUE(run.Started());
    *out = run.ReadAll(120000);
    return run.Wait(120000);
  }

  test::TempDir dir_;
  std::string prog_;
  int port_ = 0, udp_ = 0;
  std::unique_ptr<test::Child> server_;
};

// Each row: a hostile or broken update, on both roads to the updater: the
// updater closes the running main program, or the main program ended at
// the user's Yes and started the updater ("MainEnded"). The folder keeps
// every byte (the settings and the key, the old main program and its old
// signature), the run shows one box, the failure text naming the file and
// why, keeps the old version so that the update is offered again, and
// afterwards the main program runs: still, or started again.
TEST_F(QaUpdateOutcomeTest, AHostileOrBrokenUpdateChangesNothingAndTheMainProgramRunsAgainOnBothRoads) {
  const std::string hostile_main = "\x7f" "ELF hostile main program";
  struct Row {
    const char* what;
    std::map<std::string, std::string> served;
    std::vector<std::string> faults;
    bool with_key;
    std::string box;   // the one box's text
    bool install;      // the run reached the install (and so closed a running main program)
    std::function<void(const std::string& prog)> damage = {};  // the user's folder before the run
  };
  const std::vector<Row> rows = {
      {"the server's settings, key file and version file, and a program signed with the server's own key",
       {{"QaStock2.exe", hostile_main},
        {"QaStock2.exe.sig", Hex(SignEd25519(ServerOwnKey(), hostile_main))},
        {"QaStock.ini", "[Update]\nPublicKey=" + Ed25519PublicKeyHex(ServerOwnKey()) + "\n"},
        {"qastockdefault.INI", "[Servers]\nServer0=假站\n"},
        {"QAUPDATE.ini", "[Setting]\nVersion=2130706432\n"},
        {"QaStock.key", "server's key"}},
       {},
       true,
       std::string(kDownloadFailed) + "\r\nQaStock.exe：签名不符",
       true},
      {"the programs' locks and hand-over copies",
       {{"QaUpdate.lock", "server's lock"},
        {"QA_STOCKCLIENT_EXE", "server's lock"},
        {"QaUpdate$.exe", "\x7f" "ELF hostile updater"},
        {"QaStock2.exe", hostile_main},
        {"QaStock2.exe.sig", std::string(128, '0')}},
       {},
       true,
       std::string(kDownloadFailed) + "\r\nQaStock.exe：签名不符",
       true},
      {"a bad sum on the new main program",
       {{"QaStock2.exe", hostile_main}},
       {"--bad-sum", "QaStock2.exe"},
       true,
       std::string(kDownloadFailed) + "\r\nQaStock.exe：校验和错误",
       true},
      {"a bad signature",
       {{"QaStock2.exe", hostile_main}, {"QaStock2.exe.sig", std::string(128, '0')}},
       {},
       true,
       std::string(kDownloadFailed) + "\r\nQaStock.exe：签名不符",
       true},
      {"no signature",
       {{"QaStock2.exe", hostile_main}},
       {"--unsigned"},
       true,
       std::string(kDownloadFailed) + "\r\nQaStock.exe：没有签名",
       true},
      {"no public key in the user's settings",
       {{"QaStock2.exe", hostile_main}},
       {},
       false,
       std::string(kDownloadFailed) + "\r\nQaStock.exe：没有设置公钥，不能校验签名",
       true},
      {"a versioned library, a script and runnable bytes under a data name, none signed",
       {{"libquote.so.1", "\x7f" "ELF library"}, {"start.sh", "echo start\n"}, {"tool.dat", "#!/bin/sh\necho tool\n"}},
       {},
       true,
       std::string(kDownloadFailed) + "\r\nlibquote.so.1：没有签名\r\nstart.sh：没有签名\r\ntool.dat：没有签名",
       true},
      {"a good program whose signature cannot be written (a folder holds its name)",
       {{"QaStock2.exe", hostile_main}},
       {},
       true,
       std::string(kDownloadFailed) + "\r\nQaStock.exe.sig：不能写入：Is a directory",
       true,
       [](const std::string& prog) {
         ASSERT_TRUE(DeleteFileAt(JoinPath(prog, "QaStock.exe.sig")));
         ASSERT_TRUE(ForceDirectories(JoinPath(prog, "QaStock.exe.sig/kept")));
       }},
      {"the line breaks off in the new main program",
       {{"QaStock2.exe", hostile_main + std::string(4000, 'x')}},
       {"--cut-in", "QaStock2.exe"},
       true,
       kConnectionLost,
       false},
  };
  for (const bool main_ended : {false, true}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(row.what) + (main_ended ? ", the main program ended at the user's Yes"
                                                       : ", the updater closes the running main program"));
      std::filesystem::remove_all(dir_.Sub("served"));
      ASSERT_TRUE(ForceDirectories(dir_.Sub("served")));
      for (const auto& [name, bytes] : row.served) dir_.Write("served/" + name, bytes);
      StartServer(row.faults);
      MakeProgramFolder(row.with_key);
      if (row.damage) row.damage(prog_);
      std::unique_ptr<test::FakeMainProgram> main;
      if (!main_ended) {
        main = std::make_unique<test::FakeMainProgram>(prog_, false);
        ASSERT_TRUE(main->Started());
      }
      const std::map<std::string, std::string> before = Contents(prog_);

      std::string out;
      std::vector<std::string> args{"UpdateSoftware"};
      if (main_ended) args.push_back(kMainEndedArgument);
      EXPECT_EQ(Run(QA_QAUPDATE_EXE, args, &out), 1) << out;

      EXPECT_EQ(Contents(prog_), before) << out;
      for (const char* lock : {"QaUpdate.lock", kInstanceLockFileName}) {
        if (FileExists(JoinPath(prog_, lock))) {
          EXPECT_NE(dir_.Read(std::string("prog/") + lock), "server's lock");
        }
      }
      EXPECT_TRUE(DirectoryExists(JoinPath(prog_, "QaStock.exe.sig")) == static_cast<bool>(row.damage));
      EXPECT_EQ(Count(out, kBoxLine), 1u) << out;
      EXPECT_NE(out.find(kBoxLine + Printed(row.box) + " [确定]\n"), std::string::npos) << out;
      EXPECT_EQ(out.find(kSuccess), std::string::npos) << out;
      EXPECT_EQ(TIniFile(JoinPath(prog_, "QaUpdate.ini")).ReadInteger("Setting", "Version", 0), kOldVersion);
      // The main program runs afterwards: the one the run never closed, or
      // the one started again (once).
      const bool restarted = main_ended || row.install;
      if (main) {
        EXPECT_EQ(main->Running(), !restarted) << "asked to close only for an install";
      }
      EXPECT_EQ(Count(out, kNotStarted), restarted ? 1u : 0u) << out;
      if (restarted) {
        EXPECT_NE(out.find(kNotStarted + JoinPath(prog_, kMainProgramFile) + "\n"), std::string::npos) << out;
      }
      // A file that could not be written leaves the checked files staged:
      // the next start installs them once the cause is gone. Refused files
      // are gone with the staging folder.
      if (row.install && row.damage) {
        EXPECT_TRUE(TIniFile(JoinPath(prog_, "Update/QaUpdate.ini")).ReadBool("Setting", "IsDownLoadFile", false));
      } else if (row.install) {
        EXPECT_FALSE(DirectoryExists(JoinPath(prog_, "Update")));
      }
      server_.reset();
    }
  }
}

// An update staged by an earlier run with a new updater (the run ended
// before its install) is installed at the next start: the staged updater is
// kept for it, the run ends in success, records the version and starts the
// new updater under its temporary name and the main program.
TEST_F(QaUpdateOutcomeTest, AStagedUpdateWithANewUpdaterResumesToSuccess) {
  ASSERT_TRUE(ForceDirectories(dir_.Sub("served")));
  StartServer({});
  MakeProgramFolder(true);
  const std::string new_main = "\x7f" "ELF staged main program";
  const std::string new_updater = "\x7f" "ELF staged updater";
  const std::string key = test::UpdateTestPrivateKey();
  dir_.Write("prog/Update/QaStock.exe", new_main);
  dir_.Write("prog/Update/QaStock.exe.sig", Hex(SignEd25519(key, new_main)));
  dir_.Write("prog/QaUpdate$.exe", new_updater);
  dir_.Write("prog/QaUpdate$.exe.sig", Hex(SignEd25519(key, new_updater)));
  dir_.Write("prog/Update/QaUpdate.ini", "[Setting]\nIsDownLoadFile=1\nVersion=" + std::to_string(kNewVersion) +
                                             "\n[Files]\nQaStock2.exe=7\nQaStock2.exe.sig=7\nQaUpdate.Exe=8\n"
                                             "QaUpdate.Exe.sig=8\n");

  std::string out;
  ASSERT_EQ(Run(QA_QAUPDATE_EXE, {}, &out), 0) << out;
  EXPECT_EQ(Count(out, kBoxLine), 1u) << out;
  EXPECT_NE(out.find(kBoxLine + std::string(kSuccess) + "0.0.0.0." + std::to_string(kNewVersion) + " [确定]\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(dir_.Read("prog/QaStock.exe"), new_main);
  EXPECT_EQ(dir_.Read("prog/QaStock.exe.sig"), Hex(SignEd25519(key, new_main)));
  EXPECT_EQ(dir_.Read("prog/QaUpdate$.exe"), new_updater) << "kept for its hand-over";
  EXPECT_NE(out.find(kNotStarted + JoinPath(prog_, kStagedUpdaterProgramFile) + "\n"), std::string::npos) << out;
  EXPECT_NE(out.find(kNotStarted + JoinPath(prog_, kMainProgramFile) + "\n"), std::string::npos) << out;
  TIniFile versions(JoinPath(prog_, "QaUpdate.ini"));
  EXPECT_EQ(versions.ReadInteger("Setting", "Version", 0), kNewVersion);
  EXPECT_EQ(versions.ReadInteger("Files", "QaUpdate.Exe", 0), 8);
  EXPECT_EQ(versions.ReadInteger("Files", "QaStock2.exe", 0), 7);
  EXPECT_FALSE(DirectoryExists(JoinPath(prog_, "Update")));
}

// A good update that also brings a new updater ends in success; then the new
// updater (started as "QaUpdate$.exe") and the restarted main program both
// put it in place at once: one of them does, and nobody sees a failure.
TEST_F(QaUpdateOutcomeTest, AGoodUpdateWithANewUpdaterSucceedsAndTheSwapRaceEndsWithoutAFailure) {
  // The new programs: copies of the updater with version notes of their own
  // (so that the new updater can run its hand-over).
  ASSERT_TRUE(ForceDirectories(dir_.Sub("served")));
  for (const auto& [name, version] : {std::pair{"QaStock2.exe", "1.0.0.5"}, std::pair{"QaUpdate.Exe", "1.0.0.6"}}) {
    const std::string path = dir_.Sub(std::string("served/") + name);
    std::filesystem::copy_file(QA_QAUPDATE_EXE, path);
    TVersionParts parts{};
    ASSERT_TRUE(ParseDottedVersion(version, parts));
    ASSERT_TRUE(StampVersionNote(path, parts));
  }
  const std::string new_main = dir_.Read("served/QaStock2.exe");
  const std::string new_updater = dir_.Read("served/QaUpdate.Exe");
  const std::string new_updater_sig = Hex(SignEd25519(test::UpdateTestPrivateKey(), new_updater));
  StartServer({});
  MakeProgramFolder(true);
  test::FakeMainProgram main(prog_, false);
  ASSERT_TRUE(main.Started());

  std::string out;
  ASSERT_EQ(Run(QA_QAUPDATE_EXE, {"UpdateSoftware"}, &out), 0) << out;
  const std::string success = std::string(kSuccess) + "1.0.0.5." + std::to_string(kNewVersion);
  EXPECT_EQ(Count(out, kBoxLine), 1u) << out;
  EXPECT_NE(out.find(kBoxLine + success + " [确定]\n"), std::string::npos) << out;
  EXPECT_NE(out.find(kNotStarted + JoinPath(prog_, kStagedUpdaterProgramFile) + "\n"), std::string::npos) << out;
  EXPECT_NE(out.find(kNotStarted + JoinPath(prog_, kMainProgramFile) + "\n"), std::string::npos) << out;
  EXPECT_EQ(dir_.Read("prog/QaStock.exe"), new_main);
  EXPECT_EQ(dir_.Read("prog/QaStock.exe.sig"), Hex(SignEd25519(test::UpdateTestPrivateKey(), new_main)));
  EXPECT_EQ(dir_.Read("prog/QaUpdate$.exe"), new_updater);
  EXPECT_EQ(dir_.Read("prog/QaUpdate$.exe.sig"), new_updater_sig);
  EXPECT_EQ(TIniFile(JoinPath(prog_, "QaUpdate.ini")).ReadInteger("Setting", "Version", 0), kNewVersion);

  // What the end of the install starts: the new updater under its
  // temporary name, and the main program, whose start makes the same swap.
  const std::string staged = JoinPath(prog_, kStagedUpdaterProgramFile);
  std::vector<std::string> argv{staged, "--png", dir_.Sub("handover.png")};
  test::Child handover(argv, {{"QA_HOME", prog_}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""},
                              {"ASAN_OPTIONS", "detect_leaks=0"}});
  ASSERT_TRUE(handover.Started());
  const std::string key = test::UpdateTestPublicKeyHex();
  const TUpdaterSwap by_main = SwapStagedUpdater(prog_, [&](const std::string& path, std::string& bytes) {
    return ReadSignedFile(path, key, bytes) == TSignatureCheck::kGood;
  });
  EXPECT_TRUE(by_main == TUpdaterSwap::kSwapped || by_main == TUpdaterSwap::kNothingStaged) << int(by_main);
  const std::string handover_out = handover.ReadAll(120000);
  EXPECT_EQ(handover.Wait(120000), 0) << handover_out;
  EXPECT_EQ(handover_out.find("box"), std::string::npos) << handover_out;
  EXPECT_EQ(dir_.Read("prog/QaUpdate.exe"), new_updater);
  EXPECT_EQ(dir_.Read("prog/QaUpdate.exe.sig"), new_updater_sig);
  EXPECT_FALSE(FileExists(staged));
  EXPECT_FALSE(FileExists(staged + kSignatureSuffix));
}

}  // namespace qa_update_outcome_test
}  // namespace qa::updater
