// Never opened by itself: the pool windows on it open from 工具 › 域加级别股票池 and 工具 › 澜岳荐股 › AI天使.
// The frame every stock-pool window shares: a 980 x 760 window of pages
// (TQaPoolPage), one shown at a time, the timers that keep the listed
// prices live (quote subscription every 3 s in trading hours, refresh every
// second, both only while the window is visible), the first show that
// presets the ranges and searches, the "有新数据时自动弹出" box of the
// windows that have one, and the close that waits for nothing: with a
// request still running the window hides at once and frees itself once the
// request's thread has ended (checked every 500 ms).
//
// GUI thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/Form.h"
#include "results/PoolPage.h"

namespace qa {
class TCheckBox;
class TTimer;
}  // namespace qa

namespace qa::results {

inline constexpr int kPoolWindowWidth = 980;
inline constexpr int kPoolWindowHeight = 760;

class TfrmQaPoolBase : public TForm {
 public:
  // The auto-popup flag ([AutoShow] key); empty getter: no such box.
  struct TAutoShow {
    std::function<bool()> get;
    std::function<void(bool)> set;
  };
  TfrmQaPoolBase(TScreen* screen, const std::string& name, const std::string& caption, TAutoShow auto_show);
  ~TfrmQaPoolBase() override;

  int PageCount() const { return static_cast<int>(pages_.size()); }
  TQaPoolPage& Page(int i) const { return *pages_[static_cast<size_t>(i)]; }
  int ShownPage() const { return shown_; }
  void ShowPage(int i);
  TCheckBox* AutoPopupBox() const { return chk_auto_popup_; }
  TTimer& UpdateTimer() const { return *tmr_update_; }
  TTimer& RefreshTimer() const { return *tmr_refresh_; }
  TTimer& AutoCloseTimer() const { return *tmr_auto_close_; }

  // No request of any page is pending.
  bool ThreadsDone() const;
  // The quote subscription and refresh passes (the timers run them).
  void SubscribeQuotes();
  void RefreshQuotes();

 protected:
  TQaPoolPage& AddPage(TQaPoolPage::TSpec spec);
  void DoShow() override;
  // The first show of page 0's range; S2 pages get theirs too.
  virtual void FirstShow();

 private:
  void CloseRequested(TCloseAction& action);

  std::vector<TQaPoolPage*> pages_;
  int shown_ = 0;
  bool first_show_ = true;
  TAutoShow auto_show_;
  TCheckBox* chk_auto_popup_ = nullptr;
  std::unique_ptr<TTimer> tmr_update_, tmr_refresh_, tmr_auto_close_;
};

// The screen the pool windows are made on: the main window's, else the
// current one.
TScreen* PoolScreen(TWinControl* main);

}  // namespace qa::results
