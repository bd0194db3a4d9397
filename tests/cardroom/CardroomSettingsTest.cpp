/*
 * Checks the login dialog, the parameter dialog and the one settings file both of them use. The
 * tests set controls as a user would, log in or save, and then read the file again from disk, so
 * what is shown and what is stored are compared separately. Loading the login settings can itself
 * change the file, because an unsealed or unwanted password is rewritten at that point. Message
 * boxes are answered by a script, which has to be given its answer before the step that opens the
 * box. The last test needs no dialog and converts colour names both ways.
 */
#include "cardroom/KuoSettings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "cardroom/KuoForms.h"
#include "cardroom/LoginFrm.h"
#include "platform/Files.h"
#include "platform/IniFile.h"
#include "platform/Loop.h"
#include "platform/Secret.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Edits.h"
#include "platform/gfx/ListControls.h"
#include "platform/gfx/RecordingCanvas.h"
#include "platform/gfx/Screen.h"
#include "tests/support/TempDir.h"

namespace qa::cardroom {
namespace {

// Returns only the permission bits, and 0 when the file cannot be examined, so a missing file
// cannot pass for one with mode 0600.
mode_t Mode(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

class CardroomDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    script_.SetOnUnscripted([](const std::string& what) { ADD_FAILURE() << "unexpected box: " << what; });
  }
  std::string Ini(const std::string& section, const std::string& key) {
    return TIniFile(SettingsPath(dir_.path())).ReadString(section, key, "<none>");
  }
  test::TempDir dir_{true};
  MessageLoop loop_;
  TScreen screen_{1280, 800};
  DialogScript script_;
};

TEST_F(CardroomDialogTest, AFirstStartShowsGuestAndTheProxyPort) {
  TGameLogin login(&screen_, dir_.path(), "10.0.0.1");
  EXPECT_TRUE(login.Guest().Checked());
  EXPECT_EQ(login.ProxyPort().Text(), "1080");
  EXPECT_EQ(login.User().Text(), "");
  EXPECT_EQ(login.Password().Text(), "");
  EXPECT_EQ(login.Server().Text(), "网通服务器一");
  // While guest is ticked, the account fields are disabled; unticking it enables them again, as
  // the next test shows.
  EXPECT_FALSE(login.User().Enabled());
  EXPECT_FALSE(login.SavePassword().Enabled());
  EXPECT_FALSE(login.ProxyHost().Enabled());
  EXPECT_FALSE(FileExists(SettingsPath(dir_.path()))) << "nothing is written before the login";
}

TEST_F(CardroomDialogTest, TheLoginButtonWritesTheSettingsAsTicked) {
  struct Case {
    const char* what;
    bool save;
    const char* server;
    const char* address;
  };
  // Both cases use the same directory, so the second dialog opens on the file that the first one
  // wrote.
  for (const Case& c : {Case{"password not saved, a list item", false, "电信服务器一", "10.0.0.1"},
                        Case{"password saved, an address typed", true, "192.0.2.7", "192.0.2.7"}}) {
    TGameLogin login(&screen_, dir_.path(), "10.0.0.1");
    login.Guest().SetChecked(false);  // as a click: the fields come back
    EXPECT_TRUE(login.User().Enabled());
    EXPECT_TRUE(login.SavePassword().Enabled());
    login.User().SetText("张三");
    login.Password().SetText("s3cret");
    login.Server().SetText(c.server);
    login.SavePassword().SetChecked(c.save);
    TLoginRequest got;
    // The handler runs inside Login, which is why got can be checked straight after the call.
    login.SetOnLogin([&](const TLoginRequest& r) { got = r; });
    ASSERT_TRUE(login.Login()) << c.what;
    // A server picked from the list yields the address given to the constructor, while a typed one
    // is passed on as it is. The file keeps the text of the field in both cases, not the address
    // it led to.
    EXPECT_EQ(got.address, c.address) << c.what;
    EXPECT_EQ(got.user, "张三");
    EXPECT_EQ(got.password, "s3cret");
    EXPECT_EQ(Ini("Server", "IP"), c.server) << c.what;
    EXPECT_EQ(Ini("User", "ID"), "张三");
    EXPECT_EQ(Ini("User", "CK"), c.save ? "1" : "0") << c.what;
    const std::string pw = Ini("User", "PW");
    if (c.save) {
      // Searching backwards from position 0 can only match at the start, so this is a prefix test.
      EXPECT_EQ(pw.rfind("enc1:", 0), 0u) << "sealed, never plain";
      EXPECT_EQ(pw.find("s3cret"), std::string::npos);
    } else {
      EXPECT_EQ(pw, "");
    }
    EXPECT_EQ(Ini("Proxy", "ProxyHost"), "<none>") << "written only with the proxy ticked";
    EXPECT_EQ(Mode(SettingsPath(dir_.path())), 0600u);
    // The next dialog reads the password back only while it is saved.
    TGameLogin again(&screen_, dir_.path(), "10.0.0.1");
    EXPECT_EQ(again.Password().Text(), c.save ? "s3cret" : "") << c.what;
    EXPECT_EQ(again.Server().Text(), c.server);
  }
}

TEST_F(CardroomDialogTest, RefusedInputStaysInTheDialog) {
  struct Case {
    const char* user;
    const char* password;
    const char* box;
  };
  for (const Case& c : {Case{"", "x", "请输入用户名或密码并选择要登陆的服务器."},
                        Case{"a|b", "x", "连接失败,用户名或密码错误!"},
                        Case{"ab", "x\\y", "连接失败,用户名或密码错误!"}}) {
    TGameLogin login(&screen_, dir_.path(), "10.0.0.1");
    login.Guest().SetChecked(false);
    login.User().SetText(c.user);
    login.Password().SetText(c.password);
    bool called = false;
    login.SetOnLogin([&](const TLoginRequest&) { called = true; });
    // Queued before Login, since a box without an answer would fail the test through the fixture's
    // handler.
    script_.AnswerBox(kIdOk);
    EXPECT_FALSE(login.Login());
    EXPECT_FALSE(called);
    ASSERT_FALSE(script_.Log().empty());
    // The log grows over the three cases, so the last entry is the box of this one.
    EXPECT_EQ(script_.Log().back().text, c.box);
  }
  EXPECT_FALSE(FileExists(SettingsPath(dir_.path())));
}

TEST_F(CardroomDialogTest, APlainOldPasswordIsReadOnceAndRewrittenSealed) {
  dir_.Write("CONFIG.INI", "[User]\nID=u\nPW=oldplain\nCK=1\nGuestLogin=0\n");
  EXPECT_EQ(SettingsPath(dir_.path()), dir_.Sub("CONFIG.INI")) << "any letter case is the one file";
  // Loading has a side effect: it returns the plain password and replaces it in the file with a
  // sealed one.
  const TLoginSettings s = TLoginSettings::Load(dir_.path());
  EXPECT_EQ(s.password, "oldplain");
  EXPECT_FALSE(s.guest);
  const std::string stored = Ini("User", "PW");
  EXPECT_TRUE(IsSealedSecret(stored));
  // This second load goes through the sealed value and must give the same password.
  EXPECT_EQ(TLoginSettings::Load(dir_.path()).password, "oldplain");
  // The game's parameters share the file.
  TGameSettings g = TGameSettings::Load(dir_.path());
  // Section and key are given in lower case and read back below as "MACD" and "N1", so their case
  // does not matter.
  g.Set("macd", "n1", "15");
  ASSERT_TRUE(g.Save(dir_.path()));
  // Fails only if both spellings exist with different contents. Where the file system ignores
  // case, both names lead to the same file and the check still holds.
  EXPECT_FALSE(FileExists(dir_.Sub("config.ini")) && FileExists(dir_.Sub("CONFIG.INI")) &&
               dir_.Read("config.ini") != dir_.Read("CONFIG.INI"));
  EXPECT_EQ(Ini("MACD", "N1"), "15");
  EXPECT_EQ(Ini("User", "ID"), "u");

  // A password kept while "保存密码" was off is not read, and removed.
  dir_.Write("CONFIG.INI", "[User]\nID=u\nPW=leftover\nCK=0\n");
  EXPECT_EQ(TLoginSettings::Load(dir_.path()).password, "");
  EXPECT_EQ(Ini("User", "PW"), "");
}

TEST_F(CardroomDialogTest, TheParameterDialogRoundTripsItsDefaults) {
  {
    // The inner block destroys this dialog before a second one is opened on the file it saved.
    TJSetFrm frm(&screen_, dir_.path());
    for (const TGameSettingKey& k : GameSettingKeys()) {
      // Field gives null for settings that have no edit box, such as those chosen from a list;
      // these are covered by the file check after saving.
      if (TEdit* e = frm.Field(k.section, k.key)) {
        EXPECT_EQ(e->Text(), k.def) << k.section << "/" << k.key;
      }
    }
    EXPECT_EQ(frm.Choice("JLine1", "Color")->Text(), "clBlack");
    EXPECT_EQ(frm.Choice("Media", "Sound")->Text(), "开");
    ASSERT_TRUE(frm.Save());
  }
  for (const TGameSettingKey& k : GameSettingKeys()) EXPECT_EQ(Ini(k.section, k.key), k.def) << k.section << "/" << k.key;

  // Typed and pasted letters never reach a number field; an empty day field saves "0".
  TJSetFrm frm(&screen_, dir_.path());
  TEdit* n1 = frm.Field("MACD", "N1");
  // With everything selected, the inserted text replaces the old value, and only its digits are
  // kept: "a1b2" becomes "12".
  n1->SelectAll();
  n1->SetSelText("a1b2");
  EXPECT_EQ(n1->Text(), "12");
  frm.Field("JLine2", "Days")->SetText("");
  frm.Choice("JLine3", "Color")->SetItemIndex(9);  // clRed
  frm.Choice("Media", "Note")->SetItemIndex(1);    // 关
  ASSERT_TRUE(frm.Save());
  EXPECT_EQ(Ini("MACD", "N1"), "12");
  EXPECT_EQ(Ini("JLine2", "Days"), "0");
  EXPECT_EQ(Ini("JLine3", "Color"), "clRed");
  // The list shows a word, but the file gets a digit: "关" is saved as "0".
  EXPECT_EQ(Ini("Media", "Note"), "0");
}

TEST_F(CardroomDialogTest, TheParameterDialogShowsColoursAndEscapeCancels) {
  // Written before the dialog is constructed, which loads it. JLine1 is left out so that its
  // default, black, is drawn.
  dir_.Write("Config.ini", "[JLine2]\nColor=clRed\n[JLine3]\nColor=$00123456\n");
  TJSetFrm frm(&screen_, dir_.path());
  frm.Show();
  // What a colour box draws: a swatch of the colour and the name without
  // "cl"; the stored name itself is never shown.
  struct Case {
    const char* line;
    TColor color;
    const char* shown;
  };
  // Red is in the lowest byte of a colour, so 0x0000FF is red. A value without a name is shown as
  // "$" and eight hex digits.
  const Case cases[] = {{"JLine1", kColorBlack, "Black"}, {"JLine2", 0x0000FF, "Red"}, {"JLine3", 0x123456, "$00123456"}};
  for (const Case& c : cases) {
    TComboBox& box = *frm.Choice(c.line, "Color");
    const TRect all{0, 0, box.Width(), box.Height()};
    RecordingCanvas canvas({box.Width(), box.Height()});
    PaintTree(box, canvas, {0, 0}, all, {all});
    bool swatch = false, name = false;
    for (const DrawCall& d : canvas.Calls()) {
      // The minimum width keeps a narrow rectangle of the same colour from passing as the swatch.
      swatch = swatch || (d.op == DrawCall::Op::kRectangle && d.brush.color == c.color && d.rect.Width() >= 16);
      name = name || d.text == c.shown;
      EXPECT_EQ(d.text.rfind("cl", 0), std::string::npos) << c.line << " drew " << d.text;
    }
    EXPECT_TRUE(swatch) << c.line;
    EXPECT_TRUE(name) << c.line;
  }
  // The open list shows every colour as a swatch too.
  TComboBox& first = *frm.Choice("JLine1", "Color");
  first.SetDroppedDown(true);
  ASSERT_NE(first.DropList(), nullptr);
  TListBox& list = *first.DropList();
  // Made twenty rows tall so that rows a shorter list would cut off are painted too. With more
  // than twenty named colours this height would have to grow.
  list.SetBounds(list.Left(), list.Top(), list.Width(), 20 * list.ItemHeight());
  const TRect all{0, 0, list.Width(), list.Height()};
  RecordingCanvas canvas({list.Width(), list.Height()});
  PaintTree(list, canvas, {0, 0}, all, {all});
  for (const auto& [stored, color] : NamedColors()) {
    bool swatch = false;
    for (const DrawCall& d : canvas.Calls()) swatch = swatch || (d.op == DrawCall::Op::kRectangle && d.brush.color == color);
    EXPECT_TRUE(swatch) << stored;
  }
  // Escape first closes the open list, then cancels the dialog.
  screen_.PressKey(kVkEscape);
  EXPECT_FALSE(first.DroppedDown());
  EXPECT_EQ(frm.ModalResult(), kMrNone);
  screen_.PressKey(kVkEscape);
  EXPECT_EQ(frm.ModalResult(), kMrCancel);
  EXPECT_EQ(Ini("JLine1", "Color"), "<none>") << "nothing saved";
}

TEST(CardroomColorTest, NamesBothWays) {
  for (const auto& [name, value] : NamedColors()) {
    // Starts at 1, so a call that reported success without storing a value would fail for any
    // colour other than 1.
    uint32_t c = 1;
    ASSERT_TRUE(NameToColor(name, &c));
    EXPECT_EQ(c, value);
    // The way back must give the very same name, so no two names in the list may share a value.
    EXPECT_EQ(ColorToName(value), name);
  }
  uint32_t c = 0;
  EXPECT_TRUE(NameToColor("CLRED", &c));
  EXPECT_EQ(c, 0x0000FFu);
  EXPECT_EQ(ColorToName(0x123456), "$00123456");
  EXPECT_TRUE(NameToColor("$00123456", &c));
  EXPECT_EQ(c, 0x123456u);
  // Refused are an empty text, a name without its "cl", a "$" with no digits, one with eleven
  // digits, and one with letters that are not hex.
  for (const char* bad : {"", "red", "$", "$12345678901", "$xyz"}) EXPECT_FALSE(NameToColor(bad, &c)) << bad;
}

}  // namespace
}  // namespace qa::cardroom
