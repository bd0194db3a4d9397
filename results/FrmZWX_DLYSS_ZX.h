// 子午线队列云搜索（在线搜索）: the meridian queue search run on the server; 工具 › 大搜索 › 子午线队列云搜索(在线).
// TFrmZWX_DLYSS_ZX "子午线队列云搜索（在线搜索）": the meridian queue search
// run on the server. The user sets four day conditions in the options
// dialog TFrmZWX_DLYSS_CS_A ("子午线队列云搜索选项", hosting the queue
// parameter frame) and picks the bar period ("K线周期": 全部, 日, 周, 月, 2日
// ... 30日, 30分钟 ... 120分钟); the grid lists 序号, 代码, 名称 and 周期.
// "重新查询" without conditions shows "请设置子午线选项后在进行查询！".
//
// Data: the data manager's queue-search cache, which answers only for the
// parameter block it holds (compared as the packed 1936 bytes); an answer
// older than 10 minutes is dropped on show. Answers come as message 1718.
// One instance, made by GetFrmZWX_DLYSS_ZX. GUI thread only.
#pragma once

#include <array>
#include <memory>

#include "core/MeridianConditions.h"
#include "quote/LogicCaches.h"
#include "results/FrmJG.h"
#include "results/OnlineSearchRules.h"

namespace qa {
class TButton;
class TCheckBox;
}  // namespace qa

namespace qa::search {
class TFrmZWX_DLYSS_CS;
}

namespace qa::results {

class TSearchButtonBar;

inline constexpr uint32_t kMsgQueueSearchArrived = 1718;
using TQueueConditionDays = std::array<RDataRecord_ZWX_DLYSS_GD, kConditionGroupCount>;

// The options dialog: the queue parameter frame, "默认", "确定", "取消".
class TFrmZWX_DLYSS_CS_A : public TForm {
 public:
  explicit TFrmZWX_DLYSS_CS_A(TScreen* screen = nullptr);
  ~TFrmZWX_DLYSS_CS_A() override;
  // A copy of the conditions into the frame (the first day shown).
  void SetDays(const TQueueConditionDays& days);
  TQueueConditionDays Days() const;
  void btnDefaultClick();
  void btnOKClick();
  search::TFrmZWX_DLYSS_CS& Frame() const { return *frame_; }

 private:
  search::TFrmZWX_DLYSS_CS* frame_ = nullptr;
};

class TFrmZWX_DLYSS_ZX : public TFrmJG {
 public:
  explicit TFrmZWX_DLYSS_ZX(TScreen* screen = nullptr);
  ~TFrmZWX_DLYSS_ZX() override;

  std::unique_ptr<TStockGrid> CreateResultGrid(TWinControl* parent) override;
  std::string GetGridStyleName() override;
  int GetPeriodColumn() override;
  void FillGrid(int32_t date) override;
  bool HasRows() override;
  void Query() override;
  bool RequestData() override;

  bool HasParameters() const;
  const TQueueConditionDays& Conditions() const { return days_; }
  void SetConditions(const TQueueConditionDays& days);
  TQueueParams Params() const { return PackQueueParams(days_); }
  bool IsComplete() const;
  bool HasResults() const;
  void StartQuery();

  void btnQueryClick();
  void btnOptionsClick();
  void PeriodClick(int i);

  TSearchButtonBar& PeriodBar() const { return *periods_; }
  TButton& QueryButton() const { return *btn_query_; }
  TCheckBox& StBox() const { return *chk_st_; }

 protected:
  int64_t WndProc(Message& m) override;
  void DoShow() override;

 private:
  TSearchQuery QueryOf(int button) const;
  std::unique_ptr<TSearchButtonBar> periods_;
  TButton* btn_query_ = nullptr;
  TCheckBox* chk_st_ = nullptr;
  TQueueConditionDays days_{};
  bool ready_ = false;
};

TFrmZWX_DLYSS_ZX& GetFrmZWX_DLYSS_ZX();
TFrmZWX_DLYSS_ZX* FrmZWX_DLYSS_ZXIfMade();
void FreeFrmZWX_DLYSS_ZX();

}  // namespace qa::results
