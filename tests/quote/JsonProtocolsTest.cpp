/*
 * Pushes hand-built JSON reply bodies through three stock protocols taken from Registry() and
 * checks what each leaves behind. A request is queued and reaches the wire when the host's queue
 * runs; a reply goes the other way, through OfferBody, which tells by its result whether the
 * protocol took the body. A body that is taken may still yield nothing, so the tests look further,
 * at the stock's levels, the DataManager caches, written files, the program log and posted
 * messages. The last tests of merging and table reading call the helpers directly, without a frame
 * around the text.
 */
#include "quote/JsonProtocols.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/RecordConverters.h"
#include "core/SignalTypeSets.h"
#include "core/Stock.h"
#include "core/StockManager.h"
#include "core/files/DataPaths.h"
#include "core/files/FeatureFiles.h"
#include "core/Log.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "quote/DataManager.h"
#include "quote/FileCaches.h"
#include "quote/AllProtocols.h"
#include "quote/ReplyCaches.h"
#include "tests/support/QuoteServerCodec.h"
#include "tests/support/ReplyTestKit.h"

namespace qa {
namespace {

using test::Le16;
using test::Le32;
using test::LeI32;

// A JSON reply body: text header (version 1, mode, length, size 1,
// extension 8), subtype, format 99, the text in GBK.
std::string JsonBody(int32_t subtype, uint16_t mode, const std::string& utf8) {
  // The header carries the length in bytes of the GBK text, so the conversion has to come first.
  // For Chinese text the UTF-8 length would be larger and would not match the bytes that follow.
  const std::string text = Utf8ToGbk(utf8);
  return Le16(1) + Le16(mode) + Le32(static_cast<uint32_t>(text.size())) + Le16(1) + Le16(8) + LeI32(subtype) +
         LeI32(99) + text;
}

// Adds to the reply fixture a second window that can act as the asker, and the stock 600000 that
// the level rows refer to.
class JsonProtocolsTest : public test::ReplyFixture {
 protected:
  JsonProtocolsTest() {
    // The callback copies the message into asked_ when the loop delivers it, so a test has to pump
    // before it looks there.
    asker_ = loop_.RegisterWindow([this](Message& m) {
      asked_.push_back({m.window, m.msg, m.wparam, m.lparam});
      return int64_t{0};
    });
    (void)GetStockManager().AddStockByCode(600000, "S", 0);
  }
  HWND asker_ = 0;
  std::vector<test::PostedMessage> asked_;
};

// Requests are queued and not sent at once, hence RunQueue before host_.sent is compared. The
// single date 20240105 goes out twice, as both begin and end of the range, and Cancel is the same
// request as subtype 5 with an empty text and length 0.
TEST_F(JsonProtocolsTest, RequestBodies) {
  host_.connected = true;
  Registry().HLD().Request(0, "600000", 1, 2, 3);
  Registry().GDD_FST().Request(0, "fxts", 20240105, true, 50);
  Registry().YJJB_CALC().Request(0, "600000");
  Registry().YJJB_CALC().Cancel();
  host_.RunQueue();
  // Builds the expected frame by hand rather than with JsonBody, because a request has 1 where the
  // reply has 99. The texts are plain ASCII, so no GBK conversion is needed for the length to be
  // right.
  auto req = [](int32_t subtype, uint16_t mode, const std::string& text) {
    return test::EncodeFrame(218, Le16(1) + Le16(mode) + Le32(static_cast<uint32_t>(text.size())) + Le16(1) +
                                      Le16(8) + LeI32(subtype) + LeI32(1) + text);
  };
  EXPECT_EQ(host_.sent, req(12, 1, "600000,1,2,3") + req(13, 1, "fxts,20240105,20240105,50") +
                            req(5, 0, "600000") + req(5, 0, ""));
}

// A frame of subtype 7 is taken by none of the three; each subtype by its own.
TEST_F(JsonProtocolsTest, SubtypeSelectsTheHandler) {
  // OfferBody returns false for a foreign subtype, which leaves the body free for another handler.
  // The last line shows that the subtype alone decides: an empty object of subtype 13 has no rows,
  // yet it counts as taken.
  TStockProtocols_V1& r = Registry();
  const std::string body7 = JsonBody(7, 1, R"({"Field":[],"Data":[]})");
  EXPECT_FALSE(r.YJJB_CALC().OfferBody(Bytes(body7)));
  EXPECT_FALSE(r.HLD().OfferBody(Bytes(body7)));
  EXPECT_FALSE(r.GDD_FST().OfferBody(Bytes(body7)));
  EXPECT_FALSE(r.HLD().OfferBody(Bytes(JsonBody(13, 1, "{}"))));
  EXPECT_TRUE(r.GDD_FST().OfferBody(Bytes(JsonBody(13, 1, "{}"))));
}

TEST_F(JsonProtocolsTest, LevelDataGoesToTheFirstRowsStock) {
  // Four rows, two of which survive. The second has report date 0 and is dropped; the third has
  // nine cells for ten columns and "x" as start date, and is dropped too. The fourth is kept
  // although its code has blanks around it and its start price is "abc". The column "stockcode" is
  // found whatever its case.
  const std::string all =
      R"({"Field":["stockcode","ReportDate","StartDate","StartTime","StartPrice","MaxPrice","MinPrice",)"
      R"("RegionValue","LevelValue","StarValue"],"Data":[)"
      R"(["600000","20240105","20240101","930","1000","1100","900","1","2","3"],)"
      R"(["600000","0","20240101","930","1000","1100","900","1","2","3"],)"
      R"(["600000","20240106","x"," 20240102 ","1000","1100","900","1","2"],)"
      R"([" 600000 ","20240107","20240102","931","abc","1100","900","4","5","6"]]})";
  ASSERT_TRUE(Registry().YJJB_CALC().OfferBody(Bytes(JsonBody(5, 0, all))));
  const TStock* stock = GetStockManager().FindStockByIntCode(600000);
  ASSERT_EQ(stock->ServerLevels().size(), 2u);
  EXPECT_EQ(stock->ServerLevelsSource(), 4);
  EXPECT_EQ(stock->ServerLevels()[0].star_value, 3);
  EXPECT_EQ(stock->ServerLevels()[1].start_price, 0);  // no number reads as 0
  EXPECT_EQ(stock->ServerLevels()[1].report_date, 20240107);
  EXPECT_TRUE(Registry().YJJB_CALC().HasResult());
  // Levels are stored on the stock without a message to any window.
  EXPECT_TRUE(Pump().empty());

  // Without "StarValue" nothing is read.
  GetStockManager().FindStockByIntCode(600000)->SetServerLevels({}, 4);
  // The levels were emptied just before, so an empty list at the end means this reply added none.
  // The body is still accepted: a missing column affects what is stored, not the result of
  // OfferBody.
  const std::string no_star =
      R"({"Field":["StockCode","ReportDate","StartDate","StartTime","StartPrice","MaxPrice","MinPrice",)"
      R"("RegionValue","LevelValue"],"Data":[["600000","20240105","1","1","1","1","1","1","1"]]})";
  ASSERT_TRUE(Registry().YJJB_CALC().OfferBody(Bytes(JsonBody(5, 0, no_star))));
  EXPECT_TRUE(stock->ServerLevels().empty());
}

TEST_F(JsonProtocolsTest, TrafficLightsMergeWriteAndNotify) {
  // Of five rows two dates remain. The row with -1 and the row with date 0 are dropped, and
  // 20240103 comes twice, so its values 4,5,6 give way to 7,8,9. The rows arrive out of date order
  // but the list is kept sorted, which puts 20240103 at index 0.
  const std::string text =
      R"({"StockCode":" 600000 ","Field":["ReportDate","Value1","Value2","Value3"],"Data":[)"
      R"(["20240105","1","2","3"],["20240103","4","5","6"],["20240104","-1","0","0"],["0","1","1","1"],)"
      R"(["20240103","7","8","9"]]})";
  ASSERT_TRUE(Registry().HLD().OfferBody(Bytes(JsonBody(12, 0, text))));
  // A reference to the shared cache, not a copy, so the checks after the second reply below see
  // the same object.
  const TData_HLD& hld = *DataManager().GetData_HLD();
  EXPECT_EQ(hld.Code(), "600000");
  ASSERT_EQ(hld.ListRef().Count(), 2);
  EXPECT_EQ(hld.ListRef().Items(0)->report_date, 20240103);
  EXPECT_EQ(hld.ListRef().Items(0)->value1, 7);  // the later row of a date wins
  const std::string path = GetHldFileName("600000", true);
  EXPECT_EQ(Registry().HLD().LastFile(), path);
  // Reading the file back shows that the merged list was written, with two records and not the
  // five rows received.
  std::vector<RDataRecords_HLD> saved;
  ASSERT_TRUE(ReadHldFile(path, saved));
  EXPECT_EQ(saved.size(), 2u);
  EXPECT_EQ(MessagesOf(1624).size(), 1u);

  // "StockCode" as a number: nothing.
  posted_.clear();
  // The body is taken, but the cache keeps its former code and no 1624 is posted. The code must be
  // a JSON string here, unlike the signal-point reply, which accepts a number.
  ASSERT_TRUE(Registry().HLD().OfferBody(Bytes(JsonBody(
      12, 1, R"({"StockCode":600001,"Field":["ReportDate","Value1","Value2","Value3"],"Data":[["1","1","1","1"]]})"))));
  EXPECT_EQ(hld.Code(), "600000");
  EXPECT_TRUE(MessagesOf(1624).empty());
}

TEST_F(JsonProtocolsTest, MergeHldRecordsClearsOnAnotherCode) {
  // Records are keyed by date. Merging b into a replaces 20240102 and adds 20240103, so three
  // dates remain and index 1 holds the value 9. A different code empties the list first, leaving
  // b's two records. The last argument set to true empties it even for the same code, leaving a's
  // two.
  TData_HLD list;
  const RDataRecords_HLD a[] = {{20240102, 1, 1, 1}, {20240101, 2, 2, 2}};
  MergeHldRecords(list, "600000", a, false);
  const RDataRecords_HLD b[] = {{20240102, 9, 9, 9}, {20240103, 3, 3, 3}};
  MergeHldRecords(list, "600000", b, false);
  ASSERT_EQ(list.ListRef().Count(), 3);
  EXPECT_EQ(list.ListRef().Items(1)->value1, 9);
  MergeHldRecords(list, "SZ000001", b, false);
  EXPECT_EQ(list.ListRef().Count(), 2);
  MergeHldRecords(list, "sz000001", a, false);  // case ignored: kept
  EXPECT_EQ(list.ListRef().Count(), 3);
  MergeHldRecords(list, "sz000001", a, true);
  EXPECT_EQ(list.ListRef().Count(), 2);

  // A whole list: its code and records, by the same rule.
  TData_HLD other;
  // other holds 20240102 and 20240103 while list holds 20240101 and 20240102, so their union has
  // three dates. With true, other is emptied and takes over list's three records.
  MergeHldRecords(other, "SZ000001", b, false);
  MergeHldList(list, other, false);  // same code but for case: merged
  EXPECT_EQ(list.ListRef().Count(), 3);
  MergeHldList(other, list, true);
  EXPECT_EQ(other.ListRef().Count(), 3);
  EXPECT_EQ(other.Code(), "SZ000001");  // the list takes the code text it merged
}

// The signal-point reader's header and row rules, as one table.
TEST_F(JsonProtocolsTest, SignalPointReader) {
  // Style 0 rows have no date or signal column; both come once from the head of the object, as
  // DataDate and SignalName. Style 1 rows carry their own, so rows1 names two more columns.
  const std::string rows0 = R"("Field":["StockCode","DateType","ReportTime","SignalValue"],)";
  const std::string rows1 =
      R"("Field":["StockCode","DateType","ReportTime","SignalValue","ReportDate","SignalName"],)";
  // ok is the result of ReadJsonTable and rows the number of records kept. A bad head or column
  // list fails the whole table, whereas a bad row is left out and the read still succeeds. In the
  // style 1 case five rows give two records: period X9, the unknown signal and the value 65536,
  // one more than 16 bits hold, are dropped. A table without Data is valid and empty.
  struct Case {
    const char* name;
    std::string text;
    bool ok;
    size_t rows;
  } cases[] = {
      {"style 0", "{" + rows0 + R"("SignalName":"fxts","DataDate":20240105,"Data":[["600000","D","93000","5"]]})",
       true, 1},
      {"style 0, DataDate 1", "{" + rows0 + R"("SignalName":"fxts","DataDate":1,"Data":[["600000","D","93000","5"]]})",
       false, 0},
      {"style 0, unknown signal", "{" + rows0 + R"("SignalName":"nothing","DataDate":20240105,"Data":[]})", false, 0},
      {"style 1, bad period and bad signal dropped",
       "{" + rows1 +
           R"("JsonStyle":1,"Data":[["600000","D","93000","5","20240105","fxts"],)"
           R"(["600000","X9","93000","5","20240105","fxts"],["600000","W","93000","5","20240105","nothing"],)"
           R"(["600000","W","93000","65536","20240105","fxts"],["600000","C5","93100","7","20240105","fxts"]]})",
       true, 2},
      {"style 1, a column missing", R"({"JsonStyle":1,)" + rows0 + R"("Data":[]})", false, 0},
      {"no Data", "{" + rows1 + R"("JsonStyle":1})", true, 0},
      {"empty column name", R"({"JsonStyle":1,"Field":["StockCode",""],"Data":[]})", false, 0},
      {"not an object", "[1,2]", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new reader for each case, so records of an earlier one cannot be counted.
    TJsonDataEx_GDD_FST reader;
    EXPECT_EQ(ReadJsonTable(reader, c.text), c.ok);
    EXPECT_EQ(reader.records.size(), c.rows);
  }
  // Style 2 takes the same row layout as style 1. BeginDate is given as a string and EndDate as a
  // number, and the string form reads as 20240101 all the same. The period text "C5" is split into
  // period 3 and days 5.
  TJsonDataEx_GDD_FST reader;
  ASSERT_TRUE(ReadJsonTable(reader, "{" + rows1 +
                                        R"("JsonStyle":2,"DateRange":"3个月内","BeginDate":"20240101",)"
                                        R"("EndDate":20240105,"StockCode":600000,)"
                                        R"("Data":[["600000","C5","93100","7","20240105","fxts"]]})"));
  EXPECT_EQ(reader.date_range, 4);
  EXPECT_EQ(reader.begin_date, 20240101);
  ASSERT_EQ(reader.records.size(), 1u);
  EXPECT_EQ(reader.records[0].period, 3);
  EXPECT_EQ(reader.records[0].days, 5);
  // The range name is also accepted as a short code, and an unknown name gives 0 rather than an
  // error.
  EXPECT_EQ(TJsonDataEx_GDD_FST::DateRangeOf("bn"), 6);
  EXPECT_EQ(TJsonDataEx_GDD_FST::DateRangeOf("?"), 0);
}

TEST_F(JsonProtocolsTest, SignalPointsFileOrMergeAndMessages) {
  const std::string fields =
      R"("Field":["StockCode","DateType","ReportTime","SignalValue","ReportDate","SignalName"],)";
  // Begin equals end: the point file of that code and date, empty without
  // rows, and no message.
  ASSERT_TRUE(Registry().GDD_FST().OfferBody(Bytes(JsonBody(
      13, 0, "{" + fields + R"("JsonStyle":1,"BeginDate":20240105,"EndDate":20240105,"StockCode":600000,"Data":[]})"))));
  const std::string path = GetGddFileName(600000, 20240105);
  EXPECT_TRUE(FileExists(path));
  // Starts non-empty so that the check below proves the read replaced it with the file's empty
  // content.
  std::string bytes = "x";
  ASSERT_TRUE(ReadWholeFile(path, bytes));
  EXPECT_TRUE(bytes.empty());
  EXPECT_TRUE(Pump().empty());

  // A range: merged into the points cache; the answer goes to the asker.
  Registry().GDD_FST().SetRequesterWindow(asker_);
  // Begin and end differ, which selects the merge into the cache in place of the point file. The
  // same text is sent twice: in mode 1 the answer goes to the window set above, in mode 0 to the
  // main window.
  const std::string range = "{" + fields +
                            R"("JsonStyle":1,"BeginDate":20240101,"EndDate":20240105,"StockCode":600000,)"
                            R"("Data":[["600000","D","93000","5","20240105","fxts"]]})";
  ASSERT_TRUE(Registry().GDD_FST().OfferBody(Bytes(JsonBody(13, 1, range))));
  EXPECT_EQ(DataManager().GetData_DYWQ_ZB_C()->List().Count(), 1);
  Pump();
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_EQ(asked_[0].msg, 1723u);
  // Pushed: 1624 and 1723 to the main window.
  ASSERT_TRUE(Registry().GDD_FST().OfferBody(Bytes(JsonBody(13, 0, range))));
  EXPECT_EQ(MessagesOf(1624).size(), 1u);
  EXPECT_EQ(MessagesOf(1723).size(), 1u);
  // The second copy of the point replaces the first instead of adding to it, so resending a range
  // does not grow the cache.
  EXPECT_EQ(DataManager().GetData_DYWQ_ZB_C()->List().Count(), 1);  // same key merged
}

// A text that is no JSON (or GBK that does not decode to any) gives no rows
// and a log line; the program goes on.
TEST_F(JsonProtocolsTest, BadTextIsLogged) {
  // The text breaks off inside a string. The length in the header is correct, so the body passes
  // as a frame and the failure comes from the JSON reader alone.
  ASSERT_TRUE(Registry().HLD().OfferBody(Bytes(JsonBody(12, 0, "{\"StockCode\":\"6000"))));
  EXPECT_EQ(DataManager().GetData_HLD()->ListRef().Count(), 0);
  std::string log;
  ASSERT_TRUE(ReadWholeFile(ProgramLogPath(), log));
  EXPECT_NE(log.find("TStockProtocol_HLD: JSON text unreadable"), std::string::npos);
}

}  // namespace
}  // namespace qa
