/*
 * Tests each bar of a stock against an ordered table of turning-point rules over short RSI lines
 * and close averages, and draws the marks on the candles. Calculate turns the bar list into a
 * TPointSeries, has PointCodeOf walk the table for the pane's side and stores one code per bar.
 * DrawMarks takes the codes from that store and tests no rule again, so Calculate has to run
 * first. The rules see a bar through PointBar, which looks back from the current index.
 */
#include "signals/PointPanes.h"

#include <algorithm>
#include <memory>
#include <span>

#include "chart/CreateStockCalculate.h"
#include "chart/SignalSubsystem.h"
#include "core/settings/LevelSignalShow.h"
#include "platform/gfx/Canvas.h"
#include "signals/MarkGeometry.h"

namespace qa {
namespace {

constexpr TColor kPointRed = 255;
// Three is the deepest look-back that a rule makes without its own index check: PointTurn reads
// bar i - 3, which for i = 3 is bar 0.
constexpr int kPointMinIndex = 3;  // bars 0..2 are never examined

// Positions in TPointSeries::rsi and ::ma.
enum PointRsi { PtR3 = 0, PtR5, PtR6, PtR7, PtR8 };
// The order has to follow kPointMaDays, since PointSeriesOf fills ma by position: PtMa30 is 5 and
// kPointMaDays[5] is 30.
enum PointMa { PtMa1 = 0, PtMa3, PtMa5, PtMa10, PtMa20, PtMa30, PtMa60, PtMa120, PtMa250, PtMa360, PtMa480, PtMa720, PtMa1000 };

// The values of bar i and the bars before it.
class PointBar {
 public:
  // Keeps a reference, so the series must outlive the object. The accessors check no bounds: a
  // back above i would wrap to a huge index.
  PointBar(const TPointSeries& s, int i) : s_(s), i_(i) {}
  // RSI k on bar i - back.
  double R(int k, int back = 0) const { return s_.rsi[k][static_cast<size_t>(i_ - back)]; }
  double Ma(int k, int back = 0) const { return s_.ma[k][static_cast<size_t>(i_ - back)]; }
  int32_t Close(int back = 0) const { return s_.close[static_cast<size_t>(i_ - back)]; }
  // How many of the five RSIs are higher than on the bar before.
  int Up() const {
    int n = 0;
    for (int k = 0; k < 5; ++k) n += R(k) > R(k, 1);
    return n;
  }
  bool AllBelow(double v) const {
    for (int k = 0; k < 5; ++k)
      if (!(R(k) < v)) return false;
    return true;
  }
  bool AllAtMost(double v) const {
    for (int k = 0; k < 5; ++k)
      if (!(R(k) <= v)) return false;
    return true;
  }
  // Strictly descending chain of RSIs / averages.
  bool RDesc(std::initializer_list<int> at, int back = 0) const {
    const int* p = at.begin();
    for (size_t j = 0; j + 1 < at.size(); ++j)
      if (!(R(p[j], back) > R(p[j + 1], back))) return false;
    return true;
  }
  bool MaDesc(std::initializer_list<int> at) const {
    const int* p = at.begin();
    for (size_t j = 0; j + 1 < at.size(); ++j)
      if (!(Ma(p[j]) > Ma(p[j + 1]))) return false;
    return true;
  }
  bool MaAsc(std::initializer_list<int> at) const {
    const int* p = at.begin();
    for (size_t j = 0; j + 1 < at.size(); ++j)
      if (!(Ma(p[j]) < Ma(p[j + 1]))) return false;
    return true;
  }
  // The highest (or lowest) close of bars i - 6 .. i.
  int32_t CloseOfSeven(bool highest) const {
    int32_t v = Close();
    // Near the start of the list the window shrinks to the bars there are. The rules that use it
    // also ask for an index above 5, so they compare seven full closes.
    for (int b = 1; b <= 6 && i_ - b >= 0; ++b) v = highest ? std::max(v, Close(b)) : std::min(v, Close(b));
    return v;
  }
  int Index() const { return i_; }

