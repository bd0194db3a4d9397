// TBitmap: a picture in memory (width x height 32-bit pixels) with a canvas
// to draw on it, and the loaders of the picture formats the program meets:
// PNG, JPEG, GIF (any frame; the frame count is kept) and 24/32-bit BMP.
//
// Pixels are premultiplied 0xAARRGGBB words in native byte order, rows top
// to bottom without padding (stride = Width() * 4 bytes). A new or resized
// bitmap is opaque. A bitmap and its canvas belong to one thread at a time.
// Loaders never crash on bad input: they return false, leave the bitmap as
// it was and say why in Error().
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/gfx/GfxTypes.h"

namespace qa {

class Canvas;
class CairoCanvas;

enum class ImageFormat : uint8_t { kUnknown, kPng, kJpeg, kGif, kBmp };

// The format by the data's first bytes.
ImageFormat SniffImageFormat(std::span<const uint8_t> data);

// Largest picture a loader accepts (either side), a guard against sizes that
// a damaged header claims.
constexpr int kMaxImageSide = 16384;

class TBitmap {
 public:
  TBitmap();
  TBitmap(int width, int height, TColor fill = kColorWhite);
  ~TBitmap();
  // Copies pixels (not the canvas state).
  TBitmap(const TBitmap& other);
  TBitmap& operator=(const TBitmap& other);
  // Moves pixels; the canvas stays with the moved-from bitmap, which is empty.
  TBitmap(TBitmap&& other) noexcept;
  TBitmap& operator=(TBitmap&& other) noexcept;

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return width_ <= 0 || height_ <= 0; }

  // New size; pixels where old and new overlap are kept, new ones are white.
  // Negative sizes count as 0. The canvas keeps its pen, brush and font.
  void SetSize(int width, int height);
  // New size with the pixels left unset (nothing copied or cleared), for a
  // caller that paints every pixel next.
  void SetSizeUnset(int width, int height);
  void Clear(TColor color);

  uint32_t* Bits() { return pixels_.data(); }
  const uint32_t* Bits() const { return pixels_.data(); }
  // Raw premultiplied pixel; 0 outside.
  uint32_t PixelArgb(int x, int y) const;
  // Colour of an opaque pixel (alpha ignored); kColorNone outside.
  TColor Pixel(int x, int y) const;
  void SetPixel(int x, int y, TColor color);  // opaque; nothing outside
  // Whether some pixel is not opaque (set by the loaders and SetHasAlpha).
  bool HasAlpha() const { return has_alpha_; }
  void SetHasAlpha(bool on) { has_alpha_ = on; }

  // The canvas drawing on this bitmap, made on first use; the same object for
  // the bitmap's life.
  Canvas& GetCanvas();

  // Loads a picture of any supported format; a GIF's frame (0 = first, the
  // frames composed as an animation shows them). False on error (Error()).
  bool LoadFromFile(const std::string& path, int frame = 0);
  bool LoadFromMemory(std::span<const uint8_t> data, int frame = 0);
  // Frames of the last loaded picture: the GIF's frame count, 1 for other
  // formats, 0 before any load.
  int FrameCount() const { return frame_count_; }
  ImageFormat Format() const { return format_; }
  const std::string& Error() const { return error_; }

  // PNG of the picture: 8-bit RGB when every pixel is opaque, else straight
  // RGBA.
  bool SaveToPng(const std::string& path) const;
  bool EncodePng(std::vector<uint8_t>& out) const;

 private:
  // Pixel blocks: large ones aligned for huge pages (Image.cpp).
  static void* AllocatePixels(size_t bytes);
  static void FreePixels(void* p, size_t bytes) noexcept;
  // Value-initialisation leaves pixels unset: only SetSize and Clear fill.
  template <typename T>
  struct UnsetAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
      using other = UnsetAllocator<U>;
    };
    UnsetAllocator() = default;
    template <typename U>
    UnsetAllocator(const UnsetAllocator<U>&) noexcept {}
    T* allocate(size_t n) { return static_cast<T*>(AllocatePixels(n * sizeof(T))); }
    void deallocate(T* p, size_t n) noexcept { FreePixels(p, n * sizeof(T)); }
    template <typename U>
    void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
      ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
      ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
  };

  void Adopt(TBitmap&& loaded);
  void Rebind();

  int width_ = 0;
  int height_ = 0;
  std::vector<uint32_t, UnsetAllocator<uint32_t>> pixels_;
  bool has_alpha_ = false;
  int frame_count_ = 0;
  ImageFormat format_ = ImageFormat::kUnknown;
  std::string error_;
  std::unique_ptr<CairoCanvas> canvas_;
};

// The pictures stacked top to bottom as one PNG, written without composing
// them (rows are converted one at a time). Every non-empty picture has the
// first non-empty one's width; false when none has pixels.
bool SaveStackedPng(const std::string& path, std::span<const TBitmap* const> bands);
bool EncodeStackedPng(std::span<const TBitmap* const> bands, std::vector<uint8_t>& out);

}  // namespace qa
