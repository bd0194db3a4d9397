// 四只小猫: the four-kitten picks of a chosen date; 工具 › 澜岳荐股 › 四只小猫.
// TFrmSZXM "四只小猫": the stocks the four-kittens picking method chose on a
// date, in the base columns. Reads the data manager's four-kittens cache,
// asks the server for a date the cache does not hold (never again for a
// held date, today included) and refills on message 1694. Auto-show:
// [AutoShow] "SZXM". One instance, made by GetFrmSZXM.
//
// GUI thread only.
#pragma once

#include "results/FrmJG.h"

namespace qa::results {

inline constexpr uint32_t kMsgSzxmArrived = 1694;

class TFrmSZXM : public TFrmJG {
 public:
  explicit TFrmSZXM(TScreen* screen = nullptr);
  ~TFrmSZXM() override;

  bool GetAutoShow() override;
  void SetAutoShow(bool on) override;
  int32_t GetDefaultDate() override;
  void GetRecords(int32_t date, RDataRecords_TS_& rows) override;
  bool RequestData() override;

 protected:
  int64_t WndProc(Message& m) override;
};

// The single instance, made (and created) on first use.
TFrmSZXM& GetFrmSZXM();
// Whether the instance exists now (no instance is made).
TFrmSZXM* FrmSZXMIfMade();
// Frees the instance (the program's end, tests).
void FreeFrmSZXM();

}  // namespace qa::results
