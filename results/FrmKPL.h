// 开盘量比荐股: the opening volume-ratio picks with their opening volumes; 工具 › 澜岳荐股 › 开盘量比荐股, or on a push.
// TFrmKPL "开盘量比荐股": the stocks of the server's opening volume-ratio list
// with their call-auction, first-5-minute and first-30-minute volumes (in
// 手, from each stock's day record of the real-time quote date; zeros when
// the stock or the record is missing) and the ratio ("%.2f"). "查 询" asks
// for the list of the kind in "历史跟踪" (集合竞价, 5分钟, 30分钟) with the
// main window as the reply's target: its message 1686 refills this window.
// Opening volumes the day records lack are asked for once per stock; their
// answer (1685) refills the window.
// Message 1704 (the data-changed notice of kind 5) shows "无 数 据" over an
// empty grid. A row pick shows the stock in the main window; "在列表中显示"
// hands the listed codes to it. Auto-show: [AutoShow] "KPL".
//
// One instance, made by GetFrmKPL. GUI thread only.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>

#include "platform/Pause.h"
#include "platform/gfx/Form.h"

namespace qa {
class TButton;
class TCheckBox;
class TComboBox;
class TPanel;
class TStockGrid;
}  // namespace qa

namespace qa::results {

inline constexpr uint32_t kMsgKplListArrived = 1686;

class TFrmKPL : public TForm {
 public:
  explicit TFrmKPL(TScreen* screen = nullptr);
  ~TFrmKPL() override;
  void Create();

  // Fills the grid from the volume-ratio cache.
  void Refill();
  int KindIndex() const;
  // The hint shows while the grid is empty.
  void ShowHint(const std::string& text);
  void HideHint();
  bool HintShown() const;

  // ---- handlers ----
  void btnHistoryClick();
  void btnExportListClick();
  void chkAutoShowClick();

  TStockGrid* Grid() const { return grid_.get(); }
  TComboBox& KindBox() const { return *cbb_kind_; }
  TButton& HistoryButton() const { return *btn_history_; }
  TCheckBox& AutoShowBox() const { return *chk_auto_show_; }
  TPanel& Hint() const { return *pnl_hint_; }
  void SetOnDestroyed(std::function<void()> h) { on_destroyed_ = std::move(h); }

 protected:
  int64_t WndProc(Message& m) override;
  void DoShow() override;
  void BoundsChanged(const TRect& old_bounds) override;

 private:
  std::unique_ptr<TStockGrid> grid_;
  TPanel* panel1_ = nullptr;
  TPanel* pnl_hint_ = nullptr;
  TComboBox* cbb_kind_ = nullptr;
  TButton* btn_history_ = nullptr;
  TCheckBox* chk_auto_show_ = nullptr;
  TPause pause_;  // the pause after a query
  std::function<void()> on_destroyed_;
  std::set<int32_t> asked_;  // codes whose opening volumes were asked for
  bool quiet_ = false;
};

TFrmKPL& GetFrmKPL();
TFrmKPL* FrmKPLIfMade();
void FreeFrmKPL();

}  // namespace qa::results
