/*
 * Keeps a tree of graphs, their window controls and their repainting in step. A subject's
 * notification enters a graph through Update and, when the graph is showing, goes on through
 * Redraw to Paint; a composite's Redraw and input methods walk its child list instead. Mouse
 * events start in a leaf's picture, go up to the direct parent and from there down to the
 * children. hosted_ records whose controls sit on a graph, children_ records who gets forwarded
 * calls, and AddGraph fills both. Control ownership moves between graph and window parent through
 * MoveControlTo.
 */
#include "views/StockGraph.h"

#include <algorithm>
#include <exception>

#include "chart/IndicatorParams.h"
#include "core/Log.h"

namespace qa {

// ---- TStockGraphPanel ----------------------------------------------------------

TStockGraphPanel::TStockGraphPanel() {
  SetBevelOuter(TBevelCut::kNone);
  SetColor(kColorBlack);
}

void TStockGraphPanel::SetEraseBackground(bool on) {
  if (erase_background_ == on) return;
  erase_background_ = on;
  Invalidate();
}

void TStockGraphPanel::Paint(Canvas& canvas) {
  // The canvas comes with a brush of the panel's colour.
  if (erase_background_) canvas.FillRect(ClientRect());
}

// ---- TBaseStockGraph -----------------------------------------------------------

// A graph starts with the global block, so nothing paints with an empty
// one before its owner styles it.
TBaseStockGraph::TBaseStockGraph(TSubjectData* subject1, TSubjectData* subject2)
    : TObserver(subject1, subject2), style_(GlobalIndicatorParams()) {}

TBaseStockGraph::~TBaseStockGraph() {
  // Graphs still on our window control get their controls back before it
  // goes.
  for (TBaseStockGraph* g : std::vector<TBaseStockGraph*>(hosted_)) {
    // The link is cleared directly, not through PlaceOn, which would call back into Unhost. After
    // that the hosted graph holds its control in its own owned_ and survives this one.
    g->parent_graph_ = nullptr;
    g->MoveControlTo(nullptr);
  }
  hosted_.clear();
  if (parent_graph_ != nullptr) {
    TBaseStockGraph* parent = parent_graph_;
    parent->Unhost(this);
    // The base RemoveGraph throws GraphError, so the call is made on composites alone. In a
    // composite that is deleting its children the list is already empty and the call finds
    // nothing.
    if (auto* composite = dynamic_cast<TCompositeStockGraph*>(parent)) composite->RemoveGraph(this);
  }
  // While the control sits on a window, owned_ is empty. Taking it back first is what lets the
  // reset below free it.
  MoveControlTo(nullptr);
  owned_.reset();
  control_ = nullptr;
  // TObserver's destructor detaches from the subjects.
}

// The old control leaves its window before the assignment, so that owned_ holds it and the
// assignment frees it. The new control starts without a window parent, even when the old one had a
// place.
void TBaseStockGraph::SetControl(std::unique_ptr<TControl> control) {
  MoveControlTo(nullptr);
  owned_ = std::move(control);
  control_ = owned_.get();
}

// Releases the pointer without deleting: the window has freed the control already, and a pointer
// left in owned_ would be freed a second time. With control_ null the geometry and visibility
// calls do nothing.
void TBaseStockGraph::ForgetControl() {
  (void)owned_.release();
  control_ = nullptr;
}

// Keeps the rule that owned_ is filled exactly while the control has no window parent. The three
// branches are window to graph, graph to window, and window to window, where owned_ stays empty.
void TBaseStockGraph::MoveControlTo(TWinControl* host) {
  if (control_ == nullptr) return;
  TWinControl* now = control_->Parent();
  // Also catches a parentless control asked to become parentless; the next branch would otherwise
  // call RemoveControl through a null parent.
  if (now == host) return;
  if (host == nullptr) {
    owned_ = now->RemoveControl(control_);
  } else if (now == nullptr) {
    host->InsertControl(std::move(owned_));
  } else {
    control_->SetParent(host);
  }
}

void TBaseStockGraph::Unhost(TBaseStockGraph* graph) {
  auto it = std::find(hosted_.begin(), hosted_.end(), graph);
  if (it != hosted_.end()) hosted_.erase(it);
}

void TBaseStockGraph::Update() {
  TObserver::Update();
  if (IsShowing()) Redraw();
}

void TBaseStockGraph::SetParentGraph(TBaseStockGraph* parent) {
  if (parent == nullptr) {
    PlaceOn(nullptr);
    return;
  }
  TWinControl* host = parent->GetControl();  // raises before anything changes
  // Calling again with the same parent adds no second hosted_ entry, but the control is still
  // moved back if it has left the parent's window. A composite's children_ is not filled here;
  // AddGraph does that.
  if (parent_graph_ != parent) {
    if (parent_graph_ != nullptr) parent_graph_->Unhost(this);
    parent_graph_ = parent;
    parent->hosted_.push_back(this);
  }
  MoveControlTo(host);
}

void TBaseStockGraph::PlaceOn(TWinControl* host) {
  if (parent_graph_ != nullptr) {
    parent_graph_->Unhost(this);
    parent_graph_ = nullptr;
  }
  MoveControlTo(host);
}

TWinControl* TBaseStockGraph::GetControl() { throw GraphError(kNoWindowControlText); }

// Empty handlers rather than throwing ones, so a composite can forward input to its children
// without asking what kind they are.
void TBaseStockGraph::MouseMove(TBaseStockGraph*, TShiftState, int, int) {}
void TBaseStockGraph::MouseUp(TMouseButton, TShiftState, int, int) {}
void TBaseStockGraph::MouseDown(TMouseButton, TShiftState, int, int) {}
void TBaseStockGraph::KeyDown(uint16_t, TShiftState) {}

void TBaseStockGraph::Paint() {
  // The form paints what is damaged at the loop's next pass: a quote push
  // notifies many graphs, and the window is painted once for all of them.
  if (control_ != nullptr && control_->Visible()) control_->Invalidate();
}

void TBaseStockGraph::SetVisible(bool visible) {
  if (control_ != nullptr) control_->SetVisible(visible);
}

bool TBaseStockGraph::GetVisible() const { return control_ != nullptr && control_->Visible(); }

// The block is stored before the virtual Redraw, since the drawing code reads its colours from
// style_.
void TBaseStockGraph::SetStyle(const RDataRecord_ZBCS& block) {
  style_ = block;
  Redraw();
}

void TBaseStockGraph::AddGraph(TBaseStockGraph*) { throw GraphError(kNoAddGraphText); }
void TBaseStockGraph::RemoveGraph(TBaseStockGraph*) { throw GraphError(kNoRemoveGraphText); }
TBaseStockGraph* TBaseStockGraph::GetGraph(int) { throw GraphError(kNoGetGraphText); }
std::unique_ptr<TStockGraphIterator> TBaseStockGraph::CreateIterator() { throw GraphError(kNoIteratorText); }

void TBaseStockGraph::Redraw() { Paint(); }

void TBaseStockGraph::BringToFront() {
  if (control_ != nullptr) control_->BringToFront();
}

void TBaseStockGraph::SetAlign(TAlign align) {
  if (control_ != nullptr) control_->SetAlign(align);
}
void TBaseStockGraph::SetLeft(int x) {
  if (control_ != nullptr) control_->SetLeft(x);
}
void TBaseStockGraph::SetTop(int y) {
  if (control_ != nullptr) control_->SetTop(y);
}
void TBaseStockGraph::SetWidth(int w) {
  if (control_ != nullptr) control_->SetWidth(w);
}
void TBaseStockGraph::SetHeight(int h) {
  if (control_ != nullptr) control_->SetHeight(h);
}
int TBaseStockGraph::GetLeft() const { return control_ != nullptr ? control_->Left() : 0; }
int TBaseStockGraph::GetTop() const { return control_ != nullptr ? control_->Top() : 0; }
int TBaseStockGraph::GetWidth() const { return control_ != nullptr ? control_->Width() : 0; }
int TBaseStockGraph::GetHeight() const { return control_ != nullptr ? control_->Height() : 0; }

bool TBaseStockGraph::IsShowing() const {
  if (control_ == nullptr) return false;
  // The walk starts at the control itself, so a visible picture on a hidden panel gives false at
  // the second step.
  for (const TControl* c = control_; c != nullptr; c = c->Parent()) {
    if (!c->Visible()) return false;
  }
  return true;
}

// ---- TStockGraphIterator -------------------------------------------------------

TBaseStockGraph* TStockGraphIterator::CurrentItem() const {
  // An empty list would fail the range test too, so it is tested first to get its own text. With
  // three entries, index 2 is the last valid one and index 3 gives kIteratorDoneText.
  if (list_.empty()) throw EIteratorError(kIteratorEmptyText);
  if (index_ < 0 || index_ >= static_cast<int32_t>(list_.size())) throw EIteratorError(kIteratorDoneText);
  return list_[static_cast<size_t>(index_)];
}

// ---- TCompositeStockGraph ------------------------------------------------------

TCompositeStockGraph::TCompositeStockGraph(TSubjectData* subject1, TSubjectData* subject2)
    : TBaseStockGraph(subject1, subject2) {
  auto panel = std::make_unique<TStockGraphPanel>();
  // The raw pointer stays good after SetControl takes the unique_ptr, because moving the pointer
  // does not move the panel.
  panel_ = panel.get();
  panel_->SetOnResize([this](TControl&) { PanelResized(); });
  SetControl(std::move(panel));
}

TCompositeStockGraph::~TCompositeStockGraph() {
  // The handler captures this. It is removed first so that a resize during teardown cannot reach a
  // list that is being taken apart.
  panel_->SetOnResize(nullptr);
  std::vector<TBaseStockGraph*> children;
  // A dying child calls RemoveGraph on its parent. Swapping the list out means that call searches
  // an empty children_ and cannot shift the entries this loop is walking.
  children.swap(children_);
  if (owns_children_) {
    for (TBaseStockGraph* child : children) {
      if (child == nullptr) continue;
      try {
        delete child;
      } catch (const std::exception& e) {
        WriteLog(std::string("释放子图形出错：") + e.what());
      }
    }
  }
  // The base destructor hands the remaining hosted controls back and frees
  // the panel.
}

void TCompositeStockGraph::AddGraph(TBaseStockGraph* graph) {
  if (graph == nullptr) return;
  // A graph cannot sit inside itself.
  auto* win = dynamic_cast<TWinControl*>(graph->Control());
  // Refuses this graph and a graph whose window control already contains this panel, since either
  // would close a loop in the tree. A control that is no TWinControl casts to null and passes.
  if (graph == this || (win != nullptr && win->ContainsControl(panel_))) {
    WriteLog(ClassName() + "不能包含自身");
    return;
  }
  if (auto* old = dynamic_cast<TCompositeStockGraph*>(graph->ParentGraph()); old != nullptr && old != this) {
    // This takes the graph off the old composite's child list; its hosted_ entry there goes when
    // SetParentGraph switches the parent below.
    old->RemoveGraph(graph);
  }
  children_.push_back(graph);
  graph->SetParentGraph(this);
}

// Erases the first match and accepts a graph that is not listed. When the composite owns its
// children, a removed one is no longer deleted by the destructor, so its deletion passes to the
// caller.
void TCompositeStockGraph::RemoveGraph(TBaseStockGraph* graph) {
  auto it = std::find(children_.begin(), children_.end(), graph);
  if (it != children_.end()) children_.erase(it);
}

TBaseStockGraph* TCompositeStockGraph::GetGraph(int index) {
  // The test comes before the cast to size_t, in which -1 would turn into a huge index.
  if (index < 0 || index >= ChildCount()) throw std::out_of_range("list index out of bounds");
  return children_[static_cast<size_t>(index)];
}

std::unique_ptr<TStockGraphIterator> TCompositeStockGraph::CreateIterator() {
  // The iterator reads the live list, not a copy, and its index does not follow changes. If a is
  // removed from a, b, c during its own turn, the next step lands on c and b is passed over.
  return std::make_unique<TStockGraphIterator>(children_);
}

void TCompositeStockGraph::MouseMove(TBaseStockGraph* sender, TShiftState shift, int x, int y) {
  auto it = CreateIterator();
  for (; !it->IsDone(); it->Next()) {
    TBaseStockGraph* g = it->CurrentItem();
    // The sender has handled the move in its picture's handler already. The event is not passed on
    // to this composite's own parent, so siblings of the composite do not see it.
    if (g != sender) g->MouseMove(sender, shift, x, y);
  }
}

void TCompositeStockGraph::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  auto it = CreateIterator();
  for (; !it->IsDone(); it->Next()) it->CurrentItem()->MouseUp(button, shift, x, y);
}

