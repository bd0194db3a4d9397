// The page engine of the live display: a WebKitWebView in the overlay of
// the browser's form window, placed over the control's bounds. Only http,
// https and about:blank load, whoever asks (the program, a link, a script,
// a redirect); pages open no windows, downloads nothing, ask no
// permissions and show no context menu; silent, their dialogs are dropped.
// An isolated script reports the element under each mouse press.
#include <webkit2/webkit2.h>

#include <cstdio>
#include <exception>
#include <set>
#include <string>
#include <type_traits>

#include "platform/Loop.h"
#include "platform/gfx/Form.h"
#include "platform/gfx/WebBrowser.h"
#include "platform/live/gtk/WebHost.h"

namespace qa {

namespace {

// The world the element script runs in: page scripts cannot see its
// message handler, so they cannot forge or hide presses.
constexpr char kWorld[] = "qa";
constexpr char kHandler[] = "qaElement";

// Sends the pressed element and its parent (capture phase, before the
// page's own handlers can stop it). Texts are cut at 64K characters.
constexpr char kElementScript[] = R"JS(
document.addEventListener('mousedown', function (e) {
  var el = e.target;
  if (el && el.nodeType !== 1) el = el.parentElement;
  if (!el) return;
  var p = el.parentElement;
  function href(x) { return x && typeof x.href === 'string' ? x.href : ''; }
  function text(x) { var t = x.innerText; if (typeof t !== 'string') t = x.textContent || ''; return t.substring(0, 65536); }
  window.webkit.messageHandlers.qaElement.postMessage({
    tag: el.tagName || '', text: text(el), href: href(el),
    parentTag: p ? (p.tagName || '') : '', parentHref: href(p)
  });
}, true);
)JS";

std::string PropertyText(JSCValue* object, const char* name) {
  JSCValue* v = jsc_value_object_get_property(object, name);
  std::string out;
  if (v != nullptr && jsc_value_is_string(v)) {
    gchar* s = jsc_value_to_string(v);
    if (s != nullptr) out = s;
    g_free(s);
  }
  if (v != nullptr) g_object_unref(v);
  return out;
}

class WebKitEngine;

// Engines alive now: deferred calls check here before they run.
std::set<WebKitEngine*>& Engines() {
  static std::set<WebKitEngine*> all;
  return all;
}

class WebKitEngine final : public WebEngine {
 public:
  // The web view, and with it WebKit's processes and monitors, comes with
  // the first page asked for: a browser that never loads a page (a banner
  // without a site) costs nothing.
  WebKitEngine(TWebBrowser& browser, std::shared_ptr<WebHostLink> link) : browser_(browser), link_(std::move(link)) {
    Engines().insert(this);
  }

  ~WebKitEngine() override {
    Engines().erase(this);
    if (view_ == nullptr) return;
    g_signal_handlers_disconnect_by_data(view_, this);
    g_signal_handlers_disconnect_by_data(content_, this);
    webkit_web_view_stop_loading(view_);
    if (GtkWidget* parent = gtk_widget_get_parent(GTK_WIDGET(view_))) {
      gtk_container_remove(GTK_CONTAINER(parent), GTK_WIDGET(view_));
    }
    gtk_widget_destroy(GTK_WIDGET(view_));
    g_object_unref(view_);
    webkit_user_content_manager_unregister_script_message_handler_in_world(content_, kHandler, kWorld);
    g_object_unref(content_);
  }

  void Navigate(const std::string& url) override {
    if (view_ == nullptr && url == "about:blank") {
      // The blank page is what the control paints without a view: no view
      // is made for it (views blank their browser when they hide). Its
      // events come later, as WebKit's would; the second only while no
      // page was asked for meanwhile.
      Later([url](WebKitEngine& e) { e.browser_.FireNavigateComplete(url); });
      Later([url](WebKitEngine& e) {
        if (e.view_ == nullptr) e.browser_.FireDocumentComplete(url);
      });
      return;
    }
    MakeView();
    failed_ = false;
    webkit_web_view_load_uri(view_, url.c_str());
  }

  void Stop() override {
    if (view_ != nullptr) webkit_web_view_stop_loading(view_);
  }

  void Place(const TRect& r, bool visible) override {
    place_rect_ = r;
    place_visible_ = visible;
    placed_once_ = true;
    if (view_ != nullptr) PlaceView();
  }

  void SetSilent(bool silent) override { silent_ = silent; }

