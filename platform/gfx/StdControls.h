// The standard controls of the tree: TPanel (a bevelled container),
// TLabel (text), TImage (a control showing its own picture), TPaintBox
// (drawn by its OnPaint handler) and TSplitter (resizes its aligned
// neighbour by dragging). Sizes, defaults and drawing follow the GUI library
// the program was designed with. GUI thread only.
#pragma once

#include <algorithm>
#include <functional>
#include <string>

#include "platform/gfx/Control.h"
#include "platform/gfx/Image.h"

namespace qa {

enum class TBevelCut : uint8_t { kNone, kLowered, kRaised, kSpace };
enum class TAlignment : uint8_t { kLeftJustify, kRightJustify, kCenter };
enum class TTextLayout : uint8_t { kTop, kCenter, kBottom };

// 185 x 41, raised outer bevel of width 1, caption centred. Aligned children
// share the client area less the border and bevels.
class TPanel : public TCustomControl {
 public:
  TPanel();

  TBevelCut BevelOuter() const { return bevel_outer_; }
  void SetBevelOuter(TBevelCut b);
  TBevelCut BevelInner() const { return bevel_inner_; }
  void SetBevelInner(TBevelCut b);
  int BevelWidth() const { return bevel_width_; }
  void SetBevelWidth(int w);
  int BorderWidth() const { return border_width_; }
  void SetBorderWidth(int w);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment a);

  TRect AlignRect() const override;

 protected:
  void Paint(Canvas& canvas) override;

 private:
  void BordersChanged();

  TBevelCut bevel_outer_ = TBevelCut::kRaised;
  TBevelCut bevel_inner_ = TBevelCut::kNone;
  int bevel_width_ = 1;
  int border_width_ = 0;
  TAlignment alignment_ = TAlignment::kCenter;
};

// Text on its parent's colour (or transparent). With AutoSize (the default)
// the label takes the size of its text whenever text or font change; a
// right-justified label keeps its right edge.
class TLabel : public TGraphicControl {
 public:
  TLabel();

  bool AutoSize() const { return auto_size_; }
  void SetAutoSize(bool on);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment a);
  TTextLayout Layout() const { return layout_; }
  void SetLayout(TTextLayout l);
  bool WordWrap() const { return word_wrap_; }
  void SetWordWrap(bool on);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool on);
  // '&' marks the next character as the accelerator (drawn underlined);
  // off, '&' is a plain character.
  bool ShowAccelChar() const { return show_accel_char_; }
  void SetShowAccelChar(bool on);

 protected:
  void Paint(Canvas& canvas) override;
  void TextChanged() override { AdjustBounds(); }
  void FontChanged() override { AdjustBounds(); }

 private:
  uint32_t TextFlags() const;
  void AdjustBounds();

  bool auto_size_ = true;
  bool word_wrap_ = false;
  bool transparent_ = false;
  bool show_accel_char_ = true;
  TAlignment alignment_ = TAlignment::kLeftJustify;
  TTextLayout layout_ = TTextLayout::kTop;
};

// Shows its own picture (105 x 105 at first, picture empty). Draw on the
// picture through Bitmap() / ImageCanvas(), then Invalidate() (or
// PictureChanged() when the picture's size changed and AutoSize is on).
class TImage : public TGraphicControl {
 public:
  TImage();

  TBitmap& Bitmap() { return bitmap_; }
  const TBitmap& Bitmap() const { return bitmap_; }
  Canvas& ImageCanvas() { return bitmap_.GetCanvas(); }
  // Takes the control's size when AutoSize is on; repaints.
  void PictureChanged();

  bool Stretch() const { return stretch_; }
  void SetStretch(bool on);
  bool Center() const { return center_; }
  void SetCenter(bool on);
  bool AutoSize() const { return auto_size_; }
  void SetAutoSize(bool on);

 protected:
  void Paint(Canvas& canvas) override;

 private:
  TBitmap bitmap_;
  bool stretch_ = false;
  bool center_ = false;
  bool auto_size_ = false;
};

// A surface drawn by its OnPaint handler, which gets the canvas (client
// coordinates, clipped to the part to repaint). 105 x 105 at first.
class TPaintBox : public TGraphicControl {
 public:
  using PaintHandler = std::function<void(TPaintBox& sender, Canvas& canvas)>;
  TPaintBox();
  void SetOnPaint(PaintHandler h) { on_paint_ = std::move(h); }

 protected:
  void Paint(Canvas& canvas) override;

 private:
  PaintHandler on_paint_;
};

// Resizes the visible, enabled sibling aligned on the same side that
// touches it (left of a left-aligned splitter, above a top-aligned one...)
// while it is dragged, keeping that control and the rest of the parent at
// least MinSize. Left-aligned and 3 wide at first.
class TSplitter : public TGraphicControl {
 public:
  TSplitter();

  int MinSize() const { return min_size_; }
  void SetMinSize(int v) { min_size_ = std::max(v, 1); }
  // After a drag that changed the size.
  void SetOnMoved(TNotifyEvent h) { on_moved_ = std::move(h); }
  // The control the splitter resizes now, or nullptr.
  TControl* FindControl() const;

 protected:
  void Paint(Canvas& canvas) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void AlignChanged() override;

 private:
  bool Vertical() const;  // resizes widths (left or right aligned)
  int MaxSize() const;

  int min_size_ = 30;
  TControl* target_ = nullptr;  // while dragging
  int start_pos_ = 0;           // mouse in parent coordinates at the press
  int start_size_ = 0;
  bool moved_ = false;
  TNotifyEvent on_moved_;
};

}  // namespace qa
