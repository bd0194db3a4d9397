/*
 * Delivers change notifications in two ways: a subject calls its own list of observers, while data
 * sources reach their listeners through one shared link table. Both call code that may detach,
 * relink or destroy objects in mid-run, so Notify keeps its position in cursors that Detach
 * corrects, and NotifyListeners stops once the table's change counter moves. The timer source
 * builds on the second way: each tick runs the listeners, then asks for their shortest wait and
 * may sleep that long. During a sleep an idle handler watches the loop's work count and
 * reschedules the timer when a change calls for it.
 */
#include "core/Observer.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string_view>
#include <typeinfo>

#include "core/Log.h"
#include "platform/Clock.h"
#include "platform/Loop.h"
#include "platform/QuietTimer.h"

namespace qa {

namespace {

// The name of a type without its namespaces and enclosing scopes
// ("qa::(anonymous namespace)::TGraph" -> "TGraph"); template arguments stay.
std::string ShortTypeName(const std::type_info& type) {
  int status = 0;
  // The returned buffer is malloc'd, so it is copied into name and released with std::free. When
  // demangling fails, the raw type name is used.
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : type.name();
  std::free(demangled);
  size_t start = 0;
  int depth = 0;
  // Only a "::" outside brackets moves start: "qa::TBox<qa::TItem>" gives "TBox<qa::TItem>",
  // because the inner one is met at depth 1.
  for (size_t i = 0; i + 1 < name.size(); ++i) {
    const char ch = name[i];
    if (ch == '<' || ch == '(') {
      ++depth;
    } else if (ch == '>' || ch == ')') {
      --depth;
    } else if (depth == 0 && ch == ':' && name[i + 1] == ':') {
      start = i + 2;
      ++i;
    }
  }
  return name.substr(start);
}

TDataSource_Manager* g_manager = nullptr;
// Owns the manager made by GetDataSourceManager; frees it at program end.
std::unique_ptr<TDataSource_Manager> g_owned_manager;

}  // namespace

// ---- TObserver --------------------------------------------------------------

TObserver::TObserver(TSubjectData* subject1, TSubjectData* subject2)
    : subject1_(subject1), subject2_(subject2) {
  // The same subject passed twice gets two entries, so one Notify updates this observer twice; the
  // destructor's two Detach calls remove both.
  if (subject1_) subject1_->Attach(this);
  if (subject2_) subject2_->Attach(this);
}

TObserver::~TObserver() {
  if (subject1_) subject1_->Detach(this);
  if (subject2_) subject2_->Detach(this);
}

void TObserver::Update() {
  if (on_update_) on_update_(this);
}

void TObserver::SetSubject(TSubjectData* subject) {
  // Setting the same subject again is not a no-op: the observer moves to the end of the
  // notification order.
  if (subject1_) subject1_->Detach(this);
  subject1_ = subject;
  if (subject1_) subject1_->Attach(this);
}

std::string TObserver::ClassName() const { return ShortTypeName(typeid(*this)); }

// ---- TSubjectData -----------------------------------------------------------

TSubjectData::~TSubjectData() {
  for (TObserver* observer : observers_) {
    if (observer->subject1_ == this) observer->subject1_ = nullptr;
    if (observer->subject2_ == this) observer->subject2_ = nullptr;
  }
}

void TSubjectData::Attach(TObserver* observer) {
  // The observer's own subject fields stay as they are, so its destructor does not undo a direct
  // call; such a caller must Detach the observer before it dies.
  if (observer) observers_.push_back(observer);
}

void TSubjectData::Detach(TObserver* observer) {
  for (size_t i = 0; i < observers_.size(); ++i) {
    if (observers_[i] != observer) continue;
    observers_.erase(observers_.begin() + static_cast<std::ptrdiff_t>(i));
    // Every running notification is corrected, nested ones included. With A, B, C attached and A
    // being updated, next is 1 and end is 3; if A detaches itself they become 0 and 2, so B
    // follows. If C goes instead, only end drops, to 2.
    for (Cursor* c = cursors_; c; c = c->outer) {
      if (i < c->next) --c->next;
      if (i < c->end) --c->end;
    }
    return;
  }
}

void TSubjectData::Changed() {
  if (active_) Notify();
}

void TSubjectData::SetActive(bool active) {
  active_ = active;
  if (active) Notify();
}

void TSubjectData::Notify() {
  // end is fixed at the start, which keeps observers attached during the run out of it. The cursor
  // lives on this stack frame, so Unlink must take it off the list on every exit, exceptions
  // included.
  Cursor cursor{0, observers_.size(), cursors_};
  cursors_ = &cursor;
  struct Unlink {
    TSubjectData* subject;
    Cursor* cursor;
    ~Unlink() { subject->cursors_ = cursor->outer; }
  } unlink{this, &cursor};

  while (cursor.next < cursor.end) {
    // next moves on before the call: Detach then sees the running observer as already passed and
    // pulls next back. Advancing afterwards would skip the one behind it.
    TObserver* observer = observers_[cursor.next++];
    try {
      observer->Update();
    } catch (const std::exception& e) {
      // The observer may have gone while failing; its class name is only
      // asked while it is still attached.
      std::string line;
      bool attached = false;
      // Compares addresses only, so a destroyed observer is never dereferenced here.
      for (TObserver* o : observers_) attached = attached || o == observer;
      line = attached ? observer->ClassName() : std::string("TObserver");
      line += "更新失败，错误信息：";
      line += e.what();
      WriteLog(line);
    }
  }
}

// ---- TDataSourceE -----------------------------------------------------------

TDataSourceE::~TDataSourceE() {
  // A source dying after the manager (program end) has no links left to drop.
  if (TDataSource_Manager* manager = DataSourceManagerIfAny()) {
    manager->RemoveLink(this, nullptr);
    manager->RemoveLink(nullptr, this);
  }
}

void TDataSourceE::Update(TDataSourceE* source) {
  if (on_update_) on_update_(source);
}

void TDataSourceE::AddSource(TDataSourceE* other) {
  GetDataSourceManager().AddLink(other, this);
}

void TDataSourceE::RemoveAsSource(TDataSourceE* listener) {
  if (TDataSource_Manager* manager = DataSourceManagerIfAny())
    manager->RemoveLink(this, listener);
}

void TDataSourceE::RemoveAsListener(TDataSourceE* source) {
  if (TDataSource_Manager* manager = DataSourceManagerIfAny())
    manager->RemoveLink(source, this);
}

void TDataSourceE::SetActive(bool active) {
  active_ = active;
  // Runs on every true, even if the flag was already set; Tick relies on this to reach the
  // listeners each time. Nothing of this object is used afterwards, as a listener may have
  // destroyed it.
  if (active) GetDataSourceManager().NotifyListeners(this);
}

// ---- TDataSource_Timer ------------------------------------------------------

TDataSource_Timer::TDataSource_Timer(int64_t interval_ms, MessageLoop* loop)
    : timer_(std::make_unique<TTimer>(loop)),
      loop_(loop != nullptr ? loop : MessageLoop::Current()),
      interval_ms_(interval_ms) {
  timer_->SetEnabled(false);
  timer_->SetInterval(interval_ms);
  timer_->SetOnTimer([this] {
    // A tick that ends a sleep puts the rhythm's interval back.
    if (timer_->Interval() != interval_ms_) timer_->SetInterval(interval_ms_);
    const int64_t now = GetClock().SteadyMs();
    const int64_t gap = last_tick_ms_ < 0 || interval_ms_ <= 0 ? 0 : now - last_tick_ms_;
    // The gap rounded to the nearest whole number of intervals, at least 1: at 1000 ms, a gap of
    // 3100 gives (3100 + 500) / 1000 = 3.
    elapsed_ = std::max<int64_t>(1, (gap + interval_ms_ / 2) / std::max<int64_t>(interval_ms_, 1));
    last_tick_ms_ = now;
    StopSleeping();
    bool alive = true;
    bool* was = alive_;
    alive_ = &alive;
    Tick();
    // This source is gone, so no member may be touched from here on.
    if (!alive) return;
    alive_ = was;
    elapsed_ = 1;
    // running_ is still true when this tick came from a nested loop and was dropped; the outer
    // tick then decides about sleeping. A listener may also have disabled the timer.
    if (!running_ && enabled_) Sleep(GetDataSourceManager().TicksToWait(this));
  });
  // Its listeners look whether something deferred is due and post what they
  // do: the tick alone runs no idle pass.
  SetTimerQuiet(*timer_, true);
}

TDataSource_Timer::~TDataSource_Timer() {
  if (alive_) *alive_ = false;
  StopSleeping();  // touches no loop: the loop may be gone before this source
  timer_.reset();
}

void TDataSource_Timer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  StopSleeping();
  if (timer_->Interval() != interval_ms_) timer_->SetInterval(interval_ms_);
  last_tick_ms_ = enabled ? GetClock().SteadyMs() : -1;
  timer_->SetEnabled(enabled);
}