 private:
  const TPointSeries& s_;
  int i_;
};

// 12A..12D: b turning up one bar after a.
bool PointTurn(const PointBar& p, int a, int b) {
  // Line a has its low two bars back and line b one bar back, and both are under 60 now. With a =
  // 30, 20, 35, 40 and b = 25, 22, 28 up to this bar, the lows are 20 and 22 and the test holds. A
  // level bar before the low is accepted, a level bar after it is not.
  return p.R(b, 1) < p.R(b) && p.R(b, 1) <= p.R(b, 2) && p.R(a, 2) < p.R(a, 1) && p.R(a, 2) <= p.R(a, 3) &&
         p.R(a) < 60 && p.R(b) < 60;
}

// One row of a rule table. The lambdas capture nothing, so they convert to plain function
// pointers. The entry is a zero-based position in the selection table.
struct PointRule {
  const char* code;
  int entry;  // -1: always tested
  bool (*holds)(const PointBar&);
};

// Row order decides which code wins, because a later match replaces an earlier one. The letters
// come first, so an enabled number that holds hides them: a bar meeting A has RSI6 below 20 and
// RSI8 below RSI7, which is rule 15, so A can show only while entry 14 is clear.
const PointRule kLowRules[] = {
    {"A", -1,
     [](const PointBar& p) {
       return p.R(PtR3) < p.R(PtR5) && p.R(PtR3) < p.R(PtR6) && p.R(PtR3) < p.R(PtR7) && p.R(PtR3) < p.R(PtR8) && p.AllBelow(20) &&
              p.R(PtR8) < p.R(PtR7) && p.R(PtR6) < p.R(PtR5);
     }},
    {"C", -1,
     [](const PointBar& p) {
       return p.R(PtR3) == 0 && p.R(PtR5) == 0 && p.R(PtR6) < 20 && p.R(PtR7) < 20 && p.R(PtR8) < 20 && p.RDesc({PtR6, PtR7, PtR8});
     }},
    {"D", -1, [](const PointBar& p) { return p.R(PtR3) < 20 && p.RDesc({PtR5, PtR6, PtR7, PtR8, PtR3}) && p.Up() > 1; }},
    {"F", -1, [](const PointBar& p) { return p.RDesc({PtR5, PtR6, PtR7, PtR8, PtR3}) && p.AllBelow(20) && p.Up() > 0; }},
    {"E", -1,
     [](const PointBar& p) {
       return p.R(PtR3) == 0 && p.R(PtR5) == 0 && p.R(PtR5) < 25 && p.R(PtR6) < 25 && p.R(PtR7) < 25 && p.R(PtR8) < 25 &&
              p.R(PtR8) < p.R(PtR7) && p.R(PtR7, 1) < p.R(PtR7) && p.R(PtR8, 1) < p.R(PtR8);
     }},
    {"G", -1,
     [](const PointBar& p) { return p.R(PtR3) <= 20 && p.R(PtR8) < 50 && p.RDesc({PtR5, PtR6, PtR7, PtR8, PtR3}) && p.Up() > 1; }},
    {"H", -1, [](const PointBar& p) { return p.RDesc({PtR3, PtR5, PtR6, PtR7, PtR8}) && p.AllAtMost(20) && p.Up() > 2; }},
    {"1", 0, [](const PointBar& p) { return p.R(PtR3) == 0 && p.R(PtR6) < p.R(PtR5) && p.R(PtR6) < p.R(PtR6, 1); }},
    {"2", 1, [](const PointBar& p) { return p.R(PtR3) == 0 && p.RDesc({PtR5, PtR6, PtR7}) && p.R(PtR7) < 20; }},
    {"3", 2, [](const PointBar& p) { return p.R(PtR3) == 0 && p.R(PtR8) < p.R(PtR7) && p.R(PtR8) < p.R(PtR8, 1); }},
    {"4", 3,
     [](const PointBar& p) { return p.R(PtR3) == 0 && p.R(PtR5) == 0 && p.R(PtR7) < p.R(PtR6) && p.R(PtR7) < p.R(PtR7, 1); }},
    {"5", 4,
     [](const PointBar& p) { return p.R(PtR3) == 0 && p.R(PtR5) == 0 && p.R(PtR8) < p.R(PtR7) && p.R(PtR8) < p.R(PtR8, 1); }},
    {"6", 5, [](const PointBar& p) { return p.R(PtR3) <= 20 && p.R(PtR6) <= p.R(PtR5) && p.R(PtR5, 1) < p.R(PtR5); }},
    {"7", 6,
     [](const PointBar& p) {
       return p.R(PtR5) < 80 && p.R(PtR6) < 80 && p.R(PtR7) < 80 && p.R(PtR8) < 80 && p.R(PtR6) < p.R(PtR5) && p.R(PtR8) < p.R(PtR7);
     }},
    {"8", 7,
     [](const PointBar& p) {
       return p.R(PtR5) < p.R(PtR3) && p.R(PtR5) < 20 && p.R(PtR5) < p.R(PtR5, 1) && p.R(PtR8) < p.R(PtR7);
     }},
    {"9", 8, [](const PointBar& p) { return p.R(PtR5) < p.R(PtR3) && p.R(PtR5) < 20 && p.R(PtR5) < p.R(PtR5, 1); }},
    {"10", 9, [](const PointBar& p) { return p.R(PtR6) < p.R(PtR5) && p.R(PtR6) < 20 && p.R(PtR6, 1) > 20; }},
    {"11", 10, [](const PointBar& p) { return p.R(PtR7) < p.R(PtR6) && p.R(PtR7) < 20 && p.R(PtR7) < p.R(PtR7, 1); }},
    {"12A", 11, [](const PointBar& p) { return PointTurn(p, PtR3, PtR5); }},
    {"12B", 11, [](const PointBar& p) { return PointTurn(p, PtR5, PtR6); }},
    {"12C", 11, [](const PointBar& p) { return PointTurn(p, PtR6, PtR7); }},
    {"12D", 11, [](const PointBar& p) { return PointTurn(p, PtR7, PtR8); }},
    {"14", 13,
     [](const PointBar& p) {
       return p.RDesc({PtR5, PtR6, PtR7}) &&
              (p.R(PtR5, 2) == 0 || p.R(PtR5, 1) == 0 || p.R(PtR6, 2) == 0 || p.R(PtR6, 1) == 0);
     }},
    {"15", 14, [](const PointBar& p) { return p.R(PtR6) < 20 && p.R(PtR8) < p.R(PtR7); }},
    {"16", 15, [](const PointBar& p) { return p.RDesc({PtR6, PtR7, PtR8}) && p.R(PtR8) < 30; }},
    {"17", 16,
     [](const PointBar& p) {
       return p.R(PtR3) == 0 && p.R(PtR5) < 20 && p.R(PtR6) < 20 && p.R(PtR7) < 20 && p.R(PtR8) < 20 && p.R(PtR7) < p.R(PtR6);
     }},
    {"22", 21,
     [](const PointBar& p) {
       // RSI5 has its low one bar back, below an RSI3 that had already risen, while RSI6 is still
       // falling. RSI3 at 10, 30 on the two bars before, RSI5 at 28, 25, 35 and RSI6 at 33, 31 up
       // to this bar meet it.
       return p.R(PtR6) < p.R(PtR5) && p.R(PtR6) < p.R(PtR6, 1) && p.R(PtR5, 1) < p.R(PtR5) && p.R(PtR3, 2) < p.R(PtR3, 1) &&
              p.R(PtR5, 1) < p.R(PtR5, 2) && p.R(PtR5, 1) < p.R(PtR3, 1);
     }},
    {"23", 22,
     [](const PointBar& p) {
       if (p.Index() <= 5) return false;
       const int32_t c = p.CloseOfSeven(true);
       // The drop is measured from the highest of the seven closes: 10000 down to 7000 gives 3000
       // / 10000 = 0.3, which still counts. The test c > 0 has to stand before the division, and
       // the cast prevents an integer quotient of 0.
       return p.MaDesc({PtMa10, PtMa20, PtMa30, PtMa60, PtMa120, PtMa250, PtMa360}) && p.R(PtR7) == 0 && c > 0 &&
              static_cast<double>(c - p.Close()) / c >= 0.3;
     }},
    {"24", 23,
     [](const PointBar& p) {
       return p.MaDesc({PtMa20, PtMa30, PtMa60}) && p.Ma(PtMa20) > p.Ma(PtMa20, 1) && p.Ma(PtMa30) > p.Ma(PtMa30, 1) &&
              p.Ma(PtMa60) > p.Ma(PtMa60, 1) && p.R(PtR7) == 0;
     }},
    {"25", 24, [](const PointBar& p) { return p.R(PtR3) < p.R(PtR5) && p.R(PtR5) < p.R(PtR8) && p.RDesc({PtR6, PtR7, PtR8}) && p.R(PtR3) == 0; }},
    {"27", 26,
     [](const PointBar& p) { return p.MaDesc({PtMa30, PtMa60, PtMa120, PtMa250, PtMa360, PtMa480, PtMa720}) && p.R(PtR7) == 0; }},
};

// (close - L) / L > 0.2 with L the lowest close of the last seven bars.
bool PointRoseFromLow(const PointBar& p) {
  const int32_t l = p.CloseOfSeven(false);
  // Exactly 20 percent is not enough: from a low of 10000 a close of 12000 gives 0.2 and fails,
  // while 12001 passes. The l > 0 test comes first because it guards the division.
  return l > 0 && static_cast<double>(p.Close() - l) / l > 0.2;
}

const PointRule kHighRules[] = {
    {"1", 0, [](const PointBar& p) { return p.R(PtR6) > p.R(PtR5) && p.R(PtR8) > p.R(PtR7); }},
    {"2", 1,
     [](const PointBar& p) {
       return p.R(PtR3) == 100 && p.RDesc({PtR7, PtR6, PtR5}) && p.R(PtR6) > p.R(PtR7, 1) && p.R(PtR5) > p.R(PtR7, 1);
     }},
    {"3", 2,
     [](const PointBar& p) {
       return p.R(PtR3) == 100 && p.RDesc({PtR8, PtR7, PtR6}) && p.R(PtR8, 1) < p.R(PtR7, 1) && p.R(PtR8, 1) < p.R(PtR6, 1) &&
              p.R(PtR8, 1) < p.R(PtR5, 1);
     }},
    {"4", 3, [](const PointBar& p) { return p.R(PtR3) < 100 && p.R(PtR8) < 80 && p.RDesc({PtR8, PtR7, PtR6}); }},
    {"5", 4, [](const PointBar& p) { return p.RDesc({PtR6, PtR5, PtR3}) && p.R(PtR8) > p.R(PtR7); }},
    {"6", 5,
     [](const PointBar& p) { return p.R(PtR3) == 100 && p.R(PtR5) == 100 && p.R(PtR8) > p.R(PtR7) && p.R(PtR7) < p.R(PtR5); }},
    {"7", 6,
     [](const PointBar& p) {
       if (p.Index() <= 5) return false;
       for (int k : {PtR3, PtR5, PtR6, PtR7})
         if (p.R(k, 1) != 100 || !(p.R(k) < p.R(k, 1))) return false;
       return p.R(PtR8) > p.R(PtR8, 1) && p.RDesc({PtR8, PtR7, PtR6, PtR5, PtR3}) && PointRoseFromLow(p);
     }},
    {"8", 7,
     [](const PointBar& p) {
       return p.Index() > 5 && p.R(PtR3) == 100 && p.RDesc({PtR3, PtR8, PtR7, PtR6, PtR5}) && PointRoseFromLow(p);
     }},
    {"9", 8,
     [](const PointBar& p) {
       return p.R(PtR3) == 100 && p.R(PtR5) == 100 && p.R(PtR6) == 100 && p.R(PtR8) > p.R(PtR7) &&
              ((p.R(PtR8) < p.R(PtR8, 1) && p.R(PtR7) < p.R(PtR7, 1)) || (p.R(PtR8) > p.R(PtR8, 1) && p.R(PtR7) > p.R(PtR7, 1)));
     }},
    {"10", 9,
     [](const PointBar& p) {
       return p.R(PtR3) == 100 && p.R(PtR5) == 100 && p.RDesc({PtR8, PtR7, PtR6}) && p.R(PtR8, 1) < p.R(PtR7, 1) &&
              p.R(PtR8, 1) < p.R(PtR6, 1);
     }},
    {"11", 10,
     [](const PointBar& p) {
       if (p.Index() <= 4 || p.R(PtR3) != 100 || !p.RDesc({PtR8, PtR7, PtR6, PtR5})) return false;
       bool r3 = false, r5 = false, r6 = false;
       // Each of the three lines needs its own 100 within the five bars before, and these may fall
       // on different bars. The current bar is not counted.
       for (int b = 1; b <= 5; ++b) {
         r3 = r3 || p.R(PtR3, b) == 100;
         r5 = r5 || p.R(PtR5, b) == 100;
         r6 = r6 || p.R(PtR6, b) == 100;
       }
       return r3 && r5 && r6;
     }},
    {"12", 11,
     [](const PointBar& p) { return p.MaAsc({PtMa30, PtMa60, PtMa120, PtMa250}) && p.R(PtR3) < 100 && p.RDesc({PtR3, PtR8, PtR7, PtR6}); }},
    {"13", 12, [](const PointBar& p) { return p.MaAsc({PtMa30, PtMa60, PtMa120, PtMa250}) && p.R(PtR7) == 100; }},
    {"13B", -1,
     [](const PointBar& p) {
       // RSI3 and RSI5 drop from 100 while RSI6 still climbs, for example 100 to 60, 100 to 75 and
       // 80 to 85.
       return p.R(PtR3, 1) == 100 && p.R(PtR5, 1) == 100 && p.R(PtR3) < p.R(PtR3, 1) && p.R(PtR5) < p.R(PtR5, 1) &&
              p.R(PtR6, 1) < p.R(PtR6) && p.R(PtR3) < p.R(PtR5) && p.R(PtR5) < p.R(PtR6);
     }},
    {"14", 13,
     [](const PointBar& p) {
       // RSI3 turned down one bar back and RSI5 turns down now, while RSI6 rises above RSI5. RSI3
       // at 90, 70 on the two bars before, RSI5 at 75, 80, 72 and RSI6 at 74, 78 up to this bar
       // meet it.
       return p.R(PtR3, 1) < p.R(PtR5, 1) && p.R(PtR3, 1) < p.R(PtR3, 2) && p.R(PtR5, 2) < p.R(PtR5, 1) && p.R(PtR5) < p.R(PtR6) &&
              p.R(PtR6, 1) < p.R(PtR6) && p.R(PtR5) < p.R(PtR5, 1);
     }},
    {"15", 14,
     [](const PointBar& p) {
       // The rule above without its RSI3 conditions. Any bar that meets 14 meets 15 as well, so 14
       // shows only while entry 14 is clear.
       return p.R(PtR5) < p.R(PtR6) && p.R(PtR6, 1) < p.R(PtR6) && p.R(PtR5) < p.R(PtR5, 1) && p.R(PtR5, 2) < p.R(PtR5, 1);
     }},
    {"16", 15,
     [](const PointBar& p) {
       for (int k = 0; k < 5; ++k)
         if (!(p.R(k) >= 70)) return false;
       return p.R(PtR6) < p.R(PtR7) && p.R(PtR7, 1) < p.R(PtR7) && p.R(PtR6) < p.R(PtR6, 1) && p.R(PtR6, 2) < p.R(PtR6, 1);
     }},
    {"17", 16,
     [](const PointBar& p) {
       // RSI8 goes from below the other four to above RSI5, RSI6 and RSI7 in one bar. Those three
       // may be equal now, and RSI3 only has to be above 0.
       return p.R(PtR8) > p.R(PtR7) && p.R(PtR7) >= p.R(PtR6) && p.R(PtR6) >= p.R(PtR5) && p.R(PtR3) > 0 &&
              p.R(PtR8, 1) < p.R(PtR7, 1) && p.R(PtR8, 1) < p.R(PtR6, 1) && p.R(PtR8, 1) < p.R(PtR5, 1) &&
              p.R(PtR8, 1) < p.R(PtR3, 1);
     }},
    {"18", 17,
     [](const PointBar& p) {
       for (int k = 0; k < 5; ++k)
         if (!(p.R(k) > 80)) return false;
       return p.R(PtR8) > p.R(PtR7) && p.R(PtR6) > p.R(PtR5) && p.R(PtR3) == 100 && p.R(PtR6, 1) < p.R(PtR5, 1);
     }},
    {"19", 18,
     [](const PointBar& p) { return p.R(PtR7) == 100 && !p.MaDesc({PtMa10, PtMa20, PtMa30, PtMa60, PtMa120, PtMa250, PtMa360}); }},
    {"20", 19,
     [](const PointBar& p) {
       // Looser than 3 and 10: a bar that meets either of them meets this rule too, so with entry
       // 19 set their codes give way to 20 or a later one.
       return p.RDesc({PtR8, PtR7, PtR6}) && p.R(PtR3) == 100 && p.R(PtR8, 1) < p.R(PtR7, 1) && p.R(PtR8, 1) < p.R(PtR6, 1);
     }},
    {"21", 20, [](const PointBar& p) { return p.R(PtR3) == 100 && p.Ma(PtMa1) < p.Ma(PtMa20) && p.Ma(PtMa1) < p.Ma(PtMa30); }},
    {"22", 21,
     [](const PointBar& p) {
       return p.RDesc({PtR3, PtR8, PtR7, PtR6}) && p.R(PtR3, 1) < p.R(PtR8, 1) && p.R(PtR3, 1) < p.R(PtR7, 1) &&
              p.R(PtR3, 1) < p.R(PtR6, 1);
     }},
};

template <size_t N>
std::string PointCodeOf(const PointRule (&rules)[N], const TPointSeries& s, int i, const uint8_t* table) {
  if (i < kPointMinIndex || static_cast<size_t>(i) >= s.close.size()) return {};
  const PointBar p(s, i);
  std::string code;
  for (const PointRule& r : rules) {
    // A null table switches off the numbered rules and leaves those with a negative entry.
    if (r.entry >= 0 && (table == nullptr || table[r.entry] == 0)) continue;
    if (r.holds(p)) code = r.code;
  }
  return code;
}

}  // namespace

TPointSeries PointSeriesOf(const TDayList& bars) {
  TPointSeries s;
  const size_t n = bars.size();
  constexpr int32_t kRsiDays[5] = {3, 5, 6, 7, 8};
  for (int k = 0; k < 5; ++k) {
    // A line that cannot be computed becomes zeros of full length, so the rules can still index
    // each bar.
    if (!CalculateRSILine(bars, kRsiDays[k], s.rsi[static_cast<size_t>(k)], false))
      s.rsi[static_cast<size_t>(k)].assign(n, 0);
  }
  for (size_t k = 0; k < kPointMaDays.size(); ++k) CalculateCloseMA(bars, kPointMaDays[k], s.ma[k]);
  s.close.resize(n);
  for (size_t i = 0; i < n; ++i) s.close[i] = bars[i]->base.close;
  return s;
}

std::string LowPointCode(const TPointSeries& s, int i, const uint8_t* table) {
  return PointCodeOf(kLowRules, s, i, table);
}

std::string HighPointCode(const TPointSeries& s, int i, const uint8_t* table) {
  return PointCodeOf(kHighRules, s, i, table);
}

// ---- the panes ---------------------------------------------------------------------------

TStockPointSignal::TStockPointSignal(TPaneHost& chart, bool high) : TStockBarMarkPane(chart), high_(high) {
  SetUsesExtraOutput(false);
}

void TStockPointSignal::Calculate() {
  TStockBarMarkPane::Calculate();
  // Cleared before the early return, so that a missing or empty list leaves DrawMarks no codes
  // from the previous run.
  codes_.clear();
  const TDayList* bars = RuleBars();
  if (bars == nullptr || bars->empty()) return;
  const size_t n = bars->size();
  const TPointSeries s = PointSeriesOf(*bars);
  TOutputList& o1 = Output1();
  // Grown but not shrunk here: the list may hold more than n entries, which is why the KDJ span
  // below is cut to n.
  if (o1.size() < n) o1.resize(n);
  for (size_t i = 0; i < n; ++i)
    for (int k = 0; k < 5; ++k) o1[i].Rsi[k] = s.rsi[static_cast<size_t>(k)][i];
  if (!high_) CalculateKDJ(*bars, 9, 3, 3, std::span<RDataRecord_ZBZ>(o1.data(), n), 1);
  // Selection 1 belongs to the high points and 2 to the low points. The flags are read here, so a
  // changed selection shows only after the next Calculate.
  const uint8_t* table = LevelSignalShowFlags(high_ ? 1 : 2).data();
  codes_.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const int b = static_cast<int>(i);
    codes_[i] = high_ ? HighPointCode(s, b, table) : LowPointCode(s, b, table);
  }
}

