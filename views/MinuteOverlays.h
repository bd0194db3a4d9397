// The items the intraday chart draws over its data, each owned by its chart
// and holding a reference to it:
//   TMinuteTimeLabel    a small blue label under the plot with the cursor's time;
//   TMinuteDataCheck    holds the data lines back while a new stock's ticks are stale;
//   TMinuteIndexOverlay the market's benchmark index, scaled to the stock's previous close;
//   TMinuteSignalMarks  the pictures of the maker's signals at their minute, with hover
//                       hints and text boxes; the minute signs; the "◆" markers of the
//                       stock's information messages and their hit test.
// The items read the chart's layout of its last paint, the signal caches and
// the message stores (all written on the GUI thread).
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/RecordList.h"
#include "quote/MessageManage.h"
#include "views/MinuteGraphs.h"

namespace qa {

class Canvas;
class TBitmap;
class TDataList_DYWQ_ZB_C;
class TLabel;
class TTimer;
class TStockHqData;
class TWinControl;

// Colour of the benchmark index line.
inline constexpr TColor kIndexOverlayColor = 0xC0C000;

// The benchmark index of a stock code: 0 for 0 and for the benchmarks
// themselves (490001, 399001), else the market's benchmark (490001 for
// Shanghai, 399001 for Shenzhen, 0 for Hong Kong, Beijing and derived series).
int32_t MinuteBenchmarkOf(int32_t code);
// The stock is in the suspended-stock list (false without a data manager).
bool MinuteStockSuspended(int32_t code);
// "QaStock.ini" [Setting] "DJDP" (default 1): whether charts draw the
// benchmark line. Read once by each chart when it is made.
bool BenchmarkLineSetting();

// The label under the plot that shows the cursor's time ("hh:nn"): 9-point
// "宋体", white on blue, sized to its text. It sits on the window that holds
// the chart's picture, put there the first time it shows.
class TMinuteTimeLabel : public TDrawItem_FST_ZBZ_X {
 public:
  explicit TMinuteTimeLabel(TMinuteLineStockGraph& chart);
  ~TMinuteTimeLabel() override;

  // Hidden for a compact chart or an invalid minute index; else the
  // record's time at (IndexToX(index), PlotRect bottom + 1) of the chart.
  void Follow(int index) override;
  // Shows or hides the label with that text at (left, top) of the chart's
  // picture. Nothing happens to a label that cannot be placed.
  void ShowAt(bool visible, const std::string& text, int top, int left);

  TLabel& Label() const { return *label_; }

 private:
  TMinuteLineStockGraph& chart_;
  std::unique_ptr<TLabel> owned_;  // while the label has no window
  TLabel* label_;
  TWinControl* host_ = nullptr;
};

// Holds the data lines back after a stock change while the stock's ticks are
// stale (no update for more than 10 s): until fresh ticks come or the 3 s
// timer runs out, the chart shows only its frame, grid and labels.
class TMinuteDataCheck : public TDrawItem_FST_SJJC {
 public:
  static constexpr int64_t kWaitMs = 3000;
  explicit TMinuteDataCheck(TMinuteLineStockGraph& chart);
  ~TMinuteDataCheck() override;

  // Arms the check for a new stock's store (nothing for null or the same
  // stock again).
  void SetStore(const TStockHqData* store) override;
  // True with the timer off; with it on, false while the stock's ticks are
  // still more than 9 s old, else the timer goes off.
  bool MayDrawData() const override;

  bool Waiting() const;
  int32_t LastCode() const { return last_code_; }

 private:
  const TStockHqData* FindStore(int32_t code) const;

  TMinuteLineStockGraph& chart_;
  std::unique_ptr<TTimer> timer_;
  int32_t last_code_ = 0;
};

class TMinuteIndexOverlay : public TDrawItem_FST_DP {
 public:
  // `enabled` is the "draw the benchmark" setting.
  TMinuteIndexOverlay(TMinuteLineStockGraph& chart, bool enabled);
  ~TMinuteIndexOverlay() override;

