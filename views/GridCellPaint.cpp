// Painting of the grid cells, and the top of the chain: refill on
// notification, text export and the cell interface.
#include <algorithm>
#include <exception>
#include <fstream>
#include <ios>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "core/Log.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/ControlDraw.h"
#include "views/GraphText.h"
#include "views/GridEngine.h"

namespace qa {

namespace {

constexpr int kWideHeaderWidth = 200;
// The gap between a header's caption and its sort mark.
constexpr int kSortMarkGap = 2;

// A sorted column's header: the caption and its sort mark side by side
// (centred together, or from the left), the mark in a place of its own a
// gap right of the caption, so that a face whose mark is wider than it
// measures never reaches over the caption's last character ("%"). Where
// both do not fit, the caption gives way and the mark keeps the right end.
void PaintSortedHeader(Canvas& canvas, const TRect& rect, const std::string& caption, const char* mark,
                       bool left_aligned, TColor color) {
  canvas.SetFontColor(color);
  const TSize text = canvas.TextExtent(caption);
  const int mark_width = canvas.TextExtent(mark).cx;
  const int width = text.cx + kSortMarkGap + mark_width;
  const int y = text.cy < rect.Height() ? rect.top + (rect.Height() - text.cy) / 2 : rect.top;
  int x = rect.left;
  if (width < rect.Width()) x = left_aligned ? rect.left + 2 : rect.left + (rect.Width() - width) / 2;
  const int mark_left = std::min(x + text.cx + kSortMarkGap, rect.right - mark_width);
  canvas.TextRect(TRect{rect.left, rect.top, std::max(mark_left - kSortMarkGap, rect.left), rect.bottom}, x, y, caption);
  canvas.TextRect(TRect{std::max(mark_left, rect.left), rect.top, rect.right, rect.bottom}, mark_left, y, mark);
}

void GridLine(Canvas& canvas, int x1, int y1, int x2, int y2) {
  canvas.MoveTo(x1, y1);
  canvas.LineTo(x2, y2);
}

}  // namespace

// ---- TGrid_Cell -----------------------------------------------------------------------------

std::string TGrid_Cell::ShownText(int grid_row, int data_col) const {
  if (RowNumbers && data_col == 0) return std::to_string(grid_row) + " ";
  const TCellData* cell = GetCellData(grid_row, data_col);
  return cell != nullptr ? cell->Text : std::string();
}

void TGrid_Cell::DrawCell(Canvas& canvas, int col, int grid_row, const TRect& rect, TGridDrawState state) {
  TDrawGridEx* g = GetGridControl();
  if (g == nullptr) return;
  const bool header = grid_row == 0 && header_rows_ > 0;
  // What the window's background erase leaves under a cell painted nothing.
  // A data cell's text fills its text rectangle (PaintDataCell), and its
  // grid lines the rest: then nothing is filled twice.
  // Cells are read as a reader reads them (const): a row out of date writes
  // only what a paint needs.
  if (header || on_draw_cell_text_ || std::as_const(*this).GetCellData(grid_row, DataColumn(col)) == nullptr) {
    canvas.SetBrushColor(g->Color());
    canvas.FillRect(rect);
  }

  // 1. Grid lines; the text rectangle lies inside them.
  canvas.SetPen({style_.GridLineColor, 1, PenStyle::kSolid, PenMode::kCopy});
  GridLine(canvas, rect.left, rect.top, rect.left, rect.bottom - 1);
  GridLine(canvas, rect.left, rect.bottom - 1, rect.right, rect.bottom - 1);
  TRect text_rect{rect.left + 1, rect.top, rect.right, rect.bottom - 1};
  if (grid_row == 0) {
    GridLine(canvas, rect.left, rect.top, rect.right, rect.top);
    text_rect.top += 1;
  }

  // 2. Font and colours.
  canvas.SetFont(CellFont());
  canvas.SetFontColor(style_.GridContentColor);
  canvas.SetBrushColor(style_.GridBackColor);

  if (header) {
    // 3. Header: the caption with the sort mark.
    const int c = DataColumn(col);
    std::string caption = c >= 0 && c < static_cast<int>(captions_.size()) ? captions_[c] : std::string();
    const char* mark = nullptr;
    if (c >= 0 && c == sort_column_) {
      if (sort_direction_ == kSortAscending) mark = "▲";
      if (sort_direction_ == kSortDescending) mark = "▼";
    }
    const bool left_aligned = LeftAlignWideHeaders && g->ColWidths(col) > kWideHeaderWidth;
    if (left_aligned) caption = "  " + caption;
    if (mark == nullptr) {
      DrawAlignedText(canvas, text_rect, caption, left_aligned ? 0 : 1, style_.GridTitleColor);
    } else {
      PaintSortedHeader(canvas, text_rect, caption, mark, left_aligned, style_.GridTitleColor);
    }
  } else {
    // 4. Data cell. One bad cell never stops the painting of the rest.
    try {
      PaintDataCell(canvas, col, grid_row, text_rect, state);
    } catch (const std::exception& e) {
      WriteLog("表格绘制出错(" + std::to_string(grid_row) + "," + std::to_string(col) + ")：" + e.what());
      canvas.SetBrushColor(g->Color());
      canvas.FillRect(text_rect);
    }
  }

  // 5. The right edge of the last column.
  if (col == g->ColCount() - 1) {
    canvas.SetPen({style_.GridLineColor, 1, PenStyle::kSolid, PenMode::kCopy});
    GridLine(canvas, rect.right - 1, rect.top, rect.right - 1, rect.bottom);
  }
}

// 宋体 9 points bold; the face maps to a CJK font, so the GB2312 character
// set needs no setting of its own.
Font TGrid_Cell::CellFont() {
  Font font;
  font.name = "宋体";
  font.SetSize(9);
  font.bold = true;
  return font;
}

namespace {

// A text's shape, as wide as the text or wider: every digit becomes the
// widest digit and every character beyond ASCII a CJK one (the face draws
// those in one width), so that a column of thousands of prices, volumes or
// names has a handful of shapes to measure.
std::string GridCellTextShape(std::string_view text, char widest_digit) {
  std::string shape;
  shape.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      shape += c >= '0' && c <= '9' ? widest_digit : static_cast<char>(c);
      continue;
    }
    const size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    shape += "中";
    i += length - 1;
  }
  return shape;
}

}  // namespace

