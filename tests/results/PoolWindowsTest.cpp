// The stock-pool windows against the loopback web peer: the date choices
// and range checks (a refused range asks nothing), searches that replace
// each other, closing while a request runs, filters and sorting with code
// tie-breaks, the header check box and the hand-over buttons, the one-tick
// price flash, the advisor window's open and sold trades and its request
// before a login, the AI window's single instance and hint order, the
// filing of the picks per window, and pixels of the painted list.
//
// Request threads are joined (StopPoolRequests without cutting transfers)
// and their outcome handed over by pumping the loop; time moves only on
// the fake clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "app/MyStocks.h"
#include "core/Stock.h"
#include "core/StockCode.h"
#include "core/StockManager.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/SystemSections.h"
#include "platform/Conventions.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/ComCtrls.h"
#include "platform/gfx/Fonts.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/RecordingCanvas.h"
#include "platform/gfx/VirtualDrawTree.h"
#include "quote/FileCaches.h"
#include "quote/QuoteStores.h"
#include "quote/RealTimeData.h"
#include "quote/ReplyCaches.h"
#include "results/FrmQaAITS.h"
#include "results/FrmQaGPCA.h"
#include "results/FrmQaGPCC.h"
#include "results/PoolLaunchers.h"
#include "results/PoolRequest.h"
#include "tests/results/ResultTestKit.h"
#include "tests/support/WebApiTestPeer.h"
#include "web/Holidays.h"
#include "web/HttpPool.h"
#include "web/PoolApi.h"
#include "web/QaGraphics.h"
#include "web/QaTheme.h"
#include "web/WebConfig.h"

namespace qa::results {
namespace {

TDateTime Day(int32_t ymd) { return *conv::YmdToDate(ymd); }

// The side that also records the my-stock additions.
class PoolMainSide final : public IResultMainSide {
 public:
  void ShowStockChart(const std::string& code) override { charts.push_back(code); }
  void SetChartPeriod(uint8_t, int32_t) override {}
  void ShowCodeList(const std::vector<std::string>& codes) override { lists.push_back(codes); }
  void AddToMyStocks(const std::vector<std::string>& codes) override { added.push_back(codes); }
  std::vector<std::string> charts;
  std::vector<std::vector<std::string>> lists, added;
};

// Pool 1 and 2 picks on Thursday 2024-06-06 and the days before, over
// stocks of every board; the advisor's two trades; the AI signals.
qa::test::WebFixture PoolFixture() {
  qa::test::WebFixture f = qa::test::WebFixture::Standard();
  f.regions = {
      {1, "600000", 20240603, 10.00, 4, 2, true}, {1, "600004", 20240606, 8.00, 3, 1, false},
      {1, "600009", 20240606, 5.00, 3, 1, true},  {1, "300001", 20240605, 7.00, 2, 1, true},
      {1, "688001", 20240605, 9.00, 2, 1, true},  {1, "80830799", 20240605, 3.00, 2, 1, true},
      {1, "600010", 20240605, 4.00, 2, 1, true},  {2, "600007", 20240606, 20.0, 2, 1, true},
  };
  return f;
}

class PoolWindowsTest : public test::ResultWindowTest {
 protected:
  void SetUp() override {
    test::ResultWindowTest::SetUp();
    ASSERT_TRUE(peer_.Start());
    web::TWebConfig c;
    c.pool_host = peer_.BaseUrl();
    c.pool_port = 0;
    c.advisor_host = peer_.BaseUrl();
    c.advisor_port = 0;
    c.password_key = peer_.Fixture().key;
    c.connect_timeout_s = 5;
    c.read_timeout_s = 5;
    web::SetWebConfig(c);
    web::SetWebToken(peer_.Fixture().token);
    SetResultMainSide(&side_);
    // The program's main window stands behind the pool windows.
    main_form_ = &Make<TForm>();
    screen_.SetMainForm(main_form_);
    TStockManager& m = GetStockManager();
    for (auto [code, name] : std::vector<std::pair<int32_t, const char*>>{{600000, "浦发银行"}, {600004, "白云机场"},
                                                                           {600007, "中国国贸"}, {600009, "上海机场"},
                                                                           {300001, "特锐德"},   {688001, "华兴源创"},
                                                                           {80830799, "艾融软件"}, {600010, "*ST包钢"}}) {
      m.AddStockByCode(code, name, 1);
    }
    // Thursday 2024-06-06, 10:00: 今天 is that day.
    clock_.SetMarketNow(Day(20240606) + 10.0 / 24);
    app::MyStocks().clear();
  }
  void TearDown() override {
    StopPoolRequests(false);
    loop_.PumpUntilIdle();
    for (int i = screen_.FormCount() - 1; i >= 0; --i) {
      if (dynamic_cast<TfrmQaPoolBase*>(screen_.Forms(i)) != nullptr) (void)screen_.Forms(i)->DeleteLater();
    }
    screen_.SetMainForm(nullptr);
    if (main_form_ != nullptr) {
      (void)main_form_->DeleteLater();
    }
    loop_.PumpUntilIdle();
    app::MyStocks().clear();
    GetRealTimeData().Clear();
    GetStockManager().ClearStocks();
    web::SetWebConfig({});
    web::SetWebToken("");
    peer_.Stop();
    test::ResultWindowTest::TearDown();
  }

