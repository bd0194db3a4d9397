/*
 * Mirrors a plate tree into a check-box tree control and reads the ticked plates back. Attaching a
 * control fills it at once; after that, each notification of the observed plate set discards the
 * nodes and builds them again. GetCheckedPlates gives names that suit the plate set's GetStocks,
 * since both look only at nodes without children.
 */
#include "core/StockPlateTreeView.h"

#include "core/ListBase.h"
#include "core/StockPlate.h"
#include "platform/gfx/TreeView.h"

namespace qa {

TStockPlateTreeView::TStockPlateTreeView(TSubjectData* plate) : TObserver(plate) {}

TStockPlateTreeView::~TStockPlateTreeView() { AttachTreeView(nullptr); }

void TStockPlateTreeView::AttachTreeView(TTreeView* control) {
  // Unhooked before the pointer changes, so a control that lives on no longer runs the handler;
  // the destructor comes through here too.
  if (control_ != nullptr) control_->SetOnChecked(nullptr);
  control_ = control;
  if (control_ == nullptr) return;
  EnableTreeCheckBoxes(*control_);
  control_->SetReadOnly(true);
  // A toggled box takes the nodes inside along, whichever way it was toggled
  // (click or key).
  control_->SetOnChecked([](TTreeView&, TTreeNode* node) {
    if (node != nullptr) SetTreeNodeCheckedDeep(node, IsTreeNodeChecked(node));
  });
  Update();
}

void TStockPlateTreeView::Update() {
  TObserver::Update();
  if (control_ == nullptr) return;
  const auto* plate = dynamic_cast<const TCustomStockPlate_Tree*>(Subject());
  // Other subjects, such as the base plate, have no tree and leave the control as it is.
  if (plate == nullptr) return;
  TTreeNodes& nodes = control_->Items();
  nodes.BeginUpdate();
  // Ticks go with the old nodes; nothing here carries them over.
  nodes.Clear();
  TTreeNode* root = nodes.Add(nullptr, kRootText);
  AddNodes(plate->Root(), root);
  root->Expand(false);
  nodes.EndUpdate();
}

void TStockPlateTreeView::AddNodes(const TCustomItemNode& from, TTreeNode* to) {
  const TCustomItemNodeList* children = from.ChildrenIfAny();
  if (children == nullptr) return;
  TTreeNodes& nodes = control_->Items();
  for (int i = 0; i < children->Count(); ++i) {
    const TCustomItemNode* child = children->GetNode(i);
    // The control node is made first, as the argument, and becomes the parent for the level below.
    AddNodes(*child, nodes.AddChild(to, child->Name()));
  }
}

void TStockPlateTreeView::GetCheckedPlates(std::vector<std::string>& out) const {
  out.clear();
  if (control_ == nullptr) return;
  for (TTreeNode* n = control_->Items().GetFirstNode(); n != nullptr; n = n->GetNext()) {
    if (!n->HasChildren() && IsTreeNodeChecked(n)) out.push_back(n->Text());
  }
}

void TStockPlateTreeView::SetAllChecked(bool state) {
  if (control_ != nullptr) SetTreeViewChecked(*control_, state);
}

void EnableTreeCheckBoxes(TTreeView& control) { control.SetCheckBoxes(true); }

bool IsTreeNodeChecked(const TTreeNode* node) { return node != nullptr && node->Checked(); }

void SetTreeNodeChecked(TTreeNode* node, bool state) {
  if (node != nullptr) node->SetChecked(state);
}

void SetTreeNodeCheckedDeep(TTreeNode* node, bool state) {
  if (node != nullptr) node->SetCheckedSubtree(state);
}

void SetTreeViewChecked(TTreeView& control, bool state) {
  // The first node is enough because Update hangs everything under one root.
  SetTreeNodeCheckedDeep(control.Items().GetFirstNode(), state);
}

}  // namespace qa
