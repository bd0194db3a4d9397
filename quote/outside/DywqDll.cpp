/*
 * Runs signal calculations in an outside library over a list of day records and writes the results
 * back into such a list. NewCalcData loads settings and rows into a data object; RunCalc or
 * RunCalcPacked pairs it with a short-lived parameter object, runs the library and, on success,
 * lets ReadResults copy the values out. During the run the library can call SignalProc, which
 * passes reports on to a receiver's setters. TSignalCalc_DYWQ owns one data object for several
 * runs, while the free Run functions at the end do everything in one call.
 */
#include "quote/outside/DywqDll.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_set>

#include "core/DayList.h"

namespace qa {

// ---- the bridge ----------------------------------------------------------------------

TQaDywqDll::TQaDywqDll(std::string file_name, bool full_path)
    : TBaseDll(std::move(file_name), full_path, false, NoLoad{}) {
  // By now the object counts as a TQaDywqDll, so Load reaches the override of MapEntryName below;
  // the base constructor could not.
  Load();
}

std::string TQaDywqDll::MapEntryName(std::string_view generic) const {
  if (generic == kNewEntry) return "NewFuncData";
  if (generic == kFreeEntry) return "FreeFuncData";
  if (generic == kGetEntry) return "GetFuncData";
  if (generic == kSetEntry) return "SetFuncData";
  if (generic == kHandleEntry) return "ExecFunc";
  return {};
}

namespace {

std::mutex g_dll_mu;
std::unique_ptr<TQaDywqDll> g_dll;

}  // namespace

// Takes the first listed library that LibraryPath can find. When none is found, a bridge is still
// made under the last name and kept, and no new search happens until FreeDywqDll drops it.
TQaDywqDll& GetDywqDll() {
  std::lock_guard lock(g_dll_mu);
  if (g_dll == nullptr) {
    std::string_view chosen = kDywqLibraryNames[std::size(kDywqLibraryNames) - 1];
    for (std::string_view name : kDywqLibraryNames) {
      if (!LibraryPath(name).empty()) {
        chosen = name;
        break;
      }
    }
    g_dll = std::make_unique<TQaDywqDll>(std::string(chosen));
  }
  return *g_dll;
}

// References handed out by GetDywqDll end here, so no calculation or TSignalCalc_DYWQ object may
// still be using the bridge.
void FreeDywqDll() {
  std::lock_guard lock(g_dll_mu);
  g_dll.reset();
}

// ---- the show buffer -------------------------------------------------------------------

void FillSignalBuffer(TShowSignalBuffer& buffer, uint8_t value) { buffer.fill(value); }

// Positions are 1-based and both ends are included: first -3 and last 2 set positions 1 and 2,
// which are bytes 0 and 1. The clearing comes before the range checks, so it happens even when the
// range lies outside the buffer.
void SetSignalRange(TShowSignalBuffer& buffer, uint8_t value, int32_t first, bool clear_others, int32_t last) {
  if (clear_others) buffer.fill(static_cast<uint8_t>(value ^ 1));
  if (first <= 0) first = 1;
  if (first > kShowSignalCount) return;
  if (last > kShowSignalCount) last = kShowSignalCount;
  if (last <= 0) return;
  for (int32_t p = first; p <= last; ++p) buffer[static_cast<size_t>(p - 1)] = value;
}

bool SetSignalAt(TShowSignalBuffer& buffer, uint8_t value, int32_t position, bool clear_others) {
  if (clear_others) buffer.fill(static_cast<uint8_t>(value ^ 1));
  if (position < 1 || position > kShowSignalCount) return false;
  buffer[static_cast<size_t>(position - 1)] = value;
  return true;
}

bool SetSignalsAt(TShowSignalBuffer& buffer, uint8_t value, std::span<const int32_t> positions, bool clear_others) {
  // Clearing happens once, ahead of the loop; passing clear_others on would wipe the positions set
  // before.
  if (clear_others) buffer.fill(static_cast<uint8_t>(value ^ 1));
  bool any = false;
  // The call stands left of ||, so it still runs once any is true.
  for (int32_t p : positions) any = SetSignalAt(buffer, value, p, false) || any;
  return any;
}

std::string ColumnLetters(int32_t n) {
  if (n < 0) return {};
  // Indexes start at 0, so 25 is Z. For 27 the recursion gets 27 / 26 - 1 = 0, giving A, and 27 %
  // 26 = 1 adds B: AB.
  if (n < 26) return std::string(1, static_cast<char>('A' + n));
  // Above Z the leading part counts from A = 1 (n div 26), the last letter from A = 0.
  return ColumnLetters(n / 26 - 1) + static_cast<char>('A' + n % 26);
}

std::string IndexToLetterCode(int32_t n) {
  if (n < 1) return {};
  // Past Z100 there is no letter left: the plain number.
  if (n > 26 * 100) return std::to_string(n);
  // Numbers run from 1 to 100 under each letter. 101 gives B1; 200 has rest 0, so the letter index
  // drops from 2 to 1 and the code is B100.
  const int32_t rest = n % 100;
  return ColumnLetters(n / 100 - (rest == 0 ? 1 : 0)) + std::to_string(rest == 0 ? 100 : rest);
}

// ---- receivers ---------------------------------------------------------------------------

namespace {

std::mutex g_receivers_mu;
// The function-local set is built on first use, so a receiver made during static initialization
// elsewhere finds it ready. Callers must hold g_receivers_mu.
std::unordered_set<const TCustomSignalPositionData*>& Receivers() {
  static std::unordered_set<const TCustomSignalPositionData*> set;
  return set;
}

}  // namespace

TCustomSignalPositionData::TCustomSignalPositionData() {
  std::lock_guard lock(g_receivers_mu);
  Receivers().insert(this);
}

TCustomSignalPositionData::~TCustomSignalPositionData() {
  std::lock_guard lock(g_receivers_mu);
  Receivers().erase(this);
}

// Looks the address up without reading through it, so an address where no receiver lives gives
// null. The lock ends with the return; the caller must see to it that the receiver lives on while
// it is used.
TCustomSignalPositionData* TCustomSignalPositionData::FromPointer(intptr_t p) {
  auto* r = reinterpret_cast<TCustomSignalPositionData*>(p);
  std::lock_guard lock(g_receivers_mu);
  return Receivers().count(r) != 0 ? r : nullptr;
}

// The kind is stored first, so it is current when OnChange runs. The kinds are the report types of
// SignalProc: 0 value, 1 count, 2 flag, 3 mark, 4 code.
void TCustomSignalPositionData::Changed(uint8_t kind) {
  last_change_ = kind;
  if (OnChange) OnChange(*this);
}

void TCustomSignalPositionData::SetPositionValue(int32_t value) {
  value_ = value;
  Changed(0);
}

void TCustomSignalPositionData::SetPositionMark(uint8_t mark) {
  mark_ = mark;
  Changed(3);
}

// A count of 0 or less is stored but raises no handler. For a positive one OnCount runs before the
// change kind is updated, then OnChange follows.
void TCustomSignalPositionData::SetPositionCount(int32_t count) {
  count_ = count;
  if (count <= 0) return;
  if (OnCount) OnCount(*this);
  Changed(1);
}

void TCustomSignalPositionData::SetSignalCode(int32_t code) {
  code_ = code;
  if (code > 0) Changed(4);
}

void TCustomSignalPositionData::SetFlag(uint8_t flag) {
  flag_ = flag;
  Changed(2);
}

// ---- calculations --------------------------------------------------------------------------

namespace {

// The bridge whose run is in progress on this thread (the callback reads the
// library's report object through it).
thread_local const TQaDywqDll* t_running = nullptr;
// The receiver that run was given: alive for the run, so the callback
// reaches it without the registry's lock (the library reports every signal).
thread_local TCustomSignalPositionData* t_receiver = nullptr;

// The report object names the receiver and carries a type and a value; when one of these cannot be
// read, the report is dropped.
void SignalProc(QaObject /*data*/, QaObject report) {
  const TQaDywqDll* dll = t_running;
  // The variable is thread-local, so a call on a thread that is not inside a run finds null and is
  // dropped.
  if (dll == nullptr) return;
  try {
    const intptr_t target = dll->GetPointer(report, "signalobject");
    int32_t type = 0, value = 0;
    if (target == 0 || !dll->GetIntegerChecked(report, "datatype", type) ||
        !dll->GetIntegerChecked(report, "datavalue", value))
      return;
    // Only an address other than this run's receiver needs the registry, which tells whether a
    // live receiver stands there.
    TCustomSignalPositionData* receiver = target == reinterpret_cast<intptr_t>(t_receiver)
                                              ? t_receiver
                                              : TCustomSignalPositionData::FromPointer(target);
    if (receiver == nullptr) return;
    switch (type) {
      case 0: receiver->SetPositionValue(value); break;
      case 1: receiver->SetPositionCount(value); break;
      case 2: receiver->SetFlag(static_cast<uint8_t>(value & 0xFF)); break;
      case 3: receiver->SetPositionMark(static_cast<uint8_t>(value & 0xFF)); break;
      case 4: receiver->SetSignalCode(value); break;
      default: break;
    }
  } catch (...) {
    // The library's thread of control must not see our errors.
  }
}

// Seven 4-byte integers take bytes 0 to 27, volume 28 to 35 and amount 36 to 43. Offset 28 is no
// multiple of 8, which memcpy does not mind. A date of 0 is replaced by the key date.
void EncodeRow(const RDataRecord_STK_DAY& d, uint8_t (&row)[kCalcRowSize]) {
  const int32_t ints[7] = {d.date != 0 ? d.date : d.key_date, d.time,  d.base.prev_close, d.base.open,
                           d.base.high,                          d.base.low, d.base.close};
  std::memcpy(row, ints, sizeof ints);
  std::memcpy(row + 28, &d.base.volume, 8);
  std::memcpy(row + 36, &d.base.amount, 8);
}

// Writes the query's three rows under indexes 0 to 2. The list of day counts has no fixed length,
// so its size goes in as macount and the days under indexes from 0.
void WriteQueryConditions(const TQaDywqDll& dll, QaObject param, const TSignalPosition_DYWQ_DXCX& query) {
  dll.SetDouble(param, "zwxvalue", query.ZwxValue());
  for (int d = 0; d < 3; ++d) {
    const RDataRecord_DYWQ_DXCX_WR& row = *query.Row(d);
    dll.SetText(param, "wr2min", row.wr2_min, d);
    dll.SetText(param, "wr2max", row.wr2_max, d);
    dll.SetText(param, "wr7min", row.wr7_min, d);
    dll.SetText(param, "wr7max", row.wr7_max, d);
    dll.SetInteger(param, "wr2dir", row.wr2_direction, d);
    dll.SetInteger(param, "wr7dir", row.wr7_direction, d);
    dll.SetInteger(param, "wrcompare", row.comparison, d);
  }
  const std::vector<int32_t>& days = query.AverageCondition().days;
  dll.SetInteger(param, "macount", static_cast<int32_t>(days.size()));
  for (size_t i = 0; i < days.size(); ++i) dll.SetInteger(param, "malist", days[i], static_cast<int32_t>(i));
  dll.SetText(param, "priceabove", query.PriceCondition().above);
  dll.SetText(param, "pricebelow", query.PriceCondition().below);
}

}  // namespace

// Returns 0 for an empty list, a library that is not loaded or an object that cannot be made;
// otherwise the caller must free the object. The stock code comes from the first record, so the
// list must hold one stock.
QaObject NewCalcData(const TQaDywqDll& dll, const TDayList& records, int32_t signal_type, int32_t date_type,
                     int32_t date_days, int32_t thread_count, int32_t calc_count, bool use_cache_file, bool only_new,
                     int32_t only_new_count) {
  if (records.empty() || !dll.Loaded()) return 0;
  const QaObject data = dll.NewObject("dywq", "data");
  if (data == 0) return 0;
  dll.SetInteger(data, "signaltype", signal_type);
  dll.SetInteger(data, "datetype", date_type);
  dll.SetInteger(data, "datedays", date_days);
  dll.SetBoolean(data, "onlycalcnew", only_new);
  dll.SetInteger(data, "onlycalcnewcount", only_new_count);
  dll.SetInteger(data, "threadcount", thread_count);
  dll.SetInteger(data, "calccount", calc_count);
  dll.SetBoolean(data, "usecachefile", use_cache_file);
  dll.SetInteger(data, "pricemodulus", 1);
  dll.SetInteger(data, "stockcode", records.front()->code);
  uint8_t row[kCalcRowSize];
  for (size_t i = 0; i < records.size(); ++i) {
    EncodeRow(*records[i], row);
    if (!dll.SetField(data, "stockrecord", "b", row, kCalcRowSize, static_cast<int32_t>(i))) break;
  }
  dll.SetInteger(data, "init", 1);
  return data;
}

// data stays with the caller; the parameter object lives for this call only. records may be
// another list than the one data was filled from, but gets values only if the sizes match.
// SetRecords is not called here, so callers with a receiver do it first.
bool RunCalc(const TQaDywqDll& dll, QaObject data, int32_t signal_type, TDayList& records, int32_t begin,
             int32_t end, const TShowSignalBuffer* show, TCustomSignalPositionData* signal_object,
             int32_t cond_index) {
  if (data == 0 || records.empty() || !dll.Loaded()) return false;
  const QaObject param = dll.NewObject("dywq", "param");
  dll.SetInteger(param, "signaltype", signal_type);
  dll.SetInteger(param, "beginpos", begin);
  dll.SetInteger(param, "endpos", end);
  dll.SetInteger(param, "condindex", cond_index);
  if (show != nullptr) {
    dll.SetInteger(param, "showsignalcount", kShowSignalCount);
    // The library's index for this field starts at 1, one above the buffer's.
    for (int32_t i = 1; i <= kShowSignalCount; ++i)
      dll.SetBoolean(param, "showsignal", (*show)[static_cast<size_t>(i - 1)] != 0, i);
  }
  if (const auto* query = dynamic_cast<const TSignalPosition_DYWQ_DXCX*>(signal_object)) {
    WriteQueryConditions(dll, param, *query);
  }
  // The moving-average condition's day counts travel as plain fields.
  if (auto* ssxh = dynamic_cast<TSignalPosition_SSXH*>(signal_object)) {
    dll.SetInteger(param, "ssxhlifedays", ssxh->Parameters()->first);
    dll.SetInteger(param, "ssxhdeathdays", ssxh->Parameters()->second);
  }
  // A run without a receiver clears the pointers a run before it left on
  // the data object, so that the library never reports to a stale one.
  dll.SetPointer(data, "signalobject", reinterpret_cast<intptr_t>(signal_object));
  dll.SetPointer(data, "signalproc", signal_object != nullptr ? reinterpret_cast<intptr_t>(&SignalProc) : 0);
  // A handler of the receiver may start another calculation on this thread. Saving and restoring
  // the two variables lets reports of the outer run get through afterwards.
  const TQaDywqDll* outer = t_running;
  TCustomSignalPositionData* outer_receiver = t_receiver;
  t_running = &dll;
  t_receiver = signal_object;
  // The bridge was made for the handle entry without a leading object, so the 0 is ignored.
  const bool ran = dll.HandleCall(0, "dywq", data, param);
  t_running = outer;
  t_receiver = outer_receiver;
  if (ran) ReadResults(dll, data, signal_type, records);
  dll.FreeObject(param);
  return ran;
}

// Sends the show buffer in one write where RunCalc makes one call per position, and hands the
// receiver its record list itself. The condition index is always 0.
bool RunCalcPacked(const TQaDywqDll& dll, QaObject data, int32_t signal_type, TDayList& records, int32_t begin,
                   int32_t end, const TShowSignalBuffer& show, TCustomSignalPositionData* signal_object) {
  if (data == 0 || records.empty() || !dll.Loaded()) return false;
  if (signal_object != nullptr) signal_object->SetRecords(&records);
  const QaObject param = dll.NewObject("dywq", "param");
  dll.SetInteger(param, "signaltype", signal_type);
  dll.SetInteger(param, "beginpos", begin);
  dll.SetInteger(param, "endpos", end);
  dll.SetInteger(param, "condindex", 0);
  dll.SetInteger(param, "showsignalcount", kShowSignalCount);
  TShowSignalBuffer copy = show;
  (void)dll.SetField(param, "showsignalbytes", "b", copy.data(), kShowSignalCount, 0);
  if (const auto* query = dynamic_cast<const TSignalPosition_DYWQ_DXCX*>(signal_object)) {
    WriteQueryConditions(dll, param, *query);
  }
  dll.SetPointer(data, "signalobject", reinterpret_cast<intptr_t>(signal_object));
  dll.SetPointer(data, "signalproc", signal_object != nullptr ? reinterpret_cast<intptr_t>(&SignalProc) : 0);
  const TQaDywqDll* outer = t_running;
  TCustomSignalPositionData* outer_receiver = t_receiver;
  t_running = &dll;
  t_receiver = signal_object;
  const bool ran = dll.HandleCall(0, "dywq", data, param);
  t_running = outer;
  t_receiver = outer_receiver;
  if (ran) ReadResults(dll, data, signal_type, records);
  dll.FreeObject(param);
  return ran;
}

void ReadResults(const TQaDywqDll& dll, QaObject data, int32_t signal_type, TDayList& records) {
  try {
    int32_t count = 0;
    // Results match records by index alone, so a count other than the list's size leaves the list
    // untouched. The equality also keeps the index below within bounds.
    if (!dll.GetIntegerChecked(data, "datacount", count) || count != static_cast<int32_t>(records.size())) return;
    // Our library also gives the values as one block; other libraries are
    // read row by row.
    std::vector<int32_t> block(static_cast<size_t>(count));
    // If the block is refused, the loop asks row by row, and a row that cannot be read keeps its
    // old value.
    const bool packed =
        count > 0 && dll.GetField(data, "valuebytes", "b", block.data(), count * static_cast<int32_t>(sizeof(int32_t)), 0);
    for (int32_t i = 0; i < count; ++i) {
      int32_t value = 0;
      if (packed)
        value = block[static_cast<size_t>(i)];
      else if (!dll.GetIntegerChecked(data, "value", value, i))
        continue;
      RDataRecord_STK_DAY& d = *records[static_cast<size_t>(i)];
      switch (signal_type) {
        case 2:
          d.dywq_value = value;
          break;
        case 78:
          // The sign picks the slot: -5 stores 5 in gdd_day[0], 7 stores 7 in gdd_day[1], and the
          // other slot keeps what it had. 0 goes to gdd_day[0].
          if (value <= 0)
            d.gdd_day[0] = -value;
          else
            d.gdd_day[1] = value;
          break;
        case 1:
        case 122:
        case 135:
        case 136:
        case 143:
          d.gdd_day[1] = value;
          break;
        default:
          d.gdd_day[0] = value;
          break;
      }
    }
  } catch (...) {
  }
}

// ---- TSignalCalc_DYWQ ---------------------------------------------------------------------

TSignalCalc_DYWQ::TSignalCalc_DYWQ(const TDayList& records, int32_t signal_type, int32_t date_type,
                                   int32_t date_days, bool only_new, int32_t only_new_count, const TQaDywqDll& dll)
    : TSignalCalc_DYWQ(dll, date_type, date_days) {
  Init(records, signal_type, only_new, only_new_count);
}

// Makes no data object, for a subclass whose records are built only in its own initializers; the
// subclass then calls Init.
TSignalCalc_DYWQ::TSignalCalc_DYWQ(const TQaDywqDll& dll, int32_t date_type, int32_t date_days)
    : dll_(dll), date_type_(date_type), date_days_(date_days) {}

// Keeps the address of records, so the list must outlive this object. If NewCalcData gives 0, each
// run later answers false.
void TSignalCalc_DYWQ::Init(const TDayList& records, int32_t signal_type, bool only_new, int32_t only_new_count) {
  records_ = &records;
  data_ = NewCalcData(dll_, records, signal_type, date_type_, date_days_, 0, 0, false, only_new, only_new_count);
}

TSignalCalc_DYWQ::~TSignalCalc_DYWQ() {
  if (data_ != 0) dll_.FreeObject(data_);
}

bool TSignalCalc_DYWQ::RunPlain(int32_t signal_type, TDayList& records, int32_t begin, int32_t end) {
  return RunCalc(dll_, data_, signal_type, records, begin, end, nullptr, nullptr, 0);
}

bool TSignalCalc_DYWQ::RunWithBuffer(int32_t signal_type, TDayList& records, int32_t begin, int32_t end,
                                     const TShowSignalBuffer* show, int32_t cond_index) {
  return RunCalc(dll_, data_, signal_type, records, begin, end, show, nullptr, cond_index);
}

bool TSignalCalc_DYWQ::RunWithPackedBuffer(int32_t signal_type, TDayList& records, int32_t begin, int32_t end,
                                           const TShowSignalBuffer& show) {
  return RunCalcPacked(dll_, data_, signal_type, records, begin, end, show, nullptr);
}

bool TSignalCalc_DYWQ::RunWithPositions(int32_t signal_type, TDayList& records, int32_t begin, int32_t end,
                                        TCustomSignalPositionData* signal_object, int32_t cond_index) {
  // Done before the run, because reports reach the receiver while it is going on.
  if (signal_object != nullptr) signal_object->SetRecords(&records);
  return RunCalc(dll_, data_, signal_type, records, begin, end, nullptr, signal_object, cond_index);
}

bool TSignalCalc_DYWQ::RunFull(int32_t signal_type, TDayList& records, int32_t begin, int32_t end,
                               const TShowSignalBuffer* show, TCustomSignalPositionData* signal_object,
                               int32_t cond_index) {
  if (signal_object != nullptr) signal_object->SetRecords(&records);
  return RunCalc(dll_, data_, signal_type, records, begin, end, show, signal_object, cond_index);
}

TSignalCalc_DYWQ_1::TSignalCalc_DYWQ_1(const TDayList& records, int32_t signal_type, int32_t date_type,
                                       int32_t date_days, bool from_end, bool keep_base_only, bool only_new,
                                       const TQaDywqDll& dll)
    : TSignalCalc_DYWQ_A(dll, date_type, date_days),
      source_(records),
      converted_(MakePeriodBars(records, static_cast<uint8_t>(date_type), date_days, from_end,
                                keep_base_only ? 1 : 0)) {
  // The base is built before converted_, so it cannot be given the bars; Init runs here once they
  // exist. Holding them as a member keeps the list alive for the address Init stores.
  Init(converted_, signal_type, only_new, 0);
}

// The calculation runs on the converted bars, so values are written to records only when the
// library's count equals records.size(). Signals reach signal_object either way.
bool RunDywqCalculation(int32_t signal_type, TDayList& records, int32_t date_type, const TShowSignalBuffer* show,
                        int32_t begin, int32_t end, TCustomSignalPositionData* signal_object) {
  TSignalCalc_DYWQ_1 calc(records, signal_type, date_type, 0, false, false, false);
  return calc.RunFull(signal_type, records, begin, end, show, signal_object, 0);
}

bool RunDywqSearchCalculation(int32_t signal_type, TDayList& records, int32_t date_type, int32_t date_days,
                              const TShowSignalBuffer& show, int32_t begin, int32_t end,
                              TCustomSignalPositionData* signal_object) {
  const TQaDywqDll& dll = GetDywqDll();
  if (date_type == 0) {
    const QaObject data = NewCalcData(dll, records, signal_type, 0, date_days, 0, 0, false, false, 0);
    const bool ran = RunCalcPacked(dll, data, signal_type, records, begin, end, show, signal_object);
    if (data != 0) dll.FreeObject(data);
    return ran;
  }
  // For other date types the bars are both the input and the list the results are written to, so
  // positions in the two agree.
  TDayList converted = MakePeriodBars(records, static_cast<uint8_t>(date_type), date_days, false, 0);
  const QaObject data = NewCalcData(dll, converted, signal_type, date_type, date_days, 0, 0, false, false, 0);
  const bool ran = RunCalcPacked(dll, data, signal_type, converted, begin, end, show, signal_object);
  if (data != 0) dll.FreeObject(data);
  return ran;
}

bool RunDywqCalculationOn(int32_t signal_type, TDayList& target, const TDayList& calc_records, int32_t date_type,
                          int32_t date_days, const TShowSignalBuffer* show, int32_t begin, int32_t end,
                          TCustomSignalPositionData* signal_object) {
  TSignalCalc_DYWQ calc(calc_records, signal_type, date_type, date_days, false, 0);
  return calc.RunFull(signal_type, target, begin, end, show, signal_object, 0);
}

bool RunDywqSignals(int32_t signal_type, TDayList& target, const TDayList& calc_records, int32_t date_type,
                    int32_t date_days, int32_t begin, int32_t end) {
  TSignalCalc_DYWQ calc(calc_records, signal_type, date_type, date_days, false, 0);
  return calc.RunPlain(signal_type, target, begin, end);
}

bool RunDywqCalculationInPlace(int32_t signal_type, TDayList& target, const TDayList& source, int32_t begin,
                               int32_t end, int32_t custom_days, uint8_t period) {
  // A begin of -5 with an end of 0 is passed on as 0 and -1; an end above 0 goes through
  // unchanged.
  const int32_t first = begin < 0 ? 0 : begin;
  const int32_t last = end <= 0 ? -1 : end;
  return RunDywqSignals(signal_type, target, source, period, custom_days, first, last);
}

}  // namespace qa
