// The pacing of the main window's notice timer: the first tick at which the
// quote service is connected falls due; after it a tick falls due only in
// trading hours and at least four whole minutes after the previous due one.
// Between due ticks the timer sleeps to the next moment one can fall due
// (NoticeNextTickMs), so that an idle program does not wake to find it is
// not yet time.
#pragma once

#include <functional>

namespace qa::app {

inline constexpr int kNoticeFirstMs = 60000;
// While the quote service is down after the first due tick: a connect is
// seen within this.
inline constexpr int kNoticeTickMs = 3000;
// The longest sleep: a market clock set forwards is seen within it.
inline constexpr int kNoticeLongestMs = 15 * 60 * 1000;

// last: the last due time (0 never); now: the market time; trading: 490001's
// trading clock says now is in trading hours.
bool NoticeTickDue(bool connected, double last, double now, bool trading);

// The timer's interval after a tick at the market time now (last as after
// the tick): kNoticeFirstMs before the first due tick, kNoticeTickMs while
// disconnected; else the time until the first moment at or after both
// last + 4 minutes and now + kNoticeTickMs at which in_session (490001's
// sessions at a market time) holds, looked for on whole minutes (sessions
// open on them) and at most kNoticeLongestMs.
int NoticeNextTickMs(bool connected, double last, double now, const std::function<bool(double)>& in_session);

}  // namespace qa::app
