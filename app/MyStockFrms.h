// The dialogs that edit the user's own stock lists: the my-stock list
// ("设定自选股", TSetMyStockFrm) and the user blocks ("自定义板块",
// TMyStockKindFrm, with the name dialogs TAddStockKindFrm and
// TModifyKindNameFrm), the block chooser ("自定义板块选择",
// TAddStockToMyKindFrm) and the batch dialog over the stocks of the current
// screen ("批量操作本屏股票", TFrmPLCZ).
//
// Stock lines read "<display code>  <name>" and carry the stock. The block
// dialogs work through the user-block store (app/UserBlocks.h); the block
// editor edits a copy of its entries and hands it back only on OK.
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/StockPlate.h"
#include "platform/gfx/Form.h"
#include "quote/KeyboardWizard.h"

namespace qa {
class TButton;
class TComboBox;
class TEdit;
class TLabel;
class TListBox;
class TListView;
class TRadioGroup;
class TStock;
}  // namespace qa

namespace qa::app {

class TUserBlockStore;

// "<display code>  <name>" of a stock.
std::string MyStockLine(const TStock& stock);

// The part the my-stock and block editors share: the typed-code field, the
// mode ("代码检索" / "全部股票"), the left list of candidates and the right
// list being edited, with the add, delete, up and down buttons.
class TStockPickFrm : public TForm {
 public:
  TEdit& yStock() const { return *typed_; }
  TRadioGroup& rgKind() const { return *kind_; }
  TListBox& yAllStockList() const { return *left_; }
  TListBox& yMyStockList() const { return *right_; }
  TButton& AddButton() const { return *add_; }
  TButton& DeleteButton() const { return *delete_; }
  TButton& UpButton() const { return *up_; }
  TButton& DownButton() const { return *down_; }
  TButton& OkButton() const { return *ok_; }

  // The right list's stocks, in shown order.
  std::vector<TStock*> RightStocks() const;
  // Typed field emptied and focused, mode "代码检索".
  void ResetTyping();
  // "添加" (and Enter, the left list's double-click).
  void AddSelected();
  // "删除" (and the right list's double-click).
  void DeleteSelected();
  // "上移" (-1) / "下移" (+1).
  void MoveSelected(int delta);
  void SetMode(int index);
  virtual void OkClicked() = 0;

 protected:
  TStockPickFrm(TScreen* screen, std::string caption, std::string right_caption);
  // A stock joins the right list (it is not there yet).
  virtual void StockAdded(TStock& stock) { (void)stock; }
  // The right line `index` is about to leave.
  virtual void StockRemoving(int index) { (void)index; }
  bool RightHasCode(const TStock& stock) const;
  void AppendRight(TStock& stock);
  // Top-left of the area under the right list, for the derived form's rows.
  TLabel* right_label_ = nullptr;

 private:
  void TypedChanged();
  TEdit* typed_ = nullptr;
  TRadioGroup* kind_ = nullptr;
  TListBox* left_ = nullptr;
  TListBox* right_ = nullptr;
  TButton *add_ = nullptr, *delete_ = nullptr, *up_ = nullptr, *down_ = nullptr, *ok_ = nullptr;
  TWizardLines wizard_;
};

// "设定自选股": OK rewrites the my-stock list in the right list's order and
// "MyStock.dat"; a file that cannot be written is reported, the list keeps
// its old content and the dialog stays open.
class TSetMyStockFrm final : public TStockPickFrm {
 public:
  explicit TSetMyStockFrm(TScreen* screen = nullptr);
  void OkClicked() override;
};

// "自定义板块": the working copy of the user plate's entries.
class TMyStockKindFrm final : public TStockPickFrm {
 public:
  // Takes the working copy from store (none when null).
  explicit TMyStockKindFrm(TUserBlockStore* store, TScreen* screen = nullptr);
  ~TMyStockKindFrm() override;

