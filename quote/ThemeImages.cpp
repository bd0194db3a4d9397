/*
 * Keeps one program-wide set of named bitmaps, filled from the embedded resources on the first
 * lookup and searched by upper-cased name. Loading again destroys the earlier bitmaps, so pointers
 * handed out before it must not be used afterwards.
 */
#include "quote/ThemeImages.h"

#include <array>
#include <map>
#include <memory>
#include <string>

#include "core/Log.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Resources.h"

namespace qa {

namespace {

constexpr std::array<std::string_view, 6> kNames = {"FSGD", "FSDD", "YJJB_GPC_A", "YJJB_GPC_B", "YJJB_GPC_C",
                                                     "QAAI"};

std::string Upper(std::string_view s) {
  std::string out(s);
  // Only a to z change; the bytes of other characters stay as they are.
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return out;
}

struct Images {
  bool loaded = false;
  std::map<std::string, std::unique_ptr<TBitmap>> by_name;
};
Images& Store() {
  static Images images;
  return images;
}

}  // namespace

std::span<const std::string_view> ThemeImageNames() { return kNames; }

int LoadThemeImages() {
  Images& store = Store();
  // Set before the loading, so that a set with missing pictures is not loaded and logged again at
  // each lookup.
  store.loaded = true;
  store.by_name.clear();
  int loaded = 0;
  for (std::string_view name : kNames) {
    auto bitmap = std::make_unique<TBitmap>();
    if (!LoadResourceBitmap(name, *bitmap)) {
      WriteLog("Picture \"" + std::string(name) + "\" is missing from the program's resources");
      continue;
    }
    store.by_name[Upper(name)] = std::move(bitmap);
    ++loaded;
  }
  return loaded;
}

const TBitmap* ThemeImage(std::string_view name) {
  Images& store = Store();
  if (!store.loaded) (void)LoadThemeImages();
  auto it = store.by_name.find(Upper(name));
  return it == store.by_name.end() ? nullptr : it->second.get();
}

}  // namespace qa
