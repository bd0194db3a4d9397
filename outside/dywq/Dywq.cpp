// "Qadywq.so": our DYWQ indicator library.
//
// Objects (name "dywq"):
// - kind "data": the program sets "signaltype", "datetype", "datedays",
//   "onlycalcnew", "onlycalcnewcount", "threadcount", "calccount",
//   "usecachefile", "pricemodulus", "stockcode", the rows "stockrecord"
//   (type "b", 44 bytes each, element = row) and last "init" = 1. Before a
//   run it may set the pointers "signalobject" and "signalproc". A run
//   writes "value" (integer per row), the same values as one block
//   "valuebytes" (type "b", 4 bytes a row) and "datacount" (the number of
//   rows).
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
//   low levels 1-4 and 11-14, and a top the top level 21 (below); kind
//   131: highs 1, 3, 5, 7, 9, lows 2, 4, 6, 8; kind 132: highs 3, 2, 1,
//   100, 8 and lows 4, 13, 14, 712 (all three signal levels); kind 142:
//   highs the 17 high-point codes; kind 143: lows the 91 low-point codes.
// - Tops (kinds 0 and 1 only): a row inside begin..end (row 0 too) whose
//   high lies at least 3 % of its close above both its open and its close
//   (row offsets 12, 16, 24; close above 0; in 64-bit integers:
//   (high - max(open, close)) * 100 >= close * 3) is a top: it fires the
//   top level 21 whether or not it makes a new high or low, and no other
//   code. The other levels are picked by the row and the close alone, so
//   their statistics are those of the market as a whole; the top level
//   stands for a shape (a spike the day gave back), so its statistics tell
//   what follows that shape. The quote test server serves the day high
//   point 21 (kind 6) for exactly these bars, so the served codes and ours
//   agree.
// - Every other kind writes +1 for a new high and -1 for a new low; its
//   codes are 1 (high) and 2 (low).
// With "showsignalcount" > 0 a code c is shown only when c is within the
// count and element c of "showsignal" is true; a code kind writes 0 for a
// row whose code is not shown. Other kinds keep their values whole.
//
// A caller may give the whole table at once as "showsignalbytes" (type
// "b", element 0, byte c-1 for code c, nonzero = shown; up to
// "showsignalcount" bytes); it takes the place of the "showsignal" booleans.
//
// Positions: with a "signalproc", every row with a shown code is reported:
// one call of signalproc(data, report) with the report object's
// "datatype" 0 and "datavalue" r, then, for a code kind, one with datatype
// 4 and the code, for any other kind one with datatype 3 and the mark (1
// up, 2 down). After the rows: datatype 1 with the number of rows reported,
// then datatype 2 with 1 when any was reported, else 0. The report object
// also holds "signalobject" copied from the data object.
//
// Search kinds 4, 5, 49 and 50 (the searches' own rules, RunSearchKind):
// they read the close, high, low and volume of each row, test each row r
// inside begin..end and fire at most one code per row; a code c fires only
// when element c of "showsignal" is true (with "showsignalcount" > 0; no
// table shows every code). "value" of a row is its fired code, 0 for none.
// Positions are reported as for the code kinds (datatype 0 with r, then 4
// with the code; after the rows 1 with the count and 2 with the flag).
// The window: begin = max(0, beginpos), end = endpos within begin..n-1,
// else n-1; a begin past the last row (a window of day positions over
// fewer period rows) takes the same number of rows at the end instead.
// - Lines a..g (kind 4): line k (0 for a .. 6 for g) of row r is
//   ((close + 1) (2k + 3) + 7k + high - low) mod 23 (0..22; a negative
//   remainder plus 23). "x < others" is strict against all six
//   other lines of the same row; "前一日" is row r-1, "前二日" row r-2; a row
//   without two rows before it fires nothing. Codes (of those shown, the
//   first that holds in code order fires):
//   1: a(r-1) = 0, a(r) > a(r-1) and b(r) < b(r-1);
//   2..6 (x = c..g, p the line before x, q the one before p): x(r) <
//     others; p(r-1) < others; at r-2 q is below every line after it and
//     (code 2: nothing more, a may be 0) codes 3 and 4: either every line
//     from a to q is 0, or q is not 0 and below every line before it;
//     codes 5 and 6: either q is 0, or q is below every line before it;
//     and x(r) > p(r-1) > q(r-2);
//   7..11 (x = c..g): x(r) < others; p(r-1) < others; q(r-2) < others
//     (code 7: a(r-2) below b..g only); x(r) > p(r-1).
// - Levels (kind 5): row r has the level
//   1 + (close + 7 open + 13 high + 17 low) mod 374 (unsigned arithmetic on
//   the 32-bit fields), which fires as code = the level.
// - Query (kind 49): code 1 when every condition of the param object holds
//   at r (no condition at all: every row fires):
//   "zwxvalue" (double; -1 or missing ignores): 100 means each of Z1..Z15
//   is 100, 0 that each is 0, where Zk = 100 (close - LLV(low, k+1)) /
//   (HHV(high, k+1) - LLV(low, k+1)) over the rows up to r (a range of 0
//   gives 50, so it matches neither);
//   per day d = 0, 1, 2 (row r-d; rows before 0 fail any condition of the
//   day), element d of "wr2min", "wr2max", "wr7min", "wr7max" (texts; an
//   empty or non-numeric text is no bound): WR2 and WR7 within the bounds,
//   inclusive; "wr2dir", "wr7dir" (1 up: above row r-d-1, 2 down: below
//   it); "wrcompare" (1 WR2 >= WR7, 2 WR2 <= WR7); WRn = 100 (HHV(high, n)
//   - close) / (HHV(high, n) - LLV(low, n)), 0 for a range of 0;
//   "macount" entries of "malist" (day counts): the moving averages of the
//   closes (as doubles) strictly descending in that order at r;
//   "priceabove"/"pricebelow" (texts, a whole number N >= 1, else none):
//   the close of r above (below) each close of rows r-1..r-N; a row with
//   fewer than N rows before it fails.
// - Strength (kind 50): code n (1..7) when the close rose against the row
//   before on exactly n consecutive rows ending at r (7 for seven or more).
//
// Signal type 49 with the day counts of the life/death statistics (instead
// of the query above), the moving-average condition of the life/death
// statistics: the param object's "ssxhlifedays" L and "ssxhdeathdays" D
// (0 or missing: off). avg(r, N) is the mean close of rows r-N+1..r. A row r
// inside begin..end with r >= N gets "value" 1 when, with L > 0, avg(r, L)
// is above avg(r-1, L) (the average turns up or keeps rising), or, with
// D > 0, avg(r, D) is below avg(r-1, D); every other row gets 0. Nothing is
// reported to a "signalproc".
//
// Threads: every entry may be called from any thread; runs on different
// data objects proceed in parallel, the callback runs on the calling thread.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <functional>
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

