// What the result windows ask of the main window: show a picked stock's
// chart, set the charts' period, and replace the main window's stock list.
// The program's side is the running main window (nothing happens without
// one); tests put a recording side in its place.
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qa::results {

class IResultMainSide {
 public:
  virtual ~IResultMainSide() = default;
  virtual void ShowStockChart(const std::string& code) = 0;
  // A TStockPeriod code; the custom period with its day count.
  virtual void SetChartPeriod(uint8_t period, int32_t days) = 0;
  virtual void ShowCodeList(const std::vector<std::string>& codes) = 0;
  // Adds the stocks to the my-stock list (the stock-pool windows).
  virtual void AddToMyStocks(const std::vector<std::string>& codes);
};

IResultMainSide& ResultMainSide();
// Not owned; null restores the program's side.
void SetResultMainSide(IResultMainSide* side);

}  // namespace qa::results
