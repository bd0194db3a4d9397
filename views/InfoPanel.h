// The stock information panel under the intraday chart (100 pixels,
// hidden until asked for): a dark-red tab header and three columns under
// it, company news, announcements and reports, and the stock's forum page.
// In list mode the news and report columns are news list grids; in web mode
// they are pages of the information site. The forum column is a page in
// both modes.
//
// The panel fills a host composite that the intraday view makes; the
// columns sit on the host's panel and are laid out on every resize of it.
// A press on a link of a page opens the news window (views/InfoPanelWeb.h).
//
// The hosts of the pages are settings: section "Web" of "QaStock.ini",
// keys "NewsHost" (news and report lists), "ForumHost" (forum pages) and
// "ArticleHost" (articles); scheme and host, http or https.
//
// GUI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/Control.h"
#include "platform/gfx/Image.h"
#include "views/MinuteView.h"
#include "views/StockGraph.h"

namespace qa {

class TPanel;
class TWebBrowser;
class TStockGrid_STKZX_X;
struct TWebElement;

struct TInfoPanelHosts {
  std::string news;
  std::string forum;
  std::string article;
};
// Reads the hosts from "QaStock.ini" of the program folder, section "Web",
// keys "NewsHost", "ForumHost" and "ArticleHost" (core/settings/WebSites.h:
// none is shipped; "" for a missing key or an address that may not load).
TInfoPanelHosts LoadInfoPanelHosts();

// Captions of the tabs and columns.
inline constexpr const char* kForumServiceName = "股吧";

// "sh" + code for codes above 489999 (as numbers, 0 when not a number),
// "sz" + code otherwise.
std::string MarketQualifiedCode(const std::string& code);

class TStockGraph_GPZX;

// ---- columns ---------------------------------------------------------------

class TGraphItem_GPZX {
 public:
  explicit TGraphItem_GPZX(TStockGraph_GPZX& owner) : owner_(owner) {}
  virtual ~TGraphItem_GPZX() = default;
  TStockGraph_GPZX& Owner() const { return owner_; }

 private:
  TStockGraph_GPZX& owner_;
};

class TGraphItem_GPZX_MX : public TGraphItem_GPZX {
 public:
  using TGraphItem_GPZX::TGraphItem_GPZX;

  virtual std::string GetCaption() const = 0;
  virtual bool GetVisible() const = 0;
  virtual void SetAlign(TAlign /*align*/) {}
  virtual void SetVisible(bool visible) = 0;
  virtual void SetCode(const std::string& code) { code_ = code; }
  virtual void SetBounds(int left, int top, int width, int height) = 0;
  // The control the column shows (the grid or the black host panel).
  virtual TControl& View() const = 0;

  const std::string& Code() const { return code_; }

 protected:
  std::string code_;
};

// A column holding a news list grid of the column's kind. A row's
// "查看更多..." opens that row's article in the news window, as its title
// does.
class TGraphItem_GPZX_LB : public TGraphItem_GPZX_MX {
 public:
  TGraphItem_GPZX_LB(TStockGraph_GPZX& owner, int32_t kind);
  ~TGraphItem_GPZX_LB() override;

  bool GetVisible() const override;
  void SetAlign(TAlign align) override;
  void SetVisible(bool visible) override;
  // Stores the code, then the grid's code as a number (0 when none).
  void SetCode(const std::string& code) override;
  void SetBounds(int left, int top, int width, int height) override;
  TControl& View() const override;
  int32_t GetKind() const { return kind_; }
  TStockGrid_STKZX_X& List() const { return *list_; }

 private:
  int32_t kind_;
  TStockGrid_STKZX_X* list_ = nullptr;  // on the owner's panel
};

class TGraphItem_GSXW : public TGraphItem_GPZX_LB {
 public:
  explicit TGraphItem_GSXW(TStockGraph_GPZX& owner) : TGraphItem_GPZX_LB(owner, 3) {}
  std::string GetCaption() const override { return "公司新闻"; }
};

class TGraphItem_GGYB : public TGraphItem_GPZX_LB {
 public:
  explicit TGraphItem_GGYB(TStockGraph_GPZX& owner) : TGraphItem_GPZX_LB(owner, 4) {}
  std::string GetCaption() const override { return "公告研报"; }
};

// A column holding a browser on a black host panel. The browser stays
// hidden from Reload until the page of CurrentURL has loaded.
class TGraphItem_GPZX_WEB : public TGraphItem_GPZX_MX {
 public:
  explicit TGraphItem_GPZX_WEB(TStockGraph_GPZX& owner);
  ~TGraphItem_GPZX_WEB() override;

  bool GetVisible() const override;
  void SetAlign(TAlign align) override;
  void SetVisible(bool visible) override;
  // Only a code other than the one held reloads.
  void SetCode(const std::string& code) override;
  void SetBounds(int left, int top, int width, int height) override;
  TControl& View() const override;

  // Pages never open windows of their own.
  virtual void NewWindow(bool& cancel) { cancel = true; }
  virtual std::string GetURL() const { return "about:blank"; }
  // Binds the column's handling of presses in the page; nothing here.
  virtual void HookDocument() {}

  void Reload();
  // The browser's document-complete step.
  void DocumentComplete(const std::string& url);

  TWebBrowser& Browser() const { return *browser_; }
  TPanel& Host() const { return *host_; }
  const std::string& CurrentURL() const { return current_url_; }

