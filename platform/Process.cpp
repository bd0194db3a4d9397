#include "platform/Process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string_view>
#include <system_error>
#include <thread>

#include "platform/Files.h"

extern char** environ;

namespace qa {
namespace {

std::atomic<ProcessStarter> g_starter{nullptr};

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (LowerAscii(s[i]) != prefix[i]) return false;
  }
  return true;
}

bool IsSchemeChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
         c == '.';
}

// True when text begins with "scheme:" (a letter, then letters, digits, '+',
// '-' or '.'). A drive letter ("C:\...") counts as a scheme too: no such
// path exists here.
bool HasScheme(std::string_view text) {
  if (text.empty() || !((text[0] >= 'a' && text[0] <= 'z') || (text[0] >= 'A' && text[0] <= 'Z'))) return false;
  for (size_t i = 1; i < text.size(); ++i) {
    if (text[i] == ':') return true;
    if (!IsSchemeChar(text[i])) return false;
  }
  return false;
}

// Spawns program with argv[0] = program. A program name without '/' is
// looked up in PATH. Returns the pid or -1.
int Spawn(const std::string& program, const std::vector<std::string>& args) {
  if (program.empty() || program.find('\0') != std::string::npos) return -1;
  std::vector<char*> argv;
  argv.reserve(args.size() + 2);
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  // The child starts with no blocked signals and default handling of the
  // signals this process may ignore or catch.
  posix_spawnattr_t attr;
  if (posix_spawnattr_init(&attr) != 0) return -1;
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGCHLD);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  pid_t pid = -1;
  const int rc = program.find('/') != std::string::npos
                     ? posix_spawn(&pid, program.c_str(), nullptr, &attr, argv.data(), environ)
                     : posix_spawnp(&pid, program.c_str(), nullptr, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  return rc == 0 ? static_cast<int>(pid) : -1;
}

}  // namespace

int StartProgram(const std::string& program, const std::vector<std::string>& args) {
  if (ProcessStarter starter = g_starter.load(std::memory_order_acquire)) return starter(program, args);
  const int pid = Spawn(program, args);
  if (pid > 0) {
    // Nobody waits for a started program; a small reaper does, so that no
    // zombie is left behind.
    try {
      std::thread([pid] {
        int status;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
      }).detach();
    } catch (const std::system_error&) {
      // Without a reaper the child stays a zombie until we exit; it still runs.
    }
  }
  return pid;
}

int RunProgramAndWait(const std::string& program, const std::vector<std::string>& args) {
  if (ProcessStarter starter = g_starter.load(std::memory_order_acquire)) {
    return starter(program, args) >= 0 ? 0 : -1;
  }
  const int pid = Spawn(program, args);
  if (pid < 0) return -1;
  int status = 0;
  for (;;) {
    if (waitpid(pid, &status, 0) >= 0) break;
    if (errno != EINTR) return -1;
  }
  // posix_spawn reports a program that could not be executed as exit 127.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Only http and https URLs and existing local files or folders are handed
// to the desktop: any other scheme (file:, javascript:, custom handlers) could
// run code, and a leading '-' would be read as an option by the opener.
bool OpenDocument(const std::string& path_or_url) {
  const std::string& s = path_or_url;
  if (s.empty() || s.front() == '-') return false;
  for (char c : s) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
  }
  std::string target;
  if (HasScheme(s)) {
    const bool web = StartsWithNoCase(s, "http://") || StartsWithNoCase(s, "https://");
    if (!web) return false;
    const size_t host = s.find("://") + 3;
    if (host >= s.size() || s[host] == '/' || s.find(' ') != std::string::npos) return false;
    target = s;
  } else {
    target = ProgramPath(JoinPath(std::string_view(), s));  // '\\' to '/', relative to the program folder
    if (!FileExists(target) && !DirectoryExists(target)) return false;
  }
  return StartProgram("xdg-open", {target}) >= 0;
}

void SetProcessStarter(ProcessStarter starter) { g_starter.store(starter, std::memory_order_release); }

}  // namespace qa
