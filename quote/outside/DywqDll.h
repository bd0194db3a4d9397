// The bridge to the DYWQ indicator library and the calculations built on it:
// TQaDywqDll (entries "NewFuncData" to "ExecFunc"), the calculation data and
// its runs, the receivers of the signal positions the library reports, the
// show buffer of 24000 flags and its helpers, and the one-call wrappers.
//
// Threads: calculations run on whichever thread calls them (the GUI thread
// or statistics workers), each with its own data object; the position
// callback and the receiver's events run on that thread.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/StockType.h"
#include "quote/outside/BaseDll.h"

namespace qa {

class TQaDywqDll : public TBaseDll {
 public:
  // The library file `file_name` (full path when full_path), with the handle
  // entry that takes no object.
  explicit TQaDywqDll(std::string file_name, bool full_path = false);

 protected:
  // "NewDataEx" -> "NewFuncData", "FreeDataEx" -> "FreeFuncData", "GetDataEx"
  // -> "GetFuncData", "SetDataEx" -> "SetFuncData", "HandleDataEx" -> "ExecFunc";
  // anything else -> "".
  std::string MapEntryName(std::string_view generic) const override;
};

// The names looked for in the program folder, in order; the last is taken
// when none exists.
inline constexpr std::string_view kDywqLibraryNames[] = {"Dadoru32_vizi.dll", "Qadywq_yjxz.dll", "Qadywq32.dll",
                                                          "Qadywq.dll"};
// The one bridge, made on first use (any thread; made once).
TQaDywqDll& GetDywqDll();
// Frees it (program end; tests). The next GetDywqDll makes a new one.
void FreeDywqDll();

// ---- the show buffer ------------------------------------------------------------
inline constexpr int kShowSignalCount = 24000;
using TShowSignalBuffer = std::array<uint8_t, kShowSignalCount>;  // positions 1..24000

void FillSignalBuffer(TShowSignalBuffer& buffer, uint8_t value);
// clear_others first fills the buffer with value xor 1; first <= 0 counts as
// 1 and a first above 24000 does nothing more; last above 24000 counts as
// 24000 and a last <= 0 does nothing more; then first..last get value.
void SetSignalRange(TShowSignalBuffer& buffer, uint8_t value, int32_t first, bool clear_others, int32_t last);
// One position (1..24000); false outside.
bool SetSignalAt(TShowSignalBuffer& buffer, uint8_t value, int32_t position, bool clear_others);
// Every listed position in range; true when any was.
bool SetSignalsAt(TShowSignalBuffer& buffer, uint8_t value, std::span<const int32_t> positions, bool clear_others);

// Column names: 0..25 "A".."Z", then "AA", "AB", ... ; "" for n < 0.
std::string ColumnLetters(int32_t n);
// n from 1: 1 "A1", 100 "A100", 101 "B1", 200 "B100", up to 2600 "Z100";
// past that the plain number; "" for n < 1.
std::string IndexToLetterCode(int32_t n);

// ---- the receivers of signal positions ------------------------------------------
class TCustomSignalPositionData {
 public:
  using Event = std::function<void(TCustomSignalPositionData& sender)>;
  TCustomSignalPositionData();
  virtual ~TCustomSignalPositionData();
  TCustomSignalPositionData(const TCustomSignalPositionData&) = delete;
  TCustomSignalPositionData& operator=(const TCustomSignalPositionData&) = delete;

  // Each stores its field, records its change kind (value 0, count 1, flag
  // 2, mark 3, signal code 4) and fires OnChange; a signal code of 0 or
  // less is stored without an event. SetPositionCount fires OnCount, then the
  // change, only for a count above 0.
  virtual void SetPositionValue(int32_t value);
  virtual void SetPositionMark(uint8_t mark);
  virtual void SetPositionCount(int32_t count);
  virtual void SetSignalCode(int32_t code);
  void SetFlag(uint8_t flag);

  uint8_t LastChange() const { return last_change_; }
  uint8_t Flag() const { return flag_; }
  int32_t Value() const { return value_; }
  uint8_t Mark() const { return mark_; }
  int32_t Count() const { return count_; }
  int32_t SignalCode() const { return code_; }
  const TDayList* Records() const { return records_; }
  void SetRecords(const TDayList* records) { records_ = records; }

  Event OnCount;
  Event OnChange;

  // A live receiver at that address (the library hands the pointer back).
  static TCustomSignalPositionData* FromPointer(intptr_t p);

