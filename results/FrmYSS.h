// 高级云搜索-盘中 and -盘后: the cloud-search lists; 工具 › 高级云搜索 › 云搜索 - 盘中 / 云搜索 - 盘后, or on a push.
// The advanced cloud-search windows: TFrmYSS "高级云搜索-盘中" hosts the
// intraday list view (filled from the intraday pick cache on every push of
// message 1683) and TFrmYSS_PH "高级云搜索-盘后" the after-close view (its
// lists come from the replies to its own requests). Both carry a
// description line, "自动弹出" ([AutoShow] "YSS", shared) and the red
// disclaimer. A row pick shows the stock in the main window.
//
// Single instances made by GetFrmYSS / GetFrmYSS_PH and kept; each
// accessor forgets only its own window. GUI thread only.
#pragma once

#include <functional>
#include <memory>

#include "platform/gfx/Form.h"
#include "results/StockView_YSS.h"

namespace qa {
class TCheckBox;
class TLabel;
}  // namespace qa

namespace qa::results {

class TFrmYSS : public TForm {
 public:
  explicit TFrmYSS(TScreen* screen = nullptr);
  ~TFrmYSS() override;

  // The view and the options (the creation event). Runs once.
  void Create();
  // 2: the intraday view; 1: the after-close view.
  virtual int GetKind() const { return 2; }
  // The pushes' reload: the intraday window takes the cache's picks.
  virtual void Load();
  // The view refreshes and takes the focus.
  void RefreshView();
  // The user's launch: the view's requests (false when not connected).
  bool Request();

  TStockView_YSS& View() const { return *view_; }
  TCheckBox& AutoShowBox() const { return *chk_auto_show_; }
  TLabel& Description() const { return *description_; }
  void SetOnDestroyed(std::function<void()> h) { on_destroyed_ = std::move(h); }

 protected:
  void DoShow() override;

 private:
  std::unique_ptr<TStockView_YSS> view_;
  TCheckBox* chk_auto_show_ = nullptr;
  TLabel* description_ = nullptr;
  std::function<void()> on_destroyed_;
  bool created_ = false;
};

class TFrmYSS_PH : public TFrmYSS {
 public:
  explicit TFrmYSS_PH(TScreen* screen = nullptr);
  int GetKind() const override { return 1; }
  void Load() override {}
};

TFrmYSS& GetFrmYSS();
TFrmYSS* FrmYSSIfMade();
TFrmYSS_PH& GetFrmYSS_PH();
TFrmYSS_PH* FrmYSS_PHIfMade();

// Registers both windows and the 1703/72 reload; frees them.
void RegisterCloudSearchWindows();
void FreeCloudSearchWindows();

}  // namespace qa::results
