// The stock information panel (header geometry and its hide button, column
// layout, list and web columns, the page addresses, the pages shown only
// once loaded, the presses that open the news window) and the two browser
// windows (article addresses, caption, the pending page of the page window).
#include "views/InfoPanel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/RecordTypes.h"
#include "core/StockManager.h"
#include "platform/Conventions.h"
#include "platform/Text.h"
#include "platform/gfx/Event.h"
#include "platform/gfx/WebBrowser.h"
#include "quote/DataManager.h"
#include "quote/QuoteStores.h"
#include "quote/ReplyCaches.h"
#include "tests/platform/gfx/GuiFixture.h"
#include "tests/support/TempDir.h"
#include "views/InfoPanelWeb.h"
#include "views/NewsGrid.h"
#include "views/WebView.h"

namespace qa {
namespace {

// A program folder whose settings name the three sites (none is shipped).
struct InfoPanelSites {
  InfoPanelSites() {
    dir.Write("QaStock.ini",
              "[Web]\r\nNewsHost=http://news.test/\r\nForumHost=http://forum.test\r\nArticleHost=http://www.test\r\n");
  }
  test::TempDir dir{true};
};

class InfoPanelTest : public test::GuiTest {
 protected:
  InfoPanelTest() {
    form_.SetBounds(0, 0, 600, 400);
    host_.PlaceOn(&form_);
    host_.Panel().SetBounds(0, 0, 400, 100);
    form_.Show();
  }
  ~InfoPanelTest() override {
    UnregisterInformationWindows();
    SetWebLoginSource(nullptr);
    FreeDataManager();
    FreeQuoteStores();
    GetStockManager().ClearStocks();
  }
  static TGraphItem_GPZX_WEB& Web(TGraphItem_GPZX_MX& item) { return dynamic_cast<TGraphItem_GPZX_WEB&>(item); }
  static const std::vector<std::string>& Navs(TGraphItem_GPZX_MX& item) {
    return Web(item).Browser().Fake()->Navigations();
  }
  static std::string NewsWindowLocation() {
    TFrmXWZX* w = NewsWindowIfAny();
    if (w == nullptr || w->WebBrowser1().Fake()->Navigations().empty()) return {};
    return w->WebBrowser1().Fake()->Navigations().back();
  }

