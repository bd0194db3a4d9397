#include "chart/SearchServices.h"

#include <utility>

namespace qa {
namespace {

TSearchServices& Installed() {
  static TSearchServices services;
  return services;
}

}  // namespace

const TSearchServices& SearchServices() { return Installed(); }

void SetSearchServices(TSearchServices services) { Installed() = std::move(services); }

}  // namespace qa
