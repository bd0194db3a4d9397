/*
 * Builds the settings dialogs for signals, average lines and the forecast preview, plus a small
 * message window. The parameter dialogs load their controls from the global blocks, on show or
 * through a Fill by their maker, and the controls hold the edits until OK. OK then either runs the
 * dialog's Confirm, which takes the values over, or only sets the modal result and leaves copying
 * and saving to the caller. The Run functions at the end show a dialog modally and call
 * PushGlobalParams only after OK, once the blocks hold the new values.
 */
#include "app/SignalOptionFrms.h"

#include <cmath>
#include <limits>

#include "app/Forms.h"
#include "app/Globals.h"
#include "app/ParamSetupFrm.h"
#include "chart/IndicatorParams.h"
#include "core/settings/ColorSections.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/LineSections.h"
#include "core/settings/SystemSections.h"
#include "core/settings/ViewSections.h"
#include "platform/Conventions.h"
#include "platform/IniFile.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Edits.h"
#include "platform/gfx/StdControls.h"
#include "quote/GlobalAccessors.h"

namespace qa::app {
namespace {

constexpr const char* kSignalOptionLevelWords[5] = {"一", "二", "三", "四", "五"};
constexpr const char* kSignalOptionAverageRange = "均线的时间长度必须为1-999之间,0表示不画．";

// Code 8 is backspace; without it the filter would let digits be typed but not deleted with that
// key.
bool SignalOptionDigit(char32_t c) { return (c >= U'0' && c <= U'9') || c == 8; }

TEdit& SignalOptionEdit(TWinControl& parent, const std::string& name, TRect r, int max_chars) {
  TEdit& e = parent.Add<TEdit>();
  e.SetName(name);
  e.SetBoundsRect(r);
  e.SetMaxLength(max_chars);
  return e;
}

// A label sized to its caption (AutoSize), its top left at (x, y).
TLabel& SignalOptionLabel(TWinControl& parent, const std::string& caption, int x, int y) {
  TLabel& l = parent.Add<TLabel>();
  l.SetCaption(caption);
  l.SetBounds(x, y, l.Width(), l.Height());
  return l;
}

// Places the two buttons from the right edge: in a form 460 wide, 确定 spans 280 to 360 and 取消 370
// to 450. The ok callback has to set the modal result itself, since 确定 is given none; 取消 closes
// with kMrCancel and stores nothing.
TButton& SignalOptionButtons(TForm& form, int y, std::function<void()> ok) {
  TButton& b = form.Add<TButton>();
  b.SetName("BitBtn1");
  b.SetCaption("确定");
  b.SetBounds(form.ClientWidth() - 180, y, 80, 26);
  b.SetDefault(true);
  b.SetOnClick([ok = std::move(ok)](TControl&) { ok(); });
  TButton& c = form.Add<TButton>();
  c.SetName("BitBtn2");
  c.SetCaption("取消");
  c.SetBounds(form.ClientWidth() - 90, y, 80, 26);
  c.SetCancel(true);
  c.SetModalResult(kMrCancel);
  return b;
}

void SignalOptionDialogForm(TForm& form, const char* name, const char* caption, int w, int h) {
  form.SetName(name);
  form.SetCaption(caption);
  form.SetBorderStyle(TFormBorderStyle::kDialog);
  form.SetPosition(TPosition::kScreenCenter);
  form.SetClientSize(w, h);
}

// The colour panels of the option dialog and the block fields they edit.
struct SignalOptionPanelRow {
  const char* name;
  const char* caption;
  TColor RDataRecord_ZBCS::* field;
};
// The order matters: the constructor puts the first four rows in the first group and the rest in
// the last, and panels_ follows the same index. A row added among the first four would push
// yDownTrendLineColor into the other group.
constexpr SignalOptionPanelRow kSignalOptionPanels[] = {
    {"yBuyColor", "买入信号颜色", &RDataRecord_ZBCS::BuyColor},
    {"ySaleColor", "卖出信号颜色", &RDataRecord_ZBCS::SaleColor},
    {"yUpTrendLineColor", "上升趋势线颜色", &RDataRecord_ZBCS::UpTrendLine},
    {"yDownTrendLineColor", "下降趋势线颜色", &RDataRecord_ZBCS::DownTrendLine},
    {"pnlDYWQ_WB", "符号文本颜色", &RDataRecord_ZBCS::DywqTextColor},
    {"pnlDYWQ_BJ", "符号背景颜色", &RDataRecord_ZBCS::DywqFlashColor},
    {"pnlDYWQ_GD", "高点符号颜色", &RDataRecord_ZBCS::DywqHighColor},
    {"pnlDYWQ_DD", "低点符号颜色", &RDataRecord_ZBCS::DywqLowColor},
    {"pnlDYWQ_JYTS", "交易符号颜色", &RDataRecord_ZBCS::DywqJytsColor},
    {"pnlDYWQ_XX", "符号信息颜色", &RDataRecord_ZBCS::DywqInfoColor},
    {"pnlDYWQ_XXBJ", "信息背景颜色", &RDataRecord_ZBCS::DywqInfoBackColor},
};

// The caption colour is derived from the background each time, so the text follows whatever colour
// the user picks. The panel's own colour is also the only place a choice is kept until OK.
void SignalOptionPaint(TPanel& p, TColor c) {
  p.SetParentColor(false);
  p.SetColor(c);
  Font f = p.GetFont();
  f.color = TQaOptionSetupFrm::CaptionColor(c);
  p.SetFont(f);
  p.Invalidate();
}

// The [StockParamCondition] fields of the signal parameters.
struct SignalParamField {
  const char* name;
  const char* key;
  int32_t RDataRecord_XHCS::* field;  // null: an average day
  int average;                         // index into AverageDays
};
// Nine rows in three runs of three, matching the group boxes of TQaSignalParamFrm, which reads row
// g * 3 + i. The last three have a null field and index AverageDays with 0 to 2; the -1 of the
// others is never used as an index.
constexpr SignalParamField kSignalParamFields[] = {
    {"yMACD_FastDays", "FastDays", &RDataRecord_XHCS::MacdFastDays, -1},
    {"yMACD_SlowDays", "SlowDays", &RDataRecord_XHCS::MacdSlowDays, -1},
    {"yMACD_AverageDays", "AverageDays", &RDataRecord_XHCS::MacdAverageDays, -1},
    {"yKDJ_Days", "KDJDays", &RDataRecord_XHCS::KdjDays, -1},
    {"yKDJ_KDays", "KDays", &RDataRecord_XHCS::KdjKDays, -1},
    {"yKDJ_DDays", "DDays", &RDataRecord_XHCS::KdjDDays, -1},
    {"yLineLen1", "QaAverageDays1", nullptr, 0},
    {"yLineLen2", "QaAverageDays2", nullptr, 1},
    {"yLineLen3", "QaAverageDays3", nullptr, 2},
};

int32_t& SignalParamRef(RDataRecord_XHCS& x, const SignalParamField& f) {
  return f.field != nullptr ? x.*f.field : x.AverageDays[f.average];
}

}  // namespace

// Falls back to the system configuration's INI when no main INI is set, so the dialogs below have
// a file to write to either way.
TIniFile& SignalStartupIni() { return MainIniFile() != nullptr ? *MainIniFile() : GetSysConfig().IniFile(); }

// ---- TQaOptionSetupFrm --------------------------------------------------------------------

TQaOptionSetupFrm::TQaOptionSetupFrm(TScreen* screen) : TForm(screen) {
  SignalOptionDialogForm(*this, "QaOptionSetupFrm", "澜岳信号设置", 460, 400);
  auto group = [this](const char* caption, TRect r) -> TGroupBox& {
    TGroupBox& g = Add<TGroupBox>();
    g.SetCaption(caption);
    g.SetBoundsRect(r);
    return g;
  };
  TGroupBox& lines = group("澜岳中线、短线信号设置", {8, 8, 452, 90});
  TGroupBox& flash = group("澜岳信号闪烁设置", {8, 96, 452, 140});
  TGroupBox& symbols = group("澜岳中线、短线指标设置", {8, 146, 452, 184});
  TGroupBox& dywq = group("澜岳碧波通宝信号设置", {8, 190, 452, 356});
  for (size_t i = 0; i < std::size(kSignalOptionPanels); ++i) {
    const SignalOptionPanelRow& r = kSignalOptionPanels[i];
    TGroupBox& parent = i < 4 ? lines : dywq;
    const int k = i < 4 ? static_cast<int>(i) : static_cast<int>(i) - 4;
    TPanel& p = parent.Add<TPanel>();
    p.SetName(r.name);
    p.SetCaption(r.caption);
    p.SetBounds(12 + (k % 3) * 144, 20 + (k / 3) * 32, 136, 26);
    p.SetParentColor(false);
    // The capture binds to the panel itself, not to the loop's local name, so the handler stays
    // valid after the loop as long as the panel lives. Cancelling the colour dialog leaves the
    // panel as it was.
    p.SetOnClick([&p](TControl&) {
      TColorDialog dialog;
      dialog.SetColor(p.Color());
      if (dialog.Execute()) SignalOptionPaint(p, dialog.Color());
    });
    panels_.push_back(&p);
  }
  flash_ = &flash.Add<TRadioButton>();
  flash_->SetName("yFlashSignal");
  flash_->SetCaption("信号闪烁");
  flash_->SetBounds(12, 18, 120, 20);
  no_flash_ = &flash.Add<TRadioButton>();
  no_flash_->SetName("yNoFlashSignal");
  no_flash_->SetCaption("信号不闪烁");
  no_flash_->SetBounds(156, 18, 120, 20);
  tsmg_ = &symbols.Add<TCheckBox>();
  tsmg_->SetName("chkTSMG");
  tsmg_->SetCaption("显示天使、魔鬼组合符号");
  tsmg_->SetBounds(12, 16, 240, 20);
  info_ = &dywq.Add<TCheckBox>();
  info_->SetName("chkDYWQ_FST_TS");
  info_->SetCaption("分时图提示信息");
  info_->SetBounds(12, 140, 160, 20);
  // The trade symbol colour is not offered; the info switch takes its place.
  TPanel* jyts = Panel("pnlDYWQ_JYTS");
  // Hidden rather than left out of the table: panels_ must keep one entry per row, and the hidden
  // panel carries its colour through Fill and Confirm unchanged. It sits at k = 4, left 156 and
  // top 52, which the check box takes over.
  jyts->Hide();
  info_->SetBounds(jyts->Left(), jyts->Top(), 136, 20);
  SignalOptionButtons(*this, 366, [this] { Confirm(); });
}

TPanel* TQaOptionSetupFrm::Panel(const std::string& name) const {
  for (TPanel* p : panels_) {
    if (p->Name() == name) return p;
  }
  return nullptr;
}

void TQaOptionSetupFrm::Fill() {
  const RDataRecord_ZBCS& b = GlobalIndicatorParams();
  for (size_t i = 0; i < std::size(kSignalOptionPanels); ++i) SignalOptionPaint(*panels_[i], b.*kSignalOptionPanels[i].field);
  (b.FlashSignals ? flash_ : no_flash_)->SetChecked(true);
  tsmg_->SetChecked(GetSysConfig().GetZDX().GetTSMG());
  info_->SetChecked(b.DywqInfoDisplayed);
}

// Refilling on each show drops colours picked in an earlier, cancelled round of the same form
// object.
void TQaOptionSetupFrm::DoShow() {
  Fill();
  TForm::DoShow();
}

// Runs on OK only, so a cancelled dialog leaves block and configuration untouched. The controls
// are copied into the block before the section writers that read it. Passing the new values on is
// left to PushGlobalParams in RunQaOptionSetupDialog.
void TQaOptionSetupFrm::Confirm() {
  TConfigFile_Sys& sys = GetSysConfig();
  RDataRecord_ZBCS& b = GlobalIndicatorParams();
  sys.GetZDX().SetTSMG(tsmg_->Checked());
  for (size_t i = 0; i < std::size(kSignalOptionPanels); ++i) b.*kSignalOptionPanels[i].field = panels_[i]->Color();
  b.DywqInfoDisplayed = info_->Checked();
  b.FlashSignals = flash_->Checked();
  sys.GetFXST().SetFlash(b.FlashSignals);
  sys.GetKXSZ().SaveColors(b);
  sys.GetDYWQ_XHYS().SaveFromZBCS(b);  // writes changed values only
  SetModalResult(kMrOk);
}

// ---- TSignalAverageDaysFrm ----------------------------------------------------------------

TSignalAverageDaysFrm::TSignalAverageDaysFrm(TScreen* screen) : TForm(screen) {
  SignalOptionDialogForm(*this, "SignalAverageDaysFrm", "买卖信号均线值设置", 300, 120);
  SignalOptionLabel(*this, "澜岳信号图１参数值", 16, 20);
  SignalOptionLabel(*this, "澜岳信号图２参数值", 16, 52);
  macd_ = &SignalOptionEdit(*this, "yMACDDays", {160, 16, 220, 37}, 3);
  kdj_ = &SignalOptionEdit(*this, "yKDJDays", {160, 48, 220, 69}, 3);
  for (TEdit* e : {macd_, kdj_}) e->SetKeyFilter(SignalOptionDigit);
  SignalOptionButtons(*this, 86, [this] { Confirm(); });
}

void TSignalAverageDaysFrm::DoShow() {
  macd_->SetText(std::to_string(GlobalIndicatorParams().MacdSignalDays));
  kdj_->SetText(std::to_string(GlobalIndicatorParams().KdjSignalDays));
  TForm::DoShow();
}

void TSignalAverageDaysFrm::Confirm() {
  RDataRecord_ZBCS& b = GlobalIndicatorParams();
  // The current value is the fallback: with 12 stored and the edit emptied, 12 stays in the block
  // and is written to the INI again.
  b.MacdSignalDays = conv::StrToIntDef(macd_->Text(), b.MacdSignalDays);
  b.KdjSignalDays = conv::StrToIntDef(kdj_->Text(), b.KdjSignalDays);
  TIniFile& ini = SignalStartupIni();
  ini.WriteInteger("Signal", "MACDAverageDays", b.MacdSignalDays);
  ini.WriteInteger("Signal", "KDJAverageDays", b.KdjSignalDays);
  SetModalResult(kMrOk);
}

// ---- TQaSignalParamFrm --------------------------------------------------------------------

TQaSignalParamFrm::TQaSignalParamFrm(TScreen* screen) : TForm(screen) {
  SignalOptionDialogForm(*this, "QaSignalParamFrm", "澜岳信号指标设置", 420, 258);
  const char* groups[] = {"ＭＡＣＤ参数", "ＫＤＪ指标参数", "均线参数设置"};
  for (int g = 0; g < 3; ++g) {
    TGroupBox& box = Add<TGroupBox>();
    box.SetCaption(groups[g]);
    box.SetBounds(8, 8 + g * 56, 404, 50);
    for (int i = 0; i < 3; ++i) {
      const SignalParamField& f = kSignalParamFields[g * 3 + i];
      TEdit& e = SignalOptionEdit(box, f.name, {12 + i * 130, 20, 72 + i * 130, 41}, 3);
      e.SetKeyFilter(SignalOptionDigit);
      fields_.push_back(&e);
    }
  }
  TGroupBox& limits = Add<TGroupBox>();
  limits.SetCaption("涨跌幅度条件");
  // The fields sit below the group's caption, as in the groups above.
  limits.SetBounds(8, 176, 404, 44);
  SignalOptionLabel(limits, "升幅", 12, 20);
  // No digit filter on the two limits, since they are shown with four decimals and need the point.
  // Six characters are just enough for a value such as 0.0950.
  fields_.push_back(&SignalOptionEdit(limits, "yUpLimit", {48, 16, 120, 37}, 6));
  SignalOptionLabel(limits, "跌幅", 150, 20);
  fields_.push_back(&SignalOptionEdit(limits, "yDownLimit", {186, 16, 258, 37}, 6));
  SignalOptionButtons(*this, 226, [this] { Confirm(); });
}

TEdit* TQaSignalParamFrm::Field(const std::string& name) const {
  for (TEdit* e : fields_) {
    if (e->Name() == name) return e;
  }
  return nullptr;
}

// Limits go through text with four decimals, so digits beyond the fourth do not survive an OK.
void TQaSignalParamFrm::DoShow() {
  RDataRecord_XHCS& x = GlobalSignalParams();
  for (const SignalParamField& f : kSignalParamFields) Field(f.name)->SetText(std::to_string(SignalParamRef(x, f)));
  Field("yUpLimit")->SetText(conv::FormatFixed(x.UpLimit, 4));
  Field("yDownLimit")->SetText(conv::FormatFixed(x.DownLimit, 4));
  TForm::DoShow();
}

void TQaSignalParamFrm::Confirm() {
  RDataRecord_XHCS& x = GlobalSignalParams();
  TIniFile& ini = SignalStartupIni();
  for (const SignalParamField& f : kSignalParamFields) {
    // v refers into the global block, so the assignment updates it and the INI gets the same
    // number. Text that is no integer keeps the old value, as in TSignalAverageDaysFrm.
    int32_t& v = SignalParamRef(x, f);
    v = conv::StrToIntDef(Field(f.name)->Text(), v);
    ini.WriteInteger("StockParamCondition", f.key, v);
  }
  // NaN marks text that is not a number; any ordinary default, 0 included, could also be a limit
  // the user typed.
  constexpr double kNoNumber = std::numeric_limits<double>::quiet_NaN();
  const double up = conv::StrToFloatDef(Field("yUpLimit")->Text(), kNoNumber);
  bool good = !std::isnan(up);
  if (good) {
    x.UpLimit = up;
    const double down = conv::StrToFloatDef(Field("yDownLimit")->Text(), kNoNumber);
    good = !std::isnan(down);
    if (good) x.DownLimit = down;
  }
  if (good) {
    ini.WriteFloat("StockParamCondition", "QaUpLimit", x.UpLimit);
    ini.WriteFloat("StockParamCondition", "QaDownLimit", x.DownLimit);
  } else {
    MessageBox("涨跌幅限制条件输入错误!", "错误", kMbOk | kMbIconError);
  }
  SetModalResult(kMrOk);
}

// ---- TSetDisplayRsiFrm --------------------------------------------------------------------

TSetDisplayRsiFrm::TSetDisplayRsiFrm(TScreen* screen) : TForm(screen) {
  SignalOptionDialogForm(*this, "SetDisplayRsiFrm", "dozu图显示设置", 320, 230);
  // Row level of the form belongs to index level of the block's arrays, while control names and
  // captions count from 1: level 2 makes CheckBox3 and Panel3 with the word 三.
  for (int level = 0; level < 5; ++level) {
    const std::string n = std::to_string(level + 1);
    TCheckBox& c = Add<TCheckBox>();
    c.SetName("CheckBox" + n);
    c.SetCaption(std::string("显示") + kSignalOptionLevelWords[level] + "级dozu图");
    c.SetBounds(16, 16 + level * 34, 160, 20);
    TPanel& p = Add<TPanel>();
    p.SetName("Panel" + n);
    p.SetBounds(190, 12 + level * 34, 110, 26);
    p.SetParentColor(false);
    p.SetOnClick([&p](TControl&) {
      TColorDialog dialog;
      dialog.SetColor(p.Color());
      if (dialog.Execute()) SetParamPanelColor(p, dialog.Color());
    });
    checks_.push_back(&c);
    panels_.push_back(&p);
  }
  SignalOptionButtons(*this, 196, [this] { SetModalResult(kMrOk); });
}

void TSetDisplayRsiFrm::Fill(const RDataRecord_XHCS& xhcs) {
  for (int i = 0; i < 5; ++i) {
    checks_[i]->SetChecked(xhcs.QaRsiVisible[i]);
    SetParamPanelColor(*panels_[i], xhcs.QaRsiColor[i]);
  }
}

void TSetDisplayRsiFrm::CopyTo(RDataRecord_XHCS& xhcs) const {
  for (int i = 0; i < 5; ++i) {
    xhcs.QaRsiVisible[i] = checks_[i]->Checked();
    xhcs.QaRsiColor[i] = panels_[i]->Color();
  }
}

void TSetDisplayRsiFrm::DoShow() {
  Fill(GlobalSignalParams());
  TForm::DoShow();
}

// ---- TAverageLineSetFrm -------------------------------------------------------------------

TAverageLineSetFrm::TAverageLineSetFrm(TScreen* screen) : TForm(screen) {
  SignalOptionDialogForm(*this, "AverageLineSetFrm", "均线参数设置", 300, 270);
  SignalOptionLabel(*this, "长度", 80, 10);
  SignalOptionLabel(*this, "颜色", 160, 10);
  const char* labels[] = {"均线１", "均线２", "均线３", "均线４", "均线５"};
  for (int i = 0; i < 5; ++i) {
    const std::string n = std::to_string(i + 1);
    const int y = 32 + i * 32;
    SignalOptionLabel(*this, labels[i], 16, y + 4);
    TEdit& e = SignalOptionEdit(*this, "yLineLen" + n, {80, y, 130, y + 21}, 3);
    SetupParamDayEdit(e, true, 3, true, kSignalOptionAverageRange);
    TPanel& p = Add<TPanel>();
    p.SetName("yLineColor" + n);
    p.SetBounds(160, y, 110, 22);
    p.SetParentColor(false);
    p.SetOnClick([&p](TControl&) {
      TColorDialog dialog;
      dialog.SetColor(p.Color());
      if (dialog.Execute()) SetParamPanelColor(p, dialog.Color());
    });
    days_.push_back(&e);
    colors_.push_back(&p);
  }
  SignalOptionLabel(*this, "均线的时间长度为1-500之间,0表示不画", 16, 200);
  SignalOptionButtons(*this, 236, [this] { SetModalResult(kMrOk); });
}

// This form does not load itself on show as the other parameter dialogs do, so its maker has to
// call Fill first; until then the edits and colour panels hold no line values.
void TAverageLineSetFrm::Fill(const TMALineSet& lines) {
  for (int i = 0; i < 5; ++i) {
    days_[i]->SetText(std::to_string(lines.Days[i]));
    SetParamPanelColor(*colors_[i], lines.Colors[i]);
  }
}

void TAverageLineSetFrm::CopyTo(TMALineSet& lines) const {
  // Used for text that is not an integer, instead of the line's earlier value: an emptied third
  // edit gives 20, an emptied fourth or fifth gives 0, which by the form's own hint means the line
  // is not drawn.
  constexpr int32_t kDefaults[5] = {5, 10, 20, 0, 0};
  for (int i = 0; i < 5; ++i) {
    lines.Days[i] = conv::StrToIntDef(days_[i]->Text(), kDefaults[i]);
    lines.Colors[i] = colors_[i]->Color();
  }
}

// ---- forecast dialogs ---------------------------------------------------------------------

TForecastSignalFrm::TForecastSignalFrm(TScreen* screen, bool buy) : TForm(screen) {
  // One form serves both directions: buy picks the name, the title and caption row 1, otherwise
  // row 0. The choice and the percentage logic are the same for both.
  SignalOptionDialogForm(*this, buy ? "ForecastBuySignalFrm" : "ForecastSaleSignalFrm",
                         buy ? "澜岳趋势买入信号预览条件" : "澜岳趋势卖出信号预览条件", 520, 190);
  const char* texts[2][4] = {
      {"下一交易日有可能发出卖出信号的个股（次日下跌1％即超过下降价）",
       "下一交易日有可能发出卖出信号的个股（次日下跌3％即超过下降价）",
       "下一交易日有可能发出卖出信号的个股（次日下跌5％即超过下降价）",
       "下一交易日有可能发出卖出信号的个股（自定义下跌幅度）"},
      {"下一交易日有可能发出买入信号的个股（次日上涨1％即超过上升价）",
       "下一交易日有可能发出买入信号的个股（次日上涨3％即超过上升价）",
       "下一交易日有可能发出买入信号的个股（次日上涨5％即超过上升价）",
       "下一交易日有可能发出买入信号的个股（自定义上涨幅度）"}};
  for (int i = 0; i < 4; ++i) {
    TRadioButton& b = Add<TRadioButton>();
    b.SetName("RadioButton" + std::to_string(i + 1));
    b.SetCaption(texts[buy ? 1 : 0][i]);
    b.SetBounds(16, 12 + i * 30, 440, 20);
    // All four buttons share this handler, which asks only whether the fourth is checked, so
    // leaving it disables the edit again. It uses markup_, which is made after the loop; the first
    // SetChecked therefore has to stay below that line.
    b.SetOnClick([this](TControl&) { markup_->SetEnabled(buttons_[3]->Checked()); });
    buttons_.push_back(&b);
  }
  markup_ = &SignalOptionEdit(*this, "yMarkup", {460, 100, 500, 121}, 1);
  markup_->SetKeyFilter(SignalOptionDigit);
  buttons_[0]->SetChecked(true);
  markup_->SetEnabled(false);
  SignalOptionButtons(*this, 156, [this] { Confirm(); });
}

// Leaves the percentage in result_: the second button gives 3, the fourth gives the typed digit,
// or 0 when the edit is empty. Nothing is written to the parameter blocks or an INI.
void TForecastSignalFrm::Confirm() {
  constexpr int kFixed[3] = {1, 3, 5};
  for (int i = 0; i < 3; ++i) {
    if (buttons_[i]->Checked()) result_ = kFixed[i];
  }
  if (buttons_[3]->Checked()) result_ = conv::StrToIntDef(markup_->Text(), 0);
  SetModalResult(kMrOk);
}

// ---- TDisplayMsgFrm -----------------------------------------------------------------------

TDisplayMsgFrm::TDisplayMsgFrm(TScreen* screen) : TForm(screen) {
  SignalOptionDialogForm(*this, "DisplayMsgFrm", "", 360, 150);
  msg_ = &Add<TLabel>();
  msg_->SetName("yMsg");
  msg_->SetAutoSize(false);
  msg_->SetAlignment(TAlignment::kCenter);
  msg_->SetBounds(16, 24, 328, 60);
  TButton& ok = Add<TButton>();
  ok.SetCaption("确定");
  ok.SetBounds(140, 110, 80, 26);
  ok.SetDefault(true);
  ok.SetModalResult(kMrOk);
}

// Only keeps the texts; they reach the window in DoShow. SetTexts therefore has to come before the
// window is shown, and a call while it is open takes effect at the next show.
void TDisplayMsgFrm::SetTexts(std::string caption, std::string message) {
  caption_ = std::move(caption);
  message_ = std::move(message);
}

void TDisplayMsgFrm::DoShow() {
  SetCaption(caption_);
  msg_->SetCaption(message_);
  TForm::DoShow();
}

// ---- callers ------------------------------------------------------------------------------

bool RunQaOptionSetupDialog(TScreen* screen) {
  TQaOptionSetupFrm dialog(screen);
  if (dialog.ShowModal() != kMrOk) return false;
  PushGlobalParams();
  return true;
}

bool RunSignalAverageDaysDialog(TScreen* screen) {
  TSignalAverageDaysFrm dialog(screen);
  if (dialog.ShowModal() != kMrOk) return false;
  PushGlobalParams();
  return true;
}

bool RunQaSignalParamDialog(TScreen* screen) {
  TQaSignalParamFrm dialog(screen);
  if (dialog.ShowModal() != kMrOk) return false;
  PushGlobalParams();
  return true;
}

bool RunSetDisplayRsiDialog(TScreen* screen) {
  TSetDisplayRsiFrm dialog(screen);
  if (dialog.ShowModal() != kMrOk) return false;
  // The order counts here: the form is copied into the block, the colours are saved from that
  // block, and the push comes last so it works on the finished values.
  dialog.CopyTo(GlobalSignalParams());
  GetSysConfig().GetFYSZ().SaveColors(GlobalSignalParams());
  PushGlobalParams();
  return true;
}

bool RunAverageLineSetDialog(TScreen* screen) {
  TAverageLineSetFrm dialog(screen);
  dialog.Fill(GlobalIndicatorParams().MALines);
  if (dialog.ShowModal() != kMrOk) return false;
  dialog.CopyTo(GlobalIndicatorParams().MALines);
  GetSysConfig().GetCJJ().SaveLines(GlobalIndicatorParams().MALines);
  PushGlobalParams();
  return true;
}

// The factories only make a form; the copying, saving and PushGlobalParams that the Run functions
// do around it are then up to whoever shows it.
void RegisterSignalOptionDialogs() {
  RegisterFormClass("TQaOptionSetupFrm", [](const std::string&) { return std::make_unique<TQaOptionSetupFrm>(); });
  RegisterFormClass("TSignalAverageDaysFrm",
                    [](const std::string&) { return std::make_unique<TSignalAverageDaysFrm>(); });
  RegisterFormClass("TQaSignalParamFrm", [](const std::string&) { return std::make_unique<TQaSignalParamFrm>(); });
  RegisterFormClass("TSetDisplayRsiFrm", [](const std::string&) { return std::make_unique<TSetDisplayRsiFrm>(); });
  RegisterFormClass("TAverageLineSetFrm", [](const std::string&) {
    // Filled at creation, so the values are those of the moment it was made; a later change to the
    // lines shows only after another Fill.
    auto form = std::make_unique<TAverageLineSetFrm>();
    form->Fill(GlobalIndicatorParams().MALines);
    return form;
  });
  RegisterFormClass("TForecastBuySignalFrm",
                    [](const std::string&) { return std::make_unique<TForecastBuySignalFrm>(); });
  RegisterFormClass("TForecastSaleSignalFrm",
                    [](const std::string&) { return std::make_unique<TForecastSaleSignalFrm>(); });
  RegisterFormClass("TDisplayMsgFrm", [](const std::string&) { return std::make_unique<TDisplayMsgFrm>(); });
}

void UnregisterSignalOptionDialogs() {
  // The list has to match the names registered above; a form added there needs its name here too,
  // or its factory would stay registered.
  for (const char* name : {"TQaOptionSetupFrm", "TSignalAverageDaysFrm", "TQaSignalParamFrm", "TSetDisplayRsiFrm",
                           "TAverageLineSetFrm", "TForecastBuySignalFrm", "TForecastSaleSignalFrm", "TDisplayMsgFrm"}) {
    UnregisterFormClass(name);
  }
}

}  // namespace qa::app
