// The chart views as a user drives them from a list, through the main
// window's own keys, wheel and clicks: Page Down and Page Up in the K-line
// and the minute chart step along the list (the view's step event reaches
// the window), the wheel does the same at most once per 150 ms (fake
// clock), and the pane's parameter icon and the volume pane's switch button
// are drawn and answer a click (the parameter dialog on the pane's page,
// the volume menu under the button acting on that pane).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/Globals.h"
#include "app/MainFrm.h"
#include "app/MainViews.h"
#include "app/ParamSetupFrm.h"
#include "app/Startup.h"
#include "chart/ChartItems.h"
#include "chart/StockImage.h"
#include "core/StockManager.h"
#include "platform/Clock.h"
#include "platform/Conventions.h"
#include "platform/Loop.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Event.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Menus.h"
#include "platform/gfx/Screen.h"
#include "quote/DataManager.h"
#include "quote/GlobalAccessors.h"
#include "quote/QuoteStores.h"
#include "quote/ReplyHooks.h"
#include "quote/ServerInfoList.h"
#include "tests/support/SyntheticMarket.h"
#include "tests/support/TempDir.h"
#include "views/BaseView.h"
#include "views/ImageView.h"
#include "views/MinuteView.h"
#include "views/StockGraph.h"
#include "views/StockGrid.h"
#include "views/StockGridView.h"

namespace qa::app {
namespace {

class MainChartStepTest : public ::testing::Test {
 protected:
  MainChartStepTest() {
    dir_.Write("QaStock.ini", "[Server]\nAutoConnect=0\n");
    // The disclaimer read (a shown window opens it on the tool bars' first
    // pointer check, as the program's start-up settings say).
    MutableStartupSettings().display_license = false;
    EXPECT_FALSE(market_.WriteStockCodeFile(dir_.path()).empty());
    EXPECT_GT(market_.WriteDayHistory(dir_.path()), 0);
    StartUp();
    RegisterBuiltInMainViews();
    frm_ = std::make_unique<TMainFrm>(&screen_, nullptr, &servers_);
    frm_->SetBounds(0, 0, 1200, 760);
    frm_->Show();
    loop_.PumpUntilIdle();
    script_.SetOnUnscripted([](const std::string& what) { ADD_FAILURE() << "unscripted " << what; });
  }
  ~MainChartStepTest() override {
    frm_.reset();
    MutableStartupSettings().display_license = true;
    for (int i = 0; i < kMainViewCount; ++i) RegisterMainViewFactory(static_cast<TMainView>(i), nullptr);
    ShutDown();
    FreeDataManager();
    FreeQuoteStores();
    GetStockManager().ClearStocks();
  }

  void RunMenu(const std::string& path) {
    TMenuItem* item = frm_->Menu().Items().FindPath(path);
    ASSERT_NE(item, nullptr) << path;
    item->Click();
    loop_.PumpUntilIdle();
  }
  // As a keyboard sends it: Enter also as its character.
  void Key(uint16_t key) {
    (void)screen_.KeyDown(key);
    if (key == kVkReturn) (void)screen_.KeyPress(13);
    (void)screen_.KeyUp(key);
    loop_.PumpUntilIdle();
  }
  // 全部股票, then its first three rows' codes.
  std::vector<std::string> ShowAllStocks() {
    RunMenu("股票类别/全部股票");
    auto* list = dynamic_cast<TStockGridView*>(frm_->CurrentView());
    EXPECT_NE(list, nullptr);
    std::vector<std::string> codes;
    if (list == nullptr) return codes;
    for (int row = 1; row <= 3 && row < list->GetRowCount(); ++row) codes.push_back(list->GetRowCode(row));
    EXPECT_EQ(codes.size(), 3u);
    return codes;
  }
  // The code the window's current view shows (the view, and a K-line
  // view's first chart, hold it too).
  std::string Shown() const {
    TBaseView* view = frm_->CurrentView();
    if (view == nullptr) return "no view";
    std::string code = view->StockCode();
    if (code != frm_->CurrentCode()) return "window " + frm_->CurrentCode() + " view " + code;
    if (auto* kline = dynamic_cast<TBaseImageView*>(view); kline != nullptr && kline->Chart(0).StockCode() != code) {
      return "chart " + kline->Chart(0).StockCode() + " view " + code;
    }
    return code;
  }
  // One wheel notch over the middle of the current view's display panel.
  void Wheel(int delta) {
    const TControl& panel = frm_->CurrentView()->DisplayPanel();
    const TPoint p = panel.ClientToScreen({panel.Width() / 2, panel.Height() / 3});
    (void)screen_.MouseMove(p.x, p.y);
    (void)screen_.MouseWheel(p.x, p.y, delta);
    loop_.PumpUntilIdle();
  }
  TBaseImageView& Kline() const { return *dynamic_cast<TBaseImageView*>(frm_->View(TMainView::kKlineStock)); }
  const TBitmap& Surface() {
    screen_.UpdateAll();
    frm_->UpdateSurface();
    return frm_->Surface();
  }

