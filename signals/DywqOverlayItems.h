// The marks a DYWQ overlay pane draws over its candles, one group per bar
// that carries a signal: a symbol (ring or picture), a sequence label, a hint
// box with the signal's advice, a small period-hint text box, a classic-case
// picture and a small picture under the plot. Each kind of mark is one item
// owned by the pane.
//
// Placement: marks stack above the bar's high (side 255) or below its low
// (side 1), each beyond the marks already placed at the bar, 5 px apart.
// Every placed mark is registered in the pane's mark list (the chart's
// TDrawItem_TXXH, emptied when a full paint starts), so that the next mark
// stacks beyond it, the mouse can hit it, and a flash step between two
// paints draws at the registered place instead of stacking again. With the
// stacking flag on, a mark that does not fit between plot top and bottom is
// registered but not drawn.
//
// GUI thread only (the pane paints and answers hints there).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/GfxTypes.h"
#include "quote/HintText.h"

namespace qa {

class Canvas;
class TBitmap;
class TDrawItem_TXXH;
class TStockSignal_DYWQ_ZB_A;

// Root of every item of a DYWQ overlay pane: the pane it belongs to.
class TSignalItem_DYWQ_ZB {
 public:
  explicit TSignalItem_DYWQ_ZB(TStockSignal_DYWQ_ZB_A& pane) : pane_(pane) {}
  virtual ~TSignalItem_DYWQ_ZB() = default;
  TSignalItem_DYWQ_ZB(const TSignalItem_DYWQ_ZB&) = delete;
  TSignalItem_DYWQ_ZB& operator=(const TSignalItem_DYWQ_ZB&) = delete;
  TStockSignal_DYWQ_ZB_A& Pane() const { return pane_; }

 private:
  TStockSignal_DYWQ_ZB_A& pane_;
};

// The pane's display state: side and colour copied into every record the
// data item fills, and nine display flags.
class TInfoItem_DYWQ_ZB : public TSignalItem_DYWQ_ZB {
 public:
  enum Flag : int {
    kSymbol = 0,        // the ring or picture symbol
    kLabel = 1,         // the sequence label
    kHint = 2,          // the hint box and the small picture under the plot
    kCase = 3,          // the classic-case picture
    kPeriodHint = 4,    // the period-hint text box
    kUnused = 5,        // kept off
    kHover = 6,         // hover hints of the pane
    kHoverHint = 7,     // hovering over the symbol shows the hint text
    kHoverNoLabel = 8,  // hovering over the symbol never shows the label
    kFlagCount = 9,
  };
  explicit TInfoItem_DYWQ_ZB(TStockSignal_DYWQ_ZB_A& pane) : TSignalItem_DYWQ_ZB(pane) { Flags[kSymbol] = 1; }

  uint8_t Side = 255;
  int32_t Colour = 0xFF0000;
  uint8_t Flags[kFlagCount] = {};

  bool On(int flag) const { return flag >= 0 && flag < kFlagCount && Flags[flag] != 0; }
  void Set(int flag, bool on) {
    if (flag >= 0 && flag < kFlagCount) Flags[flag] = on ? 1 : 0;
  }
};

// Base of the mark items: the stacking flag and the shared placement.
class TDrawItem_DYWQ_ZB_A : public TSignalItem_DYWQ_ZB {
 public:
  using TSignalItem_DYWQ_ZB::TSignalItem_DYWQ_ZB;

  // On: a mark is drawn only when it fits between plot top and bottom.
  bool Stacking = true;

