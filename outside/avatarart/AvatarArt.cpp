// Our picture library: generated player faces (a coloured disc with two
// eyes, the colour from the face number) and table pictures (a green or
// grey table top). Edition QA_AVATAR_EDITION.
#include <cstdint>
#include <initializer_list>
#include <cstdlib>
#include <cstring>

#include "outside/QaCardroom.h"

#ifndef QA_AVATAR_EDITION
#define QA_AVATAR_EDITION "1.0"
#endif

namespace {

// Zeroed memory leaves every pixel not drawn later fully transparent. The caller releases it with
// free(), so it must come from the malloc family. The sizes are written only on success, and
// either pointer may be null.
unsigned char* NewPicture(int32_t w, int32_t h, int32_t* width, int32_t* height) {
  auto* p = static_cast<unsigned char*>(std::calloc(static_cast<size_t>(w) * h, 4));
  if (p && width) *width = w;
  if (p && height) *height = h;
  return p;
}

// Does no bounds check, so callers keep x and y inside the picture. With w = 32, pixel (2, 1)
// starts at byte (32 + 2) * 4 = 136.
void Put(unsigned char* p, int32_t w, int x, int y, uint32_t rgb) {
  unsigned char* px = p + (static_cast<size_t>(y) * w + x) * 4;
  px[0] = static_cast<unsigned char>(rgb >> 16);
  px[1] = static_cast<unsigned char>(rgb >> 8);
  px[2] = static_cast<unsigned char>(rgb);
  px[3] = 255;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void GetEdition(unsigned char* buffer) {
  if (!buffer) return;
  const size_t n = std::strlen(QA_AVATAR_EDITION);
  // One byte holds the length, so the edition may have at most 255 bytes; no terminating zero is
  // written.
  buffer[0] = static_cast<unsigned char>(n);
  std::memcpy(buffer + 1, QA_AVATAR_EDITION, n);
}

__attribute__((visibility("default"))) unsigned char* GetFaceBitMap(int32_t face, int32_t* width, int32_t* height) {
  constexpr int32_t kSide = 32;
  unsigned char* p = NewPicture(kSide, kSide, width, height);
  if (!p) return nullptr;
  static const uint32_t palette[] = {0xE0A060, 0x60A0E0, 0xE06080, 0x80C060, 0xC080E0, 0xE0C040};
  // The unsigned cast keeps the index within 0..5 for negative faces too: 7 picks entry 1, -1
  // picks entry 3.
  const uint32_t skin = palette[static_cast<uint32_t>(face) % 6];
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const int dx = x - 16, dy = y - 16;
      // Radius 14 around (16, 16) spans 2..30, inside the 32-pixel side.
      if (dx * dx + dy * dy <= 14 * 14) Put(p, kSide, x, y, skin);
    }
  }
  // Drawn after the disc, which would otherwise cover them.
  for (int ex : {11, 21}) {
    for (int y = 11; y < 14; ++y) {
      for (int x = ex - 1; x <= ex + 1; ++x) Put(p, kSide, x, y, 0x202020);
    }
  }
  for (int x = 11; x <= 21; ++x) Put(p, kSide, x, 22, 0x802020);
  return p;
}

__attribute__((visibility("default"))) unsigned char* GetBackMap(int32_t kind, int32_t* width, int32_t* height) {
  constexpr int32_t kSide = 64;
  unsigned char* p = NewPicture(kSide, kSide, width, height);
  if (!p) return nullptr;
  const uint32_t top = kind == 0 ? 0x208040 : 0x909090;
  for (int y = 8; y < 56; ++y) {
    // The two outermost pixels on each side (8, 9 and 54, 55) form the rim.
    for (int x = 8; x < 56; ++x) Put(p, kSide, x, y, (x < 10 || x > 53 || y < 10 || y > 53) ? 0x604020 : top);
  }
  return p;
}

}  // extern "C"
