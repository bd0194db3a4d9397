// The settings files: a TConfigFile is a thin owner of one INI file. The main
// settings file ("QaStock.ini") and the factory defaults file are
// TConfigFile_Sys objects, which divide their keys into sections (the
// TConfigItem family) and make each section on first use through a getter of
// their own; the file owns every section it made and frees them when it dies.
//
// Conventions every section follows: each key has its default in code, used
// whenever the key is missing; plain getters read at every call, plain
// setters write at every call (write-through); cached keys are read once when
// the section is made; a reset deletes keys so the defaults apply again.
// Writes that the system refuses raise EIniFileException (platform/IniFile.h)
// to the caller.
//
// GUI thread only; nothing here is locked.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/settings/ConfigItem.h"

namespace qa {

class TConfigItem_SJBB;
class TConfigItem_XTZT;
class TConfigItem_QT;
class TConfigItem_ZDX;
class TConfigItem_SJGXSZ;
class TConfigItem_ZH;
class TConfigItem_WLSZ;
class TConfigItem_MNSJ;
class TConfigItem_DYWQ_GLTJ;
class TConfigItem_GXHSJTB;
class TConfigItem_JSZT;
class TConfigItem_ZBX;
class TConfigItem_QKX;
class TConfigItem_CYZBSZ;
class TConfigItem_CJJ;
class TConfigItem_CJL;
class TConfigItem_ZWX;
class TConfigItem_RSI_TEST;
class TConfigItem_ZWX_TEST;
class TConfigItem_ZWX_ZDY_DLYSS;
class TConfigItem_JHJJ;
class TConfigItem_KXSZ;
class TConfigItem_HQSZ;
class TConfigItem_BGSZ;
class TConfigItem_WGSZ;
class TConfigItem_FYSZ;
class TConfigItem_DYWQ_XHYS;
class TConfigItem_FXST;
class TConfigItem_DGTL;
class TConfigItem_HQMX;
class TConfigItem_ZNJG_XFC;
class TConfigItem_GPDB;
class TConfigItem_GJL;
class TConfigItem_ZDXS;
class TConfigItem_DRFS;
class TConfigItem_KXS;
class TConfigItem_YGTGTX;
class TConfigItem_DYWQ_XX;
class TConfigItem_DYWQ_ZB_LZ;
class TConfigItem_DYWQ_GDDRQ;
class TConfigItem_SSXH_JG;
class TConfigItem_XYJG;

// Signal kinds 0..155 have a section each in the two indexed tables; any
// larger kind shares one more slot, whose section has no key of its own and
// so reads defaults and writes nothing.
inline constexpr int kSignalKindCount = 156;
inline constexpr int kSignalKindSlots = kSignalKindCount + 1;

class TConfigFile {
 public:
  // Opens the INI file object on path; the file need not exist.
  explicit TConfigFile(const std::string& path);
  virtual ~TConfigFile();
  TConfigFile(const TConfigFile&) = delete;
  TConfigFile& operator=(const TConfigFile&) = delete;

  TIniFile& IniFile() const { return *ini_; }

  // Day count of one line of the moving-average search: key "DAY<line>" of
  // section "AverageLineSearch<kind>"; defaults by line 1..10: 5, 10, 20, 30,
  // 60, then 0 (0 for any other line).
  int32_t GetAverageLineSearchDays(int kind, int line) const;
  void SetAverageLineSearchDays(int kind, int line, int32_t days);

 private:
  std::unique_ptr<TIniFile> ini_;
};

// A settings file of sections. Destruction order matters: the cache folders
// under "Temp/" are removed first, then the sections are freed (a section may
// write a value back while the INI file is still open), then the INI file.
class TConfigFile_XM : public TConfigFile {
 public:
  explicit TConfigFile_XM(const std::string& path);
  ~TConfigFile_XM() override;

  // Each getter returns the file's only section of its class, made on first
  // use; it never fails.
  TConfigItem_SJBB& GetSJBB();
  TConfigItem_XTZT& GetXTZT();
  TConfigItem_QT& GetQT();
  TConfigItem_ZDX& GetZDX();
  TConfigItem_SJGXSZ& GetSJGXSZ();
  TConfigItem_ZH& GetZH();
  TConfigItem_WLSZ& GetWLSZ();
  TConfigItem_MNSJ& GetMNSJ();
  TConfigItem_DYWQ_GLTJ& GetDYWQ_GLTJ();
  TConfigItem_GXHSJTB& GetGXHSJTB();
  TConfigItem_JSZT& GetJSZT();

