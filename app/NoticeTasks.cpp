#include "app/NoticeTasks.h"

#include <cmath>
#include <cstdint>

namespace qa::app {

bool NoticeTickDue(bool connected, double last, double now, bool trading) {
  if (!connected) return false;
  if (last == 0) return true;
  if (!trading) return false;
  // The span in whole minutes, counted on whole seconds.
  const auto seconds = static_cast<int64_t>(std::llround((now - last) * 86400.0));
  return seconds / 60 >= 4;
}

}  // namespace qa::app
