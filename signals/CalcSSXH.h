// The life/death signal ("新生死信号"): a MACD divergence signal over one bar
// list. A life signal marks the first bar of a red MACD stretch that follows a
// green one whose lowest close is a new low while its DIF low is not (or, with
// the area test, its green area is smaller); a death signal is the mirror at
// the top. The same unit holds the test that tells a chart whether its last
// bar is complete for its period, and helpers over per-period bar lists.
//
// Everything here works on lists the caller owns and keeps no state between
// calls: any thread, as long as different calls use different lists.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "chart/OutputRecord.h"
#include "core/Period.h"
#include "core/StockType.h"
#include "core/Vocabulary.h"  // TSignalType_SSXH

namespace qa {


// Per-bar result: the bar's date and time, the DIF level of its signal (0
// without one) and the divergence kind (0 DIF, 1 area; meaningful only where
// the bar has a signal).
#pragma pack(push, 1)
struct RDataRecords_SSXH_C {
  int32_t date;
  int32_t time;
  double level;
  uint8_t kind;
};
#pragma pack(pop)
static_assert(sizeof(RDataRecords_SSXH_C) == 4 + 4 + 8 + 1);
using TDataRecords_SSXH_C = std::vector<RDataRecords_SSXH_C>;

// Option bits.
using SSXHOptions = uint8_t;
inline constexpr SSXHOptions kSSXHDifTest = 1;   // the DIF divergence test
inline constexpr SSXHOptions kSSXHAreaTest = 2;  // the area divergence test (and the areas)

// Last-bar modes: 0 the last bar is final, 1 assume it turns red, 2 assume it
// turns green, 3 leave it out.
using SSXHMode = uint8_t;
inline constexpr SSXHMode kSSXHFinal = 0;
inline constexpr SSXHMode kSSXHAssumeRed = 1;
inline constexpr SSXHMode kSSXHAssumeGreen = 2;
inline constexpr SSXHMode kSSXHLeaveLast = 3;

struct TSSXHParams {
  int32_t fast = 9;
  int32_t slow = 14;
  int32_t signal = 3;
  bool operator==(const TSSXHParams&) const = default;
};
// The MACD parameters of every caller (not the classic 12, 26, 9).
inline constexpr TSSXHParams SSXHDefaultParams{9, 14, 3};

// One run of MACD bars of one colour.
struct SSXHSegment {
  uint8_t kind = 0;  // 1 red (BAR > 0), 2 green (BAR < 0)
  int32_t first = 0;
  int32_t last = 0;
  int32_t price_extreme = 0;  // highest close (red), lowest close (green)
  double dif_extreme = 0;     // highest DIF (red), lowest DIF (green)
  int32_t dif_extreme_bar = 0;
  double area = 0;  // |sum of BAR|, only with the area test
  // Signal block.
  uint8_t signal = 0;  // 0 none, 1 life, 2 death
  int32_t p = -1;      // the opposite-coloured segment just before
  int32_t n = -1;      // the matched earlier segment
  uint8_t divergence = 0;
  uint8_t divergence2 = 0;

  int32_t Length() const { return last - first + 1; }
};

// The segment list: owns heap copies of the segments added.
class TDataList_SSXH_A {
 public:
  void Add(const SSXHSegment& s) { items_.push_back(std::make_unique<SSXHSegment>(s)); }
  SSXHSegment& Item(int32_t i) { return *items_[static_cast<size_t>(i)]; }
  const SSXHSegment& Item(int32_t i) const { return *items_[static_cast<size_t>(i)]; }
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  void Clear() { items_.clear(); }

 private:
  std::vector<std::unique_ptr<SSXHSegment>> items_;
};

class TCalc_SSXH {
 public:
  TCalc_SSXH() = default;

  SSXHOptions Options = kSSXHDifTest;
  SSXHMode Mode = kSSXHFinal;
  TSSXHParams Params = SSXHDefaultParams;
  // Only the first BarLimit bars count (the list as it stood then); below 0
  // the whole list.
  int32_t BarLimit = -1;

  // Computes MACD into `work` (one record per bar; REQUIRES: at least as many
  // records as bars), the segments and both per-bar arrays. from/to choose
  // the segments tested in modes 0 and 3 (negative: the whole list). False
  // only for an empty bar or work list (both arrays then empty).
  bool Calculate(const TDayList& bars, TOutputList& work, int32_t from, int32_t to);
  // The steps after MACD over work records that already hold DIF and BAR.
  bool CalculateOnWork(const TDayList& bars, const TOutputList& work, int32_t from, int32_t to);

  const TDataList_SSXH_A& Segments() const { return segments_; }
  TSignalTypes_SSXH& Types() { return types_; }
  TDataRecords_SSXH_C& Records() { return records_; }

 private:
  size_t BarCount(const TDayList& bars) const {
    return BarLimit < 0 || static_cast<size_t>(BarLimit) > bars.size() ? bars.size() : static_cast<size_t>(BarLimit);
  }
  void Segment(const TDayList& bars, const TOutputList& work);
  bool TestSegment(const TDayList& bars, int32_t i, bool area);

  TDataList_SSXH_A segments_;
  TSignalTypes_SSXH types_;
  TDataRecords_SSXH_C records_;
};

// One calculation: the arrays go to the caller (empty when it fails).
bool CalcSSXH(SSXHOptions options, const TDayList& bars, TOutputList& work, SSXHMode mode, int32_t from, int32_t to,
              const TSSXHParams& params, TDataRecords_SSXH_C& records, TSignalTypes_SSXH& types);
// The same with a work list of its own; only the kinds.
bool CalcSSXHTypes(SSXHOptions options, const TDayList& bars, const TSSXHParams& params, int32_t from, int32_t to,
                   SSXHMode mode, TSignalTypes_SSXH& types);
// CalcSSXHTypes over the first `count` bars of the list, without copying
// them; `work` is reused (grown as needed).
bool CalcSSXHTypesOfFirst(SSXHOptions options, const TDayList& bars, int32_t count, const TSSXHParams& params,
                          SSXHMode mode, TSignalTypes_SSXH& types, TOutputList& work);
bool CalcSSXHTypesDefault(SSXHOptions options, const TDayList& bars, int32_t from, int32_t to, SSXHMode mode,
                          TSignalTypes_SSXH& types);
// One zero-filled work record per bar; empty for no bars.
TOutputList NewSSXHWorkList(const TDayList* bars);

// Bar lists per period, indexed by the period code 0..14; an absent list is
// null.
using TPeriodBarLists = std::array<std::unique_ptr<TDayList>, kPeriodCount>;
void FreePeriodBarLists(TPeriodBarLists& lists);
// Frees the target's lists, then copies every non-empty source list.
void CopyPeriodBarLists(const TPeriodBarLists& source, TPeriodBarLists& target);

// Whether a chart's last bar is complete for its period: 0 complete, 3 not.
// The real-time date and time stand in for the last bar's time when they
// name its date.
SSXHMode GetSSXHLastBarMode(uint8_t period, int32_t custom_days, int32_t rt_date, int32_t rt_time,
                            const TDayList& bars);
SSXHMode SSXHLastBarMode(uint8_t period, int32_t custom_days, int32_t last_date, int32_t prev_date,
                         int32_t last_time);

// The picture code of a signal: death 2 (level above 0) or 3, otherwise 1
// (level above 0) or 0.
uint8_t SSXHSignalCode(uint8_t kind, double level);

}  // namespace qa
