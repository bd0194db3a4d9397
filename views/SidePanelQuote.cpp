// The stock panels: frame, title (with hints), quote tables, order book and
// order imbalance.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/Stock.h"
#include "core/StockCode.h"
#include "core/StockManager.h"
#include "core/TradeTime.h"
#include "core/files/RecordFile.h"
#include "platform/Clock.h"
#include "platform/Loop.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Dialogs.h"
#include "quote/DataManager.h"
#include "quote/FileCaches.h"
#include "quote/IntradayHelpers.h"
#include "quote/LogicCaches.h"
#include "quote/PersonalData.h"
#include "quote/QuoteStores.h"
#include "quote/RealTimeData.h"
#include "quote/ReplyCaches.h"
#include "quote/outside/TpgpQuote.h"
#include "views/GraphText.h"
#include "views/SidePanel.h"
#include "core/HookCensus.h"

namespace qa {

namespace {

// The one set of services shared by the getter, the setter and the hook slots at the end. It is
// built on first use, so it does not depend on the order in which static objects are initialized.
TSidePanelServices& InstalledPanelServices() {
  static TSidePanelServices s;
  return s;
}

// The suspended-stock list of the data manager, or an empty one.
const TStockData_TPGP& PanelTpgp() {
  static const TStockData_TPGP empty;
  TDataManager* dm = DataManagerIfAny();
  const TStockData_TPGP* t = dm != nullptr ? dm->GetStockData_TPGP() : nullptr;
  // The empty list is static, so the returned reference stays valid and callers need no null test.
  return t != nullptr ? *t : empty;
}

// Takes the price as the scaled integer held in the quote; the code decides the format.
std::string PanelPrice(std::string_view code_text, int64_t price) {
  return FormatScaledValue(PriceFormatOfCodeText(code_text), price);
}

// The order book store the change rule reads, over the panel's memory.
class PanelBookStore : public TBookSnapshotStore {
 public:
  // Keeps references to the memory and the quote, so it must not outlive either. PaintQuote of the
  // order book builds it on the stack for one call.
  PanelBookStore(const TStockData_MM5D_A& memory, std::string code_text, int32_t date, const RRealTimeRecord& quote,
                 int32_t time)
      : memory_(memory), code_text_(std::move(code_text)), date_(date), quote_(quote), time_(time) {}
  std::string CodeText() const override { return code_text_; }
  int32_t Date() const override { return date_; }
  int32_t CurrentTime() const override { return memory_.CurrentTime(); }
  bool GetPrevious(RBookSnapshot& out) const override {
    RMm5dSnapshot s;
    memory_.GetPrevious(time_, quote_, s);
    out.time = s.time;
    for (int i = 0; i < 5; ++i) {
      // The snapshot keeps each side as a flat array with two entries for a level, so the third
      // level (i = 2) is read from positions 4 and 5.
      out.bids[i] = {s.bids[2 * i], s.bids[2 * i + 1]};
      out.asks[i] = {s.asks[2 * i], s.asks[2 * i + 1]};
    }
    // A time of 0 means there is no earlier book. The output is filled in even then, so callers
    // must go by the result.
    return s.time > 0;
  }

