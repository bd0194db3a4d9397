#include "cardroom/GameHost.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "cardroom/KuoMainFrm.h"
#include "platform/Files.h"
#include "platform/IniFile.h"
#include "platform/Loop.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Screen.h"
#include "tests/support/TempDir.h"

namespace qa::cardroom {
namespace {

class CardroomGameHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    script_.SetOnUnscripted([](const std::string& what) { ADD_FAILURE() << "unexpected box: " << what; });
  }
  void Copy(const std::string& from, const std::string& name) {
    std::filesystem::copy_file(from, dir_.Sub(name), std::filesystem::copy_options::overwrite_existing);
  }
  void Ours(const std::string& name) { Copy(std::string(QA_CARD_LIB_DIR) + "/" + name, name); }
  std::vector<std::string> Boxes() const {
    std::vector<std::string> out;
    for (const auto& e : script_.Log()) out.push_back(e.text);
    return out;
  }

  test::TempDir dir_{true};
  MessageLoop loop_;
  TScreen screen_{1280, 800};
  DialogScript script_;
};

TEST_F(CardroomGameHostTest, EditionsDecideWhetherTheGameStaysLoaded) {
  Ours("LandBattle.so");
  Copy(QA_CARD_FAKE_GAME20, "runfast.SO");  // any letter case is found
  TGameHost host;
  // Equal edition: loaded, no question.
  EXPECT_TRUE(host.LoadDLL(2, "1.0"));
  EXPECT_TRUE(host.Loaded());
  EXPECT_EQ(host.Edition(), "1.0");
  // Another edition: the question, and the library is released.
  script_.AnswerBox(kIdNo);
  EXPECT_FALSE(host.LoadDLL(4, "1.0"));
  EXPECT_FALSE(host.Loaded());
  EXPECT_EQ(Boxes().back(), "需要1.0 版本,你现在的版本为2.0.现在更新吗?");
  // A missing library: the install question with the game and its file.
  script_.AnswerBox(kIdNo);
  EXPECT_FALSE(host.LoadDLL(3, "1.0"));
  EXPECT_EQ(Boxes().back(), "进入游戏错误,你可能没有下载安装此游戏!需要安装游戏吗？拱猪 PigHunt.dll");
  EXPECT_FALSE(host.Loaded());
  EXPECT_EQ(script_.Log().size(), 2u);
}

TEST_F(CardroomGameHostTest, TheGameWindowTakesFramesAndGivesItsOwn) {
  Ours("KUO.so");
  TGameHost host;
  ASSERT_TRUE(host.LoadDLL(0, "1.0"));
  ASSERT_TRUE(host.ShowDll("王五", "小王", 3, 4));
  ASSERT_NE(host.GameWindow(), 0);
  const int32_t window = host.GameWindow();
  EXPECT_TRUE(host.ShowDll("x", "y", 0, 0));
  EXPECT_EQ(host.GameWindow(), window) << "an open window stays";
  // An open window skips the edition check.
  EXPECT_TRUE(host.LoadDLL(0, "9.9"));
  EXPECT_TRUE(host.PollOutData().empty());
  const std::string frame = std::string("w!\x05\0\0\0\0", 7) + "r1234";
  host.ForwardInData(reinterpret_cast<const uint8_t*>(frame.data()), frame.size());
  const std::vector<uint8_t> out = host.PollOutData();
  ASSERT_GE(out.size(), 2u);
  EXPECT_EQ(out[0], 'R');
  EXPECT_EQ(out[1], '1');
  EXPECT_TRUE(host.PollOutData().empty());
  EXPECT_TRUE(host.CloseDll());
  EXPECT_EQ(host.GameWindow(), 0);
  host.ForwardInData(reinterpret_cast<const uint8_t*>(frame.data()), frame.size());  // no window: nothing
}

TEST_F(CardroomGameHostTest, ThePictureLibraryDrawsFacesAndTables) {
  Ours("AvatarArt.so");
  TGameHost host;
  EXPECT_TRUE(host.CheckDataDll());
  const TCardPicture face = host.Face(3);
  ASSERT_EQ(face.width, 32);
  ASSERT_EQ(face.rgba.size(), 32u * 32 * 4);
  EXPECT_EQ(face.rgba[(16 * 32 + 16) * 4 + 3], 255) << "the disc is opaque";
  EXPECT_EQ(face.rgba[3], 0) << "the corner is clear";
  EXPECT_NE(host.Face(0).rgba, face.rgba);
  EXPECT_NE(host.TablePicture(0).rgba, host.TablePicture(1).rgba);
}

TEST_F(CardroomGameHostTest, AnOtherOrMissingPictureLibraryStartsTheUpdaterAndEnds) {
  struct Case {
    const char* what;
    bool install;
    const char* box;
  };
  for (const Case& c : {Case{"edition 1.1", true, "你需要更新头像数据信息文件!AvatarArt.dll 1.1"},
                        Case{"missing", false, "你需要更新头像数据信息文件!AvatarArt.dll "}}) {
    (void)DeleteFileAt(dir_.Sub("AvatarArt.so"));
    if (c.install) Copy(QA_CARD_FAKE_AVATAR11, "AvatarArt.so");
    std::vector<std::string> started;
    int terminated = 0;
    TKuoEnv env;
    env.start_program = [&](const std::string& program, const std::vector<std::string>&) {
      started.push_back(program);
      return 1;
    };
    env.terminate = [&] { ++terminated; };
    TfrmMain frm(&screen_, loop_, dir_.path(), env);
    script_.AnswerBox(kIdOk);
    EXPECT_FALSE(frm.Start()) << c.what;
    EXPECT_EQ(Boxes().back(), c.box);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], JoinPath(dir_.path(), "Update.exe"));
    EXPECT_EQ(terminated, 1);
  }
  EXPECT_TRUE(FileExists(dir_.Sub("KuoClient.Log"))) << "the reason is in the error log";
}

}  // namespace
}  // namespace qa::cardroom