void TCompositeStockGraph::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  auto it = CreateIterator();
  for (; !it->IsDone(); it->Next()) it->CurrentItem()->MouseDown(button, shift, x, y);
}

void TCompositeStockGraph::KeyDown(uint16_t key, TShiftState shift) {
  auto it = CreateIterator();
  for (; !it->IsDone(); it->Next()) it->CurrentItem()->KeyDown(key, shift);
}

// This composite's block colours the panel alone; the children redraw from the blocks they hold
// themselves. SetStyle on a composite therefore does not recolour its children, SetStyleAll does.
void TCompositeStockGraph::Redraw() {
  panel_->SetColor(style_.ImageBackColor);
  auto it = CreateIterator();
  for (; !it->IsDone(); it->Next()) it->CurrentItem()->Redraw();
}

void TCompositeStockGraph::SetStyleAll(const RDataRecord_ZBCS& block) {
  // Redraws the children once with the blocks they still have; the loop then gives them the new
  // block and draws them again, which is the picture that stays.
  SetStyle(block);
  auto it = CreateIterator();
  for (; !it->IsDone(); it->Next()) {
    TBaseStockGraph* g = it->CurrentItem();
    g->SetStyle(block);
    if (auto* composite = dynamic_cast<TCompositeStockGraph*>(g)) composite->SetStyleAll(block);
  }
}

