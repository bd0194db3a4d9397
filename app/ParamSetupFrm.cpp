/*
 * Builds the indicator parameter dialog as a row of tab pages, each owned by an item that can load
 * its controls and save them. Load reads through TParamSetupFrm::Source, either the live
 * parameters and system file or the defaults; Save writes the global parameter block, the system
 * configuration file or both. Most pages are described by a spec of control names, field accessors
 * and a writer function, and the rest have item classes of their own. Controls hold all edits
 * until Confirm saves every item in one file update. RunParamSetupDialog then passes the new
 * values on to the program.
 */
#include "app/ParamSetupFrm.h"

#include <array>
#include <functional>

#include "app/Startup.h"
#include "chart/IndicatorParams.h"
#include "core/Log.h"
#include "core/settings/ColorSections.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/IndicatorSections.h"
#include "core/settings/LineSections.h"
#include "core/settings/SignalSections.h"
#include "platform/Conventions.h"
#include "platform/IniFile.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/ComCtrls.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Edits.h"
#include "platform/gfx/ListControls.h"
#include "quote/GlobalAccessors.h"

namespace qa::app {
namespace {

using ParamSetupIntRef = int32_t& (*)(RDataRecord_ZBCS&);
using ParamSetupColorRef = TColor& (*)(RDataRecord_ZBCS&);
using ParamSetupWriter = void (*)(TConfigFile_Sys&, const RDataRecord_ZBCS&);

// The + turns the captureless lambda into a plain function pointer, which the spec structs store.
// expr may be an array element, such as BiasDays[0].
#define PARAMSETUP_INT(expr) +[](RDataRecord_ZBCS& b) -> int32_t& { return b.expr; }
#define PARAMSETUP_COLOR(expr) +[](RDataRecord_ZBCS& b) -> TColor& { return b.expr; }

// Ten rows of 28 from y 16 end at 296, which leaves room for a check box at 308 below them.
constexpr int kParamSetupRowHeight = 28;

// Lays out rows of controls on a page: two columns of `rows` rows.
struct ParamSetupGrid {
  int rows = 10;
  int column_width = 300;
  int n = 0;
  // Fills a column from top to bottom, then moves right: with the default sizes the call at n = 12
  // gives column 1, row 2, so x 316 and y 72.
  TPoint Next() {
    const TPoint p{16 + (n / rows) * column_width, 16 + (n % rows) * kParamSetupRowHeight};
    ++n;
    return p;
  }
};

TEdit& ParamSetupAddEdit(TWinControl& parent, const std::string& name, TPoint at) {
  TEdit& e = parent.Add<TEdit>();
  e.SetName(name);
  e.SetBounds(at.x, at.y, 50, 21);
  return e;
}

TPanel& ParamSetupAddPanel(TParamSetupFrm& owner, TWinControl& parent, const std::string& name,
                           const std::string& caption, TRect r) {
  TPanel& p = parent.Add<TPanel>();
  p.SetName(name);
  p.SetCaption(caption);
  p.SetBoundsRect(r);
  // Black is only the colour until the item's first Load.
  SetParamPanelColor(p, kColorBlack);
  // The handler is attached to this panel alone, so the sender is a TPanel and the static_cast
  // holds. It keeps a reference to owner, which must outlive the panel.
  p.SetOnClick([&owner](TControl& c) { owner.PickColor(static_cast<TPanel&>(c)); });
  return p;
}

TCheckBox& ParamSetupAddCheck(TWinControl& parent, const std::string& name, const std::string& caption, TRect r) {
  TCheckBox& c = parent.Add<TCheckBox>();
  c.SetName(name);
  c.SetCaption(caption);
  c.SetBoundsRect(r);
  return c;
}

// ---- fixed-field and single-value items -------------------------------------------------

struct ParamSetupIntField {
  const char* name;
  ParamSetupIntRef ref;
};
struct ParamSetupColorField {
  const char* name;
  ParamSetupColorRef ref;
};
// Describes a page of number edits followed by colour panels. filtered and max_chars go to
// SetupParamDayEdit for each edit; write stores the page's fields from the block into the file.
struct ParamSetupFieldsSpec {
  const char* class_name;
  const char* page_name;
  const char* caption;
  std::vector<ParamSetupIntField> days;
  bool filtered;
  int max_chars;
  std::vector<ParamSetupColorField> colors;
  ParamSetupWriter write;
};

class ParamSetupFieldsItem : public TFormItem_Param {
 public:
  ParamSetupFieldsItem(TParamSetupFrm& owner, ParamSetupFieldsSpec spec)
      : TFormItem_Param(owner), spec_(std::move(spec)) {
    page_ = &owner.NewPage(spec_.page_name, spec_.caption);
    // Edits and panels draw from one grid, so the colours follow straight after the numbers: with
    // three edits at y 16, 44 and 72, the first panel is at y 100.
    ParamSetupGrid grid;
    for (const ParamSetupIntField& f : spec_.days) {
      TEdit& e = ParamSetupAddEdit(*page_, f.name, grid.Next());
      // These edits are not checked on leaving; text that is no number is dealt with in Save,
      // where the old value stays.
      SetupParamDayEdit(e, spec_.filtered, spec_.max_chars, false, kParamDayRangeText);
      edits_.push_back(&e);
    }
    for (const ParamSetupColorField& f : spec_.colors) {
      const TPoint at = grid.Next();
      panels_.push_back(&ParamSetupAddPanel(owner, *page_, f.name, "", {at.x, at.y, at.x + 120, at.y + 24}));
    }
  }
  TTabSheet* Page() const override { return page_; }
  std::string ClassName() const override { return spec_.class_name; }
  void Load(bool from_defaults) override {
    // Works on a copy, because the accessors need a block they could write to.
    RDataRecord_ZBCS b = Owner().Source(from_defaults).block;
    for (size_t i = 0; i < edits_.size(); ++i) edits_[i]->SetText(std::to_string(spec_.days[i].ref(b)));
    for (size_t i = 0; i < panels_.size(); ++i) SetParamPanelColor(*panels_[i], spec_.colors[i].ref(b));
  }
  void Save() override {
    RDataRecord_ZBCS& b = GlobalIndicatorParams();
    for (size_t i = 0; i < edits_.size(); ++i) {
      int32_t& v = spec_.days[i].ref(b);
      // v is both the target and the fallback, so an empty or unreadable edit leaves the parameter
      // as it was.
      v = ParamFieldValue(*edits_[i], v);
    }
    for (size_t i = 0; i < panels_.size(); ++i) spec_.colors[i].ref(b) = panels_[i]->Color();
    // Must come last: the writer takes its values from the block, not from the controls.
    spec_.write(GetSysConfig(), b);
  }

