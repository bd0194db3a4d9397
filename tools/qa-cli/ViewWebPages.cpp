// View kinds "f10 CODE [--host URL]" and "stockpool [--host URL]
// [--account A --password P] [--click TEXT]": the web-page views on the
// command's form with the program's browser. Headless the browser is the
// fake engine: a bar above it shows the last address (password as "***"),
// and --dump prints one "navigate URL" line per navigation. --click presses
// a link with that text in the stock-pool page.
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/gfx/Form.h"
#include "platform/gfx/StdControls.h"
#include "platform/gfx/WebBrowser.h"
#include "tools/qa-cli/ViewKinds.h"
#include "views/StockGraph.h"
#include "views/WebView.h"

namespace qa::cli {
namespace {

class WebPageView : public CliView {
 public:
  WebPageView(ViewBuildContext& ctx, std::unique_ptr<TWebView> view) : view_(std::move(view)) {
    browser_ = &ctx.form.Add<TWebBrowser>();
    view_->SetBrowser(browser_);
    bar_ = &view_->DisplayPanel().Add<TPanel>();
    bar_->SetAlign(TAlign::kTop);
    bar_->SetHeight(22);
    bar_->SetColor(kColorWhite);
    bar_->SetAlignment(TAlignment::kLeftJustify);
    view_->SetVisible(true);
  }
  ~WebPageView() override { view_.reset(); }

  TWebView& View() { return *view_; }
  TWebBrowser& Browser() { return *browser_; }
  void ShowAddress() {
    const FakeWebEngine* fake = browser_->Fake();
    if (fake != nullptr && !fake->Navigations().empty()) bar_->SetCaption(MaskedUrl(fake->Navigations().back()));
  }

  void Dump(std::ostream& out) const override {
    if (const FakeWebEngine* fake = browser_->Fake()) {
      for (const std::string& url : fake->Navigations()) out << "navigate " << MaskedUrl(url) << '\n';
    }
    for (const std::string& code : chosen) out << "chosen " << code << '\n';
  }

  std::vector<std::string> chosen;

 private:
  std::unique_ptr<TWebView> view_;
  TWebBrowser* browser_ = nullptr;
  TPanel* bar_ = nullptr;
};

}  // namespace

std::unique_ptr<CliView> BuildF10View(ViewBuildContext& ctx, std::span<const std::string> args, std::string& error) {
  std::string code;
  std::string host = LoadWebViewHosts().f10;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--host" && i + 1 < args.size()) {
      host = args[++i];
    } else if (code.empty() && !args[i].starts_with("--")) {
      code = args[i];
    } else {
      error = "unknown argument " + args[i];
      return nullptr;
    }
  }
  if (code.empty()) {
    error = "f10 wants a stock code";
    return nullptr;
  }
  auto view = std::make_unique<WebPageView>(ctx, std::make_unique<TWebView_F10>(&ctx.form, host));
  view->View().SetStockCode(code);
  view->ShowAddress();
  return view;
}

std::unique_ptr<CliView> BuildStockPoolView(ViewBuildContext& ctx, std::span<const std::string> args,
                                            std::string& error) {
  std::string host = LoadWebViewHosts().stock_pool;
  TWebLogin login;
  std::vector<std::string> clicks;
  for (size_t i = 0; i < args.size(); ++i) {
    const bool value = i + 1 < args.size();
    if (args[i] == "--host" && value) {
      host = args[++i];
    } else if (args[i] == "--account" && value) {
      login.account = args[++i];
    } else if (args[i] == "--password" && value) {
      login.password = args[++i];
    } else if (args[i] == "--click" && value) {
      clicks.push_back(args[++i]);
    } else {
      error = "unknown argument " + args[i];
      return nullptr;
    }
  }
  auto pool = std::make_unique<TWebView_BZT>(&ctx.form, host);
  TWebView_BZT* bzt = pool.get();
  auto view = std::make_unique<WebPageView>(ctx, std::move(pool));
  WebPageView* raw = view.get();
  bzt->SetOnStockChosen([raw](TWebView_BZT&, const std::string& code) { raw->chosen.push_back(code); });
  // The login of the command line stands in for the program's login.
  SetWebLoginSource([login] { return login; });
  bzt->SetStockCode("");
  SetWebLoginSource(nullptr);
  for (const std::string& text : clicks) view->Browser().FireElementClick({"A", text, "", "", ""});
  view->ShowAddress();
  return view;
}

}  // namespace qa::cli