 private:
  void Changed(uint8_t kind);
  uint8_t last_change_ = 0;
  uint8_t flag_ = 0;
  const TDayList* records_ = nullptr;
  int32_t value_ = 0;
  uint8_t mark_ = 0;
  int32_t count_ = 0;
  int32_t code_ = 0;
};

// The conditions of one day of the indicator query (day 0 the search day,
// 1 the day before, 2 two days before): bounds as the user typed them (an
// empty text is no bound), directions 0 ignore, 1 up, 2 down, comparison
// 0 ignore, 1 WR2 >= WR7, 2 WR2 <= WR7.
struct RDataRecord_DYWQ_DXCX_WR {
  std::string wr2_min, wr2_max, wr7_min, wr7_max;
  uint8_t wr2_direction = 0;
  uint8_t wr7_direction = 0;
  uint8_t comparison = 0;
  bool operator==(const RDataRecord_DYWQ_DXCX_WR&) const = default;
};
// The moving-average day counts whose values must stand strictly
// descending on the search day, in this order.
struct RDataRecord_DYWQ_DXCX_MA {
  std::vector<int32_t> days;
  bool operator==(const RDataRecord_DYWQ_DXCX_MA&) const = default;
};
// The day counts N (texts; empty is none) for which the close must be above
// (below) each of the previous 1..N closes.
struct RDataRecord_DYWQ_DXCX_CP {
  std::string above, below;
  bool operator==(const RDataRecord_DYWQ_DXCX_CP&) const = default;
};

// The receiver of the indicator query; the bridge hands its conditions to
// the library with each run (param fields "zwxvalue", "wr2min", "wr2max",
// "wr7min", "wr7max", "wr2dir", "wr7dir", "wrcompare" by day, "macount" and
// "malist", "priceabove", "pricebelow").
class TSignalPosition_DYWQ_DXCX : public TCustomSignalPositionData {
 public:
  // -1 ignore, 100 or 0: every one of Z1..Z15 at that value.
  double ZwxValue() const { return zwx_value_; }
  void SetZwxValue(double v) { zwx_value_ = v; }
  // Day i (0..2); nullptr outside.
  RDataRecord_DYWQ_DXCX_WR* Row(int i) { return i >= 0 && i < 3 ? &rows_[static_cast<size_t>(i)] : nullptr; }
  const RDataRecord_DYWQ_DXCX_WR* Row(int i) const {
    return i >= 0 && i < 3 ? &rows_[static_cast<size_t>(i)] : nullptr;
  }
  RDataRecord_DYWQ_DXCX_MA& AverageCondition() { return average_; }
  const RDataRecord_DYWQ_DXCX_MA& AverageCondition() const { return average_; }
  RDataRecord_DYWQ_DXCX_CP& PriceCondition() { return price_; }
  const RDataRecord_DYWQ_DXCX_CP& PriceCondition() const { return price_; }

 private:
  double zwx_value_ = -1;
  std::array<RDataRecord_DYWQ_DXCX_WR, 3> rows_{};
  RDataRecord_DYWQ_DXCX_MA average_;
  RDataRecord_DYWQ_DXCX_CP price_;
};

class TSignalPosition_SSXH : public TCustomSignalPositionData {
 public:
  struct Params {
    int32_t first = 0;
    int32_t second = 0;
  };
  Params* Parameters() { return &params_; }

 private:
  Params params_;
};

// ---- calculations -------------------------------------------------------------------
// The size of one row of "stockrecord".
inline constexpr int32_t kCalcRowSize = 44;

// A new data object over the records (see the .cpp for the fields); 0 for
// an empty list or an unloaded library.
QaObject NewCalcData(const TQaDywqDll& dll, const TDayList& records, int32_t signal_type, int32_t date_type,
                     int32_t date_days, int32_t thread_count, int32_t calc_count, bool use_cache_file, bool only_new,
                     int32_t only_new_count);
// One run; ReadResults when the library ran it. False without data object,
// records or library. The param object is freed in every case.
bool RunCalc(const TQaDywqDll& dll, QaObject data, int32_t signal_type, TDayList& records, int32_t begin,
             int32_t end, const TShowSignalBuffer* show, TCustomSignalPositionData* signal_object,
             int32_t cond_index);
// Writes the library's "value" per record, only when "datacount" equals the
// number of records.
void ReadResults(const TQaDywqDll& dll, QaObject data, int32_t signal_type, TDayList& records);

class TSignalCalc_DYWQ {
 public:
  TSignalCalc_DYWQ(const TDayList& records, int32_t signal_type, int32_t date_type, int32_t date_days,
                   bool only_new, int32_t only_new_count, const TQaDywqDll& dll = GetDywqDll());
  virtual ~TSignalCalc_DYWQ();
  TSignalCalc_DYWQ(const TSignalCalc_DYWQ&) = delete;
  TSignalCalc_DYWQ& operator=(const TSignalCalc_DYWQ&) = delete;

