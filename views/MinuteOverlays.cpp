/*
 * Implements what a minute chart lays over its price line: the time label under the cursor, the
 * wait for fresh ticks, the benchmark index line and the message and sign marks. Each item holds a
 * reference to its chart and takes code, ticks, minute list and coordinates from it, so drawing
 * relies on the chart's current layout and price range. The index line works on its own tick copy,
 * which Reload must fetch after a code change before anything is drawn. The message marks are
 * recomputed for each paint and each hit test, while their text size is kept from the last paint.
 */
#include "views/MinuteOverlays.h"

#include <algorithm>
#include <cmath>

#include "core/Stock.h"
#include "core/StockCode.h"
#include "core/StockManager.h"
#include "core/StockType.h"
#include "core/TradeTime.h"
#include "chart/ChartServices.h"
#include "core/settings/ConfigFile.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "platform/Loop.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/StdControls.h"
#include "quote/GlobalAccessors.h"
#include "quote/HqData.h"
#include "quote/QuoteStores.h"
#include "quote/RankingStores.h"
#include "quote/RealTimeData.h"

namespace qa {

namespace {

// One second in the unit of Now(), which counts days: a gap of 10/86400 day divided by this gives
// 10 seconds.
constexpr double kOverlaySecond = 1.0 / 86400;

// Seconds since the store's last update (its stamp; never stamped counts as
// long ago).
double SecondsSinceUpdate(const TStockHqData& store) { return (Now() - store.MinuteStamp()) / kOverlaySecond; }

}  // namespace

// ---- time label ---------------------------------------------------------------------------

TMinuteTimeLabel::TMinuteTimeLabel(TMinuteLineStockGraph& chart)
    : chart_(chart), owned_(std::make_unique<TLabel>()), label_(owned_.get()) {
  // The label starts hidden and owned here; it has no window until ShowAt first has to show it.
  Font f;
  f.name = "宋体";
  f.SetSize(9);
  f.color = 0xFFFFFF;
  label_->SetFont(f);
  label_->SetColor(0xFF0000);
  label_->SetTransparent(false);
  label_->SetAutoSize(true);
  label_->SetCaption("");
  label_->SetVisible(false);
}

TMinuteTimeLabel::~TMinuteTimeLabel() {
  // Take the label back from its window while the chart's picture still sits
  // there (a window that went away took the label with it).
  TControl* picture = chart_.Control();
  if (host_ != nullptr && owned_ == nullptr && picture != nullptr && picture->Parent() == host_) {
    (void)host_->RemoveControl(label_);
  }
}

// Ownership of the label passes to the picture's parent window on the first show, after which
// owned_ is null and label_ is only a plain pointer. While the picture has no parent the call
// returns with the label still owned, so a later show tries again. Hiding needs no window.
void TMinuteTimeLabel::ShowAt(bool visible, const std::string& text, int top, int left) {
  TControl* picture = chart_.Control();
  if (visible && owned_ != nullptr) {
    TWinControl* window = picture != nullptr ? picture->Parent() : nullptr;
    if (window == nullptr) return;
    host_ = window;
    window->InsertControl(std::move(owned_));
  }
  // Raised only when it turns visible, so following the cursor does not reorder the window's
  // controls at each move.
  if (label_->Visible() != visible) {
    label_->SetVisible(visible);
    if (visible) label_->BringToFront();
  }
  if (!visible) return;
  // Chart coordinates become the window's: the picture's place is added.
  const int x = left + (picture != nullptr ? picture->Left() : 0);
  // With the picture at left 100 and top 40, a label at chart position (70, 300) goes to (170,
  // 340) in the window.
  const int y = top + (picture != nullptr ? picture->Top() : 0);
  if (label_->Caption() != text) label_->SetCaption(text);
  if (label_->Left() != x) label_->SetLeft(x);
  if (label_->Top() != y) label_->SetTop(y);
  label_->Invalidate();
}

void TMinuteTimeLabel::Follow(int index) {
  if (chart_.Compact || !IsValidMinuteIndex(chart_.Minutes().Line, index)) {
    ShowAt(false, "", 0, 0);
    return;
  }
  ShowAt(true, FormatHourMinute(chart_.Minutes()[index].time), chart_.PlotRect.bottom + 1, chart_.IndexToX(index));
}

// ---- data check ------------------------------------------------------------------------

TMinuteDataCheck::TMinuteDataCheck(TMinuteLineStockGraph& chart)
    : chart_(chart), timer_(std::make_unique<TTimer>()) {
  // One shot: the handler stops the timer before it redraws, because MayDrawData reads an enabled
  // timer as still waiting and could hold back that very paint.
  timer_->SetEnabled(false);
  timer_->SetInterval(kWaitMs);
  timer_->SetOnTimer([this] {
    timer_->SetEnabled(false);
    if (chart_.IsShowing()) chart_.Redraw();
  });
}

TMinuteDataCheck::~TMinuteDataCheck() = default;

bool TMinuteDataCheck::Waiting() const { return timer_->Enabled(); }

const TStockHqData* TMinuteDataCheck::FindStore(int32_t code) const {
  auto* hq = dynamic_cast<THqData*>(chart_.Subject());
  return (hq != nullptr ? hq : &GetHqDataStore())->FindByCode(code);
}

// Decides once per code whether the chart should wait for an update. The same code again is
// ignored, so repeated refreshes neither restart nor prolong a running wait.
void TMinuteDataCheck::SetStore(const TStockHqData* store) {
  if (store == nullptr || store->Code() == last_code_) return;
  last_code_ = store->Code();
  const auto& connected = ChartServices().QuoteConnected;
  const TRealTimeData& rt = GetRealTimeData();
  bool on = connected && connected() && last_code_ != 0 && rt.Time() > store->Clock().SessionOpen(1) &&
            SecondsSinceUpdate(*store) > 10;
  // Stored ticks justify waiting only if the last one carries the quote date. An empty store waits
  // as well, except in compact form, where exactly one tick is required.
  if (on && store->TickCount() > 0) {
    THqDataRecord last;
    on = store->GetTick(store->TickCount() - 1, last) && last.date == rt.Date();
  }
  if (on && chart_.Compact) on = store->TickCount() == 1;
  timer_->SetEnabled(on);
}

// Holds the drawing back while the timer runs and the store is still stale. The limit of 9 seconds
// lies below the 10 that start the wait, so a wait just started does hold. A fresh update or a
// store that is no longer found ends the wait early.
bool TMinuteDataCheck::MayDrawData() const {
  if (!timer_->Enabled()) return true;
  const TStockHqData* store = FindStore(last_code_);
  if (store != nullptr && SecondsSinceUpdate(*store) > 9) return false;
  timer_->SetEnabled(false);
  return true;
}

// ---- benchmark index line ----------------------------------------------------------------

namespace {
constexpr TColor kOverlayYellow = 0x00FFFF;
constexpr TColor kOverlayWhite = 0xFFFFFF;
}  // namespace

bool BenchmarkLineSetting() { return GetSysConfig().IniFile().ReadInteger("Setting", "DJDP", 1) != 0; }

// 0 stands for no benchmark; a benchmark index gets 0 too, so it is not compared with itself.
int32_t MinuteBenchmarkOf(int32_t code) {
  if (code == 0 || IsBenchmarkIndex(code)) return 0;
  return BenchmarkIndexCode(code);
}

TMinuteIndexOverlay::TMinuteIndexOverlay(TMinuteLineStockGraph& chart, bool enabled)
    : chart_(chart), enabled_(enabled) {}

TMinuteIndexOverlay::~TMinuteIndexOverlay() = default;

void TMinuteIndexOverlay::SetCode(const std::string& code) { benchmark_ = MinuteBenchmarkOf(CodeOfText(code)); }

// Drops the old copy first, so a hidden chart or a code of 0 leaves no ticks behind.
void TMinuteIndexOverlay::Reload() {
  index_ticks_.reset();
  const int32_t code = EffectiveCode();
  if (code == 0 || !chart_.IsShowing()) return;
  auto* hq = dynamic_cast<THqData*>(chart_.Subject());
  const TStockHqData* store = (hq != nullptr ? hq : &GetHqDataStore())->FindByCodeText(FormatCode6(code));
  if (store != nullptr) {
    try {
      const bool to_close = GetRealTimeData().Time() >= store->Clock().SessionClose(2);
      index_ticks_ = store->MinuteCopy(to_close);
    } catch (const std::exception&) {
      index_ticks_.reset();  // a broken minute line draws no benchmark
    }
  }
  if (index_ticks_ == nullptr) {
    // The empty store carries the code but no ticks, so Active stays false until a later Reload
    // finds data.
    index_ticks_ = std::make_unique<TStockHqData>();
    index_ticks_->SetCode(code);
  }
}

bool TMinuteIndexOverlay::Applies() const {
  const int32_t code = CodeOfText(chart_.Code());
  if (code == 0 || chart_.HqData().TickCount() == 0) return false;
  return !MinuteStockSuspended(code);
}

// The code comparison keeps a copy of another index from being drawn, since SetCode leaves the old
// ticks in place until Reload.
bool TMinuteIndexOverlay::Active() const {
  const int32_t code = EffectiveCode();
  return code != 0 && index_ticks_ != nullptr && index_ticks_->Code() == code && index_ticks_->TickCount() > 0 &&
         !chart_.Compact;
}

// Puts the index on the stock's price scale by equal percentage change. An index at 3030000
// against a previous close of 3000000 is up 1%, so with a stock previous close of 10000 the value
// is 10100. Without an index previous close the result is the stock's own previous close.
double TMinuteIndexOverlay::ValueOf(int32_t price) const {
  const double pc = index_ticks_ != nullptr ? index_ticks_->PrevClose() : 0;
  const double r = pc == 0 ? 0 : (price - pc) / pc;
  return (r + 1) * chart_.Minutes().PrevClose;
}

void TMinuteIndexOverlay::WidenRange(double& high, double& low) const {
  if (!Active()) return;
  THqDataRecordArray ticks;
  index_ticks_->GetTicks(ticks);
  for (const THqDataRecord& t : ticks) {
    const double v = ValueOf(t.price);
    // A tick without a price comes out as 0, a change of -100%, and would pull the low end of the
    // range down to zero.
    if (v <= 0) continue;
    high = std::max(high, v);
    low = std::min(low, v);
  }
}

void TMinuteIndexOverlay::Draw(Canvas& c) {
  if (!Active()) return;
  THqDataRecordArray ticks;
  index_ticks_->GetTicks(ticks);
  c.SetPen(Pen{kIndexOverlayColor, 1, PenStyle::kSolid, PenMode::kCopy});
  auto x_of = [&](const THqDataRecord& t) { return chart_.DateTimeToX(t.date, t.time, true); };
  int prev_x = -1;
  // Active has made sure of at least one tick, so the first element exists.
  if (ticks[0].price > 0) {
    const int x0 = x_of(ticks[0]);
    const int y0 = chart_.PriceToY(ValueOf(ticks[0].price));
    // The first point gets a flat lead-in one point width long, stopped at the price area's left
    // edge: x0 = 72 with a width of 2.9 starts at 70.
    const int lead = std::max(x0 - static_cast<int>(std::trunc(chart_.PointWidth)), chart_.PriceRect.left);
    if (lead > 0 && x0 > 0) {
      c.MoveTo(lead, y0);
      c.LineTo(x0, y0);
    }
    prev_x = x0;
  }
  for (size_t i = 1; i < ticks.size(); ++i) {
    const int x = x_of(ticks[i]);
    // A tick without a price or position breaks the line: neither the segment into it nor the one
    // out of it is drawn.
    if (ticks[i - 1].price > 0 && ticks[i].price > 0 && prev_x != -1 && x != -1) {
      c.MoveTo(prev_x, chart_.PriceToY(ValueOf(ticks[i - 1].price)));
      c.LineTo(x, chart_.PriceToY(ValueOf(ticks[i].price)));
    }
    prev_x = x;
  }
  c.SetPen(Pen{kOverlayYellow, 1, PenStyle::kSolid, PenMode::kCopy});
}

// ---- message markers ----------------------------------------------------------------------

namespace {

constexpr const char* kMessageMarkerText = "◆";

void SetMessageMarkerFont(Canvas& c) {
  c.SetFontName("宋体");
  c.SetFontSize(9);
  c.SetFontBold(false);
  c.SetFontColor(kOverlayWhite);
  c.SetBrushStyle(BrushStyle::kClear);
}

}  // namespace

int32_t TMinuteSignalMarks::TickDate() const {
  const TStockHqData& hq = chart_.HqData();
  return hq.DisplayDate() != 0 ? hq.DisplayDate() : hq.Date();
}

// Returns the last stored day only when the stock has no usable quote, that is no record or one
// with both open and previous close zero. 0 means that a quote exists or that there is no day
// history.
int32_t TMinuteSignalMarks::LastDayWithoutQuote(int32_t code) const {
  RRealTimeRecord q;
  const bool no_quote = !GetRealTimeData().GetRecord(code, q) || (q.open == 0 && q.prev_close == 0);
  if (!no_quote) return 0;
  const TStock* stock = GetStockManager().FindStockByIntCode(code);
  if (stock == nullptr || stock->DayCount() == 0) return 0;
  const RDataRecord_STK_DAY* d = stock->Days(stock->DayCount() - 1);
  return d == nullptr ? 0 : (d->date != 0 ? d->date : d->key_date);
}

std::vector<TMinuteSignalMarks::Marker> TMinuteSignalMarks::Markers() const {
  std::vector<Marker> out;
  const int32_t code = CodeOfText(chart_.Code());
  const TMessageManage& store = GetStockMessages(kMessageChannelInfo);
  if (code == 0 || store.Find(code) == nullptr) return out;
  const int32_t tick_date = TickDate();
  const int32_t last_day = LastDayWithoutQuote(code);
  if (last_day != 0) {
    // Without a quote a single mark at the first session's open stands for the messages. Its time
    // of -1 tells MessagesAt to list everything since that day instead of one moment.
    if (!store.ListOfDate(code, last_day).empty()) {
      const int x = chart_.DateTimeToX(tick_date, chart_.TradeTime().SessionOpen(1), false);
      if (x >= 0) out.push_back({x, last_day, -1});
    }
    return out;
  }
  if (chart_.HqData().TickCount() == 0) return out;
  // Each message gives its own marker, so several of one minute share an x and overlap; those
  // without a matching minute are left out.
  for (const RDataRecord_STK_XX* m : store.ListOfDate(code, tick_date)) {
    const int32_t t = conv::TimeToHns(m->DateTime);
    const int i = chart_.TimeToIndex(tick_date, t, true);
    if (i >= 0) out.push_back({chart_.IndexToX(i), tick_date, t});
  }
  return out;
}

void TMinuteSignalMarks::DrawMinuteSigns(Canvas& c) {
  const TMinSign& signs = GetMinSign();
  const int32_t code = CodeOfText(chart_.Code());
  if (signs.Count() == 0 || code == 0) return;
  // Pinned to what the paint leaves at this point (the price line's pen, a
  // clear brush, the last grid label's font), whatever is drawn before.
  const bool day_dates = chart_.EffectiveDays() > 1 && chart_.BottomMargin > 14;
  c.SetPen(Pen{chart_.Style().ReadTimePriceColor, 1, PenStyle::kSolid, PenMode::kCopy});
  c.SetBrushStyle(BrushStyle::kClear);
  c.SetFontName("宋体");
  c.SetFontSize(day_dates ? 10 : 12);
  c.SetFontBold(true);
  c.SetFontColor(day_dates ? chart_.Style().MinGridLineColor : kOverlayYellow);
  const int32_t date = TickDate();
  for (int i = 0; i < signs.Count(); ++i) {
    const TMinSignItem& s = signs.Items(i);
    if (s.code != code || s.date != date) continue;
    const int k = chart_.TimeToIndex(s.date, s.time, true);
    if (k < 0 || chart_.Minutes()[k].price <= 0) continue;
    const int x = chart_.IndexToX(k);
    const int y = chart_.PriceToY(chart_.Minutes()[k].price);
    if (x < 0) continue;
    c.Ellipse(TRect{x - 5, y + 5, x + 5, y + 15});
    std::string flags;
    // Writes the five low bits, highest first: bits = 5 gives "00101".
    for (int bit = 4; bit >= 0; --bit) flags += (s.bits >> bit & 1) != 0 ? '1' : '0';
    c.TextOut(x - 15, y + 20, flags);
  }
}

void TMinuteSignalMarks::DrawMessageMarkers(Canvas& c) {
  SetMessageMarkerFont(c);
  // The size is measured after the font is set and kept for MessagesAt, which therefore finds
  // nothing before a first paint has measured it.
  marker_w_ = c.TextWidth(kMessageMarkerText);
  marker_h_ = c.TextHeight(kMessageMarkerText);
  for (const Marker& m : Markers()) c.TextOut(m.x - marker_w_ / 2, marker_h_ / 2, kMessageMarkerText);
}

TMinuteSignalMarks::RecordList TMinuteSignalMarks::MessagesAt(int x, int y) const {
  RecordList out;
  if (!chart_.OnMessagesClick || marker_w_ <= 0 || chart_.Compact) return out;  // compact: no markers
  // Markers sit in one row starting half a text height from the top: with a height of 12 the row
  // covers y from 6 to 18.
  if (y < marker_h_ / 2 || y > marker_h_ / 2 + marker_h_) return out;
  const int32_t code = CodeOfText(chart_.Code());
  const TMessageManage& store = GetStockMessages(kMessageChannelInfo);
  // One time's list comes once for every message of that time: each record
  // is listed once.
  auto add = [&out](const RecordList& list) {
    for (const RDataRecord_STK_XX* r : list) {
      const bool seen = std::any_of(out.begin(), out.end(), [r](const RDataRecord_STK_XX* o) { return o->Id == r->Id; });
      if (!seen) out.push_back(r);
    }
  };
  for (const Marker& m : Markers()) {
    // Same centring as in DrawMessageMarkers; the two must change together or clicks miss the
    // drawn marks. Overlapping markers are all collected.
    const int left = m.x - marker_w_ / 2;
    if (x < left || x > left + marker_w_) continue;
    add(m.time < 0 ? store.ListSince(code, m.date) : store.ListOfDateTime(code, m.date, m.time));
  }
  return out;
}

}  // namespace qa
