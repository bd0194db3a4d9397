// 生死信号概率统计: computes the life/death signal probability tables; 工具 › 数据统计 › 生死信号概率统计.
// "生死信号概率统计" (TFrmSSXH_GLTJ): the date range, the periods (day,
// week, month and the five minute periods, all checked), the optional
// moving-average days of life and death signals, the worker count, the
// file name and folder; "计算" runs the statistics (SSXHProbability.h) and
// "取消" closes. The dialog's menu "系统" has "生成分钟数据文件(单只股票)",
// which splits the per-date minute files into per-stock files.
//
// "计算" starts the run on a thread of its own and returns: the dialog stays
// live (hourglass, the button disabled, a progress bar of the stocks done of
// the list in hand) and shows "计算成功" and closes with OK, or "计算失败"
// and stays open. "取消" (or closing the dialog) during a run stops the
// workers after the stocks in hand and waits for them: the tables of the
// period in hand are not written.
//
// GUI thread only.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "platform/gfx/Form.h"

namespace qa {
class TButton;
class TCheckBox;
class TDateTimePicker;
class TEdit;
class TLabel;
class TMainMenu;
class TProgressBar;
class TRadioGroup;
class TTimer;
struct TDywqStatProgress;
}  // namespace qa

namespace qa::search {

class TCalc_SSXH_GLTJ;

class TFrmSSXH_GLTJ : public TForm {
 public:
  explicit TFrmSSXH_GLTJ(TScreen* screen = nullptr);
  ~TFrmSSXH_GLTJ() override;

  void btnCalcClick();
  void btnFilePathClick();
  void SplitMinuteFilesClick();
  bool Running() const { return run_ != nullptr; }
  // The running calculation's stop flag, set when the run is cancelled
  // (nullptr while none runs). It lives until the run's thread has ended.
  const std::atomic<bool>* StopFlag() const;
  // A calculator made from the controls (tests and the run).
  std::unique_ptr<TCalc_SSXH_GLTJ> MakeCalc() const;
  // Called with each calculator before its run (tests: their stocks and
  // loader). Default: the stocks of the stock manager.
  void SetCalcSetup(std::function<void(TCalc_SSXH_GLTJ&)> setup) { setup_ = std::move(setup); }

  TRadioGroup& DateType() const { return *rg_date_type_; }
  TLabel& Hint() const { return *lbl_hint_; }
  TEdit& FileName() const { return *edt_file_name_; }
  TEdit& FilePath() const { return *edt_file_path_; }
  TEdit& CalcThread() const { return *edt_calc_thread_; }
  TEdit& LifeDays() const { return *edt_day_ma_u_; }
  TEdit& DeathDays() const { return *edt_day_ma_d_; }
  TCheckBox& PeriodBox(int i) const { return *periods_[i]; }
  TMainMenu& Menu() const { return *menu_; }

 protected:
  void DoShow() override;
  bool CloseQuery() override;

 private:
  struct Run;
  void Finished();
  void StopRun();
  void ShowProgress();

  TRadioGroup* rg_date_type_ = nullptr;
  TDateTimePicker* dtp_begin_ = nullptr;
  TDateTimePicker* dtp_end_ = nullptr;
  TCheckBox* periods_[8] = {};
  TEdit* edt_day_ma_u_ = nullptr;
  TEdit* edt_day_ma_d_ = nullptr;
  TEdit* edt_calc_thread_ = nullptr;
  TEdit* edt_file_name_ = nullptr;
  TEdit* edt_file_path_ = nullptr;
  TButton* btn_calc_ = nullptr;
  TLabel* lbl_hint_ = nullptr;
  TProgressBar* progress_bar_ = nullptr;
  std::unique_ptr<TMainMenu> menu_;
  std::function<void(TCalc_SSXH_GLTJ&)> setup_;
  std::shared_ptr<Run> run_;
};

// The dialog behind the menu (class name "TFrmSSXH_GLTJ").
void RegisterProbabilityDialog();

}  // namespace qa::search
