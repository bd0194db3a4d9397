/*
 * Finds divergence signals by cutting the MACD bar series into runs of one colour and comparing
 * the run before a colour change with earlier runs of its own colour. Calculate fills in the MACD
 * values and hands over to CalculateOnWork, which builds the runs, measures them, has TestSegment
 * mark those that qualify and writes the results at each run's first bar. That order matters,
 * because each step reads what the one before left in segments_. The free functions wrap one
 * calculation, handle lists per period and judge whether a last bar is complete.
 */
#include "signals/CalcSSXH.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "chart/StockFunction.h"
#include "core/DayList.h"
#include "core/TradeTime.h"
#include "platform/Conventions.h"

using qa::conv::DayOfWeek;
using qa::conv::IncDay;
using qa::conv::YmdToDate;

namespace qa {
namespace {

constexpr uint8_t kRed = 1;
constexpr uint8_t kGreen = 2;

uint8_t SignOf(double bar) { return bar > 0 ? kRed : bar < 0 ? kGreen : 0; }

int32_t CloseOf(const TDayList& bars, int32_t i) { return bars[static_cast<size_t>(i)]->base.close; }

// Weekday of a yyyymmdd date, 1 Sunday .. 7 Saturday; 0 when invalid.
int WeekdayOf(TDateTime d) { return DayOfWeek(d); }
// Monday to Friday; exchange holidays count as workdays too, which the month and custom-period
// checks inherit.
bool IsWorkday(TDateTime d) {
  const int w = WeekdayOf(d);
  return w >= 2 && w <= 6;
}

}  // namespace

// Zero bars never open a run. Inside a run they are spanned, but between two colours they belong
// to neither: signs 1 1 0 1 0 2 give a red run over bars 0 to 3 and a green one at bar 5.
void TCalc_SSXH::Segment(const TDayList& bars, const TOutputList& work) {
  const int32_t count = static_cast<int32_t>(BarCount(bars));
  const int32_t last_looked = Mode == kSSXHLeaveLast ? count - 2 : count - 1;
  int32_t start = -1;
  for (int32_t i = 0; i <= last_looked; ++i) {
    if (SignOf(work[static_cast<size_t>(i)].MacdBar) != 0) {
      start = i;
      break;
    }
  }
  if (start < 0) return;
  SSXHSegment cur;
  cur.kind = SignOf(work[static_cast<size_t>(start)].MacdBar);
  cur.first = cur.last = start;
  for (int32_t i = start + 1; i <= last_looked; ++i) {
    const uint8_t s = SignOf(work[static_cast<size_t>(i)].MacdBar);
    if (s == 0) continue;
    if (s == cur.kind) {
      cur.last = i;
    } else {
      segments_.Add(cur);
      cur = SSXHSegment{};
      cur.kind = s;
      cur.first = cur.last = i;
    }
  }
  segments_.Add(cur);
  if (Mode == kSSXHAssumeRed || Mode == kSSXHAssumeGreen) {
    const uint8_t assumed = Mode == kSSXHAssumeRed ? kRed : kGreen;
    // The loop above used the last bar's real colour, so the run holding it may overlap this
    // one-bar run. If the bar already has the assumed colour, its own run serves.
    if (SignOf(work[static_cast<size_t>(count - 1)].MacdBar) != assumed) {
      SSXHSegment extra;
      extra.kind = assumed;
      extra.first = extra.last = count - 1;
      segments_.Add(extra);
    }
  }
}

// The DIF test (area false) or the area test of segment i; true on success
// (the signal block is then filled).
bool TCalc_SSXH::TestSegment(const TDayList& bars, int32_t i, bool area) {
  SSXHSegment& seg = segments_.Item(i);
  const bool red = seg.kind == kRed;  // a red segment can give a life signal
  const uint8_t before = red ? kGreen : kRed;
  const int32_t p = i - 1;
  const SSXHSegment& sp = segments_.Item(p);
  if (sp.kind != before || sp.Length() < 2) return false;
  int32_t n = -1;
  // A run that fails only the indicator test is passed over, while a failing price ends the
  // search. For a life signal with p at low 95 and DIF -0.3, a run at 97 and -0.2 is skipped, and
  // the next at 100 and -0.5 becomes n.
  for (int32_t k = p - 1; k >= 0; --k) {
    const SSXHSegment& sn = segments_.Item(k);
    if (sn.kind != before || sn.Length() < 2) continue;
    // For a life signal n's low must stay above p's; for a death signal n's
    // high below p's. Equal extremes pass on to the next candidate.
    if (red ? sn.price_extreme < sp.price_extreme : sn.price_extreme > sp.price_extreme) return false;
    if (sn.price_extreme == sp.price_extreme) continue;
    bool holds;
    if (area) holds = sp.area < sn.area;
    else holds = red ? sp.dif_extreme > sn.dif_extreme : sp.dif_extreme < sn.dif_extreme;
    if (holds) {
      n = k;
      break;
    }
  }
  if (n < 0) return false;
  // Confirmation over n's first bar to the end of the segment before p.
  const int32_t from = segments_.Item(n).first;
  const int32_t to = segments_.Item(p - 1).last;
  // The search skipped one-bar runs and runs of the other colour; this pass takes in their closes
  // as well, and one that equals p's extreme is enough to reject the signal.
  for (int32_t b = from; b <= to; ++b) {
    const int32_t c = CloseOf(bars, b);
    if (red ? c <= sp.price_extreme : c >= sp.price_extreme) return false;
  }
  // The signal goes on the run after p, since the turn shows only once the colour has changed. The
  // level is worked out later from p and n.
  seg.signal = red ? stmFANG : stmYUAN;
  seg.p = p;
  seg.n = n;
  seg.divergence = seg.divergence2 = area ? 1 : 0;
  return true;
}

bool TCalc_SSXH::Calculate(const TDayList& bars, TOutputList& work, int32_t from, int32_t to) {
  // Cleared before the checks, so a failed call leaves no earlier result behind.
  types_.clear();
  records_.clear();
  segments_.Clear();
  const size_t n = BarCount(bars);
  if (n == 0 || work.empty() || work.size() < n) return false;
  CalculateMACD(bars, Params.fast, Params.slow, Params.signal, std::span<RDataRecord_ZBZ>(work.data(), n));
  return CalculateOnWork(bars, work, from, to);
}

bool TCalc_SSXH::CalculateOnWork(const TDayList& bars, const TOutputList& work, int32_t from, int32_t to) {
  types_.clear();
  records_.clear();
  segments_.Clear();
  const size_t n = BarCount(bars);
  if (n == 0 || work.size() < n) return false;
  const int32_t count = static_cast<int32_t>(n);
  types_.assign(n, stmNONE);
  records_.assign(n, RDataRecords_SSXH_C{});
  for (size_t i = 0; i < n; ++i) {
    records_[i].date = DayRecordDate(*bars[i]);
    records_[i].time = bars[i]->time;
  }
  Segment(bars, work);

  const int32_t segs = segments_.Count();
  for (int32_t s = 0; s < segs; ++s) {
    SSXHSegment& seg = segments_.Item(s);
    const bool red = seg.kind == kRed;
    // Seeded from the first bar, not 0, because a red run may have only negative DIF values. The
    // strict comparisons keep the earliest bar when DIF values tie.
    seg.price_extreme = CloseOf(bars, seg.first);
    seg.dif_extreme = work[static_cast<size_t>(seg.first)].MacdDif;
    seg.dif_extreme_bar = seg.first;
    double sum = 0;
    for (int32_t b = seg.first; b <= seg.last; ++b) {
      const int32_t c = CloseOf(bars, b);
      const double dif = work[static_cast<size_t>(b)].MacdDif;
      if (red ? c > seg.price_extreme : c < seg.price_extreme) seg.price_extreme = c;
      if (red ? dif > seg.dif_extreme : dif < seg.dif_extreme) {
        seg.dif_extreme = dif;
        seg.dif_extreme_bar = b;
      }
      sum += work[static_cast<size_t>(b)].MacdBar;
    }
    // Green sums are negative; taking the size lets one less-than test serve both colours, as -3
    // against -5 becomes 3 < 5.
    if (Options & kSSXHAreaTest) seg.area = std::fabs(sum);
  }

  // Which segments are tested (segment 0 never is).
  int32_t test_from = 1, test_to = segs - 1;
  bool by_bar = false;
  int32_t bar_from = 0, bar_to = count - 1;
  if (Mode == kSSXHAssumeRed || Mode == kSSXHAssumeGreen) {
    // With an assumed colour only the newest run is tested, and from and to are ignored. Fewer
    // than two runs put the start past test_to, so nothing is tested.
    test_from = segs >= 2 ? segs - 1 : segs;
  } else {
    bar_from = from < 0 ? 0 : from;
    bar_to = to < 0 || to >= count ? count - 1 : to;
    // A range covering the whole list turns the filter off. Otherwise a run is tested only if its
    // first bar lies in range, though runs outside it can still serve as p or n.
    by_bar = !(bar_from == 0 && bar_to == count - 1);
  }
  for (int32_t s = std::max(test_from, 1); s <= test_to; ++s) {
    if (by_bar) {
      const int32_t first = segments_.Item(s).first;
      if (first < bar_from || first > bar_to) continue;
    }
    bool done = false;
    // The area test runs only when the DIF test is off or fails, so a run that would pass both is
    // recorded as kind 0.
    if (Options & kSSXHDifTest) done = TestSegment(bars, s, false);
    if (!done && (Options & kSSXHAreaTest)) (void)TestSegment(bars, s, true);
  }

  for (int32_t s = 0; s < segs; ++s) {
    const SSXHSegment& seg = segments_.Item(s);
    const size_t at = static_cast<size_t>(seg.first);
    types_[at] = static_cast<TSignalType_SSXH>(seg.signal);
    double level = 0;
    if (seg.signal != stmNONE) {
      // The level is the highest DIF between the two extremes for a life signal and the lowest for
      // a death signal. With -0.5, -0.1, -0.3 from a to b, a life signal gets -0.1.
      const int32_t a = segments_.Item(seg.n).dif_extreme_bar;
      const int32_t b = segments_.Item(seg.p).dif_extreme_bar;
      level = work[static_cast<size_t>(a)].MacdDif;
      for (int32_t k = a; k <= b; ++k) {
        const double dif = work[static_cast<size_t>(k)].MacdDif;
        level = seg.signal == stmFANG ? std::max(level, dif) : std::min(level, dif);
      }
    }
    records_[at].level = level;
    records_[at].kind = seg.divergence;
  }
  return true;
}

bool CalcSSXH(SSXHOptions options, const TDayList& bars, TOutputList& work, SSXHMode mode, int32_t from, int32_t to,
              const TSSXHParams& params, TDataRecords_SSXH_C& records, TSignalTypes_SSXH& types) {
  TCalc_SSXH calc;
  calc.Options = options;
  calc.Params = params;
  calc.Mode = mode;
  const bool ok = calc.Calculate(bars, work, from, to);
  records = std::move(calc.Records());
  types = std::move(calc.Types());
  return ok;
}

bool CalcSSXHTypes(SSXHOptions options, const TDayList& bars, const TSSXHParams& params, int32_t from, int32_t to,
                   SSXHMode mode, TSignalTypes_SSXH& types) {
  TOutputList work = NewSSXHWorkList(&bars);
  TDataRecords_SSXH_C records;
  return CalcSSXH(options, bars, work, mode, from, to, params, records, types);
}

bool CalcSSXHTypesOfFirst(SSXHOptions options, const TDayList& bars, int32_t count, const TSSXHParams& params,
                          SSXHMode mode, TSignalTypes_SSXH& types, TOutputList& work) {
  TCalc_SSXH calc;
  calc.Options = options;
  calc.Params = params;
  calc.Mode = mode;
  calc.BarLimit = count;
  // Grown but never shrunk, so calls with different counts can share one list; records past the
  // counted bars are not read.
  if (work.size() < static_cast<size_t>(std::max(count, 0))) work.resize(static_cast<size_t>(std::max(count, 0)));
  const bool ok = calc.Calculate(bars, work, -1, -1);
  types = std::move(calc.Types());
  return ok;
}

bool CalcSSXHTypesDefault(SSXHOptions options, const TDayList& bars, int32_t from, int32_t to, SSXHMode mode,
                          TSignalTypes_SSXH& types) {
  return CalcSSXHTypes(options, bars, SSXHDefaultParams, from, to, mode, types);
}

TOutputList NewSSXHWorkList(const TDayList* bars) {
  if (bars == nullptr) return {};
  return TOutputList(bars->size());
}

void FreePeriodBarLists(TPeriodBarLists& lists) {
  for (auto& l : lists) l.reset();
}

// The target is emptied first, so it must not be the same object as the source. Absent and empty
// source lists both end up null.
void CopyPeriodBarLists(const TPeriodBarLists& source, TPeriodBarLists& target) {
  FreePeriodBarLists(target);
  for (size_t i = 0; i < source.size(); ++i) {
    if (!source[i] || source[i]->empty()) continue;
    target[i] = std::make_unique<TDayList>();
    CopyDayRecords(*source[i], *target[i], -1);
  }
}

SSXHMode GetSSXHLastBarMode(uint8_t period, int32_t custom_days, int32_t rt_date, int32_t rt_time,
                            const TDayList& bars) {
  const size_t n = bars.size();
  const int32_t last_date = n > 0 ? DayRecordDate(*bars[n - 1]) : 0;
  const int32_t prev_date = n > 1 ? DayRecordDate(*bars[n - 2]) : 0;
  int32_t last_time = 0;
  if (rt_time > 0 && last_date == rt_date) last_time = rt_time;
  else if (n > 0) last_time = bars[n - 1]->time;
  return SSXHLastBarMode(period, custom_days, last_date, prev_date, last_time);
}

SSXHMode SSXHLastBarMode(uint8_t period, int32_t custom_days, int32_t last_date, int32_t prev_date,
                         int32_t last_time) {
  constexpr int32_t kDayEnd = 150000;  // the afternoon close of the Shanghai/Shenzhen clock
  // Before the close no period other than the minute ones is complete, so 143000 returns here. A
  // time of 0 skips this check and leaves the dates to decide.
  if (last_time > 0 && last_time < kDayEnd && !IsMinutePeriod(period)) return kSSXHLeaveLast;
  switch (period) {
    case kPeriodDay:
      return kSSXHFinal;
    case kPeriodWeek: {
      const auto d = YmdToDate(last_date);
      // Weekday 6 is Friday; another last day, or an invalid date, leaves the bar out.
      return d && WeekdayOf(*d) == 6 ? kSSXHFinal : kSSXHLeaveLast;
    }
    case kPeriodMonth: {
      const auto d = YmdToDate(last_date);
      if (!d) return kSSXHLeaveLast;
      // The month is complete when the next workday falls in another one. From Friday the 28th of
      // a 30-day month, k = 1 and 2 are the weekend and k = 3 is Monday the 1st, so the bar is
      // final.
      for (int k = 1; k <= 10; ++k) {
        const TDateTime next = IncDay(*d, k);
        if (!IsWorkday(next)) continue;
        return conv::DateToYmd(next) / 100 != last_date / 100 ? kSSXHFinal : kSSXHLeaveLast;
      }
      return kSSXHLeaveLast;
    }
    case kPeriodCustom: {
      if (prev_date < 1) return kSSXHFinal;
      const auto last = YmdToDate(last_date);
      const auto prev = YmdToDate(prev_date);
      if (last_date <= prev_date || !last || !prev) return kSSXHLeaveLast;
      // Counts workdays after the previous bar up to the last date. With custom_days 3 and a
      // previous bar on Friday, a last date of Tuesday counts 2 and is left out, while Wednesday
      // counts 3 and is final. The limit of three calendar days per workday lets a one-day period
      // still reach from Friday to Monday.
      int32_t counted = 0;
      for (int32_t k = 1; k <= 3 * custom_days; ++k) {
        const TDateTime day = IncDay(*prev, k);
        if (!IsWorkday(day)) continue;
        ++counted;
        if (conv::DateToYmd(day) >= last_date) break;
      }
      return counted >= custom_days ? kSSXHFinal : kSSXHLeaveLast;
    }
    default:
      break;
  }
  if (IsMinutePeriod(period)) {
    if (last_time <= 0) return kSSXHFinal;
    int minutes = PeriodMinutes(period);
    // At a bar's boundary the bar that ends there is complete.
    return TradeTimeShSz().SecondsIntoBar(last_time, minutes) == 0 ? kSSXHFinal : kSSXHLeaveLast;
  }
  return kSSXHFinal;
}

// Every kind but stmYUAN shares the first pair, stmNONE included, so callers must check for a
// signal separately. A level of exactly 0 counts as not above.
uint8_t SSXHSignalCode(uint8_t kind, double level) {
  if (kind == stmYUAN) return level > 0 ? 2 : 3;
  return level > 0 ? 1 : 0;
}

}  // namespace qa
