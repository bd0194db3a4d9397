/*
 * Reads, writes and exchanges the parameters of the chart indicators: day counts, multiples, line
 * colours and switches. Typed getters and setters sit directly on the INI file, and the other
 * methods are built on them: LoadIntoZBCS copies the values into one parameter record, ExportSync
 * turns them into sync records, and ImportSync lays received records over the current values and
 * stores the result. Section and key names must agree between getter and setter, and between
 * export and import, or a value silently falls back to its default or current state.
 * LoadIndicatorParams gathers this and several other sections into the same record.
 */
#include "core/settings/IndicatorSections.h"

#include <algorithm>

#include "core/settings/SectionKeys.h"
#include "core/IndicatorMap.h"
#include "core/settings/ColorSections.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/LineSections.h"
#include "core/settings/SignalSections.h"
#include "core/settings/SyncGroups.h"
#include "core/settings/ViewSections.h"
#include "platform/IniFile.h"

namespace qa {
namespace {

using section_keys::AsInt;
using section_keys::AsColor;
using section_keys::Key;

// Serves two roles: the section name of the single values in the INI file, and the key name of
// those values in the sync records.
constexpr std::string_view kParam = "PARAM";
constexpr std::string_view kSignal = "Signal";

constexpr int32_t kRsiDays[7] = {6, 12, 24, 0, 0, 0, 0};
constexpr TColor kRsiColors[7] = {0x00FFFF, 0xFF00FF, 0xFFFFFF, 0xFF0000, 0x0000FF, 0x008000, 0x0000FF};
// BGX has its own day defaults but shares kRsiColors for its colours.
constexpr int32_t kBgxDays[7] = {5, 13, 21, 34, 55, 89, 0};
constexpr int32_t kZjlxDays[3] = {5, 30, 120};
constexpr TColor kZjlxColors[3] = {0x00FFFF, 0xFF00FF, 0xFFFFFF};
constexpr int32_t kExpmaDays[5] = {12, 50, 0, 0, 0};
constexpr TColor kExpmaColors[5] = {0x00FFFF, 0xFF00FF, 0xFFFFFF, 0xFF0000, 0x0000FF};
constexpr TColor kFyColors[5] = {0x00FFFF, 0x00FF00, 0xFFFF00, 0xFF0000, 0x0000FF};
constexpr TColor kQkxColors[7] = {0x00FFFF, 0x0000FF, 0xFFFFFF, 0xFF0000, 0xFF00FF, 0x008000, 0x800080};
// Seven zeros rather than an empty table: the line readers stop at the shorter of the two default
// tables, so an empty one would also stop the colours from being read.
constexpr int32_t kNoDays[7] = {};



// One integer key through the records: (section, key) with the current value
// as default.
int32_t Look(const TSyncRecords& r, std::string_view section, std::string_view key, int32_t current) {
  return ReadSyncIntSetting(r, section, key, current);
}

template <int N>
void ExportLines(std::string_view section, const TLineSet<N>& lines, TSyncRecords& out, int count) {
  // A count that is negative or above N means all lines. With count 5, the loop adds Days1, Color1
  // up to Days5, Color5.
  if (count < 0 || count > N) count = N;
  for (int i = 1; i <= count; ++i) {
    AddSyncIntSetting(out, section, Key("Days", i), lines.Days[i - 1]);
    AddSyncIntSetting(out, section, Key("Color", i), AsInt(lines.Colors[i - 1]));
  }
}

template <int N>
void ImportLines(const TSyncRecords& records, std::string_view section, TLineSet<N>& out,
                 const TLineSet<N>& current) {
  // The whole set is copied first, so whatever the caller's object held from an earlier import is
  // gone before the lookups start.
  out = current;
  for (int i = 1; i <= N; ++i) {
    out.Days[i - 1] = Look(records, section, Key("Days", i), current.Days[i - 1]);
    out.Colors[i - 1] = AsColor(Look(records, section, Key("Color", i), AsInt(current.Colors[i - 1])));
  }
}

}  // namespace

// ---- TConfigItem_ZBCS -------------------------------------------------------------

void TConfigItem_ZBCS::ReadLines20(TLines20& out, std::string_view section,
                                   std::span<const int32_t> day_defaults,
                                   std::span<const TColor> color_defaults) const {
  // Clears the set first, because the loop fills only as many lines as both default tables cover.
  // The tables thus decide how many lines an indicator has: ZJLX passes three, so its lines from 4
  // on stay in the cleared state and their keys aren't read.
  out = {};
  const size_t n = std::min<size_t>(std::min(day_defaults.size(), color_defaults.size()), TLines20::kLines);
  for (size_t i = 0; i < n; ++i) {
    const int line = static_cast<int>(i) + 1;
    out.Days[i] = IniFile().ReadInteger(section, Key("Days", line), day_defaults[i]);
    out.Colors[i] = AsColor(IniFile().ReadInteger(section, Key("Color", line), AsInt(color_defaults[i])));
  }
}

void TConfigItem_ZBCS::ReadLines7(TLines7& out, std::string_view section, bool fixed_days,
                                  std::span<const int32_t> day_defaults,
                                  std::span<const TColor> color_defaults) const {
  out = {};
  const size_t n = std::min<size_t>(std::min(day_defaults.size(), color_defaults.size()), TLines7::kLines);
  for (size_t i = 0; i < n; ++i) {
    const int line = static_cast<int>(i) + 1;
    // With fixed_days the day count comes straight from the defaults and a stored "Days" key is
    // ignored; colours are still read from the file.
    out.Days[i] = fixed_days ? day_defaults[i] : IniFile().ReadInteger(section, Key("Days", line), day_defaults[i]);
    out.Colors[i] = AsColor(IniFile().ReadInteger(section, Key("Color", line), AsInt(color_defaults[i])));
  }
}

void TConfigItem_ZBCS::WriteLines20(const TLines20& lines, std::string_view section) {
  // Writes every line of the set, including those past an indicator's default tables, which
  // ReadLines20 won't read back.
  for (int i = 1; i <= TLines20::kLines; ++i) {
    IniFile().WriteInteger(section, Key("Days", i), lines.Days[i - 1]);
    IniFile().WriteInteger(section, Key("Color", i), AsInt(lines.Colors[i - 1]));
  }
}

void TConfigItem_ZBCS::WriteLines7(const TLines7& lines, std::string_view section, bool colors_only) {
  for (int i = 1; i <= TLines7::kLines; ++i) {
    // Skipping the days leaves any stored "Days" keys as they are, which matters where another
    // object uses the same section.
    if (!colors_only) IniFile().WriteInteger(section, Key("Days", i), lines.Days[i - 1]);
    IniFile().WriteInteger(section, Key("Color", i), AsInt(lines.Colors[i - 1]));
  }
}

void TConfigItem_ZBCS::ExportLines20(std::string_view section, const TLines20& lines, TSyncRecords& out,
                                     int count) {
  ExportLines(section, lines, out, count);
}
void TConfigItem_ZBCS::ExportLines7(std::string_view section, const TLines7& lines, TSyncRecords& out,
                                    int count) {
  ExportLines(section, lines, out, count);
}
void TConfigItem_ZBCS::ImportLines20(const TSyncRecords& records, std::string_view section, TLines20& out,
                                     const TLines20& current) {
  ImportLines(records, section, out, current);
}
void TConfigItem_ZBCS::ImportLines7(const TSyncRecords& records, std::string_view section, TLines7& out,
                                    const TLines7& current) {
  ImportLines(records, section, out, current);
}

// ---- TConfigItem_ZBX ------------------------------------------------------------------

#define QA_INT(section, key, def) IniFile().ReadInteger(section, key, def)
// Both shorthands call IniFile() unqualified, so they work only inside a section's member
// functions. They are undefined again before LoadIndicatorParams.
#define QA_PUT(section, key, v) IniFile().WriteInteger(section, key, v)

// The defaults apply only to a missing key. A stored 0 or negative number is returned as it
// stands, here and in the other plain getters; only GetQAQSTD filters its value.
TBiasParams TConfigItem_ZBX::GetBIAS() const {
  return {{QA_INT("BIAS", "DAY1", 6), QA_INT("BIAS", "DAY2", 12), QA_INT("BIAS", "DAY3", 24)}};
}
void TConfigItem_ZBX::SetBIAS(const TBiasParams& v) {
  QA_PUT("BIAS", "DAY1", v.days[0]);
  QA_PUT("BIAS", "DAY2", v.days[1]);
  QA_PUT("BIAS", "DAY3", v.days[2]);
}

TBollParams TConfigItem_ZBX::GetBOLL() const {
  TBollParams p;
  p.days = QA_INT("BOLL", "Days", 20);
  // The two multiples are the only fractional values here, so they need the float calls both in
  // the file and in the sync records.
  p.up_multiple = IniFile().ReadFloat("BOLL", "UpMultiple", 2.0);
  p.down_multiple = IniFile().ReadFloat("BOLL", "DownMultiple", 2.0);
  p.mb_color = AsColor(QA_INT("BOLL", "MBColor", 0xFFFFFF));
  p.up_color = AsColor(QA_INT("BOLL", "UpColor", 0x00FFFF));
  p.down_color = AsColor(QA_INT("BOLL", "DownColor", 0xFF00FF));
  return p;
}
void TConfigItem_ZBX::SetBOLL(const TBollParams& v) {
  QA_PUT("BOLL", "Days", v.days);
  IniFile().WriteFloat("BOLL", "UpMultiple", v.up_multiple);
  IniFile().WriteFloat("BOLL", "DownMultiple", v.down_multiple);
  QA_PUT("BOLL", "MBColor", AsInt(v.mb_color));
  QA_PUT("BOLL", "UpColor", AsInt(v.up_color));
  QA_PUT("BOLL", "DownColor", AsInt(v.down_color));
}

TCrParams TConfigItem_ZBX::GetCR() const {
  // The first key has no number, so days[0] is "DAY" and days[i] is "DAY" followed by i.
  // ExportSync and ImportSync rely on this when they loop from 1 to 4.
  return {{QA_INT("CR", "DAY", 26), QA_INT("CR", "DAY1", 10), QA_INT("CR", "DAY2", 20), QA_INT("CR", "DAY3", 40),
           QA_INT("CR", "DAY4", 62)}};
}
void TConfigItem_ZBX::SetCR(const TCrParams& v) {
  QA_PUT("CR", "DAY", v.days[0]);
  QA_PUT("CR", "DAY1", v.days[1]);
  QA_PUT("CR", "DAY2", v.days[2]);
  QA_PUT("CR", "DAY3", v.days[3]);
  QA_PUT("CR", "DAY4", v.days[4]);
}

TDmaParams TConfigItem_ZBX::GetDMA() const {
  return {QA_INT("DMA", "SHORTDAY", 10), QA_INT("DMA", "LONGDAY", 50), QA_INT("DMA", "ADAY", 10)};
}
void TConfigItem_ZBX::SetDMA(const TDmaParams& v) {
  QA_PUT("DMA", "SHORTDAY", v.short_days);
  QA_PUT("DMA", "LONGDAY", v.long_days);
  QA_PUT("DMA", "ADAY", v.average_days);
}

// The two numbers have a plain type shared with WR. LoadIntoZBCS gives them their roles: for DMI
// the second becomes the average days, for WR it is a second day count.
TTwoDays TConfigItem_ZBX::GetDMI() const { return {QA_INT("DMI", "DAY1", 7), QA_INT("DMI", "DAY2", 6)}; }
void TConfigItem_ZBX::SetDMI(const TTwoDays& v) {
  QA_PUT("DMI", "DAY1", v.days1);
  QA_PUT("DMI", "DAY2", v.days2);
}
TTwoDays TConfigItem_ZBX::GetWR() const { return {QA_INT("WR", "DAY1", 10), QA_INT("WR", "DAY2", 6)}; }
void TConfigItem_ZBX::SetWR(const TTwoDays& v) {
  QA_PUT("WR", "DAY1", v.days1);
  QA_PUT("WR", "DAY2", v.days2);
}

// Generates a getter and setter for an indicator stored as "DAY" and "ADAY" in its own section.
// The last two arguments are the defaults in that order, so EMV falls back to 14 days with an
// average of 9.
#define QA_DAYS_AVERAGE(Name, section, d, a)                                                    \
  TDaysAverage TConfigItem_ZBX::Get##Name() const {                                            \
    return {QA_INT(section, "DAY", d), QA_INT(section, "ADAY", a)};                             \
  }                                                                                            \
  void TConfigItem_ZBX::Set##Name(const TDaysAverage& v) {                                     \
    QA_PUT(section, "DAY", v.days);                                                            \
    QA_PUT(section, "ADAY", v.average_days);                                                   \
  }
