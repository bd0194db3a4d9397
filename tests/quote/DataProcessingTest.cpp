/*
 * Follows server frames from raw payload to their effect on the program. A builder checks the
 * payload and turns it into a block with a fixed header, an extension and records; the protocol
 * entry for that frame reads the block, fills a store and fires a bound event. DeliverDataFrame
 * runs the whole path for a frame number, while other tests call a builder or an entry alone. The
 * stores are global, so the fixture empties them before and after each test. Table rows that share
 * stores run in order and build on each other.
 */
#include "quote/DataProcessing.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/RegionLevelSignals.h"
#include "core/VersionFile.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/SystemSections.h"
#include "platform/Coding.h"
#include "platform/Conventions.h"
#include "platform/Text.h"
#include "quote/DataBlocks.h"
#include "quote/GlobalAccessors.h"
#include "quote/QuoteStores.h"
#include "quote/RankingStores.h"
#include "quote/ServerInfoList.h"
#include "quote/StockServiceThread.h"
#include "tests/support/QuoteTestFixture.h"
#include "tests/support/TempDir.h"
#include "tests/support/WireBytes.h"

namespace qa {
namespace {

using test::LeI32;
using test::Le16;

// The span only points into the string. A temporary is fine as an argument, since it lives until
// the call is over, but a span kept from one would dangle.
std::span<const uint8_t> B(const std::string& s) { return AsBytes(std::string_view(s)); }

// Makes a fixed-width text field: longer text is cut, and shorter text is padded with zero bytes.
// Text that fills the width has no terminator.
std::string Field(std::string_view text, size_t width) {
  std::string s(text.substr(0, width));
  s.resize(width, '\0');
  return s;
}

// The block header as the handlers read it: 0, 0, count, size, X.
std::string Head(int32_t count, int32_t size, int32_t ext) {
  return LeI32(0) + LeI32(0) + LeI32(count) + LeI32(size) + LeI32(ext);
}

std::string F64(double v) {
  uint64_t bits;
  // Copying the bytes reads the bit pattern of the double without breaking the aliasing rules.
  std::memcpy(&bits, &v, 8);
  return test::LeBytes(bits, 8);
}

// Stores the tests fill start empty and are freed afterwards.
class DataProcessingTest : public ::testing::Test {
 protected:
  // Clears here as well as in the destructor, because tests outside this fixture may have left
  // something in the global stores.
  DataProcessingTest() {
    FreeQuoteStores();
    ClearMessageStores();
    GetRegionLevelSignalManager().Clear();
  }
  // This body runs before the members are destroyed, so the settings are freed while the temporary
  // directory still exists.
  ~DataProcessingTest() override {
    FreeQuoteStores();
    ClearMessageStores();
    GetRegionLevelSignalManager().Clear();
    FreeServerVersionFileList();
    FreeGlobalConfigs();
  }
  test::TempDir dir_{true};
  MessageLoop loop_;
  test::MessageRecorder rec_{loop_};
};

// --- Blocks ----------------------------------------------------------------------------

// The block each frame of the threads' own tables becomes (or none).
TEST(DataBlocksTest, GoldenBlocks) {
  // One 16-byte sign record: date, time, bits and code.
  const std::string sign = LeI32(20240102) + LeI32(93500) + LeI32(3) + LeI32(600000);
  // One 20-byte level signal: date, time, code and two more numbers.
  const std::string level = LeI32(20240102) + LeI32(93712) + LeI32(600000) + LeI32(1) + LeI32(2);
  // One server record: 20 bytes of name, 128 of host and 4 of port make the 152 of the expected
  // header. The builder copies it unread, so the text encoding does not matter here.
  const std::string server = Field("北京", 20) + Field("10.0.0.1", 128) + LeI32(23);
  // A row without a block means that the builder must refuse the payload. An empty ranking still
  // gives a block, because its kind and total tell the handler to empty that store, whereas sign
  // and level lists without records give none.
  struct Case {
    const char* name;
    // A common signature for all builders. The lambdas supply what some of them need in addition,
    // such as the record size, or the flag and the number 77, which reaches the block in the
    // answer form and is 0 otherwise.
    std::function<bool(std::span<const uint8_t>, TDataBlock&)> build;
    std::string payload;
    std::optional<std::string> block;
  } cases[] = {
      {"8 version", BuildVersionBlock, LeI32(12), Head(0, 0, 0) + LeI32(12)},
      {"8 short", BuildVersionBlock, "abc", std::nullopt},
      {"24 counts", BuildUpDownCountBlock, std::string(24, 'c'), Head(0, 0, 24) + std::string(24, 'c')},
      {"24 short", BuildUpDownCountBlock, std::string(23, 'c'), std::nullopt},
      {"26 ranking", BuildRankingBlock, LeI32(60) + LeI32(99) + LeI32(1) + LeI32(600000) + Le16(7),
       Head(1, 6, 8) + LeI32(60) + LeI32(99) + LeI32(600000) + Le16(7)},
      {"26 empty ranking", BuildRankingBlock, LeI32(31) + LeI32(5) + LeI32(0), Head(0, 6, 8) + LeI32(31) + LeI32(5)},
      {"26 negative count", BuildRankingBlock, LeI32(31) + LeI32(5) + LeI32(-1), std::nullopt},
      {"26 count past the payload", BuildRankingBlock, LeI32(31) + LeI32(5) + LeI32(2) + std::string(6, 'x'),
       std::nullopt},
      {"137 signs", [](auto p, auto& b) { return BuildRecordBlock(p, 16, b); }, LeI32(1) + sign, Head(1, 16, 0) + sign},
      {"137 no record", [](auto p, auto& b) { return BuildRecordBlock(p, 16, b); }, LeI32(0), std::nullopt},
      {"244 servers", [](auto p, auto& b) { return BuildRecordBlock(p, kServerRecordSize, b); }, LeI32(1) + server,
       Head(1, 152, 0) + server},
      {"244 count past the payload", [](auto p, auto& b) { return BuildRecordBlock(p, kServerRecordSize, b); },
       LeI32(2) + server, std::nullopt},
      {"139 signals", [](auto p, auto& b) { return BuildLevelSignalBlock(p, false, 77, b); }, LeI32(1) + level,
       Head(1, 20, 5) + LeI32(0) + std::string(1, '\0') + level},
      {"140 answer", [](auto p, auto& b) { return BuildLevelSignalBlock(p, true, 77, b); }, LeI32(1) + level,
       Head(1, 20, 5) + LeI32(77) + std::string(1, '\1') + level},
      {"140 no record", [](auto p, auto& b) { return BuildLevelSignalBlock(p, true, 77, b); }, LeI32(0),
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TDataBlock block;
    const bool built = c.build(B(c.payload), block);
    // An assertion, because the block is worth comparing only if both sides agree that there is
    // one.
    ASSERT_EQ(built, c.block.has_value());
    if (built) {
      EXPECT_EQ(block, *c.block);
    }
  }
}

// Message record on the wire; titles_only leaves out the content and source.
std::string WireMessage(int32_t id, int32_t code, int32_t date, int32_t time, int32_t kind, const std::string& title,
                        const std::string& content, const std::string& source, bool titles_only = false) {
  // Five 4-byte numbers come first, then each text with its own length in front. Lengths count
  // bytes, so a GBK title must be converted before it is passed in.
  std::string s = LeI32(id) + LeI32(code) + LeI32(date) + LeI32(time) + LeI32(kind);
  s += LeI32(static_cast<int32_t>(title.size())) + title;
  // The shorter form ends right after the title; it carries no zero lengths for the missing texts.
  if (titles_only) return s;
  s += LeI32(static_cast<int32_t>(content.size())) + content;
  s += LeI32(static_cast<int32_t>(source.size())) + source;
  return s;
}

TEST(DataBlocksTest, MessageBlocks) {
  const std::string title = Utf8ToGbk("公告");
  // Two Chinese characters take 4 bytes in GBK, so the three texts come to 4 + 4 + 3 = 11 bytes,
  // the count in the expected header.
  const std::string one = WireMessage(5, 600000, 20240102, 93005, 4, title, "body", "src");
  const std::vector<TDataBlock> blocks = BuildMessageBlocks(103, B(LeI32(1) + one));
  ASSERT_EQ(blocks.size(), 1u);
  // The wire time 93005 is 09:30:05, or 34205 seconds, and becomes a fraction of the day.
  const double when = conv::EncodeDate(2024, 1, 2) + (9 * 3600 + 30 * 60 + 5) / 86400.0;
  // The extension of 41 bytes is the mode byte, the number of messages and the index (8), id and
  // code (8), the time as a double (8), the kind (4) and three text lengths (12). The texts follow
  // without separators.
  const std::string expected = Head(static_cast<int32_t>(title.size() + 7), 1, 41) + std::string(1, '\1') +
                               LeI32(1) + LeI32(0) + LeI32(5) + LeI32(600000) + F64(when) + LeI32(4) +
                               LeI32(static_cast<int32_t>(title.size())) + LeI32(4) + LeI32(3) + title + "body" + "src";
  EXPECT_EQ(blocks[0], expected);

  TMessageBlock head;
  RDataRecord_STK_XX r;
  // Reading the block back turns the title into UTF-8, but TitleLength keeps the length in GBK
  // bytes.
  ASSERT_TRUE(ReadMessageBlock(B(blocks[0]), head, r));
  EXPECT_EQ(head.mode, 1);
  EXPECT_TRUE(head.IsLast());
  EXPECT_EQ(r.Title, "公告");
  EXPECT_EQ(r.TitleLength, static_cast<int32_t>(title.size()));
  EXPECT_EQ(r.Content, "body");
  EXPECT_EQ(r.Source, "src");

  // An empty reply is one all-zero block; a negative or oversized count none.
  const std::vector<TDataBlock> zero = BuildMessageBlocks(97, B(LeI32(0)));
  ASSERT_EQ(zero.size(), 1u);
  EXPECT_EQ(zero[0], std::string(62, '\0'));
  EXPECT_TRUE(BuildMessageBlocks(97, B(LeI32(-1))).empty());
  EXPECT_TRUE(BuildMessageBlocks(97, B(LeI32(3) + one)).empty());

  // Titles only (99, 104): the content and source lengths are not on the wire.
  const std::vector<TDataBlock> titles =
      BuildMessageBlocks(99, B(LeI32(2) + WireMessage(1, 1, 20240102, 0, 0, "a", "", "", true) +
                               WireMessage(2, 1, 20240102, 0, 0, "bc", "", "", true)));
  ASSERT_EQ(titles.size(), 2u);
  // The second block has index 1 of 2, as the index counts from 0.
  ASSERT_TRUE(ReadMessageBlock(B(titles[1]), head, r));
  EXPECT_EQ(r.Title, "bc");
  EXPECT_EQ(head.n, 2);
  EXPECT_EQ(head.index, 1);

  // A text reaching past the payload reads as empty; the records after it
  // are lost, and n counts the records delivered.
  std::string broken = WireMessage(1, 1, 20240102, 0, 0, "ok", "", "");
  broken += LeI32(2) + LeI32(1) + LeI32(20240102) + LeI32(0) + LeI32(0) + LeI32(1000) + "short";
  // The second title claims 1000 bytes, but "short" and the 40 filler bytes leave 45. The count of
  // 3 passes the first check, since the payload is long enough for three records at their
  // smallest.
  const std::vector<TDataBlock> cut = BuildMessageBlocks(98, B(LeI32(3) + broken + std::string(40, 'x')));
  ASSERT_EQ(cut.size(), 2u);
  ASSERT_TRUE(ReadMessageBlock(B(cut[1]), head, r));
  EXPECT_EQ(head.n, 2);
  EXPECT_TRUE(head.IsLast());
  EXPECT_EQ(r.Id, 2);
  EXPECT_EQ(r.Title, "");
  EXPECT_EQ(r.TitleLength, 0);

  // A block whose text lengths lie about the T text bytes reads them as empty.
  std::string lying = Head(3, 1, 41) + std::string(1, '\0') + LeI32(1) + LeI32(0) + LeI32(9) + LeI32(0) + F64(0) +
                      LeI32(0) + LeI32(2) + LeI32(50) + LeI32(1) + "abc";
  // The texts are "abc" with lengths 2, 50 and 1. The title takes "ab"; 50 bytes do not fit, so
  // the content is empty and uses up nothing; the source then takes "c".
  ASSERT_TRUE(ReadMessageBlock(B(lying), head, r));
  EXPECT_EQ(r.Title, "ab");
  EXPECT_EQ(r.Content, "");
  EXPECT_EQ(r.Source, "c");
}

// The divisors 13, 32 and 61 leave valid months, days and minutes as they are and bring larger
// values back into a small range. If the result is still no date, the date part becomes 0.
TEST(DataBlocksTest, MessageDateTimeTakesTheWireFieldsModulo) {
  EXPECT_DOUBLE_EQ(MessageDateTime(20240102, 93005), conv::EncodeDate(2024, 1, 2) + (9 * 3600 + 30 * 60 + 5) / 86400.0);
  // Month 14 mod 13 = 1; day 33 mod 32 = 1; minute 61 mod 61 = 0.
  EXPECT_DOUBLE_EQ(MessageDateTime(20241433, 96100), conv::EncodeDate(2024, 1, 1) + 9 / 24.0);
  // Month 13 mod 13 = 0: no such date; the time part stays.
  EXPECT_DOUBLE_EQ(MessageDateTime(20241301, 120000), 0.5);
}

// --- Effects ----------------------------------------------------------------------------

// Frame -> effect on the program's stores and on the bound events, through
// the program's registry.
TEST_F(DataProcessingTest, GoldenEffects) {
  // The client registry is used because its entries fill the stores; the plain one would leave the
  // store checks below without effect.
  TStockProtocols_CLIENT_A reg;
  std::vector<std::string> events;
  // Each handler writes its arguments as one line of text, so a row can list its expected events
  // as strings.
  reg.FWQLB_BB().OnVersion = [&](TStockProtocol_SJCL&, int32_t v) { events.push_back("FWQLB_BB " + std::to_string(v)); };
  reg.GPBK().OnPlates = [&](TStockProtocol_SJCL&, int32_t a, int32_t b, std::span<const uint8_t> d) {
    events.push_back("GPBK " + std::to_string(a) + " " + std::to_string(b) + " " + std::string(AsChars(d)));
  };
  reg.GPXX_NEW().OnResult = [&](TStockProtocol_SJCL&, int32_t id, uint8_t r) {
    events.push_back("GPXX_NEW " + std::to_string(id) + " " + std::to_string(r));
  };
  reg.RJBB().OnVersion = [&](int32_t v) { events.push_back("RJBB " + std::to_string(v)); };
  reg.RJSJ().OnFile = [&](const TFileDownloadMsg& f) {
    events.push_back("RJSJ " + f.FileName + " " + std::to_string(f.Size) + " " + f.Data);
  };
  reg.FWQLB().OnList = [&](const TServerInfoList& l) {
    std::string s = "FWQLB";
    for (const TServer* sv : l) s += " " + sv->Name + "@" + sv->Host + ":" + std::to_string(sv->Port);
    events.push_back(s);
  };
  reg.BBWJ_BB().OnVersion = [&](TStockProtocol_SJCL&, uint8_t k, int32_t v) {
    events.push_back("BBWJ_BB " + std::to_string(k) + " " + std::to_string(v));
  };
  reg.BBWJ_PZ().OnList = [&](TStockProtocol_SJCL&, uint8_t k) {
    events.push_back("BBWJ_PZ " + std::to_string(k) + " " + std::to_string(GetServerVersionFileList().Count()));
  };
  int ranking_notes = 0;
  // Watches the ranking store of kind 60 alone, so frames for kinds 31 and 32 must leave the
  // counter as it is.
  TObserver watch(GetStockUpSortData(60));
  watch.on_update_ = [&](TObserver*) { ++ranking_notes; };
  // A second recorder with its own window, which plays the part of the window that asked for the
  // level signals.
  test::MessageRecorder asker(loop_);

  // Name and host carry extra spaces, and the name is in GBK; the handler must trim both and
  // convert the name to UTF-8.
  const std::string server = Field(Utf8ToGbk(" 北京 "), 20) + Field("10.0.0.1 ", 128) + LeI32(23);
  // The rows depend on their order. The empty kind 31 frame needs the entry stored by the frame
  // before it, and the kind 32 row checks the totals left by the earlier ones.
  struct Case {
    uint8_t frame;
    std::string payload;
    std::vector<std::string> events;  // fired by this frame
    std::function<void()> check;      // the store effect
  } cases[] = {
      {8, LeI32(12), {"FWQLB_BB 12"}, nullptr},
      {24, LeI32(1) + LeI32(2) + LeI32(3) + LeI32(4) + LeI32(5) + LeI32(6), {},
       [] { EXPECT_EQ(GetStockUpDownCount().Counts().counts[5], 6); }},
      {26, LeI32(60) + LeI32(99) + LeI32(2) + LeI32(600000) + Le16(3) + LeI32(1) + Le16(4), {},
       [&] {
         TStockUpSortData& s = *GetStockUpSortData(60);
         EXPECT_EQ(s.total_, 99);
         ASSERT_EQ(s.Count(), 2);
         TStockData6x e;
         ASSERT_TRUE(s.GetEntry(1, e));
         EXPECT_EQ(int32_t{e.code}, 1);
         EXPECT_EQ(uint16_t{e.row}, 4);
         // The total and both entries change under one notification, so a watcher does not see a
         // half-filled list.
         EXPECT_EQ(ranking_notes, 1);  // one change bracket
       }},
      {26, LeI32(31) + LeI32(7) + LeI32(1) + LeI32(600000) + Le16(3), {},
       [] { EXPECT_EQ(GetStockUpSortData(31)->Count(), 1); }},
      // Kind 31 without records empties that store and sets its total.
      {26, LeI32(31) + LeI32(8) + LeI32(0), {},
       [] {
         EXPECT_EQ(GetStockUpSortData(31)->Count(), 0);
         EXPECT_EQ(GetStockUpSortData(31)->total_, 8);
       }},
      // Kind 32 touches nothing.
      {26, LeI32(32) + LeI32(9) + LeI32(1) + LeI32(600000) + Le16(3), {},
       [&] {
         EXPECT_EQ(GetStockUpSortData(60)->total_, 99);
         EXPECT_EQ(GetStockUpSortData(31)->total_, 8);
         EXPECT_EQ(ranking_notes, 1);
       }},
      {32, LeI32(1) + LeI32(2) + "plates", {"GPBK 1 2 plates"}, nullptr},
      {96, LeI32(44) + "\x01", {"GPXX_NEW 44 1"}, nullptr},
      {137, LeI32(2) + LeI32(20240102) + LeI32(93500) + LeI32(1) + LeI32(600000) + LeI32(20240102) + LeI32(93600) +
                LeI32(2) + LeI32(600000),
       {},
       [] {
         // 09:35 and 09:36 fall into the same slot, and their bits 1 and 2 combine to 3.
         ASSERT_EQ(GetMinSign().Count(), 1);  // one five-minute slot: the bits join
         EXPECT_EQ(GetMinSign().Items(0).bits, 3);
       }},
      {139, LeI32(1) + LeI32(20240102) + LeI32(93400) + LeI32(600000) + LeI32(1) + LeI32(2), {},
       [] {
         TRegionLevelSignal s;
         ASSERT_TRUE(GetRegionLevelSignalManager().LastSignalOfCode(600000, s));
         EXPECT_EQ(s.time, 93500);  // moved to its five-minute bar
       }},
      {240, LeI32(321), {"RJBB 321"}, nullptr},
      {243, Field("Sound\\a.wav", 255) + LeI32(3) + "xyz", {"RJSJ Sound\\a.wav 3 xyz"}, nullptr},
      {243, Field("a.wav", 255) + LeI32(9) + "xyz", {}, nullptr},  // size past the frame
      {244, LeI32(1) + server, {"FWQLB 北京@10.0.0.1:23"}, nullptr},
      {244, LeI32(0), {}, nullptr},  // an empty list changes nothing, fires nothing
      {245, std::string("\x02\0\0\0", 4) + LeI32(17), {"BBWJ_BB 2 17"}, nullptr},
      {246, std::string("\x02\0\0\0", 4) + LeI32(1) + LeI32(0) + Field("a.txt", 255) + Le16(3) + Le16(0),
       {"BBWJ_PZ 2 1"}, nullptr},
      {246, std::string("\x02\0\0\0", 4) + LeI32(1) + LeI32(9), {}, nullptr},  // malformed: dropped
      {100, "x", {}, nullptr},  // no entry
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.frame));
    // Emptied for each frame, so a row without events proves that its frame fired nothing.
    events.clear();
    DeliverDataFrame(reg, c.frame, B(c.payload));
    EXPECT_EQ(events, c.events);
    // Rows that test events alone have no check, and calling an empty std::function would throw.
    if (c.check) c.check();
  }