  test::TempDir dir_{true};
  const test::SyntheticMarket market_{12};
  FakeClock clock_{*conv::YmdToDate(20240628) + 10.0 / 24};
  ScopedClock scoped_{clock_};
  MessageLoop loop_;
  TScreen screen_{1280, 800};
  DialogScript script_;
  TServerInfoList servers_;
  std::unique_ptr<TMainFrm> frm_;
};

// From 全部股票: Enter shows the first stock; Page Down, Page Down, Page Up
// show the second, third and second; F5 and the same keys in the other
// chart view.
TEST_F(MainChartStepTest, PageKeysStepAlongTheListInTheKlineAndTheMinuteChart) {
  const std::vector<std::string> rows = ShowAllStocks();
  ASSERT_EQ(rows.size(), 3u);
  Key(kVkReturn);
  ASSERT_EQ(frm_->ViewMode(), kModeKline);
  EXPECT_EQ(Shown(), rows[0]);
  struct Step {
    uint16_t key;
    int row;
  };
  const Step steps[] = {{kVkNext, 1}, {kVkNext, 2}, {kVkPrior, 1}};
  for (const Step& s : steps) {
    Key(s.key);
    EXPECT_EQ(frm_->ViewMode(), kModeKline);
    EXPECT_EQ(Shown(), rows[static_cast<size_t>(s.row)]) << "key " << s.key;
  }
  Key(kVkF1 + 4);  // F5
  ASSERT_EQ(frm_->ViewMode(), kModeMinute);
  EXPECT_EQ(Shown(), rows[1]);
  const Step minute_steps[] = {{kVkPrior, 0}, {kVkNext, 1}, {kVkNext, 2}, {kVkPrior, 1}};
  for (const Step& s : minute_steps) {
    Key(s.key);
    EXPECT_EQ(frm_->ViewMode(), kModeMinute);
    EXPECT_EQ(Shown(), rows[static_cast<size_t>(s.row)]) << "key " << s.key;
  }
}

// A notch towards the user is Page Down, away Page Up; a notch less than
// 150 ms after the one before is dropped. Over a list the wheel scrolls the
// list and steps no chart.
TEST_F(MainChartStepTest, WheelStepsAlongTheListAtMostOncePer150Ms) {
  const std::vector<std::string> rows = ShowAllStocks();
  ASSERT_EQ(rows.size(), 3u);
  Key(kVkReturn);
  ASSERT_EQ(Shown(), rows[0]);
  Wheel(-120);
  EXPECT_EQ(Shown(), rows[1]);
  clock_.Advance(100);
  Wheel(-120);  // 100 ms after: dropped
  EXPECT_EQ(Shown(), rows[1]);
  clock_.Advance(50);  // 150 ms after the first
  Wheel(-120);
  EXPECT_EQ(Shown(), rows[2]);
  clock_.Advance(150);
  Wheel(120);
  EXPECT_EQ(Shown(), rows[1]);

  // The minute chart takes the wheel the same way.
  Key(kVkF1 + 4);  // F5
  ASSERT_EQ(frm_->ViewMode(), kModeMinute);
  clock_.Advance(150);
  Wheel(-120);
  EXPECT_EQ(Shown(), rows[2]);
  clock_.Advance(149);
  Wheel(120);
  EXPECT_EQ(Shown(), rows[2]);
  clock_.Advance(1);
  Wheel(120);
  EXPECT_EQ(Shown(), rows[1]);

  // Over the list no chart steps.
  RunMenu("股票类别/全部股票");
  ASSERT_EQ(frm_->ViewMode(), kModeList);
  const std::string before = frm_->CurrentCode();
  clock_.Advance(500);
  Wheel(-120);
  EXPECT_EQ(frm_->CurrentCode(), before);
  EXPECT_EQ(frm_->ViewMode(), kModeList);
}

// The K-line panes draw the parameter icon; a click on a lower pane's icon
// opens the parameter dialog on that pane's page. The volume pane draws its
// switch button; a click pops up the volume menu under the button, and its
// entry 成交额 turns that pane (not the active one before) into the amount.
TEST_F(MainChartStepTest, ParameterIconAndVolumeSwitchAreDrawnAndAnswerAClick) {
  const std::vector<std::string> rows = ShowAllStocks();
  ASSERT_EQ(rows.size(), 3u);
  Key(kVkReturn);
  ASSERT_EQ(frm_->ViewMode(), kModeKline);
  TBaseImageView& kline = Kline();
  ASSERT_GE(kline.PaneCount(), 3);
  kline.SetActiveChart(0);
  const TBitmap& shown = Surface();

  // The icon of every shown pane, painted.
  for (int i = 0; i < kline.PaneCount(); ++i) {
    const TRect icon = kline.Chart(i).ParamIcon().Rect();
    EXPECT_FALSE(icon.IsEmpty()) << "pane " << i;
  }
  // The volume pane (VOL or the virtual volume of a new installation) and
  // its button, in the button's colour.
  int volume = -1;
  for (int i = 0; i < kline.PaneCount(); ++i) {
    if (!kline.Chart(i).SwitchButtonRect().IsEmpty()) volume = i;
  }
  ASSERT_GT(volume, 0) << "no pane drew the volume switch";
  TStockImage& pane = kline.Chart(volume);
  const TRect button = pane.SwitchButtonRect();
  const TPoint centre = pane.ClientToScreen({(button.left + button.right) / 2, (button.top + button.bottom) / 2});
  const TPoint in_form = frm_->ScreenToClient(centre);
  int button_pixels = 0;
  for (int dx = -20; dx <= 20; ++dx) {
    button_pixels += (shown.Pixel(in_form.x + dx, in_form.y - 5) & 0xFFFFFF) == TDrawItem_ZBQH::kButtonColor;
  }
  EXPECT_GT(button_pixels, 10) << "the switch button is not painted";

  // A click on the button: the volume menu under it.
  TPopupMenu* menu = frm_->ChartPopup("pmZBQH_KXT");
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(screen_.Click(centre.x, centre.y));
  loop_.PumpUntilIdle();
  ASSERT_GT(menu->WindowCount(), 0) << "the volume menu did not open";
  const TPoint under = pane.ClientToScreen({button.left, button.bottom});
  EXPECT_EQ(menu->Windows(0)->Left(), under.x);
  EXPECT_EQ(menu->Windows(0)->Top(), under.y);
  TMenuItem* amount = menu->Items().Find("成交额");
  ASSERT_NE(amount, nullptr);
  menu->CloseMenu();
  amount->Click();
  loop_.PumpUntilIdle();
  EXPECT_EQ(pane.PaneType(), 14);
  EXPECT_EQ(kline.Chart(0).PaneType(), 0) << "the candles stay";

  // A click on the last pane's icon: the dialog on that pane's page.
  const int last = kline.PaneCount() - 1;
  Surface();
  const TRect icon = kline.Chart(last).ParamIcon().Rect();
  ASSERT_FALSE(icon.IsEmpty());
  const TPoint at = kline.Chart(last).ClientToScreen({(icon.left + icon.right) / 2, (icon.top + icon.bottom) / 2});
  int page = -1;
  script_.AnswerForm([&](TCustomForm& f) {
    auto* dialog = dynamic_cast<TParamSetupFrm*>(&f);
    ASSERT_NE(dialog, nullptr) << f.Name();
    page = dialog->IndicatorId();
    f.SetModalResult(kMrCancel);
  });
  ASSERT_TRUE(screen_.Click(at.x, at.y));
  loop_.PumpUntilIdle();
  EXPECT_EQ(page, kline.Chart(last).PaneType());
  EXPECT_EQ(&kline.ActiveChart(), &kline.Chart(last));
  EXPECT_TRUE(frm_->Boxes().empty());
}

// 视图 › 多股同列-9图 over 全部股票: the codes of the nine charts count as
// shown (a reply merges their day data at once); a stock without a chart
// does not.
TEST_F(MainChartStepTest, NineChartViewKeepsTheCodesOfItsChartsShown) {
  RunMenu("股票类别/全部股票");
  auto* list = dynamic_cast<TStockGridView*>(frm_->CurrentView());
  ASSERT_NE(list, nullptr);
  ASSERT_GE(list->GetRowCount(), 11);
  std::vector<int32_t> codes;
  for (int row = 1; row <= 10; ++row) codes.push_back(std::stoi(list->GetRowCode(row)));
  RunMenu("视图/多股同列-9图");
  ASSERT_EQ(frm_->ViewMode(), kModeNineCharts);
  for (size_t i = 0; i < 9; ++i) EXPECT_TRUE(IsStockCodeShown(codes[i])) << codes[i];
  EXPECT_FALSE(IsStockCodeShown(codes[9])) << "the tenth stock has no chart";
}

}  // namespace
}  // namespace qa::app
