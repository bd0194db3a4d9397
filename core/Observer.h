// Two small notification mechanisms that tie data holders to the windows and
// tasks that use them.
//
// Subjects and observers: a data holder (a quote store, a plate) is a
// TSubjectData; a graph, grid or view is a TObserver attached to up to two
// subjects, and repaints in Update when a subject notifies it.
//
// Data sources: a TDataSourceE is a source of update events that other data
// sources listen to. Every link (source, listener) lives in the one
// process-wide TDataSource_Manager; activating a source runs Update of every
// listener linked to it. TDataSource_Timer activates itself on every tick of
// its timer; periodic tasks hang on such sources.
//
// Thread rule: GUI thread only, no locks, everything in this header. Timer
// ticks arrive on the GUI thread.
//
// Ownership: a subject does not own its observers and a link owns neither end.
// An observer detaches itself when it dies and should die (or detach) before
// its subjects; a data source removes its links when it dies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qa {

class TSubjectData;
class TObserver;
class TDataSourceE;
class TTimer;
class MessageLoop;

using TObserverEvent = std::function<void(TObserver* sender)>;
using TDataSourceEvent = std::function<void(TDataSourceE* sender)>;

// Something that shows a subject's data. Attaches itself to the subjects it
// is given and detaches from them when destroyed.
class TObserver {
 public:
  // Either subject may be null; each present one gets this observer attached.
  explicit TObserver(TSubjectData* subject1 = nullptr, TSubjectData* subject2 = nullptr);
  virtual ~TObserver();
  TObserver(const TObserver&) = delete;
  TObserver& operator=(const TObserver&) = delete;

  // Called by a notifying subject. Fires OnUpdate with this observer as sender
  // when it is set; subclasses override it to repaint. An std::exception
  // thrown here is logged by the subject and the next observer still runs.
  virtual void Update();
  // Detaches from the first subject (when present), takes `subject` as the
  // first subject and attaches to it (when present). The second subject is
  // left alone.
  virtual void SetSubject(TSubjectData* subject);
  // The class name for log lines: the dynamic type's name without namespaces
  // ("TGraph_FST"). Subclasses may override it with a fixed text.
  virtual std::string ClassName() const;

  TSubjectData* Subject() const { return subject1_; }
  TSubjectData* Subject2() const { return subject2_; }

  int32_t tag_ = 0;           // free for the owner; zero at creation
  TObserverEvent on_update_;  // fired by the default Update

 private:
  friend class TSubjectData;
  TSubjectData* subject1_;
  TSubjectData* subject2_;
};

// A data holder that tells its observers when its data changed.
//
// Notification order is attach order. An observer may attach or detach
// observers of the subject while it is being notified (even detach or destroy
// itself): the notification then runs exactly over the observers that were
// attached when it began and are still attached when their turn comes, each
// once. Observers attached during a notification are first told by the next
// one. A subject must not be destroyed while it notifies.
class TSubjectData {
 public:
  TSubjectData() = default;
  // Forgets the observers without notifying them. Observers still attached
  // lose their reference to this subject, so their own end never touches it.
  virtual ~TSubjectData();
  TSubjectData(const TSubjectData&) = delete;
  TSubjectData& operator=(const TSubjectData&) = delete;

  // Appends the observer (a null observer is ignored).
  void Attach(TObserver* observer);
  // Removes the first occurrence of the observer.
  void Detach(TObserver* observer);
  // Notify when active; nothing otherwise.
  void Changed();
  // Stores the flag; true also notifies.
  void SetActive(bool active);
  bool Active() const { return active_; }
  // Calls Update of every observer in list order. An observer that throws an
  // std::exception is logged ("<class>更新失败，错误信息：<message>") and the
  // next one runs; any other exception ends the notification and propagates.
  virtual void Notify();

  size_t ObserverCount() const { return observers_.size(); }
  TObserver* ObserverAt(size_t i) const { return observers_[i]; }

 private:
  // The position of one running notification (several when Notify nests);
  // Detach moves it so that removals never skip or repeat an observer.
  struct Cursor {
    size_t next;
    size_t end;
    Cursor* outer;
  };

  std::vector<TObserver*> observers_;
  Cursor* cursors_ = nullptr;
  bool active_ = true;
};

// A source of update events and a listener of other sources. Its links are
// kept by the data-source manager and removed when it is destroyed.
class TDataSourceE {
 public:
  TDataSourceE() = default;
  // Removes every link from and to this source.
  virtual ~TDataSourceE();
  TDataSourceE(const TDataSourceE&) = delete;
  TDataSourceE& operator=(const TDataSourceE&) = delete;

  // Run when a source this one listens to is activated. Fires OnUpdate with
  // the activating source as sender when it is set.
  virtual void Update(TDataSourceE* source);
  // This source listens to `other` from now on.
  void AddSource(TDataSourceE* other);
  // Removes the link to `listener`; null removes every link from this source.
  void RemoveAsSource(TDataSourceE* listener = nullptr);
  // Removes the link from `source`; null removes every link to this source.
  void RemoveAsListener(TDataSourceE* source = nullptr);
  // Stores the flag; true also runs the listeners of this source.
  void SetActive(bool active);
  bool Active() const { return active_; }

