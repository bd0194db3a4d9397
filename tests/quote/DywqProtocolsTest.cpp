/*
 * Drives the quote protocol handlers from both ends: requests are queued and the bytes sent are
 * compared or answered by a script, while hand-built reply bodies go straight into each handler's
 * OfferBody. The effects are then read from the shared data manager, the files written, the
 * callbacks and the window messages recorded by the fixture. The byte helpers at the top build
 * bodies whose lengths must agree with the sizes named in their headers. Hooks, codecs and log
 * listeners are installed globally and may capture test locals, so tests take them out again
 * before those locals go away.
 */
#include "quote/DywqProtocols.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Log.h"
#include "core/files/DataPaths.h"
#include "core/files/FeatureFiles.h"
#include "core/settings/ConfigFile.h"
#include "quote/FileCaches.h"
#include "platform/IniFile.h"
#include "platform/Text.h"
#include "quote/DywqStatLists.h"
#include "quote/AllProtocols.h"
#include "quote/ReplyCaches.h"
#include "quote/ResultWindows.h"
#include "tests/support/DywqScript.h"
#include "tests/support/QuoteServerCodec.h"
#include "tests/support/ReplyTestKit.h"

namespace qa {
namespace {

using namespace std::string_literals;
using test::Le16;
using test::Le32;
using test::LeI32;

// Builds a 12-byte header, then the extension, then the data. The extension length is taken from
// ext itself, but count and size are the caller's and must describe data: two 11-byte rows pass
// count 2 and size 11, whereas JSON text passes its byte length as count with size 1.
std::string ExBody(uint16_t version, uint16_t mode, uint32_t count, uint16_t size, const std::string& ext,
                   const std::string& data) {
  return Le16(version) + Le16(mode) + Le32(count) + Le16(size) + Le16(static_cast<uint16_t>(ext.size())) + ext +
         data;
}
// Gives 14 bytes: 1 + 4 + 4 + 1 + 4. In these tests a mark of 99 goes with JSON data and 0 with
// binary rows.
std::string ListExt(uint8_t type, int32_t first, int32_t last, int32_t mark) {
  // The s suffix keeps the zero byte. A plain "\0" would convert to an empty string, leaving 13
  // bytes and shifting mark by one.
  return std::string(1, static_cast<char>(type)) + LeI32(first) + LeI32(last) + "\0"s + LeI32(mark);
}
// Packs 4 + 2 + 4 + 2 + 4 + 2 = 18 bytes, the row size the callers put in the header. Time comes
// before date in the bytes although the parameters are in the other order.
std::string FixedRow(int32_t code, int32_t date, int32_t time, uint16_t value) {
  return LeI32(code) + "\0\0"s + LeI32(time) + "\x01\0"s + LeI32(date) + Le16(value);
}
// Makes 26 bytes, the same length as the extension in the golden item request. The stock code and
// period are held here once for the whole body, since the 11-byte rows carry neither. The flag all
// sets two fields together: 99 in the four-byte mark and 1 in the byte after it.
std::string ItemExt(uint8_t type, uint8_t period, int32_t days, int32_t code, int32_t first, bool all, uint8_t form) {
  return std::string(1, static_cast<char>(type)) + std::string(1, static_cast<char>(period)) + LeI32(days) +
         LeI32(code) + LeI32(first) + LeI32(0) + Le16(0) + LeI32(all ? 99 : 0) + std::string(1, all ? 1 : 0) +
         std::string(1, static_cast<char>(form));
}
std::string ItemRow(int32_t date, int32_t time, uint8_t sign, uint16_t value) {
  return LeI32(date) + LeI32(time) + std::string(1, static_cast<char>(sign)) + Le16(value);
}

class DywqProtocolsTest : public test::ReplyFixture {
 protected:
  // The result window hooks are global and one test's hook captures a local window by reference,
  // so they are emptied after each test, also when an assertion ends it early.
  ~DywqProtocolsTest() override { SetResultWindowHooks({}); }
  // The window's handler copies each message into posted_, where MessagesOf finds it, so tests can
  // check which window was addressed as well as the parameters.
  HWND MakeWindow() {
    return loop_.RegisterWindow([this](Message& m) {
      posted_.push_back({m.window, m.msg, m.wparam, m.lparam});
      return int64_t{0};
    });
  }
};

TEST_F(DywqProtocolsTest, GoldenRequestBodies) {
  host_.connected = true;
  Registry().DYWQ_ZB().Request(5, 47, true, 20240101, 20240131);
  Registry().DYWQ_ZB_A().Request(6, 12, 3, 60, 600000, 20240101, 20240131, 7, true, 1);
  Registry().DYWQ_XX().Request(9);
  Registry().DYWQ_GLTJ_Version().Request(5);
  Registry().DYWQ_GLTJ().Request(5);
  host_.RunQueue();
  // Frames are expected in the order of the requests. The two list requests have a four-byte count
  // in their header, while the hint table request has a two-byte one, making its header 10 bytes
  // instead of 12. The version and data requests for the statistics have empty payloads.
  const std::string expect =
      test::EncodeFrame(202, Le16(2) + Le16(0) + Le32(0) + Le16(0) + Le16(14) + "\x2f"s + LeI32(20240101) +
                                 LeI32(20240131) + "\x01"s + LeI32(99)) +
      test::EncodeFrame(212, Le16(3) + Le16(1) + Le32(0) + Le16(0) + Le16(26) + "\x0c\x03"s + LeI32(60) +
                                 LeI32(600000) + LeI32(20240101) + LeI32(20240131) + Le16(7) + LeI32(99) +
                                 "\x01\x01"s) +
      test::EncodeFrame(208, Le16(1) + Le16(0) + Le16(0) + Le16(0) + Le16(4) + LeI32(9)) +
      test::EncodeFrame(247, "") + test::EncodeFrame(248, "");
  EXPECT_EQ(host_.sent, expect);
  // The item handler keeps the asking window from the request, because the reply does not carry it
  // and an answer of form 1 is posted there.
  EXPECT_EQ(Registry().DYWQ_ZB_A().ItemAnswerWindow(), 6);
}

TEST_F(DywqProtocolsTest, SignalListRepliesTable) {
  const HWND result_window = MakeWindow();
  TResultWindowHooks hooks;
  hooks.signal_result_window = [&](int) { return result_window; };
  SetResultWindowHooks(std::move(hooks));
  const std::string json = R"({"Field":["StockCode","DateType","DateDays","ReportDate","ReportTime","SignalSign",)"
                           R"("SignalValue"],"Data":[["600000","0","0","20240102","150000","1","2"]]})";
  struct Case {
    const char* name;
    std::string body;
    uint8_t type;
    size_t stored;
    HWND posted_to;  // 0: nothing posted
  };
  // Each case uses its own signal type, so the stored count belongs to that case alone and no rows
  // are left over from an earlier one. Comparing the first two rows shows the routing: mode 0
  // posts to the main window, mode 1 to the hook's result window. Type 72 goes to the main window
  // even with mode 1.
  const std::vector<Case> cases = {
      {"FixedPushedToMain", ExBody(2, 0, 1, 18, ListExt(47, 0, 20240102, 0), FixedRow(600000, 20240102, 0, 2)), 47,
       1, main_window_},
      {"FixedAnswerToResultWindow",
       ExBody(2, 1, 1, 18, ListExt(48, 0, 20240102, 0), FixedRow(600000, 20240102, 0, 2)), 48, 1, result_window},
      {"TypeHAnswerStillToMain", ExBody(2, 1, 1, 18, ListExt(72, 0, 20240102, 0), FixedRow(600000, 20240102, 0, 2)),
       72, 1, main_window_},
      {"JsonAnswer", ExBody(2, 1, json.size(), 1, ListExt(49, 0, 20240102, 99), json), 49, 1, result_window},
      {"Size12Mark0Nothing", ExBody(2, 1, 1, 12, ListExt(50, 0, 20240102, 0), std::string(12, '\x01')), 50, 0, 0},
      {"OldVersionNothing", ExBody(1, 0, 1, 18, ListExt(51, 0, 20240102, 0), FixedRow(600000, 20240102, 0, 2)), 51,
       0, 0},
      {"TypeTildeIgnored", ExBody(2, 0, 1, 18, ListExt(126, 0, 20240102, 0), FixedRow(600000, 20240102, 0, 2)),
       126, 0, 0},
      {"BadJsonNoRows", ExBody(2, 1, 3, 1, ListExt(52, 0, 20240102, 99), "{[x"), 52, 0, 0},
  };
  for (const auto& c : cases) {
    // Without this, messages from earlier cases would still be counted by MessagesOf.
    posted_.clear();
    (void)Registry().DYWQ_ZB().OfferBody(Bytes(c.body));
    EXPECT_EQ(static_cast<size_t>(DataManager().GetStockData_DYWQ_ZB(c.type)->List().Count()), c.stored) << c.name;
    auto msgs = MessagesOf(1703);
    // A case that stores nothing must also stay silent, so here the absence of a message is the
    // result being checked.
    if (c.posted_to == 0) {
      EXPECT_TRUE(msgs.empty()) << c.name;
    } else {
      ASSERT_EQ(msgs.size(), 1u) << c.name;
      EXPECT_EQ(msgs[0].window, c.posted_to) << c.name;
      EXPECT_EQ(msgs[0].wparam, c.type) << c.name;
      EXPECT_EQ(msgs[0].lparam, 20240102) << c.name;
    }
  }
}

TEST_F(DywqProtocolsTest, JsonRowsArriveInGbk) {
  // The text is converted before its size is taken, because the header must count GBK bytes. The
  // two characters of the profit field take six bytes in UTF-8 and four in GBK, so the length of
  // the unconverted text would be too large. The field is later compared with the UTF-8 literal,
  // which proves the handler converts it back.
  const std::string json = Utf8ToGbk(
      R"({"Field":["StockCode","DateType","DateDays","ReportDate","ReportTime","SignalSign","SignalValue",)"
      R"("TotalProfit"],"Data":[["600000","0","0","20240102","150000","1","2","盈利"]]})");
  ASSERT_TRUE(Registry().DYWQ_ZB().OfferBody(Bytes(ExBody(2, 0, json.size(), 1, ListExt(47, 0, 1, 99), json))));
  const auto& list = DataManager().GetStockData_DYWQ_ZB(47)->List();
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Items(0)->TotalProfit, "盈利");
}

TEST_F(DywqProtocolsTest, ItemListFormFillsCacheAndFile) {
  const std::string rows = ItemRow(20240102, 150000, 1, 2) + ItemRow(20240103, 150000, 1, 3);
  ASSERT_TRUE(Registry().DYWQ_ZB_A().OfferBody(Bytes(ExBody(3, 0, 2, 11, ItemExt(47, 0, 0, 600000, 0, false, 0), rows))));
  // Held by reference through both replies: the second one empties and refills this same list, so
  // the later checks see the new stock without fetching it again.
  auto& list = DataManager().GetStockData_DYWQ_ZB_A()->ListRef();
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.StockCode, 600000);
  // The rows have no type field, so 47 must have been copied from the extension into each item.
  EXPECT_EQ(list.Items(0)->SignalType, 47);
  EXPECT_EQ(MessagesOf(kMsgStockDataUpdated).size(), 1u);
  std::vector<RDataRecord_DYWQ_ZB_A> back;
  // Reads the file back to show that the reply was written to disk as well as to the cache. The
  // fifth name argument is true for this mode 0 body and false for the mode 1 body below.
  ASSERT_TRUE(ReadZnjgFile(GetZnjgFileNameOfCode(600000, 0, 0, false, true, 47), 47, 0, back, 0));
  EXPECT_EQ(back.size(), 2u);

