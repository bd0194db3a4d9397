// The view base: code-change debounce and the 30 s re-request on the fake
// clock, the stock-message request end to end (bytes, the window opened
// after the delivery, no second request while it is open), the hint box,
// the chart-style layout and the family table.
#include "views/BaseView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/RegionLevelSignals.h"
#include "platform/Clock.h"
#include "platform/Conventions.h"
#include "platform/Loop.h"
#include "platform/gfx/Form.h"
#include "platform/gfx/Screen.h"
#include "quote/DataManager.h"
#include "quote/DataProcessing.h"
#include "quote/GlobalAccessors.h"
#include "quote/MessageManage.h"
#include "quote/QuoteStores.h"
#include "quote/RealTimeData.h"
#include "quote/ReplyCaches.h"
#include "quote/Socket.h"
#include "quote/StockServiceThread.h"
#include "tests/support/InfoScript.h"
#include "tests/support/QuoteTestFixture.h"
#include "tests/support/WireBytes.h"
#include "views/StockGraph.h"
#include "views/TextListView.h"

namespace qa {
namespace {

// The views read the global colour block; free what that loads before exit.
class FreeGlobals : public ::testing::Environment {
 public:
  // GoogleTest runs this once, after the last test of the whole program, so views in other test
  // files can still read the block until then.
  void TearDown() override { FreeGlobalConfigs(); }
};
// Registered while statics are initialised, which is before the tests run. GoogleTest takes
// ownership of the environment and deletes it, so the pointer is kept only to give the call a
// place at namespace scope.
[[maybe_unused]] ::testing::Environment* const kFreeGlobals = ::testing::AddGlobalTestEnvironment(new FreeGlobals);

// A single-stock view that records its requests ("ms code").
class ProbeView : public TStockView_GP_SJ {
 public:
  explicit ProbeView(TWinControl* owner) : TStockView_GP_SJ(owner) {}
  // Sends nothing. Each entry holds the milliseconds since start and the code, so "0 600000" means
  // the request went out in the same tick as the change.
  void RequestData(int reply, const std::string& code) override {
    (void)reply;
    requests.push_back(std::to_string(TickCountMs() - start) + " " + code);
  }
  bool HasService() const override { return true; }
  bool ServiceConnected() const override { return connected; }
  using TStockView_GP_SJ::RefreshTick;
  std::vector<std::string> requests;
  // Read when the view is built. A test that wants times relative to a later moment sets it again.
  int64_t start = TickCountMs();
  bool connected = true;
};

class ViewClockTest : public ::testing::Test {
 protected:
  // Dates count in days, so 10.0 / 24 adds ten hours and the market clock stands at 10:00 on that
  // day.
  ViewClockTest() { clock.SetMarketNow(*conv::YmdToDate(20240102) + 10.0 / 24); }
  // The stores are shared by the whole process. Without this, records put by one test would still
  // be there for the next.
  ~ViewClockTest() override {
    FreeDataManager();
    FreeQuoteStores();
  }
  // The order of the members matters: scoped refers to clock and form points to screen, so each
  // must be built after, and destroyed before, what it uses.
  FakeClock clock;
  ScopedClock scoped{clock};
  MessageLoop loop;
  TScreen screen{800, 600};
  TForm form{&screen};
};

TEST_F(ViewClockTest, BurstOfCodesRequestsTheFirstAtOnceAndTheLastAfterIt) {
  ProbeView view(&form);
  view.SetVisible(true);
  // The codes are set at 0, 5, ... 45 ms and the clock ends at 50. The first goes out at once, and
  // the other nine come too close together to be sent.
  for (int i = 0; i < 10; ++i) {
    view.SetStockCode("60000" + std::to_string(i));
    loop.AdvanceClock(5);
  }
  ASSERT_EQ(view.requests.size(), 1u);
  EXPECT_EQ(view.requests[0], "0 600000");
  loop.AdvanceClock(100);
  ASSERT_EQ(view.requests.size(), 2u);
  const std::string& last = view.requests[1];
  // The time part of the entry. The last code was set at 9 * 5 = 45 ms, so its request must fall
  // 20 to 40 ms later, between 65 and 85; the eight codes between are dropped.
  const int at = std::stoi(last.substr(0, last.find(' ')));
  EXPECT_GE(at, 45 + 20);
  EXPECT_LE(at, 45 + 40);
  EXPECT_EQ(last.substr(last.find(' ') + 1), "600009");
  // With the last code sent nothing is pending, so the debounce timer is off while the refresh
  // timer goes on.
  EXPECT_FALSE(view.DebounceTimer().Enabled());
  EXPECT_TRUE(view.RefreshTimer().Enabled());

  // One change after a pause goes out at once.
  loop.AdvanceClock(1000);
  view.requests.clear();
  // Restarts the time base, so a request sent without delay reads "0 000001" again.
  view.start = TickCountMs();
  view.SetStockCode("000001");
  EXPECT_EQ(view.requests, std::vector<std::string>{"0 000001"});
}

// The market time is held at 10:00:00 while the fake clock moves, so how current a record is
// depends only on the time stored in it. The second half checks what turns the refresh timer off.
TEST_F(ViewClockTest, RefreshFollowsTheAfterHoursRecordAndStops) {
  TRealTimeData& rt = GetRealTimeData();
  TData_STK_FJXX& fjxx = *DataManager().GetData_STK_FJXX();
  rt.SetDate(20240102);
  rt.SetTime(100000);
  struct Case {
    const char* name;
    int record_time;  // -1: no record
    size_t requests;  // over eight 30 s periods
  };
  const std::vector<Case> cases = {
      {"current record", 100000, 0},
      {"stale record", 95000, 3},
      {"no record", -1, 1},
  };
  int32_t code = 600100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh code for each case (600101, 600102, 600103), because the record put for one case
    // stays in the store during the next.
    ++code;
    if (c.record_time >= 0) fjxx.Put({code, 20240102, c.record_time, 0, 1, 1});
    ProbeView view(&form);
    view.SetVisible(true);
    view.SetStockCode(std::to_string(code));
    // Drops the request made by the code change itself, so that only the timer's requests are
    // counted.
    view.requests.clear();
    std::vector<int64_t> at;
    for (int i = 0; i < 8; ++i) {
      loop.AdvanceClock(kStockRefreshMs);
      // Notes a time only when this period brought a new request. The check below then shows that
      // repeated requests come in consecutive periods, as the three for the stale record do.
      if (view.requests.size() > at.size()) at.push_back(TickCountMs() - view.start);
    }
    EXPECT_EQ(view.requests.size(), c.requests);
    for (size_t i = 1; i < at.size(); ++i) EXPECT_EQ(at[i] - at[i - 1], kStockRefreshMs);
    // Running out of requests does not stop the timer: it is still on after eight periods in all
    // three cases.
    EXPECT_TRUE(view.RefreshTimer().Enabled());
  }

