/*
 * Builds a market's stock list and history files from generated quotes. The day history run takes
 * one stock at a time: its bars, then the signal values over the whole list, then the records
 * split by kind into per-stock files; days that are new enough are also gathered by date and
 * written once the stock loop is done. The high/low run writes its own kinds straight from the
 * bars. Both runs generate their quotes from the stored options and stop at the first file that
 * fails.
 */
#include "tests/support/SyntheticMarket.h"

#include <cstring>
#include <map>
#include <span>
#include <vector>

#include "core/SignalHooks.h"
#include "core/Vocabulary.h"
#include "core/files/DataPaths.h"
#include "core/files/HistoryFiles.h"
#include "platform/Files.h"
#include "signals/calc/StockCalc.h"
#include "tests/support/SyntheticSections.h"

namespace qa::test {

namespace {

SyntheticQuotes::Options PlainOptions(int stock_count, uint64_t seed) {
  SyntheticQuotes::Options o;
  o.seed = seed;
  o.stock_count = stock_count;
  return o;
}

// The records of every kind of one stock or one date.
struct KindRecords {
  // AddDay appends one record to each vector, so they stay equally long and in the same order.
  std::vector<RDataRecords_STK_ORG_K> org;
  std::vector<RDataRecords_STK_ZX_K> zx;
  std::vector<RDataRecords_STK_DX_K> dx;
  std::vector<RDataRecords_STK_RSI_K> fy;
  std::vector<RDataRecords_STK_LEVEL_K> level;
};

void AddDay(const RDataRecord_STK_DAY& d, KindRecords& out) {
  RDataRecords_STK_ORG_K org{};
  org.code = d.code;
  org.date = d.key_date;
  org.base = d.base;
  out.org.push_back(org);
  RDataRecords_STK_ZX_K zx{};
  zx.code = d.code;
  zx.date = d.key_date;
  // The copy length is the record's own array size, so the source array must be at least that
  // large and have the same layout; the two copies below rely on this too.
  std::memcpy(zx.values, d.zx, sizeof zx.values);
  out.zx.push_back(zx);
  RDataRecords_STK_DX_K dx{};
  dx.code = d.code;
  dx.date = d.key_date;
  std::memcpy(dx.values, d.dx, sizeof dx.values);
  out.dx.push_back(dx);
  RDataRecords_STK_RSI_K fy{};
  fy.code = d.code;
  fy.date = d.key_date;
  std::memcpy(fy.status, d.fy_status, sizeof fy.status);
  out.fy.push_back(fy);
  RDataRecords_STK_LEVEL_K level{};
  level.code = d.code;
  level.date = d.key_date;
  FixedLevelValues(d.code, d.key_date, level.values);
  out.level.push_back(level);
}

// path(kind) names the file of a kind.
template <class PathOf>
bool WriteKinds(const KindRecords& r, PathOf path, bool per_date) {
  auto write = [&](int kind, const auto& records) {
    using R = typename std::decay_t<decltype(records)>::value_type;
    const std::string file = path(kind);
    const std::span<const R> span(records);
    return per_date ? WriteHistoryKFile<R>(file, span, false) : WriteStkKFile<R>(file, span, false);
  };
  // Stops at the first kind that fails; files of the kinds before it stay on disk.
  return write(1, r.org) && write(2, r.zx) && write(3, r.dx) && write(4, r.fy) && write(5, r.level);
}

}  // namespace

SyntheticMarket::SyntheticMarket(int stock_count, uint64_t seed)
    : options_(PlainOptions(stock_count, seed)), stocks_(MakeSampleStocks(stock_count, seed)) {}

// A temporary quote source supplies the list, so the codes its options add are included and its
// clamping applies.
SyntheticMarket::SyntheticMarket(const SyntheticQuotes::Options& options)
    : options_(options), stocks_(SyntheticQuotes(options).Stocks()) {}

std::string SyntheticMarket::WriteStockCodeFile(const std::string& folder) const {
  const std::string path = JoinPath(folder, "StockCode.dat");
  return qa::WriteStockCodeFile(path, stocks_) ? path : std::string();
}

int SyntheticMarket::WriteDayHistory(const std::string& folder, int date_files) const {
  const SyntheticQuotes quotes(options_);
  const std::vector<int32_t>& days = quotes.TradingDays();
  if (days.empty()) return -1;
  const size_t keep = static_cast<size_t>(std::max(1, date_files));
  // With 250 days and date_files 3 this is days[247], leaving the newest three; asking for more
  // days than exist starts at days[0].
  const int32_t first_dated = days[days.size() > keep ? days.size() - keep : 0];
  // 15:00:00 lies after the last tick at 14:59:59, so the newest day counts as complete too.
  constexpr int32_t kWholeSession = 150000;
  std::map<int32_t, KindRecords> by_date;
  int written = 0;
  for (const TSampleStock& s : stocks_) {
    TDayList list = DayListOfBars(quotes.DayBars(s.code, 0, 0, 0, kWholeSession));
    if (list.empty()) continue;
    signals::CalculateStockSections(s.code, &list, calc_flag::kFy | calc_flag::kZx | calc_flag::kDx, false);
    KindRecords records;
    for (const auto& d : list) {
      AddDay(*d, records);
      // Collects across stocks, so a date's file can only be written after the stock loop; its
      // records follow the order of stocks_.
      if (d->key_date >= first_dated) AddDay(*d, by_date[d->key_date]);
    }
    auto stk_path = [&](int kind) {
      std::string rel(kStkFolder);
      rel += '/';
      rel += DataKindCode(kind);
      rel += '/';
      rel += s.code_text;
      rel += GetHistoryExt(kind);
      return JoinPath(folder, rel);
    };
    if (!WriteKinds(records, stk_path, false)) return written > 0 ? written : -1;
    ++written;
  }
  for (const auto& [date, records] : by_date) {
    auto date_path = [&](int kind) {
      std::string rel(kHistoryFolder);
      rel += '/';
      rel += std::to_string(date);
      rel += GetHistoryExt(kind);
      return JoinPath(folder, rel);
    };
    // By now written covers all stocks that had bars, so a failed date file still reports that
    // count.
    if (!WriteKinds(records, date_path, true)) return written > 0 ? written : -1;
  }
  return written;
}

int SyntheticMarket::WriteHighLowHistory(const std::string& folder) const {
  const SyntheticQuotes quotes(options_);
  constexpr int32_t kWholeSession = 150000;
  int written = 0;
  std::vector<RDataRecords_STK_DYWQ_GDD_K> records;
  for (const TSampleStock& s : stocks_) {
    const std::vector<QuoteBar> bars = quotes.DayBars(s.code, 0, 0, 0, kWholeSession);
    if (bars.empty()) continue;
    // The bars are made once and reused for the three kinds; a stock counts as written only after
    // all three files.
    for (int kind : {day_kind::kGddd, day_kind::kGddw, day_kind::kGddm}) {
      records.clear();
      for (const QuoteBar& b : bars) {
        RDataRecords_STK_DYWQ_GDD_K r{};
        r.code = s.code;
        r.date = b.date;
        HighLowPointNumbers(b, kind, r.values[0], r.values[1]);
        records.push_back(r);
      }
      std::string rel(kStkFolder);
      rel += '/';
      rel += DataKindCode(kind);
      rel += '/';
      rel += s.code_text;
      rel += GetHistoryExt(kind);
      const std::span<const RDataRecords_STK_DYWQ_GDD_K> span(records);
      if (!WriteStkKFile<RDataRecords_STK_DYWQ_GDD_K>(JoinPath(folder, rel), span, false)) {
        return written > 0 ? written : -1;
      }
    }
    ++written;
  }
  return written;
}

}  // namespace qa::test
