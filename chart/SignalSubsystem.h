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

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "chart/CreateStockCalculate.h"
#include "quote/DywqStatLists.h"

namespace qa {

// The statistics calculator of the high/low level signals.
class TQaCalc_DYWQ_GLTJ {
 public:
  virtual ~TQaCalc_DYWQ_GLTJ();
  // Copies into `target` the records of `source` that meet the condition
  // record (minimum reliability; per span an enabled flag in its risk level
  // and per range the minimum rise probability in percent).
  virtual void SelectRecords(int kind, const TDataList_DYWQ_GLTJ_N& source,
                             const RSignalRecord_DYWQ_GLTJ_N& condition, TDataList_DYWQ_GLTJ_N& target);
  // Computes the level rise/fall counts of `kind` over `day_span` days and
  // writes the two count tables under `file_stem`; false (logged as
  // "CalcData出现错误：" with the reason) on failure.
  virtual bool CalcData(int kind, int period, int day_span, const std::vector<bool>& signals,
                        std::string_view file_stem);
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
