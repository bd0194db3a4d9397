// View kind "grid [--rows N] [--sort COL[:desc]]": a stock-list grid on the
// form ("序号", "代码", "名称", "最新", "涨跌幅"; row numbers; the first
// three columns fixed). The rows are a fixed local sample: code 600000 + i,
// a price and a change that vary with i, so sorting can be watched.
// `--dump` prints the grid's state lines, `--export FILE` its text export.
#include <charconv>
#include <cstdio>
#include <exception>
#include <memory>
#include <ostream>
#include <string>

#include "platform/gfx/Form.h"
#include "tools/qa-cli/ViewKinds.h"
#include "views/GridDump.h"
#include "views/GridEngine.h"

namespace qa::cli {
namespace {

// The upper limit for --rows; the constructor fills every row's cells before the view is shown.
constexpr int kMaxRows = 100000;

std::string GridFixed2(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

// True only when the whole text is a number; a minus sign is accepted, so the callers check the
// range themselves.
bool ParseGridInt(const std::string& s, int& out) {
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, out);
  return ec == std::errc() && p == end;
}

class GridView : public CliView {
 public:
  GridView(ViewBuildContext& ctx, int rows, int sort_col, uint8_t sort_dir) {
    grid_.SetParent(&ctx.form);
    grid_.SetAlign(TAlign::kClient);
    grid_.SetHeaderRows(1);
    grid_.SetHeader({"序号", "代码", "名称", "最新", "涨跌幅"});
    grid_.RowNumbers = true;
    grid_.SetStyle(ctx.style);
    // The header row counts as a row of the grid, hence one more than the sample has. Set counts
    // from the first data row, so its row 0 is the one below the header.
    grid_.SetRowCount(rows + 1);
    for (int r = 0; r < rows; ++r) {
      // The remainders spread the values without any random source: the close runs from 10.0 to
      // 14.9 and the change from -5 to 5 percent. For r = 1 the close is 13.7, the change (12 -
      // 20) / 4 = -2, and the price 13.426, shown as 13.43.
      const double close = 10.0 + (r * 37 % 50) / 10.0;
      const double change = ((r * 53 % 41) - 20) / 4.0;
      const double price = close * (1 + change / 100);
      const TColor color = change > 0 ? ctx.style.UpFontColor
                           : change < 0 ? ctx.style.DownFontColor
                                        : ctx.style.LastCloseFontColor;
      Set(r, 1, std::to_string(600000 + r), 0, 1, ctx.style.GridContentColor, 0);
      Set(r, 2, "样本" + std::to_string(r + 1), 0, 1, ctx.style.GridContentColor, 0);
      // Price and change hand over the unrounded number beside the text; the two text columns pass
      // 0 there. Column 0 is not filled here, as the grid numbers its rows itself.
      Set(r, 3, GridFixed2(price), price, 2, color, 2);
      Set(r, 4, GridFixed2(change) + "%", change, 2, color, 2);
    }
    // Sorted after all cells are filled, because the order comes from their contents. The -1 of a
    // missing --sort leaves the rows in sample order.
    if (sort_col > 0) grid_.SortBy(sort_col, sort_dir);
    grid_.Redraw();
  }

  void Dump(std::ostream& out) const override {
    for (const std::string& line : GridDumpLines(grid_)) out << line << '\n';
  }

  bool Export(const std::string& path, std::string& error) override {
    try {
      // The grid reports a failed write by an exception; it is turned into the error text here, so
      // that the caller sees just true or false.
      grid_.SaveToTextFile(path);
      return true;
    } catch (const std::exception& e) {
      error = "cannot write " + path + ": " + e.what();
      return false;
    }
  }

 private:
  void Set(int r, int c, const std::string& text, double value, int32_t alignment, TColor color, uint8_t kind) {
    // The cell is written in place, so r and c must lie within the rows and columns set up before.
    TCellData* cell = grid_.GetGridCell(r, c);
    cell->Text = text;
    cell->Value = value;
    cell->Alignment = alignment;
    cell->FontColor = color;
    cell->SortKind = kind;
  }

  TGrid grid_;
};

}  // namespace

std::unique_ptr<CliView> BuildGridView(ViewBuildContext& ctx, std::span<const std::string> args,
                                       std::string& error) {
  int rows = 40;
  int sort_col = -1;
  uint8_t sort_dir = kSortAscending;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--rows" && i + 1 < args.size()) {
      if (!ParseGridInt(args[++i], rows) || rows < 0 || rows > kMaxRows) {
        error = "--rows wants a number from 0 to " + std::to_string(kMaxRows) + ", not " + args[i];
        return nullptr;
      }
    } else if (args[i] == "--sort" && i + 1 < args.size()) {
      std::string spec = args[++i];
      if (spec.ends_with(":desc")) {
        sort_dir = kSortDescending;
        // Cuts the five characters of ":desc", so "3:desc" leaves "3" to be read as the column.
        // The error below still quotes the argument as it was given.
        spec.resize(spec.size() - 5);
      }
      if (!ParseGridInt(spec, sort_col) || sort_col < 1 || sort_col > 4) {
        error = "--sort wants a column from 1 to 4, optionally with :desc, not " + args[i];
        return nullptr;
      }
    } else {
      error = "unknown argument " + args[i];
      return nullptr;
    }
  }
  return std::make_unique<GridView>(ctx, rows, sort_col, sort_dir);
}

}  // namespace qa::cli
