/*
 * Runs the updater window from its start to its outcome against local test servers and checks what
 * is left on disk, in the message boxes and in the list of started programs. The fixture lays out
 * an old installation in a temporary folder. StartServers writes the settings, Open loads them and
 * starts the run, and RunToEnd pumps the message loop until the window reports that it has
 * finished. The order matters: answers to boxes, settings and staged files have to be in place
 * before Open. Some tests skip the servers and put a staged update on disk, to follow the install
 * at the next start.
 */
#include "updater/UpdaterFrm.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string_view>
#include <thread>

#include "core/UpdateNames.h"
#include "core/UpdaterSwap.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/IniFile.h"
#include "platform/Loop.h"
#include "platform/Net.h"
#include "platform/SingleInstance.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/ComCtrls.h"
#include "platform/gfx/Edits.h"
#include "platform/gfx/Screen.h"
#include "platform/gfx/StdControls.h"
#include "tests/support/FakeMainProgram.h"
#include "tests/support/TempDir.h"
#include "tests/support/UpdateServer.h"
#include "tests/support/QuoteTestFixture.h"

namespace qa::updater {
namespace {

using test::FakeMainProgram;
using test::TempDir;
using test::TUpdateServedFile;
using test::UpdateTestServer;

// In decimal this is 16777221. The old installation has 16777217, which is 0x01000001, so an
// ordinary run finds a newer version and updates without asking.
constexpr int32_t kServerVersion = 0x01000005;

// The mean is the summed time divided by the number of answers, in whole milliseconds, and only
// means below 10000 compete. A tie goes to the server that comes first.
TEST(UpdaterChooseServerTest, TheLowestMeanBelowTenSecondsWins) {
  struct Case {
    const char* what;
    // The values are the server's index, the sum of its times and the number of answers. {1, 45,
    // 1} is server 1 with a mean of 45 / 1 = 45.
    std::vector<TPingRecord> pings;
    // The index of the winner, or -1 when no server qualifies; best is then kNoMean.
    int chosen;
    int32_t best;
  };
  // 49995 / 5 = 9999 passes the limit and 50000 / 5 = 10000 does not. 9 / 2 is cut to 4 and so
  // beats 5 / 1 = 5. A server with 0 answers is left out before the division, while a sum of 0
  // with 5 answers is a real mean of 0 and wins.
  const std::vector<Case> cases = {
      {"equal means: the earlier server", {{0, 200, 5}, {1, 200, 5}}, 0, 40},
      {"a lower mean later in the list", {{0, 250, 5}, {1, 100, 5}}, 1, 20},
      {"a server without answers is never chosen", {{0, 0, 0}, {1, 45, 1}}, 1, 45},
      {"10000 ms never wins", {{0, 50000, 5}}, -1, kNoMean},
      {"just below 10000 ms wins", {{0, 49995, 5}}, 0, 9999},
      {"integer division of the mean", {{0, 9, 2}, {1, 5, 1}}, 0, 4},
      {"all answers within one tick: mean 0 takes part", {{0, 10, 5}, {1, 0, 5}}, 1, 0},
      {"no server", {}, -1, kNoMean},
  };
  for (const Case& c : cases) {
    int32_t best = 0;
    EXPECT_EQ(ChooseServer(c.pings, &best), c.chosen) << c.what;
    EXPECT_EQ(best, c.best) << c.what;
  }
}

// The marker is written by the start function that Open installs when the main program is started,
// so its presence shows that the restart was reached.
std::string Marker(const std::string& folder) { return JoinPath(folder, "restarted.txt"); }

// Holds the old installation, the two servers, the fake clock, the scripted dialog answers and the
// window under test. A test that calls Open more than once has to reset frm_ in between, because
// Open replaces globals_, on which the earlier window was built.
class UpdaterFlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    prog_ = root_.Sub("prog");
    ASSERT_TRUE(ForceDirectories(prog_));
    files_ = test::UpdateFixtureFiles(kServerVersion);
    // The delay gives this server the higher mean, so the other one is the expected choice
    // although it stands second in the list.
    slow_.SetPingDelayMs(60);
    for (UpdateTestServer* s : {&slow_, &fast_}) {
      s->SetVersion(kServerVersion);
      s->SetFiles(files_);
    }
    // Old contents differ from the served ones, so a test can tell by the bytes whether a file was
    // replaced. Help.txt has a version entry but no file on disk, so its appearance also shows an
    // install.
    WriteOld("QaStock.exe", "old main program");
    WriteOld("Voice/alert.wav", "old voice");
    WriteOld("QaUpdate.ini", "[Setting]\nVersion=16777217\n[Files]\nHelp.txt=1\n");
  }
  void TearDown() override {
    // The window goes first, while the loop, screen and globals it was given still exist. The
    // modal hook is set on the class and not on a window, so it is cleared here lest it last into
    // the next test.
    frm_.reset();
    TCustomForm::SetModalHook(nullptr);
  }

