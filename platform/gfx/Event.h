// Input events of the control tree, as plain values: mouse buttons, the
// shift state, virtual-key codes and mouse cursors, numbered as the Windows
// GUI library numbers them, so key tables and stored settings keep their
// meaning. Light on purpose: every control header includes it.
#pragma once

#include <cstdint>

namespace qa {

enum class TMouseButton : uint8_t { kLeft, kRight, kMiddle };

// Shift state: a set of the flags below (the GUI library's TShiftState).
// Mouse events carry the buttons held at the time of the event: a press
// includes its own button, a release does not.
using TShiftState = uint8_t;
constexpr TShiftState kSsShift = 0x01;
constexpr TShiftState kSsAlt = 0x02;
constexpr TShiftState kSsCtrl = 0x04;
constexpr TShiftState kSsLeft = 0x08;
constexpr TShiftState kSsRight = 0x10;
constexpr TShiftState kSsMiddle = 0x20;
constexpr TShiftState kSsDouble = 0x40;  // the press of a double-click
constexpr TShiftState kSsButtons = kSsLeft | kSsRight | kSsMiddle;

constexpr TShiftState ButtonFlag(TMouseButton b) {
  return b == TMouseButton::kLeft ? kSsLeft : b == TMouseButton::kRight ? kSsRight : kSsMiddle;
}

// Virtual-key codes (Windows numbering). Letters and digits are their upper
// case ASCII codes ('A' = 65, '0' = 48).
constexpr uint16_t kVkBack = 8;
constexpr uint16_t kVkTab = 9;
constexpr uint16_t kVkReturn = 13;
constexpr uint16_t kVkShift = 16;
constexpr uint16_t kVkControl = 17;
constexpr uint16_t kVkMenu = 18;  // Alt
constexpr uint16_t kVkPause = 19;
constexpr uint16_t kVkEscape = 27;
constexpr uint16_t kVkSpace = 32;
constexpr uint16_t kVkPrior = 33;  // Page Up
constexpr uint16_t kVkNext = 34;   // Page Down
constexpr uint16_t kVkEnd = 35;
constexpr uint16_t kVkHome = 36;
constexpr uint16_t kVkLeft = 37;
constexpr uint16_t kVkUp = 38;
constexpr uint16_t kVkRight = 39;
constexpr uint16_t kVkDown = 40;
constexpr uint16_t kVkInsert = 45;
constexpr uint16_t kVkDelete = 46;
constexpr uint16_t kVkApps = 93;  // the context-menu key
constexpr uint16_t kVkNumpad0 = 96;
constexpr uint16_t kVkMultiply = 106;
constexpr uint16_t kVkAdd = 107;
constexpr uint16_t kVkSubtract = 109;
constexpr uint16_t kVkDecimal = 110;
constexpr uint16_t kVkDivide = 111;
constexpr uint16_t kVkF1 = 112;  // kVkF1 + n - 1 is Fn, up to F24
constexpr uint16_t kVkF12 = 123;

// Mouse cursors (the GUI library's TCursor values).
using TCursor = int16_t;
constexpr TCursor kCrDefault = 0;  // the parent's, in the end the arrow
constexpr TCursor kCrNone = -1;
constexpr TCursor kCrArrow = -2;
constexpr TCursor kCrCross = -3;
constexpr TCursor kCrIBeam = -4;
constexpr TCursor kCrSizeNESW = -6;
constexpr TCursor kCrSizeNS = -7;
constexpr TCursor kCrSizeNWSE = -8;
constexpr TCursor kCrSizeWE = -9;
constexpr TCursor kCrUpArrow = -10;
constexpr TCursor kCrHourGlass = -11;
constexpr TCursor kCrDrag = -12;
constexpr TCursor kCrNoDrop = -13;
constexpr TCursor kCrHSplit = -14;
constexpr TCursor kCrVSplit = -15;
constexpr TCursor kCrNo = -18;
constexpr TCursor kCrAppStart = -19;
constexpr TCursor kCrHelp = -20;
constexpr TCursor kCrHandPoint = -21;
constexpr TCursor kCrSizeAll = -22;

enum class EventType : uint8_t {
  kMouseDown,
  kMouseUp,
  kMouseMove,
  kDblClick,    // the second press of a double-click (no kMouseDown for it)
  kMouseWheel,
  kMouseEnter,  // the mouse came over the control
  kMouseLeave,
  kKeyDown,
  kKeyUp,
  kKeyPress,    // a character
};

// One input event as the receiving control sees it. Mouse positions are in
// the receiver's client coordinates (a control holding the capture may get
// positions outside itself, negative ones too). key is the virtual-key code
// of kKeyDown and kKeyUp and the character (a Unicode code point) of
// kKeyPress; a handler that sets it to 0 swallows the key.
struct Event {
  EventType type = EventType::kMouseMove;
  int x = 0;
  int y = 0;
  TMouseButton button = TMouseButton::kLeft;
  TShiftState shift = 0;
  uint32_t key = 0;
  int wheel_delta = 0;  // kMouseWheel: 120 per notch, positive away from the user
  bool operator==(const Event&) const = default;
};

}  // namespace qa
