// The main window's chart commands and display-area popup menus over the
// real views: the tables build every row, pane and period entries, the
// result windows' period, drawing tools, the wheel on the fake clock and the
// toggles with their keys.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/Globals.h"
#include "app/MainFrm.h"
#include "app/MainViews.h"
#include "app/PopupMenus.h"
#include "app/Startup.h"
#include "chart/IndicatorParams.h"
#include "chart/SearchServices.h"
#include "chart/StockImage.h"
#include "core/IndicatorMap.h"
#include "core/Period.h"
#include "core/Stock.h"
#include "core/StockManager.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/SystemSections.h"
#include "core/settings/ViewSections.h"
#include "platform/Clock.h"
#include "platform/Conventions.h"
#include "platform/IniFile.h"
#include "platform/Loop.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Event.h"
#include "platform/gfx/Menus.h"
#include "platform/gfx/Screen.h"
#include "quote/DataManager.h"
#include "quote/GlobalAccessors.h"
#include "quote/QuoteStores.h"
#include "quote/ServerInfoList.h"
#include "tests/support/TempDir.h"
#include "views/BaseView.h"
#include "views/ImageView.h"
#include "views/StockGraph.h"
#include "views/TabSetZb.h"

namespace qa::app {
namespace {

class MainCommandsTest : public ::testing::Test {
 protected:
  MainCommandsTest() {
    dir_.Write("QaStock.ini", "[Server]\nAutoConnect=0\n");
    // The disclaimer read (a shown window opens it on the tool bars' first
    // pointer check, as the program's start-up settings say).
    MutableStartupSettings().display_license = false;
    StartUp(false);
    RegisterBuiltInMainViews();
    frm_ = std::make_unique<TMainFrm>(&screen_, nullptr, &servers_);
    frm_->SetBounds(0, 0, 1200, 760);
    frm_->ShowStockChart("600000");
  }
  ~MainCommandsTest() override {
    frm_.reset();
    MutableStartupSettings().display_license = true;
    for (int i = 0; i < kMainViewCount; ++i) RegisterMainViewFactory(static_cast<TMainView>(i), nullptr);
    ShutDown();
    FreeDataManager();
    FreeQuoteStores();
    GetStockManager().ClearStocks();
  }
  TBaseImageView& Kline() const { return *dynamic_cast<TBaseImageView*>(frm_->View(TMainView::kKlineStock)); }
  TMenuItem& Item(const char* menu, const char* path) const {
    TMenuItem* item = frm_->ChartPopup(menu)->Items().FindPath(path);
    EXPECT_NE(item, nullptr) << menu << " " << path;
    return *item;
  }
  TIniFile& Ini() const { return GetSysConfig().IniFile(); }

