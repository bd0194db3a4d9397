// The real-time overlays and panels:
// - the intraday chart's signal marks: rebuilding and drawing 50 high/low
//   marks with their text boxes on a 1280x600 chart (floor: drawing the 50
//   pictures alone);
// - one real-time notification repainting a stock's panel column (title,
//   order imbalance, five asks, five bids, quote table, pivot levels; floor:
//   clearing the same pictures).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "chart/ChartServices.h"
#include "core/RecordConverters.h"
#include "core/SignalList.h"
#include "core/TradeTime.h"
#include "platform/Text.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Image.h"
#include "quote/HqData.h"
#include "quote/QuoteStores.h"
#include "quote/RealTimeData.h"
#include "quote/TextFit.h"
#include "views/MinuteOverlays.h"
#include "views/SidePanel.h"

namespace qa {
namespace {

// Times the painting of signal marks and of a quote panel column against smaller floors.
// MarksFixture feeds one synthetic day of ticks and a set of signal records into a minute chart;
// ColumnFixture stores one quote and builds six panels on the same stock. Each benchmark creates
// its own fixture ahead of its timed loop, so setup is not measured. Both write process-wide
// state: ColumnFixture clears the real-time data at its start and end, while MarksFixture leaves
// its date and time set and resets only the chart services.
constexpr int32_t kCode = 600000;
constexpr int32_t kDay = 20240112;  // a Friday

struct MarksFixture {
  MarksFixture() : picture(16, 16), chart(&hq) {
    std::fill(picture.Bits(), picture.Bits() + 16 * 16, 0xFFFF8000u);
    TChartServices s;
    // The lambda captures this and hands out the address of a member, so the service must not
    // outlive the fixture. Types 0 and 1 are the two signal types merged below; others get no
    // picture.
    s.SignalPicture = [this](int type) -> const TBitmap* { return type <= 1 ? &picture : nullptr; };
    SetChartServices(s);
    GetRealTimeData().SetDate(kDay);
    GetRealTimeData().SetTime(150500);
    const TTradeTime& clock = TradeTimeShSz();
    int t = clock.SessionOpen(1);
    int64_t volume = 0;
    for (int i = 0; i < clock.PointsPerDay(); ++i) {
      THqDataRecord tick;
      tick.code = kCode;
      tick.date = kDay;
      tick.time = t;
      // Spreads prices over 9900 to 10099 without randomness, so runs are repeatable: i = 0 gives
      // 9900, i = 1 gives 10019 (7919 % 200 = 119), i = 2 gives 9938.
      tick.price = 10000 + (i * 7919 % 200) - 100;
      // Volume is a running total, not a per-tick amount: tick i carries 1000 * (i + 1).
      volume += 1000;
      tick.volume = volume;
      tick.amount = volume * 10;
      (void)hq.Update(tick, 10000, false, false);
      clock.NextMinute(t);
    }
    // 50 marks: highs and lows spread over the day, two levels each.
    t = clock.SessionOpen(1);
    // 25 times by two types by two levels merges 100 records, at 50 distinct pairs of time and
    // type. The values run from 1 and 2 at m = 0 to 49 and 50 at m = 24, whose time lies 24 * 9 =
    // 216 minute steps after the open.
    for (int m = 0; m < 25; ++m) {
      for (int k = 0; k < 2; ++k) {
        for (uint16_t level = 1; level <= 2; ++level) {
          RDataRecords_DYWQ_ZB_C r{};
          r.signal_type = static_cast<uint8_t>(k);
          r.signal_value = static_cast<uint16_t>(level + 2 * m);
          r.code = kCode;
          r.period = static_cast<uint8_t>(level - 1);
          r.date = kDay;
          r.time = t;
          MergeDywqZbC(high_low, r, kZbCOrderFull);
        }
      }
      for (int step = 0; step < 9; ++step) clock.NextMinute(t);
    }
    RDataRecord_ZBCS style{};
    style.DywqInfoDisplayed = true;
    style.DywqInfoBackColor = 0x404040;
    style.DywqInfoColor = 0xFFFFFF;
    chart.SetStyle(style);
    chart.SetWidth(1280);
    chart.SetHeight(600);
    // The source, style and size are in place before the Redraw below, so the first picture is
    // already drawn with them.
    marks().SetHighLowSource(&high_low);
    chart.SetCode("600000");
    chart.Redraw();
  }
  // Runs before the members are destroyed, so the service holding a pointer to picture is gone
  // before picture is.
  ~MarksFixture() { SetChartServices({}); }
  // The reference cast throws std::bad_cast if the chart holds another kind of marks object.
  TMinuteSignalMarks& marks() { return dynamic_cast<TMinuteSignalMarks&>(chart.SignalMarks()); }

