/*
 * Owns the process-wide parameter blocks and the follower subject as function-local statics built
 * on first use, so code running during static start-up can reach them in any order.
 */
#include "chart/IndicatorParams.h"

#include <utility>

namespace qa {
namespace {

TSubjectData& FollowerSubject() {
  static TSubjectData subject;
  return subject;
}

}  // namespace

RDataRecord_ZBCS& GlobalIndicatorParams() {
  static RDataRecord_ZBCS block = DefaultIndicatorParams();
  return block;
}

RDataRecord_XHCS& GlobalSignalParams() {
  static RDataRecord_XHCS block = DefaultSignalParams(GlobalIndicatorParams());
  // Built once from the indicator block as it stands at the first call; later edits to that block
  // don't alter this one.
  return block;
}

std::array<TColor, 5> FyLevelColors() {
  std::array<TColor, 5> out{};
  const RDataRecord_XHCS& block = GlobalSignalParams();
  for (size_t i = 0; i < out.size(); ++i) out[i] = block.QaRsiColor[i];
  return out;
}

void PushGlobalParams() { FollowerSubject().Notify(); }

size_t GlobalParamsFollowerCount() { return FollowerSubject().ObserverCount(); }

TGlobalParamsFollower::TGlobalParamsFollower(Callback on_push)
    : TObserver(&FollowerSubject()), on_push_(std::move(on_push)) {}

void TGlobalParamsFollower::Update() {
  if (on_push_) on_push_(GlobalIndicatorParams(), GlobalSignalParams());
}

}  // namespace qa
