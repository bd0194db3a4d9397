#include "quote/FileCaches.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/StockManager.h"
#include "core/Vocabulary.h"
#include "core/files/DataPaths.h"
#include "core/files/FeatureFiles.h"
#include "core/files/RecordFile.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/SignalSections.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "quote/ChartRequests.h"
#include "quote/DataManager.h"
#include "quote/GlobalAccessors.h"
#include "quote/HqData.h"
#include "quote/IntradayHelpers.h"
#include "quote/LogicCaches.h"
#include "quote/AllProtocols.h"
#include "tests/support/ReplyTestKit.h"

namespace qa {
namespace {

using test::Le16;
using test::LeI32;
using test::RecordBodyOf;

// A 25-byte past tick, written here byte by byte.
std::string TickBytes(int32_t time, int32_t price, uint32_t mantissa, float amount, uint8_t scale) {
  uint32_t amount_bits = 0;
  std::memcpy(&amount_bits, &amount, 4);
  return LeI32(time) + LeI32(price) + test::Le32(mantissa) + test::Le32(amount_bits) + LeI32(price - 10) +
         LeI32(price + 10) + std::string(1, static_cast<char>(scale));
}

RDataRecords_HQ_STK Tick(const std::string& bytes) {
  RDataRecords_HQ_STK r{};
  ByteReader in(bytes);
  EXPECT_TRUE(r.DecodeFrom(in));
  return r;
}

class FileCachesTest : public test::ReplyFixture {};

TEST_F(FileCachesTest, PastTickVolumeScaleAndAmountRounding) {
  struct Case {
    uint8_t scale;
    uint32_t mantissa;
    float amount;
    int64_t volume;
    int64_t rounded;
  } cases[] = {
      {13, 7, 2.5f, 7000, 2},            // k = 3; half to even
      {7, 7, 3.5f, 7, 4},                // k = 7 is not scaled
      {0, 7, 1.25f, 7, 1},               // k = 0 is not scaled
      {15, 4000000000u, 0.f, 400000000000000, 0},  // 64 bits, no overflow
      {16, 9, -2.5f, 9, -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.scale));
    const RDataRecords_HQ_STK r = Tick(TickBytes(93000, 1000, c.mantissa, c.amount, c.scale));
    EXPECT_EQ(HqStkVolume(r), c.volume);
    const THqDataRecord tick = HqStkToTick(600000, 20240102, r);
    EXPECT_EQ(tick.volume, c.volume);
    EXPECT_EQ(tick.amount, c.rounded);
    EXPECT_EQ(tick.bid, 990);
    EXPECT_EQ(tick.ask, 1010);
  }
}

// The past-tick reply fills the cache and the file; the cache answers from
// memory, then from the file, and the tick-history hooks reach it.
TEST_F(FileCachesTest, PastTicksFromMemoryThenFromTheFile) {
  const std::string ticks = TickBytes(93000, 1000, 5, 10.f, 12) + TickBytes(92500, 990, 3, 3.f, 0);
  const std::string ext = LeI32(600000) + LeI32(20240102) + LeI32(20240102);
  ASSERT_TRUE(Registry().HQ_STK().OfferBody(Bytes(RecordBodyOf(1, 0, 2, 25, ext, ticks))));

  TStockData_HQ_STK& cache = *DataManager().GetStockData_HQ_STK();
  std::vector<RDataRecords_HQ_STK> got;
  ASSERT_TRUE(cache.GetRecords(600000, 20240102, got));
  EXPECT_EQ(got.size(), 2u);
  EXPECT_TRUE(FileExists(GetHisHqFileName(600000, 20240102)));
  EXPECT_FALSE(cache.Available(600000, 20240103));
  // The hooks of the intraday helpers and the chart requests answer for it.
  ASSERT_TRUE(TickHistorySource().Available);
  EXPECT_TRUE(TickHistorySource().Available(600000, 20240102));

  cache.Clear();  // memory gone: the file answers
  EXPECT_TRUE(cache.Available(600000, 20240102));
  TStockHqData store;
  store.SetCode(600000);
  store.SetDisplayDate(20240102);
  ASSERT_TRUE(cache.LoadInto(store));
  // File order, no order test; volume scaled.
  ASSERT_EQ(store.TickCount(), 2);
  THqDataRecord first;
  ASSERT_TRUE(store.GetTick(0, first));
  EXPECT_EQ(first.time, 93000);
  EXPECT_EQ(first.volume, 500);
  EXPECT_EQ(first.date, 20240102);

  // A file of a torn record is not read.
  ASSERT_TRUE(WriteFileBuffer(GetHisHqFileName(600001, 20240102), Bytes(ticks.substr(0, 30)), false));
  EXPECT_FALSE(cache.GetRecords(600001, 20240102, got));
}

TEST_F(FileCachesTest, ExRightsFileKeptWhenFreedEmpty) {
  const std::string path = TStockData_CQCX::FileName();
  const RDataRecords_CQCX old_event{600000, 20240101, 1000, 20240102, 500};
  {
    TStockData_CQCX cache;  // no file yet
    const RDataRecords_CQCX e[] = {old_event};
    cache.Put(e);
  }  // freed with one record: written
  std::vector<RDataRecords_CQCX> on_disk;
  ASSERT_TRUE(ReadRecordArray(path, on_disk));
  ASSERT_EQ(on_disk.size(), 1u);
  {
    TStockData_CQCX cache;
    EXPECT_EQ(cache.List().Count(), 1);  // loaded when made
    cache.Clear();
  }  // freed empty: the old file stays
  ASSERT_TRUE(ReadRecordArray(path, on_disk));
  EXPECT_EQ(on_disk.size(), 1u);
  EXPECT_EQ(on_disk[0].next_prev_close, 500);
}

TEST_F(FileCachesTest, MarginCodesFromTheReplyAndTheFile) {
  (void)GetStockManager().AddStockByCode(600000, "A", 0);
  // Frame 180 kind 49: the codes open for margin trading.
  const std::string codes = LeI32(600001) + LeI32(600000);
  ASSERT_TRUE(Registry().STKDATA2().OfferBody(
      Bytes(RecordBodyOf(3, 1, 2, 4, std::string(1, '1'), codes))));
  TStockData_GPDM_RZRQ& cache = *DataManager().GetStockData_GPDM_RZRQ();
  EXPECT_EQ(cache.List().Values(), (std::vector<int32_t>{600000, 600001}));
  std::vector<TStock*> stocks;
  cache.FillStocks(stocks);
  ASSERT_EQ(stocks.size(), 1u);  // the stock manager knows one of them
  // An empty array changes nothing; a new cache reads the file.
  cache.Replace({});
  TStockData_GPDM_RZRQ again;
  EXPECT_EQ(again.List().Values(), (std::vector<int32_t>{600000, 600001}));
}

TEST_F(FileCachesTest, HintTextPunctuationModes) {
  struct Case {
    const char* text;
    int mode;
    const char* want;
  } cases[] = {
      {"买入信号;", 1, "买入信号；"},  {"买入信号A", 1, "买入信号A。"}, {"买入信号！", 1, "买入信号！"},
      {"注意!", 1, "注意！"},          {"注意，", 1, "注意。"},         {"注意.", 1, "注意。"},
      {"买入信号。", 2, "买入信号"},   {"买入信号,", 2, "买入信号"},    {"买入信号A", 2, "买入信号A"},
      {"买入信号;", 0, "买入信号;"},   {"", 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " mode " + std::to_string(c.mode));
    EXPECT_EQ(PunctuateHint(c.text, c.mode), c.want);
  }
  // Through the cache: the text is trimmed first; an unknown entry is empty.
  TStockData_DYWQ_XX& cache = *DataManager().GetStockData_DYWQ_XX();
  RDataRecords_DYWQ_XX r{};
  r.kind = 5;
  r.number = 2;
  const std::string gbk = Utf8ToGbk("  向上突破;  ");
  std::memcpy(r.data, gbk.data(), gbk.size());
  const RDataRecords_DYWQ_XX rs[] = {r};
  ASSERT_TRUE(cache.Update(1, rs));
  std::string out;
  ASSERT_TRUE(cache.GetHintText(5, 2, 1, out));
  EXPECT_EQ(out, "向上突破；");
  EXPECT_FALSE(cache.GetHintText(5, 3, 1, out));
  EXPECT_EQ(out, "");
}

TEST_F(FileCachesTest, HintTableOlderVersionIgnoredAndLoadedFromTheSettingsVersion) {
  RDataRecords_DYWQ_XX a{};
  a.kind = 1;
  a.number = 1;
  a.data[0] = 'a';
  RDataRecords_DYWQ_XX b = a;
  b.data[0] = 'b';
  const RDataRecords_DYWQ_XX as[] = {a};
  const RDataRecords_DYWQ_XX bs[] = {b};
  {
    TStockData_DYWQ_XX cache;
    ASSERT_TRUE(cache.Update(5, as));
    EXPECT_FALSE(cache.Update(4, bs));  // older: nothing changes
    EXPECT_EQ(cache.List().Items(0)->data[0], 'a');
    EXPECT_EQ(cache.Version(), 5);
    ASSERT_TRUE(SaveDywqXxDat(as));
  }
  // The table file counts only with a settings version of at least 1.
  EXPECT_EQ(TStockData_DYWQ_XX().List().Count(), 0);
  GetSysConfig().GetDYWQ_XX().SetVersion(5);
  TStockData_DYWQ_XX loaded;
  EXPECT_EQ(loaded.Version(), 5);
  EXPECT_EQ(loaded.List().Count(), 1);
}

TEST_F(FileCachesTest, MinuteBarRangeMatching) {
  TStockData_HQ_LSAN cache;
  cache.Set(600000, 5, 0, 103000, 20240102, {});
  struct Case {
    uint8_t kind;
    int32_t a, b, c;
    bool match;
  } cases[] = {
      {5, 7, 103000, 20240102, true},    // minute period: B counts, A does not
      {5, 0, 113000, 20240102, false},
      {5, 0, 103000, 20240103, false},   // C always counts
      {6, 0, 103000, 20240102, false},
  };
  for (const Case& c : cases) EXPECT_EQ(cache.Matches(600000, c.kind, c.a, c.b, c.c), c.match);
  cache.Set(600000, 3, 20, 0, 20240102, {});
  EXPECT_TRUE(cache.Matches(600000, 3, 20, 99, 20240102));   // custom period: A counts
  EXPECT_FALSE(cache.Matches(600000, 3, 21, 0, 20240102));
  cache.Set(600000, 0, 0, 0, 20240102, {});
  EXPECT_TRUE(cache.Matches(600000, 0, 9, 9, 20240102));     // a day kind needs nothing more
}

// Frame 81 kinds 72-74 and 77-78 reach their caches and files.
TEST_F(FileCachesTest, HistoryKindsFillTheFileCaches) {
  auto zxrq = [](int32_t date) { return LeI32(date) + Le16(3) + Le16(1) + Le16(2); };
  ASSERT_TRUE(Registry().STKDATA().OfferBody(
      Bytes(RecordBodyOf(4, 1, 2, 10, std::string(1, '\x48'), zxrq(20240102) + zxrq(20240103)))));
  EXPECT_EQ(DataManager().GetStockData_ZXRQ_ZXRQ()->List().Count(), 2);
  std::vector<RDataRecords_ZXRQ> file;
  EXPECT_TRUE(ReadDateRecordFile(GetZxrqFileName(), file));
  // One record updates the cache but writes no file.
  ASSERT_TRUE(Registry().STKDATA().OfferBody(Bytes(RecordBodyOf(4, 1, 1, 10, std::string(1, '\x49'), zxrq(20240102)))));
  EXPECT_EQ(DataManager().GetStockData_ZXRQ_YJRQ()->List().Count(), 1);
  EXPECT_FALSE(FileExists(GetYjrqFileName()));

  // Kind 77: the trailer's version (int32 at 9) gates the history cases.
  auto point = [](uint8_t type, uint16_t key, int32_t date) {
    return std::string(1, static_cast<char>(type)) + Le16(key) + LeI32(600000) + std::string(2, '\0') +
           LeI32(date) + LeI32(0);
  };
  const std::string k77 = point(9, 1, 20240102) + point(8, 2, 20240103) + point(0, 0, /*version*/ 6);
  ASSERT_TRUE(Registry().STKDATA().OfferBody(Bytes(RecordBodyOf(4, 1, 3, 17, std::string(1, '\x4d'), k77))));
  TStockData_DYWQ_LSAN& lsan = *DataManager().GetStockData_DYWQ_LSAN();
  EXPECT_EQ(lsan.Version(), 6);
  EXPECT_TRUE(lsan.Contains(9, 1));
  EXPECT_EQ(GetSysConfig().GetDYWQ_LSAN().GetVersion(), 6);
  EXPECT_TRUE(FileExists(GetDywqAlFileName()));
  const std::string older = point(7, 7, 20240104) + point(0, 0, 5);
  ASSERT_TRUE(Registry().STKDATA().OfferBody(Bytes(RecordBodyOf(4, 1, 2, 17, std::string(1, '\x4d'), older))));
  EXPECT_FALSE(lsan.Contains(7, 7));

  // Kind 78 only with mode 500; the trailer keys the bars and the file.
  std::string bar(44, '\0');
  std::string trailer = LeI32(20240102) + LeI32(103000) + LeI32(0) + LeI32(600000) + std::string(1, '\x04') +
                        std::string(3, '\0') + LeI32(0) + std::string(20, '\0');
  int notified = 0;
  TStockData_HQ_LSAN& minutes = *DataManager().GetStockData_HQ_LSAN();
  TDataSourceE listener;
  listener.on_update_ = [&](TDataSourceE*) { ++notified; };
  listener.AddSource(&minutes);
  ASSERT_TRUE(Registry().STKDATA().OfferBody(Bytes(RecordBodyOf(4, 1, 2, 44, std::string(1, '\x4e'), bar + trailer))));
  EXPECT_EQ(minutes.Count(), 0);
  EXPECT_EQ(notified, 0);
  ASSERT_TRUE(Registry().STKDATA().OfferBody(Bytes(RecordBodyOf(4, 500, 2, 44, std::string(1, '\x4e'), bar + trailer))));
  EXPECT_EQ(minutes.Count(), 1);
  EXPECT_TRUE(minutes.Matches(600000, 4, 0, 103000, 20240102));
  EXPECT_TRUE(FileExists(GetLsanFileName(600000, 4, 0, 103000, 20240102)));
  EXPECT_EQ(notified, 1);
}

// Kind 76: the trailer names the stock and the signal; the cycle hints go
// to the data manager's list and the stock's ".zqts" file.
TEST_F(FileCachesTest, CycleHintsOfAKnownSignal) {
  auto hint = [](int32_t value, const std::string& text) {
    std::string t = text;
    t.resize(200, '\0');
    return LeI32(value) + t;
  };
  const std::string code = std::string(SignalTypeCode(47));
  const std::string body = hint(1, "a") + hint(2, "b") + hint(600000, code);
  ASSERT_TRUE(Registry().STKDATA().OfferBody(Bytes(RecordBodyOf(4, 1, 3, 204, std::string(1, '\x4c'), body))));
  const TDataList_DYWQ_ZQTS_B& list = DataManager().GetData_DYWQ_ZQTS()->List();
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.StockCode, 600000);
  EXPECT_EQ(list.SignalType, 47);
  EXPECT_TRUE(FileExists(GetZqtsFileNameOfCode(600000, 47, false)));
  // An unknown signal code changes nothing.
  const std::string unknown = hint(3, "c") + hint(600001, "NO_SUCH_SIGNAL");
  ASSERT_TRUE(Registry().STKDATA().OfferBody(Bytes(RecordBodyOf(4, 0, 2, 204, std::string(1, '\x4c'), unknown))));
  EXPECT_EQ(list.StockCode, 600000);
  EXPECT_FALSE(FileExists(GetZqtsFileNameOfCode(600001, 47, true)));
}

}  // namespace
}  // namespace qa
