// The three meridian searches: peaks and valleys with the tolerance, the
// staircase with its selection check, directions and positions, the base
// value with its default, and the dialogs' settings as the engines get
// them. Lines are checked against the reference recomputed from the closes.
#include "search/SearchZWX.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>
#include <functional>
#include <memory>
#include <string>

#include "chart/StockFunction.h"
#include "core/Stock.h"
#include "core/StockManager.h"
#include "platform/Loop.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/Edits.h"
#include "platform/gfx/ListControls.h"
#include "chart/SearchHost.h"
#include "search/SearchFrames.h"
#include "search/SeekRun.h"
#include "tests/chart/ChartTestBars.h"
#include "tests/search/ZwxReference.h"

namespace qa::search {
namespace {

using testing_bars::BarsFromCloses;

// The first value is start itself and the last is start + step * (n - 1), so Steps(10010, 30, 10)
// runs from 10010 to 10300. An n of 0 gives an empty list.
std::vector<int32_t> Steps(int32_t start, int n, int32_t step) {
  std::vector<int32_t> v;
  for (int i = 0; i < n; ++i) v.push_back(start + step * i);
  return v;
}

// The first list comes by value, so the caller's list stays as it was and can be reused, as rise
// is when mixed is built from it.
std::vector<int32_t> Then(std::vector<int32_t> a, const std::vector<int32_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The RSI function and the stock manager are global, so the fixture sets them before each test and
// puts them back after it. Without that, stocks of one test would still be there in the next.
class SearchZWXTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetRsiArrayFunction(&CalculateRSILine);
    GetStockManager().ClearStocks();
  }
  void TearDown() override {
    GetStockManager().ClearStocks();
    SetRsiArrayFunction(nullptr);
  }
  // The stocks with their closes; the engine loads these.
  void Serve(TStockSeek_Plate& seek, const std::map<int32_t, std::vector<int32_t>>& closes) {
    // A map walks its keys in ascending order, so the stocks are listed by rising code whatever
    // order the test wrote them in. The expected code lists rely on this.
    std::vector<TStock*> list;
    for (const auto& [code, c] : closes) list.push_back(GetStockManager().AddStockByCode(code, "股票", 0));
    seek.SetPlateKind(2);
    seek.SetListGiven(true);
    seek.SetAllStocks(false);
    seek.StockList() = list;
    // The loader holds its own copy of the closes, because callers pass a temporary map that is
    // gone before Execute runs. A code without closes returns false and leaves the output
    // untouched.
    seek.SetDayLoader([closes](const TSeekStockId& id, TDayList& out) {
      const auto it = closes.find(id.code);
      if (it == closes.end()) return false;
      out = BarsFromCloses(it->second);
      return true;
    });
  }
  static std::vector<int32_t> Codes(const std::vector<TStock*>& list) {
    std::vector<int32_t> out;
    for (TStock* s : list) out.push_back(s->Code());
    return out;
  }
  MessageLoop loop_;
};

// Keeps the global day counts of the given lines and leaves the others at zero, which marks them
// as not selected. Indexes start at 0 while the line names start at 1: Only({0, 2}) is Z1 and Z3.
TZwxDays Only(std::initializer_list<int> lines) {
  TZwxDays all = GlobalZwxDays();
  TZwxDays out{};
  for (int l : lines) out[static_cast<size_t>(l)] = all[static_cast<size_t>(l)];
  return out;
}

TEST_F(SearchZWXTest, PeakAndValleyNeedEveryTestedLineAtTheTarget) {
  // 30 rises: Z1..Z10 at RSI 100 on the last bar; 30 falls: at RSI 0.
  const auto rise = Then(std::vector<int32_t>(5, 10000), Steps(10010, 30, 10));
  const auto fall = Then(std::vector<int32_t>(5, 20000), Steps(19990, 30, -10));
  // The closes end 10300, 10250, 10400, 10500, 10600. The last three steps are rises, so the 1-day
  // and 3-day lines are at the peak, while the 5-day window still holds the fall to 10250.
  const auto mixed = Then(rise, {10250, 10400, 10500, 10600});  // a fall four bars back
  struct Case {
    const char* what;
    double target;
    TZwxDays days;
    std::vector<int32_t> expected;
  };
  const Case cases[] = {
      {"peak over Z1..Z5", ZwxPeak(), Only({0, 1, 2, 3, 4}), {1}},
      {"valley over Z1..Z5", ZwxValley(), Only({0, 1, 2, 3, 4}), {2}},
      {"121.33 is no peak", 121.33, Only({0}), {}},
      {"a line longer than the list stays at 51.605", ZwxPeak(), Only({0, 20}), {}},
      {"peak over Z1 and Z2 only; Z3 saw the fall", ZwxPeak(), Only({0, 1}), {1, 3}},
      {"Z3 saw the fall", ZwxPeak(), Only({2}), {1}},
  };
  for (const Case& c : cases) {
    TStockSeek_ZWX_YSS seek;
    Serve(seek, {{1, rise}, {2, fall}, {3, mixed}});
    seek.SetNewest(true);
    seek.SetTarget(c.target);
    seek.AddCondition(0, c.days);
    std::vector<TStock*> list;
    ASSERT_TRUE(seek.Execute(&list));
    EXPECT_EQ(Codes(list), c.expected) << c.what;
  }
  // No condition at all: nothing passes.
  TStockSeek_ZWX_YSS none;
  Serve(none, {{1, rise}});
  std::vector<TStock*> list;
  // Finding nothing is still a successful run: Execute returns true and the list is empty.
  ASSERT_TRUE(none.Execute(&list));
  EXPECT_TRUE(list.empty());
}

TEST_F(SearchZWXTest, TheStaircaseSelectionMustBeTheFirstLines) {
  auto ticks = [](std::initializer_list<int> on) {
    std::array<bool, kZwxLines> t{};
    for (int l : on) t[static_cast<size_t>(l)] = true;
    return t;
  };
  EXPECT_EQ(ZwxLeadingSelection(ticks({0})), 0);
  EXPECT_EQ(ZwxLeadingSelection(ticks({0, 2})), 0);
  EXPECT_EQ(ZwxLeadingSelection(ticks({1, 2})), 0);
  EXPECT_EQ(ZwxLeadingSelection(ticks({})), 0);
  EXPECT_EQ(ZwxLeadingSelection(ticks({0, 1})), 2);
  EXPECT_EQ(ZwxLeadingSelection(ticks({0, 1, 2})), 3);
}

TEST_F(SearchZWXTest, StaircaseComparesEachLineOneBarLaterAgainstReference) {
  // Several walks; Z1, Z2, Z3 selected (1, 3, 5 days).
  const std::vector<std::vector<int32_t>> walks = {
      {10000, 9900, 9800, 9900, 10100, 10300, 10200, 10400, 10500, 10600},
      {10000, 10100, 10050, 9900, 10000, 10200, 10400, 10300, 10100, 10300},
      {10000, 10000, 10000, 10000, 10000, 10000, 10000, 10000, 10000, 10000},
      {10000, 9800, 9700, 9900, 10200, 10100, 10300, 10350, 10400, 10100},
  };
  int passes = 0;
  for (size_t w = 0; w < walks.size(); ++w) {
    const TDayList bars = BarsFromCloses(walks[w]);
    TStockSeek_ZWX_JCTG seek;
    seek.Selected() = Only({0, 1, 2});
    // Three lines reach back two bars from t, yet t = 3 is still refused. The comparison with the
    // reference therefore starts at t = 4.
    EXPECT_FALSE(seek.Passes(bars, 3)) << "t = 3 with three lines, walk " << w;
    for (int32_t t = 4; t < static_cast<int32_t>(bars.size()); ++t) {
      using testing_zwx::ReferenceZwx;
      const size_t u = static_cast<size_t>(t);
      // The longest line is read on bar t and each shorter one a bar earlier: at t = 4 this is
      // Z3[4] > Z2[3] > Z1[2]. The 1e-9 margin keeps rounding noise between equal values from
      // counting as a step up.
      const bool expected = ReferenceZwx(bars, 5, u) - ReferenceZwx(bars, 3, u - 1) > 1e-9 &&
                            ReferenceZwx(bars, 3, u - 1) - ReferenceZwx(bars, 1, u - 2) > 1e-9;
      EXPECT_EQ(seek.Passes(bars, t), expected) << "walk " << w << " t " << t;
      passes += expected;
    }
  }
  // If no bar of the walks passed, the comparisons above would also succeed for an engine that
  // refuses everything. This makes sure the passing side is tested too.
  EXPECT_GT(passes, 0);
}

TEST_F(SearchZWXTest, StaircaseDirectionsAndPositions) {
  // Rising closes after a flat start: every line climbs.
  const auto closes = Then(std::vector<int32_t>(3, 10000), Steps(10010, 12, 10));
  const TDayList bars = BarsFromCloses(closes);
  const int32_t t = static_cast<int32_t>(bars.size()) - 1;
  struct Case {
    const char* what;
    int dir_z1, dir_z2, pos_z1, pos_z2;
    bool passes;
  };
  // A steady rise holds both lines at their upper limit. Equal values are no staircase, so even a
  // perfect climb fails here.
  const Case cases[] = {
      {"no direction or position", 0, 0, 0, 0, false},  // Z2[t] = Z1[t-1] = 121.34: not above
  };
  for (const Case& c : cases) {
    TStockSeek_ZWX_JCTG seek;
    seek.Selected() = Only({0, 1});
    seek.Directions()[0] = c.dir_z1;
    seek.Directions()[1] = c.dir_z2;
    seek.Positions()[0] = c.pos_z1;
    seek.Positions()[1] = c.pos_z2;
    EXPECT_EQ(seek.Passes(bars, t), c.passes) << c.what;
  }
  // A turn: Z1 falls to -18.13 on bar t-1, Z2 on bar t above it and rising.
  const std::vector<int32_t> turn = {10000, 10100, 10200, 10300, 10400, 10500, 10400, 10450};
  const TDayList tb = BarsFromCloses(turn);
  const int32_t tt = static_cast<int32_t>(tb.size()) - 1;
  using testing_zwx::ReferenceZwx;
  // Checks the ground for the table below: the plain staircase holds on these bars, so a case that
  // fails does so because of its direction or position setting.
  ASSERT_LT(ReferenceZwx(tb, 1, 6), ReferenceZwx(tb, 3, 7));
  struct Turn {
    const char* what;
    int dir_z1, dir_z2, pos_z1;
    bool passes;
  };
  // Direction 0 asks for nothing, 1 for rising and 2 for falling, and each line is judged on its
  // own bar. For Z1 that is bar 6, where the close drops from 10500 to 10400, so 2 passes and 1
  // fails. The expected result for a falling Z2 comes from the reference, so it follows the way Z2
  // really moves.
  const Turn turns[] = {
      {"plain", 0, 0, 0, true},
      {"Z1 falling into its bar", 2, 0, 0, true},
      {"Z1 rising fails", 1, 0, 0, false},
      {"Z2 falling fails (it fell from 121.34)", 0, 2, 0, ReferenceZwx(tb, 3, 7) < ReferenceZwx(tb, 3, 6)},
      {"Z1 the lowest of 23 on its bar", 0, 0, kZwxLowest, true},
      {"Z1 is not second lowest", 0, 0, kZwxSecondLowest, false},
  };
  for (const Turn& c : turns) {
    TStockSeek_ZWX_JCTG seek;
    seek.Selected() = Only({0, 1});
    seek.Directions()[0] = c.dir_z1;
    seek.Directions()[1] = c.dir_z2;
    seek.Positions()[0] = c.pos_z1;
    EXPECT_EQ(seek.Passes(tb, tt), c.passes) << c.what;
  }
}

TEST_F(SearchZWXTest, LowestAndSecondLowestWithTies) {
  struct Case {
    std::vector<double> values;
    double lowest, second;
  };
  const Case cases[] = {
      {{3, 1, 2}, 1, 2},
      {{1, 1, 2}, 1, 2},      // a tie is the lowest; the second is strictly above
      {{5, 5, 5}, 5, 242.68}, // nothing above: the start value stays
  };
  for (const Case& c : cases) {
    // No case expects 0, so an output that ZwxLowestPair left unwritten would show up.
    double lowest = 0, second = 0;
    ZwxLowestPair(c.values, lowest, second);
    EXPECT_DOUBLE_EQ(lowest, c.lowest);
    EXPECT_DOUBLE_EQ(second, c.second);
  }
}

TEST_F(SearchZWXTest, BaseValueIsStrictlyAboveWithTheTolerance) {
  // With no price change the lines all sit at the rescaled middle, 51.605. That makes this stock
  // the exact boundary for the base value.
  const auto flat = std::vector<int32_t>(40, 10000);
  const auto rise = Then(std::vector<int32_t>(5, 10000), Steps(10010, 40, 10));
  struct Case {
    const char* what;
    double base;
    std::vector<int32_t> expected;
  };
  // The lines must all be above the base, so the long ones that still cover flat bars can fail a
  // rising stock. Lowering the base from 51.605 to 51.6 lets both stocks in, so a gap of 0.005
  // already counts as above.
  const Case cases[] = {
      {"flat at RSI 50 is not above 51.605", 51.605, {}},
      {"the rescaled 50 itself", ZwxMiddle(), {}},
      {"rising lines are; A, B (flat) and C (21 days, part flat) decide", 51.605, {}},
      {"121.34 or more finds nothing", 121.34, {}},
      {"below 51.605 the flat lines pass", 51.6, {1, 2}},
  };
  for (const Case& c : cases) {
    TStockSeek_ZWX_JZZ seek;
    Serve(seek, {{1, flat}, {2, rise}});
    seek.Days() = GlobalZwxDays();
    seek.SetBase(c.base);
    std::vector<TStock*> list;
    ASSERT_TRUE(seek.Execute(&list));
    EXPECT_EQ(Codes(list), c.expected) << c.what;
  }
  // A new engine searches all stocks by default, which is why Serve has to switch that off before
  // its own list counts.
  TStockSeek_ZWX_JZZ seek;
  EXPECT_TRUE(seek.AllStocks());
}

TEST_F(SearchZWXTest, DialogsGiveTheirSettingsToTheEngines) {
  TFrmZWX_YSS yss;
  EXPECT_EQ(yss.Caption(), "子午线云搜索");
  EXPECT_EQ(yss.MakeSeek(), nullptr);
  yss.Box(0, 0).SetChecked(true);
  yss.Box(0, 2).SetChecked(true);
  yss.Box(2, 22).SetChecked(true);
  EXPECT_EQ(yss.Box(1, 5).Tag(), 205);
  yss.Condition().SetItemIndex(1);
  auto s = yss.MakeSeek();
  ASSERT_NE(s, nullptr);
  // Each row with a ticked box becomes one condition, and the row index is its period. Row 1 has
  // no tick and gives none, so the second condition has period 2.
  ASSERT_EQ(s->Conditions().size(), 2u);
  EXPECT_EQ(s->Conditions()[0]->Period(), 0);
  EXPECT_EQ(s->Conditions()[0]->Days(), Only({0, 2}));
  EXPECT_EQ(s->Conditions()[1]->Period(), 2);
  EXPECT_EQ(s->Conditions()[1]->Days(), Only({22}));
  EXPECT_DOUBLE_EQ(s->Target(), ZwxValley());

  TFrmZWX_JCTG jctg;
  EXPECT_EQ(jctg.Caption(), "子午线渐次抬高云搜索");
  jctg.Box(0).SetChecked(true);
  EXPECT_EQ(jctg.MakeSeek(), nullptr);  // Z1 alone
  jctg.Box(2).SetChecked(true);
  EXPECT_EQ(jctg.MakeSeek(), nullptr);  // Z1 and Z3 without Z2
  jctg.Box(1).SetChecked(true);
  // The arguments are the group (0 direction, 1 position), the line and the choice. Choice 1
  // reaches the engine as direction 2, because 0 there means that no direction was chosen.
  jctg.Radio(0, 1, 1).SetChecked(true);  // Z2 向下
  jctg.Radio(1, 0, 0).SetChecked(true);  // Z1 最低
  jctg.Periods().SetItemIndex(3);
  // The engine gets the 4 days the item stands for, not its index 2.
  jctg.Days().SetItemIndex(2);  // "4日"
  auto j = jctg.MakeSeek();
  ASSERT_NE(j, nullptr);
  EXPECT_EQ(j->Selected(), Only({0, 1, 2}));
  EXPECT_EQ(j->Directions()[1], 2);
  EXPECT_EQ(j->Directions()[0], 0);
  EXPECT_EQ(j->Positions()[0], kZwxLowest);
  EXPECT_EQ(j->Period(), 3);
  EXPECT_EQ(j->CustomDays(), 4);

  TFrmZWX_JZZ jzz;
  EXPECT_EQ(jzz.BaseEdit().Text(), "51.605");
  struct Edit {
    const char* text;
    double base;
  };
  // Text without a number falls back to the middle value instead of stopping the search, and
  // blanks around a number are ignored. MakeSeek reads the box anew on each call, so one dialog
  // serves all the cases.
  for (const Edit e : {Edit{"", ZwxMiddle()}, Edit{"abc", ZwxMiddle()}, Edit{"60.5", 60.5}, Edit{" 70 ", 70}}) {
    jzz.BaseEdit().SetText(e.text);
    EXPECT_DOUBLE_EQ(jzz.MakeSeek()->Base(), e.base) << e.text;
  }
  jzz.Periods().SetItemIndex(2);
  EXPECT_EQ(jzz.MakeSeek()->Period(), 2);
  EXPECT_EQ(jzz.MakeSeek()->Days(), GlobalZwxDays());
}

// 停止 on the status bar while a meridian search runs off the window's
// thread: the run ends after the stock in hand and the list holds the hits
// so far, in order; the stocks keep no history of the run.
TEST(ZwxStopTest, StopKeepsTheHitsSoFar) {
  MessageLoop loop;
  SetRsiArrayFunction(&CalculateRSILine);
  GetStockManager().ClearStocks();
  const auto flat = std::vector<int32_t>(45, 10000);
  const auto fall = Steps(20000, 45, -10);
  const auto rise = Steps(10000, 45, 10);
  // A case holds a factory and not an engine, because each run takes ownership of its engine and
  // the four stop positions need a fresh one each.
  struct Case {
    const char* what;
    std::function<std::unique_ptr<TStockSeek_Progress_ZCT>()> make;
    std::vector<int32_t> hit, miss;  // the closes of odd and of even codes
  };
  const Case cases[] = {
      {"base value",
       [] {
         auto s = std::make_unique<TStockSeek_ZWX_JZZ>();
         s->Days() = GlobalZwxDays();
         s->SetBase(51.6);
         return std::unique_ptr<TStockSeek_Progress_ZCT>(std::move(s));
       },
       flat, fall},
      {"peak of Z1",
       [] {
         TFrmZWX_YSS yss;
         yss.Box(0, 0).SetChecked(true);
         yss.Condition().SetItemIndex(0);
         return std::unique_ptr<TStockSeek_Progress_ZCT>(yss.MakeSeek());
       },
       rise, flat},
  };
  constexpr int kStocks = 8;
  for (const Case& c : cases) {
    // Positions count from 1, so 0 never matches and the run goes to the end. Stopping at 1 and 5
    // ends on a hit, stopping at 4 on a miss.
    for (int stop_at : {0, 1, 4, 5}) {
      SCOPED_TRACE(std::string(c.what) + " stopped at " + std::to_string(stop_at));
      std::map<int32_t, std::vector<int32_t>> closes;
      std::vector<TStock*> stocks;
      for (int32_t code = 1; code <= kStocks; ++code) {
        closes[code] = code % 2 == 1 ? c.hit : c.miss;
        stocks.push_back(GetStockManager().AddStockByCode(code, "股票", 0));
      }
      std::vector<int> steps;
      TSearchHost host;
      // Returning -1 asks the run to stop; returning the position lets it go on.
      host.step_progress = [&](int position, int) {
        steps.push_back(position);
        return position == stop_at ? -1 : position;
      };
      SetSearchHost(host);
      std::unique_ptr<TStockSeek_Progress_ZCT> seek = c.make();
      ASSERT_NE(seek, nullptr);
      seek->SetPlateKind(2);
      seek->SetListGiven(true);
      seek->SetAllStocks(false);
      seek->StockList() = stocks;
      seek->SetDayLoader([closes](const TSeekStockId& id, TDayList& out) {
        out = BarsFromCloses(closes.at(id.code));
        return true;
      });
      // The run now owns the engine and seek is null, so all settings have to be made before this
      // line.
      TSeekRun run(std::move(seek));
      std::vector<TStock*> hits;
      bool ok = false, done = false;
      ASSERT_TRUE(run.Start([&](std::vector<TStock*> h, bool k, const std::string&) {
        hits = std::move(h);
        ok = k;
        done = true;
      }));
      ASSERT_TRUE(loop.RunUntil([&] { return done; }));
      // A stopped run still reports success; only the number of hits shows that it ended early.
      EXPECT_TRUE(ok);
      // The stocks tested: up to and with the one in hand when 停止 came.
      const int tested = stop_at == 0 ? kStocks : stop_at;
      std::vector<int32_t> expected;
      for (int32_t code = 1; code <= tested; code += 2) expected.push_back(code);
      std::vector<int32_t> got;
      for (TStock* s : hits) got.push_back(s->Code());
      EXPECT_EQ(got, expected);
      EXPECT_EQ(static_cast<int>(steps.size()), tested);
      for (TStock* s : stocks) EXPECT_EQ(s->DayCount(), 0) << s->Code();
      // The host's callback refers to steps and stop_at of this pass, so it is removed before they
      // go out of scope. The stocks are cleared last, after the final use of the pointers in hits
      // and stocks.
      SetSearchHost({});
      GetStockManager().ClearStocks();
    }
  }
  SetRsiArrayFunction(nullptr);
}

}  // namespace
}  // namespace qa::search