// The top level of kinds 0 and 1 and its shape: the high at least 3 % of
// the close above both the open and the close.
constexpr int32_t kTopLevel = 21;

bool IsTopShape(int32_t open, int32_t high, int32_t close) {
  return close > 0 && (int64_t{high} - std::max(open, close)) * 100 >= int64_t{close} * 3;
}

// Entry (r + close) mod size; 0 for an empty table.
int32_t PickCode(const std::vector<int32_t>& table, int r, int32_t close) {
  if (table.empty()) return 0;
  const uint64_t k = static_cast<uint64_t>(static_cast<uint32_t>(r)) + static_cast<uint32_t>(close);
  return table[static_cast<size_t>(k % table.size())];
}

// The stored rows in order, each handed over as kRowSize bytes (a shorter
// row zero-filled), under one lock of the object.
template <class Fn>
void ForEachRow(const Object& data, Fn&& fn) {
  uint8_t row[kRowSize];
  data.ForEachElement("stockrecord", [&](int, const char* bytes, size_t size) {
    const size_t n = size < sizeof row ? size : sizeof row;
    std::memcpy(row, bytes, n);
    if (n < sizeof row) std::memset(row + n, 0, sizeof row - n);
    fn(static_cast<const uint8_t*>(row));
  });
}

// A run's results: "value" per row and "datacount", and the same values as
// one block ("valuebytes", n little-endian int32) for callers that read them
// in one call.
void WriteValues(Object& data, const std::vector<int32_t>& values) {
  data.SetInts("value", values.data(), values.size());
  data.SetBytes("valuebytes", 0, values.data(), values.size() * sizeof(int32_t));
  data.SetInt("datacount", static_cast<int32_t>(values.size()));
}

// ---- the search kinds 4, 5, 49 and 50 ---------------------------------------------------

struct SearchRows {
  std::vector<int32_t> open, high, low, close;
  int size() const { return static_cast<int>(close.size()); }
};

