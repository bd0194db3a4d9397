// 创新高, 连续上涨, 连续下跌: the server's online searches by period; 工具 › 大搜索 › 创新高 / 连续上涨 / 连续下跌.
// TFrmZXSS: the online stock searches "创新高", "连续下跌" and "连续上涨", one
// window per search type (GetZXSSForm). The user picks the bar period
// ("K线周期": 全部, 日, 周, 月, 2日 ... 20日) and the search days ("查询周期"),
// and the server searches: one request per period (全部 sends all 22). The
// grid lists 序号, 代码, 名称 and 周期; the count of each period stands beside
// its button; "显示ST股" shows or hides stocks under special treatment.
//
// Data: the data manager's search cache of the type, one entry per search
// days value with one list per period and the time it was last filled; an
// entry older than 10 minutes is dropped when the window shows or a button
// is clicked. The answers come as message 1716.
//
// GUI thread only.
#pragma once

#include <memory>

#include "quote/LogicCaches.h"
#include "results/FrmJG.h"

namespace qa {
class TButton;
class TCheckBox;
class TStockData_ZXSS;
}  // namespace qa

namespace qa::results {

class TSearchButtonBar;

inline constexpr uint32_t kMsgStockSearchArrived = 1716;

class TFrmZXSS : public TFrmJG {
 public:
  explicit TFrmZXSS(TScreen* screen = nullptr);
  ~TFrmZXSS() override;

  std::unique_ptr<TStockGrid> CreateResultGrid(TWinControl* parent) override;
  std::string GetGridStyleName() override;
  int GetPeriodColumn() override;
  void FillGrid(int32_t date) override;
  bool HasRows() override;
  void Query() override;
  bool RequestData() override;

  void SetSearchType(int type);
  int SearchType() const { return type_; }
  void StartQuery();
  // The search days value of the "查询周期" bar.
  int32_t SearchDays() const;
  // 全部 chosen: every period has answered; else the chosen one has.
  bool IsComplete() const;
  bool HasResults() const;
  void UpdateCounts();
  void RequeryStale();

  // ---- handlers ----
  void btnQueryClick();
  void PeriodClick(int i);
  void DaysClick(int i);
  void chkSTClick();

  TSearchButtonBar& PeriodBar() const { return *periods_; }
  TSearchButtonBar& DaysBar() const { return *days_; }
  TButton& QueryButton() const { return *btn_query_; }
  TCheckBox& StBox() const { return *chk_st_; }

 protected:
  int64_t WndProc(Message& m) override;
  void DoShow() override;

 private:
  TStockData_ZXSS& Cache() const;
  TSearchQuery QueryOf(int button) const;

  int type_ = 0;
  std::unique_ptr<TSearchButtonBar> periods_;
  std::unique_ptr<TSearchButtonBar> days_;
  TButton* btn_query_ = nullptr;
  TCheckBox* chk_st_ = nullptr;
  bool ready_ = false;
};

// The window of a search type 0..2, made (and switched to the type) on
// first use; null for other types.
TFrmZXSS* GetZXSSForm(int type);
TFrmZXSS* ZXSSFormIfMade(int type);
void FreeZXSSForms();

}  // namespace qa::results
