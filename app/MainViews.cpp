#include "app/MainViews.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/MainFrm.h"
#include "platform/gfx/WebBrowser.h"
#include "views/BaseView.h"
#include "views/ImageView.h"
#include "views/MinuteView.h"
#include "views/MultiStockView.h"
#include "views/PriceTableView.h"
#include "views/StockGridView.h"
#include "views/WebView.h"

namespace qa::app {
namespace {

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
  // The K-line views start with three panes.
  fill(TMainView::kKlineStock, [](TMainFrm&, TWinControl* owner) -> std::unique_ptr<TBaseView> {
    return CreateView<TImageDisplayView>(owner, 3);
  });
  fill(TMainView::kKlineIndex, [](TMainFrm&, TWinControl* owner) -> std::unique_ptr<TBaseView> {
    return CreateView<TImageDisplayZsView>(owner, 3);
  });
  fill(TMainView::kMinuteStock, [](TMainFrm&, TWinControl* owner) -> std::unique_ptr<TBaseView> {
    return CreateView<TStockView_FS_PTGP>(owner);
  });
  fill(TMainView::kMinuteIndex, [](TMainFrm&, TWinControl* owner) -> std::unique_ptr<TBaseView> {
    return CreateView<TStockView_FS_GPZS>(owner);
  });
  fill(TMainView::kAnalysisList, [](TMainFrm&, TWinControl* owner) -> std::unique_ptr<TBaseView> {
    return CreateView<TStockAnalyseDataListView>(owner);
  });
  fill(TMainView::kRealTimeList, [](TMainFrm&, TWinControl* owner) -> std::unique_ptr<TBaseView> {
    return CreateView<TStockRealTimeListView>(owner);
  });
  fill(TMainView::kDayData, [](TMainFrm&, TWinControl* owner) -> std::unique_ptr<TBaseView> {
    return CreateView<TStockDataView>(owner);
  });
  // The rankings show their first kind until a typed command picks another.
  fill(TMainView::kRanking8X, [](TMainFrm&, TWinControl* owner) -> std::unique_ptr<TBaseView> {
    auto view = CreateView<TStockMultiSortView>(owner);
    view->SetRankKind(81);
    return view;
  });
  fill(TMainView::kRanking6X, [](TMainFrm&, TWinControl* owner) -> std::unique_ptr<TBaseView> {
    auto view = CreateView<TStockUpView>(owner);
    view->SetRankKind(60);
    return view;
  });
  fill(TMainView::kMultiChart, [](TMainFrm&, TWinControl* owner) -> std::unique_ptr<TBaseView> {
    return CreateView<TStockView_DGTL>(owner);
  });
  fill(TMainView::kCompare, [](TMainFrm&, TWinControl* owner) -> std::unique_ptr<TBaseView> {
    return CreateView<TStockView_GPDB>(owner);
  });
  fill(TMainView::kPriceTable, [](TMainFrm&, TWinControl* owner) -> std::unique_ptr<TBaseView> {
    return CreateView<TStockView_FJTJ>(owner);
  });
  fill(TMainView::kF10, [](TMainFrm&, TWinControl* owner) { return MakeWebView<TWebView_F10>(owner); });
  fill(TMainView::kBZT, [](TMainFrm&, TWinControl* owner) { return MakeWebView<TWebView_BZT>(owner); });
}

}  // namespace qa::app
