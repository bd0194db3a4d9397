/*
 * Decodes PNG, JPEG, GIF and BMP data into premultiplied 32-bit pixels, manages the pixel block
 * behind a bitmap, and writes bitmaps as PNG. LoadFromFile reads the whole file and hands it to
 * LoadFromMemory, which picks a decoder by the leading bytes. The decoder fills a separate bitmap,
 * and Adopt takes it over only on success, so a failed load changes nothing but the error text.
 * Code that swaps the pixel block or changes the size must then call Rebind, because an existing
 * canvas still refers to the old block. Saving treats a single bitmap as a stack of one.
 */
#include "platform/gfx/Image.h"

#include <gif_lib.h>
#include <png.h>
// jpeglib.h needs FILE and size_t declared first.
#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

#include <sys/mman.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <new>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/gfx/CairoCanvas.h"
#include "platform/gfx/ScreenPng.h"

namespace qa {

// Pixels are read and written as BGRA bytes, which is 0xAARRGGBB on the
// little-endian machines we build for.
static_assert(std::endian::native == std::endian::little, "pixel byte order assumes little-endian");

namespace {

// Adding 127 before the division rounds to the nearest value: a channel of 200 at alpha 128 gives
// (25600 + 127) / 255 = 100. Alpha 0 yields a zero word whatever the colour was, and alpha 255
// skips the arithmetic.
uint32_t Premultiply(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  if (a == 255) return 0xFF000000u | (uint32_t{r} << 16) | (uint32_t{g} << 8) | b;
  if (a == 0) return 0;
  auto mul = [a](uint8_t c) { return static_cast<uint32_t>((c * a + 127) / 255); };
  return (uint32_t{a} << 24) | (mul(r) << 16) | (mul(g) << 8) | mul(b);
}

// Each decoder calls this before it sizes its bitmap, so a damaged header cannot ask for a huge
// block. Two sides within the limit also keep width * height * 4 at 2^30 or less, which later size
// arithmetic relies on.
bool SizeOk(long w, long h, std::string& error) {
  if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide) {
    error = "picture size " + std::to_string(w) + "x" + std::to_string(h) + " out of range";
    return false;
  }
  return true;
}

// ---- PNG -------------------------------------------------------------------

bool DecodePng(std::span<const uint8_t> data, TBitmap& out, std::string& error) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  // libpng's simplified reader checks the version and expects the rest of the struct zeroed before
  // the first call.
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data.data(), data.size())) {
    error = std::string("PNG: ") + image.message;
    return false;
  }
  if (!SizeOk(image.width, image.height, error)) {
    // After a successful begin, libpng holds read state until the picture is finished or freed, so
    // this early return has to free it.
    png_image_free(&image);
    return false;
  }
  // libpng converts whatever the file holds to 8-bit B, G, R, A bytes with straight alpha. The row
  // stride of 0 passed below means rows without padding, which is the bitmap's own layout.
  image.format = PNG_FORMAT_BGRA;
  TBitmap bmp(static_cast<int>(image.width), static_cast<int>(image.height));
  if (!png_image_finish_read(&image, nullptr, bmp.Bits(), 0, nullptr)) {
    error = std::string("PNG: ") + image.message;
    png_image_free(&image);
    return false;
  }
  // Straight alpha becomes premultiplied in place; opaque pixels already have their final form.
  // For example 0x80FF0000 turns into 0x80800000. One pixel below 255 is enough to mark the
  // picture as having alpha.
  bool alpha = false;
  uint32_t* p = bmp.Bits();
  size_t n = size_t(bmp.Width()) * size_t(bmp.Height());
  for (size_t i = 0; i < n; ++i) {
    uint32_t v = p[i];
    uint8_t a = static_cast<uint8_t>(v >> 24);
    if (a != 255) {
      alpha = true;
      p[i] = Premultiply(static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v), a);
    }
  }
  bmp.SetHasAlpha(alpha);
  out = std::move(bmp);
  return true;
}

// ---- JPEG ------------------------------------------------------------------

