#include "views/NavBarHost.h"

#include <utility>

namespace qa {
namespace {

IMainViewHost* g_host = nullptr;

AskCustomDaysFn& AskHook() {
  static AskCustomDaysFn f;
  return f;
}

}  // namespace

void SetMainViewHost(IMainViewHost* host) { g_host = host; }
IMainViewHost* MainViewHost() { return g_host; }

void SetAskCustomDays(AskCustomDaysFn ask) { AskHook() = std::move(ask); }
const AskCustomDaysFn& AskCustomDays() { return AskHook(); }

}  // namespace qa
