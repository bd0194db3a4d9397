// The state lines of a grid for diagnostics (qa-cli's dump of a grid view):
//   "sort COL DIR"            data column (-1: none) and asc, desc or none
//   "rows N"                  data rows
//   "col I LEFT WIDTH CAPTION" per display column: pixel left edge (the
//                             fixed columns first, then from the first
//                             scrolled column on), width and caption
#pragma once

#include <string>
#include <vector>

namespace qa {

class TGrid;

std::vector<std::string> GridDumpLines(const TGrid& grid);

}  // namespace qa