 private:
  const TStockData_MM5D_A& memory_;
  std::string code_text_;
  int32_t date_;
  const RRealTimeRecord& quote_;
  int32_t time_;
};

}  // namespace

const TSidePanelServices& SidePanelServices() { return InstalledPanelServices(); }
// Replaces the whole set. To change one service, copy the current set, alter the copy and pass it
// back, or the other services are lost.
void SetSidePanelServices(TSidePanelServices services) { InstalledPanelServices() = std::move(services); }

// ---- frame ---------------------------------------------------------------------------------

TBorderLineStockGraph::TBorderLineStockGraph(TSubjectData* subject1, TSubjectData* subject2)
    : TStockGraph(subject1, subject2) {}

// Derived panels call this before drawing any row: it paints over the whole image and empties
// rows_, which the row methods then fill again.
void TBorderLineStockGraph::Paint() {
  TStockGraph::Paint();
  rows_.clear();
  Canvas& c = ImageCanvas();
  const int w = Image().Width(), h = Image().Height();
  c.SetBrush(Brush{style_.ImageBackColor, BrushStyle::kSolid});
  c.FillRect(TRect{0, 0, w, h});
  c.SetPen(Pen{style_.MinGridLineColor, 1, PenStyle::kSolid, PenMode::kCopy});
  // Rectangle fills its inside with the current brush; the clear brush leaves just the outline and
  // lets later text keep the background.
  c.SetBrushStyle(BrushStyle::kClear);
  c.Rectangle(0, 0, w, h);
}

// Draws the row and records the same texts and colours in rows_, so that list mirrors what this
// paint put on the panel.
void TBorderLineStockGraph::PairRow(int row, const std::string& label1, const std::string& value1,
                                    const std::string& label2, const std::string& value2, TColor label1_color,
                                    TColor value1_color, TColor label2_color, TColor value2_color) {
  DrawPairRow(row, label1, value1, label2, value2, label1_color, value1_color, label2_color, value2_color);
  rows_.push_back({row, label1, value1, label2, value2, label1_color, value1_color, label2_color, value2_color});
}

void TBorderLineStockGraph::TripleRow(int row, const std::string& label, const std::string& value1,
                                      const std::string& value2, TColor label_color, TColor value_color) {
  DrawTripleRow(row, label, value1, value2, label_color, value_color);
  // The second value goes into value2 with an empty label2, so rows of three columns fit the same
  // record as pair rows.
  rows_.push_back({row, label, value1, "", value2, label_color, value_color, label_color, value_color});
}

void TBorderLineStockGraph::EmptyPairRow(int row, const std::string& label1, const std::string& label2) {
  // A row without a second label gets no second dash either.
  PairRow(row, label1, kPanelDash, label2, label2.empty() ? "" : kPanelDash, kPanelGreyLabel, kPanelYellowValue,
          kPanelGreyLabel, kPanelYellowValue);
}

void TBorderLineStockGraph::GridLine(int y) {
  Canvas& c = ImageCanvas();
  // Sets its own pen, so it does not depend on what the drawing before it left selected.
  c.SetPen(Pen{style_.MinGridLineColor, 1, PenStyle::kSolid, PenMode::kCopy});
  c.MoveTo(0, y);
  c.LineTo(Image().Width(), y);
}

// Without a first subject the panel follows the shared real-time data. The second subject is
// passed on as it is, null included.
TRealTimeGraph::TRealTimeGraph(TSubjectData* subject1, TSubjectData* subject2)
    : TBorderLineStockGraph(subject1 != nullptr ? subject1 : &GetRealTimeData(), subject2) {}

// The frame comes first because it clears the image and rows_. Derived panels supply just
// PaintQuote and can count on an empty, framed canvas.
void TRealTimeGraph::Paint() {
  TBorderLineStockGraph::Paint();
  PaintQuote();
}

// ---- title ---------------------------------------------------------------------------------

TTitleRealStockGraph::TTitleRealStockGraph(TSubjectData* subject1) : TRealTimeGraph(subject1) {}

// The margin flag is looked up before the base call, while Code() still holds the old code. With
// the order reversed the comparison would find no change and the flag of the previous stock would
// stay. No data manager or no list gives false.
void TTitleRealStockGraph::SetCode(const std::string& code) {
  if (code != Code()) {
    TDataManager* dm = DataManagerIfAny();
    const TStockData_GPDM_RZRQ* margin = dm != nullptr ? dm->GetStockData_GPDM_RZRQ() : nullptr;
    is_margin_stock_ = margin != nullptr && margin->List().Contains(std::string_view(code));
  }
  TRealTimeGraph::SetCode(code);
}

void TTitleRealStockGraph::SetVisible(bool visible) {
  TRealTimeGraph::SetVisible(visible);
  Redraw();
}

// The area in which the title is centred. TStockGraph_Title_TS shortens it when it has hints to
// show below.
void TTitleRealStockGraph::GetTitleRect(TRect& r) const { r = TRect{0, 0, GetWidth(), GetHeight()}; }

void TTitleRealStockGraph::PaintQuote() {
  // Cleared before the early return, so a code without a name does not keep the mark of the last
  // one.
  mark_.clear();
  std::string name, display;
  if (!GetCodeTextAndName(Code(), name, display, true)) return;
  TRect area;
  GetTitleRect(area);
  Canvas& c = ImageCanvas();
  c.SetFontName("楷体_GB2312");
  c.SetFontSize(16);
  c.SetFontBold(true);
  c.SetBrushStyle(BrushStyle::kClear);
  const TStock* stock = GetStockManager().FindStockByCode(Code());
  c.SetFontColor(stock != nullptr && IsMyStock(stock) ? style_.TitleColor_ZXG : style_.TitleColor);
  const std::string text = display + " " + name;
  const bool prefixed = IsPrefixedCode(Code());
  // Measured in the 16-point bold font set above. The same width decides on one or two lines and
  // later locates the right edge of the text.
  const int w = c.TextWidth(text);
  constexpr uint32_t kCentre = kDtCenter | kDtVCenter | kDtSingleLine | kDtNoPrefix;
  // Only prefixed codes can split into two lines. In a 200 pixel area that happens from a text
  // width of 190; other codes stay on one line whatever their width.
  if (!prefixed || w < area.Width() - 10) {
    c.DrawText(text, area, kCentre);
  } else {
    c.SetFontSize(12);
    const int mid = (area.top + area.bottom) / 2;
    c.DrawText(display, TRect{area.left, area.top, area.right, mid}, kCentre);
    c.DrawText(name, TRect{area.left, mid, area.right, area.bottom}, kCentre);
  }
  // Prefixed codes get no mark, and since TitleDrawn is not reached, no hint tag or hint line
  // either.
  if (prefixed) return;
  // The text is centred, so its right edge lies half the free width from the area's edge: 200 wide
  // with 120 of text gives x = 160.
  int x = area.right - (area.Width() - w) / 2;
  const int32_t code = CodeOfText(Code());
  // A stock that qualifies for both marks shows K, since that test comes first.
  const char* mark = IsStarCode(code) ? "K" : is_margin_stock_ ? "R" : nullptr;
  if (mark != nullptr) {
    c.SetFontName("宋体");
    c.SetFontSize(11);
    c.SetFontBold(false);
    c.SetFontColor(style_.UpFontColor);
    const int mw = c.TextWidth(mark);
    // The mark is drawn, and remembered in mark_, only if it fits to the right of the title.
    if (mw + 2 < area.right - x) {
      c.TextOut(x + 2, area.top + 3, mark);
      mark_ = mark;
      x = std::min(x + mw + 2, area.right);
    }
  }
  // x is now the first free pixel after the title and its mark. The hint title uses it to place
  // its tag and its line of hints.
  TitleDrawn(x);
}

// ---- title with hints --------------------------------------------------------------------------

TStockGraph_Title_TS::TStockGraph_Title_TS(TSubjectData* subject1)
    : TTitleRealStockGraph(subject1), hints_timer_(std::make_unique<TTimer>()) {
  // The timer stays off until RefreshHints holds a request back.
  hints_timer_->SetEnabled(false);
  // Works as a one-shot: it switches itself off, then refills. It must call the base Redraw; this
  // class's own Redraw asks for another refresh, which would be held back right after the refill
  // and start the timer again, without end.
  hints_timer_->SetOnTimer([this] {
    hints_timer_->SetEnabled(false);
    RefreshHints(Code(), true);
    TTitleRealStockGraph::Redraw();
  });
}

// Deleting the timer through its unique_ptr needs the complete TTimer type, which is known here.
TStockGraph_Title_TS::~TStockGraph_Title_TS() = default;

bool TStockGraph_Title_TS::HintsRefreshPending() const { return hints_timer_->Enabled(); }

// Fills hints_ from the installed service, at most once in kRefreshMs unless forced. With a refill
// at 1000 ms and a request at 1200 ms, the timer is set to 300 ms and the refill comes at about
// 1500 ms.
void TStockGraph_Title_TS::RefreshHints(const std::string& code, bool forced) {
  const int64_t now = TickCountMs();
  // A negative hints_time_ means the hints were not filled yet, so the first request goes through
  // at once.
  if (!forced && hints_time_ >= 0 && now - hints_time_ < kRefreshMs) {
    // Held back, not dropped: the refill comes when the 500 ms are over.
    if (!hints_timer_->Enabled()) {
      hints_timer_->SetInterval(kRefreshMs - (now - hints_time_));
      hints_timer_->SetEnabled(true);
    }
    return;
  }
  // A refill done now also covers one still waiting, so the timer is stopped.
  hints_timer_->SetEnabled(false);
  hints_time_ = now;
  // Emptied before the early return, so a missing service or an empty code does not leave the
  // hints of another stock.
  hints_.clear();
  const auto& names = SidePanelServices().StockHintNames;
  if (!names || code.empty()) return;
  hints_ = names(code);
  // Sorting comes first because std::unique removes only neighbouring duplicates. It also sets the
  // order in which the hints are shown.
  std::sort(hints_.begin(), hints_.end());
  hints_.erase(std::unique(hints_.begin(), hints_.end()), hints_.end());
}

void TStockGraph_Title_TS::SetCode(const std::string& code) {
  // Forced, so the new stock does not show the old one's hints during the waiting time. The new
  // code is passed in because Code() still returns the old one here.
  if (code != Code()) RefreshHints(code, true);
  TTitleRealStockGraph::SetCode(code);
}

void TStockGraph_Title_TS::Redraw() {
  // The hints follow the notifications (at most every 500 ms), never a paint.
  RefreshHints(Code(), false);
  TTitleRealStockGraph::Redraw();
}

void TStockGraph_Title_TS::GetTitleRect(TRect& r) const {
  TTitleRealStockGraph::GetTitleRect(r);
  // With hints the title keeps 70 percent of the height, cut to whole pixels: 44 gives 30 for the
  // title and leaves 14 for the hint line.
  if (!hints_.empty()) r.bottom = r.top + static_cast<int>(std::trunc(GetHeight() * 0.7));
}

void TStockGraph_Title_TS::TitleDrawn(int x) {
  // Reset on each call, so ImageMouseUp does not react to a tag that was not drawn this time.
  tag_width_ = 0;
  if (hints_.empty()) return;
  Canvas& c = ImageCanvas();
  const int top = 0, bottom = GetHeight(), right = GetWidth();
  // The tag reaches 25 pixels in from the right edge, so it is left out when the title comes
  // closer than 26.
  if (right - x >= 26) {
    c.SetPen(Pen{251, 1, PenStyle::kSolid, PenMode::kCopy});
    c.SetBrush(Brush{251, BrushStyle::kSolid});
    // A block 15 pixels wide whose left side runs out to a point 10 pixels further left at half
    // height.
    c.Polygon({TPoint{right - 15, top}, TPoint{right, top}, TPoint{right, bottom}, TPoint{right - 15, bottom},
               TPoint{right - 25, bottom / 2}});
    c.SetBrushStyle(BrushStyle::kClear);
    c.SetFontName("宋体");
    c.SetFontSize(10);
    c.SetFontBold(false);
    c.SetFontColor(style_.TitleColor);
    const int th = c.TextHeight("提");
    // Centres two stacked characters with a gap of 3: for a height of 44 and characters of 13, (44
    // - 29) / 2 gives 7, and the second one starts at 23.
    const int y = (bottom - top - (2 * th + 3)) / 2;
    c.TextOut(right - 15, y, "提");
    c.TextOut(right - 15, y + th + 3, "示");
    // The clickable part is the block alone, without its point.
    tag_width_ = 15;
  }
  TRect title;
  GetTitleRect(title);
  TRect line;
  // The hint line takes the width of the centred title by mirroring x: for an area from 0 to 200
  // and x = 160 it runs from 40 to 160. If x is outside the area, the line spans the full width
  // less one pixel at each side.
  if (x > title.left && x < title.right) {
    line.left = title.left + title.right - x;
    line.right = x;
  } else {
    line.left = title.left + 1;
    line.right = title.right - 1;
  }
  line.top = title.bottom - 1;
  line.bottom = bottom;
  c.SetFontName("宋体");
  c.SetFontSize(9);
  c.SetFontBold(false);
  c.SetFontColor(style_.UpFontColor);
  c.SetBrushStyle(BrushStyle::kClear);
  // Compared after the 9-point font is selected, since the text height depends on it. A tag drawn
  // above stays even if there is no room for the hint line.
  if (line.Height() <= c.TextHeight("中")) return;
  int hx = line.left + 8;
  for (const std::string& h : hints_) {
    const int w = c.TextWidth(h);
    // Stops at the first hint that does not fit, even if a later one is shorter. The full list is
    // still given by HintsMessage.
    if (hx + w > line.right) break;
    c.TextOut(hx, line.top, h);
    hx += w + 10;
  }
}

std::string TStockGraph_Title_TS::HintsMessage() const {
  std::string joined;
  for (const std::string& h : hints_) joined += (joined.empty() ? "" : ",") + h;
  return "该股在下列提示中出现：" + joined;
}

void TStockGraph_Title_TS::ImageMouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TTitleRealStockGraph::ImageMouseUp(button, shift, x, y);
  const int right = GetWidth();
  // Both limits are exclusive: a panel 200 wide with a tag of 15 reacts to x from 186 to 199. A
  // tag width of 0 means no tag was drawn.
  if (tag_width_ > 0 && right - tag_width_ < x && x < right) {
    (void)MessageBox(HintsMessage(), "股票提示", kMbOk | kMbIconInformation);
  }
}

