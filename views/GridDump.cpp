/*
 * Turns a grid's sort state, row count and columns into text lines, walking the columns in display
 * order and adding up their left edges.
 */
#include "views/GridDump.h"

#include "views/GridEngine.h"

namespace qa {

std::vector<std::string> GridDumpLines(const TGrid& grid) {
  std::vector<std::string> out;
  const char* dir = grid.SortDirection() == kSortAscending    ? "asc"
                    : grid.SortDirection() == kSortDescending ? "desc"
                                                              : "none";
  out.push_back("sort " + std::to_string(grid.SortColumn()) + " " + dir);
  out.push_back("rows " + std::to_string(grid.GetDataRowCount()));
  const TDrawGridEx* g = grid.GetGridControl();
  int left = 0;
  for (int i = 0; i < grid.GetColCount(); ++i) {
    const int c = grid.DataColumn(i);
    // Captions are stored by data column, widths by display column, so only the caption goes
    // through the column map.
    const std::string caption = c >= 0 && c < static_cast<int>(grid.Captions().size()) ? grid.Captions()[c] : "";
    const int width = grid.GetColWidth(i);
    // Columns scrolled out of view to the left have no position.
    const bool hidden = g != nullptr && i >= g->FixedCols() && i < g->LeftCol();
    out.push_back("col " + std::to_string(i) + " " + std::to_string(hidden ? -1 : left) + " " +
                  std::to_string(width) + " " + caption);
    // With 3 fixed columns, widths of 50, no line width and LeftCol 5, columns 3 and 4 print -1
    // and column 5 prints 150.
    if (!hidden) left += width + (g != nullptr ? g->GridLineWidth() : 0);
  }
  return out;
}

}  // namespace qa
