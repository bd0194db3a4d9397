// Signal labels of a stock on a day, short names of signal types and the
// default texts of K-line event marks.
#include "quote/SignalLabels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/RegionLevelSignals.h"
#include "core/Stock.h"
#include "core/StockCode.h"
#include "core/StockManager.h"
#include "core/files/DataPaths.h"
#include "core/files/FeatureFiles.h"
#include "platform/Text.h"
#include "quote/DataManager.h"
#include "quote/ReplyCaches.h"
#include "tests/support/ReplyTestKit.h"

namespace qa {
namespace signal_labels_test {
namespace {

// Collect passes this code as the text "600000", so the two must be changed together.
constexpr int32_t kCode = 600000;
constexpr int32_t kDate = 20240105;

// Puts group, signal text and kind on one line per label, so a single string comparison covers
// content, order and duplicates. In the expected texts buy signals carry kind 1, sell and risk
// signals kind 2.
std::string Labels(const TDataList_JGXH& list) {
  std::string out;
  for (const RDataRecord_JGXH* l : list.Entries()) {
    out += l->group + "|" + l->signal + "|" + std::to_string(l->kind) + "\n";
  }
  return out;
}

// Type 0 is expected as a high point (高点) and type 1 as a low point (低点).
RDataRecords_DYWQ_ZB_C Point(uint8_t type, int32_t time) {
  RDataRecords_DYWQ_ZB_C p{};
  p.signal_type = type;
  p.code = kCode;
  p.date = kDate;
  p.time = time;
  return p;
}

// Gives each test one stock with one day record. Tests write through day_ into the record that the
// stock holds, and the collection then finds it by code and date.
class SignalLabelsTest : public test::ReplyFixture {
 protected:
  void SetUp() override {
    stock_ = GetStockManager().AddStockByCode(kCode, "浦发银行", 0);
    day_ = stock_->AppendDay(kCode, kDate);
  }
  void TearDown() override {
    // The callbacks and the region signals are reached through global functions, so they are
    // emptied here to keep them from leaking into the next test.
    SetSignalLabelCaches({});
    GetRegionLevelSignalManager().Clear();
  }
  std::string Collect(bool live, bool intraday = false) {
    TDataList_JGXH labels;
    const bool found = CollectSignalLabels("600000", kDate, live, intraday, labels);
    // Checked on each call: the result is true exactly when labels were collected.
    EXPECT_EQ(found, labels.Count() > 0);
    return Labels(labels);
  }