  // For a listener of timer sources (TDataSource_Timer): how many coming
  // ticks of the timer pass before one may make it do something while
  // nothing else happens in the program; kUntilChange when only a change
  // can (a message, task, input: MessageLoop::WorkCount). A timer whose
  // listeners all wait sleeps that long and wakes at the first change.
  // Default 1: every tick.
  static constexpr int64_t kUntilChange = INT64_MAX;
  virtual int64_t TicksToWait() const { return 1; }

  TDataSourceEvent on_update_;

 private:
  bool active_ = false;
};

// The one process-wide table of links between data sources.
class TDataSource_Manager {
 public:
  // Registers itself as the process-wide manager. Throws std::runtime_error
  // with the message "Error" when one exists already.
  TDataSource_Manager();
  // Clears the process-wide reference when it is this manager.
  ~TDataSource_Manager();
  TDataSource_Manager(const TDataSource_Manager&) = delete;
  TDataSource_Manager& operator=(const TDataSource_Manager&) = delete;

  // Adds the link unless either end is null or the pair is present already.
  void AddLink(TDataSourceE* source, TDataSourceE* listener);
  // source null: every link of `listener` goes; both set: that link goes;
  // listener null: every link of `source` goes.
  void RemoveLink(TDataSourceE* source, TDataSourceE* listener);
  // Runs Update(source) of every listener linked to `source`, in link order.
  // A listener that throws an std::exception is logged with notify set
  // ("_Update出错：<message>") and the next one runs. A listener that changes
  // the links ends the run after itself, so no link is skipped or repeated.
  void NotifyListeners(TDataSourceE* source);

  // The least TicksToWait of the listeners linked to `source`;
  // TDataSourceE::kUntilChange without any.
  int64_t TicksToWait(const TDataSourceE* source) const;

  size_t LinkCount() const { return links_.size(); }
  bool HasLink(const TDataSourceE* source, const TDataSourceE* listener) const;

 private:
  struct Link {
    TDataSourceE* source;
    TDataSourceE* listener;
  };
  std::vector<Link> links_;
  uint64_t changes_ = 0;  // bumped by every change of links_
};

// A data source that activates itself on every tick of its own timer (a
// platform TTimer on the GUI thread's loop). Made disabled.
//
// It ticks only while a listener may have work: after each tick it asks its
// listeners (TicksToWait) and sleeps the least of their waits, to the
// tick of its rhythm that ends it; a change in the program (the loop's
// WorkCount moved, seen by an idle handler) wakes it at the next tick of its
// rhythm. Listeners that count ticks add TicksElapsed, so their periods keep
// their times through a sleep.
class TDataSource_Timer : public TDataSourceE {
 public:
  // interval_ms: the tick interval. loop: the loop that runs the ticks; null
  // means the current loop.
  explicit TDataSource_Timer(int64_t interval_ms, MessageLoop* loop = nullptr);
  // Frees the timer, then removes the links.
  ~TDataSource_Timer() override;

  void SetEnabled(bool enabled);
  bool Enabled() const;
  int64_t Interval() const;
  // A new interval restarts a running timer: its next tick comes ms from now.
  void SetInterval(int64_t ms);

  // What the timer runs on each tick (callable by hand as well): SetActive
  // (true), which runs the listeners. A tick that arrives while listeners of
  // an earlier tick still run (a nested loop inside a listener) is dropped.
  // A listener may destroy this source.
  void Tick();
  // Ticks of the rhythm since the tick before the running one: 1, or more
  // when the timer slept. 1 outside a tick and for ticks by hand.
  int64_t TicksElapsed() const { return elapsed_; }
  // True from a tick after which every listener waits (more than the next
  // tick) to the tick that ends the wait; changes in between are looked at.
  bool Sleeping() const { return sleeping_; }

 private:
  void Sleep(int64_t ticks);
  void WakeOnChange();
  void StopSleeping();

  std::unique_ptr<TTimer> timer_;
  MessageLoop* loop_ = nullptr;
  int64_t interval_ms_ = 0;
  bool enabled_ = false;
  bool running_ = false;
  bool sleeping_ = false;
  bool* alive_ = nullptr;      // set while Tick runs; cleared by the destructor
  int64_t last_tick_ms_ = -1;  // steady time of the last timer tick
  int64_t elapsed_ = 1;
  uint64_t slept_work_ = 0;    // the loop's WorkCount when the sleep began
  // Shared with the loop's idle handler that wakes the sleeping timer; the
  // timer clears it when it stops sleeping or dies, and the handler then
  // removes itself (the loop may die first, with the handler).
  struct SleepToken {
    TDataSource_Timer* timer = nullptr;
    MessageLoop* loop = nullptr;
    int id = 0;
  };
  std::shared_ptr<SleepToken> sleep_token_;
};

// The process-wide manager, made on first use; freed at program end.
TDataSource_Manager& GetDataSourceManager();
// The manager when one exists, else null (never makes one).
TDataSource_Manager* DataSourceManagerIfAny();
// Frees the manager made by GetDataSourceManager (program end, tests).
void FreeDataSourceManager();

}  // namespace qa