  InfoPanelSites sites_;
  TForm form_;
  TCompositeStockGraph host_;
};

TEST_F(InfoPanelTest, HeaderGeometryAndHideButtonAt400x100) {
  TStockGraph_GPZX_B panel(false, host_);
  TStockGraph_GPZX_BG& header = panel.Header();
  ASSERT_EQ(header.HideImage().Width(), 31);
  ASSERT_EQ(header.HideImage().Height(), 17);
  const TGpzxHeaderLayout l = GpzxHeaderLayout(400, 100, 31, 17);
  const int xs[3][3] = {{8, 36, 112}, {128, 156, 232}, {248, 276, 352}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(l.icons[i], (TPoint{xs[i][0], 2})) << i;
    EXPECT_EQ(l.captions[i], (TPoint{xs[i][1], 4})) << i;
    EXPECT_EQ(l.separators[i], (TRect{xs[i][2], 28, xs[i][2] + 1, 100})) << i;
    ASSERT_NE(header.Titles()[i].Icon, nullptr);
    EXPECT_EQ(header.Titles()[i].Icon->Width(), 20) << i;
  }
  EXPECT_EQ(header.Titles()[2].Caption, kForumServiceName);

  // Painting records the hide button; a left release inside it hides, a
  // release outside or with another button does not; the hand pointer only
  // over it.
  EXPECT_EQ(header.BoundsRect(), (TRect{0, 0, 400, 100}));
  TBitmap surface(400, 100);
  header.PaintHeader(surface.GetCanvas());
  EXPECT_EQ(header.HideRect(), (TRect{364, 5, 395, 22}));
  EXPECT_EQ(surface.Pixel(105, 22), TColor{149});  // the tab bar
  int hides = 0;
  panel.SetOnHide([&](TStockGraph_GPZX& sender) {
    EXPECT_EQ(&sender, &panel);
    ++hides;
  });
  header.MouseUp(TMouseButton::kLeft, TShiftState{}, 364, 5);
  header.MouseUp(TMouseButton::kLeft, TShiftState{}, 395, 22);
  header.MouseUp(TMouseButton::kRight, TShiftState{}, 370, 10);
  EXPECT_EQ(hides, 1);
  header.MouseMove(TShiftState{}, 370, 10);
  EXPECT_EQ(screen_.Cursor(), kCrHandPoint);
  header.MouseMove(TShiftState{}, 100, 10);
  EXPECT_EQ(screen_.Cursor(), kCrDefault);
}

TEST_F(InfoPanelTest, ColumnsLaidOutOnEveryResizeInBothModes) {
  for (const bool web : {false, true}) {
    host_.Panel().SetBounds(0, 0, 400, 100);
    auto panel = std::make_unique<TStockGraph_GPZX_B>(web, host_);
    TGraphItem_GPZX_MX* columns[] = {&panel->NewsItem(), &panel->ReportsItem(), &panel->ForumItem()};
    const int lefts[] = {4, 124, 244};
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(columns[i]->View().BoundsRect(), (TRect{lefts[i], 30, lefts[i] + 104, 96})) << web << i;
      EXPECT_TRUE(columns[i]->GetVisible());
      EXPECT_EQ(columns[i]->View().Parent(), &host_.Panel());
    }
    EXPECT_EQ(dynamic_cast<TGraphItem_GPZX_LB*>(columns[0]) == nullptr, web);
    EXPECT_EQ(columns[0]->GetCaption(), "公司新闻");
    EXPECT_EQ(columns[1]->GetCaption(), "公告研报");
    host_.Panel().SetBounds(0, 0, 640, 120);  // a = 200
    EXPECT_EQ(panel->ForumItem().View().BoundsRect(), (TRect{404, 30, 588, 116})) << web;
    const int before = host_.Panel().ControlCount();
    panel.reset();  // the columns' controls leave the host
    EXPECT_EQ(host_.Panel().ControlCount(), before - 4);
  }
}

TEST_F(InfoPanelTest, WebColumnAddressesAndReloadOnlyForANewCode) {
  GetStockManager().AddStockByCode(600000, "浦发银行", 1);
  SetWebLoginSource([] { return TWebLogin{"user 1", "secret"}; });
  TStockGraph_GPZX_B panel(true, host_);
  struct Case {
    const char* code;
    const char* qualified;
  };
  const Case cases[] = {{"600000", "sh600000"}, {"000001", "sz000001"}, {"490001", "sh490001"}, {"60a000", "sz60a000"}};
  for (const Case& c : cases) {
    panel.SetCode(c.code);
    EXPECT_EQ(Navs(panel.NewsItem()).back(), panel.Hosts().news + "/Roller/szstocklist.aspx?code=" + c.qualified);
    EXPECT_EQ(Navs(panel.ReportsItem()).back(), panel.Hosts().news + "/Roller/szyblist.aspx?code=" + c.qualified);
  }
  panel.SetCode("600000");
  EXPECT_EQ(Navs(panel.ForumItem()).back(),
            panel.Hosts().forum + "/forum/topiclistnew.aspx?sc=600000&sn=%E6%B5%A6%E5%8F%91%E9%93%B6%E8%A1%8C&un=user%201");
  const size_t before = Navs(panel.NewsItem()).size();
  panel.SetCode("600000");  // held already: no reload
  EXPECT_EQ(Navs(panel.NewsItem()).size(), before);
  panel.SetCode("");  // no code: nothing loads, the browser stays hidden
  EXPECT_EQ(Navs(panel.NewsItem()).size(), before);
  EXPECT_TRUE(Web(panel.NewsItem()).CurrentURL().empty());
  EXPECT_FALSE(Web(panel.NewsItem()).Browser().Visible());
}

TEST_F(InfoPanelTest, PageShownOnlyWhenItsOwnAddressCompletes) {
  TStockGraph_GPZX_B panel(true, host_);
  panel.SetCode("600000");
  TGraphItem_GPZX_WEB& news = Web(panel.NewsItem());
  TWebBrowser& browser = news.Browser();
  EXPECT_FALSE(browser.Visible());
  browser.FireDocumentComplete("about:blank");
  EXPECT_FALSE(browser.Visible());
  browser.FireDocumentComplete(news.CurrentURL() + "&x=1");
  EXPECT_FALSE(browser.Visible());
  // The other documents were still hooked: a press on a link opens the
  // news window.
  browser.FireElementClick({"A", " 标题 ", " http://127.0.0.1/a.html ", "LI", ""});
  EXPECT_EQ(NewsWindowLocation(), "http://127.0.0.1/a.html");
  browser.FireDocumentComplete(news.CurrentURL());
  EXPECT_TRUE(browser.Visible());
  // Pages never open windows of their own.
  browser.FireNewWindow("http://127.0.0.1/popup.html");
  EXPECT_NE(browser.Fake()->Navigations().back(), "http://127.0.0.1/popup.html");
}

TEST_F(InfoPanelTest, ListColumnsPassEveryCodeToTheirGrids) {
  TStockGraph_GPZX_B panel(false, host_);
  auto& news = dynamic_cast<TGraphItem_GPZX_LB&>(panel.NewsItem());
  auto& reports = dynamic_cast<TGraphItem_GPZX_LB&>(panel.ReportsItem());
  EXPECT_EQ(news.GetKind(), 3);
  EXPECT_EQ(reports.GetKind(), 4);
  ASSERT_NE(news.List().Messages(), nullptr);
  panel.SetCode("600000");
  EXPECT_EQ(news.List().Messages()->Code(), 600000);
  EXPECT_EQ(reports.List().Messages()->Code(), 600000);
  // Another view moved the shared cache on; the same code reaches the grid
  // again.
  news.List().Messages()->SetCode(1);
  panel.SetCode("600000");
  EXPECT_EQ(news.List().Messages()->Code(), 600000);
  panel.SetCode("abc");
  EXPECT_EQ(news.List().Messages()->Code(), 0);
  EXPECT_EQ(news.Code(), "abc");
  // A row's "查看更多..." opens that row's article, as its title does.
  std::vector<std::pair<int32_t, std::string>> opened;
  SetNewsWindowOpener([&](int, int32_t id, const std::string& title) { opened.emplace_back(id, title); });
  panel.SetCode("600000");
  RStockInfos_STKZX record{};
  record.id = 77;
  const std::string gbk = Utf8ToGbk("标题77");
  std::memcpy(record.data, gbk.data(), std::min(gbk.size(), sizeof record.data));
  record.date_time = *conv::YmdToDate(20240605) + 0.5;
  const RStockInfos_STKZX records[] = {record};
  news.List().Messages()->Update(records);
  ASSERT_GE(news.List().RowCount(), 1);
  news.List().CellClicked(3, 0);  // the grid's "查看更多..." column
  SetNewsWindowOpener(nullptr);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].first, 77);
  EXPECT_EQ(opened[0].second, "标题77");
}