  // Another code empties the cache first.
  ASSERT_TRUE(Registry().DYWQ_ZB_A().OfferBody(
      Bytes(ExBody(3, 1, 1, 11, ItemExt(47, 0, 0, 600001, 0, false, 0), ItemRow(20240104, 150000, 1, 1)))));
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list.StockCode, 600001);
  EXPECT_TRUE(ReadZnjgFile(GetZnjgFileNameOfCode(600001, 0, 0, false, false, 47), 47, 0, back, 0));
}

TEST_F(DywqProtocolsTest, ItemAnswerFormTable) {
  const HWND asker = MakeWindow();
  const std::string body =
      ExBody(3, 1, 1, 11, ItemExt(47, 1, 0, 600000, 20240101, false, 1), ItemRow(20240102, 150000, 1, 2));
  // Nobody asked for form 1: stored, nothing posted.
  ASSERT_TRUE(Registry().DYWQ_ZB_A().OfferBody(Bytes(body)));
  const auto& list = DataManager().GetStockData_DYWQ_ZB_B(47)->List();
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Items(0)->StockCode, 600000);
  // The period and the stock code come from the extension, as the row holds just date, time, sign
  // and value.
  EXPECT_EQ(list.Items(0)->DateType, 1);
  EXPECT_EQ(list.Items(0)->SignalValueA, 2);
  EXPECT_TRUE(MessagesOf(kMsgSignalItems).empty());
  EXPECT_EQ(DataManager().GetStockData_DYWQ_ZB(47)->List().Count(), 0);  // not the market list

  // The same body is offered again after a request, so the only difference is the window
  // remembered by Request. The queue is not run, which shows that the window is noted when asking
  // and not when sending.
  Registry().DYWQ_ZB_A().Request(asker, 47, 1, 0, 600000, 20240101, 0, 0, false, 1);
  ASSERT_TRUE(Registry().DYWQ_ZB_A().OfferBody(Bytes(body)));
  auto msgs = MessagesOf(kMsgSignalItems);
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0].window, asker);
  EXPECT_EQ(msgs[0].wparam, 600000);
  // This is the start date, 20240101, and not the row's date, 20240102.
  EXPECT_EQ(msgs[0].lparam, 20240101);
}