  template <class T>
  T& Make() {
    auto form = std::make_unique<T>(&screen_);
    T& ref = *form;
    screen_.Adopt(std::move(form));
    return ref;
  }
  // Joins the request threads and hands their outcome over.
  void Settle() {
    StopPoolRequests(false);
    loop_.PumpUntilIdle();
  }
  static std::vector<std::string> Codes(const TQaPoolPage& page) {
    std::vector<std::string> out;
    for (int i = 0; i < page.List().RootNodeCount(); ++i) {
      out.push_back(std::to_string(page.List().Node(i)->DataAs<TQaPoolRow>()->code));
    }
    return out;
  }
  static void Custom(TQaPoolPage& page, int32_t from, int32_t to) {
    page.SetChoice(TPoolDateChoice::kCustom);
    page.FromPicker().SetDateTime(Day(from));
    page.ToPicker().SetDateTime(Day(to));
  }
  bool FormAlive(const TCustomForm* f) const {
    for (int i = 0; i < screen_.FormCount(); ++i) {
      if (screen_.Forms(i) == f) return true;
    }
    return false;
  }
  // The texts a paint of the control draws.
  static std::vector<std::string> PaintedTexts(TControl& c) {
    RecordingCanvas canvas({c.Width(), c.Height()});
    const TRect all{0, 0, c.Width(), c.Height()};
    PaintTree(c, canvas, {0, 0}, all, {all});
    std::vector<std::string> out;
    for (const DrawCall& call : canvas.Calls()) {
      if (call.op == DrawCall::Op::kDrawText) out.push_back(call.text);
    }
    return out;
  }
  static bool Has(const std::vector<std::string>& texts, const std::string& t) {
    return std::find(texts.begin(), texts.end(), t) != texts.end();
  }
  int Filed(uint8_t signal) { return DataManager().GetStockData_DYWQ_ZB(signal)->List().Count(); }

