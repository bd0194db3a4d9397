/*
 * Keeps the program folder, takes paths apart and joins them, lists folders, and reads and writes
 * data files that several processes may share. Record files go through LockedFile, which holds a
 * flock from Open to Close; whole files are replaced by writing a temporary file beside the target
 * and renaming it over. The two meet in LockedFile::Open, which checks after locking that its path
 * still names the file it opened. Temporary names carry the process id, which lets
 * RemoveStaleTempFiles recognise the leftovers of processes that have ended. InitProgramDir or
 * SetProgramDir has to run before ProgramPath gives useful answers, and no lock guards that shared
 * string.
 */
#include "platform/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "platform/Clock.h"

namespace qa {
namespace {

// The accessors hand out a reference to this one string, so a later change shows through
// references taken earlier. Set it before other threads read it.
std::string& ProgramDirStorage() {
  static std::string dir = ".";
  return dir;
}

std::string& ProgramFileNameStorage() {
  static std::string name = "QaStock.exe";
  return name;
}

bool IsSep(char c) { return c == '/' || c == '\\'; }

// The locale plays no part, and bytes outside A to Z pass unchanged.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

std::string WithSlashes(std::string_view s) {
  std::string out(s);
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

// Index of the last separator, or npos.
size_t LastSep(std::string_view path) { return path.find_last_of("/\\"); }

}  // namespace

std::string ErrnoText(const char* what, int err) {
  std::string s(what);
  s += ": ";
  s += std::strerror(err);
  return s;
}

namespace {

// Errors that another attempt may cure: a lock held elsewhere, an
// interrupted call, descriptor exhaustion.
bool IsTransient(int err) {
  return err == EWOULDBLOCK || err == EAGAIN || err == EINTR || err == EMFILE || err == ENFILE ||
         err == EBUSY || err == ETXTBSY;
}

// '*' any run (also empty), '?' exactly one character; ASCII case ignored.
bool WildMatch(std::string_view name, std::string_view mask) {
  // Matches greedily and goes back only to the latest '*': star is its place in the mask, resume
  // the place in the name where its run currently ends. For "abcbd" and "*bd" the first 'b'
  // matches but 'c' is not 'd', so the run grows to "abc" and the rest, "bd", fits.
  size_t n = 0, m = 0;
  size_t star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == '?' || (mask[m] != '*' && LowerAscii(mask[m]) == LowerAscii(name[n])))) {
      ++n;
      ++m;
    } else if (m < mask.size() && mask[m] == '*') {
      star = m++;
      resume = n;
    } else if (star != std::string_view::npos) {
      // Mismatch after a star: let the star swallow one more character and try the rest of the
      // mask again from there.
      m = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  // The name is used up, so the mask fits only if nothing but stars was left of it.
  return m == mask.size();
}

struct DirCloser {
  void operator()(DIR* d) const { if (d != nullptr) closedir(d); }
};

// Calls fn(name) for every entry of dir that is a regular file (symbolic
// links followed), skipping "." and "..". False when dir cannot be read.
template <typename Fn>
bool ForEachEntry(const std::string& dir, bool files_only, Fn&& fn) {
  std::unique_ptr<DIR, DirCloser> d(opendir(dir.empty() ? "." : dir.c_str()));
  if (!d) return false;
  const int dfd = dirfd(d.get());
  while (dirent* e = readdir(d.get())) {
    const char* name = e->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    if (files_only) {
      bool regular = e->d_type == DT_REG;
      // Some file systems do not report a type, and a link reports only itself; fstatat without
      // flags looks at the link's target.
      if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
        struct stat st;
        regular = fstatat(dfd, name, &st, 0) == 0 && S_ISREG(st.st_mode);
      }
      if (!regular) continue;
    }
    // The view points into the buffer of readdir, so fn must copy any name it keeps.
    fn(std::string_view(name));
  }
  return true;
}

std::atomic<uint64_t> g_temp_counter{0};

// Syncs a folder so that a rename inside it survives a crash. Best effort.
void SyncDirectory(const std::string& dir) {
  const int fd = open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)fsync(fd);
  close(fd);
}

}  // namespace

