#include "chart/StockCalculate.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Period.h"
#include "core/RecordList.h"
#include "platform/Clock.h"
#include "platform/Loop.h"
#include "platform/gfx/Fonts.h"
#include "platform/gfx/RecordingCanvas.h"
#include "tests/chart/ChartTestBars.h"
#include "tests/chart/PaneTestHost.h"
#include "tests/support/TempDir.h"

namespace qa {
namespace {

using testing_bars::Bar;
using testing_bars::MakeBars;
using testing_pane::TestHost;

// A pane of candles over the bars' lows and highs, counting the framework's
// calls.
class TestPane : public TStockCalculate {
 public:
  using TStockCalculate::TStockCalculate;

  int calculated = 0, layouts = 0, scales = 0, curves = 0, flashes = 0;
  bool last_phase = false;
  bool draw_candles = false;
  TDataTitles titles;
  std::vector<double> line_values;  // GetLineValue by bar index

  void Calculate() override { ++calculated; }
  std::string GetTitle() override { return "TEST"; }
  void GetDataTitles(int /*bar*/, TDataTitles& out) override { out = titles; }
  void DrawCurves() override {
    ++curves;
    if (draw_candles) DrawPriceBars();
  }
  void Layout() override {
    ++layouts;
    TStockCalculate::Layout();
  }
  void ComputeScale() override {
    ++scales;
    TStockCalculate::ComputeScale();
  }
  void UpdateRange(int bar) override {
    const RDataRecord_STK_DAY* d = GetBar(bar, false);
    WidenRange(d->base.low, d->base.high);
  }
  void DrawFlash(bool phase) override {
    ++flashes;
    last_phase = phase;
  }
  bool draws_flash = true;
  bool DrawsFlash() const override { return draws_flash; }
  double GetLineValue(int bar, int /*line*/) override {
    return bar < static_cast<int>(line_values.size()) ? line_values[static_cast<size_t>(bar)] : 0;
  }
};

// A pane that supplies nothing.
class BarePane : public TStockCalculate {
 public:
  using TStockCalculate::TStockCalculate;
};

// `n` day bars, twenty per month from January 2024, closes between 11.00
// and 11.90. Among bars 20..119 (the newest hundred) the lowest low is
// 10.000 (bar 50) and the highest high 13.600 (bar 70); bar 5, outside
// them, reaches 20.000.
TDayList MonthBars(int n = 120) {
  std::vector<Bar> rows;
  int32_t prev = 11000;
  for (int i = 0; i < n; ++i) {
    const int32_t date = 20240000 + (1 + i / 20) * 100 + 1 + i % 20;
    const int32_t close = 11000 + (i % 10) * 100;
    int32_t high = std::max(prev, close) + 100;
    int32_t low = std::min(prev, close) - 100;
    if (i == 50) low = 10000;
    if (i == 70) high = 13600;
    if (i == 5) high = 20000;
    rows.push_back({date, prev, prev, high, low, close, 1000});
    prev = close;
  }
  return MakeBars(rows);
}

// Writes the picture to a temporary folder and, when QA_CHART_PNG_DIR names
// a folder, a copy there for a look by eye. Returns the temporary path.
std::string WritePng(const TBitmap& picture, const test::TempDir& dir, const std::string& name) {
  if (const char* keep = std::getenv("QA_CHART_PNG_DIR")) picture.SaveToPng(std::string(keep) + "/" + name);
  const std::string path = dir.Sub(name);
  EXPECT_TRUE(picture.SaveToPng(path)) << path;
  return path;
}

// A chart with a pane attached to its bars, the range made valid as the
// chart's redraw does before the pane paints.
struct Fixture {
  Fixture(int width, int height, const TDayList* bars, bool recording = false, bool date_axis = true)
      : host(width, height, recording) {
    host.source_.Data.Bars = bars;
    host.source_.Data.StockCode = "600000";
    host.source_.ShowDateAxis = date_axis;
    pane = std::make_unique<TestPane>(host);
    host.pane_ = pane.get();
    pane->Attach(host);
  }
  void Paint() {
    host.LayoutObject().EnsureRange(host, pane->DisplayedBars());
    pane->Paint();
  }
  RecordingCanvas& Rec() { return *host.Recorder(); }
  std::vector<const DrawCall*> Calls(DrawCall::Op op) {
    std::vector<const DrawCall*> out;
    for (const DrawCall& c : Rec().Calls()) {
      if (c.op == op) out.push_back(&c);
    }
    return out;
  }
  std::vector<const DrawCall*> DottedLines() {
    std::vector<const DrawCall*> out;
    for (const DrawCall* c : Calls(DrawCall::Op::kLine)) {
      if (c->pen.style == PenStyle::kDot) out.push_back(c);
    }
    return out;
  }