TEST_F(DywqProtocolsTest, HintTableVersionGate) {
  // A record is 1 + 2 + 400 = 403 bytes, the size given to RecordBodyOf. The version travels in
  // the extension, so it applies to the table as a whole and not to single records.
  auto table = [](int32_t version, uint8_t kind) {
    std::string rec = std::string(1, static_cast<char>(kind)) + Le16(1) + std::string(400, 'a');
    return test::RecordBodyOf(1, 0, 1, 403, LeI32(version), rec);
  };
  // Version 5 is taken into memory, the ini file and the saved table, and all three are checked.
  // OfferBody also returns true for the older table below, so its result says that the frame was
  // handled, not that the table changed.
  ASSERT_TRUE(Registry().DYWQ_XX().OfferBody(Bytes(table(5, 10))));
  const TStockData_DYWQ_XX& held = *DataManager().GetStockData_DYWQ_XX();
  EXPECT_EQ(held.Version(), 5);
  EXPECT_EQ(GetSysConfig().IniFile().ReadInteger("DYWQ_XX", "Version", 0), 5);
  std::vector<RDataRecords_DYWQ_XX> saved;
  ASSERT_TRUE(LoadDywqXxDat(saved));
  EXPECT_EQ(saved.size(), 1u);
  ASSERT_TRUE(Registry().DYWQ_XX().OfferBody(Bytes(table(4, 11))));  // older: ignored
  ASSERT_EQ(held.List().Count(), 1);
  EXPECT_EQ(held.List().Items(0)->kind, 10);
  ASSERT_TRUE(Registry().DYWQ_XX().OfferBody(Bytes(table(5, 12))));  // same version: merged in
  ASSERT_EQ(held.List().Count(), 2);
  EXPECT_EQ(held.List().Items(1)->kind, 12);
  // The merge must reach the file too; otherwise the next load would bring back one record under
  // version 5.
  ASSERT_TRUE(LoadDywqXxDat(saved));
  EXPECT_EQ(saved.size(), 2u);
}

