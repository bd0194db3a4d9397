#include "quote/LogicCaches.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/RegionLevelSignals.h"
#include "core/StockManager.h"
#include "core/Vocabulary.h"
#include "core/files/DataPaths.h"
#include "core/files/FeatureFiles.h"
#include "platform/Clock.h"
#include "platform/Conventions.h"
#include "platform/Loop.h"
#include "quote/DataManager.h"
#include "quote/HqData.h"
#include "quote/IntradayHelpers.h"
#include "quote/QuoteStores.h"
#include "quote/RealTimeData.h"
#include "quote/ReplyCaches.h"
#include "quote/SignalTextSource.h"
#include "tests/support/ReplyTestKit.h"

namespace qa {
namespace {

class LogicCachesTest : public test::ReplyFixture {
 protected:
  ~LogicCachesTest() override {
    SetWatchListSource({});
    SetDaySignalTextsSource({});
    SetSignalLabelsSource({});
    GetRegionLevelSignalManager().Clear();
  }
  FakeClock clock_{*conv::YmdToDate(20240102) + 10.0 / 24};
  ScopedClock scoped_{clock_};
};

TEST_F(LogicCachesTest, StockStatesWithAllOffLeaveOutStAndUnnamedStocks) {
  struct Stock {
    int32_t code;
    const char* name;
  } stocks[] = {{600000, "浦发银行"}, {600001, "*ST海航"}, {600002, "S*ST前锋"},
                {600003, "ST明科"},   {600004, "SST华新"},  {600005, ""}};
  std::vector<RDataRecords_GPZT_CS> records;
  for (const Stock& s : stocks) {
    (void)GetStockManager().AddStockByCode(s.code, s.name, 0);
    records.push_back({s.code, static_cast<int32_t>(s.code % 10)});
  }
  records.push_back({600006, 9});  // unknown to the stock manager: no name
  TStockData_GPZT_CS cache;
  cache.Set(20240102, records);
  std::vector<RDataRecords_GPZT_CS> out;
  EXPECT_FALSE(cache.Get(20240103, true, out));
  ASSERT_TRUE(cache.Get(20240102, false, out));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].code, 600000);
  ASSERT_TRUE(cache.Get(20240102, true, out));
  EXPECT_EQ(out.size(), 7u);
  EXPECT_EQ(out[0].code, 600006);  // sorted by value, highest first
  cache.Set(20240102, {});
  EXPECT_FALSE(cache.Has(20240102));
}

TEST_F(LogicCachesTest, RepeatedPicksListOnlyCodesPickedTwice) {
  const RDataRecords_PZYG records[] = {{1, 1, {}, 600000}, {2, 1, {}, 600000}, {1, 2, {}, 1}};
  TStockData_PZYG_PL pl;
  pl.Build(20240102, records);
  ASSERT_EQ(pl.List().Count(), 1);
  EXPECT_TRUE(pl.Contains(20240102, 600000));
  EXPECT_FALSE(pl.Contains(20240102, 1));
  EXPECT_EQ(TStockData_PZYG_PL::CountOfCode(records, 600000), 2);
}

TEST_F(LogicCachesTest, FiveLevelsGiveZerosWithinTwoSecondsOfACodeChange) {
  RRealTimeRecord q;
  q.code = 600000;
  q.bids[0] = {1000, 5};
  q.asks[0] = {1010, 7};
  TStockData_MM5D_A mm;
  mm.Update("600000", 20240102, 93000, q);
  RRealTimeRecord changed = q;
  changed.bids[0].volume = 9;
  mm.Update("600000", 20240102, 93003, changed);
  RMm5dSnapshot out;
  struct Step {
    int64_t advance_ms;
    int32_t time;
    bool zero;
  } steps[] = {{0, 93003, true}, {2000, 93003, true}, {1000, 93003, false}, {0, 92000, true}};
  for (const Step& s : steps) {
    clock_.Advance(s.advance_ms);
    mm.GetPrevious(s.time, changed, out);
    EXPECT_EQ(out == RMm5dSnapshot{}, s.zero) << s.advance_ms << " " << s.time;
  }
  // Past the two seconds: the quote equals the current snapshot, so the one before.
  mm.GetPrevious(93003, changed, out);
  EXPECT_EQ(out.bids[1], 5);
  // Another code starts the wait again.
  mm.Update("600001", 20240102, 93004, q);
  mm.GetPrevious(93004, q, out);
  EXPECT_EQ(out, RMm5dSnapshot{});
}

