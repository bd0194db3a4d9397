// 稳健股票池 and 激进股票池: region-pool picks from the stock-pool web service; 工具 › 域加级别股票池 › 稳健股票池 / 激进股票池.
// TfrmQaGPCA "稳健股票池" and TfrmQaGPCB "激进股票池": the stocks the stock-pool
// web service placed in region pool 1 (2 for the aggressive window). Page
// S1 lists the picks of a chosen date range with industry, latest price,
// pick time, main business and the advisors' comments; page S2 ("查看历史涨幅
// 排行") the picks of a longer range with their N-day gains. After each S1
// list the picks are filed as signal records of signal index 150 (141).
// Auto-show: [AutoShow] "GPCA" ("GPCB"). A new window each time the main
// window's action runs; freed on close (see TfrmQaPoolBase).
//
// GUI thread only.
#pragma once

#include "results/PoolForm.h"

namespace qa::results {

class TfrmQaGPCA : public TfrmQaPoolBase {
 public:
  explicit TfrmQaGPCA(TScreen* screen);

  TQaPoolPage& S1() const { return Page(0); }
  TQaPoolPage& S2() const { return Page(1); }

 protected:
  // pool: 1 base, 2 plus.
  TfrmQaGPCA(TScreen* screen, int pool);
};

class TfrmQaGPCB : public TfrmQaGPCA {
 public:
  explicit TfrmQaGPCB(TScreen* screen);
};

// The region-pool page specs (shared with the AI window's painters).
TQaPoolPage::TSpec RegionS1Spec(int pool);
TQaPoolPage::TSpec RegionS2Spec(int pool);
// The S1 row height of a region record: comments and main business.
int RegionS1RowHeight(const TQaPoolObject& record);
// The comment lines of a region record: "※ " + the advisor's name, and the
// certificate in brackets.
std::string RegionCommentName(const TQaRegionComment& c);

}  // namespace qa::results