TEST_F(InfoPanelTest, PressesThatOpenTheNewsWindow) {
  struct Case {
    TWebElement element;
    bool news, forum;
    const char* address;
  };
  const Case cases[] = {
      {{"A", "标题", "http://127.0.0.1/n1", "DIV", ""}, true, false, "http://127.0.0.1/n1"},
      {{"a", "  ", "http://127.0.0.1/n2", "DIV", ""}, false, false, ""},
      {{"A", "标题", "", "DIV", ""}, false, false, ""},
      {{"SPAN", "帖子", "", "A", " http://127.0.0.1/t1 "}, false, true, "http://127.0.0.1/t1"},
      {{"SPAN", "帖子", "", "DIV", "http://127.0.0.1/t2"}, false, false, ""},
      {{"IMG", "", "", "A", "http://127.0.0.1/t3"}, false, false, ""},
  };
  for (const Case& c : cases) {
    UnregisterInformationWindows();
    EXPECT_EQ(OpenLinkOfNewsPage(c.element), c.news) << c.element.text << c.element.href;
    EXPECT_EQ(OpenLinkOfForumPage(c.element), c.forum) << c.element.text << c.element.parent_href;
    EXPECT_EQ(NewsWindowLocation(), c.address);
  }
  ASSERT_TRUE(OpenLinkOfForumPage({"SPAN", " 帖子 ", "", "a", "http://127.0.0.1/t4"}));
  ASSERT_NE(NewsWindowIfAny(), nullptr);
  EXPECT_EQ(NewsWindowIfAny()->Caption(), "帖子  [按Esc关闭本窗口]");
  EXPECT_TRUE(NewsWindowIfAny()->Visible());
}

