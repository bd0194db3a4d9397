// "QaRecorder.so": a test library with both entry sets of the outside
// libraries (NewFuncData..ExecFunc and NewDataEx..HandleDataEx). It keeps
// objects like our libraries do, writes one log line per call, and lets a
// test script what a handle call writes into its first object, what it
// answers, and which position reports it sends to "signalproc".
//
// Log lines: "new NAME KIND", "free KIND", "set KIND.FIELD[I] TYPE VALUE",
// "get KIND.FIELD[I] TYPE", "handle FUNCTION FIRSTKIND SECONDKIND". VALUE is
// the number for integer, boolean and double, the text for ansistring, "ptr"
// or "0" for pointer and the byte count ("44b") for raw blocks; a packed
// show table ("showsignalbytes") adds the codes it shows ("24000b on 3,4,5",
// code c is byte c-1). Setting a field named "throw" throws (a library that lets an exception out).
#include <cstdio>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "outside/QaOutside.h"
#include "outside/common/FieldObjects.h"

using namespace qa_outside;

namespace {

struct Scripted {
  std::string field;
  int32_t index;
  std::vector<uint8_t> bytes;
};

struct State {
  std::mutex mu;
  std::vector<std::string> log;
  std::vector<Scripted> writes;
  std::vector<std::pair<int32_t, int32_t>> reports;
  int32_t handle_result = 1;
};

State& S() {
  static State s;
  return s;
}

ObjectTable& Table() {
  static ObjectTable t;
  return t;
}

void Log(std::string line) {
  std::lock_guard lock(S().mu);
  S().log.push_back(std::move(line));
}

std::string KindOf(QaObject h) {
  auto o = Table().Find(h);
  return o == nullptr ? "-" : o->Kind();
}

std::string ValueText(const char* type, void* buffer, int32_t size) {
  char buf[64];
  if (SameText(type, "pointer")) return buffer != nullptr ? "ptr" : "0";
  if (buffer == nullptr) return "null";
  if (SameText(type, "integer")) {
    int32_t v;
    std::memcpy(&v, buffer, 4);
    return std::to_string(v);
  }
  if (SameText(type, "boolean")) return std::to_string(*static_cast<uint8_t*>(buffer));
  if (SameText(type, "double")) {
    double v;
    std::memcpy(&v, buffer, 8);
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
  }
  if (SameText(type, "ansistring")) return std::string(static_cast<char*>(buffer), static_cast<size_t>(size));
  return std::to_string(size) + "b";
}

QaObject DoNew(const char* name, const char* kind) {
  Log(std::string("new ") + (name ? name : "") + " " + (kind ? kind : ""));
  return Table().Add(std::make_shared<Object>(name ? name : "", kind ? kind : ""));
}

void DoFree(QaObject o) {
  Log("free " + KindOf(o));
  Table().Remove(o);
}

std::string ShownCodesText(const void* buffer, int32_t size) {
  std::string codes;
  const auto* p = static_cast<const uint8_t*>(buffer);
  for (int32_t i = 0; buffer != nullptr && i < size; ++i) {
    if (p[i] == 0) continue;
    codes += codes.empty() ? " on " : ",";
    codes += std::to_string(i + 1);
  }
  return codes;
}

int32_t DoSet(QaObject o, const char* field, const char* type, void* buffer, int32_t size, int32_t index) {
  if (std::string(field) == "throw") throw std::runtime_error("recorder: thrown");
  std::string value = ValueText(type, buffer, size);
  if (std::string(field) == "showsignalbytes") value += ShownCodesText(buffer, size);
  Log("set " + KindOf(o) + "." + field + "[" + std::to_string(index) + "] " + type + " " + value);
  auto obj = Table().Find(o);
  return obj != nullptr && obj->SetEntry(field, type, buffer, size, index) ? 1 : 0;
}

int32_t DoGet(QaObject o, const char* field, const char* type, void* buffer, int32_t size, int32_t index) {
  Log("get " + KindOf(o) + "." + field + "[" + std::to_string(index) + "] " + type);
  auto obj = Table().Find(o);
  return obj != nullptr && obj->GetEntry(field, type, buffer, size, index) ? 1 : 0;
}

int32_t DoHandle(const char* function, QaObject first, QaObject second) {
  Log(std::string("handle ") + function + " " + KindOf(first) + " " + KindOf(second));
  auto data = Table().Find(first);
  std::vector<Scripted> writes;
  std::vector<std::pair<int32_t, int32_t>> reports;
  int32_t result;
  {
    std::lock_guard lock(S().mu);
    writes = S().writes;
    reports = S().reports;
    result = S().handle_result;
  }
  if (data != nullptr) {
    for (const Scripted& w : writes) data->SetBytes(w.field, w.index, w.bytes.data(), w.bytes.size());
    const auto proc = reinterpret_cast<QaSignalProc>(data->Pointer("signalproc"));
    if (proc != nullptr && !reports.empty()) {
      auto report = std::make_shared<Object>("dywq", "report");
      report->SetPointer("signalobject", data->Pointer("signalobject"));
      const QaObject h = Table().Add(report);
      for (auto [type, value] : reports) {
        report->SetInt("datatype", type);
        report->SetInt("datavalue", value);
        proc(first, h);
      }
      Table().Remove(h);
    }
  }
  return result;
}

}  // namespace

