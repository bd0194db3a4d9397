// The update run against a server or a folder that misbehaves: every fault
// ends the run with a word (a box the user reads, a log line) and never
// leaves the window waiting; the version file is one file under any letter
// case; one updater per folder.
#include "updater/UpdaterFrm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/StockCode.h"
#include "core/UpdateNames.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/IniFile.h"
#include "platform/Loop.h"
#include "platform/Net.h"
#include "platform/gfx/ComCtrls.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Edits.h"
#include "platform/gfx/Screen.h"
#include "platform/gfx/StdControls.h"
#include "tests/support/TempDir.h"
#include "tests/support/UpdateServer.h"
#include "tests/support/QuoteTestFixture.h"
#include "updater/UpdaterGlobals.h"
#include "core/VersionNote.h"

namespace qa::updater {
namespace updater_faults_test {

using test::TempDir;
using test::UpdateTestServer;

constexpr int32_t kVersion = 0x01000005;

class UpdaterFaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    prog_ = root_.Sub("prog");
    ASSERT_TRUE(ForceDirectories(prog_));
    // A main program large enough that half its reply carries content.
    files_ = test::UpdateFixtureFiles(kVersion, std::string(4000, 'm'));
    NewServer();
    NewScript();
    root_.Write("prog/QaStock.exe", "old main program");
    SetLogNotifyListener([this](const std::string& line) {
      std::lock_guard<std::mutex> lock(log_mu_);
      log_.push_back(line);
    });
  }
  void TearDown() override {
    frm_.reset();
    script_.reset();
    SetLogNotifyListener(nullptr);
  }

  // A fresh peer serving the fixture (faults are set before StartServer).
  void NewServer() {
    server_.reset();
    server_ = std::make_unique<UpdateTestServer>();
    server_->SetVersion(kVersion);
    server_->SetFiles(files_);
  }
  // A fresh script; a box nobody expected fails the test.
  void NewScript() {
    script_.reset();
    script_ = std::make_unique<DialogScript>();
    script_->SetOnUnscripted([](const std::string& what) { ADD_FAILURE() << "unexpected box: " << what; });
  }
  void StartServer() {
    ASSERT_TRUE(server_->Start("127.0.0.1", 0));
    root_.Write("prog/QaStock.ini", "[Servers]\nn=站\nh=127.0.0.1\np=" + std::to_string(server_->Port()) +
                                        "\n[Update]\nPublicKey=" + test::UpdateTestPublicKeyHex() +
                                        "\nPingPort=" + std::to_string(server_->UdpPort()) + "\n");
  }
  // A run started as the main program starts it after a Yes ("UpdateSoftware").
  void Open() {
    globals_ = std::make_unique<TUpdaterGlobals>(prog_);
    globals_->Load();
    TUpdaterEnv env = SystemUpdaterEnv(*globals_);
    env.start = [](const std::string&, const std::vector<std::string>&) { return 4242; };
    frm_ = std::make_unique<TMainFrm>(&screen_, loop_, *globals_, env, true);
    frm_->Show();
    ASSERT_TRUE(loop_.AdvanceClock(500));  // tmr1 starts the run
  }
  // Runs the loop (the client threads post from outside) until done holds;
  // false after 30 s without it.
  bool PumpUntil(const std::function<bool()>& done) { return test::PumpUntil(loop_, done, 30000); }
  std::vector<std::string> Boxes() const {
    std::vector<std::string> out;
    for (const auto& e : script_->Log()) out.push_back(e.text);
    return out;
  }
  bool Logged(const std::string& line) {
    std::lock_guard<std::mutex> lock(log_mu_);
    return std::find(log_.begin(), log_.end(), line) != log_.end();
  }
  bool InMemo(const std::string& line) const {
    const std::vector<std::string> memo = frm_->Memo().Lines();
    return std::find(memo.begin(), memo.end(), line) != memo.end();
  }
  const std::string& Served(const std::string& name) const {
    for (const auto& f : files_) {
      if (f.name == name) return f.bytes;
    }
    throw std::runtime_error("no fixture file " + name);
  }

