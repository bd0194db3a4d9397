// The main window as the program builds it (start-up, the built-in views),
// headless at 1280x800 over a market of 5,000 stocks with three day records
// and a quote each; 600000 also holds 1,000 day bars and a whole trading day
// of 4,800 ticks (240 minutes and the call auction).
//   BM_MainWindowRepaint/mode  the current view redrawn, then the whole
//                              window painted: K-line view (0), list (1),
//                              minute chart of the day (2)
//   BM_MainWindowCompose/mode  the whole window painted from what the views
//                              drew last (no view redraws)
//   BM_MinuteViewDay           the minute view alone redrawing the day
//   BM_ListPageSortRepaint     the list re-sorted by a column (the direction
//                              flips each time, as a header click does) and
//                              its page painted; BM_ListSort the sort alone
//                              of the list as filled (the same unsorted rows
//                              every iteration), beside BM_ListSortFloor
//                              (std::sort of the same keys, unsorted). The
//                              list has the columns start-up's grid styles
//                              give it (58).
//   BM_ListSortAfterF1         a header click on the list just shown by F1
//                              (the first click, or the next), painted as
//                              the program paints it (the loop's paint of
//                              what the click damaged), or with the whole
//                              window painted after it (compose)
//   BM_TypedCode               "600000" typed into the window one key at a
//                              time (the typed-code list refilled each
//                              time), then cleared
//   BM_IdlePass                one pass of the application's idle event
// Floors: clearing a surface of the same size (the window's, the minute
// view's), copying the same cells (the bytes of every cell of the list's
// table), and one pass over the stocks comparing code texts per key.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/MainFrm.h"
#include "app/MainViews.h"
#include "app/Startup.h"
#include "bench/BenchFolder.h"
#include "bench/ChartWalkBars.h"
#include "core/Stock.h"
#include "core/StockManager.h"
#include "core/TradeTime.h"
#include "platform/Clock.h"
#include "platform/Conventions.h"
#include "platform/Files.h"
#include "platform/Heap.h"
#include "platform/Loop.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/ListControls.h"
#include "platform/gfx/Screen.h"
#include "quote/HqData.h"
#include "quote/QuoteStores.h"
#include "quote/RealTimeData.h"
#include "quote/ServerInfoList.h"
#include "views/GridData.h"
#include "views/GridEngine.h"
#include "views/GridStyles.h"
#include "views/MinuteView.h"
#include "views/StockGraph.h"
#include "views/StockGrid.h"
#include "views/StockGridView.h"

