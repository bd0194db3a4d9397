// The view, window and tool-bar sections of the main settings file: pane
// layouts of the analysis view and of the multi-pane view (TConfigItem_FXST,
// TConfigItem_DGTL on TConfigItem_GPTX), the positions of the quote-detail
// and floating result windows, the comparison codes, the tool-bar buttons,
// the result windows that open by themselves, the number of K-lines shown,
// the intraday day count (memory only) and one image index (exchanged in
// group "XTSZ"). GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings/ConfigItem.h"
#include "core/settings/SyncRecords.h"
#include "platform/gfx/GfxTypes.h"

namespace qa {

class TConfigFile_XM;

// One pane of a layout.
struct RDataRecord_FXTX {
  int32_t ImageType = 0;    // pane type of the chart's pane factory
  std::string ImageClass;   // class name of the pane's indicator; empty when none
  int32_t SplitterPos = 0;  // pixels
  bool operator==(const RDataRecord_FXTX&) const = default;
};
using RDataRecords_FXTX = std::vector<RDataRecord_FXTX>;

// Default pane types of panes 0..4: candles, amount, MACD, KDJ, BOLL; a pane
// beyond these defaults to BOLL too.
int32_t DefaultPaneType(int pane);

// A pane layout stored per pane count n in the section `format` filled with
// n. Remembers the section it wrote last and what it wrote for each pane, so
// saving the same layout again writes only what changed.
class TConfigItem_GPTX : public TConfigItem {
 public:
  RDataRecords_FXTX LoadPaneLayout(int n) const;
  void SavePaneLayout(int n, const RDataRecords_FXTX& layout);

 protected:
  TConfigItem_GPTX(TConfigFile_XM& owner, std::string_view format);
  std::string SectionOf(int n) const;

 private:
  std::string format_;
  std::string last_section_;
  RDataRecords_FXTX last_written_;  // grows to the largest layout saved
};

// The analysis view: layouts in "StockImageView%d", and its switches.
class TConfigItem_FXST : public TConfigItem_GPTX {
 public:
  explicit TConfigItem_FXST(TConfigFile_XM& owner);
  bool GetFlash() const;  // [Signal], default true
  void SetFlash(bool v);
  bool GetFuQuan() const;  // [Setting], default false
  void SetFuQuan(bool v);
  int32_t GetViewType() const;  // [Setting], default 2
  void SetViewType(uint8_t v);
  bool GetXNCJL() const;  // [Setting], default false
  void SetXNCJL(bool v);
};

// The multi-pane view: layouts in "StockView_DGTL_%d"; its "ViewType"
// (default 1) lives in the section literally named "StockView_DGTL_%d".
class TConfigItem_DGTL : public TConfigItem_GPTX {
 public:
  explicit TConfigItem_DGTL(TConfigFile_XM& owner);
  int32_t GetViewType() const;
  void SetViewType(int32_t v);
};

// Position of the quote-detail window, section "HQMX" (default -1, -1).
class TConfigItem_HQMX : public TConfigItem {
 public:
  using TConfigItem::TConfigItem;
  int32_t GetLeft() const;
  void SetLeft(int32_t v);
  int32_t GetTop() const;
  void SetTop(int32_t v);
};

// The floating result window, section "ZNJG_XFC". "HintSound" (default
// true, setter always writes) and "Visible" (default false, setter writes on
// change) are cached; "Left"/"Top" are plain.
class TConfigItem_ZNJG_XFC : public TConfigItem {
 public:
  explicit TConfigItem_ZNJG_XFC(TConfigFile_XM& owner);
  bool GetHintSound() const { return hint_sound_; }
  void SetHintSound(bool v);
  bool GetVisible() const { return visible_; }
  void SetVisible(bool v);
  int32_t GetLeft() const;
  void SetLeft(int32_t v);
  int32_t GetTop() const;
  void SetTop(int32_t v);
  TPoint GetPosition() const;

