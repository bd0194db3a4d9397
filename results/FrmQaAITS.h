// AI天使: the AI signal's picks from the stock-pool web service; 工具 › 澜岳荐股 › AI天使.
// TfrmQaAITS "AI天使": the stocks of the DYWQ signal "QAAI" (index 145) that
// the stock-pool web service lists: page S1 the picks of a date range with
// the signal's hint "AI %d：%s(%s)。" and the main business, page S2 their
// N-day gains. No "仅看自选" filter, no auto-popup box, nothing filed after a
// list. One window at most (GetAITSForm); closed with no request pending it
// is freed, and the next GetAITSForm makes a new one.
//
// GUI thread only.
#pragma once

#include "results/PoolForm.h"

namespace qa::results {

class TfrmQaAITS : public TfrmQaPoolBase {
 public:
  explicit TfrmQaAITS(TScreen* screen);
  ~TfrmQaAITS() override;
  TQaPoolPage& S1() const { return Page(0); }
  TQaPoolPage& S2() const { return Page(1); }
};

// The AI window, made (on the pool windows' screen) on first use.
TfrmQaAITS& GetAITSForm();
// The window when it exists.
TfrmQaAITS* AITSFormIfMade();
// "AI 3：突破平台(仅供参考)。"
std::string AitsHintText(int32_t value, const std::string& info);

}  // namespace qa::results
