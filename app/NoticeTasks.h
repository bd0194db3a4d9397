// The pacing of the main window's notice timer: the first tick at which the
// quote service is connected falls due, then the timer runs every three
// seconds and a tick falls due only in trading hours and at least four whole
// minutes after the previous due one.
#pragma once

namespace qa::app {

inline constexpr int kNoticeFirstMs = 60000;
inline constexpr int kNoticeTickMs = 3000;

// last: the last due time (0 never); now: the market time; trading: 490001's
// trading clock says now is in trading hours.
bool NoticeTickDue(bool connected, double last, double now, bool trading);

}  // namespace qa::app
