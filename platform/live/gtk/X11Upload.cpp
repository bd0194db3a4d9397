// A window's upload image in memory shared with the X server (MIT-SHM),
// apart: the X headers define macros (None, Status, Bool) that clash with
// our names.
//
// A form's pixels reach its window through the draw handler's Cairo
// context, whose target is GTK's buffer for the frame (an X pixmap). Cairo
// would copy the pixels into shared memory of its own for each draw, and
// frees that memory when it has been idle: a draw a second after the last
// maps fresh pages and faults in every 4 KB of them. The image here lives
// as long as its window: a draw copies the clip's rectangles into it and
// has the server put them into the buffer. The server reads the image after
// the request; its completion event says when the image may be written
// again. Until then a draw is left to Cairo.
#include <cairo.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#ifdef GDK_WINDOWING_X11
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <cairo-xlib.h>
#include <gdk/gdkx.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#endif

namespace qa {

struct X11Upload;

#ifdef GDK_WINDOWING_X11

struct X11Upload {
  Display* display = nullptr;
  XShmSegmentInfo info{};
  XImage* image = nullptr;
  int depth = 0;
  GC gc = nullptr;
  int completion_type = 0;
  bool attached = false;
  bool busy = false;  // a put the server has not finished reading
};

namespace {

GdkFilterReturn OnCompletion(GdkXEvent* xevent, GdkEvent*, gpointer data) {
  auto* up = static_cast<X11Upload*>(data);
  const auto* e = static_cast<const XEvent*>(xevent);
  if (e->type != up->completion_type) return GDK_FILTER_CONTINUE;
  const auto* done = reinterpret_cast<const XShmCompletionEvent*>(e);
  if (done->shmseg != up->info.shmseg) return GDK_FILTER_CONTINUE;
  up->busy = false;
  return GDK_FILTER_REMOVE;
}

// The target an image of this visual and depth can be put into: an X
// drawable of the same display, one device pixel a user unit.
bool Compatible(const X11Upload& up, cairo_surface_t* target) {
  if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_XLIB) return false;
  if (cairo_xlib_surface_get_display(target) != up.display) return false;
  if (cairo_xlib_surface_get_depth(target) != up.depth) return false;
  double sx = 1, sy = 1;
  cairo_surface_get_device_scale(target, &sx, &sy);
  return sx == 1 && sy == 1;
}

}  // namespace

void X11UploadDestroy(X11Upload* up) {
  if (up == nullptr) return;
  gdk_window_remove_filter(nullptr, OnCompletion, up);
  if (up->attached) XShmDetach(up->display, &up->info);
  if (up->image != nullptr) {
    up->image->data = nullptr;  // the segment's, detached below
    XDestroyImage(up->image);
  }
  if (up->gc != nullptr) XFreeGC(up->display, up->gc);
  if (up->info.shmaddr != nullptr && up->info.shmaddr != reinterpret_cast<char*>(-1)) shmdt(up->info.shmaddr);
  delete up;
}

X11Upload* X11UploadCreate(cairo_t* cr, int width, int height) {
  cairo_surface_t* target = cairo_get_target(cr);
  GdkDisplay* gd = gdk_display_get_default();
  if (width <= 0 || height <= 0 || gd == nullptr || !GDK_IS_X11_DISPLAY(gd)) return nullptr;
  if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_XLIB) return nullptr;
  double sx = 1, sy = 1;
  cairo_surface_get_device_scale(target, &sx, &sy);
  if (sx != 1 || sy != 1) return nullptr;  // a scaled desktop: Cairo scales the pixels
  Display* dpy = cairo_xlib_surface_get_display(target);
  if (dpy != GDK_DISPLAY_XDISPLAY(gd) || !XShmQueryExtension(dpy)) return nullptr;
  Visual* visual = cairo_xlib_surface_get_visual(target);
  const int depth = cairo_xlib_surface_get_depth(target);
  // The form's pixels as they are: 32 bits, red in bits 16-23.
  if (visual == nullptr || (depth != 24 && depth != 32) || visual->red_mask != 0xFF0000 ||
      visual->green_mask != 0xFF00 || visual->blue_mask != 0xFF) {
    return nullptr;
  }
  auto* up = new X11Upload;
  up->display = dpy;
  up->depth = depth;
  up->info.shmid = -1;
  up->image = XShmCreateImage(dpy, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &up->info,
                              static_cast<unsigned>(width), static_cast<unsigned>(height));
  if (up->image == nullptr || up->image->bits_per_pixel != 32 || up->image->byte_order != LSBFirst) {
    X11UploadDestroy(up);
    return nullptr;
  }
  const size_t bytes = static_cast<size_t>(up->image->bytes_per_line) * static_cast<size_t>(height);
  up->info.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (up->info.shmid < 0) {
    X11UploadDestroy(up);
    return nullptr;
  }
  up->info.shmaddr = static_cast<char*>(shmat(up->info.shmid, nullptr, 0));
  up->image->data = up->info.shmaddr;
  up->info.readOnly = False;
  bool attached = false;
  if (up->info.shmaddr != reinterpret_cast<char*>(-1)) {
    // A server elsewhere (a remote display) refuses the segment.
    gdk_x11_display_error_trap_push(gd);
    const Bool asked = XShmAttach(dpy, &up->info);
    XSync(dpy, False);
    attached = gdk_x11_display_error_trap_pop(gd) == 0 && asked;
  }
  // Freed by the system once both sides have let go of it.
  shmctl(up->info.shmid, IPC_RMID, nullptr);
  if (!attached) {
    X11UploadDestroy(up);
    return nullptr;
  }
  up->attached = true;
  up->completion_type = XShmGetEventBase(dpy) + ShmCompletion;
  gdk_window_add_filter(nullptr, OnCompletion, up);
  return up;
}

