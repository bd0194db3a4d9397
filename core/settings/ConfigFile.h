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

#include <cstdint>
#include <memory>
#include <string>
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
};

// The main settings file and the defaults file. Such a file may hold the
// login account, so it is kept private to its owner (mode 0600).
class TConfigFile_Sys : public TConfigFile_XM {
 public:
  explicit TConfigFile_Sys(const std::string& path);
};

// The signal-search settings file ("SkyLedger.dat"): the chosen side (1 the
// high side, anything else the low side) and the current section name (empty
// until a side is chosen).
class TConfigFile_HL : public TConfigFile {
 public:
  using TConfigFile::TConfigFile;

 protected:
  uint8_t side_ = 0;
  std::string section_name_;
};

}  // namespace qa
