// Graphs: the panels, pictures, splitters and grids of the main window's
// display area as one tree of observers.
//
// A graph is a TObserver (core/Observer.h) that owns exactly one control,
// knows the graph that contains it (ParentGraph) and keeps its own copy of
// the indicator and colour block (Style), from which it takes every colour.
// Composite graphs hold child graphs on a black panel and pass mouse, key,
// colour and stock-code changes down the tree; TStockGraph leaves draw text
// rows on a picture; splitter graphs resize their neighbours; grids are
// graphs whose control is a grid.
//
// Ownership: a graph owns its control. While the control sits on its parent
// graph's panel (or on a host window given with PlaceOn) the panel holds it,
// and the graph takes it back and frees it when the graph dies. A composite
// does not own its children unless OwnsChildren is set. A graph that dies
// leaves its composite's child list; a composite that dies without owning
// its children hands their controls back to them (they become parentless).
// REQUIRES: a host window given with PlaceOn outlives the graph.
//
// Errors: the operations a graph does not support raise GraphError with the
// fixed texts below; they signal a programming error. The iterator raises
// EIteratorError when read past its end.
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/IndicatorBlocks.h"
#include "core/Observer.h"
#include "platform/gfx/Control.h"
#include "platform/gfx/StdControls.h"

namespace qa {

class TBaseStockGraph;
class TCompositeStockGraph;
class TStockGraphIterator;

// The texts of the errors a graph raises.
inline constexpr const char* kNoWindowControlText = "该类不存在窗口控件！";
inline constexpr const char* kNoAddGraphText = "该类不支持添加子图形方法！";
inline constexpr const char* kNoRemoveGraphText = "该类不支持删除子图形方法！";
inline constexpr const char* kNoGetGraphText = "该类不支持存取子图形方法！";
inline constexpr const char* kNoIteratorText = "该类不支持图形组合方法！";
inline constexpr const char* kIteratorEmptyText = "当前列表为空！";
inline constexpr const char* kIteratorDoneText = "当前列表遍历已经结束！";

// An operation the graph does not support (the message says which).
class GraphError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// CurrentItem of an empty or exhausted iterator.
class EIteratorError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The black panel of composite graphs, also a plain black host panel for
// views: no bevel, no caption. It paints nothing of its own unless
// EraseBackground is set (then it fills itself with its colour): the graphs
// on it paint every pixel.
class TStockGraphPanel : public TPanel {
 public:
  TStockGraphPanel();

  bool EraseBackground() const { return erase_background_; }
  void SetEraseBackground(bool on);

 protected:
  void Paint(Canvas& canvas) override;

 private:
  bool erase_background_ = false;
};

class TBaseStockGraph : public TObserver {
 public:
  // Either subject may be null; the graph observes each given one.
  explicit TBaseStockGraph(TSubjectData* subject1 = nullptr, TSubjectData* subject2 = nullptr);
  // Frees the control (taken back from its window parent first), hands the
  // controls of the graphs it hosts back to them, leaves its parent graph's
  // child list, then detaches from the subjects.
  ~TBaseStockGraph() override;

  // Observer notification: OnUpdate first (the owner refills its data), then
  // Redraw, only while IsShowing: a hidden graph never paints.
  void Update() override;

  // ParentGraph := parent and the control moves onto parent->GetControl().
  // Raises GraphError(kNoWindowControlText) when the parent has no window
  // control (nothing changes then). Null takes the control off its window
  // parent (parentless, owned by this graph again).
  virtual void SetParentGraph(TBaseStockGraph* parent);
  // The window control children's controls sit on. Raises
  // GraphError(kNoWindowControlText) unless the graph hosts children.
  virtual TWinControl* GetControl();

  // Input passed down the tree. sender: the leaf the mouse is over.
  virtual void MouseMove(TBaseStockGraph* sender, TShiftState shift, int x, int y);
  virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  virtual void KeyDown(uint16_t key, TShiftState shift);

