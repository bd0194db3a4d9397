/*
 * Lets the user pick, order and save grid columns as a named style, and delete such styles. Each
 * dialog gets its style index before it is shown and refills its style box or chosen list on every
 * show. In the style boxes an entry's position is the style's index in the document, while a
 * column entry carries its kind in the item's object pointer. Saving takes two stages: the nested
 * name dialog finds or adds the style, then the chooser writes its columns there and saves the
 * document. The chooser and the delete dialog are kept between runs, the name dialog is not.
 */
#include "app/GridFieldFrms.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "platform/Text.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/ListControls.h"
#include "platform/gfx/StdControls.h"

namespace qa::app {
namespace {

constexpr const char* kGridFieldCaption = "系统提示";

// The kind travels as a number inside the object pointer, which is not dereferenced here. Kind 0
// becomes a null pointer, so a null object means kind 0 and not a missing value.
void* GridFieldKindObject(int kind) { return reinterpret_cast<void*>(static_cast<intptr_t>(kind)); }
int GridFieldKindOf(void* object) { return static_cast<int>(reinterpret_cast<intptr_t>(object)); }

TButton& GridFieldButton(TWinControl& parent, const char* name, const char* caption, TRect r) {
  TButton& b = parent.Add<TButton>();
  b.SetName(name);
  b.SetCaption(caption);
  b.SetBoundsRect(r);
  return b;
}

// Names stay in document order, because the style dialogs use the box position as the style index.
// A null document gives an empty list.
std::vector<std::string> GridFieldStyleNames(const TXMLGridStyleDataSet* doc) {
  std::vector<std::string> names;
  if (doc == nullptr) return names;
  for (int i = 0; i < doc->StyleCount(); ++i) names.push_back(doc->GetStyle(i).Name());
  return names;
}

// Looked up at each call and not stored, so a dialog built without a document follows whatever
// ProcessGridStyles returns at that moment. The result can still be null, which the callers check.
TXMLGridStyleDataSet* GridFieldDocOr(TXMLGridStyleDataSet* doc) { return doc != nullptr ? doc : ProcessGridStyles(); }

}  // namespace

std::string SystemGridStyleText(const std::string& name) { return "[" + name + "]为系统风格，不能更改或删除!"; }

// ---- TGridStyleFrm ------------------------------------------------------------------------

TGridStyleFrm::TGridStyleFrm(TScreen* screen, TXMLGridStyleDataSet* doc) : TForm(screen), doc_(doc) {
  SetName("GridStyleFrm");
  SetCaption("版面保存");
  SetBorderStyle(TFormBorderStyle::kDialog);
  SetPosition(TPosition::kScreenCenter);
  SetClientSize(260, 110);
  TGroupBox& group = Add<TGroupBox>();
  group.SetCaption("版面保存");
  group.SetBounds(8, 8, 244, 56);
  styles_ = &group.Add<TComboBox>();
  styles_->SetName("cbGridStyle");
  styles_->SetBounds(12, 22, 220, 21);
  TButton& save = GridFieldButton(*this, "btnSave", "保存", {90, 74, 160, 100});
  save.SetDefault(true);
  // The button has no modal result of its own, so a refused name leaves the dialog open for
  // another try.
  save.SetOnClick([this](TControl&) {
    if (SaveName()) SetModalResult(kMrOk);
  });
  TButton& quit = GridFieldButton(*this, "btnQuit", "退出", {172, 74, 242, 100});
  quit.SetCancel(true);
  quit.SetModalResult(kMrCancel);
}

void TGridStyleFrm::DoShow() {
  styles_->SetItems(GridFieldStyleNames(GridFieldDocOr(doc_)));
  // An index outside the refilled list, such as 3 when three styles exist, leaves nothing
  // selected.
  styles_->SetItemIndex(index_ >= 0 && index_ < styles_->Items().Count() ? index_ : -1);
  TForm::DoShow();
}

// Settles which style is meant and leaves its position in index_. A name already in use is taken
// without a question; a new style is only added to the document in memory, and SaveLayout then
// fills it and saves.
bool TGridStyleFrm::SaveName() {
  TXMLGridStyleDataSet* doc = GridFieldDocOr(doc_);
  const std::string name(Trim(styles_->Text()));
  if (name.empty() || doc == nullptr) return false;
  if (TXMLGridStyleDataSet::IsSystemStyleName(name)) {
    MessageBox(SystemGridStyleText(name), kGridFieldCaption, kMbOk);
    return false;
  }
  const int found = doc->IndexOfStyle(name);
  if (found >= 0) {
    index_ = found;
  } else {
    doc->AddStyle().SetName(name);
    index_ = doc->StyleCount() - 1;
  }
  return true;
}

// ---- TGridFieldFrm ------------------------------------------------------------------------

TGridFieldFrm::TGridFieldFrm(TScreen* screen, TXMLGridStyleDataSet* doc) : TForm(screen), doc_(doc) {
  SetName("GridFieldFrm");
  SetCaption("字段设置");
  SetBorderStyle(TFormBorderStyle::kDialog);
  SetPosition(TPosition::kScreenCenter);
  SetClientSize(470, 380);
  TGroupBox& left = Add<TGroupBox>();
  left.SetCaption("待选字段");
  left.SetBounds(8, 8, 180, 364);
  fields_ = &left.Add<TListBox>();
  fields_->SetName("lbField");
  fields_->SetBounds(8, 20, 164, 336);
  fields_->SetMultiSelect(true);
  fields_->SetOnDblClick([this](TControl&) { AddSelected(); });
  TGroupBox& right = Add<TGroupBox>();
  right.SetCaption("已选字段");
  right.SetBounds(282, 8, 180, 364);
  chosen_ = &right.Add<TListBox>();
  chosen_->SetName("lbSelect");
  chosen_->SetBounds(8, 20, 164, 336);
  chosen_->SetMultiSelect(true);
  chosen_->SetOnDblClick([this](TControl&) { DeleteSelected(); });

  struct Button {
    const char* name;
    const char* caption;
    void (TGridFieldFrm::*act)();
  };
  const Button buttons[] = {{"btnAdd", "添加选中", &TGridFieldFrm::AddSelected},
                            {"btnAddAll", "添加全部", &TGridFieldFrm::AddAll},
                            {"btnDel", "删除选中", &TGridFieldFrm::DeleteSelected},
                            {"btnDelAll", "删除全部", &TGridFieldFrm::DeleteAll},
                            {"btnPrev", "上    移", &TGridFieldFrm::MoveUp},
                            {"btnNext", "下    移", &TGridFieldFrm::MoveDown},
                            {"btnDef", "缺    省", &TGridFieldFrm::LoadChosen},
                            {"btnSave", "保存方案", &TGridFieldFrm::SaveLayout}};
  int top = 28;
  for (const Button& b : buttons) {
    // The member pointer is copied into the handler, since the table is a local that ends with the
    // constructor.
    GridFieldButton(*this, b.name, b.caption, {196, top, 274, top + 26}).SetOnClick([this, act = b.act](TControl&) {
      (this->*act)();
    });
    top += 36;
  }
  TButton& close = GridFieldButton(*this, "btnClose", "关    闭", {196, top, 274, top + 26});
  close.SetCancel(true);
  close.SetModalResult(kMrCancel);

  // The offered columns are filled once, here, and not on each show. Where two kinds share a
  // caption only the first is listed, because AddField also tells entries apart by their text.
  for (int k = 0; k < kGridColumnKinds; ++k) {
    if (!IsGridColumnInStyle(0, k)) continue;
    const std::string name(GridColumnCaption(k));
    if (fields_->Items().IndexOf(name) < 0) fields_->AddItem(name, GridFieldKindObject(k));
  }
}

TGridFieldFrm::~TGridFieldFrm() = default;

TXMLGridStyleDataSet* TGridFieldFrm::Doc() const { return GridFieldDocOr(doc_); }

int TGridFieldFrm::ChosenKind(int i) const { return GridFieldKindOf(chosen_->Items().Object(i)); }

void TGridFieldFrm::DoShow() {
  LoadChosen();
  TForm::DoShow();
}

// Clears the list first, so unsaved changes are dropped. Without a document or any style it falls
// back to all offered columns; an index outside the styles leaves the list empty; otherwise the
// style's visible records are listed by DataColIndex.
void TGridFieldFrm::LoadChosen() {
  chosen_->Clear();
  TXMLGridStyleDataSet* doc = Doc();
  if (doc == nullptr || doc->StyleCount() == 0) {
    AddAll();
    return;
  }
  if (index_ < 0 || index_ >= doc->StyleCount()) return;
  TGridHeadRecords shown;
  for (const TGridHeadRecord& r : doc->GetStyle(index_).GetRecords()) {
    if (r.Visable) shown.push_back(r);
  }
  // Stable, so records with the same DataColIndex keep their order from the style.
  std::stable_sort(shown.begin(), shown.end(),
                   [](const TGridHeadRecord& a, const TGridHeadRecord& b) { return a.DataColIndex < b.DataColIndex; });
  for (const TGridHeadRecord& r : shown) chosen_->AddItem(r.Name, GridFieldKindObject(r.ColIndex));
}

// A name already chosen keeps its place and is not added twice. The object is copied with the
// text, so that ChosenKind works on the new entry.
void TGridFieldFrm::AddField(int i) {
  const std::string& name = fields_->Items()[i];
  if (chosen_->Items().IndexOf(name) >= 0) return;
  chosen_->AddItem(name, fields_->Items().Object(i));
}

void TGridFieldFrm::AddSelected() {
  for (int i = 0; i < fields_->Items().Count(); ++i) {
    if (fields_->Selected(i)) AddField(i);
  }
}

void TGridFieldFrm::AddAll() {
  for (int i = 0; i < fields_->Items().Count(); ++i) AddField(i);
}

void TGridFieldFrm::DeleteSelected() {
  // Runs from the end because a deletion shifts the later entries: going forward, deleting entry 2
  // would move entry 3 into its place and skip it. Fixed columns stay even when selected.
  for (int i = chosen_->Items().Count() - 1; i >= 0; --i) {
    if (chosen_->Selected(i) && !IsFixedGridColumn(ChosenKind(i))) chosen_->DeleteItem(i);
  }
}

void TGridFieldFrm::DeleteAll() {
  for (int i = chosen_->Items().Count() - 1; i >= 0; --i) {
    if (!IsFixedGridColumn(ChosenKind(i))) chosen_->DeleteItem(i);
  }
}

namespace {

// Swaps entries a and b of the list with their selection states.
void GridFieldSwap(TListBox& list, int a, int b) {
  // a and b must be neighbours. With a = 4 and b = 3 the insert pushes the old entry 3 to 4; with
  // b = 5 the delete has already pulled the old entry 5 to 4. Text and object are read first, as
  // the delete removes them from the list.
  const bool sel_a = list.Selected(a), sel_b = list.Selected(b);
  const std::string text_a = list.Items()[a];
  void* object_a = list.Items().Object(a);
  list.DeleteItem(a);
  list.InsertItem(b, text_a, object_a);
  list.SetSelected(a, sel_b);
  list.SetSelected(b, sel_a);
}

}  // namespace

void TGridFieldFrm::MoveUp() {
  const int n = chosen_->Items().Count();
  // The lowest move is from 4 to 3, so positions 0 to 2 stay put and fewer than five entries leave
  // nothing to do. The loop counts up, so an entry moved to i - 1 lies behind it and is not
  // carried further.
  if (n < 5) return;
  for (int i = 4; i < n; ++i) {
    if (chosen_->Selected(i)) GridFieldSwap(*chosen_, i, i - 1);
  }
}

void TGridFieldFrm::MoveDown() {
  const int n = chosen_->Items().Count();
  // Counts down for the same reason as MoveUp counts up: an entry moved to i + 1 is not met again.
  // The last entry has no place below it and is left alone.
  for (int i = n - 1; i >= 3; --i) {
    if (chosen_->Selected(i) && i < n - 1) GridFieldSwap(*chosen_, i, i + 1);
  }
}

TGridHeadRecords TGridFieldFrm::ChosenRecords() const {
  TGridHeadRecords records;
  InitGridHeadRecords(records);
  for (int i = 0; i < chosen_->Items().Count(); ++i) {
    const int k = ChosenKind(i);
    if (k < 0 || k >= static_cast<int>(records.size())) continue;
    // The slot is the kind and the order is the list position: kind 12 at position 4 fills
    // records[12] with order 4. The width is the kind's default and is not taken from the style
    // being replaced.
    records[static_cast<size_t>(k)] = {chosen_->Items()[i], k, i, GetDefaultColumnWidth(k), true};
  }
  return records;
}

// Cancel in the name dialog returns before anything is written and leaves this form open. After
// OK, index_ may point to another style than before, and the chosen columns go into that one.
void TGridFieldFrm::SaveLayout() {
  TGridStyleFrm names(Screen(), doc_);
  names.SetStyleIndex(index_);
  if (names.ShowModal() != kMrOk) return;
  index_ = names.StyleIndex();
  TXMLGridStyleDataSet* doc = Doc();
  if (doc != nullptr && doc->StyleCount() > 0 && index_ >= 0 && index_ < doc->StyleCount()) {
    doc->GetStyle(index_).SetRecords(ChosenRecords());
    (void)doc->Save();
  }
  SetModalResult(kMrOk);
}

// ---- TGridStyleDeleteFrm ------------------------------------------------------------------

TGridStyleDeleteFrm::TGridStyleDeleteFrm(TScreen* screen, TXMLGridStyleDataSet* doc) : TForm(screen), doc_(doc) {
  SetName("GridStyleDeleteFrm");
  SetCaption("版面删除");
  SetBorderStyle(TFormBorderStyle::kDialog);
  SetPosition(TPosition::kScreenCenter);
  SetClientSize(260, 110);
  TGroupBox& group = Add<TGroupBox>();
  group.SetCaption("版面删除");
  group.SetBounds(8, 8, 244, 56);
  styles_ = &group.Add<TComboBox>();
  styles_->SetName("cbGridStyle");
  styles_->SetStyle(TComboBoxStyle::kDropDownList);
  styles_->SetBounds(12, 22, 220, 21);
  GridFieldButton(*this, "btnDel", "删除", {90, 74, 160, 100}).SetOnClick([this](TControl&) { DeleteChosen(); });
  TButton& quit = GridFieldButton(*this, "btnQuit", "退出", {172, 74, 242, 100});
  quit.SetCancel(true);
  quit.SetModalResult(kMrCancel);
}

void TGridStyleDeleteFrm::DoShow() {
  styles_->SetItems(GridFieldStyleNames(GridFieldDocOr(doc_)));
  styles_->SetItemIndex(index_ >= 0 && index_ < styles_->Items().Count() ? index_ : -1);
  TForm::DoShow();
}

void TGridStyleDeleteFrm::DeleteChosen() {
  const int pos = styles_->ItemIndex();
  if (pos < 0 || pos >= styles_->Items().Count()) return;
  const std::string name(Trim(styles_->Items()[pos]));
  if (TXMLGridStyleDataSet::IsSystemStyleName(name)) {
    MessageBox(SystemGridStyleText(name), kGridFieldCaption, kMbOk);
    return;
  }
  if (MessageBox("是否删除[" + name + "]风格", kGridFieldCaption, kMbYesNo | kMbIconInformation) != kIdYes) return;
  TXMLGridStyleDataSet* doc = GridFieldDocOr(doc_);
  // The box was filled when the dialog opened, so the name is compared before deleting: if
  // position and document no longer agree, no other style is removed.
  if (doc != nullptr && pos < doc->StyleCount() && doc->GetStyle(pos).Name() == name) {
    doc->DeleteStyle(pos);
    (void)doc->Save();
  }
  std::vector<std::string> names;
  for (int i = 0; i < styles_->Items().Count(); ++i) {
    if (i != pos) names.push_back(styles_->Items()[i]);
  }
  styles_->SetItems(names);
  // The entry before the deleted one is selected: deleting 2 selects 1, deleting 0 selects the new
  // entry 0, and an emptied list gives -1.
  const int selected = names.empty() ? -1 : std::max(pos - 1, 0);
  styles_->SetItemIndex(selected);
  index_ = selected;
}

// ---- the kept instances -------------------------------------------------------------------

namespace {

std::unique_ptr<TGridFieldFrm>& GridFieldFrmSlot() {
  static std::unique_ptr<TGridFieldFrm> frm;
  return frm;
}

std::unique_ptr<TGridStyleDeleteFrm>& GridStyleDeleteFrmSlot() {
  static std::unique_ptr<TGridStyleDeleteFrm> frm;
  return frm;
}

}  // namespace

bool RunGridFieldDialog(int& style_index) {
  auto& frm = GridFieldFrmSlot();
  if (!frm) frm = std::make_unique<TGridFieldFrm>();
  // The kept form still holds the index of its previous run, so it is set anew each time; the
  // caller's value changes only on OK.
  frm->SetStyleIndex(style_index);
  if (frm->ShowModal() != kMrOk) return false;
  style_index = frm->StyleIndex();
  return true;
}

int RunGridStyleDeleteDialog(int style_index) {
  auto& frm = GridStyleDeleteFrmSlot();
  if (!frm) frm = std::make_unique<TGridStyleDeleteFrm>();
  frm->SetStyleIndex(style_index);
  (void)frm->ShowModal();
  // The modal result is ignored because deletions are saved as they happen and the quit button
  // reports Cancel; the index is the only outcome.
  return frm->StyleIndex();
}

void FreeGridFieldDialogs() {
  GridFieldFrmSlot().reset();
  GridStyleDeleteFrmSlot().reset();
}

}  // namespace qa::app
