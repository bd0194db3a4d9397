// The indicator parameter dialog `TParamSetupFrm` ("技术指标参数设置"): one
// page per indicator (day counts, multiples, colours, widths, switches),
// each driven by a parameter item that knows its page, fills its controls
// (from the live values, or from the defaults file "QaStockDefault.ini"
// through the settings store, whose missing keys give the defaults in code)
// and saves them into the global indicator block and the settings store.
//
// The caller names the indicator id of the chart the user looks at; the
// dialog opens on that indicator's page. OK saves every item in list order;
// the two restore buttons only refill controls; Cancel saves nothing.
//
// GUI thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/IndicatorBlocks.h"
#include "platform/gfx/Form.h"
#include "platform/gfx/StdControls.h"

namespace qa {
class TCheckBox;
class TComboBox;
class TConfigFile_Sys;
class TEdit;
class TPageControl;
class TScreen;
class TTabSheet;
}  // namespace qa

namespace qa::app {

class TParamSetupFrm;

// The message of a day field left with a value outside 0-999.
inline constexpr const char* kParamDayRangeText = "天数须为1-999之间,0表示不画．";

// A day edit: digits and backspace only when filtered, at most max_chars
// characters (0: no limit); when validated, leaving it empty puts "0" in it
// and leaving it with no number or a value outside 0-999 shows the range
// message (caption "数值错误") and takes the focus back.
void SetupParamDayEdit(TEdit& edit, bool filtered, int max_chars, bool validated, const char* range_text);
// The text to integer with the old value as default.
int32_t ParamFieldValue(const TEdit& edit, int32_t old_value);

// Where an item loads from: the block and the settings file.
struct TParamSource {
  const RDataRecord_ZBCS& block;
  TConfigFile_Sys& file;
};

class TFormItem_Param {
 public:
  explicit TFormItem_Param(TParamSetupFrm& owner) : owner_(owner) {}
  virtual ~TFormItem_Param() = default;
  TFormItem_Param(const TFormItem_Param&) = delete;
  TFormItem_Param& operator=(const TFormItem_Param&) = delete;

  // The page the item drives (nullptr: none).
  virtual TTabSheet* Page() const { return nullptr; }
  // Fills the page's controls from the live values, or from the defaults
  // file when from_defaults.
  virtual void Load(bool from_defaults) { (void)from_defaults; }
  // Reads the controls into the live block and writes the item's settings.
  virtual void Save() {}
  // The item's class name ("TFormItem_Param_ATR", ...).
  virtual std::string ClassName() const { return "TFormItem_Param"; }

 protected:
  TParamSetupFrm& Owner() const { return owner_; }

 private:
  TParamSetupFrm& owner_;
};

// The owning list of the items, in the dialog's order.
class TFormItemList_Param {
 public:
  void Add(std::unique_ptr<TFormItem_Param> item) { items_.push_back(std::move(item)); }
  int Count() const { return static_cast<int>(items_.size()); }
  TFormItem_Param& Items(int i) const { return *items_[static_cast<size_t>(i)]; }

 private:
  std::vector<std::unique_ptr<TFormItem_Param>> items_;
};

// Two pages of 30 day fields (edtDay_1..60, validated) and 60 colour
// panels (pnlColor_1..60) with a colour dialog of its own.
class TFrmParamDays : public TPanel {
 public:
  TFrmParamDays();
  TEdit& Day(int i) const { return *days_[static_cast<size_t>(i)]; }      // 0..59
  TPanel& Color(int i) const { return *colors_[static_cast<size_t>(i)]; }  // 0..59
  void Fill(const TLineSet<60>& lines);
  void Read(TLineSet<60>& lines) const;

 private:
  std::vector<TEdit*> days_;
  std::vector<TPanel*> colors_;
};

class TParamSetupFrm : public TForm {
 public:
  explicit TParamSetupFrm(TScreen* screen = nullptr);
  ~TParamSetupFrm() override;

  // The indicator id (0-97) whose page shows first; 0 when none is named.
  void SetIndicatorId(int id) { indicator_id_ = id; }
  int IndicatorId() const { return indicator_id_; }
  // The page caption for an id (the table; anything else "价格均线").
  static std::string PageCaptionOfId(int id);

  TPageControl& Pages() const { return *pages_; }
  TTabSheet* PageByCaption(std::string_view caption) const;
  const TFormItemList_Param& Items() const { return items_; }

  // "确定": every item saves in list order; closes with OK.
  void Confirm();
  // "当前恢复缺省": the items of the active page load from the defaults.
  void RestoreCurrentDefaults();
  // "全部恢复缺省": every item loads from the defaults.
  void RestoreAllDefaults();

  // A control of any page by name; nullptr when none.
  TControl* FindNamed(std::string_view name) const;

  // For the items: the source of a load, a new page, the colour dialog.
  TParamSource Source(bool from_defaults);
  TTabSheet& NewPage(const char* name, const char* caption);
  void PickColor(TPanel& panel);

 protected:
  void DoShow() override;

 private:
  TPageControl* pages_ = nullptr;
  TFormItemList_Param items_;
  std::unique_ptr<RDataRecord_ZBCS> defaults_;
  int indicator_id_ = 0;
};

// Colours a panel (its own colour under themed windows); the caption takes
// the colour with all 24 bits inverted.
void SetParamPanelColor(TPanel& panel, TColor color);

// The menu's "技术指标参数设置..." and the chart's "调整指标参数": shows the
// dialog on the id's page; on OK hands the new block to every view. True on
// OK.
bool RunParamSetupDialog(int indicator_id, TScreen* screen = nullptr);

}  // namespace qa::app