TEST_F(LogicCachesTest, PriceDistributionSidesAndTotals) {
  TStockData_FJTJ fj;
  TStockHqData empty;
  fj.Build(empty);
  EXPECT_EQ(fj.List().Count(), 0);
  EXPECT_EQ(fj.MaxVolume(), 0);

  // code, date, time, price, cumulative volume, amount, bid, ask
  const THqDataRecord ticks[] = {
      {600000, 20240102, 93000, 1000, 100, 0, 990, 1000},   // first: bid below price -> outer
      {600000, 20240102, 93001, 1000, 150, 0, 990, 1000},   // at the ask, book kept -> outer
      {600000, 20240102, 93002, 990, 180, 0, 990, 1000},    // at the bid -> inner
      {600000, 20240102, 93003, 990, 170, 0, 990, 1000},    // volume going back counts 0
  };
  fj.BuildFromTicks(ticks);
  ASSERT_EQ(fj.List().Count(), 2);
  const RDataRecords_FJTJ* low = fj.List().Items(0);
  const RDataRecords_FJTJ* high = fj.List().Items(1);
  EXPECT_EQ(high->price, 1000u);
  EXPECT_EQ(high->volume1, 150);
  EXPECT_EQ(low->volume2, 30);
  EXPECT_EQ(fj.MaxVolume(), 150);
  EXPECT_EQ(fj.TotalVolume(), 180);
  // The side rule is the intraday helpers' one.
  EXPECT_TRUE(TickOnAskSide(ticks[1], &ticks[0]));
  EXPECT_FALSE(TickOnAskSide(ticks[2], &ticks[1]));
  fj.SortByPrice();
  EXPECT_EQ(fj.List().Items(0)->price, 1000u);
  fj.SortByVolume();
  EXPECT_EQ(fj.List().Items(0)->price, 990u);
}

TEST_F(LogicCachesTest, SuspendedWithoutAQuoteAndListedWithoutTrade) {
  TStockData_TPGP tpgp;
  const int32_t codes[] = {600001, 600000};
  tpgp.Set(20240102, codes);
  TRealTimeData& rt = GetRealTimeData();
  rt.SetDate(20240102);
  RRealTimeRecord quiet;
  quiet.code = 600000;
  quiet.prev_close = 1000;
  rt.Update(quiet, false);
  RRealTimeRecord trading = quiet;
  trading.code = 600001;
  trading.volume = 5;
  rt.Update(trading, false);
  struct Case {
    int32_t code;
    bool suspended;
  } cases[] = {
      {600002, true},   // no quote at all: answered true, as the program always did
      {600000, true},   // listed and no trade
      {600001, false},  // listed but trading
  };
  for (const Case& c : cases) EXPECT_EQ(tpgp.IsSuspended(c.code), c.suspended) << c.code;
  rt.SetDate(20240103);  // the list is of another day
  EXPECT_FALSE(tpgp.IsSuspended(600000));
  EXPECT_TRUE(tpgp.ListedWithoutTrade(600000, 20240102, 0, 0, 0, 0, 0));
  EXPECT_FALSE(tpgp.ListedWithoutTrade(600000, 20240102, 1000, 0, 0, 0, 0));
}

