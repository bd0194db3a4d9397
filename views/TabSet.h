// Tab strips drawn on a picture: `TTabSetEx` holds the captions, the
// selection and the colours; a painter (`TTabDraw_DB`: horizontal tabs
// hanging from the top edge, `TTabDraw_ZB`: vertical tabs on the right edge,
// one character per line) lays the tabs out, hit-tests and draws them. When
// tabs overlap (negative gap) the selected tab is drawn last, on top.
//
// Ownership: the strip owns its picture (client-aligned child) and its
// painter. Colours are Windows colour values. GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/GfxTypes.h"
#include "views/StockGraph.h"

namespace qa {

class Canvas;
class TTabSetEx;

inline constexpr uint8_t kTabPainterDB = 1;  // horizontal
inline constexpr uint8_t kTabPainterZB = 2;  // vertical
inline constexpr int kTabAlignRight = 4;

class TTabDraw {
 public:
  explicit TTabDraw(TTabSetEx& strip) : strip_(strip) {}
  virtual ~TTabDraw() = default;
  TTabDraw(const TTabDraw&) = delete;
  TTabDraw& operator=(const TTabDraw&) = delete;

  virtual int TabTop(int i) const = 0;
  virtual int TabBottom(int i) const = 0;
  virtual int TabLeft(int i) const = 0;
  virtual int TabRight(int i) const = 0;
  // TabLeft < x < TabRight and TabTop < y < TabBottom.
  virtual bool HitTest(int i, TPoint p) const;
  virtual void DrawTab(Canvas& c, int i) = 0;
  virtual void DrawFrame(Canvas& c) = 0;
  // The frame, then the tabs (the selected one last when tabs overlap).
  virtual void Paint(Canvas& c);

 protected:
  // Fill, outline (pen width 1) and font colour of tab i.
  void UseTabColors(Canvas& c, int i) const;
  TTabSetEx& strip_;
};

class TTabDraw_ZB : public TTabDraw {
 public:
  using TTabDraw::TTabDraw;
  int TabTop(int i) const override;
  int TabBottom(int i) const override;
  int TabLeft(int i) const override;
  int TabRight(int i) const override;
  void DrawTab(Canvas& c, int i) override;
  void DrawFrame(Canvas& c) override;
};

class TTabDraw_DB : public TTabDraw {
 public:
  using TTabDraw::TTabDraw;
  int TabTop(int i) const override;
  int TabBottom(int i) const override;
  int TabLeft(int i) const override;
  int TabRight(int i) const override;
  void DrawTab(Canvas& c, int i) override;
  void DrawFrame(Canvas& c) override;
  // Resets the font, computes the widths when there are tabs, then paints.
  void Paint(Canvas& c) override;
  // The tab widths for the strip's captions on canvas c.
  void ComputeWidths(Canvas& c);

 private:
  int Width(int i) const;
  std::vector<int> widths_;
};

class TTabSetEx : public TStockGraphPanel {
 public:
  using ChangeEvent = std::function<void(TTabSetEx& sender)>;

  TTabSetEx();
  ~TTabSetEx() override;

  // When it differs: stores it, repaints and calls Change.
  virtual void SetTabIndex(int index);
  // Raises OnChange.
  virtual void Change();
  virtual int TabAlignment(int index) const;
  virtual TColor FontColor(int index, bool selected) const;
  virtual TColor FillColor(int index, bool selected) const;
  virtual TColor BorderColor(int index, bool selected) const;

  // 1: horizontal, 2: vertical, else none (the old painter is freed).
  void SetPainter(uint8_t kind);
  // Repaints the picture when the strip and its parent are visible.
  void Repaint();
  // Paints the picture unconditionally: background, then the painter.
  void PaintPicture();
  int TabRightOf(int i) const;
  int TabTopOf(int i) const;
  // The first tab whose hit test passes, or -1.
  int TabAt(int x, int y) const;
  // A press on the picture: the left button selects the tab under it.
  void PictureMouseDown(TMouseButton button, int x, int y);

  std::vector<std::string>& Tabs() { return tabs_; }
  const std::vector<std::string>& Tabs() const { return tabs_; }
  int TabIndex() const { return tab_index_; }
  uint8_t PainterKind() const { return painter_kind_; }
  TTabDraw* Painter() const { return painter_.get(); }
  TImage& Image() const { return *image_; }
  void SetOnChange(ChangeEvent e) { on_change_ = std::move(e); }
  // The strip's font ("宋体" 10 points by default).
  int FontSize() const { return font_size_; }
  void SetFontSize(int points) { font_size_ = points; }

  // Layout and colours (read by the painters).
  int TabWidth = 0;
  int TabHeight = 0;
  int FixedTop = 0;
  int Offset = 5;
  int Gap = -8;
  int RightMargin = 0;
  int Slant = 15;
  bool EqualWidth = false;
  TColor BackColor = kColorBlack;
  TColor Border = 255;
  TColor SelectedFill = 0;
  TColor NormalFill = 3158064;
  TColor SelectedFont = 15658734;
  TColor NormalFont = 11776947;

 protected:
  void Resize() override;

 private:
  std::vector<std::string> tabs_;
  TImage* image_;
  int tab_index_ = -1;
  uint8_t painter_kind_ = 0;
  std::unique_ptr<TTabDraw> painter_;
  int font_size_ = 10;
  ChangeEvent on_change_;
};

}  // namespace qa
