/*
 * Wraps a call in a timer whose handler empties both members before it runs the call, so that the
 * call can start the pause again without losing the new state.
 */
#include "platform/Pause.h"

#include <utility>

#include "platform/Loop.h"

namespace qa {

TPause::TPause(MessageLoop* loop) : loop_(loop) {}

TPause::~TPause() = default;

void TPause::Start(int64_t ms, std::function<void()> then) {
  then_ = std::move(then);
  timer_ = std::make_unique<TTimer>(loop_);
  timer_->SetInterval(ms);
  timer_->SetOnTimer([this] {
    std::function<void()> done = std::move(then_);
    then_ = nullptr;
    timer_.reset();  // a timer may delete itself in its handler
    if (done) done();
  });
}

void TPause::Cancel() {
  timer_.reset();
  then_ = nullptr;
}

}  // namespace qa
