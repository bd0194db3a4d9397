/*
 * Gives access to settings kept in INI files: a base object owns the file, a sectioned file builds
 * its section objects on demand, and a separate variant stores long rows of switches. A getter
 * hands its pointer slot to MakeSection, which builds the section once and puts it in the owning
 * list; the section then reaches the file back through its owner. Teardown runs the other way:
 * cache folders, sections newest first, and the INI object last, in the base destructor. The
 * switch variant needs SelectSide before its day and reliability keys, whose section name comes
 * from it.
 */
#include "core/settings/ConfigFile.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <string_view>

#include "core/Vocabulary.h"
#include "core/settings/ColorSections.h"
#include "core/settings/IndicatorSections.h"
#include "core/settings/LineSections.h"
#include "core/settings/SignalSections.h"
#include "core/settings/SyncGroups.h"
#include "core/settings/SystemSections.h"
#include "core/settings/ViewSections.h"
#include "platform/Files.h"
#include "platform/IniFile.h"

namespace qa {
namespace {

constexpr std::array<int32_t, 10> kAverageLineSearchDefaults = {5, 10, 20, 30, 60, 0, 0, 0, 0, 0};

// The cache folders under "Temp/" that a settings file empties when it dies,
// in this order.
constexpr std::array<std::string_view, 7> kCacheFolders = {"HISHQ", "DYWQ", "LSAN", "GDDFS",
                                                           "ZNJG",  "ZQTS", "HLD"};

// Deletes the folder's own files (every name, as the mask "*.*" does), then
// the folder itself, which stays when it still holds a sub-folder. A missing
// folder is no error.
void DeleteFolder(const std::string& dir) {
  namespace fs = std::filesystem;
  // Failures go into error codes because this runs inside a destructor, where an escaping
  // exception would end the program. A missing folder sets ec at once, so the loop body doesn't
  // run.
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    // A separate code per entry, so that one file that can't be deleted doesn't end the loop,
    // which watches ec.
    std::error_code entry_ec;
    if (!it->is_directory(entry_ec)) fs::remove(it->path(), entry_ec);
  }
  fs::remove(dir, ec);  // fails, as wanted, while a sub-folder remains
}

}  // namespace

// Defined here because ConfigItem.h only forward-declares TConfigFile_XM and the call needs the
// full type.
TIniFile& TConfigItem::IniFile() const { return owner_.IniFile(); }

TConfigFile::TConfigFile(const std::string& path) : ini_(std::make_unique<TIniFile>(path)) {}

// Defaulted here because unique_ptr needs the complete TIniFile to delete it, and the header has
// only a forward declaration.
TConfigFile::~TConfigFile() = default;

int32_t TConfigFile::GetAverageLineSearchDays(int kind, int line) const {
  const int32_t def = line >= 1 && line <= 10 ? kAverageLineSearchDefaults[line - 1] : 0;
  return ini_->ReadInteger("AverageLineSearch" + std::to_string(kind), "DAY" + std::to_string(line),
                           def);
}

void TConfigFile::SetAverageLineSearchDays(int kind, int line, int32_t days) {
  ini_->WriteInteger("AverageLineSearch" + std::to_string(kind), "DAY" + std::to_string(line), days);
}

TConfigFile_XM::TConfigFile_XM(const std::string& path) : TConfigFile(path) {}

// The slots keep their old pointers while the list empties, so a section's destructor may use the
// INI file but must not ask a getter for another section.
TConfigFile_XM::~TConfigFile_XM() {
  const std::string temp = ProgramPath("Temp");
  for (std::string_view folder : kCacheFolders) DeleteFolder(JoinPath(temp, folder));
  // Sections die while the INI file is still open: some write a value back.
  // Newest first, as an owning list frees its items.
  while (!items_.empty()) items_.pop_back();
}

// The plain getters differ only in slot and class. MakeSection needs the class complete, hence the
// section headers included above. The reference stays valid until the file object dies: the list
// holds pointers, so its growth doesn't move a section.
TConfigItem_SJBB& TConfigFile_XM::GetSJBB() { return MakeSection(sjbb_); }
TConfigItem_XTZT& TConfigFile_XM::GetXTZT() { return MakeSection(xtzt_); }
TConfigItem_QT& TConfigFile_XM::GetQT() { return MakeSection(qt_); }
TConfigItem_ZDX& TConfigFile_XM::GetZDX() { return MakeSection(zdx_); }
TConfigItem_SJGXSZ& TConfigFile_XM::GetSJGXSZ() { return MakeSection(sjgxsz_); }
TConfigItem_ZH& TConfigFile_XM::GetZH() { return MakeSection(zh_); }
TConfigItem_WLSZ& TConfigFile_XM::GetWLSZ() { return MakeSection(wlsz_); }
TConfigItem_MNSJ& TConfigFile_XM::GetMNSJ() { return MakeSection(mnsj_); }
TConfigItem_DYWQ_GLTJ& TConfigFile_XM::GetDYWQ_GLTJ() { return MakeSection(dywq_gltj_); }
TConfigItem_GXHSJTB& TConfigFile_XM::GetGXHSJTB() { return MakeSection(gxhsjtb_); }
TConfigItem_JSZT& TConfigFile_XM::GetJSZT() { return MakeSection(jszt_); }

