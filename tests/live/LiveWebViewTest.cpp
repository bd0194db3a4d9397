// The live web view on a virtual X server: a browser control loads a page
// of a loopback HTTP server in WebKit, reports the document with its
// address, reports the element a desktop click pressed, and refuses a
// page's own navigation to a file. The company-profile view loads the test
// server's page of its code; a click on a code link of the stock-pool page
// chooses that stock. WebKit's module (QaWeb.so) is loaded by the first page
// other than the blank one: a blank navigation is answered without it.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/Loop.h"
#include "platform/gfx/Form.h"
#include "platform/gfx/Screen.h"
#include "platform/gfx/WebBrowser.h"
#include "core/StockManager.h"
#include "platform/live/LiveDisplay.h"
#include "tests/live/LiveTools.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/ProcessMaps.h"
#include "views/WebView.h"

namespace qa {
namespace {

// Serves fixed pages on 127.0.0.1 (one request a connection) until
// destroyed.
class LoopbackHttp {
 public:
  explicit LoopbackHttp(std::map<std::string, std::string> pages) : pages_(std::move(pages)) {
    listen_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (listen_ < 0 || bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listen_, 16) != 0 ||
        getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len) != 0 || pipe(stop_) != 0) {
      return;
    }
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~LoopbackHttp() {
    if (thread_.joinable()) {
      char c = 0;
      ssize_t put = write(stop_[1], &c, 1);
      (void)put;
      thread_.join();
    }
    if (listen_ >= 0) close(listen_);
    for (int fd : stop_) {
      if (fd >= 0) close(fd);
    }
  }
  std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  bool Started() const { return port_ != 0; }