  TempDir root_;
  std::string prog_;
  FakeClock clock_{46000.5, 1000};
  ScopedClock scoped_{clock_};
  MessageLoop loop_;
  TScreen screen_{1280, 800};
  std::unique_ptr<DialogScript> script_;
  std::vector<test::TUpdateServedFile> files_;
  std::unique_ptr<UpdateTestServer> server_;
  std::unique_ptr<TUpdaterGlobals> globals_;
  std::unique_ptr<TMainFrm> frm_;
  std::mutex log_mu_;
  std::vector<std::string> log_;
};

// A server that stops in the middle of a file, the line left open: after the
// time-out without a byte the run says the network text and closes. The
// fake clock drives the time-out; nothing waits for real time.
TEST_F(UpdaterFaultsTest, AServerThatStallsInAFileTimesOutWithTheNetworkText) {
  server_->SetStallIn("QaStock2.exe");
  StartServer();
  Open();
  // Half the reply: the frame head, the name and size, then content.
  const std::string reply = UpdateTestServer::Frame(242, std::string(259, ' ') + Served("QaStock2.exe"));
  const int half_received = static_cast<int>(reply.size() / 2) - 265;
  ASSERT_TRUE(PumpUntil([&] { return frm_->Bar().Position() == half_received; }))
      << "at " << frm_->Bar().Position() << " of " << half_received;
  EXPECT_EQ(frm_->FileNameLabel().Caption(), "QaStock.exe");

  ASSERT_TRUE(loop_.AdvanceClock(kReplyTimeoutMs - 1));
  EXPECT_FALSE(frm_->Finished()) << "bytes came a moment ago";
  script_->AnswerBox(kIdOk);
  ASSERT_TRUE(loop_.AdvanceClock(1));
  EXPECT_TRUE(frm_->Finished());
  EXPECT_EQ(Boxes(), std::vector<std::string>{kConnectionLost});
  EXPECT_TRUE(Logged("升级失败:服务器60秒没有回应，正在等待文件QaStock.exe"));
  EXPECT_EQ(root_.Read("prog/QaStock.exe"), "old main program");
  EXPECT_FALSE(frm_->Installed());
}

// A reply under a name that was not asked for answers the oldest request:
// that file failed, the count goes on and the run reaches its end, with the
// other files in place and the failed one named.
TEST_F(UpdaterFaultsTest, AReplyUnderANameNotAskedForCountsAsThatFileFailed) {
  struct Case {
    const char* what;
    const char* name;  // the name the reply for "Help.txt" carries
  };
  const Case cases[] = {
      {"another name", "Other.txt"},
      {"a name field of blanks", ""},
      {"the name of a file already received", "QaStock2.exe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NewServer();
    NewScript();
    server_->SetReplyName("Help.txt", c.name);
    StartServer();
    root_.Write("prog/QaStock.exe", "old main program");
    script_->AnswerBox(kIdOk);  // the outcome
    Open();
    ASSERT_TRUE(PumpUntil([&] { return frm_->Finished(); }));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].rfind(kDownloadFailed, 0), 0u) << Boxes()[0];
    EXPECT_NE(Boxes()[0].find("Help.txt：服务器发来的文件名不符"), std::string::npos) << Boxes()[0];
    EXPECT_TRUE(Logged(std::string("升级失败:收到未请求的文件，已拒绝：") + c.name));
    EXPECT_FALSE(FileExists(root_.Sub("prog/Help.txt")));
    EXPECT_FALSE(FileExists(root_.Sub("prog/Other.txt")) || FileExists(root_.Sub("prog/Update/Other.txt")));
    EXPECT_EQ(root_.Read("prog/QaStock.exe"), Served("QaStock2.exe")) << "the files that came are in place";
    frm_.reset();
  }
}