  test::TempDir dir_{true};
  FakeClock clock_{*conv::YmdToDate(20240628) + 10.0 / 24};
  ScopedClock scoped_{clock_};
  MessageLoop loop_;
  TScreen screen_{1280, 800};
  TServerInfoList servers_;
  std::unique_ptr<TMainFrm> frm_;
};

TEST_F(MainCommandsTest, EveryTableRowBecomesAnItemUnderItsParentWithItsNameTagAndVisibility) {
  for (std::string_view menu : PopupMenuNames()) {
    TPopupMenu* popup = frm_->ChartPopup(menu);
    ASSERT_NE(popup, nullptr) << menu;
    EXPECT_EQ(popup->Name(), menu);
    for (const TPopupEntry& row : PopupMenuTable(menu)) {
      const TMenuItem* item = popup->Items().FindPath(row.path);
      // Two rows of one menu may share a caption path ("加入自选股" style
      // rows in different menus do not); the first carries the name.
      ASSERT_NE(item, nullptr) << menu << " " << row.path;
      if (item->Name() != row.name) continue;
      EXPECT_EQ(item->Visible(), !row.hidden) << row.name;
      EXPECT_EQ(item->Tag(), row.tag) << row.name;
    }
  }
  // The chart views, the minute charts and the day-data list carry theirs.
  EXPECT_EQ(frm_->View(TMainView::kKlineStock)->GetPopupMenu(), frm_->ChartPopup("mImagePopupMenu"));
  EXPECT_EQ(frm_->View(TMainView::kKlineIndex)->GetPopupMenu(), frm_->ChartPopup("mImagePopupMenu"));
  EXPECT_EQ(frm_->View(TMainView::kMinuteStock)->GetPopupMenu(), &frm_->MinutePopup());
  EXPECT_EQ(frm_->View(TMainView::kDayData)->GetPopupMenu(), frm_->ChartPopup("PopupMenu2"));
  // The popup shows no hidden entry.
  TPopupMenu& image = *frm_->ChartPopup("mImagePopupMenu");
  image.Popup(100, 100, &screen_);
  ASSERT_GT(image.WindowCount(), 0);
  for (const auto& entry : image.Windows(0)->Entries()) EXPECT_TRUE(entry.item->Visible()) << entry.item->Name();
  EXPECT_TRUE(SaveControlToPng(*image.Windows(0), dir_.Sub("popup.png")));
  image.CloseMenu();
}

TEST_F(MainCommandsTest, PaneEntriesSelectTheTypeInTheActiveChartOnlyInChartViews) {
  // The favourite-indicator tabs mark the chosen pane when it has a tab
  // (成交额 and K线和均线 of the default favourites), else none.
  struct Case {
    const char* menu;
    const char* path;
    int want;
    bool has_tab;
  } cases[] = {
      {"pmZBQH_KXT", "成交额", 14, true},
      {"mImagePopupMenu", "常用指标/MACD", 3, false},
      {"mImagePopupMenu", "更多指标/BOLL（布林线）", 10, false},
      {"mImagePopupMenu", "常用指标/KDJ指标(2)", 7, false},
      {"pmZBQH_KXT", "成交额", 14, true},
      {"mImagePopupMenu", "常用指标/K线和均线", 0, true},
  };
  for (const Case& c : cases) {
    Item(c.menu, c.path).Click();
    EXPECT_EQ(Kline().Chart(Kline().ActiveIndex()).PaneType(), c.want) << c.path;
    const TTabSet_ZB& tabs = Kline().IndicatorTabs();
    const int marked = tabs.TabIndex();
    if (c.has_tab) {
      ASSERT_GE(marked, 0) << c.path;
      uint8_t id = 0;
      ASSERT_TRUE(FindIndicatorIdByName(tabs.Tabs()[static_cast<size_t>(marked)], id));
      EXPECT_EQ(id, c.want) << c.path;
    } else {
      EXPECT_EQ(marked, -1) << c.path;
    }
  }
  // Elsewhere a pane entry changes nothing.
  frm_->SetViewMode(kModeMinute);
  Item("mImagePopupMenu", "常用指标/MACD").Click();
  EXPECT_EQ(Kline().Chart(Kline().ActiveIndex()).PaneType(), 0);
  // A type whose pane is not installed shows the box and keeps the pane.
  frm_->SetViewMode(kModeKline);
  DialogScript script;
  script.AnswerBox(kIdOk);
  Item("mImagePopupMenu", "资金流向(试用)/BST(总资金流向指标)").Click();
  ASSERT_EQ(script.Log().size(), 1u);
  EXPECT_EQ(script.Log()[0].text, "该功能暂未提供：BST(总资金流向指标)");
  EXPECT_EQ(Kline().Chart(Kline().ActiveIndex()).PaneType(), 0);
}

TEST(MainCommandsPeriodTest, TheNextPeriodCycleAndTheResultWindowsPeriod) {
  const int want[] = {kPeriodWeek, kPeriodMonth, kPeriodQuarter, kPeriodYear,   kPeriodCustom,
                      kPeriodMin1, kPeriodMin5,  kPeriodMin10,   kPeriodMin15,  kPeriodMin30,
                      kPeriodMin60, kPeriodMin80, kPeriodMin90,  kPeriodMin120, kPeriodDay};
  int p = kPeriodDay;
  for (int w : want) {
    p = NextPeriodInCycle(p);
    EXPECT_EQ(p, w);
  }
  EXPECT_EQ(NextPeriodInCycle(15), -1);

  using S = TResultPeriodStep;
  struct Case {
    int period, days, current, current_days;
    S want;
  } cases[] = {
      {kPeriodWeek, 0, kPeriodDay, 10, {S::kPeriod, kPeriodWeek}},
      {kPeriodDay, 0, kPeriodDay, 10, {}},                      // equal: ignored
      {kPeriodCustom, 1, kPeriodDay, 10, {}},                   // one day: ignored
      {kPeriodCustom, 5, kPeriodDay, 5, {S::kCustom, 5}},       // not custom now
      {kPeriodCustom, 5, kPeriodCustom, 5, {}},                 // same count
      {kPeriodCustom, 7, kPeriodCustom, 5, {S::kCustom, 7}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ResultPeriodStep(c.period, c.days, c.current, c.current_days), c.want) << c.period << " " << c.days;
  }
  EXPECT_EQ(MinutePeriodCode(80), kPeriodMin80);
  EXPECT_EQ(MinutePeriodCode(1), kPeriodMin1);
  EXPECT_EQ(MinutePeriodCode(7), -1);
}

TEST_F(MainCommandsTest, PeriodEntriesSetThePeriodAndF8StepsIt) {
  struct Case {
    const char* path;
    uint8_t want;
    int days;
  } cases[] = {
      {"K线周期/80分钟", kPeriodMin80, 0},
      {"K线周期/周线", kPeriodWeek, 0},
      {"K线周期/自定义/7天", kPeriodCustom, 7},
      {"K线周期/自定义/自定义周期线", kPeriodCustom, 10},  // the configured count
      {"K线周期/季线", kPeriodQuarter, 0},
  };
  for (const Case& c : cases) {
    Item("mImagePopupMenu", c.path).Click();
    EXPECT_EQ(frm_->ChartPeriod(), c.want) << c.path;
    if (c.days != 0) {
      EXPECT_EQ(frm_->CustomDays(), c.days) << c.path;
    }
  }
  EXPECT_TRUE(frm_->NextChartPeriod());
  EXPECT_EQ(frm_->ChartPeriod(), kPeriodYear);
  // Not in a view of kind 0.
  frm_->SetViewMode(kModeMinute);
  EXPECT_FALSE(frm_->NextChartPeriod());
  EXPECT_EQ(frm_->ChartPeriod(), kPeriodYear);
}

TEST_F(MainCommandsTest, DrawingToolsSetTheCursorAndClearingLeavesNone) {
  Item("mImagePopupMenu", "画线工具/平行线").Click();
  EXPECT_EQ(frm_->DrawTool(), 2);
  EXPECT_EQ(Kline().DrawTool(), 2);
  EXPECT_EQ(screen_.Cursor(), kCrCross);
  Item("mImagePopupMenu", "画线工具/黄金分割线").Click();
  EXPECT_EQ(Kline().DrawTool(), 4);
  Item("mImagePopupMenu", "画线工具/清除画线").Click();
  EXPECT_EQ(frm_->DrawTool(), 0);
  EXPECT_EQ(Kline().DrawTool(), 0);
  EXPECT_EQ(screen_.Cursor(), kCrDefault);
}

// The wheel over the shown chart, as the user turns it: a notch towards the
// user is the next stock, away the one before; a notch less than 150 ms
// after the one before is dropped; over a list no chart steps. (The list
// road from 全部股票 is MainChartStepTest's.)
TEST_F(MainCommandsTest, WheelStepsCloserThan150MsMoveOnce) {
  for (const char* code : {"600000", "600001", "600002"}) {
    if (GetStockManager().FindStockByCode(code) == nullptr) (void)GetStockManager().AddOrUpdate(code, code, 0);
  }
  frm_->Show();
  frm_->ShowStockChart("600001");
  loop_.PumpUntilIdle();
  ASSERT_EQ(frm_->ViewMode(), kModeKline);
  auto wheel = [&](int delta) {
    const TControl& panel = frm_->CurrentView()->DisplayPanel();
    const TPoint p = panel.ClientToScreen({panel.Width() / 2, panel.Height() / 3});
    (void)screen_.MouseWheel(p.x, p.y, delta);
    loop_.PumpUntilIdle();
    return frm_->CurrentView()->StockCode();
  };
  const TStockManager& stocks = GetStockManager();
  auto neighbour = [&](const std::string& code, int step) {
    const auto& all = stocks.Stocks();
    for (size_t i = 0; i < all.size(); ++i) {
      const size_t j = i + static_cast<size_t>(step);
      if (all[i]->CodeText() == code && j < all.size()) return all[j]->CodeText();
    }
    return std::string();
  };
  const std::string next = neighbour("600001", 1);
  ASSERT_FALSE(next.empty());
  EXPECT_EQ(wheel(-120), next);
  clock_.Advance(100);
  EXPECT_EQ(wheel(-120), next);  // 100 ms after: dropped
  clock_.Advance(50);            // 150 ms after the first
  EXPECT_EQ(wheel(120), "600001");
  // Not over a list view.
  frm_->SetViewMode(kModeList);
  clock_.Advance(500);
  const std::string before = frm_->CurrentCode();
  (void)wheel(-120);
  EXPECT_EQ(frm_->CurrentCode(), before);
  EXPECT_EQ(frm_->ViewMode(), kModeList);
}

TEST_F(MainCommandsTest, TogglesWriteTheirKeys) {
  // Ex-rights: the action's check and [Setting] "FuQuan".
  const bool fuquan = Ini().ReadBool("Setting", "FuQuan", false);
  Item("mImagePopupMenu", "股票复权 ").Click();
  EXPECT_EQ(Ini().ReadBool("Setting", "FuQuan", fuquan), !fuquan);
  EXPECT_EQ(frm_->Actions().Find("ActionFuQuan")->Checked(), !fuquan);

  // Hint sound reaches the four views.
  const bool sound = StartupSettings().hint_sound;
  Item("mImagePopupMenu", "声音提示").Click();
  EXPECT_EQ(Ini().ReadBool("Setting", "HintSound", sound), !sound);
  for (TMainView v : {TMainView::kMinuteStock, TMainView::kMinuteIndex, TMainView::kKlineStock,
                      TMainView::kKlineIndex}) {
    EXPECT_EQ(frm_->View(v)->SoundPrompts(), !sound) << MainViewName(v);
  }

  // Chart count: stored as the count minus one.
  frm_->SetChartCount(3);
  EXPECT_EQ(Ini().ReadInteger("Setting", "ViewType", 0), 2);
  EXPECT_EQ(Kline().PaneCount(), 3);

  // A signal-hint flag: the global block and [DYWQ_XX].
  const bool info = GlobalIndicatorParams().DywqShowFlags[2];
  Item("mImagePopupMenu", "碧波通宝显示设置/信息显示").Click();
  EXPECT_EQ(GlobalIndicatorParams().DywqShowFlags[2], !info);
  EXPECT_EQ(Ini().ReadBool("DYWQ_XX", "ZBWB", info), !info);

  // The index overlay acts in view mode 6 only.
  const bool djdp = GetSysConfig().GetQT().GetDJDP();
  frm_->MinutePopup().Items().Find("叠加大盘")->SetChecked(djdp);
  frm_->MinutePopup().Items().Find("叠加大盘")->Click();
  EXPECT_EQ(GetSysConfig().GetQT().GetDJDP(), djdp);
  frm_->SetViewMode(kModeMinute);
  frm_->MinutePopup().Items().Find("叠加大盘")->Click();
  EXPECT_EQ(GetSysConfig().GetQT().GetDJDP(), !djdp);
  // The day count of the minute chart, in view mode 6.
  frm_->MinutePopup().Items().FindPath("多日分时/最近3日")->Click();
  EXPECT_EQ(GetSysConfig().GetDRFS().GetDays(), 3);
  EXPECT_EQ(frm_->ViewMode(), kModeMinute);
}

TEST_F(MainCommandsTest, AnalysisStateBackAndTheF5Switch) {
  struct Case {
    int mode, state, want;
  } cases[] = {
      {kModeKline, 1, kModeMinute}, {kModeMinute, 0, kModeKline}, {kModeList, 1, kModeList},
      {kMode6XRanking, 0, kMode6XRanking},
  };
  for (const Case& c : cases) {
    frm_->SetViewMode(c.mode);
    frm_->SetAnalysisState(c.state);
    EXPECT_EQ(frm_->ViewMode(), c.want) << c.mode;
    EXPECT_EQ(frm_->RealTimeState(), c.state);
  }
  frm_->SetAnalysisState(0);
  frm_->SetViewMode(kModeKline);
  Item("mImagePopupMenu", "分时视图").Click();
  EXPECT_EQ(frm_->ViewMode(), kModeMinute);
  Item("mImagePopupMenu", "分时视图").Click();
  EXPECT_EQ(frm_->ViewMode(), kModeKline);
  frm_->SetCodeBoxText("600");
  Item("mImagePopupMenu", "返回").Click();
  EXPECT_EQ(frm_->ViewMode(), frm_->LastListMode());
  EXPECT_EQ(frm_->CodeBoxText(), "");
  // 详细数据 and the day-data list's 图形.
  frm_->ShowStockChart("600000");
  Item("mImagePopupMenu", "详细数据").Click();
  EXPECT_EQ(frm_->ViewMode(), kModeDayData);
  Item("PopupMenu2", "图形").Click();
  EXPECT_EQ(frm_->ViewMode(), kModeKline);
}

class FakeMarkingFrm : public TSelectStockConditionFrm {
 public:
  explicit FakeMarkingFrm(bool ok) : ok_(ok) {}
  bool ShowModal() override { return ok_; }
  TMarkingConditions Conditions() const override {
    TMarkingConditions c;
    c.MaxWMS = 90;
    c.MinWMS = 5;
    c.MaxRSI = 80;
    c.MinRSI = 20;
    c.RsiDays = 12;
    c.WmsDays = 14;
    c.DeviationRSI[4] = 3;
    c.DeviationWMS[0] = 2;
    c.MinRSIChecked = true;
    c.AndRelation = true;
    return c;
  }