// ---- program folder -------------------------------------------------------

std::string InitProgramDir(const char* argv0) {
  namespace fs = std::filesystem;
  // QA_HOME wins and is created when missing; otherwise the folder of the running executable is
  // used, and argv0 only if the /proc link cannot be read. Relative values are made absolute
  // against the current folder, so this must come before the chdir below.
  std::error_code ec;
  std::string dir;
  if (const char* home = std::getenv("QA_HOME"); home != nullptr && *home != '\0') {
    fs::create_directories(home, ec);
    dir = fs::absolute(home, ec).lexically_normal().string();
  } else {
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec && argv0 != nullptr && *argv0 != '\0') exe = fs::absolute(argv0, ec);
    dir = exe.parent_path().lexically_normal().string();
  }
  if (dir.empty()) dir = fs::current_path(ec).string();
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  if (chdir(dir.c_str()) != 0) {
    // Keep going with absolute paths; the folder may be read-only or gone.
  }
  // Stored even when chdir failed; paths built by ProgramPath do not depend on the current folder
  // as long as this one is absolute.
  ProgramDirStorage() = dir;
  return dir;
}

const std::string& ProgramDir() { return ProgramDirStorage(); }

void SetProgramDir(std::string dir) { ProgramDirStorage() = std::move(dir); }

const std::string& ProgramFileName() { return ProgramFileNameStorage(); }

void SetProgramFileName(std::string name) { ProgramFileNameStorage() = std::move(name); }

// ---- paths ----------------------------------------------------------------

std::string JoinPath(std::string_view a, std::string_view b) {
  // Exactly one '/' ends up between the parts, and backslashes become slashes: "data\" and
  // "\day\x.dat" give "data/day/x.dat". Leading separators of b are dropped, so an absolute b
  // lands below a instead of replacing it.
  if (a.empty()) return WithSlashes(b);
  if (b.empty()) return WithSlashes(a);
  size_t a_end = a.size();
  while (a_end > 1 && IsSep(a[a_end - 1])) --a_end;  // keep a lone root "/"
  size_t b_begin = 0;
  while (b_begin < b.size() && IsSep(b[b_begin])) ++b_begin;
  std::string out;
  out.reserve(a_end + 1 + (b.size() - b_begin));
  out.append(a.substr(0, a_end));
  std::replace(out.begin(), out.end(), '\\', '/');
  if (out.back() != '/') out.push_back('/');
  const size_t tail = out.size();
  out.append(b.substr(b_begin));
  std::replace(out.begin() + static_cast<std::ptrdiff_t>(tail), out.end(), '\\', '/');
  return out;
}

std::string ProgramPath(std::string_view relative) {
  // Only a leading '/' marks an absolute path here; a leading backslash is joined below the
  // program folder.
  if (!relative.empty() && relative.front() == '/') return std::string(relative);
  return JoinPath(ProgramDir(), relative);
}

std::string ExtractFileName(std::string_view path) {
  const size_t sep = LastSep(path);
  return std::string(sep == std::string_view::npos ? path : path.substr(sep + 1));
}

std::string ExtractFileDir(std::string_view path) {
  size_t sep = LastSep(path);
  // Empty means that the path names no folder. JoinPath then adds no prefix, and SyncDirectory and
  // ForEachEntry take it as the current folder.
  if (sep == std::string_view::npos) return {};
  size_t end = sep;
  while (end > 0 && IsSep(path[end - 1])) --end;
  if (end == 0) return "/";  // a file in the root folder
  return WithSlashes(path.substr(0, end));
}

std::string ExtractFileExt(std::string_view path) {
  const size_t sep = LastSep(path);
  const size_t start = sep == std::string_view::npos ? 0 : sep + 1;
  const size_t dot = path.rfind('.');
  // A dot before the last separator belongs to a folder: "v1.2/data" has no extension. The result
  // includes the dot, and a name such as ".conf" is all extension.
  if (dot == std::string_view::npos || dot < start) return {};
  return std::string(path.substr(dot));
}

