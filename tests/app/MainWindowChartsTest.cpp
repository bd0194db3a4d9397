// The chart views as the main window makes and steers them: every view and
// graph carries the global colour block from its making on, the settings
// dialogs restyle every view after OK, the indicator tabs and the chart
// popup's parameter entry act on the active pane, and every named popup row
// reaches a command.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/MainFrm.h"
#include "app/MainMenuTable.h"
#include "app/MainViews.h"
#include "app/ParamSetupFrm.h"
#include "app/PopupMenus.h"
#include "app/Startup.h"
#include "app/SysSettingFrm.h"
#include "chart/IndicatorParams.h"
#include "chart/StockImage.h"
#include "core/IndicatorMap.h"
#include "core/StockManager.h"
#include "platform/Clock.h"
#include "platform/Conventions.h"
#include "platform/Loop.h"
#include "platform/gfx/Actions.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Menus.h"
#include "platform/gfx/Screen.h"
#include "quote/DataManager.h"
#include "quote/QuoteStores.h"
#include "quote/ServerInfoList.h"
#include "tests/support/TempDir.h"
#include "views/BaseView.h"
#include "views/DpPanel.h"
#include "views/ImageView.h"
#include "views/MinuteView.h"
#include "views/StockGraph.h"
#include "views/TabSetZb.h"

namespace qa::app {
namespace {

// Colours no default block holds: a graph showing them took the global block.
constexpr TColor kImageBack = 0x123456;
constexpr TColor kGridBack = 0x010203;

class MainWindowChartsTest : public ::testing::Test {
 protected:
  MainWindowChartsTest() {
    dir_.Write("QaStock.ini", "[Server]\nAutoConnect=0\n");
    StartUp(false);
    GlobalIndicatorParams().ImageBackColor = kImageBack;
    GlobalIndicatorParams().GridBackColor = kGridBack;
    RegisterBuiltInMainViews();
    frm_ = std::make_unique<TMainFrm>(&screen_, nullptr, &servers_);
    frm_->SetBounds(0, 0, 1200, 760);
  }
  ~MainWindowChartsTest() override {
    frm_.reset();
    for (int i = 0; i < kMainViewCount; ++i) RegisterMainViewFactory(static_cast<TMainView>(i), nullptr);
    ShutDown();
    FreeDataManager();
    FreeQuoteStores();
    GetStockManager().ClearStocks();
  }

  TBaseImageView& ShowKline(const std::string& code) {
    frm_->SetRealTimeState(0);
    frm_->SetViewMode(kModeKline);
    frm_->ShowStockChart(code);
    auto* kline = dynamic_cast<TBaseImageView*>(frm_->CurrentView());
    EXPECT_NE(kline, nullptr);
    return *kline;
  }

