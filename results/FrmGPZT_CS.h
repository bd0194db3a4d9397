// 股票涨停次数: how often each stock hit the limit up in the last N days; 工具 › 大搜索 › 涨停次数.
// TFrmGPZT_CS "股票涨停次数": how many times each stock hit the limit up
// within the last N days (N from "1日内" to "20日内"). The grid lists 序号,
// 代码, 名称 and 涨停次数 (largest count first); the chosen day button shows
// the number of rows; "显示ST股" shows or hides stocks under special
// treatment. Every day click and "查 询" empty the cache and ask again, so a
// previous day count is never shown from an old answer.
//
// Data: the data manager's limit-up count cache (one list with the day
// count it answers); the answer comes as message 1715. One instance, made
// by GetFrmGPZT_CS. GUI thread only.
#pragma once

#include <memory>

#include "results/FrmJG.h"

namespace qa {
class TButton;
class TCheckBox;
}  // namespace qa

namespace qa::results {

class TSearchButtonBar;

inline constexpr uint32_t kMsgLimitUpCountsArrived = 1715;

class TFrmGPZT_CS : public TFrmJG {
 public:
  explicit TFrmGPZT_CS(TScreen* screen = nullptr);
  ~TFrmGPZT_CS() override;

  std::unique_ptr<TStockGrid> CreateResultGrid(TWinControl* parent) override;
  std::string GetGridStyleName() override;
  void FillGrid(int32_t date) override;
  bool HasRows() override;
  bool RequestData() override;

  int32_t DayCount() const;
  void StartQuery();
  void UpdateCount(int rows);

  void btnQueryClick();
  void DaysClick(int i);

  TSearchButtonBar& DaysBar() const { return *days_; }
  TButton& QueryButton() const { return *btn_query_; }
  TCheckBox& StBox() const { return *chk_st_; }

 protected:
  int64_t WndProc(Message& m) override;
  void DoShow() override;

 private:
  std::unique_ptr<TSearchButtonBar> days_;
  TButton* btn_query_ = nullptr;
  TCheckBox* chk_st_ = nullptr;
  bool ready_ = false;
};

TFrmGPZT_CS& GetFrmGPZT_CS();
TFrmGPZT_CS* FrmGPZT_CSIfMade();
void FreeFrmGPZT_CS();

}  // namespace qa::results
