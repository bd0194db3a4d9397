// Between the live display and the page engine it makes for each browser
// control: the engine's view sits in a layer above the form's drawing
// area. Used by the live library's own .cpp files only.
#pragma once

#include <memory>
#include <string>

struct _GtkWidget;

namespace qa {

class TCustomForm;
class TWebBrowser;
class WebEngine;

class WebHost {
 public:
  virtual ~WebHost() = default;
  // The overlay of the form's window that page views are added to
  // (nullptr while the form has no window).
  virtual _GtkWidget* PageLayer(const TCustomForm& form) = 0;
  // An exception caught in an engine callback: logged and shown.
  virtual void ReportError(const char* where, const std::string& what) = 0;
};

// The host as the engines see it: reset when the display closes, so an
// engine that outlives it stops placing its view.
struct WebHostLink {
  WebHost* host = nullptr;
};

// A WebKitGTK engine for browser (its view is placed over the control's
// bounds in the form's window). It lives in the module QaWeb.so
// (WebKitEngine.cpp), whose entry kWebEngineEntry makes one.
std::unique_ptr<WebEngine> MakeWebKitEngine(TWebBrowser& browser, std::shared_ptr<WebHostLink> link);

// The entry of QaWeb.so: a new engine (the caller owns it) for browser.
inline constexpr char kWebModuleName[] = "QaWeb.so";
inline constexpr char kWebEngineEntry[] = "QaWebEngineMake";
using WebEngineMakeFn = WebEngine* (*)(TWebBrowser* browser, const std::shared_ptr<WebHostLink>* link);

// The live display's engine for browser (WebModule.cpp): it answers the
// blank page itself, and loads QaWeb.so and makes the WebKit engine with
// the first other page asked for.
std::unique_ptr<WebEngine> MakeLazyWebEngine(TWebBrowser& browser, std::shared_ptr<WebHostLink> link);

}  // namespace qa