// ---- quote table ---------------------------------------------------------------------------------

TDetailRealStockGraph::TDetailRealStockGraph(TSubjectData* subject1, TSubjectData* subject2)
    : TRealTimeGraph(subject1, subject2 != nullptr ? subject2 : &GetHqDataStore()) {}

void TDetailRealStockGraph::SetCode(const std::string& code) {
  // The load is requested before the base takes the new code, so the paint that follows can count
  // the days; row 4 of PaintQuote depends on that count. The result is ignored, and the panel is
  // shown with whatever days there are.
  if (code != Code() && HasAfterHoursTradingText(code)) {
    if (TStock* stock = GetStockManager().FindStockByCode(code); stock != nullptr && stock->DayCount() < 2) {
      (void)stock->LoadAllData();
    }
  }
  TRealTimeGraph::SetCode(code);
}

void TDetailRealStockGraph::PaintQuote() {
  const int h = GetHeight();
  SetRowHeight(h / 10);
  const std::string& code = Code();
  RDataRecord_RT_A q;
  // Without a code or a quote the same grid is drawn with dashes, so the panel keeps its shape.
  if (code.empty() || !GetQuote(PanelTpgp(), code, q)) {
    const char* rows[10][2] = {{"成交", "均价"}, {"涨跌", "开盘"}, {"涨幅", "最高"}, {"现量", "最低"},
                               {"涨停", "跌停"}, {"总量", "金额"}, {"换手", "流通"}, {"内盘", "外盘"},
                               {"盘后", ""},     {"总量", "金额"}};
    for (int r = 0; r < 10; ++r) {
      // Row 8 is the heading of the after-hours part, so it carries a label but no dash.
      if (r == 8) {
        PairRow(8, "盘后", "", "", "", kPanelGreyLabel, kPanelYellowValue, kPanelGreyLabel, kPanelYellowValue);
      } else {
        EmptyPairRow(r, rows[r][0], rows[r][1]);
      }
    }
    GridLine(8 * RowHeight());
    return;
  }
  const int32_t icode = CodeOfText(code);
  const RDataRecord_ZBCS& s = style_;
  const TColor label = s.TitleFontColor1, qty = s.ContentFontColor1;
  const int32_t pc = q.prev_close;
  auto price = [&](int64_t p) { return PanelPrice(code, p); };
  // Compares a price with the previous close, so it must be given prices. Differences are compared
  // with 0 instead, as the change below is.
  auto colour = [&](int32_t v) { return GetUpDownColor(s, v, pc); };
  // Row 0: last (or previous close), average price.
  const int32_t last = q.last != 0 ? q.last : pc;
  // Yuan per share.
  const double avg = q.volume < 1 ? UnscaleBy1000(q.last)
                                  : AveragePrice(icode, static_cast<double>(q.volume), static_cast<double>(q.amount));
  // The average is in yuan while the previous close is in thousandths, so it is multiplied by 1000
  // for the colour: 10.25 becomes 10250.
  PairRow(0, "成交", price(last), "均价", FormatFloatWith(PriceFormatOfCodeText(code), avg), label, colour(last), label,
          GetUpDownColorF(s, avg * 1000, pc));
  // Rows 1 and 2: the change from the last price, else from the first bid or ask.
  const int32_t base = q.last != 0 ? q.last : q.bids[0].price != 0 ? q.bids[0].price : q.asks[0].price;
  // The dashes remain when there is no last price and neither side of the book has a first level.
  std::string change = kPanelDash, percent = kPanelDash;
  TColor change_colour = kPanelYellowValue;
  if (base != 0) {
    // A base of 10250 against a previous close of 10000 gives d = 250, a rise of 0.25 yuan. The
    // percentage is taken from the same d, so rows 1 and 2 share a sign and a colour.
    const int32_t d = base - pc;
    change = FormatScaledValue(PriceFormatOfCodeText(code), d);
    percent = FormatPercentOf(pc, d);
    change_colour = GetUpDownColor(s, d, 0);
  }
  PairRow(1, "涨跌", change, "开盘", price(q.open), label, change_colour, label, colour(q.open));
  PairRow(2, "涨幅", percent, "最高", price(q.high), label, change_colour, label, colour(q.high));
  int64_t tick_volume = 0;
  const std::string current =
      LastTickVolumeOf(icode, tick_volume) ? FormatVolumeOfCodeEx(icode, true, 0, tick_volume) : kPanelDash;
  PairRow(3, "现量", current, "最低", price(q.low), label, qty, label, colour(q.low));
  // Row 4: the price limits.
  const TStock* stock = GetStockManager().FindStockByCode(code);
  double ratio = PriceLimitRatio(icode, q.name);
  // These boards have no price limit in a stock's first days. With 5 day records the row shows
  // dashes, with 6 the limits; a stock that is not found is treated as new.
  if ((IsStarCode(icode) || IsChiNextCode(icode)) && (stock == nullptr || stock->DayCount() < 6)) ratio = 0;
  if (ratio != 0 && pc > 0) {
    const std::string_view fmt = PriceFormatOfCodeText(code);
    // Both limits come from the same ratio and previous close; the lower one just negates the
    // ratio.
    PairRow(4, "涨停", FormatLimitPrice(icode, fmt, ratio, pc), "跌停", FormatLimitPrice(icode, fmt, -ratio, pc), label,
            s.UpFontColor, label, s.DownFontColor);
  } else {
    EmptyPairRow(4, "涨停", "跌停");
  }
  PairRow(5, "总量", FormatVolumeOfCode(icode, true, 0, static_cast<double>(q.volume)), "金额",
          FormatAmountOfCode(icode, true, 0, static_cast<double>(q.amount)), label, qty, label, qty);
  // Turnover and float need a positive share count; without one both cells show dashes.
  const bool shares = stock != nullptr && stock->FloatShares() > 0;
  PairRow(6, "换手", shares ? FormatPercent(stock->TurnoverRate(static_cast<double>(q.volume))) : kPanelDash, "流通",
          shares ? FormatAmountFineOrDash(0, stock->FloatShares()) : kPanelDash, label, qty, label, qty);
  RRealTimeRecord full;
  // The outer and inner volumes are read from the full real-time record. If there is none, 0 is
  // formatted for both.
  const bool have_full = GetRealTimeData().GetRecordByText(code, full);
  PairRow(7, "外盘", FormatVolumeOfCode(icode, true, 0, have_full ? static_cast<double>(full.outer_volume) : 0), "内盘",
          FormatVolumeOfCode(icode, true, 0, have_full ? static_cast<double>(full.inner_volume) : 0), label, qty,
          label, qty);
  PairRow(8, "盘后", "", "", "", kPanelGreyLabel, kPanelYellowValue, kPanelGreyLabel, kPanelYellowValue);
  // Row 9: the after-hours totals of the quote's date.
  const RDataRecords_STK_FJXX_A* after = nullptr;
  if (HasAfterHoursTradingText(code)) {
    TDataManager* dm = DataManagerIfAny();
    if (TData_STK_FJXX* fj = dm != nullptr ? dm->GetData_STK_FJXX() : nullptr) {
      RDataRecords_STK_FJXX_A key{};
      // The lookup uses code and quote date together, so totals of another day are not shown under
      // this quote.
      key.code = icode;
      key.date = q.date;
      after = fj->ListRef().FindRecord(key);
      // A record without volume counts as no record, and row 9 then shows dashes.
      if (after != nullptr && after->volume <= 0) after = nullptr;
    }
  }
  if (after != nullptr) {
    PairRow(9, "总量", FormatVolumeOfCode(icode, true, 0, static_cast<double>(after->volume)), "金额",
            FormatAmountOfCode(icode, true, 0, static_cast<double>(after->amount)), label, qty, label, qty);
  } else {
    EmptyPairRow(9, "总量", "金额");
  }
  GridLine(8 * RowHeight());
}

