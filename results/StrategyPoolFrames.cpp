/*
 * Turns the cached server records of one strategy into the rows of two dark lists, holdings and
 * trades. A reload empties the tree, reads the records of key_, converts each into a row struct
 * and stores it as node data, which drawing, sorting and the double-click on a row then read.
 * BuildTree wires the shared painting functions to the tree, and a derived constructor has to call
 * it before it touches Tree(). Column numbers in the text and compare functions are positions in
 * the list given to BuildTree. The state matters only while the tree has no rows.
 */
#include "results/StrategyPoolFrames.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>

#include "core/RecordList.h"
#include "platform/Conventions.h"
#include "core/Log.h"
#include "platform/Text.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Resources.h"
#include "platform/gfx/Screen.h"
#include "platform/gfx/VirtualDrawTree.h"
#include "quote/DataManager.h"
#include "quote/ReplyCaches.h"
#include "results/ResultMainSide.h"

namespace qa::results {
namespace {

constexpr const char* kPoolFrameFont = "微软雅黑";
constexpr int kPoolFrameHeaderHeight = 40;
constexpr int kPoolFrameRowHeight = 32;
constexpr int kPoolFrameSortGlyph = 16;

// Copied byte by byte because the record fields lie at odd or unaligned offsets such as 22 and 27,
// where reading through a cast int32_t pointer would be undefined. The bytes are taken in the
// machine's own order.
int32_t PoolFrameI32(const uint8_t* p) {
  int32_t v = 0;
  std::memcpy(&v, p, 4);
  return v;
}

// The record holds 4-byte floats; widening to double adds no digits, so sums made from these
// values keep float precision.
double PoolFrameF32(const uint8_t* p) {
  float v = 0;
  std::memcpy(&v, p, 4);
  return static_cast<double>(v);
}

// A GBK field of fixed width, read no further than its width.
std::string PoolFrameText(const uint8_t* p, size_t width) { return ReadFixedField(std::span<const uint8_t>(p, width)); }

// The int32 fields go through here too, since a double holds each of them exactly. A NaN is
// neither less nor greater and so compares equal to anything.
int PoolFrameCompare(double a, double b) { return a < b ? -1 : (a > b ? 1 : 0); }

// Half to even, as the frames' column fitting rounds.
int PoolFrameRoundEven(double v) {
  // Works by the distance from the floor: 96.48 gives 96 and 85.76 gives 86. On an exact half the
  // even neighbour wins, so 2.5 gives 2 and 3.5 gives 4; the floor makes this hold below zero as
  // well, with -2.5 giving -2.
  const double f = std::floor(v);
  const double diff = v - f;
  if (diff > 0.5) return static_cast<int>(f) + 1;
  if (diff < 0.5) return static_cast<int>(f);
  const int i = static_cast<int>(f);
  return i % 2 == 0 ? i : i + 1;
}

}  // namespace

// The offsets follow the packed record: a 4-byte date, 8 bytes of code, 10 of name, then seven
// 4-byte fields from 22 on, which end at 22 + 7 * 4 = 50. A changed field width moves every offset
// after it.
RDataRecord_CLGPC_CGMX_A HoldingRowOf(const RDataRecords_CLGPC_CG& record) {
  const auto* p = reinterpret_cast<const uint8_t*>(&record);
  RDataRecord_CLGPC_CGMX_A row;
  row.buy_date = PoolFrameI32(p);
  row.code = PoolFrameText(p + 4, 8);
  row.name = PoolFrameText(p + 12, 10);
  row.cost_price = PoolFrameF32(p + 22);
  row.quantity = PoolFrameI32(p + 26);
  row.cost_amount = PoolFrameF32(p + 30);
  row.further_amount = PoolFrameF32(p + 34);
  row.reference_price = PoolFrameF32(p + 38);
  row.market_value = PoolFrameF32(p + 42);
  row.last = PoolFrameI32(p + 46);
  return row;
}

// Bytes 4 to 7 are skipped, so code and name start 4 bytes later than in a holding. The one-byte
// kind at 26 then puts the remaining fields on odd offsets, and the last one ends at 47 + 4 = 51.
RDataRecord_CLGPC_CJLS_A TradeRowOf(const RDataRecords_CLGPC_JY& record) {
  const auto* p = reinterpret_cast<const uint8_t*>(&record);
  RDataRecord_CLGPC_CJLS_A row;
  row.date = PoolFrameI32(p);
  row.code = PoolFrameText(p + 8, 8);
  row.name = PoolFrameText(p + 16, 10);
  row.kind = p[26];
  row.quantity = PoolFrameI32(p + 27);
  row.price = PoolFrameF32(p + 31);
  row.amount = PoolFrameF32(p + 35);
  row.commission = PoolFrameF32(p + 39);
  row.stamp_duty = PoolFrameF32(p + 43);
  row.other_fees = PoolFrameF32(p + 47);
  return row;
}

// ---- pictures ------------------------------------------------------------------------------

TGraphicIcon_CLGPC::TGraphicIcon_CLGPC() {
  struct Entry {
    const char* name;
    TBitmap* picture;
  };
  // A picture that can't be loaded is only logged and the loop goes on with the next. The painting
  // functions therefore ask Empty() before they draw one.
  for (const Entry& e : {Entry{"BGLoad", &load_}, Entry{"BGInfo", &info_}, Entry{"BGRight", &right_},
                         Entry{"BGError", &error_}, Entry{"SortAsc", &sort_asc_}, Entry{"SortDesc", &sort_desc_}}) {
    if (!LoadResourceBitmap(e.name, *e.picture)) WriteLog(std::string("TGraphicIcon_CLGPC: no picture ") + e.name);
  }
}

// The names have to match those in the constructor's table. Anything else ends at none_, which
// nothing loads, so the caller gets a valid reference in every case; it lives as long as this
// object.
const TBitmap& TGraphicIcon_CLGPC::Get(std::string_view name) const {
  if (name == "BGLoad") return load_;
  if (name == "BGInfo") return info_;
  if (name == "BGRight") return right_;
  if (name == "BGError") return error_;
  if (name == "SortAsc") return sort_asc_;
  if (name == "SortDesc") return sort_desc_;
  return none_;
}

// ---- shared look ---------------------------------------------------------------------------

void TGraphicCommand_CLGPC_BG::StyleTree(TVirtualDrawTree& tree) {
  tree.SetColor(kColorBlack);
  TVTSelectionColors colors;
  // One grey for all six colours, so the selected row looks the same whether or not the list has
  // the focus.
  colors.focused = colors.focused_border = colors.unfocused = colors.unfocused_border = colors.rect_blend =
      colors.rect_border = kClgpcSelectionGrey;
  tree.SetSelectionColors(colors);
  tree.Header().SetHeight(kPoolFrameHeaderHeight);
  // This sets the whole option value; BuildTree adds resizing, dragging and sort glyphs to it
  // afterwards, so it has to run after StyleTree.
  tree.Header().SetOptions(kHoOwnerDraw | kHoVisible);
  Font font;
  font.name = kPoolFrameFont;
  font.SetSize(11);
  font.bold = true;
  font.color = kColorWhite;
  tree.SetParentFont(false);
  tree.SetFont(font);
  tree.SetDefaultNodeHeight(kPoolFrameRowHeight);
}

// Hidden columns are included, which keeps the position in the result equal to the column number.
// BuildTree calls this before any fitting, so the result is the widths as designed.
std::vector<int> TGraphicCommand_CLGPC_BG::SaveColumnWidths(const TVirtualDrawTree& tree) {
  std::vector<int> widths;
  for (int i = 0; i < tree.Header().ColumnCount(); ++i) widths.push_back(tree.Header().Column(i).width);
  return widths;
}

int TGraphicCommand_CLGPC_BG::FittedWidth(int client_width, int design, int sum, int current) {
  // No visible column gives a sum of 0, which must not reach the division.
  if (sum <= 0) return current;
  // The holdings' visible design widths sum to 408. At a client width of 560 an 80 px column gets
  // 536 * 80 / 408 = 105; at 800 its share is 152, cut to the limit of 120; at 400 the share of 74
  // is below 80, so the current width stays. The division is done in double, so no fraction is
  // lost before the rounding.
  const int w = PoolFrameRoundEven(static_cast<double>(client_width - 24) * design / sum);
  if (w < design) return current;
  return std::min(w, PoolFrameRoundEven(design * 1.5));
}

void TGraphicCommand_CLGPC_BG::FitColumns(TVirtualDrawTree& tree, const std::vector<int>& design_widths) {
  TVTHeader& header = tree.Header();
  // Only visible columns share the width, so only they count in the sum. The loop after it sets
  // hidden columns as well, scaled by the same factor, and both loops stop at the end of
  // design_widths.
  int sum = 0;
  for (int i : header.VisibleColumns()) {
    if (static_cast<size_t>(i) < design_widths.size()) sum += design_widths[static_cast<size_t>(i)];
  }
  for (int i = 0; i < header.ColumnCount() && static_cast<size_t>(i) < design_widths.size(); ++i) {
    const int w = FittedWidth(tree.ClientWidth(), design_widths[static_cast<size_t>(i)], sum, header.Column(i).width);
    if (w != header.Column(i).width) header.SetColumnWidth(i, w);
  }
}

bool TGraphicCommand_CLGPC_BG::PaintBackground(TVirtualDrawTree& tree, Canvas& canvas, const std::string& empty_text,
                                               const TGraphicIcon_CLGPC& icons, uint8_t state, const TRect& r) {
  // With rows in the tree nothing is painted here and the state has no visible effect.
  if (tree.RootNodeCount() > 0) return false;
  canvas.SetBrushColor(kColorBlack);
  canvas.FillRect(r);
  // Get takes a string_view, which can't be built from a null pointer. The three cases that go on
  // to it set a name, and the default case returns first.
  const char* picture_name = nullptr;
  std::string text;
  switch (state) {
    case kClgpcLoading:
      picture_name = "BGLoad";
      text = kClgpcTextLoading;
      break;
    case kClgpcFailed:
      picture_name = "BGError";
      text = kClgpcTextFailed;
      break;
    case kClgpcEmptyNotice:
      picture_name = "BGInfo";
      text = empty_text;
      break;
    default:
      // A state outside the three cases, such as 1, leaves the plain black area and still counts
      // as painted.
      return true;
  }
  const TBitmap& picture = icons.Get(picture_name);
  const int client_height = tree.Height();
  const int x = (tree.ClientWidth() - picture.Width()) / 2;
  // The picture sits 32 px above the middle to leave room for the text 8 px under it. In a height
  // of 300 a 64 px high picture starts at (300 - 64) / 2 - 32 = 86 and the text at 158. When the
  // picture is empty the text is still drawn.
  const int y = (client_height - picture.Height()) / 2 - 32;
  if (!picture.Empty()) canvas.Draw(x, y, picture);
  Font font;
  font.name = kPoolFrameFont;
  font.SetSize(12);
  font.color = kColorSilver;
  canvas.SetFont(font);
  canvas.SetBrushStyle(BrushStyle::kClear);
  const int tw = canvas.TextWidth(text);
  canvas.TextOut((tree.ClientWidth() - tw) / 2, y + picture.Height() + 8, text);
  return true;
}

void TGraphicCommand_CLGPC_BG::DrawHeader(TVirtualDrawTree& tree, Canvas& canvas, int column, const TRect& r,
                                          const TGraphicIcon_CLGPC& icons) {
  canvas.SetBrushColor(kClgpcHeaderFill);
  canvas.FillRect(r);
  // The part of the header that belongs to no column gets the fill only; there is no caption to
  // look up for it.
  if (column == kNoColumn) return;
  TRect text_rect{r.left + 4, r.top, r.right - 4, r.bottom};
  const TVTHeader& header = tree.Header();
  // The glyph takes the right 16 px of the text area, and the caption is centred in what remains.
  // In a 92 px column starting at 0 the text area is 4 to 88, the glyph goes to 72 and the caption
  // keeps 4 to 72. The space is given up even when the glyph picture is empty.
  if (header.SortColumn() == column) {
    const TBitmap& glyph =
        icons.Get(header.SortDirection() == TSortDirection::kAscending ? "SortAsc" : "SortDesc");
    const int gy = text_rect.top + (text_rect.bottom - text_rect.top - kPoolFrameSortGlyph) / 2;
    if (!glyph.Empty()) canvas.Draw(text_rect.right - kPoolFrameSortGlyph, gy, glyph);
    text_rect.right -= kPoolFrameSortGlyph;
  }
  canvas.SetFont(tree.GetFont());
  canvas.SetBrushStyle(BrushStyle::kClear);
  canvas.DrawText(header.Column(column).caption, text_rect,
                  kDtCenter | kDtVCenter | kDtSingleLine | kDtEndEllipsis | kDtNoPrefix);
}

// A click on the sorted column turns the direction round, and a click on another one starts
// ascending. The header is updated first because SortTree gets its values from there, as does
// DrawHeader when it picks the glyph. A negative column is a click beside the columns and changes
// nothing.
void TGraphicCommand_CLGPC_BG::HeaderClick(TVirtualDrawTree& tree, int column) {
  if (column < 0) return;
  TVTHeader& header = tree.Header();
  if (header.SortColumn() == column) {
    header.SetSortDirection(header.SortDirection() == TSortDirection::kAscending ? TSortDirection::kDescending
                                                                                 : TSortDirection::kAscending);
  } else {
    header.SetSortColumn(column);
    header.SetSortDirection(TSortDirection::kAscending);
  }
  tree.SortTree(header.SortColumn(), header.SortDirection());
}

// The clear brush keeps the row background visible behind the text, which is how the grey of a
// selected row shows through. The font is built anew for each cell because the colour depends on
// the row.
void TGraphicCommand_CLGPC_BG::DrawCellText(Canvas& canvas, const TRect& cell, const std::string& text, TColor color,
                                            uint32_t alignment) {
  Font font;
  font.name = kPoolFrameFont;
  font.SetSize(10);
  font.bold = true;
  font.color = color;
  canvas.SetFont(font);
  canvas.SetBrushStyle(BrushStyle::kClear);
  TRect r{cell.left + 2, cell.top + 4, cell.right - 2, cell.bottom - 4};
  canvas.DrawText(text, r, alignment | kDtVCenter | kDtSingleLine | kDtNoPrefix);
}

// ---- frame base ----------------------------------------------------------------------------

TFrmCLGPC_Base::TFrmCLGPC_Base() {
  SetCaption("");
  SetBevelOuter(TBevelCut::kNone);
  SetColor(kColorBlack);
  SetBounds(0, 0, 560, 300);
}

TFrmCLGPC_Base::~TFrmCLGPC_Base() = default;

// Meant to run once per frame: a second call would add another tree and append to right_ again,
// and the flags would no longer match the columns.
void TFrmCLGPC_Base::BuildTree(TWinControl& parent, const std::vector<Column>& columns, std::string empty_text) {
  empty_text_ = std::move(empty_text);
  tree_ = &parent.Add<TVirtualDrawTree>();
  tree_->SetBounds(0, 0, parent.Width(), parent.Height());
  tree_->SetAlign(TAlign::kClient);
  TGraphicCommand_CLGPC_BG::StyleTree(*tree_);
  TVTHeader& header = tree_->Header();
  header.SetOptions(header.Options() | kHoColumnResize | kHoDrag | kHoShowSortGlyphs);
  for (const Column& c : columns) {
    const int i = header.AddColumn(c.caption, c.width);
    header.SetColumnVisible(i, c.visible);
    // One flag per column in the order of adding, so that ColumnRight can index by column number;
    // it does no range check of its own.
    right_.push_back(c.right);
  }
  design_widths_ = TGraphicCommand_CLGPC_BG::SaveColumnWidths(*tree_);
  // The handlers capture this and read icons_, empty_text_ and state_ when they are called, so a
  // later change needs a repaint but no new handler.
  tree_->SetOnDrawHeader([this](TVirtualDrawTree& t, Canvas& canvas, int column, const TRect& r) {
    TGraphicCommand_CLGPC_BG::DrawHeader(t, canvas, column, r, icons_);
  });
  tree_->SetOnPaintBackground([this](TVirtualDrawTree& t, Canvas& canvas, const TRect& r) {
    return TGraphicCommand_CLGPC_BG::PaintBackground(t, canvas, empty_text_, icons_, state_, r);
  });
  // The row background is chosen here, since DrawCellText leaves it alone.
  tree_->SetOnBeforeItemErase([](TVirtualDrawTree& t, Canvas&, TVTNode& node, const TRect&, TColor& color) {
    color = t.Selected() == &node ? kClgpcSelectionGrey : t.Color();
  });
  tree_->SetOnHeaderClick([](TVirtualDrawTree& t, int column, TMouseButton button, TShiftState) {
    if (button == TMouseButton::kLeft) TGraphicCommand_CLGPC_BG::HeaderClick(t, column);
  });
  // ShowRowStock asks the virtual RowCode, so this one handler serves both row types.
  tree_->SetOnNodeDblClick([this](TVirtualDrawTree&, TVTNode& node, int) { ShowRowStock(node); });
}

// Can be called before BuildTree, when there is no tree yet to repaint; the value is kept and used
// at the first paint.
void TFrmCLGPC_Base::SetState(uint8_t state) {
  state_ = state;
  if (tree_ != nullptr) tree_->Invalidate();
}

void TFrmCLGPC_Base::Resize() {
  TPanel::Resize();
  // tree_ is null until BuildTree has run, and the panel may be sized before that.
  if (tree_ != nullptr) TGraphicCommand_CLGPC_BG::FitColumns(*tree_, design_widths_);
}

void TFrmCLGPC_Base::ShowRowStock(TVTNode& node) {
  const std::string code = RowCode(node);
  // An empty code, which RowCode gives for a node without data, opens no chart.
  if (!code.empty()) ResultMainSide().ShowStockChart(code);
}

// ---- holdings ------------------------------------------------------------------------------

namespace {

// The case numbers must stay in step with the column list in the constructor and with
// HoldingCompare. The index counts from 0, so the first row shows 1. ProfitRatio is a fraction: a
// cost of 1000, a market value of 1100 and no further amount give 0.1, and the factor 100 turns it
// into 10 percent.
std::string HoldingCellText(const RDataRecord_CLGPC_CGMX_A& row, int index, int column) {
  switch (column) {
    case 0: return std::to_string(index + 1);
    case 1: return row.code;
    case 2: return row.name;
    case 3: return std::to_string(row.buy_date);
    case 4: return conv::FormatFloat("#,##0.00", row.cost_price);
    case 5: return conv::FormatFloat("#,##0", row.quantity);
    case 6: return conv::FormatFloat("#,##0.00", row.reference_price);
    case 7: return conv::FormatFloat("#,##0.00", row.market_value);
    case 8: return conv::FormatFloat("#,##0.00", row.Profit());
    case 9: return conv::FormatFloat("#,##0.00 %", row.ProfitRatio() * 100);
    default: return {};
  }
}

// Compares the values and not their formatted text, so 900 comes before 1,000. The row number
// column has no case and yields 0, which makes all rows equal there.
int HoldingCompare(const RDataRecord_CLGPC_CGMX_A& a, const RDataRecord_CLGPC_CGMX_A& b, int column) {
  switch (column) {
    case 1: return CompareText(a.code, b.code);
    case 2: return CompareText(a.name, b.name);
    case 3: return PoolFrameCompare(a.buy_date, b.buy_date);
    case 4: return PoolFrameCompare(a.cost_price, b.cost_price);
    case 5: return PoolFrameCompare(a.quantity, b.quantity);
    case 6: return PoolFrameCompare(a.reference_price, b.reference_price);
    case 7: return PoolFrameCompare(a.market_value, b.market_value);
    case 8: return PoolFrameCompare(a.Profit(), b.Profit());
    case 9: return PoolFrameCompare(a.ProfitRatio(), b.ProfitRatio());
    default: return 0;
  }
}

// Price comes before quantity here, the other way round than in the holdings, so the case numbers
// of the two lists can't be exchanged. TradeCompare uses the same numbering.
std::string TradeCellText(const RDataRecord_CLGPC_CJLS_A& row, int index, int column) {
  switch (column) {
    case 0: return std::to_string(index + 1);
    case 1: return row.code;
    case 2: return row.name;
    case 3: return std::to_string(row.date);
    case 4: return row.kind == 0 ? "买入" : "卖出";
    case 5: return conv::FormatFloat("#,##0.00", row.price);
    case 6: return conv::FormatFloat("#,##0", row.quantity);
    case 7: return conv::FormatFloat("#,##0.00", row.amount);
    case 8: return conv::FormatFloat("#,##0.00", row.commission);
    case 9: return conv::FormatFloat("#,##0.00", row.stamp_duty);
    case 10: return conv::FormatFloat("#,##0.00", row.other_fees);
    default: return {};
  }
}

int TradeCompare(const RDataRecord_CLGPC_CJLS_A& a, const RDataRecord_CLGPC_CJLS_A& b, int column) {
  switch (column) {
    case 1: return CompareText(a.code, b.code);
    case 2: return CompareText(a.name, b.name);
    case 3: return PoolFrameCompare(a.date, b.date);
    // Purchases are kind 0 and so come first in ascending order.
    case 4: return PoolFrameCompare(a.kind, b.kind);
    case 5: return PoolFrameCompare(a.price, b.price);
    case 6: return PoolFrameCompare(a.quantity, b.quantity);
    case 7: return PoolFrameCompare(a.amount, b.amount);
    case 8: return PoolFrameCompare(a.commission, b.commission);
    case 9: return PoolFrameCompare(a.stamp_duty, b.stamp_duty);
    case 10: return PoolFrameCompare(a.other_fees, b.other_fees);
    default: return 0;
  }
}

}  // namespace

TFrmCLGPC_DQCC::TFrmCLGPC_DQCC() {
  SetName("FrmCLGPC_DQCC");
  // Each entry is caption, width, right-aligned, visible. The five hidden columns still take up
  // numbers, which is why the profit ratio is column 9 although it is the fifth one seen.
  BuildTree(*this,
            {{"序号", 64, false, true},
             {"股票代码", 92, false, true},
             {"股票名称", 92, false, true},
             {"买入时间", 80, false, true},
             {"成本单价", 80, true, false},
             {"持有数量", 80, true, false},
             {"参考价格", 80, true, false},
             {"参考市值", 80, true, false},
             {"参考盈亏", 80, true, false},
             {"盈亏比例", 80, false, true}},
            kClgpcHoldingsEmpty);
  Tree().SetName("vdtCGMX");
  Tree().SetOnDrawCell([this](TVirtualDrawTree&, const TVirtualDrawTree::TPaintInfo& info) {
    // DataAs has to name the type that Reload stored with AddChild.
    const auto* row = info.node.DataAs<RDataRecord_CLGPC_CGMX_A>();
    if (row == nullptr) return;
    const TColor color = row->Profit() < 0 ? kColorLime : kColorRed;
    TGraphicCommand_CLGPC_BG::DrawCellText(info.canvas, info.cell_rect, HoldingCellText(*row, info.node.Index(), info.column),
                                           color, ColumnRight(info.column) ? kDtRight : kDtCenter);
  });
  Tree().SetOnCompareNodes([](TVirtualDrawTree&, const TVTNode& a, const TVTNode& b, int column) {
    const auto* ra = a.DataAs<RDataRecord_CLGPC_CGMX_A>();
    const auto* rb = b.DataAs<RDataRecord_CLGPC_CGMX_A>();
    return ra != nullptr && rb != nullptr ? HoldingCompare(*ra, *rb, column) : 0;
  });
  // Gives the same strings as the drawing, because both go through HoldingCellText.
  Tree().SetOnGetText([](const TVirtualDrawTree&, const TVTNode& node, int column) {
    const auto* row = node.DataAs<RDataRecord_CLGPC_CGMX_A>();
    return row != nullptr ? HoldingCellText(*row, node.Index(), column) : std::string();
  });
}

void TFrmCLGPC_DQCC::SetStrategy(int32_t key) {
  // The key starts at 0, so setting 0 on a new frame loads nothing. When new data arrives for the
  // key already set, Reload has to be called directly.
  if (key == key_) return;
  key_ = key;
  Reload();
}

void TFrmCLGPC_DQCC::Reload() {
  TVirtualDrawTree& tree = Tree();
  // The whole refill is held between BeginUpdate and EndUpdate, so there must be no return in
  // between. Without records the tree stays empty and PaintBackground shows the state.
  tree.BeginUpdate();
  tree.Clear();
  std::vector<RDataRecords_CLGPC_CG> records;
  DataManager().GetStockData_CLPGC_CG()->GetRecords(key_, records);
  for (const RDataRecords_CLGPC_CG& r : records) tree.AddChild(HoldingRowOf(r));
  tree.EndUpdate();
}

std::string TFrmCLGPC_DQCC::RowCode(const TVTNode& node) const {
  const auto* row = node.DataAs<RDataRecord_CLGPC_CGMX_A>();
  return row != nullptr ? row->code : std::string();
}

// ---- trades --------------------------------------------------------------------------------

TFrmCLGPC_JYJL::TFrmCLGPC_JYJL() {
  SetName("FrmCLGPC_JYJL");
  // The strip docks to the bottom edge, and the tree that BuildTree adds later fills the area
  // above it.
  TPanel& bottom = Add<TPanel>();
  bottom.SetName("pnlBottom");
  bottom.SetCaption("");
  bottom.SetBevelOuter(TBevelCut::kNone);
  bottom.SetColor(kColorBlack);
  bottom.SetBounds(0, 0, Width(), 32);
  bottom.SetAlign(TAlign::kBottom);
  lbl_hint_ = &bottom.Add<TLabel>();
  lbl_hint_->SetName("lblHint_JYJL");
  lbl_hint_->SetCaption("");
  Font hint;
  hint.name = kPoolFrameFont;
  hint.SetSize(10);
  hint.color = kColorSilver;
  lbl_hint_->SetParentFont(false);
  lbl_hint_->SetFont(hint);
  lbl_hint_->SetBounds(8, 8, 360, 18);
  btn_all_ = &bottom.Add<TButton>();
  btn_all_->SetName("btnShowAll");
  btn_all_->SetCaption("显示全部");
  // Reads the strip's width, so the strip must have its bounds by now. At 560 the button spans 472
  // to 552, and the right anchor keeps that 8 px gap when the frame grows.
  btn_all_->SetBounds(bottom.Width() - 88, 4, 80, 24);
  btn_all_->SetAnchors(kAkTop | kAkRight);
  btn_all_->SetOnClick([this](TControl&) { btnShowAllClick(); });

  // Six of the eleven columns are hidden; the visible design widths sum to 400.
  BuildTree(*this,
            {{"序号", 64, false, true},
             {"股票代码", 92, false, true},
             {"股票名称", 92, false, true},
             {"交易日期", 80, false, true},
             {"交易类型", 72, false, true},
             {"成本均价", 80, true, false},
             {"成交数量", 80, true, false},
             {"成交金额", 80, true, false},
             {"手续费", 80, true, false},
             {"印花费", 80, true, false},
             {"其它费用", 80, true, false}},
            kClgpcTradesEmpty);
  Tree().SetName("vdtCJLS");
  Tree().SetOnDrawCell([this](TVirtualDrawTree&, const TVirtualDrawTree::TPaintInfo& info) {
    const auto* row = info.node.DataAs<RDataRecord_CLGPC_CJLS_A>();
    if (row == nullptr) return;
    const TColor color = row->kind != 0 ? kColorLime : kColorRed;
    TGraphicCommand_CLGPC_BG::DrawCellText(info.canvas, info.cell_rect, TradeCellText(*row, info.node.Index(), info.column),
                                           color, ColumnRight(info.column) ? kDtRight : kDtCenter);
  });
  Tree().SetOnCompareNodes([](TVirtualDrawTree&, const TVTNode& a, const TVTNode& b, int column) {
    const auto* ra = a.DataAs<RDataRecord_CLGPC_CJLS_A>();
    const auto* rb = b.DataAs<RDataRecord_CLGPC_CJLS_A>();
    return ra != nullptr && rb != nullptr ? TradeCompare(*ra, *rb, column) : 0;
  });
  Tree().SetOnGetText([](const TVirtualDrawTree&, const TVTNode& node, int column) {
    const auto* row = node.DataAs<RDataRecord_CLGPC_CJLS_A>();
    return row != nullptr ? TradeCellText(*row, node.Index(), column) : std::string();
  });
}

void TFrmCLGPC_JYJL::SetStrategy(int32_t key) {
  if (key == key_) return;
  key_ = key;
  // Another strategy goes back to the limited list even if all trades were shown for the one
  // before.
  Reload(kClgpcTradeLimit);
}

void TFrmCLGPC_JYJL::Reload(int limit) {
  TVirtualDrawTree& tree = Tree();
  tree.BeginUpdate();
  tree.Clear();
  std::vector<RDataRecords_CLGPC_JY> records;
  DataManager().GetStockData_CLPGC_JY()->GetRecords(key_, records);
  const int total = static_cast<int>(records.size());
  // Takes the tail of the cached order. With 350 trades and a limit of 200 the loop runs from 150
  // to 349; with 120 trades it runs from 0 and shows them all. A limit of 0 or less also means
  // all, and no trades at all give a hint with two zeros.
  const int shown = limit > 0 && limit < total ? limit : total;
  for (int i = total - shown; i < total; ++i) tree.AddChild(TradeRowOf(records[static_cast<size_t>(i)]));
  tree.EndUpdate();
  lbl_hint_->SetCaption(conv::Format(kClgpcTradeHint, {shown, total}));
}

void TFrmCLGPC_JYJL::btnShowAllClick() {
  TScreen* screen = TScreen::Current();
  // The cursor in use is remembered and put back after the refill instead of being reset to the
  // default. Without a current screen the list is still reloaded.
  const TCursor saved = screen != nullptr ? screen->Cursor() : kCrDefault;
  if (screen != nullptr) screen->SetCursor(kCrHourGlass);
  Reload(0);
  if (screen != nullptr) screen->SetCursor(saved);
}

std::string TFrmCLGPC_JYJL::RowCode(const TVTNode& node) const {
  const auto* row = node.DataAs<RDataRecord_CLGPC_CJLS_A>();
  return row != nullptr ? row->code : std::string();
}

}  // namespace qa::results
