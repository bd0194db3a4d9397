/*
 * Sends each quote request down one of two routes by asking IsPrefixedCode: plain codes go to the
 * service thread, prefixed ones to the RequestOther functions. The same test picks the store when
 * quotes, minute bars and session times are read back, so callers get one record shape for both
 * kinds. The companion classes hang on the stock, minute and tick stores and own the data objects
 * that prefixed codes are read from; these are made on demand and freed on reset or destruction.
 * The request functions do nothing while the thread is not connected.
 */
#include "quote/outside/OtherMarket.h"

#include <cstring>

#include "core/Period.h"
#include "core/StockManager.h"
#include "platform/Text.h"
#include "quote/FeatureRoutines.h"
#include "quote/HistoryProtocols.h"
#include "quote/QuoteStores.h"
#include "quote/RealTimeData.h"
#include "quote/StockProtocols.h"
#include "quote/StockServiceThread.h"

namespace qa {

// ---- the router's selection ---------------------------------------------------------

TStockInfos& GetStockInfos() {
  static TStockInfos infos;
  return infos;
}

// Replaces the stored selection, which RequestRealTimeList compares with its list to choose
// between a whole-board and a per-code request. A null list still sets group and board but leaves
// the codes empty.
void SetStockInfosRequest(uint8_t market_group, uint8_t board, const std::vector<TStock*>* stocks) {
  TStockInfos& infos = GetStockInfos();
  infos.market_group = market_group;
  infos.board = board;
  infos.codes.Clear();
  if (stocks == nullptr) return;
  for (const TStock* s : *stocks)
    if (s != nullptr) infos.codes.Add(s->CodeText());
}

// ---- routing --------------------------------------------------------------------------

namespace {

// Blank pieces are dropped and a last line needs no newline: "a\n\nb" gives "a" and "b".
std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    if (nl == std::string_view::npos) nl = text.size();
    std::string_view line = Trim(text.substr(start, nl - start));
    if (!line.empty()) lines.emplace_back(line);
    start = nl + 1;
  }
  return lines;
}

}  // namespace

