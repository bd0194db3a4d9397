// The charts' K-line annotations of a stock, made from its event marks: the
// mark file and the marks the annotation cache received, each empty text
// filled with its event type's default. The provider of the chart services'
// LoadBarAnnotations hook; start-up installs it. GUI thread only.
#pragma once

#include <string_view>

#include "chart/ChartServices.h"

namespace qa {

// Fills `out` (emptied first); nothing for a code that is no number.
void LoadKlineMarkAnnotations(std::string_view code, TBarAnnotations& out);

// Installs LoadKlineMarkAnnotations as the LoadBarAnnotations hook, keeping
// the other hooks as they are.
void InstallKlineMarkAnnotations();

}  // namespace qa