  // WriteOld and Read work under root_, not under prog_. Tests that point prog_ at a folder of
  // their own use that folder's Write and Read instead.
  void WriteOld(const std::string& name, const std::string& bytes) { root_.Write("prog/" + name, bytes); }
  std::string Read(const std::string& name) { return root_.Read("prog/" + name); }
  // Looks up a file by the exact name the server lists, such as "Voice\\alert.wav" or
  // "QaUpdate.Exe", not by its installed name. An unknown name throws, so a misspelt one fails the
  // test. The reference points into files_ and holds as long as that vector is unchanged.
  const TUpdateServedFile& Served(const std::string& name) {
    for (const auto& f : files_) {
      if (f.name == name) return f;
    }
    throw std::runtime_error("no fixture file " + name);
  }
  // Starts both peers (the slow one first in the list) and writes the
  // settings that name them.
  void StartServers(bool both = true) {
    // Port 0 lets the system pick a free port, which is then read back for the settings. A failed
    // assertion here leaves just this helper, not the test that called it.
    ASSERT_TRUE(slow_.Start("127.0.0.1", 0));
    if (both) {
      // The settings have a single PingPort for all servers, so both must listen on the same UDP
      // port number. Separate loopback addresses make that possible.
      ASSERT_TRUE(fast_.Start("127.0.0.2", slow_.UdpPort()));
    }
    std::string ini = "[Servers]\nname1=慢站\nhost1=127.0.0.1\nport1=" + std::to_string(slow_.Port()) + "\n";
    if (both) ini += "name2=快站\nhost2=127.0.0.2\nport2=" + std::to_string(fast_.Port()) + "\n";
    ini += "[Update]\nPublicKey=" + test::UpdateTestPublicKeyHex() + "\nPingPort=" + std::to_string(slow_.UdpPort()) + "\n";
    // Open loads this file, so StartServers has to come before it.
    root_.Write("prog/QaStock.ini", ini);
  }
  // The window of a run; started programs are recorded and the restart
  // marker written.
  void Open(bool forced = false) {
    // Builds fresh globals from prog_ as it stands now, which lets a test choose another folder
    // before the call.
    globals_ = std::make_unique<TUpdaterGlobals>(prog_);
    globals_->Load();
    TUpdaterEnv env = SystemUpdaterEnv(*globals_);
    // Copied at this point, so a test has to set prepare_ before Open for its run to use it.
    env.prepare_file = prepare_;
    // No process is started: the name is noted in order, and for the main program the marker file
    // is written too. The fixed return value reports success to the caller.
    env.start = [this](const std::string& program, const std::vector<std::string>& args) {
      EXPECT_TRUE(args.empty());
      started_.push_back(ExtractFileName(program));
      if (ExtractFileName(program) == kMainProgramFile) root_.Write("prog/restarted.txt", program);
      return 4242;
    };
    frm_ = std::make_unique<TMainFrm>(&screen_, loop_, *globals_, env, forced);
    frm_->Show();
    ASSERT_TRUE(loop_.AdvanceClock(500));  // tmr1 starts the run
  }
  bool PumpUntil(const std::function<bool()>& done) { return test::PumpUntil(loop_, done, 30000); }
  // False means that the run did not finish within the limit handed to PumpUntil, so callers
  // assert the result before they look at the outcome.
  bool RunToEnd() { return PumpUntil([&] { return frm_->Finished(); }); }
  // The log covers the whole test, not one run. Tests that open several windows compare the size
  // with the one before the run or look at the last entry.
  std::vector<std::string> Boxes() const {
    std::vector<std::string> out;
    for (const auto& e : script_.Log()) out.push_back(e.text);
    return out;
  }
  // Gives the permission bits alone. A missing file gives 0, which differs from the modes expected
  // here, so the comparison fails as it should.
  static mode_t Mode(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
  }
  // Every file under the root, relative to it.
  std::set<std::string> Tree() {
    std::set<std::string> out;
    // The function object is named so that the lambda can call itself for subfolders. Folders add
    // no entry of their own, and one that cannot be opened is passed over.
    std::function<void(const std::string&, const std::string&)> walk = [&](const std::string& dir,
                                                                            const std::string& rel) {
      DIR* d = ::opendir(dir.c_str());
      if (!d) return;
      while (dirent* e = ::readdir(d)) {
        const std::string n = e->d_name;
        // Without this the walk would enter the folder itself and its parent again without end.
        if (n == "." || n == "..") continue;
        const std::string r = rel.empty() ? n : rel + "/" + n;
        if (DirectoryExists(JoinPath(dir, n))) {
          walk(JoinPath(dir, n), r);
        } else {
          out.insert(r);
        }
      }
      ::closedir(d);
    };
    walk(root_.path(), "");
    return out;
  }

