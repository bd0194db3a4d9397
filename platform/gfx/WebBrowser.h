// TWebBrowser: a control that shows web pages through a page engine. The
// live display registers WebKit's engine; headless (the default) the engine
// is a fake that records the navigations and lets tests fire the page's
// events. Only http, https and about:blank load; anything else is refused
// with a navigate error and never reaches the engine.
//
// GUI thread only; the engine calls back on the GUI thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/Control.h"

namespace qa {

class TWebBrowser;

// The pressed element of a page and its parent (from the injected script).
struct TWebElement {
  std::string tag;  // upper case, as the page's DOM gives it ("A")
  std::string text;
  std::string href;
  std::string parent_tag;
  std::string parent_href;
  bool operator==(const TWebElement&) const = default;
};

// True for the addresses a browser may load: http:// and https:// (any
// case) with a host, and about:blank.
bool IsLoadableUrl(std::string_view url);

class WebEngine {
 public:
  virtual ~WebEngine() = default;
  virtual void Navigate(const std::string& url) = 0;
  virtual void Stop() = 0;
  // Where the page shows (screen coordinates) and whether it shows; told
  // when the control moves, shows or hides, and when it paints.
  virtual void Place(const TRect& screen_rect, bool visible) = 0;
  // Silent: no dialogs of the page (alerts, errors).
  virtual void SetSilent(bool silent) = 0;
};

// The headless engine: records what it was asked.
class FakeWebEngine final : public WebEngine {
 public:
  void Navigate(const std::string& url) override { navigations_.push_back(url); }
  void Stop() override { ++stops_; }
  void Place(const TRect& r, bool visible) override {
    rect_ = r;
    visible_ = visible;
  }
  void SetSilent(bool silent) override { silent_ = silent; }
  const std::vector<std::string>& Navigations() const { return navigations_; }
  int Stops() const { return stops_; }
  TRect Rect() const { return rect_; }
  bool Visible() const { return visible_; }
  bool Silent() const { return silent_; }

 private:
  std::vector<std::string> navigations_;
  int stops_ = 0;
  TRect rect_;
  bool visible_ = false;
  bool silent_ = false;
};

// Makes the engine of a new browser; nullptr gives the fake.
using WebEngineFactory = std::function<std::unique_ptr<WebEngine>(TWebBrowser& browser)>;
void SetWebEngineFactory(WebEngineFactory factory);

class TWebBrowser : public TWinControl {
 public:
  TWebBrowser();
  ~TWebBrowser() override;

  // False (with OnNavigateError, code -1) for an address that may not load.
  bool Navigate(const std::string& url);
  void Stop();
  const std::string& LocationURL() const { return location_; }
  bool Busy() const { return busy_; }
  bool Silent() const { return silent_; }
  void SetSilent(bool silent);
  WebEngine& Engine() { return *engine_; }
  // The fake engine, or nullptr when a real one runs.
  FakeWebEngine* Fake() { return dynamic_cast<FakeWebEngine*>(engine_.get()); }

  using UrlEvent = std::function<void(TWebBrowser& sender, const std::string& url)>;
  void SetOnNavigateComplete(UrlEvent h) { on_navigate_complete_ = std::move(h); }
  void SetOnDocumentComplete(UrlEvent h) { on_document_complete_ = std::move(h); }
  void SetOnNavigateError(std::function<void(TWebBrowser&, const std::string& url, int code)> h) {
    on_navigate_error_ = std::move(h);
  }
  // A page asks for a new window; cancel keeps it from opening (default:
  // cancelled, the address loads here instead when loadable).
  void SetOnNewWindow(std::function<void(TWebBrowser&, const std::string& url, bool& cancel)> h) {
    on_new_window_ = std::move(h);
  }
  void SetOnClose(std::function<void(TWebBrowser&)> h) { on_close_ = std::move(h); }
  void SetOnElementClick(std::function<void(TWebBrowser&, const TWebElement&)> h) { on_element_click_ = std::move(h); }
  // The element last pressed.
  const TWebElement& PressedElement() const { return pressed_; }

  // ---- from the engine (and tests through the fake) ----
  void FireNavigateComplete(const std::string& url);
  void FireDocumentComplete(const std::string& url);
  void FireNavigateError(const std::string& url, int code);
  void FireNewWindow(const std::string& url);
  void FireClose();
  void FireElementClick(const TWebElement& element);

 protected:
  void BoundsChanged(const TRect& old_bounds) override;
  void VisibleChanged() override;
  void Paint(Canvas& canvas) override;

 private:
  void PlaceEngine();

  std::unique_ptr<WebEngine> engine_;
  std::string location_;
  bool busy_ = false;
  bool silent_ = true;
  TWebElement pressed_;
  UrlEvent on_navigate_complete_, on_document_complete_;
  std::function<void(TWebBrowser&, const std::string&, int)> on_navigate_error_;
  std::function<void(TWebBrowser&, const std::string&, bool&)> on_new_window_;
  std::function<void(TWebBrowser&)> on_close_;
  std::function<void(TWebBrowser&, const TWebElement&)> on_element_click_;
};

}  // namespace qa