std::string ChangeFileExt(std::string_view path, std::string_view ext) {
  const size_t sep = LastSep(path);
  const size_t start = sep == std::string_view::npos ? 0 : sep + 1;
  size_t dot = path.rfind('.');
  // Without an extension the new one is appended: "data" with ".bak" gives "data.bak". The dot has
  // to be part of ext.
  if (dot == std::string_view::npos || dot < start) dot = path.size();
  std::string out(path.substr(0, dot));
  out.append(ext);
  return out;
}

// ---- simple queries and operations -----------------------------------------

bool FileExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int64_t FileSize(const std::string& path) {
  struct stat st;
  // -1 tells a missing or non-regular file apart from an empty one, which gives 0.
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<int64_t>(st.st_size);
}

bool ForceDirectories(const std::string& path) {
  if (path.empty()) return false;
  std::error_code ec;
  std::filesystem::create_directories(WithSlashes(path), ec);
  // The result is judged by what exists now and not by ec, so a folder that was already there, or
  // that another process made meanwhile, counts as success.
  return DirectoryExists(WithSlashes(path));
}

bool DeleteFileAt(const std::string& path) {
  if (unlink(path.c_str()) == 0) return true;
  // A file that is already missing counts as deleted.
  return errno == ENOENT;
}

// Replaces an existing target, as rename(2) does.
bool RenameFileAt(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}

bool RemoveDirectoryTree(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
  struct stat st;
  // Success means that nothing of that name is left, whatever remove_all reported. lstat also sees
  // a link whose target is gone.
  return lstat(path.c_str(), &st) != 0 && errno == ENOENT;
}

// Gives the modification time as a day number in UTC+8, whatever the machine's time zone, cut to
// whole milliseconds. A file time of 0 gives 25569 + 28800 / 86400 = 25569.333, which is 08:00 on
// 1970-01-01. A path that cannot be examined gives 0.
double FileAge(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return 0;
  constexpr int64_t kMarketOffsetSeconds = 8 * 3600;
  constexpr double kUnixEpochDays = 25569.0;
  const double seconds = static_cast<double>(static_cast<int64_t>(st.st_mtim.tv_sec) + kMarketOffsetSeconds) +
                         static_cast<double>(st.st_mtim.tv_nsec / 1000000) / 1000.0;
  return kUnixEpochDays + seconds / 86400.0;
}

// A mask ending in ".*" also matches the name without any extension ("*.*"
// matches "README", "data.*" matches "data"), as the masks in our settings
// and file lists expect.
bool MatchesMask(std::string_view name, std::string_view mask) {
  if (WildMatch(name, mask)) return true;
  if (mask.size() >= 2 && mask.substr(mask.size() - 2) == ".*" && name.find('.') == std::string_view::npos) {
    return WildMatch(name, mask.substr(0, mask.size() - 2));
  }
  return false;
}

std::vector<std::string> ListFiles(const std::string& dir, std::string_view mask) {
  std::vector<std::string> names;
  ForEachEntry(dir, true, [&](std::string_view name) {
    if (name.front() == '.') return;  // hidden, and files being written by ReplaceFileAtomic
    if (MatchesMask(name, mask)) names.emplace_back(name);
  });
  // readdir returns names in no defined order; sorting makes the list repeatable. A folder that
  // cannot be read gives an empty list.
  std::sort(names.begin(), names.end());
  return names;
}

// Only the last component is matched without regard to case; dir must be spelled correctly. With
// no match the exact path comes back, so the result can also serve to create the file.
std::string FindCaseInsensitive(const std::string& dir, std::string_view name) {
  std::string exact = JoinPath(dir, name);
  struct stat st;
  if (lstat(exact.c_str(), &st) == 0) return exact;
  std::string best;
  ForEachEntry(dir, false, [&](std::string_view entry) {
    // The smallest matching spelling wins, so the answer does not depend on
    // the folder's order.
    if (EqualsNoCase(entry, name) && (best.empty() || entry < best)) best.assign(entry);
  });
  return best.empty() ? exact : JoinPath(dir, best);
}

