// 子午线搜索结果: the rows the custom meridian queue search found; opens when 子午线自定义队列云搜索 ends.
// TFrmZWX_SSJG "子午线搜索结果": the (stock, date) rows the custom meridian
// queue search found, in the columns 序号, 代码, 名称, 日期, 周期. It shows
// what the search handed it whatever the picked date and never asks the
// server. One instance, made on first use; it registers itself as the
// search's results shower (RegisterZwxResultsWindow).
//
// GUI thread only.
#pragma once

#include <vector>

#include "core/RecordTypes.h"
#include "results/FrmJG.h"

namespace qa::results {

class TFrmZWX_SSJG : public TFrmJG {
 public:
  explicit TFrmZWX_SSJG(TScreen* screen = nullptr);
  ~TFrmZWX_SSJG() override;

  std::unique_ptr<TStockGrid> CreateResultGrid(TWinControl* parent) override;
  std::string GetGridStyleName() override;
  void FillGrid(int32_t date) override;
  bool RequestData() override { return false; }

  void SetResults(std::vector<RDataRecords_ZWX_SSJG> results) { results_ = std::move(results); }
  const std::vector<RDataRecords_ZWX_SSJG>& Results() const { return results_; }

 private:
  std::vector<RDataRecords_ZWX_SSJG> results_;
};

TFrmZWX_SSJG& GetFrmZWX_SSJG();
TFrmZWX_SSJG* FrmZWX_SSJGIfMade();
void FreeFrmZWX_SSJG();

// Hands the results to the window: refilled when it shows, else shown.
void ShowZwxResults(const std::vector<RDataRecords_ZWX_SSJG>& results);
// Makes ShowZwxResults the search's results shower.
void RegisterZwxResultsWindow();

}  // namespace qa::results