// A folder the run cannot write is said plainly and the window closes: at
// once when the staging folder cannot be made, after the downloads when the
// staging settings cannot be written (the write used to throw out of the
// message handler and leave the window at its last count).
TEST_F(UpdaterFaultsTest, AFolderThatCannotBeWrittenIsSaidAndTheWindowCloses) {
  struct Case {
    const char* what;
    std::function<void(TempDir&)> block;
    bool fetched;  // files were asked for before the fault showed
  };
  const Case cases[] = {
      {"the staging folder cannot be made", [](TempDir& d) { d.Write("prog/Update", "a file"); }, false},
      {"the staging settings cannot be written",
       [](TempDir& d) { ASSERT_TRUE(ForceDirectories(d.Sub("prog/Update/QaUpdate.ini"))); }, true},
  };
  StartServer();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    (void)RemoveDirectoryTree(root_.Sub("prog/Update"));
    (void)DeleteFileAt(root_.Sub("prog/Update"));
    c.block(root_);
    const size_t asked = server_->Requested().size();
    script_->AnswerBox(kIdOk);
    Open();
    ASSERT_TRUE(PumpUntil([&] { return frm_->Finished(); }));
    EXPECT_EQ(Boxes().back(), kFolderNotWritable + prog_);
    EXPECT_EQ(server_->Requested().size() > asked, c.fetched);
    EXPECT_EQ(root_.Read("prog/QaStock.exe"), "old main program");
    EXPECT_FALSE(frm_->Installed());
    frm_.reset();
  }
}

// The server's release notes come in GBK and show as text.
TEST_F(UpdaterFaultsTest, ReleaseNotesInGbkShowAsText) {
  server_->SetNotes("本次更新：修正分时图的成交量");
  StartServer();
  script_->AnswerBox(kIdOk);  // the outcome
  Open();
  ASSERT_TRUE(PumpUntil([&] { return frm_->Finished(); }));
  EXPECT_TRUE(InMemo("本次更新：修正分时图的成交量"));
}

