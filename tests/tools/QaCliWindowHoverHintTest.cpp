// Hints that open where the mouse rests, through the program's own path:
// `qa-cli window main` logs in to the quote test server, a stock is typed and
// Enter shows its intraday chart with the served highs and lows of the day
// drawn as pictures on the price line. Resting the mouse on one opens the
// view's hint box naming the served levels of that minute; resting it on the
// empty chart opens none.
#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "quote/outside/DywqDll.h"
#include "tests/support/OverlayScript.h"
#include "tests/tools/ChartWindowFixture.h"

namespace qa::test {
namespace {

class QaCliWindowHoverHintTest : public ChartWindowFixture {
 protected:
  OverlayScript overlays_{server_, market_, OverlayScript::Options{}};
};

struct HoverMark {
  int index = -1;
  std::string code;
  int32_t time = 0;
  DumpRect place;
};

std::vector<HoverMark> MarksOf(const WindowDump& d) {
  std::vector<HoverMark> marks;
  for (const std::string& line : cli::Lines(d.out)) {
    HoverMark m;
    char code[32] = {};
    if (std::sscanf(line.c_str(), "mark %d %31s %d", &m.index, code, &m.time) != 3) continue;
    m.code = code;
    const auto it = d.places.find("mark/" + std::to_string(m.index));
    if (it == d.places.end()) continue;
    m.place = it->second;
    marks.push_back(m);
  }
  return marks;
}

std::string HintViewLine(const std::string& out) {
  for (const std::string& line : cli::Lines(out)) {
    if (line.rfind("hint-view ", 0) == 0) return line;
  }
  return {};
}

TEST_F(QaCliWindowHoverHintTest, RestingOnAServedHighOrLowShowsItsLevels) {
  const WindowDump first = Window({"--keys", "Enter"});
  const std::vector<HoverMark> marks = MarksOf(first);
  // The served intraday highs and lows of the stock on the market date.
  const std::vector<OverlayScript::HighLow> served = overlays_.HighsLows(kCode, market_.MarketDate());
  ASSERT_FALSE(served.empty());
  const HoverMark* mark = nullptr;
  std::vector<std::string> letters;
  for (const HoverMark& m : marks) {
    if (m.code != "HIGH" && m.code != "LOW") continue;
    letters.clear();
    for (const OverlayScript::HighLow& p : served) {
      if (p.time == m.time && p.high == (m.code == "HIGH")) letters.push_back(IndexToLetterCode(p.value));
    }
    if (!letters.empty()) {
      mark = &m;
      break;
    }
  }
  ASSERT_NE(mark, nullptr) << first.out;
  const int x = (mark->place.left + mark->place.right) / 2;
  const int y = (mark->place.top + mark->place.bottom) / 2;

  const WindowDump rested = Window({"--keys", "Enter", "--hover", std::to_string(x) + "," + std::to_string(y)});
  const std::string hint = HintViewLine(rested.out);
  ASSERT_FALSE(hint.empty()) << rested.out;
  // One "【periods】LEVEL..." entry per served level of that minute.
  for (const std::string& letter : letters) EXPECT_NE(hint.find("】" + letter), std::string::npos) << hint << " " << letter;
  // The box opens at the resting point's column, inside the window.
  int l = 0, t = 0, r = 0, b = 0;
  ASSERT_EQ(std::sscanf(hint.c_str(), "hint-view %d %d %d %d", &l, &t, &r, &b), 4) << hint;
  EXPECT_GT(r, l);
  EXPECT_GT(b, t);
  EXPECT_GE(t, 0);
  EXPECT_LE(r, rested.picture.Width());
  EXPECT_LE(b, rested.picture.Height());
  EXPECT_LT(std::min(std::abs(l - x), std::abs(r - x)), 40) << hint << " at " << x;

  // Resting on the chart's empty top-left corner opens nothing.
  const auto chart = first.places.find("minute");
  ASSERT_NE(chart, first.places.end());
  const WindowDump empty = Window({"--keys", "Enter", "--hover",
                                   std::to_string(chart->second.left + 3) + "," + std::to_string(chart->second.top + 3)});
  EXPECT_EQ(HintViewLine(empty.out), "") << empty.out;
}

// The box opens at the resting point, whatever bars sit above the chart: its
// top just below the point, or (the view's rule where the owner has room
// above) its bottom just above it. The tool bars shown at the start hide
// once the mouse rests on the chart, after the box opened: the view's owner
// moves up by their height, and the box stays at the point.
TEST_F(QaCliWindowHoverHintTest, HintBoxOpensJustBelowTheRestingPoint) {
  const WindowDump first = Window({"--keys", "Enter"});
  const HoverMark* mark = nullptr;
  const std::vector<HoverMark> marks = MarksOf(first);
  for (const HoverMark& m : marks) {
    if (m.code == "HIGH" || m.code == "LOW") {
      mark = &m;
      break;
    }
  }
  ASSERT_NE(mark, nullptr) << first.out;
  const int x = (mark->place.left + mark->place.right) / 2;
  const int y = (mark->place.top + mark->place.bottom) / 2;
  const WindowDump rested = Window({"--keys", "Enter", "--hover", std::to_string(x) + "," + std::to_string(y)});
  const std::string hint = HintViewLine(rested.out);
  int l = 0, t = 0, r = 0, b = 0;
  ASSERT_EQ(std::sscanf(hint.c_str(), "hint-view %d %d %d %d", &l, &t, &r, &b), 4) << rested.out;
  const bool below = t >= y && t <= y + 24;
  const bool above = b <= y && b >= y - 24;
  EXPECT_TRUE(below || above) << hint << " at " << x << "," << y;
}

}  // namespace
}  // namespace qa::test
