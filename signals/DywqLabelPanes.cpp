/*
 * Draws pictures, signal numbers and short strategy labels beside the candles whose date and time
 * match a stored signal item. Setting a stock code arms the request commands with the pane itself
 * as argument, Calculate then refreshes the holders, and DrawCurves looks up the visible bars in
 * them. The single-type panes work on a copy in items_, while the strategy pane reads its lists in
 * set_ directly. The painting code runs after the base class has drawn its curves, and the
 * installer at the end registers a factory for each concrete pane under its class name.
 */
#include "signals/DywqLabelPanes.h"

#include <algorithm>

#include "chart/SignalSubsystem.h"
#include "core/DayList.h"
#include "core/SignalTypeSets.h"
#include "core/Vocabulary.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Image.h"
#include "quote/DataManager.h"
#include "quote/DywqRecords.h"
#include "platform/gfx/StdControls.h"
#include "quote/FrmImage.h"
#include "quote/LogicCaches.h"
#include "quote/RequestCommandSet.h"
#include "quote/SignalLabels.h"
#include "quote/SignalNumbers.h"
#include "quote/outside/DywqDll.h"

namespace qa {

namespace {

constexpr int kPictureGap = 10;
constexpr int kTextGap = 3;
constexpr int kZnclGap = 5;
constexpr TColor kYellow = 65535;

// A picture of zero width counts as missing, so callers test for null alone and then draw the text
// as if the picture were 0 px high.
const TBitmap* LabelPicture(std::string_view name) {
  TImage* image = GetFrmImage().FindPicture(name);
  return image != nullptr && image->Bitmap().Width() > 0 ? &image->Bitmap() : nullptr;
}

// A type for which the data manager has no command is passed over without an error.
void ArmLabelRequest(int type, const IRequestArgument* pane) {
  if (TRequestCommand_DYWQ_ZB_A* command = DataManager().GetRequestCommandDywqZbA(type)) command->Arm(pane, false);
}

}  // namespace

std::vector<std::string> HntNumberTexts(const std::vector<RDataRecord_DYWQ_ZB_A>& items, int32_t date,
                                        int32_t time, uint8_t side) {
  std::vector<std::string> numbers;
  CollectSignalNumbers(items, date, time, numbers, side);
  SortNumbers(numbers);
  // Four numbers still take a line each; the fifth is what switches to joined runs.
  if (numbers.size() > 4) JoinNumberRuns(numbers);
  return numbers;
}

std::string ZnclLabel(int type, int32_t value, bool with_code) {
  std::string label = SignalShortName(type);
  if (with_code) label += "(" + IndexToLetterCode(value) + ")";
  return label;
}

// ---- TStockCalculate_DYWQ_ZB_A -----------------------------------------------------------

TStockCalculate_DYWQ_ZB_A::TStockCalculate_DYWQ_ZB_A(TPaneHost& chart, int type)
    : TStockCalculateKLineBase(chart), type_(type), holder_(std::make_unique<TData_DYWQ_ZB_TX>(type)) {
  // Room is kept on both sides because labels may hang under the low or stand over the high.
  SetTopMargin(kDywqLabelMargin);
  SetBottomMargin(kDywqLabelMargin);
}

TStockCalculate_DYWQ_ZB_A::~TStockCalculate_DYWQ_ZB_A() = default;

std::string TStockCalculate_DYWQ_ZB_A::GetTitle() {
  return FullTitle(" " + std::string(GetSignalName(type_, true)));
}

void TStockCalculate_DYWQ_ZB_A::SetStockCode(std::string_view code) {
  TStockCalculateKLineBase::SetStockCode(code);
  // CodeText() answers with StockCode(), so the pane is handed over as argument after the base
  // class has been given the new code.
  ArmLabelRequest(type_, this);
}

void TStockCalculate_DYWQ_ZB_A::Calculate() {
  TStockCalculateKLineBase::Calculate();
  // Emptied before the test for bars, so a pane without bars ends with no items and CanLabel()
  // answers false.
  items_.clear();
  if (HasBars()) {
    std::vector<RDataRecord_DYWQ_ZB_A> fresh;
    (void)holder_->GetItems(StockCode(), Period(), false, fresh, TStockCalculateKLineBase::CustomDays());
    // The holder keeps its list between calls; take what it holds now.
    const TDataList_DYWQ_ZB_A& list = holder_->List();
    // The records are copied by value, so painting does not depend on what happens to the holder's
    // list before the next Calculate.
    items_.reserve(static_cast<size_t>(list.Count()));
    for (int i = 0; i < list.Count(); ++i) items_.push_back(*list.Items(i));
  } else {
    holder_->Clear();
  }
}

bool TStockCalculate_DYWQ_ZB_A::CanLabel() const { return HasBars() && IsShowing() && !items_.empty(); }

void TStockCalculate_DYWQ_ZB_A::BarDateTime(int bar, int32_t& date, int32_t& time) const {
  date = time = 0;
  const TDayList* bars = DisplayedBars();
  // Date and time stay 0 for a missing list or an index outside it; ValueAtBar reads a date of 0
  // as no signal.
  if (bars == nullptr || bar < 0 || bar >= static_cast<int>(bars->size())) return;
  const RDataRecord_STK_DAY& d = *(*bars)[static_cast<size_t>(bar)];
  date = DayRecordDate(d);
  time = d.time;
}

// ---- TStockCalculate_HNT ------------------------------------------------------------------

TStockCalculate_HNT::TStockCalculate_HNT(TPaneHost& chart) : TStockCalculate_DYWQ_ZB_A(chart, kHntSignalType) {
  Holder().SetMultiRecord(true);
}

// Asks HntNumberTexts twice for a bar, once per side. Side 1 goes under the low with its numbers
// running downward, side 2 over the high with its numbers running upward, so one bar can carry
// both.
void TStockCalculate_HNT::DrawCurves() {
  TStockCalculateKLineBase::DrawCurves();
  if (!CanLabel()) return;
  Canvas& c = ImageCanvas();
  c.Save();
  c.SetFontName("MS Sans Serif");
  c.SetFontSize(8);
  c.SetFontBold(false);
  c.SetFontColor(kYellow);
  c.SetBrushStyle(BrushStyle::kClear);
  // One width, that of "10" plus 2 px, centres all the texts. They therefore share a left edge,
  // and a longer text such as a joined run extends to the right.
  const int number_width = c.TextWidth("10") + 2;
  // The clamp keeps the unchecked index into DisplayedBars() within the list. The column is still
  // counted from the unclamped FirstIndex(): with a first index of -3, bar 0 lands in column 3.
  const int32_t first = std::max(FirstIndex(), 0);
  const int32_t end = std::min(EndIndex(), DisplayedCount());
  for (int32_t b = first; b < end; ++b) {
    int32_t date = 0, time = 0;
    BarDateTime(b, date, time);
    const RDataRecord_STK_DAY& d = *(*DisplayedBars())[static_cast<size_t>(b)];
    const int column = b - FirstIndex();
    const int cx = BarCenterX(column);
    for (uint8_t side : {uint8_t{1}, uint8_t{2}}) {
      const std::vector<std::string> numbers = HntNumberTexts(Items(), date, time, side);
      if (numbers.empty()) continue;
      const bool buy = side == 1;
      if ((buy ? d.base.low : d.base.high) <= 0) continue;
      const TBitmap* picture = LabelPicture(buy ? "imgHNT_MR" : "imgHNT_MC");
      const int pw = picture != nullptr ? picture->Width() : 0;
      const int ph = picture != nullptr ? picture->Height() : 0;
      // y grows downward and top is the picture's upper edge. With the high at y 200 and a picture
      // 16 px high, top is 200 - 10 - 16 = 174, which leaves the 10 px gap to the candle.
      const int top = buy ? ValueToY(d.base.low) + kPictureGap : ValueToY(d.base.high) - kPictureGap - ph;
      if (picture != nullptr) c.Draw(cx - pw / 2, top, *picture);
      const int x = cx - number_width / 2;
      const int line = c.TextHeight("0");
      if (buy) {
        int y = top + ph + kTextGap;
        for (const std::string& text : numbers) {
          if (y > PaneRect().bottom) break;
          c.TextOut(x, y, text);
          y += line;
        }
      } else {
        // The first number sits nearest the picture and later ones climb away from it, until a
        // line would start above the pane.
        int y = top - kTextGap - line;
        for (const std::string& text : numbers) {
          if (y < PaneRect().top) break;
          c.TextOut(x, y, text);
          y -= line;
        }
      }
    }
  }
  c.Restore();
}

// ---- TStockCalculate_FYSS -----------------------------------------------------------------

int32_t TStockCalculate_FYSS::ValueAtBar(int bar) const {
  int32_t date = 0, time = 0;
  BarDateTime(bar, date, time);
  return date > 0 ? Holder().SignalValueAt(date, time) : 0;
}

void TStockCalculate_FYSS::DrawCurves() {
  TStockCalculateKLineBase::DrawCurves();
  if (!CanLabel()) return;
  Canvas& c = ImageCanvas();
  c.Save();
  c.SetFontName("MS Sans Serif");
  c.SetFontSize(10);
  c.SetFontBold(true);
  c.SetFontColor(kYellow);
  c.SetBrushStyle(BrushStyle::kClear);
  const TBitmap* picture = LabelPicture("imgFYSS");
  const int32_t first = std::max(FirstIndex(), 0);
  const int32_t end = std::min(EndIndex(), DisplayedCount());
  for (int32_t b = first; b < end; ++b) {
    const int32_t v = ValueAtBar(b);
    const RDataRecord_STK_DAY& d = *(*DisplayedBars())[static_cast<size_t>(b)];
    // A value of 0 means no signal at the bar, and without a positive low there is no price to
    // hang the picture on.
    if (v <= 0 || d.base.low <= 0) continue;
    const int cx = BarCenterX(b - FirstIndex());
    const int top = ValueToY(d.base.low) + kPictureGap;
    const int ph = picture != nullptr ? picture->Height() : 0;
    if (picture != nullptr) c.Draw(cx - picture->Width() / 2, top, *picture);
    const std::string text = std::to_string(v);
    // With the low at y 300 and a picture 16 px high, the picture starts at 310 and the text at
    // 310 + 16 + 3 = 329; without a picture the text starts at 313.
    c.TextOut(cx - (c.TextWidth(text) + 2) / 2, top + ph + kTextGap, text);
  }
  c.Restore();
}

// ---- TStockCalculate_DYWQ_ZNCL ------------------------------------------------------------

TStockCalculate_DYWQ_ZNCL::TStockCalculate_DYWQ_ZNCL(TPaneHost& chart) : TStockCalculateKLineBase(chart) {
  SignalTypeSet group;
  GetSignalTypeSet(5, group);
  // Types are gathered in ascending order, which later fixes the order of the labels under a bar.
  // The list must be complete before set_ is built from it.
  for (int t = 0; t < TData_DYWQ_ZB_TX_N::kTypes; ++t) {
    if (group.Contains(t)) types_.push_back(static_cast<uint8_t>(t));
  }
  set_ = std::make_unique<TData_DYWQ_ZB_TX_N>(types_);
  SetBottomMargin(kDywqLabelMargin);
}

TStockCalculate_DYWQ_ZNCL::~TStockCalculate_DYWQ_ZNCL() = default;

void TStockCalculate_DYWQ_ZNCL::SetStockCode(std::string_view code) {
  TStockCalculateKLineBase::SetStockCode(code);
  for (uint8_t type : types_) ArmLabelRequest(type, this);
}

void TStockCalculate_DYWQ_ZNCL::Calculate() {
  TStockCalculateKLineBase::Calculate();
  if (!HasBars()) {
    set_->ClearAll();
    return;
  }
  for (uint8_t type : types_) {
    std::vector<RDataRecord_DYWQ_ZB_A> items;
    // The items returned here are dropped; LabelsAt reads the lists that set_ keeps. A type
    // without a list is skipped.
    if (TData_DYWQ_ZB_TX* list = set_->List(type))
      (void)list->GetItems(StockCode(), Period(), false, items, TStockCalculateKLineBase::CustomDays());
  }
}

std::vector<std::string> TStockCalculate_DYWQ_ZNCL::LabelsAt(int bar) const {
  std::vector<std::string> labels;
  const TDayList* bars = DisplayedBars();
  if (bars == nullptr || bar < 0 || bar >= static_cast<int>(bars->size())) return labels;
  const RDataRecord_STK_DAY& d = *(*bars)[static_cast<size_t>(bar)];
  const bool with_code = IndicatorParams().DywqShowFlags[1];  // "ZBXH"
  for (uint8_t type : types_) {
    const TData_DYWQ_ZB_TX* list = set_->List(type);
    int index = 0;
    // index means something only after a successful find, and the null test has to come first. A
    // type adds at most one label to the bar.
    if (list == nullptr || !FindDywqDateTime(list->List(), DayRecordDate(d), d.time, index)) continue;
    labels.push_back(ZnclLabel(type, list->List().Items(index)->SignalValue, with_code));
  }
  return labels;
}

void TStockCalculate_DYWQ_ZNCL::DrawCurves() {
  TStockCalculateKLineBase::DrawCurves();
  // Taken over before the early return, so TextColor() follows the setting even when no label is
  // drawn.
  text_color_ = IndicatorParams().DywqTextColor;
  if (!HasBars() || !IsShowing() || !set_->HasAny()) return;
  Canvas& c = ImageCanvas();
  c.Save();
  c.SetFontName("宋体");
  c.SetFontSize(9);
  c.SetFontBold(true);
  c.SetFontColor(text_color_);
  c.SetBrushStyle(BrushStyle::kClear);
  const int32_t first = std::max(FirstIndex(), 0);
  const int32_t end = std::min(EndIndex(), DisplayedCount());
  for (int32_t b = first; b < end; ++b) {
    const std::vector<std::string> labels = LabelsAt(b);
    if (labels.empty()) continue;
    const RDataRecord_STK_DAY& d = *(*DisplayedBars())[static_cast<size_t>(b)];
    const int cx = BarCenterX(b - FirstIndex());
    int y = ValueToY(d.base.low) + kZnclGap;
    for (const std::string& label : labels) {
      const TSize size = c.TextExtent(label);
      // A label must fit whole, and the first that does not ends the stack. From y 205 with labels
      // 12 px high and the pane's bottom at 230, two are drawn, since the third would end at 241.
      if (y + size.cy > PaneRect().bottom) break;
      c.TextOut(cx - size.cx / 2, y, label);
      y += size.cy;
    }
  }
  c.Restore();
}

void InstallDywqLabelPanes() {
  TSignalSubsystem s;
  // The factories ignore their second argument, because the constructors settle the signal types
  // themselves.
  s.PaneClasses = {
      {"TStockCalculate_HNT",
       [](TPaneHost& c, int) -> std::unique_ptr<TStockCalculate> { return std::make_unique<TStockCalculate_HNT>(c); }},
      {"TStockCalculate_FYSS",
       [](TPaneHost& c, int) -> std::unique_ptr<TStockCalculate> { return std::make_unique<TStockCalculate_FYSS>(c); }},
      {"TStockCalculate_DYWQ_ZNCL",
       [](TPaneHost& c, int) -> std::unique_ptr<TStockCalculate> {
         return std::make_unique<TStockCalculate_DYWQ_ZNCL>(c);
       }},
  };
  InstallSignalSubsystem(std::move(s));
}

}  // namespace qa