  // Members are destroyed from the last to the first, so what the window uses is declared before
  // it: clock, loop, screen and globals. scoped_ takes clock_ and so has to follow it.
  TempDir root_;
  std::string prog_;
  FakeClock clock_{46000.5, 1000};
  ScopedClock scoped_{clock_};
  MessageLoop loop_;
  TScreen screen_{1280, 800};
  DialogScript script_;
  std::vector<TUpdateServedFile> files_;
  UpdateTestServer slow_, fast_;
  std::unique_ptr<TUpdaterGlobals> globals_;
  std::unique_ptr<TMainFrm> frm_;
  std::vector<std::string> started_;
  // The install's writes (unset: the real ones).
  std::function<bool(const std::string&, std::string_view, uint32_t, std::string*, std::string*)> prepare_;
};

// The full path of a successful run: choose a server, download, close the main program, install,
// write the versions, hand over to the new updater and start the main program again.
TEST_F(UpdaterFlowTest, TheFasterServerUpdatesEveryFileAndTheMainProgramRestarts) {
  StartServers();
  FakeMainProgram main(prog_, false);
  ASSERT_TRUE(main.Started());
  // These names lead out of the program folder by parent steps, an absolute path or a drive
  // letter. They must be passed over without a request and without spoiling the run. The first two
  // stand in both lists.
  slow_.AddListedOnly("../x", "evil", kServerVersion);
  slow_.AddListedOnly(root_.Sub("abs_x"), "evil", kServerVersion);
  fast_.AddListedOnly("../x", "evil", kServerVersion);
  fast_.AddListedOnly(root_.Sub("abs_x"), "evil", kServerVersion);
  // With its backslashes read as separators this steps into Voice and then up twice, which ends
  // one level above the program folder.
  fast_.AddListedOnly("Voice\\..\\..\\x", "evil", kServerVersion);
  fast_.AddListedOnly("C:\\x", "evil", kServerVersion);
  script_.AnswerBox(kIdOk);  // the success text
  Open();
  ASSERT_TRUE(RunToEnd());

  EXPECT_EQ(frm_->ChosenServer(), 1) << "the peer without the delay";
  // Both servers are pinged, but the login and the download go to the chosen one alone.
  EXPECT_EQ(fast_.Logins(), 1);
  EXPECT_EQ(slow_.Logins(), 0);
  EXPECT_EQ(slow_.Pings(), kPingsPerServer);
  EXPECT_EQ(fast_.Pings(), kPingsPerServer);
  ASSERT_EQ(Boxes().size(), 1u);
  // The version shown is the dotted file version, here all zeros, followed by the server's version
  // in decimal: 0.0.0.0.16777221.
  EXPECT_EQ(Boxes()[0], std::string(kSuccess) + "0.0.0.0." + std::to_string(kServerVersion));
  EXPECT_EQ(script_.Unscripted(), 0);

  // The server lists the main program as QaStock2.exe and it is installed as QaStock.exe. Programs
  // get mode 0755 and data files 0644.
  EXPECT_EQ(Read("QaStock.exe"), Served("QaStock2.exe").bytes);
  EXPECT_EQ(Mode(JoinPath(prog_, "QaStock.exe")), 0755u);
  EXPECT_EQ(Read("QaStock.exe.sig"), Served("QaStock2.exe.sig").bytes);
  // The new updater stays under its temporary name here. Moving it to QaUpdate.exe is done by the
  // started copy, and the recorded start does not run one.
  EXPECT_EQ(Read("QaUpdate$.exe"), Served("QaUpdate.Exe").bytes);
  EXPECT_EQ(Mode(JoinPath(prog_, "QaUpdate$.exe")), 0755u);
  EXPECT_EQ(Read("Voice/alert.wav"), Served("Voice\\alert.wav").bytes);
  EXPECT_EQ(Mode(JoinPath(prog_, "Voice/alert.wav")), 0644u);
  EXPECT_EQ(Read("Help.txt"), Served("Help.txt").bytes);
  TIniFile versions(JoinPath(prog_, "QaUpdate.ini"));
  EXPECT_EQ(versions.ReadInteger("Setting", "Version", 0), kServerVersion);
  // Version entries are kept under the server's names, so the main program's entry is QaStock2.exe
  // although the file on disk is QaStock.exe.
  for (const auto& f : files_) EXPECT_EQ(versions.ReadInteger("Files", f.name, 0), kServerVersion) << f.name;
  EXPECT_FALSE(DirectoryExists(JoinPath(prog_, "Update")));
  EXPECT_TRUE(FileExists(Marker(prog_)));
  // The order counts: the updater's hand-over comes first, then the main program.
  EXPECT_EQ(started_, (std::vector<std::string>{"QaUpdate$.exe", "QaStock.exe"}));
  EXPECT_EQ(main.Requests(), 1);
  EXPECT_FALSE(main.Running());

  // Nothing landed outside the program folder; the refused names were never asked for.
  for (const std::string& f : Tree()) EXPECT_EQ(f.rfind("prog/", 0), 0u) << f;
  for (const std::string& r : fast_.Requested()) {
    EXPECT_TRUE(r.find("..") == std::string::npos && r.find(':') == std::string::npos && r[0] != '/') << r;
  }
  // The memo holds the steps and the box's text.
  const std::vector<std::string> memo = frm_->Memo().Lines();
  EXPECT_NE(std::find(memo.begin(), memo.end(), "检测网络配置"), memo.end());
  EXPECT_NE(std::find(memo.begin(), memo.end(), "连接服务器 : 快站  127.0.0.2"), memo.end());
  EXPECT_NE(std::find(memo.begin(), memo.end(), "开始下载升级文件QaStock.exe文件"), memo.end());
  EXPECT_NE(std::find(memo.begin(), memo.end(), "下载QaStock.exe完成。"), memo.end());
  EXPECT_EQ(memo.back(), Boxes()[0]);
}

