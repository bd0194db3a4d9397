// The live display on GTK 3: windows, input and the loop's waits. Built
// into the module "QaLive.so" with the desktop's services and the WebKit
// page engine; its entry QaLiveDisplayOpen is what LiveDisplay::Open calls.
#include "platform/live/LiveDisplay.h"

#include <gtk/gtk.h>
#include <sys/eventfd.h>
#include <unistd.h>


#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <exception>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/Clock.h"
#include "platform/Loop.h"
#include "platform/Sinks.h"
#include "platform/gfx/Application.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Edits.h"
#include "platform/live/gtk/LiveServices.h"
#include "platform/live/gtk/WebHost.h"
#include "platform/gfx/WebBrowser.h"
#include "platform/gfx/Display.h"
#include "platform/gfx/Fonts.h"
#include "platform/gfx/Form.h"
#include "platform/gfx/Screen.h"

namespace qa {

// X11Id.cpp: the X headers' macros stay out of this file.
unsigned long X11WindowId(GdkWindow* window);
bool X11HoldsInputFocus(GdkWindow* window);
// A window's upload image in memory shared with the X server (X11Upload.cpp).
struct X11Upload;
X11Upload* X11UploadCreate(cairo_t* cr, int width, int height);
void X11UploadDestroy(X11Upload* upload);
bool X11UploadPut(X11Upload* upload, cairo_t* cr, const uint32_t* bits, int width, int height);
bool X11UploadSizeIs(const X11Upload* upload, int width, int height);
// The root's children, bottom first (without a window manager: our windows).
std::vector<unsigned long> X11RootStackingOrder(GdkWindow* window);
bool X11WindowManagerRuns();

namespace {

// How long after its map a window shown beside the user's window refuses a
// focus nobody asked for (microseconds).
constexpr gint64 kUnaskedFocusUs = 1'000'000;

// The GSource that ends the loop's waits: it polls the wake handle (an
// eventfd written by the loop's wake hook) and times out at the deadline the
// loop gave for its next timer.
struct WakeSource {
  GSource source;
  GPollFD poll;
  int64_t deadline_ms;  // steady time; -1: none
  bool fired;
  MessageLoop* loop;
  int wait_depth;  // g_main_depth() inside our own Wait; -1 outside
  // Set by the wake hook when it writes the handle, cleared here as the
  // wait ends: work that arrives while a write is still unread needs none
  // of its own (the loop serves everything queued before it waits again).
  std::atomic<bool>* written;
};

gboolean WakePrepare(GSource* s, gint* timeout) {
  auto* w = reinterpret_cast<WakeSource*>(s);
  if (w->deadline_ms < 0) {
    *timeout = -1;
    return FALSE;
  }
  int64_t left = w->deadline_ms - GetClock().SteadyMs();
  *timeout = left > 0 ? static_cast<gint>(std::min<int64_t>(left, 1 << 30)) : 0;
  return left <= 0;
}

gboolean WakeCheck(GSource* s) {
  auto* w = reinterpret_cast<WakeSource*>(s);
  if ((w->poll.revents & G_IO_IN) != 0) return TRUE;
  return w->deadline_ms >= 0 && GetClock().SteadyMs() >= w->deadline_ms;
}

gboolean WakeDispatch(GSource* s, GSourceFunc, gpointer) {
  auto* w = reinterpret_cast<WakeSource*>(s);
  uint64_t n = 0;
  // Before the read: a write after it is read now or wakes the next wait.
  w->written->exchange(false, std::memory_order_acq_rel);
  if ((w->poll.revents & G_IO_IN) != 0) {
    ssize_t got = read(w->poll.fd, &n, sizeof n);
    (void)got;
  }
  w->deadline_ms = -1;
  w->fired = true;
  if (w->wait_depth != g_main_depth()) {
    // A loop of GTK's own (a file dialog, a clipboard wait): our messages,
    // synchronised calls and timers are served from here.
    w->loop->ProcessMessages();
    int64_t due = w->loop->NextTimerDueMs();
    w->deadline_ms = due;
  }
  return G_SOURCE_CONTINUE;
}

GSourceFuncs g_wake_funcs = {WakePrepare, WakeCheck, WakeDispatch, nullptr, nullptr, nullptr};

const char* CursorName(TCursor c) {
  switch (c) {
    case kCrNone: return "none";
    case kCrCross: return "crosshair";
    case kCrIBeam: return "text";
    case kCrSizeNESW: return "nesw-resize";
    case kCrSizeNS: return "ns-resize";
    case kCrSizeNWSE: return "nwse-resize";
    case kCrSizeWE: return "ew-resize";
    case kCrHourGlass: return "wait";
    case kCrDrag: return "alias";
    case kCrNoDrop: return "no-drop";
    case kCrHSplit: return "col-resize";
    case kCrVSplit: return "row-resize";
    case kCrNo: return "not-allowed";
    case kCrAppStart: return "progress";
    case kCrHelp: return "help";
    case kCrHandPoint: return "pointer";
    case kCrSizeAll: return "move";
    default: return "default";
  }
}

TShiftState KeyMods(guint state) {
  TShiftState s = 0;
  if (state & GDK_SHIFT_MASK) s |= kSsShift;
  if (state & GDK_CONTROL_MASK) s |= kSsCtrl;
  if (state & GDK_MOD1_MASK) s |= kSsAlt;
  return s;
}

bool ButtonOf(guint b, TMouseButton* out) {
  if (b == 1) *out = TMouseButton::kLeft;
  else if (b == 2) *out = TMouseButton::kMiddle;
  else if (b == 3) *out = TMouseButton::kRight;
  else return false;
  return true;
}

}  // namespace

struct GtkDisplayImpl : FormDisplay, WebHost {
  struct Win {
    TCustomForm* form = nullptr;
    GtkWidget* window = nullptr;
    GtkWidget* overlay = nullptr;  // the area, with page views above it
    GtkWidget* area = nullptr;
    GtkDisplayImpl* owner = nullptr;
    bool grabbed = false;
    bool present_pending = false;
    bool mapped = false;     // the desktop has mapped it
    bool presented = false;  // PresentNow saw it mapped and drawn
    int draws = 0;        // copies of the picture to the window
    // The desktop's sizes count once the window has taken the size we
    // asked for (before that they are GTK's defaults).
    bool settled = false;
    TRect asked;
    // Where the desktop last showed the client area (configure events).
    TRect on_desktop;
    // Shown beside a keeper without staying above it: once mapped it goes
    // under the window holding the keyboard, as a window that did not get
    // the focus (a window manager stacks it so by itself).
    bool under_keyboard = false;
    // Shown beside the window the user works in: a window manager may still
    // give it the keyboard as it maps it (one standing above the focused
    // window may take the focus). The first focus it gets, in its first
    // second on the desktop and without a press on it, goes back to the
    // active form.
    bool keyboard_unasked = false;
    gint64 mapped_us = 0;  // monotonic time of the map
    // The form's pixels in memory shared with the X server, for the draws
    // (none where the display has no such memory; a new one at a new size).
    std::unique_ptr<X11Upload, void (*)(X11Upload*)> upload{nullptr, X11UploadDestroy};
    bool upload_tried = false;
  };

