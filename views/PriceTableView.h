// `TStockView_FJTJ`: the enlarged price-distribution table of the display
// area (view mode 11). The main window makes it on first use when the user
// enlarges the price-distribution panel of a chart view, stores the view
// mode to return to, prepares the table and switches to it; the table's
// shrink request (a double click) returns to the stored mode.
//
// GUI thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "views/BaseView.h"

namespace qa {

class TStockGraph_FJTJ_DT;

inline constexpr int kViewModePriceTable = 11;

class TStockView_FJTJ : public TBaseView {
 public:
  explicit TStockView_FJTJ(TWinControl* owner);
  ~TStockView_FJTJ() override;

  // Another code switches the table to it (its ticks from the tick store);
  // the same code refreshes it.
  void SetStockCode(const std::string& code) override;
  // Page Up / Page Down page the table and repaint it.
  void KeyDown(uint16_t key, TShiftState shift) override;
  void Resize() override;
  void ApplyStyle() override;
  void SetPopupMenu(TPopupMenu* menu) override;

  // 1 volumes, 2 amounts; repaints on a change.
  void SetShowAmount(int mode);
  // By level volume (true) or by price; repaints on a change.
  void SetSortByVolume(bool on);
  // Ready for the enlarged view: first page.
  void PrepareTable();
  // The table asks to leave the enlarged view.
  void SetOnShrink(std::function<void(TStockView_FJTJ& sender)> h) { on_shrink_ = std::move(h); }

  // The view mode to return to.
  int ReturnMode() const { return return_mode_; }
  void SetReturnMode(int mode) { return_mode_ = mode; }
  TStockGraph_FJTJ_DT& Table() const { return *table_; }

 private:
  std::unique_ptr<TStockGraph_FJTJ_DT> table_;
  std::function<void(TStockView_FJTJ&)> on_shrink_;
  int return_mode_ = 0;
};

}  // namespace qa
