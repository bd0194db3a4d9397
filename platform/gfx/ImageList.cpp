/*
 * Keeps equally sized bitmaps in a vector, scaling, filling or cutting what is added to fit; an
 * index is a position, so a deletion moves later pictures down by one.
 */
#include "platform/gfx/ImageList.h"

namespace qa {

void TImageList::SetSize(int width, int height) {
  width_ = width;
  height_ = height;
  images_.clear();
}

int TImageList::Add(const TBitmap& picture) {
  if (picture.Width() == width_ && picture.Height() == height_) {
    images_.push_back(picture);
  } else {
    TBitmap scaled(width_, height_);
    scaled.GetCanvas().StretchDraw(Bounds(0, 0, width_, height_), picture);
    images_.push_back(std::move(scaled));
  }
  return Count() - 1;
}

int TImageList::AddColor(TColor color) {
  images_.emplace_back(width_, height_, color);
  return Count() - 1;
}

int TImageList::AddStrip(const TBitmap& strip) {
  // Guards the division below, which drops an incomplete last picture: a strip 70 wide at width 16
  // gives 4.
  if (width_ <= 0) return 0;
  int n = strip.Width() / width_;
  for (int i = 0; i < n; ++i) {
    TBitmap one(width_, height_);
    one.GetCanvas().CopyRect(Bounds(0, 0, width_, height_), strip, Bounds(i * width_, 0, width_, height_));
    images_.push_back(std::move(one));
  }
  return n;
}

void TImageList::Delete(int index) {
  if (index >= 0 && index < Count()) images_.erase(images_.begin() + index);
}

// The pointer refers into the vector, so it must not be kept across an addition or deletion.
const TBitmap* TImageList::Get(int index) const {
  return index >= 0 && index < Count() ? &images_[index] : nullptr;
}

void TImageList::Draw(Canvas& canvas, int x, int y, int index, bool enabled) const {
  const TBitmap* p = Get(index);
  if (p == nullptr) return;
  canvas.Draw(x, y, *p, enabled ? 255 : 96);
}

}  // namespace qa
