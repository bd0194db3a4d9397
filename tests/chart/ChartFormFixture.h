// A chart control on a form of a headless screen, showing a probe pane: a
// pane with a fixed value range that draws nothing but its background, and
// answers the chart's region, signal and switch-caption questions from its
// static fields. The probe pane also stands in for the region-level pane
// (type 48) and the two DYWQ signal panes (types 50 and 51) while a test
// runs.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "chart/CreateStockCalculate.h"
#include "chart/StockCalculate.h"
#include "chart/StockImage.h"
#include "chart/StockImageProperty.h"
#include "platform/Loop.h"
#include "platform/gfx/Fonts.h"
#include "platform/gfx/Form.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Screen.h"
#include "tests/chart/ChartTestBars.h"

namespace qa::testing_chart {

class ProbePane : public TStockCalculate {
 public:
  explicit ProbePane(TPaneHost& chart) : TStockCalculate(chart) {}

  static inline double min_value = 10;
  static inline double max_value = 20;
  static inline std::string caption;
  // Region answers: marks sit on the bars listed, the hint names the bar.
  static inline std::vector<int> region_bars;
  static inline std::string region_text;  // left-button text; empty: none

  void Calculate() override {}
  std::string GetTitle() override { return "P"; }
  void GetDataTitles(int, TDataTitles& titles) override { titles.clear(); }
  void DrawCurves() override {}
  void ComputeRange() override {
    SetMaxValue(max_value);
    SetMinValue(min_value);
  }
  std::string GetSwitchCaption() override { return caption; }
  bool HitRegionMark(int x, int, int& bar) override {
    bar = BarIndexAtX(x);
    for (int b : region_bars) {
      if (b == bar) return true;
    }
    bar = -1;
    return false;
  }
  void GetRegionHint(int bar, int& kind, std::string& text) override {
    kind = 7;
    text = "bar " + std::to_string(bar);
  }
  void GetRegionText(int x, int& kind, std::string& text, int& bar) override {
    kind = 3;
    text = region_text;
    bar = BarIndexAtX(x);
  }
  int SignalAt(int bar) override { return bar >= 0 ? 1000 + bar : -1; }
};

// `n` day bars from 2024-01-02 on consecutive days (key dates only need to
// rise), all at 15.000.
inline TDayList FlatBars(int n) {
  std::vector<testing_bars::Bar> rows;
  for (int i = 0; i < n; ++i) {
    const int32_t day = i % 28 + 1;
    const int32_t month = i / 28 + 1;
    rows.push_back({2024 * 10000 + month * 100 + day, 15000, 15000, 15000, 15000, 15000, 1000});
  }
  return testing_bars::MakeBars(rows);
}

class ChartFormTest : public ::testing::Test {
 protected:
  static constexpr TColor kBack = 0x000000;
  static constexpr TColor kLine = 0x00FFFF;

  void SetUp() override {
    ProbePane::min_value = 10;
    ProbePane::max_value = 20;
    ProbePane::caption.clear();
    ProbePane::region_bars.clear();
    ProbePane::region_text.clear();
    for (const char* name : {"TestProbe", "TStockCalculateRegionLevel", "TStockSignal_DYWQ_GD", "TStockSignal_DYWQ_DD"}) {
      saved_.emplace_back(name, RegisterPaneClass(name, [](TPaneHost& chart, int) {
                            return std::make_unique<ProbePane>(chart);
                          }));
    }
    form_ = &screen_.CreateForm<TForm>();
    form_->SetBounds(0, 0, 900, 600);
    form_->Show();
    chart_ = &form_->Add<TStockImage>(nullptr);
    chart_->SetBounds(20, 10, 800, 500);
    params_ = chart_->IndicatorParams();
    params_.ImageBackColor = kBack;
    params_.TableLineColor = kBack;
    params_.TitleColor = kBack;
    params_.DrawLineColor = kLine;
    chart_->SetIndicatorParams(params_);
    bars_ = FlatBars(100);
    chart_->SetStockCode("600000");
    chart_->SetBars(&bars_);
    chart_->SetPaneClass("TestProbe");
  }

  void TearDown() override {
    screen_.SetCursor(kCrDefault);
    for (auto& [name, maker] : saved_) RegisterPaneClass(name, std::move(maker));
  }

  // Screen coordinates of a chart point.
  TPoint At(int x, int y) const { return chart_->ClientToScreen({x, y}); }
  void Press(int x, int y, TMouseButton b = TMouseButton::kLeft) { screen_.MouseDown(At(x, y).x, At(x, y).y, b); }
  void Release(int x, int y, TMouseButton b = TMouseButton::kLeft) { screen_.MouseUp(At(x, y).x, At(x, y).y, b); }
  void Move(int x, int y) { screen_.MouseMove(At(x, y).x, At(x, y).y); }
  void Click(int x, int y) { screen_.Click(At(x, y).x, At(x, y).y); }
  void Drag(int x1, int y1, int x2, int y2, TMouseButton b = TMouseButton::kLeft) {
    screen_.Drag(At(x1, y1), At(x2, y2), 4, b);
  }

  // The form as shown, decoded from its PNG, in chart coordinates.
  TBitmap ShownPng() {
    TBitmap shown;
    RenderControl(*form_, shown);
    std::vector<uint8_t> png;
    EXPECT_TRUE(shown.EncodePng(png));
    TBitmap decoded;
    EXPECT_TRUE(decoded.LoadFromMemory(png));
    return decoded;
  }
  TColor ChartPixel(const TBitmap& picture, int x, int y) const {
    return picture.Pixel(chart_->Left() + x, chart_->Top() + y);
  }
  // The rows of column x (chart coordinates) between y0 and y1 that show
  // the drawing-line colour.
  std::vector<int> LineRows(const TBitmap& picture, int x, int y0, int y1) const {
    std::vector<int> rows;
    for (int y = y0; y <= y1; ++y) {
      if (ChartPixel(picture, x, y) == kLine) rows.push_back(y);
    }
    return rows;
  }

  ScopedStableFontMetrics stable_;
  MessageLoop loop_;
  TScreen screen_{1200, 800};
  TForm* form_ = nullptr;
  TStockImage* chart_ = nullptr;
  RDataRecord_ZBCS params_;
  TDayList bars_;
  std::vector<std::pair<std::string, TPaneClassMaker>> saved_;
};

}  // namespace qa::testing_chart
