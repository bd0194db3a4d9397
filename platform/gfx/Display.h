// The display a form shows on. Headless (the default) there is none: forms
// only keep their pictures. A live display backend registers itself here and
// hears what it must mirror on the desktop: a form showing, hiding, moving
// or resizing, changing its window state, repainting (with the rectangles
// that changed) and dying.
// GUI thread only; the calls come after the form's own state has changed.
#pragma once

#include <vector>

#include "platform/gfx/GfxTypes.h"

namespace qa {

class TCustomForm;

class FormDisplay {
 public:
  virtual ~FormDisplay() = default;
  virtual void FormShown(TCustomForm& form) = 0;
  virtual void FormHidden(TCustomForm& form) = 0;
  virtual void FormBoundsChanged(TCustomForm& form) = 0;
  // damage: the client rectangles just repainted into the form's Surface().
  virtual void FormPainted(TCustomForm& form, const std::vector<TRect>& damage) = 0;
  virtual void FormDestroyed(TCustomForm& form) = 0;
  // The form's window state changed by the program (minimised, maximised or
  // normal again); not called for a change the desktop reported.
  virtual void FormStateChanged(TCustomForm& form) { (void)form; }
  // Whether the desktop shows the form's window now (a window manager may
  // map a window again on its own, say when its owner comes back from
  // minimised).
  virtual bool WindowShowing(const TCustomForm& form) const { (void)form; return false; }
  // Puts the shown form's window on the desktop now, mapped and with its
  // picture, for a caller about to keep the GUI thread busy (the splash
  // while the local data load). Waits a second at most for the desktop.
  // True when the window is on the desktop, mapped and painted, on return
  // (a busy desktop may map it later: the caller asks again).
  virtual bool PresentNow(TCustomForm& form) {
    (void)form;
    return true;
  }
  // Whether a window manager frames the windows with title bars of its own
  // (a form that draws its caption itself leaves it to them then).
  virtual bool FramesWindows() const { return false; }
  // Where the pointer is on the screen now, when the desktop can tell
  // (false: it cannot). While a modal window shows, the desktop keeps the
  // pointer's motion over the program's other windows from them: the last
  // pointer event may lie far behind.
  virtual bool PointerPosition(TPoint* screen_pos) const {
    (void)screen_pos;
    return false;
  }
  // The program brings the shown form's window to the front with the
  // keyboard (a user's launch of a window already shown, perhaps under
  // others).
  virtual void BringToFront(TCustomForm& form) { FormShown(form); }
  // The form's next show is one the program makes on its own beside
  // `keeper` (a window announcing pushed data): the window does not take
  // the keyboard when the desktop maps it, the window holding it keeps it
  // and its place. With `stay_above` the window stays above keeper's from
  // then on, as a window the program owns, unless it would hide keeper's
  // (WouldHide); otherwise, and then, it goes under the window holding the
  // keyboard, as a desktop stacks a window that did not get the focus. A
  // click still activates it; a later show by the user takes the keyboard
  // as usual. Null keeper takes the request back.
  virtual void SetShownBeside(TCustomForm& form, TCustomForm* keeper, bool stay_above) {
    (void)form;
    (void)keeper;
    (void)stay_above;
  }
};

// The window `form`'s window stands above on a desktop, as the program's
// windows do on the system it comes from: its owner; else, for a window of
// the program other than the main form (and no popup), the shown main
// form, unless the form would hide it (WouldHide: the user could not reach
// the main window again; such a window is an ordinary one, which a click on
// the main window puts under it). nullptr: a window of its own.
TCustomForm* StandsAbove(const TCustomForm& form);
// Whether a window at `upper` over one at `lower` would hide it from the
// user: no strip of it kReachableStrip pixels wide (one the user can see
// and click) stays uncovered on any side.
constexpr int kReachableStrip = 32;
bool WouldHide(const TRect& upper, const TRect& lower);

// The registered display, or nullptr (headless). The caller keeps it alive
// until it sets nullptr again.
void SetFormDisplay(FormDisplay* display);
FormDisplay* GetFormDisplay();

}  // namespace qa
