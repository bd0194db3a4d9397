// The two parameter blocks of the chart indicators, with their defaults in
// code.
//
// RDataRecord_ZBCS carries every tunable number of the classic indicators:
// day counts, multipliers, colours, line widths and display flags, the
// moving-average line sets and the settings of the DYWQ overlays.
// RDataRecord_XHCS carries the parameters of the signal calculation and of
// the signal searches. The settings sections (core/settings) fill and read
// them; the charts keep the process-wide copies (chart/IndicatorParams.h).
//
// Plain values, no size contract: these blocks never reach a file or the
// wire as bytes. Pure functions; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/gfx/GfxTypes.h"

namespace qa {

// A line set: entry i of the day counts and of the colours describes line i;
// a day count of 0 (or less) means the line is not drawn.
template <int N>
struct TLineSet {
  static constexpr int kLines = N;
  int32_t Days[N] = {};
  TColor Colors[N] = {};
  bool operator==(const TLineSet&) const = default;
};

// The moving-average line set of the candle pane: also a width per line
// (pixels, 1..5).
struct TMALineSet {
  static constexpr int kLines = 20;
  int32_t Days[kLines] = {};
  TColor Colors[kLines] = {};
  int32_t LineWidths[kLines] = {};
  bool operator==(const TMALineSet&) const = default;
};

// Colours of the square/circle statistics overlay.
struct TFyColors {
  struct Line {
    bool Visible = false;
    TColor Color = 0;
    bool operator==(const Line&) const = default;
  };
  TColor FangColor = 0;
  TColor YuanColor = 0;
  Line Lines[10] = {};
  bool operator==(const TFyColors&) const = default;
};

inline constexpr int kDywqShowFlagCount = 9;

// Classic-indicator parameters and chart colours. A value-initialised block
// is all zero; DefaultIndicatorParams gives the defaults in code.
struct RDataRecord_ZBCS {
  bool FlashSignals = false;
  TMALineSet MALines;
  TLineSet<20> VolumeMALines;
  TLineSet<20> ExpmaLines;  // 5 lines in use
  int32_t MacdFastDays = 0;
  int32_t MacdSlowDays = 0;
  int32_t MacdAverageDays = 0;
  int32_t WmsDays = 0;
  int32_t CciDays = 0;
  int32_t BiasDays[3] = {};
  int32_t BrarDays = 0;
  int32_t MikeDays = 0;
  int32_t WvadDays = 0;
  int32_t WvadAverageDays = 0;
  int32_t CrDays[5] = {};
  int32_t VrDays = 0;
  int32_t VrAverageDays = 0;
  int32_t EmvDays = 0;
  int32_t EmvAverageDays = 0;
  int32_t RocDays = 0;
  int32_t RocAverageDays = 0;
  int32_t TrixDays = 0;
  int32_t TrixAverageDays = 0;
  int32_t DmaShortDays = 0;
  int32_t DmaLongDays = 0;
  int32_t DmaAverageDays = 0;
  int32_t DmiDays = 0;
  int32_t DmiAverageDays = 0;
  int32_t KdjDays = 0;
  int32_t KdjKDays = 0;
  int32_t KdjDDays = 0;
  TColor KdjKColor = 0;
  TColor KdjDColor = 0;
  TColor KdjJColor = 0;
  TLineSet<7> RsiLines;  // only the first two lines are in use
  int32_t BollDays = 0;
  double BollUpMultiple = 0;
  double BollDownMultiple = 0;
  TColor BollMBColor = 0;
  TColor BollUpColor = 0;
  TColor BollDownColor = 0;
  int32_t MacdSignalDays = 0;
  int32_t KdjSignalDays = 0;
  bool FontBold = false;
  bool LineBold = false;
  TColor ImageBackColor = 0;
  TColor TableLineColor = 0;
  TColor TitleColor = 0;
  TColor DataColor = 0;
  TColor SaleColor = 0;
  TColor BuyColor = 0;
  TColor UpKline = 0;
  TColor DownKline = 0;
  TColor UpTrendLine = 0;
  TColor DownTrendLine = 0;
  TColor RegionColor = 0;
  TColor NotRegionColor = 0;
  TColor DrawLineColor = 0;
  TColor CurrentLineColor = 0;
  TColor MinGridLineColor = 0;
  TColor MinDataGridLineColor = 0;
  TColor LastCloseFontColor = 0;
  TColor DownFontColor = 0;
  TColor UpFontColor = 0;
  TColor AveragePriceColor = 0;
  TColor ReadTimePriceColor = 0;
  TColor VolumeLineColor = 0;
  TColor TitleFontColor1 = 0;
  TColor TitleFontColor2 = 0;
  TColor ContentFontColor1 = 0;
  TColor ContentFontColor2 = 0;
  TColor GridBackColor = 0;
  TColor GridTitleColor = 0;
  TColor GridContentColor = 0;
  TColor GridLineColor = 0;
  TColor GridSelectBackColor = 0;
  TFyColors FyColors;
  TLineSet<20> ZjlxLines;  // 3 lines in use
  TLineSet<23> ZwxLines;   // day counts fixed in code
  int32_t ZwxLineBold = 0;  // 0..2
  TColor ZwxRectColorUp = 0;
  TColor ZwxRectColorDown = 0;
  TLineSet<7> QkxLines;  // day counts all 0
  bool QkxLineBold = false;
  int32_t WrDays = 0;
  int32_t WrDays2 = 0;
  TLineSet<7> BgxLines;
  TColor TitleColor_ZXG = 0;
  int32_t QaqstdDays = 0;
  TLineSet<60> RsiTestLines;
  TLineSet<60> ZwxTestLines;
  int32_t AtrDays = 0;
  TColor DywqFlashColor = 0;
  TColor DywqTextColor = 0;
  TColor DywqLowColor = 0;
  TColor DywqHighColor = 0;
  TColor DywqJytsColor = 0;
  bool DywqInfoDisplayed = false;
  TColor DywqInfoBackColor = 0;
  TColor DywqInfoColor = 0;
  // "ZBFH", "ZBXH", "ZBWB", "LSAN", "ZQTS", "JYTS", "FDTS", "FDTSZBWB",
  // "BFDTSZBXH", in this order.
  bool DywqShowFlags[kDywqShowFlagCount] = {};

