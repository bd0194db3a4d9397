// KKFFT: the FFT test of one stock's closes; 未公开工具 › KKFFT (a menu the program keeps hidden).
// The FFT test tool (KKFFT): the closes of the last 2048 day bars of one
// stock, their spectrum (KkFft.h) in a 2050 x 8 text grid, and the closes
// with the low-pass rebuild as two lines of a small chart. A stock with
// fewer than 2048 bars computes nothing and leaves the grid empty. Made
// once.
//
// GUI thread only.
#pragma once

#include <string>
#include <vector>

#include "platform/gfx/Form.h"
#include "search/StockSeek.h"

namespace qa {
class TDrawGrid;
class TEdit;
class TLineChart;
}  // namespace qa

namespace qa::search {

class TKKFFTFrm : public TForm {
 public:
  explicit TKKFFTFrm(TScreen* screen = nullptr);
  ~TKKFFTFrm() override;

  // "Button1"; false when no stock has the edit's code.
  bool Run();
  const std::string& Cell(int col, int row) const;
  int GridRows() const;
  TLineChart& Chart() const { return *chart_; }
  TEdit& CodeEdit() const { return *code_; }
  void SetDayLoader(TSeekDayLoader loader) { loader_ = std::move(loader); }

 private:
  TEdit* code_ = nullptr;
  TDrawGrid* grid_ = nullptr;
  TLineChart* chart_ = nullptr;
  int series_in_ = 0;
  int series_out_ = 0;
  std::vector<std::vector<std::string>> cells_;  // [row][col]
  TSeekDayLoader loader_;
};

TKKFFTFrm& GetKKFFTFrm();
void FreeKKFFTFrm();

}  // namespace qa::search
