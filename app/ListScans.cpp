/*
 * Decides which stocks the program's lists take, and turns row steps and imported text into rows
 * and stocks. The tests work on the values, day records or stock passed in and keep no state
 * between calls. RunMacdScan is the one that loads data: it fills a stock under the global data
 * lock, passes its day list to MacdSelectPasses, which computes the indicator and leaves the
 * verdict to MacdValuesPass, and then cuts the stock back to its last record. BoardTagPasses asks
 * OtherMarketRequestOfTag first, because a tag of another market is tested by group and board bit
 * and not by stock code.
 */
#include "app/ListScans.h"

#include <algorithm>
#include <cmath>

#include "chart/IndicatorParams.h"
#include "chart/OutputRecord.h"
#include "chart/StockFunction.h"
#include <mutex>

#include "core/Globals.h"
#include "core/IndicatorBlocks.h"
#include "core/Stock.h"
#include "core/StockCode.h"
#include "core/StockManager.h"
#include "platform/Threads.h"

namespace qa::app {
namespace {

// Integer division drops the lower six digits: 1010101 gives 1 and 9010901 gives 9.
int ListScansStateDigit(int32_t value) { return value / 1000000; }

// Round half to even, as the program's integer rounding does.
int64_t ListScansRound(double v) { return static_cast<int64_t>(std::nearbyint(v)); }

// Cuts bytes up to and including the space, so the carriage return of a CRLF line goes too. The
// unsigned cast matters: where char is signed, the bytes of a multi-byte character would be
// negative and be cut as well.
std::string_view ListScansTrim(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
  return s;
}

}  // namespace

// Kinds 0 to 3 look at z alone, 4 to 7 repeat them for d, and 8 to 11 want the same from both.
// Exactly 5000000 counts as neither trend, while 0 passes the up-trend tests.
bool SignalListPasses(int kind, int32_t z, int32_t d) {
  switch (kind) {
    case 0: return z == kSignalBuyValue;
    case 1: return z == kSignalSellValue;
    case 2: return z < 5000000;
    case 3: return z > 5000000;
    case 4: return d == kSignalBuyValue;
    case 5: return d == kSignalSellValue;
    case 6: return d < 5000000;
    case 7: return d > 5000000;
    case 8: return z == kSignalBuyValue && d == kSignalBuyValue;
    case 9: return z == kSignalSellValue && d == kSignalSellValue;
    case 10: return z <= 4999999 && d <= 4999999;
    case 11: return z >= 5000001 && d >= 5000001;
    default: return false;
  }
}

// The caller must test for null: a stock with records may still have none for the date.
const RDataRecord_STK_DAY* DayForSignalList(const TStock& stock, int32_t date) {
  const RDataRecord_STK_DAY* last = stock.LastDay();
  if (last == nullptr) return nullptr;
  if (last->key_date == date) return last;
  return stock.DayOfDate(date);
}

// A buy forecast needs a down state and a buy level under the close raised by p percent: with
// close 1000 and p 3 the limit is 1030, so 1020 passes and 1040 does not. A sell forecast mirrors
// it from an up state: a sell level of 980 lies above 970 and passes.
bool ForecastPasses(TForecastKind kind, const RDataRecord_STK_DAY& last, double p) {
  const double close = last.base.close;
  const bool mid = kind == TForecastKind::kMidBuy || kind == TForecastKind::kMidSell;
  const int32_t* section = mid ? last.zx : last.dx;
  const int digit = ListScansStateDigit(section[kSectionSignal]);
  if (kind == TForecastKind::kMidBuy || kind == TForecastKind::kShortBuy) {
    return digit == 9 && section[kSectionBuyLevel] < close * (1 + p / 100);
  }
  return digit == 1 && section[kSectionSellLevel] > close * (1 - p / 100);
}

bool DownDaysPasses(const TDayList& days, int n) {
  // Raising n to 1 also makes an empty list fail the size test below. With 10 records and n = 3
  // the loop reads indexes 7, 8 and 9.
  if (n < 1) n = 1;
  if (static_cast<int>(days.size()) < n) return false;
  for (size_t i = days.size() - static_cast<size_t>(n); i < days.size(); ++i) {
    if (days[i]->zx[kSectionSellLevel] > 0) return false;
  }
  return true;
}

int64_t WashValue(const TDayList& days) {
  int64_t sum = 0;
  for (const auto& d : days) {
    const RBaseSection& b = d->base;
    // A day adds high - close and open - low, and a falling day open - close on top. Open 100,
    // high 110, low 95, close 98 gives 12 + 5 + 2 = 19.
    sum += ListScansRound(static_cast<double>(b.high) - b.close) + ListScansRound(static_cast<double>(b.open) - b.low);
    if (b.open > b.close) sum += ListScansRound(static_cast<double>(b.open) - b.close);
    // The sum starts over once it passes half the day's close. Three days like the one above reach
    // 19, 38 and 57; 57 is over 49, so the result is 0.
    if (sum > ListScansRound(b.close * 0.5)) sum = 0;
  }
  return sum;
}

bool MacdValuesPass(const TMacdSelectConditions& c, double macd, double dif, double bar,
                    std::optional<double> previous_bar) {
  // A value of exactly 0 meets neither sign, and a wanted sign other than 0, 1 or -1 fails.
  auto sign_ok = [](int want, double v) { return want == 0 || (want == 1 && v > 0) || (want == -1 && v < 0); };
  if (!sign_ok(c.macd, macd) || !sign_ok(c.diff, dif)) return false;
  switch (c.bar) {
    case 2: return bar < 0;
    // A crossing needs a previous bar strictly on the other side, so a single day record or a
    // previous bar of 0 never passes.
    case 3: return previous_bar && bar > 0 && *previous_bar < 0;
    case 4: return previous_bar && bar < 0 && *previous_bar > 0;
    default: return bar > 0;
  }
}

bool MacdSelectPasses(const TDayList& days, const TMacdSelectConditions& c, std::vector<RDataRecord_ZBZ>& scratch) {
  if (days.empty()) return false;
  if (scratch.size() < days.size()) scratch.resize(days.size());
  const RDataRecord_ZBCS& p = GlobalIndicatorParams();
  // The buffer grows but does not shrink, so it may hold records of a longer stock tested before.
  // The span ends at this stock's day count, which makes out.back() its own last day.
  const std::span<RDataRecord_ZBZ> out(scratch.data(), days.size());
  CalculateMACD(days, p.MacdFastDays, p.MacdSlowDays, p.MacdAverageDays, out);
  const RDataRecord_ZBZ& last = out.back();
  std::optional<double> previous;
  if (days.size() > 1) previous = out[out.size() - 2].MacdBar;
  // The MACD line is the DEA; DIFF the fast-slow difference.
  return MacdValuesPass(c, last.MacdDea, last.MacdDif, last.MacdBar, previous);
}

std::vector<TStock*> RunMacdScan(TStockManager& manager, const TMacdSelectConditions& c, const TStock* keep,
                                 const std::function<bool(int position)>& step) {
  std::vector<TStock*> hits;
  std::vector<RDataRecord_ZBZ> scratch;
  const int count = manager.Count();
  for (int i = 0; i < count; ++i) {
    TStock* s = manager.Items(i);
    // A null entry ends the scan, while an entry without a code is skipped and still reported to
    // step.
    if (s == nullptr) break;
    // The other markets' entries (Hong Kong, US, global indexes) have no
    // code of their own: not a stock the list can show.
    if (s->Code() <= 0) {
      if (step && !step(i + 1)) break;
      continue;
    }
    {
      std::lock_guard lock(GlobalDataLock());
      (void)s->LoadAllData();
    }
    if (MacdSelectPasses(s->DayList(), c, scratch)) hits.push_back(s);
    // Hits are cut back too, so a caller that needs the history of a returned stock has to load it
    // again.
    if (s != keep) s->KeepLastDayOnly();
    // The answer is read after the test, so a stop at this position still keeps its hit.
    if (step && !step(i + 1)) break;
  }
  return hits;
}

bool BoardTagPasses(int tag, const TStock& stock) {
  const int32_t c = stock.Code();
  if (auto req = OtherMarketRequestOfTag(tag)) {
    if (stock.MarketGroup() != req->first) return false;
    // Board 0 takes the whole market group. Otherwise the board number is a bit position: tag 201
    // asks for group 4 and board 4, which is mask 0x10.
    return req->second == 0 || (stock.OtherBoards() & (1u << req->second)) != 0;
  }
  // Other-market stocks carry codes that must not pass the home boards.
  if (stock.MarketGroup() >= 4 && tag != 100) return false;
  switch (tag) {
    case 1: return IsShanghaiACode(c);
    case 2: return IsShanghaiBCode(c);
    case 3: return IsShenzhenACode(c);
    case 4: return IsShenzhenBCode(c);
    case 5: return IsBjStockCode(c);
    case 7: return IsShanghaiFundCode(c);
    case 8: return IsShenzhenFundCode(c);
    case 11: return IsAShareCode(c);
    case 22: return IsBShareCode(c);
    case 50: return IsExchangeIndexCode(c);
    case 51: return IsShanghaiIndexCode(c);
    case 52: return IsShenzhenIndexCode(c);
    case 53: return IsChiNextCode(c);
    case 54: return IsFundCode(c);
    case 56: return IsPlateIndexCode(c);
    case 57: return IsStarCode(c);
    case 58: return IsStarCdrCode(c);
    case 59: return IsShConvertibleCode(c);
    case 60: return IsSzConvertibleCode(c);
    case 61: return IsConvertibleBondCode(c);
    case 100: return true;
    default: return false;
  }
}

// The caller reads nullopt as "a home-market tag", so a new other-market tag needs a row here
// before BoardTagPasses can match it.
std::optional<std::pair<uint8_t, uint8_t>> OtherMarketRequestOfTag(int tag) {
  struct Entry {
    int tag;
    uint8_t market, board;
  };
  static constexpr Entry kListScansOtherTags[] = {
      {201, 4, 4}, {202, 4, 5}, {203, 4, 6}, {210, 5, 4}, {211, 5, 1},  {212, 5, 2},  {213, 5, 3},
      {220, 6, 0}, {221, 6, 7}, {222, 6, 8}, {223, 6, 9}, {224, 6, 10}, {225, 6, 11},
  };
  for (const Entry& e : kListScansOtherTags) {
    if (e.tag == tag) return std::make_pair(e.market, e.board);
  }
  return std::nullopt;
}

int SteppedRow(int selected, int step, int row_count) {
  // This test also keeps the clamp valid, whose upper bound must not be under its lower one. With
  // 10 rows, row 9 stepped by 1 stays at 9, and -1 stepped by 1 gives row 1.
  if (row_count < 2) return -1;
  return std::clamp(selected + step, 1, row_count - 1);
}

std::vector<TStock*> StocksOfCodeLines(std::string_view text, const std::function<TStock*(std::string_view)>& find) {
  std::vector<TStock*> out;
  size_t pos = 0;
  // The <= lets the last line through without a newline. Text that ends in a newline gives one
  // more empty piece, which is skipped.
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = ListScansTrim(text.substr(pos, end - pos));
    if (!line.empty()) {
      if (TStock* s = find(line)) out.push_back(s);
    }
    pos = end + 1;
  }
  return out;
}

bool IsSafeFileCode(std::string_view code) {
  if (code.empty() || code == ".") return false;
  if (code.find("..") != std::string_view::npos) return false;
  // The length 3 is needed: without it the view would end before the NUL and not search for it.
  return code.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

}  // namespace qa::app
