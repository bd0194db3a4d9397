// The web browser control on its headless engine: which addresses load,
// what the engine is asked, and the page's events.
#include "platform/gfx/WebBrowser.h"

#include <gtest/gtest.h>

#include "platform/gfx/Form.h"
#include "platform/gfx/Screen.h"

namespace qa {
namespace {

TEST(WebBrowserTest, OnlyHttpHttpsAndAboutBlankLoad) {
  const std::pair<const char*, bool> urls[] = {
      {"http://127.0.0.1:8080/a.html", true}, {"HTTPS://news.example/x?y=1", true}, {"about:blank", true},
      {"file:///etc/passwd", false},          {"javascript:alert(1)", false},        {"about:config", false},
      {"http://", false},                     {"https:///path", false},              {"ftp://host/f", false},
      {"http://host/a b", false},             {"", false},                           {"data:text/html,x", false},
  };
  for (auto [url, ok] : urls) EXPECT_EQ(IsLoadableUrl(url), ok) << url;
}

// The engine's events are fired by hand here, so nothing loads and their order is fixed. The
// handlers write to one list, which is compared at the end to check the order across all steps.
TEST(WebBrowserTest, FakeEngineRecordsAndEventsFlow) {
  TScreen screen(800, 600);
  TForm form(&screen);
  form.SetBounds(100, 50, 400, 300);
  auto& web = form.Add<TWebBrowser>();
  web.SetBounds(10, 20, 200, 100);
  form.Show();
  screen.UpdateAll();
  FakeWebEngine* fake = web.Fake();
  ASSERT_NE(fake, nullptr);
  EXPECT_TRUE(fake->Silent());
  // The form's origin (100, 50) plus the control's (10, 20) gives (110, 70); the size of 200 x 100
  // gives the other corner.
  EXPECT_EQ(fake->Rect(), (TRect{110, 70, 310, 170}));  // the control's place on the screen
  EXPECT_TRUE(fake->Visible());

  std::vector<std::string> seen;
  web.SetOnNavigateError([&](TWebBrowser&, const std::string& url, int code) {
    seen.push_back("error " + url + " " + std::to_string(code));
  });
  web.SetOnDocumentComplete([&](TWebBrowser&, const std::string& url) { seen.push_back("complete " + url); });
  web.SetOnElementClick([&](TWebBrowser&, const TWebElement& e) { seen.push_back("click " + e.tag + " " + e.href); });

  // A refused address returns false and is reported through the error event with code -1.
  EXPECT_FALSE(web.Navigate("file:///etc/passwd"));
  EXPECT_TRUE(fake->Navigations().empty());  // never reached the engine
  EXPECT_TRUE(web.Navigate("http://127.0.0.1/p.html"));
  // The control stays busy after Navigate until the completion events below have arrived.
  EXPECT_TRUE(web.Busy());
  EXPECT_EQ(fake->Navigations(), (std::vector<std::string>{"http://127.0.0.1/p.html"}));
  web.FireNavigateComplete("http://127.0.0.1/p.html");
  web.FireDocumentComplete("http://127.0.0.1/p.html");
  EXPECT_FALSE(web.Busy());
  web.FireElementClick({"A", "更多", "http://127.0.0.1/more.html", "DIV", ""});
  EXPECT_EQ(web.PressedElement().href, "http://127.0.0.1/more.html");

  // A new window is refused unless the handler wants it; then it loads here,
  // and still only when loadable.
  web.FireNewWindow("http://127.0.0.1/popup.html");
  // Still one navigation: with no handler set, the new window's address is dropped without an
  // error event.
  EXPECT_EQ(fake->Navigations().size(), 1u);
  web.SetOnNewWindow([](TWebBrowser&, const std::string&, bool& cancel) { cancel = false; });
  web.FireNewWindow("http://127.0.0.1/popup.html");
  // The handler allows this one too, but the address check still applies: it ends as an error
  // event and the count stays at 2.
  web.FireNewWindow("javascript:void(0)");
  EXPECT_EQ(fake->Navigations().back(), "http://127.0.0.1/popup.html");
  EXPECT_EQ(fake->Navigations().size(), 2u);
  EXPECT_EQ(seen, (std::vector<std::string>{"error file:///etc/passwd -1", "complete http://127.0.0.1/p.html",
                                            "click A http://127.0.0.1/more.html", "error javascript:void(0) -1"}));
  // Hiding the control must hide the engine's view along with it.
  web.Hide();
  EXPECT_FALSE(fake->Visible());
}

}  // namespace
}  // namespace qa
