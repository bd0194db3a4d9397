// Chart painting end to end: a three-pane chart (candles, volume, MACD) of
// 1,000 day bars at 1920x1080, as the chart command draws it, after a first
// paint (bitmap sizes and font caches are set up once). Figures:
//   BM_LoadComputePaint  copying the bars in, every pane computing, painting
//   BM_ComputeOnly       handing the bars to the three panes (lists + math)
//   BM_PaintOnly         painting the three charts and composing the picture
//   BM_ClearFloor        filling the 1920x1080 surface once (the floor)
//   BM_RenderToPng       painting and encoding the PNG in memory, as the
//                        chart command does after loading the bars
//   BM_EncodePngOnly     the PNG of the painted charts alone (the program's
//                        writer: the run coder of screen pictures, here
//                        its palette form: the chart has under 256 colours)
//   BM_PngFloor          one pass over the picture comparing each row with
//                        the one above (the least an "up" filter reads)
//   BM_PngSettings       libpng at each zlib level and row filter on this
//                        picture (time and bytes): the candidates the run
//                        coder was measured against
//   BM_OneShotChart      a fresh process drawing the chart to a PNG file
//                        once, like one run of the chart command: its page
//                        faults (getrusage) in all and in the render alone
// Set QA_BENCH_CHART_PNG to a file name to look at the picture.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <png.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/ChartWalkBars.h"
#include "chart/ChartPicture.h"
#include "core/StockType.h"
#include "platform/Heap.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Image.h"

namespace {

using namespace qa;

// The heap as the programs set it up (platform/Heap.h): freed pages are kept,
// so the figures do not pay this machine's page faults again every iteration.
const bool kHeapTuned = (qa::TuneHeapForLongRun(), true);

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kBars = 1000;

TDayList MakeBars() {
  TDayList list;
  qa::bench::AppendChartWalkBars(list, kBars);
  return list;
}

TDayList CopyBars(const TDayList& from) {
  TDayList to;
  to.reserve(from.size());
  for (const auto& d : from) to.push_back(std::make_unique<RDataRecord_STK_DAY>(*d));
  return to;
}

TChartPictureOptions Options() {
  TChartPictureOptions o;
  o.StockCode = "600000";
  o.Width = kWidth;
  o.Height = kHeight;
  o.PaneTypes = {0, 2, 3};
  o.VisibleCount = kBars;
  return o;
}

void BM_LoadComputePaint(benchmark::State& state) {
  const TDayList source = MakeBars();
  TChartPicture picture(Options());
  {
    TDayList bars = CopyBars(source);  // the first paint sizes the bitmaps and warms the font caches
    picture.SetBars(&bars);
    picture.Paint();
    picture.SetBars(nullptr);
  }
  for (auto _ : state) {
    TDayList bars = CopyBars(source);
    picture.SetBars(&bars);
    picture.Paint();
    benchmark::DoNotOptimize(picture.Picture().Width());
    picture.SetBars(nullptr);
  }
  if (const char* png = std::getenv("QA_BENCH_CHART_PNG")) {
    TDayList bars = CopyBars(source);
    picture.SetBars(&bars);
    picture.Paint();
    picture.SaveToPng(png);
    picture.SetBars(nullptr);
  }
}
BENCHMARK(BM_LoadComputePaint)->Unit(benchmark::kMillisecond);

void BM_ComputeOnly(benchmark::State& state) {
  const TDayList bars = MakeBars();
  TChartPicture picture(Options());
  for (auto _ : state) {
    picture.SetBars(&bars);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ComputeOnly)->Unit(benchmark::kMillisecond);

void BM_PaintOnly(benchmark::State& state) {
  const TDayList bars = MakeBars();
  TChartPicture picture(Options());
  picture.SetBars(&bars);
  picture.Paint();  // the first paint sizes the bitmaps and warms the font caches
  for (auto _ : state) {
    picture.Paint();
    benchmark::DoNotOptimize(picture.Picture().Width());
  }
}
BENCHMARK(BM_PaintOnly)->Unit(benchmark::kMillisecond);

void BM_RenderToPng(benchmark::State& state) {
  const TDayList bars = MakeBars();
  TChartPicture picture(Options());
  picture.SetBars(&bars);
  std::vector<uint8_t> png;
  picture.Paint();  // the first paint sizes the bitmaps and warms the font caches
  picture.EncodePng(png);
  for (auto _ : state) {
    picture.Paint();
    picture.EncodePng(png);
    benchmark::DoNotOptimize(png.data());
  }
  state.counters["png_bytes"] = static_cast<double>(png.size());
}
BENCHMARK(BM_RenderToPng)->Unit(benchmark::kMillisecond);

void BM_EncodePngOnly(benchmark::State& state) {
  const TDayList bars = MakeBars();
  TChartPicture picture(Options());
  picture.SetBars(&bars);
  picture.Paint();
  std::vector<uint8_t> png;
  for (auto _ : state) {
    picture.EncodePng(png);
    benchmark::DoNotOptimize(png.data());
  }
  state.counters["png_bytes"] = static_cast<double>(png.size());
}
BENCHMARK(BM_EncodePngOnly)->Unit(benchmark::kMillisecond);

void BM_PngFloor(benchmark::State& state) {
  const TDayList bars = MakeBars();
  TChartPicture picture(Options());
  picture.SetBars(&bars);
  picture.Paint();
  const TBitmap& pic = picture.Picture();
  const size_t w = size_t(pic.Width());
  for (auto _ : state) {
    size_t same = 0;
    for (int y = 1; y < pic.Height(); ++y) {
      const uint32_t* row = pic.Bits() + y * w;
      for (size_t x = 0; x < w; ++x) same += row[x] == row[x - w];
    }
    benchmark::DoNotOptimize(same);
  }
}
BENCHMARK(BM_PngFloor)->Unit(benchmark::kMillisecond);

// RGB rows of the painted chart through libpng at zlib level range(0) with
// row filter range(1) (0 none, 1 sub, 2 up, 3 Paeth, 4 libpng's adaptive
// choice among all five); BM_PngSettingsRle with zlib's run-length strategy.
void EncodeWithSettings(benchmark::State& state, int level, int filter_index, int strategy) {
  const TDayList bars = MakeBars();
  TChartPicture picture(Options());
  picture.SetBars(&bars);
  picture.Paint();
  const TBitmap& pic = picture.Picture();
  const int w = pic.Width(), h = pic.Height();
  const int filters[] = {PNG_FILTER_NONE, PNG_FILTER_SUB, PNG_FILTER_UP, PNG_FILTER_PAETH, PNG_ALL_FILTERS};
  const int filter = filters[filter_index];
  std::vector<uint8_t> row(size_t(w) * 3), out;
  for (auto _ : state) {
    out.clear();
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
      png_destroy_write_struct(&png, &info);
      state.SkipWithError("libpng failed");
      break;
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
          auto* o = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
          o->insert(o->end(), data, data + n);
        },
        [](png_structp) {});
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, level);
    png_set_compression_strategy(png, strategy);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, filter);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y) {
      const uint32_t* p = pic.Bits() + size_t(y) * w;
      for (int x = 0; x < w; ++x) {
        row[x * 3] = static_cast<uint8_t>(p[x] >> 16);
        row[x * 3 + 1] = static_cast<uint8_t>(p[x] >> 8);
        row[x * 3 + 2] = static_cast<uint8_t>(p[x]);
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["png_bytes"] = static_cast<double>(out.size());
}
void BM_PngSettings(benchmark::State& state) {
  EncodeWithSettings(state, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), 0);
}
BENCHMARK(BM_PngSettings)
    ->ArgsProduct({{1, 3, 6, 9}, {0, 1, 2, 3, 4}})
    ->ArgNames({"level", "filter"})
    ->Unit(benchmark::kMillisecond);

