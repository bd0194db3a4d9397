/*
 * Builds the view object for a main view slot and registers a factory for the slots that have none
 * yet. Registration makes no view: each factory only remembers its slot, and the view is built
 * when the factory is called with its owner control. The caller receives the view as a unique_ptr,
 * already styled.
 */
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
  // The browser is added to the owner, not to the view, which gets only a pointer to it. It is
  // hidden before the view receives it.
  TWebBrowser& browser = owner->Add<TWebBrowser>();
  browser.SetVisible(false);
  view->SetBrowser(&browser);
  return view;
}

}  // namespace

std::unique_ptr<TBaseView> MakeBuiltInMainView(TMainView slot, TWinControl* owner) {
  std::unique_ptr<TBaseView> view;
  switch (slot) {
    // The K-line views start with three panes.
    case TMainView::kKlineStock: view = CreateView<TImageDisplayView>(owner, 3); break;
    case TMainView::kKlineIndex: view = CreateView<TImageDisplayZsView>(owner, 3); break;
    case TMainView::kMinuteStock: view = CreateView<TStockView_FS_PTGP>(owner); break;
    case TMainView::kMinuteIndex: view = CreateView<TStockView_FS_GPZS>(owner); break;
    case TMainView::kAnalysisList: view = CreateView<TStockAnalyseDataListView>(owner); break;
    case TMainView::kRealTimeList: view = CreateView<TStockRealTimeListView>(owner); break;
    case TMainView::kDayData: view = CreateView<TStockDataView>(owner); break;
    // The rankings show their first kind until a typed command picks another.
    case TMainView::kRanking8X: {
      auto ranking = CreateView<TStockMultiSortView>(owner);
      // The kind is set through the concrete type, before the pointer moves into the base-class
      // one.
      ranking->SetRankKind(81);
      view = std::move(ranking);
      break;
    }
    case TMainView::kRanking6X: {
      auto ranking = CreateView<TStockUpView>(owner);
      ranking->SetRankKind(60);
      view = std::move(ranking);
      break;
    }
    case TMainView::kMultiChart: view = CreateView<TStockView_DGTL>(owner); break;
    case TMainView::kCompare: view = CreateView<TStockView_GPDB>(owner); break;
    case TMainView::kPriceTable: view = CreateView<TStockView_FJTJ>(owner); break;
    case TMainView::kF10: view = MakeWebView<TWebView_F10>(owner); break;
    case TMainView::kBZT: view = MakeWebView<TWebView_BZT>(owner); break;
    // The count is no view: the result stays null, which the check before ApplyStyle allows for.
    case TMainView::kCount: break;
  }
  // Styled when made: no graph of the view paints with an empty colour
  // block before the first restyle.
  if (view) view->ApplyStyle();
  return view;
}

void RegisterBuiltInMainViews() {
  for (int i = 0; i < kMainViewCount; ++i) {
    const auto slot = static_cast<TMainView>(i);
    // A factory registered earlier is kept, so a replacement has to be registered before this call
    // to spare its slot the built-in one.
    if (GetMainViewFactory(slot)) continue;
    RegisterMainViewFactory(slot, [slot](TMainFrm&, TWinControl* owner) { return MakeBuiltInMainView(slot, owner); });
  }
}

}  // namespace qa::app