// A text shows whole when it is narrower than its rectangle (the column
// less the grid line) by its 2-pixel margin; a few pixels more keep it off
// the next column's line.
int TGrid_Cell::TextFitWidth(int col) const {
  constexpr int kGridCellTextRoom = 8;
  Canvas& canvas = MeasureCanvas(CellFont());
  char widest_digit = '0';
  for (char d = '1'; d <= '9'; ++d) {
    if (canvas.TextExtent(std::string(1, d)).cx > canvas.TextExtent(std::string(1, widest_digit)).cx) widest_digit = d;
  }
  const int c = DataColumn(col);
  int width = 0;
  if (header_rows_ > 0 && c >= 0 && c < static_cast<int>(captions_.size())) {
    width = canvas.TextExtent(captions_[static_cast<size_t>(c)]).cx + kSortMarkGap + canvas.TextExtent("▲").cx;
  }
  std::unordered_set<std::string> measured;
  for (int r = 0; r < Cells.RowCount(); ++r) {
    std::string shape = GridCellTextShape(ShownText(r + header_rows_, c), widest_digit);
    if (measured.insert(shape).second) width = std::max(width, canvas.TextExtent(shape).cx);
  }
  return width + kGridCellTextRoom;
}

void TGrid_Cell::FitColumnsToTexts(int min_width) {
  for (int col = 1; col < GetColCount(); ++col) {
    if (!HasSavedWidth(col)) SetColWidth(col, std::max(min_width, TextFitWidth(col)));
  }
}

