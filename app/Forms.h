// The program's form list: every auto-created form and dialog registers a
// maker under its class name ("TStartFrm", "TfrmQaAdClose", ...), so a
// driver (qa-cli `form`) or the start-up can make any of them by name.
//
// GUI thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qa {
class TCustomForm;
}

namespace qa::app {

// Makes a form hidden. `arg` is the driver's optional argument (a code, a
// kind; the form ignores what it does not use).
using TFormMaker = std::function<std::unique_ptr<TCustomForm>(const std::string& arg)>;

// A second maker under one name replaces the first.
void RegisterFormClass(std::string class_name, TFormMaker maker);
void UnregisterFormClass(std::string_view class_name);
// nullptr when the name is not registered (names compare exactly).
std::unique_ptr<TCustomForm> MakeForm(std::string_view class_name, const std::string& arg = {});
bool FormClassRegistered(std::string_view class_name);
// Registered names, sorted.
std::vector<std::string> FormClassNames();

// The forms the program makes after its start-up, in this order; each is
// kept for the run. TDownPriceConditionFrm belongs to the searches and
// TNewestStockMessageFrm to the result windows: they are made only when
// those are installed.
inline constexpr const char* kAutoCreatedForms[] = {
    "TMainFrm",          "TDisplayMsgFrm",        "TDownLoadStatusFrm", "TForecastSaleSignalFrm",
    "TForecastBuySignalFrm", "TDownPriceConditionFrm", "TfrmInfo_DS",  "TDownLoadHistoryFrm",
    "TNewestStockMessageFrm", "TUpdateFileFrm"};

struct TAutoCreatedForms {
  std::vector<std::pair<std::string, std::unique_ptr<TCustomForm>>> forms;  // in making order
  // The form made under the name, or nullptr.
  TCustomForm* Find(std::string_view class_name) const;
};
// Makes every form of kAutoCreatedForms that is registered (and whose
// feature is installed); each one left out writes one debug-log line. An
// unregistered "TMainFrm" is left out silently: the program's run
// (RunMainWindow) makes its main window itself and calls this right after.
TAutoCreatedForms CreateAutoCreatedForms();

// Registers this library's own forms (the splash, the exit confirmation).
// Idempotent.
void RegisterAppForms();

}  // namespace qa::app
