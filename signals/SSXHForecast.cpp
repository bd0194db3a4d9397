/*
 * Works out on a worker thread which longer periods agree with each signal of a minute chart, and
 * brings the masks back to the GUI thread. StartForecast parks a parameter snapshot in a Job
 * shared with the queued item, and the item compares it with its previous run to see how much must
 * be redone. The result is posted back and PublishFromWorker takes it in only if the pane still
 * shows matching data. The Job's mutex guards the flags and the pending snapshot, while the
 * calculator is used by the item alone, without the lock.
 */
#include "signals/SSXHForecast.h"

#include <algorithm>

#include "core/DayList.h"
#include "core/Log.h"
#include "core/Period.h"
#include "core/ThreadManager.h"
#include "platform/Loop.h"

namespace qa {

// ---- result list ------------------------------------------------------------------------

bool TDataList_SSXH_DZQ::Find(int32_t date, int32_t time, int32_t& index) const {
  auto it = std::lower_bound(items_.begin(), items_.end(), std::pair{date, time},
                             [](const RDataRecords_SSXH_DZQ& r, const std::pair<int32_t, int32_t>& key) {
                               return r.date != key.first ? r.date < key.first : r.time < key.second;
                             });
  index = static_cast<int32_t>(it - items_.begin());
  return it != items_.end() && it->date == date && it->time == time;
}

void TDataList_SSXH_DZQ::InsertOrReplace(int32_t date, int32_t time, uint16_t mask) {
  int32_t at = 0;
  if (Find(date, time, at)) {
    items_[static_cast<size_t>(at)].mask = mask;
    return;
  }
  // Inserting at the index Find returned keeps the list sorted, which its bisection relies on.
  items_.insert(items_.begin() + at, RDataRecords_SSXH_DZQ{date, time, mask, 0});
}

uint16_t TDataList_SSXH_DZQ::Mask(int32_t date, int32_t time) const {
  int32_t at = 0;
  return Find(date, time, at) ? items_[static_cast<size_t>(at)].mask : 0;
}

// ---- parameters and their comparison ---------------------------------------------------------

void TCalcParam_SSXH_DZQ::CopyFrom(const TCalcParam_SSXH_DZQ& o, bool with_lists) {
  Code = o.Code;
  Period = o.Period;
  AdjustMode = o.AdjustMode;
  Params = o.Params;
  Kinds = o.Kinds;
  Records = o.Records;
  if (with_lists) CopyPeriodBarLists(o.Lists, Lists);
}

namespace {

// 0, 1 or 2 for one period's lists.
int CompareLists(const TDayList* s, const TDayList* f) {
  const bool s_none = s == nullptr, f_none = f == nullptr;
  const size_t sn = s_none ? 0 : s->size(), fn = f_none ? 0 : f->size();
  if (sn == 0 && fn == 0) return 1;
  // A missing list against one with bars counts as changed, whereas an empty but present stored
  // list that gains its first bar counts as grown.
  if (s_none || f_none) return 0;
  if (fn < sn || fn > sn + 1) return 0;
  if (sn == 0) return 2;
  if (!SameDayRecord(*s, *f, 0)) return 0;
  // Only the first and the next-to-last stored bars are compared, so changes to the last bar go
  // unnoticed here. With 40 stored bars, indexes 0 and 38 are checked, and the fresh list must
  // have 40 or 41.
  if (sn >= 2 && !SameDayRecord(*s, *f, static_cast<int32_t>(sn - 2))) return 0;
  return fn == sn ? 1 : 2;
}

}  // namespace

int Compare(const TCalcParam_SSXH_DZQ& stored, const TCalcParam_SSXH_DZQ& fresh, bool with_lists) {
  if (stored.Code != fresh.Code || stored.Period != fresh.Period || stored.AdjustMode != fresh.AdjustMode ||
      stored.Params != fresh.Params) {
    return 0;
  }
  bool grown = false;
  const size_t l = std::min(stored.Kinds.size(), fresh.Kinds.size());
  if (l == 0) return 0;
  if (!std::equal(stored.Kinds.begin(), stored.Kinds.begin() + static_cast<ptrdiff_t>(l), fresh.Kinds.begin())) return 0;
  auto signals_after = [l](const TSignalTypes_SSXH& k) {
    return std::count_if(k.begin() + static_cast<ptrdiff_t>(l), k.end(), [](TSignalType_SSXH v) { return v != stmNONE; });
  };
  if (signals_after(stored.Kinds) != 0) return 0;
  const auto added = signals_after(fresh.Kinds);
  // Growth is redone with kForecastLast, which covers one signal, so two new signals must count as
  // a change. Stored 100 kinds against fresh 102 gives 2 with one signal among the new bars, and 0
  // with two.
  if (added > 1) return 0;
  grown = added == 1;
  // Records: dates and times of the first l, the last of them excepted.
  const size_t checked = l > 1 ? l - 1 : l;
  if (stored.Records.size() < checked || fresh.Records.size() < checked) return 0;
  for (size_t i = 0; i < checked; ++i) {
    const int32_t sd = stored.Records[i].date, st = stored.Records[i].time;
    const int32_t fd = fresh.Records[i].date, ft = fresh.Records[i].time;
    if (sd != fd || st != ft) return 0;
  }
  if (with_lists) {
    for (size_t p = 0; p < stored.Lists.size(); ++p) {
      const int r = CompareLists(stored.Lists[p].get(), fresh.Lists[p].get());
      if (r == 0) return 0;
      grown = grown || r == 2;
    }
  }
  return grown ? 2 : 1;
}

std::vector<uint8_t> LongerMinutePeriods(uint8_t period) {
  constexpr int kLastPosition = 5;  // 60 minutes
  std::vector<uint8_t> out;
  const int at = MinutePeriodIndex(period);
  if (at < 0) return out;
  for (int i = at + 1; i <= kLastPosition; ++i) out.push_back(kMinutePeriodOrder[i]);
  return out;
}

int32_t FindBarByDateTime(const TDayList& bars, int32_t date, int32_t time) {
  // The first bar of the date by bisection, then forward within the date.
  auto it = std::lower_bound(bars.begin(), bars.end(), date,
                             [](const std::unique_ptr<RDataRecord_STK_DAY>& d, int32_t v) { return DayRecordDate(*d) < v; });
  for (; it != bars.end() && DayRecordDate(**it) == date; ++it) {
    // Bars have to be in ascending order. Among bars timed 1000 and 1030, a time of 1010 finds the
    // 1030 bar and 1040 finds none. A bar with time 0 matches any time of its date.
    if ((*it)->time == 0 || (*it)->time >= time) return static_cast<int32_t>(it - bars.begin());
  }
  return -1;
}

// ---- the calculation --------------------------------------------------------------------------

uint16_t TCalc_SSXH_DZQ::MaskOf(TSignalType_SSXH kind, int32_t date, int32_t time) const {
  const SSXHMode assumed = kind == stmFANG ? kSSXHAssumeRed : kSSXHAssumeGreen;
  uint16_t mask = 0;
  TSignalTypes_SSXH kinds;
  TOutputList work;
  auto agrees = [&](const TDayList* list) {
    if (list == nullptr) return false;
    const int32_t at = FindBarByDateTime(*list, date, time);
    if (at < 0) return false;
    // Passing at + 1 as the count ends the calculation at the bar that holds the signal's moment,
    // so later bars have no influence and the assumed colour applies to that bar.
    if (!CalcSSXHTypesOfFirst(kSSXHDifTest, *list, at + 1, Param.Params, assumed, kinds, work)) return false;
    return kinds[static_cast<size_t>(at)] == kind;
  };
  for (uint8_t p : LongerMinutePeriods(Param.Period)) {
    // The first period that disagrees, or has no list or no such bar, ends the run. On a 5-minute
    // chart where 10 and 15 agree but 30 does not, 60 is not asked.
    if (!agrees(Param.Lists[p].get())) break;
    mask |= static_cast<uint16_t>(1u << p);
  }
  // The day period is judged on its own, even when the minute run broke off early.
  if (agrees(Param.Lists[kPeriodDay].get())) mask |= 1u;
  return mask;
}

void TCalc_SSXH_DZQ::Run() {
  const size_t n = Param.Kinds.size();
  if (n == 0 || n != Param.Records.size() || !IsMinutePeriod(Param.Period)) {
    Results.Clear();
    return;
  }
  if (Param.WorkMode == kForecastNothing) return;
  size_t from = 0;
  if (Param.WorkMode == kForecastAll) {
    Results.Clear();
  } else {
    from = n;
    // Searches backwards for the last signal. If there is none, from stays n and the loop below
    // does nothing, leaving the earlier results in place.
    for (size_t i = n; i-- > 0;) {
      if (Param.Kinds[i] != stmNONE) {
        from = i;
        break;
      }
    }
  }
  for (size_t i = from; i < n; ++i) {
    const TSignalType_SSXH k = Param.Kinds[i];
    if (k != stmFANG && k != stmYUAN) continue;
    const int32_t date = Param.Records[i].date, time = Param.Records[i].time;
    Results.InsertOrReplace(date, time, MaskOf(k, date, time));
  }
}

// ---- the work item and the cancel token -------------------------------------------------------------

struct TSignalCalc_SSXH_DZQYC::Job {
  // Guards the three flags, pending and owner. The item holds the Job through a shared pointer, so
  // the mutex outlives the pane if necessary.
  std::mutex mu;
  std::condition_variable idle;
  bool cancelled = false;  // the pane is gone
  bool queued = false;     // an item waits in the queue
  bool running = false;    // the calculation step runs
  std::unique_ptr<TCalcParam_SSXH_DZQ> pending;  // prepared on the GUI thread
  TCalc_SSXH_DZQ calc;                            // the item's own calculator (worker only)
  TSignalCalc_SSXH_DZQYC* owner = nullptr;        // GUI thread only, while not cancelled
};

namespace {

// The queued item: it holds the job, never the pane.
class TCalcItem_SSXH_DZQ final : public TThreadItem {
 public:
  explicit TCalcItem_SSXH_DZQ(std::shared_ptr<TSignalCalc_SSXH_DZQYC::Job> job) : job_(std::move(job)) {}
  bool FreeAfterRun() const override { return true; }
  bool IsEqual(const TThreadItem& other) const override {
    auto* o = dynamic_cast<const TCalcItem_SSXH_DZQ*>(&other);
    return o != nullptr && o->job_ == job_;
  }
  void Run() override;