TEST_F(UpdaterFlowTest, ABadSumKeepsThatFilesOldCopyWhileTheOthersInstallAndTheRunEndsFailed) {
  fast_.SetBadSumFor("Voice\\alert.wav");
  StartServers();
  script_.AnswerBox(kIdOk);  // the outcome
  Open();
  ASSERT_TRUE(RunToEnd());
  // The box gives the general failure text, then a line with the file and its cause. The name is
  // shown with a forward slash although the server lists it with a backslash.
  EXPECT_EQ(Boxes(), std::vector<std::string>{std::string(kDownloadFailed) + "\r\nVoice/alert.wav：校验和错误"});
  EXPECT_FALSE(frm_->Installed());
  EXPECT_EQ(Read("Voice/alert.wav"), "old voice");
  EXPECT_EQ(Read("QaStock.exe"), Served("QaStock2.exe").bytes);
  EXPECT_EQ(Read("Help.txt"), Served("Help.txt").bytes);
  TIniFile versions(JoinPath(prog_, "QaUpdate.ini"));
  // The default of -1 comes back because no entry was written for the failed file. The overall
  // version also stays old, although the other files are in place.
  EXPECT_EQ(versions.ReadInteger("Files", "Voice\\alert.wav", -1), -1) << "fetched again next time";
  EXPECT_EQ(versions.ReadInteger("Setting", "Version", 0), 16777217) << "the update is offered again";
  EXPECT_FALSE(DirectoryExists(JoinPath(prog_, "Update")));
  // The memo shows the outcome line by line.
  const std::vector<std::string> memo = frm_->Memo().Lines();
  ASSERT_GE(memo.size(), 2u);
  // The box's text has one line break in it, so it fills two memo lines: the failure text and the
  // file with its cause.
  EXPECT_EQ(memo[memo.size() - 2], kDownloadFailed);
  EXPECT_EQ(memo.back(), "Voice/alert.wav：校验和错误");
}

TEST_F(UpdaterFlowTest, ATamperedMainProgramIsNotInstalledAndTheOldOneRunsAgain) {
  // Only the program's bytes change; its signature file stays as it was and no longer matches.
  // Both servers get the changed list, so the result does not depend on which one is chosen.
  for (auto& f : files_) {
    if (f.name == "QaStock2.exe") f.bytes += "tampered";
  }
  fast_.SetFiles(files_);
  slow_.SetFiles(files_);
  StartServers();
  // An old signature is in place to show that program and signature are replaced as a pair or not
  // at all.
  WriteOld("QaStock.exe.sig", "old signature");
  FakeMainProgram main(prog_, false);
  ASSERT_TRUE(main.Started());
  script_.AnswerBox(kIdOk);  // the outcome
  Open();
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(Boxes(), std::vector<std::string>{std::string(kDownloadFailed) + "\r\nQaStock.exe：签名不符"});
  EXPECT_EQ(Read("QaStock.exe"), "old main program");
  EXPECT_EQ(Read("QaStock.exe.sig"), "old signature") << "no new signature beside the old program";
  EXPECT_FALSE(main.Running());
  // The checked new updater hands over; the main program closed for the
  // update runs again, the old one.
  EXPECT_EQ(started_, (std::vector<std::string>{"QaUpdate$.exe", "QaStock.exe"}));
  EXPECT_EQ(Read("Help.txt"), Served("Help.txt").bytes);
  EXPECT_EQ(TIniFile(JoinPath(prog_, "QaUpdate.ini")).ReadInteger("Setting", "Version", 0), 16777217);
}

