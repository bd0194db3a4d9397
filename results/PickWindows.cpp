/*
 * Three result windows are entered in the class registry under their class names, each with a
 * getter that returns the form, a getter that may return null, and an optional flag reader.
 * Freeing works on the forms alone and leaves the registry entries in place.
 */
#include "results/PickWindows.h"

#include "core/settings/ConfigFile.h"
#include "core/settings/ViewSections.h"
#include "quote/GlobalAccessors.h"
#include "results/FrmJSZT.h"
#include "results/FrmLHYC.h"
#include "results/FrmSZXM.h"
#include "results/ResultLaunchers.h"

namespace qa::results {

void RegisterPickWindows() {
  // The flag is read through a lambda, so each call sees the current setting and not its value at
  // registration.
  RegisterResultWindowClass("TFrmSZXM", {[]() -> TFrmJG& { return GetFrmSZXM(); },
                                         []() -> TFrmJG* { return FrmSZXMIfMade(); },
                                         [] { return GetSysConfig().GetZDXS().GetSZXM(); }});
  RegisterResultWindowClass("TFrmLHYC", {[]() -> TFrmJG& { return GetFrmLHYC(); },
                                         []() -> TFrmJG* { return FrmLHYCIfMade(); },
                                         [] { return GetSysConfig().GetZDXS().GetLHYC(); }});
  // No push: the computation states have no [AutoShow] key.
  RegisterResultWindowClass("TFrmJSZT", {[]() -> TFrmJG& { return GetFrmJSZT(); },
                                         []() -> TFrmJG* { return FrmJSZTIfMade(); }, nullptr});
}

void FreePickWindows() {
  FreeFrmSZXM();
  FreeFrmLHYC();
  FreeFrmJSZT();
}

}  // namespace qa::results
