// TConfigItem: the base of every section of a settings file. A section object
// reads and writes its keys through its owner's INI file at every call and
// keeps no copy of the file except the cached keys its class documents.
//
// Sections are made by their settings file's getters on first use and owned
// by it; callers never make or free one. GUI thread only.
#pragma once

namespace qa {

class TConfigFile_XM;
class TIniFile;

class TConfigItem {
 public:
  explicit TConfigItem(TConfigFile_XM& owner) : owner_(owner) {}
  virtual ~TConfigItem() = default;
  TConfigItem(const TConfigItem&) = delete;
  TConfigItem& operator=(const TConfigItem&) = delete;

  // The owner's INI file; every key of the section goes through it.
  TIniFile& IniFile() const;
  TConfigFile_XM& Owner() const { return owner_; }

 private:
  TConfigFile_XM& owner_;
};

}  // namespace qa