QA_DAYS_AVERAGE(EMV, "EMV", 14, 9)
QA_DAYS_AVERAGE(ROC, "ROC", 12, 6)
QA_DAYS_AVERAGE(TRIX, "TRIX", 12, 9)
QA_DAYS_AVERAGE(VR, "VR", 26, 6)
QA_DAYS_AVERAGE(WVAD, "WVAD", 24, 6)
#undef QA_DAYS_AVERAGE

TKdjParams TConfigItem_ZBX::GetKDJ() const {
  // The braces fill the struct by position, so this list must follow the field order of
  // TKdjParams. Swapping two entries of the same type would still compile and mix up the values.
  return {QA_INT("KDJ", "Days", 9),
          QA_INT("KDJ", "KDays", 3),
          QA_INT("KDJ", "DDays", 3),
          AsColor(QA_INT("KDJ", "KColor", 0x0000FF)),
          AsColor(QA_INT("KDJ", "DColor", 0x00FF00)),
          AsColor(QA_INT("KDJ", "JColor", 0xFF0000))};
}
void TConfigItem_ZBX::SetKDJ(const TKdjParams& v) {
  QA_PUT("KDJ", "Days", v.days);
  QA_PUT("KDJ", "KDays", v.k_days);
  QA_PUT("KDJ", "DDays", v.d_days);
  QA_PUT("KDJ", "KColor", AsInt(v.k_color));
  QA_PUT("KDJ", "DColor", AsInt(v.d_color));
  QA_PUT("KDJ", "JColor", AsInt(v.j_color));
}