 private:
  void MakeView() {
    if (view_ != nullptr) return;
    content_ = webkit_user_content_manager_new();
    WebKitUserScript* script =
        webkit_user_script_new_for_world(kElementScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                         WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kWorld, nullptr, nullptr);
    webkit_user_content_manager_add_script(content_, script);
    webkit_user_script_unref(script);
    webkit_user_content_manager_register_script_message_handler_in_world(content_, kHandler, kWorld);
    g_signal_connect(content_, (std::string("script-message-received::") + kHandler).c_str(),
                     G_CALLBACK(OnElement), this);

    view_ = WEBKIT_WEB_VIEW(webkit_web_view_new_with_user_content_manager(content_));
    g_object_ref_sink(view_);
    WebKitSettings* settings = webkit_web_view_get_settings(view_);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    g_signal_connect(view_, "load-changed", G_CALLBACK(OnLoadChanged), this);
    g_signal_connect(view_, "load-failed", G_CALLBACK(OnLoadFailed), this);
    g_signal_connect(view_, "decide-policy", G_CALLBACK(OnDecidePolicy), this);
    g_signal_connect(view_, "create", G_CALLBACK(OnCreate), this);
    g_signal_connect(view_, "close", G_CALLBACK(OnClose), this);
    g_signal_connect(view_, "context-menu", G_CALLBACK(OnContextMenu), this);
    g_signal_connect(view_, "script-dialog", G_CALLBACK(OnScriptDialog), this);
    g_signal_connect(view_, "permission-request", G_CALLBACK(OnPermission), this);
    g_signal_connect(view_, "web-process-terminated", G_CALLBACK(OnCrashed), this);
    // Where the control is now: the last placement, or the control's own.
    if (!placed_once_) {
      const TPoint o = browser_.ClientToScreen({0, 0});
      place_rect_ = {o.x, o.y, o.x + browser_.Width(), o.y + browser_.Height()};
      place_visible_ = browser_.Showing();
    }
    PlaceView();
  }

  void PlaceView() {
    const TRect& r = place_rect_;
    const bool visible = place_visible_;
    WebHost* host = link_ ? link_->host : nullptr;
    TCustomForm* form = browser_.ParentForm();
    GtkWidget* layer = host != nullptr && form != nullptr ? host->PageLayer(*form) : nullptr;
    GtkWidget* view = GTK_WIDGET(view_);
    GtkWidget* parent = gtk_widget_get_parent(view);
    if (parent != layer) {
      if (parent != nullptr) gtk_container_remove(GTK_CONTAINER(parent), view);
      if (layer != nullptr) gtk_overlay_add_overlay(GTK_OVERLAY(layer), view);
    }
    if (layer == nullptr) return;
    // Form coordinates; the overlay places its child by its margins.
    const TRect in_form = r.Offset(-form->Left(), -form->Top());
    if (!(in_form == placed_)) {
      placed_ = in_form;
      gtk_widget_set_halign(view, GTK_ALIGN_START);
      gtk_widget_set_valign(view, GTK_ALIGN_START);
      gtk_widget_set_margin_start(view, std::max(0, in_form.left));
      gtk_widget_set_margin_top(view, std::max(0, in_form.top));
      gtk_widget_set_size_request(view, std::max(1, in_form.Width()), std::max(1, in_form.Height()));
    }
    const bool show = visible && !r.IsEmpty();
    if (gtk_widget_get_visible(view) != show) gtk_widget_set_visible(view, show);
  }

  template <class Fn>
  static void Guard(WebKitEngine* self, const char* where, Fn&& fn) {
    // A page event may change what the idle pass looks at.
    if (MessageLoop* loop = MessageLoop::Current()) loop->NoteInput();
    try {
      fn();
    } catch (const std::exception& e) {
      self->Report(where, e.what());
    } catch (...) {
      self->Report(where, "unknown exception");
    }
  }
  void Report(const char* where, const std::string& what) {
    if (link_ && link_->host != nullptr) {
      link_->host->ReportError(where, what);
    } else {
      std::fprintf(stderr, "exception in %s: %s\n", where, what.c_str());
    }
  }