// A write that fails inside the install (a full disk, here on the new main
// program's signature) puts nothing in place: the new program is never
// installed beside the old signature, the versions stay as they were, the
// outcome names the file and the cause, the main program closed for the
// update runs again, and the checked files stay staged for the next start.
TEST_F(UpdaterFlowTest, AWriteThatFailsInTheInstallPutsNothingInPlaceAndSaysWhichFileAndWhy) {
  StartServers();
  WriteOld("QaStock.exe.sig", "old signature");
  FakeMainProgram main(prog_, false);
  ASSERT_TRUE(main.Started());
  // Collects the temporary files that were written, so that the test can check later that they
  // were removed.
  std::vector<std::string> written;
  prepare_ = [&](const std::string& path, std::string_view bytes, uint32_t mode, std::string* temp, std::string* why) {
    // The install first prepares its files as temporary copies and then puts them in place.
    // Failing at the signature shows that one failed copy holds back all the others, the program
    // included.
    if (ExtractFileName(path) == "QaStock.exe.sig") {
      *why = std::strerror(ENOSPC);
      return false;
    }
    const bool ok = PrepareFileBytes(path, bytes, mode, temp, why);
    if (ok) written.push_back(*temp);
    return ok;
  };
  script_.AnswerBox(kIdOk);  // the outcome
  Open();
  ASSERT_TRUE(RunToEnd());
  // The cause is the system's own text for ENOSPC, which the test's write function handed back
  // through why.
  EXPECT_EQ(Boxes(), std::vector<std::string>{std::string(kDownloadFailed) +
                                              "\r\nQaStock.exe.sig：不能写入：No space left on device"});
  EXPECT_EQ(script_.Unscripted(), 0);
  EXPECT_FALSE(frm_->Installed());
  EXPECT_EQ(Read("QaStock.exe"), "old main program");
  EXPECT_EQ(Read("QaStock.exe.sig"), "old signature");
  EXPECT_EQ(Read("Voice/alert.wav"), "old voice");
  EXPECT_FALSE(FileExists(JoinPath(prog_, "Help.txt")));
  // Without this check the loop below could pass with nothing to look at. It also proves that some
  // copies had been prepared before the failure, so there was something to clean up.
  EXPECT_FALSE(written.empty());
  for (const std::string& temp : written) EXPECT_FALSE(FileExists(temp)) << temp;
  TIniFile versions(JoinPath(prog_, "QaUpdate.ini"));
  EXPECT_EQ(versions.ReadInteger("Setting", "Version", 0), 16777217);
  // The single entry is still the old Help.txt=1; none of the downloaded files got a version.
  EXPECT_EQ(versions.ReadSectionValues("Files").size(), 1u);
  EXPECT_EQ(versions.ReadInteger("Files", "Help.txt", 0), 1);
  EXPECT_FALSE(main.Running());
  EXPECT_EQ(started_, (std::vector<std::string>{"QaUpdate$.exe", "QaStock.exe"}));
  // This flag in the staging folder's own version file marks a download that waits for its
  // install. Together with the staged files it lets the next start resume.
  EXPECT_TRUE(TIniFile(JoinPath(prog_, "Update/QaUpdate.ini")).ReadBool("Setting", "IsDownLoadFile", false));
  EXPECT_EQ(Read("Update/QaStock.exe"), Served("QaStock2.exe").bytes);
}

// A version file that cannot be written (a folder holds its name) ends the
// install before any file is in place, and says so.
TEST_F(UpdaterFlowTest, AnUnwritableVersionFileEndsTheInstallBeforeAnyFileIsInPlace) {
  StartServers();
  // The file has to go first, as a folder cannot be made under a name that is taken. The inner
  // folder lets the end of the test show that nothing cleared the obstacle away. With no version
  // to read, the server's counts as newer and no question is asked.
  ASSERT_TRUE(DeleteFileAt(JoinPath(prog_, "QaUpdate.ini")));
  ASSERT_TRUE(ForceDirectories(JoinPath(prog_, "QaUpdate.ini/kept")));
  script_.AnswerBox(kIdOk);  // the outcome
  Open();
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(Boxes(), std::vector<std::string>{std::string(kDownloadFailed) + "\r\nQaUpdate.ini：不能写入：Is a directory"});
  EXPECT_EQ(Read("QaStock.exe"), "old main program");
  // The old installation has no signature, so even a partly done install would show here.
  EXPECT_FALSE(FileExists(JoinPath(prog_, "QaStock.exe.sig")));
  EXPECT_EQ(Read("Voice/alert.wav"), "old voice");
  EXPECT_TRUE(DirectoryExists(JoinPath(prog_, "QaUpdate.ini/kept")));
}

