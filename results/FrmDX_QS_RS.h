// 澜岳短线区域股票搜索: short-term region stocks; 信号搜索 › 短线强势区域股票搜索 › 强势率 or 天数 › 全部/日/周/月 (短线超跌区域股票搜索: 弱势率 or 天数).
// TFrmDX_QS_RS "澜岳短线区域股票搜索": the stocks of the data manager's
// short-term strong or oversold region list of one period (kinds 0 strong
// by days, 1 oversold by days, 2 strong by rate, 3 oversold by rate;
// periods 0 day, 1 week, 2 month, else all three merged), in a grid of 序号,
// 代码, 名称, 收盘价, 涨跌幅 and the kind's three day or rate columns. A
// one-shot 200 ms timer after the show computes the three short-term caches
// when they are not all filled (off the window's thread: the window stays
// live meanwhile) and fills the list. "在列表中显示" hands the codes to the
// main window's list and closes; "关闭" closes.
//
// GUI thread only (the computation runs on a worker of its own).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/Form.h"
#include "views/StockDataGrid.h"

namespace qa {
class TButton;
class TLabel;
class TStock;
class TTimer;
}  // namespace qa

namespace qa::results {

// The caption parts joined by "_".
std::string RegionListCaption(uint8_t kind, uint8_t period);
// The grid's head: the 58 default columns, the kind's shown.
TGridHeadRecords RegionListColumns(uint8_t kind);

// How the short-term caches are computed (the data manager's, by default);
// called on a worker thread with the newest data date.
using TShortTermCalc = std::function<void(int32_t date)>;
void SetShortTermCalc(TShortTermCalc calc);

class TGrid_DX_QS_RS : public TStockColligateGrid {
 public:
  using TStockColligateGrid::TStockColligateGrid;
  void LoadLayout() override;
  void SaveLayout() override;
};

class TFrmDX_QS_RS : public TForm {
 public:
  explicit TFrmDX_QS_RS(TScreen* screen = nullptr);
  ~TFrmDX_QS_RS() override;

  void SetPeriod(uint8_t period);
  void SetKind(uint8_t kind);
  uint8_t Period() const { return period_; }
  uint8_t Kind() const { return kind_; }
  // The timer's work: computes the caches when needed, then fills.
  void LoadList();
  // True while the caches are computed.
  bool Computing() const { return computing_; }
  const std::vector<TStock*>& Stocks() const { return stocks_; }
  TGrid_DX_QS_RS& Grid() const { return *grid_; }
  TButton& ExportButton() const { return *export_; }
  TButton& CloseButton() const { return *close_; }
  TTimer& Timer() const { return *timer_; }

 protected:
  void DoShow() override;

 private:
  void UpdateCaption();
  void FillList();
  uint8_t period_ = 0;
  uint8_t kind_ = 0;
  std::vector<TStock*> stocks_;
  std::unique_ptr<TGrid_DX_QS_RS> grid_;
  TButton* export_ = nullptr;
  TButton* close_ = nullptr;
  std::unique_ptr<TTimer> timer_;
  bool computing_ = false;
  struct Worker;
  std::shared_ptr<Worker> worker_;
};

TFrmDX_QS_RS& GetFrmDX_QS_RS();
TFrmDX_QS_RS* FrmDX_QS_RSIfMade();
void FreeFrmDX_QS_RS();

// The main window's region-list entries: tag = kind * 1000 + period.
void RegisterRegionListWindow();

}  // namespace qa::results
