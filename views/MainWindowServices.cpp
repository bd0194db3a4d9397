#include "views/MainWindowServices.h"

namespace qa {
namespace {

IMainWindowServices* g_services = nullptr;

}  // namespace

void SetMainWindowServices(IMainWindowServices* services) { g_services = services; }
IMainWindowServices* MainWindowServices() { return g_services; }

}  // namespace qa
