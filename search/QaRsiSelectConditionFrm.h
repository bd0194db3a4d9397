// 搜索dozu图条件: the dozu chart search dialog; 工具 › dozu图 › dozu图搜索.
// "搜索dozu图条件" (TQaRsiSelectConditionFrm): the fang-yuan chart search's
// dialog. Pages "固定板块" (the board boxes; "上海深圳所有数据" for every
// stock) and "系统板块"; the date ("最新数据" or a history date); the signal
// line, the trend, the chart kind, the five levels and "连续出现" with its
// day count (1-9). Search shows it modally and, on OK, runs the engine
// (FangYuanSeek.h) off the GUI thread with the progress event called before
// each stock (a negative answer stops the run).
//
// GUI thread only. Made once for the run (GetQaRsiSelectConditionFrm); the
// choices stay between uses.
#pragma once

#include <functional>
#include <memory>

#include "chart/SearchServices.h"
#include "platform/gfx/Form.h"

namespace qa {
class TCheckBox;
class TRadioButton;
class TRadioGroup;
class TSpinEdit;
}  // namespace qa

namespace qa::search {

class TQaFangYuanCalc;
class TfrmStockDate;
class TfrmStockPlate;

class TQaRsiSelectConditionFrm : public TForm, public qa::TQaRsiSelectConditionFrm {
 public:
  explicit TQaRsiSelectConditionFrm(TScreen* screen = nullptr);
  ~TQaRsiSelectConditionFrm() override;

  bool AskConditions() override;
  bool Search(TSearchResultList& list) override;
  void SetOnProgress(TSearchProgressEvent handler) override { on_progress_ = std::move(handler); }
  bool NewestChosen() const override;
  int32_t DataDate() const override;
  int RunDays() const override;

  // The engine of the dialog's choices.
  std::unique_ptr<TQaFangYuanCalc> MakeEngine() const;
  // Runs an engine as Search does (no dialog).
  void RunEngine(std::unique_ptr<TQaFangYuanCalc> engine, TSearchResultList& list);
  void btnOKClick();
  // Called by the destructor (the holder forgets the dialog).
  void SetOnDestroyed(std::function<void()> h) { on_destroyed_ = std::move(h); }

  TfrmStockPlate& Plate() const { return *plate_; }
  TfrmStockDate& DateFrame() const { return *date_; }
  TCheckBox& Level(int level) const { return *levels_[level - 1]; }
  TCheckBox& Continuous() const { return *continuous_; }
  TSpinEdit& Days() const { return *days_; }
  TRadioGroup& Trend() const { return *trend_; }
  TRadioGroup& ChartKind() const { return *kind_; }
  TRadioButton& Line(int i) const { return *lines_[i]; }

 protected:
  void DoShow() override;

 private:
  void ContinuousClicked();
  TfrmStockPlate* plate_ = nullptr;
  TfrmStockDate* date_ = nullptr;
  TRadioButton* lines_[3] = {};
  TRadioGroup* trend_ = nullptr;
  TRadioGroup* kind_ = nullptr;
  TCheckBox* levels_[5] = {};
  TCheckBox* continuous_ = nullptr;
  TSpinEdit* days_ = nullptr;
  TSearchProgressEvent on_progress_;
  std::function<void()> on_destroyed_;
};

// Made on first use, kept until FreeQaRsiSelectConditionFrm.
TQaRsiSelectConditionFrm& GetQaRsiSelectConditionFrm();
void FreeQaRsiSelectConditionFrm();
void RegisterFangYuanSearch(TSearchServices& services);

}  // namespace qa::search