// ---- record files ---------------------------------------------------------

LockedFile::~LockedFile() { Close(); }

// The source is left with -1, so its destructor cannot close the descriptor that now belongs here.
LockedFile::LockedFile(LockedFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), error_(std::move(other.error_)) {}

LockedFile& LockedFile::operator=(LockedFile&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
    error_ = std::move(other.error_);
  }
  return *this;
}

// Each attempt opens, checks the file type, locks, and checks that the path still names the same
// file; only then is the file emptied or positioned. Transient failures use up an attempt, others
// end the call at once. After a failure error_ holds the text of the last one.
bool LockedFile::Open(const std::string& path, OpenMode mode, RetryPolicy retry) {
  Close();
  error_.clear();
  if (path.empty()) {
    error_ = "empty path";
    return false;
  }
  const bool writes = mode != OpenMode::kRead;
  const bool creates = mode == OpenMode::kCreate || mode == OpenMode::kAppend;
  if (creates) {
    const std::string dir = ExtractFileDir(path);
    if (!dir.empty() && !DirectoryExists(dir)) ForceDirectories(dir);
  }
  // O_NONBLOCK: a FIFO or device in place of a data file must not hang the
  // open; anything but a regular file is refused below. (It has no effect on
  // reads and writes of regular files.)
  int flags = O_CLOEXEC | O_NONBLOCK | (writes ? O_RDWR : O_RDONLY);
  // Never O_TRUNC here: the file may be locked by another holder; it is
  // emptied only once the exclusive lock is ours.
  if (creates) flags |= O_CREAT;
  // Many readers or one writer. LOCK_NB makes flock return at once, so the waiting is done by the
  // retry loop and is bounded by it. The lock is advisory: it holds off only those who also call
  // flock.
  const int lock_op = (writes ? LOCK_EX : LOCK_SH) | LOCK_NB;
  // A count of zero or less still gives one attempt.
  const int attempts = std::max(1, retry.attempts);

  for (int attempt = 0; attempt < attempts; ++attempt) {
    if (attempt > 0) GetClock().SleepMs(retry.delay_ms);
    const int fd = open(path.c_str(), flags, 0666);
    if (fd < 0) {
      const int err = errno;
      error_ = ErrnoText("open", err);
      if (!IsTransient(err)) return false;  // missing file, no permission: no retry
      continue;
    }
    if (struct stat st; fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      close(fd);
      error_ = "not a regular file";
      return false;
    }
    int rc;
    do {
      rc = flock(fd, lock_op);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
      // Saved first, because close may change errno.
      const int err = errno;
      close(fd);
      error_ = ErrnoText("lock", err);
      if (!IsTransient(err)) return false;
      continue;
    }
    // The path may have been renamed over (ReplaceFileAtomic) between open
    // and lock; then this descriptor holds a file nobody will see again.
    struct stat held, named;
    // Device and inode together identify a file. If the path has vanished meanwhile, the attempt
    // is also repeated, and the creating modes then make the file anew.
    if (fstat(fd, &held) != 0 || stat(path.c_str(), &named) != 0 || held.st_dev != named.st_dev ||
        held.st_ino != named.st_ino) {
      close(fd);
      error_ = "file replaced while opening";
      continue;
    }
    // Truncate and Close work on fd_, so it has to be set before the steps that use them.
    fd_ = fd;
    if (mode == OpenMode::kCreate && !Truncate(0)) {
      Close();
      return false;
    }
    // The position is set once, under the exclusive lock, and O_APPEND is not used: a later Seek
    // moves the place where WriteAll writes.
    if (mode == OpenMode::kAppend && lseek(fd_, 0, SEEK_END) < 0) {
      error_ = ErrnoText("seek", errno);
      Close();
      return false;
    }
    error_.clear();
    return true;
  }
  return false;
}

