// 量化预测: the forecast picks of a date; 工具 › 澜岳荐股 › 量化预测.
// TFrmLHYC "量化预测": the stocks of the TGHD forecast of kind 4 on a date,
// in the base columns (period 日). Reads kind 4 of the data manager's TGHD
// cache; a launcher's reload asks only for a date the cache lacks, while
// "查询" and the auto query ask again for today every time. Refills on
// message 1693 of kind 4 (other kinds are not its data). Auto-show:
// [AutoShow] "LHYC". One instance, made by GetFrmLHYC.
//
// GUI thread only.
#pragma once

#include "results/FrmJG.h"

namespace qa::results {

inline constexpr uint32_t kMsgTghdArrived = 1693;
inline constexpr uint8_t kForecastKind = 4;

// The cache rows of kind 4 on `date` as base rows with the period 日.
void CopyAsResultRows(int32_t date, RDataRecords_TS_& rows);

class TFrmLHYC : public TFrmJG {
 public:
  explicit TFrmLHYC(TScreen* screen = nullptr);
  ~TFrmLHYC() override;

  bool GetAutoShow() override;
  void SetAutoShow(bool on) override;
  int32_t GetDefaultDate() override;
  void GetRecords(int32_t date, RDataRecords_TS_& rows) override;
  bool RequestForQuery() override;
  bool RequestData() override;

 protected:
  int64_t WndProc(Message& m) override;

 private:
  bool SendRequest();
};

TFrmLHYC& GetFrmLHYC();
TFrmLHYC* FrmLHYCIfMade();
// Frees the instance (the program's end, tests).
void FreeFrmLHYC();

}  // namespace qa::results
