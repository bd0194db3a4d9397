#include "core/Log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <utility>

#include "platform/Clock.h"
#include "platform/Conventions.h"
#include "platform/Files.h"
#include "platform/IniDamage.h"

namespace qa {

namespace {

constexpr std::string_view kLogHeader = "澜岳丰盈软件日志文件";
constexpr std::string_view kClosingEntry = "程序正常关闭.";

// Writes all bytes with as few write(2) calls as the kernel allows; with
// O_APPEND one call places the whole entry at the end of the file, so entries
// of other threads and processes never land inside it.
bool WriteFully(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Appends one entry; when the file does not exist yet it is created and
// `header` (if any) goes in front, in the same write. Errors are ignored.
// O_NONBLOCK: a FIFO in place of the log must not stop the program.
void AppendEntry(const std::string& path, std::string_view header, std::string_view entry) {
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NONBLOCK);
  std::string data;
  data.reserve(header.size() + entry.size() + 2);
  if (fd < 0 && errno == ENOENT) {
    fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd >= 0 && !header.empty()) {
      data += header;
      data += '\n';
    } else if (fd < 0 && errno == EEXIST) {
      // Another process made it in between: it wrote the header.
      fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NONBLOCK);
    }
  }
  if (fd < 0) return;
  data += entry;
  data += '\n';
  (void)WriteFully(fd, data);
  ::close(fd);
}

// The program log's lock. Recursive so that a line listener may log again.
std::recursive_mutex& ProgramLogLock() {
  static std::recursive_mutex lock;
  return lock;
}

std::function<void(const std::string&)>& LineListener() {
  static std::function<void(const std::string&)> listener;
  return listener;
}

// The debug log's lock, separate from the program log's.
std::mutex& DebugLogLock() {
  static std::mutex lock;
  return lock;
}

// Damaged lines of settings files reach the log (with notify), never their
// text: a line of "QaStock.ini" may hold the account.
[[maybe_unused]] const bool kIniDamageLogged = [] {
  SetIniDamageReporter([](const std::string& path, int line, const std::string& kept) {
    WriteLogNotify(ExtractFileName(path) + "第" + std::to_string(line) + "行已损坏(含控制字符)，" +
                       (kept.empty() ? "已跳过" : "已跳过损坏部分"),
                   true);
  });
  return true;
}();

}  // namespace

std::string ProgramLogPath() { return ProgramPath(ChangeFileExt(ProgramFileName(), ".log")); }

void WriteLogNotify(std::string_view text, bool notify) {
  std::lock_guard<std::recursive_mutex> guard(ProgramLogLock());
  try {
    std::string line = conv::FormatDateTime("yyyy-mm-dd hh:nn:ss", Now());
    line.reserve(line.size() + text.size() + 8);
    line += " 【";
    line += text;
    line += "】";
    AppendEntry(ProgramLogPath(), kLogHeader, line);
    if (notify && LineListener()) LineListener()(line);
  } catch (...) {
    // Logging never fails the caller.
  }
}

void WriteLog(std::string_view text) { WriteLogNotify(text, false); }

void SetLogLineListener(std::function<void(const std::string& line)> listener) {
  std::lock_guard<std::recursive_mutex> guard(ProgramLogLock());
  LineListener() = std::move(listener);
}

void InitProgramLog() {
  {
    std::lock_guard<std::recursive_mutex> guard(ProgramLogLock());
    try {
      const std::string path = ProgramLogPath();
      const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
      if (fd >= 0) ::close(fd);
    } catch (...) {
    }
  }
  // The debug log exists from start-up: its folder is made and its marker
  // read now, with the program folder known.
  (void)GetDebugLog();
}

void CloseProgramLog() { WriteLogNotify(kClosingEntry, true); }

// ---- debug log ---------------------------------------------------------------

TDebugLog::TDebugLog() {
  try {
    enabled_ = FileExists(ProgramPath(ChangeFileExt(ProgramFileName(), "_Debug.log")));
    const std::string folder = ProgramPath("Log/Debug");
    (void)ForceDirectories(folder);
    base_name_ = JoinPath(folder, ProgramFileName());
  } catch (...) {
    enabled_ = false;
  }
}

bool TDebugLog::IsEnabled() const { return enabled_; }

void TDebugLog::WriteLine(std::string_view line) {
  try {
    const std::string date = conv::FormatDateTime("yyyymmdd", Now());
    std::string ext = "_";
    ext += date;
    ext += ".log";
    AppendEntry(ChangeFileExt(base_name_, ext), {}, line);
  } catch (...) {
  }
}

void TDebugLog::Log(std::string_view text) {
  if (!IsEnabled()) return;
  try {
    std::string line = "【";
    line += conv::FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", Now());
    line += "】: ";
    line += text;
    std::lock_guard<std::mutex> guard(DebugLogLock());
    WriteLine(line);
  } catch (...) {
  }
}

void TDebugLog::LogValue(std::string_view name, std::string_view value) {
  if (!IsEnabled()) return;
  try {
    std::string text;
    text.reserve(name.size() + value.size() + 12);
    text.append("【").append(name).append("】【").append(value).append("】");
    Log(text);
  } catch (...) {
  }
}

void TDebugLog::Log3(std::string_view a, std::string_view b, std::string_view c) {
  if (!IsEnabled()) return;
  try {
    std::string text;
    text.append("【").append(a).append("】【").append(b).append("】【").append(c).append("】");
    Log(text);
  } catch (...) {
  }
}

void TDebugLog::LogObject(std::string_view class_name, std::string_view a, std::string_view b,
                          std::string_view c) {
  if (!IsEnabled()) return;
  try {
    std::string text;
    text.append("【").append(class_name.empty() ? std::string_view("Nil Object") : class_name);
    text.append("】【").append(a).append("】【").append(b).append("】【").append(c).append("】");
    Log(text);
  } catch (...) {
  }
}

namespace {

TDebugLog*& DebugLogInstance() {
  static TDebugLog* instance = nullptr;
  return instance;
}

std::mutex& DebugLogInstanceLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

TDebugLog& GetDebugLog() {
  std::lock_guard<std::mutex> guard(DebugLogInstanceLock());
  TDebugLog*& instance = DebugLogInstance();
  // Kept for the whole run: code running during static destruction may
  // still log.
  if (instance == nullptr) instance = new TDebugLog();
  return *instance;
}

void ResetDebugLog() {
  std::lock_guard<std::mutex> guard(DebugLogInstanceLock());
  TDebugLog*& instance = DebugLogInstance();
  if (instance == nullptr) {
    instance = new TDebugLog();
    return;
  }
  std::lock_guard<std::mutex> write_guard(DebugLogLock());
  *instance = TDebugLog();
}

}  // namespace qa
