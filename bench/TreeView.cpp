// A 20,000-node tree view (200 groups of 99 stocks, all expanded, with
// check boxes and pictures): built inside one update bracket and painted
// whole into a 300 x 600 picture, and painted again after a scroll to the
// middle. The floor paints the same rows as plain filled rectangles.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/gfx/ImageList.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/TreeView.h"

namespace {

using namespace qa;

constexpr int kGroups = 200;
constexpr int kPerGroup = 99;  // 200 * (1 + 99) = 20,000 nodes

void Build(TTreeView& tree) {
  TTreeNodes& n = tree.Items();
  n.BeginUpdate();
  std::string text;
  for (int g = 0; g < kGroups; ++g) {
    TTreeNode* group = n.AddChild(nullptr, "板块 " + std::to_string(g));
    group->SetImageIndex(0);
    for (int i = 0; i < kPerGroup; ++i) {
      text = std::to_string(600000 + g * kPerGroup + i);
      TTreeNode* leaf = n.AddChild(group, text);
      leaf->SetImageIndex(1);
      leaf->SetChecked(i % 3 == 0);
    }
    group->Expand(false);
  }
  n.EndUpdate();
}

struct Fixture {
  TImageList images;
  Fixture() {
    images.AddColor(kColorNavy);
    images.AddColor(kColorGreen);
  }
  void Setup(TTreeView& tree) {
    tree.SetBounds(0, 0, 300, 600);
    tree.SetCheckBoxes(true);
    tree.SetImages(&images);
  }
};

void BM_TreeBuildAndPaint(benchmark::State& state) {
  Fixture f;
  TBitmap out;
  for (auto _ : state) {
    TTreeView tree;
    f.Setup(tree);
    Build(tree);
    RenderControl(tree, out);
    benchmark::DoNotOptimize(out.Bits());
  }
  state.counters["nodes"] = kGroups * (1 + kPerGroup);
}
BENCHMARK(BM_TreeBuildAndPaint)->Unit(benchmark::kMillisecond);

void BM_TreePaintAfterScroll(benchmark::State& state) {
  Fixture f;
  TTreeView tree;
  f.Setup(tree);
  Build(tree);
  TBitmap out;
  int top = 0;
  for (auto _ : state) {
    top = (top + 5000) % 19000;
    tree.SetTopItem(tree.RowNode(top));
    RenderControl(tree, out);
    benchmark::DoNotOptimize(out.Bits());
  }
}
BENCHMARK(BM_TreePaintAfterScroll)->Unit(benchmark::kMicrosecond);

// 20,000 nodes on one level: painting a page must not walk the siblings.
void BM_FlatTreePaintAfterScroll(benchmark::State& state) {
  Fixture f;
  TTreeView tree;
  f.Setup(tree);
  tree.Items().BeginUpdate();
  for (int i = 0; i < kGroups * (1 + kPerGroup); ++i) tree.Items().AddChild(nullptr, std::to_string(600000 + i));
  tree.Items().EndUpdate();
  TBitmap out;
  int top = 0;
  for (auto _ : state) {
    top = (top + 5000) % 19000;
    tree.SetTopItem(tree.RowNode(top));
    RenderControl(tree, out);
    benchmark::DoNotOptimize(out.Bits());
  }
}
BENCHMARK(BM_FlatTreePaintAfterScroll)->Unit(benchmark::kMicrosecond);

// Floor: the picture cleared and every shown row filled once.
void BM_TreePaintFloor(benchmark::State& state) {
  TBitmap out(300, 600);
  Canvas& c = out.GetCanvas();
  TTreeView probe;
  int rows = 596 / probe.ItemHeight();
  for (auto _ : state) {
    c.SetBrushColor(kColorWhite);
    c.FillRect({0, 0, 300, 600});
    for (int r = 0; r < rows; ++r) {
      c.SetBrushColor(r % 2 ? kColorWhite : kColorSilver);
      c.FillRect({2, 2 + r * 17, 298, 2 + (r + 1) * 17});
    }
    benchmark::DoNotOptimize(out.Bits());
  }
}
BENCHMARK(BM_TreePaintFloor)->Unit(benchmark::kMicrosecond);

}  // namespace