// The wanted state, not timer_'s own: during a sleep until change the platform timer is off while
// this stays true.
bool TDataSource_Timer::Enabled() const { return enabled_; }

int64_t TDataSource_Timer::Interval() const { return interval_ms_; }

void TDataSource_Timer::SetInterval(int64_t ms) {
  if (ms == interval_ms_) return;
  interval_ms_ = ms;
  StopSleeping();
  timer_->SetInterval(ms);
  // A sleep until change may have switched the platform timer off, so the wanted state is applied
  // again.
  timer_->SetEnabled(enabled_);
  if (enabled_) last_tick_ms_ = GetClock().SteadyMs();
}

void TDataSource_Timer::StopSleeping() {
  sleeping_ = false;
  // The idle handler removes itself at its next run.
  if (sleep_token_) sleep_token_->timer = nullptr;
  sleep_token_.reset();
}

void TDataSource_Timer::Sleep(int64_t ticks) {
  // A wait of one tick needs no sleep, since the running rhythm already brings it. The loop and
  // interval checks also protect WakeOnChange, which uses both unchecked and acts only while
  // sleeping_ is set.
  if (ticks <= 1 || loop_ == nullptr || interval_ms_ <= 0) return;
  sleeping_ = true;
  slept_work_ = loop_->WorkCount();
  if (ticks == kUntilChange) {
    timer_->SetEnabled(false);
  } else {
    // The tick `ticks` intervals after the last one.
    const int64_t now = GetClock().SteadyMs();
    // Counted from the last tick, so time spent in listeners does not shift the rhythm: last tick
    // 10000, 5 ticks of 1000 and now 10020 give 4980, ending at 15000.
    timer_->SetInterval(std::max<int64_t>(1, last_tick_ms_ + ticks * interval_ms_ - now));
  }
  if (!sleep_token_) {
    sleep_token_ = std::make_shared<SleepToken>();
    sleep_token_->timer = this;
    sleep_token_->loop = loop_;
    // The handler holds its own share of the token, so it can still see a null timer after this
    // source has died.
    sleep_token_->id = loop_->AddIdleHandler([token = sleep_token_] {
      if (token->timer != nullptr) token->timer->WakeOnChange();
      if (token->timer == nullptr) token->loop->RemoveIdleHandler(token->id);
    });
  }
}