  // Marks the visible control for the form's next paint (the loop's next
  // pass, or an explicit Update of the form).
  virtual void Paint();
  virtual void SetVisible(bool visible);
  // The control's visibility; false without a control.
  virtual bool GetVisible() const;
  // Replaces Style as a whole, then Redraw.
  virtual void SetStyle(const RDataRecord_ZBCS& block);

  // Tree operations; a leaf raises GraphError with kNoAddGraphText,
  // kNoRemoveGraphText, kNoGetGraphText and kNoIteratorText.
  virtual void AddGraph(TBaseStockGraph* graph);
  virtual void RemoveGraph(TBaseStockGraph* graph);
  virtual TBaseStockGraph* GetGraph(int index);
  virtual std::unique_ptr<TStockGraphIterator> CreateIterator();

  // Paint, by default.
  virtual void Redraw();
  virtual void BringToFront();

  // Geometry of the control (nothing / 0 without one).
  void SetAlign(TAlign align);
  void SetLeft(int x);
  void SetTop(int y);
  void SetWidth(int w);
  void SetHeight(int h);
  int GetLeft() const;
  int GetTop() const;
  int GetWidth() const;
  int GetHeight() const;
  // The control and every window parent above it are visible (a control
  // without parents counts by itself); false without a control.
  bool IsShowing() const;

  // Puts the control on a host window that is no graph (a form, a view's
  // panel); ParentGraph becomes null. Null takes it off again.
  void PlaceOn(TWinControl* host);

  TControl* Control() const { return control_; }
  TBaseStockGraph* ParentGraph() const { return parent_graph_; }
  const RDataRecord_ZBCS& Style() const { return style_; }

 protected:
  // Subclass constructors hand over the control they made.
  void SetControl(std::unique_ptr<TControl> control);
  // The control's window freed it: the graph forgets it without touching it.
  void ForgetControl();

  RDataRecord_ZBCS style_{};

 private:
  // Moves the control to `host` (null: parentless, owned here).
  void MoveControlTo(TWinControl* host);
  void Unhost(TBaseStockGraph* graph);

  std::unique_ptr<TControl> owned_;  // the control while it has no window parent
  TControl* control_ = nullptr;
  TBaseStockGraph* parent_graph_ = nullptr;
  // The graphs whose controls sit on this graph's window control.
  std::vector<TBaseStockGraph*> hosted_;
};

// Walks a composite's child list: while (!it->IsDone()) { it->CurrentItem();
// it->Next(); }. The list must outlive the iterator.
class TStockGraphIterator {
 public:
  explicit TStockGraphIterator(const std::vector<TBaseStockGraph*>& list) : list_(list) {}
  void Next() { ++index_; }
  bool IsDone() const { return list_.empty() || index_ >= static_cast<int32_t>(list_.size()); }
  // Raises EIteratorError(kIteratorEmptyText) on an empty list and
  // EIteratorError(kIteratorDoneText) at or past the end.
  TBaseStockGraph* CurrentItem() const;
  int32_t Index() const { return index_; }

 private:
  const std::vector<TBaseStockGraph*>& list_;
  int32_t index_ = 0;
};

// A graph of graphs on a TStockGraphPanel.
class TCompositeStockGraph : public TBaseStockGraph {
 public:
  using ResizeEvent = std::function<void(TCompositeStockGraph& sender)>;

  explicit TCompositeStockGraph(TSubjectData* subject1 = nullptr, TSubjectData* subject2 = nullptr);
  // Frees the children when OwnsChildren (in list order, a failing one
  // skipped), then the panel.
  ~TCompositeStockGraph() override;

  TWinControl* GetControl() override { return panel_; }
  TStockGraphPanel& Panel() const { return *panel_; }

  // Appends the child (moving it out of another composite's list first) and
  // moves its control onto the panel. Null is ignored.
  void AddGraph(TBaseStockGraph* graph) override;
  // Removes the child from the list only: its control stays on the panel.
  void RemoveGraph(TBaseStockGraph* graph) override;
  // Raises std::out_of_range for a bad index.
  TBaseStockGraph* GetGraph(int index) override;
  std::unique_ptr<TStockGraphIterator> CreateIterator() override;
  int ChildCount() const { return static_cast<int>(children_.size()); }
  const std::vector<TBaseStockGraph*>& Children() const { return children_; }