  // Where a mark of height h and width w goes at displayed bar `bar` on
  // `side`: x the bar's centre, anchor the edge nearest the bar (the mark
  // spans [anchor - h, anchor] above, [anchor, anchor + h] below). A mark
  // wider than the bar pitch stacks beyond the drawn marks of neighbouring
  // bars it would cover, so that dense signals never overprint; with the
  // stacking flag on, one pushed out of the plot is skipped. A mark this
  // item registered at the bar already gives its stored place (reused =
  // true, nothing registered again). False when there is no room.
  struct Place {
    int x = 0;
    int anchor = 0;
    bool visible = false;
    bool reused = false;
  };
  bool PlaceMark(int bar, uint8_t side, int h, int w, Place& place) const;
  // Registers the rectangle of a placed mark (not for reused ones).
  void Register(int bar, const Place& place, uint8_t side, int h, int w) const;

 protected:
  TDrawItem_TXXH& Marks() const;
};

// Symbol items: Layout once per paint, Draw a bar's record in a blink phase,
// Height of the mark for stacking.
class TDrawItem_DYWQ_ZBFH : public TDrawItem_DYWQ_ZB_A {
 public:
  using TDrawItem_DYWQ_ZB_A::TDrawItem_DYWQ_ZB_A;
  virtual void Layout() {}
  virtual void Draw(Canvas& canvas, int bar, const RDataRecord_KXFH& record, int phase) = 0;
  virtual int Height(const RDataRecord_KXFH& record) const = 0;
};

// The ring: a disc of radius R with a square hole of half-size r.
class TDrawItem_DYWQ_FYFH : public TDrawItem_DYWQ_ZBFH {
 public:
  using TDrawItem_DYWQ_ZBFH::TDrawItem_DYWQ_ZBFH;
  // R and r from the candle body width, or two thirds of the bar pitch.
  void Layout() override;
  void Draw(Canvas& canvas, int bar, const RDataRecord_KXFH& record, int phase) override;
  int Height(const RDataRecord_KXFH&) const override { return 2 * radius_ + 5; }
  // The sizes for a body width w (w <= 0: from the pitch).
  static void RingSizes(int body_width, double pitch, int& radius, int& inner);
  int Radius() const { return radius_; }
  int Inner() const { return inner_; }

 private:
  int radius_ = 5;
  int inner_ = 3;
};

// The record's picture as the symbol.
class TDrawItem_DYWQ_TXFH : public TDrawItem_DYWQ_ZBFH {
 public:
  using TDrawItem_DYWQ_ZBFH::TDrawItem_DYWQ_ZBFH;
  void Draw(Canvas& canvas, int bar, const RDataRecord_KXFH& record, int phase) override;
  int Height(const RDataRecord_KXFH& record) const override;
};

// The classic-case picture; a click on it opens the case.
class TDrawItem_DYWQ_LSAN : public TDrawItem_DYWQ_TXFH {
 public:
  using TDrawItem_DYWQ_TXFH::TDrawItem_DYWQ_TXFH;
  // When (x, y) hits this item's mark at the bar under x and the data item
  // gives a value there: the classic-case window for the type and value.
  virtual bool HitCase(int x, int y);
};

// The sequence label: "MS Sans Serif" 10 bold, opaque on the background.
class TDrawItem_DYWQ_ZBXH : public TDrawItem_DYWQ_ZB_A {
 public:
  using TDrawItem_DYWQ_ZB_A::TDrawItem_DYWQ_ZB_A;
  void Draw(Canvas& canvas, int bar, const RDataRecord_KXFH& record, TColor colour);
  int Height() const { return 16 + 5; }
};

// The period-hint text box on the side with more room.
class TDrawItem_DYWQ_ZBWB : public TDrawItem_DYWQ_ZB_A {
 public:
  using TDrawItem_DYWQ_ZB_A::TDrawItem_DYWQ_ZB_A;
  void Draw(Canvas& canvas, int bar, const RDataRecord_KXFH& record, TColor colour);
  int Height() const { return 15 + 5; }
  // The column rectangle on the side with more room (gap px kept at both
  // ends); false when it is 5 px high or less.
  bool ColumnRect(int bar, uint8_t record_side, int gap, TRect& rect, uint8_t& side) const;
};

// Base of the hint boxes.
class TDrawItem_DYWQ_XX : public TDrawItem_DYWQ_ZB_A {
 public:
  using TDrawItem_DYWQ_ZB_A::TDrawItem_DYWQ_ZB_A;
  virtual TColor BackColor() const = 0;
  // The frame rectangle of the record's hint at the bar; false for no room.
  virtual bool PlaceBox(Canvas& canvas, int bar, const RDataRecord_KXFH& record, TRect& frame, uint8_t& side,
                        int& fit) = 0;
  virtual bool HasBoxAt(int32_t date, int32_t time, uint8_t side) = 0;
};

// The hint box with its pointer, widened over free neighbour columns.
class TDrawItem_DYWQ_XX_A : public TDrawItem_DYWQ_XX {
 public:
  using TDrawItem_DYWQ_XX::TDrawItem_DYWQ_XX;
  TColor BackColor() const override;
  bool PlaceBox(Canvas& canvas, int bar, const RDataRecord_KXFH& record, TRect& frame, uint8_t& side,
                int& fit) override;
  bool HasBoxAt(int32_t date, int32_t time, uint8_t side) override;
  void Draw(Canvas& canvas, int bar, const RDataRecord_KXFH& record, TColor colour);
  int Height() const { return 15 + 5; }
  // The loudspeaker a hint starting with two blanks gets (by name from the
  // program's pictures); null when there is none.
  static const TBitmap* SpeakerPicture();