 protected:
  ParamSetupFieldsSpec spec_;
  TTabSheet* page_ = nullptr;
  std::vector<TEdit*> edits_;
  std::vector<TPanel*> panels_;
};

// BOLL: the fixed fields and the two multiples ("%.3f").
class ParamSetupBollItem : public ParamSetupFieldsItem {
 public:
  explicit ParamSetupBollItem(TParamSetupFrm& owner)
      : ParamSetupFieldsItem(owner, {"TFormItem_Param_Boll", "tsBOLL", "ＢＯＬＬ",
                                     {{"yBoll_Days", PARAMSETUP_INT(BollDays)}}, true, 3,
                                     {{"yBoll_MBColor", PARAMSETUP_COLOR(BollMBColor)},
                                      {"yBoll_UpColor", PARAMSETUP_COLOR(BollUpColor)},
                                      {"yBoll_DownColor", PARAMSETUP_COLOR(BollDownColor)}},
                                     +[](TConfigFile_Sys& f, const RDataRecord_ZBCS& b) {
                                       f.GetZBX().SetBOLL({b.BollDays, b.BollUpMultiple, b.BollDownMultiple,
                                                           b.BollMBColor, b.BollUpColor, b.BollDownColor});
                                     }}) {
    for (const char* name : {"yBoll_UpMultiple", "yBoll_DownMultiple"}) {
      // Placed beside the first column; the size of multiples_ before the push gives the row, so y
      // is 16 and then 44. Index 0 is the upper multiple and 1 the lower, as Load and Save expect.
      TEdit& e = ParamSetupAddEdit(*page_, name, {320, 16 + kParamSetupRowHeight * static_cast<int>(multiples_.size())});
      e.SetMaxLength(3);
      // Unlike the day edits, these also accept a decimal point.
      e.SetKeyFilter([](char32_t c) { return (c >= U'0' && c <= U'9') || c == U'.' || c == 8; });
      multiples_.push_back(&e);
    }
  }
  void Load(bool from_defaults) override {
    ParamSetupFieldsItem::Load(from_defaults);
    const RDataRecord_ZBCS& b = Owner().Source(from_defaults).block;
    multiples_[0]->SetText(conv::FormatFixed(b.BollUpMultiple, 3));
    multiples_[1]->SetText(conv::FormatFixed(b.BollDownMultiple, 3));
  }
  void Save() override {
    RDataRecord_ZBCS& b = GlobalIndicatorParams();
    // The multiples go into the block before the base Save, because its writer stores the whole
    // BOLL record, multiples included. In the other order the file would get the old ones.
    b.BollUpMultiple = conv::StrToFloatDef(multiples_[0]->Text(), b.BollUpMultiple);
    b.BollDownMultiple = conv::StrToFloatDef(multiples_[1]->Text(), b.BollDownMultiple);
    ParamSetupFieldsItem::Save();
  }

 private:
  std::vector<TEdit*> multiples_;
};

// ---- lines items ---------------------------------------------------------------------------

struct ParamSetupLinesSpec {
  const char* class_name;
  const char* page_name;
  const char* caption;
  int count;
  int shown;  // lines beyond are hidden
  std::string (*day_name)(int i);
  std::string (*color_name)(int i);
  std::string (*width_name)(int i);  // null: no widths
  int32_t* (*days)(RDataRecord_ZBCS&);
  TColor* (*colors)(RDataRecord_ZBCS&);
  int32_t* (*widths)(RDataRecord_ZBCS&);
  const char* flag_name;  // the two-line-title box, or null
  bool (*get_flag)(TConfigFile_Sys&);
  void (*set_flag)(TConfigFile_Sys&, bool);
  ParamSetupWriter write;
};

// i counts from 0 and the name from 1, with the prefix changing after the tenth line: i = 9 gives
// low + "10", i = 10 gives high + "11".
std::string ParamSetupName(const char* low, const char* high, int i) {
  return (i < 10 ? std::string(low) : std::string(high)) + std::to_string(i + 1);
}

// Serves the pages of numbered lines. The three control vectors have spec_.count entries each, and
// line i of the block belongs to index i in all of them.
class ParamSetupLinesItem : public TFormItem_Param {
 public:
  ParamSetupLinesItem(TParamSetupFrm& owner, ParamSetupLinesSpec spec) : TFormItem_Param(owner), spec_(spec) {
    page_ = &owner.NewPage(spec_.page_name, spec_.caption);
    for (int i = 0; i < spec_.count; ++i) {
      // Ten lines a column: line index 13 is in column 1, row 3, at x 316 and y 100.
      const int x = 16 + (i / 10) * 300, y = 16 + (i % 10) * kParamSetupRowHeight;
      TEdit& e = ParamSetupAddEdit(*page_, spec_.day_name(i), {x, y});
      // Here the edit is also checked on leaving, so a value outside 0 to 999 brings the user back
      // to it.
      SetupParamDayEdit(e, true, 3, true, kParamDayRangeText);
      TPanel& p = ParamSetupAddPanel(owner, *page_, spec_.color_name(i), "", {x + 60, y, x + 160, y + 22});
      TComboBox* w = nullptr;
      if (spec_.width_name != nullptr) {
        w = &page_->Add<TComboBox>();
        w->SetName(spec_.width_name(i));
        w->SetBounds(x + 170, y, 50, 21);
        w->SetItems({"1", "2", "3", "4", "5"});
      }
      // Lines past shown are hidden but still made, loaded and saved, so their stored values
      // survive an OK.
      const bool shown = i < spec_.shown;
      e.SetVisible(shown);
      p.SetVisible(shown);
      days_.push_back(&e);
      colors_.push_back(&p);
      // Null is pushed for a line without a width box, which keeps the indices of the three
      // vectors in step.
      widths_.push_back(w);
    }
    if (spec_.flag_name != nullptr) {
      flag_ = &ParamSetupAddCheck(*page_, spec_.flag_name, "双行显示标题", {16, 308, 200, 328});
    }
  }
  TTabSheet* Page() const override { return page_; }
  std::string ClassName() const override { return spec_.class_name; }
  void Load(bool from_defaults) override {
    TParamSource src = Owner().Source(from_defaults);
    // A copy, since the array accessors take a block that is not const.
    RDataRecord_ZBCS b = src.block;
    for (int i = 0; i < spec_.count; ++i) {
      days_[i]->SetText(std::to_string(spec_.days(b)[i]));
      SetParamPanelColor(*colors_[i], spec_.colors(b)[i]);
      if (widths_[i] != nullptr) {
        const int32_t w = spec_.widths(b)[i];
        // Widths 1 to 5 are items 0 to 4. A stored width outside that range shows as the first
        // item, and a later Save stores it as 1.
        widths_[i]->SetItemIndex(w >= 1 && w <= 5 ? w - 1 : 0);
      }
    }
    // The two-line switch comes from the file itself, as it is not read from the parameter block.
    if (flag_ != nullptr) flag_->SetChecked(spec_.get_flag(src.file));
  }
  void Save() override {
    RDataRecord_ZBCS& b = GlobalIndicatorParams();
    for (int i = 0; i < spec_.count; ++i) {
      int32_t& d = spec_.days(b)[i];
      d = ParamFieldValue(*days_[i], d);
      spec_.colors(b)[i] = colors_[i]->Color();
      if (widths_[i] != nullptr) {
        int32_t& w = spec_.widths(b)[i];
        // The text of the chosen item is the width, so no index shift is needed here; unreadable
        // text keeps the old width.
        w = conv::StrToIntDef(widths_[i]->Text(), w);
      }
    }
    if (flag_ != nullptr) spec_.set_flag(GetSysConfig(), flag_->Checked());
    spec_.write(GetSysConfig(), b);
  }

