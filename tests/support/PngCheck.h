// Checks a PNG file the program wrote against the picture it was made
// from: its colour type, every chunk's CRC, the zlib stream (its Adler-32 and length, by
// zlib's own inflate) and every pixel, decoded by libpng. Header only; the
// program links libpng and zlib (qa_gfx).
#pragma once

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/gfx/Image.h"

namespace qa::test {

// The straight RGBA bytes of a premultiplied pixel, as a PNG holds them.
inline void StraightRgba(uint32_t p, uint8_t* out) {
  const uint32_t a = p >> 24;
  uint32_t c[3] = {(p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF};
  if (a != 0 && a != 255) {
    for (uint32_t& v : c) v = std::min<uint32_t>(255, (v * 255 + a / 2) / a);
  }
  out[0] = static_cast<uint8_t>(c[0]);
  out[1] = static_cast<uint8_t>(c[1]);
  out[2] = static_cast<uint8_t>(c[2]);
  out[3] = static_cast<uint8_t>(a);
}

// Empty when png holds exactly the pixels of `bands` stacked (a palette
// when they have at most 256 colours, else RGB when no band has the alpha
// flag and every pixel is opaque, else RGBA); else what differs first.
inline std::string PngMismatch(const std::vector<uint8_t>& png, const std::vector<const TBitmap*>& bands) {
  auto u32 = [&](size_t at) {
    return uint32_t{png[at]} << 24 | uint32_t{png[at + 1]} << 16 | uint32_t{png[at + 2]} << 8 | png[at + 3];
  };
  static const uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (png.size() < 8 || !std::equal(kSignature, kSignature + 8, png.begin())) return "no PNG signature";
  std::vector<uint8_t> idat;
  uint32_t width = 0, height = 0;
  int colour = -1;
  bool end = false;
  for (size_t at = 8; !end;) {
    if (at + 12 > png.size()) return "chunk past the end";
    const uint32_t n = u32(at);
    if (at + 12 + n > png.size()) return "chunk past the end";
    const std::string type(png.begin() + at + 4, png.begin() + at + 8);
    if (crc32(0, png.data() + at + 4, n + 4) != u32(at + 8 + n)) return "bad CRC of " + type;
    if (type == "IHDR") {
      width = u32(at + 8);
      height = u32(at + 12);
      colour = png[at + 17];
    } else if (type == "IDAT") {
      idat.insert(idat.end(), png.begin() + at + 8, png.begin() + at + 8 + n);
    } else if (type == "IEND") {
      end = true;
    }
    at += 12 + n;
  }
  size_t rows = 0;
  bool opaque = true;
  std::set<uint32_t> colours;
  for (const TBitmap* b : bands) {
    if (b == nullptr || b->Empty()) continue;
    rows += b->Height();
    opaque = opaque && !b->HasAlpha();
    for (int i = 0; i < b->Width() * b->Height(); ++i) {
      opaque = opaque && (b->Bits()[i] >> 24) == 0xFF;
      if (colours.size() <= 256) colours.insert(b->Bits()[i]);
    }
  }
  const bool palette = colours.size() <= 256;
  const int channels = palette ? 1 : opaque ? 3 : 4;
  if (colour != (palette ? 3 : opaque ? 2 : 6)) return "colour type " + std::to_string(colour);
  if (rows != height) return "height " + std::to_string(height);
  // zlib checks the stream's own sum and length.
  uLongf raw_size = static_cast<uLongf>(height * (1 + size_t(width) * channels));
  std::vector<uint8_t> raw(raw_size + 1);
  uLongf got = raw_size + 1;
  const int z = uncompress(raw.data(), &got, idat.data(), static_cast<uLong>(idat.size()));
  if (z != Z_OK) return "zlib stream: error " + std::to_string(z);
  if (got != raw_size) return "inflated " + std::to_string(got) + " bytes, not " + std::to_string(raw_size);

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return image.message;
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) return image.message;
  size_t y0 = 0;
  for (const TBitmap* b : bands) {
    if (b == nullptr || b->Empty()) continue;
    if (static_cast<uint32_t>(b->Width()) != width) return "width " + std::to_string(width);
    for (int y = 0; y < b->Height(); ++y) {
      for (int x = 0; x < b->Width(); ++x) {
        uint8_t want[4];
        StraightRgba(b->Bits()[size_t(y) * b->Width() + x], want);
        const uint8_t* have = rgba.data() + ((y0 + y) * width + x) * 4;
        if (!std::equal(want, want + 4, have)) {
          return "pixel " + std::to_string(x) + "," + std::to_string(y0 + y) + " differs";
        }
      }
    }
    y0 += b->Height();
  }
  return "";
}

}  // namespace qa::test