// Installs a codec that records the images given to the high list.
class FakeStatList {
 public:
  // The installed function captures this, so the object must outlive the codec and Uninstall has
  // to run before it is destroyed. Each image is copied into a string because the view points into
  // the caller's buffer.
  void Install() {
    SetDywqStatCodec({[this](TDataList_DYWQ_GLTJ_N& list, std::string_view image) {
                        if (list.Kind() != kDywqStatKindHigh) return false;
                        images.emplace_back(image);
                        return true;
                      },
                      nullptr});
  }
  static void Uninstall() { SetDywqStatCodec({}); }
  std::vector<std::string> images;
};

TEST_F(DywqProtocolsTest, StatisticsVersionAndData) {
  std::vector<int> versions, kinds;
  Registry().DYWQ_GLTJ_Version().SetOnVersion([&](int32_t v) { versions.push_back(v); });
  Registry().DYWQ_GLTJ().SetOnData([&](int k) { kinds.push_back(k); });
  ASSERT_TRUE(Registry().DYWQ_GLTJ_Version().OfferBody(Bytes(LeI32(17))));
  EXPECT_EQ(versions, std::vector<int>{17});

  // The body is a four-byte kind, a four-byte image length and the image. The literal needs its s
  // suffix, or it would stop at the first zero byte.
  const std::string data = "\x01\0\0\0"s + LeI32(3) + "abc";
  ASSERT_TRUE(Registry().DYWQ_GLTJ().OfferBody(Bytes(data)));  // no codec installed: refused, no callback
  // With no codec the list reads the image itself, and three bytes cannot hold the three leading
  // four-byte counts.
  EXPECT_FALSE(GetDywqStatList().FindByKind(kDywqStatKindHigh)->ImportData("abc"));
  FakeStatList lists;
  lists.Install();
  ASSERT_TRUE(Registry().DYWQ_GLTJ().OfferBody(Bytes(data)));
  ASSERT_TRUE(Registry().DYWQ_GLTJ().OfferBody(Bytes("\x02\0\0\0"s + LeI32(1) + "z")));  // the low list refuses
  ASSERT_TRUE(Registry().DYWQ_GLTJ().OfferBody(Bytes("\x07\0\0\0"s + LeI32(1) + "z")));  // no list of kind 7
  ASSERT_TRUE(Registry().DYWQ_GLTJ().OfferBody(Bytes("\x01\0\0\0"s + LeI32(9) + "ab")));  // short: dropped
  FakeStatList::Uninstall();
  EXPECT_EQ(lists.images, std::vector<std::string>{"abc"});
  // Kind 7 is reported although no list exists for it, while a list that refuses its image or a
  // body shorter than its stated length reports nothing. All these bodies still make OfferBody
  // return true.
  EXPECT_EQ(kinds, (std::vector<int>{1, 7}));  // refused images are no news
}