  MessageLoop* loop = nullptr;
  TScreen* screen = nullptr;
  int wake_fd = -1;
  std::atomic<bool> wake_written{false};  // see WakeSource::written
  WakeSource* wake = nullptr;
  std::map<const TCustomForm*, std::unique_ptr<Win>> wins;
  // Forms shown beside a keeper of the keyboard (SetShownBeside): the
  // keeper, and whether the form stays above it.
  struct Beside {
    TCustomForm* keeper = nullptr;
    bool stay_above = false;
  };
  std::map<const TCustomForm*, Beside> beside;
  std::function<void(TCustomForm&)> on_presented;
  bool syncing = false;  // bounds coming from the desktop
  // Double-click detection, as the headless screen injects it: two presses
  // on one window while it shows (a press on the window that lay under one
  // just closed at the same spot, or on a window shown again where it
  // closed, is a first click: a button acts on a first click only).
  const TCustomForm* last_press_form = nullptr;
  guint32 last_press_time = 0;
  guint last_press_button = 0;
  double last_press_x = -1e9, last_press_y = -1e9;
  double scroll_rest = 0;
  GtkClipboardText clipboard;
  CanberraSoundPlayer sound;
  GtkDialogs dialogs;
  DialogProvider* saved_dialogs = nullptr;
  GtkIMContext* im = nullptr;
  Win* im_win = nullptr;  // the window the input method is attached to
  std::shared_ptr<WebHostLink> web_link = std::make_shared<WebHostLink>();
  gulong monitor_signal = 0;

  ~GtkDisplayImpl() override {
    SetFormDisplay(nullptr);
    SetClipboard(nullptr);
    SetSoundPlayer(nullptr);
    SetDialogProvider(saved_dialogs);
    SetWebEngineFactory(nullptr);
    web_link->host = nullptr;
    if (monitor_signal != 0) g_signal_handler_disconnect(gdk_screen_get_default(), monitor_signal);
    if (im != nullptr) {
      gtk_im_context_set_client_window(im, nullptr);
      g_object_unref(im);
    }
    for (auto& [f, w] : wins) DestroyWindow(w.get());
    wins.clear();
    if (loop != nullptr) loop->SetWaitHooks(nullptr, nullptr);
    if (wake != nullptr) {
      g_source_destroy(&wake->source);
      g_source_unref(&wake->source);
    }
    if (wake_fd >= 0) close(wake_fd);
  }

  // Runs fn for a GTK callback: nothing escapes into GTK; the error is
  // logged and shown in the error box once the callback has returned.
  template <class Fn>
  void Guard(const char* where, Fn&& fn) {
    // Anything but a paint may change what the idle pass looks at.
    if (loop != nullptr && std::strcmp(where, "paint") != 0) loop->NoteInput();
    try {
      fn();
    } catch (const std::exception& e) {
      ReportError(where, e.what());
    } catch (...) {
      ReportError(where, "unknown exception");
    }
  }
  // The developer's line goes to standard error; the user's box speaks the
  // program's language under the program's caption (its application title).
  void ReportError(const char* where, const std::string& what) override {
    std::fprintf(stderr, "exception in %s: %s\n", where, what.c_str());
    if (loop == nullptr) return;
    const std::string text = "程序运行出错：" + what;
    loop->PostThreadTask([text] {
      const TApplication* app = TApplication::Current();
      const std::string caption = app != nullptr && !app->Title().empty() ? app->Title() : std::string("错误");
      MessageBox(text, caption, kMbOk | kMbIconError);
    });
  }

  void Wait(int64_t max_wait_ms) {
    wake->fired = false;
    wake->deadline_ms = max_wait_ms < 0 ? -1 : GetClock().SteadyMs() + max_wait_ms;
    const int saved = wake->wait_depth;
    wake->wait_depth = g_main_depth() + 1;  // the depth our dispatch runs at
    g_main_context_iteration(nullptr, max_wait_ms != 0);
    wake->wait_depth = saved;
  }

  // By address only: the form may be gone (then it is not found).
  Win* Find(const TCustomForm* f) {
    auto it = wins.find(f);
    return it == wins.end() ? nullptr : it->second.get();
  }

  TPoint ToScreen(Win* w, double x, double y) const {
    return {w->form->Left() + static_cast<int>(x), w->form->Top() + static_cast<int>(y)};
  }

  void UpdateCursor(Win* w) {
    GdkWindow* gw = gtk_widget_get_window(w->area);
    if (gw == nullptr || screen == nullptr) return;
    GdkCursor* c = gdk_cursor_new_from_name(gdk_window_get_display(gw), CursorName(screen->CurrentCursor()));
    gdk_window_set_cursor(gw, c);
    if (c != nullptr) g_object_unref(c);
  }

  void ApplyFrame(Win* w) {
    TCustomForm& f = *w->form;
    GtkWindow* gw = GTK_WINDOW(w->window);
    gtk_window_set_title(gw, f.Caption().c_str());
    TFormBorderStyle b = f.BorderStyle();
    gtk_window_set_decorated(gw, b != TFormBorderStyle::kNone);
    gtk_window_set_resizable(gw, b == TFormBorderStyle::kSizeable || b == TFormBorderStyle::kSizeToolWin);
    if (b == TFormBorderStyle::kDialog) gtk_window_set_type_hint(gw, GDK_WINDOW_TYPE_HINT_DIALOG);
    if (b == TFormBorderStyle::kToolWindow || b == TFormBorderStyle::kSizeToolWin)
      gtk_window_set_type_hint(gw, GDK_WINDOW_TYPE_HINT_UTILITY);
    GdkGeometry geo{};
    geo.min_width = std::max(1, f.MinWidth());
    geo.min_height = std::max(1, f.MinHeight());
    gtk_window_set_geometry_hints(gw, nullptr, &geo, GDK_HINT_MIN_SIZE);
    gtk_widget_set_opacity(w->window, f.AlphaBlend() ? f.AlphaBlendValue() / 255.0 : 1.0);
    if (!gtk_widget_get_visible(w->window)) {
      // Shown now: above the window it belongs to (StandsAbove), or a
      // window of its own.
      TCustomForm* above = StandsAbove(f);
      Win* o = above != nullptr ? Find(above) : nullptr;
      gtk_window_set_transient_for(gw, o != nullptr ? GTK_WINDOW(o->window) : nullptr);
    } else if (Win* o = f.Owner() != nullptr ? Find(f.Owner()) : nullptr) {
      gtk_window_set_transient_for(gw, GTK_WINDOW(o->window));
    }
    gtk_window_set_modal(gw, f.Modal());
    Place(w);
  }

  void Place(Win* w) {
    TCustomForm& f = *w->form;
    GtkWindow* gw = GTK_WINDOW(w->window);
    // Already there (a form shown again to take the keyboard): asking again
    // would only make a window manager move its frame about.
    if (w->mapped && w->settled && f.BoundsRect() == w->on_desktop) return;
    w->asked = f.BoundsRect();
    w->settled = false;
    // A window of fixed size takes its size from its content's request
    // (GTK gives one asking for nothing 200 x 200, leaving a small dialog's
    // lower part bare): the area asks for the form's size.
    if (!gtk_window_get_resizable(gw)) {
      gtk_widget_set_size_request(w->area, std::max(1, f.Width()), std::max(1, f.Height()));
    } else {
      gtk_widget_set_size_request(w->area, -1, -1);
    }
    gtk_window_set_default_size(gw, std::max(1, f.Width()), std::max(1, f.Height()));
    gtk_window_move(gw, f.Left(), f.Top());
    gtk_window_resize(gw, std::max(1, f.Width()), std::max(1, f.Height()));
  }