// ---- index quote table ------------------------------------------------------------------------------

TZsDetailRealStockGraph::TZsDetailRealStockGraph(TSubjectData* subject1) : TRealTimeGraph(subject1) {}

void TZsDetailRealStockGraph::PaintQuote() {
  SetRowHeight(GetHeight() / 4);
  const std::string& code = Code();
  const char* volume_label = IsPrefixedCode(code) ? "总量" : "总手";
  RDataRecord_RT_A q;
  // Reads the real-time data alone; the list of suspended stocks that the stock panels pass to
  // GetQuote is not used here.
  if (code.empty() || !GetRealTimeQuote(GetRealTimeData(), code, q)) {
    EmptyPairRow(0, "成交", "开盘");
    EmptyPairRow(1, "涨跌", "最高");
    EmptyPairRow(2, "涨幅", "最低");
    EmptyPairRow(3, volume_label, "金额");
    return;
  }
  const RDataRecord_ZBCS& s = style_;
  const int32_t icode = CodeOfText(code), pc = q.prev_close;
  auto price = [&](int64_t p) { return PanelPrice(code, p); };
  auto colour = [&](int32_t v) { return GetUpDownColor(s, v, pc); };
  // Before the first trade the last price is 0, and the previous close is shown in its place.
  const int32_t last = q.last != 0 ? q.last : pc;
  PairRow(0, "成交", price(last), "开盘", price(q.open), s.TitleFontColor1, colour(last), s.TitleFontColor1, colour(q.open));
  // With a last price of 0 the difference below would be minus the whole previous close. This flag
  // makes the change and the percentage show dashes instead.
  const bool traded = q.last != 0;
  const int32_t d = q.last - pc;
  PairRow(1, "涨跌", traded ? FormatScaledValue(PriceFormatOfCodeText(code), d) : kPanelDash, "最高", price(q.high),
          s.TitleFontColor1, traded ? GetUpDownColor(s, d, 0) : kPanelYellowValue, s.TitleFontColor1, colour(q.high));
  PairRow(2, "涨幅", traded ? FormatPercentOf(pc, d) : kPanelDash, "最低", price(q.low), s.TitleFontColor1,
          traded ? GetUpDownColor(s, d, 0) : kPanelYellowValue, s.TitleFontColor1, colour(q.low));
  PairRow(3, volume_label, FormatVolumeOfCode(icode, true, 0, static_cast<double>(q.volume)), "金额",
          FormatAmountOfCode(icode, true, 0, static_cast<double>(q.amount)), s.TitleFontColor1, s.ContentFontColor1,
          s.TitleFontColor1, s.ContentFontColor1);
}

