/*
 * Loads a fixed list of pictures into one map on first use and serves them by name from then on.
 * Loading, lookup and the missing count all go through Theme(), so whichever is called first
 * triggers the load.
 */
#include "web/QaTheme.h"

#include <array>
#include <map>
#include <string>

#include "core/Log.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Resources.h"

namespace qa::web {
namespace {

constexpr std::array<std::string_view, 13> kThemeNames = {
    kPicChecked, kPicUnchecked, kPicSortAsc, kPicSortDesc, kPicMarginBadge, kPicEmptyList, "XiaoLaba",
    "FSGD",      "FSDD",        "YJJB_GPC_A", "YJJB_GPC_B", "YJJB_GPC_C", "QAAI"};

struct ThemeSet {
  std::map<std::string, TBitmap> pictures;  // by upper-case name
  int missing = 0;
};

// Applied both when storing and when looking up; a key built any other way would miss. Only ASCII
// letters change.
std::string ThemeKey(std::string_view name) {
  std::string k(name);
  for (char& c : k) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  return k;
}

// Never deleted, and the map gains no entries after the load, so the references ThemePicture hands
// out stay valid even while other statics are destroyed.
ThemeSet& Theme() {
  static ThemeSet* set = [] {
    auto* s = new ThemeSet;
    for (std::string_view name : kThemeNames) {
      const std::string key = ThemeKey(name);
      TBitmap& pic = s->pictures[key];
      if (!LoadResourceBitmap(name, pic)) {
        ++s->missing;
        // Drops whatever a failed load may have left, so the name stays in the map with an empty
        // picture.
        pic = TBitmap();
        WriteLog("QaTheme: picture \"" + std::string(name) + "\" missing");
      }
    }
    return s;
  }();
  return *set;
}

}  // namespace

const std::string_view* ThemePictureNames(int& count) {
  count = static_cast<int>(kThemeNames.size());
  return kThemeNames.data();
}

void LoadQaTheme() { (void)Theme(); }

const TBitmap& ThemePicture(std::string_view name) {
  static const TBitmap empty;
  ThemeSet& set = Theme();
  auto it = set.pictures.find(ThemeKey(name));
  return it != set.pictures.end() ? it->second : empty;
}

int MissingThemePictures() { return Theme().missing; }

}  // namespace qa::web
