// 碧波通宝级别涨跌幅比率统计: computes the DYWQ level statistics from local data; 工具 › 数据统计 › 碧波通宝概率统计(高低点涨跌幅概率).
// TFrmDYWQ_ZDFBL_TJ "碧波通宝级别涨跌幅比率统计": the dialog that computes the
// DYWQ level statistics over the local data (signals/DywqStatCalc.h) with
// the date range, the worker count, plain or scrambled binary files, which
// files are written and where. The main menu opens it modally (form list
// name "TFrmDYWQ_ZDFBL_TJ").
//
// "计  算" runs the calculation on a thread of its own (which runs and joins
// the workers) while the dialog's loop keeps every window live; the dialog
// shows the stocks done of the kind in hand and offers "停止". A stopped or
// failed run writes no file and leaves the program's statistics as they
// were; the dialog closes with OK once the run has ended either way.
// Settings: section "DYWQ_GLTJ", "CalcThread" and "CalcDate".
//
// GUI thread only.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "platform/gfx/Form.h"

namespace qa {
class TButton;
class TCheckBox;
class TDateTimePicker;
class TEdit;
class TLabel;
class TRadioGroup;
struct TDywqStatProgress;
class TTimer;
}  // namespace qa

namespace qa::results {

class TFrmDYWQ_ZDFBL_TJ : public TForm {
 public:
  explicit TFrmDYWQ_ZDFBL_TJ(TScreen* screen = nullptr);
  ~TFrmDYWQ_ZDFBL_TJ() override;

  void btnCalcClick();
  void btnFilePathClick();
  void btnStopClick();
  bool Running() const { return running_; }

  // The run's result (for the caller and tests): true when it computed and
  // wrote what was asked.
  bool LastRunOk() const { return last_ok_; }

  TRadioGroup& DataKind() const { return *rg_data_kind_; }
  TRadioGroup& DateKind() const { return *rg_date_kind_; }
  TCheckBox& BinaryFiles() const { return *chk_file_kind_ejz_; }
  TCheckBox& TextFiles() const { return *chk_file_kind_txt_; }
  TRadioGroup& FilePlace() const { return *rg_file_path_; }
  TEdit& FilePath() const { return *edt_file_path_; }
  TEdit& CalcThread() const { return *edt_calc_thread_; }
  TCheckBox& DataRefresh() const { return *chk_data_refresh_; }

 protected:
  void DoShow() override;
  bool CloseQuery() override;

 private:
  void ShowProgress();

  TRadioGroup* rg_data_kind_ = nullptr;
  TRadioGroup* rg_date_kind_ = nullptr;
  TDateTimePicker* dtp_calc_date_ = nullptr;
  TDateTimePicker* dtp_begin_date_ = nullptr;
  TDateTimePicker* dtp_end_date_ = nullptr;
  TCheckBox* chk_file_kind_ejz_ = nullptr;
  TCheckBox* chk_file_kind_txt_ = nullptr;
  TRadioGroup* rg_file_path_ = nullptr;
  TEdit* edt_file_path_ = nullptr;
  TEdit* edt_calc_thread_ = nullptr;
  TCheckBox* chk_data_refresh_ = nullptr;
  TButton* btn_calc_ = nullptr;
  TButton* btn_stop_ = nullptr;
  TLabel* lbl_progress_ = nullptr;
  std::unique_ptr<TTimer> progress_timer_;
  std::unique_ptr<TDywqStatProgress> progress_;
  bool running_ = false;
  bool last_ok_ = false;
};

// Registers the dialog with the form list.
void RegisterDywqStatDialog();

}  // namespace qa::results