  void SetCode(const std::string& code) override;
  // Takes a minute copy of the benchmark's ticks from the chart's tick
  // store (an empty copy when the benchmark has none), while the chart shows.
  void Reload() override;
  // The stock has a code and ticks and is not suspended.
  bool Applies() const override;
  void WidenRange(double& high, double& low) const override;
  // Pen 1 pixel 0xC0C000; the pen is yellow afterwards.
  void Draw(Canvas& c) override;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  int32_t BenchmarkCode() const { return benchmark_; }
  int32_t EffectiveCode() const { return enabled_ ? benchmark_ : 0; }
  // A line is drawn: an effective code, its ticks and a full-size chart.
  bool Active() const;
  // The line's value of the index price `price` on the stock's axis.
  double ValueOf(int32_t price) const;
  const TStockHqData* IndexTicks() const { return index_ticks_.get(); }

 private:
  TMinuteLineStockGraph& chart_;
  bool enabled_;
  int32_t benchmark_ = 0;
  std::unique_ptr<TStockHqData> index_ticks_;
};

// The signal pictures, minute signs and message markers of the chart.
class TMinuteSignalMarks : public TDrawItem_FST_TXXH {
 public:
  using RecordList = TMessageManage::RecordList;
  // Signal codes of the marks.
  static constexpr const char* kRegionLevelCode = "S2";
  static constexpr const char* kHighCode = "HIGH";
  static constexpr const char* kLowCode = "LOW";
  // Text boxes need more than this half width of the price area.
  static constexpr int kMinHalfWidth = 120;

  explicit TMinuteSignalMarks(TMinuteLineStockGraph& chart);

  // Rebuilds the marks of the shown stock and day, then draws the pictures
  // in list order and, with DywqInfoDisplayed, the text boxes of the marks
  // that ask for one.
  void Paint(Canvas& c) override;
  // A circle under the price point of each of the stock's signs of the shown
  // day, with its five low flag bits ("0"/"1", highest first) below it; in
  // the price line's pen and the grid labels' font, whatever came before.
  void DrawMinuteSigns(Canvas& c) override;
  // "◆" in the top margin at the minute of each of the stock's messages.
  void DrawMessageMarkers(Canvas& c) override;
  // The messages whose marker holds (x, y), each record once, in the order
  // found; empty when the chart has no OnMessagesClick.
  RecordList MessagesAt(int x, int y) const override;
  // The first mark whose picture holds (x, y) shows its hint (once while the
  // mouse stays on it); elsewhere, or on a mark without text, the hint hides.
  void HoverTest(int x, int y) override;
  void HideHint() override;

  // The intraday high/low records to use instead of the global cache (not
  // owned; null: the cache).
  void SetHighLowSource(const TDataList_DYWQ_ZB_C* source) { high_low_source_ = source; }

  // The marks of the last paint (sorted by date, time and signal code; the
  // picture is a TBitmap), their picture rectangles (empty when not drawn)
  // and the text boxes placed.
  const TDataList_TXXH& Marks() const { return marks_; }
  const std::vector<TRect>& PictureRects() const { return rects_; }
  const std::vector<TRect>& Boxes() const { return boxes_; }  // the filled frames
  const std::vector<TRect>& TextRects() const { return text_rects_; }  // the texts inside them
  int HintIndex() const { return hint_index_; }

  // The x of every marker and the message times they stand for.
  struct Marker {
    int x = -1;
    int32_t date = 0, time = 0;  // time -1: the first-point marker of a day without trades
  };
  std::vector<Marker> Markers() const;
  int MarkerWidth() const { return marker_w_; }
  int MarkerHeight() const { return marker_h_; }

 private:
  void BuildMarks(int32_t code, int32_t date);
  void AddRegionLevelMarks(int32_t code, int32_t date);
  void AddSignalTypeMarks(int32_t code, int32_t date);
  void AddHighLowMarks(int32_t code, int32_t date);
  // The picture rectangle of mark i; false without an anchor point.
  bool PictureRect(int i, TRect& out) const;
  void DrawTextBox(Canvas& c, const RDataRecord_TXXH& mark, const TRect& picture);
  // The stock's last day record date when it has no quote today, else 0.
  int32_t LastDayWithoutQuote(int32_t code) const;
  int32_t TickDate() const;
  static const TBitmap* PictureOf(const RDataRecord_TXXH& m) { return static_cast<const TBitmap*>(m.picture); }

  TMinuteLineStockGraph& chart_;
  TDataList_TXXH marks_;
  std::vector<TRect> rects_;
  std::vector<TRect> boxes_;
  std::vector<TRect> text_rects_;
  const TDataList_DYWQ_ZB_C* high_low_source_ = nullptr;
  int hint_index_ = -1;
  int marker_w_ = 0, marker_h_ = 0;
};

}  // namespace qa