// Puts a staged update on disk and opens the window on it. The install works from the staging
// folder alone, and the outcome depends on the signature check and on the version recorded at the
// end of the download.
TEST_F(UpdaterFlowTest, AStagedUpdateInstallsAtTheNextStartOnlyWithGoodSignaturesAndACompleteDownload) {
  struct Case {
    const char* what;
    bool tampered;
    bool signature;
    bool complete;  // the download ended (the staged files carry the server's version)
    const char* outcome;
  };
  const Case cases[] = {
      {"good", false, true, true, "升级成功，您当前的版本是0.0.0.0.9"},
      {"tampered", true, true, true, "升级失败,请稍后再试！\r\nQaStock.exe：签名不符"},
      {"unsigned", false, false, true, "升级失败,请稍后再试！\r\nQaStock.exe：没有签名"},
      {"a download that never ended", false, true, false, "升级失败,请稍后再试！"},
  };
  for (const Case& c : cases) {
    // A missing or wrong signature refuses the main program. An incomplete download refuses
    // nothing by itself, but it keeps the run from counting as a success.
    const bool refused = c.tampered || !c.signature;
    const bool success = !refused && c.complete;
    SCOPED_TRACE(c.what);
    // Each case gets a folder of its own, removed at the end of the round, and prog_ is pointed at
    // it before Open.
    TempDir local;
    prog_ = local.Sub("prog");
    ASSERT_TRUE(ForceDirectories(prog_));
    local.Write("prog/QaStock.exe", "old main program");
    local.Write("prog/QaStock.ini", "[Servers]\n[Update]\nPublicKey=" + test::UpdateTestPublicKeyHex() + "\n");
    local.Write("prog/Update/QaStock.exe", Served("QaStock2.exe").bytes + (c.tampered ? "x" : ""));
    if (c.signature) local.Write("prog/Update/QaStock.exe.sig", Served("QaStock2.exe.sig").bytes);
    local.Write("prog/Update/Help.txt", "new help");
    // The list uses the server's names and also holds one that leads out of the folder. That name
    // is ignored: the good case still succeeds and no such file appears.
    local.Write("prog/Update/QaUpdate.ini",
                std::string("[Setting]\nIsDownLoadFile=1\n") + (c.complete ? "Version=9\n" : "") +
                    "[Files]\nQaStock2.exe=9\nQaStock2.exe.sig=9\nHelp.txt=9\n..\\evil=9\n");
    started_.clear();
    const size_t boxes_before = Boxes().size();
    script_.AnswerBox(kIdOk);  // the outcome
    Open();
    ASSERT_TRUE(RunToEnd());
    ASSERT_EQ(Boxes().size(), boxes_before + 1);
    EXPECT_EQ(Boxes().back(), c.outcome);
    EXPECT_EQ(frm_->Installed(), success);
    // Help.txt is installed in all four cases, since the signature check holds back the main
    // program and not the data files.
    EXPECT_EQ(local.Read("prog/Help.txt"), "new help");
    // In the case of the download that never ended the signature is good, so the new program is
    // put in place. Installed() is still false, nothing is started and the version stays 0.
    EXPECT_EQ(local.Read("prog/QaStock.exe"), refused ? "old main program" : Served("QaStock2.exe").bytes);
    EXPECT_EQ(FileExists(local.Sub("prog/QaStock.exe.sig")), !refused);
    // No main program was running, so after a failure there is none to start again.
    EXPECT_EQ(started_, success ? std::vector<std::string>{"QaStock.exe"} : std::vector<std::string>{});
    EXPECT_EQ(script_.Unscripted(), 0);
    EXPECT_FALSE(FileExists(local.Sub("evil")));
    // The staging folder goes after a refusal too, so the next start does not find the same files
    // again.
    EXPECT_FALSE(DirectoryExists(local.Sub("prog/Update")));
    EXPECT_EQ(TIniFile(local.Sub("prog/QaUpdate.ini")).ReadInteger("Setting", "Version", 0), success ? 9 : 0);
    EXPECT_EQ(slow_.Pings(), 0) << "no server is asked";
    // The window has to go before the next round replaces the globals and before this round's
    // folder is removed.
    frm_.reset();
  }
}

// A staged update that brought a new updater resumes at the next start:
// the staged copy is installed by its hand-over, or, when the main
// program's start put it in place already, counts as installed.
TEST_F(UpdaterFlowTest, AStagedNewUpdaterIsHandedOverOrFoundInPlaceAndTheResumeSucceeds) {
  for (const bool swapped_by_main : {false, true}) {
    SCOPED_TRACE(swapped_by_main ? "put in place by the main program's start" : "still staged");
    TempDir local;
    prog_ = local.Sub("prog");
    ASSERT_TRUE(ForceDirectories(prog_));
    local.Write("prog/QaStock.exe", "old main program");
    local.Write("prog/QaStock.ini", "[Servers]\n[Update]\nPublicKey=" + test::UpdateTestPublicKeyHex() + "\n");
    local.Write("prog/Update/QaStock.exe", Served("QaStock2.exe").bytes);
    local.Write("prog/Update/QaStock.exe.sig", Served("QaStock2.exe.sig").bytes);
    // The staged updater lies beside the main program under its temporary name, not in the Update
    // folder. In the second round it already has its final name.
    const std::string updater = swapped_by_main ? "QaUpdate.exe" : "QaUpdate$.exe";
    local.Write("prog/" + updater, Served("QaUpdate.Exe").bytes);
    local.Write("prog/" + updater + ".sig", Served("QaUpdate.Exe.sig").bytes);
    local.Write("prog/Update/QaUpdate.ini", "[Setting]\nIsDownLoadFile=1\nVersion=9\n[Files]\nQaStock2.exe=9\n"
                                            "QaStock2.exe.sig=9\nQaUpdate.Exe=9\nQaUpdate.Exe.sig=9\n");
    started_.clear();
    const size_t boxes_before = Boxes().size();
    script_.AnswerBox(kIdOk);  // the outcome
    Open();
    ASSERT_TRUE(RunToEnd());
    ASSERT_EQ(Boxes().size(), boxes_before + 1);
    EXPECT_EQ(Boxes().back(), "升级成功，您当前的版本是0.0.0.0.9");
    EXPECT_TRUE(frm_->Installed());
    EXPECT_EQ(local.Read("prog/QaStock.exe"), Served("QaStock2.exe").bytes);
    // With the new updater in place there is nothing to hand over, so only the main program is
    // started. In both rounds the updater's version is recorded as installed.
    const std::vector<std::string> started =
        swapped_by_main ? std::vector<std::string>{"QaStock.exe"} : std::vector<std::string>{"QaUpdate$.exe", "QaStock.exe"};
    EXPECT_EQ(started_, started);
    TIniFile versions(local.Sub("prog/QaUpdate.ini"));
    EXPECT_EQ(versions.ReadInteger("Setting", "Version", 0), 9);
    EXPECT_EQ(versions.ReadInteger("Files", "QaUpdate.Exe", 0), 9);
    frm_.reset();
  }
}

