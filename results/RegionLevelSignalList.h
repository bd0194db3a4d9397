// 实时级别提示: the pushed real-time region-level signals; 信号搜索 › 搜二(实时域加级别5级以上股票搜索), or on new signals.
// TRegionLevelSignalListFrm "实时级别提示" (搜二): the real-time region-level
// signals the quote server pushed, filtered by level ("级别："), star grade
// ("星度："), and time slot ("时间：", with "等于时间：" the slot's half hour
// only), newest first. "在列表中显示" shows the listed stocks as the main
// window's stock list; a row pick shows the stock's chart. Auto-show:
// [AutoShow] "S2". Message 1143 (new signals) rebuilds the list.
//
// Data: the process-wide region-level signal store (core/RegionLevelSignals.h).
// One instance, made by GetRegionLevelSignalListFrm. GUI thread only.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/RegionLevelSignals.h"
#include "platform/gfx/Form.h"
#include "results/OnlineSearchRules.h"

namespace qa {
class TCheckBox;
class TComboBox;
class TPanel;
class TStockGrid;
}  // namespace qa

namespace qa::results {

inline constexpr uint32_t kMsgRegionLevelSignals = 1143;

class TRegionLevelSignalListFrm : public TForm {
 public:
  explicit TRegionLevelSignalListFrm(TScreen* screen = nullptr);
  ~TRegionLevelSignalListFrm() override;
  void Create();

  TRegionLevelFilter Filter() const;
  void Refill();
  void ApplyStyle();
  const std::vector<TRegionLevelSignal>& Rows() const { return rows_; }

  // ---- handlers ----
  void btOKClick();
  void chkAutoShowClick();

  TStockGrid* Grid() const { return grid_.get(); }
  TComboBox& LevelBox() const { return *cb_level_; }
  TComboBox& StarBox() const { return *cb_star_; }
  TComboBox& TimeBox() const { return *cb_time_; }
  TCheckBox& EqualTimeBox() const { return *ckb_time_; }
  void SetOnDestroyed(std::function<void()> h) { on_destroyed_ = std::move(h); }

 protected:
  int64_t WndProc(Message& m) override;
  void DoShow() override;

 private:
  std::unique_ptr<TStockGrid> grid_;
  TPanel* panel1_ = nullptr;
  TComboBox* cb_star_ = nullptr;
  TComboBox* cb_level_ = nullptr;
  TComboBox* cb_time_ = nullptr;
  TCheckBox* ckb_time_ = nullptr;
  TCheckBox* chk_auto_show_ = nullptr;
  std::vector<TRegionLevelSignal> rows_;
  std::function<void()> on_destroyed_;
  bool quiet_ = false;
};

TRegionLevelSignalListFrm& GetRegionLevelSignalListFrm();
TRegionLevelSignalListFrm* RegionLevelSignalListFrmIfMade();
void FreeRegionLevelSignalListFrm();

}  // namespace qa::results
