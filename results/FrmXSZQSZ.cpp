/*
 * Edits a caller's list of period names through two list boxes that split the display periods
 * between shown and available. Every move takes names out of one box and rebuilds the other as the
 * complement, so canonical order returns without sorting. SetPeriods loads the boxes from the
 * bound list, and only btnOKClick writes it back. In that list, empty stands for all periods,
 * which is why an empty specific choice cannot be accepted.
 */
#include "results/FrmXSZQSZ.h"

#include <algorithm>

#include "platform/gfx/Buttons.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/ListControls.h"
#include "platform/gfx/StdControls.h"
#include "results/FrmJG_B.h"

namespace qa::results {
namespace {

std::vector<std::string> NamesOf(const TListBox& list) {
  std::vector<std::string> names;
  for (int i = 0; i < list.Items().Count(); ++i) names.push_back(list.Items()[i]);
  return names;
}

// Every display period not in `held`, in canonical order.
std::vector<std::string> PeriodsOutside(const std::vector<std::string>& held) {
  // Walking the canonical names rather than `held` fixes the order of the result; an empty `held`
  // gives the full list.
  std::vector<std::string> out;
  for (const std::string& name : DisplayPeriodNames()) {
    if (std::find(held.begin(), held.end(), name) == held.end()) out.push_back(name);
  }
  return out;
}

}  // namespace

TFrmXSZQSZ::TFrmXSZQSZ(TScreen* screen) : TForm(screen) {
  SetName("FrmXSZQSZ");
  SetCaption("显示周期设置");
  SetBorderStyle(TFormBorderStyle::kSingle);
  SetPosition(TPosition::kOwnerFormCenter);
  SetClientSize(351, 322);

  TGroupBox& group = Add<TGroupBox>();
  group.SetName("GroupBox1");
  group.SetCaption("设置");
  group.SetBounds(8, 4, 335, 272);
  rb_show_all_ = &group.Add<TRadioButton>();
  rb_show_all_->SetName("rbShowAll");
  rb_show_all_->SetCaption("显示全部周期");
  rb_show_all_->SetBounds(12, 18, 120, 18);
  rb_show_items_ = &group.Add<TRadioButton>();
  rb_show_items_->SetName("rbShowItems");
  rb_show_items_->SetCaption("显示指定周期");
  rb_show_items_->SetBounds(150, 18, 120, 18);
  rb_show_all_->SetChecked(true);

  auto label = [&group](const char* text, int left) {
    TLabel& l = group.Add<TLabel>();
    l.SetCaption(text);
    l.SetBounds(left, 42, 120, 16);
  };
  label("当前显示周期", 12);
  label("可选周期", 200);
  lst_show_items_ = &group.Add<TListBox>();
  lst_show_items_->SetName("lstShowItems");
  lst_show_items_->SetMultiSelect(true);
  lst_show_items_->SetBounds(12, 60, 122, 200);
  lst_show_items_->SetOnDblClick([this](TControl&) { btnDelClick(); });
  lst_items_ = &group.Add<TListBox>();
  lst_items_->SetName("lstItems");
  lst_items_->SetMultiSelect(true);
  lst_items_->SetBounds(200, 60, 122, 200);
  lst_items_->SetOnDblClick([this](TControl&) { btnAddClick(); });
  struct Move {
    const char* name;
    const char* caption;
    void (TFrmXSZQSZ::*run)();
  };
  const Move moves[] = {{"btnAdd", "<", &TFrmXSZQSZ::btnAddClick},
                        {"btnDel", ">", &TFrmXSZQSZ::btnDelClick},
                        {"btnAddAll", "<<", &TFrmXSZQSZ::btnAddAllClick},
                        {"btnDelAll", ">>", &TFrmXSZQSZ::btnDelAllClick}};
  // The four buttons step down by 34 from 90, so their tops are 90, 124, 158 and 192, and the last
  // ends at 216, beside the lists that span 60 to 260.
  int top = 90;
  for (const Move& m : moves) {
    TButton& b = group.Add<TButton>();
    b.SetName(m.name);
    b.SetCaption(m.caption);
    b.SetBounds(144, top, 46, 24);
    // The member pointer is copied into the handler, since `m` and the `moves` array are gone once
    // the constructor returns.
    b.SetOnClick([this, run = m.run](TControl&) { (this->*run)(); });
    top += 34;
  }
  TButton& ok = Add<TButton>();
  ok.SetName("btnOK");
  ok.SetCaption("确 定");
  ok.SetBounds(180, 286, 75, 25);
  ok.SetDefault(true);
  // No modal result is set on this button: btnOKClick sets it itself, so that it can refuse and
  // keep the dialog open.
  ok.SetOnClick([this](TControl&) { btnOKClick(); });
  TButton& cancel = Add<TButton>();
  cancel.SetName("btnCancel");
  cancel.SetCaption("取 消");
  cancel.SetBounds(264, 286, 75, 25);
  cancel.SetCancel(true);
  cancel.SetModalResult(kMrCancel);
}

void TFrmXSZQSZ::SetPeriods(std::vector<std::string>* periods) {
  periods_ = periods;
  // Null and empty both select the show-all state, with nothing on the left and all periods on the
  // right.
  if (periods_ != nullptr && !periods_->empty()) {
    rb_show_items_->SetChecked(true);
    lst_show_items_->SetItems(*periods_);
    lst_items_->SetItems(PeriodsOutside(*periods_));
  } else {
    rb_show_all_->SetChecked(true);
    lst_show_items_->Clear();
    lst_items_->SetItems(DisplayPeriodNames());
  }
}

std::vector<std::string> TFrmXSZQSZ::ShownNames() const { return NamesOf(*lst_show_items_); }
std::vector<std::string> TFrmXSZQSZ::ChoiceNames() const { return NamesOf(*lst_items_); }

void TFrmXSZQSZ::MoveSelected(TListBox& from, TListBox& to) {
  if (from.SelCount() == 0) return;
  // Deleting from the end keeps the indexes still to be visited valid.
  for (int i = from.Items().Count() - 1; i >= 0; --i) {
    if (from.Selected(i)) from.DeleteItem(i);
  }
  // With A, B, C as the periods and A shown, moving C leaves B in `from`, and `to` becomes A, C.
  to.SetItems(PeriodsOutside(NamesOf(from)));
}

void TFrmXSZQSZ::btnAddClick() { MoveSelected(*lst_items_, *lst_show_items_); }
void TFrmXSZQSZ::btnDelClick() { MoveSelected(*lst_show_items_, *lst_items_); }

void TFrmXSZQSZ::btnAddAllClick() {
  lst_items_->Clear();
  lst_show_items_->SetItems(DisplayPeriodNames());
}

void TFrmXSZQSZ::btnDelAllClick() {
  lst_show_items_->Clear();
  lst_items_->SetItems(DisplayPeriodNames());
}

void TFrmXSZQSZ::btnOKClick() {
  std::vector<std::string> chosen;
  // With show-all checked, `chosen` stays empty whatever the left box holds, and that empty list
  // is the stored form of all periods.
  if (!rb_show_all_->Checked()) {
    chosen = ShownNames();
    if (chosen.empty()) {
      (void)MessageBox("请选择一个显示的周期！", "提醒", kMbOk | kMbIconInformation);
      return;
    }
  }
  if (periods_ != nullptr) *periods_ = std::move(chosen);
  SetModalResult(kMrOk);
}

}  // namespace qa::results
