// The trading-day calendar: the days the exchanges are closed besides
// weekends, downloaded at start-up from the holiday file server
// ("/data/holiday.json": {"Data":[{"Year":"2024","Date":[{"Date":"0101",
// "Flag":1},...]},...]}; Flag 1 or 2 closes the day). Until the file has
// arrived, and for the whole run when it never does, every weekday is a
// trading day.
//
// The download runs on a thread of its own that shares its state with the
// calendar through a shared pointer; the calendar cancels it and detaches
// from it when it goes, so a download still running never touches it.
// Lookups: any thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/Conventions.h"

namespace qa::web {

class TQaHolidays;

struct TQaHolidayEntry {
  int32_t date = 0;  // yyyymmdd
  int32_t flag = 0;
};

// The download's shared state.
class TQaSyncData {
 public:
  // True once the thread has ended (whatever the outcome).
  bool Done() const;
  // Waits for the end of the thread (tests, shutdown).
  void WaitDone() const;
  void Cancel() { cancel_.store(true); }
  int Tries() const { return tries_.load(); }

 private:
  friend class TQaHolidays;
  std::atomic<bool> cancel_{false};
  std::atomic<int> tries_{0};
  mutable std::mutex mu_;
  mutable std::condition_variable cv_;
  bool done_ = false;
  TQaHolidays* target_ = nullptr;  // under mu_; cleared by the calendar
};

class TQaHolidays {
 public:
  TQaHolidays() = default;
  ~TQaHolidays();
  TQaHolidays(const TQaHolidays&) = delete;
  TQaHolidays& operator=(const TQaHolidays&) = delete;

  // Starts the download of host + "/data/holiday.json": 3 tries 100 ms
  // apart, each failing after connect_timeout_ms without a connection or
  // read_timeout_ms without data, or after [Web] "RequestLimit" in all;
  // redirects followed only within the same scheme, host and port (at most
  // five); at most kCalendarReplyCaps.max_bytes. Nothing starts without a
  // host.
  std::shared_ptr<TQaSyncData> StartSync(const std::string& host, int64_t read_timeout_ms = 30000,
                                         int64_t connect_timeout_ms = 30000);
  // False when the first entry of the date has Flag 1 or 2.
  bool IsOpenDay(int32_t ymd) const;
  // Appends the entry of year text + "mmdd" text. False (nothing added) when
  // the two do not make 8 digits forming a date.
  bool AddDate(std::string_view year, std::string_view month_day, int32_t flag);
  size_t Count() const;

  // Parses a holiday file; entries up to the first bad one. False when the
  // text is not such a file or an entry is bad.
  static bool ParseHolidays(std::string_view json, std::vector<TQaHolidayEntry>& out);
  // Adds entries in one step.
  void AddEntries(const std::vector<TQaHolidayEntry>& entries);

 private:
  mutable std::mutex mu_;
  std::vector<TQaHolidayEntry> entries_;
  std::unordered_map<int32_t, int32_t> first_flag_;  // date -> Flag of its first entry
  std::shared_ptr<TQaSyncData> sync_;
};

// Parses "yyyymmdd" out of year + month-day texts (8 digits forming a date).
bool HolidayDateOf(std::string_view year, std::string_view month_day, int32_t& ymd);

// ---- the process-wide calendar ----

// Makes the calendar (when there is none) and starts its download (null
// without a host) with the web requests' time-outs.
std::shared_ptr<TQaSyncData> StartHolidays(const std::string& host, int64_t connect_timeout_ms,
                                           int64_t read_timeout_ms);
// Frees the calendar (a running download is cancelled and detached).
void StopHolidays();
TQaHolidays& Holidays();  // made on first use, without a download

bool IsOpenDate(int32_t ymd);
// False on Saturday and Sunday, else IsOpenDate.
bool IsTradeDay(TDateTime day);
// |n| trading days forward (n > 0) or backward, one calendar day a step,
// at least one step (n = 0 gives the previous calendar day); the time of day
// is kept.
TDateTime IncTradeDay(int n, TDateTime day);
// The latest trading day whose data can exist at market time `now`: up to
// 09:00 the day before counts as today; the first trading day among it and
// the 179 days before; that day itself when none is.
TDateTime LatestTradeDay(TDateTime now);
TDateTime LatestTradeDay();

}  // namespace qa::web