TMacdParams TConfigItem_ZBX::GetMACD() const {
  return {QA_INT("MACD", "FastDays", 12), QA_INT("MACD", "SlowDays", 26), QA_INT("MACD", "AverageDays", 9)};
}
void TConfigItem_ZBX::SetMACD(const TMacdParams& v) {
  QA_PUT("MACD", "FastDays", v.fast_days);
  QA_PUT("MACD", "SlowDays", v.slow_days);
  QA_PUT("MACD", "AverageDays", v.average_days);
}

int32_t TConfigItem_ZBX::GetBRAR() const { return QA_INT(kParam, "BRAR", 26); }
void TConfigItem_ZBX::SetBRAR(int32_t v) { QA_PUT(kParam, "BRAR", v); }
int32_t TConfigItem_ZBX::GetCCI() const { return QA_INT(kParam, "CCI", 14); }
void TConfigItem_ZBX::SetCCI(int32_t v) { QA_PUT(kParam, "CCI", v); }
int32_t TConfigItem_ZBX::GetMIKE() const { return QA_INT(kParam, "MIKE", 12); }
void TConfigItem_ZBX::SetMIKE(int32_t v) { QA_PUT(kParam, "MIKE", v); }
int32_t TConfigItem_ZBX::GetWMS() const { return QA_INT(kParam, "WMS", 10); }
void TConfigItem_ZBX::SetWMS(int32_t v) { QA_PUT(kParam, "WMS", v); }
int32_t TConfigItem_ZBX::GetATR() const { return QA_INT(kParam, "ATR", 14); }
void TConfigItem_ZBX::SetATR(int32_t v) { QA_PUT(kParam, "ATR", v); }
// A stored 0 or -5 reads as 20, so callers get a positive number even from a file edited by hand.
int32_t TConfigItem_ZBX::GetQAQSTD() const {
  const int32_t v = QA_INT(kParam, "QAQSTD", 20);
  return v > 0 ? v : 20;
}
// A value of 0 or less is dropped without an error, and the stored one stays.
void TConfigItem_ZBX::SetQAQSTD(int32_t v) {
  if (v > 0) QA_PUT(kParam, "QAQSTD", v);
}
int32_t TConfigItem_ZBX::GetKDJAverageDays() const { return QA_INT(kSignal, "KDJAverageDays", 20); }
int32_t TConfigItem_ZBX::GetMACDAverageDays() const { return QA_INT(kSignal, "MACDAverageDays", 20); }

