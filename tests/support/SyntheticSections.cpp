/*
 * Builds the binary record bodies that a test server sends for a synthetic market's bars: per-bar
 * section records, margin history and per-day statistics. Most values are hashes of code, date and
 * a salt, so the encoders and the plain value functions give a test the same numbers without
 * shared state. SectionCalculator instead runs the real stock calculation for kinds 2, 3 and 4 and
 * falls back to the hashed encoder for the rest. Each encoder packs fixed-size records into a
 * string, then wraps it with their count, size and a one-byte tag through EncodeRecordBody.
 */
#include "tests/support/SyntheticSections.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/Period.h"
#include "core/SignalHooks.h"
#include "platform/Coding.h"
#include "signals/calc/StockCalc.h"
#include "tests/support/MarketBodies.h"

namespace qa::test {

namespace {

// The arithmetic is unsigned, so overflow wraps by definition and the result is the same on every
// host. The salt separates value families: the encoders pass the kind itself, so FixedLevelValues
// (5) and FixedFlowValues (8) must keep salts equal to their kinds.
uint32_t Mix(int32_t code, int32_t date, uint32_t salt) {
  uint32_t h = static_cast<uint32_t>(code) * 2654435761u ^ static_cast<uint32_t>(date) * 40503u ^ salt * 97u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  return h ^ (h >> 15);
}

// The low two bits of h pick the case and the next digits the offset, giving 1010102..1010110 or
// 9010902..9010910. With h = 14, 14 % 4 is 2 and 14 / 4 % 9 is 3, so the result is 1010105.
int32_t Signal(uint32_t h) {
  switch (h % 4) {
    case 0: return 1010101;
    case 1: return 9010901;
    case 2: return 1010100 + static_cast<int32_t>(h / 4 % 9) + 2;
    default: return 9010900 + static_cast<int32_t>(h / 4 % 9) + 2;
  }
}

// Writes 24 bytes, which with the code and date before them fill the 32-byte record. Prices divide
// before multiplying, which keeps the product small but drops the remainder: a close of 10555
// gives a start price of 1055 * 9 = 9495.
void PutTrend(ByteWriter& w, const QuoteBar& b, uint32_t h) {
  w.PutI32(b.date);                                     // start date
  w.PutI32(b.close / 10 * 9);                           // start price
  w.PutI32(b.close / 10 * 11);                          // up price
  w.PutI32(b.close / 20 * 19);                          // down price
  w.PutI32(Signal(h));                                  // trend signal
  w.PutI32(static_cast<int32_t>(h / 64 % 30) + 1);      // days
}

}  // namespace

// 39601 is 199 * 199, so the choice of points, the high number and the low number come from
// separate digits of the hash. Numbers run from 1 to 199; 0 means no point, which is the outcome
// for picks 5 to 7.
void HighLowPointNumbers(int32_t code, int32_t date, int32_t kind, int32_t& high, int32_t& low) {
  const uint32_t h = Mix(code, date, static_cast<uint32_t>(kind));
  // A quarter of the bars carry a high point only, a quarter a low point
  // only, an eighth both (the overlays draw neither then).
  const uint32_t pick = h / 39601 % 8;
  high = pick < 2 || pick == 4 ? static_cast<int32_t>(h % 199) + 1 : 0;
  low = pick == 2 || pick == 3 || pick == 4 ? static_cast<int32_t>(h / 199 % 199) + 1 : 0;
}

// True when the high stands at least 3 % of the close above both open and close. With open 9900
// and close 10000, a high of 10300 passes (300 * 100 >= 30000) and 10299 does not. The 64-bit
// operands keep the products from overflowing.
bool IsTopShape(int32_t open, int32_t high, int32_t close) {
  return close > 0 && (int64_t{high} - std::max(open, close)) * 100 >= int64_t{close} * 3;
}

// For kind 6 a bar of the top shape gets a fixed high level and no low, whatever its hash says;
// other bars and kinds keep the hashed numbers.
void HighLowPointNumbers(const QuoteBar& bar, int32_t kind, int32_t& high, int32_t& low) {
  if (kind == 6 && IsTopShape(bar.open, bar.high, bar.close)) {
    high = kTopLevel;
    low = 0;
    return;
  }
  HighLowPointNumbers(bar.code, bar.date, kind, high, low);
}

bool IsSectionKind(int32_t kind) { return SectionRecordSize(kind) > 0; }

// Sizes include the 8 bytes of code and date that start each record, and must match what
// EncodeSectionBody and SectionCalculator::EncodeBody write per bar. 0 marks a kind without
// section records, which is what IsSectionKind tests.
uint16_t SectionRecordSize(int32_t kind) {
  switch (kind) {
    case 2:
    case 3:
    case 5: return 32;
    case 4:
    case 6:
    case 10:
    case 11: return 16;
    case 8: return 8 + 80;
    default: return 0;
  }
}

std::string EncodeSectionBody(uint16_t mode, int32_t kind, std::span<const QuoteBar> bars) {
  const char ext = static_cast<char>(kind);
  const uint16_t size = SectionRecordSize(kind);
  // The count travels as 16 bits, so bars past 65535 are dropped from the end.
  const size_t count = bars.size() > 65535 ? 65535 : bars.size();
  std::string packed;
  ByteWriter w(packed);
  for (size_t i = 0; i < count; ++i) {
    const QuoteBar& b = bars[i];
    const uint32_t h = Mix(b.code, b.date, static_cast<uint32_t>(kind));
    w.PutI32(b.code);
    w.PutI32(b.date);
    switch (kind) {
      case 2:
      case 3:
        PutTrend(w, b, h);
        break;
      case 4:
        // One flag byte for each of the low five hash bits; with the three zero bytes they make up
        // the 8 bytes after code and date.
        for (int k = 0; k < 5; ++k) w.PutU8(((h >> k) & 1) != 0 ? 'd' : 0);
        w.PutZeros(3);  // the two levels (the client computes them) and a spare byte
        break;
      case 5: {
        int32_t values[6];
        FixedLevelValues(b.code, b.date, values);
        for (int32_t v : values) w.PutI32(v);
        break;
      }
      case 8: {
        double values[10];
        FixedFlowValues(b, values);
        for (double v : values) w.PutDouble(v);
        break;
      }
      default: {
        int32_t high = 0, low = 0;
        HighLowPointNumbers(b, kind, high, low);
        w.PutI32(high);
        w.PutI32(low);
        break;
      }
    }
  }
  return EncodeRecordBody(kHistoryBodyVersion, mode, static_cast<uint16_t>(count), size,
                          std::string_view(&ext, 1), packed);
}

// The close is in thousandths, so close / 1000.0 is yuan, multiplied by 2000000 to 2999000 shares.
// A close of 10000 with h % 1000 = 500 gives 10 * 2500000 = 25000000. The lending quantity lies in
// 50000..69999.
void ServedMarginValues(int32_t code, int32_t date, int32_t close, double& financing, double& lending_quantity) {
  const uint32_t h = Mix(code, date, 48);
  financing = close / 1000.0 * (2000000.0 + (h % 1000) * 1000.0);
  lending_quantity = 50000.0 + (h >> 10) % 20000;
}

std::string EncodeMarginHistoryBody(uint16_t mode, int32_t code, std::span<const QuoteBar> bars) {
  const char ext = static_cast<char>(48);
  constexpr uint16_t kSize = 4 + 16;
  // One extra record is counted for the leading code record, so at most 65534 bars fit. Without
  // bars there is no leading record either, and the body is empty.
  const size_t count = bars.empty() ? 0 : std::min<size_t>(bars.size() + 1, 65535);
  std::string packed;
  ByteWriter w(packed);
  if (count > 0) {
    w.PutI32(code);
    // Pads the code to the 20 bytes of a data record, so that a reader can step through the body
    // with one record size.
    w.PutZeros(16);
  }
  // Comparing i + 1 leaves room for the leading record and also ends at once when count is 0,
  // where count - 1 would wrap.
  for (size_t i = 0; i + 1 < count; ++i) {
    const QuoteBar& b = bars[i];
    double values[2];
    ServedMarginValues(b.code, b.date, b.close, values[0], values[1]);
    w.PutI32(b.date);
    for (double v : values) {
      uint64_t bits = 0;
      std::memcpy(&bits, &v, sizeof bits);
      w.PutU64(bits);
    }
  }
  return EncodeRecordBody(kHistoryBodyVersion, mode, static_cast<uint16_t>(count), kSize,
                          std::string_view(&ext, 1), packed);
}

// Code 0 makes the numbers depend on the date alone. The ranges shrink with k: squares stay below
// 60, 50, 40, 30 and 20, circles below 50, 42, 34, 26 and 18. The totals are the sums of the five.
TFyStatRecord ServedFyStatistics(int32_t date) {
  TFyStatRecord r;
  r.date = date;
  for (int k = 0; k < 5; ++k) {
    r.squares[k] = static_cast<uint16_t>(Mix(0, date, 200 + k) % (60 - 10 * k));
    r.circles[k] = static_cast<uint16_t>(Mix(0, date, 300 + k) % (50 - 8 * k));
    r.square_total = static_cast<uint16_t>(r.square_total + r.squares[k]);
    r.circle_total = static_cast<uint16_t>(r.circle_total + r.circles[k]);
  }
  return r;
}

// Table 0 holds every trading day, 1 the last day of each week, 2 the last day of each month; a
// higher table yields an empty body. A weekly or monthly record carries the values of its closing
// day, not a sum over the period.
std::string EncodeFyStatBody(uint16_t mode, uint8_t table, std::span<const int32_t> trading_days, int32_t from) {
  std::vector<TFyStatRecord> records;
  for (size_t i = 0; i < trading_days.size() && table <= 2; ++i) {
    const int32_t date = trading_days[i];
    // The limit applies to the closing day, so a week or month that began before `from` is still
    // served when it ends on or after it.
    if (from > 0 && date < from) continue;
    const bool last = i + 1 == trading_days.size();
    const int32_t next = last ? 0 : trading_days[i + 1];
    // A day closes its period when the next trading day falls in another one: 20240628 followed by
    // 20240701 compares 202406 with 202407. The newest day always counts, even in an unfinished
    // period.
    const bool period_end = table == 0 || last ||
                            (table == 1 ? WeekNumberOfYmd(next) != WeekNumberOfYmd(date) : next / 100 != date / 100);
    if (period_end) records.push_back(ServedFyStatistics(date));
  }
  const size_t count = std::min<size_t>(records.size(), 65535);
  std::string packed;
  ByteWriter w(packed);
  for (size_t i = 0; i < count; ++i) records[i].EncodeTo(w);
  const char ext = static_cast<char>(table);
  return EncodeRecordBody(1, mode, static_cast<uint16_t>(count), static_cast<uint16_t>(TFyStatRecord::kSize),
                          std::string_view(&ext, 1), packed);
}

void FixedLevelValues(int32_t code, int32_t date, int32_t (&out)[6]) {
  // The divisors 3 and 60 (3 * 20) take successive digits of the hash, so state, level and stars
  // vary independently.
  const uint32_t h = Mix(code, date, 5);
  out[0] = static_cast<int32_t>(h % 3) - 1;       // state
  out[1] = static_cast<int32_t>(h / 3 % 20) + 1;  // level
  out[2] = static_cast<int32_t>(h / 60 % 5);      // stars
  out[3] = out[4] = out[5] = 0;
}

// Fills four inflow and outflow pairs, one per order size, then the two totals. A bar without
// amount is treated as 1000000, so the flows are never all zero.
void FixedFlowValues(const QuoteBar& b, double (&out)[10]) {
  const uint32_t h = Mix(b.code, b.date, 8);
  const double amount = b.amount > 0 ? static_cast<double>(b.amount) : 1e6;
  // Shares of the day's amount per order size; large and extra-large
  // orders trade on five days of eight.
  const bool big = h % 8 < 5;
  const double share[4] = {0.30, 0.25, big ? 0.25 : 0.0, big ? 0.20 : 0.0};
  double in_all = 0, out_all = 0;
  for (int k = 0; k < 4; ++k) {
    // Inflow 20 % .. 80 % of the size's amount: net flows of both signs.
    const double part = amount * share[k];
    // The shift starts at bit 4, clear of the three bits that decide `big`. The remainder 0..30
    // over 50 adds 0 to 0.6.
    const double in_share = 0.2 + static_cast<double>((h >> (4 + 5 * k)) % 31) / 50.0;
    out[2 * k] = std::floor(part * in_share);
    out[2 * k + 1] = std::floor(part * (1.0 - in_share));
    // Totals add the rounded parts, so they match the pairs exactly, though together they may fall
    // slightly short of the amount.
    in_all += out[2 * k];
    out_all += out[2 * k + 1];
  }
  out[8] = in_all;
  out[9] = out_all;
}

// Keeps the order of the bars; the fields not set here stay zero for a calculation to fill.
TDayList DayListOfBars(std::span<const QuoteBar> bars) {
  TDayList days;
  days.reserve(bars.size());
  for (const QuoteBar& b : bars) {
    auto d = std::make_unique<RDataRecord_STK_DAY>();
    std::memset(d.get(), 0, sizeof(RDataRecord_STK_DAY));
    d->code = b.code;
    // Day bars are keyed by date, minute bars by month, day, hour and minute: 20240628 at 93059
    // becomes 628 * 10000 + 930 = 6280930.
    d->key_date = b.time > 0 ? b.date % 10000 * 10000 + b.time / 100 : b.date;
    d->date = b.date;
    d->time = b.time;
    d->base.prev_close = b.prev_close;
    d->base.open = b.open;
    d->base.close = b.close;
    d->base.high = b.high;
    d->base.low = b.low;
    d->base.volume = b.volume;
    d->base.amount = b.amount;
    days.push_back(std::move(d));
  }
  return days;
}

// The lock covers the calculation too, so concurrent callers wait instead of computing the same
// stock twice. Returns false, leaving `out` untouched, when the stock has no day bar on that date.
bool SectionCalculator::Find(int32_t code, int32_t date, int32_t now, Sections& out) const {
  std::lock_guard<std::mutex> lock(mu_);
  Entry& e = cache_[code];
  // One entry per code holds the results of a single `now`. Another time recalculates the whole
  // history, since the market date's bar changes with it.
  if (e.now != now) {
    TDayList days = DayListOfBars(market_.DayBars(code, 0, 0, 0, now));
    signals::CalculateStockSections(code, &days, calc_flag::kFy | calc_flag::kZx | calc_flag::kDx, false);
    e.now = now;
    e.dates.clear();
    e.sections.clear();
    for (const auto& d : days) {
      Sections s;
      std::memcpy(s.zx, d->zx, sizeof s.zx);
      std::memcpy(s.dx, d->dx, sizeof s.dx);
      std::memcpy(s.fy_status, d->fy_status, sizeof s.fy_status);
      e.dates.push_back(d->key_date);
      e.sections.push_back(s);
    }
  }
  // The binary search relies on ascending dates, which DayBars provides by returning the oldest
  // bar first.
  const auto it = std::lower_bound(e.dates.begin(), e.dates.end(), date);
  if (it == e.dates.end() || *it != date) return false;
  out = e.sections[static_cast<size_t>(it - e.dates.begin())];
  return true;
}

std::string SectionCalculator::EncodeBody(uint16_t mode, int32_t kind, std::span<const QuoteBar> bars,
                                          int32_t now) const {
  if (kind != 2 && kind != 3 && kind != 4) return EncodeSectionBody(mode, kind, bars);
  const char ext = static_cast<char>(kind);
  const uint16_t size = SectionRecordSize(kind);
  std::string packed;
  ByteWriter w(packed);
  // Counted while writing, because bars without calculated sections are skipped and the header
  // must state only the records present.
  uint16_t count = 0;
  for (const QuoteBar& b : bars) {
    if (count == 65535) break;
    Sections s;
    if (!Find(b.code, b.date, now, s)) continue;
    w.PutI32(b.code);
    w.PutI32(b.date);
    if (kind == 4) {
      for (char c : s.fy_status) w.PutU8(static_cast<uint8_t>(c));
      w.PutZeros(3);  // the two levels (the client computes them) and a spare byte
    } else {
      for (int32_t v : kind == 2 ? s.zx : s.dx) w.PutI32(v);
    }
    ++count;
  }
  return EncodeRecordBody(kHistoryBodyVersion, mode, count, size, std::string_view(&ext, 1), packed);
}

}  // namespace qa::test