  qa::test::WebApiTestPeer peer_{PoolFixture()};
  PoolMainSide side_;
  ScopedStableFontMetrics stable_;
  TForm* main_form_ = nullptr;
};

TEST_F(PoolWindowsTest, DateChoicesFollowTheTradingCalendar) {
  // 08:30 on Monday 2024-06-03: the data of that day cannot exist yet.
  clock_.SetMarketNow(Day(20240603) + 8.5 / 24);
  const TDateTime latest = web::LatestTradeDay();
  EXPECT_EQ(conv::DateToYmd(latest), 20240531);
  struct Case {
    TPoolDateChoice choice;
    int32_t from, to;
  };
  for (const Case& c : {Case{TPoolDateChoice::kToday, 20240531, 20240531},
                        Case{TPoolDateChoice::kYesterday, 20240530, 20240530},
                        Case{TPoolDateChoice::kBeforeday, 20240529, 20240529},
                        Case{TPoolDateChoice::kWeek, 20240524, 20240531},
                        Case{TPoolDateChoice::kMonth, 20240430, 20240531}}) {
    TDateTime from = 0, to = 0;
    ASSERT_TRUE(PoolChoiceRange(c.choice, latest, from, to));
    EXPECT_EQ(conv::DateToYmd(from), c.from) << static_cast<int>(c.choice);
    EXPECT_EQ(conv::DateToYmd(to), c.to) << static_cast<int>(c.choice);
  }
  TfrmQaGPCA& w = Make<TfrmQaGPCA>();
  w.Show();
  Settle();
  EXPECT_EQ(w.S1().ChoiceButton(TPoolDateChoice::kToday).Caption(), "今天(05月31日)");
  EXPECT_FALSE(w.S1().FromPicker().Enabled());
  w.S1().SetChoice(TPoolDateChoice::kCustom);
  EXPECT_TRUE(w.S1().FromPicker().Enabled());
}

TEST_F(PoolWindowsTest, RangeChecksRefuseBeforeAnyRequest) {
  TfrmQaGPCA& w = Make<TfrmQaGPCA>();
  w.Show();
  Settle();
  struct Case {
    int32_t from, to;
    const char* refusal;  // nullptr: asked
  };
  for (const Case& c : {Case{20240101, 20240401, kPoolTextRangeTooLong}, Case{20240101, 20240331, nullptr},
                        Case{20240402, 20240401, kPoolTextFromAfterTo}, Case{20240401, 20240401, nullptr}}) {
    SCOPED_TRACE(std::to_string(c.from) + ".." + std::to_string(c.to));
    const int hits = peer_.Hits("/RegionStock/Base");
    const size_t boxes = script_.Log().size();
    Custom(w.S1(), c.from, c.to);
    if (c.refusal != nullptr) script_.AnswerBox(kIdOk);
    const bool asked = w.S1().Request();
    Settle();
    EXPECT_EQ(asked, c.refusal == nullptr);
    EXPECT_EQ(peer_.Hits("/RegionStock/Base"), hits + (asked ? 1 : 0));
    if (c.refusal != nullptr) {
      ASSERT_EQ(script_.Log().size(), boxes + 1);
      EXPECT_EQ(script_.Log().back().text, c.refusal);
    }
  }
}

TEST_F(PoolWindowsTest, FirstShowListsTodayAndFilesThePicks) {
  struct Case {
    bool aggressive;
    const char* path;
    std::vector<std::string> codes;
    uint8_t signal;
  };
  for (const Case& c : {Case{false, "/RegionStock/Base", {"600004", "600009"}, 150},
                        Case{true, "/RegionStock/Plus", {"600007"}, 141}}) {
    SCOPED_TRACE(c.path);
    TfrmQaGPCA& w = c.aggressive ? Make<TfrmQaGPCB>() : Make<TfrmQaGPCA>();
    EXPECT_EQ(w.Caption(), c.aggressive ? "激进股票池" : "稳健股票池");
    EXPECT_EQ(w.ClientWidth(), 980);
    EXPECT_EQ(w.ClientHeight(), 760);
    w.Show();
    EXPECT_TRUE(w.S1().Busy());
    Settle();
    EXPECT_FALSE(w.S1().Busy());
    // Default order: pick time, descending; the same time ends in code order.
    EXPECT_EQ(Codes(w.S1()), c.codes);
    EXPECT_EQ(Filed(c.signal), static_cast<int>(c.codes.size()));
  }
}

TEST_F(PoolWindowsTest, ASecondSearchReplacesTheFirst) {
  TfrmQaGPCA& w = Make<TfrmQaGPCA>();
  w.Show();
  Settle();
  peer_.SetFault("/RegionStock/Base", {qa::test::WebFault::kDelay, 150});
  w.S1().SetChoice(TPoolDateChoice::kWeek);  // seven picks
  ASSERT_TRUE(w.S1().Request());
  w.S1().SetChoice(TPoolDateChoice::kToday);  // two picks
  ASSERT_TRUE(w.S1().Request());
  Settle();
  EXPECT_EQ(Codes(w.S1()), (std::vector<std::string>{"600004", "600009"}));
  EXPECT_FALSE(w.S1().HasPending());
  EXPECT_EQ(script_.Log().size(), 0u);
}

TEST_F(PoolWindowsTest, ClosingDuringARequestHidesNowAndFreesAfterTheThread) {
  TfrmQaGPCA& w = Make<TfrmQaGPCA>();
  peer_.SetFault("/RegionStock/Base", {qa::test::WebFault::kStatus500});
  w.Show();
  ASSERT_TRUE(w.S1().HasPending());
  w.Close();
  EXPECT_FALSE(w.Visible());
  EXPECT_TRUE(FormAlive(&w));
  Settle();  // the thread ends with an error nobody is shown
  EXPECT_TRUE(FormAlive(&w));
  loop_.AdvanceClock(500);
  loop_.PumpUntilIdle();
  EXPECT_FALSE(FormAlive(&w));
  EXPECT_EQ(script_.Log().size(), 0u);
  EXPECT_EQ(Filed(150), 0);
}

// A silent web service: while the page waits its list says so, and the
// read time-out ends the wait with its text in an error box.
TEST_F(PoolWindowsTest, ASilentServiceShowsTheWaitThenTheTimeOut) {
  const web::TQaHttpPoolOptions before = web::HttpPool().Options();
  web::HttpPool().SetTimeouts(5000, 500);
  peer_.SetFault("/RegionStock/Base", {qa::test::WebFault::kSilence});
  TfrmQaGPCA& w = Make<TfrmQaGPCA>();
  script_.AnswerBox(kIdOk);
  w.Show();
  ASSERT_TRUE(w.S1().Busy());
  EXPECT_TRUE(Has(PaintedTexts(w.S1().List()), kPoolTextWaiting));
  EXPECT_FALSE(Has(PaintedTexts(w.S1().List()), kPoolTextEmpty));
  Settle();  // the request ends at the read time-out
  web::HttpPool().SetTimeouts(before.connect_timeout_ms, before.read_timeout_ms);
  peer_.Server().ReleaseHeld();
  ASSERT_EQ(script_.Log().size(), 1u);
  EXPECT_EQ(script_.Log()[0].text, web::kTextReadTimeout);
  EXPECT_EQ(script_.Log()[0].caption, "错误");
  EXPECT_FALSE(w.S1().Busy());
  EXPECT_TRUE(Has(PaintedTexts(w.S1().List()), kPoolTextEmpty));
  EXPECT_FALSE(Has(PaintedTexts(w.S1().List()), kPoolTextWaiting));
}

// A web service that answers a byte at a time never falls silent for the
// read time-out: the whole-request limit ends the wait, the window says
// "请求数据超时" and its search button is live again.
TEST_F(PoolWindowsTest, ATricklingServiceEndsAtTheRequestLimitAndTheSearchIsLiveAgain) {
  const web::TQaHttpPoolOptions before = web::HttpPool().Options();
  web::HttpPool().SetTimeouts(5000, 5000);
  web::HttpPool().SetRequestLimit(400);
  peer_.SetFault("/RegionStock/Base", {qa::test::WebFault::kTrickle, 50});
  TfrmQaGPCA& w = Make<TfrmQaGPCA>();
  script_.AnswerBox(kIdOk);
  w.Show();
  ASSERT_TRUE(w.S1().Busy());
  EXPECT_FALSE(w.S1().SearchButton().Enabled());
  const auto start = std::chrono::steady_clock::now();
  Settle();  // the request ends at the whole-request limit
  const auto took = std::chrono::steady_clock::now() - start;
  web::HttpPool().SetTimeouts(before.connect_timeout_ms, before.read_timeout_ms);
  web::HttpPool().SetRequestLimit(before.request_limit_ms);
  EXPECT_LT(took, std::chrono::milliseconds(5000)) << "ended by the limit, not by a silence";
  ASSERT_EQ(script_.Log().size(), 1u);
  EXPECT_EQ(script_.Log()[0].text, web::kTextReadTimeout);
  EXPECT_FALSE(w.S1().Busy());
  EXPECT_TRUE(w.S1().SearchButton().Enabled());
}

TEST_F(PoolWindowsTest, ARequestErrorIsShownInAnErrorBox) {
  peer_.SetFault("/RegionStock/Base", {qa::test::WebFault::kRefusedWithMessage});
  TfrmQaGPCA& w = Make<TfrmQaGPCA>();
  script_.AnswerBox(kIdOk);
  w.Show();
  Settle();
  ASSERT_EQ(script_.Log().size(), 1u);
  EXPECT_EQ(script_.Log()[0].text, "用户名或密码错误");
  EXPECT_EQ(script_.Log()[0].caption, "错误");
  EXPECT_EQ(w.S1().List().RootNodeCount(), 0);
}

TEST_F(PoolWindowsTest, FiltersDropTheirBoards) {
  TfrmQaGPCA& w = Make<TfrmQaGPCA>();
  w.Show();
  Settle();
  TQaPoolPage& s1 = w.S1();
  Custom(s1, 20240601, 20240606);
  ASSERT_TRUE(s1.Request());
  Settle();
  ASSERT_TRUE(IsBjCodeText("80830799"));
  app::MyStocks().push_back(GetStockManager().FindStockByCode("600009"));
  struct Case {
    const char* what;
    std::vector<bool> boxes;  // ST, 北交所, 科创板, 创业板, 仅看自选
    std::vector<std::string> codes;  // in code order
  };
  const Case cases[] = {
      {"ST only (as built)", {true, false, false, false, false}, {"300001", "600000", "600004", "600009", "688001", "80830799"}},
      {"nothing", {false, false, false, false, false}, {"300001", "600000", "600004", "600009", "600010", "688001", "80830799"}},
      {"北交所", {false, true, false, false, false}, {"300001", "600000", "600004", "600009", "600010", "688001"}},
      {"科创板", {false, false, true, false, false}, {"300001", "600000", "600004", "600009", "600010", "80830799"}},
      {"创业板", {false, false, false, true, false}, {"600000", "600004", "600009", "600010", "688001", "80830799"}},
      {"仅看自选", {true, false, false, false, true}, {"600009"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int i = 0; i < 5; ++i) s1.FilterBox(i).SetChecked(c.boxes[static_cast<size_t>(i)]);
    s1.FillList();
    std::vector<std::string> got = Codes(s1);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, c.codes);
  }
  // 仅看自选 with an empty my-stock list: no rows, the empty picture's text.
  app::MyStocks().clear();
  s1.FillList();
  EXPECT_EQ(s1.List().RootNodeCount(), 0);
  EXPECT_TRUE(Has(PaintedTexts(s1.List()), kPoolTextEmpty));
}

TEST_F(PoolWindowsTest, SortingTogglesAndTiesEndInCodeOrder) {
  TfrmQaGPCA& w = Make<TfrmQaGPCA>();
  w.Show();
  Settle();
  TQaPoolPage& s1 = w.S1();
  s1.FilterBox(0).SetChecked(false);
  Custom(s1, 20240601, 20240606);
  ASSERT_TRUE(s1.Request());
  Settle();
  // Pick days: 600000 on the 3rd; 300001, 688001, 830799, 600010 on the
  // 5th; 600004, 600009 on the 6th.
  const TRect header = s1.List().Header().ColumnRect(4);
  const TPoint at = s1.List().ClientToScreen({header.left + 10, 10});
  struct Case {
    const char* what;
    std::vector<std::string> codes;
  };
  const Case cases[] = {
      {"推荐时间 first click: descending",
       {"600004", "600009", "300001", "600010", "688001", "80830799", "600000"}},
      {"second click: ascending", {"600000", "300001", "600010", "688001", "80830799", "600004", "600009"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    screen_.Click(at.x, at.y);
    EXPECT_EQ(Codes(s1), c.codes);
  }
  // Column 1 sorts by the code itself; column 5 has no key: code order.
  s1.List().Header().SetSortColumn(5);
  s1.List().Header().SetSortDirection(TSortDirection::kDescending);
  s1.SortList();
  EXPECT_EQ(Codes(s1), (std::vector<std::string>{"300001", "600000", "600004", "600009", "600010", "688001", "80830799"}));
}

TEST_F(PoolWindowsTest, HeaderCheckBoxAndHandOverButtons) {
  TfrmQaGPCA& w = Make<TfrmQaGPCA>();
  w.Show();
  Settle();
  TQaPoolPage& s1 = w.S1();
  // Nothing checked: the info box, nothing added.
  script_.AnswerBox(kIdOk);
  s1.AddToMyButton().Press();
  ASSERT_EQ(script_.Log().size(), 1u);
  EXPECT_EQ(script_.Log()[0].text, kPoolTextNoneChecked);
  EXPECT_TRUE(side_.added.empty());
  // The header's box checks every row; a click on a row's box unchecks it.
  const TRect h0 = s1.List().Header().ColumnRect(0);
  const TPoint hp = s1.List().ClientToScreen({h0.left + 12, 12});
  screen_.Click(hp.x, hp.y);
  EXPECT_EQ(s1.List().Header().CheckState(), TCheckState::kChecked);
  EXPECT_EQ(s1.CheckedCodes(), (std::vector<int32_t>{600004, 600009}));
  const TRect row1 = s1.List().CellRect(*s1.List().Node(1), 0);
  const TPoint rp = s1.List().ClientToScreen({row1.left + 12, row1.top + 10});
  screen_.Click(rp.x, rp.y);
  EXPECT_EQ(s1.CheckedCodes(), (std::vector<int32_t>{600004}));
  s1.AddToMyButton().Press();
  ASSERT_EQ(side_.added.size(), 1u);
  EXPECT_EQ(side_.added[0], (std::vector<std::string>{"600004"}));
  // A new list takes the header's state.
  ASSERT_TRUE(s1.Request());
  Settle();
  EXPECT_EQ(s1.CheckedCodes(), (std::vector<int32_t>{600004, 600009}));
  // Double-click: the stock's chart.
  screen_.DoubleClick(rp.x + 80, rp.y);
  ASSERT_EQ(side_.charts.size(), 1u);
  EXPECT_EQ(side_.charts[0], "600009");
}

TEST_F(PoolWindowsTest, ShowInListWithNothingCheckedEmptiesTheListAndCloses) {
  TfrmQaGPCA& w = Make<TfrmQaGPCA>();
  w.Show();
  Settle();
  w.S1().ShowInListButton().Press();
  loop_.PumpUntilIdle();
  ASSERT_EQ(side_.lists.size(), 1u);
  EXPECT_TRUE(side_.lists[0].empty());
  EXPECT_FALSE(FormAlive(&w));
}

TEST_F(PoolWindowsTest, APriceChangeFlashesForOneTick) {
  TfrmQaGPCA& w = Make<TfrmQaGPCA>();
  w.Show();
  Settle();
  TQaPoolRow* row = w.S1().RowOfCode(600004);
  ASSERT_NE(row, nullptr);
  auto quote = [](int32_t last) {
    RRealTimeRecord r;
    r.code = 600004;
    r.prev_close = 10000;
    r.last = last;
    GetRealTimeData().Update(r, false);
  };
  auto& rec = static_cast<TQaRegionBase&>(*row->record);
  rec.RealPrice = 10.00;
  quote(10000);
  struct Step {
    int32_t last;  // the store's price before the tick
    bool flashing;
    TColor strong;
  };
  for (const Step& s : {Step{10000, false, 0}, Step{10050, true, kPoolFlashUpStrong}, Step{10050, false, 0},
                        Step{9990, true, kPoolFlashDownStrong}}) {
    SCOPED_TRACE(s.last);
    quote(s.last);
    loop_.AdvanceClock(1000);
    row = w.S1().RowOfCode(600004);
    EXPECT_EQ(row->flashing, s.flashing);
    if (s.flashing) {
      EXPECT_EQ(row->strong, s.strong);
    }
    EXPECT_DOUBLE_EQ(rec.RealPrice, s.last / 1000.0);
  }
  EXPECT_NEAR(rec.RealProfit, -0.001, 1e-12);
}

TEST_F(PoolWindowsTest, PaintedRowsShowPriceColourAndBadge) {
  const int32_t margin[] = {600004};
  DataManager().GetStockData_GPDM_RZRQ()->Replace(margin);
  TfrmQaGPCA& w = Make<TfrmQaGPCA>();
  w.Show();
  Settle();
  TQaPoolPage& s1 = w.S1();
  ASSERT_EQ(s1.List().RootNodeCount(), 2);
  TBitmap shot;
  RenderControl(s1.List(), shot);
  // The price cell of the first row: the peer's change is +1 %, drawn red.
  const TRect price = s1.List().CellRect(*s1.List().Node(0), 3);
  int red = 0;
  for (int y = price.top; y < price.bottom; ++y) {
    for (int x = price.left; x < price.right; ++x) red += shot.Pixel(x, y) == web::kQaUpColor;
  }
  EXPECT_GT(red, 10);
  // The badge in front of the margin stock's code, none for the other.
  auto badge_pixels = [&](int row) {
    const TRect name = s1.List().CellRect(*s1.List().Node(row), 1);
    int n = 0;
    for (int y = name.top; y < name.bottom; ++y) {
      for (int x = name.left; x < name.right; ++x) n += shot.Pixel(x, y) == Rgb(230, 60, 40);
    }
    return n;
  };
  EXPECT_EQ(s1.List().Node(0)->DataAs<TQaPoolRow>()->code, 600004);
  EXPECT_GT(badge_pixels(0), 20);
  EXPECT_EQ(badge_pixels(1), 0);
  // Rows are 44 high under the 32-pixel header.
  EXPECT_EQ(s1.List().RowRect(*s1.List().Node(1)).top, 32 + s1.List().NodeHeight(*s1.List().Node(0)));
}

TEST_F(PoolWindowsTest, AdvisorTradesOpenAndSold) {
  line_.host.connected = true;
  GetSysConfig().GetZH().SetUserID(peer_.Fixture().user_id);
  clock_.SetMarketNow(Day(20240606) + 10.0 / 24);
  TfrmQaGPCC& w = Make<TfrmQaGPCC>();
  EXPECT_EQ(w.Caption(), "zud股票池");
  w.Show();
  Settle();
  TQaPoolPage& s1 = w.S1();
  Custom(s1, 20240601, 20240606);
  ASSERT_TRUE(s1.Request());
  Settle();
  ASSERT_EQ(Codes(s1), (std::vector<std::string>{"600004", "600000"}));
  EXPECT_EQ(Filed(149), 2);
  auto& open = static_cast<TQaACPStockPool&>(*s1.RowOfCode(600000)->record);
  auto& sold = static_cast<TQaACPStockPool&>(*s1.RowOfCode(600004)->record);
  EXPECT_FALSE(open.SellDate > 0);
  EXPECT_TRUE(sold.SellDate > 0);
  // The open trade's profit follows the live price on every row.
  const std::string before = AdvisorProfitText(open);
  RRealTimeRecord r;
  r.code = 600000;
  r.prev_close = 10000;
  r.last = 11000;
  GetRealTimeData().Update(r, false);
  loop_.AdvanceClock(1000);
  EXPECT_DOUBLE_EQ(open.RealPrice, 11.0);
  EXPECT_NE(AdvisorProfitText(open), before);
  EXPECT_NE(AdvisorProfitText(open).find("日)"), std::string::npos);
  // The painted cells: "--" for the open trade's sale, the sold one's time.
  const std::vector<std::string> texts = PaintedTexts(s1.List());
  EXPECT_EQ(std::count(texts.begin(), texts.end(), std::string("--")), 2);
  EXPECT_TRUE(Has(texts, "2024-06-05\n14:55:00"));
  for (const char* caption : {"买入时间", "买入价格", "卖出时间", "卖出价格", "盈亏比例", "提示"}) {
    EXPECT_TRUE(Has(texts, caption)) << caption;
  }
}

TEST_F(PoolWindowsTest, AdvisorRequestBeforeLoginShowsTheRefusal) {
  line_.host.connected = false;
  GetSysConfig().GetZH().SetUserID(peer_.Fixture().user_id);
  TfrmQaGPCC& w = Make<TfrmQaGPCC>();
  script_.AnswerBox(kIdOk);
  w.Show();
  Settle();
  ASSERT_EQ(script_.Log().size(), 1u);
  EXPECT_EQ(script_.Log()[0].text, "用户不存在");
  const auto lines = peer_.Server().RequestLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find("UserID=&"), std::string::npos) << lines.back();
}

TEST_F(PoolWindowsTest, TheAiWindowIsOneAndSortsByItsHint) {
  clock_.SetMarketNow(Day(20240611) + 10.0 / 24);
  TfrmQaAITS& a = GetAITSForm();
  EXPECT_EQ(&GetAITSForm(), &a);
  EXPECT_EQ(a.Caption(), "AI天使");
  EXPECT_EQ(a.AutoPopupBox(), nullptr);
  EXPECT_FALSE(a.S1().FilterBox(4).Visible());
  a.Show();
  Settle();
  TQaPoolPage& s1 = a.S1();
  Custom(s1, 20240601, 20240611);
  ASSERT_TRUE(s1.Request());
  Settle();
  // QAAI picks: 600000 (3), 600004 (2), 600007 (5); nothing filed.
  s1.List().Header().SetSortColumn(5);
  s1.List().Header().SetSortDirection(TSortDirection::kAscending);
  s1.SortList();
  EXPECT_EQ(Codes(s1), (std::vector<std::string>{"600004", "600000", "600007"}));
  EXPECT_EQ(Filed(145), 0);
  EXPECT_EQ(AitsHintText(3, "突破平台"), "AI 3：突破平台(仅供参考)。");
  a.Close();
  loop_.PumpUntilIdle();
  EXPECT_EQ(AITSFormIfMade(), nullptr);
  TfrmQaAITS& again = GetAITSForm();
  again.Show();
  EXPECT_TRUE(again.S1().HasPending());  // the new window searches again
  Settle();
}

}  // namespace
}  // namespace qa::results
