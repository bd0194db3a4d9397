// A temporary folder for a test, removed with everything in it when the
// object dies. Optionally made the program folder for the test's duration.
#pragma once

#include <string>

namespace qa::test {

class TempDir {
 public:
  // as_program_dir: SetProgramDir(path) now, restored on destruction.
  explicit TempDir(bool as_program_dir = false);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // path() + "/" + relative
  std::string Sub(const std::string& relative) const;
  // Writes a file (creating folders); returns its path.
  std::string Write(const std::string& relative, const std::string& bytes) const;
  // Reads a whole file ("" when missing).
  std::string Read(const std::string& relative) const;

 private:
  std::string path_;
  std::string old_program_dir_;
  bool as_program_dir_;
};

}  // namespace qa::test
