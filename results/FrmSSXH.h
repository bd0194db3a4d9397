// 云计算新生死信号荐股: the day's life and death signals per stock and period; 工具 › 澜岳荐股 › 云计算新生死信号, or on a push.
// TFrmSSXH "云计算新生死信号荐股": for one date, the stocks for which the
// server's cloud calculation reported a life or death signal, with the
// signal and its time in the day, week and month periods side by side
// (columns for the periods whose boxes are checked; one always is). Tabs
// 股票 / 指数 / 大盘 choose the stocks, "信号" the kinds (全部, 生命, 死亡),
// "+(红色)" only signals marked "+"; a slot outside the chosen kinds or
// marks shows "---". "历史跟踪": 自定义 (a date) or 最近 (the newest).
//
// Data: the data manager's life/death cache; the window asks only for what
// the cache lacks (the quote date's list when older than 5 minutes, an
// earlier date once, nothing for a date after the quote date). Answers come
// as message 1691, the data-changed notice as 1704. The period flags live in
// [Setting] "SSXHBGZT", written when the window is destroyed; auto-show in
// [AutoShow] "SSXH".
//
// One instance, made by GetFrmSSXH. GUI thread only.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "platform/Pause.h"
#include "platform/gfx/Form.h"
#include "results/OnlineSearchRules.h"

namespace qa {
class TButton;
class TCheckBox;
class TDateTimePicker;
class TPanel;
class TRadioButton;
class TRadioGroup;
class TStockGrid;
class TSpeedButton;
}  // namespace qa

namespace qa::results {

inline constexpr uint32_t kMsgSsxhArrived = 1691;

class TFrmSSXH : public TForm {
 public:
  explicit TFrmSSXH(TScreen* screen = nullptr);
  ~TFrmSSXH() override;
  void Create();

  int32_t EffectiveDate() const;
  TSsxhFilter Filter() const;
  void SetColumns();
  void Refill();
  bool RequestData();
  void Query();
  void ShowHint(const std::string& text);
  bool HintShown() const;
  int32_t PickerDate() const;
  void SetPickerDate(int32_t ymd);
  const std::array<bool, kSsxhShownPeriods>& PeriodFlags() const { return flags_; }
  int TabIndex() const { return tab_; }
  void SetTabIndex(int tab);

  // ---- handlers ----
  void PeriodBoxClick(int period);
  void rbDateClick();
  void btnHistoryClick();
  void btnExportListClick();

  TStockGrid* Grid() const { return grid_.get(); }
  TCheckBox& PeriodBox(int period) const { return *period_boxes_[static_cast<size_t>(period)]; }
  TRadioGroup& SignalGroup() const { return *rg_signal_; }
  TCheckBox& RedBox() const { return *chk_red_; }
  TRadioButton& CustomDate() const { return *rb_date_; }
  TRadioButton& NewestDate() const { return *rb_new_; }
  TButton& HistoryButton() const { return *btn_history_; }
  void SetOnDestroyed(std::function<void()> h) { on_destroyed_ = std::move(h); }

 protected:
  int64_t WndProc(Message& m) override;
  void DoShow() override;
  void BoundsChanged(const TRect& old_bounds) override;

 private:
  std::unique_ptr<TStockGrid> grid_;
  TPanel* panel1_ = nullptr;
  TPanel* pnl_hint_ = nullptr;
  std::array<TCheckBox*, kSsxhShownPeriods> period_boxes_{};
  std::array<TSpeedButton*, 3> tabs_{};
  TRadioGroup* rg_signal_ = nullptr;
  TCheckBox* chk_red_ = nullptr;
  TRadioButton* rb_date_ = nullptr;
  TRadioButton* rb_new_ = nullptr;
  TDateTimePicker* dtp_date_ = nullptr;
  TButton* btn_history_ = nullptr;
  TCheckBox* chk_auto_query_ = nullptr;
  TCheckBox* chk_auto_show_ = nullptr;
  TPause pause_;  // the pauses after a query
  std::function<void()> on_destroyed_;
  std::array<bool, kSsxhShownPeriods> flags_{true, true, true};
  int tab_ = 0;
  bool quiet_ = false;
  bool ready_ = false;
};

TFrmSSXH& GetFrmSSXH();
TFrmSSXH* FrmSSXHIfMade();
void FreeFrmSSXH();

}  // namespace qa::results
