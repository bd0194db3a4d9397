// 分时图高低点信号 (工具 › 分时图高低点信号) and 涨停宝 (工具 › 澜岳荐股 › 涨停宝, an entry kept hidden); both also on a push.
// Two fixed result windows on TFrmJG_B (no signal-type switch, no display
// periods, no strategy hint):
//  TFrmGDD_FST "分时图高低点信号"  the intraday high and low points the server
//      computed, newest first, with the indicator name and the letter-coded
//      label; "双击信号显示分析图时，自动切换为对应K线周期" ([Setting]
//      ZDZQ_GDD_FS) decides whether a double click switches the main chart
//      to the point's period (else to the day period). Message 1723 refills
//      while visible. [AutoShow] "GDD_FS".
//  TFrmZTB "涨停宝"  the limit-up candidates with the reason of each ("无"
//      when none); message 1719; today's list is current for 5 minutes.
//      [AutoShow] "ZTB".
// Each is one instance made by its accessor.
//
// GUI thread only.
#pragma once

#include "results/FrmJG_B.h"

namespace qa::results {

inline constexpr uint32_t kMsgGddPointsArrived = 1723;
inline constexpr uint32_t kMsgLimitUpArrived = 1719;

class TFrmGDD_FST : public TFrmJG_B {
 public:
  explicit TFrmGDD_FST(TScreen* screen = nullptr);

  bool GetAutoShow() override;
  void SetAutoShow(bool on) override;
  std::unique_ptr<TStockGrid> CreateResultGrid(TWinControl* parent) override;
  std::string GetGridStyleName() override { return "StockGrid_GDD_FST"; }
  int32_t GetDefaultDate() override;
  int GetPeriodColumn() override;
  void FillGrid(int32_t date) override;
  bool HasRows() override;
  bool RequestData() override;
  void UpdateHint() override {}
  void LoadPeriods() override {}
  void SavePeriods(bool) override {}

  void chkZDZQClick();
  TCheckBox& SwitchPeriodBox() const { return *chk_zdzq_; }

 protected:
  int64_t WndProc(Message& m) override;
  void DoShow() override;

 private:
  TCheckBox* chk_zdzq_ = nullptr;
};

class TFrmZTB : public TFrmJG_B {
 public:
  explicit TFrmZTB(TScreen* screen = nullptr);

  bool GetAutoShow() override;
  void SetAutoShow(bool on) override;
  std::unique_ptr<TStockGrid> CreateResultGrid(TWinControl* parent) override;
  std::string GetGridStyleName() override { return "StockGrid_ZTB"; }
  int32_t GetDefaultDate() override;
  void FillGrid(int32_t date) override;
  bool HasRows() override;
  bool RequestData() override;
  void UpdateHint() override {}
  void LoadPeriods() override {}
  void SavePeriods(bool) override {}

 protected:
  int64_t WndProc(Message& m) override;
};

TFrmGDD_FST& GetFrmGDD_FST();
TFrmGDD_FST* FrmGDD_FSTIfMade();
TFrmZTB& GetFrmZTB();
TFrmZTB* FrmZTBIfMade();
void FreeIntradayPointWindows();

// Registers 涨停宝 with the launchers (the high/low window has its own
// launcher operation).
void RegisterIntradayPointWindows();

}  // namespace qa::results
