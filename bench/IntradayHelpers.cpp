// The short-term statistics of a date over the whole market from the local
// files (5,000 stocks of 600 day bars, base and short-term files), against
// the floor of reading the same files; and the minute line of 10 past days
// (a session of ticks a day, one tick every 3 seconds), against the floor of
// copying those ticks once.
//
// The program folder is a fresh temporary folder; set QA_BENCH_STOCKS to use
// fewer stocks.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/RecordList.h"
#include "core/Stock.h"
#include "core/StockCode.h"
#include "core/StockManager.h"
#include "core/TradeTime.h"
#include "core/files/DataPaths.h"
#include "core/files/HistoryFiles.h"
#include "core/files/LocalDataStore.h"
#include "platform/Conventions.h"
#include "platform/Files.h"
#include "platform/Heap.h"
#include "quote/HqData.h"
#include "quote/IntradayHelpers.h"
#include "quote/ListHelpers.h"

namespace qa {
namespace {

// Also the number of dates made, so bar i of every stock falls on the same date i.
constexpr int kBars = 600;
constexpr int kDays = 10;

int StockCount() {
  // Text that atoi can't read gives 0, which the lower bound turns into 1, so at least one stock
  // is made.
  const char* env = std::getenv("QA_BENCH_STOCKS");
  return env != nullptr ? std::max(1, std::atoi(env)) : 5000;
}

// Index 0 gives 600000, 3999 gives 603999, 4000 gives 1 and 4999 gives 1000. Runs of up to 4000
// stocks therefore use only the 600000 range.
int32_t CodeAt(int i) { return i < 4000 ? 600000 + i : 1 + (i - 4000); }

// Collects weekdays in ascending order from Monday 20220103, so back() is the latest date. Day
// numbers 1 and 7 are Sunday and Saturday; public holidays are not left out. Ten dates end at
// 20220114.
std::vector<int32_t> TradingDates(int n) {
  std::vector<int32_t> dates;
  TDateTime d = *conv::YmdToDate(20220103);
  while (static_cast<int>(dates.size()) < n) {
    const int w = conv::DayOfWeek(d);
    if (w != 1 && w != 7) dates.push_back(DateToYmd(d));
    d += 1;
  }
  return dates;
}

// The market on disk, made once.
struct Market {
  std::vector<int32_t> dates;
  int stocks = 0;
  std::string dir;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  ~Market() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  Market() {
    TuneHeapForLongRun();
    // The process id keeps the folders of two simultaneous runs apart.
    dir =
        (std::filesystem::temp_directory_path() / ("qa-bench-intraday-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(dir);
    SetProgramDir(dir);
    InitLocalDataGlobals();
    dates = TradingDates(kBars);
    stocks = StockCount();
    // Both buffers serve every stock in turn, so each record is reset before its fields are set.
    std::vector<RDataRecords_STK_ORG_K> base(kBars);
    std::vector<RDataRecords_STK_DX_K> dx(kBars);
    for (int s = 0; s < stocks; ++s) {
      const int32_t code = CodeAt(s);
      (void)GetStockManager().AddStockByCode(code, "股票", 0);
      for (int i = 0; i < kBars; ++i) {
        base[static_cast<size_t>(i)] = {};
        base[static_cast<size_t>(i)].code = code;
        base[static_cast<size_t>(i)].date = dates[static_cast<size_t>(i)];
        base[static_cast<size_t>(i)].base.close = 1000 + i;
        base[static_cast<size_t>(i)].base.volume = 10000 + i;
        dx[static_cast<size_t>(i)] = {};
        dx[static_cast<size_t>(i)].code = code;
        dx[static_cast<size_t>(i)].date = dates[static_cast<size_t>(i)];
        dx[static_cast<size_t>(i)].values[2] = 990 + i;
        // Every third bar gets a nonzero value: bar 3 holds 1010103, bars 4 and 5 hold 0.
        dx[static_cast<size_t>(i)].values[4] = i % 3 == 0 ? 1010100 + i % 7 : 0;
      }
      (void)WriteStkKFile<RDataRecords_STK_ORG_K>(GetStkFileNameOfCode(1, code), base, false);
      (void)WriteStkKFile<RDataRecords_STK_DX_K>(GetStkFileNameOfCode(3, code), dx, false);
    }
  }
};

Market& TheMarket() {
  // Built on the first call and shared by both file benchmarks. They call this before their timed
  // loops, so writing the files is not measured.
  static Market m;
  return m;
}

void BM_CollectShortTermStats(benchmark::State& state) {
  Market& m = TheMarket();
  // Kept across iterations, so the entries counter reports what the last call left in it.
  TStockList_DX_QS list;
  for (auto _ : state) {
    CollectShortTermStats(list, 0, m.dates.back());
    benchmark::DoNotOptimize(list.Count());
  }
  state.counters["stocks"] = m.stocks;
  state.counters["entries"] = list.Count();
}
BENCHMARK(BM_CollectShortTermStats)->Unit(benchmark::kMillisecond);

// Floor: reading the same two files of every stock into arrays.
void BM_ReadTheSameFiles(benchmark::State& state) {
  Market& m = TheMarket();
  // The arrays outlive each read, so their storage can be reused from stock to stock.
  std::vector<RDataRecords_STK_ORG_K> base;
  std::vector<RDataRecords_STK_DX_K> dx;
  for (auto _ : state) {
    for (int s = 0; s < m.stocks; ++s) {
      (void)ReadStkKFile(GetStkFileNameOfCode(1, CodeAt(s)), base);
      (void)ReadStkKFile(GetStkFileNameOfCode(3, CodeAt(s)), dx);
      benchmark::DoNotOptimize(base.data());
      benchmark::DoNotOptimize(dx.data());
    }
  }
}
BENCHMARK(BM_ReadTheSameFiles)->Unit(benchmark::kMillisecond);

// Ticks of one day: every 3 seconds of both sessions.
THqDataRecordArray DayTicks(int32_t code, int32_t date) {
  THqDataRecordArray ticks;
  int64_t volume = 0;
  // Both session ends are included: 2401 ticks from 9:30 to 11:30 and 2401 from 13:00 to 15:00,
  // 4802 a day.
  for (int t = 9 * 3600 + 30 * 60; t <= 15 * 3600; t += 3) {
    if (t > 11 * 3600 + 30 * 60 && t < 13 * 3600) continue;
    THqDataRecord k;
    k.code = code;
    k.date = date;
    // Packs seconds since midnight as HHMMSS: 34203 becomes 93003.
    k.time = t / 3600 * 10000 + t / 60 % 60 * 100 + t % 60;
    k.price = 1000 + t % 17;
    // Volume is a running total within the day, starting again from zero on the next; amount
    // follows it.
    volume += 100;
    k.volume = volume;
    k.amount = volume * 1000;
    ticks.push_back(k);
  }
  return ticks;
}

void BM_BuildMultiDayMinuteLine(benchmark::State& state) {
  TuneHeapForLongRun();
  const int32_t code = 600000;
  // More dates than the kDays requested, so the source also holds days older than the line needs.
  const std::vector<int32_t> dates = TradingDates(40);
  std::vector<THqDataRecordArray> days;
  for (int32_t d : dates) days.push_back(DayTicks(code, d));
  TTickHistorySource source;
  source.Available = [&](int32_t, int32_t) { return true; };
  // Finds the day by its date and feeds its ticks in time order; a date outside the list returns
  // false. The lambda refers to the local dates and days, so it must not be called after this
  // function returns.
  source.LoadInto = [&](int32_t, int32_t date, TStockHqData& into) {
    for (size_t i = 0; i < dates.size(); ++i) {
      if (dates[i] != date) continue;
      for (const THqDataRecord& t : days[i]) into.Update(t, false);
      return true;
    }
    return false;
  };
  SetTickHistorySource(source);
  size_t points = 0;
  for (auto _ : state) {
    // A new line each time, so no iteration starts with the points of the one before.
    TMinuteLine line;
    line.code = code;
    BuildMultiDayMinuteLine(line, dates.back(), kDays, true, TradeTimeShSz());
    points = line.points.size();
    benchmark::DoNotOptimize(line.points.data());
  }
  state.counters["ticks_per_day"] = static_cast<double>(days[0].size());
  state.counters["points"] = static_cast<double>(points);
  // Drops the callbacks before the locals they refer to are destroyed.
  SetTickHistorySource({});
}
BENCHMARK(BM_BuildMultiDayMinuteLine)->Unit(benchmark::kMicrosecond);

// Floor: copying the ten days' ticks once.
void BM_CopyTheTicksOnce(benchmark::State& state) {
  const std::vector<int32_t> dates = TradingDates(kDays);
  std::vector<THqDataRecordArray> days;
  for (int32_t d : dates) days.push_back(DayTicks(600000, d));
  for (auto _ : state) {
    // Starts empty without reserving, so the floor includes the array's growth as well as copying
    // 48,020 ticks.
    THqDataRecordArray all;
    for (const THqDataRecordArray& d : days) all.insert(all.end(), d.begin(), d.end());
    benchmark::DoNotOptimize(all.data());
  }
}
BENCHMARK(BM_CopyTheTicksOnce)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qa
