// The main menu `MainMenu1` and the commands of the action list, built from
// one data table: every entry's caption, name, action, Tag, shortcut and
// hidden flag, and the kind of command it runs.
//
// Commands that other parts of the main window own run through the action
// of that name (when it has a handler) or through a command registered here
// by name (SetMainCommand); a command whose target is missing shows the
// not-available box. GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace qa {
class TMenu;
class TMenuItem;
}  // namespace qa

namespace qa::app {

class TMainFrm;

// What an entry (or an action without a handler of its own) does.
enum class TMenuCmd : uint8_t {
  kSubmenu,       // a menu or submenu; its children follow in the table
  kNone,          // no command: one log line
  kViewMode,      // n: the view mode
  kByName,        // another part's command: the action or registered command of the name
  kBoardList,     // a board list by the entry's Tag (registered as "BoardList")
  kModal,         // text: a form class of the form list, shown modally and freed
  kSearchDialog,  // text: a dialog of the search services; n 1: its stocks become the list (mode 1)
  kSignalResult,  // n: the signal kind of the result window
  kRecommend,     // text: the recommendation window class; n 1: it requests its data
  kOnlineSearch,  // n: the online-search type
  kResultOp,      // text: "SCLD", "GDD_FST", "RegionLevel", "RegionLevelShow", "DisplaySign"
  kWebPool,       // n: -1 the AI window, 0..2 a stock pool
  kBrowser,       // n: site (0 home, 1 software, 2 customisation); text: the path
  kWebWindow,     // as kBrowser, in the program's web window
  kOwn,           // one of this unit's own commands, by the entry's name
};

inline constexpr uint8_t kMenuRowHidden = 1;
inline constexpr uint8_t kMenuRowF1 = 2;
inline constexpr uint8_t kMenuRowF9 = 4;
inline constexpr uint8_t kMenuRowRadio = 8;
inline constexpr uint8_t kMenuRowCheck = 16;

struct TMainMenuRow {
  int8_t depth;         // 0 a menu of the bar, 1 its entries, 2 and 3 submenu entries
  const char* caption;
  const char* name;
  const char* action;   // nullptr: none
  TMenuCmd cmd;
  int n;
  const char* text;     // nullptr: none
  int64_t tag;
  uint8_t flags;
};

// Actions carried by no menu entry.
struct TMainActionRow {
  const char* name;
  const char* caption;
  TMenuCmd cmd;
  int n;
  const char* text;
};

std::span<const TMainMenuRow> MainMenuRows();
std::span<const TMainActionRow> MainExtraActionRows();
// "View", "DisplayTools", "TSLM", "DYWQ", "FYSS", "ZWX", "Tool".
std::string_view MainActionCategory(std::string_view action);
bool MainActionAutoCheck(std::string_view action);
bool MainActionHidden(std::string_view action);

// The radio group of "股票列表", "多股同列-4图" and "多股同列-9图".
inline constexpr int kMainMenuViewGroup = 1;

// ---- command registry ----

// A command another unit provides for an entry or action name (tag: the
// entry's Tag, 0 from an action). A registered command replaces the
// table's default for that name. "BoardList" serves every board-list entry.
using TMainCommand = std::function<void(TMainFrm& frm, int64_t tag)>;
void SetMainCommand(std::string name, TMainCommand command);  // empty: removes
const TMainCommand* FindMainCommand(std::string_view name);

// The item of that name anywhere below `menu`'s items (nullptr: none).
TMenuItem* FindMenuItemByName(TMenu& menu, std::string_view name);

// ---- small algorithms ----

// The lines of "pyzk.txt": the two-byte codes with both bytes 161..255,
// lead byte outer, 50 codes (100 bytes) a line; only full lines.
std::string PinyinTableText();
// The page of a site base and a path; empty when the base is empty.
std::string MainMenuPageUrl(std::string_view base, std::string_view path);

}  // namespace qa::app
