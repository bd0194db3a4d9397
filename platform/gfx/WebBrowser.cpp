/*
 * Wraps a page engine in a control and keeps the control's own record of address, busy state,
 * silence and last pressed element. Requests go to the engine through Navigate, Stop, SetSilent
 * and PlaceEngine; news comes back through the Fire methods, and those that change state do so
 * before calling the owner's handler. The engine is chosen once, in the constructor, so a factory
 * must be registered before the browser is created.
 */
#include "platform/gfx/WebBrowser.h"

#include "platform/gfx/Canvas.h"

namespace qa {

namespace {

WebEngineFactory& Factory() {
  static WebEngineFactory factory;
  return factory;
}

// Only s is lowered, so prefix must already be lower case.
bool StartsNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

bool IsLoadableUrl(std::string_view url) {
  if (url == "about:blank") return true;
  for (std::string_view scheme : {std::string_view("http://"), std::string_view("https://")}) {
    if (!StartsNoCase(url, scheme)) continue;
    std::string_view rest = url.substr(scheme.size());
    if (rest.empty() || rest[0] == '/' || rest[0] == '?' || rest[0] == '#') return false;  // no host
    for (char c : url) {
      // The cast keeps bytes above 0x7F from turning negative where char is signed and being
      // refused as blanks.
      if (static_cast<unsigned char>(c) <= ' ') return false;  // control characters, blanks
    }
    return true;
  }
  return false;
}

void SetWebEngineFactory(WebEngineFactory factory) { Factory() = std::move(factory); }

TWebBrowser::TWebBrowser() {
  // The factory gets a browser whose engine_ is still null, so it must not call Navigate, Stop or
  // SetSilent on it.
  if (Factory()) engine_ = Factory()(*this);
  if (!engine_) engine_ = std::make_unique<FakeWebEngine>();
  engine_->SetSilent(silent_);
  SetTabStop(true);
}

// engine_ is declared first and would otherwise die last; the reset ends it while the handlers and
// strings still exist.
TWebBrowser::~TWebBrowser() { engine_.reset(); }

bool TWebBrowser::Navigate(const std::string& url) {
  if (!IsLoadableUrl(url)) {
    FireNavigateError(url, -1);
    return false;
  }
  // Set before the engine call, so that an engine reporting back from inside Navigate has the last
  // word.
  location_ = url;
  busy_ = true;
  engine_->Navigate(url);
  return true;
}

void TWebBrowser::Stop() {
  engine_->Stop();
  busy_ = false;
}

void TWebBrowser::SetSilent(bool silent) {
  silent_ = silent;
  engine_->SetSilent(silent);
}

void TWebBrowser::FireNavigateComplete(const std::string& url) {
  location_ = url;
  if (on_navigate_complete_) on_navigate_complete_(*this, url);
}

void TWebBrowser::FireDocumentComplete(const std::string& url) {
  busy_ = false;
  if (on_document_complete_) on_document_complete_(*this, url);
}

void TWebBrowser::FireNavigateError(const std::string& url, int code) {
  busy_ = false;
  if (on_navigate_error_) on_navigate_error_(*this, url, code);
}

void TWebBrowser::FireNewWindow(const std::string& url) {
  // Without a handler the request is dropped; only a handler that clears cancel gets the address
  // loaded.
  bool cancel = true;
  if (on_new_window_) on_new_window_(*this, url, cancel);
  // Pages never open windows of their own: a wanted one loads here.
  if (!cancel) Navigate(url);
}

void TWebBrowser::FireClose() {
  if (on_close_) on_close_(*this);
}

void TWebBrowser::FireElementClick(const TWebElement& element) {
  pressed_ = element;
  if (on_element_click_) on_element_click_(*this, element);
}

void TWebBrowser::PlaceEngine() {
  TPoint o = ClientToScreen({0, 0});
  engine_->Place({o.x, o.y, o.x + Width(), o.y + Height()}, Showing());
}

void TWebBrowser::BoundsChanged(const TRect& old_bounds) {
  TWinControl::BoundsChanged(old_bounds);
  PlaceEngine();
}

void TWebBrowser::VisibleChanged() {
  TWinControl::VisibleChanged();
  PlaceEngine();
}

void TWebBrowser::Paint(Canvas& canvas) {
  // The page itself is the engine's; headless the area stays white. A
  // paint follows the form showing, so the engine shows with it.
  PlaceEngine();
  canvas.SetBrushColor(kColorWhite);
  canvas.FillRect(ClientRect());
}

}  // namespace qa
