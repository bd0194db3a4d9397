// A folder of its own for a benchmark process, under the system's temporary
// folder, removed with what it holds when the process ends.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace qa::bench {

// Makes "qa_bench_<what>_XXXXXX" in the temporary folder and returns its
// path. Every folder made is removed at exit, after the objects of static
// duration made before the first call (a program folder's store, say, whose
// destruction still writes) are gone.
inline std::string ProcessFolder(const std::string& what) {
  struct Made {
    std::vector<std::string> folders;
    ~Made() {
      for (const std::string& f : folders) {
        std::error_code ec;
        std::filesystem::remove_all(f, ec);
      }
    }
  };
  static Made made;
  std::string path = (std::filesystem::temp_directory_path() / ("qa_bench_" + what + "_XXXXXX")).string();
  if (::mkdtemp(path.data()) == nullptr) return std::filesystem::temp_directory_path().string();
  made.folders.push_back(path);
  return path;
}

}  // namespace qa::bench
