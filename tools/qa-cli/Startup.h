// What every qa-cli command runs before and after its own work: the start-up
// and shutdown of the main program (app/Startup.h).
#pragma once

#include "app/Startup.h"

namespace qa::cli {

inline constexpr int32_t kStartupHistoryDays = app::kStartupHistoryDays;

inline void StartUp() { app::StartUp(); }
inline void ShutDown() { app::ShutDown(); }

}  // namespace qa::cli
