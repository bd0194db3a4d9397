// The computation-state tasks and their alarm. Kept apart from the caches:
// the settings records and the cache records are separate families.
#include <exception>
#include <string>
#include <vector>

#include "core/StockCode.h"
#include "core/TradeTime.h"
#include "core/Vocabulary.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/SystemSections.h"
#include "platform/Clock.h"
#include "platform/Conventions.h"
#include "platform/Text.h"
#include "quote/DataManager.h"
#include "quote/GlobalAccessors.h"
#include "core/HookCensus.h"

namespace qa {

using conv::TimeToHns;
using conv::Trunc;

namespace {

// Plain shared state without a lock. GetStatusTaskHooks hands out a reference to it, so replacing
// the hooks while a task runs would change them under that task.
TStatusTaskHooks g_hooks;

}  // namespace

void SetStatusTaskHooks(TStatusTaskHooks hooks) { g_hooks = std::move(hooks); }
const TStatusTaskHooks& GetStatusTaskHooks() { return g_hooks; }

bool StatusSwitchOn() { return GetSysConfig().GetJSZT().GetState(); }

// ---- tasks ----------------------------------------------------------------------------

void TTask_DS::Update(TDataSourceE* source) {
  // A timer source can report several ticks at once; another source counts as one tick per call.
  const auto* timer = dynamic_cast<const TDataSource_Timer*>(source);
  const int64_t before = counter_;
  counter_ += timer != nullptr ? timer->TicksElapsed() : 1;
  // The task runs when the counter enters a new period. With a period of 60, going from 58 to 63
  // changes the quotient from 0 to 1 and runs it. A jump over several periods still gives one run.
  if (counter_ / period_ != before / period_) {
    try {
      RunTask();
    } catch (...) {
      // The next period tries again.
    }
  }
  TDataSourceE::Update(source);
}

void TTask_JSZT::RunTask() {
  if (!StatusSwitchOn() || !IsTradingWindowNow()) return;
  const TStatusTaskHooks& hooks = GetStatusTaskHooks();
  // An unset hook means no request is made, and so does a connection that is down.
  if (hooks.is_connected && hooks.is_connected() && hooks.request_state) hooks.request_state();
}

void TTask_JSZT_BJ::RunTask() {
  if (!StatusSwitchOn() || !IsTradingWindowNow()) return;
  RunStatusAlarmCheck(GetSysConfig().GetJSZT(), GetStatusTaskHooks());
}

// An alarm is due when its time lies after the previous check and not after now, so it fires in
// one check of the day. Each due alarm sends at most one message, naming the state kinds that lag
// behind.
void RunStatusAlarmCheck(TConfigItem_JSZT& section, const TStatusTaskHooks& hooks) {
  const std::vector<RDataRecords_JSZT_BJ> items = section.GetItems();
  if (items.empty()) return;
  const TDateTime now = Now();
  TDateTime previous = section.GetCheckTime();
  // A check time from another day counts as none, so the first check of a day covers the alarms
  // from its start up to now.
  if (Trunc(previous) != Trunc(now)) previous = 0;
  // The destructor stores the check time on every way out, also when a hook throws, so the same
  // alarms are not due again. Its own exceptions stay inside, because one leaving during unwinding
  // would end the program.
  struct Stamp {
    TConfigItem_JSZT& section;
    TDateTime now;
    ~Stamp() {
      try {
        section.SetCheckTime(now);
      } catch (...) {
      }
    }
  } stamp{section, now};

  const int previous_hms = previous == 0 ? 0 : TimeToHns(previous);
  const int now_hms = TimeToHns(now);
  for (const RDataRecords_JSZT_BJ& alarm : items) {
    const int alarm_hms = TimeToHns(alarm.time - Trunc(alarm.time));
    // Times are compared as hhmmss numbers: 90000 is 09:00:00, and earlier alarms are skipped.
    if (alarm_hms < 90000 || alarm.minutes <= 0) continue;
    if (!(previous_hms < alarm_hms) || !(now_hms >= alarm_hms)) continue;
    const std::string_view numbers = Trim(alarm.text);
    if (numbers.empty()) continue;
    // The lag is in minutes, as the alarm item dialog asks for it.
    int seconds = SecondsOfDay(alarm_hms) - alarm.minutes * 60;
    if (seconds < 0) seconds = 0;
    // Back from seconds to hhmmss, the form the states are compared in. An alarm at 103000 with 5
    // minutes gives 37800 - 300 = 37500 seconds, so the threshold is 102500.
    const int32_t threshold = seconds / 3600 * 10000 + seconds % 3600 / 60 * 100 + seconds % 60;
    int first = 0;
    int last = kCalcStateKindCount - 1;
    // A kind outside the known range keeps the full range, so such an alarm checks every kind.
    if (alarm.kind >= 0 && alarm.kind < kCalcStateKindCount) first = last = alarm.kind;
    std::string names;
    for (int kind = first; kind <= last; ++kind) {
      int32_t status = 0;
      // A kind whose state cannot be read is left out, not reported as late.
      if (!hooks.state_of || !hooks.state_of(kind, status) || status >= threshold) continue;
      if (!names.empty()) names += ',';
      names += CalcStateKindName(kind);
    }
    if (!names.empty() && hooks.sms != nullptr) {
      hooks.sms->SendTelMessage(numbers, "计算异常:" + names);
    }
  }
}

}  // namespace qa

// The hook slots of this file (see core/HookCensus.h).
namespace qa {
namespace {
// The initializer does the registering, before start-up code sets the hooks. The lambdas therefore
// read g_hooks when they are called.
[[maybe_unused]] const bool kHookSlotsOfStatusTasks = RegisterHookSlots({
    {"StatusTaskHooks.is_connected", THookOwner::kStartUp, +[] { return static_cast<bool>(g_hooks.is_connected); }, ""},
    {"StatusTaskHooks.request_state", THookOwner::kStartUp, +[] { return static_cast<bool>(g_hooks.request_state); }, ""},
    // A seam: unset, the alarm task listens to the data manager's own cache.
    {"StatusTaskHooks.state_cache", THookOwner::kOverride, +[] { return static_cast<bool>(g_hooks.state_cache); }, ""},
    {"StatusTaskHooks.state_of", THookOwner::kStartUp, +[] { return static_cast<bool>(g_hooks.state_of); }, ""},
    {"StatusTaskHooks.sms", THookOwner::kStartUp, +[] { return static_cast<bool>(g_hooks.sms); }, ""},
});
}  // namespace
}  // namespace qa