#define QA_EXPORT extern "C" __attribute__((visibility("default")))

QA_EXPORT QaObject NewFuncData(const char* n, const char* k, int32_t) { return DoNew(n, k); }
QA_EXPORT void FreeFuncData(QaObject o) { DoFree(o); }
QA_EXPORT int32_t GetFuncData(QaObject o, const char* f, const char* t, void* b, int32_t s, int32_t i, int32_t) {
  return DoGet(o, f, t, b, s, i);
}
QA_EXPORT int32_t SetFuncData(QaObject o, const char* f, const char* t, void* b, int32_t s, int32_t i, int32_t) {
  return DoSet(o, f, t, b, s, i);
}
QA_EXPORT int32_t ExecFunc(const char* fn, QaObject a, QaObject b, int32_t) { return DoHandle(fn, a, b); }

QA_EXPORT QaObject NewDataEx(const char* n, const char* k, int32_t) { return DoNew(n, k); }
QA_EXPORT void FreeDataEx(QaObject o) { DoFree(o); }
QA_EXPORT int32_t GetDataEx(QaObject o, const char* f, const char* t, void* b, int32_t s, int32_t i, int32_t) {
  return DoGet(o, f, t, b, s, i);
}
QA_EXPORT int32_t SetDataEx(QaObject o, const char* f, const char* t, void* b, int32_t s, int32_t i, int32_t) {
  return DoSet(o, f, t, b, s, i);
}
QA_EXPORT int32_t HandleDataEx(QaObject, const char* fn, QaObject a, QaObject b, int32_t) { return DoHandle(fn, a, b); }

// ---- control ----
QA_EXPORT void RecorderReset() {
  std::lock_guard lock(S().mu);
  S().log.clear();
  S().writes.clear();
  S().reports.clear();
  S().handle_result = 1;
}
// The log lines joined with '\n' into buf (cut to size); the full length.
QA_EXPORT int32_t RecorderLog(char* buf, int32_t size) {
  std::string text;
  {
    std::lock_guard lock(S().mu);
    for (const std::string& l : S().log) text += l + "\n";
  }
  if (buf != nullptr && size > 0) {
    const size_t n = text.size() < static_cast<size_t>(size) ? text.size() : static_cast<size_t>(size);
    std::memcpy(buf, text.data(), n);
  }
  return static_cast<int32_t>(text.size());
}
QA_EXPORT void RecorderScript(const char* field, int32_t index, const void* bytes, int32_t size) {
  std::lock_guard lock(S().mu);
  const auto* p = static_cast<const uint8_t*>(bytes);
  S().writes.push_back({field, index, std::vector<uint8_t>(p, p + size)});
}
QA_EXPORT void RecorderScriptReport(int32_t type, int32_t value) {
  std::lock_guard lock(S().mu);
  S().reports.emplace_back(type, value);
}
QA_EXPORT void RecorderSetHandleResult(int32_t result) {
  std::lock_guard lock(S().mu);
  S().handle_result = result;
}
