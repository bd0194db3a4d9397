/*
 * Keeps one process-wide map from class name to maker and builds forms from it by name.
 * RegisterAppForms adds three makers, others come in through RegisterFormClass, and
 * CreateAutoCreatedForms takes a fixed list of names through MakeForm. Makers have to be
 * registered before that pass, because a form left out is not tried again. The forms made belong
 * to whoever receives the result.
 */
#include "app/Forms.h"

#include <algorithm>
#include <map>

#include "app/Features.h"
#include "app/ShutdownFrms.h"
#include "core/Log.h"
#include "app/StartFrm.h"
#include "platform/gfx/Form.h"

namespace qa::app {
namespace {

// Built on first use, so a registration made during static initialisation already finds the map.
// The transparent std::less<> allows lookup by string_view without building a std::string.
std::map<std::string, TFormMaker, std::less<>>& FormMakersOfApp() {
  static std::map<std::string, TFormMaker, std::less<>> makers;
  return makers;
}

}  // namespace

void RegisterFormClass(std::string class_name, TFormMaker maker) {
  FormMakersOfApp()[std::move(class_name)] = std::move(maker);
}

void UnregisterFormClass(std::string_view class_name) {
  auto& makers = FormMakersOfApp();
  if (auto it = makers.find(class_name); it != makers.end()) makers.erase(it);
}

// An entry holding an empty function also gives nullptr, although FormClassRegistered reports that
// name as registered.
std::unique_ptr<TCustomForm> MakeForm(std::string_view class_name, const std::string& arg) {
  auto& makers = FormMakersOfApp();
  auto it = makers.find(class_name);
  if (it == makers.end() || !it->second) return nullptr;
  return it->second(arg);
}

bool FormClassRegistered(std::string_view class_name) {
  return FormMakersOfApp().find(class_name) != FormMakersOfApp().end();
}

std::vector<std::string> FormClassNames() {
  std::vector<std::string> names;
  for (const auto& [name, maker] : FormMakersOfApp()) names.push_back(name);
  return names;
}

// The pointer is borrowed and is valid only while this object keeps the form.
TCustomForm* TAutoCreatedForms::Find(std::string_view class_name) const {
  for (const auto& [name, form] : forms) {
    if (name == class_name) return form.get();
  }
  return nullptr;
}

TAutoCreatedForms CreateAutoCreatedForms() {
  TAutoCreatedForms made;
  for (const char* name : kAutoCreatedForms) {
    const std::string_view n = name;
    // The program's run makes its main window itself (MainRun.h) and then
    // the others.
    if (n == "TMainFrm" && !FormClassRegistered(n)) continue;
    const bool needs_search = n == "TDownPriceConditionFrm";
    const bool needs_results = n == "TNewestStockMessageFrm";
    // The feature is tested before the maker: a registered TNewestStockMessageFrm is still left
    // out while the result windows are not installed.
    if ((needs_search && !FeatureInstalled(TFeature::kStockSearch)) ||
        (needs_results && !FeatureInstalled(TFeature::kResultWindows))) {
      GetDebugLog().Log(std::string(name) + ": feature not installed, not made");
      continue;
    }
    std::unique_ptr<TCustomForm> form = MakeForm(n);
    if (!form) {
      GetDebugLog().Log(std::string(name) + ": not built, not made");
      continue;
    }
    made.forms.emplace_back(name, std::move(form));
  }
  return made;
}

void RegisterAppForms() {
  RegisterFormClass("TStartFrm", [](const std::string&) { return std::make_unique<TStartFrm>(); });
  // The only one of the three that uses the driver's argument.
  RegisterFormClass("TfrmQaAdClose", [](const std::string& host) { return std::make_unique<TfrmQaAdClose>(host); });
  RegisterFormClass("TfrmInfo_DS", [](const std::string&) { return std::make_unique<TfrmInfo_DS>(); });
}

}  // namespace qa::app
