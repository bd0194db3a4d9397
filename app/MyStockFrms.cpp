/*
 * Builds and runs the dialogs that edit the my-stock list and the user blocks. Both editors derive
 * from one pick form: a candidate on the left goes through AddSelected to the right list, and the
 * hooks StockAdded and StockRemoving let the block editor mirror the change in copy_. The editors'
 * OkClicked writes the file or the store first and leaves the form open when that fails. The block
 * chooser and the batch dialog have no such final step and change the store or MyStocks() as soon
 * as the user confirms. List lines carry bare TStock pointers that these forms never delete, so
 * the stocks must outlive them.
 */
#include "app/MyStockFrms.h"

#include <algorithm>
#include <memory>

#include "app/Forms.h"
#include "app/MyStocks.h"
#include "app/UserBlocks.h"
#include "core/Log.h"
#include "core/Stock.h"
#include "core/StockCode.h"
#include "core/StockManager.h"
#include "platform/Loop.h"
#include "platform/gfx/Application.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Edits.h"
#include "platform/gfx/Event.h"
#include "platform/gfx/ListControls.h"
#include "platform/gfx/ListView.h"
#include "platform/gfx/StdControls.h"

namespace qa::app {
namespace {

// Without an application object the title is empty, so the message boxes below do not depend on
// one.
std::string MyStockFrmsTitle() {
  TApplication* app = TApplication::Current();
  return app != nullptr ? app->Title() : std::string();
}

// The forms keep plain pointers or references to the controls made this way and never delete them;
// the parent has them.
TButton& MyStockFrmsButton(TWinControl& parent, const char* caption, int x, int y, int w = 75) {
  TButton& b = parent.Add<TButton>();
  b.SetCaption(caption);
  b.SetBounds(x, y, w, 25);
  return b;
}

TLabel& MyStockFrmsLabel(TWinControl& parent, const char* caption, int x, int y, int w = 160) {
  TLabel& l = parent.Add<TLabel>();
  l.SetCaption(caption);
  l.SetBounds(x, y, w, 16);
  return l;
}

// An answer other than Yes, such as closing the box, counts as no.
bool MyStockFrmsAskDelete(const std::string& text) {
  return MessageBox(text, MyStockFrmsTitle(), kMbYesNo | kMbIconError) == kIdYes;
}

std::string MyStockFrmsDeleteText(const std::string& name) { return "你确实要删除“" + name + "”板块吗？"; }

}  // namespace

// Used for display only: look-ups and duplicate checks go by the stock behind a line, so this text
// may change without touching them.
std::string MyStockLine(const TStock& stock) {
  return DisplayCodeText(stock.CodeText(), true) + "  " + stock.Name();
}

// ---- the shared pick form ------------------------------------------------------------------

TStockPickFrm::TStockPickFrm(TScreen* screen, std::string caption, std::string right_caption) : TForm(screen) {
  SetCaption(std::move(caption));
  SetBorderStyle(TFormBorderStyle::kDialog);
  SetPosition(TPosition::kScreenCenter);
  SetClientSize(520, 400);

  MyStockFrmsLabel(*this, "股票代码：", 10, 12, 70);
  typed_ = &Add<TEdit>();
  typed_->SetBounds(80, 8, 120, 22);
  typed_->SetCharCase(TEditCharCase::kUpperCase);
  kind_ = &Add<TRadioGroup>();
  kind_->SetBounds(10, 34, 190, 44);
  kind_->SetColumns(2);
  kind_->SetItems({"代码检索", "全部股票"});
  kind_->SetItemIndex(0);
  left_ = &Add<TListBox>();
  left_->SetBounds(10, 84, 190, 270);
  right_label_ = &MyStockFrmsLabel(*this, "", 300, 12);
  right_label_->SetCaption(std::move(right_caption));
  right_ = &Add<TListBox>();
  right_->SetBounds(300, 34, 210, 320);

  add_ = &MyStockFrmsButton(*this, "添加", 212, 100);
  delete_ = &MyStockFrmsButton(*this, "删除", 212, 135);
  up_ = &MyStockFrmsButton(*this, "上移", 212, 190);
  down_ = &MyStockFrmsButton(*this, "下移", 212, 225);
  ok_ = &MyStockFrmsButton(*this, "确定", 330, 366);
  TButton& cancel = MyStockFrmsButton(*this, "取消", 420, 366);
  // Cancel closes through its modal result alone. OK gets none and goes through OkClicked instead,
  // so that a failed save can keep the form open.
  cancel.SetModalResult(kMrCancel);
  cancel.SetCancel(true);

  typed_->SetOnChange([this](TControl&) { TypedChanged(); });
  kind_->SetOnClick([this](TControl&) { SetMode(kind_->ItemIndex()); });
  // Enter adds from the typed field as well as from the left list, because TypedChanged has
  // already selected the first hit. The key is zeroed so that it counts as handled.
  auto enter_adds = [this](TControl&, uint16_t& key, TShiftState) {
    if (key == kVkReturn) {
      AddSelected();
      key = 0;
    }
  };
  typed_->SetOnKeyDown(enter_adds);
  left_->SetOnKeyDown(enter_adds);
  left_->SetOnDblClick([this](TControl&) { AddSelected(); });
  right_->SetOnDblClick([this](TControl&) { DeleteSelected(); });
  add_->SetOnClick([this](TControl&) { AddSelected(); });
  delete_->SetOnClick([this](TControl&) { DeleteSelected(); });
  up_->SetOnClick([this](TControl&) { MoveSelected(-1); });
  down_->SetOnClick([this](TControl&) { MoveSelected(1); });
  ok_->SetOnClick([this](TControl&) { OkClicked(); });
}

// Reads the pointers back from the list items, so the result follows any moves made with the up
// and down buttons. The caller gets a copy of the pointers, not the stocks.
std::vector<TStock*> TStockPickFrm::RightStocks() const {
  std::vector<TStock*> out;
  for (int i = 0; i < right_->Items().Count(); ++i) out.push_back(static_cast<TStock*>(right_->Items().Object(i)));
  return out;
}

void TStockPickFrm::ResetTyping() {
  SetMode(0);
  typed_->SetText("");
  (void)typed_->SetFocus();
}

void TStockPickFrm::SetMode(int index) {
  // Written only when it differs, since the radio group's own click handler calls this method.
  if (kind_->ItemIndex() != index) kind_->SetItemIndex(index);
  typed_->SetText("");
  left_->Clear();
  // Mode 1 lists the stocks the manager holds, passing over empty slots. Mode 0 adds nothing here;
  // its lines come from TypedChanged.
  if (index == 1) {
    const TStockManager& manager = GetStockManager();
    for (int i = 0; i < manager.Count(); ++i) {
      if (TStock* s = manager.Items(i)) left_->AddItem(MyStockLine(*s), s);
    }
  }
}

void TStockPickFrm::TypedChanged() {
  // While all stocks are listed, typing must not replace them with the wizard's hits.
  if (kind_->ItemIndex() != 0) return;
  FillKeyboardWizard(wizard_, typed_->Text(), true);
  left_->Clear();
  for (const TWizardLine& line : wizard_.View()) left_->AddItem(line.text, line.stock);
  // Selecting the first hit lets Enter add it straight away, as AddSelected does nothing without a
  // selection.
  if (left_->Items().Count() > 0) left_->SetItemIndex(0);
}

// Compares code texts rather than pointers, so two stock objects with the same code count as one
// line.
bool TStockPickFrm::RightHasCode(const TStock& stock) const {
  for (int i = 0; i < right_->Items().Count(); ++i) {
    const auto* s = static_cast<const TStock*>(right_->Items().Object(i));
    if (s != nullptr && s->CodeText() == stock.CodeText()) return true;
  }
  return false;
}

// Does not look for duplicates and does not call StockAdded. That suits filling the list from
// stored data, where the working copy already has the entry; a user's addition must go through
// AddSelected.
void TStockPickFrm::AppendRight(TStock& stock) { right_->AddItem(MyStockLine(stock), &stock); }

void TStockPickFrm::AddSelected() {
  const int i = left_->ItemIndex();
  if (i < 0 || i >= left_->Items().Count()) return;
  auto* stock = static_cast<TStock*>(left_->Items().Object(i));
  // A line may carry no stock, and a stock already on the right is left where it is, so StockAdded
  // is called only for a real addition.
  if (stock == nullptr || RightHasCode(*stock)) return;
  AppendRight(*stock);
  StockAdded(*stock);
}

void TStockPickFrm::DeleteSelected() {
  const int i = right_->ItemIndex();
  if (i < 0 || i >= right_->Items().Count()) return;
  // Must come before the line is deleted: the block editor looks up the stock by this index, and
  // afterwards the index would name the next line or none.
  StockRemoving(i);
  right_->DeleteItem(i);
  // Keeps a selection so that repeated deletes work down the list. Deleting index 2 of 3 lines
  // leaves 2, and min(2, 1) selects the new last line.
  if (right_->Items().Count() > 0) right_->SetItemIndex(std::min(i, right_->Items().Count() - 1));
}

void TStockPickFrm::MoveSelected(int delta) {
  const int i = right_->ItemIndex();
  const int j = i + delta;
  // Both ends are checked, because with nothing selected i is -1 and moving down would give j = 0,
  // which looks valid. The first line moving up gives j = -1 and stops here too.
  if (i < 0 || j < 0 || j >= right_->Items().Count()) return;
  // Text and stock are copied out before the line goes. With lines A, B, C and B moving down, i is
  // 1 and j is 2: the delete leaves A, C and the insert at 2 gives A, C, B. So j needs no
  // correction in either direction.
  const std::string text = right_->Items()[i];
  void* object = right_->Items().Object(i);
  right_->DeleteItem(i);
  right_->InsertItem(j, text, object);
  right_->SetItemIndex(j);
}

// ---- TSetMyStockFrm -----------------------------------------------------------------------

TSetMyStockFrm::TSetMyStockFrm(TScreen* screen) : TStockPickFrm(screen, "设定自选股", "当前自选股：") {
  // Filled when shown, not when made, so the form starts from MyStocks() as it stands at that
  // moment and drops edits left from an earlier showing.
  SetOnShow([this](TControl&) {
    yMyStockList().Clear();
    for (TStock* s : MyStocks()) {
      if (s != nullptr) AppendRight(*s);
    }
    ResetTyping();
  });
}

void TSetMyStockFrm::OkClicked() {
  std::vector<TStock*> list = RightStocks();
  if (!SaveMyStocks(list)) {
    // The old file is whole; the list in memory keeps matching it.
    (void)MessageBox(std::string(kMyStockFile) + " 不能保存", MyStockFrmsTitle(), kMbOk | kMbIconError);
    return;
  }
  // Replaced only after the file was written, so memory and file agree on both paths. The list is
  // moved from, so it must not be used after this line.
  MyStocks() = std::move(list);
  SetModalResult(kMrOk);
}

// ---- TMyStockKindFrm ----------------------------------------------------------------------

TMyStockKindFrm::TMyStockKindFrm(TUserBlockStore* store, TScreen* screen)
    : TStockPickFrm(screen, "自定义板块", ""), store_(store) {
  // Taken once, here. Edits change copy_ alone until OkClicked, and showing the same form again
  // goes on from the edited copy. Without a store the copy starts empty.
  if (store_ != nullptr) copy_ = store_->Entries();
  MyStockFrmsLabel(*this, "自定义板块：", 10, 372, 80);
  blocks_ = &Add<TComboBox>();
  blocks_->SetStyle(TComboBoxStyle::kDropDownList);
  blocks_->SetBounds(90, 368, 110, 22);
  right_label_->SetCaption("板块股票：");
  add_kind_ = &MyStockFrmsButton(*this, "添加板块", 212, 280);
  modify_kind_ = &MyStockFrmsButton(*this, "修改板块", 212, 310);
  delete_kind_ = &MyStockFrmsButton(*this, "删除板块", 212, 340);
  blocks_->SetOnSelect([this](TControl&) { RebuildRight(); });
  add_kind_->SetOnClick([this](TControl&) { AddKindClicked(); });
  modify_kind_->SetOnClick([this](TControl&) { ModifyKindClicked(); });
  delete_kind_->SetOnClick([this](TControl&) { DeleteKindClicked(); });
  // The order matters: the names must be in the combo and one chosen before RebuildRight, which
  // filters copy_ by the chosen name.
  SetOnShow([this](TControl&) {
    blocks_->SetItems(UserBlockNames(copy_));
    if (blocks_->Items().Count() > 0) blocks_->SetItemIndex(0);
    RebuildRight();
    ResetTyping();
    UpdateEnabled();
  });
  // The idle handler captures this, so its id is kept for the destructor. Without a message loop
  // the id stays -1 and only the direct calls to UpdateEnabled remain.
  if (MessageLoop* loop = MessageLoop::Current()) idle_id_ = loop->AddIdleHandler([this] { UpdateEnabled(); });
}

// The handler must go before the form does, or the loop would call UpdateEnabled on a destroyed
// object. An id below 0 means none was added.
TMyStockKindFrm::~TMyStockKindFrm() {
  if (MessageLoop* loop = MessageLoop::Current(); loop != nullptr && idle_id_ >= 0) loop->RemoveIdleHandler(idle_id_);
}

// The combo's text is itself the key that is matched against levels[0] of the entries; there is no
// separate id for a block.
std::string TMyStockKindFrm::ChosenBlock() const { return blocks_->Text(); }

// Picks the block, adding its name to the combo when it is new, and rebuilds the right list
// directly instead of relying on the combo's select event.
void TMyStockKindFrm::ChooseBlock(const std::string& name) {
  int i = blocks_->Items().IndexOf(name);
  if (i < 0) i = blocks_->AddItem(name);
  blocks_->SetItemIndex(i);
  RebuildRight();
}

// Derives the right list afresh from copy_, so copy_ is what counts and the list is just a view of
// the chosen block.
void TMyStockKindFrm::RebuildRight() {
  yMyStockList().Clear();
  const std::string block = ChosenBlock();
  if (!block.empty()) {
    const TStockManager& manager = GetStockManager();
    for (const TStockKindInfo& e : copy_) {
      if (e.levels[0] != block) continue;
      // An entry whose code the manager does not know gets no line, but it stays in copy_ and is
      // handed back on OK with the others.
      if (TStock* s = manager.FindStockByCode(e.code)) AppendRight(*s);
    }
  }
  UpdateEnabled();
}

// Picking stocks needs a block to put them in, so without a chosen name the stock controls and the
// modify and delete buttons are off. Adding a block stays possible, which is the way out of that
// state.
void TMyStockKindFrm::UpdateEnabled() {
  const bool on = !ChosenBlock().empty();
  for (TControl* c : std::initializer_list<TControl*>{&yStock(), &yAllStockList(), &yMyStockList(), &UpButton(),
                                                      &DownButton(), &AddButton(), &DeleteButton(), modify_kind_,
                                                      delete_kind_}) {
    // Runs on idle again and again, so a control is touched only when its state really changes.
    if (c->Enabled() != on) c->SetEnabled(on);
  }
}

// Files the stock under the chosen block. The name is not checked here; UpdateEnabled keeps the
// adding controls off while no block is chosen.
void TMyStockKindFrm::StockAdded(TStock& stock) {
  TStockKindInfo e;
  e.levels[0] = ChosenBlock();
  e.code = stock.CodeText();
  copy_.push_back(std::move(e));
}

void TMyStockKindFrm::StockRemoving(int index) {
  const auto* s = static_cast<const TStock*>(yMyStockList().Items().Object(index));
  if (s == nullptr) return;
  const std::string block = ChosenBlock();
  // Removes each entry of this block with that code, so duplicates go together, while the same
  // stock in other blocks stays.
  std::erase_if(copy_, [&](const TStockKindInfo& e) { return e.levels[0] == block && e.code == s->CodeText(); });
}

void TMyStockKindFrm::AddKindClicked() {
  TAddStockKindFrm ask(Screen());
  if (ask.ShowModal() != kMrOk) return;
  // A new block gets no entry in copy_ until a stock is added to it; up to then its name lives in
  // the combo alone.
  ChooseBlock(ask.yStockKindName().Text());
}

void TMyStockKindFrm::ModifyKindClicked() {
  // Kept from before the dialog, since both the entries and the combo items are matched against
  // the old name below.
  const std::string old_name = ChosenBlock();
  if (old_name.empty()) return;
  TModifyKindNameFrm ask(Screen());
  ask.yOldStockKindName().SetText(old_name);
  if (ask.ShowModal() != kMrOk) return;
  const std::string new_name = ask.yNewStockKindName().Text();
  for (TStockKindInfo& e : copy_) {
    if (e.levels[0] == old_name) e.levels[0] = new_name;
  }
  // The combo item takes the new name; an existing name merges the two.
  std::vector<std::string> names;
  // Keeps the order and drops a name that is already there. With A, B, C and A renamed to C, the
  // loop collects C, then B, then skips the old C, giving C, B; the entries of both blocks now
  // share the name C.
  for (int i = 0; i < blocks_->Items().Count(); ++i) {
    std::string n = blocks_->Items()[i] == old_name ? new_name : blocks_->Items()[i];
    if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(std::move(n));
  }
  blocks_->SetItems(names);
  // Needed because the items were replaced: it selects the new name again and shows the stocks,
  // which after a merge come from both blocks.
  ChooseBlock(new_name);
}

void TMyStockKindFrm::DeleteKindClicked() {
  const std::string name = ChosenBlock();
  if (name.empty() || !MyStockFrmsAskDelete(MyStockFrmsDeleteText(name))) return;
  // Read before SetItems replaces the items, as the old position decides what is selected next.
  // Deleting the last of three blocks gives min(2, 1) = 1, the block before it; deleting the first
  // gives 0, the one that followed.
  const int pos = blocks_->ItemIndex();
  std::erase_if(copy_, [&](const TStockKindInfo& e) { return e.levels[0] == name; });
  std::vector<std::string> names;
  for (int i = 0; i < blocks_->Items().Count(); ++i) {
    if (blocks_->Items()[i] != name) names.push_back(blocks_->Items()[i]);
  }
  blocks_->SetItems(names);
  if (!names.empty()) blocks_->SetItemIndex(std::min<int>(pos, static_cast<int>(names.size()) - 1));
  RebuildRight();
}

void TMyStockKindFrm::OkClicked() {
  // The whole working copy is handed over in one call. If the store refuses, copy_ is untouched
  // and the form stays open, so the user can try again. Without a store there is nothing to hand
  // back and the form just closes with OK.
  if (store_ != nullptr && !store_->ReplaceEntries(copy_)) {
    (void)MessageBox("MyKS.dat 不能保存", MyStockFrmsTitle(), kMbOk | kMbIconError);
    return;
  }
  SetModalResult(kMrOk);
}

// ---- the name dialogs ---------------------------------------------------------------------

namespace {

// Size and look shared by the two name dialogs, whose button row at y = 90 is laid out for this
// height of 130.
void MyStockFrmsNameDialog(TForm& form, const char* caption) {
  form.SetCaption(caption);
  form.SetBorderStyle(TFormBorderStyle::kDialog);
  form.SetPosition(TPosition::kScreenCenter);
  form.SetClientSize(300, 130);
}

// "确定" and "取消" of a name dialog: Enter in the name presses "确定",
// Esc "取消". Returns "确定".
TButton& MyStockFrmsNameButtons(TForm& form) {
  TButton& ok = MyStockFrmsButton(form, "确定", 110, 90);
  ok.SetDefault(true);
  TButton& cancel = MyStockFrmsButton(form, "取消", 200, 90);
  cancel.SetModalResult(kMrCancel);
  cancel.SetCancel(true);
  return ok;
}

// Reports an empty name and puts the focus back in the field. Callers set the modal result only on
// true, so the dialog stays open until a name is given or it is cancelled.
bool MyStockFrmsNameGiven(TEdit& edit) {
  if (!edit.Text().empty()) return true;
  (void)MessageBox("请输入股票板块名称！", MyStockFrmsTitle(), kMbOk | kMbIconError);
  (void)edit.SetFocus();
  return false;
}

}  // namespace

TAddStockKindFrm::TAddStockKindFrm(TScreen* screen) : TForm(screen) {
  MyStockFrmsNameDialog(*this, "添加自定义板块");
  MyStockFrmsLabel(*this, "板块名称：", 16, 30, 80);
  name_ = &Add<TEdit>();
  name_->SetBounds(96, 26, 180, 22);
  MyStockFrmsNameButtons(*this).SetOnClick([this](TControl&) { OkClicked(); });
  SetOnShow([this](TControl&) { (void)name_->SetFocus(); });
}

void TAddStockKindFrm::OkClicked() {
  if (MyStockFrmsNameGiven(*name_)) SetModalResult(kMrOk);
}

TModifyKindNameFrm::TModifyKindNameFrm(TScreen* screen) : TForm(screen) {
  MyStockFrmsNameDialog(*this, "修改板块名称");
  MyStockFrmsLabel(*this, "原板块名称：", 16, 18, 80);
  old_ = &Add<TEdit>();
  old_->SetBounds(96, 14, 180, 22);
  // Shows the old name for reference only; ModifyKindClicked fills it and reads back just the new
  // one.
  old_->SetReadOnly(true);
  MyStockFrmsLabel(*this, "新板块名称：", 16, 50, 80);
  name_ = &Add<TEdit>();
  name_->SetBounds(96, 46, 180, 22);
  MyStockFrmsNameButtons(*this).SetOnClick([this](TControl&) { OkClicked(); });
  SetOnShow([this](TControl&) { (void)name_->SetFocus(); });
}

void TModifyKindNameFrm::OkClicked() {
  if (MyStockFrmsNameGiven(*name_)) SetModalResult(kMrOk);
}

// ---- TAddStockToMyKindFrm -----------------------------------------------------------------

TAddStockToMyKindFrm::TAddStockToMyKindFrm(TUserBlockStore* store, TScreen* screen) : TForm(screen), store_(store) {
  SetCaption("自定义板块选择");
  SetBorderStyle(TFormBorderStyle::kDialog);
  SetPosition(TPosition::kScreenCenter);
  SetClientSize(300, 360);
  MyStockFrmsLabel(*this, "双击加入自定义板块", 10, 8, 200);
  list_ = &Add<TListBox>();
  list_->SetBounds(10, 28, 180, 250);
  // Several rows can be selected for deleting, so the selected rows and ItemIndex() are separate
  // things here, and the methods below set both.
  list_->SetMultiSelect(true);
  TLabel& hint = Add<TLabel>();
  hint.SetCaption("说明：\r\n   可以按住Ctrl或Shift键不放，用鼠标选择多项，或直接用鼠标拖拽选择多项。");
  hint.SetWordWrap(true);
  hint.SetBounds(10, 284, 280, 40);
  MyStockFrmsButton(*this, "新建板块", 205, 28).SetOnClick([this](TControl&) { NewKindClicked(); });
  MyStockFrmsButton(*this, "删除板块", 205, 63).SetOnClick([this](TControl&) { DeleteKindClicked(); });
  MyStockFrmsButton(*this, "取消", 205, 253).SetModalResult(kMrCancel);
  list_->SetOnDblClick([this](TControl&) { ListDblClick(); });
  SetOnShow([this](TControl&) {
    // Read from the store at each showing, so a name that was created but never given a stock is
    // not carried over by the list.
    list_->SetItems(store_ != nullptr ? UserBlockNames(store_->Entries()) : std::vector<std::string>{});
  });
}

// The sole place that sets result_ and closes with OK; the form has no OK button. With several
// rows selected, the one at ItemIndex() is taken.
void TAddStockToMyKindFrm::ListDblClick() {
  const int i = list_->ItemIndex();
  if (i < 0 || i >= list_->Items().Count()) return;
  result_ = list_->Items()[i];
  SetModalResult(kMrOk);
}

// Changes the list only. The store first hears of the new name when codes are added under it, so
// the user still has to double-click the row.
void TAddStockToMyKindFrm::NewKindClicked() {
  TAddStockKindFrm ask(Screen());
  if (ask.ShowModal() != kMrOk) return;
  const std::string name = ask.yStockKindName().Text();
  int i = list_->Items().IndexOf(name);
  if (i < 0) i = list_->AddItem(name);
  // Leaves exactly one row selected, the new or already existing name, so an earlier multiple
  // selection cannot be deleted along with it.
  for (int k = 0; k < list_->Items().Count(); ++k) list_->SetSelected(k, k == i);
  list_->SetItemIndex(i);
}

void TAddStockToMyKindFrm::DeleteKindClicked() {
  std::vector<int> chosen;
  for (int i = 0; i < list_->Items().Count(); ++i) {
    if (list_->Selected(i)) chosen.push_back(i);
  }
  // Falls back on the row with the focus when no row is marked as selected.
  if (chosen.empty() && list_->ItemIndex() >= 0) chosen.push_back(list_->ItemIndex());
  if (chosen.empty()) return;
  const std::string text =
      chosen.size() <= 1 ? MyStockFrmsDeleteText(list_->Items()[chosen[0]]) : std::string("你确实要删除这些板块吗？");
  if (!MyStockFrmsAskDelete(text)) return;
  // Removed from the end, so the last one removed is the first chosen.
  const int last_removed = chosen.front();
  // Going backwards keeps the smaller indexes in chosen valid. With 1 and 3 chosen, removing 1
  // first would shift the row meant by 3 down to 2.
  for (auto it = chosen.rbegin(); it != chosen.rend(); ++it) {
    // A block the store refuses to delete is logged and keeps its row, and the others still go.
    // Without a store only the rows are removed.
    if (store_ != nullptr && !store_->DeleteBlock(list_->Items()[*it])) {
      WriteLog("自定义板块不能删除：" + list_->Items()[*it]);
      continue;
    }
    list_->DeleteItem(*it);
  }
  const int count = list_->Items().Count();
  if (count == 0) return;
  // With 5 rows and 3 and 4 chosen, 3 rows are left and min(3, 2) selects the last; with 1 and 3
  // chosen, min(1, 2) selects the row that moved up into place 1.
  const int pick = std::min(last_removed, count - 1);
  for (int k = 0; k < count; ++k) list_->SetSelected(k, k == pick);
  list_->SetItemIndex(pick);
}

// The store is checked before the dialog is made, so nothing is shown when there is none.
bool AddCodesToChosenBlock(const std::vector<std::string>& codes) {
  TUserBlockStore* store = UserBlockStore();
  if (store == nullptr) return false;
  TAddStockToMyKindFrm chooser(store);
  if (chooser.ShowModal() != kMrOk || chooser.Result().empty()) return false;
  return store->AddCodes(chooser.Result(), codes);
}

// ---- TFrmPLCZ -----------------------------------------------------------------------------

namespace {
// Returns a reference to the pointer itself, so that Instance can set it and the destructor can
// clear it.
TFrmPLCZ*& MyStockFrmsPlczInstance() {
  static TFrmPLCZ* instance = nullptr;
  return instance;
}
}  // namespace

TFrmPLCZ::TFrmPLCZ(TScreen* screen) : TForm(screen) {
  SetCaption("批量操作本屏股票");
  SetBorderStyle(TFormBorderStyle::kDialog);
  SetPosition(TPosition::kScreenCenter);
  SetClientSize(320, 400);
  list_ = &Add<TListView>();
  list_->SetBounds(10, 10, 200, 380);
  list_->SetCheckboxes(true);
  list_->SetRowSelect(true);
  list_->AddColumn("代码", 70);
  list_->AddColumn("名称", 100);
  MyStockFrmsButton(*this, "全选中", 225, 10, 85).SetOnClick([this](TControl&) { CheckAll(1); });
  MyStockFrmsButton(*this, "全不选", 225, 45, 85).SetOnClick([this](TControl&) { CheckAll(0); });
  MyStockFrmsButton(*this, "反  选", 225, 80, 85).SetOnClick([this](TControl&) { CheckAll(-1); });
  MyStockFrmsButton(*this, "从版块中删除", 225, 140, 85).SetOnClick([this](TControl&) { DeleteClicked(); });
  MyStockFrmsButton(*this, "加入到版块", 225, 175, 85).SetOnClick([this](TControl&) { AddClicked(); });
  MyStockFrmsButton(*this, "关闭", 225, 365, 85).SetModalResult(kMrCancel);
}

TFrmPLCZ::~TFrmPLCZ() {
  // Forms made directly, as the registered factory does, are not the shared instance, so their end
  // must not clear the pointer.
  if (MyStockFrmsPlczInstance() == this) MyStockFrmsPlczInstance() = nullptr;
}

TFrmPLCZ& TFrmPLCZ::Instance() {
  if (MyStockFrmsPlczInstance() == nullptr) MyStockFrmsPlczInstance() = new TFrmPLCZ();
  return *MyStockFrmsPlczInstance();
}

TFrmPLCZ* TFrmPLCZ::Existing() { return MyStockFrmsPlczInstance(); }

// The destructor resets the pointer, so a later Instance() makes a new form. Calling this with no
// instance does nothing, and references from Instance() are invalid afterwards.
void TFrmPLCZ::Free() { delete MyStockFrmsPlczInstance(); }

void TFrmPLCZ::SetStocks(const std::vector<std::string>& codes, int kind, std::string block) {
  kind_ = kind;
  block_ = std::move(block);
  list_->BeginUpdate();
  list_->Clear();
  const TStockManager& manager = GetStockManager();
  for (const std::string& code : codes) {
    TStock* s = manager.FindStockByCode(code);
    // Unknown codes get no row, so each row's data is a real stock and TickedCodes can use it
    // unchecked. The count in the caption is of rows: four codes with one unknown show 3.
    if (s == nullptr) continue;
    TListItem* item = list_->AddItem(DisplayCodeText(s->CodeText(), true), {s->Name()});
    item->SetData(s);
  }
  list_->EndUpdate();
  SetCaption(list_->ItemCount() > 0 ? "批量操作本屏股票[" + std::to_string(list_->ItemCount()) + "只]"
                                    : std::string("批量操作本屏股票"));
}

// A negative value flips each row on its own state; otherwise all rows get the same one, ticked
// for a value above 0.
void TFrmPLCZ::CheckAll(int how) {
  for (int i = 0; i < list_->ItemCount(); ++i) {
    TListItem* item = list_->Item(i);
    item->SetChecked(how < 0 ? !item->Checked() : how > 0);
  }
}

// Called with true for the stocks to act on and with false for those that remain on the screen
// after a delete.
std::vector<std::string> TFrmPLCZ::TickedCodes(bool ticked) const {
  std::vector<std::string> out;
  for (int i = 0; i < list_->ItemCount(); ++i) {
    const TListItem* item = list_->Item(i);
    if (item->Checked() == ticked) out.push_back(static_cast<const TStock*>(item->Data())->CodeText());
  }
  return out;
}

void TFrmPLCZ::DeleteClicked() {
  const std::vector<std::string> ticked = TickedCodes(true);
  if (ticked.empty()) {
    (void)MessageBox("请选择要删除的股票！", "系统提示", kMbOk | kMbIconInformation);
    return;
  }
  if (MessageBox("您是否从当前版块中删除?", MyStockFrmsTitle(), kMbOkCancel | kMbIconQuestion) != kIdOk) return;
  if (kind_ == kKindMyStocks) {
    std::vector<TStock*> kept;
    // Filters the whole my-stock list, not the rows shown, so stocks that are not on the screen
    // survive. With A, B, C, D in the list, A, B, C shown and B ticked, kept is A, C, D, while the
    // callback below gets A, C.
    for (TStock* s : MyStocks()) {
      if (s != nullptr && std::find(ticked.begin(), ticked.end(), s->CodeText()) == ticked.end()) kept.push_back(s);
    }
    if (!SaveMyStocks(kept)) {
      (void)MessageBox(std::string(kMyStockFile) + " 不能保存", MyStockFrmsTitle(), kMbOk | kMbIconError);
      return;
    }
    // Comes after the save, so a failed write leaves the list in memory as it was.
    MyStocks() = std::move(kept);
  } else if (kind_ == kKindUserBlock) {
    TUserBlockStore* store = UserBlockStore();
    if (store == nullptr || !store->RemoveCodes(block_, ticked)) {
      (void)MessageBox("MyKS.dat 不能保存", MyStockFrmsTitle(), kMbOk | kMbIconError);
      return;
    }
  }
  // Reached only when the branch above did not fail. It must run before the form is freed, as the
  // codes are read from its rows.
  if (on_list_replaced_) on_list_replaced_(TickedCodes(false));
  SetModalResult(kMrOk);
}

void TFrmPLCZ::AddClicked() {
  const std::vector<std::string> ticked = TickedCodes(true);
  if (ticked.empty()) {
    (void)MessageBox("请选择要添加的股票！", "系统提示", kMbOk | kMbIconInformation);
    return;
  }
  (void)AddCodesToChosenBlock(ticked);
  SetModalResult(kMrOk);
}

// ---- entries ------------------------------------------------------------------------------

bool ShowSetMyStockDialog() {
  TSetMyStockFrm form;
  return form.ShowModal() == kMrOk;
}

bool ShowMyStockKindDialog() {
  TMyStockKindFrm form(UserBlockStore());
  return form.ShowModal() == kMrOk;
}

void RegisterMyStockForms() {
  RegisterFormClass("TSetMyStockFrm", [](const std::string&) { return std::make_unique<TSetMyStockFrm>(); });
  // The store is looked up when a form is made, not when it is registered, so registering does not
  // need the store to exist yet.
  RegisterFormClass("TMyStockKindFrm",
                    [](const std::string&) { return std::make_unique<TMyStockKindFrm>(UserBlockStore()); });
  RegisterFormClass("TAddStockKindFrm", [](const std::string&) { return std::make_unique<TAddStockKindFrm>(); });
  RegisterFormClass("TModifyKindNameFrm", [](const std::string&) { return std::make_unique<TModifyKindNameFrm>(); });
  RegisterFormClass("TAddStockToMyKindFrm",
                    [](const std::string&) { return std::make_unique<TAddStockToMyKindFrm>(UserBlockStore()); });
  RegisterFormClass("TFrmPLCZ", [](const std::string&) { return std::make_unique<TFrmPLCZ>(); });
}

// The names must match those in RegisterMyStockForms; a form added there needs its name here as
// well.
void UnregisterMyStockForms() {
  for (const char* n : {"TSetMyStockFrm", "TMyStockKindFrm", "TAddStockKindFrm", "TModifyKindNameFrm",
                        "TAddStockToMyKindFrm", "TFrmPLCZ"}) {
    UnregisterFormClass(n);
  }
}

}  // namespace qa::app