  bool operator==(const RDataRecord_ZBCS&) const = default;
};

// Signal-calculation and signal-search parameters. A value-initialised block
// is all zero; DefaultSignalParams gives the defaults in code.
struct RDataRecord_XHCS {
  int32_t RsiDays = 0;  // the first day count of RDataRecord_ZBCS::RsiLines
  int32_t WmsDays = 0;  // RDataRecord_ZBCS::WmsDays
  int32_t MaxWMS = 0;
  int32_t MinWMS = 0;
  int32_t MaxRSI = 0;
  int32_t MinRSI = 0;
  bool MaxWMSChecked = false;
  bool MinWMSChecked = false;
  bool MaxRSIChecked = false;
  bool MinRSIChecked = false;
  int32_t DeviationRSI[5] = {};
  int32_t DeviationWMS[5] = {};
  int32_t ConditionRelation = 0;
  int32_t AverageDays[3] = {};
  int32_t QaRsiDays[7] = {};
  bool QaRsiVisible[5] = {};
  TColor QaRsiColor[5] = {};
  int32_t MacdFastDays = 0;
  int32_t MacdSlowDays = 0;
  int32_t MacdAverageDays = 0;
  int32_t KdjDays = 0;
  int32_t KdjKDays = 0;
  int32_t KdjDDays = 0;
  double UpLimit = 0;    // fraction
  double DownLimit = 0;  // fraction

  bool operator==(const RDataRecord_XHCS&) const = default;
};

// The 30-colour table of the "RSI" 60-line set (the set holds it twice).
inline constexpr TColor kThirtyLineColors[30] = {
    0xFFFF,   0xFF00FF, 0xFFFFFF, 0xFF0000, 0xFF,     0x8000,   0xFF,     0xFF,
    0xFF0000, 0x80,     0x808000, 0xC0C0C0, 0xC0DCC0, 0x86C2FF, 0x94AC55, 0xB4E3F8,
    0xB5F7E2, 0xEFF8B4, 0xF5B6BB, 0xF8ADFE, 0xD2CCDF, 0x86A4FD, 0x381CB,  0x18F5DA,
    0x4823D,  0xFDB179, 0x8A026B, 0x660686, 0x5C16C7, 0x775172};

// The block a settings store without any key gives.
RDataRecord_ZBCS DefaultIndicatorParams();
// The block a settings store without any key gives; its first two fields are
// taken from `indicator` (the RSI line's first day count and the WMS days).
RDataRecord_XHCS DefaultSignalParams(const RDataRecord_ZBCS& indicator);
// DefaultSignalParams of DefaultIndicatorParams.
RDataRecord_XHCS DefaultSignalParams();

// The 30-colour table of the "ZWX2" 60-line set: its own first twelve
// colours, then entries 13 to 30 of kThirtyLineColors.
inline constexpr TColor kZwx2LineColors[30] = {
    0xFFFF80, 0x8080FF, 0xFFFF,   0x8080,   0xFF00FF, 0xFFFFFF, 0xFF00,    0xFF,
    0xFF0000, 0x80,     0x808000, 0xC0C0C0, 0xC0DCC0, 0x86C2FF, 0x94AC55, 0xB4E3F8,
    0xB5F7E2, 0xEFF8B4, 0xF5B6BB, 0xF8ADFE, 0xD2CCDF, 0x86A4FD, 0x381CB,  0x18F5DA,
    0x4823D,  0xFDB179, 0x8A026B, 0x660686, 0x5C16C7, 0x775172};

// Every field of a block by name, in field order, as (name, value text):
// counts and switches in decimal, colours as "$" and six hex digits, line
// sets as one entry per run ("MALines.Days" = "5,30,120,0,...").
std::vector<std::pair<std::string, std::string>> DescribeIndicatorParams(const RDataRecord_ZBCS& p);
std::vector<std::pair<std::string, std::string>> DescribeSignalParams(const RDataRecord_XHCS& p);

}  // namespace qa
