/*
 * Tells whether an optional subsystem is present by looking at the hooks it fills, and keeps no
 * state of its own. RunFeature asks FeatureInstalled first, then either calls the command or
 * passes its caption to ShowFeatureNotAvailable. The hooks are read again on each call, so a
 * subsystem that registers later is picked up without another step here.
 */
#include "app/Features.h"

#include <string>
#include <typeinfo>

#include "chart/CreateStockCalculate.h"
#include "chart/ResultWindowLaunchers.h"
#include "chart/SearchServices.h"
#include "core/Log.h"
#include "platform/gfx/Dialogs.h"

namespace qa::app {

std::string_view FeatureName(TFeature feature) {
  switch (feature) {
    case TFeature::kSignalIndicators: return "signal indicators";
    case TFeature::kStockSearch: return "stock search";
    case TFeature::kResultWindows: return "result windows";
    case TFeature::kWebServices: return "web services";
  }
  return "?";
}

bool FeatureInstalled(TFeature feature) {
  switch (feature) {
    case TFeature::kSignalIndicators:
      // Pane id 1 is the first of the signal subsystem's pane classes.
      return IsPaneTypeInstalled(1);
    case TFeature::kStockSearch: {
      const TSearchServices& s = SearchServices();
      // Either hook is enough, so a true result does not promise that both can be called.
      return static_cast<bool>(s.ShowDialog) || static_cast<bool>(s.QaSelectFrm);
    }
    case TFeature::kResultWindows: {
      // Until installed the launchers are the base class, which only logs.
      const TSignalResultLaunchers& l = SignalResultLaunchers();
      // Compares the object's dynamic type, so a derived launcher counts as installed whatever it
      // overrides.
      return typeid(l) != typeid(TSignalResultLaunchers);
    }
    case TFeature::kWebServices: {
      const TWebPoolLaunchers& l = WebPoolLaunchers();
      return typeid(l) != typeid(TWebPoolLaunchers);
    }
  }
  return false;
}

void ShowFeatureNotAvailable(std::string_view caption, TFeatureCaller caller) {
  std::string line = kNotAvailableText;
  line += caption;
  if (caller == TFeatureCaller::kAutomatic) {
    GetDebugLog().Log(line);
    return;
  }
  WriteLog(line);
  (void)MessageBox(line, kProgramTitle, kMbOk | kMbIconInformation);
}

bool RunFeature(TFeature feature, std::string_view caption, TFeatureCaller caller,
                const std::function<void()>& run) {
  if (!FeatureInstalled(feature)) {
    ShowFeatureNotAvailable(caption, caller);
    return false;
  }
  // An empty run is skipped and the result is still true: it says the feature is there, not that
  // something ran.
  if (run) run();
  return true;
}

}  // namespace qa::app
