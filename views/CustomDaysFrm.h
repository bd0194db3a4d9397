// The custom-days dialog ("自定义周期天数"): asks for the day count of the
// custom chart period, 2 to 99 days. An entry outside that range shows an
// error box and keeps the dialog open.
//
// GUI thread only.
#pragma once

#include "platform/gfx/Form.h"

namespace qa {

class TEdit;
class TBitBtn;

inline constexpr int kMinCustomDays = 2;
inline constexpr int kMaxCustomDays = 99;

class TCustomDaysFrm : public TForm {
 public:
  explicit TCustomDaysFrm(TScreen* screen = nullptr);

  TEdit& yCustomDays() const { return *edit_; }
  TBitBtn& BitBtn1() const { return *ok_; }
  TBitBtn& BitBtn2() const { return *cancel_; }
  // "确定": closes with OK for 2..99, else the error box and the edit
  // takes the focus again.
  void OkClicked();

 private:
  TEdit* edit_;
  TBitBtn* ok_;
  TBitBtn* cancel_;
};

// Shows the dialog with `days`; true on OK with the entered count, clamped
// to 2..99 (an unreadable entry counts as the given days).
bool AskCustomDaysDialog(int& days);
// Makes AskCustomDaysDialog the period bar's custom-days dialog.
void RegisterCustomDaysDialog();

}  // namespace qa
