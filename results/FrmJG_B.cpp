#include "results/FrmJG_B.h"

#include <memory>

#include "app/Settings.h"
#include "core/Period.h"
#include "core/SignalTypeSets.h"
#include "core/Vocabulary.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/SignalSections.h"
#include "core/settings/ViewSections.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/ComCtrls.h"
#include "platform/gfx/ControlDraw.h"
#include "platform/gfx/StdControls.h"
#include "quote/GlobalAccessors.h"
#include "quote/ListHelpers.h"
#include "results/FrmXSZQSZ.h"
#include "views/StockGrid.h"

namespace qa::results {

const std::vector<std::string>& DisplayPeriodNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> v;
    for (uint8_t code : kPeriodOrderNoQuarterCustom) v.push_back(PeriodName(code, 0));
    for (int days = 2; days <= 30; ++days) v.push_back(PeriodName(kPeriodCustom, days));
    return v;
  }();
  return names;
}

int CheckControlWidth(const TControl& box) {
  // The box, the gap before the caption (17 px in all), the caption and the
  // focus frame around it.
  return 17 + MeasureText(box.GetFont(), box.Caption()).cx + 3;
}

TFrmJG_B::TFrmJG_B(TScreen* screen) : TFrmJG(screen) {
  SetName("FrmJG_B");
  SetClientSize(668, 425);
  OptionPanel().SetBounds(OptionPanel().Left(), OptionPanel().Top(), OptionPanel().Width(), 104);
  // The pages take the option row left of the button panel, whatever width
  // a window gives that panel: a fixed width put them over its buttons.
  Pages().SetBounds(0, 0, 424, 104);
  Pages().SetAlign(TAlign::kClient);

  // The date choices in one row above the base's picker row, each as wide
  // as its caption, so that the row fits the narrowest page (智能马's).
  TTabSheet& history = HistoryTab();
  int x = 6;
  for (int i = 0; i < 6; ++i) {
    TRadioButton& rb = history.Add<TRadioButton>();
    static constexpr const char* kNames[6] = {"rbDate", "rbNew", "rbWeek1", "rbMonth1", "rbMonth3", "rbYear1"};
    rb.SetName(kNames[i]);
    rb.SetCaption(kDateChoiceCaptions[i]);
    const int width = CheckControlWidth(rb);
    rb.SetBounds(x, 8, width, 18);
    x += width + 6;
    rb.SetOnClick([this](TControl&) { rbDateClick(); });
    rb_[i] = &rb;
  }
  DatePicker().SetBounds(6, 40, 110, 22);
  HistoryButton().SetBounds(122, 39, 56, 24);
  AutoQueryBox().SetBounds(184, 42, CheckControlWidth(AutoQueryBox()), 18);
  // Checked at design; no query while the options are not ready.
  rb_[kDateCustom]->SetChecked(true);

  ts_gpfw_ = &Pages().AddPage("股票范围");
  ts_gpfw_->SetName("tsGPFW");
  rg_gpfw_ = &ts_gpfw_->Add<TRadioGroup>();
  rg_gpfw_->SetName("rgGPFW");
  rg_gpfw_->SetBounds(4, 4, 410, 56);
  rg_gpfw_->SetColumns(5);
  rg_gpfw_->SetItems(std::vector<std::string>(std::begin(kStockRangeCaptions), std::end(kStockRangeCaptions)));
  rg_gpfw_->SetItemIndex(0);
  rg_gpfw_->SetOnClick([this](TControl&) { rgGPFWClick(); });

  TPanel& buttons = ButtonPanel();
  btn_hfmr_ = &buttons.Add<TButton>();
  btn_hfmr_->SetName("btnHFMR");
  btn_hfmr_->SetCaption("恢复默认选项");
  btn_hfmr_->SetBounds(8, 20, 100, 25);
  btn_hfmr_->SetOnClick([this](TControl&) { btnHFMRClick(); });
  btn_xszqsz_ = &buttons.Add<TButton>();
  btn_xszqsz_->SetName("btnXSZQSZ");
  btn_xszqsz_->SetCaption("显示周期设置");
  btn_xszqsz_->SetBounds(116, 20, 80, 25);
  btn_xszqsz_->SetOnClick([this](TControl&) { btnXSZQSZClick(); });
  ExportButton().SetBounds(8, 56, 100, 25);
  CloseButton().SetBounds(116, 56, 80, 25);

  // The description line between the options and the disclaimer.
  lbl_hint_ = &ViewPanel().Add<TLabel>();
  lbl_hint_->SetName("lblHint");
  lbl_hint_->SetAutoSize(false);
  lbl_hint_->SetWordWrap(true);
  lbl_hint_->SetCaption("");
  lbl_hint_->SetBounds(0, 0, ViewPanel().Width(), 28);
  lbl_hint_->SetAlign(TAlign::kBottom);
  // The options go back above the description (a bottom panel aligned
  // later goes above the earlier ones).
  OptionPanel().SetAlign(TAlign::kNone);
  OptionPanel().SetAlign(TAlign::kBottom);
}

