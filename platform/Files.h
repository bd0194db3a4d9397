// Files and folders: the program folder, paths with '/', record files opened
// with retries under flock, whole-file atomic replacement and Windows-style
// masks. Thread-safe; every failure is reported through the result.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qa {

// "<what>: <the system's text of err>" (error texts of file and socket calls).
std::string ErrnoText(const char* what, int err);

// ---- program folder -------------------------------------------------------

// The program folder: QA_HOME when set, else the folder of the executable
// (argv0 resolved through /proc/self/exe). Makes it the working directory.
// Returns the folder (absolute, without a trailing '/').
std::string InitProgramDir(const char* argv0);
// The program folder set by InitProgramDir or SetProgramDir ("." before).
const std::string& ProgramDir();
// Sets the program folder (tests, tools); does not change directory.
// REQUIRES: no other thread uses ProgramDir() meanwhile (set it at start-up).
void SetProgramDir(std::string dir);
// The program file's name as the other programs and the update lists know it ("QaStock.exe");
// derived names replace the extension ("QaStock.log").
const std::string& ProgramFileName();
void SetProgramFileName(std::string name);

// ---- paths ----------------------------------------------------------------

// Joins parts with exactly one '/' between them; accepts '\\' in parts and
// turns it into '/'. An empty part is skipped.
std::string JoinPath(std::string_view a, std::string_view b);
// A path relative to the program folder (absolute paths pass unchanged).
std::string ProgramPath(std::string_view relative);
std::string ExtractFileName(std::string_view path);
std::string ExtractFileDir(std::string_view path);   // without trailing '/'
std::string ExtractFileExt(std::string_view path);   // with the dot, or ""
std::string ChangeFileExt(std::string_view path, std::string_view ext);

// ---- simple queries and operations -----------------------------------------

bool FileExists(const std::string& path);       // a regular file
bool DirectoryExists(const std::string& path);
int64_t FileSize(const std::string& path);      // -1 when missing
bool ForceDirectories(const std::string& path); // creates missing parents
bool DeleteFileAt(const std::string& path);     // true when gone afterwards
bool RenameFileAt(const std::string& from, const std::string& to);
bool RemoveDirectoryTree(const std::string& path);
// File modification time as market-time TDateTime, 0 when missing.
double FileAge(const std::string& path);

// Windows-style mask match, ASCII case-insensitive: '*' any run, '?' one
// character; "*.*" also matches names without a dot.
bool MatchesMask(std::string_view name, std::string_view mask);
// Names (without folder) of the regular files in dir that match mask, sorted
// by name. Hidden files (leading '.') are left out, among them the temporary
// files of ReplaceFileAtomic. Empty when dir cannot be read.
std::vector<std::string> ListFiles(const std::string& dir, std::string_view mask);
// Finds an existing entry of dir whose name equals name ignoring ASCII case;
// returns the full path, or JoinPath(dir, name) when none exists.
std::string FindCaseInsensitive(const std::string& dir, std::string_view name);

// ---- record files ---------------------------------------------------------

// Open modes of record files.
enum class OpenMode {
  kRead,       // existing file, shared lock
  kReadWrite,  // existing file, exclusive lock
  kCreate,     // create or truncate, exclusive lock
  kAppend,     // create when missing, position at end, exclusive lock
};

// Retry policy: the program tries up to 21 times, 50 ms apart (the wait goes
// through the current Clock, so tests do not sleep).
struct RetryPolicy {
  int attempts = 21;
  int delay_ms = 50;
};

// A file held open with an advisory lock (flock) for its lifetime.
class LockedFile {
 public:
  LockedFile() = default;
  ~LockedFile();
  LockedFile(LockedFile&& other) noexcept;
  LockedFile& operator=(LockedFile&& other) noexcept;
  LockedFile(const LockedFile&) = delete;
  LockedFile& operator=(const LockedFile&) = delete;