TLines7 TConfigItem_ZBX::GetRSI() const {
  TLines7 t;
  ReadLines7(t, "RSI", false, kRsiDays, kRsiColors);
  for (int i = 2; i < 7; ++i) t.Days[i] = 0;
  return t;
}

void TConfigItem_ZBX::SetRSI(const TLines7& v) {
  QA_PUT("RSI", "Days1", v.Days[0]);
  QA_PUT("RSI", "Days2", v.Days[1]);
  WriteLines7(v, "RSI", /*colors_only=*/true);
  // Must come after the writes, because the table reloads from the file. RsiTestIfMade returns
  // null if the table hasn't been made, and then nothing needs refreshing; calling GetRSI_TEST
  // instead would create it for no use.
  if (TConfigItem_RSI_TEST* table = Owner().RsiTestIfMade()) table->LoadLines();
}

TLines7 TConfigItem_ZBX::GetBGX() const {
  TLines7 t;
  ReadLines7(t, "BGX", false, kBgxDays, kRsiColors);
  return t;
}
void TConfigItem_ZBX::SetBGX(const TLines7& v) { WriteLines7(v, "BGX", false); }

TLines20 TConfigItem_ZBX::GetZJLX() const {
  TLines20 t;
  ReadLines20(t, "ZJLX", kZjlxDays, kZjlxColors);
  return t;
}
void TConfigItem_ZBX::SetZJLX(const TLines20& v) { WriteLines20(v, "ZJLX"); }

TLines20 TConfigItem_ZBX::GetExpmaLine() const {
  TLines20 t;
  ReadLines20(t, "ExpmaLine", kExpmaDays, kExpmaColors);
  return t;
}
void TConfigItem_ZBX::SetExpmaLine(const TLines20& v) { WriteLines20(v, "ExpmaLine"); }

TFyColors TConfigItem_ZBX::GetFy() const {
  TFyColors f;
  f.FangColor = AsColor(QA_INT("Fy", "FangColor", 0x00FF00));
  f.YuanColor = AsColor(QA_INT("Fy", "YuanColor", 0x0000FF));
  for (int i = 1; i <= 10; ++i) {
    // The key is spelled "FyVisable" in the file and in the sync records. Correcting it in one
    // place would lose the stored switches, since a missing key reads as false.
    f.Lines[i - 1].Visible = IniFile().ReadBool("Fy", Key("FyVisable", i), false);
    f.Lines[i - 1].Color = AsColor(QA_INT("Fy", Key("FyColor", i), AsInt(kFyColors[(i - 1) % 5])));
  }
  return f;
}
void TConfigItem_ZBX::SetFy(const TFyColors& v) {
  QA_PUT("Fy", "FangColor", AsInt(v.FangColor));
  QA_PUT("Fy", "YuanColor", AsInt(v.YuanColor));
  for (int i = 1; i <= 10; ++i) {
    IniFile().WriteBool("Fy", Key("FyVisable", i), v.Lines[i - 1].Visible);
    QA_PUT("Fy", Key("FyColor", i), AsInt(v.Lines[i - 1].Color));
  }
}

