/*
 * Decides when chart panes request data and reload, and where their splitters go. The scheduler
 * gathers request modes as bits and runs them at once or together on a timer; the delayed refresh
 * folds many kicks into one reload. The position functions prefer saved splitters and otherwise
 * compute new ones.
 */
#include "views/KlinePanelSchedule.h"

#include <algorithm>
#include <utility>

#include "platform/Clock.h"
#include "platform/Loop.h"

namespace qa {
namespace {

// Mode 2 runs before mode 1 whatever order they were scheduled in.
constexpr int kRunOrder[] = {0, 2, 1};

}  // namespace

TPaneRequestScheduler::TPaneRequestScheduler(RunModeFn run_mode)
    : run_mode_(std::move(run_mode)), timer_(std::make_unique<TTimer>()) {
  timer_->SetEnabled(false);
  timer_->SetInterval(kRequestMergeMs);
  timer_->SetOnTimer([this] { Run(); });
}

TPaneRequestScheduler::~TPaneRequestScheduler() = default;

void TPaneRequestScheduler::Schedule(int mode) {
  if (mode < 0 || mode > 2) return;
  pending_ |= 1u << mode;
  const int64_t now = TickCountMs();
  // The gap is measured from the previous Schedule call, not from the last run. A lone mode 1 runs
  // at once; a mode 2 right after it waits for the timer. A mode 0 takes everything pending along.
  const bool now_due = mode == 0 || Pending(0) || !scheduled_before_ || now - last_schedule_ms_ >= kRequestMergeMs;
  scheduled_before_ = true;
  last_schedule_ms_ = now;
  if (now_due) {
    Run();
  } else if (!timer_->Enabled()) {
    timer_->SetEnabled(true);
  }
}

void TPaneRequestScheduler::Run() {
  timer_->SetEnabled(false);
  const uint32_t modes = pending_;
  // Cleared before the callbacks, so a mode scheduled from inside one is kept for a later run.
  pending_ = 0;
  for (const int mode : kRunOrder) {
    if ((modes & (1u << mode)) != 0 && run_mode_) run_mode_(mode);
  }
}

bool RequestModeWanted(int mode, bool day_based, bool wants_more_bars) {
  switch (mode) {
    case 0:
      return true;
    case 1:
      return wants_more_bars;
    case 2:
      return day_based;
    default:
      return false;
  }
}

TDelayedRefresh::TDelayedRefresh(int64_t interval_ms, std::function<void()> reload)
    : reload_(std::move(reload)), timer_(std::make_unique<TTimer>()) {
  timer_->SetEnabled(false);
  timer_->SetInterval(interval_ms);
  timer_->SetOnTimer([this] {
    // Stopped first to make the timer one-shot; a Kick during the reload can then start a new
    // wait.
    timer_->SetEnabled(false);
    // A reload brings shown data up to date: the main window's menu and
    // button rules need not run again for it (pushes kick these reloads).
    if (MessageLoop* loop = MessageLoop::Current()) loop->NoteViewOnlyWork();
    if (reload_) reload_();
  });
}

TDelayedRefresh::~TDelayedRefresh() = default;

void TDelayedRefresh::Kick() {
  // Kicks made while disabled are lost, and SetEnabled(true) does not make up for them.
  if (enabled_ && !timer_->Enabled()) timer_->SetEnabled(true);
}

void TDelayedRefresh::SetEnabled(bool on) {
  enabled_ = on;
  if (!on) timer_->SetEnabled(false);
}

namespace {

// Needs at least two panes. Every pane must get half an even share: with 3 panes in 600 the least
// is 100, so {150, 300} fits and {80, 300} does not.
bool SavedPanePositionsFit(int panes, int height, std::span<const int> saved) {
  const int splitters = panes - 1;
  const int least = (height / panes) / 2;
  bool use_saved = static_cast<int>(saved.size()) >= splitters;
  for (int i = 0, prev = 0; use_saved && i < splitters; ++i) {
    if (saved[i] - prev < least) use_saved = false;
    prev = saved[i];
  }
  if (use_saved && height - saved[splitters - 1] < least) use_saved = false;
  return use_saved;
}

}  // namespace

std::vector<int> PanePositions(int panes, int height, std::span<const int> saved) {
  std::vector<int> out;
  if (panes < 2) return out;
  const int splitters = panes - 1;
  const bool use_saved = SavedPanePositionsFit(panes, height, saved);
  out.reserve(splitters);
  for (int i = 0; i < splitters; ++i) out.push_back(use_saved ? saved[i] : (height / panes) * (i + 1));
  return out;
}

std::vector<int> PanePositions(int panes, int height, std::span<const int> saved, std::span<const int> overheads) {
  if (panes < 2 || static_cast<int>(overheads.size()) < panes || SavedPanePositionsFit(panes, height, saved)) {
    return PanePositions(panes, height, saved);
  }
  int total = 0;
  for (int i = 0; i < panes; ++i) total += std::max(overheads[i], 0);
  // Each pane gets its overhead plus an equal share. For height 600 and overheads {30, 0, 30} the
  // share is 180 and the splitters are 210 and 390; the last pane takes any rounding remainder.
  const int share = (height - total) / panes;
  if (share <= 0) return PanePositions(panes, height, saved);
  std::vector<int> out;
  out.reserve(panes - 1);
  for (int i = 0, at = 0; i + 1 < panes; ++i) {
    at += std::max(overheads[i], 0) + share;
    out.push_back(at);
  }
  return out;
}

}  // namespace qa
