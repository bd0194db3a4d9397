// Window message numbers that the program's own helpers test for, beside
// the paint message of Control.h. They keep the numbers the desktop system
// gives them, so that messages logged or posted by number stay readable.
#pragma once

#include <cstdint>

namespace qa {

constexpr uint32_t kWmClose = 0x0010;        // a window is asked to close
constexpr uint32_t kWmContextMenu = 0x007B;  // the context menu key or a right click
constexpr uint32_t kWmRButtonDown = 0x0204;
constexpr uint32_t kWmRButtonUp = 0x0205;

}  // namespace qa
