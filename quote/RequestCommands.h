// Request commands between the chart panes and the quote service thread.
// A pane arms a command with itself; the command takes the stock (and
// period) from it, waits until no arming has come for its delay, then
// decides whether the request is worth sending: the same request again only
// after a minimum interval, and a stock whose local file was written today
// asked only from today. The stock-pool signal types go to a worker, which
// queries the web services and stores the result like a reply.
//
// GUI thread (the timers are loop timers), except YJJB_GPC's Run, which runs
// on a worker and hands its result back through a synchronised call.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/RecordTypes.h"
#include "core/ThreadManager.h"
#include "platform/Conventions.h"
#include "platform/Loop.h"

namespace qa {

class TStockProtocols_V1;

// What a pane hands to a command (a chart calculation implements it).
class IRequestArgument {
 public:
  virtual ~IRequestArgument() = default;
  virtual std::string CodeText() const = 0;
  virtual uint8_t PeriodCode() const = 0;
  virtual int32_t CustomDays() const = 0;
};

// The service side the commands use.
class IRequestCommandHost {
 public:
  virtual ~IRequestCommandHost() = default;
  virtual bool IsConnected() = 0;
  virtual TStockProtocols_V1& Protocols() = 0;
  // Hands a work item to the first worker of the pool (owned by the pool
  // when accepted; freed here when refused).
  virtual void AddWorkerItem(std::unique_ptr<TThreadItem> item) = 0;
  // Runs call on the GUI thread and waits for it.
  virtual void RunOnGui(const std::function<void()>& call) = 0;
};

// The newest data date of the program (the largest of today, the newest
// data date and the real-time store's date); registered by the main window.
// Unregistered: today.
void SetLatestDataDateHook(std::function<int32_t(int32_t today)> hook);
int32_t LatestDataDate(int32_t today);

// True, and stamp = now, when more than `seconds` whole seconds have passed
// since stamp (a stamp of 0 is always due).
bool IsDueAfter(TDateTime& stamp, int seconds);
// Whole seconds from a to b (b later).
int64_t WholeSecondsBetween(TDateTime a, TDateTime b);

// A one-second timer, made disabled.
class TCommand_DSQ {
 public:
  TCommand_DSQ();
  virtual ~TCommand_DSQ() = default;
  TCommand_DSQ(const TCommand_DSQ&) = delete;
  TCommand_DSQ& operator=(const TCommand_DSQ&) = delete;
  virtual void OnTimer() { timer_.SetEnabled(false); }
  bool TimerEnabled() const { return timer_.Enabled(); }

 protected:
  TTimer timer_;
};

// Debounce: Run comes once no arming has come for `delay` seconds.
class TRequestCommand_SJXY_A : public TCommand_DSQ {
 public:
  explicit TRequestCommand_SJXY_A(IRequestCommandHost& host, int32_t delay = 1) : host_(host), delay_(delay) {}
  void Arm(const IRequestArgument* argument, bool flag);
  void OnTimer() override;
  virtual void Run() {}
  virtual void TakeArgument(const IRequestArgument* argument) { (void)argument; }
  bool Flag() const { return flag_; }

 protected:
  IRequestCommandHost& host_;

 private:
  TDateTime start_ = 0;
  int32_t delay_;
  bool flag_ = false;
};

// The signal items of a stock; flag: by code only.
class TRequestCommand_DYWQ_ZB_A : public TRequestCommand_SJXY_A {
 public:
  static constexpr int kRepeatSeconds = 120;
  TRequestCommand_DYWQ_ZB_A(IRequestCommandHost& host, uint8_t signal_type, int32_t delay = 1)
      : TRequestCommand_SJXY_A(host, delay), signal_type_(signal_type) {}
  void TakeArgument(const IRequestArgument* argument) override;
  void Run() override;

 private:
  uint8_t signal_type_;
  int32_t last_code_ = 0, code_ = 0;
  uint8_t last_period_ = 0, period_ = 0;
  int32_t last_days_ = 0, days_ = 0;
  TDateTime last_time_ = 0;
};

// Commands keyed by the stock's code text.
class TRequestCommand_ZB : public TRequestCommand_SJXY_A {
 public:
  using TRequestCommand_SJXY_A::TRequestCommand_SJXY_A;
  void TakeArgument(const IRequestArgument* argument) override;
  // False for no code or no connection; the same code again only after
  // `seconds` whole seconds. On true the request time is now.
  virtual bool Allow(int seconds);
  const std::string& CodeText() const { return text_; }

 protected:
  std::string last_text_, text_;
  TDateTime last_time_ = 0;
};

// The call-auction volumes: asked only while today's file is missing.
class TRequestCommand_JHJJ : public TRequestCommand_ZB {
 public:
  using TRequestCommand_ZB::TRequestCommand_ZB;
  void Run() override;
};

// The cycle hints of a stock (per signal type).
class TRequestCommand_DYWQ_ZQTS : public TRequestCommand_ZB {
 public:
  TRequestCommand_DYWQ_ZQTS(IRequestCommandHost& host, uint8_t signal_type, int32_t delay = 1)
      : TRequestCommand_ZB(host, delay), signal_type_(signal_type) {}
  void Run() override;

 private:
  uint8_t signal_type_;
};

// The traffic-light values of a stock.
class TRequestCommand_HLD : public TRequestCommand_ZB {
 public:
  using TRequestCommand_ZB::TRequestCommand_ZB;
  void Run() override;
};

// The server's level calculation of a stock; asks the same code again while
// no answer is held.
class TRequestCommand_YJJB_CALC : public TRequestCommand_ZB {
 public:
  using TRequestCommand_ZB::TRequestCommand_ZB;
  bool Allow(int seconds) override;
  void Run() override;
};

// Whole-market date statistics (kinds 72, 73, 74), at most one request in
// five minutes.
class TDataCommand_RQTJ {
 public:
  TDataCommand_RQTJ(uint8_t kind, std::string file_name) : kind_(kind), file_name_(std::move(file_name)) {}
  uint8_t Kind() const { return kind_; }
  TDateTime last_run = 0;

 private:
  friend void RunDateStatCommand(IRequestCommandHost&, TDataCommand_RQTJ&);
  uint8_t kind_;
  std::string file_name_;
};
void RunDateStatCommand(IRequestCommandHost& host, TDataCommand_RQTJ& command);

// The square/circle statistics, at most one request in five minutes.
struct TDataCommand_FYTJ {
  TDateTime last_run = 0;
};
// Clears the statistics handler's completion callback and asks the day table
// from today (when "RodoStat.dat" was written today) or from the start.
void RequestFyStatistics(IRequestCommandHost& host, TDataCommand_FYTJ& command);

// The stock-pool signal types 141, 149, 150: a worker item that queries the
// web services and stores the stock's items.
class TRequestCommand_YJJB_GPC : public TThreadItem {
 public:
  TRequestCommand_YJJB_GPC(IRequestCommandHost& host, uint8_t signal_type, int32_t date_a, int32_t date_b,
                           int32_t code);
  bool FreeAfterRun() const override { return true; }
  void Run() override;
  // The GUI-thread step: the live item list, the item file, the update notice.
  void Store();
  const std::vector<RDataRecord_DYWQ_ZB_A>& Items() const { return items_; }

 private:
  IRequestCommandHost& host_;
  uint8_t signal_type_;
  uint8_t period_ = 0;
  int32_t days_ = 1;
  int32_t code_;
  int32_t from_, to_;
  bool by_code_ = true;
  bool full_history_;
  std::vector<RDataRecord_DYWQ_ZB_A> items_;
};

}  // namespace qa
