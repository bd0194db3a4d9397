// indicator-dump: the values every indicator pane shows over the 10,000
// random-walk bars of the indicator benchmarks, for comparing two builds.
//
//   indicator-dump            one line per pane, view and line with a non-zero
//                             value: "PANE VIEW LINE BARS HASH", the hash an
//                             FNV-1a of every bar's value bits; and one line
//                             per pane and view hashing the data titles of
//                             every 97th bar ("PANE VIEW titles BARS HASH")
//   indicator-dump PANE VIEW  every bar's values of that pane in that view,
//                             exact (%a), one bar a line
//
// Views: 0 day bars, 1 day bars adjusted for ex-rights, 2 week bars.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/RandomWalkBars.h"
#include "chart/ChartPicture.h"
#include "chart/CreateStockCalculate.h"
#include "chart/OutputRecord.h"
#include "chart/StockCalculate.h"
#include "chart/StockImage.h"
#include "core/Period.h"

namespace {

using namespace qa;

constexpr int kViews = 3;
constexpr int kLines = kMALineCount;

struct Fnv {
  uint64_t h = 1469598103934665603ull;
  void Add(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
};

// The picture of one pane over the bars in a view; null pane when the id
// makes none.
struct PaneView {
  PaneView(int id, int view) {
    TChartPictureOptions o;
    o.StockCode = "600000";
    o.PaneTypes = {id};
    o.Period = view == 2 ? kPeriodWeek : kPeriodDay;
    o.Adjust = view == 1;
    picture = std::make_unique<TChartPicture>(o);
    picture->SetBars(&bench::RandomWalkBars());
    pane = picture->Chart(0).Pane();
  }
  std::unique_ptr<TChartPicture> picture;
  TStockCalculate* pane = nullptr;
};

int DumpAll() {
  for (int id = 0; id < kPaneTypeCount; ++id) {
    for (int view = 0; view < kViews; ++view) {
      PaneView pv(id, view);
      if (pv.pane == nullptr) continue;
      const int bars = pv.pane->DisplayedCount();
      for (int line = 0; line < kLines; ++line) {
        Fnv f;
        bool any = false;
        for (int b = 0; b < bars; ++b) {
          const double v = pv.pane->GetLineValue(b, line);
          any = any || v != 0;
          f.Add(&v, sizeof v);
        }
        if (any) std::printf("%d %d %d %d %016llx\n", id, view, line, bars, static_cast<unsigned long long>(f.h));
      }
      Fnv t;
      TDataTitles titles;
      for (int b = 0; b < bars; b += 97) {
        pv.pane->GetDataTitles(b, titles);
        for (const TDataTitle& title : titles) {
          t.Add(title.Text.data(), title.Text.size());
          t.Add(&title.Color, sizeof title.Color);
        }
      }
      std::printf("%d %d titles %d %016llx\n", id, view, bars, static_cast<unsigned long long>(t.h));
    }
  }
  return 0;
}

int DumpOne(int id, int view) {
  if (id < 0 || id >= kPaneTypeCount || view < 0 || view >= kViews) return 2;
  PaneView pv(id, view);
  if (pv.pane == nullptr) return 1;
  for (int b = 0; b < pv.pane->DisplayedCount(); ++b) {
    std::printf("%d", b);
    for (int line = 0; line < kLines; ++line) std::printf(" %a", pv.pane->GetLineValue(b, line));
    std::printf("\n");
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 1) return DumpAll();
  if (argc == 3) return DumpOne(std::atoi(argv[1]), std::atoi(argv[2]));
  std::fprintf(stderr, "usage: indicator-dump [PANE VIEW]\n");
  return 2;
}
