/*
 * Forwards what the result windows ask for to the running program: charts and stock lists go to
 * the main form, the chart period to the main window's services. A replaceable pointer decides
 * which side answers, and the built-in side serves whenever that pointer is null.
 */
#include "results/ResultMainSide.h"

#include "app/MainFrm.h"
#include "views/MainWindowServices.h"

namespace qa::results {
namespace {

class ProgramMainSide final : public IResultMainSide {
 public:
  void ShowStockChart(const std::string& code) override {
    if (app::TMainFrm* main = app::MainForm()) main->ShowStockChart(code);
  }
  void SetChartPeriod(uint8_t period, int32_t days) override {
    if (IMainWindowServices* services = MainWindowServices()) services->SetChartPeriod(period, days);
  }
  void ShowCodeList(const std::vector<std::string>& codes) override {
    if (app::TMainFrm* main = app::MainForm()) main->ShowCodeList(codes);
  }
};

}  // namespace

// Has a body instead of being pure, so a side that does not override it still reaches the main
// form.
void IResultMainSide::AddToMyStocks(const std::vector<std::string>& codes) {
  if (app::TMainFrm* main = app::MainForm()) main->AddToMyStocks(codes);
}

namespace {

IResultMainSide*& SideSlot() {
  static IResultMainSide* side = nullptr;
  return side;
}

}  // namespace

IResultMainSide& ResultMainSide() {
  static ProgramMainSide program;
  return SideSlot() != nullptr ? *SideSlot() : program;
}

void SetResultMainSide(IResultMainSide* side) { SideSlot() = side; }

}  // namespace qa::results
