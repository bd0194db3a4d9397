// The indicator parameter sections of the main settings file: one INI
// section per classic indicator (TConfigItem_ZBX), the seven QKX lines
// (TConfigItem_QKX), the favourite-indicator list (TConfigItem_CYZBSZ), the
// line-table helpers they share (TConfigItem_ZBCS), and LoadIndicatorParams,
// which gathers every indicator parameter of a settings file into one
// RDataRecord_ZBCS block for the charts.
//
// Line keys are a word and the line number from 1: Days1, Color1, Days2...
// Every getter reads the file, every setter writes at once. Group "JSZB" of
// the settings exchange holds ZBX, ZWX, QKX, CJJ and CJL, in this order; the
// favourite list travels in group "XTSZ". GUI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/IndicatorBlocks.h"
#include "core/settings/ConfigItem.h"
#include "core/settings/SyncRecords.h"

namespace qa {

class TConfigFile_XM;

using TLines7 = TLineSet<7>;
using TLines20 = TLineSet<20>;

// Base of the indicator-line sections: reads and writes line tables of a
// section the caller names.
class TConfigItem_ZBCS : public TConfigItem {
 public:
  using TConfigItem::TConfigItem;

  // Zeroes the table, then reads Days<i>/Color<i> for the lines that have
  // defaults (at most 20).
  void ReadLines20(TLines20& out, std::string_view section, std::span<const int32_t> day_defaults,
                   std::span<const TColor> color_defaults) const;
  // Zeroes the table; per line given: the day count is the default itself
  // when fixed_days, else Days<i> read with it; Color<i> read with its default.
  void ReadLines7(TLines7& out, std::string_view section, bool fixed_days,
                  std::span<const int32_t> day_defaults, std::span<const TColor> color_defaults) const;
  // Days<i> and Color<i> for i = 1..20.
  void WriteLines20(const TLines20& lines, std::string_view section);
  // Color1..Color7 alone when colors_only, else Days<i> and Color<i>.
  void WriteLines7(const TLines7& lines, std::string_view section, bool colors_only);

  // Records (section, Days<i>) and (section, Color<i>) for i = 1..count; a
  // count outside 0..20 (0..7) becomes 20 (7).
  static void ExportLines20(std::string_view section, const TLines20& lines, TSyncRecords& out, int count);
  static void ExportLines7(std::string_view section, const TLines7& lines, TSyncRecords& out, int count);
  // The current table with each day count and colour the records hold
  // replaced.
  static void ImportLines20(const TSyncRecords& records, std::string_view section, TLines20& out,
                            const TLines20& current);
  static void ImportLines7(const TSyncRecords& records, std::string_view section, TLines7& out,
                           const TLines7& current);
};

struct TBiasParams { int32_t days[3]; };
struct TBollParams {
  int32_t days;
  double up_multiple, down_multiple;
  TColor mb_color, up_color, down_color;
};
struct TCrParams { int32_t days[5]; };
struct TDmaParams { int32_t short_days, long_days, average_days; };
struct TTwoDays { int32_t days1, days2; };          // DMI, WR
struct TDaysAverage { int32_t days, average_days; };  // EMV, ROC, TRIX, VR, WVAD
struct TKdjParams {
  int32_t days, k_days, d_days;
  TColor k_color, d_color, j_color;
};
struct TMacdParams { int32_t fast_days, slow_days, average_days; };

// One INI section per classic indicator; plain keys.
class TConfigItem_ZBX : public TConfigItem_ZBCS {
 public:
  using TConfigItem_ZBCS::TConfigItem_ZBCS;

