// The moving-average and line-table sections of the main settings file: the
// price and volume moving averages (TConfigItem_CJJ, TConfigItem_CJL), the
// 23 ZWX lines (TConfigItem_ZWX), the two 60-line tables of sections "RSI"
// and "ZWX2" (TConfigItem_RSI_TEST, TConfigItem_ZWX_TEST), the call-auction
// chart lines (TConfigItem_JHJJ) and the day list of the custom ZWX queue
// search (TConfigItem_ZWX_ZDY_DLYSS).
//
// Cached values are read once when the section is made (by its settings
// file's getter). GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings/IndicatorSections.h"

namespace qa {

using TLines23 = TLineSet<23>;
using TLines60 = TLineSet<60>;

// The fixed day counts of the 23 ZWX lines (not stored).
inline constexpr int32_t kZwxLineDays[23] = {1, 3,  5,  7,  9,  11, 13, 15,  17,  19, 2, 4,
                                             6, 8, 10, 12, 14, 16, 18, 20, 200, 300, 21};

// Price moving averages, section "AverageLine": 20 lines with widths; the
// switch "SHXSBT" (default false) is cached.
class TConfigItem_CJJ : public TConfigItem_ZBCS {
 public:
  explicit TConfigItem_CJJ(TConfigFile_XM& owner);
  // Widths below 1 read as 1, above 5 as 5.
  TMALineSet GetLines() const;
  // Writes every line as given (no clamping).
  void SaveLines(const TMALineSet& v);
  bool GetSHXSBT() const { return shxsbt_; }
  void SetSHXSBT(bool v);
  void ExportSync(TSyncRecords& out) const;
  void ImportSync(const TSyncRecords& records);

 private:
  bool shxsbt_ = false;
};

// Volume moving averages, section "AverageVolume": 20 lines; "SHXSBT"
// (default false) cached.
class TConfigItem_CJL : public TConfigItem_ZBCS {
 public:
  explicit TConfigItem_CJL(TConfigFile_XM& owner);
  TLines20 GetLines() const;
  void SaveLines(const TLines20& v);
  bool GetSHXSBT() const { return shxsbt_; }
  void SetSHXSBT(bool v);
  void ExportSync(TSyncRecords& out) const;
  void ImportSync(const TSyncRecords& records);

 private:
  bool shxsbt_ = false;
};

// The 23 ZWX lines, section "ZWX": fixed day counts, stored colours;
// "SHXSBT" (default true) cached; "LineBold" 0..2; two region colours.
class TConfigItem_ZWX : public TConfigItem {
 public:
  explicit TConfigItem_ZWX(TConfigFile_XM& owner);
  TLines23 GetLines() const;
  void SaveLines(const TLines23& v);  // colours only
  bool GetSHXSBT() const { return shxsbt_; }
  void SetSHXSBT(bool v);
  // A stored value outside 0..2 reads as 0; the setter writes as given.
  int32_t GetLineBold() const;
  void SetLineBold(int32_t v);
  TColor GetRectColorA_Up() const;
  void SetRectColorA_Up(TColor v);
  TColor GetRectColorA_Down() const;
  void SetRectColorA_Down(TColor v);
  void LoadIntoZBCS(RDataRecord_ZBCS& out) const;
  void SaveFromZBCS(const RDataRecord_ZBCS& in);
  // Exchange keys are numbered from 0 (Days0, Color0, ...; the INI keys of
  // the same colours from 1).
  void ExportSync(TSyncRecords& out) const;
  void ImportSync(const TSyncRecords& records);

 private:
  std::string section_ = "ZWX";
  bool shxsbt_ = true;
};

// A 60-line table of one section, read when the object is made.
class TConfigItem_RSI_ : public TConfigItem {
 public:
  const std::string& Section() const { return section_; }
  // The table as last read or saved.
  const TLines60& Lines() const { return lines_; }
  // Writes Days1..Days60 and Color1..Color60, and keeps the table.
  void SaveLines(const TLines60& v);
  // Reads the table from the file again.
  void LoadLines();

 protected:
  TConfigItem_RSI_(TConfigFile_XM& owner, std::string section, const TColor (&colors)[30]);

 private:
  std::string section_;
  const TColor (&colors_)[30];
  TLines60 lines_{};
};

// Section "RSI" (shared with the two RSI lines of TConfigItem_ZBX).
class TConfigItem_RSI_TEST : public TConfigItem_RSI_ {
 public:
  explicit TConfigItem_RSI_TEST(TConfigFile_XM& owner);
};

// Section "ZWX2".
class TConfigItem_ZWX_TEST : public TConfigItem_RSI_ {
 public:
  explicit TConfigItem_ZWX_TEST(TConfigFile_XM& owner);
};

// Call-auction chart lines, section "JHJJ": 20 colours (LineColor0..19) and
// the line count (1..20), cached.
class TConfigItem_JHJJ : public TConfigItem {
 public:
  explicit TConfigItem_JHJJ(TConfigFile_XM& owner);
  // 0 for an index outside 0..19.
  TColor GetLineColor(int index) const;
  // Nothing for an index outside 0..19.
  void SetLineColor(int index, TColor color);
  int32_t GetLineCount() const { return line_count_; }
  // Clamped to 1..20; written only when the clamped count changes.
  void SetLineCount(int32_t count);

 private:
  TColor colors_[20] = {};
  int32_t line_count_ = 1;
};

// Day list of the custom ZWX queue search, section "ZWX_ZDY_DLYSS" key "DAY"
// (default "1,2,...,30"), cached.
class TConfigItem_ZWX_ZDY_DLYSS : public TConfigItem {
 public:
  explicit TConfigItem_ZWX_ZDY_DLYSS(TConfigFile_XM& owner);
  // The values above 0 of the stored text, in order (duplicates stay).
  std::vector<int32_t> GetDays() const;
  const std::vector<int32_t>& CachedDays() const { return days_; }
  // Keeps the array and writes its values above 0 joined by commas.
  void SetDays(const std::vector<int32_t>& days);

  // The values above 0 of a comma-separated text, ascending, no duplicates.
  static std::vector<int32_t> ParseDays(std::string_view text);
  static bool AllPositive(const std::vector<int32_t>& days);
  static bool NoDuplicates(const std::vector<int32_t>& days);
  static int CountOf(const std::vector<int32_t>& days, int32_t value);
  // "1,2,...,n".
  static std::string DefaultDaysText(int n);
  // The number after the first character when text has at least two
  // characters and starts with letter (0 when the rest is no number); else 0.
  static int32_t ParsePrefixedNumber(std::string_view text, char letter);

 private:
  std::vector<int32_t> days_;
};

}  // namespace qa
