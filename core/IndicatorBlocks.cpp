/*
 * Builds the default values of the two parameter blocks and turns a block into a list of name and
 * text pairs. The defaults start from an all-zero block, so an entry that is not assigned stays 0,
 * which in a line set means a line that is not drawn. The signal defaults take two fields from an
 * indicator block, so that block has to be filled first. The describing functions append through a
 * Describer, and the order of their calls is the order of the result.
 */
#include "core/IndicatorBlocks.h"

#include <cstdio>

namespace qa {
namespace {

// The five-colour run that the 20-line sets repeat.
constexpr TColor kFiveColors[5] = {0xFFFF, 0xFF00FF, 0xFFFFFF, 0xFF0000, 0xFF};

// Days 1..30 then 0; the thirty colours twice.
void FillSixtyLines(TLineSet<60>& set, const TColor (&colors)[30]) {
  // Entry 29 gets day count 30 and colors[29]; entry 30 gets day count 0 and starts again at
  // colors[0]. The second half therefore has colours ready but no line to draw.
  for (int i = 0; i < 60; ++i) {
    set.Days[i] = i < 30 ? i + 1 : 0;
    set.Colors[i] = colors[i % 30];
  }
}

using TFields = std::vector<std::pair<std::string, std::string>>;

// Six digits is a minimum width: 0xFF gives "$0000FF", while a value above 0xFFFFFF would print
// more digits.
std::string ColorText(TColor c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "$%06X", static_cast<unsigned>(c));
  return buf;
}

// The format is chosen at run time, so both branches are compiled for each T, which must convert
// to TColor and also suit std::to_string. Entries 5 and 30 give "5,30" as counts and
// "$000005,$00001E" as colours; n of 0 gives an empty string.
template <class T>
std::string Join(const T* values, int n, bool colors) {
  std::string s;
  for (int i = 0; i < n; ++i) {
    if (i > 0) s += ',';
    s += colors ? ColorText(static_cast<TColor>(values[i])) : std::to_string(values[i]);
  }
  return s;
}

std::string BoolText(bool b) { return b ? "1" : "0"; }

std::string FloatText(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.10g", v);
  return buf;
}

// Holds a reference to the caller's list, which must outlive it. Names are appended as given,
// without a check for duplicates.
struct Describer {
  TFields& out;
  void Int(const char* name, int32_t v) { out.emplace_back(name, std::to_string(v)); }
  void Color(const char* name, TColor v) { out.emplace_back(name, ColorText(v)); }
  void Bool(const char* name, bool v) { out.emplace_back(name, BoolText(v)); }
  void Float(const char* name, double v) { out.emplace_back(name, FloatText(v)); }
  void Ints(const char* name, const int32_t* v, int n) { out.emplace_back(name, Join(v, n, false)); }
  void Colors(const char* name, const TColor* v, int n) { out.emplace_back(name, Join(v, n, true)); }
  void Bools(const char* name, const bool* v, int n) {
    std::string s;
    // BoolText returns a std::string, so the plus joins text and does not move a pointer. The
    // flags true, false, true give "1,0,1".
    for (int i = 0; i < n; ++i) s += (i > 0 ? "," : "") + BoolText(v[i]);
    out.emplace_back(name, s);
  }
  template <int N>
  void Lines(const std::string& name, const TLineSet<N>& set) {
    // N comes from the set's type, so unused lines are printed too: a seven-line set gives seven
    // entries in both runs.
    out.emplace_back(name + ".Days", Join(set.Days, N, false));
    out.emplace_back(name + ".Colors", Join(set.Colors, N, true));
  }
};

}  // namespace