void BM_PngSettingsRle(benchmark::State& state) {
  EncodeWithSettings(state, 1, static_cast<int>(state.range(0)), 3);  // 3: Z_RLE
}
BENCHMARK(BM_PngSettingsRle)->DenseRange(0, 4)->ArgName("filter")->Unit(benchmark::kMillisecond);

// ---- one run of the chart command, in a fresh process ----

constexpr const char* kOneShotEnv = "QA_BENCH_ONE_SHOT_OUT";

long MinorFaults() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_minflt;
}

// In the child: what the chart command does once its bars are loaded
// (program heap settings, real fonts, three panes at 1920x1080, the PNG file
// written), with the faults and time of the render written to the file the
// parent named.
void OneShotChild(benchmark::State& state) {
  const char* out_path = std::getenv(kOneShotEnv);
  for (auto _ : state) {
    const TDayList bars = MakeBars();
    const std::string png = std::string(out_path) + ".png";
    const long before = MinorFaults();
    const auto start = std::chrono::steady_clock::now();
    {
      TChartPicture picture(Options());
      picture.SetBars(&bars);
      picture.Paint();
      picture.SaveToPng(png);
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const long faults = MinorFaults() - before;
    std::remove(png.c_str());
    std::ofstream(out_path) << faults << ' ' << ms << '\n';
  }
}
[[maybe_unused]] const bool kOneShotChildRegistered =
    std::getenv(kOneShotEnv) != nullptr &&
    (benchmark::RegisterBenchmark("OneShotChild", OneShotChild)->Iterations(1), true);

void BM_OneShotChart(benchmark::State& state) {
  const std::string out_path = "/tmp/qa_bench_one_shot_" + std::to_string(getpid());
  const std::string env_entry = std::string(kOneShotEnv) + "=" + out_path;
  double process_faults = 0, render_faults = 0, render_ms = 0;
  for (auto _ : state) {
    char self[] = "/proc/self/exe";
    char filter[] = "--benchmark_filter=^OneShotChild/";
    char* argv[] = {self, filter, nullptr};
    std::vector<char*> envp;
    for (char** e = environ; *e != nullptr; ++e) envp.push_back(*e);
    envp.push_back(const_cast<char*>(env_entry.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int err = posix_spawn(&pid, self, &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (err != 0) {
      state.SkipWithError("cannot start the child");
      break;
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    long faults = 0;
    double ms = 0;
    std::ifstream in(out_path);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !(in >> faults >> ms)) {
      state.SkipWithError("the child failed");
      break;
    }
    process_faults += static_cast<double>(usage.ru_minflt);
    render_faults += static_cast<double>(faults);
    render_ms += ms;
  }
  std::remove(out_path.c_str());
  const double n = static_cast<double>(state.iterations());
  state.counters["process_faults"] = process_faults / n;
  state.counters["render_faults"] = render_faults / n;
  state.counters["render_ms"] = render_ms / n;
}
BENCHMARK(BM_OneShotChart)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_ClearFloor(benchmark::State& state) {
  TBitmap bitmap;
  bitmap.SetSize(kWidth, kHeight);
  Canvas& c = bitmap.GetCanvas();
  for (auto _ : state) {
    c.SetBrushColor(kColorBlack);
    c.FillRect({0, 0, kWidth, kHeight});
    benchmark::DoNotOptimize(bitmap.Width());
  }
}
BENCHMARK(BM_ClearFloor)->Unit(benchmark::kMillisecond);

}  // namespace