// A signature that comes without its program lands beside the program in
// place only when it is that program's good signature.
TEST_F(UpdaterFlowTest, ASignatureAloneIsInstalledOnlyWhenItSignsTheProgramInPlace) {
  struct Case {
    const char* what;
    bool signs_installed;
    const char* outcome;
  };
  const Case cases[] = {
      {"the installed program's signature", true, "升级成功，您当前的版本是0.0.0.0.9"},
      {"another program's signature", false, "升级失败,请稍后再试！\r\nQaStock.exe.sig：签名不符"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir local;
    prog_ = local.Sub("prog");
    ASSERT_TRUE(ForceDirectories(prog_));
    // The program in place is already the new one, so the staged signature can be checked against
    // it although no program is staged.
    local.Write("prog/QaStock.exe", Served("QaStock2.exe").bytes);
    local.Write("prog/QaStock.exe.sig", "old signature");
    local.Write("prog/QaStock.ini", "[Servers]\n[Update]\nPublicKey=" + test::UpdateTestPublicKeyHex() + "\n");
    // The wrong case uses the updater's signature: a real one, but made for other bytes. It must
    // not replace the one in place.
    local.Write("prog/Update/QaStock.exe.sig",
                c.signs_installed ? Served("QaStock2.exe.sig").bytes : Served("QaUpdate.Exe.sig").bytes);
    local.Write("prog/Update/QaUpdate.ini", "[Setting]\nIsDownLoadFile=1\nVersion=9\n[Files]\nQaStock2.exe.sig=9\n");
    const size_t boxes_before = Boxes().size();
    script_.AnswerBox(kIdOk);  // the outcome
    Open();
    ASSERT_TRUE(RunToEnd());
    ASSERT_EQ(Boxes().size(), boxes_before + 1);
    EXPECT_EQ(Boxes().back(), c.outcome);
    EXPECT_EQ(local.Read("prog/QaStock.exe.sig"),
              c.signs_installed ? Served("QaStock2.exe.sig").bytes : std::string("old signature"));
    EXPECT_EQ(local.Read("prog/QaStock.exe"), Served("QaStock2.exe").bytes);
    frm_.reset();
  }
}

TEST_F(UpdaterFlowTest, UpdateSoftwareAsksNothingAndFetchesEveryFile) {
  // All local versions equal the server's, so an ordinary run would have nothing to fetch. The
  // requests counted below come from the forced run.
  std::string ini = "[Setting]\nVersion=" + std::to_string(kServerVersion) + "\n[Files]\n";
  for (const auto& f : files_) ini += f.name + "=" + std::to_string(kServerVersion) + "\n";
  WriteOld("QaUpdate.ini", ini);
  StartServers();
  script_.AnswerBox(kIdOk);  // the success text
  Open(true);
  ASSERT_TRUE(RunToEnd());
  // The one box is the success text; the question about an equal version is left out in a forced
  // run.
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(fast_.Requested().size(), files_.size());
  EXPECT_EQ(Read("QaStock.exe"), Served("QaStock2.exe").bytes);
}

// With equal versions the question comes before the download and before the main program is asked
// to close. A No therefore leaves files and programs as they were.
TEST_F(UpdaterFlowTest, ANotNewerVersionAsksAndNoChangesNothing) {
  WriteOld("QaUpdate.ini", "[Setting]\nVersion=" + std::to_string(kServerVersion) + "\n");
  StartServers();
  FakeMainProgram main(prog_, false);
  ASSERT_TRUE(main.Started());
  script_.AnswerBox(kIdNo);
  Open();
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(Boxes(), std::vector<std::string>{kAlreadyNewest});
  EXPECT_TRUE(fast_.Requested().empty());
  EXPECT_EQ(Read("QaStock.exe"), "old main program");
  EXPECT_TRUE(main.Running());
  EXPECT_EQ(main.Requests(), 0);
  EXPECT_TRUE(started_.empty());
}

TEST_F(UpdaterFlowTest, AMainProgramThatDoesNotCloseIsAskedAboutAndCancelKeepsTheStagedFiles) {
  StartServers();
  // With true the fake main program keeps running when it is asked to close.
  FakeMainProgram main(prog_, true);
  ASSERT_TRUE(main.Started());
  script_.AnswerBox(kIdNo);      // look again without sending
  script_.AnswerBox(kIdCancel);  // give up
  script_.AnswerBox(kIdOk);      // the failure
  Open();
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(Boxes(), (std::vector<std::string>{kCloseMainProgram, kCloseMainProgram, kDownloadFailed}));
  // The box appears twice but one request was sent: No looks again without a new request, and
  // Cancel ends the attempt.
  EXPECT_EQ(main.Requests(), 1);
  EXPECT_EQ(Read("QaStock.exe"), "old main program");
  // The download itself was complete, so its flag stays set and the next start can install the
  // staged files.
  EXPECT_TRUE(TIniFile(JoinPath(prog_, "Update/QaUpdate.ini")).ReadBool("Setting", "IsDownLoadFile", false));
  EXPECT_TRUE(started_.empty());
}

TEST_F(UpdaterFlowTest, NoAnswerAndABrokenLineHaveTheirTwoTexts) {
  slow_.SetPingSilent(true);
  StartServers(false);
  script_.AnswerBox(kIdOk);
  Open();
  // The clock is fake and moves when told to. Waiting for the ping first makes sure that the time
  // limit runs out on a ping that was really sent.
  ASSERT_TRUE(PumpUntil([&] { return slow_.Pings() == 1; }));
  ASSERT_TRUE(loop_.AdvanceClock(10000));  // tmr2
  ASSERT_TRUE(RunToEnd());
  // The two texts look alike but end differently: an ASCII exclamation mark when no server
  // answers, a full-width one when the line breaks. Keep them apart when editing.
  EXPECT_EQ(Boxes(), std::vector<std::string>{"网络正忙或服务器连接失败，请稍后再试!"});

  frm_.reset();
  UpdateTestServer cut;
  cut.SetVersion(kServerVersion);
  cut.SetFiles(files_);
  cut.SetCutIn("QaStock2.exe");
  // Uses the UDP port number that slow_ already holds, on a third loopback address, so the two do
  // not clash.
  ASSERT_TRUE(cut.Start("127.0.0.3", slow_.UdpPort()));
  // The keys n, h and p work as well as name1, host1 and port1, because servers are read by the
  // position of the keys and not by their names.
  root_.Write("prog/QaStock.ini", "[Servers]\nn=断线站\nh=127.0.0.3\np=" + std::to_string(cut.Port()) +
                                      "\n[Update]\nPingPort=" + std::to_string(slow_.UdpPort()) + "\n");
  script_.AnswerBox(kIdOk);
  Open();
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(Boxes().back(), "网络正忙或服务器连接失败，请稍后再试！");
  EXPECT_EQ(Read("QaStock.exe"), "old main program");
}

TEST_F(UpdaterFlowTest, ProgressLabelsFollowTheMessages) {
  StartServers(false);
  // The loop is not pumped after this, so the run is still open and the labels can be driven by
  // hand.
  Open();
  // A size of 0 gives no percentage, as there is nothing to divide by. The bar's maximum is the
  // size plus 4, hence 4 here and 1234567 + 4 = 1234571 below.
  frm_->ShowProgress("QaStock2.exe", 0, 0);
  EXPECT_EQ(frm_->PercentLabel().Caption(), "");
  EXPECT_EQ(frm_->Bar().Max(), 4);
  EXPECT_EQ(frm_->FileNameLabel().Caption(), "QaStock.exe");
  // 617284 * 100 / 1234567 is just over 50, shown as 50%. The bar's position takes the received
  // bytes as they are.
  frm_->ShowProgress("Help.txt", 1234567, 617284);
  EXPECT_EQ(frm_->PercentLabel().Caption(), "50%");
  EXPECT_EQ(frm_->Bar().Max(), 1234571);
  EXPECT_EQ(frm_->Bar().Position(), 617284);
  // The answer has to be scripted before the click, since the question is asked within
  // CancelClicked. The run ends in that same call, without pumping the loop, and the staging
  // folder is removed.
  script_.AnswerBox(kIdYes);  // the cancel question
  frm_->CancelClicked();
  EXPECT_TRUE(frm_->Finished());
  EXPECT_FALSE(DirectoryExists(JoinPath(prog_, "Update")));
}

}  // namespace
}  // namespace qa::updater
