// The X window id of a GDK window, whether it holds the X input focus,
// the root's stacking order and whether a window manager runs, apart: the X headers define macros
// (KeyPress, ...) that clash with our names.
#include <gtk/gtk.h>

#include <vector>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

namespace qa {

unsigned long X11WindowId(GdkWindow* window) {
#ifdef GDK_WINDOWING_X11
  if (window != nullptr && GDK_IS_X11_WINDOW(window)) return GDK_WINDOW_XID(window);
#endif
  return 0;
}

bool X11HoldsInputFocus(GdkWindow* window) {
#ifdef GDK_WINDOWING_X11
  if (window == nullptr || !GDK_IS_X11_WINDOW(window)) return false;
  Display* display = GDK_WINDOW_XDISPLAY(window);
  Window focus = None;
  int revert = 0;
  XGetInputFocus(display, &focus, &revert);
  return focus == GDK_WINDOW_XID(window);
#else
  (void)window;
  return true;
#endif
}

std::vector<unsigned long> X11RootStackingOrder(GdkWindow* window) {
  std::vector<unsigned long> ids;
#ifdef GDK_WINDOWING_X11
  if (window == nullptr || !GDK_IS_X11_WINDOW(window)) return ids;
  Display* display = GDK_WINDOW_XDISPLAY(window);
  Window root = None, parent = None;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) != 0) {
    ids.assign(children, children + count);
  }
  if (children != nullptr) XFree(children);
#else
  (void)window;
#endif
  return ids;
}

bool X11WindowManagerRuns() {
#ifdef GDK_WINDOWING_X11
  GdkScreen* s = gdk_screen_get_default();
  if (s == nullptr || !GDK_IS_X11_SCREEN(s)) return false;
  const char* name = gdk_x11_screen_get_window_manager_name(s);
  return name != nullptr && g_strcmp0(name, "unknown") != 0;
#else
  return false;
#endif
}

}  // namespace qa
