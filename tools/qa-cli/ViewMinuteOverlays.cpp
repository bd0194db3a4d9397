// The overlays of "view minute" without a server: a deterministic local day
// for the benchmark index, the maker's signals of types 114, 141, 149 and
// 150 (the stock-pool types answered locally), two intraday highs and a low
// (two of them in one minute), a region-level face and a minute sign; and the
// overlay lines of --dump.
#include <cmath>
#include <memory>
#include <ostream>
#include <string>

#include "core/RecordConverters.h"
#include "core/RegionLevelSignals.h"
#include "core/SignalList.h"
#include "core/StockCode.h"
#include "core/TradeTime.h"
#include "quote/DataManager.h"
#include "quote/HqData.h"
#include "quote/MessageManage.h"
#include "quote/QuoteStores.h"
#include "quote/RankingStores.h"
#include "quote/RealTimeData.h"
#include "quote/ReplyCaches.h"
#include "tools/qa-cli/ViewKinds.h"
#include "views/MinuteOverlays.h"

namespace qa::cli {
namespace {

// The benchmark's day: a slower wave than the stock's, around its own close.
void AddBenchmarkDay(int32_t index, int32_t date) {
  THqData& hq = GetHqDataStore();
  const TStockHqData* have = hq.FindByCode(index);
  // Ticks already held for the index are kept; the sample fills only an empty day.
  if (have != nullptr && have->TickCount() > 0) return;
  const TTradeTime& clock = GetTradeTime(index);
  // Prices are in thousandths, so this is 3000.000 and the wave below moves at most 15.000 from
  // it. The first tick, i = 0, is 3000000 + lround(15000 * sin(0.5)) = 3007191.
  constexpr int32_t kClose = 3000000;
  int t = clock.SessionOpen(1);
  int64_t volume = 0;
  for (int i = 0; i < clock.PointsPerDay(); ++i) {
    THqDataRecord tick;
    tick.code = index;
    tick.date = date;
    tick.time = t;
    tick.price = kClose + static_cast<int>(std::lround(15000 * std::sin(i / 60.0 + 0.5)));
    // Volume is a running total for the day, not the minute's own: the third tick carries 1500000.
    volume += 500000;
    tick.volume = volume;
    // The turnover uses the flat close of 3000 for every tick. By the second tick it is
    // 3000000000, beyond 32 bits, which the 64-bit volume in the product allows for.
    tick.amount = volume * 3000;
    (void)hq.Update(tick, kClose, false, false);
    clock.NextMinute(t);
  }
}

void AddSignal(TDataManager& dm, int type, int32_t code, int32_t date, int32_t time, int32_t value, uint8_t sign) {
  RDataRecord_DYWQ_ZB r;
  r.StockCode = code;
  r.ReportDate = date;
  r.ReportTime = time;
  r.SignalSign = sign;
  r.SignalValue = value;
  const RDataRecord_DYWQ_ZB one[] = {r};
  // Put gets a one-record array. When the manager has no cache for the type, the signal is dropped
  // without a message.
  if (TStockData_DYWQ_ZB* cache = dm.GetStockData_DYWQ_ZB(type)) cache->Put(one);
}

void AddHighLow(TDataList_DYWQ_ZB_C& list, int kind, int32_t code, int32_t date, int32_t time, uint16_t level,
                uint8_t period) {
  // The braces zero the fields that are not set below.
  RDataRecords_DYWQ_ZB_C r{};
  r.signal_type = static_cast<uint8_t>(kind);
  r.signal_value = level;
  r.code = code;
  r.period = period;
  r.date = date;
  r.time = time;
  MergeDywqZbC(list, r, kZbCOrderFull);
}

}  // namespace

// Needs the sample day in place: the minute view runs EnsureTicks first, which sets the quote date
// read here and stores the ticks the quote is made from. Returns null without a code or a date;
// otherwise the caller owns the list and must keep it while the chart's marks use it as their
// source.
std::unique_ptr<TDataList_DYWQ_ZB_C> AddLocalMinuteOverlays(const std::string& code_text, std::ostream& err) {
  const int32_t code = CodeOfText(code_text);
  const int32_t date = GetRealTimeData().Date();
  if (code <= 0 || date <= 0) return nullptr;
  err << "qa-cli: signal marks, stock-pool signals (141, 149, 150) and the benchmark's day come from a local "
         "sample\n";
  // A benchmark code of 0 means the stock has none, and no index day is added.
  if (const int32_t index = MinuteBenchmarkOf(code)) AddBenchmarkDay(index, date);
  // A stock without a quote counts as suspended: the sample day's quote.
  if (GetRealTimeData().FindByCode(code) == nullptr) {
    const TStockHqData* day = GetHqDataStore().FindByCode(code);
    THqDataRecord last;
    if (day != nullptr && day->TickCount() > 0 && day->GetTick(day->TickCount() - 1, last)) {
      RRealTimeRecord q;
      q.code = code;
      q.prev_close = day->PrevClose();
      // One price serves all four fields, so the quote is flat at the day's last tick. It does not
      // repeat the day's real range.
      q.open = q.high = q.low = q.last = last.price;
      q.bids[0] = {last.bid, 100};
      q.asks[0] = {last.ask, 100};
      q.volume = last.volume;
      q.amount = last.amount;
      GetRealTimeData().Update(q, false);
    }
  }
  // This call creates the manager when there is none. The minute view checks for one beforehand,
  // to know whether it has to free it at the end.
  TDataManager& dm = DataManager();
  // Times are HHMMSS as plain integers, so 100500 is 10:05:00 and the 94500 below is 09:45:00,
  // written without its leading zero.
  AddSignal(dm, 114, code, date, 100500, 3, 1);
  AddSignal(dm, 141, code, date, 110000, 1, 1);
  AddSignal(dm, 149, code, date, 133000, 1, 2);
  AddSignal(dm, 150, code, date, 143000, 1, 1);
  GetRegionLevelSignalManager().AddSignal({date, 94500, code, 7, 3});
  GetMinSign().Add(date, 102000, 0b10110, code);
  auto message = std::make_unique<RDataRecord_STK_XX>();
  message->Id = 1;
  message->StockCode = code;
  // A date that cannot be converted gives 0 rather than stopping the sample.
  message->DateTime = YmdHmsToDateTime(date, 130500).value_or(0);
  message->Title = "样本信息";
  (void)GetStockMessages(kMessageChannelInfo).AddMessage(std::move(message));
  auto list = std::make_unique<TDataList_DYWQ_ZB_C>();
  AddHighLow(*list, 0, code, date, 100000, 1, 0);  // two highs in one minute
  // Same minute as the high above but with another level and period, so the chart has two highs to
  // place at one point.
  AddHighLow(*list, 0, code, date, 100000, 2, 1);
  AddHighLow(*list, 1, code, date, 100000, 3, 0);  // and a low
  AddHighLow(*list, 0, code, date, 140000, 1, 2);
  AddHighLow(*list, 1, code, date, 111500, 2, 0);
  return list;
}

void DumpMinuteOverlays(TMinuteLineStockGraph& chart, std::ostream& out) {
  const auto* index = dynamic_cast<const TMinuteIndexOverlay*>(&chart.IndexOverlay());
  // Prints 0 when the overlay is of another type or inactive, so the line is there in every dump.
  out << "benchmark " << (index != nullptr && index->Active() ? index->EffectiveCode() : 0) << '\n';
  const auto* marks = dynamic_cast<const TMinuteSignalMarks*>(&chart.SignalMarks());
  // With another kind of marks object the dump ends after the benchmark line.
  if (marks == nullptr) return;
  for (int i = 0; i < marks->Marks().Count(); ++i) {
    // PictureRects runs parallel to Marks, index for index. A mark whose rectangle has no width
    // has no picture on the chart and is left out, so the dump can list fewer marks than the chart
    // holds.
    if (marks->PictureRects()[static_cast<size_t>(i)].Width() <= 0) continue;
    const RDataRecord_TXXH& m = *marks->Marks().Items(i);
    out << "mark " << m.date << ' ' << m.time << ' ' << m.signal_code << ' ' << static_cast<int>(m.place) << '\n';
  }
  for (const TRect& b : marks->Boxes()) out << "box " << b.left << ' ' << b.top << ' ' << b.right << ' ' << b.bottom << '\n';
}

}  // namespace qa::cli
