// The colour scheme sections of the main settings file: the K-line scheme
// (TConfigItem_KXSZ), the intraday scheme (TConfigItem_HQSZ), the grid scheme
// (TConfigItem_BGSZ), the appearance scheme (TConfigItem_WGSZ), the RSI lines
// of the search parameters (TConfigItem_FYSZ) and the DYWQ signal colours
// (TConfigItem_DYWQ_XHYS).
//
// The first five read at every get and write at every set; their Reset
// deletes the keys that have a factory value, and they travel in group
// "XTSZ" of the settings exchange (section "XTSZ", key = the INI key).
// TConfigItem_DYWQ_XHYS caches its eight values and writes only changes.
// GUI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "core/IndicatorBlocks.h"
#include "core/settings/ConfigItem.h"
#include "core/settings/SyncRecords.h"

namespace qa {

class TConfigFile_XM;

// Custom K-line period limits.
inline constexpr int32_t MinCustomDays = 2;
inline constexpr int32_t MaxCustomDays = 99;
int32_t ClampCustomDays(int32_t days);

// Section "Color": the K-line scheme; "CustomPeriod" of section "Setting".
class TConfigItem_KXSZ : public TConfigItem {
 public:
  using TConfigItem::TConfigItem;
  TColor GetBuyColor() const;
  void SetBuyColor(TColor v);
  TColor GetSaleColor() const;
  void SetSaleColor(TColor v);
  TColor GetUpKline() const;
  void SetUpKline(TColor v);
  TColor GetDownKline() const;
  void SetDownKline(TColor v);
  TColor GetUpTrendLine() const;
  void SetUpTrendLine(TColor v);
  TColor GetDownTrendLine() const;
  void SetDownTrendLine(TColor v);
  TColor GetTableLineColor() const;
  void SetTableLineColor(TColor v);
  TColor GetTitleColor() const;
  void SetTitleColor(TColor v);
  TColor GetDataColor() const;
  void SetDataColor(TColor v);
  TColor GetRegionColor() const;
  void SetRegionColor(TColor v);
  TColor GetNotRegionColor() const;  // neither reset nor exchanged
  void SetNotRegionColor(TColor v);
  // Held within 2..99 when read and when written (default 10).
  int32_t GetCustomPeriod() const;
  void SetCustomPeriod(int32_t days);

  void LoadColors(RDataRecord_ZBCS& out) const;
  void SaveColors(const RDataRecord_ZBCS& in);
  void Reset();
  void ExportSync(TSyncRecords& out) const;
  void ImportSync(const TSyncRecords& records);
};

// Section "Color": the intraday scheme.
class TConfigItem_HQSZ : public TConfigItem {
 public:
  using TConfigItem::TConfigItem;
  TColor GetAveragePriceColor() const;
  void SetAveragePriceColor(TColor v);
  TColor GetReadTimePriceColor() const;
  void SetReadTimePriceColor(TColor v);
  TColor GetVolumeLineColor() const;
  void SetVolumeLineColor(TColor v);
  TColor GetTitleFontColor2() const;
  void SetTitleFontColor2(TColor v);
  TColor GetContentFontColor2() const;
  void SetContentFontColor2(TColor v);
  TColor GetMinGridLineColor() const;
  void SetMinGridLineColor(TColor v);
  TColor GetMinDataGridLineColor() const;
  void SetMinDataGridLineColor(TColor v);

  void LoadColors(RDataRecord_ZBCS& out) const;
  void SaveColors(const RDataRecord_ZBCS& in);
  void Reset();
  void ExportSync(TSyncRecords& out) const;
  void ImportSync(const TSyncRecords& records);
};

// Section "Color": the grid scheme.
class TConfigItem_BGSZ : public TConfigItem {
 public:
  using TConfigItem::TConfigItem;
  TColor GetGridBackColor() const;
  void SetGridBackColor(TColor v);
  TColor GetGridTitleColor() const;
  void SetGridTitleColor(TColor v);
  TColor GetGridContentColor() const;
  void SetGridContentColor(TColor v);
  TColor GetGridLineColor() const;
  void SetGridLineColor(TColor v);
  TColor GetGridSelectBackColor() const;
  void SetGridSelectBackColor(TColor v);

