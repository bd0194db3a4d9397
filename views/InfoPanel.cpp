/*
 * Builds the information panel of an intraday view: three columns on the host's panel, with a
 * header drawn around them. A code given to the panel goes to each column; a list column hands it
 * to its grid as a number, while a web column turns it into an address and loads that page. The
 * panel's hosts are read once, before the columns exist, because the web columns build their
 * addresses from them. Presses on page links end in the one shared news window. The header and
 * Arrange both divide the width by the same rule, so tabs and columns stay lined up only if they
 * change together.
 */
#include "views/InfoPanel.h"

#include <cctype>
#include <string>
#include <utility>

#include "core/IndicatorBlocks.h"
#include "core/Log.h"
#include "core/StockCode.h"
#include "core/StockManager.h"
#include "core/settings/WebSites.h"
#include "platform/Files.h"
#include "platform/IniFile.h"
#include "platform/Text.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Event.h"
#include "platform/gfx/Resources.h"
#include "platform/gfx/Screen.h"
#include "platform/gfx/StdControls.h"
#include "platform/gfx/WebBrowser.h"
#include "views/InfoPanelWeb.h"
#include "views/NewsGrid.h"
#include "views/WebView.h"

namespace qa {
namespace {

constexpr std::string_view kInfoBlankPage = "about:blank";
constexpr TColor kGpzxTabColor = 149;  // red 149, green 0, blue 0
constexpr int kGpzxHideArea = 40;
constexpr int kGpzxTabBarBottom = 28;
constexpr int kGpzxColumnsTop = 30;

// The cast to unsigned char matters: tolower is undefined for negative values, which bytes of
// UTF-8 text can be where char is signed.
std::string GpzxLower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// "%s" in the template replaced by the values in order.
std::string GpzxFill(std::string_view tmpl, std::initializer_list<std::string> values) {
  std::string out;
  auto it = values.begin();
  for (size_t i = 0; i < tmpl.size(); ++i) {
    // Only the template is scanned, so a "%s" or an escape such as "%E8" inside a value is copied
    // untouched. A placeholder with no value left vanishes, and a "%" not followed by "s" stays as
    // it is.
    if (tmpl[i] == '%' && i + 1 < tmpl.size() && tmpl[i + 1] == 's') {
      if (it != values.end()) out += *it++;
      ++i;
    } else {
      out += tmpl[i];
    }
  }
  return out;
}

void GpzxLoadPicture(std::string_view name, TBitmap& out) {
  if (!LoadResourceBitmap(name, out)) GetDebugLog().LogValue("TStockGraph_GPZX", "missing picture " + std::string(name));
}

}  // namespace

TInfoPanelHosts LoadInfoPanelHosts() {
  TInfoPanelHosts hosts;
  const std::string path = ProgramPath("QaStock.ini");
  // Without the settings file all three hosts stay empty strings.
  if (!FileExists(path)) return hosts;
  TIniFile ini(path);
  hosts.news = ReadWebSite(ini, "NewsHost");
  hosts.forum = ReadWebSite(ini, "ForumHost");
  hosts.article = ReadWebSite(ini, "ArticleHost");
  return hosts;
}

std::string MarketQualifiedCode(const std::string& code) {
  // The prefix goes before the text as given, so leading zeros survive: "600000" gives "sh600000",
  // "000001" gives "sz000001", and 489999 itself still counts as "sz".
  return (CodeOfText(code) > 489999 ? "sh" : "sz") + code;
}

// ---- list columns --------------------------------------------------------------

TGraphItem_GPZX_LB::TGraphItem_GPZX_LB(TStockGraph_GPZX& owner, int32_t kind)
    : TGraphItem_GPZX_MX(owner), kind_(kind) {
  // The grid lives on the owner's panel, so this column keeps only a plain pointer and takes the
  // grid off again in its destructor.
  list_ = &owner.Control().Add<TStockGrid_STKZX_X>(kind);
  list_->SetVisible(false);
  // The qualified name calls the base grid's handler directly, passing column 2 whichever cell was
  // pressed, so no override of CellClicked runs.
  list_->SetOnMoreClick([](TStockGrid_STKZX_X& grid, int row) { grid.TStockGrid_STKZX::CellClicked(2, row); });
}

TGraphItem_GPZX_LB::~TGraphItem_GPZX_LB() {
  if (list_ != nullptr && list_->Parent() != nullptr) list_->Parent()->RemoveControl(list_);
}

bool TGraphItem_GPZX_LB::GetVisible() const { return list_->Visible(); }
void TGraphItem_GPZX_LB::SetAlign(TAlign align) { list_->SetAlign(align); }
void TGraphItem_GPZX_LB::SetVisible(bool visible) {
  list_->SetVisible(visible);
  // The list is refreshed only while it shows, and every call with true refreshes it again, even
  // if it was visible already.
  if (list_->Visible()) list_->RefreshList();
}
void TGraphItem_GPZX_LB::SetCode(const std::string& code) {
  code_ = code;
  list_->SetCode(CodeOfText(code));
}
void TGraphItem_GPZX_LB::SetBounds(int left, int top, int width, int height) {
  list_->SetBounds(left, top, width, height);
}
TControl& TGraphItem_GPZX_LB::View() const { return *list_; }

// ---- web columns -----------------------------------------------------------------

TGraphItem_GPZX_WEB::TGraphItem_GPZX_WEB(TStockGraph_GPZX& owner) : TGraphItem_GPZX_MX(owner) {
  // The browser sits inside this black panel, so a column whose browser is hidden shows plain
  // black rather than a half-loaded page.
  host_ = &owner.Control().Add<TPanel>();
  host_->SetColor(kColorBlack);
  host_->SetBevelOuter(TBevelCut::kNone);
  host_->SetBorderWidth(0);
  host_->SetCaption("");
  host_->SetVisible(false);
  browser_ = &host_->Add<TWebBrowser>();
  browser_->SetAlign(TAlign::kClient);
  // NewWindow is virtual and is called when the event fires, not during construction, so an
  // override in a derived column takes effect.
  browser_->SetOnNewWindow([this](TWebBrowser&, const std::string&, bool& cancel) { NewWindow(cancel); });
  browser_->SetOnNavigateComplete([](TWebBrowser& b, const std::string&) { b.SetSilent(true); });
  browser_->SetOnDocumentComplete([this](TWebBrowser&, const std::string& url) { DocumentComplete(url); });
}

TGraphItem_GPZX_WEB::~TGraphItem_GPZX_WEB() {
  if (host_ != nullptr && host_->Parent() != nullptr) host_->Parent()->RemoveControl(host_);
}

bool TGraphItem_GPZX_WEB::GetVisible() const { return host_->Visible(); }
void TGraphItem_GPZX_WEB::SetAlign(TAlign align) { host_->SetAlign(align); }
void TGraphItem_GPZX_WEB::SetVisible(bool visible) { host_->SetVisible(visible); }
void TGraphItem_GPZX_WEB::SetCode(const std::string& code) {
  // A held code starts out empty, so a first call with an empty code does nothing either. Calling
  // Reload directly is the way to load the same code again.
  if (code == code_) return;
  code_ = code;
  Reload();
}
void TGraphItem_GPZX_WEB::SetBounds(int left, int top, int width, int height) {
  host_->SetBounds(left, top, width, height);
  browser_->SetAlign(TAlign::kClient);
  host_->Realign();
}
TControl& TGraphItem_GPZX_WEB::View() const { return *host_; }

void TGraphItem_GPZX_WEB::Reload() {
  // The browser is visible while Navigate is called and hidden straight after; DocumentComplete
  // shows it again once the wanted page is there. With an empty code nothing is loaded, and the
  // cleared address keeps the browser hidden.
  browser_->SetVisible(true);
  if (!code_.empty()) {
    current_url_ = GetURL();
    browser_->Navigate(current_url_);
  } else {
    current_url_.clear();
  }
  browser_->SetVisible(false);
}

void TGraphItem_GPZX_WEB::DocumentComplete(const std::string& url) {
  // The hook is bound on every completion, whatever the address, before deciding whether to show
  // the browser.
  HookDocument();
  // Only an exact match with the address last asked for reveals the browser. A late completion of
  // the previous stock's page therefore leaves it hidden until the new page arrives.
  if (!current_url_.empty() && url == current_url_ && url != kInfoBlankPage && !browser_->Visible()) {
    browser_->SetVisible(true);
  }
}

TGraphItem_GSXW_A::TGraphItem_GSXW_A(TStockGraph_GPZX& owner) : TGraphItem_GPZX_WEB(owner) {
  url_template_ = owner.Hosts().news + "/Roller/szstocklist.aspx?code=%s";
}

TGraphItem_GGYB_A::TGraphItem_GGYB_A(TStockGraph_GPZX& owner) : TGraphItem_GSXW_A(owner) {
  // The base constructor has already stored the news template; this replaces it. GetURL and
  // HookDocument are inherited, so the template is all that sets the two addresses apart.
  url_template_ = owner.Hosts().news + "/Roller/szyblist.aspx?code=%s";
}

std::string TGraphItem_GSXW_A::GetURL() const { return GpzxFill(url_template_, {MarketQualifiedCode(code_)}); }

void TGraphItem_GSXW_A::HookDocument() {
  Browser().SetOnElementClick([](TWebBrowser&, const TWebElement& e) { OpenLinkOfNewsPage(e); });
}

// The values must stay in the order of the placeholders: code, stock name, account. Each is
// encoded first, since names may hold characters that would break the query. The account is read
// on each call, so a changed login shows up at the next reload.
std::string TGraphItem_GBZX::GetURL() const {
  const std::string& name = GetStockManager().GetStockName(code_);
  const std::string user = CurrentWebLogin().account;
  return GpzxFill(Owner().Hosts().forum + "/forum/topiclistnew.aspx?sc=%s&sn=%s&un=%s",
                  {EncodeQueryValue(code_), EncodeQueryValue(name), EncodeQueryValue(user)});
}

void TGraphItem_GBZX::HookDocument() {
  Browser().SetOnElementClick([](TWebBrowser&, const TWebElement& e) { OpenLinkOfForumPage(e); });
}

bool OpenLinkOfNewsPage(const TWebElement& element) {
  // Tags are compared in lower case, so "A" and "a" both count as links.
  if (GpzxLower(element.tag) != "a") return false;
  const std::string title(Trim(element.text));
  const std::string address(Trim(element.href));
  if (title.empty() || address.empty()) return false;
  GetNewsWindow().ShowPage(title, address);
  return true;
}

// The title comes from the pressed span, but the address comes from the link around it. A press on
// the link itself, outside a span, opens nothing.
bool OpenLinkOfForumPage(const TWebElement& element) {
  if (GpzxLower(element.tag) != "span" || GpzxLower(element.parent_tag) != "a") return false;
  const std::string title(Trim(element.text));
  const std::string address(Trim(element.parent_href));
  if (title.empty() || address.empty()) return false;
  GetNewsWindow().ShowPage(title, address);
  return true;
}

// ---- header ------------------------------------------------------------------------

TGpzxHeaderLayout GpzxHeaderLayout(int width, int height, int hide_width, int hide_height) {
  TGpzxHeaderLayout out;
  out.tab_bar = TRect{0, 1, width - kGpzxHideArea, kGpzxTabBarBottom};
  const int tab = (width - kGpzxHideArea) / 3;
  for (int i = 0; i < 3; ++i) {
    out.icons[i] = TPoint{tab * i + 8, 2};
    out.captions[i] = TPoint{tab * i + 36, 4};
    out.separators[i] = TRect{tab * (i + 1) - 8, kGpzxTabBarBottom, tab * (i + 1) - 7, height};
  }
  const int x = width - kGpzxHideArea + (kGpzxHideArea - hide_width) / 2;
  const int y = (kGpzxTabBarBottom - hide_height) / 2;
  out.hide = TRect{x, y, x + hide_width, y + hide_height};
  return out;
}

TStockGraph_GPZX_BG::TStockGraph_GPZX_BG() {
  GpzxLoadPicture("GPZX_HIDE", hide_image_);
  GpzxLoadPicture("GPZX_VSplitter", splitter_image_);
  // The order here must match the column order in Arrange, since titles and columns are paired by
  // position alone.
  const std::pair<const char*, const char*> tabs[] = {
      {"公司新闻", "GPZX_GSXW"}, {"公司研报", "GPZX_GGYB"}, {kForumServiceName, "GPZX_GBZX"}};
  for (const auto& [caption, icon] : tabs) {
    TTitleObjRec title;
    title.Caption = caption;
    // The bitmap is created even if its picture is missing, because painting calls Empty() on it
    // without a null check.
    title.Icon = std::make_unique<TBitmap>();
    GpzxLoadPicture(icon, *title.Icon);
    titles_.push_back(std::move(title));
  }
}

TStockGraph_GPZX_BG::~TStockGraph_GPZX_BG() = default;

void TStockGraph_GPZX_BG::Paint(Canvas& canvas) {
  TGraphicControl::Paint(canvas);
  PaintHeader(canvas);
}

void TStockGraph_GPZX_BG::PaintHeader(Canvas& canvas) {
  const int w = Width();
  const int h = Height();
  // While a style source is set, its colour is read at every paint, so a change of the host's
  // style shows at the next one.
  const TColor back = (style_source_ != nullptr ? style_source_->Style() : Style).ImageBackColor;
  canvas.SetPen(Pen{back, 1, PenStyle::kSolid, PenMode::kCopy});
  canvas.SetBrush(Brush{back, BrushStyle::kSolid});
  canvas.SetFontName("微软雅黑");
  canvas.SetFontSize(10);
  canvas.SetFontColor(kColorWhite);
  canvas.SetFontBold(true);
  canvas.FillRect(TRect{0, 0, w, h});
  canvas.SetPenColor(kColorWhite);
  canvas.MoveTo(0, 0);
  canvas.LineTo(w, 0);

  const TGpzxHeaderLayout layout = GpzxHeaderLayout(w, h, hide_image_.Width(), hide_image_.Height());
  // The pen returns to the background colour so that the tab bar gets no white outline. The bar
  // starts at y 1 and leaves the white line at the top intact.
  canvas.SetPenColor(back);
  canvas.SetBrushColor(kGpzxTabColor);
  canvas.Rectangle(layout.tab_bar);
  // With a clear brush the captions are drawn over the red bar without filling a box behind the
  // text.
  canvas.SetBrushStyle(BrushStyle::kClear);
  for (size_t i = 0; i < titles_.size() && i < 3; ++i) {
    if (!titles_[i].Icon->Empty()) canvas.Draw(layout.icons[i].x, layout.icons[i].y, *titles_[i].Icon);
    canvas.TextOut(layout.captions[i].x, layout.captions[i].y, titles_[i].Caption);
    if (!splitter_image_.Empty()) canvas.StretchDraw(layout.separators[i], splitter_image_);
  }
  if (!hide_image_.Empty()) canvas.Draw(layout.hide.left, layout.hide.top, hide_image_);
  // The mouse handlers test against the rectangle of the last paint, so the clickable area follows
  // the drawn image after a resize.
  hide_rect_ = layout.hide;
}

void TStockGraph_GPZX_BG::MouseMove(TShiftState shift, int x, int y) {
  TGraphicControl::MouseMove(shift, x, y);
  TScreen* screen = TScreen::Current();
  if (screen == nullptr) return;
  if (hide_rect_.Contains(TPoint{x, y})) {
    if (screen->Cursor() != kCrHandPoint) screen->SetCursor(kCrHandPoint);
  } else if (screen->Cursor() == kCrHandPoint) {
    screen->SetCursor(kCrDefault);
  }
}

void TStockGraph_GPZX_BG::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TGraphicControl::MouseUp(button, shift, x, y);
  if (button == TMouseButton::kLeft && hide_rect_.Contains(TPoint{x, y}) && on_hide_click_) on_hide_click_(*this);
}