TEST_F(LogicCachesTest, ComputationStatesSearchModes) {
  TStockData_JSZT js;
  RDataRecords_JSZT a{};
  a.kind = 3;
  a.key = 7;
  a.value2 = 1;
  RDataRecords_JSZT b = a;
  b.key = 9;
  b.value2 = 2;
  js.Put(a, 1);
  js.Put(b, 1);
  RDataRecords_JSZT out{};
  ASSERT_TRUE(js.FindKindValue(3, 9, out));
  EXPECT_EQ(out.value2, 2);
  out.kind = 3;
  out.key = 8;
  out.value2 = 55;
  out.state = 1;
  EXPECT_FALSE(js.FindKindText(3, "8", out));
  EXPECT_EQ(out.key, 8);  // kind and value kept, the rest zeroed
  EXPECT_EQ(out.value2, 0);
  EXPECT_EQ(out.state, 0);
  int ran = 0;
  TDataSourceE listener;
  listener.on_update_ = [&](TDataSourceE*) { ++ran; };
  listener.AddSource(&js);
  const RDataRecords_JSZT batch[] = {a, b, a};
  js.Update(batch, true, 0);  // mode 0: by kind, so one record
  EXPECT_EQ(js.List().Count(), 1);
  EXPECT_EQ(ran, 1);
}

TEST_F(LogicCachesTest, RadarKeepsOneDayAndHintCodesByKind) {
  TStockData_SCLD radar;
  const TDateTime day1 = *conv::YmdToDate(20240102) + 0.4;
  RDataRecords_SCLD r{};
  r.date_time = day1;
  r.code = 600000;
  radar.Put(r, day1);
  r.code = 600001;
  radar.Put(r, day1 + 0.01);
  EXPECT_EQ(radar.List().Count(), 2);
  EXPECT_FALSE(radar.HoldsOtherDayThan(20240102));
  EXPECT_TRUE(radar.HoldsOtherDayThan(20240103));
  EXPECT_FALSE(radar.HoldsOtherDayThan(0));  // a store without a date drops nothing
  r.date_time = day1 + 1;
  radar.Put(r, day1 + 1);  // another day: the list starts again
  EXPECT_EQ(radar.List().Count(), 1);
  EXPECT_DOUBLE_EQ(radar.LastTime(), day1 + 1);

  TStockData_TGHD tghd;
  const int32_t codes[] = {600001, 600000};
  tghd.PutCodes(132, 20240102, codes);  // kind taken modulo 128
  EXPECT_TRUE(tghd.Contains(4, 20240102, 600000));
  EXPECT_TRUE(tghd.HasDate(4, 20240102));
  EXPECT_EQ(tghd.LastDate(4), 20240102);
  EXPECT_FALSE(tghd.Contains(5, 20240102, 600000));
  EXPECT_EQ(tghd.LastDate(0), 0);
}

TEST_F(LogicCachesTest, OnlineSearchResultsGoStaleAfterTenMinutes) {
  TStockData_ZXSS zxss(2);
  zxss.SetRequestId(7);
  RDataRecord_GPSSJG_A group;
  group.kind = 1;
  group.value = 5;
  group.codes = {600000, 600001};
  zxss.Update(8, 3, group);  // another request's answer
  zxss.Update(7, 0, group);  // no key
  TSearchQuery query;
  query.all = true;
  query.selection.kind = 1;
  query.selection.value = 5;
  EXPECT_FALSE(zxss.Has(query, 3));
  zxss.Update(7, 3, group);
  EXPECT_TRUE(zxss.HasData(query, 3));
  std::vector<RDataRecords_ZWX_XG_A> out;
  ASSERT_TRUE(zxss.Get(query, 3, out));
  EXPECT_EQ(out.size(), 2u);
  struct Step {
    int64_t minutes;
    bool kept;
  } steps[] = {{10, true}, {1, false}};  // more than ten whole minutes
  for (const Step& s : steps) {
    clock_.Advance(s.minutes * 60 * 1000);
    zxss.ResetIfStale(3);
    EXPECT_EQ(zxss.Has(query, 3) && zxss.HasData(query, 3), s.kept) << s.minutes;
  }

  TStockData_ZWX_DLYSS dly;
  TStockData_ZWX_DLYSS::Params params{};
  params[0] = 1;
  dly.Store(params, group);
  EXPECT_TRUE(dly.HasData(params, query));
  TStockData_ZWX_DLYSS::Params other = params;
  other[1935] = 2;
  EXPECT_FALSE(dly.Has(other, query));
  dly.Store(other, group);  // other parameters start over
  EXPECT_FALSE(dly.Has(params, query));
  EXPECT_EQ(dly.Count(), 1);
}