  TestHost host;
  std::unique_ptr<TestPane> pane;
};

// ---- painting to pixels -------------------------------------------------------------

TEST(StockCalculateTest, PaintsGridFrameAndDateAxisAtTwoSizes) {
  const TDayList bars = MonthBars();
  Fixture f(600, 400, &bars);
  const RDataRecord_ZBCS& p = f.host.params_;
  test::TempDir dir;

  struct Size {
    int width, height;
    TRect pane;
    std::vector<int> grid_y;
    std::vector<int> ticks_x;  // month changes at bars 40, 60, 80, 100
  };
  const Size sizes[] = {
      {600, 400, {70, 20, 570, 380}, {20, 71, 123, 174, 226, 277, 329}, {172, 272, 372, 472}},
      {800, 300, {70, 20, 770, 280}, {20, 72, 124, 176, 228}, {213, 353, 493, 633}},
  };
  for (const Size& s : sizes) {
    SCOPED_TRACE(testing::Message() << s.width << "x" << s.height);
    f.host.SetSize(s.width, s.height);
    f.Paint();
    EXPECT_EQ(f.pane->PaneRect(), s.pane);
    EXPECT_EQ(f.pane->FirstIndex(), 20);
    EXPECT_EQ(f.pane->EndIndex(), 120);
    EXPECT_EQ(f.pane->MinValue(), 10000);
    EXPECT_NEAR(f.pane->MaxValue(), 13600, 1e-6);  // bar 5 is not visible

    // Read back what was written.
    const std::string path = WritePng(f.host.Bitmap(), dir, "pane_" + std::to_string(s.width) + ".png");
    TBitmap png;
    ASSERT_TRUE(png.LoadFromFile(path)) << png.Error();
    ASSERT_EQ(png.Width(), s.width);

    const int mid_y = (s.pane.top + s.pane.bottom) / 2;
    const int mid_x = (s.pane.left + s.pane.right) / 2;
    for (int y : s.grid_y) {
      // Dotted: three pixels on, three off, from the pane's left edge.
      EXPECT_EQ(png.Pixel(s.pane.left + 1, y), p.TableLineColor) << y;
      EXPECT_EQ(png.Pixel(s.pane.left + 2, y), p.TableLineColor) << y;
      if (y != s.pane.top) {  // the frame's top edge has no gaps
        EXPECT_EQ(png.Pixel(s.pane.left + 4, y), p.ImageBackColor) << y;
      }
      EXPECT_EQ(png.Pixel(s.pane.left + 6, y), p.TableLineColor) << y;
      EXPECT_EQ(png.Pixel(s.pane.left + 3, y + 1), p.ImageBackColor) << y;
    }
    // The frame of the plot rectangle; nothing beside it.
    EXPECT_EQ(png.Pixel(s.pane.left, mid_y + 3), p.TableLineColor);
    EXPECT_EQ(png.Pixel(s.pane.right - 1, mid_y + 3), p.TableLineColor);
    EXPECT_EQ(png.Pixel(mid_x, s.pane.bottom - 1), p.TableLineColor);
    EXPECT_EQ(png.Pixel(s.pane.left - 1, mid_y + 3), p.ImageBackColor);
    EXPECT_EQ(png.Pixel(s.pane.right, mid_y + 3), p.ImageBackColor);
    EXPECT_EQ(png.Pixel(s.pane.right + 5, s.pane.bottom + 10), p.ImageBackColor);
    // Date-axis ticks, five pixels under the pane.
    for (int x : s.ticks_x) {
      EXPECT_EQ(png.Pixel(x, s.pane.bottom), kDateAxisTickColor) << x;
      EXPECT_EQ(png.Pixel(x, s.pane.bottom + 4), kDateAxisTickColor) << x;
      EXPECT_EQ(png.Pixel(x, s.pane.bottom + 5), p.ImageBackColor) << x;
    }
  }
  EXPECT_EQ(f.pane->layouts, 2);
  EXPECT_EQ(f.host.image_changed_, 2);
}

TEST(StockCalculateTest, CandlesOnPixels) {
  // Twenty columns 25 pixels wide: a rising hollow candle and a falling one.
  const TDayList bars = MakeBars({{20240102, 1000, 1000, 1150, 950, 1100, 1},
                                  {20240103, 1100, 1100, 1150, 950, 1000, 1}});
  Fixture f(600, 400, &bars, false, false);
  f.host.LayoutObject().SetVisibleCount(f.host, 20);
  f.pane->draw_candles = true;
  f.Paint();
  const TChartScale& s = f.pane->ChartScale();
  const RDataRecord_ZBCS& p = f.host.params_;
  TBitmap& b = f.host.Bitmap();
  ASSERT_DOUBLE_EQ(s.BarPitch(), 25);
  const int up_mid = (s.ValueToY(1100) + s.ValueToY(1000)) / 2 + 3;  // off the grid lines
  EXPECT_EQ(b.Pixel(s.BodyLeft(0), up_mid), p.UpKline);          // outline
  EXPECT_EQ(b.Pixel(s.CenterX(0) + 2, up_mid), p.ImageBackColor);  // hollow
  EXPECT_EQ(b.Pixel(s.CenterX(0), s.ValueToY(1150) + 1), p.UpKline);  // upper shadow
  EXPECT_EQ(b.Pixel(s.CenterX(1) + 2, up_mid), p.DownKline);          // filled
  test::TempDir dir;
  WritePng(b, dir, "candles.png");
}

// ---- recorded drawing -----------------------------------------------------------------

TEST(StockCalculateTest, TitleGridLabelsAndDateTexts) {
  ScopedStableFontMetrics stable;
  const TDayList bars = MonthBars();
  Fixture f(600, 400, &bars, true);
  f.pane->SetValueFormat("%.2f");
  f.pane->SetDivisor(1000);
  f.pane->SetShowPeriodLabel(true);
  f.Paint();
  const RDataRecord_ZBCS& p = f.host.params_;

  struct Text {
    std::string text;
    int x, y;
    TColor color;
    int height;
  };
  // Stable metrics: 12-pixel text is 6 pixels per Latin character, lines
  // 14 high.
  const std::vector<Text> want = {
      {"13.60", 38, 8, p.TitleColor, 12},  {"13.09", 38, 59, p.TitleColor, 12},
      {"12.57", 38, 111, p.TitleColor, 12}, {"12.06", 38, 162, p.TitleColor, 12},
      {"11.54", 38, 214, p.TitleColor, 12}, {"11.03", 38, 265, p.TitleColor, 12},
      {"10.51", 38, 317, p.TitleColor, 12}, {"TEST", 70, 3, p.TitleColor, 12},
      {"2024", 41, 382, kColorSilver, 12},  {"3", 174, 382, kColorSilver, 12},
      {"4", 274, 382, kColorSilver, 12},    {"5", 374, 382, kColorSilver, 12},
      {"6", 474, 382, kColorSilver, 12},    {"日线", 2, 2, kColorRed, 16},
  };
  const std::vector<const DrawCall*> texts = f.Calls(DrawCall::Op::kTextOut);
  ASSERT_EQ(texts.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(want[i].text);
    EXPECT_EQ(texts[i]->text, want[i].text);
    EXPECT_EQ(texts[i]->points.at(0), (TPoint{want[i].x, want[i].y}));
    EXPECT_EQ(texts[i]->font.color, want[i].color);
    EXPECT_EQ(texts[i]->font.height, want[i].height);
    EXPECT_EQ(texts[i]->font.name, "宋体");
  }
  EXPECT_TRUE(texts[7]->font.bold);  // the title is always bold
  EXPECT_FALSE(texts[0]->font.bold);
  EXPECT_EQ(f.pane->TitleLeft(), 70 + 24 + 2);  // cursor values start after the title
  EXPECT_EQ(f.host.items_strip_, (TRect{70, 0, 570, 20}));
  EXPECT_EQ(f.host.items_caption_, "");

  // Bold fonts: a higher title strip and larger text.
  f.host.params_.FontBold = true;
  f.pane->SetIndicatorParams(f.host.params_);
  f.Rec().Clear();
  f.Paint();
  const std::vector<const DrawCall*> bold = f.Calls(DrawCall::Op::kTextOut);
  ASSERT_FALSE(bold.empty());
  EXPECT_EQ(f.pane->PaneRect().top, 30);
  bool title_seen = false;
  for (const DrawCall* c : bold) {
    if (c->text != "TEST") continue;
    title_seen = true;
    EXPECT_EQ(c->font.height, 18);
    EXPECT_EQ(c->points.at(0), (TPoint{70, 4}));  // (30 - 22) / 2
  }
  EXPECT_TRUE(title_seen);
}

// Dense bars whose axis label changes at every bar (as minute periods give)
// and a narrow range in a short value format: no two date labels overlap and
// no value label repeats the one above it.
TEST(StockCalculateTest, AxisLabelsNeitherOverlapNorRepeat) {
  ScopedStableFontMetrics stable;
  std::vector<Bar> rows;
  for (int i = 0; i < 120; ++i) {
    const int32_t date = (2000 + i / 12) * 10000 + (1 + i % 12) * 100 + 1;
    rows.push_back({date, 11000, 11000, 11060 + i % 3 * 10, 11000, 11030, 1000});
  }
  const TDayList bars = MakeBars(rows);
  Fixture f(600, 400, &bars, true);
  f.pane->SetValueFormat("%.1f");
  f.pane->SetDivisor(1000);
  f.Paint();
  const int axis_y = f.pane->PaneRect().bottom + 2;
  std::vector<const DrawCall*> dates, values;
  for (const DrawCall* c : f.Calls(DrawCall::Op::kTextOut)) {
    if (c->points.at(0).y == axis_y) {
      dates.push_back(c);
    } else if (c->text != "TEST") {
      values.push_back(c);
    }
  }
  ASSERT_GT(dates.size(), 5u);
  for (size_t i = 2; i < dates.size(); ++i) {  // the first is the year, left of the plot
    const int end_before = dates[i - 1]->points[0].x + 6 * static_cast<int>(dates[i - 1]->text.size());
    EXPECT_GT(dates[i]->points[0].x, end_before) << dates[i - 1]->text << " " << dates[i]->text;
  }
  ASSERT_GT(values.size(), 1u);
  for (size_t i = 1; i < values.size(); ++i) EXPECT_NE(values[i]->text, values[i - 1]->text);
}

TEST(StockCalculateTest, GridLineCountFollowsThePlotHeight) {
  struct Case {
    int chart_height;
    std::vector<int> lines_y;
  };
  const Case cases[] = {
      {140, {20, 80}},  // plot 120 high: two lines, the top one on the plot's top
      {40, {}},         // plot 20 high: none
  };
  const TDayList bars = MonthBars();
  for (const Case& c : cases) {
    Fixture f(600, c.chart_height, &bars, true, false);
    f.Paint();
    const std::vector<const DrawCall*> lines = f.DottedLines();
    ASSERT_EQ(lines.size(), c.lines_y.size()) << c.chart_height;
    for (size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i]->points[0], (TPoint{70, c.lines_y[i]}));
      EXPECT_EQ(lines[i]->points[1], (TPoint{570, c.lines_y[i]}));
      EXPECT_EQ(lines[i]->pen.color, f.host.params_.TableLineColor);
    }
  }
}