  // Frame 140 answers the full request: the store is emptied first, and the
  // window that asked hears 1143.
  DeliverDataFrame(reg, 140, B(LeI32(1) + LeI32(20240102) + LeI32(100000) + LeI32(1) + LeI32(0) + LeI32(0)),
                   asker.window);
  // The recorder counts messages as the loop delivers them, so the loop has to run before the
  // count is read.
  loop_.PumpUntilIdle();
  // The signal of 600000 stored by the frame 139 row is gone, and the one record of this reply is
  // left.
  EXPECT_EQ(GetRegionLevelSignalManager().Count(), 1u);
  EXPECT_EQ(asker.Count(kMsgLevelSignals), 1);
}

// Message frames: which events fire and what the four stores hold.
TEST_F(DataProcessingTest, MessageRepliesFillTheStoresAndFireTheirEvents) {
  // One registry serves all the rows, so what an earlier reply stored decides whether a later one
  // counts as new.
  TStockProtocols_CLIENT_A reg;
  std::vector<std::string> events;
  // The list arrives in reply order, newest first here, and is not sorted by id as the stores are.
  reg.GPXX_NR().OnList = [&](TStockProtocol_SJCL&, const TStockProtocol_SJCL_GPXX_NR::List& l) {
    std::string s = "NR";
    for (const RDataRecord_STK_XX& r : l) s += " " + std::to_string(r.Id) + ":" + r.Title + "/" + r.Content + "/" + r.Source;
    events.push_back(s);
  };
  reg.GPXX_ONE().OnTitles = [&](TStockProtocol_SJCL&) { events.push_back("ONE"); };
  // The flag tells whether the reply added a message; overwriting a known one gives false.
  reg.GPXX().OnList = [&](TStockProtocol_SJCL&, bool added) { events.push_back(added ? "GPXX true" : "GPXX false"); };
  // Mode is 0 for frame 97 and 1 for the hints of frame 102.
  reg.GPXX_NEWEST().OnNewest = [&](TStockProtocol_SJCL&, const RDataRecord_STK_XX& r, int mode) {
    events.push_back("NEWEST " + std::to_string(r.Id) + " " + std::to_string(mode));
  };
  // Puts the number of records in front of them, as every message reply begins.
  auto reply = [](std::initializer_list<std::string> records) {
    std::string s = LeI32(static_cast<int32_t>(records.size()));
    for (const std::string& r : records) s += r;
    return s;
  };
  auto msg = [](int32_t id, int32_t code, int32_t date, const std::string& title) {
    return WireMessage(id, code, date, 100000, 1, Utf8ToGbk(title), "c", "s");
  };
  // Titles-only records for frames 99 and 104. Using them with another frame would make the reader
  // look for lengths that are not there.
  auto titles = [](int32_t id, int32_t code, const std::string& title) {
    return WireMessage(id, code, 20240102, 100000, 1, title, "", "", true);
  };
  // Order matters here too: "day list again" needs id 5 from the row before, "next day" clears the
  // older day, and "newest known" repeats the id that "newest" has just added.
  struct Case {
    const char* name;
    uint8_t frame;
    std::string payload;
    std::vector<std::string> events;
  } cases[] = {
      {"contents", 101, reply({msg(2, 600000, 20240102, "甲"), msg(1, 600000, 20240102, "乙")}), {"NR 2:甲/c/s 1:乙/c/s"}},
      {"titles", 99, reply({titles(3, 600000, "t3"), titles(1, 600001, "t1")}), {"ONE"}},
      {"hint titles", 104, reply({titles(4, 600000, "h4")}), {"ONE"}},
      {"day list", 98, reply({msg(7, 600000, 20240102, "a"), msg(5, 0, 20240102, "b")}), {"GPXX true"}},
      {"day list again", 98, reply({msg(5, 0, 20240102, "b2")}), {"GPXX false"}},  // known id: overwritten
      {"next day", 98, reply({msg(9, 0, 20240103, "c")}), {"GPXX true"}},         // clears the older day
      {"newest", 97, reply({msg(10, 0, 20240103, "n")}), {"NEWEST 10 0"}},
      {"newest known", 97, reply({msg(10, 0, 20240103, "n")}), {}},
      {"newest hint", 102, reply({msg(11, 0, 20240103, "h")}), {"NEWEST 11 1"}},
      // An empty reply fires NR (empty list), ONE and GPXX (false), not NEWEST.
      {"empty contents", 101, LeI32(0), {"NR"}},
      {"empty titles", 99, LeI32(0), {"ONE"}},
      {"empty day list", 98, LeI32(0), {"GPXX false"}},
      {"empty newest", 97, LeI32(0), {}},
      {"negative count", 98, LeI32(-2), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    events.clear();
    DeliverDataFrame(reg, c.frame, B(c.payload));
    // A known newest message and a negative count must both leave the event list empty.
    EXPECT_EQ(events, c.events);
  }
  EXPECT_TRUE(reg.GPXX_NR().Delivered().empty());  // the last delivery replaced the first

  const TMessageManage& per_stock = GetStockMessages(kMessageChannelInfo);
  // There is one list per stock code, in code order: 600000 and 600001.
  ASSERT_EQ(per_stock.Count(), 2);
  EXPECT_EQ(per_stock.Items(0).StockCode(), 600000);
  EXPECT_EQ(per_stock.Items(1).StockCode(), 600001);
  // The title from frame 104 went to the hints channel, apart from the titles of frame 99.
  EXPECT_EQ(GetStockMessages(kMessageChannelHints).Find(600000)->Items(0).Title, "h4");

  const TStockMessageManage& day = GetDayMessages(kMessageChannelInfo);
  ASSERT_EQ(day.Count(), 2);  // the day of the 3rd: 9 and 10
  EXPECT_EQ(day.Items(0).Id, 9);
  EXPECT_EQ(day.Last()->Id, 10);
  EXPECT_EQ(conv::DateToYmd(day.ListDate()), 20240103);
  // Each channel has its own day list, so id 11 from the hint frame did not join 9 and 10.
  EXPECT_EQ(GetDayMessages(kMessageChannelHints).Last()->Id, 11);

  // With [Setting] "AutoShowMessage" off, new messages stay quiet; hints do not.
  GetSysConfig().GetWLSZ().SetAutoShowMessage(false);
  events.clear();
  DeliverDataFrame(reg, 97, B(reply({msg(12, 0, 20240103, "q")})));
  DeliverDataFrame(reg, 102, B(reply({msg(13, 0, 20240103, "h")})));
  EXPECT_EQ(events, (std::vector<std::string>{"NEWEST 13 1"}));
  // The setting silences the event but not the store: message 12 is kept although nobody was told.
  EXPECT_EQ(day.Last()->Id, 12);
}

// A receiver copies the server list it keeps; the next reply builds and frees
// its own list and leaves the copy alone.
TEST_F(DataProcessingTest, SecondServerListFreesNothingAReceiverKept) {
  TStockProtocols_CLIENT_B reg;
  TServerInfoList kept;
  // The list passed in belongs to the protocol entry, so a receiver that wants to keep it has to
  // copy it.
  reg.FWQLB().OnList = [&](const TServerInfoList& l) { kept.Assign(l); };
  auto reply = [](const char* name) {
    return LeI32(1) + Field(name, 20) + Field("127.0.0.1", 128) + LeI32(5805);
  };
  TDataBlock block;
  // The block is built by hand and given straight to the entry, which tests the handler without
  // the frame table.
  ASSERT_TRUE(BuildRecordBlock(B(reply("one")), kServerRecordSize, block));
  reg.FWQLB().Process(B(block));
  ASSERT_EQ(kept.Count(), 1);
  TServerInfoList first;
  // A second copy records what was kept before the next reply arrives.
  first.Assign(kept);
  ASSERT_TRUE(BuildRecordBlock(B(reply("two")), kServerRecordSize, block));
  // The handler no longer touches the kept list, so any change in it after the second reply would
  // mean that the two share storage.
  reg.FWQLB().OnList = [](const TServerInfoList&) {};
  reg.FWQLB().Process(B(block));
  ASSERT_EQ(kept.Count(), 1);
  EXPECT_EQ(kept.Items(0)->Name, first.Items(0)->Name);
  EXPECT_EQ(kept.Items(0)->Port, 5805);
}

// Entries are made once; the plain registry's handlers fill no store, the
// program's do.
TEST_F(DataProcessingTest, RegistriesMakeEachEntryOnceAndOnlyClientHandlersFillStores) {
  TStockProtocols_SJCL_A plain;
  TStockProtocols_CLIENT_A client;
  // Comparing addresses shows that the second call returns the existing entry.
  EXPECT_EQ(&plain.X6(), &plain.X6());
  EXPECT_EQ(&client.GPXX(), &client.GPXX());
  // Has to come before plain.GPXX() is called below, since asking for an entry creates it.
  EXPECT_EQ(plain.Count(), 1u);
  // Both registries offer the same accessor, but the client one creates the derived type whose
  // handler fills the stores.
  EXPECT_NE(dynamic_cast<TStockProtocol_CLIENT_GPXX*>(&client.GPXX()), nullptr);
  EXPECT_EQ(dynamic_cast<TStockProtocol_CLIENT_GPXX*>(&plain.GPXX()), nullptr);

  const std::string ranking = LeI32(61) + LeI32(5) + LeI32(1) + LeI32(600000) + Le16(1);
  const std::string titles = LeI32(1) + WireMessage(1, 600000, 20240102, 0, 0, "t", "", "", true);
  // The plain registry gets the same bytes first. If it stored anything, the zero counts below
  // would show it before the client registry runs.
  DeliverDataFrame(plain, 26, B(ranking));
  DeliverDataFrame(plain, 99, B(titles));
  EXPECT_EQ(GetStockUpSortData(61)->Count(), 0);
  EXPECT_EQ(GetStockMessages(0).Count(), 0);
  DeliverDataFrame(client, 26, B(ranking));
  DeliverDataFrame(client, 99, B(titles));
  EXPECT_EQ(GetStockUpSortData(61)->Count(), 1);
  EXPECT_EQ(GetStockMessages(0).Count(), 1);

  TStockProtocols_SJCL_B b;
  EXPECT_EQ(&b.ZXS(), &b.ZXS());
  EXPECT_EQ(b.Count(), 1u);
  TStockProtocols_CLIENT_B cb;
  // The second client registry follows the same pattern and returns its own derived entry.
  EXPECT_NE(dynamic_cast<TStockProtocol_CLIENT_FWQLB_BB*>(&cb.FWQLB_BB()), nullptr);
}

// Peer bytes of any shape: every frame of the table parses them without
// reading outside the payload (the sanitizers watch) and the program goes on.
TEST_F(DataProcessingTest, ArbitraryPayloadsAreHandledSafely) {
  TStockProtocols_CLIENT_A reg;
  // A fixed seed gives the same payloads on each run, so a failure can be repeated.
  std::mt19937 rng(20240102);
  const uint8_t frames[] = {8, 24, 26, 32, 96, 97, 98, 99, 101, 102, 103, 104, 105, 137, 139, 140, 240, 243, 244, 245, 246};
  for (uint8_t frame : frames) {
    for (int round = 0; round < 200; ++round) {
      // Lengths run from 0 to 599 bytes, which includes empty payloads and ones shorter than a
      // header.
      std::string payload(rng() % 600, '\0');
      for (char& c : payload) c = static_cast<char>(rng());
      // Small counts and lengths make deeper paths likely.
      for (size_t at = 0; at + 4 <= payload.size(); at += 4 + rng() % 24) {
        // About half of the places visited get a value from -1 to 3. Purely random counts would
        // nearly all be too large and be refused at the first check.
        if (rng() % 2) payload.replace(at, 4, LeI32(static_cast<int32_t>(rng() % 5) - 1));
      }
      // The payloads of all rounds and frames pile up in the same stores, so later ones meet
      // whatever the earlier ones left there.
      DeliverDataFrame(reg, frame, B(payload), 0);
    }
  }
  // What garbage leaves behind still holds together: every message store
  // keeps one list per code in code order, each list in id order.
  for (const int channel : {kMessageChannelInfo, kMessageChannelHints}) {
    SCOPED_TRACE(channel);
    const TMessageManage& stores = GetStockMessages(channel);
    for (int i = 0; i < stores.Count(); ++i) {
      const TStockMessageManage& list = stores.Items(i);
      if (i > 0) {
        // Strictly less, so this rules out two lists for one code as well as a wrong order.
        EXPECT_LT(stores.Items(i - 1).StockCode(), list.StockCode());
      }
      for (int k = 1; k < list.Count(); ++k) EXPECT_LT(list.Items(k - 1).Id, list.Items(k).Id);
    }
    const TStockMessageManage& day = GetDayMessages(channel);
    // The day list follows the same rule as the lists per stock: ids rise and none appears twice.
    for (int k = 1; k < day.Count(); ++k) EXPECT_LT(day.Items(k - 1).Id, day.Items(k).Id);
  }
  // And the protocols still take a sound reply: a day's message list after
  // the garbage lands in the day store.
  const std::string sound = LeI32(1) + WireMessage(900001, 0, 20240105, 100000, 1, "sound", "c", "s");
  DeliverDataFrame(reg, 98, B(sound), 0);
  const TStockMessageManage& day = GetDayMessages(kMessageChannelInfo);
  // Last() gives null for an empty list, so it is checked before the id is read.
  ASSERT_NE(day.Last(), nullptr);
  EXPECT_EQ(day.Last()->Id, 900001);
}

// --- Message stores ------------------------------------------------------------------------

TEST(MessageManageTest, AddMessageOwnsWhatItInsertsAndHandsBackTheRest) {
  TStockMessageManage list(600000);
  // Each call makes a separate record held by a unique_ptr, so passing it to AddMessage hands over
  // ownership.
  auto make = [](int32_t id, const char* title) {
    auto r = std::make_unique<RDataRecord_STK_XX>();
    r->Id = id;
    r->StockCode = 600000;
    r->Title = title;
    return r;
  };
  EXPECT_EQ(list.AddMessage(make(5, "five")).result, 1);
  // The smaller id is added second but must come out first, as the list sorts by id.
  EXPECT_EQ(list.AddMessage(make(2, "two")).result, 1);
  // The id is already there, so the result is 0 and the list still holds two messages.
  TAddMessageResult again = list.AddMessage(make(5, "FIVE"));
  EXPECT_EQ(again.result, 0);
  ASSERT_NE(again.returned, nullptr);  // the caller's again
  // The returned record still has its title, so its contents were copied into the list and not
  // moved out of it.
  EXPECT_EQ(again.returned->Title, "FIVE");
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Items(0).Id, 2);
  EXPECT_EQ(list.Last()->Title, "FIVE");  // overwritten in place
  // A null record is accepted and counts as nothing added.
  EXPECT_EQ(list.AddMessage(nullptr).result, 0);
  list.Clear();
  EXPECT_EQ(list.Last(), nullptr);

  TMessageManage all;
  // Code 1 comes twice with the same id, 10, so its second message overwrites the first. Four
  // calls therefore leave three lists with one message each.
  for (int32_t code : {3, 1, 2, 1}) {
    auto r = make(code * 10, "x");
    r->StockCode = code;
    (void)all.AddMessage(std::move(r));
  }
  ASSERT_EQ(all.Count(), 3);
  EXPECT_EQ(all.Items(0).StockCode(), 1);
  EXPECT_EQ(all.Items(2).StockCode(), 3);
  EXPECT_EQ(all.Find(1)->Count(), 1);
  // Looking up an unknown code gives null and does not create a list for it.
  EXPECT_EQ(all.Find(4), nullptr);
}

}  // namespace
}  // namespace qa
