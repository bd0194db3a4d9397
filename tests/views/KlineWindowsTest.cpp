// The small windows of the K-line views: the bar-detail window (time text,
// placement, values, closing), the custom-days dialog and the
// history-minute window (today, a request, the reply message, space).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "chart/StockImage.h"
#include "core/FyStats.h"
#include "core/Stock.h"
#include "core/StockManager.h"
#include "core/SignalList.h"
#include "core/files/DataPaths.h"
#include "core/files/FeatureFiles.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/ViewSections.h"
#include "platform/Clock.h"
#include "platform/Conventions.h"
#include "platform/Loop.h"
#include "platform/gfx/Application.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Edits.h"
#include "platform/gfx/Form.h"
#include "platform/gfx/Screen.h"
#include "platform/gfx/StdControls.h"
#include "quote/DataManager.h"
#include "quote/GlobalAccessors.h"
#include "quote/HqData.h"
#include "quote/IntradayHelpers.h"
#include "quote/QuoteStores.h"
#include "quote/RealTimeData.h"
#include "tests/support/TempDir.h"
#include "views/BarDetailFrm.h"
#include "views/CustomDaysFrm.h"
#include "views/HistoryMinuteFrm.h"
#include "views/ImageView.h"
#include "views/NavBarHost.h"

namespace qa {
namespace {

constexpr const char* kTitle = "澜岳丰盈大趋势炒股软件 V1.0 2026 ";

// Builds one bar whose prices are in thousandths, so 10300 reads as 10.30. With a previous close
// of 10000 the percentages come out round: the open is 1.00% up, the close 3.00% up, and high
// minus low is 700, or 7.00%. The window tests below expect these figures, so a changed price
// changes their texts too.
RDataRecord_STK_DAY Bar(int32_t code, int32_t key, int32_t date, int32_t time) {
  RDataRecord_STK_DAY b{};
  b.code = code;
  b.key_date = key;
  b.date = date;
  b.time = time;
  b.base.prev_close = 10000;
  b.base.open = 10100;
  b.base.high = 10500;
  b.base.low = 9800;
  b.base.close = 10300;
  b.base.volume = 12345;
  b.base.amount = 1234567;
  return b;
}

TEST(BarDetailTest, TimeTextOfMinuteAndDayBars) {
  const RDataRecord_STK_DAY minute = Bar(600000, 1021000, 20240102, 103000);
  const RDataRecord_STK_DAY day = Bar(600000, 20240102, 20240102, 150000);
  // The text comes from the record's date and time, not from the key: the key ends in 1000 while
  // the expected minute is 1030.
  EXPECT_EQ(BarTimeText(&minute, 1021000), "20240102/1030");
  EXPECT_EQ(BarTimeText(&day, 20240102), "20240102");
  // A minute bar that is not the cursor's key shows the given date only.
  EXPECT_EQ(BarTimeText(&minute, 1021001), "01021001");
  // With no bar at all the given date is still printed, so the caller may pass null.
  EXPECT_EQ(BarTimeText(nullptr, 20240105), "20240105");
}

// The window is 100 x 200, so its centre lies at left + 50, top + 100. A saved left of 950 puts
// the centre at 1000, exactly on the edge, and is kept; 951 gives 1001 and is refused. The bottom
// works alike: 601 + 100 = 701 is past 700. The pair -1, -1 has to be told apart as unsaved, since
// its centre (49, 99) would pass the test.
TEST(BarDetailTest, PlacementKeepsTheCentreInsideTheWorkArea) {
  const TRect work{0, 0, 1000, 700};
  const TRect owner{100, 50, 900, 650};
  struct Case {
    const char* name;
    int left, top;
    TPoint want;
  };
  // The fallback is 30 right of the owner's left edge, with the window's bottom 100 above the
  // owner's bottom: 100 + 30 = 130 and 650 - 200 - 100 = 350.
  const TPoint beside{130, 650 - 200 - 100};
  const std::vector<Case> cases = {
      {"saved inside", 200, 100, {200, 100}},
      {"centre on the right edge", 950, 100, {950, 100}},
      {"centre past the right edge", 951, 100, beside},
      {"centre past the bottom", 200, 601, beside},
      {"never saved", -1, -1, beside},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PlaceBarDetail(c.left, c.top, 100, 200, work, owner), c.want);
  }
}

// Fixture with one stock, a shown main form and a clock at 10:00 on 20240105. The forms, stocks,
// configs and quote stores are global and outlive a test, so the destructor frees them; its body
// runs before the members go, while the temp folder, loop and screen still exist.
class WindowsTest : public ::testing::Test {
 protected:
  WindowsTest() {
    FreeGlobalConfigs();  // the settings of this test's program folder
    clock.SetMarketNow(*conv::YmdToDate(20240105) + 10.0 / 24);
    app.SetTitle(kTitle);
    owner.SetBounds(0, 0, 1000, 700);
    owner.Show();
    screen.SetMainForm(&owner);
    TStock* s = GetStockManager().AddStockByCode(600000, "浦发银行", 1);
    for (int i = 0; i < 200; ++i) {
      // Dates of 28 days a month keep every value a real date and in rising order: i = 27 gives
      // 20230128, i = 28 gives 20230201, and the last, i = 199, gives 20230804.
      const int32_t ymd = 20230101 + (i / 28) * 100 + i % 28;
      const RDataRecord_STK_DAY b = Bar(600000, ymd, ymd, 0);
      s->DayList().push_back(std::make_unique<RDataRecord_STK_DAY>(b));
    }
    // The quote date matches the fake clock's day, which the history tests rely on when they treat
    // 20240105 as today.
    GetRealTimeData().SetDate(20240105);
  }
  ~WindowsTest() override {
    SetBarDetailWindow(nullptr);
    FreeFrmHQMX();
    FreeFrmLSFS();
    GetStockManager().ClearStocks();
    FreeGlobalConfigs();
    FreeDataManager();
    FreeQuoteStores();
  }