TEST(StockCalculateTest, FlatBarsGetNoScaleAndNoCurves) {
  ScopedStableFontMetrics stable;
  std::vector<Bar> rows;
  for (int i = 0; i < 30; ++i) rows.push_back({20240101 + i, 10000, 10000, 10000, 10000, 10000, 1});
  const TDayList bars = MakeBars(rows);
  Fixture f(600, 400, &bars, true);
  f.Paint();
  EXPECT_EQ(f.pane->Scale(), 0);
  EXPECT_EQ(f.pane->MaxValue(), 10000);
  EXPECT_EQ(f.pane->MinValue(), 10000);
  EXPECT_EQ(f.pane->curves, 0);
  EXPECT_EQ(f.DottedLines().size(), 7u);  // the grid is still there
  EXPECT_EQ(f.Calls(DrawCall::Op::kTextOut).front()->text, "10000");
}

TEST(StockCalculateTest, ChartLowerThanItsBandsGetsAnEmptyPane) {
  const TDayList bars = MonthBars();
  Fixture f(600, 30, &bars, true);  // 20 title + 20 date band > 30
  f.Paint();
  EXPECT_EQ(f.pane->PaneRect(), (TRect{70, 20, 570, 20}));
  EXPECT_EQ(f.pane->curves, 0);
  EXPECT_TRUE(f.DottedLines().empty());
}