  bool RunPlain(int32_t signal_type, TDayList& records, int32_t begin, int32_t end);
  bool RunWithBuffer(int32_t signal_type, TDayList& records, int32_t begin, int32_t end,
                     const TShowSignalBuffer* show, int32_t cond_index);
  // RunWithBuffer with the table handed over as one block (RunCalcPacked):
  // for callers that run several kinds per stock over a whole market.
  bool RunWithPackedBuffer(int32_t signal_type, TDayList& records, int32_t begin, int32_t end,
                           const TShowSignalBuffer& show);
  bool RunWithPositions(int32_t signal_type, TDayList& records, int32_t begin, int32_t end,
                        TCustomSignalPositionData* signal_object, int32_t cond_index);
  bool RunFull(int32_t signal_type, TDayList& records, int32_t begin, int32_t end, const TShowSignalBuffer* show,
               TCustomSignalPositionData* signal_object, int32_t cond_index);

  QaObject DataObject() const { return data_; }
  const TDayList* Records() const { return records_; }
  int32_t DateType() const { return date_type_; }
  int32_t DateDays() const { return date_days_; }

 protected:
  // For subclasses that build the records first: call Init.
  TSignalCalc_DYWQ(const TQaDywqDll& dll, int32_t date_type, int32_t date_days);
  void Init(const TDayList& records, int32_t signal_type, bool only_new, int32_t only_new_count);

 private:
  const TQaDywqDll& dll_;
  QaObject data_ = 0;
  const TDayList* records_ = nullptr;
  int32_t date_type_;
  int32_t date_days_;
};

class TSignalCalc_DYWQ_A : public TSignalCalc_DYWQ {
 public:
  using TSignalCalc_DYWQ::TSignalCalc_DYWQ;
};

// The calculation over a period-converted copy of the caller's records
// (MakePeriodBars for the date type and days, with the two options).
class TSignalCalc_DYWQ_1 : public TSignalCalc_DYWQ_A {
 public:
  TSignalCalc_DYWQ_1(const TDayList& records, int32_t signal_type, int32_t date_type, int32_t date_days,
                     bool from_end, bool keep_base_only, bool only_new, const TQaDywqDll& dll = GetDywqDll());
  const TDayList& Source() const { return source_; }
  const TDayList& Converted() const { return converted_; }

 private:
  const TDayList& source_;
  TDayList converted_;
};

// One run as RunCalc, with the show table handed over as one block
// ("showsignalbytes") instead of 24000 booleans: for searches that run the
// library once per stock over a whole market. The receiver is handed the
// records first.
bool RunCalcPacked(const TQaDywqDll& dll, QaObject data, int32_t signal_type, TDayList& records, int32_t begin,
                   int32_t end, const TShowSignalBuffer& show, TCustomSignalPositionData* signal_object);

// ---- one-call wrappers (make, run, free) ---------------------------------------------
bool RunDywqCalculation(int32_t signal_type, TDayList& records, int32_t date_type, const TShowSignalBuffer* show,
                        int32_t begin, int32_t end, TCustomSignalPositionData* signal_object);
// RunDywqCalculation for a search: the same run with the packed table.
bool RunDywqSearchCalculation(int32_t signal_type, TDayList& records, int32_t date_type, int32_t date_days,
                              const TShowSignalBuffer& show, int32_t begin, int32_t end,
                              TCustomSignalPositionData* signal_object);
bool RunDywqCalculationOn(int32_t signal_type, TDayList& target, const TDayList& calc_records, int32_t date_type,
                          int32_t date_days, const TShowSignalBuffer* show, int32_t begin, int32_t end,
                          TCustomSignalPositionData* signal_object);
bool RunDywqSignals(int32_t signal_type, TDayList& target, const TDayList& calc_records, int32_t date_type,
                    int32_t date_days, int32_t begin, int32_t end);
// The signals of one type over the whole source into the DYWQ fields of the
// target's records (callers pass the same list twice): begin -1 and end 0
// (or any begin below 0 and end at or below 0) mean every bar; the period
// and its custom day count go to the library. False when nothing ran.
bool RunDywqCalculationInPlace(int32_t signal_type, TDayList& target, const TDayList& source, int32_t begin,
                               int32_t end, int32_t custom_days, uint8_t period);

}  // namespace qa
