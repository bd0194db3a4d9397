/*
 * Builds a new stock out of cached minute bars and works out call-auction volumes from a stock's
 * ticks. Each bar is copied, turned into a base record and appended to the stock as a day of its
 * own. For the auctions, one zero-filled record receives an opening and a closing volume, both
 * taken from cumulative tick volumes.
 */
#include "quote/FeatureRoutines.h"

#include <cstring>

#include "core/RecordConverters.h"
#include "core/Stock.h"
#include "platform/Conventions.h"
#include "quote/HqData.h"
#include "quote/QuoteStores.h"

namespace qa {

void MinuteBarToOrg(const RStockMinData& bar, RDataRecords_STK_ORG_K& out) {
  std::memset(&out, 0, sizeof out);
  out.code = bar.code;
  out.date = MinuteKey(bar.date, bar.time);
  out.base.prev_close = bar.prev_close;
  out.base.open = bar.open;
  out.base.close = bar.close;
  out.base.high = bar.high;
  out.base.low = bar.low;
  out.base.volume = bar.volume;
  out.base.amount = bar.amount;
}

void CopyMinuteBar(int period, const RStockMinData& bar, bool normalize, RStockMinData& out) {
  out = bar;
  if (normalize) out.time = NormalizeBarTime(period, bar.time);
}

std::unique_ptr<TStock> StockFromMinuteBars(int period, std::string_view code_text, bool normalize) {
  const int32_t code = conv::StrToIntDef(code_text, 0);
  if (code <= 0) return nullptr;
  std::unique_ptr<TStock> stock = TStock::CreateByCode(code, 0);
  const TMinData* cache = GetMinData(period);
  const TStockMinData* store = cache != nullptr ? cache->FindByIntCode(code) : nullptr;
  if (store == nullptr) return stock;
  RStockMinDatas bars;
  store->GetBars(bars);
  RStockMinData copy;
  RDataRecords_STK_ORG_K rec;
  for (const RStockMinData& bar : bars) {
    CopyMinuteBar(period, bar, normalize, copy);
    MinuteBarToOrg(copy, rec);
    // Must follow MinuteBarToOrg, which zeroes the whole record and puts in the bar's own code on
    // each pass.
    rec.code = stock->Code();
    (void)stock->AppendBaseRecord(rec, kSourceLocal, copy.date, copy.time);
  }
  return stock;
}

void ResetHqRecordTimes(THqDataRecordArray& ticks) {
  for (THqDataRecord& t : ticks) t.time = 0;
}

int64_t OpeningAuctionVolume(const TStockHqData* ticks, int32_t date, int32_t open_time) {
  if (ticks == nullptr) return 0;
  THqDataRecordArray all;
  ticks->GetTicks(all);
  if (all.empty() || all.front().date != date) return 0;
  for (const THqDataRecord& t : all) {
    // Stopping here relies on ticks in time order: nothing from the open time on counts.
    if (t.time >= open_time) break;
    if (t.volume > 0) return t.volume;
  }
  return 0;
}

int64_t ClosingAuctionVolume(const TStockHqData* ticks, int32_t date, int32_t close_time) {
  if (ticks == nullptr) return 0;
  THqDataRecordArray all;
  ticks->GetTicks(all);
  if (all.empty() || all.front().date != date) return 0;
  if (ticks->Code() >= 400001 && all.front().date <= 20180819) return 0;
  const THqDataRecord& last = all.back();
  if (last.time < close_time || last.volume <= 0) return 0;
  int64_t base = 0;
  // Searches backwards for the last tick before the close. With close time 150000, a tick at
  // 145957 of volume 9000 and a last one at 150003 of 9500 give 500; without an earlier tick the
  // base stays 0 and the whole last volume is returned.
  for (size_t i = all.size(); i-- > 0;) {
    if (all[i].time < close_time) {
      base = all[i].volume;
      break;
    }
  }
  return base < last.volume ? last.volume - base : 0;
}

void MakeJhjjRecord(const TStockHqData* ticks, int32_t date, RDataRecords_JHJJ& out) {
  std::memset(&out, 0, sizeof out);
  if (ticks == nullptr) return;
  out.code = ticks->Code();
  out.date = date;
  out.open_volume = OpeningAuctionVolume(ticks, date, 93000);
  out.close_volume = ClosingAuctionVolume(ticks, date, 150000);
}

bool JhjjRecordOfCode(const THqData& stores, int32_t code, int32_t date, RDataRecords_JHJJ& out) {
  MakeJhjjRecord(stores.FindByCode(code), date, out);
  // The date stays 0 without a store, so it doubles as the found flag; this needs a positive date
  // argument.
  return out.date > 0;
}

}  // namespace qa
