// The check-box tree that shows a plate set: an observer of the plate set
// that rebuilds a tree-view control on every notification, under one root
// node "全部", one control node per plate-tree node in child order. A check
// box toggled by the user takes its whole subtree along; the ticked plates
// are the checked nodes without children.
//
// The view drives a control it does not own; the control must outlive the
// view or be detached first (AttachTreeView(nullptr)). GUI thread only.
#pragma once

#include <string>
#include <vector>

#include "core/Observer.h"

namespace qa {

class TTreeView;
class TTreeNode;
class TCustomItemNode;

class TStockPlateTreeView : public TObserver {
 public:
  // The root node's text.
  static constexpr const char* kRootText = "全部";

  explicit TStockPlateTreeView(TSubjectData* plate = nullptr);
  ~TStockPlateTreeView() override;

  // Remembers the control, switches on its check boxes, makes it read-only,
  // hooks its check toggles, then runs Update. nullptr detaches.
  void AttachTreeView(TTreeView* control);
  TTreeView* Control() const { return control_; }
  // The observer's update, then, when the subject is a plate set, the
  // control rebuilt from its tree inside one update bracket.
  void Update() override;
  // The texts of the checked nodes that have no children, in node order.
  void GetCheckedPlates(std::vector<std::string>& out) const;
  // The first node and its whole subtree take the state.
  void SetAllChecked(bool state);

 private:
  void AddNodes(const TCustomItemNode& from, TTreeNode* to);

  TTreeView* control_ = nullptr;
};

// Check-box helpers over a tree-view control's own check state.
void EnableTreeCheckBoxes(TTreeView& control);
bool IsTreeNodeChecked(const TTreeNode* node);
void SetTreeNodeChecked(TTreeNode* node, bool state);
// The node, then each child recursively.
void SetTreeNodeCheckedDeep(TTreeNode* node, bool state);
// SetTreeNodeCheckedDeep of the control's first node when it has nodes.
void SetTreeViewChecked(TTreeView& control, bool state);

}  // namespace qa