struct JpegError {
  // Must stay the first member: JpegErrorExit gets only a pointer to mgr and casts it back to the
  // whole JpegError.
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// libjpeg requires that error_exit does not return. The text is formatted into JpegError first,
// since the jump lands in DecodeJpeg, which reads it from there after freeing the decoder.
void JpegErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<JpegError*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  std::longjmp(err->jump, 1);
}

// Replaces libjpeg's own handler, which prints warnings to stderr. Damage that libjpeg only warns
// about therefore does not stop the decoding.
void JpegSilence(j_common_ptr, int) {}

bool DecodeJpeg(std::span<const uint8_t> data, TBitmap& out, std::string& error) {
  jpeg_decompress_struct cinfo;
  JpegError jerr;
  cinfo.err = jpeg_std_error(&jerr.mgr);
  jerr.mgr.error_exit = JpegErrorExit;
  jerr.mgr.emit_message = JpegSilence;
  jerr.message[0] = 0;
  // Everything that must be freed after a longjmp lives outside this frame's
  // automatic variables that change after setjmp.
  std::vector<uint8_t> row;
  TBitmap bmp;
  // Returns 0 when first called and nonzero when JpegErrorExit jumps back, so this block is the
  // common exit for every fatal libjpeg error below.
  if (setjmp(jerr.jump)) {
    jpeg_destroy_decompress(&cinfo);
    error = std::string("JPEG: ") + jerr.message;
    return false;
  }
  jpeg_create_decompress(&cinfo);
  // The source manager reads straight from data without copying it, so the bytes must stay in
  // place until decoding ends.
  jpeg_mem_src(&cinfo, data.data(), static_cast<unsigned long>(data.size()));
  jpeg_read_header(&cinfo, TRUE);
  if (!SizeOk(cinfo.image_width, cinfo.image_height, error)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  // libjpeg can turn YCCK into CMYK but neither into RGB, so these pictures go through a row
  // buffer and are converted here. The others are written directly into the bitmap as BGRA with
  // alpha 255.
  bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
  jpeg_start_decompress(&cinfo);
  bmp.SetSize(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height));
  if (cmyk) row.resize(size_t(cinfo.output_width) * 4);
  while (cinfo.output_scanline < cinfo.output_height) {
    // Worked out before the read, because jpeg_read_scanlines advances output_scanline.
    uint32_t* dst = bmp.Bits() + size_t(cinfo.output_scanline) * bmp.Width();
    JSAMPROW rows[1] = {cmyk ? row.data() : reinterpret_cast<JSAMPROW>(dst)};
    jpeg_read_scanlines(&cinfo, rows, 1);
    if (cmyk) {
      // Adobe writes CMYK JPEGs inverted; the common readers assume that.
      for (size_t x = 0; x < cinfo.output_width; ++x) {
        // In inverted form 255 means no ink, so each colour is simply scaled by k: c = 200 with k
        // = 128 gives red 200 * 128 / 255 = 100.
        uint32_t c = row[x * 4], m = row[x * 4 + 1], y = row[x * 4 + 2], k = row[x * 4 + 3];
        dst[x] = 0xFF000000u | ((c * k / 255) << 16) | ((m * k / 255) << 8) | (y * k / 255);
      }
    }
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  bmp.SetHasAlpha(false);
  out = std::move(bmp);
  return true;
}

// ---- GIF -------------------------------------------------------------------

struct GifSource {
  // A view of the caller's bytes, not a copy; pos is how far giflib has read and stays at or below
  // data.size().
  std::span<const uint8_t> data;
  size_t pos = 0;
};

// Hands giflib the next bytes. At the end of the data it returns fewer than asked, down to 0,
// which giflib treats as a read error.
int GifRead(GifFileType* gif, GifByteType* buf, int len) {
  auto* src = static_cast<GifSource*>(gif->UserData);
  size_t n = std::min(static_cast<size_t>(len), src->data.size() - src->pos);
  std::memcpy(buf, src->data.data() + src->pos, n);
  src->pos += n;
  return static_cast<int>(n);
}

// giflib has no text for some codes (and none for 0).
std::string GifError(int code) {
  const char* text = GifErrorString(code);
  return std::string("GIF: ") + (text ? text : "damaged data (code " + std::to_string(code) + ")");
}

// Rebuilds the screen from frame 0 up to the requested one, since a frame may cover only part of
// the screen and build on those before it. Later frames therefore cost more to load. out and
// frames are written only on success.
bool DecodeGif(std::span<const uint8_t> data, int frame, TBitmap& out, int& frames, std::string& error) {
  GifSource src{data, 0};
  int err = 0;
  GifFileType* gif = DGifOpen(&src, GifRead, &err);
  if (!gif) {
    error = GifError(err);
    return false;
  }
  // Closes the giflib handle on each way out below, the early error returns included.
  struct Closer {
    GifFileType* g;
    ~Closer() {
      int e = 0;
      DGifCloseFile(g, &e);
    }
  } closer{gif};
  // A damaged tail still leaves the frames read before it usable; the frame
  // being read when the data broke off is incomplete and dropped.
  int usable = 0;
  if (DGifSlurp(gif) != GIF_OK) {
    usable = gif->ImageCount - 1;
    if (usable <= 0) {
      error = GifError(gif->Error);
      return false;
    }
  } else {
    usable = gif->ImageCount;
  }
  if (usable <= 0) {
    error = "GIF: no frames";
    return false;
  }
  // The logical screen sets the picture's size; a frame reaching past it is clipped while drawing.
  if (!SizeOk(gif->SWidth, gif->SHeight, error)) return false;
  if (frame < 0 || frame >= usable) {
    error = "GIF: frame " + std::to_string(frame) + " of " + std::to_string(usable);
    return false;
  }
  const int w = gif->SWidth, h = gif->SHeight;
  TBitmap bmp(w, h);
  std::fill(bmp.Bits(), bmp.Bits() + size_t(w) * h, 0u);  // transparent screen
  std::vector<uint32_t> previous;
  for (int k = 0; k <= frame; ++k) {
    const SavedImage& img = gif->SavedImages[k];
    const GifImageDesc& d = img.ImageDesc;
    // These defaults stand for a frame without a graphics control block, which is why the call's
    // result is not checked. NO_TRANSPARENT_COLOR is negative and so matches no pixel index.
    GraphicsControlBlock gcb{};
    gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    DGifSavedExtensionToGCB(gif, k, &gcb);
    // A frame's own palette takes precedence over the shared one. With neither palette nor pixels
    // the frame is skipped and the screen stays as it was.
    const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
    if (!map || !img.RasterBits) continue;
    // The copy has to be taken before the frame is drawn. The requested frame needs none, as the
    // loop ends before its disposal.
    if (gcb.DisposalMode == DISPOSE_PREVIOUS && k < frame) previous.assign(bmp.Bits(), bmp.Bits() + size_t(w) * h);
    for (int y = 0; y < d.Height; ++y) {
      int sy = d.Top + y;
      if (sy < 0 || sy >= h) continue;
      for (int x = 0; x < d.Width; ++x) {
        int sx = d.Left + x;
        if (sx < 0 || sx >= w) continue;
        int index = img.RasterBits[size_t(y) * d.Width + x];
        // Transparent pixels, and indexes beyond the palette, let the earlier frames show through.
        if (index == gcb.TransparentColor || index >= map->ColorCount) continue;
        const GifColorType& c = map->Colors[index];
        bmp.Bits()[size_t(sy) * w + sx] = Premultiply(c.Red, c.Green, c.Blue, 255);
      }
    }
    // Disposal prepares the screen for the following frame, so applying it here would erase part
    // of the picture asked for.
    if (k == frame) break;
    if (gcb.DisposalMode == DISPOSE_BACKGROUND) {
      // Clears the frame's rectangle to transparent, clipped to the screen: a frame at Left 90 and
      // 20 wide on a 100-pixel screen clears columns 90 to 99.
      for (int y = std::max(0, d.Top); y < std::min(h, d.Top + d.Height); ++y)
        for (int x = std::max(0, d.Left); x < std::min(w, d.Left + d.Width); ++x) bmp.Bits()[size_t(y) * w + x] = 0;
    } else if (gcb.DisposalMode == DISPOSE_PREVIOUS && !previous.empty()) {
      std::copy(previous.begin(), previous.end(), bmp.Bits());
    }
  }
  bool alpha = false;
  // Looks at the finished screen rather than at the frames' flags, because later frames may have
  // covered every transparent spot.
  for (size_t i = 0, n = size_t(w) * h; i < n && !alpha; ++i) alpha = (bmp.Bits()[i] >> 24) != 255;
  bmp.SetHasAlpha(alpha);
  frames = usable;
  out = std::move(bmp);
  return true;
}

// ---- BMP -------------------------------------------------------------------

uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{p[3]} << 24); }
// Assembled byte by byte, so p needs no alignment; the caller must have checked that the bytes
// exist.
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