  Win* Create(TCustomForm& f) {
    bool popup = screen != nullptr && screen->IsPopup(&f);
    auto w = std::make_unique<Win>();
    w->form = &f;
    w->owner = this;
    w->window = gtk_window_new(popup ? GTK_WINDOW_POPUP : GTK_WINDOW_TOPLEVEL);
    // A form's Left and Top are where its client area stands (what the
    // configure events report and the settings keep): a window manager
    // places the window so, its frame around it, not the frame there.
    gtk_window_set_gravity(GTK_WINDOW(w->window), GDK_GRAVITY_STATIC);
    w->overlay = gtk_overlay_new();
    w->area = gtk_drawing_area_new();
    gtk_widget_set_can_focus(w->area, TRUE);
    gtk_widget_add_events(w->area, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                       GDK_SCROLL_MASK | GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK |
                                       GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK | GDK_FOCUS_CHANGE_MASK);
    gtk_container_add(GTK_CONTAINER(w->window), w->overlay);
    gtk_container_add(GTK_CONTAINER(w->overlay), w->area);
    Win* raw = w.get();
    g_signal_connect(w->area, "draw", G_CALLBACK(OnDraw), raw);
    g_signal_connect(w->area, "button-press-event", G_CALLBACK(OnButton), raw);
    g_signal_connect(w->area, "button-release-event", G_CALLBACK(OnButton), raw);
    g_signal_connect(w->area, "motion-notify-event", G_CALLBACK(OnMotion), raw);
    g_signal_connect(w->area, "scroll-event", G_CALLBACK(OnScroll), raw);
    g_signal_connect(w->area, "enter-notify-event", G_CALLBACK(OnCrossing), raw);
    g_signal_connect(w->area, "leave-notify-event", G_CALLBACK(OnCrossing), raw);
    g_signal_connect(w->window, "key-press-event", G_CALLBACK(OnKey), raw);
    g_signal_connect(w->window, "key-release-event", G_CALLBACK(OnKey), raw);
    g_signal_connect(w->window, "focus-in-event", G_CALLBACK(OnFocusIn), raw);
    g_signal_connect(w->window, "focus-out-event", G_CALLBACK(OnFocusOut), raw);
    g_signal_connect(w->window, "delete-event", G_CALLBACK(OnDelete), raw);
    g_signal_connect(w->window, "configure-event", G_CALLBACK(OnConfigure), raw);
    g_signal_connect(w->window, "map-event", G_CALLBACK(OnMap), raw);
    g_signal_connect(w->window, "window-state-event", G_CALLBACK(OnWindowState), raw);
    g_signal_connect(w->area, "grab-broken-event", G_CALLBACK(OnGrabBroken), raw);
    g_signal_connect(w->window, "focus-out-event", G_CALLBACK(OnFocusLeaves), raw);
    if (popup) {
      gtk_window_set_accept_focus(GTK_WINDOW(w->window), FALSE);
      // A group of its own: a modal form's GTK grab covers its group and
      // would send the popup's presses to the modal form (a drop-down list
      // of a dialog took keys but no clicks).
      GtkWindowGroup* group = gtk_window_group_new();
      gtk_window_group_add_window(group, GTK_WINDOW(w->window));
      g_object_unref(group);
    }
    wins[&f] = std::move(w);
    return raw;
  }

  // ---- input method ----------------------------------------------------------------
  // The focused control when it takes composed text.
  ImeClient* ImeTarget() {
    if (screen == nullptr) return nullptr;
    return dynamic_cast<ImeClient*>(screen->ActiveControl());
  }

  // Follows the focus: the context sits on the active form's window and
  // knows where the caret is.
  void FollowFocus() {
    if (im == nullptr || screen == nullptr) return;
    TCustomForm* active = screen->ActiveForm();
    Win* w = active != nullptr ? Find(active) : nullptr;
    ImeClient* client = ImeTarget();
    if (w != im_win) {
      if (im_win != nullptr) gtk_im_context_focus_out(im);
      gtk_im_context_set_client_window(im, w != nullptr ? gtk_widget_get_window(w->area) : nullptr);
      im_win = w;
      if (w != nullptr && client != nullptr) gtk_im_context_focus_in(im);
    }
    if (w != nullptr && client != nullptr) {
      TRect caret = client->ImeCaretRect();
      GdkRectangle r{caret.left - w->form->Left(), caret.top - w->form->Top(), std::max(1, caret.Width()),
                     std::max(1, caret.Height())};
      gtk_im_context_set_cursor_location(im, &r);
    }
  }

  static void OnImCommit(GtkIMContext*, gchar* text, gpointer data) {
    auto* self = static_cast<GtkDisplayImpl*>(data);
    if (self->screen == nullptr || text == nullptr) return;
    std::string s(text);
    self->Guard("input method", [&] {
      // Composed text arrives as typed characters.
      size_t i = 0;
      while (i < s.size()) self->screen->KeyPress(NextUtf8Char(s, i));
    });
  }

  static void OnImPreedit(GtkIMContext* ctx, gpointer data) {
    auto* self = static_cast<GtkDisplayImpl*>(data);
    gchar* text = nullptr;
    gint cursor = 0;
    gtk_im_context_get_preedit_string(ctx, &text, nullptr, &cursor);
    std::string s = text != nullptr ? text : "";
    g_free(text);
    self->Guard("input method", [&] {
      if (ImeClient* c = self->ImeTarget()) c->ImeSetPreedit(s, cursor);
    });
  }

  // ---- FormDisplay ------------------------------------------------------------
  void FormShown(TCustomForm& f) override {
    Win* w = Find(&f);
    if (w == nullptr) w = Create(f);
    ApplyFrame(w);
    if (f.WindowState() == TWindowState::kMaximized) gtk_window_maximize(GTK_WINDOW(w->window));
    if (f.WindowState() == TWindowState::kMinimized) gtk_window_iconify(GTK_WINDOW(w->window));
    bool popup = screen != nullptr && screen->IsPopup(&f);
    const auto keeper = beside.find(&f);
    const bool keeps_away = keeper != beside.end();
    const bool mapping = !gtk_widget_get_visible(w->window);
    if (keeps_away) {
      // This time without the focus on map (GTK marks the window's user
      // time 0, and the desktop leaves the keyboard where it is); when
      // asked, above the keeper from now on, as a window the program owns,
      // unless it would hide the keeper (the user could not reach it
      // again): then under the window holding the keyboard.
      TCustomForm* k = keeper->second.keeper;
      Win* kw = keeper->second.stay_above && !WouldHide(f.BoundsRect(), k->BoundsRect()) ? Find(k) : nullptr;
      gtk_window_set_transient_for(GTK_WINDOW(w->window), kw != nullptr ? GTK_WINDOW(kw->window) : nullptr);
      w->under_keyboard = mapping && kw == nullptr;
      w->keyboard_unasked = mapping;
      beside.erase(keeper);
    }
    gtk_window_set_focus_on_map(GTK_WINDOW(w->window), !popup && !keeps_away);
    gtk_widget_show_all(w->window);
    if (mapping && !popup) KeepModalOnTop(f);
    if (!popup && !keeps_away) {
      gtk_widget_grab_focus(w->area);
      // The keyboard comes with it: a window manager hands it over on
      // request, without one the window takes it itself.
      TakeKeyboard(w, GDK_CURRENT_TIME);
    }
  }

