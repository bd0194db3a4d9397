/*
 * Checks the lobby's text protocol without a socket: the lines the client sends, the server lines
 * as ParseServerLine sorts them, and the parsers that take over from there, TRoomTable for room
 * groups and ParseLoginUser for the user record. Text is UTF-8 inside the program and GBK on the
 * wire, so the order of conversion and splitting matters throughout. The last test covers the
 * version texts and the portal address.
 */
#include "cardroom/KuoProtocol.h"

#include <gtest/gtest.h>

#include "platform/Text.h"

namespace qa::cardroom {
namespace {

TEST(CardroomLinesTest, ClientLinesAreGbkWithCrLf) {
  struct Case {
    const char* what;
    std::string user, password, version, expected_utf8;
  };
  const std::vector<Case> cases = {
      {"plain", "user", "pass", "1.2.3.4", "!user|pass\\1.2.3.4\r\n"},
      {"guest with an empty password", "GUEST", "", "1.0.0.0", "!GUEST|\\1.0.0.0\r\n"},
      {"a Chinese name in GBK", "张三", "密", "1.0.0.0", "!张三|密\\1.0.0.0\r\n"},
      {"user name cut to 21 characters", std::string(25, 'u'), "p", "1", "!" + std::string(21, 'u') + "|p\\1\r\n"},
  };
  for (const Case& c : cases) {
    // Compared as GBK bytes, so the Chinese case fails if the line is left in UTF-8. In the last
    // case 25 letters go in and 21 come out.
    const std::string line = LoginLine(c.user, c.password, c.version);
    EXPECT_EQ(line, Utf8ToGbk(c.expected_utf8)) << c.what;
  }
  EXPECT_EQ(KeepAliveLine(), std::string("\x14\r\n"));
  EXPECT_EQ(LeaveLine("user"), "$user\r\n");
  EXPECT_EQ(UserCountDatagram(), "UserCount:");
}

TEST(CardroomLinesTest, CredentialsThatWouldSplitTheLineAreRefused) {
  for (const char* ok : {"abc", "张三", "a b", ""}) EXPECT_TRUE(CredentialAllowed(ok)) << ok;
  // These are the characters that give the login line its shape: "|" ends the name, "\" ends the
  // password, CR and LF end the line. The string with a zero byte needs its length of 3, or it
  // would stop at "a".
  for (std::string bad : {std::string("a|b"), std::string("a\\b"), std::string("a\rb"), std::string("a\nb"),
                          std::string("a\0b", 3)}) {
    EXPECT_FALSE(CredentialAllowed(bad));
  }
}

// Builds a server line as the parser expects it: one leading byte, the type byte, GBK text and CR
// LF. The first byte does not matter to the parser; the refusals below start with "x" instead of
// "#".
std::string Line(unsigned char type, const std::string& utf8) {
  return std::string("#") + static_cast<char>(type) + Utf8ToGbk(utf8) + "\r\n";
}

TEST(CardroomLinesTest, ServerLinesByTheirSecondByte) {
  struct Refusal {
    char reason;
    const char* text;
  };
  for (const Refusal& r : {Refusal{'1', "连接失败,用户名或密码错误!"}, Refusal{'2', "连接失败,服务器限制登录!"},
                           Refusal{'3', "连接失败,用户已经登录!\r请稍后重新登录!"},
                           Refusal{'9', "连接失败,请稍后重试,或者更换其它服务器!"}}) {
    // The type is the second byte, '5', and the reason the third. Reason '9' has no text of its
    // own and gets the general one.
    const TServerLine l = ParseServerLine(std::string("x5") + r.reason + "\r\n");
    EXPECT_EQ(l.kind, TLineKind::kRefused);
    EXPECT_EQ(RefusalText(l.reason), r.text);
  }
  const TServerLine a = ParseServerLine(Line('A', "王五|小王|0|1|2|3|新手|一级|良|4|5|6.5[21.2.3.5]"));
  EXPECT_EQ(a.kind, TLineKind::kAccepted);
  EXPECT_EQ(a.accepted.user_text, "王五|小王|0|1|2|3|新手|一级|良|4|5|6.5");
  EXPECT_EQ(a.accepted.version_state, '2');
  EXPECT_EQ(a.accepted.new_version, "1.2.3.5");

  // 0x82 and 0x83 are no GBK characters: the type is read before conversion.
  const TServerLine sys = ParseServerLine(Line(0x82, "系统通知"));
  EXPECT_EQ(sys.kind, TLineKind::kSystemText);
  EXPECT_EQ(sys.text, "系统通知");
  const TServerLine rooms = ParseServerLine(Line(0x83, "{0 1.0[房\\h|1]}"));
  EXPECT_EQ(rooms.kind, TLineKind::kRoomList);
  EXPECT_EQ(rooms.text, "{0 1.0[房\\h|1]}");
  // A line too short to have a second byte is kNone, while a complete line with an unknown type is
  // kOther.
  EXPECT_EQ(ParseServerLine("x").kind, TLineKind::kNone);
  EXPECT_EQ(ParseServerLine("xZ\r\n").kind, TLineKind::kOther);
}

TEST(CardroomRoomTableTest, GroupsFillTheirGameTypeAndLimitsHold) {
  TRoomTable t;
  // "億" is 0x83 0x7C and "俓" 0x82 0x5C in GBK ("|" and "\\" as trail bytes): parsed
  // after conversion, a name never splits.
  const std::string body =
      ParseServerLine(Line(0x83, "{0 1.0[一号房\\127.0.0.1|3001][億俓二号\\10.0.0.2|3002]}{7 9.9[外\\h|1]}{2 2.0[斗\\h|5]}")).text;
  const std::vector<TRoomAdded> added = t.Apply(body);
  // Two rooms of type 0 and one of type 2 are reported; the group of type 7 is skipped without
  // stopping the groups after it.
  ASSERT_EQ(added.size(), 3u);
  EXPECT_EQ(t.Count(0), 2);
  EXPECT_EQ(t.At(0, 0).name, "一号房");
  EXPECT_EQ(t.At(0, 0).host, "127.0.0.1");
  EXPECT_EQ(t.At(0, 0).port, "3001");
  EXPECT_EQ(t.At(0, 0).version, "1.0");
  EXPECT_EQ(t.At(0, 1).name, "億俓二号");
  EXPECT_EQ(t.At(0, 1).version, "1.0");
  EXPECT_EQ(t.At(2, 0).version, "2.0");

  std::string eleven = "{1 1.0";
  // Rooms r0 to r10 are offered and ten are kept, so r9 at index 9 is the last one and r10 is
  // dropped.
  for (int i = 0; i < 11; ++i) eleven += "[r" + std::to_string(i) + "\\h|" + std::to_string(i) + "]";
  eleven += "}";
  TRoomTable t2;
  EXPECT_EQ(t2.Apply(eleven).size(), 10u);
  EXPECT_EQ(t2.At(1, 9).name, "r9");
  // Bodies broken off or malformed at different places. None may leave a room behind in type 0.
  for (const char* damaged : {"{", "{}", "{x[a\\b|1]}", "{0", "{0 1.0[", "{0 1.0[no-slash]}", "}{{"}) {
    TRoomTable t3;
    (void)t3.Apply(damaged);
    EXPECT_EQ(t3.Count(0), 0) << damaged;
  }
}

TEST(CardroomUserRecordTest, LoginUserFieldsLandAtTheirOffsets) {
  TKuoUserRecord rec;
  EXPECT_EQ(rec.UserName(), "NoName");
  // The fields do not land in their own order: the tenth, 33, goes to offset 47, ahead of the
  // seventh at 63. 258 does not fit in one byte, so it shows that offset 75 is read as a whole
  // integer.
  ASSERT_TRUE(ParseLoginUser("王五|小王|1|7|120|-5|新手|一级|良好|33|258|1500.25", rec));
  EXPECT_EQ(rec.UserName(), "王五");
  EXPECT_EQ(rec.NickName(), "小王");
  // The sex is kept as the character '1', not as the number 1.
  EXPECT_EQ(rec.Byte(TKuoUserRecord::kSex), '1');
  EXPECT_EQ(rec.Int(51), 7);
  EXPECT_EQ(rec.Int(55), 120);
  EXPECT_EQ(rec.Int(59), -5);
  EXPECT_EQ(rec.Text(63, 4), "新手");
  EXPECT_EQ(rec.Text(67, 4), "一级");
  EXPECT_EQ(rec.Text(71, 4), "良好");
  EXPECT_EQ(rec.Int(47), 33);
  EXPECT_EQ(rec.Int(75), 258);
  EXPECT_DOUBLE_EQ(rec.Cash(), 1500.25);
  // Texts are cut to their field on a character boundary.
  ASSERT_TRUE(ParseLoginUser(std::string(30, 'n') + "|五个汉字的|0|0|0|0|新手上路|x|y|0|0|0", rec));
  EXPECT_EQ(rec.UserName(), std::string(21, 'n'));
  // The field has 4 bytes and a Chinese character takes two in GBK, so the first two of the four
  // characters remain.
  EXPECT_EQ(rec.Text(63, 4), "新手");
  // Refused are an empty text, too few fields, a letter where an integer belongs and a word where
  // the cash amount belongs.
  for (const char* bad : {"", "a|b|c", "a|b|0|x|0|0|t|l|c|0|0|1", "a|b|0|0|0|0|t|l|c|0|0|cash"}) {
    TKuoUserRecord r;
    EXPECT_FALSE(ParseLoginUser(bad, r)) << bad;
  }
  rec.ClearForLogin();
  // Clearing leaves an empty name, unlike a new record, which starts as "NoName".
  EXPECT_EQ(rec.UserName(), "");
  EXPECT_EQ(rec.Text(71, 4), "");
}

TEST(CardroomVersionTest, StateTextsAndThePortalAddress) {
  // State '0' has no text, which fits the lobby showing no box for it.
  EXPECT_EQ(VersionStateText('0', "1.0", "2.0", "s"), "");
  EXPECT_EQ(VersionStateText('1', "1.0", "2.0", "s"), "你的版本为:1.0 有新版本:2.0\r不下载新版本弈趣仍可继续,是否下载?");
  EXPECT_EQ(VersionStateText('2', "1.0", "2.0", "s"), "你的版本为:1.0 你需要下载新版本:2.0\r才能继续,是否下载?");
  EXPECT_EQ(VersionStateText('3', "1.0", "2.0", "https://g"),
            "你的版本为:1.0\r 你需要到https://g下载新版本:2.0\r弈趣才能继续!");
  struct Case {
    const char* portal;
    const char* user;
    const char* password;
    const char* url;
  };
  // Name and password go only into an https address, percent-encoded so that a space, "&" or "="
  // cannot end a value: "p&w=1" becomes p%26w%3D1. With http the bare address comes back, and
  // anything else gives an empty one.
  for (const Case& c : std::vector<Case>{
           {"https://portal.test/", "王 五", "p&w=1", "https://portal.test/login_proc.asp?txtUserID=%E7%8E%8B%20%E4%BA%94&txtPassword=p%26w%3D1"},
           {"http://portal.test", "u", "secret", "http://portal.test/"},
           {"ftp://portal.test", "u", "p", ""},
           {"", "u", "p", ""},
       }) {
    EXPECT_EQ(PortalLoginUrl(c.portal, c.user, c.password), c.url) << c.portal;
  }
}

}  // namespace
}  // namespace qa::cardroom