  // Runs fn on the engine from the main loop, later (not inside WebKit's
  // own decision), unless the engine has gone by then.
  template <class Fn>
  void Later(Fn fn) {
    struct Call {
      WebKitEngine* engine;
      Fn fn;
    };
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          auto* call = static_cast<Call*>(data);
          if (Engines().count(call->engine) != 0) Guard(call->engine, "web page", [&] { call->fn(*call->engine); });
          return G_SOURCE_REMOVE;
        },
        new Call{this, std::move(fn)}, [](gpointer data) { delete static_cast<Call*>(data); });
  }

  static std::string UriOf(WebKitWebView* view) {
    const gchar* uri = webkit_web_view_get_uri(view);
    return uri != nullptr ? uri : "";
  }

  static void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    auto* self = static_cast<WebKitEngine*>(data);
    if (event == WEBKIT_LOAD_STARTED) self->failed_ = false;
    const std::string uri = UriOf(view);
    // The browser's handlers may delete the browser and this engine: they
    // come last.
    if (event == WEBKIT_LOAD_COMMITTED) {
      Guard(self, "web page", [&] { self->browser_.FireNavigateComplete(uri); });
    } else if (event == WEBKIT_LOAD_FINISHED && !self->failed_) {
      Guard(self, "web page", [&] { self->browser_.FireDocumentComplete(uri); });
    }
  }

  static gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data) {
    auto* self = static_cast<WebKitEngine*>(data);
    // Refused here (reported when refused): the page shown goes on.
    if (g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE)) {
      return TRUE;
    }
    self->failed_ = true;
    if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)) return TRUE;  // stopped
    const std::string url = uri != nullptr ? uri : "";
    const int code = error != nullptr ? error->code : 0;
    Guard(self, "web page", [&] { self->browser_.FireNavigateError(url, code); });
    return TRUE;  // no error page of WebKit's own
  }

  static gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                 gpointer data) {
    auto* self = static_cast<WebKitEngine*>(data);
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
      // What the view cannot show would be a download: none.
      if (!webkit_response_policy_decision_is_mime_type_supported(WEBKIT_RESPONSE_POLICY_DECISION(decision))) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
      }
      return FALSE;
    }
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const gchar* raw = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    std::string url = raw != nullptr ? raw : "";
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
      // Never a window of the page's own; the browser decides whether it
      // loads here.
      webkit_policy_decision_ignore(decision);
      self->Later([url](WebKitEngine& e) { e.browser_.FireNewWindow(url); });
      return TRUE;
    }
    if (!IsLoadableUrl(url)) {
      webkit_policy_decision_ignore(decision);
      self->Later([url](WebKitEngine& e) { e.browser_.FireNavigateError(url, -1); });
      return TRUE;
    }
    webkit_policy_decision_use(decision);
    return TRUE;
  }

  static GtkWidget* OnCreate(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

  static void OnClose(WebKitWebView*, gpointer data) {
    auto* self = static_cast<WebKitEngine*>(data);
    self->Later([](WebKitEngine& e) { e.browser_.FireClose(); });
  }

  static gboolean OnContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer) {
    return TRUE;
  }

  static gboolean OnScriptDialog(WebKitWebView*, WebKitScriptDialog*, gpointer data) {
    // Handled (and answered "no") without a dialog when silent.
    return static_cast<WebKitEngine*>(data)->silent_ ? TRUE : FALSE;
  }

  static gboolean OnPermission(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
    webkit_permission_request_deny(request);
    return TRUE;
  }

  static void OnCrashed(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer) {
    std::fprintf(stderr, "web view: the page process ended (%d)\n", static_cast<int>(reason));
  }

  static void OnElement(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
    auto* self = static_cast<WebKitEngine*>(data);
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    if (value == nullptr || !jsc_value_is_object(value)) return;
    TWebElement e;
    e.tag = PropertyText(value, "tag");
    e.text = PropertyText(value, "text");
    e.href = PropertyText(value, "href");
    e.parent_tag = PropertyText(value, "parentTag");
    e.parent_href = PropertyText(value, "parentHref");
    Guard(self, "web page", [&] { self->browser_.FireElementClick(e); });
  }

  TWebBrowser& browser_;
  std::shared_ptr<WebHostLink> link_;
  WebKitUserContentManager* content_ = nullptr;
  WebKitWebView* view_ = nullptr;
  TRect placed_{-1, -1, -1, -1};
  TRect place_rect_;  // the control's last placement (screen), kept until the view is made
  bool place_visible_ = false;
  bool placed_once_ = false;
  bool silent_ = true;
  bool failed_ = false;
};

}  // namespace

std::unique_ptr<WebEngine> MakeWebKitEngine(TWebBrowser& browser, std::shared_ptr<WebHostLink> link) {
  return std::make_unique<WebKitEngine>(browser, std::move(link));
}

}  // namespace qa

extern "C" __attribute__((visibility("default"))) qa::WebEngine* QaWebEngineMake(
    qa::TWebBrowser* browser, const std::shared_ptr<qa::WebHostLink>* link) {
  static_assert(std::is_same_v<decltype(&QaWebEngineMake), qa::WebEngineMakeFn>);
  return qa::MakeWebKitEngine(*browser, *link).release();
}
