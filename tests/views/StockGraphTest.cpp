// The graph tree: forwarding of mouse, keys, codes and colours, the errors
// of unsupported operations, painting only while showing, ownership.
#include "views/StockGraph.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/IndicatorBlocks.h"
#include "platform/Clock.h"
#include "platform/Loop.h"
#include "platform/gfx/Fonts.h"
#include "platform/gfx/Form.h"
#include "platform/gfx/Screen.h"
#include "tests/support/TempDir.h"

namespace qa {
namespace {

// A leaf that records what reaches it.
class RecordingLeaf : public TStockGraph {
 public:
  RecordingLeaf(std::string name, std::vector<std::string>* log, TSubjectData* subject = nullptr)
      : TStockGraph(subject), name_(std::move(name)), log_(log) {}
  void MouseMove(TBaseStockGraph* sender, TShiftState, int x, int y) override {
    auto* s = dynamic_cast<RecordingLeaf*>(sender);
    log_->push_back(name_ + " move " + (s ? s->name_ : "?") + " " + std::to_string(x) + "," + std::to_string(y));
  }
  void MouseDown(TMouseButton, TShiftState, int, int) override { log_->push_back(name_ + " down"); }
  void MouseUp(TMouseButton, TShiftState, int, int) override { log_->push_back(name_ + " up"); }
  void KeyDown(uint16_t key, TShiftState) override { log_->push_back(name_ + " key " + std::to_string(key)); }
  void Paint() override {
    TStockGraph::Paint();
    ++paints;
  }
  void Update() override {
    ++updates;
    TStockGraph::Update();
  }
  int paints = 0;
  int updates = 0;

 private:
  std::string name_;
  std::vector<std::string>* log_;
};

// Stands in for a grid: a graph with a window control of its own that is
// neither a leaf nor a composite.
class WindowGraph : public TBaseStockGraph {
 public:
  WindowGraph() { SetControl(std::make_unique<TPanel>()); }
  TWinControl* GetControl() override { return static_cast<TWinControl*>(Control()); }
  void SetStyle(const RDataRecord_ZBCS& block) override {
    ++styles;
    TBaseStockGraph::SetStyle(block);
  }
  int styles = 0;
};

void Place(TBaseStockGraph* g, int left, int top, int width, int height) {
  g->SetLeft(left);
  g->SetTop(top);
  g->SetWidth(width);
  g->SetHeight(height);
}

Event Mouse(EventType type, int x, int y) {
  Event e;
  e.type = type;
  e.x = x;
  e.y = y;
  return e;
}

void Send(TStockGraph& g, Event e) { g.Image().HandleEvent(e); }

class GraphTreeTest : public ::testing::Test {
 protected:
  // root: A, B, splitter, window graph, nested (C, D)
  GraphTreeTest() {
    a_ = new RecordingLeaf("A", &log_);
    b_ = new RecordingLeaf("B", &log_);
    c_ = new RecordingLeaf("C", &log_);
    d_ = new RecordingLeaf("D", &log_);
    splitter_ = new TSplittreStockGraph();
    window_ = new WindowGraph();
    nested_ = new TCompositeStockGraph();
    nested_->SetOwnsChildren(true);
    root_.SetOwnsChildren(true);
    for (TBaseStockGraph* g : std::initializer_list<TBaseStockGraph*>{a_, b_, splitter_, window_, nested_}) {
      root_.AddGraph(g);
    }
    nested_->AddGraph(c_);
    nested_->AddGraph(d_);
    root_.SetWidth(400);
    root_.SetHeight(300);
    Place(a_, 0, 0, 100, 60);
    Place(b_, 100, 0, 100, 60);
    Place(nested_, 0, 100, 400, 200);
    Place(c_, 0, 0, 100, 60);
    Place(d_, 100, 0, 100, 60);
  }

