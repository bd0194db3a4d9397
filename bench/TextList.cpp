// The text pane of the information windows: wrapping and drawing a 5,000-
// character message (Chinese with Latin runs and a CR LF every 120
// characters) in a 400-pixel scrolling pane, as a host's Refit does. The
// floor is one word-wrapped text layout of the same text at the same width.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/gfx/Canvas.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/StdControls.h"
#include "views/TextListView.h"

namespace {

using namespace qa;

std::string Message() {
  const std::string chinese = "沪深两市今日震荡走高成交量温和放大";
  std::string text;
  int chars = 0;
  while (chars < 5000) {
    text += chinese;  // 17 characters
    text += " ABC 12.34 ";
    chars += 17 + 11;
    if (chars % 120 < 28) {
      text += "\r\n";
      chars += 2;
    }
  }
  return text;
}

void BM_TextListWrapAndDraw(benchmark::State& state) {
  const std::string text = Message();
  TPanel host;
  host.SetBounds(0, 0, 400, 600);
  TTextListView view(&host);
  view.SetScrolling(true);
  view.Items().Add(text);
  for (auto _ : state) {
    view.Refit();
    benchmark::DoNotOptimize(view.Picture().Bitmap().Bits());
  }
  state.counters["lines"] = static_cast<double>(view.Items().Items(0).Lines.size());
}
BENCHMARK(BM_TextListWrapAndDraw)->Unit(benchmark::kMillisecond);

void BM_FloorOneTextLayout(benchmark::State& state) {
  const std::string text = Message();
  TBitmap bitmap(400, 600);
  Canvas& canvas = bitmap.GetCanvas();
  Font font;
  font.SetSize(9);
  canvas.SetFont(font);
  for (auto _ : state) {
    TRect r{10, 10, 390, 600};
    canvas.DrawText(text, r, kDtLeft | kDtWordBreak | kDtNoPrefix);
    benchmark::DoNotOptimize(bitmap.Bits());
  }
}
BENCHMARK(BM_FloorOneTextLayout)->Unit(benchmark::kMillisecond);

}  // namespace