  TComboBox& yMyStockKind() const { return *blocks_; }
  TButton& AddKindButton() const { return *add_kind_; }
  TButton& ModifyKindButton() const { return *modify_kind_; }
  TButton& DeleteKindButton() const { return *delete_kind_; }
  const TStockKindInfos& WorkingCopy() const { return copy_; }
  // The chosen block name ("" when none).
  std::string ChosenBlock() const;
  void ChooseBlock(const std::string& name);

  // "添加板块", "修改板块", "删除板块" (each asks through its dialog or box).
  void AddKindClicked();
  void ModifyKindClicked();
  void DeleteKindClicked();
  // Rebuilds the right list from the working copy.
  void RebuildRight();
  // Idle: the controls that need a chosen block.
  void UpdateEnabled();
  void OkClicked() override;

 protected:
  void StockAdded(TStock& stock) override;
  void StockRemoving(int index) override;

 private:
  TUserBlockStore* store_;
  TStockKindInfos copy_;
  TComboBox* blocks_ = nullptr;
  TButton *add_kind_ = nullptr, *modify_kind_ = nullptr, *delete_kind_ = nullptr;
  int idle_id_ = -1;
};

// "添加自定义板块" / "修改板块名称": OK only with a name.
class TAddStockKindFrm final : public TForm {
 public:
  explicit TAddStockKindFrm(TScreen* screen = nullptr);
  TEdit& yStockKindName() const { return *name_; }
  void OkClicked();

 private:
  TEdit* name_;
};

class TModifyKindNameFrm final : public TForm {
 public:
  explicit TModifyKindNameFrm(TScreen* screen = nullptr);
  TEdit& yOldStockKindName() const { return *old_; }
  TEdit& yNewStockKindName() const { return *name_; }
  void OkClicked();

 private:
  TEdit* old_;
  TEdit* name_;
};

// "自定义板块选择": a double-click on a block name closes with OK and that
// name as Result(). Deleting blocks changes the store at once.
class TAddStockToMyKindFrm final : public TForm {
 public:
  explicit TAddStockToMyKindFrm(TUserBlockStore* store, TScreen* screen = nullptr);
  TListBox& yMyStockKind() const { return *list_; }
  const std::string& Result() const { return result_; }
  void ListDblClick();
  void NewKindClicked();
  void DeleteKindClicked();

 private:
  TUserBlockStore* store_;
  TListBox* list_;
  std::string result_;
};

// Asks for a block with TAddStockToMyKindFrm and adds the codes to it.
// False when cancelled, when there is no store or the store refused.
bool AddCodesToChosenBlock(const std::vector<std::string>& codes);

// "批量操作本屏股票": single instance (TFrmPLCZ::Instance); the caller frees
// it after each use with TFrmPLCZ::Free.
class TFrmPLCZ final : public TForm {
 public:
  static constexpr int kKindMyStocks = 1;
  static constexpr int kKindUserBlock = 2;

  explicit TFrmPLCZ(TScreen* screen = nullptr);
  ~TFrmPLCZ() override;
  static TFrmPLCZ& Instance();
  static TFrmPLCZ* Existing();
  static void Free();

  // The shown stocks' codes, the kind of the shown list and, for kind 2, the
  // shown block's name. Fills the list.
  void SetStocks(const std::vector<std::string>& codes, int kind, std::string block = {});
  // After "从版块中删除": the codes left on the screen (set on OK).
  using TListReplaced = std::function<void(const std::vector<std::string>& codes)>;
  void SetOnListReplaced(TListReplaced h) { on_list_replaced_ = std::move(h); }

  TListView& lvStock() const { return *list_; }
  void CheckAll(int how);  // 1 all, 0 none, -1 invert
  void DeleteClicked();
  void AddClicked();

 private:
  std::vector<std::string> TickedCodes(bool ticked) const;
  TListView* list_;
  int kind_ = 0;
  std::string block_;
  TListReplaced on_list_replaced_;
};

// Entries for the menus: each shows its dialog modally.
bool ShowSetMyStockDialog();
bool ShowMyStockKindDialog();

// Registers the six dialogs with the form list.
void RegisterMyStockForms();
void UnregisterMyStockForms();

}  // namespace qa::app