// A damaged or hostile frame 248 through the built-in reader: counts whose
// image size wraps 64 bits, or name more than is there, end nothing. The
// held list keeps its records and version, and the owner is not told.
TEST_F(DywqProtocolsTest, HostileStatisticsFramesLeaveTheHeldListAlone) {
  TDataList_DYWQ_GLTJ_N& high = *GetDywqStatList().FindByKind(kDywqStatKindHigh);
  // A smallest valid image of 44 bytes: three counts of 1, then eight values, among them the level
  // 42 and the probability 600 that are checked after every bad image.
  const std::string good = LeI32(1) + LeI32(1) + LeI32(1) + LeI32(42) + LeI32(90) + LeI32(3) + LeI32(0) +
                           LeI32(600) + LeI32(400) + LeI32(2) + LeI32(5);
  std::vector<int> kinds;
  std::string heard;
  SetLogLineListener([&](const std::string& line) { heard += line + "\n"; });
  Registry().DYWQ_GLTJ().SetOnData([&](int k) { kinds.push_back(k); });
  ASSERT_TRUE(Registry().DYWQ_GLTJ().OfferBody(Bytes("\x01\0\0\0"s + LeI32(static_cast<int32_t>(good.size())) + good)));
  ASSERT_EQ(high.Count(), 1);
  // A recognisable version, so that a refused image which reset or replaced it would show.
  high.SetDataVersion(8);
  // The first image is 12 bytes of counts plus 16 zeros, so its real length equals the wrapped
  // total and a plain size comparison would accept it. The second claims far more than its 76
  // bytes, the third has a negative count, and the last is one byte short, 43 instead of 44.
  const std::string images[] = {
      LeI32(1 << 30) + LeI32(0x7FFFFFFF) + LeI32(2) + std::string(16, '\0'),  // wraps to 28 bytes
      LeI32(0x7FFFFFFF) + LeI32(0x7FFFFFFF) + LeI32(0x7FFFFFFF) + std::string(64, '\0'),
      LeI32(5) + LeI32(4) + LeI32(-3) + std::string(308, '\0'),
      good.substr(0, good.size() - 1),
  };
  for (const std::string& image : images) {
    ASSERT_TRUE(Registry().DYWQ_GLTJ().OfferBody(
        Bytes("\x01\0\0\0"s + LeI32(static_cast<int32_t>(image.size())) + image)));
    ASSERT_EQ(high.Count(), 1);
    EXPECT_EQ(high.Items(0).Level, 42);
    EXPECT_EQ(high.Items(0).Rows.at(0).Cells.at(0).RiseProbability, 600);
    EXPECT_EQ(high.DataVersion(), 8);
  }
  EXPECT_EQ(kinds, std::vector<int>{1});
  // The listener appends to a local string, so it is removed before that string goes away.
  SetLogLineListener(nullptr);
  EXPECT_NE(heard.find("TDataList_DYWQ_GLTJ_N.ImportData出现错误：bad image size 28 for 1073741824 spans"),
            std::string::npos)
      << heard;
  // The list is shared by the whole process; clearing it and setting the version to -1 keeps these
  // records out of later tests.
  high.Clear();
  high.SetDataVersion(-1);
}

}  // namespace
}  // namespace qa