TEST(StockCalculateTest, CandleColoursAndShapes) {
  const TDayList bars = MakeBars({
      {20240102, 1000, 1000, 1150, 950, 1100, 1},  // rising: hollow body
      {20240103, 1100, 1100, 1150, 950, 1000, 1},  // falling: filled body
      {20240104, 1000, 0, 1050, 1050, 1050, 1},    // open 0: flat line at the close
      {20240105, 1100, 1000, 1000, 1000, 1000, 1},  // unchanged under the previous close
  });
  Fixture f(600, 400, &bars, true, false);
  f.host.LayoutObject().SetVisibleCount(f.host, 20);
  f.pane->draw_candles = true;
  f.Paint();
  const RDataRecord_ZBCS& p = f.host.params_;
  const TChartScale& s = f.pane->ChartScale();

  const std::vector<const DrawCall*> bodies = f.Calls(DrawCall::Op::kRectangle);
  ASSERT_EQ(bodies.size(), 2u);
  EXPECT_EQ(bodies[0]->pen.color, p.UpKline);
  EXPECT_EQ(bodies[0]->brush.style, BrushStyle::kClear);
  EXPECT_EQ(bodies[0]->rect, (TRect{s.BodyLeft(0), s.ValueToY(1100), s.BodyRight(0), s.ValueToY(1000)}));
  EXPECT_EQ(bodies[1]->pen.color, p.DownKline);
  EXPECT_EQ(bodies[1]->brush.style, BrushStyle::kSolid);

  // The flat candles are horizontal lines across the body.
  std::vector<const DrawCall*> flat;
  for (const DrawCall* c : f.Calls(DrawCall::Op::kLine)) {
    if (c->pen.style == PenStyle::kSolid && c->points[0].y == c->points[1].y &&
        c->points[1].x - c->points[0].x < 25) {
      flat.push_back(c);
    }
  }
  ASSERT_EQ(flat.size(), 2u);
  EXPECT_EQ(flat[0]->pen.color, p.UpKline);
  EXPECT_EQ(flat[0]->points[0], (TPoint{s.BodyLeft(2), s.ValueToY(1050)}));
  EXPECT_EQ(flat[0]->points[1], (TPoint{s.BodyRight(2), s.ValueToY(1050)}));
  EXPECT_EQ(flat[1]->pen.color, p.DownKline);
}

