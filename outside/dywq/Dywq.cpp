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
// in begin..n-1, else n-1. With w = 5 + (signal type mod 16), a row r inside
// begin..end makes a new high when its close (row offset 24) is above the
// highest close of the up to w rows before it, a new low when it is below
// their lowest close; rows outside begin..end and row 0 make neither.
//
// Signal codes: every row that fires carries a signal code, and the show
// table is indexed by code (element c for code c), never by row.
// - The code kinds below write the code as the row's "value" (0 for none)
//   and report it. A row fires when it makes a new high (low) and its
//   kind has codes for that side; the code is entry (r + close) mod size of
//   the side's table:
//   kinds 0 and 1: new highs the high levels 5-10 and 15-20, new lows the
//   low levels 1-4 and 11-14; kind 131: highs 1, 3, 5, 7, 9, lows 2, 4, 6,
//   8; kind 132: highs 3, 2, 1, 100, 8 and lows 4, 13, 14, 712 (all three
//   signal levels); kind 142: highs the 17 high-point codes; kind 143:
//   lows the 91 low-point codes.
// - Every other kind writes +1 for a new high and -1 for a new low; its
//   codes are 1 (high) and 2 (low).
// With "showsignalcount" > 0 a code c is shown only when c is within the
// count and element c of "showsignal" is true; a code kind writes 0 for a
// row whose code is not shown. Other kinds keep their values whole.
//
// Positions: with a "signalproc", every row with a shown code is reported:
// one call of signalproc(data, report) with the report object's
// "datatype" 0 and "datavalue" r, then, for a code kind, one with datatype
// 4 and the code, for any other kind one with datatype 3 and the mark (1
// up, 2 down). After the rows: datatype 1 with the number of rows reported,
// then datatype 2 with 1 when any was reported, else 0. The report object
// also holds "signalobject" copied from the data object.
//
// Signal type 49, the moving-average condition of the life/death
// statistics: the param object's "ssxhlifedays" L and "ssxhdeathdays" D
// (0 or missing: off). avg(r, N) is the mean close of rows r-N+1..r. A row r
// inside begin..end with r >= N gets "value" 1 when, with L > 0, avg(r, L)
// is above avg(r-1, L) (the average turns up or keeps rising), or, with
// D > 0, avg(r, D) is below avg(r-1, D); every other row gets 0. Nothing is
// reported to a "signalproc".
//
// Threads: every entry may be called from any thread; runs on different
// data objects proceed in parallel, the callback runs on the calling thread.
#include <cstring>
#include <exception>
#include <span>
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

// The codes a code kind gives on a new high (up) and a new low (down).
struct KindCodes {
  std::vector<int32_t> up;
  std::vector<int32_t> down;
};

std::vector<int32_t> CodeRun(std::initializer_list<std::pair<int32_t, int32_t>> runs) {
  std::vector<int32_t> out;
  for (auto [first, last] : runs)
    for (int32_t c = first; c <= last; ++c) out.push_back(c);
  return out;
}

const KindCodes* CodesOfKind(int32_t type) {
  static const KindCodes levels{CodeRun({{5, 10}, {15, 20}}), CodeRun({{1, 4}, {11, 14}})};
  static const KindCodes k131{{1, 3, 5, 7, 9}, {2, 4, 6, 8}};
  static const KindCodes k132{{3, 2, 1, 100, 8}, {4, 13, 14, 712}};
  static const KindCodes k142{{13444, 13445, 13446, 13447, 13448, 13460, 14361, 14717, 14718, 14720, 14721, 14734,
                               14743, 14826, 14871, 14957, 15959},
                              {}};
  static const KindCodes k143{{},
                              CodeRun({{15256, 15256}, {15329, 15329}, {15337, 15337}, {15342, 15342},
                                       {15377, 15377}, {15591, 15591}, {16815, 16832}, {16836, 16836},
                                       {16839, 16843}, {16845, 16846}, {16993, 16998}, {17000, 17003},
                                       {17005, 17023}, {17031, 17046}, {17049, 17049}, {17056, 17058},
                                       {17062, 17068}, {17073, 17073}, {17145, 17145}, {17181, 17181}})};
  switch (type) {
    case 0:
    case 1: return &levels;
    case 131: return &k131;
    case 132: return &k132;
    case 142: return &k142;
    case 143: return &k143;
    default: return nullptr;
  }
}

