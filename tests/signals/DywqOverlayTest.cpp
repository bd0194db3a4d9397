#include "signals/DywqOverlayPanes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "chart/CreateStockCalculate.h"
#include "chart/DrawItemZB.h"
#include "core/DayList.h"
#include "core/Period.h"
#include "platform/Clock.h"
#include "platform/Text.h"
#include "platform/gfx/Fonts.h"
#include "quote/DataManager.h"
#include "quote/DywqRecords.h"
#include "quote/FileCaches.h"
#include "quote/LogicCaches.h"
#include "quote/ReplyCaches.h"
#include "tests/chart/ChartTestBars.h"
#include "tests/chart/PaneTestHost.h"

namespace qa {
namespace {

using testing_bars::Bar;
using testing_bars::MakeBars;
using testing_pane::TestHost;

constexpr TColor kHigh = 0xFF00FF;
constexpr TColor kText = 0x00FF00;

// 40 day bars with highs rising from 11.000 and lows 1.000 below them.
TDayList RisingBars() {
  std::vector<Bar> rows;
  for (int i = 0; i < 40; ++i) {
    const int32_t high = 11000 + 100 * i;
    rows.push_back({20240101 + i, high - 500, high - 500, high, high - 1000, high - 300, 1000});
  }
  return MakeBars(rows);
}

struct Overlay {
  Overlay(const TDayList* bars, int id, int width = 600, int height = 320) : host(width, height) {
    RegisterPaneDrawItems();
    InstallDywqOverlayPanes();
    SetStableFontMetrics(true);
    host.params_.DywqHighColor = kHigh;
    host.params_.DywqLowColor = 0x0000FF;
    host.params_.DywqTextColor = kText;
    host.params_.DywqFlashColor = 0xFFFFFF;
    host.params_.DywqInfoColor = 0xFFFFFF;
    host.params_.DywqInfoBackColor = 0x404040;
    host.params_.DywqShowFlags[1] = true;  // "ZBXH"
    host.params_.DywqShowFlags[2] = true;  // "ZBWB"
    host.params_.DywqShowFlags[3] = false;  // "LSAN"
    host.source_.Data.Bars = bars;
    host.source_.Data.StockCode = "600000";
    made = CreateStockCalculate(host, id);
    host.pane_ = made.get();
    pane = dynamic_cast<TStockSignal_DYWQ_ZB_A*>(made.get());
  }
  void Paint() {
    host.LayoutObject().EnsureRange(host, pane->DisplayedBars());
    pane->Paint();
  }
  bool MarkOf(int bar, const void* item, TPlacedMark& out) const { return pane->Marks().FindMark(bar, item, out); }

