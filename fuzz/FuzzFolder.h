// A program folder of the fuzz process's own: made on first use under the
// temporary folder, set as the program folder, removed at exit. Targets that
// read a file of the program folder write each input there and read it back
// through the program's own readers.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "platform/Files.h"

namespace qa::fuzz {

inline std::string& FolderPath() {
  static std::string folder;
  return folder;
}

inline void RemoveFolder() {
  std::error_code ec;
  std::filesystem::remove_all(FolderPath(), ec);
}

// The folder, made and set as the program folder on the first call.
inline const std::string& ProgramFolder() {
  if (FolderPath().empty()) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "qa-fuzz-XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) std::abort();
    FolderPath() = tmpl;
    SetProgramDir(tmpl);
    std::atexit(RemoveFolder);
  }
  return FolderPath();
}

// Empties the folder (what the previous input left behind).
inline void ClearProgramFolder() {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(ProgramFolder(), ec)) {
    std::filesystem::remove_all(entry.path(), ec);
  }
}

// Writes the bytes as the file `name` of the program folder; its path.
inline std::string WriteProgramFile(const std::string& name, const uint8_t* data, size_t size) {
  const std::string path = ProgramFolder() + "/" + name;
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!f) std::abort();
  return path;
}

}  // namespace qa::fuzz
