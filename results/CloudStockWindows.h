// 盘中云股, 风险提示, 机会提示, 强势股推荐: cloud-stock lists by period; 工具 › 澜岳荐股 › the entry, or on a push.
// The cloud-stock windows on TFrmJG_A:
//  TFrmPZYG  "盘中云股"   five lists (日, 2日, 3日, 周, 月) from the intraday
//                         cloud-stock cache; message 1687; cache current for
//                         5 minutes; [AutoShow] "PZYG".
//  TFrmFXTS  "风险提示"   three lists (日, 周, 月) from the tip cache 'C';
//  TFrmJHTS  "机会提示"   tip cache 'D';
//  TFrmQSGTJ "强势股推荐" tip cache 'E'; the tips take message 1689 of their
//                         letter, are current for 10 minutes and have no
//                         "2日" export. [AutoShow] "FXTS", "JHTS", "QSGTJ".
// Each is one instance made by its accessor and forgotten when destroyed.
//
// GUI thread only.
#pragma once

#include "results/FrmJG_A.h"

namespace qa {
class TStockData_TS;
}

namespace qa::results {

inline constexpr uint32_t kMsgPzygArrived = 1687;
inline constexpr uint32_t kMsgTipsArrived = 1689;

class TFrmPZYG : public TFrmJG_A {
 public:
  explicit TFrmPZYG(TScreen* screen = nullptr);
  bool GetAutoShow() override;
  void SetAutoShow(bool on) override;
  int32_t GetNewestDate() override;
  void GetRecords(int32_t date, std::vector<RDataRecords_PZYG>& records) override;
  bool RequestData() override;

 protected:
  int64_t WndProc(Message& m) override;
};

// The three tip windows: one class per letter.
class TFrmTips : public TFrmJG_A {
 public:
  TFrmTips(TScreen* screen, char letter, const char* name, const char* caption);
  char Letter() const { return letter_; }
  int32_t GetNewestDate() override;
  void GetRecords(int32_t date, std::vector<RDataRecords_PZYG>& records) override;
  std::unique_ptr<TStockView_PZYG> CreateResultView() override;
  bool RequestData() override;

 protected:
  int64_t WndProc(Message& m) override;
  TStockData_TS& Cache() const;

 private:
  char letter_;
};

class TFrmFXTS : public TFrmTips {
 public:
  explicit TFrmFXTS(TScreen* screen = nullptr);
  bool GetAutoShow() override;
  void SetAutoShow(bool on) override;
};

class TFrmJHTS : public TFrmTips {
 public:
  explicit TFrmJHTS(TScreen* screen = nullptr);
  bool GetAutoShow() override;
  void SetAutoShow(bool on) override;
};

class TFrmQSGTJ : public TFrmTips {
 public:
  explicit TFrmQSGTJ(TScreen* screen = nullptr);
  bool GetAutoShow() override;
  void SetAutoShow(bool on) override;
};

TFrmPZYG& GetFrmPZYG();
TFrmPZYG* FrmPZYGIfMade();
TFrmFXTS& GetFrmFXTS();
TFrmFXTS* FrmFXTSIfMade();
TFrmJHTS& GetFrmJHTS();
TFrmJHTS* FrmJHTSIfMade();
TFrmQSGTJ& GetFrmQSGTJ();
TFrmQSGTJ* FrmQSGTJIfMade();

// Registers the four windows with the launchers; frees them (tests, the
// program's end).
void RegisterCloudStockWindows();
void FreeCloudStockWindows();

}  // namespace qa::results