void RequestRealTimeList(TStockServiceThread& thread, HWND window, std::string_view codes_text) {
  if (!thread.IsConnected()) return;
  std::vector<std::string> lines = SplitLines(codes_text);
  // Taken before the prefixed lines are moved out below, because the whole-board test compares the
  // full list with the selection.
  const size_t line_count = lines.size();
  std::vector<std::string> prefixed;
  // Runs backwards so that an erase does not shift the lines still to be visited; the prefixed
  // codes therefore come out in reverse order.
  for (size_t i = lines.size(); i-- > 0;) {
    if (IsPrefixedCode(lines[i])) {
      prefixed.push_back(std::move(lines[i]));
      lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  if (!lines.empty()) {
    std::string plain;
    for (const std::string& l : lines) {
      if (!plain.empty()) plain += '\n';
      plain += l;
    }
    thread.RequestRealTime(window, plain);
  } else {
    thread.ClearRealTime(window);
  }
  const TStockInfos& infos = GetStockInfos();
  // A whole board is asked for by group and board, with no code list. That takes a selection in
  // group 4 to 6, an equal count and every prefixed code found in it: with 3 codes selected, a
  // list of those 3 goes as a board, a list of 2 goes code by code. An empty list is never whole.
  bool whole = line_count >= 1 && line_count == infos.codes.Count() && infos.market_group >= 4 &&
               infos.market_group <= 6;
  for (size_t i = 0; whole && i < prefixed.size(); ++i) whole = infos.codes.Contains(prefixed[i]);
  if (whole)
    RequestOtherQuotes(infos.market_group, infos.board, {});
  else
    RequestOtherQuotes(0, 0, prefixed);
}

void RequestStockQuote(TStockServiceThread& thread, HWND window, std::string_view code, bool with_trend) {
  if (!thread.IsConnected()) return;
  if (!IsPrefixedCode(code)) return thread.SendQuoteRequests(window, code, with_trend);
  // The plain route's request for this window is cleared, since a prefixed code is not served by
  // it.
  thread.ClearRealTime(window);
  const std::string one[] = {std::string(code)};
  RequestOtherQuotes(0, 0, one);
  if (with_trend) RequestOtherTicks(code, true, true);
  RequestOtherTicks(code, false, true);
}

void RequestDayData(TStockServiceThread& thread, HWND window, std::string_view code, int32_t kind, int32_t begin,
                    int32_t end, int32_t days, bool flag) {
  if (!thread.IsConnected()) return;
  if (!IsPrefixedCode(code)) return thread.RequestHistoryData(window, code, kind, begin, end, days, flag);
  // For a prefixed code, kinds other than 0 and 1 send nothing.
  if (kind == 0 || kind == 1) RequestOtherBars(code, kPeriodDay, begin, end, days, flag, false, false);
}

void RequestMinuteBars(TStockServiceThread& thread, HWND window, std::string_view code, uint8_t period,
                       int32_t begin, int32_t end, int32_t days, bool flag) {
  if (!thread.IsConnected()) return;
  if (!IsPrefixedCode(code))
    return thread.Protocols().STKDATA_MIN().RequestBars(window, code, PeriodMinutes(period), begin, end);
  RequestOtherBars(code, period, begin, end, days, flag);
  // The one-minute bars are requested along with any other period; the test keeps them from being
  // asked for twice.
  if (period != kPeriodMin1) RequestOtherBars(code, kPeriodMin1);
}

void RequestMinuteBarsSince(TStockServiceThread& thread, HWND window, std::string_view code, bool value,
                            uint8_t period) {
  if (!thread.IsConnected()) return;
  if (!IsPrefixedCode(code)) return thread.SendMinuteBarRequest(window, code, value, PeriodMinutes(period));
  // Only the plain route takes the value argument; here the bars are requested with the default
  // range.
  RequestOtherBars(code, period);
  if (period != kPeriodMin1) RequestOtherBars(code, kPeriodMin1);
}

void RequestTickDetail(TStockServiceThread& thread, HWND window, std::string_view code, int32_t count) {
  if (!thread.IsConnected()) return;
  if (!IsPrefixedCode(code)) return thread.RequestTicks(window, code, count);
  // The count has no counterpart on this route, so it is dropped. The false asks for ticks, where
  // RequestMinuteTrend passes true for the trend.
  RequestOtherTicks(code, false, true);
}

void RequestMinuteTrend(TStockServiceThread& thread, HWND window, std::string_view code) {
  if (!thread.IsConnected()) return;
  if (!IsPrefixedCode(code)) return thread.SendTrendRequest(window, code);
  RequestOtherTicks(code, true, true);
}

// ---- quote readers ------------------------------------------------------------------------

bool GetRealTimeQuote(const TRealTimeData& store, std::string_view code, RDataRecord_RT_A& out) {
  if (code.empty()) return false;
  // Cleared before either lookup, so a code that is not found leaves a blank record; an empty code
  // returns earlier and leaves the caller's record untouched.
  out = RDataRecord_RT_A{};
  if (IsPrefixedCode(code)) {
    RDataRecord_SSHQ_A q;
    if (!ReadQuote(code, q)) return false;
    const RStockRecord_QTSC& r = q.record;
    // A prefixed code has no number here, so readers must identify the record by code_text.
    out.code = 0;
    out.code_text = std::string(code);
    out.name = q.name;
    out.date = r.date;
    out.time = r.time;
    out.prev_close = RoundPrice(r.prev_close);
    out.open = RoundPrice(r.open);
    out.high = RoundPrice(r.high);
    out.low = RoundPrice(r.low);
    out.last = RoundPrice(r.last);
    for (int k = 0; k < 5; ++k) {
      out.bids[k] = {RoundPrice(r.bids[k][0]), RoundPrice(r.bids[k][1])};
      out.asks[k] = {RoundPrice(r.asks[k][0]), RoundPrice(r.asks[k][1])};
    }
    out.volume = RoundVolume(r.volume);
    out.amount = RoundVolume(r.amount);
    return true;
  }
  RRealTimeRecord r;
  if (!store.GetRecordByText(code, r)) return false;
  out.code = r.code;
  out.code_text = std::string(code);
  out.name = ReadFixedField(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(r.name), sizeof r.name));
  // The plain record carries no stamp of its own here; date and time are those of the whole store.
  out.date = store.Date();
  out.time = store.Time();
  out.prev_close = r.prev_close;
  out.open = r.open;
  out.high = r.high;
  out.low = r.low;
  out.last = r.last;
  std::memcpy(out.bids, r.bids, sizeof out.bids);
  std::memcpy(out.asks, r.asks, sizeof out.asks);
  out.volume = r.volume;
  out.amount = r.amount;
  // Each volume is carried as 8 raw bytes across two slots of extra, inner from slot 0 and outer
  // from slot 2. A reader must copy them back the same way, as a single slot holds only half a
  // value.
  static_assert(sizeof out.extra == sizeof r.inner_volume + sizeof r.outer_volume);
  std::memcpy(&out.extra[0], &r.inner_volume, 8);
  std::memcpy(&out.extra[2], &r.outer_volume, 8);
  return true;
}

bool GetRealTimeQuoteOfCode(const TRealTimeData& store, int32_t code, RDataRecord_RT_A& out) {
  return GetRealTimeQuote(store, FormatCode6(code), out);
}

void PushRealTimeToHq(std::string_view code) {
  if (IsPrefixedCode(code)) return;
  const TRealTimeData& rt = GetRealTimeData();
  RRealTimeRecord r;
  if (!rt.GetRecordByText(code, r)) return;
  GetHqDataStore().UpdateFromRealTime(rt.Date(), rt.Time(), r);
}

namespace {
// A minute bar's key (month, day, hour, minute) starts again each year: the
// order of bars is that of their date and time.
bool AfterLastBar(const TStock& stock, int32_t date, int32_t time) {
  const RDataRecord_STK_DAY* last = stock.LastDay();
  // With no bar yet, anything is accepted. After a bar at date 10, time 5, a bar at (10, 5) is
  // refused as a duplicate, while (10, 6) and (11, 1) pass.
  return last == nullptr || date > last->date || (date == last->date && time > last->time);
}
}  // namespace

// Never returns null: without a cache, a store or readable records the caller gets a stock with no
// bars. The market group is passed on only for prefixed codes; plain ones get 0.
std::unique_ptr<TStock> BuildMinuteStock(uint8_t period, std::string_view code, bool /*flag*/) {
  const std::optional<int> group = MarketGroupOfCodeText(code);
  auto stock = std::make_unique<TStock>(code, static_cast<uint8_t>(IsPrefixedCode(code) && group ? *group : 0));
  TMinData* cache = GetMinData(period);
  if (cache == nullptr) return stock;
  if (IsPrefixedCode(code)) {
    // Creates the entry when missing, because the companion needs a store to hang on; the plain
    // path below only looks one up.
    TStockMinData* store = cache->GetOrCreate(code);
    auto* ex = dynamic_cast<TStockMinDataEx_QTSC*>(store->Extension());
    if (ex == nullptr) {
      auto made = std::make_unique<TStockMinDataEx_QTSC>();
      // Taken before the move, which leaves made empty.
      ex = made.get();
      store->SetExtension(std::move(made));
    }
    // Must come before the read: it makes the data object that ReadStoreRecords is given.
    ex->Load();
    std::vector<RStockRecord_QTSC> recs;
    if (!ReadStoreRecords(ex->DataObject(), recs)) return stock;
    for (const RStockRecord_QTSC& r : recs) {
      RDataRecords_STK_ORG_K org = ToOrgRecord(r, true);
      org.code = stock->Code();
      if (!AfterLastBar(*stock, r.date, r.time)) continue;  // keep the order
      stock->AppendBaseRecord(org, 2, r.date, r.time);
    }
    return stock;
  }
  TStockMinData* store = cache->FindByCode(code);
  if (store == nullptr) return stock;
  RStockMinDatas bars;
  store->GetBars(bars);
  for (const RStockMinData& b : bars) {
    RDataRecords_STK_ORG_K org;
    MinuteBarToOrg(b, org);
    org.code = stock->Code();
    if (!AfterLastBar(*stock, b.date, b.time)) continue;
    stock->AppendBaseRecord(org, 2, b.date, b.time);
  }
  return stock;
}

std::unique_ptr<TTradeTime> GetTradeTimeOfCode(std::string_view code, const TStockHqData* store) {
  if (!IsPrefixedCode(code)) return std::make_unique<TTradeTime_SH_SZ>();
  RTimeInfo_QTSC info;
  // The companion's tick object is preferred as the source of the session times; without a store
  // or companion they are looked up by code alone.
  const auto* ex = store != nullptr ? dynamic_cast<const TStockHqDataEx_QTSC*>(store->Extension()) : nullptr;
  if (ex != nullptr)
    SessionInfoOf(ex->TickObject(), code, info);
  else
    ReadSessionInfo(code, info);
  return std::make_unique<TTradeTime_QTSC>(info);
}

bool IsOtherMarketCodeUsable(std::string_view code) {
  return !code.empty() && MarketGroupOfCodeText(code).has_value();
}

void DropUnknownCodes(std::vector<std::string>& codes) {
  for (size_t i = codes.size(); i-- > 0;)
    if (!IsOtherMarketCodeUsable(codes[i])) codes.erase(codes.begin() + static_cast<std::ptrdiff_t>(i));
}

// ---- the session clock --------------------------------------------------------------------

void TTradeTime_QTSC::ClampToSession(int& t) const {
  const RTimeInfo_QTSC& s = info_;
  if (s.no_clamp != 0) return;
  // Sessions within one day, in rising order. With 930-1130 and 1300-1500, 900 becomes 930, 1200
  // becomes 1130, 1300 stays and 1600 becomes 1500.
  if (s.alternate == 0) {
    if (s.sessions >= 2) {
      if (t < s.open1)
        t = s.open1;
      else if (t >= s.close1 && t < s.open2)
        t = s.close1;
      else if (t > s.close2)
        t = s.close2;
    } else {
      if (t < s.open1)
        t = s.open1;
      else if (t > s.close1)
        t = s.close1;
    }
    return;
  }
  // Here the first session opens late and runs past midnight, so open1 is the largest number. With
  // 2100-230 and 900-1500, 2200 and 100 stay, 500 becomes 230 and 1600 becomes 1500.
  if (s.sessions >= 2) {
    if (t >= s.close1 && t < s.open2)
      t = s.close1;
    else if (t < s.close2 || t >= s.open1)
      return;
    else
      t = s.close2;
  } else if (!(t <= s.close1 || t >= s.open1)) {
    // A single session over midnight: with 1800-500, 1200 lies in the gap and becomes 500.
    t = s.close1;
  }
}

// ---- companions ------------------------------------------------------------------------------

TStockDataEx_QTSC::~TStockDataEx_QTSC() { Release(); }

// Zeroing the handle makes a second call harmless and lets EnsureDataObject make a new object.
void TStockDataEx_QTSC::Release() {
  if (data_ != 0) FreeStoreObject(data_);
  data_ = 0;
}

void TStockDataEx_QTSC::DataChanged(bool) { Release(); }
void TStockDataEx_QTSC::DeleteData(int) { Release(); }

// Returns 0 as long as no stock is attached.
QaObject TStockDataEx_QTSC::EnsureDataObject() {
  if (data_ == 0 && Stock() != nullptr) data_ = NewStoreObject(this, Stock()->CodeText(), 5, kPeriodDay);
  return data_;
}

// The object is made for every kind, but only kind 1 reads the day bars.
bool TStockDataEx_QTSC::LoadData(int kind) {
  EnsureDataObject();
  if (kind != 1 || Stock() == nullptr) return false;
  return ReadOtherBars(Stock()->CodeText(), kPeriodDay);
}

TStockMinDataEx_QTSC::~TStockMinDataEx_QTSC() {
  if (data_ != 0) FreeStoreObject(data_);
}

void TStockMinDataEx_QTSC::Reset() {
  if (data_ != 0) FreeStoreObject(data_);
  data_ = 0;
  // Without this the next Load would make a new object but not read its bars again.
  requested_ = false;
}

void TStockMinDataEx_QTSC::Load() {
  TStockMinData* store = Store();
  if (store == nullptr) return;
  uint8_t period = 0;
  // The period comes from the store's minutes, 5 giving "Min5"; a name that does not parse ends
  // the load before an object is made.
  if (!ParsePeriodName("Min" + std::to_string(store->Minutes()), period)) return;
  if (data_ == 0) data_ = NewStoreObject(this, store->CodeText(), 6, period);
  if (!requested_) {
    ReadOtherBars(store->CodeText(), period);
    // Set whatever the read returned, so repeated calls from BuildMinuteStock read once until
    // Reset.
    requested_ = true;
  }
}

TStockHqDataEx_QTSC::~TStockHqDataEx_QTSC() { Release(); }

void TStockHqDataEx_QTSC::Release() {
  if (ticks_ != 0) FreeStoreObject(ticks_);
  if (trend_ != 0) FreeStoreObject(trend_);
  ticks_ = trend_ = 0;
}

void TStockHqDataEx_QTSC::Reset() { Release(); }

// The numbers 4 for ticks and 3 for the trend must match those MakeCopy passes to ReadTickObject.
void TStockHqDataEx_QTSC::EnsureObjects(std::string_view code) {
  if (ticks_ == 0) ticks_ = NewStoreObject(this, code, 4, 0);
  if (trend_ == 0) trend_ = NewStoreObject(this, code, 3, 0);
}

// Kind 1 copies the trend, any other kind the ticks. When the read fails, the copy holds at most
// the code.
std::unique_ptr<TStockHqData> TStockHqDataEx_QTSC::MakeCopy(int kind, bool, bool) {
  auto copy = std::make_unique<TStockHqData>();
  if (Store() != nullptr) copy->SetCodeText(Store()->CodeText());
  const bool minute = kind == 1;
  std::vector<RStockRecord_QTSC> recs;
  if (!ReadTickObject(minute ? 3 : 4, minute ? trend_ : ticks_, recs)) return copy;
  copy->SetPrevClose(RoundPrice(recs.front().prev_close));
  std::vector<int32_t> averages;
  averages.reserve(recs.size());
  for (const RStockRecord_QTSC& r : recs) {
    THqDataRecord tick;
    tick.code = 0;
    tick.date = r.date;
    tick.time = r.time;
    tick.price = RoundPrice(r.last);
    tick.volume = RoundVolume(r.volume);
    tick.amount = RoundVolume(r.amount);
    tick.bid = RoundPrice(r.bids[0][0]);
    tick.ask = RoundPrice(r.asks[0][0]);
    copy->Update(tick, false);
    averages.push_back(RoundPrice(r.average));
  }
  // Only the trend copy carries averages, one per record in the same order.
  if (minute) {
    auto jj = std::make_unique<TStockHqDataEx_JJ>();
    jj->SetAverages(averages);
    copy->SetExtension(std::move(jj));
  }
  return copy;
}

bool TStockHqDataEx_JJ::GetAverages(std::vector<int32_t>& out) const {
  out = averages_;
  return !averages_.empty();
}

void TStockHqDataEx_JJ::SetAverages(std::span<const int32_t> values) {
  averages_.clear();
  size_t trailing = 0;
  // Counts the unbroken run of positive values at the end; the series is kept whole only if that
  // run exceeds half of it. Of 10 values, 4 leading zeros leave a run of 6 and all 10 are kept; 5
  // leave a run of 5 and nothing is kept. A zero in last place also discards everything, and
  // GetAverages then returns false.
  for (size_t i = values.size(); i-- > 0 && values[i] > 0;) ++trailing;
  if (trailing > values.size() / 2) averages_.assign(values.begin(), values.end());
}

}  // namespace qa
