// Small helpers the settings sections share: numbered key names and colour
// values as the settings file stores them (plain integers).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/gfx/GfxTypes.h"

namespace qa::section_keys {

// The section of the general switches.
inline constexpr std::string_view kSetting = "Setting";

// "<word><i>": "Days1", "Color12".
inline std::string Key(std::string_view word, int i) { return std::string(word) + std::to_string(i); }

inline int32_t AsInt(TColor c) { return static_cast<int32_t>(c); }
inline TColor AsColor(int32_t v) { return static_cast<TColor>(v); }

}  // namespace qa::section_keys
