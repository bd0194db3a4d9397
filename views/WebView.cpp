/*
 * Shows web pages in the display area through one browser that the views share. SetBrowser stores
 * it, SetVisible moves it into the view's own panel and sets or clears its events, and
 * SetStockCode then navigates. The company view builds an address from the stock code and falls
 * back to a blank page on an error; the stock-pool view builds one from the login and keeps it for
 * a limited time. Since the browser is shared, the old view has to be hidden before the new one is
 * shown, or hiding it would also hide the browser and clear the new view's events.
 */
#include "views/WebView.h"

#include <cctype>
#include <charconv>
#include <string>
#include <utility>

#include "core/Log.h"
#include "core/StockCode.h"
#include "core/StockManager.h"
#include "core/settings/WebSites.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/IniFile.h"
#include "platform/Loop.h"
#include "platform/gfx/WebBrowser.h"
#include "views/StockGraph.h"
#include "core/HookCensus.h"

namespace qa {
namespace {

constexpr std::string_view kAboutBlank = "about:blank";

// A function static, so it is constructed on first use, whichever initialiser or caller comes
// first. It stays empty until a source is set.
WebLoginFn& LoginSource() {
  static WebLoginFn source;
  return source;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  // tolower is undefined for negative values, and a plain char above 127 may be negative, hence
  // the cast.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The host without a trailing '/'.
std::string TrimHost(std::string host) {
  while (!host.empty() && host.back() == '/') host.pop_back();
  // The addresses built from the host add their own leading slash, so one left here would be
  // doubled.
  return host;
}

bool AllDigits(std::string_view s) {
  // Empty text is not a number, so a page element without text can never pass as a stock code.
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

TWebViewHosts LoadWebViewHosts() {
  TWebViewHosts hosts;
  const std::string path = ProgramPath("QaStock.ini");
  // Without the file both hosts stay empty.
  if (!FileExists(path)) return hosts;
  TIniFile ini(path);
  hosts.f10 = ReadWebSite(ini, "F10Host");
  hosts.stock_pool = ReadWebSite(ini, "StockPoolHost");
  return hosts;
}

std::string EncodeQueryValue(std::string_view value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // The bytes must be unsigned: a negative char would give a wrong index into kHex after the
  // shift. Text of several bytes per character is encoded byte by byte.
  for (unsigned char c : value) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      // High half first: '/' is 0x2F, so 2 and 15 give "%2F". A space becomes "%20", not a plus
      // sign.
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string MaskedUrl(std::string_view url) {
  const size_t q = url.find('?');
  // Without a query there is no value to hide.
  if (q == std::string_view::npos) return std::string(url);
  std::string out(url.substr(0, q + 1));
  std::string_view query = url.substr(q + 1);
  bool first = true;
  while (true) {
    const size_t amp = query.find('&');
    // When no '&' is left, `amp` is npos and substr takes the whole rest, which makes the last
    // pair come out right.
    std::string_view pair = query.substr(0, amp);
    if (!first) out += '&';
    first = false;
    const size_t eq = pair.find('=');
    // Only the key is compared in lower case; the output keeps its spelling. "p?a=1&PassWord=x&b"
    // becomes "p?a=1&PassWord=***&b", and the "b" without '=' is copied as it is.
    if (eq != std::string_view::npos && Lower(pair.substr(0, eq)) == "password") {
      out += std::string(pair.substr(0, eq + 1)) + "***";
    } else {
      out += pair;
    }
    if (amp == std::string_view::npos) break;
    query = query.substr(amp + 1);
  }
  return out;
}

void SetWebLoginSource(WebLoginFn source) { LoginSource() = std::move(source); }

// Asks the source anew at each call, so a changed login shows at once.
TWebLogin CurrentWebLogin() { return LoginSource() ? LoginSource()() : TWebLogin{}; }

// ---- TWebView ---------------------------------------------------------------------------------

TWebView::TWebView(TWinControl* owner) : TBaseView(owner) {}
TWebView::~TWebView() {
  // The browser belongs to the main window: hand it back (hidden) when it
  // still sits in this view's panel.
  if (browser_ != nullptr && browser_->Parent() == &DisplayPanel()) {
    // Hidden before the move, so it does not appear in the owner on the way.
    browser_->SetVisible(false);
    if (Owner() != nullptr) (void)browser_->SetParent(Owner());
  }
}

// Null is accepted; the methods that use the browser check for it.
void TWebView::SetBrowser(TWebBrowser* browser) {
  browser_ = browser;
  if (browser_ != nullptr) browser_->SetAlign(TAlign::kClient);
}

void TWebView::SetVisible(bool visible) {
  if (browser_ != nullptr) {
    // The browser moves with its ownership; a parentless one is not ours to
    // take and stays where it is.
    if (visible && browser_->Parent() != &DisplayPanel() && !browser_->SetParent(&DisplayPanel())) {
      GetDebugLog().LogValue("TWebView", "the browser has no parent to be moved from");
    }
    // Follows the move, so the browser is already in this panel when it appears. On hiding it
    // stays in the panel until another view takes it.
    browser_->SetVisible(visible);
  }
  TBaseView::SetVisible(visible);
}

bool TWebView::IsVisible() const { return TBaseView::IsVisible() && browser_ != nullptr && browser_->Visible(); }

void TWebView::BringToFront() {
  TBaseView::BringToFront();
  // IsVisible is true only with a browser, so the pointer needs no check of its own.
  if (IsVisible()) browser_->BringToFront();
}

void TWebView::SetFocus() {
  if (!IsVisible()) return;
  (void)DisplayPanel().SetFocus();
  (void)browser_->SetFocus();
}

// ---- TWebView_F10 -----------------------------------------------------------------------------

bool HasCompanyPage(std::string_view code) {
  // The digit test keeps out signs and letters before the number is parsed.
  if (!IsValidCodeText(code) || !AllDigits(code)) return false;
  int64_t n = 0;
  const auto [ptr, ec] = std::from_chars(code.data(), code.data() + code.size(), n);
  // Too many digits for 64 bits set `ec`, so overflow means no page; a code of zeros only is
  // refused as well.
  if (ec != std::errc() || ptr != code.data() + code.size() || n <= 0) return false;
  // 600000 passes as 499999 or more, 399001 lies in the second range, and 400001 falls in a gap
  // and fails.
  return n <= 309999 || (n >= 399000 && n <= 399999) || (n >= 490000 && n <= 490999) || n >= 499999;
}

TWebView_F10::TWebView_F10(TWinControl* owner, std::string host) : TWebView(owner), host_(TrimHost(std::move(host))) {}

void TWebView_F10::SetStockCode(const std::string& code) {
  TWebView::SetStockCode(code);
  if (browser_ == nullptr || !HasCompanyPage(code)) return;
  // Set before Navigate, so an error raised during the call itself already counts.
  pending_ = true;
  (void)browser_->Navigate(host_ + "/Stock/" + code + ".html");
  SetFocus();
}

void TWebView_F10::SetVisible(bool visible) {
  // Blanked both on showing and on hiding, so the page of an earlier stock does not reappear with
  // the view.
  if (browser_ != nullptr) (void)browser_->Navigate(std::string(kAboutBlank));
  TWebView::SetVisible(visible);
  if (browser_ == nullptr) return;
  if (visible) {
    browser_->SetOnNavigateError([this](TWebBrowser&, const std::string&, int) { NavigateError(); });
    // The empty handler takes the place of whatever was set on the shared browser before.
    browser_->SetOnDocumentComplete([](TWebBrowser&, const std::string&) {});
  } else {
    browser_->SetOnNavigateError(nullptr);
    browser_->SetOnDocumentComplete(nullptr);
  }
}

void TWebView_F10::NavigateError() {
  // Acts on the first error after SetStockCode. The flag is cleared before the blank page is
  // opened, so an error from that page cannot start another round.
  if (!pending_ || browser_ == nullptr) return;
  browser_->Stop();
  pending_ = false;
  (void)browser_->Navigate(std::string(kAboutBlank));
}

void TWebView_F10::AttachLeftStrip(TWinControl* strip) {
  if (strip != nullptr && strip->Parent() != &DisplayPanel()) (void)strip->SetParent(&DisplayPanel());
}

// ---- TWebView_BZT -----------------------------------------------------------------------------

TWebView_BZT::TWebView_BZT(TWinControl* owner, std::string host)
    : TWebView(owner), host_(TrimHost(std::move(host))), forget_(std::make_unique<TTimer>()) {
  // Off until the first navigation; there is no address to forget yet.
  forget_->SetEnabled(false);
  forget_->SetInterval(kStockPoolReuseMs);
  forget_->SetOnTimer([this] {
    // Switches itself off, so it fires once for each start.
    forget_->SetEnabled(false);
    last_url_.clear();
  });
}

TWebView_BZT::~TWebView_BZT() = default;

void TWebView_BZT::SetStockCode(const std::string& code) {
  TWebView::SetStockCode(code);
  // The code is recorded above in either case, but the page opens only while the browser is
  // showing. The code plays no part in the address.
  if (browser_ == nullptr || !browser_->Visible()) return;
  const int64_t now = TickCountMs();
  // The time runs from the latest navigation made here, so each one extends it: 359999 ms later
  // the address is reused, at 360000 ms it is built anew from the current login.
  if (last_url_.empty() || now - last_navigation_ms_ >= kStockPoolReuseMs) {
    TWebLogin login;
    if (LoginSource()) login = LoginSource()();
    last_url_ = host_ + "/stockpool/index.aspx?account=" + EncodeQueryValue(login.account) +
                "&PassWord=" + EncodeQueryValue(login.password);
  }
  last_navigation_ms_ = now;
  // Off and on again restarts the countdown from this navigation.
  forget_->SetEnabled(false);
  forget_->SetEnabled(true);
  (void)browser_->Navigate(last_url_);
  SetFocus();
}

void TWebView_BZT::SetVisible(bool visible) {
  // First, so the browser has moved into this panel before its events are set.
  TWebView::SetVisible(visible);
  if (browser_ == nullptr) return;
  if (visible) {
    browser_->SetOnNewWindow([](TWebBrowser&, const std::string&, bool& cancel) {
      // Not cancelled: the page loads in this browser, never a second window.
      cancel = false;
    });
    browser_->SetOnNavigateComplete([](TWebBrowser& b, const std::string&) { b.SetSilent(true); });
    browser_->SetOnDocumentComplete([this](TWebBrowser&, const std::string& url) { DocumentComplete(url); });
    browser_->SetOnElementClick([this](TWebBrowser&, const TWebElement& e) { ElementPressed(e); });
  } else {
    browser_->SetOnNewWindow(nullptr);
    browser_->SetOnNavigateComplete(nullptr);
    browser_->SetOnDocumentComplete(nullptr);
    browser_->SetOnElementClick(nullptr);
  }
}

// A blank page must not replace the kept address, or the next reuse would open nothing. The time
// of the last navigation is left alone, so moving about within the pages does not extend the
// reuse.
void TWebView_BZT::DocumentComplete(const std::string& url) {
  // The page the user reached is reused within the reuse time; the first
  // page's address (with the login) is replaced by it.
  if (url != kAboutBlank) last_url_ = url;
}

void TWebView_BZT::ElementPressed(const TWebElement& element) {
  // Pages may give tag names in either case.
  const std::string tag = Lower(element.tag);
  if (tag != "a" && tag != "span") return;
  if (!AllDigits(element.text)) return;
  // Digits alone are not enough: a number such as a price or a count in a link is ignored unless a
  // known stock has it as its code.
  if (GetStockManager().FindStockByCode(element.text) == nullptr) return;
  if (on_stock_chosen_) on_stock_chosen_(*this, element.text);
}

}  // namespace qa

// The hook slots of this file (see core/HookCensus.h).
namespace qa {
namespace {
// The initialiser registers the slot at program start. The function it passes tests whether a
// source is set without calling it, so no login is fetched.
[[maybe_unused]] const bool kHookSlotsOfWebView = RegisterHookSlots({
    {"WebLoginSource", THookOwner::kMainWindow, +[] { return static_cast<bool>(LoginSource()); }, ""},
});
}  // namespace
}  // namespace qa
