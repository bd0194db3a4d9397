/*
 * Paints the statistics of one signal for a stock into a bitmap: a grid of rise and fall bars,
 * star ratings and a confidence bar, with hints under the mouse. The graph takes signal, stock
 * code and colours and hands them to its image. The image copies the matching record, flattens it
 * into rows, columns and cells, and on each paint derives every rectangle anew from its current
 * size. Painting also records the hint rectangles that mouse moves search, so hints belong to the
 * last painted picture. The flattened cells point into the copied record, so both must change
 * together.
 */
#include "views/HighLowGraph.h"

#include <algorithm>
#include <utility>

#include "core/Stock.h"
#include "core/StockManager.h"
#include "platform/Conventions.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Image.h"
#include "quote/FrmImage.h"
#include "quote/HintCommand.h"
#include "quote/PersonalData.h"
#include "quote/outside/DywqDll.h"

namespace qa {
namespace {

constexpr const char* kHighLowKaiFont = "楷体_GB2312";
constexpr const char* kHighLowSongFont = "宋体";
// Serves both as the upper limit of the star counts and as the divisor that splits the cell width
// into star places.
constexpr int kHighLowStarPlaces = 8;

constexpr const char* kHintSuccessRate = "成功率\r\n统计出现信号后的涨跌概率。";
// The %s takes the column label as drawn, so a label of "5%" gives a first line of "涨跌幅5%".
constexpr const char* kHintRangeFormat = "涨跌幅%s\r\n统计出现信号后的指定涨\r\n跌幅范围内的涨跌概率。";
constexpr const char* kHintDaysFormat = "%s\r\n统计出现信号后的指定\r\n天数内的涨跌概率。";
constexpr const char* kHintRiseFall = "涨跌\r\n统计出现信号后的指定\r\n天数内和指定涨跌幅范\r\n围内的涨跌概率。";
constexpr const char* kHintConfidence = "信度\r\n信号出现频率；满格表示\r\n信号出现1000次以上。";
constexpr const char* kHintRisk =
    "风险星度\r\n下跌信号比率；无星表示比率在60%\r\n以下，满星表示比率接近100%。注：\r\n微跌不计入下跌信号统计中。";
constexpr const char* kHintLoss = "损益星度\r\n下跌权重比率；无星表示\r\n微跌，满星表示大跌。";
constexpr const char* kHintSafety =
    "安全星度\r\n上涨信号比率；无星表示比率在60%\r\n以下，满星表示比率接近100%。注：\r\n微涨不计入上涨信号统计中。";
constexpr const char* kHintGain = "收益星度\r\n上涨权重比率；无星表示\r\n微涨，满星表示大涨。";

// A rectangle whose negative size collapses to its top-left corner.
TRect HighLowCollapsed(int left, int top, int right, int bottom) {
  return {left, top, std::max(left, right), std::max(top, bottom)};
}

}  // namespace

// ---------------------------------------------------------------------------
// The picture

THighLowImage::THighLowImage() {
  SetAlign(TAlign::kClient);
  // The bitmap is borrowed from the image form and must outlive this object. Without the picture
  // help_ keeps no bitmap, and labels are drawn without icon or help hint.
  if (TImage* help = GetFrmImage().FindPicture("imgHelp")) help_ = &help->Bitmap();
}

// An unchanged signal returns early, so statistics that change later for the same kind and level
// are not picked up here. A new signal only reloads the data; painting is left to the caller.
void THighLowImage::SetSignal(uint8_t kind, int32_t level) {
  if (kind == signal_kind_ && level == signal_level_) return;
  signal_kind_ = kind;
  signal_level_ = level;
  Load();
}

void THighLowImage::Load() {
  has_data_ = false;
  // Levels of zero or below mean no signal: no record is looked up and the title gets no level
  // suffix.
  if (signal_level_ > 0) {
    TDataList_DYWQ_GLTJ_N* list = GetDywqStatList().FindByKind(signal_kind_);
    const RSignalRecord_DYWQ_GLTJ_N* record = list != nullptr ? list->FindRecord(signal_level_) : nullptr;
    // Data counts as present only when the list, the record and the copy all succeed. The copy
    // lets painting go on without holding on to the list's record.
    has_data_ = record != nullptr && TDataList_DYWQ_GLTJ_N::CopyData(record, stats_);
  }
  title_ = signal_kind_ == kDywqStatKindHigh ? kHighLowHighTitle
           : signal_kind_ == kDywqStatKindLow ? kHighLowLowTitle
                                               : "";
  if (signal_level_ > 0) title_ = title_ + "(" + IndexToLetterCode(signal_level_) + ")";

  // cells_ holds pointers into stats_.Rows, so after the copy above the old ones are useless.
  // Everything derived is reset before the early returns, which leaves an empty table rather than
  // the previous signal's.
  cells_.clear();
  row_labels_.clear();
  column_labels_.clear();
  stars1_.clear();
  stars2_.clear();
  row_count_ = 0;
  column_count_ = 0;
  confidence_ = 0;
  if (!has_data_) return;
  if (stats_.Rows.empty() || stats_.Rows.front().Cells.empty()) {
    has_data_ = false;
    return;
  }
  confidence_ = stats_.Reliability;
  row_count_ = static_cast<int>(stats_.Rows.size());
  column_count_ = static_cast<int>(stats_.Rows.front().Cells.size());
  // Rows are taken last to first and row 0 is painted at the bottom, so the record's first row
  // ends up on top. With three rows, record row 2 becomes row 0. Labels, both star lists and
  // cells_ are filled in this one loop and share that order.
  for (auto row = stats_.Rows.rbegin(); row != stats_.Rows.rend(); ++row) {
    row_labels_.push_back(std::to_string(row->DayCount) + "天");
    stars1_.push_back(std::clamp(row->RiskLevel, 0, kHighLowStarPlaces));
    stars2_.push_back(std::clamp(row->ProfitLevel, 0, kHighLowStarPlaces));
    for (const RSignalRecord_DYWQ_GLTJ_Cell& cell : row->Cells) cells_.push_back(&cell);
  }
  for (const RSignalRecord_DYWQ_GLTJ_Cell& cell : stats_.Rows.front().Cells) {
    // A range of 0 marks the success-rate column. PaintLabels recognises the column by this very
    // text when it picks the hint, so the two literals must stay equal.
    column_labels_.push_back(cell.RangePercent == 0 ? std::string("成功率") : std::to_string(cell.RangePercent) + "%");
  }
}

int THighLowImage::RowTop(int row) const {
  // Row 0 at the bottom.
  return grid_.top + (row_count_ - 1 - row) * row_height_;
}

// The first rectangle that contains the point wins, in painting order. The pointer goes into
// hints_ and is valid only until the next PaintImage clears that list.
const RHintRecord* THighLowImage::HintAt(int x, int y) const {
  for (const RHintRecord& hint : hints_) {
    if (hint.Rect.Contains({x, y})) return &hint;
  }
  return nullptr;
}

void THighLowImage::Resize() {
  TImage::Resize();
  PaintImage();
}

void THighLowImage::MouseMove(TShiftState shift, int x, int y) {
  TImage::MouseMove(shift, x, y);
  const RHintRecord* hint = HintAt(x, y);
  const std::string text = hint != nullptr ? hint->Text : std::string();
  // Only help icons (kind 1) get the tag; bar percentages (kind 0) and empty space reset it to 0.
  // Leaving a hint rectangle also passes an empty text on.
  SetTag(hint != nullptr && hint->Kind == 1 && !text.empty() ? kHighLowHelpHintTag : 0);
  ShowControlHint(*this, text, {x, y});
}

// Uses the font currently set on the canvas for both drawing and measuring, so callers select it
// first. The text is drawn in any case; icon and hint are dropped together when the icon would
// reach `limit`. Text at x 100 and 30 wide with a 12 wide icon puts the icon at 131 to 143: it
// appears for limit 144, not for 143.
void THighLowImage::LabelWithHelp(Canvas& c, int x, int y, const std::string& text, int limit,
                                  const std::string& hint) {
  c.TextOut(x, y, text);
  if (help_ == nullptr) return;
  const int left = x + c.TextWidth(text) + 1;
  const TRect icon{left, y + 1, left + help_->Width(), y + 1 + help_->Height()};
  if (icon.right >= limit) return;
  c.StretchDraw(icon, *help_);
  hints_.push_back({icon, 1, hint});
}

void THighLowImage::PaintImage() {
  TBitmap& picture = Bitmap();
  if (picture.Width() != Width() || picture.Height() != Height()) picture.SetSize(Width(), Height());
  Canvas& c = picture.GetCanvas();
  // Old hint rectangles must go before the helpers add new ones, or they would pile up with every
  // paint and answer for outdated positions.
  hints_.clear();
  c.SetFontName(kHighLowSongFont);
  c.SetFontBold(false);
  c.SetFontSize(FontSize);
  const int text_height = c.TextHeight("中");
  c.SetFontSize(StarSize);
  // A line must hold both label text and stars, whichever is taller: heights of 12 and 16 give 20.
  line_height_ = std::max(text_height, c.TextHeight("★")) + 4;
  c.SetFontSize(FontSize);
  const int help_width = help_ != nullptr ? help_->Width() : 0;
  // The 5 pixels are the 3 pixel indent, the 1 pixel gap before the icon and 1 more because
  // LabelWithHelp needs the icon to end short of the limit. With text 24 and icon 12 wide the
  // column is 41 and the icon ends at 40. Measured in the label font, hence the switch back from
  // the star size above.
  left_label_width_ = c.TextWidth("涨跌") + 5 + help_width;

  const int width = Width();
  const int height = Height();
  // A picture smaller than its margins yields empty rectangles instead of negative sizes. The
  // confidence band takes the first line of the area, the grid the rest.
  area_ = HighLowCollapsed(LeftMargin, TitleHeight, width - RightMargin, height - BottomMargin);
  confidence_rect_ = HighLowCollapsed(area_.left, area_.top, area_.right, std::min(area_.top + line_height_, area_.bottom));
  grid_ = HighLowCollapsed(area_.left, confidence_rect_.bottom, area_.right, area_.bottom);
  cells_rect_ = HighLowCollapsed(grid_.left + left_label_width_, grid_.top, grid_.right, grid_.bottom);
  // Whole pixels only: a grid 305 high with four rows gives 76 each and leaves 1 pixel unused at
  // the bottom.
  row_height_ = row_count_ > 0 ? grid_.Height() / row_count_ : 0;
  column_width_ = column_count_ > 0 ? cells_rect_.Width() / column_count_ : 0;

  c.SetBrush(Brush{BackColor, BrushStyle::kSolid});
  c.FillRect({0, 0, width, height});
  c.SetPen(Pen{GridColor, 1, PenStyle::kSolid, PenMode::kCopy});
  c.SetBrushStyle(BrushStyle::kClear);
  c.Rectangle(area_.left, area_.top, area_.right, area_.bottom);
  c.MoveTo(area_.left, confidence_rect_.bottom);
  c.LineTo(area_.right, confidence_rect_.bottom);

  // Title: the stock, then the signal.
  c.SetFontName(kHighLowKaiFont);
  c.SetFontBold(true);
  const std::string& name = GetStockManager().GetStockName(CodeText);
  // The stock line gets the upper two thirds. At a title height of 45 the split is at 30, and the
  // signal line starts at 27, overlapping by 3 pixels.
  const int title_split = TitleHeight * 2 / 3;
  if (!name.empty()) {
    const bool mine = IsMyStock(GetStockManager().FindStockByCode(CodeText));
    c.SetFontSize(14);
    c.SetFontColor(mine ? TitleColorMyStock : TitleTextColor);
    c.DrawText(CodeText + " " + name, TRect{0, 0, width, title_split}, kDtCenter | kDtVCenter | kDtSingleLine);
  }
  c.SetFontSize(10);
  c.SetFontColor(TitleTextColor);
  c.DrawText(title_, TRect{0, title_split - 3, width, TitleHeight}, kDtCenter | kDtVCenter | kDtSingleLine);
  c.SetFontBold(false);

  for (int r = 1; r < row_count_; ++r) {
    const int y = grid_.top + r * row_height_;
    c.MoveTo(grid_.left, y);
    c.LineTo(grid_.right, y);
  }
  if (row_count_ == 0 || column_count_ == 0 || row_height_ == 0 || column_width_ == 0) return;

  if (!has_data_) {
    c.SetFontName(kHighLowKaiFont);
    c.SetFontSize(36);
    c.SetFontColor(kColorGray);
    for (int row = 0; row < row_count_; ++row) {
      c.DrawText(kHighLowNoData, TRect{grid_.left, RowTop(row), grid_.right, RowBottom(row)},
                 kDtCenter | kDtVCenter | kDtSingleLine);
    }
    return;
  }
  PaintHalfLines(c);
  PaintLabels(c);
  // PaintBars reads cells_ at row * column_count_ + k, so the total must fit the grid. Four rows
  // of five columns need 20 cells; with 19, bars, confidence and stars are all left out while
  // labels and half lines stay.
  const bool cells_match = static_cast<int>(cells_.size()) == row_count_ * column_count_;
  // Rows too low for bars still get their confidence bar and stars.
  const bool bar_area = row_height_ - LabelHeight() - 1 > 0;
  if (!cells_match) return;
  if (bar_area) PaintBars(c);
  PaintConfidence(c);
  PaintStars(c);
}

void THighLowImage::PaintHalfLines(Canvas& c) {
  if (LabelHeight() >= row_height_) return;
  // The top LabelHeight() pixels of a row are kept free of bars; the rest is halved. For a row 100
  // high with 40 kept free, the lines lie 30 and 60 above the row's bottom, marking 50% and 100%.
  // They are drawn before the bars, which then cover them.
  const int h = (row_height_ - LabelHeight()) / 2;
  c.SetFontName(kHighLowSongFont);
  c.SetFontSize(FontSize);
  c.SetFontColor(LabelColor);
  c.SetBrushStyle(BrushStyle::kClear);
  c.SetPen(Pen{GridColor, 1, PenStyle::kDot, PenMode::kCopy});
  const int text_height = c.TextHeight("50%");
  for (int row = 0; row < row_count_; ++row) {
    const int lower = RowBottom(row) - h;
    const int upper = RowBottom(row) - 2 * h;
    for (const int y : {lower, upper}) {
      c.MoveTo(grid_.left, y);
      c.LineTo(grid_.right, y);
    }
    c.TextOut(grid_.left + 3, lower - text_height, "50%");
  }
  c.SetPenStyle(PenStyle::kSolid);
}

void THighLowImage::PaintLabels(Canvas& c) {
  c.SetFontName(kHighLowSongFont);
  c.SetFontSize(FontSize);
  c.SetFontColor(LabelColor);
  c.SetBrushStyle(BrushStyle::kClear);
  const int text_height = c.TextHeight("中");
  const int label_y = grid_.bottom + 5;
  for (int k = 0; k < column_count_ && k < static_cast<int>(column_labels_.size()); ++k) {
    const std::string& label = column_labels_[static_cast<size_t>(k)];
    const int left = cells_rect_.left + k * column_width_;
    // A label wider than its column gets a negative offset and sticks out on both sides; its icon
    // then misses the limit and is left out.
    const int x = left + (column_width_ - c.TextWidth(label)) / 2;
    const std::string hint = label == "成功率" ? std::string(kHintSuccessRate) : conv::Format(kHintRangeFormat, {label});
    LabelWithHelp(c, x, label_y, label, left + column_width_, hint);
  }
  for (int row = 0; row < row_count_ && row < static_cast<int>(row_labels_.size()); ++row) {
    const std::string& label = row_labels_[static_cast<size_t>(row)];
    LabelWithHelp(c, grid_.left + 3, RowBottom(row) - text_height, label, cells_rect_.left,
                  conv::Format(kHintDaysFormat, {label}));
  }
  LabelWithHelp(c, grid_.left + 3, label_y, "涨跌", cells_rect_.left, kHintRiseFall);
}

// Probabilities are in tenths of a percent. With an area of 59 pixels, 650 gives a bar 38 high
// (38.35 rounded) and the hint "65.00%".
void THighLowImage::PaintBars(Canvas& c) {
  const int area = row_height_ - LabelHeight() - 1;
  // A column 45 wide halves to 22, and 0.6 of that truncates to 13. The rise bar ends at the
  // column's centre and the fall bar starts one pixel right of it. The minimum of 1 switches to
  // plain lines, which carry no hint.
  const int bar_width = std::max<int>(1, static_cast<int>(conv::Trunc((column_width_ / 2) * 0.6)));
  for (int row = 0; row < row_count_; ++row) {
    const int bottom = RowBottom(row);
    for (int k = 0; k < column_count_; ++k) {
      const RSignalRecord_DYWQ_GLTJ_Cell& cell = *cells_[static_cast<size_t>(row * column_count_ + k)];
      const int x = cells_rect_.left + k * column_width_ + column_width_ / 2;
      const struct {
        int32_t p;
        TColor color;
        int left;
      } bars[] = {{cell.RiseProbability, Bar1Color, x - bar_width}, {cell.FallProbability, Bar2Color, x + 1}};
      for (const auto& bar : bars) {
        const int h = static_cast<int>(conv::Round(area / 1000.0 * bar.p));
        if (bar_width > 1) {
          const TRect r{bar.left, bottom - h, bar.left + bar_width, bottom};
          c.SetBrush(Brush{bar.color, BrushStyle::kSolid});
          c.FillRect(r);
          hints_.push_back({r, 0, conv::Format("%.2f%%", {bar.p / 10.0})});
        } else {
          c.SetPen(Pen{bar.color, 1, PenStyle::kSolid, PenMode::kCopy});
          c.MoveTo(bar.left, bottom);
          c.LineTo(bar.left, bottom - h);
        }
      }
    }
  }
}

void THighLowImage::PaintConfidence(Canvas& c) {
  c.SetFontName(kHighLowSongFont);
  c.SetFontSize(FontSize);
  c.SetFontColor(TitleTextColor);
  c.SetBrushStyle(BrushStyle::kClear);
  const TRect& b = confidence_rect_;
  const int text_y = b.top + (b.Height() - c.TextHeight("信度")) / 2;
  LabelWithHelp(c, b.left + 3, text_y, "信度", b.left + left_label_width_, kHintConfidence);
  const int bar_left = b.left + left_label_width_;
  const int full = b.right - bar_left - 5;
  if (full <= 0) return;
  const int bar_height = static_cast<int>(conv::Trunc(b.Height() * 0.6));
  const int top = b.top + (b.Height() - bar_height) / 2;
  // Clamping keeps the fill inside the frame: with 200 pixels available, a confidence of 35 fills
  // 70. The frame is drawn afterwards so that the fill does not cover it.
  const int filled = static_cast<int>(conv::Round(full / 100.0 * std::clamp(confidence_, 0, 100)));
  c.SetBrush(Brush{StarColor, BrushStyle::kSolid});
  c.FillRect({bar_left, top, bar_left + filled, top + bar_height});
  c.SetBrush(Brush{ConfidenceFrameColor, BrushStyle::kSolid});
  c.FrameRect({bar_left, top, bar_left + full, top + bar_height});
}

void THighLowImage::PaintStars(Canvas& c) {
  // Every kind other than the high one gets the safety and gain labels with their hints.
  const bool high = signal_kind_ == kDywqStatKindHigh;
  const char* labels[2] = {high ? "风险" : "安全", high ? "损益" : "收益"};
  const char* hints[2] = {high ? kHintRisk : kHintSafety, high ? kHintLoss : kHintGain};
  // A cell area 240 wide gives places of 30; below 8 pixels the place is 0 and only the labels are
  // drawn.
  const int place = cells_rect_.Width() / kHighLowStarPlaces;
  c.SetBrushStyle(BrushStyle::kClear);
  for (int row = 0; row < row_count_; ++row) {
    for (int line = 0; line < 2; ++line) {
      const int top = RowTop(row) + line * line_height_;
      // The font is set anew for each line because the stars of the previous one left another size
      // and colour behind.
      c.SetFontName(kHighLowSongFont);
      c.SetFontSize(FontSize);
      c.SetFontColor(LabelColor);
      LabelWithHelp(c, grid_.left + 3, top + 2, labels[line], cells_rect_.left, hints[line]);
      if (place == 0) continue;
      // The first line shows stars1_ and the second stars2_, both indexed by painted row. A count
      // of 5 draws five filled stars, then three hollow ones.
      const int stars = (line == 0 ? stars1_ : stars2_)[static_cast<size_t>(row)];
      c.SetFontSize(StarSize);
      for (int i = 0; i < kHighLowStarPlaces; ++i) {
        const bool filled = i < stars;
        c.SetFontColor(filled ? StarColor : HollowStarColor);
        const int left = cells_rect_.left + i * place;
        c.DrawText(filled ? "★" : "☆", TRect{left, top, left + place, top + line_height_},
                   kDtCenter | kDtVCenter | kDtSingleLine);
      }
    }
  }
}

// ---------------------------------------------------------------------------
// The graph

THighLowGraph::THighLowGraph() : TStockGraph(std::make_unique<THighLowImage>(), nullptr, nullptr) {
  // The base class receives ownership of the image; image_ is a typed, non-owning view of it. The
  // cast relies on Image() returning the object created here.
  image_ = static_cast<THighLowImage*>(&Image());
}

void THighLowGraph::SetSignal(uint8_t kind, int32_t level) {
  if (kind == signal_kind_ && level == signal_level_) return;
  signal_kind_ = kind;
  signal_level_ = level;
  Update();
}

void THighLowGraph::Update() {
  // The image ignores an unchanged signal, so calling Update again repaints without a new lookup.
  image_->SetSignal(signal_kind_, signal_level_);
  // The picture is cheap: it is kept current even while hidden, so the
  // view shows the signal as soon as it appears.
  Redraw();
}

void THighLowGraph::Paint() {
  // The bitmap is brought up to date first, then the control is invalidated so that the new
  // content reaches the screen.
  image_->PaintImage();
  image_->Invalidate();
}

void THighLowGraph::SetCode(const std::string& code) {
  // Set before the base call, so that a repaint made there would already use the new code for the
  // title.
  image_->CodeText = code;
  TStockGraph::SetCode(code);
}

void THighLowGraph::SetStyle(const RDataRecord_ZBCS& block) {
  // These colours are only stored; they take effect at the next PaintImage. As in SetCode, the
  // image is updated ahead of the base class.
  image_->BackColor = block.ImageBackColor;
  image_->GridColor = block.TableLineColor;
  image_->LabelColor = block.TitleFontColor2;
  image_->TitleTextColor = block.TitleColor;
  image_->TitleColorMyStock = block.TitleColor_ZXG;
  TStockGraph::SetStyle(block);
}

}  // namespace qa
