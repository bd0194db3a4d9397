// The cloud-search list views: a vertical tab strip ("列表一", "列表二",
// "列表三", 30 px at the left) and three 3 x 5 panels of signal lists, one
// shown at a time. Each list holds the stocks the server picked for its
// signal code byte.
//
//  TStockView_YSS_PZ  intraday: one request for the pick list (frame 184);
//                     the reply lands in the data manager's cache and the
//                     window fills every list from it (FillPZ).
//  TStockView_YSS_PH  after the close: one list request per grid (frame 181)
//                     whose replies call FillKind.
//
// A row pick goes to the view's stock-selected event. Owned by its window.
// GUI thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "quote/ReplyCaches.h"
#include "results/StockGridPanels.h"
#include "views/BaseView.h"

namespace qa {
class TTabSetEx;
}

namespace qa::results {

class TStockView_YSS : public TBaseView {
 public:
  explicit TStockView_YSS(TWinControl* owner);
  ~TStockView_YSS() override;

  void AfterConstruction() override;
  // Base refresh; tab 0 when none is chosen; lays out the shown panel.
  void Refresh() override;
  // Every grid of every panel takes the chart style.
  void ApplyStyle() override;

  // Sends the view's requests with `requester` and clears its grids until
  // the replies arrive. False when not connected (nothing sent, nothing
  // cleared).
  virtual bool RequestData(HWND requester) = 0;

  // In every panel the grid of the code byte takes the known stocks of
  // the codes, in order.
  void FillKind(uint8_t code_byte, const std::vector<int32_t>& codes);
  // Every grid takes the known stocks of the records titled as the grid.
  void FillPZ(const std::vector<RStockDatas_YSS_PZ>& records);
  void ClearAll();

  void SelectTab(int index);
  int TabIndex() const;
  TTabSetEx& Tabs() const { return *tabs_; }
  TStockGrids_YSS& Panel(int i) const { return *panels_[static_cast<size_t>(i)]; }
  static constexpr int kPanelCount = 3;

 private:
  void ShowPanel(int index);
  TTabSetEx* tabs_ = nullptr;
  TStockGrids_YSS* panels_[kPanelCount] = {};
};

class TStockView_YSS_PZ : public TStockView_YSS {
 public:
  using TStockView_YSS::TStockView_YSS;
  bool RequestData(HWND requester) override;
};

class TStockView_YSS_PH : public TStockView_YSS {
 public:
  using TStockView_YSS::TStockView_YSS;
  bool RequestData(HWND requester) override;
};

// The list title of an intraday pick record (its four bytes up to the
// first NUL, blanks trimmed).
std::string YssPickTitle(const RStockDatas_YSS_PZ& record);

}  // namespace qa::results