  TestHost host;
  std::unique_ptr<TStockCalculate> made;
  TStockSignal_DYWQ_ZB_A* pane = nullptr;
};

TEST(DywqOverlay, RingSizesFromBodyOrPitch) {
  struct Case {
    int body;
    double pitch;
    int radius, inner;
  };
  const Case cases[] = {
      {0, 3, 5, 3},     // pitch 3: radius 5, a 6 px hole
      {0, 60, 15, 9},   // pitch 60: 40 px, radius capped at 15, an 18 px hole
      {12, 60, 6, 4},   // the body width wins over the pitch
      {9, 3, 5, 3},     // radius 4 is raised to 5
      {31, 3, 15, 9},
  };
  for (const Case& c : cases) {
    int radius = 0, inner = 0;
    TDrawItem_DYWQ_FYFH::RingSizes(c.body, c.pitch, radius, inner);
    EXPECT_EQ(radius, c.radius) << c.body << ' ' << c.pitch;
    EXPECT_EQ(inner, c.inner) << c.body << ' ' << c.pitch;
  }
}

// The display state each pane starts with.
TEST(DywqOverlay, DisplayStateByPane) {
  TDayList bars = RisingBars();
  struct Case {
    int id;
    const char* title;
    uint8_t side;
    std::vector<int> flags;
  };
  const Case cases[] = {
      {87, "碧波通宝经典案例", 255, {0}},
      {91, "财富球", 1, {0}},
      {92, "加急电报", 1, {0, 6, 7, 8}},
      {95, "稳健股票池", 1, {0, 6, 7, 8}},
      {96, "激进股票池", 1, {0, 6, 7, 8}},
      {97, "zud股票池", 1, {0, 6, 7, 8}},
      {93, "AI天使", 1, {0, 2, 6, 8}},
  };
  for (const Case& c : cases) {
    Overlay o(&bars, c.id);
    ASSERT_NE(o.pane, nullptr) << c.id;
    EXPECT_NE(o.pane->GetTitle().find(c.title), std::string::npos) << o.pane->GetTitle();
    EXPECT_EQ(o.pane->Info().Side, c.side) << c.id;
    std::vector<int> on;
    for (int f = 0; f < TInfoItem_DYWQ_ZB::kFlagCount; ++f) {
      if (o.pane->Info().On(f)) on.push_back(f);
    }
    EXPECT_EQ(on, c.flags) << c.id;
    EXPECT_EQ(o.pane->Blinks(), false) << c.id;
  }
  // GD and DD take side, colour and flags from the parameter block.
  Overlay gd(&bars, 50);
  gd.Paint();
  EXPECT_EQ(gd.pane->Info().Side, 255);
  EXPECT_EQ(gd.pane->Info().Colour, static_cast<int32_t>(kHigh));
  EXPECT_TRUE(gd.pane->Info().On(1));
  EXPECT_TRUE(gd.pane->Info().On(2));
  EXPECT_FALSE(gd.pane->Info().On(3));
  EXPECT_TRUE(gd.pane->Blinks());
  Overlay dd(&bars, 51);
  EXPECT_EQ(dd.pane->Info().Side, 1);
}

// GD draws a ring above the high of every bar with a high-point code and
// no low-point code, with its letter label stacked above the ring.
TEST(DywqOverlay, HighPointRingsAndLabelsStack) {
  TDayList bars = RisingBars();
  for (int i : {5, 12, 30}) bars[i]->gdd_day[0] = i;  // high-point codes
  bars[20]->gdd_day[0] = 7;
  bars[20]->gdd_day[1] = 3;  // both codes: no high point
  bars[25]->gdd_day[1] = 4;  // low point only
  Overlay o(&bars, 50);
  o.Paint();
  const TDrawItem_DYWQ_ZBFH* ring = &o.pane->Symbol();
  for (int bar = 0; bar < 40; ++bar) {
    TPlacedMark mark;
    const bool expected = bar == 5 || bar == 12 || bar == 30;
    ASSERT_EQ(o.MarkOf(bar, ring, mark), expected) << bar;
    if (!expected) continue;
    const int column = bar - o.pane->FirstIndex();
    const int high_y = o.pane->ValueToY(bars[bar]->base.high);
    const auto& fyfh = static_cast<const TDrawItem_DYWQ_FYFH&>(*ring);
    EXPECT_EQ(mark.Bottom, high_y - 5) << bar;
    EXPECT_EQ(mark.Top, high_y - 5 - 2 * fyfh.Radius()) << bar;
    EXPECT_EQ(mark.Value, 1) << bar;  // drawn
    // Ring colour in the body, the bar's background in the hole.
    const int cx = o.pane->BarCenterX(column);
    const int cy = mark.Bottom - fyfh.Radius();
    EXPECT_EQ(o.host.Bitmap().Pixel(cx - fyfh.Radius() + 1, cy), kHigh) << bar;
    EXPECT_NE(o.host.Bitmap().Pixel(cx, cy), kHigh) << bar;
    TPlacedMark label;
    ASSERT_TRUE(o.MarkOf(bar, &o.pane->Label(), label)) << bar;
    EXPECT_LE(label.Bottom, mark.Top - 5) << bar;
  }
  EXPECT_EQ(o.pane->SignalAt(5), 5);
  EXPECT_EQ(o.pane->SignalAt(20), 0);
  EXPECT_EQ(o.pane->SignalAt(25), 0);

  // A flash step draws at the places of the paint: nothing stacks again.
  const std::vector<TPlacedMark> before = o.pane->Marks().Placed();
  o.pane->DrawFlash(true);
  o.pane->DrawFlash(false);
  const std::vector<TPlacedMark>& after = o.pane->Marks().Placed();
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ(after[i].Top, before[i].Top);
    EXPECT_EQ(after[i].Bottom, before[i].Bottom);
  }
  EXPECT_GT(o.host.Parent().Calls().size(), 0u);
}

// High points on every bar of a run: a ring or label wider than the bar
// pitch stacks beyond its neighbours' marks or is skipped when the plot has
// no room; no two drawn marks of different bars overprint, whatever the
// bar width.
TEST(DywqOverlay, DenseHighPointMarksDoNotOverprint) {
  struct Case {
    const char* what;
    int width;
    int height;
  } cases[] = {
      {"narrow bars", 300, 320},
      {"narrow bars, low plot", 300, 160},
      {"middle bars", 600, 320},
      {"wide bars", 3000, 320},
  };
  for (const Case& c : cases) {
    TDayList bars = RisingBars();
    for (int i = 10; i < 30; ++i) bars[i]->gdd_day[0] = 20 + i;  // two-letter labels
    Overlay o(&bars, 50, c.width, c.height);
    o.Paint();
    const void* ring = &o.pane->Symbol();
    const void* label = &o.pane->Label();
    std::vector<TPlacedMark> drawn;
    int rings = 0;
    for (const TPlacedMark& m : o.pane->Marks().Placed()) {
      if (m.Item == ring) ++rings;
      if ((m.Item == ring || m.Item == label) && m.Value == 1) drawn.push_back(m);
    }
    EXPECT_EQ(rings, 20) << c.what << ": every signal bar is placed (drawn or skipped)";
    EXPECT_GE(drawn.size(), 2u) << c.what;
    for (size_t i = 0; i < drawn.size(); ++i) {
      for (size_t j = i + 1; j < drawn.size(); ++j) {
        const TPlacedMark& a = drawn[i];
        const TPlacedMark& b = drawn[j];
        if (a.Bar == b.Bar) continue;
        const bool meet = a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
        EXPECT_FALSE(meet) << c.what << ": bars " << a.Bar << " and " << b.Bar;
      }
      EXPECT_GE(drawn[i].Top, o.pane->PlotTop()) << c.what << ": bar " << drawn[i].Bar << " drawn out of the plot";
    }
  }
}

// Marks of the highest bar need room above the candles: the range widens so
// they fit; on a plot too low for that they are registered but not drawn.
TEST(DywqOverlay, RangeWidensOrMarksStayHidden) {
  TDayList bars = RisingBars();
  bars[39]->gdd_day[0] = 2;
  {
    Overlay o(&bars, 50);
    o.Paint();
    TPlacedMark mark;
    ASSERT_TRUE(o.MarkOf(39, &o.pane->Symbol(), mark));
    EXPECT_EQ(mark.Value, 1);
    EXPECT_GE(mark.Top, o.pane->PlotTop());
    EXPECT_GT(o.pane->MaxValue(), bars[39]->base.high);
    TPlacedMark label;
    ASSERT_TRUE(o.MarkOf(39, &o.pane->Label(), label));
    EXPECT_GE(label.Top, o.pane->PlotTop());
  }
  {
    Overlay o(&bars, 50, 600, 70);
    o.Paint();
    TPlacedMark mark;
    ASSERT_TRUE(o.MarkOf(39, &o.pane->Symbol(), mark));
    EXPECT_LT(mark.Top, o.pane->PlotTop());
    EXPECT_EQ(mark.Value, 2);  // registered, not drawn
  }
}

void PutHint(uint8_t type, uint16_t value, const std::string& text) {
  RDataRecords_DYWQ_XX r{};
  r.kind = type;
  r.number = value;
  const std::string gbk = Utf8ToGbk(text);
  std::memcpy(r.data, gbk.data(), std::min(gbk.size(), sizeof r.data));
  TStockData_DYWQ_XX* cache = DataManager().GetStockData_DYWQ_XX();
  ASSERT_NE(cache, nullptr);
  ASSERT_TRUE(cache->Update(cache->Version(), std::vector<RDataRecords_DYWQ_XX>{r}));
}

TEST(DywqOverlay, AdviceTexts) {
  PutHint(0, 3, "持股待涨");
  PutHint(0, 4, "建议逢高减仓!");
  PutHint(145, 6, "看多。");
  struct Case {
    const char* name;
    int type;
    int32_t code;
    bool temporary;
    std::string first, second, third;
    std::string expected;
  };
  const std::string t = kTemporaryAdvice;
  const Case cases[] = {
      {"GddFinal", 0, 3, false, "", "", "", "  建议“持股待涨。”"},
      {"GddTemporary", 0, 3, true, "", "", "", "  建议“持股待涨。" + t + "”"},
      {"GddStartsWithAdvice", 0, 4, false, "", "", "", "  建议逢高减仓！"},
      {"GddNoTextTemporary", 0, 9, true, "", "", "", "  建议“" + t + "”"},
      {"GddNoText", 0, 9, false, "", "", "", ""},
      {"AiShort", 145, 6, false, "AI 6：%s（仅供参考）。", "AI 6：%s。", "AI 6", "AI 6：看多（仅供参考）。"},
      {"AiShortTemporary", 145, 6, true, "AI 6：%s（仅供参考）。", "AI 6：%s。", "AI 6",
       "AI 6：看多（仅供参考）。" + t},
      {"AiNoTextTemporary", 145, 7, true, "AI 7：%s（仅供参考）。", "AI 7：%s。", "AI 7",
       "AI 7：暂时状态，请以收盘数据为准。"},
      {"AiNoText", 145, 7, false, "AI 7：%s（仅供参考）。", "AI 7：%s。", "AI 7", "AI 7"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DywqAdviceText(c.type, c.code, c.temporary, c.first, c.second, c.third), c.expected) << c.name;
}

TEST(DywqOverlay, PeriodTextOrder) {
  auto bit = [](int code) { return static_cast<uint16_t>(1u << code); };
  EXPECT_EQ(DywqPeriodText(bit(1) | bit(0), {}), "日、周");
  EXPECT_EQ(DywqPeriodText(bit(0) | bit(4) | bit(9) | bit(12), {}), "1分钟、5分钟、80分钟、日");
  EXPECT_EQ(DywqPeriodText(bit(3), {PeriodName(3, 7), PeriodName(3, 3)}), PeriodName(3, 3) + "、" + PeriodName(3, 7));
  EXPECT_EQ(DywqPeriodText(bit(3) | bit(2), {PeriodName(3, 5)}), "月、" + PeriodName(3, 5));
}

// 财富球 runs again for unchanged inputs only after five times its last
// duration; a run under a second repeats at every computation.
TEST(DywqOverlay, CfqThrottleOnTheSteadyClock) {
  FakeClock clock;
  ScopedClock use(clock);
  TDayList bars = RisingBars();
  Overlay o(&bars, 91);
  auto& item = dynamic_cast<TDataItem_DYWQ_ZB_JS&>(o.pane->Data());
  int64_t cost_ms = 3000;
  item.SetRunner([&](TDayList& adjusted) {
    clock.Advance(cost_ms);
    adjusted.back()->gdd_day[0] = 712;
  });
  o.pane->Calculate();
  const int first = item.Runs();
  EXPECT_EQ(item.ThrottleSeconds(), 15);
  EXPECT_TRUE(item.Slow());
  clock.Advance(14000);
  o.pane->Calculate();
  EXPECT_EQ(item.Runs(), first);
  clock.Advance(1000);
  o.pane->Calculate();
  EXPECT_EQ(item.Runs(), first + 1);
  cost_ms = 400;
  clock.Advance(15000);
  o.pane->Calculate();
  EXPECT_EQ(item.Runs(), first + 2);
  EXPECT_FALSE(item.Slow());
  EXPECT_EQ(item.ThrottleSeconds(), 5);
  o.pane->Calculate();
  o.pane->Calculate();
  EXPECT_EQ(item.Runs(), first + 4);
  // Code 712 is level 1: the first picture.
  RDataRecord_KXFH record;
  ASSERT_TRUE(o.pane->RecordOfBar(39, record));
  EXPECT_EQ(record.Label, "712");
  ASSERT_NE(record.Picture, nullptr);
  EXPECT_EQ(record.Picture->Height(), 63);
}

// GD hover: nothing over the ring (no hint flag, label shown), the advice
// over the small picture under the plot, in lines of ten characters.
TEST(DywqOverlay, HoverHintsByFlags) {
  PutHint(0, 8, "短线上攻动能充足，持股待涨");
  TDayList bars = RisingBars();
  bars[10]->gdd_day[0] = 8;
  Overlay o(&bars, 50);
  o.Paint();
  TPlacedMark ring;
  ASSERT_TRUE(o.MarkOf(10, &o.pane->Symbol(), ring));
  const int x = o.pane->BarCenterX(10 - o.pane->FirstIndex());
  EXPECT_EQ(o.pane->GetHint(x, (ring.Top + ring.Bottom) / 2), "");
  const TRect small = o.pane->SmallPicture().PictureRect(10);
  const std::string hint = o.pane->GetHint(x, (small.top + small.bottom) / 2);
  EXPECT_EQ(hint, "建议“短线上攻动能充\r\n足，持股待涨。”");
  EXPECT_EQ(o.host.hint_kind_, kHintKindDywqOverlay);
  EXPECT_EQ(kHintKindDywqOverlay, 11100002);

  // With the hint flag on the ring shows the advice itself.
  o.pane->Info().Set(TInfoItem_DYWQ_ZB::kHoverHint, true);
  EXPECT_EQ(o.pane->GetHint(x, (ring.Top + ring.Bottom) / 2), hint);
}


// Hint boxes (on by ZBWB in the high-point pane) widen over free columns;
// two bars two columns apart must not both take the one between them, and
// on bars narrower than a character a box that would cover an earlier one
// is left out (its advice stays at the small picture under the plot).
TEST(DywqOverlay, HintBoxesOfNearBarsDoNotOverlap) {
  PutHint(0, 8, "短线上攻动能充足，持股待涨");
  PutHint(0, 9, "高位滞涨，适当止盈减仓");
  struct Case {
    const char* what;
    int width;
    std::vector<int> marked;
    std::vector<int> period_hints;  // bars with a period-hint text
  } cases[] = {
      {"narrow bars, two apart", 600, {10, 12}, {}},
      {"narrow bars, three apart", 600, {10, 13}, {}},
      {"narrow bars, a row of three", 600, {10, 12, 14}, {}},
      {"wide bars, two apart", 3000, {10, 12}, {}},
      {"wide bars, a row of three", 3000, {10, 12, 14}, {}},
      {"narrow bars, period hints between", 600, {10, 14}, {11, 12, 13}},
      {"narrow bars, period hints on the marks", 600, {10, 12}, {10, 11, 12}},
      {"wide bars, period hints between", 3000, {10, 14}, {11, 12, 13}},
  };
  for (const Case& c : cases) {
    TDayList bars = RisingBars();
    for (size_t i = 0; i < c.marked.size(); ++i) bars[c.marked[i]]->gdd_day[0] = 8 + static_cast<int>(i % 2);
    std::vector<RDataRecords_DYWQ_ZQTS> hints;
    for (int bar : c.period_hints) {
      RDataRecords_DYWQ_ZQTS h{};
      h.value = DayRecordDate(*bars[bar]);
      const std::string gbk = Utf8ToGbk("日周共振");
      std::memcpy(h.text, gbk.data(), gbk.size());
      hints.push_back(h);
    }
    DataManager().GetData_DYWQ_ZQTS()->Replace(0, 600000, hints);
    Overlay o(&bars, 50, c.width);
    o.pane->Data().Refresh();
    o.Paint();
    const auto& boxes = o.pane->HintBox().Boxes();
    ASSERT_FALSE(boxes.empty()) << c.what;
    EXPECT_EQ(boxes.front().bar, std::min(c.marked.front(), c.period_hints.empty() ? 99 : c.period_hints.front()))
        << c.what;
    for (size_t i = 0; i < boxes.size(); ++i) {
      for (size_t j = i + 1; j < boxes.size(); ++j) {
        const TRect& a = boxes[i].frame;
        const TRect& b = boxes[j].frame;
        const bool meet = a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
        EXPECT_FALSE(meet) << c.what << ": bars " << boxes[i].bar << " and " << boxes[j].bar;
      }
    }
    // Every marked bar keeps its small picture (the advice under the mouse).
    auto count_of = [&](const void* item) {
      return std::count_if(boxes.begin(), boxes.end(), [&](const auto& b) { return b.item == item; });
    };
    EXPECT_GT(count_of(&o.pane->HintBox()), 0) << c.what;
    if (!c.period_hints.empty()) {
      EXPECT_GT(count_of(&o.pane->TextBox()), 0) << c.what;
    }
    for (int bar : c.marked) {
      TPlacedMark small;
      EXPECT_TRUE(o.MarkOf(bar, &o.pane->SmallPicture(), small)) << c.what << " " << bar;
    }
    // A second paint starts afresh: the same boxes again.
    const auto first = boxes;
    o.Paint();
    ASSERT_EQ(o.pane->HintBox().Boxes().size(), first.size()) << c.what;
    for (size_t i = 0; i < first.size(); ++i)
      EXPECT_EQ(o.pane->HintBox().Boxes()[i].frame, first[i].frame) << c.what;
  }
}

// A pool pane (加急电报) collects the signals of every period of the bar's
// date: the picture symbol on the signal's side, the value as its label,
// and the advice over the symbol (flags 6, 7 and 8: never the label).
TEST(DywqOverlay, PoolSignalsOfEveryPeriod) {
  PutHint(114, 5, "资金快速流入");
  TDayList bars = RisingBars();
  TStockData_DYWQ_ZB_A* live = DataManager().GetStockData_DYWQ_ZB_A();
  ASSERT_NE(live, nullptr);
  TDataList_DYWQ_ZB_A& list = live->ListRef();
  list.Clear();
  list.SignalType = 114;
  list.StockCode = 600000;
  list.MultiRecord = true;
  // Reported at the session's end: final. Earlier in the day: temporary.
  auto item = [](int32_t date, uint8_t period, uint8_t sign, int32_t value, int32_t time = 150000) {
    RDataRecord_DYWQ_ZB_A r;
    r.ReportDate = date;
    r.ReportTime = time;
    r.SignalSign = sign;
    r.SignalValue = value;
    r.SignalType = 114;
    r.DateType = period;
    return r;
  };
  MergeDywqSignalRecords(list,
                         std::vector<RDataRecord_DYWQ_ZB_A>{item(bars[8]->date, 0, 1, 5), item(bars[8]->date, 1, 1, 5),
                                                            item(bars[20]->date, 0, 2, 5, 100000)},
                         false);
  Overlay o(&bars, 92);
  o.Paint();
  RDataRecord_KXFH record;
  ASSERT_TRUE(o.pane->RecordOfBar(8, record));
  EXPECT_EQ(record.Label, "5");
  EXPECT_EQ(record.Side, 1);
  EXPECT_EQ(record.Hint, "AI系统基于\"日、周\"周期的预测如下：\"资金快速流入\"（仅供参考）。");
  ASSERT_TRUE(o.pane->RecordOfBar(20, record));
  EXPECT_EQ(record.Side, 255);
  EXPECT_EQ(record.Colour, static_cast<int32_t>(kHigh));
  EXPECT_EQ(record.Hint, std::string("AI系统基于\"日\"周期的预测如下：\"资金快速流入\"（仅供参考）。") + kTemporaryAdvice);
  EXPECT_FALSE(o.pane->RecordOfBar(9, record));

  TPlacedMark symbol;
  ASSERT_TRUE(o.MarkOf(8, &o.pane->Symbol(), symbol));
  const int x = o.pane->BarCenterX(8 - o.pane->FirstIndex());
  const std::string hint = o.pane->GetHint(x, (symbol.Top + symbol.Bottom) / 2);
  EXPECT_EQ(hint, WrapText("AI系统基于\"日、周\"周期的预测如下：\"资金快速流入\"（仅供参考）。", 10));
  EXPECT_EQ(o.host.hint_kind_, kHintKindDywqOverlay);
  EXPECT_EQ(o.pane->GetHint(x, symbol.Bottom + 40), "");  // off the symbol: nothing
  list.Clear();
}

}  // namespace
}  // namespace qa
