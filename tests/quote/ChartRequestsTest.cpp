/*
 * Checks which data a chart asks the server for, without a connection. The request functions are
 * handed a sink that records each request as a plain value, and fake panes that report a type, a
 * period class and a bar count. A test then compares the recorded calls, or the panes' own request
 * counters, with what it expects. The fixture holds the clock still and puts one stock into the
 * global stock manager, which it clears again afterwards.
 */
#include "quote/ChartRequests.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Stock.h"
#include "core/StockManager.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/SystemSections.h"
#include "platform/Clock.h"
#include "platform/Conventions.h"
#include "quote/GlobalAccessors.h"
#include "tests/support/TempDir.h"

namespace qa {
namespace {

// One recorded request in a form shared by all request types. The numbers go into a to d in
// argument order, and slots a request does not use stay 0, so an expected value can leave them
// out.
struct Call {
  std::string what;
  std::string code;
  int32_t a = 0, b = 0, c = 0, d = 0;
  bool operator==(const Call&) const = default;
};
// GoogleTest finds this operator through the namespace of Call and uses it to print both sides of
// a failed comparison.
std::ostream& operator<<(std::ostream& os, const Call& c) {
  return os << c.what << "(" << c.code << "," << c.a << "," << c.b << "," << c.c << "," << c.d << ")";
}

// Stands in for the connection. Each request is appended to calls in the order it was made, so
// tests can check both content and order.
class RecordingSink : public IChartRequestSink {
 public:
  bool IsConnected() override { return connected; }
  HWND MainWindow() override { return 7; }
  void RequestDayData(HWND, std::string_view code, int32_t kind, int32_t from, int32_t to, int32_t count) override {
    calls.push_back({"day", std::string(code), kind, from, to, count});
  }
  // The flag is stored as 1 or 0 in a, and the period follows in b.
  void RequestMinuteBarsSince(HWND, std::string_view code, bool more, uint8_t period) override {
    calls.push_back({"minute", std::string(code), more, period});
  }
  void RequestRealTime(HWND, std::string_view codes) override { calls.push_back({"rt", std::string(codes)}); }
  void RequestMinuteTrendIfStale(HWND, std::string_view code) override {
    calls.push_back({"trend-if-stale", std::string(code)});
  }
  void RequestMinuteTrend(HWND, std::string_view code) override { calls.push_back({"trend", std::string(code)}); }
  // Here the code is a number, so it is turned into text to fit the shared code field.
  void RequestPastTicks(TPastTickTarget*, int32_t code, int16_t days, int32_t date) override {
    calls.push_back({"ticks", std::to_string(code), days, date});
  }
  void RequestStrategyList(HWND, uint16_t kind, int32_t key, int32_t from, int32_t to) override {
    calls.push_back({"strategy", std::to_string(key), kind, from, to});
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

// A pane with fixed answers. Its type and period class are set once in the constructor, while the
// public fields can be changed by a test at any time.
class FakePane : public IChartPaneData {
 public:
  FakePane(uint8_t type, uint8_t period_class = 0, int needed = 100) : type_(type), class_(period_class), needed_(needed) {}
  uint8_t PaneType() const override { return type_; }
  uint8_t PeriodClass() const override { return class_; }
  int NeededBars() const override { return needed_; }
  bool HasBars() const override { return true; }
  int BarCount() const override { return static_cast<int>(dates.size()); }
  // at() throws on an index outside the list, so a bad bar index fails the test instead of reading
  // stray memory.
  int32_t BarDate(int i) const override { return dates.at(static_cast<size_t>(i)); }
  int FirstVisibleBar() const override { return first_visible; }
  // Counts the calls and ignores the arguments, as the tests ask only how often a pane fetched its
  // own data.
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
  // The time is a fraction of a day: 0.6 is 14:24. clock_ is declared before scoped_, so it exists
  // when scoped_ takes it and outlives it.
  ChartRequestsTest() : clock_(conv::EncodeDate(2024, 1, 10) + 0.6), scoped_(clock_) {
    stock_ = GetStockManager().AddStockByCode(600000, "S", 0);
  }
  // The stock manager, the hook and the settings are global, so whatever a test leaves there would
  // reach the next one.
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

// Kind 1 is asked for in every row with panes, and the other kinds depend on the pane types and,
// for type 50, on the period class.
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
    // Pointers are taken in a second loop, once the vector has its final size. Taken while it was
    // still growing, they would dangle after a reallocation.
    for (auto& p : panes) ptrs.push_back(&p);
    std::vector<int32_t> kinds;
    DataKindSet set = PaneDataKinds(ptrs);
    // The scan goes upward, so the expected lists in the table have to be in ascending order.
    for (size_t k = 0; k < set.size(); ++k)
      if (set.test(k)) kinds.push_back(static_cast<int32_t>(k));
    EXPECT_EQ(kinds, c.kinds) << int(c.types[0]) << "/" << int(c.period_class);
  }
  // Without panes even kind 1 is absent.
  EXPECT_TRUE(PaneDataKinds({}).none());
}

TEST_F(ChartRequestsTest, MinuteChartAndPaneSignals) {
  RequestMinuteChart(sink_, "600000", 5, true);
  EXPECT_EQ(sink_.calls.at(0), (Call{"minute", "600000", 1, 5}));
  FakePane a(50), b(50), c(120), d(120);
  IChartPaneData* panes[] = {&a, &b, &c, &d};
  RequestSignalsForPanes(sink_, "600000", panes, false);
  // Two panes of the same type up to 103 share one fetch, and the sum leaves open which of them
  // makes it.
  EXPECT_EQ(a.own_requests + b.own_requests, 1);
  EXPECT_EQ(c.own_requests + d.own_requests, 2);  // above 103: always
}

// Lines keep the order of their first appearance, and empty ones are dropped. In the merge, a
// gives "a" and "b", then b adds just "c".
TEST(ChartRequestTexts, UniqueLines) {
  const std::vector<std::string> a = {"a", "", "b", "a"}, b = {"c", "b", ""};
  EXPECT_EQ(MergeUniqueStrings(a, b), "a\nb\nc");
  EXPECT_EQ(UniqueLines(a), "a\nb");
  EXPECT_EQ(UniqueLines({}), "");
}

}  // namespace
}  // namespace qa