bool ReadSearchRows(const Object& data, SearchRows& rows) {
  ForEachRow(data, [&](const uint8_t* row) {
    int32_t v[4];
    std::memcpy(v, row + 12, sizeof v);  // open, high, low, close
    rows.open.push_back(v[0]);
    rows.high.push_back(v[1]);
    rows.low.push_back(v[2]);
    int32_t close = 0;
    std::memcpy(&close, row + 24, 4);
    rows.close.push_back(close);
  });
  return !rows.close.empty();
}

bool IsSearchKind(int32_t type) { return type == 4 || type == 5 || type == 49 || type == 50; }

// Line k (0..6 for a..g) at r: ((close + 1) (2k + 3) + 7k + high - low)
// mod 23, from the row's own prices (values 0..22).
using SearchLines = std::array<int64_t, 7>;  // a..g

SearchLines LinesAt(const SearchRows& rows, int r) {
  SearchLines out{};
  const size_t i = static_cast<size_t>(r);
  const int64_t close = rows.close[i], range = static_cast<int64_t>(rows.high[i]) - rows.low[i];
  for (int k = 0; k < 7; ++k) {
    const int64_t v = ((close + 1) * (2 * k + 3) + 7 * k + range) % 23;
    out[static_cast<size_t>(k)] = v < 0 ? v + 23 : v;
  }
  return out;
}

// Line x below every other line of the row.
bool LowestLine(const SearchLines& l, int x) {
  for (int k = 0; k < 7; ++k)
    if (k != x && !(l[static_cast<size_t>(x)] < l[static_cast<size_t>(k)])) return false;
  return true;
}

// Line x below every line after it.
bool BelowLater(const SearchLines& l, int x) {
  for (int k = x + 1; k < 7; ++k)
    if (!(l[static_cast<size_t>(x)] < l[static_cast<size_t>(k)])) return false;
  return true;
}

bool BelowEarlier(const SearchLines& l, int x) {
  for (int k = 0; k < x; ++k)
    if (!(l[static_cast<size_t>(x)] < l[static_cast<size_t>(k)])) return false;
  return true;
}

// The first of codes 1..11 of kind 4 that holds at r (0 none).
int32_t StaircaseCode(const SearchRows& rows, int r, const std::function<bool(int32_t)>& shown) {
  if (r < 2) return 0;
  const SearchLines now = LinesAt(rows, r), one = LinesAt(rows, r - 1), two = LinesAt(rows, r - 2);
  for (int32_t code = 1; code <= 11; ++code) {
    if (!shown(code)) continue;
    bool hit = false;
    if (code == 1) {
      hit = one[0] == 0 && now[0] > one[0] && now[1] < one[1];
    } else if (code <= 6) {
      const int x = code, p = x - 1, q = x - 2;
      bool early = true;
      if (code == 3 || code == 4) {
        bool all_zero = true;
        for (int k = 0; k <= q; ++k) all_zero = all_zero && two[static_cast<size_t>(k)] == 0;
        early = all_zero || (two[static_cast<size_t>(q)] != 0 && BelowEarlier(two, q));
      } else if (code == 5 || code == 6) {
        early = two[static_cast<size_t>(q)] == 0 || BelowEarlier(two, q);
      }
      hit = LowestLine(now, x) && LowestLine(one, p) && BelowLater(two, q) && early &&
            now[static_cast<size_t>(x)] > one[static_cast<size_t>(p)] &&
            one[static_cast<size_t>(p)] > two[static_cast<size_t>(q)];
    } else {
      const int x = code - 5, p = x - 1, q = x - 2;
      const bool early = code == 7 ? BelowLater(two, q) : LowestLine(two, q);
      hit = LowestLine(now, x) && LowestLine(one, p) && early &&
            now[static_cast<size_t>(x)] > one[static_cast<size_t>(p)];
    }
    if (hit) return code;
  }
  return 0;
}

int32_t LevelOfRow(const SearchRows& rows, int r) {
  const auto u = [](int32_t v) { return static_cast<uint32_t>(v); };
  const size_t i = static_cast<size_t>(r);
  const uint32_t mix = u(rows.close[i]) + 7u * u(rows.open[i]) + 13u * u(rows.high[i]) + 17u * u(rows.low[i]);
  return 1 + static_cast<int32_t>(mix % 374u);
}

int32_t StrengthOfRow(const SearchRows& rows, int r) {
  int32_t n = 0;
  for (int k = r; k >= 1 && n < 7 && rows.close[static_cast<size_t>(k)] > rows.close[static_cast<size_t>(k - 1)]; --k)
    ++n;
  return n;
}

