// The tests behind the list producers: signal kinds, forecasts, down days,
// the wash value, the MACD conditions, board Tags, stepping, import lines
// and the file-name check of code texts.
#include "app/ListScans.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chart/OutputRecord.h"
#include "core/Stock.h"

namespace qa::app {
namespace {

// Pins down the rules that decide whether a stock enters a list, along with row stepping, code
// import and file-name checks, mostly through tables of inputs and expected answers. The forecast,
// down-day, wash and MACD tests build their day records here, while the others use bare values or
// small TStock objects. A record starts zeroed and gets only its date and prices, so its zx and dx
// slots stay 0 until a test sets them. Prices are passed as open, close, high, low. The caller
// owns the record and usually moves it into a TDayList, oldest day first.
std::unique_ptr<RDataRecord_STK_DAY> ListScansDay(int32_t date, int32_t open, int32_t close, int32_t high, int32_t low) {
  auto d = std::make_unique<RDataRecord_STK_DAY>();
  *d = {};
  d->key_date = date;
  d->base.open = open;
  d->base.close = close;
  d->base.high = high;
  d->base.low = low;
  return d;
}

TEST(ListScansTest, SignalKindsOverTheBoundaryValues) {
  // The last three values straddle 5000000: kinds 2 and 3 take the values below and above it, and
  // 5000000 itself belongs to no kind.
  const int32_t values[] = {0, 1010101, 9010901, 4999999, 5000000, 5000001};
  // Expected membership per kind for z = d = value.
  struct Case {
    int kind;
    bool expect[6];
  };
  // The four patterns repeat for kinds 4 to 7 and 8 to 11. With z equal to d the table can't tell
  // which line a kind reads, so the mixed pairs after the loop do that.
  const Case cases[] = {
      {0, {false, true, false, false, false, false}},  {1, {false, false, true, false, false, false}},
      {2, {true, true, false, true, false, false}},    {3, {false, false, true, false, false, true}},
      {4, {false, true, false, false, false, false}},  {5, {false, false, true, false, false, false}},
      {6, {true, true, false, true, false, false}},    {7, {false, false, true, false, false, true}},
      {8, {false, true, false, false, false, false}},  {9, {false, false, true, false, false, false}},
      {10, {true, true, false, true, false, false}},   {11, {false, false, true, false, false, true}},
  };
  for (const Case& c : cases) {
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(SignalListPasses(c.kind, values[i], values[i]), c.expect[i]) << "kind " << c.kind << " value " << values[i];
    }
  }
  // The combined kinds need both lines; kind 2 alone reads only the mid-line.
  EXPECT_FALSE(SignalListPasses(8, 1010101, 0));
  // The mid-line value 0 passes on its own, but 5000000 is on neither side, so the pair fails.
  EXPECT_FALSE(SignalListPasses(10, 0, 5000000));
  EXPECT_TRUE(SignalListPasses(2, 0, 9010901));
  // Kinds end at 11; a number past them passes nothing.
  EXPECT_FALSE(SignalListPasses(12, 0, 0));
}

TEST(ListScansTest, SignalListReadsTheRecordOfTheDateOnly) {
  TStock stock("600000", 0);
  stock.AppendDay(600000, 20240102);
  stock.AppendDay(600000, 20240104);
  EXPECT_EQ(DayForSignalList(stock, 20240104), stock.LastDay());
  EXPECT_EQ(DayForSignalList(stock, 20240102), stock.FirstDay());
  // No record at the date, later ones exist: skipped.
  EXPECT_EQ(DayForSignalList(stock, 20240103), nullptr);
  EXPECT_EQ(DayForSignalList(TStock("600001", 0), 20240102), nullptr);
}

TEST(ListScansTest, ForecastWithAndWithoutMargin) {
  auto d = ListScansDay(20240102, 0, 10000, 0, 0);
  struct Case {
    TForecastKind kind;
    int32_t signal, buy, sell;
    double p;
    bool expect;
  };
  // The close is 10000 throughout. At p = 3 the limits are 10300 for buying and 9700 for selling,
  // and both are strict: 10299 and 9701 pass, the limits themselves do not.
  const Case cases[] = {
      // p = 0: mid-line down state whose buy level is below the close.
      {TForecastKind::kMidBuy, 9000000, 9999, 0, 0, true},
      {TForecastKind::kMidBuy, 9000000, 10000, 0, 0, false},
      {TForecastKind::kMidBuy, 1000000, 9999, 0, 0, false},
      // p = 3: up to 3% above the close.
      {TForecastKind::kMidBuy, 9000000, 10299, 0, 3, true},
      {TForecastKind::kMidBuy, 9000000, 10300, 0, 3, false},
      {TForecastKind::kMidSell, 1000000, 0, 9701, 3, true},
      {TForecastKind::kMidSell, 1000000, 0, 9700, 3, false},
      {TForecastKind::kMidSell, 9000000, 0, 10001, 0, false},
      {TForecastKind::kShortBuy, 9010901, 9000, 0, 0, true},
      {TForecastKind::kShortSell, 1010101, 0, 10001, 0, true},
  };
  for (const Case& c : cases) {
    const bool mid = c.kind == TForecastKind::kMidBuy || c.kind == TForecastKind::kMidSell;
    int32_t* s = mid ? d->zx : d->dx;
    int32_t* other = mid ? d->dx : d->zx;
    // One record serves every case, so both lines are cleared first. The line not under test stays
    // 0, and levels from an earlier case can't leak in.
    for (int i = 0; i < 6; ++i) s[i] = other[i] = 0;
    s[kSectionSignal] = c.signal;
    s[kSectionBuyLevel] = c.buy;
    s[kSectionSellLevel] = c.sell;
    EXPECT_EQ(ForecastPasses(c.kind, *d, c.p), c.expect) << static_cast<int>(c.kind) << " " << c.buy << " " << c.sell;
  }
}

TEST(ListScansTest, DownDaysNeedTheCountAndNoSellLevel) {
  TDayList days;
  for (int i = 0; i < 4; ++i) days.push_back(ListScansDay(20240101 + i, 1, 1, 1, 1));
  days[0]->zx[kSectionSellLevel] = 500;  // outside the last three
  // Only the newest three records count here. Asking for four brings in days[0] with its sell
  // level 500, and the answer turns.
  EXPECT_TRUE(DownDaysPasses(days, 3));
  EXPECT_FALSE(DownDaysPasses(days, 4));
  EXPECT_FALSE(DownDaysPasses(days, 5));  // too few records
  // A sell level on the newest day falls inside every count, so even a count of 1 fails.
  days[3]->zx[kSectionSellLevel] = 1;
  EXPECT_FALSE(DownDaysPasses(days, 1));
}

TEST(ListScansTest, WashValue) {
  TDayList flat;
  for (int i = 0; i < 5; ++i) flat.push_back(ListScansDay(20240101 + i, 1000, 1000, 1000, 1000));
  EXPECT_EQ(WashValue(flat), 0);
  TDayList moving;
  // (1100 - 1000) + (1050 - 900) + (1050 - 1000) = 300, below 500.
  moving.push_back(ListScansDay(20240101, 1050, 1000, 1100, 900));
  EXPECT_EQ(WashValue(moving), 300);
  // A sum above half the close starts again at 0.
  moving.push_back(ListScansDay(20240102, 1000, 400, 1000, 400));
  EXPECT_EQ(WashValue(moving), 0);
}

TEST(ListScansTest, MacdConditions) {
  struct Case {
    TMacdSelectConditions c;
    double macd, dif, bar;
    // Empty means there is no earlier bar.
    std::optional<double> prev;
    bool expect;
  };
  // A 0 for macd or diff leaves that value unchecked; 1 and -1 ask for its sign. Bar 1 and 2 ask
  // for a bar above or below 0. Bar 3 and 4 ask for a change of sign, up from -1.0 to 1 or down
  // from 1.0 to -1, so they fail without an earlier bar.
  const Case cases[] = {
      {{1, 0, 1}, 1, -1, 1, {}, true},    {{1, 0, 1}, -1, 1, 1, {}, false},  {{-1, 0, 2}, -1, 0, -1, {}, true},
      {{0, 1, 1}, -5, 2, 1, {}, true},    {{0, -1, 1}, -5, 2, 1, {}, false}, {{0, 0, 3}, 0, 0, 1, -1.0, true},
      {{0, 0, 3}, 0, 0, 1, 1.0, false},   {{0, 0, 3}, 0, 0, 1, {}, false},   {{0, 0, 4}, 0, 0, -1, 1.0, true},
      {{0, 0, 4}, 0, 0, -1, std::nullopt, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MacdValuesPass(c.c, c.macd, c.dif, c.bar, c.prev), c.expect)
        << c.c.macd << c.c.diff << c.c.bar << " " << c.macd << " " << c.dif << " " << c.bar;
  }
  // A steadily rising close has DIF and BAR above 0 at the end.
  TDayList rising;
  for (int i = 0; i < 60; ++i) rising.push_back(ListScansDay(20240101 + i, 0, 1000 + i * 10, 0, 0));
  // All three calls share this vector, so an answer must not depend on what an earlier call left
  // in it.
  std::vector<RDataRecord_ZBZ> scratch;
  EXPECT_TRUE(MacdSelectPasses(rising, {1, 1, 1}, scratch));
  EXPECT_FALSE(MacdSelectPasses(rising, {-1, 0, 1}, scratch));
  EXPECT_FALSE(MacdSelectPasses(TDayList{}, {0, 0, 1}, scratch));
}

TEST(ListScansTest, BoardTags) {
  TStock a("600000", 0), sz("000001", 0), idx("490001", 0), hk("HK00700", 4);
  // Tag 202 stands for the pair 4 and 5, so hk needs this board besides its market 4 to match.
  hk.AddOtherBoard(5);
  // Tag 100 takes all four stocks; 999 and 0 take none.
  for (const TStock* s : {&a, &sz, &idx, &hk}) {
    EXPECT_TRUE(BoardTagPasses(100, *s)) << s->CodeText();
    EXPECT_FALSE(BoardTagPasses(999, *s)) << s->CodeText();
    EXPECT_FALSE(BoardTagPasses(0, *s)) << s->CodeText();
  }
  EXPECT_TRUE(BoardTagPasses(1, a));
  EXPECT_FALSE(BoardTagPasses(1, sz));
  EXPECT_TRUE(BoardTagPasses(3, sz));
  EXPECT_TRUE(BoardTagPasses(11, a));
  EXPECT_TRUE(BoardTagPasses(51, idx));
  EXPECT_FALSE(BoardTagPasses(11, idx));
  EXPECT_TRUE(BoardTagPasses(202, hk));
  EXPECT_FALSE(BoardTagPasses(201, hk));
  EXPECT_FALSE(BoardTagPasses(202, a));
  EXPECT_EQ(OtherMarketRequestOfTag(202), std::make_pair(uint8_t{4}, uint8_t{5}));
  EXPECT_EQ(OtherMarketRequestOfTag(225), std::make_pair(uint8_t{6}, uint8_t{11}));
  // A tag that is not for another market has no request pair.
  EXPECT_EQ(OtherMarketRequestOfTag(11), std::nullopt);
}

TEST(ListScansTest, StepsClampToTheDataRows) {
  // The arguments are row, step and row count. Row 0 is the header, so a count of 4 leaves data
  // rows 1 to 3.
  EXPECT_EQ(SteppedRow(3, 1, 4), 3);   // the last row stays
  EXPECT_EQ(SteppedRow(1, -1, 4), 1);  // the first row stays
  EXPECT_EQ(SteppedRow(2, 1, 4), 3);
  EXPECT_EQ(SteppedRow(0, 1, 1), -1);  // header only
}

TEST(ListScansTest, ImportKeepsRepeatsAndSkipsBlankAndUnknownLines) {
  TStock a("600000", 0), b("000001", 0);
  auto find = [&](std::string_view c) -> TStock* { return c == "600000" ? &a : c == "000001" ? &b : nullptr; };
  // The spaces and the carriage return around a code are trimmed, 999999 is dropped because find
  // returns null, and the last line counts without a line end. The result keeps the order of the
  // lines.
  const auto got = StocksOfCodeLines(" 600000 \r\n\r\n999999\n000001\n600000", find);
  EXPECT_EQ(got, (std::vector<TStock*>{&a, &b, &a}));
}

TEST(ListScansTest, CodeTextsThatCannotNameAFile) {
  for (const char* bad : {"", ".", "..", "../x", "a/b", "a\\b", "x..y"}) EXPECT_FALSE(IsSafeFileCode(bad)) << bad;
  // The octal escape takes three digits, so the text is 6, 0, a zero character and 0, and the
  // fifth character is the literal's terminator. Without the explicit length the view would end at
  // "60" and the embedded zero would go untested.
  EXPECT_FALSE(IsSafeFileCode(std::string_view("60\0000", 5)));
  // A single dot inside a code is allowed; two in a row are not.
  for (const char* good : {"600000", "HK00700", "BJ.1"}) EXPECT_TRUE(IsSafeFileCode(good)) << good;
}

}  // namespace
}  // namespace qa::app