// ---- order book ------------------------------------------------------------------------------------

TStockGraph_MM5D::TStockGraph_MM5D(TSubjectData* subject1)
    : TRealTimeGraph(subject1), book_memory_(std::make_unique<TStockData_MM5D_A>()) {}

TStockGraph_MM5D::~TStockGraph_MM5D() = default;

// Levels count from 1 to 5, so the array is read at level - 1; a level outside that range would
// read past it.
std::string TStockGraph_MM5D::LevelLabel(int level) const {
  static const char* const kNames[5] = {"买一", "买二", "买三", "买四", "买五"};
  return kNames[level - 1];
}

std::string TSellRealStockGraph::LevelLabel(int level) const {
  static const char* const kNames[5] = {"卖一", "卖二", "卖三", "卖四", "卖五"};
  return kNames[level - 1];
}

void TStockGraph_MM5D::DrawColumns(int row, const std::string& label, const std::string& price,
                                   const std::string& volume, const std::string& last, TColor price_color,
                                   TColor last_color, bool bold_price) {
  // A row that is not shown is neither drawn nor recorded.
  if (!RowShown(row)) return;
  Canvas& c = ImageCanvas();
  const int w = GetWidth();
  const int top = row * RowHeight(), bottom = top + RowHeight();
  const int cw = w / 4;
  TRect cols[4];
  for (int i = 0; i < 4; ++i) cols[i] = TRect{i * cw + 2, top, (i + 1) * cw - 2, bottom};
  c.SetFontName("宋体");
  c.SetFontSize(12);
  c.SetFontBold(false);
  c.SetBrushStyle(BrushStyle::kClear);
  const int lw = c.TextWidth(label) + 4;
  // A short label gives its spare width to the price. With w = 200 the label column runs from 2 to
  // 48; a label text of 24 shrinks it to 2 to 30, and the price then has 30 to 98.
  if (lw < cols[0].Width()) {
    cols[0].right = cols[0].left + lw;
    cols[1].left = cols[0].right;
  }
  // Without a volume the last text takes the third and fourth columns together.
  if (volume.empty()) cols[3].left = cols[2].left;
  constexpr uint32_t kFlags = kDtSingleLine | kDtVCenter | kDtNoPrefix;
  c.SetFontColor(style_.TitleFontColor1);
  c.DrawText(label, cols[0], kFlags | kDtLeft);
  c.SetFontSize(bold_price ? 14 : 12);
  c.SetFontBold(bold_price);
  c.SetFontColor(price_color);
  c.DrawText(price, cols[1], kFlags | kDtRight);
  // Size and weight go back to normal here, since a bold price would otherwise affect the two
  // columns after it.
  c.SetFontSize(12);
  c.SetFontBold(false);
  c.SetFontColor(style_.ContentFontColor1);
  if (!volume.empty()) c.DrawText(volume, cols[2], kFlags | kDtRight);
  c.SetFontColor(last_color);
  c.DrawText(last, cols[3], kFlags | kDtRight);
  Remember({row, label, price, volume, last, style_.TitleFontColor1, price_color, style_.ContentFontColor1, last_color});
}

