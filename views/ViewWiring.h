// Puts the views' parts together: the views are built against hooks (the
// side columns of the K-line and minute views, the grids of the list views,
// the K-line panels of the multi-stock views, the overview's pivot graph),
// and this unit registers the real parts for them. The program calls
// RegisterViewFactories once at start-up and UnregisterViewFactories at
// shutdown; registering twice only replaces the same hooks.
//
// GUI thread only.
#pragma once

namespace qa {

void RegisterViewFactories();
void UnregisterViewFactories();

}  // namespace qa