void TStockPointSignal::DrawMarks(Canvas& c, bool phase, bool on_parent) {
  const TColor color = MarkPhaseColor(kPointRed, phase);
  const int32_t first = std::max(FirstIndex(), 0);
  // The codes can be empty or fewer than the displayed bars, so their number also bounds the loop.
  const int32_t end = std::min({EndIndex(), DisplayedCount(), static_cast<int32_t>(codes_.size())});
  c.SetPenColor(color);
  c.SetFontColor(color);
  c.SetBrushStyle(BrushStyle::kClear);
  for (int32_t b = first; b < end; ++b) {
    const std::string& code = codes_[static_cast<size_t>(b)];
    if (code.empty()) continue;
    TBarMark g;
    if (!BarMarkOf(*this, b, g)) continue;
    if (on_parent) {
      c.TextOut(g.x - 4, high_ ? g.y_high - g.r - 15 : g.y_low + 5, code);
    } else {
      // Two outlines one pixel apart give a thicker ring. With x = 100, r = 4, the high at 50 and
      // the low at 90, the outer box is 96, 31, 104, 95 and the inner one 97, 32, 103, 94.
      c.Ellipse(TRect{g.x - g.r, g.y_high - g.r - 15, g.x + g.r, g.y_low + 5});
      c.Ellipse(TRect{g.x - g.r + 1, g.y_high - g.r - 14, g.x + g.r - 1, g.y_low + 4});
    }
  }
}

std::string TStockHighLowSignal::GetTitle() { return FullTitle(" 低点指标"); }

std::string TStockHighSignal::GetTitle() { return FullTitle(" 高点指标"); }

void InstallPointPanes() {
  TSignalSubsystem s;
  s.PaneClasses = {
      {"TStockHighLowSignal",
       [](TPaneHost& chart, int) -> std::unique_ptr<TStockCalculate> { return std::make_unique<TStockHighLowSignal>(chart); }},
      {"TStockHighSignal",
       [](TPaneHost& chart, int) -> std::unique_ptr<TStockCalculate> { return std::make_unique<TStockHighSignal>(chart); }},
  };
  InstallSignalSubsystem(std::move(s));
}

}  // namespace qa