// Relies on value-initialisation for what it leaves out, such as the day counts of QkxLines and
// the tails of the partly used line sets. A new field whose default is not 0 or false needs an
// assignment here.
RDataRecord_ZBCS DefaultIndicatorParams() {
  RDataRecord_ZBCS p{};
  p.FlashSignals = true;

  // One loop fills both sets, which works because VolumeMALines also has 20 lines; if either size
  // changes, the loop must be split. The five colours repeat four times, so entry 7 gets
  // kFiveColors[2].
  for (int i = 0; i < TMALineSet::kLines; ++i) {
    p.MALines.Colors[i] = kFiveColors[i % 5];
    p.MALines.LineWidths[i] = 1;
    p.VolumeMALines.Colors[i] = kFiveColors[i % 5];
  }
  // The candle and volume averages start with the same three day counts. Entries 3 to 19 keep 0,
  // so they have a colour but are off until a day count is set.
  const int32_t ma_days[3] = {5, 30, 120};
  for (int i = 0; i < 3; ++i) {
    p.MALines.Days[i] = ma_days[i];
    p.VolumeMALines.Days[i] = ma_days[i];
  }
  p.ExpmaLines.Days[0] = 12;
  p.ExpmaLines.Days[1] = 50;
  // Five lines get a colour but only the first two have a day count, so the other three are off by
  // default.
  for (int i = 0; i < 5; ++i) p.ExpmaLines.Colors[i] = kFiveColors[i];

  p.MacdFastDays = 12;
  p.MacdSlowDays = 26;
  p.MacdAverageDays = 9;
  p.WmsDays = 10;
  p.CciDays = 14;
  p.BiasDays[0] = 6;
  p.BiasDays[1] = 12;
  p.BiasDays[2] = 24;
  p.BrarDays = 26;
  p.MikeDays = 12;
  p.WvadDays = 24;
  p.WvadAverageDays = 6;
  // The order is by index, not by size: entry 0 holds 26 and the smaller 10 comes after it.
  // Sorting the values would move them to other entries of CrDays.
  const int32_t cr[5] = {26, 10, 20, 40, 62};
  for (int i = 0; i < 5; ++i) p.CrDays[i] = cr[i];
  p.VrDays = 26;
  p.VrAverageDays = 6;
  p.EmvDays = 14;
  p.EmvAverageDays = 9;
  p.RocDays = 12;
  p.RocAverageDays = 6;
  p.TrixDays = 12;
  p.TrixAverageDays = 9;
  p.DmaShortDays = 10;
  p.DmaLongDays = 50;
  p.DmaAverageDays = 10;
  p.DmiDays = 7;
  p.DmiAverageDays = 6;
  p.KdjDays = 9;
  p.KdjKDays = 3;
  p.KdjDDays = 3;
  p.KdjKColor = 0xFF;
  p.KdjDColor = 0xFF00;
  p.KdjJColor = 0xFF0000;

  // Days 3 to 7 of the RSI set are never in use (the reader zeroes them).
  p.RsiLines.Days[0] = 6;
  p.RsiLines.Days[1] = 12;
  // This table also colours BgxLines further down, so a change here alters both sets.
  const TColor rsi_colors[7] = {0xFFFF, 0xFF00FF, 0xFFFFFF, 0xFF0000, 0xFF, 0x8000, 0xFF};
  for (int i = 0; i < 7; ++i) p.RsiLines.Colors[i] = rsi_colors[i];

  p.BollDays = 20;
  p.BollUpMultiple = 2.0;
  p.BollDownMultiple = 2.0;
  p.BollMBColor = 0xFFFFFF;
  p.BollUpColor = 0xFFFF;
  p.BollDownColor = 0xFF00FF;
  p.MacdSignalDays = 20;
  p.KdjSignalDays = 20;

  // Assigning false and 0 changes nothing in this block, since p{} already holds them; it matters
  // if the starting value ever changes.
  p.FontBold = false;
  p.LineBold = false;
  p.ImageBackColor = 0;
  p.TableLineColor = 0x8A8AFF;
  p.TitleColor = 0xFFFF;
  p.DataColor = 0xFFFFFF;
  p.SaleColor = 0xFF8000;
  p.BuyColor = 0xFF;
  p.UpKline = 0xFF;
  p.DownKline = 0xFF00;
  p.UpTrendLine = 0xFFFF;
  p.DownTrendLine = 0xFF0000;
  p.RegionColor = 0x141450;
  p.NotRegionColor = 0x404000;
  p.DrawLineColor = 0xFFFF;
  p.CurrentLineColor = 0xB4B4B4;
  p.MinGridLineColor = 0x96;
  p.MinDataGridLineColor = 0xB4B4B4;
  p.LastCloseFontColor = 0xFFFFFF;
  p.DownFontColor = 0xFF00;
  p.UpFontColor = 0xFF;
  p.AveragePriceColor = 0xFFFF;
  p.ReadTimePriceColor = 0xFFFFFF;
  p.VolumeLineColor = 0xFFFF;
  p.TitleFontColor1 = 0xB4B4B4;
  p.TitleFontColor2 = 0xFFFF;
  p.ContentFontColor1 = 0xFFFF;
  p.ContentFontColor2 = 0xB4B4B4;
  p.GridBackColor = 0;
  p.GridTitleColor = 0xFFFF00;
  p.GridContentColor = 0xFFFF;
  p.GridLineColor = 0x80;
  p.GridSelectBackColor = 0x505050;

  p.FyColors.FangColor = 0xFF00;
  p.FyColors.YuanColor = 0xFF;
  const TColor fy[5] = {0xFFFF, 0xFF00, 0xFFFF00, 0xFF0000, 0xFF};
  for (int i = 0; i < 10; ++i) p.FyColors.Lines[i] = {false, fy[i % 5]};

  // Three lines get a day count and a colour; the other 17 entries keep 0 for both.
  const int32_t zjlx_days[3] = {5, 30, 120};
  for (int i = 0; i < 3; ++i) {
    p.ZjlxLines.Days[i] = zjlx_days[i];
    p.ZjlxLines.Colors[i] = kFiveColors[i];
  }

  // ZWX: 1, 3, ..., 19, then 2, 4, ..., 20, then 200, 300, 21 (fixed).
  for (int i = 0; i < 10; ++i) {
    // The first pass writes 1 to entry 0 and 2 to entry 10, the last writes 19 to entry 9 and 20
    // to entry 19. The odd counts thus fill the first ten entries and the even ones the next ten.
    p.ZwxLines.Days[i] = 2 * i + 1;
    p.ZwxLines.Days[10 + i] = 2 * i + 2;
  }
  p.ZwxLines.Days[20] = 200;
  p.ZwxLines.Days[21] = 300;
  p.ZwxLines.Days[22] = 21;
  // Colours go by entry, not by day count, so this table must be reordered together with the day
  // counts. Day count 2 sits in entry 10 and gets 0x8080FF, the colour that kZwx2LineColors gives
  // its second line. The two sets agree in this way for day counts 1 to 21.
  const TColor zwx[23] = {0xFFFF80, 0xFFFF,   0xFF00FF, 0xFF00,   0xFF0000, 0x808000,
                          0xC0DCC0, 0x94AC55, 0xB5F7E2, 0xF5B6BB, 0x8080FF, 0x8080,
                          0xFFFFFF, 0xFF,     0x80,     0xC0C0C0, 0x86C2FF, 0xB4E3F8,
                          0xEFF8B4, 0xF8ADFE, 0x86A4FD, 0x381CB,  0xD2CCDF};
  for (int i = 0; i < 23; ++i) p.ZwxLines.Colors[i] = zwx[i];
  p.ZwxLineBold = 0;
  p.ZwxRectColorUp = 0;
  p.ZwxRectColorDown = 0;

  const TColor qkx[7] = {0xFFFF, 0xFF, 0xFFFFFF, 0xFF0000, 0xFF00FF, 0x8000, 0x800080};
  for (int i = 0; i < 7; ++i) p.QkxLines.Colors[i] = qkx[i];
  p.QkxLineBold = true;
  p.WrDays = 10;
  p.WrDays2 = 6;

  // The seventh line has day count 0: it gets a colour from the shared table but is off by
  // default.
  const int32_t bgx_days[7] = {5, 13, 21, 34, 55, 89, 0};
  for (int i = 0; i < 7; ++i) {
    p.BgxLines.Days[i] = bgx_days[i];
    p.BgxLines.Colors[i] = rsi_colors[i];
  }
  p.TitleColor_ZXG = 0xFFFF54;
  p.QaqstdDays = 20;
  // Both 60-line sets get the same day counts and differ in their colour tables alone.
  FillSixtyLines(p.RsiTestLines, kThirtyLineColors);
  FillSixtyLines(p.ZwxTestLines, kZwx2LineColors);
  p.AtrDays = 14;

  p.DywqFlashColor = 0xFFFFFF;
  p.DywqTextColor = 0xFFFF;
  p.DywqLowColor = 0xFF;
  p.DywqHighColor = 0xFFFF;
  p.DywqJytsColor = 0xFF00;
  p.DywqInfoDisplayed = true;
  p.DywqInfoBackColor = 0x2E2E2E;
  p.DywqInfoColor = 0xFFFF;
  // The loop variable is a reference; with a plain bool the loop would set copies and leave the
  // flags false.
  for (bool& f : p.DywqShowFlags) f = true;
  return p;
}