// The version file is one file whatever spelling the folder holds: the
// version is read from it, and written back under the updater's spelling
// only, so the main program and the updater read the same record.
TEST(UpdaterVersionFileTest, TheVersionFileIsFoundUnderAnyLetterCase) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, int>> files;  // spelling, recorded version
    int32_t read;
    std::vector<std::string> left;  // the spellings left after the run wrote
  };
  const Case cases[] = {
      {"the updater's spelling", {{"QaUpdate.ini", 7}}, 7, {"QaUpdate.ini"}},
      {"an older build's spelling", {{"QaUpdate.Ini", 7}}, 7, {"QaUpdate.ini"}},
      {"all capitals", {{"QAUPDATE.INI", 7}}, 7, {"QaUpdate.ini"}},
      {"both: the updater's own record is taken", {{"QaUpdate.Ini", 3}, {"QaUpdate.ini", 7}}, 7,
       {"QaUpdate.Ini", "QaUpdate.ini"}},
      {"none", {}, -1, {"QaUpdate.ini"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    for (const auto& [name, version] : c.files) dir.Write(name, "[Setting]\nVersion=" + std::to_string(version) + "\n");
    TUpdaterGlobals g(dir.path());
    g.Load();
    EXPECT_EQ(g.local_version, c.read);
    g.VersionIni().WriteInteger("Setting", "Version", 9);
    EXPECT_EQ(ListFiles(dir.path(), "qaupdate.ini"), c.left);
    EXPECT_EQ(TIniFile(dir.Sub("QaUpdate.ini")).ReadInteger("Setting", "Version", 0), 9);
  }
}

// A second updater in a folder ends before it touches anything of the first
// (the staging folder, the staged "QaUpdate$.exe") and says that one runs; a
// lock that cannot be used ends the run with its cause; the hand-over copy,
// which the first starts as it ends, needs no claim.
TEST(UpdaterStartClaimTest, ASecondUpdaterInTheFolderSaysOneRunsAndTouchesNothing) {
  struct Case {
    const char* what;
    const char* own;
    bool claimed;      // the folder was free
    std::string why;   // the lock's refusal (empty: another updater holds it)
    bool runs;
    bool asked;        // the claim was tried
    std::vector<std::string> boxes;
  };
  const std::string unusable = std::string(kLockUnusable) + "QaUpdate.lock: Is a directory";
  const std::vector<Case> cases = {
      {"free", "QaUpdate.exe", true, "", true, true, {}},
      {"another updater", "QaUpdate.exe", false, "", false, true,
       {std::string(kRunningCaption) + ":" + kAlreadyRunning}},
      {"an unusable lock", "QaUpdate.exe", false, unusable, false, true,
       {std::string(kRunningCaption) + ":" + unusable}},
      // (refused by its check here: the hand-over's own box)
      {"the hand-over copy", "QaUpdate$.exe", false, "", false, false,
       {std::string(kHandOverFailedCaption) + ":" + kHandOverFailed}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.Write("QaUpdate$.exe", "staged by the first");
    dir.Write("QaUpdate.exe", "updater");
    dir.Write("Update/Help.txt", "staged by the first");
    bool asked = false;
    std::vector<std::string> boxes;
    TStartEnv env;
    env.folder = dir.path();
    env.own_path = dir.Sub(c.own);
    env.wait = [](int64_t) {};
    env.error_box = [&](const std::string& text, const std::string& caption) { boxes.push_back(caption + ":" + text); };
    env.check = [](const std::string&, std::string&) { return false; };
    env.claim_folder = [&](std::string* why) {
      asked = true;
      *why = c.why;
      return c.claimed;
    };
    EXPECT_EQ(StartUpdater(env), c.runs);
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(boxes, c.boxes);
    EXPECT_EQ(dir.Read("Update/Help.txt"), "staged by the first");
    // The first's staged updater stays; a free folder's is a leftover of an
    // earlier run and goes.
    EXPECT_EQ(FileExists(dir.Sub("QaUpdate$.exe")), !c.runs);
  }
}

// The staged copy of a new updater stays for the staged update that lists
// it (the install at this start puts it in place); any other is a leftover.
TEST(UpdaterStartClaimTest, AStagedUpdateKeepsItsNewUpdater) {
  struct Case {
    const char* what;
    std::string staging_ini;
    bool kept;
  };
  const std::vector<Case> cases = {
      {"staged with the updater", "[Setting]\nIsDownLoadFile=1\nVersion=5\n[Files]\nQaStock2.exe=5\nQaUpdate.Exe=5\n", true},
      {"the updater's name in another case", "[Setting]\nIsDownLoadFile=1\n[Files]\nqaupdate.exe=5\n", true},
      {"staged without the updater", "[Setting]\nIsDownLoadFile=1\n[Files]\nQaStock2.exe=5\n", false},
      {"nothing waits to be installed", "[Setting]\nIsDownLoadFile=0\n[Files]\nQaUpdate.Exe=5\n", false},
      {"no staging folder", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.Write("QaUpdate$.exe", "staged new updater");
    if (!c.staging_ini.empty()) dir.Write("Update/QaUpdate.ini", c.staging_ini);
    TStartEnv env;
    env.folder = dir.path();
    env.own_path = dir.Sub("QaUpdate.exe");
    env.claim_folder = [](std::string*) { return true; };
    EXPECT_TRUE(StartUpdater(env));
    EXPECT_EQ(FileExists(dir.Sub("QaUpdate$.exe")), c.kept);
  }
}

// The program's own version is the note the updater reads from its file
// (a stamped copy is as new as its note says), not a second number.
TEST(UpdaterVersionFileTest, TheRunningProgramsVersionIsTheNoteOfItsFile) {
  TVersionParts parts{};
  ASSERT_TRUE(ReadVersionNote("/proc/self/exe", parts));
  const std::optional<FileVersion> own = GetExeFileVersion();
  ASSERT_TRUE(own.has_value());
  EXPECT_EQ((TVersionParts{static_cast<uint16_t>(own->major), static_cast<uint16_t>(own->minor),
                           static_cast<uint16_t>(own->release), static_cast<uint16_t>(own->build)}),
            parts);
}

}  // namespace updater_faults_test
}  // namespace qa::updater
