// Which of the later subsystems are installed, asked of the hooks they fill
// (the search services, the signal subsystem's pane classes, the result
// windows, the web services), and the one path a command takes when its
// feature is not there: a user command gets an information box captioned
// with the program title, "该功能暂未提供：" and the command's caption, and the
// same line in the program log; an automatic path (start-up, a push, the
// login follow-up) shows nothing and writes one debug-log line.
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace qa::app {

// The title of the program: the caption of its message boxes and the base
// of the main window's caption (ends in one blank).
inline constexpr const char* kProgramTitle = "澜岳丰盈大趋势炒股软件 V1.0 2026 ";
inline constexpr const char* kNotAvailableText = "该功能暂未提供：";

enum class TFeature : uint8_t {
  kSignalIndicators,  // the maker's signal panes, statistics codec and calculator
  kStockSearch,       // the search and statistics dialogs
  kResultWindows,     // signal result, recommendation and radar windows
  kWebServices,       // web token, AI signals and stock-pool windows
};
std::string_view FeatureName(TFeature feature);

// True when the subsystem behind the feature has registered itself.
bool FeatureInstalled(TFeature feature);

// Who reached the feature: a user's command, or an automatic path.
enum class TFeatureCaller : uint8_t { kUser, kAutomatic };

// The not-available path for the command `caption` (see above).
void ShowFeatureNotAvailable(std::string_view caption, TFeatureCaller caller);

// Runs `run` when the feature is installed and returns true; else takes the
// not-available path and returns false.
bool RunFeature(TFeature feature, std::string_view caption, TFeatureCaller caller,
                const std::function<void()>& run);

}  // namespace qa::app
