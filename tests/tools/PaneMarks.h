// Reading the marks of a `qa-cli window main --dump` run: the room a chart
// pane keeps for its marks ("pane-area I L T R B") and every mark its paint
// placed there ("pane-mark I BAR L T R B"), both in the chart's coordinates.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/DumpLines.h"

namespace qa::test {

struct PlacedMark {
  int bar = -1;
  DumpRect rect;
};

inline bool ParsePaneArea(const std::string& out, int pane, DumpRect& r) {
  const std::string key = "\npane-area " + std::to_string(pane) + " ";
  const size_t at = out.find(key);
  if (at == std::string::npos) return false;
  return std::sscanf(out.c_str() + at + key.size(), "%d %d %d %d", &r.left, &r.top, &r.right, &r.bottom) == 4;
}

inline std::vector<PlacedMark> ParsePaneMarks(const std::string& out, int pane) {
  std::vector<PlacedMark> marks;
  const std::string key = "pane-mark " + std::to_string(pane) + " ";
  for (const std::string& line : Lines(out)) {
    if (line.rfind(key, 0) != 0) continue;
    PlacedMark m;
    if (std::sscanf(line.c_str() + key.size(), "%d %d %d %d %d", &m.bar, &m.rect.left, &m.rect.top, &m.rect.right,
                    &m.rect.bottom) == 5) {
      marks.push_back(m);
    }
  }
  return marks;
}

inline bool RectInside(const DumpRect& a, const DumpRect& area) {
  return a.left >= area.left && a.right <= area.right && a.top >= area.top && a.bottom <= area.bottom;
}

inline bool RectsMeet(const DumpRect& a, const DumpRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

}  // namespace qa::test
