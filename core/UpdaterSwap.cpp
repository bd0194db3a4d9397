/*
 * Installs a waiting updater over the current one as a chain of steps that each stop at the first
 * failure. SwapStagedUpdater takes the folder lock, looks for the staged file only then, and
 * passes the bytes its check has read to InstallFileBytes. That writes them through
 * PrepareFileBytes to a temporary file and renames it over the target. The lock lasts until
 * SwapStagedUpdater returns, so a second process waits and then finds the finished result.
 */
#include "core/UpdaterSwap.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/UpdateNames.h"
#include "platform/Files.h"

namespace qa {
namespace {

// The program folder held open under an exclusive flock: the swap's lock
// between processes. The folder rather than the staged file, because the
// checks read the staged file under flocks of their own.
class TFolderLock {
 public:
  explicit TFolderLock(const std::string& folder) {
    fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) return;
    while (::flock(fd_, LOCK_EX) != 0) {
      if (errno != EINTR) {
        ::close(fd_);
        fd_ = -1;
        return;
      }
    }
  }
  ~TFolderLock() {
    // Closing the descriptor also releases the flock; O_CLOEXEC keeps a program started meanwhile
    // from inheriting it and holding the lock longer.
    if (fd_ >= 0) ::close(fd_);
  }
  TFolderLock(const TFolderLock&) = delete;
  TFolderLock& operator=(const TFolderLock&) = delete;
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace

bool PrepareFileBytes(const std::string& path, std::string_view bytes, uint32_t mode, std::string* temp,
                      std::string* why) {
  auto fail = [why](int err) {
    if (why) *why = std::strerror(err);
    return false;
  };
  if (path.empty()) return fail(ENOENT);
  // A folder under the file's name is never replaced by a rename: said now,
  // before anything is put in place.
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return fail(EISDIR);
  const std::string dir = ExtractFileDir(path);
  if (!ForceDirectories(dir)) return fail(errno != 0 ? errno : EIO);
  // The temporary file shares the target's folder so that the later rename stays within one file
  // system.
  const std::string own = JoinPath(dir, OwnTempFileName(ExtractFileName(path)));
  const int fd = ::open(own.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, mode);
  if (fd < 0) return fail(errno);
  size_t done = 0;
  int err = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      err = n < 0 ? errno : ENOSPC;
      break;
    }
    // A write may take only part: of 10000 bytes, if 4096 are taken, the next round starts at
    // offset 4096 with 5904 left.
    done += static_cast<size_t>(n);
  }
  // The mode given to open is reduced by the umask (0755 under 077 becomes 0700) and ignored for a
  // file that already exists, so it is set again here.
  if (err == 0 && ::fchmod(fd, mode) != 0) err = errno;
  // Synced before any caller renames it, so that a crash cannot leave the target's name on data
  // that never reached the disk.
  if (err == 0 && ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err != 0) {
    (void)DeleteFileAt(own);
    return fail(err);
  }
  *temp = own;
  return true;
}

bool InstallFileBytes(const std::string& path, std::string_view bytes, uint32_t mode) {
  std::string temp;
  if (!PrepareFileBytes(path, bytes, mode, &temp)) return false;
  if (!RenameFileAt(temp, path)) {
    (void)DeleteFileAt(temp);
    return false;
  }
  return true;
}

TUpdaterSwap SwapStagedUpdater(const std::string& folder, const TProgramFileCheck& check, std::string* error) {
  TFolderLock lock(folder);
  if (!lock.Held()) {
    if (error) *error = ErrnoText(folder.c_str(), errno);
    return TUpdaterSwap::kFailed;
  }
  // The process that held the lock before may have swapped it already.
  const std::string staged = FindCaseInsensitive(folder, kStagedUpdaterProgramFile);
  if (!FileExists(staged)) return TUpdaterSwap::kNothingStaged;
  std::string bytes;
  if (!check || !check(staged, bytes)) {
    if (error) *error = ExtractFileName(staged) + ": the check refused it";
    return TUpdaterSwap::kRefused;
  }
  const std::string staged_signature = FindCaseInsensitive(folder, ExtractFileName(staged) + kSignatureSuffix);
  std::string signature;
  const bool signed_file = FileExists(staged_signature) && ReadWholeFile(staged_signature, signature);
  const std::string target = FindCaseInsensitive(folder, kUpdaterProgramFile);
  if (!InstallFileBytes(target, bytes, 0755) ||
      (signed_file && !InstallFileBytes(target + kSignatureSuffix, signature, 0644))) {
    if (error) *error = ErrnoText(target.c_str(), errno);
    return TUpdaterSwap::kFailed;
  }
  if (signed_file) (void)DeleteFileAt(staged_signature);
  (void)DeleteFileAt(staged);
  return TUpdaterSwap::kSwapped;
}

}  // namespace qa