void TStockGraph_MM5D::PaintQuote() {
  SetRowHeight(GetHeight() / 5);
  const std::string& code = Code();
  RDataRecord_RT_A q;
  if (code.empty() || !GetQuote(PanelTpgp(), code, q)) {
    for (int row = 0; row < 5; ++row) {
      DrawColumns(row, LevelLabel(LevelOfRow(row)), kPanelDash, "", kPanelDash, style_.ContentFontColor1,
                  style_.ContentFontColor1, false);
    }
    return;
  }
  (void)GetRealTimeQuote(GetRealTimeData(), code, q);
  const int32_t icode = CodeOfText(code);
  // Judged by the date and time of the quote, not by the clock.
  const bool live = icode != 0 && IsTradingAt(icode, q.date, q.time);
  int32_t changes[5] = {};
  if (live) {
    RRealTimeRecord full;
    if (GetRealTimeData().GetRecordByText(code, full)) {
      const PanelBookStore store(*book_memory_, code, q.date, full, q.time);
      // The changes must be worked out before Update below, which hands this same quote to the
      // memory; the comparison needs the book from before it. Without a full record the changes
      // stay 0.
      LevelVolumeChanges(store, full, q.date, q.time, Side(), changes);
      book_memory_->Update(code, q.date, q.time, full);
    }
  }
  // Side 1 is the ask side. The sell panel shares this whole method and differs only through its
  // overrides.
  const RBookLevel* levels = Side() == 1 ? q.asks : q.bids;
  for (int row = 0; row < 5; ++row) {
    const int level = LevelOfRow(row);
    const RBookLevel& l = levels[level - 1];
    const TColor pcolour = GetUpDownColor(style_, l.price, q.prev_close);
    std::string volume, last;
    TColor last_colour = style_.ContentFontColor1;
    if (live) {
      volume = FormatVolumeOfCodeEx(icode, true, 0, l.volume);
      // Changes are stored by level, not by row, so they stay with their price whichever way
      // LevelOfRow orders the rows.
      const int32_t d = changes[level - 1];
      if (d > 0) {
        last = "+" + FormatVolumeOfCodeEx(icode, true, 0, d);
        last_colour = style_.UpFontColor;
      } else if (d < 0) {
        // The sign is written by hand and the amount made positive. Widening to 64 bits first
        // matters because the smallest 32-bit value has no positive counterpart.
        last = "-" + FormatVolumeOfCodeEx(icode, true, 0, -static_cast<int64_t>(d));
        last_colour = style_.DownFontColor;
      }
    } else {
      // Outside trading there is no change to show, so the volume goes into the last text. The
      // empty volume makes DrawColumns join the two right columns for it.
      last = FormatVolumeOfCodeEx(icode, true, 0, l.volume);
    }
    // An empty level has price 0 and shows a blank instead of a zero price. The first level is
    // drawn larger and bold.
    DrawColumns(row, LevelLabel(level), l.price != 0 ? PanelPrice(code, l.price) : "", volume, last, pcolour,
                last_colour, level == 1);
  }
}

