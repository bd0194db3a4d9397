// The program's named pictures that the signal-picture table hands out
// ("FSGD", "FSDD", "YJJB_GPC_A", "YJJB_GPC_B", "YJJB_GPC_C", "QAAI"), loaded
// once from the embedded resources. GUI thread.
#pragma once

#include <span>
#include <string_view>

namespace qa {

class TBitmap;

// The names LoadThemeImages loads.
std::span<const std::string_view> ThemeImageNames();
// Loads every named picture (again); a missing one is logged and left empty.
// Returns the number loaded.
int LoadThemeImages();
// The loaded picture of that name (case ignored), or nullptr; loads the set
// on first use.
const TBitmap* ThemeImage(std::string_view name);

}  // namespace qa
