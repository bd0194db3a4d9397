// The live display's page engine before WebKit: each browser control gets
// a lazy engine that answers the blank page itself (views blank their
// browser when they hide; a banner without a site never loads one) and
// loads the module QaWeb.so (WebKit) with the first other page asked for,
// then hands every call to the WebKit engine it makes. A program that shows
// no page never loads WebKit.
#include <dlfcn.h>
#include <glib.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "platform/Loop.h"
#include "platform/gfx/WebBrowser.h"
#include "platform/live/gtk/WebHost.h"

namespace qa {

namespace {

struct WebModule {
  bool tried = false;
  WebEngineMakeFn make = nullptr;
};

// This module's folder: QaWeb.so is placed beside it.
std::string OwnFolder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&OwnFolder), &info) == 0 || info.dli_fname == nullptr) return {};
  const std::string path = info.dli_fname;
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string WebModulePath() {
  std::string beside = OwnFolder() + "/" + kWebModuleName;
  if (access(beside.c_str(), F_OK) == 0) return beside;
#ifdef QA_WEB_MODULE_PATH
  return QA_WEB_MODULE_PATH;
#else
  return beside;
#endif
}

// Loaded once, kept for the process (WebKit cannot be unloaded). A module
// that does not load is said once on stderr; pages then stay blank.
WebEngineMakeFn WebEngineMaker() {
  static WebModule module;
  if (module.tried) return module.make;
  module.tried = true;
  const std::string path = WebModulePath();
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (handle == nullptr) {
    const char* why = dlerror();
    std::fprintf(stderr, "web pages: cannot load %s: %s\n", path.c_str(), why != nullptr ? why : "unknown error");
    return nullptr;
  }
  module.make = reinterpret_cast<WebEngineMakeFn>(dlsym(handle, kWebEngineEntry));
  if (module.make == nullptr) std::fprintf(stderr, "web pages: %s has no entry %s\n", path.c_str(), kWebEngineEntry);
  return module.make;
}

class LazyWebEngine;

// Engines alive now: deferred calls check here before they run.
std::set<LazyWebEngine*>& LazyEngines() {
  static std::set<LazyWebEngine*> all;
  return all;
}

class LazyWebEngine final : public WebEngine {
 public:
  LazyWebEngine(TWebBrowser& browser, std::shared_ptr<WebHostLink> link) : browser_(browser), link_(std::move(link)) {
    LazyEngines().insert(this);
  }
  ~LazyWebEngine() override { LazyEngines().erase(this); }

  void Navigate(const std::string& url) override {
    if (!real_ && url == "about:blank") {
      // The blank page is what the control paints without a view. Its
      // events come later, as WebKit's would; the second only while no
      // page was asked for meanwhile.
      Later([url](LazyWebEngine& e) { e.browser_.FireNavigateComplete(url); });
      Later([url](LazyWebEngine& e) {
        if (!e.real_) e.browser_.FireDocumentComplete(url);
      });
      return;
    }
    if (!real_ && !MakeReal()) return;
    real_->Navigate(url);
  }

  void Stop() override {
    if (real_) real_->Stop();
  }

  void Place(const TRect& r, bool visible) override {
    if (real_) {
      real_->Place(r, visible);
      return;
    }
    place_rect_ = r;
    place_visible_ = visible;
    placed_once_ = true;
  }

  void SetSilent(bool silent) override {
    silent_ = silent;
    if (real_) real_->SetSilent(silent);
  }

 private:
  bool MakeReal() {
    const WebEngineMakeFn make = WebEngineMaker();
    if (make == nullptr) return false;
    real_.reset(make(&browser_, &link_));
    if (!real_) return false;
    // What the control told before: the engine's first view takes it.
    real_->SetSilent(silent_);
    if (placed_once_) real_->Place(place_rect_, place_visible_);
    return true;
  }

  void Report(const char* where, const std::string& what) {
    if (link_ && link_->host != nullptr) {
      link_->host->ReportError(where, what);
    } else {
      std::fprintf(stderr, "exception in %s: %s\n", where, what.c_str());
    }
  }

  // Runs fn on the engine from the main loop, later, unless the engine has
  // gone by then.
  template <class Fn>
  void Later(Fn fn) {
    struct Call {
      LazyWebEngine* engine;
      Fn fn;
    };
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          auto* call = static_cast<Call*>(data);
          if (LazyEngines().count(call->engine) == 0) return G_SOURCE_REMOVE;
          // A page event may change what the idle pass looks at.
          if (MessageLoop* loop = MessageLoop::Current()) loop->NoteInput();
          try {
            call->fn(*call->engine);
          } catch (const std::exception& e) {
            call->engine->Report("web page", e.what());
          } catch (...) {
            call->engine->Report("web page", "unknown exception");
          }
          return G_SOURCE_REMOVE;
        },
        new Call{this, std::move(fn)}, [](gpointer data) { delete static_cast<Call*>(data); });
  }

  TWebBrowser& browser_;
  std::shared_ptr<WebHostLink> link_;
  std::unique_ptr<WebEngine> real_;
  TRect place_rect_;
  bool place_visible_ = false;
  bool placed_once_ = false;
  bool silent_ = true;
};

}  // namespace

std::unique_ptr<WebEngine> MakeLazyWebEngine(TWebBrowser& browser, std::shared_ptr<WebHostLink> link) {
  return std::make_unique<LazyWebEngine>(browser, std::move(link));
}

}  // namespace qa