// Copies two values out of the indicator block at the time of the call; a later change to that
// block does not reach the result. The four Checked flags and both Deviation arrays are not
// assigned, so they stay false and 0.
RDataRecord_XHCS DefaultSignalParams(const RDataRecord_ZBCS& indicator) {
  RDataRecord_XHCS p{};
  p.RsiDays = indicator.RsiLines.Days[0];
  p.WmsDays = indicator.WmsDays;
  p.MaxWMS = 100;
  p.MinWMS = 0;
  p.MaxRSI = 100;
  p.MinRSI = 0;
  p.ConditionRelation = 0;
  p.AverageDays[0] = 15;
  p.AverageDays[1] = 20;
  p.AverageDays[2] = 30;
  // There are seven day counts but five visibility flags and colours, hence two loops with
  // different bounds. Filling the flags in the first loop would write past their end.
  const int32_t qa_rsi[7] = {3, 5, 6, 7, 8, 9, 10};
  for (int i = 0; i < 7; ++i) p.QaRsiDays[i] = qa_rsi[i];
  const TColor qa_rsi_colors[5] = {0xFFFF, 0xFF00, 0xFFFF00, 0xFF0000, 0xFF};
  for (int i = 0; i < 5; ++i) {
    p.QaRsiVisible[i] = true;
    p.QaRsiColor[i] = qa_rsi_colors[i];
  }
  // The MACD and KDJ counts here are separate from those in the indicator block, which has 12, 26,
  // 9 and 9, 3, 3 by default. They are not taken from the indicator parameter.
  p.MacdFastDays = 15;
  p.MacdSlowDays = 20;
  p.MacdAverageDays = 3;
  p.KdjDays = 11;
  p.KdjKDays = 7;
  p.KdjDDays = 2;
  // As fractions, 0.08 stands for 8 percent and 0.1045 for 10.45 percent.
  p.UpLimit = 0.08;
  p.DownLimit = 0.1045;
  return p;
}