namespace qa {
namespace {

constexpr int kStocks = 5000;
constexpr int kBars = 1000;
constexpr int kTicks = 4800;  // one every three seconds
constexpr int32_t kDay = 20240628;
constexpr int kWidth = 1280;
constexpr int kHeight = 800;

void AddDayTicks(int32_t code, int32_t date) {
  THqData& store = GetHqDataStore();
  const TTradeTime& clock = TradeTimeShSz();
  int minute = clock.SessionOpen(1);
  int64_t volume = 0;
  for (int i = 0; i < kTicks; ++i) {
    if (i > 0 && i % 20 == 0) clock.NextMinute(minute);
    THqDataRecord t;
    t.code = code;
    t.date = date;
    t.time = minute + (i % 20) * 3 % 60;
    t.price = 10000 + (i * 7919 % 200) - 100;
    volume += 100 + i % 37 * 100;
    t.volume = volume;
    t.amount = volume * 10;
    t.bid = t.price - 10;
    t.ask = t.price;
    (void)store.Update(t, 10000, false, false);
  }
}

// The program folder, the start-up and the market; once per process.
struct Market {
  Market() : clock(*conv::YmdToDate(kDay) + 15.0 / 24 + 5.0 / 1440), scoped(clock) {
    TuneHeapForLongRun();
    dir = qa::bench::ProcessFolder("mainwindow");
    SetProgramDir(dir);
    std::ofstream(dir + "/QaStock.ini") << "[Server]\nAutoConnect=0\n";
    app::StartUp(false);
    // The list's columns: the grid styles start-up's globals load (the
    // system styles written into the fresh folder).
    (void)LoadProcessGridStyles(dir, nullptr);
    app::RegisterBuiltInMainViews();
    TStockManager& m = GetStockManager();
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> move(-500, 500);
    GetRealTimeData().SetDate(kDay);
    GetRealTimeData().SetTime(150500);
    for (int i = 0; i < kStocks; ++i) {
      TStock* s = m.AddStockByCode(600000 + i, "股票" + std::to_string(i), 0);
      if (i == 0) {
        bench::AppendChartWalkBars(s->DayList(), kBars);
      } else {
        for (int d = 0; d < 3; ++d) {
          RDataRecord_STK_DAY* day = s->AppendDay(s->Code(), kDay - 2 + d);
          day->base.prev_close = 10000;
          day->base.open = 10000 + move(rng);
          day->base.high = 10600;
          day->base.low = 9500;
          day->base.close = 10000 + move(rng);
          day->base.volume = 1000000 + i;
          day->base.amount = 10000000 + i;
        }
      }
      RRealTimeRecord q;
      q.code = s->Code();
      q.prev_close = 10000;
      q.open = 10100;
      q.high = 10600;
      q.low = 9500;
      q.last = 10000 + move(rng);
      for (int k = 0; k < 5; ++k) {
        q.bids[k] = {q.last - 10 * (k + 1), 100 * (k + 1)};
        q.asks[k] = {q.last + 10 * (k + 1), 120 * (k + 1)};
      }
      q.volume = 1234500 + i;
      q.amount = 12900000 + i;
      GetRealTimeData().Update(q, false);
      list.push_back(s);
    }
    AddDayTicks(600000, kDay);
  }
  FakeClock clock;
  ScopedClock scoped;
  std::string dir;
  std::vector<TStock*> list;
};

Market& TheMarket() {
  static Market m;
  return m;
}

enum Mode { kKline = 0, kList = 1, kMinute = 2 };

// The window shown in one mode, painted once (sizes and font caches set).
struct Window {
  explicit Window(Mode mode) {
    Market& market = TheMarket();
    frm = std::make_unique<app::TMainFrm>(&screen, nullptr, &servers);
    frm->SetStockList(&market.list);
    frm->SetBounds(0, 0, kWidth, kHeight);
    frm->Show();
    loop.PumpUntilIdle();
    switch (mode) {
      case kKline:
        frm->SetRealTimeState(0);
        frm->SetViewMode(app::kModeKline);
        frm->ShowStockChart("600000");
        break;
      case kList:
        frm->SetRealTimeState(0);
        frm->ShowListInMode(app::kModeList, kDay, true);
        break;
      case kMinute:
        frm->SetRealTimeState(1);
        frm->SetViewMode(app::kModeMinute);
        frm->ShowStockChart("600000");
        break;
    }
    loop.PumpUntilIdle();
    Repaint();
  }
  ~Window() { frm.reset(); }
  void Repaint() {
    frm->CurrentView()->Refresh();
    Compose();
  }
  void Compose() {
    frm->Invalidate();
    frm->UpdateSurface();
  }
  MessageLoop loop;
  TScreen screen{kWidth, kHeight};
  TServerInfoList servers;
  std::unique_ptr<app::TMainFrm> frm;
};

void BM_MainWindowRepaint(benchmark::State& state) {
  Window w(static_cast<Mode>(state.range(0)));
  for (auto _ : state) {
    w.Repaint();
    benchmark::DoNotOptimize(w.frm->Surface().Width());
  }
  state.counters["mode"] = w.frm->ViewMode();
}
BENCHMARK(BM_MainWindowRepaint)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

void BM_MainWindowCompose(benchmark::State& state) {
  Window w(static_cast<Mode>(state.range(0)));
  for (auto _ : state) {
    w.Compose();
    benchmark::DoNotOptimize(w.frm->Surface().Width());
  }
}
BENCHMARK(BM_MainWindowCompose)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// Floor: one fill of a surface of the window's size (or the size given).
void ClearFloor(benchmark::State& state, int width, int height) {
  TBitmap surface;
  surface.SetSize(width, height);
  Canvas& c = surface.GetCanvas();
  for (auto _ : state) {
    c.SetBrush(Brush{0, BrushStyle::kSolid});
    c.FillRect(TRect{0, 0, width, height});
    benchmark::DoNotOptimize(c.GetPixel(width / 2, height / 2));
  }
  state.counters["pixels"] = static_cast<double>(width) * height;
}

void BM_MainWindowClearFloor(benchmark::State& state) { ClearFloor(state, kWidth, kHeight); }
BENCHMARK(BM_MainWindowClearFloor)->Unit(benchmark::kMicrosecond);

void BM_MinuteViewDay(benchmark::State& state) {
  Window w(kMinute);
  auto* view = dynamic_cast<TStockView_FS*>(w.frm->CurrentView());
  if (view == nullptr) {
    state.SkipWithError("no minute view");
    return;
  }
  for (auto _ : state) {
    view->Refresh();
    benchmark::DoNotOptimize(view->DisplayPanel().Width());
  }
  state.counters["width"] = view->DisplayPanel().Width();
  state.counters["height"] = view->DisplayPanel().Height();
}
BENCHMARK(BM_MinuteViewDay)->Unit(benchmark::kMicrosecond);

// Floor: one fill of a surface of the minute view's size.
void BM_MinuteViewClearFloor(benchmark::State& state) {
  int width = 0, height = 0;
  {
    Window w(kMinute);
    width = w.frm->CurrentView()->DisplayPanel().Width();
    height = w.frm->CurrentView()->DisplayPanel().Height();
  }
  ClearFloor(state, width, height);
}
BENCHMARK(BM_MinuteViewClearFloor)->Unit(benchmark::kMicrosecond);

TStockGridView* ListView(Window& w) { return dynamic_cast<TStockGridView*>(w.frm->CurrentView()); }

// Sorting by the column of a data column index; the direction flips every
// time, so each pass really reorders the rows.
void BM_ListPageSortRepaint(benchmark::State& state) {
  Window w(kList);
  TStockGridView* view = ListView(w);
  if (view == nullptr) {
    state.SkipWithError("no list view");
    return;
  }
  TStockGrid& grid = view->Grid();
  const int col = static_cast<int>(state.range(0));
  uint8_t direction = kSortAscending;
  for (auto _ : state) {
    direction = direction == kSortAscending ? kSortDescending : kSortAscending;
    grid.SortBy(col, direction);
    w.Compose();
    benchmark::DoNotOptimize(w.frm->Surface().Width());
  }
  state.counters["rows"] = view->GetRowCount();
  state.counters["columns"] = grid.Cells.ColCount();
  if (const TCellData* c = grid.Cells.Cell(0, col)) state.counters["kind"] = c->SortKind;
}
BENCHMARK(BM_ListPageSortRepaint)->Arg(2)->Arg(5)->Unit(benchmark::kMicrosecond);

// The rows of a grid's table put back in the order they had when Keep ran
// (outside the timing): every iteration of a sort then sorts the same
// unsorted rows, not the rows the iteration before left sorted. A row is
// known by its cells' storage, which a sort moves with the row.
class RowOrder {
 public:
  explicit RowOrder(TGridData& cells) : cells_(cells) {
    for (int r = 0; r < cells.RowCount(); ++r) origin_[cells.Row(r)->data()] = r;
  }
  void Restore() {
    for (int r = 0; r < cells_.RowCount(); ++r) {
      for (int o = origin_.at(cells_.Row(r)->data()); o != r; o = origin_.at(cells_.Row(r)->data())) {
        std::swap(*cells_.Row(r), *cells_.Row(o));  // row o now in its place
      }
    }
  }

