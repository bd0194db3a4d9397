// The intraday minute chart and its lower levels:
//   THqStockGraph         a graph over the tick store THqData that keeps its
//                         own copy of the current stock's ticks;
//   TMinuteHqStockGraph   adds the trading clock and the minute list of one
//                         or more days (with the average line, or the
//                         unweighted series of the two composite indexes);
//   TMinuteLineStockGraph lays out, scales and draws the chart, with the
//                         cursor line, keys and mouse.
// The overlay items the chart owns (time label, data check, benchmark index
// line, signal marks with minute signs and message markers) live in
// views/MinuteOverlays.h.
//
// GUI thread only. The graphs read only their own copies while painting.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "quote/IntradayHelpers.h"
#include "views/StockGraph.h"

namespace qa {

class THqData;
class TStockHqData;
class TTradeTime;

// The minute points a chart draws and the stock they belong to.
struct TMinuteList_HQ_FST {
  int32_t StockCode = 0;
  std::string CodeText;
  std::string PriceFormat = "%.2f";
  bool HasAverage = false;
  int32_t PrevClose = 0;  // thousandths
  TMinuteLine Line;       // Line.points: oldest day first

  int Count() const { return static_cast<int>(Line.points.size()); }
  const RMinutePoint& operator[](int i) const { return Line.points[static_cast<size_t>(i)]; }
  void Clear() { Line.points.clear(); }
};

// ---- tick copy ---------------------------------------------------------------------

class THqStockGraph : public TStockGraph {
 public:
  explicit THqStockGraph(TSubjectData* subject1 = nullptr, TSubjectData* subject2 = nullptr);
  ~THqStockGraph() override;

  // When CanUpdate: SetHqData with the subject's store of the graph's code
  // (null when the subject is no THqData or has no such stock).
  void Update() override;
  // Replaces the copy (a clone of the store, or an empty store) and redraws.
  virtual void SetHqData(TStockHqData* store);
  // Whether the graph follows subject changes: while it is showing.
  virtual bool CanUpdate() const { return IsShowing(); }

  // Never null.
  const TStockHqData& HqData() const { return *hq_; }

 protected:
  void ReplaceHqData(std::unique_ptr<TStockHqData> copy);
  // The subject's store of the graph's code, or null.
  TStockHqData* FindSubjectStore() const;

 private:
  std::unique_ptr<TStockHqData> hq_;
};

// ---- minute list --------------------------------------------------------------------

class TMinuteHqStockGraph : public THqStockGraph {
 public:
  explicit TMinuteHqStockGraph(TSubjectData* subject1 = nullptr, TSubjectData* subject2 = nullptr);
  ~TMinuteHqStockGraph() override;

  // New copy (PrepareTicks), clock of the code, minute list, Redraw.
  void SetHqData(TStockHqData* store) override;
  // Days := n, 1 when n <= 0.
  virtual void SetDays(int n);
  int Days() const { return days_; }
  // 1 for prefixed codes, else Days.
  int EffectiveDays() const;

  const TTradeTime& TradeTime() const { return *clock_; }
  const TMinuteList_HQ_FST& Minutes() const { return minutes_; }

  // Index of the record of (date, time) after moving the time into the
  // sessions; by minute: the first record of that date whose minute is at
  // or after the time's; otherwise the first record at or after the moment.
  // -1 when not found, the list is empty or date or time <= 0.
  int TimeToIndex(int32_t date, int32_t time, bool by_minute) const;

  // The tick copy a minute list is built from: the store's minute copy,
  // filled up to the close when FillToClose says so; for a STAR or ChiNext
  // stock of today (one_day) with its after-hours minutes. The copy's
  // display date is its first tick's date, else the quote date.
  static std::unique_ptr<TStockHqData> PrepareTicks(const TStockHqData& store, bool one_day, int32_t session_end);
  // Whether a minute copy runs to the close: never for prefixed codes; for an
  // old day (last tick dated other than the quote date); else once the quote
  // time reached session_end.
  static bool FillToClose(const TStockHqData& store, int32_t session_end);

 protected:
  // Rebuilds Minutes from the current copy.
  void BuildMinutes();
  // The unweighted series of the Shanghai / Shenzhen composite indexes as
  // AvgPrice of the last day; true when any record took a value.
  bool FillIndexAverage();

  TMinuteList_HQ_FST minutes_;

 private:
  void ChooseClock(const TStockHqData* store);

