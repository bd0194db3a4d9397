// A pause on the GUI thread: a call that runs once, a given time after it was
// started. The timer behind it lives only while the pause runs, so no timer
// outlasts its loop; a new start replaces a pending call; destroying the
// pause drops a pending call unrun. The call may start the pause again.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace qa {

class MessageLoop;
class TTimer;

class TPause {
 public:
  // Runs on loop, or on the current loop when nullptr.
  explicit TPause(MessageLoop* loop = nullptr);
  ~TPause();
  TPause(const TPause&) = delete;
  TPause& operator=(const TPause&) = delete;

  // then (which may be empty) runs once, ms from now.
  void Start(int64_t ms, std::function<void()> then);
  void Cancel();
  bool Running() const { return timer_ != nullptr; }

 private:
  MessageLoop* loop_;
  std::unique_ptr<TTimer> timer_;
  std::function<void()> then_;
};

}  // namespace qa
