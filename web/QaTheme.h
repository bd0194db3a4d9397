// The pictures of the stock-pool windows and a few other parts of the
// program, loaded once from the embedded resources (assets/images, names
// compared without regard to case): the row and header check boxes, the
// two sort marks, the margin-trading badge, the empty-list picture, the
// horn of the DYWQ overlays and the signal pictures of the pool signals.
// A missing picture is logged once and stays empty (drawing it draws
// nothing). The set lives to the end of the run. GUI thread only.
#pragma once

#include <string_view>

namespace qa {
class TBitmap;
}

namespace qa::web {

inline constexpr const char* kPicChecked = "Checked2";
inline constexpr const char* kPicUnchecked = "UnChecked1";
inline constexpr const char* kPicSortAsc = "HeaderSortAsc";
inline constexpr const char* kPicSortDesc = "HeaderSortDesc";
inline constexpr const char* kPicMarginBadge = "MyStockR";
inline constexpr const char* kPicEmptyList = "MyStockEmpty";

// Every name of the set, in load order.
const std::string_view* ThemePictureNames(int& count);
// Loads the set (once; later calls do nothing).
void LoadQaTheme();
// The named picture of the set (loaded on first use); an empty picture for
// a name the set lacks or could not load.
const TBitmap& ThemePicture(std::string_view name);
// How many pictures of the set failed to load.
int MissingThemePictures();

}  // namespace qa::web
