/*
 * Checks how a numeric pane id or a class name becomes a pane object. An id maps to a class name,
 * and the maker registered under that name builds the pane; a name without a maker ends in the
 * candle pane. The tests call the factory directly or switch the pane held by a TStockImage, then
 * look at its dynamic type. The maker registry is global, so a test that adds a class must restore
 * the old state.
 */
#include "chart/CreateStockCalculate.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "chart/StockCalculateKLineBase.h"
#include "chart/StockImage.h"
#include "tests/chart/ChartTestBars.h"

namespace qa {
namespace {

// A stand-in for a pane class of a later subsystem.
class FakePane : public TStockCalculateEx {
 public:
  FakePane(TPaneHost& chart, int argument) : TStockCalculateEx(chart), argument_(argument) {}
  int Argument() const { return argument_; }
  void Calculate() override {}
  std::string GetTitle() override { return "fake"; }
  void GetDataTitles(int, TDataTitles& titles) override { titles.clear(); }
  void DrawCurves() override {}

 private:
  int argument_;
};

// Registers FakePane under a class name for the test's lifetime.
class ScopedFakeClass {
 public:
  explicit ScopedFakeClass(std::string name) : name_(std::move(name)) {
    // Registration hands back the maker that was there before, possibly an empty one. The
    // destructor registers it again, so later tests see the registry unchanged.
    old_ = RegisterPaneClass(name_, [](TPaneHost& chart, int argument) {
      return std::make_unique<FakePane>(chart, argument);
    });
  }
  ~ScopedFakeClass() { RegisterPaneClass(name_, std::move(old_)); }

 private:
  std::string name_;
  TPaneClassMaker old_;
};

TEST(CreateStockCalculateTest, EveryIdGivesAPaneAndUnbuiltOnesTheCandlePane) {
  TStockImage chart;
  for (int id = 0; id <= 255; ++id) {
    std::unique_ptr<TStockCalculate> pane = CreateStockCalculate(chart, id);
    ASSERT_NE(pane, nullptr) << id;
    // Only ids without a maker must give the candle pane, so the loop holds whichever classes
    // happen to be registered.
    if (!IsPaneClassRegistered(PaneClassName(id))) {
      EXPECT_NE(dynamic_cast<TStockKLine*>(pane.get()), nullptr) << id;
    }
  }
  for (int id : {31, 64, 65, 66, 67, 68, 75, 77, 98, 200}) {
    EXPECT_EQ(PaneClassName(id), "TStockKLine") << id;
    chart.SetPaneType(static_cast<uint8_t>(id));
    EXPECT_TRUE(chart.IsCandlePane()) << id;
    // The chart keeps reporting the requested id although the pane behind it is the candle pane.
    EXPECT_EQ(chart.PaneType(), id);
  }
  EXPECT_EQ(PaneClassName(41), PaneClassName(42));
  EXPECT_EQ(PaneClassName(59), "TStockCalculateZWX");
  EXPECT_EQ(PaneClassName(-1), "TStockKLine");
}

TEST(CreateStockCalculateTest, RegisteredClassesGetTheirIdsAndArguments) {
  TStockImage chart;
  {
    ScopedFakeClass fake("TStockSignal_JJDB");
    // Four ids share one class and differ in the argument passed to its maker: id 92 must arrive
    // as 114.
    for (auto [id, kind] : {std::pair{92, 114}, {95, 150}, {96, 141}, {97, 149}}) {
      chart.SetPaneType(static_cast<uint8_t>(id));
      auto* pane = dynamic_cast<FakePane*>(chart.Pane());
      ASSERT_NE(pane, nullptr) << id;
      EXPECT_EQ(pane->Argument(), kind);
      EXPECT_FALSE(chart.IsCandlePane());
    }
    chart.SetPaneClass("TStockSignal_JJDB");
    ASSERT_NE(dynamic_cast<FakePane*>(chart.Pane()), nullptr);
    EXPECT_EQ(chart.PaneClass(), "TStockSignal_JJDB");
  }
  // Unregistered again: the candle pane.
  chart.SetPaneType(92);
  EXPECT_TRUE(chart.IsCandlePane());
  chart.SetPaneClass("NoSuchPane");
  EXPECT_TRUE(chart.IsCandlePane());
}

TEST(CreateStockCalculateTest, AFreshPaneShowsTheChartsStockPeriodAndParameters) {
  TStockImage chart;
  TDayList bars = testing_bars::RandomWalk(60);
  RDataRecord_ZBCS params = chart.IndicatorParams();
  params.MALines.Days[0] = 5;
  chart.SetIndicatorParams(params);
  chart.SetStockCode("600000");
  chart.SetBars(&bars);
  chart.SetAdjust(true);
  // The pane type is set last, so the pane must pick up values given to the chart earlier.
  chart.SetPaneType(31);
  TStockCalculate& pane = *chart.Pane();
  EXPECT_EQ(pane.StockCode(), "600000");
  EXPECT_TRUE(pane.Adjust());
  EXPECT_EQ(pane.IndicatorParams().MALines.Days[0], 5);
  EXPECT_EQ(pane.DisplayedCount(), 60);
  EXPECT_EQ(pane.ValueFormat(), "%.2f");
}

}  // namespace
}  // namespace qa