  std::unique_ptr<TTradeTime> own_clock_;  // the clock of a prefixed code
  const TTradeTime* clock_;
  int days_ = 1;
};

// ---- overlay items ------------------------------------------------------------------

struct RDataRecord_STK_XX;

// The items drawn over the chart (views/MinuteOverlays.h holds the real
// ones). These bases draw nothing: the data may always be drawn, there is no
// index line and there are no marks or messages.
class TMinuteOverlayItem {
 public:
  virtual ~TMinuteOverlayItem() = default;
};
class TDrawItem_FST_ZBZ_X : public TMinuteOverlayItem {  // time label under the cursor
 public:
  // Shows the time of minute `index`, or hides for an invalid index.
  virtual void Follow(int index) { (void)index; }
};
class TDrawItem_FST_SJJC : public TMinuteOverlayItem {  // data check
 public:
  virtual void SetStore(const TStockHqData* store) { (void)store; }
  virtual bool MayDrawData() const { return true; }
};
class TDrawItem_FST_DP : public TMinuteOverlayItem {  // benchmark index line
 public:
  virtual void SetCode(const std::string& code) { (void)code; }
  virtual void Reload() {}
  virtual bool Applies() const { return false; }
  // Widens [low, high] to the line's values.
  virtual void WidenRange(double& high, double& low) const {
    (void)high;
    (void)low;
  }
  virtual void Draw(Canvas& c) { (void)c; }
};
class TDrawItem_FST_TXXH : public TMinuteOverlayItem {  // signal pictures, signs and messages
 public:
  using MessageList = std::vector<const RDataRecord_STK_XX*>;
  // The signal pictures with their text boxes.
  virtual void Paint(Canvas& c) { (void)c; }
  virtual void DrawMinuteSigns(Canvas& c) { (void)c; }
  virtual void DrawMessageMarkers(Canvas& c) { (void)c; }
  // The messages whose marker holds (x, y); the records belong to the store.
  virtual MessageList MessagesAt(int x, int y) const {
    (void)x;
    (void)y;
    return {};
  }
  virtual void HoverTest(int x, int y) {
    (void)x;
    (void)y;
  }
  virtual void HideHint() {}
};

class TMinuteDataStockGraph;

// ---- the chart ------------------------------------------------------------------------

class TMinuteLineStockGraph : public TMinuteHqStockGraph {
 public:
  using MouseUpEvent = std::function<void(TMinuteLineStockGraph& sender, TMouseButton, TShiftState, int x, int y)>;
  // The messages of the clicked marker; the list holds each record once.
  using MessagesClickEvent =
      std::function<void(TMinuteLineStockGraph& sender, const TDrawItem_FST_TXXH::MessageList& messages)>;
  // A signal picture's hint: screen position, title, colour and text.
  using SignalHintEvent = std::function<void(TMinuteLineStockGraph& sender, int screen_x, const std::string& title,
                                             TColor color, const std::string& text, int screen_y)>;
  using HideHintEvent = std::function<void()>;

  explicit TMinuteLineStockGraph(TSubjectData* subject1 = nullptr, TSubjectData* subject2 = nullptr);
  ~TMinuteLineStockGraph() override;

  void SetHqData(TStockHqData* store) override;
  // Then hides the cursor.
  void SetDays(int n) override;
  void SetCode(const std::string& code) override;
  void Paint() override;
  void SetVisible(bool visible) override;
  void Resized() override { HideCursor(); }

  void KeyDown(uint16_t key, TShiftState shift) override;
  void MouseMove(TBaseStockGraph* sender, TShiftState shift, int x, int y) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

  // Cursor at a record (hidden for an invalid index); the data box follows.
  void MoveCursorTo(int index);
  // MoveCursorTo(-1); whether a cursor was shown.
  bool HideCursor();

  // Coordinates (valid after a paint's layout).
  int IndexToX(int index) const;
  int XToIndex(int x) const;
  int PriceToY(double price) const;
  int VolumeToY(double volume) const;
  int IndexAtOrAfter(int32_t date, int32_t time) const;
  int DateTimeToX(int32_t date, int32_t time, bool by_minute) const;
  int PointCount() const;
  int CursorStep() const;

  // Layout and ranges as the next paint computes them.
  void Layout();
  void ComputeRanges();

  // Margins and form.
  int TopMargin = 20, BottomMargin = 22, LeftMargin = 70, RightMargin = 50;
  bool Compact = false;
  bool ShowTitle = false;
  TMinuteDataStockGraph* DataBox = nullptr;  // not owned
  MouseUpEvent OnGraphMouseUp;
  MessagesClickEvent OnMessagesClick;
  SignalHintEvent OnSignalHint;
  HideHintEvent OnHideHint;

  // Layout and ranges of the last paint.
  TRect PlotRect{}, PriceRect{}, VolumeRect{};
  int PlotWidth = 0, PlotHeight = 0;
  int SectionCount = 0, SectionWidth = 0, GridRowHeight = 0;
  double PriceHigh = 0, PriceLow = 0, PriceStep = 0;
  double VolumeHigh = 0, VolumeStep = 0;
  double PointWidth = 0;
  int CursorX = -1;

  TDrawItem_FST_ZBZ_X& TimeLabel() { return *time_label_; }
  TDrawItem_FST_SJJC& DataCheck() { return *data_check_; }
  TDrawItem_FST_DP& IndexOverlay() { return *index_overlay_; }
  TDrawItem_FST_TXXH& SignalMarks() { return *signal_marks_; }

 private:
  int ComputeSectionCount() const;
  bool OpenLeadIn(int32_t& open) const;
  void DrawFrames();
  void DrawTitle();
  void DrawPriceGrid();
  void DrawVolumeGrid();
  void DrawVerticalLines();
  void DrawDayDates();
  void DrawPriceLine();
  void DrawAverageLine();
  void DrawVolumeBars();
  void DrawCursorLine(int x);
  void ShowCursorAt(int x);
  void EraseCursor();

  std::unique_ptr<TDrawItem_FST_ZBZ_X> time_label_;
  std::unique_ptr<TDrawItem_FST_SJJC> data_check_;
  std::unique_ptr<TDrawItem_FST_DP> index_overlay_;
  std::unique_ptr<TDrawItem_FST_TXXH> signal_marks_;
};

}  // namespace qa
