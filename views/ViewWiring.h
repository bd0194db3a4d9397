// Puts the views' parts together: the views are built against hooks (the
// side columns of the K-line and minute views, the grids of the list views,
// the K-line panels of the multi-stock views, the overview's pivot graph),
// and this unit registers the real parts for them. The program calls
// RegisterViewFactories once at start-up and UnregisterViewFactories at
// shutdown; registering twice only replaces the same hooks.
//
// The parts ask the quote server through one host (TViewWiringHost,
// views/ViewRequests.h) looked up at each request, so parts made before the
// host was set ask through it too. The main window sets its quote client's
// requests as the host while it lives; without a host nothing is asked.
//
// GUI thread only.
#pragma once

#include "views/Overview.h"
#include "views/StockGraphFxtx.h"

namespace qa {

class TViewWiringHost;

void RegisterViewFactories();
void UnregisterViewFactories();

// Not owned; null: none.
void SetViewWiringHost(TViewWiringHost* host);
TViewWiringHost* GetViewWiringHost();
// The services the wired overview and K-line panels are made with: requests
// to the host of the moment, each reply to its main window.
TOverviewServices WiredOverviewServices();
TFxtxServices WiredFxtxServices();

}  // namespace qa