 private:
  void Serve() {
    for (;;) {
      pollfd p[2] = {{listen_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
      if (poll(p, 2, -1) < 0 || (p[1].revents & POLLIN) != 0) return;
      int c = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) continue;
      std::string request;
      char buf[1024];
      while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
        pollfd q{c, POLLIN, 0};
        if (poll(&q, 1, 5000) <= 0) break;
        ssize_t n = read(c, buf, sizeof buf);
        if (n <= 0) break;
        request.append(buf, static_cast<size_t>(n));
      }
      const size_t sp = request.find(' '), sp2 = request.find(' ', sp + 1);
      const std::string path = sp2 != std::string::npos ? request.substr(sp + 1, sp2 - sp - 1) : "";
      auto it = pages_.find(path);
      const std::string body = it != pages_.end() ? it->second : "not here";
      const std::string reply = std::string("HTTP/1.1 ") + (it != pages_.end() ? "200 OK" : "404 Not Found") +
                                "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                                std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
      size_t sent = 0;
      while (sent < reply.size()) {
        ssize_t n = send(c, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
      }
      close(c);
    }
  }

  std::map<std::string, std::string> pages_;
  int listen_ = -1;
  int stop_[2] = {-1, -1};
  int port_ = 0;
  std::thread thread_;
};

// The page engine's module, as it is mapped.
constexpr char kWebModuleFile[] = "/QaWeb.so";

// Runs the loop until done() or the time-out; done()'s last answer.
bool RunFor(MessageLoop& loop, const std::function<bool()>& done, int timeout_ms = test::kLineTimeoutMs) {
  test::Deadline deadline(std::chrono::milliseconds(timeout_ms), [&loop] { loop.Wake(); });
  loop.RunUntil([&] { return done() || deadline.Expired(); });
  return done();
}

TEST(LiveWebViewTest, LoopbackPageDocumentCompleteAndPressedLink) {
  if (!test::OnPath("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  const std::string display = test::SharedDisplay();
  if (display.empty()) GTEST_SKIP() << "Xvfb is not installed or did not start";
  // The page process's sandbox cannot start as root in a container.
  if (geteuid() == 0) setenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1", 1);

  LoopbackHttp http({
      {"/", "<html><body style='margin:0'><p style='margin:0'>"
            "<a href='/next' style='display:block;width:200px;height:100px;font-size:40px'>Go</a></p></body></html>"},
      // The page tries to leave for another scheme: refused.
      {"/next", "<html><body>next<script>location.href='ftp://127.0.0.1/x';</script></body></html>"},
  });
  ASSERT_TRUE(http.Started());
  const std::string base = http.Base();

  MessageLoop loop;
  std::string why;
  std::unique_ptr<LiveDisplay> live = LiveDisplay::Open(loop, &why);
  ASSERT_TRUE(live) << why;
  TScreen screen(800, 600);
  live->Attach(screen);
  std::vector<std::string> documents, errors;
  std::vector<TWebElement> pressed;
  {
    TForm form(&screen);
    form.SetBounds(0, 0, 400, 300);
    TWebBrowser& web = form.Add<TWebBrowser>();
    web.SetBounds(20, 20, 360, 260);
    ASSERT_EQ(web.Fake(), nullptr) << "the live display gives WebKit's engine";
    web.SetOnDocumentComplete([&](TWebBrowser&, const std::string& url) { documents.push_back(url); });
    web.SetOnNavigateError([&](TWebBrowser&, const std::string& url, int code) {
      errors.push_back(url + " " + std::to_string(code));
    });
    web.SetOnElementClick([&](TWebBrowser&, const TWebElement& e) { pressed.push_back(e); });
    form.Show();
    ASSERT_TRUE(web.Navigate(base + "/"));
    ASSERT_TRUE(RunFor(loop, [&] { return !documents.empty(); })) << "no document-complete";
    EXPECT_EQ(documents[0], base + "/");
    EXPECT_TRUE(errors.empty()) << errors[0];

    // A desktop click on the link (inside the control, over the page).
    const std::string id = std::to_string(live->WindowId(form));
    ASSERT_EQ(test::RunTool({"xdotool", "mousemove", "--window", id, "70", "70", "click", "1"}, display), 0);
    ASSERT_TRUE(RunFor(loop, [&] { return !pressed.empty(); })) << "no pressed element";
    const TWebElement want{"A", "Go", base + "/next", "P", ""};
    EXPECT_EQ(pressed[0], want) << pressed[0].tag << " " << pressed[0].text << " " << pressed[0].href << " "
                                << pressed[0].parent_tag << " " << pressed[0].parent_href;
    EXPECT_EQ(web.PressedElement(), want);

    // The link loads; the page's move to another scheme never does.
    ASSERT_TRUE(RunFor(loop, [&] { return documents.size() >= 2 && !errors.empty(); }))
        << documents.size() << " documents, " << errors.size() << " errors";
    EXPECT_EQ(documents[1], base + "/next");
    EXPECT_EQ(errors[0], "ftp://127.0.0.1/x -1");
    EXPECT_EQ(web.LocationURL(), base + "/next");
  }
  live.reset();
  loop.PumpUntilIdle();
  // With the display closed, browsers are headless again.
  TWebBrowser after;
  EXPECT_NE(after.Fake(), nullptr);
}

bool WebModuleMapped() {
  for (const std::string& path : test::MappedLibraries()) {
    if (path.find(kWebModuleFile) != std::string::npos) return true;
  }
  return false;
}

TEST(LiveWebViewTest, BlankPageAnsweredBeforeWebKitThenThePageLoadsIt) {
  const std::string display = test::SharedDisplay();
  if (display.empty()) GTEST_SKIP() << "Xvfb is not installed or did not start";
  if (geteuid() == 0) setenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1", 1);
  LoopbackHttp http(std::map<std::string, std::string>{{"/", "<html><body>page</body></html>"}});
  ASSERT_TRUE(http.Started());
  const std::string base = http.Base();
  // An earlier test of this process may have shown a page already.
  const bool loaded_before = WebModuleMapped();

  MessageLoop loop;
  std::string why;
  std::unique_ptr<LiveDisplay> live = LiveDisplay::Open(loop, &why);
  ASSERT_TRUE(live) << why;
  TScreen screen(800, 600);
  live->Attach(screen);
  std::vector<std::string> events;
  {
    TForm form(&screen);
    form.SetBounds(0, 0, 400, 300);
    TWebBrowser& web = form.Add<TWebBrowser>();
    web.SetBounds(20, 20, 360, 260);
    ASSERT_EQ(web.Fake(), nullptr) << "the live display gives its own engine";
    web.SetOnNavigateComplete([&](TWebBrowser&, const std::string& url) { events.push_back("navigate " + url); });
    web.SetOnDocumentComplete([&](TWebBrowser&, const std::string& url) { events.push_back("document " + url); });
    web.SetOnNavigateError([&](TWebBrowser&, const std::string& url, int code) {
      events.push_back("error " + url + " " + std::to_string(code));
    });
    form.Show();

    // The blank page: both events, later, in order; WebKit stays unloaded.
    ASSERT_TRUE(web.Navigate("about:blank"));
    EXPECT_TRUE(events.empty()) << "the events come from the loop, not inside Navigate";
    ASSERT_TRUE(RunFor(loop, [&] { return events.size() >= 2; })) << events.size() << " events";
    EXPECT_EQ(events, (std::vector<std::string>{"navigate about:blank", "document about:blank"}));
    if (!loaded_before) {
      EXPECT_FALSE(WebModuleMapped()) << "a blank page loaded " << kWebModuleFile;
    }

    // A page asked for right after a blank one: the blank one's document
    // event is dropped once the page's engine exists; the page loads in
    // WebKit, which the module brought.
    events.clear();
    ASSERT_TRUE(web.Navigate("about:blank"));
    ASSERT_TRUE(web.Navigate(base + "/"));
    ASSERT_TRUE(RunFor(loop, [&] {
      return std::find(events.begin(), events.end(), "document " + base + "/") != events.end();
    })) << events.size() << " events";
    EXPECT_EQ(std::count(events.begin(), events.end(), "document about:blank"), 0);
    EXPECT_EQ(std::count_if(events.begin(), events.end(), [](const std::string& e) { return e.rfind("error", 0) == 0; }),
              0);
    EXPECT_TRUE(WebModuleMapped());
  }
  live.reset();
  loop.PumpUntilIdle();
}

TEST(LiveWebViewTest, CompanyPageLoadsAndAStockPoolCodeLinkChoosesTheStock) {
  if (!test::OnPath("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  const std::string display = test::SharedDisplay();
  if (display.empty()) GTEST_SKIP() << "Xvfb is not installed or did not start";
  if (geteuid() == 0) setenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1", 1);

  test::HttpTestServer http;
  http.SetPage("/Stock/600000.html", [](const test::HttpTestRequest&) {
    return test::HttpTestResponse{200, "<html><body><h1>600000 公司概况</h1></body></html>",
                                  {{"Content-Type", "text/html; charset=utf-8"}}};
  });
  http.SetPage("/stockpool/index.aspx", [](const test::HttpTestRequest&) {
    return test::HttpTestResponse{
        200,
        "<html><body style='margin:0'><p style='margin:0'><a href='#top' "
        "style='display:block;width:300px;height:100px;font-size:40px'>600000</a></p></body></html>",
        {{"Content-Type", "text/html; charset=utf-8"}}};
  });
  ASSERT_TRUE(http.Start());
  const std::string base = http.BaseUrl();
  (void)GetStockManager().AddOrUpdate("600000", "浦发银行", 0);

  MessageLoop loop;
  std::string why;
  std::unique_ptr<LiveDisplay> live = LiveDisplay::Open(loop, &why);
  ASSERT_TRUE(live) << why;
  TScreen screen(800, 600);
  live->Attach(screen);
  std::vector<std::string> chosen;
  {
    TForm form(&screen);
    form.SetBounds(0, 0, 400, 300);
    TWebBrowser& web = form.Add<TWebBrowser>();
    ASSERT_EQ(web.Fake(), nullptr) << "the live display gives WebKit's engine";
    form.Show();
    auto loaded = [&](const std::string& prefix) {
      return !web.Busy() && web.LocationURL().rfind(prefix, 0) == 0;
    };

    // The company page of the code, from the profile host.
    TWebView_F10 f10(&form, base);
    f10.SetBrowser(&web);
    f10.SetVisible(true);
    f10.SetStockCode("600000");
    ASSERT_TRUE(RunFor(loop, [&] { return loaded(base + "/Stock/600000.html"); })) << web.LocationURL();
    bool served = false;
    for (const test::HttpTestRequest& r : http.Requests()) served = served || r.path == "/Stock/600000.html";
    EXPECT_TRUE(served);
    f10.SetVisible(false);

    // The stock-pool page: a desktop click on the code link.
    TWebView_BZT pool(&form, base);
    pool.SetOnStockChosen([&](TWebView_BZT&, const std::string& code) { chosen.push_back(code); });
    pool.SetBrowser(&web);
    pool.SetVisible(true);
    pool.SetStockCode("600000");
    ASSERT_TRUE(RunFor(loop, [&] { return loaded(base + "/stockpool/index.aspx"); })) << web.LocationURL();
    // The page may not have painted yet when it reports complete: the
    // click is repeated until it lands.
    const std::string id = std::to_string(live->WindowId(form));
    for (int attempt = 0; attempt < 5 && chosen.empty(); ++attempt) {
      ASSERT_EQ(test::RunTool({"xdotool", "mousemove", "--window", id, "60", "40", "click", "1"}, display), 0);
      (void)RunFor(loop, [&] { return !chosen.empty(); }, 3000);
    }
    ASSERT_FALSE(chosen.empty()) << "no stock chosen; pressed " << web.PressedElement().tag << " "
                                 << web.PressedElement().text;
    EXPECT_EQ(chosen, std::vector<std::string>{"600000"});
    pool.SetVisible(false);
  }
  live.reset();
  loop.PumpUntilIdle();
  GetStockManager().ClearStocks();
}

}  // namespace
}  // namespace qa
