/*
 * Keeps colour schemes in the settings INI file and moves them to and from the indicator blocks
 * and the settings exchange. Four schemes are driven by tables that tie an INI key to its default
 * and block field, so shared loops load, save, export and import them; the RSI lines do the same
 * with numbered keys. These five hold no colours themselves: a getter asks the INI file and falls
 * back to the default, and a reset just deletes keys. The DYWQ colours are read once at
 * construction; cached members then answer reads, and changes are written through.
 */
#include "core/settings/ColorSections.h"

#include <algorithm>
#include <span>

#include "core/settings/SectionKeys.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/SyncGroups.h"
#include "platform/IniFile.h"

namespace qa {
namespace {

using section_keys::AsInt;
using section_keys::AsColor;

// Four schemes share this section, so a key name must be unique across all their tables:
// TitleFontColor1 and TitleFontColor2 belong to two different schemes.
constexpr std::string_view kColor = "Color";
constexpr std::string_view kFysz = "StockParamCondition";


// One colour key of a scheme in "Color" and its field in the indicator block.
struct ColorKey {
  // Serves as INI key and exchange key alike, and for most entries also as the suffix of the
  // Get/Set pair; renaming it orphans values already stored.
  const char* key;
  // Takes effect whenever the key is absent, so changing it recolours every settings file that
  // never stored the key.
  TColor def;
  TColor RDataRecord_ZBCS::*field;
};

// Keys in exchange order; `reset` lists the reset order where it differs.
constexpr ColorKey kKxsz[] = {
    {"BuyColor", 0x0000FF, &RDataRecord_ZBCS::BuyColor},
    {"SaleColor", 0xFF8000, &RDataRecord_ZBCS::SaleColor},
    {"UpKline", 0x0000FF, &RDataRecord_ZBCS::UpKline},
    {"DownKline", 0x00FF00, &RDataRecord_ZBCS::DownKline},
    {"UpTrendLine", 0x00FFFF, &RDataRecord_ZBCS::UpTrendLine},
    {"DownTrendLine", 0xFF0000, &RDataRecord_ZBCS::DownTrendLine},
    {"TableLineColor", 0x8A8AFF, &RDataRecord_ZBCS::TableLineColor},
    {"TitleColor", 0x00FFFF, &RDataRecord_ZBCS::TitleColor},
    {"DataColor", 0xFFFFFF, &RDataRecord_ZBCS::DataColor},
    {"RegionColor", 0x141450, &RDataRecord_ZBCS::RegionColor},
};
// Stands outside kKxsz so that the loops for reset, export and import pass it by; loading and
// saving must therefore name it explicitly.
constexpr ColorKey kNotRegion = {"NotRegionColor", 0x404000, &RDataRecord_ZBCS::NotRegionColor};

constexpr ColorKey kHqsz[] = {
    {"AveragePriceColor", 0x00FFFF, &RDataRecord_ZBCS::AveragePriceColor},
    {"ReadTimePriceColor", 0xFFFFFF, &RDataRecord_ZBCS::ReadTimePriceColor},
    {"VolumeLineColor", 0x00FFFF, &RDataRecord_ZBCS::VolumeLineColor},
    {"TitleFontColor2", 0x00FFFF, &RDataRecord_ZBCS::TitleFontColor2},
    {"ContentFontColor2", 0xB4B4B4, &RDataRecord_ZBCS::ContentFontColor2},
    {"MinGridLineColor", 0x000096, &RDataRecord_ZBCS::MinGridLineColor},
    {"MinDataGridLineColor", 0xB4B4B4, &RDataRecord_ZBCS::MinDataGridLineColor},
};
// Holds the same seven names as kHqsz in another order. A key added to kHqsz must be added here
// too, or Reset leaves its stored value in place.
constexpr const char* kHqszReset[] = {"AveragePriceColor", "ReadTimePriceColor", "VolumeLineColor",
                                      "MinGridLineColor",  "MinDataGridLineColor", "TitleFontColor2",
                                      "ContentFontColor2"};

constexpr ColorKey kBgsz[] = {
    {"GridBackColor", 0x000000, &RDataRecord_ZBCS::GridBackColor},
    {"GridTitleColor", 0xFFFF00, &RDataRecord_ZBCS::GridTitleColor},
    {"GridContentColor", 0x00FFFF, &RDataRecord_ZBCS::GridContentColor},
    {"GridLineColor", 0x000080, &RDataRecord_ZBCS::GridLineColor},
    {"GridSelectBackColor", 0x505050, &RDataRecord_ZBCS::GridSelectBackColor},
};

// WGSZ colours in exchange order (after the two switches).
constexpr ColorKey kWgsz[] = {
    {"ImageBackColor", 0x000000, &RDataRecord_ZBCS::ImageBackColor},
    {"DrawLineColor", 0x00FFFF, &RDataRecord_ZBCS::DrawLineColor},
    {"CurrentLineColor", 0xB4B4B4, &RDataRecord_ZBCS::CurrentLineColor},
    {"LastCloseFontColor", 0xFFFFFF, &RDataRecord_ZBCS::LastCloseFontColor},
    {"DownFontColor", 0x00FF00, &RDataRecord_ZBCS::DownFontColor},
    {"UpFontColor", 0x0000FF, &RDataRecord_ZBCS::UpFontColor},
    {"TitleFontColor1", 0xB4B4B4, &RDataRecord_ZBCS::TitleFontColor1},
    {"ContentFontColor1", 0x00FFFF, &RDataRecord_ZBCS::ContentFontColor1},
    {"TitleColor_ZXG", 0xFFFF54, &RDataRecord_ZBCS::TitleColor_ZXG},
};

constexpr TColor kRsiLineColors[5] = {0x00FFFF, 0x00FF00, 0xFFFF00, 0xFF0000, 0x0000FF};

// Works on section "Color" only; the RSI and DYWQ colours live in other sections and do their own
// INI access.
TColor Read(const TIniFile& ini, const ColorKey& k) { return AsColor(ini.ReadInteger(kColor, k.key, AsInt(k.def))); }
void Write(TIniFile& ini, const ColorKey& k, TColor v) { ini.WriteInteger(kColor, k.key, AsInt(v)); }

// Compares the text, not the pointer, and falls back to the first entry. An accessor paired with a
// table that lacks its name would thus silently read and write that table's first key, for example
// AveragePriceColor in kHqsz.
const ColorKey& Find(std::span<const ColorKey> keys, std::string_view name) {
  for (const ColorKey& k : keys) {
    if (name == k.key) return k;
  }
  return keys.front();  // unreachable for the names used below
}

// The member pointer selects the block field, so fields that are not in the table keep whatever
// the caller had in them.
void LoadKeys(const TIniFile& ini, std::span<const ColorKey> keys, RDataRecord_ZBCS& out) {
  for (const ColorKey& k : keys) out.*k.field = Read(ini, k);
}
// Writes each key even when it equals the default; from then on the key is stored and no longer
// follows a changed default.
void SaveKeys(TIniFile& ini, std::span<const ColorKey> keys, const RDataRecord_ZBCS& in) {
  for (const ColorKey& k : keys) Write(ini, k, in.*k.field);
}
// Exports the effective value, so a key missing from the INI file still travels, with its default.
void ExportKeys(const TIniFile& ini, std::span<const ColorKey> keys, TSyncRecords& out) {
  for (const ColorKey& k : keys) AddSyncIntSetting(out, kSyncSectionXTSZ, k.key, AsInt(Read(ini, k)));
}
// The current value is the fallback handed to the record lookup. The result is written back for
// each key, so a key that was absent before the import is stored explicitly afterwards.
void ImportKeys(TIniFile& ini, std::span<const ColorKey> keys, const TSyncRecords& r) {
  for (const ColorKey& k : keys) {
    Write(ini, k, AsColor(ReadSyncIntSetting(r, kSyncSectionXTSZ, k.key, AsInt(Read(ini, k)))));
  }
}

}  // namespace

// Limits are inclusive: 1 becomes 2, 10 stays 10 and 150 becomes 99.
int32_t ClampCustomDays(int32_t days) { return std::clamp(days, MinCustomDays, MaxCustomDays); }

// Defines one getter and setter pair. Name is pasted into the method names and also turned into
// the key text, so it must match a table entry letter for letter. The table is searched again on
// each call, and nothing is cached.
#define QA_COLOR_KEY(Class, table, Name)                                                         \
  TColor Class::Get##Name() const { return Read(IniFile(), Find(table, #Name)); }             \
  void Class::Set##Name(TColor v) { Write(IniFile(), Find(table, #Name), v); }

// ---- TConfigItem_KXSZ --------------------------------------------------------------------

QA_COLOR_KEY(TConfigItem_KXSZ, kKxsz, BuyColor)
QA_COLOR_KEY(TConfigItem_KXSZ, kKxsz, SaleColor)
QA_COLOR_KEY(TConfigItem_KXSZ, kKxsz, UpKline)
QA_COLOR_KEY(TConfigItem_KXSZ, kKxsz, DownKline)
QA_COLOR_KEY(TConfigItem_KXSZ, kKxsz, UpTrendLine)
QA_COLOR_KEY(TConfigItem_KXSZ, kKxsz, DownTrendLine)
QA_COLOR_KEY(TConfigItem_KXSZ, kKxsz, TableLineColor)
QA_COLOR_KEY(TConfigItem_KXSZ, kKxsz, TitleColor)
QA_COLOR_KEY(TConfigItem_KXSZ, kKxsz, DataColor)
QA_COLOR_KEY(TConfigItem_KXSZ, kKxsz, RegionColor)
TColor TConfigItem_KXSZ::GetNotRegionColor() const { return Read(IniFile(), kNotRegion); }
void TConfigItem_KXSZ::SetNotRegionColor(TColor v) { Write(IniFile(), kNotRegion, v); }

// Clamping on read covers values that reached the file by another way: a stored 500 is returned as
// 99 while the file keeps 500 until the next set.
int32_t TConfigItem_KXSZ::GetCustomPeriod() const {
  return ClampCustomDays(IniFile().ReadInteger("Setting", "CustomPeriod", 10));
}
void TConfigItem_KXSZ::SetCustomPeriod(int32_t days) {
  IniFile().WriteInteger("Setting", "CustomPeriod", ClampCustomDays(days));
}

// The table covers ten fields and NotRegionColor is the eleventh; CustomPeriod is not a colour and
// has to be fetched through its own getter.
void TConfigItem_KXSZ::LoadColors(RDataRecord_ZBCS& out) const {
  LoadKeys(IniFile(), kKxsz, out);
  out.NotRegionColor = GetNotRegionColor();
}
void TConfigItem_KXSZ::SaveColors(const RDataRecord_ZBCS& in) {
  SaveKeys(IniFile(), kKxsz, in);
  SetNotRegionColor(in.NotRegionColor);
}
// Deleting the key is enough, since the next read falls back to the table default. NotRegionColor
// and CustomPeriod keep their stored values.
void TConfigItem_KXSZ::Reset() {
  for (const ColorKey& k : kKxsz) IniFile().DeleteKey(kColor, k.key);
}
void TConfigItem_KXSZ::ExportSync(TSyncRecords& out) const {
  // Discards what the caller had in the list, so each scheme needs a list of its own or must be
  // copied out before the next export.
  out.clear();
  ExportKeys(IniFile(), kKxsz, out);
}
void TConfigItem_KXSZ::ImportSync(const TSyncRecords& r) {
  // Without this test an empty record set would still make ImportKeys write all ten current values
  // into the file.
  if (!r.empty()) ImportKeys(IniFile(), kKxsz, r);
}

// ---- TConfigItem_HQSZ --------------------------------------------------------------------

QA_COLOR_KEY(TConfigItem_HQSZ, kHqsz, AveragePriceColor)
QA_COLOR_KEY(TConfigItem_HQSZ, kHqsz, ReadTimePriceColor)
QA_COLOR_KEY(TConfigItem_HQSZ, kHqsz, VolumeLineColor)
QA_COLOR_KEY(TConfigItem_HQSZ, kHqsz, TitleFontColor2)
QA_COLOR_KEY(TConfigItem_HQSZ, kHqsz, ContentFontColor2)
QA_COLOR_KEY(TConfigItem_HQSZ, kHqsz, MinGridLineColor)
QA_COLOR_KEY(TConfigItem_HQSZ, kHqsz, MinDataGridLineColor)

void TConfigItem_HQSZ::LoadColors(RDataRecord_ZBCS& out) const { LoadKeys(IniFile(), kHqsz, out); }
void TConfigItem_HQSZ::SaveColors(const RDataRecord_ZBCS& in) { SaveKeys(IniFile(), kHqsz, in); }
// Goes through the separate name list instead of kHqsz; both must name the same keys.
void TConfigItem_HQSZ::Reset() {
  for (const char* key : kHqszReset) IniFile().DeleteKey(kColor, key);
}
void TConfigItem_HQSZ::ExportSync(TSyncRecords& out) const {
  out.clear();
  ExportKeys(IniFile(), kHqsz, out);
}
void TConfigItem_HQSZ::ImportSync(const TSyncRecords& r) {
  if (!r.empty()) ImportKeys(IniFile(), kHqsz, r);
}

// ---- TConfigItem_BGSZ --------------------------------------------------------------------

QA_COLOR_KEY(TConfigItem_BGSZ, kBgsz, GridBackColor)
QA_COLOR_KEY(TConfigItem_BGSZ, kBgsz, GridTitleColor)
QA_COLOR_KEY(TConfigItem_BGSZ, kBgsz, GridContentColor)
QA_COLOR_KEY(TConfigItem_BGSZ, kBgsz, GridLineColor)
QA_COLOR_KEY(TConfigItem_BGSZ, kBgsz, GridSelectBackColor)

void TConfigItem_BGSZ::LoadColors(RDataRecord_ZBCS& out) const { LoadKeys(IniFile(), kBgsz, out); }
void TConfigItem_BGSZ::SaveColors(const RDataRecord_ZBCS& in) { SaveKeys(IniFile(), kBgsz, in); }
void TConfigItem_BGSZ::Reset() {
  for (const ColorKey& k : kBgsz) IniFile().DeleteKey(kColor, k.key);
}
void TConfigItem_BGSZ::ExportSync(TSyncRecords& out) const {
  out.clear();
  ExportKeys(IniFile(), kBgsz, out);
}
void TConfigItem_BGSZ::ImportSync(const TSyncRecords& r) {
  if (!r.empty()) ImportKeys(IniFile(), kBgsz, r);
}

// ---- TConfigItem_WGSZ --------------------------------------------------------------------

bool TConfigItem_WGSZ::GetFontBold() const { return IniFile().ReadBool(kColor, "FontBold", false); }
// The two switches are booleans and do not fit ColorKey, so load, save, reset, export and import
// below each handle them by hand. Another switch would need a line in all five.
void TConfigItem_WGSZ::SetFontBold(bool v) { IniFile().WriteBool(kColor, "FontBold", v); }
bool TConfigItem_WGSZ::GetLineBold() const { return IniFile().ReadBool(kColor, "LineBold", false); }
void TConfigItem_WGSZ::SetLineBold(bool v) { IniFile().WriteBool(kColor, "LineBold", v); }
QA_COLOR_KEY(TConfigItem_WGSZ, kWgsz, ImageBackColor)
QA_COLOR_KEY(TConfigItem_WGSZ, kWgsz, LastCloseFontColor)
QA_COLOR_KEY(TConfigItem_WGSZ, kWgsz, DownFontColor)
QA_COLOR_KEY(TConfigItem_WGSZ, kWgsz, UpFontColor)
QA_COLOR_KEY(TConfigItem_WGSZ, kWgsz, TitleFontColor1)
QA_COLOR_KEY(TConfigItem_WGSZ, kWgsz, ContentFontColor1)
QA_COLOR_KEY(TConfigItem_WGSZ, kWgsz, DrawLineColor)
QA_COLOR_KEY(TConfigItem_WGSZ, kWgsz, CurrentLineColor)
QA_COLOR_KEY(TConfigItem_WGSZ, kWgsz, TitleColor_ZXG)

void TConfigItem_WGSZ::LoadColors(RDataRecord_ZBCS& out) const {
  out.FontBold = GetFontBold();
  out.LineBold = GetLineBold();
  LoadKeys(IniFile(), kWgsz, out);
}
void TConfigItem_WGSZ::SaveColors(const RDataRecord_ZBCS& in) {
  SetFontBold(in.FontBold);
  SetLineBold(in.LineBold);
  SaveKeys(IniFile(), kWgsz, in);
}
void TConfigItem_WGSZ::Reset() {
  IniFile().DeleteKey(kColor, "FontBold");
  IniFile().DeleteKey(kColor, "LineBold");
  for (const ColorKey& k : kWgsz) IniFile().DeleteKey(kColor, k.key);
}
// The switches go ahead of the colours, which keeps the exchange order FontBold, LineBold, then
// kWgsz from ImageBackColor on.
void TConfigItem_WGSZ::ExportSync(TSyncRecords& out) const {
  out.clear();
  AddSyncBoolSetting(out, kSyncSectionXTSZ, "FontBold", GetFontBold());
  AddSyncBoolSetting(out, kSyncSectionXTSZ, "LineBold", GetLineBold());
  ExportKeys(IniFile(), kWgsz, out);
}
void TConfigItem_WGSZ::ImportSync(const TSyncRecords& r) {
  // Returns before the switches as well, so an empty record set changes nothing at all.
  if (r.empty()) return;
  SetFontBold(ReadSyncBoolSetting(r, kSyncSectionXTSZ, "FontBold", GetFontBold()));
  SetLineBold(ReadSyncBoolSetting(r, kSyncSectionXTSZ, "LineBold", GetLineBold()));
  ImportKeys(IniFile(), kWgsz, r);
}

#undef QA_COLOR_KEY

// ---- TConfigItem_FYSZ --------------------------------------------------------------------

TColor TConfigItem_FYSZ::GetRsiColor(int n) const {
  // Must come before the default lookup: n = 0 would index kRsiLineColors at -1. The 0 returned
  // here is also a possible colour value, so callers cannot use it to detect a bad n.
  if (n < 1 || n > 5) return 0;
  return AsColor(IniFile().ReadInteger(kFysz, "QaRsiColor" + std::to_string(n), AsInt(kRsiLineColors[n - 1])));
}
void TConfigItem_FYSZ::SetRsiColor(int n, TColor v) {
  if (n >= 1 && n <= 5) IniFile().WriteInteger(kFysz, "QaRsiColor" + std::to_string(n), AsInt(v));
}
bool TConfigItem_FYSZ::GetRsiVisible(int n) const {
  if (n < 1 || n > 5) return false;
  // A line with no stored switch counts as visible, unlike the WGSZ switches, which default to
  // false.
  return IniFile().ReadBool(kFysz, "QaRsiVisible" + std::to_string(n), true);
}
void TConfigItem_FYSZ::SetRsiVisible(int n, bool v) {
  if (n >= 1 && n <= 5) IniFile().WriteBool(kFysz, "QaRsiVisible" + std::to_string(n), v);
}

// Line numbers start at 1 while the block arrays start at 0: QaRsiColor3 in the file fills
// QaRsiColor[2].
void TConfigItem_FYSZ::LoadColors(RDataRecord_XHCS& out) const {
  for (int n = 1; n <= 5; ++n) {
    out.QaRsiVisible[n - 1] = GetRsiVisible(n);
    out.QaRsiColor[n - 1] = GetRsiColor(n);
  }
}
void TConfigItem_FYSZ::SaveColors(const RDataRecord_XHCS& in) {
  for (int n = 1; n <= 5; ++n) {
    SetRsiVisible(n, in.QaRsiVisible[n - 1]);
    SetRsiColor(n, in.QaRsiColor[n - 1]);
  }
}
// Afterwards all five lines are visible again and show the colours of kRsiLineColors.
void TConfigItem_FYSZ::Reset() {
  for (int n = 1; n <= 5; ++n) {
    IniFile().DeleteKey(kFysz, "QaRsiVisible" + std::to_string(n));
    IniFile().DeleteKey(kFysz, "QaRsiColor" + std::to_string(n));
  }
}
// Emits ten records, colour before visibility for each line: QaRsiColor1, QaRsiVisible1,
// QaRsiColor2 and so on. They are filed under the exchange section shared with the other schemes,
// not under the INI section name.
void TConfigItem_FYSZ::ExportSync(TSyncRecords& out) const {
  out.clear();
  for (int n = 1; n <= 5; ++n) {
    AddSyncIntSetting(out, kSyncSectionXTSZ, "QaRsiColor" + std::to_string(n), AsInt(GetRsiColor(n)));
    AddSyncBoolSetting(out, kSyncSectionXTSZ, "QaRsiVisible" + std::to_string(n), GetRsiVisible(n));
  }
}
void TConfigItem_FYSZ::ImportSync(const TSyncRecords& r) {
  if (r.empty()) return;
  for (int n = 1; n <= 5; ++n) {
    const std::string i = std::to_string(n);
    // The line's present colour is the fallback, and the setter runs in any case, so the key is
    // stored after an import even if it was absent before.
    SetRsiColor(n, AsColor(ReadSyncIntSetting(r, kSyncSectionXTSZ, "QaRsiColor" + i, AsInt(GetRsiColor(n)))));
    SetRsiVisible(n, ReadSyncBoolSetting(r, kSyncSectionXTSZ, "QaRsiVisible" + i, GetRsiVisible(n)));
  }
}

// ---- TConfigItem_DYWQ_XHYS ---------------------------------------------------------------

TConfigItem_DYWQ_XHYS::TConfigItem_DYWQ_XHYS(TConfigFile_XM& owner) : TConfigItem(owner) {
  // The member initialiser of section_ has already run when the body starts, so the reads below
  // can use it. Later changes to the INI file made by other means do not reach the cached members.
  const TIniFile& ini = IniFile();
  flash_ = AsColor(ini.ReadInteger(section_, "FlashColor", 0xFFFFFF));
  text_ = AsColor(ini.ReadInteger(section_, "TextColor", 0x00FFFF));
  high_ = AsColor(ini.ReadInteger(section_, "HighColor", 0x00FFFF));
  low_ = AsColor(ini.ReadInteger(section_, "LowColor", 0x0000FF));
  info_displayed_ = ini.ReadBool(section_, "InfoDisplayed_FST", true);
  info_ = AsColor(ini.ReadInteger(section_, "InfoColor", 0x00FFFF));
  info_back_ = AsColor(ini.ReadInteger(section_, "InfoBackColor", 0x2E2E2E));
  jyts_ = AsColor(ini.ReadInteger(section_, "JYTS", 0x00FF00));
}

// The caller must pair slot with the key it was loaded from. With no FlashColor stored, flash_
// holds 0xFFFFFF; setting 0xFFFFFF then writes nothing and the key stays absent, while 0x0000FF
// updates both the member and the file.
void TConfigItem_DYWQ_XHYS::Put(TColor& slot, const char* key, TColor v) {
  if (slot == v) return;
  slot = v;
  IniFile().WriteInteger(section_, key, AsInt(v));
}

void TConfigItem_DYWQ_XHYS::SetFlashColor(TColor v) { Put(flash_, "FlashColor", v); }
void TConfigItem_DYWQ_XHYS::SetTextColor(TColor v) { Put(text_, "TextColor", v); }
void TConfigItem_DYWQ_XHYS::SetHighColor(TColor v) { Put(high_, "HighColor", v); }
void TConfigItem_DYWQ_XHYS::SetLowColor(TColor v) { Put(low_, "LowColor", v); }
void TConfigItem_DYWQ_XHYS::SetInfoColor(TColor v) { Put(info_, "InfoColor", v); }
void TConfigItem_DYWQ_XHYS::SetInfoBackColor(TColor v) { Put(info_back_, "InfoBackColor", v); }
// Repeats the logic of Put for the one boolean, as Put takes colours only.
void TConfigItem_DYWQ_XHYS::SetInfoDisplayed_FST(bool v) {
  if (info_displayed_ == v) return;
  info_displayed_ = v;
  IniFile().WriteBool(section_, "InfoDisplayed_FST", v);
}
TColor TConfigItem_DYWQ_XHYS::GetExtraColor(int index) const { return index == 0 ? jyts_ : 0; }
void TConfigItem_DYWQ_XHYS::SetExtraColor(int index, TColor v) {
  // An index other than 0 is dropped without a sign to the caller.
  if (index == 0) Put(jyts_, "JYTS", v);
}

// Copies from the cached members without touching the INI file.
void TConfigItem_DYWQ_XHYS::LoadIntoZBCS(RDataRecord_ZBCS& out) const {
  out.DywqFlashColor = flash_;
  out.DywqTextColor = text_;
  out.DywqLowColor = low_;
  out.DywqHighColor = high_;
  out.DywqJytsColor = jyts_;
  out.DywqInfoDisplayed = info_displayed_;
  out.DywqInfoBackColor = info_back_;
  out.DywqInfoColor = info_;
}

// Goes through the setters, so saving a block that was loaded and not edited writes nothing.
void TConfigItem_DYWQ_XHYS::SaveFromZBCS(const RDataRecord_ZBCS& in) {
  SetFlashColor(in.DywqFlashColor);
  SetTextColor(in.DywqTextColor);
  SetLowColor(in.DywqLowColor);
  SetHighColor(in.DywqHighColor);
  SetExtraColor(0, in.DywqJytsColor);
  SetInfoDisplayed_FST(in.DywqInfoDisplayed);
  SetInfoBackColor(in.DywqInfoBackColor);
  SetInfoColor(in.DywqInfoColor);
}

// ---- the schemes together ----------------------------------------------------------------

void LoadColors(TConfigFile_XM& file, RDataRecord_ZBCS& zbcs, RDataRecord_XHCS& xhcs) {
  // The four schemes fill separate fields of zbcs, so their order does not matter. The Dywq fields
  // are not touched here; LoadIntoZBCS fills those.
  file.GetKXSZ().LoadColors(zbcs);
  file.GetHQSZ().LoadColors(zbcs);
  file.GetBGSZ().LoadColors(zbcs);
  file.GetWGSZ().LoadColors(zbcs);
  file.GetFYSZ().LoadColors(xhcs);
}

// Writes 34 values from zbcs and 10 from xhcs without comparing them to the file. Load the blocks
// before editing and saving them, since a field left unset overwrites the stored colour. The Dywq
// fields need SaveFromZBCS.
void SaveColors(TConfigFile_XM& file, const RDataRecord_ZBCS& zbcs, const RDataRecord_XHCS& xhcs) {
  file.GetKXSZ().SaveColors(zbcs);
  file.GetHQSZ().SaveColors(zbcs);
  file.GetBGSZ().SaveColors(zbcs);
  file.GetWGSZ().SaveColors(zbcs);
  file.GetFYSZ().SaveColors(xhcs);
}

}  // namespace qa
