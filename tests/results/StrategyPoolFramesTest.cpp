// The holdings and trade-record frames of a strategy stock pool: the
// server's records read within their fields, the rows' colours by profit
// and trade kind, the newest 200 trades and "显示全部", the empty list drawn
// by state, sorting by header clicks and the column fitting on a resize.
#include "results/StrategyPoolFrames.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Text.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/Fonts.h"
#include "platform/gfx/RecordingCanvas.h"
#include "platform/gfx/VirtualDrawTree.h"
#include "quote/ReplyCaches.h"
#include "tests/results/ResultTestKit.h"

namespace qa::results::test {
namespace {

// Checks the holdings and trade lists of a strategy pool, from the raw record bytes to the painted
// cells. PutField and PutAt lay out the records that Holding and Trade return. Some tests put them
// into the DataManager caches and call SetStrategy, which fills a frame's tree; others use only
// the row readers, the list state or the width rule. Cell texts are read from the tree, while
// colours and hidden columns can only be judged from the recorded draw calls.
void PutField(uint8_t* at, const std::string& utf8, size_t width) {
  const std::string gbk = Utf8ToGbk(utf8);
  std::memset(at, 0, width);
  std::memcpy(at, gbk.data(), std::min(width, gbk.size()));
}
// The argument's type decides how many bytes are written, so callers spell out 10.5f or
// int32_t{1200}. A plain 10.5 would be a double and run over the next field.
template <class T>
void PutAt(uint8_t* at, T v) {
  std::memcpy(at, &v, sizeof v);
}

// Profit is market value plus further minus cost. With cost 10000, market value 9500 and further
// 500 it is exactly 0, which is how the even row below is made.
RDataRecords_CLGPC_CG Holding(int32_t date, const std::string& code, const std::string& name, float cost,
                              float market_value, float further = 0) {
  RDataRecords_CLGPC_CG r{};
  auto* p = reinterpret_cast<uint8_t*>(&r);
  PutAt(p, date);
  PutField(p + 4, code, 8);
  PutField(p + 12, name, 10);
  PutAt(p + 22, 10.5f);
  PutAt(p + 26, int32_t{1200});
  PutAt(p + 30, cost);
  PutAt(p + 34, further);
  PutAt(p + 38, 11.25f);
  PutAt(p + 42, market_value);
  PutAt(p + 46, int32_t{77});
  return r;
}

RDataRecords_CLGPC_JY Trade(int32_t date, int32_t serial, const std::string& code, uint8_t kind) {
  RDataRecords_CLGPC_JY r{};
  auto* p = reinterpret_cast<uint8_t*>(&r);
  PutAt(p, date);
  PutAt(p + 4, serial);
  PutField(p + 8, code, 8);
  PutField(p + 16, "平安银行", 10);
  // The kind takes a single byte, so the numbers after it start at the odd offset 27. PutAt copies
  // bytes, which makes the alignment harmless.
  p[26] = kind;
  PutAt(p + 27, int32_t{1500});
  PutAt(p + 31, 9.5f);
  // Agrees with the fields before it: 1500 shares at 9.5 make 14250.
  PutAt(p + 35, 14250.0f);
  PutAt(p + 39, 5.0f);
  // Only a nonzero kind carries stamp duty; 14.25 is 0.1 percent of the amount.
  PutAt(p + 43, kind != 0 ? 14.25f : 0.0f);
  PutAt(p + 47, 1.0f);
  return r;
}

class StrategyPoolFramesTest : public ResultWindowTest {
 protected:
  // The texts and their colours a paint of the control draws.
  static std::vector<DrawCall> Painted(TControl& c) {
    // The canvas has the control's own size, so only rows that fit its present height are
    // recorded. Tests that look for a row's text must make the control tall enough.
    RecordingCanvas canvas({c.Width(), c.Height()});
    const TRect all{0, 0, c.Width(), c.Height()};
    PaintTree(c, canvas, {0, 0}, all, {all});
    return canvas.Calls();
  }
  // Gives the first match or null. Callers keep the vector alive while they use the pointer.
  static const DrawCall* FindText(const std::vector<DrawCall>& calls, const std::string& text) {
    for (const DrawCall& c : calls) {
      if ((c.op == DrawCall::Op::kDrawText || c.op == DrawCall::Op::kTextOut) && c.text == text) return &c;
    }
    return nullptr;
  }
  // Reads the cells in the tree's present row order, so a sort shows up in the result.
  static std::vector<std::string> Column(TVirtualDrawTree& tree, int column) {
    std::vector<std::string> out;
    for (int i = 0; i < tree.RootNodeCount(); ++i) out.push_back(tree.CellText(*tree.Node(i), column));
    return out;
  }
  ScopedStableFontMetrics stable_;
};

TEST_F(StrategyPoolFramesTest, FullTextFieldsAreReadWithinTheirWidth) {
  // Eight code digits and a five-character name leave no closing zero.
  const RDataRecord_CLGPC_CGMX_A h = HoldingRowOf(Holding(20240102, "60051988", "贵州茅台酒", 1000, 1100));
  EXPECT_EQ(h.code, "60051988");
  EXPECT_EQ(h.name, "贵州茅台酒");
  EXPECT_EQ(h.buy_date, 20240102);
  EXPECT_DOUBLE_EQ(h.cost_price, 10.5);
  EXPECT_EQ(h.quantity, 1200);
  EXPECT_DOUBLE_EQ(h.reference_price, 11.25);
  // This value sits in the last four bytes that Holding writes, so it also shows that the fields
  // before it have the right widths.
  EXPECT_EQ(h.last, 77);
  const RDataRecord_CLGPC_CJLS_A t = TradeRowOf(Trade(20240103, 5, "00000188", 1));
  EXPECT_EQ(t.code, "00000188");
  EXPECT_EQ(t.name, "平安银行");
  EXPECT_EQ(t.kind, 1);
  EXPECT_EQ(t.quantity, 1500);
  EXPECT_DOUBLE_EQ(t.amount, 14250);
  EXPECT_DOUBLE_EQ(t.stamp_duty, 14.25);
  EXPECT_DOUBLE_EQ(t.other_fees, 1);
}

TEST_F(StrategyPoolFramesTest, HoldingsShowEveryColumnAndColourByProfit) {
  const std::vector<RDataRecords_CLGPC_CG> records = {
      Holding(20240102, "600000", "浦发银行", 10000, 9000),        // loss
      Holding(20240103, "600001", "邯郸钢铁", 10000, 9500, 500),   // exactly even
      Holding(20240104, "600002", "齐鲁石化", 10000, 12345.5f),    // gain
  };
  DataManager().GetStockData_CLPGC_CG()->Put(7, records);
  TFrmCLGPC_DQCC frame;
  frame.SetBounds(0, 0, 700, 300);
  frame.SetStrategy(7);
  TVirtualDrawTree& tree = frame.Tree();
  ASSERT_EQ(tree.RootNodeCount(), 3);
  // 12345.5 - 10000 is a profit of 2345.5, and 2345.5 / 10000 is 23.455 percent, shown as 23.46.
  const std::vector<std::string> gain = {"3",         "600002",    "齐鲁石化", "20240104", "10.50",   "1,200",
                                         "11.25",     "12,345.50", "2,345.50", "23.46 %"};
  for (int col = 0; col < 10; ++col) EXPECT_EQ(tree.CellText(*tree.Node(2), col), gain[col]) << col;

  struct Case {
    std::string ratio;
    TColor color;
  };
  // The even row is the limit: a ratio of zero takes the gain colour, not the loss colour.
  const Case cases[] = {{"-10.00 %", kColorLime}, {"0.00 %", kColorRed}, {"23.46 %", kColorRed}};
  const std::vector<DrawCall> calls = Painted(tree);
  for (const Case& c : cases) {
    const DrawCall* call = FindText(calls, c.ratio);
    ASSERT_NE(call, nullptr) << c.ratio;
    EXPECT_EQ(call->font.color, c.color) << c.ratio;
  }
  // Hidden columns are not drawn (the list shows 序号 .. 买入时间 and 盈亏比例).
  EXPECT_EQ(FindText(calls, "2,345.50"), nullptr);
}

TEST_F(StrategyPoolFramesTest, TradesShowTheNewest200UntilShowAll) {
  std::vector<RDataRecords_CLGPC_JY> records;
  for (int i = 0; i < 350; ++i) {
    // Dates rise with i and never repeat: i = 150 gives 20230101 + 500 + 10 = 20230611. That lets
    // a date identify its record below. One record in three has kind 1 and is a sale.
    records.push_back(Trade(20230101 + (i / 28) * 100 + i % 28, i, "600000", static_cast<uint8_t>(i % 3 == 2)));
  }
  DataManager().GetStockData_CLPGC_JY()->Put(3, records);
  TFrmCLGPC_JYJL frame;
  frame.SetBounds(0, 0, 700, 400);
  frame.SetStrategy(3);
  TVirtualDrawTree& tree = frame.Tree();
  ASSERT_EQ(tree.RootNodeCount(), 200);
  EXPECT_EQ(frame.HintLabel().Caption(), "正在显示前200条记录，当前共350条数据。");
  // The last 200 in the cache's order.
  EXPECT_EQ(tree.CellText(*tree.Node(0), 3), std::to_string(TradeRowOf(records[150]).date));
  EXPECT_EQ(tree.CellText(*tree.Node(199), 3), std::to_string(TradeRowOf(records[349]).date));
  frame.btnShowAllClick();
  EXPECT_EQ(tree.RootNodeCount(), 350);
  EXPECT_EQ(frame.HintLabel().Caption(), "正在显示前350条记录，当前共350条数据。");
  EXPECT_EQ(screen_.Cursor(), kCrDefault) << "the hourglass goes with the reload";
  // Purchases red, sales lime.
  frame.SetBounds(0, 0, 700, 240);
  const std::vector<DrawCall> calls = Painted(tree);
  const DrawCall* buy = FindText(calls, "买入");
  const DrawCall* sell = FindText(calls, "卖出");
  ASSERT_NE(buy, nullptr);
  ASSERT_NE(sell, nullptr);
  EXPECT_EQ(buy->font.color, kColorRed);
  EXPECT_EQ(sell->font.color, kColorLime);
  // The same key does not reload: the list keeps everything shown.
  frame.SetStrategy(3);
  EXPECT_EQ(tree.RootNodeCount(), 350);
}

TEST_F(StrategyPoolFramesTest, EmptyListsAreDrawnByState) {
  TFrmCLGPC_DQCC holdings;
  TFrmCLGPC_JYJL trades;
  struct Case {
    TFrmCLGPC_Base* frame;
    uint8_t state;
    const char* text;
  };
  // Both frames are used for several states in turn, so each SetState must also replace what the
  // state before it drew.
  const Case cases[] = {
      {&holdings, kClgpcLoading, "正在加载数据"},
      {&holdings, kClgpcFailed, "数据加载失败"},
      {&holdings, kClgpcEmptyNotice, "当前持仓为空"},
      {&trades, kClgpcLoading, "正在加载数据"},
      {&trades, kClgpcEmptyNotice, "没有交易记录"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    c.frame->SetBounds(0, 0, 600, 300);
    c.frame->SetState(c.state);
    const std::vector<DrawCall> calls = Painted(c.frame->Tree());
    const DrawCall* text = FindText(calls, c.text);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->font.color, kColorSilver);
    const auto picture = std::find_if(calls.begin(), calls.end(), [](const DrawCall& d) { return d.op == DrawCall::Op::kPicture; });
    ASSERT_NE(picture, calls.end()) << "the state's picture";
    // The picture centred, the text 8 pixels below it.
    const TVirtualDrawTree& tree = c.frame->Tree();
    // The halving is a whole-number division, so the expected position rounds in the same way when
    // an odd number of pixels is left.
    EXPECT_EQ(picture->rect.left, (tree.ClientWidth() - picture->rect.Width()) / 2);
    EXPECT_EQ(text->points.front().y, picture->rect.bottom + 8);
  }
  // The last state set on this frame holds; the later rows of the table went to the trades frame.
  EXPECT_EQ(holdings.State(), kClgpcEmptyNotice);
}

TEST_F(StrategyPoolFramesTest, HeaderClicksSortAndFlip) {
  // The dates are put in neither rising nor falling order, so both sorts have to move rows.
  DataManager().GetStockData_CLPGC_CG()->Put(
      1, std::vector<RDataRecords_CLGPC_CG>{Holding(20240105, "600003", "丙", 100, 90),
                                            Holding(20240102, "600001", "甲", 100, 150),
                                            Holding(20240109, "600002", "乙", 100, 100)});
  TFrmCLGPC_DQCC frame;
  frame.SetStrategy(1);
  TVirtualDrawTree& tree = frame.Tree();
  TGraphicCommand_CLGPC_BG::HeaderClick(tree, 3);
  EXPECT_EQ(Column(tree, 3), (std::vector<std::string>{"20240102", "20240105", "20240109"}));
  TGraphicCommand_CLGPC_BG::HeaderClick(tree, 3);
  EXPECT_EQ(tree.Header().SortDirection(), TSortDirection::kDescending);
  EXPECT_EQ(Column(tree, 3), (std::vector<std::string>{"20240109", "20240105", "20240102"}));
  TGraphicCommand_CLGPC_BG::HeaderClick(tree, 9);
  EXPECT_EQ(tree.Header().SortDirection(), TSortDirection::kAscending) << "a new column starts ascending";
  // The profits follow from the costs of 100: 90 is -10 percent, 100 is 0 and 150 is 50.
  EXPECT_EQ(Column(tree, 9), (std::vector<std::string>{"-10.00 %", "0.00 %", "50.00 %"}));
  // 序号 stays the position.
  EXPECT_EQ(Column(tree, 0), (std::vector<std::string>{"1", "2", "3"}));
}

TEST_F(StrategyPoolFramesTest, ColumnsFitInProportionUpToOneAndAHalf) {
  struct Case {
    int client, design, sum, current, width;
  };
  // The width is (client - 24) * design / sum, rounded and held to 1.5 times the design width.
  // When client - 24 is less than sum, the current width is returned. In the first row 241 * 100 /
  // 200 = 120.5, which goes to the even 120.
  const Case cases[] = {
      {24 + 241, 100, 200, 100, 120},  // 120.5: half to even
      {24 + 243, 100, 200, 100, 122},  // 121.5
      {24 + 400, 100, 200, 100, 150},  // capped at 1.5 times
      {24 + 243, 81, 200, 81, 98},     // 98.41
      {24 + 150, 100, 200, 130, 130},  // below the design width: kept
      {24 + 200, 100, 200, 90, 100},   // exactly the design width
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TGraphicCommand_CLGPC_BG::FittedWidth(c.client, c.design, c.sum, c.current), c.width) << c.client;
  }
  // Through a resize: the visible columns (408 design pixels) widen, never
  // past 1.5 times; narrowing leaves them.
  TFrmCLGPC_DQCC frame;
  // Leaves roughly 5/4 of the design width for the columns. The exact client width depends on
  // borders and scroll bar, so it is read back from the tree.
  frame.SetBounds(0, 0, 24 + 408 * 5 / 4 + 20, 300);
  TVirtualDrawTree& tree = frame.Tree();
  const int client = tree.ClientWidth();
  EXPECT_EQ(tree.Header().Column(1).width, TGraphicCommand_CLGPC_BG::FittedWidth(client, 92, 408, 92));
  EXPECT_GT(tree.Header().Column(1).width, 92);
  frame.SetBounds(0, 0, 2000, 300);
  // 92 * 3 / 2 = 138, the cap for this column; a frame 2000 wide would otherwise stretch it much
  // further.
  EXPECT_EQ(tree.Header().Column(1).width, 138);
  frame.SetBounds(0, 0, 200, 300);
  // At 200 the client is narrower than the design width, so the current 138 is kept instead of
  // falling back to 92.
  EXPECT_EQ(tree.Header().Column(1).width, 138);
}

}  // namespace
}  // namespace qa::results::test