TEST_F(LogicCachesTest, KeepInMemoryAndSignalTexts) {
  TData_NCQL ncql;
  ncql.Add(0, {0, "600000"});
  ncql.Add(0, {0, "600000"});
  ncql.Add(1, {0, "600001"});
  ncql.Add(2, {1, "600002"});  // no such kind
  EXPECT_EQ(ncql.List(0)->Count(), 1);
  ncql.Add(0, {1, "600000"});  // the flag byte is part of the key
  ncql.Add(0, {1, "600000"});
  EXPECT_EQ(ncql.List(0)->Count(), 2);
  EXPECT_EQ(ncql.List(2), nullptr);

  std::vector<std::string> texts;
  GetSignalTexts(600000, texts, 0);
  EXPECT_TRUE(texts.empty());  // no label source yet
  int32_t asked_date = 0;
  SetSignalLabelsSource([&](int32_t code, int32_t date, uint8_t, TDataList_JGXH& out) {
    asked_date = date;
    if (code == 600000) {
      out.Add({"\"趋势\"", "金叉", 1});
      out.Add({"", "'放量'", 3});
    }
  });
  GetSignalTexts(600000, texts, 0);
  EXPECT_EQ(texts, (std::vector<std::string>{"趋势,金叉", "放量"}));
  EXPECT_EQ(asked_date, 20240102);
}

// The chart items' hint lists: traffic lights from their file, cycle hints
// from the data manager's list of the same type and stock.
TEST_F(LogicCachesTest, ChartHintListsFromFilesAndTheDataManager) {
  const RDataRecords_HLD lights[] = {{20240102, 1, 2, 3}, {20240103, 0, 1, 0}};
  ASSERT_TRUE(SaveHldFile(GetHldFileName("600000", false), lights));
  TData_HLD_TX hld;
  std::vector<RDataRecords_HLD> got;
  ASSERT_TRUE(hld.GetItems("600000", got));
  EXPECT_EQ(got.size(), 2u);
  EXPECT_EQ(hld.List().Count(), 2);
  EXPECT_FALSE(hld.GetItems("600001", got));
  EXPECT_EQ(hld.List().Count(), 0);

  RDataRecords_DYWQ_ZQTS hint{};
  hint.value = 9;
  std::memcpy(hint.text, "up", 2);
  DataManager().GetData_DYWQ_ZQTS()->Replace(47, 600000, {hint});
  TData_DYWQ_ZQTS_TX zqts(47);
  zqts.Update("600000", false);
  std::string text;
  ASSERT_TRUE(TData_DYWQ_ZQTS_TX::GetText(zqts.List(), 9, text));
  EXPECT_EQ(text, "up");
  TData_DYWQ_ZQTS_TX other_type(48);
  other_type.Update("600000", false);  // the manager's list is of type 47
  EXPECT_EQ(other_type.List().Count(), 0);
  zqts.Update("600000", true);
  EXPECT_EQ(zqts.List().Count(), 0);
}