RDataRecord_XHCS DefaultSignalParams() { return DefaultSignalParams(DefaultIndicatorParams()); }

// The fields are listed by hand. One added to the struct stays out of this list until a call is
// added at its place, while the defaulted operator== compares it at once.
std::vector<std::pair<std::string, std::string>> DescribeIndicatorParams(const RDataRecord_ZBCS& p) {
  TFields out;
  Describer d{out};
  d.Bool("FlashSignals", p.FlashSignals);
  d.Ints("MALines.Days", p.MALines.Days, TMALineSet::kLines);
  d.Colors("MALines.Colors", p.MALines.Colors, TMALineSet::kLines);
  d.Ints("MALines.LineWidths", p.MALines.LineWidths, TMALineSet::kLines);
  d.Lines("VolumeMALines", p.VolumeMALines);
  d.Lines("ExpmaLines", p.ExpmaLines);
  d.Int("MacdFastDays", p.MacdFastDays);
  d.Int("MacdSlowDays", p.MacdSlowDays);
  d.Int("MacdAverageDays", p.MacdAverageDays);
  d.Int("WmsDays", p.WmsDays);
  d.Int("CciDays", p.CciDays);
  // The array is passed as a pointer, so the literal count must match the declared size; the
  // compiler does not check it.
  d.Ints("BiasDays", p.BiasDays, 3);
  d.Int("BrarDays", p.BrarDays);
  d.Int("MikeDays", p.MikeDays);
  d.Int("WvadDays", p.WvadDays);
  d.Int("WvadAverageDays", p.WvadAverageDays);
  d.Ints("CrDays", p.CrDays, 5);
  d.Int("VrDays", p.VrDays);
  d.Int("VrAverageDays", p.VrAverageDays);
  d.Int("EmvDays", p.EmvDays);
  d.Int("EmvAverageDays", p.EmvAverageDays);
  d.Int("RocDays", p.RocDays);
  d.Int("RocAverageDays", p.RocAverageDays);
  d.Int("TrixDays", p.TrixDays);
  d.Int("TrixAverageDays", p.TrixAverageDays);
  d.Int("DmaShortDays", p.DmaShortDays);
  d.Int("DmaLongDays", p.DmaLongDays);
  d.Int("DmaAverageDays", p.DmaAverageDays);
  d.Int("DmiDays", p.DmiDays);
  d.Int("DmiAverageDays", p.DmiAverageDays);
  d.Int("KdjDays", p.KdjDays);
  d.Int("KdjKDays", p.KdjKDays);
  d.Int("KdjDDays", p.KdjDDays);
  d.Color("KdjKColor", p.KdjKColor);
  d.Color("KdjDColor", p.KdjDColor);
  d.Color("KdjJColor", p.KdjJColor);
  d.Lines("RsiLines", p.RsiLines);
  d.Int("BollDays", p.BollDays);
  d.Float("BollUpMultiple", p.BollUpMultiple);
  d.Float("BollDownMultiple", p.BollDownMultiple);
  d.Color("BollMBColor", p.BollMBColor);
  d.Color("BollUpColor", p.BollUpColor);
  d.Color("BollDownColor", p.BollDownColor);
  d.Int("MacdSignalDays", p.MacdSignalDays);
  d.Int("KdjSignalDays", p.KdjSignalDays);
  d.Bool("FontBold", p.FontBold);
  d.Bool("LineBold", p.LineBold);
  d.Color("ImageBackColor", p.ImageBackColor);
  d.Color("TableLineColor", p.TableLineColor);
  d.Color("TitleColor", p.TitleColor);
  d.Color("DataColor", p.DataColor);
  d.Color("SaleColor", p.SaleColor);
  d.Color("BuyColor", p.BuyColor);
  d.Color("UpKline", p.UpKline);
  d.Color("DownKline", p.DownKline);
  d.Color("UpTrendLine", p.UpTrendLine);
  d.Color("DownTrendLine", p.DownTrendLine);
  d.Color("RegionColor", p.RegionColor);
  d.Color("NotRegionColor", p.NotRegionColor);
  d.Color("DrawLineColor", p.DrawLineColor);
  d.Color("CurrentLineColor", p.CurrentLineColor);
  d.Color("MinGridLineColor", p.MinGridLineColor);
  d.Color("MinDataGridLineColor", p.MinDataGridLineColor);
  d.Color("LastCloseFontColor", p.LastCloseFontColor);
  d.Color("DownFontColor", p.DownFontColor);
  d.Color("UpFontColor", p.UpFontColor);
  d.Color("AveragePriceColor", p.AveragePriceColor);
  d.Color("ReadTimePriceColor", p.ReadTimePriceColor);
  d.Color("VolumeLineColor", p.VolumeLineColor);
  d.Color("TitleFontColor1", p.TitleFontColor1);
  d.Color("TitleFontColor2", p.TitleFontColor2);
  d.Color("ContentFontColor1", p.ContentFontColor1);
  d.Color("ContentFontColor2", p.ContentFontColor2);
  d.Color("GridBackColor", p.GridBackColor);
  d.Color("GridTitleColor", p.GridTitleColor);
  d.Color("GridContentColor", p.GridContentColor);
  d.Color("GridLineColor", p.GridLineColor);
  d.Color("GridSelectBackColor", p.GridSelectBackColor);
  d.Color("FyColors.FangColor", p.FyColors.FangColor);
  d.Color("FyColors.YuanColor", p.FyColors.YuanColor);
  // Describer reads contiguous arrays, but here flag and colour alternate inside the Line structs.
  // They are copied into two parallel arrays first, so that entry i of both runs describes line i.
  bool fy_visible[10];
  TColor fy_colors[10];
  for (int i = 0; i < 10; ++i) {
    fy_visible[i] = p.FyColors.Lines[i].Visible;
    fy_colors[i] = p.FyColors.Lines[i].Color;
  }
  d.Bools("FyColors.Visible", fy_visible, 10);
  d.Colors("FyColors.Colors", fy_colors, 10);
  d.Lines("ZjlxLines", p.ZjlxLines);
  d.Lines("ZwxLines", p.ZwxLines);
  // Printed as a number because this field has a range of 0 to 2, unlike the QkxLineBold switch.
  d.Int("ZwxLineBold", p.ZwxLineBold);
  d.Color("ZwxRectColorUp", p.ZwxRectColorUp);
  d.Color("ZwxRectColorDown", p.ZwxRectColorDown);
  d.Lines("QkxLines", p.QkxLines);
  d.Bool("QkxLineBold", p.QkxLineBold);
  d.Int("WrDays", p.WrDays);
  d.Int("WrDays2", p.WrDays2);
  d.Lines("BgxLines", p.BgxLines);
  d.Color("TitleColor_ZXG", p.TitleColor_ZXG);
  d.Int("QaqstdDays", p.QaqstdDays);
  d.Lines("RsiTestLines", p.RsiTestLines);
  d.Lines("ZwxTestLines", p.ZwxTestLines);
  d.Int("AtrDays", p.AtrDays);
  d.Color("DywqFlashColor", p.DywqFlashColor);
  d.Color("DywqTextColor", p.DywqTextColor);
  d.Color("DywqLowColor", p.DywqLowColor);
  d.Color("DywqHighColor", p.DywqHighColor);
  d.Color("DywqJytsColor", p.DywqJytsColor);
  d.Bool("DywqInfoDisplayed", p.DywqInfoDisplayed);
  d.Color("DywqInfoBackColor", p.DywqInfoBackColor);
  d.Color("DywqInfoColor", p.DywqInfoColor);
  d.Bools("DywqShowFlags", p.DywqShowFlags, kDywqShowFlagCount);
  return out;
}

