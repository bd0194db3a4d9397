// The X window id of a GDK window, apart: the X headers define macros
// (KeyPress, ...) that clash with our names.
#include <gtk/gtk.h>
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

}  // namespace qa
