/*
 * Keeps a tree of nodes under a hidden root and shows the ones whose ancestors are all expanded as
 * equally high rows that scroll by whole rows. Changes to the structure go through NodesChanged,
 * which marks the flat row list stale; EnsureRows rebuilds it on the next need, so a node's row
 * number counts only after that call. Changes to one node's look go through NodeChanged, which
 * repaints its row alone. Mouse, keys and node methods change the selection through SetSelected,
 * where a handler can refuse it. An in-place editor lives from StartEdit to EndEdit, which every
 * way out of it calls.
 */
#include "platform/gfx/TreeView.h"

#include <algorithm>

#include "platform/gfx/ControlDraw.h"
#include "platform/gfx/Edits.h"
#include "platform/gfx/Form.h"
#include "platform/gfx/ImageList.h"
#include "platform/gfx/Screen.h"

namespace qa {

namespace {

// Frame on each side of the list; ListRect and NeedsScrollBar both take it off and have to agree.
constexpr int kBorder = 2;
// Room for the check box before the image and text. Painting, hit testing and DisplayRect each add
// it, so a click lands on what is drawn.
constexpr int kTreeCheckWidth = 16;

// The in-place editor: Return and Escape are its own, leaving it ends the
// edit.
class TreeEditor : public TEdit {
 public:
  explicit TreeEditor(TTreeView* tree) : tree_(tree) {}
  // Claims Return and Escape for the editor, so that they reach its KeyDown.
  bool WantsKey(uint16_t key, TShiftState shift) const override {
    return key == kVkReturn || key == kVkEscape || TEdit::WantsKey(key, shift);
  }

 protected:
  void KeyDown(uint16_t& key, TShiftState shift) override {
    if (key == kVkReturn || key == kVkEscape) {
      bool cancel = key == kVkEscape;
      // The key is used up before the edit ends, so nothing after this handler acts on it.
      key = 0;
      tree_->EndEdit(cancel);
      return;
    }
    TEdit::KeyDown(key, shift);
  }
  // Leaving the editor keeps the typed text. After Return or Escape the edit is already over, and
  // EndEdit returns at once because editor_ is null.
  void DoExit() override {
    TEdit::DoExit();
    tree_->EndEdit(false, false);  // the focus is on its way elsewhere
  }

