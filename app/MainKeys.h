// The main window's keyboard: the code box and the typed-code list, the
// typed commands, the window's key handlers (the form sees every key first),
// its short cuts, the period commands and the next-period cycle. The
// handlers are TMainFrm members (MainKeys.cpp); this header holds their
// tables and the pure rules the tests check.
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/gfx/Event.h"

namespace qa::app {

// The code box holds at most this many characters; a text that starts with
// a letter (another market's code such as "hk00005", or pinyin initials)
// up to kOtherCodeBoxMaxChars.
inline constexpr size_t kCodeBoxMaxChars = 6;
inline constexpr size_t kOtherCodeBoxMaxChars = 8;
// How many characters the code box takes for a text that starts so.
size_t CodeBoxLimit(std::string_view text);

// The period after `period` in the cycle day, week, month, quarter, year,
// custom, 1, 5, 10, 15, 30, 60, 80, 90, 120 minutes, day.
uint8_t NextPeriodInCycle(uint8_t period);

// The period commands: their action names and periods (the period menu's
// names; "actNextPeriod" runs the next-period cycle).
struct TPeriodCommand {
  std::string_view action;
  std::string_view caption;
  uint8_t period;
};
std::span<const TPeriodCommand> PeriodCommands();
inline constexpr std::string_view kNextPeriodAction = "actNextPeriod";

// The chart period of a typed code 91..99 (none for other codes).
std::optional<uint8_t> TypedCodePeriod(std::string_view code);

// The board list action a typed code 1..8 runs (empty for others).
std::string_view TypedCodeBoardAction(std::string_view code);

// Every command the keys and typed codes run by name.
std::span<const std::string_view> KeyCommandNames();

// The mode the Esc step goes to from `mode` (-1: stays). price_table_from is
// the mode the price-distribution view was entered from; last_list the last
// list mode.
int EscTargetMode(int mode, int price_table_from, int last_list);

// The short cuts the window takes before the menus.
enum class TMainShortCut : uint8_t {
  kNone,         // left unhandled (arrows and every other key)
  kEsc,
  kShanghai,     // F3
  kShenzhen,     // F4
  kKlineMinute,  // F5
  kMyStocks,     // F6, Alt+Z
  kTaken,        // F7, F11, F12
  kNextPeriod,   // F8
  kProfile,      // F10
  kPanes,        // Alt+1..Alt+5 (arg 0..4)
  kDeleteFromBoard,  // Alt+D, Delete (mode 1)
  kSetMyStocks,  // Alt+X
  kAddMyStock,   // Insert (modes 0 and 6)
  kForecast,     // Ctrl+F (mode 0)
};
struct TShortCutHit {
  TMainShortCut action = TMainShortCut::kNone;
  int arg = 0;
};
TShortCutHit FindShortCut(uint16_t key, TShiftState shift);

}  // namespace qa::app