 private:
  std::shared_ptr<TSignalCalc_SSXH_DZQYC::Job> job_;
};

void TCalcItem_SSXH_DZQ::Run() {
  auto& job = *job_;
  std::unique_ptr<TCalcParam_SSXH_DZQ> fresh;
  {
    std::lock_guard<std::mutex> lock(job.mu);
    // Cleared before the calculation, so a StartForecast that comes during it queues a new item
    // instead of relying on this one.
    job.queued = false;
    if (job.cancelled || !job.pending) return;
    fresh = std::move(job.pending);
    job.running = true;
  }
  auto results = std::make_shared<std::pair<TCalcParam_SSXH_DZQ, TDataList_SSXH_DZQ>>();
  try {
    // calc.Param still holds the previous run. On the first run its Kinds are empty, Compare gives
    // 0 and every signal is calculated.
    const int mode = Compare(job.calc.Param, *fresh, true);
    if (mode != 1) job.calc.Param.CopyFrom(*fresh, true);
    job.calc.Param.WorkMode = static_cast<uint8_t>(mode == 1 ? kForecastNothing : mode == 2 ? kForecastLast : kForecastAll);
    job.calc.Run();
    results->first.CopyFrom(job.calc.Param, false);
    results->second = job.calc.Results;
  } catch (const std::exception& e) {
    // If the calculation step threw, results->first is still empty; it is posted all the same, and
    // PublishFromWorker drops it because Compare gives 0 for empty Kinds.
    WriteLog(std::string("TCalcItem_SSXH_DZQ.Run出现错误：") + e.what());
  }
  std::lock_guard<std::mutex> lock(job.mu);
  job.running = false;
  if (!job.cancelled) {
    // Publish on the GUI thread; the token is checked there again.
    std::shared_ptr<TSignalCalc_SSXH_DZQYC::Job> keep = job_;
    (void)PostThreadTask([keep, results] {
      TSignalCalc_SSXH_DZQYC* owner = nullptr;
      {
        std::lock_guard<std::mutex> guard(keep->mu);
        if (keep->cancelled) return;
        owner = keep->owner;
      }
      // Used after the lock is released: the owner is destroyed on this same GUI thread, so it
      // cannot vanish in between.
      if (owner != nullptr) owner->PublishFromWorker(results->first, results->second);
    });
  }
  job.idle.notify_all();
}

}  // namespace

TSignalCalc_SSXH_DZQYC::TSignalCalc_SSXH_DZQYC(PrepareFn prepare, StateFn state, ShownFn shown)
    : prepare_(std::move(prepare)), state_(std::move(state)), shown_fn_(std::move(shown)),
      job_(std::make_shared<Job>()) {
  job_->owner = this;
}

TSignalCalc_SSXH_DZQYC::~TSignalCalc_SSXH_DZQYC() {
  std::unique_lock<std::mutex> lock(job_->mu);
  job_->cancelled = true;
  job_->owner = nullptr;
  job_->pending.reset();
  // Only the calculation step is waited for: it never waits for this thread.
  job_->idle.wait(lock, [this] { return !job_->running; });
}

void TSignalCalc_SSXH_DZQYC::StartForecast(int32_t adjust_mode) {
  adjust_mode_ = adjust_mode;
  TCalcParam_SSXH_DZQ state;
  if (state_) state_(state);
  if (state.Kinds.empty() || state.Kinds.size() != state.Records.size()) {
    shown_.Results.Clear();
    return;
  }
  if (!shown_.Results.Empty() && Compare(state, shown_.Param, false) == 0) shown_.Results.Clear();
  auto fresh = std::make_unique<TCalcParam_SSXH_DZQ>();
  if (!prepare_ || !prepare_(*fresh)) return;
  TThreadEx_XM* worker = GetThreadManager().GetThread(0);
  if (worker == nullptr) return;
  std::lock_guard<std::mutex> lock(job_->mu);
  job_->pending = std::move(fresh);
  if (job_->queued) return;  // the queued item takes the newest parameters
  auto item = std::make_unique<TCalcItem_SSXH_DZQ>(job_);
  // The lock is held across AddItem, so the item cannot clear queued before it is set here.
  // Otherwise a fast worker could leave queued true with nothing waiting, and no later forecast
  // would be queued.
  job_->queued = worker->AddItem(item.get(), true);
  // The item is given up only when the worker accepted it; otherwise the unique_ptr frees it.
  if (job_->queued) (void)item.release();
}

void TSignalCalc_SSXH_DZQYC::PublishFromWorker(const TCalcParam_SSXH_DZQ& params,
                                               const TDataList_SSXH_DZQ& results) {
  TCalcParam_SSXH_DZQ state;
  if (state_) state_(state);
  // The pane may have changed while the item ran. A state that is equal or grown by one still
  // accepts the result.
  if (Compare(state, params, false) == 0) return;
  shown_.Param.CopyFrom(params, false);
  shown_.Results = results;
  bool queued = false;
  {
    std::lock_guard<std::mutex> lock(job_->mu);
    queued = job_->queued;
  }
  if (!queued && shown_fn_) shown_fn_();
}

}  // namespace qa
