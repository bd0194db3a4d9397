#include "core/DayList.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "core/Period.h"

namespace qa {

namespace {

using Rec = RDataRecord_STK_DAY;

int32_t Count(const TDayList& days) { return static_cast<int32_t>(days.size()); }

// Round half to even, saturated to the int32 range (NaN gives 0): prices
// scaled by a run of extreme factors must not overflow.
inline int32_t RoundPrice(double v) {
  if (!(v == v)) return 0;
  v = std::nearbyint(v);
  if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

// 64-bit sums of volumes and amounts wrap instead of overflowing.
inline int64_t AddWrap(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}

// The price fields that ex-rights adjustment changes, other than the close.
template <class F>
inline void ForEachNonClosePrice(Rec& r, F f) {
  f(r.base.prev_close);
  f(r.base.open);
  f(r.base.high);
  f(r.base.low);
  for (int i = 1; i <= 3; ++i) {
    f(r.zx[i]);
    f(r.dx[i]);
  }
}

// The adjustment of every record of a list, worked out from the unadjusted
// list first and applied afterwards, so that the source is read only once,
// may be the target, and the merges can adjust records as they read them.
class ExRightsPlan {
 public:
  enum Mode : uint8_t { kNone, kForward, kScale, kShift };

  ExRightsPlan() = default;
  ExRightsPlan(const TDayList& source, bool proportional, bool forward) {
    const size_t n = source.size();
    if (n == 0) return;
    steps_.assign(n, Step{1.0, 0.0});
    if (forward) {
      mode_ = kForward;
      PlanForward(source);
    } else if (proportional) {
      mode_ = kScale;
      PlanScale(source);
    } else {
      mode_ = kShift;
      PlanShift(source);
    }
  }

  // The record's base section as adjusted.
  RBaseSection Base(const Rec& r, size_t i) const {
    RBaseSection b = r.base;
    if (mode_ == kNone) return b;
    const Step s = steps_[i];
    switch (mode_) {
      case kForward:
        if (s.value != 1.0) {
          b.close = RoundPrice(s.close);
          ScaleBase(b, s.value);
        }
        break;
      case kScale:
        if (s.value != 1.0) {
          b.close = RoundPrice(b.close * s.value);
          ScaleBase(b, s.value);
        }
        break;
      case kShift:
        if (s.value != 0.0) {
          b.close = RoundPrice(b.close + s.value);
          b.prev_close = RoundPrice(b.prev_close + s.value);
          b.open = RoundPrice(b.open + s.value);
          b.high = RoundPrice(b.high + s.value);
          b.low = RoundPrice(b.low + s.value);
        }
        break;
      case kNone:
        break;
    }
    return b;
  }

  // Adjusts the record's price fields in place (the record holds the
  // unadjusted values of index i).
  void Apply(Rec& r, size_t i) const {
    if (mode_ == kNone) return;
    const Step s = steps_[i];
    switch (mode_) {
      case kForward:
        if (s.value != 1.0) {
          r.base.close = RoundPrice(s.close);
          ForEachNonClosePrice(r, [f = s.value](int32_t& x) { x = RoundPrice(x * f); });
        }
        break;
      case kScale:
        if (s.value != 1.0) {
          r.base.close = RoundPrice(r.base.close * s.value);
          ForEachNonClosePrice(r, [f = s.value](int32_t& x) { x = RoundPrice(x * f); });
        }
        break;
      case kShift:
        if (s.value != 0.0) {
          r.base.close = RoundPrice(r.base.close + s.value);
          ForEachNonClosePrice(r, [d = s.value](int32_t& x) { x = RoundPrice(x + d); });
        }
        break;
      case kNone:
        break;
    }
  }

 private:
  struct Step {
    double value;  // factor (kForward, kScale) or offset (kShift)
    double close;  // kForward: the close the record takes when scaled
  };

  static void ScaleBase(RBaseSection& b, double f) {
    b.prev_close = RoundPrice(b.prev_close * f);
    b.open = RoundPrice(b.open * f);
    b.high = RoundPrice(b.high * f);
    b.low = RoundPrice(b.low * f);
  }

  // The last day with a close keeps its prices; going back, each close is
  // brought onto the next day's previous close.
  void PlanForward(const TDayList& source) {
    const int32_t k = LastIndexWithClose(source);
    double d = source[static_cast<size_t>(k)]->base.prev_close;
    double next_factor = 1.0;
    for (int32_t i = k - 1; i >= 0; --i) {
      const RBaseSection& b = source[static_cast<size_t>(i)]->base;
      const double c = b.close;
      double f;
      if (c == d) {
        f = 1.0;
      } else if (c != 0 && d != 0) {
        f = d / c;
      } else {
        // No close, or no previous close to aim at (a factor of 0 would
        // wipe out every earlier price): keep the later day's factor.
        f = next_factor;
      }
      steps_[static_cast<size_t>(i)] = Step{f, d};
      next_factor = f;
      const double nd = b.prev_close * f;
      if (nd != 0) d = nd;
    }
  }

  // The first day keeps its prices; every gap between a close and the next
  // day's previous close scales all later days.
  void PlanScale(const TDayList& source) {
    double factor = 1.0;
    for (size_t i = 1; i < source.size(); ++i) {
      const double a = source[i - 1]->base.close;
      const double pc = source[i]->base.prev_close;
      if (a != 0 && pc > 0) factor *= a / pc;
      steps_[i].value = factor;
    }
  }

  // As PlanScale, shifting instead. A previous close of 0 (missing) is no
  // gap: taking it as one would lift all later days by a whole close.
  void PlanShift(const TDayList& source) {
    int64_t offset = 0;
    steps_[0].value = 0.0;
    for (size_t i = 1; i < source.size(); ++i) {
      const int64_t a = source[i - 1]->base.close;
      const int64_t pc = source[i]->base.prev_close;
      if (a != 0 && pc > 0) offset += a - pc;
      steps_[i].value = static_cast<double>(offset);
    }
  }

  Mode mode_ = kNone;
  std::vector<Step> steps_;
};

void ClearKeepBase(Rec& r) {
  Rec z{};
  z.code = r.code;
  z.key_date = r.key_date;
  z.date = r.date;
  z.time = r.time;
  z.base = r.base;
  r = z;
}

bool IsKeyPeriod(uint8_t period) {
  return period == kPeriodWeek || period == kPeriodMonth || period == kPeriodQuarter ||
         period == kPeriodYear;
}

// Appends a copy of source[i], adjusted, with `base` as its base section.
void EmitBar(const TDayList& source, size_t i, const ExRightsPlan& plan, const RBaseSection& base,
             bool keep_base_only, TDayList& target) {
  auto r = std::make_unique<Rec>(*source[i]);
  plan.Apply(*r, i);
  r->base = base;
  if (keep_base_only) ClearKeepBase(*r);
  target.push_back(std::move(r));
}

// Groups consecutive records of equal period key into bars (see
// MergeDaysToPeriod). The first record always opens a group, whatever its
// key, so no group starts from an empty accumulator.
void MergeByKey(const TDayList& source, const ExRightsPlan& plan, TDayList& target, uint8_t period,
                int32_t offset, bool from_end, int32_t n, bool keep_base_only) {
  const int32_t count = Count(source);
  bool have = false;
  int32_t key = 0;
  RBaseSection acc{};
  size_t last = 0;
  for (int32_t i = 0; i < count; ++i) {
    const Rec& r = *source[static_cast<size_t>(i)];
    int32_t k;
    if (period == kPeriodCustom) {
      k = (from_end ? (count - i - 1) : (i + offset)) / n + 1;
    } else {
      k = PeriodKeyOfDate(period, r.key_date);
    }
    const RBaseSection b = plan.Base(r, static_cast<size_t>(i));
    if (have && k == key) {
      acc.high = std::max(acc.high, b.high);
      acc.low = std::min(acc.low, b.low);
      acc.close = b.close;
      acc.volume = AddWrap(acc.volume, b.volume);
      acc.amount = AddWrap(acc.amount, b.amount);
    } else {
      if (have) EmitBar(source, last, plan, acc, keep_base_only, target);
      acc = b;
      key = k;
      have = true;
    }
    last = static_cast<size_t>(i);
  }
  if (have) EmitBar(source, last, plan, acc, keep_base_only, target);
}

void CopyAll(const TDayList& source, TDayList& target) {
  target.clear();
  target.reserve(source.size());
  for (const auto& r : source) target.push_back(std::make_unique<Rec>(*r));
}

}  // namespace

int32_t QuarterKey(int32_t ymd) {
  const int32_t month = ymd / 100 % 100;
  const int32_t quarter = month >= 1 && month <= 12 ? (month - 1) / 3 + 1 : 0;
  return ymd / 10000 * 100 + quarter;
}

int32_t PeriodKeyOfDate(uint8_t period, int32_t ymd) {
  switch (period) {
    case kPeriodWeek: return WeekNumberOfYmd(ymd);
    case kPeriodMonth: return MonthKey(ymd);
    case kPeriodQuarter: return QuarterKey(ymd);
    case kPeriodYear: return YearKey(ymd);
    default: return 0;
  }
}

// ---- Lookup ----

bool FindDayByDate(const TDayList& days, int32_t key_date, int32_t& index) {
  if (days.empty()) {
    index = -1;
    return false;
  }
  int32_t lo = 0, hi = Count(days) - 1;
  while (lo <= hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    const int32_t k = days[static_cast<size_t>(mid)]->key_date;
    if (k < key_date) {
      lo = mid + 1;
    } else if (k > key_date) {
      hi = mid - 1;
    } else {
      index = mid;
      return true;
    }
  }
  index = lo;
  return false;
}

bool FindDayByDateTime(const TDayList& days, int32_t date, int32_t time, int32_t& index) {
  int32_t lo = 0, hi = Count(days) - 1;
  while (lo <= hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    const Rec& r = *days[static_cast<size_t>(mid)];
    const int32_t d = DayRecordDate(r);
    int cmp;
    if (d != date) {
      cmp = d < date ? -1 : 1;
    } else if (r.time == 0 || r.time == time) {
      cmp = 0;
    } else {
      cmp = r.time < time ? -1 : 1;
    }
    if (cmp < 0) {
      lo = mid + 1;
    } else if (cmp > 0) {
      hi = mid - 1;
    } else {
      index = mid;
      return true;
    }
  }
  index = lo;
  return false;
}

bool FindDayAtOrAfter(const TDayList& days, int32_t date, int32_t time, int32_t& index) {
  if (FindDayByDateTime(days, date, time, index)) return true;
  const int32_t insert = index;
  for (int32_t i = std::max(insert - 1, 0); i < Count(days); ++i) {
    const Rec& r = *days[static_cast<size_t>(i)];
    const int32_t d = DayRecordDate(r);
    if (d > date) break;
    if (d == date && (r.time == 0 || r.time >= time)) {
      index = i;
      return true;
    }
  }
  index = insert;
  return false;
}

bool FindDayInRange(const TDayList& days, int32_t from, int32_t to, int32_t date, int32_t time,
                    int32_t& index) {
  const int32_t last = std::min(to, Count(days) - 1);
  for (int32_t i = std::max(from, 0); i <= last; ++i) {
    const Rec& r = *days[static_cast<size_t>(i)];
    const int32_t d = DayRecordDate(r);
    if (d > date) break;
    if (d == date && r.time >= time) {
      index = i;
      return true;
    }
  }
  index = -1;
  return false;
}

bool GetDayDateTime(const TDayList& days, int32_t index, int32_t& date, int32_t& time) {
  if (index < 0 || index >= Count(days)) return false;
  const Rec& r = *days[static_cast<size_t>(index)];
  date = DayRecordDate(r);
  time = r.time;
  return true;
}

int32_t LastIndexWithClose(const TDayList& days) {
  for (int32_t i = Count(days) - 1; i >= 0; --i) {
    if (days[static_cast<size_t>(i)]->base.close != 0) return i;
  }
  return 0;
}

bool SameDayRecord(const TDayList& a, const TDayList& b, int32_t index) {
  if (index < 0 || index >= Count(a) || index >= Count(b)) return false;
  const Rec& x = *a[static_cast<size_t>(index)];
  const Rec& y = *b[static_cast<size_t>(index)];
  return x.code == y.code && x.key_date == y.key_date && x.date == y.date && x.time == y.time &&
         x.base == y.base;
}

// ---- Building and copying ----

void CopyDayRecords(const TDayList& source, TDayList& target, int32_t n) {
  const size_t count = n < 0 ? source.size() : std::min(source.size(), static_cast<size_t>(n));
  if (&source == &target) {  // copying a list onto itself keeps its first records
    target.resize(count);
    return;
  }
  target.clear();
  target.reserve(count);
  for (size_t i = 0; i < count; ++i) target.push_back(std::make_unique<Rec>(*source[i]));
}

void AddZeroDays(TDayList& days, int32_t n) {
  for (int32_t i = 0; i < n; ++i) days.push_back(std::make_unique<Rec>());
}

bool CopyDaysFrom(const TDayList& source, TDayList& target, int32_t from) {
  if (&source == &target) return true;
  const size_t end = std::min(source.size(), target.size());
  for (size_t i = static_cast<size_t>(std::max(from, 0)); i < end; ++i) *target[i] = *source[i];
  return target.size() >= source.size();
}

void AddDayWithBase(TDayList& days, const RDataRecord_STK_DAY& tmpl, const RBaseSection& base) {
  auto r = std::make_unique<Rec>(tmpl);
  r->base = base;
  days.push_back(std::move(r));
}

void ClearDayRecordsKeepBase(TDayList& days) {
  for (auto& r : days) ClearKeepBase(*r);
}

void AdjustExRights(const TDayList& source, TDayList& target, bool proportional, bool forward) {
  const ExRightsPlan plan(source, proportional, forward);  // reads the source before any write
  if (&source == &target) {
    for (size_t i = 0; i < target.size(); ++i) plan.Apply(*target[i], i);
    return;
  }
  if (target.size() != source.size()) {
    target.clear();
    target.reserve(source.size());
    for (size_t i = 0; i < source.size(); ++i) {
      target.push_back(std::make_unique<Rec>(*source[i]));
      plan.Apply(*target.back(), i);
    }
    return;
  }
  for (size_t i = 0; i < source.size(); ++i) {
    *target[i] = *source[i];
    plan.Apply(*target[i], i);
  }
}

void MergeDaysToPeriod(const TDayList& source, TDayList& target, uint8_t period, int32_t offset,
                       bool from_end, int32_t n) {
  if (&source == &target) {
    TDayList merged;
    MergeDaysToPeriod(source, merged, period, offset, from_end, n);
    target.swap(merged);
    return;
  }
  target.clear();
  if (source.empty()) return;
  if (IsKeyPeriod(period) || (period == kPeriodCustom && n >= 2)) {
    MergeByKey(source, ExRightsPlan(), target, period, offset, from_end, n, false);
  } else {
    CopyAll(source, target);
  }
}

void MergeDaysToPeriodFromStart(const TDayList& source, TDayList& target, uint8_t period,
                                int32_t n) {
  if (&source == &target) {
    TDayList merged;
    MergeDaysToPeriodFromStart(source, merged, period, n);
    target.swap(merged);
    return;
  }
  target.clear();
  if (period == kPeriodDay) {
    CopyAll(source, target);
    return;
  }
  if (!IsKeyPeriod(period) && period != kPeriodCustom) return;
  // A custom group of fewer than two days is every single day.
  const int32_t group = period == kPeriodCustom ? std::max(n, 1) : 0;
  RBaseSection acc{};
  int32_t key = 0;
  for (int32_t i = 0; i < Count(source); ++i) {
    const Rec& r = *source[static_cast<size_t>(i)];
    bool starts;
    if (period == kPeriodCustom) {
      starts = i % group == 0;
    } else {
      const int32_t k = PeriodKeyOfDate(period, r.key_date);
      starts = i == 0 || k != key;
      key = k;
    }
    if (starts) {
      if (i > 0) {
        const Rec& last = *source[static_cast<size_t>(i - 1)];
        acc.carried = last.base.carried;
        AddDayWithBase(target, last, acc);
      }
      acc = r.base;
    } else {
      acc.high = std::max(acc.high, r.base.high);
      acc.low = std::min(acc.low, r.base.low);
      acc.close = r.base.close;
      acc.volume = AddWrap(acc.volume, r.base.volume);
      acc.amount = AddWrap(acc.amount, r.base.amount);
    }
  }
  if (!source.empty()) {
    const Rec& last = *source.back();
    acc.carried = last.base.carried;
    AddDayWithBase(target, last, acc);
  }
}

TDayList BuildPeriodList(const TDayList& source, uint8_t period, int32_t n, bool forward,
                         bool from_end, bool keep_base_only) {
  TDayList result;
  if (IsKeyPeriod(period) || (period == kPeriodCustom && n > 1)) {
    // Adjusting while merging gives the bars of merging an adjusted copy,
    // without making that copy.
    MergeByKey(source, ExRightsPlan(source, true, forward), result, period, 0, from_end, n,
               keep_base_only);
  } else {
    AdjustExRights(source, result, true, forward);
  }
  return result;
}

TDayList MakePeriodBars(const TDayList& source, uint8_t period, int32_t n, bool from_end,
                        uint8_t keep_base_only) {
  return BuildPeriodList(source, period, n, false, from_end, keep_base_only != 0);
}

void MakePeriodCloses(const TDayList& source, uint8_t period, TPeriodCloses& out) {
  out.close.clear();
  out.key_date.clear();
  if (source.empty()) return;
  // The same plan and grouping as MakePeriodBars: a merged bar's close is the
  // adjusted close of its last day, its key date that day's.
  const ExRightsPlan plan(source, true, false);
  const int32_t count = Count(source);
  if (!IsKeyPeriod(period)) {
    out.close.reserve(source.size());
    out.key_date.reserve(source.size());
    for (int32_t i = 0; i < count; ++i) {
      const Rec& r = *source[static_cast<size_t>(i)];
      out.close.push_back(plan.Base(r, static_cast<size_t>(i)).close);
      out.key_date.push_back(r.key_date);
    }
    return;
  }
  int32_t key = 0;
  for (int32_t i = 0; i < count; ++i) {
    const Rec& r = *source[static_cast<size_t>(i)];
    const int32_t k = PeriodKeyOfDate(period, r.key_date);
    const int32_t close = plan.Base(r, static_cast<size_t>(i)).close;
    if (i > 0 && k == key) {
      out.close.back() = close;
      out.key_date.back() = r.key_date;
    } else {
      out.close.push_back(close);
      out.key_date.push_back(r.key_date);
      key = k;
    }
  }
}

void TakePeriodCloses(const TDayList& bars, TPeriodCloses& out) {
  out.close.resize(bars.size());
  out.key_date.resize(bars.size());
  for (size_t i = 0; i < bars.size(); ++i) {
    out.close[i] = bars[i]->base.close;
    out.key_date[i] = bars[i]->key_date;
  }
}

}  // namespace qa
