// Reading a `qa-cli window main --dump` run: the places of the window's
// parts, the texts of the paint, and where a chart pane maps bars and
// values (its "pane-scale" line), for probes at computed coordinates.
#pragma once

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gfx/Image.h"
#include "tests/support/DumpLines.h"

namespace qa::test {

struct WindowDump {
  std::string out;
  std::map<std::string, DumpRect> places;
  std::vector<DumpText> texts;
  TBitmap picture;
};

inline WindowDump ParseWindowDump(const std::string& out) {
  WindowDump d;
  d.out = out;
  d.places = ParsePlaces(out);
  d.texts = ParseTexts(out);
  return d;
}

// Where a pane maps bars and values, in the pane's own coordinates.
struct PaneScale {
  int first = 0, end = 0, count = 0, plot_left = 0, plot_top = 0, plot_height = 0;
  double pitch = 0, min = 0, scale = 0;
  int BodyLeft(int bar) const {
    return plot_left + static_cast<int>(std::nearbyint((bar - first) * pitch + pitch / 6));
  }
  int BodyRight(int bar) const {
    const int left = BodyLeft(bar);
    const int right = plot_left + static_cast<int>(std::nearbyint((bar - first + 0.8333333333333333333) * pitch));
    return right <= left ? left + 1 : right;
  }
  int X(int bar) const { return (BodyLeft(bar) + BodyRight(bar)) / 2; }
  int Y(double v) const { return plot_top + plot_height - static_cast<int>(std::nearbyint((v - min) * scale)); }
};

inline bool ParsePaneScale(const std::string& out, int pane, PaneScale& s) {
  const std::string key = "\npane-scale " + std::to_string(pane) + " ";
  const size_t at = out.find(key);
  if (at == std::string::npos) return false;
  return std::sscanf(out.c_str() + at + key.size(), "%d %d %d %d %d %d %lf %lf %lf", &s.first, &s.end, &s.count,
                     &s.plot_left, &s.plot_top, &s.plot_height, &s.pitch, &s.min, &s.scale) == 9;
}

}  // namespace qa::test
