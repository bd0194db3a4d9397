/*
 * A fake host takes raw frames and queued commands, and the tests watch which handler of the
 * registry gets them. Handlers are offered a frame or command in registration order until one
 * takes it; what nobody takes ends up in the host's unhandled_frames or untaken lists. Small spy
 * handlers record delivered bodies, while the program's own registry is checked against a fixed
 * table, with malformed bodies and for the messages it posts. Window messages wait in a loop until
 * the test pumps it, so a check on them has to come after Pump.
 */
#include "quote/StockProtocols.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Coding.h"
#include "platform/Loop.h"
#include "quote/BodyReader.h"
#include "quote/AllProtocols.h"
#include "quote/ResultWindows.h"
#include "tests/support/FakeProtocolHost.h"
#include "tests/support/QuoteServerCodec.h"
#include "tests/support/WireBytes.h"

namespace qa {
namespace {

using V1Host = test::FakeProtocolHost<TStockProtocols_V1>;
using test::EncodeFrame;
using test::Le16;
using test::Le32;
using test::RecordBodyOf;

// The text is sent as one-byte records, so its length stands where the record count goes and the
// record size is 1. The 8 is the size of the subtype and format that follow, which puts the text
// at offset 20.
std::string JsonBody(int32_t subtype, const std::string& text, int32_t format = 99) {
  return Le16(1) + Le16(1) + Le32(static_cast<uint32_t>(text.size())) + Le16(1) + Le16(8) +
         Le32(static_cast<uint32_t>(subtype)) + Le32(static_cast<uint32_t>(format)) + text;
}

struct Posted {
  HWND window;
  uint32_t msg;
  int64_t wparam;
  int64_t lparam;
};

// A message loop with windows that record what they receive.
class Windows {
 public:
  // The handler keeps a pointer to this object, so a Windows must stay where it was built while
  // its windows are in use.
  HWND Open() {
    return loop_.RegisterWindow([this](Message& m) {
      posted_.push_back({m.window, m.msg, m.wparam, m.lparam});
      return int64_t{0};
    });
  }
  // Returns the stored list itself, which keeps growing from call to call; a caller that wants
  // only new messages clears it first.
  std::vector<Posted>& Pump() {
    loop_.PumpUntilIdle();
    return posted_;
  }

