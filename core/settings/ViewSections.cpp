/*
 * Maps the view, window and tool-bar choices onto keys of the settings file, which the sections
 * reach through the inherited IniFile(). Plain keys go straight to the file in both directions,
 * while cached ones are loaded by the constructor, so their setters must change member and file
 * together. Defaults live in the read calls and are not written back, so a changed default reaches
 * every user whose file lacks that key. Pane layouts take a longer path: the pane count picks the
 * section, and saving compares each pane with what this object wrote last.
 */
#include "core/settings/ViewSections.h"

#include <algorithm>
#include <cstdio>

#include "core/settings/SectionKeys.h"
#include "core/Vocabulary.h"
#include "core/settings/SyncGroups.h"
#include "platform/IniFile.h"

namespace qa {
namespace {

using section_keys::Key;
using section_keys::kSetting;

// Indexed by pane number. The last entry also serves all panes beyond the table, so appending an
// entry changes their default too.
constexpr int32_t kDefaultPaneTypes[] = {0, 2, 3, 6, 10};


}  // namespace

// Clamping keeps the index inside the table for any argument: pane 7 reads entry 4 and gives 10,
// and a negative pane reads entry 0.
int32_t DefaultPaneType(int pane) {
  constexpr int n = static_cast<int>(std::size(kDefaultPaneTypes));
  return kDefaultPaneTypes[std::clamp(pane, 0, n - 1)];
}

// ---- TConfigItem_GPTX ------------------------------------------------------------------

TConfigItem_GPTX::TConfigItem_GPTX(TConfigFile_XM& owner, std::string_view format)
    : TConfigItem(owner), format_(format) {}

// With the format "StockImageView%d", a count of 3 gives "StockImageView3", so each pane count
// keeps its own layout.
std::string TConfigItem_GPTX::SectionOf(int n) const {
  // The one format text has a single "%d".
  const size_t at = format_.find("%d");
  // A format without the placeholder makes all pane counts share one section.
  if (at == std::string::npos) return format_;
  // The + 2 skips the two characters of "%d".
  return format_.substr(0, at) + std::to_string(n) + format_.substr(at + 2);
}

// Returns exactly n panes, filling absent keys with defaults; a count of 0 or less gives an empty
// layout without reading the file. It leaves last_written_ alone, so the first save after a load
// still writes every pane.
RDataRecords_FXTX TConfigItem_GPTX::LoadPaneLayout(int n) const {
  RDataRecords_FXTX out;
  if (n <= 0) return out;
  const std::string section = SectionOf(n);
  out.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    RDataRecord_FXTX& p = out[static_cast<size_t>(i)];
    p.ImageType = IniFile().ReadInteger(section, Key("ImageType", i), DefaultPaneType(i));
    p.ImageClass = IniFile().ReadString(section, Key("ImageClass", i), "");
    // Without stored positions the splitters stand 150 apart: 150, 300, 450 and so on.
    p.SplitterPos = IniFile().ReadInteger(section, Key("SplitterPos", i), (i + 1) * 150);
  }
  return out;
}