void TCompositeStockGraph::SetCodeAll(const std::string& code) {
  auto it = CreateIterator();
  for (; !it->IsDone(); it->Next()) {
    TBaseStockGraph* g = it->CurrentItem();
    if (auto* leaf = dynamic_cast<TStockGraph*>(g)) {
      leaf->SetCode(code);
    } else if (auto* composite = dynamic_cast<TCompositeStockGraph*>(g)) {
      composite->SetCodeAll(code);
    }
  }
}

void TCompositeStockGraph::PanelResized() {
  // Called from the control tree's layout: an error here must not escape
  // into it.
  try {
    // The owner goes first so it can place the children for the new panel size; a leaf's Redraw
    // then fits its picture to the bounds it was given.
    if (on_resize_) on_resize_(*this);
    auto it = CreateIterator();
    for (; !it->IsDone(); it->Next()) it->CurrentItem()->Redraw();
  } catch (const std::exception& e) {
    WriteLog(ClassName() + "重画出错：" + e.what());
  }
}

// ---- TSplittreStockGraph -------------------------------------------------------

TSplittreStockGraph::TSplittreStockGraph(TSubjectData* subject1, TSubjectData* subject2)
    : TBaseStockGraph(subject1, subject2) {
  auto splitter = std::make_unique<TSplitter>();
  splitter_ = splitter.get();
  splitter_->SetColor(kColorBlack);
  SetControl(std::move(splitter));
}