bool DecodeBmp(std::span<const uint8_t> data, TBitmap& out, std::string& error) {
  constexpr size_t kFileHeader = 14;
  constexpr size_t kInfoHeader = 40;
  // The fixed offsets read below all lie within these 54 bytes, so one check covers them.
  if (data.size() < kFileHeader + kInfoHeader) {
    error = "BMP: truncated header";
    return false;
  }
  const uint8_t* d = data.data();
  uint32_t offset = Le32(d + 10);
  uint32_t info_size = Le32(d + 14);
  int32_t width = static_cast<int32_t>(Le32(d + 18));
  int32_t height = static_cast<int32_t>(Le32(d + 22));
  uint16_t bpp = Le16(d + 28);
  uint32_t compression = Le32(d + 30);
  // Longer headers are accepted because they begin with the same fields, and the pixels are found
  // through the file header's offset.
  if (info_size < kInfoHeader) {
    error = "BMP: unsupported header";
    return false;
  }
  if ((bpp != 24 && bpp != 32) || (compression != 0 && !(compression == 3 && bpp == 32))) {
    error = "BMP: only uncompressed 24- and 32-bit pictures are supported";
    return false;
  }
  // A negative height marks rows stored top to bottom. Widening to long before negating lets even
  // the lowest 32-bit value be negated where long has 64 bits; SizeOk then rejects it.
  bool top_down = height < 0;
  long h = top_down ? -static_cast<long>(height) : height;
  if (!SizeOk(width, h, error)) return false;
  // File rows are padded to 4 bytes: 5 pixels at 24 bits are 15 bytes, and (120 + 31) / 32 * 4
  // gives 16.
  size_t stride = ((size_t(width) * bpp + 31) / 32) * 4;
  // The offset is compared first so that the subtraction cannot wrap around.
  if (offset > data.size() || data.size() - offset < stride * size_t(h)) {
    error = "BMP: pixel data truncated";
    return false;
  }
  TBitmap bmp(width, static_cast<int>(h));
  // A 32-bit BMP whose alpha bytes are all 0 predates alpha: it is opaque.
  bool any_alpha = false;
  if (bpp == 32) {
    for (long y = 0; y < h && !any_alpha; ++y) {
      const uint8_t* row = d + offset + size_t(y) * stride;
      for (int x = 0; x < width; ++x) any_alpha = any_alpha || row[x * 4 + 3] != 0;
    }
  }
  bool alpha = false;
  for (long y = 0; y < h; ++y) {
    // Bottom-up files store the last row first: with h = 3, output row 0 comes from stored row 2.
    const uint8_t* row = d + offset + size_t(top_down ? y : h - 1 - y) * stride;
    uint32_t* dst = bmp.Bits() + size_t(y) * width;
    for (int x = 0; x < width; ++x) {
      const uint8_t* px = row + size_t(x) * (bpp / 8);
      uint8_t a = (bpp == 32 && any_alpha) ? px[3] : 255;
      alpha = alpha || a != 255;
      dst[x] = Premultiply(px[2], px[1], px[0], a);
    }
  }
  bmp.SetHasAlpha(alpha);
  out = std::move(bmp);
  return true;
}

