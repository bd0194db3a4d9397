#include "chart/ChartServices.h"

#include <utility>

namespace qa {
namespace {

TChartServices& Installed() {
  static TChartServices services;
  return services;
}

}  // namespace

const TChartServices& ChartServices() { return Installed(); }

void SetChartServices(TChartServices services) { Installed() = std::move(services); }

}  // namespace qa