bool X11UploadSizeIs(const X11Upload* up, int width, int height) {
  return up != nullptr && up->image->width == width && up->image->height == height;
}

bool X11UploadPut(X11Upload* up, cairo_t* cr, const uint32_t* bits, int width, int height) {
  if (!X11UploadSizeIs(up, width, height) || up->busy) return false;
  cairo_surface_t* target = cairo_get_target(cr);
  if (!Compatible(*up, target)) return false;
  // User space to the drawable: whole pixels only.
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  double dx = 0, dy = 0;
  cairo_surface_get_device_offset(target, &dx, &dy);
  if (m.xx != 1 || m.yy != 1 || m.xy != 0 || m.yx != 0 || m.x0 + dx != std::floor(m.x0 + dx) ||
      m.y0 + dy != std::floor(m.y0 + dy)) {
    return false;
  }
  const int ox = static_cast<int>(m.x0 + dx), oy = static_cast<int>(m.y0 + dy);
  cairo_rectangle_list_t* clip = cairo_copy_clip_rectangle_list(cr);
  if (clip->status != CAIRO_STATUS_SUCCESS) {
    cairo_rectangle_list_destroy(clip);
    return false;
  }
  const Drawable drawable = cairo_xlib_surface_get_drawable(target);
  if (up->gc == nullptr) {
    XGCValues values;
    values.graphics_exposures = False;
    up->gc = XCreateGC(up->display, drawable, GCGraphicsExposures, &values);
  }
  // Cairo's own requests on the target go first; it rereads what we put.
  cairo_surface_flush(target);
  // The clip's rectangles on the form's pixels.
  struct Box {
    int x0, y0, x1, y1;
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
  };
  auto box = [&](int i) {
    const cairo_rectangle_t& r = clip->rectangles[i];
    return Box{std::max(0, static_cast<int>(std::floor(r.x))), std::max(0, static_cast<int>(std::floor(r.y))),
               std::min(width, static_cast<int>(std::ceil(r.x + r.width))),
               std::min(height, static_cast<int>(std::ceil(r.y + r.height)))};
  };
  int last = -1;
  for (int i = 0; i < clip->num_rectangles; ++i) {
    if (!box(i).Empty()) last = i;
  }
  auto* dst = reinterpret_cast<unsigned char*>(up->image->data);
  const size_t stride = static_cast<size_t>(up->image->bytes_per_line);
  for (int i = 0; i <= last; ++i) {
    const Box b = box(i);
    if (b.Empty()) continue;
    const size_t row_bytes = static_cast<size_t>(b.x1 - b.x0) * 4;
    for (int y = b.y0; y < b.y1; ++y) {
      std::memcpy(dst + static_cast<size_t>(y) * stride + static_cast<size_t>(b.x0) * 4,
                  bits + static_cast<size_t>(y) * static_cast<size_t>(width) + b.x0, row_bytes);
    }
    // The last one asks for the completion event: the server serves the
    // requests in order, so it comes after all of them.
    XShmPutImage(up->display, drawable, up->gc, up->image, b.x0, b.y0, b.x0 + ox, b.y0 + oy,
                 static_cast<unsigned>(b.x1 - b.x0), static_cast<unsigned>(b.y1 - b.y0), i == last ? True : False);
  }
  cairo_rectangle_list_destroy(clip);
  if (last >= 0) up->busy = true;
  cairo_surface_mark_dirty(target);
  return true;
}

#else

X11Upload* X11UploadCreate(cairo_t*, int, int) { return nullptr; }
void X11UploadDestroy(X11Upload*) {}
bool X11UploadSizeIs(const X11Upload*, int, int) { return false; }
bool X11UploadPut(X11Upload*, cairo_t*, const uint32_t*, int, int) { return false; }

#endif

}  // namespace qa