void TDataSource_Timer::WakeOnChange() {
  if (!sleeping_ || loop_->WorkCount() == slept_work_) return;
  // Remembered so that each change is examined once, not at every idle run.
  slept_work_ = loop_->WorkCount();
  // The listeners' waits after the change, counted from the last tick; a
  // wait already over ends at the next tick of the rhythm. Listeners that
  // only a change of their own can wake (a hidden grid), or none, leave the
  // timer asleep.
  const int64_t wait = GetDataSourceManager().TicksToWait(this);
  if (wait == kUntilChange) return;
  const int64_t now = GetClock().SteadyMs();
  // The division tests for overflow before multiplying; a wait too large to represent becomes
  // INT64_MAX.
  int64_t due = wait > (INT64_MAX - last_tick_ms_) / interval_ms_ ? INT64_MAX : last_tick_ms_ + wait * interval_ms_;
  // Moves an overdue time to the next tick of the rhythm: last tick 10000, interval 1000 and now
  // 12300 give 10000 + (2 + 1) * 1000 = 13000.
  if (due <= now) due = last_tick_ms_ + ((now - last_tick_ms_) / interval_ms_ + 1) * interval_ms_;
  if (timer_->Enabled() && timer_->Interval() == due - now) return;
  timer_->SetEnabled(true);
  timer_->SetInterval(due - now);
}

