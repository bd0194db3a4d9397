/*
 * Checks the login exchange from the encoded body to the message that reports its result. The
 * expected 106 bytes and the fields that produce them are shared: tests compare the whole body or
 * change a few fields and compare the parts around them. Sending goes through a fake host, which
 * must be connected and have its queue run before bytes appear in host.sent. Answers take the
 * opposite path: framed bytes go into the host, a handler posts a message, and the loop is pumped
 * to deliver it.
 */
#include "quote/LoginProtocols.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/Version.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/SystemSections.h"
#include "platform/Coding.h"
#include "platform/Loop.h"
#include "quote/GlobalAccessors.h"
#include "quote/AllProtocols.h"
#include "quote/StockProtocols.h"
#include "tests/support/FakeProtocolHost.h"
#include "tests/support/QuoteServerCodec.h"
#include "tests/support/TempDir.h"
#include "tests/support/WireBytes.h"

namespace qa {
namespace {

using Host = test::FakeProtocolHost<TStockProtocols_V1>;
using test::EncodeFrame;
using test::Le32;

// Takes unsigned values, so bytes of 0x80 and above can be written without a cast, and zeros are
// kept.
std::string Bytes(std::initializer_list<uint8_t> b) { return std::string(b.begin(), b.end()); }

// user "abc", password "pass1234", version 1.2.3.4, newest day 20240105 with
// volume 0x1'0000'0002, update choice 1, stock-code list of 20240102.
constexpr uint8_t kGoldenLogin[106] = {
    0x14, 0x61, 0x62, 0x63, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20,
    0x20, 0x20, 0x20, 0x20, 0x20, 0x14, 0x70, 0x61, 0x73, 0x73, 0x31, 0x32, 0x33, 0x34, 0x20, 0x20,
    0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x01, 0x02, 0x03, 0x04, 0xE9, 0xD6,
    0x34, 0x01, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0xE6, 0xD6, 0x34, 0x01, 0x07,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x21, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
};

// The fields behind kGoldenLogin. Two nonzero bytes there, at offsets 63 and 71, are not set here
// and come from the defaults of TLoginFields or from the encoder. Changing a value here means
// changing the table as well.
TLoginFields GoldenFields() {
  TLoginFields f;
  f.user_id = "abc";
  f.password = "pass1234";
  f.version[0] = 1;
  f.version[1] = 2;
  f.version[2] = 3;
  f.version[3] = 4;
  f.newest_date = 20240105;
  f.volume_low = 2;
  f.volume_high = 1;
  f.update_choice = 1;
  f.code_list_date = 20240102;
  return f;
}

TEST(LoginProtocolsTest, LoginBodyGoldenBytes) {
  const std::string body = EncodeLoginBody(GoldenFields());
  ASSERT_EQ(body.size(), kLoginBodySize);
  EXPECT_EQ(body, std::string(reinterpret_cast<const char*>(kGoldenLogin), sizeof kGoldenLogin));
  // Bytes 50-57 hold the volume as one little-endian int64.
  EXPECT_EQ(DecodeInt64(reinterpret_cast<const uint8_t*>(body.data()) + 50), 0x100000002LL);
}

TEST(LoginProtocolsTest, TextFieldsAreGbkCutAndBlankPadded) {
  struct Case {
    const char* what;
    const char* text;  // UTF-8
    // Held as a std::string because the expected bytes are GBK, not the UTF-8 of the text column.
    std::string field;  // the 20 bytes sent
  };
  const std::string blanks(20, ' ');
  const Case cases[] = {
      {"empty", "", blanks},
      {"short", "abc", "abc" + std::string(17, ' ')},
      {"exactly 20", "ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOPQRST"},
      {"over-long is cut", "ABCDEFGHIJKLMNOPQRSTUVWXY", "ABCDEFGHIJKLMNOPQRST"},
      {"Chinese in GBK", "中文", Bytes({0xD6, 0xD0, 0xCE, 0xC4}) + std::string(16, ' ')},
      {"eleven Chinese are cut to ten", "中中中中中中中中中中中",
       [] {
         // Eleven characters are 22 bytes in GBK; ten of them fill the 20 bytes exactly.
         std::string s;
         for (int i = 0; i < 10; ++i) s += Bytes({0xD6, 0xD0});
         return s;
       }()},
      {"never half a character", "a中中中中中中中中中中",
       [] {
         // One letter and nine characters take 1 + 18 = 19 bytes. A tenth character would need two
         // more, so it is dropped whole and a blank fills the last byte.
         std::string s = "a";
         for (int i = 0; i < 9; ++i) s += Bytes({0xD6, 0xD0});
         return s + " ";
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TLoginFields f = GoldenFields();
    // The same text goes into both fields, so one row checks the cutting and padding of user and
    // password alike.
    f.user_id = c.text;
    f.password = c.text;
    const std::string body = EncodeLoginBody(f);
    ASSERT_EQ(body.size(), kLoginBodySize);
    EXPECT_EQ(body.substr(1, 20), c.field);
    EXPECT_EQ(body.substr(22, 20), c.field);
    // The length bytes and everything behind the fields are untouched.
    EXPECT_EQ(static_cast<uint8_t>(body[0]), 20);
    // Both length bytes give the width of the field, not of the text: they are 20 even for an
    // empty name.
    EXPECT_EQ(static_cast<uint8_t>(body[21]), 20);
    EXPECT_EQ(body.substr(42), std::string(reinterpret_cast<const char*>(kGoldenLogin) + 42, 64));
  }
}

// Two kinds of entries, a protocol request and a socket command, are queued before the login.
// Neither may survive it: only frame 52 is sent, and no command is left over in untaken.
TEST(LoginProtocolsTest, LoginClearsTheQueueAndIsSentAlone) {
  Host host;
  host.connected = true;
  auto& registry = host.registry();
  ASSERT_TRUE(registry.X8().SendRequest(9, "old"));
  ASSERT_TRUE(host.QueueSocketCommand(TSocketCommand{1631, 0, 0, 0, {}}));
  registry.DL().SendLogin(7, GoldenFields());
  EXPECT_EQ(host.clears, 1);
  EXPECT_EQ(registry.DL().RequesterWindow(), 7);
  host.RunQueue();
  EXPECT_EQ(host.sent, EncodeFrame(52, std::string(reinterpret_cast<const char*>(kGoldenLogin), 106)));
  EXPECT_TRUE(host.untaken.empty());
}

TEST(LoginProtocolsTest, AutomaticLoginSendsFrame5WithZerosForTheNewestDay) {
  Host host;
  host.connected = true;
  TLoginFields f = GoldenFields();
  // The zeroed date and volume are 4 + 8 = 12 bytes, at offsets 46 to 57 of the body; the bytes on
  // both sides must stay as in the golden login.
  f.newest_date = f.volume_low = f.volume_high = 0;
  host.registry().ZDDL().SendLogin(0, f);
  host.RunQueue();
  // A frame adds ten bytes to the body, six before it and four after. The frame number is the
  // second byte of the six.
  ASSERT_EQ(host.sent.size(), 106u + 10u);
  EXPECT_EQ(static_cast<uint8_t>(host.sent[1]), 5);
  const std::string body = host.sent.substr(6, 106);
  EXPECT_EQ(body.substr(46, 12), std::string(12, '\0'));
  EXPECT_EQ(body.substr(0, 46), std::string(reinterpret_cast<const char*>(kGoldenLogin), 46));
  EXPECT_EQ(body.substr(58), std::string(reinterpret_cast<const char*>(kGoldenLogin) + 58, 48));
}

// The host is left unconnected. Running the queue must neither send the login nor leave it behind
// in untaken.
TEST(LoginProtocolsTest, LoginWhileDownIsDroppedWithoutAnswer) {
  Host host;
  host.registry().DL().SendLogin(7, GoldenFields());
  host.RunQueue();
  EXPECT_TRUE(host.sent.empty());
  EXPECT_TRUE(host.untaken.empty());
}

TEST(LoginProtocolsTest, LoginTakesVersionAndSettings) {
  FreeGlobalConfigs();  // the settings are read from this test's folder
  test::TempDir dir(/*as_program_dir=*/true);
  // The setting given here is expected back as body byte 58, where the golden login carries the
  // update choice.
  dir.Write("QaStock.ini", "[Setting]\nGPSJXZ=3\n");
  {
    Host host;
    host.connected = true;
    host.registry().DL().Login(7, "u", "p", 20240105, 2, 1);
    host.RunQueue();
    ASSERT_EQ(host.sent.size(), 116u);
    const auto* body = reinterpret_cast<const uint8_t*>(host.sent.data()) + 6;
    EXPECT_EQ(body[42], QA_VERSION_MAJOR);
    EXPECT_EQ(body[43], QA_VERSION_MINOR);
    EXPECT_EQ(body[44], QA_VERSION_RELEASE);
    EXPECT_EQ(body[45], QA_VERSION_BUILD);
    EXPECT_EQ(DecodeInt32(body + 46), 20240105);
    EXPECT_EQ(body[58], 3);
    // The ini file does not set this date, so the test compares with what the configuration itself
    // returns.
    EXPECT_EQ(DecodeInt32(body + 59), GetSysConfig().GetQT().GetGPDMXZRQ());
  }
  // The configuration read from the temporary folder is dropped, so that later tests do not go on
  // with its values.
  FreeGlobalConfigs();
}

// One answer payload and the message it must cause. When posted is false, wparam and lparam are
// not looked at.
struct Answer {
  std::string payload;
  bool posted;
  int64_t wparam;
  int64_t lparam;
};

TEST(LoginProtocolsTest, AnswerPostsTheResultToTheLoginWindow) {
  MessageLoop loop;
  std::vector<Message> got;
  // Messages are copied field by field with the last member left null, so the record holds nothing
  // that belongs to the loop. Both windows share it, and the window member tells them apart.
  auto record = [&](Message& m) {
    got.push_back(Message{m.window, m.msg, m.wparam, m.lparam, nullptr});
    return int64_t{0};
  };
  const HWND main_window = loop.RegisterWindow(record);
  const HWND login_window = loop.RegisterWindow(record);
  Host host;
  host.SetDefaultWindow(main_window);
  const Answer answers[] = {
      {Le32(0), true, 0, 0},
      {Le32(5), true, 5, 5},
      {Le32(1) + "ignored", true, 1, 1},
      {Le32(0x102), true, 0x102, 2},  // lParam is the low byte
      {Le32(0xFFFFFFFF), true, -1, 0xFF},
      {std::string("\0\0\0", 3), false, 0, 0},  // shorter than the result
  };
  // Frames 52 and 5 must treat an answer alike. The cast gives both branches the common type
  // TStockProtocol_DL, so one reference serves either handler.
  for (uint8_t frame : {52, 5}) {
    auto& handler = frame == 52 ? static_cast<TStockProtocol_DL&>(host.registry().DL())
                                : host.registry().ZDDL();
    handler.SetRequesterWindow(login_window);
    for (const Answer& a : answers) {
      SCOPED_TRACE(testing::Message() << "frame " << int(frame) << " payload " << a.payload.size());
      got.clear();
      const std::string f = EncodeFrame(frame, a.payload);
      host.ReceiveBytes(f.data(), f.size());
      loop.PumpUntilIdle();
      // A payload of three bytes cannot hold the four-byte result, so no message may come.
      if (!a.posted) {
        EXPECT_TRUE(got.empty());
        continue;
      }
      ASSERT_EQ(got.size(), 1u);
      EXPECT_EQ(got[0].window, login_window);
      EXPECT_EQ(got[0].msg, kMsgLoginResult);
      // wParam carries the result as a signed number, so 0xFFFFFFFF arrives as -1 while lParam
      // holds its low byte, 255.
      EXPECT_EQ(got[0].wparam, a.wparam);
      EXPECT_EQ(got[0].lparam, a.lparam);
    }
  }
  // Without a requester window the answer goes to the default window.
  host.registry().DL().SetRequesterWindow(0);
  // Empties the record after the table, so that the count below covers this one answer.
  got.clear();
  const std::string f = EncodeFrame(52, Le32(2));
  host.ReceiveBytes(f.data(), f.size());
  loop.PumpUntilIdle();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].window, main_window);

  // Frame 198, whatever it carries, tells the default window the login is done.
  got.clear();
  // The payload is arbitrary text on purpose: both message parameters must be zero all the same.
  const std::string done = EncodeFrame(198, "anything");
  host.ReceiveBytes(done.data(), done.size());
  loop.PumpUntilIdle();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].window, main_window);
  EXPECT_EQ(got[0].msg, 1698u);
  EXPECT_EQ(got[0].wparam, 0);
  EXPECT_EQ(got[0].lparam, 0);
}

}  // namespace
}  // namespace qa
