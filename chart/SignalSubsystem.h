// What the proprietary signal indicators add to the chart engine, the
// views and the main window, and the one place where they install it.
//
// Until InstallSignalSubsystem runs: the signal pane ids draw the candle
// pane (IsPaneTypeInstalled tells the views which ids have their own class),
// the statistics lists of quote/DywqStatLists.h refuse images and write no
// files, and the statistics calculator selects nothing and computes nothing.
//
// GUI thread only (installation at start-up, before charts are made).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "chart/CreateStockCalculate.h"
#include "quote/DywqStatLists.h"

namespace qa {

// How far a statistics run has come, and its stop request: written by the
// run's threads, read and set by the window that shows it (any thread).
struct TDywqStatProgress {
  std::atomic<int> total{0};  // stocks of the current signal kind
  std::atomic<int> done{0};
  std::atomic<int> kind{0};   // the signal kind in hand (2 low first, then 1 high)
  std::atomic<bool> stop{false};
};

// The statistics calculator of the high/low level signals.
class TQaCalc_DYWQ_GLTJ {
 public:
  virtual ~TQaCalc_DYWQ_GLTJ();
  // Copies into `target` (by value; the target's own records) the records
  // of `source` that meet the condition record (minimum reliability; per
  // span an enabled flag in its risk level and per range the minimum
  // probability in percent in its rise field). True when any was copied.
  virtual bool SelectRecords(int kind, const TDataList_DYWQ_GLTJ_N& source,
                             const RSignalRecord_DYWQ_GLTJ_N& condition, TDataList_DYWQ_GLTJ_N& target);
  // The one-span analysis: the outcome table of `kind` over `day_span` days
  // ("HighSignalUpPercent<N>.xls" / "LowSignalUpPercent<N>.xls") and the
  // two count tables "<file_stem>_Level.xls" and "<file_stem>_Percent.xls",
  // all in the program folder; a failure deletes the three files and is
  // logged as "CalcData出现错误：" with the reason. GUI thread (it reads the
  // stock manager, then computes).
  virtual bool CalcData(int kind, int period, int day_span, const std::vector<bool>& signals,
                        std::string_view file_stem);

  // Workers of a run: n clamped to 2..50.
  virtual void SetThreadCount(int n);
  int ThreadCount() const { return thread_count_; }
  // The dates of a run (yyyymmdd; -1 for none): -1/-1 every date; a begin
  // date alone: from that date on, merged with the earlier runs' outcomes.
  void SetDates(int32_t begin, int32_t end) {
    begin_date_ = begin;
    end_date_ = end;
  }
  int32_t BeginDate() const { return begin_date_; }
  int32_t EndDate() const { return end_date_; }
  // GUI thread: notes the stocks a run walks (indexes, A and B shares of the
  // stock manager). CalcStatistics uses the stocks noted last and notes
  // them itself when none are (then it must run on the GUI thread).
  virtual void PrepareStocks() {}
  // Computes both tables into a fresh pair of lists (the process-wide pair
  // is not touched). Flags: 2 writes the binary files (high and low names,
  // the key text), 4 the level tables (the names with ".xls"); 0 does
  // nothing. Every file goes to a temporary name first and is renamed once
  // all are written, so a stopped or failed run writes nothing. True when
  // both kinds were computed (and the files written). Any thread; at most
  // one run at a time.
  virtual bool CalcStatistics(std::string_view key_text, int flags, const std::string& low_file,
                              const std::string& high_file, TDywqStatProgress* progress = nullptr);
  // The newest date of the reference stock (490001, else 399001) in its
  // local history; -1 when neither has any. GUI thread.
  virtual int32_t ReferenceDate();

 private:
  int thread_count_ = 2;
  int32_t begin_date_ = -1;
  int32_t end_date_ = -1;
};

// The process-wide calculator (a do-nothing one until installed).
TQaCalc_DYWQ_GLTJ& GetDywqStatCalc();

struct TSignalSubsystem {
  // The signal pane classes by class name (the pane factory's id table
  // names them).
  std::vector<std::pair<std::string, TPaneClassMaker>> PaneClasses;
  TDywqStatCodec StatCodec;
  std::unique_ptr<TQaCalc_DYWQ_GLTJ> StatCalc;
};

// Registers the pane classes and installs the codec and the calculator
// (empty members leave what is there).
void InstallSignalSubsystem(TSignalSubsystem subsystem);

}  // namespace qa
