// The level statistics calculation: for every high-point and low-point
// signal that the DYWQ library finds in a stock's day bars, how far the price
// moved in the 1 to 5 trading days after it, counted per signal code, day
// span and price range and turned into probabilities, risk and profit levels
// and a reliability (quote/DywqStatLists.h holds the result).
//
// A run shares the stocks out to 2..50 workers that this object owns and
// joins (no worker outlives the run). Workers never touch the stock
// manager's stocks (the GUI and the save thread use them): each loads a
// free-standing copy of a stock's history from the local files under the
// global data lock, computes, and drops it. The stocks of a run are noted on
// the GUI thread first (PrepareStocks); the run itself may go on any thread.
//
// The counting rules are free functions below so that other statistics and
// the tests use them alone.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "chart/SignalSubsystem.h"
#include "core/StockType.h"
#include "quote/outside/DywqDll.h"

namespace qa::signals {

// ---- constant tables ----------------------------------------------------------------------
inline constexpr int kStatSpanCount = 5;
inline constexpr int kStatRangeCount = 4;
inline constexpr std::array<int, kStatSpanCount> kStatDaySpans = {1, 2, 3, 4, 5};
inline constexpr std::array<int, kStatRangeCount> kStatRangeBounds = {0, 2, 5, 8};
inline constexpr std::array<int, kStatSpanCount> kStatThresholds = {2, 2, 3, 3, 3};
inline constexpr std::array<int, 9> kStatRiskBounds = {0, 60, 65, 70, 75, 80, 85, 90, 95};
inline constexpr std::array<std::array<int, 9>, kStatSpanCount> kStatProfitBins = {{
    {0, 2, 3, 4, 5, 6, 7, 8, 9},
    {0, 2, 4, 6, 8, 10, 12, 14, 15},
    {0, 3, 5, 8, 10, 12, 14, 16, 18},
    {0, 4, 6, 8, 10, 12, 14, 16, 18},
    {0, 5, 8, 10, 12, 14, 16, 18, 20},
}};
// A marked outcome (the span runs past the last bar, or the close is 0).
inline constexpr double kStatMarked = -11111111;

// A percent bound as the comparisons use it: 5 is 4.8, 10 is 9.8.
double StatBound(int percent);
// The reliability of a level seen n times (0..100).
int32_t StatReliability(int32_t n);

// ---- working records ------------------------------------------------------------------------
// One signal of a stock (12 bytes on file).
struct RDataRecord_DYWQ_WZ {
  int32_t code = 0;
  int32_t date = 0;
  int32_t level = 0;
};

// The moves after one signal over one day span, each relative to the signal
// bar's close: highest high, lowest low, highest close, lowest close, last
// close (52 bytes on file).
struct RDataRecord_DYWQ_WZZF {
  int32_t code = 0;
  int32_t date = 0;
  int32_t level = 0;
  std::array<double, 5> rise{};
  bool operator==(const RDataRecord_DYWQ_WZZF&) const = default;
};
inline constexpr size_t kWzzfRecordSize = 3 * 4 + 5 * 8;
void EncodeWzzf(const RDataRecord_DYWQ_WZZF& r, std::string& out);
// False on short input.
bool DecodeWzzf(std::string_view& in, RDataRecord_DYWQ_WZZF& r);

// The outcome of a signal at bar k over d days (bars k+1..k+d); the first
// value is kStatMarked when the span runs past the last bar or the close of
// bar k is not above 0.
std::array<double, 5> StatOutcome(const TDayList& bars, int k, int d);

// The counts of one level over one span.
struct RDataRecord_DYWQ_ZDJS_TJ {
  int32_t level = 0;
  int32_t occurrences = 0;
  int32_t marked_total = 0;
  double ratio = 0;
  std::array<int32_t, kStatRangeCount> rise_marks{};
  std::array<int32_t, kStatRangeCount> fall_marks{};
  std::array<int32_t, 9> profit_bins{};
  int32_t threshold_count = 0;
  int32_t close_rise = 0;
  int32_t close_fall = 0;
  bool operator==(const RDataRecord_DYWQ_ZDJS_TJ&) const = default;
};

// Counts the outcomes of one span for `kind` (2 low points: rises expected;
// 1 high points: falls expected) with the span's threshold and profit bins
// (percent, converted by StatBound); the result is sorted by level. Empty
// for no outcomes.
std::vector<RDataRecord_DYWQ_ZDJS_TJ> CountStatSpan(int kind, const std::vector<RDataRecord_DYWQ_WZZF>& outcomes,
                                                    int threshold, const std::array<int, 9>& profit_bins);
// CountStatSpan in parts: the running counts of one span by level, outcome
// by outcome (AddStatOutcome), tallies of parts of the outcomes added
// together (MergeStatTally: every count is a sum, so the parts and their
// order do not matter), and the finished records (FinishStatTally, the
// totals and ratios set) equal to CountStatSpan of all the outcomes.
using TStatTally = std::map<int32_t, RDataRecord_DYWQ_ZDJS_TJ>;
void AddStatOutcome(int kind, int32_t level, const std::array<double, 5>& rise, int threshold,
                    const std::array<int, 9>& profit_bins, TStatTally& tally);
void MergeStatTally(const TStatTally& from, TStatTally& into);
std::vector<RDataRecord_DYWQ_ZDJS_TJ> FinishStatTally(int kind, const TStatTally& tally);
// Fills a span of a level's record from its counts (nothing when it has no
// occurrences).
void FillStatSpan(int kind, const RDataRecord_DYWQ_ZDJS_TJ& counts, RSignalRecord_DYWQ_GLTJ_1& span,
                  const std::array<int, 9>& profit_bins);
// The record every level starts from: five spans (days 1..5) of four ranges
// (0, 2, 5, 8), all values 0.
RSignalRecord_DYWQ_GLTJ_N StatTemplateRecord();

// ---- a stock of a run -----------------------------------------------------------------------
struct TStatStock {
  int32_t code = 0;
  std::string code_text;
  uint8_t market_group = 0;
};
// Loads the day history of a stock into `out` (empty on entry). Any thread.
using TStatDayLoader = std::function<bool(const TStatStock& stock, TDayList& out)>;
// The default: a stock object of its own, history kinds 1, 3, 2, 4, 5 from
// the local files, under the global data lock.
bool LoadStatDaysFromFiles(const TStatStock& stock, TDayList& out);

// Receives the positions the library reports for one stock and appends the
// outcome of each signal inside the window to the span lists: a stock's
// records gather in the collector's own lists and go to the shared ones in
// one step, in the order they came, when the next Reset ends the stock.
//
// Counting mode (Shared::count_kind set): the collector lists nothing; it
// counts each outcome into tallies of its own (AddStatOutcome) and adds them
// to the shared tallies once, when it is destroyed. A run over a market
// then needs no list of the market's outcomes (hundreds of megabytes) and
// takes the shared lock once per worker.
class TQaCalc_DYWQ_WZZF : public TCustomSignalPositionData {
 public:
  struct Shared {
    std::mutex lock;
    std::vector<RDataRecord_DYWQ_WZ> positions;
    std::vector<int> spans;  // day span of each outcome list
    std::vector<std::vector<RDataRecord_DYWQ_WZZF>> outcomes;
    // 1 (high points) or 2 (low points): count instead of listing. The
    // spans must then be kStatDaySpans; span i is counted with
    // kStatThresholds[i] and kStatProfitBins[i] into tallies[i].
    int count_kind = 0;
    std::vector<TStatTally> tallies;
  };
  explicit TQaCalc_DYWQ_WZZF(Shared& shared) : shared_(shared) {}
  // Hands over what a stock left (a worker's last stock cut short by an
  // exception) and, counting, the collector's tallies.
  ~TQaCalc_DYWQ_WZZF() override;
  TQaCalc_DYWQ_WZZF(const TQaCalc_DYWQ_WZZF&) = delete;
  TQaCalc_DYWQ_WZZF& operator=(const TQaCalc_DYWQ_WZZF&) = delete;
  void Reset(int32_t code, const TDayList* bars, int first, int last);
  void SetPositionValue(int32_t value) override;
  void SetSignalCode(int32_t code) override;

