/*
 * Runs the browser windows that show articles and other pages. The news window is a single shared
 * form made on first use, reached from the news grids through a registered opener and from page
 * links through GetNewsWindow. The other window loads in two steps: OpenPage stores the address
 * and shows the blank page, and the blank page's completion then opens the stored address.
 */
#include "views/InfoPanelWeb.h"

#include <memory>
#include <string>

#include "core/Log.h"
#include "platform/gfx/Event.h"
#include "platform/gfx/WebBrowser.h"
#include "views/InfoPanel.h"
#include "views/NewsGrid.h"

namespace qa {
namespace {

// The static holds the pointer rather than the form, so the window can be freed and later made
// afresh by GetNewsWindow.
std::unique_ptr<TFrmXWZX>& NewsWindowInstance() {
  static std::unique_ptr<TFrmXWZX> form;
  return form;
}

// Esc closes the window (as the form's short cut).
void CloseOnEscape(TForm& form) {
  // Key preview lets the form see the key before the focused control does, and setting the key to
  // 0 keeps that control from handling it too.
  form.SetKeyPreview(true);
  form.SetOnKeyDown([&form](TControl&, uint16_t& key, TShiftState) {
    if (key != kVkEscape) return;
    key = 0;
    form.Close();
  });
}

}  // namespace

std::string NewsArticleUrl(const std::string& host, int kind, int32_t id) {
  std::string path;
  if (kind == 1 || kind == 5) {
    path = "/OpenWindow/SoftNews2.asp?id=";
  } else if (kind >= 2 && kind <= 4) {
    path = "/OpenWindow/SoftNews.asp?id=";
  } else {
    return {};
  }
  return host + path + std::to_string(id);
}

std::string NewsWindowCaption(const std::string& title) {
  std::string out;
  out.reserve(title.size() + 24);
  for (size_t i = 0; i < title.size(); ++i) {
    // Only a CR followed by LF is dropped, with nothing put in its place: "A\r\nB" becomes "AB". A
    // lone CR or LF stays.
    if (title[i] == '\r' && i + 1 < title.size() && title[i + 1] == '\n') {
      ++i;
      continue;
    }
    out += title[i];
  }
  return out + "  [按Esc关闭本窗口]";
}

// ---- TFrmXWZX ----------------------------------------------------------------------

TFrmXWZX::TFrmXWZX() {
  SetName("FrmXWZX");
  SetBounds(0, 0, 800, 600);
  SetPosition(TPosition::kScreenCenter);
  browser_ = &Add<TWebBrowser>();
  browser_->SetAlign(TAlign::kClient);
  browser_->SetOnNewWindow([](TWebBrowser&, const std::string&, bool& cancel) { cancel = true; });
  browser_->SetOnNavigateComplete([](TWebBrowser& b, const std::string&) { b.SetSilent(true); });
  browser_->SetOnClose([this](TWebBrowser&) { Close(); });
  CloseOnEscape(*this);
  Realign();
}

TFrmXWZX::~TFrmXWZX() = default;

void TFrmXWZX::ShowNews(int kind, int32_t id, const std::string& title) {
  // The hosts are read from the settings file on every call, so an edited article host applies to
  // the next article.
  const std::string url = NewsArticleUrl(LoadInfoPanelHosts().article, kind, id);
  if (url.empty()) return;
  ShowPage(title, url);
}

void TFrmXWZX::ShowPage(const std::string& title, const std::string& url) {
  browser_->Navigate(url);
  SetCaption(NewsWindowCaption(title));
  Show();
}

TFrmXWZX& GetNewsWindow() {
  std::unique_ptr<TFrmXWZX>& form = NewsWindowInstance();
  if (form == nullptr) form = std::make_unique<TFrmXWZX>();
  return *form;
}

TFrmXWZX* NewsWindowIfAny() { return NewsWindowInstance().get(); }

// ---- TFrmWeb ------------------------------------------------------------------------

TFrmWeb::TFrmWeb() {
  SetName("FrmWeb");
  SetCaption("网页");
  SetBounds(0, 0, 800, 600);
  SetPosition(TPosition::kScreenCenter);
  browser_ = &Add<TWebBrowser>();
  browser_->SetAlign(TAlign::kClient);
  browser_->SetOnNewWindow([](TWebBrowser&, const std::string&, bool& cancel) { cancel = true; });
  browser_->SetOnNavigateComplete([](TWebBrowser& b, const std::string&) { b.SetSilent(true); });
  browser_->SetOnDocumentComplete([this](TWebBrowser&, const std::string&) { DocumentComplete(); });
  browser_->SetOnNavigateError([this](TWebBrowser&, const std::string& url, int code) {
    GetDebugLog().LogValue("TFrmWeb", "page not loaded, code " + std::to_string(code));
    (void)url;
    NavigateError();
  });
  browser_->SetOnClose([this](TWebBrowser&) { Close(); });
  CloseOnEscape(*this);
  Realign();
}

TFrmWeb::~TFrmWeb() = default;

// Height comes before width here; both are int, so swapped arguments would compile unnoticed.
void TFrmWeb::ShowPage(const std::string& caption, const std::string& url, int height, int width) {
  SetHeight(height);
  SetWidth(width);
  OpenPage(caption, url);
}

void TFrmWeb::OpenPage(const std::string& caption, const std::string& url) {
  SetCaption(caption + "       [按Esc关闭本窗口]");
  // Stored before navigating, because the blank page's completion is what picks it up.
  pending_url_ = url;
  browser_->Navigate("about:blank");
  Show();
}

void TFrmWeb::DocumentComplete() {
  // Once the requested page has been started, its own completion finds nothing pending and stops
  // here.
  if (browser_->Busy() || pending_url_.empty()) return;
  const std::string url = std::move(pending_url_);
  // A moved-from string has no guaranteed content, so it is cleared explicitly. Doing this before
  // Navigate keeps a further completion from opening the page twice.
  pending_url_.clear();
  browser_->Navigate(url);
}

void TFrmWeb::NavigateError() {
  browser_->Stop();
  // Without this, the blank page's completion would open an address still waiting after the error.
  pending_url_.clear();
  browser_->Navigate("about:blank");
}

TFrmWeb2::TFrmWeb2() {
  SetName("FrmWeb2");
  SetCaption("FrmWeb2");
}

// ---- registration -------------------------------------------------------------------

void RegisterInformationWindows() {
  // The window is fetched inside the handler, so registering does not create it.
  SetNewsWindowOpener([](int kind, int32_t id, const std::string& title) { GetNewsWindow().ShowNews(kind, id, title); });
  RegisterStockInfoPanel();
}

void UnregisterInformationWindows() {
  // The opener goes first, so the grids cannot bring the window back through it once it has been
  // freed.
  SetNewsWindowOpener(nullptr);
  SetMinuteInfoPanelBuilder(nullptr);
  NewsWindowInstance().reset();
}

}  // namespace qa