 private:
  bool hint_sound_ = true;
  bool visible_ = false;
};

// Codes of the comparison view, section "GPDB", key "StockCode<n>".
class TConfigItem_GPDB : public TConfigItem {
 public:
  using TConfigItem::TConfigItem;
  // Defaults: 1 "490001", 2 "399001", 3 "399006", any other "600000".
  std::string GetStockCode(int n) const;
  void SetStockCode(int n, std::string_view code);
};

// Tool-bar buttons, section "ToolBar"; "AllHide" and [Setting]
// "AutoHideToolBar" are cached.
class TConfigItem_GJL : public TConfigItem {
 public:
  explicit TConfigItem_GJL(TConfigFile_XM& owner);
  bool GetAllHide() const { return all_hide_; }
  void SetAllHide(bool v);
  bool GetAutoHideToolBar() const { return auto_hide_; }
  void SetAutoHideToolBar(bool v);
  bool IsToolBarHidden() const { return all_hide_ || auto_hide_; }

  // One switch per button (default true except "JHJN").
  bool GetGPSS() const;  void SetGPSS(bool v);
  bool GetGPTJ() const;  void SetGPTJ(bool v);
  bool GetJBGJ() const;  void SetJBGJ(bool v);
  bool GetJXSS() const;  void SetJXSS(bool v);
  bool GetTSLM() const;  void SetTSLM(bool v);
  bool GetXTBK() const;  void SetXTBK(bool v);
  bool GetYSS() const;   void SetYSS(bool v);
  bool GetRODO() const;  void SetRODO(bool v);
  bool GetZNJG() const;  void SetZNJG(bool v);
  bool GetZWX() const;   void SetZWX(bool v);
  bool GetJHJN() const;  void SetJHJN(bool v);  // default false

 private:
  bool all_hide_ = false;
  bool auto_hide_ = true;
};

// Result windows that open by themselves, section "AutoShow".
class TConfigItem_ZDXS : public TConfigItem {
 public:
  using TConfigItem::TConfigItem;
  // The sixteen named windows, default true.
  bool GetFXTS() const;    void SetFXTS(bool v);
  bool GetGPCA() const;    void SetGPCA(bool v);
  bool GetGPCB() const;    void SetGPCB(bool v);
  bool GetGPCC() const;    void SetGPCC(bool v);
  bool GetGDD_FS() const;  void SetGDD_FS(bool v);
  bool GetJHTS() const;    void SetJHTS(bool v);
  bool GetKPL() const;     void SetKPL(bool v);
  bool GetLHYC() const;    void SetLHYC(bool v);
  bool GetSSXH() const;    void SetSSXH(bool v);
  bool GetPZYG() const;    void SetPZYG(bool v);
  bool GetQSGTJ() const;   void SetQSGTJ(bool v);
  bool GetS2() const;      void SetS2(bool v);
  bool GetSZXM() const;    void SetSZXM(bool v);
  bool GetXYJG() const;    void SetXYJG(bool v);
  bool GetYSS() const;     void SetYSS(bool v);
  bool GetZTB() const;     void SetZTB(bool v);
  // One per signal kind, keyed by the kind's code; default false. A kind
  // without a code reads false and is not written.
  bool GetOfSignal(int kind) const;
  void SetOfSignal(int kind, bool v);
};

// Number of K-lines shown, [Setting] "KLineNumber" (default 100).
class TConfigItem_KXS : public TConfigItem {
 public:
  using TConfigItem::TConfigItem;
  static constexpr int32_t MinKLineNumber = 20;
  static constexpr int32_t MaxKLineNumber = 300;
  int32_t GetKLineNumber() const;  // held within 20..300
  void SetKLineNumber(int32_t v);  // written as given
};

// Day count of the intraday chart; memory only, 1 at start.
class TConfigItem_DRFS : public TConfigItem {
 public:
  explicit TConfigItem_DRFS(TConfigFile_XM& owner) : TConfigItem(owner) {}
  int32_t GetDays() const { return days_; }
  void SetDays(int32_t v) { days_ = v; }

 private:
  int32_t days_ = 1;
};

// [Setting] "ImageIndex_YGTGTX" (default 0), cached; exchanged in "XTSZ".
class TConfigItem_YGTGTX : public TConfigItem {
 public:
  explicit TConfigItem_YGTGTX(TConfigFile_XM& owner);
  int32_t GetImageIndex() const { return index_; }
  void SetImageIndex(int32_t v);  // a negative index becomes 0
  void ExportSync(TSyncRecords& out) const;
  void ImportSync(const TSyncRecords& records);

 private:
  int32_t index_ = 0;
};

}  // namespace qa
