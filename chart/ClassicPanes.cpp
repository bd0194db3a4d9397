/*
 * Computes technical-indicator series from the displayed bars and turns them into lines, dots,
 * candles and text on a stock chart. Control starts in a pane's Calculate, which fills its result
 * array from the bars and IndicatorParams(); range scanning, drawing and data titles then read
 * that array through the virtual ValueAt, so they show nothing until Calculate has run. The
 * array-pane base class does this reading for fifteen of the panes, which mostly supply a line
 * table, a calculation and a title. EXPMA instead plugs its EMA series into the candle pane's
 * hooks. RegisterClassicPanes makes all of them creatable by class name.
 */
#include "chart/ClassicPanes.h"

#include <algorithm>
#include <cmath>

#include "chart/CreateStockCalculate.h"
#include "chart/DrawItemZB.h"
#include "platform/Conventions.h"
#include "platform/gfx/Canvas.h"

namespace qa {

namespace {

// "(a,b,c)" of day counts.
std::string Counts(std::initializer_list<int32_t> days) {
  // The comma goes in front of every number but the first, so {12, 9} gives "(12,9)" and an empty
  // list gives "()".
  std::string s = "(";
  bool first = true;
  for (int32_t d : days) {
    if (!first) s += ",";
    s += std::to_string(d);
    first = false;
  }
  return s + ")";
}

// Gives a result array one slot per displayed bar, so that index i means the same bar in both.
// Without a bar list the array is emptied, which makes ResultCount() 0 and turns off drawing,
// range and titles in the base class.
template <typename Array>
void Size(const TStockCalculate& pane, Array& a) {
  const TDayList* bars = pane.DisplayedBars();
  if (bars == nullptr) {
    a.clear();
    return;
  }
  a.resize(bars->size());
}

}  // namespace

// ---- shared --------------------------------------------------------------------------

TStockCalculateArrayPane::TStockCalculateArrayPane(TPaneHost& chart, int divisor) : TStockCalculate(chart) {
  // The divisor set here and value_text_ are independent settings that have to agree: the panes
  // that pass 1000 also choose one of the Thousandths text forms, and those that pass 1 print the
  // value unscaled.
  SetValueFormat("%.2f");
  SetDivisor(divisor);
}

// This is the checked way to a value; ValueAt indexes the array directly. A bar or line out of
// range yields 0, which a caller can't tell from a real 0.
double TStockCalculateArrayPane::GetLineValue(int bar, int line) {
  if (bar < 0 || static_cast<size_t>(bar) >= ResultCount() || line < 0 ||
      line >= static_cast<int>(lines_.size())) {
    return 0;
  }
  return ValueAt(static_cast<size_t>(bar), line);
}

// The index is not checked, so callers must stay within lines_. WR overrides this because its
// labels depend on the current parameters.
std::string TStockCalculateArrayPane::LineLabel(int line) const { return lines_[static_cast<size_t>(line)].Name; }

// Neither bar nor line is checked here; GetDataTitles does that before calling. With
// kFixed2Thousandths a stored 12340 is written as "12.34", with kFixed2 as "12340.00".
std::string TStockCalculateArrayPane::ValueText(size_t bar, int line) const {
  const double v = ValueAt(bar, line);
  switch (value_text_) {
    case TValueText::kFixed2: return conv::Format("%.2f", {v});
    case TValueText::kFixed2Thousandths: return conv::Format("%.2f", {v / 1000});
    case TValueText::kPrice: return conv::Format(PriceFormat(), {v});
    case TValueText::kPriceThousandths: return conv::Format(PriceFormat(), {v / 1000});
  }
  // Reached only if value_text_ holds something outside the four enumerators.
  return {};
}

void TStockCalculateArrayPane::GetDataTitles(int bar, TDataTitles& titles) {
  // Clearing comes before the checks, so a bar out of range leaves an empty list and not the
  // titles of the previous bar.
  titles.clear();
  const TDayList* bars = DisplayedBars();
  // The bar must exist in both the bar list and the result array, since the date comes from one
  // and the values from the other, and their lengths can differ until Calculate runs again.
  if (bars == nullptr || bar < 0 || bar >= static_cast<int>(bars->size()) ||
      static_cast<size_t>(bar) >= ResultCount()) {
    return;
  }
  const int32_t date = (*bars)[static_cast<size_t>(bar)]->key_date;
  // The eight-digit form pads with leading zeros: 93015 becomes "00093015", while the plain form
  // leaves it as "93015".
  const std::string date_text = date_eight_digits_ ? conv::Format("%.8d", {date}) : std::to_string(date);
  titles.push_back({PadRight(date_text, date_width_), IndicatorParams().DataColor});
  for (int i = 0; i < static_cast<int>(lines_.size()); ++i) {
    // Label and value are padded as one string, so a longer label leaves less blank space after
    // the number. Title 0 is the date, hence line i ends up at title i + 1.
    titles.push_back({PadRight(LineLabel(i) + ValueText(static_cast<size_t>(bar), i), value_width_),
                      lines_[static_cast<size_t>(i)].Color});
  }
}

// Results are required as well as bars, so a pane that has not been calculated draws nothing
// through this check.
bool TStockCalculateArrayPane::CanDraw() const {
  const TDayList* bars = DisplayedBars();
  return bars != nullptr && FirstIndex() < static_cast<int32_t>(bars->size()) && ResultCount() > 0;
}

void TStockCalculateArrayPane::DrawLines() {
  const int32_t first = FirstIndex();
  // The end is exclusive and limited by the results, because they may be fewer than the visible
  // bars. With first 10, EndIndex() 15 and 13 results, end is 13 and the segments are 10-11 and
  // 11-12.
  const int32_t end = std::min<int32_t>(EndIndex(), static_cast<int32_t>(ResultCount()));
  Canvas& c = ImageCanvas();
  const int width = IndicatorParams().LineBold ? 2 : 1;
  c.SetBrushStyle(BrushStyle::kClear);
  for (int line = 0; line < static_cast<int>(lines_.size()); ++line) {
    const TArrayLine& l = lines_[static_cast<size_t>(line)];
    c.SetPen({l.Color, width, PenStyle::kSolid, PenMode::kCopy});
    // A negative first index is raised to 0 for array access only; x positions still subtract the
    // original first. With first at -3, bar 0 is drawn in column 3. Testing b + 1 keeps the
    // segment's far end inside the array.
    for (int32_t b = std::max(first, 0); b + 1 < end; ++b) {
      const double p = ValueAt(static_cast<size_t>(b), line);
      // Only the starting value is tested, so a segment running from a non-zero value down to 0 is
      // still drawn.
      if (l.SkipZero && p == 0) continue;
      c.MoveTo(BarCenterX(b - first), ValueToY(p));
      c.LineTo(BarCenterX(b + 1 - first), ValueToY(ValueAt(static_cast<size_t>(b + 1), line)));
    }
  }
  // Leaves a thin white solid pen behind, so the last line's colour and a bold width don't carry
  // over into later drawing.
  c.SetPen({kColorWhite, 1, PenStyle::kSolid, PenMode::kCopy});
}

void TStockCalculateArrayPane::DrawCurves() {
  if (!CanDraw()) return;
  DrawLines();
}

// Handles one bar of the range scan. WidenRange takes a low and a high end, so a single value is
// passed as both.
void TStockCalculateArrayPane::UpdateRange(int bar) {
  if (bar < 0 || static_cast<size_t>(bar) >= ResultCount()) return;
  // Panes that draw candles need the bar's extremes inside the scale, or the candles would run
  // past it. A low of 0 is left out because it would stretch the scale down to 0 and flatten
  // everything else.
  if (candles_) {
    const TDayList* bars = DisplayedBars();
    if (bars != nullptr && bar < static_cast<int>(bars->size())) {
      const RBaseSection& s = (*bars)[static_cast<size_t>(bar)]->base;
      WidenRange(s.high, s.high);
      if (s.low != 0) WidenRange(s.low, s.low);
    }
  }
  for (int line = 0; line < static_cast<int>(lines_.size()); ++line) {
    const double v = ValueAt(static_cast<size_t>(bar), line);
    // This flag is separate from SkipZero: a line may leave its zeros undrawn and still let them
    // count in the scale.
    if (lines_[static_cast<size_t>(line)].RangeSkipsZero && v == 0) continue;
    WidenRange(v, v);
  }
}

// The value is converted to a pixel row first and dropped if it lands on or beyond the plot's
// border. Level lines never widen the range, so a level shows only when the data already bring it
// into view.
void TStockCalculateArrayPane::DrawLevelLine(double value) {
  const int y = ValueToY(value);
  if (y <= PlotTop() || y >= PlotBottom()) return;
  Canvas& c = ImageCanvas();
  c.SetPen({kLevelLineColor, 1, PenStyle::kDot, PenMode::kCopy});
  c.SetBrushStyle(BrushStyle::kClear);
  c.MoveTo(PlotLeft(), y);
  c.LineTo(PlotRight(), y);
  // Only the style is put back; the colour stays kLevelLineColor, so code that draws next has to
  // set its own.
  c.SetPenStyle(PenStyle::kSolid);
}

// ---- TRIX ----------------------------------------------------------------------------

TStockCalculateTrix::TStockCalculateTrix(TPaneHost& chart) : TStockCalculateArrayPane(chart, 1000) {
  lines_ = {{"TRIX ", 0xFFFFFF}, {"TMA ", 0xFFFF}};
  value_text_ = TValueText::kPriceThousandths;
}

void TStockCalculateTrix::Calculate() {
  // Sizing comes before the null check on purpose: when the bar list is gone, this call empties
  // the old results, and the return then leaves nothing stale to draw. The other panes that call
  // Size rely on the same order.
  Size(*this, data_);
  if (DisplayedBars() == nullptr) return;
  CalculateTRIX(*DisplayedBars(), IndicatorParams().TrixDays, IndicatorParams().TrixAverageDays, data_);
}

std::string TStockCalculateTrix::GetTitle() {
  // Day counts are read at the time of the call, while data_ reflects those used in the last
  // Calculate; after a parameter change the two agree only once Calculate has run again.
  return NameTitle("ＴＲＩＸ" + Counts({IndicatorParams().TrixDays, IndicatorParams().TrixAverageDays}));
}

double TStockCalculateTrix::ValueAt(size_t bar, int line) const {
  // Any line other than 0 gives the average. That is enough because the base class passes only
  // indexes within lines_, which has two entries.
  return line == 0 ? data_[bar].Trix : data_[bar].TrixAverage;
}

// ---- EMV -----------------------------------------------------------------------------

TStockCalculateEMV::TStockCalculateEMV(TPaneHost& chart) : TStockCalculateArrayPane(chart, 1) {
  // The remaining settings keep their defaults: "%.2f" text, titles 14 wide, and zeros both drawn
  // and counted in the range.
  lines_ = {{"EMV ", 0xFFFFFF}, {"MA ", 0xFFFF}};
}

void TStockCalculateEMV::Calculate() {
  Size(*this, data_);
  if (DisplayedBars() == nullptr) return;
  CalculateEMV(*DisplayedBars(), IndicatorParams().EmvDays, IndicatorParams().EmvAverageDays, data_);
}

std::string TStockCalculateEMV::GetTitle() {
  return NameTitle("ＥＭＶ曲线" + Counts({IndicatorParams().EmvDays, IndicatorParams().EmvAverageDays}));
}

void TStockCalculateEMV::DrawGrid() {
  // The base grid goes first so that the zero line lies on top of it.
  TStockCalculateArrayPane::DrawGrid();
  DrawLevelLine(0);
}

double TStockCalculateEMV::ValueAt(size_t bar, int line) const {
  return line == 0 ? data_[bar].Emv : data_[bar].EmvAverage;
}

// ---- CCI -----------------------------------------------------------------------------

TStockCalculateCCI::TStockCalculateCCI(TPaneHost& chart) : TStockCalculateArrayPane(chart, 1) {
  lines_ = {{"CCI ", 0xFFFFFF}};
}

void TStockCalculateCCI::Calculate() {
  Size(*this, data_);
  if (DisplayedBars() == nullptr) return;
  CalculateCCI(*DisplayedBars(), IndicatorParams().CciDays, data_);
}

std::string TStockCalculateCCI::GetTitle() { return NameTitle("ＣＣＩ曲线" + Counts({IndicatorParams().CciDays})); }

void TStockCalculateCCI::DrawGrid() {
  TStockCalculateArrayPane::DrawGrid();
  // Each level is tested separately in DrawLevelLine. If the scale covers -80 to 150, the lines at
  // 0 and 100 appear and the one at -100 is dropped.
  for (double v : {0.0, 100.0, -100.0}) DrawLevelLine(v);
}

// The array holds plain numbers for the pane's single line, so the line number is not needed.
double TStockCalculateCCI::ValueAt(size_t bar, int) const { return data_[bar]; }

// ---- DMA -----------------------------------------------------------------------------

TStockCalculateDma::TStockCalculateDma(TPaneHost& chart) : TStockCalculateArrayPane(chart, 1000) {
  lines_ = {{"DMA ", 0xFFFF}, {"AMA ", 0xFF}};
  value_text_ = TValueText::kPriceThousandths;
}

void TStockCalculateDma::Calculate() {
  Size(*this, data_);
  if (DisplayedBars() == nullptr) return;
  const RDataRecord_ZBCS& p = IndicatorParams();
  // Three integers in a row: short, long, average. Swapping them would still compile, so keep this
  // order in step with CalculateDMA and with the title below.
  CalculateDMA(*DisplayedBars(), p.DmaShortDays, p.DmaLongDays, p.DmaAverageDays, data_);
}

std::string TStockCalculateDma::GetTitle() {
  const RDataRecord_ZBCS& p = IndicatorParams();
  return NameTitle("ＤＭＡ曲线" + Counts({p.DmaShortDays, p.DmaLongDays, p.DmaAverageDays}));
}

double TStockCalculateDma::ValueAt(size_t bar, int line) const {
  return line == 0 ? data_[bar].Dma : data_[bar].Ama;
}

// ---- ROC -----------------------------------------------------------------------------

TStockCalculateROC::TStockCalculateROC(TPaneHost& chart) : TStockCalculateArrayPane(chart, 1) {
  lines_ = {{"ROC ", 0xFFFFFF}, {"ROCMA ", 0xFFFF}};
  // With divisor 1 the value is not scaled; it only borrows the number of decimals from the
  // stock's price format.
  value_text_ = TValueText::kPrice;
}

void TStockCalculateROC::Calculate() {
  Size(*this, data_);
  if (DisplayedBars() == nullptr) return;
  CalculateROC(*DisplayedBars(), IndicatorParams().RocDays, IndicatorParams().RocAverageDays, data_);
}

std::string TStockCalculateROC::GetTitle() {
  return NameTitle("ＲＯＣ曲线" + Counts({IndicatorParams().RocDays, IndicatorParams().RocAverageDays}));
}

void TStockCalculateROC::DrawGrid() {
  TStockCalculateArrayPane::DrawGrid();
  DrawLevelLine(0);
}

double TStockCalculateROC::ValueAt(size_t bar, int line) const {
  return line == 0 ? data_[bar].Roc : data_[bar].RocAverage;
}

// ---- SAR -----------------------------------------------------------------------------

TStockCalculateSAR::TStockCalculateSAR(TPaneHost& chart) : TStockCalculateArrayPane(chart, 1000) {
  // The warm-up bars have no SAR (direction 0, value 0): they neither draw a
  // dot nor pull the range down to 0.
  lines_ = {{"SAR ", 0xFFFFFF, true, true}};
  value_text_ = TValueText::kPriceThousandths;
  // Makes UpdateRange include each bar's high and low, which is needed because DrawCurves puts
  // candles under the dots.
  candles_ = true;
  // The lookup can give null, in which case the marks are simply left as they are.
  if (TPaneDrawItems* items = DrawItemsOf(*this)) items->ExRightsMarks.SetVisible(true);
}

void TStockCalculateSAR::Calculate() {
  Size(*this, data_);
  if (DisplayedBars() == nullptr) return;
  CalculateSAR(*DisplayedBars(), data_, kSarStartBars);
}

// The 4 in this title is fixed text, not built from kSarStartBars, so changing that constant means
// changing this string too.
std::string TStockCalculateSAR::GetTitle() { return FullTitle(" ＳＡＲ曲线（4） "); }

void TStockCalculateSAR::DrawCurves() {
  if (!CanDraw()) return;
  // Candles first, so the dots are painted over them and stay visible.
  DrawCandles();
  const int32_t first = FirstIndex();
  const int32_t end = std::min<int32_t>(EndIndex(), static_cast<int32_t>(data_.size()));
  const RDataRecord_ZBCS& p = IndicatorParams();
  Canvas& c = ImageCanvas();
  c.SetPenWidth(1);
  c.SetPenStyle(PenStyle::kSolid);
  for (int32_t b = std::max(first, 0); b < end; ++b) {
    const TSARRecord& r = data_[static_cast<size_t>(b)];
    // The direction decides whether a dot exists, not the value; for the rest its sign picks the
    // rising or the falling candle colour.
    if (r.Direction == 0) continue;
    const TColor color = r.Direction > 0 ? p.UpKline : p.DownKline;
    c.SetPenColor(color);
    c.SetBrushColor(color);
    const int x = BarCenterX(b - first);
    const int y = ValueToY(r.Sar);
    // The extra 1 on the right and bottom makes room for the centre pixel: with radius 3 and x at
    // 100 the box runs from 97 to 104, three pixels on each side of the centre.
    c.Ellipse({x - kSarDotRadius, y - kSarDotRadius, x + kSarDotRadius + 1, y + kSarDotRadius + 1});
  }
}

double TStockCalculateSAR::ValueAt(size_t bar, int) const {
  // Turns a bar without direction into a plain 0 whatever its Sar field holds, which is what the
  // zero-skipping flags of the line test for.
  return data_[bar].Direction == 0 ? 0 : data_[bar].Sar;
}

// ---- DMI -----------------------------------------------------------------------------

TStockCalculateDmi::TStockCalculateDmi(TPaneHost& chart) : TStockCalculateArrayPane(chart, 1) {
  lines_ = {{"+DMI ", 0xFFFFFF}, {"-DMI ", 0xFF00FF}, {"ADX ", 0xFFFF}, {"ADXR ", 0xFF}};
  value_text_ = TValueText::kPrice;
  // Two characters wider than the default of 10, which moves the first value further from the
  // date.
  date_width_ = 12;
}

void TStockCalculateDmi::Calculate() {
  Size(*this, data_);
  if (DisplayedBars() == nullptr) return;
  CalculateDMI(*DisplayedBars(), IndicatorParams().DmiDays, IndicatorParams().DmiAverageDays, data_);
}

std::string TStockCalculateDmi::GetTitle() {
  return NameTitle("ＤＭＩ曲线" + Counts({IndicatorParams().DmiDays, IndicatorParams().DmiAverageDays}));
}

double TStockCalculateDmi::ValueAt(size_t bar, int line) const {
  const TDMIRecord& r = data_[bar];
  switch (line) {
    case 0: return r.Pdi;
    case 1: return r.Mdi;
    case 2: return r.Adx;
    default: return r.Adxr;
  }
}

// ---- VR ------------------------------------------------------------------------------

TStockCalculateVR::TStockCalculateVR(TPaneHost& chart) : TStockCalculateArrayPane(chart, 1) {
  // The average skips zeros when drawing but not in the range: its last two flags are true and
  // false, so a 0 starts no segment yet still pulls the scale to include 0.
  lines_ = {{" VR  ", 0xFFFFFF}, {" MA  ", 0xFFFF, true, false}};
  value_width_ = 16;
  date_eight_digits_ = true;
}

void TStockCalculateVR::Calculate() {
  Size(*this, data_);
  if (DisplayedBars() == nullptr) return;
  CalculateVR(*DisplayedBars(), IndicatorParams().VrDays, IndicatorParams().VrAverageDays, data_);
}

std::string TStockCalculateVR::GetTitle() {
  return NameTitle("ＶＲ曲线" + Counts({IndicatorParams().VrDays, IndicatorParams().VrAverageDays}));
}

double TStockCalculateVR::ValueAt(size_t bar, int line) const {
  return line == 0 ? data_[bar].Vr : data_[bar].VrAverage;
}

// ---- CR ------------------------------------------------------------------------------

TStockCalculateCR::TStockCalculateCR(TPaneHost& chart) : TStockCalculateArrayPane(chart, 1) {
  // The four averages ignore zeros both in drawing and in the range; the CR line itself does
  // neither, so a real 0 there is shown.
  lines_ = {{" CR ", 0xFFFFFF},
            {" MA1 ", 0xFFFF, true, true},
            {" MA2 ", 0xFF, true, true},
            {" MA3 ", 0xFF00, true, true},
            {" MA4 ", 0xFF0000, true, true}};
  value_width_ = 12;
  date_eight_digits_ = true;
}

void TStockCalculateCR::Calculate() {
  Size(*this, data_);
  if (DisplayedBars() == nullptr) return;
  CalculateCR(*DisplayedBars(), IndicatorParams().CrDays, data_);
}

std::string TStockCalculateCR::GetTitle() {
  // A reference to an array of exactly five, so changing the size of CrDays stops the build here
  // instead of printing a wrong set. All five are printed even when some are 0, as in
  // "(10,20,0,0,0)".
  const int32_t(&d)[5] = IndicatorParams().CrDays;
  return NameTitle("ＣＲ曲线" + Counts({d[0], d[1], d[2], d[3], d[4]}));
}

double TStockCalculateCR::ValueAt(size_t bar, int line) const {
  const TCRRecord& r = data_[bar];
  switch (line) {
    case 0: return r.Cr;
    case 1: return r.CrAverage1;
    case 2: return r.CrAverage2;
    case 3: return r.CrAverage3;
    default: return r.CrAverage4;
  }
}

// ---- ASI -----------------------------------------------------------------------------

TStockCalculateASI::TStockCalculateASI(TPaneHost& chart) : TStockCalculateArrayPane(chart, 1000) {
  lines_ = {{" ASI  ", 0xFFFFFF, true, true}};
  // Values are divided by 1000 and always get two decimals, independent of the stock's price
  // format: 2500 reads "2.50".
  value_text_ = TValueText::kFixed2Thousandths;
  value_width_ = 16;
  date_eight_digits_ = true;
}

void TStockCalculateASI::Calculate() {
  Size(*this, data_);
  if (DisplayedBars() == nullptr) return;
  // The calculation takes no day count, which is why the title carries none.
  CalculateASI(*DisplayedBars(), data_);
}

std::string TStockCalculateASI::GetTitle() { return NameTitle("ＡＳＩ"); }

double TStockCalculateASI::ValueAt(size_t bar, int) const { return data_[bar]; }

// ---- BIAS ----------------------------------------------------------------------------

TStockCalculateBIAS::TStockCalculateBIAS(TPaneHost& chart) : TStockCalculateArrayPane(chart, 1) {
  // Numbered by line, whatever the day counts are.
  lines_ = {{"BIAS1 ", 0xFFFFFF}, {"BIAS2 ", 0xFFFF}, {"BIAS3 ", 0xFF}};
  value_text_ = TValueText::kPrice;
}

void TStockCalculateBIAS::Calculate() {
  Size(*this, data_);
  if (DisplayedBars() == nullptr) return;
  CalculateBIAS(*DisplayedBars(), IndicatorParams().BiasDays, data_);
}

std::string TStockCalculateBIAS::GetTitle() {
  // As in CR, the fixed array size ties the title to three day counts. They must stay in the order
  // of Bias1 to Bias3, since the labels show only the line number.
  const int32_t(&d)[3] = IndicatorParams().BiasDays;
  return NameTitle("ＢＩＡＳ曲线" + Counts({d[0], d[1], d[2]}));
}

double TStockCalculateBIAS::ValueAt(size_t bar, int line) const {
  const TBIASRecord& r = data_[bar];
  return line == 0 ? r.Bias1 : line == 1 ? r.Bias2 : r.Bias3;
}

// ---- WVAD ----------------------------------------------------------------------------

TStockCalculateWvad::TStockCalculateWvad(TPaneHost& chart) : TStockCalculateArrayPane(chart, 1000) {
  // The main line uses 0xFF here, unlike the 0xFFFFFF that most panes give their first line; its
  // average keeps the usual 0xFFFF.
  lines_ = {{"WVAD ", 0xFF}, {"MA ", 0xFFFF}};
  value_text_ = TValueText::kPriceThousandths;
}

void TStockCalculateWvad::Calculate() {
  Size(*this, data_);
  if (DisplayedBars() == nullptr) return;
  CalculateWVAD(*DisplayedBars(), IndicatorParams().WvadDays, IndicatorParams().WvadAverageDays, data_);
}

std::string TStockCalculateWvad::GetTitle() {
  return NameTitle("ＷＶＡＤ曲线" + Counts({IndicatorParams().WvadDays, IndicatorParams().WvadAverageDays}));
}

double TStockCalculateWvad::ValueAt(size_t bar, int line) const {
  return line == 0 ? data_[bar].Wvad : data_[bar].WvadAverage;
}

// ---- MIKE ----------------------------------------------------------------------------

TStockCalculateMIKE::TStockCalculateMIKE(TPaneHost& chart) : TStockCalculateArrayPane(chart, 1000) {
  // Six entries matched by position with the cases of ValueAt: the three R values come first, then
  // the three S values.
  lines_ = {{" WR ", 0xFFFF}, {" MR ", 0xFF00FF}, {" SR ", 0xFF00},
            {" WS ", 0xFFFFFF}, {" MS ", 0xFF0000}, {" SS ", 0xFF}};
  value_text_ = TValueText::kPriceThousandths;
  value_width_ = 10;
  date_eight_digits_ = true;
  candles_ = true;
  if (TPaneDrawItems* items = DrawItemsOf(*this)) items->ExRightsMarks.SetVisible(true);
}

void TStockCalculateMIKE::Calculate() {
  // The array is emptied, not sized to the bars, because a day count of 0 or less must leave it
  // empty: drawing and titles use that emptiness as the sign that there are no lines.
  data_.clear();
  const int32_t days = IndicatorParams().MikeDays;
  if (DisplayedBars() == nullptr || days <= 0) return;
  CalculateMIKE(*DisplayedBars(), days, data_);
}

std::string TStockCalculateMIKE::GetTitle() {
  return FullTitle(conv::Format(" ＭＩＫＥ曲线(%d)", {IndicatorParams().MikeDays}));
}

void TStockCalculateMIKE::GetDataTitles(int bar, TDataTitles& titles) {
  titles.clear();
  if (data_.empty()) return;
  TStockCalculateArrayPane::GetDataTitles(bar, titles);
}

void TStockCalculateMIKE::DrawCurves() {
  const TDayList* bars = DisplayedBars();
  // CanDraw is not used here because it also demands results. This pane shows its candles even
  // when the lines could not be computed.
  if (bars == nullptr || FirstIndex() >= static_cast<int32_t>(bars->size())) return;
  DrawCandles();
  if (!data_.empty()) DrawLines();
}

double TStockCalculateMIKE::ValueAt(size_t bar, int line) const {
  const TMIKERecord& r = data_[bar];
  switch (line) {
    case 0: return r.Wr;
    case 1: return r.Mr;
    case 2: return r.Sr;
    case 3: return r.Ws;
    case 4: return r.Ms;
    default: return r.Ss;
  }
}

// ---- BRAR ----------------------------------------------------------------------------

TStockCalculateBRAR::TStockCalculateBRAR(TPaneHost& chart) : TStockCalculateArrayPane(chart, 1) {
  lines_ = {{" BR  ", 0xFFFFFF}, {" AR  ", 0xFFFF}};
  value_width_ = 16;
  date_eight_digits_ = true;
}

void TStockCalculateBRAR::Calculate() {
  Size(*this, data_);
  if (DisplayedBars() == nullptr) return;
  // One day count serves both series, so the title shows a single number.
  CalculateBRAR(*DisplayedBars(), IndicatorParams().BrarDays, data_);
}

std::string TStockCalculateBRAR::GetTitle() { return NameTitle("ＢＲＡＲ曲线" + Counts({IndicatorParams().BrarDays})); }

double TStockCalculateBRAR::ValueAt(size_t bar, int line) const {
  return line == 0 ? data_[bar].Br : data_[bar].Ar;
}

// ---- WR ------------------------------------------------------------------------------

TStockCalculateWR::TStockCalculateWR(TPaneHost& chart) : TStockCalculateArrayPane(chart, 1) {
  lines_ = {{"", 0xFFFFFF}, {"", 0xFFFF}};  // labels carry the day counts
  value_width_ = 16;
  date_eight_digits_ = true;
}

void TStockCalculateWR::Calculate() {
  // Both arrays are sized together because ResultCount reports only the first; ValueAt reads the
  // second with the same bound, so their lengths must stay equal.
  Size(*this, first_);
  Size(*this, second_);
  if (DisplayedBars() == nullptr) return;
  CalculateWR(*DisplayedBars(), IndicatorParams().WrDays, first_);
  CalculateWR(*DisplayedBars(), IndicatorParams().WrDays2, second_);
}

std::string TStockCalculateWR::GetTitle() {
  return NameTitle(conv::Format("ＷＲ曲线(%d,%d) ", {IndicatorParams().WrDays, IndicatorParams().WrDays2}));
}

void TStockCalculateWR::ScanRange() {
  // The base scan has to finish first, since the margin is added to its result. A scan of 20 to 80
  // becomes 19 to 81, and a flat series at 50 becomes 49 to 51, so the scale keeps some height.
  TStockCalculateArrayPane::ScanRange();
  if (MaxValue() < MinValue()) return;  // nothing scanned
  SetMaxValue(MaxValue() + 1);
  SetMinValue(MinValue() - 1);
}

double TStockCalculateWR::ValueAt(size_t bar, int line) const { return line == 0 ? first_[bar] : second_[bar]; }

std::string TStockCalculateWR::LineLabel(int line) const {
  return conv::Format(" WR%d  ", {line == 0 ? IndicatorParams().WrDays : IndicatorParams().WrDays2});
}

// ---- EXPMA ---------------------------------------------------------------------------

TStockCalculateEXPMA::TStockCalculateEXPMA(TPaneHost& chart) : TStockCalculateKLineBase(chart) {
  // The strip settings exist only if the pane has its draw items. The layout is invalidated
  // afterwards because the strip height may have changed.
  if (TPaneDrawItems* items = Items()) {
    items->LineTitleStrip.Prefix = "EMA";
    items->LineTitleStrip.StripHeight = 13;
    items->LineTitleStrip.Rows = 1;
  }
  InvalidateLayout();
}

void TStockCalculateEXPMA::Calculate() {
  const TDayList* bars = DisplayedBars();
  // All series are cleared before the null check, so losing the bar list also removes the old
  // lines.
  for (TDoubleArray& e : ema_) e.clear();
  if (bars == nullptr) return;
  TDoubleArray close(bars->size());
  // The closes are copied into a plain series because CalculateEMA works on numbers, not on bars;
  // the one copy serves all lines.
  for (size_t i = 0; i < bars->size(); ++i) close[i] = (*bars)[i]->base.close;
  const TLineSet<20>& lines = IndicatorParams().ExpmaLines;
  for (int i = 0; i < kLines; ++i) {
    if (lines.Days[i] > 0) {
      CalculateEMA(close, lines.Days[i], ema_[i]);
    } else {
      // A line that is switched off gets zeros at full length, so every series has one entry per
      // bar whichever lines are in use.
      ema_[i].assign(bars->size(), 0.0);
    }
  }
}

std::string TStockCalculateEXPMA::GetTitle() { return FullTitle(" ＥＸＰＭＡ "); }

void TStockCalculateEXPMA::GetLineTitles(int bar, TDataTitles& titles) {
  titles.clear();
  const TLineSet<20>& lines = IndicatorParams().ExpmaLines;
  for (int i = 0; i < kLines; ++i) {
    if (lines.Days[i] == 0) continue;
    // Prices are held in thousandths here: 12340 is shown as 12.34 with a two-decimal price
    // format.
    const std::string value = conv::Format(PriceFormat(), {GetLineValue(bar, i) / 1000});
    // Skipped lines leave no gap, so a title's position is not its line number: with day counts 5,
    // 0 and 20, the title for 20 is the second one.
    titles.push_back({PadRight("EMA" + std::to_string(lines.Days[i]) + " " + value, 18), lines.Colors[i]});
  }
}

std::string TStockCalculateEXPMA::GetLineCaption(int line) {
  // A line number outside the five gives the bare prefix and so avoids reading past Days.
  if (line < 0 || line >= kLines) return "EMA";
  return "EMA" + std::to_string(IndicatorParams().ExpmaLines.Days[line]);
}

double TStockCalculateEXPMA::GetLineValue(int bar, int line) {
  if (line < 0 || line >= kLines) return 0;
  const TDoubleArray& e = ema_[line];
  // Also covers the time before the first Calculate, when the series are empty and every bar gives
  // 0.
  return bar >= 0 && static_cast<size_t>(bar) < e.size() ? e[static_cast<size_t>(bar)] : 0;
}

void TStockCalculateEXPMA::UpdateRange(int bar) {
  const TDayList* bars = DisplayedBars();
  if (bars == nullptr || bar < 0 || bar >= static_cast<int>(bars->size())) return;
  const RBaseSection& s = (*bars)[static_cast<size_t>(bar)]->base;
  WidenRange(s.high, s.high);
  if (s.low != 0) WidenRange(s.low, s.low);
  const TLineSet<20>& lines = IndicatorParams().ExpmaLines;
  for (int i = 0; i < kLines; ++i) {
    // Lines that are switched off hold only zeros, and counting those would drag the scale down to
    // 0.
    if (lines.Days[i] <= 0) continue;
    const double v = GetLineValue(bar, i);
    WidenRange(v, v);
  }
}

void TStockCalculateEXPMA::DrawMALines() {
  const TLineSet<20>& lines = IndicatorParams().ExpmaLines;
  for (int i = 0; i < kLines; ++i) {
    // Uses the same test as UpdateRange, so the lines drawn are exactly the ones the scale was
    // made to fit.
    if (lines.Days[i] > 0) DrawLineSeries(i, lines.Colors[i], false, 1);
  }
}

// ---- registration --------------------------------------------------------------------

namespace {
// The pane type is fixed at compile time and the lambda captures nothing, so it stays valid after
// this call returns. Its second argument is not used by these panes.
template <typename Pane>
void Register(std::string_view name) {
  RegisterPaneClass(name, [](TPaneHost& chart, int) { return std::make_unique<Pane>(chart); });
}
}  // namespace

// The strings are the keys under which the factory knows the classes, so renaming a class here
// must not change its string unless the code that asks for it changes too. A new pane needs its
// own entry to be creatable by name.
void RegisterClassicPanes() {
  Register<TStockCalculateTrix>("TStockCalculateTrix");
  Register<TStockCalculateDma>("TStockCalculateDma");
  Register<TStockCalculateEXPMA>("TStockCalculateEXPMA");
  Register<TStockCalculateEMV>("TStockCalculateEMV");
  Register<TStockCalculateCCI>("TStockCalculateCCI");
  Register<TStockCalculateROC>("TStockCalculateROC");
  Register<TStockCalculateSAR>("TStockCalculateSAR");
  Register<TStockCalculateDmi>("TStockCalculateDmi");
  Register<TStockCalculateVR>("TStockCalculateVR");
  Register<TStockCalculateCR>("TStockCalculateCR");
  Register<TStockCalculateASI>("TStockCalculateASI");
  Register<TStockCalculateBIAS>("TStockCalculateBIAS");
  Register<TStockCalculateWvad>("TStockCalculateWvad");
  Register<TStockCalculateMIKE>("TStockCalculateMIKE");
  Register<TStockCalculateBRAR>("TStockCalculateBRAR");
  Register<TStockCalculateWR>("TStockCalculateWR");
}

}  // namespace qa
