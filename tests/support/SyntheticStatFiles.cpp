/*
 * Runs the signal calculator over each stock's day bars, counts squares and circles per date, and
 * folds the daily records into day, week and month tables. The tables can then be saved to a
 * folder or handed to the script object, which answers requests from its own copy. The minute
 * files take a separate path, straight from the market's minute bars, and share nothing with the
 * tables.
 */
#include "tests/support/SyntheticStatFiles.h"

#include <map>

#include "core/SignalHooks.h"
#include "core/Vocabulary.h"
#include "platform/Coding.h"
#include "platform/Files.h"
#include "signals/calc/StockCalc.h"
#include "tests/support/MarketBodies.h"
#include "tests/support/QuoteServerCodec.h"
#include "tests/support/SyntheticSections.h"

namespace qa::test {

std::array<TFyStats, 3> FyStatTables(const SyntheticQuotes& market) {
  std::map<int32_t, TFyStatRecord> by_date;
  constexpr int32_t kWholeSession = 150000;
  for (const TSampleStock& s : market.Stocks()) {
    TDayList list = DayListOfBars(market.DayBars(s.code, 0, 0, 0, kWholeSession));
    if (list.empty()) continue;
    signals::CalculateStockSections(s.code, &list, calc_flag::kFy | calc_flag::kZx | calc_flag::kDx, false);
    for (const auto& d : list) {
      // The first stock with a bar on this date creates the record; later stocks add to the same
      // one.
      TFyStatRecord& r = by_date[d->key_date];
      r.date = d->key_date;
      bool square = false, circle = false;
      for (size_t k = 0; k < 5; ++k) {
        // The cast keeps bytes above 127 positive where char is signed, so they still count as
        // circles. Values 1 to 99 count as neither shape.
        const uint8_t v = static_cast<uint8_t>(d->fy_status[k]);
        if (v == 0) {
          ++r.squares[k];
          square = true;
        } else if (v >= 100) {
          ++r.circles[k];
          circle = true;
        }
      }
      // A stock with squares on levels 0, 2 and 4 raises three level counters but adds only 1
      // here.
      r.square_total = static_cast<uint16_t>(r.square_total + (square ? 1 : 0));
      r.circle_total = static_cast<uint16_t>(r.circle_total + (circle ? 1 : 0));
    }
  }
  std::array<TFyStats, 3> out;
  for (int p = 0; p < 3; ++p) {
    TFyStatistic table(p);
    // The map yields dates in ascending order, which the replacing merge relies on: of a week's
    // Monday to Friday, Friday's record is the one left.
    for (const auto& [date, r] : by_date) table.Merge(r, true);  // a later day of a period replaces
    out[static_cast<size_t>(p)] = table.Records();
  }
  return out;
}

bool WriteFyStatFiles(const std::array<TFyStats, 3>& tables, const std::string& folder) {
  for (int p = 0; p < 3; ++p) {
    TFyStatistic table(p);
    table.MergeRecords(tables[static_cast<size_t>(p)], true);
    if (!table.SaveToFile(JoinPath(folder, FyStatFileName(p)))) return false;
  }
  return true;
}

int WriteMinuteDateFiles(const SyntheticQuotes& market, const std::string& folder) {
  static constexpr int kMinutes[5] = {5, 10, 15, 30, 60};
  static constexpr const char* kExt[5] = {".05m", ".10m", ".15m", ".30m", ".60m"};
  const std::string dir = JoinPath(folder, "Min");
  if (!ForceDirectories(dir)) return -1;
  int written = 0;
  for (int p = 0; p < 5; ++p) {
    std::map<int32_t, std::string> files;  // date -> records
    for (const TSampleStock& s : market.Stocks()) {
      for (const QuoteBar& b : market.MinuteBars(s.code, kMinutes[p], 0, 0, 150000)) {
        // Every bar of a date, whatever its stock, goes onto the same string: 8 x 4 + 2 x 8 = 48
        // bytes each.
        ByteWriter w(files[b.date]);
        for (int32_t v : {b.code, b.date, b.time, b.prev_close, b.open, b.high, b.low, b.close}) w.PutI32(v);
        w.PutI64(b.volume);
        w.PutI64(b.amount);
      }
    }
    for (const auto& [date, bytes] : files) {
      if (!ReplaceFileAtomic(JoinPath(dir, std::to_string(date) + kExt[p]), std::string_view(bytes))) return -1;
      ++written;
    }
  }
  return written;
}

// The handler keeps a pointer to this object, so the object must outlive the server's use of it.
FyStatScript::FyStatScript(QuoteTestServer& server, std::array<TFyStats, 3> tables) : tables_(std::move(tables)) {
  server.SetHandler(kFrameFyStat, [this](Session&, const ReceivedFrame& f) -> std::vector<std::string> {
    constexpr size_t kTableAt = 10;  // after the body header
    // The table number is the eleventh byte, so a payload of 10 bytes or fewer gets no reply.
    if (f.payload.size() <= kTableAt) return {};
    const uint8_t table = static_cast<uint8_t>(f.payload[kTableAt]);
    if (table > 2) return {};
    const TFyStats& records = tables_[table];
    std::string bytes;
    ByteWriter w(bytes);
    for (const TFyStatRecord& r : records) r.EncodeTo(w);
    const std::string extension(1, static_cast<char>(table));
    return {EncodeFrame(kFrameFyStat, EncodeRecordBody(1, 1, static_cast<uint16_t>(records.size()),
                                                       static_cast<uint16_t>(TFyStatRecord::kSize), extension, bytes))};
  });
}

}  // namespace qa::test