// ---- order imbalance --------------------------------------------------------------------------------

TEntrustRealStockGraph::TEntrustRealStockGraph(TSubjectData* subject1) : TRealTimeGraph(subject1) {}

void TEntrustRealStockGraph::PaintQuote() {
  SetRowHeight(GetHeight());
  RDataRecord_RT_A q;
  // Sums over five levels are kept in 64 bits, so large volumes do not overflow.
  int64_t b = 0, a = 0;
  const bool have = !Code().empty() && GetQuote(PanelTpgp(), Code(), q);
  if (have) {
    for (int i = 0; i < 5; ++i) {
      b += q.bids[i].volume;
      a += q.asks[i].volume;
    }
  }
  // An empty book is treated like a missing quote, which also keeps the ratio below from dividing
  // by zero.
  if (!have || a + b <= 0) {
    EmptyPairRow(0, "委比", "委差");
    return;
  }
  const int64_t d = b - a;
  const TColor colour = d > 0 ? style_.UpFontColor : d < 0 ? style_.DownFontColor : style_.TitleFontColor1;
  // Bids of 600 and asks of 400 give a difference of 200 and a ratio of 20.00%. The result runs
  // from -100, with asks alone, to 100, with bids alone.
  const double ratio = static_cast<double>(d) / static_cast<double>(a + b) * 100;
  PairRow(0, "委比", FormatFloatWith("%.2f", ratio) + "%", "委差",
          FormatVolumeOfCode(CodeOfText(Code()), true, 0, static_cast<double>(d)), style_.TitleFontColor1, colour,
          style_.TitleFontColor1, colour);
}

}  // namespace qa

// The hook slots of this file (see core/HookCensus.h).
namespace qa {
namespace {
// Registered during static initialization; the constant exists only to run the call. Each lambda
// looks at the service when it is called, so services installed later are seen. The unary plus
// turns the lambda into a plain function pointer.
[[maybe_unused]] const bool kHookSlotsOfSidePanelQuote = RegisterHookSlots({
    {"SidePanelServices.StockHintNames", THookOwner::kStartUp, +[] { return static_cast<bool>(InstalledPanelServices().StockHintNames); }, ""},
    {"SidePanelServices.RequestRange", THookOwner::kMainWindow, +[] { return static_cast<bool>(InstalledPanelServices().RequestRange); }, ""},
});
}  // namespace
}  // namespace qa
