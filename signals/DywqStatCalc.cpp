/*
 * Measures how prices moved in the days after DYWQ high and low signals and turns that into tables
 * of probability, risk, profit and reliability per signal level. Worker threads take stocks one by
 * one; ComputeStock loads the bars and runs the signal calculation, which reports to the thread's
 * collector. The collector counts into its own tallies or keeps lists of outcomes, and hands them
 * to the shared result under a lock. CalcTables fills the statistics lists that CalcStatistics
 * writes, while CalcData writes text tables for a single day span.
 */
#include "signals/DywqStatCalc.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <thread>
#include <tuple>

#include "core/DayList.h"
#include "core/Globals.h"
#include "core/Log.h"
#include "core/Stock.h"
#include "core/StockManager.h"
#include "core/TextLines.h"
#include "core/files/FileSet.h"
#include "platform/Coding.h"
#include "platform/Conventions.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "platform/Threads.h"

namespace qa::signals {

// ---- rules ------------------------------------------------------------------------------------

double StatBound(int percent) { return percent == 5 ? 4.8 : percent == 10 ? 9.8 : percent; }

// Maps a number of signals to a score up to 100 that grows more slowly as the number rises. The
// pieces meet at their borders (60 gives 60, 100 gives 70, 200 gives 80, 500 gives 90), and parts
// of a step round up: 130 gives 70 + 3 = 73, 201 gives 81.
int32_t StatReliability(int32_t n) {
  const auto ceil_div = [](int32_t a, int32_t b) { return (a + b - 1) / b; };
  if (n <= 60) return n;
  if (n <= 100) return 60 + ceil_div(n - 60, 4);
  if (n <= 200) return 70 + ceil_div(n - 100, 10);
  if (n <= 500) return 80 + ceil_div(n - 200, 30);
  if (n <= 1000) return 90 + ceil_div(n - 500, 50);
  return 100;
}

void EncodeWzzf(const RDataRecord_DYWQ_WZZF& r, std::string& out) {
  ByteWriter w(out);
  w.PutI32(r.code);
  w.PutI32(r.date);
  w.PutI32(r.level);
  for (double v : r.rise) w.PutDouble(v);
}

// Takes one record off the front of the view, so a loop that calls it until it returns false walks
// a whole file. With fewer bytes than one record, the view and r stay untouched.
bool DecodeWzzf(std::string_view& in, RDataRecord_DYWQ_WZZF& r) {
  if (in.size() < kWzzfRecordSize) return false;
  ByteReader rd(in.substr(0, kWzzfRecordSize));
  bool ok = rd.GetI32(r.code) && rd.GetI32(r.date) && rd.GetI32(r.level);
  for (double& v : r.rise) ok = ok && rd.GetDouble(v);
  in.remove_prefix(kWzzfRecordSize);
  return ok;
}

std::array<double, 5> StatOutcome(const TDayList& bars, int k, int d) {
  std::array<double, 5> out;
  out.fill(kStatMarked);
  const int n = static_cast<int>(bars.size());
  // With too few bars after k, or a close that is not positive, all five values stay kStatMarked;
  // the collector tests the first one to skip the outcome.
  if (k < 0 || k + d >= n) return out;
  const double c = bars[static_cast<size_t>(k)]->base.close;
  if (c <= 0) return out;
  double h = bars[static_cast<size_t>(k) + 1]->base.high, l = bars[static_cast<size_t>(k) + 1]->base.low;
  double cmax = bars[static_cast<size_t>(k) + 1]->base.close, cmin = cmax;
  for (int j = k + 1; j <= k + d; ++j) {
    const RBaseSection& b = bars[static_cast<size_t>(j)]->base;
    h = std::max<double>(h, b.high);
    l = std::min<double>(l, b.low);
    cmax = std::max<double>(cmax, b.close);
    cmin = std::min<double>(cmin, b.close);
  }
  const double last = bars[static_cast<size_t>(k + d)]->base.close;
  out = {(h - c) / c, (l - c) / c, (cmax - c) / c, (cmin - c) / c, (last - c) / c};
  return out;
}

void AddStatOutcome(int kind, int32_t level, const std::array<double, 5>& rise, int threshold,
                    const std::array<int, 9>& profit_bins, TStatTally& tally) {
  // R: the move the signal expects (a rise after a low point, a fall after
  // a high point); D: the close's move the other way.
  const bool low = kind != 1;
  // rise holds fractions, r and dd are percentages. For a high point, a lowest low of -0.06
  // becomes r = 6 and a last close of 0.01 becomes dd = 1.
  const double r = low ? rise[0] * 100 : -(rise[1] * 100);
  const double dd = low ? -(rise[4] * 100) : rise[4] * 100;
  RDataRecord_DYWQ_ZDJS_TJ& c = tally[level];
  c.level = level;
  ++c.occurrences;
  auto& expected = low ? c.rise_marks : c.fall_marks;
  auto& other = low ? c.fall_marks : c.rise_marks;
  if (r > 0) {
    // From the top down, so the expected move is marked once, in the highest range it reaches.
    // With bounds 0, 2, 5 and 8, a move of 4.9 lands in the third range, as StatBound lowers 5 to
    // 4.8.
    for (int i = kStatRangeCount - 1; i >= 0; --i) {
      const double b = StatBound(kStatRangeBounds[static_cast<size_t>(i)]);
      if (r >= b) {
        ++expected[static_cast<size_t>(i)];
        break;
      }
      if (dd > 0 && dd >= b) ++other[static_cast<size_t>(i)];
    }
    for (int n = 8; n >= 0; --n) {
      if (r >= StatBound(profit_bins[static_cast<size_t>(n)])) {
        ++c.profit_bins[static_cast<size_t>(n)];
        break;
      }
    }
    if (r >= StatBound(threshold)) ++c.threshold_count;
  } else if (dd > 0) {
    // Without an expected move, the opposite one marks each bound it reaches, so a large move
    // leaves several marks.
    for (int i = 0; i < kStatRangeCount; ++i) {
      if (dd >= StatBound(kStatRangeBounds[static_cast<size_t>(i)])) ++other[static_cast<size_t>(i)];
    }
  }
  // The expected move is asked first, and r comes from the high or low, not from the close. With r
  // = 0.6 and dd = 3 the signal counts on the expected side; if neither exceeds 0.5 it counts on
  // neither.
  if (r > 0.5) {
    ++(low ? c.close_rise : c.close_fall);
  } else if (dd > 0.5) {
    ++(low ? c.close_fall : c.close_rise);
  }
}

// Adds the raw counters only. marked_total and ratio are left out because FinishStatTally derives
// them from the sums, which do not depend on the order in which workers hand over.
void MergeStatTally(const TStatTally& from, TStatTally& into) {
  const auto add = [](const auto& a, auto& b) {
    for (size_t i = 0; i < a.size(); ++i) b[i] += a[i];
  };
  for (const auto& [level, f] : from) {
    RDataRecord_DYWQ_ZDJS_TJ& c = into[level];
    c.level = level;
    c.occurrences += f.occurrences;
    add(f.rise_marks, c.rise_marks);
    add(f.fall_marks, c.fall_marks);
    add(f.profit_bins, c.profit_bins);
    c.threshold_count += f.threshold_count;
    c.close_rise += f.close_rise;
    c.close_fall += f.close_fall;
  }
}

// Works on copies of the counters. A signal has at most one mark on the expected side, so the sum
// is a number of signals: 120 marked out of 200 occurrences give a ratio of 0.6.
std::vector<RDataRecord_DYWQ_ZDJS_TJ> FinishStatTally(int kind, const TStatTally& tally) {
  std::vector<RDataRecord_DYWQ_ZDJS_TJ> out;
  out.reserve(tally.size());
  for (const auto& [level, counts] : tally) {
    RDataRecord_DYWQ_ZDJS_TJ& c = out.emplace_back(counts);
    const auto& expected = kind != 1 ? c.rise_marks : c.fall_marks;
    c.marked_total = 0;
    for (int32_t m : expected) c.marked_total += m;
    c.ratio = c.occurrences > 0 ? static_cast<double>(c.marked_total) / c.occurrences : 0;
  }
  return out;
}

// Applies the same AddStatOutcome as the collector's direct counting, so both ways follow one set
// of rules. The outcomes must not hold kStatMarked values; SetSignalCode leaves those out.
std::vector<RDataRecord_DYWQ_ZDJS_TJ> CountStatSpan(int kind, const std::vector<RDataRecord_DYWQ_WZZF>& outcomes,
                                                    int threshold, const std::array<int, 9>& profit_bins) {
  TStatTally tally;
  for (const RDataRecord_DYWQ_WZZF& o : outcomes) AddStatOutcome(kind, o.level, o.rise, threshold, profit_bins, tally);
  return FinishStatTally(kind, tally);
}

void FillStatSpan(int kind, const RDataRecord_DYWQ_ZDJS_TJ& c, RSignalRecord_DYWQ_GLTJ_1& span,
                  const std::array<int, 9>& profit_bins) {
  (void)profit_bins;
  const int64_t n = c.occurrences;
  if (n <= 0) return;
  // Rounded down: 1 of 3 gives 333. SelectRecords divides by 10 to compare with percentages.
  const auto per_mille = [n](int64_t marks) { return static_cast<int32_t>(marks * 1000 / n); };
  span.Cells.resize(kStatRangeCount);
  // The expected side has one mark per signal, so summing from the top gives the signals that
  // reached at least each range: marks of 40, 30, 20 and 10 from the lowest range up become 100,
  // 60, 30 and 10.
  int64_t from_top = 0;
  for (int i = kStatRangeCount - 1; i >= 0; --i) {
    const size_t k = static_cast<size_t>(i);
    RSignalRecord_DYWQ_GLTJ_Cell& cell = span.Cells[k];
    if (kind != 1) {
      from_top += c.rise_marks[k];
      cell.RiseProbability = per_mille(from_top);
      cell.FallProbability = per_mille(c.fall_marks[k]);
    } else {
      from_top += c.fall_marks[k];
      cell.RiseProbability = per_mille(c.rise_marks[k]);
      cell.FallProbability = per_mille(from_top);
    }
  }
  // Risk: the share of signals that reached the span's threshold.
  const double x = static_cast<double>(c.threshold_count) / static_cast<double>(n) * 100;
  span.RiskLevel = 0;
  if (x > 0 && x >= kStatRiskBounds[1]) {
    for (int m = 8; m >= 1; --m) {
      if (x >= kStatRiskBounds[static_cast<size_t>(m)]) {
        span.RiskLevel = m;
        break;
      }
    }
  }
  // Profit: the highest bin from which on 30 % of the marked moves lie.
  span.ProfitLevel = 0;
  // With 100 marked moves, of which 10 are in bin 8, 15 in bin 7 and 10 in bin 6, the sums are 10,
  // 25 and 35, so the level is 6.
  if (c.marked_total > 0) {
    int64_t sum = 0;
    for (int m = 8; m >= 0; --m) {
      sum += c.profit_bins[static_cast<size_t>(m)];
      if (static_cast<double>(sum) / c.marked_total * 100 >= 30) {
        span.ProfitLevel = m;
        break;
      }
    }
  }
  // Replaces what the loop above wrote into the lowest range with the close_rise and close_fall
  // shares, so it has to come after that loop.
  span.Cells[0].RiseProbability = per_mille(c.close_rise);
  span.Cells[0].FallProbability = per_mille(c.close_fall);
}

// Builds an empty record with one row per entry of kStatDaySpans and one cell per range bound.
// CalcTables relies on this order when it fills Rows[i].
RSignalRecord_DYWQ_GLTJ_N StatTemplateRecord() {
  RSignalRecord_DYWQ_GLTJ_N r;
  for (int d : kStatDaySpans) {
    RSignalRecord_DYWQ_GLTJ_1 span;
    span.DayCount = d;
    for (int b : kStatRangeBounds) span.Cells.push_back({b, 0, 0});
    r.Rows.push_back(std::move(span));
  }
  return r;
}

// ---- loading --------------------------------------------------------------------------------

bool LoadStatDaysFromFiles(const TStatStock& stock, TDayList& out) {
  // A stock object of its own: the manager's stock keeps its history.
  TStock copy(stock.code_text, stock.market_group);
  bool found = false;
  {
    // Held only while loading, so workers read files in turn but calculate side by side.
    std::lock_guard lock(GlobalDataLock());
    for (int kind : {day_kind::kRx, day_kind::kDx, day_kind::kZx, day_kind::kFy, day_kind::kYjjb}) {
      // The load stands before the || so that one kind found does not keep the later kinds from
      // being loaded.
      found = copy.LoadData(kind) || found;
    }
  }
  out = std::move(copy.DayList());
  return found;
}

// ---- the collector ----------------------------------------------------------------------------

void TQaCalc_DYWQ_WZZF::Flush() {
  // SetSignalCode stores a position before its outcomes, so without positions there is nothing to
  // hand over. In counting mode this is the normal case and the lock is not taken.
  const bool any = !positions_.empty();
  if (any) {
    std::lock_guard lock(shared_.lock);
    shared_.positions.insert(shared_.positions.end(), positions_.begin(), positions_.end());
    for (size_t i = 0; i < outcomes_.size() && i < shared_.outcomes.size(); ++i)
      shared_.outcomes[i].insert(shared_.outcomes[i].end(), outcomes_[i].begin(), outcomes_[i].end());
  }
  positions_.clear();
  for (auto& list : outcomes_) list.clear();  // keeps the capacity for the next stock
}

// Hands over the last lists and the tallies kept for the collector's whole life, so counting takes
// the shared lock once per worker. An exception leaving a destructor would end the program, so it
// is logged instead.
TQaCalc_DYWQ_WZZF::~TQaCalc_DYWQ_WZZF() {
  try {
    Flush();
    if (!tallies_.empty()) {
      std::lock_guard lock(shared_.lock);
      if (shared_.tallies.size() < tallies_.size()) shared_.tallies.resize(tallies_.size());
      for (size_t i = 0; i < tallies_.size(); ++i) MergeStatTally(tallies_[i], shared_.tallies[i]);
    }
  } catch (const std::exception& e) {
    WriteLog("TQaCalc_DYWQ_WZZF: outcomes lost on hand-over: " + std::string(e.what()));
  }
}

// Starts a stock after handing over what the previous one left. Only the pointer to the bars is
// kept, so they must stay alive while signals are reported. first and last are both included.
void TQaCalc_DYWQ_WZZF::Reset(int32_t code, const TDayList* bars, int first, int last) {
  Flush();
  stock_code_ = code;
  bars_ = bars;
  first_ = first;
  last_ = last;
  bar_ = -1;
  bar_done_ = false;
}

// The value is the bar's index and must be set before SetSignalCode. A new bar discards the
// measured outcomes; several codes on one bar share them.
void TQaCalc_DYWQ_WZZF::SetPositionValue(int32_t value) {
  TCustomSignalPositionData::SetPositionValue(value);
  if (value != bar_) bar_done_ = false;
  bar_ = value;
}

// Takes one signal on the current bar, with the code as its level. Code 0 and bars outside first_
// to last_ are ignored, so the calculation may report more than is wanted.
void TQaCalc_DYWQ_WZZF::SetSignalCode(int32_t code) {
  TCustomSignalPositionData::SetSignalCode(code);
  if (code == 0 || bars_ == nullptr || bar_ < first_ || bar_ > last_ || bar_ >= static_cast<int>(bars_->size())) {
    return;
  }
  const int32_t date = (*bars_)[static_cast<size_t>(bar_)]->key_date;
  if (!bar_done_) {
    bar_outcomes_.resize(shared_.spans.size());
    for (size_t i = 0; i < shared_.spans.size(); ++i) bar_outcomes_[i] = StatOutcome(*bars_, bar_, shared_.spans[i]);
    bar_done_ = true;
  }
  // Counting goes into this collector's own tallies, which needs no lock and keeps no list that
  // grows with the signals.
  if (shared_.count_kind != 0) {
    const size_t spans = std::min(shared_.spans.size(), kStatThresholds.size());
    if (tallies_.size() != spans) tallies_.resize(spans);
    for (size_t i = 0; i < spans; ++i) {
      // Each span is judged alone: a signal with four bars after it counts for a span of 3 but not
      // for one of 5.
      if (bar_outcomes_[i][0] == kStatMarked) continue;
      AddStatOutcome(shared_.count_kind, code, bar_outcomes_[i], kStatThresholds[i], kStatProfitBins[i], tallies_[i]);
    }
    return;
  }
  if (outcomes_.size() != shared_.spans.size()) outcomes_.resize(shared_.spans.size());
  positions_.push_back({stock_code_, date, code});
  for (size_t i = 0; i < shared_.spans.size(); ++i) {
    if (bar_outcomes_[i][0] == kStatMarked) continue;
    outcomes_[i].push_back({stock_code_, date, code, bar_outcomes_[i]});
  }
}

// ---- the calculator -----------------------------------------------------------------------------

void TQaCalc_DYWQ_GLTJ_Base::PrepareStocks() {
  // Keeps the code, its text and the market group, which is what LoadStatDaysFromFiles needs to
  // build a stock object of its own.
  stocks_.clear();
  const TStockManager& manager = GetStockManager();
  for (int i = 0; i < manager.Count(); ++i) {
    const TStock* s = manager.Items(i);
    if (s == nullptr || !(s->IsIndexKind(22) || s->IsAShare() || s->IsBShare())) continue;
    stocks_.push_back({s->Code(), s->CodeText(), s->MarketGroup()});
  }
}

void TQaCalc_DYWQ_GLTJ::ComputeStock(const TStatStock& stock, int period, int kind, const TShowSignalBuffer& table,
                                     TQaCalc_DYWQ_WZZF& collector) const {
  TDayList bars;
  (void)(loader_ ? loader_(stock, bars) : LoadStatDaysFromFiles(stock, bars));
  if (bars.empty()) return;
  if (period != 0) bars = MakePeriodBars(bars, static_cast<uint8_t>(period), 1, false, 0);
  const int n = static_cast<int>(bars.size());
  // The date window applies to daily bars only; other periods get -1 at both ends, which the tests
  // below take as no limit.
  const int32_t begin = period == 0 ? BeginDate() : -1, end = period == 0 ? EndDate() : -1;
  int32_t first = 0;
  if (begin > 0) (void)FindDayByDate(bars, begin, first);
  if (first >= n) return;
  int32_t last = n - 1;
  if (end >= 1) {
    (void)FindDayByDate(bars, end, last);
    last = std::min(last, n - 1);
  }
  if (last < first) return;
  // Starts ten bars earlier, for the calculation and the collector alike: 250 becomes 240, and 4
  // becomes 0.
  first = std::max(0, first - 10);
  collector.Reset(stock.code, &bars, first, last);
  const bool all_shown = std::all_of(table.begin(), table.end(), [](uint8_t v) { return v != 0; });
  // The library sees the very bars the outcomes are measured on.
  const int32_t type = kind == 1 ? 0 : 1;
  TSignalCalc_DYWQ calc(bars, type, 0, 0, false, 0);
  (void)calc.RunFull(type, bars, first, last, all_shown ? nullptr : &table, &collector, 0);
  // bars is local, so the results are handed over and the pointer dropped before the list is
  // destroyed.
  collector.Reset(0, nullptr, -1, -1);
}

bool TQaCalc_DYWQ_GLTJ::RunWorkers(int period, int kind, const TShowSignalBuffer& table,
                                   TQaCalc_DYWQ_WZZF::Shared& shared, TDywqStatProgress* progress) {
  // Threads draw indices from one counter, so each stock is taken once and a slow one does not
  // hold up the rest.
  std::atomic<size_t> next{0};
  const auto work = [&] {
    // Destroyed when the lambda returns, so its last hand-over is complete once the threads are
    // joined.
    TQaCalc_DYWQ_WZZF collector(shared);
    for (;;) {
      if (progress != nullptr && progress->stop.load()) return;
      const size_t i = next.fetch_add(1);
      if (i >= stocks_.size()) return;
      // A failing stock is logged and the worker goes on; an exception leaving a thread would end
      // the program. The stock still counts as done, so progress can reach the total.
      try {
        ComputeStock(stocks_[i], period, kind, table, collector);
      } catch (const std::exception& e) {
        GetDebugLog().Log("TQaCalcThread_DYWQ_WZZF DoExecute " + std::string(e.what()) + " " +
                          (kind == 1 ? "高点" : kind == 2 ? "低点" : "") + " " + stocks_[i].code_text);
      }
      if (progress != nullptr) progress->done.fetch_add(1);
    }
  };
  std::vector<std::thread> workers;
  workers.reserve(static_cast<size_t>(ThreadCount()));
  for (int i = 0; i < ThreadCount(); ++i) workers.emplace_back(work);
  for (std::thread& t : workers) t.join();
  return progress == nullptr || !progress->stop.load();
}

namespace {

std::string MergeFileName(int kind, int span) {
  return ProgramPath("Temp/DYWQ_WZZF_" + std::string(kind == 1 ? "GD" : kind == 2 ? "DD" : "N") + "_DAY_" +
                     std::to_string(span) + ".dat");
}

// The earlier runs' outcomes of the span with this run's laid over them
// (one record per code, date and level), written back and returned in that
// order.
bool MergeWithHistory(int kind, int span, std::vector<RDataRecord_DYWQ_WZZF>& outcomes) {
  const std::string path = MergeFileName(kind, span);
  std::map<std::tuple<int32_t, int32_t, int32_t>, RDataRecord_DYWQ_WZZF> merged;
  std::string bytes;
  if (FileExists(path) && ReadWholeFile(path, bytes)) {
    // A size that is no multiple of the record size discards the whole content; the file is then
    // replaced below with this run's outcomes alone.
    if (bytes.size() % kWzzfRecordSize != 0) {
      WriteLog("TQaCalc_DYWQ_GLTJ.CalcData_WZZF出现错误：" + path + " is no whole number of records; ignored");
      bytes.clear();
    }
    std::string_view in(bytes);
    RDataRecord_DYWQ_WZZF r;
    while (DecodeWzzf(in, r)) merged[{r.code, r.date, r.level}] = r;
  }
  // Laid in after the file's records, so this run wins where code, date and level are the same.
  for (const RDataRecord_DYWQ_WZZF& r : outcomes) merged[{r.code, r.date, r.level}] = r;
  outcomes.clear();
  std::string out;
  for (const auto& [key, r] : merged) {
    outcomes.push_back(r);
    EncodeWzzf(r, out);
  }
  std::string error;
  if (!ReplaceFileChecked(path, AsBytes(out), error)) {
    WriteLog("TQaCalc_DYWQ_GLTJ.CalcData_WZZF出现错误：" + path + ": " + error);
    return false;
  }
  return true;
}

}  // namespace

bool TQaCalc_DYWQ_GLTJ_Base::CalcData_WZZF(int period, int kind, bool merge, const TShowSignalBuffer& table,
                                      TQaCalc_DYWQ_WZZF::Shared& shared, TDywqStatProgress* progress) {
  if (kind == 0 || shared.spans.empty()) return false;
  try {
    shared.positions.clear();
    // Sized to the spans before the workers start, because Flush fills existing lists and adds
    // none.
    shared.outcomes.assign(shared.spans.size(), {});
    shared.tallies.assign(shared.count_kind != 0 ? shared.spans.size() : 0, {});
    if (progress != nullptr) {
      progress->kind = kind;
      progress->done = 0;
      progress->total = static_cast<int>(stocks_.size());
    }
    if (!RunWorkers(period, kind, table, shared, progress)) return false;
    if (shared.count_kind != 0) return !shared.tallies[0].empty();
    // Skipped when the first span has no outcomes, so a run that finds nothing leaves the earlier
    // files as they are.
    if (merge && period == 0 && !shared.outcomes[0].empty()) {
      for (size_t i = 0; i < shared.spans.size(); ++i) {
        if (!MergeWithHistory(kind, shared.spans[i], shared.outcomes[i])) return false;
      }
    }
    return !shared.outcomes[0].empty();
  } catch (const std::exception& e) {
    WriteLog(std::string("TQaCalc_DYWQ_GLTJ.CalcData_WZZF出现错误：") + e.what());
    return false;
  }
}

// Fills the low and then the high list. If one kind fails or ends without records the call returns
// false, and the pair may be partly filled.
bool TQaCalc_DYWQ_GLTJ_Base::CalcTables(TItemList_DYWQ_GLTJ& pair, TDywqStatProgress* progress, int period) {
  pair.ClearAll();
  const RSignalRecord_DYWQ_GLTJ_N templ = StatTemplateRecord();
  TShowSignalBuffer table;
  FillSignalBuffer(table, 1);
  // Only a run merged with the earlier runs' outcome files needs the lists
  // of outcomes; any other run counts in the workers.
  const bool merge = IsSingleDate() && period == 0;
  for (int kind : {kDywqStatKindLow, kDywqStatKindHigh}) {
    TQaCalc_DYWQ_WZZF::Shared shared;
    shared.spans.assign(kStatDaySpans.begin(), kStatDaySpans.end());
    shared.count_kind = merge ? 0 : kind;
    if (!CalcData_WZZF(period, kind, merge, table, shared, progress)) return false;
    TDataList_DYWQ_GLTJ_N& target = *pair.FindByKind(kind);
    std::vector<RDataRecord_DYWQ_ZDJS_TJ> last_counts;
    for (size_t i = 0; i < kStatDaySpans.size(); ++i) {
      std::vector<RDataRecord_DYWQ_ZDJS_TJ> counts =
          merge ? CountStatSpan(kind, shared.outcomes[i], kStatThresholds[i], kStatProfitBins[i])
                : FinishStatTally(kind, shared.tallies[i]);
      // Skipped before last_counts is replaced, so the reliability below comes from the last span
      // that had signals.
      if (counts.empty()) continue;
      for (const RDataRecord_DYWQ_ZDJS_TJ& c : counts) {
        RSignalRecord_DYWQ_GLTJ_N* rec = target.FindData(c.level, templ);
        if (rec != nullptr) FillStatSpan(kind, c, rec->Rows[i], kStatProfitBins[i]);
      }
      last_counts = std::move(counts);
    }
    for (const RDataRecord_DYWQ_ZDJS_TJ& c : last_counts) {
      if (RSignalRecord_DYWQ_GLTJ_N* rec = target.FindData(c.level, templ)) {
        rec->Reliability = StatReliability(c.occurrences);
      }
    }
    if (target.Count() == 0) return false;
  }
  return true;
}

namespace {

// The statistics files of one run are replaced as one set: a reader never
// meets the new high table beside the old low table.
bool WriteAllOrNone(const std::vector<TFileSetMember>& files) {
  std::string error;
  if (ReplaceFileSet(files, error)) return true;
  WriteLog("CalcData出现错误：" + error);
  return false;
}

}  // namespace

// Calculates both lists and writes what flags ask for: 2 the data files, 4 the .xls tables, 6 all
// four files as one set. With neither bit it returns before calculating.
bool TQaCalc_DYWQ_GLTJ::CalcStatistics(std::string_view key_text, int flags, const std::string& low_file,
                                       const std::string& high_file, TDywqStatProgress* progress) {
  if ((flags & 6) == 0) return false;
  // Held to the end, so runs on one object follow each other and stocks_ does not change under the
  // workers.
  std::unique_lock run(run_);
  try {
    if (stocks_.empty()) PrepareStocks();
    TItemList_DYWQ_GLTJ pair;
    const bool ok = CalcTables(pair, progress);
    if (!ok) return false;
    const std::string key(key_text);
    const TDataList_DYWQ_GLTJ_N& high = *pair.FindByKind(kDywqStatKindHigh);
    const TDataList_DYWQ_GLTJ_N& low = *pair.FindByKind(kDywqStatKindLow);
    const std::string high_name = Trim(high_file).empty() ? high.FileName() : high_file;
    const std::string low_name = Trim(low_file).empty() ? low.FileName() : low_file;
    // The writers capture the lists and the key by reference, so they must have run before this
    // function returns.
    std::vector<TFileSetMember> files;
    if ((flags & 2) != 0) {
      files.emplace_back(high_name, [&](const std::string& f) { return high.SaveData(f, key); });
      files.emplace_back(low_name, [&](const std::string& f) { return low.SaveData(f, key); });
    }
    if ((flags & 4) != 0) {
      files.emplace_back(ChangeFileExt(high_name, ".xls"), [&](const std::string& f) { return high.SaveData_Excel(f); });
      files.emplace_back(ChangeFileExt(low_name, ".xls"), [&](const std::string& f) { return low.SaveData_Excel(f); });
    }
    return WriteAllOrNone(files);
  } catch (const std::exception& e) {
    WriteLog(std::string("CalcData出现错误：") + e.what());
    return false;
  }
}

// Gives the date of the last daily bar. The second code is tried only when the manager does not
// know the first; a known stock without bars gives -1.
int32_t TQaCalc_DYWQ_GLTJ::ReferenceDate() {
  for (int32_t code : {490001, 399001}) {
    const TStock* s = GetStockManager().FindStockByIntCode(code);
    if (s == nullptr) continue;
    // A copy: the manager's stock keeps its history.
    TDayList days;
    TStock copy(s->CodeText(), s->MarketGroup());
    {
      std::lock_guard lock(GlobalDataLock());
      (void)copy.LoadData(day_kind::kRx);
    }
    if (copy.DayList().empty()) return -1;
    return copy.DayList().back()->key_date;
  }
  return -1;
}

// Copies the records that meet condition, whose fields have a special meaning here: RiskLevel 0
// switches a span off, and RiseProbability is a minimum in percent. target is cleared first, so it
// must not be the same list as source.
bool TQaCalc_DYWQ_GLTJ::SelectRecords(int kind, const TDataList_DYWQ_GLTJ_N& source,
                                      const RSignalRecord_DYWQ_GLTJ_N& condition, TDataList_DYWQ_GLTJ_N& target) {
  target.Clear();
  if (kind == 0 || source.Count() == 0) return false;
  const RSignalRecord_DYWQ_GLTJ_N& first = source.Items(0);
  if (condition.Rows.size() != first.Rows.size()) return false;
  for (size_t i = 0; i < condition.Rows.size(); ++i) {
    if (condition.Rows[i].Cells.size() != first.Rows[i].Cells.size()) return false;
  }
  for (int r = 0; r < source.Count(); ++r) {
    const RSignalRecord_DYWQ_GLTJ_N& rec = source.Items(r);
    // The shape was compared with the first record only, so rows and cells are checked for each
    // record before they are indexed.
    bool match = rec.Reliability >= condition.Reliability && rec.Rows.size() == condition.Rows.size();
    for (size_t i = 0; match && i < condition.Rows.size(); ++i) {
      const RSignalRecord_DYWQ_GLTJ_1& want = condition.Rows[i];
      if (want.RiskLevel == 0) continue;  // the span is not enabled
      if (rec.Rows[i].Cells.size() != want.Cells.size()) {
        match = false;
        break;
      }
      for (size_t j = 0; match && j < want.Cells.size(); ++j) {
        const int32_t minimum = want.Cells[j].RiseProbability;
        const RSignalRecord_DYWQ_GLTJ_Cell& have = rec.Rows[i].Cells[j];
        // High points are judged by the fall. A minimum of 60 accepts 605 per mille (60.5) and
        // rejects 599 (59.9); a minimum of 0 sets no condition.
        const int32_t value = kind == kDywqStatKindHigh ? have.FallProbability : have.RiseProbability;
        if (minimum != 0 && !(minimum <= value / 10.0)) match = false;
      }
    }
    if (match) target.Put(rec);
  }
  return target.Count() > 0;
}

// ---- the one-span analysis --------------------------------------------------------------------

bool SaveOutcomeTable(const std::string& file, const std::vector<RDataRecord_DYWQ_WZZF>& outcomes) {
  if (Trim(file).empty() || outcomes.empty()) return false;
  std::vector<std::string> lines;
  lines.reserve(outcomes.size() + 1);
  lines.push_back("级别\t代码\t日期\t最大涨幅\t最小涨幅\t收盘价最大涨幅\t收盘价最小涨幅\t收盘价最后涨幅");
  for (const RDataRecord_DYWQ_WZZF& o : outcomes) {
    std::string line = std::to_string(o.level) + '\t' + std::to_string(o.code) + '\t' + std::to_string(o.date);
    // The values follow StatOutcome's order, as the headings do, and become percentages: 0.0532 is
    // written as 5.32.
    for (double v : o.rise) line += '\t' + conv::FormatFixed(v * 100, 2);
    lines.push_back(std::move(line));
  }
  if (!WriteTextLines(file, lines)) {
    WriteLog("TDataList_DYWQ_WZZF.SaveData_Excel出现错误：" + file + " cannot be written");
    return false;
  }
  return true;
}

bool SaveCountTable(const std::string& file, int kind, const std::vector<RDataRecord_DYWQ_ZDJS_TJ>& counts) {
  if (kind == 0 || Trim(file).empty() || counts.empty()) return false;
  std::string header = "级别";
  const bool low = kind != 1;
  // The headings are fixed, while the rows write one column per mark, so a change to the range
  // bounds has to be repeated here.
  const std::array<std::pair<int, int>, 3> pairs = {{{0, 2}, {2, 5}, {5, 8}}};
  for (const auto& [a, b] : pairs) {
    header += low ? "\t涨(" + std::to_string(a) + "%~" + std::to_string(b) + "%)"
                  : "\t跌(" + std::to_string(-a) + "%~" + std::to_string(-b) + "%)";
  }
  header += low ? "\t涨(8%~)\t涨幅总数\t涨幅比例" : "\t跌(8%~)\t跌幅总数\t跌幅比例";
  header += "\t涨幅总数_收盘\t跌幅总数_收盘\t级别出现次数";
  std::vector<std::string> lines{header};
  for (const RDataRecord_DYWQ_ZDJS_TJ& c : counts) {
    std::string line = std::to_string(c.level);
    for (int32_t m : low ? c.rise_marks : c.fall_marks) line += '\t' + std::to_string(m);
    line += '\t' + std::to_string(c.marked_total) + '\t' + conv::FormatFixed(c.ratio * 100, 2) + '\t' +
            std::to_string(c.close_rise) + '\t' + std::to_string(c.close_fall) + '\t' + std::to_string(c.occurrences);
    lines.push_back(std::move(line));
  }
  if (!WriteTextLines(file, lines)) {
    WriteLog("TDataList_DYWQ_ZDJS_TJ.SaveData_Excel出现错误：" + file + " cannot be written");
    return false;
  }
  return true;
}

bool TQaCalc_DYWQ_GLTJ::CalcData(int kind, int period, int day_span, const std::vector<bool>& signals,
                                 std::string_view file_stem) {
  const std::string up = ProgramPath(std::string(kind == 1 ? "HighSignalUpPercent" : "LowSignalUpPercent") +
                                     std::to_string(day_span) + ".xls");
  const std::string stem = ProgramPath(file_stem);
  const std::string level_file = stem + "_Level.xls", percent_file = stem + "_Percent.xls";
  bool ok = false;
  try {
    std::unique_lock run(run_);
    PrepareStocks();
    TShowSignalBuffer table;
    for (size_t c = 0; c < table.size(); ++c) table[c] = c < signals.size() && signals[c] ? 1 : 0;  // code c + 1
    TQaCalc_DYWQ_WZZF::Shared shared;
    shared.spans = {day_span > 0 ? day_span : 3};
    if (CalcData_WZZF(period, kind, false, table, shared, nullptr)) {
      std::vector<RDataRecord_DYWQ_WZZF>& outcomes = shared.outcomes[0];
      // a and b are swapped for rise[0], which puts the highest rise first; code, date and level
      // break ties in ascending order. Workers deliver stocks in varying order, so the tie-break
      // keeps the file the same from run to run.
      std::sort(outcomes.begin(), outcomes.end(), [](const RDataRecord_DYWQ_WZZF& a, const RDataRecord_DYWQ_WZZF& b) {
        return std::tie(b.rise[0], a.code, a.date, a.level) < std::tie(a.rise[0], b.code, b.date, b.level);
      });
      if (SaveOutcomeTable(up, outcomes)) {
        // The threshold and the profit bins affect only counters that SaveCountTable does not
        // write.
        std::vector<RDataRecord_DYWQ_ZDJS_TJ> counts = CountStatSpan(kind, outcomes, 100, kStatProfitBins[0]);
        ok = SaveCountTable(level_file, kind, counts);
        // The level file has to be written before this sort. Levels with equal ratios keep their
        // order from that file.
        std::stable_sort(counts.begin(), counts.end(),
                         [](const auto& a, const auto& b) { return a.ratio > b.ratio; });
        ok = ok && SaveCountTable(percent_file, kind, counts);
      }
    }
  } catch (const std::exception& e) {
    WriteLog(std::string("CalcData出现错误：") + e.what());
    ok = false;
  }
  if (!ok) {
    // Removed as a group, also when the run found no outcomes, so that tables of an earlier run do
    // not remain beside a failed one.
    for (const std::string& f : {up, level_file, percent_file}) (void)DeleteFileAt(f);
  }
  return ok;
}

// ---- installation --------------------------------------------------------------------------------

void InstallDywqStatistics() {
  // Ties import and saving of the statistics lists to the DYWQ file functions and adds the
  // calculator, then moves the whole into the installed subsystem.
  TSignalSubsystem subsystem;
  subsystem.StatCodec.Import = [](TDataList_DYWQ_GLTJ_N& list, std::string_view image) {
    return ImportDywqStatImage(list, image);
  };
  subsystem.StatCodec.Save = [](const TDataList_DYWQ_GLTJ_N& list, const std::string& file, std::string_view key) {
    return SaveDywqStatFile(list, file, key);
  };
  subsystem.StatCalc = std::make_unique<TQaCalc_DYWQ_GLTJ>();
  InstallSignalSubsystem(std::move(subsystem));
}

}  // namespace qa::signals
