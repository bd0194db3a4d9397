// Windows and views that must not cover their own controls, looked at
// through the program's own path: `qa-cli window main` logs in to the quote
// test server and the user's steps open the window; its "place" lines (and
// "textbox" lines: each text's whole extent) are held against each other.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/ChartWindowFixture.h"
#include "tests/tools/PaneProbe.h"

namespace qa::test {
// The helpers in a namespace of this file's own (the tests compile in unity
// batches).
namespace window_layout {
namespace {

bool Overlap(const DumpRect& a, const DumpRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool Inside(const DumpRect& inner, const DumpRect& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

std::string Text(const DumpRect& r) {
  std::ostringstream s;
  s << r.left << ' ' << r.top << ' ' << r.right << ' ' << r.bottom;
  return s.str();
}

// The "textbox L T R B STRING" lines of a --boxes dump, moved by (dx, dy).
std::vector<std::pair<DumpRect, std::string>> TextBoxes(const std::string& out, int dx = 0, int dy = 0) {
  std::vector<std::pair<DumpRect, std::string>> boxes;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    DumpRect r;
    int used = 0;
    if (std::sscanf(line.c_str(), "textbox %d %d %d %d %n", &r.left, &r.top, &r.right, &r.bottom, &used) >= 4 &&
        used > 0) {
      r.left -= dx, r.right -= dx, r.top -= dy, r.bottom -= dy;
      boxes.emplace_back(r, line.substr(static_cast<size_t>(used)));
    }
  }
  return boxes;
}

class QaCliWindowLayoutTest : public ChartWindowFixture {};

// The result windows with the date page "历史跟踪": every control of the
// page and of the button panel beside it lies in the window, inside its own
// panel, off every other one, and its caption is not cut.
TEST_F(QaCliWindowLayoutTest, HistoryPagesLeaveTheButtonPanelUncovered) {
  struct Case {
    const char* menu;
    const char* window;
    std::vector<std::string> page;     // on the page "历史跟踪"
    std::vector<std::string> buttons;  // in the button panel
  } cases[] = {
      {"工具(T)/分时图高低点信号",
       "FrmGDD_FST",
       {"rbDate", "rbNew", "rbWeek1", "dtpDate", "btnHistory", "chkAutoQuery"},
       {"chkZDZQ", "btnExportList", "btClose"}},
      {"工具(T)/澜岳荐股/智能马",
       "FrmDYWQ_ZB_SY",
       {"rbDate", "rbNew", "rbWeek1", "rbMonth1", "rbMonth3", "rbYear1", "dtpDate", "btnHistory", "chkAutoQuery"},
       {"btnHFMR", "btnXSZQSZ", "btnExportList", "btClose", "btnSPJJ"}},
  };
  type_code_ = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.menu);
    const WindowDump d = Window({"--menu", c.menu, "--boxes"});
    ASSERT_NE(d.out.find(std::string("window ") + c.window + " "), std::string::npos) << d.out;
    ASSERT_EQ(d.places.count("window"), 1u) << d.out;
    const DumpRect at = d.places.at("window");
    // Places are the window's own; texts are the picture's.
    const DumpRect window{0, 0, at.right - at.left, at.bottom - at.top};
    auto place = [&](const std::string& name) {
      const auto it = d.places.find("control/" + name);
      EXPECT_NE(it, d.places.end()) << name << " is not shown\n" << d.out;
      return it == d.places.end() ? DumpRect{} : it->second;
    };
    const DumpRect pages = place("PageControl1"), sheet = place("tsLSGZ"), panel = place("pnlButton");
    EXPECT_FALSE(Overlap(pages, panel)) << Text(pages) << " over " << Text(panel);
    std::vector<std::pair<std::string, DumpRect>> leaves;
    for (const std::string& n : c.page) {
      leaves.emplace_back(n, place(n));
      EXPECT_TRUE(Inside(leaves.back().second, sheet)) << n << " " << Text(leaves.back().second);
    }
    for (const std::string& n : c.buttons) {
      leaves.emplace_back(n, place(n));
      EXPECT_TRUE(Inside(leaves.back().second, panel)) << n << " " << Text(leaves.back().second);
    }
    for (size_t i = 0; i < leaves.size(); ++i) {
      EXPECT_TRUE(Inside(leaves[i].second, window)) << leaves[i].first << " " << Text(leaves[i].second);
      for (size_t k = i + 1; k < leaves.size(); ++k) {
        EXPECT_FALSE(Overlap(leaves[i].second, leaves[k].second)) << leaves[i].first << " and " << leaves[k].first;
      }
    }
    // Each control's caption is drawn whole inside it.
    const auto boxes = TextBoxes(d.out, at.left, at.top);
    for (const auto& [name, r] : leaves) {
      std::string caption;
      for (const auto& [key, rect] : d.places) {
        if (key.rfind("caption/", 0) == 0 && rect.left == r.left && rect.top == r.top && rect.right == r.right &&
            rect.bottom == r.bottom) {
          caption = key.substr(8);
        }
      }
      if (caption.empty()) continue;  // the date picker
      const auto box = std::find_if(boxes.begin(), boxes.end(), [&](const auto& b) {
        return b.second == caption && Overlap(b.first, r);
      });
      ASSERT_NE(box, boxes.end()) << "caption " << caption << " of " << name << " not drawn";
      EXPECT_TRUE(Inside(box->first, r)) << caption << " " << Text(box->first) << " cut by " << Text(r);
    }
  }
}

// The intraday chart of two days at 1200x900: the side column's tick list
// ends above the tab strip under it ("笔", "价", ...): no text of the
// column reaches into the strip, and each tab's caption lies in its tab.
TEST_F(QaCliWindowLayoutTest, TwoDayIntradaySideColumnEndsAboveItsTabs) {
  const WindowDump d = Window({"--keys", "Enter,Ctrl+Down", "--boxes"});
  ASSERT_EQ(d.places.count("side"), 1u) << d.out;
  const DumpRect side = d.places.at("side");
  std::vector<std::pair<std::string, DumpRect>> tabs;
  for (const auto& [key, rect] : d.places) {
    if (key.rfind("overview/tab/", 0) == 0) tabs.emplace_back(key.substr(13), rect);
  }
  ASSERT_EQ(tabs.size(), 5u) << d.out;
  int strip_top = side.bottom;
  for (const auto& tab : tabs) strip_top = std::min(strip_top, tab.second.top);
  int rows_above = 0;
  for (const auto& [box, text] : TextBoxes(d.out)) {
    if (box.left < side.left || box.right > side.right || box.top >= side.bottom) continue;
    const auto tab = std::find_if(tabs.begin(), tabs.end(), [&](const auto& t) { return t.first == text; });
    if (tab != tabs.end() && box.top >= strip_top) {
      EXPECT_TRUE(Inside(box, tab->second)) << text << " " << Text(box) << " outside its tab " << Text(tab->second);
      continue;
    }
    EXPECT_LE(box.bottom, strip_top) << text << " " << Text(box) << " reaches into the tab strip at " << strip_top;
    if (box.bottom > strip_top - 20) ++rows_above;
  }
  EXPECT_GT(rows_above, 0) << "no tick row just above the tabs";
}

}  // namespace
}  // namespace window_layout
}  // namespace qa::test
