// The shared libraries this process has mapped (/proc/self/maps): to check
// what a command loaded. Header only.
#pragma once

#include <fstream>
#include <set>
#include <string>

namespace qa::test {

// The paths of mapped files whose names look like shared libraries.
inline std::set<std::string> MappedLibraries() {
  std::set<std::string> out;
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);) {
    const size_t slash = line.find('/');
    if (slash == std::string::npos) continue;
    const std::string path = line.substr(slash);
    if (path.find(".so") != std::string::npos) out.insert(path);
  }
  return out;
}

// The mapped libraries whose path holds one of the GUI toolkit's or the web
// engine's names, or the live display's own module.
inline std::set<std::string> MappedDesktopLibraries() {
  std::set<std::string> out;
  for (const std::string& path : MappedLibraries()) {
    for (const char* name : {"libgtk-3", "libgdk-3", "libwebkit2gtk", "libjavascriptcoregtk", "QaLive.so"}) {
      if (path.find(name) != std::string::npos) out.insert(path);
    }
  }
  return out;
}

}  // namespace qa::test
