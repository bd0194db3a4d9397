/*
 * Turns a stock's tick store into the intraday chart: minute points drawn as a price line, an
 * average line and volume bars over a grid. A push enters through Update, which finds the store in
 * the subject and hands it to SetHqData; that picks the trading clock, prepares a private copy of
 * the ticks, builds the minute points and redraws. Paint derives the layout, then the value
 * ranges, and the conversions between points and pixels rely on both. Keyboard and mouse end in
 * MoveCursorTo, which keeps cursor line, data box and time label on the same minute.
 */
#include "views/MinuteGraphs.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "core/Log.h"
#include "core/StockManager.h"
#include "core/files/RecordFile.h"
#include "core/StockCode.h"
#include "core/TradeTime.h"
#include "platform/Conventions.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Event.h"
#include "quote/HqData.h"
#include "quote/PersonalData.h"
#include "quote/QuoteStores.h"
#include "quote/RealTimeData.h"
#include "quote/outside/OtherMarket.h"
#include "views/MinuteDataBox.h"
#include "views/MinuteOverlays.h"

namespace qa {

namespace {

constexpr TColor kYellow = 0x00FFFF;
constexpr uint32_t kLabelFlags = kDtSingleLine | kDtVCenter | kDtNoPrefix;

int RoundI(double x) { return static_cast<int>(conv::Round(x)); }
int TruncI(double x) { return static_cast<int>(conv::Trunc(x)); }

}  // namespace

// ---- THqStockGraph ---------------------------------------------------------------------

THqStockGraph::THqStockGraph(TSubjectData* subject1, TSubjectData* subject2)
    : TStockGraph(subject1, subject2), hq_(std::make_unique<TStockHqData>()) {}

THqStockGraph::~THqStockGraph() = default;

// Gives null both when the subject is not a THqData and when it has no store for the code;
// SetHqData accepts null and shows an empty chart.
TStockHqData* THqStockGraph::FindSubjectStore() const {
  auto* store = dynamic_cast<THqData*>(Subject());
  return store != nullptr ? store->FindByCodeText(Code()) : nullptr;
}

void THqStockGraph::Update() {
  TObserver::Update();
  if (CanUpdate()) SetHqData(FindSubjectStore());
}

void THqStockGraph::ReplaceHqData(std::unique_ptr<TStockHqData> copy) {
  // hq_ is never left null: a missing copy becomes an empty store, so readers of HqData() need no
  // check.
  hq_ = copy != nullptr ? std::move(copy) : std::make_unique<TStockHqData>();
}

void THqStockGraph::SetHqData(TStockHqData* store) {
  ReplaceHqData(store != nullptr ? store->Clone(false) : nullptr);
  Redraw();
}

// ---- TMinuteHqStockGraph ---------------------------------------------------------------

TMinuteHqStockGraph::TMinuteHqStockGraph(TSubjectData* subject1, TSubjectData* subject2)
    : THqStockGraph(subject1, subject2), clock_(&TradeTimeShSz()) {}

TMinuteHqStockGraph::~TMinuteHqStockGraph() = default;

void TMinuteHqStockGraph::SetDays(int n) { days_ = n <= 0 ? 1 : n; }

// A prefixed code is shown as a single day whatever day count was set; days_ keeps the setting for
// the next numeric code.
int TMinuteHqStockGraph::EffectiveDays() const { return IsPrefixedCode(Code()) ? 1 : days_; }

// Decides whether the minute copy is filled up to the close. That is so when the last tick is of
// another day than the real-time data, since its session is over, or when the clock has reached
// session_end. An empty store is judged by the clock alone, and a prefixed code is never filled.
bool TMinuteHqStockGraph::FillToClose(const TStockHqData& store, int32_t session_end) {
  if (IsPrefixedCode(store.CodeText())) return false;
  const TRealTimeData& rt = GetRealTimeData();
  const int n = store.TickCount();
  THqDataRecord last;
  if (n > 0 && store.GetTick(n - 1, last) && last.date != rt.Date()) return true;
  return rt.Time() >= session_end;
}

// Makes the private tick copy that the minute points are built from. The result is never null:
// after an exception or an empty result it is a store without ticks that still carries the code
// and the previous close, so the price scale can be drawn around that close.
std::unique_ptr<TStockHqData> TMinuteHqStockGraph::PrepareTicks(const TStockHqData& store, bool one_day,
                                                                int32_t session_end) {
  std::unique_ptr<TStockHqData> copy;
  try {
    // The after-hours minutes are merged only into a one-day chart; with more days, or without
    // such ticks today, the plain minute copy is used.
    if (store.Code() != 0 && one_day && HasTodayTicks(store.Code())) {
      copy = MergeAfterHoursMinutes(store);
    } else {
      copy = store.MinuteCopy(FillToClose(store, session_end));
    }
  } catch (const std::exception& e) {
    WriteLog(std::string("分时数据复制出现错误：") + e.what());
    copy.reset();
  }
  if (copy == nullptr) {
    copy = std::make_unique<TStockHqData>();
    copy->SetCodeText(store.CodeText());
    copy->SetPrevClose(store.PrevClose());
  }
  THqDataRecord first;
  // The day shown is that of the first tick. Without a usable one it is the day of the real-time
  // data, so that a multi-day line still knows which day it ends on.
  const int32_t date = copy->TickCount() > 0 && copy->GetTick(0, first) && first.date > 0
                           ? first.date
                           : GetRealTimeData().Date();
  copy->SetDisplayDate(date);
  return copy;
}

void TMinuteHqStockGraph::ChooseClock(const TStockHqData* store) {
  if (IsPrefixedCode(Code())) {
    // clock_ only points at the clock, so own_clock_ has to keep a clock made for this code alive
    // as long as clock_ refers to it.
    own_clock_ = GetTradeTimeOfCode(Code(), store);
    clock_ = own_clock_ != nullptr ? own_clock_.get() : &TradeTimeShSz();
    return;
  }
  // Numeric codes take their market's clock: Hong Kong codes trade longer.
  own_clock_.reset();
  // If clock_ pointed at the own clock, it dangles after the reset above until this assignment;
  // nothing may use the clock in between.
  clock_ = &GetTradeTime(CodeOfText(Code()));
}

void TMinuteHqStockGraph::SetHqData(TStockHqData* store) {
  // The clock comes first: PrepareTicks needs its closing time, and BuildMinutes hands the same
  // clock to the multi-day line.
  ChooseClock(store);
  if (store != nullptr) {
    ReplaceHqData(PrepareTicks(*store, EffectiveDays() < 2, clock_->SessionClose(2)));
  } else {
    ReplaceHqData(nullptr);
  }
  BuildMinutes();
  Redraw();
}

// Rebuilds the whole minute list from the private copy. The order matters: earlier days are added
// first and the current day after them, so that the points run forward in time as the searches in
// TimeToIndex expect, and the index average comes last because it fills in points that must
// already exist.
void TMinuteHqStockGraph::BuildMinutes() {
  const TStockHqData& copy = HqData();
  minutes_.CodeText = copy.CodeText();
  if (minutes_.CodeText.empty() || copy.Code() == 0) minutes_.CodeText = Code();
  minutes_.StockCode = IsPrefixedCode(minutes_.CodeText) ? 0 : CodeOfText(minutes_.CodeText);
  minutes_.PrevClose = copy.PrevClose();
  minutes_.PriceFormat = std::string(copy.PriceFormat());
  minutes_.HasAverage = !IsIndexCodeText(minutes_.CodeText, kIndexKindAll);
  minutes_.Clear();
  minutes_.Line.code = minutes_.StockCode;
  // Without ticks a one-day chart has no points, but a chart of several days still gets its
  // earlier days.
  if (copy.TickCount() == 0 && EffectiveDays() < 2) return;
  // Without a numeric code only the ticks of the copy are used; no earlier days and no index
  // average are looked up.
  if (minutes_.StockCode <= 0) {
    bool flag = minutes_.HasAverage;
    AppendDayMinutePoints(copy, minutes_.Line, flag);
    minutes_.HasAverage = flag;
    return;
  }
  // The current day counts as one of the days: a five-day chart asks for four earlier ones.
  if (EffectiveDays() > 1) {
    BuildMultiDayMinuteLine(minutes_.Line, copy.DisplayDate(), EffectiveDays() - 1, minutes_.HasAverage, *clock_);
  }
  bool flag = minutes_.HasAverage;
  AppendDayMinutePoints(copy, minutes_.Line, flag);
  if (!minutes_.HasAverage && FillIndexAverage()) minutes_.HasAverage = true;
}

// Gives a Shanghai or Shenzhen index its second line: the prices of the index derived from its
// code become the averages of the last day's points. Returns true only when at least one minute
// matched, and the caller turns the average line on only then.
bool TMinuteHqStockGraph::FillIndexAverage() {
  const int32_t code = minutes_.StockCode;
  if (!IsIndexCode(code, kIndexKindShanghai | kIndexKindShenzhen) || minutes_.Count() == 0) return false;
  const int32_t series = DerivedIndexCode(code);
  auto* hq = dynamic_cast<THqData*>(Subject());
  THqData& stores = hq != nullptr ? *hq : GetHqDataStore();
  const TStockHqData* store = stores.FindByCodeText(FormatCode6(series));
  if (store == nullptr || store->TickCount() == 0) return false;
  std::unique_ptr<TStockHqData> copy = PrepareTicks(*store, false, clock_->SessionClose(2));
  const int32_t day = minutes_.Line.points.back().date;
  // Prices of another day must not be mixed in, so both series have to end on the same day.
  if (day != copy->DisplayDate()) return false;
  THqDataRecordArray ticks;
  copy->GetTicks(ticks);
  bool success = false;
  size_t p = 0;
  RMinutePoint* before = nullptr;
  for (RMinutePoint& r : minutes_.Line.points) {
    if (r.date != day) continue;
    // The day's points and the ticks are walked side by side, one step each. If two minutes match
    // at 3000 and 3005 and the third tick has price 0, the third point repeats 3005. Points before
    // the first match keep what they had.
    if (p < ticks.size() && DateTimeToYmdHm(r.date, r.time) == DateTimeToYmdHm(ticks[p].date, ticks[p].time) &&
        ticks[p].price > 0) {
      r.average = ticks[p].price;
      success = true;
    } else if (success && before != nullptr) {
      r.average = before->average;
    }
    before = &r;
    ++p;
  }
  return success;
}

// Finds the first point at or after a time, or -1. By minute, the point must be of the given date
// and the last two digits of the time are dropped, so 93145 and 93100 both count as 931. Otherwise
// the search runs over the whole list and may end on a later date. The time is first clamped to
// the trading session.
int TMinuteHqStockGraph::TimeToIndex(int32_t date, int32_t time, bool by_minute) const {
  if (minutes_.Count() == 0 || date <= 0 || time <= 0) return -1;
  int t = time;
  if (IsPrefixedCode(Code())) {
    clock_->ClampToSession(t);
  } else {
    ClampTimeOfCode(minutes_.StockCode, t);
  }
  const auto& pts = minutes_.Line.points;
  if (by_minute) {
    for (size_t i = 0; i < pts.size(); ++i) {
      if (pts[i].date == date && pts[i].time / 100 >= t / 100) return static_cast<int>(i);
    }
    return -1;
  }
  const int64_t key = DateTimeToYmdHm(date, t);
  for (size_t i = 0; i < pts.size(); ++i) {
    if (DateTimeToYmdHm(pts[i].date, pts[i].time) >= key) return static_cast<int>(i);
  }
  return -1;
}

// ---- TMinuteLineStockGraph -------------------------------------------------------------

TMinuteLineStockGraph::TMinuteLineStockGraph(TSubjectData* subject1, TSubjectData* subject2)
    : TMinuteHqStockGraph(subject1, subject2),
      time_label_(std::make_unique<TMinuteTimeLabel>(*this)),
      data_check_(std::make_unique<TMinuteDataCheck>(*this)),
      index_overlay_(std::make_unique<TMinuteIndexOverlay>(*this, BenchmarkLineSetting())),
      signal_marks_(std::make_unique<TMinuteSignalMarks>(*this)) {
  SectionCount = ComputeSectionCount();
}

TMinuteLineStockGraph::~TMinuteLineStockGraph() = default;

void TMinuteLineStockGraph::SetHqData(TStockHqData* store) {
  // The data check and the overlay are brought up to date before the inherited call, because that
  // one ends in Redraw and Paint asks both of them.
  data_check_->SetStore(store);
  index_overlay_->Reload();
  TMinuteHqStockGraph::SetHqData(store);
}

void TMinuteLineStockGraph::SetDays(int n) {
  TMinuteHqStockGraph::SetDays(n);
  // The cursor's x belongs to the old number of points, so the cursor is taken away rather than
  // left on another minute.
  HideCursor();
}

void TMinuteLineStockGraph::SetCode(const std::string& code) {
  index_overlay_->SetCode(code);
  TMinuteHqStockGraph::SetCode(code);
}

void TMinuteLineStockGraph::SetVisible(bool visible) {
  TMinuteHqStockGraph::SetVisible(visible);
  HideCursor();
}

// Number of vertical sections. One day of 4 trading hours gives 8 half hours, plus one for
// after-hours trading; a day of more than 12 hours is cut into whole hours. Three days of 4 hours
// give 12 sections, five days give 10 and ten days give 10.
int TMinuteLineStockGraph::ComputeSectionCount() const {
  const double h = TradeTime().MinutesPerDay() / 60.0;
  const int d = EffectiveDays();
  if (d <= 1) {
    int n = h > 12 ? static_cast<int>(std::ceil(h)) : static_cast<int>(std::ceil(2 * h));
    if (HasAfterHoursTradingText(Code())) ++n;
    return std::max(1, n);
  }
  if (d <= 3) return static_cast<int>(std::ceil(h)) * d;
  if (d <= 7) return 2 * d;
  return d;
}

// Number of places on the x axis, not of points received: the axis has its full length from the
// open on. After-hours places are added only to a one-day chart.
int TMinuteLineStockGraph::PointCount() const {
  const int d = EffectiveDays();
  const int per_day = TradeTime().PointsPerDay();
  if (d > 1) return per_day * d;
  int n = per_day;
  if (const std::optional<int> kind = GetAfterHoursKind(CodeOfText(Code()))) n += PointsPerDayOfKind(*kind);
  return n;
}

// Rounds the areas to whole sections and rows. A width of 805 with 8 sections becomes 800. A plot
// 450 high leaves 300 for prices: 300 / 60 is 5 rows, made 6 as the count must be even, each 50
// high, and the remaining 150 become 3 volume rows. An even count puts a grid line exactly in the
// middle, where the previous close lies.
void TMinuteLineStockGraph::Layout() {
  const int w = Image().Width();
  const int h = Image().Height();
  PlotHeight = std::max(0, h - TopMargin - BottomMargin);
  PlotWidth = std::max(0, w - LeftMargin - RightMargin);
  SectionCount = ComputeSectionCount();
  SectionWidth = PlotWidth / SectionCount;
  PlotWidth = SectionWidth * SectionCount;
  PlotRect = TRect{LeftMargin, TopMargin, LeftMargin + PlotWidth, TopMargin + PlotHeight};
  GridRowHeight = Compact ? 20 : 60;
  const int p = PlotHeight * 2 / 3;
  auto even_rows = [&] {
    int rows = RoundI(static_cast<double>(p) / GridRowHeight);
    if (rows % 2 != 0) ++rows;
    return rows;
  };
  int rows = even_rows();
  if (rows > 0) GridRowHeight = std::max(1, RoundI(static_cast<double>(p) / rows));
  // Rounding the row height can change how many rows fit, so they are counted again with the final
  // height.
  rows = even_rows();
  PriceRect = PlotRect;
  PriceRect.bottom = PriceRect.top + GridRowHeight * rows;
  VolumeRect = PlotRect;
  VolumeRect.top = PriceRect.bottom;
  VolumeRect.bottom =
      VolumeRect.top + RoundI(static_cast<double>(PlotRect.bottom - VolumeRect.top) / GridRowHeight) * GridRowHeight;
  PlotRect.bottom = VolumeRect.bottom;
}

// Tells whether the day's opening price should lead into the first minute. The quote must be of
// the same date as that minute and its open must differ from the minute's price, else there is
// nothing to draw. `open` is written only when the result is true.
bool TMinuteLineStockGraph::OpenLeadIn(int32_t& open) const {
  if (EffectiveDays() > 1 || minutes_.Count() == 0) return false;
  const RMinutePoint& first = minutes_[0];
  if (first.price <= 0 || first.volume <= 0) return false;
  RDataRecord_RT_A q;
  if (!GetRealTimeQuote(GetRealTimeData(), minutes_.CodeText, q)) return false;
  if (q.date != first.date || q.open <= 0 || q.open == first.price) return false;
  open = q.open;
  return true;
}

// Finds the highest volume and a price range centred on the previous close, then the value of one
// pixel of each. It needs the rectangles and the row height, so Layout has to run first. Without a
// previous close the range is empty, and PriceToY answers with the middle of the price area.
void TMinuteLineStockGraph::ComputeRanges() {
  const auto& pts = minutes_.Line.points;
  VolumeHigh = 0;
  for (const RMinutePoint& r : pts) {
    if (r.volume > 0) VolumeHigh = std::max(VolumeHigh, static_cast<double>(r.volume));
  }
  const int vh = VolumeRect.Height();
  VolumeStep = vh > 0 ? VolumeHigh / vh : 0;

  const double pc = minutes_.PrevClose;
  const bool prefixed = IsPrefixedCode(minutes_.CodeText);
  const double m = prefixed && pc > 0 ? 0.0005 : 0.01;
  if (pc == 0) {
    PriceHigh = PriceLow = 0;
  } else {
    // The range starts at 1% to each side: for a close of 10000 it is 9900 to 10100. A price of
    // 10250 widens it, and symmetric() then makes it 9750 to 10250.
    PriceHigh = static_cast<double>(conv::Round(pc * (1 + m)));
    PriceLow = static_cast<double>(conv::Round(pc * (1 - m)));
    auto widen = [&](double v) {
      PriceHigh = std::max(PriceHigh, v);
      PriceLow = std::min(PriceLow, v);
    };
    for (const RMinutePoint& r : pts) {
      if (r.price > 0) widen(r.price);
      if (minutes_.HasAverage && r.average > 0) widen(r.average);
    }
    if (index_overlay_->Applies()) index_overlay_->WidenRange(PriceHigh, PriceLow);
    int32_t open = 0;
    if (OpenLeadIn(open)) widen(open);
    const int k = GridRowHeight > 0 ? RoundI(static_cast<double>(PriceRect.Height()) / GridRowHeight) / 2 : 0;
    const double t = minutes_.PriceFormat == "%.3f" ? 0.001 : 0.01;
    // Leaves at least one price step per grid row, so that neighbouring labels differ. With a
    // close of 1000 (1.00) and 6 rows, 1% would reach only 990; three steps of 0.01 bring the low
    // to 970 and, once symmetric, the high to 1030.
    PriceLow = std::min(PriceLow, pc - static_cast<double>(ScaleBy1000(k * t)));
    auto symmetric = [&] {
      const double e = std::max(std::fabs(PriceHigh - pc), std::fabs(pc - PriceLow));
      PriceHigh = pc + e;
      PriceLow = pc - e;
    };
    symmetric();
    if (m < 0.01) {
      const double r = PriceHigh / pc - 1;
      if (r < 0.01) {
        // Prefixed codes start from a narrower range, which is raised to the next of 0.1%, 0.2%,
        // 0.5% or 1%. With a close of 100000, a largest move of 0.15% gives 99800 to 100200.
        const double m2 = r < 0.001 ? 0.001 : r < 0.002 ? 0.002 : r < 0.005 ? 0.005 : 0.01;
        PriceHigh = static_cast<double>(conv::Round(pc * (1 + m2)));
        PriceLow = static_cast<double>(conv::Round(pc * (1 - m2)));
        symmetric();
      }
    }
  }
  const int ph = PriceRect.Height();
  PriceStep = ph > 0 ? (PriceHigh - PriceLow) / ph : 0;
  const int points = PointCount();
  PointWidth = points > 0 ? static_cast<double>(PlotWidth) / points : 0;
}

int TMinuteLineStockGraph::IndexToX(int index) const {
  if (index < 0 || index >= PointCount()) return -1;
  // A point sits at the right end of its place: with the area starting at 50 and places 2.5 wide,
  // point 0 is at x 52 and point 3 at 60. The limit keeps the last point inside the frame.
  return std::min(PriceRect.left + TruncI((index + 1) * PointWidth), PriceRect.right - 1);
}

int TMinuteLineStockGraph::XToIndex(int x) const {
  if (x < PriceRect.left || x > PriceRect.right || PointWidth <= 0) return -1;
  // The inverse of IndexToX, which puts point i at (i + 1) point widths.
  const double u = (x - PriceRect.left) / PointWidth;
  // For x 60 in that example u is 4 and the result 3. The tiny amount taken off stops a rounding
  // error just above 4 from giving the next point. The result is limited to the axis, not to the
  // points present, so callers must still check it against the list.
  int i = static_cast<int>(std::ceil(u - 1e-9)) - 1;
  return std::clamp(i, 0, std::max(0, PointCount() - 1));
}

int TMinuteLineStockGraph::PriceToY(double price) const {
  // With a bottom of 320 and 300 pixels for 9750 to 10250, the price 10000 lands at y 170.
  if (PriceStep > 0) return PriceRect.bottom - RoundI((price - PriceLow) / PriceStep);
  return (PriceRect.top + PriceRect.bottom) / 2;
}

int TMinuteLineStockGraph::VolumeToY(double volume) const {
  if (VolumeStep > 0) return VolumeRect.bottom - RoundI(volume / VolumeStep);
  return VolumeRect.bottom;
}

// A time after the last point gives n, the place just behind the data, and not -1; on a day still
// running, IndexToX can turn that into a valid x. An empty list gives 0, and only an invalid date
// or time gives -1.
int TMinuteLineStockGraph::IndexAtOrAfter(int32_t date, int32_t time) const {
  if (date <= 0 || time <= 0) return -1;
  const int n = minutes_.Count();
  if (n == 0) return 0;
  const int64_t key = DateTimeToYmdHm(date, time);
  const int64_t first = DateTimeToYmdHm(minutes_[0].date, minutes_[0].time);
  const int64_t last = DateTimeToYmdHm(minutes_[n - 1].date, minutes_[n - 1].time);
  if (key <= first) return 0;
  if (key > last) return n;
  if (key == last) return n - 1;
  return TimeToIndex(date, time, false);
}

int TMinuteLineStockGraph::DateTimeToX(int32_t date, int32_t time, bool by_minute) const {
  const int i = by_minute ? TimeToIndex(date, time, true) : IndexAtOrAfter(date, time);
  return i < 0 ? -1 : IndexToX(i);
}

int TMinuteLineStockGraph::CursorStep() const {
  if (PointWidth >= 1 || PointWidth <= 0) return 1;
  // When points are narrower than a pixel, one key press has to skip several or the line would not
  // move: at a width of 0.25 the step is 5 points, or 1.25 pixels.
  return RoundI(1 / PointWidth) + 1;
}

// ---- painting -------------------------------------------------------------------------

void TMinuteLineStockGraph::Paint() {
  TStockGraph::Paint();
  // Layout and ComputeRanges run in this order before any drawing, as the ranges use the heights
  // of the areas and all drawing uses both.
  Layout();
  ComputeRanges();
  DrawFrames();
  const bool data = data_check_->MayDrawData();
  DrawTitle();
  DrawPriceGrid();
  DrawVolumeGrid();
  DrawVerticalLines();
  DrawDayDates();
  if (data) {
    Canvas& c = ImageCanvas();
    DrawPriceLine();
    if (!Compact) {
      signal_marks_->DrawMinuteSigns(c);
      signal_marks_->Paint(c);
    }
    DrawAverageLine();
    DrawVolumeBars();
    if (index_overlay_->Applies()) index_overlay_->Draw(c);
    if (!Compact) signal_marks_->DrawMessageMarkers(c);
  }
  // The cursor is drawn last, on the finished picture, because it is an XOR line: drawing over it
  // later would leave traces when it is erased.
  if (CursorX > 0) DrawCursorLine(CursorX);
}

void TMinuteLineStockGraph::DrawFrames() {
  Canvas& c = ImageCanvas();
  c.SetPen(Pen{style_.MinGridLineColor, 1, PenStyle::kSolid, PenMode::kCopy});
  c.SetBrushStyle(BrushStyle::kClear);
  if (Compact) c.Rectangle(0, 0, Image().Width(), Image().Height());
  c.Rectangle(PlotRect);
  c.Rectangle(PriceRect);
  c.Rectangle(VolumeRect);
  c.SetFontColor(kYellow);
}

void TMinuteLineStockGraph::DrawTitle() {
  if (!Compact || !ShowTitle || PlotRect.top < 20) return;
  std::string name, display;
  if (!GetCodeTextAndName(Code(), name, display, true) || name.empty()) return;
  Canvas& c = ImageCanvas();
  c.SetFontSize(9);
  c.SetFontBold(false);
  const TStock* stock = GetStockManager().FindStockByIntCode(CodeOfText(Code()));
  c.SetFontColor(stock != nullptr && IsMyStock(stock) ? style_.TitleColor_ZXG : style_.TitleColor);
  c.SetBrushStyle(BrushStyle::kClear);
  c.TextOut(PlotRect.left + 1, (PlotRect.top - c.TextHeight(name)) / 2, name);
}

namespace {

// Sets the font to `size` points, shrunk (down to 6) until the label fits
// `width`: a narrow margin (the compact charts of the overview panel) shows
// the whole label rather than cutting its sign or its first digit.
void FitLabelFont(Canvas& c, const std::string& text, int width, int size) {
  c.SetFontSize(size);
  while (size > 6 && c.TextWidth(text) > width) c.SetFontSize(--size);
}

}  // namespace

void TMinuteLineStockGraph::DrawPriceGrid() {
  Canvas& c = ImageCanvas();
  c.SetPen(Pen{style_.MinGridLineColor, 1, PenStyle::kSolid, PenMode::kCopy});
  c.SetBrushStyle(BrushStyle::kClear);
  c.SetFontBold(true);
  const int label_size = Compact ? 9 : 12;
  c.SetFontSize(label_size);
  const int ph = PriceRect.Height();
  if (GridRowHeight <= 0) return;
  const int rows = RoundI(static_cast<double>(ph) / GridRowHeight);
  const double s = ph < 1 ? 0 : (PriceHigh - PriceLow) / ph * GridRowHeight;
  const double pc = minutes_.PrevClose;
  const bool index_whole = Compact && IsIndexCodeText(minutes_.CodeText, kIndexKindAll);
  for (int i = 0; i <= rows; ++i) {
    const int y = PriceRect.top + RoundI(static_cast<double>(i) * GridRowHeight);
    const double v = PriceHigh - i * s;
    TColor color = std::fabs(v - pc) < 0.00001 ? style_.LastCloseFontColor
                   : v < pc                    ? style_.DownFontColor
                                               : style_.UpFontColor;
    c.SetPenWidth(i == rows / 2 ? 2 : 1);
    c.MoveTo(PriceRect.left, y);
    c.LineTo(PriceRect.left + PlotWidth, y);
    std::string left = FormatFloatWith(index_whole ? "%.0f" : minutes_.PriceFormat, UnscaleBy1000(conv::Round(v)));
    if (c.TextWidth(left) > PriceRect.left) left = FormatFloatWith("%.0f", UnscaleBy1000(conv::Round(v)));
    c.SetFontColor(color);
    FitLabelFont(c, left, PriceRect.left - 5, label_size);
    int th = c.TextHeight("0");
    c.DrawText(left, TRect{0, y - th, PriceRect.left - 5, y + th}, kLabelFlags | kDtRight);
    // The percentage is shown without a sign; the colour tells a rise from a fall.
    const std::string right = FormatPercent(std::fabs(PercentOf(pc, v - pc)));
    FitLabelFont(c, right, Image().Width() - PriceRect.right - 5, label_size);
    th = c.TextHeight("0");
    c.DrawText(right, TRect{PriceRect.right + 5, y - th, Image().Width(), y + th}, kLabelFlags | kDtLeft);
  }
  // FitLabelFont may have left a smaller font on the shared canvas, so the normal size is set
  // again.
  c.SetFontSize(label_size);
  c.SetPenWidth(1);
}

void TMinuteLineStockGraph::DrawVolumeGrid() {
  Canvas& c = ImageCanvas();
  const int vh = VolumeRect.Height();
  if (GridRowHeight <= 0) return;
  const int n = RoundI(static_cast<double>(vh) / GridRowHeight);
  const double s = vh < 1 ? 0 : VolumeHigh / vh * GridRowHeight;
  c.SetPen(Pen{style_.MinGridLineColor, 1, PenStyle::kSolid, PenMode::kCopy});
  c.SetFontColor(kYellow);
  const int label_size = Compact ? 9 : 12;
  for (int i = 1; i <= n; ++i) {
    const int y = VolumeRect.top + RoundI(static_cast<double>(i) * GridRowHeight);
    c.MoveTo(VolumeRect.left, y);
    c.LineTo(VolumeRect.left + PlotWidth, y);
    const std::string label = FormatVolumeOfCode(minutes_.StockCode, true, 0, static_cast<double>(conv::Trunc(VolumeHigh - i * s)));
    FitLabelFont(c, label, VolumeRect.left - 5, label_size);
    const int th = c.TextHeight("0");
    c.DrawText(label, TRect{0, y - th, VolumeRect.left - 5, y + th}, kLabelFlags | kDtRight);
  }
  c.SetFontSize(label_size);
}

void TMinuteLineStockGraph::DrawVerticalLines() {
  Canvas& c = ImageCanvas();
  const int days = EffectiveDays();
  const bool hk = IsHkCode(minutes_.StockCode) || IsHkCode(CodeOfText(Code()));
  for (int b = 1; b < SectionCount; ++b) {
    const int x = PlotRect.left + b * SectionWidth;
    int width = 1;
    PenStyle style = PenStyle::kSolid;
    if (days > 1) {
      const int per_day = std::max(1, SectionCount / days);
      width = b % per_day == 0 ? 2 : 1;
    } else if (!hk) {
      if (b % 2 != 0) {
        style = PenStyle::kDot;
      } else {
        width = b % 4 == 0 ? 2 : 1;
      }
    } else {
      if (b % 2 == 0) style = PenStyle::kDot;
      width = b == 5 ? 2 : 1;
    }
    c.SetPen(Pen{style_.MinGridLineColor, width, style, PenMode::kCopy});
    c.MoveTo(x, PlotRect.top);
    c.LineTo(x, PlotRect.bottom);
  }
  c.SetPen(Pen{style_.MinGridLineColor, 1, PenStyle::kSolid, PenMode::kCopy});
}

void TMinuteLineStockGraph::DrawDayDates() {
  const int days = EffectiveDays();
  if (Compact || days <= 1 || minutes_.Count() == 0 || BottomMargin <= 14) return;
  Canvas& c = ImageCanvas();
  c.SetFontBold(true);
  c.SetFontSize(10);
  c.SetFontColor(style_.MinGridLineColor);
  c.SetBrushStyle(BrushStyle::kClear);
  const int per_day = std::max(1, SectionCount / days);
  int k = 0;
  for (int b = 0; b < SectionCount; ++b) {
    if (b % per_day != 0) continue;
    ++k;
    int32_t date = 0;
    if (k == days) {
      // The last day takes its date from the tick copy, so it is labelled even before its first
      // point arrives.
      date = HqData().DisplayDate();
    } else {
      int i = XToIndex(PlotRect.left + b * SectionWidth);
      if (i >= 0 && i < minutes_.Count()) {
        date = minutes_[i].date;
        // At a day's left edge XToIndex gives the last point of the day before, since points sit
        // at the right end of their places. With 10 points a day the second day's edge gives point
        // 9, and the loop moves on to point 10. No date is written if the list ends first.
        if (i > 0 && minutes_[i - 1].date == date) {
          while (i < minutes_.Count() && minutes_[i].date == date) ++i;
          date = i < minutes_.Count() ? minutes_[i].date : 0;
        }
      }
    }
    if (date > 0) c.TextOut(PlotRect.left + b * SectionWidth, PlotRect.bottom + 3, FormatMonthDay(date));
  }
}

void TMinuteLineStockGraph::DrawPriceLine() {
  const int n = minutes_.Count();
  if (n == 0) return;
  Canvas& c = ImageCanvas();
  c.SetPen(Pen{style_.ReadTimePriceColor, 1, PenStyle::kSolid, PenMode::kCopy});
  if (minutes_[0].price > 0) {
    int32_t open = 0;
    // The line starts at the left edge, from the opening price when it differs from the first
    // minute, else level with that minute.
    const double lead = OpenLeadIn(open) ? open : minutes_[0].price;
    const int x0 = IndexToX(0);
    if (x0 >= 0) {
      c.MoveTo(PriceRect.left, PriceToY(lead));
      c.LineTo(x0, PriceToY(minutes_[0].price));
    }
  }
  for (int i = 1; i < n; ++i) {
    // A minute without a price breaks the line: neither the segment to it nor the one from it is
    // drawn.
    if (minutes_[i - 1].price <= 0 || minutes_[i].price <= 0) continue;
    const int x1 = IndexToX(i - 1), x2 = IndexToX(i);
    if (x1 < 0 || x2 < 0) continue;
    c.MoveTo(x1, PriceToY(minutes_[i - 1].price));
    c.LineTo(x2, PriceToY(minutes_[i].price));
  }
}

void TMinuteLineStockGraph::DrawAverageLine() {
  const int n = minutes_.Count();
  if (!minutes_.HasAverage || n == 0) return;
  Canvas& c = ImageCanvas();
  c.SetPen(Pen{style_.AveragePriceColor, 1, PenStyle::kSolid, PenMode::kCopy});
  if (minutes_[0].average > 0 && IndexToX(0) >= 0) {
    const int y = PriceToY(minutes_[0].average);
    c.MoveTo(PriceRect.left, y);
    c.LineTo(IndexToX(0), y);
  }
  for (int i = 1; i < n; ++i) {
    if (minutes_[i - 1].average <= 0 || minutes_[i].average <= 0) continue;
    const int x1 = IndexToX(i - 1), x2 = IndexToX(i);
    if (x1 < 0 || x2 < 0) continue;
    c.MoveTo(x1, PriceToY(minutes_[i - 1].average));
    c.LineTo(x2, PriceToY(minutes_[i].average));
  }
}

void TMinuteLineStockGraph::DrawVolumeBars() {
  Canvas& c = ImageCanvas();
  const int n = minutes_.Count();
  for (int i = 0; i < n; ++i) {
    const RMinutePoint& r = minutes_[i];
    const int x = IndexToX(i);
    if (r.volume <= 0 || x < 0) continue;
    int y = VolumeToY(static_cast<double>(r.volume));
    // Small volumes still get a bar 2 pixels high, so that a minute with trades can be told from
    // one without.
    if (VolumeRect.bottom - y < 2) y = VolumeRect.bottom - 2;
    // The colour compares a minute with the one before it, and the first minute with the previous
    // close.
    const int32_t ref = i == 0 ? minutes_.PrevClose : minutes_[i - 1].price;
    const TColor color = r.price == ref ? style_.LastCloseFontColor
                         : r.price < ref ? style_.DownFontColor
                                         : style_.UpFontColor;
    c.SetPen(Pen{color, 1, PenStyle::kSolid, PenMode::kCopy});
    c.MoveTo(x, VolumeRect.bottom);
    c.LineTo(x, y);
  }
}

// ---- cursor ---------------------------------------------------------------------------

void TMinuteLineStockGraph::DrawCursorLine(int x) {
  if (Compact) return;
  // x is moved to the column of its point, so a second call with the same x hits the same pixels,
  // and XOR then restores the picture. This holds only while layout and picture are unchanged
  // between the two calls.
  const int xp = IndexToX(XToIndex(x));
  if (xp < 0) return;
  Canvas& c = ImageCanvas();
  const Pen saved = c.GetPen();
  c.SetPen(Pen{style_.CurrentLineColor, 1, PenStyle::kSolid, PenMode::kXor});
  c.MoveTo(xp, PriceRect.top);
  c.LineTo(xp, VolumeRect.bottom);
  c.SetPen(saved);
  c.SetPenMode(PenMode::kCopy);
}

void TMinuteLineStockGraph::ShowCursorAt(int x) {
  if (x < PriceRect.left || x > PriceRect.right || x == CursorX) return;
  // The old line has to be erased while CursorX still holds its position; changing CursorX first
  // would leave it on the picture.
  if (CursorX > 0) DrawCursorLine(CursorX);
  DrawCursorLine(x);
  CursorX = x;
  Image().Invalidate();
}

void TMinuteLineStockGraph::EraseCursor() {
  if (CursorX > 0) {
    DrawCursorLine(CursorX);
    Image().Invalidate();
  }
  CursorX = -1;
}

// The one way to move or hide the cursor. An index outside the points, such as -1 or a place on
// the axis that has no data yet, hides the line and the data box and passes -1 to the time label.
void TMinuteLineStockGraph::MoveCursorTo(int index) {
  const bool valid = IsValidMinuteIndex(minutes_.Line, index);
  if (valid) {
    ShowCursorAt(IndexToX(index));
  } else {
    EraseCursor();
  }
  if (DataBox != nullptr) {
    // The box is made visible before it gets the minute, because a hidden box does not paint its
    // picture.
    DataBox->SetVisible(valid);
    if (valid) DataBox->ShowMinute(minutes_[index].date, minutes_[index].time);
  }
  time_label_->Follow(valid ? index : -1);
}

bool TMinuteLineStockGraph::HideCursor() {
  const bool shown = CursorX != -1;
  MoveCursorTo(-1);
  return shown;
}

void TMinuteLineStockGraph::KeyDown(uint16_t key, TShiftState shift) {
  (void)shift;
  const int n = minutes_.Count();
  if (n == 0) return;
  const int s = CursorStep();
  const bool shown = CursorX != -1;
  switch (key) {
    case kVkEnd:
      MoveCursorTo(n - 1);
      break;
    case kVkHome:
      MoveCursorTo(0);
      break;
    case kVkLeft:
      // Without a cursor, Left starts at the last point and Right at the first. Both count from
      // the point under CursorX and stop at the ends of the data, not of the axis.
      MoveCursorTo(shown ? std::max(0, XToIndex(CursorX) - s) : n - 1);
      break;
    case kVkRight:
      MoveCursorTo(shown ? std::min(n - 1, XToIndex(CursorX) + s) : 0);
      break;
    default:
      break;
  }
}

void TMinuteLineStockGraph::MouseMove(TBaseStockGraph* sender, TShiftState shift, int x, int y) {
  if (sender != this) return;
  if ((shift & kSsLeft) != 0) {
    // Dragging with the left button moves the cursor; the pointer shape is changed only while
    // neither the left nor the right button is down.
    if (x != CursorX) MoveCursorTo(XToIndex(x));
  } else if ((shift & (kSsLeft | kSsRight)) == 0) {
    Image().SetCursor(signal_marks_->MessagesAt(x, y).empty() ? kCrDefault : kCrHandPoint);
  }
  signal_marks_->HoverTest(x, y);
}

void TMinuteLineStockGraph::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button != TMouseButton::kLeft) return;
  // The left-button bit is added so that a plain click places the cursor through the same path as
  // a drag.
  MouseMove(this, static_cast<TShiftState>(shift | kSsLeft), x, y);
  if (!OnMessagesClick) return;
  const TDrawItem_FST_TXXH::MessageList messages = signal_marks_->MessagesAt(x, y);
  if (!messages.empty()) OnMessagesClick(*this, messages);
}

void TMinuteLineStockGraph::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  // Both callbacks are optional, and the hint is taken down before the release is passed on.
  if (OnHideHint) OnHideHint();
  if (OnGraphMouseUp) OnGraphMouseUp(*this, button, shift, x, y);
}

}  // namespace qa
