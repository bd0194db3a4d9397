// vov: the buy and sell stocks of the vov signal (type 78); 工具 › 澜岳荐股 › vov, or on a push of type 78.
// TFrmHNT "vov": the result window of the vov signal (type 78). The user
// sees the stocks with vov signals in two grids side by side, "买入状态"
// (buy, left) and "卖出状态" (sell), each with 序号, 代码, 名称, 日期, 时间,
// 周期, 标号 and 备注, under the date-range, stock-range and display-period
// choices of TFrmJG_B. A day-or-longer record reported before the session
// close is marked temporary in 备注.
//
// Data: the type-78 signal cache of the data manager; requests go through
// the signal-list protocol, whose reply posts message 1703 here.
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/RecordTypes.h"
#include "results/FrmJG_B.h"

namespace qa::results {

inline constexpr int kVovSignalType = 78;
inline constexpr const char* kVovTemporaryNote = "暂时状态，请以收盘数据为准。";

// The 备注 text of a record: the temporary note for a day-or-longer period
// reported before 150000, else "无".
const char* VovRecordNote(uint8_t date_type, int32_t report_time);

class TFrmHNT : public TFrmJG_B {
 public:
  explicit TFrmHNT(TScreen* screen = nullptr);
  ~TFrmHNT() override;

  void SetSignalType(int type) override;
  void CreateGrid() override;
  std::unique_ptr<TStockGrid> CreateResultGrid(TWinControl* parent) override;
  int32_t GetDefaultDate() override;
  int GetPeriodColumn() override { return 5; }
  void FillGrid(int32_t date) override;
  bool HasRows() override;
  bool RequestData() override;

  // The records of one side (1 buy, 2 sell) the grids show now.
  std::vector<RDataRecord_DYWQ_ZB> SideRecords(uint8_t side) const;

  TStockGrid& BuyGrid() const { return *buy_grid_; }
  TStockGrid& SellGrid() const { return *sell_grid_; }
  TPanel& BuyPanel() const { return *pnl_mr_; }
  TPanel& SellPanel() const { return *pnl_mc_; }

 protected:
  int64_t WndProc(Message& m) override;

 private:
  void FillSide(TStockGrid& grid, uint8_t side);

  TPanel* pnl_mr_ = nullptr;
  TPanel* pnl_mc_ = nullptr;
  std::unique_ptr<TStockGrid> buy_grid_;
  std::unique_ptr<TStockGrid> sell_grid_;
};

// Registers the window as the one of signal type 78.
void RegisterVovWindow();

}  // namespace qa::results
