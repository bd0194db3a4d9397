// The web-page views on the headless browser: which codes open a company
// page, the empty page after a failed one, the stock-pool address (reuse
// within 6 minutes on the fake clock, the login percent-encoded, the
// password masked and forgotten), the events only the shown view holds, and
// the stock chosen from a link of the page.
#include "views/WebView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/StockManager.h"
#include "platform/Clock.h"
#include "platform/Loop.h"
#include "platform/gfx/Form.h"
#include "platform/gfx/Screen.h"
#include "platform/gfx/WebBrowser.h"
#include "views/StockGraph.h"

namespace qa {
namespace {

class WebViewTest : public ::testing::Test {
 protected:
  WebViewTest() {
    form.SetBounds(0, 0, 800, 600);
    browser = &form.Add<TWebBrowser>();
  }
  ~WebViewTest() override {
    SetWebLoginSource(nullptr);
    GetStockManager().ClearStocks();
  }
  const std::vector<std::string>& Navs() { return browser->Fake()->Navigations(); }
  FakeClock clock{45000.5};
  ScopedClock scoped{clock};
  MessageLoop loop;
  TScreen screen{1024, 768};
  TForm form{&screen};
  TWebBrowser* browser = nullptr;
};

TEST(WebViewCodes, CompanyPagesOnlyForTheServedRanges) {
  struct Case {
    const char* code;
    bool page;
  };
  const Case cases[] = {{"600000", true},  {"000001", true},  {"309999", true},  {"310000", false},
                        {"398999", false}, {"399001", true},  {"400001", false}, {"490001", true},
                        {"491000", false}, {"499998", false}, {"499999", true},  {"sh600000", false},
                        {"0", false},      {"", false},       {"60a000", false}};
  for (const Case& c : cases) EXPECT_EQ(HasCompanyPage(c.code), c.page) << c.code;
}

TEST_F(WebViewTest, F10OpensTheCompanyPageAndShowsAnEmptyPageForAMissingOne) {
  TWebView_F10 view(&form, "http://127.0.0.1:8080/");
  view.SetBrowser(browser);
  view.SetVisible(true);
  EXPECT_EQ(browser->Parent(), &view.DisplayPanel());
  EXPECT_TRUE(view.IsVisible());
  EXPECT_EQ(Navs(), std::vector<std::string>{"about:blank"});

  view.SetStockCode("000001");
  EXPECT_TRUE(view.NavigationPending());
  EXPECT_EQ(Navs().back(), "http://127.0.0.1:8080/Stock/000001.html");
  const size_t before = Navs().size();
  view.SetStockCode("400001");  // leaves the browser as it was
  EXPECT_EQ(Navs().size(), before);

  browser->FireNavigateError("http://127.0.0.1:8080/Stock/000001.html", 404);
  EXPECT_FALSE(view.NavigationPending());
  EXPECT_EQ(Navs().back(), "about:blank");
  EXPECT_GE(browser->Fake()->Stops(), 1);
  // A later error while nothing is pending changes nothing.
  browser->FireNavigateError("about:blank", 1);
  EXPECT_EQ(Navs().size(), before + 1);

  // Hidden, the view no longer holds the browser's error event.
  view.SetVisible(false);
  EXPECT_FALSE(view.IsVisible());
  view.SetStockCode("000002");
  const size_t hidden = Navs().size();
  browser->FireNavigateError("x", 1);
  EXPECT_EQ(Navs().size(), hidden);
}

TEST_F(WebViewTest, StockPoolAddressIsReusedWithinSixMinutesThenRebuilt) {
  SetWebLoginSource([] { return TWebLogin{"u 1", "p&w=d"}; });
  TWebView_BZT view(&form, "https://127.0.0.1:8443");
  view.SetBrowser(browser);
  browser->SetVisible(false);
  view.SetStockCode("600000");  // the browser hidden: nothing
  EXPECT_TRUE(Navs().empty());
  view.SetVisible(true);
  view.SetStockCode("600000");
  const std::string start = "https://127.0.0.1:8443/stockpool/index.aspx?account=u%201&PassWord=p%26w%3Dd";
  ASSERT_EQ(Navs(), std::vector<std::string>{start});
  EXPECT_EQ(view.LastUrlMasked(), "https://127.0.0.1:8443/stockpool/index.aspx?account=u%201&PassWord=***");

  // The user moves on inside the page; within 6 minutes that page returns.
  browser->FireDocumentComplete("https://127.0.0.1:8443/stockpool/list.aspx?p=2");
  loop.AdvanceClock(kStockPoolReuseMs - 1000);
  view.SetStockCode("600001");
  EXPECT_EQ(Navs().back(), "https://127.0.0.1:8443/stockpool/list.aspx?p=2");
  // After 6 minutes the start page with the login again, and the kept
  // address is forgotten when its time is over.
  loop.AdvanceClock(kStockPoolReuseMs);
  EXPECT_EQ(view.LastUrlMasked(), "");
  view.SetStockCode("600002");
  EXPECT_EQ(Navs().back(), start);

  // Navigation complete makes the browser silent; new windows load here.
  browser->SetSilent(false);
  browser->FireNavigateComplete(start);
  EXPECT_TRUE(browser->Silent());
  browser->FireNewWindow("https://127.0.0.1:8443/popup.html");
  EXPECT_EQ(Navs().back(), "https://127.0.0.1:8443/popup.html");
}

TEST_F(WebViewTest, LinkWithTheCodeOfAKnownStockChoosesIt) {
  GetStockManager().AddStockByCode(600000, "浦发银行", 1);
  TWebView_BZT view(&form, "http://127.0.0.1:1");
  view.SetBrowser(browser);
  view.SetVisible(true);
  std::vector<std::string> chosen;
  view.SetOnStockChosen([&](TWebView_BZT&, const std::string& code) { chosen.push_back(code); });
  struct Case {
    TWebElement element;
    bool chosen;
  };
  const Case cases[] = {
      {{"A", "600000", "", "", ""}, true},      {{"SPAN", "600000", "", "", ""}, true},
      {{"DIV", "600000", "", "", ""}, false},   {{"A", "浦发银行", "", "", ""}, false},
      {{"A", "600001", "", "", ""}, false},     {{"a", "600000", "", "", ""}, true},
  };
  for (const Case& c : cases) {
    chosen.clear();
    browser->FireElementClick(c.element);
    EXPECT_EQ(chosen.size(), c.chosen ? 1u : 0u) << c.element.tag << " " << c.element.text;
  }
  // Hidden, the page's clicks no longer reach the view.
  view.SetVisible(false);
  chosen.clear();
  browser->FireElementClick({"A", "600000", "", "", ""});
  EXPECT_TRUE(chosen.empty());
}

TEST(WebViewUrls, PasswordIsMaskedAndValuesEncoded) {
  EXPECT_EQ(MaskedUrl("http://h/p?account=a&PassWord=secret&x=1"), "http://h/p?account=a&PassWord=***&x=1");
  EXPECT_EQ(MaskedUrl("http://h/p?password=s"), "http://h/p?password=***");
  EXPECT_EQ(MaskedUrl("http://h/Stock/600000.html"), "http://h/Stock/600000.html");
  EXPECT_EQ(EncodeQueryValue("a b&c=d/中"), "a%20b%26c%3Dd%2F%E4%B8%AD");
}

}  // namespace
}  // namespace qa
