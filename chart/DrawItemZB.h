// The overlay items of a pane (the TDrawItem_ZB family): small drawing
// helpers that add marks and strips to a pane's picture. Every pane gets the
// whole set (TPaneDrawItems, made through the framework's overlay factory);
// the candle pane and the indicator and signal panes switch on and call the
// items they need.
//
// Items: ex-rights marks, bar annotations, the line-title strip with its
// cursor values, the custom-period hint, buy and sell arrows, square and
// circle marks, picture marks, the register of signal marks placed during a
// paint and the four DYWQ signal items. The same unit holds the
// calculation-state captions of signal panes, the arrow shapes, PadRight and
// the advice texts of the region levels.
//
// Ownership: the pane owns its TPaneDrawItems, which owns the items; each
// item refers to its pane. Pictures come from the chart services and are not
// owned. GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "chart/ChartServices.h"
#include "chart/StockCalculate.h"

namespace qa {

class Canvas;
class TBitmap;

// Bottom margin a pane keeps while ex-rights marks or annotations show.
inline constexpr int kMarkBandHeight = 18;

// Base of the overlay items: the pane that owns the item.
class TDrawItem_ZB {
 public:
  explicit TDrawItem_ZB(TStockCalculate& pane) : pane_(pane) {}
  virtual ~TDrawItem_ZB() = default;
  TDrawItem_ZB(const TDrawItem_ZB&) = delete;
  TDrawItem_ZB& operator=(const TDrawItem_ZB&) = delete;
  TStockCalculate& Pane() const { return pane_; }

 protected:
  // Visible bars as displayed-list indices [first, end).
  bool VisibleRange(int& first, int& end) const;

 private:
  TStockCalculate& pane_;
};

// Ex-rights marks: an "S" with a small triangle at the bottom of the pane
// under every bar whose previous close lies more than 0.2 % below the close
// of the bar before.
class TDrawItem_FQBZ : public TDrawItem_ZB {
 public:
  using TDrawItem_ZB::TDrawItem_ZB;
  // Showing raises the pane's bottom margin to at least 18.
  void SetVisible(bool on);
  bool Visible() const { return visible_; }
  // Visible, bars to show, and an A-share, B-share or Beijing stock.
  bool IsActive() const;
  // In the unadjusted period bars.
  bool HasExRights(int index) const;
  void Draw(Canvas& canvas);

 private:
  bool visible_ = false;
};

// K-line annotations of the stock: a coloured badge under each annotated
// bar and a hint with their titles and texts (day period only).
class TDrawItem_KXBZ : public TDrawItem_ZB {
 public:
  using TDrawItem_ZB::TDrawItem_ZB;
  // Takes the stock's annotations from the chart services (every SetData).
  void Load(std::string_view code);
  void SetVisible(bool on);
  bool Visible() const { return visible_; }
  bool IsActive() const;
  // The annotations dated on the key date of displayed bar `index`.
  void Find(int index, std::vector<const TBarAnnotation*>& out) const;
  void Draw(Canvas& canvas);
  // One badge: the record's tag in a box of its colour, bottom on `bottom`,
  // centred on x; a second box behind it when stacked.
  static void DrawBadge(Canvas& canvas, int x, int bottom, bool stacked, const TBarAnnotation& record);
  // The hint of the annotations under x when y lies in the badge band; sets
  // the chart's hint kind to the annotation hint. Empty otherwise.
  std::string Hint(int x, int y);
  const TBarAnnotations& Annotations() const { return annotations_; }

 private:
  TBarAnnotations annotations_;
  bool visible_ = false;
};

class TDrawItem_ZDYZQTS;

// The line-title strip between the title strip and the pane: the names and
// values of the pane's lines for the bar under the cursor.
class TDrawItem_JXBT : public TDrawItem_ZB {
 public:
  TDrawItem_JXBT(TStockCalculate& pane, const TDrawItem_ZDYZQTS& hint) : TDrawItem_ZB(pane), hint_(hint) {}

  int StripHeight = 0;
  std::string Prefix = "MA";
  int Rows = 1;

  // Whether the chart lays out line titles.
  bool Shown() const;
  // 0 when not shown; StripHeight + 6 with bold fonts; else StripHeight.
  int Height() const;
  const TRect& Rect() const { return rect_; }
  void UpdateRect(const TRect& pane_rect);
  void DrawFrame(Canvas& canvas);
  // The line titles of the bar under x, onto the parent's surface.
  void DrawTitles(int x);
  // Draws titles[next..] left to right into one row; next advances per
  // title drawn; the rest of the row is blanked in `back`.
  static void DrawTitleRow(Canvas& canvas, const TRect& rect, size_t& next, const TDataTitles& titles,
                           TColor back);

