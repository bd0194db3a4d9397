// The stock-pool list with 1,000 picks whose comments wrap over several
// lines: every row measured (the comments and the main business wrapped at
// their columns' widths) and the list sorted by pick time with the code
// tie-break, as a refill does; beside it, laying out the same texts once
// (what the wrapped-height cache saves on every later refill or sort).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/gfx/Fonts.h"
#include "platform/gfx/VirtualDrawTree.h"
#include "web/QaGraphics.h"

namespace qa {
namespace {

struct BenchPoolRow {
  std::string code;
  double buy_date = 0;
  std::string business;
  std::vector<std::string> comments;
};

std::vector<BenchPoolRow> BenchPoolRows() {
  std::vector<BenchPoolRow> rows;
  for (int i = 0; i < 1000; ++i) {
    BenchPoolRow r;
    r.code = std::to_string(600000 + (i * 7919) % 4000);
    r.buy_date = 45450 + (i % 17);
    r.business = "主营业务：制造、销售与技术服务，第" + std::to_string(i) + "号产品线及其配套的工程与运维业务";
    for (int c = 0; c < 1 + i % 3; ++c) {
      r.comments.push_back("老师点评" + std::to_string(c) + "：趋势向上，量能温和放大，回踩均线后可择机关注，注意控制仓位 " +
                           std::to_string(i));
    }
    rows.push_back(std::move(r));
  }
  return rows;
}

int BenchRowHeight(const BenchPoolRow& r) {
  int comments = 0;
  for (const std::string& c : r.comments) comments += web::QaWrappedHeight(c, web::kQaFontName, 9, 206 - 8) + 32;
  return std::max({comments, web::QaWrappedHeight(r.business, web::kQaFontName, 10, 322 - 8), 44});
}

void FillAndSort(TVirtualDrawTree& tree, const std::vector<BenchPoolRow>& rows) {
  tree.BeginUpdate();
  tree.Clear();
  for (const BenchPoolRow& r : rows) tree.AddChild(&r);
  tree.EndUpdate();
  tree.SortTree(4, TSortDirection::kDescending);
  benchmark::DoNotOptimize(tree.TotalHeight());
}

TVirtualDrawTree& BenchTree() {
  static TVirtualDrawTree tree;
  static bool made = false;
  if (!made) {
    made = true;
    tree.SetBounds(0, 0, 980, 600);
    for (int w : {64, 86, 88, 88, 88, 322, 206}) tree.Header().AddColumn("", w);
    tree.SetOnMeasureItem([](TVirtualDrawTree&, TVTNode& n, int& h) { h = BenchRowHeight(**n.DataAs<const BenchPoolRow*>()); });
    tree.SetOnCompareNodes([](TVirtualDrawTree&, const TVTNode& a, const TVTNode& b, int) {
      const BenchPoolRow& x = **a.DataAs<const BenchPoolRow*>();
      const BenchPoolRow& y = **b.DataAs<const BenchPoolRow*>();
      if (x.buy_date != y.buy_date) return x.buy_date < y.buy_date ? -1 : 1;
      return -x.code.compare(y.code);  // descending sort: ties in ascending code order
    });
  }
  return tree;
}

// Measuring and sorting 1,000 rows with the layouts already made (a refill,
// a re-sort after a price tick, a column change back and forth).
void BM_PoolRowsMeasureAndSort(benchmark::State& state) {
  const std::vector<BenchPoolRow> rows = BenchPoolRows();
  TVirtualDrawTree& tree = BenchTree();
  FillAndSort(tree, rows);  // the first layout of every text
  for (auto _ : state) FillAndSort(tree, rows);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(rows.size()));
}
BENCHMARK(BM_PoolRowsMeasureAndSort)->Unit(benchmark::kMillisecond);

// The same texts laid out once, with nothing cached: the cost of the first
// fill, and what every refill would pay without the cache.
void BM_PoolRowsLayOutOnce(benchmark::State& state) {
  const std::vector<BenchPoolRow> rows = BenchPoolRows();
  for (auto _ : state) {
    web::QaClearLayoutCache();
    int total = 0;
    for (const BenchPoolRow& r : rows) total += BenchRowHeight(r);
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(rows.size()));
}
BENCHMARK(BM_PoolRowsLayOutOnce)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qa