// n only selects the section, while layout.size() decides how many panes are written. The two must
// match for LoadPaneLayout(n) to return the same layout. Changes are found by comparing with this
// object's memory, not with the file, so a key altered elsewhere is not noticed here.
void TConfigItem_GPTX::SavePaneLayout(int n, const RDataRecords_FXTX& layout) {
  const std::string section = SectionOf(n);
  // The remembered values describe one section only. Kept across a switch, they would suppress
  // writes of equal values the new section may not hold. Saving 3 panes, then 4, then 3 again
  // therefore writes all three panes anew.
  const bool fresh = section != last_section_;
  if (fresh) {
    last_section_ = section;
    last_written_.clear();
  }
  for (size_t i = 0; i < layout.size(); ++i) {
    const int pane = static_cast<int>(i);
    const RDataRecord_FXTX& p = layout[i];
    // A pane the object has not written in this section counts as changed.
    const bool known = i < last_written_.size();
    if (!known) last_written_.resize(i + 1);
    // Bound only after the resize, because growing the vector can move its elements and leave an
    // earlier reference dangling.
    RDataRecord_FXTX& last = last_written_[i];
    if (!known || p.ImageType != last.ImageType) {
      IniFile().WriteInteger(section, Key("ImageType", pane), p.ImageType);
      last.ImageType = p.ImageType;
    }
    if (!known || p.SplitterPos != last.SplitterPos) {
      IniFile().WriteInteger(section, Key("SplitterPos", pane), p.SplitterPos);
      last.SplitterPos = p.SplitterPos;
    }
    if (!known || p.ImageClass != last.ImageClass) {
      // An absent key loads as an empty class name, so deleting it stores "none" and also removes
      // a name saved earlier.
      if (p.ImageClass.empty()) {
        IniFile().DeleteKey(section, Key("ImageClass", pane));
      } else {
        IniFile().WriteString(section, Key("ImageClass", pane), p.ImageClass);
      }
      last.ImageClass = p.ImageClass;
    }
  }
}

// ---- TConfigItem_FXST / DGTL --------------------------------------------------------------

TConfigItem_FXST::TConfigItem_FXST(TConfigFile_XM& owner) : TConfigItem_GPTX(owner, "StockImageView%d") {}
bool TConfigItem_FXST::GetFlash() const { return IniFile().ReadBool("Signal", "Flash", true); }
void TConfigItem_FXST::SetFlash(bool v) { IniFile().WriteBool("Signal", "Flash", v); }
bool TConfigItem_FXST::GetFuQuan() const { return IniFile().ReadBool(kSetting, "FuQuan", false); }
void TConfigItem_FXST::SetFuQuan(bool v) { IniFile().WriteBool(kSetting, "FuQuan", v); }
int32_t TConfigItem_FXST::GetViewType() const { return IniFile().ReadInteger(kSetting, "ViewType", 2); }
// The byte parameter limits what is written to 0..255; the getter returns whatever integer the
// file holds.
void TConfigItem_FXST::SetViewType(uint8_t v) { IniFile().WriteInteger(kSetting, "ViewType", v); }
bool TConfigItem_FXST::GetXNCJL() const { return IniFile().ReadBool(kSetting, "XNCJL", false); }
void TConfigItem_FXST::SetXNCJL(bool v) { IniFile().WriteBool(kSetting, "XNCJL", v); }

// The section of the multi-pane "ViewType" is the format text itself.
TConfigItem_DGTL::TConfigItem_DGTL(TConfigFile_XM& owner) : TConfigItem_GPTX(owner, "StockView_DGTL_%d") {}
// SectionOf replaces the "%d" with a number, so this literal section name never coincides with
// that of a layout.
int32_t TConfigItem_DGTL::GetViewType() const { return IniFile().ReadInteger("StockView_DGTL_%d", "ViewType", 1); }
void TConfigItem_DGTL::SetViewType(int32_t v) { IniFile().WriteInteger("StockView_DGTL_%d", "ViewType", v); }

// ---- TConfigItem_HQMX / ZNJG_XFC --------------------------------------------------------------

int32_t TConfigItem_HQMX::GetLeft() const { return IniFile().ReadInteger("HQMX", "Left", -1); }
void TConfigItem_HQMX::SetLeft(int32_t v) { IniFile().WriteInteger("HQMX", "Left", v); }
int32_t TConfigItem_HQMX::GetTop() const { return IniFile().ReadInteger("HQMX", "Top", -1); }
void TConfigItem_HQMX::SetTop(int32_t v) { IniFile().WriteInteger("HQMX", "Top", v); }