  TBiasParams GetBIAS() const;
  void SetBIAS(const TBiasParams& v);
  TBollParams GetBOLL() const;
  void SetBOLL(const TBollParams& v);
  TCrParams GetCR() const;
  void SetCR(const TCrParams& v);
  TDmaParams GetDMA() const;
  void SetDMA(const TDmaParams& v);
  TTwoDays GetDMI() const;
  void SetDMI(const TTwoDays& v);
  TDaysAverage GetEMV() const;
  void SetEMV(const TDaysAverage& v);
  TKdjParams GetKDJ() const;
  void SetKDJ(const TKdjParams& v);
  TMacdParams GetMACD() const;
  void SetMACD(const TMacdParams& v);
  TDaysAverage GetROC() const;
  void SetROC(const TDaysAverage& v);
  TDaysAverage GetTRIX() const;
  void SetTRIX(const TDaysAverage& v);
  TDaysAverage GetVR() const;
  void SetVR(const TDaysAverage& v);
  TDaysAverage GetWVAD() const;
  void SetWVAD(const TDaysAverage& v);
  TTwoDays GetWR() const;
  void SetWR(const TTwoDays& v);
  // Section "PARAM".
  int32_t GetBRAR() const;
  void SetBRAR(int32_t v);
  int32_t GetCCI() const;
  void SetCCI(int32_t v);
  int32_t GetMIKE() const;
  void SetMIKE(int32_t v);
  int32_t GetWMS() const;
  void SetWMS(int32_t v);
  int32_t GetATR() const;
  void SetATR(int32_t v);
  // A stored value of 0 or less reads as 20; only a value above 0 is written.
  int32_t GetQAQSTD() const;
  void SetQAQSTD(int32_t v);
  // Section "Signal"; read only here.
  int32_t GetKDJAverageDays() const;
  int32_t GetMACDAverageDays() const;

  // Lines 1..7 of section "RSI"; day counts 3 to 7 are always 0 (the RSI
  // panes use two lines).
  TLines7 GetRSI() const;
  // Writes Days1, Days2 and the seven colours. Days3..Days7 are left alone:
  // section "RSI" also holds the 60-line table (TConfigItem_RSI_TEST), whose
  // lines a save of the two RSI lines must not wipe. Refreshes that table
  // when its section object exists.
  void SetRSI(const TLines7& v);
  TLines7 GetBGX() const;
  void SetBGX(const TLines7& v);
  // Lines 1..3 read, all 20 written.
  TLines20 GetZJLX() const;
  void SetZJLX(const TLines20& v);
  // Lines 1..5 read, all 20 written.
  TLines20 GetExpmaLine() const;
  void SetExpmaLine(const TLines20& v);
  TFyColors GetFy() const;
  void SetFy(const TFyColors& v);

  // Every group of this section into its fields of the block.
  void LoadIntoZBCS(RDataRecord_ZBCS& out) const;

  // Group "JSZB": see the exchange order in the .cpp.
  void ExportSync(TSyncRecords& out) const;
  void ImportSync(const TSyncRecords& records);
};

// The seven QKX lines, section "QKX": colours only (day counts are 0) and
// "LineBold" (default true).
class TConfigItem_QKX : public TConfigItem_ZBCS {
 public:
  using TConfigItem_ZBCS::TConfigItem_ZBCS;
  TLines7 GetLines() const;
  void SaveLines(const TLines7& v);  // the seven colours
  bool GetLineBold() const;
  void SetLineBold(bool v);
  void LoadIntoZBCS(RDataRecord_ZBCS& out) const;
  void SaveFromZBCS(const RDataRecord_ZBCS& in);
  void ExportSync(TSyncRecords& out) const;
  void ImportSync(const TSyncRecords& records);
};

// The favourite indicators: [PARAM] "CYZB", names joined by commas; default
// GetDefaultIndicatorNames (core/IndicatorMap.h).
class TConfigItem_CYZBSZ : public TConfigItem {
 public:
  using TConfigItem::TConfigItem;
  std::string GetList() const;
  void SetList(std::string_view v);
  // One record per name: section "XTSZ", key "CYZB<n>" from 0.
  void ExportSync(TSyncRecords& out) const;
  // CYZB0..CYZB200 looked up in order; the non-empty ones, when any, are
  // written joined by commas.
  void ImportSync(const TSyncRecords& records);
};

// Gathers every indicator parameter of the file's sections into the block,
// in this order: ZBX, ZWX, QKX, DYWQ_XHYS, DYWQ_XX, CJJ, CJL, the "Flash"
// switch, then the two 60-line tables as their objects hold them. Fields no
// section covers (the colour schemes, LoadColors) keep their values.
void LoadIndicatorParams(TConfigFile_XM& file, RDataRecord_ZBCS& out);

}  // namespace qa