 private:
  Shared& shared_;
  const TDayList* bars_ = nullptr;
  int32_t stock_code_ = 0;
  int first_ = -1, last_ = -1;
  int bar_ = -1;
  bool bar_done_ = false;
  std::vector<std::array<double, 5>> bar_outcomes_;
  // This stock's records, handed to shared_ by Reset.
  std::vector<RDataRecord_DYWQ_WZ> positions_;
  std::vector<std::vector<RDataRecord_DYWQ_WZZF>> outcomes_;
  std::vector<TStatTally> tallies_;  // counting mode: this worker's counts
  void Flush();
};

// ---- the calculators ---------------------------------------------------------------------------

class TQaCalc_DYWQ_GLTJ_Base : public qa::TQaCalc_DYWQ_GLTJ {
 public:
  // A begin date above 0 and no end date (a calculator may never run in
  // that mode).
  virtual bool IsSingleDate() const { return BeginDate() > 0 && EndDate() <= 0; }
  void PrepareStocks() override;
  const std::vector<TStatStock>& Stocks() const { return stocks_; }
  void SetStocks(std::vector<TStatStock> stocks) { stocks_ = std::move(stocks); }
  // How workers load (tests, benchmarks); default LoadStatDaysFromFiles.
  void SetDayLoader(TStatDayLoader loader) { loader_ = std::move(loader); }

