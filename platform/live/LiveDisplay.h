// The live display: every visible form of a TScreen as a GTK window holding
// one drawing area, input from the desktop into the screen, and the message
// loop waiting inside GLib's main loop. Headless stays the default: the
// program opens a LiveDisplay only when WantLiveDisplay() says so.
//
// GTK and WebKit are not linked into the programs: the backend is the module
// "QaLive.so" (platform/live/gtk), loaded by the first Open. A headless run
// (qa-cli chart, the main window to PNG, the tests without a window) never
// loads it, nor the 180-odd libraries GTK and WebKit bring. WebKit is a
// module of its own, "QaWeb.so", that QaLive.so loads with the first web
// page. The modules resolve our own functions against the program (the
// programs export the qa namespace, LiveExports.list).
//
// GUI thread only (the thread of the loop).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/GfxTypes.h"

namespace qa {

class MessageLoop;
class TCustomForm;
class TScreen;

// Live when a display is named (X11 or Wayland) and QA_HEADLESS is not set;
// the arguments are the values of $DISPLAY, $WAYLAND_DISPLAY and
// $QA_HEADLESS (nullptr: unset). Empty values count as unset.
bool ChooseLiveDisplay(const char* display, const char* wayland, const char* headless);
// ChooseLiveDisplay on this process's environment.
bool WantLiveDisplay();

// The virtual-key number of a GDK key value (the X key symbol), 0 for keys
// without one. Letters give their upper-case code whatever the case.
uint16_t VirtualKeyFromGdkKey(uint32_t keyval);

// The rectangles of a repaint that are copied to the window: each damaged
// rectangle clipped to the surface, empty ones dropped, one covered by
// another dropped.
std::vector<TRect> RectsToCopy(const std::vector<TRect>& damage, int width, int height);

class LiveDisplay {
 public:
  // Loads the backend module (first call), opens the default display and
  // attaches the loop's waits to GLib's main context. nullptr (with the
  // reason in error) when the module does not load or there is no display.
  static std::unique_ptr<LiveDisplay> Open(MessageLoop& loop, std::string* error);
  // Closes every window and gives the loop its own waits back.
  virtual ~LiveDisplay();
  LiveDisplay(const LiveDisplay&) = delete;
  LiveDisplay& operator=(const LiveDisplay&) = delete;

  // The primary monitor's size and work area (desktop coordinates).
  virtual TRect MonitorRect() const = 0;
  virtual TRect WorkArea() const = 0;

  // Mirrors screen's forms from now on (one screen per display).
  virtual void Attach(TScreen& screen) = 0;

  // The X window id of a form's window (0 when it has none or the display
  // is not X11).
  virtual unsigned long WindowId(const TCustomForm& form) const = 0;
  // Whether the pointer is grabbed (by a popup of ours, while one shows).
  virtual bool PointerGrabbed() const = 0;
  // Called each time a form's window has shown a repaint on the screen (the
  // copy is done and the display server has it).
  virtual void SetOnPresented(std::function<void(TCustomForm& form)> handler) = 0;

 protected:
  LiveDisplay() = default;
};

// The display of a program started on a desktop. When none is wanted
// (WantLiveDisplay) *display stays empty and the program runs headless.
// When one is wanted and cannot be opened it returns false with the reason
// in *error: the program says so (LiveDisplayFailureText) and ends, rather
// than run headless where nobody asked for it.
[[nodiscard]] bool OpenWantedLiveDisplay(MessageLoop& loop, std::unique_ptr<LiveDisplay>* display,
                                         std::string* error);
// "PROGRAM: cannot show its windows: WHY" with the way to run it headless.
std::string LiveDisplayFailureText(const std::string& program, const std::string& why);

// The module's one entry (C linkage, found by name): opens the display as
// LiveDisplay::Open says; the caller owns the result.
using LiveDisplayOpenFn = LiveDisplay* (*)(MessageLoop* loop, std::string* error);
inline constexpr const char* kLiveModuleName = "QaLive.so";
inline constexpr const char* kLiveDisplayOpenEntry = "QaLiveDisplayOpen";

}  // namespace qa