namespace qa {
namespace {

// Splits encoded frames into (command, payload).
std::vector<std::pair<uint8_t, std::string>> SplitFrames(const std::string& bytes) {
  std::vector<std::pair<uint8_t, std::string>> out;
  size_t at = 0;
  // A frame has one leading byte, the command, a four-byte length, the payload and four closing
  // bytes, so it takes 10 bytes plus the payload. A tail shorter than 10 bytes is left out.
  while (at + 10 <= bytes.size()) {
    const uint8_t command = static_cast<uint8_t>(bytes[at + 1]);
    uint32_t len = 0;
    // The length is little-endian, so the loop starts at its highest byte: 05 00 00 00 gives 5,
    // and the next frame starts 15 bytes on.
    for (int i = 3; i >= 0; --i) len = (len << 8) | static_cast<uint8_t>(bytes[at + 2 + static_cast<size_t>(i)]);
    out.emplace_back(command, bytes.substr(at + 6, len));
    at += 10 + len;
  }
  return out;
}

class DywqScriptRoundTrip : public test::ReplyFixture {
 protected:
  // Sends what the client queued to the script and offers the answers back.
  void Exchange() {
    host_.RunQueue();
    for (const auto& [command, payload] : SplitFrames(host_.sent)) {
      for (const std::string& frame : script_.Answer(command, payload)) {
        for (const auto& [reply, body] : SplitFrames(frame)) {
          // A reply command outside the switch leaves this null and fails the assertion, which
          // returns from Exchange only; the calling test carries on.
          TStockProtocol* handler = nullptr;
          switch (reply) {
            case 202: handler = &Registry().DYWQ_ZB(); break;
            case 212: handler = &Registry().DYWQ_ZB_A(); break;
            case 208: handler = &Registry().DYWQ_XX(); break;
            case 247: handler = &Registry().DYWQ_GLTJ_Version(); break;
            case 248: handler = &Registry().DYWQ_GLTJ(); break;
          }
          ASSERT_NE(handler, nullptr);
          EXPECT_TRUE(handler->OfferBody(AsBytes(body))) << int(reply);
        }
      }
    }
    // Emptied so that a second Exchange in the same test does not send the earlier requests to the
    // script again.
    host_.sent.clear();
  }
  test::DywqScript script_;
};

TEST_F(DywqScriptRoundTrip, EveryFrameOfTheScriptReachesItsHandler) {
  host_.connected = true;
  // The third signal is dated 20231229, before the requested range of 20240101 to 20240131, so two
  // of the three come back.
  script_.SetSignals(47, {{600000, 0, 0, 20240102, 150000, 1, 2}, {600001, 3, 300, 20240103, 150000, 1, 3},
                          {600002, 0, 0, 20231229, 150000, 1, 1}});
  // Of these items, the first request matches just one: the second has period 1 instead of 0, and
  // the third belongs to another stock.
  script_.SetItems(47, {{600000, 0, 0, 20240102, 150000, 1, 2}, {600000, 1, 0, 20240105, 150000, 2, 1},
                        {600001, 0, 0, 20240102, 150000, 1, 9}});
  script_.SetHintTable(3, {test::DywqHintRecord(47, 1, "hint")});
  script_.SetStatistics(8, "HIGH", "LOW");
  FakeStatList lists;
  lists.Install();
  int version = 0;
  Registry().DYWQ_GLTJ_Version().SetOnVersion([&](int32_t v) { version = v; });

  Registry().DYWQ_ZB().Request(main_window_, 47, false, 20240101, 20240131);
  Registry().DYWQ_ZB_A().Request(main_window_, 47, 0, 0, 600000, 20240101, 20240131, 0, false, 0);
  Registry().DYWQ_XX().Request(2);
  Registry().DYWQ_GLTJ_Version().Request(main_window_);
  Registry().DYWQ_GLTJ().Request(main_window_);
  Exchange();
  FakeStatList::Uninstall();

  const auto& list = DataManager().GetStockData_DYWQ_ZB(47)->List();
  ASSERT_EQ(list.Count(), 2);                 // the JSON form, within the dates
  EXPECT_EQ(list.Items(1)->DateDays, 300);    // which the fixed rows could not carry
  EXPECT_EQ(DataManager().GetStockData_DYWQ_ZB_A()->ListRef().Count(), 1);
  EXPECT_EQ(DataManager().GetStockData_DYWQ_XX()->Version(), 3);
  EXPECT_EQ(version, 8);
  EXPECT_EQ(lists.images, (std::vector<std::string>{"HIGH"}));  // the fake holds kind 1 only

  // The all-periods form answers in JSON with every period of the stock.
  Registry().DYWQ_ZB_A().Request(main_window_, 47, 0, 0, 600000, 0, 0, 0, true, 0);
  Exchange();
  const auto& items = DataManager().GetStockData_DYWQ_ZB_A()->ListRef();
  ASSERT_EQ(items.Count(), 2);
  EXPECT_TRUE(items.MultiRecord);
  EXPECT_EQ(items.Items(1)->DateType, 1);  // each item keeps its own period
}

}  // namespace
}  // namespace qa
