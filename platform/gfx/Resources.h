// The program's own pictures (and other files) under assets/, embedded into
// the executable at build time, looked up by name: the file name without its
// extension, compared ASCII case-insensitively ("GPZX_HIDE" is
// assets/images/GPZX_HIDE.png). Read-only data; thread-safe.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qa {

class TBitmap;

// The bytes of the named resource; empty when there is none.
std::span<const uint8_t> FindResource(std::string_view name);
// Names of every embedded resource, in file-path order.
std::vector<std::string> ResourceNames();
// Loads the named resource as a picture; false when missing or not a picture.
bool LoadResourceBitmap(std::string_view name, TBitmap& out);

}  // namespace qa
