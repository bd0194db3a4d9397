/*
 * Hosts one price-distribution table that fills the view's display panel, and forwards the view's
 * code, keys, size, style, menu and display choices to it. The table draws on the shared tick
 * store. Its double click is passed on through on_shrink_, so leaving the enlarged view is up to
 * whoever set that handler.
 */
#include "views/PriceTableView.h"

#include "chart/IndicatorParams.h"
#include "platform/gfx/Event.h"
#include "quote/HqData.h"
#include "quote/QuoteStores.h"
#include "views/PriceDistribution.h"
#include "views/StockGraph.h"

namespace qa {

TStockView_FJTJ::TStockView_FJTJ(TWinControl* owner) : TBaseView(owner) {
  table_ = std::make_unique<TStockGraph_FJTJ_DT>(&GetHqDataStore());
  table_->PlaceOn(&DisplayPanel());
  table_->SetAlign(TAlign::kClient);
  table_->SetStyle(GlobalIndicatorParams());
  table_->SetOnDblClick([this](TStockGraph_FJTJ&) {
    // Without a handler the double click does nothing.
    if (on_shrink_) on_shrink_(*this);
  });
}

TStockView_FJTJ::~TStockView_FJTJ() { table_.reset(); }

void TStockView_FJTJ::SetStockCode(const std::string& code) {
  TBaseView::SetStockCode(code);
  // The code first (a hidden table does not follow the store by itself),
  // then the ticks: a switch for a new code, a refresh for the same one.
  table_->SetCode(code);
  table_->SetHqData(GetHqDataStore().FindByCodeText(code));
}

void TStockView_FJTJ::KeyDown(uint16_t key, TShiftState shift) {
  TBaseView::KeyDown(key, shift);
  if (key == kVkPrior) {
    table_->PageUp();
    table_->Redraw();
  } else if (key == kVkNext) {
    table_->PageDown();
    table_->Redraw();
  }
}

void TStockView_FJTJ::Resize() { table_->Redraw(); }

void TStockView_FJTJ::ApplyStyle() {
  TBaseView::ApplyStyle();
  table_->SetStyle(GlobalIndicatorParams());
}

void TStockView_FJTJ::SetPopupMenu(TPopupMenu* menu) {
  TBaseView::SetPopupMenu(menu);
  table_->SetPopupMenu(menu);
}

void TStockView_FJTJ::SetShowAmount(int mode) {
  // Only mode 2 means amounts; 1 and every other value, 0 included, show volumes. The comparison
  // below then skips the repaint when the table already shows that choice.
  const bool volume = mode != 2;
  if (volume == table_->ShowVolume()) return;
  table_->SetShowVolume(volume);
  table_->Redraw();
}

void TStockView_FJTJ::SetSortByVolume(bool on) {
  // The table takes its order as a number, 1 for level volume and 0 for price.
  const int kind = on ? 1 : 0;
  if (kind == table_->SortKind()) return;
  table_->SetSortKind(kind);
  table_->Redraw();
}

void TStockView_FJTJ::PrepareTable() {
  table_->FirstPage();
  table_->Redraw();
}

}  // namespace qa