 private:
  ParamSetupLinesSpec spec_;
  TTabSheet* page_ = nullptr;
  std::vector<TEdit*> days_;
  std::vector<TPanel*> colors_;
  std::vector<TComboBox*> widths_;
  TCheckBox* flag_ = nullptr;
};

// ---- the other items ----------------------------------------------------------------------

// 方圆: the two overlay colours and ten levels.
class ParamSetupFyItem : public TFormItem_Param {
 public:
  explicit ParamSetupFyItem(TParamSetupFrm& owner) : TFormItem_Param(owner) {
    page_ = &owner.NewPage("tsFy", "dozu图");
    fang_ = &ParamSetupAddPanel(owner, *page_, "pnlFang", "方", {16, 16, 136, 40});
    yuan_ = &ParamSetupAddPanel(owner, *page_, "pnlYuan", "圆", {316, 16, 436, 40});
    static constexpr const char* kWords[5] = {"一", "二", "三", "四", "五"};
    // This nesting sets that order: a whole side is added before the next one starts.
    for (int side = 0; side < 2; ++side) {
      for (int level = 0; level < 5; ++level) {
        const int x = 16 + side * 300, y = 56 + level * kParamSetupRowHeight;
        const std::string n = std::to_string(level + 1);
        const char* word = side == 0 ? "方" : "圆";
        checks_.push_back(&ParamSetupAddCheck(*page_, (side == 0 ? "cbFang" : "cbYuan") + n, "", {x, y, x + 20, y + 20}));
        panels_.push_back(&ParamSetupAddPanel(owner, *page_, (side == 0 ? "pnlFang" : "pnlYuan") + n,
                                              std::string(kWords[level]) + "级" + word, {x + 24, y, x + 144, y + 24}));
      }
    }
  }
  TTabSheet* Page() const override { return page_; }
  std::string ClassName() const override { return "TFormItem_Param_FY"; }
  void Load(bool from_defaults) override {
    const TFyColors& fy = Owner().Source(from_defaults).block.FyColors;
    SetParamPanelColor(*fang_, fy.FangColor);
    SetParamPanelColor(*yuan_, fy.YuanColor);
    for (int i = 0; i < 10; ++i) {
      checks_[i]->SetChecked(fy.Lines[i].Visible);
      SetParamPanelColor(*panels_[i], fy.Lines[i].Color);
    }
  }
  void Save() override {
    TFyColors& fy = GlobalIndicatorParams().FyColors;
    fy.FangColor = fang_->Color();
    fy.YuanColor = yuan_->Color();
    // Both members of a line are replaced together, from the check box and the panel with the same
    // index.
    for (int i = 0; i < 10; ++i) fy.Lines[i] = {checks_[i]->Checked(), panels_[i]->Color()};
    GetSysConfig().GetZBX().SetFy(fy);
  }

 private:
  TTabSheet* page_ = nullptr;
  TPanel* fang_ = nullptr;
  TPanel* yuan_ = nullptr;
  std::vector<TCheckBox*> checks_;
  std::vector<TPanel*> panels_;
};

// 乾坤线: seven colours and the bold switch.
class ParamSetupQkxItem : public TFormItem_Param {
 public:
  explicit ParamSetupQkxItem(TParamSetupFrm& owner) : TFormItem_Param(owner) {
    page_ = &owner.NewPage("tsQKX", "乾坤线");
    for (int i = 0; i < 7; ++i) {
      const int y = 16 + i * kParamSetupRowHeight;
      panels_.push_back(&ParamSetupAddPanel(owner, *page_, "pnlQKX_" + std::to_string(i + 1), "", {16, y, 136, y + 24}));
    }
    bold_ = &ParamSetupAddCheck(*page_, "chkLineBold_QKX", "线条加粗", {16, 220, 200, 240});
  }
  TTabSheet* Page() const override { return page_; }
  std::string ClassName() const override { return "TFormItem_Param_QKX"; }
  void Load(bool from_defaults) override {
    const RDataRecord_ZBCS& b = Owner().Source(from_defaults).block;
    for (int i = 0; i < 7; ++i) SetParamPanelColor(*panels_[i], b.QkxLines.Colors[i]);
    bold_->SetChecked(b.QkxLineBold);
  }
  void Save() override {
    RDataRecord_ZBCS& b = GlobalIndicatorParams();
    for (int i = 0; i < 7; ++i) b.QkxLines.Colors[i] = panels_[i]->Color();
    b.QkxLineBold = bold_->Checked();
    GetSysConfig().GetQKX().SaveFromZBCS(b);
  }

 private:
  TTabSheet* page_ = nullptr;
  std::vector<TPanel*> panels_;
  TCheckBox* bold_ = nullptr;
};

// 子午线: 23 colours with fixed labels, the bold choice, two region colours
// and the two-line-title switch.
class ParamSetupZwxItem : public TFormItem_Param {
 public:
  explicit ParamSetupZwxItem(TParamSetupFrm& owner) : TFormItem_Param(owner) {
    page_ = &owner.NewPage("tsZWX", "子午线");
    for (int i = 0; i < 23; ++i) {
      // Labels run Z1 to Z10, W1 to W10, then A to C: i = 12 gives "W3" and i = 21 gives "B".
      const std::string label = i < 10 ? "Z" + std::to_string(i + 1)
                                : i < 20 ? "W" + std::to_string(i - 9)
                                         : std::string(1, static_cast<char>('A' + i - 20));
      // Three columns 200 apart. The last one holds only three colours, down to y 96, so the radio
      // group can start below them at 100.
      const int x = 16 + (i / 10) * 200, y = 16 + (i % 10) * kParamSetupRowHeight;
      TLabel& l = page_->Add<TLabel>();
      l.SetCaption(label);
      l.SetBounds(x, y + 4, 30, 16);
      panels_.push_back(&ParamSetupAddPanel(owner, *page_, "pnlZWX_Color_" + std::to_string(i + 1), "",
                                            {x + 32, y, x + 152, y + 24}));
    }
    bold_ = &page_->Add<TRadioGroup>();
    bold_->SetName("rgLineBold_ZWX");
    bold_->SetCaption("线条加粗");
    bold_->SetItems({"默认", "宽度2", "宽度3"});
    bold_->SetBounds(416, 100, 120, 90);
    up_ = &ParamSetupAddPanel(owner, *page_, "pnlRectColor_ZWX_Up", "区域(上)", {416, 200, 536, 224});
    down_ = &ParamSetupAddPanel(owner, *page_, "pnlRectColor_ZWX_Down", "区域(下)", {416, 230, 536, 254});
    two_lines_ = &ParamSetupAddCheck(*page_, "chkSHXSBT_ZWX", "双行显示标题", {416, 264, 560, 284});
  }
  TTabSheet* Page() const override { return page_; }
  std::string ClassName() const override { return "TFormItem_Param_ZWX"; }
  void Load(bool from_defaults) override {
    TParamSource src = Owner().Source(from_defaults);
    for (int i = 0; i < 23; ++i) SetParamPanelColor(*panels_[i], src.block.ZwxLines.Colors[i]);
    // Only 0 to 2 have a radio item; any other stored value shows as the first.
    bold_->SetItemIndex(src.block.ZwxLineBold >= 0 && src.block.ZwxLineBold <= 2 ? src.block.ZwxLineBold : 0);
    SetParamPanelColor(*up_, src.block.ZwxRectColorUp);
    SetParamPanelColor(*down_, src.block.ZwxRectColorDown);
    two_lines_->SetChecked(src.file.GetZWX().GetSHXSBT());
  }
  void Save() override {
    RDataRecord_ZBCS& b = GlobalIndicatorParams();
    for (int i = 0; i < 23; ++i) b.ZwxLines.Colors[i] = panels_[i]->Color();
    // ItemIndex is negative when nothing is chosen, and is then stored as 0.
    b.ZwxLineBold = std::max(bold_->ItemIndex(), 0);
    b.ZwxRectColorUp = up_->Color();
    b.ZwxRectColorDown = down_->Color();
    TConfigItem_ZWX& zwx = GetSysConfig().GetZWX();
    zwx.SaveFromZBCS(b);
    // The title switch has no field in the block, so it is set on the file section apart from
    // SaveFromZBCS.
    zwx.SetSHXSBT(two_lines_->Checked());
  }