// Works like DescribeIndicatorParams, with the same need to add new fields by hand. Some names,
// such as MacdFastDays and KdjDays, occur in both lists, so joining the two would leave ambiguous
// names.
std::vector<std::pair<std::string, std::string>> DescribeSignalParams(const RDataRecord_XHCS& p) {
  TFields out;
  Describer d{out};
  d.Int("RsiDays", p.RsiDays);
  d.Int("WmsDays", p.WmsDays);
  d.Int("MaxWMS", p.MaxWMS);
  d.Int("MinWMS", p.MinWMS);
  d.Int("MaxRSI", p.MaxRSI);
  d.Int("MinRSI", p.MinRSI);
  d.Bool("MaxWMSChecked", p.MaxWMSChecked);
  d.Bool("MinWMSChecked", p.MinWMSChecked);
  d.Bool("MaxRSIChecked", p.MaxRSIChecked);
  d.Bool("MinRSIChecked", p.MinRSIChecked);
  d.Ints("DeviationRSI", p.DeviationRSI, 5);
  d.Ints("DeviationWMS", p.DeviationWMS, 5);
  d.Int("ConditionRelation", p.ConditionRelation);
  d.Ints("AverageDays", p.AverageDays, 3);
  // Seven day counts are followed by runs of five flags and five colours; entries 5 and 6 have no
  // partner there.
  d.Ints("QaRsiDays", p.QaRsiDays, 7);
  d.Bools("QaRsiVisible", p.QaRsiVisible, 5);
  d.Colors("QaRsiColor", p.QaRsiColor, 5);
  d.Int("MacdFastDays", p.MacdFastDays);
  d.Int("MacdSlowDays", p.MacdSlowDays);
  d.Int("MacdAverageDays", p.MacdAverageDays);
  d.Int("KdjDays", p.KdjDays);
  d.Int("KdjKDays", p.KdjKDays);
  d.Int("KdjDDays", p.KdjDDays);
  d.Float("UpLimit", p.UpLimit);
  d.Float("DownLimit", p.DownLimit);
  return out;
}

}  // namespace qa
