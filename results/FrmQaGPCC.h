// zud股票池: the advisor package's trades in the account's stock pool; 工具 › 域加级别股票池 › zud股票池.
// TfrmQaGPCC "zud股票池": the trades an advisor package placed in the
// logged-in account's stock pool (the advisor web API, pool "EQNAO0"), one
// page: buy time and price, sell time and price ("--" while the position is
// open) and the profit with its count of profit points, which follows the
// live price through SetRealPrice on every row each second. The picks are
// filed as signal records of signal index 149. Auto-show: [AutoShow]
// "GPCC". Before a login the request goes with an empty user and the
// server's refusal is shown.
//
// GUI thread only.
#pragma once

#include "results/PoolForm.h"

namespace qa::results {

class TfrmQaGPCC : public TfrmQaPoolBase {
 public:
  explicit TfrmQaGPCC(TScreen* screen);
  TQaPoolPage& S1() const { return Page(0); }
};

// The user the advisor request names: the logged-in account, empty before
// a login.
std::string AdvisorRequestUser();
// "+5.90%\n(2日)" for the trade's current profit and its profit points.
std::string AdvisorProfitText(const TQaACPStockPool& trade);

}  // namespace qa::results
