// "Qadywq.so": our DYWQ indicator library.
//
// Objects (name "dywq"):
// - kind "data": the program sets "signaltype", "datetype", "datedays",
//   "onlycalcnew", "onlycalcnewcount", "threadcount", "calccount",
//   "usecachefile", "pricemodulus", "stockcode", the rows "stockrecord"
//   (type "b", 44 bytes each, element = row) and last "init" = 1. Before a
//   run it may set the pointers "signalobject" and "signalproc". A run
//   writes "value" (integer per row) and "datacount" (the number of rows).
// - kind "param": "signaltype", "beginpos", "endpos", "condindex",
//   "showsignalcount" and the booleans "showsignal" (element i for row i-1).
// ExecFunc("dywq", data, param) runs the signal rule; any other function
// name, a data object without "init" = 1 or without rows gives 0.
//
// The signal rule (deterministic): rows are read from 0 up to the first
// missing one (n rows). begin = max(0, beginpos); end = endpos when it lies
// in begin..n-1, else n-1. With w = 5 + (signal type mod 16), the value of a
// row r inside begin..end is +1 when its close (row offset 24) is above the
// highest close of the up to w rows before it, -1 when it is below their
// lowest close, else 0; rows outside begin..end and row 0 get 0.
//
// Positions: with a "signalproc", every row with a value other than 0 is
// reported, unless the param object carries "showsignalcount" > 0, in which
// case only rows r whose "showsignal" element r+1 is true (r+1 within the
// count) are. A report is one call of signalproc(data, report) with the
// report object's "datatype" 0 and "datavalue" r, then one with datatype 3
// and the mark (1 up, 2 down). After the rows: datatype 1 with the number of
// rows reported, then datatype 2 with 1 when any was reported, else 0. The
// report object also holds "signalobject" copied from the data object.
//
// Threads: every entry may be called from any thread; runs on different
// data objects proceed in parallel, the callback runs on the calling thread.
#include <cstring>
#include <exception>
#include <vector>

#include "outside/QaOutside.h"
#include "outside/common/FieldObjects.h"

using qa_outside::Object;
using qa_outside::ObjectTable;
using qa_outside::SameText;

namespace {

ObjectTable& Table() {
  static ObjectTable table;
  return table;
}

constexpr size_t kRowSize = 44;

int32_t RunRule(Object& data, const Object& param, QaObject self) {
  if (data.Int("init") != 1) return 0;
  std::vector<int32_t> closes;
  uint8_t row[kRowSize];
  for (int i = 0; data.Read("stockrecord", i, row, sizeof row); ++i) {
    int32_t close = 0;
    std::memcpy(&close, row + 24, 4);
    closes.push_back(close);
  }
  const int n = static_cast<int>(closes.size());
  if (n == 0) return 0;
  const int32_t type = param.Has("signaltype") ? param.Int("signaltype") : data.Int("signaltype");
  const int begin = param.Int("beginpos") > 0 ? param.Int("beginpos") : 0;
  int end = param.Int("endpos");
  if (end < begin || end > n - 1) end = n - 1;
  const int w = 5 + static_cast<int>(static_cast<uint32_t>(type) % 16);

  std::vector<int32_t> values(static_cast<size_t>(n), 0);
  for (int r = begin > 1 ? begin : 1; r <= end; ++r) {
    int32_t hi = closes[static_cast<size_t>(r - 1)], lo = hi;
    for (int k = r - 2; k >= 0 && k >= r - w; --k) {
      const int32_t c = closes[static_cast<size_t>(k)];
      if (c > hi) hi = c;
      if (c < lo) lo = c;
    }
    const int32_t c = closes[static_cast<size_t>(r)];
    values[static_cast<size_t>(r)] = c > hi ? 1 : (c < lo ? -1 : 0);
  }
  for (int r = 0; r < n; ++r) data.SetInt("value", values[static_cast<size_t>(r)], r);
  data.SetInt("datacount", n);

  const auto proc = reinterpret_cast<QaSignalProc>(data.Pointer("signalproc"));
  if (proc == nullptr) return 1;
  const int32_t show_count = param.Int("showsignalcount");
  auto report_obj = std::make_shared<Object>("dywq", "report");
  report_obj->SetPointer("signalobject", data.Pointer("signalobject"));
  const QaObject report = Table().Add(report_obj);
  auto send = [&](int32_t kind, int32_t value) {
    report_obj->SetInt("datatype", kind);
    report_obj->SetInt("datavalue", value);
    proc(self, report);
  };
  int32_t reported = 0;
  for (int r = 0; r < n; ++r) {
    const int32_t v = values[static_cast<size_t>(r)];
    if (v == 0) continue;
    if (show_count > 0 && (r + 1 > show_count || !param.Bool("showsignal", false, r + 1))) continue;
    send(0, r);
    send(3, v > 0 ? 1 : 2);
    ++reported;
  }
  send(1, reported);
  send(2, reported > 0 ? 1 : 0);
  Table().Remove(report);
  return 1;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) QaObject NewFuncData(const char* name, const char* kind, int32_t) {
  try {
    if (name == nullptr || !SameText(name, "dywq")) return 0;
    return Table().Add(std::make_shared<Object>(name, kind != nullptr ? kind : ""));
  } catch (...) {
    return 0;
  }
}

__attribute__((visibility("default"))) void FreeFuncData(QaObject object) {
  try {
    Table().Remove(object);
  } catch (...) {
  }
}

__attribute__((visibility("default"))) int32_t GetFuncData(QaObject object, const char* field, const char* type,
                                                          void* buffer, int32_t size, int32_t index, int32_t) {
  try {
    auto obj = Table().Find(object);
    return obj != nullptr && obj->GetEntry(field, type, buffer, size, index) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

__attribute__((visibility("default"))) int32_t SetFuncData(QaObject object, const char* field, const char* type,
                                                          void* buffer, int32_t size, int32_t index, int32_t) {
  try {
    auto obj = Table().Find(object);
    return obj != nullptr && obj->SetEntry(field, type, buffer, size, index) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

__attribute__((visibility("default"))) int32_t ExecFunc(const char* function, QaObject first, QaObject second,
                                                       int32_t) {
  try {
    if (function == nullptr || !SameText(function, "dywq")) return 0;
    auto data = Table().Find(first);
    auto param = Table().Find(second);
    if (data == nullptr || param == nullptr) return 0;
    return RunRule(*data, *param, first);
  } catch (...) {
    return 0;
  }
}

}  // extern "C"