TConfigItem_ZNJG_XFC::TConfigItem_ZNJG_XFC(TConfigFile_XM& owner) : TConfigItem(owner) {
  hint_sound_ = IniFile().ReadBool("ZNJG_XFC", "HintSound", true);
  visible_ = IniFile().ReadBool("ZNJG_XFC", "Visible", false);
}
void TConfigItem_ZNJG_XFC::SetHintSound(bool v) {
  hint_sound_ = v;
  IniFile().WriteBool("ZNJG_XFC", "HintSound", v);
}
void TConfigItem_ZNJG_XFC::SetVisible(bool v) {
  // Compared with the cached value, so setting false while the key is absent writes nothing and
  // the default keeps applying.
  if (v == visible_) return;
  visible_ = v;
  IniFile().WriteBool("ZNJG_XFC", "Visible", v);
}
int32_t TConfigItem_ZNJG_XFC::GetLeft() const { return IniFile().ReadInteger("ZNJG_XFC", "Left", -1); }
void TConfigItem_ZNJG_XFC::SetLeft(int32_t v) { IniFile().WriteInteger("ZNJG_XFC", "Left", v); }
int32_t TConfigItem_ZNJG_XFC::GetTop() const { return IniFile().ReadInteger("ZNJG_XFC", "Top", -1); }
void TConfigItem_ZNJG_XFC::SetTop(int32_t v) { IniFile().WriteInteger("ZNJG_XFC", "Top", v); }
// Two separate file reads; a coordinate that was never stored comes back as -1.
TPoint TConfigItem_ZNJG_XFC::GetPosition() const { return TPoint{GetLeft(), GetTop()}; }

// ---- TConfigItem_GPDB -------------------------------------------------------------------

std::string TConfigItem_GPDB::GetStockCode(int n) const {
  const char* def = n == 1 ? "490001" : n == 2 ? "399001" : n == 3 ? "399006" : "600000";
  return IniFile().ReadString("GPDB", Key("StockCode", n), def);
}
void TConfigItem_GPDB::SetStockCode(int n, std::string_view code) {
  IniFile().WriteString("GPDB", Key("StockCode", n), code);
}

// ---- TConfigItem_GJL --------------------------------------------------------------------

TConfigItem_GJL::TConfigItem_GJL(TConfigFile_XM& owner) : TConfigItem(owner) {
  // IsToolBarHidden works from these two members alone. With neither key stored it is true, since
  // auto-hide defaults to on.
  all_hide_ = IniFile().ReadBool("ToolBar", "AllHide", false);
  auto_hide_ = IniFile().ReadBool(kSetting, "AutoHideToolBar", true);
}
void TConfigItem_GJL::SetAllHide(bool v) {
  all_hide_ = v;
  IniFile().WriteBool("ToolBar", "AllHide", v);
}
void TConfigItem_GJL::SetAutoHideToolBar(bool v) {
  auto_hide_ = v;
  IniFile().WriteBool(kSetting, "AutoHideToolBar", v);
}

// Name becomes both the method suffix and the key text, so renaming a switch also abandons its
// stored value. Each use needs the matching pair declared in the class.
#define QA_SWITCH(Class, section, Name, def)                                                    \
  bool Class::Get##Name() const { return IniFile().ReadBool(section, #Name, def); }            \
  void Class::Set##Name(bool v) { IniFile().WriteBool(section, #Name, v); }

QA_SWITCH(TConfigItem_GJL, "ToolBar", GPSS, true)
QA_SWITCH(TConfigItem_GJL, "ToolBar", GPTJ, true)
QA_SWITCH(TConfigItem_GJL, "ToolBar", JBGJ, true)
QA_SWITCH(TConfigItem_GJL, "ToolBar", JXSS, true)
QA_SWITCH(TConfigItem_GJL, "ToolBar", TSLM, true)
QA_SWITCH(TConfigItem_GJL, "ToolBar", XTBK, true)
QA_SWITCH(TConfigItem_GJL, "ToolBar", YSS, true)
QA_SWITCH(TConfigItem_GJL, "ToolBar", RODO, true)
QA_SWITCH(TConfigItem_GJL, "ToolBar", ZNJG, true)
QA_SWITCH(TConfigItem_GJL, "ToolBar", ZWX, true)
QA_SWITCH(TConfigItem_GJL, "ToolBar", JHJN, false)

