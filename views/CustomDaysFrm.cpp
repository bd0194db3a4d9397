/*
 * Builds a small modal dialog, checks the number typed into it and hands that number back to the
 * caller. AskCustomDaysDialog puts the current count into the edit, runs the form and reads the
 * edit again after an OK. OkClicked decides whether that OK happens, so a rejected entry keeps the
 * form open. RegisterCustomDaysDialog passes the function to SetAskCustomDays, the hook that leads
 * to it from outside.
 */
#include "views/CustomDaysFrm.h"

#include <memory>
#include <string>

#include "core/settings/ColorSections.h"
#include "platform/Conventions.h"
#include "platform/gfx/Application.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Edits.h"
#include "platform/gfx/StdControls.h"
#include "views/NavBarHost.h"

namespace qa {

namespace {

std::string ProgramTitle() {
  TApplication* app = TApplication::Current();
  return app != nullptr ? app->Title() : std::string();
}

}  // namespace

TCustomDaysFrm::TCustomDaysFrm(TScreen* screen) : TForm(screen) {
  SetCaption("自定义周期天数");
  SetBorderStyle(TFormBorderStyle::kDialog);
  SetPosition(TPosition::kScreenCenter);
  SetClientSize(260, 130);

  auto group = std::make_unique<TGroupBox>();
  group->SetCaption("自定义周期天数");
  group->SetBounds(8, 6, 244, 72);
  TGroupBox* g = static_cast<TGroupBox*>(InsertControl(std::move(group)));

  auto label = std::make_unique<TLabel>();
  label->SetCaption("自定义周期天数：");
  label->SetBounds(16, 30, 110, 16);
  g->InsertControl(std::move(label));

  auto edit = std::make_unique<TEdit>();
  edit->SetBounds(130, 26, 60, 22);
  edit->SetMaxLength(2);
  edit->SetText("2");
  // InsertControl takes over ownership, so edit_, like ok_ and cancel_, is a plain pointer that is
  // good only while the form lives.
  edit_ = static_cast<TEdit*>(g->InsertControl(std::move(edit)));

  auto ok = std::make_unique<TBitBtn>();
  ok->SetCaption("确定");
  ok->SetBounds(52, 90, 75, 25);
  ok->SetDefault(true);
  ok->SetOnClick([this](TControl&) { OkClicked(); });
  ok_ = static_cast<TBitBtn*>(InsertControl(std::move(ok)));

  auto cancel = std::make_unique<TBitBtn>();
  cancel->SetKind(TBitBtnKind::kCancel);
  cancel->SetCaption("取消");
  cancel->SetBounds(136, 90, 75, 25);
  cancel_ = static_cast<TBitBtn*>(InsertControl(std::move(cancel)));

  SetOnShow([this](TControl&) { (void)edit_->SetFocus(); });
}

void TCustomDaysFrm::OkClicked() {
  // Empty or non-numeric text becomes -1, which is below the minimum, so the one range test
  // rejects it along with entries such as 1.
  const int days = conv::StrToIntDef(edit_->Text(), -1);
  if (days < kMinCustomDays || days > kMaxCustomDays) {
    (void)MessageBox(conv::Format("自定义周期必须在%d-%d天之间。", {kMinCustomDays, kMaxCustomDays}), ProgramTitle(),
                     kMbOk | kMbIconError);
    (void)edit_->SetFocus();
    return;
  }
  SetModalResult(kMrOk);
}

bool AskCustomDaysDialog(int& days) {
  TCustomDaysFrm form;
  form.yCustomDays().SetText(std::to_string(days));
  // Any result but OK leaves days as the caller passed it.
  if (form.ShowModal() != kMrOk) return false;
  days = ClampCustomDays(conv::StrToIntDef(form.yCustomDays().Text(), days));
  return true;
}

void RegisterCustomDaysDialog() { SetAskCustomDays(AskCustomDaysDialog); }

}  // namespace qa
