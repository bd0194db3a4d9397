/*
 * Turns the level section of each day record into coloured bands, start triangles and advice texts
 * on a candle pane. Calculate rebuilds one TRegionRange per displayed bar, and the hint methods
 * read that list by the same bar index. ComputeScale decides whether the triangles have room, and
 * DrawPriceBars follows that decision when it paints. Mouse lookups go the other way, from a pixel
 * to a bar, and prefer the places the last paint gave the triangles.
 */
#include "signals/RegionLevelPane.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "chart/CreateStockCalculate.h"
#include "chart/DrawItemZB.h"
#include "chart/SignalSubsystem.h"
#include "core/Period.h"
#include "platform/Conventions.h"
#include "platform/gfx/Canvas.h"
#include "quote/DataManager.h"
#include "quote/RequestCommands.h"

namespace qa {
namespace {

// The negated comparison sends zero, negative and NaN starts to "0" instead of into the division.
// From a start of 10000, a high of 10500 gives "5.00", and a low of 9200 gives "8.00", because
// falls are counted as positive.
std::string RegionPercentText(double start_close, double value, bool rise) {
  if (!(start_close > 0)) return "0";
  const double pct = rise ? (value - start_close) / start_close * 100 : (start_close - value) / start_close * 100;
  return conv::Format("%.2f", {pct});
}

std::string RegionStarText(int32_t stars) {
  std::string s;
  for (int32_t i = 0; i < std::max<int32_t>(1, stars); ++i) s += "★";
  return s;
}

}  // namespace

// The fields are copied even when the source byte is 0, so a caller that depends on real data has
// to test has_data itself.
TRegionLevelOfBar RegionLevelOfBar(const RDataRecord_STK_DAY& day) {
  TRegionLevelOfBar r;
  r.has_data = day.source[kSrcLevel] != 0;
  r.flag = day.level[0];
  r.level = day.level[1];
  r.stars = day.level[2];
  return r;
}

// One forward pass, so a bar knows its region only up to itself. Take a bar of kind 3, then three
// of kind 1 with highs 10500, 11000 and 10800: those three get highest 10500, 11000 and 11000, and
// all carry the close and date of the first of them.
std::vector<TRegionRange> FillRegionRanges(const TDayList& bars) {
  std::vector<TRegionRange> out(bars.size());
  uint8_t prev_kind = 0;
  for (size_t i = 0; i < bars.size(); ++i) {
    const RDataRecord_STK_DAY& b = *bars[i];
    TRegionRange& r = out[i];
    r.start_close = b.base.close;
    r.start_date = b.key_date;
    const uint8_t k = LevelKind(RegionLevelOfBar(b).level);
    if (i > 0) {
      if (k == 1 || k == 2) r.highest = b.base.high;
      if (k == 3 || k == 4) r.lowest = b.base.low;
      if (k == prev_kind) {
        const TRegionRange& p = out[i - 1];
        r.start_close = p.start_close;
        r.start_date = p.start_date;
        r.highest = std::max(r.highest, p.highest);
        r.lowest = std::min(r.lowest, p.lowest);
      }
    }
    prev_kind = k;
  }
  return out;
}

std::string RegionHintText(int32_t level, int32_t prev_level, int32_t stars, const TRegionRange& range,
                           int32_t close, TColor buy, TColor sale, TColor& color) {
  const uint8_t k = LevelKind(level), kp = LevelKind(prev_level);
  color = k == 1 || k == 2 ? buy : k == 3 || k == 4 ? sale : 0;
  // Fall levels are printed without their offset of 10: level 13 of kind 3 or 4 reads as 3.
  const std::string l = std::to_string(k == 3 || k == 4 ? level - 10 : level);
  const std::string s = stars == 0 ? "1" : std::to_string(stars);
  const int32_t d = range.start_date;
  const std::string when = std::to_string(d / 10000) + "年" + std::to_string(d / 100 % 100) + "月" +
                           std::to_string(d % 100) + "日";
  const std::string rise = RegionPercentText(range.start_close, range.highest, true);
  const std::string fall = RegionPercentText(range.start_close, range.lowest, false);
  std::string t = RegionStarText(stars) + "\r\n";
  // Kinds 1 to 4 have two wordings each. If the bar before was of another kind, the region is just
  // starting and the range is not quoted; otherwise the text reports the largest move so far.
  switch (k) {
    case 1:
      if (kp != 1) {
        t += "该股已进入中短线上涨行情，后市具备较大上涨空间，短期预计将展开阶段性上涨，系统给出的上涨级别为" + l +
             "级，支持度为" + s + "星,建议买入。如果加速上涨请及时参考本系统的操作建议，以便获取此次波段行情的最佳收益。";
      } else {
        t += "该股正处于安全状态下的上涨波段行情中，适合于中短线操作。目前的上涨级别为" + l + "级，支持度为" + s +
             "星度,此轮上涨开始时间为" + when + "，已经产生最大涨幅" + rise +
             "%,本系统建议继续持有。当该波段上涨结束时，本系统会给出卖出提示，请及时关注本系统的操作提示，以助您及时落袋为安或止损。";
      }
      break;
    case 4:
      if (kp != 4) {
        t += "该股开始进入阶段性调整行情，具有短线风险，调整级别为" + l + "级，支持度为" + s +
             "星度，为防止较大幅度下跌，建议卖出。需要指出的是该股长期趋势依然向好，后市仍然具有机会，下次买入时本系统会及时提示，请注意跟踪，以免错过下一次补仓机会。";
      } else {
        t += "该股正在展开波段性调整行情，目前正处于安全状态，短线风险" + l + "级，支持度为" + s +
             "星度，此轮上涨开始时间为" + when + "，已经产生最大跌幅" + fall + "%,现在股价为" +
             conv::Format("%.2f", {close / 1000.0}) +
             "元，建议观望；不过请您注意，该股中短线机会依然存在，请继续跟踪本系统，下一次买入机会出现时，系统会及时给出买入提示。";
      }
      break;
    case 2:
      t += "该股中短线仍未摆脱下跌走势，但短线存在一定机会，本系统给出的短线获利级别为" + l + "级，支持度为" + s;
      if (kp != 2) {
        t += "星度，系统建议可适量介入，但操作上不要恋战，应该快进快出，密切跟踪系统对该股的卖出提示，再次提醒您卖出要果断。";
      } else {
        t += "星度，此轮上涨开始时间为" + when + "，已经产生的最大涨幅" + rise +
             "%，系统建议可适量介入，但操作上不要恋战，应该快进快出，密切跟踪系统对该股的卖出提示，再次提醒您卖出要果断。";
      }
      break;
    case 3:
      if (kp != 3) {
        t += "该股己进入中短线下跌行情区域，后市存在较大下跌空间，短期进入新一波段下跌，系统给出的风险级别为" + l +
             "级，支持度为" + s +
             "星度，系统建议卖出；如对该股情有独钟，请继续参考本系统的跟踪提示，该股仍有可能不断出现短线买入机会，但只是短线机会。";
      } else {
        t += "该股仍在延续下跌走势。目前下跌级别为" + l + "级，支持度为" + s + "星度，此轮下跌开始时间为" + when +
             "，已经产生的最大跌幅" + fall + "%，系统建议继续观望。";
      }
      break;
    default:
      t += "您所查阅的股票，系统给出的是观望级别，尚未捕捉到明确的安全级别和风险级别，本系统将继续为您效力，对该股进一步运算，一旦方向明朗，系统将在第一时间提醒，请继续跟踪本系统。";
      break;
  }
  return t;
}

// ---- the pane ----------------------------------------------------------------------------

TStockCalculateRegionLevel::TStockCalculateRegionLevel(TPaneHost& chart) : TStockCalculateKLineBase(chart) {
  if (TPaneDrawItems* items = Items()) items->ExRightsMarks.SetVisible(false);
  SetBottomMargin(0);
  SetUse24BitBitmap(true);
}

bool TStockCalculateRegionLevel::RegionLevelsShown() const { return !IsMinutePeriod(Period()); }

void TStockCalculateRegionLevel::SetStockCode(std::string_view code) {
  // The base call comes first because the argument below takes its answers from the pane, not from
  // `code`.
  TStockCalculateKLineBase::SetStockCode(code);
  if (TRequestCommand_YJJB_CALC* command = DataManager().GetRequestCommand_YJJB_CALC()) {
    struct Arg final : IRequestArgument {
      const TStockCalculateRegionLevel& pane;
      explicit Arg(const TStockCalculateRegionLevel& p) : pane(p) {}
      std::string CodeText() const override { return pane.StockCode(); }
      uint8_t PeriodCode() const override { return pane.Period(); }
      int32_t CustomDays() const override { return pane.TStockCalculate_Data::CustomDays(); }
    } arg(*this);
    command->Arm(&arg, false);
  }
}

void TStockCalculateRegionLevel::Calculate() {
  TStockCalculateKLineBase::Calculate();
  ClearCalcStateText(CalcStateText());
  // Cleared before the early return, so a minute period or a pane without bars leaves no old
  // ranges for GetRegionHint to report.
  ranges_.clear();
  if (!RegionLevelsShown() || DisplayedBars() == nullptr) return;
  PrepareRegionLevels();
  ranges_ = FillRegionRanges(*DisplayedBars());
  CalcStateTextOfStock(StockCode(), 100, CalcStateText());
}

std::string TStockCalculateRegionLevel::GetTitle() { return FullTitle(" 域加级别"); }

void TStockCalculateRegionLevel::GetDataTitles(int bar, TDataTitles& titles) {
  TStockCalculateKLineBase::GetDataTitles(bar, titles);
  AppendCalcState(bar, titles);
}

// Raises the maximum until the data leaves the top kMarkBand pixels free. With 113 px of plot and
// values from 10 to 20, the scale is 100 / 10 = 10 px per unit and the maximum becomes 113 / 10 +
// 10 = 21.3, so 20 lies 13 px below the top. After either early return marks_fit_ is false and no
// triangle is painted.
void TStockCalculateRegionLevel::ComputeScale() {
  TStockCalculateKLineBase::ComputeScale();
  marks_fit_ = false;
  const double span = MaxValue() - MinValue();
  if (std::fabs(span) < 1e-8) return;
  // A plot of 13 px or less leaves no room for the marks: the framework's
  // scale stays and no mark is drawn (the headroom would divide by zero or
  // turn the scale negative).
  const int h = PlotHeight();
  if (h <= kMarkBand) return;
  const double scale = (h - kMarkBand) / span;
  SetMaxValue(h / scale + MinValue());
  UpdateScale();
  marks_fit_ = true;
}

// The first bar has no predecessor, so there a nonzero kind is enough. A change to kind 0 counts
// as a start too, so DrawPriceBars has to check the kind itself before it paints.
bool TStockCalculateRegionLevel::StartsRegion(int bar) const {
  const TDayList* bars = DisplayedBars();
  if (bars == nullptr || bar < 0 || bar >= static_cast<int>(bars->size())) return false;
  const uint8_t k = HighLevelKind(RegionLevelOfBar(*(*bars)[static_cast<size_t>(bar)]).level);
  if (bar == 0) return k != 0;
  return k != HighLevelKind(RegionLevelOfBar(*(*bars)[static_cast<size_t>(bar - 1)]).level);
}

// Paints from back to front: bands, grid, candles, triangles. Bands drawn any later would cover
// what is already there.
void TStockCalculateRegionLevel::DrawPriceBars() {
  const TDayList* bars = DisplayedBars();
  if (bars == nullptr) return;
  const bool shown = RegionLevelsShown();
  const int32_t first = std::max(FirstIndex(), 0);
  const int32_t end = std::min(EndIndex(), DisplayedCount());
  const RDataRecord_ZBCS& p = IndicatorParams();
  if (shown) {
    for (int32_t i = first; i < end; ++i) {
      const TRegionLevelOfBar l = RegionLevelOfBar(*(*bars)[static_cast<size_t>(i)]);
      // Columns count from the raw FirstIndex, not the clamped first: with FirstIndex at -3, bar 0
      // belongs in column 3.
      ShadeColumn(i - FirstIndex(), l.flag >= 0 && l.has_data ? p.RegionColor : p.NotRegionColor, false);
    }
    DrawGrid();
  }
  TStockCalculateKLineBase::DrawPriceBars();
  if (!shown || !marks_fit_) return;
  Canvas& c = ImageCanvas();
  const int top = PlotTop();
  TPaneDrawItems* items = Items();
  for (int32_t i = first; i < end; ++i) {
    const TRegionLevelOfBar l = RegionLevelOfBar(*(*bars)[static_cast<size_t>(i)]);
    if (!l.has_data) break;
    if (!StartsRegion(i)) continue;
    const uint8_t kind = LevelKind(l.level);
    if (kind != 1 && kind != 3) continue;
    const TColor color = kind == 1 ? p.UpFontColor : p.DownFontColor;
    // The triangle's cells, moved down past a neighbour's, or left out.
    TRect r{BarCenterX(i - FirstIndex()) - 5, top + 1, BarCenterX(i - FirstIndex()) + 6, top + 12};
    // Fit may move r, so the polygon is built from r and not from the bar's centre. With centre
    // 100 and top 20, an unmoved r covers 95 to 105 across and 21 to 31 down, right and bottom
    // edges excluded at 106 and 32.
    if (items != nullptr && !items->SignalMarks.Fit(i, r, true, this)) continue;
    const int x = r.left + 5;
    c.SetPen({color, 1, PenStyle::kSolid, PenMode::kCopy});
    c.SetBrushColor(color);
    c.Polygon({TPoint{x, r.top}, TPoint{x - 5, r.top + 10}, TPoint{x + 5, r.top + 10}});
  }
  c.SetBrushColor(p.ImageBackColor);
}

bool TStockCalculateRegionLevel::HitRegionMark(int x, int y, int& bar) {
  bar = -1;
  if (!RegionLevelsShown()) return false;
  const int32_t under = BarIndexAtX(x);
  if (under < 0) return false;
  const int top = PlotTop();
  auto hit = [&](int32_t b) {
    if (b < 0 || b >= DisplayedCount() || !StartsRegion(b)) return false;
    // Where the last paint placed the triangle (it may have moved down past
    // a neighbour's), else its own place.
    TPlacedMark placed;
    if (TPaneDrawItems* items = Items(); items != nullptr && items->SignalMarks.FindMark(b, this, placed)) {
      return x >= placed.Left && x < placed.Right && y >= placed.Top && y < placed.Bottom;
    }
    const int cx = BarCenterX(b - FirstIndex());
    return x >= cx - 5 && x < cx + 6 && y >= top + 1 && y < top + 12;
  };
  const double pitch = BarPitch();
  // A triangle is 11 px wide and can reach over neighbouring bars when they are narrow. At a pitch
  // of 1 px it reaches 5 bars each way, at 5 px one, at 12 px none.
  const int n = pitch > 0 ? static_cast<int>(conv::Round(10 / pitch / 2)) : 0;
  // The bar under the pointer is tried first, then those to its right, then to its left. Indexes
  // outside the chart can get in here; hit rejects them.
  std::vector<int32_t> tries{under};
  for (int k = 1; k <= n; ++k) tries.push_back(under + k);
  for (int k = 1; k <= n; ++k) tries.push_back(under - k);
  for (int32_t b : tries) {
    if (hit(b)) {
      bar = b;
      return true;
    }
  }
  return false;
}

void TStockCalculateRegionLevel::GetRegionHint(int bar, int& kind, std::string& text) {
  kind = 0;
  text.clear();
  const TDayList* bars = DisplayedBars();
  // Bar 0 is refused because the wording depends on the bar before it. ranges_ has its own check,
  // as it dates from the last Calculate.
  if (!RegionLevelsShown() || bars == nullptr || bar <= 0 || bar >= static_cast<int>(bars->size()) ||
      bar >= static_cast<int>(ranges_.size()))
    return;
  const RDataRecord_STK_DAY& d = *(*bars)[static_cast<size_t>(bar)];
  const TRegionLevelOfBar l = RegionLevelOfBar(d);
  if (!l.has_data) return;
  const TRegionLevelOfBar prev = RegionLevelOfBar(*(*bars)[static_cast<size_t>(bar - 1)]);
  const RDataRecord_ZBCS& p = IndicatorParams();
  TColor color = 0;
  text = RegionHintText(l.level, prev.level, l.stars, ranges_[static_cast<size_t>(bar)], d.base.close, p.BuyColor,
                        p.SaleColor, color);
  // kind carries the text colour, not a level kind. The neutral text has colour 0, so only an
  // empty text means that there is no hint.
  kind = static_cast<int>(color);
}

void TStockCalculateRegionLevel::GetRegionText(int x, int& kind, std::string& text, int& bar) {
  kind = 0;
  text.clear();
  bar = -1;
  if (!RegionLevelsShown()) return;
  const int32_t under = BarIndexAtX(x);
  if (under <= 0) return;
  bar = under;
  GetRegionHint(under, kind, text);
}

void InstallRegionLevelPane() {
  TSignalSubsystem s;
  // The pane is registered under its class name; the integer argument is ignored.
  s.PaneClasses = {{"TStockCalculateRegionLevel", [](TPaneHost& chart, int) -> std::unique_ptr<TStockCalculate> {
                      return std::make_unique<TStockCalculateRegionLevel>(chart);
                    }}};
  InstallSignalSubsystem(std::move(s));
}

}  // namespace qa