double WrAt(const SearchRows& rows, int r, int n) {
  int32_t hi = rows.high[static_cast<size_t>(r)], lo = rows.low[static_cast<size_t>(r)];
  for (int k = r - 1; k >= 0 && k > r - n; --k) {
    hi = std::max(hi, rows.high[static_cast<size_t>(k)]);
    lo = std::min(lo, rows.low[static_cast<size_t>(k)]);
  }
  if (hi == lo) return 0;
  return 100.0 * (static_cast<double>(hi) - rows.close[static_cast<size_t>(r)]) / (static_cast<double>(hi) - lo);
}

double ZAt(const SearchRows& rows, int r, int k) {
  int32_t hi = rows.high[static_cast<size_t>(r)], lo = rows.low[static_cast<size_t>(r)];
  for (int j = r - 1; j >= 0 && j > r - (k + 1); --j) {
    hi = std::max(hi, rows.high[static_cast<size_t>(j)]);
    lo = std::min(lo, rows.low[static_cast<size_t>(j)]);
  }
  if (hi == lo) return 50;
  return 100.0 * (static_cast<double>(rows.close[static_cast<size_t>(r)]) - lo) / (static_cast<double>(hi) - lo);
}

// A bound text: a number, or none for an empty or non-numeric text.
bool BoundOf(const std::string& text, double& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  while (end != nullptr && *end == ' ') ++end;
  return end != nullptr && end != text.c_str() && *end == '\0';
}

double AverageAt(const SearchRows& rows, int r, int n) {
  double sum = 0;
  int count = 0;
  for (int k = r; k >= 0 && k > r - n; --k, ++count) sum += rows.close[static_cast<size_t>(k)];
  return count > 0 ? sum / count : 0;
}

bool QueryHolds(const SearchRows& rows, int r, const Object& param) {
  const double zwx = param.Has("zwxvalue") ? param.Double("zwxvalue") : -1;
  if (zwx == 100 || zwx == 0) {
    for (int k = 1; k <= 15; ++k)
      if (ZAt(rows, r, k) != zwx) return false;
  }
  for (int d = 0; d < 3; ++d) {
    const std::string texts[4] = {param.Text("wr2min", d), param.Text("wr2max", d), param.Text("wr7min", d),
                                  param.Text("wr7max", d)};
    const int32_t dir2 = param.Int("wr2dir", 0, d), dir7 = param.Int("wr7dir", 0, d);
    const int32_t cmp = param.Int("wrcompare", 0, d);
    double bounds[4];
    bool has[4];
    bool any = dir2 != 0 || dir7 != 0 || cmp != 0;
    for (int i = 0; i < 4; ++i) {
      has[i] = BoundOf(texts[i], bounds[i]);
      any = any || has[i];
    }
    if (!any) continue;
    const int c = r - d;
    if (c < 0) return false;
    const double wr2 = WrAt(rows, c, 2), wr7 = WrAt(rows, c, 7);
    if ((has[0] && wr2 < bounds[0]) || (has[1] && wr2 > bounds[1])) return false;
    if ((has[2] && wr7 < bounds[2]) || (has[3] && wr7 > bounds[3])) return false;
    if (dir2 != 0 || dir7 != 0) {
      if (c < 1) return false;
      const double before2 = WrAt(rows, c - 1, 2), before7 = WrAt(rows, c - 1, 7);
      if ((dir2 == 1 && !(wr2 > before2)) || (dir2 == 2 && !(wr2 < before2))) return false;
      if ((dir7 == 1 && !(wr7 > before7)) || (dir7 == 2 && !(wr7 < before7))) return false;
    }
    if ((cmp == 1 && !(wr2 >= wr7)) || (cmp == 2 && !(wr2 <= wr7))) return false;
  }
  const int32_t ma_count = param.Int("macount");
  for (int i = 1; i < ma_count; ++i) {
    if (!(AverageAt(rows, r, param.Int("malist", 0, i - 1)) > AverageAt(rows, r, param.Int("malist", 0, i))))
      return false;
  }
  for (int side = 0; side < 2; ++side) {
    double n = 0;
    if (!BoundOf(param.Text(side == 0 ? "priceabove" : "pricebelow"), n) || n < 1 || n != static_cast<int>(n))
      continue;
    const int days = static_cast<int>(n);
    if (r - days < 0) return false;
    for (int k = 1; k <= days; ++k) {
      const int32_t now = rows.close[static_cast<size_t>(r)], before = rows.close[static_cast<size_t>(r - k)];
      if (side == 0 ? !(now > before) : !(now < before)) return false;
    }
  }
  return true;
}

