// LiveDisplay::Open: loads the backend module "QaLive.so" (GTK, WebKit,
// libcanberra) on the first live window and calls its entry.
//
// The module is looked for beside the running program (an installed program
// folder), then where this build wrote it (QA_LIVE_MODULE_PATH: the build
// tree's programs and tests live in other folders). It stays loaded for the
// rest of the process: GTK cannot be unloaded.
#include "platform/live/LiveDisplay.h"

#include <dlfcn.h>
#include <unistd.h>

#include "platform/DynLib.h"

namespace qa {

namespace {

struct Backend {
  bool tried = false;
  LiveDisplayOpenFn open = nullptr;
  std::string failure;
};

Backend& TheBackend() {
  static Backend backend;
  return backend;
}

std::string ModulePath() {
  std::string beside = ExecutableDir() + "/" + kLiveModuleName;
  if (access(beside.c_str(), F_OK) == 0) return beside;
#ifdef QA_LIVE_MODULE_PATH
  return QA_LIVE_MODULE_PATH;
#else
  return beside;
#endif
}

void Load(Backend& b) {
  b.tried = true;
  const std::string path = ModulePath();
  // RTLD_NOW: a symbol the module misses in this program is found here, with
  // its name, instead of in the middle of a window's event.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (handle == nullptr) {
    const char* why = dlerror();
    b.failure = "cannot load " + path + ": " + (why != nullptr ? why : "unknown error");
    return;
  }
  b.open = reinterpret_cast<LiveDisplayOpenFn>(dlsym(handle, kLiveDisplayOpenEntry));
  if (b.open == nullptr) b.failure = path + " has no entry " + kLiveDisplayOpenEntry;
}

}  // namespace

LiveDisplay::~LiveDisplay() = default;

std::unique_ptr<LiveDisplay> LiveDisplay::Open(MessageLoop& loop, std::string* error) {
  Backend& b = TheBackend();
  if (!b.tried) Load(b);
  if (b.open == nullptr) {
    if (error != nullptr) *error = b.failure;
    return nullptr;
  }
  return std::unique_ptr<LiveDisplay>(b.open(&loop, error));
}

bool OpenWantedLiveDisplay(MessageLoop& loop, std::unique_ptr<LiveDisplay>* display, std::string* error) {
  display->reset();
  if (!WantLiveDisplay()) return true;
  std::string why;
  *display = LiveDisplay::Open(loop, &why);
  if (*display) return true;
  if (error != nullptr) *error = why.empty() ? std::string("the display cannot be opened") : why;
  return false;
}

std::string LiveDisplayFailureText(const std::string& program, const std::string& why) {
  return program + ": cannot show its windows: " + why + " (QA_HEADLESS=1 runs it without windows)";
}

}  // namespace qa