  // Gives the window the desktop's keyboard focus unless it has it (a
  // window manager is asked to activate it; without one the X focus is set
  // straight). A form other than the modal one does not take it.
  void TakeKeyboard(Win* w, guint32 time) {
    if (screen != nullptr && screen->ModalForm() != nullptr && screen->ModalForm() != w->form) return;
    GdkWindow* gw = gtk_widget_get_window(w->window);
    if (gw == nullptr || !gdk_window_is_visible(gw)) return;
    // Without a window manager GTK counts a window under the pointer as
    // active while the X focus is elsewhere (the root, after a focused
    // window went away): only the X focus itself tells.
    if (gtk_window_is_active(GTK_WINDOW(w->window)) && (FramesWindows() || X11HoldsInputFocus(gw))) return;
    gdk_window_focus(gw, time);
    // Without a window manager that raised the window over the ones kept
    // above it (a window manager keeps them there itself).
    if (!FramesWindows()) RaiseKeptAbove(w);
  }

  // The shown windows kept above `keeper`'s (its dialogs, tool windows and
  // the pop-ups shown beside it) go back over it, in the order they stood,
  // and the modal window stays on top.
  void RaiseKeptAbove(Win* keeper) {
    RaiseTransientsOf(keeper);
    if (TCustomForm* modal = screen != nullptr ? screen->ModalForm() : nullptr; modal != keeper->form) {
      KeepModalOnTop(*keeper->form);
    }
  }
  void RaiseTransientsOf(Win* keeper) {
    std::vector<GdkWindow*> kept;
    for (auto& [f, w] : wins) {
      if (w.get() == keeper || !gtk_widget_get_visible(w->window)) continue;
      if (gtk_window_get_transient_for(GTK_WINDOW(w->window)) != GTK_WINDOW(keeper->window)) continue;
      if (GdkWindow* gw = gtk_widget_get_window(w->window)) kept.push_back(gw);
    }
    if (kept.empty()) return;
    // Bottom first, as the X server stacks them now (a window manager's
    // frames are not ours: then as found).
    const std::vector<unsigned long> order = X11RootStackingOrder(kept.front());
    auto place = [&order](GdkWindow* gw) {
      const auto it = std::find(order.begin(), order.end(), X11WindowId(gw));
      return it - order.begin();
    };
    std::stable_sort(kept.begin(), kept.end(), [&](GdkWindow* a, GdkWindow* b) { return place(a) < place(b); });
    for (GdkWindow* gw : kept) gdk_window_raise(gw);
  }

  // A window just shown (a push, a window its timer brings up) never covers
  // the modal window the user must answer: the modal window, with the
  // windows kept above it, goes back on top. Nothing for the modal window
  // itself and the windows it owns.
  void KeepModalOnTop(const TCustomForm& shown) {
    TCustomForm* modal = screen != nullptr ? screen->ModalForm() : nullptr;
    if (modal == nullptr || modal == &shown || StandsAbove(shown) == modal) return;
    Win* m = Find(modal);
    GdkWindow* gw = m != nullptr && gtk_widget_get_visible(m->window) ? gtk_widget_get_window(m->window) : nullptr;
    if (gw == nullptr) return;
    gdk_window_raise(gw);
    RaiseTransientsOf(m);
  }

  // Without a window manager nobody hands the keyboard on when the window
  // holding it goes (X gives it to the root): the active form takes it,
  // once the program has chosen it.
  static gboolean KeyboardToActive(gpointer data) {
    auto* self = static_cast<GtkDisplayImpl*>(data);
    if (std::find(Alive().begin(), Alive().end(), self) == Alive().end() || self->screen == nullptr) {
      return G_SOURCE_REMOVE;
    }
    TCustomForm* active = self->screen->ModalForm() != nullptr ? self->screen->ModalForm() : self->screen->ActiveForm();
    if (Win* w = active != nullptr ? self->Find(active) : nullptr; w != nullptr && active->Visible()) {
      self->TakeKeyboard(w, GDK_CURRENT_TIME);
    }
    return G_SOURCE_REMOVE;
  }

  bool FramesWindows() const override {
    return X11WindowManagerRuns();
  }

  bool PointerPosition(TPoint* screen_pos) const override {
    GdkDisplay* d = gdk_display_get_default();
    GdkSeat* seat = d != nullptr ? gdk_display_get_default_seat(d) : nullptr;
    GdkDevice* pointer = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
    if (pointer == nullptr) return false;
    gint x = 0, y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    *screen_pos = {x, y};
    return true;
  }

  bool PresentNow(TCustomForm& f) override {
    Win* w = Find(&f);
    if (w == nullptr || !gtk_widget_get_visible(w->window)) return false;
    bool expired = false;
    auto expire = [](gpointer p) -> gboolean {
      *static_cast<bool*>(p) = true;
      return G_SOURCE_REMOVE;
    };
    if (w->mapped && w->presented) {
      // On the desktop already: its events (a late expose) are served for
      // 50 ms.
      const guint limit = g_timeout_add(50, expire, &expired);
      while (!expired) g_main_context_iteration(nullptr, TRUE);
      (void)limit;
      return w->mapped;
    }
    const guint limit = g_timeout_add(1000, expire, &expired);
    while (!w->mapped && !expired) g_main_context_iteration(nullptr, TRUE);
    const int drawn = w->draws;
    gtk_widget_queue_draw(w->area);
    while (w->draws == drawn && !expired) g_main_context_iteration(nullptr, TRUE);
    if (!expired) g_source_remove(limit);
    w->presented = w->mapped && w->draws != drawn;
    gdk_display_sync(gtk_widget_get_display(w->window));
    return w->presented;
  }

  void FormHidden(TCustomForm& f) override {
    Win* w = Find(&f);
    if (w == nullptr) return;
    const bool had_keyboard = !FramesWindows() && screen != nullptr && !screen->IsPopup(&f) &&
                              X11HoldsInputFocus(gtk_widget_get_window(w->window));
    w->mapped = w->presented = false;
    if (last_press_form == &f) last_press_form = nullptr;
    Ungrab(w);
    gtk_widget_hide(w->window);
    if (had_keyboard) g_idle_add_full(G_PRIORITY_DEFAULT, KeyboardToActive, this, nullptr);
  }

  void BringToFront(TCustomForm& f) override {
    Win* w = Find(&f);
    if (w == nullptr || !gtk_widget_get_visible(w->window)) {
      FormShown(f);
      return;
    }
    if (GdkWindow* gw = gtk_widget_get_window(w->window)) gdk_window_raise(gw);
    gtk_widget_grab_focus(w->area);
    TakeKeyboard(w, GDK_CURRENT_TIME);
    RaiseKeptAbove(w);
  }

  void FormBoundsChanged(TCustomForm& f) override {
    Win* w = Find(&f);
    if (w == nullptr || syncing) return;
    Place(w);
  }

