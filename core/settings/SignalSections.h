// The DYWQ signal sections of the main settings file: data version and
// display switches of the DYWQ information (TConfigItem_DYWQ_XX, on section
// "DYWQ_XX" or "DYWQ_LSAN"), the calculations run per signal kind
// (TConfigItem_DYWQ_ZB_LZ), the colours of the high/low-point counts
// (TConfigItem_DYWQ_GDDRQ), the switch row of the life/death signal results
// (TConfigItem_SSXH_JG) and lists kept under an item name (TConfigItem_XYJG).
// GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/IndicatorBlocks.h"
#include "core/settings/ConfigItem.h"

namespace qa {

class TConfigFile_XM;

// "Version" (default 0) and nine display switches (default true), cached;
// setters write on change. Switch order: "ZBFH", "ZBXH", "ZBWB", "LSAN",
// "ZQTS", "JYTS", "FDTS", "FDTSZBWB", "BFDTSZBXH".
class TConfigItem_DYWQ_XX : public TConfigItem {
 public:
  TConfigItem_DYWQ_XX(TConfigFile_XM& owner, std::string section);
  const std::string& Section() const { return section_; }
  int32_t GetVersion() const { return version_; }
  void SetVersion(int32_t v);
  // False for an index outside 0..8; the setter ignores one.
  bool GetSwitch(int index) const;
  void SetSwitch(int index, bool v);
  void LoadIntoZBCS(RDataRecord_ZBCS& out) const;
  void SaveFromZBCS(const RDataRecord_ZBCS& in);

 private:
  std::string section_;
  int32_t version_ = 0;
  bool switches_[kDywqShowFlagCount] = {};
};

// Calculation kinds of a signal kind, bit per kind.
enum : uint8_t {
  kCalcGD = 1 << 0,
  kCalcDD = 1 << 1,
  kCalcHNT = 1 << 2,
  kCalcFYSS = 1 << 3,
  kCalcZNJG = 1 << 4,
};

// [DYWQ_ZB_LZ] CalcTypes_<code of the signal kind>: the kinds' names joined
// by commas; the set is cached.
class TConfigItem_DYWQ_ZB_LZ : public TConfigItem {
 public:
  TConfigItem_DYWQ_ZB_LZ(TConfigFile_XM& owner, uint8_t signal_kind);
  uint8_t SignalKind() const { return kind_; }
  uint8_t GetCalcTypes() const { return set_; }
  void SetCalcTypes(uint8_t set);
  // Names split at commas and blanks, compared ignoring case.
  static uint8_t ParseCalcTypes(std::string_view text);
  // Names of the set bits in bit order, joined by commas.
  static std::string FormatCalcTypes(uint8_t set);

 private:
  uint8_t kind_;
  uint8_t set_ = 0;
};

// Periods of the high/low-point counts: "DAY", "DAY2", "DAY3", "MIN120".
inline constexpr int kGddrqPeriodCount = 4;

// [DYWQ_GDDRQ] HighCount_<p>/LowCount_<p>: four colour pairs, cached.
class TConfigItem_DYWQ_GDDRQ : public TConfigItem {
 public:
  struct Pair {
    TColor high = 0;
    TColor low = 0;
    bool operator==(const Pair&) const = default;
  };
  explicit TConfigItem_DYWQ_GDDRQ(TConfigFile_XM& owner);
  const Pair (&GetColors() const)[kGddrqPeriodCount] { return colors_; }
  // Keeps the four pairs and writes all eight keys.
  void SetColors(const Pair (&colors)[kGddrqPeriodCount]);

 private:
  Pair colors_[kGddrqPeriodCount];
};

// [Setting] "SSXHBGZT": a row of "0"/"1" switches (default "1111111111").
class TConfigItem_SSXH_JG : public TConfigItem {
 public:
  using TConfigItem::TConfigItem;
  // Switch i is on when character i is "1"; positions past the text are off.
  std::vector<bool> GetFlags(int count) const;
  void SetFlags(const std::vector<bool>& flags);
};

// A comma-separated list under the item's name in section "Setting".
class TConfigItem_XYJG : public TConfigItem {
 public:
  explicit TConfigItem_XYJG(TConfigFile_XM& owner, std::string name = "XYJG");
  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  // Split at commas only (blanks stay); an empty value gives no entries.
  std::vector<std::string> LoadList() const;
  void SaveList(const std::vector<std::string>& list);
  // The display name of a period (PeriodName).
  static std::string GetPeriodName(uint8_t period, int32_t custom_days);

 private:
  std::string name_;
};

}  // namespace qa
