// The high/low level view: the statistics of one DYWQ high-point (kind 1)
// or low-point (kind 2) signal level as the signal lists hold them
// (GetDywqStatList): the confidence bar, per day span and price range the
// rise and fall probability bars, and two star lines per day span (risk and
// loss for high points, safety and gain for low points). Every label has a
// help icon; hovering an icon or a bar shows its text at once as the
// control's hint.
//
// The view only lays out what the lists hold: no statistics, or a record
// whose cells do not fill its rows and columns, leaves the grid empty.
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/StdControls.h"
#include "quote/DywqStatLists.h"
#include "views/StockGraph.h"

namespace qa {

class TBitmap;

// The control's tag while a help hint is shown.
inline constexpr int64_t kHighLowHelpHintTag = 11100003;

inline constexpr const char* kHighLowHighTitle = "碧波通宝之高点";
inline constexpr const char* kHighLowLowTitle = "碧波通宝之低点";
inline constexpr const char* kHighLowNoData = "无数据";

struct RHintRecord {
  TRect Rect;
  int Kind = 0;  // 0 a value, 1 help
  std::string Text;
};
using THintList = std::vector<RHintRecord>;

class THighLowImage : public TImage {
 public:
  THighLowImage();

  // Ignored when both are unchanged; else loads the statistics of the
  // level, the title, the labels and the stars.
  void SetSignal(uint8_t kind, int32_t level);
  // Paints the picture at the control's size and rebuilds the hint list.
  void PaintImage();

  // ---- state (read by the graph and tests) ----
  uint8_t SignalKind() const { return signal_kind_; }
  int32_t SignalLevel() const { return signal_level_; }
  const std::string& Title() const { return title_; }
  bool HasData() const { return has_data_; }
  int32_t Confidence() const { return confidence_; }
  int RowCount() const { return row_count_; }
  int ColumnCount() const { return column_count_; }
  const std::vector<std::string>& RowLabels() const { return row_labels_; }
  const std::vector<std::string>& ColumnLabels() const { return column_labels_; }
  const std::vector<int>& Stars1() const { return stars1_; }
  const std::vector<int>& Stars2() const { return stars2_; }
  const std::vector<const RSignalRecord_DYWQ_GLTJ_Cell*>& Cells() const { return cells_; }
  const THintList& Hints() const { return hints_; }
  // The first hint whose rectangle holds the point; null when none.
  const RHintRecord* HintAt(int x, int y) const;

  // Layout of the last paint.
  int LineHeight() const { return line_height_; }
  int LabelHeight() const { return 2 * line_height_; }
  int RowHeight() const { return row_height_; }
  int ColumnWidth() const { return column_width_; }
  const TRect& GridRect() const { return grid_; }
  const TRect& CellRect() const { return cells_rect_; }
  const TRect& ConfidenceRect() const { return confidence_rect_; }

  std::string CodeText;
  TColor BackColor = 0;
  TColor TitleTextColor = 255;
  TColor TitleColorMyStock = 255;
  TColor GridColor = 0x8A8AFF;
  TColor LabelColor = 0xFFFF;
  int FontSize = 9;
  int StarSize = 10;
  TColor Bar1Color = 255;
  TColor Bar2Color = 0xFF0000;
  TColor StarColor = 204;
  TColor HollowStarColor = 0x808080;
  TColor ConfidenceFrameColor = 0x2424FF;
  int TitleHeight = 40;
  int LeftMargin = 0;
  int RightMargin = 0;
  int BottomMargin = 20;

 protected:
  void MouseMove(TShiftState shift, int x, int y) override;
  // Repaints at the new size.
  void Resize() override;

 private:
  void Load();
  // Text, then its help icon one pixel right of and below its end when
  // the icon ends before `limit`.
  void LabelWithHelp(Canvas& c, int x, int y, const std::string& text, int limit, const std::string& hint);
  void PaintHalfLines(Canvas& c);
  void PaintLabels(Canvas& c);
  void PaintBars(Canvas& c);
  void PaintConfidence(Canvas& c);
  void PaintStars(Canvas& c);
  int RowTop(int row) const;
  int RowBottom(int row) const { return RowTop(row) + row_height_; }

  uint8_t signal_kind_ = 0;
  int32_t signal_level_ = 0;
  std::string title_;
  bool has_data_ = false;
  RSignalRecord_DYWQ_GLTJ_N stats_;
  int32_t confidence_ = 0;
  std::vector<const RSignalRecord_DYWQ_GLTJ_Cell*> cells_;
  std::vector<std::string> row_labels_, column_labels_;
  std::vector<int> stars1_, stars2_;
  THintList hints_;
  const TBitmap* help_ = nullptr;
  int row_count_ = 0;
  int column_count_ = 0;
  int line_height_ = 0;
  int left_label_width_ = 0;
  int row_height_ = 0;
  int column_width_ = 0;
  TRect area_, confidence_rect_, grid_, cells_rect_;
};

class THighLowGraph : public TStockGraph {
 public:
  THighLowGraph();

  // When either differs: stores them and Update.
  void SetSignal(uint8_t kind, int32_t level);
  uint8_t SignalKind() const { return signal_kind_; }
  int32_t SignalLevel() const { return signal_level_; }
  THighLowImage& HighLowImage() const { return *image_; }

  // The image takes the signal, then the graph redraws (also while hidden).
  void Update() override;
  void Paint() override;
  void Redraw() override { Paint(); }
  void SetCode(const std::string& code) override;
  void SetStyle(const RDataRecord_ZBCS& block) override;

 private:
  THighLowImage* image_;
  uint8_t signal_kind_ = 0;
  int32_t signal_level_ = 0;
};

}  // namespace qa
