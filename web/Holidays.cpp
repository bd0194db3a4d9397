/*
 * Keeps the calendar of closed days and answers trading-day questions from it. A detached thread
 * downloads and parses the holiday file, then adds the entries in one step; until then a date
 * without an entry counts as open. The date functions walk day by day over a weekend check and a
 * lookup in the process-wide calendar. Two locks meet here: the thread takes the download's lock
 * first and the calendar's second, so nothing may take them nested the other way round.
 */
#include "web/Holidays.h"

#include <nlohmann/json.hpp>

#include <thread>

#include "core/Log.h"
#include "platform/Clock.h"
#include "platform/Http.h"
#include "web/HttpPool.h"
#include "web/ReplyJson.h"
#include "web/WebConfig.h"

namespace qa::web {
namespace {

constexpr int kTries = 3;
constexpr int64_t kRetryPauseMs = 100;

// Guards the pointer to the process-wide calendar, not its contents; the calendar has a lock of
// its own.
std::mutex g_calendar_mu;
std::unique_ptr<TQaHolidays> g_calendar;

const std::vector<std::string>& HolidayHeaders() {
  static const std::vector<std::string> headers = {
      "Accept: */*",
      "Accept-Charset: UTF-8",
      "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1; Maxthon; .NET CLR 1.1.4322)",
      "Content-Type: application/text; Charset=utf-8",
      "Connection: Keep-Alive",
      "Content-Encoding: UTF-8",
  };
  return headers;
}

bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

bool TQaSyncData::Done() const {
  std::lock_guard<std::mutex> hold(mu_);
  return done_;
}

void TQaSyncData::WaitDone() const {
  std::unique_lock<std::mutex> hold(mu_);
  cv_.wait(hold, [this] { return done_; });
}

bool HolidayDateOf(std::string_view year, std::string_view month_day, int32_t& ymd) {
  // The digit check must come before stoi, which would accept a sign or leading blanks and throw
  // on other text. Four digits cannot overflow.
  if (year.size() != 4 || month_day.size() != 4 || !AllDigits(year) || !AllDigits(month_day)) return false;
  const int y = std::stoi(std::string(year));
  const int md = std::stoi(std::string(month_day));
  if (!conv::IsValidDate(y, md / 100, md % 100)) return false;
  // "2024" and "0315" give 2024 * 10000 + 315 = 20240315; the check above saw month 315 / 100 = 3
  // and day 315 % 100 = 15.
  ymd = y * 10000 + md;
  return true;
}

TQaHolidays::~TQaHolidays() {
  std::shared_ptr<TQaSyncData> sync;
  {
    // The calendar's lock is let go before the download's is taken. Holding both here would
    // deadlock with a thread that is inside AddEntries, which holds the download's lock and waits
    // for this one.
    std::lock_guard<std::mutex> hold(mu_);
    sync = std::move(sync_);
  }
  if (sync) {
    sync->Cancel();
    // Waits for an AddEntries call already under way; afterwards the thread finds a null target
    // and leaves the calendar alone.
    std::lock_guard<std::mutex> hold(sync->mu_);
    sync->target_ = nullptr;
  }
}

bool TQaHolidays::IsOpenDay(int32_t ymd) const {
  std::lock_guard<std::mutex> hold(mu_);
  auto it = first_flag_.find(ymd);
  // A date without an entry is open, and so is one whose first flag is neither 1 nor 2.
  if (it == first_flag_.end()) return true;
  return it->second != 1 && it->second != 2;
}

bool TQaHolidays::AddDate(std::string_view year, std::string_view month_day, int32_t flag) {
  int32_t ymd = 0;
  if (!HolidayDateOf(year, month_day, ymd)) return false;
  AddEntries({{ymd, flag}});
  return true;
}

void TQaHolidays::AddEntries(const std::vector<TQaHolidayEntry>& entries) {
  std::lock_guard<std::mutex> hold(mu_);
  for (const TQaHolidayEntry& e : entries) {
    // Every entry is kept and counted, even a repeated date, while emplace leaves an existing flag
    // untouched.
    entries_.push_back(e);
    first_flag_.emplace(e.date, e.flag);  // the first entry of a date decides
  }
}

size_t TQaHolidays::Count() const {
  std::lock_guard<std::mutex> hold(mu_);
  return entries_.size();
}

bool TQaHolidays::ParseHolidays(std::string_view json, std::vector<TQaHolidayEntry>& out) {
  nlohmann::json doc;
  std::string why;
  if (!ParseReplyJson(json, kCalendarReplyCaps, doc, why)) {
    WriteLog("holiday file: " + why);
    return false;
  }
  if (!doc.is_object()) return false;
  for (const nlohmann::json& year : JsonArray(doc, "Data")) {
    const std::string y = JsonText(year, "Year");
    for (const nlohmann::json& day : JsonArray(year, "Date")) {
      int32_t ymd = 0;
      // Entries read before the bad one stay in out, so a false result can still come with usable
      // dates.
      if (!HolidayDateOf(y, JsonText(day, "Date"), ymd)) return false;
      out.push_back({ymd, JsonInt(day, "Flag")});
    }
  }
  return true;
}

std::shared_ptr<TQaSyncData> TQaHolidays::StartSync(const std::string& host, int64_t read_timeout_ms,
                                                    int64_t connect_timeout_ms) {
  if (host.empty()) return nullptr;
  auto sync = std::make_shared<TQaSyncData>();
  sync->target_ = this;
  {
    std::lock_guard<std::mutex> hold(mu_);
    if (sync_) sync_->Cancel();
    sync_ = sync;
  }
  THttpGetRequest request;
  request.url = host + "/data/holiday.json";
  request.headers = HolidayHeaders();
  request.read_timeout_ms = read_timeout_ms;
  request.connect_timeout_ms = connect_timeout_ms;
  request.follow_redirects = true;  // within the holiday host only
  request.max_body_bytes = kCalendarReplyCaps.max_bytes;
  request.total_timeout_ms = int64_t{WebConfig().request_limit_s} * 1000;
  std::thread([sync, request]() mutable {
    // The flag lives in the shared state this lambda holds, so the pointer stays valid however
    // long the detached thread runs.
    request.abort = &sync->cancel_;
    THttpGetResult got;
    for (int left = kTries; left > 0 && !sync->cancel_.load(); --left) {
      sync->tries_.fetch_add(1);
      got = HttpGet(request);
      if (got.ok) break;
      // The pause lies only between tries: none follows the last one or a cancel.
      if (left > 1 && !sync->cancel_.load()) GetClock().SleepMs(kRetryPauseMs);
    }
    std::vector<TQaHolidayEntry> entries;
    if (!got.ok) {
      if (!sync->cancel_.load()) WriteLog("holiday file: not downloaded (" + got.error + ")");
    } else if (!TQaHolidays::ParseHolidays(got.body, entries)) {
      WriteLog("holiday file: not a holiday list; " + std::to_string(entries.size()) + " entries read");
    }
    std::lock_guard<std::mutex> hold(sync->mu_);
    // A list that broke off part way is still added up to its bad entry. Adding comes before done_
    // is set, so whoever returns from WaitDone already sees the new dates.
    if (sync->target_ != nullptr && !sync->cancel_.load() && !entries.empty()) sync->target_->AddEntries(entries);
    sync->done_ = true;
    sync->cv_.notify_all();
  }).detach();
  return sync;
}

std::shared_ptr<TQaSyncData> StartHolidays(const std::string& host, int64_t connect_timeout_ms,
                                           int64_t read_timeout_ms) {
  std::lock_guard<std::mutex> hold(g_calendar_mu);
  if (!g_calendar) g_calendar = std::make_unique<TQaHolidays>();
  return g_calendar->StartSync(host, read_timeout_ms, connect_timeout_ms);
}

void StopHolidays() {
  // Declared before the lock so that it is destroyed after it: the calendar's destructor may wait
  // for the download thread and should not hold up g_calendar_mu meanwhile.
  std::unique_ptr<TQaHolidays> gone;
  std::lock_guard<std::mutex> hold(g_calendar_mu);
  gone = std::move(g_calendar);
}

// The reference is good only until StopHolidays frees the calendar; a later call makes a new,
// empty one.
TQaHolidays& Holidays() {
  std::lock_guard<std::mutex> hold(g_calendar_mu);
  if (!g_calendar) g_calendar = std::make_unique<TQaHolidays>();
  return *g_calendar;
}

bool IsOpenDate(int32_t ymd) { return Holidays().IsOpenDay(ymd); }

bool IsTradeDay(TDateTime day) {
  const int dow = conv::DayOfWeek(day);
  // Day 1 is Sunday and day 7 Saturday; the calendar is not asked about them.
  if (dow == 1 || dow == 7) return false;
  return IsOpenDate(conv::DateToYmd(day));
}

TDateTime IncTradeDay(int n, TDateTime day) {
  const int step = n > 0 ? 1 : -1;
  const int want = n < 0 ? -n : n;
  int counted = 0;
  TDateTime d = day;
  // A calendar that closed every day for years is damaged: stop there.
  int steps = 0;
  // The step comes before the test, so the starting day is never counted. From a Friday with n = 2
  // and no holidays, Saturday and Sunday are passed over, Monday counts 1 and Tuesday 2.
  do {
    d = conv::IncDay(d, step);
    if (IsTradeDay(d)) ++counted;
  } while (counted < want && ++steps < 3660 + 2 * want);
  return d;
}

TDateTime LatestTradeDay(TDateTime now) {
  int hh = 0, nn = 0, ss = 0, ms = 0;
  conv::DecodeTime(now, hh, nn, ss, ms);
  TDateTime start = now;
  // 09:00 gives 900 and still belongs to the day before; 09:01 gives 901 and starts at today. At
  // 08:30 on a Monday the search starts on Sunday and, without holidays, ends on Friday.
  if (hh * 100 + nn <= 900) start = conv::IncDay(start, -1);
  for (int i = 0; i < 180; ++i) {
    const TDateTime d = conv::IncDay(start, -i);
    if (IsTradeDay(d)) return d;
  }
  return start;
}

TDateTime LatestTradeDay() { return LatestTradeDay(Now()); }

}  // namespace qa::web
