// TTreeView: a tree of text nodes with optional pictures (an image list),
// check boxes, expand buttons and lines. One node is selected; the user
// moves through the shown nodes with the arrows, Home, End and the page
// keys, expands with "+", Right or a double-click and collapses with "-" or
// Left; Space or a click on a node's box toggles its check state.
//
// Unless ReadOnly, F2 edits the selected node's text in place: Return
// keeps the new text (OnEdited may change it), Escape drops it, leaving the
// editor keeps it.
//
// Nodes belong to the tree (TTreeNodes, reached by Items()); pointers stay
// valid until the node is deleted. Building many nodes inside
// BeginUpdate/EndUpdate lays the rows out once. GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/Control.h"

namespace qa {

class TImageList;
class TTreeView;

class TTreeNode {
 public:
  TTreeNode(TTreeView* tree, TTreeNode* parent) : tree_(tree), parent_(parent) {}
  TTreeNode(const TTreeNode&) = delete;
  TTreeNode& operator=(const TTreeNode&) = delete;

  TTreeView* TreeView() const { return tree_; }
  const std::string& Text() const { return text_; }
  void SetText(std::string text);
  void* Data() const { return data_; }
  void SetData(void* data) { data_ = data; }
  int ImageIndex() const { return image_index_; }
  void SetImageIndex(int i);
  // Shown instead of ImageIndex while selected (-1: ImageIndex).
  int SelectedIndex() const { return selected_index_; }
  void SetSelectedIndex(int i);

  // ---- tree -------------------------------------------------------------------
  TTreeNode* Parent() const { return parent_; }
  int Count() const { return static_cast<int>(children_.size()); }
  TTreeNode* Item(int i) const { return children_[i].get(); }
  bool HasChildren() const { return !children_.empty(); }
  // Position among its siblings.
  int Index() const;
  // 0 for a top-level node.
  int Level() const;
  TTreeNode* GetFirstChild() const { return children_.empty() ? nullptr : children_.front().get(); }
  TTreeNode* GetLastChild() const { return children_.empty() ? nullptr : children_.back().get(); }
  TTreeNode* GetNextSibling() const;
  TTreeNode* GetPrevSibling() const;
  // The next node in pre-order (children first), or nullptr.
  TTreeNode* GetNext() const;
  // Whether this node lies inside node (or is it).
  bool HasAsParent(const TTreeNode* node) const;

  // ---- state ------------------------------------------------------------------
  bool Expanded() const { return expanded_; }
  void SetExpanded(bool on);
  void Expand(bool recurse);
  void Collapse(bool recurse);
  bool Selected() const;
  void SetSelected(bool on);
  // Check state (drawn when the tree shows check boxes).
  bool Checked() const { return checked_; }
  void SetChecked(bool on);
  // Sets the check state of this node and every node inside it.
  void SetCheckedSubtree(bool on);
  // Every ancestor expanded.
  bool IsVisible() const;
  // The row's rectangle in the tree's client coordinates (text_only: the
  // text's cell); empty while the node is not shown.
  TRect DisplayRect(bool text_only) const;
  // Deletes the node and its children (this object dies).
  void Delete();
  void DeleteChildren();

 private:
  friend class TTreeView;
  friend class TTreeNodes;

  TTreeView* tree_;
  TTreeNode* parent_;
  std::vector<std::unique_ptr<TTreeNode>> children_;
  std::string text_;
  void* data_ = nullptr;
  int image_index_ = -1;
  int selected_index_ = -1;
  int row_ = -1;  // index among the shown rows, -1 hidden (valid when rows are fresh)
  mutable int index_ = 0;  // among the siblings, valid unless the parent's indexes_stale_
  mutable bool indexes_stale_ = false;  // the children's index_ need renumbering
  bool expanded_ = false;
  bool checked_ = false;
};

// The nodes of one tree (the GUI library's TTreeNodes).
class TTreeNodes {
 public:
  explicit TTreeNodes(TTreeView* tree);
  ~TTreeNodes();

  // All nodes, at every level.
  int Count() const { return count_; }
  // Node i in pre-order (top-level nodes and their children in order).
  TTreeNode* Item(int i) const;
  TTreeNode* GetFirstNode() const { return root_.GetFirstChild(); }
  // A new last (first) sibling of sibling, top level when sibling is null.
  TTreeNode* Add(TTreeNode* sibling, std::string text, void* data = nullptr);
  TTreeNode* AddFirst(TTreeNode* sibling, std::string text, void* data = nullptr);
  // A new last (first) child of parent, top level when parent is null.
  TTreeNode* AddChild(TTreeNode* parent, std::string text, void* data = nullptr);
  TTreeNode* AddChildFirst(TTreeNode* parent, std::string text, void* data = nullptr);
  // A new node just before node (top level, last, when node is null).
  TTreeNode* Insert(TTreeNode* node, std::string text, void* data = nullptr);
  void Delete(TTreeNode* node);
  void Clear();
  // Batches changes: rows are laid out and the tree painted once, at the
  // last EndUpdate.
  void BeginUpdate();
  void EndUpdate();
  bool Updating() const { return update_ > 0; }

 private:
  friend class TTreeView;
  friend class TTreeNode;
  TTreeNode* InsertAt(TTreeNode* parent, size_t pos, std::string text, void* data);