// ---- panel --------------------------------------------------------------------------

TStockGraph_GPZX::TStockGraph_GPZX(bool web, TCompositeStockGraph& host)
    : host_(host), web_(web), hosts_(LoadInfoPanelHosts()) {
  if (web) {
    news_ = std::make_unique<TGraphItem_GSXW_A>(*this);
    reports_ = std::make_unique<TGraphItem_GGYB_A>(*this);
  } else {
    news_ = std::make_unique<TGraphItem_GSXW>(*this);
    reports_ = std::make_unique<TGraphItem_GGYB>(*this);
  }
  forum_ = std::make_unique<TGraphItem_GBZX>(*this);
  for (TGraphItem_GPZX_MX* item : {forum_.get(), reports_.get(), news_.get()}) {
    item->SetVisible(true);
    item->SetAlign(TAlign::kNone);
  }
  host_.SetOnResize([this](TCompositeStockGraph&) { Arrange(); });
  Arrange();
}

// The resize handler captures this panel, so it is cleared before the columns are destroyed; a
// later resize would otherwise reach freed objects. The host must outlive the panel.
TStockGraph_GPZX::~TStockGraph_GPZX() { host_.SetOnResize(nullptr); }

void TStockGraph_GPZX::SetCode(const std::string& code) {
  news_->SetCode(code);
  reports_->SetCode(code);
  forum_->SetCode(code);
}

