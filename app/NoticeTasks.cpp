#include "app/NoticeTasks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace qa::app {

namespace {

constexpr int64_t kMsPerDay = 86400000;
constexpr int64_t kNoticeSpanMs = 4 * 60 * 1000;

// Market times as whole milliseconds since the calendar's zero.
int64_t ToMs(double t) { return std::llround(t * static_cast<double>(kMsPerDay)); }
double FromMs(int64_t ms) { return static_cast<double>(ms) / static_cast<double>(kMsPerDay); }

}  // namespace

bool NoticeTickDue(bool connected, double last, double now, bool trading) {
  if (!connected) return false;
  if (last == 0) return true;
  if (!trading) return false;
  // The span in whole minutes, counted on whole seconds.
  const auto seconds = static_cast<int64_t>(std::llround((now - last) * 86400.0));
  return seconds / 60 >= 4;
}

int NoticeNextTickMs(bool connected, double last, double now, const std::function<bool(double)>& in_session) {
  if (last == 0) return kNoticeFirstMs;
  if (!connected) return kNoticeTickMs;
  const int64_t now_ms = ToMs(now);
  int64_t at = std::max(ToMs(last) + kNoticeSpanMs, now_ms + kNoticeTickMs);
  const int64_t latest = now_ms + kNoticeLongestMs;
  if (!in_session(FromMs(at))) {
    // The next whole minute in a session: a session opens on a whole minute.
    at = (at / 60000 + 1) * 60000;
    while (at < latest && !in_session(FromMs(at))) at += 60000;
  }
  return static_cast<int>(std::min(at, latest) - now_ms);
}

}  // namespace qa::app