// An empty file counts as read; LoadFromMemory then reports its format as unknown.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

// Each test checks the length before it touches the bytes, so empty or short data ends as
// kUnknown.
ImageFormat SniffImageFormat(std::span<const uint8_t> d) {
  if (d.size() >= 8 && std::memcmp(d.data(), "\x89PNG\r\n\x1a\n", 8) == 0) return ImageFormat::kPng;
  if (d.size() >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF) return ImageFormat::kJpeg;
  if (d.size() >= 6 && (std::memcmp(d.data(), "GIF87a", 6) == 0 || std::memcmp(d.data(), "GIF89a", 6) == 0))
    return ImageFormat::kGif;
  if (d.size() >= 2 && d[0] == 'B' && d[1] == 'M') return ImageFormat::kBmp;
  return ImageFormat::kUnknown;
}

// A full-screen picture is thousands of 4 KiB pages, each faulted in on
// first touch, which costs more than drawing it on some virtual machines.
// Blocks of 1 MiB and more are rounded up to whole 2 MiB pages, aligned,
// and offered to the kernel as huge pages (taken where transparent huge
// pages are enabled, ignored elsewhere).
constexpr size_t kHugePage = size_t{2} << 20;
constexpr size_t kHugeFrom = size_t{1} << 20;

// Rounding up also meets aligned_alloc's demand for a multiple of the alignment. A 1920 x 1080
// picture needs 8,294,400 bytes and gets four pages, 8,388,608. Failure is turned into bad_alloc
// because a vector's allocator must not return null.
void* TBitmap::AllocatePixels(size_t bytes) {
  if (bytes < kHugeFrom) return ::operator new(bytes);
  const size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  void* p = std::aligned_alloc(kHugePage, rounded);
  if (p == nullptr) throw std::bad_alloc();
  (void)madvise(p, rounded, MADV_HUGEPAGE);
  return p;
}

