// The meridian pane (子午线, pane type 59): the 23 meridian lines of the
// chart's stock over a fixed range from -18.13 to 121.34, a shaded band
// above RSI 100 (121.34 down to 100) and one below RSI 0 (0 down to
// -18.13), five grid bands, and a line-title strip of one or two rows
// (the [ZWX] SHXSBT setting) with each line's value at the cursor.
//
// The day counts, colours, line-bold mode and band colours come from the
// pane's copy of the indicator block. GUI thread only, like every pane.
#pragma once

#include <array>
#include <string>

#include "chart/StockCalculate.h"
#include "search/ZwxLines.h"

namespace qa {
class TPaneDrawItems;
}

namespace qa::search {

class TStockCalculateZWX : public TStockCalculate {
 public:
  explicit TStockCalculateZWX(TPaneHost& chart);

  void Calculate() override;
  void ComputeRange() override;
  void DrawCurves() override;
  std::string GetTitle() override;
  void GetDataTitles(int bar, TDataTitles& titles) override;
  void GetLineTitles(int bar, TDataTitles& titles) override;
  void DrawCursorValues(int x) override;
  void Layout() override;

  // Line `line` (0..22) over the displayed bars; empty for a line that is
  // off.
  const TDoubleArray& Line(int line) const { return lines_[static_cast<size_t>(line)]; }
  // Pen width of a line: the base width of the line-bold mode (1, 2 for
  // mode 1, 3 for mode 2), doubled for "Z2" and "Z6".
  static int PenWidth(int line_bold, int line);

 private:
  TPaneDrawItems* items_ = nullptr;
  std::array<TDoubleArray, kZwxLines> lines_;
};

// Registers the pane class with the pane factory.
void InstallZwxPane();

}  // namespace qa::search
