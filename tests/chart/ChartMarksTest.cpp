// Stock-message marks, region hints and the high/low signal event of the
// chart control.
#include <gtest/gtest.h>

#include <memory>

#include "core/Period.h"
#include "platform/Conventions.h"
#include "quote/MessageManage.h"
#include "tests/chart/ChartFormFixture.h"

namespace qa {
namespace {

using testing_chart::ChartFormTest;
using testing_chart::ProbePane;

// A date-time of a key date yyyymmdd at 10:30.
TDateTime DateTimeOf(int32_t key) {
  // Splits the key by decimal places: 20240223 gives 2024, 2 and 23. The time is a fraction of a
  // day, so 10.5 / 24 is half past ten.
  return conv::EncodeDate(key / 10000, key / 100 % 100, key % 100) + 10.5 / 24;
}

// Replaces the base fixture's flat bars with priced candles and fills the message store that the
// marks are drawn from. The store lives outside the fixture, so it is emptied before and after
// each test to keep messages from carrying over.
class ChartMarksTest : public ChartFormTest {
 protected:
  void SetUp() override {
    ChartFormTest::SetUp();
    ClearMessageStores();
    // Rising candles, so the pane has a value range.
    std::vector<testing_bars::Bar> rows;
    for (int i = 0; i < 100; ++i) {
      const int32_t p = 10000 + i * 50;
      // Days stop at 28, so each key is a real date that DateTimeOf can encode: bar 50 is 20240223
      // and bar 99 is 20240416. Prices climb 50 a bar, so bar 50 has p = 12500.
      rows.push_back({20240000 + (i / 28 + 1) * 100 + i % 28 + 1, p, p, p + 80, p - 80, p + 40, 1000});
    }
    bars_ = testing_bars::MakeBars(rows);
    params_.UpKline = 0x0000FF;
    params_.DownKline = 0x00FF00;
    chart_->SetIndicatorParams(params_);
    // The base SetUp already passed this address, but the list behind it has been replaced since,
    // so the chart is given it again.
    chart_->SetBars(&bars_);
    chart_->SetPaneType(0);
  }
  void TearDown() override {
    ClearMessageStores();
    ChartFormTest::TearDown();
  }

