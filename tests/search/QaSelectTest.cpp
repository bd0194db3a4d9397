// The trend-state and region-level searches: trend codes by code and by
// their parts, the region levels of the two directions, the preset, the
// first-time rule with the previous history date and without it, and the
// two windows' controls, checks and settings.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "chart/SearchHost.h"
#include "core/DayList.h"
#include "core/Stock.h"
#include "core/StockManager.h"
#include "platform/IniFile.h"
#include "platform/Loop.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/ComCtrls.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Edits.h"
#include "platform/gfx/ListControls.h"
#include "platform/gfx/Screen.h"
#include "core/settings/ConfigFile.h"
#include "quote/GlobalAccessors.h"
#include "search/QaSelect.h"
#include "tests/support/TempDir.h"

namespace qa::search {
namespace qa_select_test {
namespace {

// Builds a few day records per stock, runs a seek over them and compares the set of codes found
// with the expected one. The fixture keeps two sources apart: files_, which Run hands to the seek
// through its day loader, and the day list of the manager's stock, which AddHistory fills. A stock
// must go through Add before AddHistory, and the search date is either the host's newest date or
// one set on the seek. The last two tests drive the windows and look at their controls, message
// boxes, stored mode and the seek they make.
constexpr int32_t kDay1 = 20190603, kDay2 = 20190604, kDay3 = 20190605;

std::unique_ptr<RDataRecord_STK_DAY> QaDay(int32_t code, int32_t date, int32_t zx, int32_t dx, int32_t level,
                                           int32_t stars = 3, int32_t safety = 1) {
  auto r = std::make_unique<RDataRecord_STK_DAY>();
  r->code = code;
  r->key_date = date;
  r->base.close = 1000;
  r->base.volume = 10;
  // Slot 4 of each array is what the searches here read: zx carries the mid-line code and dx the
  // short-line one.
  r->zx[4] = zx;
  r->dx[4] = dx;
  // The slots do not follow the parameter order. Level 6 with 1 star and safety -1 is stored as
  // -1, 6, 1 in level[0] to level[2].
  r->level[0] = safety;
  r->level[1] = level;
  r->level[2] = stars;
  return r;
}

class QaSelectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The windows keep their mode in the settings of a program folder of
    // the test's own.
    FreeGlobalConfigs();
    // The stock manager is shared by the whole program, so stocks left by another test would join
    // the search and change the sets found.
    GetStockManager().ClearStocks();
    TSearchHost host;
    // With SetNewest(true) a seek takes this date, so the tests put the record to be judged on
    // kDay3.
    host.newest_data_date = [] { return kDay3; };
    SetSearchHost(host);
  }
  void TearDown() override {
    // The windows are reached through global accessors and would outlive the fixture, so they go
    // here while loop_ and screen_ still exist.
    FreeTrendRegionFrms();
    GetStockManager().ClearStocks();
    SetSearchHost({});
    // Closed while the folder exists: the settings are written when they go.
    FreeGlobalConfigs();
  }
  // A stock whose run copy holds these records.
  void Add(int32_t code, std::vector<std::unique_ptr<RDataRecord_STK_DAY>> days) {
    (void)GetStockManager().AddStockByCode(code, "股票", 0);
    TDayList& list = files_[code];
    for (auto& d : days) list.push_back(std::move(d));
  }
  // Records of a history date held by the manager's stock (the per-date
  // files merged).
  void AddHistory(int32_t code, std::unique_ptr<RDataRecord_STK_DAY> day) {
    // Finds only stocks already added. The ASSERT below leaves just this helper when it fails, not
    // the calling test.
    TStock* s = GetStockManager().FindStockByIntCode(code);
    ASSERT_NE(s, nullptr);
    s->DayList().push_back(std::move(day));
  }
  std::set<int32_t> Run(TCustomStockSeek& seek) {
    // The loader holds this fixture by pointer, so a seek must not be executed again once the
    // fixture is gone. Setting it on each run lets a test reuse one seek.
    seek.SetDayLoader([this](const TSeekStockId& id, TDayList& out) {
      const auto it = files_.find(id.code);
      if (it == files_.end()) return false;
      // Copies the records, so files_ stays whole and a test can run several seeks over the same
      // stocks.
      CopyDayRecords(it->second, out, -1);
      return true;
    });
    std::vector<TStock*> list;
    EXPECT_TRUE(seek.Execute(&list));
    // A set makes the comparison independent of the order in which the seek lists its stocks; a
    // stock listed twice would not show either.
    std::set<int32_t> out;
    for (TStock* s : list) out.insert(s->Code());
    return out;
  }
  // Day records by stock code, playing the part of the files on disk. Add appends in the order
  // given, and the tests pass older dates first.
  std::map<int32_t, TDayList> files_;
  qa::test::TempDir dir_{true};
  MessageLoop loop_;
  TScreen screen_{1280, 800};
};

TEST_F(QaSelectTest, TrendCodesByCodeAndByParts) {
  std::vector<std::unique_ptr<RDataRecord_STK_DAY>> d;
  // code: mid-line, short-line
  const std::pair<int32_t, int32_t> stocks[] = {
      {1010101, 9010901},  // 1: first buy bar mid-line
      {9010901, 1010101},  // 2: first buy bar short-line only
      {1210105, 5010912},  // 3: wave 21, duration 5
      {1200112, 9030903},  // 4: wave 20, duration 12
      {1070503, 1070510},  // 5: wave 7, current 5
      {5020101, 9020901},  // 6: main 5
  };
  for (int i = 0; i < 6; ++i) {
    std::vector<std::unique_ptr<RDataRecord_STK_DAY>> days;
    // Stock codes are the row index plus 1, which is what the numbers in the rows above and in the
    // expected sets refer to.
    days.push_back(QaDay(1 + i, kDay3, stocks[i].first, stocks[i].second, 1));
    Add(1 + i, std::move(days));
  }
  struct Case {
    const char* what;
    // 0 tests the mid-line code, 1 the short-line code, and 2 accepts a stock when at least one of
    // the two matches.
    uint8_t line;
    TTrendInputs in;
    std::set<int32_t> found;
  };
  // Mode 1 searches by the whole 7-digit code. It is passed as text, as an edit would give it, so
  // "abc" can be tried too.
  const auto code = [](const char* c) {
    TTrendInputs in;
    in.mode = 1;
    in.code = c;
    return in;
  };
  // Leaves the mode at its default, the search by parts. For main and current, 0 is rising (1 in
  // the code), 1 falling (9) and 2 consolidating (5). Wave 0 takes all waves. Comparison 0 wants
  // exactly the given days, 1 at least and 2 at most: wave 7, current 2, comparison 1 and "3" days
  // match 1070503, whose last two digits are 03.
  const auto parts = [](uint8_t main, uint8_t wave, uint8_t current, uint8_t cmp, const char* days) {
    TTrendInputs in;
    in.main = main;
    in.wave = wave;
    in.current = current;
    in.comparison = cmp;
    in.days = days;
    return in;
  };
  const Case cases[] = {
      {"code 1010101, mid-line", 0, code("1010101"), {1}},
      {"code 1010101, short-line", 1, code("1010101"), {2}},
      {"code 1010101, either line", 2, code("1010101"), {1, 2}},
      {"code not a number finds none", 0, code("abc"), {}},
      {"rising, all waves, rising, 1 day", 0, parts(0, 0, 0, 0, "1"), {1}},
      {"20波段以上 takes waves 20 and 21", 0, parts(0, 20, 0, 1, "1"), {3, 4}},
      {"wave 7, current consolidating, >= 3 days", 0, parts(0, 7, 2, 1, "3"), {5}},
      {"wave 7 consolidating <= 3 days on the short line fails", 1, parts(0, 7, 2, 2, "3"), {}},
      {"<= 5 days rising", 0, parts(0, 0, 0, 2, "5"), {1, 3}},
      {"main consolidating", 0, parts(2, 0, 0, 0, "1"), {6}},
      {"falling on either line: the short codes", 2, parts(1, 0, 1, 1, "1"), {1, 2, 4, 6}},
      {"an empty days edit counts 1", 0, parts(0, 1, 0, 0, ""), {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TQaZxTrendCalc seek;
    seek.SetLineKind(c.line);
    seek.SetNewest(true);
    ApplyTrendInputs(c.in, seek);
    EXPECT_EQ(Run(seek), c.found);
  }
}

TEST_F(QaSelectTest, TrendCodePartsByPosition) {
  // The digits split as 1, 21, 05 and 07: one for the main trend, then two each for wave, current
  // trend and duration.
  const TTrendParts p = SplitTrendCode(1210507);
  EXPECT_EQ(p.main, 1);
  EXPECT_EQ(p.wave, 21);
  EXPECT_EQ(p.current, 5);
  EXPECT_EQ(p.duration, 7);
}

TEST_F(QaSelectTest, RegionLevelsPresetAndDirections) {
  // Stock i has level i on the search date; stars i % 5, safety -1 for
  // even levels.
  for (int level = 1; level <= 20; ++level) {
    std::vector<std::unique_ptr<RDataRecord_STK_DAY>> days;
    // The day before holds level 1 for every stock, so a seek that read the wrong date would give
    // other sets than those below.
    days.push_back(QaDay(level, kDay2, 0, 0, 1));
    // Level 18 gets 3 stars and safety -1, level 19 gets 4 stars and safety 1, level 20 gets 0
    // stars. That is why falling levels from 5 up with at least 3 stars leave only 18 and 19.
    days.push_back(QaDay(level, kDay3, 0, 0, level, level % 5, level % 2 == 0 ? -1 : 1));
    Add(level, std::move(days));
  }
  struct Case {
    const char* what;
    std::function<void(TQaRegionLevelCalc&)> set;
    std::set<int32_t> found;
  };
  // Direction 1 looks at stored levels 10 higher than the level asked for. A minimum of 0 means
  // the band 1 to 4, another minimum runs up to 10: direction 1 with minimum 7 takes 17 to 20. The
  // returned function copies the arguments, as it is called after custom has returned.
  const auto custom = [](uint8_t dir, uint8_t min_level, int32_t star, bool safe) {
    return [=](TQaRegionLevelCalc& s) {
      s.SetPreset(false);
      s.SetDirection(dir);
      s.SetMinLevel(min_level);
      s.SetMinStar(star);
      s.SetSafeOnly(safe);
    };
  };
  const Case cases[] = {
      {"the preset: rising 5 to 10, any star, any safety", [](TQaRegionLevelCalc& s) { s.SetPreset(true); },
       {5, 6, 7, 8, 9, 10}},
      {"下降 with 1-4级: stored 11 to 14", custom(1, 0, 0, false), {11, 12, 13, 14}},
      {"上升 with 1-4级", custom(0, 0, 0, false), {1, 2, 3, 4}},
      {"下降 7级以上", custom(1, 7, 0, false), {17, 18, 19, 20}},
      {"上升 10级", custom(0, 10, 0, false), {10}},
      {"下降 5级以上, 3 stars and up", custom(1, 5, 3, false), {18, 19}},
      {"上升 5级以上, safe only", custom(0, 5, 0, true), {5, 7, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TQaRegionLevelCalc seek;
    seek.SetNewest(true);
    c.set(seek);
    EXPECT_EQ(Run(seek), c.found);
  }
}

TEST_F(QaSelectTest, FirstTimeLooksAtThePreviousHistoryDateElseTheRecordBefore) {
  // kDay2 is left out of the history dates on purpose: the previous history date before kDay3 is
  // then kDay1, while the record just before the search date in files_ is that of kDay2. The two
  // rules can so give different answers for one stock.
  GetStockManager().AddHistoryDate(kDay1);
  GetStockManager().AddHistoryDate(kDay3);
  struct Stock {
    int32_t code;
    int32_t level_before;  // on the day before the search date in the files
    int32_t level_history;  // on the previous history date (0: no record)
    int32_t level_now;
  };
  const Stock stocks[] = {
      {1, 3, 3, 6},   // from 3 to 6 on the history date: found
      {2, 3, 7, 6},   // already 7 on the previous history date: not found
      {3, 7, 0, 6},   // no history record, 7 the day before: not found
      {4, 2, 0, 8},   // no history record, 2 the day before: found
      {5, 2, 2, 4},   // not high now
  };
  for (const Stock& s : stocks) {
    std::vector<std::unique_ptr<RDataRecord_STK_DAY>> days;
    days.push_back(QaDay(s.code, kDay2, 0, 0, s.level_before));
    days.push_back(QaDay(s.code, kDay3, 0, 0, s.level_now));
    Add(s.code, std::move(days));
    // Runs after Add, since the stock must be known to the manager. Stocks 3 and 4 get no history
    // record, which sends the seek back to their kDay2 level: 7 rules out stock 3, 2 lets stock 4
    // through.
    if (s.level_history != 0) AddHistory(s.code, QaDay(s.code, kDay1, 0, 0, s.level_history));
  }
  TQaRegionLevelCalc seek;
  seek.SetNewest(true);
  seek.SetPreset(true);
  seek.SetFirstTime(true);
  EXPECT_EQ(Run(seek), (std::set<int32_t>{1, 4}));
  EXPECT_EQ(seek.PrevDate(), kDay1);
  // The same preset without the first-time rule takes every stock whose level is now 5 to 10; only
  // stock 5, at level 4, stays out.
  TQaRegionLevelCalc plain;
  plain.SetNewest(true);
  plain.SetPreset(true);
  EXPECT_EQ(Run(plain), (std::set<int32_t>{1, 2, 3, 4}));
}

TEST_F(QaSelectTest, NoRecordOnTheSearchDateIsNeverFound) {
  std::vector<std::unique_ptr<RDataRecord_STK_DAY>> days;
  days.push_back(QaDay(1, kDay2, 1010101, 0, 6));
  Add(1, std::move(days));
  TQaRegionLevelCalc region;
  // Newest is turned off so that the date set below counts instead of the host's.
  region.SetNewest(false);
  region.SetDate(kDay3);
  region.SetPreset(true);
  EXPECT_TRUE(Run(region).empty());
  // The same seek finds the stock one day earlier, so the empty result above came from the missing
  // record and not from its level.
  region.SetDate(kDay2);
  EXPECT_EQ(Run(region), (std::set<int32_t>{1}));
  TQaZxTrendCalc trend;
  trend.SetNewest(false);
  trend.SetDate(kDay3);
  trend.SetMode(1);
  trend.SetTrendCode(1010101);
  EXPECT_TRUE(Run(trend).empty());
}

TEST_F(QaSelectTest, AdvancedRegionAddsTheTrendTest) {
  std::vector<std::unique_ptr<RDataRecord_STK_DAY>> a, b;
  a.push_back(QaDay(1, kDay3, 1010101, 0, 6));
  b.push_back(QaDay(2, kDay3, 9010901, 0, 6));
  Add(1, std::move(a));
  Add(2, std::move(b));
  // Both stocks pass the region preset with level 6; only stock 1 has the wanted mid-line code, so
  // the result shows that both tests must hold.
  TAdvancedQaRegionLevelCalc seek;
  seek.SetNewest(true);
  seek.SetPreset(true);
  seek.Trend().SetLineKind(0);
  seek.Trend().SetMode(1);
  seek.Trend().SetTrendCode(1010101);
  seek.SetAllStocks(true);
  EXPECT_EQ(Run(seek), (std::set<int32_t>{1}));
  // Newest was set on the outer seek only. The inner trend seek must take it over, or the two
  // tests could judge records of different dates.
  EXPECT_TRUE(seek.Trend().Newest());
}

TEST_F(QaSelectTest, TrendWindowChecksItsEditsAndKeepsTheMode) {
  TQaSelectFrm& frm = GetQaSelectFrm();
  EXPECT_EQ(frm.Caption(), "澜岳趋势状态组合列表");
  EXPECT_EQ(frm.CodeEdit().Text(), "1010101");
  EXPECT_EQ(frm.Conditions().days->Text(), "1");
  EXPECT_EQ(frm.Conditions().wave->Items().Count(), 21);
  // Each mode enables its own inputs; the boxes of the other mode are disabled and turned silver.
  frm.SetMode(1);
  EXPECT_FALSE(frm.Conditions().main->Enabled());
  EXPECT_EQ(frm.Conditions().main->Color(), kColorSilver);
  EXPECT_TRUE(frm.CodeEdit().Enabled());
  DialogScript script;
  struct Case {
    int mode;
    const char* days;
    const char* code;
    const char* box;  // "" when OK closes
  };
  // Only the edits of the chosen mode are checked: mode 1 passes with empty days and mode 0 with
  // an empty code. "101010" is refused because it has six digits.
  const Case cases[] = {
      {0, "", "1010101", "请输入持续天数!"},
      {1, "3", "101010", "请输入正确的7位澜岳趋势代码!"},
      {1, "", "9010901", ""},
      {0, "3", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + c.box);
    frm.SetMode(c.mode);
    frm.Conditions().days->SetText(c.days);
    frm.CodeEdit().SetText(c.code);
    // The answer is queued before the check, because the box opens and must be closed inside
    // CheckInputs.
    if (*c.box != 0) script.AnswerBox(kIdOk);
    const size_t boxes = script.Log().size();
    EXPECT_EQ(frm.CheckInputs(), *c.box == 0);
    if (*c.box != 0) {
      ASSERT_EQ(script.Log().size(), boxes + 1);
      EXPECT_EQ(script.Log().back().text, c.box);
    } else {
      // A passing check also stores the mode in the settings.
      EXPECT_EQ(GetSysConfig().IniFile().ReadInteger("Setting", "QaCondition", -1), c.mode);
    }
  }
  EXPECT_EQ(script.Unscripted(), 0);
  GetSysConfig().IniFile().WriteInteger("Setting", "QaCondition", 0);
  // Digits and backspace only.
  frm.CodeEdit().SetText("");
  for (char32_t c : {U'1', U'a', U'2', U'-', U'3'}) {
    Event e;
    e.type = EventType::kKeyPress;
    e.key = c;
    (void)frm.CodeEdit().HandleEvent(e);
  }
  EXPECT_EQ(frm.CodeEdit().Text(), "123");
}

TEST_F(QaSelectTest, RegionWindowPresetAdvancedAndItsEngine) {
  TRegionLevelSeekFrm& frm = GetRegionLevelSeekFrm();
  EXPECT_EQ(frm.Caption(), "域加级别搜索");
  EXPECT_TRUE(frm.PresetButton().Checked());
  EXPECT_FALSE(frm.Direction().Enabled());
  // The entries are the band 1 to 4, then 5 and up to 10, so from index 1 on the minimum level is
  // the index plus 4.
  EXPECT_EQ(frm.Level().Items().Count(), 7);
  EXPECT_EQ(frm.Level().Items()[1], "5级以上");
  EXPECT_EQ(frm.Star().Items()[7], "8星");
  EXPECT_FALSE(frm.AdvancedShown());
  const int h = frm.ClientHeight();
  frm.ToggleAdvanced();
  EXPECT_TRUE(frm.AdvancedShown());
  EXPECT_EQ(frm.AdvancedButton().Caption(), "高级 <<");
  EXPECT_EQ(frm.ClientHeight(), h + frm.AdvancedPanel().Height());
  {
    std::unique_ptr<TQaRegionLevelCalc> seek = frm.MakeSeek();
    // MakeSeek chooses the type by whether the advanced panel is shown; once it is hidden again,
    // the cast further down must give null.
    ASSERT_NE(dynamic_cast<TAdvancedQaRegionLevelCalc*>(seek.get()), nullptr);
    EXPECT_EQ(dynamic_cast<TAdvancedQaRegionLevelCalc&>(*seek).Trend().LineKind(), 2);
  }
  frm.ToggleAdvanced();
  EXPECT_EQ(frm.AdvancedButton().Caption(), "高级 >>");
  EXPECT_EQ(frm.ClientHeight(), h);
  frm.CustomButton().SetChecked(true);
  EXPECT_TRUE(frm.Direction().Enabled());
  // Index 1 is falling, hence level base 10; level index 2 gives minimum 6, and star index 3 gives
  // 4 stars, as the star list starts at 1.
  frm.Direction().SetItemIndex(1);
  frm.Level().SetItemIndex(2);
  frm.Star().SetItemIndex(3);
  std::unique_ptr<TQaRegionLevelCalc> seek = frm.MakeSeek();
  EXPECT_EQ(dynamic_cast<TAdvancedQaRegionLevelCalc*>(seek.get()), nullptr);
  EXPECT_FALSE(seek->Preset());
  EXPECT_EQ(seek->LevelBase(), 10);
  EXPECT_EQ(seek->MinLevel(), 6);
  EXPECT_EQ(seek->MinStar(), 4);
  // The test touches no control for these three, so they are what the window gives as it opens.
  EXPECT_TRUE(seek->SafeOnly());
  EXPECT_TRUE(seek->FirstTime());
  EXPECT_TRUE(seek->AllStocks());
}

}  // namespace
}  // namespace qa_select_test
}  // namespace qa::search