void TSplittreStockGraph::SetColor(TColor color) { splitter_->SetColor(color); }

void TSplittreStockGraph::SetOnMoved(TNotifyEvent h) { splitter_->SetOnMoved(std::move(h)); }

// ---- TStockGraph ---------------------------------------------------------------

TStockGraph::TStockGraph(TSubjectData* subject1, TSubjectData* subject2)
    : TStockGraph(std::make_unique<TImage>(), subject1, subject2) {}

TStockGraph::TStockGraph(std::unique_ptr<TImage> image, TSubjectData* subject1, TSubjectData* subject2)
    : TBaseStockGraph(subject1, subject2) {
  image_ = image.get();
  image_->SetOnMouseMove([this](TControl&, TShiftState shift, int x, int y) {
    // The leaf handles the move itself, because the parent's MouseMove leaves out the sender.
    MouseMove(this, shift, x, y);
    if (ParentGraph() != nullptr) ParentGraph()->MouseMove(this, shift, x, y);
  });
  // No direct MouseDown call on this leaf: the parent sends the press to its children, this one
  // included, and a second call would deliver it twice. A leaf without a parent graph ignores the
  // press.
  image_->SetOnMouseDown([this](TControl&, TMouseButton button, TShiftState shift, int x, int y) {
    if (ParentGraph() != nullptr) ParentGraph()->MouseDown(button, shift, x, y);
  });
  image_->SetOnMouseUp([this](TControl&, TMouseButton button, TShiftState shift, int x, int y) {
    // Goes through the virtual method so a subclass can handle a release on its picture
    // differently.
    ImageMouseUp(button, shift, x, y);
  });
  SetControl(std::move(image));
}

void TStockGraph::Paint() {
  Canvas& c = ImageCanvas();
  c.SetFontName("宋体");
  c.SetFontSize(9);
  c.SetBrush(Brush{style_.ImageBackColor, BrushStyle::kSolid});
  // The pen has the same colour as the brush, so the rectangle shows no border. Setting the mode
  // to kCopy undoes whatever mode earlier drawing left on the canvas.
  c.SetPen(Pen{style_.ImageBackColor, 1, PenStyle::kSolid, PenMode::kCopy});
  c.Rectangle(0, 0, image_->Width(), image_->Height());
}

