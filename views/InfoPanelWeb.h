// The browser windows of the information pages:
// - `TFrmXWZX`, the news window: one for the whole run (GetNewsWindow),
//   showing an article by its id or any link pressed in a page of the
//   information panel; closing it only hides it.
// - `TFrmWeb` (and `TFrmWeb2`): a page window that menus and dialogs open on
//   a page, sized by the caller; it first shows the blank page and opens the
//   requested one once the browser is no longer busy.
//
// Both close on Esc and on the page's own close request, never let a page
// open a window of its own and keep page dialogs silent.
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "platform/gfx/Form.h"

namespace qa {

class TWebBrowser;

// The article page of a news message: kinds 1 and 5 "/OpenWindow/SoftNews2.asp?id=N",
// kinds 2, 3 and 4 "/OpenWindow/SoftNews.asp?id=N" on the host; empty for
// any other kind.
std::string NewsArticleUrl(const std::string& host, int kind, int32_t id);
// The news window's caption: the title without its CR LF pairs and the Esc
// hint.
std::string NewsWindowCaption(const std::string& title);

class TFrmXWZX : public TForm {
 public:
  TFrmXWZX();
  ~TFrmXWZX() override;

  // The article of a message (nothing for kinds outside 1..5).
  void ShowNews(int kind, int32_t id, const std::string& title);
  // Navigates, sets the caption and shows the window (modeless).
  void ShowPage(const std::string& title, const std::string& url);

  TWebBrowser& WebBrowser1() const { return *browser_; }

 private:
  TWebBrowser* browser_ = nullptr;
};

// The news window, made on first use.
TFrmXWZX& GetNewsWindow();
// The window if it was made, else nullptr.
TFrmXWZX* NewsWindowIfAny();

class TFrmWeb : public TForm {
 public:
  TFrmWeb();
  ~TFrmWeb() override;

  // Height, then width, then OpenPage.
  void ShowPage(const std::string& caption, const std::string& url, int height, int width);
  // Caption with the Esc hint; the page is opened after the blank page
  // completes while the browser is not busy.
  void OpenPage(const std::string& caption, const std::string& url);

  TWebBrowser& WebBrowser1() const { return *browser_; }
  const std::string& PendingURL() const { return pending_url_; }

 private:
  void DocumentComplete();
  void NavigateError();

  TWebBrowser* browser_ = nullptr;
  std::string pending_url_;
};

class TFrmWeb2 : public TFrmWeb {
 public:
  TFrmWeb2();
};

// Makes the news grids open the news window, and the intraday views build
// the stock information panel; the program calls it at start-up.
void RegisterInformationWindows();
// Takes both back and frees the news window (shutdown, tests).
void UnregisterInformationWindows();

}  // namespace qa
