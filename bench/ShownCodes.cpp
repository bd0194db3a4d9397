// The shown-codes set is rebuilt on every question: 8,000 questions (a
// market's worth of day replies) against two kept codes and eight views,
// beside the floor of one lookup each in an already built set.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "app/ShownCodes.h"
#include "core/StockCode.h"
#include "platform/Loop.h"
#include "platform/gfx/Form.h"
#include "platform/gfx/Screen.h"
#include "quote/LogicCaches.h"
#include "views/BaseView.h"

namespace {

constexpr int kQuestions = 8000;

struct ShownFixture {
  ShownFixture() {
    set.KeepCode("490001");
    set.KeepCode("399001");
    for (int i = 0; i < 8; ++i) {
      views.push_back(std::make_unique<qa::TBaseView>(&form));
      views.back()->SetStockCode(qa::FormatCode6(600000 + i * 7));
      set.RegisterView(views.back().get());
    }
  }
  qa::MessageLoop loop;
  qa::TScreen screen{800, 600};
  qa::TForm form{&screen};
  qa::TData_NCQL lists;
  qa::app::TShownCodes set{&lists};
  std::vector<std::unique_ptr<qa::TBaseView>> views;
};

void BM_IsShown8000(benchmark::State& state) {
  ShownFixture f;
  for (auto _ : state) {
    int hits = 0;
    for (int i = 0; i < kQuestions; ++i) hits += f.set.IsShown(600000 + i) ? 1 : 0;
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(state.iterations() * kQuestions);
}
BENCHMARK(BM_IsShown8000)->Unit(benchmark::kMillisecond);

// Floor: the set built once, one lookup of the six-digit text each.
void BM_SetLookup8000(benchmark::State& state) {
  ShownFixture f;
  const qa::SortedStringList built = f.set.Build();
  for (auto _ : state) {
    int hits = 0;
    for (int i = 0; i < kQuestions; ++i) hits += built.Contains(qa::FormatCode6(600000 + i)) ? 1 : 0;
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(state.iterations() * kQuestions);
}
BENCHMARK(BM_SetLookup8000)->Unit(benchmark::kMillisecond);

}  // namespace
