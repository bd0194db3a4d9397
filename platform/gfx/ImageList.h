// TImageList: a strip of equally sized pictures (16 x 16 by default) that
// tool bars, trees, list views and menus draw by index.
#pragma once

#include <vector>

#include "platform/gfx/Canvas.h"
#include "platform/gfx/Image.h"

namespace qa {

class TImageList {
 public:
  TImageList(int width = 16, int height = 16) : width_(width), height_(height) {}

  int Width() const { return width_; }
  int Height() const { return height_; }
  // Changing the size clears the list.
  void SetSize(int width, int height);
  int Count() const { return static_cast<int>(images_.size()); }
  // Adds a picture (scaled to the list's size when it differs); its index.
  int Add(const TBitmap& picture);
  // Adds a picture filled with one colour (tests, placeholders).
  int AddColor(TColor color);
  // Cuts a strip of Width()-wide pictures; the number added.
  int AddStrip(const TBitmap& strip);
  void Delete(int index);
  void Clear() { images_.clear(); }
  const TBitmap* Get(int index) const;
  // Draws picture index at (x, y); disabled pictures are drawn faded.
  // Nothing for an index out of range.
  void Draw(Canvas& canvas, int x, int y, int index, bool enabled = true) const;

 private:
  int width_;
  int height_;
  std::vector<TBitmap> images_;
};

}  // namespace qa