  // Code 600000 matches the stock the base SetUp gives the chart. The id is what the click tests
  // use to tell messages apart, and the store takes over ownership.
  void AddMessage(int32_t id, int32_t key_date) {
    auto m = std::make_unique<RDataRecord_STK_XX>();
    m->Id = id;
    m->StockCode = 600000;
    m->DateTime = DateTimeOf(key_date);
    (void)GetStockMessages(kMessageChannelInfo).AddMessage(std::move(m));
  }
  int32_t KeyDate(int bar) const { return bars_[bar]->key_date; }
  // Whether the mark rectangle of bar `bar` shows white pixels.
  bool MarkShown(const TBitmap& png, int bar) {
    // MarkRect counts columns from the first visible bar, hence the subtraction: with first index
    // 40, bar 50 is column 10. One white pixel is enough, because the fixtures set background,
    // table lines and titles to black and the candles to red and green.
    const TRect r = chart_->Pane()->MarkRect(bar - chart_->FirstIndex(), 0);
    for (int x = r.left; x <= r.right; ++x)
      for (int y = r.top; y <= r.bottom; ++y)
        if (ChartPixel(png, x, y) == kColorWhite) return true;
    return false;
  }
  // In chart coordinates, as Click and Move expect. The result holds only while the chart's first
  // visible index stays the same.
  TPoint MarkCenter(int bar) {
    const TRect r = chart_->Pane()->MarkRect(bar - chart_->FirstIndex(), 0);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
};

TEST_F(ChartMarksTest, MarksOverTheBarsOfTheirDatesAndNewerNewsOnTheLastBar) {
  AddMessage(1, KeyDate(50));
  AddMessage(2, KeyDate(99) + 1);  // after the newest bar
  AddMessage(3, 20230101);         // long before the visible bars
  chart_->SetDisplayMessageSign(true);
  chart_->Redraw();
  const TBitmap png = ShownPng();
  EXPECT_TRUE(MarkShown(png, 50));
  EXPECT_TRUE(MarkShown(png, 99));
  // Bars five places either side of the marked one must stay bare, so a mark drawn over the wrong
  // bar is caught.
  EXPECT_FALSE(MarkShown(png, 45));
  EXPECT_FALSE(MarkShown(png, 55));

  struct Case {
    const char* name;
    std::function<void()> change;
  };
  for (const Case& c : {Case{"marks off", [&] { chart_->SetDisplayMessageSign(false); }},
                        Case{"week bars", [&] { chart_->SetPeriod(kPeriodWeek); }}}) {
    SCOPED_TRACE(c.name);
    // Puts back marks, day period and bars before each case, so that only c.change() differs.
    // Without this the week case would inherit "marks off" and pass for the wrong reason.
    chart_->SetDisplayMessageSign(true);
    chart_->SetPeriod(kPeriodDay);
    chart_->SetBars(&bars_);
    c.change();
    chart_->Redraw();
    const TBitmap off = ShownPng();
    for (int bar = chart_->FirstIndex(); bar < 100; ++bar) ASSERT_FALSE(MarkShown(off, bar)) << bar;
    int calls = 0;
    chart_->SetOnDisplayMessage([&](TStockImage&, const TStockImage::TMessageList&) { ++calls; });
    Click(MarkCenter(50).x, MarkCenter(50).y);
    EXPECT_EQ(calls, 0);  // the click passes through
  }
}

TEST_F(ChartMarksTest, ClickOnTheNewestMarkListsNewsFromItsDateOn) {
  AddMessage(1, KeyDate(98));
  AddMessage(2, KeyDate(99));
  AddMessage(3, KeyDate(99) + 2);
  chart_->SetDisplayMessageSign(true);
  chart_->Redraw();
  std::vector<int32_t> ids;
  // Starts at a value the test never expects, so the later check for kCrDefault also proves that
  // the handler ran.
  TCursor during = kCrNone;
  chart_->SetOnDisplayMessage([&](TStockImage& sender, const TStockImage::TMessageList& list) {
    EXPECT_EQ(&sender, chart_);
    for (const RDataRecord_STK_XX* m : list) ids.push_back(m->Id);
    during = screen_.Cursor();
  });
  // A cursor other than the default, so that its return after the click can be told from a plain
  // reset.
  screen_.SetCursor(kCrHelp);
  const TPoint p = MarkCenter(99);
  Click(p.x, p.y);
  // The last bar is 20240416, so id 2 has its date and id 3, dated 20240418, comes after it. Id 1
  // belongs to bar 98 and stays out.
  EXPECT_EQ(ids, (std::vector<int32_t>{2, 3}));
  EXPECT_EQ(during, kCrDefault);
  EXPECT_EQ(screen_.Cursor(), kCrHelp);  // the old cursor is back

  ids.clear();
  // An older bar's mark lists its own date only; the later messages 2 and 3 must not appear.
  const TPoint q = MarkCenter(98);
  Click(q.x, q.y);
  EXPECT_EQ(ids, (std::vector<int32_t>{1}));

  // Hovering: the hand over a mark, the default cursor elsewhere.
  Move(p.x, p.y);
  EXPECT_EQ(screen_.Cursor(), kCrHandPoint);
  Move(p.x - 200, 300);
  EXPECT_EQ(screen_.Cursor(), kCrDefault);
}

// ---- region hints ----

class RegionHintTest : public ChartFormTest {
 protected:
  // The base SetUp registers ProbePane under the region-level class name, so this pane type
  // answers with the probe's static fields. Cross mode is needed too: OtherPanesShowNoRegionHints
  // checks that hints stay away without it.
  void SetUp() override {
    ChartFormTest::SetUp();
    chart_->SetPaneType(kRegionLevelPaneType);
    chart_->SetCrossMode(true);
    chart_->SetOnRegionHint([this](TStockImage&, TPoint point, int kind, const std::string& text) {
      hints.push_back({point, kind, text});
    });
    chart_->SetOnRegionHintHide([this](TStockImage&) { ++hides; });
  }
  struct Hint {
    TPoint point;
    int kind;
    std::string text;
    bool operator==(const Hint&) const = default;
  };
  std::vector<Hint> hints;
  int hides = 0;
};

TEST_F(RegionHintTest, HintsFollowTheMarkedBarsAndGoOnRelease) {
  // Asks the chart which bar lies at x = 300, so the test does not depend on the bar width.
  const int bar = chart_->BarIndexAtX(300);
  ProbePane::region_bars = {bar};
  Move(300, 200);
  ASSERT_EQ(hints.size(), 1u);
  // The point arrives in screen coordinates, hence At(). Kind 7 and the "bar N" text come from
  // ProbePane::GetRegionHint.
  EXPECT_EQ(hints[0], (Hint{At(300, 200), 7, "bar " + std::to_string(bar)}));
  EXPECT_EQ(chart_->LastRegionBar(), bar);
  Move(301, 210);  // the same bar: no new hint
  EXPECT_EQ(hints.size(), 1u);
  Move(500, 200);  // no mark there
  EXPECT_EQ(chart_->LastRegionBar(), -1);
  EXPECT_GE(hides, 1);

  ProbePane::region_text = "区间";
  Drag(400, 200, 420, 200);  // the left button held: the pane's region text
  // At least two, since the drag may raise more than one hint. Kind 3 marks the answer as coming
  // from GetRegionText rather than GetRegionHint.
  ASSERT_GE(hints.size(), 2u);
  EXPECT_EQ(hints[1].kind, 3);
  EXPECT_EQ(hints[1].text, "区间");
  EXPECT_EQ(chart_->LastRegionBar(), -1);  // the release hid it
}

TEST_F(RegionHintTest, OtherPanesShowNoRegionHints) {
  ProbePane::region_bars = {chart_->BarIndexAtX(300)};
  // Each half of the test removes one condition and keeps the other: first another pane type with
  // cross mode on, then the right type with cross mode off.
  chart_->SetPaneClass("TestProbe");  // the same pane class under another type
  Move(300, 200);
  EXPECT_TRUE(hints.empty());
  chart_->SetPaneType(kRegionLevelPaneType);
  chart_->SetCrossMode(false);
  Move(302, 200);
  EXPECT_TRUE(hints.empty());
}

// ---- high/low signal ----

TEST_F(ChartFormTest, HighLowSignalOfTheCursorBarWithThePaneKind) {
  struct Case {
    uint8_t type;
    int kind;
  };
  // The expected kind depends on the pane type alone: 1 for high, 2 for low and 0 for another
  // pane. ProbePane stands behind all three, so the signal values are the same.
  for (const Case& c : {Case{kHighSignalPaneType, 1}, Case{kLowSignalPaneType, 2}, Case{kRegionLevelPaneType, 0}}) {
    SCOPED_TRACE(int{c.type});
    chart_->SetPaneType(c.type);
    chart_->SetCrossMode(true);
    std::vector<std::vector<int>> events;
    chart_->SetOnHLSignal([&](TStockImage&, int x, int signal, int kind, int flag) {
      events.push_back({x, signal, kind, flag});
    });
    chart_->MoveCursorToX(*chart_, 300, 200);
    EXPECT_TRUE(events.empty());  // off until the mode is set
    chart_->SetHLSignalMode(true);
    chart_->MoveCursorToX(*chart_, 330, 200);
    chart_->MoveCursorToX(*chart_, 330, 200);  // the same point: reported again
    // The event carries the centre of the column under the cursor, not the raw 330, so the
    // expected x goes through the column first. The signal is the probe's 1000 plus the bar index.
    const int column = chart_->ColumnAtX(330);
    const int x = chart_->BarCenterX(column);
    const std::vector<int> expected{x, 1000 + chart_->BarIndexAtX(x), c.kind, 0};
    EXPECT_EQ(events, (std::vector<std::vector<int>>{expected, expected}));
    chart_->RaiseHLSignal(-1, 5);  // the last displayed bar
    // An x of -1 is passed on unchanged while the signal is read from bar 99, giving 1000 + 99 =
    // 1099. The 5 comes back as the flag, which is 0 for cursor moves.
    EXPECT_EQ(events.back(), (std::vector<int>{-1, 1099, c.kind, 5}));
    // The next round expects silence until it sets the mode itself. The handler also refers to
    // this round's events, which end with the loop body, so signals must be off before then.
    chart_->SetHLSignalMode(false);
    chart_->SetCrossMode(false);
  }
}

}  // namespace
}  // namespace qa