TEST(StockCalculateTest, LineSeriesTurnsDottedAtSimulatedBars) {
  const TDayList bars = MonthBars(30);
  TDataList_MNSJ specs;
  specs.Add({3, 0, 6.0});
  Fixture f(600, 400, &bars, true, false);
  f.host.source_.Data.SimulationSpecs = &specs;
  f.pane->Attach(f.host);  // 30 bars and 3 simulated
  ASSERT_EQ(f.pane->DisplayedCount(), 33);
  for (int i = 0; i < 33; ++i) f.pane->line_values.push_back(i < 2 ? 0 : 10500 + i * 10);
  f.Paint();
  f.Rec().Clear();
  f.pane->DrawLineSeries(0, kColorYellow, true, 20);
  const std::vector<const DrawCall*> lines = f.Calls(DrawCall::Op::kLine);
  ASSERT_EQ(lines.size(), 30u);  // 32 segments; the first two start at 0
  for (size_t i = 0; i < lines.size(); ++i) {
    const int right_bar = static_cast<int>(i) + 3;
    EXPECT_EQ(lines[i]->pen.style, right_bar >= 30 ? PenStyle::kDot : PenStyle::kSolid) << i;
    EXPECT_EQ(lines[i]->pen.width, 10);  // clamped
    EXPECT_EQ(lines[i]->points[1].x, f.pane->BarCenterX(right_bar));
  }
  EXPECT_EQ(f.host.Recorder()->GetPen().width, 1);
  EXPECT_EQ(f.host.Recorder()->GetPen().style, PenStyle::kSolid);
}

// The head of a padded title row that fits a width: whole fields only.
TEST(StockCalculateTest, TitleFieldsThatFitAWidth) {
  ScopedStableFontMetrics stable;
  RecordingCanvas canvas;
  canvas.SetFontSize(12);
  const int w = canvas.TextWidth("0");
  ASSERT_GT(w, 0);
  const std::string row = "20240102    开:9.48      高:9.54      ";
  const std::string two = "20240102    开:9.48";
  struct Case {
    std::string text;
    int width;
    std::string head;
  } cases[] = {
      {row, canvas.TextWidth(row), "20240102    开:9.48      高:9.54"},      // all of it
      {row, canvas.TextWidth(two), two},                                   // exactly two fields
      {row, canvas.TextWidth(two) - 1, "20240102"},                        // one pixel short: one
      {row, canvas.TextWidth("2024010"), ""},                              // not even the first
      {"MA5 0.00      ", canvas.TextWidth("MA5 0.00"), "MA5 0.00"},        // one blank parts no field
      {"开:12138.09 高:12171.57 ", canvas.TextWidth("开:12138.09 高:1"), "开:12138.09"},  // but before a label
      {"MA5 0.00      ", canvas.TextWidth("MA5 0.0"), ""},
      {"", 100, ""},
      {"    ", 100, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " in " + std::to_string(c.width));
    EXPECT_EQ(TitleFieldsThatFit(canvas, c.text, c.width), c.head);
  }
}

TEST(StockCalculateTest, CursorValuesGoOntoTheParentAndRubOutTheLastRow) {
  ScopedStableFontMetrics stable;
  const TDayList bars = MonthBars();
  Fixture f(600, 400, &bars, true);
  f.Paint();
  RecordingCanvas& parent = f.host.Parent();
  const TColor back = f.host.params_.ImageBackColor;
  // Chart at (10, 40) in its parent; title "TEST" ends the title part at 96;
  // the row runs from x 111 to the limit 580, y 45..65.
  f.pane->titles = {{"MA5:12.34", kColorRed}, {"MA10:11.00", kColorLime}};
  f.pane->DrawCursorValues(300);
  f.pane->titles = {{"X", kColorRed}};
  f.pane->DrawCursorValues(300);
  f.pane->titles = {{std::string(100, 'W'), kColorRed}, {"never", kColorLime}};
  f.pane->DrawCursorValues(300);
  // A row of padded fields too long for the panel: the seven whole fields
  // that fit, the rest rubbed out.
  std::string fields;
  for (int i = 0; i < 50; ++i) fields += "F" + std::to_string(10 + i) + std::string(9, ' ');
  f.pane->titles = {{fields, kColorRed}, {"never", kColorLime}};
  f.pane->DrawCursorValues(300);

  struct Want {
    DrawCall::Op op;
    std::string text;
    TRect rect;
    TColor color;  // font colour of texts, brush colour of fills
  };
  const std::vector<Want> want = {
      {DrawCall::Op::kDrawText, "MA5:12.34", {111, 45, 165, 65}, kColorRed},
      {DrawCall::Op::kDrawText, "MA10:11.00", {165, 45, 225, 65}, kColorLime},
      {DrawCall::Op::kFillRect, "", {225, 45, 579, 65}, back},
      {DrawCall::Op::kDrawText, "X", {111, 45, 117, 65}, kColorRed},
      {DrawCall::Op::kFillRect, "", {117, 45, 579, 65}, back},
      {DrawCall::Op::kDrawText, std::string(100, 'W'), {111, 45, 580, 65}, kColorRed},  // cut at the limit
      {DrawCall::Op::kDrawText, fields.substr(0, 75), {111, 45, 561, 65}, kColorRed},
      {DrawCall::Op::kFillRect, "", {561, 45, 579, 65}, back},
  };
  ASSERT_EQ(parent.Calls().size(), want.size()) << parent.Dump();
  for (size_t i = 0; i < want.size(); ++i) {
    const DrawCall& c = parent.Calls()[i];
    SCOPED_TRACE(c.ToString());
    EXPECT_EQ(c.op, want[i].op);
    EXPECT_EQ(c.text, want[i].text);
    EXPECT_EQ(c.rect, want[i].rect);
    if (c.op == DrawCall::Op::kDrawText) {
      EXPECT_EQ(c.font.color, want[i].color);
      EXPECT_EQ(c.brush.color, back);
    } else {
      EXPECT_EQ(c.brush.color, want[i].color);
    }
  }

  // Nothing without a parent, left of the pane or without titles.
  parent.Clear();
  f.pane->DrawCursorValues(20);
  f.pane->titles.clear();
  f.pane->DrawCursorValues(300);
  f.host.has_parent_ = false;
  f.pane->titles = {{"X", kColorRed}};
  f.pane->DrawCursorValues(300);
  EXPECT_TRUE(parent.Calls().empty());
}