  struct PlacedBox {
    int bar = -1;
    uint8_t side = 0;
    TRect frame;
    const void* item = nullptr;  // the hint box or the period-hint box
  };
  // The text boxes placed so far in this paint, the period-hint boxes
  // among them (earlier paints' entries go at the next placement).
  const std::vector<PlacedBox>& Boxes() const { return boxes_; }
  // Whether the frame meets a box placed in this paint (but the box of
  // `item` at the same bar, which a flash step draws again).
  bool FrameTaken(int bar, const TRect& frame, const void* item);
  // Registers a drawn box of `item` (its mark is registered by the caller).
  void AddBox(int bar, uint8_t side, const TRect& frame, const void* item);

 private:
  // Widens [left, right] (bar columns) over free neighbours.
  void Widen(int bar, uint8_t side, const TRect& box, int columns, int& first, int& last);
  // Whether a box placed earlier in this paint covers the bar's column
  // within the rows of `box`: two bars two columns apart would otherwise
  // both widen over the free column between them.
  bool ColumnTaken(int bar, uint8_t side, const TRect& box);
  // Drops the boxes of earlier paints.
  void PruneBoxes();

  // The boxes of the current paint (an entry whose mark is gone belongs to
  // an earlier paint).
  std::vector<PlacedBox> boxes_;
};

// The small picture under the plot for bars with a hint.
class TDrawItem_DYWQ_XX_BZ : public TDrawItem_DYWQ_ZB_A {
 public:
  using TDrawItem_DYWQ_ZB_A::TDrawItem_DYWQ_ZB_A;
  void Draw(Canvas& canvas, int bar);
  // The rectangle the picture takes at the bar.
  TRect PictureRect(int bar) const;
  static const TBitmap* Picture();
};

// Range items: the need of a bar.
class TDrawItem_DYWQ_SZFW : public TSignalItem_DYWQ_ZB {
 public:
  using TSignalItem_DYWQ_ZB::TSignalItem_DYWQ_ZB;
  virtual void BarNeed(int bar, const RDataRecord_KXFH& record, int& up, int& down) = 0;
};

// Widens the pane's value range so that the marks fit in the plot.
class TDrawItem_DYWQ_SZFW_A : public TDrawItem_DYWQ_SZFW {
 public:
  using TDrawItem_DYWQ_SZFW::TDrawItem_DYWQ_SZFW;
  void BarNeed(int bar, const RDataRecord_KXFH& record, int& up, int& down) override;
  void WidenRange();
};

}  // namespace qa