  TStock* stock_ = nullptr;
  RDataRecord_STK_DAY* day_ = nullptr;
};

TEST_F(SignalLabelsTest, LabelCases) {
  struct Case {
    const char* what;
    std::function<void(RDataRecord_STK_DAY&)> setup;
    bool live, intraday;
    std::string labels;
  } cases[] = {
      {"short-term sell only",
       [](RDataRecord_STK_DAY& d) { d.dx[4] = kSellSignalValue; }, false, false,
       "短线|短线卖出信号|2\n"},
      {"mid-term buy",
       [](RDataRecord_STK_DAY& d) { d.zx[4] = kBuySignalValue; }, false, false, "中线|中线买入信号|1\n"},
      {"level 14 (signed -4) gives no region label",
       [](RDataRecord_STK_DAY& d) {
         d.source[kSrcLevel] = 2;
         // The level sits in bits 8 and up, the stars in bits 16 and up: 14 * 256 + 3 * 65536 =
         // 200192. Read as a signed four-bit number, 14 is 14 - 16 = -4.
         d.level[5] = (14 << 8) | (3 << 16);
       },
       false, false, ""},
      {"level 14 with live data: the real-time hint instead",
       [](RDataRecord_STK_DAY& d) {
         d.source[kSrcLevel] = 2;
         d.level[5] = (14 << 8) | (3 << 16);
         // This signal is expected as level 6 with two stars and kind 2. It shows up because the
         // day's own level gives no label.
         GetRegionLevelSignalManager().AddSignal({kDate, 100000, kCode, 16, 2});
       },
       true, false, "实时级别提示(搜二)|搜2风险级别(6级2星)|2\n"},
      {"level 7 with three stars",
       [](RDataRecord_STK_DAY& d) {
         d.source[kSrcLevel] = 2;
         d.level[5] = (7 << 8) | (3 << 16);
         // The same real-time signal as in the case before, but level 7 yields a region label, and
         // then the hint is left out.
         GetRegionLevelSignalManager().AddSignal({kDate, 100000, kCode, 16, 2});
       },
       true, false, "域加级别|域加上涨级别(7级3星)|1\n"},
      {"life/death week and month",
       [](RDataRecord_STK_DAY&) {
         // The first two records share the second value 2 and merge into one death label that
         // names both periods. The third adds no label.
         const RDataRecords_SSXH s[] = {{1, 2, kCode, 93000, 0}, {2, 2, kCode, 93000, 0}, {4, 1, kCode, 93000, 0}};
         DataManager().GetStockData_SSXH()->Put(kDate, s, false);
       },
       false, false, "新生死信号|新死亡信号(周、月)|2\n"},
      {"two high points and one low",
       [](RDataRecord_STK_DAY&) {
         TSignalLabelCaches c;
         c.intraday_points = [](int32_t, int32_t, std::vector<RDataRecords_DYWQ_ZB_C>& out) {
           // Three points give two labels: the high at 110000 repeats the one at 93000 and is
           // dropped.
           out = {Point(0, 93000), Point(1, 100000), Point(0, 110000)};
         };
         SetSignalLabelCaches(std::move(c));
       },
       true, true, "碧波通宝高低点|高点|2\n碧波通宝高低点|低点|1\n"},
      {"intraday points need both flags",
       [](RDataRecord_STK_DAY&) {
         TSignalLabelCaches c;
         c.intraday_points = [](int32_t, int32_t, std::vector<RDataRecords_DYWQ_ZB_C>& out) {
           // The callback does offer a high point; with live on and intraday off it must not reach
           // the labels.
           out = {Point(0, 93000)};
         };
         SetSignalLabelCaches(std::move(c));
       },
       true, false, ""},
      {"day high point and the same intraday high once",
       [](RDataRecord_STK_DAY& d) {
         // The day record and the callback both report a high point, and the label must appear
         // once.
         d.gdd_day[0] = 5;
         TSignalLabelCaches c;
         c.intraday_points = [](int32_t, int32_t, std::vector<RDataRecords_DYWQ_ZB_C>& out) {
           out = {Point(0, 93000)};
         };
         SetSignalLabelCaches(std::move(c));
       },
       true, true, "碧波通宝高低点|高点|2\n"},
      {"eight formation, a risk one",
       [](RDataRecord_STK_DAY& d) { d.bzt_day.first_mark = static_cast<uint8_t>(-31); }, false, false,
       "dezav|止赢阵|2\n"},
  };
  for (const Case& c : cases) {
    *day_ = RDataRecord_STK_DAY{};
    // The reset above also wiped the code and the date, so both are restored before the case's
    // setup changes the record. Signals and callbacks are cleared too, since the cases share them.
    day_->code = kCode;
    day_->key_date = kDate;
    DataManager().GetStockData_SSXH()->Clear();
    GetRegionLevelSignalManager().Clear();
    SetSignalLabelCaches({});
    c.setup(*day_);
    EXPECT_EQ(Collect(c.live, c.intraday), c.labels) << c.what;
  }
  TDataList_JGXH labels;
  // No stock was added under this code, so the call returns false even with both flags on.
  EXPECT_FALSE(CollectSignalLabels("999999", kDate, true, true, labels));
}

TEST_F(SignalLabelsTest, SourcesInOrderAndTheShorterSet) {
  day_->zx[4] = kBuySignalValue;
  day_->dx[4] = kSellSignalValue;
  day_->gdd_day[1] = 3;
  // A positive mark gives a formation of kind 1. In the table above, -31 is stored in the unsigned
  // byte as 225 and must still count as a risk formation of kind 2.
  day_->bzt_day.first_mark = 33;
  TDataManager& dm = DataManager();
  RDataRecords_ZNM horse{};
  horse.code = kCode;
  horse.date = kDate;
  dm.GetStockData_ZNM()->Put(std::span(&horse, 1));
  RDataRecords_XYJG pick{};
  pick.code = kCode;
  pick.date = kDate;
  RDataRecords_XYJG other = pick;
  other.code = kCode + 1;
  // The record of the other code comes first, so a lookup that took the first entry without
  // comparing codes would fail.
  const RDataRecords_XYJG picks[] = {other, pick};
  dm.GetStockData_XYJG()->Put(picks);
  const RDataRecords_TS risk{kDate, kCode, 'C'};
  dm.GetStockData_TS_C()->Put(kDate, std::span(&risk, 1), false);
  const RDataRecords_KPL_3 kpl{{kCode, 150}};
  dm.GetStockData_KPL()->Put(std::span(&kpl, 1));
  TSignalLabelCaches c;
  // Answers true for kind 4 alone, so asking with another kind, date or code finds nothing.
  c.tghd_contains = [](int kind, int32_t date, int32_t code) { return kind == 4 && date == kDate && code == kCode; };
  SetSignalLabelCaches(std::move(c));

  EXPECT_EQ(Collect(true),
            "智能马|智能马|1\nXY荐股|XY荐股|1\n量化预测|量化预测|1\n风险提示|风险提示|2\n开盘量比荐股|开盘量比荐股|3\n中线|中线买入信号|1\n"
            "短线|短线卖出信号|2\n碧波通宝高低点|低点|1\ndezav|大赢阵|1\n");
  std::vector<std::string> texts;
  SignalLabelTexts(stock_, texts, kDate);
  // Seven of the nine labels remain: 智能马 and XY荐股 are left out, and the order differs from the
  // collected one.
  EXPECT_EQ(texts, (std::vector<std::string>{"大赢阵", "低点", "开盘量比荐股", "量化预测", "风险提示",
                                             "短线卖出信号", "中线买入信号"}));
  TDataList_JGXH labels;
  ASSERT_TRUE(CollectSignalLabels("600000", kDate, false, false, labels));
  SignalLabelTextsOfKind(labels, 2, texts);
  // The filter keeps the collected order and replaces the seven texts left in the vector by the
  // previous call.
  EXPECT_EQ(texts, (std::vector<std::string>{"风险提示", "短线卖出信号"}));
  DaySignalTexts("600000", kDate, 3, texts);
  EXPECT_EQ(texts, std::vector<std::string>{"开盘量比荐股"});
  // A null stock is accepted and empties the vector, which still held one text.
  SignalLabelTexts(nullptr, texts, kDate);
  EXPECT_TRUE(texts.empty());
}

// Neighbouring types can belong to different families: 108 is 根A+, 109 is 牛M+ and 110 is 根M+.
// Types without a short name give an empty string.
TEST(SignalShortNameTest, Families) {
  const std::pair<int, const char*> cases[] = {
      {0, "高"},     {54, "智"},    {145, "AI"},   {76, "丰"},    {80, "丰A"},  {86, "丰W+"}, {113, "丰K+"},
      {85, "根A"},   {107, "根Z"},  {108, "根A+"}, {110, "根M+"}, {109, "牛M+"}, {121, "牛N"}, {124, "林B"},
      {155, "林Q"},  {61, ""},      {47, ""},      {200, ""},
  };
  for (const auto& [type, name] : cases) EXPECT_EQ(SignalShortName(type), name) << type;
}

// The text fields start zeroed, so a text found in them later was either set by the test or filled
// in as a default.
RDataRecords_KXBZ Mark(int32_t date, uint8_t kind) {
  RDataRecords_KXBZ m{};
  m.date = date;
  m.kind = kind;
  return m;
}

TEST_F(SignalLabelsTest, EventMarksOfADayWithTheirDefaults) {
  RDataRecords_KXBZ titled = Mark(kDate, 4);
  (void)WriteFixedField("自定标题", titled.title);
  const RDataRecords_KXBZ file_marks[] = {titled, Mark(20240104, 0), Mark(kDate, 12)};
  ASSERT_TRUE(WriteKxbzFile(GetKxbzFileName(kCode), file_marks));
  // The cache adds a mark of its own.
  const RDataRecords_KXBZ cached = Mark(kDate, 5);
  // Kind 5 is not in the file, so finding it later proves that the cache was merged in: three
  // marks from the file and one from here make 4.
  DataManager().GetStockData_KXBZ()->Put(kCode, std::span(&cached, 1));

  TDataList_KXBZ list;
  LoadKlineMarks(kCode, list);
  EXPECT_EQ(list.Count(), 4);
  std::vector<RDataRecords_KXBZ> day;
  EXPECT_FALSE(KlineMarksOfDate(list, 20240103, true, day));
  ASSERT_TRUE(KlineMarksOfDate(list, kDate, true, day));
  ASSERT_EQ(day.size(), 3u);
  const RDataRecords_KXBZ* rise = nullptr;
  const RDataRecords_KXBZ* fall = nullptr;
  const RDataRecords_KXBZ* other = nullptr;
  // Sorts the three marks by kind, whatever their order. The pointers refer to elements of day, so
  // they must not be used after the next call refills it.
  for (const auto& m : day) (m.kind == 4 ? rise : m.kind == 5 ? fall : other) = &m;
  ASSERT_TRUE(rise && fall && other);
  EXPECT_EQ(ReadFixedField(rise->title), "自定标题");  // kept
  EXPECT_EQ(ReadFixedField(rise->description), "20240105涨停");
  EXPECT_EQ(ReadFixedField(rise->short_text), "涨");
  EXPECT_EQ(int32_t{rise->color}, 0x0000FF);
  EXPECT_EQ(ReadFixedField(fall->title), "股票跌停");
  EXPECT_EQ(int32_t{fall->color}, 0x008000);
  EXPECT_EQ(ReadFixedField(other->description), "");  // type above 9
  EXPECT_EQ(int32_t{other->color}, 0);
  // Without texts the fields stay as stored.
  ASSERT_TRUE(KlineMarksOfDate(list, 20240104, false, day));
  // The call replaced the three earlier marks, so day[0] is the mark of 20240104, whose title was
  // never set.
  EXPECT_EQ(ReadFixedField(day[0].title), "");
}

}  // namespace
}  // namespace signal_labels_test
}  // namespace qa