void TGrid_Cell::PaintDataCell(Canvas& canvas, int col, int grid_row, const TRect& text_rect, TGridDrawState state) {
  const int c = DataColumn(col);
  const TCellData* cell = std::as_const(*this).GetCellData(grid_row, c);
  if (cell == nullptr) return;  // empty table, a row or column outside it
  TColor back = style_.GridBackColor;
  if (cell->Flags & kCellOwnBackColor) back = cell->BackColor;
  if ((state & kGdSelected) && Focused() && ShowSelection()) back = style_.GridSelectBackColor;
  // The text fills its rectangle with the brush as it draws; an owner-draw
  // handler gets the background painted first.
  canvas.SetBrushColor(back);
  if (on_draw_cell_text_) canvas.FillRect(text_rect);

  TColor color = cell->FontColor;
  if (RowNumbers && c == 0) color = style_.GridContentColor;
  TDrawCellTextArgs args{*this, canvas, grid_row - header_rows_, c, text_rect, ShownText(grid_row, c), color,
                         cell->Alignment};
  if (on_draw_cell_text_) {
    on_draw_cell_text_(args);
    if (args.handled) return;
    canvas.SetBrushColor(back);
  }
  DrawAlignedText(canvas, text_rect, args.text, args.alignment, args.font_color);
}

// ---- TGrid ----------------------------------------------------------------------------------

void TGrid::Update() {
  if (!IsShowing()) return;
  FillData();
  Redraw();
}

void TGrid::Redraw() {
  if (TDrawGridEx* g = GetGridControl()) g->SetColor(style_.GridBackColor);
  TGrid_Cell::Redraw();
}

void TGrid::RedrawLater() {
  TDrawGridEx* g = GetGridControl();
  if (g == nullptr) return;
  g->SetColor(style_.GridBackColor);
  if (g->Visible()) g->Invalidate();
}

void TGrid::RowSelected(int grid_row) {
  if (grid_row == 0 && header_rows_ > 0) return;
  TGrid_Cell::RowSelected(grid_row);
}

void TGrid::SaveToTextFile(const std::string& path) const {
  std::ofstream out;
  out.exceptions(std::ios_base::failbit | std::ios_base::badbit);
  out.open(path, std::ios_base::out | std::ios_base::trunc | std::ios_base::binary);
  std::string line;
  for (const std::string& caption : captions_) {
    line += caption;
    line += '\t';
  }
  line += "\r\n";
  out << line;
  const bool numbers = RowNumbers && GetColCount() > 0;
  for (int r = 0; r < Cells.RowCount(); ++r) {
    const TRowData& row = *Cells.Row(r);
    line.clear();
    for (int c = 0; c < Cells.ColCount(); ++c) {
      if (c == 0 && numbers && row[0].Text.empty()) {
        line += std::to_string(r + 1);
      } else {
        line += row[c].Text;
      }
      line += '\t';
    }
    line += "\r\n";
    out << line;
  }
  out.close();
}

void TGrid::SetCellText(int row, int column, const std::string& text) {
  if (TCellData* cell = GetCellData(row, column)) cell->Text = text;
}

void TGrid::SetCellColor(int row, int column, uint32_t color) {
  if (TCellData* cell = GetCellData(row, column)) cell->FontColor = color;
}

void TGrid::SetCellKind(int row, int column, int32_t kind) {
  if (TCellData* cell = GetCellData(row, column)) cell->Alignment = kind;
}

void TGrid::SetCellFormat(int row, int column, uint8_t format) {
  if (TCellData* cell = GetCellData(row, column)) cell->SortKind = format;
}

void TGrid::SetCellNumber(int row, int column, double number) {
  if (TCellData* cell = GetCellData(row, column)) cell->Value = number;
}

}  // namespace qa