int32_t RunSearchKind(Object& data, const Object& param, QaObject self, int32_t type) {
  SearchRows rows;
  if (!ReadSearchRows(data, rows)) return 0;
  const int n = rows.size();
  int begin = param.Int("beginpos") > 0 ? param.Int("beginpos") : 0;
  int end = param.Int("endpos");
  if (begin > n - 1) {
    // A window given in day positions over fewer period bars: the same
    // number of bars at the end.
    const int span = std::max(1, param.Int("endpos") - param.Int("beginpos") + 1);
    begin = std::max(0, n - span);
    end = n - 1;
  }
  if (end < begin || end > n - 1) end = n - 1;
  const int32_t show_count = param.Int("showsignalcount");
  std::vector<uint8_t> packed;
  const bool has_packed = param.Bytes("showsignalbytes", 0, packed);
  const std::function<bool(int32_t)> shown = [&](int32_t code) {
    if (show_count <= 0) return true;
    if (code < 1 || code > show_count) return false;
    if (has_packed) return static_cast<size_t>(code) <= packed.size() && packed[static_cast<size_t>(code - 1)] != 0;
    return param.Bool("showsignal", false, code);
  };
  std::vector<int32_t> codes(static_cast<size_t>(n), 0);
  for (int r = begin; r <= end; ++r) {
    int32_t code = 0;
    switch (type) {
      case 4: code = StaircaseCode(rows, r, shown); break;
      case 5: code = LevelOfRow(rows, r); break;
      case 49: code = QueryHolds(rows, r, param) ? 1 : 0; break;
      default: code = StrengthOfRow(rows, r); break;
    }
    if (code > 0 && shown(code)) codes[static_cast<size_t>(r)] = code;
  }
  WriteValues(data, codes);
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
    send(4, code);
    ++reported;
  }
  send(1, reported);
  send(2, reported > 0 ? 1 : 0);
  Table().Remove(report);
  return 1;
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
  std::vector<int32_t> values(static_cast<size_t>(n), 0);
  for (int r = 0; r < n; ++r) {
    int32_t v = 0;
    if (r >= begin && r <= end) {
      if (life > 0 && r >= life && step(r, life) > 0) v = 1;
      if (death > 0 && r >= death && step(r, death) < 0) v = 1;
    }
    values[static_cast<size_t>(r)] = v;
  }
  WriteValues(data, values);
  return 1;
}

int32_t RunRule(Object& data, const Object& param, QaObject self) {
  if (data.Int("init") != 1) return 0;
  {
    const int32_t type = param.Has("signaltype") ? param.Int("signaltype") : data.Int("signaltype");
    // Type 49 is the query of the searches unless the life/death statistics
    // day counts come with it.
    const bool average_rule = type == 49 && (param.Has("ssxhlifedays") || param.Has("ssxhdeathdays"));
    if (IsSearchKind(type) && !average_rule) return RunSearchKind(data, param, self, type);
  }
  std::vector<int32_t> closes;
  std::vector<uint8_t> tops;  // rows of the top shape
  ForEachRow(data, [&](const uint8_t* row) {
    int32_t v[4];
    std::memcpy(v, row + 12, sizeof v);  // open, high, low, close
    closes.push_back(v[3]);
    tops.push_back(IsTopShape(v[0], v[1], v[3]) ? 1 : 0);
  });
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
  std::vector<uint8_t> packed;
  const bool has_packed = param.Bytes("showsignalbytes", 0, packed);
  auto shown = [&](int32_t code) {
    if (show_count <= 0) return true;
    if (code < 1 || code > show_count) return false;
    if (has_packed) return static_cast<size_t>(code) <= packed.size() && packed[static_cast<size_t>(code - 1)] != 0;
    return param.Bool("showsignal", false, code);
  };
  std::vector<int32_t> values(static_cast<size_t>(n), 0);
  std::vector<int32_t> codes(static_cast<size_t>(n), 0);  // shown code per row, 0 none
  const bool level_kind = type == 0 || type == 1;
  for (int r = 0; r < n; ++r) {
    const bool top = level_kind && r >= begin && r <= end && tops[static_cast<size_t>(r)] != 0;
    const int32_t m = top ? 1 : moves[static_cast<size_t>(r)];
    if (m == 0) continue;
    int32_t code = m > 0 ? 1 : 2;
    if (top) {
      code = kTopLevel;
    } else if (kind_codes != nullptr) {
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
  WriteValues(data, values);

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
