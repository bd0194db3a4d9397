// Shared libraries loaded by absolute path (dlopen), never through the
// system's search path.
//
// A library of the program is named as the program's other files name it
// ("Qadywq.dll"); on Linux it ships as the same name with ".dll" replaced by
// ".so" ("Qadywq.so"; other names are used unchanged). LibraryPath looks for
// that file in the program folder first, then in the folder of the running
// executable (build trees and tests keep the libraries beside their
// programs), and answers an absolute path.
//
// Threads: the functions are safe on any thread. A DynLib is owned by one
// object; Close (or the destructor) unloads it, and entry pointers taken from
// it are dead afterwards.
#pragma once

#include <string>
#include <string_view>

namespace qa {

// "X.dll" (letter case of the extension ignored) -> "X.so"; other names unchanged.
std::string SharedLibraryFileName(std::string_view name);
// The folder of the running executable (absolute, no trailing '/').
const std::string& ExecutableDir();
// The absolute path of the library file `name` (mapped as above) in the
// program folder, else in the executable's folder; empty when neither holds it.
std::string LibraryPath(std::string_view name);

class DynLib {
 public:
  DynLib() = default;
  ~DynLib();
  DynLib(const DynLib&) = delete;
  DynLib& operator=(const DynLib&) = delete;

  // Loads the file at an absolute path. False (with Error() set) for a
  // relative path or when the file does not load; a loaded library is
  // unloaded first.
  bool Open(const std::string& absolute_path);
  void Close();
  bool Loaded() const { return handle_ != nullptr; }
  // The entry's address or nullptr.
  void* Symbol(const char* name) const;
  const std::string& Error() const { return error_; }
  const std::string& Path() const { return path_; }

 private:
  void* handle_ = nullptr;
  std::string path_;
  std::string error_;
};

}  // namespace qa
