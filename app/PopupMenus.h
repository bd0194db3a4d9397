// The popup menus of the display area (the chart views, the minute charts,
// the day-data list, the volume pane switch, the range statistics and the
// price distribution) as data: one row per entry with its caption path, its
// name, what it does, its Tag, the action it runs and whether it is hidden
// or acts only while a chart view is current. BuildPopupMenu turns a table
// into menu items; the main window runs the picked row (MainCommands.cpp).
//
// Also the period helpers the commands use: the minute entries' Tags mapped
// to period codes and the next-period cycle.
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

namespace qa {
class TMenuItem;
class TPopupMenu;
}  // namespace qa

namespace qa::app {

enum class TPopupCommand : uint8_t {
  kNone,               // no command
  kSubmenu,            // holds entries (some filled at run time)
  kBack,               // back to the previous view mode, clears the code box
  kAction,             // runs the named action
  kNamed,              // runs the action named like the entry (a later unit's)
  kViewMode,           // view mode Tag
  kPane,               // pane type Tag in the active chart
  kPeriod,             // period code Tag
  kMinutePeriod,       // minute period of Tag minutes
  kCustomPeriod,       // the custom period of the configured day count
  kCustomDaysDialog,   // asks the configured day count
  kCustomDays,         // the custom period of Tag days
  kDrawTool,           // drawing tool Tag (1..4)
  kClearLines,         // clears the drawn lines
  kF5Switch,           // between the K-line and the minute chart
  kFullScreenKline,    // the chart views' side panel
  kHintSound,          // the hint-sound flag
  kDywqFlag,           // signal-hint display flag Tag (1..5)
  kRepair,             // data repair at the popup point: Tag 1 up, 0 down, 2 cancel, 3 cancel all
  kIndexOverlay,       // the minute chart's index overlay
  kMinuteDays,         // the minute chart of the last Tag days
  kUpdateData,         // asks the current stock's data again
  kPriceTable,         // Tag 0 leave, 1 sort by volume, 2 amounts, 3 page back, 4 page forward, 5 enlarge
  kRangeStatistics,    // the range statistics dialog
};

struct TPopupEntry {
  std::string_view path;  // captions from the menu's top, joined by "/"
  std::string_view name;
  TPopupCommand command;
  int tag;
  std::string_view action;
  bool hidden;
  bool chart_views_only;
};

// The table of a popup menu by its name ("mImagePopupMenu", "PopupMenu5",
// "PopupMenu2", "pmZBQH_KXT", "pmKXQJTJ", "pmBigGraph_FJTJ",
// "pmSmallGraph_FJTJ"); empty for another name.
std::span<const TPopupEntry> PopupMenuTable(std::string_view menu_name);
// The names of the tables above, in that order.
std::span<const std::string_view> PopupMenuNames();

// Fills menu (cleared first) from the table: each row's item sits under the
// item of its parent path (made by an earlier row), carries the row's name,
// Tag and visibility, and runs `run` with its row when picked. Submenu rows
// run nothing.
void BuildPopupMenu(TPopupMenu& menu, std::span<const TPopupEntry> table,
                    const std::function<void(const TPopupEntry& entry, TMenuItem& item)>& run);

// The period code of a minute entry's Tag (1, 5, 10, 15, 30, 60, 80, 90,
// 120); -1 for another number.
int MinutePeriodCode(int minutes);
// The successor of a period in the cycle day, week, month, quarter, year,
// custom, 1, 5, 10, 15, 30, 60, 80, 90, 120 minutes, day; -1 for a code
// outside it.
int NextPeriodInCycle(int period);

// What a result window's period asks of the chart: nothing, a plain period
// or the custom period of n days.
struct TResultPeriodStep {
  enum Kind : uint8_t { kNothing, kPeriod, kCustom } kind = kNothing;
  int value = 0;
  bool operator==(const TResultPeriodStep&) const = default;
};
TResultPeriodStep ResultPeriodStep(int period, int days, int current_period, int current_custom_days);

}  // namespace qa::app