 private:
  bool ok_;
};

TEST_F(MainCommandsTest, MarkingConditionsGoIntoTheBlocksAndTheirKeysOnOkOnly) {
  for (bool ok : {false, true}) {
    TSearchServices services;
    services.MakeSelectStockConditionFrm = [ok] { return std::make_unique<FakeMarkingFrm>(ok); };
    SetSearchServices(services);
    frm_->SetMarkingConditions();
    EXPECT_EQ(Ini().ReadInteger("StockParamCondition", "MaxWMS", -1), ok ? 90 : -1);
  }
  SetSearchServices({});
  EXPECT_EQ(GlobalSignalParams().MinRSI, 20);
  EXPECT_EQ(GlobalSignalParams().ConditionRelation, 1);
  EXPECT_EQ(GlobalIndicatorParams().WmsDays, 14);
  struct Key {
    const char* section;
    const char* key;
    int want;
  } keys[] = {
      {"RSI", "Day1", 12},
      {"PARAM", "WMS", 14},
      {"StockParamCondition", "MinWMS", 5},
      {"StockParamCondition", "MaxRSI", 80},
      {"StockParamCondition", "MinRSIChecked", 1},
      {"StockParamCondition", "MaxRSIChecked", 0},
      {"StockParamCondition", "DeviationRSI5", 3},
      {"StockParamCondition", "DeviationWMS1", 2},
      {"StockParamCondition", "ConditionRelation", 1},
  };
  for (const Key& k : keys) EXPECT_EQ(Ini().ReadInteger(k.section, k.key, -1), k.want) << k.key;
}

}  // namespace
}  // namespace qa::app