 private:
  TTabSheet* page_ = nullptr;
  std::vector<TPanel*> panels_;
  TRadioGroup* bold_ = nullptr;
  TPanel* up_ = nullptr;
  TPanel* down_ = nullptr;
  TCheckBox* two_lines_ = nullptr;
};

// The two hidden 60-line pages. The RSI table shares its keys with the RSI
// page's seven lines, so it saves nothing: writing the table it loaded
// would put back the RSI page's old Days1-Days7 and Color1-Color7.
class ParamSetupSixtyItem : public TFormItem_Param {
 public:
  ParamSetupSixtyItem(TParamSetupFrm& owner, bool rsi) : TFormItem_Param(owner), rsi_(rsi) {
    // Page and frame names differ between the two uses, so FindNamed can tell the pages apart.
    page_ = rsi ? &owner.NewPage("tsRSI_TEST", "ＲＳＩ") : &owner.NewPage("tsZWX_TEST", "子午线（ZWX）");
    frame_ = &page_->Add<TFrmParamDays>();
    frame_->SetName(rsi ? "FrmRSI_TEST" : "FrmZWX_TEST");
  }
  TTabSheet* Page() const override { return page_; }
  std::string ClassName() const override {
    return rsi_ ? "TFormItem_Param_RSI_TEST" : "TFormItem_Param_ZWX_TEST";
  }
  void Load(bool from_defaults) override {
    const RDataRecord_ZBCS& b = Owner().Source(from_defaults).block;
    frame_->Fill(rsi_ ? b.RsiTestLines : b.ZwxTestLines);
  }
  void Save() override {
    if (rsi_) return;
    RDataRecord_ZBCS& b = GlobalIndicatorParams();
    // Read keeps the old day count where an edit holds no number, so it works on the live lines
    // and not on an empty set.
    frame_->Read(b.ZwxTestLines);
    GetSysConfig().GetZWX_TEST().SaveLines(b.ZwxTestLines);
  }

 private:
  bool rsi_;
  TTabSheet* page_ = nullptr;
  TFrmParamDays* frame_ = nullptr;
};

// 碧波通宝高低点人气: eight colours, high and low of four periods.
class ParamSetupGddrqItem : public TFormItem_Param {
 public:
  explicit ParamSetupGddrqItem(TParamSetupFrm& owner) : TFormItem_Param(owner) {
    page_ = &owner.NewPage("tsDYWQ_GDDRQ", "碧波通宝高低点人气");
    for (int i = 0; i < 8; ++i) {
      const int y = 16 + i * kParamSetupRowHeight;
      const std::string n = std::to_string(i + 1);
      panels_.push_back(&ParamSetupAddPanel(owner, *page_, "pnlDYWQ_GDDRQ_" + n, "线" + n, {16, y, 136, y + 24}));
    }
  }
  TTabSheet* Page() const override { return page_; }
  std::string ClassName() const override { return "TFormItem_Param_DYWQ_GDDRQ"; }
  void Load(bool from_defaults) override {
    const auto& pairs = Owner().Source(from_defaults).file.GetDYWQ_GDDRQ().GetColors();
    for (int p = 0; p < kGddrqPeriodCount; ++p) {
      // Each period takes two neighbouring panels, high first: period index 2 uses panels 4 and 5,
      // captioned 线5 and 线6. The eight panels suffice for four periods.
      SetParamPanelColor(*panels_[2 * p], pairs[p].high);
      SetParamPanelColor(*panels_[2 * p + 1], pairs[p].low);
    }
  }
  void Save() override {
    TConfigItem_DYWQ_GDDRQ::Pair pairs[kGddrqPeriodCount];
    for (int p = 0; p < kGddrqPeriodCount; ++p) pairs[p] = {panels_[2 * p]->Color(), panels_[2 * p + 1]->Color()};
    GetSysConfig().GetDYWQ_GDDRQ().SetColors(pairs);
  }

 private:
  TTabSheet* page_ = nullptr;
  std::vector<TPanel*> panels_;
};

// The two hidden 碧波通宝 check-box pages: the ticked codes, comma-joined.
class ParamSetupLzItem : public TFormItem_Param {
 public:
  ParamSetupLzItem(TParamSetupFrm& owner, bool high) : TFormItem_Param(owner), high_(high) {
    page_ = high ? &owner.NewPage("tsDYWQ_GD_LZ", "碧波通宝高点（桦总）")
                 : &owner.NewPage("tsDYWQ_DD_LZ", "碧波通宝低点（桦总）");
    // (bit, name, caption): the page of the high points offers the low
    // points and the other way round.
    struct Box {
      uint8_t bit;
      const char* name;
      const char* caption;
    };
    const Box boxes[4] = {high ? Box{2, "chkDD_LZ", "低点"} : Box{1, "chkGD_LZ", "高点"},
                          {4, high ? "chkHNT_LZ" : "chkHNT_LZ2", "vov"},
                          {8, high ? "chkFYSS_LZ" : "chkFYSS_LZ2", "丰盈搜索"},
                          {16, high ? "chkZNJG_LZ" : "chkZNJG_LZ2", "智能荐股"}};
    for (int i = 0; i < 4; ++i) {
      const int y = 16 + i * kParamSetupRowHeight;
      checks_.push_back(&ParamSetupAddCheck(*page_, boxes[i].name, boxes[i].caption, {16, y, 200, y + 20}));
      bits_.push_back(boxes[i].bit);
    }
  }
  TTabSheet* Page() const override { return page_; }
  std::string ClassName() const override {
    return high_ ? "TFormItem_Param_DYWQ_GD_LZ" : "TFormItem_Param_DYWQ_DD_LZ";
  }
  void Load(bool from_defaults) override {
    // A missing key reads as empty text.
    const uint8_t set = TConfigItem_DYWQ_ZB_LZ::ParseCalcTypes(
        Owner().Source(from_defaults).file.IniFile().ReadString("DYWQ_ZB_LZ", Key(), ""));
    for (size_t i = 0; i < checks_.size(); ++i) checks_[i]->SetChecked((set & bits_[i]) != 0);
  }
  void Save() override {
    // Starts from nothing, so only types with a box on this page can be stored. On the high page,
    // 低点 and 智能荐股 ticked give 2 | 16 = 18.
    uint8_t set = 0;
    for (size_t i = 0; i < checks_.size(); ++i) {
      if (checks_[i]->Checked()) set |= bits_[i];
    }
    GetSysConfig().IniFile().WriteString("DYWQ_ZB_LZ", Key(), TConfigItem_DYWQ_ZB_LZ::FormatCalcTypes(set));
  }

 private:
  std::string Key() const { return high_ ? "CalcTypes_HIGH" : "CalcTypes_LOW"; }
  bool high_;
  TTabSheet* page_ = nullptr;
  std::vector<TCheckBox*> checks_;
  std::vector<uint8_t> bits_;
};

// 集合竞价成交量: 20 colours and the line count (1-20). Loads from the
// defaults file like every other item.
class ParamSetupJhjjItem : public TFormItem_Param {
 public:
  explicit ParamSetupJhjjItem(TParamSetupFrm& owner) : TFormItem_Param(owner) {
    page_ = &owner.NewPage("tsJHJJ", "集合竞价成交量");
    for (int i = 0; i < 20; ++i) {
      const int x = 16 + (i / 10) * 160, y = 16 + (i % 10) * kParamSetupRowHeight;
      const std::string n = std::to_string(i + 1);
      panels_.push_back(&ParamSetupAddPanel(owner, *page_, "pnlJHJJ_Color_" + n, "线" + n, {x, y, x + 120, y + 24}));
    }
    TLabel& l = page_->Add<TLabel>();
    l.SetCaption("天数：");
    l.SetBounds(340, 20, 40, 16);
    days_ = &ParamSetupAddEdit(*page_, "edtJHJJ_Days", {384, 16});
    // Neither filtered nor checked on leaving; the text is first interpreted in Save.
    SetupParamDayEdit(*days_, false, 0, false, kParamDayRangeText);
    TLabel& r = page_->Add<TLabel>();
    r.SetCaption("(1 ~ 20)");
    r.SetBounds(440, 20, 60, 16);
  }
  TTabSheet* Page() const override { return page_; }
  std::string ClassName() const override { return "TFormItem_Param_JHJJ"; }
  void Load(bool from_defaults) override {
    TConfigItem_JHJJ& item = Owner().Source(from_defaults).file.GetJHJJ();
    for (int i = 0; i < 20; ++i) SetParamPanelColor(*panels_[i], item.GetLineColor(i));
    days_->SetText(std::to_string(item.GetLineCount()));
  }
  void Save() override {
    TConfigItem_JHJJ& item = GetSysConfig().GetJHJJ();
    for (int i = 0; i < 20; ++i) item.SetLineColor(i, panels_[i]->Color());
    // Text that is not a number is stored as 1 line, whatever the count was before.
    item.SetLineCount(conv::StrToIntDef(days_->Text(), 1));
  }

