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

constexpr const char* kProgramBytes = "new program bytes";

class AutoUpdateFrmTest : public test::QuoteServerTest {
 protected:
  void SetUp() override {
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
    FreeGlobalConfigs();
  }
  TUpdateServer Server() const { return {"A", "127.0.0.1", server_.tcp_port()}; }
  // Runs the window until it is done; the boxes it showed, in order.
  std::vector<std::string> Run(TAutoUpdateFrm& frm) {
    frm.Show();
    EXPECT_TRUE(PumpUntil(loop_, [&] { return frm.State() == TAutoUpdateFrm::TState::kDone; }));
    std::vector<std::string> boxes;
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
  test::UpdateScript updates_{server_, server_dir_.path()};
};

const char* const kDoneBox = "升级成功，系统将重新运行最新程序！\r\n注意，请确认数据已经保存完毕再确定！";
const char* const kFailedBox = "升级出现错误，请重新启动系统再试，或从网站升级！";

TEST_F(AutoUpdateFrmTest, DownloadOutcomes) {
  struct Case {
    const char* name;
    uint32_t server_version;
    int answer;          // to the "again?" question; 0: not asked
    bool bad_sum;
    bool read_only_old;  // an old "QaStock$.exe" that may not be deleted
    int32_t ack;         // -1: no program file asked
    std::string box;
  };
  const uint32_t running = RunningProgramVersion();
  const Case cases[] = {
      {"newer version", running + 1, 0, false, false, 0, kDoneBox},
      {"same version, again", running, kIdYes, false, false, 0, kDoneBox},
      {"same version, no", running, kIdNo, false, false, -1, ""},
      {"wrong sum", running + 1, 0, true, false, 1, kFailedBox},
      {"read-only staged file", running + 1, 0, false, true, 2, kFailedBox},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    (void)DeleteFileAt(Staged());
    (void)DeleteFileAt(Staged() + ".sig");
    if (c.read_only_old) {
      dir_.Write("QaStock$.exe", "old");
      ASSERT_EQ(::chmod(Staged().c_str(), 0444), 0);
    }
    login_.SetSoftwareVersion(c.server_version);
    if (c.bad_sum) updates_.BadSumOnce();
    if (c.answer != 0) script_.AnswerBox(c.answer);
    const size_t acks_before = updates_.Acks().size();
    const size_t boxes_before = script_.Log().size();
    TAutoUpdateFrm frm(&screen_, Server());
    std::vector<std::string> boxes = Run(frm);
    boxes.erase(boxes.begin(), boxes.begin() + static_cast<std::ptrdiff_t>(std::min(boxes.size(), boxes_before)));
    if (c.ack < 0) {
      EXPECT_TRUE(server_.FramesWithCommand(50).empty());
      EXPECT_FALSE(FileExists(Staged()));
    } else {
      ASSERT_TRUE(PumpUntil(loop_, [&] { return updates_.Acks().size() > acks_before; }));
      EXPECT_EQ(updates_.Acks().back().name, "QaStock.exe");
      EXPECT_EQ(updates_.Acks().back().result, c.ack);
      EXPECT_EQ(frm.UpdateReady(), c.ack == 0);
      if (c.ack == 0) {
        EXPECT_EQ(dir_.Read("QaStock$.exe"), kProgramBytes);
      } else if (c.ack == 1) {
        EXPECT_FALSE(FileExists(Staged()));
      } else {
        EXPECT_EQ(dir_.Read("QaStock$.exe"), "old");
      }
    }
    ASSERT_FALSE(boxes.empty() && !c.box.empty());
    if (!c.box.empty()) {
      EXPECT_EQ(boxes.back(), c.box);
    }
    if (c.read_only_old) (void)::chmod(Staged().c_str(), 0644);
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
  EXPECT_EQ(st.st_mode & 0111, 0u) << "not executable before the check";

  const std::string good_sig = dir_.Read("QaStock$.exe.sig");
  struct Case {
    const char* name;
    std::string key;
    std::string sig;  // "" : none
    bool passes;
  };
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
    EXPECT_EQ(CheckStagedProgram(Staged()), c.passes) << c.name;
    ASSERT_EQ(::stat(Staged().c_str(), &st), 0);
    EXPECT_EQ((st.st_mode & 0111) != 0, c.passes) << c.name;
  }
  // The hand-off at the main window's end uses the same check.
  RegisterUpdateServices();
  EXPECT_TRUE(StagedProgramCheck()(Staged()));
  UnregisterUpdateServices();
}

TEST_F(AutoUpdateFrmTest, RefusedConnectionAndLoginCloseWithTheirBoxes) {
  {
    login_.SetLoginResult(1);
    TAutoUpdateFrm frm(&screen_, Server());
    const auto boxes = Run(frm);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "登录服务器失败，帐户密码错误，请检查密码后重试！");
  }
  uint16_t closed_port = server_.tcp_port();
  server_.Stop();
  TAutoUpdateFrm frm(&screen_, {"A", "127.0.0.1", closed_port});
  const auto boxes = Run(frm);
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back(), "当前自动升级服务已停止，请稍后再试！");
  EXPECT_FALSE(frm.UpdateReady());
}

TEST_F(AutoUpdateFrmTest, ProgressShowsOnlyAboveTheFloor) {
  TAutoUpdateFrm frm(&screen_, Server());
  frm.ShowProgress(5000, 9999);
  EXPECT_EQ(frm.TotalLabel().Caption(), "");
  EXPECT_EQ(frm.SpeedLabel().Caption(), "0 Byte/s");
  frm.ShowProgress(12345, 20000);
  EXPECT_EQ(frm.TotalLabel().Caption(), "20,000");
  EXPECT_EQ(frm.ReceiveLabel().Caption(), "12,345");
  EXPECT_EQ(frm.PercentLabel().Caption(), "62%");
  EXPECT_EQ(frm.Progress().Max(), 20000);
  EXPECT_EQ(frm.Progress().Position(), 12345);
}

TEST_F(AutoUpdateFrmTest, ReleaseNotesNewestFirstWithTheCaretAtTheStart) {
  const std::vector<TReleaseNote> notes = {{"2026-12-14", "1.0.0.1", {"甲", "乙"}}, {"2026-11-01", "1.0.0.0", {"丙"}}};
  EXPECT_EQ(ReleaseNotesText(notes),
            "2026-12-14 更新版本为1.0.0.1，与前版本比较\r\n1、甲\r\n2、乙\r\n\r\n"
            "2026-11-01 更新版本为1.0.0.0，与前版本比较\r\n1、丙\r\n");
  TUpdateHistoryFrm frm(&screen_, notes);
  EXPECT_EQ(frm.Caption(), "版本升级记录");
  frm.Notes().SetSelStart(20);
  frm.Show();
  EXPECT_TRUE(frm.Notes().ReadOnly());
  EXPECT_EQ(frm.Notes().SelStart(), 0);
}

}  // namespace
}  // namespace qa::app