  void FormPainted(TCustomForm& f, const std::vector<TRect>& damage) override {
    Win* w = Find(&f);
    if (w == nullptr) return;
    // A caption set while the form shows (a caption change invalidates it).
    const gchar* title = gtk_window_get_title(GTK_WINDOW(w->window));
    if (title == nullptr || f.Caption() != title) gtk_window_set_title(GTK_WINDOW(w->window), f.Caption().c_str());
    for (const TRect& r : RectsToCopy(damage, f.Surface().Width(), f.Surface().Height())) {
      gtk_widget_queue_draw_area(w->area, r.left, r.top, r.Width(), r.Height());
    }
  }

  void FormStateChanged(TCustomForm& f) override {
    Win* w = Find(&f);
    if (w == nullptr) return;
    GtkWindow* gw = GTK_WINDOW(w->window);
    switch (f.WindowState()) {
      case TWindowState::kMinimized: gtk_window_iconify(gw); break;
      case TWindowState::kMaximized:
        gtk_window_deiconify(gw);
        gtk_window_maximize(gw);
        break;
      case TWindowState::kNormal:
        gtk_window_deiconify(gw);
        gtk_window_unmaximize(gw);
        break;
    }
  }

  bool WindowShowing(const TCustomForm& f) const override {
    auto it = wins.find(&f);
    return it != wins.end() && gtk_widget_get_visible(it->second->window);
  }

  void SetShownBeside(TCustomForm& f, TCustomForm* keeper, bool stay_above) override {
    if (keeper == nullptr || keeper == &f) {
      beside.erase(&f);
    } else {
      beside[&f] = {keeper, stay_above};
    }
  }

  void FormDestroyed(TCustomForm& f) override {
    // (GTK lets the windows kept above a window go when it goes.)
    beside.erase(&f);
    std::erase_if(beside, [&f](const auto& b) { return b.second.keeper == &f; });
    if (last_press_form == &f) last_press_form = nullptr;  // a new form may take its address
    auto it = wins.find(&f);
    if (it == wins.end()) return;
    if (it->second.get() == im_win) {
      gtk_im_context_set_client_window(im, nullptr);
      im_win = nullptr;
    }
    Ungrab(it->second.get());
    DestroyWindow(it->second.get());
    wins.erase(it);
  }

