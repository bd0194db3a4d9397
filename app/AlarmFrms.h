// The computation-state alarm dialogs: `TFrmJSZT_BJ` ("数据计算状态监测")
// lists the alarm items of [QAJSZT] "Items" (check time, kind, lag in minutes,
// mobile numbers), adds, deletes and saves them, and switches the watch on and
// off ([QAJSZT] "State"; on starts the data manager's state tasks).
// `TFrmJSZT_BJXM` ("报警项目") edits one new item. The check itself is the
// data manager's alarm task (quote/DataManager.h); the SMS goes through the
// program's sender (app/TelMessage.h).
//
// Each dialog is a single instance made on first use by its accessor;
// destroying it clears the accessor's reference. GUI thread only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/settings/SystemSections.h"
#include "platform/gfx/Form.h"

namespace qa {
class TButton;
class TCheckBox;
class TComboBox;
class TDateTimePicker;
class TEdit;
class TListView;
class TSpinEdit;
}  // namespace qa

namespace qa::app {

inline constexpr const char* kAlarmAllKinds = "全部";

// A kind's display name; "全部" for -1 and any value outside 0-130.
std::string AlarmKindDisplayName(int kind);
// The kind of a display name; -1 when the name is not a kind's.
int AlarmKindOfDisplayName(std::string_view name);
// The four cells of a row: time (hh:nn:ss), kind name, lag, numbers.
std::vector<std::string> AlarmRowCells(const RDataRecords_JSZT_BJ& item);
// A row back into an item: the time parsed from its text (0 when unreadable),
// the kind by name, the lag as an integer (0 when no number), the numbers.
RDataRecords_JSZT_BJ AlarmItemOfRow(const std::vector<std::string>& cells);

class TFrmJSZT_BJXM : public TForm {
 public:
  explicit TFrmJSZT_BJXM(TScreen* screen = nullptr);
  ~TFrmJSZT_BJXM() override;

  // The item of the fields: the picker's time of day, the chosen kind (-1 for
  // "全部"), the spin value, the numbers.
  RDataRecords_JSZT_BJ Item() const;
  TDateTimePicker& TimePicker() const { return *time_; }
  TComboBox& KindBox() const { return *kind_; }
  TSpinEdit& MinutesEdit() const { return *minutes_; }
  TEdit& NumbersEdit() const { return *numbers_; }

 private:
  TDateTimePicker* time_ = nullptr;
  TComboBox* kind_ = nullptr;
  TSpinEdit* minutes_ = nullptr;
  TEdit* numbers_ = nullptr;
};

class TFrmJSZT_BJ : public TForm {
 public:
  explicit TFrmJSZT_BJ(TScreen* screen = nullptr);
  ~TFrmJSZT_BJ() override;

  TListView& List() const { return *list_; }
  TCheckBox& StateBox() const { return *state_; }
  // The buttons' commands.
  void AddItem();
  void DeleteSelected();
  void SaveItems();
  void StateClicked();
  // Rebuilds the rows from the stored items and the check box from the state.
  void Reload();

 protected:
  void DoShow() override;

 private:
  TListView* list_ = nullptr;
  TCheckBox* state_ = nullptr;
};

// The single instances (made on first use, owned by the accessor until the
// form is freed with FreeAlarmForms or the program ends).
TFrmJSZT_BJ& GetFrmJSZT_BJ();
TFrmJSZT_BJXM& GetFrmJSZT_BJXM();
void FreeAlarmForms();
// The menu command "状态报警": the alarm list dialog, shown.
void ShowFrmJSZT_BJ();

// Registers both dialogs with the form list and the state tasks' hooks of the
// data manager (the service thread's line and state request, the state times
// of the first computation-state cache) at start-up, and removes them.
void RegisterAlarmForms();
void UnregisterAlarmForms();

}  // namespace qa::app
