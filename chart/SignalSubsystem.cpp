/*
 * Supplies a do-nothing statistics calculator and the routine that puts the real parts in place.
 * GetDywqStatCalc makes the base-class object on first request, so it has one to return before
 * installation too. Installing a calculator frees the object held until then, so a reference taken
 * earlier must not be kept.
 */
#include "chart/SignalSubsystem.h"

#include "core/Log.h"

namespace qa {
namespace {

std::unique_ptr<TQaCalc_DYWQ_GLTJ>& CalcSlot() {
  static std::unique_ptr<TQaCalc_DYWQ_GLTJ> slot;
  return slot;
}

}  // namespace

TQaCalc_DYWQ_GLTJ::~TQaCalc_DYWQ_GLTJ() = default;

bool TQaCalc_DYWQ_GLTJ::SelectRecords(int, const TDataList_DYWQ_GLTJ_N&, const RSignalRecord_DYWQ_GLTJ_N&,
                                      TDataList_DYWQ_GLTJ_N& target) {
  target.Clear();
  return false;
}

// Holds the count to 2..50: 1 becomes 2, 80 becomes 50 and 8 stays 8.
void TQaCalc_DYWQ_GLTJ::SetThreadCount(int n) { thread_count_ = n < 2 ? 2 : n > 50 ? 50 : n; }

bool TQaCalc_DYWQ_GLTJ::CalcStatistics(std::string_view, int, const std::string&, const std::string&,
                                       TDywqStatProgress*) {
  WriteLog("CalcData出现错误：statistics calculator not installed");
  return false;
}

int32_t TQaCalc_DYWQ_GLTJ::ReferenceDate() { return -1; }

bool TQaCalc_DYWQ_GLTJ::CalcData(int, int, int, const std::vector<bool>&, std::string_view) {
  WriteLog("CalcData出现错误：statistics calculator not installed");
  return false;
}

TQaCalc_DYWQ_GLTJ& GetDywqStatCalc() {
  std::unique_ptr<TQaCalc_DYWQ_GLTJ>& slot = CalcSlot();
  if (!slot) slot = std::make_unique<TQaCalc_DYWQ_GLTJ>();
  return *slot;
}

void InstallSignalSubsystem(TSignalSubsystem subsystem) {
  for (auto& [name, maker] : subsystem.PaneClasses) {
    if (maker) RegisterPaneClass(name, std::move(maker));
  }
  // One filled half is enough to hand over the whole codec, the empty half included.
  if (subsystem.StatCodec.Import || subsystem.StatCodec.Save) SetDywqStatCodec(std::move(subsystem.StatCodec));
  if (subsystem.StatCalc) CalcSlot() = std::move(subsystem.StatCalc);
}

}  // namespace qa
