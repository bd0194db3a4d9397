// 盈亏计算: the trade profit calculator; 工具 › 盈亏计算.
// "盈亏计算": the trade calculator. The user types a code, a buy price, a
// share count and a sale price; the dialog shows the stock's current price
// and name, the break-even price, both fees, the money paid and received
// and the profit, recomputed on every change (CalCalc.h). The four fee
// rates live in [Calculate] of the settings file and are saved by
// "保存费用参数".
//
// GUI thread only.
#pragma once

#include <string>

#include "platform/gfx/Form.h"
#include "search/CalCalc.h"

namespace qa {
class TComboBox;
class TEdit;
class TIniFile;
}  // namespace qa

namespace qa::search {

class TCalFrm : public TForm {
 public:
  explicit TCalFrm(TScreen* screen = nullptr);

  void Recalculate();
  const TCalRates& Rates() const { return rates_; }
  // "保存费用参数".
  void SaveRates();
  TEdit& Edit(const std::string& name) const;

 protected:
  void DoShow() override;

 private:
  void Build();
  TEdit& AddField(const std::string& name, const std::string& caption, int x, int y, bool read_only);
  void NextFocus(TEdit& from);

  TIniFile* ini_ = nullptr;
  TCalRates rates_;
  TComboBox* market_ = nullptr;
  TEdit* code_ = nullptr;
  TEdit* buy_price_ = nullptr;
  TEdit* count_ = nullptr;
  TEdit* sale_price_ = nullptr;
  bool showing_rates_ = false;
};

}  // namespace qa::search