 private:
  TTabSheet* page_ = nullptr;
  std::vector<TPanel*> panels_;
  TEdit* days_ = nullptr;
};

// 域加级别: the two region colours, the same keys as the K-line colours.
class ParamSetupYjjbItem : public TFormItem_Param {
 public:
  explicit ParamSetupYjjbItem(TParamSetupFrm& owner) : TFormItem_Param(owner) {
    page_ = &owner.NewPage("tsYJJB", "域加级别");
    region_ = &ParamSetupAddPanel(owner, *page_, "pnlRegionColor", "安全区域颜色", {16, 16, 156, 40});
    not_region_ = &ParamSetupAddPanel(owner, *page_, "pnlNotRegionColor", "非安全区域颜色", {16, 50, 156, 74});
  }
  TTabSheet* Page() const override { return page_; }
  std::string ClassName() const override { return "TFormItem_Param_YJJB"; }
  void Load(bool from_defaults) override {
    const RDataRecord_ZBCS& b = Owner().Source(from_defaults).block;
    SetParamPanelColor(*region_, b.RegionColor);
    SetParamPanelColor(*not_region_, b.NotRegionColor);
  }
  void Save() override {
    RDataRecord_ZBCS& b = GlobalIndicatorParams();
    b.RegionColor = region_->Color();
    b.NotRegionColor = not_region_->Color();
    GetSysConfig().GetKXSZ().SetRegionColor(b.RegionColor);
    GetSysConfig().GetKXSZ().SetNotRegionColor(b.NotRegionColor);
  }