// ---- TConfigItem_ZDXS --------------------------------------------------------------------

QA_SWITCH(TConfigItem_ZDXS, "AutoShow", FXTS, true)
QA_SWITCH(TConfigItem_ZDXS, "AutoShow", GPCA, true)
QA_SWITCH(TConfigItem_ZDXS, "AutoShow", GPCB, true)
QA_SWITCH(TConfigItem_ZDXS, "AutoShow", GPCC, true)
QA_SWITCH(TConfigItem_ZDXS, "AutoShow", GDD_FS, true)
QA_SWITCH(TConfigItem_ZDXS, "AutoShow", JHTS, true)
QA_SWITCH(TConfigItem_ZDXS, "AutoShow", KPL, true)
QA_SWITCH(TConfigItem_ZDXS, "AutoShow", LHYC, true)
QA_SWITCH(TConfigItem_ZDXS, "AutoShow", SSXH, true)
QA_SWITCH(TConfigItem_ZDXS, "AutoShow", PZYG, true)
QA_SWITCH(TConfigItem_ZDXS, "AutoShow", QSGTJ, true)
QA_SWITCH(TConfigItem_ZDXS, "AutoShow", S2, true)
QA_SWITCH(TConfigItem_ZDXS, "AutoShow", SZXM, true)
QA_SWITCH(TConfigItem_ZDXS, "AutoShow", XYJG, true)
QA_SWITCH(TConfigItem_ZDXS, "AutoShow", YSS, true)
QA_SWITCH(TConfigItem_ZDXS, "AutoShow", ZTB, true)
#undef QA_SWITCH

bool TConfigItem_ZDXS::GetOfSignal(int kind) const {
  // The code serves as the key in the section that also holds the named switches, so a code
  // spelled like one of them would share its value.
  const std::string_view code = SignalTypeCode(kind);
  return !code.empty() && IniFile().ReadBool("AutoShow", code, false);
}
void TConfigItem_ZDXS::SetOfSignal(int kind, bool v) {
  const std::string_view code = SignalTypeCode(kind);
  if (!code.empty()) IniFile().WriteBool("AutoShow", code, v);
}

// ---- TConfigItem_KXS / YGTGTX --------------------------------------------------------------

int32_t TConfigItem_KXS::GetKLineNumber() const {
  // Limits apply on reading, so a stored 500 gives 300 and a stored 5 gives 20, while the file
  // keeps the original number.
  return std::clamp(IniFile().ReadInteger(kSetting, "KLineNumber", 100), MinKLineNumber, MaxKLineNumber);
}
void TConfigItem_KXS::SetKLineNumber(int32_t v) { IniFile().WriteInteger(kSetting, "KLineNumber", v); }

TConfigItem_YGTGTX::TConfigItem_YGTGTX(TConfigFile_XM& owner) : TConfigItem(owner) {
  index_ = IniFile().ReadInteger(kSetting, "ImageIndex_YGTGTX", 0);
}
void TConfigItem_YGTGTX::SetImageIndex(int32_t v) {
  // Clamped before both uses so that cache and file agree: -3 is kept and written as 0.
  index_ = std::max(v, 0);
  IniFile().WriteInteger(kSetting, "ImageIndex_YGTGTX", index_);
}
void TConfigItem_YGTGTX::ExportSync(TSyncRecords& out) const {
  // The caller's list is replaced, not extended.
  out.clear();
  AddSyncIntSetting(out, kSyncSectionXTSZ, "ImageIndex_YGTGTX", index_);
}
void TConfigItem_YGTGTX::ImportSync(const TSyncRecords& records) {
  if (records.empty()) return;
  // The current index is the fallback for a missing record, and going through the setter applies
  // the same lower bound and updates the file.
  SetImageIndex(ReadSyncIntSetting(records, kSyncSectionXTSZ, "ImageIndex_YGTGTX", index_));
}

}  // namespace qa
