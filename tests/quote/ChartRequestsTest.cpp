#include "quote/ChartRequests.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Stock.h"
#include "core/StockManager.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/SystemSections.h"
#include "platform/Clock.h"
#include "platform/Delphi.h"
#include "quote/GlobalAccessors.h"
#include "tests/support/TempDir.h"

namespace qa {
namespace {

struct Call {
  std::string what;
  std::string code;
  int32_t a = 0, b = 0, c = 0, d = 0;
  bool operator==(const Call&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Call& c) {
  return os << c.what << "(" << c.code << "," << c.a << "," << c.b << "," << c.c << "," << c.d << ")";
}

class RecordingSink : public IChartRequestSink {
 public:
  bool IsConnected() override { return connected; }
  HWND MainWindow() override { return 7; }
  void RequestDayData(HWND, std::string_view code, int32_t kind, int32_t from, int32_t to, int32_t count) override {
    calls.push_back({"day", std::string(code), kind, from, to, count});
  }
  void RequestMinuteBarsSince(HWND, std::string_view code, bool more, uint8_t period) override {
    calls.push_back({"minute", std::string(code), more, period});
  }
  void RequestRealTime(HWND, std::string_view codes) override { calls.push_back({"rt", std::string(codes)}); }
  void RequestMinuteTrendIfStale(HWND, std::string_view code) override {
    calls.push_back({"trend-if-stale", std::string(code)});
  }
  void RequestMinuteTrend(HWND, std::string_view code) override { calls.push_back({"trend", std::string(code)}); }
  void RequestPastTicks(TPastTickTarget*, int32_t code, int16_t days, int32_t date) override {
    calls.push_back({"ticks", std::to_string(code), days, date});
  }
  std::vector<int32_t> DayKinds() const {
    std::vector<int32_t> k;
    for (const auto& c : calls)
      if (c.what == "day") k.push_back(c.a);
    return k;
  }
  bool connected = true;
  std::vector<Call> calls;
};

class FakePane : public IChartPaneData {
 public:
  FakePane(uint8_t type, uint8_t period_class = 0, int needed = 100) : type_(type), class_(period_class), needed_(needed) {}
  uint8_t PaneType() const override { return type_; }
  uint8_t PeriodClass() const override { return class_; }
  int NeededBars() const override { return needed_; }
  bool HasBars() const override { return true; }
  int BarCount() const override { return static_cast<int>(dates.size()); }
  int32_t BarDate(int i) const override { return dates.at(static_cast<size_t>(i)); }
  int FirstVisibleBar() const override { return first_visible; }
  void RequestOwnData(std::string_view, bool) override { ++own_requests; }
  std::vector<int32_t> dates;
  int first_visible = 0;
  int own_requests = 0;