  TBitmap picture;
  THqData hq;
  TDataList_DYWQ_ZB_C high_low;
  // Declared after hq and high_low, which it points to, and therefore destroyed before them.
  TMinuteLineStockGraph chart;
};

void BM_SignalMarksPaint(benchmark::State& state) {
  MarksFixture f;
  Canvas& c = f.chart.ImageCanvas();
  for (auto _ : state) {
    // Paints the marks directly instead of through Redraw, over the same canvas each round, so the
    // rest of the chart is not timed.
    f.marks().Paint(c);
    benchmark::DoNotOptimize(f.marks().Boxes().size());
  }
  state.counters["marks"] = f.marks().Marks().Count();
  state.counters["boxes"] = static_cast<double>(f.marks().Boxes().size());
}
BENCHMARK(BM_SignalMarksPaint);

void BM_SignalMarksFloor(benchmark::State& state) {
  MarksFixture f;
  // One untimed paint comes first, because the rectangles read next are taken from its result.
  f.marks().Paint(f.chart.ImageCanvas());
  const std::vector<TRect> rects = f.marks().PictureRects();
  Canvas& c = f.chart.ImageCanvas();
  for (auto _ : state) {
    for (const TRect& r : rects) c.Draw(r.left, r.top, f.picture);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SignalMarksFloor);

// The boxes' texts alone: each measured once at its final width and drawn
// once into its place, in the marks' font.
void BM_SignalMarksTextFloor(benchmark::State& state) {
  MarksFixture f;
  f.marks().Paint(f.chart.ImageCanvas());
  const std::vector<TRect> rects = f.marks().TextRects();
  std::vector<std::string> texts;
  const TDataList_TXXH& marks = f.marks().Marks();
  for (int i = 0; i < marks.Count(); ++i) {
    const RDataRecord_TXXH& m = *marks.Items(i);
    if (m.show_box && !m.hint_text.empty()) texts.push_back(m.hint_text);
  }
  // Cuts the texts to the number of rectangles so that index i is valid in both; the pairing
  // relies on both lists having the same order.
  texts.resize(std::min(texts.size(), rects.size()));
  Canvas& c = f.chart.ImageCanvas();
  c.SetFontName("宋体");
  c.SetFontSize(10);
  for (auto _ : state) {
    for (size_t i = 0; i < texts.size(); ++i) {
      // Built anew for every text and round, with the box's final width and the full chart height
      // of 600 as room.
      TRect measured{0, 0, rects[i].Width(), 600};
      benchmark::DoNotOptimize(textfit::DrawFittedText(c, texts[i], 0, true, true, measured));
      textfit::DrawTextInRect(c, texts[i], rects[i], textfit::kFitLines);
    }
    benchmark::ClobberMemory();
  }
  state.counters["texts"] = static_cast<double>(texts.size());
}
BENCHMARK(BM_SignalMarksTextFloor);

// ---- panel column ------------------------------------------------------------------------------

RRealTimeRecord SampleQuote(int i) {
  RRealTimeRecord q;
  q.code = kCode;
  const std::string gbk = Utf8ToGbk("浦发银行");
  // Copies at most the field's size and adds no terminator; the four characters take 8 bytes in
  // GBK.
  std::memcpy(q.name, gbk.data(), std::min(gbk.size(), sizeof(q.name)));
  q.prev_close = 10000;
  q.open = 10020;
  q.high = 10180;
  q.low = 9950;
  // Last cycles through 10100 to 10109, inside the fixed low and high. For i = 3 it is 10103, with
  // bids from 10093 down to 10053 and asks from 10103 up to 10143.
  q.last = 10100 + i % 10;
  for (int l = 0; l < 5; ++l) {
    q.bids[l] = {q.last - 10 * (l + 1), 10000 + 100 * ((i + l) % 50)};
    q.asks[l] = {q.last + 10 * l, 9000 + 100 * ((i * 3 + l) % 50)};
  }
  q.volume = 4567800 + i * 100;
  q.amount = q.volume * 10;
  return q;
}

struct ColumnFixture {
  ColumnFixture() {
    GetRealTimeData().Clear();
    GetRealTimeData().SetDate(kDay);
    GetRealTimeData().SetTime(103000);
    GetRealTimeData().Update(SampleQuote(0), false);
    // Paired by index with the panels pushed below, so the order and number of both must stay in
    // step.
    const int heights[] = {40, 20, 100, 100, 200, 108};
    panels.push_back(std::make_unique<TStockGraph_Title_TS>());
    panels.push_back(std::make_unique<TEntrustRealStockGraph>());
    panels.push_back(std::make_unique<TSellRealStockGraph>());
    panels.push_back(std::make_unique<TBuyRealStockGraph>());
    panels.push_back(std::make_unique<TDetailRealStockGraph>());
    panels.push_back(std::make_unique<TStockGraph_XGSJ>());
    for (size_t i = 0; i < panels.size(); ++i) {
      panels[i]->SetWidth(250);
      panels[i]->SetHeight(heights[i]);
      panels[i]->SetCode("600000");
      panels[i]->Redraw();
    }
  }
  ~ColumnFixture() {
    // The panels go first, so none of them exists any more when the shared data is cleared.
    panels.clear();
    GetRealTimeData().Clear();
  }
  std::vector<std::unique_ptr<TBorderLineStockGraph>> panels;
};

void BM_PanelColumnNotify(benchmark::State& state) {
  ColumnFixture f;
  int i = 0;
  for (auto _ : state) {
    // The only work in the loop besides reading the row count, so a repaint is timed only as far
    // as it happens inside Update; building the quote is timed too. Pre-increment starts at 1,
    // since the fixture already stored quote 0, and the volume grows by 100 each time, so
    // successive quotes always differ.
    GetRealTimeData().Update(SampleQuote(++i), true);
    benchmark::DoNotOptimize(f.panels.back()->Rows().size());
  }
}
BENCHMARK(BM_PanelColumnNotify);

void BM_PanelColumnFloor(benchmark::State& state) {
  ColumnFixture f;
  for (auto _ : state) {
    for (auto& p : f.panels) {
      Canvas& c = p->ImageCanvas();
      // Set for each panel because each one draws on its own canvas.
      c.SetBrush(Brush{0, BrushStyle::kSolid});
      c.FillRect(TRect{0, 0, p->GetWidth(), p->GetHeight()});
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PanelColumnFloor);

}  // namespace
}  // namespace qa