TFrmJG_B::~TFrmJG_B() = default;

void TFrmJG_B::Create() {
  if (Created()) return;
  TFrmJG::Create();
  options_ready_ = true;
  // A股, whatever the design says.
  rg_gpfw_->SetItemIndex(1);
  UpdateRangeCaption();
}

bool TFrmJG_B::GetAutoShow() {
  return signal_type_ >= 0 && GetSysConfig().GetZDXS().GetOfSignal(signal_type_);
}

void TFrmJG_B::SetAutoShow(bool on) {
  if (signal_type_ >= 0) GetSysConfig().GetZDXS().SetOfSignal(signal_type_, on);
}

std::string TFrmJG_B::GetGridStyleName() { return "StockGrid_" + CodeName(); }

std::string TFrmJG_B::CodeName() const { return std::string(SignalTypeCode(signal_type_)); }

void TFrmJG_B::SetSignalType(int type) {
  if (type == signal_type_ || type < 0 || type >= kSignalTypeCount) return;
  signal_type_ = type;
  SetCaption(std::string(GetSignalName(type, false)));
  LoadPeriods();
  SetBoxQuietly(AutoShowBox(), GetAutoShow());
  if (Grid() != nullptr) Grid()->SetIniSection(GetGridStyleName());
  UpdateHint();
}

void TFrmJG_B::ResetDate() {
  options_ready_ = false;
  CheckDate(kDateNewest);
  options_ready_ = true;
}

void TFrmJG_B::UpdateHint() {
  const std::string_view text = app::GetStrategyDescription(signal_type_);
  lbl_hint_->SetCaption(text.empty() ? std::string() : "说明：" + std::string(text));
  // Without a description the line leaves no blank band.
  lbl_hint_->SetVisible(!text.empty());
}

void TFrmJG_B::LoadPeriods() {
  periods_ = signal_type_ >= 0
                 ? GetSysConfig().GetXYJGOfSignal(static_cast<uint8_t>(signal_type_)).LoadList()
                 : std::vector<std::string>();
}

void TFrmJG_B::SavePeriods(bool clear) {
  if (clear) periods_.clear();
  if (signal_type_ >= 0) GetSysConfig().GetXYJGOfSignal(static_cast<uint8_t>(signal_type_)).SaveList(periods_);
}

int TFrmJG_B::GetDateChoice() const {
  for (int i = 0; i < 6; ++i) {
    if (rb_[i]->Checked()) return i;
  }
  return kDateCustom;
}

void TFrmJG_B::GetDateRange(int32_t newest, int32_t& begin, int32_t& end) const {
  GetDateRangeBounds(GetDateChoice(), newest, PickerDate(), end, begin);
}

int TFrmJG_B::StockRange() const { return std::max(rg_gpfw_->ItemIndex(), 0); }

void TFrmJG_B::UpdateRangeCaption() {
  const int range = rg_gpfw_->ItemIndex();
  if (range > 0 && range < 5) {
    ts_gpfw_->SetCaption(std::string("股票范围(") + kStockRangeCaptions[range] + ")");
  } else {
    ts_gpfw_->SetCaption("股票范围");
  }
  Pages().Invalidate();
}

void TFrmJG_B::CheckDate(int choice) {
  // Checking raises the button's click, which runs rbDateClick; an already
  // checked button raises none, so the controls are set here as well.
  rb_[choice]->SetChecked(true);
  const bool custom = rb_[kDateCustom]->Checked();
  DatePicker().SetEnabled(custom);
  HistoryButton().SetEnabled(custom);
  AutoQueryBox().SetEnabled(custom);
}

void TFrmJG_B::rbDateClick() {
  const bool custom = rb_[kDateCustom]->Checked();
  DatePicker().SetEnabled(custom);
  HistoryButton().SetEnabled(custom);
  AutoQueryBox().SetEnabled(custom);
  if (!options_ready_) return;
  Query();
  AfterPause(100, nullptr);
}

void TFrmJG_B::rgGPFWClick() {
  UpdateRangeCaption();
  if (options_ready_) RefillFromPicker();
}

void TFrmJG_B::btnHFMRClick() {
  options_ready_ = false;
  CheckDate(kDateCustom);
  rg_gpfw_->SetItemIndex(1);
  UpdateRangeCaption();
  SavePeriods(true);
  ResetOptions();
  options_ready_ = true;
  RefillFromPicker();
}

void TFrmJG_B::btnXSZQSZClick() {
  auto dialog = std::make_unique<TFrmXSZQSZ>(Screen());
  dialog->SetOwner(this);
  dialog->SetPeriods(&periods_);
  if (dialog->ShowModal() == kMrOk) {
    RefillFromPicker();
    SavePeriods(false);
  }
}

void TFrmJG_B::DoShow() {
  ResetDate();
  TFrmJG::DoShow();
}

}  // namespace qa::results
