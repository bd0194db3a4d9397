/*
 * Two dialogs let the user keep a list of state checks, and the quote side's status tasks receive
 * the program functions they call. Stored items become text rows when the list dialog is shown,
 * additions and deletions touch those rows alone, and saving parses the rows back into items that
 * replace the stored list. The item dialog supplies one new row at a time. Each accessor pairs an
 * owning holder with a raw pointer that the form's destructor clears, so a freed form is made anew
 * on the next call.
 */
#include "app/AlarmFrms.h"

#include <algorithm>
#include <memory>

#include "core/Vocabulary.h"
#include "core/settings/ConfigFile.h"
#include "quote/GlobalAccessors.h"
#include "platform/Conventions.h"
#include "platform/Text.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/ComCtrls.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Edits.h"
#include "platform/gfx/ListControls.h"
#include "platform/gfx/ListView.h"
#include "platform/gfx/StdControls.h"
#include "app/Forms.h"
#include "app/Globals.h"
#include "core/RecordTypes.h"
#include "quote/DataManager.h"
#include "quote/LogicCaches.h"
#include "quote/PickProtocols.h"
#include "quote/StockProtocols.h"
#include "quote/StockServiceThread.h"

namespace qa::app {
namespace {

constexpr const char* kAlarmHelp =
    "说明：例如监测时间为12:10:00，监测项目为收盘计算，时间范围为30分钟，"
    "则在12:10:00检查收盘计算最近30分钟内（11:40:00以后）是否运行过，未运行则发送短信到所填手机号码。";

// The accessor tests this raw pointer. Being trivially destructible, it can still be read when the
// holder's destruction at program end runs the form's destructor.
TFrmJSZT_BJ*& AlarmListForm() {
  static TFrmJSZT_BJ* form = nullptr;
  return form;
}
TFrmJSZT_BJXM*& AlarmItemForm() {
  static TFrmJSZT_BJXM* form = nullptr;
  return form;
}
// Owns the form the accessor made; forms made through the registered class factories are not kept
// here.
std::unique_ptr<TFrmJSZT_BJ>& AlarmListHolder() {
  static std::unique_ptr<TFrmJSZT_BJ> holder;
  return holder;
}
std::unique_ptr<TFrmJSZT_BJXM>& AlarmItemHolder() {
  static std::unique_ptr<TFrmJSZT_BJXM> holder;
  return holder;
}

// "hh:nn:ss" (seconds optional) as a time of day; 0 when unreadable.
TDateTime AlarmParseTime(std::string_view text) {
  // Each pass reads one field up to the next ':' or the end. "9:05" gives 9, 5 and no seconds, so
  // 32700 / 86400, about 0.3785 of a day. An empty field, as in "12:10:", returns 0, which is also
  // the value of midnight.
  text = Trim(text);
  int parts[3] = {0, 0, 0};
  int count = 0;
  size_t pos = 0;
  for (;;) {
    // After the last ':' find gives npos, and the minimum turns that into the end of the text.
    const size_t end = std::min(text.find(':', pos), text.size());
    const std::string_view field = text.substr(pos, end - pos);
    // The count test refuses a fourth field before it could be written past the end of parts.
    if (count == 3 || field.empty() || field.size() > 2 ||
        !std::all_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      return 0;
    }
    parts[count++] = conv::StrToIntDef(field, 0);
    if (end == text.size()) break;
    pos = end + 1;
  }
  if (count < 2 || parts[0] > 23 || parts[1] > 59 || parts[2] > 59) return 0;
  return (parts[0] * 3600.0 + parts[1] * 60.0 + parts[2]) / 86400.0;
}

}  // namespace

std::string AlarmKindDisplayName(int kind) {
  // Tested before the name lookup, so that only kinds from 0 to kCalcStateKindCount - 1 reach it.
  if (kind < 0 || kind >= kCalcStateKindCount) return kAlarmAllKinds;
  return std::string(CalcStateKindName(kind));
}

int AlarmKindOfDisplayName(std::string_view name) {
  // An unrecognised name becomes -1, the same value that is displayed as all kinds.
  const std::optional<int> kind = CalcStateKindOfName(name);
  return kind ? *kind : -1;
}

std::vector<std::string> AlarmRowCells(const RDataRecords_JSZT_BJ& item) {
  // This cell order must match AlarmItemOfRow and the columns the list dialog adds; change all
  // three together.
  return {conv::FormatDateTime("hh:nn:ss", item.time), AlarmKindDisplayName(item.kind),
          std::to_string(item.minutes), item.text};
}

RDataRecords_JSZT_BJ AlarmItemOfRow(const std::vector<std::string>& cells) {
  RDataRecords_JSZT_BJ item;
  // Short rows are accepted: a missing time, lag or text keeps the record's default, while a
  // missing kind is set to -1.
  if (cells.size() > 0) item.time = AlarmParseTime(cells[0]);
  item.kind = cells.size() > 1 ? AlarmKindOfDisplayName(cells[1]) : -1;
  if (cells.size() > 2) item.minutes = conv::StrToIntDef(Trim(cells[2]), 0);
  if (cells.size() > 3) item.text = cells[3];
  return item;
}

// ---- TFrmJSZT_BJXM --------------------------------------------------------------------

TFrmJSZT_BJXM::TFrmJSZT_BJXM(TScreen* screen) : TForm(screen) {
  SetName("FrmJSZT_BJXM");
  SetCaption("报警项目");
  SetBorderStyle(TFormBorderStyle::kDialog);
  SetPosition(TPosition::kScreenCenter);
  SetClientSize(300, 190);
  auto label = [this](const char* text, int top) {
    TLabel& l = Add<TLabel>();
    l.SetCaption(text);
    // Labels are 16 high and fields 22, so an offset of 3 centres them: a field at 16 spans 16 to
    // 38, its label 19 to 35.
    l.SetBounds(16, top + 3, 120, 16);
  };
  label("监测时间：", 16);
  time_ = &Add<TDateTimePicker>();
  time_->SetName("dtpTime");
  time_->SetKind(TDateTimeKind::kTime);
  time_->SetBounds(140, 16, 140, 22);
  label("监测项目：", 48);
  kind_ = &Add<TComboBox>();
  kind_->SetName("cbbItem");
  kind_->SetStyle(TComboBoxStyle::kDropDownList);
  kind_->SetBounds(140, 48, 140, 22);
  // This entry must stay first. It shifts the kinds by one, so kind k sits at index k + 1, which
  // Item() undoes.
  kind_->AddItem(kAlarmAllKinds);
  for (int k = 0; k < kCalcStateKindCount; ++k) kind_->AddItem(std::string(CalcStateKindName(k)));
  kind_->SetItemIndex(0);
  label("时间范围（分钟）：", 80);
  minutes_ = &Add<TSpinEdit>();
  minutes_->SetName("seMinutes");
  minutes_->SetRange(1, 240);
  minutes_->SetValue(30);
  minutes_->SetBounds(140, 80, 140, 22);
  label("手机号：", 112);
  numbers_ = &Add<TEdit>();
  numbers_->SetName("edtTel");
  numbers_->SetBounds(140, 112, 140, 22);
  // A ';' would split the stored item list: the field refuses it.
  numbers_->SetOnChange([this](TControl&) {
    const std::string& text = numbers_->Text();
    if (text.find(';') == std::string::npos) return;
    // The copy is edited because text may refer to the field's own string. "12;34" becomes "1234";
    // should SetText fire this handler again, the second pass finds no ';' and returns.
    std::string kept = text;
    kept.erase(std::remove(kept.begin(), kept.end(), ';'), kept.end());
    numbers_->SetText(kept);
  });
  TButton& ok = Add<TButton>();
  ok.SetName("btnOK");
  ok.SetCaption("确  定");
  ok.SetBounds(60, 150, 80, 26);
  ok.SetDefault(true);
  // AddItem takes the fields only on this result; any other way of closing adds no row.
  ok.SetModalResult(kMrOk);
  TButton& cancel = Add<TButton>();
  cancel.SetName("btnCancel");
  cancel.SetCaption("取  消");
  cancel.SetBounds(160, 150, 80, 26);
  cancel.SetCancel(true);
  cancel.SetModalResult(kMrCancel);
}

TFrmJSZT_BJXM::~TFrmJSZT_BJXM() {
  // The comparison matters because a form made by the class factory can be destroyed while the
  // accessor's own instance lives on.
  if (AlarmItemForm() == this) AlarmItemForm() = nullptr;
}

RDataRecords_JSZT_BJ TFrmJSZT_BJXM::Item() const {
  RDataRecords_JSZT_BJ item;
  const TDateTime t = time_->DateTime();
  // A TDateTime counts days with the time of day as its fraction, so 45000.5 becomes 0.5, which is
  // noon.
  item.time = t - conv::Trunc(t);
  const int index = kind_->ItemIndex();
  // Index 0 is the entry for all kinds and a negative index means no choice; both give -1. Index 3
  // gives kind 2.
  item.kind = index <= 0 ? -1 : index - 1;
  item.minutes = minutes_->Value();
  item.text = numbers_->Text();
  return item;
}

// ---- TFrmJSZT_BJ ------------------------------------------------------------------------

TFrmJSZT_BJ::TFrmJSZT_BJ(TScreen* screen) : TForm(screen) {
  SetName("FrmJSZT_BJ");
  SetCaption("数据计算状态监测");
  SetBorderStyle(TFormBorderStyle::kDialog);
  SetPosition(TPosition::kScreenCenter);
  SetClientSize(460, 340);
  list_ = &Add<TListView>();
  list_->SetName("lvInfo");
  list_->SetBounds(8, 8, 444, 220);
  list_->AddColumn("监测时间", 80);
  list_->AddColumn("监测项目", 110);
  list_->AddColumn("时间范围", 100);
  list_->AddColumn("手机号码", 120);
  list_->SetRowSelect(true);
  list_->SetMultiSelect(true);
  state_ = &Add<TCheckBox>();
  state_->SetName("chkState");
  state_->SetCaption("启动报警监测");
  state_->SetBounds(8, 236, 140, 20);
  state_->SetOnClick([this](TControl&) { StateClicked(); });
  struct Command {
    const char* name;
    const char* caption;
    void (TFrmJSZT_BJ::*run)();
  };
  const Command commands[] = {{"btnAdd", "添  加", &TFrmJSZT_BJ::AddItem},
                              {"btnDelete", "删  除", &TFrmJSZT_BJ::DeleteSelected},
                              {"btnSave", "保  存", &TFrmJSZT_BJ::SaveItems},
                              {"btnClose", "关  闭", nullptr}};
  // The left edges run 150, 226, 302 and 378, so the last button ends at 448, inside the client
  // width of 460.
  int left = 150;
  for (const Command& c : commands) {
    TButton& b = Add<TButton>();
    b.SetName(c.name);
    b.SetCaption(c.caption);
    b.SetBounds(left, 234, 70, 24);
    left += 76;
    if (c.run != nullptr) {
      // The member pointer is captured by value because the table and the loop variable are gone
      // by the time a click arrives.
      b.SetOnClick([this, run = c.run](TControl&) { (this->*run)(); });
    } else {
      b.SetCancel(true);
      b.SetOnClick([this](TControl&) { Close(); });
    }
  }
  TLabel& help = Add<TLabel>();
  help.SetName("lblHelp");
  help.SetWordWrap(true);
  help.SetCaption(kAlarmHelp);
  help.SetBounds(8, 268, 444, 64);
}

TFrmJSZT_BJ::~TFrmJSZT_BJ() {
  if (AlarmListForm() == this) AlarmListForm() = nullptr;
}

void TFrmJSZT_BJ::DoShow() {
  // The rows are filled before the base class shows the form. Unsaved additions and deletions are
  // therefore dropped by every new showing.
  Reload();
  TForm::DoShow();
}

void TFrmJSZT_BJ::Reload() {
  TConfigItem_JSZT& section = GetSysConfig().GetJSZT();
  list_->BeginUpdate();
  list_->Clear();
  for (const RDataRecords_JSZT_BJ& item : section.GetItems()) {
    std::vector<std::string> cells = AlarmRowCells(item);
    // A list row is a caption plus sub-items, so the first cell is moved out before its slot is
    // erased. AlarmRowCells returns four cells, so front() is valid.
    std::string first = std::move(cells.front());
    cells.erase(cells.begin());
    list_->AddItem(std::move(first), std::move(cells));
  }
  list_->EndUpdate();
  state_->SetChecked(section.GetState());
}

void TFrmJSZT_BJ::AddItem() {
  TFrmJSZT_BJXM& dialog = GetFrmJSZT_BJXM();
  // The new row lives in the list view alone until SaveItems runs. The dialog is a shared instance
  // and nothing here resets its fields to their starting values.
  if (dialog.ShowModal() != kMrOk) return;
  std::vector<std::string> cells = AlarmRowCells(dialog.Item());
  std::string first = std::move(cells.front());
  cells.erase(cells.begin());
  list_->AddItem(std::move(first), std::move(cells));
}

void TFrmJSZT_BJ::DeleteSelected() {
  if (list_->SelCount() == 0) return;
  if (MessageBox("是否删除当前信息？", "提示", kMbYesNo | kMbIconQuestion) != kIdYes) return;
  // Running backwards keeps the remaining indices valid. With rows 1 and 2 selected, a forward
  // pass would delete row 1, move row 2 into its place and step over it.
  for (int i = list_->ItemCount() - 1; i >= 0; --i) {
    if (list_->Item(i)->Selected()) list_->DeleteItem(i);
  }
}

void TFrmJSZT_BJ::SaveItems() {
  std::vector<RDataRecords_JSZT_BJ> items;
  for (int i = 0; i < list_->ItemCount(); ++i) {
    const TListItem& row = *list_->Item(i);
    // The caption goes first to restore the order AlarmItemOfRow expects. Items are rebuilt from
    // the displayed text, so whatever the cells do not show is not saved.
    std::vector<std::string> cells{row.Caption()};
    cells.insert(cells.end(), row.SubItems().begin(), row.SubItems().end());
    items.push_back(AlarmItemOfRow(cells));
  }
  GetSysConfig().GetJSZT().SetItems(items);
}

void TFrmJSZT_BJ::StateClicked() {
  const bool on = state_->Checked();
  // Takes effect at the click, without the save button. The state is stored before the tasks are
  // started; clearing the box stores it and starts nothing.
  GetSysConfig().GetJSZT().SetState(on);
  if (on) DataManager().StartStatusTasks();
}

// ---- accessors --------------------------------------------------------------------------

TFrmJSZT_BJ& GetFrmJSZT_BJ() {
  // Makes the form on the first call and again after FreeAlarmForms. The returned reference must
  // not be kept across that call.
  if (AlarmListForm() == nullptr) {
    AlarmListHolder() = std::make_unique<TFrmJSZT_BJ>();
    AlarmListForm() = AlarmListHolder().get();
  }
  return *AlarmListForm();
}

TFrmJSZT_BJXM& GetFrmJSZT_BJXM() {
  if (AlarmItemForm() == nullptr) {
    AlarmItemHolder() = std::make_unique<TFrmJSZT_BJXM>();
    AlarmItemForm() = AlarmItemHolder().get();
  }
  return *AlarmItemForm();
}

void FreeAlarmForms() {
  // Each reset runs the form's destructor, which also nulls the raw pointer the accessor tests.
  AlarmListHolder().reset();
  AlarmItemHolder().reset();
}

void ShowFrmJSZT_BJ() { GetFrmJSZT_BJ().Show(); }

void RegisterAlarmForms() {
  // What the data manager's state and alarm tasks need of the program.
  TStatusTaskHooks hooks = GetStatusTaskHooks();
  // The three hooks are changed in a copy that is set back whole, so other members keep their
  // values. The service thread is looked up on each call, so it may come or go after registration.
  hooks.is_connected = [] { return ServiceThread() != nullptr && ServiceThread()->IsConnected(); };
  hooks.request_state = [] {
    if (ServiceThread() != nullptr) ServiceThread()->Protocols().JSZT().Request(0);
  };
  // The last reported state time of a kind.
  hooks.state_of = [](int kind, int32_t& status) {
    TDataManager* manager = DataManagerIfAny();
    RDataRecords_JSZT record{};
    // The range is checked before the cast to one byte: 256 would otherwise wrap to 0 and find
    // another kind's record. On false, status is left untouched.
    if (manager == nullptr || kind < 0 || kind > 255 ||
        !manager->GetStockData_JSZT()->Find(static_cast<uint8_t>(kind), record)) {
      return false;
    }
    status = record.value3;
    return true;
  };
  SetStatusTaskHooks(std::move(hooks));
  // Both factories ignore their argument and hand a new form to the caller, separate from the
  // accessors' instances.
  RegisterFormClass("TFrmJSZT_BJ", [](const std::string&) { return std::make_unique<TFrmJSZT_BJ>(); });
  RegisterFormClass("TFrmJSZT_BJXM", [](const std::string&) { return std::make_unique<TFrmJSZT_BJXM>(); });
}

void UnregisterAlarmForms() {
  TStatusTaskHooks hooks = GetStatusTaskHooks();
  // Only the hooks set by RegisterAlarmForms are cleared; the rest of the copy goes back as it
  // was.
  hooks.is_connected = nullptr;
  hooks.request_state = nullptr;
  hooks.state_of = nullptr;
  SetStatusTaskHooks(std::move(hooks));
  UnregisterFormClass("TFrmJSZT_BJ");
  UnregisterFormClass("TFrmJSZT_BJXM");
}

}  // namespace qa::app
