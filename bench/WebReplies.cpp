// A region pool's history page of 1,000 entries (GBK JSON, as the stock-pool
// web API sends it) parsed into records, beside the JSON library's parse of
// the same text alone: the records' share of the cost.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>

#include "platform/Text.h"
#include "web/PoolApi.h"

namespace {

// Entry i depends on i alone, so both benchmarks parse the same entries on every run.
std::string HistoryPage(int entries) {
  nlohmann::json data = nlohmann::json::array();
  for (int i = 0; i < entries; ++i) {
    char code[8], date[32];
    std::snprintf(code, sizeof code, "%06d", 600000 + i);
    // Month and day cycle separately, and the day stops at 28 so that it exists in February too: i
    // = 27 gives 2024-04-28, i = 28 gives 2024-05-01.
    std::snprintf(date, sizeof date, "2024-%02d-%02d 09:35:00", 1 + i % 12, 1 + i % 28);
    data.push_back({{"StockCode", code},       {"RealPrice", 10.5 + i * 0.01}, {"RealProfit", 0.012},
                    {"BuyDate", date},         {"BuyPrice", 10.0},              {"DateType", "D"},
                    {"StarValue", i % 5},      {"LevelValue", 2},               {"RegionValue", 3},
                    {"SignalName", "域加突破"}, {"SignalValue", 1},              {"MainBusiness", "制造业务"},
                    {"MaxDays", 12},           {"MaxProfit", 0.25},             {"MaxProfit3", 0.03},
                    {"MaxProfit5", 0.05},      {"MaxProfit10", 0.1},            {"MaxProfit20", 0.2},
                    {"MaxProfit30", 0.25},
                    {"BaseKind", {{"KindCode", "880301"}, {"KindName", "银行"}, {"RealPrice", 1234.5},
                                  {"RealProfit", 0.0123}}}});
  }
  // Converted only after dump(), which throws on strings that are not UTF-8.
  return qa::Utf8ToGbk(nlohmann::json{{"Result", true}, {"DataValue", data}}.dump());
}

void BM_HistoryPageIntoRecords(benchmark::State& state) {
  const std::string body = HistoryPage(1000);
  for (auto _ : state) {
    // Fresh for each pass, so records of an earlier pass can't satisfy the count check below.
    qa::TQaPoolObjects list;
    std::string error;
    const bool ok = qa::web::ParsePoolReply(body, qa::web::TPoolReplyKind::kRegionProfit, list, error);
    if (!ok || list.size() != 1000) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(list.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(body.size()));
}
BENCHMARK(BM_HistoryPageIntoRecords)->Unit(benchmark::kMillisecond);

void BM_HistoryPageJsonOnly(benchmark::State& state) {
  // The JSON library reads UTF-8, so the text is converted once, outside the timed loop.
  const std::string body = qa::GbkToUtf8(HistoryPage(1000));
  for (auto _ : state) {
    // Without exceptions, malformed text would give a discarded value instead of a throw.
    const nlohmann::json doc = nlohmann::json::parse(body, nullptr, false);
    benchmark::DoNotOptimize(doc.size());
  }
  // Each entry's ten Chinese characters take 30 bytes here against 20 in GBK, so compare the two
  // benchmarks by time, not by bytes per second.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(body.size()));
}
BENCHMARK(BM_HistoryPageJsonOnly)->Unit(benchmark::kMillisecond);

}  // namespace
