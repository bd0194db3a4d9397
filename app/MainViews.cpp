#include "app/MainViews.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/MainFrm.h"
#include "chart/ChartLibrary.h"
#include "chart/ChartPicture.h"
#include "chart/IndicatorParams.h"
#include "chart/StockImage.h"
#include "chart/StockImageProperty.h"
#include "core/Stock.h"
#include "core/StockManager.h"
#include "platform/gfx/StdControls.h"
#include "platform/gfx/WebBrowser.h"
#include "views/BaseView.h"
#include "views/StockGraph.h"
#include "views/WebView.h"

namespace qa::app {
namespace {

// Candles, volume and MACD of the current code, stacked on one layout.
class TMainKlineChartsView : public TBaseView {
 public:
  explicit TMainKlineChartsView(TWinControl* owner) : TBaseView(owner) {
    InitChartLibrary();
    for (int type : {0, 2, 3}) {
      TStockImage& chart = DisplayPanel().Add<TStockImage>(owner);
      if (!charts_.empty()) chart.SetLayout(&charts_.front()->LayoutObject());
      chart.SetIndicatorParams(GlobalIndicatorParams());
      chart.SetPaneType(static_cast<uint8_t>(type));
      chart.SetCrossMode(true);
      charts_.push_back(&chart);
    }
    charts_.back()->SetShowDateAxis(true);
  }
  ~TMainKlineChartsView() override {
    // Borrowers first: the first chart owns the shared layout object.
    while (!charts_.empty()) {
      (void)DisplayPanel().RemoveControl(charts_.back());
      charts_.pop_back();
    }
  }

  void StockCodeChanged(const std::string& code) override {
    TStock* stock = GetStockManager().FindStockByCode(code);
    if (stock != nullptr && stock->DayList().empty()) (void)stock->LoadAllData();
    for (TStockImage* c : charts_) {
      c->SetStockCode(code);
      c->SetBars(stock != nullptr ? &stock->DayList() : nullptr);
    }
    if (!charts_.empty()) charts_.front()->ShowLastBars();
    Layout();
  }
  void Resize() override { Layout(); }
  bool KeyPress(char32_t key) override {
    if (key != 27) return false;
    for (TStockImage* c : charts_) c->SetCrossMode(false);
    for (TStockImage* c : charts_) c->SetCrossMode(true);
    return true;
  }
  void Refresh() override {
    TBaseView::Refresh();
    Layout();
  }

 private:
  void Layout() {
    const TRect r = DisplayPanel().ClientRect();
    const std::vector<int> heights = StackedChartHeights(std::max(r.Height(), 30), static_cast<int>(charts_.size()));
    int top = 0;
    for (size_t i = 0; i < charts_.size(); ++i) {
      charts_[i]->SetBounds(0, top, std::max(r.Width(), 10), heights[i]);
      top += heights[i];
    }
    for (TStockImage* c : charts_) {
      c->Redraw();
      c->Invalidate();
    }
  }

  std::vector<TStockImage*> charts_;
};

template <class View>
std::unique_ptr<TBaseView> MakeWebView(TWinControl* owner) {
  auto view = std::make_unique<View>(owner);
  TWebBrowser& browser = owner->Add<TWebBrowser>();
  browser.SetVisible(false);
  view->SetBrowser(&browser);
  return view;
}

}  // namespace

void RegisterBuiltInMainViews() {
  auto fill = [](TMainView slot, MainViewFactory f) {
    if (!GetMainViewFactory(slot)) RegisterMainViewFactory(slot, std::move(f));
  };
  fill(TMainView::kKlineStock, [](TMainFrm&, TWinControl* owner) -> std::unique_ptr<TBaseView> {
    return CreateView<TMainKlineChartsView>(owner);
  });
  fill(TMainView::kKlineIndex, [](TMainFrm&, TWinControl* owner) -> std::unique_ptr<TBaseView> {
    return CreateView<TMainKlineChartsView>(owner);
  });
  fill(TMainView::kF10, [](TMainFrm&, TWinControl* owner) { return MakeWebView<TWebView_F10>(owner); });
  fill(TMainView::kBZT, [](TMainFrm&, TWinControl* owner) { return MakeWebView<TWebView_BZT>(owner); });
}

}  // namespace qa::app
