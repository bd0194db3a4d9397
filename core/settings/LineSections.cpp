/*
 * Moves line tables, colours, day lists and small switches between typed structs and keyed values
 * of the settings file. Some getters rebuild their table from the file on each call, while the
 * switches, the 60-line tables, the auction lines and the day list are cached in fields that the
 * constructors fill and the setters update together with the file. Sync export turns a section
 * into records; sync import starts from the current values, overlays the records and saves through
 * the ordinary setters. Key numbers start at 1 for most INI keys, but at 0 for the JHJJ colours
 * and the ZWX exchange records.
 */
#include "core/settings/LineSections.h"

#include <algorithm>
#include <charconv>

#include "core/settings/SectionKeys.h"
#include "core/settings/ConfigFile.h"
#include "platform/Conventions.h"
#include "platform/IniFile.h"

namespace qa {
namespace {

using section_keys::AsInt;
using section_keys::AsColor;
using section_keys::Key;

constexpr TColor kFiveColors[5] = {0x00FFFF, 0xFF00FF, 0xFFFFFF, 0xFF0000, 0x0000FF};
constexpr int32_t kAverageDays[3] = {5, 30, 120};
// Paired by index with kZwxLineDays: entry 20 (0x86A4FD) is the default of the 200-day line.
// Reordering one table alone would give lines other default colours.
constexpr TColor kZwxColors[23] = {0xFFFF80, 0x00FFFF, 0xFF00FF, 0x00FF00, 0xFF0000, 0x808000, 0xC0DCC0, 0x94AC55,
                                   0xB5F7E2, 0xF5B6BB, 0x8080FF, 0x008080, 0xFFFFFF, 0x0000FF, 0x000080, 0xC0C0C0,
                                   0x86C2FF, 0xB4E3F8, 0xEFF8B4, 0xF8ADFE, 0x86A4FD, 0x0381CB, 0xD2CCDF};


// Limits a line width to 1..5, so 0 becomes 1 and 9 becomes 5. It is applied on reading and on
// import, not in SaveLines.
int32_t ClampWidth(int32_t w) { return std::clamp(w, 1, 5); }

// Days and colours of the moving-average defaults: 5, 30, 120, then 0; the
// five colours four times.
void AverageDefaults(int32_t (&days)[20], TColor (&colors)[20]) {
  for (int i = 0; i < 20; ++i) {
    days[i] = i < 3 ? kAverageDays[i] : 0;
    colors[i] = kFiveColors[i % 5];
  }
}

// Splits at commas and keeps the numbers above 0 in text order: "5,,x,3,5" gives 5, 3, 5. An empty
// or unreadable part falls back to 0 and is dropped just like a real zero or a negative number.
std::vector<int32_t> PositiveParts(std::string_view text) {
  std::vector<int32_t> out;
  size_t start = 0;
  while (true) {
    const size_t comma = text.find(',', start);
    const std::string_view part =
        text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    const int32_t v = conv::StrToIntDef(part, 0);
    if (v > 0) out.push_back(v);
    // Tested only after the part is handled, so the last number, which has no comma behind it, is
    // still kept.
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return out;
}

}  // namespace

// ---- TConfigItem_CJJ ------------------------------------------------------------------

TConfigItem_CJJ::TConfigItem_CJJ(TConfigFile_XM& owner) : TConfigItem_ZBCS(owner) {
  shxsbt_ = IniFile().ReadBool("AverageLine", "SHXSBT", false);
}

// The defaults differ from line to line, so they are built first and serve as the fallback of each
// read. Keys count from 1 and the arrays from 0, hence the i - 1.
TMALineSet TConfigItem_CJJ::GetLines() const {
  TMALineSet t{};
  int32_t days[20];
  TColor colors[20];
  AverageDefaults(days, colors);
  for (int i = 1; i <= 20; ++i) {
    t.Days[i - 1] = IniFile().ReadInteger("AverageLine", Key("Days", i), days[i - 1]);
    t.Colors[i - 1] = AsColor(IniFile().ReadInteger("AverageLine", Key("Color", i), AsInt(colors[i - 1])));
    t.LineWidths[i - 1] = ClampWidth(IniFile().ReadInteger("AverageLine", Key("LineWidth", i), 1));
  }
  return t;
}

void TConfigItem_CJJ::SaveLines(const TMALineSet& v) {
  for (int i = 1; i <= 20; ++i) {
    IniFile().WriteInteger("AverageLine", Key("Days", i), v.Days[i - 1]);
    IniFile().WriteInteger("AverageLine", Key("Color", i), AsInt(v.Colors[i - 1]));
    IniFile().WriteInteger("AverageLine", Key("LineWidth", i), v.LineWidths[i - 1]);
  }
}

void TConfigItem_CJJ::SetSHXSBT(bool v) {
  shxsbt_ = v;
  IniFile().WriteBool("AverageLine", "SHXSBT", v);
}

void TConfigItem_CJJ::ExportSync(TSyncRecords& out) const {
  // Clearing first means a caller that collects several sections must pass a separate array for
  // each.
  out.clear();
  const TMALineSet t = GetLines();
  for (int i = 1; i <= 20; ++i) {
    AddSyncIntSetting(out, "AverageLine", Key("Days", i), t.Days[i - 1]);
    AddSyncIntSetting(out, "AverageLine", Key("Color", i), AsInt(t.Colors[i - 1]));
    AddSyncIntSetting(out, "AverageLine", Key("LineWidth", i), t.LineWidths[i - 1]);
  }
  AddSyncBoolSetting(out, "AverageLine", "SHXSBT", shxsbt_);
}

void TConfigItem_CJJ::ImportSync(const TSyncRecords& r) {
  // Without this return an empty array would still write the current values, defaults included,
  // into the file.
  if (r.empty()) return;
  // The current table is the base, so a line without a record falls back to what it has now.
  TMALineSet t = GetLines();
  for (int i = 1; i <= 20; ++i) {
    t.Days[i - 1] = ReadSyncIntSetting(r, "AverageLine", Key("Days", i), t.Days[i - 1]);
    t.Colors[i - 1] = AsColor(ReadSyncIntSetting(r, "AverageLine", Key("Color", i), AsInt(t.Colors[i - 1])));
    // Clamped here because SaveLines writes widths as given.
    t.LineWidths[i - 1] = ClampWidth(ReadSyncIntSetting(r, "AverageLine", Key("LineWidth", i), t.LineWidths[i - 1]));
  }
  SaveLines(t);
  SetSHXSBT(ReadSyncBoolSetting(r, "AverageLine", "SHXSBT", shxsbt_));
}

// ---- TConfigItem_CJL ------------------------------------------------------------------

TConfigItem_CJL::TConfigItem_CJL(TConfigFile_XM& owner) : TConfigItem_ZBCS(owner) {
  shxsbt_ = IniFile().ReadBool("AverageVolume", "SHXSBT", false);
}

TLines20 TConfigItem_CJL::GetLines() const {
  int32_t days[20];
  TColor colors[20];
  AverageDefaults(days, colors);
  TLines20 t;
  ReadLines20(t, "AverageVolume", days, colors);
  return t;
}

void TConfigItem_CJL::SaveLines(const TLines20& v) { WriteLines20(v, "AverageVolume"); }

void TConfigItem_CJL::SetSHXSBT(bool v) {
  shxsbt_ = v;
  IniFile().WriteBool("AverageVolume", "SHXSBT", v);
}

void TConfigItem_CJL::ExportSync(TSyncRecords& out) const {
  out.clear();
  ExportLines20("AverageVolume", GetLines(), out, 20);
  AddSyncBoolSetting(out, "AverageVolume", "SHXSBT", shxsbt_);
}

void TConfigItem_CJL::ImportSync(const TSyncRecords& r) {
  if (r.empty()) return;
  TLines20 t;
  // The current lines go in as the base for the import, and the merged table in t is what gets
  // saved.
  ImportLines20(r, "AverageVolume", t, GetLines());
  SaveLines(t);
  SetSHXSBT(ReadSyncBoolSetting(r, "AverageVolume", "SHXSBT", shxsbt_));
}

// ---- TConfigItem_ZWX ------------------------------------------------------------------

TConfigItem_ZWX::TConfigItem_ZWX(TConfigFile_XM& owner) : TConfigItem(owner) {
  // section_ already holds "ZWX" from its default member initializer, so it can be used here.
  shxsbt_ = IniFile().ReadBool(section_, "SHXSBT", true);
}

TLines23 TConfigItem_ZWX::GetLines() const {
  TLines23 t;
  for (int i = 0; i < 23; ++i) {
    // The days come from the fixed table and only the colour is read: i = 20 is the 200-day line,
    // with its colour under "Color21".
    t.Days[i] = kZwxLineDays[i];
    t.Colors[i] = AsColor(IniFile().ReadInteger(section_, Key("Color", i + 1), AsInt(kZwxColors[i])));
  }
  return t;
}

void TConfigItem_ZWX::SaveLines(const TLines23& v) {
  for (int i = 0; i < 23; ++i) IniFile().WriteInteger(section_, Key("Color", i + 1), AsInt(v.Colors[i]));
}

void TConfigItem_ZWX::SetSHXSBT(bool v) {
  shxsbt_ = v;
  IniFile().WriteBool(section_, "SHXSBT", v);
}

int32_t TConfigItem_ZWX::GetLineBold() const {
  const int32_t v = IniFile().ReadInteger(section_, "LineBold", 0);
  // An invalid value falls back to 0, not to the nearest limit: 3 reads as 0, not 2.
  return v >= 0 && v <= 2 ? v : 0;
}
void TConfigItem_ZWX::SetLineBold(int32_t v) { IniFile().WriteInteger(section_, "LineBold", v); }
TColor TConfigItem_ZWX::GetRectColorA_Up() const {
  return AsColor(IniFile().ReadInteger(section_, "RectColorA_Up", 0));
}
void TConfigItem_ZWX::SetRectColorA_Up(TColor v) { IniFile().WriteInteger(section_, "RectColorA_Up", AsInt(v)); }
TColor TConfigItem_ZWX::GetRectColorA_Down() const {
  return AsColor(IniFile().ReadInteger(section_, "RectColorA_Down", 0));
}
void TConfigItem_ZWX::SetRectColorA_Down(TColor v) {
  IniFile().WriteInteger(section_, "RectColorA_Down", AsInt(v));
}

// Fills only the ZWX fields of the record, reading each from the file; SaveFromZBCS writes the
// same four back.
void TConfigItem_ZWX::LoadIntoZBCS(RDataRecord_ZBCS& out) const {
  out.ZwxLines = GetLines();
  out.ZwxLineBold = GetLineBold();
  out.ZwxRectColorUp = GetRectColorA_Up();
  out.ZwxRectColorDown = GetRectColorA_Down();
}

void TConfigItem_ZWX::SaveFromZBCS(const RDataRecord_ZBCS& in) {
  SaveLines(in.ZwxLines);
  SetLineBold(in.ZwxLineBold);
  SetRectColorA_Up(in.ZwxRectColorUp);
  SetRectColorA_Down(in.ZwxRectColorDown);
}

void TConfigItem_ZWX::ExportSync(TSyncRecords& out) const {
  out.clear();
  const TLines23 t = GetLines();
  for (int n = 0; n < 23; ++n) {
    AddSyncIntSetting(out, section_, Key("Days", n), t.Days[n]);
    // Record "Color0" carries the colour that the INI file keeps as "Color1". ImportSync counts
    // the same way; changing one side alone would shift the colours by a line.
    AddSyncIntSetting(out, section_, Key("Color", n), AsInt(t.Colors[n]));
  }
  AddSyncIntSetting(out, section_, "LineBold", GetLineBold());
  AddSyncIntSetting(out, section_, "RectColorA_Up", AsInt(GetRectColorA_Up()));
  AddSyncIntSetting(out, section_, "RectColorA_Down", AsInt(GetRectColorA_Down()));
}

void TConfigItem_ZWX::ImportSync(const TSyncRecords& r) {
  if (r.empty()) return;
  TLines23 t = GetLines();
  for (int n = 0; n < 23; ++n) {
    t.Days[n] = ReadSyncIntSetting(r, section_, Key("Days", n), t.Days[n]);  // not kept: the days are fixed
    t.Colors[n] = AsColor(ReadSyncIntSetting(r, section_, Key("Color", n), AsInt(t.Colors[n])));
  }
  SaveLines(t);
  // Written as received; an imported value outside 0..2 is turned into 0 by GetLineBold when read.
  SetLineBold(ReadSyncIntSetting(r, section_, "LineBold", GetLineBold()));
  SetRectColorA_Up(AsColor(ReadSyncIntSetting(r, section_, "RectColorA_Up", AsInt(GetRectColorA_Up()))));
  SetRectColorA_Down(AsColor(ReadSyncIntSetting(r, section_, "RectColorA_Down", AsInt(GetRectColorA_Down()))));
}

// ---- TConfigItem_RSI_ ------------------------------------------------------------------

TConfigItem_RSI_::TConfigItem_RSI_(TConfigFile_XM& owner, std::string section, const TColor (&colors)[30])
    : TConfigItem(owner), section_(std::move(section)), colors_(colors) {
  // LoadLines needs section_ and colors_, which the initializer list has set by now. colors_ is a
  // reference, so the array passed in must outlive this object.
  LoadLines();
}

void TConfigItem_RSI_::LoadLines() {
  for (int i = 0; i < 60; ++i) {
    lines_.Days[i] = IniFile().ReadInteger(section_, Key("Days", i + 1), i < 30 ? i + 1 : 0);
    lines_.Colors[i] = AsColor(IniFile().ReadInteger(section_, Key("Color", i + 1), AsInt(colors_[i % 30])));
  }
}

// The file is written before the cached table is replaced, so if a write throws, Lines() still
// returns the previous table.
void TConfigItem_RSI_::SaveLines(const TLines60& v) {
  for (int i = 0; i < 60; ++i) {
    IniFile().WriteInteger(section_, Key("Days", i + 1), v.Days[i]);
    IniFile().WriteInteger(section_, Key("Color", i + 1), AsInt(v.Colors[i]));
  }
  lines_ = v;  // the charts take the table from here
}

TConfigItem_RSI_TEST::TConfigItem_RSI_TEST(TConfigFile_XM& owner)
    : TConfigItem_RSI_(owner, "RSI", kThirtyLineColors) {}

TConfigItem_ZWX_TEST::TConfigItem_ZWX_TEST(TConfigFile_XM& owner)
    : TConfigItem_RSI_(owner, "ZWX2", kZwx2LineColors) {}

// ---- TConfigItem_JHJJ ------------------------------------------------------------------

TConfigItem_JHJJ::TConfigItem_JHJJ(TConfigFile_XM& owner) : TConfigItem(owner) {
  for (int i = 0; i < 20; ++i) {
    // These keys count from 0, so index and key number agree; the defaults are the first 20
    // entries of the ZWX2 colours.
    colors_[i] = AsColor(IniFile().ReadInteger("JHJJ", Key("LineColor", i), AsInt(kZwx2LineColors[i])));
  }
  line_count_ = std::clamp(IniFile().ReadInteger("JHJJ", "LineCount", 1), 1, 20);
}

TColor TConfigItem_JHJJ::GetLineColor(int index) const {
  return index >= 0 && index < 20 ? colors_[index] : 0;
}

void TConfigItem_JHJJ::SetLineColor(int index, TColor color) {
  if (index < 0 || index >= 20) return;
  colors_[index] = color;
  IniFile().WriteInteger("JHJJ", Key("LineColor", index), AsInt(color));
}

void TConfigItem_JHJJ::SetLineCount(int32_t count) {
  // Clamping comes before the comparison: with 20 lines set, a request for 25 becomes 20 and
  // returns without a write.
  count = std::clamp(count, 1, 20);
  if (count == line_count_) return;
  line_count_ = count;
  IniFile().WriteInteger("JHJJ", "LineCount", count);
}

// ---- TConfigItem_ZWX_ZDY_DLYSS -----------------------------------------------------------

TConfigItem_ZWX_ZDY_DLYSS::TConfigItem_ZWX_ZDY_DLYSS(TConfigFile_XM& owner) : TConfigItem(owner) {
  days_ = GetDays();
}

std::vector<int32_t> TConfigItem_ZWX_ZDY_DLYSS::GetDays() const {
  // With no stored text the default "1,2,...,30" goes through the same parser and gives 30 days.
  return PositiveParts(IniFile().ReadString("ZWX_ZDY_DLYSS", "DAY", DefaultDaysText(30)));
}

void TConfigItem_ZWX_ZDY_DLYSS::SetDays(const std::vector<int32_t>& days) {
  // The cache takes the list unfiltered, while the file gets only values above 0: {5, 0, 3} is
  // cached whole but stored as "5,3".
  days_ = days;
  std::string text;
  for (int32_t d : days) {
    if (d <= 0) continue;
    // Tests the text, not the position, so skipped values leave no stray comma: {0, 7} gives "7".
    if (!text.empty()) text += ',';
    text += std::to_string(d);
  }
  IniFile().WriteString("ZWX_ZDY_DLYSS", "DAY", text);
}

std::vector<int32_t> TConfigItem_ZWX_ZDY_DLYSS::ParseDays(std::string_view text) {
  std::vector<int32_t> out = PositiveParts(text);
  // std::unique removes only equal neighbours, so the sort must come first: "7,3,7" becomes 3, 7,
  // 7 and then 3, 7.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

bool TConfigItem_ZWX_ZDY_DLYSS::AllPositive(const std::vector<int32_t>& days) {
  // An empty list counts as all positive, so a caller that needs at least one day must check for
  // that itself.
  return std::all_of(days.begin(), days.end(), [](int32_t d) { return d >= 1; });
}

bool TConfigItem_ZWX_ZDY_DLYSS::NoDuplicates(const std::vector<int32_t>& days) {
  // Sorts a copy, which brings equal values together and leaves the caller's order alone.
  std::vector<int32_t> sorted = days;
  std::sort(sorted.begin(), sorted.end());
  return std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end();
}

int TConfigItem_ZWX_ZDY_DLYSS::CountOf(const std::vector<int32_t>& days, int32_t value) {
  return static_cast<int>(std::count(days.begin(), days.end(), value));
}

std::string TConfigItem_ZWX_ZDY_DLYSS::DefaultDaysText(int n) {
  std::string text;
  // For n of 0 or less the loop does not run and the text is empty.
  for (int i = 1; i <= n; ++i) {
    if (i > 1) text += ',';
    text += std::to_string(i);
  }
  return text;
}

int32_t TConfigItem_ZWX_ZDY_DLYSS::ParsePrefixedNumber(std::string_view text, char letter) {
  // The letter is compared with case: for 'D', "D12" gives 12 but "d12" gives 0. A result of 0 can
  // also come from "D0", so it does not prove a mismatch.
  if (text.size() < 2 || text[0] != letter) return 0;
  return conv::StrToIntDef(text.substr(1), 0);
}

}  // namespace qa