TEST_F(InfoPanelTest, NewsWindowArticlesCaptionAndEscape) {
  const std::string host = "http://127.0.0.1:8080";
  EXPECT_EQ(NewsArticleUrl(host, 1, 42), host + "/OpenWindow/SoftNews2.asp?id=42");
  EXPECT_EQ(NewsArticleUrl(host, 5, 42), host + "/OpenWindow/SoftNews2.asp?id=42");
  for (const int kind : {2, 3, 4}) EXPECT_EQ(NewsArticleUrl(host, kind, 7), host + "/OpenWindow/SoftNews.asp?id=7");
  for (const int kind : {0, 6, -1}) EXPECT_EQ(NewsArticleUrl(host, kind, 7), "");
  EXPECT_EQ(NewsWindowCaption("A\r\nB\rC\n"), "AB\rC\n  [按Esc关闭本窗口]");

  RegisterInformationWindows();
  ASSERT_TRUE(NewsWindowOpener());
  NewsWindowOpener()(0, 1, "x");
  NewsWindowOpener()(6, 1, "x");
  EXPECT_EQ(NewsWindowLocation(), "");
  NewsWindowOpener()(5, 9, "A\r\nB");
  TFrmXWZX& w = GetNewsWindow();
  EXPECT_EQ(NewsWindowLocation(), LoadInfoPanelHosts().article + "/OpenWindow/SoftNews2.asp?id=9");
  EXPECT_EQ(w.Caption(), "AB  [按Esc关闭本窗口]");
  EXPECT_TRUE(w.Visible());
  EXPECT_TRUE(screen_.PressKey(kVkEscape));
  EXPECT_FALSE(w.Visible());
  // The page's own close request closes it too; the next page shows it.
  w.ShowPage("t", "http://127.0.0.1/x");
  w.WebBrowser1().FireClose();
  EXPECT_FALSE(w.Visible());
  w.ShowPage("t", "http://127.0.0.1/y");
  EXPECT_TRUE(w.Visible());
}

TEST_F(InfoPanelTest, PageWindowOpensThePendingPageAfterTheBlankOne) {
  TFrmWeb2 w;
  w.ShowPage("帮助", "http://127.0.0.1/help.html", 300, 500);
  EXPECT_EQ(w.Height(), 300);
  EXPECT_EQ(w.Width(), 500);
  EXPECT_EQ(w.Caption(), "帮助       [按Esc关闭本窗口]");
  const auto& navs = w.WebBrowser1().Fake()->Navigations();
  EXPECT_EQ(navs, std::vector<std::string>{"about:blank"});
  EXPECT_TRUE(w.WebBrowser1().Busy());
  w.WebBrowser1().FireDocumentComplete("about:blank");
  EXPECT_EQ(navs.back(), "http://127.0.0.1/help.html");
  EXPECT_TRUE(w.PendingURL().empty());
  w.WebBrowser1().FireDocumentComplete("http://127.0.0.1/help.html");
  EXPECT_EQ(navs.size(), 2u);

  // A page that fails shows the blank page and forgets the pending one.
  w.OpenPage("x", "http://127.0.0.1/missing.html");
  w.WebBrowser1().FireNavigateError("about:blank", 500);
  EXPECT_TRUE(w.PendingURL().empty());
  EXPECT_EQ(navs.back(), "about:blank");
  w.WebBrowser1().FireDocumentComplete("about:blank");
  EXPECT_EQ(navs.back(), "about:blank");
  EXPECT_TRUE(screen_.PressKey(kVkEscape));
  EXPECT_FALSE(w.Visible());
}

// The pending page waits for the blank page: a second page asked before
// that replaces the first, a completion with nothing pending (the page's
// own, or a late one while the page loads) navigates nothing, and an error
// of the page itself drops back to the blank page.
TEST_F(InfoPanelTest, PageWindowKeepsOnlyTheNewestPendingPage) {
  TFrmWeb w;
  TWebBrowser& b = w.WebBrowser1();
  const auto& navs = b.Fake()->Navigations();
  w.OpenPage("一", "http://127.0.0.1/one.html");
  w.OpenPage("二", "http://127.0.0.1/two.html");
  EXPECT_EQ(navs, (std::vector<std::string>{"about:blank", "about:blank"}));
  EXPECT_EQ(w.PendingURL(), "http://127.0.0.1/two.html");
  b.FireDocumentComplete("about:blank");
  EXPECT_EQ(navs.back(), "http://127.0.0.1/two.html");
  EXPECT_TRUE(b.Busy());
  // The second blank page's late completion while the page loads.
  b.FireDocumentComplete("about:blank");
  b.FireDocumentComplete("http://127.0.0.1/two.html");
  EXPECT_EQ(navs.size(), 3u);
  EXPECT_FALSE(b.Busy());

  // The page itself fails after it started: the blank page, nothing pending.
  w.OpenPage("三", "http://127.0.0.1/three.html");
  b.FireDocumentComplete("about:blank");
  ASSERT_EQ(navs.back(), "http://127.0.0.1/three.html");
  b.FireNavigateError("http://127.0.0.1/three.html", 404);
  EXPECT_EQ(navs.back(), "about:blank");
  EXPECT_EQ(b.Fake()->Stops(), 1);
  b.FireDocumentComplete("about:blank");
  EXPECT_EQ(navs.back(), "about:blank");
  EXPECT_EQ(w.Caption(), "三       [按Esc关闭本窗口]");
}

}  // namespace
}  // namespace qa