void TStockGraph::Redraw() {
  TBitmap& picture = image_->Bitmap();
  int width = picture.Width();
  int height = picture.Height();
  // A side of zero keeps the picture's present size. With a 200 x 100 picture and a 300 x 0
  // control, the picture becomes 300 x 100 and Resized fires once.
  if (image_->Width() > 0 && image_->Width() != width) width = image_->Width();
  if (image_->Height() > 0 && image_->Height() != height) height = image_->Height();
  if (width != picture.Width() || height != picture.Height()) {
    picture.SetSize(width, height);
    Resized();
  }
  // Reaches the virtual Paint, which draws into the picture. Resized has run by then, so a
  // subclass can rely on sizes it recalculated there.
  TBaseStockGraph::Redraw();
  image_->Invalidate();  // shown at the loop's next pass, with the rest of the push
}

void TStockGraph::SetCode(const std::string& code) {
  if (code == code_) return;
  // Stored before Update, so an update handler that refills data finds the new code in Code().
  code_ = code;
  Update();
}

bool TStockGraph::RowShown(int row) const {
  int room = image_->Height();
  // The room is what the parent leaves below the picture's top. With rows of 15, a picture 100
  // high at top 40 and a parent 120 high, the room is 80: row 4 ends at 75 and shows, row 5 would
  // end at 90 and does not.
  if (const TWinControl* parent = image_->Parent()) room = std::min(room, parent->ClientHeight() - image_->Top());
  return (row + 1) * row_height_ <= room;
}

void TStockGraph::DrawPairRow(int row, const std::string& label1, const std::string& value1,
                              const std::string& label2, const std::string& value2, TColor label1_color,
                              TColor value1_color, TColor label2_color, TColor value2_color) {
  if (!RowShown(row)) return;
  Canvas& c = ImageCanvas();
  c.SetFontSize(12);
  // Label and value share one rectangle, so the brush must be clear or the second text could wipe
  // out the first.
  c.SetBrushStyle(BrushStyle::kClear);
  c.SetFontColor(style_.TitleFontColor1);
  const int w = image_->Width();
  const int top = row * row_height_;
  const int bottom = (row + 1) * row_height_;
  constexpr uint32_t kFlags = kDtSingleLine | kDtNoPrefix;
  // At a width of 200 the halves run from 3 to 97 and from 103 to 197.
  const TRect left{3, top, w / 2 - 3, bottom};
  const TRect right{w / 2 + 3, top, w - 3, bottom};
  c.SetFontColor(label1_color);
  c.DrawText(label1, left, kFlags | kDtLeft);
  c.SetFontColor(value1_color);
  c.DrawText(value1, left, kFlags | kDtRight);
  c.SetFontColor(label2_color);
  c.DrawText(label2, right, kFlags | kDtLeft);
  c.SetFontColor(value2_color);
  c.DrawText(value2, right, kFlags | kDtRight);
}

void TStockGraph::DrawTripleRow(int row, const std::string& label, const std::string& value1,
                                const std::string& value2, TColor label_color, TColor value_color) {
  if (!RowShown(row)) return;
  Canvas& c = ImageCanvas();
  c.SetFontSize(12);
  c.SetBrushStyle(BrushStyle::kClear);
  c.SetFontColor(style_.TitleFontColor1);
  const int w = image_->Width();
  const int top = row * row_height_;
  const int bottom = (row + 1) * row_height_;
  constexpr uint32_t kFlags = kDtSingleLine | kDtNoPrefix;
  c.SetFontColor(label_color);
  // At a width of 300 the label has 3 to 147, value1 103 to 197 and value2 197 to 297. Label and
  // value1 overlap, so a long label can run into the first value.
  c.DrawText(label, TRect{3, top, w / 2 - 3, bottom}, kFlags | kDtLeft);
  c.SetFontColor(value_color);
  c.DrawText(value1, TRect{w / 3 + 3, top, 2 * w / 3 - 3, bottom}, kFlags | kDtRight);
  c.DrawText(value2, TRect{2 * w / 3 - 3, top, w - 3, bottom}, kFlags | kDtRight);
}

void TStockGraph::ImageMouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (ParentGraph() != nullptr) ParentGraph()->MouseUp(button, shift, x, y);
}

}  // namespace qa