// bytes must be the count given to AllocatePixels, since it alone tells which of the two heaps the
// block came from. The threshold must be the same in both functions.
void TBitmap::FreePixels(void* p, size_t bytes) noexcept {
  if (bytes < kHugeFrom) {
    ::operator delete(p);
  } else {
    std::free(p);
  }
}

namespace {

// The pixels of `to` were replaced by those of `from` (a copy or a move):
// their texts come along. Texts are kept only for qa-cli's dumps and tests;
// elsewhere a copy costs nothing more.
void TakeTextMarks(TBitmap& to, const TBitmap& from) {
  if (!KeepTextMarks()) return;
  // Stops before GetCanvas would make a canvas for nothing. Marks on the target alone still go on,
  // since they belong to pixels that are gone.
  if (BitmapTextMarks(from).empty() && BitmapTextMarks(to).empty()) return;
  static_cast<CairoCanvas&>(to.GetCanvas()).TakeTextMarksOf(from);
}

}  // namespace

TBitmap::TBitmap() = default;

// SetSize already fills new pixels with white, so only another colour needs a second pass.
TBitmap::TBitmap(int width, int height, TColor fill) {
  SetSize(width, height);
  if (fill != kColorWhite) Clear(fill);
}

// Defined here, where CairoCanvas is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
TBitmap::~TBitmap() = default;

TBitmap::TBitmap(const TBitmap& o)
    : width_(o.width_), height_(o.height_), pixels_(o.pixels_), has_alpha_(o.has_alpha_),
      frame_count_(o.frame_count_), format_(o.format_) {
  TakeTextMarks(*this, o);
}

// The target keeps its own canvas and error text. Rebind follows the pixel copy, which may have
// moved the block.
TBitmap& TBitmap::operator=(const TBitmap& o) {
  if (this == &o) return *this;
  width_ = o.width_;
  height_ = o.height_;
  pixels_ = o.pixels_;
  has_alpha_ = o.has_alpha_;
  frame_count_ = o.frame_count_;
  format_ = o.format_;
  Rebind();
  TakeTextMarks(*this, o);
  return *this;
}