// The alert list: a pass on every sixth tick only, never before the first
// real-time reply of the day; alerts from the caches, the region levels and
// the day's signal texts of the watched stocks and the indexes.
TEST_F(LogicCachesTest, WatchListAlertsOnEverySixthTick) {
  (void)GetStockManager().AddStockByCode(600000, "浦发银行", 0);
  (void)GetStockManager().AddStockByCode(399001, "深证成指", 0);
  TDataManager& dm = DataManager();  // registers the real sources: these replace them
  SetWatchListSource([](std::vector<int32_t>& out) { out = {600000}; });
  SetDaySignalTextsSource([](int32_t code, TDateTime, std::vector<std::string>& out) {
    if (code == 600000) out.push_back("放量突破");
  });
  const RDataRecords_PZYG pick[] = {{2, 3, {}, 600000}};
  dm.GetStockData_PZYG()->Put(20240102, pick);
  const RDataRecords_SSXH life[] = {{4, 1, 600000, 93500, 0}};
  dm.GetStockData_SSXH()->Put(20240102, life, false);
  GetRegionLevelSignalManager().AddSignal({20240102, 100000, 399001, -3, 2});

  TStockData_ZXGLD& alerts = *dm.GetStockData_ZXGLD();
  int changed = 0;
  TDataSourceE listener;
  listener.on_update_ = [&](TDataSourceE*) { ++changed; };
  listener.AddSource(&alerts);
  TDataSource_Timer& timer = *dm.GetTimer1000();
  for (int i = 0; i < 6; ++i) timer.Tick();  // no real-time reply yet
  EXPECT_EQ(alerts.List().Count(), 0);

  GetRealTimeData().SetDate(20240102);
  GetRealTimeData().SetTime(153000);
  for (int i = 0; i < 5; ++i) timer.Tick();
  EXPECT_EQ(alerts.List().Count(), 0);
  timer.Tick();  // the sixth
  EXPECT_EQ(alerts.PassTime(), 150000);  // capped at the close
  std::vector<std::string> texts;
  for (const RDataRecord_ZXGLD* a : alerts.List()) texts.push_back(std::to_string(a->code) + " " + a->text);
  std::vector<std::string> want = {"399001 搜2风险级别(3级2星)", "600000 " + std::string(SignalTypeName(45)),
                                   "600000 放量突破", "600000 新生命信号"};
  std::sort(texts.begin(), texts.end());
  std::sort(want.begin(), want.end());
  EXPECT_EQ(texts, want);
  EXPECT_EQ(changed, 1);
  for (int i = 0; i < 6; ++i) timer.Tick();  // nothing new: inactive
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(alerts.List().Count(), 4);
}

// The alert pass runs on the timer's ticks only after something happened
// in the program: with nothing arriving the timer sleeps (no tick is due)
// and no pass looks at the stocks; a change (a served task here) shows at
// the next pass, within the six seconds it always took.
TEST_F(LogicCachesTest, WatchListAlertsPassOnlyAfterAChange) {
  (void)GetStockManager().AddStockByCode(600000, "浦发银行", 0);
  TDataManager& dm = DataManager();
  SetWatchListSource([](std::vector<int32_t>& out) { out = {600000}; });
  int looks = 0;
  bool signal = false;
  SetDaySignalTextsSource([&](int32_t, TDateTime, std::vector<std::string>& out) {
    ++looks;
    if (signal) out.push_back("放量突破");
  });
  GetRealTimeData().SetDate(20240102);
  GetRealTimeData().SetTime(100000);
  TStockData_ZXGLD& alerts = *dm.GetStockData_ZXGLD();
  TDataSource_Timer& timer = *dm.GetTimer1000();
  timer.SetEnabled(true);
  loop_.AdvanceClock(5000);
  EXPECT_EQ(looks, 0);
  loop_.AdvanceClock(1000);  // the sixth tick: the first pass
  EXPECT_EQ(looks, 1);
  EXPECT_EQ(alerts.List().Count(), 0);
  EXPECT_TRUE(timer.Sleeping());

  loop_.AdvanceClock(60000);  // nothing happens: no pass, no tick
  EXPECT_EQ(looks, 1);
  EXPECT_TRUE(timer.Sleeping());

  const int64_t change = clock_.SteadyMs() + 500;
  loop_.AdvanceClock(500);
  loop_.PostThreadTask([&] { signal = true; });
  loop_.PumpUntilIdle();
  int64_t shown = -1;
  for (int i = 0; i < 12 && shown < 0; ++i) {
    loop_.AdvanceClock(500);
    if (alerts.List().Count() == 1) shown = clock_.SteadyMs();
  }
  ASSERT_GE(shown, 0);
  EXPECT_LE(shown - change, 6000);
  EXPECT_EQ(alerts.List().Items(0)->text, "放量突破");
  // The pass that found it is the last one until the next change.
  const int before = looks;
  loop_.AdvanceClock(30000);
  EXPECT_EQ(looks, before);
  EXPECT_TRUE(timer.Sleeping());
}

}  // namespace
}  // namespace qa