 private:
  TTreeView* tree_;
};

// Counts the node itself too, so a leaf gives 1. It recurses once per level.
int SubtreeSize(const TTreeNode* n) {
  int s = 1;
  for (int i = 0; i < n->Count(); ++i) s += SubtreeSize(n->Item(i));
  return s;
}

}  // namespace

// ============================================================================
// TTreeNode
// ============================================================================

void TTreeNode::SetText(std::string text) {
  if (text_ == text) return;
  text_ = std::move(text);
  if (tree_ != nullptr) tree_->NodeChanged(this);
}

void TTreeNode::SetImageIndex(int i) {
  if (image_index_ == i) return;
  image_index_ = i;
  if (tree_ != nullptr) tree_->NodeChanged(this);
}

void TTreeNode::SetSelectedIndex(int i) {
  if (selected_index_ == i) return;
  selected_index_ = i;
  if (tree_ != nullptr) tree_->NodeChanged(this);
}

// Sibling indexes are renumbered only when asked for after an insertion or deletion has marked
// them stale, so a run of changes costs one pass over the siblings. The hidden root answers 0.
int TTreeNode::Index() const {
  if (parent_ == nullptr) return 0;
  if (parent_->indexes_stale_) {
    const auto& sibs = parent_->children_;
    for (size_t i = 0; i < sibs.size(); ++i) sibs[i]->index_ = static_cast<int>(i);
    parent_->indexes_stale_ = false;
  }
  return index_;
}

// A top-level node has the hidden root as its one ancestor: -1 + 1 = 0. Its children are at level
// 1.
int TTreeNode::Level() const {
  int level = -1;  // the hidden root holds the top level
  for (const TTreeNode* p = parent_; p != nullptr; p = p->parent_) ++level;
  return level;
}

TTreeNode* TTreeNode::GetNextSibling() const {
  if (parent_ == nullptr) return nullptr;
  int i = Index();
  return i + 1 < parent_->Count() ? parent_->Item(i + 1) : nullptr;
}

TTreeNode* TTreeNode::GetPrevSibling() const {
  if (parent_ == nullptr) return nullptr;
  int i = Index();
  return i > 0 ? parent_->Item(i - 1) : nullptr;
}

// Next node in depth-first order, collapsed branches included: the first child, else the next
// sibling of the nearest ancestor (or of the node itself) that has one. The climb stops at the
// hidden root, so the last node gives nullptr.
TTreeNode* TTreeNode::GetNext() const {
  if (!children_.empty()) return children_.front().get();
  for (const TTreeNode* n = this; n != nullptr && n->parent_ != nullptr; n = n->parent_) {
    if (TTreeNode* s = n->GetNextSibling()) return s;
  }
  return nullptr;
}

// True for the node itself as well. NodeDeleting relies on that to cover the deleted node along
// with its descendants; SetExpanded has to rule the node itself out.
bool TTreeNode::HasAsParent(const TTreeNode* node) const {
  for (const TTreeNode* n = this; n != nullptr; n = n->parent_) {
    if (n == node) return true;
  }
  return false;
}

void TTreeNode::SetExpanded(bool on) {
  if (expanded_ == on) return;
  expanded_ = on;
  if (tree_ == nullptr) return;
  if (!on && tree_->selected_ != nullptr && tree_->selected_ != this && tree_->selected_->HasAsParent(this)) {
    // The selection does not stay inside a collapsed node.
    tree_->SetSelected(this);
  }
  // Comes before the handlers, so that one asking for rows gets them with the new state.
  tree_->NodesChanged();
  if (on && tree_->on_expanded_) tree_->on_expanded_(*tree_, this);
  if (!on && tree_->on_collapsed_) tree_->on_collapsed_(*tree_, this);
}

void TTreeNode::Expand(bool recurse) {
  if (HasChildren()) SetExpanded(true);
  if (!recurse) return;
  for (auto& c : children_) c->Expand(true);
}

// Works from the bottom up, so a selection deep inside climbs through each expanded ancestor in
// turn, with the selection handlers raised at each step.
void TTreeNode::Collapse(bool recurse) {
  if (recurse) {
    for (auto& c : children_) c->Collapse(true);
  }
  SetExpanded(false);
}

bool TTreeNode::Selected() const { return tree_ != nullptr && tree_->selected_ == this; }

void TTreeNode::SetSelected(bool on) {
  if (tree_ == nullptr) return;
  if (on) {
    tree_->SetSelected(this);
  } else if (Selected()) {
    tree_->SetSelected(nullptr);
  }
}

// Raises no handler; OnChecked comes from ToggleCheck, for the user's own clicks and keys. Without
// check boxes the state is kept but nothing is repainted.
void TTreeNode::SetChecked(bool on) {
  if (checked_ == on) return;
  checked_ = on;
  if (tree_ != nullptr && tree_->check_boxes_) tree_->NodeChanged(this);
}

void TTreeNode::SetCheckedSubtree(bool on) {
  SetChecked(on);
  for (auto& c : children_) c->SetCheckedSubtree(on);
}

// Tells whether the node has a row, not whether that row is scrolled into view. The hidden root is
// left out of the test.
bool TTreeNode::IsVisible() const {
  for (const TTreeNode* p = parent_; p != nullptr && p->parent_ != nullptr; p = p->parent_) {
    if (!p->expanded_) return false;
  }
  return true;
}

TRect TTreeNode::DisplayRect(bool text_only) const {
  if (tree_ == nullptr) return {};
  tree_->EnsureRows();
  // A node in a collapsed branch keeps the row number of an earlier build, which may now belong to
  // another node, so the row has to point back at this one.
  if (row_ < 0 || row_ >= static_cast<int>(tree_->rows_.size()) || tree_->rows_[row_] != this) return {};
  TRect r = tree_->RowRect(row_);
  if (!text_only) return r;
  // Adds up the same offsets as PaintRow and GetHitTestInfoAt. The 4 extra pixels are the text's
  // margins.
  int x = tree_->NodeLeft(this);
  if (tree_->check_boxes_) x += kTreeCheckWidth;
  if (tree_->images_ != nullptr) x += tree_->images_->Width() + 1;
  Font f = tree_->GetFont();
  return {x, r.top, x + MeasureText(f, text_).cx + 4, r.bottom};
}

// Frees this node with its subtree: no member may be touched after the call.
void TTreeNode::Delete() {
  if (tree_ != nullptr) {
    tree_->nodes_.Delete(this);
  }
}

// Children go one by one through TTreeNodes::Delete, so the selection, the edit and the node count
// follow each of them.
void TTreeNode::DeleteChildren() {
  while (!children_.empty()) children_.back()->Delete();
}

// ============================================================================
// TTreeNodes
// ============================================================================

TTreeNodes::TTreeNodes(TTreeView* tree) : tree_(tree), root_(tree, nullptr) { root_.expanded_ = true; }

TTreeNodes::~TTreeNodes() = default;

// Walks from the first node, so the cost grows with i; a loop over all nodes is cheaper with
// GetNext. The index counts nodes in collapsed branches too.
TTreeNode* TTreeNodes::Item(int i) const {
  if (i < 0 || i >= count_) return nullptr;
  TTreeNode* n = GetFirstNode();
  while (i-- > 0 && n != nullptr) n = n->GetNext();
  return n;
}

// All the adding methods end here. A null parent means the top level, and a position past the end
// appends.
TTreeNode* TTreeNodes::InsertAt(TTreeNode* parent, size_t pos, std::string text, void* data) {
  if (parent == nullptr) parent = &root_;
  auto node = std::make_unique<TTreeNode>(tree_, parent);
  node->text_ = std::move(text);
  node->data_ = data;
  TTreeNode* n = node.get();
  pos = std::min(pos, parent->children_.size());
  if (pos == parent->children_.size()) {
    // If the siblings were already stale they stay so, and the next Index call renumbers this node
    // with them.
    n->index_ = static_cast<int>(pos);  // appending keeps the others' indexes
  } else {
    parent->indexes_stale_ = true;
  }
  parent->children_.insert(parent->children_.begin() + static_cast<ptrdiff_t>(pos), std::move(node));
  ++count_;
  tree_->NodesChanged();
  return n;
}

TTreeNode* TTreeNodes::Add(TTreeNode* sibling, std::string text, void* data) {
  TTreeNode* parent = sibling != nullptr ? sibling->parent_ : &root_;
  return InsertAt(parent, parent->children_.size(), std::move(text), data);
}

TTreeNode* TTreeNodes::AddFirst(TTreeNode* sibling, std::string text, void* data) {
  return InsertAt(sibling != nullptr ? sibling->parent_ : &root_, 0, std::move(text), data);
}

TTreeNode* TTreeNodes::AddChild(TTreeNode* parent, std::string text, void* data) {
  TTreeNode* p = parent != nullptr ? parent : &root_;
  return InsertAt(p, p->children_.size(), std::move(text), data);
}

TTreeNode* TTreeNodes::AddChildFirst(TTreeNode* parent, std::string text, void* data) {
  return InsertAt(parent, 0, std::move(text), data);
}

TTreeNode* TTreeNodes::Insert(TTreeNode* node, std::string text, void* data) {
  if (node == nullptr) return AddChild(nullptr, std::move(text), data);
  return InsertAt(node->parent_, static_cast<size_t>(node->Index()), std::move(text), data);
}

void TTreeNodes::Delete(TTreeNode* node) {
  if (node == nullptr || node == &root_ || node->tree_ != tree_) return;
  // Has to run while the subtree still exists, since it climbs the parents of the edited and the
  // selected node.
  tree_->NodeDeleting(node);
  // Counted before the erase, which frees the node; the parent is fetched beforehand for the same
  // reason.
  count_ -= SubtreeSize(node);
  TTreeNode* parent = node->parent_;
  auto& sibs = parent->children_;
  sibs.erase(sibs.begin() + node->Index());
  parent->indexes_stale_ = true;
  tree_->NodesChanged();
}

// Drops the selection without raising the selection handlers. The update bracket holds back
// scrolling and repainting until the tree is empty.
void TTreeNodes::Clear() {
  BeginUpdate();
  tree_->deleting_all_ = true;
  tree_->selected_ = nullptr;
  root_.children_.clear();
  count_ = 0;
  tree_->deleting_all_ = false;
  tree_->top_row_ = 0;
  tree_->NodesChanged();
  EndUpdate();
}

void TTreeNodes::BeginUpdate() { ++update_; }

// Pairs nest, and only the outermost end refreshes the view. A surplus call does nothing.
void TTreeNodes::EndUpdate() {
  if (update_ > 0 && --update_ == 0) tree_->NodesChanged();
}

// ============================================================================
// TTreeView
// ============================================================================

TTreeView::TTreeView() : nodes_(this) {
  SetBounds(0, 0, 121, 97);
  SetColor(kColorWindow);
  SetTabStop(true);
}

TTreeView::~TTreeView() {
  // With no editor set, an EndEdit reached while the controls are torn down returns at once.
  editor_ = nullptr;
  deleting_all_ = true;
  selected_ = nullptr;
}

// At least 16 pixels. Images 16 high give 17, so that pictures in neighbouring rows do not touch.
int TTreeView::ItemHeight() const {
  int h = std::max(LineHeight(GetFont()) + 2, 16);
  if (images_ != nullptr) h = std::max(h, images_->Height() + 1);
  return h;
}

void TTreeView::SetImages(TImageList* images) {
  images_ = images;
  // Images can change the row height and with it how many rows fit, so the scroll position has to
  // be checked again.
  NodesChanged();
}

void TTreeView::SetCheckBoxes(bool on) {
  if (check_boxes_ == on) return;
  check_boxes_ = on;
  Invalidate();
}

void TTreeView::SetShowLines(bool on) {
  show_lines_ = on;
  Invalidate();
}

void TTreeView::SetShowButtons(bool on) {
  show_buttons_ = on;
  Invalidate();
}

void TTreeView::SetShowRoot(bool on) {
  show_root_ = on;
  Invalidate();
}

void TTreeView::SetHideSelection(bool on) {
  hide_selection_ = on;
  Invalidate();
}

void TTreeView::SetIndent(int px) {
  indent_ = std::max(px, 1);
  Invalidate();
}

void TTreeView::NodesChanged() {
  // Marked even during an update, so code that asks for rows inside the bracket still gets current
  // ones.
  rows_stale_ = true;
  if (nodes_.Updating()) return;
  // Pulls the top row back when rows have gone. ScrollTo repaints only if the top row moves, hence
  // the Invalidate that follows.
  ScrollTo(top_row_);
  Invalidate();
}

void TTreeView::NodeChanged(TTreeNode* n) {
  // Nothing is lost by skipping this: EndUpdate repaints the whole view.
  if (nodes_.Updating()) return;
  TRect r = n->DisplayRect(false);
  if (!r.IsEmpty()) InvalidateRect(r);
}

// Ends an edit inside the doomed subtree without storing its text, and clears a selection there
// without raising handlers, so neither pointer outlives its node.
void TTreeView::NodeDeleting(TTreeNode* n) {
  if (edit_node_ != nullptr && edit_node_->HasAsParent(n)) EndEdit(true);
  if (selected_ != nullptr && selected_->HasAsParent(n)) selected_ = nullptr;
}

void TTreeView::EnsureRows() const {
  if (!rows_stale_) return;
  rows_.clear();
  rows_.reserve(static_cast<size_t>(nodes_.Count()));
  // Depth-first over the expanded nodes, without recursion.
  std::vector<std::pair<const TTreeNode*, size_t>> stack{{&nodes_.root_, 0}};
  while (!stack.empty()) {
    // These are references into the stack, and push_back may move its storage. That is why i is
    // advanced before the push and neither is used after it.
    auto& [parent, i] = stack.back();
    if (i >= parent->children_.size()) {
      stack.pop_back();
      continue;
    }
    TTreeNode* n = parent->children_[i++].get();
    n->row_ = static_cast<int>(rows_.size());
    rows_.push_back(n);
    if (n->expanded_ && !n->children_.empty()) stack.push_back({n, 0});
  }
  rows_stale_ = false;
}

int TTreeView::RowCount() const {
  EnsureRows();
  return static_cast<int>(rows_.size());
}

TTreeNode* TTreeView::RowNode(int row) const {
  EnsureRows();
  return row >= 0 && row < static_cast<int>(rows_.size()) ? rows_[row] : nullptr;
}

// Works from Height rather than ListRect, which calls this method and would recurse without end.
// With height 97 and rows of 16, 93 / 16 = 5 rows fit, so a sixth brings the bar.
bool TTreeView::NeedsScrollBar() const {
  int h = std::max(Height() - 2 * kBorder, 0);
  return RowCount() > h / ItemHeight();
}

TRect TTreeView::ListRect() const {
  TRect r = ClientRect().Inflate(-kBorder, -kBorder);
  if (NeedsScrollBar()) r.right -= kScrollBarSize;
  return r;
}

// Counts whole rows only; a row cut off at the bottom is painted but not counted.
int TTreeView::VisibleRowCount() const { return std::max(ListRect().Height() / ItemHeight(), 0); }

// Does not clip: a row scrolled out of view gets a rectangle above or below the list.
TRect TTreeView::RowRect(int row) const {
  TRect list = ListRect();
  int ih = ItemHeight();
  int top = list.top + (row - top_row_) * ih;
  return {list.left, top, list.right, top + ih};
}

// Where the check box, image or text begins. With an indent of 20 and root lines, a level 2 node
// starts 40 + 20 = 60 pixels into the list.
int TTreeView::NodeLeft(const TTreeNode* n) const {
  return ListRect().left + indent_ * n->Level() + (show_root_ ? indent_ : 0);
}

TTreeNode* TTreeView::TopItem() const { return RowNode(top_row_); }

void TTreeView::SetTopItem(TTreeNode* node) {
  if (node == nullptr) return;
  EnsureRows();
  // A node in a collapsed branch has no row, and the call is ignored.
  if (node->row_ >= 0 && node->row_ < RowCount() && rows_[node->row_] == node) ScrollTo(node->row_);
}

void TTreeView::ScrollTo(int top_row) {
  // The last page stays full: 20 rows with 5 visible give a highest top row of 15.
  int max_top = std::max(RowCount() - VisibleRowCount(), 0);
  top_row = std::clamp(top_row, 0, max_top);
  if (top_row == top_row_) return;
  top_row_ = top_row;
  Invalidate();
}

void TTreeView::MakeVisible(TTreeNode* n) {
  // Expanding the ancestors may raise OnExpanded for each and makes the rows stale, so the row
  // number is read only after EnsureRows.
  for (TTreeNode* p = n->parent_; p != nullptr && p->parent_ != nullptr; p = p->parent_) p->SetExpanded(true);
  EnsureRows();
  int row = n->row_;
  int page = std::max(VisibleRowCount(), 1);
  if (row < top_row_) {
    ScrollTo(row);
  } else if (row >= top_row_ + page) {
    // Scrolls just far enough to make it the last whole row: for row 10 and a page of 5 the top
    // becomes 10 - 5 + 1 = 6, showing rows 6 to 10.
    ScrollTo(row - page + 1);
  }
}

// OnChanging comes first and can refuse, leaving all as it was; OnChange follows once the node is
// selected and in view. Clearing the selection passes nullptr to both. Selecting the same node
// again raises nothing, and a node of another tree is ignored.
void TTreeView::SetSelected(TTreeNode* node) {
  if (node == selected_) return;
  if (node != nullptr && node->tree_ != this) return;
  bool allow = true;
  if (on_changing_) on_changing_(*this, node, allow);
  if (!allow) return;
  if (selected_ != nullptr) NodeChanged(selected_);
  selected_ = node;
  if (node != nullptr) {
    MakeVisible(node);
    NodeChanged(node);
  }
  if (on_change_) on_change_(*this, node);
}

bool TTreeView::StartEdit(TTreeNode* node) {
  // One edit at a time: a second is refused while an editor is open.
  if (read_only_ || node == nullptr || node->tree_ != this || editor_ != nullptr) return false;
  bool allow = true;
  if (on_editing_) on_editing_(*this, node, allow);
  if (!allow) return false;
  MakeVisible(node);
  TRect cell = node->DisplayRect(true);
  if (cell.IsEmpty()) return false;
  auto& ed = Add<TreeEditor>(this);
  // Leaves 20 pixels to type in, and at least 80 in all: a 44 pixel cell gets 80, a 100 pixel one
  // 120.
  ed.SetBounds(cell.left, cell.top, std::max(cell.Width() + 20, 80), cell.Height());
  ed.SetText(node->text_);
  ed.SelectAll();
  editor_ = &ed;
  edit_node_ = node;
  ed.SetFocus();
  return true;
}

void TTreeView::EndEdit(bool cancel, bool focus_tree) {
  if (editor_ == nullptr) return;
  auto* ed = static_cast<TreeEditor*>(editor_);
  TTreeNode* node = edit_node_;
  // Cleared before anything else happens, because moving the focus below can make the editor's
  // DoExit call this method again.
  editor_ = nullptr;
  edit_node_ = nullptr;
  std::string text = ed->Text();
  bool had_focus = focus_tree && ed->Focused();
  // Later: this may run inside the editor's own key handler.
  ed->DeleteLater();
  if (had_focus) SetFocus();
  if (cancel || node == nullptr) return;
  // The handler runs while the node still holds its old text, and also when the text was not
  // changed.
  if (on_edited_) on_edited_(*this, node, text);
  node->SetText(std::move(text));
}

void TTreeView::FullExpand() {
  nodes_.BeginUpdate();
  // Expand covers each subtree, so the loop needs only the top-level nodes.
  for (TTreeNode* n = nodes_.GetFirstNode(); n != nullptr; n = n->GetNextSibling()) n->Expand(true);
  nodes_.EndUpdate();
}

void TTreeView::FullCollapse() {
  nodes_.BeginUpdate();
  for (TTreeNode* n = nodes_.GetFirstNode(); n != nullptr; n = n->GetNextSibling()) n->Collapse(true);
  nodes_.EndUpdate();
}

TTreeNode* TTreeView::GetNodeAt(int x, int y) const {
  TRect list = ListRect();
  // Clamping x lets a point beside the list still find its row; only y can miss. Callers that care
  // about x test it themselves, as GetHitTestInfoAt does.
  if (!list.Contains({std::clamp(x, list.left, list.right - 1), y})) return nullptr;
  return RowNode(top_row_ + (y - list.top) / ItemHeight());
}

THitTests TTreeView::GetHitTestInfoAt(int x, int y) const {
  TTreeNode* n = GetNodeAt(x, y);
  if (n == nullptr || x < ListRect().left || x >= ListRect().right) return kHtNowhere;
  int base = NodeLeft(n);
  if (x < base) {
    // The whole last indent column counts as the button, not just the small box drawn in it.
    if (x >= base - indent_ && n->HasChildren() && show_buttons_) return kHtOnButton;
    return kHtOnIndent;
  }
  if (check_boxes_) {
    if (x < base + kTreeCheckWidth) return kHtOnStateIcon;
    base += kTreeCheckWidth;
  }
  if (images_ != nullptr) {
    if (x < base + images_->Width() + 1) return kHtOnIcon;
    base += images_->Width() + 1;
  }
  if (x < base + MeasureText(GetFont(), n->text_).cx + 4) return kHtOnLabel;
  return kHtOnRight;
}

// The whole subtree takes the clicked node's new state, whatever its nodes had before. OnChecked
// is raised once, for the clicked node, after all of them are set.
void TTreeView::ToggleCheck(TTreeNode* n) {
  if (auto_check_children_) {
    n->SetCheckedSubtree(!n->checked_);
    Invalidate();
  } else {
    n->SetChecked(!n->checked_);
  }
  if (on_checked_) on_checked_(*this, n);
}

// ---- painting -------------------------------------------------------------------

void TTreeView::Paint(Canvas& canvas) {
  TRect r = ClientRect();
  DrawSunkenEdge(canvas, r);
  canvas.SetBrushColor(Color());
  canvas.FillRect(r);
  EnsureRows();
  TRect list = ListRect();
  if (NeedsScrollBar()) {
    DrawVScrollBar(canvas, {list.right, list.top, list.right + kScrollBarSize, list.bottom}, top_row_,
                   VisibleRowCount(), RowCount());
  }
  canvas.Save();
  canvas.IntersectClipRect(list);
  TRect clip = canvas.ClipRect();
  int ih = ItemHeight();
  // Only rows touching the clip are painted. The end rounds up: a clip reaching 40 pixels down
  // with rows of 16 gives (40 + 15) / 16 = 3 rows, the third in part.
  int first = top_row_ + std::max((clip.top - list.top) / ih, 0);
  int last = std::min(top_row_ + (clip.bottom - list.top + ih - 1) / ih, static_cast<int>(rows_.size()));
  for (int row = first; row < last; ++row) PaintRow(canvas, rows_[row], row, RowRect(row));
  canvas.Restore();
}

void TTreeView::PaintRow(Canvas& canvas, TTreeNode* n, int row, const TRect& r) {
  (void)row;
  int base = NodeLeft(n);
  int mid = r.top + r.Height() / 2;
  int level = n->Level();
  if (show_lines_) {
    canvas.SetPen(Pen{kColorBtnShadow, 1, PenStyle::kDot, PenMode::kCopy});
    // The lines of the ancestors that have more siblings below.
    int col = level;
    for (const TTreeNode* a = n->parent_; a != nullptr && a->parent_ != nullptr; a = a->parent_) {
      --col;
      if (a->GetNextSibling() == nullptr) continue;
      // The middle of that ancestor's own button column, so the pieces drawn row by row join into
      // one line.
      int x = ListRect().left + indent_ * col + (show_root_ ? indent_ : 0) - indent_ / 2 - 1;
      // Without root lines the top level has no column to draw in.
      if (show_root_ || col > 0) {
        canvas.MoveTo(x, r.top);
        canvas.LineTo(x, r.bottom);
      }
    }
    if (show_root_ || level > 0) {
      int x = base - indent_ / 2 - 1;
      // A first child joins up to its parent; only the very first top-level node starts its line
      // at its own middle.
      bool has_above = n->GetPrevSibling() != nullptr || level > 0;
      canvas.MoveTo(x, has_above ? r.top : mid);
      canvas.LineTo(x, n->GetNextSibling() != nullptr ? r.bottom : mid + 1);
      canvas.MoveTo(x, mid);
      canvas.LineTo(base, mid);
    }
  }
  if (show_buttons_ && n->HasChildren() && (show_root_ || level > 0)) {
    int cx = base - indent_ / 2 - 1;
    TRect box{cx - 4, mid - 4, cx + 5, mid + 5};
    canvas.SetPen(Pen{kColorBtnShadow});
    canvas.SetBrushColor(kColorWindow);
    canvas.Rectangle(box);
    canvas.SetPenColor(kColorWindowText);
    canvas.MoveTo(cx - 2, mid);
    canvas.LineTo(cx + 3, mid);
    if (!n->expanded_) {
      canvas.MoveTo(cx, mid - 2);
      canvas.LineTo(cx, mid + 3);
    }
  }
  int x = base;
  if (check_boxes_) {
    DrawCheckBox(canvas, x + 1, mid - 6, n->checked_ ? TCheckBoxState::kChecked : TCheckBoxState::kUnchecked,
                 EffectiveEnabled());
    x += kTreeCheckWidth;
  }
  bool sel = n == selected_;
  if (images_ != nullptr) {
    // A selected index below 0 means the selected node keeps its normal image.
    int idx = sel && n->selected_index_ >= 0 ? n->selected_index_ : n->image_index_;
    images_->Draw(canvas, x, mid - images_->Height() / 2, idx, EffectiveEnabled());
    x += images_->Width() + 1;
  }
  TSize ext = canvas.TextExtent(n->text_);
  TRect cell{x, r.top, x + ext.cx + 4, r.bottom};
  bool focused = Focused();
  // Without the focus the selection turns to the button face colour, or is not shown at all with
  // HideSelection.
  if (sel && (focused || !hide_selection_)) {
    canvas.SetBrushColor(focused ? kColorHighlight : kColorBtnFace);
    canvas.FillRect(cell);
    canvas.SetFontColor(focused ? kColorHighlightText : kColorWindowText);
  } else {
    canvas.SetFontColor(EffectiveEnabled() ? GetFont().color : kColorGrayText);
  }
  canvas.SetBrushStyle(BrushStyle::kClear);
  canvas.TextOut(x + 2, r.top + (r.Height() - ext.cy) / 2, n->text_);
}

// ---- input ----------------------------------------------------------------------

void TTreeView::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  // The second press of a double click is left to DblClick; handling it here too would toggle a
  // button or check box again.
  if (button == TMouseButton::kLeft && !(shift & kSsDouble)) {
    TRect list = ListRect();
    if (NeedsScrollBar() && x >= list.right && x < list.right + kScrollBarSize) {
      ScrollTo(VScrollBarHit({list.right, list.top, list.right + kScrollBarSize, list.bottom}, y - list.top,
                             top_row_, VisibleRowCount(), RowCount()));
    } else if (TTreeNode* n = GetNodeAt(x, y)) {
      THitTests ht = GetHitTestInfoAt(x, y);
      if (ht & kHtOnButton) {
        n->SetExpanded(!n->expanded_);
      } else if (ht & kHtOnStateIcon) {
        // The box is toggled even when a handler refuses the selection.
        SetSelected(n);
        ToggleCheck(n);
      } else if (ht & (kHtOnIcon | kHtOnLabel | kHtOnRight | kHtOnIndent)) {
        SetSelected(n);
      }
    }
  }
  TCustomControl::MouseDown(button, shift, x, y);
}

