// XY荐股 (工具 › 澜岳荐股 › XY荐股) and XY荐股收益统计 (XY荐股's button 历史收益统计): the XY picks and their returns.
// The XY pick windows:
//  TFrmXYJG "XY荐股"  for each picked stock the period in which it should be
//      active and the period after which selling paid best most often; the
//      date-range choices of the signal windows (without a signal type),
//      display periods kept in [Setting] "XYJG" (written when the window is
//      destroyed), "历史收益统计" opening the returns. Message 1696.
//      [AutoShow] "XYJG".
//  TFrmXYJG_SY "XY荐股收益统计"  the outcome of past picks on one day (all,
//      bought, or sold that day), "---" in the sell cells of an unsold pick,
//      and the mean, highest and lowest return over the sold ones. Display
//      periods in [Setting] "XYJG_SY". Message 1699 refills.
// Each is one instance made by its accessor and forgotten on destruction.
//
// GUI thread only.
#pragma once

#include <string>
#include <vector>

#include "results/FrmJG_B.h"
#include "results/SignalRecordCells.h"

namespace qa::results {

inline constexpr uint32_t kMsgXyPicksArrived = 1696;
inline constexpr uint32_t kMsgXyReturnsArrived = 1699;
inline constexpr const char* kXyReturnChoices[3] = {"当日全部股票", "当日买入股票", "当日卖出股票"};

// The date controls come from TFrmJG_B; the window has no signal type and
// no stock-range tab.
class TFrmXYJG : public TFrmJG_B {
 public:
  explicit TFrmXYJG(TScreen* screen = nullptr);
  ~TFrmXYJG() override;

  bool GetAutoShow() override;
  void SetAutoShow(bool on) override;
  std::unique_ptr<TStockGrid> CreateResultGrid(TWinControl* parent) override;
  std::string GetGridStyleName() override { return "StockGrid_XYJG"; }
  int32_t GetDefaultDate() override;
  void FillGrid(int32_t date) override;
  bool HasRows() override;
  bool RequestData() override;
  void UpdateHint() override {}
  void LoadPeriods() override {}
  void SavePeriods(bool) override {}

  std::vector<RDataRecords_XYJG> GetFilteredRecords() const;
  std::vector<std::string>& Periods() { return periods_; }
  void btnDefaultsClick();
  void btnPeriodsClick();
  void btnHistoryReturnsClick();
  TButton& ReturnsButton() const { return *btn_returns_; }

 protected:
  int64_t WndProc(Message& m) override;

 private:
  std::vector<std::string> periods_;
  TButton* btn_returns_ = nullptr;
};

class TFrmXYJG_SY : public TFrmJG {
 public:
  explicit TFrmXYJG_SY(TScreen* screen = nullptr);
  ~TFrmXYJG_SY() override;

  std::unique_ptr<TStockGrid> CreateResultGrid(TWinControl* parent) override;
  std::string GetGridStyleName() override { return "StockGrid_XYJG_SY"; }
  int32_t GetDefaultDate() override;
  int GetPeriodColumn() override { return 3; }
  void FillGrid(int32_t date) override;
  void Query() override;
  bool RequestData() override;

  std::vector<std::string>& Periods() { return periods_; }
  void rgGPSZClick() { RefillFromPicker(); }
  void btnPeriodsClick();
  TRadioGroup& ShowGroup() const { return *rg_gpsz_; }
  TLabel& MeanLabel() const { return *lbl_pjsyl_; }
  TLabel& HighLabel() const { return *lbl_zgsyl_; }
  TLabel& LowLabel() const { return *lbl_zdsyl_; }

 protected:
  int64_t WndProc(Message& m) override;

 private:
  std::vector<std::string> periods_;
  TRadioGroup* rg_gpsz_ = nullptr;
  TLabel* lbl_pjsyl_ = nullptr;
  TLabel* lbl_zgsyl_ = nullptr;
  TLabel* lbl_zdsyl_ = nullptr;
};

TFrmXYJG& GetFrmXYJG();
TFrmXYJG* FrmXYJGIfMade();
TFrmXYJG_SY& GetFrmXYJG_SY();
TFrmXYJG_SY* FrmXYJG_SYIfMade();
// Shows the returns window; with `request` asks the server for its date.
void ShowFrmXYJG_SY(bool request);
void FreeXyPickWindows();

void RegisterXyPickWindows();

}  // namespace qa::results