// Goes through the getters, so code defaults, the RSI clearing and the QAQSTD check all apply to
// the record. It sets only this section's fields and leaves the rest of the record to the other
// sections, which allows them to fill the same one.
void TConfigItem_ZBX::LoadIntoZBCS(RDataRecord_ZBCS& p) const {
  p.ExpmaLines = GetExpmaLine();
  p.ZjlxLines = GetZJLX();
  p.RsiLines = GetRSI();
  p.KdjSignalDays = GetKDJAverageDays();
  p.MacdSignalDays = GetMACDAverageDays();
  const TMacdParams macd = GetMACD();
  p.MacdFastDays = macd.fast_days;
  p.MacdSlowDays = macd.slow_days;
  p.MacdAverageDays = macd.average_days;
  p.WmsDays = GetWMS();
  p.CciDays = GetCCI();
  p.AtrDays = GetATR();
  const TBiasParams bias = GetBIAS();
  // The copy length comes from the source array, so BiasDays needs room for three values and
  // CrDays below for five.
  std::copy(std::begin(bias.days), std::end(bias.days), p.BiasDays);
  p.BrarDays = GetBRAR();
  p.MikeDays = GetMIKE();
  const TDaysAverage wvad = GetWVAD();
  p.WvadDays = wvad.days;
  p.WvadAverageDays = wvad.average_days;
  const TCrParams cr = GetCR();
  std::copy(std::begin(cr.days), std::end(cr.days), p.CrDays);
  const TDaysAverage vr = GetVR();
  p.VrDays = vr.days;
  p.VrAverageDays = vr.average_days;
  const TDaysAverage emv = GetEMV();
  p.EmvDays = emv.days;
  p.EmvAverageDays = emv.average_days;
  const TDaysAverage roc = GetROC();
  p.RocDays = roc.days;
  p.RocAverageDays = roc.average_days;
  const TDaysAverage trix = GetTRIX();
  p.TrixDays = trix.days;
  p.TrixAverageDays = trix.average_days;
  const TDmaParams dma = GetDMA();
  p.DmaShortDays = dma.short_days;
  p.DmaLongDays = dma.long_days;
  p.DmaAverageDays = dma.average_days;
  const TTwoDays dmi = GetDMI();
  p.DmiDays = dmi.days1;
  p.DmiAverageDays = dmi.days2;
  const TKdjParams kdj = GetKDJ();
  p.KdjDays = kdj.days;
  p.KdjKDays = kdj.k_days;
  p.KdjDDays = kdj.d_days;
  p.KdjKColor = kdj.k_color;
  p.KdjDColor = kdj.d_color;
  p.KdjJColor = kdj.j_color;
  const TBollParams boll = GetBOLL();
  p.BollDays = boll.days;
  p.BollUpMultiple = boll.up_multiple;
  p.BollDownMultiple = boll.down_multiple;
  p.BollMBColor = boll.mb_color;
  p.BollUpColor = boll.up_color;
  p.BollDownColor = boll.down_color;
  const TTwoDays wr = GetWR();
  p.WrDays = wr.days1;
  p.WrDays2 = wr.days2;
  p.BgxLines = GetBGX();
  p.QaqstdDays = GetQAQSTD();
  p.FyColors = GetFy();
}