 private:
  TPanel* host_ = nullptr;  // on the owner's panel
  TWebBrowser* browser_ = nullptr;
  std::string current_url_;
};

// The news or reports list page of the information site.
class TGraphItem_GSXW_A : public TGraphItem_GPZX_WEB {
 public:
  explicit TGraphItem_GSXW_A(TStockGraph_GPZX& owner);
  std::string GetCaption() const override { return "公司新闻"; }
  std::string GetURL() const override;
  void HookDocument() override;
  const std::string& URLTemplate() const { return url_template_; }

 protected:
  std::string url_template_;
};

class TGraphItem_GGYB_A : public TGraphItem_GSXW_A {
 public:
  explicit TGraphItem_GGYB_A(TStockGraph_GPZX& owner);
  std::string GetCaption() const override { return "公告研报"; }
};

// The stock's topic list on the forum.
class TGraphItem_GBZX : public TGraphItem_GPZX_WEB {
 public:
  explicit TGraphItem_GBZX(TStockGraph_GPZX& owner) : TGraphItem_GPZX_WEB(owner) {}
  std::string GetCaption() const override { return kForumServiceName; }
  std::string GetURL() const override;
  void HookDocument() override;
};

// The presses of a page that open the news window: a link ("a" with text
// and address) for the news pages, a "span" inside a link for the forum.
// Returns false (nothing opened) for any other element.
bool OpenLinkOfNewsPage(const TWebElement& element);
bool OpenLinkOfForumPage(const TWebElement& element);

// ---- header ----------------------------------------------------------------

// Where the header draws its parts for a width and height.
struct TGpzxHeaderLayout {
  std::array<TPoint, 3> icons{};
  std::array<TPoint, 3> captions{};
  std::array<TRect, 3> separators{};
  TRect tab_bar{};
  TRect hide{};
};
TGpzxHeaderLayout GpzxHeaderLayout(int width, int height, int hide_width, int hide_height);

struct TTitleObjRec {
  TRect Rect{};
  std::unique_ptr<TBitmap> Icon;
  std::string Caption;
};

class TStockGraph_GPZX_BG : public TGraphicControl {
 public:
  TStockGraph_GPZX_BG();
  ~TStockGraph_GPZX_BG() override;

  // Draws the header on the canvas (what painting does).
  void PaintHeader(Canvas& canvas);
  const TRect& HideRect() const { return hide_rect_; }
  const std::vector<TTitleObjRec>& Titles() const { return titles_; }
  const TBitmap& HideImage() const { return hide_image_; }
  // The header's own style block; a style source (the host graph) takes
  // its place while set, so the header follows the host's style.
  RDataRecord_ZBCS Style{};
  void SetStyleSource(const TBaseStockGraph* source) { style_source_ = source; }
  void SetOnHideClick(TNotifyEvent h) { on_hide_click_ = std::move(h); }

  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

 protected:
  void Paint(Canvas& canvas) override;

 private:
  TRect hide_rect_{};
  TBitmap hide_image_;
  TBitmap splitter_image_;
  std::vector<TTitleObjRec> titles_;
  TNotifyEvent on_hide_click_;
  const TBaseStockGraph* style_source_ = nullptr;
};

// ---- the panel ---------------------------------------------------------------

class TStockGraph_GPZX : public IMinuteInfoPanel {
 public:
  // Fills the host: news and reports columns (lists, or pages with web),
  // then the forum page.
  TStockGraph_GPZX(bool web, TCompositeStockGraph& host);
  // Takes the columns' controls off the host's panel and frees them.
  ~TStockGraph_GPZX() override;

  // Passes the code on to the three columns.
  void SetCode(const std::string& code) override;
  void SetStyle(const RDataRecord_ZBCS& block);
  void SetVisible(bool visible);

  TCompositeStockGraph& HostGraph() const { return host_; }
  TWinControl& Control() const { return host_.Panel(); }
  TGraphItem_GPZX_MX& NewsItem() const { return *news_; }
  TGraphItem_GPZX_MX& ReportsItem() const { return *reports_; }
  TGraphItem_GPZX_MX& ForumItem() const { return *forum_; }
  bool Web() const { return web_; }
  // The hosts the columns read their addresses from.
  const TInfoPanelHosts& Hosts() const { return hosts_; }
  // Fired by the header's hide button (sender: the panel). Unbound by the
  // program.
  void SetOnHide(std::function<void(TStockGraph_GPZX&)> h) { on_hide_ = std::move(h); }

 protected:
  // Lays the columns out in the host's panel (every resize of it).
  void Arrange();
  void FireHide() {
    if (on_hide_) on_hide_(*this);
  }

 private:
  TCompositeStockGraph& host_;
  bool web_;
  TInfoPanelHosts hosts_;
  std::unique_ptr<TGraphItem_GPZX_MX> news_, reports_, forum_;
  std::function<void(TStockGraph_GPZX&)> on_hide_;
};

// The panel with its tab header.
class TStockGraph_GPZX_B : public TStockGraph_GPZX {
 public:
  TStockGraph_GPZX_B(bool web, TCompositeStockGraph& host);
  ~TStockGraph_GPZX_B() override;

  TStockGraph_GPZX_BG& Header() const { return *header_; }

 private:
  TStockGraph_GPZX_BG* header_ = nullptr;  // on the host's panel
};

// Registers the intraday views' information panel builder (the panel with
// its header, list or web form).
void RegisterStockInfoPanel();

}  // namespace qa