// The source is left at 0 x 0 with no pixels, and its canvas is rebound because the block it drew
// on now belongs here. The new bitmap has no canvas yet.
TBitmap::TBitmap(TBitmap&& o) noexcept
    : width_(o.width_), height_(o.height_), pixels_(std::move(o.pixels_)), has_alpha_(o.has_alpha_),
      frame_count_(o.frame_count_), format_(o.format_) {
  o.width_ = o.height_ = 0;
  o.pixels_.clear();
  o.Rebind();
}

TBitmap& TBitmap::operator=(TBitmap&& o) noexcept {
  if (this == &o) return *this;
  width_ = o.width_;
  height_ = o.height_;
  pixels_ = std::move(o.pixels_);
  has_alpha_ = o.has_alpha_;
  frame_count_ = o.frame_count_;
  format_ = o.format_;
  o.width_ = o.height_ = 0;
  // May make this bitmap's canvas, so the new size and pixels must already be in place.
  TakeTextMarks(*this, o);
  o.pixels_.clear();
  o.Rebind();
  Rebind();
  return *this;
}

// Without a canvas there is nothing to do: GetCanvas later builds one on the pixels of that
// moment.
void TBitmap::Rebind() {
  if (canvas_) canvas_->Rebind();
}

void TBitmap::SetSize(int width, int height) {
  width = std::max(0, width);
  height = std::max(0, height);
  if (width == width_ && height == height_) return;
  // A second block is filled with opaque white and the overlap copied row by row, as the two
  // widths differ. Going from 100 x 50 to 80 x 60 keeps 80 columns of 50 rows and leaves 10 white
  // rows below.
  decltype(pixels_) pixels(size_t(width) * size_t(height), 0xFFFFFFFFu);
  int cw = std::min(width, width_), ch = std::min(height, height_);
  for (int y = 0; y < ch; ++y)
    std::copy_n(pixels_.data() + size_t(y) * width_, cw, pixels.data() + size_t(y) * width);
  pixels_ = std::move(pixels);
  width_ = width;
  height_ = height;
  Rebind();
}

void TBitmap::SetSizeUnset(int width, int height) {
  width = std::max(0, width);
  height = std::max(0, height);
  if (width == width_ && height == height_) return;
  pixels_.clear();  // keeps the capacity; nothing is copied
  // Adds elements without writing them, through UnsetAllocator's construct. An unchanged size
  // returns earlier and leaves the old pixels.
  pixels_.resize(size_t(width) * size_t(height));
  width_ = width;
  height_ = height;
  Rebind();
}

void TBitmap::Clear(TColor color) {
  std::fill(pixels_.begin(), pixels_.end(), ColorToPixel(ResolveColor(color)));
  has_alpha_ = false;
  // The fill has covered whatever text was drawn, so the record of it goes too.
  if (canvas_) canvas_->ClearTextMarks();
}

uint32_t TBitmap::PixelArgb(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return pixels_[size_t(y) * width_ + x];
}

TColor TBitmap::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return kColorNone;
  return PixelToColor(pixels_[size_t(y) * width_ + x]);
}

void TBitmap::SetPixel(int x, int y, TColor color) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  pixels_[size_t(y) * width_ + x] = ColorToPixel(ResolveColor(color));
}

// The canvas is tied to this bitmap object, not just to its pixels, which is why moves leave it
// behind and rebind it.
Canvas& TBitmap::GetCanvas() {
  if (!canvas_) canvas_ = std::make_unique<CairoCanvas>(*this);
  return *canvas_;
}


// Takes size, pixels and the alpha flag only; LoadFromMemory sets the frame count and format
// afterwards. The existing canvas is kept and rebound to the new block.
void TBitmap::Adopt(TBitmap&& loaded) {
  width_ = loaded.width_;
  height_ = loaded.height_;
  pixels_ = std::move(loaded.pixels_);
  has_alpha_ = loaded.has_alpha_;
  loaded.width_ = loaded.height_ = 0;
  Rebind();
}