// ---- framework behaviour --------------------------------------------------------------

TEST(StockCalculateTest, LaysOutOnlyWhenSizeOrRangeChanges) {
  const TDayList bars = MonthBars();
  Fixture f(600, 400, &bars, true);
  f.Paint();
  f.Paint();
  EXPECT_EQ(f.pane->layouts, 1);
  EXPECT_EQ(f.pane->scales, 1);

  struct Step {
    const char* what;
    void (*change)(Fixture&);
    int layouts, scales;
  };
  const Step steps[] = {
      {"nothing", [](Fixture&) {}, 1, 1},
      {"size", [](Fixture& x) { x.host.SetSize(700, 400); }, 2, 2},
      {"range", [](Fixture& x) { x.host.LayoutObject().MoveLeft(x.host, 10); }, 2, 3},
      {"margin", [](Fixture& x) { x.pane->SetBottomMargin(18); }, 3, 4},
      {"title band", [](Fixture& x) { x.host.TitleArea().TopBand = 40; }, 4, 5},
      {"parameters", [](Fixture& x) { x.pane->SetIndicatorParams(x.host.params_); }, 5, 6},
      {"new data", [](Fixture& x) { x.pane->SetData(x.pane->RawBars()); }, 6, 7},
      {"visible count", [](Fixture& x) { x.host.LayoutObject().SetVisibleCount(x.host, 50); }, 7, 8},
  };
  for (const Step& s : steps) {
    s.change(f);
    f.Paint();
    EXPECT_EQ(f.pane->layouts, s.layouts) << s.what;
    EXPECT_EQ(f.pane->scales, s.scales) << s.what;
  }
  // The cached scale follows the range: a page to the left shows bar 5.
  f.host.LayoutObject().ShowFirst(f.host);
  f.Paint();
  EXPECT_NEAR(f.pane->MaxValue(), 20000, 1e-6);
}

TEST(StockCalculateTest, AttachTakesTheChartsFlags) {
  ScopedStableFontMetrics stable;
  const TDayList bars = MonthBars();
  TestHost host(600, 400);
  host.source_.Data.Bars = &bars;
  host.source_.ShowDateAxis = true;
  host.source_.ShowPeriodLabel = true;
  host.source_.DisplayMessageSign = true;
  TestPane pane(host);
  EXPECT_FALSE(host.switch_enabled_);  // a new pane disables the switch button
  EXPECT_EQ(pane.MarkWidth(), StableTextExtent("◆", 12).cx);  // measured in 宋体 9 points
  EXPECT_EQ(pane.MarkHeight(), 14);
  pane.Attach(host);
  EXPECT_EQ(pane.calculated, 1);
  EXPECT_EQ(pane.DisplayedCount(), 120);
  EXPECT_TRUE(pane.ShowDateAxis());
  EXPECT_EQ(host.TitleArea().BottomBand, 20);
  EXPECT_TRUE(pane.ShowPeriodLabel());
  EXPECT_EQ(pane.TopMargin(), 14 + 3);
  pane.SetShowDateAxis(false);
  EXPECT_EQ(host.TitleArea().BottomBand, 0);
}

TEST(StockCalculateTest, BarAccess) {
  const TDayList bars = MonthBars();
  Fixture f(600, 400, &bars, true);
  f.Paint();
  TestPane& pane = *f.pane;
  ASSERT_NE(pane.BarAtColumn(0), nullptr);
  EXPECT_EQ(pane.BarAtColumn(0)->key_date, bars[20]->key_date);
  EXPECT_EQ(pane.BarAtColumn(99)->key_date, bars[119]->key_date);
  EXPECT_EQ(pane.BarAtColumn(100), nullptr);
  EXPECT_EQ(pane.BarAtColumn(-1), nullptr);  // the bar at EndIndex: past the list
  EXPECT_EQ(pane.GetBar(119, true)->key_date, bars[119]->key_date);
  EXPECT_EQ(pane.GetBar(120, false), nullptr);
  EXPECT_EQ(pane.GetBar(-1, false), nullptr);
  // x inside column 3 names bar 23; x = -1 the last bar.
  EXPECT_EQ(pane.BarIndexAtX(70 + 3 * 5 + 2), 23);
  EXPECT_EQ(pane.BarIndexAtX(-1), 119);
  EXPECT_EQ(pane.BarIndexAtX(60), -1);
}