  void LoadColors(RDataRecord_ZBCS& out) const;
  void SaveColors(const RDataRecord_ZBCS& in);
  void Reset();
  void ExportSync(TSyncRecords& out) const;
  void ImportSync(const TSyncRecords& records);
};

// Section "Color": the appearance scheme.
class TConfigItem_WGSZ : public TConfigItem {
 public:
  using TConfigItem::TConfigItem;
  bool GetFontBold() const;
  void SetFontBold(bool v);
  bool GetLineBold() const;
  void SetLineBold(bool v);
  TColor GetImageBackColor() const;
  void SetImageBackColor(TColor v);
  TColor GetLastCloseFontColor() const;
  void SetLastCloseFontColor(TColor v);
  TColor GetDownFontColor() const;
  void SetDownFontColor(TColor v);
  TColor GetUpFontColor() const;
  void SetUpFontColor(TColor v);
  TColor GetTitleFontColor1() const;
  void SetTitleFontColor1(TColor v);
  TColor GetContentFontColor1() const;
  void SetContentFontColor1(TColor v);
  TColor GetDrawLineColor() const;
  void SetDrawLineColor(TColor v);
  TColor GetCurrentLineColor() const;
  void SetCurrentLineColor(TColor v);
  TColor GetTitleColor_ZXG() const;
  void SetTitleColor_ZXG(TColor v);

  void LoadColors(RDataRecord_ZBCS& out) const;
  void SaveColors(const RDataRecord_ZBCS& in);
  void Reset();
  void ExportSync(TSyncRecords& out) const;
  void ImportSync(const TSyncRecords& records);
};

// Section "StockParamCondition": the five RSI lines of the search
// parameters, QaRsiColor<n> and QaRsiVisible<n> for n = 1..5.
class TConfigItem_FYSZ : public TConfigItem {
 public:
  using TConfigItem::TConfigItem;
  // n outside 1..5: 0 / false, and the setters do nothing.
  TColor GetRsiColor(int n) const;
  void SetRsiColor(int n, TColor v);
  bool GetRsiVisible(int n) const;
  void SetRsiVisible(int n, bool v);

  void LoadColors(RDataRecord_XHCS& out) const;
  void SaveColors(const RDataRecord_XHCS& in);
  void Reset();
  void ExportSync(TSyncRecords& out) const;
  void ImportSync(const TSyncRecords& records);
};

// Section "DYWQ_XHYS": colours of the DYWQ signal marks, cached; each setter
// writes only a changed value.
class TConfigItem_DYWQ_XHYS : public TConfigItem {
 public:
  explicit TConfigItem_DYWQ_XHYS(TConfigFile_XM& owner);
  TColor GetFlashColor() const { return flash_; }
  void SetFlashColor(TColor v);
  TColor GetTextColor() const { return text_; }
  void SetTextColor(TColor v);
  TColor GetHighColor() const { return high_; }
  void SetHighColor(TColor v);
  TColor GetLowColor() const { return low_; }
  void SetLowColor(TColor v);
  bool GetInfoDisplayed_FST() const { return info_displayed_; }
  void SetInfoDisplayed_FST(bool v);
  TColor GetInfoColor() const { return info_; }
  void SetInfoColor(TColor v);
  TColor GetInfoBackColor() const { return info_back_; }
  void SetInfoBackColor(TColor v);
  // The extra colours: index 0 ("JYTS") only; 0 / nothing for any other.
  TColor GetExtraColor(int index) const;
  void SetExtraColor(int index, TColor v);

  void LoadIntoZBCS(RDataRecord_ZBCS& out) const;
  void SaveFromZBCS(const RDataRecord_ZBCS& in);

 private:
  void Put(TColor& slot, const char* key, TColor v);
  std::string section_ = "DYWQ_XHYS";
  TColor flash_ = 0, text_ = 0, high_ = 0, low_ = 0, info_ = 0, info_back_ = 0, jyts_ = 0;
  bool info_displayed_ = true;
};

class TConfigFile_XM;
// The colour schemes of the file into the blocks: KXSZ, HQSZ, BGSZ and WGSZ
// into the indicator block ("CustomPeriod" excluded), FYSZ into the signal
// block.
void LoadColors(TConfigFile_XM& file, RDataRecord_ZBCS& zbcs, RDataRecord_XHCS& xhcs);
// The reverse: every key of the five schemes from the blocks.
void SaveColors(TConfigFile_XM& file, const RDataRecord_ZBCS& zbcs, const RDataRecord_XHCS& xhcs);

}  // namespace qa