  TTreeView* tree_;
  TTreeNode root_;
  int count_ = 0;
  int update_ = 0;
};

// Hit-test results (a set).
using THitTests = uint16_t;
constexpr THitTests kHtNowhere = 0x1;
constexpr THitTests kHtOnButton = 0x2;
constexpr THitTests kHtOnIcon = 0x4;
constexpr THitTests kHtOnIndent = 0x8;
constexpr THitTests kHtOnLabel = 0x10;
constexpr THitTests kHtOnStateIcon = 0x20;  // the check box
constexpr THitTests kHtOnRight = 0x40;
constexpr THitTests kHtOnItem = kHtOnIcon | kHtOnLabel | kHtOnStateIcon;

class TTreeView : public TCustomControl {
 public:
  using TTVChangedEvent = std::function<void(TTreeView& sender, TTreeNode* node)>;
  using TTVChangingEvent = std::function<void(TTreeView& sender, TTreeNode* node, bool& allow)>;

  TTreeView();
  ~TTreeView() override;

  TTreeNodes& Items() { return nodes_; }
  const TTreeNodes& Items() const { return nodes_; }
  TTreeNode* Selected() const { return selected_; }
  // Selects node (nullptr: none), scrolls it into view and raises OnChange.
  void SetSelected(TTreeNode* node);
  TTreeNode* TopItem() const;
  void SetTopItem(TTreeNode* node);

  TImageList* Images() const { return images_; }
  void SetImages(TImageList* images);
  bool CheckBoxes() const { return check_boxes_; }
  void SetCheckBoxes(bool on);
  // A check box toggled by the user takes the nodes inside along.
  bool AutoCheckChildren() const { return auto_check_children_; }
  void SetAutoCheckChildren(bool on) { auto_check_children_ = on; }
  bool ReadOnly() const { return read_only_; }
  void SetReadOnly(bool on) { read_only_ = on; }
  bool ShowLines() const { return show_lines_; }
  void SetShowLines(bool on);
  bool ShowButtons() const { return show_buttons_; }
  void SetShowButtons(bool on);
  bool ShowRoot() const { return show_root_; }
  void SetShowRoot(bool on);
  bool HideSelection() const { return hide_selection_; }
  void SetHideSelection(bool on);
  int Indent() const { return indent_; }
  void SetIndent(int px);
  int ItemHeight() const;

  // In-place editing of a node's text (nothing while ReadOnly or when
  // OnEditing refuses).
  bool StartEdit(TTreeNode* node);
  // Ends the edit; focus_tree gives the focus back to the tree.
  void EndEdit(bool cancel, bool focus_tree = true);
  bool IsEditing() const { return editor_ != nullptr; }
  TWinControl* Editor() const { return editor_; }
  void SetOnEditing(TTVChangingEvent h) { on_editing_ = std::move(h); }
  void SetOnEdited(std::function<void(TTreeView& sender, TTreeNode* node, std::string& text)> h) {
    on_edited_ = std::move(h);
  }

  void FullExpand();
  void FullCollapse();

  // The node on the row at client y (x ignored), or nullptr.
  TTreeNode* GetNodeAt(int x, int y) const;
  THitTests GetHitTestInfoAt(int x, int y) const;
  // Rows shown (expanded paths), and how many fit.
  int RowCount() const;
  int VisibleRowCount() const;
  TTreeNode* RowNode(int row) const;

  // The selection moved (node is the new one).
  void SetOnChange(TTVChangedEvent h) { on_change_ = std::move(h); }
  // Before the selection moves; clearing allow keeps it.
  void SetOnChanging(TTVChangingEvent h) { on_changing_ = std::move(h); }
  void SetOnExpanded(TTVChangedEvent h) { on_expanded_ = std::move(h); }
  void SetOnCollapsed(TTVChangedEvent h) { on_collapsed_ = std::move(h); }
  // The user toggled a node's check box (after the node, and with
  // AutoCheckChildren its subtree, took the new state).
  void SetOnChecked(TTVChangedEvent h) { on_checked_ = std::move(h); }

 protected:
  void Paint(Canvas& canvas) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void DblClick() override;
  bool MouseWheel(TShiftState shift, int delta, TPoint pos) override;
  void KeyDown(uint16_t& key, TShiftState shift) override;
  void KeyPress(char32_t& key) override;
  void Resize() override;

 private:
  friend class TTreeNode;
  friend class TTreeNodes;

  void NodesChanged();       // structure or expansion changed
  void NodeChanged(TTreeNode* n);  // one row's look changed
  void NodeDeleting(TTreeNode* n);
  void EnsureRows() const;
  void ScrollTo(int top_row);
  void MakeVisible(TTreeNode* n);
  void ToggleCheck(TTreeNode* n);
  TRect RowRect(int row) const;
  TRect ListRect() const;    // the rows' area
  bool NeedsScrollBar() const;
  int NodeLeft(const TTreeNode* n) const;  // x of the node's button column
  void PaintRow(Canvas& canvas, TTreeNode* n, int row, const TRect& r);

  TTreeNodes nodes_;
  TTreeNode* selected_ = nullptr;
  TImageList* images_ = nullptr;
  mutable std::vector<TTreeNode*> rows_;
  mutable bool rows_stale_ = true;
  int top_row_ = 0;
  int indent_ = 19;
  bool check_boxes_ = false;
  bool auto_check_children_ = false;
  bool read_only_ = false;
  bool show_lines_ = true;
  bool show_buttons_ = true;
  bool show_root_ = true;
  bool hide_selection_ = true;
  bool deleting_all_ = false;
  TTVChangedEvent on_change_, on_expanded_, on_collapsed_, on_checked_;
  TTVChangingEvent on_changing_, on_editing_;
  std::function<void(TTreeView&, TTreeNode*, std::string&)> on_edited_;
  TWinControl* editor_ = nullptr;
  TTreeNode* edit_node_ = nullptr;
};

}  // namespace qa
