// The signal pictures of the intraday chart: which marks a day has, where the
// pictures stack, where the text boxes go, the hover hint, and the time label.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "chart/ChartServices.h"
#include "core/Period.h"
#include "core/RecordConverters.h"
#include "core/RegionLevelSignals.h"
#include "core/SignalList.h"
#include "core/TradeTime.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/StdControls.h"
#include "quote/DataManager.h"
#include "quote/HqData.h"
#include "core/SignalTypeSets.h"
#include "quote/QuoteStores.h"
#include "quote/RealTimeData.h"
#include "quote/ReplyCaches.h"
#include "views/MinuteOverlays.h"

namespace qa {
namespace minute_signal_marks_test {
namespace {

constexpr int32_t kDay = 20240105;
constexpr int32_t kCode = 600000;

// Ticks once a minute from 09:30 up to `last`; with spike_time a price far
// above the rest at that minute.
void AddTicks(THqData& hq, int32_t last, int32_t code = kCode, int32_t spike_time = 0) {
  const TTradeTime& clock = TradeTimeShSz();
  int t = 93000;
  int64_t volume = 0;
  for (int i = 0; t <= last && i < 242; ++i) {
    THqDataRecord tick;
    tick.code = code;
    tick.date = kDay;
    tick.time = t;
    // Prices cycle from 10000 to 10040, inside the 1% margin. A spike of 10500 widens the range to
    // 5% and so lies at its top border.
    tick.price = t == spike_time ? 10500 : 10000 + (i % 5) * 10;
    volume += 1000;
    tick.volume = volume;
    tick.amount = volume * 10;
    (void)hq.Update(tick, 10000, false, false);
    clock.NextMinute(t);
  }
}

// Kind 0 ends up as a HIGH mark and kind 1 as a LOW one; the level becomes the number after the A
// in the mark's text.
RDataRecords_DYWQ_ZB_C HighLow(int kind, int32_t time, uint16_t level, uint8_t period, int32_t code = kCode) {
  RDataRecords_DYWQ_ZB_C r{};
  r.signal_type = static_cast<uint8_t>(kind);
  r.signal_value = level;
  r.code = code;
  r.period = period;
  r.days = 0;
  r.date = kDay;
  r.time = time;
  return r;
}

class SignalMarksTest : public ::testing::Test {
 protected:
  SignalMarksTest() : picture_(16, 12) {
    std::fill(picture_.Bits(), picture_.Bits() + 16 * 12, 0xFF00FF00u);  // opaque green
    GetRealTimeData().Clear();
    GetRealTimeData().SetDate(kDay);
    GetRealTimeData().SetTime(150500);
    AddTicks(hq_, 150000);
    TChartServices s;
    s.SignalPicture = [this](int type) -> const TBitmap* {
      // These four signal types have a picture; other types get null. The bitmap remains the
      // fixture's own, so the destructor clears the services before the members go.
      return type == 0 || type == 1 || type == 114 || type == 141 ? &picture_ : nullptr;
    };
    SetChartServices(s);
    style_.DywqInfoDisplayed = true;
    style_.DywqInfoBackColor = 0x404040;
    style_.DywqInfoColor = 0xFFFFFF;
  }
  ~SignalMarksTest() override {
    SetChartServices({});
    FreeDataManager();
    GetRegionLevelSignalManager().Clear();
    GetRealTimeData().Clear();
    GetRealTimeData().SetDate(0);
    GetRealTimeData().SetTime(0);
  }
  // Signals have to be added before this call: the tests read marks, pictures and boxes straight
  // after it, with no further redraw.
  std::unique_ptr<TMinuteLineStockGraph> Chart(int width = 600, const std::string& code = "600000") {
    auto g = std::make_unique<TMinuteLineStockGraph>(&hq_);
    Marks(*g).SetHighLowSource(&high_low_);
    g->SetStyle(style_);
    g->SetWidth(width);
    g->SetHeight(400);
    g->SetCode(code);
    g->Redraw();
    return g;
  }
  static TMinuteSignalMarks& Marks(TMinuteLineStockGraph& g) { return dynamic_cast<TMinuteSignalMarks&>(g.SignalMarks()); }
  // The cache keeps one point per stock, day, kind, level and period.
  void Add(const RDataRecords_DYWQ_ZB_C& r) { MergeDywqZbC(high_low_, r, kZbCOrderFull); }
  // The type is not part of the record; it picks the store that the record goes into. For type 141
  // a sign of 2 gives the buy text.
  void AddSignal(int type, int32_t time, int32_t value, uint8_t sign, uint8_t period = kPeriodDay) {
    RDataRecord_DYWQ_ZB r;
    r.StockCode = kCode;
    r.DateType = period;
    r.ReportDate = kDay;
    r.ReportTime = time;
    r.SignalSign = sign;
    r.SignalValue = value;
    const RDataRecord_DYWQ_ZB one[] = {r};
    DataManager().GetStockData_DYWQ_ZB(type)->Put(one);
  }
  // The y of the price line at (kDay, time).
  int AnchorY(TMinuteLineStockGraph& g, int32_t time) {
    const int k = g.TimeToIndex(kDay, time, true);
    return g.PriceToY(g.Minutes()[k].price);
  }
  // Sideways a box keeps one pixel from the borders of the area; at the top and bottom it may
  // touch them.
  static bool Inside(const TRect& r, const TRect& area) {
    return r.left >= area.left + 1 && r.right <= area.right - 1 && r.top >= area.top && r.bottom <= area.bottom;
  }