 private:
  MessageLoop loop_;
  std::vector<Posted> posted_;
};

// --- The handler table -----------------------------------------------------------

struct Entry {
  const char* name;
  // Not unique: 218 stands in three rows, told apart by subtype, and 0 in two.
  int frame;
  // -1 marks a handler that takes no command.
  int code;
};

// The registration order, which is also the order commands and frames are
// offered in.
constexpr Entry kGoldenTable[] = {
    {"TStockProtocol_DL", 52, 1529},
    {"TStockProtocol_ZDDL", 5, 1654},
    {"TStockProtocol_DLWC", 198, 1698},
    {"TStockProtocol_RT", 18, -1},
    {"TStockProtocol_HQ_MX", 21, -1},
    {"TStockProtocol_HQ_MIN", 19, -1},
    {"TStockProtocol_8X", 25, 1632},
    {"TStockProtocol_BZT_LB", 252, 1676},
    {"TStockProtocol_XWZX", 179, 1677},
    {"TStockProtocol_STKZX", 178, 1678},
    {"TStockProtocol_F10", 249, 1673},
    {"TStockProtocol_F10_Version", 250, 1674},
    {"TStockProtocol_YSS_LB", 181, 1680},
    {"TStockProtocol_YSS_LB_PZ", 184, 1683},
    {"TStockProtocol_STKDATA", 81, 1625},
    {"TStockProtocol_STKDATA_Day", 80, 1646},
    {"TStockProtocol_GPGX", 129, 1624},
    {"TStockProtocol_STKCODE", 130, -1},
    {"TStockProtocol_STKDATA2", 180, 1679},
    {"TStockProtocol_KPL", 186, 1685},
    {"TStockProtocol_KPL_LB", 187, 1686},
    {"TStockProtocol_PZYG", 188, 1687},
    {"TStockProtocol_TGHD", 189, 1688},
    {"TStockProtocol_TS", 190, 1689},
    {"TStockProtocol_SCLD", 191, 1690},
    {"TStockProtocol_TGHD_SJ", 192, 1693},
    {"TStockProtocol_SSXH", 193, 1691},
    {"TStockProtocol_GPSJZT", 194, 1692},
    {"TStockProtocol_STKDATA_MIN", 136, 1644},
    {"TStockProtocol_SZXM", 195, 1694},
    {"TStockProtocol_XYJG", 196, 1696},
    {"TStockProtocol_JSZT", 197, 1697},
    {"TStockProtocol_XYJG_SY", 199, 1699},
    {"TStockProtocol_ZWX_XG_A", 200, 1700},
    {"TStockProtocol_ZNM", 201, 1702},
    {"TStockProtocol_DYWQ_ZB", 202, 1703},
    {"TStockProtocol_SJTZ", 203, 1704},
    {"TStockProtocol_CLGPC", 204, 1705},
    {"TStockProtocol_TPGP", 205, 1706},
    {"TStockProtocol_RT_A", 206, 1707},
    {"TStockProtocol_HQ_STK", 207, 1708},
    {"TStockProtocol_DYWQ_GLTJ_Version", 247, 1671},
    {"TStockProtocol_DYWQ_GLTJ", 248, 1672},
    {"TStockProtocol_DYWQ_XX", 208, 1709},
    {"TStockProtocol_RJBB", 0, -1},
    {"TStockProtocol_S2", 0, -1},
    {"TStockProtocol_KXBZ", 209, 1711},
    {"TStockProtocol_GXHSJTB", 210, 1712},
    {"TStockProtocol_SLTJ_ZDF", 211, 1713},
    {"TStockProtocol_DYWQ_ZB_A", 212, 1714},
    {"TStockProtocol_GPZT_CS", 213, 1715},
    {"TStockProtocol_ZXSS", 214, 1716},
    {"TStockProtocol_ZXJSSJ", 215, 1717},
    {"TStockProtocol_ZWX_DLYSS", 216, 1718},
    {"TStockProtocol_ZTB", 217, 1719},
    {"TStockProtocol_FYTJ", 112, 1650},
    {"TStockProtocol_YJJB_CALC", 218, 1720},
    {"TStockProtocol_HLD", 218, 1722},
    {"TStockProtocol_GDD_FST", 218, 1723},
};

TEST(StockProtocolsTest, RegistersTheHandlerTableInOrder) {
  V1Host host;
  const auto& registry = host.registry();
  ASSERT_EQ(registry.Count(), std::size(kGoldenTable));
  // The fixed number fails even when a handler is added to both the registry and the table, so the
  // count has to be changed on purpose.
  ASSERT_EQ(registry.Count(), 59u);
  for (size_t i = 0; i < registry.Count(); ++i) {
    const TStockProtocol& h = registry.Items(i);
    SCOPED_TRACE(i + 1);
    EXPECT_STREQ(h.ClassName(), kGoldenTable[i].name);
    EXPECT_EQ(h.FrameCommand(), kGoldenTable[i].frame);
    EXPECT_EQ(h.CommandCode(), kGoldenTable[i].code);
    // Only the login answers run their delivery on the service thread.
    EXPECT_EQ(h.Synchronized(), i > 1);
  }
  // Frame 218 alone does not tell these three apart, so a wrong subtype here would send a reply to
  // the wrong handler.
  EXPECT_EQ(registry.YJJB_CALC().Subtype(), 5);
  EXPECT_EQ(registry.HLD().Subtype(), 12);
  EXPECT_EQ(registry.GDD_FST().Subtype(), 13);
  // RJBB and S2 share frame 0 and have no command, so their addresses are compared to pin the
  // named accessors to their places in the order.
  EXPECT_EQ(&registry.Items(44), &registry.RJBB());
  EXPECT_EQ(&registry.Items(45), &registry.S2());
}

TEST(StockProtocolsTest, EveryCodedHandlerTakesItsCommandAndFrameOnlyOnce) {
  V1Host host;
  auto& registry = host.registry();
  for (const Entry& e : kGoldenTable) {
    SCOPED_TRACE(e.name);
    if (e.code >= 0) {
      // The host was never set to connected: taking a command does not depend on being able to
      // send it.
      EXPECT_TRUE(registry.HandleCommand(TSocketCommand{e.code, 0, 0, 0, {}}));
    }
  }
  // A code nobody registered goes on to the thread's own table; -1 is nobody's.
  EXPECT_FALSE(registry.HandleCommand(TSocketCommand{1628, 0, 0, 0, {}}));
  // Several handlers carry -1 as their code, so a plain comparison of codes would wrongly match
  // one of them.
  EXPECT_FALSE(registry.HandleCommand(TSocketCommand{-1, 0, 0, 0, {}}));
  // Frames: each registered byte is taken; a byte of the thread's table is not.
  for (const Entry& e : kGoldenTable) {
    if (e.frame == 218) continue;  // taken by subtype, below
    // 20 is the whole frame: a 10-byte record header with no records, in 10 bytes of framing.
    host.ReceiveBytes(EncodeFrame(static_cast<uint8_t>(e.frame), RecordBodyOf(4, 0, 0, 0, "", "")).data(),
                      20);
  }
  host.ReceiveBytes(EncodeFrame(34, Le32(7)).data(), 14);
  // The list gathers everything since the host was built, so holding just 34 also proves that each
  // registered frame sent above was taken.
  EXPECT_EQ(host.unhandled_frames, std::vector<uint8_t>{34});
}

// --- Frame 218 by subtype --------------------------------------------------------

// Records which JSON handler took a body.
class SpyJson : public TStockProtocol_JSON {
 public:
  SpyJson(TStockProtocolOwner& owner, int32_t code, int32_t subtype, std::vector<int32_t>& log)
      : TStockProtocol_JSON(owner, "SpyJson", code, subtype), log_(log) {}
  // Logs the handler's own subtype, and only if the text can be read, so the log shows who
  // accepted a body and not just who was offered it.
  void Deliver() override {
    std::string_view text;
    if (ReadText(text)) log_.push_back(Subtype());
  }

