// The nine-chart multi-stock view after one real-time notification: every
// panel observes the real-time store, re-reads its stock's quote and
// repaints (1280x800 form, 3 x 3 panels of text rows). The floor repaints
// the same nine panels without the notification and the re-read.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Observer.h"
#include "core/Stock.h"
#include "core/StockCode.h"
#include "platform/Loop.h"
#include "platform/gfx/Form.h"
#include "platform/gfx/Screen.h"
#include "quote/QuoteStores.h"
#include "quote/RealTimeData.h"
#include "views/MultiStockView.h"
#include "views/StockGraph.h"

namespace qa {
namespace {

// A panel that re-reads its quote on every real-time notification and
// draws it in text rows.
class QuoteRowsGraph final : public TStockGraph {
 public:
  // Passing the real-time store to the base makes it the subject this graph observes, so a store
  // notification arrives at Update.
  QuoteRowsGraph() : TStockGraph(&GetRealTimeData()) {}
  // There is no check of which stock changed: one notification makes every panel look its record
  // up again and redraw. Reload runs first so that the redraw shows the new texts.
  void Update() override {
    Reload();
    Redraw();
  }
  // Formats the stock's record into the strings that Paint draws. When the store has no record for
  // the code, it returns early and the rows keep their previous texts.
  void Reload() {
    RRealTimeRecord r;
    if (!GetRealTimeData().GetRecordByText(Code(), r)) return;
    rows_[0] = FormatScaledValue("%.2f", r.last);
    rows_[1] = FormatScaledValue("%.2f", r.high);
    rows_[2] = FormatScaledValue("%.2f", r.low);
    rows_[3] = std::to_string(r.volume);
  }
  // Draws from the stored strings without touching the store, which lets the floor benchmark
  // repaint without the cost of a lookup.
  void Paint() override {
    TStockGraph::Paint();
    for (int i = 0; i < 4; ++i) DrawPairRow(i, "价", rows_[static_cast<size_t>(i)], "量", Code(), 0xC0C0C0, 0xFFFFFF,
                                            0xC0C0C0, 0x00FFFF);
  }

 private:
  std::string rows_[4];
};

// Adapts the composite graph and its one text graph to the panel interface of the multi-stock
// view. Placement, bounds, visibility and style go to the composite, code and reload to the text
// graph; requests, periods, panes and simulated bars are no-ops or fixed answers.
class BenchPanel final : public IMultiStockPanel {
 public:
  BenchPanel() {
    graph_.AddGraph(&rows_);
    rows_.SetAlign(TAlign::kClient);
  }
  // The composite holds a pointer to rows_, and rows_ is destroyed before graph_ because it is
  // declared later, so it is taken out first.
  ~BenchPanel() override { graph_.RemoveGraph(&rows_); }
  void PlaceOn(TWinControl* host) override { graph_.PlaceOn(host); }
  void SetBounds(int l, int t, int w, int h) override { graph_.Panel().SetBounds(l, t, w, h); }
  void SetVisible(bool on) override { graph_.SetVisible(on); }
  bool Visible() const override { return graph_.GetVisible(); }
  TRect Bounds() const override { return graph_.Panel().BoundsRect(); }
  void BindCode(const std::string& code) override { rows_.SetCode(code); }
  std::string Code() const override { return rows_.Code(); }
  void ScheduleRequest(int) override {}
  void StartQuoteRefresh() override {}
  void Reload() override { rows_.Reload(); }
  void Repaint() override { graph_.Redraw(); }
  void SetPaneCount(int) override {}
  void SetImageType(int) override {}
  void RequestForType(int) override {}
  bool ShowsPaneType(int) const override { return false; }
  void ReloadLayout() override {}
  uint8_t Period() const override { return 0; }
  void SetPeriod(uint8_t) override {}
  bool Adjust() const override { return false; }
  void SetAdjust(bool) override {}
  void SetCustomPeriod(int) override {}
  void SetSimulatedBars(const std::vector<RDataRecords_MNSJ>&) override {}
  void ClearSimulatedBars() override {}
  bool HasSimulatedBars() const override { return false; }
  void ZoomKey(uint16_t, TShiftState) override {}
  void ApplyStyle(const RDataRecord_ZBCS& zbcs, const RDataRecord_XHCS&) override { graph_.SetStyleAll(zbcs); }
  void SetPopupMenu(TPopupMenu*) override {}

 private:
  TCompositeStockGraph graph_;
  QuoteRowsGraph rows_;
};

struct NineCharts {
  NineCharts() {
    // Set before the view is made, so that the panels the view asks for are BenchPanels.
    SetMultiStockPanelFactory([](int) { return std::make_unique<BenchPanel>(); });
    form.SetBounds(0, 0, 1280, 800);
    form.Show();
    for (int i = 0; i < 9; ++i) {
      stocks.push_back(std::make_unique<TStock>(FormatCode6(600000 + i), 0));
      // The list holds bare pointers; stocks owns the objects and is declared earlier, so it
      // outlives the list.
      list.push_back(stocks.back().get());
      RRealTimeRecord r;
      r.code = 600000 + i;
      r.prev_close = r.last = r.high = r.low = 10000 + i;
      GetRealTimeData().Update(r, false);
    }
    view = std::make_unique<TStockView_DGTL>(&form);
    view->SetVisible(true);
    // The paint floor indexes panels 0 to 8, so this kind must give nine panels.
    view->SetViewKind(4);
    view->SetStockList(&list);
    view->Refresh();
  }
  ~NineCharts() {
    // The view goes first: its panels observe the real-time store, which FreeQuoteStores releases
    // below, and it was given the address of list.
    view.reset();
    SetMultiStockPanelFactory(nullptr);
    FreeQuoteStores();
  }
  MessageLoop loop;
  TScreen screen{1280, 800};
  TForm form{&screen};
  std::vector<std::unique_ptr<TStock>> stocks;
  std::vector<TStock*> list;
  std::unique_ptr<TStockView_DGTL> view;
};

void BM_NineChartsAfterQuoteNotification(benchmark::State& state) {
  NineCharts f;
  RRealTimeRecord r;
  // The fifth of the nine codes, 600000 to 600008, so the pushed record belongs to a stock on
  // show.
  r.code = 600004;
  r.prev_close = 10000;
  int64_t n = 0;
  for (auto _ : state) {
    // The price cycles through 10001 to 10099 and then 10000, while the volume keeps rising, so
    // each pushed record differs from the one before.
    r.last = 10000 + static_cast<int32_t>(++n % 100);
    r.volume = n;
    GetRealTimeData().Update(r, true);
  }
}
BENCHMARK(BM_NineChartsAfterQuoteNotification)->Unit(benchmark::kMicrosecond);

void BM_NineChartsPaintFloor(benchmark::State& state) {
  NineCharts f;
  for (auto _ : state) {
    // Repaint redraws the composite with the texts already held, leaving out Update and its
    // Reload.
    for (int i = 0; i < 9; ++i) f.view->Panel(i).Repaint();
  }
}
BENCHMARK(BM_NineChartsPaintFloor)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qa