  TBitmap picture_;
  THqData hq_;
  TDataList_DYWQ_ZB_C high_low_;
  RDataRecord_ZBCS style_{};
};

TEST_F(SignalMarksTest, AHighAndALowInOneMinuteSitAboveAndBelowEachWithItsBox) {
  Add(HighLow(0, 100000, 1, kPeriodDay));
  Add(HighLow(1, 100000, 3, kPeriodWeek));
  auto g = Chart();
  const TMinuteSignalMarks& m = Marks(*g);
  ASSERT_EQ(m.Marks().Count(), 2);
  EXPECT_EQ(m.Marks().Items(0)->signal_code, "HIGH");
  EXPECT_EQ(m.Marks().Items(0)->hint_color, 0xFF0000u);
  EXPECT_EQ(m.Marks().Items(1)->signal_code, "LOW");
  EXPECT_EQ(m.Marks().Items(1)->hint_color, 255u);
  const int y = AnchorY(*g, 100000);
  const TRect high = m.PictureRects()[0], low = m.PictureRects()[1];
  // Both pictures hang on the price line's y at 10:00: a high ends 5 pixels above it, a low starts
  // 5 pixels below.
  EXPECT_EQ(high.bottom, y - 5);
  EXPECT_EQ(low.top, y + 5);
  ASSERT_EQ(m.Boxes().size(), 2u);
  // Each box keeps 8 pixels from its picture, grown by 2 for its frame.
  EXPECT_EQ(m.Boxes()[0].bottom, high.top - 6);
  EXPECT_EQ(m.Boxes()[1].top, low.bottom + 6);
  EXPECT_EQ(g->ImageCanvas().GetPixel(low.left, low.top), TColor{0x00FF00}) << "the picture is drawn";
}

TEST_F(SignalMarksTest, LevelsOfOneMinuteMakeOneMarkOfSortedLines) {
  // The three highs of 10:00 are added out of order and merge into one mark. Its text has one
  // entry per level, lowest first, and the periods of a level are joined: A1 holds day and week,
  // A2 day alone.
  Add(HighLow(0, 100000, 2, kPeriodDay));
  Add(HighLow(0, 100000, 1, kPeriodWeek));
  Add(HighLow(0, 100000, 1, kPeriodDay));
  Add(HighLow(0, 103000, 3, kPeriodDay));
  auto g = Chart();
  const TDataList_TXXH& marks = Marks(*g).Marks();
  ASSERT_EQ(marks.Count(), 2) << "one mark per time";
  const std::string day = PeriodName(kPeriodDay, 0), week = PeriodName(kPeriodWeek, 0);
  // Periods are ordered by their names as strings, so the expected text is built from PeriodName
  // and not written out.
  const std::string periods = day < week ? day + "、" + week : week + "、" + day;
  EXPECT_EQ(marks.Items(0)->hint_text, "【" + periods + "】A1；【" + day + "】A2；");
  EXPECT_EQ(marks.Items(1)->hint_text, "【" + day + "】A3；");
}

TEST_F(SignalMarksTest, MarksOfOneMinuteAndSideStackFivePixelsApart) {
  Add(HighLow(1, 100000, 1, kPeriodDay));  // LOW, below
  AddSignal(114, 100000, 7, 1);            // JJDB, below
  AddSignal(141, 100000, 7, 2);            // YJGPC_B, below
  auto g = Chart();
  const TMinuteSignalMarks& m = Marks(*g);
  ASSERT_EQ(m.Marks().Count(), 3);
  // LOW was added first but comes second: the marks stand as JJDB, LOW, YJGPC_B, and picture k
  // belongs to mark k.
  EXPECT_EQ(m.Marks().Items(0)->signal_code, "JJDB");
  EXPECT_EQ(m.Marks().Items(2)->signal_code, "YJGPC_B");
  EXPECT_EQ(m.Marks().Items(2)->hint_color, 0xFF0000u);
  EXPECT_EQ(m.Marks().Items(2)->hint_text, "\"" + std::string(GetSignalName(141, false)) + "\"提醒：\"可以适当买入\"（仅供参考）。");
  const auto& r = m.PictureRects();
  EXPECT_EQ(r[0].top, AnchorY(*g, 100000) + 5);
  // Later pictures are placed from the one before, not from the price line, and share its left
  // edge, so the marks of one side form a column.
  EXPECT_EQ(r[1].top, r[0].bottom + 5);
  EXPECT_EQ(r[2].top, r[1].bottom + 5);
  EXPECT_EQ(r[0].left, r[2].left);
}

TEST_F(SignalMarksTest, RegionLevelFacesCarryTheirTexts) {
  // The last two numbers are the level and the stars. Level 6 is a rise; level 16 is a fall, whose
  // text gives 16 - 10 = 6. With 0 stars the heading still shows one ★ while the sentence says 0.
  GetRegionLevelSignalManager().AddSignal({kDay, 93500, kCode, 6, 3});
  GetRegionLevelSignalManager().AddSignal({kDay, 94000, kCode, 16, 0});
  GetRegionLevelSignalManager().AddSignal({kDay, 94500, kCode, 12, 2});   // no face for this level
  GetRegionLevelSignalManager().AddSignal({kDay - 1, 93500, kCode, 6, 3});  // another day
  auto g = Chart();
  const TDataList_TXXH& marks = Marks(*g).Marks();
  ASSERT_EQ(marks.Count(), 2);
  EXPECT_EQ(marks.Items(0)->signal_code, "S2");
  EXPECT_EQ(marks.Items(0)->hint_color, 255u);
  EXPECT_EQ(marks.Items(0)->hint_text,
            "★★★\r\n该股已进入短线上涨行情，后市具备较大上涨空间，短期预计将展开阶段性上涨，系统给出的上涨级别为6级，"
            "支持度为3星,建议买入。如果加速上涨请及时参考本系统的操作建议，以便获取此次波段行情的最佳收益。");
  EXPECT_EQ(marks.Items(1)->hint_color, 0u);
  EXPECT_EQ(marks.Items(1)->hint_text,
            "★\r\n该股己进入短线下跌行情区域，后市存在较大下跌空间，短期进入新一波段下跌，系统给出的风险级别为6级，"
            "支持度为0星度，系统建议卖出；如对该股情有独钟，请继续参考本系统的跟踪提示，该股仍有可能不断出现短线买入机会，"
            "但只是短线机会。");
}

TEST_F(SignalMarksTest, BoxesStayInThePriceAreaAndNeverOverlap) {
  // A crowd of highs and lows, the last ones at the right edge.
  uint16_t level = 1;
  // Two highs and a low in each of eight minutes give 16 marks, because the highs of a minute
  // merge. The rising level keeps the points apart in the cache. The bound of 4 boxes leaves open
  // how many marks find room for their text.
  for (int32_t t : {93100, 93200, 93300, 93400, 143000, 145700, 145800, 145900}) {
    Add(HighLow(0, t, level++, kPeriodDay));
    Add(HighLow(0, t, level++, kPeriodWeek));
    Add(HighLow(1, t, level++, kPeriodMonth));
  }
  auto g = Chart();
  const TMinuteSignalMarks& m = Marks(*g);
  const auto& boxes = m.Boxes();
  ASSERT_GE(boxes.size(), 4u);
  for (size_t i = 0; i < boxes.size(); ++i) {
    EXPECT_TRUE(Inside(boxes[i], g->PriceRect)) << i;
    for (size_t j = i + 1; j < boxes.size(); ++j) {
      // The comparisons are strict, so boxes that share a border do not count as overlapping.
      const bool overlap = boxes[i].left < boxes[j].right && boxes[j].left < boxes[i].right &&
                           boxes[i].top < boxes[j].bottom && boxes[j].top < boxes[i].bottom;
      EXPECT_FALSE(overlap) << i << " and " << j;
    }
  }
  // The margins take 70 and 50 pixels, which leaves at most 241 for prices. Below 242 no text box
  // is placed, but the marks stay.
  auto narrow = Chart(70 + 50 + 241);  // a price area under 242 pixels
  EXPECT_LT(narrow->PriceRect.Width(), 242);
  EXPECT_GT(Marks(*narrow).Marks().Count(), 0);
  EXPECT_TRUE(Marks(*narrow).Boxes().empty());
}

TEST_F(SignalMarksTest, ABoxAtTheRightEdgeMovesLeftInTenPixelSteps) {
  Add(HighLow(0, 145900, 1, kPeriodDay));
  auto g = Chart();
  const TMinuteSignalMarks& m = Marks(*g);
  ASSERT_EQ(m.Boxes().size(), 1u);
  const TRect pic = m.PictureRects()[0];
  const int c = (pic.left + pic.right) / 2;
  const TRect frame = m.Boxes()[0];
  const TRect box = m.TextRects()[0];
  ASSERT_GT(c + box.Width() / 2, g->PriceRect.right - 1) << "centred it would not fit";
  EXPECT_TRUE(Inside(frame, g->PriceRect));
  EXPECT_EQ(frame.bottom, pic.top - 6) << "still above its picture";
  // The box starts out centred on its picture and moves left 10 pixels at a time until it fits, at
  // the latest until its right edge is at the centre c. Moved three times, its left edge is 30
  // pixels from the centred place, and 30 % 10 is 0.
  EXPECT_TRUE((c - box.Width() / 2 - box.left) % 10 == 0 || box.right == c);
  EXPECT_LE(box.left, c);
  EXPECT_GE(box.right, c);
}

TEST_F(SignalMarksTest, AHighAtTheTopGetsItsBoxBelow) {
  // The day's peak at 10:00: no room above its picture for a line of text.
  AddTicks(hq_, 150000, 600001, 100000);
  Add(HighLow(0, 100000, 1, kPeriodDay, 600001));
  auto g = Chart(600, "600001");
  const TMinuteSignalMarks& m = Marks(*g);
  ASSERT_EQ(m.Marks().Count(), 1);
  const TRect pic = m.PictureRects()[0];
  // Above the picture the box needs a gap of 8 pixels and a line of text. With less than 12 pixels
  // left after the gap it goes under the picture, at the same distance.
  ASSERT_LT(pic.top - 8 - g->PriceRect.top, 12) << "less than a line above";
  ASSERT_EQ(m.Boxes().size(), 1u);
  EXPECT_EQ(m.Boxes()[0].top, pic.bottom + 6) << "tried the other side";
  EXPECT_TRUE(Inside(m.Boxes()[0], g->PriceRect));
}

TEST_F(SignalMarksTest, HoverShowsAHintOnceAndAMarkWithoutTextHidesIt) {
  Add(HighLow(0, 100000, 1, kPeriodDay));
  AddSignal(114, 103000, 7, 1);  // no hint text for it: an empty text
  auto g = Chart();
  int shown = 0, hidden = 0;
  std::string text;
  g->OnSignalHint = [&](TMinuteLineStockGraph&, int, const std::string&, TColor, const std::string& t, int) {
    ++shown;
    text = t;
  };
  g->OnHideHint = [&] { ++hidden; };
  const TMinuteSignalMarks& m = Marks(*g);
  ASSERT_EQ(m.Marks().Count(), 2);
  ASSERT_EQ(m.Marks().Items(1)->signal_code, "JJDB");
  ASSERT_TRUE(m.Marks().Items(1)->hint_text.empty());
  const TRect high = m.PictureRects()[0], jjdb = m.PictureRects()[1];
  // No button is held, so these moves are hovers. Two of them inside one picture fire the hint
  // once, because HintIndex keeps the mark shown. The mark without text hides the hint and sets
  // the index back to -1, so a return to the first mark shows it again.
  g->MouseMove(g.get(), 0, high.left + 1, high.top + 1);
  g->MouseMove(g.get(), 0, high.left + 2, high.top + 1);
  EXPECT_EQ(shown, 1) << "once while the mouse stays on the mark";
  EXPECT_EQ(text, m.Marks().Items(0)->hint_text);
  EXPECT_EQ(m.HintIndex(), 0);
  g->MouseMove(g.get(), 0, jjdb.left + 1, jjdb.top + 1);
  EXPECT_EQ(hidden, 1);
  EXPECT_EQ(m.HintIndex(), -1);
  g->MouseMove(g.get(), 0, high.left + 1, high.top + 1);
  EXPECT_EQ(shown, 2);
}

TEST_F(SignalMarksTest, TimeLabelShowsTheCursorTimeOnTheChartsWindow) {
  // Declared before the chart, so the window outlives it; the label is a child of the window and
  // has to be taken out when the chart goes.
  TPanel window;
  auto g = Chart();
  auto& label = dynamic_cast<TMinuteTimeLabel&>(g->TimeLabel());
  g->MoveCursorTo(10);
  EXPECT_EQ(label.Label().Parent(), nullptr) << "no window: not placed";
  g->PlaceOn(&window);
  g->MoveCursorTo(10);
  ASSERT_EQ(label.Label().Parent(), &window);
  EXPECT_TRUE(label.Label().Visible());
  // Index 0 is 09:30, so index 10 is 09:40.
  EXPECT_EQ(label.Label().Caption(), "09:40");
  EXPECT_EQ(label.Label().Left(), g->IndexToX(10));
  EXPECT_EQ(label.Label().Top(), g->PlotRect.bottom + 1);
  EXPECT_EQ(label.Label().Color(), TColor{0xFF0000});
  g->HideCursor();
  EXPECT_FALSE(label.Label().Visible());
  g->Compact = true;
  // HideCursor has already hidden the label; the cursor is moved again to show that a compact
  // chart does not bring it back.
  g->MoveCursorTo(10);
  EXPECT_FALSE(label.Label().Visible());
  g.reset();
  EXPECT_EQ(window.ControlCount(), 0) << "the label leaves with its chart";
}

}  // namespace
}  // namespace minute_signal_marks_test
}  // namespace qa
