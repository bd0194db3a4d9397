/*
 * Computes a repeatable market of bars, ticks, snapshots and signal records by hashing the seed
 * with codes, days and salts, so the order of the queries does not matter. The constructor fixes
 * the stock list and the trading days. For prices, Walk chains the daily opens and closes from the
 * first day on, MakePath spreads one day over its ticks, and Aggregate folds a range of ticks into
 * a bar. Bars, ticks and snapshots of a day come from the same path and so agree with each other.
 * The time `now` cuts off the newest day only; older days are complete.
 */
#include "tests/support/SyntheticQuotes.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "core/StockCode.h"
#include "quote/RealTimeData.h"

namespace qa::test {
namespace {

constexpr int kMinutesPerDay = 240;
constexpr int kTicksPerMinute = 4;
constexpr int kTicksPerDay = kMinutesPerDay * kTicksPerMinute;
// The last tick falls on second 59, so a minute's closing tick still carries that minute's own
// time.
constexpr std::array<int, kTicksPerMinute> kTickSeconds = {0, 20, 40, 59};

// Salts that keep the hashed streams of one code and day apart.
enum Salt : int32_t {
  // The numbers enter the hash, so a new salt belongs at the end: one put in the middle shifts the
  // later ones and changes the data made from them.
  kSaltBase = 1,
  kSaltDay,
  kSaltMinute,
  kSaltAfterHours,
  kSaltDepth,
  kSaltSignal,
  kSaltMargin,
  kSaltSplit,
  kSaltRun,
  kSaltTop,
};

// The length of the closing runs (EndRun).
constexpr int kEndRunDays = 12;

// The SplitMix64 step; its sums and products are meant to wrap, which unsigned arithmetic allows.
uint64_t Mix(uint64_t z) {
  z += 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Both halves go through uint32_t first, or a negative b would be sign-extended over the bits of
// a.
uint64_t Pair(int32_t a, int32_t b) {
  return (uint64_t{static_cast<uint32_t>(a)} << 32) | static_cast<uint32_t>(b);
}

int32_t YmdOf(std::chrono::sys_days d) {
  const std::chrono::year_month_day ymd(d);
  return static_cast<int32_t>(static_cast<int>(ymd.year()) * 10000 +
                              static_cast<int>(static_cast<unsigned>(ymd.month())) * 100 +
                              static_cast<int>(static_cast<unsigned>(ymd.day())));
}

// The weekday date at or before ymd; a malformed date counts from 2024-06-28.
std::chrono::sys_days WeekdayAtOrBefore(int32_t ymd) {
  using namespace std::chrono;
  // 20240628 splits into 2024, 6 and 28; a date such as 20240230 fails ok() below and is replaced.
  year_month_day date{year(ymd / 10000), month(static_cast<unsigned>(ymd / 100 % 100)),
                      day(static_cast<unsigned>(ymd % 100))};
  if (!date.ok()) date = year_month_day{year(2024), June, day(28)};
  sys_days d{date};
  while (weekday(d) == Saturday || weekday(d) == Sunday) d -= days(1);
  return d;
}

// A bound of 0 or less is open, so (0, 0) accepts any date.
bool InRange(int32_t date, int32_t first, int32_t last) {
  return (first <= 0 || date >= first) && (last <= 0 || date <= last);
}

}  // namespace

// Prices and per-tick volumes of one stock's day.
struct SyntheticQuotes::DayPath {
  // The path of a full day, even when only part of it is wanted: the cut at `now` happens later,
  // through the tick range given to Aggregate or the loop in DayTicks.
  int32_t code = 0;
  int32_t date = 0;
  int32_t prev_close = 0;
  std::array<int32_t, kTicksPerDay> price;  // every entry written by MakePath
  std::array<int64_t, kTicksPerDay> volume;  // of the tick alone
  std::array<int64_t, kTicksPerDay> amount;
};

// Working buffers that one query reuses across days and stocks. They need no clearing in between,
// since Walk resizes and refills the quotes and MakePath writes every tick. The path alone takes
// about 19 KB, and callers keep it on the heap.
struct SyntheticQuotes::Scratch {
  std::vector<DayQuote> quotes;
  DayPath path;
};

namespace {

// The names of the indexes the program asks for by code: the index strip
// shows a name's first two characters, so no two of them share those.
std::string ListedIndexName(int32_t code) {
  switch (code) {
    case 490001: return "上证指数";
    case 490002: return "Ａ股指数";
    case 490003: return "Ｂ股指数";
    case 490010: return "上证180";
    case 490011: return "基金指数";
    case 490046: return "上证50";
    case 399001: return "深证成指";
    case 399002: return "成份Ａ指";
    case 399003: return "成份Ｂ指";
    case 399005: return "中小板指";
    case 399006: return "创业板指";
    case 399106: return "综合指数";
    case 399300: return "沪深300";
    default: return "指数" + FormatCode6(code).substr(3);
  }
}

// Adds the codes that are not listed yet (indexes with their names, other
// codes as "样本" and the last three digits) and sorts the list again.
void AddCodes(std::vector<TSampleStock>& stocks, std::initializer_list<int32_t> codes) {
  for (int32_t code : codes) {
    // Skipping known codes lets the lists of the callers overlap, as 600000 does in two of them,
    // without a stock appearing twice.
    if (std::any_of(stocks.begin(), stocks.end(), [code](const TSampleStock& s) { return s.code == code; })) continue;
    const bool index = IsIndexCode(code, kIndexKindAll);
    stocks.push_back({code, FormatCode6(code), index ? ListedIndexName(code) : "样本" + FormatCode6(code).substr(3)});
  }
  std::sort(stocks.begin(), stocks.end(),
            [](const TSampleStock& a, const TSampleStock& b) { return a.code_text < b.code_text; });
}

void AddProgramCodes(std::vector<TSampleStock>& stocks) {
  for (std::string_view text : kIndexCodes) AddCodes(stocks, {CodeOfText(text)});
  // These three stocks are also the ones that EndRun and HasPlantedTops leave alone, so their
  // prices stay ordinary random walks.
  AddCodes(stocks, {600000, 688001, 300001});
}

void AddViewIndexCodes(std::vector<TSampleStock>& stocks) {
  AddCodes(stocks, {490001, 490003, 490046, 399001, 399003, 399005, 399006});
}

void AddPanelCodes(std::vector<TSampleStock>& stocks) { AddCodes(stocks, {80830001, 600000, 900901, 200002}); }

}  // namespace

SyntheticQuotes::SyntheticQuotes() : SyntheticQuotes(Options{}) {}

SyntheticQuotes::SyntheticQuotes(const Options& options) : options_(options) {
  options_.stock_count = std::clamp(options_.stock_count, 2, SampleStockCapacity());
  options_.day_count = std::max(options_.day_count, 1);
  // Must follow the line above: day_count is the upper limit here, and std::clamp needs it to be
  // at least 1.
  options_.minute_days = std::clamp(options_.minute_days, 1, options_.day_count);
  stocks_ = MakeSampleStocks(options_.stock_count, options_.seed);
  if (options_.program_codes) AddProgramCodes(stocks_);
  if (options_.view_index_codes) AddViewIndexCodes(stocks_);
  if (options_.panel_codes) AddPanelCodes(stocks_);
  // Stores positions in stocks_, so the list must be complete and sorted by now and may not be
  // reordered later.
  for (size_t i = 0; i < stocks_.size(); ++i) index_.emplace(stocks_[i].code, i);

  days_.resize(static_cast<size_t>(options_.day_count));
  auto d = WeekdayAtOrBefore(options_.last_date);
  // Fills from the newest day backwards, skipping weekends but no holidays. Six days ending on
  // Friday 20240628 begin with 20240621, the Friday before.
  for (size_t i = days_.size(); i-- > 0;) {
    days_[i] = YmdOf(d);
    do {
      d -= std::chrono::days(1);
    } while (std::chrono::weekday(d) == std::chrono::Saturday || std::chrono::weekday(d) == std::chrono::Sunday);
  }
}

const TSampleStock* SyntheticQuotes::Find(int32_t code) const {
  auto it = index_.find(code);
  return it == index_.end() ? nullptr : &stocks_[it->second];
}

bool SyntheticQuotes::IsIndex(int32_t code) const { return IsIndexCode(code, kIndexKindAll); }

// Relies on days_ being ascending; a weekend or a date outside the market gives -1, which callers
// must check before indexing.
int SyntheticQuotes::DayIndex(int32_t date) const {
  auto it = std::lower_bound(days_.begin(), days_.end(), date);
  return it != days_.end() && *it == date ? static_cast<int>(it - days_.begin()) : -1;
}

uint64_t SyntheticQuotes::Hash(int32_t code, int32_t a, int32_t b, int32_t c) const {
  return Mix(Mix(options_.seed ^ Pair(code, a)) ^ Pair(b, c));
}

// The smallest price move. Stock prices are in thousandths of a yuan, so 10 is one fen.
int32_t SyntheticQuotes::Step(int32_t code) const { return IsIndex(code) ? 1 : 10; }

int32_t SyntheticQuotes::BasePrice(int32_t code) const {
  if (code == 490001) return 3'000'000;
  if (code == 399001) return 10'000'000;
  const uint64_t h = Hash(code, kSaltBase);
  if (IsIndex(code)) return 1'000'000 + static_cast<int32_t>(h % 4'000'000);
  // Gives 3 to 80 whole yuan plus 0 to 99 fen, that is 3000 to 80990, already a multiple of the
  // stock step.
  return static_cast<int32_t>(3 + h % 78) * 1000 + static_cast<int32_t>((h >> 20) % 100) * 10;
}

int SyntheticQuotes::EndRun(int32_t code) const {
  // About one stock in sixteen ends with a run of rises and one in sixteen with a run of falls;
  // the others get 0.
  if (!options_.end_runs || IsIndex(code) || code == 600000 || code == 688001 || code == 300001) return 0;
  switch (Hash(code, kSaltRun) % 16) {
    case 0: return 1;
    case 1: return -1;
    default: return 0;
  }
}

bool SyntheticQuotes::HasPlantedTops(int32_t code) const {
  if (!options_.planted_tops || IsIndex(code) || code == 600000 || code == 688001 || code == 300001) return false;
  // A stock with a closing run gets no tops, because both features overwrite the daily move in
  // Walk. About one in six of the rest qualifies.
  return EndRun(code) == 0 && Hash(code, kSaltTop) % 6 == 0;
}

int SyntheticQuotes::TopPhase(int32_t code, int d) const {
  if (!HasPlantedTops(code)) return -1;
  // Phases count back from the newest day, which is itself a top (phase 0); the day before it has
  // phase 1. As time goes forward the phase therefore falls, and kTopCycle - 1 is the day right
  // after a top.
  const int from_end = static_cast<int>(days_.size()) - 1 - d;
  return from_end < 0 ? -1 : from_end % kTopCycle;
}

int SyntheticQuotes::SplitIndex(int32_t code) const {
  const int n = options_.day_count;
  if (IsIndex(code) || n < 4) return -1;
  // The split lands in the third quarter of the days: with 250 days, at index 125 to 186. Fewer
  // than 4 days would make the divisor n / 4 zero, hence the check above.
  return n / 2 + static_cast<int>(Hash(code, kSaltSplit) % static_cast<uint64_t>(n / 4));
}

int32_t SyntheticQuotes::SplitDate(int32_t code) const {
  if (Find(code) == nullptr) return 0;
  const int s = SplitIndex(code);
  return s < 0 ? 0 : days_[static_cast<size_t>(s)];
}

// Fills out[0] to out[upto]; upto must be a valid index into days_. A day's close is the next
// day's reference price, so the walk has to start at day 0 whatever day is wanted, and a longer
// walk repeats the values of a shorter one.
void SyntheticQuotes::Walk(int32_t code, int upto, std::vector<DayQuote>& out) const {
  const int32_t step = Step(code);
  // Rounds to the nearest step but never below one step: with step 10, 12344 gives 12340, 12345
  // gives 12350 and 3 gives 10. Prices thus stay positive.
  auto round = [step](int64_t v) { return static_cast<int32_t>(std::max<int64_t>(step, (v + step / 2) / step * step)); };
  const bool index = IsIndex(code);
  const int split = SplitIndex(code);
  const int run = EndRun(code);
  const bool tops = HasPlantedTops(code);
  const int64_t range_bp = index ? 200 : 400;
  const int64_t open_bp = index ? 50 : 150;
  int64_t base = BasePrice(code);
  int32_t pc = static_cast<int32_t>(base);
  out.resize(static_cast<size_t>(upto) + 1);
  for (int i = 0; i <= upto; ++i) {
    const int32_t date = days_[static_cast<size_t>(i)];
    // The base is halved along with the price, or the drift test below would take the split for a
    // fall and push the price up again. This day's prev_close is the halved price, not the close
    // of the day before.
    if (i == split) {  // ten-for-ten bonus: the reference price halves
      pc = round(pc / 2);
      base /= 2;
    }
    const uint64_t h = Hash(code, date, kSaltDay);  // low half moves the close, high half the open
    // The move in hundredths of a percent: for a stock h % 801 - 400, so -4 % to +4 %.
    int64_t r = static_cast<int64_t>((h & 0xFFFFFFFF) % static_cast<uint64_t>(2 * range_bp + 1)) - range_bp;
    if (pc > 2 * base) r -= range_bp / 4;  // drift back toward the base price
    if (pc < base / 2) r += range_bp / 4;
    // Replaces the move and any drift, so a stock in a closing run moves by 2 % in the same
    // direction on the last twelve days.
    if (run != 0 && i >= static_cast<int>(days_.size()) - kEndRunDays) r = run * range_bp / 2;
    // In order of time a cycle starts with a fall of 7 to 9 %, then four days of -2 %, ordinary
    // days, four days of +3.5 % and the top day at +1 %. The test for kTopCycle - 1 must come
    // before the wider one for kTopCycle - 5, which would also catch that day.
    if (tops) {
      const int phase = TopPhase(code, i);
      if (phase == 0) {
        r = 100;
      } else if (phase >= 1 && phase <= 4) {
        r = 350;
      } else if (phase == kTopCycle - 1) {
        r = -700 - static_cast<int64_t>((h & 0xFFFFFFFF) % 201);
      } else if (phase >= kTopCycle - 5) {
        r = -200;
      }
    }
    // Taken from the other half of the hash, so the open varies independently of the close and the
    // planted moves leave it alone.
    const int64_t o = static_cast<int64_t>((h >> 32) % static_cast<uint64_t>(2 * open_bp + 1)) - open_bp;
    DayQuote& q = out[static_cast<size_t>(i)];
    q.prev_close = pc;
    q.open = round(pc + pc * o / 10000);
    q.close = round(pc + pc * r / 10000);
    pc = q.close;
  }
}

// Needs the quote that Walk made for the same day d. The path begins exactly at the open and ends
// exactly at the close; in between it follows the straight line joining them with a random wiggle
// for each minute.
void SyntheticQuotes::MakePath(int32_t code, int d, const DayQuote& quote, DayPath& path) const {
  const int32_t date = days_[static_cast<size_t>(d)];
  const int32_t step = Step(code);
  auto round = [step](int64_t v) { return static_cast<int32_t>(std::max<int64_t>(step, (v + step / 2) / step * step)); };
  const bool index = IsIndex(code);
  const int32_t pc = quote.prev_close, open = quote.open, close = quote.close;
  path.code = code;
  path.date = date;
  path.prev_close = pc;
  const int64_t wiggle_bp = index ? 30 : 80;
  // A planted top spikes by 6 % of the previous close at mid-day.
  const bool top = TopPhase(code, d) == 0;
  int32_t before = open;  // price at the start of the minute
  for (int m = 0; m < kMinutesPerDay; ++m) {
    // One hash a minute: the low 16 bits move the price, the rest sizes the ticks.
    const uint64_t h = Hash(code, date, kSaltMinute, m);
    // The last minute keeps this value, without wiggle or spike, which makes a full day's bar
    // close at the walk's price.
    int32_t p = close;
    if (m + 1 < kMinutesPerDay) {
      const int64_t line = open + int64_t{close - open} * (m + 1) / kMinutesPerDay;
      const int64_t w = static_cast<int64_t>((h & 0xFFFF) % static_cast<uint64_t>(2 * wiggle_bp + 1)) - wiggle_bp;
      const int from_mid = std::abs(m + 1 - kMinutesPerDay / 2);
      // A triangle around minute 120: with pc 10000 it adds 600 at the peak, 300 half an hour away
      // and nothing from an hour on. The product is 64-bit because pc * 600 * 60 can exceed
      // int32_t.
      const int64_t spike = top && from_mid < 60 ? int64_t{pc} * 600 * (60 - from_mid) / 60 / 10000 : 0;
      p = round(line + int64_t{pc} * w / 10000 + spike);
    }
    for (int j = 0; j < kTicksPerMinute; ++j) {
      const size_t t = static_cast<size_t>(m * kTicksPerMinute + j);
      // Runs from the last minute's end to p in thirds: 10000 to 10030 gives 10000, 10010, 10020
      // and 10030.
      const int32_t price = round(before + int64_t{p - before} * j / (kTicksPerMinute - 1));
      // Four ticks of 12 bits plus the low 16 use up the 64 bits exactly; a fifth tick would need
      // a second hash.
      const uint64_t bits = (h >> (16 + 12 * j)) & 0xFFF;  // twelve bits of the hash for each tick
      // 100 to 5000 shares a tick for a stock. At a price of 12340, 500 shares make an amount of
      // 6170 yuan below.
      const int64_t volume = static_cast<int64_t>(1 + bits % 50) * (index ? 10000 : 100);
      path.price[t] = price;
      path.volume[t] = volume;
      // Yuan for a stock; an index's amounts are kept in thousands of yuan.
      path.amount[t] = volume * price / (index ? 1000 * 1000 : 1000);
    }
    before = p;
  }
}

// The range excludes end_tick and must hold at least one tick, as both ends are read. The caller
// passes prev_close because a minute bar refers to the bar before it, not to the previous day.
QuoteBar SyntheticQuotes::Aggregate(const DayPath& path, int first_tick, int end_tick,
                                    int32_t prev_close) const {
  QuoteBar bar;
  bar.code = path.code;
  bar.date = path.date;
  bar.prev_close = prev_close;
  bar.open = path.price[static_cast<size_t>(first_tick)];
  bar.high = bar.low = bar.open;
  for (int t = first_tick; t < end_tick; ++t) {
    const int32_t p = path.price[static_cast<size_t>(t)];
    bar.high = std::max(bar.high, p);
    bar.low = std::min(bar.low, p);
    bar.volume += path.volume[static_cast<size_t>(t)];
    bar.amount += path.amount[static_cast<size_t>(t)];
  }
  bar.close = path.price[static_cast<size_t>(end_tick - 1)];
  // The bar is stamped with its last tick: the first five-minute bar ends at tick 19 and gets
  // 93459.
  bar.time = TickTime((end_tick - 1) / kTicksPerMinute, (end_tick - 1) % kTicksPerMinute);
  return bar;
}

int32_t SyntheticQuotes::TickTime(int m, int j) {
  // 570 is 09:30 and 780 is 13:00 in minutes, so minute 119 is 11:29 and minute 120 is 13:00, with
  // the lunch break left out.
  const int minutes = m < 120 ? 570 + m : 780 + (m - 120);
  return (minutes / 60) * 10000 + (minutes % 60) * 100 + kTickSeconds[static_cast<size_t>(j)];
}

int SyntheticQuotes::MinutesBegun(int32_t now) {
  int m = 0;
  while (m < kMinutesPerDay && TickTime(m, 0) <= now) ++m;
  return m;
}

int SyntheticQuotes::TicksAt(int d, int32_t now) const {
  if (d + 1 < static_cast<int>(days_.size())) return kTicksPerDay;
  // At 93045 three ticks have passed, before 93000 none, and throughout the lunch break 480.
  int n = 0;
  while (n < kTicksPerDay && TickTime(n / kTicksPerMinute, n % kTicksPerMinute) <= now) ++n;
  return n;
}

// Leaves out untouched when the day has no tick yet. The walk stops at d, so the last quote is
// that day's.
bool SyntheticQuotes::DayBarWith(int32_t code, int d, int32_t now, Scratch& scratch, QuoteBar& out) const {
  const int n = TicksAt(d, now);
  if (n == 0) return false;
  Walk(code, d, scratch.quotes);
  MakePath(code, d, scratch.quotes.back(), scratch.path);
  out = Aggregate(scratch.path, 0, n, scratch.path.prev_close);
  out.time = 0;
  return true;
}

bool SyntheticQuotes::DayBar(int32_t code, int32_t date, int32_t now, QuoteBar& out) const {
  const int d = DayIndex(date);
  if (d < 0 || Find(code) == nullptr) return false;
  auto scratch = std::make_unique<Scratch>();
  return DayBarWith(code, d, now, *scratch, out);
}

std::vector<QuoteBar> SyntheticQuotes::DayBars(int32_t code, int32_t first, int32_t last, int count,
                                               int32_t now) const {
  std::vector<QuoteBar> out;
  if (Find(code) == nullptr) return out;
  std::vector<int> wanted;
  for (int d = 0; d < static_cast<int>(days_.size()); ++d) {
    if (InRange(days_[static_cast<size_t>(d)], first, last) && TicksAt(d, now) > 0) wanted.push_back(d);
  }
  if (count > 0 && wanted.size() > static_cast<size_t>(count)) {
    // Keeps the newest count days; those before them are dropped.
    wanted.erase(wanted.begin(), wanted.end() - count);
  }
  if (wanted.empty()) return out;
  out.reserve(wanted.size());
  auto scratch = std::make_unique<Scratch>();
  // One walk up to the latest wanted day serves all the bars; walking again for each day would
  // repeat the same work.
  Walk(code, wanted.back(), scratch->quotes);
  for (int d : wanted) {
    MakePath(code, d, scratch->quotes[static_cast<size_t>(d)], scratch->path);
    QuoteBar bar = Aggregate(scratch->path, 0, TicksAt(d, now), scratch->path.prev_close);
    bar.time = 0;
    out.push_back(bar);
  }
  return out;
}

std::vector<QuoteBar> SyntheticQuotes::MarketDay(int32_t date, int32_t now) const {
  std::vector<QuoteBar> out;
  const int d = DayIndex(date);
  if (d < 0 || TicksAt(d, now) == 0) return out;
  out.reserve(stocks_.size());
  auto scratch = std::make_unique<Scratch>();
  QuoteBar bar;
  for (const TSampleStock& s : stocks_) {
    if (DayBarWith(s.code, d, now, *scratch, bar)) out.push_back(bar);
  }
  return out;
}

std::vector<QuoteTick> SyntheticQuotes::Ticks(int32_t code, int32_t now) const {
  return DayTicks(code, MarketDate(), now);
}

int32_t SyntheticQuotes::SeriesBase(int32_t code) const {
  // A derived code is its index code plus one of these offsets. The DerivedIndexCode check rejects
  // a sum made with the wrong offset, and the index must be in the stock list.
  for (int32_t offset : {91000000, 92000000}) {
    const int32_t base = code - offset;
    if (base > 0 && IsIndex(base) && DerivedIndexCode(base) == code && Find(base) != nullptr) return base;
  }
  return 0;
}

std::vector<QuoteTick> SyntheticQuotes::DayTicks(int32_t code, int32_t date, int32_t now) const {
  if (const int32_t base = SeriesBase(code); base > 0) {
    std::vector<QuoteTick> ticks = DayTicks(base, date, now);
    for (QuoteTick& t : ticks) {
      t.code = code;
      // Adds 0.15 %, so 3000000 becomes 3004500; times, volumes and amounts stay those of the base
      // index.
      t.price += t.price * 3 / 2000;
    }
    return ticks;
  }
  std::vector<QuoteTick> out;
  const int d = DayIndex(date);
  if (d < 0) return out;
  const int n = TicksAt(d, now);
  if (Find(code) == nullptr || n == 0) return out;
  auto scratch = std::make_unique<Scratch>();
  Walk(code, d, scratch->quotes);
  DayPath& path = scratch->path;
  MakePath(code, d, scratch->quotes.back(), path);
  const bool index = IsIndex(code);
  const int32_t step = Step(code);
  out.reserve(static_cast<size_t>(n));
  // Declared outside the loop because volume and amount add up over the day: a tick carries the
  // running totals, not its own share.
  QuoteTick tick;
  tick.code = code;
  tick.date = path.date;
  for (int t = 0; t < n; ++t) {
    tick.time = TickTime(t / kTicksPerMinute, t % kTicksPerMinute);
    tick.price = path.price[static_cast<size_t>(t)];
    tick.volume += path.volume[static_cast<size_t>(t)];
    tick.amount += path.amount[static_cast<size_t>(t)];
    tick.bid = index ? 0 : tick.price;
    tick.ask = index ? 0 : tick.price + step;
    out.push_back(tick);
  }
  return out;
}

std::vector<QuoteTick> SyntheticQuotes::Trend(int32_t code, int32_t now) const {
  std::vector<QuoteTick> ticks = Ticks(code, now);
  std::vector<QuoteTick> out;
  out.reserve(ticks.size() / kTicksPerMinute + 1);
  for (size_t t = 0; t < ticks.size(); ++t) {
    // Keeps the last tick of each minute and also the newest tick of an unfinished one: ten ticks
    // give the points 3, 7 and 9.
    if (t % kTicksPerMinute == kTicksPerMinute - 1 || t + 1 == ticks.size()) out.push_back(ticks[t]);
  }
  return out;
}

std::vector<QuoteBar> SyntheticQuotes::MinuteBars(int32_t code, int minutes, int32_t first, int32_t last,
                                                  int32_t now) const {
  std::vector<QuoteBar> out;
  if (minutes < 1 || Find(code) == nullptr) return out;
  const int span = minutes * kTicksPerMinute;
  auto scratch = std::make_unique<Scratch>();
  const std::vector<DayQuote>& quotes = scratch->quotes;
  // All days are walked although only the newest minute_days are used, since their prices depend
  // on the earlier ones.
  Walk(code, static_cast<int>(days_.size()) - 1, scratch->quotes);
  DayPath& path = scratch->path;
  for (int d = static_cast<int>(days_.size()) - options_.minute_days; d < static_cast<int>(days_.size()); ++d) {
    if (!InRange(days_[static_cast<size_t>(d)], first, last)) continue;
    const int n = TicksAt(d, now);
    if (n == 0) continue;
    MakePath(code, d, quotes[static_cast<size_t>(d)], path);
    int32_t prev = path.prev_close;
    // Bars start afresh each day and do not cross into the next. The last one may be short: with
    // 50 minutes the fifth bar covers 40.
    for (int begin = 0; begin < n; begin += span) {
      const QuoteBar bar = Aggregate(path, begin, std::min(begin + span, n), prev);
      prev = bar.close;
      out.push_back(bar);
    }
  }
  return out;
}

bool SyntheticQuotes::Snapshot(int32_t code, int32_t now, QuoteSnapshot& out) const {
  auto scratch = std::make_unique<Scratch>();
  return SnapshotWith(code, now, *scratch, out);
}

std::vector<QuoteSnapshot> SyntheticQuotes::Snapshots(std::span<const int32_t> codes, int32_t now) const {
  std::vector<QuoteSnapshot> out;
  out.reserve(codes.size());
  auto scratch = std::make_unique<Scratch>();
  QuoteSnapshot q;
  for (int32_t code : codes) {
    if (SnapshotWith(code, now, *scratch, q)) out.push_back(q);
  }
  return out;
}

bool SyntheticQuotes::SnapshotWith(int32_t code, int32_t now, Scratch& scratch, QuoteSnapshot& out) const {
  const TSampleStock* stock = Find(code);
  if (stock == nullptr) return false;
  const int d = static_cast<int>(days_.size()) - 1;
  const int32_t date = days_.back();
  out = QuoteSnapshot{};
  out.code = code;
  out.name = stock->name;
  const int n = TicksAt(d, now);
  Walk(code, d, scratch.quotes);
  // Before the first tick only code, name and prev_close are set, and the call still succeeds.
  if (n == 0) {
    out.prev_close = scratch.quotes.back().prev_close;
    return true;
  }
  MakePath(code, d, scratch.quotes.back(), scratch.path);
  const QuoteBar day = Aggregate(scratch.path, 0, n, scratch.path.prev_close);
  out.prev_close = day.prev_close;
  out.open = day.open;
  out.high = day.high;
  out.low = day.low;
  out.last = day.close;
  out.volume = day.volume;
  out.amount = day.amount;
  out.inner_volume = day.volume * 45 / 100;
  // Taken as the remainder, so the two parts add up to the volume despite the rounding above.
  out.outer_volume = day.volume - out.inner_volume;
  if (!IsIndex(code)) {
    const int32_t step = Step(code);
    for (int i = 0; i < 5; ++i) {
      // Mixing in the tick count gives new depth volumes with each tick; the factor 10 keeps the
      // five levels of neighbouring ticks apart.
      const uint64_t h = Hash(code, date, kSaltDepth, n * 10 + i);
      out.bid[i] = {std::max(step, out.last - i * step), static_cast<int32_t>(1 + h % 100) * 100};
      out.ask[i] = {out.last + (i + 1) * step, static_cast<int32_t>(1 + (h >> 16) % 100) * 100};
    }
  }
  // At exactly 150000 there is no after-hours trade yet; later the volume stays fixed and is
  // priced at the close.
  if (now > 150000 && (IsStarMarketCode(code) || IsChiNextCode(code))) {
    out.after_volume = static_cast<int64_t>(1 + Hash(code, date, kSaltAfterHours) % 50) * 100;
    out.after_amount = out.after_volume * out.last / 1000;
  }
  return true;
}

std::vector<SignalValue> SyntheticQuotes::Signals(int32_t code, int kind, int32_t first, int32_t last,
                                                  int count, int32_t now) const {
  std::vector<SignalValue> out;
  if ((kind != 9 && kind != 12 && kind != 13) || Find(code) == nullptr) return out;
  // Formations in blocks of six trading days: half the blocks hold one that
  // lasts their first 2 to 5 days (the same code and ids on each), the rest
  // of the days have none (code 0). Day formations sometimes carry a second
  // id, sent as a second record of the same date.
  constexpr int8_t kIds[] = {31, 32, 33, 34, 35, 36, -31, -32};
  for (int d = 0; d < static_cast<int>(days_.size()); ++d) {
    const int32_t date = days_[static_cast<size_t>(d)];
    if (!InRange(date, first, last) || TicksAt(d, now) == 0) continue;
    // Hashing the block instead of the day gives its six days the same h, and so the same length
    // and ids.
    const int block = d / 6;
    const uint64_t h = Hash(code, block, kSaltSignal, kind);
    const bool present = h % 2 == 0 && d % 6 < 2 + static_cast<int>((h >> 4) % 4);
    // The negative ids travel as uint8_t, so -31 is sent as 225.
    const int8_t id = kIds[(h >> 8) % 8];
    out.push_back({date, static_cast<uint8_t>(present ? id : 0), present ? 100 + block : 0});
    // The second id lies 1 to 7 places further round the table of eight, so it never equals the
    // first.
    if (present && kind == 9 && (h >> 12) % 3 == 0)
      out.push_back({date, static_cast<uint8_t>(kIds[((h >> 8) + 1 + (h >> 16) % 7) % 8]), 100 + block});
  }
  // The limit counts records, not days, so a cut can separate the two records of one date.
  if (count > 0 && out.size() > static_cast<size_t>(count)) out.erase(out.begin(), out.end() - count);
  return out;
}

std::vector<int32_t> SyntheticQuotes::MarginCodes() const {
  std::vector<int32_t> out;
  for (const TSampleStock& s : stocks_) {
    const bool always = options_.panel_codes && s.code == 600000;
    if (!IsIndex(s.code) && (always || Hash(s.code, kSaltMargin) % 3 == 0)) out.push_back(s.code);
  }
  // The list is in order of code text, so it is sorted again by number.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace qa::test