void TTreeView::DblClick() {
  TCustomForm* f = ParentForm();
  if (f != nullptr && f->Screen() != nullptr) {
    // The event carries no position, so the cursor's is used. Only the image and the text toggle
    // the node.
    TPoint p = ScreenToClient(f->Screen()->CursorPos());
    TTreeNode* n = GetNodeAt(p.x, p.y);
    THitTests ht = GetHitTestInfoAt(p.x, p.y);
    if (n != nullptr && (ht & (kHtOnIcon | kHtOnLabel)) && n->HasChildren()) n->SetExpanded(!n->expanded_);
  }
  TCustomControl::DblClick();
}

bool TTreeView::MouseWheel(TShiftState shift, int delta, TPoint pos) {
  if (TCustomControl::MouseWheel(shift, delta, pos)) return true;
  // One notch of 120 moves three rows. The division comes first, so a delta smaller than 120 moves
  // none.
  ScrollTo(top_row_ - delta / 120 * 3);
  return true;
}

void TTreeView::KeyDown(uint16_t& key, TShiftState shift) {
  TCustomControl::KeyDown(key, shift);
  if (key == 0) return;
  EnsureRows();
  int rows = RowCount();
  if (rows == 0) return;
  // -1 stands for no selection or one without a row; Up and Down then both go to the first row.
  int cur = selected_ != nullptr && selected_->IsVisible() ? selected_->row_ : -1;
  // One row less than a page, so a row of the old page stays in view as a landmark.
  int page = std::max(VisibleRowCount() - 1, 1);
  int to = cur;
  switch (key) {
    case kVkUp: to = cur < 0 ? 0 : cur - 1; break;
    case kVkDown: to = cur + 1; break;
    case kVkHome: to = 0; break;
    case kVkEnd: to = rows - 1; break;
    case kVkPrior: to = cur - page; break;
    case kVkNext: to = cur + page; break;
    case kVkLeft:
      if (selected_ != nullptr && selected_->expanded_ && selected_->HasChildren()) {
        selected_->SetExpanded(false);
      } else if (selected_ != nullptr && selected_->parent_ != &nodes_.root_) {
        SetSelected(selected_->parent_);
      }
      key = 0;
      return;
    case kVkRight:
      if (selected_ != nullptr && selected_->HasChildren()) {
        if (!selected_->expanded_) {
          selected_->SetExpanded(true);
        } else {
          SetSelected(selected_->GetFirstChild());
        }
      }
      key = 0;
      return;
    case kVkAdd:
    case kVkSubtract:
      if (selected_ != nullptr) selected_->SetExpanded(key == kVkAdd);
      key = 0;
      return;
    case kVkSpace:
      if (check_boxes_ && selected_ != nullptr) ToggleCheck(selected_);
      return;
    case kVkF1 + 1:  // F2
      StartEdit(selected_);
      key = 0;
      return;
    default: return;
  }
  // Down on the last row comes back to the same row: nothing is selected anew, but the key is
  // still used up.
  to = std::clamp(to, 0, rows - 1);
  if (to != cur) SetSelected(rows_[to]);
  key = 0;
}

void TTreeView::KeyPress(char32_t& key) {
  TCustomControl::KeyPress(key);
  // The keypad keys may already have done this in KeyDown; setting the same state twice has no
  // further effect.
  if ((key == U'+' || key == U'-') && selected_ != nullptr) {
    selected_->SetExpanded(key == U'+');
    key = 0;
  } else if (key == U' ') {
    key = 0;
  }
}

void TTreeView::Resize() {
  // A taller view allows a smaller highest top row: with 20 rows, going from 5 to 8 visible pulls
  // a top row of 15 back to 12.
  ScrollTo(top_row_);
  TCustomControl::Resize();
}

}  // namespace qa