  // To every child but sender, so siblings follow the cursor.
  void MouseMove(TBaseStockGraph* sender, TShiftState shift, int x, int y) override;
  // To every child, the originating leaf included.
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void KeyDown(uint16_t key, TShiftState shift) override;
  // Panel colour := ImageBackColor, then Redraw on every child in order.
  void Redraw() override;

  // SetStyle on itself and every child, and SetStyleAll on composite ones.
  virtual void SetStyleAll(const RDataRecord_ZBCS& block);
  // SetCode on TStockGraph children, SetCodeAll on composite ones; other
  // graphs (grids, splitters) are skipped.
  virtual void SetCodeAll(const std::string& code);

  bool OwnsChildren() const { return owns_children_; }
  void SetOwnsChildren(bool on) { owns_children_ = on; }
  // Fired when the panel was resized, before the children redraw.
  void SetOnResize(ResizeEvent h) { on_resize_ = std::move(h); }

 private:
  void PanelResized();

  TStockGraphPanel* panel_;
  std::vector<TBaseStockGraph*> children_;
  bool owns_children_ = false;
  ResizeEvent on_resize_;
};

// A splitter between graphs: black, resizes its aligned neighbour.
class TSplittreStockGraph : public TBaseStockGraph {
 public:
  explicit TSplittreStockGraph(TSubjectData* subject1 = nullptr, TSubjectData* subject2 = nullptr);

  TSplitter& Splitter() const { return *splitter_; }
  void SetColor(TColor color);
  // After the user dragged the splitter (views store its position).
  void SetOnMoved(TNotifyEvent h);

 private:
  TSplitter* splitter_;
};

// A leaf that draws on its own picture (a TImage): text rows, the stock code
// it shows, mouse routing into its parent graph.
class TStockGraph : public TBaseStockGraph {
 public:
  explicit TStockGraph(TSubjectData* subject1 = nullptr, TSubjectData* subject2 = nullptr);

  TImage& Image() const { return *image_; }
  Canvas& ImageCanvas() const { return image_->ImageCanvas(); }

  // Clears the whole picture in ImageBackColor, font "宋体" 9 points.
  // Subclasses draw their content after calling it.
  void Paint() override;
  // Resizes the picture to the control (Resized when it changed), Paint,
  // then marks the picture for the form's next paint.
  void Redraw() override;

  // Stores the code and calls Update when it differs from Code.
  virtual void SetCode(const std::string& code);
  const std::string& Code() const { return code_; }

  // Text row `row` (0-based, RowHeight high) as two label/value pairs: the
  // left half from x = 3 to width/2 - 3, the right one from width/2 + 3 to
  // width - 3, each label left- and each value right-aligned, font size 12.
  virtual void DrawPairRow(int row, const std::string& label1, const std::string& value1,
                           const std::string& label2, const std::string& value2, TColor label1_color,
                           TColor value1_color, TColor label2_color, TColor value2_color);
  // A label in 3 .. width/2 - 3, value1 right-aligned in width/3 + 3 ..
  // 2*width/3 - 3 and value2 right-aligned in 2*width/3 - 3 .. width - 3.
  virtual void DrawTripleRow(int row, const std::string& label, const std::string& value1,
                             const std::string& value2, TColor label_color, TColor value_color);
  // The picture's mouse release: MouseUp of the parent graph.
  virtual void ImageMouseUp(TMouseButton button, TShiftState shift, int x, int y);
  // The picture changed size (in Redraw). Nothing by default.
  virtual void Resized() {}

  int32_t RowHeight() const { return row_height_; }
  // Whether text row `row` shows whole: a panel taller than the room its
  // column leaves it draws only the rows that fit, never half a row.
  bool RowShown(int row) const;
  void SetRowHeight(int32_t h) { row_height_ = h; }

 protected:
  // For graphs whose picture is a TImage subclass of their own.
  TStockGraph(std::unique_ptr<TImage> image, TSubjectData* subject1, TSubjectData* subject2);

 private:
  TImage* image_;
  std::string code_;
  int32_t row_height_ = 15;
};

}  // namespace qa
