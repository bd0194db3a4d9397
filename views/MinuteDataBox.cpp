/*
 * Shows the values of one minute as alternating label and value lines on a small panel laid over
 * the chart. Pushed data passes through Update and SetHqData into the inherited minute list, and
 * ShowMinute picks the minute that Values looks up there. Two flags put work off: behind_ when a
 * push was not loaded, unpainted_ when the picture was not drawn, and SetVisible settles both. The
 * panel changes hands between panel_owned_ and the window control that shows it.
 */
#include "views/MinuteDataBox.h"

#include "core/StockCode.h"
#include "platform/gfx/Canvas.h"
#include "views/GraphText.h"

namespace qa {

TMinuteDataStockGraph::TMinuteDataStockGraph(TSubjectData* subject1, TSubjectData* subject2)
    : TMinuteHqStockGraph(subject1, subject2), panel_owned_(std::make_unique<TStockGraphPanel>()) {
  panel_ = panel_owned_.get();
  SetRowHeight(20);
  PlaceOn(panel_);
  SetAlign(TAlign::kClient);
  SizePanel();
}

TMinuteDataStockGraph::~TMinuteDataStockGraph() {
  // An empty panel_owned_ means that a window control holds the panel, so it is taken back first.
  // The picture then leaves the panel while the panel still exists, because panel_owned_ is
  // destroyed right after this body.
  if (panel_owned_ == nullptr && panel_->Parent() != nullptr) {
    std::unique_ptr<TControl> back = panel_->Parent()->RemoveControl(panel_);
    panel_owned_.reset(static_cast<TStockGraphPanel*>(back.release()));
  }
  PlaceOn(nullptr);
}

void TMinuteDataStockGraph::SizePanel() {
  // Seven rows of 20 pixels give 14 lines and a height of 290; with the date row it is 330.
  panel_->SetBounds(2, 2, kBoxWidth, RowHeight() * LineCount() + 10);
}

void TMinuteDataStockGraph::SetParentGraph(TBaseStockGraph* parent) {
  box_parent_ = parent;
  TWinControl* host = parent != nullptr ? parent->GetControl() : nullptr;
  if (host == nullptr) {
    if (panel_owned_ == nullptr && panel_->Parent() != nullptr) {
      std::unique_ptr<TControl> back = panel_->Parent()->RemoveControl(panel_);
      panel_owned_.reset(static_cast<TStockGraphPanel*>(back.release()));
    }
    return;
  }
  // Ownership passes to the host only the first time; a panel already on a window just changes its
  // parent.
  if (panel_owned_ != nullptr) {
    host->InsertControl(std::move(panel_owned_));
  } else {
    panel_->SetParent(host);
  }
  SizePanel();
}

bool TMinuteDataStockGraph::CanUpdate() const { return box_parent_ == nullptr || box_parent_->IsShowing(); }

void TMinuteDataStockGraph::Update() {
  TMinuteHqStockGraph::Update();
  // The inherited Update loads nothing when CanUpdate is false, so the missed push is remembered
  // here and CatchUp fetches the store later.
  if (!CanUpdate()) behind_ = true;
}

void TMinuteDataStockGraph::SetHqData(TStockHqData* store) {
  behind_ = false;
  TMinuteHqStockGraph::SetHqData(store);
}

void TMinuteDataStockGraph::CatchUp() {
  if (behind_) SetHqData(FindSubjectStore());
}

void TMinuteDataStockGraph::SetVisible(bool visible) {
  // Catching up while the panel is still hidden only marks the picture as unpainted, so the new
  // data is painted once, by the Redraw below.
  if (visible) CatchUp();
  panel_->SetVisible(visible);
  TMinuteHqStockGraph::SetVisible(visible);
  if (visible && unpainted_) Redraw();
}

bool TMinuteDataStockGraph::GetVisible() const { return panel_->Visible(); }

void TMinuteDataStockGraph::SetDays(int n) {
  TMinuteHqStockGraph::SetDays(n);
  row_count_ = Days() > 1 ? 8 : 7;
  SizePanel();
}

void TMinuteDataStockGraph::Redraw() {
  panel_->SetColor(style_.ImageBackColor);
  // A hidden box keeps its minutes up to date at every push but paints its
  // picture when it is shown.
  if (!panel_->Visible()) {
    unpainted_ = true;
    return;
  }
  unpainted_ = false;
  TMinuteHqStockGraph::Redraw();
}

void TMinuteDataStockGraph::ShowMinute(int32_t date, int32_t time) {
  CatchUp();
  cursor_date_ = date;
  cursor_time_ = time;
  Redraw();
  // The whole box, the panel with its picture, is repainted on the window:
  // the picture's own repaint can come before a repaint of the chart below
  // (the cursor line) on the key that shows the box.
  panel_->Invalidate();
}

std::vector<std::string> TMinuteDataStockGraph::Labels() const {
  const bool index = IsIndexCodeText(Code(), kIndexKindAll);
  std::vector<std::string> out;
  if (row_count_ > 7) out.emplace_back("日期");
  out.emplace_back("时间");
  out.emplace_back(index ? "指数" : "价位");
  out.emplace_back(index ? "不加权" : "均价");
  for (const char* s : {"涨跌", "涨幅", "成交量", "成交额"}) out.emplace_back(s);
  return out;
}

std::vector<std::string> TMinuteDataStockGraph::Values() const {
  // The cursor starts at date 0 and time 0, for which the lookup gives -1, so the box shows labels
  // without values until ShowMinute is called.
  const int i = TimeToIndex(cursor_date_, cursor_time_, true);
  if (i < 0) return {};
  const RMinutePoint& r = minutes_[i];
  const std::string& fmt = minutes_.PriceFormat;
  const int32_t pc = minutes_.PrevClose;
  const int32_t code = minutes_.StockCode;
  std::vector<std::string> out;
  if (row_count_ > 7) out.push_back(FormatMonthDay(r.date));
  out.push_back(FormatHourMinute(r.time));
  // A value that is not available is pushed as an empty text, never left out, since Paint pairs
  // values with labels by position.
  out.push_back(r.price < 0 ? "" : FormatScaledValue(fmt, r.price));
  out.push_back(minutes_.HasAverage && r.average > 0 ? FormatScaledValue(fmt, r.average) : "");
  if (r.price < 0 || pc <= 0) {
    out.emplace_back();
  } else {
    // With a previous close of 10000, a price of 10250 gives a change of 250. A price of 0 gives 0
    // here instead of -10000, and the percentage below stays blank.
    out.push_back(FormatScaledValue(fmt, r.price == 0 ? 0 : static_cast<int64_t>(r.price) - pc));
  }
  out.push_back(r.price <= 0 || pc <= 0 ? "" : FormatPercentOf(pc, static_cast<double>(r.price) - pc));
  out.push_back(r.volume < 0 ? "" : FormatVolumeOfCode(code, true, 0, static_cast<double>(r.volume)));
  out.push_back(r.amount < 0 ? "" : FormatAmountOfCode(code, true, 0, r.amount));
  return out;
}

void TMinuteDataStockGraph::Paint() {
  TStockGraph::Paint();
  Canvas& c = ImageCanvas();
  const int w = Image().Width();
  const int h = Image().Height();
  c.SetBrush(Brush{style_.ImageBackColor, BrushStyle::kSolid});
  c.SetPen(Pen{style_.MinDataGridLineColor, 1, PenStyle::kSolid, PenMode::kCopy});
  c.Rectangle(0, 0, w, h);
  c.SetBrushStyle(BrushStyle::kClear);
  c.SetFontName("宋体");
  c.SetFontSize(12);
  const int rh = RowHeight();
  const std::vector<std::string> labels = Labels();
  for (size_t k = 0; k < labels.size(); ++k) {
    const int y = 5 + static_cast<int>(2 * k) * rh;
    DrawAlignedText(c, TRect{3, y, w - 3, y + rh}, labels[k], kTextAlignLeft, style_.TitleFontColor2);
  }
  const std::vector<std::string> values = Values();
  for (size_t k = 0; k < values.size(); ++k) {
    const int y = 5 + static_cast<int>(2 * k + 1) * rh;
    DrawAlignedText(c, TRect{3, y, w - 3, y + rh}, values[k], kTextAlignRight, style_.ContentFontColor2);
  }
}

}  // namespace qa
