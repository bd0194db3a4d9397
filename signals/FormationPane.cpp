/*
 * Labels the candlestick bars where a formation begins with its Chinese name. The regular draw and
 * the flash draw share DrawTexts, which walks the displayed bars, takes the slot matching the
 * chart's period, skips bars that merely continue a formation, and places the text above or below
 * the bar. InstallFormationPane registers the pane's factory with the signal subsystem.
 */
#include "signals/FormationPane.h"

#include <algorithm>

#include "chart/PaneHost.h"
#include "chart/SignalSubsystem.h"
#include "core/Period.h"
#include "platform/gfx/Canvas.h"

namespace qa {
namespace {

constexpr int kFormationMargin = 15;
constexpr int kFormationTextGap = 5;
constexpr TColor kFormationFlashWhite = 16777215;

}  // namespace

std::string_view FormationIdName(int id) {
  switch (id) {
    case 31: return "初赢";
    case 32: return "中赢";
    case 33: return "大赢";
    case 34: return "稳赢";
    case 35: return "超赢";
    case 36: return "激进";
    case -31: return "止赢";
    case -32: return "风险";
    default: return "";
  }
}

std::string FormationText(const RBztSlot& slot) {
  // The signed cast matters for the negative marks: a byte of 225 becomes -31 and finds its name.
  const std::string_view first = FormationIdName(static_cast<int8_t>(slot.first_mark));
  if (first.empty()) return "";
  std::string text(first);
  const int second = static_cast<int8_t>(slot.second_mark);
  const std::string_view name = FormationIdName(second);
  if (second != 0 && !name.empty()) {
    text += "、";
    text += name;
  }
  return text;
}

// The result points into the bar, so it must not outlive it; null means the period has no slot.
const RBztSlot* FormationSlot(const RDataRecord_STK_DAY& bar, uint8_t period) {
  switch (period) {
    case kPeriodDay: return &bar.bzt_day;
    case kPeriodWeek: return &bar.bzt_week;
    case kPeriodMonth: return &bar.bzt_month;
    default: return nullptr;
  }
}

// A run with the same value and first mark counts once, at its first bar; a change of second mark
// alone starts nothing. Values 3, 3, 0, 3 with equal marks begin at the first and the last bar.
bool BeginsFormation(const RBztSlot& slot, const RBztSlot* before) {
  if (slot.value <= 0) return false;
  return before == nullptr || before->value != slot.value || before->first_mark != slot.first_mark;
}

void TStockNewSignal_Calc::Calculate() { TStockCalculateKLineBase::Calculate(); }

TStockCalculate8zhentu::TStockCalculate8zhentu(TPaneHost& chart) : TStockNewSignal_Calc(chart) {
  SetTopMargin(kFormationMargin);
  SetBottomMargin(kFormationMargin);
}

std::string TStockCalculate8zhentu::GetTitle() { return NameTitle("八阵图"); }

void TStockCalculate8zhentu::DrawCurves() {
  TStockNewSignal_Calc::DrawCurves();
  DrawTexts(ImageCanvas(), false);
}

void TStockCalculate8zhentu::DrawFlash(bool phase) {
  DrawOnParentCanvas([&](Canvas& c) { DrawTexts(c, phase); });
}

void TStockCalculate8zhentu::DrawTexts(Canvas& c, bool phase) {
  if (!Chart().IsShowing()) return;
  const TDayList* bars = DisplayedBars();
  if (bars == nullptr) return;
  const int32_t first = std::max(FirstIndex(), 0);
  const int32_t end = std::min(EndIndex(), DisplayedCount());
  const RDataRecord_ZBCS& p = IndicatorParams();
  c.Save();
  c.SetFontName("宋体");
  c.SetFontSize(10);
  c.SetBrushColor(p.ImageBackColor);
  for (int32_t i = first; i < end; ++i) {
    const RDataRecord_STK_DAY& b = *(*bars)[static_cast<size_t>(i)];
    const RBztSlot* slot = FormationSlot(b, Period());
    // Leaves by break, not return, so that the canvas state is still restored below.
    if (slot == nullptr) break;  // a period without formations
    // Looks at the full list, so a formation begun left of the visible range is not labelled again
    // at its edge.
    const RBztSlot* before = i > 0 ? FormationSlot(*(*bars)[static_cast<size_t>(i - 1)], Period()) : nullptr;
    if (!BeginsFormation(*slot, before)) continue;
    const std::string text = FormationText(*slot);
    if (text.empty()) continue;
    const bool above = static_cast<int8_t>(slot->first_mark) <= 0;
    const RBaseSection& k = b.base;
    const int x = BarCenterX(i - FirstIndex());
    const TSize size = c.TextExtent(text);
    int y;
    if (above) {
      // A high of 0 falls back to the candle body. With the high at y 100 and text 14 tall, the
      // text starts at 81.
      y = ValueToY(k.high != 0 ? k.high : std::max(k.open, k.close)) - kFormationTextGap - size.cy;
    } else {
      y = ValueToY(k.low != 0 ? k.low : std::min(k.open, k.close)) + kFormationTextGap;
    }
    c.SetFontColor(phase ? kFormationFlashWhite : (above ? kUpperColor : kLowerColor));
    c.TextOut(x - (size.cx + 2) / 2, y, text);
  }
  c.Restore();
}

void InstallFormationPane() {
  TSignalSubsystem s;
  s.PaneClasses = {
      {"TStockCalculate8zhentu",
       [](TPaneHost& chart, int) -> std::unique_ptr<TStockCalculate> {
         return std::make_unique<TStockCalculate8zhentu>(chart);
       }},
  };
  InstallSignalSubsystem(std::move(s));
}

}  // namespace qa
