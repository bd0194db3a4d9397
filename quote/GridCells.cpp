/*
 * Writes grid cells from left to right and reads one column back. The number and text helpers both
 * go through AddGridCell, which advances the caller's column, so successive calls with one
 * variable fill a row.
 */
#include "quote/GridCells.h"

#include "platform/Conventions.h"

namespace qa {

void AddGridCell(TGridCells& grid, int row, int& column, int32_t kind, double number, uint8_t format,
                 const std::string& text) {
  grid.SetCellText(row, column, text);
  grid.SetCellColor(row, column, kGridTextColor);
  grid.SetCellKind(row, column, kind);
  grid.SetCellFormat(row, column, format);
  grid.SetCellNumber(row, column, number);
  ++column;
}

void AddGridNumberCell(TGridCells& grid, int row, int& column, double number) {
  // The text is rounded but the stored number is not: 2.34567 shows as "2.346".
  AddGridCell(grid, row, column, 1, number, 2, conv::Format("%.3f", {number}));
}

void AddGridTextCell(TGridCells& grid, int row, int& column, const std::string& text) {
  AddGridCell(grid, row, column, 0, 0, 0, text);
}

void GridColumnTexts(const TGridCells& grid, std::vector<std::string>& out) {
  out.clear();
  for (int row = 1; row < grid.RowCount(); ++row) out.push_back(grid.CellText(row, 1));
}

}  // namespace qa
