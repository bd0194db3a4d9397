// The version-file window against the quote test server: only missing or
// older files are asked for, each is written (folders made) and
// acknowledged, and when all have arrived "VersionFile.Ini" has the new
// version and the line is closed; a list with nothing newer closes the line
// at once; a file that never arrives ends the update after 60 s; unsafe names
// are skipped and nothing lands outside the program folder; the updater is
// fetched with its signature and kept aside.
#include "app/UpdateFileFrm.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/AutoUpdateFrm.h"
#include "core/VersionFile.h"
#include "core/settings/ConfigFile.h"
#include "quote/GlobalAccessors.h"
#include "platform/Conventions.h"
#include "platform/Files.h"
#include "platform/IniFile.h"
#include "platform/gfx/Screen.h"
#include "tests/support/QuoteLoginScript.h"
#include "tests/support/QuoteTestFixture.h"
#include "tests/support/TempDir.h"
#include "tests/support/UpdateScript.h"

namespace qa::app {
namespace {

using test::PumpUntil;

class UpdateFileFrmTest : public test::QuoteServerTest {
 protected:
  UpdateFileFrmTest() : QuoteServerTest(conv::EncodeDate(2024, 6, 28) + 0.5) {}
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(QuoteServerTest::SetUp());
    dir_.Write("VersionFile.Ini", "[Setting]\nVersion=3\n[VersionFile]\na.wav=1\nb.wav=1\n");
    FreeServerVersionFileList();
  }
  void TearDown() override {
    frm_.reset();
    local_.reset();
    server_.Stop();
    FreeServerVersionFileList();
  }
  void Make() {
    local_ = std::make_unique<TVersionFileList>(dir_.path());
    local_->Load();
    frm_ = std::make_unique<TUpdateFileFrm>(&screen_, local_.get());
  }
  void ServeList(const std::string& entries, int version = 5) {
    server_dir_.Write("VersionFile.Ini", "[Setting]\nVersion=" + std::to_string(version) +
                                             "\nSoundFileName=s.wav\nLogPicFileName=l.png\n[VersionFile]\n" + entries);
  }
  bool StartAndFinish(int mode) {
    if (!frm_->Start(mode, {"A", "127.0.0.1", server_.tcp_port()})) return false;
    return PumpUntil(loop_, [&] { return frm_->Mode() == kUpdateFileIdle; });
  }

