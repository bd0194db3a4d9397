/*
 * Keeps one process-wide set of callbacks in a function-local static, built on the first call, and
 * answers a question whose slot is empty with false.
 */
#include "quote/ReplyHooks.h"

#include <utility>
#include "core/HookCensus.h"

namespace qa {
namespace {

TReplyHooks& Hooks() {
  static TReplyHooks hooks;
  return hooks;
}

}  // namespace

// Replaces both slots at once: to change one hook, start from a copy of GetReplyHooks().
void SetReplyHooks(TReplyHooks hooks) { Hooks() = std::move(hooks); }

const TReplyHooks& GetReplyHooks() { return Hooks(); }

bool IsStockCodeShown(int32_t code) {
  const auto& hook = Hooks().is_code_shown;
  return hook ? hook(code) : false;
}

}  // namespace qa

// The hook slots of this file (see core/HookCensus.h).
namespace qa {
namespace {
[[maybe_unused]] const bool kHookSlotsOfReplyHooks = RegisterHookSlots({
    {"ReplyHooks.is_code_shown", THookOwner::kMainWindow, +[] { return static_cast<bool>(Hooks().is_code_shown); }, ""},
    {"ReplyHooks.save_failed", THookOwner::kMainWindow, +[] { return static_cast<bool>(Hooks().save_failed); }, ""},
});
}  // namespace
}  // namespace qa