bool TBitmap::LoadFromFile(const std::string& path, int frame) {
  std::vector<uint8_t> data;
  if (!ReadWholeFile(path, data)) {
    error_ = "cannot read " + path;
    return false;
  }
  return LoadFromMemory(data, frame);
}

bool TBitmap::LoadFromMemory(std::span<const uint8_t> data, int frame) {
  TBitmap loaded;
  int frames = 1;
  std::string error;
  ImageFormat format = SniffImageFormat(data);
  bool ok = false;
  // Any other frame number is refused for formats with a single picture; for a GIF, DecodeGif
  // checks the range itself.
  if (frame != 0 && format != ImageFormat::kGif) {
    error = "only GIF pictures have more than one frame";
  } else {
    switch (format) {
      case ImageFormat::kPng: ok = DecodePng(data, loaded, error); break;
      case ImageFormat::kJpeg: ok = DecodeJpeg(data, loaded, error); break;
      case ImageFormat::kGif: ok = DecodeGif(data, frame, loaded, frames, error); break;
      case ImageFormat::kBmp: ok = DecodeBmp(data, loaded, error); break;
      case ImageFormat::kUnknown: error = "unknown picture format"; break;
    }
  }
  if (!ok) {
    error_ = std::move(error);
    return false;
  }
  Adopt(std::move(loaded));
  frame_count_ = frames;
  format_ = format;
  error_.clear();
  return true;
}

namespace {

// The width and row count of stacked bands; false when they cannot be
// written as one picture.
bool BandsShape(std::span<const TBitmap* const> bands, int& width, int& height) {
  width = 0;
  height = 0;
  for (const TBitmap* b : bands) {
    // Null and empty bands are skipped, so they neither set the width nor cause a mismatch.
    if (b == nullptr || b->Empty()) continue;
    if (width == 0) width = b->Width();
    if (b->Width() != width) return false;
    height += b->Height();
  }
  // Limits the picture to 2^30 pixels by dividing, so the product cannot overflow: at width 1920
  // up to 559,240 rows pass. The width test comes first and guards the division.
  return width > 0 && height > 0 && height <= (1 << 30) / width;
}

}  // namespace

bool SaveStackedPng(const std::string& path, std::span<const TBitmap* const> bands) {
  std::vector<uint8_t> png;
  // Encoding finishes before the file is opened, so bands that cannot be written leave an existing
  // file untouched.
  if (!EncodeStackedPng(bands, png)) return false;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  bool ok = std::fwrite(png.data(), 1, png.size(), file) == png.size();
  // Buffered data may fail to reach the disk only at the close, so its result counts too. fclose
  // stands first in the condition so that it runs even after a failed write.
  ok = std::fclose(file) == 0 && ok;
  if (!ok) std::remove(path.c_str());  // no half-written picture
  return ok;
}

// Screen pictures go out through the run coder (ScreenPng.h): libpng's
// fastest zlib setting took five times the chart's paint.
bool EncodeStackedPng(std::span<const TBitmap* const> bands, std::vector<uint8_t>& out) {
  // Cleared before the shape check, so the caller gets no stale bytes on failure.
  out.clear();
  int width = 0, height = 0;
  if (!BandsShape(bands, width, height)) return false;
  EncodeScreenPng(bands, width, height, out);
  return true;
}

// A bitmap without pixels gives false and no file, because the stack then has no rows.
bool TBitmap::SaveToPng(const std::string& path) const {
  const TBitmap* self = this;
  return SaveStackedPng(path, std::span<const TBitmap* const>(&self, 1));
}

bool TBitmap::EncodePng(std::vector<uint8_t>& out) const {
  const TBitmap* self = this;
  return EncodeStackedPng(std::span<const TBitmap* const>(&self, 1), out);
}

}  // namespace qa
