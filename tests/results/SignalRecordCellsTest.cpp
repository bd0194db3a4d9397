/*
 * Checks how signal records turn into what a result list shows: which records pass the filters and
 * in what order, what their cells say and in which colours they are drawn. Further tests cover
 * intraday points, limit-up reasons, and the sentences and statistics of the XY returns. The
 * functions under test are called directly on records built by hand, with no window, clock or
 * fixture, so the tests don't depend on each other's order. Only the profit parsing touches
 * process state, the numeric locale, and it sets that back itself.
 */
#include "results/SignalRecordCells.h"

#include <clocale>
#include <cmath>
#include <cstring>
#include <map>
#include <numeric>
#include <tuple>

#include <gtest/gtest.h>

#include "core/IndicatorBlocks.h"
#include "core/Period.h"
#include "core/RecordConverters.h"
#include "core/RecordList.h"
#include "core/SignalList.h"
#include "core/files/FeatureFiles.h"
#include "platform/Text.h"
#include "platform/gfx/RecordingCanvas.h"
#include "quote/outside/DywqDll.h"

namespace qa::results {
namespace {

// Builds a record with signal type 132, which the text tests replace with their own. Fields not
// set here keep the record's defaults, so the related signal, sale and profit values are filled in
// by the tests that need them.
RDataRecord_DYWQ_ZB Rec(int32_t code, uint8_t period, int32_t days, int32_t date, int32_t time, int32_t value) {
  RDataRecord_DYWQ_ZB r;
  r.StockCode = code;
  r.DateType = period;
  r.DateDays = days;
  r.ReportDate = date;
  r.ReportTime = time;
  r.SignalValue = value;
  r.SignalType = 132;
  return r;
}

// The bar 全部, 日, 2日, 120分钟 without buttons (counts only).
void MakeBar(TDataList_ZQKJ& bar) {
  bar.Clear();
  // The order fixes the button index that the selection options refer to: 0 for 全部, 1 for 日, 2 for
  // 2日 and 3 for 120分钟.
  for (auto [p, d] : std::initializer_list<std::pair<uint8_t, int32_t>>{
           {kPeriodDay, -1}, {kPeriodDay, 0}, {kPeriodCustom, 2}, {kPeriodMin120, 0}}) {
    RDataRecords_ZQKJ e;
    e.period = p;
    e.days = d;
    bar.Add(e);
  }
}

// Collects the numbers in bar order. A value of -1 means the count was cleared, which differs from
// 0, a counted button without records.
std::vector<int32_t> Counts(const TDataList_ZQKJ& bar) {
  std::vector<int32_t> v;
  for (int i = 0; i < bar.Count(); ++i) v.push_back(bar.Items(i)->count);
  return v;
}

std::vector<int32_t> Codes(const std::vector<RDataRecord_DYWQ_ZB>& rs) {
  std::vector<int32_t> v;
  for (const auto& r : rs) v.push_back(r.StockCode);
  return v;
}

// 600000 and 600001 are A shares, 900901 a B share.
std::vector<RDataRecord_DYWQ_ZB> Sample() {
  // Deliberately out of time order. The record of 3日 has no button on the bar, so it is counted
  // under 全部 alone.
  return {Rec(600000, kPeriodDay, 0, 20240627, 150000, 1), Rec(600001, kPeriodCustom, 2, 20240628, 100000, 3),
          Rec(900901, kPeriodCustom, 3, 20240628, 110000, 3), Rec(600002, kPeriodMin120, 0, 20240628, 113000, 2),
          Rec(600003, kPeriodCustom, 2, 20240626, 150000, 3)};
}

TEST(SignalRecordSelectionTest, PipelineStepsInOrder) {
  struct Case {
    const char* what;
    // The four values are the stock group, the signal level, the index of the pressed button and
    // whether to sort newest first. A group or level of 0 lets everything through, and -1 means no
    // button is pressed.
    TDywqSelectOptions options;
    std::vector<int32_t> codes;
    std::vector<int32_t> counts;  // 全部, 日, 2日, 120分钟
  };
  const Case cases[] = {
      {"everything, newest first", {0, 0, -1, true}, {600002, 900901, 600001, 600000, 600003}, {5, 1, 2, 1}},
      {"input order without sort", {0, 0, -1, false}, {600000, 600001, 900901, 600002, 600003}, {5, 1, 2, 1}},
      {"the 全部 button filters nothing", {0, 0, 0, false}, {600000, 600001, 900901, 600002, 600003}, {5, 1, 2, 1}},
      {"A shares", {1, 0, -1, true}, {600002, 600001, 600000, 600003}, {4, 1, 2, 1}},
      {"B shares", {2, 0, -1, true}, {900901}, {1, 0, 0, 0}},
      {"indexes: nothing left clears the counts", {3, 0, -1, true}, {}, {-1, -1, -1, -1}},
      {"level 3", {0, 3, -1, true}, {900901, 600001, 600003}, {3, 0, 2, 0}},
      {"level 2 of A shares", {1, 2, -1, true}, {600002}, {1, 0, 0, 1}},
      {"a level nobody has clears the counts", {0, 4, -1, true}, {}, {-1, -1, -1, -1}},
      // The 2日 button: counts taken before the period filter; 3日 stays out.
      {"the 2日 button", {0, 0, 2, true}, {600001, 600003}, {5, 1, 2, 1}},
      {"the 120分钟 button with level 3", {0, 3, 3, true}, {}, {3, 0, 2, 0}},
      {"a button past the bar filters nothing", {0, 0, 9, false}, {600000, 600001, 900901, 600002, 600003},
       {5, 1, 2, 1}},
  };
  // Counts are taken after the stock and level filters but before the period filter. With level 3
  // and the 120分钟 button no record is left, yet the counts read 3, 0, 2, 0. They are cleared to -1
  // only when the earlier filters already leave nothing.
  for (const Case& c : cases) {
    TDataList_ZQKJ bar;
    // A new bar for each case, so counts cannot carry over from the one before.
    MakeBar(bar);
    const auto out = SelectDywqRecords(Sample(), c.options, bar);
    EXPECT_EQ(Codes(out), c.codes) << c.what;
    EXPECT_EQ(Counts(bar), c.counts) << c.what;
  }
  TDataList_ZQKJ bar;
  MakeBar(bar);
  // A leftover count is planted to show that an empty input really overwrites it.
  bar.Items(0)->count = 7;
  EXPECT_TRUE(SelectDywqRecords({}, {}, bar).empty());
  EXPECT_EQ(Counts(bar), (std::vector<int32_t>{-1, -1, -1, -1})) << "an empty range clears old counts";
}

TEST(SignalRecordCellsTest, RemarkLabelAndAdvice) {
  struct Case {
    uint8_t period;
    int32_t time;
    // The signal type heading the list, or -1 for none. It can change the remark: 150000 gives no
    // remark without a head but the AI sell remark under 140.
    int list_head;
    const char* remark;
  };
  const Case cases[] = {
      {kPeriodDay, 100000, -1, kRemarkProvisional},  // before the close
      {kPeriodDay, 150000, -1, kRemarkNone},         // at the close
      {kPeriodCustom, 145959, -1, kRemarkProvisional},
      {kPeriodMin60, 100000, -1, kRemarkNone},  // minute periods never wait for the close
      {kPeriodDay, 150000, 140, kRemarkAiSell},
      {kPeriodDay, 91000, 147, kRemarkBeforeOpen},
      {kPeriodDay, 100000, 147, kRemarkProvisional},
  };
  // The close at 150000 is the limit for day and custom periods, so 145959 is still provisional.
  // Under head 147 a time of 91000 counts as before the open, while 100000 falls back to the
  // provisional remark.
  for (const Case& c : cases) {
    EXPECT_EQ(DywqRemarkText(Rec(600000, c.period, 0, 20240628, c.time, 1), c.list_head), c.remark)
        << int(c.period) << " " << c.time << " " << c.list_head;
  }
  RDataRecord_DYWQ_ZB r = Rec(600000, 0, 0, 20240628, 100000, 12);
  // Without a display text of its own the label is the plain signal value; once that text is set,
  // it wins over the number.
  EXPECT_EQ(DywqLabelText(r), "12");
  r.ShowSignalValue = "B7";
  EXPECT_EQ(DywqLabelText(r), "B7");
  EXPECT_EQ(DywqAdviceName(0), "无");
  EXPECT_EQ(DywqAdviceName(2), "卖出");
  // A value without a name reads the same as 0 instead of failing.
  EXPECT_EQ(DywqAdviceName(9), "无");
}

TEST(SignalRecordCellsTest, InfoTextsFromTheHintStore) {
  // (type, value) -> text, as the store keeps them.
  const std::map<std::pair<int, int>, std::string> store = {
      {{123, 5}, "底部 放量 突破 第二天高开"},  // a didu text: head of three words, then the rest
      {{76, 9}, " 丰盈信号说明 "},
      {{130, 2}, "桦总 说明|细节"},
  };
  // Stands in for the hint store. On a miss it returns false and leaves the text untouched, so the
  // caller has to deal with whatever the string held before.
  const THintLookup lookup = [&](int type, int value, std::string& text) {
    const auto it = store.find({type, value});
    if (it == store.end()) return false;
    text = it->second;
    return true;
  };
  struct Case {
    int type, value, related_type, related_value;
    TInfoFallback fallback;
    const char* info;
  };
  // Type 126 with value 1 is not in the store, so its two cases can get a text only through the
  // related signal. The remaining cases have no usable related text and fall back to the record's
  // own type and value.
  const Case cases[] = {
      {126, 1, 123, 5, TInfoFallback::kReduced, "第二天高开"},   // related didu: the rest
      {126, 1, 130, 2, TInfoFallback::kReduced, "桦总 说明|细节"},  // related other: as stored
      {76, 9, 123, 0, TInfoFallback::kReduced, "丰盈信号说明"},     // no related value: own text trimmed
      {76, 9, 1, 0, TInfoFallback::kAsStored, " 丰盈信号说明 "},    // viza keeps its own text
      {123, 5, 1, 0, TInfoFallback::kReduced, "第二天高开"},
      {76, 8, 1, 0, TInfoFallback::kReduced, ""},
      {76, 9, 123, 6, TInfoFallback::kReduced, "丰盈信号说明"},  // a related text missing: own text
  };
  for (const Case& c : cases) {
    RDataRecord_DYWQ_ZB r = Rec(600000, 0, 0, 20240628, 100000, c.value);
    r.SignalType = static_cast<uint8_t>(c.type);
    r.SignalTypeA = static_cast<uint8_t>(c.related_type);
    r.SignalValueA = c.related_value;
    // The fallback mode shows in the stored text with blanks around it: the reduced form trims
    // them, the as-stored form keeps them.
    EXPECT_EQ(DywqInfoText(r, lookup, c.fallback), c.info) << c.type << "/" << c.value;
  }
  RDataRecord_DYWQ_ZB didu = Rec(600000, 0, 0, 20240628, 100000, 5);
  didu.SignalType = 123;
  std::string case_text, info;
  // Splits the didu text at its third word: the first three words become the case, the rest
  // becomes the info.
  DywqCaseAndInfo(didu, lookup, case_text, info);
  EXPECT_EQ(case_text, "底部 放量 突破");
  EXPECT_EQ(info, "第二天高开");
  // The store has nothing for value 6. Both strings still hold the previous result here, so this
  // shows that a miss empties them.
  didu.SignalValue = 6;
  DywqCaseAndInfo(didu, lookup, case_text, info);
  EXPECT_EQ(case_text + info, "");
}

TEST(SignalRecordCellsTest, ProfitTextsIgnoreTheLocale) {
  // A locale with a decimal comma must not change how "1.5" reads.
  const bool german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
  const std::pair<const char*, double> cases[] = {
      {"1.5", 1.5}, {"-0.80", -0.8}, {" +2 ", 2}, {"abc", 0}, {"", 0}, {"3.25%", 3.25}, {"--1", 0}};
  // Blanks and a plus sign in front are accepted, and reading stops at the first character that
  // doesn't fit, so 3.25% gives 3.25. Text without a valid number gives 0.
  for (auto [text, value] : cases) EXPECT_DOUBLE_EQ(ParseProfitText(text), value) << text;
  // The checks above don't leave the test when they fail, so this line is reached and the comma
  // locale doesn't leak into later tests.
  if (german) std::setlocale(LC_NUMERIC, "C");

  const std::pair<const char*, std::vector<std::string_view>> splits[] = {
      {"1.5,-0.8,0.00", {"1.5", "-0.8", "0.00"}},
      {"1.5;2", {"1.5", "2"}},
      {"1|2|3", {"1", "2", "3"}},
      {"1.5 2.5", {"1.5", "2.5"}},
      {"1\t2,3", {"1", "2,3"}},  // tab comes first among the separators
      {",1,2", {"1", "2"}},      // a leading separator does not choose itself
      {"7", {"7"}},
      {"", {}},
  };
  // One separator is chosen for the whole text. In "1\t2,3" that is the tab, so the comma stays
  // inside the second piece.
  for (const auto& [text, pieces] : splits) EXPECT_EQ(SplitDailyProfits(text), pieces) << text;
}

TEST(SignalRecordCellsTest, ProfitCellsOfARecord) {
  RDataRecord_DYWQ_ZB r = Rec(600000, 0, 0, 20240626, 100000, 1);
  r.SellDate = 20240628;
  r.SellTime = 150000;
  r.SellProfit = "3.20";
  r.TotalProfit = "0.70";
  r.DayProfit = "1.5,-0.8,0.00";
  TProfitCells cells;
  // The second argument is the day whose value the daily cell sorts by, counted from 1: day 2
  // picks -0.8 out of the list.
  DywqProfitCells(r, 2, cells);
  EXPECT_EQ(cells.final_text, "20240628 150000   3.20%");
  EXPECT_DOUBLE_EQ(cells.final_value, 3.2);
  // The day count in front comes from the length of the daily list, three entries here, and not
  // from the sell date.
  EXPECT_EQ(cells.total_text, " 3日   0.70%");
  EXPECT_DOUBLE_EQ(cells.total_value, 0.7);
  EXPECT_EQ(cells.daily_text, "当日    1.5%; 2日   -0.8%; 3日   0.00%");
  EXPECT_DOUBLE_EQ(cells.daily_value, -0.8);
  // Day 3 holds a real 0.00, while 0, 4 and 5 lie outside the list and give 0 as well, without
  // reading past it.
  const std::pair<int, double> days[] = {{1, 1.5}, {3, 0}, {4, 0}, {5, 0}, {0, 0}};
  for (auto [day, value] : days) {
    DywqProfitCells(r, day, cells);
    EXPECT_DOUBLE_EQ(cells.daily_value, value) << "day " << day;
  }
  // The sell date and time stay set, but without a profit the final cell is empty. The daily text
  // depends on neither of the two cleared fields.
  r.SellProfit.clear();
  r.TotalProfit.clear();
  DywqProfitCells(r, 1, cells);
  EXPECT_EQ(cells.final_text, "");
  EXPECT_EQ(cells.total_text, "");
  EXPECT_NE(cells.daily_text, "");
  // The opposite case: a total is present, but with no daily list there is no number of days to
  // put in front of it.
  r.DayProfit.clear();
  r.TotalProfit = "1";
  DywqProfitCells(r, 1, cells);
  EXPECT_EQ(cells.total_text + cells.daily_text, "") << "no daily list: no cumulative cells";
}

TEST(SignalRecordCellsTest, SignedPiecesAndTheirColours) {
  struct Case {
    const char* text;
    std::vector<std::pair<std::string_view, TSignTone>> pieces;
  };
  const Case cases[] = {
      {"当日    1.50%;", {{"当日    ", TSignTone::kDefault}, {"1.50%", TSignTone::kRise}, {";", TSignTone::kDefault}}},
      {" 2日   -0.80%;", {{" 2日   ", TSignTone::kDefault}, {"-0.80%", TSignTone::kFall}, {";", TSignTone::kDefault}}},
      {" 3日   0.00%", {{" 3日   ", TSignTone::kDefault}, {"0.00%", TSignTone::kFlat}}},
      {"5%", {{"5%", TSignTone::kRise}}},
      {"盘前", {{"盘前", TSignTone::kDefault}}},
  };
  // The number with its sign and percent mark forms one piece, and the text on either side keeps
  // the default tone. Joined together, the pieces give the full text again, blanks included.
  for (const Case& c : cases) {
    std::vector<std::pair<std::string_view, TSignTone>> got;
    for (const TSignedPiece& p : SignedTextPieces(c.text)) got.push_back({p.text, p.tone});
    EXPECT_EQ(got, c.pieces) << c.text;
  }
}

TEST(SignalRecordCellsTest, DailyListDrawnInRiseFallAndFlat) {
  // The three colours and the default below all differ, so the colour of a drawn piece shows which
  // tone it was given.
  RDataRecord_ZBCS style{};
  style.UpFontColor = 0x0000FF;
  style.DownFontColor = 0x00FF00;
  style.LastCloseFontColor = 0xFFFFFF;
  const TColor kDefault = 0x808080;
  RDataRecord_DYWQ_ZB r = Rec(600000, 0, 0, 20240626, 100000, 1);
  r.DayProfit = "1.5,-0.8,0.00";
  TProfitCells cells;
  DywqProfitCells(r, 1, cells);

  RecordingCanvas canvas({2000, 100});
  const TRect cell{10, 0, 1900, 20};
  DrawProfitText(canvas, cell, cells.daily_text, kDefault, style);
  std::vector<std::pair<std::string, TColor>> drawn;
  // Starts one pixel left of the cell, so a first piece beginning exactly at the cell's edge
  // passes the strict comparison.
  int last_right = cell.left - 1;
  for (const DrawCall& call : canvas.Calls()) {
    // Calls without text, such as fills, say nothing about the order of the pieces.
    if (call.text.empty()) continue;
    drawn.push_back({call.text, call.font.color});
    EXPECT_GT(call.rect.left, last_right) << "pieces go left to right without overlap: " << call.text;
    last_right = call.rect.right;
  }
  std::vector<std::pair<std::string, TColor>> values;
  for (const auto& [text, colour] : drawn) {
    // Values are told from labels by their percent sign. The labels and semicolons are checked
    // against the default colour further down.
    if (text.find('%') != std::string::npos) values.push_back({text, colour});
  }
  EXPECT_EQ(values, (std::vector<std::pair<std::string, TColor>>{
                        {"1.5%", 0x0000FF}, {"-0.8%", 0x00FF00}, {"0.00%", 0xFFFFFF}}));
  for (const auto& [text, colour] : drawn) {
    if (text.find('%') == std::string::npos) {
      EXPECT_EQ(colour, kDefault) << text;
    }
  }

  // A narrow cell: drawing stops at its right edge, nothing past it.
  RecordingCanvas narrow({2000, 100});
  const TRect small{10, 0, 60, 20};
  DrawProfitText(narrow, small, cells.daily_text, kDefault, style);
  // Without this the loop below could pass by checking nothing at all.
  ASSERT_FALSE(narrow.Calls().empty());
  for (const DrawCall& call : narrow.Calls()) {
    EXPECT_LT(call.rect.left, small.right);
    EXPECT_LE(call.rect.right, small.right);
  }
  // Fewer calls than in the wide cell shows that drawing really ended early and did not squeeze
  // the remaining pieces in at the edge.
  EXPECT_LT(narrow.Calls().size(), canvas.Calls().size());
}

TEST(IntradayPointsTest, OrderAndLetterCodes) {
  // Fields not set here are zero because the record is value-initialised.
  auto point = [](int32_t date, int32_t time, int32_t code, uint8_t type, uint16_t value, uint8_t period,
                  uint8_t days) {
    RDataRecords_DYWQ_ZB_C p{};
    p.date = date;
    p.time = time;
    p.code = code;
    p.signal_type = type;
    p.signal_value = value;
    p.period = period;
    p.days = days;
    return p;
  };
  TDataList_DYWQ_ZB_C list;
  const RDataRecords_DYWQ_ZB_C points[] = {
      point(20240627, 140000, 1, 10, 1, 0, 0),      point(20240628, 100000, 600001, 10, 1, 0, 0),
      point(20240628, 100000, 600000, 11, 1, 0, 0), point(20240628, 100000, 600000, 10, 2, 0, 0),
      point(20240628, 100000, 600000, 10, 1, 3, 5), point(20240628, 100000, 600000, 10, 1, 3, 2),
      point(20240628, 103000, 600009, 10, 1, 0, 0), point(20240620, 103000, 600009, 10, 1, 0, 0),
  };
  MergeDywqZbCRecords(list, points, kZbCOrderFull, false);
  // Both ends of the range belong to it: points of 20240628 are kept, and 20240620 falls one day
  // short of the start. Seven of the eight points remain.
  const auto out = SelectIntradayPoints(list, 20240621, 20240628);
  // The period is left out of the tuple. The two points that differ only in days share period 3,
  // so the days alone decide their order.
  std::vector<std::tuple<int32_t, int32_t, int32_t, int, int, int>> got;
  for (const auto& p : out) got.emplace_back(int32_t{p.date}, int32_t{p.time}, int32_t{p.code}, int{p.signal_type}, int{p.signal_value}, int{p.days});
  const std::vector<std::tuple<int32_t, int32_t, int32_t, int, int, int>> expected = {
      {20240628, 103000, 600009, 10, 1, 0},  // newest time first
      {20240628, 100000, 600000, 10, 1, 2},  // same time: code, type, label, period, days ascending
      {20240628, 100000, 600000, 10, 1, 5}, {20240628, 100000, 600000, 10, 2, 0},
      {20240628, 100000, 600000, 11, 1, 0}, {20240628, 100000, 600001, 10, 1, 0},
      {20240627, 140000, 1, 10, 1, 0},  // the older date last; 20240620 is out of range
  };
  EXPECT_EQ(got, expected);

  const std::pair<int, const char*> codes[] = {{1, "A1"}, {100, "A100"}, {101, "B1"}, {2600, "Z100"}, {2601, "2601"},
                                               {65535, "65535"}};
  // Each letter covers a hundred numbers: the letter is (n - 1) / 100 and the number after it is
  // (n - 1) % 100 + 1. So 100 is A100, 101 is B1 and 2600 is Z100; from 2601 on the letters are
  // used up and the plain number is shown.
  for (auto [n, text] : codes) EXPECT_EQ(IndexToLetterCode(n), text) << n;
}

TEST(LimitUpReasonTest, FullFieldsAndCutCharacters) {
  RDataRecords_ZTB z{};
  // A field of zeros has no text and reads as 无.
  EXPECT_EQ(LimitUpReasonText(z), "无");
  const std::string reason = Utf8ToGbk("连续涨停，板块龙头");
  // The bytes are GBK, as the record holds them, and the zeros left behind them end the text.
  std::memcpy(z.data, reason.data(), reason.size());
  EXPECT_EQ(LimitUpReasonText(z), "连续涨停，板块龙头");
  // Every byte used, no zero, and the last character cut after its first byte.
  const std::string han = Utf8ToGbk("涨");
  for (size_t i = 0; i + 1 < sizeof z.data; i += 2) std::memcpy(z.data + i, han.data(), 2);
  // The last pair now consists of two first bytes and no longer forms the character. That is why
  // the count below expects one less than half the field size.
  z.data[sizeof z.data - 1] = static_cast<uint8_t>(han[0]);
  const std::string text = LimitUpReasonText(z);
  // The result is UTF-8, where this character takes three bytes, so two of them fill the first
  // six.
  EXPECT_EQ(text.substr(0, 6), "涨涨");
  EXPECT_EQ(text.find("涨"), 0u);
  size_t count = 0;
  for (size_t pos = text.find("涨"); pos != std::string::npos; pos = text.find("涨", pos + 1)) ++count;
  EXPECT_EQ(count, sizeof z.data / 2 - 1) << "every whole character, the cut one tolerated";

  // The hint store's texts read the same way.
  RDataRecords_DYWQ_XX x{};
  for (size_t i = 0; i + 1 < sizeof x.data; i += 2) std::memcpy(x.data + i, han.data(), 2);
  x.data[sizeof x.data - 1] = static_cast<uint8_t>(han[0]);
  const std::string hint = DywqXxText(x);
  EXPECT_EQ(hint.substr(0, 3), "涨");
  // At least the whole characters must survive, at three bytes each. What becomes of the cut one
  // is left open here.
  EXPECT_GE(hint.size(), (sizeof x.data / 2 - 1) * 3);
}

TEST(XyPickCellsTest, PeriodSentences) {
  const std::tuple<uint8_t, int32_t, const char*, const char*> cases[] = {
      {kPeriodMin5, 0, "5分钟", "以5分钟为一个周期，该股未来一段时间内表现活跃"},
      {kPeriodDay, 0, "1日", "以1日为一个周期，该股未来一段时间内表现活跃"},
      {kPeriodCustom, 3, "3日", "以3日为一个周期，该股未来一段时间内表现活跃"},
      {kPeriodWeek, 0, "1周", "以1周为一个周期，该股未来一段时间内表现活跃"},
      {kPeriodYear, 0, "1年", "以1年为一个周期，该股未来一段时间内表现活跃"},
  };
  for (auto [period, days, text, sentence] : cases) {
    // The short text is also the middle part of the sentence. Periods without a number of their
    // own are written with a 1, as in 1日 or 1周, while a custom period takes its day count.
    EXPECT_EQ(XyPeriodText(period, days), text);
    EXPECT_EQ(XyPeriodDescription(period, days), sentence);
  }
  EXPECT_EQ(XyProfitPeriodText(4), "在第4个周期卖出获得最大收益的概率最大");
}

TEST(XyPickCellsTest, ReturnsStatisticsOverSoldRecords) {
  auto ret = [](int32_t sell_date, float rate) {
    TXyReturn r;
    r.code = 600000;
    r.buy_date = 20240620;
    r.sell_date = sell_date;
    r.rate = rate;
    return r;
  };
  // Three records are sold. The other two have sell dates of 0 and -1, and their rates of 9 and -7
  // lie outside the sold ones, so counting them by mistake would change the highest and lowest
  // figures.
  const std::vector<TXyReturn> returns = {ret(20240628, 1.5f), ret(20240627, -2.0f), ret(0, 9.0f),
                                          ret(20240628, 0.5f), ret(-1, -7.0f)};
  // The test's own arithmetic over the sold ones.
  std::vector<double> sold;
  for (const auto& r : returns) {
    if (r.sell_date > 0) sold.push_back(r.rate);
  }
  ASSERT_EQ(sold.size(), 3u);
  // 1.5 - 2.0 + 0.5 is exactly 0, and each rate has an exact binary form, so no rounding can
  // disturb the comparison.
  const double mean = std::accumulate(sold.begin(), sold.end(), 0.0) / sold.size();
  EXPECT_DOUBLE_EQ(mean, 0.0);
  const TXyReturnStats s = XyReturnStatistics(returns);
  EXPECT_EQ(s.mean, "平均收益率：0.000%");
  EXPECT_EQ(s.high, "最高收益率：1.500%");
  EXPECT_EQ(s.low, "最低收益率：-2.000%");
  // With nothing sold there is nothing to average, and the labels come back without a number.
  const TXyReturnStats none = XyReturnStatistics(std::vector<TXyReturn>{ret(0, 3.0f)});
  EXPECT_EQ(none.mean + none.high + none.low, "平均收益率：最高收益率：最低收益率：");

  // Which records a day shows.
  TXyReturn r = ret(20240628, 1.0f);
  // The second value selects the match: 0 for bought or sold on that day, 1 for bought, 2 for
  // sold. A day between the two dates, such as 20240621, matches neither.
  const std::tuple<int32_t, int, bool> shown[] = {{20240620, 0, true},  {20240628, 0, true}, {20240620, 1, true},
                                                  {20240628, 1, false}, {20240628, 2, true}, {20240620, 2, false},
                                                  {20240621, 0, false}};
  for (auto [date, which, expected] : shown) EXPECT_EQ(XyReturnShownOn(r, date, which), expected) << date << which;
  // The asked date of 0 equals the empty sell date, so a plain comparison would wrongly match.
  EXPECT_FALSE(XyReturnShownOn(ret(0, 1), 0, 2)) << "an unsold record is never sold on a day";

  // The wire fields round-trip.
  TXyReturn full = ret(20240628, -1.25f);
  full.buy_price = 10230;
  full.sell_price = 9870;
  full.sell_time = 145500;
  full.period = kPeriodCustom;
  full.days = 3;
  full.profit_period = 2;
  RDataRecords_XYJG_SY wire{};
  XyReturnToRecord(full, wire);
  // The record is read back into a new object, so a field lost on the way can't be hidden by the
  // value it started with.
  const TXyReturn back = XyReturnFromRecord(wire);
  EXPECT_EQ(back.buy_price, 10230);
  EXPECT_EQ(back.sell_price, 9870);
  EXPECT_EQ(back.sell_time, 145500);
  EXPECT_EQ(back.days, 3);
  EXPECT_FLOAT_EQ(back.rate, -1.25f);
  // Prices are whole thousandths: 10230 is written as 10.230, with all three decimals kept.
  EXPECT_EQ(XyPriceText(10230), "10.230");
}

}  // namespace
}  // namespace qa::results