  // The order of these members matters: the scoped clock needs the clock, the application needs
  // the screen and loop, and the form needs the screen. Destruction runs the other way round.
  test::TempDir dir{true};
  FakeClock clock;
  ScopedClock scoped{clock};
  MessageLoop loop;
  TScreen screen{1024, 768};
  TApplication app{&screen, &loop};
  TForm owner{&screen};
};

TEST_F(WindowsTest, BarDetailFillsShowsAndClosingHidesTheViewCursor) {
  auto view = CreateView<TImageDisplayView>(&owner, 3);
  view->SetVisible(true);
  view->SetStockCode("600000");
  // Work queued by the code change has to finish first, so that the End key finds bars to put the
  // cursor on.
  loop.PumpUntilIdle();
  view->KeyDown(kVkEnd, 0);
  ASSERT_TRUE(view->Chart(0).HasCursor());

  TFrmHQMX& f = FrmHQMX();
  const RDataRecord_STK_DAY bar = Bar(600000, 20240102, 20240102, 0);
  // The stock's own days end at 20230804, so the values shown here can only come from the record
  // passed in.
  f.ShowBarDetail(&owner, view.get(), &bar, 20240102);
  EXPECT_TRUE(f.Visible());
  EXPECT_EQ(f.Caption(), "浦发银行");
  EXPECT_EQ(f.Value(HqmxRow::kTime).Caption(), "20240102");
  EXPECT_EQ(f.Value(HqmxRow::kOpen).Caption(), "10.10(1.00%)");
  EXPECT_EQ(f.Value(HqmxRow::kClose).Caption(), "10.30");
  // Change against the previous close: 10300 - 10000 = 300, shown as 0.30, and 300 / 10000 =
  // 3.00%. The row after it divides the range by the same base: 10500 - 9800 = 700.
  EXPECT_EQ(f.Value(HqmxRow::kZhangFu).Caption(), "0.30(3.00%)");
  EXPECT_EQ(f.Value(HqmxRow::kZhenFu).Caption(), "0.70(7.00%)");
  EXPECT_EQ(f.Value(HqmxRow::kYTS).Caption(), "");
  // Beside the owner: no position was saved.
  EXPECT_EQ(f.Left(), 30);
  EXPECT_EQ(f.Top(), 700 - f.Height() - 100);

  // Without a bar, with a 方圆 record of the date: the counts only.
  TFyStatRecord fy{};
  fy.date = 20240103;
  fy.circle_total = 7;
  fy.square_total = 3;
  DefaultFyStatistic().Merge(fy, false);
  EXPECT_TRUE(f.Fill(nullptr, 20240103));
  EXPECT_EQ(f.Value(HqmxRow::kOpen).Caption(), "");
  EXPECT_EQ(f.Value(HqmxRow::kYTS).Caption(), "7");
  EXPECT_EQ(f.Value(HqmxRow::kFTS).Caption(), "3");
  EXPECT_EQ(f.Caption(), "行情明细");
  // The statistic is global and the fixture does not clear it, so the record must go here.
  DefaultFyStatistic().Clear();
  // Nothing to show hides the window.
  f.ShowBarDetail(&owner, view.get(), nullptr, 20240104);
  EXPECT_FALSE(f.Visible());

  // Shown again because closing is tested from a visible window. Close has three effects checked
  // below: the chart's cursor goes, the view is let go, and the position is stored in the
  // settings.
  f.ShowBarDetail(&owner, view.get(), &bar, 20240102);
  f.SetBounds(222, 111, f.Width(), f.Height());
  f.Close();
  EXPECT_FALSE(view->Chart(0).HasCursor());
  EXPECT_EQ(f.View(), nullptr);
  EXPECT_EQ(GetSysConfig().GetHQMX().GetLeft(), 222);
  EXPECT_EQ(GetSysConfig().GetHQMX().GetTop(), 111);
}

// A desktop gives the bar-detail window the focus when it appears; the keys
// that then reach it go on to the chart's form, which takes the focus back.
TEST_F(WindowsTest, KeysReachingTheBarDetailWindowStillMoveTheChartCursor) {
  RegisterBarDetailWindow();
  auto view = CreateView<TImageDisplayView>(&owner, 3);
  view->SetVisible(true);
  view->SetStockCode("600000");
  loop.PumpUntilIdle();
  // Key preview lets the form's handler see a key before the focused control. Setting the key to 0
  // marks it as used, so nothing else acts on it.
  owner.SetKeyPreview(true);
  owner.SetOnKeyDown([&](TControl&, uint16_t& key, TShiftState shift) {
    view->KeyDown(key, shift);
    key = 0;
  });
  // The first Left only brings up the cursor, on the last visible column; that is why End returns
  // to the same column further down.
  screen.KeyDown(kVkLeft);
  TFrmHQMX* f = FrmHQMXIfMade();
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(f->Visible());
  ASSERT_TRUE(view->Chart(0).HasCursor());
  const int last = view->Chart(0).CursorColumn();
  // An ASSERT in this lambda leaves only the lambda, not the test.
  auto press_in_detail_window = [&](uint16_t key) {
    f->Show();  // the desktop's focus
    ASSERT_EQ(screen.ActiveForm(), f);
    screen.KeyDown(key);
    EXPECT_EQ(screen.ActiveForm(), &owner);
  };
  press_in_detail_window(kVkLeft);
  EXPECT_EQ(view->Chart(0).CursorColumn(), last - 1);
  press_in_detail_window(kVkHome);
  EXPECT_EQ(view->Chart(0).CursorColumn(), 0);
  press_in_detail_window(kVkEnd);
  EXPECT_EQ(view->Chart(0).CursorColumn(), last);
  const int32_t shown = view->Chart(0).VisibleCount();
  press_in_detail_window(kVkUp);
  const int32_t fewer = view->Chart(0).VisibleCount();
  EXPECT_LT(fewer, shown);
  press_in_detail_window(kVkDown);
  EXPECT_GT(view->Chart(0).VisibleCount(), fewer);
}

TEST_F(WindowsTest, CustomDaysDialogRejectsOutOfRangeEntries) {
  DialogScript script;
  bool stayed_open = true;
  // The answers are queued before the dialog opens, because the call that shows it returns only
  // once it has closed.
  script.AnswerForm([&](TCustomForm& form) {
    auto& d = dynamic_cast<TCustomDaysFrm&>(form);
    EXPECT_EQ(d.yCustomDays().Text(), "16");
    // One below the range, one above it, and a text that is no number.
    for (const char* bad : {"1", "100", "x"}) {
      d.yCustomDays().SetText(bad);
      d.OkClicked();
      // Gathered over all the entries, so one that closed the dialog early is not hidden by a
      // later one.
      stayed_open = stayed_open && d.ModalResult() == kMrNone;
    }
    d.yCustomDays().SetText("15");
    d.OkClicked();
  });
  // One answer for each rejected entry; the valid 15 raises no box.
  for (int i = 0; i < 3; ++i) script.AnswerBox(kIdOk);
  RegisterCustomDaysDialog();
  // Works both ways: 16 fills the edit, and the accepted value comes back.
  int days = 16;
  ASSERT_TRUE(AskCustomDays());
  EXPECT_TRUE(AskCustomDays()(days));
  EXPECT_EQ(days, 15);
  EXPECT_TRUE(stayed_open);
  int boxes = 0;
  for (const DialogScript::Entry& e : script.Log()) {
    if (e.kind != "box") continue;
    ++boxes;
    EXPECT_EQ(e.text, "自定义周期必须在2-99天之间。");
    EXPECT_EQ(e.caption, kTitle);
  }
  EXPECT_EQ(boxes, 3);
  EXPECT_EQ(script.Unscripted(), 0);
  // The hook is global and the fixture does not reset it.
  SetAskCustomDays({});
}

// Logs each request and never answers, so a test decides itself when a reply arrives. Being always
// connected, it lets requests go out at once.
class FakeHistoryService final : public IHistoryDayService {
 public:
  bool Connected() override { return true; }
  void RequestDayTicks(HWND, int32_t code, int32_t date) override { log.push_back("ticks " + Key(code, date)); }
  void RequestDaySignals(HWND, int32_t code, int32_t date) override { log.push_back("signals " + Key(code, date)); }
  void RequestDayHighLow(HWND, int32_t code, int32_t date) override { log.push_back("highlow " + Key(code, date)); }
  static std::string Key(int32_t code, int32_t date) { return std::to_string(code) + " " + std::to_string(date); }
  std::vector<std::string> log;
};

TEST_F(WindowsTest, HistoryWindowAsksForAPastDayAndReportsAnEmptyAnswer) {
  FakeHistoryService service;
  TFrmLSFS& f = FrmLSFS();
  f.SetService(&service);

  // Today: the tick store, no request.
  f.ShowHistoryDay(Bar(600000, 20240105, 20240105, 0));
  EXPECT_TRUE(service.log.empty());
  EXPECT_EQ(f.StatusText(), "");
  EXPECT_EQ(f.Caption(), "600000(浦发银行) 20240105");

  // A past day the cache lacks: three requests and the status.
  f.ShowHistoryDay(Bar(600000, 20240102, 20240102, 0));
  EXPECT_EQ(service.log, (std::vector<std::string>{"ticks 600000 20240102", "signals 600000 20240102",
                                                   "highlow 600000 20240102"}));
  EXPECT_EQ(f.StatusText(), "正在请求20240102数据");

  // Shown modally: the empty answer arrives as 1708, then space closes.
  DialogScript script;
  std::string status, caption;
  script.AnswerForm([&](TCustomForm& form) {
    // The reply carries the code and the date. It is only queued here, so the loop must be pumped
    // before the status is read.
    PostMessage(f.Day().ReplyWindow(), kMsgHistoryTicks, 600000, 20240102);
    loop.PumpUntilIdle();
    status = f.StatusText();
    caption = form.Caption();
    EXPECT_TRUE(screen.KeyDown(kVkSpace));
  });
  EXPECT_EQ(f.ShowDay(), kMrCancel);
  EXPECT_EQ(status, "20240102无历史数据");
  EXPECT_EQ(caption, "600000(浦发银行) 20240102无数据");
  EXPECT_FALSE(f.Visible());
  EXPECT_EQ(script.Unscripted(), 0);

  // A code no stock has: the plain caption.
  f.ShowHistoryDay(Bar(600999, 20240102, 20240102, 0));
  EXPECT_EQ(f.Caption(), "历史分时图");
  // Replies to a hidden window change nothing.
  f.Day().HandleReply(kMsgHistoryTicks, false);
  // The unknown code still sent its request, and this status would have turned into the no-data
  // text had the reply been taken.
  EXPECT_EQ(f.StatusText(), "正在请求20240102数据");
}

TEST_F(WindowsTest, HistoryWindowMarksTheHighLowPointsOfACachedDay) {
  FakeHistoryService service;
  TFrmLSFS& f = FrmLSFS();
  f.SetService(&service);
  // The source is global, so it is kept here and put back at the end.
  const TTickHistorySource before = TickHistorySource();
  std::vector<int32_t> cached_dates{20240102};
  // The first function says whether a day is cached, the second loads it. The loader reports
  // success without filling in ticks, which is enough for the window to skip its requests.
  SetTickHistorySource({[&](int32_t code, int32_t date) {
                          return code == 600000 &&
                                 std::find(cached_dates.begin(), cached_dates.end(), date) != cached_dates.end();
                        },
                        [](int32_t, int32_t, TStockHqData&) { return true; }});
  // The high/low reply of that day wrote its points to the day's file.
  std::vector<RDataRecords_DYWQ_ZB_C> points(2);
  for (size_t i = 0; i < points.size(); ++i) {
    // The times are 93500 and 93600, one minute apart, so the second point can be told from the
    // first.
    points[i] = RDataRecords_DYWQ_ZB_C{static_cast<uint8_t>(i), 7, 600000, 0, 0, 20240102, 93500 + 100 * static_cast<int32_t>(i)};
  }
  ASSERT_TRUE(WriteDywqZbCFile(GetGddFileName(600000, 20240102), points, true));

  f.ShowHistoryDay(Bar(600000, 20240102, 20240102, 0));
  EXPECT_TRUE(service.log.empty());  // cached: nothing asked
  ASSERT_EQ(f.Day().DayPoints().Count(), 2);
  // EXPECT_EQ takes its arguments by reference, and a packed field cannot be bound to one.
  const int32_t second_time = f.Day().DayPoints().Items(1)->time;  // packed record: copied out
  EXPECT_EQ(second_time, 93600);
  EXPECT_TRUE(f.Day().View().ShowsData());

  // Loading the same day again merges, it does not add the points twice.
  f.Day().LoadDay();
  EXPECT_EQ(f.Day().DayPoints().Count(), 2);

  // A day neither cached nor today clears what was shown.
  f.ShowHistoryDay(Bar(600000, 20240103, 20240103, 0));
  EXPECT_EQ(f.Day().DayPoints().Count(), 0);
  EXPECT_FALSE(f.Day().View().ShowsData());
  SetTickHistorySource(before);
}

}  // namespace
}  // namespace qa