void TDataSource_Timer::Tick() {
  if (running_) return;
  running_ = true;
  bool alive = true;
  bool* outer = alive_;
  alive_ = &alive;
  // Cleared also when a listener throws something that is not logged, and
  // left alone when a listener destroyed this source.
  struct Reset {
    TDataSource_Timer* self;
    bool* alive;
    bool* outer;
    ~Reset() {
      if (!*alive) {
        // Passes the destruction on to the timer callback's flag, since the destructor clears only
        // the innermost one.
        if (outer != nullptr) *outer = false;
        return;
      }
      self->running_ = false;
      self->alive_ = outer;
    }
  } reset{this, &alive, outer};
  SetActive(true);
}

// ---- TDataSource_Manager ----------------------------------------------------

TDataSource_Manager::TDataSource_Manager() {
  if (g_manager) throw std::runtime_error("Error");
  g_manager = this;
}

TDataSource_Manager::~TDataSource_Manager() {
  // The constructor registers the manager and this unregisters it, so a new one can be made later.
  if (g_manager == this) g_manager = nullptr;
}

void TDataSource_Manager::AddLink(TDataSourceE* source, TDataSourceE* listener) {
  if (!source || !listener || HasLink(source, listener)) return;
  links_.push_back({source, listener});
  ++changes_;
}

void TDataSource_Manager::RemoveLink(TDataSourceE* source, TDataSourceE* listener) {
  if (!source && !listener) return;
  const size_t before = links_.size();
  std::erase_if(links_, [&](const Link& link) {
    if (!source) return link.listener == listener;
    if (!listener) return link.source == source;
    return link.source == source && link.listener == listener;
  });
  // Only a real removal counts; a listener that removes a link that is not there does not end a
  // running NotifyListeners.
  if (links_.size() != before) ++changes_;
}

void TDataSource_Manager::NotifyListeners(TDataSourceE* source) {
  const size_t n = links_.size();
  // A counter rather than the table's size, because one link added and another removed would leave
  // the size equal.
  const uint64_t changes = changes_;
  for (size_t i = 0; i < n; ++i) {
    if (links_[i].source != source) continue;
    TDataSourceE* listener = links_[i].listener;
    try {
      listener->Update(source);
    } catch (const std::exception& e) {
      WriteLogNotify(std::string("_Update出错：") + e.what(), true);
    }
    // Links changed under us: the indexes no longer mean what they did.
    if (changes_ != changes) break;
  }
}

int64_t TDataSource_Manager::TicksToWait(const TDataSourceE* source) const {
  int64_t wait = TDataSourceE::kUntilChange;
  for (const Link& link : links_) {
    if (link.source == source) wait = std::min(wait, link.listener->TicksToWait());
  }
  return wait;
}

bool TDataSource_Manager::HasLink(const TDataSourceE* source,
                                  const TDataSourceE* listener) const {
  for (const Link& link : links_) {
    if (link.source == source && link.listener == listener) return true;
  }
  return false;
}

TDataSource_Manager& GetDataSourceManager() {
  // The constructor sets g_manager itself; the owning pointer only keeps the object alive. A
  // manager constructed elsewhere is returned as it is, and FreeDataSourceManager does not free
  // it.
  if (!g_manager) g_owned_manager = std::make_unique<TDataSource_Manager>();
  return *g_manager;
}

TDataSource_Manager* DataSourceManagerIfAny() { return g_manager; }

void FreeDataSourceManager() { g_owned_manager.reset(); }

}  // namespace qa
