#include "quote/ReplyHooks.h"

#include <utility>

namespace qa {
namespace {

TReplyHooks& Hooks() {
  static TReplyHooks hooks;
  return hooks;
}

}  // namespace

void SetReplyHooks(TReplyHooks hooks) { Hooks() = std::move(hooks); }

const TReplyHooks& GetReplyHooks() { return Hooks(); }

bool IsStockCodeShown(int32_t code) {
  const auto& hook = Hooks().is_code_shown;
  return hook ? hook(code) : false;
}

}  // namespace qa