TEST(StockCalculateTest, FlashStepsOnlyWhenOnScreen) {
  const TDayList bars = MonthBars();
  Fixture f(600, 400, &bars, true);
  f.host.params_.FlashSignals = true;
  f.pane->SetIndicatorParams(f.host.params_);
  f.Paint();
  f.host.visible_ = false;  // hidden behind a parent that is not visible
  f.pane->FlashTick();
  EXPECT_EQ(f.pane->FlashCount(), 0);
  EXPECT_EQ(f.pane->flashes, 0);
  f.host.visible_ = true;
  f.pane->FlashTick();
  EXPECT_EQ(f.pane->FlashCount(), 1);
  EXPECT_FALSE(f.pane->last_phase);
  f.pane->FlashTick();
  EXPECT_TRUE(f.pane->last_phase);
  f.host.params_.FlashSignals = false;
  f.pane->SetIndicatorParams(f.host.params_);
  f.pane->FlashTick();
  EXPECT_EQ(f.pane->flashes, 2);
  EXPECT_FALSE(f.pane->Busy());
}

// One timer steps every pane: each pane flashes once an interval, and a pane
// freed meanwhile drops out of the steps.
TEST(StockCalculateTest, OneTimerStepsEveryPane) {
  FakeClock clock;
  ScopedClock scoped(clock);
  MessageLoop loop;
  const TDayList bars = MonthBars();
  auto a = std::make_unique<Fixture>(600, 400, &bars, true);
  auto b = std::make_unique<Fixture>(600, 400, &bars, true);
  for (Fixture* f : {a.get(), b.get()}) {
    f->host.params_.FlashSignals = true;
    f->pane->SetIndicatorParams(f->host.params_);
    f->Paint();
  }
  ASSERT_TRUE(loop.AdvanceClock(kFlashIntervalMs - 1));
  EXPECT_EQ(a->pane->FlashCount(), 0);
  ASSERT_TRUE(loop.AdvanceClock(1));
  EXPECT_EQ(a->pane->FlashCount(), 1);
  EXPECT_EQ(b->pane->FlashCount(), 1);
  b.reset();
  ASSERT_TRUE(loop.AdvanceClock(kFlashIntervalMs));
  EXPECT_EQ(a->pane->FlashCount(), 2);
}

// The shared timer runs only while a shown pane flashes: an idle program
// with nothing to flash is not woken. A paint starts it; the first step no
// pane wants stops it.
TEST(StockCalculateTest, FlashTimerRunsOnlyWhileAShownPaneFlashes) {
  FakeClock clock;
  ScopedClock scoped(clock);
  MessageLoop loop;
  const TDayList bars = MonthBars();
  Fixture f(600, 400, &bars, true);
  auto set_flash = [&](bool on) {
    f.host.params_.FlashSignals = on;
    f.pane->SetIndicatorParams(f.host.params_);
  };
  set_flash(false);
  f.Paint();
  EXPECT_EQ(loop.NextTimerDueMs(), -1) << "flashing signals off";
  set_flash(true);
  f.Paint();
  EXPECT_EQ(loop.NextTimerDueMs(), clock.SteadyMs() + kFlashIntervalMs);
  ASSERT_TRUE(loop.AdvanceClock(kFlashIntervalMs));
  EXPECT_EQ(f.pane->FlashCount(), 1);
  f.Paint();  // a paint of a running timer keeps its rhythm
  EXPECT_EQ(loop.NextTimerDueMs(), clock.SteadyMs() + kFlashIntervalMs);

  f.host.visible_ = false;  // the chart went out of view: the next step stops the timer
  ASSERT_TRUE(loop.AdvanceClock(kFlashIntervalMs));
  EXPECT_EQ(loop.NextTimerDueMs(), -1);
  ASSERT_TRUE(loop.AdvanceClock(10 * kFlashIntervalMs));
  EXPECT_EQ(f.pane->FlashCount(), 1);

  f.host.visible_ = true;  // back in view: its paint starts the steps again
  f.Paint();
  ASSERT_TRUE(loop.AdvanceClock(2 * kFlashIntervalMs));
  EXPECT_EQ(f.pane->FlashCount(), 3);
  EXPECT_NE(loop.NextTimerDueMs(), -1);

  f.pane->draws_flash = false;  // a pane that never draws a flash wants no steps
  ASSERT_TRUE(loop.AdvanceClock(kFlashIntervalMs));
  EXPECT_EQ(loop.NextTimerDueMs(), -1);
  f.Paint();
  EXPECT_EQ(loop.NextTimerDueMs(), -1);
}

