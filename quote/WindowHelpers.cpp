/*
 * Helpers for moving and placing windows, closing forms, sizing list views and recognising window
 * messages. Dragging relies on state kept between calls: MouseDown stores the grab point that
 * MouseMove then measures from. Placement also keeps state, so a window is positioned once and
 * later calls leave it where the user put it.
 */
#include "quote/WindowHelpers.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "core/Log.h"
#include "platform/gfx/Control.h"
#include "platform/gfx/Form.h"
#include "platform/gfx/ListView.h"
#include "platform/gfx/Screen.h"
#include "platform/gfx/WindowMessages.h"

namespace qa {

namespace {

// Whether a windowed control strictly inside parent has that window handle.
bool HasChildWindow(const TWinControl& parent, HWND handle) {
  for (int i = 0; i < parent.ControlCount(); ++i) {
    auto* child = dynamic_cast<TWinControl*>(parent.Controls(i));
    // Controls without a window of their own are skipped; the others are searched to any depth.
    if (child == nullptr) continue;
    if (child->HandleAllocated() && child->Handle() == handle) return true;
    if (HasChildWindow(*child, handle)) return true;
  }
  return false;
}

}  // namespace

void TControlCommand_CTYD::MouseDown(TMouseButton button, int x, int y) {
  if (button != TMouseButton::kLeft) return;
  dragging_ = true;
  x_ = x;
  y_ = y;
}

void TControlCommand_CTYD::MouseMove(TControl& window, int x, int y) {
  if (!dragging_) return;
  // The grab point stays fixed because x and y are relative to the moving window. Grabbed at 10
  // and now at 15, a window at Left 100 moves to 105, which puts the pointer back over 10.
  window.SetBounds(window.Left() + x - x_, window.Top() + y - y_, window.Width(), window.Height());
}

void TControlCommand_CTWZ::PlaceOnce(const TControl& main_window, TCustomForm& window) {
  const TScreen* screen = window.Screen();
  PlaceOnce(main_window, window, screen != nullptr ? screen->DesktopRect() : TRect{0, 0, 1920, 1080});
}

void TControlCommand_CTWZ::PlaceOnce(const TControl& main_window, TControl& window, const TRect& work_area) {
  if (Placed) return;
  Placed = true;
  // A saved position counts only if at least half the window fits before the right and bottom
  // edges: at width 400 and a right edge of 1920, SavedX may reach 1720.
  const bool saved = SavedX >= 0 && SavedY >= 0 && SavedX + window.Width() / 2 <= work_area.right &&
                     SavedY + window.Height() / 2 <= work_area.bottom;
  if (saved) window.SetBounds(SavedX, SavedY, window.Width(), window.Height());
  else window.SetBounds(main_window.Left() + XOffset, main_window.Top() + YOffset, window.Width(), window.Height());
}

void CloseOtherForms(TCustomForm& main_window) {
  TScreen* screen = main_window.Screen();
  if (screen == nullptr) return;
  std::vector<TCustomForm*> forms;
  // The pointers are copied first because closing a form can change the screen's list during the
  // walk.
  for (int i = 0; i < screen->FormCount(); ++i) forms.push_back(screen->Forms(i));
  for (auto it = forms.rbegin(); it != forms.rend(); ++it) {
    TCustomForm* form = *it;
    // A form closed earlier may have taken this one with it.
    if (!screen->HasForm(form) || form == &main_window || !form->Visible()) continue;
    // A form that throws while closing is logged, and the remaining forms are still closed.
    try {
      form->Close();
    } catch (const std::exception& e) {
      WriteLog(std::string("CloseOtherForms: ") + e.what());
    }
  }
}

void SetListViewCount(TListView& view, int n) {
  n = std::max(n, 0);
  view.BeginUpdate();
  if (n == 0) {
    view.Clear();
  } else {
    while (view.ItemCount() > n) view.DeleteItem(view.ItemCount() - 1);
    // The first column is the item's own text, so four columns need three sub-items.
    const size_t subs = static_cast<size_t>(std::max(view.ColumnCount() - 1, 0));
    while (view.ItemCount() < n) view.AddItem(std::string(), std::vector<std::string>(subs));
  }
  view.EndUpdate();
}

void AddEmptySubItems(TListItem& item, int n) {
  if (n <= 1) return;
  // n counts the item's own text too, so n = 4 appends three; existing sub-items stay in front.
  item.SubItems().insert(item.SubItems().end(), static_cast<size_t>(n - 1), std::string());
  item.Changed();
}

bool IsCloseMessageFor(HWND window, const Message& m) { return m.msg == kWmClose && m.window == window; }

void IsChildRightClickMsg(TWinControl& window, const Message& m, bool& flag) {
  // Messages for other windows, including the parent itself, leave flag untouched; for a child,
  // flag is set or cleared.
  if (m.window == 0 || !HasChildWindow(window, m.window)) return;
  flag = m.msg == kWmContextMenu || m.msg == kWmRButtonDown || m.msg == kWmRButtonUp;
}

}  // namespace qa
