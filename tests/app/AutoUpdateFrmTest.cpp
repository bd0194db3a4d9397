// The self-update window against the quote test server on loopback: login,
// version, the program file stored as "QaStock$.exe" and acknowledged (0
// stored, 1 wrong sum, 2 the old staged file read-only), the signature kept
// beside it and checked before the staged program may start; the progress
// labels; the boxes of a refused connection and a refused login.
#include "app/AutoUpdateFrm.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "app/Shutdown.h"
#include "app/UpdateRestart.h"
#include "core/settings/ConfigFile.h"
#include "quote/GlobalAccessors.h"
#include "platform/Files.h"
#include "platform/gfx/ComCtrls.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Edits.h"
#include "platform/gfx/Screen.h"
#include "platform/gfx/StdControls.h"
#include "tests/support/QuoteLoginScript.h"
#include "tests/support/QuoteTestFixture.h"
#include "tests/support/TempDir.h"
#include "tests/support/UpdateScript.h"

namespace qa::app {
namespace {

using test::PumpUntil;

// Runs the self-update window against a local test server and checks the files, acknowledgements
// and message boxes that result. The fixture puts a public key in the settings and a program in
// the server's folder, and the scripts attached to the server answer the login and the download.
// Tests change those scripts or files first, then pump the message loop until the window reports
// that it is done. The script log and the server's records grow over a whole test, so a test with
// several runs must tell old entries from new ones.
constexpr const char* kProgramBytes = "new program bytes";

class AutoUpdateFrmTest : public test::QuoteServerTest {
 protected:
  void SetUp() override {
    // Stops here if the server could not be set up, as the rest of the fixture depends on it.
    ASSERT_NO_FATAL_FAILURE(QuoteServerTest::SetUp());
    WriteSettings(test::UpdateScript::TestPublicKeyHex());
    server_dir_.Write("QaStock.exe", kProgramBytes);
  }
  void TearDown() override {
    server_.Stop();
    FreeGlobalConfigs();
  }
  void WriteSettings(const std::string& key) {
    dir_.Write("QaStock.ini", "[Server]\nUserID=user\nPassword=secret\n[Update]\nPublicKey=" + key + "\n");
    // Drops the loaded configuration, so the next read takes the key just written.
    FreeGlobalConfigs();
  }
  TUpdateServer Server() const { return {"A", "127.0.0.1", server_.tcp_port()}; }
  // Runs the window until it is done; the boxes it showed, in order.
  std::vector<std::string> Run(TAutoUpdateFrm& frm) {
    frm.Show();
    EXPECT_TRUE(PumpUntil(loop_, [&] { return frm.State() == TAutoUpdateFrm::TState::kDone; }));
    std::vector<std::string> boxes;
    // The log covers the whole test, so a second run also returns the boxes of the first. Callers
    // look at the last box or count from a mark of their own.
    for (const auto& e : script_.Log()) {
      if (e.kind == "box") boxes.push_back(e.text);
    }
    return boxes;
  }
  std::string Staged() const { return dir_.Sub("QaStock$.exe"); }

