// Rectangle arithmetic, the message boxes and the check-all routines of the
// stock-pool windows. GUI thread only (the boxes and lists).
#pragma once

#include <cstdint>
#include <string>

#include "platform/gfx/GfxTypes.h"

namespace qa {
class TVirtualDrawTree;
}

namespace qa::web {

inline int RectWidth(const TRect& r) { return r.right - r.left; }
inline int RectHeight(const TRect& r) { return r.bottom - r.top; }
// Grown by dx on the left and right, dy on the top and bottom (negative
// values shrink).
inline TRect InflateRectBy(const TRect& r, int dx, int dy) { return {r.left - dx, r.top - dy, r.right + dx, r.bottom + dy}; }
// Each edge moved outwards by its amount.
inline TRect InflateRectBy(const TRect& r, int left, int top, int right, int bottom) {
  return {r.left - left, r.top - top, r.right + right, r.bottom + bottom};
}
enum class TRectSide : uint8_t { kLeft = 0, kRight = 1, kTop = 2, kBottom = 3 };
// The side's part of the rectangle: trunc(fraction x width) wide (left and
// right) or trunc(fraction x height) high (top and bottom).
TRect RectPart(const TRect& r, TRectSide side, double fraction);

enum class TQaDialogType : uint8_t { kWarning, kError, kInformation, kConfirmation };
// The standard box of the dialog type with its title; the button pressed.
int ShowMessageBox(const std::string& text, TQaDialogType type, uint32_t buttons, int default_button);
void ShowInfoBox(const std::string& text);
void ShowErrorBox(const std::string& text);
// The dialog type's title.
const char* DialogTypeTitle(TQaDialogType type);

// Every row with a check box checked (unchecked); the tree repaints.
void CheckAllNodes(TVirtualDrawTree& tree);
void UncheckAllNodes(TVirtualDrawTree& tree);

}  // namespace qa::web
