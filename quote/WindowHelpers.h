// Small helpers of the program's windows: moving a borderless window by
// dragging a shape on it, placing a window once beside the main window (or
// where it was last), closing the other forms, sizing a list view, and
// telling close and right-click messages apart in a message filter.
//
// GUI thread only.
#pragma once

#include <cstdint>

#include "platform/Loop.h"
#include "platform/gfx/Event.h"
#include "platform/gfx/GfxTypes.h"

namespace qa {

class TControl;
class TCustomForm;
class TListItem;
class TListView;
class TWinControl;

// Drags a window by a control on it: wire the control's mouse events here.
class TControlCommand_CTYD {
 public:
  // The left button starts dragging from (x, y).
  void MouseDown(TMouseButton button, int x, int y);
  // While dragging, moves window by the distance from the press point.
  void MouseMove(TControl& window, int x, int y);
  void MouseUp() { dragging_ = false; }
  bool Dragging() const { return dragging_; }

 private:
  bool dragging_ = false;
  int x_ = 0;
  int y_ = 0;
};

// Places a window once: where it was saved, when that keeps its centre
// inside the work area, else at the main window's top-left plus the
// offsets.
class TControlCommand_CTWZ {
 public:
  int XOffset = 0;
  int YOffset = 0;
  bool Placed = false;
  int SavedX = -1;
  int SavedY = -1;

  // The work area is the window's screen (the whole desktop).
  void PlaceOnce(const TControl& main_window, TCustomForm& window);
  // Only the first call places the window; later calls do nothing.
  void PlaceOnce(const TControl& main_window, TControl& window, const TRect& work_area);
};

// Closes every visible form of the main window's screen except the main
// window, the last form first; a form whose closing fails is skipped.
void CloseOtherForms(TCustomForm& main_window);

// Makes the list view hold exactly n items (one update): 0 clears it,
// fewer items delete from the end, more append empty items with one empty
// sub-item per column after the first.
void SetListViewCount(TListView& view, int n);
// Adds n - 1 empty sub-items to the item.
void AddEmptySubItems(TListItem& item, int n);

// The message asks window to close.
bool IsCloseMessageFor(HWND window, const Message& m);
// When the message's window is inside window, flag becomes whether the
// message is a context-menu or right-button message; otherwise flag is
// left as it was.
void IsChildRightClickMsg(TWinControl& window, const Message& m, bool& flag);

}  // namespace qa
