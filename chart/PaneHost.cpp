#include "chart/PaneHost.h"

namespace qa {

TPaneHost::~TPaneHost() = default;

}  // namespace qa