 private:
  std::vector<int32_t>& log_;
};

class JsonRegistry : public TStockProtocols {
 public:
  explicit JsonRegistry(TStockProtocolOwner& owner) : TStockProtocols(owner) {
    // The same three code and subtype pairs as in the program's table, each with a spy that writes
    // to the shared log.
    for (auto [code, subtype] : {std::pair{1720, 5}, {1722, 12}, {1723, 13}}) {
      Add(std::make_unique<SpyJson>(owner, code, subtype, log));
    }
  }
  // The spies hold references to this member. It is already built when the constructor body hands
  // them out.
  std::vector<int32_t> log;
};

TEST(StockProtocolsTest, Frame218IsRoutedBySubtype) {
  MessageLoop loop;  // deliveries are synchronised onto this (the GUI) thread
  test::FakeProtocolHost<JsonRegistry> host;
  // The order differs from the registration order 5, 12, 13, so the log can match only if the
  // subtype picks the handler.
  for (int32_t subtype : {12, 5, 13}) {
    const std::string f = EncodeFrame(218, JsonBody(subtype, " {\"Field\":[]} "));
    host.ReceiveBytes(f.data(), f.size());
  }
  EXPECT_EQ(host.registry().log, (std::vector<int32_t>{12, 5, 13}));
  // A subtype nobody has passes on to the thread's own table.
  const std::string other = EncodeFrame(218, JsonBody(7, "{}"));
  host.ReceiveBytes(other.data(), other.size());
  EXPECT_EQ(host.unhandled_frames, std::vector<uint8_t>{218});

  // The program's registry takes the three subtypes and no other.
  V1Host v1;
  for (int32_t subtype : {5, 12, 13, 7}) {
    const std::string f = EncodeFrame(218, JsonBody(subtype, "{}"));
    v1.ReceiveBytes(f.data(), f.size());
  }
  // Exactly one entry, for subtype 7; a refusal of 5, 12 or 13 would add another.
  EXPECT_EQ(v1.unhandled_frames, std::vector<uint8_t>{218});
}

TEST(StockProtocolsTest, JsonAcceptanceRule) {
  const std::string good = JsonBody(12, "  {\"a\":1}\r\n");
  std::string_view text;
  ASSERT_TRUE(ReadJsonText(AsBytes(good), 1, 12, text));
  // White space is cut at both ends, here two blanks and a line end. The result is a view that
  // owns no characters, so it is read while the body still exists.
  EXPECT_EQ(text, "{\"a\":1}");
  struct Case {
    const char* what;
    std::string body;
  };
  std::string version0 = good;
  // Numbers are sent low byte first, so changing one byte turns version 1 into 0. Offset 8 below
  // is the low byte of the record size, after 2 + 2 + 4 bytes.
  version0[0] = 0;
  std::string size2 = good;
  size2[8] = 2;
  const Case refused[] = {
      {"other subtype", JsonBody(5, "{}")},
      {"format not 99", JsonBody(12, "{}", 1)},
      {"empty text", JsonBody(12, "")},
      {"version below 1", version0},
      {"record size not 1", size2},
      {"text past the payload", good.substr(0, good.size() - 1)},
      {"header only", good.substr(0, 12)},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.what);
    // Copied to a buffer of the exact size, so that a read past the end of a cut body leaves the
    // allocation and can be detected.
    const std::vector<uint8_t> exact(c.body.begin(), c.body.end());  // no slack for ASan
    EXPECT_FALSE(ReadJsonText(exact, 1, 12, text));
  }
}

// --- Frames and commands ------------------------------------------------------------

class SpyRecords : public TStockProtocol_JX {
 public:
  SpyRecords(TStockProtocolOwner& owner, uint8_t frame, int32_t code)
      : TStockProtocol_JX(owner, "SpyRecords", frame, code) {}
  // Keeps its own copy of the body, so tests can compare it after the frame has been dealt with.
  void Deliver() override { bodies.emplace_back(AsChars(Body())); }
  std::vector<std::string> bodies;
};

class SpyRegistry : public TStockProtocols {
 public:
  explicit SpyRegistry(TStockProtocolOwner& owner) : TStockProtocols(owner) {
    // Both spies register for frame 81, and this one is offered it first. The registry owns them;
    // the pointers are for the tests' use and last as long as it does.
    first = Add(std::make_unique<SpyRecords>(owner, 81, 1625));
    second = Add(std::make_unique<SpyRecords>(owner, 81, 1626));
  }
  SpyRecords* first;
  SpyRecords* second;
};

TEST(StockProtocolsTest, HalfFrameIsConsumedUntilCompleteThenDeliveredOnce) {
  MessageLoop loop;
  test::FakeProtocolHost<SpyRegistry> host;
  const std::string body = RecordBodyOf(4, 1, 1, 4, "\x01", "abcd");
  const std::string f = EncodeFrame(81, body);
  // Only 9 of the 25 bytes arrive. The first spy must claim the incomplete frame, or the second
  // spy or the thread's table would be offered bytes that are already spoken for.
  host.ReceiveBytes(f.data(), 9);
  EXPECT_TRUE(host.registry().first->bodies.empty());
  EXPECT_TRUE(host.registry().second->bodies.empty());  // never offered further
  host.ReceiveBytes(f.data() + 9, f.size() - 9);
  EXPECT_EQ(host.registry().first->bodies, std::vector<std::string>{body});
  EXPECT_TRUE(host.registry().second->bodies.empty());
  EXPECT_TRUE(host.unhandled_frames.empty());
}

TEST(StockProtocolsTest, CommandsAreSentWhileConnectedAndDroppedWhileDown) {
  test::FakeProtocolHost<SpyRegistry> host;
  SpyRecords& h = *host.registry().first;
  // Down: taken, not sent, not passed on.
  ASSERT_TRUE(h.SendRequest(7, "xyz"));
  EXPECT_EQ(h.RequesterWindow(), 7);
  host.RunQueue();
  EXPECT_TRUE(host.sent.empty());
  EXPECT_TRUE(host.untaken.empty());
  // Up: an empty body sends an empty payload (length 0, sum 0).
  host.connected = true;
  ASSERT_TRUE(h.SendRequest(0, nullptr, 0));
  EXPECT_EQ(h.RequesterWindow(), 0);  // every request overwrites it
  // The length decides, not the string's end: two of the six characters go out.
  ASSERT_TRUE(h.SendRequest(3, "abcdef", 2));
  host.RunQueue();
  // The exact match also shows that the request made while down was dropped for good and not held
  // back until the connection came up.
  EXPECT_EQ(host.sent, EncodeFrame(81, "") + EncodeFrame(81, "ab"));
  // A code of no handler goes on to the thread.
  ASSERT_TRUE(host.QueueSocketCommand(TSocketCommand{1631, 0, 0, 0, {}}));
  host.RunQueue();
  ASSERT_EQ(host.untaken.size(), 1u);
  EXPECT_EQ(host.untaken[0].Code, 1631);
}

// --- Malformed bodies through the program's handlers ---------------------------------

TEST(StockProtocolsTest, MalformedBodiesAreDroppedByEveryHandler) {
  Windows windows;
  V1Host host;
  host.SetDefaultWindow(windows.Open());
  // Counts and sizes are only claims. Two records of 8 bytes are announced with 8 bytes present,
  // and 0xFFFF records of 0xFFFF bytes with 3, so a handler has to compare count times size with
  // what is left before it reads.
  const std::string bodies[] = {
      "",                                                   // nothing
      std::string("\x04\x00\x01", 3),                       // short header
      RecordBodyOf(4, 0, 0xFFFF, 0xFFFF, "", "abc"),        // count far past the payload
      RecordBodyOf(4, 1, 2, 8, "\x01", "12345678"),         // one record short
      RecordBodyOf(4, 0, 1, 4, "", "").substr(0, 8) + Le16(300),  // extension past the end
      Le16(1) + Le16(1) + Le32(0xFFFFFFFF) + Le16(0xFFFF) + Le16(8) + Le32(5) + Le32(99),
      Le32(0x80000000),                                      // a negative int32 count
  };
  for (const Entry& e : kGoldenTable) {
    for (const std::string& body : bodies) {
      // The frame around each body is well formed, so the bad content gets as far as the handlers
      // instead of being stopped by the frame check. That makes 59 * 7 = 413 frames through one
      // host.
      const std::string f = EncodeFrame(static_cast<uint8_t>(e.frame), body);
      host.ReceiveBytes(f.data(), f.size());
    }
  }
  // Only the login answers (any 4 bytes are a result), the login-finished
  // notice and the stock-data-updated notice (any body) speak; every other
  // handler dropped what it got.
  for (const Posted& p : windows.Pump()) {
    // The two plain numbers are also the command codes of TStockProtocol_DLWC and
    // TStockProtocol_GPGX in the table above.
    EXPECT_TRUE(p.msg == kMsgLoginResult || p.msg == 1698u || p.msg == 1624u) << p.msg;
  }
}

// --- Notification rules ----------------------------------------------------------------

struct NotifyCase {
  TNotifyRule rule;
  uint16_t mode;
  bool summary_visible;
  char expect;  // 'd' default, 'r' requester, 's' summary, '-' nobody
};

TEST(StockProtocolsTest, NotificationRules) {
  Windows windows;
  test::FakeProtocolHost<SpyRegistry> host;
  const HWND main_window = windows.Open();
  const HWND requester = windows.Open();
  const HWND summary = windows.Open();
  host.SetDefaultWindow(main_window);
  SpyRecords& h = *host.registry().first;
  h.SetRequesterWindow(requester);
  // Under kMode, 0 goes to the default window, 1 to the requester and 2 to nobody. Takeover
  // differs only for mode 1, where a visible summary window replaces the requester. The last two
  // rules name their window whatever the mode: kDefaultWindow with mode 1 still gives the main
  // window.
  const NotifyCase cases[] = {
      {TNotifyRule::kMode, 0, false, 'd'},
      {TNotifyRule::kMode, 1, false, 'r'},
      {TNotifyRule::kMode, 1, true, 'r'},
      {TNotifyRule::kMode, 2, false, '-'},
      {TNotifyRule::kModeWithTakeover, 0, true, 'd'},
      {TNotifyRule::kModeWithTakeover, 1, false, 'r'},
      {TNotifyRule::kModeWithTakeover, 1, true, 's'},
      {TNotifyRule::kModeWithTakeover, 3, true, '-'},
      {TNotifyRule::kDefaultWindow, 1, true, 'd'},
      {TNotifyRule::kRequesterWindow, 0, true, 'r'},
  };
  for (const NotifyCase& c : cases) {
    // The hook is empty when the summary is not visible. Otherwise it refers to a local of this
    // test, so it must be taken out again before the test ends.
    SetResultWindowHooks({c.summary_visible ? std::function<HWND()>([&] { return summary; }) : nullptr,
                          nullptr});
    // A '-' falls through to 0, which stands for no window.
    const HWND expect = c.expect == 'd'   ? main_window
                        : c.expect == 'r' ? requester
                        : c.expect == 's' ? summary
                                          : 0;
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.rule) << " mode " << c.mode);
    EXPECT_EQ(h.NotifyWindow(c.rule, c.mode), expect);
    // Drops what the previous case left, so the count of one below belongs to this case alone.
    windows.Pump().clear();
    // The result tells whether a message was posted, so it must be false whenever no window is
    // chosen.
    EXPECT_EQ(h.Notify(c.rule, c.mode, 1700, 4, 5), expect != 0);
    const auto& got = windows.Pump();
    if (expect == 0) {
      EXPECT_TRUE(got.empty());
    } else {
      ASSERT_EQ(got.size(), 1u);
      EXPECT_EQ(got[0].window, expect);
      EXPECT_EQ(got[0].msg, 1700u);
      EXPECT_EQ(got[0].wparam, 4);
      EXPECT_EQ(got[0].lparam, 5);
    }
  }
  // Removes the hook that refers to the local summary window.
  SetResultWindowHooks({});
  // The reply window falls back to the default window, then to the window of
  // the command handled last.
  h.SetRequesterWindow(0);
  EXPECT_EQ(h.ReplyWindow(), main_window);
  host.SetDefaultWindow(0);
  host.last_window = requester;
  EXPECT_EQ(h.ReplyWindow(), requester);
  // An answer with no requester window is posted nowhere.
  EXPECT_FALSE(h.Notify(TNotifyRule::kMode, 1, 1700));
}

TEST(StockProtocolsTest, StoreFedRepliesPostNoWindowMessage) {
  // Quotes, ticks, rankings, history data and news reach their stores, which
  // notify their observers; no window message follows.
  Windows windows;
  V1Host host;
  host.SetDefaultWindow(windows.Open());
  // Gives this handler a requester, so a message sent by mistake in mode 1 would have a window to
  // arrive at and be noticed.
  host.registry().X8().SetRequesterWindow(windows.Open());
  for (uint8_t frame : {18, 21, 19, 25, 206, 207, 81, 80, 179, 178}) {
    // Under the mode rules, 0 would address the default window and 1 the requester, so both ways
    // of notifying are tried.
    for (uint16_t mode : {0, 1}) {
      const std::string f = EncodeFrame(frame, RecordBodyOf(4, mode, 1, 4, std::string(8, '\0'), "abcd"));
      host.ReceiveBytes(f.data(), f.size());
    }
  }
  // Silence alone would prove little: this makes sure the frames were really taken by handlers and
  // did not just pass through.
  EXPECT_TRUE(host.unhandled_frames.empty());
  EXPECT_TRUE(windows.Pump().empty());
}

}  // namespace
}  // namespace qa