  // Page views leave the window first: their engines outlive it.
  static void DestroyWindow(Win* w) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(w->overlay));
    for (GList* c = children; c != nullptr; c = c->next) {
      if (c->data != w->area) gtk_container_remove(GTK_CONTAINER(w->overlay), GTK_WIDGET(c->data));
    }
    g_list_free(children);
    gtk_widget_destroy(w->window);
  }

  // The screen's size and work area are the primary monitor's.
  void TakeMonitor() {
    if (screen == nullptr) return;
    const TRect m = PrimaryRect(false), work = PrimaryRect(true);
    screen->SetDesktop(m.Width(), m.Height(), work.Offset(-m.left, -m.top));
  }
  static void OnMonitorsChanged(GdkScreen*, gpointer data) {
    auto* self = static_cast<GtkDisplayImpl*>(data);
    self->Guard("desktop", [&] { self->TakeMonitor(); });
  }
  static TRect PrimaryRect(bool work_area) {
    GdkDisplay* d = gdk_display_get_default();
    GdkMonitor* m = gdk_display_get_primary_monitor(d);
    if (m == nullptr) m = gdk_display_get_monitor(d, 0);
    GdkRectangle r{0, 0, 1920, 1080};
    if (m != nullptr) {
      if (work_area) {
        gdk_monitor_get_workarea(m, &r);
      } else {
        gdk_monitor_get_geometry(m, &r);
      }
    }
    return {r.x, r.y, r.x + r.width, r.y + r.height};
  }

  // ---- WebHost ----------------------------------------------------------------------
  GtkWidget* PageLayer(const TCustomForm& form) override {
    Win* w = Find(&form);
    return w != nullptr ? w->overlay : nullptr;
  }

  // ---- the pointer grab of popups --------------------------------------------------
  // The topmost popup (menu, drop-down list; never a hint) holds the
  // pointer: a press outside every window of ours comes to it, and the
  // screen closes the popups. The grab goes with the popup that holds it,
  // passing to the popup below while one shows.
  bool TakesGrab(const Win* w) const {
    if (screen == nullptr) return false;
    const auto& popups = screen->Popups();
    return std::find(popups.begin(), popups.end(), w->form) != popups.end();
  }

  void Grab(Win* w) {
    GdkWindow* gw = gtk_widget_get_window(w->area);
    if (gw == nullptr || !gdk_window_is_visible(gw)) return;
    GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(w->window));
    for (auto& [f, other] : wins) other->grabbed = false;  // one grab a seat
    w->grabbed = seat != nullptr && gdk_seat_grab(seat, gw, GDK_SEAT_CAPABILITY_ALL_POINTING, TRUE, nullptr,
                                                  nullptr, nullptr, nullptr) == GDK_GRAB_SUCCESS;
  }

  void Ungrab(Win* w) {
    if (!w->grabbed) return;
    w->grabbed = false;
    GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(w->window));
    if (seat != nullptr) gdk_seat_ungrab(seat);
    if (screen == nullptr) return;
    const auto& popups = screen->Popups();
    for (auto it = popups.rbegin(); it != popups.rend(); ++it) {
      Win* below = Find(*it);
      if (below != nullptr && below != w && gtk_widget_get_mapped(below->window)) {
        Grab(below);
        return;
      }
    }
  }

  bool PointerGrabbed() const {
    GdkDisplay* d = gdk_display_get_default();
    GdkSeat* seat = d != nullptr ? gdk_display_get_default_seat(d) : nullptr;
    return seat != nullptr && gdk_display_device_is_grabbed(d, gdk_seat_get_pointer(seat));
  }

  // Another program took the pointer: the popups close.
  static gboolean OnGrabBroken(GtkWidget*, GdkEvent*, gpointer data) {
    auto* w = static_cast<Win*>(data);
    GtkDisplayImpl* self = w->owner;
    if (!w->grabbed) return FALSE;
    w->grabbed = false;
    self->Guard("popup", [&] {
      if (self->screen != nullptr) self->screen->ClosePopups();
    });
    return FALSE;
  }

  // The program lost the focus to another one: the popups close (checked
  // once the focus has settled; it moves between our windows too).
  static gboolean OnFocusLeaves(GtkWidget*, GdkEventFocus*, gpointer data) {
    auto* w = static_cast<Win*>(data);
    g_idle_add_full(G_PRIORITY_DEFAULT, CheckFocusLost, w->owner, nullptr);
    return FALSE;
  }
  static gboolean CheckFocusLost(gpointer data) {
    auto* self = static_cast<GtkDisplayImpl*>(data);
    if (std::find(Alive().begin(), Alive().end(), self) == Alive().end() || self->screen == nullptr) {
      return G_SOURCE_REMOVE;
    }
    for (auto& [f, w] : self->wins) {
      if (gtk_window_is_active(GTK_WINDOW(w->window))) return G_SOURCE_REMOVE;
    }
    // Without a window manager the focus follows the pointer: over a
    // window of ours (a popup takes no focus) it has not left us.
    GdkDisplay* d = gdk_display_get_default();
    GdkSeat* seat = gdk_display_get_default_seat(d);
    GdkWindow* under = seat != nullptr ? gdk_device_get_window_at_position(gdk_seat_get_pointer(seat), nullptr, nullptr)
                                       : nullptr;
    if (under != nullptr) {
      GdkWindow* top = gdk_window_get_toplevel(under);
      for (auto& [f, w] : self->wins) {
        if (gtk_widget_get_window(w->window) == top) return G_SOURCE_REMOVE;
      }
    }
    if (!self->screen->Popups().empty()) {
      self->Guard("popup", [&] { self->screen->ClosePopups(); });
    }
    return G_SOURCE_REMOVE;
  }

  // The draw through the window's shared upload image (X11Upload.cpp): false
  // when it cannot serve this draw (Cairo's own upload then does).
  static bool PutShared(Win& w, cairo_t* cr, const TBitmap& bmp) {
    if (w.upload != nullptr && !X11UploadSizeIs(w.upload.get(), bmp.Width(), bmp.Height())) {
      w.upload.reset();
      w.upload_tried = false;
    }
    if (w.upload == nullptr && !w.upload_tried) {
      w.upload_tried = true;  // a display without shared memory refuses once a size
      w.upload.reset(X11UploadCreate(cr, bmp.Width(), bmp.Height()));
    }
    return w.upload != nullptr && X11UploadPut(w.upload.get(), cr, bmp.Bits(), bmp.Width(), bmp.Height());
  }

  // ---- GTK callbacks --------------------------------------------------------------
  static gboolean OnDraw(GtkWidget* area, cairo_t* cr, gpointer data) {
    auto* w = static_cast<Win*>(data);
    w->owner->Guard("paint", [&] {
      const TBitmap& bmp = w->form->Surface();
      if (bmp.Empty()) return;
      if (!PutShared(*w, cr, bmp)) {
        // The surface only reads the pixels; Cairo's API is not const.
        cairo_surface_t* src = cairo_image_surface_create_for_data(
            reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(bmp.Bits())), CAIRO_FORMAT_ARGB32, bmp.Width(),
            bmp.Height(), bmp.Width() * 4);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(cr, src, 0, 0);
        cairo_paint(cr);  // GTK has clipped to the damaged area
        cairo_surface_destroy(src);
      }
      // A window larger than its form (the desktop's choice, before the
      // form takes the new size) shows the form's colour there, never
      // whatever the window held.
      const int aw = gtk_widget_get_allocated_width(area), ah = gtk_widget_get_allocated_height(area);
      if (aw > bmp.Width() || ah > bmp.Height()) {
        const TColor c = ResolveColor(w->form->Color());
        cairo_set_source_rgb(cr, (c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, ((c >> 16) & 0xFF) / 255.0);
        if (aw > bmp.Width()) cairo_rectangle(cr, bmp.Width(), 0, aw - bmp.Width(), ah);
        if (ah > bmp.Height()) cairo_rectangle(cr, 0, bmp.Height(), std::min(aw, bmp.Width()), ah - bmp.Height());
        cairo_fill(cr);
      }
      ++w->draws;
      // Only a presented handler waits for the server (a round trip a frame).
      if (w->owner->on_presented && !w->present_pending) {
        w->present_pending = true;
        g_idle_add_full(G_PRIORITY_DEFAULT, OnPresented, w->form, nullptr);
      }
    });
    return TRUE;
  }

  // After the copy reached the display server.
  static gboolean OnPresented(gpointer data) {
    auto* form = static_cast<TCustomForm*>(data);
    for (GtkDisplayImpl* self : Alive()) {
      Win* w = self->Find(form);
      if (w == nullptr) continue;
      w->present_pending = false;
      gdk_display_sync(gtk_widget_get_display(w->window));
      if (self->on_presented) self->Guard("presented", [&] { self->on_presented(*form); });
    }
    return G_SOURCE_REMOVE;
  }

  static std::vector<GtkDisplayImpl*>& Alive() {
    static std::vector<GtkDisplayImpl*> all;
    return all;
  }

  static gboolean OnButton(GtkWidget*, GdkEventButton* e, gpointer data) {
    auto* w = static_cast<Win*>(data);
    GtkDisplayImpl* self = w->owner;
    TMouseButton b;
    if (!ButtonOf(e->button, &b) || self->screen == nullptr) return FALSE;
    if (e->type != GDK_BUTTON_PRESS && e->type != GDK_BUTTON_RELEASE) return TRUE;  // GTK's own double clicks
    TPoint p = self->ToScreen(w, e->x, e->y);
    TShiftState mods = KeyMods(e->state);
    const TCustomForm* form = w->form;  // w dies with the form
    if (e->type == GDK_BUTTON_PRESS && !self->screen->IsPopup(form)) {
      w->keyboard_unasked = false;
      if (!gtk_widget_has_focus(w->area)) gtk_widget_grab_focus(w->area);  // back from a page view
      self->TakeKeyboard(w, e->time);  // a click gives the window the keyboard
      // The press is this window's: its form comes to the screen's front
      // first. Without a window manager the focus the window takes comes
      // after the press, and the screen would hand the press to a form it
      // still stacks above this one where they overlap (the first click on
      // a pushed window's button went to the main window under it).
      TCustomForm* modal = self->screen->ModalForm();
      if ((modal == nullptr || modal == form) && form->Visible()) {
        self->Guard("focus", [&] { w->form->Show(); });
        if (self->Find(form) != w) return TRUE;
      }
    }
    self->Guard("mouse", [&] {
      if (e->type == GDK_BUTTON_PRESS) {
        gint dbl_time = 400, dbl_dist = 5;
        g_object_get(gtk_settings_get_default(), "gtk-double-click-time", &dbl_time, "gtk-double-click-distance",
                     &dbl_dist, nullptr);
        bool dbl = form == self->last_press_form && e->button == self->last_press_button &&
                   e->time - self->last_press_time <= guint32(dbl_time) &&
                   std::abs(e->x_root - self->last_press_x) <= dbl_dist &&
                   std::abs(e->y_root - self->last_press_y) <= dbl_dist;
        if (dbl) {
          self->last_press_button = 0;
          self->screen->MouseDoubleDown(p.x, p.y, b, mods);
        } else {
          self->last_press_button = e->button;
          self->last_press_form = form;
          self->last_press_time = e->time;
          self->last_press_x = e->x_root;
          self->last_press_y = e->y_root;
          self->screen->MouseDown(p.x, p.y, b, mods);
        }
      } else {
        self->screen->MouseUp(p.x, p.y, b, mods);
      }
    });
    if (self->Find(form) == w) self->UpdateCursor(w);
    return TRUE;
  }

  static gboolean OnMotion(GtkWidget*, GdkEventMotion* e, gpointer data) {
    auto* w = static_cast<Win*>(data);
    GtkDisplayImpl* self = w->owner;
    if (self->screen == nullptr) return FALSE;
    TPoint p = self->ToScreen(w, e->x, e->y);
    const TCustomForm* form = w->form;  // w dies with the form
    self->Guard("mouse", [&] { self->screen->MouseMove(p.x, p.y, KeyMods(e->state)); });
    if (self->Find(form) == w) self->UpdateCursor(w);
    return TRUE;
  }

  static gboolean OnScroll(GtkWidget*, GdkEventScroll* e, gpointer data) {
    auto* w = static_cast<Win*>(data);
    GtkDisplayImpl* self = w->owner;
    if (self->screen == nullptr) return FALSE;
    int notches = 0;
    if (e->direction == GDK_SCROLL_UP) notches = 1;
    else if (e->direction == GDK_SCROLL_DOWN) notches = -1;
    else if (e->direction == GDK_SCROLL_SMOOTH) {
      self->scroll_rest -= e->delta_y;
      notches = static_cast<int>(self->scroll_rest);
      self->scroll_rest -= notches;
    }
    if (notches == 0) return TRUE;
    TPoint p = self->ToScreen(w, e->x, e->y);
    self->Guard("wheel", [&] { self->screen->MouseWheel(p.x, p.y, notches * 120, KeyMods(e->state)); });
    return TRUE;
  }

  static gboolean OnCrossing(GtkWidget*, GdkEventCrossing* e, gpointer data) {
    auto* w = static_cast<Win*>(data);
    GtkDisplayImpl* self = w->owner;
    if (self->screen == nullptr || e->mode != GDK_CROSSING_NORMAL) return FALSE;
    self->Guard("mouse", [&] {
      if (e->type == GDK_ENTER_NOTIFY) {
        TPoint p = self->ToScreen(w, e->x, e->y);
        self->screen->MouseMove(p.x, p.y, KeyMods(e->state));
      } else if ((self->screen->ButtonsHeld() & kSsButtons) == 0) {
        // Off every window: the hovered control hears it leave.
        self->screen->MouseMove(-1000000, -1000000, KeyMods(e->state));
      }
    });
    return FALSE;
  }

  static gboolean OnKey(GtkWidget* widget, GdkEventKey* e, gpointer data) {
    auto* w = static_cast<Win*>(data);
    GtkDisplayImpl* self = w->owner;
    if (self->screen == nullptr) return FALSE;
    // A page view has the focus: the key is the page's.
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(w->window));
    if (focus != nullptr && focus != w->area) return FALSE;
    // The key's own number, whatever shift does to it (Shift+1 is still '1').
    guint plain = e->keyval;
    GdkKeymap* map = gdk_keymap_get_for_display(gtk_widget_get_display(widget));
    gdk_keymap_translate_keyboard_state(map, e->hardware_keycode,
                                        static_cast<GdkModifierType>(e->state & GDK_MOD2_MASK), e->group, &plain,
                                        nullptr, nullptr, nullptr);
    uint16_t vk = VirtualKeyFromGdkKey(plain);
    if (vk == 0) vk = VirtualKeyFromGdkKey(e->keyval);
    TShiftState mods = KeyMods(e->state);
    self->FollowFocus();
    if (self->im != nullptr && self->ImeTarget() != nullptr && gtk_im_context_filter_keypress(self->im, e)) {
      return TRUE;  // the input method took it (composing, or committed)
    }
    self->Guard("key", [&] {
      if (e->type == GDK_KEY_PRESS) {
        if (vk != 0) self->screen->KeyDown(vk, mods);
        char32_t ch = 0;
        if (!(mods & kSsAlt)) {
          if ((mods & kSsCtrl) && vk >= 'A' && vk <= 'Z') {
            ch = vk - 'A' + 1;
          } else if (!(mods & kSsCtrl)) {
            ch = gdk_keyval_to_unicode(e->keyval);
            if (ch == 0x7f) ch = 0;
          }
        }
        if (ch != 0) self->screen->KeyPress(ch);
      } else if (vk != 0) {
        self->screen->KeyUp(vk, mods);
      }
    });
    return TRUE;
  }

  static gboolean OnFocusIn(GtkWidget*, GdkEventFocus*, gpointer data) {
    auto* w = static_cast<Win*>(data);
    GtkDisplayImpl* self = w->owner;
    if (self->screen == nullptr || self->screen->IsPopup(w->form) || !w->form->Visible()) return FALSE;
    if (self->screen->ModalForm() != nullptr && self->screen->ModalForm() != w->form) return FALSE;
    if (std::exchange(w->keyboard_unasked, false) &&
        (!w->mapped || g_get_monotonic_time() - w->mapped_us < kUnaskedFocusUs)) {
      TCustomForm* active = self->screen->ActiveForm();
      Win* a = active != nullptr && active != w->form && active->Visible() ? self->Find(active) : nullptr;
      if (a != nullptr) {
        self->TakeKeyboard(a, GDK_CURRENT_TIME);
        return FALSE;
      }
    }
    self->Guard("focus", [&] { w->form->Show(); });
    self->FollowFocus();
    return FALSE;
  }

  // A confined mouse (a chart's drag) is let go whenever a window of the
  // program loses the focus: the release may never come to us.
  static gboolean OnFocusOut(GtkWidget*, GdkEventFocus*, gpointer data) {
    auto* w = static_cast<Win*>(data);
    if (w->owner->loop != nullptr) w->owner->loop->NoteInput();
    if (w->owner->screen != nullptr) w->owner->screen->FocusLost();
    return FALSE;
  }

  static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
    auto* w = static_cast<Win*>(data);
    w->owner->Guard("close", [&] { w->form->Close(); });
    return TRUE;  // the form decides; its display hook hides the window
  }

  static gboolean OnConfigure(GtkWidget* widget, GdkEventConfigure* e, gpointer data) {
    auto* w = static_cast<Win*>(data);
    GtkDisplayImpl* self = w->owner;
    TCustomForm& f = *w->form;
    int x = e->x, y = e->y;
    if (gtk_widget_get_window(widget) != nullptr) {
      gdk_window_get_origin(gtk_widget_get_window(widget), &x, &y);
    }
    if (!w->settled) {
      if (e->width != w->asked.Width() || e->height != w->asked.Height()) return FALSE;
      w->settled = true;
    }
    w->on_desktop = {x, y, x + e->width, y + e->height};
    if (x == f.Left() && y == f.Top() && e->width == f.Width() && e->height == f.Height()) return FALSE;
    self->syncing = true;
    self->Guard("resize", [&] { f.SetBounds(x, y, e->width, e->height); });
    self->syncing = false;
    return FALSE;
  }

  // The desktop minimised, maximised or restored the window: the form takes
  // the state (leaving minimised raises the application's restore event).
  static gboolean OnWindowState(GtkWidget*, GdkEventWindowState* e, gpointer data) {
    auto* w = static_cast<Win*>(data);
    const GdkWindowState now = e->new_window_state;
    TWindowState state = TWindowState::kNormal;
    if ((now & GDK_WINDOW_STATE_ICONIFIED) != 0) {
      state = TWindowState::kMinimized;
    } else if ((now & GDK_WINDOW_STATE_MAXIMIZED) != 0) {
      state = TWindowState::kMaximized;
    }
    if ((e->changed_mask & (GDK_WINDOW_STATE_ICONIFIED | GDK_WINDOW_STATE_MAXIMIZED)) == 0) return FALSE;
    if (state == w->form->WindowState()) return FALSE;
    GtkDisplayImpl* self = w->owner;
    self->syncing = true;  // the desktop places the window itself
    self->Guard("window state", [&] { w->form->WindowStateFromDesktop(state); });
    self->syncing = false;
    return FALSE;
  }

  static gboolean OnMap(GtkWidget*, GdkEvent*, gpointer data) {
    auto* w = static_cast<Win*>(data);
    GtkDisplayImpl* self = w->owner;
    w->mapped = true;
    w->mapped_us = g_get_monotonic_time();
    if (std::exchange(w->under_keyboard, false) && self->screen != nullptr) {
      // Under the window holding the keyboard (without a window manager
      // the server maps it on top).
      TCustomForm* active = self->screen->ModalForm() != nullptr ? self->screen->ModalForm() : self->screen->ActiveForm();
      Win* a = active != nullptr && active != w->form ? self->Find(active) : nullptr;
      GdkWindow* below = a != nullptr && a->mapped ? gtk_widget_get_window(a->window) : nullptr;
      if (GdkWindow* gw = gtk_widget_get_window(w->window); gw != nullptr && below != nullptr) {
        gdk_window_restack(gw, below, FALSE);
      }
    }
    if (self->screen != nullptr && !self->screen->IsPopup(w->form) && self->screen->ActiveForm() == w->form) {
      // Only a mapped window can take the keyboard (without a window
      // manager the request at show time came too early).
      self->TakeKeyboard(w, GDK_CURRENT_TIME);
    }
    if (self->screen == nullptr || !self->screen->IsPopup(w->form)) return FALSE;
    if (self->TakesGrab(w)) {
      if (!w->grabbed) self->Grab(w);
    } else if (GdkWindow* gw = gtk_widget_get_window(w->window)) {
      // A hint takes no input: presses go to the window below it.
      cairo_region_t* none = cairo_region_create();
      gdk_window_input_shape_combine_region(gw, none, 0, 0);
      cairo_region_destroy(none);
    }
    return FALSE;
  }
};

