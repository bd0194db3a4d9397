// The small windows of the main program: the system state ("系统状态",
// TFrmXTZT), the disclaimer ("澜岳公司免责声明", TLicenseFrm), the exit picture
// (TFrmExit), the stock code list ("股票代码信息", TStockMsgFrm), the personal
// data sync ("个性化数据同步", TFrmGXHSJTB) and the online service page
// ("在线客服", TOnlineHelpFrm). The wait window of the shutdown lives in
// app/ShutdownFrms.h.
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/Loop.h"
#include "platform/gfx/Form.h"

namespace qa {
class TButton;
class TCheckBox;
class TImage;
class TImageList;
class TLabel;
class TListView;
class TMemo;
class TPageControl;
class TStatusBar;
class TWebBrowser;
}  // namespace qa

namespace qa::app {

// [Web] of "QaStock.ini": the service telephone ("ServicePhone") and the
// base of the online service page ("ServiceHost", core/settings/WebSites.h;
// "" when none is set, and the page then stays empty).
std::string ServicePhone();
std::string ServiceHost();

// "系统状态": one row per fact (name, value).
class TFrmXTZT final : public TForm {
 public:
  explicit TFrmXTZT(TScreen* screen = nullptr);
  ~TFrmXTZT() override;
  TListView& lvInfo() const { return *list_; }
  void Rebuild();

 private:
  std::unique_ptr<TImageList> row_images_;
  TPageControl* pages_ = nullptr;
  TListView* list_ = nullptr;
};

// "澜岳公司免责声明": "关闭" stores [Setting] "DisplayLicense" as the opposite
// of the check box and closes; the program goes on either way.
class TLicenseFrm final : public TForm {
 public:
  explicit TLicenseFrm(TScreen* screen = nullptr);
  TCheckBox& CheckBox1() const { return *check_; }
  TMemo& Memo1() const { return *memo_; }
  void CloseClicked();

 private:
  TMemo* memo_ = nullptr;
  TCheckBox* check_ = nullptr;
};
// Shows the disclaimer modally (the first tool-bar tick, the download
// status window).
void ShowLicenseDialog();
// The first tool-bar tick: the disclaimer when [Setting] "DisplayLicense"
// (default true).
void ShowLicenseIfWanted();

// The exit picture: a random "*.JPG" of "Voice/ExitLogPic/", a random
// "jieshuyu*.wav" of "Voice/" played on show, closed by its timer after
// 3000 ms with a sound or 2000 ms without.
class TFrmExit final : public TCustomForm {
 public:
  static constexpr int64_t kWithSoundMs = 3000;
  static constexpr int64_t kSilentMs = 2000;

  explicit TFrmExit(uint32_t seed = std::random_device{}(), TScreen* screen = nullptr);
  const std::string& PictureFile() const { return picture_; }
  const std::string& SoundFile() const { return sound_; }
  int64_t CloseAfterMs() const { return timer_.Interval(); }
  TImage& Image1() const { return *image_; }

 private:
  std::mt19937 random_;
  TImage* image_ = nullptr;
  std::string picture_, sound_;
  TTimer timer_;
};
// The shutdown hook: the exit picture shown modally.
void ShowExitPicture();

// "股票代码信息": every stock of the stock manager.
class TStockMsgFrm final : public TForm {
 public:
  explicit TStockMsgFrm(TScreen* screen = nullptr);
  TListView& ListView1() const { return *list_; }
  TLabel& Label2() const { return *summary_; }
  void Fill();

 private:
  TListView* list_ = nullptr;
  TLabel* summary_ = nullptr;
};

// What the sync window sends through: the quote service's personal-data
// handler. The window's reply window gets 1712 when a group is done.
class TPersonalDataSender {
 public:
  virtual ~TPersonalDataSender() = default;
  virtual bool Connected() = 0;
  // The group's records built from the program's state and uploaded; false
  // when nothing was sent.
  virtual bool Upload(HWND window, int group) = 0;
  virtual void Request(HWND window, int group) = 0;
};
// The quote service's sender (nothing connected before the service thread
// exists).
TPersonalDataSender& ServicePersonalDataSender();

// "个性化数据同步".
class TFrmGXHSJTB final : public TForm {
 public:
  static constexpr uint32_t kSyncDoneMessage = 1712;
  static constexpr int kGroupCount = 5;

  // sender: the service's when null.
  explicit TFrmGXHSJTB(TPersonalDataSender* sender = nullptr, TScreen* screen = nullptr);
  TCheckBox& GroupBox(int group) const { return *groups_[group]; }
  TButton& UploadButton() const { return *upload_; }
  TButton& DownloadButton() const { return *download_; }
  TStatusBar& StatusBar1() const { return *status_; }
  void UploadClicked();
  void DownloadClicked();

 protected:
  int64_t WndProc(Message& m) override;

 private:
  TPersonalDataSender* sender_;
  TCheckBox* groups_[kGroupCount] = {};
  TButton *upload_ = nullptr, *download_ = nullptr;
  TStatusBar* status_ = nullptr;
};

// The page of the online service: base + "/rjkf/login.aspx", with the
// account in the query (each value percent-encoded) only for an https base.
std::string OnlineServiceUrl(const std::string& base, const std::string& user, const std::string& password);

// "在线客服": single instance (Instance); the page's own close closes it,
// pages cannot open new windows.
class TOnlineHelpFrm final : public TForm {
 public:
  explicit TOnlineHelpFrm(TScreen* screen = nullptr);
  ~TOnlineHelpFrm() override;
  static TOnlineHelpFrm& Instance();
  static void Free();
  TWebBrowser& WebBrowser1() const { return *browser_; }

 private:
  TWebBrowser* browser_ = nullptr;
};

// Registers the small windows with the form list, the shutdown hooks (wait
// window, exit picture) and the download-status sink; reads the stored
// level-signal visibility back.
void RegisterSmallWindows();
void UnregisterSmallWindows();

}  // namespace qa::app