 private:
  const TDrawItem_ZDYZQTS& hint_;
  TRect rect_;
};

// The hint of the custom period: how many days the last, incomplete group
// holds, at the right end of the line-title strip.
class TDrawItem_ZDYZQTS : public TDrawItem_ZB {
 public:
  using TDrawItem_ZB::TDrawItem_ZB;

  int Remainder = 0;
  bool Enabled = false;
  int Width = 120;

  // From the raw bars (every SetData).
  void Update(const TDayList* bars);
  bool IsShown() const;
  // Room the hint takes in the strip: Width + 5 while shown with a
  // remainder, else 0.
  int Space() const;
  bool LastGroupSize(int& n) const;
  void Draw(Canvas& canvas, const TRect& strip);
};

// The size of arrow and square/circle marks, from the bar pitch.
int MarkSize(const TStockCalculate& pane);

// The rectangle a pane's marks stay in: the plot widened by the pane's top
// and bottom margins (the room kept for the marks of the highest and lowest
// bars); never the title or message strips above nor the next pane. Empty
// when the pane has no room.
TRect MarkArea(const TStockCalculate& pane);

// Arrow shapes. Tip at y a, centre x b, bound c (negative: none), length L,
// width w. A down arrow points down and grows upward; an up arrow mirrors
// it.
void DrawArrowDown(Canvas& canvas, int a, int b, int c, int length, int width);
void DrawArrowUp(Canvas& canvas, int a, int b, int c, int length, int width);

// Buy (up) and sell (down) arrows at a bar.
class TDrawItem_JTFH : public TDrawItem_ZB {
 public:
  using TDrawItem_ZB::TDrawItem_ZB;
  int ArrowSize() const;
  // Into the bitmap; bar is a displayed-list index.
  void DrawArrow(Canvas& canvas, int bar, TColor color, bool up, double value);
  // The same on the parent's surface.
  void DrawArrowOnScreen(int bar, TColor color, bool up, double value);

 private:
  void DrawAt(Canvas& canvas, int dx, int dy, int bar, TColor color, bool up, double value);
};

// Square (below the value) and circle (above) marks.
class TDrawItem_FYFH : public TDrawItem_ZB {
 public:
  using TDrawItem_ZB::TDrawItem_ZB;
  int HalfSize() const;
  int Size() const;
  void Draw(Canvas& canvas, int bar, TColor color, bool square, double value);
};

// Pictures centred on a bar, above or below a value.
class TDrawItem_TXFH : public TDrawItem_ZB {
 public:
  using TDrawItem_ZB::TDrawItem_ZB;
  void DrawPictures(Canvas& canvas, int bar, const TBitmap* picture, int gap, bool below,
                    const TBitmap* second, double value);
  void DrawSinglePicture(Canvas& canvas, int bar, const TBitmap* picture, int gap, bool below, double value) {
    DrawPictures(canvas, bar, picture, gap, below, nullptr, value);
  }
  // False (nothing drawn) without a picture; point: the bar centre and the
  // picture's far edge.
  bool DrawPicture(Canvas& canvas, int bar, const TBitmap* picture, TPoint& point, int gap, bool below,
                   double value);
  void DrawPictureRect(Canvas& canvas, int bar, int y, TRect& rect, int gap, bool below, const TBitmap* picture);
};

// A signal mark placed over a bar during the current paint.
struct TPlacedMark {
  int Bar = -1;
  int Top = 0;
  int Bottom = 0;
  int Left = 0;   // the columns the mark covers, so that a wide mark of
  int Right = 0;  // one bar can keep clear of its neighbours' marks
  const void* Item = nullptr;  // the item that placed it
  int32_t Value = 0;           // 0: not hit-testable
  bool Below = false;          // under the bar (Fit's marks)
  RDataRecord_DYWQ_ZB Signal;
};

// The marks placed during the current paint (emptied when a paint starts).
class TDrawItem_TXXH : public TDrawItem_ZB {
 public:
  using TDrawItem_ZB::TDrawItem_ZB;
  std::vector<TPlacedMark>& Placed() { return placed_; }
  const std::vector<TPlacedMark>& Placed() const { return placed_; }
  void Add(int bar, const TRect& rect, const void* item, int32_t value, const RDataRecord_DYWQ_ZB* signal);
  // Places a mark of `item` under (below) or over a bar: `rect` is where it
  // wants to stand; it is moved back into MarkArea when it sticks out, then
  // past the marks placed before it that it would cover, away from the bar
  // first, else towards it. True with rect where it stands (registered);
  // false when it fits nowhere: the mark is left out. A mark of the same
  // bar, item and side placed earlier in this paint (the flash redraw)
  // keeps its place.
  bool Fit(int bar, TRect& rect, bool below, const void* item);