// Exchange order of group "JSZB" for this section: ExpmaLine (5 lines), ZJLX
// (3), RSI (7), MACD, BIAS, WVAD, CR, VR, EMV, ROC, TRIX, DMA, DMI, KDJ,
// BOLL, WR, BGX (7), QAQSTD, Fy, then WMS, CCI, BRAR, MIKE. The five single
// values of [PARAM] travel with their key name as section and "PARAM" as key.
// ATR and the two "Signal" values are not exchanged.
void TConfigItem_ZBX::ExportSync(TSyncRecords& out) const {
  // Starts from an empty list, so records a caller had gathered before the call are lost. Each
  // section's export needs a list of its own.
  out.clear();
  ExportLines20("ExpmaLine", GetExpmaLine(), out, 5);
  ExportLines20("ZJLX", GetZJLX(), out, 3);
  ExportLines7("RSI", GetRSI(), out, 7);
  const TMacdParams macd = GetMACD();
  AddSyncIntSetting(out, "MACD", "FastDays", macd.fast_days);
  AddSyncIntSetting(out, "MACD", "SlowDays", macd.slow_days);
  AddSyncIntSetting(out, "MACD", "AverageDays", macd.average_days);
  const TBiasParams bias = GetBIAS();
  AddSyncIntSetting(out, "BIAS", "DAY1", bias.days[0]);
  AddSyncIntSetting(out, "BIAS", "DAY2", bias.days[1]);
  AddSyncIntSetting(out, "BIAS", "DAY3", bias.days[2]);
  const TDaysAverage wvad = GetWVAD();
  AddSyncIntSetting(out, "WVAD", "DAY", wvad.days);
  AddSyncIntSetting(out, "WVAD", "ADAY", wvad.average_days);
  const TCrParams cr = GetCR();
  AddSyncIntSetting(out, "CR", "DAY", cr.days[0]);
  for (int i = 1; i <= 4; ++i) AddSyncIntSetting(out, "CR", Key("DAY", i), cr.days[i]);
  // These four share the "DAY" and "ADAY" layout, so one loop can emit them. The order of the
  // table is the order of the records.
  const std::pair<const char*, TDaysAverage> pairs[] = {
      {"VR", GetVR()}, {"EMV", GetEMV()}, {"ROC", GetROC()}, {"TRIX", GetTRIX()}};
  for (const auto& [section, v] : pairs) {
    AddSyncIntSetting(out, section, "DAY", v.days);
    AddSyncIntSetting(out, section, "ADAY", v.average_days);
  }
  const TDmaParams dma = GetDMA();
  AddSyncIntSetting(out, "DMA", "SHORTDAY", dma.short_days);
  AddSyncIntSetting(out, "DMA", "LONGDAY", dma.long_days);
  AddSyncIntSetting(out, "DMA", "ADAY", dma.average_days);
  const TTwoDays dmi = GetDMI();
  AddSyncIntSetting(out, "DMI", "DAY1", dmi.days1);
  AddSyncIntSetting(out, "DMI", "DAY2", dmi.days2);
  const TKdjParams kdj = GetKDJ();
  AddSyncIntSetting(out, "KDJ", "Days", kdj.days);
  AddSyncIntSetting(out, "KDJ", "KDays", kdj.k_days);
  AddSyncIntSetting(out, "KDJ", "DDays", kdj.d_days);
  AddSyncIntSetting(out, "KDJ", "KColor", AsInt(kdj.k_color));
  AddSyncIntSetting(out, "KDJ", "DColor", AsInt(kdj.d_color));
  AddSyncIntSetting(out, "KDJ", "JColor", AsInt(kdj.j_color));
  const TBollParams boll = GetBOLL();
  AddSyncIntSetting(out, "BOLL", "Days", boll.days);
  AddSyncFloatSetting(out, "BOLL", "UpMultiple", boll.up_multiple);
  AddSyncFloatSetting(out, "BOLL", "DownMultiple", boll.down_multiple);
  AddSyncIntSetting(out, "BOLL", "MBColor", AsInt(boll.mb_color));
  AddSyncIntSetting(out, "BOLL", "UpColor", AsInt(boll.up_color));
  AddSyncIntSetting(out, "BOLL", "DownColor", AsInt(boll.down_color));
  const TTwoDays wr = GetWR();
  AddSyncIntSetting(out, "WR", "DAY1", wr.days1);
  AddSyncIntSetting(out, "WR", "DAY2", wr.days2);
  ExportLines7("BGX", GetBGX(), out, 7);
  AddSyncIntSetting(out, "QAQSTD", kParam, GetQAQSTD());
  const TFyColors fy = GetFy();
  AddSyncIntSetting(out, "Fy", "FangColor", AsInt(fy.FangColor));
  AddSyncIntSetting(out, "Fy", "YuanColor", AsInt(fy.YuanColor));
  for (int i = 1; i <= 10; ++i) {
    AddSyncBoolSetting(out, "Fy", Key("FyVisable", i), fy.Lines[i - 1].Visible);
    AddSyncIntSetting(out, "Fy", Key("FyColor", i), AsInt(fy.Lines[i - 1].Color));
  }
  AddSyncIntSetting(out, "WMS", kParam, GetWMS());
  AddSyncIntSetting(out, "CCI", kParam, GetCCI());
  AddSyncIntSetting(out, "BRAR", kParam, GetBRAR());
  AddSyncIntSetting(out, "MIKE", kParam, GetMIKE());
}

