/*
 * Turns the results of an outside signal library into down and up marks on the bars of a day list.
 * A registered factory makes the runs; each writes its results into gdd_day, and those a later run
 * would overwrite are copied out first. TMerge then walks the bars from oldest to newest and
 * rewrites their cross states, so a mark on one bar affects what the next may become. The start
 * bar is found from the cross states beforehand, since the merge changes them.
 */
#include "signals/calc/DywqSection.h"

#include <cstring>
#include <vector>

#include "core/HookCensus.h"
#include "signals/calc/StockCalc.h"

namespace qa::signals {
namespace {

constexpr int32_t kHighPoint[] = {13444, 13445, 13446, 13447, 13448, 13460, 14361, 14717, 14718,
                                  14720, 14721, 14734, 14743, 14826, 14871, 14957, 15959};

std::vector<int32_t> MakeLowPoint() {
  std::vector<int32_t> out = {15256, 15329, 15337, 15342, 15377, 15591};
  auto run = [&](int32_t a, int32_t b) {
    for (int32_t c = a; c <= b; ++c) out.push_back(c);
  };
  run(16815, 16832);
  out.insert(out.end(), {16836});
  run(16839, 16843);
  out.insert(out.end(), {16845, 16846});
  run(16993, 16998);
  run(17000, 17003);
  run(17005, 17023);
  run(17031, 17046);
  out.insert(out.end(), {17049, 17056, 17057, 17058});
  run(17062, 17068);
  out.insert(out.end(), {17073, 17145, 17181});
  return out;
}

// A function-local static is built on first use, so a registration made during another unit's
// static initialisation still finds it ready.
TDywqRunsFactory& Factory() {
  static TDywqRunsFactory f;
  return f;
}

// The sign class of a cross state: negative, or zero and positive.
bool Negative(const RDataRecord_STK_DAY& bar) { return CrossState(bar) < 0; }

class TMerge {
 public:
  TMerge(TDayList& list, int32_t end) : list_(list), end_(end) {}

  bool changed = false;
  // The last bar already settled; -1 lets the walk start at bar 0.
  int32_t last = -1;

  int8_t Cross(int32_t i) const { return CrossState(Bar(i)); }
  int32_t Hi(int32_t i) const { return Bar(i).gdd_day[0]; }
  int32_t Lo(int32_t i) const { return Bar(i).gdd_day[1]; }

  void Mark(int32_t i, int32_t code, int8_t state) {
    Bar(i).calc_work[0] = code;
    SetCrossState(Bar(i), state);
  }

  // Starts a down run at bar i and extends it while the following bars are not yet negative and
  // carry no high or low point. `values` can end the run only from the third bar after the start:
  // with i = 10, bars 11 and 12 ignore it and bar 13 is the first it can stop. A start bar that is
  // already negative refuses the run.
  bool MarkDownRun(int32_t i, const std::vector<int32_t>& values, int32_t code) {
    if (Cross(i) < 0) return false;
    changed = true;
    Mark(i, code, -1);
    last = i;
    for (int32_t j = i + 1; j <= end_; ++j) {
      if (Cross(j) < 0 || Hi(j) > 0 || Lo(j) > 0) break;
      if (j >= i + 3 && values[static_cast<size_t>(j)] > 0) break;
      Mark(j, code, -1);
      last = j;
    }
    return true;
  }

  // The mirror of MarkDownRun, except that `values` can end the run from the very next bar.
  bool MarkUpRun(int32_t i, const std::vector<int32_t>& values, int32_t code) {
    if (Cross(i) >= 0) return false;
    changed = true;
    Mark(i, code, 1);
    last = i;
    for (int32_t j = i + 1; j <= end_; ++j) {
      if (Cross(j) >= 0 || Hi(j) > 0 || Lo(j) > 0 || values[static_cast<size_t>(j)] > 0) break;
      Mark(j, code, 1);
      last = j;
    }
    return true;
  }

  // Extends a down stretch by one bar: the bar before must be negative already, unless i is 0. It
  // leaves `last` alone, so the next bar is judged by itself.
  bool MarkDownBar(int32_t i, int32_t code) {
    if (!(i == 0 || Cross(i - 1) < 0) || Cross(i) < 0) return false;
    changed = true;
    Mark(i, code, -1);
    return true;
  }