void LockedFile::Close() {
  if (fd_ >= 0) {
    close(fd_);  // releases the flock
    fd_ = -1;
  }
}

int64_t LockedFile::Size() const {
  struct stat st;
  if (fd_ < 0 || fstat(fd_, &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

bool LockedFile::Seek(int64_t offset) {
  if (fd_ < 0 || offset < 0) {
    error_ = "seek: bad offset or file not open";
    return false;
  }
  if (lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) {
    error_ = ErrnoText("seek", errno);
    return false;
  }
  return true;
}

// Fills the whole span or fails. On failure the front of out may already hold data and the file
// position has moved; an empty span succeeds without touching the file.
bool LockedFile::ReadExact(std::span<uint8_t> out) {
  size_t done = 0;
  while (done < out.size()) {
    const int64_t n = ReadSome(out.subspan(done));
    if (n < 0) return false;  // error_ set by ReadSome
    if (n == 0) {
      error_ = "short read: " + std::to_string(done) + " of " + std::to_string(out.size()) + " bytes";
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

int64_t LockedFile::ReadSome(std::span<uint8_t> out) {
  if (fd_ < 0) {
    error_ = "read: file not open";
    return -1;
  }
  // 0 otherwise means end of file, so a caller that loops must not pass an empty span. ReadExact
  // never does.
  if (out.empty()) return 0;
  for (;;) {
    const ssize_t n = read(fd_, out.data(), out.size());
    if (n >= 0) return n;
    if (errno != EINTR) {
      error_ = ErrnoText("read", errno);
      return -1;
    }
  }
}

// A partial write is continued; a write that makes no progress (disk full,
// I/O error) fails the whole call.
bool LockedFile::WriteAll(std::span<const uint8_t> data) {
  // After a failure part of the data may already be in the file; nothing is rolled back.
  if (fd_ < 0) {
    error_ = "write: file not open";
    return false;
  }
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = write(fd_, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      error_ = ErrnoText("write", errno);
      return false;
    }
    if (n == 0) {
      error_ = "short write";
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// The file position stays where it was, so after shortening a file Seek before writing, or the gap
// is filled with zeros. Open needs no Seek because its descriptor is still at 0.
bool LockedFile::Truncate(int64_t size) {
  if (fd_ < 0 || size < 0) {
    error_ = "truncate: bad size or file not open";
    return false;
  }
  int rc;
  do {
    rc = ftruncate(fd_, static_cast<off_t>(size));
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    error_ = ErrnoText("truncate", errno);
    return false;
  }
  return true;
}

bool LockedFile::Sync() {
  if (fd_ < 0 || fsync(fd_) != 0) {
    error_ = fd_ < 0 ? std::string("sync: file not open") : ErrnoText("sync", errno);
    return false;
  }
  return true;
}

bool ReadWholeFile(const std::string& path, std::string& out, RetryPolicy retry) {
  out.clear();
  LockedFile f;
  if (!f.Open(path, OpenMode::kRead, retry)) return false;
  const int64_t size = f.Size();
  if (size < 0) return false;
  // The size is taken under the shared lock, so writers that use LockedFile cannot change it
  // before the read ends. Should the file still turn out shorter, ReadExact fails and out is
  // emptied.
  out.resize(static_cast<size_t>(size));
  if (!f.ReadExact(std::span<uint8_t>(reinterpret_cast<uint8_t*>(out.data()), out.size()))) {
    out.clear();
    return false;
  }
  return true;
}

namespace {
std::atomic<FileReplaceFault> g_replace_fault{nullptr};
}  // namespace

// A non-null hook is asked before each replacement; a non-zero errno from it makes
// ReplaceFileChecked fail as if the temporary file could not be created, before any folder or file
// is touched. nullptr turns it off.
void SetFileReplaceFault(FileReplaceFault fault) { g_replace_fault.store(fault); }

// Readers find either the complete old file or the complete new one, because the target changes
// only by the rename. The order matters: write, sync, close, rename, then sync the folder. No
// flock is taken, so a LockedFile that is already open keeps working on the old file.
bool ReplaceFileChecked(const std::string& path, std::span<const uint8_t> data, std::string& error,
                        bool private_file, RetryPolicy retry) {
  error.clear();
  if (path.empty()) {
    error = "empty path";
    return false;
  }
  if (const FileReplaceFault fault = g_replace_fault.load(); fault != nullptr) {
    if (const int err = fault(path); err != 0) {
      error = ErrnoText("cannot create a temporary file", err);
      return false;
    }
  }
  const std::string dir = ExtractFileDir(path);
  if (!dir.empty() && !DirectoryExists(dir) && !ForceDirectories(dir)) {
    error = "cannot create the folder " + dir;
    struct stat st;
    if (stat(dir.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) error += ": a file of that name is in the way";
    return false;
  }

  // A secret file stays private: the new file takes the old one's mode, and
  // a private file is 0600 from its first byte to the end.
  struct stat old_st;
  const bool had_old = stat(path.c_str(), &old_st) == 0 && S_ISREG(old_st.st_mode);

  // Hidden, unique name beside the target (the pattern IsOwnTempFileName
  // knows): the rename stays inside one file system and listings skip it.
  std::string temp;
  int fd = -1;
  const int attempts = std::max(1, retry.attempts);
  for (int attempt = 0; attempt < attempts && fd < 0; ++attempt) {
    if (attempt > 0) GetClock().SleepMs(retry.delay_ms);
    temp = JoinPath(dir, OwnTempFileName(ExtractFileName(path)));
    fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, (had_old || private_file) ? 0600 : 0666);
    if (fd < 0) {
      const int err = errno;
      error = ErrnoText("cannot create a temporary file", err);
      // A name that is already taken is worth another attempt, since the counter gives a different
      // one next time.
      if (err != EEXIST && !IsTransient(err)) return false;
    }
  }
  if (fd < 0) return false;

  bool ok = true;
  // fchmod is not subject to the umask, so the old permission bits are carried over exactly; the
  // mask drops the file type bits. A private file keeps 0600 even if the old one was open to more
  // users.
  if (had_old && !private_file && fchmod(fd, old_st.st_mode & 07777) != 0) {
    error = ErrnoText("chmod", errno);
    ok = false;
  }
  size_t done = 0;
  while (ok && done < data.size()) {
    const ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = n < 0 ? ErrnoText("write", errno) : std::string("short write");
      ok = false;
      break;
    }
    done += static_cast<size_t>(n);
  }
  // The contents must reach the disk before the rename, or a crash could leave the target's name
  // on an incomplete file.
  if (ok && fsync(fd) != 0) {
    error = ErrnoText("sync", errno);
    ok = false;
  }
  // The descriptor is closed in every case, and testing ok last keeps the text of an earlier
  // error.
  if (close(fd) != 0 && ok) {
    error = ErrnoText("close", errno);
    ok = false;
  }
  if (ok && rename(temp.c_str(), path.c_str()) != 0) {
    error = ErrnoText("rename", errno);
    ok = false;
  }
  if (!ok) {
    // The target has not been touched at this point; only the temporary file has to go.
    unlink(temp.c_str());
    return false;
  }
  // The result is not checked, as the new file is already in place.
  SyncDirectory(dir);
  return true;
}

bool ReplaceFileAtomic(const std::string& path, std::span<const uint8_t> data, RetryPolicy retry) {
  std::string error;
  return ReplaceFileChecked(path, data, error, false, retry);
}

bool ReplaceFileAtomic(const std::string& path, std::string_view data, RetryPolicy retry) {
  return ReplaceFileAtomic(
      path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(data.data()), data.size()), retry);
}

bool AppendToFile(const std::string& path, std::string_view data, RetryPolicy retry) {
  LockedFile f;
  if (!f.Open(path, OpenMode::kAppend, retry)) return false;
  // The exclusive lock is held until f is destroyed, so blocks appended by several processes
  // through this function do not mix. Nothing is synced to disk.
  return f.WriteAll(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(data.data()), data.size()));
}

bool SetPrivateMode(const std::string& path) { return chmod(path.c_str(), 0600) == 0; }

// ---- temporary files --------------------------------------------------------

std::string OwnTempFileName(std::string_view name) {
  // "day.dat" in process 812 with the counter at 3 gives ".day.dat.tmp812_3". The process id keeps
  // processes apart and the counter keeps threads and attempts apart; keep the form in step with
  // OwnTempFileProcess.
  std::string temp = ".";
  temp += name;
  temp += ".tmp";
  temp += std::to_string(getpid());
  temp += '_';
  temp += std::to_string(g_temp_counter.fetch_add(1, std::memory_order_relaxed));
  return temp;
}

// Reads the process id back out of a name built by OwnTempFileName, or gives 0 for any other name.
// In ".day.dat.tmp812_3" the tail after ".tmp" is "812_3", the '_' is at 3 and the result is 812.
int64_t OwnTempFileProcess(std::string_view name) {
  if (name.size() < 2 || name.front() != '.') return 0;
  // The last ".tmp" counts, because the original name may contain one itself.
  const size_t tmp = name.rfind(".tmp");
  if (tmp == std::string_view::npos || tmp < 2) return 0;  // ".X.tmp...": X not empty
  const std::string_view tail = name.substr(tmp + 4);
  const size_t sep = tail.find('_');
  if (sep == 0 || sep == std::string_view::npos || sep + 1 >= tail.size()) return 0;
  const auto all_digits = [](std::string_view t) {
    return !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  const std::string_view pid = tail.substr(0, sep);
  // Nine digits at most, so the number fits a 32-bit process id and stoll cannot overflow.
  if (!all_digits(pid) || !all_digits(tail.substr(sep + 1)) || pid.size() > 9) return 0;
  return std::stoll(std::string(pid));
}

namespace {

// True when no process of that id exists (any more). A process we may not
// signal still exists.
bool ProcessGone(int64_t pid) {
  // 0 means that the name is not one of ours, and kill would take it as the whole process group.
  // Files of this very process may still be being written.
  if (pid <= 0 || pid == getpid()) return false;
  // Signal 0 only tests for existence. If the id has been given to a new process, the file counts
  // as live and stays until a later run.
  return kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// Names are collected first and acted on after the folder is closed, so nothing is deleted during
// the listing and the recursion does not hold one descriptor per level.
void RemoveStaleTempFilesIn(const std::string& dir, int depth, std::vector<std::string>& removed) {
  std::vector<std::string> folders;
  std::vector<std::string> doomed;
  std::unique_ptr<DIR, DirCloser> d(opendir(dir.c_str()));
  if (!d) return;
  const int dfd = dirfd(d.get());
  while (dirent* e = readdir(d.get())) {
    const std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    unsigned char type = e->d_type;
    if (type == DT_UNKNOWN) {
      struct stat st;
      // The link itself is examined, so a symbolic link ends up as neither folder nor file and is
      // left alone.
      if (fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
    }
    if (type == DT_DIR) {
      // With depth 0 only this folder's own files are looked at.
      if (depth > 0) folders.push_back(JoinPath(dir, name));  // symbolic links are not followed
    } else if (type == DT_REG && ProcessGone(OwnTempFileProcess(name))) {
      doomed.push_back(JoinPath(dir, name));
    }
  }
  d.reset();
  for (std::string& path : doomed) {
    // Only files really deleted are reported; one that cannot be deleted is skipped silently.
    if (unlink(path.c_str()) == 0) removed.push_back(std::move(path));
  }
  for (const std::string& folder : folders) RemoveStaleTempFilesIn(folder, depth - 1, removed);
}

}  // namespace

std::vector<std::string> RemoveStaleTempFiles(const std::string& root, int max_depth) {
  std::vector<std::string> removed;
  RemoveStaleTempFilesIn(root.empty() ? std::string(".") : root, max_depth, removed);
  return removed;
}

}  // namespace qa