void TStockGraph_GPZX::SetStyle(const RDataRecord_ZBCS& block) { host_.SetStyle(block); }

void TStockGraph_GPZX::SetVisible(bool visible) { host_.SetVisible(visible); }

void TStockGraph_GPZX::Arrange() {
  const int w = host_.Panel().Width();
  const int h = host_.Panel().Height();
  // Same split as GpzxHeaderLayout. At width 640 the columns start at 4, 204 and 404 and are 184
  // wide, so the first ends at 188, just short of the separator at 192. Starting at y 30 with
  // height h - 34 leaves 4 pixels free at the bottom.
  const int a = (w - kGpzxHideArea) / 3;
  TGraphItem_GPZX_MX* columns[] = {news_.get(), reports_.get(), forum_.get()};
  for (int i = 0; i < 3; ++i) columns[i]->SetBounds(i * a + 4, kGpzxColumnsTop, a - 16, h - 34);
}

TStockGraph_GPZX_B::TStockGraph_GPZX_B(bool web, TCompositeStockGraph& host) : TStockGraph_GPZX(web, host) {
  header_ = &host.Panel().Add<TStockGraph_GPZX_BG>();
  header_->SetAlign(TAlign::kClient);
  header_->Style = host.Style();
  header_->SetStyleSource(&host);
  // FireHide does nothing until a handler is set with SetOnHide, so the button alone does not hide
  // the panel.
  header_->SetOnHideClick([this](TControl&) { FireHide(); });
}

TStockGraph_GPZX_B::~TStockGraph_GPZX_B() {
  // Runs before the base destructor, so the header, whose click handler captures this object, goes
  // before the columns do.
  if (header_ != nullptr && header_->Parent() != nullptr) header_->Parent()->RemoveControl(header_);
}

void RegisterStockInfoPanel() {
  SetMinuteInfoPanelBuilder([](InfoPanelMode mode, TCompositeStockGraph& host) -> std::unique_ptr<IMinuteInfoPanel> {
    return std::make_unique<TStockGraph_GPZX_B>(mode == InfoPanelMode::kWeb, host);
  });
}

}  // namespace qa