  test::TempDir dir_{true};
  test::TempDir server_dir_;
  TScreen screen_{1280, 800};
  DialogScript script_;
  test::QuoteLoginScript login_{server_};
  // Must stay below server_dir_, whose path it takes when it is built; members are built in the
  // order they are declared.
  test::UpdateScript updates_{server_, server_dir_.path()};
};

const char* const kDoneBox = "升级成功，系统将重新运行最新程序！\r\n注意，请确认数据已经保存完毕再确定！";
const char* const kFailedBox = "升级出现错误，请重新启动系统再试，或从网站升级！";
const char* const kUnverifiedBox = "升级程序未通过校验，不能启动。";

TEST_F(AutoUpdateFrmTest, DownloadOutcomes) {
  struct Case {
    const char* name;
    uint32_t server_version;
    int answer;          // to the "again?" question; 0: not asked
    bool bad_sum;
    bool read_only_old;  // an old "QaStock$.exe" that may not be deleted
    int32_t ack;         // -1: no program file asked
    std::string box;     // the one box shown
    bool bad_signature = false;
  };
  // Versions are set relative to the running program, so the cases hold whatever its version is.
  const uint32_t running = RunningProgramVersion();
  const Case cases[] = {
      {"newer version", running + 1, 0, false, false, 0, kDoneBox},
      {"same version, again", running, kIdYes, false, false, 0, kDoneBox},
      {"same version, no", running, kIdNo, false, false, -1, ""},
      {"wrong sum", running + 1, 0, true, false, 1, kFailedBox},
      {"read-only staged file", running + 1, 0, false, true, 2, kFailedBox},
      // Stored, but the signature does not check: told once, as unverified,
      // never as a success first.
      {"bad signature", running + 1, 0, false, false, 0, kUnverifiedBox, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    (void)DeleteFileAt(Staged());
    (void)DeleteFileAt(Staged() + ".sig");
    // Leaves a staged file with write permission removed. The window is expected to keep its
    // content and to report 2.
    if (c.read_only_old) {
      dir_.Write("QaStock$.exe", "old");
      ASSERT_EQ(::chmod(Staged().c_str(), 0444), 0);
    }
    login_.SetSoftwareVersion(c.server_version);
    // Spoils one transfer only, so the next case gets a right sum again.
    if (c.bad_sum) updates_.BadSumOnce();
    if (c.bad_signature) {
      server_dir_.Write("QaStock.exe.sig", std::string(64, 'x'));
    } else {
      (void)DeleteFileAt(server_dir_.Sub("QaStock.exe.sig"));
    }
    if (c.answer != 0) script_.AnswerBox(c.answer);
    // All cases share one server and one log, so each counts from where the last one ended.
    const size_t acks_before = updates_.Acks().size();
    const size_t boxes_before = script_.Log().size();
    TAutoUpdateFrm frm(&screen_, Server());
    (void)Run(frm);
    std::vector<std::string> boxes;
    for (size_t i = boxes_before; i < script_.Log().size(); ++i) {
      if (script_.Log()[i].kind == "box") boxes.push_back(script_.Log()[i].text);
    }
    // Answering No must end the run before any request for the program, with no staged file left.
    if (c.ack < 0) {
      EXPECT_TRUE(server_.FramesWithCommand(50).empty());
      EXPECT_FALSE(FileExists(Staged()));
    } else {
      // The window can be done before the server has handled the acknowledgement, so the loop is
      // pumped until the count grows.
      ASSERT_TRUE(PumpUntil(loop_, [&] { return updates_.Acks().size() > acks_before; }));
      EXPECT_EQ(updates_.Acks().back().name, "QaStock.exe");
      EXPECT_EQ(updates_.Acks().back().result, c.ack);
      // An acknowledgement of 0 only says that the file was stored; being ready also takes a good
      // signature.
      EXPECT_EQ(frm.UpdateReady(), c.ack == 0 && !c.bad_signature);
      if (c.ack == 0) {
        EXPECT_EQ(dir_.Read("QaStock$.exe"), kProgramBytes);
      } else if (c.ack == 1) {
        // After a wrong sum nothing may stay staged.
        EXPECT_FALSE(FileExists(Staged()));
      } else {
        EXPECT_EQ(dir_.Read("QaStock$.exe"), "old");
      }
    }
    // Takes out the question about the same version, so that only the closing box is compared.
    if (c.answer != 0 && !boxes.empty()) boxes.erase(boxes.begin());  // the question
    EXPECT_EQ(boxes, c.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.box});
    // Gives the write permission back, so that later steps can replace the file.
    if (c.read_only_old) (void)::chmod(Staged().c_str(), 0644);
    // The case answered with No expects no frame of command 50, and the cases before it did cause
    // some.
    server_.ClearFrames();
  }
}

TEST_F(AutoUpdateFrmTest, OnlyAGoodSignatureMakesTheStagedProgramStartable) {
  login_.SetSoftwareVersion(RunningProgramVersion() + 1);
  {
    TAutoUpdateFrm frm(&screen_, Server());
    (void)Run(frm);
    ASSERT_TRUE(frm.UpdateReady());
  }
  ASSERT_TRUE(FileExists(Staged() + ".sig"));
  struct stat st {};
  ASSERT_EQ(::stat(Staged().c_str(), &st), 0);
  // The mask covers the execute bits of owner, group and others; none may be set.
  EXPECT_EQ(st.st_mode & 0111, 0u) << "not executable: it starts only from checked bytes";

  const std::string good_sig = dir_.Read("QaStock$.exe.sig");
  struct Case {
    const char* name;
    std::string key;
    std::string sig;  // "" : none
    bool passes;
  };
  // Each of the first three cases breaks one condition. The good case must stay last, because the
  // checks after the loop use the key and signature it leaves behind.
  const Case cases[] = {
      {"no key set", "", good_sig, false},
      {"missing signature", test::UpdateScript::TestPublicKeyHex(), "", false},
      {"bad signature", test::UpdateScript::TestPublicKeyHex(), std::string(64, 'x'), false},
      {"good signature", test::UpdateScript::TestPublicKeyHex(), good_sig, true},
  };
  for (const Case& c : cases) {
    WriteSettings(c.key);
    (void)DeleteFileAt(Staged() + ".sig");
    if (!c.sig.empty()) dir_.Write("QaStock$.exe.sig", c.sig);
    // Filled beforehand to prove that a failed check empties the buffer and does not leave old
    // bytes to be started.
    std::string bytes = "left over";
    EXPECT_EQ(CheckStagedProgram(Staged(), bytes), c.passes) << c.name;
    EXPECT_EQ(bytes, c.passes ? kProgramBytes : "") << c.name;
  }
  // The hand-off at the main window's end uses the same check.
  RegisterUpdateServices();
  std::string bytes;
  EXPECT_TRUE(StagedProgramCheck()(Staged(), bytes));
  EXPECT_EQ(bytes, kProgramBytes);
  // An updater in the folder without a good signature is never started,
  // whether it came with the program or not.
  std::vector<std::string> started;
  // Notes the path and returns 1 without starting a process. A result of 1 below therefore comes
  // from this starter, and -1 means it was not called.
  const TProgramStarter record = [&](const std::string& p, const std::vector<std::string>&) {
    started.push_back(p);
    return 1;
  };
  dir_.Write("QaUpdate.exe", "unsigned updater");
  EXPECT_EQ(StartCheckedProgram(dir_.Sub("QaUpdate.exe"), {}, record), -1);
  // The signature is good for the staged program but was made over other bytes, so it must fail
  // here.
  dir_.Write("QaUpdate.exe.sig", good_sig);  // the signature of another file
  EXPECT_EQ(StartCheckedProgram(dir_.Sub("QaUpdate.exe"), {}, record), -1);
  EXPECT_TRUE(started.empty());
  EXPECT_EQ(StartCheckedProgram(Staged(), {}, record), 1);
  EXPECT_EQ(started, std::vector<std::string>{Staged()});
  UnregisterUpdateServices();
}

TEST_F(AutoUpdateFrmTest, RefusedConnectionAndLoginCloseWithTheirBoxes) {
  {
    // A login result other than 0 stands for a refusal; the window must still reach its done
    // state.
    login_.SetLoginResult(1);
    TAutoUpdateFrm frm(&screen_, Server());
    const auto boxes = Run(frm);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "登录服务器失败，帐户密码错误，请检查密码后重试！");
  }
  // The port is read before the server stops, so the next window tries an address where nothing
  // listens any more.
  uint16_t closed_port = server_.tcp_port();
  server_.Stop();
  TAutoUpdateFrm frm(&screen_, {"A", "127.0.0.1", closed_port});
  const auto boxes = Run(frm);
  ASSERT_FALSE(boxes.empty());
  // The last box is compared because the log still holds those of the refused login above.
  EXPECT_EQ(boxes.back(), "当前自动升级服务已停止，请稍后再试！");
  EXPECT_FALSE(frm.UpdateReady());
}

TEST_F(AutoUpdateFrmTest, ProgressShowsOnlyAboveTheFloor) {
  TAutoUpdateFrm frm(&screen_, Server());
  // A total of 9999 is below the floor, so the labels keep their first values; 20000 is above it.
  frm.ShowProgress(5000, 9999);
  EXPECT_EQ(frm.TotalLabel().Caption(), "");
  EXPECT_EQ(frm.SpeedLabel().Caption(), "0 Byte/s");
  frm.ShowProgress(12345, 20000);
  EXPECT_EQ(frm.TotalLabel().Caption(), "20,000");
  EXPECT_EQ(frm.ReceiveLabel().Caption(), "12,345");
  // 12345 of 20000 is 61.7 percent, shown rounded to 62.
  EXPECT_EQ(frm.PercentLabel().Caption(), "62%");
  EXPECT_EQ(frm.Progress().Max(), 20000);
  EXPECT_EQ(frm.Progress().Position(), 12345);
}

TEST_F(AutoUpdateFrmTest, ReleaseNotesNewestFirstWithTheCaretAtTheStart) {
  const std::vector<TReleaseNote> notes = {{"2026-12-14", "1.0.0.1", {"甲", "乙"}}, {"2026-11-01", "1.0.0.0", {"丙"}}};
  // Numbering starts again at 1 in each release, and an empty line parts two releases but does not
  // follow the last.
  EXPECT_EQ(ReleaseNotesText(notes),
            "2026-12-14 更新版本为1.0.0.1，与前版本比较\n1、甲\n2、乙\n\n"
            "2026-11-01 更新版本为1.0.0.0，与前版本比较\n1、丙\n");
  TUpdateHistoryFrm frm(&screen_, notes);
  EXPECT_EQ(frm.Caption(), "版本升级记录");
  // Moves the caret away first, so the check after Show proves that showing the window puts it
  // back.
  frm.Notes().SetSelStart(20);
  frm.Show();
  EXPECT_TRUE(frm.Notes().ReadOnly());
  EXPECT_EQ(frm.Notes().SelStart(), 0);
}

}  // namespace
}  // namespace qa::app
