/*
 * Turns a library's ".dll" name into the ".so" file that ships, looks for it in two known folders
 * and wraps the loaded handle. LibraryPath gives the absolute path that DynLib::Open demands, and
 * Symbol then reads entries from the open handle. An empty answer from LibraryPath makes Open fail
 * with an error text.
 */
#include "platform/DynLib.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#include "platform/Files.h"

namespace qa {

namespace {

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::string SharedLibraryFileName(std::string_view name) {
  // A bare ".dll" has no name part to keep, so it stays unchanged.
  if (name.size() > 4) {
    std::string_view ext = name.substr(name.size() - 4);
    bool dll = ext[0] == '.';
    for (size_t i = 1; dll && i < 4; ++i) {
      const char c = static_cast<char>(ext[i] | 0x20);
      dll = c == "dll"[i - 1];
    }
    if (dll) return std::string(name.substr(0, name.size() - 4)) + ".so";
  }
  return std::string(name);
}

const std::string& ExecutableDir() {
  static const std::string dir = [] {
    char buf[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return std::string(".");
    return ExtractFileDir(std::string_view(buf, static_cast<size_t>(n)));
  }();
  return dir;
}

std::string LibraryPath(std::string_view name) {
  const std::string file = SharedLibraryFileName(name);
  if (file.empty() || file.find('/') != std::string::npos) return {};
  for (const std::string* dir : {&ProgramDir(), &ExecutableDir()}) {
    std::string path = JoinPath(*dir, file);
    // ProgramDir may still be relative (it starts as "."); such a path is passed over because Open
    // would refuse it.
    if (!path.empty() && path[0] == '/' && IsRegularFile(path)) return path;
  }
  return {};
}

DynLib::~DynLib() { Close(); }

bool DynLib::Open(const std::string& absolute_path) {
  Close();
  error_.clear();
  if (absolute_path.empty() || absolute_path[0] != '/') {
    error_ = "not an absolute path: " + absolute_path;
    return false;
  }
  // RTLD_NOW reports unresolved functions here, not at their first call; RTLD_LOCAL keeps the
  // library's symbols from resolving references of libraries loaded later.
  handle_ = ::dlopen(absolute_path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    const char* e = ::dlerror();
    error_ = e != nullptr ? e : "dlopen failed";
    return false;
  }
  path_ = absolute_path;
  return true;
}

void DynLib::Close() {
  if (handle_ != nullptr) ::dlclose(handle_);
  handle_ = nullptr;
  path_.clear();
}

void* DynLib::Symbol(const char* name) const {
  if (handle_ == nullptr || name == nullptr || *name == 0) return nullptr;
  return ::dlsym(handle_, name);
}

}  // namespace qa