  std::vector<std::string> log_;
  TCompositeStockGraph root_;
  RecordingLeaf *a_, *b_, *c_, *d_;
  TSplittreStockGraph* splitter_;
  WindowGraph* window_;
  TCompositeStockGraph* nested_;
};

TEST_F(GraphTreeTest, TreeForwardsInputCodesAndColours) {
  // Controls follow the graphs onto the panels.
  EXPECT_EQ(a_->Control()->Parent(), &root_.Panel());
  EXPECT_EQ(c_->Control()->Parent(), &nested_->Panel());
  EXPECT_EQ(nested_->ParentGraph(), &root_);
  EXPECT_EQ(root_.ChildCount(), 5);
  EXPECT_EQ(root_.GetGraph(4), nested_);

  struct Case {
    std::string what;
    std::function<void()> act;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      // A's own move first, then its parent passes it to all but A.
      {"move over A",
       [&] { Send(*a_, Mouse(EventType::kMouseMove, 5, 6)); },
       {"A move A 5,6", "B move A 5,6", "C move A 5,6", "D move A 5,6"}},
      // A move from C stays inside the nested composite (siblings only).
      {"move over C",
       [&] { Send(*c_, Mouse(EventType::kMouseMove, 1, 2)); },
       {"C move C 1,2", "D move C 1,2"}},
      // Presses and releases go to the parent, which passes them to all.
      {"press on A",
       [&] { Send(*a_, Mouse(EventType::kMouseDown, 5, 6)); },
       {"A down", "B down", "C down", "D down"}},
      {"release on D",
       [&] { Send(*d_, Mouse(EventType::kMouseUp, 5, 6)); },
       {"C up", "D up"}},
      {"key on root", [&] { root_.KeyDown(kVkLeft, 0); },
       {"A key 37", "B key 37", "C key 37", "D key 37"}},
  };
  for (const Case& c : cases) {
    log_.clear();
    c.act();
    EXPECT_EQ(log_, c.expected) << c.what;
  }

  // Codes reach the leaves at every depth; grids and splitters are skipped.
  root_.SetCodeAll("600000");
  for (RecordingLeaf* leaf : {a_, b_, c_, d_}) {
    EXPECT_EQ(leaf->Code(), "600000");
    EXPECT_EQ(leaf->updates, 1);
  }
  // The same code again does nothing.
  a_->SetCode("600000");
  root_.SetCodeAll("600000");
  EXPECT_EQ(a_->updates, 1);
  EXPECT_EQ(c_->updates, 1);

  // Colours reach every graph, the window graph included.
  RDataRecord_ZBCS block = DefaultIndicatorParams();
  block.ImageBackColor = 0x123456;
  root_.SetStyleAll(block);
  EXPECT_EQ(window_->styles, 1);
  EXPECT_EQ(window_->Style().ImageBackColor, 0x123456u);
  EXPECT_EQ(splitter_->Style().ImageBackColor, 0x123456u);
  EXPECT_EQ(d_->Style().ImageBackColor, 0x123456u);
  EXPECT_EQ(nested_->Panel().Color(), 0x123456u);
  EXPECT_EQ(d_->Image().Bitmap().Pixel(50, 30), 0x123456u);
}

TEST_F(GraphTreeTest, UnsupportedOperationsRaiseTheirTexts) {
  struct Case {
    std::string what;
    std::function<void()> act;
    std::string text;
  };
  TStockGraph loose;
  const std::vector<Case> cases = {
      {"AddGraph on a leaf", [&] { a_->AddGraph(b_); }, kNoAddGraphText},
      {"AddGraph on a splitter", [&] { splitter_->AddGraph(b_); }, kNoAddGraphText},
      {"RemoveGraph on a leaf", [&] { a_->RemoveGraph(b_); }, kNoRemoveGraphText},
      {"GetGraph on a splitter", [&] { splitter_->GetGraph(0); }, kNoGetGraphText},
      {"CreateIterator on a leaf", [&] { a_->CreateIterator(); }, kNoIteratorText},
      {"GetControl of a leaf", [&] { a_->GetControl(); }, kNoWindowControlText},
      {"a leaf as parent", [&] { loose.SetParentGraph(a_); }, kNoWindowControlText},
  };
  for (const Case& c : cases) {
    try {
      c.act();
      ADD_FAILURE() << c.what << ": nothing raised";
    } catch (const GraphError& e) {
      EXPECT_STREQ(e.what(), c.text.c_str()) << c.what;
    }
  }
  // A failed re-parenting changes nothing.
  EXPECT_EQ(loose.ParentGraph(), nullptr);
  EXPECT_EQ(loose.Control()->Parent(), nullptr);
  EXPECT_THROW(root_.GetGraph(5), std::out_of_range);
  EXPECT_THROW(root_.GetGraph(-1), std::out_of_range);

  // The iterator: empty list, walk, past the end.
  TCompositeStockGraph empty;
  auto none = empty.CreateIterator();
  EXPECT_TRUE(none->IsDone());
  try {
    none->CurrentItem();
    ADD_FAILURE();
  } catch (const EIteratorError& e) {
    EXPECT_STREQ(e.what(), kIteratorEmptyText);
  }
  auto it = nested_->CreateIterator();
  std::vector<TBaseStockGraph*> seen;
  for (; !it->IsDone(); it->Next()) seen.push_back(it->CurrentItem());
  EXPECT_EQ(seen, (std::vector<TBaseStockGraph*>{c_, d_}));
  try {
    it->CurrentItem();
    ADD_FAILURE();
  } catch (const EIteratorError& e) {
    EXPECT_STREQ(e.what(), kIteratorDoneText);
  }
}

TEST_F(GraphTreeTest, HiddenAncestorStopsPaintingOnNotification) {
  TSubjectData subject;
  auto* watched = new RecordingLeaf("W", &log_, &subject);
  nested_->AddGraph(watched);
  int refills = 0;
  watched->on_update_ = [&](TObserver*) { ++refills; };

  struct Step {
    std::function<void()> change;
    bool showing;
  };
  const std::vector<Step> steps = {
      {[] {}, true},
      {[&] { nested_->SetVisible(false); }, false},
      {[&] { nested_->SetVisible(true); root_.SetVisible(false); }, false},
      {[&] { root_.SetVisible(true); watched->SetVisible(false); }, false},
      {[&] { watched->SetVisible(true); }, true},
  };
  int expected_paints = 0;
  for (size_t i = 0; i < steps.size(); ++i) {
    steps[i].change();
    EXPECT_EQ(watched->IsShowing(), steps[i].showing) << i;
    subject.Notify();
    EXPECT_EQ(refills, static_cast<int>(i) + 1) << i;  // the owner refills either way
    if (steps[i].showing) ++expected_paints;
    EXPECT_EQ(watched->paints, expected_paints) << i;
  }
  // A graph without a window parent counts by itself.
  RecordingLeaf alone("X", &log_);
  EXPECT_TRUE(alone.IsShowing());
  alone.SetVisible(false);
  EXPECT_FALSE(alone.IsShowing());
}

TEST(GraphOwnershipTest, GraphsLeaveTheirCompositeAndControlsFollowOwnership) {
  test::TempDir dir(true);  // the program log goes here
  std::vector<std::string> log;
  TCompositeStockGraph root;  // does not own its children
  auto a = std::make_unique<RecordingLeaf>("A", &log);
  auto b = std::make_unique<RecordingLeaf>("B", &log);
  root.AddGraph(a.get());
  root.AddGraph(b.get());
  root.AddGraph(nullptr);
  root.AddGraph(&root);  // cannot contain itself: refused and logged
  ASSERT_EQ(root.ChildCount(), 2);
  EXPECT_NE(dir.Read("QaStock.log").find("TCompositeStockGraph不能包含自身"), std::string::npos);

  // A child failing to paint while the panel is resized is logged; the
  // resize goes on.
  {
    struct FailingLeaf : TStockGraph {
      void Paint() override { throw std::runtime_error("no picture"); }
    } failing;
    root.AddGraph(&failing);
    root.SetWidth(321);
    EXPECT_EQ(root.GetWidth(), 321);
    EXPECT_NE(dir.Read("QaStock.log").find("重画出错：no picture"), std::string::npos);
  }
  ASSERT_EQ(root.ChildCount(), 2);

  // A destroyed child leaves the list and takes its control off the panel.
  b.reset();
  EXPECT_EQ(root.ChildCount(), 1);
  EXPECT_EQ(root.Panel().ControlCount(), 1);
  root.MouseDown(TMouseButton::kLeft, 0, 1, 1);
  EXPECT_EQ(log, std::vector<std::string>{"A down"});

  // RemoveGraph leaves the control where it is.
  root.RemoveGraph(a.get());
  EXPECT_EQ(root.ChildCount(), 0);
  EXPECT_EQ(a->Control()->Parent(), &root.Panel());

  // Moving a graph into another composite takes it out of the first list.
  TCompositeStockGraph other;
  root.AddGraph(a.get());
  other.AddGraph(a.get());
  EXPECT_EQ(root.ChildCount(), 0);
  EXPECT_EQ(other.GetGraph(0), a.get());
  EXPECT_EQ(a->Control()->Parent(), &other.Panel());

  // A composite that dies without owning its children gives their controls
  // back; the child lives on, parentless.
  {
    auto inner = std::make_unique<TCompositeStockGraph>();
    inner->AddGraph(a.get());
    inner.reset();
  }
  EXPECT_EQ(a->ParentGraph(), nullptr);
  EXPECT_EQ(a->Control()->Parent(), nullptr);
  a->SetCode("000001");  // the graph still works
  EXPECT_EQ(a->updates, 1);

  // An owning composite frees its children (ASan checks the rest).
  auto owner = std::make_unique<TCompositeStockGraph>();
  owner->SetOwnsChildren(true);
  auto* nested = new TCompositeStockGraph();
  nested->SetOwnsChildren(true);
  owner->AddGraph(nested);
  nested->AddGraph(new TStockGraph());
  owner->AddGraph(new TSplittreStockGraph());
  owner.reset();
}

TEST(GraphOnFormTest, MouseOnTheFormFollowsTheTreeAndResizeRedrawsChildren) {
  FakeClock clock{0, 1000};
  ScopedClock scoped_clock{clock};
  ScopedStableFontMetrics stable;
  MessageLoop loop;
  TScreen screen{800, 600};
  TForm form(&screen);
  form.SetBounds(0, 0, 400, 300);
  std::vector<std::string> log;
  {
    TCompositeStockGraph root;
    root.SetOwnsChildren(true);
    auto* a = new RecordingLeaf("A", &log);
    auto* b = new RecordingLeaf("B", &log);
    root.AddGraph(a);
    root.AddGraph(b);
    a->SetAlign(TAlign::kLeft);
    a->SetWidth(150);
    b->SetAlign(TAlign::kClient);
    int resizes = 0;
    root.SetOnResize([&](TCompositeStockGraph& sender) {
      EXPECT_EQ(&sender, &root);
      ++resizes;
    });
    root.PlaceOn(&form);
    root.SetAlign(TAlign::kClient);
    form.Show();
    loop.PumpUntilIdle();
    EXPECT_EQ(resizes, 1);
    EXPECT_GE(b->paints, 1);
    EXPECT_EQ(b->Image().Bitmap().Width(), 250);  // the picture follows the control

    screen.MouseMove(form.ClientToScreen({200, 50}).x, form.ClientToScreen({200, 50}).y);
    screen.Click(form.ClientToScreen({10, 10}).x, form.ClientToScreen({10, 10}).y);
    EXPECT_EQ(log, (std::vector<std::string>{"B move B 50,50", "A move B 50,50", "A down", "B down", "A up",
                                             "B up"}));
    form.SetBounds(0, 0, 500, 300);
    EXPECT_EQ(resizes, 2);
    EXPECT_EQ(b->Image().Bitmap().Width(), 350);
  }
  EXPECT_EQ(form.ControlCount(), 0);  // the root took its panel away
}

}  // namespace
}  // namespace qa
