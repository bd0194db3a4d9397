/*
 * Creates a uniquely named folder under the system's temporary path and resolves relative names
 * against it. Destruction first gives back the program folder, if it was taken over, and then
 * deletes the tree.
 */
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/Files.h"

namespace qa::test {

TempDir::TempDir(bool as_program_dir) : as_program_dir_(as_program_dir) {
  // mkdtemp replaces the six X's in place, so it needs a writable string, and the path is known
  // only after the call.
  std::string tmpl = (std::filesystem::temp_directory_path() / "qa-test-XXXXXX").string();
  if (mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
  if (as_program_dir_) {
    old_program_dir_ = ProgramDir();
    SetProgramDir(path_);
  }
}

TempDir::~TempDir() {
  if (as_program_dir_) SetProgramDir(old_program_dir_);
  // With an error code remove_all reports a failure instead of throwing, which a destructor must
  // not do.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string TempDir::Sub(const std::string& relative) const { return path_ + "/" + relative; }

std::string TempDir::Write(const std::string& relative, const std::string& bytes) const {
  std::filesystem::path p = Sub(relative);
  std::filesystem::create_directories(p.parent_path());
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return p.string();
}

std::string TempDir::Read(const std::string& relative) const {
  std::ifstream f(Sub(relative), std::ios::binary);
  std::ostringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

}  // namespace qa::test
