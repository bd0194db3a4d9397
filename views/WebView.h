// The web-page views of the display area: `TWebView_F10` (view mode 5, the
// current stock's company-profile page) and `TWebView_BZT` (view mode 9,
// the stock-pool page). The main window owns one `TWebBrowser` and hands it
// to both; the shown view takes the browser into its display panel and
// alone holds the browser's events.
//
// The hosts of the two pages are settings: section "Web" of "QaStock.ini",
// keys "F10Host" and "StockPoolHost" (core/settings/WebSites.h; none is
// shipped, and a view without its host opens no page).
//
// The stock-pool address carries the logged-in account and password (the
// page expects them). It is kept only for its 6-minute reuse and never
// logged; MaskedUrl hides the password wherever an address is shown.
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "views/BaseView.h"

namespace qa {

class TWebBrowser;
struct TWebElement;

struct TWebViewHosts {
  std::string f10;
  std::string stock_pool;
};
// Reads the hosts from "QaStock.ini" of the program folder ("" for a
// missing key or an address that may not load; the latter is logged).
TWebViewHosts LoadWebViewHosts();
// The address with the value of any "PassWord" / "password" query key
// replaced by "***".
std::string MaskedUrl(std::string_view url);
// Percent-encodes a query value (unreserved characters stay).
std::string EncodeQueryValue(std::string_view value);

// The logged-in account and password for the stock-pool page; the app's
// login registers it. Without one the page opens with empty values.
struct TWebLogin {
  std::string account;
  std::string password;
};
using WebLoginFn = std::function<TWebLogin()>;
void SetWebLoginSource(WebLoginFn source);
// The login the source gives now; empty values without a source.
TWebLogin CurrentWebLogin();

class TWebView : public TBaseView {
 public:
  explicit TWebView(TWinControl* owner);
  ~TWebView() override;

  // Stores the browser (not owned) and aligns it to the client area.
  virtual void SetBrowser(TWebBrowser* browser);
  TWebBrowser* Browser() const { return browser_; }

  void SetVisible(bool visible) override;
  bool IsVisible() const override;
  void BringToFront() override;
  void SetFocus() override;

 protected:
  TWebBrowser* browser_ = nullptr;
};

// Whether the company page of the code exists in the ranges the profile
// server serves (1..309999, 399000..399999, 490000..490999, 499999 up).
bool HasCompanyPage(std::string_view code);

class TWebView_F10 : public TWebView {
 public:
  explicit TWebView_F10(TWinControl* owner, std::string host = LoadWebViewHosts().f10);

  void SetStockCode(const std::string& code) override;
  void SetVisible(bool visible) override;
  // Puts the main window's tab strip into the display panel.
  void AttachLeftStrip(TWinControl* strip);

  bool NavigationPending() const { return pending_; }
  const std::string& Host() const { return host_; }

 private:
  void NavigateError();

  std::string host_;
  bool pending_ = false;
};

// Addresses are reused for this long after the last navigation.
inline constexpr int64_t kStockPoolReuseMs = 6 * 60 * 1000;

class TWebView_BZT : public TWebView {
 public:
  explicit TWebView_BZT(TWinControl* owner, std::string host = LoadWebViewHosts().stock_pool);
  ~TWebView_BZT() override;

  void SetStockCode(const std::string& code) override;
  void SetVisible(bool visible) override;

  // The view's stock-chosen event: the main window shows the stock.
  using StockChosenEvent = std::function<void(TWebView_BZT& sender, const std::string& code)>;
  void SetOnStockChosen(StockChosenEvent e) { on_stock_chosen_ = std::move(e); }
  // A press on an element of the page ("a" or "span" whose text is the code
  // of a known stock raises stock-chosen).
  void ElementPressed(const TWebElement& element);

  // Masked (password as "***"); empty when none is kept.
  std::string LastUrlMasked() const { return MaskedUrl(last_url_); }
  const std::string& Host() const { return host_; }

 private:
  void DocumentComplete(const std::string& url);

  std::string host_;
  std::string last_url_;
  int64_t last_navigation_ms_ = 0;
  // Forgets the kept address when its reuse time is over.
  std::unique_ptr<TTimer> forget_;
  StockChosenEvent on_stock_chosen_;
};

}  // namespace qa