  test::TempDir dir_{true};
  FakeClock clock_{*conv::YmdToDate(20240628) + 10.0 / 24};
  ScopedClock scoped_{clock_};
  MessageLoop loop_;
  TScreen screen_{1280, 800};
  TServerInfoList servers_;
  std::unique_ptr<TMainFrm> frm_;
};

// Every graph in the tree under `g` holds the image background of the block.
void ExpectTreeStyled(TBaseStockGraph& g, TColor image_back, const std::string& where) {
  EXPECT_EQ(g.Style().ImageBackColor, image_back) << where;
  if (auto* composite = dynamic_cast<TCompositeStockGraph*>(&g)) {
    for (TBaseStockGraph* child : composite->Children()) ExpectTreeStyled(*child, image_back, where);
  }
}

void ExpectViewStyled(TBaseView& view, TColor image_back, TColor grid_back, const std::string& where) {
  // ApplyStyle paints the panel in the grid background; a shown chart view
  // repaints it in the chart background.
  const TColor panel = view.DisplayPanel().Color();
  EXPECT_TRUE(panel == grid_back || panel == image_back) << where << " panel " << panel;
  if (auto* framed = dynamic_cast<TStockView_GP_BM*>(&view); framed != nullptr && framed->Frame() != nullptr) {
    ExpectTreeStyled(*framed->Frame(), image_back, where);
  }
  if (auto* kline = dynamic_cast<TBaseImageView*>(&view); kline != nullptr && kline->HasCharts()) {
    for (int i = 0; i < kMaxImagePanes; ++i) {
      EXPECT_EQ(kline->Chart(i).IndicatorParams().ImageBackColor, image_back) << where << " chart " << i;
    }
  }
}

TEST_F(MainWindowChartsTest, EveryViewTakesTheColourBlockWhenMade) {
  // The price table is made on first use.
  frm_->SetRealTimeState(1);
  frm_->SetViewMode(kModePriceTable);
  ASSERT_NE(frm_->View(TMainView::kPriceTable), nullptr);
  for (int i = 0; i < kMainViewCount; ++i) {
    const auto slot = static_cast<TMainView>(i);
    TBaseView* view = frm_->View(slot);
    ASSERT_NE(view, nullptr) << MainViewName(slot);
    ExpectViewStyled(*view, kImageBack, kGridBack, std::string(MainViewName(slot)));
  }
  ASSERT_NE(frm_->IndexStrip(), nullptr);
  ExpectTreeStyled(frm_->IndexStrip()->Strip(), kImageBack, "index strip");
  // A view made the way qa-cli makes one is styled alike.
  TForm alone(&screen_);
  for (TMainView slot : {TMainView::kKlineStock, TMainView::kMinuteStock, TMainView::kMultiChart}) {
    std::unique_ptr<TBaseView> view = MakeBuiltInMainView(slot, &alone);
    ASSERT_NE(view, nullptr);
    ExpectViewStyled(*view, kImageBack, kGridBack, "alone " + std::string(MainViewName(slot)));
  }
}

// The system settings dialog, through its menu row and through the caption
// the indicator tabs' "设置" label asks for: after OK every view shows the
// block's colours.
TEST_F(MainWindowChartsTest, SystemSettingsOkRestylesEveryView) {
  struct Case {
    const char* what;
    std::function<void(TMainFrm&)> open;
  };
  const Case cases[] = {
      {"menu row",
       [](TMainFrm& frm) {
         const auto rows = MainMenuRows();
         for (size_t i = 0; i < rows.size(); ++i) {
           if (std::string_view(rows[i].name) == "mSysSetting") frm.RunMainMenuRow(static_cast<int>(i));
         }
       }},
      {"tab strip label",
       [](TMainFrm& frm) {
         auto* kline = dynamic_cast<TBaseImageView*>(frm.View(TMainView::kKlineStock));
         ASSERT_NE(kline, nullptr);
         kline->IndicatorTabs().SettingsClicked();
       }},
  };
  TColor colour = 0x204060;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    colour += 0x10;
    DialogScript script;
    script.AnswerForm([&](TCustomForm& f) {
      auto& dialog = dynamic_cast<TSysSettingFrm&>(f);
      GlobalIndicatorParams().ImageBackColor = colour;  // as if picked on the colour page
      dialog.FillFromGlobals();
      dialog.Confirm();
    });
    c.open(*frm_);
    EXPECT_EQ(script.Pending(), 0u);
    EXPECT_EQ(script.Unscripted(), 0);
    ASSERT_EQ(GlobalIndicatorParams().ImageBackColor, colour);
    for (TMainView slot : {TMainView::kKlineStock, TMainView::kKlineIndex, TMainView::kMinuteStock,
                           TMainView::kMultiChart}) {
      ExpectViewStyled(*frm_->View(slot), colour, kGridBack, std::string(MainViewName(slot)));
    }
  }
  EXPECT_TRUE(frm_->Boxes().empty());
}

// In the main window's K-line view a double-click on a lower pane shows it
// alone under the candles (in the index's K-line view too), a second
// double-click brings the panes back.
TEST_F(MainWindowChartsTest, ADoubleClickZoomsALowerPaneAndASecondOneGoesBack) {
  frm_->Show();
  TBaseImageView& kline = ShowKline("600000");
  loop_.PumpUntilIdle();
  ASSERT_EQ(kline.PaneCount(), 3);
  const uint8_t lower = kline.Chart(2).PaneType();
  ASSERT_NE(lower, kline.Chart(1).PaneType());
  auto double_click = [&](TStockImage& chart) {
    ASSERT_TRUE(chart.Showing());
    const TPoint p = chart.ClientToScreen({chart.Width() / 2, chart.Height() / 2});
    ASSERT_TRUE(screen_.DoubleClick(p.x, p.y));
    loop_.PumpUntilIdle();
  };
  // The index's K-line view follows the stock's.
  auto* index = dynamic_cast<TBaseImageView*>(frm_->View(TMainView::kKlineIndex));
  ASSERT_NE(index, nullptr);
  ASSERT_NO_FATAL_FAILURE(double_click(kline.Chart(2)));
  EXPECT_EQ(kline.PaneCount(), 2);
  EXPECT_EQ(kline.Chart(1).PaneType(), lower);
  EXPECT_EQ(index->PaneCount(), 2);
  ASSERT_NO_FATAL_FAILURE(double_click(kline.Chart(1)));
  EXPECT_EQ(kline.PaneCount(), 3);
  EXPECT_EQ(index->PaneCount(), 3);
  EXPECT_EQ(kline.Chart(2).PaneType(), lower);
}

TEST_F(MainWindowChartsTest, IndicatorTabsSetTheActivePaneType) {
  TBaseImageView& kline = ShowKline("600000");
  TTabSet_ZB& tabs = kline.IndicatorTabs();
  kline.SetActiveChart(1);
  // The default tab list holds VOL and AMO; chart 1 shows neither at first
  // or after the other.
  for (const char* name : {"VOL", "AMO", "VOL"}) {
    SCOPED_TRACE(name);
    int index = -1;
    for (int i = 0; i < static_cast<int>(tabs.Tabs().size()); ++i) {
      if (tabs.Tabs()[i] == name) index = i;
    }
    ASSERT_GE(index, 0) << "the default tab list holds " << name;
    uint8_t id = 0;
    ASSERT_TRUE(FindIndicatorIdByName(name, id));
    tabs.SetTabIndex(index);
    EXPECT_EQ(frm_->ActiveKlineType(), id);
    EXPECT_EQ(kline.Chart(1).PaneType(), id);
  }
  // Outside the K-line mode the tabs reach no chart.
  frm_->SetViewMode(kModeList);
  EXPECT_EQ(frm_->ActiveKlineType(), -1);
}

TEST_F(MainWindowChartsTest, PopupParameterEntryOpensTheDialogOnTheActivePanesPage) {
  TBaseImageView& kline = ShowKline("600000");
  uint8_t macd = 0;
  ASSERT_TRUE(FindIndicatorIdByName("MACD", macd));
  kline.SetActiveChart(1);
  kline.SetChartType(1, macd);
  TPopupMenu* popup = frm_->ChartPopup("mImagePopupMenu");
  ASSERT_NE(popup, nullptr);
  TMenuItem* item = FindMenuItemByName(*popup, "mniZBCS");
  ASSERT_NE(item, nullptr);
  int page = -1;
  DialogScript script;
  script.AnswerForm([&](TCustomForm& f) {
    page = dynamic_cast<TParamSetupFrm&>(f).IndicatorId();
    f.SetModalResult(kMrCancel);
  });
  item->Click();
  EXPECT_EQ(page, macd);
  EXPECT_EQ(script.Unscripted(), 0);
  EXPECT_TRUE(frm_->Boxes().empty());
}

// Every popup row that runs "the command of its name" has one: a command
// registered for the name or an action with a handler.
TEST_F(MainWindowChartsTest, EveryNamedPopupRowHasACommand) {
  for (std::string_view menu : PopupMenuNames()) {
    for (const TPopupEntry& e : PopupMenuTable(menu)) {
      if (e.command != TPopupCommand::kNamed) continue;
      const TAction* a = frm_->Actions().Find(std::string(e.name));
      EXPECT_TRUE(FindMainCommand(e.name) != nullptr || (a != nullptr && a->HasOnExecute()))
          << menu << " " << e.name << " " << e.path;
    }
  }
}

}  // namespace
}  // namespace qa::app