  test::TempDir dir_{true};
  test::TempDir server_dir_;
  TScreen screen_{1280, 800};
  test::QuoteLoginScript login_{server_};
  test::UpdateScript updates_{server_, server_dir_.path()};
  std::unique_ptr<TVersionFileList> local_;
  std::unique_ptr<TUpdateFileFrm> frm_;
};

TEST_F(UpdateFileFrmTest, FetchesOnlyMissingOrOlderFilesThenSavesTheListAndCloses) {
  ServeList("a.wav=1\nb.wav=2\nc.wav=4\nsub\\d.txt=1\n");
  for (const char* name : {"a.wav", "b.wav", "c.wav", "sub/d.txt"}) server_dir_.Write(name, std::string("new ") + name);
  // The main window's check gives the server list the announced version.
  GetServerVersionFileList().SetVersion(5);
  Make();
  ASSERT_TRUE(StartAndFinish(kUpdateFileVersionFiles));
  EXPECT_EQ(updates_.FilesAsked(), (std::vector<std::string>{"b.wav", "c.wav", "sub\\d.txt"}));
  EXPECT_EQ(dir_.Read("b.wav"), "new b.wav");
  EXPECT_EQ(dir_.Read("c.wav"), "new c.wav");
  EXPECT_EQ(dir_.Read("sub/d.txt"), "new sub/d.txt");
  EXPECT_FALSE(FileExists(dir_.Sub("a.wav")));
  ASSERT_TRUE(PumpUntil(loop_, [&] { return updates_.Acks().size() == 3; }));
  for (const auto& ack : updates_.Acks()) EXPECT_EQ(ack.result, 0) << ack.name;
  TIniFile saved(dir_.Sub("VersionFile.Ini"));
  EXPECT_EQ(saved.ReadInteger("Setting", "Version", 0), 5);
  EXPECT_EQ(saved.ReadInteger("VersionFile", "b.wav", 0), 2);
  EXPECT_EQ(saved.ReadInteger("VersionFile", "c.wav", 0), 4);
  EXPECT_EQ(saved.ReadString("Setting", "SoundFileName", ""), "s.wav");
  EXPECT_EQ(GetServerVersionFileList().GetVersion(), -1);
  EXPECT_FALSE(frm_->Connected());
  // A second start while idle runs again (nothing newer now).
  ASSERT_TRUE(StartAndFinish(kUpdateFileVersionFiles));
  EXPECT_EQ(updates_.FilesAsked().size(), 3u);
}

TEST_F(UpdateFileFrmTest, NothingNewerClosesAtOnceAndABusyWindowIgnoresStarts) {
  ServeList("a.wav=1\nb.wav=0\n");
  Make();
  ASSERT_TRUE(frm_->Start(kUpdateFileVersionFiles, {"A", "127.0.0.1", server_.tcp_port()}));
  EXPECT_FALSE(frm_->Start(kUpdateFileUpdater, {"A", "127.0.0.1", server_.tcp_port()}));
  ASSERT_TRUE(PumpUntil(loop_, [&] { return frm_->Mode() == kUpdateFileIdle; }));
  EXPECT_TRUE(updates_.FilesAsked().empty());
  EXPECT_FALSE(frm_->Connected());
  TIniFile kept(dir_.Sub("VersionFile.Ini"));
  EXPECT_EQ(kept.ReadInteger("Setting", "Version", 0), 3);
}

TEST_F(UpdateFileFrmTest, AFileThatNeverArrivesEndsTheUpdateAfterSixtySeconds) {
  ServeList("gone.wav=1\n");  // listed, but not in the server's folder
  Make();
  ASSERT_TRUE(frm_->Start(kUpdateFileVersionFiles, {"A", "127.0.0.1", server_.tcp_port()}));
  ASSERT_TRUE(PumpUntil(loop_, [&] { return frm_->Requested() == 1; }));
  clock_->Advance(TUpdateFileFrm::kFileWaitMs - 1);
  loop_.ProcessMessages();
  EXPECT_EQ(frm_->Mode(), kUpdateFileVersionFiles);
  clock_->Advance(1);
  loop_.ProcessMessages();
  EXPECT_EQ(frm_->Mode(), kUpdateFileIdle);
  EXPECT_FALSE(frm_->Connected());
}

TEST_F(UpdateFileFrmTest, UnsafeNamesAreSkippedAndNothingIsWrittenOutside) {
  const std::string outside = dir_.Sub("../outside-w51.txt");
  (void)DeleteFileAt(outside);
  ServeList("../outside-w51.txt=1\n/etc/x=1\na\\..\\..\\x=1\nC:x=1\nQaStock.exe=9\nok.txt=1\n");
  server_dir_.Write("ok.txt", "ok");
  // The server answers the good name under an unsafe one.
  updates_.SendUnder("ok.txt", "../outside-w51.txt");
  Make();
  ASSERT_TRUE(frm_->Start(kUpdateFileVersionFiles, {"A", "127.0.0.1", server_.tcp_port()}));
  ASSERT_TRUE(PumpUntil(loop_, [&] { return !updates_.Acks().empty(); }));
  EXPECT_EQ(updates_.FilesAsked(), std::vector<std::string>{"ok.txt"});
  EXPECT_EQ(updates_.Acks().front().result, 3);  // refused
  EXPECT_FALSE(FileExists(outside));
  EXPECT_FALSE(FileExists(dir_.Sub("ok.txt")));
  EXPECT_FALSE(FileExists(dir_.Sub("QaStock.exe")));

  struct Case {
    std::string name;
    bool allowed;
  };
  const Case names[] = {
      {"../x", false},     {"/etc/x", false},      {"a\\..\\..\\x", false}, {"C:x", false},
      {std::string("a\0b", 3), false}, {"QaUpdate.exe", false}, {"qastock$.EXE", false},
      {"sub\\d.txt", true}, {"sounds/a.wav", true},
      // Libraries the programs load from their folder, under either spelling.
      {"QaDataEx.so", false}, {"QaStockData.so", false}, {"qadataex.DLL", false}, {"Qadywq.dll", false},
      {"Qadywq.so", false}, {"Dadoru32_vizi.so", false}, {"Qadywq_yjxz.so", false}, {"Qadywq32.so", false},
      {"sub/x.SO", false}, {"KuoClient.exe", false},
      // The settings that hold the update's public key.
      {"QaStock.ini", false}, {"qastockdefault.INI", false}, {"QaUpdate.ini", false},
      {"QaStock.ini.txt", true}, {"Data/notes.so.txt", true},
      // Versioned libraries and scripts run too; the password's key file is the user's.
      {"libx.so.1", false}, {"lib/libx.SO.1.2", false}, {"start.sh", false}, {"QaStock.key", false},
  };
  for (const Case& c : names) EXPECT_EQ(VersionFileNameAllowed(c.name), c.allowed) << c.name;
}

TEST_F(UpdateFileFrmTest, TheUpdaterIsKeptAsideWithItsSignature) {
  server_dir_.Write("QaUpdate.exe", "updater bytes");
  Make();
  ASSERT_TRUE(StartAndFinish(kUpdateFileUpdater));
  EXPECT_FALSE(FileExists(dir_.Sub("QaUpdate.exe")));
  EXPECT_EQ(dir_.Read("QaUpdate$.exe"), "updater bytes");
  dir_.Write("QaStock.ini", "[Update]\nPublicKey=" + test::UpdateScript::TestPublicKeyHex() + "\n");
  FreeGlobalConfigs();
  EXPECT_TRUE(CheckStagedProgram(dir_.Sub("QaUpdate$.exe")));
  FreeGlobalConfigs();
}

}  // namespace
}  // namespace qa::app