class GtkLiveDisplay final : public LiveDisplay {
 public:
  explicit GtkLiveDisplay(std::unique_ptr<GtkDisplayImpl> impl) : impl_(std::move(impl)) {}
  ~GtkLiveDisplay() override;
  TRect MonitorRect() const override { return GtkDisplayImpl::PrimaryRect(false); }
  TRect WorkArea() const override { return GtkDisplayImpl::PrimaryRect(true); }
  void Attach(TScreen& screen) override;
  unsigned long WindowId(const TCustomForm& form) const override;
  bool PointerGrabbed() const override { return impl_->PointerGrabbed(); }
  void SetOnPresented(std::function<void(TCustomForm&)> handler) override {
    impl_->on_presented = std::move(handler);
  }

 private:
  std::unique_ptr<GtkDisplayImpl> impl_;
};

LiveDisplay* OpenGtkDisplay(MessageLoop& loop, std::string* error) {
  // GTK's own texts (the stock dialogs) in the program's language; GTK
  // reads the locale once, at its first start.
  static const bool chinese = (UseChineseStockTexts(), true);
  (void)chinese;
  if (!gtk_init_check(nullptr, nullptr)) {
    if (error != nullptr) *error = "cannot open the display";
    return nullptr;
  }
  auto impl = std::make_unique<GtkDisplayImpl>();
  impl->loop = &loop;
  impl->wake_fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (impl->wake_fd < 0) {
    if (error != nullptr) *error = "cannot make the wake handle";
    return nullptr;
  }
  GSource* s = g_source_new(&g_wake_funcs, sizeof(WakeSource));
  impl->wake = reinterpret_cast<WakeSource*>(s);
  impl->wake->poll.fd = impl->wake_fd;
  impl->wake->poll.events = G_IO_IN;
  impl->wake->deadline_ms = -1;
  g_source_add_poll(s, &impl->wake->poll);
  g_source_set_can_recurse(s, TRUE);
  impl->wake->loop = &loop;
  impl->wake->wait_depth = -1;
  impl->wake->written = &impl->wake_written;
  g_source_attach(s, nullptr);
  GtkDisplayImpl* raw = impl.get();
  impl->web_link->host = raw;
  SetWebEngineFactory([link = impl->web_link](TWebBrowser& browser) { return MakeLazyWebEngine(browser, link); });
  SetClipboard(&impl->clipboard);
  SetSoundPlayer(&impl->sound);
  impl->saved_dialogs = GetDialogProvider();
  SetDialogProvider(&impl->dialogs);
  // A stock dialog sits over the form in front (the modal one first).
  impl->dialogs.SetOwnerLookup([raw]() -> void* {
    if (raw->screen == nullptr) return nullptr;
    TCustomForm* owner = raw->screen->ModalForm() != nullptr ? raw->screen->ModalForm() : raw->screen->ActiveForm();
    auto* w = owner != nullptr ? raw->Find(owner) : nullptr;
    return w != nullptr ? w->window : nullptr;
  });
  impl->im = gtk_im_multicontext_new();
  g_signal_connect(impl->im, "commit", G_CALLBACK(GtkDisplayImpl::OnImCommit), raw);
  g_signal_connect(impl->im, "preedit-changed", G_CALLBACK(GtkDisplayImpl::OnImPreedit), raw);
  int fd = impl->wake_fd;
  loop.SetWaitHooks([raw](int64_t ms) { raw->Wait(ms); },
                    [fd, written = &impl->wake_written] {
                      if (written->exchange(true, std::memory_order_acq_rel)) return;  // still unread
                      uint64_t one = 1;
                      ssize_t put = write(fd, &one, sizeof one);
                      (void)put;
                    });
  GtkDisplayImpl::Alive().push_back(raw);
  return new GtkLiveDisplay(std::move(impl));
}

