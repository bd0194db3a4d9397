// The small dialogs that adjust the maker's signals and a few chart options
// outside the indicator parameter dialog:
//   TQaOptionSetupFrm ("澜岳信号设置")       signal and symbol colours, flashing
//   TSignalAverageDaysFrm ("买卖信号均线值设置") the two signal charts' averages
//   TQaSignalParamFrm ("澜岳信号指标设置")     MACD, KDJ, averages, rise/fall limits
//   TSetDisplayRsiFrm ("dozu图显示设置")       the five 方圆 levels
//   TAverageLineSetFrm ("均线参数设置")        the first five price averages
//   TForecastBuySignalFrm / TForecastSaleSignalFrm  next-day candidate rise / fall
//   TDisplayMsgFrm                            a caption and a message
// Values live in the global blocks; the signal dialogs write the start-up
// handle of "QaStock.ini" (app/Globals.h MainIniFile, the settings store's
// document when the program has not opened it), the others the settings
// store. GUI thread only.
#pragma once

#include <string>
#include <vector>

#include "core/IndicatorBlocks.h"
#include "platform/gfx/Form.h"

namespace qa {
class TCheckBox;
class TEdit;
class TIniFile;
class TLabel;
class TPanel;
class TRadioButton;
class TScreen;
}  // namespace qa

namespace qa::app {

// The start-up handle of "QaStock.ini".
TIniFile& SignalStartupIni();

class TQaOptionSetupFrm : public TForm {
 public:
  explicit TQaOptionSetupFrm(TScreen* screen = nullptr);
  TPanel* Panel(const std::string& name) const;
  TCheckBox& Tsmg() const { return *tsmg_; }
  TCheckBox& InfoShown() const { return *info_; }
  TRadioButton& Flash() const { return *flash_; }
  TRadioButton& NoFlash() const { return *no_flash_; }
  // Fills every control from the live values.
  void Fill();
  // "确定": writes and closes with OK.
  void Confirm();
  // The caption colour of a panel: all 24 colour bits inverted.
  static TColor CaptionColor(TColor c) { return c ^ 0xFFFFFF; }

 protected:
  void DoShow() override;

 private:
  std::vector<TPanel*> panels_;
  TCheckBox* tsmg_ = nullptr;
  TCheckBox* info_ = nullptr;
  TRadioButton* flash_ = nullptr;
  TRadioButton* no_flash_ = nullptr;
};

class TSignalAverageDaysFrm : public TForm {
 public:
  explicit TSignalAverageDaysFrm(TScreen* screen = nullptr);
  TEdit& MacdDays() const { return *macd_; }
  TEdit& KdjDays() const { return *kdj_; }
  void Confirm();

 protected:
  void DoShow() override;

 private:
  TEdit* macd_ = nullptr;
  TEdit* kdj_ = nullptr;
};

class TQaSignalParamFrm : public TForm {
 public:
  explicit TQaSignalParamFrm(TScreen* screen = nullptr);
  TEdit* Field(const std::string& name) const;
  // "确定": the integer fields, then the two limits; closes with OK even
  // when a limit is no number.
  void Confirm();

 protected:
  void DoShow() override;

 private:
  std::vector<TEdit*> fields_;
};

class TSetDisplayRsiFrm : public TForm {
 public:
  explicit TSetDisplayRsiFrm(TScreen* screen = nullptr);
  TCheckBox& Visible(int level) const { return *checks_[static_cast<size_t>(level)]; }  // 0..4
  TPanel& Color(int level) const { return *panels_[static_cast<size_t>(level)]; }
  void Fill(const RDataRecord_XHCS& xhcs);
  void CopyTo(RDataRecord_XHCS& xhcs) const;

 protected:
  void DoShow() override;

 private:
  std::vector<TCheckBox*> checks_;
  std::vector<TPanel*> panels_;
};

class TAverageLineSetFrm : public TForm {
 public:
  explicit TAverageLineSetFrm(TScreen* screen = nullptr);
  TEdit& Days(int i) const { return *days_[static_cast<size_t>(i)]; }  // 0..4
  TPanel& Color(int i) const { return *colors_[static_cast<size_t>(i)]; }
  void Fill(const TMALineSet& lines);
  // The five lines back (an invalid day text gives 5, 10, 20, 0, 0).
  void CopyTo(TMALineSet& lines) const;

 private:
  std::vector<TEdit*> days_;
  std::vector<TPanel*> colors_;
};

// The two forecast dialogs: 1, 3 or 5 percent, or the digit typed (0 when
// empty).
class TForecastSignalFrm : public TForm {
 public:
  TForecastSignalFrm(TScreen* screen, bool buy);
  TRadioButton& Button(int i) const { return *buttons_[static_cast<size_t>(i)]; }  // 0..3
  TEdit& Markup() const { return *markup_; }
  // "确定": sets the result from the chosen button, closes with OK.
  void Confirm();
  int Result() const { return result_; }

 private:
  std::vector<TRadioButton*> buttons_;
  TEdit* markup_ = nullptr;
  int result_ = 1;
};
class TForecastBuySignalFrm : public TForecastSignalFrm {
 public:
  explicit TForecastBuySignalFrm(TScreen* screen = nullptr) : TForecastSignalFrm(screen, true) {}
};
class TForecastSaleSignalFrm : public TForecastSignalFrm {
 public:
  explicit TForecastSaleSignalFrm(TScreen* screen = nullptr) : TForecastSignalFrm(screen, false) {}
};

// A caption and a centred message with "确定"; made at start-up, shown by
// no command.
class TDisplayMsgFrm : public TForm {
 public:
  explicit TDisplayMsgFrm(TScreen* screen = nullptr);
  void SetTexts(std::string caption, std::string message);
  TLabel& Message() const { return *msg_; }

 protected:
  void DoShow() override;

 private:
  TLabel* msg_ = nullptr;
  std::string caption_, message_;
};

// The callers (menu commands): each shows its dialog modally, writes on OK
// and hands the blocks to every view. True on OK.
bool RunQaOptionSetupDialog(TScreen* screen = nullptr);
bool RunSignalAverageDaysDialog(TScreen* screen = nullptr);
bool RunQaSignalParamDialog(TScreen* screen = nullptr);
bool RunSetDisplayRsiDialog(TScreen* screen = nullptr);
bool RunAverageLineSetDialog(TScreen* screen = nullptr);

// The dialogs of this file in the program's form list.
void RegisterSignalOptionDialogs();
void UnregisterSignalOptionDialogs();

}  // namespace qa::app