TEST(StockCalculateTest, OperationsAPaneDidNotSupplyRaise) {
  const TDayList bars = MonthBars();
  TestHost host(600, 400, true);
  host.source_.Data.Bars = &bars;
  BarePane pane(host);
  host.pane_ = &pane;
  EXPECT_THROW(pane.Attach(host), EAbstractError);  // Calculate
  EXPECT_THROW(pane.GetTitle(), EAbstractError);
  TDataTitles titles;
  EXPECT_THROW(pane.GetDataTitles(0, titles), EAbstractError);
  EXPECT_THROW(pane.DrawCurves(), EAbstractError);
  try {
    pane.Calculate();
  } catch (const EAbstractError& e) {
    EXPECT_STREQ(e.what(), "Abstract Error");
  }
  // A paint that fails still hands the picture over, once.
  EXPECT_THROW(pane.Paint(), EAbstractError);
  EXPECT_EQ(host.image_changed_, 1);
}

TEST(StockCalculateTest, HintsCaptionsAndFormats) {
  TestHost host(600, 400, true);
  TestPane pane(host);
  host.hint_ = "old";
  pane.MouseMove(0, 100, 100);
  EXPECT_EQ(host.hint_kind_, kHintKindOrdinary);
  EXPECT_EQ(host.hint_, "");
  host.visible_ = false;
  host.hint_kind_ = -1;
  pane.MouseMove(0, 100, 100);
  EXPECT_EQ(host.hint_kind_, -1);

  RDataRecord_ZBCS params = host.params_;
  params.MALines.Days[1] = 10;
  pane.SetIndicatorParams(params);
  EXPECT_EQ(pane.GetLineCaption(1), "MA10");

  struct Format {
    std::string format;
    int32_t divisor;
    double value;
    std::string text;
  };
  const Format formats[] = {
      {"%.0f", 1, 1234.5, "1235"},  {"%.2f", 1000, 12345, "12.35"}, {"%.2f", 0, 1.5, "1.50"},
      {"", 1000, 0.5, "0.5"},      {"%.1f", 100, -250, "-2.5"},
  };
  for (const Format& c : formats) {
    pane.SetValueFormat(c.format);
    pane.SetDivisor(c.divisor);
    EXPECT_EQ(pane.FormatValue(c.value), c.text) << c.format << " " << c.value;
  }

  struct Label {
    uint8_t period;
    int32_t days;
    std::string text;
  };
  const Label labels[] = {{kPeriodDay, 0, "日线"},    {kPeriodWeek, 0, "周线"}, {kPeriodMin5, 0, "5分钟"},
                          {kPeriodYear, 0, "年线"},   {kPeriodCustom, 12, "12天"}, {20, 0, "未知"}};
  for (const Label& l : labels) {
    if (l.period == kPeriodCustom) {
      pane.SetCustomDays(l.days);
    } else {
      pane.SetPeriod(l.period);
    }
    EXPECT_EQ(pane.PeriodLabelText(), l.text);
  }
  EXPECT_EQ(pane.ToImagePoint({5, 6}), (TPoint{15, 46}));
}

TEST(StockCalculateTest, ShadeColumnKeepsWhatIsDrawn) {
  const TDayList bars = MonthBars();
  Fixture f(600, 400, &bars, false, false);
  f.Paint();
  Canvas& c = f.host.ImageCanvas();
  const TChartScale& s = f.pane->ChartScale();
  const int x = s.ColumnX(10) + 1;
  c.SetPixel(x, 200, kColorWhite);  // something drawn in column 10
  f.pane->SetUse24BitBitmap(true);
  f.pane->ShadeColumn(10, kColorNavy, true);
  EXPECT_EQ(c.GetPixel(x, 200), kColorWhite);
  EXPECT_EQ(c.GetPixel(x, 201), kColorNavy);
  EXPECT_EQ(c.GetPixel(s.ColumnX(12), 201), f.host.params_.ImageBackColor);
  f.pane->ShadeColumn(10, kColorNavy, false);  // whole column, drawing included
  EXPECT_EQ(c.GetPixel(x, 200), kColorNavy);
}

TEST(StockCalculateTest, OutputRecordsFollowThePeriodBars) {
  const TDayList bars = MonthBars();
  TestHost host(600, 400, true);
  host.source_.Data.Bars = &bars;
  struct ExPane : TStockCalculateEx {
    using TStockCalculateEx::TStockCalculateEx;
    void Calculate() override {}
  } pane(host);
  pane.SetUsesExtraOutput(true);
  pane.Attach(host);
  EXPECT_EQ(pane.Output1().size(), 120u);
  EXPECT_EQ(pane.Output3().size(), 120u);
  pane.SetData(nullptr);
  EXPECT_TRUE(pane.Output1().empty());
  EXPECT_TRUE(pane.Output2().empty());
}

}  // namespace
}  // namespace qa
