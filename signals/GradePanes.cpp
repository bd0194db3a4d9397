/*
 * Computes an integer grade, level or region code for each displayed bar from moving averages,
 * MACD and RSI lines, and marks the bars whose value qualifies. A pane's Calculate hands its day
 * tables to GradeSeriesOf, copies the lines to the output lists and runs its rule over the bars;
 * DrawMarks later reads the stored values. The rules address averages by position in the day
 * table, so a table and its rule must change together. They compare with the bar before, hence bar
 * 0 gets no grade. Most rules need the series alone, but NewClassRegions builds each value on
 * earlier ones and must run from left to right.
 */
#include "signals/GradePanes.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <span>

#include "chart/CreateStockCalculate.h"
#include "chart/DrawItemZB.h"
#include "chart/SignalSubsystem.h"
#include "chart/StockFunction.h"
#include "core/Period.h"
#include "core/StockCode.h"
#include "platform/gfx/Canvas.h"
#include "signals/MarkGeometry.h"

namespace qa {
namespace {

constexpr TColor kGradeRed = 255;

// One bar of a grade series and the bar before it.
class GradeBar {
 public:
  // Keeps a reference to the series, which must outlive this object. The accessors check no
  // bounds: i - back must not go below 0, which is why the rules return early for i < 1.
  GradeBar(const TGradeSeries& s, int i) : s_(s), i_(i) {}
  double Ma(int k, int back = 0) const { return s_.ma[static_cast<size_t>(k)][static_cast<size_t>(i_ - back)]; }
  double Vol(int k, int back = 0) const { return s_.vol[static_cast<size_t>(k)][static_cast<size_t>(i_ - back)]; }
  bool MaUp(int k) const { return Ma(k) > Ma(k, 1); }
  bool MaDown(int k) const { return Ma(k) < Ma(k, 1); }
  bool VolUp(int k) const { return Vol(k) > Vol(k, 1); }
  // Strictly descending over the positions, and (rising) each rising.
  bool MaChain(std::initializer_list<int> at, bool rising) const {
    // The positions need not be adjacent, so a rule can leave an average out of its chain. For {0,
    // 1, 2} with rising set, the values must satisfy ma0 > ma1 > ma2 and each must exceed its own
    // value one bar earlier; a tie fails.
    const int* p = at.begin();
    for (size_t j = 0; j < at.size(); ++j) {
      if (rising && !MaUp(p[j])) return false;
      if (j + 1 < at.size() && !(Ma(p[j]) > Ma(p[j + 1]))) return false;
    }
    return true;
  }
  // Volume window of `len` positions from `start` (0-based).
  bool VolWindow(int start, int len, bool rising, int back = 0) const {
    for (int j = start; j < start + len; ++j) {
      // With rising set this reads bar i - back - 1 as well, so one more earlier bar must exist
      // than `back` suggests.
      if (rising && !(Vol(j, back) > Vol(j, back + 1))) return false;
      if (j + 1 < start + len && !(Vol(j, back) > Vol(j + 1, back))) return false;
    }
    return true;
  }
  // Both tests are strict: a bar with Dif equal to Dea is neither golden nor dead, so !SGolden()
  // is not the same as SDead().
  bool SGolden(int back = 0) const { return Dif(true, back) > Dea(true, back); }
  bool SDead(int back = 0) const { return Dif(true, back) < Dea(true, back); }
  bool LGolden(int back = 0) const { return Dif(false, back) > Dea(false, back); }
  double Dif(bool s, int back = 0) const { return (s ? s_.s_dif : s_.l_dif)[static_cast<size_t>(i_ - back)]; }
  double Dea(bool s, int back = 0) const { return (s ? s_.s_dea : s_.l_dea)[static_cast<size_t>(i_ - back)]; }
  int Index() const { return i_; }
  const TGradeSeries& Series() const { return s_; }