TConfigItem_ZBX& TConfigFile_XM::GetZBX() { return MakeSection(zbx_); }
TConfigItem_QKX& TConfigFile_XM::GetQKX() { return MakeSection(qkx_); }
TConfigItem_CYZBSZ& TConfigFile_XM::GetCYZBSZ() { return MakeSection(cyzbsz_); }
TConfigItem_CJJ& TConfigFile_XM::GetCJJ() { return MakeSection(cjj_); }
TConfigItem_CJL& TConfigFile_XM::GetCJL() { return MakeSection(cjl_); }
TConfigItem_ZWX& TConfigFile_XM::GetZWX() { return MakeSection(zwx_); }
TConfigItem_RSI_TEST& TConfigFile_XM::GetRSI_TEST() { return MakeSection(rsi_test_); }
TConfigItem_ZWX_TEST& TConfigFile_XM::GetZWX_TEST() { return MakeSection(zwx_test_); }
TConfigItem_ZWX_ZDY_DLYSS& TConfigFile_XM::GetZWX_ZDY_DLYSS() { return MakeSection(zwx_zdy_dlyss_); }
TConfigItem_JHJJ& TConfigFile_XM::GetJHJJ() { return MakeSection(jhjj_); }
TConfigItem_KXSZ& TConfigFile_XM::GetKXSZ() { return MakeSection(kxsz_); }
TConfigItem_HQSZ& TConfigFile_XM::GetHQSZ() { return MakeSection(hqsz_); }
TConfigItem_BGSZ& TConfigFile_XM::GetBGSZ() { return MakeSection(bgsz_); }
TConfigItem_WGSZ& TConfigFile_XM::GetWGSZ() { return MakeSection(wgsz_); }
TConfigItem_FYSZ& TConfigFile_XM::GetFYSZ() { return MakeSection(fysz_); }
TConfigItem_DYWQ_XHYS& TConfigFile_XM::GetDYWQ_XHYS() { return MakeSection(dywq_xhys_); }
TConfigItem_FXST& TConfigFile_XM::GetFXST() { return MakeSection(fxst_); }
TConfigItem_DGTL& TConfigFile_XM::GetDGTL() { return MakeSection(dgtl_); }
TConfigItem_HQMX& TConfigFile_XM::GetHQMX() { return MakeSection(hqmx_); }
TConfigItem_ZNJG_XFC& TConfigFile_XM::GetZNJG_XFC() { return MakeSection(znjg_xfc_); }
TConfigItem_GPDB& TConfigFile_XM::GetGPDB() { return MakeSection(gpdb_); }
TConfigItem_GJL& TConfigFile_XM::GetGJL() { return MakeSection(gjl_); }
TConfigItem_ZDXS& TConfigFile_XM::GetZDXS() { return MakeSection(zdxs_); }
TConfigItem_DRFS& TConfigFile_XM::GetDRFS() { return MakeSection(drfs_); }
TConfigItem_KXS& TConfigFile_XM::GetKXS() { return MakeSection(kxs_); }
TConfigItem_YGTGTX& TConfigFile_XM::GetYGTGTX() { return MakeSection(ygtgtx_); }
// This getter and the next make two objects of one class; separate slots keep them apart in
// memory, and the name passed on keeps them apart in the file.
TConfigItem_DYWQ_XX& TConfigFile_XM::GetDYWQ_XX() { return MakeSection(dywq_xx_, "DYWQ_XX"); }
TConfigItem_DYWQ_XX& TConfigFile_XM::GetDYWQ_LSAN() { return MakeSection(dywq_lsan_, "DYWQ_LSAN"); }
TConfigItem_DYWQ_GDDRQ& TConfigFile_XM::GetDYWQ_GDDRQ() { return MakeSection(dywq_gddrq_); }
TConfigItem_SSXH_JG& TConfigFile_XM::GetSSXH_JG() { return MakeSection(ssxh_jg_); }
TConfigItem_XYJG& TConfigFile_XM::GetXYJG() { return MakeSection(xyjg_, "XYJG"); }
TConfigItem_XYJG& TConfigFile_XM::GetXYJG_SY() { return MakeSection(xyjg_sy_, "XYJG_SY"); }
TConfigItem_XYJG& TConfigFile_XM::GetZWXXGA() { return MakeSection(zwxxga_, "ZWXXGA"); }

TConfigItem_DYWQ_ZB_LZ& TConfigFile_XM::GetDYWQ_ZB_LZ(uint8_t signal_kind) {
  // Kind 155 gets slot 155, while 156 and 200 both get slot 156, the last of 157. That shared
  // section is built with whichever large kind asked first, and later ones receive the same
  // object.
  const size_t slot = std::min<size_t>(signal_kind, kSignalKindCount);
  return MakeSection(dywq_zb_lz_[slot], signal_kind);
}