// Each block reads the current value, lets a matching record replace it and writes the result
// back. A value with no record is written too, unchanged, so a default that was only in code
// becomes a stored key after an import.
void TConfigItem_ZBX::ImportSync(const TSyncRecords& r) {
  // An empty list leaves the file untouched, instead of storing every current value again.
  if (r.empty()) return;
  TLines20 lines20;
  ImportLines20(r, "ExpmaLine", lines20, GetExpmaLine());
  SetExpmaLine(lines20);
  ImportLines20(r, "ZJLX", lines20, GetZJLX());
  SetZJLX(lines20);
  TLines7 lines7;
  ImportLines7(r, "RSI", lines7, GetRSI());
  SetRSI(lines7);
  TMacdParams macd = GetMACD();
  // The braces build a complete new value before the assignment, so the three lookups still see
  // the old fields as their defaults.
  macd = {Look(r, "MACD", "FastDays", macd.fast_days), Look(r, "MACD", "SlowDays", macd.slow_days),
          Look(r, "MACD", "AverageDays", macd.average_days)};
  SetMACD(macd);
  TBiasParams bias = GetBIAS();
  // The array counts from 0 and the keys from 1: days[0] is looked up as "DAY1". CR below differs,
  // because its first key has no number.
  for (int i = 0; i < 3; ++i) bias.days[i] = Look(r, "BIAS", Key("DAY", i + 1), bias.days[i]);
  SetBIAS(bias);
  TDaysAverage wvad = GetWVAD();
  SetWVAD({Look(r, "WVAD", "DAY", wvad.days), Look(r, "WVAD", "ADAY", wvad.average_days)});
  TCrParams cr = GetCR();
  cr.days[0] = Look(r, "CR", "DAY", cr.days[0]);
  for (int i = 1; i <= 4; ++i) cr.days[i] = Look(r, "CR", Key("DAY", i), cr.days[i]);
  SetCR(cr);
  // One variable serves four indicators in turn. It must be reloaded before each setter, or one
  // indicator's numbers would become the fallback of the next.
  TDaysAverage v = GetVR();
  SetVR({Look(r, "VR", "DAY", v.days), Look(r, "VR", "ADAY", v.average_days)});
  v = GetEMV();
  SetEMV({Look(r, "EMV", "DAY", v.days), Look(r, "EMV", "ADAY", v.average_days)});
  v = GetROC();
  SetROC({Look(r, "ROC", "DAY", v.days), Look(r, "ROC", "ADAY", v.average_days)});
  v = GetTRIX();
  SetTRIX({Look(r, "TRIX", "DAY", v.days), Look(r, "TRIX", "ADAY", v.average_days)});
  const TDmaParams dma = GetDMA();
  SetDMA({Look(r, "DMA", "SHORTDAY", dma.short_days), Look(r, "DMA", "LONGDAY", dma.long_days),
          Look(r, "DMA", "ADAY", dma.average_days)});
  const TTwoDays dmi = GetDMI();
  SetDMI({Look(r, "DMI", "DAY1", dmi.days1), Look(r, "DMI", "DAY2", dmi.days2)});
  const TKdjParams kdj = GetKDJ();
  SetKDJ({Look(r, "KDJ", "Days", kdj.days), Look(r, "KDJ", "KDays", kdj.k_days), Look(r, "KDJ", "DDays", kdj.d_days),
          AsColor(Look(r, "KDJ", "KColor", AsInt(kdj.k_color))),
          AsColor(Look(r, "KDJ", "DColor", AsInt(kdj.d_color))),
          AsColor(Look(r, "KDJ", "JColor", AsInt(kdj.j_color)))});
  const TBollParams boll = GetBOLL();
  // Filled by position like the KDJ value, so the order has to match TBollParams: days, the two
  // multiples, then the middle, up and down colours.
  SetBOLL({Look(r, "BOLL", "Days", boll.days), ReadSyncFloatSetting(r, "BOLL", "UpMultiple", boll.up_multiple),
           ReadSyncFloatSetting(r, "BOLL", "DownMultiple", boll.down_multiple),
           AsColor(Look(r, "BOLL", "MBColor", AsInt(boll.mb_color))),
           AsColor(Look(r, "BOLL", "UpColor", AsInt(boll.up_color))),
           AsColor(Look(r, "BOLL", "DownColor", AsInt(boll.down_color)))});
  const TTwoDays wr = GetWR();
  SetWR({Look(r, "WR", "DAY1", wr.days1), Look(r, "WR", "DAY2", wr.days2)});
  ImportLines7(r, "BGX", lines7, GetBGX());
  SetBGX(lines7);
  SetQAQSTD(Look(r, "QAQSTD", kParam, GetQAQSTD()));  // written only when above 0
  TFyColors fy = GetFy();
  fy.FangColor = AsColor(Look(r, "Fy", "FangColor", AsInt(fy.FangColor)));
  fy.YuanColor = AsColor(Look(r, "Fy", "YuanColor", AsInt(fy.YuanColor)));
  for (int i = 1; i <= 10; ++i) {
    // A reference, so the two assignments change fy itself, which SetFy then writes in one go
    // after the loop.
    TFyColors::Line& line = fy.Lines[i - 1];
    line.Visible = ReadSyncBoolSetting(r, "Fy", Key("FyVisable", i), line.Visible);
    line.Color = AsColor(Look(r, "Fy", Key("FyColor", i), AsInt(line.Color)));
  }
  SetFy(fy);
  SetWMS(Look(r, "WMS", kParam, GetWMS()));
  SetCCI(Look(r, "CCI", kParam, GetCCI()));
  SetBRAR(Look(r, "BRAR", kParam, GetBRAR()));
  SetMIKE(Look(r, "MIKE", kParam, GetMIKE()));
}

// ---- TConfigItem_QKX -------------------------------------------------------------------

