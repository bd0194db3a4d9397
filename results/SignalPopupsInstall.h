// Registers the signal pop-ups (smart recommendation, radars, chance kit,
// real-time signals), the signal summary window and the message toast with
// the result-window launchers.
#pragma once

namespace qa::results {

void RegisterSignalPopups();

}  // namespace qa::results
