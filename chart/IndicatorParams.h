// The process-wide copies of the two parameter blocks of the chart
// indicators (the blocks and their defaults: core/IndicatorBlocks.h).
//
// One process-wide instance of each lives for the whole run
// (GlobalIndicatorParams / GlobalSignalParams), holding the defaults in code
// until start-up fills them from the settings store. Every chart, pane and
// graph keeps its own copy by value and reads only that copy; after the
// global blocks changed, PushGlobalParams hands them to every follower
// (TGlobalParamsFollower), which replaces its copies and recomputes.
//
// Global blocks and the follower list: GUI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "core/IndicatorBlocks.h"
#include "core/Observer.h"

namespace qa {

// The process-wide blocks, holding the defaults in code until start-up fills
// them. GUI thread only.
RDataRecord_ZBCS& GlobalIndicatorParams();
RDataRecord_XHCS& GlobalSignalParams();

// The display colour of each fang-yuan level 1 to 5 (element 0 is level 1):
// the square/circle colours of the global signal block, which the settings
// dialogs change. GUI thread only.
std::array<TColor, 5> FyLevelColors();

// Tells every TGlobalParamsFollower that the global blocks changed. Each one
// runs its callback with the global blocks, in the order they were made; a
// follower may be destroyed (or make others) from inside its callback.
void PushGlobalParams();

// Ties a chart, pane or graph to the global blocks: `on_push` receives the
// global blocks on each PushGlobalParams while this object lives. It copies
// them (the references are only valid during the call). Not copyable.
class TGlobalParamsFollower : public TObserver {
 public:
  using Callback = std::function<void(const RDataRecord_ZBCS&, const RDataRecord_XHCS&)>;
  explicit TGlobalParamsFollower(Callback on_push);
  void Update() override;

 private:
  Callback on_push_;
};

// The number of followers now registered (for diagnostics and tests).
size_t GlobalParamsFollowerCount();

}  // namespace qa
