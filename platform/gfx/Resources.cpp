/*
 * Scans a table generated at build time from its start, and hands out spans that point straight at
 * the embedded bytes, so a lookup copies nothing.
 */
#include "platform/gfx/Resources.h"

#include <cstddef>

#include "platform/gfx/Image.h"

namespace qa {

// Generated at build time from assets/ (EmbedAssets.cmake).
struct EmbeddedAsset {
  const char* name;
  const uint8_t* data;
  size_t size;
};
extern const EmbeddedAsset kEmbeddedAssets[];
extern const size_t kEmbeddedAssetCount;

namespace {

// Folds only a to z, whatever the locale; other bytes, including those of non-ASCII characters,
// must match exactly.
bool SameAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

std::span<const uint8_t> FindResource(std::string_view name) {
  for (size_t i = 0; i < kEmbeddedAssetCount; ++i) {
    // The first match wins if two names differ only in case.
    if (SameAscii(kEmbeddedAssets[i].name, name)) return {kEmbeddedAssets[i].data, kEmbeddedAssets[i].size};
  }
  return {};
}

std::vector<std::string> ResourceNames() {
  std::vector<std::string> names;
  names.reserve(kEmbeddedAssetCount);
  for (size_t i = 0; i < kEmbeddedAssetCount; ++i) names.emplace_back(kEmbeddedAssets[i].name);
  return names;
}

bool LoadResourceBitmap(std::string_view name, TBitmap& out) {
  std::span<const uint8_t> data = FindResource(name);
  // A missing or zero-length resource returns false before out is touched.
  return !data.empty() && out.LoadFromMemory(data);
}

}  // namespace qa
