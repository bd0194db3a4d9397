// The eight-formation pane (type 58, "八阵图"): candles, with the name of a
// formation written above or below the bar where it begins. The quote
// server delivers the formations inside the day records, one slot per
// period (day, week, month: code, first id, second id); the pane only reads
// them. Other periods show no formation text.
//
// Drawing: into the chart's bitmap at every paint; while the [Signal]
// Flash setting is on, the framework's tick draws the texts again onto the
// chart's parent surface (white in phase 1). GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "chart/StockCalculateKLineBase.h"

namespace qa {

// The name of a formation id; "" for an id without one.
std::string_view FormationIdName(int id);
// The text of a slot: the first id's name, joined by "、" with the second
// id's name when that is not 0 and has one; "" when the first has none.
std::string FormationText(const RBztSlot& slot);
// The slot of a bar for a period (day, week, month); nullptr for others.
const RBztSlot* FormationSlot(const RDataRecord_STK_DAY& bar, uint8_t period);
// Whether bar i begins a formation: its slot is present (code above 0) and
// differs from the bar before's in code or first id.
bool BeginsFormation(const RBztSlot& slot, const RBztSlot* before);

// A candle pane that computes the candles alone.
class TStockNewSignal_Calc : public TStockCalculateKLineBase {
 public:
  explicit TStockNewSignal_Calc(TPaneHost& chart) : TStockCalculateKLineBase(chart) {}
  void Calculate() override;
};

class TStockCalculate8zhentu : public TStockNewSignal_Calc {
 public:
  // (colour, side) for a first id of 0 or below, and above 0.
  static constexpr TColor kUpperColor = 65535;
  static constexpr TColor kLowerColor = 255;

  explicit TStockCalculate8zhentu(TPaneHost& chart);
  void DrawFlash(bool phase) override;
  bool DrawsFlash() const override { return true; }
  std::string GetTitle() override;
  void DrawCurves() override;

 private:
  // The texts of the visible bars onto `canvas` (logical = chart coordinates).
  void DrawTexts(Canvas& canvas, bool phase);
};

// Registers the pane class (start-up).
void InstallFormationPane();

}  // namespace qa