  TConfigItem_ZBX& GetZBX();
  TConfigItem_QKX& GetQKX();
  TConfigItem_CYZBSZ& GetCYZBSZ();
  TConfigItem_CJJ& GetCJJ();
  TConfigItem_CJL& GetCJL();
  TConfigItem_ZWX& GetZWX();
  TConfigItem_RSI_TEST& GetRSI_TEST();
  TConfigItem_ZWX_TEST& GetZWX_TEST();
  TConfigItem_ZWX_ZDY_DLYSS& GetZWX_ZDY_DLYSS();
  TConfigItem_JHJJ& GetJHJJ();
  TConfigItem_KXSZ& GetKXSZ();
  TConfigItem_HQSZ& GetHQSZ();
  TConfigItem_BGSZ& GetBGSZ();
  TConfigItem_WGSZ& GetWGSZ();
  TConfigItem_FYSZ& GetFYSZ();
  TConfigItem_DYWQ_XHYS& GetDYWQ_XHYS();
  TConfigItem_FXST& GetFXST();
  TConfigItem_DGTL& GetDGTL();
  TConfigItem_HQMX& GetHQMX();
  TConfigItem_ZNJG_XFC& GetZNJG_XFC();
  TConfigItem_GPDB& GetGPDB();
  TConfigItem_GJL& GetGJL();
  TConfigItem_ZDXS& GetZDXS();
  TConfigItem_DRFS& GetDRFS();
  TConfigItem_KXS& GetKXS();
  TConfigItem_YGTGTX& GetYGTGTX();
  TConfigItem_DYWQ_XX& GetDYWQ_XX();    // section "DYWQ_XX"
  TConfigItem_DYWQ_XX& GetDYWQ_LSAN();  // section "DYWQ_LSAN"
  // One per signal kind.
  TConfigItem_DYWQ_ZB_LZ& GetDYWQ_ZB_LZ(uint8_t signal_kind);
  TConfigItem_DYWQ_GDDRQ& GetDYWQ_GDDRQ();
  TConfigItem_SSXH_JG& GetSSXH_JG();
  TConfigItem_XYJG& GetXYJG();     // named "XYJG"
  TConfigItem_XYJG& GetXYJG_SY();  // named "XYJG_SY"
  TConfigItem_XYJG& GetZWXXGA();   // named "ZWXXGA"
  // One per signal kind, named by the kind's code.
  TConfigItem_XYJG& GetXYJGOfSignal(uint8_t signal_kind);

  // The 60-line table of section "RSI" when its section was made already
  // (another writer of that section refreshes it); null otherwise.
  TConfigItem_RSI_TEST* RsiTestIfMade() const { return rsi_test_; }

  // Number of sections made so far (each once, whatever the getter calls).
  size_t SectionCount() const { return items_.size(); }

 protected:
  // The getter pattern: when slot is empty, make T(*this, args...), keep it in
  // the owning list and remember it in slot. Instantiate only where T is
  // complete (the getters live in .cpp files).
  template <class T, class... Args>
  T& MakeSection(T*& slot, Args&&... args) {
    if (slot == nullptr) {
      auto section = std::make_unique<T>(*this, std::forward<Args>(args)...);
      slot = section.get();
      items_.push_back(std::move(section));
    }
    return *slot;
  }