 private:
  TGridData& cells_;
  std::unordered_map<const TCellData*, int> origin_;
};

// The header sort alone, as above without the paint: each iteration sorts
// the list as filled (by code, unsorted in the column) ascending.
void BM_ListSort(benchmark::State& state) {
  Window w(kList);
  TStockGridView* view = ListView(w);
  if (view == nullptr) {
    state.SkipWithError("no list view");
    return;
  }
  TStockGrid& grid = view->Grid();
  const int col = static_cast<int>(state.range(0));
  RowOrder filled(grid.Cells);
  for (auto _ : state) {
    state.PauseTiming();
    filled.Restore();
    state.ResumeTiming();
    grid.SortBy(col, kSortAscending);
    benchmark::DoNotOptimize(grid.Cells.Row(0));
  }
  state.counters["rows"] = grid.Cells.RowCount();
}
BENCHMARK(BM_ListSort)->Arg(2)->Arg(5)->Unit(benchmark::kMicrosecond);

// Floor of the sort: std::sort of the same column's keys, typed once (the
// texts of a kind-0 column, the numbers of a kind-1 column's texts), in the
// list's filled order; each iteration sorts a fresh copy of them ascending
// (copied outside the timing).
void BM_ListSortFloor(benchmark::State& state) {
  Window w(kList);
  TStockGridView* view = ListView(w);
  if (view == nullptr) {
    state.SkipWithError("no list view");
    return;
  }
  const TGridData& cells = view->Grid().Cells;
  const int col = static_cast<int>(state.range(0));
  std::vector<std::string_view> texts;
  std::vector<double> numbers;
  const bool by_text = cells.Cell(0, col) != nullptr && cells.Cell(0, col)->SortKind == 0;
  for (int r = 0; r < cells.RowCount(); ++r) {
    const TCellData& c = *cells.Cell(r, col);
    if (by_text) {
      texts.push_back(c.Text);
    } else {
      numbers.push_back(c.SortKind == 1 ? conv::StrToFloatDef(c.Text, 0) : c.Value);
    }
  }
  std::vector<std::string_view> text_work;
  std::vector<double> number_work;
  for (auto _ : state) {
    state.PauseTiming();
    text_work = texts;
    number_work = numbers;
    state.ResumeTiming();
    if (by_text) {
      std::sort(text_work.begin(), text_work.end());
      benchmark::DoNotOptimize(text_work.data());
    } else {
      std::sort(number_work.begin(), number_work.end());
      benchmark::DoNotOptimize(number_work.data());
    }
  }
  state.counters["rows"] = cells.RowCount();
}
BENCHMARK(BM_ListSortFloor)->Arg(2)->Arg(5)->Unit(benchmark::kMicrosecond);

// The sort's whole work at its plainest: the column's keys gathered from the
// 5,000 rows as filled (each text converted for a kind-1 column), then
// std::sort ascending, as BM_ListSort. BM_ListSortFloor starts from keys
// gathered once; reading one cell from each scattered row is most of what a
// sort that types its keys per sort pays beyond it.
void BM_ListSortGatherFloor(benchmark::State& state) {
  Window w(kList);
  TStockGridView* view = ListView(w);
  if (view == nullptr) {
    state.SkipWithError("no list view");
    return;
  }
  const TGridData& cells = view->Grid().Cells;
  const int col = static_cast<int>(state.range(0));
  const bool by_text = cells.Cell(0, col) != nullptr && cells.Cell(0, col)->SortKind == 0;
  std::vector<std::string_view> texts;
  std::vector<double> numbers;
  for (auto _ : state) {
    texts.clear();
    numbers.clear();
    for (int r = 0; r < cells.RowCount(); ++r) {
      const TCellData& c = *cells.Cell(r, col);
      if (by_text) {
        texts.push_back(c.Text);
      } else {
        numbers.push_back(c.SortKind == 1 ? conv::StrToFloatDef(c.Text, 0) : c.Value);
      }
    }
    if (by_text) {
      std::sort(texts.begin(), texts.end());
      benchmark::DoNotOptimize(texts.data());
    } else {
      std::sort(numbers.begin(), numbers.end());
      benchmark::DoNotOptimize(numbers.data());
    }
  }
  state.counters["rows"] = cells.RowCount();
}
BENCHMARK(BM_ListSortGatherFloor)->Arg(2)->Arg(5)->Unit(benchmark::kMicrosecond);

// The list's page painted after a refill (as a quote notification does),
// without a sort.
void BM_ListPageRefillRepaint(benchmark::State& state) {
  Window w(kList);
  TStockGridView* view = ListView(w);
  if (view == nullptr) {
    state.SkipWithError("no list view");
    return;
  }
  for (auto _ : state) {
    view->Refresh();
    w.Compose();
    benchmark::DoNotOptimize(w.frm->Surface().Width());
  }
  state.counters["rows"] = view->GetRowCount();
}
BENCHMARK(BM_ListPageRefillRepaint)->Unit(benchmark::kMicrosecond);

// Floor: the bytes of every cell of the list's table copied once, and the
// window's surface filled once.
void BM_ListPageFloor(benchmark::State& state) {
  size_t cells = 0;
  {
    Window w(kList);
    TStockGridView* view = ListView(w);
    if (view == nullptr) {
      state.SkipWithError("no list view");
      return;
    }
    cells = static_cast<size_t>(view->Grid().Cells.RowCount()) * static_cast<size_t>(view->Grid().Cells.ColCount());
  }
  const size_t bytes = cells * sizeof(TCellData);
  std::vector<char> from(bytes, 1), to(bytes);
  TBitmap surface;
  surface.SetSize(kWidth, kHeight);
  Canvas& c = surface.GetCanvas();
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    c.SetBrush(Brush{0, BrushStyle::kSolid});
    c.FillRect(TRect{0, 0, kWidth, kHeight});
    benchmark::DoNotOptimize(to.data());
    benchmark::DoNotOptimize(c.GetPixel(1, 1));
  }
  state.counters["cells"] = static_cast<double>(cells);
}
BENCHMARK(BM_ListPageFloor)->Unit(benchmark::kMicrosecond);

constexpr std::string_view kTyped = "600000";

void BM_TypedCode(benchmark::State& state) {
  Window w(kKline);
  for (auto _ : state) {
    for (char c : kTyped) {
      char32_t key = static_cast<unsigned char>(c);
      w.frm->FormKeyPress(key);
    }
    benchmark::DoNotOptimize(w.frm->TypedCodeList().Items().Count());
    w.frm->SetCodeBoxText(std::string());
  }
  state.counters["last_lines"] = w.frm->TypedCodeList().Items().Count();
}
BENCHMARK(BM_TypedCode)->Unit(benchmark::kMicrosecond);

// Floor: for each typed prefix, one pass over the stocks comparing code
// texts.
void BM_TypedCodeFloor(benchmark::State& state) {
  (void)TheMarket();
  size_t matches = 0;
  for (auto _ : state) {
    for (size_t n = 1; n <= kTyped.size(); ++n) {
      const std::string_view text = kTyped.substr(0, n);
      for (const auto& stock : GetStockManager().Stocks()) {
        const std::string_view code = stock->CodeText();
        if (code.starts_with(text) || code.ends_with(text)) ++matches;
      }
    }
    benchmark::DoNotOptimize(matches);
  }
}
BENCHMARK(BM_TypedCodeFloor)->Unit(benchmark::kMicrosecond);

void BM_IdlePass(benchmark::State& state) {
  Window w(static_cast<Mode>(state.range(0)));
  for (auto _ : state) w.frm->IdlePass();
  state.counters["mode"] = w.frm->ViewMode();
}
BENCHMARK(BM_IdlePass)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// F1 from the K-line: the list of every stock (5,000 rows of the 58 style
// columns) shown, its rows filled and its page painted by the window's paint
// (the loop's), then the whole window painted once more (Compose, as the
// floor paints it). The way back to the K-line is outside the timing.
void BM_ListShowF1(benchmark::State& state) {
  Window w(kKline);
  for (auto _ : state) {
    w.frm->ShowListInMode(app::kModeList);
    w.loop.PumpUntilIdle();
    w.Compose();
    benchmark::DoNotOptimize(w.frm->Surface().Width());
    state.PauseTiming();
    w.frm->SetViewMode(app::kModeKline);
    w.loop.PumpUntilIdle();
    state.ResumeTiming();
  }
  if (TStockGridView* view = ListView(w)) state.counters["rows"] = view->GetRowCount();
}
BENCHMARK(BM_ListShowF1)->Unit(benchmark::kMillisecond);

// A header click on the list F1 just showed, through the screen's click on
// the header cell and the loop's pass, whose paint message paints what the
// click damaged, as the user sorts: state.range(0) 0 times the first click
// after F1 (the rows the fill deferred still unwritten), 1 the next click on
// the same header (the other direction). F1, the way back and any first
// click are outside the timing. state.range(1) is the display column clicked
// (5: number texts, 2: names). state.range(2) 1 paints the whole window once
// more after the click (as this benchmark did before it timed the program's
// own paint). The counter damaged_share is the part of the window the click
// damaged.
void BM_ListSortAfterF1(benchmark::State& state) {
  Window w(kKline);
  const bool next = state.range(0) != 0;
  const int col = static_cast<int>(state.range(1));
  const bool compose = state.range(2) != 0;
  double damaged = 0;
  auto click_header = [&w, col, compose, &damaged]() -> bool {
    TStockGridView* view = ListView(w);
    const TDrawGridEx* g = view != nullptr ? view->Grid().GetGridControl() : nullptr;
    if (g == nullptr) return false;
    const TRect r = g->CellRect(col, 0);
    const TPoint p = g->ClientToScreen({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    (void)w.screen.Click(p.x, p.y);
    damaged = 0;
    for (const TRect& d : w.frm->PendingDamage()) damaged += static_cast<double>(d.Width()) * d.Height();
    w.loop.PumpUntilIdle();
    if (compose) w.Compose();
    return true;
  };
  for (auto _ : state) {
    state.PauseTiming();
    w.frm->SetViewMode(app::kModeKline);
    w.loop.PumpUntilIdle();
    w.frm->ShowListInMode(app::kModeList);
    w.loop.PumpUntilIdle();
    w.Compose();
    if (next && !click_header()) state.SkipWithError("no list view");
    state.ResumeTiming();
    if (!click_header()) {
      state.SkipWithError("no list view");
      break;
    }
    benchmark::DoNotOptimize(w.frm->Surface().Width());
  }
  if (TStockGridView* view = ListView(w)) {
    state.counters["rows"] = view->GetRowCount();
    state.counters["sorted_by"] = view->Grid().SortColumn();
    state.counters["deferred_left"] = view->Grid().Cells.DeferredRowCount();
  }
  state.counters["damaged_share"] = damaged / (static_cast<double>(kWidth) * kHeight);
}
BENCHMARK(BM_ListSortAfterF1)
    ->Args({0, 5, 0})
    ->Args({1, 5, 0})
    ->Args({0, 2, 0})
    ->Args({0, 8, 0})
    ->Args({0, 5, 1})
    ->Args({1, 5, 1})
    ->Args({0, 2, 1})
    ->Unit(benchmark::kMillisecond);

// Floor of F1: the window's page painted, and the cells of the shown rows
// only formatted (a number each, into a kept text) beside an allocation of
// the table's row pointers.
void BM_ListShowF1Floor(benchmark::State& state) {
  Window w(kList);
  TStockGridView* view = ListView(w);
  if (view == nullptr || view->Grid().GetGridControl() == nullptr) {
    state.SkipWithError("no list view");
    return;
  }
  const int shown = view->Grid().GetGridControl()->VisibleRowCount() + 1;
  const int cols = view->Grid().Cells.ColCount();
  std::string text;
  for (auto _ : state) {
    std::vector<std::unique_ptr<int>> rows(kStocks);
    for (int r = 0; r < shown; ++r) {
      for (int c = 0; c < cols; ++c) {
        text = conv::FormatFloat("0.00", 10.0 + r * 0.37 + c);
        benchmark::DoNotOptimize(text.data());
      }
    }
    w.Compose();
    benchmark::DoNotOptimize(rows.data());
    benchmark::DoNotOptimize(w.frm->Surface().Width());
  }
  state.counters["cells"] = static_cast<double>(shown) * cols;
}
BENCHMARK(BM_ListShowF1Floor)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qa