// Entry (r + close) mod size; 0 for an empty table.
int32_t PickCode(const std::vector<int32_t>& table, int r, int32_t close) {
  if (table.empty()) return 0;
  const uint64_t k = static_cast<uint64_t>(static_cast<uint32_t>(r)) + static_cast<uint32_t>(close);
  return table[static_cast<size_t>(k % table.size())];
}

// Type 49 (see the file comment).
int32_t RunAverageRule(Object& data, const Object& param, const std::vector<int32_t>& closes, int begin, int end) {
  const int n = static_cast<int>(closes.size());
  // Compares avg(r, days) with avg(r-1, days) without dividing: the two
  // windows share days-1 rows, so the sign is that of close(r) - close(r-days).
  auto step = [&](int r, int days) {
    return static_cast<int64_t>(closes[static_cast<size_t>(r)]) - closes[static_cast<size_t>(r - days)];
  };
  const int32_t life = param.Has("ssxhlifedays") ? param.Int("ssxhlifedays") : 0;
  const int32_t death = param.Has("ssxhdeathdays") ? param.Int("ssxhdeathdays") : 0;
  for (int r = 0; r < n; ++r) {
    int32_t v = 0;
    if (r >= begin && r <= end) {
      if (life > 0 && r >= life && step(r, life) > 0) v = 1;
      if (death > 0 && r >= death && step(r, death) < 0) v = 1;
    }
    data.SetInt("value", v, r);
  }
  data.SetInt("datacount", n);
  return 1;
}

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
  if (type == 49) return RunAverageRule(data, param, closes, begin, end);
  const int w = 5 + static_cast<int>(static_cast<uint32_t>(type) % 16);

  // +1 new high, -1 new low, 0 neither.
  std::vector<int32_t> moves(static_cast<size_t>(n), 0);
  for (int r = begin > 1 ? begin : 1; r <= end; ++r) {
    int32_t hi = closes[static_cast<size_t>(r - 1)], lo = hi;
    for (int k = r - 2; k >= 0 && k >= r - w; --k) {
      const int32_t c = closes[static_cast<size_t>(k)];
      if (c > hi) hi = c;
      if (c < lo) lo = c;
    }
    const int32_t c = closes[static_cast<size_t>(r)];
    moves[static_cast<size_t>(r)] = c > hi ? 1 : (c < lo ? -1 : 0);
  }
  const KindCodes* kind_codes = CodesOfKind(type);
  const int32_t show_count = param.Int("showsignalcount");
  auto shown = [&](int32_t code) {
    return show_count <= 0 || (code >= 1 && code <= show_count && param.Bool("showsignal", false, code));
  };
  std::vector<int32_t> values(static_cast<size_t>(n), 0);
  std::vector<int32_t> codes(static_cast<size_t>(n), 0);  // shown code per row, 0 none
  for (int r = 0; r < n; ++r) {
    const int32_t m = moves[static_cast<size_t>(r)];
    if (m == 0) continue;
    int32_t code = m > 0 ? 1 : 2;
    if (kind_codes != nullptr) {
      code = PickCode(m > 0 ? kind_codes->up : kind_codes->down, r, closes[static_cast<size_t>(r)]);
      if (code == 0) continue;
    }
    const bool on = shown(code);
    if (kind_codes != nullptr) {
      values[static_cast<size_t>(r)] = on ? code : 0;
    } else {
      values[static_cast<size_t>(r)] = m;
    }
    if (on) codes[static_cast<size_t>(r)] = code;
  }
  for (int r = 0; r < n; ++r) data.SetInt("value", values[static_cast<size_t>(r)], r);
  data.SetInt("datacount", n);

  const auto proc = reinterpret_cast<QaSignalProc>(data.Pointer("signalproc"));
  if (proc == nullptr) return 1;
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
    const int32_t code = codes[static_cast<size_t>(r)];
    if (code == 0) continue;
    send(0, r);
    if (kind_codes != nullptr) {
      send(4, code);
    } else {
      send(3, code);
    }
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
