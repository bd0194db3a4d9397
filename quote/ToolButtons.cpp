/*
 * Deletes a tool bar's buttons from last to first, walking a copy of the button list because
 * deletion changes the bar's own.
 */
#include "quote/ToolButtons.h"

#include <vector>

#include "platform/gfx/ToolBars.h"

namespace qa {

void FreeToolButtons(TToolBar& bar) {
  const std::vector<TToolButton*> buttons = bar.Buttons();
  for (auto it = buttons.rbegin(); it != buttons.rend(); ++it) bar.DeleteButton(*it);
}

void FreeToolButtonsAndMenus(TToolBar& bar, const std::function<void(TPopupMenu*)>& free_menu) {
  const std::vector<TToolButton*> buttons = bar.Buttons();
  for (auto it = buttons.rbegin(); it != buttons.rend(); ++it) {
    // The menu is detached first, so the button holds no pointer to one that free_menu may have
    // destroyed.
    if (TPopupMenu* menu = (*it)->DropdownMenu()) {
      (*it)->SetDropdownMenu(nullptr);
      if (free_menu) free_menu(menu);
    }
    bar.DeleteButton(*it);
  }
}

}  // namespace qa