 private:
  uint8_t type_, class_;
  int needed_;
};

class ChartRequestsTest : public ::testing::Test {
 protected:
  ChartRequestsTest() : clock_(delphi::EncodeDate(2024, 1, 10) + 0.6), scoped_(clock_) {
    stock_ = GetStockManager().AddStockByCode(600000, "S", 0);
  }
  ~ChartRequestsTest() override {
    GetStockManager().ClearStocks();
    SetPastTicksHeldHook(nullptr);
    FreeGlobalConfigs();
  }
  test::TempDir dir_{true};
  FakeClock clock_;
  ScopedClock scoped_;
  RecordingSink sink_;
  TStock* stock_ = nullptr;
};

TEST_F(ChartRequestsTest, PaneKindTable) {
  struct Case {
    std::vector<uint8_t> types;
    uint8_t period_class;
    std::vector<int32_t> kinds;
  };
  const Case cases[] = {
      {{0, 30}, 0, {1}},             // K-line and MACD
      {{0, 30, 4}, 0, {1, 2, 4}},    // a mid-term signal pane adds 2 and 4
      {{50}, 1, {1, 10}},            // DYWQ high point in week bars
      {{50}, 2, {1, 11}},            // ... month bars
      {{50}, 3, {1}},                // ... custom period
      {{0x80 | 58}, 0, {1, 9}},      // the top bit does not count for the kind
      {{0x80 | 4}, 0, {1, 2}},       // ... but does for kind 4
      {{63, 69, 48}, 0, {1, 5, 48, 64}},
  };
  for (const auto& c : cases) {
    std::vector<FakePane> panes;
    for (uint8_t t : c.types) panes.emplace_back(t, c.period_class);
    std::vector<IChartPaneData*> ptrs;
    for (auto& p : panes) ptrs.push_back(&p);
    std::vector<int32_t> kinds;
    DataKindSet set = PaneDataKinds(ptrs);
    for (size_t k = 0; k < set.size(); ++k)
      if (set.test(k)) kinds.push_back(static_cast<int32_t>(k));
    EXPECT_EQ(kinds, c.kinds) << int(c.types[0]) << "/" << int(c.period_class);
  }
  EXPECT_TRUE(PaneDataKinds({}).none());
}

TEST_F(ChartRequestsTest, RefreshAsksEachKindOncePerDay) {
  FakePane kline(0, 0, 500);
  IChartPaneData* panes[] = {&kline};
  RequestPanesData(sink_, 0, "600000", panes);
  ASSERT_EQ(sink_.calls.size(), 1u);
  EXPECT_EQ(sink_.calls[0], (Call{"day", "600000", 1, 1, 20240110, 500}));
  stock_->SetDataRange(1, 20230101, 20240110);  // the reply arrived
  RequestPanesData(sink_, 0, "600000", panes);
  EXPECT_EQ(sink_.calls.size(), 1u);

  clock_.SetMarketNow(delphi::EncodeDate(2024, 1, 11) + 0.01);  // past midnight
  RequestPanesData(sink_, 0, "600000", panes);
  ASSERT_EQ(sink_.calls.size(), 2u);
  EXPECT_EQ(sink_.calls[1], (Call{"day", "600000", 1, 1, 20240111, 500}));

  FakePane small(0, 0, 120);
  IChartPaneData* small_panes[] = {&small};
  GetStockManager().AddStockByCode(600001, "T", 0);
  RequestPanesData(sink_, 0, "600001", small_panes);
  EXPECT_EQ(sink_.calls.back(), (Call{"day", "600001", 1, 1, 20240111, 300}));
}

TEST_F(ChartRequestsTest, NothingWithoutConnectionSettingOrStock) {
  FakePane kline(0);
  IChartPaneData* panes[] = {&kline};
  sink_.connected = false;
  RequestPanesData(sink_, 0, "600000", panes);
  sink_.connected = true;
  RequestPanesData(sink_, 0, "688999", panes);  // unknown stock
  RequestPanesData(sink_, 0, "600000", {});
  GetSysConfig().GetSJGXSZ().SetGPSJBQ(false);
  RequestPanesData(sink_, 0, "600000", panes);
  GetSysConfig().GetSJGXSZ().SetGPSJBQ(true);
  EXPECT_TRUE(sink_.calls.empty());
}

TEST_F(ChartRequestsTest, HistoryModesTable) {
  for (int32_t d : {20231201, 20231204, 20231205}) (void)stock_->AppendDay(600000, d);
  stock_->SetStatusDate(20240110);
  stock_->SetDataRange(1, 20231201, 20240110);
  stock_->SetDataRange(2, 20231201, 20240110);
  struct Case {
    const char* name;
    int mode;
    uint8_t pane_type;
    std::array<int32_t, 3> notice;
    int first_visible;
    std::vector<Call> calls;
  };
  const std::vector<Case> cases = {
      {"MoreBarsKind1", 1, 0, {20000101, 1, 1}, 0, {{"day", "600000", 1, 1, 20231201, 300}}},
      {"MoreBarsNoNotice", 1, 0, {0, 0, 0}, 0, {}},
      {"MoreBarsServerNotOlder", 1, 0, {20231201, 1, 1}, 0, {}},
      {"MoreBarsOnlyKind1", 1, 4, {20000101, 1, 1}, 0, {{"day", "600000", 1, 1, 20231201, 300}}},
      {"BackToVisibleAlreadyHeld", 2, 0, {20000101, 1, 1}, 2, {}},
  };
  for (const auto& c : cases) {
    sink_.calls.clear();
    stock_->SetServerDataNotice({c.notice, 0});
    FakePane pane(c.pane_type);
    pane.dates = {20231201, 20231204, 20231205};
    pane.first_visible = c.first_visible;
    IChartPaneData* panes[] = {&pane};
    RequestPanesData(sink_, c.mode, "600000", panes);
    EXPECT_EQ(sink_.calls, c.calls) << c.name;
  }
  // Back to a visible bar older than the kind's first date, which the stock holds.
  (void)stock_->InsertDay(0, 600000, 20231120);
  sink_.calls.clear();
  FakePane pane(0);
  pane.dates = {20231120, 20231201, 20231204, 20231205};
  pane.first_visible = 1;
  IChartPaneData* panes[] = {&pane};
  RequestPanesData(sink_, 2, "600000", panes);
  EXPECT_EQ(sink_.calls, (std::vector<Call>{{"day", "600000", 1, 20231120, 20231201, 0}}));
}

TEST_F(ChartRequestsTest, MinuteChartAndPaneSignals) {
  RequestMinuteChart(sink_, "600000", 5, true);
  EXPECT_EQ(sink_.calls.at(0), (Call{"minute", "600000", 1, 5}));
  FakePane a(50), b(50), c(120), d(120);
  IChartPaneData* panes[] = {&a, &b, &c, &d};
  RequestSignalsForPanes(sink_, "600000", panes, false);
  EXPECT_EQ(a.own_requests + b.own_requests, 1);
  EXPECT_EQ(c.own_requests + d.own_requests, 2);  // above 103: always
}

TEST_F(ChartRequestsTest, PastDayTicksSkipHeldDays) {
  // 2024-01-10 is a Wednesday: trading days before it are 9, 8, 5 (Friday).
  SetPastTicksHeldHook([](int32_t, int32_t day) { return day == 20240109 || day == 20240108; });
  RequestPastDayTicks(sink_, nullptr, 600000, 20240110, 3);
  ASSERT_EQ(sink_.calls.size(), 1u);
  EXPECT_EQ(sink_.calls[0], (Call{"ticks", "600000", 1, 20240105}));
  sink_.calls.clear();
  SetPastTicksHeldHook([](int32_t, int32_t) { return true; });
  RequestPastDayTicks(sink_, nullptr, 600000, 20240110, 3);  // all held
  RequestPastDayTicks(sink_, nullptr, 600000, 20240231, 3);  // no valid date
  EXPECT_TRUE(sink_.calls.empty());
}

TEST_F(ChartRequestsTest, QuoteWithRelated) {
  RequestQuoteWithRelated(sink_, 3, "399001", false);
  EXPECT_TRUE(sink_.calls.empty());
  RequestQuoteWithRelated(sink_, 3, "000001", true);
  ASSERT_EQ(sink_.calls.size(), 3u);
  EXPECT_EQ(sink_.calls[0].what, "rt");
  EXPECT_EQ(sink_.calls[1], (Call{"trend-if-stale", "399001"}));
  EXPECT_EQ(sink_.calls[2].what, "trend");
}

TEST(ChartRequestTexts, UniqueLines) {
  const std::vector<std::string> a = {"a", "", "b", "a"}, b = {"c", "b", ""};
  EXPECT_EQ(MergeUniqueStrings(a, b), "a\nb\nc");
  EXPECT_EQ(UniqueLines(a), "a\nb");
  EXPECT_EQ(UniqueLines({}), "");
}

}  // namespace
}  // namespace qa