 private:
  std::vector<std::unique_ptr<TConfigItem>> items_;
  TConfigItem_SJBB* sjbb_ = nullptr;
  TConfigItem_XTZT* xtzt_ = nullptr;
  TConfigItem_QT* qt_ = nullptr;
  TConfigItem_ZDX* zdx_ = nullptr;
  TConfigItem_SJGXSZ* sjgxsz_ = nullptr;
  TConfigItem_ZH* zh_ = nullptr;
  TConfigItem_WLSZ* wlsz_ = nullptr;
  TConfigItem_MNSJ* mnsj_ = nullptr;
  TConfigItem_DYWQ_GLTJ* dywq_gltj_ = nullptr;
  TConfigItem_GXHSJTB* gxhsjtb_ = nullptr;
  TConfigItem_JSZT* jszt_ = nullptr;
  TConfigItem_ZBX* zbx_ = nullptr;
  TConfigItem_QKX* qkx_ = nullptr;
  TConfigItem_CYZBSZ* cyzbsz_ = nullptr;
  TConfigItem_CJJ* cjj_ = nullptr;
  TConfigItem_CJL* cjl_ = nullptr;
  TConfigItem_ZWX* zwx_ = nullptr;
  TConfigItem_RSI_TEST* rsi_test_ = nullptr;
  TConfigItem_ZWX_TEST* zwx_test_ = nullptr;
  TConfigItem_ZWX_ZDY_DLYSS* zwx_zdy_dlyss_ = nullptr;
  TConfigItem_JHJJ* jhjj_ = nullptr;
  TConfigItem_KXSZ* kxsz_ = nullptr;
  TConfigItem_HQSZ* hqsz_ = nullptr;
  TConfigItem_BGSZ* bgsz_ = nullptr;
  TConfigItem_WGSZ* wgsz_ = nullptr;
  TConfigItem_FYSZ* fysz_ = nullptr;
  TConfigItem_DYWQ_XHYS* dywq_xhys_ = nullptr;
  TConfigItem_FXST* fxst_ = nullptr;
  TConfigItem_DGTL* dgtl_ = nullptr;
  TConfigItem_HQMX* hqmx_ = nullptr;
  TConfigItem_ZNJG_XFC* znjg_xfc_ = nullptr;
  TConfigItem_GPDB* gpdb_ = nullptr;
  TConfigItem_GJL* gjl_ = nullptr;
  TConfigItem_ZDXS* zdxs_ = nullptr;
  TConfigItem_DRFS* drfs_ = nullptr;
  TConfigItem_KXS* kxs_ = nullptr;
  TConfigItem_YGTGTX* ygtgtx_ = nullptr;
  TConfigItem_DYWQ_XX* dywq_xx_ = nullptr;
  TConfigItem_DYWQ_XX* dywq_lsan_ = nullptr;
  TConfigItem_DYWQ_GDDRQ* dywq_gddrq_ = nullptr;
  TConfigItem_SSXH_JG* ssxh_jg_ = nullptr;
  TConfigItem_XYJG* xyjg_ = nullptr;
  TConfigItem_XYJG* xyjg_sy_ = nullptr;
  TConfigItem_XYJG* zwxxga_ = nullptr;
  std::array<TConfigItem_DYWQ_ZB_LZ*, kSignalKindSlots> dywq_zb_lz_{};
  std::array<TConfigItem_XYJG*, kSignalKindSlots> xyjg_of_signal_{};
};

// The main settings file and the defaults file. Such a file may hold the
// login account, so it is kept private to its owner (mode 0600).
class TConfigFile_Sys : public TConfigFile_XM {
 public:
  explicit TConfigFile_Sys(const std::string& path);
};

// The signal-search settings file ("SkyLedger.dat"): the chosen side (1 the
// high side, anything else the low side) and the current search section
// ("SignalSearch_High" / "SignalSearch_Low", empty until a side is chosen).
//
// Switch rows: a row of kHLFlagCount switches is stored in section "Signal"
// as the text "1" + one "0"/"1" per switch, cut into chunks of 2000
// characters under <row>_0 .. <row>_12.
class TConfigFile_HL : public TConfigFile {
 public:
  using TConfigFile::TConfigFile;

  static constexpr int kHLFlagCount = 24000;
  static constexpr size_t kChunkChars = 2000;

  void SelectSide(uint8_t side);
  uint8_t Side() const { return side_; }
  const std::string& SectionName() const { return section_name_; }

  // "Reliability" of the search section.
  int32_t GetReliability(int32_t def) const;
  void SetReliability(int32_t v);
  // "Checked" (default true) and key "<index>" of <search section>_DAY<day>.
  bool GetDayChecked(int day) const;
  void SetDayChecked(int day, bool v);
  int32_t GetDayValue(int day, int index, int32_t def) const;
  void SetDayValue(int day, int index, int32_t v);

  // Row "BaseSearch_High" on side 1, else "BaseSearch_Low". `flags` holds
  // kHLFlagCount entries.
  void LoadBaseFlags(bool* flags, int count) const;
  void SaveBaseFlags(const bool* flags, int count);
  // Row "SignalShow_High" when side is 1, else "SignalShow_Low".
  void SaveShowFlags(uint8_t side, const bool* flags, int count);
  // Joins <name>_0.. up to the first empty chunk into the first `count` switches (held to
  // 0..kHLFlagCount, no more written); those the text lacks (all for a text under 2 chars) are on.
  void LoadFlags(std::string_view name, bool* flags, int count) const;
  // A count outside 0..kHLFlagCount is held to it.
  void SaveFlags(std::string_view name, const bool* flags, int count);

 protected:
  std::string DaySection(int day) const;
  uint8_t side_ = 0;
  std::string section_name_;
};

}  // namespace qa