TLines7 TConfigItem_QKX::GetLines() const {
  TLines7 t;
  // These lines have no day counts of their own: fixed_days with the zero table makes every Days
  // entry 0, and only the colours come from the file.
  ReadLines7(t, "QKX", /*fixed_days=*/true, kNoDays, kQkxColors);
  return t;
}
// Leaves out the days to match GetLines, which wouldn't read them.
void TConfigItem_QKX::SaveLines(const TLines7& v) { WriteLines7(v, "QKX", /*colors_only=*/true); }
bool TConfigItem_QKX::GetLineBold() const { return IniFile().ReadBool("QKX", "LineBold", true); }
void TConfigItem_QKX::SetLineBold(bool v) { IniFile().WriteBool("QKX", "LineBold", v); }

void TConfigItem_QKX::LoadIntoZBCS(RDataRecord_ZBCS& out) const {
  out.QkxLines = GetLines();
  out.QkxLineBold = GetLineBold();
}
// The reverse of LoadIntoZBCS. It writes both values at once to the file, whether or not they
// changed.
void TConfigItem_QKX::SaveFromZBCS(const RDataRecord_ZBCS& in) {
  SaveLines(in.QkxLines);
  SetLineBold(in.QkxLineBold);
}

void TConfigItem_QKX::ExportSync(TSyncRecords& out) const {
  out.clear();
  ExportLines7("QKX", GetLines(), out, 7);
  AddSyncBoolSetting(out, "QKX", "LineBold", GetLineBold());
}

void TConfigItem_QKX::ImportSync(const TSyncRecords& records) {
  if (records.empty()) return;
  TLines7 lines;
  ImportLines7(records, "QKX", lines, GetLines());
  SaveLines(lines);
  // The current setting is the fallback, so records that carry only colours don't alter the bold
  // switch.
  SetLineBold(ReadSyncBoolSetting(records, "QKX", "LineBold", GetLineBold()));
}

// ---- TConfigItem_CYZBSZ ------------------------------------------------------------------

std::string TConfigItem_CYZBSZ::GetList() const {
  // The default list applies only while the key is missing.
  return IniFile().ReadString(kParam, "CYZB", GetDefaultIndicatorNames());
}
void TConfigItem_CYZBSZ::SetList(std::string_view v) { IniFile().WriteString(kParam, "CYZB", v); }

void TConfigItem_CYZBSZ::ExportSync(TSyncRecords& out) const {
  out.clear();
  const std::string list = GetList();
  // Without this test the loop would emit one record with an empty name. An empty list yields no
  // records, and ImportSync then keeps the receiver's own list.
  if (list.empty()) return;
  size_t start = 0;
  // Cuts the list at its commas into one numbered record per name: "A,B,C" becomes CYZB0 = A,
  // CYZB1 = B and CYZB2 = C. The loop has no end condition of its own; it stops after the piece
  // with no comma behind it, so the last name is sent as well.
  for (int n = 0;; ++n) {
    const size_t comma = list.find(',', start);
    AddSyncStringSetting(out, kSyncSectionXTSZ, Key("CYZB", n),
                         std::string_view(list).substr(start, comma == std::string::npos ? std::string::npos
                                                                                         : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
}

void TConfigItem_CYZBSZ::ImportSync(const TSyncRecords& records) {
  if (records.empty()) return;
  std::string list;
  // Looks at CYZB0 to CYZB200 and skips missing or empty ones instead of stopping. Records 0, 1
  // and 3 give a list of three names in that order, with no empty place for 2.
  for (int n = 0; n <= 200; ++n) {
    const std::string name = ReadSyncStringSetting(records, kSyncSectionXTSZ, Key("CYZB", n), "");
    if (name.empty()) continue;
    if (!list.empty()) list += ',';
    list += name;
  }
  // Records that hold no name at all must not wipe the stored list.
  if (!list.empty()) SetList(list);
}

#undef QA_INT
#undef QA_PUT

// ---- LoadIndicatorParams --------------------------------------------------------------------

void LoadIndicatorParams(TConfigFile_XM& file, RDataRecord_ZBCS& out) {
  // Each call fills its own part of the shared record, and a section not used before is made on
  // the way. A new section with indicator parameters has to be added here, or its fields keep what
  // the caller's record held.
  file.GetZBX().LoadIntoZBCS(out);
  file.GetZWX().LoadIntoZBCS(out);
  file.GetQKX().LoadIntoZBCS(out);
  file.GetDYWQ_XHYS().LoadIntoZBCS(out);
  file.GetDYWQ_XX().LoadIntoZBCS(out);
  // From here on the sections have no loader called for them, so their values are assigned to the
  // record one by one.
  out.MALines = file.GetCJJ().GetLines();
  out.VolumeMALines = file.GetCJL().GetLines();
  out.FlashSignals = file.GetFXST().GetFlash();
  out.RsiTestLines = file.GetRSI_TEST().Lines();
  out.ZwxTestLines = file.GetZWX_TEST().Lines();
}

}  // namespace qa
