/*
 * Cuts strips off the edges of rectangles, shows the message boxes and sets the check state of a
 * whole tree. Both short box functions go through ShowMessageBox, which turns the dialog type into
 * an icon and a title and the wanted default button's ID into a position. Nothing here keeps state
 * between calls.
 */
#include "web/QaMiscFuncs.h"

#include "platform/Conventions.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/VirtualDrawTree.h"

namespace qa::web {

// The fraction is not clamped, so above 1 the strip runs past the opposite edge. For a width of
// 101, kLeft at 0.5 takes trunc(50.5) = 50 pixels and kRight the last 50, which leaves the middle
// column in neither part.
TRect RectPart(const TRect& r, TRectSide side, double fraction) {
  const int w = static_cast<int>(conv::Trunc(fraction * RectWidth(r)));
  const int h = static_cast<int>(conv::Trunc(fraction * RectHeight(r)));
  switch (side) {
    case TRectSide::kLeft: return {r.left, r.top, r.left + w, r.bottom};
    case TRectSide::kRight: return {r.right - w, r.top, r.right, r.bottom};
    case TRectSide::kTop: return {r.left, r.top, r.right, r.top + h};
    case TRectSide::kBottom: return {r.left, r.bottom - h, r.right, r.bottom};
  }
  return r;
}

const char* DialogTypeTitle(TQaDialogType type) {
  switch (type) {
    case TQaDialogType::kWarning: return "警告";
    case TQaDialogType::kError: return "错误";
    case TQaDialogType::kInformation: return "信息";
    case TQaDialogType::kConfirmation: return "确认";
  }
  return "";
}

int ShowMessageBox(const std::string& text, TQaDialogType type, uint32_t buttons, int default_button) {
  uint32_t icon = kMbIconInformation;
  if (type == TQaDialogType::kWarning) icon = kMbIconWarning;
  if (type == TQaDialogType::kError) icon = kMbIconError;
  if (type == TQaDialogType::kConfirmation) icon = kMbIconQuestion;
  // The box takes its default as a position, and 0 leaves the first button. Cancel is second in
  // kMbOkCancel but third in kMbYesNoCancel, so the button set has to be looked at as well.
  uint32_t def = 0;
  // The second or third button of the set as the default.
  if (default_button == kIdNo || (default_button == kIdCancel && buttons == kMbOkCancel)) def = kMbDefButton2;
  if (default_button == kIdCancel && buttons == kMbYesNoCancel) def = kMbDefButton3;
  return MessageBox(text, DialogTypeTitle(type), buttons | icon | def);
}

void ShowInfoBox(const std::string& text) { (void)ShowMessageBox(text, TQaDialogType::kInformation, kMbOk, kIdOk); }

void ShowErrorBox(const std::string& text) { (void)ShowMessageBox(text, TQaDialogType::kError, kMbOk, kIdOk); }

void CheckAllNodes(TVirtualDrawTree& tree) { tree.SetAllCheckStates(TCheckState::kChecked); }

void UncheckAllNodes(TVirtualDrawTree& tree) { tree.SetAllCheckStates(TCheckState::kUnchecked); }

}  // namespace qa::web
