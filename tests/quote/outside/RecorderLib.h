// The recording outside library ("QaRecorder.so" beside the test program)
// and its control entries, for the bridge tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/DynLib.h"
#include "platform/Files.h"

namespace qa::test {

// Calls the library's five control entries through plain function pointers. Check Ok() before
// using the other methods, since they call the pointers without a null test.
class RecorderLib {
 public:
  RecorderLib() {
    path_ = JoinPath(ExecutableDir(), "QaRecorder.so");
    // The bridge opens the same file by its path. One process holds one instance of it, so the log
    // read here is the one the bridge writes to.
    lib_.Open(path_);
    reset_ = reinterpret_cast<void (*)()>(lib_.Symbol("RecorderReset"));
    log_ = reinterpret_cast<int32_t (*)(char*, int32_t)>(lib_.Symbol("RecorderLog"));
    script_ = reinterpret_cast<void (*)(const char*, int32_t, const void*, int32_t)>(lib_.Symbol("RecorderScript"));
    report_ = reinterpret_cast<void (*)(int32_t, int32_t)>(lib_.Symbol("RecorderScriptReport"));
    result_ = reinterpret_cast<void (*)(int32_t)>(lib_.Symbol("RecorderSetHandleResult"));
    if (reset_ != nullptr) reset_();
  }
  bool Ok() const { return reset_ && log_ && script_ && report_ && result_; }
  const std::string& Path() const { return path_; }
  void Reset() { reset_(); }
  // Asks for the size first, with no buffer, then fetches the text. Each line must end in a
  // newline: text after the last one is left out, and an empty log gives no lines.
  std::vector<std::string> Log() const {
    std::string text(static_cast<size_t>(log_(nullptr, 0)), '\0');
    log_(text.data(), static_cast<int32_t>(text.size()));
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
      lines.push_back(text.substr(start, nl - start));
    return lines;
  }
  // Log lines that start with prefix.
  std::vector<std::string> LogStartingWith(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& l : Log())
      if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
  }
  void ScriptInt(const char* field, int32_t index, int32_t value) { script_(field, index, &value, 4); }
  // Passes the length without a terminator, so a reader needs the length from elsewhere.
  void ScriptText(const char* field, int32_t index, const std::string& text) {
    script_(field, index, text.data(), static_cast<int32_t>(text.size()));
  }
  void ScriptBytes(const char* field, int32_t index, const void* data, int32_t size) { script_(field, index, data, size); }
  void ScriptReport(int32_t type, int32_t value) { report_(type, value); }
  void SetHandleResult(int32_t r) { result_(r); }

 private:
  std::string path_;
  // The pointers below are valid only while this keeps the library loaded.
  DynLib lib_;
  void (*reset_)() = nullptr;
  int32_t (*log_)(char*, int32_t) = nullptr;
  void (*script_)(const char*, int32_t, const void*, int32_t) = nullptr;
  void (*report_)(int32_t, int32_t) = nullptr;
  void (*result_)(int32_t) = nullptr;
};

}  // namespace qa::test