  // Opens path; creates missing folders for kCreate and kAppend. Retries
  // opening and locking by the policy (no wait after the last attempt); a
  // missing file (kRead, kReadWrite) or a permanent error fails at once.
  // kCreate empties the file only once the lock is held. Returns false (and
  // logs nothing) when every attempt failed; error() says why.
  [[nodiscard]] bool Open(const std::string& path, OpenMode mode, RetryPolicy retry = {});
  void Close();
  bool is_open() const { return fd_ >= 0; }
  const std::string& error() const { return error_; }

  int64_t Size() const;
  [[nodiscard]] bool Seek(int64_t offset);
  // Reads exactly out.size() bytes; false on a short read (error() says how
  // many bytes were there).
  [[nodiscard]] bool ReadExact(std::span<uint8_t> out);
  // Reads up to out.size() bytes; returns the count (0 at end, -1 on error).
  int64_t ReadSome(std::span<uint8_t> out);
  // Writes all bytes; a short write is an error.
  [[nodiscard]] bool WriteAll(std::span<const uint8_t> data);
  [[nodiscard]] bool Truncate(int64_t size);
  [[nodiscard]] bool Sync();

 private:
  int fd_ = -1;
  std::string error_;
};

// Reads the whole file under a shared lock (with retries). False when missing
// or unreadable.
[[nodiscard]] bool ReadWholeFile(const std::string& path, std::string& out, RetryPolicy retry = {});
// Replaces the whole file atomically: writes a hidden temporary file beside
// it, syncs, and renames it over the target. Creates missing folders; the new
// file keeps the old one's permission bits. A reader that holds the old file
// keeps reading it whole and the next open sees the new file, so a reader
// never sees a half-written file and readers never hold up the replacement.
// It does not wait for flocks on the old file: callers that mix in-place
// writes with replacement of one file serialise them themselves. retry
// governs creating the temporary file. False on any failure (the target is
// then unchanged and no temporary file is left).
[[nodiscard]] bool ReplaceFileAtomic(const std::string& path, std::span<const uint8_t> data,
                                     RetryPolicy retry = {});
[[nodiscard]] bool ReplaceFileAtomic(const std::string& path, std::string_view data,
                                     RetryPolicy retry = {});
// As ReplaceFileAtomic; on failure `error` says what failed and why (the
// system's reason). With private_file the temporary file is created 0600 and
// the new file stays 0600, whatever mode the old one had: a secret is never
// readable by others, not even while it is being written.
[[nodiscard]] bool ReplaceFileChecked(const std::string& path, std::span<const uint8_t> data, std::string& error,
                                      bool private_file = false, RetryPolicy retry = {});
// Tests only (as root, file modes stop nothing): a fault for whole-file
// replacements. For each path it answers an errno value (0: none); a
// replacement given one fails with that cause before anything is written,
// as in a folder turned read-only. Null: no fault.
using FileReplaceFault = int (*)(const std::string& path);
void SetFileReplaceFault(FileReplaceFault fault);
// Appends bytes under an exclusive lock, creating file and folders.
[[nodiscard]] bool AppendToFile(const std::string& path, std::string_view data, RetryPolicy retry = {});

// Files holding secrets are created with mode 0600.
[[nodiscard]] bool SetPrivateMode(const std::string& path);

// ---- temporary files --------------------------------------------------------
// Whole-file rewrites write ".<name>.tmp<pid>_<n>" beside the target and
// rename it into place. A process killed meanwhile leaves its temporary file
// behind; the next start removes such files of processes that are gone.

// A fresh temporary name for a file called `name` (no folder), in the
// pattern above, owned by this process.
std::string OwnTempFileName(std::string_view name);
// The process id in a temporary name of that pattern; 0 for any other name.
int64_t OwnTempFileProcess(std::string_view name);
// Deletes the regular files under root (folders max_depth levels deep;
// symbolic links are not followed) whose names are temporary names of a
// process that no longer exists. Files of this process and of running ones
// stay. Returns the deleted paths.
std::vector<std::string> RemoveStaleTempFiles(const std::string& root, int max_depth = 4);

}  // namespace qa