  bool FindMark(int bar, const void* item, TPlacedMark& out) const;
  bool HitAt(int bar, int y, const void* item) const;
  bool HitAtX(int x, int y, const void* item) const;
  // 255 above the bar, 1 below; false when the bar has no price.
  bool Side(int bar, int y, uint8_t& side) const;
  // Where the next mark goes on `side` of the bar; -1 when it cannot.
  int MarkY(uint8_t side, int bar) const;
  bool FitsInPlot(uint8_t side, int y, int height) const;
  // Smallest top / largest bottom of the bar's placed marks; -1 when none.
  int PlacedTop(int bar) const;
  int PlacedBottom(int bar) const;

 private:
  std::vector<TPlacedMark> placed_;
};

inline constexpr uint8_t kMarkAbove = 255;
inline constexpr uint8_t kMarkBelow = 1;

// One DYWQ signal kind (114, 150, 141 or 149): its picture at the bar of
// the stock's current signal.
class TDrawItem_DYWQ_ZB_NEW : public TDrawItem_ZB {
 public:
  TDrawItem_DYWQ_ZB_NEW(TStockCalculate& pane, int kind, TDrawItem_TXFH& pictures, TDrawItem_TXXH& marks)
      : TDrawItem_ZB(pane), SignalKind(kind), pictures_(pictures), marks_(marks) {}

  const int SignalKind;
  bool Enabled = false;
  RDataRecord_DYWQ_ZB Signal;

  const TBitmap* Picture() const;
  // The stock's current signal (every SetData); cleared when none.
  void Reload(std::string_view code);
  bool IsActive() const;
  bool FindBar(int& index) const;
  bool PlaceMark(int index, int& y, bool& below) const;
  void Draw(Canvas& canvas);
  // The hint of the signal under (x, y); sets the chart's hint kind.
  std::string Hint(int x, int y);

 private:
  TDrawItem_TXFH& pictures_;
  TDrawItem_TXXH& marks_;
};

// Every overlay item of one pane.
class TPaneDrawItems : public TPaneOverlays {
 public:
  explicit TPaneDrawItems(TStockCalculate& pane);
  ~TPaneDrawItems() override;

  TDrawItem_FQBZ ExRightsMarks;
  TDrawItem_FYFH SquareCircleMarks;
  TDrawItem_ZDYZQTS CustomPeriodHint;
  TDrawItem_JXBT LineTitleStrip;
  TDrawItem_JTFH ArrowMarks;
  TDrawItem_KXBZ BarAnnotations;
  TDrawItem_TXFH PictureMarks;
  TDrawItem_TXXH SignalMarks;
  TDrawItem_DYWQ_ZB_NEW Dywq114;
  TDrawItem_DYWQ_ZB_NEW Dywq150;
  TDrawItem_DYWQ_ZB_NEW Dywq141;
  TDrawItem_DYWQ_ZB_NEW Dywq149;

  // The item of 141, 149 or 150; the 114 item for any other kind.
  TDrawItem_DYWQ_ZB_NEW& ItemOfKind(int kind);

  void BeforeSetData(const TDayList* bars) override;
  void ClearPlacedMarks() override { SignalMarks.Placed().clear(); }
  int LineTitleStripHeight() const override { return LineTitleStrip.Height(); }
  void UpdateLineTitleRect(const TRect& pane_rect) override { LineTitleStrip.UpdateRect(pane_rect); }
  void DrawLineTitleFrame(Canvas& canvas) override { LineTitleStrip.DrawFrame(canvas); }
  void DrawMarks(Canvas& canvas) override;
  std::string_view LineTitlePrefix() const override { return LineTitleStrip.Prefix; }
};

// The pane's draw items, or null when its overlays are not TPaneDrawItems.
TPaneDrawItems* DrawItemsOf(TStockCalculate& pane);

// Installs TPaneDrawItems as the overlay factory of every new pane.
// Idempotent; the chart control and the pane factory call it.
void RegisterPaneDrawItems();

// ---- calculation-state captions ----
void ClearCalcStateText(RCalcStateText& text);
// The record is dated on the real-time store's date and its state is noon
// or close.
bool IsTodayCloseState(const TCalcStateRecord& record);
// "实时数据" dated on the last bar, while connected and with bars.
void RealtimeStateText(const TDayList* bars, RCalcStateText& text);
// "实时数据", "中午数据" or "收盘数据" by the state, while connected and for
// a dated record; other states leave the text.
void CalcStateText(const TCalcStateRecord& record, RCalcStateText& text);
void CalcStateTextOfStock(std::string_view code, int kind, RCalcStateText& text);
void CalcStateTextOfKind(int kind, RCalcStateText& text);

// ---- texts ----
// The advice text of a region level with its stars.
void LevelAdviceText(int32_t level, int32_t stars, std::string& text);
// The text followed by blanks up to n bytes in the GBK code page (unchanged
// when already that long).
std::string PadRight(std::string_view text, size_t n);

}  // namespace qa