 private:
  TTabSheet* page_ = nullptr;
  TPanel* region_ = nullptr;
  TPanel* not_region_ = nullptr;
};

// The identities and their pages.
struct ParamSetupIdPage {
  int first, last;
  const char* caption;
};
constexpr ParamSetupIdPage kParamSetupIdPages[] = {
    {2, 2, "成交量均线"},   {14, 14, "成交量均线"}, {60, 60, "成交量均线"}, {3, 3, "ＭＡＣＤ"},
    {5, 5, "ＷＭＳ％"},     {6, 7, "ＫＤＪ"},       {8, 9, "ＲＳＩ"},       {10, 10, "ＢＯＬＬ"},
    {15, 15, "ＴＲＩＸ"},   {16, 16, "ＤＭＡ"},     {17, 17, "ＥＸＰＭＡ"}, {18, 18, "ＥＭＶ"},
    {19, 19, "ＣＣＩ"},     {20, 20, "ＲＯＣ"},     {22, 22, "ＤＭＩ"},     {23, 23, "ＶＲ"},
    {24, 24, "ＣＲ"},       {26, 26, "ＢＩＡＳ"},   {27, 27, "ＷＶＡＤ"},   {28, 28, "ＭＩＫＥ"},
    {29, 29, "ＢＲＡＲ"},   {30, 30, "WR（威廉指标）"}, {48, 48, "域加级别"}, {54, 54, "dozu图"},
    {55, 57, "资金流向"},   {59, 59, "子午线"},     {61, 61, "乾坤线"},     {88, 89, "集合竞价成交量"},
    {90, 90, "ATR"},
};
// Used for an identity in no range, and by DoShow when the wanted page is missing or hidden. A
// page with this caption must therefore exist and stay visible.
constexpr const char* kParamSetupFallbackCaption = "价格均线";

// Spec for a page with one number: digits only, no colours.
ParamSetupFieldsSpec ParamSetupSingle(const char* cls, const char* page, const char* caption, const char* edit,
                                      ParamSetupIntRef ref, ParamSetupWriter write) {
  return {cls, page, caption, {{edit, ref}}, true, 0, {}, write};
}

}  // namespace

// ---- shared helpers -----------------------------------------------------------------------

void SetParamPanelColor(TPanel& panel, TColor color) {
  // Stops the panel from taking its parent's colour, so that the colour set next is the one shown
  // and the one Save reads back.
  panel.SetParentColor(false);
  panel.SetColor(color);
  // The caption stays readable on any colour.
  Font f = panel.GetFont();
  // Inverts the 24 colour bits: 0x0000FF becomes 0xFFFF00.
  f.color = color ^ 0xFFFFFF;
  panel.SetFont(f);
  panel.Invalidate();
}

// Sets up a number edit. range_text is kept as a pointer by the exit handler, so it must live as
// long as the edit; the calls here pass a constant.
void SetupParamDayEdit(TEdit& edit, bool filtered, int max_chars, bool validated, const char* range_text) {
  // Character 8 is the backspace, which must pass or typed digits could not be deleted.
  if (filtered) edit.SetKeyFilter([](char32_t c) { return (c >= U'0' && c <= U'9') || c == 8; });
  edit.SetMaxLength(max_chars);
  if (!validated) return;
  edit.SetOnExit([&edit, range_text](TControl&) {
    // Nothing to check while the dialog closes or goes away.
    TCustomForm* form = edit.ParentForm();
    // Without this test, leaving the edit because the dialog is ending could raise the message and
    // pull the focus back.
    if (form == nullptr || !edit.Showing() || form->ModalResult() != kMrNone) return;
    // An emptied edit counts as 0, which is in range, so clearing a line is not an error.
    if (edit.Text().empty()) edit.SetText("0");
    // The -1 fallback lies outside the range, so text that is not a number is refused by the same
    // test as 1000.
    const int32_t v = conv::StrToIntDef(edit.Text(), -1);
    if (v >= 0 && v <= 999) return;
    MessageBox(range_text, "数值错误", kMbOk | kMbIconError);
    edit.SetFocus();
  });
}

// Keeps old_value when the text is not a number. It does no range check; that is left to the exit
// handler of validated edits.
int32_t ParamFieldValue(const TEdit& edit, int32_t old_value) { return conv::StrToIntDef(edit.Text(), old_value); }

// ---- TFrmParamDays ------------------------------------------------------------------------

TFrmParamDays::TFrmParamDays() {
  SetBevelOuter(TBevelCut::kNone);
  SetBounds(0, 0, 600, 330);
  TPageControl& pages = Add<TPageControl>();
  pages.SetBounds(0, 0, 600, 330);
  TTabSheet* sheets[2] = {&pages.AddPage("1-30"), &pages.AddPage("31-60")};
  for (int i = 0; i < 60; ++i) {
    TTabSheet& s = *sheets[i / 30];
    const int k = i % 30, x = 8 + (k / 10) * 196, y = 8 + (k % 10) * kParamSetupRowHeight;
    TEdit& e = ParamSetupAddEdit(s, "edtDay_" + std::to_string(i + 1), {x, y});
    SetupParamDayEdit(e, true, 3, true, kParamDayRangeText);
    TPanel& p = s.Add<TPanel>();
    p.SetName("pnlColor_" + std::to_string(i + 1));
    p.SetBounds(x + 56, y, 120, 22);
    // The frame opens its own colour dialog, as it holds no reference to the parameter dialog and
    // its PickColor.
    p.SetOnClick([&p](TControl&) {
      TColorDialog dialog;
      dialog.SetColor(p.Color());
      if (dialog.Execute()) SetParamPanelColor(p, dialog.Color());
    });
    days_.push_back(&e);
    colors_.push_back(&p);
  }
}

void TFrmParamDays::Fill(const TLineSet<60>& lines) {
  for (int i = 0; i < 60; ++i) {
    days_[i]->SetText(std::to_string(lines.Days[i]));
    SetParamPanelColor(*colors_[i], lines.Colors[i]);
  }
}

// lines is input as well as output: a day edit without a number leaves that entry's old count in
// place, while each colour is replaced.
void TFrmParamDays::Read(TLineSet<60>& lines) const {
  for (int i = 0; i < 60; ++i) {
    lines.Days[i] = ParamFieldValue(*days_[i], lines.Days[i]);
    lines.Colors[i] = colors_[i]->Color();
  }
}

// ---- TParamSetupFrm -----------------------------------------------------------------------

TParamSetupFrm::TParamSetupFrm(TScreen* screen) : TForm(screen) {
  SetName("ParamSetupFrm");
  SetCaption("技术指标参数设置");
  SetBorderStyle(TFormBorderStyle::kDialog);
  SetPosition(TPosition::kScreenCenter);
  SetClientSize(660, 440);
  // The page control must exist before any item is made, because the item constructors call
  // NewPage.
  pages_ = &Add<TPageControl>();
  pages_->SetName("PageControl1");
  pages_->SetBounds(8, 8, 644, 380);

  // The item is moved into items_, which from then on holds it. The order of the calls is the
  // order of the tabs, of loading and of saving.
  auto add = [this](auto item) { items_.Add(std::move(item)); };
  auto fields = [&](ParamSetupFieldsSpec spec) { add(std::make_unique<ParamSetupFieldsItem>(*this, std::move(spec))); };
  auto lines = [&](const ParamSetupLinesSpec& spec) { add(std::make_unique<ParamSetupLinesItem>(*this, spec)); };

  fields(ParamSetupSingle("TFormItem_Param_ATR", "tsATR", "ATR", "edtATRDays", PARAMSETUP_INT(AtrDays),
                          +[](TConfigFile_Sys& f, const RDataRecord_ZBCS& b) { f.GetZBX().SetATR(b.AtrDays); }));
  fields({"TFormItem_Param_Bias", "tsBIAS", "ＢＩＡＳ",
          {{"yBiasDays1", PARAMSETUP_INT(BiasDays[0])}, {"yBiasDays2", PARAMSETUP_INT(BiasDays[1])},
           {"yBiasDays3", PARAMSETUP_INT(BiasDays[2])}},
          true, 0, {},
          +[](TConfigFile_Sys& f, const RDataRecord_ZBCS& b) {
            f.GetZBX().SetBIAS({{b.BiasDays[0], b.BiasDays[1], b.BiasDays[2]}});
          }});
  add(std::make_unique<ParamSetupBollItem>(*this));
  fields(ParamSetupSingle("TFormItem_Param_Brar", "tsBRAR", "ＢＲＡＲ", "yBrarDays", PARAMSETUP_INT(BrarDays),
                          +[](TConfigFile_Sys& f, const RDataRecord_ZBCS& b) { f.GetZBX().SetBRAR(b.BrarDays); }));
  fields(ParamSetupSingle("TFormItem_Param_CCI", "tsCCI", "ＣＣＩ", "yCCIDays", PARAMSETUP_INT(CciDays),
                          +[](TConfigFile_Sys& f, const RDataRecord_ZBCS& b) { f.GetZBX().SetCCI(b.CciDays); }));
  // 20 lines, all shown, with widths and a title box. The first ten controls are named yLineLen
  // and yLineColor, the later ones edtMA_Days_ and pnlMA_Color_.
  lines({"TFormItem_Param_CJJ", "tsCJJ", "价格均线", 20, 20,
         +[](int i) { return ParamSetupName("yLineLen", "edtMA_Days_", i); },
         +[](int i) { return ParamSetupName("yLineColor", "pnlMA_Color_", i); },
         +[](int i) { return "cbbMA_Width_" + std::to_string(i + 1); },
         +[](RDataRecord_ZBCS& b) { return b.MALines.Days; }, +[](RDataRecord_ZBCS& b) { return b.MALines.Colors; },
         +[](RDataRecord_ZBCS& b) { return b.MALines.LineWidths; }, "chkSHXSBT_CJJ",
         +[](TConfigFile_Sys& f) { return f.GetCJJ().GetSHXSBT(); },
         +[](TConfigFile_Sys& f, bool v) { f.GetCJJ().SetSHXSBT(v); },
         +[](TConfigFile_Sys& f, const RDataRecord_ZBCS& b) { f.GetCJJ().SaveLines(b.MALines); }});
  // The first null means no width boxes; the second, in the place of the widths accessor, goes
  // with it.
  lines({"TFormItem_Param_CJL", "tsCJL", "成交量均线", 20, 20,
         +[](int i) { return ParamSetupName("yVolumeLine", "edtVOL_Days_", i); },
         +[](int i) { return ParamSetupName("yVolumeColor", "pnlVOL_Color_", i); }, nullptr,
         +[](RDataRecord_ZBCS& b) { return b.VolumeMALines.Days; },
         +[](RDataRecord_ZBCS& b) { return b.VolumeMALines.Colors; }, nullptr, "chkSHXSBT_CJL",
         +[](TConfigFile_Sys& f) { return f.GetCJL().GetSHXSBT(); },
         +[](TConfigFile_Sys& f, bool v) { f.GetCJL().SetSHXSBT(v); },
         +[](TConfigFile_Sys& f, const RDataRecord_ZBCS& b) { f.GetCJL().SaveLines(b.VolumeMALines); }});
  // The edits are named yCRDays, then yCRDays1 to yCRDays4, so the number in a name is the array
  // index and not the index plus one.
  fields({"TFormItem_Param_CR", "tsCR", "ＣＲ",
          {{"yCRDays", PARAMSETUP_INT(CrDays[0])}, {"yCRDays1", PARAMSETUP_INT(CrDays[1])},
           {"yCRDays2", PARAMSETUP_INT(CrDays[2])}, {"yCRDays3", PARAMSETUP_INT(CrDays[3])},
           {"yCRDays4", PARAMSETUP_INT(CrDays[4])}},
          true, 0, {},
          +[](TConfigFile_Sys& f, const RDataRecord_ZBCS& b) {
            f.GetZBX().SetCR({{b.CrDays[0], b.CrDays[1], b.CrDays[2], b.CrDays[3], b.CrDays[4]}});
          }});
  fields({"TFormItem_Param_DMA", "tsDMA", "ＤＭＡ",
          {{"yDMAShortDays", PARAMSETUP_INT(DmaShortDays)}, {"yDMALongDays", PARAMSETUP_INT(DmaLongDays)},
           {"yDMAADays", PARAMSETUP_INT(DmaAverageDays)}},
          false, 0, {},
          +[](TConfigFile_Sys& f, const RDataRecord_ZBCS& b) {
            f.GetZBX().SetDMA({b.DmaShortDays, b.DmaLongDays, b.DmaAverageDays});
          }});
  fields({"TFormItem_Param_DMI", "tsDMI", "ＤＭＩ",
          {{"yDMIDays1", PARAMSETUP_INT(DmiDays)}, {"yDMIDays2", PARAMSETUP_INT(DmiAverageDays)}}, false, 0, {},
          +[](TConfigFile_Sys& f, const RDataRecord_ZBCS& b) { f.GetZBX().SetDMI({b.DmiDays, b.DmiAverageDays}); }});
  fields({"TFormItem_Param_EMV", "tsEMV", "ＥＭＶ",
          {{"yEMVDays", PARAMSETUP_INT(EmvDays)}, {"yAEMVDays", PARAMSETUP_INT(EmvAverageDays)}}, false, 0, {},
          +[](TConfigFile_Sys& f, const RDataRecord_ZBCS& b) { f.GetZBX().SetEMV({b.EmvDays, b.EmvAverageDays}); }});
  // The four nulls after the colours are the widths accessor, the title box name and its getter
  // and setter: this page has none of them.
  lines({"TFormItem_Param_Expma", "tsEXPMA", "ＥＸＰＭＡ", 5, 5,
         +[](int i) { return "yExpmaLen" + std::to_string(i + 1); },
         +[](int i) { return "yExpmaColor" + std::to_string(i + 1); }, nullptr,
         +[](RDataRecord_ZBCS& b) { return b.ExpmaLines.Days; }, +[](RDataRecord_ZBCS& b) { return b.ExpmaLines.Colors; },
         nullptr, nullptr, nullptr, nullptr,
         +[](TConfigFile_Sys& f, const RDataRecord_ZBCS& b) { f.GetZBX().SetExpmaLine(b.ExpmaLines); }});
  add(std::make_unique<ParamSetupFyItem>(*this));
  fields({"TFormItem_Param_KDJ", "tsKDJ", "ＫＤＪ",
          {{"yKDJ_Days", PARAMSETUP_INT(KdjDays)}, {"yKDJ_KDays", PARAMSETUP_INT(KdjKDays)},
           {"yKDJ_DDays", PARAMSETUP_INT(KdjDDays)}},
          true, 3,
          {{"yKDJ_KColor", PARAMSETUP_COLOR(KdjKColor)}, {"yKDJ_DColor", PARAMSETUP_COLOR(KdjDColor)},
           {"yKDJ_JColor", PARAMSETUP_COLOR(KdjJColor)}},
          +[](TConfigFile_Sys& f, const RDataRecord_ZBCS& b) {
            f.GetZBX().SetKDJ({b.KdjDays, b.KdjKDays, b.KdjDDays, b.KdjKColor, b.KdjDColor, b.KdjJColor});
          }});
  fields({"TFormItem_Param_MACD", "tsMACD", "ＭＡＣＤ",
          {{"yMACD_FastDays", PARAMSETUP_INT(MacdFastDays)}, {"yMACD_SlowDays", PARAMSETUP_INT(MacdSlowDays)},
           {"yMACD_AverageDays", PARAMSETUP_INT(MacdAverageDays)}},
          true, 3, {},
          +[](TConfigFile_Sys& f, const RDataRecord_ZBCS& b) {
            f.GetZBX().SetMACD({b.MacdFastDays, b.MacdSlowDays, b.MacdAverageDays});
          }});
  fields(ParamSetupSingle("TFormItem_Param_Mike", "tsMIKE", "ＭＩＫＥ", "yMikeDays", PARAMSETUP_INT(MikeDays),
                          +[](TConfigFile_Sys& f, const RDataRecord_ZBCS& b) { f.GetZBX().SetMIKE(b.MikeDays); }));
  add(std::make_unique<ParamSetupQkxItem>(*this));
  fields({"TFormItem_Param_Roc", "tsROC", "ＲＯＣ",
          {{"yRocDays", PARAMSETUP_INT(RocDays)}, {"yARocDays", PARAMSETUP_INT(RocAverageDays)}}, false, 0, {},
          +[](TConfigFile_Sys& f, const RDataRecord_ZBCS& b) { f.GetZBX().SetROC({b.RocDays, b.RocAverageDays}); }});
  // Seven lines but only two shown. The other five are still loaded and written back, so SetRSI
  // receives the complete set.
  lines({"TFormItem_Param_RSI", "tsRSI", "ＲＳＩ", 7, 2,
         +[](int i) { return "yRSI_Days" + std::to_string(i + 1); },
         +[](int i) { return "yRSI_Color" + std::to_string(i + 1); }, nullptr,
         +[](RDataRecord_ZBCS& b) { return b.RsiLines.Days; }, +[](RDataRecord_ZBCS& b) { return b.RsiLines.Colors; },
         nullptr, nullptr, nullptr, nullptr,
         +[](TConfigFile_Sys& f, const RDataRecord_ZBCS& b) { f.GetZBX().SetRSI(b.RsiLines); }});
  fields({"TFormItem_Param_Trix", "tsTRIX", "ＴＲＩＸ",
          {{"yTrixDays", PARAMSETUP_INT(TrixDays)}, {"yATrixDays", PARAMSETUP_INT(TrixAverageDays)}}, false, 0, {},
          +[](TConfigFile_Sys& f, const RDataRecord_ZBCS& b) { f.GetZBX().SetTRIX({b.TrixDays, b.TrixAverageDays}); }});
  fields({"TFormItem_Param_VR", "tsVR", "ＶＲ",
          {{"yVRDays", PARAMSETUP_INT(VrDays)}, {"yVRADays", PARAMSETUP_INT(VrAverageDays)}}, true, 0, {},
          +[](TConfigFile_Sys& f, const RDataRecord_ZBCS& b) { f.GetZBX().SetVR({b.VrDays, b.VrAverageDays}); }});
  fields(ParamSetupSingle("TFormItem_Param_WMS", "tsWMS", "ＷＭＳ％", "yWMSParam", PARAMSETUP_INT(WmsDays),
                          +[](TConfigFile_Sys& f, const RDataRecord_ZBCS& b) { f.GetZBX().SetWMS(b.WmsDays); }));
  fields({"TFormItem_Param_WR", "tsWR", "WR（威廉指标）",
          {{"edtWR_Day_1", PARAMSETUP_INT(WrDays)}, {"edtWR_Day_2", PARAMSETUP_INT(WrDays2)}}, true, 0, {},
          +[](TConfigFile_Sys& f, const RDataRecord_ZBCS& b) { f.GetZBX().SetWR({b.WrDays, b.WrDays2}); }});
  fields({"TFormItem_Param_Wvad", "tsWVAD", "ＷＶＡＤ",
          {{"yWvadDays", PARAMSETUP_INT(WvadDays)}, {"yWvadADays", PARAMSETUP_INT(WvadAverageDays)}}, true, 0, {},
          +[](TConfigFile_Sys& f, const RDataRecord_ZBCS& b) { f.GetZBX().SetWVAD({b.WvadDays, b.WvadAverageDays}); }});
  lines({"TFormItem_Param_ZJLX", "tsBS", "资金流向", 3, 3,
         +[](int i) { return "edtBS_Days" + std::to_string(i + 1); },
         +[](int i) { return "pnlBS_Color" + std::to_string(i + 1); }, nullptr,
         +[](RDataRecord_ZBCS& b) { return b.ZjlxLines.Days; }, +[](RDataRecord_ZBCS& b) { return b.ZjlxLines.Colors; },
         nullptr, nullptr, nullptr, nullptr,
         +[](TConfigFile_Sys& f, const RDataRecord_ZBCS& b) { f.GetZBX().SetZJLX(b.ZjlxLines); }});
  add(std::make_unique<ParamSetupZwxItem>(*this));
  add(std::make_unique<ParamSetupSixtyItem>(*this, false));
  // Has the same caption as the RSI page and must be added after it: PageByCaption returns the
  // first match, which has to be the page with the visible tab.
  add(std::make_unique<ParamSetupSixtyItem>(*this, true));
  add(std::make_unique<ParamSetupGddrqItem>(*this));
  add(std::make_unique<ParamSetupLzItem>(*this, true));
  add(std::make_unique<ParamSetupLzItem>(*this, false));
  add(std::make_unique<ParamSetupJhjjItem>(*this));
  add(std::make_unique<ParamSetupYjjbItem>(*this));

  // Loading waits until all items exist and takes the live values, not the defaults.
  for (int i = 0; i < items_.Count(); ++i) items_.Items(i).Load(false);
  // Hiding a tab does not take its item out of items_: Confirm still calls Save on these pages,
  // and restoring all defaults still loads them.
  for (const char* hidden : {"tsBS", "tsZWX_TEST", "tsRSI_TEST", "tsDYWQ_GD_LZ", "tsDYWQ_DD_LZ"}) {
    if (auto* page = dynamic_cast<TTabSheet*>(FindNamed(hidden))) page->SetTabVisible(false);
  }

  auto button = [this](const char* name, const char* caption, int left, int width) {
    TButton& b = Add<TButton>();
    b.SetName(name);
    b.SetCaption(caption);
    b.SetBounds(left, 400, width, 28);
    return &b;
  };
  button("btnDefault_Cur", "当前恢复缺省", 8, 110)->SetOnClick([this](TControl&) { RestoreCurrentDefaults(); });
  button("btnDefault_All", "全部恢复缺省", 126, 110)->SetOnClick([this](TControl&) { RestoreAllDefaults(); });
  TButton* ok = button("btOK", "确定", 480, 80);
  ok->SetDefault(true);
  // OK has no modal result of its own; Confirm sets it after saving. Cancel needs no handler, as
  // nothing has left the controls yet.
  ok->SetOnClick([this](TControl&) { Confirm(); });
  TButton* cancel = button("btCancel", "取消", 570, 80);
  cancel->SetCancel(true);
  cancel->SetModalResult(kMrCancel);
}

TParamSetupFrm::~TParamSetupFrm() = default;

// Adds the tab at the end. The caption is what PageByCaption searches for, the name what FindNamed
// searches for.
TTabSheet& TParamSetupFrm::NewPage(const char* name, const char* caption) {
  TTabSheet& page = pages_->AddPage(caption);
  page.SetName(name);
  return page;
}

// Gives the items their values as a pair of block and file, since some settings are kept only in
// the file. Both halves come from the same side, live or default.
TParamSource TParamSetupFrm::Source(bool from_defaults) {
  if (!from_defaults) return {GlobalIndicatorParams(), GetSysConfig()};
  TConfigFile_Sys& file = GetDefaultConfig();
  // The default block is built at the first request and kept for the life of the dialog, so
  // restoring all pages does not load it again for each item.
  if (!defaults_) {
    // Starts from the built-in values; the default file's parameters and colours are then loaded
    // over them.
    defaults_ = std::make_unique<RDataRecord_ZBCS>(DefaultIndicatorParams());
    LoadIndicatorParams(file, *defaults_);
    // LoadColors also wants a signal record; what it puts there is dropped.
    RDataRecord_XHCS unused = DefaultSignalParams();
    LoadColors(file, *defaults_, unused);
  }
  return {*defaults_, file};
}

// Changes only the panel. The colour reaches the block or the file when the owning item is saved,
// so cancelling the main dialog drops it.
void TParamSetupFrm::PickColor(TPanel& panel) {
  TColorDialog dialog;  // ColorDialog1
  dialog.SetColor(panel.Color());
  if (!dialog.Execute()) return;
  SetParamPanelColor(panel, dialog.Color());
}

// Both ends of a range count: 6 and 7 give ＫＤＪ, while 21 lies in no range and gives the fallback.
std::string TParamSetupFrm::PageCaptionOfId(int id) {
  for (const ParamSetupIdPage& p : kParamSetupIdPages) {
    if (id >= p.first && id <= p.last) return p.caption;
  }
  return kParamSetupFallbackCaption;
}

// Compares the exact text and returns the first match, or null. Hidden pages are found too, so the
// caller must check for visibility.
TTabSheet* TParamSetupFrm::PageByCaption(std::string_view caption) const {
  for (int i = 0; i < pages_->PageCount(); ++i) {
    if (pages_->Pages(i)->Caption() == caption) return pages_->Pages(i);
  }
  return nullptr;
}

TControl* TParamSetupFrm::FindNamed(std::string_view name) const {
  // Depth first, each control before its children. A std::function is used because a lambda cannot
  // call itself by name. Both 60-line frames use names such as "edtDay_1", so a search from the
  // form finds the one on the page added first.
  std::function<TControl*(const TWinControl&)> walk = [&](const TWinControl& w) -> TControl* {
    for (int i = 0; i < w.ControlCount(); ++i) {
      TControl* c = w.Controls(i);
      if (c->Name() == name) return c;
      if (auto* inner = dynamic_cast<const TWinControl*>(c)) {
        if (TControl* hit = walk(*inner)) return hit;
      }
    }
    return nullptr;
  };
  return walk(*this);
}

// Chooses the page for indicator_id_, which must be set before the show. Identity 55 maps to 资金流向,
// whose tab is hidden, so the dialog opens on the fallback page instead.
void TParamSetupFrm::DoShow() {
  for (const char* shown : {"tsZWX", "tsQKX"}) {
    if (auto* page = dynamic_cast<TTabSheet*>(FindNamed(shown))) page->SetTabVisible(true);
  }
  TTabSheet* page = PageByCaption(PageCaptionOfId(indicator_id_));
  if (page == nullptr || !page->TabVisible()) page = PageByCaption(kParamSetupFallbackCaption);
  // Done before the inherited DoShow, so that whatever runs there already finds the right page
  // active.
  pages_->SetActivePage(page);
  TForm::DoShow();
}

void TParamSetupFrm::Confirm() {
  // One store of the file for the hundreds of keys the items write.
  TIniFile& ini = GetSysConfig().IniFile();
  ini.BeginUpdate();
  for (int i = 0; i < items_.Count(); ++i) items_.Items(i).Save();
  try {
    // Ends the update begun above, and is where a failed write is caught. By then the global block
    // holds the new values, so the failure is logged and the dialog still ends with OK.
    ini.EndUpdate();
  } catch (const EIniFileException& e) {
    WriteLog(std::string("设置不能保存：") + e.what());
  }
  SetModalResult(kMrOk);
}

// Reloads only the item whose page is active, from the defaults. Just the controls change: OK is
// needed to keep the result, and cancel drops it.
void TParamSetupFrm::RestoreCurrentDefaults() {
  TTabSheet* active = pages_->ActivePage();
  for (int i = 0; i < items_.Count(); ++i) {
    if (active != nullptr && items_.Items(i).Page() == active) items_.Items(i).Load(true);
  }
  Invalidate();
}

// Covers the hidden pages as well, so a following OK also stores defaults for those of them that
// save.
void TParamSetupFrm::RestoreAllDefaults() {
  for (int i = 0; i < items_.Count(); ++i) items_.Items(i).Load(true);
  Invalidate();
}

// Returns true only after OK. Confirm has by then filled the global block and the configuration,
// which is why the title rows and the global parameters are applied after the dialog and not
// inside it. On cancel neither call is made.
bool RunParamSetupDialog(int indicator_id, TScreen* screen) {
  TParamSetupFrm dialog(screen);
  dialog.SetIndicatorId(indicator_id);
  if (dialog.ShowModal() != kMrOk) return false;
  ApplyLineTitleRows();
  PushGlobalParams();
  return true;
}

#undef PARAMSETUP_INT
#undef PARAMSETUP_COLOR

}  // namespace qa::app