  // Both tables of the period into `pair` (cleared first): the low list,
  // then the high list, each by running the workers; true when both kinds
  // have data.
  bool CalcTables(TItemList_DYWQ_GLTJ& pair, TDywqStatProgress* progress, int period = 0);

  // The workers' run for one kind; merges with the "Temp/DYWQ_WZZF_*" files
  // when `merge` is set. True when the first outcome list holds records.
  bool CalcData_WZZF(int period, int kind, bool merge, const TShowSignalBuffer& table,
                     TQaCalc_DYWQ_WZZF::Shared& shared, TDywqStatProgress* progress);

 protected:
  // Runs the workers over the stocks for one kind (1 high, 2 low) into the
  // shared lists; false when stopped.
  virtual bool RunWorkers(int period, int kind, const TShowSignalBuffer& table, TQaCalc_DYWQ_WZZF::Shared& shared,
                          TDywqStatProgress* progress) = 0;

  std::vector<TStatStock> stocks_;
  TStatDayLoader loader_;
};

class TQaCalc_DYWQ_GLTJ final : public TQaCalc_DYWQ_GLTJ_Base {
 public:
  bool SelectRecords(int kind, const TDataList_DYWQ_GLTJ_N& source, const RSignalRecord_DYWQ_GLTJ_N& condition,
                     TDataList_DYWQ_GLTJ_N& target) override;
  bool CalcData(int kind, int period, int day_span, const std::vector<bool>& signals,
                std::string_view file_stem) override;
  bool CalcStatistics(std::string_view key_text, int flags, const std::string& low_file,
                      const std::string& high_file, TDywqStatProgress* progress = nullptr) override;
  int32_t ReferenceDate() override;

 protected:
  bool RunWorkers(int period, int kind, const TShowSignalBuffer& table, TQaCalc_DYWQ_WZZF::Shared& shared,
                  TDywqStatProgress* progress) override;

 private:
  void ComputeStock(const TStatStock& stock, int period, int kind, const TShowSignalBuffer& table,
                    TQaCalc_DYWQ_WZZF& collector) const;
  std::mutex run_;  // one run at a time
};

// The text tables of the one-span analysis.
[[nodiscard]] bool SaveOutcomeTable(const std::string& file, const std::vector<RDataRecord_DYWQ_WZZF>& outcomes);
[[nodiscard]] bool SaveCountTable(const std::string& file, int kind,
                                  const std::vector<RDataRecord_DYWQ_ZDJS_TJ>& counts);

// Installs the calculator and the statistics file codec (signals start-up).
void InstallDywqStatistics();

}  // namespace qa::signals
