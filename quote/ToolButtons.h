// Emptying a tool bar of its buttons (the period and signal bars rebuild
// theirs). GUI thread.
#pragma once

#include <functional>

namespace qa {

class TToolBar;
class TPopupMenu;

// Frees every button of the bar, from the last to the first.
void FreeToolButtons(TToolBar& bar);
// As FreeToolButtons; each button's drop-down menu is first taken off the
// button and handed to `free_menu` (the menus belong to whoever made them).
void FreeToolButtonsAndMenus(TToolBar& bar, const std::function<void(TPopupMenu*)>& free_menu);

}  // namespace qa