 private:
  RDataRecord_STK_DAY& Bar(int32_t i) const { return *list_[static_cast<size_t>(i)]; }
  TDayList& list_;
  int32_t end_;
};

}  // namespace

TDywqRuns::~TDywqRuns() = default;

std::span<const int32_t> HighPointCodes() { return kHighPoint; }

std::span<const int32_t> LowPointCodes() {
  static const std::vector<int32_t> codes = MakeLowPoint();
  return codes;
}

void SetDywqRunsFactory(TDywqRunsFactory factory) { Factory() = std::move(factory); }
bool HasDywqRunsFactory() { return static_cast<bool>(Factory()); }

// Example: of 20 bars, 0 to 3 are positive, 4 to 7 negative and 8 to 19 positive. Bar n - 11 is 9,
// its run starts at 8 and the run before that starts at 4, so 4 is returned.
int32_t DywqSectionBegin(const TDayList& list, bool only_new) {
  const int32_t n = static_cast<int32_t>(list.size());
  const int32_t p = n - 11;
  if (!only_new || p < 0) return 0;
  auto same = [&](int32_t a, int32_t b) {
    return Negative(*list[static_cast<size_t>(a)]) == Negative(*list[static_cast<size_t>(b)]);
  };
  int32_t s = p;
  while (s > 0 && same(s - 1, p)) --s;
  if (s == 0) return 0;  // no run before the run of bar n - 11
  int32_t q = s - 1;
  while (q > 0 && same(q - 1, s - 1)) --q;
  return q;
}

void CalculateDywqSection(TDayList& list, bool& changed, bool only_new) {
  CalculateDywqSection(list, changed, only_new, Factory());
}

void CalculateDywqSection(TDayList& list, bool& changed, bool only_new, const TDywqRunsFactory& factory) {
  changed = false;
  if (list.empty() || !factory) return;
  const int32_t n = static_cast<int32_t>(list.size());
  const int32_t end = n - 1;
  const int32_t begin = DywqSectionBegin(list, only_new);
  std::unique_ptr<TDywqRuns> runs = factory(list, end - begin + 1, only_new);
  if (runs == nullptr) return;  // library missing: the records keep their fields

  // Cleared only once the runs exist, and over the whole list, so bars before `begin` lose their
  // old results too.
  for (auto& d : list) {
    std::memset(d->gdd_day, 0, sizeof d->gdd_day);
    std::memset(d->gdd_week, 0, sizeof d->gdd_week);
    std::memset(d->gdd_month, 0, sizeof d->gdd_month);
    d->calc_work[0] = d->calc_work[1] = 0;
  }

  struct RunSpec {
    int32_t kind;
    int32_t first, last;  // a range of shown codes, or 0 for a code list
    std::span<const int32_t> list;
    int copy_into;  // 1..6 for V1..V6, 0 none
  };
  // The order matters: kind 142 comes last so that gdd_day[0] ends up with the high points, while
  // the kind 131 results survive as copies in v. Kind 143 writes gdd_day[1], which the other kinds
  // leave alone.
  const RunSpec specs[] = {
      {131, 1, 1, {}, 1},   {143, 0, 0, LowPointCodes(), 0}, {131, 3, 6, {}, 2}, {131, 7, 7, {}, 3},
      {131, 8, 8, {}, 4},   {131, 9, 9, {}, 5},              {131, 2, 2, {}, 6}, {142, 0, 0, HighPointCodes(), 0},
  };
  std::vector<int32_t> v[7];
  auto shown = std::make_unique<TShownCodes>();
  for (const RunSpec& r : specs) {
    shown->fill(0);
    // A code list has first = 0, which fails c >= 1 and skips this loop.
    for (int32_t c = r.first; c >= 1 && c <= r.last; ++c) (*shown)[static_cast<size_t>(c - 1)] = 1;
    for (int32_t c : r.list) (*shown)[static_cast<size_t>(c - 1)] = 1;
    (void)runs->Run(r.kind, list, *shown, end, begin);  // a failed run leaves the earlier results
    if (r.copy_into > 0) {
      std::vector<int32_t>& into = v[r.copy_into];
      into.resize(list.size());
      for (size_t i = 0; i < list.size(); ++i) into[i] = list[i]->gdd_day[0];
    }
  }
  runs.reset();

  TMerge m(list, end);
  for (int32_t i = begin; i <= end; ++i) {
    if (i <= m.last) continue;
    m.last = i;
    const RDataRecord_STK_DAY& bar = *list[static_cast<size_t>(i)];
    const int32_t hi = bar.gdd_day[0], lo = bar.gdd_day[1];
    const size_t k = static_cast<size_t>(i);
    // A high point wins over a low point, and either one shuts out the copied results. A high
    // point of 13444 on a bar that is not yet negative gives it code -13444 and state -1.
    if (hi > 0) {
      m.MarkDownRun(i, v[6], -hi);
    } else if (lo > 0) {
      m.MarkUpRun(i, v[1], lo);
    } else {
      // Fallbacks, tried until one marks the bar: v[2] lengthens a down stretch, v[3] lengthens an
      // up stretch, and v[4] can start an up run after any bar, with v[5] instead of v[1] ending
      // it.
      bool marked = v[2][k] > 0 && m.MarkDownBar(i, -v[2][k]);
      if (!marked && v[3][k] > 0 && (i == 0 || CrossState(*list[k - 1]) >= 0)) marked = m.MarkUpRun(i, v[1], v[3][k]);
      if (!marked && v[4][k] > 0) m.MarkUpRun(i, v[5], v[4][k]);
    }
  }
  changed = m.changed;
}

namespace {
[[maybe_unused]] const bool kHookSlotsOfDywqSection = RegisterHookSlots({
    {"DywqSectionRunsFactory", THookOwner::kStartUp, +[] { return HasDywqRunsFactory(); }, ""},
});
}  // namespace

}  // namespace qa::signals
