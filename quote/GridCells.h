// The cell helpers of the result windows' grids, written against the few
// operations they need of a grid; the grid control implements TGridCells.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qa {

// What the helpers ask of a grid.
class TGridCells {
 public:
  virtual ~TGridCells() = default;
  virtual int RowCount() const = 0;
  virtual std::string CellText(int row, int column) const = 0;
  virtual void SetCellText(int row, int column, const std::string& text) = 0;
  virtual void SetCellColor(int row, int column, uint32_t color) = 0;
  virtual void SetCellKind(int row, int column, int32_t kind) = 0;
  virtual void SetCellFormat(int row, int column, uint8_t format) = 0;
  virtual void SetCellNumber(int row, int column, double number) = 0;
};

// The program's standard grid text colour (black, 0x00BBGGRR).
inline constexpr uint32_t kGridTextColor = 0x000000;

// Cell (row, column): text, the standard text colour, kind, format byte and
// number; then column grows by one.
void AddGridCell(TGridCells& grid, int row, int& column, int32_t kind, double number, uint8_t format,
                 const std::string& text);
// The text "%.3f" of the number, kind 1, format 2.
void AddGridNumberCell(TGridCells& grid, int row, int& column, double number);
// Kind 0, number 0, format 0.
void AddGridTextCell(TGridCells& grid, int row, int& column, const std::string& text);
// Column 1 of rows 1 to RowCount - 1 (the header row left out); empty below two rows.
void GridColumnTexts(const TGridCells& grid, std::vector<std::string>& out);

}  // namespace qa
