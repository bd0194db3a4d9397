// The signal result windows, recommendation windows, web services and
// stock-pool windows as the views and the main window start them. Those
// windows are built above the views; each subsystem installs its launcher
// object at start-up (SetSignalResultLaunchers, SetWebPoolLaunchers).
//
// Until then the launchers in place write one line to the program log per
// call and do nothing else; RequestWebToken answers at once, by a posted
// message, with a failure and no text.
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/Loop.h"
#include "platform/gfx/GfxTypes.h"

namespace qa {

class TWinControl;
struct RDataRecord_STK_XX;

// ---- signal result and recommendation windows ----

class TSignalResultLaunchers {
 public:
  virtual ~TSignalResultLaunchers();

  // The market radar "市场雷达" (made once): when hidden, starts the radar
  // and shows it at `screen_point` the first time it is placed; the main
  // window keeps the focus.
  virtual void ShowFrmSCLD(TPoint screen_point);
  // The radar window's width (0 until it is installed).
  virtual int FrmSCLDWidth() { return 0; }
  // After a login: both radar windows refresh their data.
  virtual void RefreshRadars();
  // A pushed signal of `kind` (the smart pop-up, then the kind's window
  // when hidden and its [AutoShow] flag is on).
  virtual void AutoShowSignalResultForm(TWinControl* main, int kind);
  virtual void ShowSignalResultForm(TWinControl* main, bool reload, int kind);
  // The online-search result window of a search type.
  virtual void ShowFrmZXSS(TWinControl* main, int search_type);
  virtual void AutoShowFrmZXSS(TWinControl* main, int search_type);
  // Message 1703: the visible cloud-search windows reload their lists.
  virtual void ReloadCloudSearches();
  virtual void ShowRegionLevelSignalList(TWinControl* main, bool request);
  // New real-time level signals (message 1143): a visible list rebuilds, a
  // hidden one shows when its [AutoShow] flag is on.
  virtual void PushRegionLevelSignalList(TWinControl* main);
  // The intraday high/low-point window "分时图高低点信号".
  virtual void ShowFrmGDD_FST(TWinControl* main, bool from_push, bool reload);
  // The recommendation windows by class name ("TFrmKPL", "TFrmPZYG",
  // "TFrmYSS", ...): the command launcher shows a hidden window and, with
  // request, makes it request its data; the push launcher shows a hidden
  // window only when its [AutoShow] flag is on.
  virtual void ShowRecommendation(TWinControl* main, std::string_view window_class, bool request);
  virtual void PushRecommendation(TWinControl* main, std::string_view window_class);
  // Closes the window of that class when it exists (the floating windows
  // "TFrmJHJN" and "TFrmZNJG_XFC" that their menu entries toggle).
  virtual void CloseRecommendation(std::string_view window_class);
  // The chance kit "机会锦囊" (GetFrmJHJN): marks (with the present time) or
  // clears its new-signal state.
  virtual void SetNewSignalMark(bool on);
  // The newest-message pop-up (TNewestStockMessageFrm).
  virtual void ShowNewestMessage(const RDataRecord_STK_XX& message);
  virtual void SetNewestMessageMode(int mode);
  // The real-time signal window "实时信号 " (GetDisplaySignFrm).
  virtual void ShowDisplaySignFrm();
  // The good-news page "好消息" (TFrmHXX), shown modally unless it was
  // switched off for today.
  virtual void ShowGoodNewsPage();
  // The signal summary window (TFrmJGTJ): when it exists and is visible it
  // gets the message unchanged and true is returned; otherwise false.
  virtual bool ForwardToFrmJGTJ(uint32_t msg, int64_t wparam, int64_t lparam);
  // The market radar (TFrmSCLD) takes newly arrived data.
  virtual void RadarTakesNewData();
  // The 子午线 real-time selection window (TFrmZWX_SSXG): when it exists it
  // is shown and refreshes.
  virtual void ShowFrmZWX_SSXG();
  // The classic-case window "经典案例赏析" with the case of (signal type,
  // signal code) (a click on a classic-case picture of a DYWQ overlay).
  virtual void ShowClassicCase(int signal_type, int32_t value);

 protected:
  // Writes "<operation>: result windows not installed" to the program log.
  static void NotInstalled(std::string_view operation);
};

// The installed launchers (the logging ones until set). A null argument
// puts the logging ones back.
TSignalResultLaunchers& SignalResultLaunchers();
void SetSignalResultLaunchers(std::unique_ptr<TSignalResultLaunchers> launchers);

// ---- DYWQ signal sign texts ----

// Raised by GetSignalSign_DYWQ for an unknown kind when asked to.
class ESignalSignError : public std::runtime_error {
 public:
  ESignalSignError() : std::runtime_error("GetSignalSign_DYWQ Error!") {}
};

// The sign text of the DYWQ signal a cloud-search kind stands for; an
// unknown kind gives " " and, with raise, ESignalSignError. Callers inside
// a message handler may let it propagate: the loop catches it at the
// dispatch and the program log gets the text.
std::string GetSignalSign_DYWQ(int kind, bool raise);
// The text table, installed with the result windows (kind -> sign text).
void SetSignalSignTable(std::map<int, std::string> table);

// ---- web services and stock pools ----

// The reply of RequestWebToken, posted to the reply window.
inline constexpr uint32_t kMsgWebToken = 1799;
struct TWebTokenReply final : MessagePayload {
  bool Ok = false;
  std::string Token;
  std::string Error;  // empty: the caller shows its own text
};

class TWebPoolLaunchers {
 public:
  virtual ~TWebPoolLaunchers();

  // Starts the request of the web-API token of the logged-in account and
  // returns at once; the answer comes as kMsgWebToken with a TWebTokenReply
  // posted to `reply_window`, never while this call runs.
  virtual void RequestWebToken(HWND reply_window);
  // Stores the token for the web requests.
  virtual void SetWebToken(std::string token);
  // The AI signal window (GetAITSForm), made on first use, shown.
  virtual void ShowAITSForm();
  // A new stock-pool window owned by the main window: 0 "稳健股票池"
  // (TfrmQaGPCA), 1 TfrmQaGPCB, 2 TfrmQaGPCC.
  virtual void ShowStockPool(TWinControl* main, int pool);

 protected:
  static void NotInstalled(std::string_view operation);
};

TWebPoolLaunchers& WebPoolLaunchers();
void SetWebPoolLaunchers(std::unique_ptr<TWebPoolLaunchers> launchers);

}  // namespace qa