 private:
  const TGradeSeries& s_;
  int i_;
};

// Some three of the four, kept in order, non-increasing (strict: decreasing).
bool GradeThree(double a, double b, double c, double d, bool strict) {
  auto ge = [strict](double x, double y) { return strict ? x > y : x >= y; };
  // The terms are the triples abc, abd, acd and bcd. For 10, 8, 9, 7 the first fails at 8 against
  // 9, but 10, 8, 7 passes, so one average out of place is tolerated.
  return (ge(a, b) && ge(b, c)) || (ge(a, b) && ge(b, d)) || (ge(a, c) && ge(c, d)) || (ge(b, c) && ge(c, d));
}

// ---- pane 45's terms ----
// Close positions of pane 45.
enum G3Ma { GrMa1 = 0, GrMa2, GrMa3, GrMa5, GrMa10, GrMa15, GrMa20, GrMa30, GrMa60, GrMa120, GrMa200, GrMa300, GrMa480 };

// MA1 has to lie above the other three but need not rise itself. NewClassRegionCode accepts this
// pattern in place of its volume conditions.
bool G3A4(const GradeBar& g) {
  return g.Ma(GrMa3) > g.Ma(GrMa5) && g.Ma(GrMa5) > g.Ma(GrMa10) && g.Ma(GrMa1) > g.Ma(GrMa3) && g.Ma(GrMa1) > g.Ma(GrMa5) &&
         g.Ma(GrMa1) > g.Ma(GrMa10) && g.MaUp(GrMa3) && g.MaUp(GrMa5) && g.MaUp(GrMa10);
}

// `last_start` is exclusive. The calls with (6, 5), (4, 7) and (3, 8) all reach position 9 at
// most, so ten volume averages are needed.
bool G3Run(const GradeBar& g, int len, int last_start) {
  for (int p = 0; p < last_start; ++p)
    if (g.VolWindow(p, len, true)) return true;
  return false;
}

// Two three-windows, the second starting at least three positions after
// the first found.
bool G3Twice(const GradeBar& g, bool rising) {
  for (int p = 0; p < 8; ++p) {
    if (!g.VolWindow(p, 3, rising)) continue;
    // With the first hit at position 1, the second window may start at 4 to 7, so the two never
    // share an average.
    for (int q = p + 3; q < 8; ++q)
      if (g.VolWindow(q, 3, rising)) return true;
    // Giving up after the first hit loses nothing: a later first window would leave only a subset
    // of the second starts just tried.
    return false;
  }
  return false;
}

// Looks for six descending volume averages without asking them to rise; `back` moves the whole
// test to an earlier bar.
bool G3Desc6(const GradeBar& g, int back) {
  for (int p = 0; p < 5; ++p)
    if (g.VolWindow(p, 6, false, back)) return true;
  return false;
}

// Weaker than MaChain: flat averages and equal neighbours pass, and only a falling average or a
// longer one above a shorter one fails.
bool G3Long(const GradeBar& g) {
  const int at[] = {GrMa10, GrMa15, GrMa20, GrMa30, GrMa60, GrMa120, GrMa200, GrMa300, GrMa480};
  for (int j = 0; j < 9; ++j) {
    if (g.MaDown(at[j])) return false;
    if (j + 1 < 9 && !(g.Ma(at[j]) >= g.Ma(at[j + 1]))) return false;
  }
  return true;
}

double G3Threshold(const GradeBar& g) { return g.Series().index_code ? 0.08 : 0.3; }

// Tells whether the current golden phase follows a deep enough drop. It walks back over the dead
// phase to the golden bar before it, takes the high from before the latest dead bar and the low
// from the whole stretch, and wants the high to come first. A high of 1400 and a low of 1000 give
// 0.4, above both thresholds.
bool G3Fall(const GradeBar& g) {
  if (!g.SGolden()) return false;
  const TGradeSeries& s = g.Series();
  int j = g.Index();
  while (j >= 0 && !(s.s_dif[static_cast<size_t>(j)] < s.s_dea[static_cast<size_t>(j)])) --j;
  if (j < 0) return false;  // no dead bar met
  const int dead = j;
  while (j >= 0 && !(s.s_dif[static_cast<size_t>(j)] > s.s_dea[static_cast<size_t>(j)])) --j;
  // If no earlier golden bar exists, the stretch begins at bar 0.
  const int stop = std::max(j, 0);
  int low_at = -1, high_at = -1;
  for (int k = g.Index(); k >= stop; --k) {
    if (low_at < 0 || s.low[static_cast<size_t>(k)] < s.low[static_cast<size_t>(low_at)]) low_at = k;
    // Only bars before the latest dead bar may supply the high, so a new high in the present
    // golden phase does not count. The strict comparisons keep the most recent bar on a tie.
    if (k < dead && (high_at < 0 || s.high[static_cast<size_t>(k)] > s.high[static_cast<size_t>(high_at)])) high_at = k;
  }
  // Happens when the only dead bar found is bar 0, with nothing before it.
  if (high_at < 0) return false;
  const double low = s.low[static_cast<size_t>(low_at)], high = s.high[static_cast<size_t>(high_at)];
  return low > 0 && (high - low) / low > G3Threshold(g) && high_at < low_at;
}

// Window of five bars d .. d + 4 back from i.
bool G3Rise(const TGradeSeries& s, int i, int d, double t) {
  // Measures the rise from the lowest low to a later high among these bars. The window is cut off
  // at bar 0, and one lying wholly before it returns false.
  int high_at = -1, low_at = -1;
  for (int k = i - d; k >= i - d - 4 && k >= 0; --k) {
    if (high_at < 0 || s.high[static_cast<size_t>(k)] > s.high[static_cast<size_t>(high_at)]) high_at = k;
    const int32_t l = s.low[static_cast<size_t>(k)];
    // Lows of 0 or below are passed over, which also keeps the division below from meeting a zero.
    if (l > 0 && (low_at < 0 || l < s.low[static_cast<size_t>(low_at)])) low_at = k;
  }
  if (high_at < 0 || low_at < 0) return false;
  const double high = s.high[static_cast<size_t>(high_at)], low = s.low[static_cast<size_t>(low_at)];
  return (high - low) / low > t && high_at > low_at;
}

bool G3RiseAny(const TGradeSeries& s, int i, double t) {
  // Twenty overlapping windows of five bars cover bars i - 23 to i. A slower rise that needs more
  // than five bars is not found.
  for (int d = 0; d < 20; ++d)
    if (G3Rise(s, i, d, t)) return true;
  return false;
}

int G3Rising(const GradeBar& g, std::initializer_list<int> at) {
  int n = 0;
  for (int k : at) n += g.MaUp(k);
  return n;
}

// Volume positions of pane 45.
enum G3Vol { GrVol1 = 0, GrVol2, GrVol3, GrVol5 };

}  // namespace

TMacdDays Grade4LongMacd(uint8_t period) {
  // The long MACD of pane 4 depends on the period. The default case serves the day period too and
  // equals the short MACD passed in TStockNewClassSignal_4::Calculate.
  switch (period) {
    case kPeriodWeek: return {33, 34, 4};
    case kPeriodMin30: return {58, 59, 9};
    case kPeriodMin60: return {33, 55, 7};
    default: return {33, 34, 6};
  }
}

// Starts at 1 for the six short averages, adds up to 7 for longer ones, then corrects by MACD and
// volume. The results run from -2 (1 - 2 - 1) to 10 (1 + 7 + 1 + 1).
int NewClassGrade(const TGradeSeries& s, int i) {
  if (i < 1) return 0;
  const GradeBar g(s, i);
  // MA1, MA3, MA5, MA10, MA20, MA30 in order and rising.
  if (!g.MaChain({0, 1, 2, 3, 4, 5}, true)) return 0;
  int grade = 1;
  for (int k = 6; k < 13; ++k) {
    // The first longer average out of order or not rising ends the count, so averages beyond it
    // add nothing even if they fit.
    if (!(g.Ma(k) < g.Ma(k - 1) && g.MaUp(k))) break;
    ++grade;
  }
  const bool s_golden = g.SGolden(), l_golden = g.LGolden();
  // Both MACDs golden add 1 and neither golden takes 2 away; when they disagree, the grade stays
  // as it is.
  if (s_golden && l_golden) grade += 1;
  else if (!s_golden && !l_golden) grade -= 2;
  bool volumes = true;
  for (int k = 0; k < 4; ++k) {
    volumes = volumes && g.VolUp(k);
    // Besides rising, the four volume averages must descend strictly from the first to the last;
    // one failure turns the +1 into -1.
    if (k + 1 < 4) volumes = volumes && g.Vol(k) > g.Vol(k + 1);
  }
  grade += volumes ? 1 : -1;
  return grade;
}

// Adds up independent bonuses once MA1, MA2, MA3 and MA5 are in order and rising. The highest sum
// is 15: 1 for the base, 2 for the long MACD, 5 for long averages, 2 for volume and 5 for the last
// chain.
int NewClassGrade2(const TGradeSeries& s, int i) {
  if (i < 1) return 0;
  const GradeBar g(s, i);
  // Positions (0-based) of the close list: 0 MA1, 1 MA2, 2 MA3, 3 MA5, 4
  // MA10, 5 MA15, 6 MA20, 7 MA30, 8 MA60, 9 MA120, 10 MA200, 11 MA300, 12
  // MA360, 13 MA480.
  if (!g.MaChain({0, 1, 2, 3}, true)) return 0;
  int grade = 1;
  // A dead short MACD removes the base point but does not stop the scoring.
  if (g.SDead()) grade = 0;
  if (g.LGolden()) grade += 2;
  // Position 3 is MA5. Each long average is judged alone, so unlike NewClassGrade a gap does not
  // end the count.
  for (int k : {9, 10, 11, 12, 13})
    if (g.Ma(k) < g.Ma(3) && g.MaUp(k)) ++grade;
  // The volume scan. `next` is the 1-based position where the three-window
  // scan leaves off: it starts the +5 window below.
  int score = 0, next = 1;
  bool six = false;
  // A six-window replaces the three-window scan: it earns the full 2 points at once and leaves
  // `next` at 1.
  for (int p = 0; p < 5 && !six; ++p) six = g.VolWindow(p, 6, true);
  if (six) {
    grade += 2;
    score = 2;
  } else {
    int p = 0;
    for (; p < 8; ++p) {
      // Windows may overlap here, so four rising, descending averages in a row already give two
      // hits.
      if (!g.VolWindow(p, 3, true)) continue;
      ++grade;
      ++score;
      if (score > 1) break;
    }
    // Ran through: position 9; stopped at the second hit (0-based p): one
    // past its 1-based start.
    next = p < 8 ? p + 2 : 9;
  }
  // Which five averages the +5 test compares is not fixed by the rules
  // above: the window starts at the close-list position where the volume
  // scan left off (1 after a six-window hit, 9 when the three-window scan
  // ran through, one past the second hit's start when it stopped there).
  bool plus5 = false;
  // Back to a 0-based position. Hits at p = 1 and p = 4 stop the scan with next = 6, so w is 5 and
  // the chain is MA15, MA20, MA30, MA60, MA120. After a six-window it is MA1 to MA10, after a full
  // scan MA60 to MA360.
  const int w = next - 1;
  if (w + 5 <= 14) plus5 = g.MaChain({w, w + 1, w + 2, w + 3, w + 4}, true);
  if (plus5) {
    grade += 5;
  } else if (g.MaChain({4, 5, 6, 7}, true) || g.MaChain({5, 6, 7, 8}, true)) {
    grade += 3;
  }
  return grade;
}

// Levels 5 to 10 and 1 to 4 belong to a golden long MACD, 15 to 20 and 11 to 14 to one that is not
// golden; 36 and 26 are the fallbacks of each side, and -1 means no level.
int NewClassLevel4(const TGradeSeries& s, int i) {
  if (i < 1) return -1;
  const GradeBar g(s, i);
  // Positions (0-based): 0 MA1, 1 MA2, 2 MA3, 3 MA5, 4 MA10, 5 MA20, 6 MA30,
  // 7 MA60, 8 MA120, 9 MA250, 10 MA360, 11 MA480.
  const double m120 = g.Ma(8), m250 = g.Ma(9), m360 = g.Ma(10), m480 = g.Ma(11);
  const bool golden = g.LGolden();
  // Checks neighbours from `from` to `to` inclusive. With from equal to `to` there is nothing to
  // compare and the result is true.
  auto chain = [&](int from, int to, bool desc) {
    for (int k = from; k < to; ++k) {
      if (desc ? !(g.Ma(k) > g.Ma(k + 1)) : !(g.Ma(k) < g.Ma(k + 1))) return false;
    }
    return true;
  };
  // Ties are allowed, so equal long averages can make both flags true at once. The assignments
  // further down may then replace a level found by the ladder.
  const bool three_down = GradeThree(m120, m250, m360, m480, false);
  const bool three_up = GradeThree(m480, m360, m250, m120, false);
  int level = 0;
  // Tries the longest ladder first, and a hit ends the loop. k = 5 asks for MA5 > MA10 > MA20 >
  // MA30 > MA60 > MA120 and gives 10; k = 7 starts at MA20 and gives 8. At k = 10 the chain is
  // empty, so the long averages alone give 5, or 15 on the other side.
  for (int k = 5; k <= 10 && level == 0; ++k) {
    // Positions k - 1 .. 9 (1-based) are 0-based k - 2 .. 8.
    const bool ladder = chain(k - 2, 8, golden);
    if (ladder && (golden ? three_down : three_up)) level = golden ? 15 - k : 25 - k;
  }
  if (golden) {
    if (three_up) {
      // No else between these tests: a later match overwrites an earlier one, so the order
      // decides. MA5 > MA10 > MA20 gives 2, and 4 if the descent goes on to MA60.
      if (chain(1, 3, true)) level = 1;
      if (chain(2, 4, true)) level = 2;
      if (chain(3, 5, true)) level = 2;
      if (chain(3, 6, true)) level = 3;
      if (chain(3, 7, true)) level = 4;
    }
    // Reached with level 0 only when the four long averages fit neither order; MA60 must then lie
    // above at least one of them.
    if (level == 0 && chain(3, 7, true) && (g.Ma(7) > m120 || g.Ma(7) > m250 || g.Ma(7) > m360 || g.Ma(7) > m480))
      level = 36;
  } else {
    if (three_down) {
      // Mirror of the golden branch with ascending chains. The last match again wins.
      if (chain(1, 3, false)) level = 11;
      if (chain(2, 4, false)) level = 11;
      if (chain(3, 5, false)) level = 12;
      if (chain(3, 6, false)) level = 13;
      if (chain(3, 7, false)) level = 14;
    }
    if (level == 0 && chain(3, 7, false) && (g.Ma(7) < m120 || g.Ma(7) < m250 || g.Ma(7) < m360 || g.Ma(7) < m480))
      level = 26;
  }
  return level > 0 ? level : -1;
}

// Returns the code of the first rule that matches, so the order of the tests is their priority: a
// bar often meets several and must get the earliest. 0 means no rule matched. CarryRegion then
// decides whether the code takes effect.
int NewClassRegionCode(const TGradeSeries& s, int i) {
  if (i < 1) return 0;
  const GradeBar g(s, i);
  const bool a4 = G3A4(g);
  // Any six-window contains a four-window and any four-window a three-window, so these flags grow
  // weaker from left to right.
  const bool run6 = G3Run(g, 6, 5), run4 = G3Run(g, 4, 7), run3 = G3Run(g, 3, 8);
  const bool run3x2 = G3Twice(g, true), desc3x2 = G3Twice(g, false);
  const bool s_golden = g.SGolden(), l_golden = g.LGolden();
  const bool c2 = g.MaChain({GrMa2, GrMa3, GrMa5, GrMa10}, true);
  // Non-strict and without a rise, so far easier to meet than c2. Codes 1, 21 and 11 rest on it.
  const bool c1 = (g.Ma(GrMa2) >= g.Ma(GrMa3) && g.Ma(GrMa3) >= g.Ma(GrMa5)) || (g.Ma(GrMa1) >= g.Ma(GrMa2) && g.Ma(GrMa1) >= g.Ma(GrMa3));
  const bool v1 = (g.Vol(GrVol2) >= g.Vol(GrVol3) && g.Vol(GrVol3) >= g.Vol(GrVol5)) ||
                  (g.Vol(GrVol1) >= g.Vol(GrVol2) && g.Vol(GrVol1) >= g.Vol(GrVol3)) || a4;
  // The chain skips MA15 and MA20, so those two may be out of order. This code alone among 1 to 10
  // also wants the short MACD golden.
  if (g.MaChain({GrMa1, GrMa2, GrMa3, GrMa5, GrMa10, GrMa30, GrMa60, GrMa120, GrMa200, GrMa300, GrMa480}, true) && (run6 || a4) && s_golden && l_golden)
    return 10;
  if (l_golden) {
    // Each following line drops the longest average of the one before, down to code 6; tested the
    // other way round, code 6 would hide 7, 8 and 9.
    if (g.MaChain({GrMa1, GrMa2, GrMa3, GrMa5, GrMa10, GrMa30, GrMa60, GrMa120, GrMa200, GrMa300}, true) && (run4 || a4)) return 9;
    if (g.MaChain({GrMa1, GrMa2, GrMa3, GrMa5, GrMa10, GrMa30, GrMa60, GrMa120, GrMa200}, true) && (run4 || a4)) return 8;
    if (g.MaChain({GrMa1, GrMa2, GrMa3, GrMa5, GrMa10, GrMa30, GrMa60, GrMa120}, true) && (run4 || a4)) return 7;
    if (g.MaChain({GrMa1, GrMa2, GrMa3, GrMa5, GrMa10, GrMa30, GrMa60}, true) && (run4 || a4)) return 6;
    // From here to code 3 the chain does include MA15, with MA20 also required for codes 5 and 4.
    if (g.MaChain({GrMa1, GrMa2, GrMa3, GrMa5, GrMa10, GrMa15, GrMa20, GrMa30}, true) && (run4 || a4)) return 5;
    if (g.MaChain({GrMa1, GrMa2, GrMa3, GrMa5, GrMa10, GrMa15, GrMa20}, true) && (run3x2 || a4)) return 4;
    if (g.MaChain({GrMa2, GrMa3, GrMa5, GrMa10, GrMa15}, true) && (run3x2 || a4)) return 3;
    if (c2 && (run3 || a4)) return 2;
  }
  // Codes 21 and 22 repeat the conditions of 1 and 2 for a long MACD that is not golden, with the
  // order of the long averages standing in for it.
  const bool is_long = !l_golden && G3Long(g);
  if (is_long && c2 && (run3 || a4)) return 22;
  if (l_golden && c1 && v1) return 1;
  if (is_long && c1 && v1) return 21;
  const bool fall = G3Fall(g);
  if (GradeThree(g.Ma(GrMa30), g.Ma(GrMa60), g.Ma(GrMa120), g.Ma(GrMa200), true) && G3Rising(g, {GrMa30, GrMa60, GrMa120, GrMa200}) >= 2 &&
      fall)
    return 23;
  // i > 2 keeps the look back to bar i - 2 inside the series. One value under 20 in either of the
  // first two RSI lines on these three bars is enough.
  if (i > 2 && c1 && g.MaChain({GrMa10, GrMa15, GrMa20, GrMa30, GrMa60, GrMa120}, true)) {
    bool low_rsi = false;
    for (int b = i - 2; b <= i; ++b)
      low_rsi = low_rsi || s.rsi[0][static_cast<size_t>(b)] < 20 || s.rsi[1][static_cast<size_t>(b)] < 20;
    if (low_rsi) return 11;
  }
  // Four conditions together: the long averages rise in order, the short ones lead, volume leads
  // or has a three-run, and G3Fall has found a preceding drop.
  if (g.MaChain({GrMa30, GrMa60, GrMa120}, true) &&
      ((g.Ma(GrMa1) >= g.Ma(GrMa2) && g.Ma(GrMa1) >= g.Ma(GrMa3) && g.Ma(GrMa1) >= g.Ma(GrMa5)) ||
       (g.Ma(GrMa2) >= g.Ma(GrMa3) && g.Ma(GrMa3) >= g.Ma(GrMa5))) &&
      ((g.Vol(GrVol1) >= g.Vol(GrVol2) && g.Vol(GrVol1) >= g.Vol(GrVol3) && g.Vol(GrVol1) >= g.Vol(GrVol5)) ||
       (g.Vol(GrVol2) >= g.Vol(GrVol3) && g.Vol(GrVol3) >= g.Vol(GrVol5)) || run3) &&
      fall && s_golden)
    return 12;
  // Codes 13 to 15 share falling MA20, MA30 and MA60 with a golden short MACD. They differ in the
  // order of those averages and in the price or volume sign they want.
  const bool falling3 = g.MaDown(GrMa20) && g.MaDown(GrMa30) && g.MaDown(GrMa60);
  if (g.Ma(GrMa20) < g.Ma(GrMa30) && g.Ma(GrMa20) < g.Ma(GrMa60) && falling3 && g.Ma(GrMa1) > g.Ma(GrMa2) && g.Ma(GrMa1) > g.Ma(GrMa3) &&
      g.Ma(GrMa1) > g.Ma(GrMa5) && desc3x2 && s_golden)
    return 13;
  const bool ladder3 = g.Ma(GrMa20) < g.Ma(GrMa30) && g.Ma(GrMa30) < g.Ma(GrMa60) && falling3;
  // Compares with the close two bars back, hence i > 1. Volume averages need only descend here,
  // not rise.
  if (i > 1 && ladder3 && s.close[static_cast<size_t>(i)] > s.close[static_cast<size_t>(i - 2)] && desc3x2 && s_golden)
    return 14;
  if (ladder3 && run6 && s_golden) return 15;
  // The descending volume order must hold on this bar and the one before. i >= 1 makes the second
  // check possible.
  if (G3Desc6(g, 0) && i >= 1 && G3Desc6(g, 1)) {
    int high_at = -1, low_at = -1;
    for (int k = i; k >= i - 4 && k >= 0; --k) {
      if (high_at < 0 || s.high[static_cast<size_t>(k)] > s.high[static_cast<size_t>(high_at)]) high_at = k;
      const int32_t l = s.low[static_cast<size_t>(k)];
      if (l > 0 && (low_at < 0 || l < s.low[static_cast<size_t>(low_at)])) low_at = k;
    }
    int low_rsis = 0;
    // Counts how many of the five RSI lines are under 20 on this bar; two are needed.
    for (int k = 0; k < 5; ++k) low_rsis += s.rsi[static_cast<size_t>(k)][static_cast<size_t>(i)] < 20;
    if (high_at >= 0 && low_at >= 0) {
      const double high = s.high[static_cast<size_t>(high_at)], low = s.low[static_cast<size_t>(low_at)];
      // The low must come after the high, so this is a fall. A high of 1250 and a low of 1000 give
      // 0.25, above the 0.2 used for codes that are not an index.
      if ((high - low) / low > (s.index_code ? 0.08 : 0.2) && low_at > high_at && low_rsis >= 2) return 32;
    }
  }
  // MA1 was below MA20 one bar ago and is above it now; equality on either bar is no cross.
  const bool cross = g.Ma(GrMa1) > g.Ma(GrMa20) && g.Ma(GrMa1, 1) < g.Ma(GrMa20, 1);
  if (cross && (g.MaUp(GrMa20) || g.Ma(GrMa30) < g.Ma(GrMa1)) && G3Rising(g, {GrMa20, GrMa15, GrMa10}) >= 2 && s_golden) return 33;
  // A second way to the same code without a cross: two of four averages rising and a short Dif
  // higher than one bar ago.
  if (g.Ma(GrMa30) < g.Ma(GrMa1) && G3Rising(g, {GrMa20, GrMa15, GrMa10, GrMa30}) >= 2 && g.Dif(true) > g.Dif(true, 1)) return 33;
  return 0;
}

// Combines the bar's own code v with p, the stored value of the bar before. -1 means outside a
// region, 0 inside without a new code, above 0 inside with one. It reads only entries below i of
// `stored`, which must already be final.
int CarryRegion(const TGradeSeries& s, int i, int v, const std::vector<int>& stored) {
  if (i < 1 || static_cast<size_t>(i) >= s.close.size() || stored.size() < static_cast<size_t>(i)) return -1;
  const GradeBar g(s, i);
  const double t_full = s.index_code ? 0.08 : 0.3;
  const int p = stored[static_cast<size_t>(i - 1)];
  const int32_t close = s.close[static_cast<size_t>(i)], prev_close = s.close[static_cast<size_t>(i - 1)];
  // An open region takes over a new code at once, with no further checks.
  if (p >= 0 && v > 0) return v;                           // case 1
  if (p >= 0 && v == 0 && close > prev_close) return 0;  // case 2
  // Case 3.
  if (g.Ma(GrMa1) < g.Ma(GrMa20) && v > 0 && p < 0) return -1;
  // By now the region is either closed, or open without a new code. On a lower close, any of three
  // weak pictures closes it or keeps it closed, even if v is above 0.
  if (close < prev_close) {
    const bool dead_ladder = g.Ma(GrMa200) > g.Ma(GrMa60) && g.Ma(GrMa60) > g.Ma(GrMa30) && g.Ma(GrMa30) > g.Ma(GrMa20) && g.SDead();
    const bool weak = g.Ma(GrMa60) > g.Ma(GrMa30) && g.Ma(GrMa30) > g.Ma(GrMa20) && g.Ma(GrMa20) > g.Ma(GrMa15) &&
                      (g.Ma(GrMa1) < g.Ma(GrMa20) || G3Rising(g, {GrMa20, GrMa15, GrMa10}) < 2);
    const bool all_falling = g.MaDown(GrMa60) && g.MaDown(GrMa30) && g.MaDown(GrMa20) && g.MaDown(GrMa15);
    if (dead_ladder || weak || all_falling) return -1;
  }
  if (v > 0) {  // case 4 (p < 0)
    double t = t_full;
    // With MA60 below MA120 below MA200 a smaller rise already counts: 0.3 becomes 0.15 and 0.08
    // becomes 0.04.
    if (g.Ma(GrMa120) < g.Ma(GrMa200) && g.Ma(GrMa60) < g.Ma(GrMa120)) t /= 2;
    const bool rise = G3RiseAny(s, i, t);
    if (!rise && g.SDead()) {
      // Back past the dead phase to the first golden bar (not counted), then
      // through that golden phase down to the first dead bar (counted).
      int j = i;
      while (j >= 0 && !(s.s_dif[static_cast<size_t>(j)] > s.s_dea[static_cast<size_t>(j)])) --j;
      // Example: golden on bars 30 to 41 and dead from 42 gives j = 41; bars 40 to 30 and the dead
      // bar 29 are counted, 12 in all, which passes the test for more than 9.
      int count = 0, high_at = -1, low_at = -1;
      for (int k = j - 1; j >= 0 && k >= 0; --k) {
        ++count;
        if (high_at < 0 || s.high[static_cast<size_t>(k)] > s.high[static_cast<size_t>(high_at)]) high_at = k;
        if (low_at < 0 || s.low[static_cast<size_t>(k)] < s.low[static_cast<size_t>(low_at)]) low_at = k;
        if (s.s_dif[static_cast<size_t>(k)] < s.s_dea[static_cast<size_t>(k)]) break;
      }
      if (count > 9 && low_at >= 0) {
        const double high = s.high[static_cast<size_t>(high_at)], low = s.low[static_cast<size_t>(low_at)];
        // The golden phase before has already carried the price up by more than the full
        // threshold, so the region does not open.
        if (low > 0 && (high - low) / low > t_full && low_at < high_at) return -1;
      }
      return v;
    }
    if (rise) {
      // After a recent rise, a region that was open within the last five bars may not open again.
      // p is negative here, so a hit lies before bar i - 1.
      for (int b = std::max(i - 5, 0); b < i; ++b)
        if (stored[static_cast<size_t>(b)] >= 0) return -1;
      return g.SDead() ? -1 : v;
    }
    return v;
  }
  if (p >= 0) {  // case 5 (v = 0)
    if (close == prev_close) return 0;
    if (close < prev_close) {
      // A complete descending order from MA120 to MA10, with the 5-bar volume average above the
      // shorter two, closes the region.
      if (g.Ma(GrMa120) > g.Ma(GrMa60) && g.Ma(GrMa60) > g.Ma(GrMa30) && g.Ma(GrMa30) > g.Ma(GrMa20) && g.Ma(GrMa20) > g.Ma(GrMa15) &&
          g.Ma(GrMa15) > g.Ma(GrMa10) && g.Vol(GrVol5) > g.Vol(GrVol3) && g.Vol(GrVol5) > g.Vol(GrVol2))
        return -1;
      // Gap between Dif and Dea of the long MACD. Turning negative closes the region, and so does
      // a negative gap that widens: from -2 to -3 closes it, from -2 to -1 does not.
      const double now = g.Dif(false) - g.Dea(false), before = g.Dif(false, 1) - g.Dea(false, 1);
      if (before >= 0 && now < 0) return -1;
      if (before < 0 && now < before) return -1;
      if (G3RiseAny(s, i, t_full)) return -1;
      return 0;
    }
  }
  return -1;  // case 6 (v = 0, p < 0)
}

std::vector<int> NewClassRegions(const TGradeSeries& s) {
  const int n = static_cast<int>(s.close.size());
  std::vector<int> out(static_cast<size_t>(std::max(n, 0)), -1);
  // `out` is both source and target: bar i is decided from the values already written. One changed
  // value can therefore alter those after it, so a part of the list cannot be recomputed alone.
  for (int i = 1; i < n; ++i) out[static_cast<size_t>(i)] = CarryRegion(s, i, NewClassRegionCode(s, i), out);
  return out;
}

// The lines are stored in the order of the day tables, which the rules rely on when they index by
// position. index_code is not set here; the caller must set it before using rules that read it.
TGradeSeries GradeSeriesOf(const TDayList& bars, const int32_t* ma_days, size_t ma_count, const int32_t* vol_days,
                           size_t vol_count, TMacdDays s, TMacdDays l, bool rsi, bool volume_rounded) {
  TGradeSeries g;
  const size_t n = bars.size();
  TPriceArray prices;
  for (size_t k = 0; k < ma_count; ++k) {
    CalculateCloseMA(bars, ma_days[k], prices);
    g.ma.emplace_back(prices.begin(), prices.end());
  }
  TBargainArray volumes;
  for (size_t k = 0; k < vol_count; ++k) {
    CalculateVolumeMA(bars, vol_days[k], volumes);
    // Rounding to whole numbers makes averages that differ by a fraction equal, and the strict
    // comparisons then fail.
    if (volume_rounded)
      for (double& v : volumes) v = static_cast<double>(std::llround(v));
    g.vol.push_back(volumes);
  }
  std::vector<RDataRecord_ZBZ> macd(n);
  CalculateMACD(bars, s.fast, s.slow, s.average, macd);
  for (const auto& r : macd) {
    g.s_dif.push_back(r.MacdDif);
    g.s_dea.push_back(r.MacdDea);
  }
  // Reuses the buffer, so the short lines must have been copied out before this call.
  CalculateMACD(bars, l.fast, l.slow, l.average, macd);
  for (const auto& r : macd) {
    g.l_dif.push_back(r.MacdDif);
    g.l_dea.push_back(r.MacdDea);
  }
  if (rsi) {
    constexpr int32_t kDays[5] = {3, 5, 6, 7, 8};
    // A line that cannot be computed becomes n zeros, so the rules can index it. When `rsi` is
    // false the lines stay empty and must not be indexed.
    for (size_t k = 0; k < 5; ++k)
      if (!CalculateRSILine(bars, kDays[k], g.rsi[k], false)) g.rsi[k].assign(n, 0);
  }
  for (const auto& b : bars) {
    g.high.push_back(b->base.high);
    g.low.push_back(b->base.low);
    g.close.push_back(b->base.close);
  }
  return g;
}

// ---- the panes ---------------------------------------------------------------------------

TStockGradePane::TStockGradePane(TPaneHost& chart, bool from_zero) : TStockBarMarkPane(chart), from_zero_(from_zero) {}

bool TStockGradePane::IndexCode() const { return IsIndexCodeText(StockCode(), kIndexKindAll); }

// on_parent chooses the form of the mark: the number as text on the parent surface, or otherwise a
// double circle.
void TStockGradePane::DrawMarks(Canvas& c, bool phase, bool on_parent) {
  const TColor color = MarkPhaseColor(kGradeRed, phase);
  const int32_t first = std::max(FirstIndex(), 0);
  const int32_t end = std::min({EndIndex(), DisplayedCount(), static_cast<int32_t>(values_.size())});
  c.SetFontColor(color);
  for (int32_t b = first; b < end; ++b) {
    const int v = values_[static_cast<size_t>(b)];
    // from_zero_ decides whether 0 is a value to show. The region pane sets it, because there 0
    // still means inside a region.
    if (from_zero_ ? v < 0 : v <= 0) continue;
    TBarMark g;
    if (!BarMarkOf(*this, b, g)) continue;
    if (on_parent) {
      c.SetPenColor(color);
      c.TextOut(g.x - 4, g.y_high - g.r - 10, std::to_string(v));
    } else {
      DrawDoubleCircle(c, g.x, g.UpperY(), g.r, color);
    }
  }
}

namespace {

// Copies the MACDs (S into output list 2, L into 3) and the RSIs (list 2).
void GradeOutputs(TStockCalculateEx& pane, const TGradeSeries& s, size_t n) {
  TOutputList& o2 = pane.Output2();
  TOutputList& o3 = pane.Output3();
  for (size_t i = 0; i < n; ++i) {
    if (i < o2.size()) {
      o2[i].MacdDif = s.s_dif[i];
      o2[i].MacdDea = s.s_dea[i];
      // Lines are empty in the panes that compute no RSI, so the output keeps what it had.
      for (size_t k = 0; k < 5; ++k)
        if (!s.rsi[k].empty()) o2[i].Rsi[k] = s.rsi[k][i];
    }
    if (i < o3.size()) {
      o3[i].MacdDif = s.l_dif[i];
      o3[i].MacdDea = s.l_dea[i];
    }
  }
}

}  // namespace

void TStockNewClassSignal::Calculate() {
  // The base calculation runs first, since the results below are added to its output lists.
  TStockGradePane::Calculate();
  std::vector<int>& values = MutableValues();
  // Cleared before the early return, so a missing or empty list leaves no marks from the last run.
  values.clear();
  const TDayList* bars = RuleBars();
  if (bars == nullptr || bars->empty()) return;
  const TGradeSeries s = GradeSeriesOf(*bars, kGrade1Ma.data(), kGrade1Ma.size(), kGrade1Vol.data(),
                                       kGrade1Vol.size(), {8, 13, 3}, {25, 35, 15}, true, true);
  GradeOutputs(*this, s, bars->size());
  // Bar 0 keeps this 0, which the rule also returns for it.
  values.assign(bars->size(), 0);
  for (size_t i = 1; i < bars->size(); ++i) values[i] = NewClassGrade(s, static_cast<int>(i));
}

std::string TStockNewClassSignal::GetTitle() { return FullTitle(" 分级指标"); }

void TStockNewClassSignal_2::Calculate() {
  TStockGradePane::Calculate();
  std::vector<int>& values = MutableValues();
  values.clear();
  const TDayList* bars = RuleBars();
  if (bars == nullptr || bars->empty()) return;
  // Unlike the first grade pane this one computes no RSI and leaves the volume averages unrounded.
  const TGradeSeries s = GradeSeriesOf(*bars, kGrade2Ma.data(), kGrade2Ma.size(), kGrade2Vol.data(),
                                       kGrade2Vol.size(), {7, 13, 3}, {17, 35, 5}, false, false);
  GradeOutputs(*this, s, bars->size());
  values.assign(bars->size(), 0);
  for (size_t i = 1; i < bars->size(); ++i) values[i] = NewClassGrade2(s, static_cast<int>(i));
}

std::string TStockNewClassSignal_2::GetTitle() { return FullTitle(" 分级指标２"); }

TStockNewClassSignal_3::TStockNewClassSignal_3(TPaneHost& chart) : TStockGradePane(chart, true) {
  if (TPaneDrawItems* items = Items()) items->ExRightsMarks.SetVisible(true);
}

void TStockNewClassSignal_3::Calculate() {
  TStockGradePane::Calculate();
  std::vector<int>& values = MutableValues();
  values.clear();
  const TDayList* bars = RuleBars();
  if (bars == nullptr || bars->empty()) return;
  TGradeSeries s = GradeSeriesOf(*bars, kGrade3Ma.data(), kGrade3Ma.size(), kGrade3Vol.data(), kGrade3Vol.size(),
                                 {9, 10, 5}, {31, 34, 7}, true, false);
  // Must come before NewClassRegions, which reads it to choose its thresholds, such as 0.08
  // instead of 0.3.
  s.index_code = IndexCode();
  GradeOutputs(*this, s, bars->size());
  values = NewClassRegions(s);
}

std::string TStockNewClassSignal_3::GetTitle() { return FullTitle(" 澜岳区域指标图"); }

void TStockNewClassSignal_3::DrawPriceBars() {
  if (DisplayedBars() == nullptr) return;
  Canvas& c = ImageCanvas();
  c.SetPenWidth(IndicatorParams().LineBold ? 3 : 1);
  const int32_t first = std::max(FirstIndex(), 0);
  const int32_t end = std::min(EndIndex(), DisplayedCount());
  const std::vector<int>& values = Values();
  for (int32_t b = first; b < end; ++b) {
    // The size test treats bars beyond the stored values as outside, so candles are still drawn
    // when no regions were computed.
    const bool inside = b < static_cast<int32_t>(values.size()) && values[static_cast<size_t>(b)] >= 0;
    DrawCandle(b, b - FirstIndex(), false, inside ? kRegionColumnColor : 0);
  }
  c.SetPenWidth(1);
}

void TStockNewClassSignal_4::Calculate() {
  TStockGradePane::Calculate();
  std::vector<int>& values = MutableValues();
  values.clear();
  const TDayList* bars = RuleBars();
  if (bars == nullptr || bars->empty()) return;
  // No volume table is passed, as NewClassLevel4 reads none; asking for a volume average in that
  // rule would need one here.
  const TGradeSeries s = GradeSeriesOf(*bars, kGrade4Ma.data(), kGrade4Ma.size(), nullptr, 0, {33, 34, 6},
                                       Grade4LongMacd(Period()), false, false);
  GradeOutputs(*this, s, bars->size());
  // Filled with -1, not 0, to match the rule's answer for no level; bar 0 keeps it.
  values.assign(bars->size(), -1);
  for (size_t i = 1; i < bars->size(); ++i) values[i] = NewClassLevel4(s, static_cast<int>(i));
}

std::string TStockNewClassSignal_4::GetTitle() { return FullTitle(" 澜岳级别指标"); }

void InstallGradePanes() {
  TSignalSubsystem s;
  // Pairs each class name with its factory; the factories do not use the second argument.
  s.PaneClasses = {
      {"TStockNewClassSignal",
       [](TPaneHost& chart, int) -> std::unique_ptr<TStockCalculate> { return std::make_unique<TStockNewClassSignal>(chart); }},
      {"TStockNewClassSignal_2",
       [](TPaneHost& chart, int) -> std::unique_ptr<TStockCalculate> {
         return std::make_unique<TStockNewClassSignal_2>(chart);
       }},
      {"TStockNewClassSignal_3",
       [](TPaneHost& chart, int) -> std::unique_ptr<TStockCalculate> {
         return std::make_unique<TStockNewClassSignal_3>(chart);
       }},
      {"TStockNewClassSignal_4",
       [](TPaneHost& chart, int) -> std::unique_ptr<TStockCalculate> {
         return std::make_unique<TStockNewClassSignal_4>(chart);
       }},
  };
  InstallSignalSubsystem(std::move(s));
}

}  // namespace qa
