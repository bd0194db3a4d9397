// What the data replies need of units built above the quote client: whether
// an open view shows a stock, and who hears of a reply that could not be
// saved. The owners register their answers here at start-up; the handlers
// ask through these functions and never link to view code. A hook that is
// not registered answers "no view shows it" and "nobody listens".
//
// GUI thread only: registration at start-up, questions from handlers whose
// delivery runs on the GUI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace qa {

struct TReplyHooks {
  // True when the six-digit text of the code is among the codes that the
  // open views show.
  std::function<bool(int32_t code)> is_code_shown;
  // Told of every downloaded reply whose data could not be saved: the file's
  // path and the cause (already in the program log).
  std::function<void(const std::string& path, const std::string& cause)> save_failed;
};

// Replaces the registered hooks (an empty hook unregisters that answer).
void SetReplyHooks(TReplyHooks hooks);
const TReplyHooks& GetReplyHooks();

// The is_code_shown hook; false when none is registered.
bool IsStockCodeShown(int32_t code);

}  // namespace qa
