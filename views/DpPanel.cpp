/*
 * Draws index quotes as lines of coloured text side by side and repaints a line only when its
 * picture would differ. For each line the data goes from the real-time store into a small source
 * record and from there into coloured parts; FitDpLine then picks the font size and positions
 * before the text is drawn. Paint remembers the source, the parts and the image size, and Update
 * compares against them when a store notifies. TDpPanel owns the lines and the strip that holds
 * them, shares out the width and passes a double-click on with the line's code.
 */
#include "views/DpPanel.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "chart/IndicatorParams.h"
#include "core/StockCode.h"
#include "platform/Conventions.h"
#include "platform/Text.h"
#include "platform/gfx/Image.h"
#include "quote/QuoteStores.h"
#include "quote/RankingStores.h"
#include "quote/RealTimeData.h"
#include "views/GraphText.h"

namespace qa {
namespace {

constexpr int kDpFirstX = 3;
constexpr size_t kDpNameBytes = 4;

std::string DpPriceText(int32_t thousandths) { return FormatFloatWith("%.2f", thousandths / 1000.0); }

}  // namespace

std::string LeadingGbkBytes(std::string_view utf8, size_t bytes) {
  const std::string gbk = Utf8ToGbk(utf8);
  return GbkToUtf8(CutGbk(gbk, bytes));
}

// ---- TStockGraph_ZSHQ ---------------------------------------------------------------------------

TStockGraph_ZSHQ::TStockGraph_ZSHQ() : TStockGraph(&GetRealTimeData(), &GetStockUpDownCount()) {
  SetRowHeight(kDpPanelHeight);
  Image().SetOnDblClick([this](TControl&) {
    if (on_double_click_) on_double_click_(*this);
  });
}

TStockGraph_ZSHQ::RDpSource TStockGraph_ZSHQ::Source() const {
  RDpSource source;
  RRealTimeRecord r;
  if (Code().empty() || !GetRealTimeData().GetRecordByText(Code(), r)) return source;
  source.quoted = true;
  source.code = r.code;
  // Raw GBK bytes; r.name must not be longer than the eight bytes of source.name.
  std::memcpy(source.name.data(), r.name, sizeof(r.name));
  source.prev_close = r.prev_close;
  source.last = r.last;
  source.amount = r.amount;
  // The colour is part of the source, so a quote that keeps its figures but changes colour still
  // counts as different in Update.
  source.color = GetUpDownColor(Style(), r.last, r.prev_close);
  return source;
}

std::vector<RDpTextPart> TStockGraph_ZSHQ::PartsOf(const RDpSource& s) {
  std::vector<RDpTextPart> parts;
  if (!s.quoted) return parts;
  // A name that fills all eight bytes has no terminating zero, hence the bounded length.
  const size_t name_len = strnlen(s.name.data(), s.name.size());
  const std::string name = GbkToUtf8(CutGbk(std::string_view(s.name.data(), name_len), kDpNameBytes));
  parts.push_back({name, kDpNameColor});
  parts.push_back({DpPriceText(s.last), s.color});
  // The difference is taken in thousandths before formatting: last 2987650 against a previous
  // close of 3000000 gives -12350, shown as -12.35.
  parts.push_back({DpPriceText(s.last - s.prev_close), s.color});
  parts.push_back({FormatChangePercent(s.prev_close, s.last), s.color});
  parts.push_back({FormatAmountOfCode(s.code, true, 0, static_cast<double>(s.amount)), kColorYellow});
  return parts;
}

std::vector<RDpTextPart> TStockGraph_ZSHQ::Parts() const { return PartsOf(Source()); }

RDpLineFit FitDpLine(Canvas& c, const std::vector<RDpTextPart>& parts, int width) {
  RDpLineFit fit;
  // Lays the parts out at one size and gap (gap < 0: a blank); true when
  // they all fit.
  auto place = [&](int size, int gap) {
    c.SetFontSize(size);
    const int blank = gap < 0 ? c.TextWidth(" ") : gap;
    fit.font_size = size;
    fit.left.clear();
    fit.shown = 0;
    fit.right = kDpFirstX;
    int x = kDpFirstX;
    for (const RDpTextPart& part : parts) {
      const int w = c.TextWidth(part.text);
      // With width 256 a part may end at 253 at most. The first part that would pass this limit
      // ends the attempt, and fit keeps the parts placed before it.
      if (x + w > width - kDpFirstX) return false;  // as much room on the right as on the left
      fit.left.push_back(x);
      fit.right = x + w;
      ++fit.shown;
      x += w + blank;
    }
    return true;
  };
  for (int size = kDpFontSize; size > kDpSmallestFontSize; --size) {
    if (place(size, -1)) return fit;
  }
  // The smallest size: whole parts with a blank between them; the parts
  // that do not fit are left out (run together they could not be read).
  (void)place(kDpSmallestFontSize, -1);
  return fit;
}

void TStockGraph_ZSHQ::Update() {
  TObserver::Update();
  if (!IsShowing()) return;
  if (painted_ && Image().Width() == painted_width_ && Image().Height() == painted_height_) {
    // A push that changed other stocks leaves the line as painted; else the
    // picture shows it already when the texts came out the same.
    const TRealTimeData& store = GetRealTimeData();
    // The list of written codes is consulted only when the store did not change as a whole; after
    // a full change the line goes straight to the comparison of sources.
    if (!store.ChangedAll()) {
      const int32_t code = conv::StrToIntDef(Code(), -1);
      const std::vector<int32_t>& written = store.ChangedRecordCodes();
      if (std::find(written.begin(), written.end(), code) == written.end()) return;
    }
    const RDpSource source = Source();
    if (source == painted_source_) return;
    // Figures can move below the shown precision: 3000001 and 3000004 both read 3000.00. Storing
    // the new source lets the next identical notification stop at the cheaper source comparison.
    if (PartsOf(source) == painted_parts_) {
      painted_source_ = source;  // new figures that show as before
      return;
    }
  }
  Redraw();
}

void TStockGraph_ZSHQ::Paint() {
  TStockGraph::Paint();
  last_fit_ = {};
  // Recorded before the early return for empty parts, so a line painted blank is remembered too
  // and is not repainted while it still has no record.
  painted_source_ = Source();
  painted_parts_ = PartsOf(painted_source_);
  painted_width_ = Image().Width();
  painted_height_ = Image().Height();
  painted_ = true;
  const std::vector<RDpTextPart>& parts = painted_parts_;
  if (parts.empty()) return;
  Canvas& c = ImageCanvas();
  Font f = c.GetFont();
  f.name = "宋体";
  c.SetFont(f);
  last_fit_ = FitDpLine(c, parts, Image().Width());
  // Measuring changed the font size on the canvas but not in this copy, so the chosen size is set
  // here before the copy is applied with each part's colour.
  f.SetSize(last_fit_.font_size);
  c.SetBrushStyle(BrushStyle::kClear);
  for (size_t i = 0; i < last_fit_.shown; ++i) {
    f.color = parts[i].color;
    c.SetFont(f);
    const int y = (kDpPanelHeight - c.TextHeight(parts[i].text)) / 2;
    c.TextOut(last_fit_.left[i], y, parts[i].text);
  }
}

// ---- TDpPanel -----------------------------------------------------------------------------------

TDpPanel::TDpPanel() : strip_(std::make_unique<TCompositeStockGraph>()) {
  strip_->SetAlign(TAlign::kBottom);
  strip_->SetHeight(kDpPanelHeight);
  for (const char* code : kCodes) {
    auto line = std::make_unique<TStockGraph_ZSHQ>();
    line->SetHeight(kDpPanelHeight);
    // The strip gets a plain pointer; lines_ keeps the ownership.
    strip_->AddGraph(line.get());
    line->SetCode(code);
    line->SetOnDoubleClick([this](TStockGraph_ZSHQ& sender) {
      if (on_select_index_) on_select_index_(*this, sender.Code());
    });
    lines_.push_back(std::move(line));
  }
  strip_->SetOnResize([this](TCompositeStockGraph&) { Layout(); });
}

TDpPanel::~TDpPanel() {
  // The resize handler goes first, so nothing that happens to the strip during teardown can call
  // Layout on this object. The lines are then destroyed while the strip that refers to them still
  // exists.
  strip_->SetOnResize(nullptr);
  lines_.clear();
  strip_->PlaceOn(nullptr);
}

void TDpPanel::AttachTo(TWinControl* window) {
  strip_->PlaceOn(window);
  if (window != nullptr) {
    strip_->SetAlign(TAlign::kBottom);
    strip_->SetHeight(kDpPanelHeight);
  }
  Layout();
}

void TDpPanel::Layout() {
  const int n = LineCount();
  if (n == 0) return;
  const int w = strip_->GetWidth();
  const int each = w / n;
  for (int i = 0; i < n; ++i) {
    TStockGraph_ZSHQ& line = Line(i);
    line.SetLeft(each * i);
    line.SetTop(0);
    // The last line takes the remainder so that no gap is left at the right: a width of 1023 gives
    // three lines of 255 and a last one of 258.
    line.SetWidth(i == n - 1 ? w - each * (n - 1) : each);
    line.SetHeight(kDpPanelHeight);
  }
}

void TDpPanel::ApplyStyle() { strip_->SetStyleAll(GlobalIndicatorParams()); }

void TDpPanel::Repaint() { strip_->Redraw(); }

}  // namespace qa