TConfigItem_XYJG& TConfigFile_XM::GetXYJGOfSignal(uint8_t signal_kind) {
  const size_t slot = std::min<size_t>(signal_kind, kSignalKindCount);
  // The code is looked up at every call, since arguments are evaluated before MakeSection tests
  // the slot, but it names the section only on the first.
  return MakeSection(xyjg_of_signal_[slot], std::string(SignalTypeCode(signal_kind)));
}

// ---- TConfigFile_HL ----------------------------------------------------------------

void TConfigFile_HL::SelectSide(uint8_t side) {
  // Both fields must change together: the base rows are chosen by side_, the search keys by
  // section_name_.
  side_ = side;
  section_name_ = side == 1 ? "SignalSearch_High" : "SignalSearch_Low";
}

std::string TConfigFile_HL::DaySection(int day) const {
  // On side 1, day 5 gives "SignalSearch_High_DAY5".
  return section_name_ + "_DAY" + std::to_string(day);
}

int32_t TConfigFile_HL::GetReliability(int32_t def) const {
  return IniFile().ReadInteger(section_name_, "Reliability", def);
}
void TConfigFile_HL::SetReliability(int32_t v) { IniFile().WriteInteger(section_name_, "Reliability", v); }

bool TConfigFile_HL::GetDayChecked(int day) const {
  return IniFile().ReadBool(DaySection(day), "Checked", true);
}
void TConfigFile_HL::SetDayChecked(int day, bool v) { IniFile().WriteBool(DaySection(day), "Checked", v); }

int32_t TConfigFile_HL::GetDayValue(int day, int index, int32_t def) const {
  return IniFile().ReadInteger(DaySection(day), std::to_string(index), def);
}
void TConfigFile_HL::SetDayValue(int day, int index, int32_t v) {
  IniFile().WriteInteger(DaySection(day), std::to_string(index), v);
}

void TConfigFile_HL::LoadBaseFlags(bool* flags, int count) const {
  LoadFlags(side_ == 1 ? "BaseSearch_High" : "BaseSearch_Low", flags, count);
}
void TConfigFile_HL::SaveBaseFlags(const bool* flags, int count) {
  SaveFlags(side_ == 1 ? "BaseSearch_High" : "BaseSearch_Low", flags, count);
}
// Takes the side as an argument and leaves side_ alone, so a show row can be saved for either side
// whatever SelectSide chose.
void TConfigFile_HL::SaveShowFlags(uint8_t side, const bool* flags, int count) {
  SaveFlags(side == 1 ? "SignalShow_High" : "SignalShow_Low", flags, count);
}

void TConfigFile_HL::LoadFlags(std::string_view name, bool* flags, int count) const {
  // A row is 24000 switches plus the leading character, and (24001 + 1999) / 2000 gives 13 chunks.
  // The last one holds a single character, that of switch 23999.
  constexpr int kChunks = (kHLFlagCount + 1 + kChunkChars - 1) / kChunkChars;  // 13
  std::string text;
  for (int k = 0; k < kChunks; ++k) {
    const std::string chunk = IniFile().ReadString("Signal", std::string(name) + "_" + std::to_string(k), "");
    // Stops at the first gap, because joining later chunks after a hole would shift their switches
    // to wrong indexes.
    if (chunk.empty()) break;
    text += chunk;
  }
  // Only the caller's count is written: a smaller buffer than a whole row
  // stays within its end.
  const size_t n = static_cast<size_t>(std::clamp(count, 0, kHLFlagCount));
  std::fill(flags, flags + n, true);
  if (text.size() < 2) return;
  // Switch i sits at text[i + 1], after the leading character, so a text of 101 characters carries
  // 100 switches. Any character but '1' reads as off.
  const size_t m = std::min<size_t>(n, text.size() - 1);
  for (size_t i = 0; i < m; ++i) flags[i] = text[i + 1] == '1';
}

void TConfigFile_HL::SaveFlags(std::string_view name, const bool* flags, int count) {
  // A count past the row would read past the caller's buffer and write past
  // the row's text: held to the row.
  count = std::clamp(count, 0, kHLFlagCount);
  // Starting with all ones stores the switches past count as on, which is also what LoadFlags
  // gives for missing ones. The text has full length whatever the count, so all 13 chunks are
  // replaced and no tail of an older row survives.
  std::string text(kHLFlagCount + 1, '1');
  for (int i = 0; i < count; ++i) text[static_cast<size_t>(i) + 1] = flags[i] ? '1' : '0';
  for (size_t k = 0; k * kChunkChars < text.size(); ++k) {
    IniFile().WriteString("Signal", std::string(name) + "_" + std::to_string(k),
                          std::string_view(text).substr(k * kChunkChars, kChunkChars));
  }
}

TConfigFile_Sys::TConfigFile_Sys(const std::string& path) : TConfigFile_XM(path) {
  IniFile().SetPrivate();
}

}  // namespace qa