  // The timer stops: past the close, hidden, disconnected, invalid code.
  struct Stop {
    const char* name;
    int time;
    bool visible;
    bool connected;
    std::string code;
  };
  // Each row breaks one condition and leaves the others good. 150001 is one second past the
  // 15:00:00 close.
  const std::vector<Stop> stops = {
      {"after the close", 150001, true, true, "600000"},
      {"hidden", 100000, false, true, "600000"},
      {"disconnected", 100000, true, false, "600000"},
      {"prefixed code", 100000, true, true, "hk00700"},
      {"no time yet", 0, true, true, "600000"},
  };
  for (const Stop& s : stops) {
    SCOPED_TRACE(s.name);
    rt.SetTime(s.time);
    ProbeView view(&form);
    view.SetVisible(true);
    view.SetStockCode(s.code);
    // Visibility and connection change only after the code is set with the view shown and
    // connected, so these cases test a view that loses its condition, not one that never had it.
    // One period later the timer must be off.
    view.SetVisible(s.visible);
    view.connected = s.connected;
    loop.AdvanceClock(kStockRefreshMs);
    EXPECT_FALSE(view.RefreshTimer().Enabled());
  }
  rt.SetTime(150000);  // the close itself still runs
  ProbeView view(&form);
  view.SetVisible(true);
  view.SetStockCode("600000");
  loop.AdvanceClock(kStockRefreshMs);
  EXPECT_TRUE(view.RefreshTimer().Enabled());
}

// The stock-message request over a service thread on loopback.
class ViewMessagesTest : public test::QuoteServerTest {
 protected:
  ViewMessagesTest() : QuoteServerTest(*conv::YmdToDate(20240102) + 10.0 / 24, {.tcp = true, .udp = false}) {}
  void SetUp() override {
    // A fatal failure in the base SetUp only returns from that function. The macro makes this one
    // stop too, instead of going on without a working server.
    ASSERT_NO_FATAL_FAILURE(QuoteServerTest::SetUp());
    thread_.SetHost("127.0.0.1");
    thread_.SetPort(server_.tcp_port());
    thread_.SetDefaultWindow(rec_.window);
    ASSERT_TRUE(thread_.Start());
    thread_.Connect(rec_.window);
    // The connection is made by the service thread and reported through the message loop, so pump
    // until the state message arrives. Tests then start connected.
    ASSERT_TRUE(test::PumpUntil(loop_, [&] { return rec_.Count(kMsgSocketState, 0) == 1; }));
  }
  void TearDown() override {
    // The window function captures locals of the test body, which are gone by now, so it is
    // removed first. The thread is joined before the stores are freed, so that it cannot deliver
    // into them.
    SetStockMessageWindow(nullptr);
    thread_.StopAndJoin();
    server_.Stop();
    FreeDataManager();
    FreeQuoteStores();
    ClearMessageStores();
  }
  TScreen screen_{800, 600};
  TForm form_{&screen_};
  // Static, so it can be called while the members are still being initialised, as script_ does
  // below.
  static test::InfoScript::Options Messages() {
    test::InfoScript::Options o;
    o.messages = {{11, 600000, 20240102, 93000, 3, "新闻", "内容", "来源"},
                  {12, 600000, 20240102, 94000, 4, "公告", "", ""}};
    return o;
  }
  test::InfoScript script_{server_, Messages()};
  TStockServiceThread thread_{std::make_unique<TTcpSocket>(), std::make_unique<TStockProtocols_CLIENT_A>()};
};

TEST_F(ViewMessagesTest, RequestSendsItsBytesAndOpensTheWindowAfterTheDelivery) {
  ProbeView view(&form_);
  view.SetServiceThread(&thread_);
  std::vector<std::string> shown;
  bool open_while_shown = false;
  SetStockMessageWindow([&](TWinControl* owner, const std::vector<RDataRecord_STK_XX>& records) {
    EXPECT_EQ(owner, &form_);
    open_while_shown = view.MessageWindowOpen();
    for (const RDataRecord_STK_XX& r : records) shown.push_back(r.Title);
    // A click on another mark while the window is open sends nothing.
    view.RequestStockMessages({{11, 5}});
  });
  // Only the first number of each pair, the message's id, reaches the wire: neither 7 nor the
  // second pair's place shows up among the ids in the payload below.
  view.RequestStockMessages({{11, 7}, {12, 200}});
  // The view counts the window as open from the request on, before any reply. The flag stays set
  // while the window function runs and is cleared once it returns.
  EXPECT_TRUE(view.MessageWindowOpen());
  ASSERT_TRUE(test::PumpUntil(loop_, [&] { return !shown.empty(); }));
  EXPECT_TRUE(open_while_shown);
  EXPECT_EQ(shown, (std::vector<std::string>{"新闻", "公告"}));
  EXPECT_FALSE(view.MessageWindowOpen());
  const auto frames = server_.frames();
  size_t contents = 0;
  for (const auto& f : frames) {
    // The connection sends other frames as well; only command 101 is the message request.
    if (f.command != 101) continue;
    ++contents;
    // Four little-endian 32-bit integers: 200, then 2 for the two ids, then 11 and 12 in the order
    // asked.
    EXPECT_EQ(f.payload, test::LeI32(200) + test::LeI32(2) + test::LeI32(11) + test::LeI32(12));
  }
  // One frame in total, so the request made from inside the window function sent nothing.
  EXPECT_EQ(contents, 1u);
}

TEST(BaseViewTest, HintBoxShowsOneEntryInTheColourOnWhite) {
  MessageLoop loop;
  TScreen screen{800, 600};
  TForm form{&screen};
  form.SetBounds(0, 0, 400, 300);
  {
    // The inner scope destroys the view while the form still lives, so the form's control count
    // can be checked afterwards.
    ProbeView view(&form);
    view.ShowHint("text", "title", 10, 10, kColorRed);
    TTextListView& hint = view.HintList();
    ASSERT_EQ(hint.Items().Count(), 1);
    EXPECT_EQ(hint.Items().Items(0).Text, "text");
    EXPECT_EQ(hint.Items().Items(0).TitleText, "title");
    EXPECT_EQ(hint.TextColor, kColorRed);
    EXPECT_EQ(hint.BackColor, kColorWhite);
    EXPECT_EQ(hint.Width, 200);
    EXPECT_TRUE(hint.Shown());
    view.HideHint();
    EXPECT_FALSE(hint.Shown());
    // Hiding keeps the hint panel as a child of the form; it is not freed until the view goes.
    EXPECT_EQ(form.ControlCount(), 2);  // display panel and hint panel
  }
  EXPECT_EQ(form.ControlCount(), 0);  // the view freed both
}

class LayoutView : public TStockView_GP_BM {
 public:
  using TStockView_GP_BM::TStockView_GP_BM;
  // Does nothing, so setting a stock code in the layout tests sends no request.
  void RequestData(int, const std::string&) override {}
};

TEST(BaseViewTest, ChartStyleLayoutAndSidePanel) {
  MessageLoop loop;
  TScreen screen{800, 600};
  TForm form{&screen};
  form.SetBounds(0, 0, 800, 500);
  auto view = CreateView<LayoutView>(&form);
  view->SetVisible(true);
  struct Case {
    const char* name;
    TBaseStockGraph* graph;
    TRect bounds;
  };
  // Bounds are left, top, right, bottom on the 800 x 500 form: a bar 20 high, below it a strip 25
  // wide on the left and a panel 800 - 550 = 250 wide on the right.
  const std::vector<Case> cases = {
      {"frame", view->Frame(), {0, 0, 800, 500}},
      {"period bar", view->PeriodBar(), {0, 0, 800, 20}},
      {"left strip", view->LeftStrip(), {0, 20, 25, 500}},
      {"side panel", view->SidePanel(), {550, 20, 800, 500}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.graph, nullptr);
    EXPECT_EQ(c.graph->Control()->BoundsRect(), c.bounds);
  }
  const TRect area = view->ChartArea()->Control()->BoundsRect();
  const TRect split = view->Splitter()->Control()->BoundsRect();
  EXPECT_EQ(area.left, 25);
  EXPECT_EQ(split.right, 550);
  // The chart area fills the gap between strip and splitter. The splitter's own width is left
  // open; only its edges must meet its neighbours.
  EXPECT_EQ(area.right, split.left);

  view->SetSidePanelVisible(false);
  EXPECT_FALSE(view->SidePanel()->GetVisible());
  // The area reaches the form's right edge, so the splitter gives up its room together with the
  // panel.
  EXPECT_EQ(view->ChartArea()->Control()->BoundsRect().right, 800);
  view->SetSidePanelVisible(true);
  EXPECT_EQ(view->ChartArea()->Control()->BoundsRect().right, view->Splitter()->Control()->Left());
}

class CountingSuspension : public IRedrawSuspension {
 public:
  // Keeps the calls in order, so a missing or doubled call shows as well as a wrong one.
  void SetSuspended(bool on) override { calls.push_back(on); }
  std::vector<bool> calls;
};

TEST(BaseViewTest, UpdatesStepsPromptsAndTheLeftStrip) {
  MessageLoop loop;
  TScreen screen{800, 600};
  TForm form{&screen};
  form.SetBounds(0, 0, 800, 500);
  auto view = CreateView<LayoutView>(&form);
  view->SetVisible(true);

  CountingSuspension suspension;
  SetRedrawSuspension(&suspension);
  view->BeginUpdate();
  view->EndUpdate();
  // The hook points to a local object, so it is taken out before that object goes out of scope.
  SetRedrawSuspension(nullptr);
  EXPECT_EQ(suspension.calls, (std::vector<bool>{true, false}));

  std::vector<std::string> steps;
  view->StepNext();  // no handler: nothing
  // The view passes on only the direction, -1 or 1, and its current code. It does not change the
  // code itself, which is why both entries below name 600000.
  view->SetOnStepStock([&](TBaseView&, int step, const std::string& code) {
    steps.push_back(std::to_string(step) + " " + code);
  });
  view->SetStockCode("600000");
  view->StepPrevious();
  view->StepNext();
  EXPECT_EQ(steps, (std::vector<std::string>{"-1 600000", "1 600000"}));

  // Prompts once per new code, only when on and visible.
  std::vector<std::string> prompts;
  SetSignalPrompts([&](const std::string& code, const std::vector<std::string>&) { prompts.push_back(code); });
  // Two of the five calls get through. The second 600000 is a repeat, 000001 comes while sound is
  // off and 000002 while the view is hidden; 000003 is new with both on.
  view->PlayPrompts("600000");
  view->PlayPrompts("600000");
  view->SetSoundPrompts(false);
  view->PlayPrompts("000001");
  view->SetSoundPrompts(true);
  view->SetVisible(false);
  view->PlayPrompts("000002");
  view->SetVisible(true);
  view->PlayPrompts("000003");
  // The callback holds a reference to the local list, so it must not outlive this test.
  SetSignalPrompts(nullptr);
  EXPECT_EQ(prompts, (std::vector<std::string>{"600000", "000003"}));

  // The main window's tab strip moves into the left strip.
  TStockGraphPanel& strip = form.Add<TStockGraphPanel>();
  view->AttachLeftStrip(&strip);
  EXPECT_EQ(strip.Parent(), view->LeftStrip()->GetControl());
}

TEST(BaseViewTest, FamilyTableLinksEveryClassToTheBase) {
  for (const ViewFamilyEntry& e : ViewFamily()) {
    SCOPED_TRACE(e.class_name);
    EXPECT_TRUE(ViewClassDerivesFrom(e.class_name, "TBaseView"));
  }
  EXPECT_TRUE(ViewClassDerivesFrom("TImageDisplayZsView", "TStockView_GP_BM"));
  EXPECT_FALSE(ViewClassDerivesFrom("TWebView_F10", "TStockView_GP_SJ"));
  const ViewFamilyEntry* dgtl = FindViewClass("TStockView_DGTL");
  // An assertion that ends the test, because the lines below read through the pointer; an unknown
  // name gives null.
  ASSERT_NE(dgtl, nullptr);
  EXPECT_EQ(dgtl->modes[0], 3);
  EXPECT_EQ(dgtl->modes[1], 4);
  EXPECT_EQ(FindViewClass("TNoSuchView"), nullptr);
}

}  // namespace
}  // namespace qa