GtkLiveDisplay::~GtkLiveDisplay() {
  std::erase(GtkDisplayImpl::Alive(), impl_.get());
  impl_.reset();
}

void GtkLiveDisplay::Attach(TScreen& screen) {
  impl_->screen = &screen;
  impl_->TakeMonitor();
  if (impl_->monitor_signal == 0) {
    impl_->monitor_signal = g_signal_connect(gdk_screen_get_default(), "monitors-changed",
                                             G_CALLBACK(GtkDisplayImpl::OnMonitorsChanged), impl_.get());
  }
  SetFormDisplay(impl_.get());
  for (int i = screen.FormCount() - 1; i >= 0; --i) {
    TCustomForm* f = screen.Forms(i);
    if (f->Visible()) {
      impl_->FormShown(*f);
      f->Invalidate();
    }
  }
}

unsigned long GtkLiveDisplay::WindowId(const TCustomForm& form) const {
  GtkDisplayImpl::Win* w = impl_->Find(&form);
  if (w == nullptr) return 0;
  return X11WindowId(gtk_widget_get_window(w->window));
}

}  // namespace qa

// The module's entry (LiveDisplay::Open). Nothing escapes: a failure is the
// answer nullptr with its reason.
extern "C" __attribute__((visibility("default"))) qa::LiveDisplay* QaLiveDisplayOpen(qa::MessageLoop* loop,
                                                                                      std::string* error) {
  try {
    return qa::OpenGtkDisplay(*loop, error);
  } catch (const std::exception& e) {
    if (error != nullptr) *error = e.what();
    return nullptr;
  }
}
